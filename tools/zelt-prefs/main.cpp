// zelt-prefs: how a user chooses what the shows play with. Lists the display and audio modes,
// writes ".preferences" from named choices, and prints what an existing file selects.
// Exit status: 0 done, 1 a file could not be read or written, 2 a bad command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "choices.h"
#include "zelt/choices.h"
#include "zelt/files.h"
#include "zelt/plat_video.h"

namespace {

// The defaults named in the last lines repeat what Write starts from, so the two must change
// together.
const char kUsage[] =
    "usage: zelt-prefs list [WORD]\n"
    "       zelt-prefs show [FILE]\n"
    "       zelt-prefs write [--display MODE] [--audio MODE] [--frequency HZ]\n"
    "                        [--music on|off] [--fps on|off] [--output FILE | --user SHOW]\n"
    "       zelt-prefs -h|--help\n"
    "\n"
    "list shows the display and audio modes (only those whose line holds WORD, such as card,\n"
    "window or sinc). MODE is a name from the list or its number (0x...). FILE defaults to\n"
    ".preferences in the current directory, where a show in its own folder reads it;\n"
    "--user SHOW (karvelle or tolmenn) writes the file an installed show reads from your\n"
    "configuration folder ($XDG_CONFIG_HOME/zelt/SHOW.preferences). Defaults for write:\n"
    "display window-PAL-320x256, audio default, 44100 Hz, music on, frame rate off.\n";

// Help that was asked for goes to stdout; after a mistake the same text goes to stderr. Callers
// return the call itself.
int Usage(int status) {
    std::fputs(kUsage, status == 0 ? stdout : stderr);
    return status;
}

int Bad(const std::string& why) {
    std::fprintf(stderr, "zelt-prefs: %s\n", why.c_str());
    return Usage(2);
}

// Last step of both show and write, so its result becomes the exit status: 0 even for a display ID
// that matches no mode.
int Show(const std::string& path) {
    ZELTPrefs prefs{};
    const ZELTPrefs* p = LoadZELTPrefsFile(path.c_str(), &prefs) ? &prefs : nullptr;
    if (!p) {
        std::printf("%s: missing or shorter than 28 bytes\n", path.c_str());
        return 1;
    }
    // Null when no mode has this ID. The ID and its name are printed either way, and one of the
    // two branches finishes the line.
    const PlatModeInfo* m = PlatMode_Find(p->DisplayID);
    std::printf("display:   0x%08X  %s", p->DisplayID, DisplayModeName(p->DisplayID).c_str());
    if (m)
        std::printf(" (%s path, %u Hz, %s)\n", m->Planar ? "planar" : "chunky", m->Rate,
                    PlatMode_PresentationName(m->Presentation));
    else
        std::printf(" (no such mode: the show cannot open its display)\n");
    std::printf("audio:     0x%08X  %s\n", p->AudioModeID, DescribeAudioMode(p->AudioModeID).c_str());
    std::printf("frequency: %u Hz\n", p->AudioFrequency);
    std::printf("music:     %s\n", p->NoMusicFlag ? "off" : "on");
    std::printf("fps bar:   %s\n", p->FPSFlag ? "on" : "off");
    return 0;
}

// Leaves *out alone and returns false for other words, which lets the option chain in Write fall
// through to its "wants on or off" message. Case matters: On is refused.
bool OnOff(const std::string& v, uint32_t* out) {
    if (v == "on" || v == "1" || v == "yes") *out = 1;
    else if (v == "off" || v == "0" || v == "no") *out = 0;
    else return false;
    return true;
}

// Takes the arguments after the command word. The values start from the defaults, not from an
// existing file, so an option left out resets its setting. A repeated option overrides the earlier
// one, and the file is opened only after the whole line has parsed, so a bad option leaves an old
// file as it was.
int Write(int argc, char** argv) {
    ZELTPrefs p{};
    p.AudioFrequency = 44100;
    p.DisplayID = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
    std::string path = ".preferences";
    bool user = false;
    for (int i = 0; i < argc; i++) {
        std::string opt = argv[i];
        if (opt == "-h" || opt == "--help") return Usage(0);
        // Checked before the name is, so an unknown option in last place is reported as needing a
        // value.
        if (i + 1 >= argc) return Bad(opt + " needs a value");
        std::string v = argv[++i];
        uint32_t flag = 0;
        if (opt == "--display") {
            auto id = ParseDisplayMode(v);
            if (!id) return Bad("no display mode '" + v + "' (see zelt-prefs list)");
            p.DisplayID = *id;
        } else if (opt == "--audio") {
            auto id = ParseAudioMode(v);
            if (!id) return Bad("no audio mode '" + v + "' (see zelt-prefs list)");
            p.AudioModeID = *id;
        } else if (opt == "--frequency") {
            char* end = nullptr;
            unsigned long hz = std::strtoul(v.c_str(), &end, 10);
            // The end pointer catches trailing text such as 44100Hz. An empty value would pass
            // that test, so it is checked by itself, and a number too large for strtoul comes back
            // as ULONG_MAX, above the limit.
            if (v.empty() || *end || hz < 8000 || hz > 192000)
                return Bad("frequency must be 8000..192000 Hz, not '" + v + "'");
            p.AudioFrequency = static_cast<uint32_t>(hz);
        } else if (opt == "--music" && OnOff(v, &flag)) {
            // The file holds the opposite of the option: on becomes NoMusicFlag 0, and Show turns
            // it back when printing.
            p.NoMusicFlag = flag ? 0 : 1;
        } else if (opt == "--fps" && OnOff(v, &flag)) {
            p.FPSFlag = flag;
        } else if (opt == "--output") {
            path = v;
        } else if (opt == "--user") {
            char where[4096];
            if (v != "karvelle" && v != "tolmenn") return Bad("--user wants karvelle or tolmenn, not '" + v + "'");
            if (!ZELT_UserPrefsPath(v.c_str(), where, sizeof where))
                return Bad("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
            path = where;
            user = true;
        } else if (opt == "--music" || opt == "--fps") {
            return Bad(opt + " wants on or off, not '" + v + "'");
        } else {
            return Bad("unknown option '" + opt + "'");
        }
    }
    if (user) {
        std::error_code ec;
        // The error code keeps a failure here from throwing; the save below then reports that the
        // file cannot be written.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    if (!SaveZELTPrefsFile(path.c_str(), &p)) {
        std::printf("zelt-prefs: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    // Reads the file back from disk, so the printed settings are the stored ones.
    return Show(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(0);
    const std::string command = argv[1];
    if (command == "-h" || command == "--help") return Usage(0);
    if (command == "list" && argc <= 3) {
        const char* word = argc == 3 ? argv[2] : nullptr;
        if (word && word[0] == '-') return Bad("unknown option '" + std::string(word) + "'");
        if (ZELT_ListModes(stdout, word) == 0) {
            std::printf("No display or audio mode matches '%s'.\n", word);
            return 1;
        }
        return 0;
    }
    if (command == "show" && argc <= 3) {
        if (argc == 3 && argv[2][0] == '-') return Bad("unknown option '" + std::string(argv[2]) + "'");
        return Show(argc == 3 ? argv[2] : ".preferences");
    }
    if (command == "write") return Write(argc - 2, argv + 2);
    // Known commands get here only with more than one operand, as the tests above took the shorter
    // forms.
    if (command == "list" || command == "show") return Bad("too many arguments");
    return Bad("unknown command '" + command + "'");
}
