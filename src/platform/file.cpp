#include "file.h"

#include "error.h"
#include "faultinjection.h"
#include "filesystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace teilomat {
namespace {

[[noreturn]] void raiseErrno() { throw IoError::fromErrno(errno); }

// A copy maps at most this much of the source at once, so the memory that
// a copy touches does not grow with the file sizes.
constexpr std::int64_t MappingWindow = std::int64_t(16) << 20;
constexpr std::int64_t CopyBufferSize = std::int64_t(1) << 20;

// The one copy buffer, allocated on first use and kept.
char* copyBuffer()
{
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer)
        buffer = std::make_unique<char[]>(CopyBufferSize);
    return buffer.get();
}

struct WriteOutcome {
    std::int64_t stored = 0;
    int error = 0; // errno of the write that stored nothing, 0 when all went
};

// Writes until every byte is stored or the system stores no more.
WriteOutcome writeAll(int descriptor, const char* data, std::int64_t bytes)
{
    WriteOutcome outcome;
    while (outcome.stored < bytes) {
        const ssize_t put = ::write(descriptor, data + outcome.stored, static_cast<size_t>(bytes - outcome.stored));
        if (put > 0) {
            outcome.stored += put;
        } else if (put == 0) {
            break;
        } else if (errno != EINTR) {
            outcome.error = errno;
            break;
        }
    }
    return outcome;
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

File::File(File&& other) noexcept : descriptor_(other.descriptor_), mappingRefused_(other.mappingRefused_)
{
    other.descriptor_ = -1;
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        closeQuietly();
        descriptor_ = other.descriptor_;
        mappingRefused_ = other.mappingRefused_;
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
    if (!mappingRefused_ && !faultinjection::plainCopyForced()) {
        if (const std::optional<CopyResult> result = copyThroughMapping(target, maxBytes))
            return *result;
    }
    return copyThroughBuffer(target, maxBytes);
}

// Maps a window of the source at its position and writes it to the target:
// the bytes go from cache to cache in one copy inside the kernel, about a
// fifth faster than the kernel's own file-to-file copy. Only the kernel
// touches the mapping, so a source cut short meanwhile makes the write
// fail with EFAULT, never raises a signal.
std::optional<CopyResult> File::copyThroughMapping(File& target, std::int64_t maxBytes)
{
    const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
    struct stat info {};
    if (position < 0 || ::fstat(descriptor_, &info) != 0)
        raiseErrno();
    // Past the size, and for files that report no size (as in /proc), the
    // buffer reads on until the system reports the end.
    if (!S_ISREG(info.st_mode) || position >= info.st_size)
        return std::nullopt;

    static const off_t pageSize = ::sysconf(_SC_PAGESIZE);
    const off_t windowStart = position - position % pageSize;
    const std::int64_t bytes = std::min({maxBytes, std::int64_t(info.st_size - position), MappingWindow});
    const auto length = static_cast<size_t>(bytes + (position - windowStart));
    void* window = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, descriptor_, windowStart);
    if (window == MAP_FAILED) {
        mappingRefused_ = true; // a file that cannot be mapped is still read
        return std::nullopt;
    }
    const WriteOutcome written =
        writeAll(target.descriptor_, static_cast<const char*>(window) + (position - windowStart), bytes);
    ::munmap(window, length);
    if (::lseek(descriptor_, position + written.stored, SEEK_SET) < 0)
        raiseErrno();

    // The source lost its end while mapped: the next call finds the new end.
    if (written.error == EFAULT)
        return CopyResult{written.stored, false};
    // As with write(): nothing stored is a failure, a part is a short write.
    if (written.stored == 0 && written.error != 0)
        throw IoError::fromErrno(written.error);
    return CopyResult{written.stored, written.stored < bytes};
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
    const WriteOutcome written = writeAll(target.descriptor_, buffer, got);
    if (written.stored == 0 && written.error != 0)
        throw IoError::fromErrno(written.error);
    return {written.stored, written.stored < got};
}

void File::reserve(std::int64_t bytes) noexcept
{
    const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
    if (position >= 0 && bytes > 0)
        ::fallocate(descriptor_, FALLOC_FL_KEEP_SIZE, position, bytes);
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
