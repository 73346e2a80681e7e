// "-" on the command line: split - reads standard input, merge -o - writes
// standard output, put here on files of the test. The real program through
// real pipes: program_test.cpp.

#include "clirun.h"

#include "cli/exitstatus.h"
#include "platform/stopsignals.h"
#include "platform/testing/faultinjection.h"
#include "platform/testing/signalaids.h"
#include "platform/testing/systemaids.h"

#include "support/testkit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::FileStreams;
using clitest::Result;

class StreamsTest : public TempDirTest {
protected:
    // Runs with standard input read from the file, standard output into out.bin.
    static Result runWithInput(const QString& inputPath, const QStringList& arguments)
    {
        FileStreams streams(inputPath, QStringLiteral("out.bin"));
        return clitest::runCommandLine(arguments, streams);
    }
};

// The pieces of a stream are those of a file of the same bytes under the
// name --name gives, checksum file and PAR2 files included (the pieces
// read back for them), whatever the counter width the
// size needs: at block size 2K pieces of 1024 bytes, and a counter of two
// digits from 9216 bytes on.
TEST_F(StreamsTest, SplitOfStandardInputWritesThePiecesOfTheFileUnderItsName)
{
    const struct {
        qint64 size;
        bool checksum;
        const char* report;
        bool recovery = false;
    } cases[] = {
        {5000, false, "Standardeingabe -> strom/backup-tar.s0 bis strom/backup-tar.s4 (5 Teile)\n"},
        {5000, true,
         "Standardeingabe -> strom/backup-tar.s0 bis strom/backup-tar.s4 (5 Teile), Prüfsummen in "
         "strom/backup-tar.sha256, Wiederherstellungsdaten für 2 Teile in strom/backup-tar.par2 und "
         "strom/backup-tar.vol0+2.par2\n",
         true},
        {2048, true,
         "Standardeingabe -> strom/backup-tar.s0 bis strom/backup-tar.s1 (2 Teile), Prüfsummen in "
         "strom/backup-tar.sha256\n"},
        {9215, true,
         "Standardeingabe -> strom/backup-tar.s0 bis strom/backup-tar.s8 (9 Teile), Prüfsummen in "
         "strom/backup-tar.sha256\n"},
        // The width that a split of a file of this size gives, though nine
        // counters need one digit.
        {9216, false, "Standardeingabe -> strom/backup-tar.s00 bis strom/backup-tar.s08 (9 Teile)\n"},
        {25601, true,
         "Standardeingabe -> strom/backup-tar.s00 bis strom/backup-tar.s25 (26 Teile), Prüfsummen in "
         "strom/backup-tar.sha256\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size + (c.recovery ? 100000 : 0));
        const QByteArray source = randomBytes(c.size, static_cast<unsigned>(c.size));
        writeFile(u8("quelle"), source);
        ASSERT_TRUE(QDir().mkpath(u8("strom")) && QDir().mkpath(u8("datei")));
        writeFile(u8("datei/backup.tar"), source);
        QStringList options{"2K"};
        if (c.checksum)
            options.append(u8("--checksum"));
        if (c.recovery)
            options += QStringList{u8("--recovery"), u8("2")};

        const Result fromStream =
            runWithInput(u8("quelle"), QStringList{"split", "-", "--name", "backup.tar", "-o", "strom"} + options);
        ASSERT_EQ(fromStream.status, exitstatus::Success) << fromStream.err.toStdString();
        EXPECT_EQ(fromStream.out, u8(c.report));
        EXPECT_EQ(fromStream.err, QString());
        const Result fromFile = clitest::runCommandLine(QStringList{"split", "datei/backup.tar"} + options);
        ASSERT_EQ(fromFile.status, exitstatus::Success) << fromFile.err.toStdString();
        ASSERT_TRUE(QFile::remove(u8("datei/backup.tar")));
        EXPECT_EQ(clitest::fileTreeOf(u8("strom")), clitest::fileTreeOf(u8("datei")))
            << "byte for byte, no hidden file";

        const QStringList written = clitest::fileTreeOf(u8("strom")).keys();
        const QString firstPiece =
            u8("strom/") + written.filter(QRegularExpression(u8("^backup-tar\\.s\\d+$"))).first();
        const Result merged = clitest::runCommandLine({"merge", firstPiece, "-o", "joined"});
        ASSERT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
        EXPECT_EQ(readFile(u8("joined")), source);
        ASSERT_TRUE(QDir(u8("strom")).removeRecursively() && QDir(u8("datei")).removeRecursively());
        ASSERT_TRUE(QFile::remove(u8("joined")));
    }
}

// The counter width of a stream's pieces is known only at its end, so -v
// names each piece by the name it is given then, not the one it had while
// it was written.
TEST_F(StreamsTest, VerboseSplitOfStandardInputNamesThePiecesByTheirFinalNames)
{
    writeFile(u8("quelle"), randomBytes(10000));
    const Result result = runWithInput(u8("quelle"), {"split", "-", "2K", "--name", "backup.tar", "-v"});
    ASSERT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
    QString lines;
    for (int counter = 0; counter < 10; ++counter)
        lines += QStringLiteral("teilomat-cli: backup-tar.s%1 geschrieben (%2 Bytes)\n")
                     .arg(counter, 2, 10, QChar(u'0'))
                     .arg(counter < 9 ? 1024 : 784);
    EXPECT_EQ(result.err, lines);
}

// A stream is gone once read: a stopped split of it takes back every
// piece, as any split does, but cannot promise that its input stays.
class StreamStopTest : public WithFaultSeam<StreamsTest> {
protected:
    static void SetUpTestSuite() { catchStopSignals(); }
};

TEST_F(StreamStopTest, AStoppedSplitOfStandardInputTakesBackItsPieces)
{
    writeFile(u8("quelle"), randomBytes(10000));
    for (const long step : {3L, 12L}) {
        SCOPED_TRACE(step);
        faultinjection::arm(step, terminateSignal(), faultinjection::Fault::Signal);
        const Result result = runWithInput(u8("quelle"), {"split", "-", "2K", "--name", "backup.tar"});
        faultinjection::disarm();
        EXPECT_EQ(result.status, exitstatus::stoppedBy(terminateSignal()));
        EXPECT_EQ(result.err, u8("teilomat-cli: Splitten der Standardeingabe abgebrochen: nichts geschrieben\n"));
        EXPECT_EQ(filesInCurrentDirectory(), QStringList{u8("quelle")});
    }
}

// A stream cannot be read again: without --force, a piece of the name in
// any counter width, or the checksum file --checksum would write, stops the
// split before it reads. What stands in the way only once the stream's size
// is known stops it after, taking back every piece.
TEST_F(StreamsTest, SplitOfStandardInputRefusesWhatStandsInTheWay)
{
    writeFile(u8("quelle"), randomBytes(5000));
    writeFile(u8("klein"), randomBytes(2047));
    const struct {
        const char* present; // a file there before, "" for none
        QStringList options;
        const char* input;
        const char* err;
    } cases[] = {
        {"backup-tar.s07",
         {},
         "quelle",
         "teilomat-cli: Datei backup-tar.s07 existiert. Überschreiben nur mit --force\n"},
        {"backup-tar.sha256",
         {"--checksum"},
         "quelle",
         "teilomat-cli: Datei backup-tar.sha256 existiert. Überschreiben nur mit --force\n"},
        // With --force, pieces of the new set's width beyond its last are
        // found once the stream has ended.
        {"backup-tar.s7",
         {"--force"},
         "quelle",
         "teilomat-cli: Datei backup-tar.s7 stammt aus einer früheren Teilung und gehört nicht zum neuen Satz; erst "
         "entfernen\n"},
        // Recovery data of an earlier split whatever --force says.
        {"backup-tar.par2",
         {"--force"},
         "quelle",
         "teilomat-cli: Datei backup-tar.par2 hält Wiederherstellungsdaten einer früheren Teilung; mit --recovery "
         "neu schreiben oder erst entfernen\n"},
        {"backup-tar.vol0+1.par2",
         {"--recovery", "1"},
         "quelle",
         "teilomat-cli: Datei backup-tar.vol0+1.par2 existiert. Überschreiben nur mit --force\n"},
        {"", {}, "klein", "teilomat-cli: Die Standardeingabe (2047 Bytes) ist kleiner als die Blockgröße\n"},
        {"", {"--checksum"}, "leer", "teilomat-cli: Die Standardeingabe (0 Bytes) ist kleiner als die Blockgröße\n"},
    };
    writeFile(u8("leer"), {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        ASSERT_TRUE(QDir().mkpath(u8("ziel")));
        const QString present = u8("ziel/") + u8(c.present);
        if (*c.present)
            writeFile(present, "alt");
        const Result result = runWithInput(
            u8(c.input), QStringList{"split", "-", "2K", "--name", "backup.tar", "-o", "ziel"} + c.options);
        EXPECT_EQ(result.status, exitstatus::Failed);
        EXPECT_EQ(result.err, u8(c.err));
        EXPECT_EQ(result.out, QString());
        const clitest::FileTree expected = *c.present ? clitest::FileTree{{u8(c.present), "alt"}} : clitest::FileTree{};
        EXPECT_EQ(clitest::fileTreeOf(u8("ziel")), expected) << "nothing written, nothing left behind";
        ASSERT_TRUE(QDir(u8("ziel")).removeRecursively());
    }
}

// merge -o - writes the joined bytes to standard output, here out.bin:
// byte for byte the file, and the file that a merge under its name writes;
// every text goes to standard error, and nothing is staged.
TEST_F(StreamsTest, MergeToStandardOutputWritesTheJoinedBytes)
{
    const QByteArray source = randomBytes(5000);
    writeFile(u8("v.bin"), source);
    const struct {
        QStringList options;
        const char* err;
    } cases[] = {
        {{"--checksum"}, "Standardausgabe aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen\n"},
        {{}, "Standardausgabe aus 5 Dateien: v-bin.s0 bis v-bin.s4\n"},
        {{"--checksum", "-q"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        ASSERT_TRUE(QDir().mkpath(u8("teile")));
        const QStringList splitOptions =
            c.options.contains(u8("--checksum")) ? QStringList{u8("--checksum")} : QStringList{};
        ASSERT_EQ(clitest::runCommandLine(QStringList{"split", "v.bin", "2K", "-o", "teile"} + splitOptions).status,
                  exitstatus::Success);
        const clitest::FileTree pieces = clitest::fileTreeOf(u8("teile"));
        QStringList quiet;
        if (c.options.contains(u8("-q")))
            quiet.append(u8("-q"));
        const Result merged = runWithInput(u8("v.bin"), QStringList{"merge", "teile/v-bin.s0", "-o", "-"} + quiet);
        EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
        EXPECT_EQ(merged.out, QString()) << "standard output carries the bytes alone";
        EXPECT_EQ(merged.err, u8(c.err));
        EXPECT_EQ(readFile(u8("out.bin")), source);
        EXPECT_EQ(clitest::fileTreeOf(u8("teile")), pieces) << "nothing staged, nothing left";
        ASSERT_EQ(clitest::runCommandLine({"merge", "teile/v-bin.s0", "-o", "named.bin"}).status, exitstatus::Success);
        EXPECT_EQ(readFile(u8("named.bin")), readFile(u8("out.bin")));
        ASSERT_TRUE(QDir(u8("teile")).removeRecursively() && QFile::remove(u8("named.bin")));
    }
}

// No unchecked byte leaves: a piece whose sum differs stops the join
// before any of its bytes, after the sound pieces before it, with status
// 3. What left stays, and the messages say what that is.
TEST_F(StreamsTest, MergeToStandardOutputChecksEachPieceBeforeItsBytes)
{
    const QByteArray source = randomBytes(5000);
    writeFile(u8("v.bin"), source);
    const struct {
        const char* damaged;
        QByteArray expected; // what reaches standard output
        const char* err;
    } cases[] = {
        {"v-bin.s2", source.left(2048),
         "teilomat-cli: Prüfsumme von v-bin.s2 stimmt nicht\n"
         "teilomat-cli: Standardausgabe: nur die geprüften Teile davor v-bin.s0 bis v-bin.s1 geschrieben (2048 "
         "Bytes)\n"},
        {"v-bin.s1", source.left(1024),
         "teilomat-cli: Prüfsumme von v-bin.s1 stimmt nicht\n"
         "teilomat-cli: Standardausgabe: nur das geprüfte Teil davor, v-bin.s0, geschrieben (1024 Bytes)\n"},
        {"v-bin.s0",
         {},
         "teilomat-cli: Prüfsumme von v-bin.s0 stimmt nicht\nteilomat-cli: Standardausgabe: nichts geschrieben\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum"}).status, exitstatus::Success);
        QByteArray piece = readFile(u8(c.damaged));
        piece[100] = static_cast<char>(piece[100] ^ 1);
        writeFile(u8(c.damaged), piece);
        const Result merged = runWithInput(u8("v.bin"), {"merge", "v-bin.s0", "-o", "-"});
        EXPECT_EQ(merged.status, exitstatus::NotWhole);
        EXPECT_EQ(merged.out, QString());
        EXPECT_EQ(merged.err, u8(c.err));
        EXPECT_EQ(readFile(u8("out.bin")), c.expected);
        EXPECT_EQ(runWithInput(u8("v.bin"), {"merge", "v-bin.s0", "-o", "-", "--no-verify"}).status,
                  exitstatus::Success)
            << "--no-verify joins without the sums";
        EXPECT_EQ(readFile(u8("out.bin")).size(), source.size());
        for (const QString& name : filesInCurrentDirectory()) {
            if (name != u"v.bin") {
                ASSERT_TRUE(QFile::remove(name));
            }
        }
    }
}

// A PAR2 set beside the set checks each piece too, by the length and MD5
// it describes, before its bytes leave: a damaged piece stops the join
// after the sound pieces before it, a missing one before anything is
// written, and neither is rebuilt, since a stream gets no second chance.
// repair is named only where the recovery data can rebuild the set, with a
// piece that is there; else the counts say why not. A PAR2 set that
// matches no piece is another's: the join goes on without it.
TEST_F(StreamsTest, MergeToStandardOutputChecksEachPieceAgainstThePar2Set)
{
    const QByteArray source = randomBytes(5000);
    writeFile(u8("v.bin"), source);
    const QByteArray other = randomBytes(5000, 7);
    ASSERT_TRUE(QDir().mkpath(u8("w")));
    writeFile(u8("w/v.bin"), other);
    const char* const repairFirst = "teilomat-cli: Beim Zusammenfügen zur Standardausgabe werden keine Teile "
                                    "wiederhergestellt; erst teilomat-cli repair teile/v-bin.s0";
    const struct {
        const char* what;
        int recovery;
        bool checksum;
        QStringList damaged;
        QStringList missing;
        bool otherFiles;
        QByteArray expected; // what reaches standard output
        int status;
        QString err;
    } cases[] = {
        {"PAR2 only",
         2,
         false,
         {},
         {},
         false,
         source,
         exitstatus::Success,
         u8("Standardausgabe aus 5 Dateien: v-bin.s0 bis v-bin.s4, geprüft mit v-bin.par2\n")},
        {"PAR2 and checksum file",
         2,
         true,
         {},
         {},
         false,
         source,
         exitstatus::Success,
         u8("Standardausgabe aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen, geprüft mit v-bin.par2\n")},
        {"first piece damaged",
         2,
         false,
         {"v-bin.s0"},
         {},
         false,
         {},
         exitstatus::NotWhole,
         u8("teilomat-cli: Teil v-bin.s0 ist beschädigt - wiederherstellbar aus v-bin.par2\n"
            "teilomat-cli: Standardausgabe: nichts geschrieben\n")
             + u8(repairFirst) + u8("\n")},
        {"middle piece damaged, with the checksum file",
         2,
         true,
         {"v-bin.s2"},
         {},
         false,
         source.left(2048),
         exitstatus::NotWhole,
         u8("teilomat-cli: Teil v-bin.s2 ist beschädigt - wiederherstellbar aus v-bin.par2\n"
            "teilomat-cli: Standardausgabe: nur die geprüften Teile davor v-bin.s0 bis v-bin.s1 geschrieben (2048 "
            "Bytes)\n")
             + u8(repairFirst) + u8("\n")},
        {"more damaged than the recovery data rebuilds",
         1,
         false,
         {"v-bin.s1", "v-bin.s3"},
         {},
         false,
         source.left(1024),
         exitstatus::NotWhole,
         u8("teilomat-cli: Teil v-bin.s1 ist beschädigt\nteilomat-cli: Teil v-bin.s3 ist beschädigt\n"
            "teilomat-cli: 2 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 1 "
            "wiederherstellen - nicht wiederherstellbar\n"
            "teilomat-cli: Standardausgabe: nur das geprüfte Teil davor, v-bin.s0, geschrieben (1024 Bytes)\n")},
        {"missing piece",
         2,
         true,
         {},
         {"v-bin.s3"},
         false,
         {},
         exitstatus::NotWhole,
         u8("teilomat-cli: Teil v-bin.s3 fehlt - wiederherstellbar aus v-bin.par2\n") + u8(repairFirst)
             + u8(" - nicht zusammengefügt\n")},
        {"first piece missing",
         2,
         false,
         {},
         {"v-bin.s0"},
         false,
         {},
         exitstatus::NotWhole,
         u8("teilomat-cli: Teil v-bin.s0 fehlt - wiederherstellbar aus v-bin.par2\n"
            "teilomat-cli: Beim Zusammenfügen zur Standardausgabe werden keine Teile wiederhergestellt; erst "
            "teilomat-cli repair teile/v-bin.s1 - nicht zusammengefügt\n")},
        // What the plan sees alone the recovery data could rebuild; the
        // damage found once the pieces are read is beyond it.
        {"missing and damaged, more than the recovery data rebuilds",
         1,
         false,
         {"v-bin.s2"},
         {"v-bin.s0"},
         false,
         {},
         exitstatus::NotWhole,
         u8("teilomat-cli: Teil v-bin.s0 fehlt\nteilomat-cli: Teil v-bin.s2 ist beschädigt\n"
            "teilomat-cli: 2 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 1 "
            "wiederherstellen - nicht wiederherstellbar - nicht zusammengefügt\n")},
        {"PAR2 set of other files",
         1,
         false,
         {},
         {},
         true,
         other,
         exitstatus::Success,
         u8("teilomat-cli: Achtung: v-bin.par2 beschreibt andere Dateien - nicht verwendet\n"
            "Standardausgabe aus 5 Dateien: v-bin.s0 bis v-bin.s4\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(u8("teile")));
        QStringList split{"split", "v.bin", "2K", "-o", "teile", "--recovery", QString::number(c.recovery)};
        if (c.checksum)
            split.append(u8("--checksum"));
        ASSERT_EQ(clitest::runCommandLine(split).status, exitstatus::Success);
        if (c.otherFiles) {
            // The same names and sizes, other bytes, beside the first
            // set's PAR2 files.
            ASSERT_TRUE(QDir().rename(u8("teile"), u8("erste")) && QDir().mkpath(u8("teile")));
            ASSERT_EQ(clitest::runCommandLine({"split", "w/v.bin", "2K", "-o", "teile"}).status, exitstatus::Success);
            for (const QString& par2 : QDir(u8("erste")).entryList({u8("*.par2")}))
                ASSERT_TRUE(QFile::rename(u8("erste/") + par2, u8("teile/") + par2));
            ASSERT_TRUE(QDir(u8("erste")).removeRecursively());
        }
        for (const QString& piece : c.damaged) {
            QByteArray bytes = readFile(u8("teile/") + piece);
            bytes[100] = static_cast<char>(bytes[100] ^ 1);
            writeFile(u8("teile/") + piece, bytes);
        }
        for (const QString& piece : c.missing)
            ASSERT_TRUE(QFile::remove(u8("teile/") + piece));
        const clitest::FileTree pieces = clitest::fileTreeOf(u8("teile"));

        const QString named = c.missing.contains(u8("v-bin.s0")) ? u8("teile/v-bin.s4") : u8("teile/v-bin.s0");
        QFile::remove(u8("out.bin"));
        const Result merged = runWithInput(u8("v.bin"), {"merge", named, "-o", "-"});
        EXPECT_EQ(merged.status, c.status);
        EXPECT_EQ(merged.out, QString());
        EXPECT_EQ(merged.err, c.err);
        EXPECT_EQ(QFile::exists(u8("out.bin")) ? readFile(u8("out.bin")) : QByteArray(), c.expected);
        EXPECT_EQ(clitest::fileTreeOf(u8("teile")), pieces) << "nothing rebuilt, staged or left";
        ASSERT_TRUE(QDir(u8("teile")).removeRecursively());
    }
}

// Standard output may be a file, one the join reads even: that is refused
// before anything is written, as such a target is.
TEST_F(StreamsTest, MergeToStandardOutputRefusesASourceAsIt)
{
    writeFile(u8("v.bin"), randomBytes(5000));
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum"}).status, exitstatus::Success);
    const clitest::FileTree before = clitest::fileTreeOf();
    for (const char* written : {"v-bin.s3", "v-bin.sha256"}) {
        SCOPED_TRACE(written);
        FileStreams streams(u8("v.bin"), u8(written), FileStreams::Output::Keep);
        const Result merged = clitest::runCommandLine({"merge", "v-bin.s0", "-o", "-"}, streams);
        EXPECT_EQ(merged.status, exitstatus::Failed);
        EXPECT_TRUE(merged.err.startsWith(u8("teilomat-cli: Zieldatei Standardausgabe ist ")))
            << merged.err.toStdString();
        EXPECT_EQ(clitest::fileTreeOf(), before);
    }
}

// A named pipe that -o names is a stream: the merge waits for its reader
// and writes the bytes into it, as it writes to standard output.
TEST_F(StreamsTest, MergeIntoANamedPipeWritesTheStream)
{
    AlarmGuard guard(60);
    const QByteArray source = randomBytes(5000);
    writeFile(u8("v.bin"), source);
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum"}).status, exitstatus::Success);
    makeFifo(u8("ziel.pipe"));
    FifoEnd reader(u8("ziel.pipe"));
    const Result merged = clitest::runCommandLine({"merge", "v-bin.s0", "-o", "ziel.pipe"});
    EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
    EXPECT_EQ(merged.out, QString());
    EXPECT_EQ(merged.err, u8("ziel.pipe aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen\n"));
    QByteArray received;
    while (received.size() < source.size()) {
        const QByteArray part = reader.read(source.size(), 5000);
        ASSERT_FALSE(part.isEmpty()) << "the pipe ran dry after " << received.size() << " bytes";
        received += part;
    }
    EXPECT_EQ(received, source);
}

} // namespace
} // namespace teilomat
