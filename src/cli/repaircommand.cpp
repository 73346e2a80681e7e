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

// The damaged pieces that a taken-back commit could not put back: they lie
// aside under the hidden names said before, until the next run puts them
// back.
QStringList notPutBackPieces(const StagedFiles& staged)
{
    if (staged.notPutBack().isEmpty())
        return {};
    return {staged.notPutBack().join(QStringLiteral(", ")) + QStringLiteral(" nicht zurückgelegt")};
}

// Writes the rebuilt pieces, hidden until all are written and flushed, then
// under their names, a damaged one replaced by its rebuilt bytes: what went
// aside is deleted once all stand, so no copy of it stays to be swept into
// a join.
void writeRebuilt(const DirectoryHandle& directory, const JoinRecovery& recovery, const Par2Check& check,
                  const RebuiltSlices& slices, const QStringList& pieces, const QString& shown, CommandOutput& output)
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
            // A damaged piece's mode and owner stay with its rebuilt bytes; a
            // lost one's are gone, and it is made as a split makes pieces.
            if (const std::optional<FileFacts> facts = directory.lookAt(piece))
                file.setPermissions(facts->permissions);
            std::int64_t written = 0;
            writeRepairedFile(directory, recovery.set, check, slices, describedIndex(recovery, piece),
                              [&](const char* data, std::int64_t count) {
                                  if (file.write(data, count) != count)
                                      throw IoError(IoErrorKind::DiskFull).concerning(file.name());
                                  written += count;
                              });
            file.close();
            output.detail(pieceDetail(piece, QStringLiteral("wiederhergestellt und geschrieben"), written));
        }
        if (staged.commit(pieces, ExistingFiles::MoveAside, [] { return stopRequested(); }) == CommitOutcome::Stopped)
            throw Interrupted();
        if (const QStringList left = staged.discard(); !left.isEmpty())
            throw Refusal(QStringList{pieces.join(QStringLiteral(", ")) + QStringLiteral(" wiederhergestellt aus ")
                                      + recovery.name
                                      + QStringLiteral(", aber die beschädigten konnten nicht entfernt werden")}
                              + leftBehind(left),
                          exitstatus::Failed);
    } catch (const Interrupted& stop) {
        throw Refusal(QStringList{QStringLiteral("Wiederherstellen von ") + shown + QStringLiteral(" abgebrochen: ")
                                  + takenBack(staged.discard())}
                          + notPutBackPieces(staged),
                      stop.exitStatus());
    } catch (const Refusal& refusal) {
        throw Refusal(refusal.messages() + leftBehind(staged.discard()), refusal.status());
    } catch (const IoError& error) {
        // An error of no file is one of the folder, which the set names.
        const QString file = staged.finalNameOf(error.file());
        const QString failed =
            file.isEmpty() ? QStringLiteral("Wiederherstellen von ") + shown : QStringLiteral("Wiederherstellen");
        throw Refusal(QStringList{failed + QStringLiteral(": ") + ioErrorWithFile(error, file)}
                          + leftBehind(staged.discard()) + notPutBackPieces(staged),
                      exitstatus::Failed);
    }
    if (const std::optional<QString> warning = notFlushedWarning(staged))
        output.complain(*warning);
}

// A set with no PAR2 set that describes it: one that is not whole, by its
// names or by its checksum file, is named by its first fault (exit 3, as a
// set beyond its recovery data); one that is whole has nothing wrong that
// repair could see.
Refusal nothingToRebuildFrom(const DirectoryHandle& directory, const JoinPlan& plan, const QString& shown,
                             const QString& why, CommandOutput& output)
{
    const QString nothing = QStringLiteral("; ") + why + QStringLiteral(" - nichts wiederhergestellt");
    if (const JoinProblem* notWhole = plan.problem(JoinProblem::Kind::NotWhole))
        return Refusal(setProblemMessage(*notWhole->setProblem, plan.checksumFileName) + nothing, exitstatus::NotWhole);
    if (plan.hasChecksumsOfTheSet())
        if (const QStringList problems = readDigestProblems(directory, plan, output); !problems.isEmpty())
            return Refusal(problems.first() + nothing, exitstatus::NotWhole);
    return Refusal(QStringLiteral("Satz von ") + shown + QStringLiteral(": ") + why
                       + QStringLiteral(" - nichts wiederhergestellt"),
                   exitstatus::Failed);
}

// "Teil X ist schreibgeschützt - nichts wiederhergestellt".
QString writeProtectedMessage(const QStringList& pieces)
{
    return (pieces.size() == 1 ? QStringLiteral("Teil ") + pieces.first() + QStringLiteral(" ist schreibgeschützt")
                               : QStringLiteral("Teile ") + pieces.join(QStringLiteral(", "))
                    + QStringLiteral(" sind schreibgeschützt"))
        + QStringLiteral(" - nichts wiederhergestellt");
}

} // namespace

void runRepairCommand(const Invocation& invocation, CommandOutput& output)
{
    const PieceOperand piece = pieceOperand(invocation.operands[0]);
    const QString& shown = piece.shown;
    const DirectoryHandle& directory = piece.directory;
    try {
        // What a killed repair left goes first: a damaged piece it moved
        // aside stands under its name again, a rebuilt one it wrote is gone.
        if (const Recovery abandoned = recoverAbandonedRuns(directory); !abandoned.isEmpty())
            output.complain(QStringLiteral("teilomat-cli: ") + recoveryMessage(abandoned, directory.path()));
        const JoinPlan plan = planWholeSet(piece);
        if (!plan.recovery)
            throw nothingToRebuildFrom(directory, plan, shown,
                                       plan.par2OfOtherFiles ? par2OfOtherFilesText(*plan.par2OfOtherFiles)
                                                             : QStringLiteral("keine PAR2-Dateien neben dem Satz"),
                                       output);
        const JoinRecovery& recovery = *plan.recovery;
        const RecoveryCheck& found = *recovery.checked;
        tellPar2Checked(directory, recovery, found, output);
        // Only what both the checksum file and the PAR2 set find damaged
        // is rebuilt: where they disagree, nothing is written.
        if (!found.disagreeing.isEmpty()) {
            QStringList lines;
            for (const QString& name : found.disagreeing)
                lines.append(checksumsDisagreeText(name, plan.checksumFileName, recovery.name));
            lines.last() += QStringLiteral(" - nichts geschrieben");
            throw Refusal(lines, exitstatus::NotWhole);
        }
        if (!recovery.canRebuild())
            throw Refusal(shortfallMessage(recovery.shortfall(), recovery.name)
                              + QStringLiteral(" - nichts geschrieben"),
                          exitstatus::NotWhole);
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
        const Par2Check& check = found.check;
        // The file layer keeps a write-protected piece, so its rebuilt bytes
        // could not take its place: refused before anything is written.
        if (const QStringList protectedPieces = writeProtectedFiles(directory, pieces); !protectedPieces.isEmpty())
            throw Refusal(writeProtectedMessage(protectedPieces), exitstatus::Failed);
        throwIfInterrupted();
        const std::variant<RebuiltSlices, Par2Shortfall> rebuilt = rebuildSlices(directory, recovery.set, check);
        if (const Par2Shortfall* shortfall = std::get_if<Par2Shortfall>(&rebuilt))
            throw Refusal(shortfallMessage(*shortfall, recovery.name) + QStringLiteral(" - nichts geschrieben"),
                          exitstatus::NotWhole);
        const RebuiltSlices& slices = std::get<RebuiltSlices>(rebuilt);
        if (const QStringList disagreeing = rebuiltDisagreeing(directory, plan, check, slices);
            !disagreeing.isEmpty()) {
            QStringList lines;
            for (const QString& name : disagreeing)
                lines.append(checksumsDisagreeText(name, plan.checksumFileName, recovery.name));
            lines.last() += QStringLiteral(" - nichts geschrieben");
            throw Refusal(lines, exitstatus::NotWhole);
        }
        writeRebuilt(directory, recovery, check, slices, pieces, shown, output);
        output.report(pieces.join(QStringLiteral(", ")) + QStringLiteral(" wiederhergestellt aus ") + recovery.name);
    } catch (const Interrupted& stop) {
        // Before the rebuilt pieces are staged: nothing of this run stands.
        throw Refusal(QStringLiteral("Wiederherstellen von ") + shown + QStringLiteral(" abgebrochen: ")
                          + takenBack({}),
                      stop.exitStatus());
    } catch (const IoError& error) {
        throw Refusal(QStringLiteral("Wiederherstellen von ") + shown + QStringLiteral(": ")
                      + ioErrorWithFile(error, error.file()));
    }
}

} // namespace teilomat
