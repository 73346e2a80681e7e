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

QUrl DesktopShell::urlFor(const QString& target)
{
    if (hasUrlScheme(target))
        return QUrl(target, QUrl::TolerantMode);
    if (QFileInfo::exists(target))
        // A file in the root comes as "//name", which a URL would read as
        // the host "name".
        return QUrl::fromLocalFile(QDir::cleanPath(target));
    // Like the classic shell, a bare "www." address opens in the browser.
    if (target.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + target, QUrl::TolerantMode);
    return {};
}

int DesktopShell::open(const QString& target, const QString& /*workingDirectory*/, ShowState /*show*/)
{
    // The desktop starts the application in its own working directory and
    // decides the window state itself; neither can be passed on.
    const QUrl url = urlFor(target);
    if (url.isEmpty())
        return FileNotFound;
    return QDesktopServices::openUrl(url) ? Opened : NoAssociation;
}

} // namespace teilomat
