// The title line: the song line with its length, the radio line with the stream's title,
// the bitrate, the tray tip, and cutting texts to the title label's width.
#include "state/TForm1.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringDecoder>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <cmath>

namespace {
// Radio titles are UTF-8 when they are valid UTF-8, else Windows-1252.
QString decodeTitle(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("Windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

// Width of the title label that a fitted text must stay below.
int fitLimit(const QLabel* label) { return static_cast<int>(label->width() * 0.8); }
}  // namespace

QString TForm1::titel_aus_tags(const char* meta)
{
    QByteArray t = meta ? QByteArray(meta) : QByteArray();
    const qsizetype le = t.indexOf("le=");
    if (le >= 0)
        t.remove(0, le + 4);
    const qsizetype semikolon = t.indexOf(';');
    if (semikolon >= 1)
        t.truncate(semikolon - 1);
    const qsizetype lf = t.indexOf('\n');
    if (lf >= 0)
        t.remove(lf, 1);
    const qsizetype cr = t.indexOf('\r');
    if (cr >= 0)
        t.remove(cr, 1);
    return decodeTitle(t) + QStringLiteral("  ");
}

QString TForm1::zweistellig(const QString& text)
{
    QString s = text;
    while (s.size() < 2)
        s.prepend(u'0');
    return s;
}

QString TForm1::zeit_als_text(double sekunden)
{
    const auto t = static_cast<long long>(std::nearbyint(sekunden));
    const long long h = t / 3600;
    const long long r = t - 3600 * h;
    const long long m = r / 60;
    const long long s = r - 60 * m;
    QString text = h > 0 ? QString::number(h) + u':' : QString();
    return text + zweistellig(QString::number(m)) + u':' + zweistellig(QString::number(s));
}

QString TForm1::bitrate_als_text(std::uint64_t dateilaenge, double sekunden)
{
    if (!(sekunden > 0))
        return QStringLiteral(" - ");
    return QString::number(static_cast<long long>(std::nearbyint(double(dateilaenge) / (sekunden * 125))));
}

namespace {
// Shortens a text step by step until it is narrower than the limit; a text no wider than
// the limit stays whole. Each step must shorten the text, or the loop ends.
template <class Step>
QString fitted(QString text, const QFontMetrics& fm, int limit, Step shorten)
{
    if (fm.horizontalAdvance(text) <= limit)
        return text;
    do {
        const qsizetype before = text.size();
        shorten(text);
        if (text.size() >= before)
            break;
    } while (fm.horizontalAdvance(text) >= limit);
    return text;
}
}  // namespace

QString TForm1::rechtsb(QString text) const
{
    return fitted(std::move(text), QFontMetrics(font()), fitLimit(SongL), [](QString& t) {
        t.remove(0, 4);
        t.prepend(QStringLiteral(" .."));
    });
}

QString TForm1::linksb(QString text) const
{
    return fitted(std::move(text), QFontMetrics(font()), fitLimit(SongL), [](QString& t) {
        t.chop(3);
        t.append(QStringLiteral(".."));
    });
}

void TForm1::traytipp_setzen(const QString& text)
{
    const QString tipp = text.left(64);
    // A tip that looks like markup is escaped so that it shows as it stands.
    TaskBarIcon1->setToolTip(Qt::mightBeRichText(tipp) ? Qt::convertFromPlainText(tipp) : tipp);
}

void TForm1::radiozeile_zeigen(const QString& titel)
{
    const QString zeile = titel + QStringLiteral("> ") + sendername;
    SongL->setText(linksb(zeile));
    traytipp_setzen(zeile);
}

void TForm1::titel_sync(std::uint32_t, std::uint32_t, const char* data, void* user)
{
    auto* form = static_cast<TForm1*>(user);
    const QByteArray meta = data ? QByteArray(data) : QByteArray();
    const bool absent = data == nullptr;
    QMetaObject::invokeMethod(
        form, [form, meta, absent] { form->radiozeile_zeigen(titel_aus_tags(absent ? nullptr : meta.constData())); },
        Qt::QueuedConnection);
}
