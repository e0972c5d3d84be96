#include "capture.h"

#include <gtest/gtest.h>
#include "shell.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "watch.h"
#include "zelt/plat_video.h"

namespace {

using zelt_test::Shell;

// ffprobe's "key=value" lines of one stream kind ("v" or "a") or of the container ("f").
std::map<std::string, std::string> Probe(const std::string& file, const std::string& what) {
    const std::string entries = what == "f" ? "format=format_name,duration"
                                            : "stream=codec_name,nb_read_frames,sample_rate,channels,"
                                              "width,height,sample_aspect_ratio,duration,r_frame_rate";
    const std::string select = what == "f" ? "" : " -select_streams " + what + " -count_frames";
    std::istringstream lines(Shell("ffprobe -v error" + select + " -show_entries " + entries +
                                   " -of default=noprint_wrappers=1 '" + file + "'"));
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

} // namespace

void ExpectShortCapture(const std::string& show, int (*entry)(int, char**), uint32_t presentation) {
#ifndef ZELT_CAPTURE_ENCODERS
    GTEST_SKIP() << "the capture encoders are not built";
#endif
    if (Shell("command -v ffprobe && command -v ffmpeg").find("ffmpeg") == std::string::npos)
        GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    if (!std::filesystem::exists(ShowData(show))) GTEST_SKIP() << "no generated data";
    const bool exact = presentation == PLAT_PRESENT_RECORD;

    // A quit in the first scene frame from 6 s on: the start picture, the first pause and fades
    // and the beginning of the first scene with its music.
    const uint64_t quitAt = 300;
    ShowWatch watch{show + (exact ? "-record" : "-share"), show, entry,
                    PlatMakeModeID(presentation, PLAT_FAMILY_PAL, 0), true, {}, {}, quitAt};
    const WatchedRun& run = WatchShow(watch);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.find("still allocated"), std::string::npos) << run.err;

    // What the clean-up says: the frame rate, then (as the display closes) the file with its
    // frames and seconds.
    const std::string program = std::filesystem::path(std::filesystem::read_symlink("/proc/self/exe")).filename();
    const std::string file = program + (exact ? ".mkv" : ".mp4");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(run.out, m,
                                 std::regex("---- Average Frame Rate: [0-9]+\\.[0-9]{6}\n"
                                            "Capture written to " + file + " \\(([0-9]+) frames, ([0-9.]+) s\\)\n")))
        << run.out;
    const uint64_t frames = std::stoull(m[1]);
    // The first scene is playing by then: the quit comes in the frame drawn at frame 300, and
    // from then on no wait lets another frame pass.
    EXPECT_GE(frames, quitAt);
    EXPECT_LE(frames, quitAt + 1);
    EXPECT_EQ(m[2].str(), [&] {
        char s[32];
        std::snprintf(s, sizeof s, "%.2f", static_cast<double>(frames) / 50);
        return std::string(s);
    }());

    const std::string path = run.dir + "/" + file;
    const auto container = Probe(path, "f");
    const auto video = Probe(path, "v");
    const auto audio = Probe(path, "a");
    EXPECT_NE(container.at("format_name").find(exact ? "matroska" : "mp4"), std::string::npos);
    EXPECT_EQ(video.at("codec_name"), exact ? "ffv1" : "h264");
    EXPECT_EQ(video.at("nb_read_frames"), std::to_string(frames));
    EXPECT_EQ(video.at("r_frame_rate"), "50/1");
    EXPECT_EQ(video.at("width"), exact ? "320" : "1024");
    EXPECT_EQ(video.at("height"), exact ? "256" : "768");
    if (exact) {
        EXPECT_EQ(video.at("sample_aspect_ratio"), "16:15");
    }
    EXPECT_EQ(audio.at("codec_name"), exact ? "flac" : "aac");
    EXPECT_EQ(audio.at("sample_rate"), "48000");
    EXPECT_EQ(audio.at("channels"), "2");
    EXPECT_NEAR(std::stod(container.at("duration")), frames / 50.0, 0.05);

    // The music of the first scene is in it: the last second is not silent. The whole sound
    // lasts as long as the pictures.
    const std::string pcm = Shell("ffmpeg -v error -i '" + path + "' -map 0:a -f s16le -acodec pcm_s16le -ac 2 -ar 48000 -");
    const size_t samples = pcm.size() / 4;
    EXPECT_NEAR(static_cast<double>(samples) / 48000, frames / 50.0, exact ? 1.0 / 50 : 0.05);
    size_t loud = 0;
    for (size_t i = samples > 48000 ? samples - 48000 : 0; i < samples; i++) {
        const auto left = static_cast<int16_t>(uint16_t(uint8_t(pcm[4 * i])) | uint16_t(uint8_t(pcm[4 * i + 1])) << 8);
        loud += left > 64 || left < -64;
    }
    EXPECT_GT(loud, 4800u) << "the last second is silent";
}
