#pragma once

#include "platform/fileidentity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include <memory>
#include <vector>

// What tests set up through the system itself, where neither Qt nor the
// standard library reaches. Every function throws std::runtime_error when
// the system refuses.
namespace teilomat::testkit {

// Makes a named pipe (FIFO): a file whose reads wait for a writer and whose
// writes wait for a reader, so a test can hold a program at a chosen point.
void makeFifo(const QString& path);

// One open end of a named pipe, opened for reading and writing, so that
// opening never waits for the other side.
class FifoEnd {
public:
    explicit FifoEnd(const QString& path);
    ~FifoEnd();
    FifoEnd(const FifoEnd&) = delete;
    FifoEnd& operator=(const FifoEnd&) = delete;

    // Up to maxBytes of what is there, waiting up to timeoutMs for the
    // first; empty when nothing came.
    QByteArray read(qint64 maxBytes, int timeoutMs);
    // Writes all the bytes.
    void write(const QByteArray& bytes);

private:
    int descriptor_;
};

// Puts a named pipe in place of this process's standard input while it
// lives, opened for reading as a shell's "< fifo" does, and the old one
// back at the end. A writer must hold the pipe open first (FifoEnd), or
// the open would wait for one.
class StandardInputFromFifo {
public:
    explicit StandardInputFromFifo(const QString& path);
    ~StandardInputFromFifo();
    StandardInputFromFifo(const StandardInputFromFifo&) = delete;
    StandardInputFromFifo& operator=(const StandardInputFromFifo&) = delete;

private:
    int saved_;
};

// A pseudo-terminal: a program whose output goes to terminalPath() sees a
// terminal, and the test reads that output from the other side.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString terminalPath() const { return terminalPath_; }
    // What the program wrote, waiting up to timeoutMs for the first byte;
    // empty when nothing came.
    QByteArray read(int timeoutMs);

private:
    int controller_ = -1;
    int terminal_ = -1;
    QString terminalPath_;
};

// Sends the process the interrupt signal, as Ctrl+C on its terminal does.
void interruptProcess(qint64 processId);

// Lets this process write files of at most so many bytes while it lives, so
// a write takes fewer bytes than it is given, the way a full device does.
// The limit's signal is ignored meanwhile through the platform layer.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> previous_;
};

// The two halves of a file-size limit, for a child process that sets them
// up as a program's start finds them: the limit's signal back to its
// default, which ends the process, and the limit itself, for good.
void restoreDefaultFileSizeLimitSignal();
void limitFileSizes(qint64 bytes);

// Takes every free file descriptor while it lives, as when the process has
// too many files open. The descriptor limit is lowered meanwhile, so that
// there are not too many to take.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp();
    ~DescriptorsUsedUp();
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    qint64 previousLimit_ = 0;
    std::vector<int> taken_;
};

// Ends this process by its alarm signal unless the guard has gone within so
// many seconds, so that a test caught waiting fails at once instead of
// after the test run's time limit.
class AlarmGuard {
public:
    explicit AlarmGuard(unsigned seconds);
    ~AlarmGuard();
    AlarmGuard(const AlarmGuard&) = delete;
    AlarmGuard& operator=(const AlarmGuard&) = delete;
};

// What the system tells of another process of this user: its current
// directory, by its bytes (empty when the system cannot tell), and whether
// it ignores the file-size limit's signal.
QByteArray currentDirectoryOfProcess(qint64 processId);
bool ignoresFileSizeLimitSignal(qint64 processId);

// True when the paths lie on two file systems (two devices); false when
// they share one, and when either cannot be examined.
bool onDifferentFileSystems(const QString& first, const QString& second);

// True when this process runs as root, which may give a file any owner.
bool runsAsRoot();
// Gives the file of the path this owner and group (chown, a link followed).
void changeOwner(const QString& path, std::uint32_t owner, std::uint32_t group);
// The permissions of these permission bits (mode & 07777), owner and
// group, for File::setPermissions.
Permissions permissionsFor(std::uint32_t mode, std::uint32_t owner, std::uint32_t group);
// Makes this process, run as root, that user and group for good: for a
// child process that checks what an ordinary user may.
void becomeUser(std::uint32_t user, std::uint32_t group);

// The system calls of the file list's "nur Splitt" test in a bare loop, for
// the benchmark's floor: for each name (its bytes) in the directory, a look
// at it and, for a regular file the owner may write that is larger than
// the size, an open for reading and writing, a look at the open file and
// its close. Returns how many opened.
int openWritableFilesLargerThan(const QByteArray& directory, const QList<QByteArray>& names, std::int64_t size);

} // namespace teilomat::testkit
