#include "tempdirtest.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace teilomat::testkit {

void TempDirTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // QTemporaryDir reads the names inside as text and cannot remove those
    // that are not UTF-8; the directory is removed by its bytes instead.
    dir_.setAutoRemove(false);
    previous_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
}

void TempDirTest::TearDown()
{
    QDir::setCurrent(previous_);
    const std::filesystem::path directory(QFile::encodeName(dir_.path()).toStdString());
    // Read-only files and directories must not keep the cleanup from working.
    // Links are left alone: a broken one has nothing to change.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (!entry.is_symlink())
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
    std::error_code failure;
    std::filesystem::remove_all(directory, failure);
    EXPECT_FALSE(failure) << "cannot remove " << directory << ": " << failure.message();
}

QString TempDirTest::path(const QString& name) const
{
    return dir_.filePath(name);
}

} // namespace teilomat::testkit
