#include "stopsignals.h"

#include <csignal>
#include <unistd.h>

namespace teilomat {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStopSignal(int signalNumber)
{
    stopSignal = signalNumber;
}

} // namespace

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on: the work itself notices the flag and stops.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() noexcept
{
    return stopSignal != 0;
}

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace teilomat
