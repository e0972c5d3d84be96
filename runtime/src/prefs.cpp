// The programs' settings file.
#include "zelt/files.h"

#include "zelt/bytes.h"

#include <cstdio>

namespace {

uint32_t ReadBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

} // namespace

int32_t LoadZELTPrefs(ZELTPrefs* prefs) {
    if (!prefs) return 0;
    // A pipe or device in its place is refused at once instead of waited on.
    std::FILE* file = zelt_io::OpenRegularFile(".preferences");
    if (!file) return 0;
    uint8_t bytes[ZELT_PREFS_FILESIZE];
    size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (got != sizeof bytes) return 0;
    uint32_t* words[] = {&prefs->DisplayID,   &prefs->AudioModeID, &prefs->AudioFrequency,
                         &prefs->NoMusicFlag, &prefs->Reserved,    &prefs->DirectCGX,
                         &prefs->FPSFlag};
    static_assert(sizeof words / sizeof words[0] * 4 == ZELT_PREFS_FILESIZE);
    for (size_t i = 0; i < 7; ++i) *words[i] = ReadBE32(bytes + 4 * i);
    return 1;
}
