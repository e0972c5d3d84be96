// The web build's XPK reader against libancient: what our packer writes unpacks to the
// original through both, and a damaged file is refused or unpacks to exactly what libancient
// makes of it, never to other bytes.
#include "zelt/platform/xpk.h"
#include "zelt/xpkpack.h"

#include <ancient/ancient.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace {

// Builds repeatable test data: the same seed gives the same bytes, so a failing size or offset can
// be reproduced. Each pass appends 0 to 299 equal bytes and then 0 to 39 random ones. The last
// pass may overshoot, and the resize cuts the result to exactly the wanted size.
std::vector<uint8_t> Sample(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        // Runs of every length around the RLEN limits, between stretches of noise.
        const size_t run = rng() % 300, noise = rng() % 40;
        out.insert(out.end(), run, static_cast<uint8_t>(rng()));
        for (size_t i = 0; i < noise; ++i) out.push_back(static_cast<uint8_t>(rng()));
    }
    out.resize(size);
    return out;
}

// Turns whatever libancient throws, from the constructor or from decompress, into nullopt, so
// callers see a refusal as a plain empty result.
std::optional<std::vector<uint8_t>> Ancient(const std::vector<uint8_t>& file) {
    try {
        ancient::Decompressor d(file.data(), file.size(), true, true);
        return d.decompress(true);
    } catch (...) {
        return std::nullopt;
    }
}

// Wraps Unpack to match Ancient, and on a refusal also expects that no bytes were left in the
// output. The fixed file name matters, because the last test compares whole messages that end in
// it.
std::optional<std::vector<uint8_t>> Web(const std::vector<uint8_t>& file, std::string* error = nullptr) {
    std::vector<uint8_t> out;
    char text[160] = {};
    if (!zelt::xpk::Unpack(file, "Data/Test.bin", out, text)) {
        if (error) *error = text;
        EXPECT_TRUE(out.empty());
        return std::nullopt;
    }
    return out;
}

TEST(WebXpk, OurPackersFilesUnpackAsWithLibancient) {
    using xpkpack::ChunkKind;
    const xpkpack::Options layouts[] = {
        {32768, false, ChunkKind::Smaller}, {4096, false, ChunkKind::Rlen},
        {256, true, ChunkKind::Stored},     {100000, true, ChunkKind::Smaller},
        {4, false, ChunkKind::Rlen},
    };
    // The sizes fall on both sides of the chunk sizes above: 1 and 3 are below the smallest, 4096
    // equals one, and 70001 is more than twice 32768 yet below 100000.
    const size_t sizes[] = {1, 3, 127, 128, 4096, 70001};
    for (const auto& layout : layouts) {
        for (size_t size : sizes) {
            SCOPED_TRACE("chunk " + std::to_string(layout.chunkSize) + ", size " + std::to_string(size) +
                         ", kind " + std::to_string(static_cast<int>(layout.kind)));
            const std::vector<uint8_t> plain = Sample(size, static_cast<uint32_t>(size));
            const std::vector<uint8_t> file = xpkpack::PackXpk(plain, layout);
            const auto reference = Ancient(file);
            // Has to be an ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE(reference);
            EXPECT_EQ(*reference, plain);
            const auto web = Web(file);
            ASSERT_TRUE(web);
            EXPECT_EQ(*web, plain);
        }
    }
}

TEST(WebXpk, DamagedFilesAreRefusedOrReadAsLibancientReadsThem) {
    const std::vector<uint8_t> plain = Sample(600, 7);
    for (bool longHeaders : {false, true}) {
        const std::vector<uint8_t> good =
            xpkpack::PackXpk(plain, {128, longHeaders, xpkpack::ChunkKind::Smaller});
        for (size_t at = 0; at < good.size(); ++at) {
            // Damages one bit at a time, the lowest or the highest of the byte, at every offset in
            // the file.
            for (uint8_t flip : {0x01, 0x80}) {
                std::vector<uint8_t> bad = good;
                bad[at] ^= flip;
                const auto web = Web(bad);
                // A refusal is enough here and libancient is not asked, so the web reader may be
                // the stricter of the two. It may not accept a file that libancient refuses.
                if (!web) continue;
                SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(flip));
                const auto reference = Ancient(bad);
                ASSERT_TRUE(reference) << "libancient refuses what the web reader accepts";
                EXPECT_EQ(*web, *reference);
            }
        }
        // Cut short anywhere: refused.
        for (size_t keep = 0; keep < good.size(); keep += 7) {
            // Starts with an empty file and stays shorter than the whole one, as keep is below
            // good.size().
            std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(keep));
            EXPECT_FALSE(Web(cut)) << "kept " << keep;
        }
    }
}

TEST(WebXpk, FaultsAreNamedAsOnTheDesktop) {
    const std::vector<uint8_t> good = xpkpack::PackXpk(Sample(1000, 3));
    auto with = [&](size_t at, uint8_t value, bool fixHeaderCheck) {
        std::vector<uint8_t> f = good;
        f[at] = value;
        if (fixHeaderCheck) {
            // Byte 33 makes the XOR of the first 36 bytes zero. It is cleared first so that its
            // old value does not enter the sum. Without this repair the password case would carry
            // a wrong check byte as well as its flag.
            f[33] = 0;
            uint8_t check = 0;
            for (size_t i = 0; i < 36; ++i) check ^= f[i];
            f[33] = check;
        }
        return f;
    };
    std::vector<uint8_t> empty = good;
    // The check byte is left as it was, so the expected text also requires the zero size to be
    // reported ahead of a checksum error.
    std::fill_n(empty.begin() + 12, 4, 0);
    std::vector<uint8_t> nuke = good;
    std::copy_n("NUKE", 4, nuke.begin() + 8);
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* text;
    } cases[] = {
        {"cut", std::vector<uint8_t>(good.begin(), good.begin() + 40), "XPK file truncated: Data/Test.bin"},
        {"password", with(32, 0x02, true), "XPK file needs a password: Data/Test.bin"},
        {"no plain bytes", empty, "XPK plain size 0 not in 1..268435456: Data/Test.bin"},
        {"other packer", nuke, "XPK sub-packer NUKE unknown: Data/Test.bin"},
        {"header check", with(20, good[20] ^ 1, false), "XPK checksum error: Data/Test.bin"},
        {"not XPK", with(0, 'Y', false), "not an XPK file: Data/Test.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The message is copied only on a refusal, so a file that is wrongly accepted fails both
        // expectations.
        EXPECT_FALSE(Web(c.file, &error));
        EXPECT_EQ(error, c.text);
    }
}

} // namespace
