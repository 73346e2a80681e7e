// Files by name, in a directory or by path: existence, size, identity, deletion, moves, the all-or-nothing replace and the current directory.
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
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace teilomat {
namespace {

using namespace testkit;

class FileSystemTest : public FaultSeamTest {};

// The file list's test of a file the user may split: only a regular file
// that is not read-only (also for root) opens, and a named pipe or a
// device is neither opened nor waited for.
TEST_F(FileSystemTest, OpensForReadingAndWritingOnlyAWritableRegularFile)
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

TEST_F(FileSystemTest, ExistsMeansAFileNotADirectory)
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
TEST_F(FileSystemTest, SizeFollowsLinksAndMeasuresReadOnlyFiles)
{
    writeFile("a.bin", "12345");
    writeFile("leer.bin", "");
    setReadOnly("a.bin");
    ASSERT_TRUE(makeSymlink("a.bin", "to-file"));
    ASSERT_TRUE(makeSymlink("nothing", "to-nothing"));
    const struct {
        const char* name;
        std::int64_t size;               // -1 where there is none to tell
        std::optional<IoErrorKind> kind; // of the error, nothing for none
    } cases[] = {
        {"a.bin", 5, {}},
        {"to-file", 5, {}},
        {"leer.bin", 0, {}},
        {"missing.bin", -1, IoErrorKind::FileNotFound},
        {"to-nothing", -1, IoErrorKind::FileNotFound},
        {"a.bin/x", -1, IoErrorKind::InvalidFileName},
    };
    for (const auto& c : cases) {
        std::int64_t size = -1;
        EXPECT_EQ(ioErrorKindOf([&] { size = fileSize(c.name); }), c.kind) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }
    setReadOnly("a.bin", false);
}

TEST_F(FileSystemTest, DeleteKeepsReadOnlyFilesButNotLinksToThem)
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

// The program's own files go whatever mode they took, by name or while
// the name still leads to the file of the identity; the user's read-only
// files stay where deleteFile is asked.
TEST_F(FileSystemTest, OwnFilesGoAlsoWhenReadOnly)
{
    writeFile("fremd", "fremd");
    writeFile("eigen", "eigen");
    setReadOnly("fremd");
    setReadOnly("eigen");
    EXPECT_FALSE(deleteFile(dirHandle(), "fremd"));
    EXPECT_EQ(readFile("fremd"), QByteArray("fremd"));
    EXPECT_TRUE(deleteOwnFile(dirHandle(), "eigen"));
    EXPECT_FALSE(QFileInfo::exists("eigen"));
    EXPECT_FALSE(deleteOwnFile(dirHandle(), "eigen"));
    removeName("fremd");

    struct Case {
        const char* what;
        std::function<void()> meanwhile; // after the identity of "eigen" was taken
        DeletionResult result;
        bool nameStays;
    };
    const Case cases[] = {
        {"read-only", [] { setReadOnly("eigen"); }, DeletionResult::Deleted, false},
        {"writable", [] {}, DeletionResult::Deleted, false},
        {"replaced by a read-only file",
         [] {
             setReadOnly("fremd");
             ASSERT_TRUE(renameReplacing("fremd", "eigen"));
         },
         DeletionResult::Replaced, true},
        {"gone", [] { removeName("eigen"); }, DeletionResult::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("eigen", "eigen");
        writeFile("fremd", "fremd");
        const FileIdentity made = *fileIdentity(dirHandle(), "eigen");
        c.meanwhile();
        EXPECT_EQ(deleteOwnFileIfStill(dirHandle(), "eigen", made), c.result);
        EXPECT_EQ(QFileInfo::exists("eigen"), c.nameStays);
        if (c.nameStays) {
            EXPECT_EQ(readFile("eigen"), QByteArray("fremd"));
        }
        for (const char* name : {"eigen", "fremd"})
            removeName(name);
    }
}

// What a split or merge read may go afterwards, and nothing else.
TEST_F(FileSystemTest, DeleteIfStillRemovesOnlyTheFileThatWasRead)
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

TEST_F(FileSystemTest, MoveNeverReplacesAnExistingFile)
{
    writeFile("from.txt", "from");
    writeFile("to.txt", "to");
    EXPECT_EQ(ioErrorKindOf([] { moveFileNoReplace("from.txt", "to.txt"); }), IoErrorKind::AlreadyExists);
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
TEST_F(FileSystemTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/teilomat-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system at /dev/shm";

    const QByteArray content = randomBytes(3 << 20);
    writeFile("big.bin", content);
    writeFile(other.filePath("taken.bin"), "taken");
    EXPECT_EQ(ioErrorKindOf([&] { moveFileNoReplace("big.bin", other.filePath("taken.bin")); }),
              IoErrorKind::AlreadyExists);
    EXPECT_EQ(readFile("big.bin"), content);
    EXPECT_EQ(readFile(other.filePath("taken.bin")), QByteArray("taken"));

    // A failure at any step leaves the source whole and no partial copy.
    const int descriptorsBefore = openDescriptorCount();
    for (long step = 1;; ++step) {
        faultinjection::arm(step, EIO);
        const int code = systemErrorOf([&] { moveFileNoReplace("big.bin", other.filePath("moved.bin")); });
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
TEST_F(FileSystemTest, MoveAcrossFileSystemsThatCannotRemoveTheOldNameChangesNothing)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/teilomat-move-XXXXXX"));
    if (!onAnotherFileSystem(other))
        GTEST_SKIP() << "no second file system at /dev/shm";
    QDir().mkdir("locked");
    writeFile("locked/file.bin", "content");
    const QByteArray lock = "chattr +a locked 2>/dev/null";
    if (std::system(lock.constData()) != 0)
        GTEST_SKIP() << "no append-only attribute here";

    const std::optional<IoErrorKind> code =
        ioErrorKindOf([&] { moveFileNoReplace("locked/file.bin", other.filePath("moved.bin")); });
    std::system("chattr -a locked");
    EXPECT_EQ(code, IoErrorKind::AccessDenied);
    EXPECT_EQ(readFile("locked/file.bin"), QByteArray("content"));
    EXPECT_FALSE(fileExists(other.filePath("moved.bin")));
}

// The new content goes into a new file that is on the device before it
// takes the name, and its directory is flushed after; nothing is written
// into the old file, and a read-only one stays as it was.
TEST_F(FileSystemTest, ReplacingTheContentPutsADurableNewFileInPlace)
{
    using faultinjection::Event;
    writeFile("param.ini", "alt");
    setReadOnly("param.ini");
    EXPECT_EQ(ioErrorKindOf([] { replaceFileContent("param.ini", "neu"); }), IoErrorKind::AccessDenied);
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

// Several files are on the device together, one alone by itself; a file
// that is not there is named.
TEST_F(FileSystemTest, FlushingFilesPutsEachOnTheDeviceAndNamesTheOneThatFails)
{
    using faultinjection::Event;
    const DirectoryHandle directory(".");
    for (const QStringList& names : {QStringList{"a.bin"}, QStringList{"a.bin", "b.bin", "c.bin"}}) {
        std::vector<Event> expected;
        for (const QString& name : names) {
            writeFile(name, name.toUtf8());
            expected.push_back({Event::Kind::FileFlushed, *fileIdentity(name)});
        }
        faultinjection::startRecording();
        flushFilesToDisk(directory, names);
        faultinjection::stopRecording();
        EXPECT_EQ(faultinjection::recordedEvents(), expected) << names.join(u' ').toStdString();
        const std::optional<IoError> missing =
            errorOf<IoError>([&] { flushFilesToDisk(directory, names + QStringList{"fehlt.bin"}); });
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->kind(), IoErrorKind::FileNotFound);
        EXPECT_EQ(missing->file(), "fehlt.bin");
    }
}

TEST(PathInTest, JoinsWithOneSlashAndKeepsTheRootsDoubleSlash)
{
    const struct {
        const char* directory;
        const char* name;
        const char* path;
    } cases[] = {
        {"/home/anna", "Film-avi.s0", "/home/anna/Film-avi.s0"},
        {"/", "name", "//name"}, // the root's files, as the window shows them
        {".", "a.bin", "./a.bin"},
        {"rel/dir", "sub/b.bin", "rel/dir/sub/b.bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathIn(u8(c.directory), u8(c.name)), u8(c.path)) << c.directory << " " << c.name;
}

TEST(AbsolutePathTest, CountsARelativePathFromTheDirectoryGiven)
{
    const struct {
        const char* path;
        const char* from;
        const char* absolute;
    } cases[] = {
        {"a.bin", "/srv/data", "/srv/data/a.bin"},
        {"../b/./c", "/srv/data", "/srv/b/c"},
        {"/etc//x", "/srv/data", "/etc/x"},
        {"name", "/", "/name"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absolutePath(u8(c.path), u8(c.from)), u8(c.absolute)) << c.path << " from " << c.from;
}

// Room is given out in whole blocks: a byte more than a block takes two,
// an empty file none.
TEST_F(FileSystemTest, BytesTakenCountWholeBlocksOfTheFileSystem)
{
    const DirectoryHandle directory(".");
    const std::int64_t block = QStorageInfo(QDir::currentPath()).blockSize();
    ASSERT_GT(block, 1);
    const struct {
        QList<std::int64_t> sizes;
        std::int64_t taken;
    } cases[] = {
        {{}, 0},
        {{0}, 0},
        {{1}, block},
        {{block}, block},
        {{block + 1}, 2 * block},
        {{1, 1, 1}, 3 * block},
        {{3 * block - 1, block + 1, 0}, 5 * block},
    };
    for (const auto& c : cases) {
        ::testing::Message sizes;
        for (const std::int64_t size : c.sizes)
            sizes << size << ' ';
        SCOPED_TRACE(sizes);
        EXPECT_EQ(directory.bytesTaken(c.sizes), c.taken);
    }
}

TEST_F(FileSystemTest, CurrentDirectoryFollowsSetAndRejectsMissing)
{
    QDir().mkdir("inner");
    const QString inner = QDir::current().absoluteFilePath("inner");
    setCurrentDirectory(inner);
    EXPECT_EQ(currentDirectory(), inner);
    EXPECT_EQ(ioErrorKindOf([] { setCurrentDirectory("does-not-exist"); }), IoErrorKind::FileNotFound);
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
TEST_F(FileSystemTest, DirectoryFormsNameTheFilesOfTheDirectoryHeldOpen)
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
             EXPECT_EQ(ioErrorKindOf([&] { File::createNew(held, "f"); }), IoErrorKind::AlreadyExists);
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
             EXPECT_EQ(ioErrorKindOf([&] { moveFileNoReplace(held, "f", sub, "g"); }), IoErrorKind::AlreadyExists);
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

TEST_F(FileSystemTest, NamesThatAreNotUtf8ReachTheSystemByteForByte)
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
