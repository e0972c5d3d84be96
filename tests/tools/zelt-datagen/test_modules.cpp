// The modules as files: both outside decoders read the same song from them, they are made the
// same way every time, they are real music (many channels, sound in every scene, a new chord
// where each scene starts) and they end on silence.
#include "compose.h"
#include "decoders.h"
#include "fake_show.h"
#include "music.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The songs as heard at a low rate (8000 Hz, where libopenmpt's whole samples per tick make it
// run a little fast), mono, and with libopenmpt's own end-of-song fade.
constexpr DecodeOptions kMusicRun{.rate = 8000, .stereo = false, .asPlayer = false};

struct Show {
    dg::ShowTimeline timeline;
    std::vector<dg::MusicModule> modules;
};

const Show& Karvelle() {
    static const Show show = [] {
        dg::ShowTimeline tl = dg::KarvelleTimeline(KarvelleScenes());
        return Show{tl, dg::KarvelleMusic(tl)};
    }();
    return show;
}

const Show& Tolmenn() {
    static const Show show = [] {
        dg::ShowTimeline tl = dg::TolmennTimeline(TolmennScenes());
        return Show{tl, dg::TolmennMusic(tl)};
    }();
    return show;
}

std::vector<const dg::MusicModule*> AllModules() {
    std::vector<const dg::MusicModule*> all;
    for (const Show* s : {&Karvelle(), &Tolmenn()})
        for (const auto& m : s->modules) all.push_back(&m);
    return all;
}

TEST(MusicModules, BothDecodersReadTheSameSong) {
    for (const dg::MusicModule* m : AllModules()) {
        SCOPED_TRACE(m->file + " " + std::to_string(m->data.size()) + " bytes");
        const Decoded mpt = DecodeOpenMpt(m->data, kMusicRun);
        const Decoded xmp = DecodeXmp(m->data, kMusicRun);
        ASSERT_TRUE(mpt.loaded);
        ASSERT_TRUE(xmp.loaded);
        EXPECT_EQ(mpt.orderRows, xmp.orderRows);
        EXPECT_EQ(mpt.rows, xmp.rows);
        // libxmp times the tempo effects exactly; libopenmpt counts whole samples per tick at
        // its mixing rate, which runs up to 0.1 % fast at 48000 Hz and more at 8000 Hz.
        EXPECT_NEAR(xmp.estimatedSeconds, m->length, 0.01);
        EXPECT_NEAR(mpt.estimatedSeconds, m->length, m->length * 0.001 + 0.01);
        EXPECT_NEAR(mpt.Rendered(), m->length, m->length * 0.01);
    }
}

TEST(MusicModules, SameScenesGiveTheSameBytes) {
    const dg::ShowTimeline tl = dg::KarvelleTimeline(KarvelleScenes());
    const std::vector<dg::MusicModule> again = dg::KarvelleMusic(tl);
    ASSERT_EQ(again.size(), Karvelle().modules.size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].data, Karvelle().modules[i].data);
    EXPECT_NE(Karvelle().modules[0].data, Tolmenn().modules[0].data) << "the two intros are one tune";
}

TEST(MusicModules, BuildPutsEachShowsModules) {
    dg::Output k = KarvelleScenes();
    const size_t scenes = k.files.size();
    dg::BuildKarvelleMusic(k);
    EXPECT_EQ(k.files.size(), scenes + 2);
    EXPECT_EQ(k.files.at("Data/Intro.DBM"), Karvelle().modules[0].data);
    EXPECT_EQ(k.files.at("Data/Melvane22_1.dbm"), Karvelle().modules[1].data);

    dg::Output t = TolmennScenes();
    dg::BuildTolmennMusic(t);
    EXPECT_EQ(t.files.at("Data/Intro.DBM"), Tolmenn().modules[0].data);
    EXPECT_EQ(t.files.at("Data/Main.DBM"), Tolmenn().modules[1].data);
}

TEST(MusicModules, SoundInEveryScene_NewChordAtEachStart_SilenceAtTheEnd) {
    for (const Show* show : {&Karvelle(), &Tolmenn()})
        for (size_t p = 0; p < show->modules.size(); ++p) {
            const dg::MusicModule& m = show->modules[p];
            const dg::ShowTimeline::Song& part = show->timeline.songs[p];
            SCOPED_TRACE(m.file);
            EXPECT_LT(m.data.size(), 400u * 1024) << "samples should be short and looped";
            const Decoded play = DecodeOpenMpt(m.data, kMusicRun);
            ASSERT_TRUE(play.loaded);

            int error = 0;
            openmpt_module* mod = openmpt_module_create_from_memory2(m.data.data(), m.data.size(),
                                                                     openmpt_log_func_silent, nullptr,
                                                                     openmpt_error_func_ignore, nullptr, &error,
                                                                     nullptr, nullptr);
            ASSERT_NE(mod, nullptr);
            EXPECT_GE(openmpt_module_get_num_channels(mod), 8);
            EXPECT_GE(openmpt_module_get_num_instruments(mod) + openmpt_module_get_num_samples(mod), 8);
            for (size_t i = 0; i < part.scenes.size(); ++i) {
                const auto& s = part.scenes[i];
                const auto& mark = m.sceneStarts[i];
                EXPECT_GT(play.Loudest(mark.seconds, mark.seconds + s.length), 0.05) << s.file << " is silent";
                const int pattern = openmpt_module_get_order_pattern(mod, mark.order);
                int chordNotes = 0;
                for (int ch : {dg::kChPad1, dg::kChPad2, dg::kChPad3})
                    chordNotes += openmpt_module_get_pattern_row_channel_command(mod, pattern, mark.row, ch,
                                                                                 OPENMPT_MODULE_COMMAND_NOTE) != 0;
                EXPECT_EQ(chordNotes, 3) << s.file << ": no new chord where the scene starts";
            }
            openmpt_module_destroy(mod);
            EXPECT_LT(play.Loudest(play.Rendered() - 0.3, play.Rendered()), 0.01) << "no fade at the end";
        }
}

// A listener hears a new section where every scene starts: the two seconds after the start of
// its section (when libopenmpt reaches it) sound different from the two seconds before, by at
// least 3 dB in the whole sound or in one of three bands (below 250 Hz, 250 to 1500 Hz, above;
// one-pole filters). The scenes are the generated ones.
TEST(MusicModules, EverySceneStartIsHeardAsANewSection) {
    DecodeOptions options = kMusicRun;
    options.keepSound = true;
    for (const bool karvelle : {true, false}) {
        dg::Output scenes;
        karvelle ? dg::BuildKarvelle(scenes) : dg::BuildTolmenn(scenes);
        const dg::ShowTimeline tl = karvelle ? dg::KarvelleTimeline(scenes) : dg::TolmennTimeline(scenes);
        const std::vector<dg::MusicModule> modules = karvelle ? dg::KarvelleMusic(tl) : dg::TolmennMusic(tl);
        for (size_t p = 0; p < modules.size(); ++p) {
            const dg::MusicModule& m = modules[p];
            const Decoded play = DecodeOpenMpt(m.data, options);
            ASSERT_TRUE(play.loaded);
            // Power of each band and of the whole in each tenth of a second.
            const double kLow = 1 - std::exp(-2 * M_PI * 250.0 / play.rate), kMid = 1 - std::exp(-2 * M_PI * 1500.0 / play.rate);
            std::vector<std::array<double, 4>> tenths;
            double low = 0, mid = 0;
            std::array<double, 4> acc{};
            const size_t per = size_t(play.rate / 10);
            for (size_t i = 0; i < play.sound.size(); ++i) {
                const double v = play.sound[i] / 32768.0;
                low += kLow * (v - low);
                mid += kMid * (v - mid);
                acc[0] += low * low, acc[1] += (mid - low) * (mid - low), acc[2] += (v - mid) * (v - mid), acc[3] += v * v;
                if ((i + 1) % per == 0) tenths.push_back(acc), acc = {};
            }
            const auto power = [&](double from, double to) {
                std::array<double, 4> sum{};
                for (long i = std::max(0L, std::lround(from * 10)); i < std::lround(to * 10) && size_t(i) < tenths.size(); ++i)
                    for (size_t b = 0; b < 4; ++b) sum[b] += tenths[size_t(i)][b];
                for (double& x : sum) x = std::max(1e-9, x / double(20 * per));
                return sum;
            };
            for (size_t i = 0; i < m.sceneStarts.size(); ++i) {
                const std::string& file = tl.songs[p].scenes[i].file;
                SCOPED_TRACE(m.file + ": " + file);
                const double at = play.Reached(m.sceneStarts[i].order, m.sceneStarts[i].row);
                ASSERT_GE(at, 0);
                const std::array<double, 4> before = power(at - 2, at), after = power(at, at + 2);
                double change = 0;
                for (size_t b = 0; b < 4; ++b) change = std::max(change, std::fabs(10 * std::log10(after[b] / before[b])));
                std::printf("%s %-24s at %7.2f s: %5.1f dB\n", m.file.c_str(), file.c_str(), at, change);
                EXPECT_GE(change, 3.0) << "at " << at << " s";
            }
        }
    }
}

} // namespace
