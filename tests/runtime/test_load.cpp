// Loading plain files, files that cannot be opened, the file hook and running out of memory.
#include "load_helpers.h"

#include "zelt/xpkpack.h"

#include <random>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

} // namespace

// Plain files come back as they are, with the spare bytes zero. Files in formats that
// libancient also recognises (PowerPacker, gzip, "XPK" without the "F") are not XPK files.
TEST(LoadPlain, ComesBackByteForByte) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"one", {0x42}},
        {"random", RandomBytes(70001, 7)},
        {"powerpacker", Bytes("PP20\x09\x0a\x0a\x0a then some text")},
        {"gzip", {0x1f, 0x8b, 0x08, 0x00, 1, 2, 3, 4, 5, 6}},
        {"almost-xpk", Bytes("XPK_ not a container")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = TmpPath(std::string("plain-") + c.name);
        WriteFile(path, c.bytes);
        uint64_t live = ZELT_AllocLiveBlocks();
        Load load = LoadCaptured(path);
        ASSERT_TRUE(load.ok) << load.printed;
        EXPECT_EQ(load.printed, "");
        EXPECT_EQ(load.fileSize, c.bytes.size());
        EXPECT_EQ(load.data, c.bytes);
        EXPECT_TRUE(load.spareZero);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
}

TEST(LoadPlain, CannotOpenPrintsExactlyTwoLines) {
    std::string expectedTail = std::string("\nGo to: ") + DataLocation + "\n";
    struct Case {
        std::string name, shown;
    };
    std::vector<Case> cases = {
        {TmpPath("no-such-file"), TmpPath("no-such-file")},
        {ZELT_TEST_TMP, ZELT_TEST_TMP}, // a directory is not a file to load
        {"", ""},
        {TmpPath("bell\x07name"), TmpPath("bell?name")}, // control characters are not printed
    };
    WriteFile(TmpPath("plain-ok"), {1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadCaptured(TmpPath("plain-ok")); // FileSize is 3 now
        uint64_t live = ZELT_AllocLiveBlocks();
        Load load = LoadCaptured(c.name);
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.printed, "Can't open " + c.shown + expectedTail);
        EXPECT_EQ(load.fileSize, 0u);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(XPK_UnPackFile(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open " + expectedTail);
}

TEST(LoadPlain, DataLocationSendsTheUserToTheGeneratedShows) {
    std::string where = DataLocation;
    EXPECT_NE(where.find("build/shows/"), std::string::npos) << where;
    EXPECT_NE(where.find("zelt-datagen"), std::string::npos) << where;
}

// The hook loads like XPK_UnPackFile and reports the plain length through its message.
TEST(FileHook, LoadsThroughTheHookAndStoresTheLength) {
    ASSERT_EQ(XPK_Init(), 1);
    EXPECT_NE(XpkBase, nullptr);
    ASSERT_EQ(FileHook.h_Entry, &LoadFileHook);

    std::vector<uint8_t> plain = RandomBytes(3000, 3);
    std::string packedPath = TmpPath("hook.xpk");
    WriteFile(packedPath, xpkpack::PackXpk(plain));
    std::string name = packedPath;

    uint32_t size = 12345;
    auto* data = ZELT_TagToPtr<uint8_t>(ZELT_CallHook(&FileHook, name.data(), &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, plain.size());
    EXPECT_EQ(FileSize, plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), data));
    ZELT_FreeVec(data);

    // Called as the scene reader may: null hook argument, null message.
    data = ZELT_TagToPtr<uint8_t>(LoadFileHook(nullptr, name.data(), nullptr));
    ASSERT_NE(data, nullptr);
    ZELT_FreeVec(data);

    std::string missing = TmpPath("hook-missing");
    size = 12345;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZELT_CallHook(&FileHook, missing.data(), &size), 0u);
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStdout()), 2);
    EXPECT_EQ(size, 0u);

    XPK_Close();
    EXPECT_EQ(XpkBase, nullptr);
    XPK_Close();
}

// Every allocation of a load may fail: the load prints "oops no mem", returns null and leaves
// nothing behind. A plain file needs one block, a packed file two (the image, the contents).
TEST(LoadPlain, OutOfMemoryLeavesNothingBehind) {
    std::vector<uint8_t> plain = RandomBytes(5000, 5);
    WriteFile(TmpPath("oom-plain"), plain);
    WriteFile(TmpPath("oom-packed"), xpkpack::PackXpk(plain));
    struct Case {
        const char* leaf;
        uint32_t failAt;
    };
    for (Case c : {Case{"oom-plain", 1}, Case{"oom-packed", 1}, Case{"oom-packed", 2}}) {
        SCOPED_TRACE(std::string(c.leaf) + " allocation " + std::to_string(c.failAt));
        uint64_t live = ZELT_AllocLiveBlocks();
        ZELT_AllocFailAfter(c.failAt);
        Load load = LoadCaptured(TmpPath(c.leaf));
        ZELT_AllocFailAfter(0);
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.printed, "oops no mem\n");
        EXPECT_EQ(load.fileSize, 0u);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
    // The countdown was used up: the next load succeeds.
    EXPECT_EQ(LoadCaptured(TmpPath("oom-packed")).data, plain);
}
