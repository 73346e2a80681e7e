// Builds in every engine target: Qt Core is theirs, by its headers' bare
// names and through its module folder.
#include <QtCore/QtGlobal>
#include <QtGlobal>

int probeQtVersion()
{
    return QT_VERSION_MAJOR;
}
