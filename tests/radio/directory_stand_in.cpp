#include "directory_stand_in.h"

#include "radio_test_support.h"

namespace radiotest {

DirectoryStandIn::DirectoryStandIn(const QByteArray& streamUrl)
{
    fixture = readBytes(QStringLiteral(MP3_SOURCE_DIR "/tests/radio/fixtures/directory_search.json"));
    fixture.replace("@STREAM@", streamUrl);
    answerWithFixture();
    // The play report of every station of the fixture.
    for (qsizetype at = fixture.indexOf("\"stationuuid\":\""); at >= 0; at = fixture.indexOf("\"stationuuid\":\"", at + 1)) {
        const qsizetype start = at + 15;
        const QByteArray uuid = fixture.mid(start, fixture.indexOf('"', start) - start);
        server.serve("/json/url/" + uuid, "{\"ok\":true,\"message\":\"retrieved station url\"}");
    }
}

void DirectoryStandIn::answerWithFixture()
{
    Reply reply;
    reply.contentType = "application/json";
    reply.body = fixture;
    answer(reply);
}

QList<QByteArray> DirectoryStandIn::searches() const
{
    QList<QByteArray> found;
    for (const QByteArray& head : server.requests())
        if (head.startsWith(QByteArray("GET ") + kSearch))
            found.append(head);
    return found;
}

}  // namespace radiotest
