// The DBM0 writer against two decoders nobody here wrote: the rows they play, in order, and the
// length they render must equal what rows and ticks give by hand, and the samples must sound
// at the level and pitch the description asks for.
#include "decoders.h"
#include "zelt/dbmwrite.h"

#include <gtest/gtest.h>
#include "scratch.h"

#include <cmath>
#include <functional>
#include <set>

namespace {

constexpr int kDecoderRate = DecodeOptions{}.rate;

// A looped square wave of `period` frames at the given amplitude.
ZELT_DbmSample SquareWave(uint32_t bits, int16_t amplitude, uint32_t period, uint32_t frames) {
    ZELT_DbmSample s;
    s.Bits = bits;
    for (uint32_t i = 0; i < frames; i++) {
        s.Frames.push_back((i % period) < period / 2 ? amplitude : static_cast<int16_t>(-amplitude));
    }
    return s;
}

ZELT_DbmModule BaseModule(uint16_t channels) {
    ZELT_DbmModule m;
    m.Name = "writer test";
    m.SongName = "song";
    m.Channels = channels;
    m.Samples.push_back(SquareWave(8, 64, 32, 3200));
    ZELT_DbmInstrument in;
    in.Name = "square";
    in.Sample = 1;
    in.LoopStart = 0;
    in.LoopLength = 3200;
    in.Flags = ZELT_DBM_LOOP_FORWARD;
    m.Instruments.push_back(in);
    return m;
}

// Speed and BPM changes (in separate channels), a BCD pattern break to row 12, a position jump
// over one order, a BPM change mid-pattern and a break with row 0 at the end.
ZELT_DbmModule TempoModule() {
    ZELT_DbmModule m = BaseModule(4);
    ZELT_DbmPattern p0;
    p0.Rows = 16;
    p0.Entries = {
        {.Row = 0, .Channel = 0, .Note = ZELT_DbmNote(4, 0), .Instrument = 1},
        {.Row = 0, .Channel = 1, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = 3},
        {.Row = 0, .Channel = 2, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = 150},
        {.Row = 8, .Channel = 1, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = 5},
        {.Row = 11, .Channel = 3, .Fx2 = ZELT_DBM_FX_PATTERN_BREAK, .Param2 = ZELT_DbmBcd(12)},
    };
    ZELT_DbmPattern p1;
    p1.Rows = 32;
    p1.Entries = {
        {.Row = 14, .Channel = 0, .Note = ZELT_DbmNote(3, 7), .Instrument = 1},
        {.Row = 20, .Channel = 2, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = 120},
        {.Row = 25, .Channel = 0, .Fx1 = ZELT_DBM_FX_POSITION_JUMP, .Param1 = 3},
    };
    ZELT_DbmPattern p2;
    p2.Rows = 20;
    p2.Entries = {
        {.Row = 2, .Channel = 1, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = 2},
        {.Row = 9, .Channel = 0, .Fx1 = ZELT_DBM_FX_PATTERN_BREAK, .Param1 = 0},
    };
    m.Patterns = {p0, p1, p2};
    m.Orders = {0, 1, 1, 2};
    return m;
}

// A jump backwards to an order not played yet, then on into an order already played: the song
// ends there. Also the shortest pattern (1 row) and the longest (256 rows, cut short).
ZELT_DbmModule JumpModule() {
    ZELT_DbmModule m = BaseModule(2);
    ZELT_DbmPattern p0;
    p0.Rows = 8;
    p0.Entries = {
        {.Row = 0, .Channel = 0, .Note = ZELT_DbmNote(5, 2), .Instrument = 1},
        {.Row = 0, .Channel = 1, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = 4},
        {.Row = 7, .Channel = 1, .Fx1 = ZELT_DBM_FX_POSITION_JUMP, .Param1 = 3},
    };
    ZELT_DbmPattern p1;
    p1.Rows = 1;
    ZELT_DbmPattern p2;
    p2.Rows = 256;
    p2.Entries = {
        {.Row = 3, .Channel = 0, .Fx1 = ZELT_DBM_FX_POSITION_JUMP, .Param1 = 2,
         .Fx2 = ZELT_DBM_FX_PATTERN_BREAK, .Param2 = 0},
    };
    ZELT_DbmPattern p3;
    p3.Rows = 12;
    p3.Entries = {{.Row = 6, .Channel = 1, .Fx1 = ZELT_DBM_FX_POSITION_JUMP, .Param1 = 1}};
    m.Patterns = {p0, p1, p2, p3};
    // Order 0 rows 0-7, jump to order 3 rows 0-6, back to order 1 (256 rows) rows 0-3, on to
    // order 2 (1 row), then order 3 row 0 again: the end.
    m.Orders = {0, 2, 1, 3};
    return m;
}

// What the rows and ticks of the description give: the rows in playing order and the length.
struct Reference {
    std::vector<Position> Rows;
    double Seconds = 0;
};

Reference Walk(const ZELT_DbmModule& m) {
    Reference ref;
    uint32_t speed = ZELT_DBM_DEFAULT_SPEED, bpm = ZELT_DBM_DEFAULT_BPM;
    int order = 0, row = 0;
    std::set<std::pair<int, int>> seen;
    while (order < static_cast<int>(m.Orders.size()) && seen.insert({order, row}).second) {
        ref.Rows.push_back({order, row});
        const ZELT_DbmPattern& pat = m.Patterns[m.Orders[order]];
        int jump = -1, breakRow = -1;
        for (const ZELT_DbmEntry& e : pat.Entries) {
            if (e.Row != row) continue;
            for (auto [fx, param] : {std::pair{e.Fx1, e.Param1}, std::pair{e.Fx2, e.Param2}}) {
                if (fx == ZELT_DBM_FX_SPEED) (param <= 0x1F ? speed : bpm) = param;
                if (fx == ZELT_DBM_FX_POSITION_JUMP) jump = param;
                if (fx == ZELT_DBM_FX_PATTERN_BREAK) breakRow = (param >> 4) * 10 + (param & 15);
            }
        }
        ref.Seconds += speed * 2.5 / bpm;
        if (jump >= 0 || breakRow >= 0) {
            order = jump >= 0 ? jump : order + 1;
            row = breakRow >= 0 ? breakRow : 0;
            if (order < static_cast<int>(m.Orders.size()) &&
                row >= m.Patterns[m.Orders[order]].Rows) {
                row = 0;
            }
        } else if (++row >= pat.Rows) {
            order++;
            row = 0;
        }
    }
    return ref;
}

std::string Describe(const std::vector<Position>& rows) {
    std::string s;
    for (const Position& r : rows) s += std::to_string(r.first) + "/" + std::to_string(r.second) + " ";
    return s;
}

TEST(DbmWriter, DecodersPlayTheRowsAndLengthOfTheDescription) {
    const struct {
        const char* Name;
        ZELT_DbmModule Module;
    } cases[] = {{"tempo", TempoModule()}, {"jump", JumpModule()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_TRUE(ZELT_WriteDbm(c.Module, &image, &error)) << error;
        const Reference ref = Walk(c.Module);

        // Guards the reference itself: the tempo module plays 12 + 14 + 10 rows, the jump
        // module 8 + 7 + 4 + 1.
        EXPECT_EQ(ref.Rows.size(), std::string(c.Name) == "tempo" ? 36u : 20u);

        const Decoded runs[] = {DecodeOpenMpt(image), DecodeXmp(image)};
        const char* names[] = {"libopenmpt", "libxmp"};
        for (int d = 0; d < 2; d++) {
            SCOPED_TRACE(names[d]);
            ASSERT_TRUE(runs[d].loaded) << runs[d].error;
            EXPECT_EQ(Describe(runs[d].rows), Describe(ref.Rows));
            // Within a few ticks' rounding of the exact length.
            EXPECT_NEAR(runs[d].Rendered(), ref.Seconds, 0.005);
            EXPECT_NEAR(runs[d].estimatedSeconds, ref.Seconds, 0.005);
        }
    }
}

double Rms(const std::vector<int16_t>& pcm, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += static_cast<double>(pcm[i]) * pcm[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Fundamental frequency of a square-like wave from its sign changes.
double Frequency(const std::vector<int16_t>& pcm, size_t from, size_t to) {
    int changes = 0, first = -1, last = -1;
    for (size_t i = from + 1; i < to; i++) {
        if ((pcm[i - 1] < 0) != (pcm[i] < 0)) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            changes++;
        }
    }
    if (changes < 3) return 0;
    return (changes - 1) / 2.0 * kDecoderRate / (last - first);
}

TEST(DbmWriter, EightAndSixteenBitSamplesSoundAtTheirLevelPitchAndLoop) {
    // Three instruments on one channel, one after another, each for 16 rows (1.92 s):
    // an 8-bit and a 16-bit square wave of the same relative level, both looped, and an
    // unlooped 16-bit one of 0.12 s that must fall silent.
    ZELT_DbmModule m;
    m.Name = "samples";
    m.Channels = 1;
    m.Samples = {SquareWave(8, 64, 32, 320), SquareWave(16, 16384, 32, 320),
                 SquareWave(16, 16384, 16, 1000)};
    for (uint16_t i = 1; i <= 3; i++) {
        ZELT_DbmInstrument in;
        in.Name = "wave " + std::to_string(i);
        in.Sample = i;
        if (i < 3) {
            in.LoopLength = 320;
            in.Flags = ZELT_DBM_LOOP_FORWARD;
        }
        m.Instruments.push_back(in);
    }
    ZELT_DbmPattern p;
    p.Rows = 48;
    for (uint8_t i = 0; i < 3; i++) {
        p.Entries.push_back({.Row = static_cast<uint16_t>(16 * i), .Channel = 0,
                             .Note = ZELT_DbmNote(4, 0), .Instrument = static_cast<uint8_t>(i + 1)});
    }
    m.Patterns = {p};
    m.Orders = {0};
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(ZELT_WriteDbm(m, &image, &error)) << error;

    const DecodeOptions withSound{.keepSound = true};
    const Decoded runs[] = {DecodeOpenMpt(image, withSound), DecodeXmp(image, withSound)};
    const char* names[] = {"libopenmpt", "libxmp"};
    const size_t segment = kDecoderRate * 192 / 100;
    for (int d = 0; d < 2; d++) {
        SCOPED_TRACE(names[d]);
        ASSERT_TRUE(runs[d].loaded) << runs[d].error;
        const std::vector<int16_t> pcm = runs[d].Channel(0);
        ASSERT_GE(pcm.size(), 3 * segment - kDecoderRate / 10);
        // Windows well inside each segment, after the loop has wrapped several times.
        const size_t a = kDecoderRate / 2, b = segment - kDecoderRate / 4;
        const double rms8 = Rms(pcm, a, b), rms16 = Rms(pcm, segment + a, segment + b);
        EXPECT_GT(rms8, 500.0);
        EXPECT_NEAR(rms16 / rms8, 1.0, 0.1);
        // 8363 Hz at C-4 over a period of 32 frames; the decoders differ by ~0.7 %.
        EXPECT_NEAR(Frequency(pcm, a, b), 8363.0 / 32, 8363.0 / 32 * 0.015);
        EXPECT_NEAR(Frequency(pcm, segment + a, segment + b), 8363.0 / 32, 8363.0 / 32 * 0.015);
        // The unlooped sample sounds for its first 0.12 s and is then silent.
        EXPECT_NEAR(Frequency(pcm, 2 * segment + 200, 2 * segment + 4000), 8363.0 / 16,
                    8363.0 / 16 * 0.015);
        EXPECT_LT(Rms(pcm, 2 * segment + a, 2 * segment + b), 1.0);
    }
}

TEST(DbmWriter, RefusesDescriptionsTheDecodersWouldReadDifferently) {
    const struct {
        const char* What;
        std::function<void(ZELT_DbmModule&)> Break;
    } cases[] = {
        {"no channels", [](ZELT_DbmModule& m) { m.Channels = 0; }},
        {"65 channels", [](ZELT_DbmModule& m) { m.Channels = 65; }},
        {"no orders", [](ZELT_DbmModule& m) { m.Orders.clear(); }},
        {"257 orders", [](ZELT_DbmModule& m) { m.Orders.assign(257, 0); }},
        {"order names a missing pattern", [](ZELT_DbmModule& m) { m.Orders.push_back(3); }},
        {"no patterns", [](ZELT_DbmModule& m) { m.Patterns.clear(); }},
        {"pattern of 0 rows", [](ZELT_DbmModule& m) { m.Patterns[0].Rows = 0; }},
        {"pattern of 257 rows", [](ZELT_DbmModule& m) { m.Patterns[0].Rows = 257; }},
        {"entry below the last row", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[0].Row = 16; }},
        {"entry beyond the channels", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[0].Channel = 4; }},
        {"two entries in one cell",
         [](ZELT_DbmModule& m) { m.Patterns[0].Entries.push_back(m.Patterns[0].Entries[0]); }},
        {"note 0x1F", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[0].Note = 0x1F; }},
        {"octave 0", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[0].Note = ZELT_DbmNote(0, 3); }},
        {"missing instrument", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[0].Instrument = 2; }},
        {"break row not BCD", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[4].Param2 = 0x1A; }},
        {"jump beyond the orders", [](ZELT_DbmModule& m) { m.Patterns[1].Entries[2].Param1 = 4; }},
        {"speed 0", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[1].Param1 = 0; }},
        {"unknown effect", [](ZELT_DbmModule& m) { m.Patterns[0].Entries[1].Fx1 = 0x20; }},
        {"unknown extended effect", [](ZELT_DbmModule& m) {
             m.Patterns[0].Entries[1] = {.Row = 0, .Channel = 1, .Fx1 = ZELT_DBM_FX_EXTENDED, .Param1 = 0x31};
         }},
        {"volume 65", [](ZELT_DbmModule& m) {
             m.Patterns[0].Entries[1] = {.Row = 0, .Channel = 1, .Fx1 = ZELT_DBM_FX_VOLUME, .Param1 = 65};
         }},
        {"8-bit value out of range", [](ZELT_DbmModule& m) { m.Samples[0].Frames[0] = 128; }},
        {"bits 12", [](ZELT_DbmModule& m) { m.Samples[0].Bits = 12; }},
        {"instrument names a missing sample", [](ZELT_DbmModule& m) { m.Instruments[0].Sample = 2; }},
        {"instrument volume 65", [](ZELT_DbmModule& m) { m.Instruments[0].Volume = 65; }},
        {"panning 129", [](ZELT_DbmModule& m) { m.Instruments[0].Panning = 129; }},
        {"loop beyond the sample", [](ZELT_DbmModule& m) { m.Instruments[0].LoopStart = 1; }},
        {"loop flag without length", [](ZELT_DbmModule& m) { m.Instruments[0].LoopLength = 0; }},
        {"both loop kinds", [](ZELT_DbmModule& m) { m.Instruments[0].Flags = 3; }},
    };
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(ZELT_WriteDbm(TempoModule(), &image, &error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ZELT_DbmModule m = TempoModule();
        c.Break(m);
        image.assign(3, 0);
        error.clear();
        EXPECT_FALSE(ZELT_WriteDbm(m, &image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.empty());
    }
}

TEST(DbmWriter, SavesTheImageToAFile) {
    const std::string path = zelt_test::Scratch("tempo.dbm").string();
    std::string error;
    ASSERT_TRUE(ZELT_SaveDbm(TempoModule(), path.c_str(), &error)) << error;
    std::vector<uint8_t> image, file;
    ASSERT_TRUE(ZELT_WriteDbm(TempoModule(), &image, &error));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    EXPECT_EQ(file, image);
    EXPECT_FALSE(ZELT_SaveDbm(TempoModule(), zelt_test::Scratch("no/such/folder/x.dbm").c_str(), &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
