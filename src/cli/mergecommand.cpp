#include "mergecommand.h"

#include "blockfiles/joining.h"
#include "blockfiles/joinplan.h"
#include "blockfiles/piecenames.h"
#include "blockfiles/stagedjoin.h"
#include "blockfiles/staging.h"
#include "cli/commandline.h"
#include "cli/copywatch.h"
#include "cli/inputs.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/piecechecks.h"
#include "cli/refusal.h"
#include "cli/streams.h"
#include "cli/usageerror.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "words/settexts.h"

#include <QThread>

#include <optional>

namespace teilomat {
namespace {

// A name that a checksum file may give the whole file: bare, so that the
// joined file lands beside the pieces and nowhere else.
bool isBareName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/');
}

// Where the joined file goes: a name in a directory, the file a symbolic
// link there leads to followed.
struct Target {
    QString shown; // as the user knows it
    std::optional<DirectoryHandle> directory;
    QString name;
    std::optional<FileFacts> existing; // the file that stands there now
};

// The watch of a join to a stream, counting the bytes that have left.
class CountingWatch : public CopyObserver {
public:
    explicit CountingWatch(CopyWatch& watch) : watch_(watch) {}
    void pieceStarted(const QString& name) override { watch_.pieceStarted(name); }
    void bytesCopied(const char* data, std::int64_t count) override
    {
        written_ += count;
        watch_.bytesCopied(data, count);
    }
    void pieceFinished() override { watch_.pieceFinished(); }
    std::int64_t written() const { return written_; }

private:
    CopyWatch& watch_;
    std::int64_t written_ = 0;
};

// Said of a join whose pieces the PAR2 set checked by its hashes.
QString checkedWith(const QString& par2Name)
{
    return QStringLiteral(", geprüft mit ") + par2Name;
}

class MergeCommand {
public:
    MergeCommand(const Invocation& invocation, CommandOutput& output, StandardStreams& streams)
        : invocation_(invocation), output_(output), streams_(streams)
    {
    }

    void run();

private:
    void warn(const QString& message) { output_.complain(QStringLiteral("teilomat-cli: Achtung: ") + message); }
    void note(const QString& message) { output_.complain(QStringLiteral("teilomat-cli: ") + message); }

    QStringList namesBeside(const PathParts& first) const;
    QString shown(const JoinPlan& plan, const QString& name) const;
    JoinPlan whatToJoin(const DirectoryHandle& directory, const QStringList& names);
    void refuseOrWarn(const DirectoryHandle& directory, const JoinPlan& plan);
    bool checksumsToCheck(const JoinPlan& plan);
    QString derivedName(const JoinPlan& plan);
    Target targetOf(const QString& firstDirectory, const QString& name);
    void refuseTarget(const JoinPlan& plan, const Target& target) const;
    void join(const DirectoryHandle& directory, const JoinPlan& plan, const Target& target, bool checkSums);
    QStringList differingPieces(const DirectoryHandle& directory, const JoinPlan& plan);
    QString repairOperand(const JoinPlan& plan, const QStringList& missing) const;
    QStringList rebuildWords(const JoinPlan& plan, const SetToRebuild& set) const;
    QString notRebuiltInStream(const JoinPlan& plan, const QStringList& missing) const;
    void refuseRebuildToStream(const DirectoryHandle& directory, const JoinPlan& plan);
    void joinToStream(const DirectoryHandle& directory, const JoinPlan& plan, bool checkSums);

    const Invocation& invocation_;
    CommandOutput& output_;
    StandardStreams& streams_;
    QStringList names_; // as given to the plan, one for each operand
};

void MergeCommand::run()
{
    const PathParts first = fileOperand(invocation_.operands[0]);
    const DirectoryHandle directory = openDirectory(first.directory);
    names_ = namesBeside(first);
    const QString failed = QStringLiteral("Zusammenfügen von ") + invocation_.operands[0];
    try {
        JoinPlan plan = whatToJoin(directory, names_);
        const bool checkSums = checksumsToCheck(plan);
        if (mergeWritesToStream(invocation_)) {
            throwIfInterrupted();
            joinToStream(directory, plan, checkSums);
            return;
        }
        const QString name = derivedName(plan);
        const Target target = targetOf(first.directory, name);
        aimJoin(plan, directory, *target.directory, target.name);
        refuseTarget(plan, target);
        throwIfInterrupted();
        join(directory, plan, target, checkSums);
    } catch (const Interrupted& stop) {
        throw Refusal(failed + QStringLiteral(" abgebrochen: ") + takenBack({}), stop.exitStatus());
    } catch (const IoError& error) {
        throw Refusal(failed + QStringLiteral(": ") + ioErrorWithFile(error, error.file()));
    }
}

// Names in the first one's directory become bare names there, so that they
// can form a set; others keep their whole path.
QStringList MergeCommand::namesBeside(const PathParts& first) const
{
    const QString firstDirectory = absolutePath(first.directory);
    QStringList names;
    for (const QString& operand : invocation_.operands) {
        const PathParts parts = fileOperand(operand);
        const bool beside = absolutePath(parts.directory) == firstDirectory;
        names.append(beside ? parts.name : absolutePath(operand));
    }
    return names;
}

// A name of the plan as the user wrote it.
QString MergeCommand::shown(const JoinPlan&, const QString& name) const
{
    const qsizetype index = names_.indexOf(name);
    return index >= 0 ? invocation_.operands.value(index, name) : name;
}

// A piece alone stands for its whole set, which is joined only when it is
// whole; a file alone that belongs to no set is refused, as there is nothing
// to join. Named files are joined as given, the pieces of one set in counter
// order; a set that is not whole only with --incomplete, with a warning;
// other files among the pieces, or pieces of several sets, only with
// --as-named, which joins exactly what was named.
JoinPlan MergeCommand::whatToJoin(const DirectoryHandle& directory, const QStringList& names)
{
    const bool alone = names.size() == 1 && !invocation_.asNamed;
    // Refused at once, by name, before anything waits on them.
    for (qsizetype i = 0; i < names.size(); ++i)
        inputSize(directory, names[i], invocation_.operands[i]);
    const JoinNames meaning = alone ? JoinNames::WholeSet
        : invocation_.asNamed       ? JoinNames::AsNamed
                                    : JoinNames::Selection;
    const JoinRequest request{names, meaning, SizeRule::AsSplitWrites, true};
    JoinPlan plan = planJoin(directory, request);
    if (plan.problem(JoinProblem::Kind::NoSet))
        throw Refusal(invocation_.operands[0]
                      + QStringLiteral(" gehört zu keinem Satz von Teilen; einzelne Dateien zusammenfügen: alle "
                                       "nennen"));
    for (const JoinSource& source : plan.sources)
        inputSize(directory, source.name, shown(plan, source.name));
    // What the PAR2 set finds once the pieces are read settles what is
    // said and rebuilt before the join begins; a stream's join checks each
    // piece as it goes, unless the plan already counts on a rebuild.
    // --verify without a checksum file takes the PAR2 set as the check, so
    // it must be known to be the set's before a byte leaves.
    if (!mergeWritesToStream(invocation_) || plan.problem(JoinProblem::Kind::Rebuildable)
        || (invocation_.verify && !plan.hasChecksumsOfTheSet()))
        checkAgainstRecovery(directory, request, plan);
    QStringList pieces = names;
    pieces.removeAll(plan.checksumFileName);
    for (const QString& par2File : plan.recovery ? plan.recovery->files : QStringList{})
        pieces.removeAll(par2File);
    if (plan.set && !alone && plan.sourceNames() != pieces && !plan.problem(JoinProblem::Kind::NotAPiece)
        && !plan.problem(JoinProblem::Kind::NamedTwice))
        note(QStringLiteral("in der Reihenfolge der Teile zusammengefügt: ") + rangeText(plan.sourceNames()));
    refuseOrWarn(directory, plan);
    return plan;
}

// Each problem of the plan, in its order, refuses the join or, where an
// option allows it, is warned of.
void MergeCommand::refuseOrWarn(const DirectoryHandle& directory, const JoinPlan& plan)
{
    const bool alone = names_.size() == 1 && !invocation_.asNamed;
    const QString asNamed = QStringLiteral(" - nicht zusammengefügt (genau diese Dateien in dieser Reihenfolge: "
                                           "--as-named)");
    // Said first: the set is then judged without it.
    if (plan.par2OfOtherFiles)
        warn(par2OfOtherFilesText(*plan.par2OfOtherFiles) + QStringLiteral(" - nicht verwendet"));
    QStringList disagreeing;
    for (const JoinProblem& problem : plan.problems)
        if (problem.kind == JoinProblem::Kind::ChecksumsDisagree)
            disagreeing.append(checksumsDisagreeText(problem.file, problem.listedIn, problem.other));
    for (const JoinProblem& problem : plan.problems) {
        // Inputs must be regular files, refused by name whatever else is
        // asked.
        if (problem.checksumFault == ChecksumFileFault::NotRegular)
            inputSize(directory, problem.file, problem.file);
        switch (problem.kind) {
        case JoinProblem::Kind::NamedTwice:
            throw UsageError(QStringLiteral("%1 ist zweimal genannt (auch als %2)")
                                 .arg(invocation_.operands.value(problem.index, problem.file),
                                      invocation_.operands.value(problem.otherIndex, problem.other)));
        case JoinProblem::Kind::SeveralSets:
            throw Refusal(QStringLiteral("Die Dateien sind Teile von %1 Sätzen (%2)")
                                  .arg(problem.sets.size())
                                  .arg(problem.sets.join(QStringLiteral(", ")))
                              + asNamed,
                          exitstatus::Usage);
        case JoinProblem::Kind::NotAPiece:
            throw Refusal(shown(plan, problem.file) + QStringLiteral(" ist kein Teil von ") + problem.stem + asNamed,
                          exitstatus::Usage);
        case JoinProblem::Kind::SameFile:
            throw Refusal(sameFileMessage(problem) + QStringLiteral(" - nicht zusammengefügt"), exitstatus::NotWhole);
        case JoinProblem::Kind::ChecksumsDisagree:
            // Neither is taken on its word: nothing is rebuilt or joined.
            disagreeing.last() += QStringLiteral(" - nicht zusammengefügt");
            throw Refusal(disagreeing, exitstatus::NotWhole);
        case JoinProblem::Kind::Rebuildable:
            if (mergeWritesToStream(invocation_)) {
                refuseRebuildToStream(directory, plan);
                break;
            }
            for (const QString& piece : plan.recovery->pieces)
                if (plan.recovery->missing.contains(piece) || plan.recovery->damaged.contains(piece))
                    note(rebuildableMessage(piece, plan.recovery->missing.contains(piece), plan.recovery->name));
            break;
        case JoinProblem::Kind::NotSelected:
        case JoinProblem::Kind::NotWhole: {
            // What the PAR2 set cannot rebuild is never joined without; to a
            // stream each piece is named, as there whatever it finds is.
            if (problem.kind == JoinProblem::Kind::NotWhole && plan.recovery && !plan.recovery->canRebuild()
                && plan.recovery->checked && mergeWritesToStream(invocation_))
                refuseRebuildToStream(directory, plan);
            if (problem.kind == JoinProblem::Kind::NotWhole && plan.recovery && !plan.recovery->canRebuild())
                throw Refusal(shortfallMessage(plan.recovery->shortfall(), plan.recovery->name)
                                  + QStringLiteral(" - nicht zusammengefügt"),
                              exitstatus::NotWhole);
            // A piece not named is missing from what is joined, as the
            // command line has always said.
            const QString message = problem.kind == JoinProblem::Kind::NotSelected
                ? setProblemMessage({SetProblem::Kind::Missing, problem.file})
                : setProblemMessage(*problem.setProblem, problem.listedIn);
            if (alone)
                throw Refusal(message + QStringLiteral(" - nicht zusammengefügt"), exitstatus::NotWhole);
            if (!invocation_.incomplete)
                throw Refusal(message + QStringLiteral(" - nicht zusammengefügt (trotzdem: --incomplete)"),
                              exitstatus::NotWhole);
            warn(message);
            break;
        }
        case JoinProblem::Kind::ChecksumFileUnusable:
            if (invocation_.verify)
                throw Refusal(QStringLiteral("--verify: ") + checksumFileFaultMessage(problem)
                                  + QStringLiteral(" - nicht zusammengefügt"),
                              exitstatus::NotWhole);
            if (!invocation_.noVerify)
                throw Refusal(checksumFileFaultMessage(problem)
                                  + QStringLiteral(" - nicht zusammengefügt (ohne Prüfsummen: --no-verify)"),
                              exitstatus::NotWhole);
            warn(checksumFileFaultMessage(problem) + QStringLiteral(" - Prüfsummen nicht geprüft"));
            break;
        case JoinProblem::Kind::NoSet:
        case JoinProblem::Kind::TargetIsSource:
        case JoinProblem::Kind::TargetIsChecksumFile:
            break;
        }
    }
    if (plan.needsChecksums && invocation_.noVerify)
        throw Refusal(QStringLiteral("Zwei Teile sind dieselbe Datei; das prüft nur die Prüfsummendatei (ohne "
                                     "--no-verify) - nicht zusammengefügt"),
                      exitstatus::NotWhole);
}

// The checksum file beside a set is used whenever it is there: its sums are
// checked while the pieces are joined, unless --no-verify. --verify demands
// them, so a join that cannot be checked does not happen.
bool MergeCommand::checksumsToCheck(const JoinPlan& plan)
{
    const auto cannotCheck = [&](const QString& why) {
        if (invocation_.verify)
            throw Refusal(QStringLiteral("--verify: ") + why + QStringLiteral(" - nicht zusammengefügt"),
                          exitstatus::NotWhole);
        return false;
    };
    if (!plan.set)
        return cannotCheck(QStringLiteral("die Dateien sind kein Satz von Teilen"));
    if (plan.checksumFileOfAnotherSet) {
        const QString why = plan.checksumFileName
            + QStringLiteral(" beschreibt einen anderen Satz (eine andere Stellenzahl der Zähler)");
        if (!cannotCheck(why))
            warn(why + QStringLiteral(" - Prüfsummen nicht geprüft"));
        return false;
    }
    // A PAR2 set of the set checks each piece by its own hashes.
    if (!plan.hasChecksumsOfTheSet())
        return plan.recovery ? false : cannotCheck(checksumFileName(plan.set->stem) + QStringLiteral(" fehlt"));
    if (invocation_.noVerify)
        return false;
    if (plan.problem(JoinProblem::Kind::NotWhole) || plan.problem(JoinProblem::Kind::NotSelected)) {
        // The whole file's sum of an incomplete join cannot match.
        if (invocation_.verify)
            throw Refusal(QStringLiteral("--verify prüft nur einen ganzen Satz"), exitstatus::NotWhole);
        warn(QStringLiteral("Prüfsummen nicht geprüft: der Satz ist nicht ganz"));
        return false;
    }
    if (const std::optional<QString> problem = wholeLineProblem(plan))
        throw Refusal(*problem, exitstatus::NotWhole);
    return true;
}

// The name the joined file gets without -o: the whole file's name in the
// set's checksum file where it is a bare name, else the name its pieces
// give (our pieces' source, the name before ".001") or the first file's
// with "_M".
QString MergeCommand::derivedName(const JoinPlan& plan)
{
    if (plan.hasChecksumsOfTheSet() && plan.checksums->wholeLines.size() == 1) {
        QString listed = plan.checksums->wholeLines.first().name;
        if (isBareName(listed))
            return listed;
        warn(plan.checksumFileName + QStringLiteral(" nennt die ganze Datei '") + listed
             + QStringLiteral("', kein bloßer Dateiname - nicht verwendet"));
    }
    if (const std::optional<QString> name = defaultTargetName(plan))
        return *name;
    if (invocation_.output.isEmpty())
        throw Refusal(QStringLiteral("Die Namen von ") + plan.sources.first().name
                          + QStringLiteral(" und folgenden nennen keine ganze Datei; das Ziel mit -o angeben"),
                      exitstatus::Usage);
    return {};
}

// -o names the target or a directory for it; without -o it lands beside
// the first file. A symbolic link there is followed, so the file it names
// is the one replaced, as cp writes through it.
Target MergeCommand::targetOf(const QString& firstDirectory, const QString& name)
{
    QString path = firstDirectory == u"." ? name : pathIn(firstDirectory, name);
    if (!invocation_.output.isEmpty()) {
        const bool intoDirectory = pathExists(invocation_.output) && !fileExists(invocation_.output);
        if (intoDirectory && name.isEmpty())
            throw Refusal(QStringLiteral("-o nennt ein Verzeichnis, aber die Teile nennen keinen Dateinamen"),
                          exitstatus::Usage);
        path = intoDirectory ? pathIn(invocation_.output, name) : invocation_.output;
    }
    PathParts parts = fileOperand(path);
    DirectoryHandle directory = openDirectory(parts.directory);
    std::optional<FileFacts> existing = directory.lookAt(parts.name, Links::Keep);
    if (existing && existing->symbolicLink) {
        const std::optional<QString> resolved = resolvedPath(path);
        if (!resolved)
            throw Refusal(QStringLiteral("Datei ") + path + QStringLiteral(" ist ein Verweis, der ins Leere führt"));
        parts = splitPath(*resolved);
        directory = openDirectory(parts.directory);
        existing = directory.lookAt(parts.name);
    }
    // What a killed run left there may be the target itself, put back.
    if (const Recovery recovery = recoverAbandonedRuns(directory); !recovery.isEmpty()) {
        note(recoveryMessage(recovery, directory.path()));
        existing = directory.lookAt(parts.name, Links::Keep);
    }
    if (existing && !existing->regular)
        throw Refusal(path + QStringLiteral(" ist keine reguläre Datei - nicht ersetzt"));
    if (existing && !invocation_.force)
        throw Refusal(overwriteRefusal(path));
    return Target{path, std::move(directory), parts.name, existing};
}

void MergeCommand::refuseTarget(const JoinPlan& plan, const Target& target) const
{
    if (plan.problem(JoinProblem::Kind::TargetIsSource))
        throw Refusal(stopMessage({StopReason::TargetAmongSources, target.shown, {}}));
    if (plan.problem(JoinProblem::Kind::TargetIsChecksumFile))
        throw Refusal(QStringLiteral("Zieldatei ") + target.shown + QStringLiteral(" ist die Prüfsummendatei ")
                      + plan.checksumFileName + QStringLiteral(" des Satzes"));
}

// The join itself, into a hidden file beside the target, with the
// checksums, when they are checked, taken from the bytes as they are
// joined. Only a complete and checked join takes the target's name.
void MergeCommand::join(const DirectoryHandle& directory, const JoinPlan& plan, const Target& target, bool checkSums)
{
    StagedFiles staged(*target.directory);
    // An old file stays until the end, so it makes no room.
    if (const std::optional<NotEnoughRoom> missing = staged.roomMissing(plan.bytesJoined()))
        throw Refusal(notEnoughRoomMessage(*missing));
    // The whole file's sum settles it, and it alone is the time the join
    // takes beyond the copy; the pieces' sums are taken only to name what
    // differs.
    QStringList rebuilt;
    CopyWatch watch(output_, plan.bytesJoined(), checkSums ? CopyWatch::Hashing::WholeStream : CopyWatch::Hashing::Off,
                    CopyWatch::Pieces::Appended);
    try {
        // Only a complete and checked join, and one not stopped, takes the
        // target's name.
        const auto checked = [&] {
            if (checkSums && watch.digests().whole != plan.checksums->wholeLine()->digest)
                throw Refusal(differingPieces(directory, plan)
                                  + QStringList{target.shown + QStringLiteral(": nichts geschrieben")},
                              exitstatus::NotWhole);
            throwIfInterrupted();
            watch.endProgress();
            return true;
        };
        const TargetToReplace existing{target.existing.has_value(),
                                       target.existing ? std::optional(target.existing->permissions) : std::nullopt};
        const StagedJoin join =
            joinStaged(directory, plan, staged, target.name, existing, SourceAccess::ReadOnly, &watch, checked,
                       // The plan was checked against the PAR2 set: a set that it
                       // may not rebuild was refused before.
                       [](const RebuildNeed& need) { return need.rebuilds(); });
        if (join.result == StagedJoin::Result::NotRebuilt && !join.disagreeing.isEmpty()) {
            QStringList lines;
            for (const QString& piece : join.disagreeing)
                lines.append(checksumsDisagreeText(piece, plan.checksumFileName, plan.recovery->name));
            lines.last() += QStringLiteral(" - ") + target.shown + QStringLiteral(": nichts geschrieben");
            throw Refusal(lines, exitstatus::NotWhole);
        }
        if (join.result == StagedJoin::Result::NotRebuilt)
            throw Refusal(QStringList{shortfallMessage(join.shortfall.value_or(Par2Shortfall{}), plan.recovery->name)
                                      + QStringLiteral(" - ") + target.shown + QStringLiteral(": nichts geschrieben")},
                          exitstatus::NotWhole);
        if (join.par2OfOtherFiles)
            warn(par2OfOtherFilesText(plan.recovery->name) + QStringLiteral(" - nicht verwendet"));
        for (const QString& piece : plan.recovery ? plan.recovery->pieces : QStringList{})
            if (join.missing.contains(piece) || join.damaged.contains(piece))
                rebuilt.append(piece);
        if (join.result == StagedJoin::Result::SourceChanged)
            throw Refusal(QStringList{stopMessage({StopReason::JoinSourceChanged, shown(plan, join.changedSource), {}})
                                      + QStringLiteral(" - ") + target.shown + QStringLiteral(": nichts geschrieben")},
                          exitstatus::Failed);
        if (const std::optional<QString> warning = notFlushedWarning(staged))
            output_.complain(*warning);
    } catch (const Interrupted& stop) {
        watch.endProgress();
        throw Refusal(QStringLiteral("Zusammenfügen zu ") + target.shown + QStringLiteral(" abgebrochen: ")
                          + takenBack(staged.discard()),
                      stop.exitStatus());
    } catch (const Refusal& refusal) {
        watch.endProgress();
        throw Refusal(refusal.messages() + leftBehind(staged.discard()), refusal.status());
    } catch (const IoError& error) {
        watch.endProgress();
        // The hidden file is the target, as the user knows it.
        const bool aboutTarget = error.file().isEmpty() || staged.finalNameOf(error.file()) != error.file();
        const QString file = aboutTarget ? target.shown : error.file();
        throw Refusal(QStringList{QStringLiteral("Zusammenfügen zu ") + target.shown + QStringLiteral(": ")
                                  + ioErrorWithFile(error, file)}
                          + leftBehind(staged.discard()),
                      exitstatus::Failed);
    }
    const QStringList joined = rebuilt.isEmpty() ? plan.sourceNames() : plan.recovery->pieces;
    output_.report(target.shown + QStringLiteral(" aus ") + filesCounted(joined.size()) + QStringLiteral(": ")
                   + rangeText(joined) + (checkSums ? QStringLiteral(", Prüfsummen stimmen") : QString())
                   + (plan.recovery && rebuilt.isEmpty() ? checkedWith(plan.recovery->name) : QString())
                   + (rebuilt.isEmpty() ? QString()
                                        : QStringLiteral(", wiederhergestellt aus ") + plan.recovery->name
                              + QStringLiteral(": ") + rebuilt.join(QStringLiteral(", "))));
}

// What differs from the checksum file, once the whole file's sum does: the
// pieces are read again, each hashed, so that the message names them.
QStringList MergeCommand::differingPieces(const DirectoryHandle& directory, const JoinPlan& plan)
{
    CopyWatch rereading(output_, plan.bytes(), CopyWatch::Hashing::On, CopyWatch::Pieces::Read);
    readFiles(directory, plan.sourceNames(), rereading);
    const Checksummer::Digests digests = rereading.digests();
    rereading.endProgress();
    QStringList problems = digestProblems(plan, digests.pieces, digests.whole);
    // A piece changed back meanwhile still leaves the joined file wrong.
    if (problems.isEmpty())
        return {QStringLiteral("Prüfsumme der ganzen Datei ") + plan.checksums->wholeLine()->name
                + QStringLiteral(" stimmt nicht")};
    return problems;
}

// The piece that repair takes for the set: one that is there, as the user
// reaches it.
QString MergeCommand::repairOperand(const JoinPlan& plan, const QStringList& missing) const
{
    const QString directory = fileOperand(invocation_.operands[0]).directory;
    for (const QString& piece : plan.recovery->pieces)
        if (!missing.contains(piece))
            return names_.contains(piece) ? shown(plan, piece) : directory == u"." ? piece : pathIn(directory, piece);
    return shown(plan, plan.recovery->pieces.first());
}

// Each piece missing or damaged, in counter order, and whether the set's
// recovery data can rebuild them, with the counts where it cannot.
QStringList MergeCommand::rebuildWords(const JoinPlan& plan, const SetToRebuild& set) const
{
    QStringList words;
    for (const QString& piece : plan.recovery->pieces) {
        const bool missing = set.missing.contains(piece);
        if (!missing && !set.damaged.contains(piece))
            continue;
        words.append(set.shortfall ? pieceFaultText(piece, missing)
                                   : rebuildableMessage(piece, missing, plan.recovery->name));
    }
    if (set.shortfall)
        words.append(shortfallMessage(*set.shortfall, plan.recovery->name));
    return words;
}

// A stream gets no second chance, so a join to it rebuilds nothing: the
// set is made whole in its folder first.
QString MergeCommand::notRebuiltInStream(const JoinPlan& plan, const QStringList& missing) const
{
    const bool standardOutput = invocation_.output == StandardStreamOperand;
    return QStringLiteral("Beim Zusammenfügen ")
        + (standardOutput ? QStringLiteral("zur Standardausgabe") : QStringLiteral("zu ") + invocation_.output)
        + QStringLiteral(" werden keine Teile wiederhergestellt; erst teilomat-cli repair ")
        + repairOperand(plan, missing);
}

// Pieces the plan found missing or of another length are not joined into
// a stream: the pieces are read first, to tell whether repair can rebuild
// them, and nothing is written.
void MergeCommand::refuseRebuildToStream(const DirectoryHandle& directory, const JoinPlan& plan)
{
    const std::optional<RecoveryCheck>& checked = plan.recovery->checked;
    const SetToRebuild set = checked
        ? SetToRebuild{checked->missing, checked->damaged, checked->shortfall, checked->ofOtherFiles}
        : checkSetToRebuild(directory, plan);
    // Another's PAR2 set after all: the join goes on without it.
    if (set.ofOtherFiles)
        return;
    QStringList words = rebuildWords(plan, set);
    const QString last = set.shortfall ? words.takeLast() : notRebuiltInStream(plan, set.missing);
    for (const QString& word : words)
        note(word);
    throw Refusal(last + QStringLiteral(" - nicht zusammengefügt"), exitstatus::NotWhole);
}

// A pipe, terminal or device that -o names; a named pipe is waited for
// until a reader opens it, as a shell's "> pipe" waits, or a stop signal
// comes.
File openStream(const QString& path)
{
    for (;;) {
        if (std::optional<File> stream = File::openStreamForWriting(path))
            return std::move(*stream);
        throwIfInterrupted();
        QThread::msleep(50);
    }
}

// The join to a stream: standard output with -o -, or the pipe or terminal
// -o names. What has left cannot be taken back, so nothing is staged, and
// each piece is checked against the checksum file and the PAR2 set beside
// the set before its bytes are written; a piece that differs stops the
// join after the sound ones before it, and nothing is rebuilt.
void MergeCommand::joinToStream(const DirectoryHandle& directory, const JoinPlan& plan, bool checkSums)
{
    const bool standardOutput = invocation_.output == StandardStreamOperand;
    const QString target = standardOutput ? QStringLiteral("Standardausgabe") : invocation_.output;
    const QString into = standardOutput ? QStringLiteral("zur Standardausgabe") : QStringLiteral("zu ") + target;
    File stream = standardOutput ? streams_.output() : openStream(invocation_.output);
    // Standard output may be a file, even one the join reads.
    const FileIdentity written = stream.identity();
    for (const JoinSource& source : plan.sources)
        if (source.identity == written)
            throw Refusal(stopMessage({StopReason::TargetAmongSources, target, {}}));
    if (plan.checksumFileIdentity == written)
        throw Refusal(QStringLiteral("Zieldatei ") + target + QStringLiteral(" ist die Prüfsummendatei ")
                      + plan.checksumFileName + QStringLiteral(" des Satzes"));
    // Each piece is checked before it leaves; only a piece the checksum
    // file does not list leaves the whole file's sum to settle it.
    const bool checkWhole = checkSums && !listsEverySource(plan);
    CopyWatch watch(output_, plan.bytes(), checkWhole ? CopyWatch::Hashing::WholeStream : CopyWatch::Hashing::Off,
                    CopyWatch::Pieces::Appended);
    // What has left when the join stops, and cannot be taken back.
    CountingWatch counted(watch);
    const auto whatLeft = [&] {
        return target
            + (counted.written() == 0
                   ? QStringLiteral(": nichts geschrieben")
                   : QStringLiteral(": %1 Bytes geschrieben, nicht zurückzunehmen").arg(counted.written()));
    };
    // What has left before the piece the join stopped at: the pieces
    // before it, each checked.
    const auto soundBefore = [&](const QString& piece) {
        const QStringList sound = plan.sourceNames().mid(0, plan.sourceNames().indexOf(piece));
        if (sound.isEmpty())
            return whatLeft();
        const QString written = QStringLiteral(" geschrieben (%1 Bytes)").arg(counted.written());
        if (sound.size() == 1)
            return target + QStringLiteral(": nur das geprüfte Teil davor, ") + sound.first() + u',' + written;
        return target + QStringLiteral(": nur die geprüften Teile davor ") + rangeText(sound) + written;
    };
    bool checkedByPar2 = false;
    try {
        std::optional<PiecesCheckedAhead> checks;
        if (checkSums || plan.recovery)
            checks.emplace(directory, plan, checkSums, Checksummer::defaultPieceWorkers() + 1);
        const StreamJoin join = teilomat::joinToStream(directory, plan, stream, SourceAccess::ReadOnly, &counted,
                                                       checks ? &*checks : nullptr);
        checks.reset();
        if (join.result != StreamJoin::Result::Joined)
            watch.endProgress();
        if (join.par2OfOtherFiles)
            warn(par2OfOtherFilesText(plan.recovery->name) + QStringLiteral(" - nicht verwendet"));
        checkedByPar2 = plan.recovery && !join.par2OfOtherFiles;
        switch (join.result) {
        case StreamJoin::Result::Joined:
            break;
        case StreamJoin::Result::SourceChanged:
            throw Refusal(
                QStringList{stopMessage({StopReason::JoinSourceChanged, shown(plan, join.source), {}}), whatLeft()},
                exitstatus::Failed);
        case StreamJoin::Result::ChecksumsDiffer:
            throw Refusal(QStringList{QStringLiteral("Prüfsumme von ") + join.source + QStringLiteral(" stimmt nicht"),
                                      soundBefore(join.source)},
                          exitstatus::NotWhole);
        case StreamJoin::Result::Damaged: {
            QStringList messages = rebuildWords(plan, join.rebuild);
            messages.append(soundBefore(join.source));
            if (!join.rebuild.shortfall)
                messages.append(notRebuiltInStream(plan, join.rebuild.missing));
            throw Refusal(messages, exitstatus::NotWhole);
        }
        }
        stream.close();
        watch.endProgress();
        if (checkWhole && watch.digests().whole != plan.checksums->wholeLine()->digest)
            throw Refusal(QStringList{QStringLiteral("Prüfsumme der ganzen Datei ") + plan.checksums->wholeLine()->name
                                          + QStringLiteral(" stimmt nicht"),
                                      whatLeft()},
                          exitstatus::NotWhole);
    } catch (const Interrupted& stop) {
        watch.endProgress();
        throw Refusal(QStringList{QStringLiteral("Zusammenfügen ") + into + QStringLiteral(" abgebrochen"), whatLeft()},
                      stop.exitStatus());
    } catch (const IoError& error) {
        watch.endProgress();
        // The stream's own failure is told without its name again; what of
        // the failing block left, no one knows.
        const bool ofStream = error.file() == stream.name();
        QStringList messages{QStringLiteral("Zusammenfügen ") + into + QStringLiteral(": ")
                             + ioErrorWithFile(error, ofStream ? QString() : error.file())};
        if (!ofStream)
            messages.append(whatLeft());
        throw Refusal(messages, exitstatus::Failed);
    }
    output_.report(target + QStringLiteral(" aus ") + filesCounted(plan.sources.size()) + QStringLiteral(": ")
                   + rangeText(plan.sourceNames()) + (checkSums ? QStringLiteral(", Prüfsummen stimmen") : QString())
                   + (checkedByPar2 ? checkedWith(plan.recovery->name) : QString()));
}

} // namespace

bool mergeWritesToStream(const Invocation& invocation)
{
    return invocation.command == Invocation::Command::Merge
        && (invocation.output == StandardStreamOperand
            || (!invocation.output.isEmpty() && leadsToStream(invocation.output)));
}

void runMergeCommand(const Invocation& invocation, CommandOutput& output, StandardStreams& streams)
{
    MergeCommand(invocation, output, streams).run();
}

} // namespace teilomat
