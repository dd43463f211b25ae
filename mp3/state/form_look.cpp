// The window's look: the button-face background, the window's font, the sky-blue title
// labels, the coloured labels and fields, and the program icon.
#include "TForm1.h"

#include "pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QColor kButtonFace(240, 240, 240);
const QColor kSkyBlue(166, 202, 240);
const QColor kGrey(128, 128, 128);

// A narrow sans face stands in for "MS Sans Serif" and "Arial": Helvetica's metrics.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont f;
    f.setFamilies({QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                   QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void setColours(QWidget* w, const QColor& background, const QColor& text)
{
    QPalette pal = w->palette();
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        pal.setColor(QPalette::Base, background);
        w->setAutoFillBackground(true);
    }
    if (text.isValid()) {
        pal.setColor(QPalette::WindowText, text);
        pal.setColor(QPalette::Text, text);
    }
    w->setPalette(pal);
}

void titleLabel(QLabel* l, Qt::Alignment alignment, bool bold, const QColor& text = QColor())
{
    l->setTextFormat(Qt::PlainText);
    l->setFont(pixelFont(12, bold));
    l->setAlignment(alignment);
    setColours(l, kSkyBlue, text);
}
}  // namespace

void TForm1::grundaussehen_setzen()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kButtonFace);
    pal.setColor(QPalette::Button, kButtonFace);
    setPalette(pal);
    setAutoFillBackground(true);
    // The program's dialogs and every control take the window's font; text laid out before a
    // control gets its font then needs no second face.
    QApplication::setFont(pixelFont(11));
    setFont(pixelFont(11));
}

void TForm1::aussehen_setzen()
{
    const QIcon icon = bildIcon(QStringLiteral("mp3"));
    setWindowIcon(icon);

    titleLabel(verL, Qt::AlignLeft | Qt::AlignVCenter, true);
    titleLabel(SongL, Qt::AlignRight | Qt::AlignVCenter, true);
    titleLabel(bitrateL, Qt::AlignRight | Qt::AlignVCenter, false, kGrey);

    rueckB->setIcon(bildIcon(QStringLiteral("zurueck")));
    vorB->setIcon(bildIcon(QStringLiteral("vor")));

    QFont exitFont = exitB->font();
    exitFont.setBold(true);
    exitB->setFont(exitFont);

    for (QLabel* l : {sortL, sortNameL, sortDateL}) {
        l->setFont(pixelFont(9));
        setColours(l, QColor(), kGrey);
    }
    // The stand-in font runs a little wider: a narrower gap keeps the caption whole in 116 px.
    lautanpassenCB->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    TaskbarL->setFont(pixelFont(27));
    setColours(TaskbarL, QColor(), kGrey);
    loeschL->setTextFormat(Qt::PlainText);
    setColours(loeschL, QColor(), Qt::red);
    setColours(Hilfsanzeige, Qt::yellow, QColor());
}
