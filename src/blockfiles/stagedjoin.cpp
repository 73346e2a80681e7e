#include "stagedjoin.h"

#include "joinplan.h"
#include "platform/directoryhandle.h"
#include "platform/error.h"
#include "platform/file.h"
#include "staging.h"

#include <algorithm>

namespace teilomat {
namespace {

// The most one copy call moves.
constexpr std::int64_t CopyStep = 1 << 20;

File openSource(const DirectoryHandle& directory, const QString& name, SourceAccess access)
{
    return access == SourceAccess::ReadWrite ? File::openExisting(directory, name)
                                             : File::openReadOnly(directory, name);
}

// Copies exactly the planned bytes of the source; false when it is another
// file than planned, or shorter or longer than that.
bool copyAsPlanned(File& source, const JoinSource& planned, File& target, CopyObserver* observer)
{
    if (!planned.present || source.identity() != planned.identity)
        return false;
    target.reserve(planned.size);
    std::int64_t remaining = planned.size;
    while (remaining > 0) {
        const CopyResult copied = source.copyTo(target, std::min(remaining, CopyStep));
        if (copied.copied == 0)
            return false;
        if (observer)
            observer->bytesCopied(copied.bytes, copied.copied);
        if (copied.targetFellShort)
            throw IoError(IoErrorKind::DiskFull).concerning(target.name());
        remaining -= copied.copied;
    }
    char more = 0;
    return source.read(&more, 1) == 0;
}

std::size_t describedIndex(const JoinRecovery& recovery, const QString& name)
{
    return recovery.fileIndex[recovery.pieces.indexOf(name)];
}

// Rebuilds what the check found missing or damaged and writes the set's
// pieces, in counter order, into the target; nothing is written beside the
// pieces. Where the PAR2 set may not rebuild (another's, at odds with the
// checksum file, beyond its recovery data) the pieces are joined as they
// are only when whoever asked agrees, and only without a gap where no one
// was asked. True with nothing written where the pieces are to be joined
// as they are; false, with the join's result set, where it cannot or must
// not go on.
bool joinRebuilt(const DirectoryHandle& directory, const JoinPlan& plan, File& target, CopyObserver* observer,
                 const RebuildConsent& rebuild, StagedJoin& join)
{
    const JoinRecovery& recovery = *plan.recovery;
    const RecoveryCheck found = recovery.checked ? *recovery.checked : checkRecovery(directory, plan);
    const Par2Check& check = found.check;
    const RebuildNeed need{recovery.name,      found.missing,     found.damaged,
                           found.ofOtherFiles, found.disagreeing, found.shortfall};
    if (!need.rebuilds()) {
        join.par2OfOtherFiles = found.ofOtherFiles;
        join.shortfall = found.shortfall;
        const bool asTheyAre =
            rebuild ? rebuild(need) : found.ofOtherFiles && found.missing.isEmpty() && recovery.missing.isEmpty();
        if (!asTheyAre) {
            join.missing = found.missing;
            join.damaged = found.damaged;
            join.result = StagedJoin::Result::NotRebuilt;
            return false;
        }
        return true;
    }
    join.missing = found.missing;
    join.damaged = found.damaged;
    if (found.whole())
        return true;
    // Damage that the plan did not know is news to whoever asked.
    const bool news = join.missing != recovery.missing || join.damaged != recovery.damaged;
    if (rebuild && news && !rebuild(need)) {
        join.result = StagedJoin::Result::NotRebuilt;
        return false;
    }
    std::variant<RebuiltSlices, Par2Shortfall> rebuilt = rebuildSlices(directory, recovery.set, check);
    if (const Par2Shortfall* shortfall = std::get_if<Par2Shortfall>(&rebuilt)) {
        join.result = StagedJoin::Result::NotRebuilt;
        join.shortfall = *shortfall;
        return false;
    }
    const RebuiltSlices& slices = std::get<RebuiltSlices>(rebuilt);
    // What the checksum file lists, the rebuilt bytes must give as well.
    join.disagreeing = rebuiltDisagreeing(directory, plan, check, slices);
    if (!join.disagreeing.isEmpty()) {
        join.result = StagedJoin::Result::NotRebuilt;
        return false;
    }
    target.reserve(recovery.bytes());
    for (const QString& piece : recovery.pieces) {
        if (!join.missing.contains(piece))
            if (const std::optional<FileFacts> facts = directory.lookAt(piece))
                join.sourcesRead.insert(piece, facts->identity);
        if (observer)
            observer->pieceStarted(piece);
        writeRepairedFile(directory, recovery.set, check, slices, describedIndex(recovery, piece),
                          [&](const char* data, std::int64_t bytes) {
                              if (target.write(data, bytes) != bytes)
                                  throw IoError(IoErrorKind::DiskFull).concerning(target.name());
                              if (observer)
                                  observer->bytesCopied(data, bytes);
                          });
        if (observer)
            observer->pieceFinished();
    }
    return true;
}

} // namespace

StagedJoin joinStaged(const DirectoryHandle& directory, const JoinPlan& plan, StagedFiles& staged,
                      const QString& targetName, const TargetToReplace& existing, SourceAccess access,
                      CopyObserver* observer, const std::function<bool()>& check, const RebuildConsent& rebuild)
{
    StagedJoin join;
    File target = staged.create(targetName);
    bool rebuilt = false;
    if (plan.recovery) {
        if (!joinRebuilt(directory, plan, target, observer, rebuild, join)) {
            target.close();
            staged.discard();
            return join;
        }
        rebuilt = !join.missing.isEmpty() || !join.damaged.isEmpty();
    }
    for (const JoinSource& planned : rebuilt ? QList<JoinSource>{} : plan.sources) {
        File source = openSource(directory, planned.name, access);
        join.sourcesRead.insert(planned.name, source.identity());
        if (observer)
            observer->pieceStarted(planned.name);
        if (!copyAsPlanned(source, planned, target, observer)) {
            source.close();
            target.close();
            staged.discard();
            join.result = StagedJoin::Result::SourceChanged;
            join.changedSource = planned.name;
            return join;
        }
        source.close();
        if (observer)
            observer->pieceFinished();
    }
    if (existing.permissions)
        target.setPermissions(*existing.permissions);
    const FileIdentity written = target.identity();
    target.close();
    if (check && !check()) {
        staged.discard();
        join.result = StagedJoin::Result::Rejected;
        return join;
    }
    if (existing.replace)
        staged.commitReplacing({targetName});
    else
        staged.commitNew({targetName});
    join.written = written;
    return join;
}

SetToRebuild checkSetToRebuild(const DirectoryHandle& directory, const JoinPlan& plan)
{
    const RecoveryCheck found = checkRecovery(directory, plan);
    SetToRebuild set{found.missing, found.damaged, std::nullopt, found.ofOtherFiles};
    if (!found.ofOtherFiles)
        set.shortfall = par2ShortfallOf(plan.recovery->set, found.check);
    return set;
}

StreamJoin joinToStream(const DirectoryHandle& directory, const JoinPlan& plan, File& stream, SourceAccess access,
                        CopyObserver* observer, SourceCheck* check)
{
    StreamJoin join;
    for (qsizetype index = 0; index < plan.sources.size(); ++index) {
        const JoinSource& planned = plan.sources[index];
        File source = openSource(directory, planned.name, access);
        const SourceVerdict verdict = check ? check->check(index, source) : SourceVerdict{};
        if (verdict.differsFromPar2 && plan.recovery && !join.par2OfOtherFiles) {
            SetToRebuild set = checkSetToRebuild(directory, plan);
            if (!set.ofOtherFiles) {
                // Sound when read again: it changed meanwhile.
                const bool changed = !set.damaged.contains(planned.name) && !set.missing.contains(planned.name);
                join.result = changed ? StreamJoin::Result::SourceChanged : StreamJoin::Result::Damaged;
                join.source = planned.name;
                join.rebuild = std::move(set);
                return join;
            }
            join.par2OfOtherFiles = true;
        }
        if (verdict.differsFromChecksums) {
            join.result = StreamJoin::Result::ChecksumsDiffer;
            join.source = planned.name;
            return join;
        }
        if (observer)
            observer->pieceStarted(planned.name);
        if (!copyAsPlanned(source, planned, stream, observer)) {
            join.result = StreamJoin::Result::SourceChanged;
            join.source = planned.name;
            return join;
        }
        source.close();
        if (observer)
            observer->pieceFinished();
    }
    return join;
}

} // namespace teilomat
