// A stand-in for the station directory on 127.0.0.1: answers the search path from a fixture
// (tests/radio/fixtures/directory_search.json, its first station's stream address filled in)
// or with any reply a test sets, and counts the play reports of each station.
#pragma once

#include "local_http_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace radiotest {

class DirectoryStandIn {
public:
    static constexpr const char* kSearch = "/json/stations/search";
    static constexpr const char* kFirstUuid = "9617a958-0601-11e8-ae97-52543be04c81";

    // streamUrl: the address the fixture's first station plays.
    explicit DirectoryStandIn(const QByteArray& streamUrl = "http://127.0.0.1:9/stream");

    bool listening() const { return server.listening(); }
    QString root() const { return QString::fromLatin1(server.url("")); }
    // Searches answer with this from now on.
    void answer(Reply reply) { server.set(kSearch, std::move(reply)); }
    void answerWithFixture();
    // The head lines of the search requests received, in order.
    QList<QByteArray> searches() const;
    int playReports(const QByteArray& uuid) const { return server.requestCount("/json/url/" + uuid); }

    LocalHttpServer server;
    QByteArray fixture;  // the fixture's answer, as served
};

}  // namespace radiotest
