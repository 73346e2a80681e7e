#include "browser/hauptu.h"
#include "gui/desktopshell.h"
#include "gui/dialogs.h"
#include "gui/fonts.h"
#include "gui/qttranslations.h"
#include "info/infodialog.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QRect>
#include <QScreen>

int main(int argc, char* argv[])
{
    teilomat::ignoreFileSizeLimitSignal();
    QApplication application(argc, argv);
    teilomat::installFontSubstitutes();
    teilomat::installGermanQtTexts();

    // Read from the system without loss: the settings file lies beside the
    // executable in a directory of any name.
    const QString executable = teilomat::executablePath();
    teilomat::MessageBoxDialogs dialogs(teilomat::applicationTitle(executable));
    teilomat::DesktopShell shell;
    teilomat::ThauptfServices services;
    services.executablePath = executable;
    services.dialogs = &dialogs;
    services.shell = &shell;
    services.showInfoDialog = teilomat::infoDialogShower(shell, dialogs);

    teilomat::Thauptf window(services);
    dialogs.setOwner(&window);

    // Centred on the desktop, frame included (446 x 375 outside).
    QRect frame(0, 0, 446, 375);
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
