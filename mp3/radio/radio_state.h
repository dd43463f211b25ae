// What the radio subsystem keeps: radio mode, the station that plays or connects, the
// station list's addresses, the editor's bytes and the downloads' folder.
// Only mp3/radio/ and the form's owner include this.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <utility>

struct RadioState {
    bool radiomodus = false;
    QString sender_url;
    QString verbindungsname;          // the name of the station at sender_url
    QString sendername;               // the name of the station whose stream plays (radiokanal)
    QString spielende_url;            // and its address
    std::uint32_t radiokanal = 0;
    std::uint32_t radio_wartend = 0;  // the station stream still connecting, 0 for none
    std::int32_t verbindungsversuche = 0;
    bool verbindungsproblem = false;
    bool losgelassen = false;         // the station let its connection go and waits to reconnect
    bool engine_erneuerung = false;   // the watchdog's renewal of the engine is under way
    QString gemeldet;                 // the failure logged last, while it repeats

    QList<QByteArray> radioLB;        // station addresses, bytes as stored in mp3.snd
    QStringList senderfileLB;         // addresses of the links of a playlist argument

    QList<std::pair<QString, QByteArray>> editor_texte;  // shown text -> stored bytes
    QHash<QString, QByteArray> editor_zeilen;            // shown line -> its bytes

    // Private folder of the downloads, made on the first one (its files are deleted after
    // use, the folder with the window).
    std::shared_ptr<QTemporaryDir> download_ordner;
};
