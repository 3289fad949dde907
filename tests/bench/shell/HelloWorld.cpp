// The anchor of the start-up benchmark: the smallest Qt Widgets program that shows a window, built
// with the app's flags.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello, world"));
    label.show();
    return app.exec();
}
