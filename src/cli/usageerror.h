#pragma once

#include "platform/error.h"

namespace teilomat {

// A command line that cannot be run as given: an unknown option, a missing
// file name, a block size that is no size. The program ends with status 2.
class UsageError : public Error {
public:
    using Error::Error;
};

} // namespace teilomat
