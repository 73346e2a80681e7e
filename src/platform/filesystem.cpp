#include "filesystem.h"

#include "error.h"
#include "faultseam.h"
#include "file.h"
#include "filename.h"
#include "place.h"
#include "statinfo.h"
#include "systemerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace teilomat {
namespace {

// The directory that holds the path's entry, the current one for a bare
// name. Taken from the text alone, not through QFileInfo, whose absolute
// path decodes the current directory's name lossily.
QString directoryOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The answers of a look-up that mean "no file there": a missing name, a
// path through something that is no directory, or a link that leads
// nowhere. Every other failure is one of the system and is raised.
bool isNothingThere(int errnoValue)
{
    return errnoValue == ENOENT || errnoValue == ENOTDIR || errnoValue == ELOOP;
}

// A symbolic link itself is never read-only, only the file it leads to.
bool isReadOnly(const struct stat& name)
{
    return S_ISREG(name.st_mode) && !ownerMayWrite(name);
}

// Whether a deletion keeps a read-only file: the user's files, yes; the
// program's own hidden files, whatever mode they took, no.
enum class ReadOnlyFiles { Keep, Delete };

// Deletes the name, unless it is read-only (where such files are kept) or,
// with an expected identity, leads to another file than that one.
DeletionResult removeName(const Place& place, const std::optional<FileIdentity>& expected,
                          ReadOnlyFiles readOnly = ReadOnlyFiles::Keep) noexcept
{
    if (const int failure = faultinjection::countQuietStep()) {
        errno = failure;
        return DeletionResult::Failed;
    }
    const char* native = place.native.constData();
    struct stat name {};
    if (::fstatat(place.directory, native, &name, AT_SYMLINK_NOFOLLOW) != 0)
        return DeletionResult::Failed;
    if (expected) {
        // The identity of the file read was taken through the name's link,
        // if it is one, so the name is followed here as well.
        struct stat file {};
        if (::fstatat(place.directory, native, &file, 0) != 0 || identityOf(file) != *expected)
            return DeletionResult::Replaced;
    }
    if (readOnly == ReadOnlyFiles::Keep && isReadOnly(name))
        return DeletionResult::ReadOnly;
    if (::unlinkat(place.directory, native, 0) != 0)
        return DeletionResult::Failed;
    faultinjection::record(faultinjection::EventKind::Deleted, identityOf(name));
    return DeletionResult::Deleted;
}

// The last step of a move that made the new name first: when the old name
// cannot go, the new one goes instead, so a failed move changes nothing
// and a file never stands under both names after a reported success.
void removeOldNameOrUndo(const Place& from, const Place& to)
{
    if (::unlinkat(from.directory, from.native.constData(), 0) == 0)
        return;
    const int unlinkErrno = errno;
    ::unlinkat(to.directory, to.native.constData(), 0);
    throw ioErrorOfErrno(unlinkErrno);
}

int renameNoReplace(const Place& from, const Place& to)
{
    return static_cast<int>(::syscall(SYS_renameat2, from.directory, from.native.constData(), to.directory,
                                      to.native.constData(), RENAME_NOREPLACE));
}

// For file systems without RENAME_NOREPLACE: link() also refuses an
// existing target, and the source name goes only once the new one stands.
void linkThenUnlink(const Place& from, const Place& to)
{
    if (::linkat(from.directory, from.native.constData(), to.directory, to.native.constData(), 0) != 0)
        raiseErrnoAt(from);
    removeOldNameOrUndo(from, to);
}

// Across file systems: copy into a file that must not exist yet, make it
// durable, and only then remove the source.
void copyThenDelete(const DirectoryHandle& fromDirectory, const QString& from, const DirectoryHandle& toDirectory,
                    const QString& to)
{
    File source = File::openExisting(fromDirectory, from);
    File target = File::createNew(toDirectory, to);
    try {
        source.copyRestTo(target);
        target.flushToDisk();
        target.close();
        source.close();
        toDirectory.flushToDisk();
    } catch (...) {
        // A failed move changes nothing: no copy stands beside the source.
        deleteFile(toDirectory, to);
        throw;
    }
    removeOldNameOrUndo(placeOf(fromDirectory, from), placeOf(toDirectory, to));
}

// The directory that holds the path's entry, opened.
DirectoryHandle directoryHolding(const QString& path)
{
    return DirectoryHandle(directoryOf(path));
}

// The name of the path's entry within its directory.
QString entryNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The file that a replace writes: the one a symbolic link leads to, so that
// the link stays a link; the name itself when it is no link, and when it is
// one that leads nowhere, which the new file then replaces.
QByteArray fileBehindLinks(const QByteArray& native)
{
    struct stat name {};
    if (::lstat(native.constData(), &name) != 0 || !S_ISLNK(name.st_mode))
        return native;
    char* resolved = ::realpath(native.constData(), nullptr);
    if (resolved == nullptr)
        return native;
    QByteArray target(resolved);
    std::free(resolved);
    return target;
}

// The read-only rule, and the system's own answer for everything else that
// keeps the user from writing there.
bool userMayWrite(const QByteArray& native, const struct stat& info)
{
    return ownerMayWrite(info) && ::access(native.constData(), W_OK) == 0;
}

bool directoryMayBeWritten(const QByteArray& native)
{
    struct stat info {};
    return ::stat(native.constData(), &info) == 0 && userMayWrite(native, info);
}

// A name beside the target that no other file has: hidden, so that no
// listing shows it, and short enough for any name of the target.
QByteArray temporaryNameBeside(const QByteArray& target)
{
    constexpr qsizetype LongestNamePart = 200;
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray name = target.mid(slash + 1).left(LongestNamePart);
    return target.left(slash + 1) + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// Creates the new file beside the target; only a file that did not exist
// is taken, so nothing of another file is ever written over.
int createTemporaryBeside(const QByteArray& target, QByteArray& temporary)
{
    constexpr int Attempts = 100;
    for (int attempt = 1;; ++attempt) {
        temporary = temporaryNameBeside(target);
        const int descriptor = ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0)
            return descriptor;
        if (errno != EEXIST || attempt == Attempts)
            raiseErrno();
    }
}

// The owner and permissions of the file it replaces. Only root may give a
// file to another user; where the system refuses, the new file stays the
// user's own, as any file the user creates.
void takeOverOwnerAndMode(int descriptor, const struct stat& old)
{
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        const bool handedOver = ::fchown(descriptor, old.st_uid, old.st_gid) == 0;
        Q_UNUSED(handedOver);
    }
    // After the owner: a change of owner clears the set-user-ID bits.
    if (::fchmod(descriptor, old.st_mode & 07777) != 0)
        raiseErrno();
}

// Writes every byte; a write that stores nothing more is a full device.
void writeAll(int descriptor, const char* data, qint64 bytes)
{
    for (qint64 stored = 0; stored < bytes;) {
        const ssize_t put = ::write(descriptor, data + stored, static_cast<size_t>(bytes - stored));
        if (put > 0)
            stored += put;
        else if (put == 0)
            throw IoError(IoErrorKind::DiskFull);
        else if (errno != EINTR)
            raiseErrno();
    }
}

// Fills the new file and flushes it to the device. The fault seam's step
// comes once the new file stands, so an injected failure shows that it is
// taken away again.
void fillAndFlush(int descriptor, const std::optional<struct stat>& old, const QByteArray& content)
{
    const bool fallShort = faultinjection::countWriteStep();
    if (old)
        takeOverOwnerAndMode(descriptor, *old);
    writeAll(descriptor, content.constData(), fallShort ? content.size() / 2 : content.size());
    if (fallShort)
        throw IoError(IoErrorKind::DiskFull);
    if (::fsync(descriptor) != 0)
        raiseErrno();
    if (faultinjection::recording()) {
        struct stat info {};
        if (::fstat(descriptor, &info) == 0)
            faultinjection::record(faultinjection::EventKind::FileFlushed, identityOf(info));
    }
}

} // namespace

QByteArray nativePath(const QString& path)
{
    return encodeFileName(path);
}

namespace {

bool existsAt(const Place& place)
{
    faultinjection::countStep();
    struct stat info {};
    if (::fstatat(place.directory, place.native.constData(), &info, 0) == 0)
        return !S_ISDIR(info.st_mode);
    if (!isNothingThere(errno))
        raiseErrnoAt(place);
    // A link that leads nowhere still takes the name: a file created there
    // replaces it (File::create), so it is asked about like any file.
    return ::fstatat(place.directory, place.native.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(info.st_mode);
}

std::int64_t sizeAt(const Place& place)
{
    faultinjection::countStep();
    struct stat info {};
    if (::fstatat(place.directory, place.native.constData(), &info, 0) != 0)
        raiseErrnoAt(place);
    return info.st_size;
}

std::optional<FileIdentity> identityAt(const Place& place)
{
    faultinjection::countStep();
    struct stat info {};
    if (::fstatat(place.directory, place.native.constData(), &info, 0) == 0)
        return identityOf(info);
    if (!isNothingThere(errno))
        raiseErrnoAt(place);
    return std::nullopt;
}

} // namespace

bool fileExists(const QString& path)
{
    return existsAt(placeOf(path));
}

bool fileExists(const DirectoryHandle& directory, const QString& name)
{
    return existsAt(placeOf(directory, name));
}

bool pathExists(const QString& path)
{
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0;
}

std::int64_t fileSize(const QString& path)
{
    return sizeAt(placeOf(path));
}

std::int64_t fileSize(const DirectoryHandle& directory, const QString& name)
{
    return sizeAt(placeOf(directory, name));
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    return identityAt(placeOf(path));
}

std::optional<FileIdentity> fileIdentity(const DirectoryHandle& directory, const QString& name)
{
    return identityAt(placeOf(directory, name));
}

bool opensForReadingAndWriting(const DirectoryHandle& directory, const QString& name) noexcept
{
    if (faultinjection::countQuietStep() != 0)
        return false;
    const int descriptor =
        ::openat(descriptorOf(directory), nativePath(name).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // The read-only rule holds here as for every open for writing, also for
    // root; a named pipe or a device is no file to split.
    struct stat info {};
    const bool writableFile = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && ownerMayWrite(info);
    ::close(descriptor);
    return writableFile;
}

bool deleteFile(const QString& path) noexcept
{
    return removeName(placeOf(path), std::nullopt) == DeletionResult::Deleted;
}

bool deleteFile(const DirectoryHandle& directory, const QString& name) noexcept
{
    return removeName(placeOf(directory, name), std::nullopt) == DeletionResult::Deleted;
}

DeletionResult deleteFileIfStill(const QString& path, const FileIdentity& identity) noexcept
{
    return removeName(placeOf(path), identity);
}

DeletionResult deleteFileIfStill(const DirectoryHandle& directory, const QString& name,
                                 const FileIdentity& identity) noexcept
{
    return removeName(placeOf(directory, name), identity);
}

bool deleteOwnFile(const DirectoryHandle& directory, const QString& name) noexcept
{
    return removeName(placeOf(directory, name), std::nullopt, ReadOnlyFiles::Delete) == DeletionResult::Deleted;
}

DeletionResult deleteOwnFileIfStill(const DirectoryHandle& directory, const QString& name,
                                    const FileIdentity& identity) noexcept
{
    return removeName(placeOf(directory, name), identity, ReadOnlyFiles::Delete);
}

namespace {

// Renames without replacing, or links and unlinks where the file system
// cannot; across file systems, copyAcross does the move.
void moveNoReplace(const Place& source, const Place& target, const std::function<void()>& copyAcross)
{
    faultinjection::countStep();
    if (renameNoReplace(source, target) == 0)
        return;
    switch (errno) {
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
        linkThenUnlink(source, target);
        return;
    case EXDEV:
        copyAcross();
        return;
    default:
        raiseErrnoAt(source);
    }
}

} // namespace

void moveFileNoReplace(const QString& from, const QString& to)
{
    moveNoReplace(placeOf(from), placeOf(to), [&] {
        copyThenDelete(directoryHolding(from), entryNameOf(from), directoryHolding(to), entryNameOf(to));
    });
}

void moveFileNoReplace(const DirectoryHandle& fromDirectory, const QString& from, const DirectoryHandle& toDirectory,
                       const QString& to)
{
    moveNoReplace(placeOf(fromDirectory, from), placeOf(toDirectory, to),
                  [&] { copyThenDelete(fromDirectory, from, toDirectory, to); });
}

void renameReplacing(const DirectoryHandle& fromDirectory, const QString& from, const DirectoryHandle& toDirectory,
                     const QString& to)
{
    faultinjection::countStep();
    const Place source = placeOf(fromDirectory, from);
    const Place target = placeOf(toDirectory, to);
    if (::renameat(source.directory, source.native.constData(), target.directory, target.native.constData()) != 0)
        raiseErrnoAt(source);
}

std::optional<QString> resolvedPath(const QString& path)
{
    char* resolved = ::realpath(nativePath(path).constData(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    const QString result = decodeFileName(resolved);
    std::free(resolved);
    return result;
}

void replaceFileContent(const QString& path, const QByteArray& content)
{
    const QString file = decodeFileName(fileBehindLinks(nativePath(path)));
    const QByteArray target = nativePath(file);
    struct stat info {};
    std::optional<struct stat> old;
    if (::stat(target.constData(), &info) == 0)
        old = info;
    if ((old && !userMayWrite(target, *old)) || !directoryMayBeWritten(nativePath(directoryOf(file))))
        throw IoError(IoErrorKind::AccessDenied);

    QByteArray temporary;
    int descriptor = createTemporaryBeside(target, temporary);
    try {
        fillAndFlush(descriptor, old, content);
        const int closed = ::close(descriptor);
        descriptor = -1;
        if (closed != 0 || ::rename(temporary.constData(), target.constData()) != 0)
            raiseErrno();
    } catch (...) {
        if (descriptor >= 0)
            ::close(descriptor);
        ::unlink(temporary.constData());
        throw;
    }
    flushDirectoryOf(file);
}

void setCurrentDirectory(const QString& path)
{
    faultinjection::countStep();
    if (::chdir(nativePath(path).constData()) != 0)
        raiseErrno();
}

QString currentDirectory()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            raiseErrno();
        buffer.resize(buffer.size() * 2);
    }
    return decodeFileName(buffer.data());
}

QString absolutePath(const QString& path)
{
    return path.startsWith(u'/') ? QDir::cleanPath(path) : absolutePath(path, currentDirectory());
}

QString executablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return QCoreApplication::applicationFilePath();
        if (static_cast<std::size_t>(length) < buffer.size())
            return decodeFileName(QByteArrayView(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

void flushDirectoryOf(const QString& path)
{
    directoryHolding(path).flushToDisk();
}

void flushFilesToDisk(const DirectoryHandle& directory, const QStringList& names)
{
    if (names.isEmpty())
        return;
    if (names.size() == 1) {
        File file = File::openReadOnly(directory, names.first());
        file.flushToDisk();
        file.close();
        return;
    }
    std::vector<FileIdentity> waited;
    for (const QString& name : names) {
        File file = File::openReadOnly(directory, name);
        file.waitForWriteBack();
        waited.push_back(file.identity());
        file.close();
    }
    faultinjection::countStep();
    if (::syncfs(descriptorOf(directory)) != 0)
        raiseErrnoFor(directory.path());
    for (const FileIdentity& identity : waited)
        faultinjection::record(faultinjection::EventKind::FileFlushed, identity);
}

void flushAllFileSystems()
{
    ::sync();
}

void ignoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void ignoreBrokenPipeSignal()
{
    std::signal(SIGPIPE, SIG_IGN);
}

bool leadsToStream(const QString& path)
{
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return false;
    return S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
}

} // namespace teilomat
