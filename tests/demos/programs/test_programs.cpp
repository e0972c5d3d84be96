// The built show programs run as child processes in scratch folders: every way start-up and
// loading can fail prints what is wrong, naming the file, and ends with status 1 (a leak would
// fail the sanitizer build's exit status); a module that does not play is a warning; a quit
// request ends a show through its clean-up at any step with status 0; the version strings are
// in the binaries.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "show_run.h"
#include "zelt/plat_video.h"

namespace {

const uint32_t Benchmark = PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, 0);
const uint32_t Window = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
const std::string NoFrames = "---- Average Frame Rate: 0.000000";
// What a debug build's clean-up says when engine memory is still allocated at the end.
const std::string Leaked = "engine blocks still allocated";

struct Program {
    const char* name;
    const char* path;
};
const Program Programs[] = {{"karvelle", KARVELLE_PATH}, {"tolmenn", TOLMENN_PATH}};

const char* PathOf(const std::string& name) {
    return name == "karvelle" ? KARVELLE_PATH : TOLMENN_PATH;
}

void WriteStartPicture(const std::string& dir, size_t pixels = 640 * 512) {
    WriteBytes(dir + "/Data/Compatible_640x512.chunky", std::vector<uint8_t>(pixels, 7));
    WriteBytes(dir + "/Data/Compatible_640x512.palette", GreyPaletteFile());
}

// The loader's two lines for a file it cannot open; the second sends the user to the show's
// own data folder.
std::vector<std::string> CantOpen(const std::string& name, const std::string& dir) {
    return {"Can't open " + name, "Go to: " + dir + "/Data"};
}

// The lines printed, the "Go to: " line cut after the folder it names.
std::vector<std::string> Printed(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    for (std::string& l : lines)
        if (l.rfind("Go to: ", 0) == 0 && l.find(',') != std::string::npos) l.resize(l.find(','));
    return lines;
}

// A scene file whose only chunk is a background map of the given name.
std::vector<uint8_t> SceneNamingMap(const std::string& name) {
    std::vector<uint8_t> b = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'Z', 'E', 'L', 'T', 'B', 'M', 'A', 'P'};
    const size_t size = (name.size() + 2) & ~size_t{1};
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(size >> s));
    b.insert(b.end(), name.begin(), name.end());
    b.resize(b.size() + size - name.size(), 0);
    for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t((b.size() - 8) >> (24 - 8 * i));
    return b;
}

// The first scene's files, its scene naming its background map `map`.
void WriteFirstScene(const std::string& dir, const std::string& map) {
    WritePrefs(dir, Benchmark, 1, 0);
    WriteStartPicture(dir);
    WriteBytes(dir + "/Data/Ombra.palette", GreyPaletteFile());
    WriteBytes(dir + "/Data/IntroScene.zelt", SceneNamingMap(map));
}

struct Failure {
    const char* what;
    void (*prepare)(const std::string& dir);
    std::vector<std::string> (*expected)(const std::string& dir);
};

std::vector<std::string> NoPrefsLines(const std::string& dir) {
    return {"error reading '.preferences' file",
            "Looked for " + dir + "/.preferences (missing, or shorter than 28 bytes).",
            "Choose a display mode for this run with --mode (PROGRAM --list-modes shows them),",
            "or write the file with zelt-prefs: zelt-prefs write --display window-PAL-320x256 "
            "--output " + dir + "/.preferences"};
}

const Failure Failures[] = {
    {"no preferences", [](const std::string&) {}, NoPrefsLines},
    {"short preferences", [](const std::string& dir) { WritePrefs(dir, Benchmark, 1, 0, 27); },
     NoPrefsLines},
    {"no data",
     [](const std::string& dir) { WritePrefs(dir, Benchmark, 1, 0); },
     [](const std::string& dir) {
         std::vector<std::string> l = CantOpen("Data/Compatible_640x512.chunky", dir);
         l.push_back(NoFrames);
         return l;
     }},
    {"start picture too short",
     [](const std::string& dir) {
         WritePrefs(dir, Benchmark, 1, 0);
         WriteStartPicture(dir, 640 * 511);
     },
     [](const std::string&) -> std::vector<std::string> {
         return {"Data/Compatible_640x512.chunky has 327040 bytes, not 327680", NoFrames};
     }},
    {"first scene missing",
     [](const std::string& dir) {
         WritePrefs(dir, Benchmark, 1, 1);
         WriteStartPicture(dir);
     },
     [](const std::string& dir) {
         std::vector<std::string> l = CantOpen("Data/Ombra.palette", dir);
         l.push_back(NoFrames);
         return l;
     }},
    {"first scene does not read",
     [](const std::string& dir) {
         WritePrefs(dir, Benchmark, 1, 0);
         WriteStartPicture(dir);
         WriteBytes(dir + "/Data/Ombra.palette", GreyPaletteFile());
         WriteBytes(dir + "/Data/IntroScene.zelt", {'F', 'O', 'R', 'M', 0, 0, 0, 8, 'Z', 'E',
                                                    'L', 'T', 'N', 'O', 'P', 'E'});
     },
     [](const std::string&) -> std::vector<std::string> {
         return {"Data/IntroScene.zelt is damaged: the scene reader rejects it", NoFrames};
     }},
    // Names in a scene lead into the data folder only, to regular files: anything else fails
    // the scene as a missing map does, with a line naming the scene and the map.
    {"map named by an absolute path", [](const std::string& dir) { WriteFirstScene(dir, "/etc/passwd"); },
     [](const std::string&) -> std::vector<std::string> {
         return {"Data/IntroScene.zelt needs /etc/passwd, which is refused: an absolute path", NoFrames};
     }},
    {"map named through ..",
     [](const std::string& dir) { WriteFirstScene(dir, "Data/../../../../etc/passwd"); },
     [](const std::string&) -> std::vector<std::string> {
         return {"Data/IntroScene.zelt needs Data/../../../../etc/passwd, which is refused: a path "
                 "through ..",
                 NoFrames};
     }},
    {"map a link out of the data folder",
     [](const std::string& dir) {
         WriteFirstScene(dir, "Data/Zero.raw");
         std::filesystem::create_symlink("/dev/zero", dir + "/Data/Zero.raw");
     },
     [](const std::string&) -> std::vector<std::string> {
         return {"Data/IntroScene.zelt needs Data/Zero.raw, which is refused: a link out of the data "
                 "folder",
                 NoFrames};
     }},
    {"map a named pipe",
     [](const std::string& dir) {
         WriteFirstScene(dir, "Data/Pipe.raw");
         mkfifo((dir + "/Data/Pipe.raw").c_str(), 0644);
     },
     [](const std::string& dir) {
         std::vector<std::string> l = CantOpen("Data/Pipe.raw", dir);
         l.push_back("Data/IntroScene.zelt needs Data/Pipe.raw, which does not load");
         l.push_back(NoFrames);
         return l;
     }},
};

TEST(ShowPrograms, StartUpFailuresSayWhatIsWrongAndEndWithStatusOne) {
    for (const Program& p : Programs) {
        for (const Failure& f : Failures) {
            SCOPED_TRACE(std::string(p.name) + ": " + f.what);
            const std::string dir = ScratchDir(std::string("fail-") + p.name);
            f.prepare(dir);
            const ShowRun run = RunShow(p.path, dir);
            ASSERT_TRUE(run.exited) << "signal " << run.signal;
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err.find(Leaked), std::string::npos) << run.err;
            std::vector<std::string> expected = f.expected(dir);
            for (std::string& line : expected)
                if (line.find("PROGRAM") != std::string::npos)
                    line.replace(line.find("PROGRAM"), 7, p.name);
            EXPECT_EQ(Printed(run.out), expected) << run.out;
        }
    }
}

TEST(ShowPrograms, VersionStringsAreInTheBinaries) {
    const std::pair<const char*, const char*> versions[] = {
        {KARVELLE_PATH, "$VER: Karvelle 1.2 PPC (13.5.98)"},
        {TOLMENN_PATH, "$VER: Tolmenn 1.3.1 PPC (13.5.98)"}};
    for (const auto& [path, version] : versions) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_NE(bytes.find(std::string(version) + '\0'), std::string::npos) << path;
    }
}

// ---------------------------------------------------------------------------------------------
// Damaged data files, one kind of file the shows load at a time, each damaged in the ways a
// user's own files go wrong: empty, cut short, another format (a PNG picture made by netpbm),
// a folder in its place. Every fault is named with its file; the show ends with status 1, except
// for a module that does not play, which is one warning, and the show plays on without music.

enum class Damage { Empty, OneByte, Half, Png, Folder };
const char* DamageName(Damage d) {
    switch (d) {
    case Damage::Empty: return "empty";
    case Damage::OneByte: return "one byte";
    case Damage::Half: return "cut in half";
    case Damage::Png: return "a PNG picture";
    default: return "a folder";
    }
}

// A small PNG picture, by netpbm; empty when netpbm is not installed.
std::vector<uint8_t> PngPicture(const std::string& dir) {
    const std::string path = dir + "/picture.png";
    const std::string command = "pgmramp -lr 16 16 2>/dev/null | pnmtopng > '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return ReadBytes(path);
}

struct DamagedKind {
    const char* program;
    const char* kind;
    const char* file;   // the damaged file
    const char* scene;  // for a map: the scene that names it
    bool music;         // the show plays with music
};

class DamagedFile : public testing::TestWithParam<DamagedKind> {};

// What the show says about the damaged file, before its frame-rate line.
std::vector<std::string> Expected(const DamagedKind& k, Damage d, uint32_t size, bool packed,
                                  const std::string& dir) {
    const std::string file = k.file, kindName = k.kind;
    if (d == Damage::Folder) {
        std::vector<std::string> lines = CantOpen(file, dir);
        if (kindName == "map") lines.push_back(std::string(k.scene) + " needs " + file + ", which does not load");
        return lines;
    }
    // A packed file cut short is the unpacker's to tell.
    if (d == Damage::Half && packed) return {"XPK file truncated: " + file};
    const std::string bytes = std::to_string(size) + (size == 1 ? " byte" : " bytes");
    if (kindName == "palette") return {file + " has " + bytes + ", not 3080"};
    if (kindName == "shine table") return {file + " has " + bytes + ", not 65536"};
    if (kindName == "text picture") return {file + " has " + bytes + ", not 6588"};
    if (kindName == "scene")
        return {file + (d == Damage::Half ? " is damaged: the scene reader rejects it" : " is not a scene file")};
    if (kindName == "map")
        return {std::string(k.scene) + " needs " + file +
                ", which is neither an ILBM picture nor the 65536 bytes of a raw map (it has " +
                std::to_string(size) + ")"};
    return {};
}

TEST_P(DamagedFile, IsNamedWithItsFault) {
    const DamagedKind& k = GetParam();
    const std::string base = std::string("damaged-") + k.program + "-" + k.kind;
    for (Damage d : {Damage::Empty, Damage::OneByte, Damage::Half, Damage::Png, Damage::Folder}) {
        SCOPED_TRACE(std::string(k.file) + ", " + DamageName(d));
        const std::string dir = ShowFolder(k.program, base);
        if (dir.empty()) GTEST_SKIP() << "no generated data";
        WritePrefs(dir, Benchmark, k.music ? 0 : 1, 0);
        const std::string path = dir + "/" + k.file;
        const std::vector<uint8_t> original = ReadBytes(path);
        std::vector<uint8_t> bytes;
        if (d == Damage::OneByte) {
            bytes.assign(original.begin(), original.begin() + 1);
        } else if (d == Damage::Half) {
            bytes.assign(original.begin(), original.begin() + static_cast<ptrdiff_t>(original.size() / 2));
        }
        if (d == Damage::Png) {
            bytes = PngPicture(dir);
            if (bytes.empty()) continue; // no netpbm here
        }
        if (d == Damage::Folder) {
            std::filesystem::remove(path);
            std::filesystem::create_directory(path);
        } else {
            ReplaceFile(path, bytes);
        }
        const bool module = std::string(k.kind) == "module";
        // A module that does not play leaves tolmenn playing: it is stopped once it has said so.
        // karvelle ends by itself through its clean-up. A cut module that still plays is stopped
        // after a moment.
        const bool playsOn = std::string(k.program) == "tolmenn";
        RunSpec spec;
        if (module && d == Damage::Half) {
            spec.termAfter = 2;
        } else if (module && d != Damage::Folder && playsOn) {
            spec.termOn = std::string(k.file) + ": cannot play music module: ";
        }
        const ShowRun run = RunProgram(PathOf(k.program), dir, spec);
        ASSERT_TRUE(run.exited) << "signal " << run.signal;
        EXPECT_EQ(run.err.find(Leaked), std::string::npos) << run.err;
        if (module && d != Damage::Folder) {
            // A cut module may still play; one that does not is told once, by name.
            const std::string warning = std::string(k.file) + ": cannot play music module: ";
            const size_t at = run.out.find(warning);
            if (d != Damage::Half) {
                EXPECT_NE(at, std::string::npos) << run.out;
            }
            if (at != std::string::npos) {
                EXPECT_EQ(run.out.find(warning, at + 1), std::string::npos) << run.out;
                const bool goesOn = run.out.find("; the show goes on without music", at) != std::string::npos;
                EXPECT_EQ(goesOn, playsOn) << run.out;
                EXPECT_EQ(run.status, playsOn ? 0 : 1) << run.out;
            } else {
                EXPECT_EQ(run.status, 0) << run.out; // the cut module played
            }
            continue;
        }
        EXPECT_EQ(run.status, 1);
        const bool packed = original.size() >= 4 && std::equal(original.begin(), original.begin() + 4,
                                                               std::string("XPKF").begin());
        std::vector<std::string> expected =
            Expected(k, d, static_cast<uint32_t>(bytes.size()), packed, dir);
        if (module) expected = CantOpen(k.file, dir);
        expected.push_back(NoFrames);
        EXPECT_EQ(Printed(run.out), expected) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    testing::Values(DamagedKind{"karvelle", "palette", "Data/Ombra.palette", nullptr, false},
                    DamagedKind{"karvelle", "scene", "Data/IntroScene.zelt", nullptr, false},
                    DamagedKind{"karvelle", "map", "Data/OmbraChrome.iff", "Data/IntroScene.zelt", false},
                    DamagedKind{"karvelle", "shine table", "Data/Ombra.ShinePalette", nullptr, false},
                    DamagedKind{"karvelle", "text picture", "Data/Stereo_183x36.chunky", nullptr, false},
                    DamagedKind{"karvelle", "module", "Data/Intro.DBM", nullptr, true},
                    DamagedKind{"tolmenn", "scene", "Data/IntroScene.zelt", nullptr, false},
                    DamagedKind{"tolmenn", "shine table", "Data/Ombra.ShinePalette", nullptr, false},
                    DamagedKind{"tolmenn", "module", "Data/Intro.DBM", nullptr, true}),
    [](const testing::TestParamInfo<DamagedKind>& p) {
        std::string name = std::string(p.param.program) + "_" + p.param.kind;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// ---------------------------------------------------------------------------------------------
// Closing the window (here: SIGTERM, which the window system turns into a quit request) ends the
// show through its clean-up, wherever it is: the start picture's fade-in, the wait before the
// first scene, the picture's fade-out, or the first scene. On the real-time clock of a window.
class ShowQuit : public testing::TestWithParam<std::tuple<const char*, double>> {};

TEST_P(ShowQuit, EndsThroughTheCleanUp) {
    const auto [name, after] = GetParam();
    // Each case has a folder of its own: the cases run at the same time.
    const std::string dir =
        ShowFolder(name, "quit-" + std::string(name) + "-" + std::to_string(after));
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    WritePrefs(dir, Window, 1, 0);
    const std::string program = PathOf(name);
    ShowRun run = RunShow(program, dir, after, 60);
    // A request that comes before the window exists has nothing to turn it into a quit; the
    // test then asks again later.
    for (double later = after * 2; !run.exited && run.signal == SIGTERM && later < 8; later *= 2)
        run = RunShow(program, dir, later, 60);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.find(Leaked), std::string::npos) << run.err;
    EXPECT_EQ(run.out.rfind("---- Average Frame Rate: ", 0), 0u) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Steps, ShowQuit,
                         testing::Values(std::make_tuple("karvelle", 0.4),
                                         std::make_tuple("karvelle", 2.0),
                                         std::make_tuple("karvelle", 3.5),
                                         std::make_tuple("tolmenn", 0.4),
                                         std::make_tuple("tolmenn", 4.0)),
                         // For example "karvelle_After3500ms".
                         [](const testing::TestParamInfo<std::tuple<const char*, double>>& p) {
                             const long ms = std::lround(std::get<1>(p.param) * 1000);
                             return std::string(std::get<0>(p.param)) + "_After" +
                                    std::to_string(ms) + "ms";
                         });

} // namespace
