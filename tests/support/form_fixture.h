// Builds the player's window in a temporary data folder, with its own instance channel,
// and records the messages of the general error handler instead of showing them.
#pragma once

#include "playback/playback_state.h"
#include "playlist/playlist_state.h"
#include "radio/radio_state.h"
#include "shell/shell_state.h"
#include "state/TForm1.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class FormFixture {
public:
    // The window is built but FormCreate is not run; call start() for that.
    // stationListUrl: the server's station list; stationDirectoryUrl: the station directory's
    // server (default for both: a closed port on 127.0.0.1).
    explicit FormFixture(QStringList arguments = {}, bool soundOutput = true, QString stationListUrl = {},
                         QString stationDirectoryUrl = {});
    ~FormFixture();

    TForm1& form() { return *form_; }
    TForm1* operator->() { return form_.get(); }
    // Runs the start-up as the program does: the engine's connection begun ahead and
    // answered, then FormCreate.
    void start();
    // Lets events run until the playlist files handed to the form are taken in; false when
    // that took longer than the bound.
    bool takenIn(int timeoutMs = 10000);
    // Path of a file inside the data folder.
    QString dataPath(const QString& name) const { return dir_.path() + u'/' + name; }
    QString folder() const { return dir_.path() + u'/'; }

    QStringList errors;  // texts shown by the general error handler, in order

private:
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

// Absolute path of a generated fixture file.
QString fixturePath(const QString& name);
