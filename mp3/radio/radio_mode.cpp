// Radio mode: switching between the playlist and the station list, choosing a station,
// resolving stations whose address is an .m3u playlist.
#include "state/TForm1.h"

#include "byte_text.h"
#include "http_get.h"
#include "list_selection.h"
#include "log.h"
#include "log_text.h"
#include "radio/radio_state.h"
#include "state/failure_text.h"
#include "state/shown_text.h"
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int TForm1::gewaehlte_zeile() const { return selectedRow(radiosenderLB); }

QString TForm1::gewaehlter_sender() const
{
    const int i = gewaehlte_zeile();
    return i < 0 ? QString() : radiosenderLB->item(i)->text();
}

// Switches in either direction, depending on radiomodus. With verbinden false the station list
// appears without connecting the selected station.
void TForm1::MP3_Radio_umschalten(bool verbinden)
{
    stumm_schalten(false);
    if (radio_->radiomodus) {
        // The watchdog goes first, so that it cannot reconnect after the switch;
        // radio_engine_erneuert also gives up once this timer is stopped. radio_play starts it
        // again.
        radioT->stop();
        radio_verbindung_abbrechen();
        radioLautT->stop();
        radiosenderLB->hide();
        dasRadioB->setText(QStringLiteral("Radio"));
        radio_->radiomodus = false;
        leerenB->setText(QStringLiteral("leeren"));
        PlayBClick();
        songzeile_zeigen();
        emit zustand_geaendert();
        return;
    }
    radiosenderLB->show();
    if (verbinden)
        radiosenderLBClick();
    dasRadioB->setText(QStringLiteral("MP3"));
    radio_->radiomodus = true;
    leerenB->setText(QStringLiteral("Senderliste"));
    emit zustand_geaendert();
}

void TForm1::dasRadioBClick() { MP3_Radio_umschalten(true); }

void TForm1::radiosenderLBClick()
{
    SetMasterMuteValue(false);
    radio_->verbindungsversuche = 0;
    const int i = gewaehlte_zeile();
    // The connection is made beside the window's thread: the picture is drawn meanwhile.
    playbild_zeigen(QStringLiteral("start"));
    // Without a valid row a pending connection and a playing station are left alone.
    if (i < 0 || i >= radio_->radioLB.size())
        return;
    SongL->setText(QStringLiteral("verbinde.."));
    // These two describe the station being tried. sendername and spielende_url follow in
    // radio_verbunden, once it is connected.
    radio_->verbindungsname = radiosenderLB->item(i)->text();
    radio_->sender_url = displayText(radio_->radioLB.at(i));
    // radio_play does this itself, but the playlist download comes before it, and an earlier pick
    // could connect in the meantime.
    radio_verbindung_abbrechen();
    // "live.m3u" gives ".M3U" and is fetched first; "live.m3u8" or "live.m3u?x=1" does not match
    // and is played directly.
    const qsizetype punkt = radio_->sender_url.lastIndexOf(u'.');
    if (punkt >= 0 && radio_->sender_url.mid(punkt).toUpper() == QStringLiteral(".M3U"))
        m3u_holen(radio_->sender_url);
    else
        radio_play();
}

// Takes sender_url as it stands: a station resolved from a playlist reconnects to its stream
// without a new download.
void TForm1::sender_wieder_verbinden()
{
    SetMasterMuteValue(false);
    radio_->verbindungsversuche = 0;
    radio_verbindung_abbrechen();
    radio_play();
}

QString TForm1::download_datei(const QString& name) const
{
    // Made on the first download and shared by later ones. QTemporaryDir deletes the folder with
    // its content when downloads_entfernen releases it.
    if (!radio_->download_ordner)
        radio_->download_ordner = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mp3-XXXXXX"));
    return radio_->download_ordner->filePath(name);
}

void TForm1::downloads_entfernen() { radio_->download_ordner.reset(); }

void TForm1::m3u_holen(const QString& adresse)
{
    HTTPGet1->setFileName(download_datei(QStringLiteral("temp.tmp")));
    HTTPGet1->setURL(adresse);
    HTTPGet1->start();
}

void TForm1::HTTPGet1DoneFile(const QString& datei, qint64)
{
    TextFileReader m3u;
    if (!m3u.open(datei))
        return;
    // The first line is skipped and the second taken as the stream address, as in a playlist of
    // "#EXTM3U" and one address.
    m3u.readLine();
    radio_->sender_url = displayText(m3u.readLine());
    radio_->verbindungsname = gewaehlter_sender();
    QFile::remove(datei);  // its content is already read
    radio_play();
}

void TForm1::HTTPGet1Error()
{
    // Removes what a broken download may have left; a missing file does no harm. A station already
    // playing goes on.
    QFile::remove(HTTPGet1->fileName());
    SongL->setText(withoutBidiControls(QStringLiteral("Radio: ") + gewaehlter_sender() + QStringLiteral(": nicht gefunden")));
    download_fehler_melden(*HTTPGet1, "station playlist");
}

void TForm1::download_fehler_melden(const HttpGet& download, const char* was)
{
    const QString detail = download.failureDetail().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(download.failureDetail());
    // One arg() call fills all places in a single pass. Chained calls would take a "%20" in the
    // URL for a place marker.
    qCWarning(mp3Radio).noquote() << QStringLiteral("%1 %2: %3%4").arg(QLatin1String(was), download.URL(),
                                                                       QString::fromStdString(errorDescription(download.failure())), detail);
    ursache_zeigen(fehlertext(download.failure()));
}

bool TForm1::radiomodus() const { return radio_->radiomodus; }

std::uint32_t TForm1::radiokanal() const { return radio_->radiokanal; }

QString TForm1::sendername() const { return radio_->sendername; }

QString TForm1::verbindungsname() const { return radio_->verbindungsname; }

QString TForm1::sender_url() const { return radio_->sender_url; }

// Differs from sender_url while a newly picked station is still connecting.
QString TForm1::spielende_url() const { return radio_->spielende_url; }
