// Folders and files handed to the window: as the program's arguments, and
// dropped onto it.
#include "windowfixture.h"

#include "platform/filename.h"
#include "platform/testing/systemaids.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace teilomat {
namespace {

using namespace testkit;

// The settings name the folder "elsewhere"; the files handed over lie in
// "Filme", and a namesake of one of them in "other".
class OpenPathsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        for (const char* folder : {"elsewhere", "Filme", "other"})
            ASSERT_TRUE(QDir(dirPath()).mkdir(QLatin1String(folder)));
        writeFile(path("elsewhere/anderes.txt"), "anderes");
        writeFile(path("Filme/a.bin"), randomBytes(3000));
        for (const char* piece : {"Filme/x-bin.s0", "Filme/x-bin.s1", "Filme/x-bin.s2"})
            writeFile(path(piece), randomBytes(1024));
        writeFile(path("Filme/x-bin.s3"), randomBytes(10));
        writeFile(path("other/x-bin.s3"), randomBytes(10));
    }

    // As the program starts: the window is created on its settings, takes
    // the arguments and is shown.
    void startWith(const QStringList& arguments, const SettingsLines& settings = {})
    {
        SettingsLines stored{{"dir", path("elsewhere")}};
        stored.append(settings);
        writeSettingsHere(stored);
        create();
        window_->openPaths(arguments);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QApplication::processEvents();
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (const QListWidgetItem* item : fileList()->selectedItems())
            names.append(item->text());
        names.sort();
        return names;
    }

    QString storedDirectory() const
    {
        for (const QString& line : settingsFileLines())
            if (line.startsWith(QLatin1String("dir=")))
                return line.mid(4);
        return {};
    }
};

// The folder given wins over the stored one; a relative one counts from the
// directory the program was started in, not from the stored one, which the
// window's creation has entered.
TEST_F(OpenPathsTest, StartsInTheFolderGivenAndSavesItAtClosing)
{
    for (const QString& argument : {path("Filme"), QStringLiteral("Filme/"), QStringLiteral("./other/../Filme")}) {
        SCOPED_TRACE(argument.toStdString());
        dialogs_ = ScriptedDialogs();
        startWith({argument});
        EXPECT_EQ(treeDirectory(), path("Filme"));
        EXPECT_EQ(QDir::currentPath(), path("Filme"));
        EXPECT_EQ(visibleNames(), QStringList({"a.bin", "x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3"}));
        // The start's refresh ran, and nothing is selected.
        EXPECT_TRUE(fileList()->selectedItems().isEmpty());
        EXPECT_FALSE(selectionButtonsEnabled());
        EXPECT_TRUE(dialogs_.shown.empty());
        window_->close();
        EXPECT_EQ(storedDirectory(), path("Filme"));
        window_.reset();
        // The next case starts in the test's directory again.
        ASSERT_TRUE(QDir::setCurrent(dirPath()));
    }
}

// Files start the window in the folder of the first, and those of them that
// the list shows are selected as a click would select them. Files of
// another folder are not, even under a name the list shows, nor those the
// filter hides. The rename field holds the first given that is shown.
TEST_F(OpenPathsTest, SelectsTheGivenFilesThatTheListShows)
{
    startWith({path("Filme/a.bin"), QStringLiteral("Filme/x-bin.s1"), path("other/x-bin.s3"), path("Filme/x-bin.s2"),
               path("Filme/x-bin.s0")},
              {{"filemode", "2"}}); // "nur Merge": pieces only
    EXPECT_EQ(treeDirectory(), path("Filme"));
    EXPECT_EQ(visibleNames(), QStringList({"x-bin.s0", "x-bin.s1", "x-bin.s2", "x-bin.s3"}));
    EXPECT_EQ(selectedNames(), QStringList({"x-bin.s0", "x-bin.s1", "x-bin.s2"}));
    EXPECT_EQ(renameText(), QStringLiteral("x-bin.s1"));
    EXPECT_EQ(window_->renameSource(), QStringLiteral("x-bin.s1"));
    EXPECT_TRUE(selectionButtonsEnabled());
    EXPECT_EQ(status(), QStringLiteral(" Dateigrössen gesamt 3072 Bytes"));
    EXPECT_TRUE(dialogs_.shown.empty());

    // The selection is the user's: Merge joins exactly these files.
    clickButton("mergeb");
    EXPECT_EQ(readFile(path("Filme/x.bin")),
              readFile(path("Filme/x-bin.s0")) + readFile(path("Filme/x-bin.s1")) + readFile(path("Filme/x-bin.s2")));
}

TEST_F(OpenPathsTest, FolderThatCannotBeEnteredIsReportedByItsNameAndTheStoredStartStays)
{
#ifdef TEILOMAT_SANITIZE
    GTEST_SKIP() << "the sanitizers need free file descriptors themselves";
#endif
    const struct {
        const char* what;
        QString argument;
        bool descriptorsUsedUp;
        QString report;
    } cases[] = {
        {"a folder that is not there", path("Filme/gone"), false,
         "Verzeichnis " + path("Filme/gone") + ": Datei nicht gefunden"},
        {"a folder that cannot be read", path("Filme"), true,
         "Verzeichnis " + path("Filme") + u8(": Zu viele geöffnete Dateien")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_ = ScriptedDialogs();
        writeSettingsHere({{"dir", path("elsewhere")}});
        create();
        {
            std::optional<DescriptorsUsedUp> noneLeft;
            if (c.descriptorsUsedUp)
                noneLeft.emplace();
            window_->openPaths({c.argument});
        }
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        EXPECT_EQ(dialogs_.texts("report"), QStringList({c.report}));
        EXPECT_EQ(treeDirectory(), path("elsewhere"));
        EXPECT_EQ(visibleNames(), QStringList({"anderes.txt"}));
        window_->close();
        EXPECT_EQ(storedDirectory(), path("elsewhere"));
        window_.reset();
    }
}

} // namespace
} // namespace teilomat
