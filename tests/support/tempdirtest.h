#pragma once

#include "platform/directoryhandle.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace teilomat::testkit {

// A fresh temporary directory that is the current directory for the test's
// lifetime, and held open for the operations that take a directory; the
// previous current directory comes back afterwards.
class TempDirTest : public ::testing::Test {
protected:
    // The directory lies in the system's temporary directory.
    TempDirTest();
    // The directory lies in baseDirectory, for tests that need a file
    // system of their own kind there (memory, say).
    explicit TempDirTest(const QString& baseDirectory);

    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const;
    QString dirPath() const { return dir_.path(); }
    const DirectoryHandle& dirHandle() const { return *handle_; }

private:
    QTemporaryDir dir_;
    std::optional<DirectoryHandle> handle_;
    std::filesystem::path previous_;
};

} // namespace teilomat::testkit
