// Child processes for the program tests.
#include "show_run.h"
#include "files.h"
#include "scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "zelt/colour.h"

namespace {

// Appends what the pipe holds now.
void Drain(int fd, std::string* to) {
    // An empty non-blocking pipe makes read return -1 and a closed one 0, and both end the loop.
    // On a blocking descriptor this would wait for the child.
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) to->append(buf, static_cast<size_t>(n));
}

} // namespace

ShowRun RunShow(const std::string& program, const std::string& dir, double termAfter,
                double timeout) {
    RunSpec spec;
    spec.termAfter = termAfter;
    spec.timeout = timeout;
    return RunProgram(program, dir, spec);
}

ShowRun RunProgram(const std::string& program, const std::string& dir, const RunSpec& spec) {
    const double termAfter = spec.termAfter, timeout = spec.timeout;
    // The pointers lead into program and spec.args, which outlive the fork. The null at the end is
    // what execv stops at.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ShowRun run;
    int out[2], err[2];
    if (pipe(out) != 0) return run;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Streams 1 and 2 must be in place before the four original descriptors are closed.
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
        // Status 126 means the folder could not be entered, 127 that the program could not be
        // started. _exit skips the exit handlers inherited from the test process.
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Applied after the dummy drivers, so an entry can replace or unset them.
        for (const auto& [name, value] : spec.env) {
            if (value)
                setenv(name.c_str(), value, 1);
            else
                unsetenv(name.c_str());
        }
        if (spec.inChild) spec.inChild();
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    // Without O_NONBLOCK, Drain would hold up the loop and the time limits below would not be
    // checked.
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    const auto start = std::chrono::steady_clock::now();
    bool termSent = false;
    double seenAt = -1; // when termOn was first seen
    int wstatus = 0;
    for (;;) {
        // Emptying both pipes on each pass keeps a talkative child from blocking on a full one.
        Drain(out[0], &run.out);
        Drain(err[0], &run.err);
        if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The search covers all text gathered so far, so a marker split between two reads is still
        // found.
        if (!spec.termOn.empty() && seenAt < 0 &&
            (run.out.find(spec.termOn) != std::string::npos ||
             run.err.find(spec.termOn) != std::string::npos))
            seenAt = elapsed;
        // With termOn first seen at 0.4 s and termAfter 1, SIGTERM goes out at about 1.4 s.
        // Without termOn, a termAfter of 0 means no SIGTERM.
        const bool due = spec.termOn.empty() ? termAfter > 0 && elapsed >= termAfter
                                             : seenAt >= 0 && elapsed - seenAt >= termAfter;
        if (due && !termSent) {
            kill(pid, SIGTERM);
            termSent = true;
        }
        // The loop goes on after SIGKILL, so that waitpid can collect the child and its status.
        if (elapsed > timeout || (spec.killWhen && spec.killWhen())) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Picks up what the child wrote between the last pass and its end.
    Drain(out[0], &run.out);
    Drain(err[0], &run.err);
    close(out[0]);
    close(err[0]);
    run.exited = WIFEXITED(wstatus);
    if (run.exited) run.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    return run;
}

std::string ScratchDir(const std::string& name) {
    const std::filesystem::path dir = zelt_test::Scratch(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Data");
    return dir.string();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    (void)zelt_test::WriteBytes(path, bytes);
}

void WritePrefs(const std::string& dir, uint32_t displayID, uint32_t noMusic, uint32_t fps,
                size_t size) {
    const uint32_t words[7] = {displayID, 0, 44100, noMusic, 0, 0, fps};
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<uint8_t>(w >> s));
    // A size below 28 cuts the file short, a larger one pads it with zeros.
    bytes.resize(size);
    WriteBytes(dir + "/.preferences", bytes);
}

std::vector<uint8_t> GreyPaletteFile() {
    std::vector<uint32_t> table(3 * 256 + 2, 0);
    table[0] = 256u << 16;
    // Three words in a row share one level in their top byte: i = 3, 4 and 5 all give 1 << 24, the
    // grey of colour 1. The 770 words make 3080 bytes.
    for (uint32_t i = 0; i < 3 * 256; i++) table[1 + i] = (i / 3) << 24;
    std::vector<uint8_t> out(table.size() * 4);
    ZELT_WritePaletteTable(table.data(), out.data(), out.size());
    return out;
}

std::string ShowFolder(const char* name, const std::string& scratch) {
    const std::string data = std::string(ZELT_SHOWS_DIR) + "/" + name + "/Data";
    // Checked before ScratchDir, so a missing show leaves an earlier scratch folder alone.
    if (access((data + "/IntroScene.zelt").c_str(), R_OK) != 0) return "";
    const std::string dir = ScratchDir(scratch);
    // Hard links: names in the scene files must lead into the show's own data folder.
    for (const auto& entry : std::filesystem::directory_iterator(data))
        std::filesystem::create_hard_link(entry.path(),
                                          dir + "/Data/" + entry.path().filename().string());
    // Fills in absent files only: writing to an existing name could change the generated file it
    // is linked to.
    auto standIn = [&](const char* file, size_t bytes) {
        const std::string path = dir + "/Data/" + file;
        if (!std::filesystem::exists(path)) WriteBytes(path, std::vector<uint8_t>(bytes, 9));
    };
    standIn("Compatible_640x512.chunky", 640 * 512);
    standIn("Stereo_183x36.chunky", 183 * 36);
    const std::string palette = dir + "/Data/Compatible_640x512.palette";
    if (!std::filesystem::exists(palette)) WriteBytes(palette, GreyPaletteFile());
    return dir;
}

void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Removing the name first breaks the hard link, so the new bytes go to a separate file.
    std::filesystem::remove(path);
    WriteBytes(path, bytes);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t eol; (eol = text.find('\n', start)) != std::string::npos; start = eol + 1)
        lines.push_back(text.substr(start, eol - start));
    // Keeps a last line that has no newline: "a\nb" gives two lines, "a\n" one and empty text
    // none.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}
