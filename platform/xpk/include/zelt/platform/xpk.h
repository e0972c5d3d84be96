// Stand-in for the XPK decompression library: turns an XPK-packed file image ("XPKF") into its
// plain contents with libancient, or into one line of error text. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelt::xpk {

// True when the decoder unpacks XPK files (checked once by unpacking a tiny stored file).
bool Available() noexcept;

// True when the image starts with the XPK container magic "XPKF". Only these files are
// unpacked; everything else (including formats libancient also knows) loads as it is.
bool IsPacked(std::span<const uint8_t> image) noexcept;

// Largest plain length the decoder accepts, in bytes.
size_t MaxRawSize() noexcept;

// Unpacks an XPK image into `out` (replacing its contents) and returns true. On failure returns
// false, leaves `out` empty and writes one line (no newline, 0-terminated, cut to fit) into
// `error`, naming the fault and `name` (used in the text only; null reads as "").
bool Unpack(std::span<const uint8_t> image, const char* name, std::vector<uint8_t>& out,
            std::span<char> error) noexcept;

} // namespace zelt::xpk
