// The tags of the song that plays, read beside the window for the desktop's media controls;
// a song's picture is kept in a private cache file that the desktop is given the name of.
#pragma once

#include "shell/mpris_view.h"

#include "serial_worker.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class MprisTagReader {
public:
    using Done = std::function<void(std::uint32_t handle, const MprisSongTags& tags)>;
    // `done` runs on the thread of `receiver` with each song's tags.
    MprisTagReader(QObject* receiver, Done done) : receiver_(receiver), done_(std::move(done)) {}

    void read(std::uint32_t handle, const QString& path);

private:
    QObject* receiver_;
    Done done_;
    SerialWorker worker_;  // declared last: ends first, before what its tasks use
};

// The cache file that holds a picture, written when it is not there yet (named by its
// content); "" when it cannot be written.
QString mprisPictureFile(const QByteArray& picture, const QString& mimeType);
