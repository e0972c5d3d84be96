// DBM0 writer: checks a module description and lays it out as the chunks NAME, INFO, SONG,
// INST, PATT, SMPL, every integer big-endian.
#include "zelt/dbmwrite.h"

#include "zelt/bytes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void PutU8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }

// Keeps the low 16 bits without complaint. The counts written through it fit because ZELT_CheckDbm
// has bounded them first.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    zelt_io::AppendBE16(out, static_cast<uint16_t>(v));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) { zelt_io::AppendBE32(out, v); }

// A text field of exactly `width` bytes, zero-padded, cut at `width`.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; i++) {
        // A text of `width` bytes or more fills the field completely, leaving no terminating zero.
        PutU8(out, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

// Starts a chunk; returns the offset of its length word for EndChunk.
size_t BeginChunk(std::vector<uint8_t>& out, const char id[4]) {
    out.insert(out.end(), id, id + 4);
    PutU32(out, 0);
    // An offset rather than a pointer, because the vector may reallocate while the chunk body is
    // appended.
    return out.size() - 4;
}

// Fills in the length left at zero by BeginChunk, counting only the bytes after the length word.
// For NAME the word sits at offset 12 and the 44 text bytes end at 60, so 60 - (12 + 4) gives 44.
void EndChunk(std::vector<uint8_t>& out, size_t lengthAt) {
    zelt_io::PutBE32(&out[lengthAt], static_cast<uint32_t>(out.size() - (lengthAt + 4)));
}

// Returns false in every case, so a check can report and leave in one statement, and a null error
// just drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Tests each nibble on its own: 0x63 passes as row 63, while 0x3A fails on its low digit.
bool IsBcd(uint8_t v) { return (v >> 4) <= 9 && (v & 0x0F) <= 9; }

// Checks one effect of an entry against what both decoders read alike.
bool CheckEffect(const ZELT_DbmModule& m, uint8_t fx, uint8_t param, std::string* why) {
    // Type and parameter both zero mean no effect, the same test by which ZELT_WriteDbm leaves an
    // effect out. An arpeggio with parameter 0 therefore counts as none.
    if (fx == 0 && param == 0) return true;
    switch (fx) {
    case ZELT_DBM_FX_ARPEGGIO:
    case ZELT_DBM_FX_PORTA_UP:
    case ZELT_DBM_FX_PORTA_DOWN:
    case ZELT_DBM_FX_TONE_PORTA:
    case ZELT_DBM_FX_VIBRATO:
    case ZELT_DBM_FX_TONE_PORTA_VOLSLIDE:
    case ZELT_DBM_FX_VIBRATO_VOLSLIDE:
    case ZELT_DBM_FX_TREMOLO:
    case ZELT_DBM_FX_PANNING:
    case ZELT_DBM_FX_SAMPLE_OFFSET:
    case ZELT_DBM_FX_VOLUME_SLIDE:
    case ZELT_DBM_FX_GLOBAL_VOLUME_SLIDE:
    case ZELT_DBM_FX_KEY_OFF:
        return true;
    case ZELT_DBM_FX_POSITION_JUMP:
        // Order indices are 0-based, so with three orders a jump to 2 passes and a jump to 3 is
        // refused.
        if (param < m.Orders.size()) return true;
        *why = "position jump to order " + std::to_string(param) + " beyond the order list";
        return false;
    case ZELT_DBM_FX_VOLUME:
    case ZELT_DBM_FX_GLOBAL_VOLUME:
        if (param <= 64) return true;
        *why = "volume " + std::to_string(param) + " above 64";
        return false;
    case ZELT_DBM_FX_PATTERN_BREAK:
        if (IsBcd(param)) return true;
        *why = "pattern break row is not BCD";
        return false;
    case ZELT_DBM_FX_SPEED:
        if (param != 0) return true;
        *why = "speed 0";
        return false;
    case ZELT_DBM_FX_EXTENDED: {
        // The high nibble picks the sub-effect and the low nibble, its value, is not checked.
        // Parameter 0x93 gives 9 and passes; 0x51 gives 5 and is refused as E5.
        const uint8_t sub = param >> 4;
        if (sub == 0x1 || sub == 0x2 || sub == 0x6 || sub == 0x9 || (sub >= 0xA && sub <= 0xE)) {
            return true;
        }
        *why = std::string("extended effect E") + "0123456789ABCDEF"[sub] + " not supported";
        return false;
    }
    default:
        *why = "unknown effect type " + std::to_string(fx) + " (decimal)";
        return false;
    }
}

} // namespace

// Stops at the first fault, so the error text describes one problem even when there are several.
// The counts are checked first, then the references that depend on them. ZELT_WriteDbm does no
// range checks of its own, so a limit loosened here must also fit the field widths there.
bool ZELT_CheckDbm(const ZELT_DbmModule& m, std::string* error) {
    if (m.Channels < 1 || m.Channels > 64) {
        return Fail(error, "channel count " + std::to_string(m.Channels) + " not in 1..64");
    }
    if (m.Patterns.empty() || m.Patterns.size() > 256) {
        return Fail(error, "pattern count " + std::to_string(m.Patterns.size()) + " not in 1..256");
    }
    if (m.Orders.empty() || m.Orders.size() > 256) {
        return Fail(error, "order count " + std::to_string(m.Orders.size()) + " not in 1..256");
    }
    if (m.Instruments.size() > 255) return Fail(error, "more than 255 instruments");
    if (m.Samples.size() > 255) return Fail(error, "more than 255 samples");

    for (size_t i = 0; i < m.Orders.size(); i++) {
        if (m.Orders[i] >= m.Patterns.size()) {
            return Fail(error, "order " + std::to_string(i) + " names missing pattern " +
                                   std::to_string(m.Orders[i]));
        }
    }

    for (size_t p = 0; p < m.Patterns.size(); p++) {
        const ZELT_DbmPattern& pat = m.Patterns[p];
        const std::string where = "pattern " + std::to_string(p);
        if (pat.Rows < 1 || pat.Rows > 256) {
            return Fail(error, where + ": row count " + std::to_string(pat.Rows) + " not in 1..256");
        }
        // One mark per cell of the pattern, stored row by row, to find duplicates whatever the
        // order of the entries. With 4 channels, row 2 channel 3 is cell 2 * 4 + 3 = 11.
        std::vector<uint8_t> used(static_cast<size_t>(pat.Rows) * m.Channels, 0);
        for (const ZELT_DbmEntry& e : pat.Entries) {
            const std::string at = where + " row " + std::to_string(e.Row) + " channel " +
                                   std::to_string(e.Channel);
            // Must come before the lookup in `used`, which would otherwise be indexed past its
            // end.
            if (e.Row >= pat.Rows || e.Channel >= m.Channels) {
                return Fail(error, at + ": outside the pattern");
            }
            uint8_t& slot = used[static_cast<size_t>(e.Row) * m.Channels + e.Channel];
            if (slot) return Fail(error, at + ": two entries");
            slot = 1;
            // Octaves 1..7 and semitones 0..11 keep clear of the bytes the decoders read
            // differently (0x1F is a key-off to one and a note to the other).
            if (e.Note != 0 && ((e.Note >> 4) < 1 || (e.Note >> 4) > 7 || (e.Note & 0x0F) > 11)) {
                // Reached for example by 0x4C, which is semitone 12 of octave 4, and by 0x80,
                // which is octave 8.
                return Fail(error, at + ": note byte " + std::to_string(e.Note) + " invalid");
            }
            // Instrument numbers are 1-based, so a number equal to the count is the last
            // instrument, and 0 passes as none.
            if (e.Instrument > m.Instruments.size()) {
                return Fail(error, at + ": missing instrument " + std::to_string(e.Instrument));
            }
            std::string why;
            // The second effect is looked at only when the first passes, so `why` holds the reason
            // for the first one that failed.
            if (!CheckEffect(m, e.Fx1, e.Param1, &why) || !CheckEffect(m, e.Fx2, e.Param2, &why)) {
                return Fail(error, at + ": " + why);
            }
        }
    }

    for (size_t i = 0; i < m.Samples.size(); i++) {
        const ZELT_DbmSample& s = m.Samples[i];
        const std::string where = "sample " + std::to_string(i + 1);
        if (s.Bits != 8 && s.Bits != 16) return Fail(error, where + ": bits must be 8 or 16");
        if (s.Frames.size() > 0x10000000u) return Fail(error, where + ": too long");
        // Frames are held as 16-bit values for both widths. This range check is what lets the
        // writer narrow 8-bit samples to one byte without changing them.
        if (s.Bits == 8) {
            for (int16_t v : s.Frames) {
                if (v < -128 || v > 127) return Fail(error, where + ": 8-bit value out of range");
            }
        }
    }

    for (size_t i = 0; i < m.Instruments.size(); i++) {
        const ZELT_DbmInstrument& in = m.Instruments[i];
        const std::string where = "instrument " + std::to_string(i + 1);
        // Also guards the `in.Sample - 1` index used for the loop check below.
        if (in.Sample > m.Samples.size()) return Fail(error, where + ": missing sample");
        if (in.Volume > 64) return Fail(error, where + ": volume above 64");
        if (in.Panning < -128 || in.Panning > 128) return Fail(error, where + ": panning range");
        if (in.Rate == 0) return Fail(error, where + ": rate 0");
        if (in.Flags & ~(ZELT_DBM_LOOP_FORWARD | ZELT_DBM_LOOP_PINGPONG)) {
            return Fail(error, where + ": unknown flags");
        }
        if (in.Flags == (ZELT_DBM_LOOP_FORWARD | ZELT_DBM_LOOP_PINGPONG)) {
            return Fail(error, where + ": forward and ping-pong loop together");
        }
        // Loop start and length are checked only when a loop flag is set; without one they are
        // written as given.
        if (in.Flags != 0) {
            // An instrument without a sample has length 0, so a loop flag on it is refused. The
            // sum is taken in 64 bits so that a large start cannot wrap round to a small end. On a
            // 100-frame sample, start 60 with length 40 passes and length 41 does not.
            const uint64_t length = in.Sample ? m.Samples[in.Sample - 1].Frames.size() : 0;
            if (in.LoopLength == 0 ||
                static_cast<uint64_t>(in.LoopStart) + in.LoopLength > length) {
                return Fail(error, where + ": loop outside the sample");
            }
        }
    }
    return true;
}

bool ZELT_WriteDbm(const ZELT_DbmModule& m, std::vector<uint8_t>* out, std::string* error) {
    // Cleared before the check, so a refused description leaves no bytes from an earlier call.
    out->clear();
    if (!ZELT_CheckDbm(m, error)) return false;
    std::vector<uint8_t>& o = *out;

    o.insert(o.end(), {'D', 'B', 'M', '0'});
    PutU8(o, 2);    // version 2.21
    PutU8(o, 0x21);
    PutU16(o, 0);

    // `at` is reused for each chunk, so EndChunk has to run before the next BeginChunk overwrites
    // it.
    size_t at = BeginChunk(o, "NAME");
    PutText(o, m.Name, 44);
    EndChunk(o, at);

    at = BeginChunk(o, "INFO");
    // These counts must agree with the number of records the INST, PATT and SMPL loops write
    // below, which is why both come from the same vectors.
    PutU16(o, static_cast<uint32_t>(m.Instruments.size()));
    PutU16(o, static_cast<uint32_t>(m.Samples.size()));
    PutU16(o, 1); // songs
    PutU16(o, static_cast<uint32_t>(m.Patterns.size()));
    PutU16(o, m.Channels);
    EndChunk(o, at);

    at = BeginChunk(o, "SONG");
    PutText(o, m.SongName, 44);
    PutU16(o, static_cast<uint32_t>(m.Orders.size()));
    for (uint16_t order : m.Orders) PutU16(o, order);
    EndChunk(o, at);

    at = BeginChunk(o, "INST");
    // Each instrument takes a fixed 50 bytes: 30 of name, two 16-bit words, three 32-bit words and
    // two more 16-bit words.
    for (const ZELT_DbmInstrument& in : m.Instruments) {
        PutText(o, in.Name, 30);
        PutU16(o, in.Sample);
        PutU16(o, in.Volume);
        PutU32(o, in.Rate);
        PutU32(o, in.LoopStart);
        PutU32(o, in.LoopLength);
        // Negative panning is stored in two's complement, so -128 becomes 0xFF80.
        PutU16(o, static_cast<uint16_t>(in.Panning));
        PutU16(o, in.Flags);
    }
    EndChunk(o, at);

    at = BeginChunk(o, "PATT");
    for (const ZELT_DbmPattern& pat : m.Patterns) {
        // Sorts a copy, as the module is const and its entries may come in any order. Ties cannot
        // occur, because ZELT_CheckDbm refuses two entries in one cell.
        std::vector<ZELT_DbmEntry> entries = pat.Entries;
        std::sort(entries.begin(), entries.end(), [](const ZELT_DbmEntry& a, const ZELT_DbmEntry& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Channel < b.Channel;
        });
        std::vector<uint8_t> packed;
        size_t next = 0;
        // `next` moves through the sorted entries once across all rows. An entry out of row order
        // would hold it up and keep everything after it from being written. A row without entries
        // still gets its end byte.
        for (uint32_t row = 0; row < pat.Rows; row++) {
            for (; next < entries.size() && entries[next].Row == row; next++) {
                const ZELT_DbmEntry& e = entries[next];
                uint8_t mask = 0;
                if (e.Note) mask |= 0x01;
                if (e.Instrument) mask |= 0x02;
                // Type and parameter are written as a pair when either is non-zero. That keeps
                // volume 0, whose parameter is zero, and an arpeggio, whose type is zero.
                if (e.Fx1 || e.Param1) mask |= 0x0C;
                if (e.Fx2 || e.Param2) mask |= 0x30;
                // An entry with nothing set would only add a channel and an empty mask, so it is
                // skipped.
                if (!mask) continue;
                // Channels are stored from 1 because a zero in this place ends the row. Channel 0
                // with note 0x40 and instrument 1 becomes 01 03 40 01.
                PutU8(packed, e.Channel + 1u);
                PutU8(packed, mask);
                if (mask & 0x01) PutU8(packed, e.Note);
                if (mask & 0x02) PutU8(packed, e.Instrument);
                if (mask & 0x04) PutU8(packed, e.Fx1);
                if (mask & 0x08) PutU8(packed, e.Param1);
                if (mask & 0x10) PutU8(packed, e.Fx2);
                if (mask & 0x20) PutU8(packed, e.Param2);
            }
            PutU8(packed, 0); // end of row
        }
        PutU16(o, pat.Rows);
        // The packed size comes ahead of the data, which is why the rows are collected in a buffer
        // of their own first. A pattern of 64 empty rows packs to 64 zero bytes.
        PutU32(o, static_cast<uint32_t>(packed.size()));
        o.insert(o.end(), packed.begin(), packed.end());
    }
    EndChunk(o, at);

    at = BeginChunk(o, "SMPL");
    for (const ZELT_DbmSample& s : m.Samples) {
        // The leading word is the number of bytes per frame, while the next one counts frames, not
        // bytes.
        PutU32(o, s.Bits == 16 ? 2 : 1);
        PutU32(o, static_cast<uint32_t>(s.Frames.size()));
        for (int16_t v : s.Frames) {
            if (s.Bits == 16) {
                PutU16(o, static_cast<uint16_t>(v));
            } else {
                // The value is already within -128..127, so only its form changes: -1 is stored as
                // 0xFF.
                PutU8(o, static_cast<uint8_t>(static_cast<int8_t>(v)));
            }
        }
    }
    EndChunk(o, at);
    return true;
}

bool ZELT_SaveDbm(const ZELT_DbmModule& m, const char* path, std::string* error) {
    std::vector<uint8_t> image;
    // The whole image is built in memory before the file is opened, so a refused description
    // leaves an existing file at `path` untouched.
    if (!ZELT_WriteDbm(m, &image, error)) return false;
    // The unique_ptr closes the file on the early return after a failed write. It does not call
    // fclose when fopen returned null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "wb"), &std::fclose);
    if (!file) return Fail(error, std::string("cannot create ") + path);
    if (std::fwrite(image.data(), 1, image.size(), file.get()) != image.size()) {
        return Fail(error, std::string("cannot write ") + path);
    }
    // release() gives up ownership so that the file is closed only once. The result counts because
    // buffered bytes may reach the disk only here, and a full disk can show up at this point.
    if (std::fclose(file.release()) != 0) return Fail(error, std::string("cannot write ") + path);
    return true;
}
