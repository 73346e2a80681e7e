#include "filesystem.h"

#include "error.h"
#include "file.h"
#include "filename.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <limits>
#include <vector>

namespace teilomat {
namespace {

[[noreturn]] void raiseErrno() { throw IoError::fromErrno(errno); }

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

QByteArray nativePath(const QString& path) { return encodeFileName(path); }

bool fileExists(const QString& path)
{
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat info {};
    if (::stat(nativePath(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool deleteFile(const QString& path) noexcept { return ::unlink(nativePath(path).constData()) == 0; }

void moveFileNoReplace(const QString& from, const QString& to)
{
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

void flushDirectoryOf(const QString& path)
{
    const QString directory = directoryOf(path);
    const int descriptor = ::open(nativePath(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        raiseErrno();
    const int result = ::fsync(descriptor);
    const int syncErrno = errno;
    ::close(descriptor);
    if (result != 0)
        throw IoError::fromErrno(syncErrno);
}

} // namespace teilomat
