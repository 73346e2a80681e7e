#pragma once

#include "blockfiles/stop.h"

#include <QString>

#include <ostream>

// Readable QString values in failure messages. GoogleTest finds it by the
// type's namespace, which for Qt's types is the global one.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace teilomat {

// A stop as its reason and files, also inside a std::optional.
inline void PrintTo(const Stop& stop, std::ostream* out)
{
    static const char* const reasons[] = {"BlockSizeTooSmall", "SourceSmallerThanBlock", "OverwriteDeclined",
                                          "PieceIsSource",     "PiecesShareFile",        "SourceChanged",
                                          "TargetAmongSources"};
    *out << "Stop{" << reasons[static_cast<int>(stop.reason)] << ", \"" << stop.file.toStdString() << "\", \""
         << stop.otherFile.toStdString() << "\"}";
}

} // namespace teilomat
