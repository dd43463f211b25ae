/*
 * Opens the association window on the desktop's registry, after the form's start-up check.
 */
#include "assoc_form.h"
#include "desktop_host.h"
#include "desktop_registry.h"
#include "error.h"
#include "german_qt.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    useGermanQtTexts(app);
    DesktopHost host;
    const XdgDirs dirs = XdgDirs::fromEnvironment();
    AssocForm form([dirs] { return std::make_unique<DesktopRegistry>(dirs); }, host,
                   QCoreApplication::applicationDirPath());
    guarded([&] { form.FormCreate(); });
    // FormCreate runs before the event loop, so its request to end is read from the host here.
    if (host.endRequested())
        return 0;
    form.show();
    return app.exec();
}
