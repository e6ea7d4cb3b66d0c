#pragma once
// The persistent settings store: typed values by key, kept in one file in the
// user's data folder. Every flush replaces the file atomically (a temporary
// file of a fresh name in the same folder, fsync, rename), so a kill at any
// moment leaves the old or the new values.
//
// A file that cannot be read (corrupt, truncated, foreign, not a plain file,
// or larger than kMaxFileBytes) reads as defaults, with one warning naming it,
// and is kept aside as <file>.broken-<UTC date>-<time> (a suffix -02, -03...
// when that name is taken); the newest kKeptBrokenFiles of those stay, older
// ones are dropped. When it cannot be kept aside the warning says so and no
// save replaces it until it can. A UTF-8 byte-order mark and CRLF line ends,
// as some editors write them, read as the same file without them.
//
// With no folder (an empty one) the values live in memory for the run only:
// a flush then writes nothing and says nothing (the platform that has no
// folder to give says so once).

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace engine {

class SettingsStore {
public:
    static SettingsStore& instance();

    bool getBool(const std::string& key, bool defaultValue) const;
    void setBool(const std::string& key, bool value);
    int getInt(const std::string& key, int defaultValue) const;
    void setInt(const std::string& key, int value);
    /// Writes every value to the file; false (with a message) when it could not.
    bool flush();

    /// The folder of the settings file, handed in by the platform (its data
    /// folder for the game). Until one is set, or when it is set empty, the
    /// values live in memory for the run: nothing is read or written. Setting
    /// it reloads the values.
    void setFolder(const std::string& folder);
    const std::string& getFolder() const { return _folder; }
    bool isInMemoryOnly() const { return _folder.empty(); }
    /// The settings file's full path; empty when the store is in memory only.
    std::string filePath() const;
    static constexpr const char* kFileName = "settings.txt";
    /// The file's first line: whose file it is and its format's version,
    /// handed in by the application (a file with another is foreign and
    /// reads as defaults); reloads the values.
    static constexpr const char* kDefaultHeader = "settings 1";
    void setHeader(const std::string& header);
    const std::string& getHeader() const { return _header; }
    /// The settings file's name inside the folder (kFileName unless the
    /// application names another); reloads the values.
    void setFileName(const std::string& name);
    const std::string& getFileName() const { return _fileName; }
    /// Called after every flush that wrote the file (a platform whose file
    /// system needs an explicit save, as a web page's, hooks in here).
    void setFlushListener(std::function<void()> listener);
    /// The real file is a few dozen bytes; anything above this is not read.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    /// How many broken files are kept aside at most.
    static constexpr int kKeptBrokenFiles = 5;

    /// Forgets the values in memory and reads the file again.
    void reload();

    /// Text form of a set of values, and its parser (false on anything
    /// malformed; a leading byte-order mark and CRLF line ends are accepted).
    static std::string serialize(const std::string& header, const std::map<std::string, std::string>& values);
    static bool parse(const std::string& header, const std::string& text, std::map<std::string, std::string>& values);

private:
    SettingsStore();
    void ensureLoaded() const;
    /// Moves the broken file out of the way; false (with the reason) when it cannot.
    bool keepAside(std::string& keptAs, std::string& why) const;

    std::string _folder;
    std::string _fileName = kFileName;
    std::string _header = kDefaultHeader;
    std::function<void()> _flushListener;
    mutable bool _loaded = false;
    /// The file on disk is broken and could not be kept aside: saving must not replace it.
    mutable bool _brokenFileInPlace = false;
    bool _refusalReported = false;
    mutable std::map<std::string, std::string> _values;  // "b:1", "i:42"
};

}  // namespace engine
