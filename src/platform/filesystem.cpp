#include "filesystem.h"

#include "error.h"
#include "file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

namespace teilomat {
namespace {

[[noreturn]] void raiseErrno() { throw IoError::fromErrno(errno); }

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
    ::unlink(from);
}

// Across file systems: copy into a file that must not exist yet, make it
// durable, and only then remove the source.
void copyThenDelete(const QString& from, const QString& to)
{
    File source = File::openExisting(from);
    const int target = ::open(nativePath(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (target < 0)
        raiseErrno();
    bool copied = false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const std::int64_t got = source.read(buffer.data(), static_cast<std::int64_t>(buffer.size()));
        if (got == 0) {
            copied = ::fsync(target) == 0;
            break;
        }
        std::int64_t stored = 0;
        while (stored < got) {
            const ssize_t put = ::write(target, buffer.data() + stored, static_cast<size_t>(got - stored));
            if (put <= 0 && errno != EINTR)
                break;
            if (put > 0)
                stored += put;
        }
        if (stored < got)
            break;
    }
    const int copyErrno = errno;
    copied = (::close(target) == 0) && copied;
    if (!copied) {
        ::unlink(nativePath(to).constData());
        throw IoError::fromErrno(copyErrno ? copyErrno : EIO);
    }
    source.close();
    flushDirectoryOf(to);
    ::unlink(nativePath(from).constData());
}

} // namespace

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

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
    return QFile::decodeName(buffer.data());
}

void flushDirectoryOf(const QString& path)
{
    const QString directory = QFileInfo(path).absolutePath();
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
