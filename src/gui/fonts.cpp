/*
 * Fills Qt's process-wide table of font substitutes, each list in order of preference, and builds
 * fonts sized in pixels.
 */
#include "fonts.h"

#include <QStringList>

namespace teilomat {

void installFontSubstitutes()
{
    const QStringList sansSerif{QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
    const QStringList monospace{QStringLiteral("Liberation Mono"), QStringLiteral("Courier")};
    const QStringList comic{QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sansSerif);
    QFont::insertSubstitutions(QStringLiteral("Courier New"), monospace);
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"), comic);
}

QFont fontWithPixelHeight(const QString& family, int pixels)
{
    QFont font(family);
    // A size in pixels, unlike one in points, does not change with the screen's dpi.
    font.setPixelSize(pixels);
    return font;
}

} // namespace teilomat
