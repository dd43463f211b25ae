#include "state/TForm1.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FormEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath() + u'/';
    env.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mp3/");
    QDir().mkpath(env.dataFolder);
    env.arguments = app.arguments().mid(1);
    TForm1 form(env);
    form.FormCreate();
    form.show();
    return app.exec();
}
