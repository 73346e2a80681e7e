#include "file.h"

#include "error.h"
#include "faultinjection.h"
#include "filesystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace teilomat {
namespace {

[[noreturn]] void raiseErrno() { throw IoError::fromErrno(errno); }

// Large enough that each call costs little beside the copying itself.
constexpr std::int64_t CopyBufferSize = std::int64_t(1) << 20;

// The one copy buffer, allocated on first use and kept. It starts on a page
// boundary like the cache pages it is copied from and to: a buffer off by
// a few bytes halves the copying speed on some processors.
char* copyBuffer()
{
    constexpr std::align_val_t PageAlignment{4096};
    struct AlignedDelete {
        void operator()(char* buffer) const { ::operator delete[](buffer, PageAlignment); }
    };
    thread_local std::unique_ptr<char[], AlignedDelete> buffer;
    if (!buffer)
        buffer.reset(static_cast<char*>(::operator new[](CopyBufferSize, PageAlignment)));
    return buffer.get();
}

// One read, retried when a signal interrupts it; returns 0 at the end.
std::int64_t readSome(int descriptor, char* buffer, std::int64_t maxBytes)
{
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, static_cast<size_t>(maxBytes));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            raiseErrno();
    }
}

// Writes until every byte is stored or the system stores no more. Nothing
// stored at all is a failure and raises; a part stored is a short write.
std::int64_t storeAll(int descriptor, const char* data, std::int64_t bytes)
{
    std::int64_t stored = 0;
    while (stored < bytes) {
        const ssize_t put = ::write(descriptor, data + stored, static_cast<size_t>(bytes - stored));
        if (put > 0) {
            stored += put;
        } else if (put == 0) {
            break;
        } else if (errno != EINTR) {
            if (stored == 0)
                raiseErrno();
            break;
        }
    }
    return stored;
}

FileIdentity identityOf(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        raiseErrno();
    return FileIdentity{info.st_dev, info.st_ino};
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

File File::createNew(const QString& path) { return File(openWritable(path, O_RDWR | O_CREAT | O_EXCL)); }

File::File(File&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        closeQuietly();
        descriptor_ = other.descriptor_;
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
    return readSome(descriptor_, buffer, maxBytes);
}

std::int64_t File::write(const char* data, std::int64_t bytes)
{
    const bool fallShort = faultinjection::countWriteStep();
    return storeAll(descriptor_, data, fallShort ? bytes / 2 : bytes);
}

// The bytes pass through one page-aligned buffer of 1 MiB. Measured on ext4
// and tmpfs, this beats both the kernel's file-to-file copy (which writes
// the target in small steps) and writing from a mapping of the source.
CopyResult File::copyTo(File& target, std::int64_t maxBytes)
{
    const bool fallShort = faultinjection::countWriteStep();
    if (maxBytes <= 0)
        return {};
    char* buffer = copyBuffer();
    const std::int64_t got = readSome(descriptor_, buffer, std::min(maxBytes, CopyBufferSize));
    const std::int64_t stored = storeAll(target.descriptor_, buffer, fallShort ? got / 2 : got);
    return {stored, stored < got};
}

void File::reserve(std::int64_t bytes) noexcept
{
    // In memory (tmpfs) a reservation only clears pages that the writes
    // fill anyway, and makes the copy slower.
    struct statfs fileSystem {};
    if (bytes <= 0 || ::fstatfs(descriptor_, &fileSystem) != 0 || fileSystem.f_type == TMPFS_MAGIC)
        return;
    const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
    if (position >= 0)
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

FileIdentity File::identity() const
{
    faultinjection::countStep();
    return identityOf(descriptor_);
}

void File::flushToDisk()
{
    faultinjection::countStep();
    if (::fsync(descriptor_) != 0)
        raiseErrno();
    if (faultinjection::recording())
        faultinjection::record(faultinjection::Event::Kind::FileFlushed, identityOf(descriptor_));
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
