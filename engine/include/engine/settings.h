#pragma once
// The persistent settings store: typed values by key, kept in one file in the
// user's data folder. Every flush replaces the file atomically (temporary file,
// fsync, rename), so a kill at any moment leaves the old or the new values.
// A file that cannot be read (corrupt, truncated, foreign) reads as defaults,
// with one warning naming it; it is kept aside as <file>.broken.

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
    /// folder for the game). Until one is set the values are the defaults and
    /// a flush keeps nothing. Setting it reloads the values.
    void setFolder(const std::string& folder);
    const std::string& getFolder() const { return _folder; }
    std::string filePath() const;
    static constexpr const char* kFileName = "settings.txt";
    /// The settings file's name inside the folder (kFileName unless the
    /// application names another); reloads the values.
    void setFileName(const std::string& name);
    const std::string& getFileName() const { return _fileName; }
    /// Called after every flush that wrote the file (a platform whose file
    /// system needs an explicit save, as a web page's, hooks in here).
    void setFlushListener(std::function<void()> listener);

    /// Forgets the values in memory and reads the file again.
    void reload();

    /// Text form of a set of values, and its parser (false on anything malformed).
    static std::string serialize(const std::map<std::string, std::string>& values);
    static bool parse(const std::string& text, std::map<std::string, std::string>& values);

private:
    SettingsStore();
    void ensureLoaded() const;

    std::string _folder;
    std::string _fileName = kFileName;
    std::function<void()> _flushListener;
    mutable bool _loaded = false;
    mutable std::map<std::string, std::string> _values;  // "b:1", "i:42"
};

}  // namespace engine
