#include "tempdirtest.h"

#include "platform/filename.h"

namespace teilomat::testkit {
namespace {

std::filesystem::path bytePath(const QString& path)
{
    return std::filesystem::path(encodeFileName(path).toStdString());
}

} // namespace

TempDirTest::TempDirTest() = default;

TempDirTest::TempDirTest(const QString& baseDirectory) : dir_(baseDirectory + QStringLiteral("/teilomat-XXXXXX")) {}

void TempDirTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // QTemporaryDir reads the names inside as text and cannot remove those
    // that are not UTF-8; the directory is removed by its bytes instead.
    dir_.setAutoRemove(false);
    // Entered and left by bytes, so a directory named in any encoding
    // comes back as it was.
    std::error_code failure;
    previous_ = std::filesystem::current_path(failure);
    ASSERT_FALSE(failure) << failure.message();
    std::filesystem::current_path(bytePath(dir_.path()), failure);
    ASSERT_FALSE(failure) << failure.message();
    handle_.emplace(dir_.path());
}

void TempDirTest::TearDown()
{
    handle_.reset();
    std::error_code failure;
    std::filesystem::current_path(previous_, failure);
    EXPECT_FALSE(failure) << "cannot go back to " << previous_ << ": " << failure.message();
    const std::filesystem::path directory = bytePath(dir_.path());
    // Read-only files and directories must not keep the cleanup from working.
    // Links are left alone: a broken one has nothing to change.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        if (!entry.is_symlink())
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
    }
    std::filesystem::remove_all(directory, failure);
    EXPECT_FALSE(failure) << "cannot remove " << directory << ": " << failure.message();
}

QString TempDirTest::path(const QString& name) const
{
    return dir_.filePath(name);
}

} // namespace teilomat::testkit
