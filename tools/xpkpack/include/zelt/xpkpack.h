// XPK writer: packs a block of bytes into an XPK container ("XPKF") whose sub-packer is RLEN,
// the simple run-length packer. Each chunk is either RLEN-packed or stored as it is; chunk
// headers are short (16-bit lengths) or long (32-bit lengths). The result is read by every XPK
// decoder, including libancient and the players that open packed modules.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xpkpack {

enum class ChunkKind {
    Stored,  // every chunk stored
    Rlen,    // every chunk RLEN-packed, even when that makes it longer
    Smaller, // each chunk packed, or stored when packing does not make it shorter
};

struct Options {
    uint32_t chunkSize = 32768; // plain bytes per chunk (the last may be shorter); multiple of 4
    bool longHeaders = false;   // 32-bit chunk lengths; short headers need chunks below 64 KiB
    ChunkKind kind = ChunkKind::Smaller;
};

// RLEN encoding of `raw`: a byte c in 1..127 is followed by c literal bytes; a byte c in
// 0x81..0xFF is followed by one byte repeated 256 - c times (2..127 times).
std::vector<uint8_t> RlenEncode(std::span<const uint8_t> raw);

// The XPK file holding `raw`. Throws std::invalid_argument for empty input, a chunk size that
// is 0 or not a multiple of 4, or a chunk that does not fit its header's length fields.
std::vector<uint8_t> PackXpk(std::span<const uint8_t> raw, const Options& options = {});

} // namespace xpkpack
