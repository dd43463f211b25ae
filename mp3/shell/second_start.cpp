#include "second_start.h"

#include "file_name.h"
#include "instance_channel.h"

namespace {
// Extensions that a running player takes over; a piece of them counts as well.
const QString kUebergabeEndungen = QStringLiteral(".MP3.M3U.PLS.XPL");
}  // namespace

QString endung_von(const QString& pfad)
{
    const QString name = pfad.mid(pfad.lastIndexOf(u'/') + 1);
    const qsizetype punkt = name.lastIndexOf(u'.');
    return punkt < 0 ? QString() : name.mid(punkt).toUpper();
}

std::optional<int> instanztest(const QString& kanal, const QString& parameter)
{
    InstanceConnection erstes_fenster;
    if (!erstes_fenster.connectTo(kanal))
        return std::nullopt;
    const QString endung = endung_von(parameter);
    if (endung.isEmpty() || !kUebergabeEndungen.contains(endung))
        return 0;
    // The running player has a working folder of its own.
    return aktivieren(erstes_fenster, absolutePath(parameter));
}

int aktivieren(InstanceConnection& erstes_fenster, const QString& parameter)
{
    return erstes_fenster.sendAndWait(fileNameBytes(parameter)) ? 0 : 1;
}
