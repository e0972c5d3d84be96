// Display modes come from the platform's mode database, audio modes from the music player's own
// list.
#include "zelt/choices.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "zelt/audio.h"
#include "zelt/plat_video.h"

namespace {

// Translates between mode ids and the text a user reads or types. A display mode's name is built
// from its database entry, and the parser rebuilds each name with the same function to compare it,
// so printed names can be typed back. The listing formats one line per mode, filters it by a word
// and prints a heading only once a line passes. Text comparison ignores case throughout.
bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// Tries the word at each position of the line, ignoring case, so it also matches inside longer
// words. An empty word matches every line.
bool HoldsWord(const char* line, const char* word) {
    const size_t n = std::strlen(word);
    for (const char* p = line; *p; ++p) {
        size_t i = 0;
        while (i < n && p[i] &&
               std::tolower(static_cast<unsigned char>(p[i])) ==
                   std::tolower(static_cast<unsigned char>(word[i])))
            ++i;
        if (i == n) return true;
    }
    return n == 0;
}

// Base 0 lets strtoull take decimal, 0x hexadecimal and leading-0 octal: "010" gives 8. The digit
// test first turns away signs and leading spaces, which strtoull would accept. Trailing text or a
// value above 32 bits fails and leaves *value untouched.
bool ParseNumber(const char* text, uint32_t* value) {
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (*end != '\0' || v > 0xFFFFFFFFull) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

} // namespace

const char* ZELT_DisplayModeName(uint32_t id, char* buf, size_t size) {
    if (size == 0) return buf;
    const PlatModeInfo* m = PlatMode_Find(id);
    if (!m)
        std::snprintf(buf, size, "unknown");
    else
        std::snprintf(buf, size, "%s-%s-%dx%d", PlatMode_PresentationName(m->Presentation),
                      PlatMode_FamilyName(m->Family), m->Width, m->Height);
    return buf;
}

int32_t ZELT_ParseDisplayMode(const char* text, uint32_t presentation, uint32_t* id) {
    if (!text || !id) return 0;
    uint32_t n = 0;
    if (ParseNumber(text, &n)) {
        // Text that parses as a number is judged as an id only; an unknown one fails here without
        // being tried as a name.
        if (!PlatMode_Find(n)) return 0;
        *id = n;
        return 1;
    }
    char name[64];
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        const PlatModeInfo* m = PlatMode_At(i);
        ZELT_DisplayModeName(m->ID, name, sizeof name);
        // The name without its presentation: what follows the first '-'.
        const char* bare = std::strchr(name, '-');
        // The full name matches under any presentation. The part after the first '-', such as
        // "<family>-320x200", counts only for a mode of the caller's presentation. The first match
        // in database order wins.
        if (SameText(name, text) ||
            (m->Presentation == presentation && bare && SameText(bare + 1, text))) {
            *id = m->ID;
            return 1;
        }
    }
    return 0;
}

int32_t ZELT_ParseAudioMode(const char* text, uint32_t* id) {
    if (!text || !id) return 0;
    // Unlike a display id, a numeric audio id is taken as it is, without a look in the list.
    if (ParseNumber(text, id)) return 1;
    for (const ZELT_AudioMode* m = ZELT_AudioModes; m->Name; m++)
        if (SameText(m->Name, text)) {
            *id = m->ModeID;
            return 1;
        }
    return 0;
}

// An unknown id gives 0 too, not only a capture mode.
int32_t ZELT_OfferedMode(uint32_t id) {
    const PlatModeInfo* m = PlatMode_Find(id);
    return m && m->Presentation != PLAT_PRESENT_CAPTURE;
}

uint32_t ZELT_ListModes(std::FILE* out, const char* word) {
    if (!word) word = "";
    uint32_t shown = 0;
    char line[192], name[64];
    bool heading = false;
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        const PlatModeInfo* m = PlatMode_At(i);
        if (!ZELT_OfferedMode(m->ID)) continue;
        char size[16];
        std::snprintf(size, sizeof size, "%dx%d", m->Width, m->Height);
        std::snprintf(line, sizeof line, "  0x%08X  %-26s  %-9s  %-6s  %-6s  %2u Hz   %s\n", m->ID,
                      ZELT_DisplayModeName(m->ID, name, sizeof name), size,
                      m->Planar ? "native" : "card", m->Planar ? "planar" : "chunky", m->Rate,
                      PlatMode_PresentationName(m->Presentation));
        // The filter sees the whole formatted line, so an id, a size such as "320x200", "planar"
        // or a presentation selects modes as well as a name does.
        if (!HoldsWord(line, word)) continue;
        if (!heading) {
            std::fprintf(out, "Display modes:\n  %-10s  %-26s  %-9s  %-6s  %-6s  %-6s  %s\n",
                         "id", "name", "size", "kind", "path", "rate", "presentation");
            heading = true;
        }
        std::fputs(line, out);
        shown++;
    }
    heading = false;
    for (const ZELT_AudioMode* m = ZELT_AudioModes; m->Name; m++) {
        char what[160];
        std::snprintf(line, sizeof line, "  0x%08X  %-18s  %s\n", m->ModeID, m->Name,
                      ZELT_DescribeAudioMode(m->ModeID, what, sizeof what));
        if (!HoldsWord(line, word)) continue;
        if (!heading) {
            // The blank line separates the two tables, so it is left out when no display mode was
            // shown.
            std::fprintf(out, "%sAudio modes:\n", shown ? "\n" : "");
            heading = true;
        }
        std::fputs(line, out);
        shown++;
    }
    return shown;
}
