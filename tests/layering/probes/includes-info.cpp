// Must not build in an engine or command-line target: the info dialog is
// window code, and the fence's stand-in of "info/Infou.h" says so.
#include "info/Infou.h"
