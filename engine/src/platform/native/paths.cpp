/*
 * Finds the running program's folder through /proc, then picks its asset folder by testing the
 * disk afresh at each call.
 */
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "native.h"

namespace fs = std::filesystem;

namespace engine::platform::native {

std::string executableDirectory() {
    char buffer[4096];
    // readlink writes no terminator: the byte held back keeps buffer[n] in range even when n is
    // 4095.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return {};
    buffer[n] = '\0';
    return fs::path(buffer).parent_path().string();
}

std::string assetsBesideExecutable(const std::string& app) {
    const std::string exe = executableDirectory();
    if (exe.empty()) return "assets";
    std::error_code ec;
    const fs::path beside = fs::path(exe) / "assets";
    const fs::path installed = fs::path(exe) / ".." / "share" / app / "assets";
    if (fs::is_directory(beside, ec)) return beside.string();
    // With app "x", /usr/bin/../share/x/assets comes back as /usr/share/x/assets.
    if (!app.empty() && fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string();
    return beside.string();
}

}  // namespace engine::platform::native
