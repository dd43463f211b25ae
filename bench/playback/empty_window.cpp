// The references of the start-up benchmark: a bare Qt Widgets program that shows an empty
// frameless window of the player's size; built with BENCH_CAPTION, the same window with one
// line of text in Qt's default font, the least text a window can show.
#include <QApplication>
#include <QWidget>
#if defined(BENCH_CAPTION)
#include <QLabel>
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(848, 228);
#if defined(BENCH_CAPTION)
    auto* caption = new QLabel(QStringLiteral("Lautstärke anpassen"), &window);
    caption->move(10, 10);
#endif
    window.show();
    return app.exec();
}
