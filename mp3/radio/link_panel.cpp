// The panel of stream links from a playlist argument: play a link, add it as a station.
#include "state/TForm1.h"

#include "list_selection.h"
#include "radio/radio_state.h"

#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>

void TForm1::sendertitelLBClick()
{
    // The row doubles as the index into senderfileLB, so links_leeren and link_eintragen must keep
    // both lists in step.
    const int i = selectedRow(sendertitelLB);
    if (i < 0 || i >= radio_->senderfileLB.size())
        return;
    radio_->sender_url = radio_->senderfileLB.at(i);
    // A link is no listed station, so its address also serves as the name shown in connection
    // messages.
    radio_->verbindungsname = radio_->sender_url;
    radio_play();
}

void TForm1::senderspeichernBClick()
{
    radioCBDblClick();
    const int i = selectedRow(sendertitelLB);
    if (i < 0 || i >= radio_->senderfileLB.size())
        return;
    // The title comes from the visible list, the address from senderfileLB at the same index.
    radioRE->appendPlainText(sendertitelLB->item(i)->text() + QStringLiteral(" ; ") + radio_->senderfileLB.at(i));
}

void TForm1::senderlisteexitBClick() { senderP->hide(); }

void TForm1::links_leeren()
{
    radio_->senderfileLB.clear();
    sendertitelLB->clear();
}

void TForm1::link_eintragen(const QString& adresse, const QString& titel)
{
    radio_->senderfileLB.append(adresse);
    sendertitelLB->addItem(titel);
}
