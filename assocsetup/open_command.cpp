/*
 * Builds an Exec value by quoting the player's path as one argument and appending the %f field
 * code after it, where its % is not doubled.
 */
#include "open_command.h"

QString quoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped = argument;
    escaped.replace(u'%', QStringLiteral("%%"));
    // An empty argument becomes a pair of quotes, and 50% off becomes "50%% off".
    bool needsQuotes = escaped.isEmpty();
    for (const QChar c : escaped)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return escaped;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : escaped) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted.append(u'\\');
        quoted.append(c);
    }
    return quoted + u'"';
}

QString playerOpenCommand(const QString& folder)
{
    QString path = folder;
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return quoteExecArgument(path + kPlayerFileName) + QStringLiteral(" %f");
}
