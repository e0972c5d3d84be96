// The show programs' command line, run as child processes: the options and their bad values,
// options that change a run without touching .preferences, the check run, the folder search, a
// display that cannot be opened, and the progress of a benchmark and of a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "scratch.h"
#include "show_run.h"
#include "zelt/plat_video.h"

namespace {

namespace fs = std::filesystem;

const uint32_t Window = PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0);
const char* const Paths[] = {KARVELLE_PATH, TOLMENN_PATH};

std::string NameOf(const char* path) { return fs::path(path).filename().string(); }

// Environment of a machine whose display cannot be opened: SDL would fall back to a driver that
// shows nothing. (What libdbus keeps after SDL's look for the display is its own, not ours.)
const std::vector<std::pair<std::string, const char*>> DeadDisplay = {
    {"SDL_VIDEODRIVER", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", ":1234"},
    {"LSAN_OPTIONS", LSAN_DBUS_SUPPRESSIONS}};

struct BadLine {
    std::vector<std::string> args;
    const char* message; // the first line after "<program>: "
};

TEST(CommandLine, BadOptionsAndValuesAreNamedWithTheUsage) {
    const BadLine cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--mode"}, "option --mode needs a value"},
        {{"--mode", "window-PAL-999x999"}, "unknown display mode 'window-PAL-999x999' (see --list-modes)"},
        {{"--mode", "0x12345678"}, "unknown display mode '0x12345678' (see --list-modes)"},
        {{"--audio", "loud"}, "unknown audio mode 'loud' (see --list-modes)"},
        {{"--frequency", "12"}, "--frequency wants 8000 .. 192000 Hz, not '12'"},
        {{"--frequency", "44k"}, "--frequency wants 8000 .. 192000 Hz, not '44k'"},
        {{"--frequency=-1"}, "--frequency wants 8000 .. 192000 Hz, not '-1'"},
        {{"--scale", "big"}, "--scale wants integer or fit, not 'big'"},
        {{"--record", "show.avi"}, "--record wants a file ending in .mkv (exact) or .mp4 (to share), not 'show.avi'"},
        {{"--window", "--fullscreen"}, "--window and --fullscreen do not go together"},
        {{"--benchmark", "--record", "a.mkv"}, "--benchmark and --record do not go together"},
        {{"--no-music=yes"}, "option --no-music takes no value"},
        {{"--data", "/nonexistent-folder"}, "--data /nonexistent-folder: that folder holds no Data/ folder"},
    };
    for (const char* path : Paths) {
        const std::string dir = ScratchDir("bad-" + NameOf(path));
        for (const BadLine& c : cases) {
            SCOPED_TRACE(NameOf(path) + " " + c.args[0]);
            RunSpec spec;
            spec.args = c.args;
            const ShowRun run = RunProgram(path, dir, spec);
            ASSERT_TRUE(run.exited);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            const std::vector<std::string> lines = Lines(run.err);
            ASSERT_GE(lines.size(), 2u) << run.err;
            EXPECT_EQ(lines[0], NameOf(path) + ": " + c.message);
            EXPECT_EQ(lines[1], "usage: " + NameOf(path) + " [OPTION]...");
        }
    }
}

TEST(CommandLine, QueriesAnswerAndPlayNothing) {
    const std::string dir = ScratchDir("queries"); // no .preferences, no data: nothing is read
    for (const char* path : Paths) {
        SCOPED_TRACE(NameOf(path));
        auto run = [&](std::vector<std::string> args) {
            RunSpec spec;
            spec.args = std::move(args);
            return RunProgram(path, dir, spec);
        };
        for (const char* help : {"-h", "--help"}) {
            const ShowRun h = run({help});
            EXPECT_EQ(h.status, 0);
            EXPECT_EQ(h.out.rfind("usage: " + NameOf(path) + " [OPTION]...\n", 0), 0u) << h.out;
        }
        const ShowRun v = run({"--version"});
        EXPECT_EQ(v.status, 0);
        EXPECT_EQ(v.out, NameOf(path) == "karvelle" ? "Karvelle 1.2 PPC (13.5.98)\n"
                                                     : "Tolmenn 1.3.1 PPC (13.5.98)\n");

        // Every display mode line of "card" holds it, and no mode that is not one is listed;
        // the capture presentation, which only tests use, is never offered.
        const ShowRun all = run({"--list-modes"});
        const ShowRun card = run({"--list-modes", "card"});
        EXPECT_EQ(all.status, 0);
        EXPECT_EQ(card.status, 0);
        size_t modes = 0;
        for (const std::string& line : Lines(card.out)) {
            if (line.rfind("  0x", 0) != 0) continue;
            modes++;
            EXPECT_NE(line.find("card"), std::string::npos) << line;
        }
        size_t allCard = 0;
        for (const std::string& line : Lines(all.out))
            allCard += line.rfind("  0x", 0) == 0 && line.find("card") != std::string::npos;
        EXPECT_GT(modes, 0u);
        EXPECT_EQ(modes, allCard);
        EXPECT_EQ(all.out.find("capture"), std::string::npos);
        EXPECT_NE(all.out.find("stereo-sinc"), std::string::npos);
        const ShowRun none = run({"--list-modes", "nothing-like-this"});
        EXPECT_EQ(none.status, 1);
        EXPECT_EQ(none.out, "No display or audio mode matches 'nothing-like-this'.\n");
    }
}

// A show folder of the generated data with window preferences (which the dummy video driver of
// the tests plays), or "" without generated data.
std::string WindowShow(const char* name, const std::string& scratch) {
    const std::string dir = ShowFolder(name, scratch);
    if (!dir.empty()) WritePrefs(dir, Window, 0, 0);
    return dir;
}

// A benchmark to the end of the show: off screen, the progress on standard error (here not a
// terminal: a line for every tenth), and the average frame rate; the preferences stay as they
// were. From another folder, with --data.
TEST(CommandLine, BenchmarkPlaysTheShowFromAnotherFolderAndTellsItsProgress) {
#ifdef ZELT_SANITIZED
    // A whole show takes minutes under the sanitizers; the show programs' own tests play each
    // show once there.
    GTEST_SKIP() << "the sanitizer build plays whole shows in the show tests";
#endif
    const std::string dir = WindowShow("karvelle", "benchmark");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    const std::vector<uint8_t> prefs = ReadBytes(dir + "/.preferences");
    RunSpec spec;
    spec.args = {"--benchmark", "--no-music", "--data", dir};
    spec.timeout = 600;
    const ShowRun run = RunProgram(KARVELLE_PATH, ScratchDir("elsewhere"), spec);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(std::regex_match(run.out, std::regex("Vsio w pariadkie.\n---- Average Frame Rate: [0-9.]+\n")))
        << run.out;
    EXPECT_EQ(ReadBytes(dir + "/.preferences"), prefs);

    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_GE(lines.size(), 3u) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.front(), m,
                                 std::regex("Benchmark: the show is about [0-9]+:[0-9]{2} \\(([0-9]+) "
                                            "frames at 50 Hz\\), played as fast as it goes")))
        << lines.front();
    const uint64_t frames = std::stoull(m[1]);
    std::vector<uint64_t> percents;
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        ASSERT_TRUE(std::regex_match(lines[i], m, std::regex("frame ([0-9]+) of ([0-9]+) +([0-9]+)% .*")))
            << lines[i];
        EXPECT_EQ(std::stoull(m[2]), frames);
        percents.push_back(std::stoull(m[3]));
    }
    // One line at each tenth, then the last one at 100 %.
    const std::vector<uint64_t> tenths = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    EXPECT_EQ(percents, tenths) << run.err;
    ASSERT_TRUE(std::regex_match(lines.back(), m,
                                 std::regex("Benchmark: ([0-9]+) frames of show .* ([0-9.]+) frames per "
                                            "second on average")))
        << lines.back();
    // The length measured beforehand is within a frame per step of the show as played.
    const uint64_t played = std::stoull(m[1]);
    EXPECT_LE(played > frames ? played - frames : frames - played, 100u) << played << " " << frames;
    EXPECT_GT(std::stod(m[2]), 0.0);
}

// A recording to a file named on the command line, stopped after a moment by a signal: the file
// is finished (ffprobe reads its length), and standard error names it with its full path before
// and after, with its size and length at the end.
TEST(CommandLine, RecordingTellsItsFileAndProgress) {
#ifndef ZELT_CAPTURE_ENCODERS
    GTEST_SKIP() << "the capture encoders are not built";
#endif
    if (std::system("command -v ffprobe > /dev/null") != 0) GTEST_SKIP() << "no ffprobe";
    const std::string dir = WindowShow("karvelle", "record");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    RunSpec spec;
    spec.args = {"--record", "clip.mkv", "--no-music"};
    spec.termOn = "Recording to "; // a second of it
    spec.termAfter = 1;
    const ShowRun run = RunProgram(KARVELLE_PATH, dir, spec);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string file = dir + "/clip.mkv";
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines.front().rfind("Recording to " + file + ": the show is about ", 0), 0u) << lines.front();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.back(), m,
                                 std::regex("Wrote " + file + ": [0-9.]+ MB, [0-9]+:[0-9]{2} \\(([0-9]+) frames\\)")))
        << lines.back();
    const uint64_t frames = std::stoull(m[1]);
    EXPECT_GT(frames, 0u);
    const std::string probe = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file + "'";
    std::FILE* p = popen(probe.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char text[64] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, p);
    pclose(p);
    ASSERT_GT(got, 0u);
    EXPECT_NEAR(std::stod(text), static_cast<double>(frames) / 50, 0.05);
}

// Without .preferences, --mode is enough; options name any presentation with a short mode name.
// Stopped by a signal after a moment: off screen that ends the run through its clean-up.
TEST(CommandLine, ModeWithoutPreferencesAndSignalsOffScreen) {
    const std::string dir = ShowFolder("tolmenn", "mode-only");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    RunSpec spec;
    spec.args = {"--mode", "NTSC-320x200", "--benchmark", "--no-music"};
    spec.termAfter = 0.5;
    ShowRun run = RunProgram(TOLMENN_PATH, dir, spec);
    // A signal that comes before the program has started to catch it ends it the default way;
    // the test then asks again later.
    for (double later = 1; !run.exited && run.signal == SIGTERM && later < 8; later *= 2) {
        spec.termAfter = later;
        run = RunProgram(TOLMENN_PATH, dir, spec);
    }
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(fs::exists(dir + "/.preferences"));
    EXPECT_NE(run.err.find("frames at 60 Hz"), std::string::npos) << run.err; // the NTSC mode
    EXPECT_NE(run.out.find("---- Average Frame Rate: "), std::string::npos) << run.out;
}

// ZELT_TRACE_FIRST_FRAME tells the first frame once, with the CLOCK_MONOTONIC time it was
// presented at (scripts/startup-time measures the start-up by it). A benchmark stopped right
// after it still opens its progress with the length the measuring run tells meanwhile.
TEST(CommandLine, FirstFrameIsToldWhenAsked) {
    const std::string dir = WindowShow("karvelle", "first-frame");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    RunSpec spec;
    spec.args = {"--benchmark", "--no-music"};
    spec.env = {{"ZELT_TRACE_FIRST_FRAME", "1"}};
    spec.termOn = "first frame presented at";
    spec.termAfter = 0.01;
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    const ShowRun run = RunProgram(KARVELLE_PATH, dir, spec);
    clock_gettime(CLOCK_MONOTONIC, &after);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0) << run.out << run.err;

    const std::vector<std::string> lines = Lines(run.err);
    const std::regex told("first frame presented at ([0-9]+) ns");
    std::smatch m;
    size_t count = 0;
    uint64_t at = 0;
    for (const std::string& line : lines)
        if (std::regex_match(line, m, told)) {
            count++;
            at = std::stoull(m[1]);
        }
    EXPECT_EQ(count, 1u) << run.err;
    const auto ns = [](const timespec& t) { return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec); };
    EXPECT_GT(at, ns(before));
    EXPECT_LT(at, ns(after));
    const auto opening = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Benchmark: the show is about ", 0) == 0;
    });
    EXPECT_NE(opening, lines.end()) << run.err;
    EXPECT_NE(lines.back().find("frames per second on average"), std::string::npos) << run.err;
}

// The folder search: the current folder when it holds Data/, else the program's own folder.
TEST(CommandLine, DataIsFoundInTheProgramsOwnFolder) {
    const std::string dir = WindowShow("karvelle", "own-folder");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    fs::copy_file(KARVELLE_PATH, dir + "/karvelle");
    const std::string elsewhere = zelt_test::Scratch("no-data-here").string();
    fs::create_directories(elsewhere);
    RunSpec spec;
    spec.args = {"--check"};
    const ShowRun run = RunProgram(dir + "/karvelle", elsewhere, spec);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Lines(run.out).front(), dir + "/.preferences: ok");
}

// The check run loads every file in order, one line each, and opens no display (here there is
// none); with damaged files it names each of them and fails.
TEST(CommandLine, CheckNamesEveryFileAndEveryFault) {
    for (const char* path : Paths) {
        SCOPED_TRACE(NameOf(path));
        const std::string dir = WindowShow(NameOf(path).c_str(), "check-" + NameOf(path));
        if (dir.empty()) GTEST_SKIP() << "no generated data";
        RunSpec spec;
        spec.args = {"--check"};
        spec.env = DeadDisplay;
        const ShowRun good = RunProgram(path, dir, spec);
        EXPECT_EQ(good.status, 0) << good.out;
        std::vector<std::string> lines = Lines(good.out);
        ASSERT_GT(lines.size(), 20u) << good.out;
        EXPECT_EQ(lines.front(), dir + "/.preferences: ok");
        EXPECT_EQ(lines[1], "Data/Compatible_640x512.chunky: ok");
        EXPECT_EQ(lines.back(), "every file loads");
        for (size_t i = 1; i + 1 < lines.size(); i++)
            EXPECT_TRUE(lines[i].rfind("Data/", 0) == 0 && lines[i].ends_with(": ok")) << lines[i];
        // Every file of the folder the show uses is named once.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
        // A map of the first scene.
        const std::string map = NameOf(path) == "karvelle" ? "Data/OmbraChrome.iff" : "Data/IntroChrome.iff";
        EXPECT_NE(good.out.find("Data/Intro.DBM: ok\n"), std::string::npos);
        EXPECT_NE(good.out.find(map + ": ok\n"), std::string::npos);

        ReplaceFile(dir + "/Data/Ombra.palette", {});
        ReplaceFile(dir + "/" + map, {1, 2, 3});
        ReplaceFile(dir + "/Data/Intro.DBM", {});
        const ShowRun bad = RunProgram(path, dir, spec);
        EXPECT_EQ(bad.status, 1);
        const std::string mapFault = " is neither an ILBM picture nor the 65536 bytes of a raw map (it has 3)\n";
        for (const std::string& fault : std::vector<std::string>{
                 "Data/Ombra.palette has 0 bytes, not 3080\n", map + mapFault,
              "Data/IntroScene.zelt needs " + map + ", which" + mapFault,
              std::string("Data/Intro.DBM: cannot play music module: ")})
            EXPECT_NE(bad.out.find("\n" + fault), std::string::npos) << fault << bad.out;
        EXPECT_TRUE(bad.out.ends_with("\n4 files at fault\n")) << bad.out;
        // The check goes on past the faults to the files after them.
        EXPECT_NE(bad.out.find("Data/Ombra.ShinePalette: ok\n"), std::string::npos) << bad.out;
        EXPECT_EQ(bad.err.find("no display"), std::string::npos);
    }
}

// Without a sound device the show says so in one line of its own, and what the sound library
// prints while it looks for one (ALSA's lines about cards it cannot find) does not reach the
// terminal. On the real-time clock of a window (the tests' dummy video driver), stopped after
// the first module has started.
TEST(CommandLine, NoSoundDeviceIsOneLine) {
    const std::string dir = WindowShow("karvelle", "no-sound");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    RunSpec spec;
    spec.env = {{"SDL_AUDIODRIVER", "alsa"}};
    spec.termAfter = 5;
    const ShowRun run = RunProgram(KARVELLE_PATH, dir, spec);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    const std::string line = "No usable sound device (";
    if (run.err.find(line) == std::string::npos) GTEST_SKIP() << "this machine has a sound device: " << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
}

// Where a display cannot be opened, a window or fullscreen show says so and fails at once
// instead of playing unseen.
TEST(CommandLine, NoDisplayIsAFailureThatSaysSo) {
    for (const char* path : Paths) {
        for (const char* presentation : {"--window", "--fullscreen"}) {
            SCOPED_TRACE(NameOf(path) + " " + presentation);
            const std::string dir = WindowShow(NameOf(path).c_str(), "dead-" + NameOf(path));
            if (dir.empty()) GTEST_SKIP() << "no generated data";
            RunSpec spec;
            spec.args = {presentation};
            spec.env = DeadDisplay;
            spec.timeout = 20;
            const ShowRun run = RunProgram(path, dir, spec);
            ASSERT_TRUE(run.exited) << "signal " << run.signal;
            EXPECT_EQ(run.status, 1);
            const std::vector<std::string> lines = Lines(run.out);
            ASSERT_EQ(lines.size(), 3u) << run.out;
            EXPECT_EQ(lines[0], "Cannot Init GFX Engine!");
            EXPECT_EQ(lines[1].rfind("no display can be opened (", 0), 0u) << lines[1];
            EXPECT_TRUE(lines[1].ends_with(std::string(" (display mode ") + (presentation[2] == 'w' ? "window" : "fullscreen") +
                                           "-PAL-320x256, 0x0" + (presentation[2] == 'w' ? "1" : "2") + "011000)"))
                << lines[1];
            EXPECT_EQ(lines[2], "---- Average Frame Rate: 0.000000");
            EXPECT_EQ(run.err, "");
        }
    }
}

} // namespace
