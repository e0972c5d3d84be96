// Byte and string routines shared by the engine and the programs.
#include "zelt/files.h"

void memset_(void* dest, int32_t value, int32_t count) {
    if (!dest) return;
    auto* d = static_cast<uint8_t*>(dest);
    auto byte = static_cast<uint8_t>(value);
    for (int32_t i = 0; i < count; ++i) d[i] = byte;
}

void memcpy_(void* dest, const void* src, int32_t count) {
    if (!dest || !src) return;
    // Byte by byte, lowest address first: with an overlapping destination above the source the
    // copy reads bytes it has just written, so the leading bytes repeat.
    auto* d = static_cast<uint8_t*>(dest);
    const auto* s = static_cast<const uint8_t*>(src);
    for (int32_t i = 0; i < count; ++i) d[i] = s[i];
}

int32_t strlen_(const char* s) {
    if (!s) return 0;
    int32_t n = 0;
    while (n < INT32_MAX && s[n] != 0) ++n;
    return n;
}

void strcpy_(char* dest, const char* src) {
    if (!dest) return;
    if (!src) src = "";
    size_t i = 0;
    do {
        dest[i] = src[i];
    } while (src[i++] != 0);
}

int32_t strcmp_(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (size_t i = 0;; ++i) {
        if (a[i] != b[i]) return 1;
        if (a[i] == 0) return 0;
    }
}
