// Creates the window's controls at their places and sizes, with their captions and start
// states. Looks (colours, fonts, pictures) and behaviour belong to the subsystems.
#include "TForm1.h"

#include "shown_text.h"
#include "track_slider.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace {
// Returns the widget with its own type, so that creating, placing and storing it fit in one
// expression. The place counts from the parent's top left corner, not the window's.
template <class W>
W* place(W* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    return place(new QLabel(text, parent), left, top, width, height);
}

QPushButton* button(QWidget* parent, const QString& text, int left, int top, int width, int height)
{
    auto* b = place(new QPushButton(text, parent), left, top, width, height);
    b->setAutoDefault(false);
    return b;
}

QSlider* slider(QWidget* parent, int min, int max, int value, int left, int top)
{
    auto* s = place(new TrackSlider(parent), left, top, 150, 25);
    // The range comes before the value: setValue clamps to the range in force, which is 0 to 99 on
    // a new slider.
    s->setRange(min, max);
    s->setValue(value);
    s->setTickPosition(QSlider::NoTicks);
    // Paints its own background: the position slider moves several times a second, and the
    // window behind it need not be painted again each time.
    s->setAutoFillBackground(true);
    return s;
}

// The timer is handed over stopped, with only its interval (in milliseconds) set; whoever uses it
// starts it.
QTimer* timer(QObject* parent, int interval)
{
    auto* t = new QTimer(parent);
    t->setInterval(interval);
    return t;
}

QFrame* panel(QWidget* parent, int left, int top, int width, int height)
{
    auto* p = place(new QFrame(parent), left, top, width, height);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    // Panels lie over other controls; without a filled background those would show through between
    // the panel's own.
    p->setAutoFillBackground(true);
    // Hidden explicitly, so that showing the window does not show the panel with it.
    p->hide();
    return p;
}
}  // namespace

// Sets the control pointers that the constructor's later steps (looks, wiring, names, keyboard)
// use, so it must run before them. The order of creation matters too: of two siblings that
// overlap, the one made later lies on top. The Tab order does not depend on it, as
// tastatur_einrichten sets that.
void TForm1::createControls()
{
    client = new QWidget(this);
    // Inset by the frame's width on each side, which leaves the border that paintEvent draws
    // uncovered. Places given with `c` as parent count from this inner corner.
    client->setGeometry(kFrame, kFrame, kClientWidth, kClientHeight);
    QWidget* c = client;

    verL = label(c, QStringLiteral("MP3  ZK V"), 48, 0, 105, 20);
    SongL = label(c, QString(), 152, 0, 641, 20);
    bitrateL = label(c, QStringLiteral(" - "), 792, 0, 25, 20);
    exitB = button(c, QStringLiteral("X"), 821, 0, 20, 20);
    rueckB = button(c, QString(), 8, 40, 33, 25);
    PlayB = button(c, QString(), 48, 40, 49, 25);
    vorB = button(c, QString(), 104, 40, 33, 25);
    posTB = slider(c, 0, 1000, 0, 0, 72);
    lautanpassenCB = place(new QCheckBox(QStringLiteral("Lautstärle anpassen"), c), 8, 130, 116, 29);
    volumeTB = slider(c, 20, 100, 30, 0, 168);

    ShellTreeView1 = place(new FolderTree(c), 160, 32, 220, 150);
    // The model belongs to the tree view's side; this is only a shortcut to it.
    folderModel = ShellTreeView1->folders();

    sortL = label(c, QStringLiteral("sortiert nach:"), 388, 20, 72, 12);
    sortNameL = label(c, QStringLiteral("Name"), 464, 20, 32, 12);
    sortDateL = label(c, QStringLiteral("Datum"), 504, 20, 40, 12);

    FileList1 = place(new FileList(c), 384, 32, 217, 150);

    songLB = place(new QListWidget(c), 608, 32, 225, 150);
    // Reaches from x 504 to 625, across the file list and the left edge of the playlist, so it is
    // made after both.
    Hilfsanzeige = place(new QLineEdit(c), 504, 72, 121, 21);
    Hilfsanzeige->setReadOnly(true);
    Hilfsanzeige->hide();

    alleB = button(c, QStringLiteral("alle"), 384, 192, 75, 25);
    playlisteB = button(c, QStringLiteral("Playliste"), 176, 192, 75, 25);
    leerenB = button(c, QStringLiteral("leeren"), 640, 192, 75, 25);
    dasRadioB = button(c, QStringLiteral("Radio"), 760, 192, 75, 25);
    TaskbarL = label(c, QStringLiteral(" T a s k b a r"), 464, 184, 154, 32);

    // Takes exactly the playlist's rectangle and is made after it: showing this list covers the
    // playlist, hiding it uncovers the playlist again.
    radiosenderLB = place(new QListWidget(c), 608, 32, 225, 150);
    radiosenderLB->setSelectionMode(QAbstractItemView::SingleSelection);
    radiosenderLB->hide();

    eingabefeldE = place(new QLineEdit(QStringLiteral("eingabefeldE"), c), 104, 32, 121, 21);
    eingabefeldE->hide();

    // Covers the folder tree, which has the same corner and height and is 5 pixels narrower. The
    // controls made with senderP as parent move, show and hide with it.
    senderP = panel(c, 160, 32, 225, 150);
    sendertitelLB = place(new QListWidget(senderP), 8, 8, 209, 105);
    senderlisteexitB = button(senderP, QStringLiteral("exit"), 8, 118, 60, 25);
    senderspeichernB = button(senderP, QStringLiteral("Sender hinzufügen"), 92, 118, 125, 25);
    // Names from outside are shown without direction controls; the playlist's own delegate
    // does the same (mp3/playlist/playlist_wiring.cpp).
    for (QAbstractItemView* liste : std::initializer_list<QAbstractItemView*>{ShellTreeView1, FileList1, radiosenderLB, sendertitelLB})
        liste->setItemDelegate(new ShownTextDelegate(liste));

    // Covers the file list and the playlist together: from x 384, the file list's left edge, to
    // 384 + 449 = 833, which is the playlist's right edge (608 + 225).
    radioPanel = panel(c, 384, 32, 449, 150);
    radioRE = place(new QPlainTextEdit(radioPanel), 4, 4, 441, 110);
    // One line of text stays one line on the screen, however long it is.
    radioRE->setLineWrapMode(QPlainTextEdit::NoWrap);
    radioRE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    radiolisteladenB = button(radioPanel, QStringLiteral("update vom Server "), 4, 120, 110, 25);
    anhaengenRB = place(new QRadioButton(QStringLiteral("anhängen"), radioPanel), 120, 118, 90, 14);
    ueberschrRB = place(new QRadioButton(QStringLiteral("überschreiben"), radioPanel), 120, 132, 100, 14);
    // Radio buttons with the same parent exclude each other, so checking one here means that
    // exactly one of the two is chosen from the start.
    anhaengenRB->setChecked(true);
    senderverzeichnisB = button(radioPanel, QStringLiteral("Verzeichnis"), 222, 120, 64, 25);
    radiolistesaveB = button(radioPanel, QStringLiteral("speichern"), 290, 120, 75, 25);
    radiolisteexitB = button(radioPanel, QStringLiteral("exit"), 370, 120, 75, 25);

    // Lies within the file list and ends at its right edge (416 + 185 = 601).
    loeschP = panel(c, 416, 40, 185, 89);
    loeschL1 = label(loeschP, QStringLiteral("Datei:"), 8, 4, 169, 14);
    // Starts empty between the two fixed lines of the question; it is the line for the file's
    // name.
    loeschL = label(loeschP, QString(), 8, 20, 169, 14);
    loeschL2 = label(loeschP, QStringLiteral("löschen?"), 8, 36, 169, 14);
    jaB = button(loeschP, QStringLiteral("ja"), 16, 56, 65, 25);
    neinB = button(loeschP, QStringLiteral("nein"), 104, 56, 65, 25);

    trackTimer = timer(this, 200);
    lauttimer = timer(this, 100);
    radioT = timer(this, 3000);
    radioLautT = timer(this, 100);
    mute_timer = timer(this, 200);
    naechster_timer = timer(this, 0);
    // With an interval of 0 and a single shot, a start runs the handler once, from the event loop,
    // after the code that started it has returned.
    naechster_timer->setSingleShot(true);

    // The window owns the menu, and the menu owns the actions that addAction returns, so these
    // pointers need no delete.
    PlaylisteMenu = new QMenu(this);
    SLladen = PlaylisteMenu->addAction(QStringLiteral("laden"));
    SLspeichern = PlaylisteMenu->addAction(QStringLiteral("speichern"));
}
