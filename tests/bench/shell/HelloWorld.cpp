// The anchor of the start-up benchmark: the smallest Qt Widgets program that shows a window, built
// with the app's flags. Its window has the size of the app's (the default device's screen), so that
// both hold and paint the same number of pixels.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Hello, world"));
    label.resize(480, 800);
    label.show();
    return app.exec();
}
