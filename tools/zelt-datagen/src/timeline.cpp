// The two shows' timelines: what each script does while its music plays, step by step, with
// the scenes lasting until their last key and every other step taking its fixed duration.
// Loading takes no time here; the planned waits leave room for it in the real show.
#include "music.h"

#include <cstdio>
#include <stdexcept>

namespace dg {

namespace {

// Builds a song step by step; `now` is the time since its module started.
struct SongBuilder {
    const Output& out;
    ShowTimeline::Song song;
    double now = 0;

    SongBuilder(const Output& files, const std::string& module) : out(files) { song.module = module; }

    double Play(const std::string& file) {
        auto it = out.files.find(file);
        if (it == out.files.end()) throw std::runtime_error("no scene file " + file + " for the music");
        const Bytes& data = it->second;
        if (data.size() >= 4 && data[0] == 'X' && data[1] == 'P' && data[2] == 'K' && data[3] == 'F')
            throw std::runtime_error("scene file " + file + " is packed; compose the music first");
        const double length = double(SceneEndTicks(data)) / kTicks;
        song.scenes.push_back({file, now, length});
        now += length;
        return length;
    }
    void Pass(double seconds) { now += seconds; }
    // The show reaches a wait now; it goes on when the music gets there, `lead` seconds later.
    void Wait(uint16_t position, uint16_t row, double lead = kPlannedWait) {
        song.waits.push_back({position, row, now, now + lead});
        now += lead;
    }
};

} // namespace

ShowTimeline KarvelleTimeline(const Output& out) {
    ShowTimeline tl;

    // The intro's module starts after the pause and the compatibility picture's fade-out, and
    // stops when the intro scene ends.
    SongBuilder intro(out, "Data/Intro.DBM");
    intro.song.begins = kStartDelay + kPictureFadeOut;
    intro.Play("Data/IntroScene.zelt");
    intro.song.stop = intro.now;
    tl.songs.push_back(intro.song);

    // The main module starts after the bright palette's fade-out and plays to the end.
    SongBuilder music(out, "Data/Melvane22_1.dbm");
    music.song.begins = intro.song.begins + intro.now + kPaletteFadeOut;
    for (const char* file : {"Data/Title.zelt", "Data/Bump.zelt", "Data/Star.zelt", "Data/Gears.zelt",
                             "Data/Apache.zelt"})
        music.Play(file);
    music.Pass(kPictureFadeIn); // the organizer picture
    music.Wait(28, 16);
    music.Pass(kPictureFadeOut);
    music.Play("Data/Scream.zelt");
    music.Pass(kPictureFadeIn); // the second picture, in from red
    music.Wait(41, 16);
    music.Pass(kPictureFadeOut);
    music.Play("Data/fish.zelt");
    music.Pass(kPictureFadeIn); // the third picture, in from blue
    music.Wait(55, 16);
    music.Pass(kPictureFadeOut);
    for (const char* file : {"Data/Fly.zelt", "Data/End.zelt", "Data/End1.zelt"}) music.Play(file);
    music.Pass(kPictureFadeIn); // the last picture, then the music stops
    music.song.stop = music.now;
    tl.songs.push_back(music.song);
    return tl;
}

ShowTimeline TolmennTimeline(const Output& out) {
    ShowTimeline tl;

    // The intro's module starts once the compatibility picture has faded out and stops when
    // the intro scene ends.
    SongBuilder intro(out, "Data/Intro.DBM");
    intro.song.begins = kPictureFadeOut;
    intro.Play("Data/IntroScene.zelt");
    intro.song.stop = intro.now;
    tl.songs.push_back(intro.song);

    SongBuilder music(out, "Data/Main.DBM");
    music.song.begins = intro.song.begins + intro.now + kPaletteFadeOut;
    for (const char* file : {"Data/SkarnScene.zelt", "Data/BabeScene.zelt", "Data/Quake2.zelt"})
        music.Play(file);
    music.Pass(kPaletteFadeOut); // the quake palette to red
    music.Play("Data/BumpScene.zelt");
    music.Pass(kPictureFadeIn);
    music.Wait(20, 45);
    music.Pass(kPictureFadeOut);
    for (const char* file : {"Data/Roller.zelt", "Data/Dragon.zelt", "Data/Credits2.zelt"}) music.Play(file);
    music.Pass(kPictureFadeIn);
    music.Wait(33, 0);
    music.Pass(kPictureFadeOut);
    music.Play("Data/ZELTLogo.zelt");
    music.Wait(34, 46, kQuickWait); // nothing to load: the logo's last frame waits
    music.Pass(kPaletteFadeOut); // the logo to black
    music.Pass(kPictureFadeIn);  // the end picture; the music stops right after
    music.song.stop = music.now;
    tl.songs.push_back(music.song);
    return tl;
}

std::string DescribeTimeline(const ShowTimeline& timeline) {
    std::string text;
    char line[160];
    for (const ShowTimeline::Song& part : timeline.songs) {
        std::snprintf(line, sizeof line, "%s: starts at %.3f s of the show, stopped at %.3f s of the module\n",
                      part.module.c_str(), part.begins, part.stop);
        text += line;
        for (const auto& s : part.scenes) {
            std::snprintf(line, sizeof line, "  %8.3f  %s (%.3f s)\n", s.start, s.file.c_str(), s.length);
            text += line;
        }
        for (const auto& w : part.waits) {
            std::snprintf(line, sizeof line, "  %8.3f  wait for position %u row %u (music there at %.3f)\n",
                          w.arrive, unsigned(w.position), unsigned(w.row), w.planned);
            text += line;
        }
    }
    return text;
}

} // namespace dg
