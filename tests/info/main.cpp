#include "platform/gui/fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

// The dialog tests need an application object; the tests run headless on
// the offscreen platform with the fonts' substitutes in place.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    teilomat::installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
