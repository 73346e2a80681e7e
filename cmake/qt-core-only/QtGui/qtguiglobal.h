// Every Qt Gui header includes <QtGui/qtguiglobal.h> first. The engine's
// targets find this stand-in before Qt's own, so a Gui header that reaches
// their code through Qt's base include directory, such as <QtGui/QImage>,
// stops the build here.
#error "The engine links Qt Core only: no Qt Gui header here. Window code lives outside the engine's folders."
