// The file actions of the main window: split, merge, delete, rename, open.
#include "hauptu.h"

#include "blockfiles/merge.h"
#include "blockfiles/split.h"
#include "browser/filelistwidgets.h"
#include "platform/error.h"
#include "platform/filesystem.h"
#include "platform/gui/cursorguards.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/directorytree.h"

#include <QCheckBox>
#include <QLineEdit>

namespace teilomat {

namespace {

QString deleteQuestion(const QString& name)
{
    return QStringLiteral("Datei ") + name + QStringLiteral(" wirklich löschen?");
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

void Thauptf::deleteAskingFirst(const QString& name)
{
    if (securchb->isChecked() && !services_.dialogs->askYesNo(deleteQuestion(name)))
        return;
    // A file that cannot be deleted stays, without a report.
    deleteFile(name);
}

void Thauptf::SplittbClick()
{
    HourglassCursor hourglass;
    for (const QString& name : filelb->selectedNames()) {
        const SplitResult result = SplitFile(name, *this, *this, *services_.dialogs, durability());
        // Only a split that wrote the last piece may cost the source; the
        // delete question shows under the hourglass.
        if (result == SplitResult::Complete && killquellchb->isChecked())
            deleteAskingFirst(name);
    }
    udbClick();
}

void Thauptf::mergebClick()
{
    HourglassCursor hourglass;
    const MergeOutcome outcome = MergeFiles(filelb->selectedNames(), *this, *services_.dialogs, durability());
    // Declined or refused: nothing was written, and the list and its
    // selection stay so that the user can try again.
    if (outcome.result != MergeResult::Completed)
        return;
    if (killquellchb->isChecked()) {
        killbClick();
        return;
    }
    udbClick();
}

void Thauptf::killbClick()
{
    HourglassCursor hourglass;
    for (const QString& name : filelb->selectedNames()) {
        if (securchb->isChecked()) {
            DefaultCursor duringQuestion;
            if (!services_.dialogs->askYesNo(deleteQuestion(name)))
                continue;
        }
        deleteFile(name);
    }
    udbClick();
}

void Thauptf::rnbClick()
{
    const QString oldPath = pathInDirectory(FRenameSource);
    const QString newPath = pathInDirectory(rne->text());
    const QString question = QStringLiteral("Wirklich \r\n") + quoted(oldPath) + QStringLiteral("\r\numbenennen in \r\n")
        + quoted(newPath) + QLatin1Char('?');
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
            setText(QStringLiteral("ShellAPI-Fehler (#") + QString::number(result) + QStringLiteral(") bei Aufruf von ")
                    + quoted(path));
        else
            setText(quoted(path) + QStringLiteral(" aufgerufen"));
    }
}

} // namespace teilomat
