// Must not build in an engine or command-line target: the logo and the
// release notes are the window's, and the fence's stand-in of
// "resources/resources.h" says so.
#include "resources/resources.h"
