// The station directory's client: searches and play reports run on a worker thread of their
// own; each search ends in exactly one found or failed signal on the window's thread, unless
// a newer search replaced it first.
#pragma once

#include "radio/directory_station.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class SerialWorker;

class StationDirectory : public QObject {
    Q_OBJECT

public:
    static constexpr int kPage = 100;

    // root: a server's address ("http://host:port"); empty finds the directory's own servers.
    StationDirectory(QString root, QByteArray agent, QObject* parent = nullptr);
    ~StationDirectory() override;  // ends what runs and waits for the worker

    // Finds the servers when no root is given (by default the directory's own, by DNS); they
    // are asked in its order, the next one when a server fails or answers badly, and the
    // last one that answered well first from then on.
    using ServerFinder = std::function<QList<QByteArray>()>;
    void setServerFinder(ServerFinder find);

    // Limits of one request: time to connect, time of the whole answer, largest answer.
    void setLimits(long connectMs, long totalMs, qint64 maxBytes);

    // Stations whose name holds `term` ("#tag": whose tags hold "tag"), of a country (its
    // two-letter code; empty: all), by votes, from entry `offset` on.
    void search(const QString& term, const QString& countryCode, int offset);
    // Tells the directory that a station is played; its answer is not needed.
    void reportPlay(const QString& uuid);

signals:
    // `listed`: entries the directory sent, playable or not; fewer than kPage: the last page.
    void found(const QList<DirectoryStation>& stations, int offset, int listed);
    void failed();

private:
    struct Worker;  // what only the worker thread touches
    QByteArray searchPath(const QString& term, const QString& countryCode, int offset) const;

    QByteArray agent_;
    long connectMs_ = 5000;
    long totalMs_ = 10000;
    qint64 maxBytes_ = 4 * 1024 * 1024;
    std::atomic<int> generation_{0};  // of the newest search; an older one stops
    std::atomic<bool> ending_{false};
    std::shared_ptr<Worker> worker_;
    std::unique_ptr<SerialWorker> thread_;  // last: ends first
};
