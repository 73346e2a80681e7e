// Must not build in an engine or command-line target: the main window is
// window code, and the fence's stand-in of "browser/hauptu.h" says so.
#include "browser/hauptu.h"
