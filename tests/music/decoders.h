// The modules as two outside decoders play them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Position = std::pair<int, int>; // order, row

// The song's structure as a decoder plays it.
struct Structure {
    bool loaded = false;
    std::vector<int> orderRows; // rows of the pattern at each order
    double duration = 0;        // the decoder's own estimate, seconds
    std::vector<Position> rows; // each row once, in playing order
};

// libopenmpt, played once at a low rate (8000 Hz, where its whole samples per tick make it
// run a little fast): also when each position was first reached and the sound level of each
// tenth of a second.
struct OpenMptPlay : Structure {
    std::map<Position, double> firstReached; // seconds
    double rendered = 0;                     // seconds rendered until the song ended
    std::vector<double> level;               // RMS of each 0.1 s, full scale 1
    // Mean power of each 0.1 s in three bands: below 250 Hz, 250 to 1500 Hz, above 1500 Hz
    // (one-pole filters), full scale 1.
    std::vector<std::array<double, 3>> bands;
    // Seconds at which playback first reached (order, row) or anything after it; -1 never.
    double Reached(int order, int row) const;
    // The loudest tenth of a second in [from, to).
    double Loudest(double from, double to) const;
};
OpenMptPlay PlayOpenMpt(const std::vector<uint8_t>& image);

Structure PlayXmp(const std::vector<uint8_t>& image);

// When libopenmpt, mixing at `rate` Hz, plays each position (its own position query, which
// counts the samples it mixes per tick); -1 for a position it never reaches or a module it
// does not load.
std::vector<double> OpenMptTimes(const std::vector<uint8_t>& image, int rate, const std::vector<Position>& at);
