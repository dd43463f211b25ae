/*
 * Handles one file at a time through a short-lived descriptor: evict() writes the file back and
 * then advises the kernel to drop it, while residentBytes() maps it and lets mincore() report on
 * its pages without reading them in.
 */
#include "page_cache.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pagecache {

namespace {
int openForReading(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC); }
}  // namespace

bool evict(const QStringList& paths)
{
    // Reports failed opens alone: pages the kernel keeps despite the advice leave it true. The
    // sync precedes the advice because dirty pages would not be dropped.
    bool all = true;
    for (const QString& path : paths) {
        const int fd = openForReading(path);
        if (fd < 0) {
            all = false;
            continue;
        }
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return all;
}

std::uint64_t residentBytes(const QStringList& paths)
{
    const std::uint64_t page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    std::uint64_t total = 0;
    std::vector<unsigned char> pages;
    for (const QString& path : paths) {
        const int fd = openForReading(path);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            const std::size_t size = std::size_t(st.st_size);
            void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                // One entry per page, rounded up: 5000 bytes on 4096-byte pages need 2, so the
                // total can exceed the file's size.
                pages.resize((size + page - 1) / page);
                if (::mincore(map, size, pages.data()) == 0)
                    for (unsigned char p : pages)
                        total += (p & 1) ? page : 0;
                ::munmap(map, size);
            }
        }
        ::close(fd);
    }
    return total;
}

}  // namespace pagecache
