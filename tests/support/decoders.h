// Two module decoders nobody here wrote, libopenmpt and libxmp, played from a module image: what
// each heard (the rows in playing order, when each was first reached, the rendered length and
// sound) to check modules and the player against.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Position = std::pair<int, int>; // order, row

struct DecodeOptions {
    int rate = 44100;
    bool stereo = true;     // false: libopenmpt's mono mix-down, libxmp's mono format
    bool asPlayer = true;   // libopenmpt set up as the player sets it up: stop at the song's end
                            // and no dither; false: libopenmpt's defaults
    bool keepSound = false; // keep the whole render in `sound`
    size_t block = 16;      // frames per libopenmpt read (the player reads blocks of 512)
    int repeat = 0;         // libopenmpt's repeat count (-1 forever)
};

struct Decoded {
    bool loaded = false;
    std::string error;
    std::vector<int> orderRows;  // rows of the pattern at each order
    double estimatedSeconds = 0; // the decoder's own estimate of the length
    std::vector<Position> rows;  // each row once, in playing order
    std::map<Position, double> firstReached; // seconds
    uint64_t frames = 0;         // rendered until the song ended
    int rate = 0;
    std::vector<int16_t> sound;  // with keepSound: the render, channels interleaved
    std::vector<double> level;   // RMS of every 0.1 s of the first channel, full scale 1

    int channels = 2;

    double Rendered() const { return rate ? double(frames) / rate : 0; }
    // One channel of `sound`.
    std::vector<int16_t> Channel(int c) const {
        std::vector<int16_t> out;
        for (size_t i = size_t(c); i < sound.size(); i += size_t(channels)) out.push_back(sound[i]);
        return out;
    }
    // Seconds at which playback first reached (order, row) or anything after it; -1 never.
    double Reached(int order, int row) const;
    // The loudest tenth of a second in [from, to).
    double Loudest(double from, double to) const;
};

Decoded DecodeOpenMpt(const std::vector<uint8_t>& image, const DecodeOptions& options = {});
Decoded DecodeXmp(const std::vector<uint8_t>& image, const DecodeOptions& options = {});

// When libopenmpt, mixing at `rate` Hz, plays each position (its own position query, which
// counts the samples it mixes per tick); -1 for a position it never reaches or a module it does
// not load.
std::vector<double> OpenMptTimes(const std::vector<uint8_t>& image, int rate, const std::vector<Position>& at);
