/*
 * Runs split and verify through clitest::runCommandLine and holds exit status, both output texts
 * and the files left behind against exact expectations. Where PAR2 data is written, runPar2 serves
 * as a second opinion: pieces are deleted, par2 rebuilds them, and the joined pieces must equal
 * the source bytes. Most tests share one shape, 5000 bytes cut into five pieces, so block counts
 * can be weighed against that number. The refusal tests take a snapshot of the directory before
 * the command and compare it afterwards. Expected messages are the program's German output, so a
 * change of wording there has to be made here too.
 */
#include "clirun.h"
#include "par2sets.h"

#include "cli/exitstatus.h"

#include "support/par2judge.h"
#include "support/testkit.h"

#include <QFile>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::FileTree;
using clitest::Pieces;
using clitest::Result;

class RecoveryTest : public clitest::Par2SetTest {};

// split --recovery writes the index file and one volume with the pieces,
// which par2 verifies and repairs; --checksum stays a choice of its own.
TEST_F(RecoveryTest, SplitWritesWhatPar2Repairs)
{
    const QByteArray source = randomBytes(5000, 8);
    writeFile(u8("v.bin"), source);
    // The pieces hold 1024 bytes each here: 5000 bytes make four full ones and a last one of 904,
    // hence s0 to s4. The count 2 reappears in the volume's name as vol0+2, meaning two blocks
    // counted from block 0.
    const Result split = clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "2"});
    ASSERT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
    EXPECT_EQ(split.out,
              u8("v.bin -> v-bin.s0 bis v-bin.s4 (5 Teile), Wiederherstellungsdaten für 2 Teile in "
                 "v-bin.par2 und v-bin.vol0+2.par2\n"));
    // The list is exact, so it also shows that no v-bin.sha256 appears without --checksum. Its
    // order matters as well: "v-bin" sorts before "v.bin" because '-' comes before '.'.
    EXPECT_EQ(filesInCurrentDirectory(),
              QStringList({"v-bin.par2", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4",
                           "v-bin.vol0+2.par2", "v.bin"}));

    // Checked while the set is still whole, so that a failing repair further down can't be blamed
    // on PAR2 files that never matched the pieces.
    EXPECT_EQ(runPar2(dirPath(), {"verify", "v-bin.par2"}).exitCode, 0);
    // Two pieces gone use up both recovery blocks. One of them is s4, the short piece of 904
    // bytes, which has to come back at its true length and not padded to a full block, or the
    // joined bytes would differ from the source.
    QFile::remove(u8("v-bin.s1"));
    QFile::remove(u8("v-bin.s4"));
    const Par2Run repair = runPar2(dirPath(), {"repair", "v-bin.par2"});
    EXPECT_EQ(repair.exitCode, 0) << repair.output.toStdString();
    QByteArray joined;
    for (const QString& piece : Pieces)
        joined += readFile(piece);
    EXPECT_EQ(joined, source);
}

// Each case starts from v.bin plus the files in before, runs one split and expects the directory
// to be the same afterwards. Usage stands for an option value that is wrong whatever the files
// are; Failed for a request that only the files or the size of v.bin rule out.
TEST_F(RecoveryTest, RefusedBeforeAnythingIsWritten)
{
    const QByteArray source = randomBytes(5000, 8);
    struct Case {
        const char* what;
        FileTree before; // beside v.bin
        QStringList arguments;
        int status;
        // The beginning of the message, after the program's name; text may follow it, since the
        // check uses startsWith.
        const char* err;
    };
    // 0 and 32769 lie just outside the accepted range of 1 to 32768. The cases with earlier files
    // show two rules: --force alone does not permit leaving old PAR2 files beside new pieces, and
    // a volume of another count blocks the split too, so vol0+3 stops a split that would itself
    // write vol0+2. The last case asks for 6 blocks where 5000 bytes give 5 pieces, which can be
    // told from the file's size in advance.
    const Case cases[] = {
        {"no count",
         {},
         {"--recovery", "0"},
         exitstatus::Usage,
         "Option --recovery braucht eine Anzahl von 1 bis 32768, nicht '0'"},
        {"more than PAR2 takes",
         {},
         {"--recovery", "32769"},
         exitstatus::Usage,
         "Option --recovery braucht eine Anzahl von 1 bis 32768, nicht '32769'"},
        {"an earlier set's PAR2 file without --recovery",
         {{"v-bin.par2", "old"}},
         {"--checksum"},
         exitstatus::Failed,
         "Datei v-bin.par2 hält Wiederherstellungsdaten einer früheren Teilung; mit --recovery neu schreiben oder "
         "erst entfernen"},
        {"an earlier volume of its name, without --force",
         {{"v-bin.vol0+2.par2", "old"}},
         {"--recovery", "2"},
         exitstatus::Failed,
         "Datei v-bin.vol0+2.par2 existiert. Überschreiben nur mit --force"},
        {"an earlier set's PAR2 file without --recovery, even with --force",
         {{"v-bin.vol0+2.par2", "old"}},
         {"--force"},
         exitstatus::Failed,
         "Datei v-bin.vol0+2.par2 hält Wiederherstellungsdaten einer früheren Teilung; mit --recovery neu schreiben "
         "oder erst entfernen"},
        {"an earlier volume of another name, without --force",
         {{"v-bin.vol0+3.par2", "old"}},
         {"--recovery", "2"},
         exitstatus::Failed,
         "Datei v-bin.vol0+3.par2 existiert. Überschreiben nur mit --force"},
        {"more blocks than pieces",
         {},
         {"--recovery", "6"},
         exitstatus::Failed,
         "--recovery 6: der Satz hat nur 5 Teile, mehr Wiederherstellungsblöcke als Teile stellen nichts mehr her; "
         "höchstens --recovery 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before would otherwise count as earlier files of the set and change
        // which refusal comes first.
        emptyDirectory();
        writeFile(u8("v.bin"), source);
        clitest::writeFiles(c.before);
        // Taken after the case's own files are written, so that they belong to the expected state
        // and an overwritten "old" would show.
        const FileTree before = clitest::fileTreeOf();
        const Result split = clitest::runCommandLine(QStringList{"split", "v.bin", "2K"} + c.arguments);
        EXPECT_EQ(split.status, c.status);
        EXPECT_TRUE(split.err.startsWith(u8("teilomat-cli: ") + u8(c.err))) << split.err.toStdString();
        EXPECT_EQ(clitest::fileTreeOf(), before);
    }
}

// The piece count has a limit of its own, apart from the one on the block count: --recovery 1 is a
// valid value here, and the refusal comes from the size of the file alone.
TEST_F(RecoveryTest, MorePiecesThanPar2DescribesAreRefused)
{
    // At 1024 bytes a piece this is 33,555,456 bytes, exactly one piece more than the 32768 that
    // are allowed. A plain fill will do, as the split is refused before any piece is written.
    writeFile(u8("v.bin"), QByteArray(32769 * 1024, 'x'));
    const Result split = clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "1"});
    EXPECT_EQ(split.status, exitstatus::Failed);
    EXPECT_EQ(split.err,
              u8("teilomat-cli: --recovery: 32769 Teile sind mehr, als PAR2 beschreiben kann (höchstens "
                 "32768); eine größere Blockgröße wählen\n"));
    EXPECT_EQ(filesInCurrentDirectory(), QStringList{"v.bin"});
}

// As many blocks as pieces: the volume alone gives back the whole set.
TEST_F(RecoveryTest, OneBlockPerPieceRebuildsEveryPiece)
{
    const QByteArray source = randomBytes(5000, 9);
    writeFile(u8("v.bin"), source);
    // Five blocks for five pieces is the highest count accepted; the cases with 6 are refused.
    const Result split = clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "5"});
    ASSERT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
    // With no piece left, par2 has only the index and the volume to work from, so each of the five
    // blocks must be usable and independent of the others.
    for (const QString& piece : Pieces)
        QFile::remove(piece);
    const Par2Run repair = runPar2(dirPath(), {"repair", "v-bin.par2"});
    EXPECT_EQ(repair.exitCode, 0) << repair.output.toStdString();
    QByteArray joined;
    for (const QString& piece : Pieces)
        joined += readFile(piece);
    EXPECT_EQ(joined, source);
}

// How many pieces a stream gives shows only at its end: more blocks than
// that are refused there, and what it wrote is taken back.
TEST_F(RecoveryTest, StreamWithMoreBlocksThanPiecesIsRefusedAtItsEnd)
{
    ASSERT_TRUE(QDir().mkpath(u8("in")));
    // The same 5000 bytes as a file would have, but read from a stream, so split can't work out
    // the five pieces beforehand. By the time the count is known, output has already been written.
    writeFile(u8("in/stream"), randomBytes(5000, 9));
    const FileTree before = clitest::fileTreeOf();
    clitest::FileStreams streams(u8("in/stream"), u8("in/out"));
    // A stream has no file name, so --name supplies the one from which the stem v-bin is formed.
    const Result split = clitest::runCommandLine({"split", "-", "2K", "--name", "v.bin", "--recovery", "6"}, streams);
    EXPECT_EQ(split.status, exitstatus::Failed);
    EXPECT_EQ(split.err,
              u8("teilomat-cli: --recovery 6: der Satz hat nur 5 Teile, mehr Wiederherstellungsblöcke als Teile "
                 "stellen nichts mehr her; höchstens --recovery 5\n"));
    // Equality with the earlier snapshot is the proof of the clean-up: neither pieces nor PAR2
    // files of the failed split may remain.
    EXPECT_EQ(clitest::fileTreeOf(), before);
}

// With --force the new PAR2 files replace every PAR2 file of the set: the
// index, a volume of another count, any other volume; split - alike. Only
// the new set's files stand then, and par2 repairs the new pieces by them.
TEST_F(RecoveryTest, ForceReplacesEveryEarlierPar2FileOfTheStem)
{
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "split -" : "split v.bin");
        // Clears plain files only, so the folder "in" made in the first round stays for the
        // second; mkpath returns true for a folder that already exists.
        for (const QString& name : QDir().entryList(QDir::Files | QDir::Hidden))
            QFile::remove(name);
        writeFile(u8("v.bin"), randomBytes(5000, 1));
        // A volume of the same set with more blocks, kept from a split of its own.
        ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "4"}).status, exitstatus::Success);
        const QByteArray moreBlocks = readFile(u8("v-bin.vol0+4.par2"));
        // Only v.bin survives, so that the next split meets no earlier files and needs no --force.
        // Splitting the same bytes again gives a set to which the volume kept in moreBlocks still
        // belongs.
        for (const QString& name : QDir().entryList(QDir::Files | QDir::Hidden))
            if (name != u8("v.bin"))
                QFile::remove(name);
        ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "3"}).status, exitstatus::Success);
        // The directory now holds the index, vol0+3 and this vol3+4. The forced split writes
        // vol0+2, so it overwrites the index by name, while the two old volumes have to be removed
        // separately.
        writeFile(u8("v-bin.vol3+4.par2"), moreBlocks);
        // Other bytes than the first split had, so a repair from leftover old data could not give
        // the expected result.
        const QByteArray source = randomBytes(5000, 2);
        ASSERT_TRUE(QDir().mkpath(u8("in")));
        // In the stream round v.bin keeps its old bytes and only in/stream gets the new ones. That
        // leaves v.bin in the directory for both rounds, and one expected list serves them both.
        writeFile(stream ? u8("in/stream") : u8("v.bin"), source);
        clitest::FileStreams streams(u8("in/stream"), u8("in/out"));
        const Result again = stream
            ? clitest::runCommandLine({"split", "-", "2K", "--name", "v.bin", "--recovery", "2", "--force"}, streams)
            : clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "2", "--force"});
        ASSERT_EQ(again.status, exitstatus::Success) << again.err.toStdString();
        EXPECT_EQ(filesInCurrentDirectory(),
                  QStringList({"v-bin.par2", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4",
                               "v-bin.vol0+2.par2", "v.bin"}));
        // Two pieces for two blocks, so both new blocks are needed.
        QFile::remove(u8("v-bin.s0"));
        QFile::remove(u8("v-bin.s3"));
        const Par2Run repair = runPar2(dirPath(), {"repair", "v-bin.par2"});
        EXPECT_EQ(repair.exitCode, 0) << repair.output.toStdString();
        QByteArray joined;
        for (const QString& piece : Pieces)
            joined += readFile(piece);
        EXPECT_EQ(joined, source);
    }
}

// The set's own PAR2 files, also of another count than the new ones, even
// beside pieces of the stem in another counter width, which are another set.
TEST_F(RecoveryTest, ForceReplacesTheSetsOwnPar2Files)
{
    // With "2" the new volume has the old one's name and overwrites it; with "1" it is called
    // vol0+1, and the old vol0+2 has to be removed.
    for (const char* count : {"2", "1"}) {
        SCOPED_TRACE(count);
        emptyDirectory();
        writeFile(u8("v.bin"), randomBytes(5000, 1));
        // A stray piece with a four-digit counter. It must neither make the existing PAR2 files
        // look like another set's nor be deleted by the forced split, so it is expected in the
        // list below.
        writeFile(u8("v-bin.s0000"), "a piece of another width");
        ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "2"}).status, exitstatus::Success);
        const QByteArray oldIndex = readFile(u8("v-bin.par2"));
        const QByteArray source = randomBytes(5000, 2);
        writeFile(u8("v.bin"), source);
        const Result again = clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", count, "--force"});
        ASSERT_EQ(again.status, exitstatus::Success) << again.err.toStdString();
        // The index describes the contents of the pieces, so new source bytes must change it; the
        // same bytes would mean the old file was left in place.
        EXPECT_NE(readFile(u8("v-bin.par2")), oldIndex);
        EXPECT_EQ(filesInCurrentDirectory(),
                  QStringList({"v-bin.par2", "v-bin.s0", "v-bin.s0000", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4",
                               u8("v-bin.vol0+%1.par2").arg(u8(count)), "v.bin"}));
        // Only one piece, because the round with count "1" has just one block to repair with.
        QFile::remove(u8("v-bin.s0"));
        EXPECT_EQ(runPar2(dirPath(), {"repair", "v-bin.par2"}).exitCode, 0);
        EXPECT_EQ(readFile(u8("v-bin.s0")), source.left(1024));
    }
}

// PAR2 files of the stem that describe another set (pieces of another
// counter width, which stay) or that cannot be read are not replaced even
// with --force: the split is refused before anything is written, split -
// at its end with everything taken back, and each old file stays as it was.
TEST_F(RecoveryTest, ForceKeepsPar2FilesOfAnotherSet)
{
    // The end shared by several expected messages; each case puts the name of the file it expects
    // to be reported in front.
    const char* const ofAnotherSet =
        " beschreibt einen anderen Satz (eine andere Stellenzahl der Zähler); erst entfernen\n";
    struct Case {
        const char* what;
        bool stream;
        QStringList removed; // of the old set, before the new split
        FileTree added;
        QStringList arguments;
        // What follows "teilomat-cli: Datei ", up to the end: here the whole message is compared,
        // not just its beginning.
        QString err;
    };
    // When several old files stand in the way, the message names one: the index before its volume,
    // and the PAR2 file before the checksum file. With the index removed, the volume alone must
    // still reveal which set it describes. The unreadable case removes the old PAR2 and checksum
    // files first, so that v-bin.vol9+9.par2 is the one reported.
    const Case cases[] = {
        {"the old set's index and volume", false, {}, {}, {"--recovery", "1"}, u8("v-bin.par2") + u8(ofAnotherSet)},
        {"named before its checksum file",
         false,
         {},
         {},
         {"--recovery", "2", "--checksum"},
         u8("v-bin.par2") + u8(ofAnotherSet)},
        {"its volume alone",
         false,
         {"v-bin.par2"},
         {},
         {"--recovery", "1"},
         u8("v-bin.vol0+2.par2") + u8(ofAnotherSet)},
        {"split -, at its end", true, {}, {}, {"--recovery", "1"}, u8("v-bin.par2") + u8(ofAnotherSet)},
        {"a volume that cannot be read",
         false,
         {"v-bin.par2", "v-bin.vol0+2.par2", "v-bin.sha256"},
         {{"v-bin.vol9+9.par2", "not a PAR2 file"}},
         {"--recovery", "1"},
         u8("v-bin.vol9+9.par2 lässt sich nicht als PAR2-Datei lesen, welchen Satz sie beschreibt, ist nicht zu "
            "erkennen; erst entfernen\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyDirectory();
        writeFile(u8("v.bin"), randomBytes(5000, 3));
        // The old set has one-digit counters, s0 to s4, with index, volume and checksum file. The
        // cases then remove from it or add to it.
        ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum", "--recovery", "2"}).status,
                  exitstatus::Success);
        for (const QString& name : c.removed)
            ASSERT_TRUE(QFile::remove(name));
        clitest::writeFiles(c.added);
        // Pieces of four digits: v-bin.s0000 to v-bin.s0004.
        ASSERT_TRUE(QDir().mkpath(u8("in")));
        writeFile(c.stream ? u8("in/stream") : u8("v.bin"), randomBytes(5000, 4));
        const FileTree before = clitest::fileTreeOf();
        clitest::FileStreams streams(u8("in/stream"), u8("in/out"));
        // The size 1025 in place of 2K is what gives the new pieces four-digit counters, and so
        // makes them another set under the same stem.
        const Result split = c.stream
            ? clitest::runCommandLine(QStringList{"split", "-", "1025", "--name", "v.bin", "--force"} + c.arguments,
                                      streams)
            : clitest::runCommandLine(QStringList{"split", "v.bin", "1025", "--force"} + c.arguments);
        EXPECT_EQ(split.status, exitstatus::Failed);
        EXPECT_EQ(split.err, u8("teilomat-cli: Datei ") + c.err);
        EXPECT_EQ(clitest::fileTreeOf(), before);
    }
}

// verify checks the pieces against the set's PAR2 files as against its
// checksum file, and says of each missing or damaged piece whether they
// can rebuild it.
TEST_F(RecoveryTest, VerifyTellsWhatTheRecoveryDataCanRebuild)
{
    // lost and damaged are indexes into Pieces. The expected messages follow the order of the
    // pieces, not of these lists: with 3 lost and 1 damaged, s1 is reported before s3.
    struct Case {
        const char* what;
        QStringList splitOptions;
        std::vector<int> lost;
        std::vector<int> damaged;
        int status;
        const char* out;
        const char* err;
        // Where not empty, par2 makes the PAR2 set in place of split's,
        // with these options: slices smaller than a piece.
        QStringList par2Options = {};
    };
    // Rebuilding is all or nothing: with three bad pieces and two blocks, each of the three is
    // called not recoverable, although two blocks could replace two pieces. With slices of 256
    // bytes a piece of 1024 takes four, so one lost piece needs 4 blocks against 1, and two need 8
    // against 3. Only then does the message give block counts, since split's own sets have one
    // block per piece.
    const Case cases[] = {
        {"sound, with a checksum file",
         {"--checksum"},
         {},
         {},
         exitstatus::Success,
         "Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), Prüfsummen stimmen, geprüft auch mit v-bin.par2\n",
         ""},
        {"sound, the PAR2 files alone",
         {},
         {},
         {},
         exitstatus::Success,
         "Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), geprüft mit v-bin.par2\n",
         ""},
        {"one lost, one damaged",
         {"--checksum"},
         {3},
         {1},
         exitstatus::NotWhole,
         "",
         "teilomat-cli: Teil v-bin.s1 ist beschädigt - wiederherstellbar aus v-bin.par2\n"
         "teilomat-cli: Teil v-bin.s3 fehlt - wiederherstellbar aus v-bin.par2\n"},
        {"more than the blocks",
         {},
         {0, 4},
         {2},
         exitstatus::NotWhole,
         "",
         "teilomat-cli: Teil v-bin.s0 fehlt - nicht wiederherstellbar\n"
         "teilomat-cli: Teil v-bin.s2 ist beschädigt - nicht wiederherstellbar\n"
         "teilomat-cli: Teil v-bin.s4 fehlt - nicht wiederherstellbar\n"
         "teilomat-cli: 3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 2 "
         "wiederherstellen\n"},
        {"one lost of four blocks, one recovery block",
         {},
         {1},
         {},
         exitstatus::NotWhole,
         "",
         "teilomat-cli: Teil v-bin.s1 fehlt - nicht wiederherstellbar\n"
         "teilomat-cli: 1 Teil fehlt oder ist beschädigt (4 Blöcke), die Wiederherstellungsdaten in v-bin.par2 "
         "können 1 Block wiederherstellen\n",
         {"-s256", "-c1"}},
        {"two lost of eight blocks, three recovery blocks",
         {},
         {0, 3},
         {},
         exitstatus::NotWhole,
         "",
         "teilomat-cli: Teil v-bin.s0 fehlt - nicht wiederherstellbar\n"
         "teilomat-cli: Teil v-bin.s3 fehlt - nicht wiederherstellbar\n"
         "teilomat-cli: 2 Teile fehlen oder sind beschädigt (8 Blöcke), die Wiederherstellungsdaten in v-bin.par2 "
         "können 3 Blöcke wiederherstellen\n",
         {"-s256", "-c3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyDirectory();
        writeFile(u8("v.bin"), randomBytes(5000, 6));
        ASSERT_EQ(
            clitest::runCommandLine(QStringList{"split", "v.bin", "2K", "--recovery", "2"} + c.splitOptions).status,
            exitstatus::Success);
        // The split's index and volume are removed first, so that verify finds only the set par2
        // makes under the same stem. -n1 puts the recovery blocks into a single volume.
        if (!c.par2Options.isEmpty()) {
            QFile::remove(u8("v-bin.par2"));
            QFile::remove(u8("v-bin.vol0+2.par2"));
            const Par2Run create = runPar2(
                dirPath(), QStringList{"create", "-q"} + c.par2Options + QStringList{"-n1", "v-bin.par2"} + Pieces);
            ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
        }
        for (const int i : c.lost)
            QFile::remove(Pieces[i]);
        for (const int i : c.damaged)
            damage(Pieces[i]);
        // verify is given a piece that exists: s1, or s2 where s1 is lost. Only the first entry of
        // lost is looked at, so a case that loses s1 has to list it first and keep s2. The named
        // piece may be a damaged one, as in the third case.
        const QString named =
            c.lost.empty() || c.lost[0] != 1 ? QStringLiteral("v-bin.s1") : QStringLiteral("v-bin.s2");
        const Result verify = clitest::runCommandLine({"verify", named});
        EXPECT_EQ(verify.status, c.status);
        EXPECT_EQ(verify.out, u8(c.out));
        EXPECT_EQ(verify.err, u8(c.err));
    }
}

// PAR2 files of the stem that describe another split are not used, and
// said so; the checksum file still checks the set.
TEST_F(RecoveryTest, VerifyPassesOverPar2FilesOfAnotherSplit)
{
    writeFile(u8("v.bin"), randomBytes(5000, 6));
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "1"}).status, exitstatus::Success);
    // Moved away from the stem, because the split below has no --recovery and would be refused,
    // even with --force, while these files are there.
    ASSERT_TRUE(QFile::rename(u8("v-bin.par2"), u8("old.par2")));
    ASSERT_TRUE(QFile::rename(u8("v-bin.vol0+1.par2"), u8("old.vol0+1.par2")));
    // Same name and length, other bytes: the new pieces match the old index in names and sizes and
    // differ only in content.
    writeFile(u8("v.bin"), randomBytes(5000, 7));
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum", "--force"}).status, exitstatus::Success);
    ASSERT_TRUE(QFile::rename(u8("old.par2"), u8("v-bin.par2")));
    const Result verify = clitest::runCommandLine({"verify", "v-bin.s0"});
    EXPECT_EQ(verify.status, exitstatus::Success);
    // The warning goes to the error output, yet the status stays Success, since the checksum file
    // has confirmed the pieces. Accordingly the text below does not mention v-bin.par2 as used.
    EXPECT_EQ(verify.err, u8("teilomat-cli: Achtung: v-bin.par2 beschreibt andere Dateien - nicht verwendet\n"));
    EXPECT_EQ(verify.out, u8("Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), Prüfsummen stimmen\n"));
}

// Without PAR2 files of the stem, verify takes any PAR2 set in the folder
// that names exactly these pieces, whatever it is called; one that names
// other files is none of the set's and is passed over without a word.
TEST_F(RecoveryTest, VerifyUsesAnyPar2SetThatNamesThePieces)
{
    struct Case {
        const char* what;
        bool lost;
        int status;
        const char* out;
        const char* err;
    };
    // The case with the lost piece has to stay last: the check after the loop relies on s2 still
    // being gone.
    const Case cases[] = {
        {"sound", false, exitstatus::Success,
         "Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), geprüft mit other.par2\n", ""},
        {"one lost", true, exitstatus::NotWhole, "",
         "teilomat-cli: Teil v-bin.s2 fehlt - wiederherstellbar aus other.par2\n"},
    };
    writeFile(u8("v.bin"), randomBytes(5000, 6));
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--recovery", "2"}).status, exitstatus::Success);
    ASSERT_TRUE(QFile::rename(u8("v-bin.par2"), u8("other.par2")));
    ASSERT_TRUE(QFile::rename(u8("v-bin.vol0+2.par2"), u8("other.vol0+2.par2")));
    // Before it in the listing: a PAR2 set of another file.
    writeFile(u8("a.bin"), randomBytes(3000, 7));
    // a.par2 sorts before other.par2, so verify has to go on searching after a set that doesn't
    // fit. The empty error text of the sound case shows that it passes over this set without a
    // warning.
    const Par2Run create = runPar2(dirPath(), {"create", "-q", "-s1024", "-c1", "-n1", "a.par2", "a.bin"});
    ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
    // Kept so that the sound case can put the piece back, whether or not an earlier case deleted
    // it.
    const QByteArray lost = readFile(Pieces[2]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.lost)
            QFile::remove(Pieces[2]);
        else
            writeFile(Pieces[2], lost);
        const Result verify = clitest::runCommandLine({"verify", "v-bin.s0"});
        EXPECT_EQ(verify.status, c.status);
        EXPECT_EQ(verify.out, u8(c.out));
        EXPECT_EQ(verify.err, u8(c.err));
    }

    // Only the other file's set: the names and sizes are all there is.
    QFile::remove(u8("other.par2"));
    // Now a.par2 and its volume are the only PAR2 files left. With no recovery data for these
    // pieces, the message just says that s2 is missing and makes no statement about whether it can
    // be rebuilt.
    QFile::remove(u8("other.vol0+2.par2"));
    const Result alone = clitest::runCommandLine({"verify", "v-bin.s0"});
    EXPECT_EQ(alone.status, exitstatus::NotWhole);
    EXPECT_EQ(alone.out, QString());
    EXPECT_EQ(alone.err, u8("teilomat-cli: Teil v-bin.s2 fehlt\n"));
}

} // namespace
} // namespace teilomat
