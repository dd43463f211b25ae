/*
 * Builds the player's errors, parses integers and shows error texts. Each text goes through one
 * replaceable function, which starts as the message box and which presentError calls after
 * logging. ErrorsToStandardError swaps that function for its lifetime, so everything presented
 * meanwhile goes to standard error.
 */
#include "error.h"

#include "log.h"

#include <QMessageBox>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

// utf8_ is made from text_, since text has been moved from by then; this relies on text_ being
// declared before utf8_.
PlayerError::PlayerError(QString text, QString detail)
    : text_(std::move(text)), detail_(std::move(detail)), utf8_(text_.toStdString())
{
}

namespace {
QString germanIoText(int errnoValue, bool writing)
{
    switch (errnoValue) {
    case ENOENT:
        return QStringLiteral("Datei nicht gefunden");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Dateizugriff verweigert");
    case ENOSPC:
    case EIO:
        // A full disk while writing gives "E/A-Fehler 101", a device error while reading
        // "E/A-Fehler 100".
        return QStringLiteral("E/A-Fehler %1").arg(writing ? 101 : 100);
    default:
        return QStringLiteral("E/A-Fehler %1").arg(errnoValue);
    }
}
}  // namespace

PlayerError ioError(int errnoValue, bool writing, const QString& file)
{
    QString detail = QString::fromLocal8Bit(std::strerror(errnoValue));
    if (!file.isEmpty())
        detail = QStringLiteral("%1 %2: %3").arg(writing ? QStringLiteral("write") : QStringLiteral("read"), file, detail);
    return PlayerError(germanIoText(errnoValue, writing), detail);
}

PlayerError conversionError(const QString& text)
{
    return PlayerError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
}

int strToInt(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Empty text, blanks alone and a sign alone all end here.
    if (i == n)
        throw conversionError(text);
    long long value = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            throw conversionError(text);
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value cannot overflow however long the text is. 2147483648
        // passes here because "-2147483648" is valid; without the minus the range check below
        // refuses it.
        if (value > static_cast<long long>(INT_MAX) + 1)
            throw conversionError(text);
    }
    value = negative ? -value : value;
    if (value > INT_MAX || value < INT_MIN)
        throw conversionError(text);
    return static_cast<int>(value);
}

namespace {
void showMessageBox(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok);
    box.exec();
}

ErrorPresenter& presenter()
{
    // Made at first use and shared by reference, so an assignment through presenter() changes it
    // for all callers.
    static ErrorPresenter p = showMessageBox;
    return p;
}
}  // namespace

// An empty function brings the message box back.
void setErrorPresenter(ErrorPresenter p) { presenter() = p ? std::move(p) : showMessageBox; }

void presentError(const QString& text, const QString& detail)
{
    if (detail.isEmpty())
        qCWarning(mp3Shell).noquote() << "error shown:" << text;
    else
        qCWarning(mp3Shell).noquote() << "error shown:" << text << "-" << detail;
    presenter()(text);
}

// The present function is saved before the body replaces it, so nested objects restore correctly
// when they end in reverse order.
ErrorsToStandardError::ErrorsToStandardError() : saved_(presenter())
{
    presenter() = [](const QString& text) { std::fprintf(stderr, "mp3: %s\n", text.toLocal8Bit().constData()); };
}

ErrorsToStandardError::~ErrorsToStandardError() { presenter() = std::move(saved_); }
