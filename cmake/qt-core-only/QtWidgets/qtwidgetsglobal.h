// Every Qt Widgets header includes <QtWidgets/qtwidgetsglobal.h> first. The
// engine's targets find this stand-in before Qt's own, so a Widgets header
// that reaches their code through Qt's base include directory, such as
// <QtWidgets/QWidget>, stops the build here.
#error "The engine links Qt Core only: no Qt Widgets header here. Window code lives outside the engine's folders."
