// Preloaded into the programs that the benchmarks time (LD_PRELOAD): when the application
// object is made, it watches for the first paint of a top-level window and closes that
// window, at once or MP3_BENCH_SECONDS later, which ends the program.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class FirstPaintClose : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (done_ || event->type() != QEvent::Paint || !window || !window->isWindow())
            return false;
        done_ = true;
        const int seconds = qEnvironmentVariableIntValue("MP3_BENCH_SECONDS");
        QTimer::singleShot(seconds * 1000, window, &QWidget::close);
        return false;
    }

private:
    bool done_ = false;
};

void install() { qApp->installEventFilter(new FirstPaintClose); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
