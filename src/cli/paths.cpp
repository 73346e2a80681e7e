#include "paths.h"

#include "platform/error.h"

namespace teilomat {

PathParts SplitPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {QStringLiteral("."), path};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

CurrentDirectoryScope EnterDirectory(const QString& directory)
{
    try {
        return CurrentDirectoryScope(directory);
    } catch (const IoError& error) {
        throw Error(QStringLiteral("Verzeichnis ") + directory + QStringLiteral(": ") + error.message());
    }
}

} // namespace teilomat
