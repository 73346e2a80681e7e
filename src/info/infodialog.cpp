/*
 * Returns a callable that keeps references to the shell and the error report, so both must outlive
 * it.
 */
#include "infodialog.h"

#include "info/Infou.h"

namespace teilomat {

std::function<void(QWidget* owner)> infoDialogShower(Shell& shell, ErrorReport& errors)
{
    return [&shell, &errors](QWidget* owner) {
        Tinfof infof(shell, errors, owner);
        infof.exec();
    };
}

} // namespace teilomat
