// The ILBM reader against pictures written by netpbm's ppmtoilbm, hand-built ByteRun1 streams,
// and a table of malformed files.
#include "files.h"
#include "iff.h"
#include "netpbm.h"
#include "scratch.h"
#include "zelt/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using iff::Bytes;

namespace {

// The reader's result as a vector (and its size), from memory with the length given.
struct Pic {
    std::vector<uint8_t> pens;
    int32_t w = -1, h = -1;
    bool ok = false;
};

Pic FromMemory(const Bytes& b) {
    Pic p;
    uint8_t* r = ZELT_LoadMapIFF(nullptr, b.data(), &p.w, &p.h, b.size());
    if (r) {
        p.ok = true;
        p.pens.assign(r, r + static_cast<size_t>(p.w) * p.h);
        ZELT_FreeVec(r);
    }
    return p;
}

Pic FromFile(const std::filesystem::path& path) {
    Pic p;
    uint8_t* r = ZELT_LoadMapIFF(path.c_str(), nullptr, &p.w, &p.h);
    if (r) {
        p.ok = true;
        p.pens.assign(r, r + static_cast<size_t>(p.w) * p.h);
        ZELT_FreeVec(r);
    }
    return p;
}

} // namespace

TEST(P2C, EightPlaneBytesBecomeEightPens) {
    std::mt19937 rng(7);
    for (int n = 0; n < 5000; ++n) {
        uint8_t in[8], out[8];
        for (uint8_t& b : in)
            b = static_cast<uint8_t>(n < 64 ? (n % 8 == &b - in ? 1u << (n / 8) : 0u) : rng());
        p2c_8(in, out);
        for (int k = 0; k < 8; ++k) {
            uint32_t pen = 0;
            for (int j = 0; j < 8; ++j) pen |= ((in[j] >> (7 - k)) & 1u) << j;
            ASSERT_EQ(out[k], pen) << "case " << n << " pixel " << k;
        }
    }
    // A line: byte column c of every plane makes pens 8c .. 8c + 7.
    uint8_t planes[8 * 3] = {};
    planes[0 * 3 + 2] = 0x01; // plane 0, column 2, last pixel
    planes[7 * 3 + 0] = 0x80; // plane 7, column 0, first pixel
    uint8_t line[24];
    p2c_line(planes, line, 3);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(line[i], i == 0 ? 0x80 : i == 23 ? 0x01 : 0) << i;
}

struct NetpbmCase {
    int planes, w, h;
    bool compress, mask;
};

void PrintTo(const NetpbmCase& c, std::ostream* os) {
    *os << c.planes << " planes, " << c.w << " x " << c.h << (c.compress ? ", ByteRun1" : "")
        << (c.mask ? ", mask plane" : "");
}

class NetpbmIlbm : public ::testing::TestWithParam<NetpbmCase> {};

// ppmtoilbm writes the picture; the reader's pens, looked up in the file's own CMAP, must give
// the source colours back.
TEST_P(NetpbmIlbm, PensThroughTheColourMapGiveTheSourcePicture) {
    if (!netpbm::Have()) GTEST_SKIP() << "ppmtoilbm (netpbm) is not installed";
    const NetpbmCase c = GetParam();
    const int colours = 1 << c.planes;
    std::vector<uint32_t> px(static_cast<size_t>(c.w) * c.h);
    std::vector<int> maskBits(px.size());
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const uint32_t k = static_cast<uint32_t>(x * 7 + y * 13 + x * y) % colours;
            px[static_cast<size_t>(y) * c.w + x] = k << 16 | (255 - k) << 8 | ((k * 53) & 255);
            maskBits[static_cast<size_t>(y) * c.w + x] = (x + 2 * y) % 3 == 0;
        }
    const std::string stem = "np" + std::to_string(c.planes) + "_" + std::to_string(c.w) +
                             (c.compress ? "c" : "u") + (c.mask ? "m" : "");
    const auto ppm = zelt_test::Scratch(stem + ".ppm"), pbm = zelt_test::Scratch(stem + ".pbm"),
               ilbm = zelt_test::Scratch(stem + ".ilbm");
    netpbm::WritePpm(ppm, c.w, c.h, px);
    std::string args = "-maxplanes 8 -fixplanes " + std::to_string(c.planes) +
                       (c.compress ? " -compress" : " -nocompress");
    if (c.mask) {
        netpbm::WritePbm(pbm, c.w, c.h, maskBits);
        args += " -mmethod maskplane -maskfile '" + pbm.string() + "'";
    }
    ASSERT_TRUE(netpbm::PpmToIlbm(args, ppm, ilbm));
    const Bytes file = zelt_test::ReadBytes(ilbm);
    ASSERT_GT(file.size(), 40u);
    ASSERT_EQ(file[8 + 12 + 8], c.planes); // BMHD planes, as asked
    ASSERT_EQ(file[8 + 12 + 9], c.mask ? 1 : 0);
    ASSERT_EQ(file[8 + 12 + 10], c.compress ? 1 : 0);
    const std::vector<uint32_t> cmap = iff::Cmap(file);
    ASSERT_FALSE(cmap.empty());

    for (const Pic& p : {FromMemory(file), FromFile(ilbm)}) {
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.w, c.w);
        ASSERT_EQ(p.h, c.h);
        for (size_t i = 0; i < px.size(); ++i) {
            ASSERT_LT(p.pens[i], colours) << "pixel " << i;
            ASSERT_LT(p.pens[i], cmap.size()) << "pixel " << i;
            ASSERT_EQ(cmap[p.pens[i]], px[i]) << "pixel " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlanesWidthsCompression, NetpbmIlbm,
    ::testing::Values(NetpbmCase{1, 1, 3, true, false}, NetpbmCase{1, 17, 4, false, false},
                      NetpbmCase{2, 37, 5, true, true}, NetpbmCase{3, 16, 6, false, false},
                      NetpbmCase{4, 33, 7, true, false}, NetpbmCase{5, 50, 9, false, true},
                      NetpbmCase{5, 50, 9, true, false}, NetpbmCase{6, 71, 8, true, true},
                      NetpbmCase{7, 100, 6, false, false}, NetpbmCase{8, 129, 5, true, false},
                      NetpbmCase{8, 255, 3, false, true}, NetpbmCase{8, 300, 4, true, true}),
    // For example "Planes5_50x9_ByteRun1" or "Planes2_37x5_ByteRun1_Mask".
    [](const ::testing::TestParamInfo<NetpbmCase>& p) {
        const NetpbmCase& c = p.param;
        return "Planes" + std::to_string(c.planes) + "_" + std::to_string(c.w) + "x" +
               std::to_string(c.h) + (c.compress ? "_ByteRun1" : "") + (c.mask ? "_Mask" : "");
    });

// Many colours make ppmtoilbm write a 24-plane picture, which this reader does not take.
TEST(NetpbmIlbmDeep, TwentyFourPlanesAreRefused) {
    if (!netpbm::Have()) GTEST_SKIP() << "ppmtoilbm (netpbm) is not installed";
    std::vector<uint32_t> px(40 * 10);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 40503u) & 0xFFFFFF;
    const auto ppm = zelt_test::Scratch("deep.ppm"), ilbm = zelt_test::Scratch("deep.ilbm");
    netpbm::WritePpm(ppm, 40, 10, px);
    ASSERT_TRUE(netpbm::PpmToIlbm("-maxplanes 8 -24if", ppm, ilbm));
    const Bytes file = zelt_test::ReadBytes(ilbm);
    ASSERT_GT(file.size(), 40u);
    ASSERT_EQ(file[8 + 12 + 8], 24);
    EXPECT_FALSE(FromMemory(file).ok);
}

// Control bytes of ByteRun1: n >= 0 copies n + 1 bytes, n < 0 repeats the next byte 1 - n
// times, -128 included (129 copies).
TEST(ByteRun1, ControlBytes) {
    // One plane, 1040 pixels: 130 bytes a row. Row 0: 0x80 0xAA (129 x 0xAA), 0x00 0x55.
    // Row 1: 0xFF 0x0F (2 x 0x0F), 0x7F + 128 literal bytes.
    Bytes body = {0x80, 0xAA, 0x00, 0x55, 0xFF, 0x0F, 0x7F};
    for (int i = 0; i < 128; ++i) body.push_back(static_cast<uint8_t>(i));
    const Bytes f = iff::Form(
        "ILBM", {iff::Chunk("BMHD", iff::Bmhd(1040, 2, 1, 0, 1)), iff::Chunk("BODY", body)});
    const Pic p = FromMemory(f);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.w, 1040);
    std::vector<uint8_t> row0(130, 0xAA), row1 = {0x0F, 0x0F};
    row0[129] = 0x55;
    for (int i = 0; i < 128; ++i) row1.push_back(static_cast<uint8_t>(i));
    for (int x = 0; x < 1040; ++x) {
        ASSERT_EQ(p.pens[x], (row0[x / 8] >> (7 - x % 8)) & 1) << x;
        ASSERT_EQ(p.pens[1040 + x], (row1[x / 8] >> (7 - x % 8)) & 1) << x;
    }
}

// Planes above the picture's count are zero, and a stored mask plane is skipped, whatever it
// holds.
TEST(IlbmLayout, FivePlanesAndAMaskPlane) {
    // 16 pixels, 1 row, 5 planes + mask, uncompressed: plane p = 0xFF 0x00 for p even, else
    // 0x0F 0xF0; mask = 0xFF 0xFF.
    Bytes body;
    for (int p = 0; p < 5; ++p) {
        body.push_back(p % 2 ? 0x0F : 0xFF);
        body.push_back(p % 2 ? 0xF0 : 0x00);
    }
    body.push_back(0xFF);
    body.push_back(0xFF);
    const Bytes f =
        iff::Form("ILBM", {iff::Chunk("BMHD", iff::Bmhd(16, 1, 5, 1, 0)),
                           iff::Chunk("CMAP", Bytes(9, 0x33)), iff::Chunk("BODY", body)});
    const Pic p = FromMemory(f);
    ASSERT_TRUE(p.ok);
    for (int x = 0; x < 16; ++x) {
        const uint32_t even = x < 8, odd = x >= 4 && x < 12;
        EXPECT_EQ(p.pens[x], even * 0b10101 + odd * 0b01010) << x;
        EXPECT_LT(p.pens[x], 32);
    }
}

namespace {

Bytes Bm(uint32_t w, uint32_t h, uint32_t planes, uint32_t mask, uint32_t cmp) {
    return iff::Chunk("BMHD", iff::Bmhd(w, h, planes, mask, cmp));
}

struct Malformed {
    const char* what;
    Bytes file;
    bool rawWhenPadded = true; // false: padding the image supplies the missing bytes
};

std::vector<Malformed> MalformedFiles() {
    const Bytes good = {0x00, 0xF0, 0x00, 0x0F}; // 2 rows of one 16-pixel plane
    std::vector<Malformed> m;
    m.push_back({"empty", {}});
    m.push_back({"short header", Bytes{'F', 'O', 'R', 'M', 0, 0}});
    m.push_back({"not a FORM", iff::Form("ILBM", {Bm(16, 2, 1, 0, 0), iff::Chunk("BODY", good)})});
    m.back().file[0] = 'X';
    m.push_back(
        {"form type not ILBM", iff::Form("PBM ", {Bm(16, 2, 1, 0, 0), iff::Chunk("BODY", good)})});
    m.push_back({"FORM size below 4", iff::Form("ILBM", {}, 2)});
    m.push_back({"no BODY", iff::Form("ILBM", {Bm(16, 2, 1, 0, 0)})});
    m.push_back(
        {"BODY before BMHD", iff::Form("ILBM", {iff::Chunk("BODY", good), Bm(16, 2, 1, 0, 0)})});
    m.push_back({"BMHD of 18 bytes",
                 iff::Form("ILBM", {iff::Chunk("BMHD", Bytes(18, 1)), iff::Chunk("BODY", good)})});
    m.push_back(
        {"9 planes", iff::Form("ILBM", {Bm(16, 2, 9, 0, 0), iff::Chunk("BODY", Bytes(36))})});
    m.push_back({"0 planes", iff::Form("ILBM", {Bm(16, 2, 0, 0, 0), iff::Chunk("BODY", good)})});
    m.push_back(
        {"compression 2", iff::Form("ILBM", {Bm(16, 2, 1, 0, 2), iff::Chunk("BODY", good)})});
    m.push_back({"width 0", iff::Form("ILBM", {Bm(0, 2, 1, 0, 0), iff::Chunk("BODY", good)})});
    m.push_back({"65535 x 65535 pixels",
                 iff::Form("ILBM", {Bm(65535, 65535, 1, 0, 1), iff::Chunk("BODY", good)})});
    m.push_back({"16385 x 16384 pixels",
                 iff::Form("ILBM", {Bm(16385, 16384, 8, 0, 1), iff::Chunk("BODY", good)})});
    m.push_back({"uncompressed BODY too short",
                 iff::Form("ILBM", {Bm(16, 3, 1, 0, 0), iff::Chunk("BODY", good)})});
    m.push_back(
        {"mask plane missing", iff::Form("ILBM", {Bm(16, 2, 1, 1, 0), iff::Chunk("BODY", good)})});
    m.push_back(
        {"huge picture from a tiny ByteRun1 BODY",
         iff::Form("ILBM", {Bm(16384, 16384, 8, 0, 1), iff::Chunk("BODY", Bytes{0x81, 0})})});
    m.push_back({"ByteRun1 literal past the row end",
                 iff::Form("ILBM", {Bm(16, 2, 1, 0, 1),
                                    iff::Chunk("BODY", Bytes{0x02, 1, 2, 3, 0x01, 4, 5})})});
    m.push_back(
        {"ByteRun1 run past the row end",
         iff::Form("ILBM", {Bm(16, 2, 1, 0, 1), iff::Chunk("BODY", Bytes{0xFE, 7, 0xFF, 8})})});
    m.push_back({"ByteRun1 stream ends inside a row",
                 iff::Form("ILBM", {Bm(16, 2, 1, 0, 1),
                                    iff::Chunk("BODY", Bytes{0xFF, 7, 0x00, 8, 0x00})})});
    m.push_back({"chunk beyond the FORM",
                 iff::Form("ILBM", {Bm(16, 2, 1, 0, 0), iff::Chunk("BODY", good, 400)})});
    {
        // The FORM claims more than the image holds; the BODY's size agrees with the FORM.
        Bytes f = iff::Form("ILBM", {Bm(16, 2, 1, 0, 0), iff::Chunk("BODY", good, 1000)}, 1040);
        m.push_back({"chunk beyond the data", f, false});
    }
    m.push_back({"chunk header cut by the FORM end",
                 iff::Form("ILBM", {Bm(16, 2, 1, 0, 0), Bytes{'B', 'O', 'D', 'Y'}})});
    m.push_back({"chunk size 0xFFFFFFFF",
                 iff::Form("ILBM", {iff::Chunk("ANNO", {}, 0xFFFFFFFF), Bm(16, 2, 1, 0, 0),
                                    iff::Chunk("BODY", good)})});
    return m;
}

} // namespace

// Every malformed picture is refused by the reader, and the map loader then takes the bytes as a
// raw map: an image shorter than 65536 bytes fails, a longer one becomes its first 65536 pens.
TEST(IlbmMalformed, RefusedAndThenReadAsARawMap) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    for (const Malformed& c : MalformedFiles()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FromMemory(c.file).ok);

        int32_t status = 5;
        auto* data = static_cast<uint8_t*>(ZELT_AllocVec(c.file.size() + 1, 0));
        ASSERT_NE(data, nullptr);
        if (!c.file.empty()) std::memcpy(data, c.file.data(), c.file.size());
        ZELT_TagItem tags[] = {{ZELT_MAP_DATA, ZELT_TagPtr(data)},
                               {ZELT_MAP_DATASIZE, c.file.size()},
                               {ZELT_MAP_STATUS, ZELT_TagPtr(&status)},
                               {ZELT_TAG_DONE, 0}};
        EXPECT_EQ(ZELT_LoadMap(tags), nullptr);
        EXPECT_EQ(status, -1);

        if (!c.rawWhenPadded) continue;
        Bytes padded = c.file;
        padded.resize(ZELT_RAWMAP_BYTES + 3, 0x5A);
        data = static_cast<uint8_t*>(ZELT_AllocVec(padded.size(), 0));
        std::memcpy(data, padded.data(), padded.size());
        tags[0].ti_Data = ZELT_TagPtr(data);
        tags[1].ti_Data = padded.size();
        ZELT_Map* map = ZELT_LoadMap(tags);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(map->Width, 256);
        for (size_t i = 0; i < ZELT_RAWMAP_BYTES; i += 97)
            ASSERT_EQ(map->Texels[i ^ 0x8000], padded[i] * 257) << i;
        ZELT_FreeMap(map);

        // The same through a file: a short file fails, a long one is a raw map.
        const auto path = zelt_test::Scratch("malformed.bin");
        zelt_test::WriteBytes(path, c.file);
        EXPECT_FALSE(FromFile(path).ok);
        ZELT_TagItem byName[] = {{ZELT_MAP_NAME, ZELT_TagPtr(path.c_str())}, {ZELT_TAG_DONE, 0}};
        EXPECT_EQ(ZELT_LoadMap(byName), nullptr);
        zelt_test::WriteBytes(path, padded);
        map = ZELT_LoadMap(byName);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Texels[0x8000 ^ 5], padded[5] * 257);
        ZELT_FreeMap(map);
    }
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}
