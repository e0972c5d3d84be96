// The display view: screen, buffers, window and render view; presenting and flipping frames.
#include <cstdio>
#include <cstring>

#include "display_private.h"

// Opens the 3D view's screen and brings finished frames onto it. Per frame, ZELT_C2P takes the
// render view's chunky buffer to the screen, overlays may then be drawn through the view's
// RastPort, and ZELT_SwitchView presents the result. On the planar path frames rotate through
// three screen buffers; with CyberGraphX they are written straight into the screen's bitmap.
// Buffers, scratch bitmap and pointer image are file-wide rather than part of the view record, so
// the code serves one open view at a time.
const uint16_t BlankPointer[4] = {0, 0, 0, 0};

namespace {

// Planar path: the three screen buffers and the one that receives the next frame.
PlatScreenBuffer* ScreenBuffers[3];
// Index 0 to 2, moved on by ZELT_SwitchView and meaningful on the planar path only.
int32_t TargetBuffer = 1;
// The one-row bitmap and the scratch RastPort the chunky write is given.
PlatBitMap LineBitMap;
// Must equal the width given to AllocRaster, since FreeLineBitMap hands it to FreeRaster.
int32_t LineWidth = 0;
PlatRastPort TmpRastPort;
// The invisible pointer of the window.
uint16_t* PointerImage = nullptr;

void FreeLineBitMap() {
    for (uint8_t*& plane : LineBitMap.Planes) {
        if (plane) FreeRaster(plane, LineWidth, 1);
        plane = nullptr;
    }
}

} // namespace

// Sets rows y0 to y1 (inclusive) to pen 0. The range is clipped to the bitmap and may be empty: a
// view without a top bar asks for 0 to -1 and returns early. A chunky bitmap has its pixels in
// plane 0 alone; on a planar one each plane present is cleared.
void ClearRows(PlatBitMap* bm, int32_t y0, int32_t y1) {
    if (!bm) return;
    if (y0 < 0) y0 = 0;
    if (y1 >= bm->Rows) y1 = bm->Rows - 1;
    if (y1 < y0) return;
    const size_t bytes = size_t(y1 - y0 + 1) * bm->BytesPerRow;
    const size_t at = size_t(y0) * bm->BytesPerRow;
    if (bm->Flags & PLAT_BMF_CHUNKY) {
        if (bm->Planes[0]) std::memset(bm->Planes[0] + at, 0, bytes);
        return;
    }
    for (uint8_t* plane : bm->Planes)
        if (plane) std::memset(plane + at, 0, bytes);
}

// Pen 0 in columns x0 .. x1 (inclusive, clipped) of rows y0 .. y1. On a planar bitmap the
// columns are whole bytes: x0 and x1 + 1 are multiples of 8 there.
void ClearColumns(PlatBitMap* bm, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    if (!bm) return;
    const bool chunky = bm->Flags & PLAT_BMF_CHUNKY;
    const int32_t per_byte = chunky ? 1 : 8;
    // Taken from the bytes per row, so it includes padding at the row's end, and on a planar
    // bitmap clipping to it keeps x1 + 1 a multiple of 8.
    const int32_t width = bm->BytesPerRow * per_byte;
    if (x0 < 0) x0 = 0;
    if (x1 >= width) x1 = width - 1;
    if (y0 < 0) y0 = 0;
    if (y1 >= bm->Rows) y1 = bm->Rows - 1;
    if (x1 < x0 || y1 < y0) return;
    // Planar example: columns 32 to 63 give first = 32 / 8 = 4 and bytes = 64 / 8 - 4 = 4. On a
    // chunky bitmap the same columns are bytes 32 to 63.
    const size_t first = size_t(x0 / per_byte), bytes = size_t((x1 + 1) / per_byte) - first;
    for (int32_t y = y0; y <= y1; y++) {
        const size_t at = size_t(y) * bm->BytesPerRow + first;
        for (int p = 0; p < (chunky ? 1 : 8); p++)
            if (bm->Planes[p]) std::memset(bm->Planes[p] + at, 0, bytes);
    }
}

int32_t ZELT_DisplayTargetBuffer() { return TargetBuffer; }

// Builds the view in order of dependence: mode data, record, screen, screen buffers, window,
// scratch bitmap, pointer, render view. Once the record exists, each failure hands it to
// ZELT_CloseView, which undoes what has been opened so far, and null is returned.
ZELT_DView* ZELT_OpenView() {
    void* handle = FindDisplayInfo(DisplayID);
    if (!handle) {
        std::printf("Can't FindDisplayInfo()\n");
        return nullptr;
    }
    PlatDisplayInfo disp;
    // The call returns the number of bytes it delivered, so this also catches an answer that is
    // too short, not just a missing one.
    if (GetDisplayInfoData(handle, &disp, sizeof disp, PLAT_DTAG_DISP, 0) < 40) {
        std::printf("Can't GetDisplayInfoData() \n");
        return nullptr;
    }
    PlatDimensionInfo dims;
    if (GetDisplayInfoData(handle, &dims, sizeof dims, PLAT_DTAG_DIMS, 0) < 66) {
        std::printf("Can't GetDisplayInfoData() \n");
        return nullptr;
    }
    // Cleared memory matters: ZELT_CloseView tells by null pointers which parts were never opened.
    auto* view = static_cast<ZELT_DView*>(ZELT_AllocVec(sizeof(ZELT_DView), ZELT_MEMF_CLEAR));
    if (!view) {
        std::printf("no mem for DVIEW\n");
        return nullptr;
    }
    // The screen has the mode's size; the render area is its 16:10 part (ZELT_RenderArea).
    const int32_t w = CyberGraphXFlag
                          ? static_cast<int32_t>(GetCyberIDAttr(PLAT_CYBRIDATTR_WIDTH, DisplayID))
                          : dims.Nominal.MaxX + 1;
    const int32_t h = CyberGraphXFlag
                          ? static_cast<int32_t>(GetCyberIDAttr(PLAT_CYBRIDATTR_HEIGHT, DisplayID))
                          : dims.Nominal.MaxY + 1;
    const ZELT_RenderRect area = ZELT_RenderArea(w, h, !CyberGraphXFlag);
    view->Width = area.Width;
    view->Height = area.Height;
    view->XOffset = area.Left;
    view->YOffset = area.Top;
    // Offset of the area's first row in a chunky layout of the view's width: 20 rows of 320 pixels
    // give 6400.
    view->YOffsetBytes = view->YOffset * view->Width;
    view->Depth = 8;
    view->DisplayID = DisplayID;
    // One byte per pixel, 64000 for 320 x 200; ZELT_ClearChunky clears this many.
    view->ChunkySize = view->Height * view->Width;

    const PlatTagItem screen_tags[] = {{PLAT_SA_Type, PLAT_CUSTOMSCREEN},
                                       {PLAT_SA_DisplayID, DisplayID},
                                       {PLAT_SA_Width, uintptr_t(w)},
                                       {PLAT_SA_Height, uintptr_t(h)},
                                       {PLAT_SA_Depth, 8},
                                       {PLAT_SA_Colors32, reinterpret_cast<uintptr_t>(BlackPalette)},
                                       {PLAT_SA_ShowTitle, 0},
                                       {PLAT_SA_Quiet, 1},
                                       {PLAT_TAG_DONE, 0}};
    view->Screen = OpenScreenTagList(screen_tags);
    if (!view->Screen) {
        ZELT_CloseView(view);
        std::printf("Cant Open Screen for DVIEW\n");
        return nullptr;
    }
    if (!CyberGraphXFlag) {
        // Buffer 0 wraps the bitmap the screen already shows, so the first frame goes to buffer 1,
        // out of sight.
        ScreenBuffers[0] = AllocScreenBuffer(view->Screen, nullptr, PLAT_SB_SCREEN_BITMAP);
        ScreenBuffers[1] = AllocScreenBuffer(view->Screen, nullptr, 0);
        ScreenBuffers[2] = AllocScreenBuffer(view->Screen, nullptr, 0);
        TargetBuffer = 1;
        // Without all three buffers frames would be converted into nothing: the screen counts
        // as not opened.
        if (!ScreenBuffers[0] || !ScreenBuffers[1] || !ScreenBuffers[2]) {
            ZELT_CloseView(view);
            std::printf("Cant Open Screen for DVIEW\n");
            return nullptr;
        }
    }
    const PlatTagItem window_tags[] = {
        {PLAT_WA_Left, 0},
        {PLAT_WA_Top, 0},
        {PLAT_WA_Width, uintptr_t(w)},
        {PLAT_WA_Height, uintptr_t(h)},
        {PLAT_WA_CustomScreen, reinterpret_cast<uintptr_t>(view->Screen)},
        {PLAT_WA_Flags, PLAT_WFLG_BORDERLESS | PLAT_WFLG_ACTIVATE | PLAT_WFLG_RMBTRAP |
                            PLAT_WFLG_SIMPLE_REFRESH | PLAT_WFLG_NOCAREREFRESH},
        {PLAT_TAG_DONE, 0}};
    view->Window = OpenWindowTagList(window_tags);
    if (!view->Window) {
        std::printf("OpenWindow() failed\n");
        ZELT_CloseView(view);
        return nullptr;
    }
    // Both fields point to the window's one RastPort. When ZELT_C2P redirects its bitmap, drawing
    // through either of them follows.
    view->RastPort = view->WindowRastPort = view->Window->RPort;

    InitBitMap(&LineBitMap, 8, w, 1);
    // Set ahead of the loop so that a failure halfway frees the planes already allocated with the
    // right width.
    LineWidth = w;
    for (uint8_t*& plane : LineBitMap.Planes) {
        plane = AllocRaster(w, 1);
        if (!plane) {
            std::printf("AllocRaster() failed\n");
            ZELT_CloseView(view);
            return nullptr;
        }
    }
    view->ViewPort = &view->Screen->ViewPort;
    // A copy with its own bitmap and no layer, as WritePixelArray8 requires of its scratch
    // RastPort. Later redirection of the window's RastPort does not reach it.
    TmpRastPort = *view->Window->RPort;
    TmpRastPort.Layer = nullptr;
    TmpRastPort.BitMap = &LineBitMap;

    PointerImage = static_cast<uint16_t*>(ZELT_AllocVec(16, ZELT_MEMF_CLEAR));
    if (!PointerImage) {
        std::printf("Couldn't allocate chip memory for pointer\n");
        ZELT_CloseView(view);
        return nullptr;
    }
    SetPointer(view->Window, PointerImage, 1, 16, 0, 0);

    // The render view gets the size of the render area, not of the screen; ZELT_C2P adds the
    // offsets.
    const ZELT_TagItem xview_tags[] = {{ZELT_XV_WIDTH, ZELT_TagInt(view->Width)},
                                       {ZELT_XV_HEIGHT, ZELT_TagInt(view->Height)},
                                       {ZELT_TAG_DONE, 0}};
    view->XView = ZELT_AllocXView(xview_tags);
    if (!view->XView) {
        ZELT_CloseView(view);
        std::printf("cant init xview\n");
        return nullptr;
    }
    return view;
}

// Accepts a partly opened view, which ZELT_OpenView relies on. Screen buffers and window go before
// the screen they belong to, and the record goes last because the steps before it read it. The
// caller's pointer is invalid afterwards.
void ZELT_CloseView(ZELT_DView* view) {
    if (!view) return;
    for (PlatScreenBuffer*& sb : ScreenBuffers) {
        if (sb) FreeScreenBuffer(view->Screen, sb);
        sb = nullptr;
    }
    if (view->Window) {
        ClearPointer(view->Window);
        CloseWindow(view->Window);
        view->Window = nullptr;
    }
    // Only now, after ClearPointer and CloseWindow, is the image no longer used by the window.
    ZELT_FreeVec(PointerImage);
    PointerImage = nullptr;
    if (view->Screen) CloseScreen(view->Screen);
    view->Screen = nullptr;
    FreeLineBitMap();
    // The render view and the record go too: nothing of a closed view is used again.
    ZELT_FreeXView(view->XView);
    ZELT_FreeVec(view);
}

void ZELT_SafeRender(ZELT_DView*) {}

// Brings the frame into the target bitmap and blackens the bars around it. It does not present
// anything: on the planar path the target becomes visible with the next ZELT_SwitchView, so
// overlays have to be drawn between the two calls.
void ZELT_C2P(ZELT_DView* view) {
    if (!view || !view->XView || !view->Screen) return;
    const ZELT_XView* xv = view->XView;
    const int32_t w = static_cast<int32_t>(xv->Width), h = static_cast<int32_t>(xv->Height);
    const int32_t screen_h = view->Screen->Height;
    PlatBitMap* target = CyberGraphXFlag || !ScreenBuffers[TargetBuffer]
                             ? view->Screen->BitMap
                             : ScreenBuffers[TargetBuffer]->sb_BitMap;
    // The overlay drawn next belongs to this frame, and the bars stay black under it (text
    // drawn into a bar, such as the frame-rate line, goes with the frame).
    if (view->RastPort) view->RastPort->BitMap = target;
    // right is the first column after the area. With left = 32 and w = 576 on a screen 640 wide,
    // the side bars are columns 0 to 31 and 608 to 639.
    const int32_t left = view->XOffset, right = view->XOffset + w;
    ClearRows(target, 0, view->YOffset - 1);
    ClearRows(target, view->YOffset + h, screen_h - 1);
    if (left > 0) {
        ClearColumns(target, 0, left - 1, view->YOffset, view->YOffset + h - 1);
        ClearColumns(target, right, view->Screen->Width - 1, view->YOffset, view->YOffset + h - 1);
    }
    if (!CyberGraphXFlag) {
        // The area starts on a byte of every plane (its left edge is a multiple of 32).
        PlatBitMap area = *target;
        // area is a copy of the bitmap record, so moving its plane pointers leaves the real bitmap
        // alone. Eight pixels share a byte: left = 32 moves each plane by 4 bytes.
        for (uint8_t*& plane : area.Planes)
            if (plane) plane += left / 8;
        // The last argument counts groups of 32 pixels. A 320 x 200 frame that fills its rows is
        // one call with 10 * 200 = 2000 groups; with side bars or padded rows, each row needs a
        // call of its own to skip the gap.
        if (left == 0 && w % 32 == 0 && target->BytesPerRow * 8 == w) {
            // Rows follow each other without a gap in the frame and in the planes: one run.
            C2PLineSIMD(view->YOffset, xv->ChunkyBuffer, &area, w / 32 * h);
        } else {
            for (int32_t i = 0; i < h; i++)
                C2PLineSIMD(view->YOffset + i, xv->ChunkyBuffer + size_t(i) * size_t(w), &area, w / 32);
        }
    } else {
        // Corners are inclusive, hence the - 1 on both ends. The RastPort was pointed at the
        // screen's bitmap above.
        WritePixelArray8(view->RastPort, left, view->YOffset, right - 1,
                         view->YOffset + view->Height - 1, xv->ChunkyBuffer, &TmpRastPort);
    }
}

// Planar: shows the buffer just filled and moves the target on in the order 1, 2, 0, so the next
// frame is not drawn into the buffer just handed over. With CyberGraphX the frame is already on
// the screen, and the call only waits for the beam to pass the bottom of the ViewPort.
void ZELT_SwitchView(ZELT_DView* view) {
    if (!view || !view->Screen) return;
    if (!CyberGraphXFlag) {
        if (ScreenBuffers[TargetBuffer]) (void)ChangeScreenBuffer(view->Screen, ScreenBuffers[TargetBuffer]);
        TargetBuffer = (TargetBuffer + 1) % 3;
    } else {
        WaitBOVP(view->ViewPort);
    }
}

void ZELT_ClearChunky(ZELT_DView* view) {
    // A size of zero or less must stop here: a negative one would turn into a huge size_t in
    // memset.
    if (!view || !view->XView || !view->XView->ChunkyBuffer || view->ChunkySize <= 0) return;
    std::memset(view->XView->ChunkyBuffer, 0, size_t(view->ChunkySize));
}
