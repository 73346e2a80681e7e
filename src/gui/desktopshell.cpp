#include "desktopshell.h"

#include "platform/filesystem.h"

#include <QDesktopServices>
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

// The file's URL with the bytes of its path percent-encoded, so that a name
// that is not valid UTF-8 reaches the desktop as it is on the disk. A
// relative path counts from the current directory.
QUrl localFileUrl(const QString& path)
{
    // Cleaned, since a file in the root comes as "//name", which a URL
    // would read as the host "name".
    const QByteArray bytes = nativePath(absolutePath(path));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

} // namespace

QUrl DesktopShell::urlFor(const QString& target)
{
    if (hasUrlScheme(target))
        return QUrl(target, QUrl::TolerantMode);
    if (pathExists(target))
        return localFileUrl(target);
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
