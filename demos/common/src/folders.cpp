// Where a show finds its data and its preferences.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "demo_private.h"
#include "zelt/choices.h"

namespace {

bool HoldsData(const char* folder) {
    char path[PATH_MAX + 8];
    std::snprintf(path, sizeof path, "%s/Data", folder);
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// An absolute form of `folder` (as given when it does not exist).
void Absolute(const char* folder, char* out, size_t size) {
    char real[PATH_MAX];
    if (realpath(folder, real))
        std::snprintf(out, size, "%s", real);
    else
        std::snprintf(out, size, "%s", folder);
}

// The folder of the running program.
bool ProgramFolder(char* out, size_t size) {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = 0;
    char* slash = std::strrchr(exe, '/');
    if (!slash) return false;
    *slash = 0;
    std::snprintf(out, size, "%s", exe[0] ? exe : "/");
    return true;
}

} // namespace

void DemoFindFolders(const char* program, const char* dataOption, DemoFolders* f) {
    *f = DemoFolders{};
    char here[PATH_MAX] = ".", own[PATH_MAX] = {}, installed[PATH_MAX + 64] = {};
    if (!getcwd(here, sizeof here)) std::snprintf(here, sizeof here, ".");
    if (ProgramFolder(own, sizeof own))
        std::snprintf(installed, sizeof installed, "%s/../share/zelt/%s", own, program);

    if (dataOption) {
        Absolute(dataOption, f->Data, sizeof f->Data);
    } else if (HoldsData(here)) {
        Absolute(here, f->Data, sizeof f->Data);
    } else if (own[0] && HoldsData(own)) {
        Absolute(own, f->Data, sizeof f->Data);
    } else if (installed[0] && HoldsData(installed)) {
        Absolute(installed, f->Data, sizeof f->Data);
        f->Installed = 1;
    } else {
        Absolute(here, f->Data, sizeof f->Data); // nothing found: the current folder, as ever
    }
    f->Found = HoldsData(f->Data);

    // An installed show reads the user's own preferences first, then the installed default.
    if (std::snprintf(f->Prefs, sizeof f->Prefs, "%s/.preferences", f->Data) < 0) f->Prefs[0] = 0;
    char user[PATH_MAX];
    if (f->Installed && ZELT_UserPrefsPath(program, user, sizeof user)) {
        std::snprintf(f->UserPrefs, sizeof f->UserPrefs, "%s", user);
        if (IsFile(user)) std::snprintf(f->Prefs, sizeof f->Prefs, "%s", user);
    }
}
