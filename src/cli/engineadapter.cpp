#include "engineadapter.h"

#include "blockfiles/merge.h"
#include "blockfiles/overwrite.h"
#include "blockfiles/split.h"

#include <optional>

namespace teilomat {
namespace {

// Keeps the last text: it tells why a split or merge stopped.
class LastStatusText : public StatusLine {
public:
    void setText(const QString& value) override { text = value; }
    void repaintNow() override {}
    QString text;
};

// Says Yes to overwriting only when the caller allows it and remembers
// what it refused.
class OverwriteAnswer : public QuestionBox {
public:
    explicit OverwriteAnswer(bool overwrite) : overwrite_(overwrite) {}
    bool askOkCancel(const QString& question) override { return askYesNo(question); } // the engine asks none

    QString refused;

protected:
    bool doAskYesNo(const QString& question, Answer) override
    {
        if (!overwrite_)
            refused = question;
        return overwrite_;
    }

private:
    bool overwrite_;
};

class FixedSplitControls : public SplitControls {
public:
    explicit FixedSplitControls(std::int32_t blockSize) : blockSize_(blockSize) {}
    std::int32_t blockSize() override { return blockSize_; }
    bool safetyChecksOn() override { return true; } // every existing piece reaches the question

private:
    std::int32_t blockSize_;
};

// The engine's overwrite question turned into the command line's refusal.
QString refusalMessage(const QString& question)
{
    if (const std::optional<QString> name = FileOfOverwriteQuestion(question))
        return OverwriteRefusal(*name);
    return question + QStringLiteral(" Nein");
}

} // namespace

QString OverwriteRefusal(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" existiert. Überschreiben nur mit --force");
}

SplitRun RunSplit(const QString& name, std::int32_t blockSize, bool overwrite, CopyObserver& observer)
{
    FixedSplitControls controls(blockSize);
    LastStatusText status;
    OverwriteAnswer answer(overwrite);
    const SplitOutcome outcome = SplitFile(name, controls, status, answer, Durability::Normal, &observer);
    switch (outcome.result) {
    case SplitResult::Aborted:
        return {false, outcome.problem};
    case SplitResult::StoppedEarly:
        return {false, answer.refused.isEmpty() ? status.text : refusalMessage(answer.refused)};
    case SplitResult::Complete:
        break;
    }
    return {true, {}};
}

MergeRun RunMerge(const QStringList& names, bool overwrite, CopyObserver& observer)
{
    LastStatusText status;
    OverwriteAnswer answer(overwrite);
    const MergeOutcome outcome = MergeFiles(names, status, answer, Durability::Normal, &observer);
    switch (outcome.result) {
    case MergeResult::Declined:
        return {false, refusalMessage(answer.refused)};
    case MergeResult::Refused:
        return {false, status.text};
    case MergeResult::Completed:
        break;
    }
    return {true, {}};
}

} // namespace teilomat
