// Whole-file loading with transparent XPK unpacking, and the file hook of the scene reader.
#include "zelt/files.h"

#include "xpk_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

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
    std::FILE* file = std::fopen(path, "rb");
    const int openError = errno;
    struct stat info;
    // A directory opens for reading too; only a regular file counts as opened.
    bool notFile = false;
    if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::fclose(file);
        file = nullptr;
        notFile = true;
    }
    if (!file) {
        char text[128];
        if (notFile)
            std::snprintf(text, sizeof text, " is %s, not a file",
                          S_ISDIR(info.st_mode) ? "a directory" : "something else");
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
        PrintLine("oops no mem");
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
        PrintLine("oops no mem");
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

uintptr_t LoadFileHook(ZELT_Hook* /*hook*/, void* object, void* message) {
    void* data = XPK_UnPackFile(static_cast<const char*>(object));
    if (message) *static_cast<uint32_t*>(message) = data ? FileSize : 0;
    return ZELT_TagPtr(data);
}
