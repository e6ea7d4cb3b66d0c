#include "engine/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

bool validKey(const std::string& key) {
    if (key.empty() || key.size() > 128) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Six letters or digits, different at every call (pid, clock and a counter
/// mixed): the name of a flush's temporary file. The game's random engine is
/// left alone, so saving never changes a course.
std::string temporarySuffix() {
    static std::uint64_t counter = 0;
    std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, 'a');
    for (char& c : suffix) {
        c = kLetters[x % 36];
        x /= 36;
    }
    return suffix;
}

/// "<prefix>YYYYMMDD-HHMMSS" or "<prefix>YYYYMMDD-HHMMSS-NN": a name that the
/// store gave a broken file, and so may drop again.
bool isKeptBrokenName(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string stamp = name.substr(prefix.size());
    if (stamp.size() != 15 && stamp.size() != 18) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const bool dash = i == 8 || i == 15;
        if (dash ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i]))) return false;
    }
    return true;
}

/// Temporary files of flushes that were killed half-way ("<file>.tmp-XXXXXX",
/// and "<file>.tmp" of older versions) are removed once they are clearly stale:
/// a flush takes milliseconds, and a second running copy of the game may be in
/// the middle of one.
void removeStaleTemporaries(const std::string& folder, const std::string& fileName) {
    constexpr auto kStale = std::chrono::minutes(1);
    const std::string prefix = fileName + ".tmp";
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool ours = name == prefix || (name.size() == prefix.size() + 7 &&
                                             name.compare(0, prefix.size() + 1, prefix + "-") == 0);
        if (!ours) continue;
        std::error_code e;
        if (!fs::is_regular_file(fs::symlink_status(it->path(), e))) continue;
        const auto written = fs::last_write_time(it->path(), e);
        if (!e && now - written > kStale) fs::remove(it->path(), e);
    }
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() = default;

std::string SettingsStore::filePath() const {
    if (_folder.empty()) return {};
    return (fs::path(_folder) / _fileName).string();
}

void SettingsStore::setFileName(const std::string& name) {
    _fileName = name.empty() ? std::string(kFileName) : name;
    reload();
}

void SettingsStore::setHeader(const std::string& header) {
    _header = header.empty() ? std::string(kDefaultHeader) : header;
    reload();
}

void SettingsStore::setFlushListener(std::function<void()> listener) { _flushListener = std::move(listener); }

void SettingsStore::setFolder(const std::string& folder) {
    _folder = folder;
    reload();
}

void SettingsStore::reload() {
    _loaded = false;
    _brokenFileInPlace = false;
    _refusalReported = false;
    _values.clear();
}

std::string SettingsStore::serialize(const std::string& header, const std::map<std::string, std::string>& values) {
    std::string body = header + "\n";
    for (const auto& [key, value] : values) {
        if (value.size() < 3 || value[1] != ':') continue;
        body += value.substr(0, 1) + " " + key + " " + value.substr(2) + "\n";
    }
    char end[32];
    std::snprintf(end, sizeof(end), "end %08x\n", fnv1a(body));
    return body + end;
}

bool SettingsStore::parse(const std::string& header, const std::string& original,
                          std::map<std::string, std::string>& values) {
    // An editor may have saved it with a byte-order mark or CRLF line ends: the
    // checksum was taken over the text without them.
    std::string text;
    text.reserve(original.size());
    const std::size_t from = original.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t i = from; i < original.size(); ++i) {
        if (original[i] == '\r' && i + 1 < original.size() && original[i + 1] == '\n') continue;
        text += original[i];
    }
    const std::size_t endAt = text.rfind("\nend ");
    if (endAt == std::string::npos) return false;
    const std::string body = text.substr(0, endAt + 1);
    std::string tail = text.substr(endAt + 1);
    if (!tail.empty() && tail.back() == '\n') tail.pop_back();
    char expected[32];
    std::snprintf(expected, sizeof(expected), "end %08x", fnv1a(body));
    if (tail != expected) return false;

    std::istringstream in(body);
    std::string line;
    if (!std::getline(in, line) || line != header) return false;
    std::map<std::string, std::string> parsed;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string type, key, value, extra;
        if (!(fields >> type >> key >> value) || (fields >> extra)) return false;
        if (!validKey(key)) return false;
        if (type == "b") {
            if (value != "0" && value != "1") return false;
        } else if (type == "i") {
            char* endp = nullptr;
            errno = 0;
            const long v = std::strtol(value.c_str(), &endp, 10);
            if (errno != 0 || *endp != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
        } else {
            return false;
        }
        parsed[key] = type + ":" + value;
    }
    values = std::move(parsed);
    return true;
}

void SettingsStore::ensureLoaded() const {
    if (_loaded) return;
    _loaded = true;
    _values.clear();
    if (_folder.empty()) return;
    // A file (or a file further up) where the folder should be: nothing can
    // be read or kept aside there, and saying that a file could not be moved
    // would send the player looking for the wrong thing.
    struct stat folderStat {};
    const bool folderStats = ::stat(_folder.c_str(), &folderStat) == 0;
    if ((folderStats && !S_ISDIR(folderStat.st_mode)) || (!folderStats && errno == ENOTDIR)) {
        logWarning("settings", "the settings folder " + _folder +
                                   " is not a directory (a file stands in its place); using defaults, and changes "
                                   "cannot be saved until that file is moved away");
        return;
    }
    removeStaleTemporaries(_folder, _fileName);
    const std::string path = filePath();
    // Only a plain file is read: a pipe would block the game, a link could
    // point anywhere, and a huge file would freeze the start.
    std::string text, why;
    switch (FileUtils::readPlainFile(path, kMaxFileBytes, false, text, why)) {
        case FileUtils::ReadResult::MISSING: return;
        case FileUtils::ReadResult::OK:
            if (parse(_header, text, _values)) return;
            why = "not a valid settings file";
            break;
        case FileUtils::ReadResult::REFUSED: break;
    }
    _values.clear();
    std::string keptAs, whyNotKept;
    if (keepAside(keptAs, whyNotKept)) {
        logWarning("settings",
                   "cannot read " + path + " (" + why + "); using defaults, the old file is kept as " + keptAs);
    } else {
        _brokenFileInPlace = true;
        logWarning("settings", "cannot read " + path + " (" + why + "); using defaults. It could not be kept aside (" +
                                   whyNotKept + "): it stays where it is, and no settings are saved over it");
    }
}

bool SettingsStore::keepAside(std::string& keptAs, std::string& why) const {
    const std::string path = filePath();
    const std::string prefix = _fileName + ".broken-";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char stamp[32] = "00000000-000000";
    if (::gmtime_r(&now, &utc)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // A name of its own, after every one kept in the same second, so that an
    // earlier broken file is never overwritten and the names sort by age.
    auto name = [&](int n) {
        char suffix[16] = "";
        if (n > 1) std::snprintf(suffix, sizeof suffix, "-%02d", n);
        return (fs::path(_folder) / (prefix + stamp + suffix)).string();
    };
    int next = 1;
    for (int n = 1; n <= 99; ++n) {
        struct stat st {};
        if (::lstat(name(n).c_str(), &st) == 0) {
            next = n + 1;
        } else if (errno != ENOENT) {
            // Not a name that is taken, but a folder that cannot hold one.
            why = name(n) + ": " + std::strerror(errno);
            return false;
        }
    }
    if (next > 99) {
        why = "every name for it is taken";
        return false;
    }
    const std::string target = name(next);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    keptAs = target;

    // The newest few stay; the names sort by the time they were kept.
    std::vector<std::string> kept;
    std::error_code ec;
    for (fs::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e;
        if (isKeptBrokenName(name, prefix) && !fs::is_directory(fs::symlink_status(it->path(), e)))
            kept.push_back(name);
    }
    std::sort(kept.begin(), kept.end());
    for (std::size_t i = 0; i + kKeptBrokenFiles < kept.size(); ++i) fs::remove(fs::path(_folder) / kept[i], ec);
    return true;
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
    ensureLoaded();
    const auto it = _values.find(key);
    if (it == _values.end() || it->second.rfind("b:", 0) != 0) return defaultValue;
    return it->second == "b:1";
}

void SettingsStore::setBool(const std::string& key, bool value) {
    if (!validKey(key)) {
        logError("settings", "refused key \"" + key + "\"");
        return;
    }
    ensureLoaded();
    _values[key] = value ? "b:1" : "b:0";
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
    ensureLoaded();
    const auto it = _values.find(key);
    if (it == _values.end() || it->second.rfind("i:", 0) != 0) return defaultValue;
    return static_cast<int>(std::strtol(it->second.c_str() + 2, nullptr, 10));
}

void SettingsStore::setInt(const std::string& key, int value) {
    if (!validKey(key)) {
        logError("settings", "refused key \"" + key + "\"");
        return;
    }
    ensureLoaded();
    _values[key] = "i:" + std::to_string(value);
}

bool SettingsStore::flush() {
    ensureLoaded();
    if (_folder.empty()) return true;  // in memory only, by choice: nothing to write
    const std::string path = filePath();
    if (_brokenFileInPlace) {
        // A broken file that could not be kept aside is never replaced: try again.
        std::string keptAs, why;
        if (!keepAside(keptAs, why)) {
            if (!_refusalReported)
                logError("settings",
                         "not saved: " + path + " is a broken file that could not be kept aside (" + why + ")");
            _refusalReported = true;
            return false;
        }
        _brokenFileInPlace = false;
        logWarning("settings", "the broken " + path + " is now kept as " + keptAs);
    }
    std::error_code ec;
    fs::create_directories(_folder, ec);
    const std::string data = serialize(_header, _values);

    // A fresh file of our own under a new name each time: whatever stands under
    // an earlier temporary name (left by a killed flush, or planted as a link or
    // a folder) is never written through and never in the way.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp-" + temporarySuffix();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        logError("settings", "cannot write " + temp + ": " + std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        logError("settings", "cannot write " + temp + ": " + std::strerror(savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        logError("settings", "cannot replace " + path + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (_flushListener) _flushListener();
    return true;
}

}  // namespace engine
