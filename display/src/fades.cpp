// Palette fades over a number of timer ticks, one palette load per video frame. Components are
// halved (c >> 1) so that differences fit signed 32 bits; each half-component moves by a step
// per tick, and the table at t ticks is rebuilt as (half + t * step) << 1.
#include "display_private.h"
#include "zelt/timer.h"

// Holds the table of the frame being shown; the step tables have no header, so entry i of dPalette
// belongs to palette word 1 + i.
uint32_t tmpPalette[ZELT_PALETTE_WORDS];
int32_t dPalette[3 * 256];

namespace {

// Colours of a table; more than 256 are taken as 256 (the working tables hold 256).
uint32_t Count(const uint32_t* table) {
    // The count sits in the upper half of the header: 0x01000000 >> 16 is 256.
    uint32_t n = table[0] >> 16;
    return n > 256 ? 256 : n;
}

int32_t Step(uint32_t from, uint32_t to, uint32_t duration) {
    // The division truncates toward zero, so a stepped component stops short of its end rather
    // than passing it. From 0 to 0xFF000000 over 50 ticks the half difference 2139095040 gives a
    // step of 42781900, and tick 50 reaches only 0xFEFFFFB0. The duration must not be 0.
    int64_t diff = int64_t(to >> 1) - int64_t(from >> 1);
    return static_cast<int32_t>(diff / int64_t(duration));
}

uint32_t At(uint32_t from, int32_t step, uint32_t t) {
    // With t no greater than the duration the sum stays between the two halved ends, so it is
    // never negative. Halving drops the lowest bit, so even t = 0 may differ from the source by
    // one.
    int64_t half = int64_t(from >> 1) + int64_t(t) * step;
    return static_cast<uint32_t>(half) << 1;
}

void SetHeader(uint32_t* out, const uint32_t* like, uint32_t n) {
    out[0] = like[0];
    // The terminator follows the last colour; with 256 colours that is word 769, the last of a
    // ZELT_PALETTE_WORDS table.
    out[1 + 3 * n] = 0;
}

void FillFlat(uint32_t* out, const uint32_t* like, uint32_t red, uint32_t green, uint32_t blue) {
    const uint32_t n = Count(like);
    SetHeader(out, like, n);
    for (uint32_t i = 0; i < n; i++) {
        out[1 + 3 * i] = red;
        out[2 + 3 * i] = green;
        out[3 + 3 * i] = blue;
    }
}

// The common loop: show the start, then the table of each frame until the duration has passed,
// then the exact end. `build` fills tmpPalette for t ticks.
template <class Build>
void Run(PlatViewPort* vp, const uint32_t* start, const uint32_t* end, uint32_t duration,
         Build build) {
    WaitTOF();
    // This path never calls build, which is why callers may skip the steps for a duration of 0.
    if (duration == 0 || !Timer) {
        // Nothing to step through (or no clock to follow): the end at once.
        LoadRGB32(vp, end);
        return;
    }
    LoadRGB32(vp, start);
    // The loop reads GetCurrentXTime as ticks counted from here, so this call has to come before
    // the first reading.
    XEvent();
    for (;;) {
        // Following the clock instead of counting frames makes a slow frame skip steps, not
        // lengthen the fade. The clamp also gives the loop its exact exit value.
        uint32_t t = GetCurrentXTime();
        if (t > duration) t = duration;
        build(t);
        WaitTOF();
        LoadRGB32(vp, tmpPalette);
        if (t == duration || PlatQuitRequested()) break;
    }
    // The last built table carries the rounding of the steps, and a quit may leave it far from the
    // end, so the exact table is loaded in both cases.
    WaitTOF();
    LoadRGB32(vp, end);
}

} // namespace

void FadeOutSupport1(int32_t* steps, const uint32_t* source, uint32_t red, uint32_t green,
                     uint32_t blue, uint32_t duration) {
    const uint32_t flat[3] = {red, green, blue};
    for (uint32_t i = 0; i < Count(source); i++)
        for (int k = 0; k < 3; k++) steps[3 * i + k] = Step(source[1 + 3 * i + k], flat[k], duration);
}

void FadeInSupport1(int32_t* steps, const uint32_t* target, uint32_t red, uint32_t green,
                    uint32_t blue, uint32_t duration) {
    const uint32_t flat[3] = {red, green, blue};
    for (uint32_t i = 0; i < Count(target); i++)
        for (int k = 0; k < 3; k++) steps[3 * i + k] = Step(flat[k], target[1 + 3 * i + k], duration);
}

void DissolveSupport1(int32_t* steps, const uint32_t* source, const uint32_t* target,
                      uint32_t duration) {
    // The source alone sets the number of colours, so the target must hold at least as many.
    for (uint32_t i = 0; i < Count(source); i++)
        for (int k = 0; k < 3; k++)
            steps[3 * i + k] = Step(source[1 + 3 * i + k], target[1 + 3 * i + k], duration);
}

void FadeOutSupport2(const int32_t* steps, uint32_t* out, const uint32_t* source, uint32_t t) {
    const uint32_t n = Count(source);
    SetHeader(out, source, n);
    for (uint32_t i = 0; i < 3 * n; i++) out[1 + i] = At(source[1 + i], steps[i], t);
}

void FadeInSupport2(const int32_t* steps, uint32_t* out, const uint32_t* target, uint32_t red,
                    uint32_t green, uint32_t blue, uint32_t t) {
    const uint32_t n = Count(target);
    const uint32_t flat[3] = {red, green, blue};
    SetHeader(out, target, n);
    for (uint32_t i = 0; i < 3 * n; i++) out[1 + i] = At(flat[i % 3], steps[i], t);
}

void DissolveSupport2(const int32_t* steps, uint32_t* out, const uint32_t* source, uint32_t t) {
    // The target is already contained in the steps, so start and steps are enough here.
    FadeOutSupport2(steps, out, source, t);
}

void FadeOutOn(PlatViewPort* vp, const uint32_t* source, uint32_t red, uint32_t green,
               uint32_t blue, uint32_t duration) {
    if (!source) return;
    static uint32_t end[ZELT_PALETTE_WORDS];
    FillFlat(end, source, red, green, blue);
    if (duration) FadeOutSupport1(dPalette, source, red, green, blue, duration);
    Run(vp, source, end, duration,
        [&](uint32_t t) { FadeOutSupport2(dPalette, tmpPalette, source, t); });
    // Run leaves the last stepped table here, or does not touch it for a duration of 0; this makes
    // it match the colour now shown.
    FillFlat(tmpPalette, source, red, green, blue);
}

void FadeInOn(PlatViewPort* vp, const uint32_t* target, uint32_t red, uint32_t green,
              uint32_t blue, uint32_t duration) {
    if (!target) return;
    static uint32_t start[ZELT_PALETTE_WORDS];
    // The flat table takes its header and colour count from the target, so both ends cover the
    // same pens.
    FillFlat(start, target, red, green, blue);
    if (duration) FadeInSupport1(dPalette, target, red, green, blue, duration);
    Run(vp, start, target, duration,
        [&](uint32_t t) { FadeInSupport2(dPalette, tmpPalette, target, red, green, blue, t); });
}

void DissolveOn(PlatViewPort* vp, const uint32_t* source, const uint32_t* target,
                uint32_t duration) {
    if (!source || !target) return;
    if (duration) DissolveSupport1(dPalette, source, target, duration);
    Run(vp, source, target, duration,
        [&](uint32_t t) { DissolveSupport2(dPalette, tmpPalette, source, t); });
}

void FadeOutPalette(ZELT_DView* view, const uint32_t* source, uint32_t red, uint32_t green,
                    uint32_t blue, uint32_t duration) {
    if (view) FadeOutOn(view->ViewPort, source, red, green, blue, duration);
}

void FadeInPalette(ZELT_DView* view, const uint32_t* target, uint32_t red, uint32_t green,
                   uint32_t blue, uint32_t duration) {
    if (view) FadeInOn(view->ViewPort, target, red, green, blue, duration);
}

void DissolvePalette(ZELT_DView* view, const uint32_t* source, const uint32_t* target,
                     uint32_t duration) {
    // The dissolve starts from the source table, whatever palette is on the screen, so the caller
    // passes the one being shown to avoid a jump.
    if (view) DissolveOn(view->ViewPort, source, target, duration);
}
