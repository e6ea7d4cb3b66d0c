#pragma once
// Running a shell command from a test and keeping what it printed, for the
// tests that drive the real executables.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace test_support {

struct CommandOutput {
    int exitCode = -1;  // -1 when the command did not exit normally or did not start
    std::string out;    // what it wrote to the pipe (stdout, and stderr where the command merges it)
};

inline CommandOutput runCommand(const std::string& command) {
    CommandOutput r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace test_support
