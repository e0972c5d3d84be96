// Loading plain files, files that cannot be opened, the file hook and running out of memory.
#include "load_helpers.h"

#include "zelt/xpkpack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The hook loads like XPK_UnPackFile (names relative to the current directory, inside its data
// folder) and reports the plain length through its message.
TEST(FileHook, LoadsThroughTheHookAndStoresTheLength) {
    ASSERT_EQ(XPK_Init(), 1);
    EXPECT_NE(XpkBase, nullptr);
    ASSERT_EQ(FileHook.h_Entry, &LoadFileHook);

    const std::filesystem::path show = TmpPath("hook-show"), before = std::filesystem::current_path();
    std::filesystem::create_directories(show / "Data");
    std::vector<uint8_t> plain = RandomBytes(3000, 3);
    WriteFile((show / "Data/hook.xpk").string(), xpkpack::PackXpk(plain));
    std::filesystem::current_path(show);
    std::string name = "Data/hook.xpk";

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

    std::string missing = "Data/hook-missing";
    size = 12345;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZELT_CallHook(&FileHook, missing.data(), &size), 0u);
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStdout()), 2);
    EXPECT_EQ(size, 0u);

    // The hook's data names the file being read in a refusal.
    FileHook.h_Data = const_cast<char*>("Data/Scene.zelt");
    std::string outside = (show / "Data/hook.xpk").string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZELT_CallHook(&FileHook, outside.data(), &size), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Refused " + outside + " named by Data/Scene.zelt: an absolute path\n");
    FileHook.h_Data = nullptr;
    std::filesystem::current_path(before);

    XPK_Close();
    EXPECT_EQ(XpkBase, nullptr);
    XPK_Close();
}

// Names read from data files lead into the show's data folder only: anything else is refused
// with one line naming the file that names it, and nothing outside is opened.
TEST(FileHook, NamesFromDataFilesStayInsideTheDataFolder) {
    namespace fs = std::filesystem;
    const fs::path top = TmpPath("names"), show = top / "show", other = top / "other";
    fs::remove_all(top);
    fs::create_directories(show / "Data/sub");
    fs::create_directories(other);
    WriteFile((show / "Data/ok.raw").string(), {1, 2, 3});
    WriteFile((show / "Data/sub/deep.raw").string(), {4});
    WriteFile((show / "secret").string(), {9, 9});
    fs::create_symlink("ok.raw", show / "Data/inner");
    fs::create_symlink("../secret", show / "Data/secret-link");
    fs::create_symlink("/dev/zero", show / "Data/zero");
    fs::create_symlink("/etc/passwd", show / "Data/passwd");
    ASSERT_EQ(mkfifo((show / "Data/pipe").c_str(), 0644), 0);
    // A show whose data folder is itself a link to the data elsewhere.
    fs::create_symlink(show / "Data", other / "Data");

    const std::string absolute = (show / "Data/ok.raw").string();
    struct Case {
        const fs::path& show;
        std::string name;
        std::vector<uint8_t> loads; // empty: refused or not opened
        const char* why;            // the refusal, or null for the loader's own message
    };
    const Case cases[] = {
        {show, "Data/ok.raw", {1, 2, 3}, nullptr},
        {show, "./Data//sub/deep.raw", {4}, nullptr},
        {show, "Data/inner", {1, 2, 3}, nullptr},
        {other, "Data/ok.raw", {1, 2, 3}, nullptr},
        {show, "Data/../secret", {}, "a path through .."},
        {show, "Data/sub/../ok.raw", {}, "a path through .."},
        {show, "../../../../etc/passwd", {}, "a path through .."},
        {show, "/etc/passwd", {}, "an absolute path"},
        {show, "/proc/self/environ", {}, "an absolute path"},
        {show, absolute, {}, "an absolute path"},
        {show, "secret", {}, "outside the data folder"},
        {show, "Data", {}, "outside the data folder"},
        {show, "", {}, "outside the data folder"},
        {show, "Data/secret-link", {}, "a link out of the data folder"},
        {show, "Data/zero", {}, "a link out of the data folder"},
        {show, "Data/passwd", {}, "a link out of the data folder"},
        {show, "Data/missing", {}, nullptr},
        {show, "Data/pipe", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t live = ZELT_AllocLiveBlocks();
        testing::internal::CaptureStdout();
        auto* data = static_cast<uint8_t*>(
            XPK_UnPackDataFile(c.show.c_str(), c.name.c_str(), "Data/Scene.zelt"));
        const std::string printed = testing::internal::GetCapturedStdout();
        if (!c.loads.empty()) {
            ASSERT_NE(data, nullptr) << printed;
            EXPECT_EQ(std::vector<uint8_t>(data, data + FileSize), c.loads);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(FileSize, 0u);
            if (c.why) {
                EXPECT_EQ(printed, "Refused " + c.name + " named by Data/Scene.zelt: " + c.why + "\n");
                EXPECT_EQ(std::string(ZELT_LoadFault), c.name + " is refused: " + c.why);
            } else {
                EXPECT_EQ(printed.rfind("Can't open " + (c.show / c.name).string() + "\n", 0), 0u) << printed;
            }
        }
        ZELT_FreeVec(data);
        EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
    }
}

// A named pipe, a device or a directory in place of a data file is refused at once: the load
// must not wait for a writer that never comes (the child is killed if it does).
TEST(LoadPlain, FilesOtherThanRegularOnesAreRefusedWithoutWaiting) {
    const std::string pipe = TmpPath("pipe");
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    for (const std::string& name : {pipe, std::string("/dev/null"), std::string(ZELT_TEST_TMP)}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                alarm(10);
                testing::internal::CaptureStdout();
                void* data = XPK_UnPackFile(name.c_str());
                const std::string printed = testing::internal::GetCapturedStdout();
                std::_Exit(!data && printed.rfind("Can't open " + name + "\n", 0) == 0 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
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
