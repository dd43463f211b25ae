// Hiding the window into the tray and bringing it back; the tray's question to end.
#include "state/TForm1.h"

#include "shell/shell_dialogs.h"
#include "state/pictures.h"
#include "state/wiring.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>

namespace {
Qt::MouseButton trayButton(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return Qt::RightButton;
    case QSystemTrayIcon::MiddleClick:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}
}  // namespace

QSystemTrayIcon* TForm1::trayicon()
{
    if (TaskBarIcon1)
        return TaskBarIcon1;
    TaskBarIcon1 = new QSystemTrayIcon(bildIcon(QStringLiteral("mp3")), this);
    TaskBarIcon1->setToolTip(traytipp);
    wire(TaskBarIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick)
            TaskBarIcon1Down(trayButton(reason), QCursor::pos());
    });
    return TaskBarIcon1;
}

void TForm1::TaskbarLClick()
{
    hide();
    trayicon()->show();
}

void TForm1::TaskBarIcon1Down(Qt::MouseButton button, QPoint cursor)
{
    if (button == Qt::LeftButton) {
        if (isVisible())
            hide();
        else
            fenster_zeigen();
        return;
    }
    if (frage_verlassen(QPoint(cursor.x() - 120, cursor.y() - 150)))
        close();
}

void TForm1::fenster_zeigen()
{
    show();
    raise();
    activateWindow();
}

// "MP3 verlassen?" with "Ja" and "Abbrechen", its top-left corner at the point; a negative
// coordinate keeps the box's own placement. The box stays whole on the screen: near the
// screen's right or bottom edge (a tray in a corner) it moves in.
bool frage_verlassen_box(QPoint ecke)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MP3-PLAYER"), QStringLiteral("MP3 verlassen?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QTimer::singleShot(0, &box, [&box, ecke] {
        QPoint ziel(ecke.x() >= 0 ? ecke.x() : box.x(), ecke.y() >= 0 ? ecke.y() : box.y());
        const QScreen* schirm = QGuiApplication::screenAt(ziel);
        if (!schirm)
            schirm = box.screen();
        const QRect frei = schirm->availableGeometry();
        const QSize groesse = box.frameGeometry().size();
        ziel.setX(std::max(frei.left(), std::min(ziel.x(), frei.right() + 1 - groesse.width())));
        ziel.setY(std::max(frei.top(), std::min(ziel.y(), frei.bottom() + 1 - groesse.height())));
        box.move(ziel);
    });
    return box.exec() == QMessageBox::Yes;
}
