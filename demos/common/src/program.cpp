// A show program from its command line to its first step: the options, the folders, a check
// run or the show itself (with its length measured alongside when it plays off screen).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo_private.h"
#include "zelt/choices.h"
#include "zelt/files.h"
#include "zelt/plat_capture.h"
#include "zelt/plat_video.h"

const DemoProgram* Program = nullptr;
DemoOptions Options = {};
DemoFolders Folders = {};
bool ShowEnded = false;

namespace {

volatile sig_atomic_t signalled = 0;

void OnSignal(int) { signalled = 1; }

// The presentation this run will have, from the preferences and the options (0: none yet).
uint32_t PlannedPresentation() {
    ZELTPrefs prefs{};
    const int32_t have = LoadZELTPrefsFile(Folders.Prefs, &prefs);
    char error[256];
    if (!have && !Options.Mode) return 0;
    if (!DemoApplyOptions(&Options, have, &prefs, error, sizeof error)) return 0;
    const PlatModeInfo* mode = PlatMode_Find(prefs.DisplayID);
    return mode ? mode->Presentation : 0;
}

void Bad(const char* name, const char* error) {
    std::fprintf(stderr, "%s: %s\n", name, error);
    DemoPrintUsage(stderr, name);
}

} // namespace

bool DemoSignalled() { return signalled != 0; }

void DemoCatchSignals() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

namespace {

// The measuring run under way: its process and the read end of the pipe its length comes
// through (-1: none).
pid_t measuring = -1;
int measured = -1;
char lengthText[64] = {};
size_t lengthGot = 0;

// Ends the measuring child (when `kill`) or waits for it; 0 unless it told a length and ended
// with status 0.
uint64_t ReapMeasuring(bool kill) {
    if (measured >= 0) close(measured);
    measured = -1;
    int status = 0;
    if (kill) ::kill(measuring, SIGKILL);
    while (waitpid(measuring, &status, 0) < 0 && errno == EINTR) {
    }
    measuring = -1;
    if (kill || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return std::strtoull(lengthText, nullptr, 10);
}

} // namespace

void DemoMeasureShow() {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return;
    }
    if (child == 0) {
        // The dry run says nothing: its one line is the length, into the pipe.
        const int null = open("/dev/null", O_WRONLY);
        dup2(pipeFds[1], 1);
        if (null >= 0) dup2(null, 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        DemoRun = DEMO_MEASURE;
        XPK_Quiet = 1;
        if (!DemoStartUp(Program->Setup)) std::_Exit(1);
        Program->Show();
        std::_Exit(1); // the show ends through CleanUp
    }
    close(pipeFds[1]);
    measuring = child;
    measured = pipeFds[0];
    lengthGot = 0;
    std::memset(lengthText, 0, sizeof lengthText);
}

bool DemoMeasuredLength(bool wait, uint64_t* ticks) {
    *ticks = 0;
    if (measuring < 0) return true;
    // A signal (Ctrl+C) while the dry run goes on interrupts the read; the length still comes.
    while (lengthGot + 1 < sizeof lengthText) {
        pollfd ready{measured, POLLIN, 0};
        const int n = poll(&ready, 1, wait ? -1 : 0);
        if (n == 0) return false; // not yet
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        const ssize_t got =
            read(measured, lengthText + lengthGot, sizeof lengthText - 1 - lengthGot);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        lengthGot += static_cast<size_t>(got);
    }
    *ticks = ReapMeasuring(false);
    return true;
}

void DemoStopMeasuring() {
    if (measuring >= 0) ReapMeasuring(true);
}

int DemoMain(const DemoProgram* program, int argc, char** argv) {
    Program = program;
    const char* name = program->Name;
    char error[512];
    if (!DemoParseOptions(argc, argv, &Options, error, sizeof error)) {
        Bad(name, error);
        return 2;
    }
    if (Options.Help) {
        DemoPrintUsage(stdout, name);
        return 0;
    }
    if (Options.Version) {
        const char* version = program->Version;
        if (std::strncmp(version, "$VER: ", 6) == 0) version += 6;
        std::printf("%s\n", version);
        return 0;
    }
    if (Options.ListModes) {
        if (ZELT_ListModes(stdout, Options.ListWord)) return 0;
        std::printf("No display or audio mode matches '%s'.\n", Options.ListWord);
        return 1;
    }

    DemoFindFolders(name, Options.Data, &Folders);
    if (Options.Data && !Folders.Found) {
        std::snprintf(error, sizeof error, "--data %s: that folder holds no Data/ folder", Options.Data);
        Bad(name, error);
        return 2;
    }
    ZELT_SetDataFolder(Folders.Data);
    char location[PATH_MAX + 128];
    const size_t length = std::strlen(Folders.Data);
    std::snprintf(location, sizeof location, "%s%sData, where zelt-datagen puts the show's data (see README.md)",
                  Folders.Data, length && Folders.Data[length - 1] == '/' ? "" : "/");
    ZELT_SetDataLocation(location);
    if (Options.Record) PlatCapture_SetShowFile(Options.Record);
    if (Options.Scale != DEMO_SCALE_PREFS)
        PlatPresent_SetScaling(Options.Scale == DEMO_SCALE_FIT ? PLAT_SCALE_FIT : PLAT_SCALE_INTEGER);

    if (Options.Check) {
        DemoRun = DEMO_CHECK;
        XPK_Quiet = 1;
        if (!DemoStartUp(program->Setup)) return 1;
        program->Show();
        return 1;
    }

    // Off screen the show's length is known beforehand, for the progress line: a dry run
    // measures it in a child process while the show starts.
    const uint32_t presentation = PlannedPresentation();
    if (presentation == PLAT_PRESENT_RECORD || presentation == PLAT_PRESENT_SHARE ||
        presentation == PLAT_PRESENT_BENCHMARK) {
        DemoCatchSignals(); // from the start, so that the measuring is stopped as well
        DemoMeasureShow();
    }
    if (!DemoStartUp(program->Setup)) return 1;
    program->Show();
    return 1; // the show ends the program through CleanUp
}
