// A show captured by the record and share presentations: the display layer opened on such a
// mode, screens drawn and shown frame by frame on the virtual clock, music started, waited for
// and stopped through the programs' music calls; the file named after the program holds every
// presented image and the music in lock-step with them, silence before and after (also once the
// music player has closed and renders nothing).
#include "modules.h"
#include "reference.h"
#include "zelt/display.h"
#include "zelt/music.h"
#include "zelt/plat_capture.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"

#include <gtest/gtest.h>
#include "shell.h"
#include "files.h"
#include "scratch.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zelt_test::Shell;

// A LoadRGB32 table of 256 colours, colour i = f(i, k) as 0xRRGGBB.
std::vector<uint32_t> Colours(uint32_t k) {
    std::vector<uint32_t> t(1 + 3 * 256 + 1, 0);
    t[0] = 256u << 16;
    for (uint32_t i = 0; i < 256; i++) {
        t[1 + 3 * i] = ((i + k) & 255) * 0x01010101u;
        t[2 + 3 * i] = (255 - i) * 0x01010101u;
        t[3 + 3 * i] = ((i * 3) & 255) * 0x01010101u;
    }
    return t;
}

struct Presented {
    std::vector<uint8_t> Pens;
    std::vector<uint32_t> Palette;
};

class ShowCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
        ASSERT_EQ(chdir(zelt_test::ScratchDir().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(cwd_), 0); }

    // Frame k's picture, on the screen's chunky bitmap; every fourth frame new colours.
    static void Draw(PlatScreen* s, uint32_t k) {
        for (int32_t y = 0; y < s->Height; y++) {
            for (int32_t x = 0; x < s->Width; x++) {
                s->BitMap->Planes[0][size_t(y) * s->BitMap->BytesPerRow + x] = static_cast<uint8_t>(x / 2 + y + 4 * k);
            }
        }
        if (k % 4 == 0) LoadRGB32(&s->ViewPort, Colours(k).data());
    }

    // Keeps what the frame that has just passed presented.
    void Keep() {
        const PlatFrameImage* im = PlatPresent_LastImage();
        shown_.push_back({std::vector<uint8_t>(im->Pens, im->Pens + size_t(im->Width) * im->Height),
                          std::vector<uint32_t>(im->Palette, im->Palette + 256)});
    }

    void PassFrame(PlatScreen* s, uint32_t k) {
        Draw(s, k);
        WaitTOF();
        Keep();
    }

    char cwd_[4096] = {};
    std::vector<Presented> shown_;
};

TEST_F(ShowCapture, RecordPresentationWritesTheShowWithItsMusic) {
    if (Shell("command -v ffmpeg && command -v ffprobe").find("ffprobe") == std::string::npos) {
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    }
    const uint32_t mode = PlatMakeModeID(PLAT_PRESENT_RECORD, PLAT_FAMILY_CARD, 0); // 320x240, 60 Hz
    char name[128];
    PlatCapture_ShowFileName(PLAT_CAPTURE_EXACT, name, sizeof name);
    EXPECT_STREQ(name, "test_capture.mkv");
    std::remove(name);

    testing::internal::CaptureStdout();
    DisplayID = mode;
    ASSERT_EQ(ZELT_InitGFX(), 1);
    ASSERT_TRUE(PlatClock_IsVirtual());
    const std::vector<uint32_t> start = Colours(0);
    PlatTagItem tags[] = {{PLAT_SA_DisplayID, mode},
                          {PLAT_SA_Depth, 8},
                          {PLAT_SA_Colors32, reinterpret_cast<uintptr_t>(start.data())},
                          {PLAT_TAG_DONE, 0}};
    PlatScreen* screen = OpenScreenTagList(tags);
    ASSERT_NE(screen, nullptr);
    ZELT_MusicPlayer* player = ZELT_OpenMusicPlayer(1);
    ASSERT_NE(player, nullptr);

    // 5 silent frames, the music until it reaches 0/2 (row 2 is heard from 0.24 s on), then the
    // music stopped, 3 more frames, the player closed and 2 frames more.
    uint32_t k = 0;
    for (; k < 5; k++) PassFrame(screen, k);
    const std::vector<uint8_t> module = Image(JumpingModule());
    ASSERT_EQ(ZELT_StartMusic(player, module.data(), static_cast<uint32_t>(module.size()), 0, 22050, 1), 0);
    const uint32_t musicFrom = k;
    for (;; k++) {
        ASSERT_LT(k, 100u);
        Draw(screen, k);
        const uint64_t before = PlatClock_FrameCount();
        if (ZELT_MusicPositionReached(player, 0, 2)) {
            EXPECT_EQ(PlatClock_FrameCount(), before) << "yes lets no frame pass";
            break;
        }
        EXPECT_EQ(PlatClock_FrameCount(), before + 1) << "each no lets one frame pass";
        Keep();
    }
    const uint32_t musicTo = k;
    ZELT_StopMusic(player);
    for (uint32_t i = 0; i < 3; i++, k++) PassFrame(screen, k);
    ZELT_CloseMusicPlayer(player);
    for (uint32_t i = 0; i < 2; i++, k++) PassFrame(screen, k);
    CloseScreen(screen);
    ZELT_CloseGFX();
    const std::string printed = testing::internal::GetCapturedStdout();

    const size_t frames = shown_.size();
    EXPECT_GE(musicTo - musicFrom, 15u); // 0.24 s at 60 fps
    EXPECT_LE(musicTo - musicFrom, 16u);
    char line[160];
    std::snprintf(line, sizeof line, "Capture written to test_capture.mkv (%zu frames, %.2f s)\n", frames, frames / 60.0);
    EXPECT_EQ(printed, line);

    const std::string probe = Shell(
        "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames,width,height:format=duration "
        "-of default=noprint_wrappers=1 test_capture.mkv");
    EXPECT_NE(probe.find("codec_name=ffv1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=flac"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(frames) + "\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=320\nheight=240"), std::string::npos) << probe;

    Shell("ffmpeg -v error -y -i test_capture.mkv -map 0:v -f rawvideo -pix_fmt rgb24 video.rgb "
          "-map 0:a -f s16le -acodec pcm_s16le audio.pcm");
    const std::vector<uint8_t> rgb = zelt_test::ReadBytes("video.rgb");
    ASSERT_EQ(rgb.size(), frames * 320 * 240 * 3);
    size_t wrong = 0;
    for (size_t f = 0; f < frames; f++) {
        for (size_t i = 0; i < 320 * 240; i++) {
            const uint32_t want = shown_[f].Palette[shown_[f].Pens[i]];
            const uint8_t* p = &rgb[(f * 320 * 240 + i) * 3];
            wrong += (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) != want;
        }
    }
    EXPECT_EQ(wrong, 0u);

    // 800 samples a frame: silence, the module from its start, silence after the stop.
    const std::vector<uint8_t> pcm = zelt_test::ReadBytes("audio.pcm");
    ASSERT_EQ(pcm.size(), frames * 800 * 4);
    const std::vector<int16_t> reference = ReferenceRender(module, PLAT_CAPTURE_AUDIO_RATE, false, 0);
    size_t differ = 0, loud = 0;
    for (size_t i = 0; i < pcm.size() / 2; i++) {
        const int16_t v = static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
        const size_t frame = i / 1600;
        if (frame >= musicFrom && frame < musicTo) {
            differ += v != reference[i - size_t(musicFrom) * 1600];
            loud += v != 0;
        } else {
            differ += v != 0;
        }
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(loud, 1000u);
}

TEST_F(ShowCapture, SharePresentationNamesItsFile) {
    if (Shell("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";
    const uint32_t mode = PlatMakeModeID(PLAT_PRESENT_SHARE, PLAT_FAMILY_PAL, 0); // 320x256, 50 Hz
    testing::internal::CaptureStdout();
    DisplayID = mode;
    ASSERT_EQ(ZELT_InitGFX(), 1);
    PlatTagItem tags[] = {{PLAT_SA_DisplayID, mode}, {PLAT_SA_Depth, 8}, {PLAT_TAG_DONE, 0}};
    PlatScreen* screen = OpenScreenTagList(tags);
    ASSERT_NE(screen, nullptr);
    Delay(10); // 10 frames at 50 Hz
    CloseScreen(screen);
    ZELT_CloseGFX();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Capture written to test_capture.mp4 (10 frames, 0.20 s)\n");
    const std::string probe = Shell("ffprobe -v error -show_entries stream=codec_name,width,height "
                                    "-of default=noprint_wrappers=1 test_capture.mp4");
    EXPECT_EQ(probe, "codec_name=h264\nwidth=1024\nheight=768\ncodec_name=aac\n");
}

} // namespace
