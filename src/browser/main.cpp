#include "browser/hauptu.h"
#include "gui/desktopshell.h"
#include "gui/dialogs.h"
#include "gui/fonts.h"
#include "gui/qttranslations.h"
#include "info/infodialog.h"
#include "platform/filename.h"
#include "platform/filesystem.h"

#include <QApplication>
#include <QRect>
#include <QScreen>

namespace {

// The arguments after the program's name that Qt has not taken for itself,
// decoded as file names are, so a name that is not UTF-8 keeps its bytes.
QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(teilomat::decodeFileName(argv[i]));
    return arguments;
}

} // namespace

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
    // A folder or files handed over by the desktop win over the settings'
    // directory.
    window.openPaths(argumentsOf(argc, argv));

    // Centred on the desktop, frame included (446 x 375 outside).
    QRect frame(0, 0, 446, 375);
    frame.moveCenter(window.screen()->availableGeometry().center());
    window.move(frame.topLeft());
    window.show();
    return application.exec();
}
