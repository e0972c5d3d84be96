// The light-effect chunks (LTEF, LENM, LEEL, LEEN, LEEM): one reader and one writer for both
// file kinds that carry them, light-effect files and scene files.
#pragma once

#include "zelt/iff.h"
#include "zelt/scene.h"

#include <cstdint>

namespace zelt_lighteffect {

// Where the chunks read so far lead, and how the file kind keeps what they make.
struct EffectChunks {
    ZELT_LightEffect** list = nullptr; // list a new effect joins
    bool prepend = false;              // at its front (reverse file order), or at its end
    // Element maps belong to the reader, not to a scene: a second LEEM releases the first map.
    bool ownsMaps = false;
    // The map of an element's LEEM, by file name; null fails the load.
    ZELT_Map* (*loadMap)(void* context, const char* name) = nullptr;
    void* context = nullptr;

    ZELT_LightEffect* effect = nullptr;     // the effect the chunks now describe
    ZELT_LEffectElement* element = nullptr; // its element of the last LEEL
};

bool IsEffectChunk(uint32_t id);

// Reads one light-effect chunk of `size` bytes from the source's position on (reading no more
// than that). Elements join the front of their effect's list. False fails the load: a chunk
// smaller than its layout, LENM or LEEL before any LTEF, LEEN or LEEM before any LEEL, a
// string without its NUL, no map, or no memory.
bool ReadEffectChunk(EffectChunks& c, zelt_io::Source& src, uint32_t id, uint32_t size);

// Gives every element of Mode 0-2 of the effects of `list` (linked by Next) its colour table for
// `palette`, through the AllocLUTTagList template; with a scene the tables are shared through its
// LUTList. False when a table cannot be made (the elements done so far keep theirs).
bool MakeEffectTables(ZELT_LightEffect* list, const ZELT_Palette* palette, ZELT_Scene* scene);

// Writes the chunks of one effect: LTEF, LENM when it is named, then for every element LEEL,
// LEEN when it is named and LEEM when its map has a name.
void PutEffectChunks(zelt_io::Sink& s, const ZELT_LightEffect* fx);

} // namespace zelt_lighteffect
