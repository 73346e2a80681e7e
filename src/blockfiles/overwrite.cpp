#include "overwrite.h"

namespace teilomat {
namespace {

const QString QuestionStart = QStringLiteral("Datei ");
const QString QuestionEnd = QStringLiteral(" existiert. Überschreiben?");

} // namespace

QString OverwriteQuestion(const QString& name)
{
    return QuestionStart + name + QuestionEnd;
}

std::optional<QString> FileOfOverwriteQuestion(const QString& question)
{
    if (question.size() < QuestionStart.size() + QuestionEnd.size() || !question.startsWith(QuestionStart)
        || !question.endsWith(QuestionEnd))
        return std::nullopt;
    return question.sliced(QuestionStart.size(), question.size() - QuestionStart.size() - QuestionEnd.size());
}

} // namespace teilomat
