#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Norwel Teilomat (Version 1.2)"));
    window.resize(438, 348);
    window.show();
    return application.exec();
}
