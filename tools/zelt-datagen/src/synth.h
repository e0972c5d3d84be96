// The shows' instruments: short samples synthesised in code. Drums are one-shot noise and
// swept-sine hits; the pitched instruments are looped band-limited waveforms, tuned so that
// note C-4 plays middle C (261.63 Hz).
#pragma once

#include "zelt/dbmwrite.h"

#include <cstdint>
#include <vector>

namespace dg {

// Instrument numbers (1-based, as pattern entries name them).
enum Instrument : uint8_t {
    kKick = 1,
    kSnare,
    kHatClosed,
    kHatOpen,
    kCrash, // looped noise with its own attack: also the riser, played high
    kBass,
    kPad,   // three detuned saws
    kLead,  // pulse
    kPluck, // bright saw, for arpeggios
    kBell,  // inharmonic partials, for slow arpeggios
    kChoir, // soft detuned sines, for the intros
    kInstrumentCount = kChoir
};

struct Timbre {
    uint32_t seed = 1;     // noise of the drums
    float brightness = 1;  // 0.5 .. 1.5: harmonic roll-off of the pitched waves
    float pulseWidth = 0.3f; // lead duty cycle, 0.1 .. 0.5
};

// Fills the instrument and sample lists of a module with the set above, in that order.
void AddInstruments(const Timbre& timbre, ZELT_DbmModule& module);

} // namespace dg
