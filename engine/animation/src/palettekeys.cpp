// Palette key frames: the palette table for a time, with linear fades between keys.
#include "zelt/animation.h"
#include "zelt/colour.h"

#include <cstring>

namespace {

constexpr uint32_t kTableColours = ZELT_PALMSG_TABLEBYTES / 12; // 256

// Colours of a palette the message table can take.
uint32_t Colours(const ZELT_Palette* p) {
    const uint32_t n = ZELT_PaletteTableCount(p->RGB32);
    return n < kTableColours ? n : kTableColours;
}

// The whole table of the palette, header and terminator included.
void CopyTable(uint32_t* out, const ZELT_Palette* p) {
    std::memcpy(out, p->RGB32, ZELT_PaletteTableBytes(Colours(p)));
}

bool Usable(const PKeyEntry* k) {
    return k && k->Palette && k->Palette->RGB32 && k->Palette->RGB8;
}

} // namespace

int32_t ZELT_SetPalette(ZELT_PaletteMessage* msg, PKeyEntry* keys, uint32_t t) {
    if (!msg || !msg->Table || !keys) return 0;

    // prev: the last key at or before t; next: the key after it.
    PKeyEntry* prev = nullptr;
    PKeyEntry* next = keys;
    while (next && next->Time <= t) {
        prev = next;
        next = next->Next;
    }

    if (!prev) { // before the first key
        if (!Usable(next)) return 0;
        CopyTable(msg->Table, next->Palette);
        return 1;
    }
    if (!Usable(prev)) return 0;
    if (!next || prev->Time == t) { // on a key, or past the last one
        CopyTable(msg->Table, prev->Palette);
        return 1;
    }
    if (Usable(next) && next->Palette != prev->Palette && (next->Flags & ZELT_PKF_FADE)) {
        const ZELT_Palette* from = prev->Palette;
        const ZELT_Palette* to = next->Palette;
        const float f =
            static_cast<float>(t - prev->Time) / static_cast<float>(next->Time - prev->Time);
        // Palettes of different sizes fade the pens they share; the rest keep their colours.
        const uint32_t from_n = Colours(from), to_n = Colours(to);
        const uint32_t components = 3 * (from_n < to_n ? from_n : to_n);
        for (uint32_t i = 0; i < components; ++i) {
            const int32_t a = from->RGB8[i];
            const int32_t c = a + static_cast<int32_t>(static_cast<float>(to->RGB8[i] - a) * f);
            msg->Table[1 + i] = static_cast<uint32_t>(c) << 24;
        }
        next->Flags |= ZELT_PKF_FADING;
        return 1;
    }
    if ((prev->Flags & ZELT_PKF_FADING) && !(next->Flags & ZELT_PKF_FADE)) {
        // The fade has ended: its exact target palette is loaded once.
        CopyTable(msg->Table, prev->Palette);
        prev->Flags &= ~ZELT_PKF_FADING;
        return 1;
    }
    return 0;
}
