// Program entry. A start that finds the running player hands its argument over and ends
// before anything of the window is loaded; otherwise the player module is loaded and runs.
#include "file_name.h"
#include "shell/instance_channel.h"
#include "shell/instance_lock.h"
#include "shell/second_start.h"
#include "shell/usage.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {
std::string programFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    const std::string exe(path, size_t(n));
    return exe.substr(0, exe.rfind('/'));
}

// Beside the program in the build tree; in the library folder when installed. Its functions
// are bound at their first call: most of what it links is not called before the window shows.
void* loadPlayer()
{
    const std::string folder = programFolder();
    for (const char* relative : {"mp3player.so", MP3_PLAYER_MODULE_INSTALLED}) {
        if (void* module = dlopen((folder + '/' + relative).c_str(), RTLD_LAZY | RTLD_LOCAL))
            return module;
    }
    return nullptr;
}
}  // namespace

int main(int argc, char** argv)
{
    if (const auto ende = answerInfoOption(argc, argv))
        return *ende;
    const QString kanal = instanceChannelName();
    const QString parameter = argc > 1 ? fileNameText(QByteArray(argv[1])) : QString();
    if (const auto ende = instanztest(kanal, parameter))
        return *ende;
    // No player yet: starts that race here become one player. The first to hold the lock
    // becomes it; each later one finds its channel once the lock is free.
    InstanceLock sperre;
    sperre.acquire(kanal);
    if (const auto ende = instanztest(kanal, parameter))
        return *ende;
    void* player = loadPlayer();
    auto* entry = player ? reinterpret_cast<int (*)(int, char**, int)>(dlsym(player, "mp3_player_main")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "mp3: the player module cannot be loaded: %s\n", dlerror());
        return 1;
    }
    // The player releases the lock once its channel listens.
    return entry(argc, argv, sperre.take());
}
