// How the station directory's servers are found and tried: the SRV answer read into roots,
// and a server that fails giving way to the next, with the one that answered asked first.
#include "directory_stand_in.h"
#include "radio/directory_servers.h"
#include "radio/station_directory.h"
#include "wait.h"

#include <QSignalSpy>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace radiotest;

namespace {

QByteArray dnsName(const QByteArray& name)
{
    QByteArray encoded;
    for (const QByteArray& label : name.split('.'))
        if (!label.isEmpty())
            encoded += char(label.size()) + label;
    return encoded + '\0';
}

QByteArray u16(unsigned v) { return QByteArray(1, char(v >> 8)) + char(v & 0xff); }

struct Srv {
    QByteArray target;
    unsigned port;
};

// A DNS answer to the SRV question, one record per target; the owner names point back at the
// question (compressed), as resolvers send them.
QByteArray srvAnswer(const QList<Srv>& records)
{
    QByteArray packet = u16(0x1234) + u16(0x8180) + u16(1) + u16(records.size()) + u16(0) + u16(0);
    packet += dnsName("_api._tcp.radio-browser.info") + u16(33) + u16(1);
    for (const Srv& r : records) {
        const QByteArray data = u16(1) + u16(10) + u16(r.port) + dnsName(r.target);
        packet += u16(0xc00c) + u16(33) + u16(1) + u16(0) + u16(300) + u16(data.size()) + data;
    }
    return packet;
}

TEST(DirectoryServers, TheSrvTargetsOfTheDirectorysDomainBecomeRoots)
{
    const QByteArray answer = srvAnswer({{"de1.api.radio-browser.info", 443},
                                         {"NL1.API.radio-browser.info.", 443},
                                         {"at1.api.radio-browser.info", 8443},
                                         {"api.radio-browser.info.attacker.example", 443},
                                         {"radio-browser.info", 443},
                                         {"de1.api.radio-browser.info", 443}});
    EXPECT_EQ(directoryServersFromSrv(answer),
              (QList<QByteArray>{"https://de1.api.radio-browser.info", "https://nl1.api.radio-browser.info",
                                 "https://at1.api.radio-browser.info:8443"}));
    // A cut or empty answer names no server.
    EXPECT_TRUE(directoryServersFromSrv(answer.left(answer.size() - 5)).isEmpty());
    EXPECT_TRUE(directoryServersFromSrv(answer.left(7)).isEmpty());
    EXPECT_TRUE(directoryServersFromSrv({}).isEmpty());
}

TEST(DirectoryServers, AFailingServerGivesWayToTheNextAndTheGoodOneIsAskedFirstThen)
{
    DirectoryStandIn broken, good;
    ASSERT_TRUE(broken.listening() && good.listening());
    Reply error;
    error.status = 503;
    error.body = "Wartung";
    broken.answer(error);
    broken.server.serve("/json/url/" + QByteArray(DirectoryStandIn::kFirstUuid), "", 503);
    const QByteArray closed = "http://127.0.0.1:9";

    StationDirectory directory({}, "mp3/test");
    directory.setLimits(1000, 3000, 1024 * 1024);
    int finds = 0;
    directory.setServerFinder([&] {
        ++finds;
        return QList<QByteArray>{closed, broken.root().toLatin1(), good.root().toLatin1()};
    });
    QSignalSpy found(&directory, &StationDirectory::found);
    QSignalSpy failed(&directory, &StationDirectory::failed);

    directory.search(QStringLiteral("Welle"), {}, 0);
    ASSERT_TRUE(waitUntil([&] { return found.size() + failed.size() == 1; }, 10000));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(broken.searches().size(), 1);
    EXPECT_EQ(good.searches().size(), 1);

    directory.search(QStringLiteral("Welle"), {}, 0);
    ASSERT_TRUE(waitUntil([&] { return found.size() == 2; }, 10000));
    EXPECT_EQ(broken.searches().size(), 1);
    EXPECT_EQ(good.searches().size(), 2);

    directory.reportPlay(QString::fromLatin1(DirectoryStandIn::kFirstUuid));
    EXPECT_TRUE(waitUntil([&] { return good.playReports(DirectoryStandIn::kFirstUuid) == 1; }));
    EXPECT_EQ(broken.playReports(DirectoryStandIn::kFirstUuid), 0);
    EXPECT_EQ(finds, 1);  // the servers are found once
}

TEST(DirectoryServers, NoServerFoundIsUnreachable)
{
    StationDirectory directory({}, "mp3/test");
    directory.setServerFinder([] { return QList<QByteArray>{}; });
    QSignalSpy failed(&directory, &StationDirectory::failed);
    directory.search(QStringLiteral("Welle"), {}, 0);
    EXPECT_TRUE(waitUntil([&] { return failed.size() == 1; }));
}

TEST(DirectoryServers, EndingTheDirectoryDoesNotWaitForTheResolver)
{
    auto release = std::make_shared<std::promise<void>>();
    const std::shared_future<void> released = release->get_future().share();
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto returned = std::make_shared<std::atomic<bool>>(false);
    {
        StationDirectory directory({}, "mp3/test");
        directory.setServerFinder([released, started, returned] {
            *started = true;
            released.wait_for(std::chrono::seconds(20));  // a resolver that hangs
            *returned = true;
            return QList<QByteArray>{};
        });
        directory.search(QStringLiteral("Welle"), {}, 0);
        ASSERT_TRUE(waitUntil([&] { return started->load(); }));
    }
    EXPECT_FALSE(returned->load());  // the directory ended while its finder still ran
    release->set_value();
    EXPECT_TRUE(waitUntil([&] { return returned->load(); }));
}

}  // namespace
