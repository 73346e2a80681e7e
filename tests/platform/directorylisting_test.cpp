#include "platform/directorylisting.h"
#include "platform/error.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace teilomat {
namespace {

using testing::writeFile;

class DirectoryListingTest : public testing::TempDirTest {};

int codeOfListing(const QString& directory)
{
    return testing::ioErrorCodeOf([&] { listPlainFiles(directory); });
}

TEST_F(DirectoryListingTest, ListsVisibleRegularFilesSortedWithoutRegardToCase)
{
    for (const char* name : {"beta", "Alpha", "alpha2", "Gamma", "delta.S01", "a", "B", ".hidden", "Ölkanne"})
        writeFile(path(name), "x");
    ASSERT_TRUE(QDir(dirPath()).mkdir("Directory"));
    ASSERT_TRUE(QDir(dirPath()).mkdir(".hiddendir"));
    ASSERT_EQ(::symlink("beta", QFile::encodeName(path("link-to-file")).constData()), 0);
    ASSERT_EQ(::symlink("Directory", QFile::encodeName(path("link-to-dir")).constData()), 0);
    ASSERT_EQ(::symlink("missing", QFile::encodeName(path("broken-link")).constData()), 0);

    EXPECT_EQ(listPlainFiles(dirPath()),
              (QStringList{"a", "Alpha", "alpha2", "B", "beta", "delta.S01", "Gamma", "link-to-file", "Ölkanne"}));
    // The fixture's clean-up follows links and cannot pass a broken one.
    ::unlink(QFile::encodeName(path("broken-link")).constData());
}

TEST_F(DirectoryListingTest, NamesThatDifferOnlyInCaseKeepAFixedOrder)
{
    for (const char* name : {"readme", "README", "ReadMe"})
        writeFile(path(name), "x");
    EXPECT_EQ(listPlainFiles(dirPath()), (QStringList{"README", "ReadMe", "readme"}));
}

TEST_F(DirectoryListingTest, EmptyDirectoryGivesAnEmptyListing)
{
    EXPECT_TRUE(listPlainFiles(dirPath()).isEmpty());
}

TEST_F(DirectoryListingTest, DirectoryThatCannotBeReadRaises)
{
    writeFile(path("file"), "x");
    EXPECT_EQ(codeOfListing(path("missing")), 2);
    EXPECT_EQ(codeOfListing(path("file")), 3);
}

} // namespace
} // namespace teilomat
