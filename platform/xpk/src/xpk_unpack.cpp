// XPK unpacking on libancient. libancient reports every fault as an exception with no text of
// its own, so the header is checked here first for the faults a user can act on (a cut-off
// file, a plain length out of range, a password, an unknown sub-packer) and the exception type
// names the rest.
#include "zelt/platform/xpk.h"

#include "zelt/bytes.h"

#include <ancient/ancient.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace zelt::xpk {
namespace {

constexpr size_t kHeaderSize = 36;
constexpr uint8_t kFlagPassword = 0x02;

using zelt_io::GetBE32;

// Copies `text` with control characters shown as '?', so that a name taken from a data file
// cannot send terminal commands.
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

// Whether libancient knows a sub-packer: a one-chunk stored file with that id unpacks only
// when it does (the decoder rejects unknown ids even when no chunk needs them).
bool PackerKnown(const uint8_t* id) {
    uint8_t probe[56] = {'X', 'P', 'K', 'F', 0, 0, 0, 48};
    std::memcpy(probe + 8, id, 4);
    probe[15] = 4; // plain length
    probe[36 + 5] = 4;
    probe[36 + 7] = 4; // stored chunk: type 0, lengths 4 and 4, data check 0 over zero bytes
    probe[48] = 15;
    probe[49] = 15; // end chunk
    uint8_t check = 0;
    for (size_t i = 0; i < kHeaderSize; ++i) check ^= probe[i];
    probe[33] = check;
    try {
        ancient::Decompressor d(probe, sizeof probe, true, true);
        return d.decompress(true).size() == 4;
    } catch (...) {
        return false;
    }
}

} // namespace

bool Available() noexcept {
    static const bool available = PackerKnown(reinterpret_cast<const uint8_t*>("NONE"));
    return available;
}

bool IsPacked(std::span<const uint8_t> image) noexcept {
    return image.size() >= 4 && std::memcmp(image.data(), "XPKF", 4) == 0;
}

size_t MaxRawSize() noexcept { return ancient::Decompressor::getMaxRawSize(); }

bool Unpack(std::span<const uint8_t> image, const char* name, std::vector<uint8_t>& out,
            std::span<char> error) noexcept {
    out.clear();
    if (!IsPacked(image)) {
        SetError(error, "not an XPK file", name);
        return false;
    }
    const uint8_t* p = image.data();
    if (image.size() < kHeaderSize || uint64_t{GetBE32(p + 4)} + 8 > image.size()) {
        SetError(error, "XPK file truncated", name);
        return false;
    }
    if (p[32] & kFlagPassword) {
        SetError(error, "XPK file needs a password", name);
        return false;
    }
    uint32_t rawSize = GetBE32(p + 12);
    if (rawSize == 0 || rawSize > MaxRawSize()) {
        char what[64];
        std::snprintf(what, sizeof what, "XPK plain size %u not in 1..%zu", rawSize, MaxRawSize());
        SetError(error, what, name);
        return false;
    }
    try {
        ancient::Decompressor d(p, image.size(), true, true);
        std::vector<uint8_t> raw = d.decompress(true);
        if (raw.size() != rawSize) {
            SetError(error, "XPK data damaged", name);
            return false;
        }
        out = std::move(raw);
        return true;
    } catch (const ancient::VerificationError&) {
        SetError(error, "XPK checksum error", name);
    } catch (const ancient::InvalidFormatError&) {
        if (PackerKnown(p + 8)) {
            SetError(error, "XPK file damaged", name);
        } else {
            char id[5];
            Printable(id, sizeof id, reinterpret_cast<const char*>(p + 8), 4);
            char what[64];
            std::snprintf(what, sizeof what, "XPK sub-packer %s unknown", id);
            SetError(error, what, name);
        }
    } catch (const ancient::DecompressionError&) {
        SetError(error, "XPK data damaged", name);
    } catch (const std::bad_alloc&) {
        SetError(error, "XPK out of memory", name);
    } catch (...) {
        SetError(error, "XPK unpack failed", name);
    }
    out.clear();
    return false;
}

} // namespace zelt::xpk
