// The player: loaded by the program entry when no player runs yet.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "guarded_application.h"
#include "german_qt.h"
#include "log.h"
#include "shell/instance_channel.h"
#include "shell/mpris_service.h"
#include "shell/signal_wake.h"
#include "shell/sleep_watch.h"
#include "state/engine_start.h"
#include "state/font_files.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// The program's own folder when it already holds mp3.ini or mp3.snd (a portable copy),
// otherwise the user's configuration folder.
QString datenordner(const QString& programmordner)
{
    if (QFile::exists(programmordner + QStringLiteral("mp3.ini")) || QFile::exists(programmordner + QStringLiteral("mp3.snd")))
        return programmordner;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mp3/");
}

// Runs `work` once, just after the window's first paint, or after kLatestMs should the window
// not be painted by then (started hidden in the tray).
class AfterFirstPaint : public QObject {
public:
    static constexpr int kLatestMs = 1000;

    AfterFirstPaint(QWidget& window, std::function<void()> work) : work_(std::move(work))
    {
        window.installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && work_)
            QTimer::singleShot(0, this, [this] { run(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (auto work = std::exchange(work_, nullptr))
            work();
    }

    std::function<void()> work_;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int mp3_player_main(int argc, char** argv, int instanceLock)
{
    installLog();
    // Work that needs no window runs beside the building of it: reading the font
    // configuration, and connecting to the sound server (the start-up takes its result, or
    // goes on without waiting for a server that does not answer yet).
    std::jthread fonts([] { loadFontFiles(); });
    // The window repaints small parts several times a second (the position slider). Drawn
    // through shared memory, each such repaint first waits for the X server to have read
    // the last one; sent over the connection, it does not wait.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    GuardedApplication app(argc, argv);
    // Two things the window's first controls wait for are made ready beside their building:
    // the session bus, which accessibility joins at the first caption, and the list of the
    // installed fonts, which the first text needs. Both are shared by all threads. (Begun
    // before the application, the bus's thread is one that LeakSanitizer cannot trace.)
    std::jthread warmUp([] {
        QDBusConnection::sessionBus();
        QFontDatabase::families();
    });
    useGermanQtTexts(app);
    // The player ends only by closing its window. A message answered while the window is in
    // the tray (the tray's own question among them) is not the last window whose closing ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    auto engineStart = std::make_shared<EngineStart>();
    engineStart->run();
    FormEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath() + u'/';
    env.dataFolder = datenordner(env.programFolder);
    env.instanceChannel = instanceChannelName();
    env.instanceLock = instanceLock;
    env.stationListUrl = stationListAddress();
    env.stationDirectoryUrl = stationDirectoryAddress();
    env.engineStart = engineStart;
    QDir().mkpath(env.dataFolder);
    // The application took its own options out of argv; the rest keep their bytes.
    for (int i = 1; i < argc; ++i)
        env.arguments.append(fileNameText(QByteArray(argv[i])));
    fonts.join();
    auto form = std::make_unique<TForm1>(env);
    // An error in a step of the start-up is shown; the window opens all the same.
    guarded([&form] { form->FormCreate(); });
    form->show();
    // The desktop's media controls reach the player over the session bus, when there is one;
    // it is joined once the window is on the screen.
    // logind's news of sleep and waking come over the system bus, where one runs.
    std::unique_ptr<MprisService> mediaControl;
    std::unique_ptr<SleepWatch> sleepWatch;
    AfterFirstPaint publish(*form, [&] {
        guarded([&form] { form->nach_erstem_bild(); });
        mediaControl = MprisService::publish(*form, QDBusConnection::sessionBus());
        sleepWatch = std::make_unique<SleepWatch>(QDBusConnection::systemBus(), [&form](bool sleeping) {
            guarded([&] { form->schlaf_geaendert(sleeping); });
        });
    });
    // The end of the session: a signal ends the player as its X button does, without a
    // question; the session manager's request to save writes the settings, and its end of
    // the event loop finishes what the X button would have done.
    SignalWake sessionEnd([&form](int) { form->sitzung_beenden(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form.get(), [&form](QSessionManager&) { form->einstellungen_sichern(); });
    const int result = app.exec();
    form->ende_ohne_rueckfrage();
    // Closing released the engine, the keys and the mute, wrote the settings and removed
    // the downloads. What is left is memory and connections, which the system ends at once:
    // the process leaves with its window, without taking them down one by one.
    if (!QGuiApplication::clipboard()->ownsClipboard()) {
        std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_do_leak_check();  // the normal exit's leak check, which _Exit skips
#endif
        std::_Exit(result);
    }
    // Text the player put on the clipboard is handed to the desktop's clipboard manager when
    // the application is taken down: then the normal way out.
    mediaControl.reset();
    form.reset();
    return result;
}
