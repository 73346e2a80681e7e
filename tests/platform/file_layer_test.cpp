#include "platform/error.h"
#include "platform/faultinjection.h"
#include "platform/file.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace teilomat {
namespace {

using testing::ioErrorCodeOf;
using testing::rawEntries;
using testing::readFile;
using testing::readRawFile;
using testing::setReadOnly;
using testing::writeFile;

class FileLayerTest : public testing::TempDirTest {};


TEST(IoErrorTest, MapsErrnoToTheTableAndItsMessages)
{
    struct Case {
        int errnoValue;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, 2, "Datei nicht gefunden"},       {ENOTDIR, 3, "Ungültiger Dateiname"},
        {ENAMETOOLONG, 3, "Ungültiger Dateiname"}, {EINVAL, 3, "Ungültiger Dateiname"},
        {EMFILE, 4, "Zu viele geöffnete Dateien"}, {ENFILE, 4, "Zu viele geöffnete Dateien"},
        {EACCES, 5, "Dateizugriff verweigert"},    {EPERM, 5, "Dateizugriff verweigert"},
        {EROFS, 5, "Dateizugriff verweigert"},     {EISDIR, 5, "Dateizugriff verweigert"},
        {ENOSPC, 101, "Zu wenig Speicherplatz"},   {EDQUOT, 101, "Zu wenig Speicherplatz"},
        {EFBIG, 101, "Zu wenig Speicherplatz"},
        // Unknown errno values keep their number, also where it equals a table code.
        {EIO, EIO, "E/A-Fehler 5"},                {ENETDOWN, ENETDOWN, "E/A-Fehler 100"},
    };
    for (const Case& c : cases) {
        const IoError error = IoError::fromErrno(c.errnoValue);
        EXPECT_EQ(error.code(), c.code) << c.errnoValue;
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.errnoValue;
    }
    EXPECT_EQ(IoError(100).message(), QStringLiteral("Versuch hinter dem Dateiende zu lesen"));
    EXPECT_EQ(IoError(106).message(), QStringLiteral("Ungültige numerische Eingabe"));
}

TEST_F(FileLayerTest, ReadOnlyFileCannotBeOpenedOrCreatedOverEvenAsRoot)
{
    writeFile("locked.bin", "keep me");
    setReadOnly("locked.bin");
    EXPECT_EQ(ioErrorCodeOf([] { File::openExisting("locked.bin"); }), ioerror::AccessDenied);
    EXPECT_EQ(ioErrorCodeOf([] { File::create("locked.bin"); }), ioerror::AccessDenied);
    EXPECT_EQ(readFile("locked.bin"), QByteArray("keep me"));
}

TEST_F(FileLayerTest, OpenErrorsCarryTheirCodes)
{
    QDir().mkdir("folder");
    EXPECT_EQ(ioErrorCodeOf([] { File::openExisting("missing.bin"); }), ioerror::FileNotFound);
    EXPECT_EQ(ioErrorCodeOf([] { File::openExisting("nodir/missing.bin"); }), ioerror::FileNotFound);
    EXPECT_EQ(ioErrorCodeOf([] { File::create("folder"); }), ioerror::AccessDenied);
    EXPECT_EQ(ioErrorCodeOf([] { File::openExisting(QString(300, 'n')); }), ioerror::InvalidFileName);
}

TEST_F(FileLayerTest, CreateEmptiesAndReadWriteSizePositionWork)
{
    writeFile("data.bin", "old content that is long");
    File file = File::create("data.bin");
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.write("abc", 3), 3);
    EXPECT_EQ(file.position(), 3);
    file.close();
    File again = File::openExisting("data.bin");
    char buffer[8] = {};
    EXPECT_FALSE(again.atEnd());
    EXPECT_EQ(again.read(buffer, 8), 3);
    EXPECT_TRUE(again.atEnd());
    EXPECT_EQ(again.read(buffer, 8), 0);
    EXPECT_EQ(QByteArray(buffer, 3), QByteArray("abc"));
}

TEST_F(FileLayerTest, ExistsMeansAFileNotADirectory)
{
    writeFile("a.txt", "x");
    QDir().mkdir("sub");
    EXPECT_TRUE(fileExists("a.txt"));
    EXPECT_FALSE(fileExists("sub"));
    EXPECT_FALSE(fileExists("nothing"));
    EXPECT_TRUE(deleteFile("a.txt"));
    EXPECT_FALSE(deleteFile("a.txt"));
    EXPECT_FALSE(deleteFile("sub"));
}

TEST_F(FileLayerTest, MoveNeverReplacesAnExistingFile)
{
    writeFile("from.txt", "from");
    writeFile("to.txt", "to");
    EXPECT_EQ(ioErrorCodeOf([] { moveFileNoReplace("from.txt", "to.txt"); }), EEXIST);
    EXPECT_EQ(readFile("from.txt"), QByteArray("from"));
    EXPECT_EQ(readFile("to.txt"), QByteArray("to"));
    moveFileNoReplace("from.txt", "new.txt");
    EXPECT_FALSE(fileExists("from.txt"));
    EXPECT_EQ(readFile("new.txt"), QByteArray("from"));
}

bool onAnotherFileSystem(const QTemporaryDir& other)
{
    struct stat here {}, there {};
    return other.isValid() && ::stat(".", &here) == 0 && ::stat(nativePath(other.path()).constData(), &there) == 0
        && here.st_dev != there.st_dev;
}

// A move to another file system copies, and still never replaces.
TEST_F(FileLayerTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/teilomat-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system at /dev/shm";

    const QByteArray content = testing::randomBytes(3 << 20);
    writeFile("big.bin", content);
    writeFile(other.filePath("taken.bin"), "taken");
    EXPECT_EQ(ioErrorCodeOf([&] { moveFileNoReplace("big.bin", other.filePath("taken.bin")); }), EEXIST);
    EXPECT_EQ(readFile("big.bin"), content);
    EXPECT_EQ(readFile(other.filePath("taken.bin")), QByteArray("taken"));

    // A failure at any step leaves the source whole and no partial copy.
    const int descriptorsBefore = testing::openDescriptorCount();
    for (long step = 1;; ++step) {
        faultinjection::arm(step, EIO);
        const int code = ioErrorCodeOf([&] { moveFileNoReplace("big.bin", other.filePath("moved.bin")); });
        faultinjection::disarm();
        if (code == 0)
            break;
        EXPECT_EQ(code, EIO) << step;
        EXPECT_EQ(readFile("big.bin"), content) << step;
        EXPECT_FALSE(fileExists(other.filePath("moved.bin"))) << step;
        EXPECT_EQ(testing::openDescriptorCount(), descriptorsBefore) << step;
        ASSERT_LT(step, 100) << "the move never got through";
    }
    EXPECT_FALSE(fileExists("big.bin"));
    EXPECT_EQ(readFile(other.filePath("moved.bin")), content);
}

// The old name that cannot be removed (an append-only directory, which
// holds also for root) makes the whole move fail, with the new name gone.
TEST_F(FileLayerTest, MoveAcrossFileSystemsThatCannotRemoveTheOldNameChangesNothing)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/teilomat-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system at /dev/shm";
    QDir().mkdir("locked");
    writeFile("locked/file.bin", "content");
    const QByteArray lock = "chattr +a locked 2>/dev/null";
    if (std::system(lock.constData()) != 0)
        GTEST_SKIP() << "no append-only attribute here";

    const int code = ioErrorCodeOf([&] { moveFileNoReplace("locked/file.bin", other.filePath("moved.bin")); });
    std::system("chattr -a locked");
    EXPECT_EQ(code, ioerror::AccessDenied);
    EXPECT_EQ(readFile("locked/file.bin"), QByteArray("content"));
    EXPECT_FALSE(fileExists(other.filePath("moved.bin")));
}

TEST_F(FileLayerTest, InjectedFaultFailsTheNthOperationOnly)
{
    writeFile("f.bin", "12345");
    faultinjection::arm(2, ENOSPC);
    File file = File::openExisting("f.bin"); // step 1
    EXPECT_EQ(ioErrorCodeOf([&] { file.size(); }), ioerror::DiskFull); // step 2
    EXPECT_EQ(file.size(), 5);                                  // step 3 runs again
    faultinjection::disarm();
}

TEST_F(FileLayerTest, CurrentDirectoryFollowsSetAndRejectsMissing)
{
    QDir().mkdir("inner");
    const QString inner = QDir::current().absoluteFilePath("inner");
    setCurrentDirectory(inner);
    EXPECT_EQ(currentDirectory(), inner);
    EXPECT_EQ(ioErrorCodeOf([] { setCurrentDirectory("does-not-exist"); }), ioerror::FileNotFound);
    EXPECT_EQ(currentDirectory(), inner);
}

TEST_F(FileLayerTest, NamesThatAreNotUtf8ReachTheSystemByteForByte)
{
    testing::makeRawDirectory("K\xF6ln");
    setCurrentDirectory(decodeFileName(QFile::encodeName(dirPath()) + "/K\xF6ln"));
    EXPECT_EQ(encodeFileName(currentDirectory()), QFile::encodeName(dirPath()) + "/K\xF6ln");

    const QString name = decodeFileName("M\xFC" "ll.bin");
    File file = File::create(name);
    ASSERT_EQ(file.write("data", 4), 4);
    file.close();
    // A bare name's directory is the current one, whose name is not UTF-8.
    flushDirectoryOf(name);
    EXPECT_TRUE(fileExists(name));
    const QString moved = decodeFileName("x\xFF.bin");
    moveFileNoReplace(name, moved);
    EXPECT_EQ(rawEntries(), QList<QByteArray>{"x\xFF.bin"});
    EXPECT_EQ(readRawFile("x\xFF.bin"), "data");
    EXPECT_TRUE(deleteFile(moved));
    EXPECT_TRUE(rawEntries().isEmpty());
}

} // namespace
} // namespace teilomat
