// The reference of the start-up benchmark: a bare Qt Widgets program that shows an empty
// frameless window of the player's size and closes it at its first paint.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class EmptyWindow : public QWidget {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, &QWidget::close);
        }
        return QWidget::event(e);
    }

private:
    bool painted_ = false;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setFixedSize(848, 228);
    window.show();
    return app.exec();
}
