// DBM0 module writer: turns a tracker module described in code (name, one song with its order
// list, patterns, instruments, 8- and 16-bit samples) into the bytes of a DBM0 file, which
// libopenmpt and libxmp both play with the same orders, rows and duration.
//
// The description is checked before anything is written: out-of-range counts, references to
// missing patterns, instruments or samples, notes and effects outside the set both decoders
// read the same way are refused with a line of text saying what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Effect types, numbered as the file stores them.
constexpr uint8_t ZELT_DBM_FX_ARPEGGIO = 0x00;
constexpr uint8_t ZELT_DBM_FX_PORTA_UP = 0x01;
constexpr uint8_t ZELT_DBM_FX_PORTA_DOWN = 0x02;
constexpr uint8_t ZELT_DBM_FX_TONE_PORTA = 0x03;
constexpr uint8_t ZELT_DBM_FX_VIBRATO = 0x04;
constexpr uint8_t ZELT_DBM_FX_TONE_PORTA_VOLSLIDE = 0x05;
constexpr uint8_t ZELT_DBM_FX_VIBRATO_VOLSLIDE = 0x06;
constexpr uint8_t ZELT_DBM_FX_TREMOLO = 0x07;
constexpr uint8_t ZELT_DBM_FX_PANNING = 0x08;
constexpr uint8_t ZELT_DBM_FX_SAMPLE_OFFSET = 0x09;
constexpr uint8_t ZELT_DBM_FX_VOLUME_SLIDE = 0x0A;
constexpr uint8_t ZELT_DBM_FX_POSITION_JUMP = 0x0B; // parameter: order index
constexpr uint8_t ZELT_DBM_FX_VOLUME = 0x0C;        // 0..64
constexpr uint8_t ZELT_DBM_FX_PATTERN_BREAK = 0x0D; // parameter: row in BCD (ZELT_DbmBcd)
constexpr uint8_t ZELT_DBM_FX_EXTENDED = 0x0E;      // high nibble: 1, 2, 6, 9, A..E
constexpr uint8_t ZELT_DBM_FX_SPEED = 0x0F;         // 1..0x1F ticks per row, 0x20.. BPM
constexpr uint8_t ZELT_DBM_FX_GLOBAL_VOLUME = 0x10;
constexpr uint8_t ZELT_DBM_FX_GLOBAL_VOLUME_SLIDE = 0x11;
constexpr uint8_t ZELT_DBM_FX_KEY_OFF = 0x14;

// Instrument flags.
constexpr uint16_t ZELT_DBM_LOOP_FORWARD = 0x1;
constexpr uint16_t ZELT_DBM_LOOP_PINGPONG = 0x2;

// Speed and tempo a song starts with before any speed effect.
constexpr uint32_t ZELT_DBM_DEFAULT_SPEED = 6;
constexpr uint32_t ZELT_DBM_DEFAULT_BPM = 125;

// One event of a pattern. Note 0 means no note, otherwise ZELT_DbmNote(octave, semitone).
// An effect is written when its type or parameter is non-zero.
struct ZELT_DbmEntry {
    uint16_t Row = 0;
    uint8_t Channel = 0;    // 0-based
    uint8_t Note = 0;
    uint8_t Instrument = 0; // 1-based, 0 none
    uint8_t Fx1 = 0, Param1 = 0;
    uint8_t Fx2 = 0, Param2 = 0;
};

// Rows 1..256; entries in any order, at most one per row and channel.
struct ZELT_DbmPattern {
    uint16_t Rows = 64;
    std::vector<ZELT_DbmEntry> Entries;
};

// Signed PCM frames, mono. Bits is 8 (values -128..127) or 16.
struct ZELT_DbmSample {
    uint32_t Bits = 8;
    std::vector<int16_t> Frames;
};

struct ZELT_DbmInstrument {
    std::string Name;        // up to 30 bytes are kept
    uint16_t Sample = 0;     // 1-based, 0 none
    uint16_t Volume = 64;    // 0..64
    uint32_t Rate = 8363;    // Hz at note ZELT_DbmNote(4, 0)
    uint32_t LoopStart = 0;  // frames
    uint32_t LoopLength = 0; // frames, 0 = no loop
    int16_t Panning = 0;     // -128 left .. 128 right
    uint16_t Flags = 0;      // ZELT_DBM_LOOP_*, needs LoopLength > 0
};

struct ZELT_DbmModule {
    std::string Name;     // up to 44 bytes are kept
    std::string SongName; // up to 44 bytes are kept
    uint16_t Channels = 4;        // 1..64
    std::vector<uint16_t> Orders; // 1..256 pattern indices, 0-based
    std::vector<ZELT_DbmPattern> Patterns;       // 1..256
    std::vector<ZELT_DbmInstrument> Instruments; // up to 255
    std::vector<ZELT_DbmSample> Samples;         // up to 255
};

// Note byte of an octave (1..7) and semitone (0..11, 0 = C).
constexpr uint8_t ZELT_DbmNote(uint32_t octave, uint32_t semitone) {
    return static_cast<uint8_t>((octave << 4) | semitone);
}

// A row number 0..99 as the BCD parameter of a pattern break.
constexpr uint8_t ZELT_DbmBcd(uint32_t row) {
    return static_cast<uint8_t>(((row / 10) << 4) | (row % 10));
}

// Checks the description; true when it can be written. Otherwise *error (when not null) says
// what is wrong.
bool ZELT_CheckDbm(const ZELT_DbmModule& module, std::string* error);

// Writes the file image into *out (replaced). Returns false, with *error set and *out left
// empty, when the description fails ZELT_CheckDbm.
bool ZELT_WriteDbm(const ZELT_DbmModule& module, std::vector<uint8_t>* out, std::string* error);

// Writes the module to a file at `path`. False with *error set when the description is refused
// or the file cannot be written.
bool ZELT_SaveDbm(const ZELT_DbmModule& module, const char* path, std::string* error);
