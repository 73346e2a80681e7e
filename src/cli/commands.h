#pragma once

#include <QString>
#include <QStringList>

namespace teilomat {

// Where the command line's texts go: reports to standard output, problems
// and warnings to standard error, and the progress of long work to one
// line that is rewritten in place, where there is such a line (a terminal).
class Console {
public:
    virtual ~Console() = default;
    virtual void report(const QString& text) = 0;
    virtual void complain(const QString& text) = 0;
    // Replaces the progress line; an empty text takes it away.
    virtual void showProgress(const QString& text) { Q_UNUSED(text); }
};

// Runs the command of the arguments (without the program's name) and
// returns the exit status (exitstatus.h). Every error ends here as a
// message; the current directory is the same afterwards.
int RunCommandLine(const QStringList& arguments, Console& console);

} // namespace teilomat
