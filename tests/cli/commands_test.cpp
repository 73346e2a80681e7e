#include "clirun.h"

#include "checksums/sha256.h"
#include "cli/exitstatus.h"
#include "cli/messages.h"

#include "support/testkit.h"

#include <QDir>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::Result;

// A source of 5000 bytes cut with block size 2048 gives pieces of 1024
// bytes, v-bin.s0 to v-bin.s4, the last one 904 bytes.
constexpr qint64 SourceSize = 5000;
const QStringList Pieces = {"v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4"};

class CommandsTest : public TempDirTest {
protected:
    Result run(const QStringList& arguments)
    {
        const QString before = QDir::currentPath();
        Result result = clitest::runCommandLine(arguments);
        EXPECT_EQ(QDir::currentPath(), before) << "the command left the current directory changed";
        return result;
    }

    // v.bin, cut into Pieces with v-bin.sha256; v.bin itself moved away.
    QByteArray splitSource(bool checksum = true)
    {
        QByteArray source = randomBytes(SourceSize);
        writeFile(u8("v.bin"), source);
        QStringList arguments{"split", "v.bin", "2K"};
        if (checksum)
            arguments.append(u8("--checksum"));
        const Result split = run(arguments);
        EXPECT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
        EXPECT_TRUE(QFile::rename(u8("v.bin"), u8("original.bin")));
        return source;
    }

    static QStringList files() { return filesInCurrentDirectory(); }
};

int sha256sumCheck(const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.start(QStringLiteral("sha256sum"), QStringList{QStringLiteral("-c")} + arguments);
    process.waitForFinished(30000);
    *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// -q leaves out the result, never a problem; -v tells each piece on
// standard error as it is written, joined or read for the check.
TEST_F(CommandsTest, QuietAndVerboseTellWhatTheyShould)
{
    writeFile(u8("v.bin"), randomBytes(SourceSize));
    const auto eachPiece = [](const char* done) {
        QString lines;
        for (const QString& piece : Pieces)
            lines += QStringLiteral("teilomat-cli: %1 %2 (%3 Bytes)\n")
                         .arg(piece, u8(done))
                         .arg(piece == Pieces.last() ? 904 : 1024);
        return lines;
    };
    const struct {
        QStringList arguments;
        int status;
        QString out; // "*": the usual result line, not empty
        QString err;
    } steps[] = {
        {{"split", "v.bin", "-vb2K", "--checksum"}, exitstatus::Success, u8("*"), eachPiece("geschrieben")},
        {{"verify", "v-bin.s0", "-v"}, exitstatus::Success, u8("*"), eachPiece("gelesen")},
        {{"verify", "--quiet", "v-bin.s0"}, exitstatus::Success, {}, {}},
        {{"merge", "v-bin.s0", "-o", "joined.bin", "--verbose"}, exitstatus::Success, u8("*"), eachPiece("angefügt")},
        {{"merge", "-q", "v-bin.s0", "-o", "joined.bin"},
         exitstatus::Failed,
         {},
         u8("teilomat-cli: Datei joined.bin existiert. Überschreiben nur mit --force\n")},
        {{"split", "joined.bin", "2K", "-q", "-o", "again"}, exitstatus::Success, {}, {}},
        // Without a checksum file, verify checks the names and sizes.
        {{"verify", "again/joined-bin.s0", "-v"},
         exitstatus::Success,
         u8("*"),
         QStringList(Pieces)
                 .replaceInStrings(u8("v-bin"), u8("teilomat-cli: joined-bin"))
                 .join(u8(" da, Größe passt\n"))
             + u8(" da, Größe passt\n")},
    };
    ASSERT_TRUE(QDir().mkdir(u8("again")));
    for (const auto& step : steps) {
        const std::string label = step.arguments.join(u' ').toStdString();
        const Result result = run(step.arguments);
        EXPECT_EQ(result.status, step.status) << label << result.err.toStdString();
        if (step.out == u"*")
            EXPECT_FALSE(result.out.isEmpty()) << label;
        else
            EXPECT_EQ(result.out, step.out) << label;
        EXPECT_EQ(result.err, step.err) << label;
    }
    EXPECT_EQ(readFile(u8("joined.bin")), readFile(u8("v.bin")));
    EXPECT_EQ(readFile(u8("again/joined-bin.s4")), readFile(u8("v-bin.s4")));
}

// -v on a set that is not whole, and on one with PAR2 files: each piece
// that was read and checked has its line, with what it was checked by, and
// each piece rebuilt and written too; the lines before the verdict, all on
// standard error.
TEST_F(CommandsTest, VerboseTellsEachPieceCheckedAndRebuilt)
{
    const QByteArray source = randomBytes(SourceSize);
    const auto line = [](const QString& piece, const char* done) {
        return QStringLiteral("teilomat-cli: %1 %2 (%3 Bytes)\n")
            .arg(piece, u8(done))
            .arg(piece == Pieces.last() ? 904 : 1024);
    };
    const auto lines = [&](const QStringList& pieces, const char* done) {
        QString text;
        for (const QString& piece : pieces)
            text += line(piece, done);
        return text;
    };
    const QStringList allBut2 = {"v-bin.s0", "v-bin.s1", "v-bin.s3", "v-bin.s4"};
    const struct {
        const char* what;
        QStringList splitOptions;
        QStringList lost;
        QStringList damaged;
        QStringList arguments;
        int status;
        QString out; // "*": the usual result line, not empty
        QString err;
    } cases[] = {
        {"verify by names, a piece lost",
         {},
         {"v-bin.s2"},
         {},
         {"verify", "v-bin.s0", "-v"},
         exitstatus::NotWhole,
         {},
         u8("teilomat-cli: v-bin.s0 da, Größe passt\nteilomat-cli: v-bin.s1 da, Größe passt\n"
            "teilomat-cli: Teil v-bin.s2 fehlt\n")},
        {"verify by PAR2 files, whole",
         {"--recovery", "1"},
         {},
         {},
         {"verify", "v-bin.s3", "-v"},
         exitstatus::Success,
         u8("Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), geprüft mit v-bin.par2\n"),
         lines(Pieces, "geprüft mit v-bin.par2")},
        {"verify by PAR2 files, a piece lost",
         {"--recovery", "1"},
         {"v-bin.s2"},
         {},
         {"verify", "v-bin.s0", "-v"},
         exitstatus::NotWhole,
         {},
         lines(allBut2, "geprüft mit v-bin.par2")
             + u8("teilomat-cli: Teil v-bin.s2 fehlt - wiederherstellbar aus v-bin.par2\n")},
        {"verify by PAR2 files and checksums, whole",
         {"--recovery", "1", "--checksum"},
         {},
         {},
         {"verify", "v-bin.s0", "-v"},
         exitstatus::Success,
         u8("*"),
         lines(Pieces, "geprüft mit v-bin.par2") + lines(Pieces, "gelesen")},
        {"repair of a lost and a damaged piece",
         {"--recovery", "2"},
         {"v-bin.s2"},
         {"v-bin.s4"},
         {"repair", "v-bin.s0", "-v"},
         exitstatus::Success,
         u8("v-bin.s2, v-bin.s4 wiederhergestellt aus v-bin.par2\n"),
         lines(allBut2, "geprüft mit v-bin.par2")
             + u8("teilomat-cli: Teil v-bin.s2 fehlt - wiederherstellbar aus v-bin.par2\n"
                  "teilomat-cli: Teil v-bin.s4 ist beschädigt - wiederherstellbar aus v-bin.par2\n")
             + line(u8("v-bin.s2"), "wiederhergestellt und geschrieben")
             + line(u8("v-bin.s4"), "wiederhergestellt und geschrieben")},
        {"repair of a whole set",
         {"--recovery", "1"},
         {},
         {},
         {"repair", "v-bin.s0", "--verbose"},
         exitstatus::Success,
         u8("Satz v-bin.s0 bis v-bin.s4 ganz laut v-bin.par2, nichts wiederherzustellen\n"),
         lines(Pieces, "geprüft mit v-bin.par2")},
        {"repair -q of a lost piece",
         {"--recovery", "1"},
         {"v-bin.s1"},
         {},
         {"repair", "v-bin.s0", "-q"},
         exitstatus::Success,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : files())
            ASSERT_TRUE(QFile::remove(name));
        writeFile(u8("v.bin"), source);
        ASSERT_EQ(run(QStringList{"split", "v.bin", "2K"} + c.splitOptions).status, exitstatus::Success);
        ASSERT_TRUE(QFile::remove(u8("v.bin")));
        for (const QString& name : c.lost)
            ASSERT_TRUE(QFile::remove(name));
        for (const QString& name : c.damaged) {
            QByteArray bytes = readFile(name);
            bytes[10] = char(bytes[10] ^ 1);
            writeFile(name, bytes);
        }
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err.toStdString();
        if (c.out == u"*")
            EXPECT_FALSE(result.out.isEmpty());
        else
            EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(readFile(u8("v-bin.s1")), source.mid(1024, 1024)) << "the last repair, quiet, rebuilt it";
}

TEST_F(CommandsTest, SplitWithChecksumIsAcceptedBySha256sum)
{
    const QByteArray source = randomBytes(SourceSize);
    writeFile(u8("v.bin"), source);
    const Result split = run({"split", "--checksum", "v.bin", "2K"});
    ASSERT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
    EXPECT_EQ(split.out, u8("v.bin -> v-bin.s0 bis v-bin.s4 (5 Teile), Prüfsummen in v-bin.sha256\n"));
    EXPECT_EQ(files(), (Pieces + QStringList{"v-bin.sha256", "v.bin"}));
    EXPECT_EQ(readFile(u8("v-bin.s0")), source.left(1024));
    EXPECT_EQ(readFile(u8("v-bin.s4")), source.mid(4096));

    const QList<QByteArray> lines = readFile(u8("v-bin.sha256")).split('\n');
    ASSERT_EQ(lines.size(), 7); // five pieces, the whole file, the final line end
    EXPECT_EQ(lines[5], Sha256::of(source).toHex() + "  v.bin");
    QByteArray output;
    EXPECT_EQ(sha256sumCheck({"v-bin.sha256"}, &output), 0) << output.toStdString();
    // The pieces alone, before the join, as the help shows it.
    ASSERT_TRUE(QFile::remove(u8("v.bin")));
    EXPECT_NE(sha256sumCheck({"v-bin.sha256"}, &output), 0) << "the whole file's line fails without the file";
    EXPECT_EQ(sha256sumCheck({"--ignore-missing", "v-bin.sha256"}, &output), 0) << output.toStdString();
}

TEST_F(CommandsTest, SplitWritesNextToTheSourceAndOverwritesOnlyWithForce)
{
    ASSERT_TRUE(QDir().mkpath(u8("sub dir")));
    writeFile(u8("sub dir/v.bin"), randomBytes(SourceSize));
    writeFile(u8("sub dir/v-bin.s2"), "old piece");

    const Result refused = run({"split", "sub dir/v.bin", "2048"});
    EXPECT_EQ(refused.status, exitstatus::Failed);
    EXPECT_EQ(refused.err, u8("teilomat-cli: Datei v-bin.s2 existiert. Überschreiben nur mit --force\n"));
    EXPECT_EQ(QDir(u8("sub dir")).entryList(QDir::Files), (QStringList{"v-bin.s2", "v.bin"})) << "nothing written";
    EXPECT_EQ(readFile(u8("sub dir/v-bin.s2")), "old piece");

    const Result forced = run({"split", "sub dir/v.bin", "2048", "--force"});
    EXPECT_EQ(forced.status, exitstatus::Success) << forced.err.toStdString();
    EXPECT_EQ(readFile(u8("sub dir/v-bin.s2")), readFile(u8("sub dir/v.bin")).mid(2048, 1024));
    EXPECT_EQ(QDir(u8("sub dir")).entryList(QDir::Files).size(), 6);
    EXPECT_TRUE(files().isEmpty()) << "nothing in the current directory";

    // An existing checksum file is not overwritten either.
    for (const QString& piece : Pieces)
        ASSERT_TRUE(QFile::remove(u8("sub dir/") + piece));
    writeFile(u8("sub dir/v-bin.sha256"), "old checksums");
    const Result sidecar = run({"split", "sub dir/v.bin", "2048", "--checksum"});
    EXPECT_EQ(sidecar.status, exitstatus::Failed);
    EXPECT_EQ(sidecar.err, u8("teilomat-cli: Datei v-bin.sha256 existiert. Überschreiben nur mit --force\n"));
    EXPECT_EQ(QDir(u8("sub dir")).entryList(QDir::Files), (QStringList{"v-bin.sha256", "v.bin"}));
}

// A piece that the new split does not overwrite would join into its set;
// --force overwrites, it does not take that risk, so the user removes it.
TEST_F(CommandsTest, SplitRefusesToLeavePiecesOfAnEarlierSplitInItsSet)
{
    writeFile(u8("v.bin"), randomBytes(SourceSize));
    writeFile(u8("v-bin.s2"), "overwritten with --force");
    writeFile(u8("v-bin.s7"), "from an earlier split");

    for (const QStringList& arguments :
         {QStringList{"split", "v.bin", "2048"}, QStringList{"split", "v.bin", "2048", "--force"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Result refused = run(arguments);
        EXPECT_EQ(refused.status, exitstatus::Failed);
        EXPECT_EQ(refused.err,
                  u8("teilomat-cli: Datei v-bin.s7 stammt aus einer früheren Teilung und gehört nicht zum neuen "
                     "Satz; erst entfernen\n"));
        EXPECT_EQ(files(), (QStringList{"v-bin.s2", "v-bin.s7", "v.bin"}));
        EXPECT_EQ(readFile(u8("v-bin.s2")), "overwritten with --force") << "nothing written";
    }
    ASSERT_TRUE(QFile::remove(u8("v-bin.s7")));
    EXPECT_EQ(run({"split", "v.bin", "2048", "--force"}).status, exitstatus::Success);
    EXPECT_EQ(readFile(u8("v-bin.s2")), readFile(u8("v.bin")).mid(2048, 1024));
}

// --force moves the old pieces aside at the end, the old first piece going
// first, so that no mix of old and new pieces is ever a whole set. A first
// piece that cannot go, write-protected, stops the split before any old
// piece is moved.
TEST_F(CommandsTest, SplitWithForceReplacesNoPieceWhenTheOldFirstOneStays)
{
    const QByteArray old = splitSource(false);
    QHash<QString, QByteArray> oldPieces;
    for (const QString& piece : Pieces)
        oldPieces.insert(piece, readFile(piece));
    setReadOnly(u8("v-bin.s0"));
    writeFile(u8("v.bin"), randomBytes(SourceSize, 9));

    const Result refused = run({"split", "v.bin", "2K", "--force"});
    EXPECT_EQ(refused.status, exitstatus::Failed);
    EXPECT_EQ(refused.err, u8("teilomat-cli: Splitten von v.bin: v-bin.s0: Dateizugriff verweigert\n"));
    EXPECT_EQ(files(), (QStringList{"original.bin"} + Pieces + QStringList{"v.bin"})) << "no hidden file stays";
    for (const QString& piece : Pieces)
        EXPECT_EQ(readFile(piece), oldPieces.value(piece)) << piece.toStdString();
    ASSERT_EQ(run({"merge", "v-bin.s0", "-o", "joined.bin"}).status, exitstatus::Success);
    EXPECT_EQ(readFile(u8("joined.bin")), old);
}

// What a killed run left in the folder, hidden files and a lock nobody
// holds, the next split or merge there clears away first and tells in one
// line: what it wrote goes, what it moved aside comes back where the name
// is free and is named where it is not.
TEST_F(CommandsTest, NextRunClearsAwayWhatAKilledRunLeft)
{
    const QByteArray source = splitSource(false);
    const auto leaveKilledRun = [] {
        writeFile(u8(".teilomat-dead1.lock"), "");
        writeFile(u8(".v.bin.teilomat-dead1.tmp"), "half a join");
        writeFile(u8(".notes.teilomat-dead1.aside"), "the user's notes");
    };
    leaveKilledRun();
    const Result merged = run({"merge", "v-bin.s0"});
    EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
    EXPECT_EQ(merged.err,
              u8("teilomat-cli: Reste abgebrochener Läufe aufgeräumt: 1 Datei entfernt, 1 Datei "
                 "zurückgelegt\n"));
    EXPECT_EQ(readFile(u8("notes")), "the user's notes");
    EXPECT_EQ(readFile(u8("v.bin")), source);

    ASSERT_TRUE(QFile::remove(u8("v.bin")));
    leaveKilledRun();
    ASSERT_TRUE(QDir().mkdir(u8("out")));
    const Result elsewhere = run({"merge", "v-bin.s0", "-o", "out"});
    EXPECT_EQ(elsewhere.err, QString()) << "only the folder written in is cleared";
    ASSERT_TRUE(QFile::remove(u8("out/v.bin")));

    writeFile(u8("v.bin"), source);
    const Result split = run({"split", "v.bin", "2K", "--force"});
    EXPECT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
    EXPECT_EQ(split.err,
              u8("teilomat-cli: Reste abgebrochener Läufe aufgeräumt: 1 Datei entfernt; liegen geblieben: "
                 ".notes.teilomat-dead1.aside\n"));
    EXPECT_EQ(readFile(u8("notes")), "the user's notes");
    // Named again by each run, until the user sees to it.
    EXPECT_EQ(run({"split", "v.bin", "2K", "--force"}).err,
              u8("teilomat-cli: Reste abgebrochener Läufe liegen geblieben: .notes.teilomat-dead1.aside\n"));
    EXPECT_EQ(files(),
              (QStringList{".notes.teilomat-dead1.aside", ".teilomat-dead1.lock", "notes", "original.bin"} + Pieces
               + QStringList{"v.bin"}));
}

// A checksum file beside the pieces is the set's word for merge and verify,
// so a split neither leaves new pieces beside old sums nor replaces the
// checksum file of another split of the source (another counter width).
TEST_F(CommandsTest, SplitKeepsAChecksumFileThatIsNotItsOwn)
{
    // The checksum file of a split of the source, written and left alone.
    const auto checksumFileOf = [&](const QByteArray& source) {
        writeFile(u8("v.bin"), source);
        EXPECT_EQ(run({"split", "v.bin", "2K", "--checksum"}).status, exitstatus::Success);
        QByteArray checksums = readFile(u8("v-bin.sha256"));
        for (const QString& name : files())
            QFile::remove(name);
        return checksums;
    };
    // Nine pieces at width 2, v-bin.s00 to v-bin.s08, and five at width 1.
    const QByteArray otherSet = checksumFileOf(randomBytes(9216, 7));
    ASSERT_TRUE(otherSet.contains("  v-bin.s08\n"));
    const QByteArray ofThisSet = checksumFileOf(randomBytes(SourceSize));
    writeFile(u8("v.bin"), randomBytes(SourceSize));
    const QByteArray anotherSet =
        "# beschreibt v-bin.s00 bis v-bin.s08\n" + otherSet; // a comment, as sha256sum takes it

    const struct {
        const char* label;
        QByteArray checksumFile;
        QStringList options;
        const char* err; // empty: the split is done
    } cases[] = {
        {"another set's, --checksum",
         anotherSet,
         {"--checksum"},
         "Datei v-bin.sha256 beschreibt einen anderen Satz (eine andere Stellenzahl der Zähler); erst entfernen"},
        {"another set's, --checksum --force",
         anotherSet,
         {"--checksum", "--force"},
         "Datei v-bin.sha256 beschreibt einen anderen Satz (eine andere Stellenzahl der Zähler); erst entfernen"},
        {"another set's, no new checksums", anotherSet, {}, ""},
        {"this set's, --checksum",
         ofThisSet,
         {"--checksum"},
         "Datei v-bin.sha256 existiert. Überschreiben nur mit --force"},
        {"this set's, --checksum --force", ofThisSet, {"--checksum", "--force"}, ""},
        {"this set's, no new checksums",
         ofThisSet,
         {},
         "Datei v-bin.sha256 nennt Teile dieses Namens; mit --checksum --force neu schreiben oder erst entfernen"},
        {"this set's, --force alone",
         ofThisSet,
         {"--force"},
         "Datei v-bin.sha256 nennt Teile dieses Namens; mit --checksum neu schreiben oder erst entfernen"},
        {"no checksum file, --checksum",
         "keine Prüfsummen",
         {"--checksum"},
         "Datei v-bin.sha256 existiert. Überschreiben nur mit --force"},
        {"no checksum file, --checksum --force",
         "keine Prüfsummen",
         {"--checksum", "--force"},
         "Zeile 1 von v-bin.sha256 ist keine Prüfsummenzeile"},
        {"no checksum file, no new checksums",
         "keine Prüfsummen",
         {},
         "Zeile 1 von v-bin.sha256 ist keine Prüfsummenzeile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QString& name : files())
            if (name != u"v.bin")
                QFile::remove(name);
        writeFile(u8("v-bin.sha256"), c.checksumFile);
        const Result result = run(QStringList{"split", "v.bin", "2K"} + c.options);
        if (*c.err) {
            EXPECT_EQ(result.status, exitstatus::Failed);
            EXPECT_EQ(result.err, u8("teilomat-cli: ") + u8(c.err) + u8("\n"));
            EXPECT_EQ(files(), (QStringList{"v-bin.sha256", "v.bin"})) << "nothing written";
            EXPECT_EQ(readFile(u8("v-bin.sha256")), c.checksumFile);
            continue;
        }
        EXPECT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
        const Result verified = run({"verify", "v-bin.s0"});
        EXPECT_EQ(verified.status, exitstatus::Success) << verified.err.toStdString();
        if (c.options.contains(u8("--checksum")))
            EXPECT_EQ(readFile(u8("v-bin.sha256")), ofThisSet) << "replaced";
        else
            EXPECT_EQ(readFile(u8("v-bin.sha256")), c.checksumFile) << "left as it was";
    }
}

// The command line's words for each stop: those the window says alike
// without its " - Ende", and its own where it names the option or the size.
TEST(StopMessageTest, EachStopHasTheCommandLinesWords)
{
    const struct {
        Stop stop;
        const char* text;
    } cases[] = {
        {{StopReason::BlockSizeTooSmall, {}, {}}, "Blockgröße zu klein: mindestens 1025 Bytes"},
        {{StopReason::SourceSmallerThanBlock, u8("a.bin"), {}}, "Datei a.bin ist kleiner als die Blockgröße"},
        {{StopReason::OverwriteDeclined, u8("a-bin.s1"), {}},
         "Datei a-bin.s1 existiert. Überschreiben nur mit --force"},
        {{StopReason::PieceIsSource, u8("a-bin.s1"), {}}, "Datei a-bin.s1 ist die Quelldatei selbst"},
        {{StopReason::PiecesShareFile, u8("a-bin.s3"), u8("a-bin.s1")},
         "Datei a-bin.s3 ist dieselbe Datei wie a-bin.s1"},
        {{StopReason::SourceChanged, u8("Müll.bin"), {}}, "Datei Müll.bin hat sich beim Splitten geändert"},
        {{StopReason::TargetAmongSources, u8("a.bin"), {}}, "Zieldatei a.bin ist unter den Quelldateien"},
        {{StopReason::JoinSourceChanged, u8("a-bin.s2"), {}}, "Datei a-bin.s2 hat sich beim Zusammenfügen geändert"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stopMessage(c.stop), u8(c.text)) << c.text;
}

TEST_F(CommandsTest, SplitReportsTheEnginesRefusals)
{
    writeFile(u8("klein.bin"), randomBytes(2000));
    const struct {
        QStringList arguments;
        int status;
        const char* err;
    } cases[] = {
        {{"split", "klein.bin", "2K"},
         exitstatus::Failed,
         "teilomat-cli: Datei klein.bin ist kleiner als die Blockgröße\n"},
        {{"split", "fehlt.bin"}, exitstatus::Failed, "teilomat-cli: fehlt.bin: Datei nicht gefunden\n"},
        {{"split", "klein.bin", "1K"},
         exitstatus::Usage,
         "teilomat-cli: Blockgröße 1K zu klein: mindestens 1025 Bytes\nHilfe: teilomat-cli --help\n"},
        {{"split", "nirgends/klein.bin"},
         exitstatus::Failed,
         "teilomat-cli: Verzeichnis nirgends: Datei nicht gefunden\n"},
    };
    for (const auto& c : cases) {
        const Result result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.err, u8(c.err)) << c.arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(files(), QStringList{"klein.bin"});
}

TEST_F(CommandsTest, MergeOfTheFirstPieceFindsTheWholeSet)
{
    const QByteArray source = splitSource(false);
    ASSERT_TRUE(QDir().mkpath(u8("elsewhere")));
    ASSERT_TRUE(QDir::setCurrent(u8("elsewhere")));
    const Result merged = run({"merge", "../v-bin.s0"});
    ASSERT_TRUE(QDir::setCurrent(u8("..")));
    EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
    EXPECT_EQ(merged.out, u8("../v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4\n"));
    EXPECT_EQ(readFile(u8("v.bin")), source) << "written next to the pieces";

    const Result again = run({"merge", "v-bin.s0"});
    EXPECT_EQ(again.status, exitstatus::Failed);
    EXPECT_EQ(again.err, u8("teilomat-cli: Datei v.bin existiert. Überschreiben nur mit --force\n"));
    EXPECT_EQ(run({"merge", "v-bin.s0", "--force"}).status, exitstatus::Success);
    EXPECT_EQ(readFile(u8("v.bin")), source);
}

// The damage that each case does to the set, and the pieces as they were.
class DamagedSetTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        source_ = splitSource(false);
        for (const QString& piece : Pieces)
            pieces_.insert(piece, readFile(piece));
    }

    void restorePieces()
    {
        for (const QString& piece : Pieces)
            writeFile(piece, pieces_.value(piece));
    }

    QByteArray source_;
    QHash<QString, QByteArray> pieces_;
};

// A piece alone stands for its set, and a set that is not whole is never
// joined from it: --force allows overwriting and nothing more, so the
// whole file that is there stays.
TEST_F(DamagedSetTest, MergeOfOnePieceRefusesASetThatIsNotWholeEvenWithForce)
{
    const QByteArray third = pieces_.value(u8("v-bin.s2"));
    const struct {
        const char* label;
        std::function<void()> damage;
        const char* piece; // the one merge is given
        const char* problem;
    } cases[] = {
        {"middle piece missing", [] { QFile::remove(u8("v-bin.s2")); }, "v-bin.s0", "Teil v-bin.s2 fehlt"},
        {"first piece missing", [] { QFile::remove(u8("v-bin.s0")); }, "v-bin.s1", "Teil v-bin.s0 fehlt"},
        {"short middle piece", [&] { writeFile(u8("v-bin.s2"), third.left(1000)); }, "v-bin.s0",
         "Teil v-bin.s2 ist zu kurz"},
        {"long middle piece", [&] { writeFile(u8("v-bin.s2"), third + "!"); }, "v-bin.s0", "Teil v-bin.s2 ist zu lang"},
        {"empty last piece", [] { writeFile(u8("v-bin.s4"), ""); }, "v-bin.s0", "Teil v-bin.s4 ist leer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(u8("v.bin"), source_);
        c.damage();
        const QStringList damaged = files();
        for (const QStringList& arguments : {QStringList{"merge", c.piece}, QStringList{"merge", c.piece, "--force"}}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            const Result refused = run(arguments);
            EXPECT_EQ(refused.status, exitstatus::NotWhole);
            EXPECT_EQ(refused.err, u8("teilomat-cli: ") + u8(c.problem) + u8(" - nicht zusammengefügt\n"));
            EXPECT_EQ(files(), damaged) << "nothing created";
            EXPECT_EQ(readFile(u8("v.bin")), source_) << "the whole file stays";
        }
        restorePieces();
    }
}

// Pieces named one by one are joined as named; when they are one set that
// is not whole, only with --incomplete, which says what is wrong.
TEST_F(DamagedSetTest, MergeOfNamedPiecesOfASetThatIsNotWholeNeedsIncomplete)
{
    const struct {
        const char* label;
        std::function<void()> damage;
        QStringList named;
        const char* problem;
    } cases[] = {
        {"a gap", [] {}, {"v-bin.s0", "v-bin.s1", "v-bin.s3", "v-bin.s4"}, "Teil v-bin.s2 fehlt"},
        {"the first not named", [] {}, {"v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4"}, "Teil v-bin.s0 fehlt"},
        {"a long last piece", [] { writeFile(u8("v-bin.s4"), randomBytes(1025)); }, Pieces,
         "Teil v-bin.s4 ist zu lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.damage();
        const QStringList damaged = files();
        const QStringList merge = QStringList{"merge"} + c.named;
        for (const QStringList& arguments : {merge, merge + QStringList{"--force"}}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            const Result refused = run(arguments);
            EXPECT_EQ(refused.status, exitstatus::NotWhole);
            EXPECT_EQ(refused.err,
                      u8("teilomat-cli: ") + u8(c.problem) + u8(" - nicht zusammengefügt (trotzdem: --incomplete)\n"));
            EXPECT_EQ(files(), damaged) << "nothing created";
        }

        const Result joined = run(merge + QStringList{"--incomplete"});
        EXPECT_EQ(joined.status, exitstatus::Success);
        EXPECT_EQ(joined.err, u8("teilomat-cli: Achtung: ") + u8(c.problem) + u8("\n"));
        QByteArray expected;
        for (const QString& name : c.named)
            expected += readFile(name);
        EXPECT_EQ(readFile(u8("v.bin")), expected);
        // What --incomplete has made is replaced only with --force too.
        const Result again = run(merge + QStringList{"--incomplete"});
        EXPECT_EQ(again.status, exitstatus::Failed);
        EXPECT_EQ(again.err,
                  u8("teilomat-cli: Achtung: ") + u8(c.problem)
                      + u8("\nteilomat-cli: Datei v.bin existiert. Überschreiben nur mit --force\n"));
        EXPECT_EQ(run(merge + QStringList{"--incomplete", "--force"}).status, exitstatus::Success);
        EXPECT_EQ(readFile(u8("v.bin")), expected);

        ASSERT_TRUE(QFile::remove(u8("v.bin")));
        restorePieces();
    }
}

TEST_F(CommandsTest, MergeJoinsOtherFilesAsNamed)
{
    writeFile(u8("teil.mpg"), "erster ");
    writeFile(u8("rest.mpg"), "zweiter");
    const Result merged = run({"merge", "teil.mpg", "rest.mpg"});
    EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
    EXPECT_EQ(readFile(u8("teil_M.mpg")), "erster zweiter");

    const Result missing = run({"merge", "teil.mpg", "fehlt.mpg"});
    EXPECT_EQ(missing.status, exitstatus::Failed);
    EXPECT_EQ(missing.err, u8("teilomat-cli: fehlt.mpg: Datei nicht gefunden\n"));
}

TEST_F(CommandsTest, MergeVerifyChecksThePiecesAsItJoinsThem)
{
    const QByteArray source = splitSource();
    const Result verified = run({"merge", "--verify", "v-bin.s0"});
    EXPECT_EQ(verified.status, exitstatus::Success) << verified.err.toStdString();
    EXPECT_EQ(verified.out, u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen\n"));
    EXPECT_EQ(readFile(u8("v.bin")), source);
    ASSERT_TRUE(QFile::remove(u8("v.bin")));

    const QByteArray sidecar = readFile(u8("v-bin.sha256"));
    const QByteArray third = readFile(u8("v-bin.s2"));
    QByteArray damaged = third;
    damaged[10] = char(damaged[10] ^ 1);
    QList<QByteArray> sidecarLines = sidecar.split('\n');
    sidecarLines[5] = Sha256::of("other").toHex() + "  v.bin";
    const struct {
        const char* label;
        std::function<void()> change;
        const char* err;
    } cases[] = {
        {"damaged piece", [&] { writeFile(u8("v-bin.s2"), damaged); },
         "teilomat-cli: Prüfsumme von v-bin.s2 stimmt nicht\nteilomat-cli: v.bin: nichts geschrieben\n"},
        {"whole file's line damaged", [&] { writeFile(u8("v-bin.sha256"), sidecarLines.join('\n')); },
         "teilomat-cli: Prüfsumme der ganzen Datei v.bin stimmt nicht\nteilomat-cli: v.bin: nichts geschrieben\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        const QStringList before = files();
        const Result refused = run({"merge", "v-bin.s0", "--verify"});
        EXPECT_EQ(refused.status, exitstatus::NotWhole);
        EXPECT_EQ(refused.err, u8(c.err));
        EXPECT_EQ(files(), before) << "the wrong join is gone, the pieces stay";
        writeFile(u8("v-bin.s2"), third);
        writeFile(u8("v-bin.sha256"), sidecar);
    }

    // A file that is there already is checked against before it is replaced.
    writeFile(u8("v.bin"), "keep me");
    writeFile(u8("v-bin.s2"), damaged);
    const Result forced = run({"merge", "v-bin.s0", "--verify", "--force"});
    EXPECT_EQ(forced.status, exitstatus::NotWhole);
    EXPECT_EQ(forced.err,
              u8("teilomat-cli: Prüfsumme von v-bin.s2 stimmt nicht\nteilomat-cli: v.bin: nichts geschrieben\n"));
    EXPECT_EQ(readFile(u8("v.bin")), "keep me");
    writeFile(u8("v-bin.s2"), third);
    EXPECT_EQ(run({"merge", "v-bin.s0", "--verify", "--force"}).status, exitstatus::Success);
    EXPECT_EQ(readFile(u8("v.bin")), source);
    ASSERT_TRUE(QFile::remove(u8("v.bin")));

    // A check that cannot be made is no check passed.
    ASSERT_TRUE(QFile::remove(u8("v-bin.sha256")));
    const Result unchecked = run({"merge", "v-bin.s0", "--verify"});
    EXPECT_EQ(unchecked.status, exitstatus::NotWhole);
    EXPECT_EQ(unchecked.err, u8("teilomat-cli: --verify: v-bin.sha256 fehlt - nicht zusammengefügt\n"));
    EXPECT_FALSE(QFile::exists(u8("v.bin")));
}

TEST_F(CommandsTest, VerifyHoldsOnlyForAWholeSetWithMatchingChecksums)
{
    const QByteArray source = splitSource();
    const QByteArray sidecar = readFile(u8("v-bin.sha256"));
    const QByteArray last = readFile(u8("v-bin.s4"));
    const QByteArray hex = Sha256::of("stray").toHex();
    const struct {
        const char* label;
        std::function<void()> change;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {"whole", [] {}, exitstatus::Success, "Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), Prüfsummen stimmen\n",
         ""},
        {"last piece missing: only the checksums tell", [] { QFile::remove(u8("v-bin.s4")); }, exitstatus::NotWhole, "",
         "teilomat-cli: Teil v-bin.s4 fehlt (laut v-bin.sha256)\n"},
        {"gap", [] { QFile::remove(u8("v-bin.s1")); }, exitstatus::NotWhole, "",
         "teilomat-cli: Teil v-bin.s1 fehlt (laut v-bin.sha256)\n"},
        {"gap, no checksum file",
         [] {
             QFile::remove(u8("v-bin.s1"));
             QFile::remove(u8("v-bin.sha256"));
         },
         exitstatus::NotWhole, "", "teilomat-cli: Teil v-bin.s1 fehlt\n"},
        {"damaged piece", [&] { writeFile(u8("v-bin.s4"), QByteArray(last).replace(0, 1, "?")); }, exitstatus::NotWhole,
         "", "teilomat-cli: Prüfsumme von v-bin.s4 stimmt nicht\n"},
        // The checksum file knows where the set ends.
        {"stray piece", [] { writeFile(u8("v-bin.s5"), "stray"); }, exitstatus::NotWhole, "",
         "teilomat-cli: Teil v-bin.s5 steht nicht in v-bin.sha256 und gehört nicht dazu\n"},
        {"long middle piece", [] { writeFile(u8("v-bin.s2"), readFile(u8("v-bin.s2")) + "!"); }, exitstatus::NotWhole,
         "", "teilomat-cli: Teil v-bin.s2 ist zu lang\n"},
        {"long last piece, no checksum file: only the sizes tell",
         [] {
             writeFile(u8("v-bin.s4"), randomBytes(1025));
             QFile::remove(u8("v-bin.sha256"));
         },
         exitstatus::NotWhole, "", "teilomat-cli: Teil v-bin.s4 ist zu lang\n"},
        {"empty last piece", [] { writeFile(u8("v-bin.s4"), ""); }, exitstatus::NotWhole, "",
         "teilomat-cli: Teil v-bin.s4 ist leer\n"},
        {"piece not listed",
         [&] {
             QList<QByteArray> lines = sidecar.split('\n');
             lines.removeAt(3);
             writeFile(u8("v-bin.sha256"), lines.join('\n'));
         },
         exitstatus::NotWhole, "", "teilomat-cli: Teil v-bin.s3 steht nicht in v-bin.sha256 und gehört nicht dazu\n"},
        {"whole file's line damaged",
         [&] {
             QList<QByteArray> lines = sidecar.split('\n');
             lines[5] = hex + "  v.bin";
             writeFile(u8("v-bin.sha256"), lines.join('\n'));
         },
         exitstatus::NotWhole, "", "teilomat-cli: Prüfsumme der ganzen Datei v.bin stimmt nicht\n"},
        {"no checksum file", [] { QFile::remove(u8("v-bin.sha256")); }, exitstatus::Success,
         "Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), v-bin.sha256 fehlt - Prüfsummen nicht geprüft\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        const Result result = run({"verify", "v-bin.s0"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, u8(c.out));
        EXPECT_EQ(result.err, u8(c.err));
        // Back to the whole set.
        for (const QString& piece : Pieces)
            QFile::remove(piece);
        QFile::remove(u8("v-bin.s5"));
        writeFile(u8("v.bin"), source);
        ASSERT_EQ(run({"split", "v.bin", "2K", "--checksum", "--force"}).status, exitstatus::Success);
        ASSERT_TRUE(QFile::remove(u8("v.bin")));
    }
    const Result notAPiece = run({"verify", "v-bin.sha256"});
    EXPECT_EQ(notAPiece.status, exitstatus::Usage);
}

TEST_F(CommandsTest, VerifyReadsReadOnlyPieces)
{
    splitSource();
    for (const QString& name : Pieces + QStringList{"v-bin.sha256"})
        setReadOnly(name);
    const Result result = run({"verify", "v-bin.s0"});
    EXPECT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
}

} // namespace
} // namespace teilomat
