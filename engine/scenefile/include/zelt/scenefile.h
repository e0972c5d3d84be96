// Scene files (".zelt"): an IFF form of type "ZELT" holding the background, the light effects
// and every entity with its transform, key frames, geometry and surface maps. ZELT_LoadScene
// reads one into a fully resolved ZELT_Scene; ZELT_SaveScene writes a scene back; ZELT_FreeScene
// releases a scene and everything it owns.
#pragma once

#include "zelt/scene.h"

// ZELT_IsZELT tags.
constexpr uint32_t ZELT_ISZ_NAME = ZELT_TAG_BASE + 0x000;   // file name
constexpr uint32_t ZELT_ISZ_MEMORY = ZELT_TAG_BASE + 0x001; // file image (at least 12 bytes)
constexpr uint32_t ZELT_ISZ_STATUS = ZELT_TAG_BASE + 0x002; // int32_t*: 0, or -1 no source

// ZELT_LoadScene tags.
constexpr uint32_t ZELT_LS_NAME = ZELT_TAG_BASE + 0x100;    // file name
constexpr uint32_t ZELT_LS_MEMORY = ZELT_TAG_BASE + 0x101;  // file image, stays the caller's
constexpr uint32_t ZELT_LS_STATUS = ZELT_TAG_BASE + 0x102;  // int32_t*: 0 success, -1 failure
constexpr uint32_t ZELT_LS_FILEHOOK = ZELT_TAG_BASE + 0x103; // ZELT_Hook*: loads named files
constexpr uint32_t ZELT_LS_PALETTE = ZELT_TAG_BASE + 0x104; // ZELT_Palette* to draw with
constexpr uint32_t ZELT_LS_LENGTH = ZELT_TAG_BASE + 0x105;  // bytes of the file image

// ZELT_SaveScene tags.
constexpr uint32_t ZELT_SS_NAME = ZELT_TAG_BASE + 0x200;     // file name, created or truncated
constexpr uint32_t ZELT_SS_MEMORY = ZELT_TAG_BASE + 0x201;   // buffer for the file image
constexpr uint32_t ZELT_SS_STATUS = ZELT_TAG_BASE + 0x202;   // int32_t*: 0 success, -1 failure
constexpr uint32_t ZELT_SS_CAPACITY = ZELT_TAG_BASE + 0x203; // bytes the buffer can take

// The most morph frames a MOBJ may declare: a generous number that still keeps an absurd count
// from sizing the frame table. Fewer vertex sets than declared are allowed.
constexpr uint32_t ZELT_MORPH_MAXFRAMES = 4096;

// 1 when the file or image starts with "FORM", any size, "ZELT"; 0 otherwise. Reads 12 bytes.
int32_t ZELT_IsZELT(const ZELT_TagItem* tags);

// Loads a scene from a file (ZELT_LS_NAME) or a memory image (ZELT_LS_MEMORY). With
// ZELT_LS_LENGTH the image is never read past that length; without it the FORM size is trusted.
// Maps the scene names are loaded through the file hook when given: it is called as
// entry(hook, file name, uint32_t* size) and returns the file's contents (a ZELT_AllocVec
// block that the map loader takes over), storing their length through the size pointer.
// The scene comes with its depth buffers (ZELT_AllocDeepBuffer); when they cannot be made the
// load fails. Returns the new scene, or null (status -1) with nothing left allocated.
[[nodiscard]] ZELT_Scene* ZELT_LoadScene(const ZELT_TagItem* tags);

// Releases a scene and everything it owns; null is ignored.
void ZELT_FreeScene(ZELT_Scene* scene);

// Writes a scene as a scene file to ZELT_SS_NAME or into ZELT_SS_MEMORY (never past
// ZELT_SS_CAPACITY when given). Returns the bytes written, or 0 (status -1). A morph object is
// left showing morph frame 0.
uint32_t ZELT_SaveScene(ZELT_Scene* scene, const ZELT_TagItem* tags);
