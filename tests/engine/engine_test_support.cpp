/*
 * Gives a test its own folder on disk: the constructor empties and creates it, write() fills it,
 * and the destructor removes it.
 */
#include "engine_test_support.h"

#include <fstream>
#include <unistd.h>

namespace enginetest {

TempDir::TempDir(const std::string& name) {
    _path = std::filesystem::temp_directory_path() /
            ("pelmora-" + name + "-" + std::to_string(::getpid()) + "-" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this) & 0xffffff));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

void TempDir::write(const std::string& name, const std::string& text) const {
    const std::filesystem::path p = _path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

}  // namespace enginetest
