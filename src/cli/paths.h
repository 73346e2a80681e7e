#pragma once

#include <QString>

namespace teilomat {

// A path of the command line taken apart: the engine works on names in a
// directory.
struct PathParts {
    QString directory; // "." for a bare name
    QString name;
};
PathParts SplitPath(const QString& path);

} // namespace teilomat
