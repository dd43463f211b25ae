// The keyboard reaches every shown control: the Tab order, Enter on buttons and on the
// labels that act as buttons, and the panels that show in place of other controls, which
// take the focus when they open and give it back when they close.
#include "TForm1.h"

#include "accessible_controls.h"
#include "event_filter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {
bool istEingabetaste(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Enter presses the focused button (Space plays, whatever has the focus).
void eingabetaste_drueckt(QAbstractButton* knopf)
{
    new EventFilter(knopf, [knopf](QObject*, QEvent* event) {
        if (!istEingabetaste(event))
            return false;
        knopf->animateClick();
        return true;
    });
}

// A label that a click works: Tab reaches it, Enter clicks it, a frame shows its focus.
void wie_knopf(QLabel* label)
{
    label->setFocusPolicy(Qt::TabFocus);
    label->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted palette(text); }"));
    new EventFilter(label, [label](QObject*, QEvent* event) {
        if (!istEingabetaste(event))
            return false;
        clickLabel(label);
        return true;
    });
}

void tab_kette(std::initializer_list<QWidget*> kette)
{
    QWidget* vorher = nullptr;
    for (QWidget* w : kette) {
        if (vorher)
            QWidget::setTabOrder(vorher, w);
        vorher = w;
    }
}

// A control lying under a shown panel or list is out of the Tab order while it is covered.
class Abdeckung {
public:
    void decken(QWidget* oben, std::initializer_list<QWidget*> unten)
    {
        for (QWidget* w : unten) {
            if (!richtlinie_.contains(w))
                richtlinie_.insert(w, w->focusPolicy());
            paare_.append(std::pair<QWidget*, QWidget*>(oben, w));
        }
    }

    void anwenden()
    {
        for (auto it = richtlinie_.cbegin(); it != richtlinie_.cend(); ++it) {
            bool bedeckt = false;
            for (const auto& [oben, unten] : paare_)
                bedeckt = bedeckt || (unten == it.key() && !oben->isHidden());
            it.key()->setFocusPolicy(bedeckt ? Qt::NoFocus : it.value());
        }
    }

private:
    QHash<QWidget*, Qt::FocusPolicy> richtlinie_;
    QList<std::pair<QWidget*, QWidget*>> paare_;
};

// Calls `geaendert(offen)` when the widget itself is shown or hidden (not with its window).
void beim_zeigen(QWidget* widget, std::function<void(bool offen)> geaendert)
{
    auto offen = std::make_shared<bool>(!widget->isHidden());
    new EventFilter(widget, [widget, offen, geaendert = std::move(geaendert)](QObject*, QEvent* event) {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        if (*offen != !widget->isHidden()) {
            *offen = !widget->isHidden();
            geaendert(*offen);
        }
        return false;
    });
}

// Reached by Tab with nothing selected, a list selects the entry that gets the focus frame,
// so that Enter acts on the entry that the frame shows.
void waehlt_beim_tabben(QAbstractItemView* liste)
{
    new EventFilter(liste, [liste](QObject*, QEvent* event) {
        if (event->type() != QEvent::FocusIn || liste->selectionModel()->hasSelection())
            return false;
        const Qt::FocusReason grund = static_cast<QFocusEvent*>(event)->reason();
        if (grund != Qt::TabFocusReason && grund != Qt::BacktabFocusReason)
            return false;
        const QModelIndex erste = liste->model()->index(0, 0, liste->rootIndex());
        const QModelIndex eintrag = liste->currentIndex().isValid() ? liste->currentIndex() : erste;
        if (eintrag.isValid())
            liste->setCurrentIndex(eintrag);
        return false;
    });
}
}  // namespace

void TForm1::tastatur_einrichten()
{
    for (QAbstractButton* knopf : client->findChildren<QAbstractButton*>())
        eingabetaste_drueckt(knopf);
    for (QLabel* label : {sortNameL, sortDateL, TaskbarL})
        wie_knopf(label);
    Hilfsanzeige->setFocusPolicy(Qt::NoFocus);
    eingabefeldE->setFocusPolicy(Qt::NoFocus);
    // The station list's lines hold no tab characters: Tab leaves the field.
    radioRE->setTabChangesFocus(true);

    // The folder tree, the file list and the playlist first; a panel's controls where the
    // controls lie that it covers; then the buttons below the lists and the left column.
    tab_kette({sendertitelLB, senderspeichernB, senderlisteexitB, ShellTreeView1, sortNameL, sortDateL, FileList1,
               radioRE, radiolisteladenB, anhaengenRB, ueberschrRB, senderverzeichnisB, radiolistesaveB,
               radiolisteexitB, jaB, neinB, songLB, radiosenderLB, playlisteB, alleB, TaskbarL, leerenB, dasRadioB,
               rueckB, PlayB, vorB, posTB, lautanpassenCB, volumeTB, exitB});
    ShellTreeView1->setFocus();
    for (QAbstractItemView* liste : std::initializer_list<QAbstractItemView*>{FileList1, songLB, radiosenderLB})
        waehlt_beim_tabben(liste);

    auto abdeckung = std::make_shared<Abdeckung>();
    abdeckung->decken(senderP, {ShellTreeView1});
    abdeckung->decken(radioPanel, {FileList1, songLB, radiosenderLB});
    abdeckung->decken(radiosenderLB, {songLB});
    abdeckung->anwenden();
    beim_zeigen(radiosenderLB, [abdeckung](bool) { abdeckung->anwenden(); });
    // The question to delete a file takes and gives back the focus itself.
    beim_zeigen(loeschP, [abdeckung](bool) { abdeckung->anwenden(); });
    for (auto [panel, erstes] : {std::pair<QWidget*, QWidget*>{senderP, sendertitelLB}, {radioPanel, radioRE}}) {
        auto vorher = std::make_shared<QPointer<QWidget>>();
        beim_zeigen(panel, [this, abdeckung, panel, erstes, vorher](bool offen) {
            abdeckung->anwenden();
            if (offen) {
                *vorher = focusWidget();
                erstes->setFocus();
                return;
            }
            QWidget* zurueck = *vorher;
            const bool fokus_verloren = !focusWidget() || panel->isAncestorOf(focusWidget());
            if (fokus_verloren && zurueck && zurueck->isVisible() && zurueck->focusPolicy() != Qt::NoFocus)
                zurueck->setFocus();
        });
    }
}
