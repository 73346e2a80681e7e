// Builds in every command-line target: the fence stops only the window's
// headers, not the command line's own nor the engine's.
#include "blockfiles/split.h"
#include "cli/commandline.h"
#include "platform/error.h"

int probeCommandLineHeaders()
{
    return 0;
}
