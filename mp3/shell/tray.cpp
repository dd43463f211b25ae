// Hiding the window into the tray and bringing it back; the tray's question to end.
#include "state/TForm1.h"

#include "shell/shell_dialogs.h"

#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

void TForm1::TaskbarLClick()
{
    hide();
    TaskBarIcon1->show();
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

// "MP3 verlassen?" with Yes and Cancel, its top-left corner at the point; a negative
// coordinate keeps the box's own placement.
bool frage_verlassen_box(QPoint ecke)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MP3-PLAYER"), QStringLiteral("MP3 verlassen?"),
                    QMessageBox::Yes | QMessageBox::Cancel);
    QTimer::singleShot(0, &box, [&box, ecke] {
        box.move(ecke.x() >= 0 ? ecke.x() : box.x(), ecke.y() >= 0 ? ecke.y() : box.y());
    });
    return box.exec() == QMessageBox::Yes;
}
