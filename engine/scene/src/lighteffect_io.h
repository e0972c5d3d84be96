// Byte streams of the light-effect reader and writer: a source over a file or a memory image
// that never reads past its known length, a sink over a file or a memory buffer that never
// writes past its capacity, and big-endian fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zelt_lighteffect {

inline uint32_t GetBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline uint32_t Id(const char (&s)[5]) {
    return GetBE32(reinterpret_cast<const uint8_t*>(s));
}

// `size`: bytes the source holds (file length, given image length, or UINT64_MAX for an image
// trusted without one).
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
        if (!mem && std::fseek(file, static_cast<long>(n), SEEK_CUR) != 0) return false;
        pos += n;
        return true;
    }
};

// `capacity`: bytes the memory target holds (SIZE_MAX when the caller gave none).
struct Sink {
    std::FILE* file = nullptr;
    uint8_t* mem = nullptr;
    size_t capacity = 0;
    size_t count = 0;

    bool Write(const void* src, size_t n) {
        if (mem) {
            if (n > capacity - count) return false;
            std::memcpy(mem + count, src, n);
        } else if (std::fwrite(src, 1, n, file) != n) {
            return false;
        }
        count += n;
        return true;
    }
};

} // namespace zelt_lighteffect
