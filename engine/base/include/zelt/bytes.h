// Byte streams the file readers and writers of the project share: big-endian fields (the only
// place they are coded), a source over a file or a memory image that never reads past its known
// length, and a sink over a file or a memory buffer that never writes past its capacity. Formats
// are read and written through these, never by casting records. Files are opened for reading
// through OpenRegularFile.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zelt_io {

inline uint32_t GetBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline uint16_t GetBE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline void PutBE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
// Appends a big-endian field to a growing byte buffer (any container of bytes with insert and
// end, such as the tools' std::vector<uint8_t>).
template <class Bytes> void AppendBE16(Bytes& out, uint16_t v) {
    uint8_t b[2];
    PutBE16(b, v);
    out.insert(out.end(), b, b + 2);
}
template <class Bytes> void AppendBE32(Bytes& out, uint32_t v) {
    uint8_t b[4];
    PutBE32(b, v);
    out.insert(out.end(), b, b + 4);
}
// A chunk identifier as the 32-bit big-endian word it is stored as.
inline constexpr uint32_t Id(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

// Opens `name` for reading when it is a regular file; null otherwise (errno says why: EINVAL for
// a file of another kind). The open does not block, so a named pipe or a device in place of a
// data file is refused at once instead of waited on for ever, and a directory is refused too.
inline std::FILE* OpenRegularFile(const char* name) {
    if (!name) return nullptr;
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Regular files never block; the flag goes so that reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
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
            // Skips are bounded by a chunk size checked against the source's length.
            if (std::fseek(file, static_cast<long>(n), SEEK_CUR) != 0) return false;
        }
        pos += n;
        return true;
    }
};

// Sequential writer over a file or a memory buffer. `capacity` is the number of bytes the memory
// target holds (SIZE_MAX when the caller gave none): a write that would pass it fails. A failure
// sticks: every later write is dropped, so a writer may check once at the end.
struct Sink {
    std::FILE* file = nullptr;
    uint8_t* mem = nullptr;
    size_t capacity = SIZE_MAX;
    size_t count = 0;
    bool failed = false;

    bool Write(const void* src, size_t n) {
        if (failed) return false;
        if (mem) {
            if (n > capacity - count) {
                failed = true;
                return false;
            }
            std::memcpy(mem + count, src, n);
        } else if (std::fwrite(src, 1, n, file) != n) {
            failed = true;
            return false;
        }
        count += n;
        return true;
    }
};

inline bool Put32(Sink& s, uint32_t v) {
    uint8_t b[4];
    PutBE32(b, v);
    return s.Write(b, 4);
}

} // namespace zelt_io
