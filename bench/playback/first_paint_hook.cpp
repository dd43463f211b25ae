// Preloaded into the programs that the benchmarks time (LD_PRELOAD): when the application
// object is made, it watches for the first paint of a top-level window and closes that
// window, at once or MP3_BENCH_SECONDS later, which ends the program. With
// MP3_BENCH_EXIT_AT_PAINT set, the process ends instead as soon as that first picture is
// painted and the X server has it, without shutting anything down.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace {
class FirstPaintClose : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (done_ || event->type() != QEvent::Paint || !window || !window->isWindow())
            return false;
        done_ = true;
        if (qEnvironmentVariableIsSet("MP3_BENCH_EXIT_AT_PAINT")) {
            // The window's controls are painted in the same pass; the timer runs after it.
            QTimer::singleShot(0, [] {
                QGuiApplication::sync();
                _exit(0);
            });
            return false;
        }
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
