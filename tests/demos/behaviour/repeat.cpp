// Shows played back to back in one child process: the clean-up's way out is replaced by an
// exception that returns to the loop here, and after each show the child writes down what it
// holds.
#include "repeat.h"

#include <gtest/gtest.h>

#include "watch.h"
#include "zelt/demo.h"
#include "zelt/plat_video.h"

#ifdef ZELT_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct ShowEnded {
    int status;
};

// Installed as DemoExit in the child. Throwing keeps the promise not to return and unwinds out of
// the show to the catch in PlayInChild, carrying the exit status.
[[noreturn]] void EndShow(int status) { throw ShowEnded{status}; }

// Counts the entries of the descriptor folder, skipping "." and "..". With 0, 1 and 2 open,
// opendir adds a fourth, which is taken off again, leaving 3. Gives 0 if the folder cannot be
// opened.
uint64_t OpenDescriptors() {
    uint64_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
        --n; // the one opendir holds
    }
    return n;
}

// The kernel lists one entry per thread here, so nothing has to be subtracted.
uint64_t Threads() {
    uint64_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// The number parser skips the blanks after the colon and stops before the unit. Gives 0 if the
// line is missing.
uint64_t ResidentKB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs in the forked child and leaves only through _exit, so the exit handlers and static
// destructors inherited from the test program do not run a second time. Status 126 means the setup
// failed before any show began.
[[noreturn]] void PlayInChild(int (*entry)(int, char**), int times, const fs::path& dir) {
    const int out = open((dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both files are opened before the change of folder, since dir may be relative; after.txt
    // below is opened by its bare name after it.
    if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::FILE* facts = std::fopen("after.txt", "w");
    if (!facts) _exit(126);
    // The baseline is taken with after.txt already open, so its descriptor is in this count as
    // well as in the later ones.
    std::fprintf(facts, "%llu %llu\n", static_cast<unsigned long long>(ZELT_AllocLiveBlocks()),
                 static_cast<unsigned long long>(OpenDescriptors()));
    std::fflush(facts);
    DemoExit = EndShow;
    for (int i = 0; i < times; i++) {
        // Stays -1 if the show returns without going through DemoExit, which the check for status
        // 0 then rejects.
        int status = -1;
        try {
            entry(0, nullptr);
        } catch (const ShowEnded& end) {
            status = end.status;
        }
        // Standard output is a file here and therefore buffered, and _exit would drop what is
        // still in the buffer.
        std::fflush(stdout);
        // The heap figure adds the bytes in use in malloc's arenas to those in separately mapped
        // large blocks.
        std::fprintf(facts, "%d %llu %llu %llu %llu %llu\n", status,
                     static_cast<unsigned long long>(ZELT_AllocLiveBlocks()),
                     static_cast<unsigned long long>(OpenDescriptors()),
                     static_cast<unsigned long long>(mallinfo2().uordblks + mallinfo2().hblkhd),
                     static_cast<unsigned long long>(ResidentKB()),
                     static_cast<unsigned long long>(Threads()));
        // Written out after each show, so the lines of finished shows survive if a later one
        // crashes.
        std::fflush(facts);
    }
    std::fclose(facts);
#ifdef ZELT_SANITIZED
    // Called by hand because _exit skips the check that would otherwise run at exit.
    __lsan_do_leak_check(); // a leak ends the child with a non-zero status
#endif
    _exit(0);
}

} // namespace

// Prepares an empty folder with the data linked in and preferences for benchmark mode, plays the
// shows in a forked child, and reads back the three text files the child leaves. The folder is
// named after the show, so two runs of one show must not overlap.
RepeatedRun PlayBackToBack(const std::string& show, int (*entry)(int, char**), bool music, int times) {
    RepeatedRun run;
    const fs::path dir = fs::path(ZELT_TEST_TMP) / ("repeat-" + show);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(ShowData(show), dir / "Data");
    const uint32_t words[7] = {PlatMakeModeID(PLAT_PRESENT_BENCHMARK, PLAT_FAMILY_PAL, 0), 0, 44100,
                               music ? 0u : 1u, 0, 0, 0};
    {
        // The inner block closes the file before the fork, so the child finds it complete.
        std::ofstream prefs(dir / ".preferences", std::ios::binary);
        // Each word goes out highest byte first: 44100 is 0xAC44 and becomes 00 00 AC 44.
        for (uint32_t w : words)
            for (int s = 24; s >= 0; s -= 8) prefs.put(static_cast<char>(w >> s));
    }
    // Text still buffered at the fork would be copied into the child and end up in its stdout.txt
    // too.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) PlayInChild(entry, times, dir);
    int wstatus = 0;
    const auto begun = std::chrono::steady_clock::now();
    // Polls without blocking so that the time limit can be tested. After a kill the loop goes on
    // until the child is reaped, and the signal is then reported in the result.
    while (waitpid(pid, &wstatus, WNOHANG) != pid) {
        // A child that plays on past 14 minutes is taken to hang (five shows took 9.5 minutes
        // on a two-core machine; ctest's own limit in scripts/test is 15).
        if (std::chrono::steady_clock::now() - begun > std::chrono::minutes(14)) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.exited = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
    if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    run.out = ReadText(dir / "stdout.txt");
    run.err = ReadText(dir / "stderr.txt");
    std::istringstream facts(ReadText(dir / "after.txt"));
    facts >> run.blocksBefore >> run.descriptorsBefore;
    AfterShow a{};
    // Six numbers per show, in the order the child prints them. Reading stops at the first
    // incomplete set, so a crash in the third show leaves two entries.
    while (facts >> a.status >> a.blocks >> a.descriptors >> a.heapBytes >> a.residentKB >> a.threads)
        run.shows.push_back(a);
    return run;
}

void ExpectNothingLeftBehind(const RepeatedRun& run, const std::string& successLine, int times) {
    ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
    // Must stop the function on a mismatch, because the checks below index into the shows.
    ASSERT_EQ(run.shows.size(), size_t(times)) << run.out << run.err;
    size_t played = 0;
    // Moves past each match before searching on, so successLine must not be empty.
    for (size_t at = 0; (at = run.out.find(successLine, at)) != std::string::npos; at += successLine.size())
        ++played;
    EXPECT_EQ(played, size_t(times)) << run.out;
    for (size_t i = 0; i < run.shows.size(); i++) {
        SCOPED_TRACE("after show " + std::to_string(i + 1));
        const AfterShow& a = run.shows[i];
        EXPECT_EQ(a.status, 0);
        // Blocks and descriptors must return exactly to their level before the first show.
        EXPECT_EQ(a.blocks, run.blocksBefore);
        EXPECT_EQ(a.descriptors, run.descriptorsBefore);
        // Threads are compared with the count after the first show, so one that it leaves running
        // is accepted but further growth is not.
        EXPECT_EQ(a.threads, run.shows[0].threads);
#ifndef ZELT_SANITIZED
        // The sanitizers keep freed memory in quarantine: neither figure means anything there,
        // and their own leak check runs at the end of the child instead.
        if (i >= 1) {
            // What the first two shows leave in the heap is accepted; later ones may exceed the
            // second by at most 65536 bytes in total, not per show.
            const AfterShow& second = run.shows[1];
            // Resident memory is only reported: it comes and goes with the allocator's arenas.
            EXPECT_LE(a.heapBytes, second.heapBytes + 64 * 1024)
                << "heap " << second.heapBytes << " -> " << a.heapBytes << ", resident "
                << second.residentKB << " KB -> " << a.residentKB << " KB";
        }
#endif
    }
}
