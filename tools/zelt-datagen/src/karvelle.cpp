// The data of karvelle: every scene with its palette, maps and shine table. Pictures, texts and
// music come from their own builders. The first five scenes are here, the rest in
// karvelle_late.cpp.
#include "karvelle_scenes.h"

#include <cmath>

namespace dg {

namespace karvelle {

void Intro(Output& out) {
    // Ombra: a chrome knot turns about a marble core inside three spinning chrome rings, lit by
    // a light that circles them; the camera swoops in and around.
    Ramps r({{200, 60, 40}, {230, 140, 40}, {60, 90, 200}, {120, 60, 160}, {150, 150, 160}, {40, 140, 120}, {200, 180, 120}, kWhite});
    PutPalette(out, D("Ombra.palette"), r.pal);
    PutPalette(out, D("Ombra.paletteB"), Brighten(r.pal, 0.6f));
    out.Put(D("Ombra.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string chrome = PutMap(out, D("OmbraChrome.iff"), ChromeEnv(r.Of(4, 0.05f, 1.0f)), r.pal, true);
    const std::string gold = PutMap(out, D("OmbraGold.iff"), ChromeEnv(r.Of(1, 0.05f, 1.0f)), r.pal, true);
    const std::string light = PutMap(out, D("OmbraLight.raw"), LightLevels(1.5f), r.pal, false);
    const std::string marble = PutMap(out, D("OmbraMarble.iff"), MarbleTexture(11, r.Of(0, 0.3f, 0.8f)), r.pal, true);

    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 1, "sunflare", "Ombra", 1.6f);
    const double T = 16;
    ZELT_Entity* knot = sb.Object("knot", TorusKnot(150, 58, 24, 2, 3, 640, 16), kEnv);
    sb.Maps(knot, "", chrome);
    sb.Keys(knot, Spin(T, {0, 0, 0}, {24, 14, 6}));
    for (int k = 0; k < 3; ++k) {
        ZELT_Entity* ring = sb.Object("ring" + std::to_string(k), Torus(250 + 45 * k, 10, 96, 12), kEnv);
        sb.Maps(ring, "", k == 1 ? gold : chrome);
        sb.Keys(ring, Spin(T, {0, 0, 0}, {float(20 + 25 * k), float(35 - 10 * k), float(15 * k)}));
    }
    ZELT_Entity* core = sb.Object("core", Sphere(62, 40, 26), kTexEnv);
    sb.Maps(core, marble, light);
    sb.MapUV(core, 2, 1, {1, 1, 1}, {}, 2, 1);
    sb.Keys(core, Spin(T, {0, 0, 0}, {-30, 10, 0}));
    ZELT_Entity* lamp = sb.Light("lamp", "sunflare");
    std::vector<Key> lk;
    for (int i = 0; i <= 16; ++i) {
        float a = float(i) / 16.0f * 2 * kPi;
        lk.push_back({double(i), {430 * std::cos(a), 150 * std::sin(a * 2), 430 * std::sin(a) - 100}, {}});
    }
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {0, 60, -1700}, {0, 0, 0}},
                                     {3, {520, 240, -950}, {0, 0, 0}, 0.2f, 0, 0.3f},
                                     {6.5, {880, -40, -320}, {0, 0, 0}, 0, -0.3f, 0, 8},
                                     {10, {420, -260, 600}, {0, 0, 0}, 0.3f, 0.2f, -0.2f, -10},
                                     {13, {-560, 120, 700}, {0, 0, 0}, 0, 0, 0.4f},
                                     {16, {-950, 260, -120}, {0, 0, 0}}}));
    out.Put(D("IntroScene.zelt"), sb.Write({{"core", KeyForm::FKey}}));
}

void Title(Output& out) {
    // Title: the engine's name in block letters hovers over rolling hills under a sky
    // background; each letter turns about its own centre in turn, while the camera flies a slow
    // arc over the hills. The letters keep to the upper half, above the credits.
    Ramps r({{40, 90, 200}, {90, 160, 230}, {60, 140, 60}, {160, 120, 60}, {220, 200, 80}, {200, 70, 60}, {170, 170, 190}, kWhite});
    PutPalette(out, D("Title.palette"), r.pal);
    const std::string sky = PutMap(out, D("TitleSky.iff"), GradientTexture(r.Of(1, 0.3f, 0.95f), true), r.pal, true);
    const std::string ground = PutMap(out, D("TitleGround.raw"), FieldsTexture(21, {r.Of(2, 0.15f, 0.6f), r.Of(4, 0.15f, 0.5f), r.Of(3, 0.2f, 0.6f), r.Of(2, 0.25f, 0.7f)}, r.Of(2, 0.05f, 0.25f)), r.pal, false);
    const std::string gold = PutMap(out, D("TitleGold.iff"), MetalTexture(22, r.Of(4, 0.35f, 0.8f)), r.pal, true);
    const std::string light = PutMap(out, D("TitleLight.raw"), LightLevels(1.2f), r.pal, false);

    SceneBuilder sb;
    sb.Background(1, 0x3060C0, 2, sky);
    FlareEffect(sb, out, r, 4, "sun", "Title", 3.0f);
    const double T = 35;
    ZELT_Entity* plain = sb.Object("plain", Grid(16000, 16000, 100, 100, [](float x, float z) {
                                       return -160.0f + 70.0f * std::sin(x / 900.0f) * std::cos(z / 1300.0f) +
                                              35.0f * std::sin((x + 2 * z) / 450.0f) + 12.0f * std::cos((3 * x - z) / 170.0f);
                                   }),
                                   kTex);
    sb.Maps(plain, ground, "");
    sb.MapUV(plain, 0, 1, {4, 4, 4});
    // The word floats and sways; its letters hang from it, each turning about its own centre.
    ZELT_Entity* logo = sb.Pivot("logo");
    std::vector<Key> lk;
    for (int i = 0; i <= 35; ++i)
        lk.push_back({double(i), {0, 150 + 18 * std::sin(float(i) * 0.55f), 0}, {float(16 * std::sin(float(i) * 0.21f)), float(6 * std::sin(float(i) * 0.33f)), 0}});
    sb.Keys(logo, lk);
    const char* word = "ZELT";
    const float cell = 22;
    for (int i = 0; i < 4; ++i) {
        const float x = (float(i * 6) + 2.5f) * cell - 11.5f * cell;
        ZELT_Entity* letter = sb.Object(std::string("letter") + word[i], Moved(BlockText(std::string(1, word[i]), cell, 30), {x, 0, 0}), kTexEnv);
        sb.Maps(letter, gold, light);
        sb.MapUV(letter, 0, 2, {1, 1, 1});
        sb.Parent(letter, logo);
        sb.SetPivot(letter, {x, 0, 0});
        // A full turn every seven seconds, the letters one after another; between turns they
        // rest (linear segments hold the angle).
        std::vector<Key> k;
        float heading = 0;
        k.push_back({0, {x, 0, 0}, {0, 0, 0}, 0, 0, 0, ZELT_KF_LINEAR});
        for (int turn = 0; turn < 4; ++turn) {
            const double start = 4.0 + 7.0 * turn + 0.45 * i;
            k.push_back({start, {x, 0, 0}, {heading, 0, 0}, 0.3f, 0, 0});
            heading += turn % 2 ? -360.0f : 360.0f;
            k.push_back({start + 1.8, {x, 0, 0}, {heading, 0, 0}, 0.3f, 0, 0, ZELT_KF_LINEAR});
        }
        k.push_back({T, {x, 0, 0}, {heading, 0, 0}});
        sb.Keys(letter, k);
    }
    ZELT_Entity* sun = sb.Light("sun", "sun");
    sb.Place(sun, {-1400, 900, 3200});
    sb.Keys(sb.Camera(), CameraKeys({{0, {-700, 560, -1500}, {0, 20, 0}},
                                     {7, {-380, 330, -1000}, {0, 20, 0}, 0.2f, 0, 0.2f},
                                     {14, {220, 260, -920}, {0, 20, 0}, 0, -0.2f, 0},
                                     {21, {620, 380, -850}, {0, 30, 0}, 0.1f, 0, -0.2f},
                                     {28, {380, 220, -960}, {0, 20, 0}, 0, 0.2f, 0},
                                     {35, {-250, 440, -1150}, {0, 40, 0}}}));
    out.Put(D("Title.zelt"), sb.Write());
}

// A column: base, a shaft that swells a little, a capital.
Mesh Column(float radius, float height) {
    std::vector<std::array<float, 2>> p = {{0, height}, {radius * 1.5f, height}, {radius * 1.5f, height - 14},
                                           {radius * 1.1f, height - 30}};
    for (int i = 1; i < 14; ++i) {
        const float y = height - 30 - float(i) / 14.0f * (height - 60);
        p.push_back({radius * (1.0f + 0.06f * std::sin(float(i) / 14.0f * kPi)), y});
    }
    for (const auto& q : std::vector<std::array<float, 2>>{{radius * 1.25f, 26}, {radius * 1.6f, 12}, {radius * 1.6f, 0}, {0, 0}})
        p.push_back(q);
    return Lathe(p, 32);
}

void Bump(Output& out) {
    // A hall of bump-mapped stone: the camera walks between carved columns towards a stone orb
    // that turns on its pedestal; a light wanders among the columns.
    Ramps r({{180, 120, 80}, {120, 120, 140}, {200, 90, 50}, {90, 130, 170}, {150, 80, 120}, {110, 150, 90}, {200, 190, 160}, kWhite});
    PutPalette(out, D("Bump.palette"), r.pal);
    out.Put(D("Bump.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string tex = PutMap(out, D("BumpStone.iff"), NoiseTexture(31, r.Of(0, 0.35f, 0.75f)), r.pal, true);
    const std::string slab = PutMap(out, D("BumpSlab.iff"), RockTexture(33, r.Of(1, 0.3f, 0.8f)), r.pal, true);
    const std::string env = PutMap(out, D("BumpLight.raw"), LightLevels(2.0f), r.pal, false);
    const std::string bump = PutMap(out, D("BumpTiles.iff"), BumpHeights(32), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 6, "spot", "Bump", 1.4f);
    const double T = 11;
    ZELT_Entity* floor = sb.Object("floor", Grid(2400, 3600, 24, 36, nullptr), kBump);
    sb.Maps(floor, slab, env, bump);
    sb.MapUV(floor, 0, 1, {3, 3, 3});
    sb.Place(floor, {0, 0, 600});
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 4; ++i) {
            ZELT_Entity* c = sb.Object("column" + std::to_string(side * 4 + i), Column(45, 520), kBump);
            sb.Maps(c, tex, env, bump);
            sb.MapUV(c, 1, 1, {1, 1, 1}, {}, 3);
            sb.Place(c, {side ? 420.0f : -420.0f, 0, float(-300 + 520 * i)});
        }
    ZELT_Entity* pedestal = sb.Object("pedestal", Cylinder(120, 160, 32, true), kBump);
    sb.Maps(pedestal, slab, env, bump);
    sb.MapUV(pedestal, 1, 1, {1, 1, 1}, {}, 2);
    sb.Place(pedestal, {0, 80, 1700});
    ZELT_Entity* orb = sb.Object("orb", Sphere(150, 36, 24), kBump);
    sb.Maps(orb, tex, env, bump);
    sb.MapUV(orb, 2, 1, {1, 1, 1}, {}, 2, 1);
    sb.Keys(orb, Spin(T, {0, 310, 1700}, {32, 12, 0}));
    ZELT_Entity* lamp = sb.Light("lamp", "spot");
    std::vector<Key> lk;
    for (int i = 0; i <= 11; ++i) lk.push_back({double(i), {260 * std::sin(float(i) * 0.9f), 260 + 60 * std::cos(float(i) * 1.3f), float(-100 + 150 * i)}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {-150, 200, -900}, {60, 180, 400}},
                                     {3.5, {120, 240, -300}, {-80, 200, 900}, 0.2f, 0, 0.2f},
                                     {7, {-180, 300, 350}, {0, 280, 1700}, 0, -0.3f, 0},
                                     {11, {200, 380, 900}, {0, 300, 1700}}}));
    out.Put(D("Bump.zelt"), sb.Write());
}

void Star(Output& out) {
    // A flight through streaming stars towards a sparkling crystal in its ring; the camera rolls
    // and turns, and the nebula around the viewer turns with it.
    Ramps r({{120, 160, 255}, {255, 230, 140}, {255, 140, 200}, {140, 255, 200}, {200, 120, 255}, {90, 90, 140}, {255, 200, 120}, kWhite});
    PutPalette(out, D("Star.palette"), r.pal);
    const std::string chrome = PutMap(out, D("StarChrome.iff"), ChromeEnv(r.Of(0, 0.1f, 1.0f)), r.pal, true);
    const std::string glow = PutMap(out, D("StarGlow.iff"), ChromeEnv(r.Of(1, 0.4f, 1.0f)), r.pal, true);
    const std::string nebula = PutMap(out, D("StarNebula.iff"), StarfieldTexture(42, r.Of(4, 0.0f, 0.9f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(1, 0x000010, 2, nebula);
    FlareEffect(sb, out, r, 1, "twinkle", "Star", 2.0f);
    const double T = 13;
    Mesh field;
    Rng rng(41);
    for (int i = 0; i < 900; ++i) {
        const float a = rng.Range(0, 2 * kPi), d = rng.Range(180, 1600);
        V3 p{d * std::cos(a), d * std::sin(a), rng.Range(0, 14000)};
        field.Add(Moved(Box({6, 6, 260}), p));
    }
    ZELT_Entity* stars = sb.Object("stars", field, kEnv);
    sb.Maps(stars, "", glow);
    std::vector<Key> sk = {{0, {0, 0, 0}, {}}, {13, {0, 0, -10000}, {}}};
    sb.Keys(stars, sk);
    ZELT_Entity* crystal = sb.Object("crystal", Sphere(220, 40, 26), kEnv);
    sb.Maps(crystal, "", chrome);
    sb.Sparkles(crystal, "twinkle", 14);
    sb.Keys(crystal, Spin(T, {0, 0, 3000}, {40, 25, 0}));
    ZELT_Entity* ring = sb.Object("ring", Torus(400, 18, 96, 12), kEnv);
    sb.Maps(ring, "", glow);
    sb.Keys(ring, Spin(T, {0, 0, 3000}, {-15, 50, 20}));
    ZELT_Entity* sun = sb.Light("sun", "twinkle");
    std::vector<Key> lk;
    for (int i = 0; i <= 13; ++i) lk.push_back({double(i), {500 * std::cos(float(i) * 0.5f), 300 * std::sin(float(i) * 0.5f), 3000}, {}});
    sb.Keys(sun, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {0, 0, -600}, {0, 0, 3000}},
                                     {3, {300, 120, 700}, {0, 0, 3000}, 0, 0, 0.3f, 60},
                                     {6, {-250, -150, 1700}, {0, 0, 3000}, 0.2f, -0.2f, 0, 150},
                                     {9, {-900, 100, 2500}, {0, 0, 3000}, 0, 0.2f, 0, 250},
                                     {13, {-500, 400, 4100}, {0, 0, 3000}, 0, 0, 0, 330}}));
    out.Put(D("Star.zelt"), sb.Write({{"stars", KeyForm::KeyF}}));
}

// Gears of a train: teeth, root radius, centre and turning rate (whole degrees a second, so that
// the older key forms can hold them) and the turn of the mesh that lines its teeth up with the
// gear it meshes with.
struct GearSpec {
    int teeth;
    float root;
    V3 centre;
    int rate;
    float phase;
};

std::vector<GearSpec> GearTrain() {
    // Tooth depth 16; pitch radius = root + 8. Meshing gears have their teeth in proportion to
    // their radii, so the rates go inversely with the teeth; the phase puts a tip of the first
    // gear against a gap of the second where they meet.
    constexpr float depth = 16;
    std::vector<GearSpec> g = {{24, 112, {0, 0, 0}, 30, 0}};
    struct Link { int from, teeth; float angle; };
    const Link links[] = {{0, 16, 0}, {0, 12, 140}, {1, 10, -65}, {2, 20, 215}, {1, 12, 70}};
    for (const Link& l : links) {
        const GearSpec& a = g[size_t(l.from)];
        const float pitchA = a.root + depth / 2, pitchB = pitchA * float(l.teeth) / float(a.teeth);
        const float dist = pitchA + pitchB, ang = l.angle * kPi / 180.0f;
        GearSpec b;
        b.teeth = l.teeth;
        b.root = pitchB - depth / 2;
        b.centre = {a.centre.x + dist * std::cos(ang), a.centre.y + dist * std::sin(ang), 0};
        b.rate = -a.rate * a.teeth / l.teeth;
        // A's tooth tip faces the contact at its phase; B shows a gap towards A.
        const float tipA = l.angle - a.phase - 180.0f / float(a.teeth);
        const float toothA = 360.0f / float(a.teeth), toothB = 360.0f / float(l.teeth);
        const float aOff = tipA - std::floor(tipA / toothA) * toothA; // how far A is past a tip
        b.phase = l.angle + 180.0f + aOff * float(a.teeth) / float(l.teeth);
        b.phase -= std::floor(b.phase / toothB) * toothB;
        g.push_back(b);
    }
    return g;
}

void Gears(Output& out) {
    // A train of meshing gears on a plate that tilts, each turning about its own axle, and a
    // chrome pendulum swinging from its pivot, in front of a metal wall that always lies
    // farthest.
    Ramps r({{170, 170, 180}, {200, 150, 60}, {150, 90, 50}, {80, 110, 150}, {190, 60, 50}, {90, 140, 90}, {230, 210, 160}, kWhite});
    PutPalette(out, D("Gears.palette"), r.pal);
    const std::string metal = PutMap(out, D("GearsMetal.iff"), MetalTexture(51, r.Of(3, 0.2f, 0.6f)), r.pal, true);
    const std::string brass = PutMap(out, D("GearsBrass.raw"), MetalTexture(52, r.Of(1, 0.35f, 0.85f)), r.pal, false);
    const std::string copper = PutMap(out, D("GearsCopper.iff"), MetalTexture(53, r.Of(2, 0.35f, 0.85f)), r.pal, true);
    const std::string light = PutMap(out, D("GearsLight.iff"), HighlightEnv(kShineOffset - 56, kShineOffset + 64, 1.4f), r.pal, true);
    const std::string chrome = PutMap(out, D("GearsChrome.iff"), ChromeEnv(r.Of(0, 0.05f, 1.0f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(2, 0x000000, 1); // the wall covers the frame
    FlareEffect(sb, out, r, 6, "bulb", "Gears", 1.2f);
    ZELT_Entity* wall = sb.Object("wall", Quad(30000, 30000), kTex | ZELT_RF_FARTHEST | ZELT_RF_TWOSIDED);
    sb.Maps(wall, metal, "");
    sb.MapUV(wall, 0, 2, {20, 20, 20});
    sb.Place(wall, {0, 0, 3000});
    ZELT_Entity* plate = sb.Pivot("plate");
    std::vector<Key> pk;
    for (int i = 0; i <= 13; ++i)
        pk.push_back({double(i), {-80, -40, 300}, {float(int(14 * std::sin(float(i) * 0.5f))), float(int(8 * std::sin(float(i) * 0.37f))), float(i * 2)}});
    sb.Keys(plate, pk);
    const std::vector<GearSpec> train = GearTrain();
    const std::string* skins[3] = {&brass, &metal, &copper};
    for (size_t n = 0; n < train.size(); ++n) {
        const GearSpec& g = train[n];
        // Modelled where it sits on the plate; it turns about its own centre (its pivot).
        Mesh m = Moved(RingGear(g.root, 16, g.teeth, 30, g.root * 0.3f, 8), g.centre, {0, 0, g.phase});
        ZELT_Entity* e = sb.Object("gear" + std::to_string(n), m, kTexEnv);
        sb.Maps(e, *skins[n % 3], light);
        sb.MapUV(e, 0, 2, {1, 1, 1});
        sb.Parent(e, plate);
        sb.SetPivot(e, g.centre);
        std::vector<Key> k;
        for (int i = 0; i <= 13; ++i) k.push_back({double(i), g.centre, {0, 0, float(g.rate * i)}});
        sb.Keys(e, k);
    }
    // The pendulum: rod and bob hanging from the pivot at the top of the rod.
    const V3 hinge{-330, 330, 120};
    Mesh pendulum = Moved(Cylinder(5, 300, 8, true), hinge + V3{0, -150, 0});
    pendulum.Add(Moved(Sphere(42, 24, 16), hinge + V3{0, -320, 0}));
    ZELT_Entity* bob = sb.Object("pendulum", pendulum, kEnv);
    sb.Maps(bob, "", chrome);
    sb.SetPivot(bob, hinge);
    std::vector<Key> bk;
    for (int i = 0; i <= 26; ++i)
        bk.push_back({i * 0.5, hinge, {0, 0, 28 * std::cos(float(i) * 0.5f * 2.4f)}, 0.1f, 0, 0});
    sb.Keys(bob, bk);
    ZELT_Entity* bulb = sb.Light("bulb", "bulb");
    sb.Place(bulb, {-260, 260, -150});
    sb.Keys(sb.Camera(), CameraKeys({{0, {-260, 160, -950}, {-40, 20, 300}},
                                     {4, {120, 60, -820}, {0, 0, 300}, 0.2f, 0, 0.3f},
                                     {8, {380, -120, -700}, {60, 0, 300}, 0, -0.2f, 0},
                                     {13, {-60, 240, -560}, {-60, -20, 300}}}));
    out.Put(D("Gears.zelt"), sb.Write({{"gear0", KeyForm::FKey}, {"gear1", KeyForm::FKey}, {"gear2", KeyForm::KeyF}, {"plate", KeyForm::Key2}}));
}

} // namespace karvelle

void BuildKarvelle(Output& out) {
    using namespace karvelle;
    Intro(out);
    Title(out);
    Bump(out);
    Star(out);
    Gears(out);
    Apache(out);
    Scream(out);
    Fish(out);
    EndScenes(out);
    Fly(out);
}

} // namespace dg
