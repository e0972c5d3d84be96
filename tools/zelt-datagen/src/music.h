// The shows' music: each show's timeline worked out from its scene files and the fixed
// durations of its script, and the music modules composed to that timeline.
//
// The scripts wait for song positions of the music between scenes. The modules are laid out so
// that every awaited position is reached kPlannedWait seconds after the show gets to the wait
// at normal speed (loading taking no time), so that the scene after it starts on the beat and
// no picture waits long; the music changes section where each scene starts.
#pragma once

#include "datagen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dg {

// Fixed durations of the scripts, in seconds.
constexpr double kPictureFadeIn = 1.0;   // a still picture fading in
constexpr double kPictureFadeOut = 2.0;  // a still picture shut down (fade to black)
constexpr double kPaletteFadeOut = 2.0;  // a palette fade between scenes
constexpr double kStartDelay = 1.5;      // the first show's pause before the compatibility picture goes
// Time from the show reaching a wait to the music reaching the awaited position: long enough
// for the loading the real show does meanwhile, short enough that no picture hangs.
constexpr double kPlannedWait = 1.0;
// The same where the show loads nothing while it waits (the closing logo's last frame stands
// meanwhile): as short as the waits may be.
constexpr double kQuickWait = 0.6;
// The music plays on this long after the planned stop, so a show running late still has music
// until it stops it; the song then ends on a fading chord.
constexpr double kPlayOnAfterStop = 8.0;

struct ShowTimeline {
    struct Scene {
        std::string file; // the scene file, e.g. "Data/Title.zelt"
        double start;     // seconds from the start of the module playing during it
        double length;    // seconds: the scene's last key
    };
    struct Wait {
        uint16_t position, row; // song position (order index) and row awaited
        double arrive;          // when the script reaches the wait
        double planned;         // when the music is laid out to reach it: arrive + kPlannedWait
    };
    // One module of the show and what the show does while it plays.
    struct Song {
        std::string module;        // file name of the module, e.g. "Data/Intro.DBM"
        double begins = 0;         // show time the module starts at (seconds from the
                                   // compatibility picture being fully shown)
        std::vector<Scene> scenes; // in playing order
        std::vector<Wait> waits;   // in script order
        double stop = 0;           // when the script stops the module
    };
    std::vector<Song> songs; // in playing order: the intro's module, then the main one
};

// The timelines, from the scene files in `out` (unpacked); a missing scene file throws
// std::runtime_error.
ShowTimeline KarvelleTimeline(const Output& out);
ShowTimeline TolmennTimeline(const Output& out);

// One composed module.
struct MusicModule {
    std::string file; // the module's file name
    Bytes data;       // DBM0 image
    struct Mark {
        uint16_t order, row;
        double seconds; // as laid out
    };
    std::vector<Mark> sceneStarts; // where the section of each scene of the song begins
    std::vector<Mark> waits;       // where each awaited position falls
    double length = 0;             // seconds until the song ends
};

// The modules of a show, one per song of its timeline. Throws std::runtime_error when the
// timeline cannot be laid out (a stretch between waits too long or too short for its patterns).
std::vector<MusicModule> KarvelleMusic(const ShowTimeline& timeline);
std::vector<MusicModule> TolmennMusic(const ShowTimeline& timeline);

// Put "Data/Intro.DBM" and "Data/Melvane22_1.dbm", or "Data/Intro.DBM" and "Data/Main.DBM",
// composed to the timeline of the scenes already in `out`.
void BuildKarvelleMusic(Output& out);
void BuildTolmennMusic(Output& out);

// The timeline as lines of text, for the generator's log and the show notes.
std::string DescribeTimeline(const ShowTimeline& timeline);

} // namespace dg
