#pragma once

#include "platform/interaction.h"

namespace teilomat {

// Opens files and addresses with the desktop's default application. The
// outcome follows the shell convention of the interface: DesktopShell::Opened
// for success, FileNotFound for a local file that is not there, and
// NoAssociation when the desktop found nothing to open it with.
class DesktopShell : public Shell {
public:
    static constexpr int Opened = 42;
    static constexpr int NoAssociation = 31;
    static constexpr int FileNotFound = 2;

    int open(const QString& target, const QString& workingDirectory, ShowState show) override;
};

} // namespace teilomat
