// Writes the seed inputs of the fuzz targets, made by the project's own writers:
//   zelt-fuzz-seeds <corpus folder>
// creates fuzz_scene/, fuzz_render/, fuzz_lighteffect/ and fuzz_map/ in it.
#include "datagen.h"
#include "showkit.h"

#include "zelt/lighteffect.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Creates the folder with its parents first, because an output stream opens files but makes no
// directories. Binary mode keeps bytes of value 10 from being translated on Windows, and the
// temporary stream flushes and closes at the end of the statement. A seed of the same name is
// overwritten, so the tool can be run again on one corpus.
static void Put(const fs::path& dir, const std::string& name, const dg::Bytes& data) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelt-fuzz-seeds <corpus folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    using namespace dg;

    // Scenes: every entity kind, maps of every type, effects of every mode, every key form.
    {
        // Each scene gets its own block and builder, so nothing added for one seed ends up in the
        // next.
        SceneBuilder sb;
        sb.Background(1, 0x102030, 2, "sky");
        sb.Effect("fx", {{"a", "dot", 1.0f, 1.0f, 1.0f, 0}, {"b", "dot", 0.5f, 1.0f, 0.5f, 1}, {"", "", 0.2f, 1, 1, 2}});
        ZELT_Entity* box = sb.Object("box", Box({100, 100, 100}), 7, 0x40000000u);
        // These names end in letters, so the file hook of the fuzz targets answers them with whole
        // 256 x 256 raw maps. One changed last character reaches the other cases: te0 makes the
        // hook fail, te6 gives the 16 x 8 picture.
        sb.Maps(box, "tex", "env", "", "mask");
        sb.MapUV(box, 0, 2, {1, 1, 1});
        sb.Sparkles(box, "fx", 10);
        sb.Keys(box, {{0, {0, 0, 0}, {0, 0, 0}}, {1, {10, 0, 0}, {90, 0, 0}}});
        std::vector<Mesh> frames = {Box({50, 50, 50}), Box({60, 40, 50}), Box({40, 60, 50})};
        ZELT_Entity* morph = sb.Morph("morph", frames, 14);
        sb.Maps(morph, "tex", "env", "bump");
        sb.Parent(morph, box);
        ZELT_Entity* lamp = sb.Light("lamp", "fx");
        sb.Place(lamp, {0, 100, 0});
        ZELT_Entity* pivot = sb.Pivot("pivot");
        sb.Keys(pivot, {{0, {0, 0, 0}, {0, 0, 0}}, {2, {0, 0, 0}, {45, 0, 0}}});
        sb.Keys(sb.Camera(), {{0, {0, 0, -400}, {0, 0, 0}}});
        // The key form is chosen per entity by name, so a single file carries both forms.
        Put(root / "fuzz_scene", "full.zelt", sb.Write({{"pivot", KeyForm::KeyF}, {"box", KeyForm::FKey}}));
    }
    {
        SceneBuilder sb;
        sb.Keys(sb.Camera(), {{0, {0, 0, -100}, {0, 0, 0}}});
        Put(root / "fuzz_scene", "camera.zelt", sb.Write());
    }

    // Rendering: small scenes whose faces use every render type, with a flare, sparkles, an
    // environment background, faces crossing the screen edges and both depth planes.
    {
        SceneBuilder sb;
        sb.Background(1, 0x000010, 1, "sky");
        sb.Effect("flare", {{"core", "glow", 1.0f, 1.0f, 1.0f, 0}, {"", "ring", 0.5f, 0.5f, 0.5f, 2}});
        ZELT_Entity* box = sb.Object("box", Box({80, 80, 80}), 6);
        sb.Maps(box, "tex", "env");
        sb.MapUV(box, 0, 2, {80, 80, 80});
        // Keys at 0 and 1 with different angles make the first, middle and last frames of the
        // render target show different poses.
        sb.Keys(box, {{0, {-60, 0, 0}, {0, 0, 0}}, {1, {-60, 0, 0}, {180, 90, 0}}});
        ZELT_Entity* ball = sb.Object("ball", Sphere(50, 8, 5), 7, 0x80000000u);
        sb.Maps(ball, "tex", "env");
        sb.MapUV(ball, 2, 1, {100, 100, 100});
        sb.Sparkles(ball, "flare", 20);
        sb.Keys(ball, {{0, {60, 0, 0}, {0, 0, 0}}, {1, {60, 20, -40}, {0, 90, 0}}});
        ZELT_Entity* lamp = sb.Light("lamp", "flare");
        sb.Keys(lamp, {{0, {0, 80, 50}, {0, 0, 0}}, {1, {-40, 60, 0}, {0, 0, 0}}});
        sb.Keys(sb.Camera(), {{0, {0, 0, -300}, {0, 0, 0}}, {1, {0, 0, -200}, {10, 0, 0}}});
        Put(root / "fuzz_render", "shaded.zelt", sb.Write());
    }
    {
        SceneBuilder sb;
        sb.Background(0, 0x203040, 0);
        ZELT_Entity* floor = sb.Object("floor", Grid(4000, 4000, 3, 3, nullptr), 2 | ZELT_RF_TWOSIDED);
        sb.Maps(floor, "tex", "");
        sb.MapUV(floor, 0, 1, {400, 400, 400});
        sb.Place(floor, {0, -40, 1000});
        // Placed at z 64000, the far plane distance of the render target, with sides of 20000, so
        // that the box reaches across that plane.
        ZELT_Entity* far = sb.Object("far", Box({20000, 20000, 20000}), 4);
        sb.Maps(far, "", "env");
        sb.Place(far, {0, 0, 64000});
        ZELT_Entity* glass = sb.Object("glass", Quad(300, 200), 3 | ZELT_RF_TWOSIDED, 0x60000000u);
        sb.Maps(glass, "tex", "");
        sb.MapUV(glass, 0, 2, {300, 200, 1});
        // The camera moves from z -50 to -30 meanwhile, so the gap in z shrinks from 80 to 20 and
        // the 300 x 200 quad runs past the screen edges.
        sb.Keys(glass, {{0, {0, 0, 30}, {0, 0, 0}}, {1, {0, 0, -10}, {0, 0, 45}}});
        ZELT_Entity* tint = sb.Object("tint", Cone(40, 80, 6), 1, 0x40000000u);
        sb.Parent(tint, glass);
        sb.Place(tint, {100, 0, 40});
        // With two frames the render target plays the sequence 0, 1, 2, whose last entry is one
        // past the end.
        std::vector<Mesh> frames = {Box({40, 40, 40}), Box({60, 30, 40})};
        ZELT_Entity* blob = sb.Morph("blob", frames, 14);
        sb.Maps(blob, "tex", "env", "bump");
        sb.MapUV(blob, 1, 1, {60, 60, 60});
        sb.Keys(blob, {{0, {-120, 0, 100}, {0, 0, 0}}, {1, {-120, 0, 100}, {0, 0, 90}, 0, 0, 0, ZELT_KF_LINEAR}});
        sb.Keys(sb.Camera(), {{0, {0, 0, -50}, {0, 0, 0}}, {1, {20, 10, -30}, {-20, 5, 0}}});
        Put(root / "fuzz_render", "clipped.zelt", sb.Write());
    }

    // Light effects.
    {
        SceneBuilder sb;
        ZELT_LightEffect* fx = sb.Effect("flare", {{"core", "glow", 2.0f, 1.0f, 1.0f, 0}, {"", "ring", 0.5f, 2.0f, 0.5f, 2}, {"x", "", -1.0f, 1, 1, 3}});
        dg::Bytes buf(4096);
        ZELT_TagItem tags[] = {{ZELT_LESAVE_BUFFER, ZELT_TagPtr(buf.data())}, {ZELT_LESAVE_CAPACITY, buf.size()}, {ZELT_TAG_DONE, 0}};
        // Cut to the bytes written, since the light-effect target gets the length as well and
        // loads with a palette only when it divides by four.
        buf.resize(ZELT_SaveLightEffect(fx, tags));
        Put(root / "fuzz_lighteffect", "flare.lfx", buf);
    }

    // Maps: the first byte is the map type.
    {
        Ramps r({{200, 100, 50}, {50, 100, 200}, {100, 200, 50}, {255, 255, 255}});
        Image img = NoiseTexture(1, r.Of(0));
        // A width of 37 is no multiple of 16, so each ILBM plane row is padded to 48 pixels, or 6
        // bytes.
        Image small(37, 11);
        // The product wraps at 256: the last pixel is 36 * 10 = 360, stored as 104.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 37; ++x) small.at(x, y) = uint8_t(x * y);
        // Takes the bytes by value, so the insertion shifts a copy. The map target keeps the low
        // two bits of this byte as the type and strips it before loading.
        auto typed = [](uint8_t type, dg::Bytes b) {
            b.insert(b.begin(), type);
            return b;
        };
        Put(root / "fuzz_map", "packed.ilbm", typed(0, IlbmFile(img, r.pal, true)));
        Put(root / "fuzz_map", "plain.ilbm", typed(1, IlbmFile(small, r.pal, false)));
        Put(root / "fuzz_map", "sprite.ilbm", typed(3, IlbmFile(small, r.pal, true)));
        Put(root / "fuzz_map", "raw.map", typed(0, RawMapFile(img)));
    }
    return 0;
}
