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

// How a program is run: its arguments, the environment it gets over the platform's dummy
// drivers (a null value unsets the variable), and when it is stopped.
struct RunSpec {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, const char*>> env;
    double termAfter = 0; // > 0: SIGTERM that many seconds after the start, or after termOn
    std::string termOn;   // not empty: SIGTERM (termAfter seconds) after either output holds it
    double timeout = 120; // then SIGKILL
    std::function<void()> inChild;  // runs in the child just before the program starts (to set
                                    // limits or drop privileges)
    std::function<bool()> killWhen; // asked every few milliseconds: true ends the child (SIGKILL)
};

// Runs `program` with the working folder `dir`. With termAfter > 0 the child gets SIGTERM that
// many seconds after it started (a quit request, as closing the window is); timeout kills it.
ShowRun RunShow(const std::string& program, const std::string& dir, double termAfter = 0,
                double timeout = 120);
ShowRun RunProgram(const std::string& program, const std::string& dir, const RunSpec& spec);

// A fresh, empty folder under the test's scratch folder.
std::string ScratchDir(const std::string& name);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// The seven preference words, big-endian; `size` bytes of them are written (28 normally).
void WritePrefs(const std::string& dir, uint32_t displayID, uint32_t noMusic, uint32_t fps,
                size_t size = 28);
// A palette file of 256 colours (a grey ramp).
std::vector<uint8_t> GreyPaletteFile();

// A show folder `scratch` with every generated file of the show linked in (hard links: names in
// scene files must lead into the show's own data folder), and stand-ins for the pictures and
// texts where the generated data has none; "" when there is no generated data.
std::string ShowFolder(const char* name, const std::string& scratch);
// Replaces the link of a file in a show folder by a file of these bytes (the generated file stays
// as it was).
void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The bytes of a file ("" when it cannot be read).
std::vector<uint8_t> ReadBytes(const std::string& path);
// What a run printed on standard output, line by line.
std::vector<std::string> Lines(const std::string& text);
