// Must not build in an engine target, although Qt's base include directory
// holds QtWidgets/: the stand-in of qtwidgetsglobal.h stops it.
#include <QtWidgets/QWidget>
