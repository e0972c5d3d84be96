// What the two show programs share: the program-wide state, start-up and clean-up, loading a
// scene with its palette, the palette-key list, the per-frame render and palette hooks handed to
// the animation sequencer, entity lookup and the music control, and the guarded steps a show
// script is made of (each load, fade, picture, wait and scene ends the program through CleanUp
// when it fails or when the user asks to quit).
//
// Everything runs on one thread. Failures print one line to standard output and end the program
// through CleanUp with exit status 1; a show that played to its end, or that the user quit, ends
// with 0.
#pragma once

#include <cstdint>

#include "zelt/animation.h"
#include "zelt/colour.h"
#include "zelt/scene.h"

struct ZELT_DView;
struct ZELT_XView;
struct ZELT_MusicPlayer;

// ---------------------------------------------------------------------------------------------
// What differs between the two programs.

struct DemoSetup {
    uint32_t TableSize;      // perspective table size and far plane: 64000 or 32000
    int32_t PlayerAlways;    // open the music player before the preferences, whatever they say
    int32_t TextBelowTop;    // frame-rate baseline one font height below the render area's top
    ZELT_HookEntry FirstRenderHook; // render hook of the first scene
    void (*LoadFirst)();     // called between showing the start picture and fixing the view (or
                             // null): loads what the first scene needs while the picture is up
    void (*ReleaseShow)();   // called first by CleanUp: releases whatever the show still holds
};

// A program: its name (the command, its installed data folder, the user's preferences file),
// its version string, its setup and its show script.
struct DemoProgram {
    const char* Name;       // "karvelle"
    const char* Version;    // "$VER: ..."
    const DemoSetup* Setup;
    void (*Show)();         // plays the show after the start-up; ends through CleanUp
};
// The whole program: the command line (zelt/demo_options.h), the folder of the data, then a
// check run or the start-up and the show. Returns the exit status when it does not end the
// program itself: 0 for --help, --version and --list-modes, 2 for a bad command line, 1 when
// the preferences cannot be read.
int DemoMain(const DemoProgram* program, int argc, char** argv);

// ---------------------------------------------------------------------------------------------
// Program-wide state. DisplayID is the display layer's (zelt/display.h).

extern uint32_t NoMusicFlag;    // non-zero: no music
extern uint32_t FPSFlag;        // non-zero: frame-rate bar every frame
extern uint32_t AudioModeID;    // handed to the music player
extern uint32_t AudioFrequency; // Hz, handed to the music player
extern ZELT_DView* DView;       // the display view
extern ZELT_XView* XView;       // its render view
extern int32_t YOffset;         // baseline row of the frame-rate text
extern int32_t WhiteColor;      // pen nearest white in the palette of the scene being played
extern uint32_t CurrentTime;    // time of the playing scene, written by the sequencer each frame
extern ZELT_Palette* BlackPal;  // flat palettes from the display layer's fixed tables
extern ZELT_Palette* WhitePal;
extern ZELT_Palette* RedPal;
extern ZELT_Palette* BluePal;
extern uint8_t* Module;         // module image handed to the player (karvelle keeps it), or null
extern uint32_t ModuleSize;     // its length in bytes
extern ZELT_MusicPlayer* DBPlayerBase; // the opened music player, or null
extern uint32_t* CompatPalette; // table of the start picture, kept until the show shuts it down

extern ZELT_Hook RenderHook; // h_Entry: the render hook of the scene about to play
extern ZELT_Hook PalHook;    // h_Entry: PaletteHookFunc
extern ZELT_Hook StopHook;   // answers 1 once a quit has been requested

constexpr int32_t ZELT_DEMO_PKEYS = 10;
extern PKeyEntry PKey[ZELT_DEMO_PKEYS]; // palette keys of the scene being played

// Argument lists. AnimationTags is fixed; the values of the other two are rewritten before each
// call (slot indices below).
extern ZELT_TagItem AnimationTags[7];
extern ZELT_TagItem LoadSceneTagList[6];
extern ZELT_TagItem PaletteTags[3];
constexpr int DEMO_LS_MEMORY = 0, DEMO_LS_STATUS = 1, DEMO_LS_PALETTE = 2, DEMO_LS_FILEHOOK = 3,
              DEMO_LS_LENGTH = 4;
constexpr int DEMO_PAL_TABLE = 0, DEMO_PAL_OCTREE = 1;

// The setup given to DemoStartUp.
extern const DemoSetup* Demo;

// ---------------------------------------------------------------------------------------------
// Scenes.

// A scene and the palette it is drawn against, both owned by the program.
struct LoadedScene {
    ZELT_Scene* scene;
    ZELT_Palette* palette;
};

// Loads the palette file and the scene file (both through XPK_UnPackFile), builds the palette
// with its octree and the scene with its depth buffers. Null when a file cannot be loaded or
// memory runs out (nothing stays allocated); a scene file that cannot be read, or a file it
// names that cannot be loaded, ends the program through CleanUp.
[[nodiscard]] LoadedScene* LoadAndRelocScene(const char* sceneName, const char* paletteName);
// Releases the scene, the palette and the record, each only if it exists; null does nothing.
void FreeScene(LoadedScene* loaded);

// Writes one palette key.
void FillPKeyEntry(PKeyEntry* entry, PKeyEntry* next, ZELT_Palette* palette, uint32_t time,
                   uint32_t flags);
// First entity of the list from `first` on (through Next) whose Name equals `name` byte for
// byte, or null. Null arguments find nothing.
ZELT_Entity* FindEntity(ZELT_Entity* first, const char* name);

// ---------------------------------------------------------------------------------------------
// Hooks handed to the sequencer.

// The standard frame: transform, clear, render, present, frame-rate bar, measure, show. The
// hook's h_Data is the display view. Returns 0.
uintptr_t RenderFrameHook(ZELT_Hook* hook, void* scene, void* message);
// RenderFrameHook in two halves, for hooks that draw over the rendered frame in between:
// the first transforms, clears and renders; the second presents, draws the frame-rate bar,
// measures the frame and shows it.
void RenderFrameBegin(ZELT_DView* view, ZELT_Scene* scene);
void RenderFrameEnd(ZELT_DView* view);
// Loads the palette message's 256-colour table into the view of h_Data. Returns 0.
uintptr_t PaletteHookFunc(ZELT_Hook* hook, void* message, void* unused);
// Answers 1 once a quit has been requested, else 0.
uintptr_t StopHookFunc(ZELT_Hook* hook, void* object, void* message);

// ---------------------------------------------------------------------------------------------
// Music.

// Non-zero once the music has reached song position `position`, row `row` (or got past it).
uint16_t MusicPositionReached(ZELT_MusicPlayer* player, uint16_t position, uint16_t row);
// Loads a module into Module and ModuleSize; a failed load ends the program.
void DemoLoadModule(const char* name);
// Starts Module; returns the player's result (0: playing). A module that cannot be played is
// told in one line naming it and the reason; `goesOn` says whether the show then plays on
// without music (tolmenn) or ends through CleanUp (karvelle), and the line says which.
int32_t DemoStartModule(bool goesOn);
// Stops the music (a module image stays until DemoFreeModule).
void DemoStopMusic();
// Releases Module.
void DemoFreeModule();
// With music: waits until the music reaches (position, row); returns at once with NoMusicFlag
// set. A quit request ends the program.
void DemoWaitMusic(uint16_t position, uint16_t row);

// ---------------------------------------------------------------------------------------------
// Start-up, steps and clean-up.

// The start-up sequence for `setup`: preferences, music player, loader, tables, display, flat
// palettes, view and the start picture, then the render settings. Returns 1 when the show can
// begin; 0 when the preferences cannot be read (the message is printed and main should return).
// Every later failure ends the program.
int32_t DemoStartUp(const DemoSetup* setup);
// Releases what the show holds, prints the frame rate, releases tables, view, display, loader
// and player, and ends the program: status 0 after DemoFinish or a quit, 1 otherwise.
[[noreturn]] void CleanUp();
// How CleanUp leaves once everything is released: std::exit by default. A test harness that
// plays a show several times in one process puts its own here; it must not return (it may
// throw).
extern void (*DemoExit)(int status);
// Says "oops no mem" and ends through CleanUp: for memory that ran out outside the engine (a
// std::bad_alloc that reached main).
[[noreturn]] void DemoOutOfMemory();
// Handles pending window events; ends the program through CleanUp when a quit was requested.
void DemoCheckQuit();

// The loaders below store what they load into `dest` (which the program's ReleaseShow
// releases if the program ends early) and end the program when the load fails.
// A whole data file of at least minSize bytes; release with ZELT_FreeVec.
// Its length goes to *size when given.
void DemoLoadFile(uint8_t*& dest, const char* name, uint32_t minSize, uint32_t* size = nullptr);
// A palette file as a native 256-colour table; release with ZELT_FreeVec.
void DemoLoadPaletteTable(uint32_t*& dest, const char* name);
// A scene with its palette (LoadAndRelocScene); release with DemoFreeScene.
void DemoLoadScene(LoadedScene*& dest, const char* sceneName, const char* paletteName);
// A palette built from a table without search structures; release with DemoFreePalette.
void DemoAllocFlatPalette(ZELT_Palette*& dest, const uint32_t* table);
// Releases a palette and clears the pointer.
void DemoFreePalette(ZELT_Palette*& palette);
// Frees a scene and clears the pointer.
void DemoFreeScene(LoadedScene*& loaded);
// Releases a block of ZELT_AllocVec and clears the pointer.
template <class T> void DemoFree(T*& block) {
    ZELT_FreeVec(block);
    block = nullptr;
}

// WhiteColor from the palette, then plays the scene with AnimationTags and the keys in PKey.
void DemoPlayScene(const LoadedScene* loaded);
// As DemoPlayScene with WhiteColor left as it is.
void DemoPlaySceneKeepWhite(const LoadedScene* loaded);
// Near and far plane with their perspective factors (entries near and far of the table).
void DemoSetPlanes(int32_t nearPlane, int32_t farPlane);
// Baseline row of the frame-rate line on the view's screen: the render area's first row (one
// font height below it with textBelowTop), but never so high that the line's top is cut off.
int32_t DemoInfoBarRow(const ZELT_DView* view, int32_t textBelowTop);
// Loads a 256-colour table into the 3D view at once.
void DemoLoadViewPalette(const uint32_t* table);
// FadeOutPalette on the 3D view from `table` to the flat colour (left-aligned components).
void DemoFadeOut(const uint32_t* table, uint32_t red, uint32_t green, uint32_t blue,
                 uint32_t duration);
// Shows a w x h picture (w * h pens) with its palette table, fading in from (red, green, blue),
// 0..255 each. The palette table must stay until DemoShutDownPicture.
void DemoShowPicture(const uint8_t* pixels, const uint32_t* palette, int32_t w, int32_t h,
                     uint32_t red, uint32_t green, uint32_t blue);
// Fades the open picture out with the palette it was shown with and closes it.
void DemoShutDownPicture();
// Sleeps `ticks` fiftieths of a second.
void DemoDelay(int32_t ticks);
// Frees RedPal, BluePal, WhitePal and BlackPal, prints the success line and ends through
// CleanUp.
[[noreturn]] void DemoFinish(const char* successLine);

// ---------------------------------------------------------------------------------------------
// Morph sequences.

// Gives a morph object a sequence: table (program-owned frame numbers), the entries used, the
// ticks per entry, and morph frame 0. A null entity (a name the scene does not have) or one that
// is not a morph object is left alone.
void DemoSetMorph(ZELT_Entity* entity, uint32_t* table, uint32_t length, uint32_t step);
// DemoSetMorph on every morph object of the scene.
void DemoSetMorphAll(ZELT_Scene* scene, uint32_t* table, uint32_t length, uint32_t step);
// Releases a shine table, first taking it out of ZELT_ShineLUT if it is installed there.
void DemoFreeShine(uint8_t*& table);
