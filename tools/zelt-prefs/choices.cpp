// Display modes come from the platform's mode database, audio modes from the music player's own
// list.
#include "choices.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "zelt/audio.h"
#include "zelt/plat_video.h"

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

} // namespace

std::vector<AudioChoice> AudioChoices() {
    std::vector<AudioChoice> list;
    for (const ZELT_AudioMode* m = ZELT_AudioModes; m->Name; m++) list.push_back({m->ModeID, m->Name});
    return list;
}

std::string DescribeAudioMode(uint32_t id) {
    char buf[160];
    return ZELT_DescribeAudioMode(id, buf, sizeof buf);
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
