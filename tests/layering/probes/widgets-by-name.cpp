// Must not build in an engine target: Qt Widgets' include path is not theirs.
#include <QWidget>
