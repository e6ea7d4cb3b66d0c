#include "engine/file_utils.h"

#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

namespace fs = std::filesystem;

namespace engine {

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() = default;

void FileUtils::setAssetRoot(const std::string& root) { _assetRoot = root; }

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string::npos) return false;
    const fs::path path(name);
    if (path.has_root_name() || path.has_root_directory()) return false;
    for (const fs::path& part : path)
        if (part == "..") return false;
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isSafeRelativeName(name)) return {};
    std::error_code ec;
    const fs::path root(_assetRoot);
    for (const std::string& dir : _searchPaths) {
        const fs::path base = fs::path(dir).is_absolute() ? fs::path(dir) : root / dir;
        const fs::path candidate = base / name;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    const fs::path fallback = root / name;
    if (fs::is_regular_file(fallback, ec)) return fallback.string();
    return {};
}

std::optional<std::string> FileUtils::readFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

}  // namespace engine
