#pragma once

#include <QApplication>
#include <QCursor>

namespace teilomat {

// The hourglass over the whole application while an action runs; the
// cursor before it comes back on every way out.
class HourglassCursor {
public:
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// The default cursor for a while inside an action, e.g. during a question.
class DefaultCursor {
public:
    DefaultCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~DefaultCursor() { QApplication::restoreOverrideCursor(); }
    DefaultCursor(const DefaultCursor&) = delete;
    DefaultCursor& operator=(const DefaultCursor&) = delete;
};

} // namespace teilomat
