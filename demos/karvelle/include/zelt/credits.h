// The credits of the first show's title scene: ten bitmaps of 320 x 63 pens, one after another
// in one file, and which of them is on screen at each second of the scene.
#pragma once

#include <cstdint>

constexpr int32_t ZELT_CREDITS_WIDTH = 320;
constexpr int32_t ZELT_CREDITS_LINES = 63;
constexpr int32_t ZELT_CREDITS_COUNT = 10;
constexpr uint32_t ZELT_CREDITS_SECONDS = 40; // entries of CreditsTable

// Bitmap shown during each second of the title scene.
extern const int32_t CreditsTable[ZELT_CREDITS_SECONDS];

// Bitmap for scene time `time` (709379 ticks per second). A scene longer than the table keeps
// the last bitmap.
int32_t CreditsIndex(uint32_t time);
