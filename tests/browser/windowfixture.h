#pragma once

#include "browser/hauptu.h"
#include "gui/dialogs.h"
#include "support/testkit.h"
#include "support/widgets/scripteddialogs.h"

#include <QApplication>
#include <QPair>
#include <QTemporaryDir>

#include <memory>

class QListWidget;

namespace teilomat::testkit {

using SettingsLines = QList<QPair<QString, QString>>;

// A main window on a temporary executable directory (holding the settings
// file) whose start directory is the test's temporary directory.
class WindowTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes teilomat.ini with the section "param" and these keys.
    void writeSettings(const SettingsLines& keys);
    // The settings of a test in the temporary directory: safety checks and
    // deleting the sources off, the floppy size, "Alle".
    void writeSettingsHere(const SettingsLines& changes = {});
    // Creates the window without showing it, as the program at the
    // executable path (exePath() when empty).
    Thauptf& create(const QString& executablePath = QString());
    // Creates and shows the window.
    Thauptf& start(const QString& executablePath = QString());
    // The windows created from now on show the real message boxes, owned by
    // the window as in the program, instead of answering from the script.
    void useRealMessageBoxes();

    QString exePath() const { return exeDir_.filePath(QStringLiteral("teilomat")); }
    QString settingsPath() const { return exeDir_.filePath(QStringLiteral("teilomat.ini")); }
    // The lines of the settings file, without their CR LF ends.
    QStringList settingsFileLines() const;

    template <typename Control>
    Control* control(const char* name) const
    {
        auto* found = window_->findChild<Control*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QListWidget* fileList() const;
    QStringList visibleNames() const;
    QString status() const;
    // Writes the status line, as an action does.
    void setStatus(const QString& text);
    // The directory that the tree shows.
    QString treeDirectory() const;
    QString renameText() const;
    // Clicks a row of the visible list as the user does.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton);
    void clickButton(const char* name);
    // Selects these rows with Ctrl-clicks, after a plain click on the first.
    void selectRows(const QList<int>& rows);
    // Selects the rows of these names in the same way.
    void selectNames(const QStringList& names);
    bool selectionButtonsEnabled() const;

    ScriptedDialogs dialogs_;
    std::unique_ptr<MessageBoxDialogs> realBoxes_;
    FakeShell shell_;
    int infoDialogsShown_ = 0;
    std::unique_ptr<Thauptf> window_;

private:
    QTemporaryDir exeDir_;
};

} // namespace teilomat::testkit
