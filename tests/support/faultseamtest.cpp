#include "faultseamtest.h"

#include "platform/testing/faultinjection.h"

#include <optional>

namespace teilomat::testkit {

void resetFaultSeam()
{
    faultinjection::disarm();
    faultinjection::injectAvailableBytes(std::nullopt);
    faultinjection::stopRecording();
}

} // namespace teilomat::testkit
