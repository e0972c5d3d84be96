// Display modes come from the platform's mode database; audio modes from the music player's own
// list when it is built in, else from the table below (same identifiers).
#include "choices.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "zelt/plat_video.h"

#if __has_include("zelt/audio.h")
#include "zelt/audio.h"
#define ZELT_PREFS_PLAYER_MODES 1
#endif

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::optional<uint32_t> ParseNumber(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(v);
}

#ifndef ZELT_PREFS_PLAYER_MODES
// The player's identifier layout: bits 0-3 output (0 device, 1 silent), bit 4 mono, bits 8-11
// resampler (0 default, 1 none, 2 linear, 3 cubic, 4 sinc, 5 Amiga), bits 16-23 stereo
// separation in percent (0 = 100).
const AudioChoice kAudioModes[] = {
    {0x00000000u, "default"},          {0x00000400u, "stereo-sinc"},
    {0x00000300u, "stereo-cubic"},     {0x00000200u, "stereo-linear"},
    {0x00000100u, "stereo-nearest"},   {0x00000500u, "stereo-amiga"},
    {0x00320500u, "stereo-amiga-50"},  {0x00000410u, "mono-sinc"},
    {0x00000510u, "mono-amiga"},       {0x00000001u, "silent"},
};
#endif

} // namespace

std::vector<AudioChoice> AudioChoices() {
    std::vector<AudioChoice> list;
#ifdef ZELT_PREFS_PLAYER_MODES
    for (const ZELT_AudioMode* m = ZELT_AudioModes; m->Name; m++) list.push_back({m->ModeID, m->Name});
#else
    for (const AudioChoice& c : kAudioModes) list.push_back(c);
#endif
    return list;
}

std::string DescribeAudioMode(uint32_t id) {
#ifdef ZELT_PREFS_PLAYER_MODES
    char buf[160];
    return ZELT_DescribeAudioMode(id, buf, sizeof buf);
#else
    static const char* resamplers[] = {"default", "nearest", "linear", "cubic", "sinc", "Amiga"};
    uint32_t r = id >> 8 & 0xF, sep = id >> 16 & 0xFF;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s, %s, %s resampler, %u%% separation",
                  (id & 0xF) == 1 ? "silent" : "device", id & 0x10 ? "mono" : "stereo",
                  r < 6 ? resamplers[r] : "default", sep ? sep : 100);
    return buf;
#endif
}

std::string DisplayModeName(uint32_t id) {
    const PlatModeInfo* m = PlatMode_Find(id);
    if (!m) return "unknown";
    return std::string(PlatMode_PresentationName(m->Presentation)) + "-" +
           PlatMode_FamilyName(m->Family) + "-" + std::to_string(m->Width) + "x" +
           std::to_string(m->Height);
}

std::optional<uint32_t> ParseDisplayMode(const std::string& text) {
    if (auto n = ParseNumber(text)) return PlatMode_Find(*n) ? n : std::nullopt;
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        uint32_t id = PlatMode_At(i)->ID;
        if (Lower(DisplayModeName(id)) == Lower(text)) return id;
    }
    return std::nullopt;
}

std::optional<uint32_t> ParseAudioMode(const std::string& text) {
    if (auto n = ParseNumber(text)) return n;
    for (const AudioChoice& c : AudioChoices())
        if (Lower(c.name) == Lower(text)) return c.id;
    return std::nullopt;
}
