#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace teilomat::testkit {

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

} // namespace teilomat::testkit
