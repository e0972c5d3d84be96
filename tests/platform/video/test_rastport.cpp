// RastPort drawing: chunky writes, 8x8 text, and the indexed screenshot read back by libspng.
#include <gtest/gtest.h>
#include "scratch.h"

#include <spng.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zelt/plat_video.h"

namespace {

// Opens screens in the capture presentation, draws into them through the RastPort, and compares
// the result with values worked out in the test. The first two tests read pens straight back from
// the screen's bitmap, in both a card and a PAL mode. The last two let a frame pass and save a
// PNG, checking its contents or the reason it could not be written. PlatVideo_Init comes before
// any screen is opened, and each screen is closed by the test that opened it.
const uint32_t kCard = PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_CARD, 0);
const uint32_t kPal = PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_PAL, 0);

// The tag list ends at PLAT_TAG_DONE. Callers check the result for null before drawing and close
// the screen themselves.
PlatScreen* Open(uint32_t mode) {
    PlatTagItem tags[] = {{PLAT_SA_DisplayID, mode}, {PLAT_TAG_DONE, 0}};
    return OpenScreenTagList(tags);
}

TEST(RastPort, WritePixelArray8ClipsToTheBitmap) {
    ASSERT_TRUE(PlatVideo_Init(kCard));
    for (uint32_t mode : {kCard, kPal}) {
        SCOPED_TRACE(mode);
        PlatScreen* s = Open(mode);
        ASSERT_NE(s, nullptr);
        std::vector<uint8_t> block(20 * 10);
        // Values run from 1 to 200, so no source pixel equals the pen 0 expected outside the
        // block.
        for (size_t i = 0; i < block.size(); i++) block[i] = static_cast<uint8_t>(i + 1);
        // Hangs over the right and bottom edges by 10 x 5.
        int32_t x0 = 310, y0 = s->Height - 5;
        // The return value counts the pixels left after clipping. Source rows stay 20 apart
        // although only 10 pixels of each are drawn: the second row starts at block[20], pen 21.
        EXPECT_EQ(WritePixelArray8(&s->RastPort, x0, y0, x0 + 19, y0 + 9, block.data(), nullptr), 10 * 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 10; x++)
                EXPECT_EQ(PlatBitMap_GetPen(s->BitMap, x0 + x, y0 + y), block[size_t(y) * 20 + size_t(x)]);
        EXPECT_EQ(PlatBitMap_GetPen(s->BitMap, x0 - 1, y0), 0);
        // Columns -30 to -1 lie wholly off the left edge, so nothing is written.
        EXPECT_EQ(WritePixelArray8(&s->RastPort, -30, 0, -1, 0, block.data(), nullptr), 0);
        EXPECT_EQ(WritePixelArray8(&s->RastPort, 0, 0, 5, 0, nullptr, nullptr), 0);
        CloseScreen(s);
    }
}

TEST(RastPort, TextDrawsGlyphPixelsInThePenOnTheBaseline) {
    ASSERT_TRUE(PlatVideo_Init(kPal));
    for (uint32_t mode : {kCard, kPal}) {
        PlatScreen* s = Open(mode);
        ASSERT_NE(s, nullptr);
        PlatRastPort* rp = &s->RastPort;
        // Background of pen 3 everywhere, which JAM1 must keep.
        std::vector<uint8_t> bg(size_t(s->Width) * size_t(s->Height), 3);
        WritePixelArray8(rp, 0, 0, s->Width - 1, s->Height - 1, bg.data(), nullptr);
        SetAPen(rp, 200);
        SetDrMd(rp, PLAT_JAM1);
        Move(rp, 16, 20);
        Text(rp, "A 1", 3);
        // Three characters of 8 pixels move the pen position from 16 to 40.
        EXPECT_EQ(rp->cp_x, 16 + 24);
        // Move sets the baseline, not the top of the cell, so the first glyph row lies TxBaseline
        // rows above 20.
        const int top = 20 - rp->TxBaseline;
        int set = 0;
        for (int c = 0; c < 3; c++) {
            const uint8_t* glyph = PlatFont8x8[static_cast<uint8_t>("A 1"[c])];
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++) {
                    // The highest bit is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests
                    // 0x01.
                    bool on = glyph[y] & (0x80 >> x);
                    set += on;
                    EXPECT_EQ(PlatBitMap_GetPen(s->BitMap, 16 + c * 8 + x, top + y), on ? 200 : 3);
                }
        }
        // With a blank font the loop above would pass on background alone.
        EXPECT_GT(set, 10) << "the font has glyphs";
        for (int y = 0; y < 8; y++) EXPECT_EQ(PlatFont8x8[' '][y], 0);
        CloseScreen(s);
    }
}

TEST(RastPort, ScreenshotIsAnIndexedPngOfTheShownImage) {
    ASSERT_TRUE(PlatVideo_Init(kPal));
    PlatScreen* s = Open(kPal);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> pens(320 * 256);
    // Each row holds all 256 pens, and the next starts 193 further on (pixel 320 is 2241, pen
    // 193), so shifted or swapped rows show up.
    for (size_t i = 0; i < pens.size(); i++) pens[i] = static_cast<uint8_t>(i * 7 + i / 320);
    WritePixelArray8(&s->RastPort, 0, 0, 319, 255, pens.data(), nullptr);
    // One header word, three words for each of 256 colours, and a closing zero.
    std::vector<uint32_t> table(1 + 768 + 1, 0);
    // The count goes in the upper half and the first pen, 0, in the lower.
    table[0] = 256u << 16;
    for (uint32_t i = 0; i < 256; i++) {
        // Components are 32 bits wide with the 8-bit value in the top byte. Pen 40 gets red 40,
        // green 215 and blue 114.
        table[1 + 3 * i] = i << 24;
        table[2 + 3 * i] = (255 - i) << 24;
        table[3 + 3 * i] = (i ^ 0x5A) << 24;
    }
    LoadRGB32(&s->ViewPort, table.data());
    WaitTOF();
    std::string path = zelt_test::Scratch("shot.png").string();
    ASSERT_TRUE(PlatPresent_SaveScreenshot(path.c_str()));
    CloseScreen(s);

    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, f);
    spng_ihdr ihdr{};
    ASSERT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
    EXPECT_EQ(ihdr.width, 320u);
    EXPECT_EQ(ihdr.height, 256u);
    EXPECT_EQ(ihdr.color_type, SPNG_COLOR_TYPE_INDEXED);
    EXPECT_EQ(ihdr.bit_depth, 8);
    spng_plte plte{};
    ASSERT_EQ(spng_get_plte(ctx, &plte), 0);
    ASSERT_EQ(plte.n_entries, 256u);
    EXPECT_EQ(plte.entries[40].red, 40);
    EXPECT_EQ(plte.entries[40].green, 215);
    EXPECT_EQ(plte.entries[40].blue, 40 ^ 0x5A);
    // Decoded as raw pens: the PNG keeps the indices.
    std::vector<uint8_t> back(320 * 256);
    // SPNG_FMT_PNG keeps the file's own format, here one byte per pixel, so the buffer is exactly
    // 320 * 256 bytes.
    ASSERT_EQ(spng_decode_image(ctx, back.data(), back.size(), SPNG_FMT_PNG, 0), 0);
    EXPECT_EQ(back, pens);
    spng_ctx_free(ctx);
    std::fclose(f);
    PlatVideo_Shutdown();
}

// A screenshot that cannot be written says why and leaves no file: a folder that cannot be
// written into, a full disk (/dev/full, which must stay as it is), and a file cut short by the
// file size limit. Each case runs in a child, which may give up root first; F12's own line in
// the read-only folder names the file and the reason.
TEST(RastPort, ScreenshotThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
    ASSERT_TRUE(PlatVideo_Init(kPal));
    PlatScreen* s = Open(kPal);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> pens(320 * 256);
    // The saved file has to exceed 1000 bytes for the size limit case to fail, so the picture
    // varies from pixel to pixel.
    for (size_t i = 0; i < pens.size(); i++) pens[i] = static_cast<uint8_t>(i * 13 + i / 7);
    WritePixelArray8(&s->RastPort, 0, 0, 319, 255, pens.data(), nullptr);
    WaitTOF();
    const std::string folder = zelt_test::Scratch("read-only").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    struct Case {
        const char* what;
        std::string path; // empty: F12's next free name in the read-only folder
        const char* reason;
        void (*limit)();
    };
    const Case cases[] = {
        {"read-only folder", folder + "/shot.png", std::strerror(EACCES),
         [] {
             // Root writes anywhere: the case runs as nobody.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
         }},
        {"F12 in a read-only folder", "", std::strerror(EACCES),
         [] {
             // The group goes first, since after setuid the process may no longer change it.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
         }},
        {"full disk", "/dev/full", std::strerror(ENOSPC), [] {}},
        {"file size limit", zelt_test::Scratch("cut.png").string(), std::strerror(EFBIG),
         [] {
             // The signal's default action would kill the child. Ignored, it lets the write fail
             // with EFBIG instead.
             signal(SIGXFSZ, SIG_IGN);
             const rlimit small{1000, 1000};
             if (setrlimit(RLIMIT_FSIZE, &small) != 0) std::_Exit(3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // True only for paths that start with the scratch folder, so the empty F12 path is left
        // out too.
        const bool scratch = c.path.rfind(zelt_test::ScratchDir().string(), 0) == 0; // never /dev/full
        if (scratch) std::remove(c.path.c_str());
        // The limits, user change and chdir stay in the child. Its exit code tells the outcome: 0
        // as expected, 3 setup failed, 4 the save claimed success, 5 wrong reason or message.
        EXPECT_EXIT(
            {
                c.limit();
                if (c.path.empty()) {
                    if (chdir(folder.c_str()) != 0) std::_Exit(3);
                    testing::internal::CaptureStdout();
                    const bool saved = PlatPresent_SaveNextScreenshot();
                    const std::string printed = testing::internal::GetCapturedStdout();
                    const std::string want = "Screenshot not saved: " + folder + "/screenshot-0001.png (" +
                                             c.reason + ")\n";
                    // Standard output was captured, so the text is repeated on stderr, which gtest
                    // shows if the case fails.
                    std::fprintf(stderr, "%s", printed.c_str());
                    std::_Exit(saved ? 4 : printed != want ? 5 : 0);
                }
                const char* why = nullptr;
                const bool saved = PlatPresent_SaveScreenshot(c.path.c_str(), &why);
                std::_Exit(saved ? 4 : !why || std::string(why) != c.reason ? 5 : 0);
            },
            testing::ExitedWithCode(0), "");
        if (scratch) {
            EXPECT_FALSE(std::filesystem::exists(c.path));
        }
    }
    // Covers the F12 case as well, which has no path of its own to look up.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    struct stat full;
    ASSERT_EQ(stat("/dev/full", &full), 0);
    // Cleaning up after the failed save must not have removed or replaced the device.
    EXPECT_TRUE(S_ISCHR(full.st_mode));
    chmod(folder.c_str(), 0755);
    CloseScreen(s);
    PlatVideo_Shutdown();
}

} // namespace
