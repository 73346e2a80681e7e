#pragma once

#include <QString>

#include <ostream>

// Readable QString values in failure messages. GoogleTest finds it by the
// type's namespace, which for Qt's types is the global one.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
