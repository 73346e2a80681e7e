#include "merge.h"

#include "overwrite.h"
#include "piecenames.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/filesystem.h"

#include <cstdint>
#include <limits>

namespace teilomat {
namespace {

// Reading the target while appending to it would never reach an end, and
// emptying it first would lose that source.
bool targetIsASource(const QString& target, const QStringList& names)
{
    if (names.contains(target))
        return true;
    const std::optional<FileIdentity> targetIdentity = fileIdentity(target);
    if (!targetIdentity)
        return false;
    for (const QString& name : names)
        if (fileIdentity(name) == targetIdentity)
            return true;
    return false;
}

// Appends the source to the target up to the source's end. A target that
// stores fewer bytes than were read is full: the target would lack them.
void appendToEnd(File& source, File& target, CopyObserver* observer)
{
    for (;;) {
        const CopyResult step = source.copyTo(target, std::numeric_limits<std::int64_t>::max());
        if (step.targetFellShort)
            throw IoError(ioerror::DiskFull);
        if (step.copied == 0)
            return;
        if (observer)
            observer->bytesCopied(step.bytes, step.copied);
    }
}

} // namespace

MergeOutcome MergeFiles(const QStringList& names, StatusLine& status, QuestionBox& questions, Durability durability,
                        CopyObserver* observer)
{
    if (names.isEmpty())
        return {MergeResult::Completed, {}};

    const QString targetName = MergeTargetName(names.first());
    if (targetIsASource(targetName, names)) {
        status.setText(QStringLiteral("Zieldatei ") + targetName
                       + QStringLiteral(" ist unter den Quelldateien - Ende"));
        return {MergeResult::Refused, {}};
    }
    if (fileExists(targetName) && !questions.askYesNo(OverwriteQuestion(targetName)))
        return {MergeResult::Declined, {}};

    MergeOutcome outcome{MergeResult::Completed, {}};
    File target = File::create(targetName);
    for (const QString& name : names) {
        File source = File::openExisting(name);
        outcome.sourcesRead.insert(name, source.identity());
        if (observer)
            observer->pieceStarted(name);
        target.reserve(source.size());
        appendToEnd(source, target, observer);
        source.close();
        if (observer)
            observer->pieceFinished();
    }
    if (durability == Durability::FlushToDisk)
        target.flushToDisk();
    target.close();
    if (durability == Durability::FlushToDisk)
        flushDirectoryOf(targetName);
    return outcome;
}

} // namespace teilomat
