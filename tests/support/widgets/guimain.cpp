#include "gui/fonts.h"
#include "gui/qttranslations.h"

#include <QApplication>

#include <gtest/gtest.h>

// Window tests need the application object, for the whole run: it starts
// here, before the first test, on the offscreen platform unless another is
// named, with the fonts' substitutes and Qt's German texts in place as the
// program has them. It runs under the plain C locale, whatever the
// developer's, so the German that the tests see is the translations' and
// never the locale's.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
    QApplication application(argc, argv);
    teilomat::installFontSubstitutes();
    teilomat::installGermanQtTexts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
