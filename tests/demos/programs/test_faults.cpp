// The built programs under faults from outside: a recording killed half way, a disk that stops
// taking the recording, a show folder that cannot be written, and too little memory to start.
// Each ends readably: a file ffprobe reads, a line saying what failed and exit status 1, or an
// out-of-memory line, never a crash.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "show_run.h"
#include "zelt/plat_video.h"

namespace {

namespace fs = std::filesystem;

const uint32_t Record = PlatMakeModeID(PLAT_PRESENT_RECORD, PLAT_FAMILY_PAL, 0); // 320x256
const uint32_t Share = PlatMakeModeID(PLAT_PRESENT_SHARE, PLAT_FAMILY_PAL, 0);
const uint32_t Benchmark = PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, 0);
const char Success[] = "Vsio w pariadkie.\n";

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool HaveFfprobe() { return !Shell("command -v ffprobe").empty(); }

struct Recording {
    const char* what;
    uint32_t mode;
    const char* finished; // the file of a finished recording
    const char* partial;  // where it is written until then
    uintmax_t killAt;     // bytes of the partial file at which the kill comes
};
const Recording Recordings[] = {
    {"record", Record, "karvelle.mkv", "karvelle.partial.mkv", 20u << 20},
    {"share", Share, "karvelle.mp4", "karvelle.partial.mp4", 2u << 20},
};

// A recording killed with SIGKILL half way is a file that ffprobe reads up to where it stopped,
// under a name that says it is not complete.
TEST(ShowFaults, RecordingKilledHalfWayStaysReadable) {
    if (!ZELT_CAPTURE_ENCODERS || !HaveFfprobe()) GTEST_SKIP() << "no capture encoders or no ffprobe";
    for (const Recording& r : Recordings) {
        SCOPED_TRACE(r.what);
        const std::string dir = ShowFolder("karvelle", std::string("killed-") + r.what);
        if (dir.empty()) GTEST_SKIP() << "no generated data";
        WritePrefs(dir, r.mode, 1, 0);
        const fs::path partial = fs::path(dir) / r.partial;
        RunSpec options;
        options.killWhen = [&] {
            std::error_code ec;
            const uintmax_t size = fs::file_size(partial, ec);
            return !ec && size >= r.killAt;
        };
        const ShowRun run = RunProgram(KARVELLE_PATH, dir, options);
        ASSERT_EQ(run.signal, SIGKILL) << run.out;
        EXPECT_FALSE(fs::exists(fs::path(dir) / r.finished));
        // ffprobe may complain about the last fragment, cut off by the kill; what it reads before
        // it counts.
        const std::string probe =
            Shell("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
                  "-of default=noprint_wrappers=1:nokey=1 '" + partial.string() + "' 2>/dev/null");
        // Frames of at least a second of the show.
        std::smatch m;
        ASSERT_TRUE(std::regex_match(probe, m, std::regex("([0-9]+)\n"))) << probe;
        EXPECT_GE(std::stoul(m[1]), 50u) << probe;
    }
}

// A recording the disk stops taking (here the file size limit, as a full disk would) ends the
// show at once through its clean-up: the failure named, what was written kept under the
// partial name, no success line, exit status 1.
TEST(ShowFaults, RecordingThatCannotBeWrittenEndsTheShowWithStatusOne) {
    if (!ZELT_CAPTURE_ENCODERS) GTEST_SKIP() << "no capture encoders";
    for (const Recording& r : Recordings) {
        SCOPED_TRACE(r.what);
        const std::string dir = ShowFolder("karvelle", std::string("full-") + r.what);
        if (dir.empty()) GTEST_SKIP() << "no generated data";
        WritePrefs(dir, r.mode, 1, 0);
        RunSpec options;
        options.inChild = [] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1u << 20, 1u << 20};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const ShowRun run = RunProgram(KARVELLE_PATH, dir, options);
        ASSERT_TRUE(run.exited) << "signal " << run.signal;
        EXPECT_EQ(run.status, 1) << run.out;
        const std::string failed = std::string("Capture failed: writing: File too large (") + r.partial + ")\n";
        EXPECT_NE(run.out.find(failed), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(Success), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(fs::path(dir) / r.finished));
        // What was written stays only under the partial name, which the show names.
        if (fs::exists(fs::path(dir) / r.partial)) {
            EXPECT_NE(run.out.find(std::string(" frames is in ") + r.partial + "\n"), std::string::npos)
                << run.out;
        }
    }
}

// A show folder that cannot be written into: the recording cannot even start, which the show
// says before it ends through its clean-up with exit status 1. Root writes anywhere, so the
// program then runs as nobody.
TEST(ShowFaults, ReadOnlyShowFolderEndsARecordingWithStatusOne) {
    if (!ZELT_CAPTURE_ENCODERS) GTEST_SKIP() << "no capture encoders";
    const std::string dir = ShowFolder("karvelle", "read-only");
    if (dir.empty()) GTEST_SKIP() << "no generated data";
    WritePrefs(dir, Record, 1, 0);
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    RunSpec options;
    options.inChild = [] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    };
    const ShowRun run = RunProgram(KARVELLE_PATH, dir, options);
    chmod(dir.c_str(), 0755);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out.rfind("Capture failed: cannot create the file: Permission denied (karvelle.mkv)\n", 0), 0u)
        << run.out;
    EXPECT_EQ(run.out.find(Success), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir + "/karvelle.partial.mkv"));
}

// Too little address space: from the smallest limit at which the program's own code runs (below
// it the dynamic loader or a library's initialiser gives up before the first instruction of the
// program) upwards, every run either plays the show or ends with a line saying what failed
// before its frame-rate line; none is killed by a signal. The sanitizers need far more address
// space than any limit here, so the sanitizer build skips this.
TEST(ShowFaults, TooLittleMemoryEndsWithAMessageNeverACrash) {
#ifdef ZELT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limits leave";
#endif
    for (const char* name : {"karvelle", "tolmenn"}) {
        SCOPED_TRACE(name);
        const std::string dir = ShowFolder(name, std::string("memory-") + name);
        if (dir.empty()) GTEST_SKIP() << "no generated data";
        WritePrefs(dir, Benchmark, 0, 0);
        const std::string program = std::string(name) == "karvelle" ? KARVELLE_PATH : TOLMENN_PATH;
        auto run = [&](uint64_t megabytes, const std::string& folder) {
            RunSpec options;
            options.timeout = 60;
            options.inChild = [megabytes] {
                const rlimit limit{megabytes << 20, megabytes << 20};
                setrlimit(RLIMIT_AS, &limit);
            };
            return RunProgram(program, folder, options);
        };
        // The smallest limit in megabytes at which the program's own code runs: found in a
        // folder without data, where it ends right after start-up through its clean-up.
        const std::string empty = ScratchDir(std::string("memory-probe-") + name);
        WritePrefs(empty, Benchmark, 0, 0);
        auto ranOurCode = [&](uint64_t megabytes) {
            return run(megabytes, empty).out.find("---- Average Frame Rate: ") != std::string::npos;
        };
        uint64_t low = 16, high = 4096;
        ASSERT_TRUE(ranOurCode(high));
        while (high - low > 1) {
            const uint64_t mid = (low + high) / 2;
            (ranOurCode(mid) ? high : low) = mid;
        }
        // Then the show itself, at every megabyte above it until memory is plentiful.
        for (uint64_t extra : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
            SCOPED_TRACE(std::to_string(high + extra) + " MB");
            const ShowRun r = run(high + extra, dir);
            ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.out << r.err;
            const bool played = r.out.find(name[0] == 'k' ? Success : "Alles in ordnung!\n") != std::string::npos;
            const size_t rateLine = r.out.find("---- Average Frame Rate: ");
            ASSERT_NE(rateLine, std::string::npos) << r.out << r.err;
            if (!played) {
                EXPECT_GT(rateLine, 0u) << "a failure without a line saying what failed:\n" << r.out;
            }
        }
    }
}

} // namespace
