// Projection tables: the perspective factors by depth, the environment correction by screen
// offset and the arc-sine spacing of environment coordinates.
#include "view_private.h"
#include "zelt/view.h"

#include <cmath>
#include <numbers>

uint32_t* ZELT_PerspectiveTable = nullptr;
int32_t ZELT_PerspectiveTableSize = 0;
int32_t ZELT_PTPrecisionDecrese = 0;
int32_t ZELT_AngleOfView = 0;
int32_t* ZELT_EnvCorrectionTable = nullptr;
int32_t* ZELT_ArcSineTable = nullptr;

uint32_t ZELT_PrecalcPerspectiveTable(int32_t angle, uint32_t width, uint32_t count) {
    // The table holds one entry more than asked for: the programs ask for as many entries as
    // their far-plane distance and then read the far factor at that index.
    if (width == 0 || count == 0 || count >= static_cast<uint32_t>(INT32_MAX)) return 0;
    const uint32_t entries = count + 1;

    uint32_t* table = ZELT_PerspectiveTable;
    if (!table || static_cast<uint32_t>(ZELT_PerspectiveTableSize) < entries) {
        table = static_cast<uint32_t*>(ZELT_AllocVec(entries * sizeof(uint32_t), ZELT_MEMF_ANY));
        if (!table) return 0;
    }
    int32_t* correction = ZELT_EnvCorrectionTable;
    if (!correction) {
        correction = static_cast<int32_t*>(
            ZELT_AllocVec(ZELT_ENVCORRECTION_SIZE * sizeof(int32_t), ZELT_MEMF_ANY));
        if (!correction) {
            if (table != ZELT_PerspectiveTable) ZELT_FreeVec(table);
            return 0;
        }
    }
    if (table != ZELT_PerspectiveTable) {
        ZELT_FreeVec(ZELT_PerspectiveTable);
        ZELT_PerspectiveTable = table;
        ZELT_PerspectiveTableSize = static_cast<int32_t>(entries);
    }
    ZELT_EnvCorrectionTable = correction;

    // Focal length in pixels with 16 fraction bits.
    const double focal = static_cast<double>(width) * 65536.0 /
                         std::tan(angle * std::numbers::pi / 180.0 / 2.0) / 2.0;
    const uint32_t k = TruncSat<uint32_t>(focal);
    for (uint32_t i = 0; i < static_cast<uint32_t>(ZELT_PerspectiveTableSize); ++i) {
        uint32_t v = k / (i + 1);
        // Near the viewer the factor outgrows 16 bits: keep 8 fraction bits there, and limit
        // the scale to 21.0.
        if (v > 0xFFFF) {
            v >>= 8;
            if (v > 0x1500) v = 0x1500;
        }
        table[i] = v;
    }
    ZELT_PTPrecisionDecrese = static_cast<int32_t>(k / 0xFFFF);
    ZELT_AngleOfView = angle;

    // About 200 texels of environment shift across the screen width, centred on the middle.
    const double perPixel = -200.0 / static_cast<double>(width);
    for (uint32_t i = 0; i < ZELT_ENVCORRECTION_SIZE; ++i) {
        const float shift =
            static_cast<float>((static_cast<int32_t>(i) - ZELT_ENVCORRECTION_CENTRE) * perPixel);
        correction[i] = TruncSat<int32_t>(shift);
    }
    return 1;
}

void ZELT_FreePerspectiveTable() {
    ZELT_FreeVec(ZELT_PerspectiveTable);
    ZELT_PerspectiveTable = nullptr;
    ZELT_PerspectiveTableSize = 0;
    ZELT_FreeVec(ZELT_EnvCorrectionTable);
    ZELT_EnvCorrectionTable = nullptr;
}

uint32_t ZELT_PrecalcArcSineTable() {
    auto* table =
        static_cast<int32_t*>(ZELT_AllocVec(ZELT_ARCSINE_SIZE * sizeof(int32_t), ZELT_MEMF_ANY));
    if (!table) return 0;
    // A unit normal's component (scaled to 127) becomes a map coordinate. The divisor 170 keeps
    // the coordinates within 58..196, away from the map's border.
    for (uint32_t i = 0; i < ZELT_ARCSINE_SIZE; ++i) {
        const double a = std::asin((127.0 - static_cast<double>(i)) / 170.0);
        table[i] = static_cast<int32_t>((a + std::numbers::pi / 2.0) * 256.0 / std::numbers::pi);
    }
    // A second call replaces the table instead of losing the first one.
    ZELT_FreeVec(ZELT_ArcSineTable);
    ZELT_ArcSineTable = table;
    return 1;
}

void ZELT_FreeArcSineTable() {
    ZELT_FreeVec(ZELT_ArcSineTable);
    ZELT_ArcSineTable = nullptr;
}
