// Composing a laid-out song: drums, bass, pads, lead with its echo, arpeggios and effects,
// section by section, into one grid of rows by channels.
#pragma once

#include "songplan.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dg {

enum Channel : uint8_t {
    kChKick, // its second effect is kept free for tempo changes
    kChSnare, // its second effect is kept free for the speed
    kChHat,
    kChBass,
    kChPad1,
    kChPad2,
    kChPad3,
    kChLead,
    kChEcho,
    kChArp,
    kChFx, // crashes and risers
    kChannelCount
};

struct Cell {
    uint8_t note = 0, inst = 0;
    uint8_t fx1 = 0, param1 = 0;
    uint8_t fx2 = 0, param2 = 0;
    bool Empty() const { return !note && !inst && !fx1 && !param1 && !fx2 && !param2; }
};
using Score = std::vector<std::array<Cell, kChannelCount>>;

// How a scene's section sounds.
struct Mood {
    int drums = 2;      // 0 none, 1 light, 2 groove, 3 driving
    int bass = 2;       // 0 none, 1 held roots, 2 eighths, 3 syncopated sixteenths
    int lead = 1;       // 0 none, 1 melody, 2 melody with echo
    int arp = 0;        // 0 none, 1 bell eighths, 2 pluck sixteenths
    int chordBars = 1;  // bars per chord
    int progression = 0; // one of the progressions of the composer
    bool build = false; // drums and bass come in over the first half
    bool choir = false; // the soft choir instead of the saw pad
};

struct Style {
    int key = 9;       // tonic, semitones above C (minor mode)
    uint32_t seed = 1; // melodies and variations
    std::vector<Mood> moods; // one per scene of the song
};

Score Compose(const SongLayout& layout, const Style& style);

} // namespace dg
