// Must not build in an engine target: Qt Widgets is not theirs, and the
// fence's stand-in of <QWidget> says so.
#include <QWidget>
