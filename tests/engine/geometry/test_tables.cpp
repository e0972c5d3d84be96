// Projection tables: perspective factors, environment correction and arc-sine spacing.
#include "zelt/view.h"

#include <gtest/gtest.h>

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
