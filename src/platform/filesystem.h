#pragma once

#include "directoryhandle.h"
#include "fileidentity.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace teilomat {

// Files by their names. Each operation takes a path, or a directory and a
// name in it (a bare name, or a path relative to the directory), as File's
// ways of opening do; a relative path alone counts from the current
// directory. The engine names its files in a directory it is given.

// True when a file that is not a directory exists under the path, a
// symbolic link that leads nowhere included (a link to a directory counts
// as the directory). Raises IoError when the system cannot tell.
bool fileExists(const QString& path);
bool fileExists(const DirectoryHandle& directory, const QString& name);

// True when the path leads to anything at all: a file, a directory, a
// device, a symbolic link followed. A look that fails reads as false.
bool pathExists(const QString& path);

// The identity of the file of the path, or nothing when there is none.
// Raises IoError when the system cannot tell.
std::optional<FileIdentity> fileIdentity(const QString& path);
std::optional<FileIdentity> fileIdentity(const DirectoryHandle& directory, const QString& name);

// The size of the file of the path, a symbolic link followed. Needs no
// access to the file itself, so a read-only file is measured too. Raises
// IoError, also when there is no file (2). Opens nothing, so a named pipe
// cannot make it wait for a writer.
std::int64_t fileSize(const QString& path);
std::int64_t fileSize(const DirectoryHandle& directory, const QString& name);

// True when the file of the name opens for reading and writing and is a
// regular file that is not read-only (also for root): the open is made and
// closed at once, nothing else. The file list's test of a file the user may
// split; cheap, since the name is looked up in the directory held open.
// Never raises and never waits (a named pipe is opened without waiting and
// reads false); a caller that must open nothing but a regular file looks
// at the name first (DirectoryHandle::lookAt).
bool opensForReadingAndWriting(const DirectoryHandle& directory, const QString& name) noexcept;

// Deletes a file. A read-only file stays (owner write bit clear, also for
// root; a symbolic link itself is never read-only), and so does one that
// cannot be deleted. Never raises: the result tells whether it went.
bool deleteFile(const QString& path) noexcept;
bool deleteFile(const DirectoryHandle& directory, const QString& name) noexcept;

enum class DeletionResult {
    Deleted,
    Replaced, // the name leads to another file now; it stays
    ReadOnly, // it stays, as deleteFile keeps it
    Failed,   // already gone, or the system refused
};

// Deletes the file of the path only while the name still leads to the file
// of that identity (the file an action has read) and that file is not
// read-only; otherwise the name keeps its file, and the result says why.
// Never raises.
DeletionResult deleteFileIfStill(const QString& path, const FileIdentity& identity) noexcept;
DeletionResult deleteFileIfStill(const DirectoryHandle& directory, const QString& name,
                                 const FileIdentity& identity) noexcept;

// deleteFile and deleteFileIfStill for a file the program made itself (a
// run's hidden file, or one a run gave its name and now takes back), which
// goes whatever its mode: the read-only rule keeps the user's files, and a
// file of ours that took a read-only mode from another (a rebuilt piece, a
// joined file over an old one) is still ours to remove. Never ReadOnly.
bool deleteOwnFile(const DirectoryHandle& directory, const QString& name) noexcept;
DeletionResult deleteOwnFileIfStill(const DirectoryHandle& directory, const QString& name,
                                    const FileIdentity& identity) noexcept;

// Moves a file to a new path; never replaces a file that exists there.
// Raises IoError when the move fails (AlreadyExists when a file is there); the
// source is then left as it was.
void moveFileNoReplace(const QString& from, const QString& to);
void moveFileNoReplace(const DirectoryHandle& fromDirectory, const QString& from, const DirectoryHandle& toDirectory,
                       const QString& to);

// Gives the file the new name, replacing a file that stands under it (the
// other names of that file, hard links, keep its old content). Raises
// IoError; the file then keeps its old name.
void renameReplacing(const DirectoryHandle& fromDirectory, const QString& from, const DirectoryHandle& toDirectory,
                     const QString& to);

// The path of the file the path leads to, every symbolic link resolved;
// nothing when it leads nowhere.
std::optional<QString> resolvedPath(const QString& path);

// Replaces the whole content of the file of the path, all or nothing: the
// bytes go into a new file beside it, which is flushed to the device and
// renamed over the old one; then the directory is flushed. A crash, a full
// disk or any other failure up to the rename leaves the old file as it was
// (or no file, where there was none) and no temporary file behind; a flush
// of the directory that fails after it raises with the new content in
// place. A symbolic link stays
// a link: the file it leads to is replaced (a link that leads nowhere gives
// way to the new file). The new file keeps the old one's permissions and,
// where the system lets, its owner. A read-only file or directory (owner
// write bit clear, also for root) or one the user may not write is refused
// with code 5. Raises IoError.
void replaceFileContent(const QString& path, const QByteArray& content);

// Makes the path the process's current directory; raises IoError.
void setCurrentDirectory(const QString& path);
// The process's current directory, decoded as every file name is; raises
// IoError when the system cannot tell it (it has been removed).
QString currentDirectory();

// The path from the root: a relative path counts from the current
// directory; ".", ".." and repeated slashes are resolved in the text, as
// QDir::cleanPath does. Raises IoError when the current directory cannot be
// told.
QString absolutePath(const QString& path);
// The same, a relative path counting from the directory of that path.
QString absolutePath(const QString& path, const QString& fromDirectory);

// The path of a name (or a relative path) in the directory of that path:
// the directory, "/" and the name, the one way every front end joins them.
// In the root "/" this gives "//name", which still names the file there;
// the window's texts show it so.
QString pathIn(const QString& directory, const QString& name);

// The path of the running program's executable file, read from the system
// without loss (links resolved), so the directory beside it is found under
// any name; Qt's answer where the system cannot tell.
QString executablePath();

// Flushes the directory entry of the path's directory to the device, so
// that files created there survive a crash.
void flushDirectoryOf(const QString& path);

// Flushes the files of these names in the directory to the device, data
// and size, as File::flushToDisk does for one. For several, each file's
// write-back is waited for, so that a failure names its file, and then the
// file system commits once for all of them (syncfs): one flush of the
// device's cache instead of one a file, which on most devices costs more
// than the writing itself. The directory's entries still need their own
// flush. Raises IoError, concerning the name where it is one file's.
void flushFilesToDisk(const DirectoryHandle& directory, const QStringList& names);

// Writes what every file system holds back to its device, so that
// timed runs of a benchmark start alike.
void flushAllFileSystems();

// Makes a write beyond the process's file-size limit fail with EFBIG, which
// reads as a full device, instead of ending the process with SIGXFSZ.
// Called once at the start of a program.
void ignoreFileSizeLimitSignal();

// Makes a write to a pipe whose reader has gone fail
// (IoErrorKind::BrokenPipe), which the writer reports, instead of ending the
// process with SIGPIPE. Called once at the start of a program.
void ignoreBrokenPipeSignal();

// True when the path, links followed, leads to a pipe or a character
// device (a terminal, /dev/null): a stream rather than a file
// (/dev/stdout into a pipe). False for anything else, and where nothing is.
bool leadsToStream(const QString& path);

// Encodes a path for the system's calls, byte for byte as decodeFileName read
// it (filename.h).
QByteArray nativePath(const QString& path);

} // namespace teilomat
