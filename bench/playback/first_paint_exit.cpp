// Linked into the benchmark programs: when the application object is made, it watches for
// the first paint of a top-level window and then closes that window, which ends the program.
// With MP3_BENCH_PLAY set to an MP3 file, the player's window instead puts that song into
// its playlist, plays it for MP3_BENCH_SECONDS (default 5) and then closes.
#include "state/TForm1.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <QWidget>

namespace {
class FirstPaintExit : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (done_ || event->type() != QEvent::Paint || !window || !window->isWindow())
            return false;
        done_ = true;
        if (auto* form = qobject_cast<TForm1*>(window); form && qEnvironmentVariableIsSet("MP3_BENCH_PLAY"))
            QTimer::singleShot(0, form, [form] { play(*form); });
        else
            QTimer::singleShot(0, window, &QWidget::close);
        return false;
    }

private:
    static void play(TForm1& form)
    {
        const QString song = qEnvironmentVariable("MP3_BENCH_PLAY");
        form.songLB->addItem(QFileInfo(song).completeBaseName());
        form.dateinamenLB.append(song);
        form.LautLB.append(QStringLiteral("x"));
        form.lauttest(0);
        form.songLB->setCurrentRow(0);
        form.playsong();
        const int seconds = qEnvironmentVariableIntValue("MP3_BENCH_SECONDS");
        QTimer::singleShot((seconds > 0 ? seconds : 5) * 1000, &form, &QWidget::close);
    }

    bool done_ = false;
};

void install() { qApp->installEventFilter(new FirstPaintExit); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
