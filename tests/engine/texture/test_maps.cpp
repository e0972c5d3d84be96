// Map loading: texel layouts of the four map types, the scene's map registry, failures and
// running out of memory at every allocation.
#include "files.h"
#include "iff.h"
#include "netpbm.h"
#include "scratch.h"
#include "zelt/texture.h"

#include <gtest/gtest.h>

#include <cstring>

using iff::Bytes;

namespace {

// A copy of `b` in engine memory, as a file hook hands it over.
uint8_t* EngineCopy(const Bytes& b) {
    auto* d = static_cast<uint8_t*>(ZELT_AllocVec(b.size(), 0));
    if (d) std::memcpy(d, b.data(), b.size());
    return d;
}

ZELT_Map* LoadFromMemory(const Bytes& b, int32_t type, int32_t* status = nullptr,
                         ZELT_Scene* scene = nullptr, const char* name = nullptr) {
    ZELT_TagItem tags[] = {{ZELT_MAP_DATA, ZELT_TagPtr(EngineCopy(b))},
                           {ZELT_MAP_DATASIZE, b.size()},
                           {ZELT_MAP_TYPE, ZELT_TagInt(type)},
                           {ZELT_MAP_STATUS, ZELT_TagPtr(status)},
                           {ZELT_MAP_SCENE, ZELT_TagPtr(scene)},
                           {ZELT_MAP_NAME, ZELT_TagPtr(name)},
                           {ZELT_TAG_DONE, 0}};
    return ZELT_LoadMap(tags);
}

Bytes RawPattern() {
    Bytes raw(ZELT_RAWMAP_BYTES);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>((i * 131u) ^ (i >> 9));
    raw[0] = 0x12;
    return raw;
}

// An uncompressed 8-plane ILBM of the given pens (w a multiple of 16).
Bytes Ilbm8(int w, int h, const std::vector<uint8_t>& pens) {
    const int rb = w / 8;
    Bytes body;
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < 8; ++p)
            for (int c = 0; c < rb; ++c) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k)
                    byte |= static_cast<uint8_t>(((pens[y * w + 8 * c + k] >> p) & 1) << (7 - k));
                body.push_back(byte);
            }
    return iff::Form("ILBM",
                     {iff::Chunk("BMHD", iff::Bmhd(w, h, 8, 0, 0)), iff::Chunk("BODY", body)});
}

} // namespace

// Texel (row y, column x) of a raw map is reached by one signed 16-bit index s = y * 256 + x
// (minus 65536 from row 128 on); a type 0 texel holds its pen in both bytes.
TEST(MapLayout, RawColourMapIsHalfSwapped) {
    const Bytes raw = RawPattern();
    int32_t status = 7;
    ZELT_Map* map = LoadFromMemory(raw, ZELT_MAP_COLOR, &status);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(map->Width, 256);
    EXPECT_EQ(map->Height, 256);
    EXPECT_EQ(map->MapType, ZELT_MAP_COLOR);
    EXPECT_EQ(map->Origin, map->Texels + 0x8000);
    EXPECT_EQ(map->Rows, nullptr);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int s = y * 256 + x - (y >= 128 ? 65536 : 0);
            const uint8_t pen = raw[y * 256 + x];
            ASSERT_EQ(map->Origin[s], pen * 257) << y << "," << x;
        }
    EXPECT_EQ(map->Origin[0], 0x1212);
    ZELT_FreeMap(map);
}

// A raw map taken from memory without its length is trusted to hold 65536 bytes; one longer
// than that is read only up to that length.
TEST(MapLayout, RawImageWithoutLengthAndLongerFile) {
    const Bytes raw = RawPattern();
    ZELT_TagItem tags[] = {{ZELT_MAP_DATA, ZELT_TagPtr(EngineCopy(raw))}, {ZELT_TAG_DONE, 0}};
    ZELT_Map* map = ZELT_LoadMap(tags);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Origin[-1], raw[65535] * 257);
    ZELT_FreeMap(map);

    Bytes longer = raw;
    longer.resize(70000, 0xEE);
    const auto path = zelt_test::Scratch("long.raw");
    zelt_test::WriteBytes(path, longer);
    ZELT_TagItem byName[] = {{ZELT_MAP_NAME, ZELT_TagPtr(path.c_str())}, {ZELT_TAG_DONE, 0}};
    map = ZELT_LoadMap(byName);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->Name, path.c_str());
    for (size_t i = 0; i < ZELT_RAWMAP_BYTES; i += 251)
        ASSERT_EQ(map->Texels[i ^ 0x8000], raw[i] * 257);
    ZELT_FreeMap(map);
}

// Bump texels: dy * 256 + dx from the neighbours, which wrap to the opposite edge.
TEST(MapLayout, BumpMapDifferencesWrapAtTheBorders) {
    Bytes flat(ZELT_RAWMAP_BYTES, 77);
    ZELT_Map* map = LoadFromMemory(flat, ZELT_MAP_BUMP);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->MapType, ZELT_MAP_BUMP);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(map->Texels[i], 0) << i;
    ZELT_FreeMap(map);

    // One bright pen in the corner; every texel is reached through Origin.
    Bytes spot(ZELT_RAWMAP_BYTES, 0);
    spot[0] = 200;
    map = LoadFromMemory(spot, ZELT_MAP_BUMP);
    ASSERT_NE(map, nullptr);
    auto at = [&](int y, int x) {
        return static_cast<int16_t>(map->Origin[static_cast<int16_t>(y << 8 | x)]);
    };
    EXPECT_EQ(at(1, 0), 100 * 256);    // the spot is the row above: dy = (200 - 0) >> 1
    EXPECT_EQ(at(255, 0), -100 * 256); // wraps: the spot is the row below
    EXPECT_EQ(at(0, 1), 100);          // the spot is the column to the left
    EXPECT_EQ(at(0, 255), -100);       // wraps: a negative dx borrows from the row byte
    EXPECT_EQ(at(0, 0), 0);
    int nonZero = 0;
    for (int i = 0; i < 65536; ++i) nonZero += map->Texels[i] != 0;
    EXPECT_EQ(nonZero, 4);
    ZELT_FreeMap(map);

    // Odd differences shift arithmetically: (0 - 255) >> 1 = -128.
    Bytes stripe(ZELT_RAWMAP_BYTES, 0);
    for (int x = 0; x < 256; ++x) stripe[5 * 256 + x] = 255;
    map = LoadFromMemory(stripe, ZELT_MAP_BUMP);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(at(4, 9), -128 * 256);
    EXPECT_EQ(at(6, 9), 127 * 256);
    ZELT_FreeMap(map);
}

// Sprite maps keep the picture's size, row-major with a row table; transparency maps keep only
// the size.
TEST(MapLayout, SpriteAndTransparencyMapsFromAnIlbm) {
    const int w = 48, h = 5;
    std::vector<uint8_t> pens(w * h);
    for (int i = 0; i < w * h; ++i) pens[i] = static_cast<uint8_t>(i * 37 + 3);
    const Bytes file = Ilbm8(w, h, pens);

    ZELT_Map* map = LoadFromMemory(file, ZELT_MAP_SPRITE);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Width, w);
    EXPECT_EQ(map->Height, h);
    EXPECT_EQ(map->Origin, map->Texels);
    ASSERT_NE(map->Rows, nullptr);
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(map->Rows[y], map->Texels + y * w);
        for (int x = 0; x < w; ++x) ASSERT_EQ(map->Rows[y][x], pens[y * w + x] * 257);
    }
    ZELT_FreeMap(map);

    map = LoadFromMemory(file, ZELT_MAP_TRANS);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Width, w);
    EXPECT_EQ(map->Height, h);
    EXPECT_EQ(map->MapType, ZELT_MAP_TRANS);
    EXPECT_EQ(map->Texels, nullptr);
    EXPECT_EQ(map->Origin, nullptr);
    EXPECT_EQ(map->Rows, nullptr);
    ZELT_FreeMap(map);
}

// A colour map from a picture that is not 256 x 256 is scaled to 256 x 256 (nearest pen).
TEST(MapLayout, ColourMapOfAnotherSizeIsScaled) {
    const int w = 128, h = 64;
    std::vector<uint8_t> pens(w * h);
    for (int i = 0; i < w * h; ++i) pens[i] = static_cast<uint8_t>(i ^ (i >> 7));
    ZELT_Map* map = LoadFromMemory(Ilbm8(w, h, pens), ZELT_MAP_COLOR);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Width, 256);
    EXPECT_EQ(map->Height, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(map->Texels[(y * 256 + x) ^ 0x8000], pens[(y / 4) * w + x / 2] * 257);
    ZELT_FreeMap(map);
}

// Maps are appended to the scene's list in loading order and found by name, whatever the type
// asked for: a second chunk naming a loaded file gets the first map.
TEST(MapRegistry, AppendedInOrderAndSharedByName) {
    ZELT_Scene scene{};
    const Bytes raw = RawPattern();
    ZELT_Map* a = LoadFromMemory(raw, ZELT_MAP_COLOR, nullptr, &scene, "wall.iff");
    ZELT_Map* b = LoadFromMemory(raw, ZELT_MAP_BUMP, nullptr, &scene, "bump.iff");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(scene.MapList, a);
    EXPECT_EQ(a->Next, b);
    EXPECT_EQ(b->Next, nullptr);
    EXPECT_EQ(ZELT_GetMap(&scene, "wall.iff", nullptr), a); // asked for as a bump map: still a
    EXPECT_EQ(ZELT_GetMap(&scene, "bump.iff", nullptr), b);
    EXPECT_EQ(ZELT_GetMap(&scene, "wall.if", nullptr), nullptr);
    EXPECT_EQ(ZELT_GetMap(&scene, nullptr, nullptr), nullptr);
    EXPECT_EQ(ZELT_GetMap(nullptr, "wall.iff", nullptr), nullptr);
    ZELT_FreeMap(a);
    ZELT_FreeMap(b);
    ZELT_FreeMap(nullptr);
}

TEST(MapFailures, NoSourceMissingFileShortRawFile) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    int32_t status = 0;
    ZELT_TagItem none[] = {{ZELT_MAP_STATUS, ZELT_TagPtr(&status)}, {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_LoadMap(none), nullptr);
    EXPECT_EQ(status, -1);

    const auto missing = zelt_test::Scratch("no-such-map.iff");
    status = 0;
    ZELT_TagItem byName[] = {{ZELT_MAP_NAME, ZELT_TagPtr(missing.c_str())},
                             {ZELT_MAP_STATUS, ZELT_TagPtr(&status)},
                             {ZELT_TAG_DONE, 0}};
    EXPECT_EQ(ZELT_LoadMap(byName), nullptr);
    EXPECT_EQ(status, -1);

    const auto shortFile = zelt_test::Scratch("short.raw");
    zelt_test::WriteBytes(shortFile, Bytes(65535, 1));
    status = 0;
    byName[0].ti_Data = ZELT_TagPtr(shortFile.c_str());
    EXPECT_EQ(ZELT_LoadMap(byName), nullptr);
    EXPECT_EQ(status, -1);

    status = 0;
    EXPECT_EQ(LoadFromMemory(Bytes(65535, 1), ZELT_MAP_COLOR, &status), nullptr);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

// Each allocation of a load fails in turn: the load returns null, status -1, nothing stays
// allocated (the image handed over included), and the scene's list is unchanged.
TEST(MapFailures, EveryAllocationFailingInTurn) {
    std::vector<uint8_t> pens(32 * 4);
    for (size_t i = 0; i < pens.size(); ++i) pens[i] = static_cast<uint8_t>(i * 5);
    const Bytes ilbm = Ilbm8(32, 4, pens), raw = RawPattern();
    struct Case {
        const Bytes* image;
        int32_t type;
    };
    for (const Case c :
         {Case{&ilbm, ZELT_MAP_COLOR}, Case{&ilbm, ZELT_MAP_BUMP}, Case{&ilbm, ZELT_MAP_SPRITE},
          Case{&raw, ZELT_MAP_COLOR}, Case{&raw, ZELT_MAP_SPRITE}}) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << (c.image == &raw ? " raw" : " ilbm"));
        bool completed = false;
        for (uint32_t n = 1; n < 20 && !completed; ++n) {
            ZELT_Scene scene{};
            const uint64_t live = ZELT_AllocLiveBlocks();
            uint8_t* data = EngineCopy(*c.image);
            int32_t status = 5;
            ZELT_TagItem tags[] = {{ZELT_MAP_DATA, ZELT_TagPtr(data)},
                                   {ZELT_MAP_DATASIZE, c.image->size()},
                                   {ZELT_MAP_TYPE, ZELT_TagInt(c.type)},
                                   {ZELT_MAP_STATUS, ZELT_TagPtr(&status)},
                                   {ZELT_MAP_SCENE, ZELT_TagPtr(&scene)},
                                   {ZELT_MAP_NAME, ZELT_TagPtr("pic.iff")},
                                   {ZELT_TAG_DONE, 0}};
            const uint64_t calls = ZELT_AllocCalls();
            ZELT_AllocFailAfter(n);
            ZELT_Map* map = ZELT_LoadMap(tags);
            ZELT_AllocFailAfter(0);
            if (ZELT_AllocCalls() - calls < n) { // no allocation failed: a complete load
                ASSERT_NE(map, nullptr);
                EXPECT_EQ(status, 0);
                EXPECT_EQ(scene.MapList, map);
                ZELT_FreeMap(map);
                completed = true;
            } else {
                EXPECT_EQ(map, nullptr) << "allocation " << n;
                EXPECT_EQ(status, -1);
                EXPECT_EQ(scene.MapList, nullptr);
            }
            EXPECT_EQ(ZELT_AllocLiveBlocks(), live) << "allocation " << n;
        }
        EXPECT_TRUE(completed);
    }
}
