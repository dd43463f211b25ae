// Helpers of the association tool's tests: a host that records instead of waiting, a key
// store file written from JSON text, and values read back through a fresh accessor.
#pragma once

#include "registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (const QString& s : l) {
        PrintTo(s, os);
        *os << ' ';
    }
    *os << '}';
}

class RecordingHost : public ToolHost {
public:
    bool playerPresent = true;
    QStringList calls;             // "wait <ms>", "end"
    std::function<void()> onWait;  // runs where the real host would wait

    bool fileExists(const QString&) override { return playerPresent; }
    void wait(int milliseconds) override
    {
        calls.append(QStringLiteral("wait %1").arg(milliseconds));
        if (onWait)
            onWait();
    }
    void endProgram() override { calls.append(QStringLiteral("end")); }
};

void writeFile(const QString& path, const QByteArray& data);
QByteArray readFile(const QString& path);

// The text value at key through reg (opened from the root and closed again); nullopt when
// the key does not open.
std::optional<QString> valueAt(Registry& reg, const QString& key, const QString& name = QString());
