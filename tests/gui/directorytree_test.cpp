// The directory tree.
#include "gui/directorytree.h"
#include "platform/error.h"
#include "platform/filename.h"
#include "support/testkit.h"

#include <QDir>
#include <QSignalSpy>

namespace teilomat {
namespace {

using namespace testkit;

class DirectoryTreeTest : public TempDirTest {};

TEST_F(DirectoryTreeTest, SettingItsOwnDirectoryDoesNothing)
{
    DirectoryTree tree;
    tree.showDirectory(dirPath());
    // Attached after the first showDirectory, so that only what the calls under test emit is
    // counted.
    QSignalSpy changes(&tree, &DirectoryTree::directoryChanged);
    EXPECT_FALSE(tree.setDirectory(dirPath() + QStringLiteral("/")));
    // The directories are compared in normalised form, so a trailing slash or a "." step does not
    // make a different one. The false result means that nothing changed.
    EXPECT_FALSE(tree.setDirectory(dirPath() + QStringLiteral("/./")));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DirectoryTreeTest, ChangeEntersTheDirectoryAndTellsOnce)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    DirectoryTree tree;
    tree.showDirectory(dirPath());
    QSignalSpy changes(&tree, &DirectoryTree::directoryChanged);
    EXPECT_TRUE(tree.setDirectory(path("sub")));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(tree.directory(), path("sub"));
    // The change also moves the current directory of the whole process, not just the tree.
    EXPECT_EQ(QDir::currentPath(), path("sub"));
    EXPECT_EQ(tree.lineDirectories().back(), path("sub"));
}

TEST_F(DirectoryTreeTest, DirectoryThatCannotBeEnteredRaisesAndKeepsTheTree)
{
    DirectoryTree tree;
    tree.showDirectory(dirPath());
    // Taken before the failing call, to show that the lines are not rebuilt for a directory that
    // cannot be entered.
    const QStringList lines = tree.lineDirectories();
    QSignalSpy changes(&tree, &DirectoryTree::directoryChanged);
    EXPECT_THROW(tree.setDirectory(path("missing")), IoError);
    EXPECT_EQ(tree.directory(), dirPath());
    EXPECT_EQ(tree.lineDirectories(), lines);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DirectoryTreeTest, RootTextIsASingleSlash)
{
    DirectoryTree tree;
    tree.showDirectory(QStringLiteral("/"));
    EXPECT_EQ(tree.directory(), QStringLiteral("/"));
    EXPECT_EQ(tree.lineDirectories().front(), QStringLiteral("/"));
    // Doubled slashes shrink to one and trailing ones go, giving "/tmp"; the root alone keeps its
    // slash.
    EXPECT_EQ(directoryText(QStringLiteral("//tmp//")), QStringLiteral("/tmp"));
}

} // namespace
} // namespace teilomat
