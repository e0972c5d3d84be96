// Whole-file loading with transparent XPK unpacking, and the file hook of the scene reader.
#include "zelt/files.h"

#include "xpk_image.h"

#include "zelt/bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef ZELT_DATA_LOCATION
#error "ZELT_DATA_LOCATION (where the data files are) is set by runtime/CMakeLists.txt"
#endif

const void* XpkBase = nullptr;
ZELT_Hook FileHook = {nullptr, nullptr};
uint32_t FileSize = 0;
char ErrorBuffer[256] = {};
char ZELT_LoadFault[320] = {};
const char* DataLocation = ZELT_DATA_LOCATION;
int32_t XPK_Quiet = 0;

namespace {

const char kLibraryName[] = "xpkmaster.library";

// The settings of where files are and where their user is sent; long enough for any path.
char dataFolder[4096] = {};
char dataLocation[4096] = {};

// The path opened for a name: relative names under the data folder.
void ResolvePath(const char* name, char* path, size_t size) {
    if (dataFolder[0] && name[0] && name[0] != '/')
        std::snprintf(path, size, "%s/%s", dataFolder, name);
    else
        std::snprintf(path, size, "%s", name);
}

// The name with control characters shown as '?': names come from data files.
void CleanName(const char* name, char* out, size_t size) {
    size_t n = 0;
    for (const char* c = name; *c && n + 1 < size; ++c, ++n) {
        auto u = static_cast<unsigned char>(*c);
        out[n] = u < 0x20 || u == 0x7F ? '?' : *c;
    }
    out[n] = 0;
}

// ZELT_LoadFault = the name, then the text.
void SetLoadFault(const char* name, const char* text) {
    char shown[256];
    CleanName(name, shown, sizeof shown);
    std::snprintf(ZELT_LoadFault, sizeof ZELT_LoadFault, "%s%s", shown, text);
}

// Prints a file name with control characters shown as '?': names come from data files.
void PrintName(const char* name) {
    for (const char* c = name; *c; ++c) {
        auto u = static_cast<unsigned char>(*c);
        std::putchar(u < 0x20 || u == 0x7F ? '?' : u);
    }
}

void PrintCantOpen(const char* name) {
    if (XPK_Quiet) return;
    std::printf("Can't open ");
    PrintName(name);
    std::printf("\nGo to: %s\n", DataLocation);
    std::fflush(stdout);
}

void PrintLine(const char* text) {
    if (XPK_Quiet) return;
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// Engine allocations that had failed when "oops no mem" was last printed.
uint64_t reportedFailures = 0;

void PrintNoMemory() {
    PrintLine("oops no mem");
    reportedFailures = ZELT_AllocFailures();
}

// Reports a failure with ErrorBuffer's text built from what and the name.
void PrintFault(const char* what, const char* name) {
    std::snprintf(ErrorBuffer, sizeof ErrorBuffer, "%s: %s", what, name);
    for (char* c = ErrorBuffer; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    char text[64];
    std::snprintf(text, sizeof text, ": %s", what);
    SetLoadFault(name, text);
    PrintLine(ErrorBuffer);
}

} // namespace

void ZELT_SetDataLocation(const char* text) {
    if (!text) {
        DataLocation = ZELT_DATA_LOCATION;
        return;
    }
    std::snprintf(dataLocation, sizeof dataLocation, "%s", text);
    DataLocation = dataLocation;
}

void ZELT_SetDataFolder(const char* folder) {
    std::snprintf(dataFolder, sizeof dataFolder, "%s", folder ? folder : "");
}

int32_t XPK_Init() {
    // The unpacker is linked in; opening it checks that it decodes XPK at all.
    XpkBase = IsXpkServiceAvailable() ? kLibraryName : nullptr;
    if (!XpkBase) {
        std::printf("%s V2 or newer required !\n", kLibraryName);
        std::fflush(stdout);
        return 0;
    }
    FileHook.h_Entry = LoadFileHook;
    return 1;
}

void XPK_Close() { XpkBase = nullptr; }

void* XPK_UnPackFile(const char* name) {
    FileSize = 0;
    ZELT_LoadFault[0] = 0;
    if (!name) name = "";
    char path[sizeof dataFolder + 512];
    ResolvePath(name, path, sizeof path);
    // Only a regular file counts as opened: a directory, a named pipe or a device in its place
    // is refused at once (a pipe would otherwise block the open for ever).
    std::FILE* file = zelt_io::OpenRegularFile(path);
    const int openError = errno;
    struct stat info;
    bool notFile = !file && openError == EINVAL && stat(path, &info) == 0;
    if (file && fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        char text[128];
        if (notFile)
            std::snprintf(text, sizeof text, " is %s, not a file",
                          S_ISDIR(info.st_mode)    ? "a directory"
                          : S_ISFIFO(info.st_mode) ? "a named pipe"
                                                   : "something else");
        else
            std::snprintf(text, sizeof text, " cannot be opened: %s", std::strerror(openError));
        SetLoadFault(name, text);
        PrintCantOpen(name);
        return nullptr;
    }
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > UINT32_MAX - kLoadSpare) {
        std::fclose(file);
        PrintFault("file too large", name);
        return nullptr;
    }
    auto length = static_cast<uint32_t>(info.st_size);
    auto* image = static_cast<uint8_t*>(ZELT_AllocVec(size_t{length} + kLoadSpare, ZELT_MEMF_ANY));
    if (!image) {
        std::fclose(file);
        SetLoadFault(name, ": out of memory");
        PrintNoMemory();
        return nullptr;
    }
    // One read of the whole file. A file cut short while it is read yields what arrived, and
    // FileSize says how much that is.
    size_t got = std::fread(image, 1, length, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        ZELT_FreeVec(image);
        PrintFault("read error", name);
        return nullptr;
    }
    length = static_cast<uint32_t>(got);
    std::memset(image + length, 0, kLoadSpare + (static_cast<uint32_t>(info.st_size) - length));

    if (!IsXpkImage(image, length)) {
        FileSize = length;
        return image;
    }
    void* plain = nullptr;
    uint32_t rawSize = 0;
    UnpackResult result = UnpackXpkImage(image, length, name, &plain, &rawSize);
    ZELT_FreeVec(image);
    if (result == UnpackResult::NoMemory) {
        SetLoadFault(name, ": out of memory");
        PrintNoMemory();
        return nullptr;
    }
    if (result == UnpackResult::Failed) {
        // The unpacker's text is "<what>: <name>"; the fault names the file first.
        char what[sizeof ErrorBuffer + 32];
        std::snprintf(what, sizeof what, " does not unpack: %s", ErrorBuffer);
        char shown[256];
        CleanName(name, shown, sizeof shown);
        const size_t whatLength = std::strlen(what), shownLength = std::strlen(shown);
        if (whatLength > shownLength + 2 &&
            std::strncmp(what + whatLength - shownLength - 2, ": ", 2) == 0 &&
            std::strcmp(what + whatLength - shownLength, shown) == 0)
            what[whatLength - shownLength - 2] = 0;
        SetLoadFault(name, what);
        PrintLine(ErrorBuffer);
        return nullptr;
    }
    FileSize = rawSize;
    return plain;
}

namespace {

// Why a name read from a data file is refused, or null when it may be opened. The name must be
// relative, start with the data folder, hold no ".." component, and lead (after every symbolic
// link) to a place inside the real data folder. A name that leads nowhere is left to the
// loader, which says it cannot open it.
const char* RefuseDataName(const std::string& show, const char* name) {
    if (!name) name = "";
    if (*name == '/') return "an absolute path";
    bool first = true, inData = false;
    for (const char* c = name; *c;) {
        const char* end = std::strchr(c, '/');
        const size_t n = end ? static_cast<size_t>(end - c) : std::strlen(c);
        const std::string part(c, n);
        c += n;
        while (*c == '/') ++c;
        if (part == "..") return "a path through ..";
        if (part == ".") continue;
        if (first) inData = part == ZELT_DATA_FOLDER && *c;
        first = false;
    }
    if (!inData) return "outside the data folder";
    const std::string prefix = show.empty() ? std::string() : show + "/";
    char real[PATH_MAX], base[PATH_MAX];
    if (!realpath((prefix + name).c_str(), real)) return nullptr;
    if (!realpath((prefix + ZELT_DATA_FOLDER).c_str(), base)) return "outside the data folder";
    const size_t n = std::strlen(base);
    const bool inside = std::strncmp(real, base, n) == 0 && real[n] == '/';
    return inside ? nullptr : "a link out of the data folder";
}

} // namespace

const char* XPK_DataNameRefusal(const char* show, const char* name) {
    return RefuseDataName(show ? show : dataFolder, name);
}

void* XPK_UnPackDataFile(const char* show, const char* name, const char* source) {
    FileSize = 0;
    if (!name) name = "";
    // Without a show folder, names are where the loader looks: under the data folder set with
    // ZELT_SetDataFolder, or in the current directory.
    const std::string folder = show ? show : "";
    const std::string checked = show ? folder : std::string(dataFolder);
    if (const char* why = RefuseDataName(checked, name)) {
        // No file is opened. The fault is kept for the caller, which names the file that named
        // this one (the scene) in its line; the source is only shown when a caller prints here.
        char text[96];
        std::snprintf(text, sizeof text, " is refused: %s", why);
        SetLoadFault(name, text);
        if (XPK_Quiet || !source) return nullptr;
        std::printf("Refused ");
        PrintName(name);
        std::printf(" named by ");
        PrintName(source);
        std::printf(": %s\n", why);
        std::fflush(stdout);
        return nullptr;
    }
    if (folder.empty()) return XPK_UnPackFile(name);
    return XPK_UnPackFile((folder + "/" + name).c_str());
}

bool XPK_ReportNoMemory() {
    if (ZELT_AllocFailures() == reportedFailures) return false;
    PrintNoMemory();
    return true;
}

uintptr_t LoadFileHook(ZELT_Hook* hook, void* object, void* message) {
    const char* source = hook ? static_cast<const char*>(hook->h_Data) : nullptr;
    void* data = XPK_UnPackDataFile(nullptr, static_cast<const char*>(object), source);
    if (message) *static_cast<uint32_t*>(message) = data ? FileSize : 0;
    return ZELT_TagPtr(data);
}
