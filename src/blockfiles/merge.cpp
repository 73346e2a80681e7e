#include "merge.h"

#include "joinplan.h"
#include "piecenames.h"
#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "stagedjoin.h"
#include "staging.h"

namespace teilomat {
namespace {

// Where the target's bytes go: the file a symbolic link leads to, in its
// own directory; the name itself otherwise.
struct TargetPlace {
    std::optional<DirectoryHandle> elsewhere;
    QString name;
};

TargetPlace placeOf(const DirectoryHandle& directory, const QString& name)
{
    const std::optional<FileFacts> link = directory.lookAt(name, Links::Keep);
    if (!link || !link->symbolicLink || !directory.lookAt(name))
        return {std::nullopt, name};
    const std::optional<QString> resolved = resolvedPath(directory.path() + u'/' + name);
    if (!resolved)
        return {std::nullopt, name};
    const qsizetype slash = resolved->lastIndexOf(u'/');
    return {DirectoryHandle(slash == 0 ? QStringLiteral("/") : resolved->left(slash)), resolved->mid(slash + 1)};
}

} // namespace

MergeOutcome mergePlanned(const DirectoryHandle& directory, const JoinPlan& plan, OverwriteConsent& consent,
                          Durability durability, CopyObserver* observer, const std::function<bool()>& check,
                          const RebuildConsent& rebuild)
{
    MergeOutcome outcome;
    if (plan.sources.isEmpty())
        return outcome;
    outcome.targetName = plan.targetName;
    // Reading the target while writing it would never reach an end.
    if (plan.problem(JoinProblem::Kind::TargetIsSource)) {
        outcome.stop = Stop{StopReason::TargetAmongSources, outcome.targetName, {}};
        return outcome;
    }
    const std::optional<FileFacts> facts = directory.lookAt(outcome.targetName);
    if (facts && !facts->regular)
        throw IoError(IoErrorKind::AccessDenied).concerning(outcome.targetName);
    // What stands there is decided on now: a file that appears later is
    // never replaced. A link that leads nowhere stands there too.
    const TargetPlace place = placeOf(directory, outcome.targetName);
    const DirectoryHandle& targetDirectory = place.elsewhere ? *place.elsewhere : directory;
    const TargetToReplace existing{targetDirectory.lookAt(place.name, Links::Keep).has_value(),
                                   facts ? std::optional(facts->permissions) : std::nullopt};
    if (fileExists(directory, outcome.targetName) && !consent.mayOverwrite(outcome.targetName)) {
        outcome.stop = Stop{StopReason::OverwriteDeclined, outcome.targetName, {}};
        return outcome;
    }
    // Creating over a read-only file is refused as the window opens files.
    if (facts && facts->readOnly)
        throw IoError(IoErrorKind::AccessDenied).concerning(outcome.targetName);
    StagedFiles staged(targetDirectory, durability);
    const StagedJoin join =
        joinStaged(directory, plan, staged, place.name, existing, SourceAccess::ReadWrite, observer, check, rebuild);
    outcome.sourcesRead = join.sourcesRead;
    switch (join.result) {
    case StagedJoin::Result::Joined:
        outcome.target = join.written;
        break;
    case StagedJoin::Result::SourceChanged:
        outcome.stop = Stop{StopReason::JoinSourceChanged, join.changedSource, {}};
        break;
    case StagedJoin::Result::Rejected:
        outcome.rejected = true;
        break;
    case StagedJoin::Result::NotRebuilt:
        outcome.notRebuilt = true;
        outcome.shortfall = join.shortfall;
        outcome.missing = join.missing;
        outcome.damaged = join.damaged;
        outcome.disagreeing = join.disagreeing;
        break;
    }
    if (join.result == StagedJoin::Result::Joined)
        outcome.rebuilt = join.missing + join.damaged;
    return outcome;
}

MergeOutcome MergeFiles(const DirectoryHandle& directory, const QStringList& names, OverwriteConsent& consent,
                        Durability durability, CopyObserver* observer)
{
    if (names.isEmpty())
        return {};
    JoinPlan plan = planJoin(directory, {names, JoinNames::AsNamed, SizeRule::AsLargeAsTheFirst, false});
    aimJoin(plan, directory, directory, MergeTargetName(names.first()));
    return mergePlanned(directory, plan, consent, durability, observer);
}

} // namespace teilomat
