#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace teilomat::testkit {

// A text as the test's source spells it, in UTF-8, umlauts included.
inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The texts, each as u8 reads it.
inline QStringList u8List(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list.append(u8(text));
    return list;
}

} // namespace teilomat::testkit
