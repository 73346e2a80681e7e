#pragma once

#include <QString>

namespace teilomat::testkit {

// A text as the test's source spells it, in UTF-8, umlauts included.
inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace teilomat::testkit
