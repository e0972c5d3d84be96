// Palette key frames: whole-table copies, linear fades and the fading bit.
#include "zelt/animation.h"
#include "zelt/colour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// A palette of `colours` pens whose component i is component(i); the tables are exactly sized so
// that a read past them is caught by the address sanitizer.
struct TestPalette {
    std::vector<uint32_t> rgb32;
    std::vector<int32_t> rgb8;
    ZELT_Palette palette{};
    TestPalette(uint32_t colours, const std::function<int32_t(uint32_t)>& component)
        : rgb32(3 * colours + 2), rgb8(3 * colours) {
        rgb32[0] = colours << 16;
        for (uint32_t i = 0; i < 3 * colours; ++i) {
            rgb8[i] = component(i);
            rgb32[1 + i] = static_cast<uint32_t>(rgb8[i]) << 24 | 0x00ABCDEFu;
        }
        palette.RGB32 = rgb32.data();
        palette.RGB8 = rgb8.data();
    }
};

struct Message {
    std::vector<uint32_t> table = std::vector<uint32_t>(770, 0x5A5A5A5Au);
    ZELT_PaletteMessage msg{};
    Message() { msg.Table = table.data(); }
    bool Holds(const TestPalette& p) const {
        return std::equal(p.rgb32.begin(), p.rgb32.end(), table.begin());
    }
};

int32_t Ramp(uint32_t i) {
    return static_cast<int32_t>(i % 256);
}
int32_t Falling(uint32_t i) {
    return static_cast<int32_t>(255 - (i * 7) % 256);
}

} // namespace

TEST(PaletteKeys, FadeThenHoldThenLoadTheTargetOnce) {
    TestPalette a(256, Ramp), b(256, Falling),
        c(256, [](uint32_t i) { return int32_t(i % 3) * 100; });
    PKeyEntry keys[3] = {{&keys[1], 0, &a.palette, 0},
                         {&keys[2], 100, &b.palette, ZELT_PKF_FADE},
                         {nullptr, 200, &c.palette, 0}};
    Message m;

    EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 0), 1);
    EXPECT_TRUE(m.Holds(a));
    EXPECT_EQ(keys[1].Flags, ZELT_PKF_FADE);

    for (const uint32_t t : {25u, 50u, 75u}) {
        SCOPED_TRACE(t);
        m.table[0] = m.table[769] = 0x12345678u;
        EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, t), 1);
        for (uint32_t i = 0; i < 768; ++i) {
            // Truncated toward zero: an odd negative difference at 0.5 rounds up.
            const int32_t d = b.rgb8[i] - a.rgb8[i];
            const int32_t want = a.rgb8[i] + d * static_cast<int32_t>(t) / 100;
            ASSERT_EQ(m.table[1 + i], static_cast<uint32_t>(want) << 24) << "component " << i;
        }
        // Only colour words: the header and terminator are not written.
        EXPECT_EQ(m.table[0], 0x12345678u);
        EXPECT_EQ(m.table[769], 0x12345678u);
        EXPECT_EQ(keys[1].Flags, ZELT_PKF_FADE | ZELT_PKF_FADING);
    }

    // At the key the target is copied exactly; the fading bit stays until a later frame finds
    // the key ruling with no fade ahead.
    EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 100), 1);
    EXPECT_TRUE(m.Holds(b));
    EXPECT_EQ(keys[1].Flags, ZELT_PKF_FADE | ZELT_PKF_FADING);
    std::fill(m.table.begin(), m.table.end(), 0);
    EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 150), 1);
    EXPECT_TRUE(m.Holds(b));
    EXPECT_EQ(keys[1].Flags, ZELT_PKF_FADE);
    std::fill(m.table.begin(), m.table.end(), 0);
    EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 160), 0);
    EXPECT_EQ(m.table[1], 0u);

    // Past the last key every call copies the last palette.
    for (const uint32_t t : {200u, 250u, UINT32_MAX}) {
        std::fill(m.table.begin(), m.table.end(), 0);
        EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, t), 1);
        EXPECT_TRUE(m.Holds(c));
    }
}

TEST(PaletteKeys, NothingToDoBetweenKeysWithoutAFade) {
    TestPalette a(256, Ramp), b(256, Falling);
    struct Case {
        const char* what;
        ZELT_Palette* next;
        uint32_t flags;
    };
    for (const Case c : {Case{"another palette, no fade bit", &b.palette, 0},
                         Case{"the same palette with the fade bit", &a.palette, ZELT_PKF_FADE}}) {
        SCOPED_TRACE(c.what);
        PKeyEntry keys[2] = {{&keys[1], 0, &a.palette, 0}, {nullptr, 100, c.next, c.flags}};
        Message m;
        EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 50), 0);
        EXPECT_EQ(m.table[1], 0x5A5A5A5Au);
        EXPECT_EQ(keys[1].Flags, c.flags);
    }
}

TEST(PaletteKeys, BeforeTheFirstKeyItsPaletteRules) {
    TestPalette a(256, Ramp), b(256, Falling);
    PKeyEntry keys[2] = {{&keys[1], 10, &a.palette, 0}, {nullptr, 20, &b.palette, ZELT_PKF_FADE}};
    Message m;
    EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 5), 1);
    EXPECT_TRUE(m.Holds(a));
    EXPECT_EQ(keys[1].Flags, ZELT_PKF_FADE);

    EXPECT_EQ(ZELT_SetPalette(&m.msg, nullptr, 5), 0);
    EXPECT_EQ(ZELT_SetPalette(nullptr, keys, 5), 0);
    ZELT_PaletteMessage noTable{};
    EXPECT_EQ(ZELT_SetPalette(&noTable, keys, 5), 0);
    PKeyEntry blank = {nullptr, 0, nullptr, 0};
    EXPECT_EQ(ZELT_SetPalette(&m.msg, &blank, 5), 0);
}

TEST(PaletteKeys, SmallPalettesAreReadOnlyAsFarAsTheyGo) {
    TestPalette small(2, Ramp), big(256, Falling);
    PKeyEntry keys[3] = {{&keys[1], 0, &small.palette, 0},
                         {&keys[2], 100, &big.palette, ZELT_PKF_FADE},
                         {nullptr, 200, &small.palette, ZELT_PKF_FADE}};
    Message m;
    EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, 0), 1);
    EXPECT_TRUE(m.Holds(small));
    EXPECT_EQ(m.table[8], 0x5A5A5A5Au); // past the 2-colour table

    // A fade covers the pens both palettes have.
    for (const uint32_t t : {50u, 150u}) {
        std::fill(m.table.begin(), m.table.end(), 0x5A5A5A5Au);
        EXPECT_EQ(ZELT_SetPalette(&m.msg, keys, t), 1);
        for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(m.table[1 + i] & 0x00FFFFFFu, 0u);
        EXPECT_EQ(m.table[7], 0x5A5A5A5Au);
    }
}
