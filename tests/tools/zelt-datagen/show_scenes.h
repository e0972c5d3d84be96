// The scenes of the generated shows as the scripts play them (scene file, palette, far plane),
// loaded through the scene viewer from the data the build wrote, and what each scene file says
// about its entities' key chunks.
#pragma once

#include "zelt/viewer.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

struct ShowScene {
    const char* show; // "karvelle" or "tolmenn"
    const char* scene;
    const char* palette;
    int32_t farPlane; // the script's far plane while the scene plays
};

inline void PrintTo(const ShowScene& s, std::ostream* os) { *os << s.show << " " << s.scene; }

// Every scene of both shows, in order of play (karvelle first).
const std::vector<ShowScene>& AllScenes();
std::vector<ShowScene> ScenesOf(const std::string& show);

// The folder of a show's generated data (with Data/ in it).
std::string ShowRoot(const std::string& show);
// The scene posed by the viewer, its morph objects stepping through all their frames.
std::optional<zview::ViewScene> LoadScene(const ShowScene& s, std::string* error);

// The key and rotation chunks of each entity of a scene file, in file order of the entities
// (the camera included): e.g. kind 1 with {"KEY2", "ROT2"}.
struct EntityChunkSet {
    uint32_t kind;
    std::set<std::string> chunks;
};
std::vector<EntityChunkSet> EntityChunks(const std::string& show, const std::string& scene);
