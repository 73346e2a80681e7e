#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace teilomat::testing {

// A fresh temporary directory that is the current directory for the test's
// lifetime; the previous current directory comes back afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const;
    QString dirPath() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Writes the bytes to the file, replacing it; throws on failure.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);
// Deterministic pseudo-random bytes.
QByteArray randomBytes(qint64 size, unsigned seed = 1);
// Clears (or sets) the owner write bit, the read-only attribute here.
void setReadOnly(const QString& path, bool readOnly = true);
// Number of descriptors this process has open.
int openDescriptorCount();
// The code of the IoError that the operation raises; 0 when it raises none.
int ioErrorCodeOf(const std::function<void()>& operation);
// The files of the current directory, hidden ones included, sorted by name.
QStringList filesInCurrentDirectory();

// For names that are not valid UTF-8: the POSIX calls on byte paths, so no
// decoding stands between a test and the disk. Each throws on failure.
void writeRawFile(const QByteArray& path, const QByteArray& bytes);
QByteArray readRawFile(const QByteArray& path);
void makeRawDirectory(const QByteArray& path);
// The entries of the directory, "." and ".." left out, sorted bytewise.
QList<QByteArray> rawEntries(const QByteArray& directory = ".");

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
    // Writes all the bytes; throws on failure.
    void write(const QByteArray& bytes);

private:
    int descriptor_;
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

// Sends the signal to the process.
void sendSignal(qint64 processId, int signalNumber);

// Lets this process write files of at most so many bytes while it lives, so
// a write takes fewer bytes than it is given, the way a full device does.
// The limit's signal is ignored meanwhile through the platform layer.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    struct sigaction previousAction_ {};
};

} // namespace teilomat::testing
