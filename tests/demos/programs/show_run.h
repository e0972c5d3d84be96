// Running a built show program as a child process in a scratch folder of its own, with the
// platform's dummy drivers, and what it leaves behind: exit status and both output streams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ShowRun {
    bool exited = false; // ended through exit (not killed by a signal)
    int status = -1;     // exit status when exited
    int signal = 0;      // the signal that ended it otherwise
    std::string out;     // standard output
    std::string err;     // standard error
};

// Runs `program` with the working folder `dir`. With termAfter > 0 the child gets SIGTERM that
// many seconds after it started (a quit request, as closing the window is); timeout kills it.
ShowRun RunShow(const std::string& program, const std::string& dir, double termAfter = 0,
                double timeout = 120);

// The same with more control: `inChild` runs in the child just before the program starts (to
// set limits or drop privileges); `killWhen` is asked every few milliseconds and SIGKILL ends the
// child once it answers true.
struct RunOptions {
    double termAfter = 0;
    double timeout = 120;
    std::function<void()> inChild;
    std::function<bool()> killWhen;
};
ShowRun RunShowWith(const std::string& program, const std::string& dir, const RunOptions& options);

// A fresh, empty folder under the test's scratch folder.
std::string ScratchDir(const std::string& name);
// A show folder `scratch` with every file the show needs: the generated data of show `name`,
// and stand-ins for the pictures and texts where the generated data has none. Empty when there
// is no generated data.
std::string ShowFolder(const char* name, const std::string& scratch);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The seven preference words, big-endian; `size` bytes of them are written (28 normally).
void WritePrefs(const std::string& dir, uint32_t displayID, uint32_t noMusic, uint32_t fps,
                size_t size = 28);
// A palette file of 256 colours (a grey ramp).
std::vector<uint8_t> GreyPaletteFile();
