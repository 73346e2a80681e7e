#pragma once

#include "platform/interaction.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Doubles of the small interfaces through which the engine and the windows
// reach the user and the desktop.
namespace teilomat::testkit {

// Records every text and repaint; an optional hook runs at each repaint,
// the moment a split has announced a piece and not yet written it.
class FakeStatusLine : public StatusLine {
public:
    void setText(const QString& value) override
    {
        text = value;
        texts.append(value);
    }
    void repaintNow() override
    {
        repainted.append(text);
        if (onRepaint)
            onRepaint(text);
    }

    QString text;
    QStringList texts;
    QStringList repainted; // the text shown at each repaint
    std::function<void(const QString&)> onRepaint;
};

// Answers from a script, in order, and records the questions. A question
// beyond the script fails the test.
class ScriptedQuestions : public QuestionBox {
public:
    explicit ScriptedQuestions(std::vector<bool> answers = {}) : answers_(std::move(answers)) {}

    bool doAskYesNo(const QString& question, Answer defaultAnswer) override
    {
        asked.append(question);
        defaults.push_back(defaultAnswer);
        if (onAsk)
            onAsk(question);
        if (next_ >= answers_.size()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return false;
        }
        return answers_[next_++];
    }
    bool askOkCancel(const QString& question) override
    {
        ADD_FAILURE() << "unexpected OK/Cancel question: " << question.toStdString();
        return false;
    }

    QStringList asked;
    std::vector<Answer> defaults;              // the default answer of each question asked
    std::function<void(const QString&)> onAsk; // runs before the answer is given

private:
    std::vector<bool> answers_;
    std::size_t next_ = 0;
};

// A shell that records what it was given and reports scripted results in
// turn; once they are used up, every call succeeds with 42.
class FakeShell : public Shell {
public:
    struct Call {
        QString target;
        QString workingDirectory;
        ShowState show;
    };

    int open(const QString& target, const QString& workingDirectory, ShowState show) override
    {
        calls.push_back({target, workingDirectory, show});
        if (results.empty())
            return 42;
        const int result = results.front();
        results.pop_front();
        return result;
    }

    std::deque<int> results;
    std::vector<Call> calls;
};

// Records every message the error report is given.
class RecordingErrorReport : public ErrorReport {
public:
    void show(const QString& message) override { messages << message; }

    QStringList messages;
};

} // namespace teilomat::testkit
