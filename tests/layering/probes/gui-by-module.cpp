// Must not build in an engine target, although Qt's base include directory
// holds QtGui/: the stand-in of qtguiglobal.h stops it.
#include <QtGui/QImage>
