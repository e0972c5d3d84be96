// The programs' settings file: seven big-endian words in the order of ZELTPrefs.
#include "zelt/bytes.h"
#include "zelt/files.h"

#include <cstdio>

namespace {

// The record's words in file order.
constexpr uint32_t ZELTPrefs::*kWords[] = {
    &ZELTPrefs::DisplayID,   &ZELTPrefs::AudioModeID, &ZELTPrefs::AudioFrequency,
    &ZELTPrefs::NoMusicFlag, &ZELTPrefs::Reserved,    &ZELTPrefs::DirectCGX,
    &ZELTPrefs::FPSFlag};
static_assert(sizeof kWords / sizeof kWords[0] * 4 == ZELT_PREFS_FILESIZE);

} // namespace

void EncodeZELTPrefs(const ZELTPrefs* prefs, uint8_t* image) {
    for (size_t i = 0; i < 7; ++i) zelt_io::PutBE32(image + 4 * i, prefs->*kWords[i]);
}

void DecodeZELTPrefs(const uint8_t* image, ZELTPrefs* prefs) {
    for (size_t i = 0; i < 7; ++i) prefs->*kWords[i] = zelt_io::GetBE32(image + 4 * i);
}

int32_t LoadZELTPrefsFile(const char* path, ZELTPrefs* prefs) {
    if (!path || !prefs) return 0;
    // A pipe or device in its place is refused at once instead of waited on.
    std::FILE* file = zelt_io::OpenRegularFile(path);
    if (!file) return 0;
    uint8_t bytes[ZELT_PREFS_FILESIZE];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (got != sizeof bytes) return 0;
    DecodeZELTPrefs(bytes, prefs);
    return 1;
}

int32_t LoadZELTPrefs(ZELTPrefs* prefs) {
    return LoadZELTPrefsFile(".preferences", prefs);
}

int32_t SaveZELTPrefsFile(const char* path, const ZELTPrefs* prefs) {
    if (!path || !prefs) return 0;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return 0;
    uint8_t bytes[ZELT_PREFS_FILESIZE];
    EncodeZELTPrefs(prefs, bytes);
    const bool ok = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    return std::fclose(file) == 0 && ok ? 1 : 0;
}
