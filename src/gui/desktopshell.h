#pragma once

#include "platform/interaction.h"

#include <QUrl>

namespace teilomat {

// Opens files and addresses with the desktop's default application. The
// outcome follows the shell convention of the interface: DesktopShell::Opened
// for success, FileNotFound for a local file that is not there, and
// NoAssociation when the desktop found nothing to open it with.
class DesktopShell : public Shell {
public:
    // The address the desktop is asked to open: a text with a scheme as it
    // stands, "www." text (not an existing file) as a web address, anything
    // else as a local file. Empty when a local file is not there.
    static QUrl urlFor(const QString& target);

    static constexpr int Opened = 42;
    static constexpr int NoAssociation = 31;
    static constexpr int FileNotFound = 2;

    int open(const QString& target, const QString& workingDirectory, ShowState show) override;
};

} // namespace teilomat
