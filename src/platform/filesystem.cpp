#include "filesystem.h"

#include "error.h"
#include "faultinjection.h"
#include "file.h"
#include "filename.h"
#include "statinfo.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <limits>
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

// Deletes the name, unless it is read-only or, with an expected identity,
// leads to another file than that one.
DeletionResult removeName(const QString& path, const std::optional<FileIdentity>& expected) noexcept
{
    if (const int failure = faultinjection::countQuietStep()) {
        errno = failure;
        return DeletionResult::Failed;
    }
    const QByteArray native = nativePath(path);
    struct stat name {};
    if (::lstat(native.constData(), &name) != 0)
        return DeletionResult::Failed;
    if (expected) {
        // The identity of the file read was taken through the name's link,
        // if it is one, so the name is followed here as well.
        struct stat file {};
        if (::stat(native.constData(), &file) != 0 || identityOf(file) != *expected)
            return DeletionResult::Replaced;
    }
    if (isReadOnly(name))
        return DeletionResult::ReadOnly;
    if (::unlink(native.constData()) != 0)
        return DeletionResult::Failed;
    faultinjection::record(faultinjection::Event::Kind::Deleted, identityOf(name));
    return DeletionResult::Deleted;
}

// The last step of a move that made the new name first: when the old name
// cannot go, the new one goes instead, so a failed move changes nothing
// and a file never stands under both names after a reported success.
void removeOldNameOrUndo(const char* from, const char* to)
{
    if (::unlink(from) == 0)
        return;
    const int unlinkErrno = errno;
    ::unlink(to);
    throw IoError::fromErrno(unlinkErrno);
}

int renameNoReplace(const char* from, const char* to)
{
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

// For file systems without RENAME_NOREPLACE: link() also refuses an
// existing target, and the source name goes only once the new one stands.
void linkThenUnlink(const char* from, const char* to)
{
    if (::link(from, to) != 0)
        raiseErrno();
    removeOldNameOrUndo(from, to);
}

// Across file systems: copy into a file that must not exist yet, make it
// durable, and only then remove the source.
void copyThenDelete(const QString& from, const QString& to)
{
    File source = File::openExisting(from);
    File target = File::createNew(to);
    try {
        for (;;) {
            const CopyResult step = source.copyTo(target, std::numeric_limits<std::int64_t>::max());
            if (step.targetFellShort)
                throw IoError(ioerror::DiskFull);
            if (step.copied == 0)
                break;
        }
        target.flushToDisk();
        target.close();
        source.close();
        flushDirectoryOf(to);
    } catch (...) {
        // A failed move changes nothing: no copy stands beside the source.
        deleteFile(to);
        throw;
    }
    removeOldNameOrUndo(nativePath(from).constData(), nativePath(to).constData());
}

} // namespace

QByteArray nativePath(const QString& path)
{
    return encodeFileName(path);
}

bool fileExists(const QString& path)
{
    faultinjection::countStep();
    struct stat info {};
    const QByteArray native = nativePath(path);
    if (::stat(native.constData(), &info) == 0)
        return !S_ISDIR(info.st_mode);
    if (!isNothingThere(errno))
        raiseErrno();
    // A link that leads nowhere still takes the name: a file created there
    // replaces it (File::create), so it is asked about like any file.
    return ::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool pathExists(const QString& path)
{
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0;
}

std::int64_t fileSize(const QString& path)
{
    faultinjection::countStep();
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        raiseErrno();
    return info.st_size;
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    faultinjection::countStep();
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) == 0)
        return identityOf(info);
    if (!isNothingThere(errno))
        raiseErrno();
    return std::nullopt;
}

bool deleteFile(const QString& path) noexcept
{
    return removeName(path, std::nullopt) == DeletionResult::Deleted;
}

DeletionResult deleteFileIfStill(const QString& path, const FileIdentity& identity) noexcept
{
    return removeName(path, identity);
}

void moveFileNoReplace(const QString& from, const QString& to)
{
    faultinjection::countStep();
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
    if (renameNoReplace(source.constData(), target.constData()) == 0)
        return;
    switch (errno) {
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
        linkThenUnlink(source.constData(), target.constData());
        return;
    case EXDEV:
        copyThenDelete(from, to);
        return;
    default:
        raiseErrno();
    }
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

CurrentDirectoryScope::CurrentDirectoryScope(const QString& path) : previous_(QStringLiteral("."))
{
    setCurrentDirectory(path);
}

CurrentDirectoryScope::~CurrentDirectoryScope()
{
    // A way back that fails leaves nothing to do: the work there has ended.
    previous_.makeCurrent();
}

void flushDirectoryOf(const QString& path)
{
    faultinjection::countStep();
    const DirectoryHandle directory(directoryOf(path));
    directory.flushToDisk();
    if (faultinjection::recording())
        faultinjection::record(faultinjection::Event::Kind::DirectoryFlushed, directory.identity());
}

void flushAllFileSystems()
{
    ::sync();
}

void ignoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace teilomat
