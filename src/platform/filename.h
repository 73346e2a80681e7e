#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace teilomat {

// File names are bytes; the program handles them as QString. These two
// functions are the one crossing between the two, and they lose nothing:
// - decodeFileName reads the bytes as UTF-8 in its strict form (shortest
//   sequences only, no encoded surrogates, nothing above U+10FFFF); every
//   byte that is not part of such a sequence becomes the lone surrogate
//   U+DC00 + byte (U+DC80..U+DCFF);
// - encodeFileName writes exactly those lone surrogates back as their bytes
//   and every other character as UTF-8. A surrogate that cannot have come
//   from a byte (a lone high one, or U+DC00..U+DC7F, which would give an
//   ASCII byte such as "/") becomes U+FFFD.
// So encodeFileName(decodeFileName(bytes)) == bytes for every byte string,
// and valid UTF-8 decodes exactly as QString::fromUtf8 does.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(QStringView name);

// Lower-cased and case-folded forms of a name. Qt's own conversions turn a
// lone surrogate into U+FFFD once they change anything; these keep every
// lone surrogate, and so the bytes it stands for, as it is.
QString lowerCasedName(const QString& name);
QString caseFoldedName(const QString& name);

} // namespace teilomat
