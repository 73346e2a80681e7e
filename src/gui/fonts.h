#pragma once

#include <QFont>
#include <QString>

namespace teilomat {

// The windows name the classic Windows fonts ("MS Sans Serif",
// "Courier New", "Comic Sans MS"). Where those are not installed, Qt's font
// matching takes the metric-compatible substitutes registered here, so
// every caption keeps the width it was laid out for.
void installFontSubstitutes();

// A font of the family at a character height in pixels (96 dpi design).
QFont fontWithPixelHeight(const QString& family, int pixels);

} // namespace teilomat
