/*
 * Loads the release notes from the program's Qt resources, giving an empty string when they cannot
 * be opened.
 */
#include "resources.h"

#include <QFile>

namespace teilomat::resources {

QString releaseNotes()
{
    QFile file(QString::fromLatin1(ReleaseNotesPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace teilomat::resources
