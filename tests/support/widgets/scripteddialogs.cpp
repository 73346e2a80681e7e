/*
 * Replays scripted answers to questions and keeps a list of the boxes shown, which the query
 * methods filter for a test's checks. Each question takes one answer from the front of the queue,
 * so a test fills the queue in the order it expects to be asked.
 */
#include "scripteddialogs.h"

#include <QApplication>
#include <QCursor>

#include <gtest/gtest.h>

namespace teilomat::testkit {

QStringList ScriptedDialogs::kinds() const
{
    QStringList result;
    for (const Shown& box : shown)
        result.append(box.kind);
    return result;
}

QStringList ScriptedDialogs::texts(const QString& kind) const
{
    QStringList result;
    for (const Shown& box : shown) {
        if (box.kind == kind)
            result.append(box.text);
    }
    return result;
}

std::vector<QuestionBox::Answer> ScriptedDialogs::defaultAnswers() const
{
    std::vector<QuestionBox::Answer> result;
    for (const Shown& box : shown) {
        if (box.defaultAnswer)
            result.push_back(*box.defaultAnswer);
    }
    return result;
}

void ScriptedDialogs::record(const QString& kind, const QString& text, std::optional<QuestionBox::Answer> defaultAnswer)
{
    // Null when no override is set; the arrow is recorded then.
    const QCursor* cursor = QApplication::overrideCursor();
    shown.push_back({kind, text, cursor ? cursor->shape() : Qt::ArrowCursor, defaultAnswer});
}

bool ScriptedDialogs::answer(const QString& kind, const QString& question,
                             std::optional<QuestionBox::Answer> defaultAnswer)
{
    // Recorded before the hook runs, so the hook finds this question last in the list and may
    // still queue its answer.
    record(kind, question, defaultAnswer);
    if (whileAsking)
        whileAsking(question);
    // An unscripted question fails the test but returns false, so the code under test runs on.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << question.toStdString();
        return false;
    }
    const bool given = answers.front();
    answers.pop_front();
    return given;
}

} // namespace teilomat::testkit
