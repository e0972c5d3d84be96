// The shows' command line: options, their values, the usage text, and the preferences of a run.
#include "zelt/demo_options.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <strings.h>

#include "zelt/choices.h"
#include "zelt/plat_video.h"

namespace {

// The options that take a value, and those that take none.
const char* const WithValue[] = {"--data",  "--mode",  "--scale",    "--audio",
                                 "--frequency", "--record"};
// DemoParseOptions refuses a name that is in neither list before it looks at the branches, so a
// new option needs an entry here or in WithValue as well as a branch of its own.
const char* const Flags[] = {"-h",         "--help",      "--version",  "--list-modes",
                             "--check",    "--window",    "--fullscreen", "--benchmark",
                             "--no-music"};

// Compares whole names and minds the case, so a shortened option such as --freq is not found.
bool Listed(const char* const* list, size_t count, const char* name) {
    for (size_t i = 0; i < count; i++)
        if (std::strcmp(list[i], name) == 0) return true;
    return false;
}

bool EndsWith(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    // The length test comes first because text + n - m would otherwise point before the text. It
    // also refuses a name that is nothing but the ending: ".mkv" has n = 4 and m = 4, while
    // "a.MKV" has n = 5 and passes, as case is ignored.
    return n > m && strcasecmp(text + n - m, tail) == 0;
}

// Sets the presentation once; a second, different one is an error.
bool SetPresentation(DemoOptions* o, uint32_t presentation, const char* option, const char** first,
                     char* error, size_t size) {
    // Zero means that none is chosen yet, and repeating the same choice is allowed. After
    // --window, --benchmark fails with "--window and --benchmark do not go together"; two --record
    // options clash only when one file is .mkv and the other .mp4.
    if (o->Presentation && o->Presentation != presentation) {
        std::snprintf(error, size, "%s and %s do not go together", *first, option);
        return false;
    }
    o->Presentation = presentation;
    *first = option;
    return true;
}

} // namespace

// Returns 1, or 0 at the first bad argument with the reason in `error`; DemoMain then prints it
// with the usage text and ends with status 2. Nothing is acted on here, so a bad argument after
// --help still fails. Data, Mode, Record and ListWord point into argv, which must outlive the
// options.
int32_t DemoParseOptions(int argc, char** argv, DemoOptions* o, char* error, size_t size) {
    *o = DemoOptions{};
    // DemoMain leaves the scaling alone as long as it finds this value, so it stands for "no
    // --scale given".
    o->Scale = DEMO_SCALE_PREFS;
    const char* presentationOption = nullptr;
    for (int i = 1; i < argc; i++) {
        char name[64];
        const char* arg = argv[i];
        const char* value = nullptr;
        // --option=value is the same as --option value.
        const char* equals = std::strncmp(arg, "--", 2) == 0 ? std::strchr(arg, '=') : nullptr;
        // The name may have at most 63 characters, which leaves room for the closing zero. For
        // --scale=fit the name is "--scale" and the value points at "fit" inside argv.
        if (equals && static_cast<size_t>(equals - arg) < sizeof name) {
            std::memcpy(name, arg, static_cast<size_t>(equals - arg));
            name[equals - arg] = 0;
            value = equals + 1;
        } else {
            // A longer argument is cut to 63 characters here. It still matches no option, and the
            // message below quotes the uncut `arg`.
            std::snprintf(name, sizeof name, "%s", arg);
        }
        const bool takesValue = Listed(WithValue, std::size(WithValue), name);
        if (!takesValue && !Listed(Flags, std::size(Flags), name)) {
            std::snprintf(error, size, arg[0] == '-' ? "unknown option '%s'" : "unexpected argument '%s'",
                          arg);
            return 0;
        }
        // An empty value counts too: --window= is refused just like --window=1.
        if (!takesValue && value) {
            std::snprintf(error, size, "option %s takes no value", name);
            return 0;
        }
        if (takesValue && !value) {
            if (i + 1 >= argc) {
                std::snprintf(error, size, "option %s needs a value", name);
                return 0;
            }
            // The next argument is taken whatever it looks like, so "--data --check" names a
            // folder called --check and starts no check run.
            value = argv[++i];
        }
        // As a string_view, == compares the text; on the char array it would compare addresses.
        const std::string_view n = name;
        if (n == "-h" || n == "--help") {
            o->Help = 1;
        } else if (n == "--version") {
            o->Version = 1;
        } else if (n == "--list-modes") {
            o->ListModes = 1;
            // The word is optional and must be a separate argument; one that begins with '-' is
            // left for the next round as an option. --list-modes=WORD has already been refused,
            // since the option is in Flags.
            if (i + 1 < argc && argv[i + 1][0] != '-') o->ListWord = argv[++i];
        } else if (n == "--check") {
            o->Check = 1;
        } else if (n == "--data") {
            o->Data = value;
        } else if (n == "--mode") {
            // Only checks the text; the id is dropped. The presentation may come from a later
            // option or from the preferences, so DemoApplyOptions parses the text again once that
            // is known.
            uint32_t id = 0;
            if (!ZELT_ParseDisplayMode(value, PLAT_PRESENT_WINDOW, &id)) {
                std::snprintf(error, size, "unknown display mode '%s' (see --list-modes)", value);
                return 0;
            }
            o->Mode = value;
        } else if (n == "--window" || n == "--fullscreen" || n == "--benchmark") {
            const uint32_t p = n == "--window"       ? PLAT_PRESENT_WINDOW
                               : n == "--fullscreen" ? PLAT_PRESENT_FULLSCREEN
                                                     : PLAT_PRESENT_BENCHMARK;
            if (!SetPresentation(o, p, argv[i], &presentationOption, error, size)) return 0;
        } else if (n == "--record") {
            // The ending picks the presentation: .mkv gives PLAT_PRESENT_RECORD, .mp4 gives
            // PLAT_PRESENT_SHARE. --record therefore excludes --window, --fullscreen and
            // --benchmark.
            const bool exact = EndsWith(value, ".mkv");
            if (!exact && !EndsWith(value, ".mp4")) {
                std::snprintf(error, size,
                              "--record wants a file ending in .mkv (exact) or .mp4 (to share), "
                              "not '%s'",
                              value);
                return 0;
            }
            if (!SetPresentation(o, exact ? PLAT_PRESENT_RECORD : PLAT_PRESENT_SHARE, "--record",
                                 &presentationOption, error, size))
                return 0;
            o->Record = value;
        } else if (n == "--scale") {
            if (std::strcmp(value, "integer") == 0) {
                o->Scale = DEMO_SCALE_INTEGER;
            } else if (std::strcmp(value, "fit") == 0) {
                o->Scale = DEMO_SCALE_FIT;
            } else {
                std::snprintf(error, size, "--scale wants integer or fit, not '%s'", value);
                return 0;
            }
        } else if (n == "--no-music") {
            o->NoMusic = 1;
        } else if (n == "--audio") {
            if (!ZELT_ParseAudioMode(value, &o->Audio)) {
                std::snprintf(error, size, "unknown audio mode '%s' (see --list-modes)", value);
                return 0;
            }
            o->HaveAudio = 1;
        } else { // --frequency
            // Reached by elimination: a listed option without a branch above would end up here and
            // be read as a frequency.
            char* end = nullptr;
            const unsigned long hz = std::strtoul(value, &end, 10);
            // `*end` refuses trailing text, as in "44100Hz". strtoul accepts a minus sign and
            // wraps the number round, hence the test for '-'; a number too large for it comes back
            // as ULONG_MAX and fails the upper limit.
            if (!value[0] || *end || value[0] == '-' || hz < 8000 || hz > 192000) {
                std::snprintf(error, size, "--frequency wants 8000 .. 192000 Hz, not '%s'", value);
                return 0;
            }
            o->Frequency = static_cast<uint32_t>(hz);
            o->HaveFrequency = 1;
        }
    }
    return 1;
}

// The text is itself the format string and its one %s takes the program's name, so a percent sign
// added to it must be doubled.
void DemoPrintUsage(std::FILE* out, const char* name) {
    std::fprintf(out,
                 "usage: %s [OPTION]...\n"
                 "Plays the show as its .preferences say; the options change that for this run\n"
                 "only (the file is not rewritten).\n"
                 "\n"
                 "  -h, --help            this text\n"
                 "      --version         the program's version\n"
                 "      --list-modes [WORD]\n"
                 "                        the display and audio modes; only those whose line\n"
                 "                        holds WORD (such as card, native, window or sinc)\n"
                 "      --check           load every file the show loads, in order, one line\n"
                 "                        each (ok, or what is wrong); play nothing\n"
                 "      --data DIR        the folder that holds Data/ and .preferences\n"
                 "      --mode MODE       display mode: a name from --list-modes (with or\n"
                 "                        without its presentation, as in PAL-640x512) or its\n"
                 "                        number\n"
                 "      --window          play in a window\n"
                 "      --fullscreen      play on the whole desktop\n"
                 "      --scale integer|fit\n"
                 "                        scale the picture by whole multiples only, or as\n"
                 "                        large as the window holds\n"
                 "      --benchmark       play off screen as fast as it goes and print the\n"
                 "                        average frame rate\n"
                 "      --record FILE     record the show to FILE: .mkv exact (FFV1 and FLAC),\n"
                 "                        .mp4 to share (H.264 and AAC)\n"
                 "      --no-music        play without music\n"
                 "      --audio MODE      audio mode: a name from --list-modes or its number\n"
                 "      --frequency HZ    mixing frequency, 8000 .. 192000\n"
                 "\n"
                 "Without --data, Data/ is looked for in the current folder, then in the\n"
                 "program's own folder, then in the installed data folder. Exit status: 0 when\n"
                 "the show played to its end or was quit, 1 when something failed, 2 for a bad\n"
                 "command line.\n",
                 name);
}

// Lays the options over `prefs` in memory and leaves `o` unchanged, so it can be applied again;
// PlannedPresentation does so on a scratch copy just to learn the presentation. Returns 0 with
// `error` filled when a presentation is asked for but the display mode is unknown.
int32_t DemoApplyOptions(const DemoOptions* o, int32_t havePrefs, ZELTPrefs* prefs, char* error,
                         size_t size) {
    if (!havePrefs) {
        // What zelt-prefs writes by default: a PAL window, the default sound, music on.
        *prefs = ZELTPrefs{};
        prefs->DisplayID = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
        prefs->AudioFrequency = 44100;
    }
    const PlatModeInfo* current = PlatMode_Find(prefs->DisplayID);
    if (o->Mode) {
        // The command line comes first, then the presentation of the preferences' mode, then a
        // window when that mode is unknown.
        const uint32_t presentation = o->Presentation ? o->Presentation
                                      : current       ? current->Presentation
                                                      : PLAT_PRESENT_WINDOW;
        (void)ZELT_ParseDisplayMode(o->Mode, presentation, &prefs->DisplayID);
        // Looked up again because the family used below must be that of the new mode, not of the
        // one in the preferences.
        current = PlatMode_Find(prefs->DisplayID);
    }
    if (o->Presentation) {
        // An unknown mode matters only here, where its family is needed; without a presentation
        // option the id passes through unchanged.
        if (!current) {
            std::snprintf(error, size,
                          "the display mode 0x%08X of the preferences is not known: choose one "
                          "with --mode",
                          prefs->DisplayID);
            return 0;
        }
        // Swaps the presentation but keeps the family and the low 12 bits of the id: from an id
        // ending in 0x345, 0x345 is carried over. This also overrides a presentation that came
        // with --mode.
        prefs->DisplayID = PlatMakeModeID(o->Presentation, current->Family, prefs->DisplayID & 0xFFF);
    }
    // Can only turn the music off; without the option the preferences decide.
    if (o->NoMusic) prefs->NoMusicFlag = 1;
    // The Have flags tell a given value from an untouched field, which would otherwise overwrite
    // the preferences.
    if (o->HaveAudio) prefs->AudioModeID = o->Audio;
    if (o->HaveFrequency) prefs->AudioFrequency = o->Frequency;
    return 1;
}
