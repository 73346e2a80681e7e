#include "gui/fonts.h"

#include <QApplication>

#include <gtest/gtest.h>

// Window tests need the application object, for the whole run: it starts
// here, before the first test, on the offscreen platform unless another is
// named, with the fonts' substitutes in place as the program has them.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    teilomat::installFontSubstitutes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
