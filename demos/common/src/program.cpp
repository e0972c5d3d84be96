// A show program from its command line to its first step: the options, the folders, a check
// run or the show itself (with its length measured first when it plays off screen).
#include <fcntl.h>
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

uint64_t DemoMeasureShow() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return 0;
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
    char text[64] = {};
    size_t got = 0;
    ssize_t n;
    // A signal (Ctrl+C) while the dry run goes on interrupts the read; the length still comes.
    while (got + 1 < sizeof text) {
        n = read(pipeFds[0], text + got, sizeof text - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return std::strtoull(text, nullptr, 10);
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

    // Off screen the show's length is known beforehand, for the progress line.
    uint64_t ticks = 0;
    const uint32_t presentation = PlannedPresentation();
    if (presentation == PLAT_PRESENT_RECORD || presentation == PLAT_PRESENT_SHARE ||
        presentation == PLAT_PRESENT_BENCHMARK) {
        DemoCatchSignals(); // from the start, so that the measuring is stopped as well
        ticks = DemoMeasureShow();
    }
    DemoProgressLength(ticks);
    if (!DemoStartUp(program->Setup)) return 1;
    program->Show();
    return 1; // the show ends the program through CleanUp
}
