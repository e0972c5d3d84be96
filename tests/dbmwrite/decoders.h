// Plays a module image in libopenmpt and in libxmp and reports what each heard: the rows in
// the order they played, the rendered length, and the rendered sound for level checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RowPos {
    int Order;
    int Row;
    bool operator==(const RowPos&) const = default;
};

struct DecoderRun {
    bool Loaded = false;
    std::string Error;
    std::vector<RowPos> Rows;   // each row once, in playing order
    uint64_t Frames = 0;        // rendered stereo frames until the song ended
    double EstimatedSeconds = 0; // the decoder's own duration estimate
    std::vector<int16_t> Left;  // left channel of the whole render (when asked for)
};

constexpr int kDecoderRate = 44100;

DecoderRun RunOpenMpt(const std::vector<uint8_t>& image, bool keepSound);
DecoderRun RunXmp(const std::vector<uint8_t>& image, bool keepSound);
