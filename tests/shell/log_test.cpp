// The log's way into the systemd journal (its native datagram protocol, read back as the
// journal reads it) and the levels its categories have unless rules switch them.
#include "journal.h"
#include "log.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A datagram socket where the journal's would be.
class FakeJournal {
public:
    // A constructor cannot use the ASSERT macros, so the outcome of bind is kept and the test asks
    // bound() before it sends anything.
    explicit FakeJournal(const std::string& path) : path_(path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The extra byte copies the terminating zero. Path and zero together must fit into
        // sun_path.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    // Closing leaves the socket's file in place; it goes with the temporary directory, which the
    // test declares first and so destroys last.
    ~FakeJournal() { ::close(fd_); }
    bool bound() const { return bound_; }

    // The fields of the next datagram: "NAME=value\n", or "NAME\n" and a 64-bit little-endian
    // length before a value that may hold anything.
    std::map<std::string, std::string> receive() const
    {
        char buffer[65536];
        // One recv takes one whole datagram. MSG_DONTWAIT makes it return at once when none is
        // queued; the negative result then becomes an empty view and the map stays empty.
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        std::map<std::string, std::string> fields;
        std::string_view rest(buffer, n > 0 ? std::size_t(n) : 0);
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            // A field cut short or malformed discards the whole datagram, so a test sees no fields
            // rather than some of them.
            if (end == std::string_view::npos)
                return {};
            const std::string_view head = rest.substr(0, end);
            rest.remove_prefix(end + 1);
            // An equals sign before the line's end marks the short form. The split is at the first
            // one, so the value may contain more.
            if (const std::size_t eq = head.find('='); eq != std::string_view::npos) {
                fields[std::string(head.substr(0, eq))] = std::string(head.substr(eq + 1));
                continue;
            }
            if (rest.size() < 8)
                return {};
            std::uint64_t length = 0;
            // The lowest byte comes first: 44, 1 and six zeros give 44 + 256 = 300. The cast to
            // unsigned char keeps bytes above 127 from turning negative.
            for (int i = 0; i < 8; ++i)
                length |= std::uint64_t(static_cast<unsigned char>(rest[i])) << (8 * i);
            rest.remove_prefix(8);
            // The value is followed by a newline that the length does not count, hence the one
            // byte more.
            if (rest.size() < length + 1 || rest[length] != '\n')
                return {};
            fields[std::string(head)] = std::string(rest.substr(0, length));
            rest.remove_prefix(length + 1);
        }
        return fields;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

}  // namespace

TEST(Journal, LinesArriveAsFieldsWithTheirPriorityAndCategory)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("socket")).toStdString();
    FakeJournal journal(path);
    ASSERT_TRUE(journal.bound());

    Journal client(path);
    ASSERT_TRUE(client.ok());
    // The line break forces the form with a length. Sent as NAME=value, the text would end at the
    // break and "second line" would be read as a fifth field.
    ASSERT_TRUE(client.send(4, "mp3.radio", "station \"x\" (http://h/)\nsecond line=with equals"));
    const auto fields = journal.receive();
    EXPECT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields.at("PRIORITY"), "4");
    EXPECT_EQ(fields.at("SYSLOG_IDENTIFIER"), "mp3");
    EXPECT_EQ(fields.at("MP3_CATEGORY"), "mp3.radio");
    EXPECT_EQ(fields.at("MESSAGE"), "station \"x\" (http://h/)\nsecond line=with equals");

    EXPECT_FALSE(Journal(dir.filePath(QStringLiteral("none")).toStdString()).ok());
    EXPECT_FALSE(Journal(std::string(200, 'x')).ok()) << "longer than a socket's address";
}

TEST(LogLevels, WarningsAreOnUnlessRulesSayOtherwise)
{
    for (const QLoggingCategory* category : {&mp3Engine(), &mp3Playback(), &mp3Playlist(), &mp3Radio(), &mp3Shell()}) {
        SCOPED_TRACE(category->categoryName());
        EXPECT_TRUE(category->isWarningEnabled());
        EXPECT_FALSE(category->isInfoEnabled());
        EXPECT_FALSE(category->isDebugEnabled());
    }
    // New rules apply at once to categories that already exist. The wildcard turns debug on for
    // mp3.radio, while the second rule silences warnings of mp3.shell alone.
    QLoggingCategory::setFilterRules(QStringLiteral("mp3.*.debug=true\nmp3.shell.warning=false"));
    EXPECT_TRUE(mp3Radio().isDebugEnabled());
    EXPECT_FALSE(mp3Shell().isWarningEnabled());
    // Filter rules hold for the whole process, so they are replaced before the test ends;
    // otherwise later tests would run with these.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(mp3Radio().isDebugEnabled());
}
