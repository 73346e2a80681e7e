#pragma once

#include "filesystem.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace teilomat {

// What one File::copyTo call moved.
struct CopyResult {
    std::int64_t copied = 0;
    // The target stored fewer bytes than it was given, with no error from
    // the system (a full device): a short write.
    bool targetFellShort = false;
    // The bytes copied, in the file layer's buffer, so a caller can look at
    // them without reading them again. Valid until the next copy on this
    // thread.
    const char* bytes = nullptr;
};

// Sees each block of a copy: its bytes, in the file layer's buffer, valid
// during the call.
using CopiedBlock = std::function<void(const char* data, std::int64_t bytes)>;

// One open file, read and written through the system's handle of it, which
// only the file layer sees. Every failing operation raises IoError; the
// destructor closes a file that is still open, so no path out of a caller
// leaks a handle.
//
// Each way of opening takes a path, or a directory and a name in it (a bare
// name, or a path relative to the directory); a relative path alone counts
// from the current directory.
class File {
public:
    // Opens an existing file for reading and writing. A read-only file (its
    // owner write bit is clear) is refused with code 5, also for root.
    static File openExisting(const QString& path);
    static File openExisting(const DirectoryHandle& directory, const QString& name);
    // Opens an existing file for reading only, so read-only files can be
    // read too: for work that changes nothing in its inputs. Only a regular
    // file is opened: a named pipe or a device (a link to one included) is
    // refused with code 5 at once, without waiting for a writer.
    static File openReadOnly(const QString& path);
    static File openReadOnly(const DirectoryHandle& directory, const QString& name);
    // Creates a file for reading and writing, or empties an existing one
    // (also through a symbolic link to it). An existing read-only file is
    // refused with code 5 and left untouched. A symbolic link that leads
    // nowhere is replaced by the new file: no file is ever created where
    // such a link points.
    static File create(const QString& path);
    static File create(const DirectoryHandle& directory, const QString& name);
    // Creates a file that must not exist yet (IoErrorKind::AlreadyExists
    // otherwise).
    static File createNew(const QString& path);
    static File createNew(const DirectoryHandle& directory, const QString& name);
    // The process's standard input or output as a File of its own: a
    // duplicate of its descriptor, so that closing the File leaves the
    // stream to the process. It may be a pipe, a terminal or a file; a
    // regular file is read or written from its position on. Named as given,
    // for the errors that concern it.
    enum class Standard { Input, Output };
    static File ofStandardStream(Standard stream, const QString& name);
    // Opens the path, links followed, for writing when it leads to a pipe or
    // a character device (a terminal, /dev/null): what a stream is written
    // to. Creates nothing; anything else is refused with code 5. Nothing,
    // without waiting, while a named pipe has no reader yet.
    static std::optional<File> openStreamForWriting(const QString& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Reads up to maxBytes; returns the number read, 0 at the end.
    std::int64_t read(char* buffer, std::int64_t maxBytes);
    // Reads up to maxBytes from the offset on, without moving the position,
    // until that many are read or the end is reached; returns the number
    // read. For readers that look at parts of a file in any order.
    std::int64_t readAt(std::int64_t offset, char* buffer, std::int64_t maxBytes) const;
    // Writes the bytes and returns how many were stored. Fewer than asked
    // means the device took no more (a full disk), reported without error.
    std::int64_t write(const char* data, std::int64_t bytes);
    // Copies up to maxBytes (at most 1 MiB a call) from this file's
    // position to the target's position; both positions move on. Returns 0
    // copied only at the end of this file. One file operation.
    CopyResult copyTo(File& target, std::int64_t maxBytes);
    // Copies the rest of this file, from its position to its end, to the
    // target's position, and returns the bytes copied. A target that stores
    // fewer bytes than it was given is full: IoError 101, as the short write
    // would otherwise leave it without them. onBlock, when given, sees each
    // block; what it raises stops the copy.
    std::int64_t copyRestTo(File& target, const CopiedBlock& onBlock = {});
    // Sets aside room for the bytes about to be written after the position,
    // so the file system allocates them in one go. Only a hint: the size
    // stays, and a file system that cannot reserve (or a full one) is left
    // to fail, if at all, on the writes themselves.
    void reserve(std::int64_t bytes) noexcept;
    // Gives back what reserve() set aside beyond the file's end, for a file
    // that ended before the bytes reserved (the last piece of a stream).
    void releaseReserved();
    std::int64_t size() const;
    std::int64_t position() const;
    // The end test: true when the position is not below the size.
    bool atEnd() const;
    // The identity of the open file: the file read or written, whatever
    // its name holds meanwhile.
    FileIdentity identity() const;
    // Gives the file the permissions of another (FileFacts::permissions):
    // its owner and group as far as the system lets the user (root may
    // give any, others only a group of their own, so for them the owner,
    // and a group not theirs, stays as it is, without error), then its mode,
    // since a change of owner may clear some of its bits.
    void setPermissions(const Permissions& permissions);
    // Starts writing the file's data, as far as written, back to the device,
    // and returns without waiting for it: a later flushToDisk then finds
    // little left to wait for, so many files written in a row reach the
    // device while the next ones are written. Only a head start: a failure
    // shows at the flush.
    void startWriteBack() noexcept;
    // From now on starts the write-back by itself, each time some MiB more
    // have been written and for the rest when the file is closed: for a
    // file that is flushed once it is complete, so the flush waits only for
    // the last bytes and the device writes while the copy goes on.
    void writeBehind() noexcept;
    // Waits until the data written so far is on the device, its own size
    // and the device's cache not included (flushFilesToDisk adds them for
    // many files at once); raises IoError.
    void waitForWriteBack();
    // Flushes the file's data to the device, waiting until the
    // medium holds it.
    void flushToDisk();
    // Takes the file's lock, exclusive and without waiting: true when taken,
    // false while another open of the file holds it, in this process or in
    // another. The lock lasts until the file is closed, and the system
    // drops it whenever the process ends, so a lock that can be taken
    // belongs to no process that still lives.
    bool tryLock();
    // Closes the file; raises when the system reports a failure.
    void close();

    // The name or path the file was opened under; every IoError of the file
    // concerns it (IoError::file).
    const QString& name() const noexcept { return name_; }

private:
    friend class ReadAhead; // waits for a stream's bytes on the handle itself

    File(int descriptor, QString name) noexcept : descriptor_(descriptor), name_(std::move(name)) {}
    void closeQuietly() noexcept;
    // The owner and group of setPermissions.
    void setOwner(std::uint32_t owner, std::uint32_t group);
    void wrote(std::int64_t bytes) noexcept;

    int descriptor_ = -1;
    QString name_;
    // Bytes written since the write-back last started; negative while the
    // file does not write behind.
    std::int64_t notWrittenBack_ = -1;
};

} // namespace teilomat
