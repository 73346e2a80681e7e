#pragma once

#include <QString>

namespace teilomat {

// Where the command line's texts go: reports to standard output, problems
// and warnings to standard error, and the progress of long work to one
// line that is rewritten in place, where there is such a line (a terminal).
class CommandOutput {
public:
    virtual ~CommandOutput() = default;
    virtual void report(const QString& text) = 0;
    virtual void complain(const QString& text) = 0;
    // Replaces the progress line; an empty text takes it away.
    virtual void showProgress(const QString& text) { Q_UNUSED(text); }
};

} // namespace teilomat
