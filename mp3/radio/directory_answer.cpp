/*
 * Turns a station directory's JSON array into the list of stations the player can play.
 * readDirectoryAnswer passes each object to station(), which tests codec, id and address and
 * cleans the texts for display. An empty address is the sign of a rejected entry, and such entries
 * are left out without failing the whole answer. Names are repaired, while addresses are taken
 * unchanged or refused.
 */
#include "radio/directory_station.h"

#include "state/shown_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>
#include <QUrl>

namespace {
constexpr qsizetype kMaxAddress = 1000;  // the editor keeps no more of an address
constexpr qsizetype kMaxName = 200;
constexpr qsizetype kMaxUuid = 64;

bool breaksLine(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// One line of shown text: breaks and controls as spaces, no direction controls, trimmed.
QString shownLine(QString text)
{
    // Controls such as a bell are not white space, so simplified() alone would keep them; as
    // spaces they fold into one.
    for (QChar& c : text)
        if (breaksLine(c))
            c = u' ';
    return withoutBidiControls(text).simplified();
}

bool playableCodec(const QString& codec)
{
    static const QSet<QString> playable{QStringLiteral("MP3"), QStringLiteral("AAC"), QStringLiteral("AAC+"),
                                        QStringLiteral("OGG"), QStringLiteral("VORBIS"), QStringLiteral("OPUS")};
    // The whole text must match: "aac+" passes, "AAC,H.264" does not.
    return playable.contains(codec.trimmed().toUpper());
}

bool validUuid(const QString& uuid)
{
    if (uuid.isEmpty() || uuid.size() > kMaxUuid)
        return false;
    for (QChar c : uuid)
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'-'))
            return false;
    return true;
}

// A missing, non-numeric or fractional value reads as 0, and -5 becomes 0 too.
int count(const QJsonValue& value) { return qMax(0, value.toInt()); }

// The station of one entry, or an empty address when the player cannot play it.
DirectoryStation station(const QJsonObject& entry)
{
    DirectoryStation s;
    // A missing "hls" reads as 0 and excludes nothing; a missing codec excludes the entry.
    if (entry.value(QLatin1String("hls")).toInt() != 0 || !playableCodec(entry.value(QLatin1String("codec")).toString()))
        return s;
    s.uuid = entry.value(QLatin1String("stationuuid")).toString();
    if (!validUuid(s.uuid))
        return s;
    // The resolved address is preferred; the plain one serves when that is missing or refused.
    QString address = checkedStationAddress(entry.value(QLatin1String("url_resolved")).toString());
    if (address.isEmpty())
        address = checkedStationAddress(entry.value(QLatin1String("url")).toString());
    s.name = cleanStationName(entry.value(QLatin1String("name")).toString());
    if (s.name.isEmpty())
        s.name = cleanStationName(address);
    s.country = countryName(entry.value(QLatin1String("countrycode")).toString());
    if (s.country.isEmpty())
        s.country = shownLine(entry.value(QLatin1String("country")).toString()).left(kMaxName);
    s.codec = shownLine(entry.value(QLatin1String("codec")).toString()).toUpper().left(kMaxName);
    s.bitrate = count(entry.value(QLatin1String("bitrate")));
    s.votes = count(entry.value(QLatin1String("votes")));
    // Set last, so that each early return above leaves the address empty.
    s.address = address;
    return s;
}
}  // namespace

QString countryName(const QString& code)
{
    if (code.size() != 2)
        return {};
    const QLocale::Territory territory = QLocale::codeToTerritory(code.toUpper());
    if (territory == QLocale::AnyTerritory)
        return {};
    // The name is in the country's own language: "DE" gives "Deutschland". Qt's English name
    // stands in when there is none.
    const QString name = QLocale(QLocale::AnyLanguage, territory).nativeTerritoryName();
    return name.isEmpty() ? QLocale::territoryToString(territory) : name;
}

QString cleanStationName(const QString& name)
{
    QString line = shownLine(name).left(kMaxName);
    // One character replaces one, so the length limit still holds.
    line.replace(u';', u',');
    return line;
}

QString checkedStationAddress(const QString& address)
{
    if (address.isEmpty() || address.size() > kMaxAddress)
        return {};
    // The last test finds direction controls: a string of just that character comes back empty.
    for (QChar c : address)
        if (c.isSpace() || breaksLine(c) || withoutBidiControls(QString(c)).isEmpty())
            return {};
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return address;
}

DirectoryAnswer readDirectoryAnswer(const QByteArray& json)
{
    DirectoryAnswer answer;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // ok stays false only here; an empty array is a good answer with no stations.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return answer;
    const QJsonArray entries = document.array();
    answer.ok = true;
    // Counts the entries before filtering: of 5 entries with 2 unplayable, listed is 5 and
    // stations holds 3.
    answer.listed = int(entries.size());
    for (const QJsonValue& value : entries) {
        if (!value.isObject())
            continue;
        DirectoryStation s = station(value.toObject());
        if (!s.address.isEmpty())
            answer.stations.append(std::move(s));
    }
    return answer;
}
