// The title line: the song line with its length, the radio line with the stream's title,
// the bitrate, the tray tip, and cutting texts to the title label's width.
#include "state/TForm1.h"

#include "playback/title_fit.h"
#include "playback/playback_state.h"
#include "playback/title_text.h"
#include "state/shown_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <chrono>
#include <cmath>

namespace {
// Width of the title label that a fitted text must stay below.
int fitLimit(const QLabel* label) { return static_cast<int>(label->width() * 0.8); }
// A station's titles reach the title line at most this often.
constexpr std::chrono::milliseconds kTitelAbstand{100};
}  // namespace

QString TForm1::titel_aus_tags(const char* meta) { return streamTitle(meta); }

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

QString TForm1::rechtsb(QString text) const
{
    const QFontMetrics fm(font());
    return fitKeepingEnd(text, fitLimit(SongL), [&fm](const QString& t) { return fm.horizontalAdvance(t); });
}

QString TForm1::linksb(QString text) const
{
    const QFontMetrics fm(font());
    return fitKeepingStart(text, fitLimit(SongL), [&fm](const QString& t) { return fm.horizontalAdvance(t); });
}

void TForm1::traytipp_setzen(const QString& text)
{
    playback_->traytext = text;
    QString tipp = withoutBidiControls(text.left(64));
    if (!playback_->ursache.isEmpty())
        tipp += u'\n' + playback_->ursache;
    // A tip that looks like markup is escaped so that it shows as it stands.
    traytipp = Qt::mightBeRichText(tipp) ? Qt::convertFromPlainText(tipp) : tipp;
    if (TaskBarIcon1)
        TaskBarIcon1->setToolTip(traytipp);
    emit zustand_geaendert();
}

void TForm1::ursache_zeigen(const QString& ursache)
{
    if (ursache == playback_->ursache)
        return;
    playback_->ursache = ursache;
    SongL->setToolTip(ursache);
    traytipp_setzen(playback_->traytext);
}

void TForm1::radiozeile_zeigen(const QString& titel)
{
    // The line is taken now: a title still held back is older.
    if (playback_->radiotitel)
        playback_->radiotitel->drop();
    radiozeile_setzen(titel);
}

void TForm1::radiotitel_anbieten(const QString& titel)
{
    if (!playback_->radiotitel) {
        playback_->radiotitel = std::make_unique<TextThrottle>(kTitelAbstand, [this](const QString& text, bool gehalten) {
            // Held back, a title is late: what the line shows since then stays.
            if (gehalten && SongL->text() != playback_->radiozeile) {
                emit zustand_geaendert();
                return;
            }
            radiozeile_setzen(text);
        });
    }
    playback_->radiotitel->offer(titel);
}

void TForm1::radiozeile_setzen(const QString& titel)
{
    const QString zeile = titel + QStringLiteral("> ") + sendername();
    SongL->setText(linksb(withoutBidiControls(zeile)));
    playback_->radiozeile = SongL->text();
    traytipp_setzen(zeile);
}

void TForm1::songzeile_zeigen()
{
    SongL->setText(playback_->song_text);
    traytipp_setzen(playback_->song_text);
    bitrateL->setText(playback_->bitrate_text);
}
