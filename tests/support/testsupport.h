#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

} // namespace teilomat::testing
