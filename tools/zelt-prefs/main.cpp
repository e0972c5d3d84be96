// zelt-prefs: how a user chooses what the shows play with. Lists the display and audio modes,
// writes ".preferences" from named choices, and prints what an existing file selects.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "choices.h"
#include "zelt/files.h"
#include "zelt/plat_video.h"

namespace {

void Usage() {
    std::puts(
        "usage: zelt-prefs list\n"
        "       zelt-prefs show [FILE]\n"
        "       zelt-prefs write [--display MODE] [--audio MODE] [--frequency HZ]\n"
        "                        [--music on|off] [--fps on|off] [--output FILE]\n"
        "\n"
        "MODE is a name from 'zelt-prefs list' or its number (0x...). FILE defaults to\n"
        ".preferences in the current directory, where the shows read it. Defaults for write:\n"
        "display window-PAL-320x256, audio default, 44100 Hz, music on, frame rate off.");
}

void List() {
    std::printf("Display modes:\n");
    std::printf("  %-10s  %-26s  %-9s  %-6s  %-6s  %s\n", "id", "name", "size", "path", "rate",
                "presentation");
    for (size_t i = 0; i < PlatMode_Count(); i++) {
        const PlatModeInfo* m = PlatMode_At(i);
        std::string size = std::to_string(m->Width) + "x" + std::to_string(m->Height);
        std::printf("  0x%08X  %-26s  %-9s  %-6s  %2u Hz   %s\n", m->ID, DisplayModeName(m->ID).c_str(),
                    size.c_str(), m->Planar ? "planar" : "chunky", m->Rate,
                    PlatMode_PresentationName(m->Presentation));
    }
    std::printf("\nAudio modes:\n");
    for (const AudioChoice& c : AudioChoices())
        std::printf("  0x%08X  %-18s  %s\n", c.id, c.name.c_str(), DescribeAudioMode(c.id).c_str());
}

int Show(const std::string& path) {
    ZELTPrefs prefs{};
    const ZELTPrefs* p = LoadZELTPrefsFile(path.c_str(), &prefs) ? &prefs : nullptr;
    if (!p) {
        std::printf("%s: missing or shorter than 28 bytes\n", path.c_str());
        return 1;
    }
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

bool OnOff(const std::string& v, uint32_t* out) {
    if (v == "on" || v == "1" || v == "yes") *out = 1;
    else if (v == "off" || v == "0" || v == "no") *out = 0;
    else return false;
    return true;
}

int Write(int argc, char** argv) {
    ZELTPrefs p{};
    p.AudioFrequency = 44100;
    p.DisplayID = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
    std::string path = ".preferences";
    for (int i = 0; i < argc; i++) {
        std::string opt = argv[i];
        if (i + 1 >= argc) {
            std::printf("zelt-prefs: %s needs a value\n", opt.c_str());
            return 2;
        }
        std::string v = argv[++i];
        uint32_t flag = 0;
        if (opt == "--display") {
            auto id = ParseDisplayMode(v);
            if (!id) {
                std::printf("zelt-prefs: no display mode '%s' (see zelt-prefs list)\n", v.c_str());
                return 2;
            }
            p.DisplayID = *id;
        } else if (opt == "--audio") {
            auto id = ParseAudioMode(v);
            if (!id) {
                std::printf("zelt-prefs: no audio mode '%s' (see zelt-prefs list)\n", v.c_str());
                return 2;
            }
            p.AudioModeID = *id;
        } else if (opt == "--frequency") {
            char* end = nullptr;
            unsigned long hz = std::strtoul(v.c_str(), &end, 10);
            if (v.empty() || *end || hz < 8000 || hz > 192000) {
                std::printf("zelt-prefs: frequency must be 8000..192000 Hz\n");
                return 2;
            }
            p.AudioFrequency = static_cast<uint32_t>(hz);
        } else if (opt == "--music" && OnOff(v, &flag)) {
            p.NoMusicFlag = flag ? 0 : 1;
        } else if (opt == "--fps" && OnOff(v, &flag)) {
            p.FPSFlag = flag;
        } else if (opt == "--output") {
            path = v;
        } else {
            std::printf("zelt-prefs: bad option %s %s\n", opt.c_str(), v.c_str());
            return 2;
        }
    }
    if (!SaveZELTPrefsFile(path.c_str(), &p)) {
        std::printf("zelt-prefs: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return Show(path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0 && argc == 2) {
        List();
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "show") == 0 && argc <= 3)
        return Show(argc == 3 ? argv[2] : ".preferences");
    if (argc >= 2 && std::strcmp(argv[1], "write") == 0) return Write(argc - 2, argv + 2);
    Usage();
    return argc == 1 ? 0 : 2;
}
