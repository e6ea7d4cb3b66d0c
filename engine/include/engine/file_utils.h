#pragma once
// Finding asset files: a replaceable list of search directories in front of
// the asset root, with the asset root itself as the last fallback.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    /// The folder that holds the runtime assets, set by the platform when it is
    /// installed (empty before: names are then taken relative to the working folder).
    const std::string& getAssetRoot() const { return _assetRoot; }
    void setAssetRoot(const std::string& root);

    /// Relative directories are taken inside the asset root.
    void setSearchPaths(const std::vector<std::string>& paths) {
        _searchPaths = paths;
        ++_revision;
    }
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    /// Changes with the asset root and the search paths: what was found
    /// under the old ones may be elsewhere now.
    unsigned revision() const { return _revision; }

    /// The full path of the first existing match, trying each search directory
    /// and then the asset root; empty when nothing matches or the name is refused.
    std::string fullPathForFilename(const std::string& name) const;
    /// Every full path that fullPathForFilename tries for `name`, in its
    /// order, whether or not anything is there; none for a refused name.
    std::vector<std::string> candidatePaths(const std::string& name) const;
    /// A name that is empty, absolute or climbs out with ".." is refused.
    static bool isSafeRelativeName(const std::string& name);
    bool isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

    /// Whole file by full path; nullopt when it cannot be read.
    static std::optional<std::string> readFile(const std::string& fullPath);

    enum class ReadResult { OK, MISSING, REFUSED };
    /// Reads a file that a user may have put anything under the name of, and
    /// never blocks or fills the memory: only a plain file (not a folder, a
    /// pipe or a device; not a link either, unless `followLinks`) of at most
    /// `maxBytes`, checked by its size and again while reading. MISSING when
    /// nothing is there; REFUSED with the reason in `why` ("a folder, not a
    /// plain file", "larger than 64 KiB", a system error) otherwise.
    static ReadResult readPlainFile(const std::string& fullPath, std::size_t maxBytes, bool followLinks,
                                    std::string& text, std::string& why);

private:
    FileUtils();
    std::string _assetRoot;
    std::vector<std::string> _searchPaths;
    unsigned _revision = 0;
};

}  // namespace engine
