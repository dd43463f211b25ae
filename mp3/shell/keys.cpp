// Keys of the window: every key press and release in the window reaches the form before
// the control that has the focus (key preview).
#include "state/TForm1.h"

#include "error.h"
#include "state/event_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// A key event that a control ignores goes on to its parents; the preview sees it once.
class KeyDelivery {
public:
    bool firstDelivery(QObject* receiver, const QKeyEvent* event)
    {
        const bool propagated = event == last_ && event->timestamp() == timestamp_
                                && event->type() == type_ && receiver_ && isAncestor(receiver, receiver_);
        last_ = event;
        timestamp_ = event->timestamp();
        type_ = event->type();
        receiver_ = qobject_cast<QWidget*>(receiver);
        return !propagated;
    }

private:
    static bool isAncestor(QObject* candidate, const QWidget* widget)
    {
        for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
            if (w == candidate)
                return true;
        return false;
    }

    const QKeyEvent* last_ = nullptr;
    quint64 timestamp_ = 0;
    QEvent::Type type_ = QEvent::None;
    QPointer<QWidget> receiver_;
};
bool nimmtText(const QWidget* widget)
{
    const auto* zeile = qobject_cast<const QLineEdit*>(widget);
    const auto* feld = qobject_cast<const QPlainTextEdit*>(widget);
    return (zeile && !zeile->isReadOnly()) || (feld && !feld->isReadOnly());
}
}  // namespace

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    bool verbraucht = false;
    const bool numblock = shift.testFlag(Qt::KeypadModifier);
    if (key == Qt::Key_Space) {
        PlayBClick();
        verbraucht = true;
    } else if (key == Qt::Key_Delete) {
        if (spielstatus() != Spielstatus::song)
            return false;
        entfernen_taste(shift.testFlag(Qt::ShiftModifier));
    } else if (key == Qt::Key_A && shift.testFlag(Qt::ControlModifier)) {
        alle_eintragen(false);
    } else if (key == Qt::Key_F && shift.testFlag(Qt::ControlModifier)) {
        senderverzeichnis_oeffnen();
        verbraucht = true;
    } else if (key == Qt::Key_Plus && numblock) {
        lautermachen();
    } else if (key == Qt::Key_Minus && numblock) {
        leisermachen();
    }
    const bool alt = shift.testFlag(Qt::AltModifier) || key == Qt::Key_Alt;
    if (alt && spielstatus() == Spielstatus::song)
        schlussspielen();
    return verbraucht;
}

void TForm1::FormKeyUp()
{
    if (spielstatus() == Spielstatus::schluss)
        schluss_loslassen();
}

// Installed on the application: sees the keys of this window before its controls.
void TForm1::tastenvorschau_einrichten()
{
    auto delivery = std::make_shared<KeyDelivery>();
    new EventFilter(qApp, [this, delivery](QObject* watched, QEvent* event) {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!widget || widget->window() != this || !delivery->firstDelivery(watched, key))
            return false;
        bool verbraucht = false;
        guarded([&] {
            if (event->type() == QEvent::KeyRelease) {
                if (!key->isAutoRepeat())  // a held key repeats as release and press
                    FormKeyUp();
                return;
            }
            // A text field still gets its blank: the form's action runs all the same.
            verbraucht = FormKeyDown(key->key(), key->modifiers()) && !nimmtText(widget);
            if (!verbraucht && key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
                PlayB->click();
                verbraucht = true;
            }
        });
        return verbraucht;
    }, this);
}
