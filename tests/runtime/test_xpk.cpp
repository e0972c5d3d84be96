// XPK-packed files: our writer's files and real packers' files unpack to the original; damaged
// files print one line and load as null.
#include "load_helpers.h"

#include "zelt/xpkpack.h"

#include <filesystem>
#include <random>

namespace {

// Text with long runs, short runs and literal stretches, so RLEN chunks use both codes.
std::vector<uint8_t> MixedData(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        uint32_t r = rng();
        // The low bit of r picks a run or literals, bits 8 and up give a length of 1 to 300, and a
        // run takes its byte from bits 16 to 23. The same seed gives the same data.
        size_t len = 1 + (r >> 8) % 300;
        if (r & 1) {
            v.insert(v.end(), len, static_cast<uint8_t>(r >> 16));
        } else {
            for (size_t i = 0; i < len; ++i) v.push_back(static_cast<uint8_t>(rng()));
        }
    }
    // The last stretch may go past n, so the surplus is cut off.
    v.resize(n);
    return v;
}

// Makes the XOR of the 36 header bytes zero again after a test has edited the header. Byte 33 is
// part of the sum, so XORing the remainder into it cancels it: setting a clear bit 0x02 in byte 32
// leaves x at 0x02, and byte 33 changes by the same 0x02. The file must hold at least 36 bytes.
void FixHeaderCheck(std::vector<uint8_t>& file) {
    uint8_t x = 0;
    for (size_t i = 0; i < 36; ++i) x ^= file[i];
    file[33] ^= x;
}

// Loads a damaged file: null, exactly one line naming the fault, nothing left allocated.
void ExpectRejected(const std::vector<uint8_t>& file, const std::string& leaf,
                    const std::string& fault) {
    std::string path = TmpPath(leaf);
    WriteFile(path, file);
    uint64_t live = ZELT_AllocLiveBlocks();
    Load load = LoadCaptured(path);
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.printed, fault + ": " + path + "\n");
    // ErrorBuffer keeps the same message as the printed line, without the newline.
    EXPECT_EQ(std::string(ErrorBuffer) + "\n", load.printed);
    EXPECT_EQ(load.fileSize, 0u);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

} // namespace

// Every way of writing a file unpacks to the original through libancient.
TEST(XpkWriter, RoundTripsThroughTheLoader) {
    using xpkpack::ChunkKind;
    struct Layout {
        const char* name;
        xpkpack::Options options;
    };
    // The options are the chunk size, whether chunk headers are long, and the chunk kind. Chunk
    // sizes above 65532 appear only with long headers.
    const Layout layouts[] = {
        {"stored short", {4096, false, ChunkKind::Stored}},
        {"rlen short", {4096, false, ChunkKind::Rlen}},
        {"smaller short", {65532, false, ChunkKind::Smaller}},
        {"stored long", {100000, true, ChunkKind::Stored}},
        {"rlen long", {200000, true, ChunkKind::Rlen}},
        {"smaller long 4-byte chunks", {4, true, ChunkKind::Smaller}},
    };
    // The lengths cover less than one 4-byte unit, sizes that are not a multiple of four, and data
    // spanning several chunks: 70000 bytes need two chunks even at 65532.
    const std::vector<uint8_t> inputs[] = {
        {0x7f},
        {1, 2, 3},
        std::vector<uint8_t>(17, 0xAA),
        MixedData(1001, 1),
        MixedData(150003, 2),
        std::vector<uint8_t>(70000, 0),
    };
    for (const Layout& layout : layouts) {
        for (const auto& plain : inputs) {
            if (layout.options.chunkSize == 4 && plain.size() > 2000) continue; // slow, nothing new
            SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(plain.size()) + " bytes");
            std::vector<uint8_t> file = xpkpack::PackXpk(plain, layout.options);
            std::string path = TmpPath("roundtrip.xpk");
            WriteFile(path, file);
            Load load = LoadCaptured(path);
            ASSERT_TRUE(load.ok) << load.printed;
            EXPECT_EQ(load.printed, "");
            EXPECT_EQ(load.fileSize, plain.size());
            EXPECT_EQ(load.data, plain);
            EXPECT_TRUE(load.spareZero);
            // The first chunk is of the kind asked for (packing was not skipped).
            uint8_t firstType = file[36];
            // Byte 36 follows the header and starts the first chunk, with type 0 for stored and 1
            // for RLEN. Smaller layouts are not held to either type.
            if (layout.options.kind == ChunkKind::Stored) {
                EXPECT_EQ(firstType, 0);
            }
            if (layout.options.kind == ChunkKind::Rlen) {
                EXPECT_EQ(firstType, 1);
            }
        }
    }
}

// A code byte above 128 repeats the next byte 256 minus code times, and a code up to 127 announces
// that many literals. The 300 nines become runs of 127, 127 and 46, where 0x81 is 256 - 127,
// followed by a count of 3 and the three literals. The 200 distinct bytes split into 127 and 73,
// so two count bytes make 202 in all and the second count sits at index 128.
TEST(XpkWriter, RlenUsesRepeatsAndLiteralsAndKeepsRunsBelow128) {
    std::vector<uint8_t> raw(303, 9);
    raw[300] = 1;
    raw[301] = 2;
    raw[302] = 3;
    std::vector<uint8_t> expected = {0x81, 9, 0x81, 9, 256 - 46, 9, 3, 1, 2, 3};
    EXPECT_EQ(xpkpack::RlenEncode(raw), expected);
    std::vector<uint8_t> literals(200);
    for (size_t i = 0; i < literals.size(); ++i) literals[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> encoded = xpkpack::RlenEncode(literals);
    ASSERT_EQ(encoded.size(), 202u);
    EXPECT_EQ(encoded[0], 127);
    EXPECT_EQ(encoded[128], 73);
}

TEST(XpkWriter, RefusesWhatCannotBeWritten) {
    std::vector<uint8_t> some(100000, 1);
    EXPECT_THROW(xpkpack::PackXpk({}), std::invalid_argument);
    // A chunk size of 6 is not a multiple of four.
    EXPECT_THROW(xpkpack::PackXpk(some, {6, false, xpkpack::ChunkKind::Stored}),
                 std::invalid_argument);
    // 65536 is a multiple of four but does not fit the 16-bit lengths of short chunk headers.
    EXPECT_THROW(xpkpack::PackXpk(some, {65536, false, xpkpack::ChunkKind::Stored}),
                 std::invalid_argument);
    std::vector<uint8_t> noRuns(65532);
    // Neighbouring bytes differ by 7 or 8, so there are no runs and RLEN only adds count bytes:
    // 65532 is 516 stretches of 127, which encode to 66048 bytes, too many for a short header.
    for (size_t i = 0; i < noRuns.size(); ++i) noRuns[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    EXPECT_THROW(xpkpack::PackXpk(noRuns, {65532, false, xpkpack::ChunkKind::Rlen}),
                 std::invalid_argument);
}

TEST(XpkLoad, DamagedFilesPrintOneLineAndLoadAsNull) {
    std::vector<uint8_t> plain = MixedData(20000, 11);
    const std::vector<uint8_t> good = xpkpack::PackXpk(plain, {4096, false, xpkpack::ChunkKind::Rlen});

    std::vector<uint8_t> f = good;
    f[100] ^= 0x10; // inside the first chunk's data
    ExpectRejected(f, "bad-data-check.xpk", "XPK checksum error");

    f = good;
    // Byte 33 is the header's own check byte, so the other header fields are still right here.
    f[33] ^= 0x01;
    ExpectRejected(f, "bad-header-check.xpk", "XPK checksum error");

    // The cuts leave the four identifying bytes alone, part of the header, the header without a
    // chunk, half the file, and all but the last byte.
    for (size_t keep : {size_t{4}, size_t{20}, size_t{36}, good.size() / 2, good.size() - 1}) {
        SCOPED_TRACE(keep);
        f.assign(good.begin(), good.begin() + static_cast<ptrdiff_t>(keep));
        ExpectRejected(f, "truncated.xpk", "XPK file truncated");
    }

    f = good;
    std::copy_n("QQQQ", 4, f.begin() + 8);
    // With the check byte put right, the header checksum cannot be the reason for the refusal, so
    // the unknown packer name has to be. The edits below rely on the same step.
    FixHeaderCheck(f);
    ExpectRejected(f, "unknown-packer.xpk", "XPK sub-packer QQQQ unknown");

    f = good;
    f[32] |= 0x02;
    FixHeaderCheck(f);
    ExpectRejected(f, "password.xpk", "XPK file needs a password");

    f = good;
    // Bytes 12 to 15 hold the plain size, high byte first.
    f[12] = f[13] = f[14] = f[15] = 0;
    FixHeaderCheck(f);
    ExpectRejected(f, "raw-zero.xpk", "XPK plain size 0 not in 1..16777216");

    // A header that claims more plain bytes than its chunks hold.
    f = good;
    // This adds 65536 to the plain size, turning 20000 into 85536. That is still within the size
    // limit, so the fault shows up in the data and not in the range check.
    f[13] ^= 0x01;
    FixHeaderCheck(f);
    ExpectRejected(f, "raw-larger.xpk", "XPK data damaged");
}

// The data is four bytes over the limit of 16777216 and the file is otherwise intact, so the size
// alone causes the refusal. One repeated byte keeps the packed file small.
TEST(XpkLoad, PlainSizeAboveTheDecoderLimitIsRefused) {
    std::vector<uint8_t> plain(16 * 1024 * 1024 + 4, 0x55);
    std::vector<uint8_t> file = xpkpack::PackXpk(plain, {1 << 20, true, xpkpack::ChunkKind::Rlen});
    ExpectRejected(file, "too-big.xpk", "XPK plain size 16777220 not in 1..16777216");
}

// Any single damaged byte gives either the original back (a byte no check covers) or one
// line and null; never a crash, a leak or wrong contents.
TEST(XpkLoad, EveryFlippedByteIsCaughtOrHarmless) {
    std::vector<uint8_t> plain = MixedData(600, 21);
    for (bool longHeaders : {false, true}) {
        SCOPED_TRACE(longHeaders ? "long headers" : "short headers");
        // 600 bytes in chunks of 256 make three chunks, the last with 88 bytes, so the flips reach
        // first, middle and last chunk headers as well as data.
        const std::vector<uint8_t> good =
            xpkpack::PackXpk(plain, {256, longHeaders, xpkpack::ChunkKind::Smaller});
        int rejected = 0;
        for (size_t at = 0; at < good.size(); ++at) {
            for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}}) {
                SCOPED_TRACE(at);
                std::vector<uint8_t> f = good;
                f[at] ^= flip;
                std::string path = TmpPath("flipped.xpk");
                WriteFile(path, f);
                uint64_t live = ZELT_AllocLiveBlocks();
                Load load = LoadCaptured(path);
                EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
                // The first four bytes mark the file as XPK; with one of them changed the loader
                // hands back the damaged file itself.
                if (at < 4) { // no longer an XPK file: loads as it is
                    EXPECT_EQ(load.data, f);
                } else if (load.ok) {
                    EXPECT_EQ(load.data, plain);
                } else {
                    EXPECT_EQ(CountLines(load.printed), 1) << load.printed;
                    ++rejected;
                }
            }
        }
        // Two flips per byte make twice good.size() loads, so more than half of them must be
        // refused. Without this bound, a file whose damage seldom mattered would pass unnoticed.
        EXPECT_GT(rejected, static_cast<int>(good.size()));
    }
}

// Files packed by real packers unpack to the original.
TEST(XpkLoad, RealPackersFilesUnpackToTheOriginal) {
    std::filesystem::path dir = std::filesystem::path(ZELT_FIXTURES_DIR) / "xpk";
    // Only a missing original skips the test; once it is there, each packed file must exist too.
    if (!std::filesystem::exists(dir / "test_C1.raw"))
        GTEST_SKIP() << "fixtures not found in " << dir;
    std::vector<uint8_t> original = ReadFile(dir / "test_C1.raw");
    // Pins the size of the original, so an empty or cut fixture is not taken as the reference.
    ASSERT_EQ(original.size(), 152089u);
    for (const char* packer : {"sqsh", "nuke", "rake", "shri", "rlen", "dlta", "none"}) {
        SCOPED_TRACE(packer);
        std::filesystem::path file = dir / (std::string("test_C1_") + packer + ".xpkf");
        ASSERT_TRUE(std::filesystem::exists(file));
        Load load = LoadCaptured(file.string());
        ASSERT_TRUE(load.ok) << load.printed;
        EXPECT_EQ(load.fileSize, original.size());
        EXPECT_TRUE(load.data == original);
        EXPECT_TRUE(load.spareZero);
    }
}
