// The shows' timelines from the data generator's music code, and the checks of a run against one.
#include "timeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "music.h"

namespace {

constexpr double kTicks = 709379.0;
constexpr double kFrame = 1.0 / 50; // seconds: the runs use a PAL-like mode

} // namespace

std::vector<ExpectedScene> ExpectedTimeline(const std::string& show) {
    std::vector<ExpectedScene> scenes;
    dg::Output out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ShowData(show), ec)) {
        if (entry.path().extension() != ".zelt") continue;
        const std::string name = entry.path().filename().string();
        const std::vector<uint8_t> bytes = DataFile(show, name);
        out.Put("Data/" + name, dg::Bytes(bytes.begin(), bytes.end()));
    }
    if (out.files.empty()) return scenes;
    const dg::ShowTimeline timeline = show == "karvelle" ? dg::KarvelleTimeline(out) : dg::TolmennTimeline(out);
    // The generator counts show time from the start picture being fully shown, one fade-in
    // after the first frame.
    for (size_t i = 0; i < timeline.songs.size(); i++) {
        const dg::ShowTimeline::Song& song = timeline.songs[i];
        for (const dg::ShowTimeline::Scene& s : song.scenes)
            scenes.push_back({s.file, i, s.start, dg::kPictureFadeIn + song.begins, s.length});
    }
    return scenes;
}

void ExpectTimeline(const WatchedRun& run, const std::vector<ExpectedScene>& expected) {
    const std::vector<PlayedScene> played = ScenesOf(run);
    ASSERT_EQ(played.size(), expected.size()) << "scenes played";

    for (size_t i = 0; i < played.size(); i++) {
        const PlayedScene& p = played[i];
        const ExpectedScene& e = expected[i];
        SCOPED_TRACE(e.file);
        // Played from its first key to its last, the scene time following the E-clock from
        // the first frame on; the last frame is drawn at exactly the last key.
        EXPECT_EQ(p.end - p.start, static_cast<uint32_t>(std::lround(e.length * kTicks)));
        const FrameFacts& first = run.frames[p.first];
        EXPECT_EQ(first.time, p.start);
        for (size_t k = p.first; k < p.last; k++) {
            const FrameFacts& f = run.frames[k];
            ASSERT_EQ(f.scene, static_cast<int32_t>(i));
            ASSERT_EQ(f.time, p.start + (f.clock - first.clock)) << "frame " << f.frame;
            ASSERT_LT(f.time, p.end) << "frame " << f.frame;
            ASSERT_EQ(run.frames[k + 1].frame, f.frame + 1) << "one video frame per scene frame";
        }
        const FrameFacts& last = run.frames[p.last];
        EXPECT_EQ(last.time, p.end);
        EXPECT_GE(p.start + (last.clock - first.clock), p.end);

        // Where it starts. The music module playing under a scene starts right before the
        // first scene of its song, so the other scenes of a song are measured from that one,
        // and the first scene of a song from the first scene of the song before (the first
        // from the show's first frame). A scene, a fade or a picture ends on the first video
        // frame at or past its end, so each step may end a few frames late; the waits for the
        // music then take the show back to the music's time.
        size_t anchor = i;
        while (anchor > 0 && expected[anchor - 1].song == e.song) anchor--;
        double want, got;
        if (anchor != i) {
            want = e.songAt - expected[anchor].songAt;
            got = (first.clock - run.frames[played[anchor].first].clock) / kTicks;
        } else if (i > 0) {
            size_t before = i - 1;
            while (before > 0 && expected[before - 1].song == expected[i - 1].song) before--;
            want = e.songBegins + e.songAt - expected[before].songBegins - expected[before].songAt;
            got = (first.clock - run.frames[played[before].first].clock) / kTicks;
        } else {
            want = e.songBegins + e.songAt;
            got = first.clock / kTicks;
        }
        EXPECT_GE(got, want - 5 * kFrame) << "starts at " << got << " s instead of " << want << " s";
        EXPECT_LE(got, want + 15 * kFrame) << "starts at " << got << " s instead of " << want << " s";
        // Scenes that follow each other directly: the next one draws from the next video frame.
        if (i > 0 && anchor != i) {
            const ExpectedScene& prev = expected[i - 1];
            if (std::fabs(prev.songAt + prev.length - e.songAt) < 1e-9) {
                EXPECT_EQ(first.frame, run.frames[played[i - 1].last].frame + 1);
            }
        }
    }
}
