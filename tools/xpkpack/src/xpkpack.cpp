// XPK container writer with RLEN and stored chunks.
#include "zelt/xpkpack.h"

#include "zelt/bytes.h"

#include <algorithm>
#include <stdexcept>

namespace xpkpack {
namespace {

// Layout as PackXpk fills it: 0 "XPKF", 4 file length, 8 "RLEN", 12 plain length, 16 the first 16
// plain bytes, 32 flags, 33 check byte. Bytes 34 and 35 stay 0.
constexpr size_t kHeaderSize = 36;
constexpr uint8_t kChunkStored = 0;
constexpr uint8_t kChunkPacked = 1;
constexpr uint8_t kChunkEnd = 15;
constexpr uint8_t kFlagLongHeaders = 0x01;

// Keeps only the low 16 bits, so PackXpk has to refuse lengths above 0xFFFF before a short header
// is written.
void PutBE16(std::vector<uint8_t>& out, uint32_t v) {
    zelt_io::AppendBE16(out, static_cast<uint16_t>(v));
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) { zelt_io::AppendBE32(out, v); }

// Overwrites four bytes that must already be in `out`; it does not grow the vector.
void SetBE32(std::vector<uint8_t>& out, size_t at, uint32_t v) { zelt_io::PutBE32(&out[at], v); }

// XOR of the data as big-endian 16-bit words, an odd last byte taken as the high half.
uint16_t WordCheck(std::span<const uint8_t> data) {
    uint16_t x = 0;
    // The bytes 12 34 56 give 0x1234 ^ 0x5600 = 0x4434. Zero padding after the data would not
    // change the result.
    for (size_t i = 0; i < data.size(); i += 2) {
        const uint8_t word[2] = {data[i], i + 1 < data.size() ? data[i + 1] : uint8_t{0}};
        x ^= zelt_io::GetBE16(word);
    }
    return x;
}

// Appends a chunk: header with its check byte (the XOR of the header bytes is 0), then the
// data zero-padded to a multiple of 4.
void PutChunk(std::vector<uint8_t>& out, uint8_t type, std::span<const uint8_t> data,
              uint32_t rawLength, bool longHeaders) {
    size_t start = out.size();
    out.push_back(type);
    // Holds the check byte's place. As it is 0, the XOR below can run over the whole header
    // without skipping it.
    out.push_back(0);
    PutBE16(out, WordCheck(data));
    // The length leaves out the padding: 5 data bytes are recorded as 5, though 3 zero bytes
    // follow them.
    uint32_t packed = static_cast<uint32_t>(data.size());
    if (longHeaders) {
        PutBE32(out, packed);
        PutBE32(out, rawLength);
    } else {
        PutBE16(out, packed);
        PutBE16(out, rawLength);
    }
    uint8_t check = 0;
    for (size_t i = start; i < out.size(); ++i) check ^= out[i];
    out[start + 1] = check;
    out.insert(out.end(), data.begin(), data.end());
    while ((out.size() - start) % 4 != 0) out.push_back(0);
}

} // namespace

std::vector<uint8_t> RlenEncode(std::span<const uint8_t> raw) {
    std::vector<uint8_t> out;
    // Room for input without runs, which needs one count byte for every 127 literals.
    out.reserve(raw.size() + raw.size() / 127 + 1);
    size_t literalStart = 0; // first byte not yet written
    auto flushLiterals = [&](size_t end) {
        // Longer stretches are split to fit the count byte: 300 literals become blocks of 127, 127
        // and 46.
        while (literalStart < end) {
            size_t n = std::min<size_t>(end - literalStart, 127);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(literalStart),
                       raw.begin() + static_cast<ptrdiff_t>(literalStart + n));
            literalStart += n;
        }
    };
    size_t i = 0;
    while (i < raw.size()) {
        size_t run = 1;
        while (i + run < raw.size() && run < 127 && raw[i + run] == raw[i]) ++run;
        // A run of 3 or more is cheaper as a repeat than inside a literal block.
        if (run >= 3) {
            flushLiterals(i);
            // The run is 3..127 here, so this byte is 0x81..0xFD and cannot be mistaken for a
            // literal count. "AAAAB" becomes FC 41 01 42. A longer run is split: 200 equal bytes
            // give repeats of 127 and 73.
            out.push_back(static_cast<uint8_t>(256 - run));
            out.push_back(raw[i]);
            i += run;
            literalStart = i;
        } else {
            // `literalStart` stays behind, so a run of one or two joins the literals still waiting
            // to be written.
            i += run;
        }
    }
    flushLiterals(raw.size());
    return out;
}

std::vector<uint8_t> PackXpk(std::span<const uint8_t> raw, const Options& options) {
    if (raw.empty()) throw std::invalid_argument("xpkpack: nothing to pack");
    if (options.chunkSize == 0 || options.chunkSize % 4 != 0)
        throw std::invalid_argument("xpkpack: chunk size must be a positive multiple of 4");
    if (raw.size() > UINT32_MAX - kHeaderSize)
        throw std::invalid_argument("xpkpack: data too large for a 32-bit length");
    uint32_t lengthLimit = options.longHeaders ? UINT32_MAX : 0xFFFF;
    // With short headers the largest chunk size that passes is 65532, the last multiple of 4 below
    // 64 KiB.
    if (options.chunkSize > lengthLimit)
        throw std::invalid_argument("xpkpack: chunk size does not fit short chunk headers");

    std::vector<uint8_t> out(kHeaderSize, 0);
    std::copy_n("XPKF", 4, out.begin());
    std::copy_n("RLEN", 4, out.begin() + 8);
    SetBE32(out, 12, static_cast<uint32_t>(raw.size()));
    // Input shorter than 16 bytes leaves the rest of this field zero.
    std::copy_n(raw.begin(), std::min<size_t>(raw.size(), 16), out.begin() + 16);
    out[32] = options.longHeaders ? kFlagLongHeaders : 0;

    for (size_t at = 0; at < raw.size(); at += options.chunkSize) {
        auto piece = raw.subspan(at, std::min<size_t>(options.chunkSize, raw.size() - at));
        uint32_t rawLength = static_cast<uint32_t>(piece.size());
        if (options.kind == ChunkKind::Stored) {
            PutChunk(out, kChunkStored, piece, rawLength, options.longHeaders);
            continue;
        }
        std::vector<uint8_t> packed = RlenEncode(piece);
        if (options.kind == ChunkKind::Smaller && packed.size() >= piece.size()) {
            PutChunk(out, kChunkStored, piece, rawLength, options.longHeaders);
            continue;
        }
        // Only ChunkKind::Rlen can get here with too much: 65532 bytes without runs grow by 516
        // count bytes to 66048, above 0xFFFF. With Smaller, the packed data is already shorter
        // than a chunk that fits.
        if (packed.size() > lengthLimit)
            throw std::invalid_argument("xpkpack: packed chunk does not fit short chunk headers");
        PutChunk(out, kChunkPacked, packed, rawLength, options.longHeaders);
    }
    // The end marker is a header without data, so both its lengths and its word check are 0.
    PutChunk(out, kChunkEnd, {}, 0, options.longHeaders);
    if (out.size() - 8 > UINT32_MAX) throw std::invalid_argument("xpkpack: file too large");

    // The length does not count the first 8 bytes, the "XPKF" mark and this field. It has to be
    // set before the check byte, which covers it.
    SetBE32(out, 4, static_cast<uint32_t>(out.size() - 8));
    uint8_t check = 0;
    for (size_t i = 0; i < kHeaderSize; ++i) check ^= out[i];
    // Byte 33 was still 0 during the sum, so the XOR of all 36 header bytes is now 0, as in the
    // chunk headers.
    out[33] = check;
    return out;
}

} // namespace xpkpack
