/*
 * Turns an engine error code into German text for the user: a code that carries an HTTP status is
 * answered first, with that status, then the codes with a case of their own, and what is left by
 * its bare number.
 */
#include "state/failure_text.h"

#include "engine.h"

QString fehlertext(int code)
{
    // Asked before the switch because the status is part of the code itself: one test serves
    // whatever the server answered, and a status of 503 reads "Server antwortet 503".
    if (BASS_ErrorIsHttp(code))
        return QStringLiteral("Server antwortet %1").arg(BASS_ErrorHttpStatus(code));
    switch (code) {
    // No failure gives an empty string, so isEmpty() on the result tells that there is nothing to
    // report.
    case BASS_OK: return QString();
    case BASS_ERROR_MEM: return QStringLiteral("Nicht genug Speicher");
    case BASS_ERROR_FILEOPEN: return QStringLiteral("Datei nicht gefunden");
    case BASS_ERROR_NOACCESS: return QStringLiteral("Dateizugriff verweigert");
    case BASS_ERROR_NOTFILE: return QStringLiteral("Keine reguläre Datei");
    case BASS_ERROR_FILEFORM: return QStringLiteral("Format nicht erkannt");
    case BASS_ERROR_HANDLE: return QStringLiteral("Kein Stream");
    case BASS_ERROR_INIT: return QStringLiteral("Tonausgabe nicht bereit");
    case BASS_ERROR_NOTAVAIL: return QStringLiteral("Nicht verfügbar");
    case BASS_ERROR_ILLPARAM: return QStringLiteral("Ungültiger Wert");
    case BASS_ERROR_NOLIB: return QStringLiteral("Bibliothek fehlt");
    case BASS_ERROR_NOSERVER: return QStringLiteral("Kein Soundserver");
    case BASS_ERROR_SERVER: return QStringLiteral("Soundserver verweigert die Wiedergabe");
    case BASS_ERROR_URL: return QStringLiteral("Adresse ungültig");
    case BASS_ERROR_NONAME: return QStringLiteral("Name nicht gefunden");
    case BASS_ERROR_CONNECT: return QStringLiteral("Verbindung abgelehnt");
    case BASS_ERROR_TIMEOUT: return QStringLiteral("Zeitüberschreitung");
    case BASS_ERROR_SSL_CERT: return QStringLiteral("Zertifikat nicht vertrauenswürdig");
    case BASS_ERROR_SSL: return QStringLiteral("TLS-Verbindung gescheitert");
    case BASS_ERROR_ENDED: return QStringLiteral("Verbindung beendet");
    case BASS_ERROR_REDIRECT: return QStringLiteral("Zu viele Weiterleitungen");
    case BASS_ERROR_NET: return QStringLiteral("Netzwerkfehler");
    case BASS_ERROR_HLS: return QStringLiteral("Format nicht unterstützt: HLS");
    case BASS_ERROR_CONTAINER: return QStringLiteral("Format nicht unterstützt: Video-Container");
    case BASS_ERROR_UNKNOWN: return QStringLiteral("Unbekannter Fehler");
    // A code without a case still shows its number, so that the failure can be told from others:
    // 1234 would read "Fehler 1234".
    default: return QStringLiteral("Fehler %1").arg(code);
    }
}
