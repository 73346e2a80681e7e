#pragma once

#include <functional>

class QWidget;

namespace teilomat {

class ErrorReport;
class Shell;

// Shows a fresh info dialog modally over the owner and destroys it when it
// closes, so nothing of one showing survives into the next.
std::function<void(QWidget* owner)> infoDialogShower(Shell& shell, ErrorReport& errors);

} // namespace teilomat
