#pragma once

#include <QStringList>

namespace teilomat {

class CommandOutput;

// Runs the command of the arguments (without the program's name) and
// returns the exit status (exitstatus.h). Every error ends here as a
// message.
int RunCommandLine(const QStringList& arguments, CommandOutput& output);

} // namespace teilomat
