/*
 * Picks out temporary files by their names and deletes those whose writer has ended. An entry must
 * pass three tests in turn: a name that yields a process id, a process that no longer exists, and
 * a regular file owned by the effective user. A folder that cannot be opened gives 0.
 */
#include "stale_temporaries.h"

#include "file_name.h"

#include <QByteArray>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool allDigits(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The writer's process id of "<name>.tmp-<pid>-<n>" with a name before it; none otherwise.
std::optional<pid_t> writerOf(const QByteArray& file)
{
    // In "list.m3u.tmp-4711-0" the mark is at 8, the rest "4711-0" splits into two numbers, and
    // 4711 is the writer.
    const qsizetype tmp = file.lastIndexOf(".tmp-");
    if (tmp <= 0)
        return std::nullopt;
    const QList<QByteArray> numbers = file.mid(tmp + 5).split('-');
    if (numbers.size() != 2 || !allDigits(numbers[0]) || !allDigits(numbers[1]))
        return std::nullopt;
    const long long pid = numbers[0].toLongLong();
    // Zero must not get through: kill(0, 0) would ask about the caller's own process group.
    if (pid <= 0 || pid > 0x3fffffff)
        return std::nullopt;
    return pid_t(pid);
}

// EPERM also means that the process exists, under another user; only ESRCH proves it gone.
bool runs(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }
}  // namespace

int removeStaleTemporaries(const QString& folder)
{
    DIR* dir = ::opendir(fileNameBytes(folder).constData());
    if (!dir)
        return 0;
    const int fd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const auto writer = writerOf(name);
        if (!writer || runs(*writer))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}
