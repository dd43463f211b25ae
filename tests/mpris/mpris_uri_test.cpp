// Which addresses OpenUri takes: local .mp3, .m3u and .pls files only.
#include "shell/mpris_uri.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
struct Case {
    const char* uri;       // "@" stands for the temporary folder
    const char* expected;  // nullptr: refused
};

// Leaves an empty file, so the cases turn on name and existence, not on content. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}
}  // namespace

TEST(MprisUri, TakesOnlyExistingLocalSongsAndPlaylists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    for (const char* name : {"a.mp3", "b.M3u", "c.PLS", "with space.mp3", "notes.txt", "song.mp3.txt"})
        touch(d + u'/' + QLatin1String(name));
    // A folder with a song's ending: refused by itself, yet usable as a step in a path that leads
    // back out through "..".
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("folder.mp3")));

    const Case cases[] = {
        {"@/a.mp3", "@/a.mp3"},
        {"file://@/a.mp3", "@/a.mp3"},
        {"file://localhost@/a.mp3", "@/a.mp3"},
        {"FILE://@/a.mp3", "@/a.mp3"},
        {"file://@/with%20space.mp3", "@/with space.mp3"},
        {"@/with space.mp3", "@/with space.mp3"},
        {"file://@/b.M3u", "@/b.M3u"},
        {"@/c.PLS", "@/c.PLS"},
        {"@/folder.mp3/../a.mp3", "@/a.mp3"},
        {"", nullptr},
        {"a.mp3", nullptr},
        {"file:a.mp3", nullptr},
        {"http://127.0.0.1/a.mp3", nullptr},
        {"smb://host@/a.mp3", nullptr},
        {"file://otherhost@/a.mp3", nullptr},
        {"file://@/a.mp3?x=1", nullptr},
        {"file://@/a.mp3#part", nullptr},
        {"@/missing.mp3", nullptr},
        {"@/folder.mp3", nullptr},
        {"@/notes.txt", nullptr},
        {"@/song.mp3.txt", nullptr},
    };
    for (const Case& c : cases) {
        const QString uri = QString::fromUtf8(c.uri).replace(u'@', d);
        const std::optional<QString> path = mprisMediaPath(uri);
        if (c.expected) {
            ASSERT_TRUE(path.has_value()) << c.uri;
            EXPECT_EQ(*path, QString::fromUtf8(c.expected).replace(u'@', d)) << c.uri;
        } else {
            // value_or keeps the failure message from reading an empty optional.
            EXPECT_FALSE(path.has_value()) << c.uri << " gave " << path.value_or(QString()).toStdString();
        }
    }
}
