/*
 * Sets up replacement font families for the whole application and builds fonts of a given pixel
 * size.
 */
#include "fonts.h"

namespace teilomat {

void installFontSubstitutes()
{
    // Qt turns to the substitutes, in the order listed, when the family itself is not installed.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"),
                               QStringList{QStringLiteral("Liberation Mono"), QStringLiteral("Courier")});
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               QStringList{QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")});
}

QFont fontWithPixelHeight(const QString& family, int pixels)
{
    QFont font(family);
    // A size in pixels, unlike one in points, does not vary with the screen's dots per inch; it
    // must be above zero.
    font.setPixelSize(pixels);
    return font;
}

} // namespace teilomat
