#pragma once

#include "fileidentity.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace teilomat {

// What a look at a name shows without opening its file.
struct FileFacts {
    std::int64_t size = 0;
    // The owner write bit is clear: the file layer opens it for reading only.
    bool readOnly = false;
};

// One entry of a directory as a DirectoryHandle reads it; valid until the
// handle reads the next one.
class DirectoryEntry {
public:
    enum class Type { RegularFile, Directory, Other };

    // The entry's name: the file system's bytes, decodeFileName reads them.
    const char* name() const noexcept { return name_; }
    // What the name leads to, a symbolic link followed; Other also when it
    // cannot be told. The type mostly comes with the entry itself; only
    // links and file systems that do not report it cost a look-up.
    Type type() const noexcept;

private:
    friend class DirectoryHandle;
    DirectoryEntry(int directory, const char* name, unsigned char reportedType) noexcept
        : directory_(directory), name_(name), reportedType_(reportedType)
    {
    }

    int directory_;
    const char* name_;
    unsigned char reportedType_;
};

// A directory held open by its descriptor and closed when the handle ends,
// so no way out of a caller leaks it. Looks at names in it need no walk
// along the whole path.
class DirectoryHandle {
public:
    // Opens the directory for reading; raises IoError, also for a directory
    // that may be entered but not read.
    explicit DirectoryHandle(const QString& path);
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;
    ~DirectoryHandle();

    // The next entry, "." and ".." included, or nothing after the last one.
    // Raises IoError when the entries cannot be read.
    std::optional<DirectoryEntry> nextEntry();
    // The facts of the file that the name leads to in this directory, a
    // symbolic link followed; nothing when it cannot be looked at (gone).
    std::optional<FileFacts> lookAt(const QString& name) const;
    // Flushes the directory's entries to the device (fsync), so that files
    // created in it survive a crash; raises IoError.
    void flushToDisk() const;
    // The identity of the directory held open; raises IoError.
    FileIdentity identity() const;
    // Makes this directory the process's current one, even when its path has
    // changed meanwhile; false when the system refuses.
    bool makeCurrent() const noexcept;

private:
    // The reading of the entries, begun by the first nextEntry.
    struct EntryStream;

    int descriptor_;
    std::unique_ptr<EntryStream> entries_;
};

} // namespace teilomat
