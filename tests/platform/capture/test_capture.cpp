// Capture files read back by FFmpeg's own tools: ffprobe for codecs, frame count, shape and
// duration; ffmpeg decoding the FFV1 frames (equal to the images handed in) and the FLAC sound
// (equal to libopenmpt's render of the module that played).
#include "modules.h"
#include "reference.h"
#include "zelt/audio.h"
#include "zelt/plat_capture.h"

#include <gtest/gtest.h>
#include "shell.h"
#include "files.h"
#include "scratch.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kW = 320, kH = 256;
constexpr uint32_t kFps = 50, kRate = 48000;
constexpr int kFrames = 20;

using zelt_test::ReadBytes;
using zelt_test::Shell;
using zelt_test::ShellBytes;

bool HaveTools() { return zelt_test::HaveProgram("ffprobe") && zelt_test::HaveProgram("ffmpeg"); }

// What ffprobe reads of a file, counting the frames: "v:codec_name", "a:duration",
// "format:duration" and so on.
std::map<std::string, std::string> Probe(const std::string& path) {
    const std::string text = Shell(
        "ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,nb_read_frames,"
        "width,height,sample_aspect_ratio,display_aspect_ratio,duration:format=duration -of flat '" +
        path + "'");
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> type; // stream number -> "v" or "a"
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        if (key.rfind("format.", 0) == 0) {
            values["format:" + key.substr(7)] = value;
        } else if (key.rfind("streams.stream.", 0) == 0) {
            const size_t dot = key.find('.', 15);
            const std::string index = key.substr(15, dot - 15), name = key.substr(dot + 1);
            if (name == "codec_type") type[index] = value.substr(0, 1);
            entries.push_back({index + "." + name, value});
        }
    }
    for (const auto& [key, value] : entries) {
        const size_t dot = key.find('.');
        values[type[key.substr(0, dot)] + ":" + key.substr(dot + 1)] = value;
    }
    return values;
}

// Frame k of the test: a pattern that moves, through a palette that changes.
struct TestImage {
    int32_t Width, Height, AspectW, AspectH;
    std::vector<uint8_t> Pens;
    std::vector<uint32_t> Palette;
};

TestImage MakeImage(int k, int32_t w, int32_t h, int32_t aw, int32_t ah) {
    TestImage img{w, h, aw, ah, std::vector<uint8_t>(size_t(w) * h), std::vector<uint32_t>(256)};
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) img.Pens[size_t(y) * w + x] = static_cast<uint8_t>(x + 2 * y + 3 * k);
    }
    for (uint32_t i = 0; i < 256; i++) {
        img.Palette[i] = ((i + k) & 255) << 16 | (255 - i) << 8 | ((i * 3 + k) & 255);
    }
    return img;
}

// The images of the capture: most at the mode's size; one twice as big (same shape), one of a
// wider shape (letterboxed).
TestImage ImageOfFrame(int k) {
    if (k == 5) return MakeImage(k, 640, 512, 4, 3);
    if (k == 12) return MakeImage(k, 1280, 720, 16, 9);
    return MakeImage(k, kW, kH, 4, 3);
}

// Writes a capture of kFrames frames with the jumping module's sound from the lock-step player.
std::string WriteCapture(uint32_t format, std::vector<int16_t>* sound) {
    const std::string path = zelt_test::Scratch(std::string("capture") + PlatCapture_Extension(format)).string();
    const PlatCaptureSpec spec{format, kW, kH, 4, 3, kFps, kRate};
    PlatCapture* c = PlatCapture_Open(path.c_str(), &spec);
    EXPECT_NE(c, nullptr);
    if (!c) return path;
    const std::vector<uint8_t> module = Image(JumpingModule());
    EXPECT_EQ(PlatAudio_BeginLockStep(kRate, kFps, 1), 1);
    PlatMusicPlayer* player = PlatMusic_Open(1);
    EXPECT_EQ(PlatMusic_Start(player, module.data(), static_cast<uint32_t>(module.size()), 0, 0, 1), 0);
    std::vector<int16_t> frame(PlatFrameSamples_Max(kRate, kFps, 1) * 2);
    for (int k = 0; k < kFrames; k++) {
        const uint32_t n = PlatAudio_RenderFrame(frame.data(), static_cast<uint32_t>(frame.size() / 2));
        sound->insert(sound->end(), frame.begin(), frame.begin() + 2 * n);
        const TestImage img = ImageOfFrame(k);
        EXPECT_TRUE(PlatCapture_AddFrame(c, img.Pens.data(), img.Width, img.Height, img.AspectW,
                                         img.AspectH, img.Palette.data(), frame.data(), n));
    }
    EXPECT_EQ(PlatCapture_FrameCount(c), uint64_t{kFrames});
    PlatMusic_Close(player);
    PlatAudio_EndLockStep();
    EXPECT_TRUE(PlatCapture_Close(c));
    return path;
}

TEST(Capture, ExactFileHoldsThePresentedImagesAndTheModulesSound) {
    if (!HaveTools()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    std::vector<int16_t> sound;
    const std::string path = WriteCapture(PLAT_CAPTURE_EXACT, &sound);
    std::map<std::string, std::string> probe = Probe(path);

    EXPECT_EQ(probe["v:codec_name"], "ffv1");
    EXPECT_EQ(probe["a:codec_name"], "flac");
    EXPECT_EQ(probe["v:nb_read_frames"], std::to_string(kFrames));
    EXPECT_EQ(probe["v:width"], "320");
    EXPECT_EQ(probe["v:height"], "256");
    // 320x256 shown at 4:3: pixels 16:15 wide.
    EXPECT_EQ(probe["v:sample_aspect_ratio"], "16:15");
    EXPECT_EQ(probe["v:display_aspect_ratio"], "4:3");
    EXPECT_NEAR(std::stod(probe["format:duration"]), kFrames / double(kFps), 0.002);

    // Every frame as handed in, pixel for pixel; the scaled ones by nearest neighbour.
    // One decoding run for both streams.
    const std::string video = zelt_test::Scratch("video.rgb").string(), audio = zelt_test::Scratch("audio.pcm").string();
    ShellBytes("ffmpeg -v error -y -i '" + path + "' -map 0:v -f rawvideo -pix_fmt rgb24 '" + video +
            "' -map 0:a -f s16le -acodec pcm_s16le '" + audio + "'");
    const std::vector<uint8_t> rgb = ReadBytes(video);
    ASSERT_EQ(rgb.size(), size_t(kFrames) * kW * kH * 3);
    int wrong = 0;
    for (int k = 0; k < kFrames; k++) {
        const TestImage img = ImageOfFrame(k);
        for (int32_t y = 0; y < kH; y++) {
            for (int32_t x = 0; x < kW; x++) {
                uint32_t want = 0;
                if (k == 5) {
                    want = img.Palette[img.Pens[size_t(2 * y) * 640 + 2 * x]];
                } else if (k == 12) {
                    // 16:9 in 4:3: 192 rows of picture, 32 black rows above and below.
                    if (y >= 32 && y < 224) want = img.Palette[img.Pens[size_t((y - 32) * 720 / 192) * 1280 + x * 1280 / 320]];
                } else {
                    want = img.Palette[img.Pens[size_t(y) * kW + x]];
                }
                const uint8_t* p = &rgb[((size_t(k) * kH + y) * kW + x) * 3];
                const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
                wrong += got != want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);

    // The sound: exactly the frames' samples, equal to libopenmpt's render of the module.
    const std::vector<uint8_t> pcm = ReadBytes(audio);
    ASSERT_EQ(pcm.size(), size_t(kFrames) * kRate / kFps * 4);
    ASSERT_EQ(sound.size() * 2, pcm.size());
    const std::vector<int16_t> reference = ReferenceRender(Image(JumpingModule()), kRate, false, 0);
    ASSERT_GE(reference.size(), sound.size());
    size_t differ = 0;
    for (size_t i = 0; i < sound.size(); i++) {
        const int16_t v = static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);
        differ += v != reference[i];
    }
    EXPECT_EQ(differ, 0u);
}

TEST(Capture, ShareFileIsSquarePixelsOfTheDisplayShape) {
    if (!HaveTools()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    std::vector<int16_t> sound;
    const std::string path = WriteCapture(PLAT_CAPTURE_SHARE, &sound);
    std::map<std::string, std::string> probe = Probe(path);
    EXPECT_EQ(probe["v:codec_name"], "h264");
    EXPECT_EQ(probe["a:codec_name"], "aac");
    EXPECT_EQ(probe["v:nb_read_frames"], std::to_string(kFrames));
    // 256 rows grow three times; 4:3 of 768 rows.
    EXPECT_EQ(probe["v:width"], "1024");
    EXPECT_EQ(probe["v:height"], "768");
    EXPECT_NEAR(std::stod(probe["v:duration"]), kFrames / double(kFps), 0.002);
    // AAC works in frames of 1024 samples: the sound ends within one of them.
    EXPECT_NEAR(std::stod(probe["a:duration"]), kFrames / double(kFps), 1024.0 / kRate);

    // The wide image of frame 12 is letterboxed: 576 rows of picture, 96 black rows above and
    // below (nearly black: the file is lossy).
    const std::vector<uint8_t> rgb =
        ShellBytes("ffmpeg -v error -i '" + path + "' -vf 'select=eq(n\\,12)' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size(), size_t(1024) * 768 * 3);
    auto mean = [&](int y0, int y1) {
        double sum = 0;
        for (size_t i = size_t(y0) * 1024 * 3; i < size_t(y1) * 1024 * 3; i++) sum += rgb[i];
        return sum / ((y1 - y0) * 1024.0 * 3);
    };
    EXPECT_LT(mean(0, 90), 4.0);
    EXPECT_LT(mean(678, 768), 4.0);
    EXPECT_GT(mean(110, 658), 60.0);
}

// A capture is written under a partial name beside its path and takes the path only once it is
// finished, replacing an older file there; until then the older file stays as it was.
TEST(Capture, FileTakesItsNameOnlyWhenFinished) {
    const std::string dir = zelt_test::Scratch("names.d").string();
    std::filesystem::create_directories(dir);
    const std::pair<std::string, std::string> names[] = {
        {dir + "/show.mkv", dir + "/show.partial.mkv"},
        {dir + "/show", dir + "/show.partial"},
        {dir + "/.mkv", dir + "/.mkv.partial"},
    };
    for (const auto& [path, partial] : names) {
        SCOPED_TRACE(path);
        std::remove(partial.c_str());
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("older", old);
        std::fclose(old);
        const PlatCaptureSpec spec{PLAT_CAPTURE_EXACT, kW, kH, 4, 3, kFps, kRate};
        PlatCapture* c = PlatCapture_Open(path.c_str(), &spec);
        ASSERT_NE(c, nullptr);
        const TestImage img = ImageOfFrame(0);
        for (int k = 0; k < 3; k++)
            ASSERT_TRUE(PlatCapture_AddFrame(c, img.Pens.data(), img.Width, img.Height, img.AspectW,
                                             img.AspectH, img.Palette.data(), nullptr, 800));
        EXPECT_TRUE(std::filesystem::exists(partial));
        EXPECT_EQ(std::filesystem::file_size(path), 5u);
        EXPECT_TRUE(PlatCapture_Close(c));
        EXPECT_FALSE(std::filesystem::exists(partial));
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }
}

TEST(Capture, FrameSizesAndRefusedSettings) {
    const struct {
        int32_t W, H, AW, AH, ShareW, ShareH;
    } cases[] = {{320, 256, 4, 3, 1024, 768}, {640, 512, 4, 3, 684, 512}, {320, 200, 4, 3, 1068, 800},
                 {640, 400, 4, 3, 1068, 800}, {640, 480, 640, 480, 1280, 960}, {1920, 1080, 1920, 1080, 1920, 1080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        PlatCaptureSpec spec{PLAT_CAPTURE_SHARE, c.W, c.H, c.AW, c.AH, 60, 48000};
        int32_t w = 0, h = 0;
        PlatCapture_FrameSize(&spec, &w, &h);
        EXPECT_EQ(w, c.ShareW);
        EXPECT_EQ(h, c.ShareH);
        spec.Format = PLAT_CAPTURE_EXACT;
        PlatCapture_FrameSize(&spec, &w, &h);
        EXPECT_EQ(w, c.W);
        EXPECT_EQ(h, c.H);
    }
    const std::string path = zelt_test::Scratch("refused.mkv").string();
    const PlatCaptureSpec bad[] = {{0, kW, kH, 4, 3, kFps, kRate},
                                   {PLAT_CAPTURE_EXACT, 0, kH, 4, 3, kFps, kRate},
                                   {PLAT_CAPTURE_EXACT, kW, kH, 4, 3, 0, kRate},
                                   {PLAT_CAPTURE_EXACT, kW, kH, 4, 3, kFps, 100}};
    for (const PlatCaptureSpec& s : bad) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(PlatCapture_Open(path.c_str(), &s), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Capture failed: ", 0), 0u);
    }
    testing::internal::CaptureStdout();
    const PlatCaptureSpec good{PLAT_CAPTURE_EXACT, kW, kH, 4, 3, kFps, kRate};
    EXPECT_EQ(PlatCapture_Open(zelt_test::Scratch("no/such/folder/x.mkv").c_str(), &good), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Capture failed: ", 0), 0u);
    EXPECT_FALSE(PlatCapture_Close(nullptr));
}

} // namespace
