// The reference of the start-up benchmark: a bare Qt Widgets program that shows an empty
// frameless window of the player's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(848, 228);
    window.show();
    return app.exec();
}
