#pragma once

#include "browser/hauptu.h"
#include "platform/gui/dialogs.h"
#include "testsupport.h"

#include <QApplication>
#include <QPair>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <ostream>

class QListWidget;

// Readable test output for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace teilomat::testing {

// The one QApplication of a GUI test binary, with the font substitutes.
void ensureApplication();

// Answers the modal boxes from a script and records every box shown, with
// the cursor that was up at that moment.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        QString kind; // "question", "okcancel", "error box", "report", "beep"
        QString text;
        Qt::CursorShape cursor;
        std::optional<QuestionBox::Answer> defaultAnswer; // of a Yes/No question
    };

    std::deque<bool> answers;
    std::vector<Shown> shown;
    // Runs while a question is open, before its answer is given.
    std::function<void(const QString& question)> whileAsking;

    bool doAskYesNo(const QString& question, Answer defaultAnswer) override
    {
        return answer("question", question, defaultAnswer);
    }
    bool askOkCancel(const QString& question) override { return answer("okcancel", question, std::nullopt); }
    void showErrorBox(const QString& message) override { record("error box", message); }
    void show(const QString& message) override { record("report", message); }
    void beep() override { record("beep", QString()); }

    QStringList kinds() const;
    QStringList texts(const QString& kind) const;
    // The default answer of each Yes/No question, in the order asked.
    std::vector<QuestionBox::Answer> defaultAnswers() const;

private:
    void record(const QString& kind, const QString& text,
                std::optional<QuestionBox::Answer> defaultAnswer = std::nullopt);
    bool answer(const QString& kind, const QString& question, std::optional<QuestionBox::Answer> defaultAnswer);
};

// A shell that reports scripted results and records what it was given.
class FakeShell : public Shell {
public:
    struct Call {
        QString target;
        QString workingDirectory;
    };
    std::deque<int> results;
    std::vector<Call> calls;

    int open(const QString& target, const QString& workingDirectory, ShowState) override;
};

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
    // Creates the window without showing it.
    Thauptf& create();
    // Creates and shows the window.
    Thauptf& start();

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
    FakeShell shell_;
    int infoDialogsShown_ = 0;
    std::unique_ptr<Thauptf> window_;

private:
    QTemporaryDir exeDir_;
};

} // namespace teilomat::testing
