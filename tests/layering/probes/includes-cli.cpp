// Must not build in an engine target: the command line's arguments are
// command-line code, and the fence's stand-in of "cli/commandline.h" says so.
#include "cli/commandline.h"
