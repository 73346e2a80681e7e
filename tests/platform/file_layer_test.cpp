#include "platform/directoryhandle.h"
#include "platform/directorylisting.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filename.h"
#include "platform/filesystem.h"
#include "platform/testing/faultinjection.h"

#include "platform/testing/systemaids.h"
#include "support/testkit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

class FileLayerTest : public TempDirTest {
protected:
    void TearDown() override
    {
        faultinjection::disarm();
        faultinjection::stopRecording();
        TempDirTest::TearDown();
    }
};

TEST(IoErrorTest, MapsErrnoToTheTableAndItsMessages)
{
    struct Case {
        int errnoValue;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, 2, "Datei nicht gefunden"},
        {ENOTDIR, 3, "Ungültiger Dateiname"},
        {ENAMETOOLONG, 3, "Ungültiger Dateiname"},
        {EINVAL, 3, "Ungültiger Dateiname"},
        {EMFILE, 4, "Zu viele geöffnete Dateien"},
        {ENFILE, 4, "Zu viele geöffnete Dateien"},
        {EACCES, 5, "Dateizugriff verweigert"},
        {EPERM, 5, "Dateizugriff verweigert"},
        {EROFS, 5, "Dateizugriff verweigert"},
        {EISDIR, 5, "Dateizugriff verweigert"},
        {ENOSPC, 101, "Zu wenig Speicherplatz"},
        {EDQUOT, 101, "Zu wenig Speicherplatz"},
        {EFBIG, 101, "Zu wenig Speicherplatz"},
        // Unknown errno values keep their number, also where it equals a table code.
        {EIO, EIO, "E/A-Fehler 5"},
        {ENETDOWN, ENETDOWN, "E/A-Fehler 100"},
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

TEST_F(FileLayerTest, ReadOnlyOpeningReadsEvenReadOnlyFilesAndWritesNothing)
{
    writeFile("locked.bin", "keep me");
    setReadOnly("locked.bin");
    File file = File::openReadOnly("locked.bin");
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 7);
    EXPECT_EQ(QByteArray(buffer, 7), QByteArray("keep me"));
    EXPECT_NE(ioErrorCodeOf([&] { file.write("x", 1); }), 0);
    file.close();
    EXPECT_EQ(readFile("locked.bin"), QByteArray("keep me"));
    EXPECT_EQ(ioErrorCodeOf([] { File::openReadOnly("missing.bin"); }), ioerror::FileNotFound);
}

// Reading only is for regular files: a named pipe would wait for a writer,
// and a directory or a device holds no file's bytes. Each is refused at
// once, by path and by a name in a directory.
TEST_F(FileLayerTest, ReadOnlyOpeningRefusesAllButRegularFilesWithoutWaiting)
{
    makeFifo("pipe");
    ASSERT_TRUE(makeSymlink("pipe", "link-to-pipe"));
    ASSERT_TRUE(QDir().mkdir("folder"));
    const AlarmGuard waitingTooLong(30);
    const int descriptors = openDescriptorCount();
    for (const QString name : {"pipe", "link-to-pipe", "folder", "/dev/null"}) {
        EXPECT_EQ(ioErrorCodeOf([&] { File::openReadOnly(name); }), ioerror::AccessDenied) << name.toStdString();
        EXPECT_EQ(ioErrorCodeOf([&] { File::openReadOnly(dirHandle(), name); }), ioerror::AccessDenied)
            << name.toStdString();
    }
    EXPECT_EQ(openDescriptorCount(), descriptors);
}

// The file list's test of a file the user may split: only a regular file
// that is not read-only (also for root) opens, and a named pipe or a
// device is neither opened nor waited for.
TEST_F(FileLayerTest, OpensForReadingAndWritingOnlyAWritableRegularFile)
{
    writeFile("frei", "x");
    writeFile("gesperrt", "x");
    setReadOnly("gesperrt");
    ASSERT_TRUE(makeSymlink("frei", "link-to-frei"));
    makeFifo("pipe");
    ASSERT_TRUE(QDir().mkdir("folder"));
    const struct {
        const char* name;
        bool opens;
    } cases[] = {{"frei", true},  {"link-to-frei", true}, {"gesperrt", false}, {"fehlt", false},
                 {"pipe", false}, {"folder", false},      {"/dev/null", false}};
    const AlarmGuard waitingTooLong(30);
    const int descriptors = openDescriptorCount();
    for (const auto& c : cases)
        EXPECT_EQ(opensForReadingAndWriting(dirHandle(), QString::fromUtf8(c.name)), c.opens) << c.name;
    EXPECT_EQ(openDescriptorCount(), descriptors);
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
    ASSERT_TRUE(makeSymlink("a.txt", "to-file"));
    ASSERT_TRUE(makeSymlink("sub", "to-dir"));
    ASSERT_TRUE(makeSymlink("nothing", "to-nothing"));
    ASSERT_TRUE(makeSymlink("loop", "loop"));
    EXPECT_TRUE(fileExists("a.txt"));
    EXPECT_FALSE(fileExists("sub"));
    EXPECT_FALSE(fileExists("nothing"));
    EXPECT_TRUE(fileExists("to-file"));
    EXPECT_FALSE(fileExists("to-dir"));
    // A link that leads nowhere takes the name all the same.
    EXPECT_TRUE(fileExists("to-nothing"));
    EXPECT_TRUE(fileExists("loop"));
    EXPECT_TRUE(deleteFile("a.txt"));
    EXPECT_FALSE(deleteFile("a.txt"));
    EXPECT_FALSE(deleteFile("sub"));
}

// Measuring needs no access to the file, so a read-only one has its size;
// a name without a file is an error, a link leading nowhere included.
TEST_F(FileLayerTest, SizeFollowsLinksAndMeasuresReadOnlyFiles)
{
    writeFile("a.bin", "12345");
    writeFile("leer.bin", "");
    setReadOnly("a.bin");
    ASSERT_TRUE(makeSymlink("a.bin", "to-file"));
    ASSERT_TRUE(makeSymlink("nothing", "to-nothing"));
    const struct {
        const char* name;
        std::int64_t size; // -1 where there is none to tell
        int code;          // of the error, 0 for none
    } cases[] = {
        {"a.bin", 5, 0},        {"to-file", 5, 0},     {"leer.bin", 0, 0},
        {"missing.bin", -1, 2}, {"to-nothing", -1, 2}, {"a.bin/x", -1, 3},
    };
    for (const auto& c : cases) {
        std::int64_t size = -1;
        EXPECT_EQ(ioErrorCodeOf([&] { size = fileSize(c.name); }), c.code) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }
    setReadOnly("a.bin", false);
}

TEST_F(FileLayerTest, DeleteKeepsReadOnlyFilesButNotLinksToThem)
{
    writeFile("locked.txt", "keep me");
    setReadOnly("locked.txt");
    ASSERT_TRUE(makeSymlink("locked.txt", "link"));
    EXPECT_FALSE(deleteFile("locked.txt"));
    EXPECT_EQ(readFile("locked.txt"), QByteArray("keep me"));
    EXPECT_TRUE(deleteFile("link"));
    EXPECT_FALSE(QFileInfo("link").isSymLink());
    EXPECT_EQ(readFile("locked.txt"), QByteArray("keep me"));
}

// What a split or merge read may go afterwards, and nothing else.
TEST_F(FileLayerTest, DeleteIfStillRemovesOnlyTheFileThatWasRead)
{
    struct Case {
        const char* what;
        std::function<void()> meanwhile; // after the identity of "quelle" was taken
        DeletionResult result;
        bool nameStays;
    };
    const Case cases[] = {
        {"unchanged", [] {}, DeletionResult::Deleted, false},
        {"replaced by a move", [] { ASSERT_TRUE(renameReplacing("neu", "quelle")); }, DeletionResult::Replaced, true},
        {"read-only now", [] { setReadOnly("quelle"); }, DeletionResult::ReadOnly, true},
        {"gone", [] { removeName("quelle"); }, DeletionResult::Failed, false},
        // A link read through has the identity of its file; the link goes.
        {"a link to the file read",
         [] {
             renameReplacing("quelle", "ziel");
             makeSymlink("ziel", "quelle");
         },
         DeletionResult::Deleted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("quelle", "alt");
        writeFile("neu", "neu");
        const FileIdentity read = *fileIdentity("quelle");
        c.meanwhile();
        const QByteArray before = QFileInfo::exists("quelle") ? readFile("quelle") : QByteArray();
        EXPECT_EQ(deleteFileIfStill("quelle", read), c.result);
        EXPECT_EQ(QFileInfo("quelle").exists() || QFileInfo("quelle").isSymLink(), c.nameStays);
        if (c.nameStays) {
            EXPECT_EQ(readFile("quelle"), before);
        }
        for (const char* name : {"quelle", "neu", "ziel"})
            removeName(name);
    }
}

// A link that leads nowhere could point anywhere, outside the directory
// too: creating a file under its name replaces the link instead.
TEST_F(FileLayerTest, CreateReplacesALinkThatLeadsNowhereAndWritesThroughALiveOne)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(makeSymlink(encodeFileName(outside.filePath("ziel")), "dangling"));
    ASSERT_TRUE(makeSymlink("dangling-too", "dangling-too")); // a loop leads nowhere as well
    for (const char* name : {"dangling", "dangling-too"}) {
        File file = File::create(name);
        EXPECT_EQ(file.write("neu", 3), 3);
        file.close();
        EXPECT_FALSE(QFileInfo(name).isSymLink()) << name;
        EXPECT_EQ(readFile(name), QByteArray("neu")) << name;
    }
    EXPECT_TRUE(QDir(outside.path()).isEmpty());

    // A link to an existing file: that file is emptied and written.
    writeFile(outside.filePath("da"), "alt und lang");
    ASSERT_TRUE(makeSymlink(encodeFileName(outside.filePath("da")), "live"));
    File file = File::create("live");
    EXPECT_EQ(file.write("neu", 3), 3);
    file.close();
    EXPECT_TRUE(QFileInfo("live").isSymLink());
    EXPECT_EQ(readFile(outside.filePath("da")), QByteArray("neu"));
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
    return other.isValid() && onDifferentFileSystems(QStringLiteral("."), other.path());
}

// A move to another file system copies, and still never replaces.
TEST_F(FileLayerTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/teilomat-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system at /dev/shm";

    const QByteArray content = randomBytes(3 << 20);
    writeFile("big.bin", content);
    writeFile(other.filePath("taken.bin"), "taken");
    EXPECT_EQ(ioErrorCodeOf([&] { moveFileNoReplace("big.bin", other.filePath("taken.bin")); }), EEXIST);
    EXPECT_EQ(readFile("big.bin"), content);
    EXPECT_EQ(readFile(other.filePath("taken.bin")), QByteArray("taken"));

    // A failure at any step leaves the source whole and no partial copy.
    const int descriptorsBefore = openDescriptorCount();
    for (long step = 1;; ++step) {
        faultinjection::arm(step, EIO);
        const int code = ioErrorCodeOf([&] { moveFileNoReplace("big.bin", other.filePath("moved.bin")); });
        faultinjection::disarm();
        if (code == 0)
            break;
        EXPECT_EQ(code, EIO) << step;
        EXPECT_EQ(readFile("big.bin"), content) << step;
        EXPECT_FALSE(fileExists(other.filePath("moved.bin"))) << step;
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore) << step;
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
    File file = File::openExisting("f.bin");                           // step 1
    EXPECT_EQ(ioErrorCodeOf([&] { file.size(); }), ioerror::DiskFull); // step 2
    EXPECT_EQ(file.size(), 5);                                         // step 3 runs again
    faultinjection::disarm();
}

TEST_F(FileLayerTest, InjectedFaultFromTheNthOperationOnFailsEveryLaterOne)
{
    writeFile("f.bin", "12345");
    faultinjection::arm(2, EIO, faultinjection::Fault::FailFromThenOn);
    File file = File::openExisting("f.bin");
    EXPECT_EQ(ioErrorCodeOf([&] { file.size(); }), EIO);
    EXPECT_EQ(ioErrorCodeOf([&] { file.position(); }), EIO);
    EXPECT_EQ(ioErrorCodeOf([] { fileExists("f.bin"); }), EIO);
    EXPECT_FALSE(deleteFile("f.bin"));
    EXPECT_EQ(ioErrorCodeOf([&] { file.close(); }), EIO); // the descriptor is released all the same
    faultinjection::disarm();
    EXPECT_EQ(readFile("f.bin"), QByteArray("12345"));
}

// An armed short write stores part of the bytes and reports no error, as a
// device does that fills up; only the armed step is cut.
TEST_F(FileLayerTest, InjectedShortWriteStoresPartOfTheBytes)
{
    writeFile("quelle", QByteArray(1000, 'q'));
    File source = File::openExisting("quelle"); // step 1
    File target = File::create("ziel");         // step 2
    faultinjection::arm(2, 0, faultinjection::Fault::ShortWrite);
    EXPECT_EQ(target.write("abcd", 4), 4);                        // step 1
    EXPECT_EQ(target.write("efgh", 4), 2);                        // step 2 falls short
    EXPECT_EQ(target.write("ijkl", 4), 4);                        // step 3
    faultinjection::arm(1, 0, faultinjection::Fault::ShortWrite); // a copy falls short as well
    const CopyResult copied = source.copyTo(target, 1000);
    faultinjection::disarm();
    EXPECT_EQ(copied.copied, 500);
    EXPECT_TRUE(copied.targetFellShort);
    EXPECT_EQ(target.size(), 4 + 2 + 4 + 500);
}

// Deleting, testing a name, moving, flushing a directory, listing one and
// changing into one are steps too; each fails when armed.
TEST_F(FileLayerTest, EveryOperationOnNamesIsAStepThatCanFail)
{
    writeFile("f.bin", "12345");
    QDir().mkdir("sub");
    const std::function<bool()> operations[] = {
        [] { return deleteFile("f.bin"); },
        [] { return ioErrorCodeOf([] { fileExists("f.bin"); }) == 0; },
        [] { return ioErrorCodeOf([] { fileIdentity("f.bin"); }) == 0; },
        [] { return ioErrorCodeOf([] { fileSize("f.bin"); }) == 0; },
        [] { return ioErrorCodeOf([] { File::openExisting("f.bin").identity(); }) == 0; },
        [] { return ioErrorCodeOf([] { File::openReadOnly("f.bin").identity(); }) == 0; },
        [] { return ioErrorCodeOf([] { moveFileNoReplace("f.bin", "g.bin"); }) == 0; },
        [] { return ioErrorCodeOf([] { flushDirectoryOf("f.bin"); }) == 0; },
        [this] { return ioErrorCodeOf([&] { listPlainFiles(dirHandle()); }) == 0; },
        [this] { return ioErrorCodeOf([&] { listAllFiles(dirHandle()); }) == 0; },
        [this] { return opensForReadingAndWriting(dirHandle(), "f.bin"); },
        [] { return ioErrorCodeOf([] { setCurrentDirectory("sub"); }) == 0; },
        [] { return ioErrorCodeOf([] { replaceFileContent("f.bin", "new"); }) == 0; },
    };
    const QString start = currentDirectory();
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        faultinjection::arm(1, EIO);
        EXPECT_FALSE(operations[i]()) << i;
        faultinjection::disarm();
        EXPECT_EQ(readFile("f.bin"), QByteArray("12345")) << i;
        EXPECT_EQ(currentDirectory(), start) << i;
        EXPECT_EQ(filesInCurrentDirectory(), QStringList{"f.bin"}) << i;
    }
}

// The new content goes into a new file that is on the device before it
// takes the name, and its directory is flushed after; nothing is written
// into the old file, and a read-only one stays as it was.
TEST_F(FileLayerTest, ReplacingTheContentPutsADurableNewFileInPlace)
{
    using faultinjection::Event;
    writeFile("param.ini", "alt");
    setReadOnly("param.ini");
    EXPECT_EQ(ioErrorCodeOf([] { replaceFileContent("param.ini", "neu"); }), ioerror::AccessDenied);
    EXPECT_EQ(readFile("param.ini"), QByteArray("alt"));
    setReadOnly("param.ini", false);

    const FileIdentity old = *fileIdentity("param.ini");
    faultinjection::startRecording();
    replaceFileContent("param.ini", "neu");
    faultinjection::stopRecording();
    EXPECT_EQ(readFile("param.ini"), QByteArray("neu"));
    EXPECT_NE(*fileIdentity("param.ini"), old);
    const std::vector<Event> expected{{Event::Kind::FileFlushed, *fileIdentity("param.ini")},
                                      {Event::Kind::DirectoryFlushed, *fileIdentity(".")}};
    EXPECT_EQ(faultinjection::recordedEvents(), expected);
    EXPECT_EQ(filesInCurrentDirectory(), QStringList{"param.ini"});
}

TEST_F(FileLayerTest, EventLogRecordsFlushesAndDeletionsInOrder)
{
    using faultinjection::Event;
    writeFile("alt.bin", "alt");
    const FileIdentity old = *fileIdentity("alt.bin");
    faultinjection::startRecording();
    File file = File::create("neu.bin");
    file.flushToDisk();
    file.close();
    flushDirectoryOf("neu.bin");
    ASSERT_TRUE(deleteFile("alt.bin"));
    faultinjection::stopRecording();
    const std::vector<Event> expected{{Event::Kind::FileFlushed, *fileIdentity("neu.bin")},
                                      {Event::Kind::DirectoryFlushed, *fileIdentity(".")},
                                      {Event::Kind::Deleted, old}};
    ASSERT_TRUE(deleteFile("neu.bin")); // after the recording: not logged
    EXPECT_EQ(faultinjection::recordedEvents(), expected);
}

// Past a file-size limit the system sends SIGXFSZ, which ends a process
// that does not ignore it. With the signal ignored as the programs do at
// their start, the write fails with EFBIG and reads as a full disk.
TEST_F(FileLayerTest, WriteBeyondAFileSizeLimitIsADiskFullErrorNotTheEndOfTheProcess)
{
    EXPECT_EXIT(
        {
            restoreDefaultFileSizeLimitSignal(); // as a program starts
            ignoreFileSizeLimitSignal();
            limitFileSizes(1000);
            File file = File::create("gross.bin");
            const QByteArray bytes(2000, 'x');
            const bool storedUpToTheLimit = file.write(bytes.constData(), bytes.size()) == 1000;
            const int code = ioErrorCodeOf([&] { file.write("x", 1); });
            std::exit(storedUpToTheLimit && code == ioerror::DiskFull ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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

QByteArray contentOf(File file)
{
    char buffer[64];
    return QByteArray(buffer, file.read(buffer, sizeof buffer));
}

// The forms that take a directory name their files in it: not in the
// current directory, and not under the path it was opened by. Here the
// directory has been renamed since it was opened, and a new one under the
// old path, the current directory, holds files of the same names.
TEST_F(FileLayerTest, DirectoryFormsNameTheFilesOfTheDirectoryHeldOpen)
{
    using Directory = const DirectoryHandle&;
    struct Case {
        const char* what;
        std::function<void(Directory held)> run;
        QByteArray fileAfterwards; // "f" in the directory held; "-" when gone
    };
    const Case cases[] = {
        {"exists",
         [](Directory held) {
             EXPECT_TRUE(fileExists(held, "nur-hier"));
             EXPECT_FALSE(fileExists(held, "nur-dort"));
         },
         "hier"},
        {"size", [](Directory held) { EXPECT_EQ(fileSize(held, "sub/g"), 3); }, "hier"},
        {"identity", [](Directory held) { EXPECT_EQ(fileIdentity(held, "f"), fileIdentity("../held/f")); }, "hier"},
        {"opened", [](Directory held) { EXPECT_EQ(contentOf(File::openExisting(held, "f")), "hier"); }, "hier"},
        {"opened to read", [](Directory held) { EXPECT_EQ(contentOf(File::openReadOnly(held, "f")), "hier"); }, "hier"},
        {"opens for reading and writing",
         [](Directory held) {
             EXPECT_TRUE(opensForReadingAndWriting(held, "nur-hier"));
             EXPECT_FALSE(opensForReadingAndWriting(held, "nur-dort"));
         },
         "hier"},
        {"created over", [](Directory held) { File::create(held, "f").close(); }, ""},
        {"created new",
         [](Directory held) {
             EXPECT_EQ(ioErrorCodeOf([&] { File::createNew(held, "f"); }), EEXIST);
             File::createNew(held, "nur-dort").close();
             EXPECT_TRUE(fileExists("../held/nur-dort"));
         },
         "hier"},
        {"deleted", [](Directory held) { EXPECT_TRUE(deleteFile(held, "f")); }, "-"},
        {"deleted if still",
         [](Directory held) {
             EXPECT_EQ(deleteFileIfStill(held, "f", *fileIdentity(held, "f")), DeletionResult::Deleted);
         },
         "-"},
        {"moved to another directory held open",
         [](Directory held) {
             const DirectoryHandle sub("../held/sub");
             EXPECT_EQ(ioErrorCodeOf([&] { moveFileNoReplace(held, "f", sub, "g"); }), EEXIST);
             moveFileNoReplace(held, "f", sub, "f");
             EXPECT_EQ(readFile("../held/sub/f"), QByteArray("hier"));
         },
         "-"},
        {"listed",
         [](Directory held) {
             EXPECT_EQ(listPlainFiles(held), (QStringList{"f", "nur-hier"}));
         },
         "hier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(enterRawDirectory(encodeFileName(dirPath())));
        for (const char* directory : {"held", "opened"})
            std::filesystem::remove_all(encodeFileName(path(directory)).toStdString());
        ASSERT_TRUE(QDir().mkpath("opened/sub"));
        writeFile("opened/f", "hier");
        writeFile("opened/nur-hier", "");
        writeFile("opened/sub/g", "sub");
        const DirectoryHandle held(path("opened"));
        ASSERT_TRUE(renameReplacing("opened", "held"));
        ASSERT_TRUE(QDir().mkdir("opened"));
        writeFile("opened/f", "dort");
        writeFile("opened/nur-dort", "dort");
        ASSERT_TRUE(enterRawDirectory("opened"));

        c.run(held);
        EXPECT_EQ(fileExists("../held/f") ? readFile("../held/f") : QByteArray("-"), c.fileAfterwards);
        EXPECT_EQ(rawEntries(), (QList<QByteArray>{"f", "nur-dort"}));
        EXPECT_EQ(readFile("f"), QByteArray("dort"));
        EXPECT_EQ(readFile("nur-dort"), QByteArray("dort"));
    }
}

TEST_F(FileLayerTest, NamesThatAreNotUtf8ReachTheSystemByteForByte)
{
    makeRawDirectory("K\xF6ln");
    setCurrentDirectory(decodeFileName(encodeFileName(dirPath()) + "/K\xF6ln"));
    EXPECT_EQ(encodeFileName(currentDirectory()), encodeFileName(dirPath()) + "/K\xF6ln");

    const QString name = decodeFileName("M\xFCll.bin");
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
