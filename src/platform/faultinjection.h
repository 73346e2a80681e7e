#pragma once

namespace teilomat::faultinjection {

// Test seam of the file layer: every file operation (open, create, read,
// write, copy, size, position, close, flush) counts as one step. After arm(n, e)
// the n-th step from then on fails with errno e, as if the system had
// refused it; later steps run normally again.
void arm(long failingStep, int errnoValue);
void disarm();
// Steps counted since the last arm() or disarm().
long stepsCounted();

// Called by the file layer at the start of each operation; raises the
// injected IoError when this is the failing step.
void countStep();

} // namespace teilomat::faultinjection
