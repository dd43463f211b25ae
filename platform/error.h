// The player's one error type and the general error handler that shows it.
#pragma once

#include <QString>
#include <exception>
#include <functional>

// An error that ends the current event handler; its German text is shown to the user, and
// the log gets the text with `detail` (what it concerns and the system's reason).
class PlayerError : public std::exception {
public:
    explicit PlayerError(QString text, QString detail = {});
    const QString& text() const { return text_; }
    const QString& detail() const { return detail_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    QString detail_;
    std::string utf8_;
};

// "E/A-Fehler %d" and the named texts for the usual file errors, from an errno value. `file`
// (shown as its bytes stand) goes with the system's reason into the detail.
PlayerError ioError(int errnoValue, bool writing = false, const QString& file = {});
// "'%s' ist kein gültiger Integerwert".
PlayerError conversionError(const QString& text);

// Converts a whole text to a signed 32-bit integer (optional leading blanks and sign,
// decimal digits); anything else throws conversionError.
int strToInt(const QString& text);

// Shows an error's text. The default opens a message box; tests install their own.
using ErrorPresenter = std::function<void(const QString&)>;
void setErrorPresenter(ErrorPresenter presenter);
// Shows `text` and logs it once, with `detail` when there is one.
void presentError(const QString& text, const QString& detail = {});

// While it lives, errors are written to standard error instead of being presented: for work
// that no one is there to answer, such as the end of a session.
class ErrorsToStandardError {
public:
    ErrorsToStandardError();
    ~ErrorsToStandardError();
    ErrorsToStandardError(const ErrorsToStandardError&) = delete;
    ErrorsToStandardError& operator=(const ErrorsToStandardError&) = delete;

private:
    ErrorPresenter saved_;
};

// Runs one event handler; a PlayerError it throws is shown and the program goes on.
template <class F>
void guarded(F&& handler)
{
    try {
        handler();
    } catch (const PlayerError& e) {
        presentError(e.text(), e.detail());
    }
}
