// The display-mode database.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "zelt/plat_video.h"

namespace {

TEST(Modes, EveryModeIsConsistent) {
    std::set<uint32_t> ids;
    // Guards against an empty or shortened table, with which the loop below would pass while
    // checking little.
    ASSERT_GT(PlatMode_Count(), 20u);
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        const PlatModeInfo* m = PlatMode_At(i);
        SCOPED_TRACE(m->ID);
        EXPECT_TRUE(ids.insert(m->ID).second) << "duplicate identifier";
        // Compares pointers: the lookup must return the table's own entry, not an equal copy. A
        // repeated identifier would also break this for one of the two entries.
        EXPECT_EQ(PlatMode_Find(m->ID), m);
        EXPECT_EQ(m->Rate, m->Family == PLAT_FAMILY_PAL ? 50u : 60u);
        EXPECT_EQ(m->Planar, m->Family != PLAT_FAMILY_CARD);
        // At one bit per pixel, a planar width divisible by 32 makes each plane row a whole number
        // of 32-bit words: 320 pixels are 40 bytes, or 10 words.
        EXPECT_EQ(m->Width % (m->Planar ? 32 : 16), 0);
        EXPECT_EQ(IsCyberModeID(m->ID), !m->Planar);
        PlatDimensionInfo dims{};
        // With a null handle the mode is chosen by the identifier in the last argument. The return
        // value is the number of bytes written, and a short record must stop the test before dims
        // is read.
        ASSERT_EQ(GetDisplayInfoData(nullptr, &dims, sizeof dims, PLAT_DTAG_DIMS, m->ID), 88u);
        // The maxima are inclusive: a mode 320 wide has MaxX 319.
        EXPECT_EQ(dims.Nominal.MaxX + 1, m->Width);
        EXPECT_EQ(dims.Nominal.MaxY + 1, m->Height);
        if (!m->Planar) {
            EXPECT_EQ(GetCyberIDAttr(PLAT_CYBRIDATTR_WIDTH, m->ID), uint32_t(m->Width));
            EXPECT_EQ(GetCyberIDAttr(PLAT_CYBRIDATTR_HEIGHT, m->ID), uint32_t(m->Height));
        }
    }
    // One past the last index gives null rather than a stale entry.
    EXPECT_EQ(PlatMode_At(PlatMode_Count()), nullptr);
}

TEST(Modes, TodaysScreensInEveryPresentation) {
    // A user finds the 4K sizes (16:9 and 16:10) whatever way the show is to be presented.
    for (uint32_t p = PLAT_PRESENT_WINDOW; p <= PLAT_PRESENT_SHARE; p++) {
        // The outer loop steps through the presentation constants as consecutive numbers, so one
        // added between its two ends is tested too.
        for (auto [w, h] : {std::pair{3840, 2160}, std::pair{3840, 2400}, std::pair{1920, 1080}}) {
            SCOPED_TRACE(::testing::Message() << PlatMode_PresentationName(p) << " " << w << "x" << h);
            PlatTagItem tags[] = {{PLAT_CYBRBIDTG_NominalWidth, uintptr_t(w)},
                                  {PLAT_CYBRBIDTG_NominalHeight, uintptr_t(h)},
                                  {PLAT_CYBRBIDTG_MonitorID, PlatMakeModeID(p, PLAT_FAMILY_CARD, 0)},
                                  {PLAT_TAG_DONE, 0}};
            // The query returns only an identifier, so it is looked up again to compare the real
            // size. The ASSERT below keeps a failed lookup from being dereferenced.
            const PlatModeInfo* m = PlatMode_Find(BestCModeIDTagList(tags));
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->Width, w);
            EXPECT_EQ(m->Height, h);
            // The same sizes exist under each presentation, so width and height alone would not
            // notice a mode taken from the wrong one.
            EXPECT_EQ(m->Presentation, p);
        }
    }
}

TEST(Modes, RecordQueries) {
    const uint32_t pal = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
    void* handle = FindDisplayInfo(pal);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(FindDisplayInfo(0x12345678u), nullptr);
    EXPECT_EQ(FindDisplayInfo(PLAT_INVALID_ID), nullptr);
    // Larger than both records asked for below, so only the size argument limits the copy.
    uint8_t buf[100];
    // Here the handle selects the mode, and the identifier argument is 0.
    EXPECT_EQ(GetDisplayInfoData(handle, buf, 56, PLAT_DTAG_DISP, 0), 56u);
    EXPECT_EQ(GetDisplayInfoData(handle, buf, 30, PLAT_DTAG_DIMS, 0), 30u); // truncated to the buffer
    // An unknown record tag yields 0 bytes, as does an unknown identifier without a handle on the
    // next line.
    EXPECT_EQ(GetDisplayInfoData(handle, buf, 100, 0x80002000u, 0), 0u);
    EXPECT_EQ(GetDisplayInfoData(nullptr, buf, 88, PLAT_DTAG_DIMS, 0x12345678u), 0u);
    PlatDisplayInfo disp{};
    GetDisplayInfoData(handle, &disp, sizeof disp, PLAT_DTAG_DISP, 0);
    EXPECT_EQ(disp.RefreshHz, 50u);
    EXPECT_EQ(disp.PropertyFlags, PLAT_DIPF_PLANAR);
    // The card query answers 0 for a planar mode, although that mode does have a width.
    EXPECT_EQ(GetCyberIDAttr(PLAT_CYBRIDATTR_WIDTH, pal), 0u);
}

TEST(Modes, BestModeStaysInTheMonitorPart) {
    // These helpers differ only in family. All use one presentation, so a result from another
    // family or presentation cannot equal the expected identifier.
    auto pal = [](uint32_t size) { return PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, size); };
    auto ntsc = [](uint32_t size) { return PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_NTSC, size); };
    auto card = [](uint32_t size) { return PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_CARD, size); };
    struct Case {
        uint32_t monitor;
        int32_t w, h;
        uint32_t want;
    } cases[] = {
        {pal(0), 640, 512, pal(3)},  // exact
        {pal(2), 320, 256, pal(0)},  // exact, whatever size the caller is in
        {pal(0), 400, 300, pal(3)},  // smallest that holds it
        {pal(0), 640, 300, pal(3)},
        {ntsc(0), 640, 512, ntsc(1)}, // none holds it: the largest
        {ntsc(1), 320, 256, ntsc(1)},
        {card(0), 640, 512, card(2)}, // 800x600 is the smallest that holds it
        {card(0), 1280, 1000, card(6)}, // 1280x1024: 1280x800 is too low
    };
    // Each family goes through its own query call with its own tags, but one table states the rule
    // for both: the smallest mode that holds the request, else the largest.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        uint32_t got;
        if (IsCyberModeID(c.monitor)) {
            // The mask drops the size part of the caller's mode, so only the monitor part
            // restricts the search. Starting from pal(2), a 320x256 request still finds pal(0).
            PlatTagItem tags[] = {{PLAT_CYBRBIDTG_Depth, 8}, {PLAT_CYBRBIDTG_NominalWidth, uintptr_t(c.w)},
                                  {PLAT_CYBRBIDTG_NominalHeight, uintptr_t(c.h)},
                                  {PLAT_CYBRBIDTG_MonitorID, c.monitor & PLAT_MONITOR_MASK},
                                  {PLAT_TAG_DONE, 0}};
            got = BestCModeIDTagList(tags);
        } else {
            PlatTagItem tags[] = {{PLAT_BIDTAG_NominalWidth, uintptr_t(c.w)},
                                  {PLAT_BIDTAG_NominalHeight, uintptr_t(c.h)},
                                  {PLAT_BIDTAG_Depth, 8},
                                  {PLAT_BIDTAG_MonitorID, c.monitor & PLAT_MONITOR_MASK},
                                  {PLAT_TAG_DONE, 0}};
            got = BestModeIDA(tags);
        }
        EXPECT_EQ(got, c.want) << std::hex << got;
    }
    // A monitor part that matches no mode gives the invalid identifier. This differs from the
    // 640x512 NTSC case above, where the monitor exists and its largest mode is returned.
    PlatTagItem none[] = {{PLAT_BIDTAG_MonitorID, 0x7F001000u}, {PLAT_TAG_DONE, 0}};
    EXPECT_EQ(BestModeIDA(none), PLAT_INVALID_ID);
}

} // namespace
