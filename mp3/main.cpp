#include "state/TForm1.h"

#include "error.h"
#include "guarded_application.h"

#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    FormEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath() + u'/';
    env.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mp3/");
    QDir().mkpath(env.dataFolder);
    env.arguments = app.arguments().mid(1);
    TForm1 form(env);
    // An error in a step of the start-up is shown; the window opens all the same.
    guarded([&form] { form.FormCreate(); });
    form.show();
    return app.exec();
}
