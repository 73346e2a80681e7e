#pragma once

#include "platform/filesystem.h"

#include <QString>

namespace teilomat {

// A path of the command line taken apart: the engine works on bare names
// in the current directory.
struct PathParts {
    QString directory; // "." for a bare name
    QString name;
};
PathParts SplitPath(const QString& path);

// Makes the directory the current one for the scope's lifetime. Raises
// Error, naming the directory, when it cannot be entered.
CurrentDirectoryScope EnterDirectory(const QString& directory);

} // namespace teilomat
