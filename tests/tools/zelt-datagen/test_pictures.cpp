// The pictures and text bitmaps of both shows: every file with its size, the same bytes on
// every run, palette files in the LoadRGB32 layout, rich pictures, and text bitmaps that use
// only the transparent pen and the text pens.
#include "art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace dg;

struct Show {
    const char* name;
    void (*build)(Output&);
    std::vector<std::pair<std::string, size_t>> files;
};

void PrintTo(const Show& show, std::ostream* os) { *os << show.name; }

constexpr size_t kPal = 3080;

const Show kShows[] = {
    {"Compatible", BuildCompatible,
     {{"Data/Compatible_640x512.chunky", 640 * 512}, {"Data/Compatible_640x512.palette", kPal}}},
    {"Karvelle", BuildKarvellePictures,
     {{"Data/Organizer_640x256.chunky", 640 * 256}, {"Data/Organizer_640x256.palette", kPal},
      {"Data/Thaxter_320x256.chunky", 320 * 256}, {"Data/Thaxter_320x256.palette", kPal},
      {"Data/Quillo_640x256.chunky", 640 * 256}, {"Data/Quillo_640x256.palette", kPal},
      {"Data/Rusk_320x256.chunky", 320 * 256}, {"Data/Rusk_320x256.palette", kPal},
      {"Data/Stereo_183x36.chunky", 183 * 36}, {"Data/Credits.chunky", 10 * 320 * 63},
      {"Data/EndText1.chunky", 201 * 120}}},
    {"Tolmenn", BuildTolmennPictures,
     {{"Data/Tarsk.chunky", 640 * 480}, {"Data/Tarsk.palette", kPal}, {"Data/Noise.chunky", 640 * 480},
      {"Data/Noise.palette", kPal}, {"Data/End.chunky", 640 * 480}, {"Data/End.palette", kPal}}},
};

uint32_t Word(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

class ShowFiles : public testing::TestWithParam<Show> {};

TEST_P(ShowFiles, EveryFileWithItsSizeAndTheSameBytesOnEveryRun) {
    const Show& show = GetParam();
    Output first, second;
    show.build(first);
    show.build(second);
    ASSERT_EQ(first.files.size(), show.files.size());
    for (const auto& [name, size] : show.files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(first.files.count(name), 1u);
        EXPECT_EQ(first.files[name].size(), size);
        EXPECT_TRUE(first.files[name] == second.files[name]) << "differs between two runs";
    }
}

TEST_P(ShowFiles, PalettesAreLoadTablesAndPicturesUseManyColours) {
    Output out;
    GetParam().build(out);
    for (const auto& [name, bytes] : out.files) {
        if (!EndsWith(name, ".palette")) continue;
        SCOPED_TRACE(name);
        ASSERT_EQ(bytes.size(), kPal);
        EXPECT_EQ(Word(bytes, 0), 256u << 16);
        EXPECT_EQ(Word(bytes, kPal - 4), 0u);
        for (size_t i = 4; i < kPal - 4; i += 4) // each component left-aligned and repeated
            ASSERT_EQ(Word(bytes, i), uint32_t(bytes[i]) * 0x01010101u) << "at " << i;

        // The picture of this palette: many pens, and many distinct colours on screen.
        const Bytes& px = out.files.at(name.substr(0, name.size() - 8) + ".chunky");
        bool used[256] = {};
        for (uint8_t p : px) used[p] = true;
        std::set<uint8_t> pens;
        for (int p = 0; p < 256; ++p)
            if (used[p]) pens.insert(uint8_t(p));
        std::set<uint32_t> colours;
        for (uint8_t p : pens) colours.insert(Word(bytes, 4 + size_t(p) * 12) >> 24 << 16 |
                                              Word(bytes, 8 + size_t(p) * 12) >> 24 << 8 |
                                              Word(bytes, 12 + size_t(p) * 12) >> 24);
        EXPECT_GE(pens.size(), 120u);
        EXPECT_GE(colours.size(), 120u);
        // Smooth: neighbouring pixels mostly show nearby colours (pens scattered at random
        // over a gradient would give about one in five).
        bool near[256][256];
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b) {
                int d = 0;
                for (size_t k = 0; k < 3; ++k)
                    d = std::max(d, std::abs(int(bytes[4 + size_t(a) * 12 + k * 4]) - int(bytes[4 + size_t(b) * 12 + k * 4])));
                near[a][b] = d <= 24;
            }
        size_t smooth = 0;
        for (size_t i = 1; i < px.size(); ++i) smooth += near[px[i]][px[i - 1]];
        EXPECT_GT(double(smooth) / double(px.size() - 1), 0.7);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ShowFiles, testing::ValuesIn(kShows),
                         [](const testing::TestParamInfo<Show>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------

void ExpectTextPens(const Bytes& px, const char* what) {
    SCOPED_TRACE(what);
    size_t ink = 0, shadow = 0;
    for (uint8_t p : px) {
        ASSERT_TRUE(p == 0 || p == kCaptionInk || p == kCaptionShadow) << "pen " << int(p);
        ink += p == kCaptionInk;
        shadow += p == kCaptionShadow;
    }
    EXPECT_GT(ink, 100u);
    EXPECT_GT(shadow, ink / 4);
}

TEST(TextBitmaps, UseOnlyTheTransparentAndTheTextPens) {
    EXPECT_NE(kCaptionInk, 0);
    EXPECT_NE(kCaptionShadow, 0);
    EXPECT_NE(kCaptionInk, kCaptionShadow);
    ExpectTextPens(StereoCaption().px, "stereo");
    ExpectTextPens(EndText().px, "end text");
    ExpectTextPens(CreditsCards(), "credits");
}

TEST(TextBitmaps, EveryCreditsCardHasItsOwnTextInTheLinesShown) {
    const Bytes all = CreditsCards();
    ASSERT_EQ(all.size(), 10u * 320 * 63);
    std::set<Bytes> seen;
    for (int card = 0; card < 10; ++card) {
        SCOPED_TRACE(card);
        const Bytes one(all.begin() + card * 320 * 63, all.begin() + (card + 1) * 320 * 63);
        ExpectTextPens(one, "card");
        // The title scene draws the first 61 lines of a card: the last two stay empty.
        EXPECT_TRUE(std::all_of(one.begin() + 61 * 320, one.end(), [](uint8_t p) { return p == 0; }));
        // Nothing touches the card's left or right edge, where the scaled copy is cut.
        for (int y = 0; y < 63; ++y) {
            EXPECT_EQ(one[size_t(y) * 320], 0);
            EXPECT_EQ(one[size_t(y) * 320 + 319], 0);
        }
        EXPECT_TRUE(seen.insert(one).second) << "same as an earlier card";
    }
}

TEST(TextBitmaps, TheStereoCaptionFillsItsBox) {
    // The caption is drawn scaled into a 183 x 36 box: its ink spans most of it.
    const Image img = StereoCaption();
    int x0 = img.w, x1 = -1, y0 = img.h, y1 = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    EXPECT_GT(x1 - x0 + 1, 183 * 3 / 4);
    EXPECT_GT(y1 - y0 + 1, 36 * 2 / 3);
}

} // namespace
