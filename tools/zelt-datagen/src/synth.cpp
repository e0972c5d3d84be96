// Instrument synthesis. Every sample is computed in double precision from a seeded generator
// and rounded once, so the same timbre always gives the same bytes.
#include "synth.h"

#include "datagen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace dg {

namespace {

// Builds the eleven instruments as waves of doubles and appends them to a module as quantised
// samples. AddInstruments calls the builders in turn: the drums shape seeded noise and sines with
// decaying envelopes, while the pitched tones fit whole periods into a loop, mostly through
// Additive. Each builder normalises its wave and returns a Made, which Quantise then turns into
// integer frames. The builders share no state: each noise or phase sequence starts from the
// timbre's seed times 7 plus its own offset, so changing one instrument leaves the others alone.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMiddleC = 261.6255653005986; // Hz

using Wave = std::vector<double>;

// Scales a wave so that its largest magnitude is `peak` (of full scale 1).
void Normalise(Wave& w, double peak) {
    // A silent wave keeps m at 0 and is left as it is, which avoids a division by zero.
    double m = 0;
    for (double v : w) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (double& v : w) v *= peak / m;
}

// Frames are 16-bit integers even for 8-bit samples, which just use a smaller range. Scaling by
// 127 or 32767 keeps the range symmetric, so -128 never occurs: a peak of 0.98 at 8 bits becomes
// 124.
ZELT_DbmSample Quantise(const Wave& w, uint32_t bits) {
    ZELT_DbmSample s;
    s.Bits = bits;
    const double full = bits == 8 ? 127.0 : 32767.0;
    s.Frames.reserve(w.size());
    for (double v : w) {
        double q = std::lround(std::clamp(v, -1.0, 1.0) * full);
        s.Frames.push_back(int16_t(q));
    }
    return s;
}

// White noise in -1..1.
Wave Noise(uint32_t seed, size_t n) {
    Rng rng(seed);
    Wave w(n);
    for (double& v : w) v = double(rng.Uniform()) * 2.0 - 1.0;
    return w;
}

// One loop of `frames` frames holding `cycles` periods of a sum of sine harmonics: harmonic h
// (1-based) has amplitude amp(h). Only harmonics below the loop's Nyquist limit are summed, so
// the loop is band-limited and its ends join without a click. Phases come from `seed`.
Wave Additive(int frames, int cycles, int harmonics, const std::function<double(int)>& amp,
              uint32_t seed) {
    Wave w(size_t(frames), 0.0);
    Rng rng(seed);
    // With 64 periods in 4096 frames harmonic 31 is the last one allowed, as 32 * 64 * 2 reaches
    // 4096.
    for (int h = 1; h <= harmonics && h * cycles * 2 < frames; ++h) {
        const double a = amp(h);
        const double phase = double(rng.Uniform()) * 2.0 * kPi;
        for (int i = 0; i < frames; ++i)
            w[size_t(i)] += a * std::sin(2.0 * kPi * double(h * cycles) * i / frames + phase);
    }
    return w;
}

// A finished wave before quantising. For the looped tones rate is middle C times the frames in one
// period, which puts C-4 in tune.
struct Made {
    std::string name;
    Wave wave;
    uint32_t bits;
    uint32_t rate;
    uint32_t loopStart, loopLength; // loopLength 0: one-shot
    int16_t panning;
};

Made Kick(const Timbre& t) {
    const double rate = 11025;
    const size_t n = size_t(rate * 0.32);
    Wave click = Noise(t.seed * 7 + 1, n);
    Wave w(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s = double(i) / rate;
        const double f = 46.0 + 125.0 * std::exp(-s * 28.0);
        // The phase is summed step by step because the frequency moves; sin(2 pi f s) with a
        // changing f would sweep at the wrong pitch.
        phase += 2.0 * kPi * f / rate;
        const double body = std::sin(phase) * std::exp(-s * 7.5) * std::min(1.0, s * 2000.0);
        w[i] = body + 0.25 * click[i] * std::exp(-s * 350.0);
    }
    Normalise(w, 0.98);
    return {"kick", w, 8, uint32_t(rate), 0, 0, 0};
}

Made Snare(const Timbre& t) {
    const double rate = 16000;
    const size_t n = size_t(rate * 0.26);
    Wave noise = Noise(t.seed * 7 + 2, n);
    Wave w(n);
    double prev = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s = double(i) / rate;
        // The difference passes 0.35 of the lowest frequencies and 1.65 of the highest.
        const double hp = noise[i] - 0.65 * prev; // tilt the noise towards the top
        prev = noise[i];
        const double tone = 0.6 * std::sin(2.0 * kPi * 188.0 * s) * std::exp(-s * 32.0) +
                            0.3 * std::sin(2.0 * kPi * 334.0 * s) * std::exp(-s * 45.0);
        w[i] = std::tanh(2.5 * (tone + 0.8 * hp * std::exp(-s * 11.0))); // driven: a fuller crack
    }
    Normalise(w, 0.95);
    return {"snare", w, 8, uint32_t(rate), 0, 0, 8};
}

Made Hat(const Timbre& t, bool open) {
    const double rate = open ? 16000 : 22050;
    const size_t n = size_t(rate * (open ? 0.3 : 0.09));
    Wave noise = Noise(t.seed * 7 + (open ? 4 : 3), n);
    Wave w(n);
    // Starts at 1 since each value needs its predecessor, so w[0] stays 0. The plain difference
    // cancels a constant level fully, where the snare keeps 0.35 of it.
    for (size_t i = 1; i < n; ++i) {
        const double s = double(i) / rate;
        w[i] = std::tanh(3.0 * (noise[i] - noise[i - 1]) * std::exp(-s * (open ? 7.0 : 45.0)));
    }
    Normalise(w, 0.9);
    return {open ? "open hat" : "closed hat", w, 8, uint32_t(rate), 0, 0, 44};
}

// A noise burst whose tail loops; the patterns fade it with volume slides.
Made Crash(const Timbre& t) {
    const double rate = 22050;
    const size_t attack = 2048, loop = 6144;
    Wave noise = Noise(t.seed * 7 + 5, attack + loop);
    Wave w(attack + loop);
    double low = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        low += 0.3 * (noise[i] - low);
        const double v = 0.55 * noise[i] + 0.45 * low;
        // The envelope falls from 1.0 to about 0.553 by the end of the attack, so it meets the
        // flat 0.55 of the loop with hardly a step.
        const double env = i < attack ? 0.55 + 0.45 * std::exp(-double(i) / 400.0) : 0.55;
        w[i] = v * env;
    }
    Normalise(w, 0.9);
    return {"crash", w, 8, uint32_t(rate), uint32_t(attack), uint32_t(loop), 24};
}

Made Bass(const Timbre& t) {
    const int frames = 128;
    Wave w = Additive(frames, 1, 24, [&](int h) {
        const double saw = 1.0 / h * std::exp(-(h - 1) / (4.5 * t.brightness));
        return h == 1 ? saw + 0.5 : saw; // a sine below for weight
    }, t.seed * 7 + 6);
    Normalise(w, 0.95);
    // One period of 128 frames played at 33488 Hz sounds at 261.6 Hz.
    return {"bass", w, 16, uint32_t(std::lround(kMiddleC * frames)), 0, uint32_t(frames), 0};
}

Made Pad(const Timbre& t) {
    const int frames = 4096;
    Wave w(size_t(frames), 0.0);
    // Each side voice differs from the middle one by one whole period per loop, so the beating
    // also completes once per loop, about every 0.245 s, and the ends still join.
    const int cycles[3] = {64, 65, 63}; // about 27 cents apart: a slow chorus
    const double weight[3] = {1.0, 0.7, 0.7};
    for (int k = 0; k < 3; ++k) {
        Wave saw = Additive(frames, cycles[k], 20, [&](int h) {
            return 1.0 / h * std::exp(-h / (7.0 * t.brightness));
        }, t.seed * 7 + 7 + uint32_t(k));
        for (size_t i = 0; i < w.size(); ++i) w[i] += weight[k] * saw[i];
    }
    Normalise(w, 0.95);
    return {"pad", w, 16, uint32_t(std::lround(kMiddleC * frames / 64)), 0, uint32_t(frames), 0};
}

Made Lead(const Timbre& t) {
    const int frames = 256;
    Wave w = Additive(frames, 1, 24, [&](int h) {
        // Fourier amplitudes of a pulse; at a width of 0.5 the even harmonics vanish. The sign can
        // be dropped because Additive draws its own phases.
        return 2.0 / (h * kPi) * std::fabs(std::sin(h * kPi * t.pulseWidth)) *
               std::exp(-h / (10.0 * t.brightness));
    }, t.seed * 7 + 10);
    Normalise(w, 0.95);
    return {"lead", w, 16, uint32_t(std::lround(kMiddleC * frames)), 0, uint32_t(frames), -28};
}

Made Pluck(const Timbre& t) {
    const int frames = 128;
    Wave w = Additive(frames, 1, 30, [&](int h) {
        return 1.0 / h * std::exp(-h / (14.0 * t.brightness));
    }, t.seed * 7 + 11);
    Normalise(w, 0.95);
    return {"pluck", w, 16, uint32_t(std::lround(kMiddleC * frames)), 0, uint32_t(frames), 40};
}

// Partials at 1, 2, 3.5, 5.5 and 9.5 times the fundamental: two periods per loop make the
// half-integer ratios possible.
Made Bell(const Timbre& t) {
    const int frames = 512;
    Wave w(size_t(frames), 0.0);
    const int partial[5] = {2, 4, 7, 11, 19};
    const double amp[5] = {1.0, 0.35, 0.5, 0.2, 0.1};
    // The phases are fixed and the timbre is not used, so the bell is the same for every timbre.
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < frames; ++i)
            w[size_t(i)] += amp[k] * std::sin(2.0 * kPi * partial[k] * i / frames + k * 0.7);
    Normalise(w, 0.95);
    (void)t;
    return {"bell", w, 16, uint32_t(std::lround(kMiddleC * frames / 2)), 0, uint32_t(frames), -40};
}

Made Choir(const Timbre& t) {
    const int frames = 4096;
    Wave w(size_t(frames), 0.0);
    const int cycles[2] = {64, 65};
    for (int k = 0; k < 2; ++k) {
        Wave v = Additive(frames, cycles[k], 4, [](int h) {
            const double a[4] = {1.0, 0.3, 0.15, 0.05};
            // The table has four entries, so the harmonic count passed to Additive must not exceed
            // 4.
            return a[h - 1];
        }, t.seed * 7 + 12 + uint32_t(k));
        for (size_t i = 0; i < w.size(); ++i) w[i] += v[i];
    }
    Normalise(w, 0.95);
    return {"choir", w, 16, uint32_t(std::lround(kMiddleC * frames / 64)), 0, uint32_t(frames), 0};
}

} // namespace

void AddInstruments(const Timbre& timbre, ZELT_DbmModule& module) {
    // The order must follow the Instrument enum; the assertion below checks the count, not the
    // order.
    const Made made[] = {Kick(timbre),  Snare(timbre), Hat(timbre, false), Hat(timbre, true),
                         Crash(timbre), Bass(timbre),  Pad(timbre),        Lead(timbre),
                         Pluck(timbre), Bell(timbre),  Choir(timbre)};
    static_assert(sizeof(made) / sizeof(made[0]) == kInstrumentCount);
    for (const Made& m : made) {
        module.Samples.push_back(Quantise(m.wave, m.bits));
        ZELT_DbmInstrument in;
        in.Name = m.name;
        // Read after the push, so the number is 1-based. The enum's instrument numbers hold only
        // if the module's lists were empty on entry.
        in.Sample = uint16_t(module.Samples.size());
        in.Volume = 64;
        in.Rate = m.rate;
        in.LoopStart = m.loopStart;
        in.LoopLength = m.loopLength;
        in.Panning = m.panning;
        in.Flags = m.loopLength ? ZELT_DBM_LOOP_FORWARD : 0;
        module.Instruments.push_back(in);
    }
}

} // namespace dg
