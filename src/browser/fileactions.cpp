// The file actions of the main window: split, merge, delete, rename, open.
#include "fileactions.h"

#include "blockfiles/joinplan.h"
#include "blockfiles/merge.h"
#include "blockfiles/pieceset.h"
#include "blockfiles/split.h"
#include "browser/outcometexts.h"
#include "checksums/piecedigests.h"
#include "gui/cursorguards.h"
#include "gui/dialogs.h"
#include "gui/interaction.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "words/errortexts.h"
#include "words/settexts.h"

namespace teilomat {

namespace {

QString deleteQuestion(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" wirklich löschen?");
}

// Confirms a deletion; Enter answers No, so that a row of questions answered
// in haste keeps the files.
bool askToDelete(QuestionBox& questions, const QString& name)
{
    return questions.askYesNo(deleteQuestion(name), QuestionBox::Answer::No);
}

QString replacedNotice(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" wurde inzwischen ersetzt und nicht gelöscht");
}

// Asks whether to join although why speaks against it; Enter keeps the
// selection unjoined.
bool mayJoinAnyway(QuestionBox& questions, const QString& why)
{
    return questions.askYesNo(why + QStringLiteral("\r\nTrotzdem zusammenfügen?"), QuestionBox::Answer::No);
}

// Whether the selection may be joined: each problem of its plan that
// would not give one original back (several sets, other files among the
// pieces, a piece beside them not selected, one file twice, a gap, a piece
// of the wrong size, the checksum file's word or a checksum file that
// cannot be used) is asked about in turn, and Enter keeps them unjoined.
// A PAR2 set beside the set that is another's is asked about first, as a
// checksum file that cannot be used is: the pieces have no recovery data
// then, which explains the questions after it. One clean set and files
// that are no pieces join without a question.
bool mayJoin(const JoinPlan& plan, QuestionBox& questions)
{
    // What the PAR2 set beside the pieces says is stated in sentences, as
    // once the pieces are read (notRebuiltText); the questions about the
    // selection itself keep their lines as they stand.
    if (plan.par2OfOtherFiles && !mayJoinAnyway(questions, sentences({par2OfOtherFilesText(*plan.par2OfOtherFiles)})))
        return false;
    for (const JoinProblem& problem : plan.problems) {
        if (problem.kind == JoinProblem::Kind::Rebuildable) {
            // The pieces are rebuilt in memory and joined; "Nein" joins
            // nothing.
            if (!questions.askYesNo(
                    rebuildQuestion(plan.recovery->missing, plan.recovery->damaged, plan.recovery->name),
                    QuestionBox::Answer::No))
                return false;
            continue;
        }
        QString text = joinProblemText(problem, plan.checksumFileName);
        if (problem.kind == JoinProblem::Kind::NotWhole && plan.recovery && !plan.recovery->canRebuild())
            text = sentences({text, shortfallText(plan.recovery->shortfall(), plan.recovery->name)});
        else if (problem.kind == JoinProblem::Kind::ChecksumsDisagree)
            text = sentences({text});
        if (!text.isEmpty() && !mayJoinAnyway(questions, text))
            return false;
    }
    return true;
}

// The digests of the plan's sources as the merge read them, in its order.
QList<QByteArray> digestsOf(const JoinPlan& plan, const PieceDigests& read)
{
    QList<QByteArray> digests;
    for (const JoinSource& source : plan.sources)
        digests.append(read.digests().value(source.name));
    return digests;
}

// Replacing a file that is there takes the user's Yes; Enter keeps it.
bool askToOverwrite(QuestionBox& questions, const QString& name)
{
    return questions.askYesNo(overwriteQuestion(name), QuestionBox::Answer::No);
}

// What a split of the window shows and asks: each piece on the status
// line, painted at once since no events run meanwhile, and the overwrite
// question.
class WindowSplitFeedback : public SplitFeedback {
public:
    WindowSplitFeedback(StatusLine& status, QuestionBox& questions) : status_(status), questions_(questions) {}

    void pieceAnnounced(const QString& source, const QString& piece) override
    {
        status_.setText(QStringLiteral("Splitte ") + source + QStringLiteral(" -> ") + piece);
        status_.repaintNow();
    }
    bool mayOverwrite(const QString& piece) override { return askToOverwrite(questions_, piece); }

private:
    StatusLine& status_;
    QuestionBox& questions_;
};

// The merge's overwrite question.
class WindowOverwriteConsent : public OverwriteConsent {
public:
    explicit WindowOverwriteConsent(QuestionBox& questions) : questions_(questions) {}
    bool mayOverwrite(const QString& name) override { return askToOverwrite(questions_, name); }

private:
    QuestionBox& questions_;
};

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString directoryPart(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

FileActions::FileActions(Dialogs& dialogs, StatusLine& status, Shell& shell, ActionWindow& window)
    : dialogs_(dialogs), status_(status), shell_(shell), window_(window)
{
}

QString FileActions::pathInDirectory(const QString& name) const
{
    return pathIn(window_.directoryText(), name);
}

Durability FileActions::durability() const
{
    // When the sources go afterwards, what replaces them must be on the
    // device first, so that a crash cannot lose both.
    return window_.deleteSources() ? Durability::FlushToDisk : Durability::Normal;
}

void FileActions::reportingNotices(const QStringList& names,
                                   void (FileActions::*body)(const QStringList& names, QStringList& notices))
{
    QStringList notices;
    try {
        (this->*body)(names, notices);
    } catch (const Error& error) {
        notices.append(errorText(error));
    }
    if (!notices.isEmpty())
        dialogs_.show(notices.join(QStringLiteral("\r\n")));
}

void FileActions::deleteSource(const QString& name, const FileIdentity& read, QStringList& notices)
{
    // Only the file that was read may go. One that cannot be deleted
    // (read-only, already gone) stays without a report, as on Delete; one
    // that another program has put under the name meanwhile stays too, and
    // the user must learn why.
    if (deleteFileIfStill(window_.directory(), name, read) == DeletionResult::Replaced)
        notices.append(replacedNotice(name));
}

void FileActions::deleteSourceAskingFirst(const QString& name, const FileIdentity& read, QStringList& notices)
{
    if (window_.safetyChecks() && !askToDelete(dialogs_, name))
        return;
    deleteSource(name, read, notices);
}

void FileActions::split(const QStringList& names)
{
    reportingNotices(names, &FileActions::splitSelection);
}

void FileActions::splitSelection(const QStringList& names, QStringList& notices)
{
    HourglassCursor hourglass;
    WindowSplitFeedback feedback(status_, dialogs_);
    // The last check that stopped a split, shown again after the refresh,
    // so that the user learns why nothing happened.
    QString checkText;
    for (const QString& name : names) {
        const SplitRequest request{name, window_.blockSize(), window_.safetyChecks(), durability()};
        const SplitOutcome outcome = SplitFile(window_.directory(), request, feedback);
        if (outcome.stop) {
            const QString text = stopText(*outcome.stop);
            if (!text.isEmpty())
                status_.setText(text);
            // Why a split was aborted to keep data must reach the user
            // beyond the status line.
            if (guardsData(outcome.stop->reason))
                notices.append(text);
            else if (!text.isEmpty())
                checkText = text;
        }
        // Only a split that wrote the last piece may cost the source; the
        // delete question shows under the hourglass.
        if (outcome.complete() && window_.deleteSources())
            deleteSourceAskingFirst(name, outcome.source, notices);
    }
    window_.refresh();
    if (!checkText.isEmpty())
        status_.setText(checkText);
}

void FileActions::merge(const QStringList& names)
{
    reportingNotices(names, &FileActions::mergeSelection);
}

void FileActions::mergeSelection(const QStringList& names, QStringList& notices)
{
    HourglassCursor hourglass;
    const DirectoryHandle& directory = window_.directory();
    // Declined, here or at the overwrite question, or refused: nothing was
    // written, and the list and its selection stay so that the user can
    // try again.
    JoinPlan plan = planJoin(directory, {names, JoinNames::Selection, SizeRule::AsLargeAsTheFirst, false});
    if (const std::optional<QString> target = defaultTargetName(plan)) {
        aimJoin(plan, directory, directory, *target);
        if (plan.problem(JoinProblem::Kind::TargetIsSource)) {
            status_.setText(stopText({StopReason::TargetAmongSources, *target, {}}));
            return;
        }
        if (plan.problem(JoinProblem::Kind::TargetIsChecksumFile)) {
            status_.setText(targetIsChecksumFileText(*target));
            return;
        }
    }
    if (!mayJoin(plan, dialogs_))
        return;
    WindowOverwriteConsent consent(dialogs_);
    // With a checksum file beside the set, each piece is checked as it is
    // joined, in the same pass, and the joined file takes its name only when
    // all agree: an old target stays until then.
    PieceDigests read;
    QStringList mismatching;
    const auto agrees = [&] {
        mismatching = mismatchingPieces(plan, digestsOf(plan, read));
        mismatching.sort();
        return mismatching.isEmpty();
    };
    // What cannot be rebuilt, the user chose to join as it is.
    if (plan.recovery && !plan.recovery->canRebuild())
        plan.recovery.reset();
    // Damage shows only as the pieces are read, and so do a PAR2 set that
    // not one piece matches, one the checksum file contradicts and a set
    // beyond the recovery data once the damage is known: the join waits on
    // its staged file for the answer, which the plan's questions give.
    const auto rebuild = [&](const RebuildNeed& need) {
        if (!need.rebuilds())
            return mayJoinAnyway(dialogs_, notRebuiltText(need, plan.checksumFileName));
        return dialogs_.askYesNo(rebuildQuestion(need.missing, need.damaged, need.par2Name), QuestionBox::Answer::No);
    };
    const MergeOutcome outcome = plan.checksums
        ? mergePlanned(directory, plan, consent, durability(), &read, agrees, rebuild)
        : mergePlanned(directory, plan, consent, durability(), nullptr, {}, rebuild);
    // Declined, or the rebuilt bytes at odds with the checksum file: nothing
    // was written.
    if (outcome.notRebuilt) {
        QStringList lines;
        for (const QString& piece : outcome.disagreeing)
            lines.append(checksumsDisagreeText(piece, plan.checksumFileName, plan.recovery->name));
        if (!lines.isEmpty())
            notices.append(lines.join(QStringLiteral("\r\n")) + QStringLiteral(" - nichts zusammengefügt"));
        return;
    }
    if (outcome.stop && outcome.stop->reason == StopReason::JoinSourceChanged) {
        // Reported as an I/O error is: nothing was written, and the list
        // stays as it is.
        notices.append(stopText(*outcome.stop));
        return;
    }
    if (outcome.stop) {
        if (const QString text = stopText(*outcome.stop); !text.isEmpty())
            status_.setText(text);
        return;
    }
    if (outcome.rejected) {
        // Nothing of the sources goes.
        window_.refresh();
        notices.append(checksumMismatchText(mismatching, plan.checksumFileName, outcome.targetName));
        return;
    }
    if (!window_.deleteSources()) {
        window_.refresh();
        return;
    }
    // The Delete action's loop, but only for the files the merge has read,
    // the set's checksum file among them when it was selected.
    deleteSelectedAskingEach(names, [&](const QString& name) {
        const auto read = outcome.sourcesRead.constFind(name);
        if (read != outcome.sourcesRead.constEnd())
            deleteSource(name, *read, notices);
        else if (name == plan.checksumFileName && plan.checksumFileIdentity)
            deleteSource(name, *plan.checksumFileIdentity, notices);
    });
}

void FileActions::deleteFiles(const QStringList& names)
{
    // A file that cannot be deleted stays, without a report.
    deleteSelectedAskingEach(names, [this](const QString& name) { deleteFile(window_.directory(), name); });
}

void FileActions::deleteSelectedAskingEach(const QStringList& names, const std::function<void(const QString&)>& remove)
{
    HourglassCursor hourglass;
    for (const QString& name : names) {
        if (window_.safetyChecks()) {
            DefaultCursor duringQuestion;
            if (!askToDelete(dialogs_, name))
                continue;
        }
        remove(name);
    }
    window_.refresh();
}

void FileActions::rename(const QString& source, const QString& newName)
{
    const QString oldPath = pathInDirectory(source);
    const QString newPath = pathInDirectory(newName);
    const QString question = QStringLiteral("Wirklich \r\n") + quoted(oldPath)
        + QStringLiteral("\r\numbenennen in \r\n") + quoted(newPath) + QLatin1Char('?');
    if (!dialogs_.askOkCancel(question))
        return;
    bool moved = false;
    // Only a file is renamed: with no entry clicked yet the old path names
    // the directory itself, which must not move.
    try {
        if (fileExists(oldPath)) {
            moveFileNoReplace(oldPath, newPath);
            moved = true;
        }
    } catch (const IoError&) {
    }
    if (!moved) {
        dialogs_.beep();
        dialogs_.showErrorBox(QStringLiteral("Datei schreibgeschützt oder existiert schon"));
    }
    window_.refresh();
}

void FileActions::open(const QStringList& names)
{
    for (const QString& name : names) {
        const QString path = pathInDirectory(name);
        const int result = shell_.open(path, directoryPart(path), Shell::ShowState::Normal);
        if (result <= 32)
            status_.setText(QStringLiteral("ShellAPI-Fehler (#") + QString::number(result)
                            + QStringLiteral(") bei Aufruf von ") + quoted(path));
        else
            status_.setText(quoted(path) + QStringLiteral(" aufgerufen"));
    }
}

} // namespace teilomat
