// The animation sequencer: clock time to scene time, one frame per loop through the hooks.
#include "zelt/sequencer.h"

#include <cstdint>

namespace {

// A null key counts as time 0, so when both scene lookups give null, start and end are both 0 and
// the loop draws one frame.
uint32_t KeyTime(const ZELT_KeyFrame* k) {
    return k ? k->Time : 0;
}

// Calls the entry directly, unlike ZELT_CallHook, so the hook must have passed Usable first.
uint32_t ReadClock(ZELT_Hook* clock) {
    return static_cast<uint32_t>(clock->h_Entry(clock, nullptr, nullptr));
}

bool Usable(const ZELT_Hook* hook) {
    return hook && hook->h_Entry;
}

} // namespace

int32_t ZELT_AnimSequence(ZELT_Scene* scene, const ZELT_TagItem* tags) {
    auto* clock = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_SEQ_CLOCK, 0, tags));
    auto* render = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_SEQ_RENDER, 0, tags));
    auto* stop = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_SEQ_STOP, 0, tags));
    auto* palHook = ZELT_TagToPtr<ZELT_Hook>(ZELT_GetTagData(ZELT_SEQ_PALHOOK, 0, tags));
    auto* palKeys = ZELT_TagToPtr<PKeyEntry>(ZELT_GetTagData(ZELT_SEQ_PALKEYS, 0, tags));
    const bool forward = ZELT_GetTagData(ZELT_SEQ_FORWARD, 1, tags) != 0;
    const ZELT_TagItem* startTag = ZELT_FindTagItem(ZELT_SEQ_START, tags);
    const ZELT_TagItem* endTag = ZELT_FindTagItem(ZELT_SEQ_END, tags);
    auto* timePtr = ZELT_TagToPtr<uint32_t>(ZELT_GetTagData(ZELT_SEQ_TIMEPTR, 0, tags));
    if (!Usable(clock) || !Usable(render)) return -1;

    // Absent times span the scene's keys, in the direction of play.
    const uint32_t start = startTag ? static_cast<uint32_t>(startTag->ti_Data)
                                    : KeyTime(forward ? ZELT_GetFirstSceneKeyFrame(scene)
                                                      : ZELT_GetLastSceneKeyFrame(scene));
    const uint32_t end = endTag ? static_cast<uint32_t>(endTag->ti_Data)
                                : KeyTime(forward ? ZELT_GetLastSceneKeyFrame(scene)
                                                  : ZELT_GetFirstSceneKeyFrame(scene));

    uint32_t ownTime = 0;
    // When the caller gave a time word, the loop works in it directly, so the hooks can read the
    // scene time there while a frame is drawn.
    uint32_t& current = timePtr ? *timePtr : ownTime;

    // The hook may start with a fade, which writes only the colour words: the table starts as a
    // complete 256-colour table from pen 0 (black) with its terminator.
    uint32_t table[ZELT_PALMSG_TABLEBYTES / 4] = {};
    table[0] = 256u << 16;
    ZELT_PaletteMessage message{};
    message.Table = table;

    current = start;
    tmpSeqTime = start;
    // Later times are start plus or minus the clock's advance since this reading, not sums of
    // frame steps, so rounding or slow frames cannot build up drift.
    const uint32_t t0 = ReadClock(clock);
    bool done = false;
    do {
        // The last frame lands exactly on end: from 0 to 100 with elapsed readings of 40 and 130,
        // the frames are at 0, 40 and 100. A start already at or past end gives a single frame at
        // end.
        if (forward ? current >= end : current <= end) {
            current = end;
            done = true;
        }
        const uint32_t now = current;
        ZELT_SetSceneFrame(scene, now);
        // The palette hook runs only when the table was rewritten, and before the render hook, so
        // the frame is drawn after its colours are handed over.
        if (palKeys && ZELT_SetPalette(&message, palKeys, now) != 0 && palHook)
            ZELT_CallHook(palHook, &message, nullptr);
        ZELT_CallHook(render, scene, nullptr);
        // Asked after the frame is drawn, so at least one frame appears; current then keeps that
        // frame's time.
        if (stop && static_cast<uint32_t>(ZELT_CallHook(stop, nullptr, nullptr)) == 1) done = true;

        if (!done) {
            // A clock that wraps still gives the right difference: t0 0xFFFFFFF0 and a reading of
            // 0x10 give 32. The scene time below saturates instead of wrapping, so it cannot jump
            // back over end and keep the loop running.
            const uint32_t elapsed = ReadClock(clock) - t0; // modulo 2^32
            if (forward)
                current = elapsed <= UINT32_MAX - start ? start + elapsed : UINT32_MAX;
            else
                current = elapsed <= start ? start - elapsed : 0;
        }
    } while (!done);
    return 0;
}
