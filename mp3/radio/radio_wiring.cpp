// Connects the radio controls' events to their handlers and sets up the two downloaders.
#include "state/TForm1.h"

#include "http_get.h"
#include "list_selection.h"
#include "state/event_filter.h"
#include "state/wiring.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {
HttpGet* downloader(QObject* parent)
{
    auto* get = new HttpGet(parent);
    get->setAcceptTypes(QStringLiteral("*/*"));
    get->setAgent(QStringLiteral("UtilMind HTTPGet"));
    return get;
}

// A press of any mouse button on a list: the list handles it first (moving its selection as
// for the left button, for every button), then `pressed` runs.
void onPress(QListWidget* list, std::function<void()> pressed)
{
    auto* filter = new EventFilter(list->viewport(), {}, list);
    filter->setFunction([list, filter, pressed = std::move(pressed)](QObject* viewport, QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        filter->passOn(viewport, event);
        const int row = list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
        if (row >= 0)
            list->setCurrentRow(row);
        pressed();
        return true;
    });
}

// Enter or Return pressed on a list: `enter` runs, and the key is consumed.
void onEnter(QListWidget* list, std::function<void()> enter)
{
    new EventFilter(list, [enter = std::move(enter)](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        enter();
        return true;
    });
}

// A key pressed on a list: once the list has handled it, `moved` runs if the selected row
// changed.
void onKeyMove(QListWidget* list, std::function<void()> moved)
{
    auto* filter = new EventFilter(list);
    filter->setFunction([list, filter, moved = std::move(moved)](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int before = selectedRow(list);
        QMetaObject::invokeMethod(filter, [list, before, moved] {
            if (selectedRow(list) != before)
                moved();
        }, Qt::QueuedConnection);
        return false;
    });
}
}  // namespace

void TForm1::wireRadio()
{
    HTTPGet1 = downloader(this);
    HTTPGet2 = downloader(this);
    wire(HTTPGet1, &HttpGet::doneFile, this, &TForm1::HTTPGet1DoneFile);
    wire(HTTPGet2, &HttpGet::doneFile, this, &TForm1::HTTPGet2DoneFile);
    wireEach(&HttpGet::error, this, {{HTTPGet1, &TForm1::HTTPGet1Error}, {HTTPGet2, &TForm1::HTTPGet2Error}});

    wire(dasRadioB, &QPushButton::clicked, this, &TForm1::dasRadioBClick);
    wire(radioT, &QTimer::timeout, this, &TForm1::radioTTimer);

    // Any mouse button or Enter on the station list connects the station.
    onPress(radiosenderLB, underGuard(this, &TForm1::radiosenderLBClick));
    onEnter(radiosenderLB, underGuard(this, &TForm1::radiosenderLBClick));

    wireEach(&QPushButton::clicked, this,
             {{radiolisteexitB, &TForm1::radiolisteexitBClick}, {radiolistesaveB, &TForm1::radiolistesaveBClick},
              {radiolisteladenB, &TForm1::radiolisteladenBClick}, {senderverzeichnisB, &TForm1::senderverzeichnis_oeffnen}});

    // A link is played when the user picks it with the mouse or moves to it with the keys.
    wire(sendertitelLB, &QListWidget::clicked, this, &TForm1::sendertitelLBClick);
    onKeyMove(sendertitelLB, underGuard(this, &TForm1::sendertitelLBClick));
    wireEach(&QPushButton::clicked, this,
             {{senderlisteexitB, &TForm1::senderlisteexitBClick}, {senderspeichernB, &TForm1::senderspeichernBClick}});
}
