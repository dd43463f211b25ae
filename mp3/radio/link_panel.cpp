// The panel of stream links from a playlist argument: play a link, add it as a station.
#include "state/TForm1.h"

#include "list_selection.h"

#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>

void TForm1::sendertitelLBClick()
{
    const int i = selectedRow(sendertitelLB);
    if (i < 0 || i >= senderfileLB.size())
        return;
    sender_url = senderfileLB.at(i);
    sendername = sender_url;
    radio_play();
}

void TForm1::senderspeichernBClick()
{
    radioCBDblClick();
    const int i = selectedRow(sendertitelLB);
    if (i < 0 || i >= senderfileLB.size())
        return;
    radioRE->appendPlainText(sendertitelLB->item(i)->text() + QStringLiteral(" ; ") + senderfileLB.at(i));
}

void TForm1::senderlisteexitBClick() { senderP->hide(); }
