// Temporary settings files left by a write that was cut off: removed at the next start once
// their writer is gone, and nothing else with them.
#include "form_fixture.h"
#include "stale_temporaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The id of a process that has ended.
pid_t endedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

void makeFile(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x\r\n");
}
}  // namespace

TEST(StaleTemporaries, OnlyFilesOfEndedWritersGo)
{
    const QString dead = QString::number(endedProcess());
    const QString own = QString::number(::getpid());
    struct Case {
        QString name;
        bool folder;
        bool removed;
    };
    const QList<Case> cases = {
        {QStringLiteral("mp3.ini.tmp-%1-0").arg(dead), false, true},
        {QStringLiteral("mp3.snd.tmp-%1-17").arg(dead), false, true},
        {QStringLiteral("mp3.ini.tmp-%1-1").arg(own), false, false},   // this process writes it now
        {QStringLiteral("mp3.ini.tmp-1-0"), false, false},             // a process that runs
        {QStringLiteral("mp3.ini"), false, false},
        {QStringLiteral("mp3.ini.tmp-%1").arg(dead), false, false},    // not the writer's pattern
        {QStringLiteral("mp3.ini.tmp-%1-x").arg(dead), false, false},
        {QStringLiteral(".tmp-%1-0").arg(dead), false, false},          // no name before it
        {QStringLiteral("old.tmp-%1-0").arg(dead), true, false},        // a folder
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        if (c.folder)
            ASSERT_TRUE(QDir(dir.path()).mkdir(c.name));
        else
            makeFile(dir.filePath(c.name));
    }
    EXPECT_EQ(removeStaleTemporaries(dir.path()), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(c.name)), !c.removed) << c.name.toStdString();
    EXPECT_EQ(removeStaleTemporaries(dir.path() + QStringLiteral("/missing")), 0);
}

TEST(StaleTemporaries, TheStartRemovesThemFromTheDataFolder)
{
    FormFixture f({}, false);
    const QString stale = f.dataPath(QStringLiteral("mp3.ini.tmp-%1-0").arg(endedProcess()));
    makeFile(stale);
    f.start();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}
