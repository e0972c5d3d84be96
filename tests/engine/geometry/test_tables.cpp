// Projection tables: perspective factors, environment correction and arc-sine spacing.
#include "zelt/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Tables : ::testing::Test {
    void TearDown() override {
        ZELT_FreePerspectiveTable();
        ZELT_FreeArcSineTable();
    }
};

TEST_F(Tables, PerspectiveAt40DegreesAnd320Pixels) {
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 64000), 1u);
    ASSERT_NE(ZELT_PerspectiveTable, nullptr);
    EXPECT_EQ(ZELT_AngleOfView, 40);
    EXPECT_EQ(ZELT_PTPrecisionDecrese, 439);
    // The far-plane index of the programs (64000) lies inside the table.
    ASSERT_EQ(ZELT_PerspectiveTableSize, 64001);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ZELT_PerspectiveTable[i], 0x1500u) << i;
    EXPECT_LT(ZELT_PerspectiveTable[20], 0x1500u);
    EXPECT_EQ(ZELT_PerspectiveTable[438], 256u);
    EXPECT_EQ(ZELT_PerspectiveTable[439], 65475u);
    EXPECT_EQ(ZELT_PerspectiveTable[63999], 450u);
    EXPECT_EQ(ZELT_PerspectiveTable[64000], 450u); // K / 64001 = 450.1

    // Each entry against the formula computed independently in long double.
    const long double k = std::floor(320.0L * 65536.0L / std::tan(40.0L * M_PIl / 360.0L) / 2.0L);
    for (uint32_t i = 0; i < 64001; i += 97) {
        uint64_t v = static_cast<uint64_t>(k) / (i + 1);
        if (v > 0xFFFF) v = std::min<uint64_t>(v >> 8, 0x1500);
        ASSERT_EQ(ZELT_PerspectiveTable[i], v) << i;
    }
}

TEST_F(Tables, PerspectiveAtEveryScreenWidth) {
    // From 320 to 3840 pixels: the focal length fits the 32-bit table, the entries follow the
    // formula, and the offsets they project to (8 fraction bits below ZELT_PTPrecisionDecrese,
    // 16 from it on) agree with the focal length divided by the depth, at every depth up to the
    // programs' far plane.
    for (uint32_t width : {320u, 640u, 729u, 1001u, 1920u, 3456u, 3840u}) {
        SCOPED_TRACE(width);
        ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, width, 64000), 1u);
        ASSERT_EQ(ZELT_PerspectiveTableSize, 64001);
        const long double k =
            std::floor(width * 65536.0L / std::tan(40.0L * M_PIl / 360.0L) / 2.0L);
        ASSERT_LT(k, 4294967296.0L);
        EXPECT_EQ(ZELT_PTPrecisionDecrese, static_cast<int32_t>(static_cast<uint64_t>(k) / 0xFFFF));
        constexpr int32_t c = 1000; // a view coordinate
        for (int32_t z = 1; z <= 64000; ++z) {
            const uint32_t entry = ZELT_PerspectiveTable[z];
            uint64_t v = static_cast<uint64_t>(k) / (z + 1);
            if (v > 0xFFFF) v = std::min<uint64_t>(v >> 8, 0x1500);
            ASSERT_EQ(entry, v) << z;
            if (entry == 0x1500) continue; // the closest depths share the largest factor
            const int shift = z < ZELT_PTPrecisionDecrese ? 8 : 16;
            const int64_t offset = (int64_t{c} * entry) >> shift;
            const long double exact = c * k / 65536.0L / (z + 1);
            ASSERT_NEAR(static_cast<long double>(offset), exact, 1.0L + exact / 256.0L) << z;
        }
        // The correction table spans more than half of the widest screen on either side.
        const int32_t* corr = ZELT_EnvCorrectionTable + ZELT_ENVCORRECTION_CENTRE;
        EXPECT_LT(static_cast<int32_t>(width / 2), ZELT_ENVCORRECTION_CENTRE);
        EXPECT_NEAR(corr[-static_cast<int32_t>(width / 2)], 100, 1);
    }
}

TEST_F(Tables, EnvironmentCorrection) {
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 1000), 1u);
    const int32_t* c = ZELT_EnvCorrectionTable + ZELT_ENVCORRECTION_CENTRE;
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[-160], 100);
    EXPECT_EQ(c[160], -100);
    EXPECT_EQ(c[1], 0);  // -0.625 truncates towards zero
    EXPECT_EQ(c[-2], 1); // 1.25
    EXPECT_EQ(c[-16384], 10240);
    EXPECT_EQ(ZELT_EnvCorrectionTable[ZELT_ENVCORRECTION_SIZE - 1], -10239); // -10239.375
}

TEST_F(Tables, SecondCallRefillsAndGrows) {
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 1000), 1u);
    const int32_t* correction = ZELT_EnvCorrectionTable;
    const uint64_t live = ZELT_AllocLiveBlocks();
    // A smaller request refills the same tables.
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(60, 640, 500), 1u);
    EXPECT_EQ(ZELT_EnvCorrectionTable, correction);
    EXPECT_EQ(ZELT_PerspectiveTableSize, 1001);
    EXPECT_EQ(ZELT_AngleOfView, 60);
    EXPECT_EQ(ZELT_EnvCorrectionTable[ZELT_ENVCORRECTION_CENTRE - 320], 100);
    // A larger one replaces the perspective table instead of writing past it.
    ASSERT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 64000), 1u);
    EXPECT_EQ(ZELT_PerspectiveTableSize, 64001);
    EXPECT_EQ(ZELT_PerspectiveTable[63999], 450u);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);

    ZELT_FreePerspectiveTable();
    EXPECT_EQ(ZELT_PerspectiveTable, nullptr);
    EXPECT_EQ(ZELT_EnvCorrectionTable, nullptr);
    EXPECT_EQ(ZELT_PerspectiveTableSize, 0);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live - 2);
}

TEST_F(Tables, AllocationFailureKeepsTheOldTables) {
    ZELT_AllocFailAfter(1);
    EXPECT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 100), 0u);
    EXPECT_EQ(ZELT_PerspectiveTable, nullptr);
    ZELT_AllocFailAfter(2); // the correction table fails: the new perspective table goes again
    const uint64_t live = ZELT_AllocLiveBlocks();
    EXPECT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 100), 0u);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    EXPECT_EQ(ZELT_PerspectiveTable, nullptr);
    ZELT_AllocFailAfter(0);

    EXPECT_EQ(ZELT_PrecalcPerspectiveTable(40, 320, 0), 0u);
    EXPECT_EQ(ZELT_PrecalcPerspectiveTable(40, 0, 100), 0u);

    ASSERT_EQ(ZELT_PrecalcArcSineTable(), 1u);
    const int32_t* arcSine = ZELT_ArcSineTable;
    ZELT_AllocFailAfter(1);
    EXPECT_EQ(ZELT_PrecalcArcSineTable(), 0u);
    ZELT_AllocFailAfter(0);
    EXPECT_EQ(ZELT_ArcSineTable, arcSine);
}

TEST_F(Tables, ArcSine) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    ASSERT_EQ(ZELT_PrecalcArcSineTable(), 1u);
    ASSERT_EQ(ZELT_PrecalcArcSineTable(), 1u); // the second table replaces the first
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live + 1);
    const int32_t* t = ZELT_ArcSineTable;
    EXPECT_EQ(t[128], 127);
    EXPECT_EQ(t[0], 196);
    EXPECT_EQ(t[255], 58);
    for (int i = 1; i < 256; ++i) EXPECT_LE(t[i], t[i - 1]) << i; // falls as the component grows
    ZELT_FreeArcSineTable();
    EXPECT_EQ(ZELT_ArcSineTable, nullptr);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

} // namespace
