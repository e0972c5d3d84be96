// IFF ILBM picture reader: BMHD and BODY chunks, uncompressed or ByteRun1, planar rows turned
// into chunky pens. Every other chunk (CMAP included) is skipped.
//
// The reader takes nothing on trust beyond what it can check: a picture is not accepted when
// the FORM is not "ILBM", a chunk header or chunk passes the end of the FORM or of the bytes
// available, the BMHD is shorter than 20 bytes or comes after the BODY, the picture is empty,
// larger than ZELT_MAP_MAXPIXELS, has 0 or more than 8 planes or a compression other than 0 and
// 1, or when a BODY cannot hold the rows the header promises. A ByteRun1 run or literal must end
// within its plane row. Nothing sized by the file is allocated before these checks. Reading
// stops at the first BODY; the pad byte of a final odd chunk may be missing.
#include "texture_private.h"

#include <cstdio>
#include <cstring>

namespace zelt_texture {

bool OpenFileSource(Source& src, const char* name) {
    src = Source{};
    std::FILE* f = zelt_io::OpenRegularFile(name);
    if (!f) return false;
    long len = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) len = std::ftell(f);
    if (len < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    src.file = f;
    src.size = static_cast<uint64_t>(len);
    return true;
}

void CloseSource(Source& src) {
    if (src.file) std::fclose(src.file);
    src.file = nullptr;
}

namespace {

struct Header {
    uint32_t width = 0, height = 0;
    uint32_t planes = 0, masking = 0, compression = 0;
    uint32_t rowBytes = 0; // bytes of one plane row, padded to 16 pixels
};

constexpr uint32_t kMaskPlane = 1; // masking: a mask plane follows the picture planes

bool CheckHeader(const Header& h) {
    if (h.width == 0 || h.height == 0) return false;
    if (uint64_t{h.width} * h.height > ZELT_MAP_MAXPIXELS) return false;
    if (h.planes == 0 || h.planes > 8) return false;
    return h.compression <= 1;
}

// Reads one plane row of `rowBytes` bytes from at most `*left` bytes of the BODY.
bool ReadPlaneRow(Source& src, uint64_t* left, uint8_t* row, uint32_t rowBytes, uint32_t cmp) {
    if (cmp == 0) {
        if (*left < rowBytes) return false;
        *left -= rowBytes;
        return src.Read(row, rowBytes);
    }
    uint32_t done = 0;
    while (done < rowBytes) {
        uint8_t c = 0;
        if (*left < 2 || !src.Read(&c, 1)) return false;
        *left -= 1;
        const int32_t n = static_cast<int8_t>(c);
        if (n >= 0) { // literal of n + 1 bytes
            const uint32_t count = static_cast<uint32_t>(n) + 1;
            if (count > rowBytes - done || *left < count) return false;
            if (!src.Read(row + done, count)) return false;
            *left -= count;
            done += count;
        } else { // run: the next byte 1 - n times (-128 gives 129)
            const uint32_t count = static_cast<uint32_t>(1 - n);
            uint8_t v = 0;
            if (count > rowBytes - done || !src.Read(&v, 1)) return false;
            *left -= 1;
            std::memset(row + done, v, count);
            done += count;
        }
    }
    return true;
}

IffResult DecodeBody(Source& src, const Header& h, uint64_t bodySize, uint8_t** picture) {
    const uint32_t stored = h.planes + (h.masking == kMaskPlane ? 1 : 0);
    const uint64_t rows = uint64_t{h.height} * stored;
    // Smallest BODY that can hold every row: ByteRun1 makes at most 129 bytes of 2.
    const uint64_t perRow =
        h.compression == 0 ? h.rowBytes : 2 * ((uint64_t{h.rowBytes} + 128) / 129);
    if (bodySize < rows * perRow) return IffResult::NotAccepted;

    const size_t w = h.width, rb = h.rowBytes;
    auto* pic = static_cast<uint8_t*>(ZELT_AllocVec(w * h.height, ZELT_MEMF_ANY));
    // 8 plane rows, the mask row, then the chunky row of 8 * rowBytes pens.
    auto* scratch = static_cast<uint8_t*>(ZELT_AllocVec(9 * rb + 8 * rb, ZELT_MEMF_CLEAR));
    if (!pic || !scratch) {
        ZELT_FreeVec(pic);
        ZELT_FreeVec(scratch);
        return IffResult::NoMemory;
    }
    uint8_t* planes = scratch;
    uint8_t* mask = scratch + 8 * rb;
    uint8_t* chunky = scratch + 9 * rb;

    uint64_t left = bodySize;
    for (uint32_t y = 0; y < h.height; ++y) {
        bool ok = true;
        for (uint32_t p = 0; p < h.planes && ok; ++p)
            ok = ReadPlaneRow(src, &left, planes + p * rb, h.rowBytes, h.compression);
        if (ok && h.masking == kMaskPlane)
            ok = ReadPlaneRow(src, &left, mask, h.rowBytes, h.compression);
        if (!ok) {
            ZELT_FreeVec(pic);
            ZELT_FreeVec(scratch);
            return IffResult::NotAccepted;
        }
        p2c_line(planes, chunky, static_cast<int32_t>(h.rowBytes));
        std::memcpy(pic + y * w, chunky, w);
    }
    ZELT_FreeVec(scratch);
    *picture = pic;
    return IffResult::Picture;
}

} // namespace

IffResult ReadILBM(Source& src, uint8_t** picture, int32_t* width, int32_t* height) {
    *picture = nullptr;
    zelt_io::IffWalker w;
    if (!zelt_io::IffOpen(w, src, Id("ILBM"))) return IffResult::NotAccepted;
    Header h;
    bool haveHeader = false;
    while (zelt_io::IffNext(w) == zelt_io::IffStep::Chunk) {
        if (w.id == Id("BMHD")) {
            uint8_t b[20];
            if (w.size < 20 || !src.Read(b, 20)) return IffResult::NotAccepted;
            h.width = GetBE16(b);
            h.height = GetBE16(b + 2);
            h.planes = b[8];
            h.masking = b[9];
            h.compression = b[10];
            h.rowBytes = ((h.width + 15) >> 4) * 2;
            if (!CheckHeader(h)) return IffResult::NotAccepted;
            haveHeader = true;
        } else if (w.id == Id("BODY")) {
            if (!haveHeader) return IffResult::NotAccepted;
            const IffResult r = DecodeBody(src, h, w.size, picture);
            if (r == IffResult::Picture) {
                *width = static_cast<int32_t>(h.width);
                *height = static_cast<int32_t>(h.height);
            }
            return r;
        }
    }
    return IffResult::NotAccepted; // no BODY, or a chunk past the FORM or the bytes available
}

} // namespace zelt_texture

uint8_t* ZELT_LoadMapIFF(const char* name, const uint8_t* data, int32_t* width, int32_t* height,
                         size_t size) {
    using namespace zelt_texture;
    Source src;
    if (name) {
        if (!OpenFileSource(src, name)) return nullptr;
    } else if (data) {
        src.mem = data;
        src.size = size == ZELT_SIZE_UNKNOWN ? UINT64_MAX : size;
    } else {
        return nullptr;
    }
    uint8_t* picture = nullptr;
    int32_t w = 0, h = 0;
    const IffResult r = ReadILBM(src, &picture, &w, &h);
    CloseSource(src);
    if (r != IffResult::Picture) return nullptr;
    if (width) *width = w;
    if (height) *height = h;
    return picture;
}
