// The run-time's mode names, as strings.
#include "choices.h"

#include "zelt/audio.h"
#include "zelt/choices.h"
#include "zelt/plat_video.h"

// Wraps the run-time's C calls in C++ types: text written to a local buffer is returned as a
// std::string, which outlives that buffer, and a failed parse becomes an empty optional instead of
// identifier 0.
std::string DescribeAudioMode(uint32_t id) {
    char buf[160];
    return ZELT_DescribeAudioMode(id, buf, sizeof buf);
}

std::string DisplayModeName(uint32_t id) {
    char buf[64];
    return ZELT_DisplayModeName(id, buf, sizeof buf);
}

std::optional<uint32_t> ParseDisplayMode(const std::string& text) {
    uint32_t id = 0;
    if (!ZELT_ParseDisplayMode(text.c_str(), PLAT_PRESENT_WINDOW, &id)) return std::nullopt;
    return id;
}

std::optional<uint32_t> ParseAudioMode(const std::string& text) {
    uint32_t id = 0;
    if (!ZELT_ParseAudioMode(text.c_str(), &id)) return std::nullopt;
    return id;
}
