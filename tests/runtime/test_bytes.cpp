// Byte and string routines.
#include "zelt/files.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Bytes, StrcmpAnswersZeroOnlyForEqualStrings) {
    struct Case {
        const char* a;
        const char* b;
        int32_t expected;
    };
    const Case cases[] = {
        {"Data/scene.zelt", "Data/scene.zelt", 0},
        {"", "", 0},
        {"Data/scene.zelt", "Data/scene.zelx", 1}, // last character
        {"Data/scene", "Data/scene.zelt", 1},      // a prefix
        {"Data/scene.zelt", "Data/scene", 1},
        {"b", "a", 1}, // no ordering: either way round is 1
        {"a", "b", 1},
        {"\xff", "\x01", 1},
    };
    // Each pair gives 0 or 1 whatever its order, so callers can test for equality but cannot sort
    // by the result.
    for (const Case& c : cases) EXPECT_EQ(strcmp_(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(Bytes, StrlenAndStrcpyStopAtTheTerminator) {
    char dest[8];
    std::memset(dest, 'x', sizeof dest);
    strcpy_(dest, "abc");
    // Exactly four bytes are written, the terminator included, and the x filler behind them stays.
    EXPECT_EQ(std::memcmp(dest, "abc\0xxxx", 8), 0);
    EXPECT_EQ(strlen_(dest), 3);
    EXPECT_EQ(strlen_(""), 0);
    strcpy_(dest, "");
    // Copying an empty string writes the terminator alone, so the b and c of the earlier copy are
    // still there.
    EXPECT_EQ(std::memcmp(dest, "\0bc\0xxxx", 8), 0);
}

TEST(Bytes, MemsetAndMemcpyCountsAndForwardOverlap) {
    uint8_t buf[10];
    // Zero and negative counts must write nothing; a negative count taken as unsigned would run
    // far past the ten bytes.
    for (int32_t count : {0, -1, -100000}) {
        std::memset(buf, 7, sizeof buf);
        memset_(buf, 1, count);
        memcpy_(buf, "abcdefghij", count);
        for (uint8_t b : buf) EXPECT_EQ(b, 7) << count;
    }
    // The fifth byte still holds the 7 left by the loop, which shows that the fill ends after
    // four.
    memset_(buf, 0x1FF, 4); // the low 8 bits
    EXPECT_EQ(std::memcmp(buf, "\xff\xff\xff\xff\x07", 5), 0);

    // Forward, one byte at a time: a destination one byte above the source repeats byte 0.
    uint8_t pattern[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    memcpy_(pattern + 1, pattern, 7);
    EXPECT_EQ(std::memcmp(pattern, "aaaaaaaa", 8), 0);
    uint8_t down[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    // With the source two bytes above, a forward copy reads each byte before overwriting it, so c
    // to h move down intact and the last two places keep g and h.
    memcpy_(down, down + 2, 6);
    EXPECT_EQ(std::memcmp(down, "cdefghgh", 8), 0);
}
