#include "engineadapter.h"

#include "blockfiles/merge.h"
#include "blockfiles/piecenames.h"
#include "blockfiles/split.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <memory>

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
    bool askYesNo(const QString& question) override
    {
        if (!overwrite_)
            refused = question;
        return overwrite_;
    }
    bool askOkCancel(const QString& question) override { return askYesNo(question); } // the engine asks none

    QString refused;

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
    const QString asked = QStringLiteral(" Überschreiben?");
    if (question.endsWith(asked))
        return question.chopped(asked.size()) + QStringLiteral(" Überschreiben nur mit --force");
    return question + QStringLiteral(" Nein");
}

} // namespace

QString OverwriteRefusal(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" existiert. Überschreiben nur mit --force");
}

QStringList PieceNamesOfSplit(const QString& name, std::int64_t sourceSize, std::int32_t blockSize)
{
    const int counterWidth = PieceCounterWidth(sourceSize, blockSize);
    const std::int64_t pieceSize = PieceSize(blockSize);
    QStringList names;
    for (std::int64_t counter = 0; counter * pieceSize < sourceSize; ++counter)
        names.append(PieceName(name, counter, counterWidth));
    return names;
}

SplitRun RunSplit(const QString& name, std::int32_t blockSize, bool overwrite, bool withDigests)
{
    FixedSplitControls controls(blockSize);
    LastStatusText status;
    OverwriteAnswer answer(overwrite);
    const SplitOutcome outcome = SplitFile(name, controls, status, answer);
    switch (outcome.result) {
    case SplitResult::Aborted:
        return {false, outcome.problem, {}, std::nullopt};
    case SplitResult::StoppedEarly:
        return {false, answer.refused.isEmpty() ? status.text : refusalMessage(answer.refused), {}, std::nullopt};
    case SplitResult::Complete:
        break;
    }
    // A complete split has cut the source at the size it still has.
    SplitRun run{true, {}, PieceNamesOfSplit(name, fileSize(name), blockSize), std::nullopt};
    // The pieces are read back: their digests are those of what reached the disk.
    if (withDigests)
        run.digests = DigestsOfFiles(run.pieces);
    return run;
}

MergeRun RunMerge(const QStringList& names, bool overwrite)
{
    LastStatusText status;
    OverwriteAnswer answer(overwrite);
    const MergeOutcome outcome = MergeFiles(names, status, answer);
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

Checksummer::Digests DigestsOfFiles(const QStringList& names)
{
    constexpr std::int64_t BufferBytes = Checksummer::DefaultBlockBytes;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    Checksummer checksummer;
    for (const QString& name : names) {
        File file = File::openReadOnly(name);
        while (const std::int64_t got = file.read(buffer.get(), BufferBytes))
            checksummer.add(buffer.get(), got);
        file.close();
        checksummer.endPiece();
    }
    return checksummer.finish();
}

} // namespace teilomat
