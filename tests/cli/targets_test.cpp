// Where the command line writes: beside its input or where -o tells it,
// only when the file system has room for the result, and under a final name
// only at the end: a file that --force replaces keeps its permission bits
// and is reached through a symbolic link, and a file that appears meanwhile
// under a name that was to be new is never touched.

#include "clirun.h"

#include "cli/exitstatus.h"
#include "platform/filename.h"
#include "platform/testing/faultinjection.h"
#include "platform/testing/signalaids.h"
#include "platform/testing/systemaids.h"

#include "support/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <filesystem>

namespace teilomat {
namespace {

using namespace testkit;
using clitest::Result;

constexpr qint64 SourceSize = 5000;

class CommandTargetTest : public FaultSeamTest {
protected:
    void SetUp() override
    {
        FaultSeamTest::SetUp();
        source_ = randomBytes(SourceSize, 21);
        writeFile(u8("v.bin"), source_);
    }

    Result run(const QStringList& arguments) { return clitest::runCommandLine(arguments); }

    // v.bin cut into v-bin.s0 to v-bin.s4 and their checksum file beside it,
    // v.bin itself moved away.
    void splitIntoPieces()
    {
        ASSERT_EQ(run({"split", "v.bin", "2K", "--checksum"}).status, exitstatus::Success);
        ASSERT_TRUE(QFile::rename(u8("v.bin"), u8("original.bin")));
    }

    QByteArray source_;
};

TEST_F(CommandTargetTest, SplitWritesIntoTheFolderOfOutput)
{
    ASSERT_TRUE(QDir().mkdir(u8("stick")));
    const Result split = run({"split", "v.bin", "2K", "--checksum", "-o", "stick"});
    ASSERT_EQ(split.status, exitstatus::Success) << split.err.toStdString();
    EXPECT_EQ(split.out,
              u8("v.bin -> stick/v-bin.s0 bis stick/v-bin.s4 (5 Teile), Prüfsummen in stick/v-bin.sha256\n"));
    EXPECT_EQ(filesInCurrentDirectory(), QStringList{"v.bin"}) << "nothing beside the source";
    EXPECT_EQ(QDir(u8("stick")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"v-bin.s0", "v-bin.s1", "v-bin.s2", "v-bin.s3", "v-bin.s4", "v-bin.sha256"}));
    const Result merged = run({"merge", "stick/v-bin.s0"});
    EXPECT_EQ(merged.status, exitstatus::Success) << merged.err.toStdString();
    EXPECT_EQ(readFile(u8("stick/v.bin")), source_) << "joined beside its pieces, checksums checked";

    // The checks of a split hold in that folder.
    const struct {
        QStringList arguments;
        const char* err;
    } refusals[] = {
        {{"split", "v.bin", "2K", "-o", "stick"},
         "Datei v-bin.sha256 nennt Teile dieses Namens; mit --checksum --force neu schreiben oder erst entfernen"},
        {{"split", "v.bin", "2K", "--checksum", "-o", "stick"},
         "Datei v-bin.sha256 existiert. Überschreiben nur mit --force"},
        {{"split", "v.bin", "-o", "fehlt"}, "Verzeichnis fehlt: Datei nicht gefunden"},
        {{"split", "v.bin", "-o", "v.bin"}, "v.bin ist kein Verzeichnis"},
        {{"split", "v.bin", "-o", "/dev/full"}, "/dev/full ist kein Verzeichnis"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Result refused = run(c.arguments);
        EXPECT_EQ(refused.status, exitstatus::Failed);
        EXPECT_EQ(refused.err, u8("teilomat-cli: ") + u8(c.err) + u8("\n"));
    }
}

TEST_F(CommandTargetTest, MergeWritesToTheFileOrIntoTheFolderOfOutput)
{
    splitIntoPieces();
    ASSERT_TRUE(QDir().mkdir(u8("platz")));
    const struct {
        QStringList options;
        int status;
        const char* target; // or the error
    } cases[] = {
        {{"-o", "ganz.bin"}, exitstatus::Success, "ganz.bin"},
        {{"--output", "platz"}, exitstatus::Success, "platz/v.bin"},
        {{"-o", "platz/anders.bin"}, exitstatus::Success, "platz/anders.bin"},
        {{"-o", "fehlt/ganz.bin"}, exitstatus::Failed, "Verzeichnis fehlt: Datei nicht gefunden"},
        {{"-o", "original.bin"}, exitstatus::Failed, "Datei original.bin existiert. Überschreiben nur mit --force"},
        {{"-o", "v-bin.s3", "--force"}, exitstatus::Failed, "Zieldatei v-bin.s3 ist unter den Quelldateien"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        const QStringList before = filesInCurrentDirectory();
        const Result result = run(QStringList{"merge", "v-bin.s0"} + c.options);
        EXPECT_EQ(result.status, c.status);
        if (c.status == exitstatus::Success) {
            EXPECT_EQ(result.out, u8(c.target) + u8(" aus 5 Dateien: v-bin.s0 bis v-bin.s4, Prüfsummen stimmen\n"));
            EXPECT_EQ(readFile(u8(c.target)), source_);
        } else {
            EXPECT_EQ(result.err, u8("teilomat-cli: ") + u8(c.target) + u8("\n"));
            EXPECT_EQ(filesInCurrentDirectory(), before);
        }
    }
    EXPECT_EQ(readFile(u8("original.bin")), source_);
}

// --force replaces the old file only at the end, by a rename over it: the
// new file keeps the old one's permission bits, a symbolic link there is
// followed, as cp writes through it, and other hard links of the old file
// keep the old content.
TEST_F(CommandTargetTest, ForceReplacesTheFileALinkLeadsTo)
{
    splitIntoPieces();
    writeFile(u8("alt.bin"), "der alte Inhalt");
    ASSERT_TRUE(QFile::setPermissions(u8("alt.bin"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(makeHardLink("alt.bin", "zweiter-name.bin"));
    ASSERT_TRUE(makeSymlink("alt.bin", "verweis.bin"));
    ASSERT_TRUE(makeSymlink("nirgends.bin", "ins-leere.bin"));
    const QFileDevice::Permissions permissions = QFile::permissions(u8("alt.bin"));

    const Result forced = run({"merge", "v-bin.s0", "-o", "verweis.bin", "--force"});
    ASSERT_EQ(forced.status, exitstatus::Success) << forced.err.toStdString();
    EXPECT_EQ(readFile(u8("alt.bin")), source_);
    EXPECT_TRUE(QFileInfo(u8("verweis.bin")).isSymLink()) << "the link stays a link";
    EXPECT_EQ(QFile::permissions(u8("alt.bin")), permissions);
    EXPECT_EQ(readFile(u8("zweiter-name.bin")), "der alte Inhalt");

    const Result nowhere = run({"merge", "v-bin.s0", "-o", "ins-leere.bin", "--force"});
    EXPECT_EQ(nowhere.status, exitstatus::Failed);
    EXPECT_EQ(nowhere.err, u8("teilomat-cli: Datei ins-leere.bin ist ein Verweis, der ins Leere führt\n"));
    EXPECT_FALSE(QFile::exists(u8("nirgends.bin")));
}

// The room the user may use on the target's file system must hold the
// whole result, in the whole blocks its files take there (a file of 5000
// bytes takes two of 4096); an old file that --force replaces stands until
// the end, so it makes none. Refused with both figures, before anything is
// written.
TEST_F(CommandTargetTest, TooLittleRoomIsRefusedWithBothFigures)
{
    ASSERT_TRUE(QDir().mkdir(u8("stick")));
    const std::int64_t block = QStorageInfo(QDir::currentPath()).blockSize();
    ASSERT_GT(block, 1);
    const auto taken = [block](std::int64_t size) { return (size + block - 1) / block * block; };
    // Five pieces of 1024 bytes; their checksum file has five lines of 75
    // bytes and one of 72 for v.bin.
    const std::int64_t pieces = 5 * taken(1024);
    const struct {
        QStringList arguments;
        const char* folder;
        std::int64_t needed;
    } cases[] = {
        {{"split", "v.bin", "2K", "--checksum"}, ".", pieces + taken(5 * 75 + 72)},
        {{"split", "v.bin", "2K", "-o", "stick"}, "stick", pieces},
        {{"merge", "v.bin", "v.bin.kopie"}, ".", taken(SourceSize)},
        {{"merge", "v.bin", "v.bin.kopie", "-o", "stick/ganz.bin"}, "stick", taken(SourceSize)},
        {{"merge", "v.bin", "v.bin.kopie", "-o", "alt.bin", "--force"}, ".", taken(SourceSize)},
    };
    writeFile(u8("v.bin.kopie"), "");
    writeFile(u8("alt.bin"), source_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const QStringList before = filesInCurrentDirectory();
        faultinjection::injectAvailableBytes(c.needed - 1);
        const Result refused = run(c.arguments);
        EXPECT_EQ(refused.status, exitstatus::Failed);
        EXPECT_EQ(refused.err,
                  u8("teilomat-cli: Zu wenig Platz in %1: %2 Bytes nötig, %3 Bytes frei\n")
                      .arg(u8(c.folder))
                      .arg(c.needed)
                      .arg(c.needed - 1));
        EXPECT_EQ(filesInCurrentDirectory(), before);
        EXPECT_TRUE(QDir(u8("stick")).isEmpty());

        faultinjection::injectAvailableBytes(c.needed);
        const Result done = run(c.arguments);
        EXPECT_EQ(done.status, exitstatus::Success) << done.err.toStdString();
        for (const QString& name : filesInCurrentDirectory())
            if (!before.contains(name))
                QFile::remove(name);
        QDir(u8("stick")).removeRecursively();
        QDir().mkdir(u8("stick"));
        writeFile(u8("alt.bin"), source_);
    }
}

// Root replaces a file of another user with one of that user and group,
// and of its mode, so that its owner can still read it.
TEST_F(CommandTargetTest, ForceAsRootKeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (!runsAsRoot())
        GTEST_SKIP() << "only root may give a file to another user";
    constexpr std::uint32_t Nobody = 65534; // nobody:nogroup
    splitIntoPieces();
    writeFile(u8("alt.bin"), "der alte Inhalt");
    changeOwner(u8("alt.bin"), Nobody, Nobody);
    ASSERT_TRUE(QFile::setPermissions(u8("alt.bin"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const Result forced = run({"merge", "v-bin.s0", "-o", "alt.bin", "--force"});
    ASSERT_EQ(forced.status, exitstatus::Success) << forced.err.toStdString();
    const QFileInfo replaced(u8("alt.bin"));
    EXPECT_EQ(readFile(u8("alt.bin")), source_);
    EXPECT_EQ(replaced.ownerId(), Nobody);
    EXPECT_EQ(replaced.groupId(), Nobody);
    EXPECT_EQ(std::filesystem::status("alt.bin").permissions(), std::filesystem::perms(0640));
}

// The name that appears under a final name of the run while it writes, if
// nothing stands there yet: the test's signal handler makes it.
QByteArray appearingName;
bool appeared = false;
extern "C" void makeTheAppearingFile(int)
{
    if (std::filesystem::exists(appearingName.toStdString()))
        return;
    writeRawFile(appearingName, "erschienen");
    appeared = true;
}

// A file that appears, at any step of the run, under a name the run was to
// create is never touched: the run sees it first and refuses, or it fails
// at the end naming it, and nothing of the run stays.
TEST_F(CommandTargetTest, AFileThatAppearsMeanwhileIsNeverReplaced)
{
    splitIntoPieces();
    const UserSignalHook hook(makeTheAppearingFile);
    const struct {
        QStringList arguments;
        const char* appearing;
    } cases[] = {
        {{"merge", "v-bin.s0"}, "v.bin"},
        {{"split", "original.bin", "2K", "--checksum", "-o", "neu"}, "neu/original-bin.s2"},
        {{"split", "original.bin", "2K", "--checksum", "-o", "neu"}, "neu/original-bin.sha256"},
        {{"split", "original.bin", "2K", "--checksum", "-o", "neu"}, "neu/original-bin.s0"},
    };
    const auto reset = [] {
        QFile::remove(u8("v.bin"));
        QDir(u8("neu")).removeRecursively();
        QDir().mkdir(u8("neu"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + ", " + c.appearing);
        appearingName = encodeFileName(u8(c.appearing));
        reset();
        const clitest::FileTree before = clitest::fileTreeOf();
        faultinjection::disarm();
        ASSERT_EQ(run(c.arguments).status, exitstatus::Success);
        const long steps = faultinjection::stepsCounted();
        const clitest::FileTree clean = clitest::fileTreeOf();
        int refusals = 0;
        bool seenAtTheEnd = false;
        for (long step = 1; step <= steps; ++step) {
            SCOPED_TRACE(step);
            reset();
            appeared = false;
            faultinjection::arm(step, UserSignalHook::signalNumber(), faultinjection::Fault::Signal);
            const Result result = run(c.arguments);
            faultinjection::disarm();
            if (!appeared) {
                EXPECT_EQ(result.status, exitstatus::Success) << result.err.toStdString();
                EXPECT_EQ(clitest::fileTreeOf(), clean);
                continue;
            }
            ++refusals;
            seenAtTheEnd = seenAtTheEnd || result.err.contains(u8("ist inzwischen entstanden und bleibt, wie sie ist"));
            clitest::FileTree expected = before;
            expected.insert(u8(c.appearing), "erschienen");
            EXPECT_EQ(result.status, exitstatus::Failed);
            EXPECT_TRUE(result.err.contains(u8(c.appearing).section(u'/', -1))) << result.err.toStdString();
            EXPECT_EQ(clitest::fileTreeOf(), expected) << result.err.toStdString();
            if (HasFailure())
                break;
        }
        EXPECT_GT(refusals, 1) << "the file appeared before the run and while it wrote";
        EXPECT_TRUE(seenAtTheEnd) << "some appeared only after the checks, when the run gave its files their names";
    }
}

} // namespace
} // namespace teilomat
