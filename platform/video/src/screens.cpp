// Screens, windows, bitmaps and screen buffers, the palette loads and the waits for the display.
#include <cstdlib>
#include <cstring>

#include "video_private.h"

namespace {

// Keeps the open screens in a list linked through Below, front first, and applies their queued
// changes when a frame starts. LoadRGB32 and ChangeScreenBuffer only leave a pending palette or
// bitmap in the screen; StartFrame takes these over for the whole list before it presents. Pens
// lie either in bit planes or one to a byte, and the bitmap functions choose by the chunky flag,
// so callers need not know which. Closing the last screen also closes the presenter's window.
PlatScreen* front_screen = nullptr;

// The first matching tag wins; a null list, or one without the tag, gives def.
uintptr_t TagValue(const PlatTagItem* tags, uint32_t tag, uintptr_t def) {
    for (const PlatTagItem* t = tags; t && t->ti_Tag != PLAT_TAG_DONE; t++)
        if (t->ti_Tag == tag) return t->ti_Data;
    return def;
}

void FreeBitMap(PlatBitMap* bm) {
    if (!bm) return;
    // Also serves a half-built bitmap: calloc left the planes not yet allocated null, and free
    // ignores null.
    for (uint8_t* p : bm->Planes) std::free(p);
    std::free(bm);
}

// A bitmap in the screen's format: 8 planes for native modes, one chunky plane otherwise.
PlatBitMap* AllocScreenBitMap(int32_t width, int32_t height, bool planar) {
    auto* bm = static_cast<PlatBitMap*>(std::calloc(1, sizeof(PlatBitMap)));
    if (!bm) return nullptr;
    if (planar) {
        InitBitMap(bm, 8, width, height);
        for (uint8_t*& p : bm->Planes) {
            p = static_cast<uint8_t*>(std::calloc(size_t(bm->BytesPerRow) * bm->Rows, 1));
            if (!p) {
                FreeBitMap(bm);
                return nullptr;
            }
        }
    } else {
        // In a chunky bitmap a byte is a pixel, so this is the exact width, without the rounding
        // to 16 that InitBitMap does for planes.
        bm->BytesPerRow = static_cast<uint16_t>(width);
        bm->Rows = static_cast<uint16_t>(height);
        bm->Depth = 8;
        bm->Flags = PLAT_BMF_CHUNKY;
        bm->Planes[0] = static_cast<uint8_t*>(std::calloc(size_t(width) * size_t(height), 1));
        if (!bm->Planes[0]) {
            FreeBitMap(bm);
            return nullptr;
        }
    }
    return bm;
}

void InitRastPort(PlatRastPort* rp, PlatBitMap* bm) {
    *rp = PlatRastPort{};
    rp->BitMap = bm;
    rp->FgPen = 1;
    rp->DrawMode = PLAT_JAM2;
    rp->TxHeight = 8;
    rp->TxWidth = 8;
    rp->TxBaseline = 6;
}

// Applies a LoadRGB32 table to a 256-colour array.
void ApplyTable(uint32_t* colours, const uint32_t* table) {
    // The table is a run of blocks: a header with the count in its high half and the first pen in
    // its low half, then three words a pen, of which only the top byte counts. A header of
    // 0x00020005 and six words set pens 5 and 6; a count of 0 ends the table. Pens past 255 are
    // dropped, but their words are still stepped over so that the next header is found.
    for (const uint32_t* t = table;;) {
        uint32_t count = *t >> 16, first = *t & 0xFFFF;
        t++;
        if (count == 0) return;
        for (uint32_t i = 0; i < count; i++, t += 3) {
            uint32_t pen = first + i;
            if (pen < 256)
                colours[pen] = (t[0] >> 24) << 16 | (t[1] >> 24) << 8 | (t[2] >> 24);
        }
    }
}

// Counts windows rather than calls: a window's PointerHidden flag makes it add at most one.
int windows_hiding_pointer = 0;

} // namespace

namespace plat {

PlatScreen* FrontScreen() { return front_screen; }

void StartFrame(uint64_t frame) {
    // Pending palettes and bitmaps go in before Present, so a palette and a buffer queued together
    // appear in the same frame. Covered screens take theirs over too and are up to date when they
    // come to the front.
    for (PlatScreen* s = front_screen; s; s = s->Below) {
        if (s->PalettePending) {
            std::memcpy(s->Colours, s->PendingColours, sizeof s->Colours);
            s->PalettePending = false;
        }
        if (s->PendingShown) {
            s->Shown = s->PendingShown;
            s->PendingShown = nullptr;
        }
    }
    AdvanceVirtualEClock();
    CallFrameListener();
    Present(frame);
    PumpEvents();
}

bool PointerHidden() { return windows_hiding_pointer > 0; }

} // namespace plat

void InitBitMap(PlatBitMap* bm, int32_t depth, int32_t width, int32_t height) {
    if (!bm) return;
    *bm = PlatBitMap{};
    bm->Depth = static_cast<uint8_t>(depth);
    // Rows are padded to whole 16-bit words: a width of 20 gives 4 bytes, and PlatBitMap_Width
    // then reports 32.
    bm->BytesPerRow = static_cast<uint16_t>((width + 15) / 16 * 2);
    bm->Rows = static_cast<uint16_t>(height);
}

uint8_t* AllocRaster(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    return static_cast<uint8_t*>(std::calloc(size_t((width + 15) / 16 * 2) * size_t(height), 1));
}

void FreeRaster(uint8_t* plane, int32_t, int32_t) { std::free(plane); }

int32_t PlatBitMap_Width(const PlatBitMap* bm) {
    if (!bm) return 0;
    return bm->Flags & PLAT_BMF_CHUNKY ? bm->BytesPerRow : bm->BytesPerRow * 8;
}

void PlatBitMap_SetPen(PlatBitMap* bm, int32_t x, int32_t y, uint8_t pen) {
    if (!bm || x < 0 || y < 0 || x >= PlatBitMap_Width(bm) || y >= bm->Rows) return;
    size_t row = size_t(y) * bm->BytesPerRow;
    if (bm->Flags & PLAT_BMF_CHUNKY) {
        if (bm->Planes[0]) bm->Planes[0][row + size_t(x)] = pen;
        return;
    }
    // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1. Pen 5 sets that bit in
    // planes 0 and 2 and clears it in the others, so the old pen leaves nothing behind.
    auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
    for (int p = 0; p < bm->Depth && p < 8; p++) {
        if (!bm->Planes[p]) continue;
        uint8_t& b = bm->Planes[p][row + size_t(x >> 3)];
        b = static_cast<uint8_t>((pen >> p) & 1 ? b | bit : b & ~bit);
    }
}

uint8_t PlatBitMap_GetPen(const PlatBitMap* bm, int32_t x, int32_t y) {
    if (!bm || x < 0 || y < 0 || x >= PlatBitMap_Width(bm) || y >= bm->Rows) return 0;
    size_t row = size_t(y) * bm->BytesPerRow;
    if (bm->Flags & PLAT_BMF_CHUNKY) return bm->Planes[0] ? bm->Planes[0][row + size_t(x)] : 0;
    uint8_t pen = 0;
    for (int p = 0; p < bm->Depth && p < 8; p++)
        if (bm->Planes[p] && (bm->Planes[p][row + size_t(x >> 3)] & (0x80u >> (x & 7))))
            pen = static_cast<uint8_t>(pen | 1u << p);
    return pen;
}

PlatScreen* OpenScreenTagList(const PlatTagItem* tags) {
    auto id = static_cast<uint32_t>(TagValue(tags, PLAT_SA_DisplayID, PLAT_INVALID_ID));
    const PlatModeInfo* mode = PlatMode_Find(id);
    if (!mode) return nullptr;
    auto width = static_cast<int32_t>(TagValue(tags, PLAT_SA_Width, uintptr_t(mode->Width)));
    auto height = static_cast<int32_t>(TagValue(tags, PLAT_SA_Height, uintptr_t(mode->Height)));
    if (TagValue(tags, PLAT_SA_Depth, 8) != 8 || width <= 0 || height <= 0 || width > 8192 ||
        height > 8192)
        return nullptr;
    // Plane rows are padded to 16 pixels, so another width would make the bitmap wider than its
    // screen.
    if (mode->Planar && width % 16 != 0) return nullptr;

    auto* s = static_cast<PlatScreen*>(std::calloc(1, sizeof(PlatScreen)));
    if (!s) return nullptr;
    s->BitMap = AllocScreenBitMap(width, height, mode->Planar);
    if (!s->BitMap) {
        std::free(s);
        return nullptr;
    }
    // The screen joins the list only after this last step that can fail, so each failure path has
    // just its own memory to release.
    if (!plat::PresenterOpenWindow(mode)) {
        FreeBitMap(s->BitMap);
        std::free(s);
        return nullptr;
    }
    s->ModeID = id;
    s->Width = static_cast<int16_t>(width);
    s->Height = static_cast<int16_t>(height);
    s->ViewPort.Screen = s;
    InitRastPort(&s->RastPort, s->BitMap);
    s->Shown = s->BitMap;
    // These colours go straight into the current palette, not the pending one, so the first frame
    // already has them.
    if (auto* colours = reinterpret_cast<const uint32_t*>(TagValue(tags, PLAT_SA_Colors32, 0)))
        ApplyTable(s->Colours, colours);
    s->Below = front_screen;
    front_screen = s;
    plat::SetFrameRate(mode->Rate);
    // The window that the first screen opens shows that screen at once, not a frame later.
    if (!s->Below) plat::StartFrameNow();
    return s;
}

void CloseScreen(PlatScreen* screen) {
    if (!screen) return;
    // Walking the links rather than the screens lets the front screen be unlinked like one further
    // down, without a special case.
    for (PlatScreen** link = &front_screen; *link; link = &(*link)->Below) {
        if (*link == screen) {
            *link = screen->Below;
            break;
        }
    }
    // Only the screen's own bitmap goes with it. Buffers and windows are released by their own
    // calls, and buffers must go first, because FreeScreenBuffer still reads the screen.
    FreeBitMap(screen->BitMap);
    std::free(screen);
    if (front_screen) {
        // The screen now in front may have a mode with another rate.
        if (const PlatModeInfo* m = PlatMode_Find(front_screen->ModeID)) plat::SetFrameRate(m->Rate);
    } else {
        plat::PresenterCloseWindow();
    }
}

PlatWindow* OpenWindowTagList(const PlatTagItem* tags) {
    auto* screen = reinterpret_cast<PlatScreen*>(TagValue(tags, PLAT_WA_CustomScreen, 0));
    if (!screen) return nullptr;
    auto* w = static_cast<PlatWindow*>(std::calloc(1, sizeof(PlatWindow)));
    if (!w) return nullptr;
    w->WScreen = screen;
    w->LeftEdge = static_cast<int16_t>(TagValue(tags, PLAT_WA_Left, 0));
    w->TopEdge = static_cast<int16_t>(TagValue(tags, PLAT_WA_Top, 0));
    w->Width = static_cast<int16_t>(TagValue(tags, PLAT_WA_Width, uintptr_t(screen->Width)));
    w->Height = static_cast<int16_t>(TagValue(tags, PLAT_WA_Height, uintptr_t(screen->Height)));
    w->Flags = static_cast<uint32_t>(TagValue(tags, PLAT_WA_Flags, 0));
    // The window draws into the screen's own bitmap with its origin at the screen's corner;
    // LeftEdge and TopEdge do not shift it.
    InitRastPort(&w->OwnRastPort, screen->BitMap);
    w->RPort = &w->OwnRastPort;
    return w;
}

void CloseWindow(PlatWindow* window) {
    if (!window) return;
    // Without this a window closed with a blank pointer would stay in the count and keep the
    // pointer hidden.
    ClearPointer(window);
    std::free(window);
}

void SetPointer(PlatWindow* window, const uint16_t* image, int32_t height, int32_t width,
                int32_t, int32_t) {
    if (!window) return;
    bool blank = true;
    // A 16 by 16 image is 16 * 1 * 2 = 32 words. The pointer counts as blank when they are all
    // zero or no image is given.
    int32_t words = height * ((width + 15) / 16) * 2; // two planes per row
    for (int32_t i = 0; image && i < words; i++) blank = blank && image[i] == 0;
    if (blank && !window->PointerHidden) windows_hiding_pointer++;
    if (!blank && window->PointerHidden) windows_hiding_pointer--;
    window->PointerHidden = blank;
}

void ClearPointer(PlatWindow* window) {
    if (window && window->PointerHidden) {
        windows_hiding_pointer--;
        window->PointerHidden = false;
    }
}

void LoadRGB32(PlatViewPort* vp, const uint32_t* table) {
    if (!vp || !vp->Screen || !table) return;
    PlatScreen* s = vp->Screen;
    // Only the first load since the last frame starts from the current colours; later ones add to
    // the pending set, so loads of different pens do not undo each other.
    if (!s->PalettePending) std::memcpy(s->PendingColours, s->Colours, sizeof s->Colours);
    ApplyTable(s->PendingColours, table);
    s->PalettePending = true;
}

PlatScreenBuffer* AllocScreenBuffer(PlatScreen* screen, PlatBitMap* bitmap, uint32_t flags) {
    if (!screen) return nullptr;
    auto* sb = static_cast<PlatScreenBuffer*>(std::calloc(1, sizeof(PlatScreenBuffer)));
    if (!sb) return nullptr;
    sb->Screen = screen;
    if (flags & PLAT_SB_SCREEN_BITMAP) {
        sb->sb_BitMap = screen->BitMap;
    } else if (bitmap) {
        sb->sb_BitMap = bitmap;
    } else {
        const PlatBitMap* own = screen->BitMap;
        sb->sb_BitMap = AllocScreenBitMap(screen->Width, screen->Height, !(own->Flags & PLAT_BMF_CHUNKY));
        if (!sb->sb_BitMap) {
            std::free(sb);
            return nullptr;
        }
        // Marks the one case in which FreeScreenBuffer frees the bitmap; a bitmap passed in, or
        // the screen's own, stays with its owner.
        sb->OwnsBitMap = true;
        if (flags & PLAT_SB_COPY_BITMAP) {
            size_t plane = size_t(own->BytesPerRow) * own->Rows;
            for (int p = 0; p < 8; p++)
                if (own->Planes[p] && sb->sb_BitMap->Planes[p])
                    std::memcpy(sb->sb_BitMap->Planes[p], own->Planes[p], plane);
        }
    }
    return sb;
}

void FreeScreenBuffer(PlatScreen* screen, PlatScreenBuffer* buffer) {
    if (!buffer) return;
    PlatScreen* s = screen ? screen : buffer->Screen;
    // The screen must not keep pointing at a bitmap about to be freed: it falls back to its own,
    // and a change still pending to this one is dropped.
    if (s && s->Shown == buffer->sb_BitMap) s->Shown = s->BitMap;
    if (s && s->PendingShown == buffer->sb_BitMap) s->PendingShown = nullptr;
    if (buffer->OwnsBitMap) FreeBitMap(buffer->sb_BitMap);
    std::free(buffer);
}

uint32_t ChangeScreenBuffer(PlatScreen* screen, PlatScreenBuffer* buffer) {
    if (!screen || !buffer) return 0;
    // There is one pending slot, so a second change waits for a frame instead of overwriting a
    // bitmap that was never shown. Once quitting is requested it does not wait here.
    if (screen->PendingShown && !PlatQuitRequested()) plat::WaitFrame();
    screen->PendingShown = buffer->sb_BitMap;
    if (PlatClock_IsVirtual())
        plat::WaitFrame();
    else
        plat::PollFrame();
    return 1;
}

void WaitTOF() { plat::WaitFrame(); }

void WaitBOVP(PlatViewPort*) { plat::WaitFrame(); }
