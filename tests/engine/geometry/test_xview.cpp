// The render view: allocation, updates of size and mix option, and release.
#include "zelt/colour.h"
#include "zelt/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A 256-colour grey ramp with an octree, for the mix table.
struct Grey {
    std::vector<uint32_t> table = std::vector<uint32_t>(3 * 256 + 2);
    ZELT_Palette* palette = nullptr;
    Grey() {
        table[0] = 256u << 16;
        for (uint32_t i = 0; i < 256; ++i)
            table[1 + 3 * i] = table[2 + 3 * i] = table[3 + 3 * i] = i * 0x01010101u;
        const ZELT_TagItem tags[] = {
            {ZELT_PAL_TABLE, ZELT_TagPtr(table.data())}, {ZELT_PAL_OCTREE, 1}, {ZELT_TAG_DONE, 0}};
        palette = ZELT_AllocPalette(tags);
    }
    ~Grey() { ZELT_FreePalette(palette); }
};

bool AllZero(const uint8_t* p, size_t n) {
    return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

TEST(XView, NeedsWidthAndHeight) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    const ZELT_TagItem onlyWidth[] = {{ZELT_XV_WIDTH, 320}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_AllocXView(onlyWidth), nullptr);
    const ZELT_TagItem onlyHeight[] = {{ZELT_XV_HEIGHT, 200}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_AllocXView(onlyHeight), nullptr);
    // The mix option without a palette fails too.
    const ZELT_TagItem mix[] = {
        {ZELT_XV_WIDTH, 320}, {ZELT_XV_HEIGHT, 200}, {ZELT_XV_MIX, 1}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_AllocXView(mix), nullptr);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    ZELT_FreeXView(nullptr);
}

TEST(XView, AllocatesAZeroFilledFrame) {
    // Only the low 16 bits of the mix tag count: 0x10000 is off.
    const ZELT_TagItem tags[] = {
        {ZELT_XV_WIDTH, 320}, {ZELT_XV_HEIGHT, 200}, {ZELT_XV_MIX, 0x10000}, {ZELT_TAG_DONE, 0}};
    ZELT_XView* view = ZELT_AllocXView(tags);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Width, 320u);
    EXPECT_EQ(view->Height, 200u);
    EXPECT_EQ(view->XViewFlags, 0u);
    EXPECT_EQ(view->MixBuffer, nullptr);
    EXPECT_EQ(view->MixLUT, nullptr);
    ASSERT_NE(view->ChunkyBuffer, nullptr);
    EXPECT_TRUE(AllZero(view->ChunkyBuffer, 320 * 200));
    ZELT_FreeXView(view);
}

TEST(XView, MixOptionBuildsItsBufferAndTable) {
    Grey grey;
    ASSERT_NE(grey.palette, nullptr);
    const ZELT_TagItem tags[] = {{ZELT_XV_WIDTH, 64},
                                 {ZELT_XV_HEIGHT, 32},
                                 {ZELT_XV_MIX, 1},
                                 {ZELT_XV_PALETTE, ZELT_TagPtr(grey.palette)},
                                 {ZELT_TAG_DONE, 0}};
    const uint64_t live = ZELT_AllocLiveBlocks();
    ZELT_XView* view = ZELT_AllocXView(tags);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->XViewFlags, ZELT_XVF_MIX);
    ASSERT_NE(view->MixBuffer, nullptr);
    EXPECT_TRUE(AllZero(view->MixBuffer, 64 * 32));
    ASSERT_NE(view->MixLUT, nullptr);
    EXPECT_EQ(view->MixLUT[200 * 256 + 200], 200); // a pen mixed with itself
    EXPECT_EQ(view->MixLUT[0 * 256 + 255], (255 * 156) >> 8);
    ZELT_FreeXView(view);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);

    // Every failing allocation releases what the call made.
    for (uint32_t n = 1; n <= 3; ++n) {
        ZELT_AllocFailAfter(n);
        ZELT_XView* failed = ZELT_AllocXView(tags);
        ZELT_AllocFailAfter(0);
        EXPECT_EQ(failed, nullptr) << n;
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live) << n;
    }
}

TEST(XView, UpdateKeepsOrReplacesTheFrame) {
    const ZELT_TagItem tags[] = {{ZELT_XV_WIDTH, 32}, {ZELT_XV_HEIGHT, 16}, {ZELT_TAG_DONE, 0}};
    ZELT_XView* view = ZELT_AllocXView(tags);
    ASSERT_NE(view, nullptr);
    std::fill(view->ChunkyBuffer, view->ChunkyBuffer + 32 * 16, 0x77);
    uint8_t* before = view->ChunkyBuffer;

    // The same size, given or not, keeps the buffer and its pixels.
    const ZELT_TagItem none[] = {{ZELT_TAG_DONE, 0}};
    ASSERT_EQ(ZELT_UpdateXView(view, tags), 1u);
    ASSERT_EQ(ZELT_UpdateXView(view, none), 1u);
    EXPECT_EQ(view->ChunkyBuffer, before);
    EXPECT_EQ(view->ChunkyBuffer[32 * 16 - 1], 0x77);

    // A new size gives a new zero-filled buffer.
    const ZELT_TagItem bigger[] = {{ZELT_XV_HEIGHT, 40}, {ZELT_TAG_DONE, 0}};
    ASSERT_EQ(ZELT_UpdateXView(view, bigger), 1u);
    EXPECT_EQ(view->Width, 32u);
    EXPECT_EQ(view->Height, 40u);
    EXPECT_TRUE(AllZero(view->ChunkyBuffer, 32 * 40));

    // A failed allocation keeps the old size and leaves no buffer of the new one.
    const ZELT_TagItem wider[] = {{ZELT_XV_WIDTH, 64}, {ZELT_TAG_DONE, 0}};
    ZELT_AllocFailAfter(1);
    EXPECT_EQ(ZELT_UpdateXView(view, wider), 0u);
    ZELT_AllocFailAfter(0);
    EXPECT_EQ(view->Width, 32u);
    EXPECT_EQ(view->ChunkyBuffer, nullptr);
    ASSERT_EQ(ZELT_UpdateXView(view, none), 1u); // the same size again makes a buffer
    EXPECT_NE(view->ChunkyBuffer, nullptr);
    EXPECT_EQ(ZELT_UpdateXView(nullptr, tags), 0u);
    ZELT_FreeXView(view);
}

TEST(XView, UpdateSwitchesTheMixOption) {
    Grey grey;
    ASSERT_NE(grey.palette, nullptr);
    const uint64_t live = ZELT_AllocLiveBlocks();
    const ZELT_TagItem plain[] = {{ZELT_XV_WIDTH, 16}, {ZELT_XV_HEIGHT, 8}, {ZELT_TAG_DONE, 0}};
    ZELT_XView* view = ZELT_AllocXView(plain);
    ASSERT_NE(view, nullptr);
    uint8_t* frame = view->ChunkyBuffer;

    // On without a palette: refused, nothing changes.
    const ZELT_TagItem onBare[] = {{ZELT_XV_MIX, 1}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_UpdateXView(view, onBare), 0u);
    EXPECT_EQ(view->XViewFlags, 0u);
    EXPECT_EQ(view->MixBuffer, nullptr);

    const ZELT_TagItem on[] = {
        {ZELT_XV_MIX, 1}, {ZELT_XV_PALETTE, ZELT_TagPtr(grey.palette)}, {ZELT_TAG_DONE, 0}};
    ASSERT_EQ(ZELT_UpdateXView(view, on), 1u);
    EXPECT_EQ(view->XViewFlags, ZELT_XVF_MIX);
    EXPECT_NE(view->MixBuffer, nullptr);
    EXPECT_NE(view->MixLUT, nullptr);
    EXPECT_EQ(view->ChunkyBuffer, frame);
    // Once on, an update without a palette keeps the table.
    EXPECT_EQ(ZELT_UpdateXView(view, onBare), 1u);
    EXPECT_NE(view->MixLUT, nullptr);

    // Dropping the table needs a palette to rebuild it.
    const ZELT_TagItem dropBare[] = {{ZELT_XV_DROPMIXLUT, 1}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_UpdateXView(view, dropBare), 0u);
    EXPECT_EQ(view->MixLUT, nullptr);
    const ZELT_TagItem drop[] = {
        {ZELT_XV_DROPMIXLUT, 1}, {ZELT_XV_PALETTE, ZELT_TagPtr(grey.palette)}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_UpdateXView(view, drop), 1u);
    EXPECT_NE(view->MixLUT, nullptr);

    const ZELT_TagItem off[] = {{ZELT_XV_MIX, 0}, {ZELT_TAG_DONE, 0}};
    ASSERT_EQ(ZELT_UpdateXView(view, off), 1u);
    EXPECT_EQ(view->XViewFlags, 0u);
    EXPECT_EQ(view->MixBuffer, nullptr);
    EXPECT_EQ(view->MixLUT, nullptr);
    ZELT_FreeXView(view);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

} // namespace
