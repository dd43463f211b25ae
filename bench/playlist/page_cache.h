// The page cache of a set of files: evicting them (for cold-cache timings) and counting what
// of them is still cached.
#pragma once

#include <QStringList>
#include <cstdint>

namespace pagecache {

// Flushes each file and asks the kernel to drop its cached pages (works without privileges
// for clean pages that nobody maps). Returns false when a file cannot be opened.
bool evict(const QStringList& paths);

// Bytes of the files that are resident in the page cache (page granular).
std::uint64_t residentBytes(const QStringList& paths);

}  // namespace pagecache
