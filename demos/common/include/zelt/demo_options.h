// The command line both show programs take. Without arguments a show plays as its .preferences
// say; the options change what it plays with for one run and never rewrite the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "zelt/files.h"

constexpr int32_t DEMO_SCALE_PREFS = -1; // the presenter's own setting
constexpr int32_t DEMO_SCALE_INTEGER = 0;
constexpr int32_t DEMO_SCALE_FIT = 1;

struct DemoOptions {
    int32_t Help;          // -h, --help
    int32_t Version;       // --version
    int32_t ListModes;     // --list-modes [WORD]
    const char* ListWord;  // its word, or null
    int32_t Check;         // --check
    const char* Data;      // --data DIR, or null
    const char* Mode;      // --mode NAME|ID as given, or null
    uint32_t Presentation; // 0 (the mode's own), or the PLAT_PRESENT_* of --window,
                           // --fullscreen, --benchmark or --record
    const char* Record;    // --record FILE, or null
    int32_t Scale;         // DEMO_SCALE_*
    int32_t NoMusic;       // --no-music
    int32_t HaveAudio;     // --audio NAME|ID
    uint32_t Audio;
    int32_t HaveFrequency; // --frequency HZ
    uint32_t Frequency;
};

// Reads argv[1..argc) into *options. 1 when every option and value is known; otherwise 0 with
// one line in `error` (size bytes) naming the option or value that is not.
int32_t DemoParseOptions(int argc, char** argv, DemoOptions* options, char* error, size_t size);
// The usage text of the program `name` ("karvelle").
void DemoPrintUsage(std::FILE* out, const char* name);

// The preferences for this run: `prefs` as read (or the defaults when `havePrefs` is 0) with the
// options applied. 1 when they name a display mode; 0 with one line in `error` when the mode of
// the options does not go with the presentation they ask for.
int32_t DemoApplyOptions(const DemoOptions* options, int32_t havePrefs, ZELTPrefs* prefs,
                         char* error, size_t size);
