// Start-up with and without a settings file, closing, and the Escape key.
#include "windowfixture.h"

#include "gui/dialogs.h"
#include "gui/directorytree.h"
#include "info/infodialog.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <string>

namespace teilomat {
namespace {

using namespace testkit;

class StartupTest : public WindowTest {};

TEST_F(StartupTest, WithoutSettingsFileOpensOnTheRootWithDefaults)
{
    start();
    EXPECT_EQ(treeDirectory(), QStringLiteral("/"));
    EXPECT_EQ(QDir::currentPath(), QStringLiteral("/"));
    EXPECT_TRUE(control<QCheckBox>("securchb")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("killquellchb")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("diskrb")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("fbrb")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("dallerb")->isChecked());
    EXPECT_EQ(control<QLineEdit>("blocksizee")->text(), QStringLiteral("1024"));
    EXPECT_FALSE(control<QLineEdit>("blocksizee")->isEnabled());
    EXPECT_EQ(status(), QString());
    EXPECT_TRUE(dialogs_.shown.empty());

    window_->close();
    EXPECT_EQ(settingsFileLines(),
              QStringList({"[param]", "dir=/", "secur=1", "killquell=1", "disksize=1", "freierblock=0",
                           "blocksize=1024", "filemode=0"}));
}

TEST_F(StartupTest, ExecutableDirectoryEndsWithSlashAndHoldsTheSettings)
{
    start();
    EXPECT_EQ(window_->exeDir(), QFileInfo(exePath()).path() + QLatin1Char('/'));
    EXPECT_EQ(window_->settingsFile(), settingsPath());
}

TEST_F(StartupTest, StoredStartDirectoryWithAlleRunsNoRefresh)
{
    writeFile(path("b.txt"), "b");
    writeFile(path("a.txt"), "a");
    writeSettingsHere();
    start();
    // The first listing comes when the window shows; no refresh ran, so the
    // buttons are still enabled as laid out, with nothing selected.
    EXPECT_EQ(visibleNames(), QStringList({"a.txt", "b.txt"}));
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_TRUE(fileList()->selectedItems().isEmpty());
}

TEST_F(StartupTest, StartedInADirectoryNamedInLatin1KeepsItsBytes)
{
    const QByteArray koeln = encodeFileName(dirPath()) + "/K\xF6ln";
    makeRawDirectory(koeln);
    writeRawFile(koeln + "/a.txt", "a");
    ASSERT_TRUE(enterRawDirectory(koeln));
    writeFile(settingsPath(), "[param]\r\ndir=" + koeln + "\r\nsecur=0\r\n");
    start();
    // The stored directory is the start directory: no change, no refresh.
    EXPECT_EQ(encodeFileName(treeDirectory()), koeln);
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(visibleNames(), QStringList({"a.txt"}));
    window_->close();
    EXPECT_TRUE(readFile(settingsPath()).contains("\r\ndir=" + koeln + "\r\n"));
}

// Installed in a directory whose name is not UTF-8, the program finds its
// settings there and can save them, so its window closes.
TEST_F(StartupTest, ExecutableInADirectoryNamedInLatin1ReadsAndSavesItsSettingsThere)
{
    const QByteArray installed = encodeFileName(dirPath()) + "/Programme f\xFCr M\xFCller";
    makeRawDirectory(installed);
    writeRawFile(installed + "/teilomat.ini", "[param]\r\ndir=" + encodeFileName(dirPath()) + "\r\nsecur=0\r\n");
    start(decodeFileName(installed + "/teilomat"));
    EXPECT_EQ(encodeFileName(window_->settingsFile()), installed + "/teilomat.ini");
    EXPECT_FALSE(control<QCheckBox>("securchb")->isChecked());

    control<QCheckBox>("killquellchb")->click();
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(dialogs_.shown.empty());
    const QByteArray saved = readRawFile(installed + "/teilomat.ini");
    EXPECT_TRUE(saved.contains("\r\nsecur=0\r\nkillquell=0\r\n")) << saved.toStdString();
    EXPECT_EQ(rawEntries(installed), QList<QByteArray>{"teilomat.ini"});
}

TEST_F(StartupTest, StoredDirectoryAndFilterAreAppliedBeforeTheFirstListing)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("pieces"));
    writeFile(path("pieces/film-mpg.s0"), "0");
    writeFile(path("pieces/film-mpg.s1"), "1");
    writeFile(path("pieces/notes.txt"), "n");
    writeSettingsHere({{"dir", path("pieces")}, {"filemode", "2"}});
    start();
    EXPECT_EQ(treeDirectory(), path("pieces"));
    EXPECT_EQ(QDir::currentPath(), path("pieces"));
    EXPECT_TRUE(control<QRadioButton>("dmergerb")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("dallerb")->isChecked());
    EXPECT_EQ(visibleNames(), QStringList({"film-mpg.s0", "film-mpg.s1"}));
    EXPECT_FALSE(selectionButtonsEnabled());
}

TEST_F(StartupTest, SettingsApplyAtCreationAndTheListingIsReadWhenShown)
{
    writeFile(path("notes.txt"), "n");
    writeFile(path("film-mpg.s0"), "0");
    writeSettingsHere({{"filemode", "2"}});
    create();
    // The settings are in the controls and their refresh has run, but it
    // read nothing: the listing has no window yet.
    EXPECT_TRUE(control<QRadioButton>("dmergerb")->isChecked());
    EXPECT_FALSE(selectionButtonsEnabled());
    EXPECT_EQ(visibleNames(), QStringList());

    window_->show();
    EXPECT_EQ(visibleNames(), QStringList({"film-mpg.s0"}));
    EXPECT_TRUE(dialogs_.shown.empty());
}

// The tree enters a stored directory only when its text differs, exactly
// and case included, from the start directory; the change runs the refresh.
TEST_F(StartupTest, StoredDirectoryIsEnteredOnlyWhenItDiffers)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    writeFile(path("sub/inner.txt"), "i");
    const QByteArray koeln = encodeFileName(dirPath()) + "/K\xF6ln";
    makeRawDirectory(koeln);
    writeFile(path("here.txt"), "h");
    const struct {
        QByteArray stored;
        QByteArray shown;
        bool refreshed;
    } cases[] = {
        {encodeFileName(dirPath()), encodeFileName(dirPath()), false},
        {"", encodeFileName(dirPath()), false},
        {encodeFileName(path("sub")), encodeFileName(path("sub")), true},
        {koeln, koeln, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        window_.reset();
        ASSERT_TRUE(enterRawDirectory(encodeFileName(dirPath())));
        writeFile(settingsPath(), "[param]\r\ndir=" + c.stored + "\r\nsecur=0\r\nkillquell=0\r\n");
        start();
        EXPECT_EQ(encodeFileName(treeDirectory()), c.shown);
        EXPECT_EQ(encodeFileName(currentDirectory()), c.shown);
        EXPECT_EQ(selectionButtonsEnabled(), !c.refreshed) << "a refresh disables them";
        EXPECT_TRUE(dialogs_.shown.empty());
    }
}

TEST_F(StartupTest, UnreachableStoredDirectoryIsReportedAndLayoutStatesStay)
{
    writeFile(path("here.txt"), "h");
    // File names compare exactly, so a different case names another directory.
    const struct {
        QString stored;
        const char* report;
    } cases[] = {
        {path("gone"), "Datei nicht gefunden"},
        {dirPath().toUpper() + "/SUB", "Datei nicht gefunden"},
        {path("here.txt"), "Ungültiger Dateiname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        window_.reset();
        dialogs_.shown.clear();
        writeSettings({{"dir", c.stored},
                       {"secur", "1"},
                       {"killquell", "1"},
                       {"freierblock", "1"},
                       {"blocksize", "5000"},
                       {"filemode", "1"}});
        start();
        EXPECT_EQ(dialogs_.texts("report"), QStringList({QString::fromUtf8(c.report)}));
        EXPECT_EQ(treeDirectory(), dirPath());
        EXPECT_EQ(QDir::currentPath(), dirPath());
        EXPECT_EQ(visibleNames(), QStringList({"here.txt"}));
        // The values after "dir" were not applied, and no refresh ran.
        EXPECT_FALSE(control<QCheckBox>("securchb")->isChecked());
        EXPECT_FALSE(control<QCheckBox>("killquellchb")->isChecked());
        EXPECT_TRUE(control<QRadioButton>("diskrb")->isChecked());
        EXPECT_FALSE(control<QRadioButton>("fbrb")->isChecked());
        EXPECT_EQ(control<QLineEdit>("blocksizee")->text(), QStringLiteral("0"));
        EXPECT_FALSE(control<QLineEdit>("blocksizee")->isEnabled());
        EXPECT_TRUE(control<QRadioButton>("dallerb")->isChecked());
        EXPECT_TRUE(selectionButtonsEnabled());
        EXPECT_EQ(status(), QString());
    }
}

// A filter other than "Alle" turns its button on as the user's choice would,
// which runs the refresh; "Alle" is on already and runs nothing.
TEST_F(StartupTest, StoredFilterTurnsItsButtonOnAndOnlyAnotherFilterRefreshes)
{
    const struct {
        const char* filemode;
        const char* on;
        bool refreshed;
    } cases[] = {
        {"0", "dallerb", false},
        {"1", "dsplittrb", true},
        {"2", "dmergerb", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filemode);
        window_.reset();
        writeSettingsHere({{"filemode", c.filemode}});
        start();
        for (const char* name : {"dallerb", "dsplittrb", "dmergerb"})
            EXPECT_EQ(control<QRadioButton>(name)->isChecked(), std::string(name) == c.on) << name;
        EXPECT_EQ(selectionButtonsEnabled(), !c.refreshed) << "a refresh disables them";
    }
}

TEST_F(StartupTest, BlockSizeChoicesFromTheSettings)
{
    struct Case {
        const char* disksize;
        const char* freierblock;
        bool floppyOn, customOn, fieldEnabled;
        const char* saved[2];
    };
    const Case cases[] = {
        {"1", "0", true, false, false, {"disksize=1", "freierblock=0"}},
        {"1", "1", false, true, true, {"disksize=0", "freierblock=1"}},
        {"0", "1", false, true, true, {"disksize=0", "freierblock=1"}},
        {"0", "0", false, false, false, {"disksize=0", "freierblock=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disksize) + "/" + c.freierblock);
        writeSettingsHere({{"disksize", c.disksize}, {"freierblock", c.freierblock}, {"blocksize", "abc"}});
        start();
        EXPECT_EQ(control<QRadioButton>("diskrb")->isChecked(), c.floppyOn);
        EXPECT_EQ(control<QRadioButton>("fbrb")->isChecked(), c.customOn);
        EXPECT_EQ(control<QLineEdit>("blocksizee")->isEnabled(), c.fieldEnabled);
        EXPECT_EQ(control<QLineEdit>("blocksizee")->text(), QStringLiteral("abc"));
        window_->close();
        const QStringList lines = settingsFileLines();
        EXPECT_TRUE(lines.contains(QLatin1String(c.saved[0])));
        EXPECT_TRUE(lines.contains(QLatin1String(c.saved[1])));
        EXPECT_TRUE(lines.contains(QStringLiteral("blocksize=abc")));
        window_.reset();
    }
}

TEST_F(StartupTest, ClosingSavesTheStateOfTheControls)
{
    ASSERT_TRUE(QDir(dirPath()).mkdir("sub"));
    writeSettingsHere();
    start();
    control<QCheckBox>("securchb")->click();
    control<QRadioButton>("fbrb")->click();
    control<QLineEdit>("blocksizee")->setText(QStringLiteral("4096"));
    control<QRadioButton>("dsplittrb")->click();
    control<DirectoryTree>("dirlb")->setDirectory(path("sub"));
    clickButton("endeb");
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(settingsFileLines(),
              QStringList({"[param]", "dir=" + path("sub"), "secur=1", "killquell=0", "disksize=0", "freierblock=1",
                           "blocksize=4096", "filemode=1"}));
}

TEST_F(StartupTest, EscapeInAnEditFieldClosesAndSaves)
{
    // With or without modifier keys.
    const std::pair<const char*, Qt::KeyboardModifiers> cases[] = {{"rne", Qt::NoModifier},
                                                                   {"blocksizee", Qt::ShiftModifier}};
    for (const auto& [field, modifiers] : cases) {
        SCOPED_TRACE(field);
        writeSettingsHere({{"freierblock", "1"}});
        start();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        auto* edit = control<QLineEdit>(field);
        edit->setFocus();
        edit->setText(QStringLiteral("123"));
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QFile::remove(settingsPath());
        QTest::keyClick(edit, Qt::Key_Escape, modifiers);
        EXPECT_FALSE(window_->isVisible());
        EXPECT_TRUE(QFile::exists(settingsPath()));
        EXPECT_TRUE(dialogs_.shown.empty());
        window_.reset();
    }
}

// With the drive box's list open, the first Escape closes only the list,
// as in every combo box of Qt; the second closes the window and saves.
TEST_F(StartupTest, EscapeClosesTheOpenDriveListFirstAndThenTheWindow)
{
    writeSettingsHere();
    start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    auto* drives = control<QComboBox>("dcb");
    drives->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), drives);
    QFile::remove(settingsPath());
    QTest::keyClick(drives, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(drives->view()->isVisible());

    // While the list is open, it takes the keys.
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list->focusWidget() ? list->focusWidget() : list, Qt::Key_Escape);
    EXPECT_FALSE(drives->view()->isVisible());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(QFile::exists(settingsPath()));

    ASSERT_EQ(QApplication::focusWidget(), drives);
    QTest::keyClick(drives, Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(QFile::exists(settingsPath()));
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(StartupTest, FailedSaveKeepsTheWindowOpenAndIsTriedAgain)
{
    start();
    // A directory in the place of the settings file cannot be written.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    window_->close();
    EXPECT_TRUE(window_->isVisible());
    ASSERT_EQ(dialogs_.texts("report").size(), 1);
    EXPECT_TRUE(dialogs_.texts("report")[0].contains(settingsPath()));

    ASSERT_TRUE(QDir().rmdir(settingsPath()));
    // Keys go to the focused control, or to the window when none has focus.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(QFile::exists(settingsPath()));
}

// The report is a real box here: it takes the application's focus while it
// is open, as on the desktop, which a key still on its way through the
// window's controls must not take for a second close attempt.
TEST_F(StartupTest, EveryWayOfClosingGivesOneReportWhenTheSaveFails)
{
    const std::pair<const char*, std::function<void(Thauptf&)>> ways[] = {
        {"Escape",
         [](Thauptf& window) {
             QWidget* focus = QApplication::focusWidget();
             QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
         }},
        {"Ende", [](Thauptf& window) { QTest::mouseClick(window.findChild<QPushButton*>("endeb"), Qt::LeftButton); }},
        // The window system's close request, as from the close box.
        {"close box", [](Thauptf& window) { window.windowHandle()->close(); }},
    };
    MessageBoxDialogs realReport(QStringLiteral("Teilomat"));
    dialogs_.whileReporting = [&](const QString& message) {
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        realReport.show(message);
    };
    start();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // A directory in the place of the settings file cannot be written.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    for (const auto& [way, closeWindow] : ways) {
        SCOPED_TRACE(way);
        dialogs_.shown.clear();
        closeWindow(*window_);
        EXPECT_EQ(dialogs_.kinds(), QStringList({"report"}));
        EXPECT_TRUE(window_->isVisible());
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
}

TEST_F(StartupTest, InfoButtonShowsTheDialogOnEveryClick)
{
    writeSettingsHere();
    start();
    clickButton("infob");
    clickButton("infob");
    EXPECT_EQ(infoDialogsShown_, 2);
}

TEST_F(StartupTest, InfoDialogIsModalOverTheWindowAndGoneAfterwards)
{
    start();
    const auto show = infoDialogShower(shell_, dialogs_);
    std::vector<QPointer<QDialog>> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || (!seen.empty() && seen.back() == dialog))
            return;
        seen.emplace_back(dialog);
        EXPECT_EQ(dialog->parentWidget(), window_.get());
        dialog->reject();
    });
    poll.start();
    show(window_.get());
    show(window_.get());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].isNull());
    EXPECT_TRUE(seen[1].isNull());
}

} // namespace
} // namespace teilomat
