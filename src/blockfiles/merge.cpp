#include "merge.h"

#include "joining.h"
#include "piecenames.h"
#include "platform/directoryhandle.h"
#include "platform/file.h"
#include "platform/filesystem.h"

namespace teilomat {
namespace {

// Reading the target while appending to it would never reach an end, and
// emptying it first would lose that source.
bool targetIsASource(const DirectoryHandle& directory, const QString& target, const QStringList& names)
{
    if (names.contains(target))
        return true;
    const std::optional<FileIdentity> targetIdentity = fileIdentity(directory, target);
    if (!targetIdentity)
        return false;
    for (const QString& name : names)
        if (fileIdentity(directory, name) == targetIdentity)
            return true;
    return false;
}

} // namespace

MergeOutcome MergeFiles(const DirectoryHandle& directory, const QStringList& names, OverwriteConsent& consent,
                        Durability durability, CopyObserver* observer)
{
    MergeOutcome outcome;
    if (names.isEmpty())
        return outcome;

    outcome.targetName = MergeTargetName(names.first());
    if (targetIsASource(directory, outcome.targetName, names)) {
        outcome.stop = Stop{StopReason::TargetAmongSources, outcome.targetName, {}};
        return outcome;
    }
    if (fileExists(directory, outcome.targetName) && !consent.mayOverwrite(outcome.targetName)) {
        outcome.stop = Stop{StopReason::OverwriteDeclined, outcome.targetName, {}};
        return outcome;
    }

    File target = File::create(directory, outcome.targetName);
    const FileIdentity written = target.identity();
    outcome.sourcesRead = AppendFiles(target, directory, names, SourceAccess::ReadWrite, observer);
    if (durability == Durability::FlushToDisk)
        target.flushToDisk();
    target.close();
    if (durability == Durability::FlushToDisk)
        directory.flushToDisk();
    outcome.target = written;
    return outcome;
}

} // namespace teilomat
