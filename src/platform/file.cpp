#include "file.h"

#include "error.h"
#include "faultinjection.h"
#include "filesystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace teilomat {
namespace {

[[noreturn]] void raiseErrno() { throw IoError::fromErrno(errno); }

// Each kernel copy call stays well below the 2 GiB that one call can move.
constexpr std::int64_t KernelCopyChunk = std::int64_t(1) << 30;
constexpr std::int64_t CopyBufferSize = std::int64_t(1) << 20;

// The errors by which the kernel says it cannot copy between these two
// files (other file systems, unsupported file types); the buffer can.
bool kernelCopyRefused(int errnoValue)
{
    return errnoValue == EXDEV || errnoValue == EINVAL || errnoValue == ENOSYS || errnoValue == EOPNOTSUPP
           || errnoValue == ENOTSUP;
}

// The one copy buffer, allocated on first use and kept, so the memory of a
// copy does not grow with the file sizes.
char* copyBuffer()
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer = std::make_unique<char[]>(CopyBufferSize);
    return buffer.get();
}

bool ownerMayWrite(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        raiseErrno();
    return (info.st_mode & S_IWUSR) != 0;
}

// Opens with the flags; refuses a file whose owner write bit is clear, so a
// read-only file counts as read-only also for root.
int openWritable(const QString& path, int flags)
{
    faultinjection::countStep();
    const int descriptor = ::open(nativePath(path).constData(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0)
        raiseErrno();
    try {
        if (!ownerMayWrite(descriptor))
            throw IoError(ioerror::AccessDenied);
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    return descriptor;
}

} // namespace

File File::openExisting(const QString& path) { return File(openWritable(path, O_RDWR)); }

File File::create(const QString& path)
{
    // O_TRUNC would empty a read-only file before its write bit is seen, so
    // the file is cut to length only after the check.
    // An empty file is not cut: on ext4 a cut to length zero makes the
    // close write the file out at once, which slows down every new piece.
    File file(openWritable(path, O_RDWR | O_CREAT));
    struct stat info {};
    if (::fstat(file.descriptor_, &info) != 0)
        raiseErrno();
    if (info.st_size != 0 && ::ftruncate(file.descriptor_, 0) != 0)
        raiseErrno();
    return file;
}

File::File(File&& other) noexcept : descriptor_(other.descriptor_), kernelCopyRefused_(other.kernelCopyRefused_)
{
    other.descriptor_ = -1;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        closeQuietly();
        descriptor_ = other.descriptor_;
        kernelCopyRefused_ = other.kernelCopyRefused_;
        other.descriptor_ = -1;
    }
    return *this;
}

File::~File() { closeQuietly(); }

void File::closeQuietly() noexcept
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
}

std::int64_t File::read(char* buffer, std::int64_t maxBytes)
{
    faultinjection::countStep();
    for (;;) {
        const ssize_t got = ::read(descriptor_, buffer, static_cast<size_t>(maxBytes));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            raiseErrno();
    }
}

std::int64_t File::write(const char* data, std::int64_t bytes)
{
    faultinjection::countStep();
    std::int64_t stored = 0;
    while (stored < bytes) {
        const ssize_t put = ::write(descriptor_, data + stored, static_cast<size_t>(bytes - stored));
        if (put > 0) {
            stored += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        // Nothing stored at all is a failure; a part stored is a short write.
        if (stored == 0 && put < 0)
            raiseErrno();
        break;
    }
    return stored;
}

CopyResult File::copyTo(File& target, std::int64_t maxBytes)
{
    faultinjection::countStep();
    if (maxBytes <= 0)
        return {};
    if (kernelCopyRefused_ || faultinjection::plainCopyForced())
        return copyThroughBuffer(target, maxBytes);
    for (;;) {
        const ssize_t copied = ::copy_file_range(descriptor_, nullptr, target.descriptor_, nullptr,
                                                 static_cast<size_t>(std::min(maxBytes, KernelCopyChunk)), 0);
        if (copied >= 0)
            return {copied, false};
        if (errno == EINTR)
            continue;
        if (!kernelCopyRefused(errno))
            raiseErrno();
        kernelCopyRefused_ = true;
        return copyThroughBuffer(target, maxBytes);
    }
}

CopyResult File::copyThroughBuffer(File& target, std::int64_t maxBytes)
{
    char* buffer = copyBuffer();
    std::int64_t got;
    do
        got = ::read(descriptor_, buffer, static_cast<size_t>(std::min(maxBytes, CopyBufferSize)));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        raiseErrno();
    std::int64_t stored = 0;
    while (stored < got) {
        const ssize_t put = ::write(target.descriptor_, buffer + stored, static_cast<size_t>(got - stored));
        if (put > 0) {
            stored += put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        // As with write(): nothing stored is a failure, a part is a short write.
        if (stored == 0 && put < 0)
            raiseErrno();
        break;
    }
    return {stored, stored < got};
}

std::int64_t File::size() const
{
    faultinjection::countStep();
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0)
        raiseErrno();
    return info.st_size;
}

std::int64_t File::position() const
{
    faultinjection::countStep();
    const off_t offset = ::lseek(descriptor_, 0, SEEK_CUR);
    if (offset < 0)
        raiseErrno();
    return offset;
}

bool File::atEnd() const { return position() >= size(); }

void File::flushToDisk()
{
    faultinjection::countStep();
    if (::fsync(descriptor_) != 0)
        raiseErrno();
}

void File::close()
{
    if (descriptor_ < 0)
        return;
    const int result = ::close(descriptor_);
    const int closeErrno = errno;
    descriptor_ = -1;
    // Counted after the release, so an injected failure leaks nothing.
    faultinjection::countStep();
    if (result != 0)
        throw IoError::fromErrno(closeErrno);
}

} // namespace teilomat
