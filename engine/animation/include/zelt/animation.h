// ZELT key-frame animation: posing entities and scenes from their key frames, morph sequences,
// palette key frames, and recording a pose as a key.
//
// Every entity (the camera too) carries a list of ZELT_KeyFrame records in ascending Time.
// Posing at time t sets Position, Heading, Pitch, Bank and the active bit (EntityFlags bit 24)
// from the keys around t: linearly where the earlier key has ZELT_KF_LINEAR, otherwise by a
// Kochanek-Bartels Hermite segment (tension, continuity and bias of both keys; all zero gives a
// Catmull-Rom curve with tangents scaled to the key spacing). The six channels are plain signed
// 32-bit numbers (angles do not wrap at 360 degrees); the curve is evaluated in single precision
// and added to the earlier key's value as a truncated 32-bit offset.
//
// Times are unsigned 32-bit clock ticks, compared unsigned; differences are taken modulo 2^32.
#pragma once

#include "zelt/scene.h"

#include <cstdint>

// Time the morph sequences count from (set to the start time by ZELT_AnimSequence; a program
// may overwrite it while a sequence plays to restart its morph sequences). Process-wide.
extern uint32_t tmpSeqTime;

// ---------------------------------------------------------------------------------------------
// Posing.

// Poses one entity for time t. An entity without keys (or a null entity) is not changed. Only
// Position, Heading, Pitch, Bank and the active bit are written.
void ZELT_SetEntityFrame(ZELT_Entity* entity, uint32_t t);
// Poses every entity of the scene in list order, steps the morph objects that have a SeqTable
// (entry ((t - tmpSeqTime) / SeqStep) mod SeqLength, through ZELT_SetMorphObjectSequence; a
// SeqStep or SeqLength of 0 holds morph frame 0), then poses the camera. A null scene is ignored.
void ZELT_SetSceneFrame(ZELT_Scene* scene, uint32_t t);

// ---------------------------------------------------------------------------------------------
// Palette key frames.

constexpr uint32_t ZELT_PKF_FADE = 0x1;   // this key is reached by a linear fade from the last
constexpr uint32_t ZELT_PKF_FADING = 0x2; // set by ZELT_SetPalette while a fade toward it runs

// A palette key, owned by the program. Keys are linked in ascending Time.
struct PKeyEntry {
    PKeyEntry* Next;
    uint32_t Time;         // clock ticks
    ZELT_Palette* Palette; // borrowed
    uint32_t Flags;        // ZELT_PKF_*
};

// Bytes of the 256-colour palette table a palette message points to.
constexpr uint32_t ZELT_PALMSG_TABLEBYTES = 3080;

// The record handed to the palette hook: zero-filled; Table points to a 256-colour palette table
// (ZELT_PALMSG_TABLEBYTES bytes, native words in the LoadRGB32 layout).
struct ZELT_PaletteMessage {
    uint32_t* Table;
    uint32_t Reserved[2];
};

// Writes the palette for time t into msg->Table from the key list: a copy of the ruling key's
// palette table (before the first key, at a key's time, after the last key, and once when a fade
// has ended), or a fade from the previous key's colours toward a following ZELT_PKF_FADE key
// (colour words only; the table's first word and terminator are left as they are). Returns 1 when
// the table was written, 0 when nothing changed (also for a null message, table or key list, or a
// key without a palette). Updates the keys' ZELT_PKF_FADING bits, so fades must be played with
// times moving forward.
int32_t ZELT_SetPalette(ZELT_PaletteMessage* msg, PKeyEntry* keys, uint32_t t);

// ---------------------------------------------------------------------------------------------
// Recording and queries.

// Stores the entity's current pose as the key at time t: overwrites the key with that Time, or
// inserts a new zero-filled key (spline, not linear) in time order and counts it in KeyFrameCount.
// The hidden bit records whether the entity is inactive; the spline parameters and the linear bit
// of an existing key are kept. Returns 1 for a new key, 0 for an overwritten one, -1 when the key
// cannot be allocated or the entity is null (the list is unchanged). The key belongs to the entity.
int32_t ZELT_AddKeyFrame(ZELT_Entity* entity, uint32_t t);

// First and last key of an entity; null for a null entity or one without keys.
ZELT_KeyFrame* ZELT_GetFirstEntityKeyFrame(ZELT_Entity* entity);
ZELT_KeyFrame* ZELT_GetLastEntityKeyFrame(ZELT_Entity* entity);
// First key with Time > t, or the last key when there is none; null without keys.
ZELT_KeyFrame* ZELT_GetNextEntityKeyFrame(ZELT_Entity* entity, uint32_t t);
// Last key with Time < t, or the first key when there is none; null without keys.
ZELT_KeyFrame* ZELT_GetPreviousEntityKeyFrame(ZELT_Entity* entity, uint32_t t);
// Earliest first key among the entities (list order) and then the camera; on equal times the one
// found first. Null for a null scene or when nothing has keys.
ZELT_KeyFrame* ZELT_GetFirstSceneKeyFrame(ZELT_Scene* scene);
// Latest last key among the entities and then the camera; on equal times the one found first.
// Null for a null scene or when nothing has keys.
ZELT_KeyFrame* ZELT_GetLastSceneKeyFrame(ZELT_Scene* scene);
