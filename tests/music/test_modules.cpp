// The modules as files: both outside decoders read the same song from them, they are made the
// same way every time, they are real music (many channels, sound in every scene, a new chord
// where each scene starts) and they end on silence.
#include "compose.h"
#include "decoders.h"
#include "fake_show.h"
#include "music.h"

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

namespace {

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
        const OpenMptPlay mpt = PlayOpenMpt(m->data);
        const Structure xmp = PlayXmp(m->data);
        ASSERT_TRUE(mpt.loaded);
        ASSERT_TRUE(xmp.loaded);
        EXPECT_EQ(mpt.orderRows, xmp.orderRows);
        EXPECT_EQ(mpt.rows, xmp.rows);
        // libxmp times the tempo effects exactly; libopenmpt counts whole samples per tick at
        // its mixing rate, which runs up to 0.1 % fast at 48000 Hz and more at 8000 Hz.
        EXPECT_NEAR(xmp.duration, m->length, 0.01);
        EXPECT_NEAR(mpt.duration, m->length, m->length * 0.001 + 0.01);
        EXPECT_NEAR(mpt.rendered, m->length, m->length * 0.01);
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
            const OpenMptPlay play = PlayOpenMpt(m.data);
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
            EXPECT_LT(play.Loudest(play.rendered - 0.3, play.rendered), 0.01) << "no fade at the end";
        }
}

} // namespace

// A listener hears a new section where every scene starts: the two seconds after the start of
// its section (when libopenmpt reaches it) sound different from the two seconds before, by at
// least 3 dB in the whole sound or in one of three bands. The scenes are the generated ones.
TEST(MusicModules, EverySceneStartIsHeardAsANewSection) {
    for (const bool karvelle : {true, false}) {
        dg::Output scenes;
        karvelle ? dg::BuildKarvelle(scenes) : dg::BuildTolmenn(scenes);
        const dg::ShowTimeline tl = karvelle ? dg::KarvelleTimeline(scenes) : dg::TolmennTimeline(scenes);
        const std::vector<dg::MusicModule> modules = karvelle ? dg::KarvelleMusic(tl) : dg::TolmennMusic(tl);
        for (size_t p = 0; p < modules.size(); ++p) {
            const dg::MusicModule& m = modules[p];
            const OpenMptPlay play = PlayOpenMpt(m.data);
            ASSERT_TRUE(play.loaded);
            // Mean power of the whole and of each band over [from, to) seconds.
            const auto power = [&](double from, double to) {
                std::array<double, 4> sum{};
                int n = 0;
                for (long i = std::max(0L, std::lround(from * 10)); i < std::lround(to * 10) && size_t(i) < play.bands.size(); ++i, ++n)
                    for (int b = 0; b < 3; ++b) sum[size_t(b)] += play.bands[size_t(i)][size_t(b)], sum[3] += play.bands[size_t(i)][size_t(b)];
                for (double& s : sum) s = std::max(1e-9, n ? s / n : 0.0);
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
