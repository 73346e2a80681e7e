/*
 * Reads files through POSIX descriptors and turns failed opens, reads and size queries into
 * IoError.
 */
#include "readonlyfile.h"

#include "filenames.h"
#include "platform/error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace teilomat {

ReadOnlyFile::ReadOnlyFile(const QString& name)
    : descriptor_(::open(FileNameBytes(name).constData(), O_RDONLY | O_CLOEXEC))
{
    // A constructor that throws leaves no object to destroy, so the destructor closes only a
    // descriptor that was opened.
    if (descriptor_ < 0)
        throw IoError::fromErrno(errno);
}

ReadOnlyFile::~ReadOnlyFile() { ::close(descriptor_); }

std::int64_t ReadOnlyFile::read(char* buffer, std::int64_t maxBytes)
{
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, static_cast<size_t>(maxBytes));
        if (got >= 0)
            return got;
        // A read interrupted by a signal before any byte arrived is simply repeated.
        if (errno != EINTR)
            throw IoError::fromErrno(errno);
    }
}

QByteArray ReadWholeFile(const QString& name)
{
    ReadOnlyFile file(name);
    QByteArray bytes;
    char buffer[65536];
    // A read may return less than the buffer holds; only 0 ends the loop.
    while (const std::int64_t got = file.read(buffer, sizeof buffer))
        bytes.append(buffer, got);
    return bytes;
}

std::int64_t SizeOfFile(const QString& name)
{
    struct stat info {};
    if (::stat(FileNameBytes(name).constData(), &info) != 0)
        throw IoError::fromErrno(errno);
    return info.st_size;
}

} // namespace teilomat
