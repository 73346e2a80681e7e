#include "clirun.h"
#include "par2sets.h"

#include "checksums/sha256.h"
#include "cli/exitstatus.h"

#include "support/par2judge.h"
#include "support/testkit.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::FileTree;
using clitest::Pieces;
using clitest::Result;

// The set's pieces written as a split writes them, protected by par2 with
// one slice per piece.
class RebuildTest : public clitest::Par2SetTest {
protected:
    void SetUp() override
    {
        Par2SetTest::SetUp();
        source_ = randomBytes(5000, 21);
        const QList<QByteArray> bytes = clitest::cutInto(source_, 1024);
        for (qsizetype i = 0; i < Pieces.size(); ++i)
            writeFile(Pieces[i], bytes[i]);
    }

    void par2Create(int blocks, const QString& index = QStringLiteral("v-bin.par2"), const QStringList& files = Pieces)
    {
        const Par2Run create = runPar2(
            dirPath(), QStringList{"create", "-q", "-s1024", QStringLiteral("-c%1").arg(blocks), "-n1", index} + files);
        ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
    }

    QByteArray source_;
};

// merge rebuilds what is lost or damaged in memory and joins the original;
// the pieces' folder gains the target and nothing else, and a set beyond
// its recovery data is not joined at all.
TEST_F(RebuildTest, MergeRebuildsLostAndDamagedPiecesInMemory)
{
    struct Case {
        const char* what;
        QStringList lost;
        QStringList damaged;
        QStringList operands;
        int status;
        QString err;
        QString out;
    };
    const Case cases[] = {
        // The PAR2 set checks each piece by its hashes, enough for --verify.
        {"none lost",
         {},
         {},
         {"v-bin.s0"},
         exitstatus::Success,
         {},
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, geprüft mit v-bin.par2\n")},
        {"none lost, --verify",
         {},
         {},
         {"v-bin.s0", "--verify"},
         exitstatus::Success,
         {},
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, geprüft mit v-bin.par2\n")},
        {"one damaged, --verify",
         {},
         {"v-bin.s1"},
         {"v-bin.s0", "--verify"},
         exitstatus::Success,
         u8("teilomat-cli: Teil v-bin.s1 ist beschädigt - wiederherstellbar aus v-bin.par2\n"),
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, wiederhergestellt aus v-bin.par2: v-bin.s1\n")},
        {"one lost",
         {"v-bin.s2"},
         {},
         {"v-bin.s0"},
         exitstatus::Success,
         u8("teilomat-cli: Teil v-bin.s2 fehlt - wiederherstellbar aus v-bin.par2\n"),
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, wiederhergestellt aus v-bin.par2: v-bin.s2\n")},
        {"two lost, the first and the last",
         {"v-bin.s0", "v-bin.s4"},
         {},
         {"v-bin.s2"},
         exitstatus::Success,
         u8("teilomat-cli: Teil v-bin.s0 fehlt - wiederherstellbar aus v-bin.par2\n"
            "teilomat-cli: Teil v-bin.s4 fehlt - wiederherstellbar aus v-bin.par2\n"),
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, wiederhergestellt aus v-bin.par2: v-bin.s0, v-bin.s4\n")},
        {"one damaged, found as it is read",
         {},
         {"v-bin.s1"},
         {"v-bin.s0"},
         exitstatus::Success,
         u8("teilomat-cli: Teil v-bin.s1 ist beschädigt - wiederherstellbar aus v-bin.par2\n"),
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, wiederhergestellt aus v-bin.par2: v-bin.s1\n")},
        {"the set named with its PAR2 files, which are read, not joined",
         {"v-bin.s3"},
         {},
         {"v-bin.par2", "v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s4", "v-bin.vol0+2.par2"},
         exitstatus::Success,
         u8("teilomat-cli: Teil v-bin.s3 fehlt - wiederherstellbar aus v-bin.par2\n"),
         u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, wiederhergestellt aus v-bin.par2: v-bin.s3\n")},
        {"three lost, two blocks",
         {"v-bin.s0", "v-bin.s1", "v-bin.s2"},
         {},
         {"v-bin.s3"},
         exitstatus::NotWhole,
         u8("teilomat-cli: 3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 2 "
            "wiederherstellen - nicht wiederherstellbar - nicht zusammengefügt\n"),
         {}},
        {"one lost and two damaged, two blocks",
         {"v-bin.s4"},
         {"v-bin.s0", "v-bin.s2"},
         {"v-bin.s1"},
         exitstatus::NotWhole,
         // The damage shows only as the pieces are read: said once, with
         // no piece called rebuildable.
         u8("teilomat-cli: 3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 2 "
            "wiederherstellen - nicht wiederherstellbar - nicht zusammengefügt\n"),
         {}},
    };
    par2Create(2);
    const FileTree whole = clitest::fileTreeOf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(whole, c.lost, c.damaged);
        const FileTree before = clitest::fileTreeOf();
        const Result merge = clitest::runCommandLine(QStringList{"merge"} + c.operands);
        EXPECT_EQ(merge.status, c.status);
        EXPECT_EQ(merge.err, c.err);
        EXPECT_EQ(merge.out, c.out);
        FileTree expected = before;
        if (c.status == exitstatus::Success)
            expected.insert(u8("v.bin"), source_);
        EXPECT_EQ(clitest::fileTreeOf(), expected);
    }
}

// A PAR2 set beside the pieces that describes other files is said and not
// used; the set, whole, joins as without it.
TEST_F(RebuildTest, Par2FilesOfOtherFilesAreNotUsed)
{
    writeFile(u8("other.bin"), randomBytes(3000, 5));
    par2Create(1, QStringLiteral("v-bin.par2"), {"other.bin"});
    const Result merge = clitest::runCommandLine({"merge", "v-bin.s0"});
    EXPECT_EQ(merge.status, exitstatus::Success) << merge.err.toStdString();
    EXPECT_EQ(merge.err, u8("teilomat-cli: Achtung: v-bin.par2 beschreibt andere Dateien - nicht verwendet\n"));
    EXPECT_EQ(readFile(u8("v.bin")), source_);
}

// Without PAR2 files of the stem, any PAR2 set in the folder that names
// exactly these pieces is theirs.
TEST_F(RebuildTest, AnyPar2SetThatNamesThePiecesIsUsed)
{
    par2Create(1, QStringLiteral("schutz.par2"));
    QFile::remove(u8("v-bin.s1"));
    const Result merge = clitest::runCommandLine({"merge", "v-bin.s0"});
    EXPECT_EQ(merge.status, exitstatus::Success) << merge.err.toStdString();
    EXPECT_EQ(merge.err, u8("teilomat-cli: Teil v-bin.s1 fehlt - wiederherstellbar aus schutz.par2\n"));
    EXPECT_EQ(readFile(u8("v.bin")), source_);
    EXPECT_FALSE(QFile::exists(u8("v-bin.s1")));
}

// par2 create -B stores each name with its folder ("set/v-bin.s0"): the
// pieces are the files of their own folder by the last part of each name,
// and nothing is read or written anywhere else, not even where the name's
// folder would lead from there (set/set/v-bin.s3, a sound copy of the lost
// piece, is never taken for it).
TEST_F(RebuildTest, Par2NamesWithFoldersNameThePiecesOfTheirFolder)
{
    ASSERT_TRUE(QDir().mkpath(u8("set/set")));
    for (const QString& piece : Pieces)
        ASSERT_TRUE(QFile::rename(piece, u8("set/") + piece));
    QStringList created{"create", "-q", "-s1024", "-c2", "-n1", u8("-B") + dirPath(), u8("set/v-bin.par2")};
    for (const QString& piece : Pieces)
        created.append(u8("set/") + piece);
    const Par2Run create = runPar2(dirPath(), created);
    ASSERT_EQ(create.exitCode, 0) << create.output.toStdString();
    ASSERT_TRUE(readFile(u8("set/v-bin.par2")).contains("set/v-bin.s3")) << "par2 stores the folder";
    ASSERT_TRUE(QFile::rename(u8("set/v-bin.s3"), u8("set/set/v-bin.s3")));
    damage(u8("set/v-bin.s1"));
    const FileTree before = clitest::fileTreeOf();
    const QString faults = u8("teilomat-cli: Teil v-bin.s1 ist beschädigt - wiederherstellbar aus v-bin.par2\n"
                              "teilomat-cli: Teil v-bin.s3 fehlt - wiederherstellbar aus v-bin.par2\n");

    const Result verify = clitest::runCommandLine({"verify", "set/v-bin.s0"});
    EXPECT_EQ(verify.status, exitstatus::NotWhole);
    EXPECT_EQ(verify.err, faults);
    const Result merge = clitest::runCommandLine({"merge", "set/v-bin.s0", "-o", "v.bin"});
    EXPECT_EQ(merge.status, exitstatus::Success) << merge.err.toStdString();
    EXPECT_EQ(readFile(u8("v.bin")), source_);
    QFile::remove(u8("v.bin"));
    EXPECT_EQ(clitest::fileTreeOf(), before) << "merge writes only its target";

    const Result repair = clitest::runCommandLine({"repair", "set/v-bin.s0"});
    EXPECT_EQ(repair.status, exitstatus::Success) << repair.err.toStdString();
    EXPECT_EQ(repair.out, u8("v-bin.s1, v-bin.s3 wiederhergestellt aus v-bin.par2\n"));
    FileTree repaired = before;
    const QList<QByteArray> bytes = clitest::cutInto(source_, 1024);
    repaired[u8("set/v-bin.s1")] = bytes[1];
    repaired[u8("set/v-bin.s3")] = bytes[3];
    EXPECT_EQ(clitest::fileTreeOf(), repaired);
    QStringList judged{"verify", "-q", u8("-B") + dirPath(), u8("set/v-bin.par2")};
    const Par2Run judge = runPar2(dirPath(), judged);
    EXPECT_EQ(judge.exitCode, 0) << judge.output.toStdString();
}

// repair writes the rebuilt pieces under their names, a damaged one in
// place of itself with no copy beside it, so that par2 finds the set whole;
// a set beyond its recovery data is left as it is.
TEST_F(RebuildTest, RepairMakesTheSetWhole)
{
    struct Case {
        const char* what;
        QStringList lost;
        QStringList damaged;
        int status;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {"one lost", {"v-bin.s3"}, {}, exitstatus::Success, u8("v-bin.s3 wiederhergestellt aus v-bin.par2\n"), {}},
        {"the first and the last lost",
         {"v-bin.s0", "v-bin.s4"},
         {},
         exitstatus::Success,
         u8("v-bin.s0, v-bin.s4 wiederhergestellt aus v-bin.par2\n"),
         {}},
        {"one lost, one damaged",
         {"v-bin.s1"},
         {"v-bin.s2"},
         exitstatus::Success,
         u8("v-bin.s1, v-bin.s2 wiederhergestellt aus v-bin.par2\n"),
         {}},
        {"a whole set",
         {},
         {},
         exitstatus::Success,
         u8("Satz v-bin.s0 bis v-bin.s4 ganz laut v-bin.par2, nichts wiederherzustellen\n"),
         {}},
        {"three lost, two blocks",
         {"v-bin.s0", "v-bin.s2", "v-bin.s4"},
         {},
         exitstatus::NotWhole,
         {},
         u8("teilomat-cli: 3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 2 "
            "wiederherstellen - nicht wiederherstellbar - nichts geschrieben\n")},
        {"two damaged, one lost, two blocks",
         {"v-bin.s4"},
         {"v-bin.s0", "v-bin.s1"},
         exitstatus::NotWhole,
         {},
         u8("teilomat-cli: 3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 2 "
            "wiederherstellen - nicht wiederherstellbar - nichts geschrieben\n")},
    };
    par2Create(2);
    const FileTree whole = clitest::fileTreeOf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(whole, c.lost, c.damaged);
        const FileTree before = clitest::fileTreeOf();
        const QString operand = c.lost.contains(u8("v-bin.s2")) ? u8("v-bin.s3") : u8("v-bin.s2");
        const Result repair = clitest::runCommandLine({"repair", operand});
        EXPECT_EQ(repair.status, c.status);
        EXPECT_EQ(repair.out, c.out);
        EXPECT_EQ(repair.err, c.err);
        if (c.status != exitstatus::Success) {
            EXPECT_EQ(clitest::fileTreeOf(), before);
            continue;
        }
        EXPECT_EQ(clitest::fileTreeOf(), whole);
        const Par2Run verify = runPar2(dirPath(), {"verify", "v-bin.par2"});
        EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
    }
}

// Pieces copied from a CD are read-only. A damaged piece that is
// write-protected (owner write bit clear, also for root) is refused before
// anything is written, run after run, so nothing piles up; a lost piece
// beside read-only ones is rebuilt, and a damaged writable one keeps its
// mode in its rebuilt bytes.
TEST_F(RebuildTest, RepairAndWriteProtectedPieces)
{
    const QStringList othersThanS2 = QStringList(Pieces).filter(QRegularExpression(u8("s[^2]$")));
    struct Case {
        const char* what;
        QStringList lost;
        QStringList damaged;
        QStringList readOnly;
        int status;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {"a damaged piece, write-protected as all are",
         {},
         {"v-bin.s1"},
         Pieces,
         exitstatus::Failed,
         {},
         u8("teilomat-cli: Teil v-bin.s1 ist schreibgeschützt - nichts wiederhergestellt\n")},
        {"two damaged, the second write-protected, one lost",
         {"v-bin.s0"},
         {"v-bin.s1", "v-bin.s3"},
         {"v-bin.s3"},
         exitstatus::NotWhole,
         {},
         u8("teilomat-cli: 3 Teile fehlen oder sind beschädigt, die Wiederherstellungsdaten in v-bin.par2 können 2 "
            "wiederherstellen - nicht wiederherstellbar - nichts geschrieben\n")},
        {"two damaged, the second write-protected",
         {},
         {"v-bin.s1", "v-bin.s3"},
         {"v-bin.s3"},
         exitstatus::Failed,
         {},
         u8("teilomat-cli: Teil v-bin.s3 ist schreibgeschützt - nichts wiederhergestellt\n")},
        {"two damaged, both write-protected",
         {},
         {"v-bin.s1", "v-bin.s3"},
         Pieces,
         exitstatus::Failed,
         {},
         u8("teilomat-cli: Teile v-bin.s1, v-bin.s3 sind schreibgeschützt - nichts wiederhergestellt\n")},
        {"a lost piece beside read-only ones",
         {"v-bin.s2"},
         {},
         othersThanS2,
         exitstatus::Success,
         u8("v-bin.s2 wiederhergestellt aus v-bin.par2\n"),
         {}},
        {"a damaged writable piece beside read-only ones",
         {},
         {"v-bin.s2"},
         othersThanS2,
         exitstatus::Success,
         u8("v-bin.s2 wiederhergestellt aus v-bin.par2\n"),
         {}},
    };
    par2Create(2);
    const FileTree whole = clitest::fileTreeOf();
    const QFileDevice::Permissions ownMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    // The mode's bits, without what they mean to the user running the test.
    const QFileDevice::Permissions modeBits = QFileDevice::Permissions(0x7777) & ~QFileDevice::Permissions(0x0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(whole, c.lost, c.damaged);
        for (const QString& name : c.damaged)
            QFile::setPermissions(name, ownMode);
        for (const QString& name : c.readOnly)
            if (QFile::exists(name))
                setReadOnly(name);
        const FileTree before = clitest::fileTreeOf();
        for (const int run : {1, 2}) {
            SCOPED_TRACE(run);
            const Result repair = clitest::runCommandLine({"repair", "v-bin.s4"});
            if (c.status == exitstatus::Success && run == 2) {
                EXPECT_EQ(repair.status, exitstatus::Success);
                EXPECT_EQ(repair.out,
                          u8("Satz v-bin.s0 bis v-bin.s4 ganz laut v-bin.par2, nichts wiederherzustellen\n"));
                break;
            }
            EXPECT_EQ(repair.status, c.status);
            EXPECT_EQ(repair.out, c.out);
            EXPECT_EQ(repair.err, c.err);
            if (c.status != exitstatus::Success) {
                EXPECT_EQ(clitest::fileTreeOf(), before) << "nothing written, nothing left behind";
                continue;
            }
            EXPECT_EQ(clitest::fileTreeOf(), whole);
            for (const QString& name : c.damaged)
                EXPECT_EQ(QFileInfo(name).permissions() & modeBits, ownMode) << name.toStdString();
            for (const QString& name : c.lost)
                EXPECT_TRUE(QFileInfo(name).permissions() & QFileDevice::WriteOwner) << name.toStdString();
            const Par2Run verify = runPar2(dirPath(), {"verify", "v-bin.par2"});
            EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
        }
    }
}

// What an earlier run left read-only (a rebuilt piece's hidden file, which
// took the damaged piece's mode, and its lock) the next one clears away.
TEST_F(RebuildTest, RepairClearsAwayReadOnlyLeftoversOfAnEarlierRun)
{
    par2Create(1);
    const FileTree whole = clitest::fileTreeOf();
    QFile::remove(u8("v-bin.s3"));
    writeFile(u8(".v-bin.s1.teilomat-k3f9x2.tmp"), "rebuilt, half written");
    setReadOnly(u8(".v-bin.s1.teilomat-k3f9x2.tmp"));
    writeFile(u8(".teilomat-k3f9x2.lock"), {});
    const Result repair = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(repair.status, exitstatus::Success) << repair.err.toStdString();
    EXPECT_EQ(repair.err, u8("teilomat-cli: Reste abgebrochener Läufe aufgeräumt: 1 Datei entfernt\n"));
    EXPECT_EQ(repair.out, u8("v-bin.s3 wiederhergestellt aus v-bin.par2\n"));
    EXPECT_EQ(clitest::fileTreeOf(), whole);
}

// repair writes only from a PAR2 set that describes the set: without one,
// a set that is not whole is named by its fault and cannot be rebuilt
// (exit 3), and a whole one has nothing repair could mend.
TEST_F(RebuildTest, RepairNeedsThePar2SetOfTheSet)
{
    const QByteArray piece1 = readFile(u8("v-bin.s1"));
    QFile::remove(u8("v-bin.s1"));
    const FileTree before = clitest::fileTreeOf();
    const Result none = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(none.status, exitstatus::NotWhole);
    EXPECT_EQ(none.err,
              u8("teilomat-cli: Teil v-bin.s1 fehlt; keine PAR2-Dateien neben dem Satz - nichts wiederhergestellt\n"));
    EXPECT_EQ(clitest::fileTreeOf(), before);

    writeFile(u8("v-bin.s1"), piece1);
    const FileTree whole = clitest::fileTreeOf();
    const Result wholeNone = clitest::runCommandLine({"repair", "v-bin.s4"});
    EXPECT_EQ(wholeNone.status, exitstatus::Failed);
    EXPECT_EQ(wholeNone.err,
              u8("teilomat-cli: Satz von v-bin.s4: keine PAR2-Dateien neben dem Satz - nichts wiederhergestellt\n"));
    EXPECT_EQ(clitest::fileTreeOf(), whole);

    writeFile(u8("other.bin"), randomBytes(3000, 5));
    par2Create(1, QStringLiteral("v-bin.par2"), {"other.bin"});
    const FileTree withOthers = clitest::fileTreeOf();
    const Result others = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(others.status, exitstatus::Failed);
    EXPECT_EQ(others.err,
              u8("teilomat-cli: Satz von v-bin.s0: v-bin.par2 beschreibt andere Dateien - nichts "
                 "wiederhergestellt\n"));
    EXPECT_EQ(clitest::fileTreeOf(), withOthers);
    QFile::remove(u8("v-bin.s1"));
    const FileTree othersLost = clitest::fileTreeOf();
    const Result lostOthers = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(lostOthers.status, exitstatus::NotWhole);
    EXPECT_EQ(lostOthers.err,
              u8("teilomat-cli: Teil v-bin.s1 fehlt; v-bin.par2 beschreibt andere Dateien - nichts "
                 "wiederhergestellt\n"));
    EXPECT_EQ(clitest::fileTreeOf(), othersLost);

    // These names, but not one piece of them matches: another split's.
    QFile::remove(u8("v-bin.par2"));
    QFile::remove(u8("v-bin.vol0+1.par2"));
    writeFile(u8("v-bin.s1"), clitest::cutInto(source_, 1024)[1]);
    par2Create(1);
    const QList<QByteArray> otherBytes = clitest::cutInto(randomBytes(5000, 23), 1024);
    for (qsizetype i = 0; i < Pieces.size(); ++i)
        writeFile(Pieces[i], otherBytes[i]);
    const FileTree anotherSplit = clitest::fileTreeOf();
    const Result mismatching = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(mismatching.status, exitstatus::Failed);
    EXPECT_EQ(mismatching.err,
              u8("teilomat-cli: Satz von v-bin.s0: v-bin.par2 beschreibt andere Dateien - nichts "
                 "wiederhergestellt\n"));
    EXPECT_EQ(clitest::fileTreeOf(), anotherSplit);
}

// Without PAR2 files of the stem, repair takes any PAR2 set in the folder
// that names exactly these pieces; one of other files is none of theirs.
TEST_F(RebuildTest, RepairUsesAnyPar2SetThatNamesThePieces)
{
    writeFile(u8("other.bin"), randomBytes(3000, 5));
    par2Create(1, QStringLiteral("fremd.par2"), {"other.bin"});
    const QByteArray lost = readFile(u8("v-bin.s1"));
    QFile::remove(u8("v-bin.s1"));
    const Result none = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(none.status, exitstatus::NotWhole);
    EXPECT_EQ(none.err,
              u8("teilomat-cli: Teil v-bin.s1 fehlt; keine PAR2-Dateien neben dem Satz - nichts wiederhergestellt\n"));

    writeFile(u8("v-bin.s1"), lost);
    par2Create(1, QStringLiteral("schutz.par2"));
    const FileTree whole = clitest::fileTreeOf();
    QFile::remove(u8("v-bin.s1"));
    const Result repair = clitest::runCommandLine({"repair", "v-bin.s0"});
    EXPECT_EQ(repair.status, exitstatus::Success) << repair.err.toStdString();
    EXPECT_EQ(repair.out, u8("v-bin.s1 wiederhergestellt aus schutz.par2\n"));
    EXPECT_EQ(clitest::fileTreeOf(), whole);
    const Par2Run verify = runPar2(dirPath(), {"verify", "schutz.par2"});
    EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
}

// With a checksum file and a PAR2 set beside the set both are checked:
// the rebuilt bytes give the whole file's sum, and a checksum file that
// says otherwise stops the join.
TEST_F(RebuildTest, ChecksumFileAndPar2SetMustAgree)
{
    writeFile(u8("v.bin"), source_);
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum", "--recovery", "2", "--force"}).status,
              exitstatus::Success);
    QFile::remove(u8("v.bin"));
    damage(u8("v-bin.s1"));
    QFile::remove(u8("v-bin.s3"));
    const Result merge = clitest::runCommandLine({"merge", "v-bin.s0"});
    EXPECT_EQ(merge.status, exitstatus::Success) << merge.err.toStdString();
    EXPECT_EQ(merge.out,
              u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen, wiederhergestellt aus "
                 "v-bin.par2: v-bin.s1, v-bin.s3\n"));
    EXPECT_EQ(readFile(u8("v.bin")), source_);

    // Another file's checksum file under the set's name: it and the PAR2
    // set disagree on the pieces there, so nothing is rebuilt or written.
    QFile::remove(u8("v.bin"));
    writeFile(u8("w.bin"), randomBytes(5000, 22));
    ASSERT_EQ(clitest::runCommandLine({"split", "w.bin", "2K", "--checksum"}).status, exitstatus::Success);
    QFile file(u8("w-bin.sha256"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll().replace("w-bin.s", "v-bin.s").replace("w.bin", "v.bin");
    file.close();
    writeFile(u8("v-bin.sha256"), lines);
    const Result differing = clitest::runCommandLine({"merge", "v-bin.s0"});
    EXPECT_EQ(differing.status, exitstatus::NotWhole) << differing.out.toStdString();
    EXPECT_EQ(differing.err,
              u8("teilomat-cli: Teil v-bin.s0: v-bin.sha256 und v-bin.par2 widersprechen sich\n"
                 "teilomat-cli: Teil v-bin.s2: v-bin.sha256 und v-bin.par2 widersprechen sich\n"
                 "teilomat-cli: Teil v-bin.s4: v-bin.sha256 und v-bin.par2 widersprechen sich - "
                 "nicht zusammengefügt\n"));
    EXPECT_FALSE(QFile::exists(u8("v.bin")));
}

// Where a checksum file and a PAR2 set both stand beside the set, a piece
// that one finds sound and the other not is neither's to decide: verify
// says so, merge joins nothing and repair writes nothing. A PAR2 set that
// not one piece there matches is another's, whether pieces are missing or
// not: not used, with a word, and repair writes nothing from it. A piece
// that only the checksum file finds damaged is a set that cannot be
// rebuilt, with or without such a PAR2 set.
TEST_F(RebuildTest, ChecksumFileAndPar2SetThatDisagreeAreNeitherTakenOnTheirWord)
{
    struct Run {
        int status;
        QString out;
        QString err;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        Run verify;
        Run merge;
        Run repair;
    };
    // The PAR2 files of another split of the same name and sizes, laid over
    // the set's own.
    const auto par2FilesOf = [&](const QByteArray& source) {
        QDir().mkdir(u8("anders"));
        writeFile(u8("anders/v.bin"), source);
        EXPECT_EQ(clitest::runCommandLine({"split", "anders/v.bin", "2K", "--recovery", "2"}).status,
                  exitstatus::Success);
        for (const QString& name : {u8("v-bin.par2"), u8("v-bin.vol0+2.par2")})
            writeFile(name, readFile(u8("anders/") + name));
        QDir(u8("anders")).removeRecursively();
    };
    QByteArray oneByteOff = source_;
    oneByteOff[2100] = char(oneByteOff[2100] ^ 0x40); // in v-bin.s2
    const QString ownSums = u8("Satz v-bin.s0 bis v-bin.s4 vollständig (5 Teile), Prüfsummen stimmen\n");
    const QString othersNotUsed = u8("teilomat-cli: Achtung: v-bin.par2 beschreibt andere Dateien - nicht verwendet\n");
    const QString s1DamagedBySums = u8("teilomat-cli: Prüfsumme von v-bin.s1 stimmt nicht");
    const QString joined = u8("v.bin aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen\n");
    const QString repairNotFromOthers =
        u8("teilomat-cli: Satz von v-bin.s0: v-bin.par2 beschreibt andere Dateien - nichts wiederhergestellt\n");
    const auto disagree = [](const char* piece, const char* after) {
        return u8("teilomat-cli: Teil ") + u8(piece) + u8(": v-bin.sha256 und v-bin.par2 widersprechen sich")
            + u8(after) + u8("\n");
    };
    const Case cases[] = {
        {"the PAR2 set of a copy with one byte of s2 changed",
         [&] { par2FilesOf(oneByteOff); },
         {exitstatus::NotWhole, {}, disagree("v-bin.s2", "")},
         {exitstatus::NotWhole, {}, disagree("v-bin.s2", " - nicht zusammengefügt")},
         {exitstatus::NotWhole, {}, disagree("v-bin.s2", " - nichts geschrieben")}},
        {"the PAR2 set of a copy with one byte of s2 changed, s2 missing",
         [&] {
             par2FilesOf(oneByteOff);
             QFile::remove(u8("v-bin.s2"));
         },
         // What it rebuilds shows only once it is rebuilt.
         {exitstatus::NotWhole, {}, u8("teilomat-cli: Teil v-bin.s2 fehlt - wiederherstellbar aus v-bin.par2\n")},
         {exitstatus::NotWhole,
          {},
          u8("teilomat-cli: Teil v-bin.s2 fehlt - wiederherstellbar aus v-bin.par2\n")
              + disagree("v-bin.s2", " - v.bin: nichts geschrieben")},
         {exitstatus::NotWhole, {}, disagree("v-bin.s2", " - nichts geschrieben")}},
        {"the checksum file's line of s1 wrong, the PAR2 set sound",
         [&] {
             QByteArray sums = readFile(u8("v-bin.sha256"));
             const QByteArray line = Sha256::of(readFile(u8("v-bin.s1"))).toHex();
             sums.replace(line, Sha256::of("anders").toHex());
             writeFile(u8("v-bin.sha256"), sums);
         },
         {exitstatus::NotWhole, {}, disagree("v-bin.s1", "")},
         {exitstatus::NotWhole, {}, disagree("v-bin.s1", " - nicht zusammengefügt")},
         {exitstatus::NotWhole, {}, disagree("v-bin.s1", " - nichts geschrieben")}},
        {"another split's PAR2 set, every piece there",
         [&] { par2FilesOf(randomBytes(5000, 24)); },
         {exitstatus::Success, ownSums, othersNotUsed},
         {exitstatus::Success, joined, othersNotUsed},
         {exitstatus::Failed, {}, repairNotFromOthers}},
        {"another split's PAR2 set, a piece missing",
         [&] {
             par2FilesOf(randomBytes(5000, 24));
             QFile::remove(u8("v-bin.s2"));
         },
         {exitstatus::NotWhole, {}, othersNotUsed + u8("teilomat-cli: Teil v-bin.s2 fehlt (laut v-bin.sha256)\n")},
         {exitstatus::NotWhole,
          {},
          othersNotUsed + u8("teilomat-cli: Teil v-bin.s2 fehlt (laut v-bin.sha256) - nicht zusammengefügt\n")},
         {exitstatus::NotWhole,
          {},
          u8("teilomat-cli: Teil v-bin.s2 fehlt (laut v-bin.sha256); v-bin.par2 beschreibt andere Dateien - nichts "
             "wiederhergestellt\n")}},
        // What only the checksum file finds damaged is named as a missing
        // piece is: the set cannot be rebuilt.
        {"another split's PAR2 set, s1 damaged",
         [&] {
             par2FilesOf(randomBytes(5000, 24));
             damage(u8("v-bin.s1"));
         },
         {exitstatus::NotWhole, {}, othersNotUsed + s1DamagedBySums + u8("\n")},
         {exitstatus::NotWhole,
          {},
          othersNotUsed + s1DamagedBySums + u8("\nteilomat-cli: v.bin: nichts geschrieben\n")},
         {exitstatus::NotWhole,
          {},
          s1DamagedBySums + u8("; v-bin.par2 beschreibt andere Dateien - nichts wiederhergestellt\n")}},
        {"no PAR2 set, s1 damaged",
         [&] {
             QFile::remove(u8("v-bin.par2"));
             QFile::remove(u8("v-bin.vol0+2.par2"));
             damage(u8("v-bin.s1"));
         },
         {exitstatus::NotWhole, {}, s1DamagedBySums + u8("\n")},
         {exitstatus::NotWhole, {}, s1DamagedBySums + u8("\nteilomat-cli: v.bin: nichts geschrieben\n")},
         {exitstatus::NotWhole,
          {},
          s1DamagedBySums + u8("; keine PAR2-Dateien neben dem Satz - nichts wiederhergestellt\n")}},
    };
    for (const QString& name : Pieces)
        QFile::remove(name);
    writeFile(u8("v.bin"), source_);
    ASSERT_EQ(clitest::runCommandLine({"split", "v.bin", "2K", "--checksum", "--recovery", "2"}).status,
              exitstatus::Success);
    QFile::remove(u8("v.bin"));
    const FileTree whole = clitest::fileTreeOf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(whole);
        c.change();
        const FileTree before = clitest::fileTreeOf();
        const std::pair<const char*, const Run*> runs[] = {
            {"verify", &c.verify}, {"merge", &c.merge}, {"repair", &c.repair}};
        for (const auto& [command, expected] : runs) {
            SCOPED_TRACE(command);
            const Result run = clitest::runCommandLine({command, "v-bin.s0"});
            EXPECT_EQ(run.status, expected->status);
            EXPECT_EQ(run.out, expected->out);
            EXPECT_EQ(run.err, expected->err);
            FileTree after = clitest::fileTreeOf();
            if (QString(command) == u8("merge") && expected->status == exitstatus::Success) {
                EXPECT_EQ(after.take(u8("v.bin")), source_);
                QFile::remove(u8("v.bin"));
            }
            EXPECT_EQ(after, before);
        }
    }
}

// A piece beside a set that only its PAR2 set lists is named with the
// PAR2 file it is not in.
TEST_F(RebuildTest, AStrayPieceIsNamedWithThePar2FileItIsNotIn)
{
    par2Create(2);
    writeFile(u8("v-bin.s5"), randomBytes(100, 25));
    const FileTree before = clitest::fileTreeOf();
    const Result verify = clitest::runCommandLine({"verify", "v-bin.s0"});
    EXPECT_EQ(verify.status, exitstatus::NotWhole);
    EXPECT_EQ(verify.err, u8("teilomat-cli: Teil v-bin.s5 steht nicht in v-bin.par2 und gehört nicht dazu\n"));
    const Result merge = clitest::runCommandLine({"merge", "v-bin.s0"});
    EXPECT_EQ(merge.status, exitstatus::NotWhole);
    EXPECT_EQ(merge.err,
              u8("teilomat-cli: Teil v-bin.s5 steht nicht in v-bin.par2 und gehört nicht dazu - nicht "
                 "zusammengefügt\n"));
    EXPECT_EQ(clitest::fileTreeOf(), before);
}

// A stream cannot wait for the pieces to be rebuilt: a set with pieces to
// rebuild is refused there, and repair named.
TEST_F(RebuildTest, MergeToAStreamRebuildsNothing)
{
    par2Create(1);
    QFile::remove(u8("v-bin.s2"));
    clitest::FileStreams streams(path(u8("ein")), path(u8("aus")));
    const Result merge = clitest::runCommandLine({"merge", "v-bin.s0", "-o", "-"}, streams);
    EXPECT_EQ(merge.status, exitstatus::NotWhole);
    EXPECT_TRUE(merge.err.endsWith(
        u8("teilomat-cli: Beim Zusammenfügen zur Standardausgabe werden keine Teile wiederhergestellt; erst "
           "teilomat-cli repair v-bin.s0 - nicht zusammengefügt\n")))
        << merge.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(u8("aus"))));
}

} // namespace
} // namespace teilomat
