// The 28-byte settings file: seven 32-bit big-endian words.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct PrefsWords {
    uint32_t displayID = 0;
    uint32_t audioModeID = 0;
    uint32_t audioFrequency = 44100;
    uint32_t noMusic = 0;
    uint32_t reserved = 0;
    uint32_t directCGX = 0;
    uint32_t fps = 0;
};

std::array<uint8_t, 28> EncodePrefs(const PrefsWords& p);
PrefsWords DecodePrefs(const uint8_t* bytes); // 28 bytes
// Reads the first 28 bytes of a file; nothing when it is missing or shorter.
std::optional<PrefsWords> ReadPrefsFile(const std::string& path);
bool WritePrefsFile(const std::string& path, const PrefsWords& p);
