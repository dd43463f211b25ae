// A downloader on libcurl: the caller sets an address and a target file and starts it;
// the transfer runs on a worker thread of its own, and exactly one doneFile or error
// signal follows on the thread the object lives on (the window thread).
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

class HttpGet : public QObject {
    Q_OBJECT

public:
    explicit HttpGet(QObject* parent = nullptr);
    ~HttpGet() override;  // cancels a running transfer and waits for its thread

    void setURL(const QString& url) { url_ = url; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    void setAcceptTypes(const QString& types) { acceptTypes_ = types; }
    void setAgent(const QString& agent) { agent_ = agent; }
    const QString& URL() const { return url_; }
    const QString& fileName() const { return fileName_; }

    // Limits of one transfer: time to connect, time without any data, largest reply.
    void setLimits(int connectMs, int stallMs, qint64 maxBytes);

    // Starts the download of URL into FileName and returns at once. Ignored while a
    // transfer of this object is running (until its signal has been delivered).
    void start();
    bool busy() const { return busy_; }
    // After error(): why, as an engine error code (BASS_ERROR_*), and what the library said.
    int failure() const { return failure_; }
    const QString& failureDetail() const { return failureDetail_; }

    struct Job;  // the settings of one transfer, copied at its start

signals:
    // The whole reply has been written to the file and the file is closed.
    void doneFile(const QString& fileName, qint64 fileSize);
    // No connection, an HTTP error status, an incomplete reply or a file that could not
    // be written.
    void error();

private:
    static void run(HttpGet* self, Job job);
    void finish(int failure, const QString& detail, const QString& fileName, qint64 size);

    QString url_;
    QString fileName_;
    QString acceptTypes_ = QStringLiteral("*/*");
    QString agent_;
    int connectMs_ = 15000;
    int stallMs_ = 30000;
    qint64 maxBytes_ = 16 * 1024 * 1024;

    bool busy_ = false;
    int failure_ = 0;
    QString failureDetail_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};
