// The scene viewer: the program's answers to files that do not load and to bad command lines,
// PNG pictures read back by libspng and by netpbm, the program's frames against the library's,
// contact sheets, and the command-line reading.
#include "test_show.h"
#include "zelt/viewer.h"
#include "zelt/xpkpack.h"

#include <gtest/gtest.h>
#include "scratch.h"
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Unlike the helper it wraps, this makes the path a folder, which RunViewer needs before it can
// change into it.
fs::path Scratch(const std::string& name) {
    const fs::path dir = zelt_test::Scratch(name);
    fs::create_directories(dir);
    return dir;
}

struct ProgramRun {
    // Stays -1 when the pipe cannot be opened or a signal ends the program, so neither passes for
    // an exit status a test expects.
    int status = -1;
    std::string output; // standard output and error
};

// Runs zelt-view with the arguments (each quoted) in `dir`.
ProgramRun RunViewer(const fs::path& dir, const std::vector<std::string>& args) {
    // The program macro is a string literal, joined to its neighbours when compiled. Single quotes
    // carry spaces, percent signs and empty arguments through the shell unchanged; an argument
    // must not hold a single quote itself. Relative names in the arguments are looked up from
    // `dir`.
    std::string cmd = "cd '" + dir.string() + "' && '" ZELT_VIEW_PROGRAM "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    // Errors share the pipe with normal output, so the tests can count and match the lines of both
    // together.
    cmd += " 2>&1";
    ProgramRun run;
    std::FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    // Called after reading to the end, so the program never meets a closed pipe while it still
    // writes. The result is a wait status, from which the exit status has to be unpacked.
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Counts line ends, so a last line without a newline is not counted.
size_t Lines(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// A PNG read back with libspng: pens (or RGB bytes) and the palette.
struct Png {
    // Set once the pixels are decoded. After a failure `ihdr` may already be filled, so tests
    // check this first.
    bool ok = false;
    spng_ihdr ihdr{};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> rgbPalette;
    // Filled when the file holds exactly one text entry, and empty otherwise.
    std::string text;
};

// Decodes from memory in the PNG's own pixel format: an 8-bit indexed picture gives one pen per
// byte, a truecolour one three bytes per pixel. Nothing is converted, so the pixels can be
// compared directly with a frame's pens. `file` must outlive the context, which reads from that
// buffer without copying it.
Png ReadPng(const fs::path& path) {
    Png png;
    const testshow::Bytes file = testshow::ReadFile(path);
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return png;
    size_t size = 0;
    if (spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
        spng_get_ihdr(ctx, &png.ihdr) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) == 0) {
        png.pixels.resize(size);
        png.ok = spng_decode_image(ctx, png.pixels.data(), size, SPNG_FMT_PNG, 0) == 0;
        // A picture without a palette makes this call fail and leaves `rgbPalette` empty, which
        // does not affect `ok`.
        spng_plte plte{};
        if (png.ok && spng_get_plte(ctx, &plte) == 0)
            for (uint32_t i = 0; i < plte.n_entries; ++i)
                png.rgbPalette.insert(
                    png.rgbPalette.end(),
                    {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
        // The first call, with no array, asks for the number of entries. The second fills `t`,
        // which has room for one, hence the test for exactly 1. The text belongs to the context
        // and is copied before that is freed.
        uint32_t texts = 0;
        if (png.ok && spng_get_text(ctx, nullptr, &texts) == 0 && texts == 1) {
            spng_text t{};
            if (spng_get_text(ctx, &t, &texts) == 0) png.text.assign(t.text, t.length);
        }
    }
    spng_ctx_free(ctx);
    return png;
}

// Every test writes the show into a folder of its own: the tests run in parallel processes.
class Viewer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The running test's name keeps the folders apart; the suffix keeps the show apart from
        // the output folders the tests make themselves.
        show_ = Scratch(
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-show");
        testshow::WriteShow(show_);
    }
    // The scene names its maps as "Data/...", so the data root that goes with these two paths is
    // `show_` itself, not its Data folder.
    std::string Scene() const { return (show_ / "Data/Test.zelt").string(); }
    std::string Palette() const { return (show_ / "Data/Test.palette").string(); }
    fs::path show_;
};

// ---------------------------------------------------------------------------------------------
// Files that do not load, and bad command lines: one clear line (two with the hint for a bad
// command line), a non-zero status, no picture.

TEST_F(Viewer, FilesThatDoNotLoadGetOneLineAndFailure) {
    const fs::path dir = Scratch("bad-files");
    testshow::Bytes palette = testshow::PaletteFile();
    // A whole palette file is a count word, 256 x 3 colour words and an end word: 4 + 3072 + 4 =
    // 3080 bytes. Dropping one gives the 3079 in the expected message.
    testshow::WriteFile(dir / "short.palette", testshow::Bytes(palette.begin(), palette.end() - 1));
    testshow::Bytes noColours = palette;
    // The count sits in the top half of the first big-endian word, 01 00 00 00 for 256. Clearing
    // it keeps the length at 3080, so the file gets past the size check and is refused for its
    // count.
    noColours[0] = noColours[1] = 0; // 0 colours
    testshow::WriteFile(dir / "empty.palette", noColours);
    testshow::WriteFile(dir / "text.zelt", testshow::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    testshow::WriteFile(dir / "nothing.zelt", {});
    const testshow::Bytes scene = testshow::SceneImage();
    // The first 200 bytes still begin like a scene file, so this one must be reported as damaged,
    // not as some other kind of file.
    testshow::WriteFile(dir / "cut.zelt", testshow::Bytes(scene.begin(), scene.begin() + 200));
    testshow::WriteFile(dir / "small.shine", testshow::Bytes(1000));
    fs::create_directories(dir / "folder.zelt");
    // The scene with its background map named outside the data folder (names of equal length).
    for (const auto& [file, name] : {std::pair{"absolute.zelt", "/etc/Back.raw"},
                                     std::pair{"dotdot.zelt", "../Data/B.raw"}}) {
        testshow::Bytes image = testshow::SceneImage();
        const std::string from = "Data/Back.raw";
        // All three names have 13 characters, so overwriting one in place leaves every chunk
        // length right and the name is the one thing to refuse.
        auto at = std::search(image.begin(), image.end(), from.begin(), from.end());
        ASSERT_NE(at, image.end());
        std::copy(name, name + from.size(), at);
        testshow::WriteFile(dir / file, image);
    }

    struct Case {
        const char* what;
        std::vector<std::string> args;
        // A part of the expected line, looked for anywhere in the output, so paths that depend on
        // the scratch folder can be left out.
        const char* message;
    };
    const std::string s = Scene(), p = Palette(), root = show_.string();
    // Scenes, palettes and shine tables given by a bare name are found in `dir`, where the bad
    // files were written; -C moves the search for maps alone. The case without -C therefore loads
    // its scene and palette and then fails at the first map.
    const Case cases[] = {
        {"missing scene", {"-C", root, "none.zelt", p}, "none.zelt cannot be opened: No such file"},
        {"scene is a folder", {"-C", root, "folder.zelt", p}, "folder.zelt is a directory, not a file"},
        {"missing palette", {"-C", root, s, "none.palette"}, "none.palette cannot be opened"},
        {"palette a byte short", {"-C", root, s, "short.palette"}, "has 3079 bytes, not 3080"},
        {"palette of no colours",
         {"-C", root, s, "empty.palette"},
         "is not a table of 256 colours"},
        {"text file", {"-C", root, "text.zelt", p}, "text.zelt is not a scene file"},
        {"empty file", {"-C", root, "nothing.zelt", p}, "nothing.zelt is not a scene file"},
        {"palette given as scene", {"-C", root, p, p}, "is not a scene file"},
        {"scene cut short", {"-C", root, "cut.zelt", p}, "is damaged"},
        {"maps not under the root", {s, p}, "needs Data/Back.raw, which does not load"},
        {"map named by an absolute path",
         {"-C", root, "absolute.zelt", p},
         "needs /etc/Back.raw, which is refused: an absolute path"},
        {"map named through ..",
         {"-C", root, "dotdot.zelt", p},
         "needs ../Data/B.raw, which is refused: a path through .."},
        {"shine table too small",
         {"-C", root, "-shine", "small.shine", s, p},
         "has 1000 bytes, not 65536"},
        {"missing shine table",
         {"-C", root, "-shine", "none.shine", s, p},
         "none.shine cannot be opened"},
        {"sheet with a bad scene",
         {"-C", root, "-sheet", "sheet.png", s, p, "none.zelt", p},
         "none.zelt cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunViewer(dir, c.args);
        // Status 1 stands for files that fail to load; a bad command line gives 2, as the next
        // test checks.
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(run.output.starts_with("zelt-view: ")) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The failure line; a sheet also lists its two rows and names the picture it still wrote.
        EXPECT_EQ(Lines(run.output), std::string(c.what).starts_with("sheet") ? 4u : 1u)
            << run.output;
        EXPECT_FALSE(fs::exists(dir / "frame000.png"));
    }
    EXPECT_TRUE(fs::exists(dir / "sheet.png")); // the scenes that load are still shown
}

TEST_F(Viewer, BadCommandLinesAreRefusedWithAHint) {
    const std::string s = Scene(), p = Palette();
    // The scene and palette are good wherever both are given, so the fault lies in the options or
    // the number of files. Refused are, among others, a sequence that ends before it starts or has
    // a zero step, two times written to one fixed name, -t together with -seq, worker counts of 0
    // and 17, and a sheet or list whose files do not come in pairs.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {s},
        {"-w", "4", s, p},
        {"-w", "wide", s, p},
        {"-t", "1,,2", s, p},
        {"-t", "-1", s, p},
        {"-seq", "2:1:0.5", s, p},
        {"-seq", "0:1:0", s, p},
        {"-t", "0,1", "-o", "one.png", s, p},
        {"-o", "frame%s.png", s, p},
        {"-t", "1", "-seq", "0:1:1", s, p},
        {"-far", "1", s, p},
        {"-workers", "0", s, p},
        {"-workers", "17", s, p},
        {"-morph", "0", s, p},
        {"-sheet", "x.png", s},
        {"-list", s},
        {"-bogus", s, p},
        {s, p, "-t"},
    };
    const fs::path dir = Scratch("bad-lines");
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const ProgramRun run = RunViewer(dir, args);
        EXPECT_EQ(run.status, 2) << run.output;
        // One line gives the reason and one the hint.
        EXPECT_EQ(Lines(run.output), 2u) << run.output;
        EXPECT_NE(run.output.find("Try 'zelt-view -h'."), std::string::npos) << run.output;
    }
    // Asking for help is no error: status 0, and the usage text comes first.
    const ProgramRun help = RunViewer(dir, {"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("usage: zelt-view")) << help.output;
}

// The files a scene loads, listed in order with their faults: its palette first, each map, the
// scene last; nothing is drawn.
TEST_F(Viewer, ListNamesEveryFileASceneLoads) {
    const fs::path dir = Scratch("list");
    const ProgramRun good = RunViewer(dir, {"-C", show_.string(), "-list", Scene(), Palette()});
    EXPECT_EQ(good.status, 0) << good.output;
    // The start and end of the output pin the order: palette first, scene last. The map line is
    // matched with a newline on both sides, so it has to be a whole line.
    EXPECT_TRUE(good.output.starts_with(Palette() + ": ok\n")) << good.output;
    EXPECT_TRUE(good.output.ends_with(Scene() + ": ok\n")) << good.output;
    EXPECT_NE(good.output.find("\nData/Back.raw: ok\n"), std::string::npos) << good.output;
    EXPECT_FALSE(fs::exists(dir / "frame000.png"));

    // Without the data root the maps are not found: each gets its line, the scene the reason.
    const ProgramRun bad = RunViewer(dir, {"-list", Scene(), Palette()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("\nData/Back.raw cannot be opened: No such file or directory\n"),
              std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find("\n" + Scene() + " needs Data/Back.raw, which does not load"), std::string::npos)
        << bad.output;
}

// ---------------------------------------------------------------------------------------------
// Pictures.

TEST_F(Viewer, IndexedPngKeepsPensAndPalette) {
    zview::RenderContext ctx;
    std::string error;
    ASSERT_TRUE(ctx.Init({200, false, zview::kDefaultFar}, &error)) << error;
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene(Scene(), Palette(), show_.string(), &error);
    ASSERT_TRUE(vs) << error;
    const zview::Frame frame = ctx.Render(*vs, zview::kTicksPerSecond);
    // The height follows from the width at 8:5, so 200 gives 200 x 5 / 8 = 125.
    ASSERT_EQ(frame.width, 200u);
    ASSERT_EQ(frame.height, 125u);

    const fs::path path = Scratch("png") / "frame.png";
    ASSERT_TRUE(zview::WriteIndexedPng(path.string(), frame, &error)) << error;
    const Png png = ReadPng(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.ihdr.color_type, SPNG_COLOR_TYPE_INDEXED);
    EXPECT_EQ(png.ihdr.bit_depth, 8);
    EXPECT_EQ(png.ihdr.width, 200u);
    EXPECT_EQ(png.ihdr.height, 125u);
    // The file must store the pens themselves; a writer that renumbered or merged equal colours
    // would still look right but fail here.
    EXPECT_EQ(png.pixels, frame.pens);
    // The palette is the palette file's colours (the top bytes of its words).
    const testshow::Bytes file = testshow::PaletteFile();
    ASSERT_EQ(png.rgbPalette.size(), 768u);
    // Each colour component is a 32-bit word after the 4-byte count, and its first byte is the
    // 8-bit value. Component 3, the red of pen 1, is at byte 4 + 4 x 3 = 16.
    for (size_t i = 0; i < 768; ++i)
        ASSERT_EQ(png.rgbPalette[i], file[4 + 4 * i]) << "component " << i;

    // Another decoder sees the same colours.
    const fs::path ppm = path.parent_path() / "frame.ppm";
    const std::string cmd = "pngtopam '" + path.string() + "' > '" + ppm.string() + "' 2>/dev/null";
    // When the command fails the test ends as skipped, but the libspng checks above have already
    // been made.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "netpbm's pngtopam is not installed";
    const testshow::Bytes pam = testshow::ReadFile(ppm);
    const std::string header = "P6\n200 125\n255\n";
    // Guards the indexing below: a 15-byte header and 200 x 125 x 3 = 75000 colour bytes.
    ASSERT_GE(pam.size(), header.size() + 3 * frame.pens.size());
    ASSERT_EQ(std::string(pam.begin(), pam.begin() + static_cast<long>(header.size())), header);
    // Looks each pen up in the palette file and compares it with the decoded colour. The green of
    // pen 65 is component 3 x 65 + 1 = 196, at byte 4 + 4 x 196 = 788.
    for (size_t i = 0; i < frame.pens.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            ASSERT_EQ(pam[header.size() + 3 * i + c], file[4 + 4 * (3 * frame.pens[i] + c)])
                << "pixel " << i;
}

// The program writes the numbered frames of a sequence, each equal to the library's frame.
TEST_F(Viewer, ProgramSequenceMatchesTheLibrary) {
    const fs::path dir = Scratch("sequence");
    const ProgramRun run =
        RunViewer(dir, {"-C", show_.string(), "-w", "64", "-seq", "0.5:1.5:0.5", "-morph", "0.25",
                        "-o", "f%02d.png", Scene(), Palette()});
    ASSERT_EQ(run.status, 0) << run.output;
    // The range includes its end, so 0.5 to 1.5 in steps of 0.5 gives three frames, numbered from
    // 0. The program prints each name in order and nothing else.
    EXPECT_EQ(run.output, "f00.png\nf01.png\nf02.png\n");
    EXPECT_FALSE(fs::exists(dir / "f03.png"));

    zview::RenderContext ctx;
    std::string error;
    ASSERT_TRUE(ctx.Init({64, false, zview::kDefaultFar}, &error)) << error;
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene(Scene(), Palette(), show_.string(), &error);
    ASSERT_TRUE(vs) << error;
    // Must match the -morph value given to the program, or the morph object could take another
    // shape and the pens differ.
    zview::PlayMorphs(*vs, *zview::SecondsToTicks(0.25));
    const double times[] = {0.5, 1.0, 1.5};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Png png = ReadPng(dir / ("f0" + std::to_string(i) + ".png"));
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.pixels, ctx.Render(*vs, *zview::SecondsToTicks(times[i])).pens);
    }
}

// Packed scene, palette, shine table and map files load and draw what the plain ones draw.
TEST_F(Viewer, PackedFilesDrawTheSame) {
    zview::RenderContext ctx;
    std::string error;
    ASSERT_TRUE(ctx.Init({96, false, zview::kDefaultFar}, &error)) << error;
    std::optional<zview::ViewScene> plain =
        zview::LoadViewScene(Scene(), Palette(), show_.string(), &error);
    ASSERT_TRUE(plain) << error;
    // Taken before the files are packed, because the loop below overwrites them in place.
    const uint64_t want = zview::FrameHash(ctx.Render(*plain, zview::kTicksPerSecond));

    // The packed files keep their names, so the loader has to tell them by their content.
    for (const char* name :
         {"Data/Test.zelt", "Data/Test.palette", "Data/Check.raw", "Data/Light.raw"}) {
        const testshow::Bytes raw = testshow::ReadFile(show_ / name);
        const testshow::Bytes packed = xpkpack::PackXpk(raw);
        // Makes sure that packing changed the bytes; otherwise the test would load plain files
        // again and prove nothing.
        ASSERT_NE(packed, raw);
        testshow::WriteFile(show_ / name, packed);
    }
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene(Scene(), Palette(), show_.string(), &error);
    ASSERT_TRUE(vs) << error;
    EXPECT_EQ(zview::FrameHash(ctx.Render(*vs, zview::kTicksPerSecond)), want);

    // A packed shine table file is the table it holds; given to the context it is the table
    // every scene is drawn with.
    const fs::path shine = show_ / "Test.ShinePalette";
    // Packs the table the scene was just drawn with, so loading it back and using it must leave
    // the picture as it was.
    testshow::WriteFile(
        shine, xpkpack::PackXpk(std::span<const uint8_t>(vs->shine.get(), ZELT_LUT_BYTES)));
    zview::TablePtr table = zview::LoadShineTable(shine.string(), &error);
    ASSERT_TRUE(table) << error;
    // Compared before the move below, which hands the table over to the context.
    EXPECT_TRUE(std::equal(table.get(), table.get() + ZELT_LUT_BYTES, vs->shine.get()));
    ctx.SetShineOverride(std::move(table));
    EXPECT_EQ(zview::FrameHash(ctx.Render(*vs, zview::kTicksPerSecond)), want);
    // A different table has to change the picture. Without this check, the equal hash above would
    // also come from a context that ignored the override. The TablePtr takes over the newly
    // computed table.
    ctx.SetShineOverride(zview::TablePtr(ZELT_PrecalcShineLUT(vs->palette.get(), 100)));
    EXPECT_NE(zview::FrameHash(ctx.Render(*vs, zview::kTicksPerSecond)), want);
}

// A palette file of another scene moves the wire pens of the reader; each scene keeps its own.
TEST_F(Viewer, ScenesDrawnInTurnKeepTheirOwnPens) {
    const fs::path dir = Scratch("two-palettes");
    testshow::Bytes other = testshow::PaletteFile();
    // The count and end words stay in place. Each colour word repeats one byte four times, so
    // reversing the bytes still gives valid words: pen 0 gets the colour of pen 255, with red and
    // blue exchanged.
    std::reverse(other.begin() + 4,
                 other.end() - 4); // the same colours in another order (and bytes)
    testshow::WriteFile(dir / "other.palette", other);

    zview::RenderContext ctx;
    std::string error;
    // Drawn as wires, because the wire pens are what loading another palette moves.
    ASSERT_TRUE(ctx.Init({96, true, zview::kDefaultFar}, &error)) << error;
    std::optional<zview::ViewScene> a =
        zview::LoadViewScene(Scene(), Palette(), show_.string(), &error);
    ASSERT_TRUE(a) << error;
    const uint64_t alone = zview::FrameHash(ctx.Render(*a, 0));
    std::optional<zview::ViewScene> b =
        zview::LoadViewScene(Scene(), (dir / "other.palette").string(), show_.string(), &error);
    ASSERT_TRUE(b) << error;
    // The other palette must make a difference, or the last check would show nothing. Scene `a` is
    // then drawn again, after `b` was both loaded and drawn, to catch pens left over from `b`.
    EXPECT_NE(zview::FrameHash(ctx.Render(*b, 0)), alone);
    EXPECT_EQ(zview::FrameHash(ctx.Render(*a, 0)), alone);
}

TEST_F(Viewer, ContactSheetShowsEveryScenePerMoment) {
    zview::RenderContext ctx;
    std::string error;
    ASSERT_TRUE(ctx.Init({48, false, zview::kDefaultFar}, &error)) << error;
    const fs::path path = Scratch("sheet") / "sheet.png";
    zview::SheetOptions options;
    options.moments = 3;
    options.dataRoot = show_.string();
    // The scene that fails stands between two good ones, so the test sees that it neither stops
    // the sheet nor shifts the rows after it.
    const zview::SheetResult result = zview::RenderContactSheet(
        ctx, {{Scene(), Palette()}, {"none.zelt", Palette()}, {Scene(), Palette()}}, options,
        path.string());
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.failedScenes, 1u);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0], "none.zelt cannot be opened: No such file or directory");

    const Png png = ReadPng(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.ihdr.color_type, SPNG_COLOR_TYPE_TRUECOLOR);
    // Cells 48 wide are 30 high. With a border before each cell and one at the end, the sheet is 4
    // + 3 x 52 = 160 wide and 4 + 3 x 34 = 106 high.
    const uint32_t cw = 48, ch = 30, border = 4;
    ASSERT_EQ(png.ihdr.width, border + 3 * (cw + border));
    ASSERT_EQ(png.ihdr.height, border + 3 * (ch + border));
    ASSERT_EQ(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[1], "2: none.zelt (does not load)");
    // Rows are numbered from 1 and keep their place when a scene fails. Three moments are spread
    // evenly from the start to the last key, both included.
    EXPECT_EQ(result.rows[2], "3: " + Scene() + " at 0.00 2.00 4.00"); // the keys end at 4 s
    // The picture carries the row list as its text, so it can be read without the program's
    // output.
    EXPECT_NE(png.text.find("\n2: none.zelt (does not load)\n"), std::string::npos) << png.text;

    // Row 3, moment 2 is the frame at 2 s in the scene's colours; row 2 is dark red.
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene(Scene(), Palette(), show_.string(), &error);
    ASSERT_TRUE(vs) << error;
    const zview::Frame frame = ctx.Render(*vs, 2 * zview::kTicksPerSecond);
    // Three bytes per pixel, with rows that follow each other without padding.
    auto pixel = [&](uint32_t x, uint32_t y) {
        return &png.pixels[(static_cast<size_t>(y) * png.ihdr.width + x) * 3];
    };
    for (uint32_t y = 0; y < ch; ++y)
        for (uint32_t x = 0; x < cw; ++x) {
            // Row and moment count from 0 here, so row 3, moment 2 starts at x = 4 + 52 = 56 and y
            // = 4 + 2 x 34 = 72. The failed row's first cell starts at x = 4, y = 38.
            const uint8_t* got =
                pixel(border + 1 * (cw + border) + x, border + 2 * (ch + border) + y);
            // The sheet is truecolour, so the frame's pens go through its own colour table before
            // they are compared.
            const uint8_t* want = &frame.rgb[3 * frame.pens[y * cw + x]];
            ASSERT_TRUE(std::equal(want, want + 3, got)) << x << "," << y;
            const uint8_t* failed = pixel(border + x, border + (ch + border) + y);
            ASSERT_EQ(failed[0], 96);
            // Both bytes are unsigned, so a sum of 0 means that green and blue are each 0.
            ASSERT_EQ(failed[1] + failed[2], 0);
        }
}

// ---------------------------------------------------------------------------------------------
// Command line and frame names.

TEST(ViewerOptions, FrameNames) {
    struct Case {
        const char* pattern;
        uint32_t index;
        const char* name; // null: refused
    };
    // A pattern may hold one %d, with an optional zero flag and a width, and %% for a percent
    // sign. The width is a minimum, so 1234 keeps four digits under %03d. A pattern without a
    // number names a single frame, so index 0 is accepted and index 1 refused.
    const Case cases[] = {
        {"frame%03d.png", 7, "frame007.png"},
        {"frame%03d.png", 1234, "frame1234.png"},
        {"f%d.png", 12, "f12.png"},
        {"f%4d.png", 5, "f   5.png"},
        {"100%%-%d.png", 3, "100%-3.png"},
        {"one.png", 0, "one.png"},
        {"one.png", 1, nullptr},
        {"%d-%d.png", 0, nullptr},
        {"f%s.png", 0, nullptr},
        {"f%x.png", 0, nullptr},
        {"trailing%", 0, nullptr},
        {"f%-3d.png", 0, nullptr},
        {"f%999d.png", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.index));
        const std::optional<std::string> name = zview::FrameName(c.pattern, c.index);
        if (c.name) {
            ASSERT_TRUE(name);
            EXPECT_EQ(*name, c.name);
        } else {
            // The message reads `*name` just when the check fails, which is when there is a name
            // to read.
            EXPECT_FALSE(name) << *name;
        }
    }
}

TEST(ViewerOptions, TimesAndSettings) {
    // The same object goes through every parse below, so each parse has to start again from the
    // defaults. The -t of the second would otherwise clash with the -seq of the third, and the
    // width of 640 would carry over to the sheet.
    zview::CommandLine cl;
    std::string error;
    ASSERT_TRUE(zview::ParseCommandLine({"s.zelt", "p.palette"}, &cl, &error)) << error;
    // Without -t or -seq there is one frame, at the start.
    EXPECT_EQ(zview::FrameTimes(cl), std::vector<uint32_t>{0});
    EXPECT_EQ(cl.render.width, 320u);
    EXPECT_EQ(cl.render.farPlane, 64000);

    // Zero means that no number was given; -workers 0 on the command line is refused.
    EXPECT_EQ(cl.workers, 0);

    ASSERT_TRUE(zview::ParseCommandLine({"-t", "0,1.5,3", "-w", "640", "-wire", "-far", "1000",
                                         "-C", "shows/x", "-workers", "3", "s.zelt", "p.palette"},
                                        &cl, &error))
        << error;
    EXPECT_EQ(cl.workers, 3);
    // Times are rounded to the nearest tick. At 709379 ticks a second, 1.5 s is 1064068.5 and
    // becomes 1064069.
    EXPECT_EQ(zview::FrameTimes(cl), (std::vector<uint32_t>{0, 1064069, 2128137}));
    EXPECT_EQ(cl.render.width, 640u);
    EXPECT_TRUE(cl.render.wire);
    EXPECT_EQ(cl.render.farPlane, 1000);
    EXPECT_EQ(cl.dataRoot, "shows/x");

    // A sequence reaches its end exactly, despite steps that are not exact in binary.
    ASSERT_TRUE(
        zview::ParseCommandLine({"-seq", "0.1:0.4:0.1", "s.zelt", "p.palette"}, &cl, &error))
        << error;
    // Four frames, the end included: 0.1 s is 70937.9 ticks and becomes 70938, and 0.4 s is
    // 283751.6 and becomes 283752.
    EXPECT_EQ(zview::FrameTimes(cl), (std::vector<uint32_t>{70938, 141876, 212814, 283752}));

    // A contact sheet takes pairs and smaller frames.
    ASSERT_TRUE(zview::ParseCommandLine(
        {"-sheet", "o.png", "a.zelt", "a.palette", "b.zelt", "b.palette"}, &cl, &error))
        << error;
    // The pairs stay in one flat list, each scene followed by its palette.
    EXPECT_EQ(cl.files.size(), 4u);
    EXPECT_EQ(cl.render.width, zview::kSheetWidth);
    // A scene and palette pair like those accepted above is refused once -seq, with its 101 times,
    // is added to the sheet.
    EXPECT_FALSE(zview::ParseCommandLine(
        {"-sheet", "o.png", "-seq", "0:100:1", "a.zelt", "a.palette"}, &cl, &error));
}

} // namespace
