#include "repaircommand.h"

#include "blockfiles/joinplan.h"
#include "blockfiles/staging.h"
#include "cli/commandline.h"
#include "cli/copywatch.h"
#include "cli/inputs.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/refusal.h"
#include "platform/file.h"
#include "platform/stopsignals.h"
#include "recovery/par2repair.h"
#include "words/settexts.h"

#include <optional>

namespace teilomat {
namespace {

std::size_t describedIndex(const JoinRecovery& recovery, const QString& name)
{
    return recovery.fileIndex[recovery.pieces.indexOf(name)];
}

// Writes the rebuilt pieces, hidden until all are written and flushed, then
// under their names, a damaged one replaced by its rebuilt bytes: what went
// aside is deleted once all stand, so no copy of it stays to be swept into
// a join.
void writeRebuilt(const DirectoryHandle& directory, const JoinRecovery& recovery, const Par2Check& check,
                  const RebuiltSlices& slices, const QStringList& pieces, CommandOutput& output)
{
    StagedFiles staged(directory);
    try {
        std::int64_t bytes = 0;
        for (const QString& piece : pieces)
            bytes += recovery.set.description.files[describedIndex(recovery, piece)].length;
        if (const std::optional<NotEnoughRoom> missing = staged.roomMissing(bytes))
            throw Refusal(notEnoughRoomMessage(*missing));
        for (const QString& piece : pieces) {
            throwIfInterrupted();
            File file = staged.create(piece);
            if (const std::optional<FileFacts> facts = directory.lookAt(piece))
                file.setPermissions(facts->permissions);
            writeRepairedFile(directory, recovery.set, check, slices, describedIndex(recovery, piece),
                              [&](const char* data, std::int64_t count) {
                                  if (file.write(data, count) != count)
                                      throw IoError(IoErrorKind::DiskFull).concerning(file.name());
                              });
            file.close();
        }
        if (staged.commit(pieces, ExistingFiles::MoveAside, [] { return stopRequested(); }) == CommitOutcome::Stopped)
            throw Interrupted();
        if (const QStringList left = staged.discard(); !left.isEmpty())
            throw Refusal(QStringList{QStringLiteral("Die wiederhergestellten Teile stehen, aber die beschädigten "
                                                     "konnten nicht entfernt werden")}
                              + leftBehind(left),
                          exitstatus::Failed);
    } catch (const Interrupted& stop) {
        throw Refusal(QStringLiteral("Wiederherstellen abgebrochen: ") + takenBack(staged.discard()),
                      stop.exitStatus());
    } catch (const Refusal& refusal) {
        throw Refusal(refusal.messages() + leftBehind(staged.discard()), refusal.status());
    } catch (const IoError& error) {
        const QString file = staged.finalNameOf(error.file());
        throw Refusal(QStringList{QStringLiteral("Wiederherstellen: ") + ioErrorWithFile(error, file)}
                          + leftBehind(staged.discard()),
                      exitstatus::Failed);
    }
    if (const std::optional<QString> warning = notFlushedWarning(staged))
        output.complain(*warning);
}

} // namespace

void runRepairCommand(const Invocation& invocation, CommandOutput& output)
{
    const PieceOperand piece = pieceOperand(invocation.operands[0]);
    const QString& shown = piece.shown;
    const DirectoryHandle& directory = piece.directory;
    try {
        const JoinPlan plan = planWholeSet(piece);
        const auto nothingRepaired = [&](const QString& why) {
            return Refusal(QStringLiteral("Satz von ") + shown + QStringLiteral(": ") + why
                               + QStringLiteral(" - nichts wiederhergestellt"),
                           exitstatus::Failed);
        };
        if (!plan.recovery)
            throw nothingRepaired(plan.par2OfOtherFiles ? par2OfOtherFilesText(*plan.par2OfOtherFiles)
                                                        : QStringLiteral("keine PAR2-Dateien neben dem Satz"));
        const JoinRecovery& recovery = *plan.recovery;
        if (!recovery.canRebuild())
            throw Refusal(shortfallMessage(recovery.shortfall(), recovery.name)
                              + QStringLiteral(" - nichts geschrieben"),
                          exitstatus::NotWhole);
        const RecoveryCheck found = checkRecovery(directory, recovery);
        if (found.ofOtherFiles)
            throw nothingRepaired(par2OfOtherFilesText(recovery.name));
        QStringList pieces;
        for (const QString& name : recovery.pieces) {
            const Par2FileState state = found.stateOf(recovery, name);
            if (state == Par2FileState::Sound)
                continue;
            pieces.append(name);
            output.detail(QStringLiteral("teilomat-cli: ")
                          + rebuildableMessage(name, state == Par2FileState::Missing, recovery.name));
        }
        if (pieces.isEmpty()) {
            output.report(QStringLiteral("Satz ") + rangeText(recovery.pieces) + QStringLiteral(" ganz laut ")
                          + recovery.name + QStringLiteral(", nichts wiederherzustellen"));
            return;
        }
        throwIfInterrupted();
        const Par2Check& check = found.check;
        const std::variant<RebuiltSlices, Par2Shortfall> rebuilt = rebuildSlices(directory, recovery.set, check);
        if (const Par2Shortfall* shortfall = std::get_if<Par2Shortfall>(&rebuilt))
            throw Refusal(shortfallMessage(*shortfall, recovery.name) + QStringLiteral(" - nichts geschrieben"),
                          exitstatus::NotWhole);
        writeRebuilt(directory, recovery, check, std::get<RebuiltSlices>(rebuilt), pieces, output);
        output.report(pieces.join(QStringLiteral(", ")) + QStringLiteral(" wiederhergestellt aus ") + recovery.name);
    } catch (const Interrupted& stop) {
        throw Refusal(QStringLiteral("Wiederherstellen von ") + shown + QStringLiteral(" abgebrochen"),
                      stop.exitStatus());
    } catch (const IoError& error) {
        throw Refusal(QStringLiteral("Wiederherstellen von ") + shown + QStringLiteral(": ")
                      + ioErrorWithFile(error, error.file()));
    }
}

} // namespace teilomat
