#include "desktopshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace teilomat {

namespace {

// "http://...", "MAILTO:..." and the like; a local path has no scheme.
bool hasUrlScheme(const QString& target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

} // namespace

int DesktopShell::open(const QString& target, const QString& /*workingDirectory*/, ShowState /*show*/)
{
    // The desktop starts the application in its own working directory and
    // decides the window state itself; neither can be passed on.
    QUrl url;
    if (hasUrlScheme(target)) {
        url = QUrl(target, QUrl::TolerantMode);
    } else {
        if (!QFileInfo::exists(target))
            return FileNotFound;
        // A file in the root comes as "//name", which a URL would read as
        // the host "name".
        url = QUrl::fromLocalFile(QDir::cleanPath(target));
    }
    return QDesktopServices::openUrl(url) ? Opened : NoAssociation;
}

} // namespace teilomat
