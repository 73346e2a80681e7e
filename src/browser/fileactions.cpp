// The file actions of the main window: split, merge, delete, rename, open.
#include "hauptu.h"

#include "blockfiles/merge.h"
#include "blockfiles/pieceset.h"
#include "blockfiles/split.h"
#include "browser/filelistwidgets.h"
#include "browser/statuslabel.h"
#include "gui/cursorguards.h"
#include "gui/dialogs.h"
#include "gui/directorytree.h"
#include "platform/error.h"
#include "platform/filesystem.h"

#include <QCheckBox>
#include <QLineEdit>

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

// Whether the selection may be joined: a piece set with a missing or short
// piece would not give the original back, so the user is asked, and Enter
// keeps it unjoined. Any other selection is joined without a question.
bool mayJoin(const QStringList& names, QuestionBox& questions)
{
    const SelectionVerdict verdict = CheckSelectedPieces(
        names, [](const QString& name) { return fileSize(name); }, SizeRule::NoneShorterThanFirst);
    return !verdict.problem
        || questions.askYesNo(verdict.problem->text() + QStringLiteral("\r\nTrotzdem zusammenfügen?"),
                              QuestionBox::Answer::No);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString Thauptf::pathInDirectory(const QString& name) const
{
    // In the root this gives "//name", which still names the file there.
    return dirlb->directory() + QLatin1Char('/') + name;
}

Durability Thauptf::durability() const
{
    // When the sources go afterwards, what replaces them must be on the
    // device first, so that a crash cannot lose both.
    return killquellchb->isChecked() ? Durability::FlushToDisk : Durability::Normal;
}

void Thauptf::reportingNotices(void (Thauptf::*body)(QStringList& notices))
{
    QStringList notices;
    try {
        (this->*body)(notices);
    } catch (const Error& error) {
        notices.append(error.message());
    }
    if (!notices.isEmpty())
        report(notices.join(QStringLiteral("\r\n")));
}

void Thauptf::deleteSource(const QString& name, const FileIdentity& read, QStringList& notices)
{
    // Only the file that was read may go. One that cannot be deleted
    // (read-only, already gone) stays without a report, as on Delete; one
    // that another program has put under the name meanwhile stays too, and
    // the user must learn why.
    if (deleteFileIfStill(name, read) == DeletionResult::Replaced)
        notices.append(replacedNotice(name));
}

void Thauptf::deleteSourceAskingFirst(const QString& name, const FileIdentity& read, QStringList& notices)
{
    if (securchb->isChecked() && !askToDelete(*services_.dialogs, name))
        return;
    deleteSource(name, read, notices);
}

void Thauptf::SplittbClick()
{
    reportingNotices(&Thauptf::splitSelection);
}

void Thauptf::splitSelection(QStringList& notices)
{
    HourglassCursor hourglass;
    for (const QString& name : filelb->selectedNames()) {
        const SplitOutcome outcome = SplitFile(name, *this, *Statusl, *services_.dialogs, durability());
        // The plain checks explain themselves on the status line until the
        // refresh; why a split was aborted must outlast it.
        if (outcome.result == SplitResult::Aborted)
            notices.append(outcome.problem);
        // Only a split that wrote the last piece may cost the source; the
        // delete question shows under the hourglass.
        if (outcome.result == SplitResult::Complete && killquellchb->isChecked())
            deleteSourceAskingFirst(name, outcome.source, notices);
    }
    udbClick();
}

void Thauptf::mergebClick()
{
    reportingNotices(&Thauptf::mergeSelection);
}

void Thauptf::mergeSelection(QStringList& notices)
{
    HourglassCursor hourglass;
    const QStringList names = filelb->selectedNames();
    // Declined, here or at the overwrite question, or refused: nothing was
    // written, and the list and its selection stay so that the user can
    // try again.
    if (!mayJoin(names, *services_.dialogs))
        return;
    const MergeOutcome outcome = MergeFiles(names, *Statusl, *services_.dialogs, durability());
    if (outcome.result != MergeResult::Completed)
        return;
    if (!killquellchb->isChecked()) {
        udbClick();
        return;
    }
    // The Delete action's loop, but only for the files the merge has read.
    deleteSelectedAskingEach([&](const QString& name) {
        const auto read = outcome.sourcesRead.constFind(name);
        if (read != outcome.sourcesRead.constEnd())
            deleteSource(name, *read, notices);
    });
}

void Thauptf::killbClick()
{
    // A file that cannot be deleted stays, without a report.
    deleteSelectedAskingEach([](const QString& name) { deleteFile(name); });
}

void Thauptf::deleteSelectedAskingEach(const std::function<void(const QString&)>& remove)
{
    HourglassCursor hourglass;
    for (const QString& name : filelb->selectedNames()) {
        if (securchb->isChecked()) {
            DefaultCursor duringQuestion;
            if (!askToDelete(*services_.dialogs, name))
                continue;
        }
        remove(name);
    }
    udbClick();
}

void Thauptf::rnbClick()
{
    const QString oldPath = pathInDirectory(FRenameSource);
    const QString newPath = pathInDirectory(rne->text());
    const QString question = QStringLiteral("Wirklich \r\n") + quoted(oldPath)
        + QStringLiteral("\r\numbenennen in \r\n") + quoted(newPath) + QLatin1Char('?');
    if (!services_.dialogs->askOkCancel(question))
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
        services_.dialogs->beep();
        services_.dialogs->showErrorBox(QStringLiteral("Datei schreibgeschützt oder existiert schon"));
    }
    udbClick();
}

void Thauptf::Button1Click()
{
    for (const QString& name : filelb->selectedNames()) {
        const QString path = pathInDirectory(name);
        const int result = services_.shell->open(path, directoryPart(path), Shell::ShowState::Normal);
        if (result <= 32)
            Statusl->setText(QStringLiteral("ShellAPI-Fehler (#") + QString::number(result)
                             + QStringLiteral(") bei Aufruf von ") + quoted(path));
        else
            Statusl->setText(quoted(path) + QStringLiteral(" aufgerufen"));
    }
}

} // namespace teilomat
