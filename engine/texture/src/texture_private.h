// Helpers shared by the picture reader and the map loader: a byte source over a file or a
// memory image that never reads past its known length, big-endian fields, and the reader's
// detailed result.
#pragma once

#include "zelt/texture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zelt_texture {

inline uint32_t GetBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline uint16_t GetBE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t Id(const char (&s)[5]) {
    return GetBE32(reinterpret_cast<const uint8_t*>(s));
}

// Sequential reader. `size` is the number of bytes the source holds: the file length, the
// image length given by the caller, or UINT64_MAX for an image trusted without a length.
struct Source {
    std::FILE* file = nullptr;
    const uint8_t* mem = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;

    uint64_t Left() const { return size - pos; }
    bool Read(void* dst, size_t n) {
        if (n > Left()) return false;
        if (mem) {
            std::memcpy(dst, mem + pos, n);
        } else if (std::fread(dst, 1, n, file) != n) {
            return false;
        }
        pos += n;
        return true;
    }
    bool Skip(uint64_t n) {
        if (n > Left()) return false;
        if (!mem) {
            // Skips are bounded by a chunk size checked against the file length.
            if (std::fseek(file, static_cast<long>(n), SEEK_CUR) != 0) return false;
        }
        pos += n;
        return true;
    }
};

// Opens `name` as a bounded source (size = file length). False when it does not open.
bool OpenFileSource(Source& src, const char* name);
void CloseSource(Source& src);

enum class IffResult { Picture, NotAccepted, NoMemory };

// ZELT_LoadMapIFF with the reason of a null result: the map loader treats bytes the reader does
// not accept as a raw map, but fails on a memory shortage.
IffResult ReadILBM(Source& src, uint8_t** picture, int32_t* width, int32_t* height);

} // namespace zelt_texture
