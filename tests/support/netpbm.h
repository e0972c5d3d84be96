// netpbm's ILBM writer, an outside program the picture reader is checked against.
#pragma once

#include "files.h"
#include "shell.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace netpbm {

inline bool Have() { return zelt_test::HaveProgram("ppmtoilbm"); }

// Writes a binary PPM of 0xRRGGBB pixels.
inline void WritePpm(const std::filesystem::path& p, int w, int h, const std::vector<uint32_t>& px) {
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    zelt_test::Bytes b(head.begin(), head.end());
    for (uint32_t c : px) {
        b.push_back(static_cast<uint8_t>(c >> 16));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
    }
    zelt_test::WriteBytes(p, b);
}

// Writes a plain PBM (1 = black).
inline void WritePbm(const std::filesystem::path& p, int w, int h, const std::vector<int>& bits) {
    std::string s = "P1\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    for (int i = 0; i < w * h; ++i) s += bits[size_t(i)] ? "1 " : "0 ";
    s += "\n";
    zelt_test::WriteText(p, s);
}

// Runs ppmtoilbm with `args` on `in`, writing `out`; true when it succeeded.
inline bool PpmToIlbm(const std::string& args, const std::filesystem::path& in,
                      const std::filesystem::path& out) {
    return zelt_test::ShellOk("ppmtoilbm -quiet " + args + " '" + in.string() + "' > '" +
                              out.string() + "' 2>/dev/null");
}

} // namespace netpbm
