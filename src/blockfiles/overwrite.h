#pragma once

#include <QString>

namespace teilomat {

// Whether a file that is there may be replaced: the window asks the user,
// the command line answers from its options.
class OverwriteConsent {
public:
    virtual ~OverwriteConsent() = default;
    virtual bool mayOverwrite(const QString& name) = 0;
};

} // namespace teilomat
