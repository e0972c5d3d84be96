// Which credits bitmap the title scene shows at each moment.
#include <gtest/gtest.h>

#include "zelt/credits.h"

namespace {

constexpr uint32_t Second = 709379;

TEST(Credits, ChangeEveryFourSecondsInTheShowsOrder) {
    const int32_t order[ZELT_CREDITS_COUNT] = {0, 2, 1, 5, 3, 4, 6, 7, 8, 9};
    for (uint32_t s = 0; s < ZELT_CREDITS_SECONDS; s++) {
        SCOPED_TRACE(s);
        // The first and last tick of each second are tried: for s = 3 ticks 2128137 and 2837515
        // give order[0], and one tick later order[1], bitmap 2, begins.
        EXPECT_EQ(CreditsIndex(s * Second), order[s / 4]);
        EXPECT_EQ(CreditsIndex((s + 1) * Second - 1), order[s / 4]);
    }
}

TEST(Credits, ALongerSceneKeepsTheLastBitmap) {
    for (uint32_t t : {40 * Second, 40 * Second + 1, 100 * Second, 0xFFFFFFFFu})
        EXPECT_EQ(CreditsIndex(t), 9);
}

} // namespace
