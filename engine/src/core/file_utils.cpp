/*
 * Finds asset files by relative name and reads files by full path. A name is first checked by
 * isSafeRelativeName, then candidatePaths lists where it may lie and fullPathForFilename returns
 * the first regular file among them, or an empty string. readFile reads whole files without a
 * limit, while readPlainFile enforces a size cap and accepts regular files only. setAssetRoot
 * raises the revision so that holders of found paths, such as SoundEffectPlayer, know to look
 * again.
 */
#include "engine/file_utils.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() = default;

void FileUtils::setAssetRoot(const std::string& root) {
    _assetRoot = root;
    ++_revision;
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // A NUL inside the name would cut the path short once it is passed on as a C string.
    if (name.find('\0') != std::string::npos) return false;
    const fs::path path(name);
    if (path.has_root_name() || path.has_root_directory()) return false;
    // Compared part by part, so "a/../b" is refused while "a..b" passes.
    for (const fs::path& part : path)
        if (part == "..") return false;
    return true;
}

std::vector<std::string> FileUtils::candidatePaths(const std::string& name) const {
    if (!isSafeRelativeName(name)) return {};
    std::vector<std::string> out;
    const fs::path root(_assetRoot);
    // Search paths come first, in their own order, so a file there hides one of the same name in
    // the root.
    for (const std::string& dir : _searchPaths) {
        const fs::path base = fs::path(dir).is_absolute() ? fs::path(dir) : root / dir;
        out.push_back((base / name).string());
    }
    out.push_back((root / name).string());
    return out;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::error_code ec;
    // With an error code is_regular_file does not throw; a path that cannot be examined counts as
    // absent.
    for (const std::string& candidate : candidatePaths(name))
        if (fs::is_regular_file(candidate, ec)) return candidate;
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

namespace {

// Uses a larger unit only when it divides evenly: 2048 gives "2 KiB", 1536 stays "1536 bytes".
std::string sizeInWords(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string notPlain(mode_t mode) { return S_ISDIR(mode) ? "a folder, not a plain file" : "not a plain file"; }

}  // namespace

// A reason is put in why only on REFUSED, and text is left filled only on OK.
FileUtils::ReadResult FileUtils::readPlainFile(const std::string& fullPath, std::size_t maxBytes, bool followLinks,
                                               std::string& text, std::string& why) {
    text.clear();
    const std::string tooLarge = "larger than " + sizeInWords(maxBytes);
    struct stat st {};
    if ((followLinks ? ::stat(fullPath.c_str(), &st) : ::lstat(fullPath.c_str(), &st)) != 0) {
        if (errno == ENOENT) return ReadResult::MISSING;
        why = std::strerror(errno);
        return ReadResult::REFUSED;
    }
    // Looked at before opening: opening a pipe or a device can block or act.
    if (!S_ISREG(st.st_mode)) {
        why = notPlain(st.st_mode);
        return ReadResult::REFUSED;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        why = tooLarge;
        return ReadResult::REFUSED;
    }
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place; O_NOFOLLOW
    // makes a link fail with ELOOP.
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::MISSING;
        why = errno == ELOOP ? std::string("a link, not a plain file") : std::string(std::strerror(errno));
        return ReadResult::REFUSED;
    }
    // It may have been swapped since the look above: what was opened counts.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = notPlain(st.st_mode);
        ::close(fd);
        return ReadResult::REFUSED;
    }
    // One byte over the cap reveals a file that grew after the size check: with a cap of 4,
    // reading 5 bytes is enough to refuse it.
    text.assign(maxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            text.clear();
            return ReadResult::REFUSED;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        why = tooLarge;
        text.clear();
        return ReadResult::REFUSED;
    }
    text.resize(got);
    return ReadResult::OK;
}

}  // namespace engine
