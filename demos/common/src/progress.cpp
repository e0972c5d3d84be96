// The progress of a show played off screen, on standard error: a recording takes minutes and a
// benchmark shows nothing, so a line tells how far the show has got. On a terminal it is one
// line brought up to date a few times a second; otherwise a plain line every tenth of the show.
// Standard output keeps the show's own messages.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "demo_private.h"
#include "zelt/plat_capture.h"
#include "zelt/plat_video.h"

namespace {

struct Progress {
    bool active = false;
    bool terminal = false;
    bool lineOpen = false; // an updating line is on the terminal
    bool told = false;     // the first line is out (it waits for the show's length)
    uint64_t frames = 0; // the show's length in frames (0: not known)
    uint32_t rate = 50;
    double start = 0, lastUpdate = 0;
    int32_t tenths = 0; // tenths of the show told so far (plain lines)
    char file[PATH_MAX] = {};
    uint32_t presentation = 0;
    // The benchmark's own count: frames drawn while scenes play, and the time they took.
    uint64_t sceneFrames = 0;
    double sceneTime = 0, sceneStart = 0;
};
Progress G;

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// m:ss (h:mm:ss from an hour).
const char* Clock(double seconds, char* buf, size_t size) {
    const long s = seconds < 0 ? 0 : static_cast<long>(seconds + 0.5);
    if (s >= 3600)
        std::snprintf(buf, size, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, size, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

void Line(bool final) {
    const uint64_t n = PlatClock_FrameCount();
    const double elapsed = Now() - G.start;
    char line[160], a[32], b[32];
    if (G.frames) {
        // The length is measured ahead and can be off by a few frames: 100 % only at the end.
        uint64_t percent = n * 100 / G.frames;
        if (percent > 99 && !final) percent = 99;
        const double left = n ? elapsed * static_cast<double>(G.frames > n ? G.frames - n : 0) /
                                    static_cast<double>(n)
                              : 0;
        // The last line has no time left: the show has ended, at its end or before.
        const int n1 = std::snprintf(line, sizeof line, "frame %llu of %llu  %3llu%%  elapsed %s",
                                     static_cast<unsigned long long>(n),
                                     static_cast<unsigned long long>(G.frames),
                                     static_cast<unsigned long long>(percent),
                                     Clock(elapsed, a, sizeof a));
        if (!final && n1 > 0 && static_cast<size_t>(n1) < sizeof line)
            std::snprintf(line + n1, sizeof line - static_cast<size_t>(n1), "  left %s",
                          Clock(left, b, sizeof b));
    } else {
        std::snprintf(line, sizeof line, "frame %llu  elapsed %s",
                      static_cast<unsigned long long>(n), Clock(elapsed, a, sizeof a));
    }
    if (G.terminal) {
        std::fprintf(stderr, "\r%s\033[K", line);
        G.lineOpen = true;
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
    std::fflush(stderr);
}

void CloseLine() {
    if (G.lineOpen) std::fputc('\n', stderr);
    G.lineOpen = false;
}

// The first line, once the measuring run has told the show's length (or at once with `wait`).
// Until then no other line is told. False while it waits.
bool TellLength(bool wait) {
    if (G.told) return true;
    uint64_t ticks = 0;
    if (!DemoMeasuredLength(wait, &ticks)) return false;
    G.told = true;
    G.frames = ticks * G.rate / 709379;
    const bool recording = G.presentation == PLAT_PRESENT_RECORD || G.presentation == PLAT_PRESENT_SHARE;
    char length[64], a[32];
    if (G.frames)
        std::snprintf(length, sizeof length, "about %s (%llu frames at %u Hz)",
                      Clock(static_cast<double>(G.frames) / G.rate, a, sizeof a),
                      static_cast<unsigned long long>(G.frames), G.rate);
    else
        std::snprintf(length, sizeof length, "of a length not known beforehand");
    if (recording) {
        char name[PATH_MAX], folder[PATH_MAX];
        PlatCapture_ShowFileName(G.presentation == PLAT_PRESENT_RECORD ? PLAT_CAPTURE_EXACT
                                                                      : PLAT_CAPTURE_SHARE,
                                 name, sizeof name);
        const int n = name[0] == '/' || !getcwd(folder, sizeof folder)
                          ? std::snprintf(G.file, sizeof G.file, "%s", name)
                          : std::snprintf(G.file, sizeof G.file, "%s/%s", folder, name);
        if (n < 0) G.file[0] = 0;
        std::fprintf(stderr, "Recording to %s: the show is %s\n", G.file, length);
    } else {
        std::fprintf(stderr, "Benchmark: the show is %s, played as fast as it goes\n", length);
    }
    std::fflush(stderr);
    return true;
}

} // namespace

void DemoProgressBegin() {
    G.presentation = PlatVideo_Presentation();
    const bool recording = G.presentation == PLAT_PRESENT_RECORD || G.presentation == PLAT_PRESENT_SHARE;
    if (!recording && G.presentation != PLAT_PRESENT_BENCHMARK) {
        DemoStopMeasuring();
        return;
    }
    G.active = true;
    G.told = false;
    G.terminal = isatty(2) != 0;
    G.rate = PlatClock_FrameRate();
    G.frames = 0;
    G.start = G.lastUpdate = Now();
    TellLength(false);
}

void DemoProgressPoll() {
    if (!G.active || !TellLength(false)) return;
    const double now = Now();
    if (G.terminal) {
        if (now - G.lastUpdate < 0.25) return;
        G.lastUpdate = now;
        Line(false);
        return;
    }
    if (!G.frames) return;
    const int32_t tenths = static_cast<int32_t>(PlatClock_FrameCount() * 10 / G.frames);
    if (tenths <= G.tenths || tenths > 9) return;
    G.tenths = tenths;
    Line(false);
}

void DemoProgressScene(bool playing) {
    if (!G.active) return;
    if (playing)
        G.sceneStart = Now();
    else
        G.sceneTime += Now() - G.sceneStart;
}

void DemoProgressFrame() {
    if (!G.active) return;
    G.sceneFrames++;
    DemoProgressPoll();
}

void DemoProgressEnd() {
    if (!G.active) {
        DemoStopMeasuring();
        return;
    }
    TellLength(true);
    Line(true);
    CloseLine();
    G.active = false;
    const uint64_t n = PlatClock_FrameCount();
    char a[32];
    const double shown = static_cast<double>(n) / G.rate;
    if (G.presentation == PLAT_PRESENT_BENCHMARK) {
        std::fprintf(stderr,
                     "Benchmark: %llu frames of show (%s) in %.2f s; the scenes drew %llu frames "
                     "in %.2f s: %.1f frames per second on average\n",
                     static_cast<unsigned long long>(n), Clock(shown, a, sizeof a), Now() - G.start,
                     static_cast<unsigned long long>(G.sceneFrames), G.sceneTime,
                     G.sceneTime > 0 ? static_cast<double>(G.sceneFrames) / G.sceneTime : 0.0);
        return;
    }
    struct stat info;
    if (stat(G.file, &info) != 0) {
        std::fprintf(stderr, "%s was not written\n", G.file);
        return;
    }
    std::fprintf(stderr, "Wrote %s: %.1f MB, %s (%llu frames)\n", G.file,
                 static_cast<double>(info.st_size) / 1e6, Clock(shown, a, sizeof a),
                 static_cast<unsigned long long>(n));
}
