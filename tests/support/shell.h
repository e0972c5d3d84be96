// Running outside programs (netpbm, ffprobe, ffmpeg) from the tests through the shell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace zelt_test {

// What the command writes to standard output (empty when it cannot be started).
inline std::vector<uint8_t> ShellBytes(const std::string& command) {
    std::vector<uint8_t> out;
    if (FILE* p = popen(command.c_str(), "r")) {
        uint8_t buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.insert(out.end(), buf, buf + n);
        pclose(p);
    }
    return out;
}

inline std::string Shell(const std::string& command) {
    const std::vector<uint8_t> out = ShellBytes(command);
    return std::string(out.begin(), out.end());
}

// True when the command exits with status 0.
inline bool ShellOk(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// True when `program` is on the PATH.
inline bool HaveProgram(const std::string& program) {
    return ShellOk("command -v " + program + " >/dev/null 2>&1");
}

} // namespace zelt_test
