#include "engine/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "engine/file_utils.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kHeader = "pelmora-settings 1";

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

void SettingsStore::setFlushListener(std::function<void()> listener) { _flushListener = std::move(listener); }

void SettingsStore::setFolder(const std::string& folder) {
    _folder = folder;
    reload();
}

void SettingsStore::reload() {
    _loaded = false;
    _values.clear();
}

std::string SettingsStore::serialize(const std::map<std::string, std::string>& values) {
    std::string body = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values) {
        if (value.size() < 3 || value[1] != ':') continue;
        body += value.substr(0, 1) + " " + key + " " + value.substr(2) + "\n";
    }
    char end[32];
    std::snprintf(end, sizeof(end), "end %08x\n", fnv1a(body));
    return body + end;
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, std::string>& values) {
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
    if (!std::getline(in, line) || line != kHeader) return false;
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
    const std::string path = filePath();
    if (path.empty()) return;  // no folder yet: the defaults
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return;
    // Only a plain file is read: a pipe would block the game, a link could point anywhere.
    const bool plain = fs::is_regular_file(status);
    const std::optional<std::string> text = plain ? FileUtils::readFile(path) : std::nullopt;
    if (text && parse(*text, _values)) return;
    _values.clear();
    logWarning("settings", "cannot read " + path + " (" +
                               (!plain ? "not a plain file" : text ? "not a valid settings file" : "unreadable") +
                               "); using defaults, the old file is kept as " + path + ".broken");
    fs::rename(path, path + ".broken", ec);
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
    if (_folder.empty()) {
        logError("settings", "no settings folder: the settings are not kept");
        return false;
    }
    std::error_code ec;
    fs::create_directories(_folder, ec);
    const std::string path = filePath();
    const std::string temp = path + ".tmp";
    const std::string data = serialize(_values);

    // A fresh file of our own: whatever stands under the temporary name (left by a
    // killed flush, or planted as a link) is removed, never written through.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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
