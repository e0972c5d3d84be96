// Playing a show several times back to back in one process (a child of the test), and what the
// process holds after each: engine blocks, open descriptors, threads, bytes the C library's
// allocator has handed out, and resident memory. A show that leaks shows it as growth from run
// to run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AfterShow {
    int status;          // the exit status the show's clean-up asked for
    uint64_t blocks;     // engine blocks still allocated
    uint64_t descriptors; // open file descriptors
    uint64_t heapBytes;  // bytes in use from malloc, its mapped blocks included
    uint64_t residentKB; // resident set
    uint64_t threads;    // threads of the process
};

struct RepeatedRun {
    bool exited = false; // the child ended normally
    int signal = 0;
    uint64_t blocksBefore = 0, descriptorsBefore = 0; // before the first show
    std::vector<AfterShow> shows;
    std::string out, err;
};

// Plays the show (its script library's entry) `times` times in a scratch folder next to its
// generated data, on the benchmark presentation, with or without music.
RepeatedRun PlayBackToBack(const std::string& show, int (*entry)(int, char**), bool music, int times);

// Checks a run of five or more shows: every show played to its end (its success line each
// time, status 0); after each one the engine holds no block and the process no descriptor more
// than before the first; and from the second show on, the threads stay as many and what the
// allocator has handed out does not grow (the first show may leave the libraries' lasting
// caches and the renderer's workers). Resident memory, which comes and goes with the
// allocator's arenas, is reported with a failure, not checked.
void ExpectNothingLeftBehind(const RepeatedRun& run, const std::string& successLine, int times);
