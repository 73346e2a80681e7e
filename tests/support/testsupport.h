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
