// Construction of the window and its hand-over to the subsystems.
#include "TForm1.h"

#include <QCloseEvent>

TForm1::TForm1(FormEnvironment environment, QWidget* parent)
    : QWidget(parent), env(std::move(environment))
{
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(kClientWidth + 2 * kFrame, kClientHeight + 2 * kFrame);
    createControls();
    wirePlayback();
    wirePlaylist();
    wireRadio();
    wireShell();
}

TForm1::~TForm1() = default;
