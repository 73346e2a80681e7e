#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace teilomat {

// True when a file that is not a directory exists under the path.
bool fileExists(const QString& path);

// What makes a file the same file under every name: its device and inode.
// A hard link or a symbolic link to a file has that file's identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file of the path, or nothing when there is none.
std::optional<FileIdentity> fileIdentity(const QString& path);

// Deletes a file. Never raises: a file that cannot be deleted stays, and the
// result tells whether it went.
bool deleteFile(const QString& path) noexcept;

// Moves a file to a new path; never replaces a file that exists there.
// Raises IoError when the move fails; the source is then left as it was.
void moveFileNoReplace(const QString& from, const QString& to);

// Makes the path the process's current directory; raises IoError.
void setCurrentDirectory(const QString& path);
// The process's current directory, decoded as every file name is; raises
// IoError when the system cannot tell it (it has been removed).
QString currentDirectory();

// Flushes the directory entry of the path's directory to the device, so
// that files created there survive a crash.
void flushDirectoryOf(const QString& path);

// Encodes a path for the POSIX calls, byte for byte as decodeFileName read
// it (filename.h).
QByteArray nativePath(const QString& path);

} // namespace teilomat
