/*
 * Serves the generated scenes from one constant table and from the files under ZELT_SHOWS_DIR. A
 * table row passed to LoadScene is turned into paths below its show's folder, loaded by the viewer
 * library and set stepping through its morphs. EntityChunks goes round the viewer and walks the
 * unpacked bytes itself, so it reports what the file holds and not what a loader made of it.
 */
#include "show_scenes.h"

#include "zelt/files.h"
#include "zelt/scene.h"

namespace {

const std::vector<ShowScene> kScenes = {
    {"karvelle", "Data/IntroScene.zelt", "Data/Ombra.palette", 64000},
    {"karvelle", "Data/Title.zelt", "Data/Title.palette", 64000},
    {"karvelle", "Data/Bump.zelt", "Data/Bump.palette", 64000},
    {"karvelle", "Data/Star.zelt", "Data/Star.palette", 64000},
    {"karvelle", "Data/Gears.zelt", "Data/Gears.palette", 64000},
    {"karvelle", "Data/Apache.zelt", "Data/Apache.palette", 64000},
    {"karvelle", "Data/Scream.zelt", "Data/Scream.palette", 64000},
    {"karvelle", "Data/fish.zelt", "Data/fish.palette", 64000},
    {"karvelle", "Data/Fly.zelt", "Data/Fly.palette", 64000},
    {"karvelle", "Data/End.zelt", "Data/End.palette", 64000},
    {"karvelle", "Data/End1.zelt", "Data/End.palette", 64000},
    {"tolmenn", "Data/IntroScene.zelt", "Data/Ombra.palette", 32000},
    {"tolmenn", "Data/SkarnScene.zelt", "Data/Skarn.palette", 32000},
    {"tolmenn", "Data/BabeScene.zelt", "Data/Skarn.palette", 32000},
    {"tolmenn", "Data/Quake2.zelt", "Data/Quake.palette", 32000},
    {"tolmenn", "Data/BumpScene.zelt", "Data/Bump.palette", 32000},
    {"tolmenn", "Data/Roller.zelt", "Data/Roller.palette", 32000},
    {"tolmenn", "Data/Dragon.zelt", "Data/Dragon.palette", 32000},
    {"tolmenn", "Data/Credits2.zelt", "Data/Credits.palette", 1000},
    {"tolmenn", "Data/ZELTLogo.zelt", "Data/ZELTLogo.palette", 1000},
};

// The high bytes are widened before the shift, since a byte of 0x80 or more, promoted to int,
// would run into the sign bit. Bytes 00 00 02 9A give 666.
uint32_t Be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

} // namespace

const std::vector<ShowScene>& AllScenes() { return kScenes; }

// Names are compared by content; an unknown show gives an empty list.
std::vector<ShowScene> ScenesOf(const std::string& show) {
    std::vector<ShowScene> out;
    for (const ShowScene& s : kScenes)
        if (show == s.show) out.push_back(s);
    return out;
}

std::string ShowRoot(const std::string& show) { return std::string(ZELT_SHOWS_DIR) + "/" + show; }

std::optional<zview::ViewScene> LoadScene(const ShowScene& s, std::string* error) {
    const std::string root = ShowRoot(s.show);
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene(root + "/" + s.scene, root + "/" + s.palette, root, error);
    if (vs) zview::PlayMorphs(*vs, zview::kTicksPerSecond / 10);
    return vs;
}

std::vector<EntityChunkSet> EntityChunks(const std::string& show, const std::string& scene) {
    std::vector<EntityChunkSet> entities;
    if (!FileHook.h_Entry) (void)XPK_Init();
    auto* image = static_cast<uint8_t*>(XPK_UnPackFile((ShowRoot(show) + "/" + scene).c_str()));
    if (!image) return entities;
    // FileSize is a global set by the unpacking, so it is read before another file can change it.
    const uint32_t size = FileSize;
    // Chunks start after the 12-byte IFF header (FORM, length, type).
    for (size_t pos = 12; pos + 8 <= size;) {
        const std::string id(reinterpret_cast<const char*>(image + pos), 4);
        const uint32_t n = Be(image + pos + 4);
        if (id == "ENTY") entities.push_back({Be(image + pos + 8), {}});
        // A key chunk belongs to the latest ENTY before it; one ahead of the first ENTY is
        // dropped.
        if (!entities.empty() && (id == "KEYF" || id == "FKEY" || id == "KEY2" || id == "ROTN" || id == "ROT2"))
            entities.back().chunks.insert(id);
        // IFF pads odd bodies to even length: n = 5 moves on by 14.
        pos += 8 + n + (n & 1);
    }
    ZELT_FreeVec(image);
    return entities;
}
