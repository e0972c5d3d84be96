// The platform's display services: screens with their own palettes and bitmaps, windows and
// their RastPorts, screen buffers, chunky writes, 8x8 text, the display-mode database and the
// presenter that shows the front-most screen in one window (or off screen).
//
// The newest open screen is in front; closing it uncovers the one below. At every video frame
// (WaitTOF, WaitBOVP, a shown screen buffer, Delay; see plat_clock.h) each screen takes the
// palette and the screen buffer queued for it, and the front screen is presented: its pens through
// its palette, scaled into the window. Nothing is shown between frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelt/plat_clock.h"

// Tag lists of the platform calls: (tag, value) pairs ended by tag 0.
struct PlatTagItem {
    uint32_t ti_Tag;
    uintptr_t ti_Data;
};
constexpr uint32_t PLAT_TAG_DONE = 0;

// ---------------------------------------------------------------------------------------------
// Display modes. A mode identifier holds, in the bits PLAT_MONITOR_MASK keeps (the monitor part),
// the presentation and the family of the mode; its low 12 bits index the family's sizes.
//   id = presentation << 24 | family << 16 | 0x1000 | size index

constexpr uint32_t PLAT_INVALID_ID = 0xFFFFFFFFu;
constexpr uint32_t PLAT_MONITOR_MASK = 0xFFFF1000u;

enum PlatPresentation : uint32_t {
    PLAT_PRESENT_WINDOW = 1,     // a resizable window on the desktop
    PLAT_PRESENT_FULLSCREEN = 2, // desktop fullscreen
    PLAT_PRESENT_CAPTURE = 3,    // off screen, virtual clock, images handed to a listener
    PLAT_PRESENT_BENCHMARK = 4,  // off screen, virtual clock, no output
    PLAT_PRESENT_RECORD = 5,     // as capture, and the show is written exactly: FFV1 + FLAC, .mkv
    PLAT_PRESENT_SHARE = 6,      // as capture, and the show is written to share: H.264 + AAC, .mp4
};
enum PlatFamily : uint32_t {
    PLAT_FAMILY_PAL = 1,  // native planar modes, 50 Hz, shown at 4:3
    PLAT_FAMILY_NTSC = 2, // native planar modes, 60 Hz, shown at 4:3
    PLAT_FAMILY_CARD = 3, // graphics-card chunky modes, 60 Hz, square pixels
};

constexpr uint32_t PlatMakeModeID(uint32_t presentation, uint32_t family, uint32_t size) {
    return presentation << 24 | family << 16 | 0x1000u | (size & 0xFFFu);
}

struct PlatModeInfo {
    uint32_t ID;
    int32_t Width, Height;   // screen size in pixels
    uint32_t Rate;           // video frames per second
    uint32_t Presentation;   // PlatPresentation
    uint32_t Family;         // PlatFamily
    bool Planar;             // native mode: planar screen buffers
    int32_t AspectW, AspectH; // shape of the whole screen on the display (4:3, or Width:Height)
};

// The mode of an identifier, or null for an unknown one.
const PlatModeInfo* PlatMode_Find(uint32_t id);
// Every mode, in a fixed order (by presentation, family, size).
size_t PlatMode_Count();
const PlatModeInfo* PlatMode_At(size_t index);
// "window", "fullscreen", "capture", "benchmark"; "PAL", "NTSC", "card"; "?" when unknown.
const char* PlatMode_PresentationName(uint32_t presentation);
const char* PlatMode_FamilyName(uint32_t family);

// Records of GetDisplayInfoData.
constexpr uint32_t PLAT_DTAG_DISP = 0x80000000u;
constexpr uint32_t PLAT_DTAG_DIMS = 0x80001000u;

struct PlatQueryHeader {
    uint32_t StructID; // the DTAG of the record
    uint32_t DisplayID;
    uint32_t SkipID;
    uint32_t Length; // in 8-byte units
};
struct PlatRect16 {
    int16_t MinX, MinY, MaxX, MaxY;
};
struct PlatDisplayInfo {
    PlatQueryHeader Header;
    uint32_t NotAvailable; // 0: the mode can be opened
    uint32_t PropertyFlags; // PLAT_DIPF_*
    int16_t ResolutionX, ResolutionY; // relative pixel shape
    uint32_t RefreshHz;
    uint32_t Presentation;
    uint32_t Family;
    uint8_t Reserved[16];
};
constexpr uint32_t PLAT_DIPF_PLANAR = 0x1;
constexpr uint32_t PLAT_DIPF_CHUNKY = 0x2;
struct PlatDimensionInfo {
    PlatQueryHeader Header;
    uint16_t MaxDepth;
    uint16_t MinRasterWidth, MinRasterHeight, MaxRasterWidth, MaxRasterHeight;
    PlatRect16 Nominal; // the mode's size: MaxX + 1 by MaxY + 1
    PlatRect16 MaxOScan, VideoOScan, TxtOScan, StdOScan;
    uint8_t Reserved[22];
};
static_assert(sizeof(PlatDisplayInfo) == 56);
static_assert(sizeof(PlatDimensionInfo) == 88);
static_assert(offsetof(PlatDimensionInfo, Reserved) == 66);

// Handle of a mode for GetDisplayInfoData, or null for an unknown identifier.
void* FindDisplayInfo(uint32_t id);
// Fills `buf` with up to `size` bytes of the record `tag` (PLAT_DTAG_DISP or PLAT_DTAG_DIMS) of
// the mode `handle`, or of the mode `id` when the handle is null. Returns the bytes written, 0
// for an unknown mode or record.
uint32_t GetDisplayInfoData(void* handle, void* buf, uint32_t size, uint32_t tag, uint32_t id);

// Best mode for a size: the smallest mode of the monitor part that holds nominal width x height
// (an exact size first), else the largest of the monitor part. PLAT_INVALID_ID when the monitor
// part has no mode or the depth is above 8. Tags below.
constexpr uint32_t PLAT_BIDTAG_NominalWidth = 0x80510001u;
constexpr uint32_t PLAT_BIDTAG_NominalHeight = 0x80510002u;
constexpr uint32_t PLAT_BIDTAG_Depth = 0x80510003u;
constexpr uint32_t PLAT_BIDTAG_MonitorID = 0x80510004u; // id & PLAT_MONITOR_MASK
uint32_t BestModeIDA(const PlatTagItem* tags);

// The graphics-card queries answer for the card family only.
constexpr uint32_t PLAT_CYBRIDATTR_WIDTH = 0x80000002u;
constexpr uint32_t PLAT_CYBRIDATTR_HEIGHT = 0x80000003u;
constexpr uint32_t PLAT_CYBRIDATTR_DEPTH = 0x80000005u;
constexpr uint32_t PLAT_CYBRBIDTG_Depth = 0x80510011u;
constexpr uint32_t PLAT_CYBRBIDTG_NominalWidth = 0x80510012u;
constexpr uint32_t PLAT_CYBRBIDTG_NominalHeight = 0x80510013u;
constexpr uint32_t PLAT_CYBRBIDTG_MonitorID = 0x80510014u; // same presentation as the caller's
bool IsCyberModeID(uint32_t id);
// Width, height or depth (8) of a card mode; 0 for other modes or attributes.
uint32_t GetCyberIDAttr(uint32_t attr, uint32_t id);
// As BestModeIDA among card modes; the monitor tag defaults to the window presentation.
uint32_t BestCModeIDTagList(const PlatTagItem* tags);

// "cybergraphics.library": the chunky path is always available. Returns a non-null handle when
// `version` is 41 or lower; PlatCloseCyberGfx accepts null.
void* PlatOpenCyberGfx(uint32_t version);
void PlatCloseCyberGfx(void* base);

// ---------------------------------------------------------------------------------------------
// Bitmaps. A planar bitmap has Depth planes of Rows x BytesPerRow bytes; pixel x of row y has
// its bit for plane p in byte y * BytesPerRow + x / 8 of plane p, bit 7 - x % 8. A chunky bitmap
// (PLAT_BMF_CHUNKY) has one pen per byte in Planes[0], BytesPerRow pens per row.

constexpr uint8_t PLAT_BMF_CHUNKY = 0x1;

struct PlatBitMap {
    uint16_t BytesPerRow;
    uint16_t Rows;
    uint8_t Flags;
    uint8_t Depth;
    uint8_t* Planes[8];
};

// Sets up a planar bitmap record of `depth` planes, `width` x `height` pixels (rows rounded up to
// 16 pixels); the planes are set to null.
void InitBitMap(PlatBitMap* bm, int32_t depth, int32_t width, int32_t height);
// One zeroed plane of `width` x `height` pixels, or null; FreeRaster releases it (null accepted).
[[nodiscard]] uint8_t* AllocRaster(int32_t width, int32_t height);
void FreeRaster(uint8_t* plane, int32_t width, int32_t height);

// ---------------------------------------------------------------------------------------------
// RastPorts, viewports, screens, windows.

struct PlatScreen;

struct PlatViewPort {
    PlatScreen* Screen; // the screen this viewport shows
};

constexpr uint8_t PLAT_JAM1 = 0; // draw the text pen only, the background stays
constexpr uint8_t PLAT_JAM2 = 1; // draw the background pen too

struct PlatRastPort {
    PlatBitMap* BitMap; // where drawing goes
    void* Layer;        // unused by the stand-in; kept for the scratch copies callers make
    uint8_t FgPen, BgPen, DrawMode;
    int16_t cp_x, cp_y; // pen position; Text draws with its baseline on cp_y
    uint16_t TxHeight, TxWidth, TxBaseline; // font: 8 x 8, baseline 6 rows below the top
};

struct PlatScreen {
    uint32_t ModeID;
    int16_t Width, Height;
    PlatViewPort ViewPort;
    PlatRastPort RastPort;
    PlatBitMap* BitMap; // the screen's own bitmap (planar for native modes, else chunky)
    // Kept by the stand-in:
    PlatScreen* Below;          // next screen behind this one
    PlatBitMap* Shown;          // bitmap shown from this frame on
    PlatBitMap* PendingShown;   // bitmap queued by ChangeScreenBuffer, or null
    uint32_t Colours[256];      // 0x00RRGGBB of the current frame
    uint32_t PendingColours[256];
    bool PalettePending;
};

struct PlatWindow {
    PlatScreen* WScreen;
    PlatRastPort* RPort; // draws into the screen's bitmap
    int16_t LeftEdge, TopEdge, Width, Height;
    uint32_t Flags;
    bool PointerHidden;
    PlatRastPort OwnRastPort;
};

// Screen tags.
constexpr uint32_t PLAT_SA_Left = 0x80520001u;
constexpr uint32_t PLAT_SA_Top = 0x80520002u;
constexpr uint32_t PLAT_SA_Width = 0x80520003u;
constexpr uint32_t PLAT_SA_Height = 0x80520004u;
constexpr uint32_t PLAT_SA_Depth = 0x80520005u;
constexpr uint32_t PLAT_SA_DisplayID = 0x80520006u;
constexpr uint32_t PLAT_SA_Colors32 = 0x80520007u; // a LoadRGB32 table
constexpr uint32_t PLAT_SA_Type = 0x80520008u;
constexpr uint32_t PLAT_SA_Quiet = 0x80520009u;
constexpr uint32_t PLAT_SA_ShowTitle = 0x8052000Au;
constexpr uint32_t PLAT_CUSTOMSCREEN = 0x0F;

// Opens a screen in front of the others: mode, width and height (default: the mode's size),
// depth 8 (other depths fail), colours from a LoadRGB32 table (default black). Null when the mode
// is unknown, the size is not positive, memory runs out or the presenter cannot open its window.
[[nodiscard]] PlatScreen* OpenScreenTagList(const PlatTagItem* tags);
// Closes a screen (null accepted); the screen behind it comes to the front. Windows and screen
// buffers on it must be gone.
void CloseScreen(PlatScreen* screen);

// Window tags.
constexpr uint32_t PLAT_WA_Left = 0x80530001u;
constexpr uint32_t PLAT_WA_Top = 0x80530002u;
constexpr uint32_t PLAT_WA_Width = 0x80530003u;
constexpr uint32_t PLAT_WA_Height = 0x80530004u;
constexpr uint32_t PLAT_WA_CustomScreen = 0x80530005u;
constexpr uint32_t PLAT_WA_Flags = 0x80530006u;
constexpr uint32_t PLAT_WFLG_BORDERLESS = 0x00000800u;
constexpr uint32_t PLAT_WFLG_ACTIVATE = 0x00001000u;
constexpr uint32_t PLAT_WFLG_RMBTRAP = 0x00010000u;
constexpr uint32_t PLAT_WFLG_SIMPLE_REFRESH = 0x00000040u;
constexpr uint32_t PLAT_WFLG_NOCAREREFRESH = 0x00020000u;

// Opens a window on a screen (PLAT_WA_CustomScreen is required); its RastPort draws into the
// screen's bitmap. Null without a screen or memory.
[[nodiscard]] PlatWindow* OpenWindowTagList(const PlatTagItem* tags);
void CloseWindow(PlatWindow* window); // null accepted

// A pointer image of all-zero words makes the pointer invisible over the window; ClearPointer
// restores the desktop's pointer.
void SetPointer(PlatWindow* window, const uint16_t* image, int32_t height, int32_t width,
                int32_t xoffset, int32_t yoffset);
void ClearPointer(PlatWindow* window);

// Loads colours from a LoadRGB32 table: a header word (count << 16 | first pen), count triples
// of left-aligned 32-bit components (the top byte is used), then 0; a count of 0 ends the table,
// and further runs may follow. All of them take effect together from the next video frame.
// Null arguments are ignored.
void LoadRGB32(PlatViewPort* vp, const uint32_t* table);

// Screen buffers: PLAT_SB_SCREEN_BITMAP wraps the screen's own bitmap, PLAT_SB_COPY_BITMAP gets
// a new bitmap of the screen's format with a copy of its pixels.
constexpr uint32_t PLAT_SB_SCREEN_BITMAP = 1;
constexpr uint32_t PLAT_SB_COPY_BITMAP = 2;
struct PlatScreenBuffer {
    PlatBitMap* sb_BitMap;
    PlatScreen* Screen;
    bool OwnsBitMap;
};
[[nodiscard]] PlatScreenBuffer* AllocScreenBuffer(PlatScreen* screen, PlatBitMap* bitmap,
                                                  uint32_t flags);
// Releases a buffer (null accepted); a screen that shows it goes back to its own bitmap.
void FreeScreenBuffer(PlatScreen* screen, PlatScreenBuffer* buffer);
// Queues the buffer to be shown from the next video frame and returns 1. When an earlier change
// is still queued, waits for the frame that shows it first, so a buffer that is neither shown nor
// queued is always free to draw into. On the virtual clock the showing frame passes at once.
uint32_t ChangeScreenBuffer(PlatScreen* screen, PlatScreenBuffer* buffer);

// Sleep to the start of the next video frame; that frame is presented and window events are
// handled. Return at once once a quit has been requested.
void WaitTOF();
// As WaitTOF: the beam has passed the view once the next frame has started.
void WaitBOVP(PlatViewPort* vp);

// Writes the pens `array` (rows of x1 - x0 + 1 bytes) into the rectangle x0..x1, y0..y1 of the
// RastPort's bitmap, clipped to it. `scratch` is accepted for the callers' sake and unused.
// Returns the number of pixels written.
int32_t WritePixelArray8(PlatRastPort* rp, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         const uint8_t* array, PlatRastPort* scratch);

// Text in the 8x8 console font: SetAPen and SetDrMd choose the pen and mode, Move the position;
// Text draws `length` Latin-1 characters with their baseline on the current row and advances the
// position by 8 pixels each. Pixels outside the bitmap are clipped.
void SetAPen(PlatRastPort* rp, uint32_t pen);
void SetBPen(PlatRastPort* rp, uint32_t pen);
void SetDrMd(PlatRastPort* rp, uint32_t mode);
void Move(PlatRastPort* rp, int32_t x, int32_t y);
void Text(PlatRastPort* rp, const char* text, uint32_t length);
// Sets one pixel of a bitmap (planar or chunky); outside the bitmap nothing happens.
void PlatBitMap_SetPen(PlatBitMap* bm, int32_t x, int32_t y, uint8_t pen);
uint8_t PlatBitMap_GetPen(const PlatBitMap* bm, int32_t x, int32_t y);
// Width in pixels of a bitmap.
int32_t PlatBitMap_Width(const PlatBitMap* bm);

// The 8x8 font, indexed by Latin-1 code: 8 rows, bit 7 the leftmost pixel.
extern const uint8_t PlatFont8x8[256][8];

// Free memory of the process (MemAvailable of the system), in bytes; the attributes are ignored.
constexpr uint32_t PLAT_MEMF_CHIP = 0x2;
uint64_t AvailMem(uint32_t attributes);

// ---------------------------------------------------------------------------------------------
// Presentation and events.

// Chooses the presentation and the clock for a show in mode `id` (its presentation; its family's
// frame rate) and resets the clocks. An unknown mode gets the window presentation at 50 Hz.
// Window and fullscreen start the display system here, and refuse SDL's drivers that show
// nothing ("offscreen", "dummy") unless SDL_VIDEODRIVER names them. Returns false when the mode
// is unknown or no display can be opened; PlatVideo_InitError then says why in one line. The
// record and share presentations run like the capture one here; their file is written by the
// capture service, which the display layer starts and finishes.
bool PlatVideo_Init(uint32_t id);
const char* PlatVideo_InitError();
// Closes the presenter's window; the screens must be closed.
void PlatVideo_Shutdown();
uint32_t PlatVideo_Presentation();

// Handles window events, and on the real-time clock presents a video frame if one is due; never
// sleeps. Long computations call it to keep the window alive.
void PlatVideo_Poll();

// A quit (window closed, Esc, Alt+F4) was requested: every wait returns at once from then on and
// the program ends through its clean-up.
bool PlatQuitRequested();
void PlatRequestQuit();
// Called once, from the event handling, when a quit is first requested. Null switches it off.
void PlatSetQuitHandler(void (*fn)(void* user), void* user);

// What the presenter shows at a video frame: the front screen's pens and the palette of that
// frame. Pens and palette stay valid until the next frame.
struct PlatFrameImage {
    uint64_t Frame;        // video frame number (PlatClock_FrameCount at the frame)
    uint32_t ModeID;       // mode of the front screen, PLAT_INVALID_ID when no screen is open
    int32_t Width, Height; // 0 x 0 when no screen is open
    int32_t AspectW, AspectH;
    const uint8_t* Pens;     // Width x Height
    const uint32_t* Palette; // 256 x 0x00RRGGBB
};
const PlatFrameImage* PlatPresent_LastImage();
// Told with every presented image (capture presentation). One listener; null switches it off.
using PlatImageListener = void (*)(void* user, const PlatFrameImage* image);
void PlatPresent_SetImageListener(PlatImageListener fn, void* user);

// Writes the last presented image as an 8-bit indexed PNG; false when nothing was presented or
// the file cannot be written (a folder that cannot be written into, a full disk), and then no
// file is left at the path and *why (when given) says why in a few words.
bool PlatPresent_SaveScreenshot(const char* path, const char** why = nullptr);
// F12: the next free screenshot-NNNN.png in the current directory; prints one line with the
// file's absolute path ("Screenshot saved to <path>", or "Screenshot not saved: <path>
// (<why>)"). Returns whether it was written.
bool PlatPresent_SaveNextScreenshot();

// Switches the window between fullscreen and a window; false without a window. Fullscreen is
// the desktop's own resolution (no mode switch): the desktop's fullscreen state where a window
// manager runs, else the window is laid over the whole display (and put back afterwards).
bool PlatPresent_ToggleFullscreen();
bool PlatPresent_HasWindow();
bool PlatPresent_IsFullscreen();

// Window title; the program's own name (argv[0] without its folder) unless set. Takes effect on
// an open window at once.
void PlatPresent_SetTitle(const char* title);

// How the picture is scaled into the window or the screen:
//   integer  whole multiples only (of the width, the mode's shape kept), centred, bars around;
//            below 1x the largest size of the shape that fits;
//   fit      as large as the shape allows, filling the window or the screen in one direction,
//            with sharp pixels (nearest neighbour to the next whole multiple, then a linear
//            filter down to the size).
// The default is fit: a window opens at a whole multiple (where fit draws exactly that) and the
// picture keeps filling it when it is resized; fullscreen fills the screen. Set it before or
// while a show plays; PLAT_SCALE_DEFAULT goes back to the default.
enum PlatScaling : uint32_t {
    PLAT_SCALE_DEFAULT = 0,
    PLAT_SCALE_INTEGER = 1,
    PLAT_SCALE_FIT = 2,
};
void PlatPresent_SetScaling(uint32_t scaling);
// The scaling in use: PLAT_SCALE_INTEGER or PLAT_SCALE_FIT.
uint32_t PlatPresent_Scaling();
// "integer" / "fit" and back (for command lines); false for any other name.
bool PlatPresent_ScalingFromName(const char* name, uint32_t* scaling);
const char* PlatPresent_ScalingName(uint32_t scaling);

// Where an image of w x h pixels, shaped aw:ah on the display, goes in an output of ow x oh with
// the scaling given (PLAT_SCALE_INTEGER or PLAT_SCALE_FIT; the default is fit), centred. The rest
// of the output is bars. Empty for empty sizes.
struct PlatRect {
    int32_t x, y, w, h;
};
PlatRect PlatPresent_PlaceImage(int32_t w, int32_t h, int32_t aw, int32_t ah, int32_t ow,
                                int32_t oh, uint32_t scaling);
// The size a window opens at for a mode on a usable desktop area of dw x dh pixels: the largest
// whole multiple of the mode's shape (Width x Width * AspectH / AspectW) that fits, and when even
// once does not fit, the largest size of that shape that does.
struct PlatSize {
    int32_t w, h;
};
PlatSize PlatPresent_WindowSize(const PlatModeInfo* mode, int32_t dw, int32_t dh);
