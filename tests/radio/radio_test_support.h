// Helpers of the radio tests: files as bytes, a folder that refuses writing, the station
// lists of a form.
#pragma once

#include "state/TForm1.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable test output for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }

namespace radiotest {

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// Makes a folder refuse new files while it lives: by its mode for ordinary users, by the
// immutable attribute for root (whom modes do not stop). ok() is false when neither works.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& path);
    ~UnwritableFolder();
    bool ok() const { return ok_; }

private:
    QByteArray path_;
    bool ok_ = false;
    bool immutable_ = false;
};

// The station list of a form: names as stored, names as shown, addresses.
QList<QByteArray> storedNames(const TForm1& form);
QStringList shownNames(const TForm1& form);

// The lines of the station editor's text.
QStringList editorLines(const TForm1& form);

}  // namespace radiotest
