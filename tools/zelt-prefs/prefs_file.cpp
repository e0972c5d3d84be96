/*
 * Turns PrefsWords into the settings file's bytes and back by shifts, so the result does not
 * depend on the host's byte order. Writing encodes first and stores the block in one call; reading
 * fills a whole block before decoding it. The field order is spelled out once in each direction,
 * and the two must agree.
 */
#include "prefs_file.h"

#include <cstdio>

namespace {

void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t GetBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

std::array<uint8_t, 28> EncodePrefs(const PrefsWords& p) {
    std::array<uint8_t, 28> b{};
    const uint32_t words[7] = {p.displayID, p.audioModeID, p.audioFrequency, p.noMusic,
                               p.reserved,  p.directCGX,   p.fps};
    // Word i starts at byte 4 * i: a frequency of 44100 (0xAC44) fills bytes 8 to 11 with 00 00 AC
    // 44.
    for (int i = 0; i < 7; i++) PutBE32(b.data() + 4 * i, words[i]);
    return b;
}

PrefsWords DecodePrefs(const uint8_t* b) {
    PrefsWords p;
    p.displayID = GetBE32(b);
    p.audioModeID = GetBE32(b + 4);
    p.audioFrequency = GetBE32(b + 8);
    p.noMusic = GetBE32(b + 12);
    p.reserved = GetBE32(b + 16);
    p.directCGX = GetBE32(b + 20);
    p.fps = GetBE32(b + 24);
    return p;
}

std::optional<PrefsWords> ReadPrefsFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    uint8_t b[28];
    size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    if (n < sizeof b) return std::nullopt;
    return DecodePrefs(b);
}

bool WritePrefsFile(const std::string& path, const PrefsWords& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto b = EncodePrefs(p);
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first so that the file is closed even after a short write; it also flushes, so
    // its failure counts as a failed write.
    return std::fclose(f) == 0 && ok;
}
