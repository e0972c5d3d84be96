// ZELT animation sequencer: plays one scene in real time through the program's hooks.
//
// ZELT_AnimSequence reads a clock hook, poses the scene for the elapsed time (ZELT_SetSceneFrame),
// produces palette tables from palette keys (ZELT_SetPalette) and hands every frame to the render
// hook, until the end time has been drawn or the stop hook asks to stop. Scene time follows the
// clock, not the number of frames, and the last frame is drawn at exactly the end time. Drawing,
// presentation and pacing are the hooks' business.
#pragma once

#include "zelt/animation.h"
#include "zelt/scene.h"

#include <cstdint>

// Tags of ZELT_AnimSequence.
constexpr uint32_t ZELT_SEQ_START = ZELT_TAG_BASE + 0x700;   // start time; default below
constexpr uint32_t ZELT_SEQ_END = ZELT_TAG_BASE + 0x701;     // end time; default below
constexpr uint32_t ZELT_SEQ_FORWARD = ZELT_TAG_BASE + 0x702; // nonzero forward (default), 0 back
constexpr uint32_t ZELT_SEQ_CLOCK = ZELT_TAG_BASE + 0x703;   // ZELT_Hook*: clock, required
constexpr uint32_t ZELT_SEQ_RENDER = ZELT_TAG_BASE + 0x704;  // ZELT_Hook*: render, required
constexpr uint32_t ZELT_SEQ_STOP = ZELT_TAG_BASE + 0x705;    // ZELT_Hook*: stop, default none
constexpr uint32_t ZELT_SEQ_TIMEPTR = ZELT_TAG_BASE + 0x706; // uint32_t*: current time, optional
constexpr uint32_t ZELT_SEQ_PALKEYS = ZELT_TAG_BASE + 0x707; // PKeyEntry*: palette keys, optional
constexpr uint32_t ZELT_SEQ_PALHOOK = ZELT_TAG_BASE + 0x708; // ZELT_Hook*: palette, optional

// Plays `scene` (may be null: nothing is posed) from the start time to the end time.
//
// Start and end default to the times of ZELT_GetFirstSceneKeyFrame and ZELT_GetLastSceneKeyFrame
// (swapped when playing backward), 0 when the scene has no keys. tmpSeqTime is set to the start.
// Each frame: the current time is stored (through ZELT_SEQ_TIMEPTR when given), the scene is posed,
// the palette hook is called as entry(hook, ZELT_PaletteMessage*, null) when palette keys are given
// and ZELT_SetPalette wrote the table (valid only during the call), the render hook as
// entry(hook, scene, null), then the stop hook as entry(hook, null, null), whose answer 1 ends the
// sequence after this frame. The clock hook is called as entry(hook, null, null) once before the
// first frame and after every frame but the last; its low 32 bits are ticks, and time is the
// difference from the first reading modulo 2^32. Forward time stops at 2^32 - 1, backward at 0,
// and either is then clamped to the end.
//
// Returns 0 when the sequence has played or was stopped, -1 when the clock or render hook (or its
// entry) is missing; nothing is called then. Allocates nothing.
int32_t ZELT_AnimSequence(ZELT_Scene* scene, const ZELT_TagItem* tags);
