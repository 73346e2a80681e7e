#include "directoryhandle.h"

#include "error.h"
#include "filesystem.h"
#include "statinfo.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace teilomat {

// Owns the directory stream once it is open; closing it closes the handle's
// descriptor too.
struct DirectoryHandle::EntryStream {
    EntryStream() = default;
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;
    ~EntryStream()
    {
        if (stream)
            ::closedir(stream);
    }

    DIR* stream = nullptr;
};

DirectoryEntry::Type DirectoryEntry::type() const noexcept
{
    switch (reportedType_) {
    case DT_REG:
        return Type::RegularFile;
    case DT_DIR:
        return Type::Directory;
    case DT_LNK:
    case DT_UNKNOWN:
        break;
    default:
        return Type::Other;
    }
    struct stat info {};
    if (::fstatat(directory_, name_, &info, 0) != 0)
        return Type::Other;
    if (S_ISREG(info.st_mode))
        return Type::RegularFile;
    return S_ISDIR(info.st_mode) ? Type::Directory : Type::Other;
}

DirectoryHandle::DirectoryHandle(const QString& path)
    : descriptor_(::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (descriptor_ < 0)
        raiseErrno();
}

DirectoryHandle::~DirectoryHandle()
{
    if (!entries_)
        ::close(descriptor_);
}

std::optional<DirectoryEntry> DirectoryHandle::nextEntry()
{
    if (!entries_) {
        auto entries = std::make_unique<EntryStream>();
        entries->stream = ::fdopendir(descriptor_);
        if (!entries->stream)
            raiseErrno();
        entries_ = std::move(entries);
    }
    errno = 0;
    const dirent* entry = ::readdir(entries_->stream);
    if (!entry) {
        if (errno != 0)
            raiseErrno();
        return std::nullopt;
    }
    return DirectoryEntry(descriptor_, entry->d_name, entry->d_type);
}

std::optional<FileFacts> DirectoryHandle::lookAt(const QString& name) const
{
    struct stat info {};
    if (::fstatat(descriptor_, nativePath(name).constData(), &info, 0) != 0)
        return std::nullopt;
    return FileFacts{info.st_size, !ownerMayWrite(info)};
}

void DirectoryHandle::flushToDisk() const
{
    if (::fsync(descriptor_) != 0)
        raiseErrno();
}

FileIdentity DirectoryHandle::identity() const
{
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0)
        raiseErrno();
    return identityOf(info);
}

bool DirectoryHandle::makeCurrent() const noexcept
{
    return ::fchdir(descriptor_) == 0;
}

} // namespace teilomat
