// ZELT light effects: named lists of sprite elements drawn for a light (its flare) or for a
// sparkling vertex, their allocation, order, and stand-alone light-effect files.
//
// A light-effect file is "FORM", size, "ZELT", then light-effect chunks (all numbers
// big-endian; a string chunk holds the string, its NUL and a zero pad byte when that count is
// odd, the size counting the pad):
//   LTEF  4   EffectValue; starts an effect
//   LENM  n   the effect's name
//   LEEL  16  Position, Scale, Level (16.16), Mode; starts an element
//   LEEN  n   the element's name
//   LEEM  n   file name of the element's picture (its map's Name)
// Scene files carry the same chunks. Element lists are kept in descending Position.
#pragma once

#include "zelt/scene.h"

#include <cstdint>

// ZELT_AllocLightEffect tags.
constexpr uint32_t ZELT_LE_NAME = ZELT_TAG_BASE + 0x600;  // name, copied
constexpr uint32_t ZELT_LE_SCENE = ZELT_TAG_BASE + 0x601; // scene: appended to its LightEffects

// ZELT_AllocLEffectElement tags.
constexpr uint32_t ZELT_LEE_NAME = ZELT_TAG_BASE + 0x610;     // name, copied
constexpr uint32_t ZELT_LEE_MAP = ZELT_TAG_BASE + 0x611;      // ZELT_Map*, borrowed
constexpr uint32_t ZELT_LEE_POSITION = ZELT_TAG_BASE + 0x612; // 16.16, default 0x10000
constexpr uint32_t ZELT_LEE_SCALE = ZELT_TAG_BASE + 0x613;    // 16.16, default 0x10000
constexpr uint32_t ZELT_LEE_LEVEL = ZELT_TAG_BASE + 0x614;    // 16.16, default 0x10000
constexpr uint32_t ZELT_LEE_MODE = ZELT_TAG_BASE + 0x615;     // default 0
constexpr uint32_t ZELT_LEE_EFFECT = ZELT_TAG_BASE + 0x616;   // effect: appended to its Elements

// Release tags (booleans in the low 16 bits): also release what follows in the Next chain.
constexpr uint32_t ZELT_LEFREE_ALL = ZELT_TAG_BASE + 0x620;
constexpr uint32_t ZELT_LEEFREE_ALL = ZELT_TAG_BASE + 0x630;

// ZELT_LoadLightEffect tags.
constexpr uint32_t ZELT_LELOAD_NAME = ZELT_TAG_BASE + 0x300;      // file name
constexpr uint32_t ZELT_LELOAD_IMAGE = ZELT_TAG_BASE + 0x301;     // file image (when no name)
constexpr uint32_t ZELT_LELOAD_STATUS = ZELT_TAG_BASE + 0x302;    // int32_t*: 0 success, -1 failure
constexpr uint32_t ZELT_LELOAD_HOOK = ZELT_TAG_BASE + 0x303;      // ZELT_Hook* loading map files
constexpr uint32_t ZELT_LELOAD_PALETTE = ZELT_TAG_BASE + 0x304;   // ZELT_Palette*: build tables
constexpr uint32_t ZELT_LELOAD_SCENE = ZELT_TAG_BASE + 0x305;     // ZELT_Scene*
constexpr uint32_t ZELT_LELOAD_IMAGESIZE = ZELT_TAG_BASE + 0x306; // bytes of the image

// ZELT_SaveLightEffect tags.
constexpr uint32_t ZELT_LESAVE_NAME = ZELT_TAG_BASE + 0x400;     // file, created or truncated
constexpr uint32_t ZELT_LESAVE_BUFFER = ZELT_TAG_BASE + 0x401;   // memory target (when no name)
constexpr uint32_t ZELT_LESAVE_STATUS = ZELT_TAG_BASE + 0x402;   // int32_t*: 0 success, -1 failure
constexpr uint32_t ZELT_LESAVE_CAPACITY = ZELT_TAG_BASE + 0x403; // bytes of the memory target

// {ZELT_LEEFREE_ALL, 1}: how an effect releases its whole element list.
extern const ZELT_TagItem FreeLightEffectTags[2];

// A zero-filled light effect with a copy of ZELT_LE_NAME, appended to the ZELT_LE_SCENE
// scene's LightEffects when given. Null when memory runs out (nothing is linked then).
[[nodiscard]] ZELT_LightEffect* ZELT_AllocLightEffect(const ZELT_TagItem* tags);
// Releases the effect, its name and all its elements; with ZELT_LEFREE_ALL also the effects
// that follow it. Maps and colour tables are not released: they belong to the scene's lists.
// Null is ignored.
void ZELT_FreeLightEffect(ZELT_LightEffect* effect, const ZELT_TagItem* tags);

// A new element from the tags (LUT stays null), appended to the ZELT_LEE_EFFECT effect's
// Elements when given. Null when memory runs out (nothing is linked then).
[[nodiscard]] ZELT_LEffectElement* ZELT_AllocLEffectElement(const ZELT_TagItem* tags);
// Releases the element and its name; with ZELT_LEEFREE_ALL also the elements that follow it.
// Its map and colour table are not released. Null is ignored.
void ZELT_FreeLEffectElement(ZELT_LEffectElement* element, const ZELT_TagItem* tags);

// Orders the effect's elements by Position (signed), largest first; equal positions keep their
// order. The elements themselves stay where they are (only the links change). Null is ignored.
void ZELT_SortLEffectElements(ZELT_LightEffect* effect);

// Colour-table kind of an element's Mode (bits 0-1): 2 additive, 4 subtractive, 6 blended.
// Mode 3 has no mixing rule and gets no table (0): the element keeps a null LUT, which the
// flare renderer skips like an element loaded without a palette.
uint32_t ZELT_LEffectLUTKind(uint32_t mode);

// Reads every light effect of a file (ZELT_LELOAD_NAME) or a memory image (ZELT_LELOAD_IMAGE,
// read only; with ZELT_LELOAD_IMAGESIZE never read past that many bytes, otherwise trusted to
// hold what its FORM size says). Returns the effects in reverse file order, each element list
// sorted; with ZELT_LELOAD_SCENE they are appended to the scene's LightEffects, element maps
// are looked up in and added to its MapList and colour tables to its LUTList. With
// ZELT_LELOAD_PALETTE every element of Mode 0-2 gets a colour table.
// Element maps are loaded by name, or from what the ZELT_LELOAD_HOOK hook returns for the name:
// entry(hook, name, uint32_t* length), where the hook may store the length of what it returns.
// Without a scene the effects, their maps and their colour tables all belong to the caller:
// release each element's Map with ZELT_FreeMap and LUT with ZELT_FreeLUT before the effects.
// On any failure (no source, bad header, truncated or misplaced chunk, a string without its
// NUL, a chunk past the FORM or the image, a map or table that cannot be made, no memory)
// everything built is released, the scene is left as it was apart from maps it gained, status
// -1, null.
[[nodiscard]] ZELT_LightEffect* ZELT_LoadLightEffect(const ZELT_TagItem* tags);

// Writes one effect as a light-effect file into the file ZELT_LESAVE_NAME or the memory
// ZELT_LESAVE_BUFFER (with ZELT_LESAVE_CAPACITY the write fails rather than pass that many
// bytes). Chunks: LTEF, LENM when named, then per element LEEL, LEEN when named, LEEM when it
// has a map with a name. Returns the bytes written (the whole file), or 0 with status -1 for no
// effect, no target, a file that cannot be written, or a buffer too small (a partly written
// target remains).
uint32_t ZELT_SaveLightEffect(const ZELT_LightEffect* effect, const ZELT_TagItem* tags);
