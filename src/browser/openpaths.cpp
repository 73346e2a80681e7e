// What the main window does with files and folders the desktop hands over:
// the program's arguments and drops.
#include "hauptu.h"

#include "browser/filelistwidgets.h"
#include "gui/directorytree.h"
#include "platform/error.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace teilomat {
namespace {

// The local paths of a drop, their bytes as the URLs carry them; nothing
// when anything else is dropped.
QStringList localPathsOf(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // A file URL with a host names a file of another machine.
        if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == u"localhost"))
            return {};
        paths.append(decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    }
    return paths;
}

// The window only opens what is dropped. Taken as a copy (or a link, when
// the source offers no copy), so that a source that offered to move its
// files never deletes them because the window took them.
bool takeWithoutMoving(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction})
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    return false;
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

void Thauptf::openPaths(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList absolute;
    for (const QString& path : paths)
        absolute.append(QDir::cleanPath(path.startsWith(u'/') ? path : FStartDir + u'/' + path));
    // Whatever is no file is taken for a folder to enter, so that a path
    // that is not there is reported by its name rather than opening the
    // folder above it without a word.
    bool isFolder = true;
    bool entered = false;
    QString folder = absolute.first();
    try {
        isFolder = !fileExists(folder);
        if (!isFolder)
            folder = folderOf(folder);
        entered = dirlb->setDirectory(folder);
    } catch (const IoError& error) {
        report(QStringLiteral("Verzeichnis ") + folder + QStringLiteral(": ") + error.message());
        return;
    }
    // Entering runs the refresh. Dropped on the folder shown, the listing is
    // read anew all the same, so that files made since are found and the
    // earlier selection goes, as a click on the dropped files would drop it.
    if (!entered && flb->isCreated()) {
        try {
            udbClick();
        } catch (const Error& error) {
            report(error.message());
            return;
        }
    }
    FPendingSelection.clear();
    if (!isFolder)
        for (const QString& path : absolute)
            if (folderOf(path) == dirlb->directory())
                FPendingSelection.append(path.mid(path.lastIndexOf(u'/') + 1));
    if (flb->isCreated())
        selectPendingFiles();
}

void Thauptf::selectPendingFiles()
{
    if (FPendingSelection.isEmpty())
        return;
    const QStringList wanted = std::exchange(FPendingSelection, {});
    QString firstShown;
    for (const QString& name : wanted)
        for (QListWidgetItem* item : filelb->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive)) {
            item->setSelected(true);
            if (firstShown.isEmpty())
                firstShown = name;
        }
    if (firstShown.isEmpty())
        return;
    const auto toReport = [this](const QString& message) { report(message); };
    reportErrorsOf([this] { filelbClick(); }, toReport);
    // The rename field holds the first of the files handed over.
    rne->setText(firstShown);
    FRenameSource = firstShown;
    reportErrorsOf([this] { filelbMouseUp(); }, toReport);
}

void Thauptf::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The listing reads its directory when it is first shown; the files
    // handed over before are selected once that is done.
    if (!FPendingSelection.isEmpty())
        QTimer::singleShot(0, this, [this] { selectPendingFiles(); });
}

void Thauptf::dragEnterEvent(QDragEnterEvent* event)
{
    if (!localPathsOf(event->mimeData()).isEmpty())
        takeWithoutMoving(event);
}

void Thauptf::dropEvent(QDropEvent* event)
{
    const QStringList paths = localPathsOf(event->mimeData());
    if (!paths.isEmpty() && takeWithoutMoving(event))
        reportErrorsOf([&] { openPaths(paths); }, [this](const QString& message) { report(message); });
}

} // namespace teilomat
