// The file browser: directory changes, the refresh, the list click, the
// selection summary, the filter and the block-size choice.
#include "windowfixture.h"

#include "blockfiles/blocksize.h"
#include "gui/directorytree.h"
#include "gui/drivebox.h"
#include "platform/filename.h"
#include "platform/filesystem.h"
#include "platform/testing/systemaids.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <string>

namespace teilomat {
namespace {

using namespace testkit;

// Gives the tests six small files and access to the directory tree. The window is not started
// here, because a test first writes the settings it is to start with.
class BrowsingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // A file holds its own name, 5 bytes, which is where the sizes in the summaries below come
        // from. The names are in sorted order, so row 0 is a.txt and row 5 is f.txt.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
            writeFile(path(name), name);
    }

    DirectoryTree* tree() const { return control<DirectoryTree>("dirlb"); }

    // Enters a directory the way a user does, by its line in the tree. A failed ASSERT leaves just
    // this helper, so the calling test still goes on to its own checks.
    void doubleClickTreeLine(const QString& directory)
    {
        // indexOf() gives -1 for a directory that the tree does not show.
        const int row = int(tree()->lineDirectories().indexOf(directory));
        ASSERT_GE(row, 0) << directory.toStdString();
        const QPoint centre = tree()->visualItemRect(tree()->item(row)).center();
        // The centre of a line scrolled out of view lies outside the viewport, and the clicks
        // would not reach it.
        ASSERT_TRUE(tree()->viewport()->rect().contains(centre));
        // As from the desktop: a click, then the second press as a double click.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
};

TEST_F(BrowsingTest, PositionsTwoAndFiveFillTheRenameFieldWithFive)
{
    writeSettingsHere();
    start();
    // Rows count from 0, so 1 and 4 are the second and the fifth entry. Both orders give e.txt:
    // the position in the list decides, not which entry was selected last.
    for (const QList<int>& order : {QList<int>{1, 4}, QList<int>{4, 1}}) {
        selectRows(order);
        EXPECT_EQ(renameText(), QStringLiteral("e.txt"));
        EXPECT_EQ(window_->renameSource(), QStringLiteral("e.txt"));
        EXPECT_TRUE(selectionButtonsEnabled());
    }
}

TEST_F(BrowsingTest, CtrlClickLeavingNothingSelectedChangesNothing)
{
    writeSettingsHere();
    start();
    clickButton("udb");
    clickRow(2);
    ASSERT_EQ(renameText(), QStringLiteral("c.txt"));
    // Differs from the name of the entry, so that refilling the field would show.
    control<QLineEdit>("rne")->setText(QStringLiteral("typed"));
    // Ctrl and a click on the selected entry take it out of the selection. The field and the
    // buttons then stay as they were instead of being reset.
    clickRow(2, Qt::ControlModifier);
    EXPECT_TRUE(fileList()->selectedItems().isEmpty());
    EXPECT_EQ(renameText(), QStringLiteral("typed"));
    EXPECT_TRUE(selectionButtonsEnabled());
}

TEST_F(BrowsingTest, OnlyTheUsersSelectionChangesFillTheRenameField)
{
    writeSettingsHere();
    start();
    clickButton("udb");
    // A selection made by the program, without mouse or key, must leave the field and the buttons
    // alone.
    fileList()->item(3)->setSelected(true);
    EXPECT_EQ(renameText(), QString());
    EXPECT_FALSE(selectionButtonsEnabled());

    fileList()->setFocus();
    // Row 0 is merely the starting point; the Down key then moves on to row 1, b.txt.
    fileList()->setCurrentRow(0);
    QTest::keyClick(fileList(), Qt::Key_Down);
    EXPECT_EQ(renameText(), QStringLiteral("b.txt"));
    EXPECT_TRUE(selectionButtonsEnabled());
    // Keyboard selection writes no summary.
    EXPECT_EQ(status(), QString());
}

TEST_F(BrowsingTest, MouseReleaseWritesTheSelectionSummary)
{
    // One byte above the floppy block size of 1,457,644, so the file needs two pieces, of
    // 1,457,152 and 493 bytes.
    writeFile(path("big.bin"), QByteArray(1457645, 'x'));
    writeSettingsHere();
    start();
    // Looked up by name, because big.bin sorts between b.txt and c.txt and shifts the rows after
    // it.
    const int big = int(visibleNames().indexOf("big.bin"));
    clickRow(big);
    EXPECT_EQ(status(), QStringLiteral(" Dateigrösse 1457645 Bytes ==> 2 Teile"));
    // With two entries the summary gives the sum, 1457645 + 5 = 1457650, and no number of pieces.
    clickRow(0, Qt::ControlModifier);
    EXPECT_EQ(status(), QStringLiteral(" Dateigrössen gesamt 1457650 Bytes"));
    // Any button released over the list writes it, also the right one,
    // which selects nothing: the selection of both entries stays.
    setStatus(QStringLiteral("other"));
    // The selection does not change below, so the typed text must survive; a refill would replace
    // it.
    control<QLineEdit>("rne")->setText(QStringLiteral("typed"));
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        clickRow(big, Qt::NoModifier, button);
        EXPECT_EQ(status(), QStringLiteral(" Dateigrössen gesamt 1457650 Bytes"));
        EXPECT_EQ(fileList()->selectedItems().size(), 2);
        EXPECT_EQ(renameText(), QStringLiteral("typed"));
    }
}

TEST_F(BrowsingTest, SummaryOfAVanishedFileIsReportedAndTheStatusStays)
{
    writeSettingsHere();
    start();
    clickRow(0);
    ASSERT_EQ(status(), QStringLiteral(" Dateigrösse 5 Bytes ==> 1 Teile"));
    // The list is not refreshed, so row 1 still shows b.txt. The missing file is noticed when the
    // click asks for its size.
    QFile::remove(path("b.txt"));
    clickRow(1);
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Datei nicht gefunden"}));
    // Still the summary of a.txt from the first click: the failed one neither clears nor replaces
    // it.
    EXPECT_EQ(status(), QStringLiteral(" Dateigrösse 5 Bytes ==> 1 Teile"));
}

TEST_F(BrowsingTest, UpdateResetsFieldButtonsAndStatusAlsoInTheSameDirectory)
{
    writeSettingsHere();
    start();
    clickRow(0);
    ASSERT_FALSE(status().isEmpty());
    writeFile(path("new.txt"), "n");
    clickButton("udb");
    EXPECT_EQ(renameText(), QString());
    EXPECT_FALSE(selectionButtonsEnabled());
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(visibleNames().contains("new.txt"));
    // The rename source outlives the refresh, although the field itself is empty now.
    EXPECT_EQ(window_->renameSource(), QStringLiteral("a.txt"));
    // Button1 does not depend on a selection, unlike the buttons checked above.
    EXPECT_TRUE(control<QPushButton>("Button1")->isEnabled());
}

TEST_F(BrowsingTest, RefreshOfAVanishedDirectoryStopsAtOnce)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    writeFile(path("sub/x.txt"), "x");
    // Starts in sub, so that the directory on show can be deleted while the test's own stays.
    writeSettingsHere({{"dir", path("sub")}});
    start();
    clickRow(0);
    const QString summary = status();
    ASSERT_TRUE(QDir(path("sub")).removeRecursively());
    // The directory cannot be read, and the refresh gives up before it resets anything: the list,
    // the field, the buttons and the status keep what they had.
    clickButton("udb");
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Datei nicht gefunden"}));
    EXPECT_EQ(visibleNames(), QStringList({"x.txt"}));
    EXPECT_EQ(renameText(), QStringLiteral("x.txt"));
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(status(), summary);
}

TEST_F(BrowsingTest, TreeShowsThePathThenTheSortedSubdirectories)
{
    // Created out of order, so that the sorting has something to do. The name with the leading dot
    // must not appear.
    for (const char* name : {"zeta", "Alpha", "beta", ".hidden"})
        ASSERT_TRUE(QDir(dirPath()).mkdir(name));
    writeSettingsHere();
    start();
    QStringList expected{"/"};
    QString walked;
    // Builds the lines of the path from the root down: /a/b gives /, /a and /a/b.
    for (const QString& part : dirPath().split('/', Qt::SkipEmptyParts)) {
        walked += '/' + part;
        expected.append(walked);
    }
    expected += {path("Alpha"), path("beta"), path("zeta")};
    EXPECT_EQ(tree()->lineDirectories(), expected);
}

TEST_F(BrowsingTest, DoubleClickInTheTreeEntersAndRefreshes)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    writeFile(path("sub/inner.txt"), "i");
    writeSettingsHere();
    start();
    clickRow(0);
    // A single click only marks the line.
    const int row = int(tree()->lineDirectories().indexOf(path("sub")));
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualItemRect(tree()->item(row)).center());
    EXPECT_EQ(treeDirectory(), dirPath());
    EXPECT_EQ(tree()->currentRow(), row);

    doubleClickTreeLine(path("sub"));
    EXPECT_EQ(treeDirectory(), path("sub"));
    // The working directory of the process moves along with the tree.
    EXPECT_EQ(QDir::currentPath(), path("sub"));
    EXPECT_EQ(visibleNames(), QStringList({"inner.txt"}));
    EXPECT_EQ(renameText(), QString());
    EXPECT_FALSE(selectionButtonsEnabled());

    // Enter on a marked line enters it as well: back up to the parent.
    tree()->setFocus();
    // The parent is among the lines, because the tree shows the whole path above the
    // subdirectories.
    tree()->setCurrentRow(int(tree()->lineDirectories().indexOf(dirPath())));
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_EQ(treeDirectory(), dirPath());
    // The six files are back; the directory sub is not counted among them.
    EXPECT_EQ(visibleNames().size(), 6);
}

TEST_F(BrowsingTest, DirectoryNamedInLatin1IsEnteredFromTheTreeAndListed)
{
    // The byte 0xF6 is an ö in Latin-1, but followed by a plain letter it is not valid UTF-8. An
    // ordinary conversion to QString would lose it, so the name has to pass through
    // encodeFileName() and decodeFileName().
    const QByteArray koeln = encodeFileName(dirPath()) + "/K\xF6ln";
    makeRawDirectory(koeln);
    writeRawFile(koeln + "/M\xFCll.bin", "m");
    writeSettingsHere();
    start();
    doubleClickTreeLine(decodeFileName(koeln));
    // Compared as bytes, because the name on disk must come back exactly and not just look alike
    // as text.
    EXPECT_EQ(encodeFileName(treeDirectory()), koeln);
    EXPECT_EQ(encodeFileName(currentDirectory()), koeln);
    ASSERT_EQ(visibleNames().size(), 1);
    EXPECT_EQ(encodeFileName(visibleNames().front()), "M\xFCll.bin");
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(BrowsingTest, DirectoryThatCannotBeEnteredKeepsThePreviousOne)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    writeSettingsHere();
    start();
    clickRow(0);
    // Deleted after the tree was built, so its line is still there to be double-clicked.
    ASSERT_TRUE(QDir(dirPath()).rmdir("sub"));
    doubleClickTreeLine(path("sub"));
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Datei nicht gefunden"}));
    // Tree, working directory, field and list all stay with the previous directory, so they still
    // agree with one another.
    EXPECT_EQ(treeDirectory(), dirPath());
    EXPECT_EQ(QDir::currentPath(), dirPath());
    EXPECT_EQ(renameText(), QStringLiteral("a.txt"));
    EXPECT_EQ(visibleNames().size(), 6);
}

// With every free file descriptor taken, as when the process has too many
// files open, a directory can still be entered, but no longer be read.
TEST_F(BrowsingTest, DirectoryThatCannotBeReadIsNotEntered)
{
#ifdef TEILOMAT_SANITIZE
    // The type check of UndefinedBehaviorSanitizer opens a pipe to test that
    // an object's memory can be read; with no descriptor left it reports a
    // sound object as broken.
    GTEST_SKIP() << "the sanitizers need free file descriptors themselves";
#endif
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    // The same name with other content, so that a deletion in the wrong directory would be
    // noticed.
    writeFile(path("sub/a.txt"), "namesake");
    writeSettingsHere();
    start();
    clickRow(0);
    ASSERT_EQ(renameText(), QStringLiteral("a.txt"));
    {
        // Holds the descriptors just for the double click. The block ends before the checks, which
        // open files and directories themselves.
        DescriptorsUsedUp noneLeft;
        doubleClickTreeLine(path("sub"));
    }
    EXPECT_EQ(dialogs_.texts("report"), QStringList({"Zu viele geöffnete Dateien"}));
    EXPECT_EQ(treeDirectory(), dirPath());
    // The working directory must not stay in sub, or an action on a listed name could reach the
    // namesake there.
    EXPECT_EQ(QDir::currentPath(), dirPath());
    EXPECT_EQ(visibleNames().size(), 6);
    EXPECT_TRUE(selectionButtonsEnabled());
    // The list still shows this directory, and so the actions work here: the
    // selected a.txt goes, not its namesake in the directory that was refused.
    clickButton("killb");
    EXPECT_FALSE(QFile::exists(path("a.txt")));
    EXPECT_EQ(readFile(path("sub/a.txt")), QByteArray("namesake"));
}

TEST_F(BrowsingTest, ChoosingTheRootDriveEntersTheRoot)
{
    writeSettingsHere();
    start();
    auto* drives = control<DriveBox>("dcb");
    ASSERT_GT(drives->count(), 0);
    // Index 0 is used below, so it has to be the root.
    ASSERT_EQ(drives->mountPaths().front(), QStringLiteral("/"));
    // Stands for the user's choice of the first entry, without opening the box.
    emit drives->activated(0);
    EXPECT_EQ(treeDirectory(), QStringLiteral("/"));
    EXPECT_EQ(QDir::currentPath(), QStringLiteral("/"));
}

TEST_F(BrowsingTest, FilterButtonsRefreshOnlyWhenTurnedOn)
{
    writeFile(path("film-mpg.s0"), "0");
    writeFile(path("big.bin"), QByteArray(1457645, 'x'));
    writeSettingsHere();
    start();
    clickRow(0);
    const QString summary = status();
    // dallerb is on from the start. Clicking it again is no change of filter, so the selection and
    // the summary survive.
    control<QRadioButton>("dallerb")->click();
    EXPECT_EQ(status(), summary);
    EXPECT_EQ(fileList()->selectedItems().size(), 1);

    // Here the filter does change: the refresh clears the status and leaves the one file with the
    // name of a piece.
    control<QRadioButton>("dmergerb")->click();
    EXPECT_EQ(visibleNames(), QStringList({"film-mpg.s0"}));
    EXPECT_EQ(status(), QString());
    // big.bin is one byte larger than the block size; the other files hold a few bytes at most.
    control<QRadioButton>("dsplittrb")->click();
    EXPECT_EQ(visibleNames(), QStringList({"big.bin"}));
    EXPECT_FALSE(control<QRadioButton>("dmergerb")->isChecked());
}

// "nur Splitt" lists the files larger than the block size that open for
// writing: a read-only one, one exactly as large as the block size, and one
// that is gone by the time the list is built are left out.
TEST_F(BrowsingTest, OnlySplitListsTheWritableFilesLargerThanTheBlockSize)
{
    // In name order the three files to be left out lie between two that must be listed, so
    // building the list has to go on past them.
    const struct {
        const char* name;
        qint64 size;
    } files[] = {{"big.bin", FloppyBlockSize + 1},
                 {"exact.bin", FloppyBlockSize},
                 {"gone.bin", 2 * FloppyBlockSize},
                 {"locked.bin", 2 * FloppyBlockSize},
                 {"zbig.bin", 3 * FloppyBlockSize}};
    for (const auto& file : files) {
        // resize() sets the size without writing content, so files of several megabytes are made
        // quickly.
        QFile sparse(path(file.name));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(file.size));
    }
    setReadOnly(path("locked.bin"));
    writeSettingsHere();
    start();
    // It has to be listed before the filter changes, or its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(visibleNames().contains("gone.bin"));
    // Another program deletes gone.bin once the directory has been read,
    // before the list is built from what was read.
    bool deleted = false;
    // The first row to go into the list marks the moment: the reading is over and the building has
    // begun.
    QObject::connect(control<QListWidget>("flb")->model(), &QAbstractItemModel::rowsInserted, [&] {
        // Deletes once. A second remove() would fail and set the flag back to false.
        if (!deleted)
            deleted = QFile::remove(path("gone.bin"));
    });
    QTest::mouseClick(control<QRadioButton>("dsplittrb"), Qt::LeftButton);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(visibleNames(), QStringList({"big.bin", "zbig.bin"}));
}

// The radio buttons that are on, among the five of both groups.
QStringList radioButtonsOn(const QWidget& window)
{
    QStringList on;
    // The two block-size buttons come first, then the three filter buttons. Expected lists have to
    // keep this order to compare equal.
    for (const char* name : {"diskrb", "fbrb", "dallerb", "dsplittrb", "dmergerb"}) {
        if (window.findChild<QRadioButton*>(QLatin1String(name))->isChecked())
            on.append(QLatin1String(name));
    }
    return on;
}

TEST_F(BrowsingTest, ClickingTheRadioButtonThatIsOnKeepsItOnAndRunsNothing)
{
    // A case gives the settings, the buttons they turn on and the filter line expected in the file
    // after closing. With disksize=0 neither block-size button is on, so one button is left to
    // click.
    const struct {
        SettingsLines settings;
        QStringList on;
        const char* savedFilter;
    } cases[] = {
        {{}, {"diskrb", "dallerb"}, "filemode=0"},
        {{{"freierblock", "1"}, {"filemode", "1"}}, {"fbrb", "dsplittrb"}, "filemode=1"},
        {{{"filemode", "2"}}, {"diskrb", "dmergerb"}, "filemode=2"},
        {{{"disksize", "0"}}, {"dallerb"}, "filemode=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on.join(' ').toStdString());
        // The window of the previous case goes first; the new one starts with the settings written
        // next.
        window_.reset();
        writeSettingsHere(c.settings);
        start();
        ASSERT_EQ(radioButtonsOn(*window_), c.on);
        const bool fieldEnabled = control<QLineEdit>("blocksizee")->isEnabled();
        // A refresh clears the status, so a marker still in place means that none ran.
        setStatus(QStringLiteral("Marke"));
        for (const QString& name : c.on)
            QTest::mouseClick(control<QRadioButton>(name.toLatin1().constData()), Qt::LeftButton);
        EXPECT_EQ(radioButtonsOn(*window_), c.on);
        EXPECT_EQ(status(), QStringLiteral("Marke")) << "a refresh ran";
        EXPECT_EQ(control<QLineEdit>("blocksizee")->isEnabled(), fieldEnabled);
        // Closing writes the settings, and the filter saved there must be the one the case began
        // with.
        window_->close();
        EXPECT_TRUE(settingsFileLines().contains(QLatin1String(c.savedFilter)));
    }
}

TEST_F(BrowsingTest, ArrowKeysMoveTheChoiceRoundItsOwnGroupOnly)
{
    writeFile(path("film-mpg.s0"), "0");
    writeFile(path("big.bin"), QByteArray(1457645, 'x'));
    // The list without a filter. It is also expected where the block-size choice moves under
    // dallerb, as that choice leaves the list alone.
    const QStringList everything = {"a.txt", "b.txt", "big.bin", "c.txt", "d.txt", "e.txt", "f.txt", "film-mpg.s0"};
    // The filter cases go past both ends of the group: Left from dallerb arrives at dmergerb,
    // Right from dmergerb at dallerb. With disksize=0 no block-size button is on, yet the key
    // still moves from the focused one to the other.
    const struct {
        SettingsLines settings;
        const char* focus;
        Qt::Key key;
        QStringList on;     // afterwards
        const char* moved;  // the button the key went to
        QStringList listed; // the visible list afterwards
    } cases[] = {
        {{{"freierblock", "1"}}, "dallerb", Qt::Key_Left, {"fbrb", "dmergerb"}, "dmergerb", {"film-mpg.s0"}},
        {{{"freierblock", "1"}}, "dallerb", Qt::Key_Up, {"fbrb", "dmergerb"}, "dmergerb", {"film-mpg.s0"}},
        {{}, "dallerb", Qt::Key_Down, {"diskrb", "dsplittrb"}, "dsplittrb", {"big.bin"}},
        {{{"filemode", "2"}}, "dmergerb", Qt::Key_Right, {"diskrb", "dallerb"}, "dallerb", everything},
        {{{"freierblock", "1"}, {"filemode", "1"}},
         "fbrb",
         Qt::Key_Down,
         {"diskrb", "dsplittrb"},
         "diskrb",
         {"big.bin"}},
        {{{"disksize", "0"}}, "diskrb", Qt::Key_Left, {"fbrb", "dallerb"}, "fbrb", everything},
        {{}, "diskrb", Qt::Key_Right, {"fbrb", "dallerb"}, "fbrb", everything},
    };
    for (const auto& c : cases) {
        // QTest::toString() returns an array made with new[] that the caller has to free, hence
        // the array form of unique_ptr.
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        SCOPED_TRACE(std::string(c.focus) + " " + keyName.get());
        window_.reset();
        writeSettingsHere(c.settings);
        start();
        // A widget gets the keyboard focus once its window is active, so the test waits before it
        // sets the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        auto* button = control<QRadioButton>(c.focus);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, c.key);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.moved));
        EXPECT_EQ(radioButtonsOn(*window_), c.on);
        // Each choice's own reaction ran, and only that one.
        EXPECT_EQ(control<QLineEdit>("blocksizee")->isEnabled(), c.on.contains(QLatin1String("fbrb")));
        EXPECT_EQ(visibleNames(), c.listed);
    }
}

TEST_F(BrowsingTest, BlockSizeChoiceTogglesTheFieldButKeepsTheList)
{
    writeFile(path("big.bin"), QByteArray(1457645, 'x'));
    // The block size is 2, but diskrb is on, so the list is built with the floppy size and holds
    // big.bin alone.
    writeSettingsHere({{"filemode", "1"}, {"blocksize", "2"}});
    start();
    ASSERT_EQ(visibleNames(), QStringList({"big.bin"}));
    control<QRadioButton>("fbrb")->click();
    EXPECT_TRUE(control<QLineEdit>("blocksizee")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>("diskrb")->isChecked());
    // The list stays until the next refresh, although the six files of 5 bytes are larger than the
    // block size of 2 now chosen.
    EXPECT_EQ(visibleNames(), QStringList({"big.bin"}));
    clickButton("udb");
    // The refresh applies the block size of 2: big.bin and the six small files make 7.
    EXPECT_EQ(visibleNames().size(), 7);
    control<QRadioButton>("diskrb")->click();
    EXPECT_FALSE(control<QLineEdit>("blocksizee")->isEnabled());
    // Switching back disables the field but keeps its number for the next time.
    EXPECT_EQ(control<QLineEdit>("blocksizee")->text(), QStringLiteral("2"));
}

TEST_F(BrowsingTest, LeavingTheBlockSizeFieldNormalisesItsText)
{
    writeSettingsHere({{"freierblock", "1"}});
    start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    auto* field = control<QLineEdit>("blocksizee");
    // 007 loses its leading zeros, $10 is read as hexadecimal and becomes 16, and abc is reported
    // but left as typed.
    const struct {
        const char* typed;
        const char* kept;
        bool reported;
    } cases[] = {{"007", "7", false}, {"$10", "16", false}, {"abc", "abc", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Reports add up over the cases, so the record is emptied before each one.
        dialogs_.shown.clear();
        field->setFocus();
        field->setText(QLatin1String(c.typed));
        // Tab takes the focus away, which makes the field check its text. The focus moves on even
        // when the text is refused.
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text(), QLatin1String(c.kept));
        EXPECT_EQ(dialogs_.texts("report"),
                  c.reported ? QStringList({"'abc' ist kein gültiger Integerwert"}) : QStringList());
    }
}

TEST_F(BrowsingTest, ReportOnLeavingTheBlockSizeFieldByAClickLeavesNoButtonDown)
{
    // The report opens while the press that moves the focus is handled; in
    // life its release goes to the report's box. The scripted report returns
    // at once, so the test presses only; a late release, as after closing
    // the box with the keyboard, must not click either.
    const struct {
        const char* pressed;
        bool customFromSettings; // else "Blockgröße:" is clicked on
        const char* typed;
    } cases[] = {{"Splittb", true, "abc"}, {"Splittb", false, "12x"}, {"udb", true, "abc"},
                 {"endeb", false, "abc"},  {"dsplittrb", true, "-"},  {"Button1", false, "abc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pressed) + " " + c.typed);
        window_.reset();
        dialogs_.shown.clear();
        writeSettingsHere({{"freierblock", c.customFromSettings ? "1" : "0"}});
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        // The field is disabled while fbrb is off, so a case whose settings leave it off turns it
        // on by a click.
        if (!c.customFromSettings)
            QTest::mouseClick(control<QRadioButton>("fbrb"), Qt::LeftButton);
        // Has to come before the marker is set, because releasing the mouse over the list writes a
        // summary to the status.
        clickRow(0);
        auto* field = control<QLineEdit>("blocksizee");
        // The press below brings the report by taking the focus away, so the field must have it
        // first.
        field->setFocus(Qt::TabFocusReason);
        field->setText(QLatin1String(c.typed));
        setStatus(QStringLiteral("Marke"));

        auto* button = control<QAbstractButton>(c.pressed);
        // The press moves the focus, the field refuses its text, and the report comes while the
        // press is still being handled. Afterwards the button must be up again.
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_EQ(dialogs_.texts("report"),
                  QStringList({QStringLiteral("'%1' ist kein gültiger Integerwert").arg(QLatin1String(c.typed))}));
        EXPECT_FALSE(button->isDown());
        // A widget still grabbing the mouse would go on receiving events meant for others.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

        // A release counts as a click on a button that is down. This one is up already, so nothing
        // may happen.
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_FALSE(button->isDown());
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(status(), QStringLiteral("Marke")) << "the press clicked after all";
        EXPECT_FALSE(control<QRadioButton>("dsplittrb")->isChecked());
        EXPECT_EQ(field->text(), QLatin1String(c.typed));
        // One report and nothing else: the late release brings up neither a second report nor a
        // dialog of the button's own action.
        EXPECT_EQ(dialogs_.shown.size(), 1u);

        // The next click is a click again.
        clickButton("udb");
        // The refresh has cleared the marker, so the suppressed press does not swallow the clicks
        // that follow it.
        EXPECT_EQ(status(), QString());
    }
}

} // namespace
} // namespace teilomat
