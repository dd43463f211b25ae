// The player: loaded by the program entry when no player runs yet.
#include "state/TForm1.h"

#include "error.h"
#include "guarded_application.h"
#include "shell/instance_channel.h"
#include "shell/mpris_service.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// The program's own folder when it already holds mp3.ini or mp3.snd (a portable copy),
// otherwise the user's configuration folder.
QString datenordner(const QString& programmordner)
{
    if (QFile::exists(programmordner + QStringLiteral("mp3.ini")) || QFile::exists(programmordner + QStringLiteral("mp3.snd")))
        return programmordner;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mp3/");
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int mp3_player_main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    FormEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath() + u'/';
    env.dataFolder = datenordner(env.programFolder);
    env.instanceChannel = instanceChannelName();
    QDir().mkpath(env.dataFolder);
    env.arguments = app.arguments().mid(1);
    TForm1 form(env);
    // An error in a step of the start-up is shown; the window opens all the same.
    guarded([&form] { form.FormCreate(); });
    form.show();
    // The desktop's media controls reach the player over the session bus, when there is one.
    const auto mediaControl = MprisService::publish(form, QDBusConnection::sessionBus());
    return app.exec();
}
