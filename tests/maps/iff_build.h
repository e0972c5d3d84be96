// Test helpers: files, IFF chunks built by hand, and running netpbm's ILBM writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace iff {

using Bytes = std::vector<uint8_t>;

inline std::filesystem::path Tmp(const std::string& name) {
    return std::filesystem::path(ZELT_TEST_TMP) / name;
}

// A file that cannot be opened gives an empty vector, just like an empty file.
inline Bytes ReadAll(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Big-endian, as IFF stores its numbers: 0x00000102 becomes 00 00 01 02.
inline void Put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
// Keeps only the low 16 bits, high byte first: 0x12345 is stored as 23 45.
inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}
// Reads back what Put32 wrote; p needs four readable bytes. The shifted bytes are widened to
// unsigned first, since 0x80 or more shifted by 24 would reach the sign bit of an int.
inline uint32_t Get32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A chunk: id, size (the data's unless `size` overrides it), data, pad byte for odd data.
inline Bytes Chunk(const char* id, const Bytes& data, int64_t size = -1) {
    Bytes b(id, id + 4);
    // A negative size means no override, so a false size of 0 can still be written. Neither the
    // header nor the pad byte counts: 3 data bytes give size 3 in a 12-byte chunk.
    Put32(b, size < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(size));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

// "FORM", size of what follows (unless overridden), form type, chunks.
inline Bytes Form(const char* type, const std::vector<Bytes>& chunks, int64_t size = -1) {
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b{'F', 'O', 'R', 'M'};
    // The four type bytes count here: one 12-byte chunk gives size 16 and 24 bytes in all.
    Put32(b, size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Gives only the 20 data bytes; Chunk has to add the id and size.
inline Bytes Bmhd(uint32_t w, uint32_t h, uint32_t planes, uint32_t masking, uint32_t cmp) {
    Bytes b;
    Put16(b, w);
    Put16(b, h);
    Put16(b, 0);
    Put16(b, 0);
    b.push_back(static_cast<uint8_t>(planes));
    b.push_back(static_cast<uint8_t>(masking));
    b.push_back(static_cast<uint8_t>(cmp));
    b.push_back(0);
    Put16(b, 0);
    b.push_back(10);
    b.push_back(11);
    Put16(b, static_cast<uint32_t>(w));
    Put16(b, static_cast<uint32_t>(h));
    return b;
}

// Colours of a CMAP chunk of an ILBM image (empty when there is none).
inline std::vector<uint32_t> Cmap(const Bytes& f) {
    std::vector<uint32_t> rgb;
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        const uint32_t size = Get32(&f[pos + 4]);
        if (std::string(f.begin() + pos, f.begin() + pos + 4) == "CMAP") {
            // Bytes left over after the last whole triple are ignored: size 7 gives two colours.
            for (size_t i = 0; i + 3 <= size; i += 3) {
                const uint8_t* c = &f[pos + 8 + i];
                rgb.push_back(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
            }
            return rgb;
        }
        // The size field leaves out the pad byte, so an odd chunk needs one more: size 5 advances
        // by 14.
        pos += 8 + size + (size & 1);
    }
    return rgb;
}

inline bool HaveNetpbm() {
    return std::system("command -v ppmtoilbm >/dev/null 2>&1") == 0;
}

// Writes a binary PPM of 0xRRGGBB pixels.
inline void WritePpm(const std::filesystem::path& p, int w, int h,
                     const std::vector<uint32_t>& px) {
    std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    Bytes b(head.begin(), head.end());
    // All of px is written whatever w and h say, so it should hold w * h pixels, row by row.
    for (uint32_t c : px) {
        b.push_back(static_cast<uint8_t>(c >> 16));
        b.push_back(static_cast<uint8_t>(c >> 8));
        b.push_back(static_cast<uint8_t>(c));
    }
    WriteAll(p, b);
}

// Writes a plain PBM (1 = black).
inline void WritePbm(const std::filesystem::path& p, int w, int h, const std::vector<int>& bits) {
    std::string s = "P1\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    // Needs at least w * h entries in bits; any nonzero value counts as black.
    for (int i = 0; i < w * h; ++i) s += bits[i] ? "1 " : "0 ";
    s += "\n";
    WriteAll(p, Bytes(s.begin(), s.end()));
}

// Runs ppmtoilbm with `args` on `in`, writing `out`; true when it succeeded.
inline bool PpmToIlbm(const std::string& args, const std::filesystem::path& in,
                      const std::filesystem::path& out) {
    // The shell splits args into separate options, while the quotes keep a path with spaces whole,
    // so a path must not contain a single quote. The redirection creates the output before the
    // tool runs, so the file can exist even after a failure.
    const std::string cmd =
        "ppmtoilbm -quiet " + args + " '" + in.string() + "' > '" + out.string() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

} // namespace iff
