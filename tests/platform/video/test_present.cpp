// What the presenter shows at each video frame, read back in the capture presentation: the
// front screen's pens through the palette of that frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include <SDL.h>

#include "zelt/plat_video.h"

namespace {

const uint32_t kCardMode = PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_CARD, 0);  // 320x240
const uint32_t kPalMode = PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_PAL, 0);    // 320x256
const uint32_t kPalHires = PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_PAL, 3);   // 640x512

// A LoadRGB32 table of 256 colours, colour i = f(i) as 0xRRGGBB.
std::vector<uint32_t> Table(uint32_t (*f)(int)) {
    std::vector<uint32_t> t(1 + 3 * 256 + 1, 0);
    t[0] = 256u << 16;
    for (int i = 0; i < 256; i++) {
        uint32_t c = f(i);
        t[1 + 3 * i] = (c >> 16 & 0xFF) * 0x01010101u;
        t[2 + 3 * i] = (c >> 8 & 0xFF) * 0x01010101u;
        t[3 + 3 * i] = (c & 0xFF) * 0x01010101u;
    }
    return t;
}

PlatScreen* Open(uint32_t mode, const uint32_t* colours) {
    PlatTagItem tags[] = {{PLAT_SA_DisplayID, mode},
                          {PLAT_SA_Depth, 8},
                          {PLAT_SA_Colors32, reinterpret_cast<uintptr_t>(colours)},
                          {PLAT_TAG_DONE, 0}};
    return OpenScreenTagList(tags);
}

struct PresentTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(PlatVideo_Init(kCardMode)); }
    void TearDown() override { PlatVideo_Shutdown(); }
};

TEST_F(PresentTest, ShowsThePensThroughThePaletteOfTheFrame) {
    auto grey = Table([](int i) { return uint32_t(i) * 0x010101u; });
    auto red = Table([](int i) { return uint32_t(i) << 16; });
    PlatScreen* s = Open(kCardMode, grey.data());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Width, 320);
    ASSERT_EQ(s->Height, 240);
    std::vector<uint8_t> pens(320 * 240);
    std::mt19937 rng(1);
    for (uint8_t& p : pens) p = static_cast<uint8_t>(rng());
    PlatRastPort* rp = &s->RastPort;
    EXPECT_EQ(WritePixelArray8(rp, 0, 0, 319, 239, pens.data(), nullptr), 320 * 240);

    WaitTOF(); // frame k
    const PlatFrameImage* im = PlatPresent_LastImage();
    const uint64_t k = im->Frame;
    ASSERT_EQ(im->Width, 320);
    ASSERT_EQ(im->Height, 240);
    EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + pens.size()), pens);
    EXPECT_EQ(im->Palette[200], 0xC8C8C8u);

    LoadRGB32(&s->ViewPort, red.data()); // loaded during frame k
    EXPECT_EQ(PlatPresent_LastImage()->Palette[200], 0xC8C8C8u);
    WaitTOF(); // shows from frame k + 1
    im = PlatPresent_LastImage();
    EXPECT_EQ(im->Frame, k + 1);
    EXPECT_EQ(im->Palette[200], 0xC80000u);
    EXPECT_EQ(im->Palette[0], 0u);
    CloseScreen(s);
}

TEST_F(PresentTest, LoadRGB32TakesPartialTablesAndRuns) {
    PlatScreen* s = Open(kCardMode, nullptr);
    ASSERT_NE(s, nullptr);
    // Two runs: pens 10..11, then pen 250; the rest stays black.
    const uint32_t table[] = {2u << 16 | 10, 0xFF000000u, 0, 0, 0, 0x80000000u, 0,
                              1u << 16 | 250, 0, 0, 0x12345678u, 0};
    LoadRGB32(&s->ViewPort, table);
    WaitTOF();
    const uint32_t* pal = PlatPresent_LastImage()->Palette;
    EXPECT_EQ(pal[10], 0xFF0000u);
    EXPECT_EQ(pal[11], 0x008000u);
    EXPECT_EQ(pal[250], 0x000012u);
    EXPECT_EQ(pal[9], 0u);
    CloseScreen(s);
}

TEST_F(PresentTest, NewestScreenIsInFrontAndClosingUncoversTheOneBelow) {
    auto grey = Table([](int i) { return uint32_t(i) * 0x010101u; });
    auto blue = Table([](int i) { return uint32_t(i); });
    PlatScreen* back = Open(kCardMode, grey.data());
    ASSERT_NE(back, nullptr);
    std::vector<uint8_t> ramp(320 * 240);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<uint8_t>(i);
    WritePixelArray8(&back->RastPort, 0, 0, 319, 239, ramp.data(), nullptr);
    PlatScreen* front = Open(PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_CARD, 1), blue.data());
    ASSERT_NE(front, nullptr);
    WaitTOF();
    EXPECT_EQ(PlatPresent_LastImage()->Width, 640);
    EXPECT_EQ(PlatPresent_LastImage()->Pens[5], 0);
    EXPECT_EQ(PlatPresent_LastImage()->Palette[7], 7u);
    CloseScreen(front);
    WaitTOF();
    const PlatFrameImage* im = PlatPresent_LastImage();
    EXPECT_EQ(im->Width, 320);
    EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + ramp.size()), ramp);
    EXPECT_EQ(im->Palette[7], 0x070707u);
    CloseScreen(back);
    WaitTOF();
    EXPECT_EQ(PlatPresent_LastImage()->Width, 0);
}

TEST_F(PresentTest, PlanarScreenBuffersShowFromTheNextFrame) {
    ASSERT_TRUE(PlatVideo_Init(kPalMode));
    PlatScreen* s = Open(kPalMode, nullptr);
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->BitMap->Flags & PLAT_BMF_CHUNKY);
    EXPECT_EQ(s->BitMap->BytesPerRow, 40);
    PlatScreenBuffer* sb[3] = {AllocScreenBuffer(s, nullptr, PLAT_SB_SCREEN_BITMAP),
                               AllocScreenBuffer(s, nullptr, 0), AllocScreenBuffer(s, nullptr, 0)};
    for (auto* b : sb) ASSERT_NE(b, nullptr);
    EXPECT_EQ(sb[0]->sb_BitMap, s->BitMap);
    // Each buffer holds a pattern of its own, written as pens into its planes.
    std::mt19937 rng(7);
    std::vector<uint8_t> pattern[3];
    for (int b = 0; b < 3; b++) {
        pattern[b].resize(320 * 256);
        for (uint8_t& p : pattern[b]) p = static_cast<uint8_t>(rng());
        PlatRastPort rp{};
        rp.BitMap = sb[b]->sb_BitMap;
        WritePixelArray8(&rp, 0, 0, 319, 255, pattern[b].data(), nullptr);
    }
    for (int b : {1, 2, 0, 1}) {
        const uint64_t before = PlatClock_FrameCount();
        ChangeScreenBuffer(s, sb[b]); // on the virtual clock the showing frame passes at once
        const PlatFrameImage* im = PlatPresent_LastImage();
        EXPECT_EQ(im->Frame, before + 1);
        ASSERT_EQ(im->Width, 320);
        EXPECT_EQ(std::vector<uint8_t>(im->Pens, im->Pens + 320 * 256), pattern[b]) << "buffer " << b;
    }
    for (auto* b : sb) FreeScreenBuffer(s, b);
    CloseScreen(s);
}

// The presenter's planes-to-pens against pixel-by-pixel reads, for widths that are and are not
// multiples of 32 and for patterns that catch a swapped plane or bit.
TEST_F(PresentTest, PlanesToPensMatchesBitByBitRead) {
    ASSERT_TRUE(PlatVideo_Init(kPalHires));
    PlatScreen* s = Open(kPalHires, nullptr);
    ASSERT_NE(s, nullptr);
    std::mt19937 rng(3);
    const char* names[] = {"random", "one bit", "all ones", "ramp"};
    for (int kind = 0; kind < 4; kind++) {
        SCOPED_TRACE(names[kind]);
        for (int y = 0; y < 512; y++) {
            for (int x = 0; x < 640; x++) {
                uint8_t pen = kind == 0   ? static_cast<uint8_t>(rng())
                              : kind == 1 ? static_cast<uint8_t>(1u << ((x + y) & 7))
                              : kind == 2 ? 0xFF
                                          : static_cast<uint8_t>(x);
                // Set plane bits directly, bit 7 = leftmost pixel.
                for (int p = 0; p < 8; p++) {
                    uint8_t& byte = s->BitMap->Planes[p][y * s->BitMap->BytesPerRow + x / 8];
                    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                    byte = static_cast<uint8_t>((pen >> p) & 1 ? byte | bit : byte & ~bit);
                }
            }
        }
        WaitTOF();
        const PlatFrameImage* im = PlatPresent_LastImage();
        int wrong = 0;
        for (int y = 0; y < 512; y++)
            for (int x = 0; x < 640; x++)
                wrong += im->Pens[y * 640 + x] != PlatBitMap_GetPen(s->BitMap, x, y);
        EXPECT_EQ(wrong, 0);
    }
    CloseScreen(s);
}

void KeepImage(void* user, const PlatFrameImage* image) {
    static_cast<std::vector<uint64_t>*>(user)->push_back(image->Frame);
}

TEST_F(PresentTest, CaptureListenerGetsEveryFrameBenchmarkShowsNothing) {
    std::vector<uint64_t> frames;
    PlatPresent_SetImageListener(KeepImage, &frames);
    PlatScreen* s = Open(kCardMode, nullptr);
    for (int i = 0; i < 5; i++) WaitTOF();
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    CloseScreen(s);
    ASSERT_TRUE(PlatVideo_Init(PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_CARD, 0)));
    frames.clear();
    s = Open(PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_CARD, 0), nullptr);
    ASSERT_NE(s, nullptr);
    WaitTOF();
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(PlatPresent_HasWindow());
    PlatPresent_SetImageListener(nullptr, nullptr);
    CloseScreen(s);
}

// Where the picture goes in the output, centred with its shape kept: integer takes the largest
// whole multiple of the width that fits (below 1x the largest size that fits), fit fills the
// output in one direction.
TEST(PresentPlace, Table) {
    constexpr uint32_t I = PLAT_SCALE_INTEGER, F = PLAT_SCALE_FIT;
    struct Case {
        int32_t w, h, aw, ah, ow, oh;
        uint32_t scaling;
        PlatRect want;
    } cases[] = {
        {320, 240, 320, 240, 1280, 720, I, {160, 0, 960, 720}},    // 3x, bars left and right
        {320, 200, 320, 200, 1920, 1080, I, {160, 40, 1600, 1000}}, // 5x: 6x is too high
        {320, 256, 4, 3, 1280, 1024, I, {0, 32, 1280, 960}},       // 4x wide, 4:3
        {320, 256, 4, 3, 960, 720, I, {0, 0, 960, 720}},
        {640, 512, 4, 3, 500, 500, I, {0, 62, 500, 375}},          // smaller than the image
        {1920, 1200, 1920, 1200, 1000, 1000, I, {0, 187, 1000, 625}},
        {320, 200, 320, 200, 0, 100, I, {0, 0, 0, 0}},
        {320, 200, 320, 200, 1920, 1080, F, {96, 0, 1728, 1080}},  // fills the height
        {320, 256, 4, 3, 1920, 1080, F, {240, 0, 1440, 1080}},     // 4:3 on 16:9: 75 % of it
        {320, 256, 4, 3, 1920, 1080, I, {320, 60, 1280, 960}},     // 59 % with whole multiples
        {1920, 1080, 1920, 1080, 1280, 1024, F, {0, 152, 1280, 720}}, // fills the width
        {320, 240, 320, 240, 960, 720, F, {0, 0, 960, 720}},       // a whole multiple either way
        {320, 200, 320, 200, 1000, 700, PLAT_SCALE_DEFAULT, {0, 37, 1000, 625}}, // default: fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " in " << c.ow << "x" << c.oh
                                          << " " << PlatPresent_ScalingName(c.scaling));
        PlatRect r = PlatPresent_PlaceImage(c.w, c.h, c.aw, c.ah, c.ow, c.oh, c.scaling);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(PresentPlace, ScalingSettingAndNames) {
    EXPECT_EQ(PlatPresent_Scaling(), uint32_t(PLAT_SCALE_FIT));
    uint32_t s = 0;
    ASSERT_TRUE(PlatPresent_ScalingFromName("integer", &s));
    PlatPresent_SetScaling(s);
    EXPECT_EQ(PlatPresent_Scaling(), uint32_t(PLAT_SCALE_INTEGER));
    EXPECT_STREQ(PlatPresent_ScalingName(PlatPresent_Scaling()), "integer");
    ASSERT_TRUE(PlatPresent_ScalingFromName("fit", &s));
    EXPECT_EQ(s, uint32_t(PLAT_SCALE_FIT));
    EXPECT_FALSE(PlatPresent_ScalingFromName("Fit", &s));
    EXPECT_FALSE(PlatPresent_ScalingFromName("", &s));
    EXPECT_FALSE(PlatPresent_ScalingFromName(nullptr, &s));
    PlatPresent_SetScaling(77); // unknown: back to the default
    EXPECT_EQ(PlatPresent_Scaling(), uint32_t(PLAT_SCALE_FIT));
    PlatPresent_SetScaling(PLAT_SCALE_DEFAULT);
}

// The size a window opens at: the largest whole multiple of the mode's shape inside the usable
// desktop, else the largest size of the shape that fits.
TEST(PresentPlace, WindowSizeNeverLargerThanTheDesktop) {
    auto mode = [](uint32_t family, uint32_t size) {
        return PlatMode_Find(PlatMakeModeID(PLAT_PRESENT_WINDOW, family, size));
    };
    struct Case {
        const PlatModeInfo* mode;
        int32_t dw, dh;
        PlatSize want;
    } cases[] = {
        {mode(PLAT_FAMILY_PAL, 0), 1920, 1080, {1280, 960}}, // 320x256 shown 4:3: 4x
        {mode(PLAT_FAMILY_PAL, 0), 1280, 720, {960, 720}},
        {mode(PLAT_FAMILY_PAL, 1), 1920, 1080, {1280, 960}}, // 640x256 shown 4:3: 2x
        {mode(PLAT_FAMILY_CARD, 1), 1920, 1080, {1280, 960}}, // 640x480
        {mode(PLAT_FAMILY_CARD, 11), 1920, 1080, {1920, 1080}},
        {mode(PLAT_FAMILY_CARD, 11), 1920, 1050, {1866, 1050}}, // a panel takes 30 rows
        {mode(PLAT_FAMILY_CARD, 14), 1920, 1080, {1728, 1080}}, // 2560x1600
        {mode(PLAT_FAMILY_CARD, 17), 1280, 720, {1152, 720}},   // 3840x2400
        {mode(PLAT_FAMILY_CARD, 16), 1280, 1024, {1280, 720}},  // 3840x2160
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.mode, nullptr);
        SCOPED_TRACE(::testing::Message() << c.mode->Width << "x" << c.mode->Height << " on "
                                          << c.dw << "x" << c.dh);
        const PlatSize got = PlatPresent_WindowSize(c.mode, c.dw, c.dh);
        EXPECT_EQ(got.w, c.want.w);
        EXPECT_EQ(got.h, c.want.h);
    }
    // Every mode on both test desktops: inside the desktop.
    for (size_t i = 0; i < PlatMode_Count(); i++)
        for (auto [dw, dh] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
            const PlatSize got = PlatPresent_WindowSize(PlatMode_At(i), dw, dh);
            EXPECT_TRUE(got.w > 0 && got.h > 0 && got.w <= dw && got.h <= dh) << i;
        }
}

// Real time that moves only when the clock sleeps, so the frames a wait advances do not depend
// on how busy the machine is (a late wait on the real clock rightly skips to a later frame).
uint64_t g_fake_now = 1000000000ull;
uint64_t FakeNow(void*) { return g_fake_now; }
void FakeSleep(void*, uint64_t ns) {
    if (ns > g_fake_now) g_fake_now = ns;
}

// The window presentation on SDL's dummy video driver: a window opens with the first screen
// and shows it at once (its initial colours, before any wait), the keys of the desktop are
// honoured, and it closes with the last screen.
TEST(PresentWindow, KeysAndWindowLifetime) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    struct FakeClock {
        FakeClock() {
            const PlatTimeSource fake{FakeNow, FakeSleep, nullptr};
            PlatClock_SetTimeSource(&fake);
        }
        ~FakeClock() { PlatClock_SetTimeSource(nullptr); }
    } fake_clock;
    const uint32_t mode = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_NTSC, 0);
    ASSERT_TRUE(PlatVideo_Init(mode));
    EXPECT_FALSE(PlatClock_IsVirtual());
    EXPECT_EQ(PlatClock_FrameRate(), 60u);
    auto grey = Table([](int i) { return uint32_t(i) * 0x010101u; });
    PlatScreen* s = Open(mode, grey.data());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    EXPECT_TRUE(PlatPresent_HasWindow());
    const PlatFrameImage* first = PlatPresent_LastImage();
    EXPECT_EQ(first->Width, 320);
    EXPECT_EQ(first->Height, 200);
    EXPECT_EQ(first->Palette[200], 0xC8C8C8u);
    const uint64_t opened = first->Frame;
    EXPECT_EQ(opened, PlatClock_FrameCount());
    WaitTOF();
    EXPECT_EQ(PlatPresent_LastImage()->Frame, opened + 1);
    EXPECT_EQ(PlatPresent_LastImage()->Width, 320);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    PlatVideo_Poll();
    EXPECT_TRUE(PlatPresent_IsFullscreen());
    SDL_PushEvent(&e);
    PlatVideo_Poll();
    EXPECT_FALSE(PlatPresent_IsFullscreen());
    EXPECT_FALSE(PlatQuitRequested());

    static int quits = 0;
    PlatSetQuitHandler([](void*) { quits++; }, nullptr);
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.mod = 0;
    SDL_PushEvent(&e);
    SDL_PushEvent(&e);
    PlatVideo_Poll();
    EXPECT_TRUE(PlatQuitRequested());
    EXPECT_EQ(quits, 1);
    // Once a quit is requested, waits return at once.
    const uint64_t frames = PlatClock_FrameCount();
    WaitTOF();
    Delay(100);
    EXPECT_EQ(PlatClock_FrameCount(), frames);
    PlatSetQuitHandler(nullptr, nullptr);

    CloseScreen(s);
    EXPECT_FALSE(PlatPresent_HasWindow());
    PlatVideo_Shutdown();
}

} // namespace
