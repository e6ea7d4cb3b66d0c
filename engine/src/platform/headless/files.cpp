// Headless files (tools): the assets next to the executable unless the config
// names them; the settings in a temporary folder of their own, removed at
// shutdown, and on Ctrl-C, SIGTERM or a closed terminal too, so that a tool
// never touches a player's settings and leaves nothing behind.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "native/native.h"
#include "platform_backend.h"

namespace fs = std::filesystem;

namespace engine::platform::backend {

namespace {

std::string g_tempFolder;

// What the signal handler may touch: a fixed copy of the folder's path, set
// before the handler is installed and cleared before the folder goes.
char g_signalFolder[4096];
volatile std::sig_atomic_t g_signalFolderSet = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kEndingSignals)];
bool g_installed[std::size(kEndingSignals)] = {};

/// Empties and removes the folder with async-signal-safe calls only (the
/// folder holds plain files: the settings and a flush's temporary file).
void removeFolderFromHandler() {
    const int dir = ::open(g_signalFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        // Removing while listing may skip entries: list again until a pass removes nothing.
        for (int pass = 0; pass < 16; ++pass) {
            bool removed = false;
            ::lseek(dir, 0, SEEK_SET);
            for (;;) {
                const ssize_t n = ::getdents64(dir, buffer, sizeof buffer);
                if (n <= 0) break;
                for (ssize_t at = 0; at < n;) {
                    const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                    at += entry->d_reclen;
                    const char* name = entry->d_name;
                    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                    if (::unlinkat(dir, name, 0) == 0) removed = true;
                }
            }
            if (!removed) break;
        }
        ::close(dir);
    }
    ::rmdir(g_signalFolder);
}

extern "C" void onEndingSignal(int signal) {
    if (g_signalFolderSet) {
        g_signalFolderSet = 0;
        removeFolderFromHandler();
    }
    // Then end as the signal would have ended us (or as the handler before ours does).
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
    ::raise(signal);
}

void watchEndingSignals(const std::string& folder) {
    if (folder.size() >= sizeof g_signalFolder) return;
    std::memcpy(g_signalFolder, folder.c_str(), folder.size() + 1);
    g_signalFolderSet = 1;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (g_installed[i]) continue;
        struct sigaction previous {};
        if (::sigaction(kEndingSignals[i], nullptr, &previous) != 0) continue;
        if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;  // ignored on purpose
        struct sigaction ours {};
        ours.sa_handler = onEndingSignal;
        sigemptyset(&ours.sa_mask);
        for (int other : kEndingSignals) sigaddset(&ours.sa_mask, other);
        if (::sigaction(kEndingSignals[i], &ours, &g_previous[i]) == 0) g_installed[i] = true;
    }
}

void stopWatchingEndingSignals() {
    g_signalFolderSet = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        if (g_installed[i]) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
}

}  // namespace

std::string assetRoot(const Config& config) { return native::assetsBesideExecutable(config.app); }

DataState openDataFolder(const Config& config, std::string& folder, std::string& whyNot) {
    releaseFiles();
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / ((config.app.empty() ? "engine" : config.app) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        whyNot = "cannot make a temporary settings folder like " + pattern;
        return DataState::REFUSED;
    }
    g_tempFolder = pattern;
    watchEndingSignals(g_tempFolder);
    folder = pattern;
    return DataState::READY;
}

// Never pending: the temporary folder is made at once.
DataState dataFolderState(std::string&) { return DataState::READY; }

void persist() {}

// Every asset is there from the start, or missing for good.
Arrival arrival(const std::vector<std::vector<std::string>>&) { return Arrival::HERE; }

void releaseFiles() {
    stopWatchingEndingSignals();
    if (g_tempFolder.empty()) return;
    std::error_code ec;
    fs::remove_all(g_tempFolder, ec);
    g_tempFolder.clear();
}

}  // namespace engine::platform::backend
