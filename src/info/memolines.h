#pragma once

#include <QString>

class QPlainTextEdit;

// The lines of a memo as it shows them: with word wrap on, a text line that
// the memo wraps counts as several lines.
namespace teilomat::memolines {

// The number of shown lines, leaving out a last line that is empty.
int lineCount(const QPlainTextEdit& memo);

// The shown line at the index, or an empty text when there is no such line
// (the memo may have been rewrapped since the count was taken).
QString line(const QPlainTextEdit& memo, int index);

} // namespace teilomat::memolines
