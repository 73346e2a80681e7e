#include "verifycommand.h"

#include "blockfiles/joinplan.h"
#include "checksums/checksumfile.h"
#include "cli/commandline.h"
#include "cli/copywatch.h"
#include "cli/inputs.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/refusal.h"
#include "recovery/par2repair.h"
#include "words/settexts.h"

#include <optional>

namespace teilomat {
namespace {

// The set's PAR2 set, as the plan found it and read the pieces against it,
// checked as a checksum file is: it names the members, and its hashes tell
// a damaged piece from a sound one. Each missing or damaged piece is named,
// with whether the recovery data can rebuild it, and the set is not whole
// (exit 3); so is a set whose checksum file and PAR2 set disagree on a
// piece, which is named. Returns the PAR2 set's name when the set is sound
// by it; nothing when there is none, or one that is another's, which is
// said: the plan is then without it and the check goes on by the names,
// sizes and checksum file.
std::optional<QString> checkPar2Set(const DirectoryHandle& directory, const JoinPlan& plan, CommandOutput& output)
{
    if (plan.par2OfOtherFiles)
        output.complain(QStringLiteral("teilomat-cli: Achtung: ") + par2OfOtherFilesText(*plan.par2OfOtherFiles)
                        + QStringLiteral(" - nicht verwendet"));
    if (!plan.recovery)
        return std::nullopt;
    const JoinRecovery& recovery = *plan.recovery;
    for (const QString& damaged : recovery.damagedFiles)
        output.complain(QStringLiteral("teilomat-cli: ") + damaged
                        + QStringLiteral(" ist beschädigt; seine heilen Pakete werden verwendet"));
    const RecoveryCheck& found = *recovery.checked;
    tellPar2Checked(directory, recovery, found, output);
    QStringList lines;
    for (const QString& piece : found.disagreeing)
        lines.append(checksumsDisagreeText(piece, plan.checksumFileName, recovery.name));
    if (!lines.isEmpty())
        throw Refusal(lines, exitstatus::NotWhole);
    if (found.whole())
        return recovery.name;
    // The pieces in counter order, as the user counts them.
    for (const QString& name : recovery.pieces) {
        const Par2FileState state = found.stateOf(recovery, name);
        if (state == Par2FileState::Sound)
            continue;
        const bool missing = state == Par2FileState::Missing;
        lines.append(found.shortfall ? pieceFaultText(name, missing) + QStringLiteral(" - nicht wiederherstellbar")
                                     : rebuildableMessage(name, missing, recovery.name));
    }
    if (found.shortfall)
        lines.append(shortfallText(*found.shortfall, recovery.name));
    throw Refusal(lines, exitstatus::NotWhole);
}

// The line of -v for a piece checked by its name and size alone.
QString fitsDetail(const QString& name)
{
    return QStringLiteral("teilomat-cli: ") + name + QStringLiteral(" da, Größe passt");
}

// The lines of -v for a set that is not whole: the pieces before its first
// fault fit by their names and sizes; the check ends at the fault.
void tellFittingPieces(const JoinPlan& plan, const SetProblem& problem, CommandOutput& output)
{
    const std::optional<std::int64_t> faultAt = plan.set->counterOf(problem.name);
    for (const PieceSet::Piece& present : plan.set->pieces)
        if (!faultAt || present.counter < *faultAt)
            output.detail(fitsDetail(present.name));
}

} // namespace

void runVerifyCommand(const Invocation& invocation, CommandOutput& output)
{
    const PieceOperand piece = pieceOperand(invocation.operands[0]);
    const QString& shown = piece.shown;
    try {
        const JoinPlan plan = planWholeSet(piece);
        const std::optional<QString> par2 = checkPar2Set(piece.directory, plan, output);
        // A PAR2 set that is used has named every missing or damaged piece
        // by now: what is left is of the names and the checksum file.
        for (const JoinProblem& problem : plan.problems) {
            if (problem.kind == JoinProblem::Kind::SameFile)
                throw Refusal(sameFileMessage(problem), exitstatus::NotWhole);
            if (problem.kind == JoinProblem::Kind::NotWhole) {
                if (!par2)
                    tellFittingPieces(plan, *problem.setProblem, output);
                throw Refusal(setProblemMessage(*problem.setProblem, problem.listedIn), exitstatus::NotWhole);
            }
            if (problem.checksumFault == ChecksumFileFault::NotRegular)
                inputSize(piece.directory, problem.file, problem.file);
            if (problem.kind == JoinProblem::Kind::ChecksumFileUnusable)
                throw Refusal(checksumFileFaultMessage(problem), exitstatus::NotWhole);
        }
        const QStringList names = plan.sourceNames();
        const QString summary = QStringLiteral("Satz ") + rangeText(names) + QStringLiteral(" vollständig (")
            + piecesCounted(names.size()) + u')';
        if (!plan.hasChecksumsOfTheSet()) {
            // Without sums the names and sizes are all there is to check,
            // unless the PAR2 set has checked every piece (told above).
            if (!par2)
                for (const QString& name : names)
                    output.detail(fitsDetail(name));
            const QString why = plan.set->scheme != PieceScheme::Teilomat ? QStringLiteral("keine Prüfsummendatei")
                : plan.checksumFileOfAnotherSet
                ? plan.checksumFileName + QStringLiteral(" beschreibt einen anderen Satz")
                : checksumFileName(plan.set->stem) + QStringLiteral(" fehlt");
            if (par2)
                output.report(summary + QStringLiteral(", geprüft mit ") + *par2);
            else
                output.report(summary + QStringLiteral(", ") + why + QStringLiteral(" - Prüfsummen nicht geprüft"));
            return;
        }
        if (const std::optional<QString> problem = wholeLineProblem(plan))
            throw Refusal(*problem, exitstatus::NotWhole);
        if (const QStringList problems = readDigestProblems(piece.directory, plan, output); !problems.isEmpty())
            throw Refusal(problems, exitstatus::NotWhole);
        output.report(summary + QStringLiteral(", Prüfsummen stimmen")
                      + (par2 ? QStringLiteral(", geprüft auch mit ") + *par2 : QString()));
    } catch (const Interrupted& stop) {
        throw Refusal(QStringLiteral("Prüfen von ") + shown + QStringLiteral(" abgebrochen"), stop.exitStatus());
    } catch (const IoError& error) {
        throw Refusal(QStringLiteral("Prüfen von ") + shown + QStringLiteral(": ")
                      + ioErrorWithFile(error, error.file()));
    }
}

} // namespace teilomat
