// Test modules for the music player, written with the DBM0 writer.
#pragma once

#include "zelt/dbmwrite.h"

#include <cstdint>
#include <string>
#include <vector>

// A looped square wave instrument, playing on channel 0 from row 0 of the first pattern.
inline ZELT_DbmModule ToneModule(uint16_t channels) {
    ZELT_DbmModule m;
    m.Name = "player test";
    m.Channels = channels;
    ZELT_DbmSample s;
    for (int i = 0; i < 640; i++) s.Frames.push_back((i % 40) < 20 ? 90 : -90);
    m.Samples.push_back(s);
    ZELT_DbmInstrument in;
    in.Name = "square";
    in.Sample = 1;
    in.LoopLength = 640;
    in.Flags = ZELT_DBM_LOOP_FORWARD;
    in.Panning = -64;
    m.Instruments.push_back(in);
    return m;
}

// Four 8-row patterns at speed 6, BPM 125 (6 ticks of 20 ms per row). Order 0 jumps at its last
// row to order 2, which jumps back at row 3 to order 1, not played yet; order 1 then runs on
// into order 2, already played, and the song ends there. Heard: 0/0-7, 2/0-3, 1/0-7, end.
inline ZELT_DbmModule JumpingModule() {
    ZELT_DbmModule m = ToneModule(2);
    for (int p = 0; p < 4; p++) {
        ZELT_DbmPattern pat;
        pat.Rows = 8;
        pat.Entries.push_back({.Row = 0, .Channel = 0, .Note = ZELT_DbmNote(3 + p, 0), .Instrument = 1});
        m.Patterns.push_back(pat);
    }
    m.Patterns[0].Entries.push_back({.Row = 7, .Channel = 1, .Fx1 = ZELT_DBM_FX_POSITION_JUMP, .Param1 = 2});
    m.Patterns[2].Entries.push_back({.Row = 3, .Channel = 1, .Fx1 = ZELT_DBM_FX_POSITION_JUMP, .Param1 = 1});
    m.Orders = {0, 1, 2, 3};
    return m;
}

// One pattern of `rows` rows at the given speed (ticks per row), BPM 125.
inline ZELT_DbmModule ShortModule(uint16_t rows, uint8_t speed) {
    ZELT_DbmModule m = ToneModule(2);
    ZELT_DbmPattern pat;
    pat.Rows = rows;
    pat.Entries.push_back({.Row = 0, .Channel = 0, .Note = ZELT_DbmNote(4, 0), .Instrument = 1});
    pat.Entries.push_back({.Row = 0, .Channel = 1, .Fx1 = ZELT_DBM_FX_SPEED, .Param1 = speed});
    m.Patterns.push_back(pat);
    m.Orders = {0};
    return m;
}

// A 16-channel module of `seconds` length, every channel busy: notes, slides, vibrato.
inline ZELT_DbmModule BusyModule(uint32_t seconds) {
    ZELT_DbmModule m = ToneModule(16);
    ZELT_DbmSample s16;
    s16.Bits = 16;
    for (int i = 0; i < 4096; i++) s16.Frames.push_back(static_cast<int16_t>((i * 37 % 2000) * 16 - 16000));
    m.Samples.push_back(s16);
    ZELT_DbmInstrument in;
    in.Name = "saw";
    in.Sample = 2;
    in.LoopLength = 4096;
    in.Flags = ZELT_DBM_LOOP_PINGPONG;
    in.Panning = 64;
    m.Instruments.push_back(in);
    ZELT_DbmPattern pat;
    pat.Rows = 64;
    for (uint16_t row = 0; row < 64; row += 4) {
        for (uint8_t ch = 0; ch < 16; ch++) {
            pat.Entries.push_back({.Row = row, .Channel = ch,
                                   .Note = ZELT_DbmNote(2 + (ch + row / 4) % 5, (ch * 5 + row) % 12),
                                   .Instrument = static_cast<uint8_t>(1 + ch % 2),
                                   .Fx1 = static_cast<uint8_t>(ch % 3 == 0 ? ZELT_DBM_FX_VIBRATO : ZELT_DBM_FX_VOLUME_SLIDE),
                                   .Param1 = static_cast<uint8_t>(ch % 3 == 0 ? 0x46 : 0x01)});
        }
    }
    m.Patterns.push_back(pat);
    // 64 rows at speed 6, BPM 125 last 7.68 s.
    const uint32_t orders = seconds * 100 / 768 + 1;
    m.Orders.assign(orders, 0);
    return m;
}

inline std::vector<uint8_t> Image(const ZELT_DbmModule& m) {
    std::vector<uint8_t> image;
    std::string error;
    ZELT_WriteDbm(m, &image, &error);
    return image;
}
