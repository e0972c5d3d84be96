// The built show programs run as child processes in scratch folders: every way start-up and
// loading can fail prints its message and ends with status 0 (a leak would fail the sanitizer
// build's exit status), a quit request ends a show through its clean-up at any step, and the
// version strings are in the binaries.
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
const std::string NoFrames = "---- Average Frame Rate: 0.000000\n";
const std::string NoPrefs = "error reading '.preferences' file\n";
// What a debug build's clean-up says when engine memory is still allocated at the end.
const std::string Leaked = "engine blocks still allocated";

struct Program {
    const char* name;
    const char* path;
};
const Program Programs[] = {{"karvelle", KARVELLE_PATH}, {"tolmenn", TOLMENN_PATH}};

void WriteStartPicture(const std::string& dir, size_t pixels = 640 * 512) {
    WriteBytes(dir + "/Data/Compatible_640x512.chunky", std::vector<uint8_t>(pixels, 7));
    WriteBytes(dir + "/Data/Compatible_640x512.palette", GreyPaletteFile());
}

// "Can't open <name>" and the line saying where the data is, as the loader prints them.
void ExpectCantOpen(const std::string& out, const std::string& name, const std::string& after) {
    const std::string head = "Can't open " + name + "\nGo to: ";
    ASSERT_EQ(out.rfind(head, 0), 0u) << out;
    const size_t eol = out.find('\n', head.size());
    ASSERT_NE(eol, std::string::npos) << out;
    EXPECT_EQ(out.substr(eol + 1), after) << out;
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
    void (*check)(const std::string& out);
};

const Failure Failures[] = {
    {"no preferences", [](const std::string&) {},
     [](const std::string& out) { EXPECT_EQ(out, NoPrefs); }},
    {"short preferences", [](const std::string& dir) { WritePrefs(dir, Benchmark, 1, 0, 27); },
     [](const std::string& out) { EXPECT_EQ(out, NoPrefs); }},
    {"no data", [](const std::string& dir) { WritePrefs(dir, Benchmark, 1, 0); },
     [](const std::string& out) {
         ExpectCantOpen(out, "Data/Compatible_640x512.chunky", NoFrames);
     }},
    {"start picture too short",
     [](const std::string& dir) {
         WritePrefs(dir, Benchmark, 1, 0);
         WriteStartPicture(dir, 640 * 511);
     },
     [](const std::string& out) { EXPECT_EQ(out, NoFrames); }},
    {"first scene missing",
     [](const std::string& dir) {
         WritePrefs(dir, Benchmark, 1, 1);
         WriteStartPicture(dir);
     },
     [](const std::string& out) { ExpectCantOpen(out, "Data/Ombra.palette", NoFrames); }},
    {"first scene does not read",
     [](const std::string& dir) {
         WritePrefs(dir, Benchmark, 1, 0);
         WriteStartPicture(dir);
         WriteBytes(dir + "/Data/Ombra.palette", GreyPaletteFile());
         WriteBytes(dir + "/Data/IntroScene.zelt", {'F', 'O', 'R', 'M', 0, 0, 0, 8, 'Z', 'E',
                                                    'L', 'T', 'N', 'O', 'P', 'E'});
     },
     [](const std::string& out) { EXPECT_EQ(out, NoFrames); }},
    // Names in a scene lead into the data folder only, to regular files: anything else fails
    // the scene as a missing map does, with a line naming the scene and the map.
    {"map named by an absolute path", [](const std::string& dir) { WriteFirstScene(dir, "/etc/passwd"); },
     [](const std::string& out) {
         EXPECT_EQ(out, "Refused /etc/passwd named by Data/IntroScene.zelt: an absolute path\n" + NoFrames);
     }},
    {"map named through ..",
     [](const std::string& dir) { WriteFirstScene(dir, "Data/../../../../etc/passwd"); },
     [](const std::string& out) {
         EXPECT_EQ(out, "Refused Data/../../../../etc/passwd named by Data/IntroScene.zelt: a path "
                        "through ..\n" + NoFrames);
     }},
    {"map a link out of the data folder",
     [](const std::string& dir) {
         WriteFirstScene(dir, "Data/Zero.raw");
         std::filesystem::create_symlink("/dev/zero", dir + "/Data/Zero.raw");
     },
     [](const std::string& out) {
         EXPECT_EQ(out, "Refused Data/Zero.raw named by Data/IntroScene.zelt: a link out of the "
                        "data folder\n" + NoFrames);
     }},
    {"map a named pipe",
     [](const std::string& dir) {
         WriteFirstScene(dir, "Data/Pipe.raw");
         ASSERT_EQ(mkfifo((dir + "/Data/Pipe.raw").c_str(), 0644), 0);
     },
     [](const std::string& out) { ExpectCantOpen(out, "Data/Pipe.raw", NoFrames); }},
};

TEST(ShowPrograms, FailuresPrintTheirMessageAndEndWithStatusZero) {
    for (const Program& p : Programs) {
        for (const Failure& f : Failures) {
            SCOPED_TRACE(std::string(p.name) + ": " + f.what);
            const std::string dir = ScratchDir(std::string("fail-") + p.name);
            f.prepare(dir);
            const ShowRun run = RunShow(p.path, dir);
            ASSERT_TRUE(run.exited) << "signal " << run.signal;
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err.find(Leaked), std::string::npos) << run.err;
            f.check(run.out);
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
    const std::string program = std::string(name) == "karvelle" ? KARVELLE_PATH : TOLMENN_PATH;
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
