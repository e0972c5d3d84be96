// Start-up and clean-up pieces shared inside the show framework.
#pragma once

#include <climits>
#include <cstdint>

#include "zelt/demo.h"
#include "zelt/demo_options.h"

// Opens the music player into DBPlayerBase; when it cannot be opened, prints why and exits
// with status 1 (nothing else is open at that point).
void DemoOpenPlayer();
// Closes the player, stopping any music.
void DemoClosePlayer();

// The picture on screen: its palette table, which the fade-out at shut-down needs (null when
// no picture is shown).
extern const uint32_t* PicturePalette;

// The start picture's pixels while they are loaded, and whether the display layer was started.
extern uint8_t* CompatChunky;
extern bool GfxStarted;

// ---------------------------------------------------------------------------------------------
// The run.

// How this run goes: the show itself, or a dry run that loads everything the show loads in
// order and lets the steps that play only count their time, without a display or sound: the
// check run prints a line per file, the measuring run only adds up the show's length.
constexpr int32_t DEMO_PLAY = 0, DEMO_CHECK = 1, DEMO_MEASURE = 2;
extern int32_t DemoRun;

struct DemoFolders {
    char Data[PATH_MAX];      // absolute: the folder that holds Data/ (or where it was sought)
    char Prefs[PATH_MAX];     // the preferences file this run reads
    char UserPrefs[PATH_MAX]; // an installed show: the user's own file ("" otherwise)
    int32_t Installed;        // Data is the installed data folder
    int32_t Found;            // Data holds a Data/ folder
};
// The folders of the program `program`: DIR of --data, else the current folder if it holds
// Data/, else the program's own folder, else the installed data folder (then the user's own
// preferences come first).
void DemoFindFolders(const char* program, const char* dataOption, DemoFolders* folders);

extern const DemoProgram* Program; // the program being run (null for a bare DemoStartUp)
extern DemoOptions Options;        // its command line
extern DemoFolders Folders;
extern bool ShowEnded; // the show reached its end: the run ends with status 0

// ---------------------------------------------------------------------------------------------
// Files and faults.

// A file the show loaded, with its fault (null when it is fine). In a show a fault is printed;
// a check run prints one line for each file, the first time it is named.
void DemoReport(const char* name, const char* fault);
// XPK_UnPackFile; a check run reports a file that does not load (a show has the loader's own
// messages). Null when it does not load.
[[nodiscard]] uint8_t* DemoReadFile(const char* name);
// Files at fault in a check run.
extern int32_t CheckFaults;

// ---------------------------------------------------------------------------------------------
// Dry runs.

// E-clock ticks the show has taken so far, and the frame rate of its mode.
extern uint64_t DryTicks;
extern uint32_t DryFrameRate;
// A step that plays for `ticks` and the video frame that starts it.
void DryPass(uint64_t ticks);
// The music of a dry run: the module started at the current time; a wait moves the time on
// to the moment the music reaches the position; stopping forgets it.
void DryStartMusic(const uint8_t* image, uint32_t length, const char* name);
void DryWaitMusic(uint16_t position, uint16_t row);
void DryStopMusic();

// Stand-ins that let a check run go on past a file that does not load.
[[nodiscard]] uint8_t* DryBlankFile(uint32_t size);
[[nodiscard]] uint32_t* DryBlankTable();
[[nodiscard]] LoadedScene* DryBlankScene();

// ---------------------------------------------------------------------------------------------
// Progress of an off-screen run (recording, benchmark) on standard error.

// The show has started off screen: the first line, naming the file it is written to and the
// show's length, is told as soon as the measuring run has answered.
void DemoProgressBegin();
// A frame may have passed: the line is brought up to date a few times a second.
void DemoProgressPoll();
// A scene begins or ends playing (the benchmark's frame rate counts the time in scenes).
void DemoProgressScene(bool playing);
// A scene frame was drawn.
void DemoProgressFrame();
// The last line: the file, its size and its length, or the benchmark's average frame rate.
void DemoProgressEnd();
// The show's length in E-clock ticks is measured by a dry run of it in a child process, started
// before anything is opened and running while the show starts. DemoMeasuredLength answers
// false while it goes on (unless `wait`), else true with the length (0 when it cannot be told,
// or no measuring run was started); DemoStopMeasuring ends a run whose answer nobody needs.
void DemoMeasureShow();
bool DemoMeasuredLength(bool wait, uint64_t* ticks);
void DemoStopMeasuring();

// A signal asked the run to end (Ctrl+C, or SIGTERM, off screen: there is no window then).
bool DemoSignalled();
void DemoCatchSignals();
