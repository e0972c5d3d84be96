// XPK unpacking for the web build, which has no libancient: the container with the two chunk
// kinds our own packer writes, RLEN-packed and stored, is read here; any other sub-packer is
// refused by name. The faults and their texts are those of the desktop's unpacker.
//
// Container: "XPKF", the length of the rest, the sub-packer id, the plain length, the first 16
// plain bytes, flags (1 long chunk headers, 2 password, 4 extended header) and a check byte
// that makes the XOR of the 36 header bytes 0. Then chunks, each padded to a multiple of 4:
// type (0 stored, 1 packed, 15 end), a check byte (the XOR of the chunk header is 0), the XOR of
// the data as big-endian words, and the packed and plain lengths (16 or 32 bits each).
#include "zelt/platform/xpk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace zelt::xpk {
namespace {

constexpr size_t kHeaderSize = 36;
constexpr uint8_t kFlagLongHeaders = 0x01;
constexpr uint8_t kFlagPassword = 0x02;
constexpr uint8_t kFlagExtended = 0x04;
constexpr uint8_t kChunkStored = 0;
constexpr uint8_t kChunkPacked = 1;
constexpr uint8_t kChunkEnd = 15;
constexpr size_t kMaxRaw = size_t{1} << 28;

uint32_t BE16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t BE32(const uint8_t* p) { return BE16(p) << 16 | BE16(p + 2); }

// Copies `text` with control characters shown as '?': names come from data files.
void Printable(char* dst, size_t size, const char* text, size_t maxLength) {
    size_t n = 0;
    for (; n + 1 < size && n < maxLength && text[n] != 0; ++n) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        dst[n] = (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (size) dst[n] = 0;
}

void SetError(std::span<char> error, const char* what, const char* name) {
    if (error.empty()) return;
    int n = std::snprintf(error.data(), error.size(), "%s: ", what);
    size_t at = std::min(static_cast<size_t>(std::max(n, 0)), error.size() - 1);
    Printable(error.data() + at, error.size() - at, name ? name : "", SIZE_MAX);
}

uint16_t WordCheck(const uint8_t* data, size_t size) {
    uint16_t x = 0;
    for (size_t i = 0; i < size; i += 2)
        x ^= static_cast<uint16_t>(data[i] << 8 | (i + 1 < size ? data[i + 1] : 0));
    return x;
}

enum class Fault { None, Checksum, Damaged };

// RLEN: a byte c in 1..127 is followed by c literal bytes; c in 0x81..0xFF by one byte
// repeated 256 - c times. Fills exactly `rawSize` bytes from `in`, or fails.
bool Rlen(const uint8_t* in, size_t size, uint8_t* out, size_t rawSize) {
    size_t i = 0, o = 0;
    while (o < rawSize) {
        if (i >= size) return false;
        const uint8_t c = in[i++];
        if (c >= 1 && c <= 127) {
            if (size - i < c || rawSize - o < c) return false;
            std::memcpy(out + o, in + i, c);
            i += c;
            o += c;
        } else if (c >= 0x81) {
            const size_t n = 256u - c;
            if (i >= size || rawSize - o < n) return false;
            std::memset(out + o, in[i++], n);
            o += n;
        } else {
            return false;
        }
    }
    return true;
}

// Walks the chunks after the header into out (rawSize bytes).
Fault Chunks(std::span<const uint8_t> file, bool longHeaders, std::vector<uint8_t>& out) {
    const size_t headerSize = longHeaders ? 12 : 8;
    size_t at = kHeaderSize, filled = 0;
    for (;;) {
        if (file.size() - at < headerSize) return Fault::Damaged;
        const uint8_t* h = file.data() + at;
        uint8_t check = 0;
        for (size_t i = 0; i < headerSize; ++i) check ^= h[i];
        if (check != 0) return Fault::Checksum;
        const uint32_t packed = longHeaders ? BE32(h + 4) : BE16(h + 4);
        const uint32_t raw = longHeaders ? BE32(h + 8) : BE16(h + 6);
        if (h[0] == kChunkEnd) return filled == out.size() ? Fault::None : Fault::Damaged;
        const size_t dataAt = at + headerSize;
        if (file.size() - dataAt < packed || out.size() - filled < raw) return Fault::Damaged;
        const uint8_t* data = file.data() + dataAt;
        if (WordCheck(data, packed) != BE16(h + 2)) return Fault::Checksum;
        if (h[0] == kChunkStored) {
            if (packed != raw) return Fault::Damaged;
            std::memcpy(out.data() + filled, data, raw);
        } else if (h[0] != kChunkPacked || !Rlen(data, packed, out.data() + filled, raw)) {
            return Fault::Damaged;
        }
        filled += raw;
        at = dataAt + packed;
        at += (4 - (headerSize + packed) % 4) % 4;
        if (at > file.size()) return Fault::Damaged;
    }
}

} // namespace

bool Available() noexcept { return true; }

bool IsPacked(std::span<const uint8_t> image) noexcept {
    return image.size() >= 4 && std::memcmp(image.data(), "XPKF", 4) == 0;
}

size_t MaxRawSize() noexcept { return kMaxRaw; }

bool Unpack(std::span<const uint8_t> image, const char* name, std::vector<uint8_t>& out,
            std::span<char> error) noexcept {
    out.clear();
    if (!IsPacked(image)) {
        SetError(error, "not an XPK file", name);
        return false;
    }
    const uint8_t* p = image.data();
    if (image.size() < kHeaderSize || uint64_t{BE32(p + 4)} + 8 > image.size()) {
        SetError(error, "XPK file truncated", name);
        return false;
    }
    if (p[32] & kFlagPassword) {
        SetError(error, "XPK file needs a password", name);
        return false;
    }
    const uint32_t rawSize = BE32(p + 12);
    if (rawSize == 0 || rawSize > MaxRawSize()) {
        char what[64];
        std::snprintf(what, sizeof what, "XPK plain size %u not in 1..%zu", rawSize, MaxRawSize());
        SetError(error, what, name);
        return false;
    }
    if (std::memcmp(p + 8, "RLEN", 4) != 0) {
        char id[5];
        Printable(id, sizeof id, reinterpret_cast<const char*>(p + 8), 4);
        char what[64];
        std::snprintf(what, sizeof what, "XPK sub-packer %s unknown", id);
        SetError(error, what, name);
        return false;
    }
    uint8_t check = 0;
    for (size_t i = 0; i < kHeaderSize; ++i) check ^= p[i];
    if (check != 0) {
        SetError(error, "XPK checksum error", name);
        return false;
    }
    if (p[32] & kFlagExtended) {
        SetError(error, "XPK file damaged", name);
        return false;
    }
    try {
        out.assign(rawSize, 0);
    } catch (const std::bad_alloc&) {
        SetError(error, "XPK out of memory", name);
        return false;
    }
    const Fault fault = Chunks(image.first(BE32(p + 4) + 8), (p[32] & kFlagLongHeaders) != 0, out);
    const bool headMatches = std::memcmp(out.data(), p + 16, std::min<size_t>(rawSize, 16)) == 0;
    if (fault == Fault::None && headMatches) return true;
    SetError(error, fault == Fault::Checksum ? "XPK checksum error" : "XPK data damaged", name);
    out.clear();
    return false;
}

} // namespace zelt::xpk
