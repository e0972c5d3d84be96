// The composer. Music in a minor key, four rows to the beat and sixteen to the bar:
// - scenes: a chord progression of the section's own (a second one in every other eight-bar
//   phrase), pads voiced close to the chord before, a bass figure, drums with a fill at the end
//   of each four bars, arpeggios, and a lead melody made of two-bar motifs (A A B A, the last
//   one closing on the chord's root) with an echo;
// - gaps: the subdominant, then the dominant from the awaited position on, over a rising noise
//   and a snare roll into the next scene, which opens with a crash;
// - the tail: a quiet groove, then the tonic chord fading out, then silence.
#include "compose.h"

#include "synth.h"

#include <algorithm>
#include <cstdlib>

namespace dg {

namespace {

constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kProgressions[8][4] = {{0, 5, 2, 6}, {0, 3, 6, 2}, {0, 5, 3, 4}, {5, 6, 0, 0},
                                     {0, 4, 5, 3}, {0, 3, 5, 4}, {0, 2, 6, 5}, {0, 0, 5, 6}};

constexpr uint8_t kFxVolume = ZELT_DBM_FX_VOLUME;
constexpr uint8_t kFxSlide = ZELT_DBM_FX_VOLUME_SLIDE;
constexpr uint8_t kFxVibrato = ZELT_DBM_FX_VIBRATO;
constexpr uint8_t kFxExtended = ZELT_DBM_FX_EXTENDED;
constexpr uint8_t kFineUp = 0xA0, kFineDown = 0xB0; // extended effect nibbles

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Semitone (C-0 = 0) of a scale degree counted from the tonic in octave `octave`.
int Pitch(int key, int degree, int octave) {
    const int o = FloorDiv(degree, 7);
    return 12 * (octave + o) + key + kMinor[degree - 7 * o];
}

uint8_t NoteByte(int semitone) {
    while (semitone < 12) semitone += 12;
    while (semitone > 7 * 12 + 11) semitone -= 12;
    return ZELT_DbmNote(uint32_t(semitone / 12), uint32_t(semitone % 12));
}

struct Chord {
    int root = 0;             // scale degree
    bool raisedThird = false; // the dominant of the harmonic minor
    bool operator==(const Chord&) const = default;
};

bool IsChordTone(Chord c, int degree) {
    const int d = ((degree - c.root) % 7 + 7) % 7;
    return d == 0 || d == 2 || d == 4;
}

int ChordPitch(int key, Chord c, int degree, int octave) {
    const int third = ((degree - c.root - 2) % 7 + 7) % 7 == 0;
    return Pitch(key, degree, octave) + (c.raisedThird && third ? 1 : 0);
}

// One bar of melody rhythm: (row, length) pairs.
struct Beat {
    int row, len;
};
const std::vector<Beat> kRhythms[8] = {
    {{0, 4}, {4, 2}, {6, 2}, {8, 6}, {14, 2}},
    {{0, 3}, {3, 3}, {6, 2}, {8, 4}, {12, 4}},
    {{0, 6}, {6, 2}, {8, 2}, {10, 2}, {12, 4}},
    {{0, 2}, {2, 2}, {4, 4}, {8, 2}, {10, 2}, {12, 2}, {14, 2}},
    {{0, 8}, {8, 4}, {12, 4}},
    {{2, 2}, {4, 2}, {6, 4}, {10, 2}, {12, 4}},
    {{0, 4}, {6, 2}, {8, 8}},
    {{0, 12}, {12, 2}, {14, 2}},
};

struct MelNote {
    int row, len; // within two bars
    int rel;      // scale degrees above the chord's root
};
using Motif = std::vector<MelNote>;

Motif MakeMotif(Rng& rng, bool slow) {
    static const int kSlow[3] = {4, 6, 7};
    static const int kSteps[8] = {-2, -1, -1, 1, 1, 2, 3, -3};
    const int first = slow ? kSlow[rng.Next() % 3] : int(rng.Next() % 8);
    const int second = kSlow[rng.Next() % 3]; // the second bar breathes
    int rel = int(rng.Next() % 3) * 2;
    Motif m;
    for (int bar = 0; bar < 2; ++bar)
        for (const Beat& b : kRhythms[bar == 0 ? first : second]) {
            m.push_back({b.row + 16 * bar, b.len, rel});
            rel = std::clamp(rel + kSteps[rng.Next() % 8], -2, 7);
        }
    return m;
}

class Composer {
  public:
    Composer(Score& score, const Style& style) : score_(score), style_(style) {}

    // `next`: the chord the following section opens with.
    void Scene(const Section& s, const Mood& mood, uint32_t seed, bool afterGap, Chord next);
    void Gap(const Section& s);
    void Breakdown();
    void Tail(const Section& s, const Mood& last);

  private:
    bool In(int row) const { return row >= begin_ && row < end_; }
    Cell& At(int row, Channel ch) { return score_[size_t(row)][ch]; }
    void Note(int row, Channel ch, int semitone, uint8_t inst, int volume);
    void Fx(int row, Channel ch, uint8_t fx, uint8_t param);
    void Cut(int row, Channel ch) {
        if (In(row) && !At(row, ch).note) Fx(row, ch, kFxVolume, 0);
    }
    void Pad(int row, Chord c, int volume, bool choir);
    void Drums(int row0, int level, bool fill, bool openHats);
    void Bass(int row0, Chord c, Chord next, int level, int groove);
    void Arp(int row0, Chord c, int level);
    void Lead(int row0, const Motif& motif, const Chord chords[2], bool cadence, bool echo);
    void Crash(int row, int volume);
    void FadeAll(int row, int rows);

    Score& score_;
    const Style& style_;
    int begin_ = 0, end_ = 0;  // rows of the section being written
    int voicing_[3] = {52, 57, 60};
};

void Composer::Note(int row, Channel ch, int semitone, uint8_t inst, int volume) {
    if (!In(row)) return;
    Cell& c = At(row, ch);
    c = Cell{};
    c.note = NoteByte(semitone);
    c.inst = inst;
    c.fx1 = kFxVolume;
    c.param1 = uint8_t(std::clamp(volume, 0, 64));
}

// Into the first free effect of the cell; the kick's and snare's second effects stay free for
// the tempo and speed.
void Composer::Fx(int row, Channel ch, uint8_t fx, uint8_t param) {
    if (!In(row)) return;
    Cell& c = At(row, ch);
    if (!c.fx1 && !c.param1) {
        c.fx1 = fx;
        c.param1 = param;
    } else if (ch != kChKick && ch != kChSnare && !c.fx2 && !c.param2) {
        c.fx2 = fx;
        c.param2 = param;
    }
}

// The chord on the pads, each voice moving as little as it can; the voices swell in.
void Composer::Pad(int row, Chord c, int volume, bool choir) {
    int tones[3];
    for (int i = 0; i < 3; ++i) tones[i] = ChordPitch(style_.key, c, c.root + 2 * i, 3);
    int best[3] = {0, 0, 0}, bestCost = 1 << 30;
    for (int inv = 0; inv < 3; ++inv)
        for (int shift = -12; shift <= 12; shift += 12) {
            int v[3];
            for (int i = 0; i < 3; ++i) v[i] = tones[(i + inv) % 3] + (i + inv >= 3 ? 12 : 0) + shift;
            if (v[0] < 45 || v[2] > 69) continue;
            int cost = 0;
            for (int i = 0; i < 3; ++i) cost += std::abs(v[i] - voicing_[i]);
            if (cost < bestCost) {
                bestCost = cost;
                std::copy(v, v + 3, best);
            }
        }
    if (bestCost == 1 << 30) return;
    std::copy(best, best + 3, voicing_);
    const Channel pads[3] = {kChPad1, kChPad2, kChPad3};
    for (int i = 0; i < 3; ++i) {
        Note(row, pads[i], voicing_[i], choir ? kChoir : kPad, std::max(0, volume - 20));
        Fx(row, pads[i], kFxSlide, 0x20);
        Fx(row + 1, pads[i], kFxSlide, 0x20);
    }
}

void Composer::Drums(int row0, int level, bool fill, bool openHats) {
    if (level <= 0) return;
    for (int r = 0; r < 16; ++r) {
        const int row = row0 + r;
        const bool inFill = fill && r >= (level >= 3 ? 8 : 12);
        const bool kick = level == 1 ? r % 8 == 0 : r % 4 == 0 || (level == 3 && (r == 10 || r == 15));
        if (kick) Note(row, kChKick, 48, kKick, 60);
        if (inFill) {
            if (level >= 3 || r % 2 == 0) Note(row, kChSnare, 48, kSnare, 28 + 3 * r);
            continue;
        }
        if (level >= 2 && (r == 4 || r == 12)) Note(row, kChSnare, 48, kSnare, 62);
        if (level == 3 && r == 7) Note(row, kChSnare, 48, kSnare, 20);
        if (level == 1 && r % 4 == 2) Note(row, kChHat, 48, kHatClosed, 40);
        if (level == 2 && r % 2 == 0) {
            if (openHats && r == 14)
                Note(row, kChHat, 48, kHatOpen, 34);
            else
                Note(row, kChHat, 48, kHatClosed, r % 4 == 2 ? 48 : 32);
        }
        if (level == 3) Note(row, kChHat, 48, kHatClosed, r % 4 == 2 ? 48 : r % 2 ? 24 : 36);
    }
}

void Composer::Bass(int row0, Chord c, Chord next, int level, int groove) {
    if (level <= 0) return;
    int root = ChordPitch(style_.key, c, c.root, 2);
    if (root > 40) root -= 12;
    const int fifth = root + 7;
    const auto pluck = [&](int row, int pitch, int volume, uint8_t decay) {
        Note(row, kChBass, pitch, kBass, volume);
        Fx(row, kChBass, kFxSlide, decay);
        Fx(row + 1, kChBass, kFxSlide, decay);
    };
    if (level == 1) {
        Note(row0, kChBass, root, kBass, 34);
        Note(row0 + 8, kChBass, fifth - 12 >= 24 ? fifth - 12 : fifth, kBass, 30);
        return;
    }
    if (level == 2) {
        for (int r = 0; r < 16; r += 2) pluck(row0 + r, r % 4 == 2 ? root + 12 : root, r % 4 ? 36 : 48, 0x02);
    } else {
        static const int kGrooves[2][16] = {{1, 0, 0, 2, 0, 0, 3, 0, 1, 0, 2, 1, 0, 0, 3, 0},
                                            {1, 0, 1, 0, 0, 2, 0, 1, 0, 0, 1, 0, 3, 0, 2, 0}};
        for (int r = 0; r < 16; ++r) {
            const int kind = kGrooves[groove % 2][r];
            if (!kind) continue;
            pluck(row0 + r, kind == 1 ? root : kind == 2 ? root + 12 : fifth, kind == 1 ? 50 : 38, 0x03);
        }
    }
    if (!(next == c)) { // lead into the next root from a semitone below
        int to = ChordPitch(style_.key, next, next.root, 2);
        if (to > 40) to -= 12;
        pluck(row0 + 15, to - 1, 34, 0x02);
    }
}

void Composer::Arp(int row0, Chord c, int level) {
    if (level <= 0) return;
    int tones[6];
    for (int i = 0; i < 6; ++i) tones[i] = ChordPitch(style_.key, c, c.root + 2 * (i % 3), 4 + i / 3);
    if (level == 1) {
        static const int kOrder[8] = {0, 1, 2, 3, 2, 1, 3, 4};
        for (int r = 0; r < 16; r += 2) {
            Note(row0 + r, kChArp, tones[kOrder[r / 2]], kBell, 26);
            Fx(row0 + r, kChArp, kFxSlide, 0x02);
            Fx(row0 + r + 1, kChArp, kFxSlide, 0x02);
        }
    } else {
        static const int kOrder[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 4, 5, 4, 2, 1, 2};
        for (int r = 0; r < 16; ++r) {
            Note(row0 + r, kChArp, tones[kOrder[r]], kPluck, r % 4 == 0 ? 26 : 18);
            Fx(row0 + r, kChArp, kFxSlide, 0x04);
        }
    }
}

// Two bars of melody over two chords; strong beats land on chord tones.
void Composer::Lead(int row0, const Motif& motif, const Chord chords[2], bool cadence, bool echo) {
    int previous = 4;
    for (size_t i = 0; i < motif.size(); ++i) {
        const MelNote& n = motif[i];
        const Chord c = chords[n.row / 16];
        int degree = c.root + n.rel;
        const bool last = i + 1 == motif.size();
        if (cadence && last) degree = c.root;
        if (n.row % 8 == 0 || (cadence && last))
            for (int d = 0; d < 4 && !IsChordTone(c, degree); ++d) degree += d % 2 ? -d : d; // nearest
        while (degree - previous > 4) degree -= 7;
        while (previous - degree > 4) degree += 7;
        degree = std::clamp(degree, -2, 8);
        previous = degree;
        const int pitch = ChordPitch(style_.key, c, degree, 4);
        const int row = row0 + n.row;
        Note(row, kChLead, pitch, kLead, n.row % 8 == 0 ? 42 : 36);
        for (int r = 2; r < n.len; ++r) Fx(row + r, kChLead, kFxVibrato, 0x34);
        const bool gapAfter = last ? true : motif[i + 1].row != n.row + n.len;
        if (gapAfter) Cut(row + n.len, kChLead);
        if (echo) {
            Note(row + 3, kChEcho, pitch, kLead, 16);
            if (gapAfter) Cut(row + 3 + n.len, kChEcho);
        }
    }
}

void Composer::Crash(int row, int volume) {
    Note(row, kChFx, 48, kCrash, volume);
    for (int r = 1; r < 16; ++r) Fx(row + r, kChFx, kFxSlide, 0x01);
}

// Every channel fades by one step a row from `row` on; silence after `rows` rows.
void Composer::FadeAll(int row, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int ch = 0; ch < kChannelCount; ++ch) Fx(row + r, Channel(ch), kFxExtended, kFineDown | 1);
    for (int ch = 0; ch < kChannelCount; ++ch) Cut(row + rows, Channel(ch));
}

void Composer::Scene(const Section& s, const Mood& mood, uint32_t seed, bool afterGap, Chord next) {
    begin_ = s.firstRow;
    end_ = s.firstRow + s.rows;
    Rng rng(seed);
    const int bars = (s.rows + 15) / 16;
    const int chordBars = std::max(1, mood.chordBars);
    std::vector<Chord> chords(size_t(bars) + 1);
    for (int b = 0; b <= bars; ++b) {
        const int phrase = b / 8;
        const int* prog = kProgressions[(mood.progression + (phrase % 2) * 3) % 8];
        chords[size_t(b)] = b == bars ? next : Chord{prog[((b % 8) / chordBars) % 4], false};
    }
    const Motif a = MakeMotif(rng, chordBars > 1), b2 = MakeMotif(rng, chordBars > 1),
                c = MakeMotif(rng, chordBars > 1);
    const int groove = int(rng.Next() % 2);
    const bool choir = mood.choir;

    // A crash opens the section, unless it builds up from nothing.
    if ((mood.drums >= 2 || afterGap) && !(mood.build && bars >= 4)) Crash(begin_, 44);
    for (int b = 0; b < bars; ++b) {
        const int row0 = begin_ + 16 * b;
        // A building section starts bare: pads and arpeggios, then drums and bass.
        const bool early = mood.build && b < bars / 2;
        const bool bare = mood.build && b < bars / 4;
        const int drums = bare ? 0 : early ? std::min(1, mood.drums) : mood.drums;
        const int bass = bare ? 0 : early ? std::min(1, mood.bass) : mood.bass;
        const bool fill = b % 4 == 3 || b == bars - 1;
        Drums(row0, drums, fill, (b / 2) % 2 == 1);
        if (b > 0 && b % 8 == 0 && drums >= 2) Crash(row0, 36);
        Bass(row0, chords[size_t(b)], chords[size_t(b) + 1], bass, groove);
        if (b == 0 || !(chords[size_t(b)] == chords[size_t(b) - 1])) Pad(row0, chords[size_t(b)], choir ? 34 : 26, choir);
        Arp(row0, chords[size_t(b)], mood.arp);
        if (mood.lead > 0 && !early && b % 2 == 0) {
            const int unit = (b / 2) % 4, phrase = b / 8;
            const Motif& m = unit == 2 ? b2 : phrase % 2 ? c : a;
            const Chord two[2] = {chords[size_t(b)], chords[size_t(std::min(b + 1, bars - 1))]};
            Lead(row0, m, two, unit == 3 || b + 2 >= bars, mood.lead >= 2);
        }
    }
}

// The last bar (16 rows) before the next scene keeps only pads and arpeggios and a quiet snare
// pick-up, so that the next section comes in as a new part.
void Composer::Breakdown() {
    const int from = std::max(begin_ + 16, end_ - 16);
    if (from >= end_) return;
    for (int row = from; row < end_; ++row)
        for (Channel ch : {kChKick, kChSnare, kChHat, kChBass, kChLead, kChEcho}) {
            Cell& c = At(row, ch);
            const uint8_t fx2 = c.fx2, param2 = c.param2; // tempo and speed stay
            c = Cell{};
            if (ch == kChKick || ch == kChSnare) c.fx2 = fx2, c.param2 = param2;
        }
    for (Channel ch : {kChBass, kChLead, kChEcho}) Cut(from, ch);
    for (int r = std::max(from, end_ - 4); r < end_; ++r) Note(r, kChSnare, 48, kSnare, 12 + 4 * (r - end_ + 4));
}

// The gap leads back home: the subdominant, then the dominant from the awaited position (or
// half-way) on, a rising noise, quiet hats and a snare roll into the next downbeat.
void Composer::Gap(const Section& s) {
    begin_ = s.firstRow;
    end_ = s.firstRow + s.rows;
    const int split = s.waitRow >= 0 ? s.waitRow : s.rows / 2;
    for (Channel ch : {kChLead, kChEcho, kChArp}) Cut(begin_, ch);
    const Chord sub{3, false}, dominant{4, true};
    Pad(begin_, sub, 26, false);
    Pad(begin_ + split, dominant, 30, false);
    Note(begin_, kChBass, Pitch(style_.key, 3, 2) > 40 ? Pitch(style_.key, 3, 1) : Pitch(style_.key, 3, 2), kBass, 32);
    Note(begin_ + split, kChBass, Pitch(style_.key, 4, 2) > 40 ? Pitch(style_.key, 4, 1) : Pitch(style_.key, 4, 2), kBass, 36);
    Note(begin_, kChFx, 72, kCrash, 4);
    for (int r = 1; r < s.rows; ++r) Fx(begin_ + r, kChFx, kFxExtended, kFineUp | 1);
    // The last bar holds back the bass and the hats, so that the scene's section comes in full.
    const int quiet = std::max(split + 1, s.rows - 16);
    for (int r = split; r < quiet; r += 2) Note(begin_ + r, kChHat, 48, kHatClosed, 16);
    Cut(begin_ + quiet, kChBass);
    const int roll = std::min(8, s.rows);
    for (int i = 0; i < roll; ++i) Note(end_ - roll + i, kChSnare, 48, kSnare, 16 + 5 * i);
}

// A quiet groove on the tonic and its neighbours, then the tonic fading to silence over the
// last bars; the song ends there.
void Composer::Tail(const Section& s, const Mood& last) {
    begin_ = s.firstRow;
    end_ = s.firstRow + s.rows;
    const int bars = (s.rows + 15) / 16;
    const int fadeBars = std::min(bars, 3);
    static const int kRoots[4] = {0, 5, 6, 0};
    for (Channel ch : {kChLead, kChEcho}) Cut(begin_, ch);
    Crash(begin_, 40);
    for (int b = 0; b < bars - fadeBars; ++b) {
        const int row0 = begin_ + 16 * b;
        const Chord c{kRoots[b % 4], false}, next{kRoots[(b + 1) % 4], false};
        Drums(row0, std::min(last.drums, 1), false, false);
        Bass(row0, c, next, 1, 0);
        if (b == 0 || !(c == Chord{kRoots[(b + 3) % 4], false})) Pad(row0, c, 26, last.choir);
        Arp(row0, c, std::min(last.arp, 1));
    }
    const int fade = begin_ + 16 * (bars - fadeBars);
    Pad(fade, Chord{}, 34, last.choir);
    Note(fade, kChBass, Pitch(style_.key, 0, 2) > 40 ? Pitch(style_.key, 0, 1) : Pitch(style_.key, 0, 2), kBass, 44);
    Note(fade, kChArp, Pitch(style_.key, 0, 5), kBell, 30);
    Crash(fade, 36);
    FadeAll(fade + 2, std::max(1, end_ - fade - 3));
}

} // namespace

Score Compose(const SongLayout& layout, const Style& style) {
    Score grid(size_t(layout.totalRows));
    Composer composer(grid, style);
    const Mood fallback;
    const auto moodOf = [&](int scene) -> const Mood& {
        return style.moods.empty() ? fallback : style.moods[size_t(scene) % style.moods.size()];
    };
    // The chord each section opens with: a scene its progression's first, a gap the
    // subdominant, the tail the tonic.
    const auto opening = [&](size_t i) {
        if (i >= layout.sections.size()) return Chord{};
        const Section& s = layout.sections[i];
        if (s.kind == SectionKind::Gap) return Chord{3, false};
        if (s.kind == SectionKind::Tail) return Chord{};
        return Chord{kProgressions[moodOf(s.scene).progression % 8][0], false};
    };
    int lastScene = 0;
    bool afterGap = false;
    for (size_t i = 0; i < layout.sections.size(); ++i) {
        const Section& s = layout.sections[i];
        const uint32_t seed = style.seed * 7919u + uint32_t(i);
        switch (s.kind) {
        case SectionKind::Scene:
            composer.Scene(s, moodOf(s.scene), seed, afterGap, opening(i + 1));
            if (i + 1 < layout.sections.size() && layout.sections[i + 1].kind == SectionKind::Scene) composer.Breakdown();
            lastScene = s.scene;
            afterGap = false;
            break;
        case SectionKind::Gap:
            composer.Gap(s);
            afterGap = true;
            break;
        case SectionKind::Tail:
            composer.Tail(s, moodOf(lastScene));
            break;
        }
    }
    return grid;
}

} // namespace dg
