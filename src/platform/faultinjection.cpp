/*
 * Counts file operations and makes the armed one throw, using counters shared by the whole
 * process.
 */
#include "faultinjection.h"

#include "error.h"

namespace teilomat::faultinjection {
namespace {
long failingStepNumber = 0;
int injectedErrno = 0;
long stepCounter = 0;
} // namespace

void arm(long failingStep, int errnoValue)
{
    failingStepNumber = failingStep;
    injectedErrno = errnoValue;
    stepCounter = 0;
}

void disarm()
{
    failingStepNumber = 0;
    stepCounter = 0;
}

long stepsCounted() { return stepCounter; }

void countStep()
{
    ++stepCounter;
    // Zero means disarmed. Armed with 3, the third call throws and the fourth passes.
    if (failingStepNumber > 0 && stepCounter == failingStepNumber)
        throw IoError::fromErrno(injectedErrno);
}

} // namespace teilomat::faultinjection
