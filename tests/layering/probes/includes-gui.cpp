// Must not build in an engine or command-line target: the message boxes are
// window code, and the fence's stand-in of "gui/dialogs.h" says so.
#include "gui/dialogs.h"
