// Helpers of the display tests: a display opened in an off-screen mode on the virtual clock, and
// palette tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zelt/display.h"

inline uint32_t CaptureMode(uint32_t family, uint32_t size) {
    return PlatMakeModeID(PLAT_PRESENT_CAPTURE, family, size);
}

// A 256-colour table, colour i = f(i) as 0xRRGGBB.
template <class F> std::vector<uint32_t> MakeTable(F f) {
    std::vector<uint32_t> t(ZELT_PALETTE_WORDS, 0);
    t[0] = 256u << 16;
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = f(i);
        t[1 + 3 * i] = (c >> 16 & 0xFF) << 24;
        t[2 + 3 * i] = (c >> 8 & 0xFF) << 24;
        t[3 + 3 * i] = (c & 0xFF) << 24;
    }
    return t;
}

// 0xRRGGBB of each colour of a table, as the presenter reports them.
inline std::vector<uint32_t> Shown(const std::vector<uint32_t>& table) {
    std::vector<uint32_t> rgb(256);
    for (int i = 0; i < 256; i++)
        rgb[i] = (table[1 + 3 * i] >> 24) << 16 | (table[2 + 3 * i] >> 24) << 8 | (table[3 + 3 * i] >> 24);
    return rgb;
}

inline std::vector<uint32_t> ImagePalette() {
    const PlatFrameImage* im = PlatPresent_LastImage();
    return std::vector<uint32_t>(im->Palette, im->Palette + 256);
}

struct DisplayFixture : ::testing::Test {
    ZELT_DView* view = nullptr;
    void Open(uint32_t mode) {
        DisplayID = mode;
        ASSERT_EQ(ZELT_InitGFX(), 1);
        view = ZELT_OpenView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        PlatPresent_SetImageListener(nullptr, nullptr);
        ZELT_CloseView(view);
        ZELT_CloseGFX();
    }
};
