#pragma once

#include "support/tempdirtest.h"

namespace teilomat::testkit {

// Ends whatever a test left of the file layer's fault seam
// (platform/testing/faultinjection.h): a fault armed, free space injected,
// events recorded.
void resetFaultSeam();

// A test fixture that arms the fault seam: after each test the seam is
// reset, so no fault reaches the next test. On any fixture of the kit (the
// window's, say); FaultSeamTest is the one on the temporary directory.
template <typename Fixture>
class WithFaultSeam : public Fixture {
protected:
    using Fixture::Fixture;

    void TearDown() override
    {
        resetFaultSeam();
        Fixture::TearDown();
    }
};

using FaultSeamTest = WithFaultSeam<TempDirTest>;

} // namespace teilomat::testkit
