#pragma once

#include "gui/dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace teilomat::testkit {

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
    // Runs while the error report is open.
    std::function<void(const QString& message)> whileReporting;

    bool doAskYesNo(const QString& question, Answer defaultAnswer) override
    {
        return answer("question", question, defaultAnswer);
    }
    bool askOkCancel(const QString& question) override { return answer("okcancel", question, std::nullopt); }
    void showErrorBox(const QString& message) override { record("error box", message); }
    void show(const QString& message) override
    {
        record("report", message);
        if (whileReporting)
            whileReporting(message);
    }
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

} // namespace teilomat::testkit
