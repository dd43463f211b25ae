// Start-up and shut-down of the player.
#include "TForm1.h"

#include <QCloseEvent>
#include <QPaintEvent>

void TForm1::FormCreate() {}

void TForm1::FormCloseQuery() {}

void TForm1::FormDestroy() {}

QString TForm1::programmversion() const { return {}; }

void TForm1::paintEvent(QPaintEvent*) {}

void TForm1::closeEvent(QCloseEvent* event) { event->accept(); }
