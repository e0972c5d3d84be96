// The programs as commands, run as child processes: each refuses what it does not know, the man
// pages list the options that --help lists, xpkpack's files unpack with the run-time's loader,
// and an install into a temporary prefix plays from any folder with its own or the user's
// preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "scratch.h"
#include "show_run.h"
#include "zelt/files.h"

namespace {

namespace fs = std::filesystem;

// A fresh, empty folder (no Data/ in it).
std::string EmptyDir(const std::string& name) {
    const fs::path dir = zelt_test::Scratch(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

ShowRun Command(const std::string& program, const std::string& dir, std::vector<std::string> args,
            std::vector<std::pair<std::string, const char*>> env = {}) {
    RunSpec spec;
    spec.args = std::move(args);
    spec.env = std::move(env);
    return RunProgram(program, dir, spec);
}

struct Refusal {
    const char* program;
    std::vector<std::string> args;
    const char* message; // in what the program says on standard error
};

TEST(Commands, RefuseWhatTheyDoNotKnowAndWriteNothing) {
    const Refusal cases[] = {
        {KARVELLE_PATH, {"--bogus"}, "unknown option '--bogus'"},
        {TOLMENN_PATH, {"-q"}, "unknown option '-q'"},
        {VIEW_PATH, {"-bogus", "a.zelt", "a.palette"}, "unknown option '-bogus'"},
        {PREFS_PATH, {"--bogus"}, "unknown command '--bogus'"},
        {PREFS_PATH, {"list", "--all"}, "unknown option '--all'"},
        {PREFS_PATH, {"write", "--colour", "red"}, "unknown option '--colour'"},
        {PREFS_PATH, {"write", "--music", "loud"}, "--music wants on or off, not 'loud'"},
        {DATAGEN_PATH, {"--bogus"}, "unknown option '--bogus'"},
        {DATAGEN_PATH, {"a", "b"}, "usage: zelt-datagen FOLDER"},
        {XPKPACK_PATH, {"--bogus"}, "unknown option '--bogus'"},
        {XPKPACK_PATH, {"squash", "a", "b"}, "unknown command 'squash'"},
        {XPKPACK_PATH, {"pack", "a"}, "pack wants IN and OUT"},
        {XPKPACK_PATH, {"pack", "-f", "a"}, "unknown option '-f'"},
        {STORYBOARD_PATH, {"--bogus", "Data", "board.png"}, "usage: "},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(fs::path(c.program).filename().string() + " " + c.args[0]);
        const std::string dir = EmptyDir("refusals");
        const ShowRun run = Command(c.program, dir, c.args);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The usage follows, or (zelt-view) the hint where to find it.
        EXPECT_TRUE(run.err.find("usage: ") != std::string::npos ||
                    run.err.find("Try 'zelt-view -h'.") != std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

TEST(Commands, HelpPrintsTheUsageAndWritesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {KARVELLE_PATH, "--help"}, {TOLMENN_PATH, "-h"}, {VIEW_PATH, "-h"},
        {PREFS_PATH, "--help"},    {DATAGEN_PATH, "--help"}, {XPKPACK_PATH, "--help"}};
    for (const auto& [program, help] : cases) {
        SCOPED_TRACE(program);
        const std::string dir = EmptyDir("help");
        const ShowRun run = Command(program, dir, {help});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("usage: " + fs::path(program).filename().string(), 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

// The options a text names: -x and --word tokens that stand on their own.
std::set<std::string> OptionsIn(const std::string& text) {
    std::set<std::string> found;
    const std::regex option("(^|[^A-Za-z0-9_-])(--?[A-Za-z][A-Za-z-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        found.insert((*it)[2]);
    return found;
}

// The options a man page lists: its OPTIONS section's items (the line after each .TP), with the
// roff escapes of a dash and of the fonts taken out.
std::set<std::string> ManOptions(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    std::string text(bytes.begin(), bytes.end());
    text = std::regex_replace(text, std::regex("\\\\-"), "-");
    text = std::regex_replace(text, std::regex("\\\\f[BIRP]"), "");
    std::string items;
    bool inOptions = false, item = false;
    for (const std::string& line : Lines(text)) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (inOptions && item) items += line + "\n";
        item = inOptions && line == ".TP";
    }
    return OptionsIn(items);
}

TEST(Commands, ManPagesListTheOptionsThatHelpLists) {
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {KARVELLE_PATH, MAN_DIR "/karvelle.1", "--help"},
        {TOLMENN_PATH, MAN_DIR "/tolmenn.1", "--help"},
        {VIEW_PATH, MAN_SOURCE_DIR "/zelt-view.1", "-h"},
        {PREFS_PATH, MAN_SOURCE_DIR "/zelt-prefs.1", "--help"}};
    for (const auto& [program, man, help] : cases) {
        SCOPED_TRACE(man);
        const ShowRun run = Command(program, EmptyDir("man"), {help});
        const std::set<std::string> fromHelp = OptionsIn(run.out);
        EXPECT_GT(fromHelp.size(), 3u) << run.out;
        EXPECT_EQ(ManOptions(man), fromHelp);
    }
}

// xpkpack's files unpack to the original with the loader the shows use (libancient behind it),
// and its unpack gives the original back.
TEST(Commands, XpkpackPacksWhatTheShowsUnpack) {
    const std::string dir = EmptyDir("xpkpack");
    std::vector<uint8_t> plain(100000);
    for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<uint8_t>(i % 251 < 120 ? 7 : i * 13);
    WriteBytes(dir + "/plain.bin", plain);
    ASSERT_EQ(Command(XPKPACK_PATH, dir, {"pack", "plain.bin", "packed.xpk"}).status, 0);
    const std::vector<uint8_t> packed = ReadBytes(dir + "/packed.xpk");
    ASSERT_GE(packed.size(), 4u);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "XPKF");
    EXPECT_LT(packed.size(), plain.size());

    auto* loaded = static_cast<uint8_t*>(XPK_UnPackFile((dir + "/packed.xpk").c_str()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(loaded, loaded + FileSize), plain);
    ZELT_FreeVec(loaded);

    ASSERT_EQ(Command(XPKPACK_PATH, dir, {"unpack", "packed.xpk", "again.bin"}).status, 0);
    EXPECT_EQ(ReadBytes(dir + "/again.bin"), plain);

    // A file that is not packed, one that is damaged, and nothing to pack: named, status 1.
    std::vector<uint8_t> damaged = packed;
    damaged.resize(damaged.size() / 2);
    WriteBytes(dir + "/damaged.xpk", damaged);
    WriteBytes(dir + "/empty.bin", {});
    const std::pair<std::vector<std::string>, const char*> failures[] = {
        {{"unpack", "plain.bin", "x"}, "plain.bin is not an XPK file"},
        {{"unpack", "damaged.xpk", "x"}, "damaged.xpk"},
        {{"pack", "empty.bin", "x"}, "empty.bin is empty"},
        {{"pack", "missing.bin", "x"}, "cannot read missing.bin"}};
    for (const auto& [args, message] : failures) {
        SCOPED_TRACE(args[1]);
        const ShowRun run = Command(XPKPACK_PATH, dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir + "/x"));
    }
}

// scripts/play where no display can be opened: the show says so, and the script records it to a
// video file instead (stopped here after a moment, which finishes the file).
TEST(Commands, PlayScriptRecordsWhereNoDisplayCanBeOpened) {
#ifndef ZELT_CAPTURE_ENCODERS
    GTEST_SKIP() << "the capture encoders are not built";
#endif
    if (!fs::exists(fs::path(ZELT_SHOWS_DIR) / "karvelle/Data/IntroScene.zelt"))
        GTEST_SKIP() << "no generated data";
    const std::string recording = std::string(ZELT_SHOWS_DIR) + "/karvelle/karvelle.mp4";
    fs::remove(recording);
    RunSpec spec;
    spec.args = {"--built", ZELT_BUILD_DIR, "karvelle", "--no-music"};
    // (What libdbus keeps after SDL's look for the display is its own, not ours.)
    spec.env = {{"SDL_VIDEODRIVER", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", ":1234"},
                {"LSAN_OPTIONS", LSAN_DBUS_SUPPRESSIONS}};
    spec.termAfter = 4;
    const ShowRun run = RunProgram(PLAY_SCRIPT, EmptyDir("play"), spec);
    const bool written = fs::exists(recording);
    fs::remove(recording);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0], "Cannot Init GFX Engine!");
    EXPECT_EQ(lines[1].rfind("no display can be opened (", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3], "scripts/play: no display can be opened here; recording karvelle to a video file instead");
    EXPECT_EQ(lines.back().rfind("Capture written to karvelle.mp4 (", 0), 0u) << run.out;
    EXPECT_TRUE(written);
}

// An install into a temporary prefix: programs, data, default preferences, man pages, desktop
// entries and icons; the installed show finds its data from any folder, and reads the user's
// own preferences, written by zelt-prefs, before the installed ones.
TEST(Install, IntoATemporaryPrefixPlaysFromAnyFolder) {
    if (!fs::exists(fs::path(ZELT_SHOWS_DIR) / "karvelle/Data/IntroScene.zelt"))
        GTEST_SKIP() << "no generated data";
    const std::string prefix = EmptyDir("prefix");
    const std::string install = std::string("'") + CMAKE_COMMAND_PATH + "' --install '" + ZELT_BUILD_DIR +
                                "' --prefix '" + prefix + "' > '" + prefix + "/../install.log' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    for (const char* file :
         {"bin/karvelle", "bin/tolmenn", "bin/zelt-view", "bin/zelt-prefs", "bin/zelt-datagen", "bin/xpkpack",
          "share/zelt/karvelle/.preferences", "share/zelt/tolmenn/Data/Main.DBM",
          "share/man/man1/karvelle.1", "share/man/man1/zelt-view.1", "share/man/man1/zelt-prefs.1",
          "share/applications/tolmenn.desktop", "share/icons/hicolor/128x128/apps/karvelle.png"})
        EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
#ifdef ZELT_CAPTURE_ENCODERS
    EXPECT_TRUE(fs::exists(prefix + "/lib/zelt/libzelt-capture.so"));
#endif
    const std::vector<uint8_t> desktop = ReadBytes(prefix + "/share/applications/karvelle.desktop");
    EXPECT_NE(std::string(desktop.begin(), desktop.end()).find("\nExec=" + prefix + "/bin/karvelle\n"),
              std::string::npos);

    const std::string elsewhere = EmptyDir("elsewhere");
    const std::string config = EmptyDir("config");
    const std::vector<std::pair<std::string, const char*>> env = {{"XDG_CONFIG_HOME", config.c_str()}};
    for (const char* show : {"karvelle", "tolmenn"}) {
        SCOPED_TRACE(show);
        const std::string program = prefix + "/bin/" + show;
        const ShowRun check = Command(program, elsewhere, {"--check"}, env);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(Lines(check.out).front(), prefix + "/share/zelt/" + show + "/.preferences: ok");
        EXPECT_TRUE(check.out.ends_with("\nevery file loads\n")) << check.out;
    }

    // The user's own preferences (an NTSC mode, no music) under --benchmark, played from another
    // folder: the frame rate of the mode shows whose preferences were read.
    const ShowRun write = Command(prefix + "/bin/zelt-prefs", elsewhere,
                                  {"write", "--user", "karvelle", "--display", "window-NTSC-320x200", "--music", "off"},
                                  env);
    ASSERT_EQ(write.status, 0) << write.err;
    const std::string user = config + "/zelt/karvelle.preferences";
    EXPECT_TRUE(fs::exists(user));
    RunSpec spec;
    spec.args = {"--benchmark"};
    spec.env = env;
    spec.timeout = 600;
#ifdef ZELT_SANITIZED
    // A whole show takes minutes under the sanitizers: a stretch of it, ended by a signal.
    spec.termOn = "Benchmark: the show is about";
    spec.termAfter = 1;
    const std::regex closing("---- Average Frame Rate: [0-9.]+\n");
#else
    const std::regex closing("Vsio w pariadkie.\n---- Average Frame Rate: [0-9.]+\n");
#endif
    const ShowRun play = RunProgram(prefix + "/bin/karvelle", elsewhere, spec);
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    EXPECT_TRUE(std::regex_match(play.out, closing)) << play.out;
    EXPECT_NE(play.err.find(" frames at 60 Hz), played as fast as it goes\n"), std::string::npos) << play.err;
    EXPECT_NE(play.err.find("frames per second on average"), std::string::npos) << play.err;
    EXPECT_EQ(Lines(Command(prefix + "/bin/karvelle", elsewhere, {"--check"}, env).out).front(), user + ": ok");
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

} // namespace
