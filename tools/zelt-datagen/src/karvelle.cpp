// The data of karvelle: every scene with its palette, maps and shine table. Pictures, texts and
// music come from their own builders.
#include "showkit.h"

#include <cmath>

namespace dg {

namespace {

constexpr float kPi = 3.14159265f;
const RGB kWhite{255, 255, 255};

// Render types.
constexpr uint32_t kTint = 1, kTex = 2, kTexTrans = 3, kEnv = 4, kTexEnv = 6, kTexEnvTrans = 7, kBump = 14;

std::string D(const std::string& n) { return "Data/" + n; }

// A floor of tiles with a texture.
Mesh Floor(float size, int cells) {
    Mesh m = Grid(size, size, cells, cells, nullptr);
    return m;
}

// ---------------------------------------------------------------------------------------------

void Intro(Output& out) {
    // Ombra: a chrome knot of rings turning in the dark, lit by a slowly circling light.
    Ramps r({{200, 60, 40}, {230, 140, 40}, {60, 90, 200}, {120, 60, 160}, {150, 150, 160}, {40, 140, 120}, {200, 180, 120}, kWhite});
    PutPalette(out, D("Ombra.palette"), r.pal);
    PutPalette(out, D("Ombra.paletteB"), Brighten(r.pal, 0.6f));
    out.Put(D("Ombra.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string chrome = PutMap(out, D("OmbraChrome.iff"), ChromeEnv(r.Of(4, 0.05f, 1.0f)), r.pal, true);
    const std::string light = PutMap(out, D("OmbraLight.raw"), LightLevels(1.5f), r.pal, false);
    const std::string marble = PutMap(out, D("OmbraMarble.iff"), MarbleTexture(11, r.Of(0, 0.3f, 0.8f)), r.pal, true);

    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 1, "sunflare", "Ombra");
    const double T = 16;
    for (int k = 0; k < 3; ++k) {
        ZELT_Entity* ring = sb.Object("ring" + std::to_string(k), Torus(160 - 30 * k, 18, 32, 10), kEnv);
        sb.Maps(ring, "", chrome);
        sb.Keys(ring, Spin(T, {0, 0, 0}, {float(20 + 25 * k), float(35 - 10 * k), float(15 * k)}));
    }
    ZELT_Entity* core = sb.Object("core", Sphere(60, 16, 10), kTexEnv);
    sb.Maps(core, marble, light);
    sb.MapUV(core, 2, 1, {1, 1, 1}, {}, 2, 1);
    sb.Keys(core, Spin(T, {0, 0, 0}, {-30, 10, 0}));
    ZELT_Entity* lamp = sb.Light("lamp", "sunflare");
    std::vector<Key> lk;
    for (int i = 0; i <= 16; ++i) {
        float a = float(i) / 16.0f * 2 * kPi;
        lk.push_back({double(i), {380 * std::cos(a), 120, 380 * std::sin(a) + 150}, {}});
    }
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) * 0.25f;
        return Shot{{700 * std::sin(a), 150 - float(t) * 8, -700 * std::cos(a)}, {0, 0, 0}};
    }));
    out.Put(D("IntroScene.zelt"), sb.Write({{"core", KeyForm::FKey}}));
}

void Title(Output& out) {
    // Title: the engine's name in block letters above a textured plain under a sky background.
    Ramps r({{40, 90, 200}, {90, 160, 230}, {60, 140, 60}, {160, 120, 60}, {220, 200, 80}, {200, 70, 60}, {170, 170, 190}, kWhite});
    PutPalette(out, D("Title.palette"), r.pal);
    const std::string sky = PutMap(out, D("TitleSky.iff"), GradientTexture(r.Of(1, 0.3f, 0.95f), true), r.pal, true);
    const std::string ground = PutMap(out, D("TitleGround.raw"), NoiseTexture(21, r.Of(2, 0.2f, 0.7f)), r.pal, false);
    const std::string gold = PutMap(out, D("TitleGold.iff"), MetalTexture(22, r.Of(4, 0.35f, 0.8f)), r.pal, true);
    const std::string light = PutMap(out, D("TitleLight.raw"), LightLevels(1.2f), r.pal, false);

    SceneBuilder sb;
    sb.Background(1, 0x3060C0, 2, sky);
    FlareEffect(sb, out, r, 4, "sun", "Title");
    const double T = 37;
    ZELT_Entity* plain = sb.Object("plain", Grid(6000, 6000, 12, 12, [](float x, float z) {
                                       return -120.0f + 40.0f * std::sin(x / 500.0f) * std::cos(z / 700.0f);
                                   }),
                                   kTex | ZELT_RF_TWOSIDED);
    sb.Maps(plain, ground, "");
    sb.MapUV(plain, 0, 1, {4, 4, 4});
    ZELT_Entity* logo = sb.Object("logo", BlockText("ZELT", 22, 30), kTexEnv);
    sb.Maps(logo, gold, light);
    sb.MapUV(logo, 0, 2, {1, 1, 1});
    std::vector<Key> lk;
    for (int i = 0; i <= 37; ++i) lk.push_back({double(i), {0, 120 + 15 * std::sin(float(i) * 0.5f), 0}, {float(20 * std::sin(float(i) * 0.2f)), 0, 0}});
    sb.Keys(logo, lk);
    ZELT_Entity* sun = sb.Light("sun", "sun");
    sb.Place(sun, {-900, 700, 2500});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) / 37.0f;
        return Shot{{-600 + 1200 * a, 260 - 80 * a, -900 + 200 * std::sin(a * kPi)}, {0, 110, 0}};
    }));
    out.Put(D("Title.zelt"), sb.Write());
}

void Bump(Output& out) {
    // A bump-mapped wall of tiles swept by a light.
    Ramps r({{180, 120, 80}, {120, 120, 140}, {200, 90, 50}, {90, 130, 170}, {150, 80, 120}, {110, 150, 90}, {200, 190, 160}, kWhite});
    PutPalette(out, D("Bump.palette"), r.pal);
    out.Put(D("Bump.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string tex = PutMap(out, D("BumpStone.iff"), NoiseTexture(31, r.Of(0, 0.35f, 0.75f)), r.pal, true);
    const std::string env = PutMap(out, D("BumpLight.raw"), LightLevels(2.0f), r.pal, false);
    const std::string bump = PutMap(out, D("BumpTiles.iff"), BumpHeights(32), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 6, "spot", "Bump");
    const double T = 11;
    ZELT_Entity* wall = sb.Object("wall", Grid(900, 900, 16, 16, nullptr), kBump);
    sb.Maps(wall, tex, env, bump);
    sb.MapUV(wall, 0, 1, {2, 2, 2});
    std::vector<Key> wk;
    for (int i = 0; i <= 11; ++i) wk.push_back({double(i), {0, 0, 0}, {float(i) * 3.0f, 0, 0}});
    sb.Keys(wall, wk);
    ZELT_Entity* lamp = sb.Light("lamp", "spot");
    std::vector<Key> lk;
    for (int i = 0; i <= 11; ++i) lk.push_back({double(i), {300 * std::sin(float(i) * 0.7f), 200, -150 + 200 * std::cos(float(i) * 0.5f)}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        return Shot{{float(20 * t) - 110, 330, float(-60 + 8 * t)}, {float(10 * t) - 55, 0, float(40 + 4 * t)}};
    }));
    out.Put(D("Bump.zelt"), sb.Write());
}

void Star(Output& out) {
    // A flight through a field of stars towards a sparkling crystal.
    Ramps r({{120, 160, 255}, {255, 230, 140}, {255, 140, 200}, {140, 255, 200}, {200, 120, 255}, {90, 90, 140}, {255, 200, 120}, kWhite});
    PutPalette(out, D("Star.palette"), r.pal);
    const std::string light = PutMap(out, D("StarLight.raw"), LightLevels(1.0f), r.pal, false);
    const std::string chrome = PutMap(out, D("StarChrome.iff"), ChromeEnv(r.Of(0, 0.1f, 1.0f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000010, 1);
    FlareEffect(sb, out, r, 1, "twinkle", "Star");
    const double T = 13;
    Mesh field;
    Rng rng(41);
    for (int i = 0; i < 260; ++i) {
        V3 p{rng.Range(-1500, 1500), rng.Range(-1000, 1000), rng.Range(0, 9000)};
        field.Add(Moved(Sphere(8, 4, 3), p));
    }
    ZELT_Entity* stars = sb.Object("stars", field, kEnv);
    sb.Maps(stars, "", chrome);
    std::vector<Key> sk = {{0, {0, 0, 0}, {}}, {13, {0, 0, -6500}, {}}};
    sb.Keys(stars, sk);
    ZELT_Entity* crystal = sb.Object("crystal", Sphere(120, 8, 5), kEnv);
    sb.Maps(crystal, "", chrome);
    sb.Sparkles(crystal, "twinkle", 25);
    sb.Keys(crystal, Spin(T, {0, 0, 2600}, {40, 25, 0}));
    ZELT_Entity* sun = sb.Light("sun", "twinkle");
    sb.Place(sun, {500, 400, 4000});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        return Shot{{float(100 * std::sin(t * 0.5)), float(60 * std::cos(t * 0.4)), float(-200 + 120 * t)}, {0, 0, 2600}};
    }));
    (void)light;
    out.Put(D("Star.zelt"), sb.Write({{"stars", KeyForm::KeyF}}));
}

void Gears(Output& out) {
    // Meshing gears on a plate that turns, in front of a metal wall that always lies farthest.
    Ramps r({{170, 170, 180}, {200, 150, 60}, {150, 90, 50}, {80, 110, 150}, {190, 60, 50}, {90, 140, 90}, {230, 210, 160}, kWhite});
    PutPalette(out, D("Gears.palette"), r.pal);
    const std::string metal = PutMap(out, D("GearsMetal.iff"), MetalTexture(51, r.Of(0, 0.3f, 0.8f)), r.pal, true);
    const std::string brass = PutMap(out, D("GearsBrass.raw"), MetalTexture(52, r.Of(1, 0.35f, 0.85f)), r.pal, false);
    const std::string light = PutMap(out, D("GearsLight.iff"), LightLevels(1.4f), r.pal, true);
    SceneBuilder sb;
    sb.Background(2, 0x000000, 1); // the wall covers the frame
    FlareEffect(sb, out, r, 6, "bulb", "Gears");
    const double T = 13;
    ZELT_Entity* wall = sb.Object("wall", Quad(30000, 30000), kTex | ZELT_RF_FARTHEST | ZELT_RF_TWOSIDED);
    sb.Maps(wall, metal, "");
    sb.MapUV(wall, 0, 2, {20, 20, 20});
    sb.Place(wall, {0, 0, 3000});
    ZELT_Entity* plate = sb.Pivot("plate");
    sb.Keys(plate, Spin(T, {0, 0, 300}, {0, 0, 0}));
    std::vector<Key> pk;
    for (int i = 0; i <= 13; ++i) pk.push_back({double(i), {0, 0, 300}, {float(int(10 * std::sin(float(i) * 0.5f))), 0, float(i * 3)}});
    sb.Keys(plate, pk);
    struct G { float x, y; int teeth; float r; int dir; };
    const G gears[] = {{0, 0, 16, 100, 1}, {222, 0, 12, 75, -1}, {-222 + 10, 40, 12, 75, -1}, {222, 190, 8, 50, 1}};
    int n = 0;
    for (const G& g : gears) {
        ZELT_Entity* e = sb.Object("gear" + std::to_string(n), Gear(g.r, 16, g.teeth, 30), kTexEnv);
        sb.Maps(e, n % 2 ? brass : metal, light);
        sb.MapUV(e, 0, 2, {1, 1, 1});
        sb.Parent(e, plate);
        // Each gear turns about its own centre: the pivot is its position.
        sb.SetPivot(e, {0, 0, 0});
        const float rate = 30.0f * 16.0f / float(g.teeth) * float(g.dir);
        std::vector<Key> k;
        for (int i = 0; i <= 13; ++i) k.push_back({double(i), {g.x, g.y, 0}, {0, 0, float(int(rate * float(i)))}});
        sb.Keys(e, k);
        ++n;
    }
    ZELT_Entity* bulb = sb.Light("bulb", "bulb");
    sb.Place(bulb, {-300, 300, -100});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        return Shot{{float(-150 + 25 * t), float(120 - 10 * t), float(-900 + 20 * t)}, {0, 50, 300}};
    }));
    out.Put(D("Gears.zelt"), sb.Write({{"gear0", KeyForm::FKey}, {"gear1", KeyForm::FKey}, {"gear2", KeyForm::KeyF}, {"plate", KeyForm::Key2}}));
}

Mesh Helicopter() {
    Mesh body = Moved(Sphere(60, 12, 8), {0, 0, 0});
    body.Transform([](V3 p) { return V3{p.x * 0.9f, p.y * 0.8f, p.z * 1.6f}; });
    body.Add(Moved(Box({16, 16, 220}), {0, 20, 170}));
    body.Add(Moved(Box({8, 60, 30}), {0, 50, 270}));
    body.Add(Moved(Box({10, 10, 160}), {-45, -60, 0}));
    body.Add(Moved(Box({10, 10, 160}), {45, -60, 0}));
    body.Add(Moved(Box({100, 10, 14}), {0, -40, 0}));
    return body;
}

void Apache(Output& out) {
    // A helicopter with its turning rotors flies over hills; the canopy is tinted glass.
    Ramps r({{90, 110, 60}, {150, 140, 90}, {60, 100, 160}, {120, 90, 60}, {200, 200, 200}, {200, 80, 40}, {100, 160, 200}, kWhite});
    PutPalette(out, D("Apache.palette"), r.pal);
    const std::string hills = PutMap(out, D("ApacheHills.iff"), NoiseTexture(61, r.Of(0, 0.2f, 0.8f)), r.pal, true);
    const std::string camo = PutMap(out, D("ApacheCamo.raw"), MarbleTexture(62, r.Of(0, 0.3f, 0.7f)), r.pal, false);
    const std::string light = PutMap(out, D("ApacheLight.iff"), HighlightEnv(10, 120, 1.3f), r.pal, true);
    const std::string glass = PutMap(out, D("ApacheGlass.iff"), GradientTexture(r.Of(6, 0.4f, 0.9f), true), r.pal, true);
    SceneBuilder sb;
    sb.Background(1, 0x6090C0, 3, D("TitleSkyApache.iff"));
    out.Put(D("TitleSkyApache.iff"), IlbmFile(GradientTexture(r.Of(6, 0.5f, 1.0f), true), r.pal, true));
    FlareEffect(sb, out, r, 5, "beacon", "Apache");
    const double T = 28;
    ZELT_Entity* land = sb.Object("land", Grid(12000, 12000, 16, 16, [](float x, float z) {
                                      return -300.0f + 160.0f * std::sin(x / 900.0f) * std::sin(z / 1100.0f);
                                  }),
                                  kTex | ZELT_RF_TWOSIDED);
    sb.Maps(land, hills, "");
    sb.MapUV(land, 0, 1, {8, 8, 8});
    ZELT_Entity* heli = sb.Object("apache", Helicopter(), kTexEnv);
    sb.Maps(heli, camo, light);
    sb.MapUV(heli, 1, 2, {1, 1, 1});
    std::vector<Key> hk;
    for (int i = 0; i <= 28; ++i) {
        float a = float(i) / 28.0f * 2 * kPi;
        V3 p{1200 * std::sin(a), 80 + 40 * std::sin(a * 3), 1200 * std::cos(a) - 400};
        V3 d{std::cos(a), 0, -std::sin(a)};
        hk.push_back({double(i), p, {FacingHeading(-d.x, -d.z), 0, -12}});
    }
    Unwrap(hk);
    sb.Keys(heli, hk);
    ZELT_Entity* rotor = sb.Object("rotor", Box({360, 4, 18}), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(rotor, camo, "");
    sb.Parent(rotor, heli);
    sb.Keys(rotor, Spin(T, {0, 70, 0}, {900, 0, 0}, 0.5));
    ZELT_Entity* tail = sb.Object("tailrotor", Box({4, 90, 10}), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(tail, camo, "");
    sb.Parent(tail, heli);
    std::vector<Key> tk;
    for (int i = 0; i <= 56; ++i) tk.push_back({i * 0.5, {10, 50, 270}, {0, float(i) * 400.0f, 0}});
    sb.Keys(tail, tk);
    ZELT_Entity* canopy = sb.Object("canopy", Moved(Sphere(40, 10, 6), {0, 30, -60}), kTexTrans, 0x80000000u);
    sb.Maps(canopy, glass, "");
    sb.MapUV(canopy, 2, 1, {1, 1, 1});
    sb.Parent(canopy, heli);
    ZELT_Entity* beacon = sb.Light("beacon", "beacon");
    sb.Parent(beacon, heli);
    sb.Place(beacon, {0, -70, 0});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) / 28.0f * 2 * kPi;
        V3 target{1200 * std::sin(a), 80 + 40 * std::sin(a * 3), 1200 * std::cos(a) - 400};
        float b = a - 0.35f;
        return Shot{{1550 * std::sin(b), 260, 1550 * std::cos(b) - 400}, target};
    }));
    out.Put(D("Apache.zelt"), sb.Write());
}

Mesh Cross() {
    Mesh m = Box({24, 300, 24});
    m.Add(Moved(Box({200, 24, 24}), {0, 80, 0}));
    return m;
}

void Scream(Output& out) {
    // A walker passes three figures on crosses while a horned one leaps; a red light flickers.
    Ramps r({{200, 40, 30}, {120, 90, 70}, {140, 140, 120}, {90, 60, 120}, {60, 120, 60}, {230, 150, 60}, {180, 160, 150}, kWhite});
    PutPalette(out, D("Scream.palette"), r.pal);
    out.Put(D("Scream.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string wood = PutMap(out, D("ScreamWood.iff"), WoodTexture(71, r.Of(1, 0.3f, 0.8f)), r.pal, true);
    const std::string skin = PutMap(out, D("ScreamSkin.raw"), NoiseTexture(72, r.Of(2, 0.4f, 0.8f)), r.pal, false);
    const std::string floor = PutMap(out, D("ScreamFloor.iff"), CheckerTexture(8, r.Of(1, 0.2f, 0.4f), r.Of(2, 0.2f, 0.45f)), r.pal, true);
    const std::string light = PutMap(out, D("ScreamLight.raw"), LightLevels(1.5f), r.pal, false);
    const std::string ghost = PutMap(out, D("ScreamGhost.iff"), MarbleTexture(73, r.Of(3, 0.3f, 0.9f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x100000, 1);
    FlareEffect(sb, out, r, 0, "blood", "Scream");
    const double T = 16;
    ZELT_Entity* ground = sb.Object("ground", Floor(3000, 10), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(ground, floor, "");
    sb.MapUV(ground, 0, 1, {3, 3, 3});
    ZELT_Entity* walker = sb.Morph("manga3.mdl", WalkCycle(18, 1.0f, false, false), kTexEnv);
    sb.Maps(walker, skin, light);
    sb.MapUV(walker, 1, 1, {1, 1, 1});
    std::vector<Key> wk = {{0, {-900, 0, 200}, {FacingHeading(1, 0), 0, 0}}, {16, {900, 0, 200}, {FacingHeading(1, 0), 0, 0}}};
    sb.Keys(walker, wk);
    const char* names[] = {"zombie.mdl", "zombie.mdl(0)", "zombie.mdl(1)"};
    for (int i = 0; i < 3; ++i) {
        ZELT_Entity* cross = sb.Object("cross" + std::to_string(i), Cross(), kTexEnv);
        sb.Maps(cross, wood, light);
        sb.MapUV(cross, 0, 2, {1, 1, 1});
        sb.Place(cross, {float(-500 + 500 * i), 150, 600});
        ZELT_Entity* z = sb.Morph(names[i], CrucifiedSway(6), kTexEnv);
        sb.Maps(z, skin, light);
        sb.MapUV(z, 1, 1, {1, 1, 1});
        sb.Place(z, {float(-500 + 500 * i), 20, 585}, {180, 0, 0});
    }
    ZELT_Entity* demon = sb.Morph("demon.mdl", JumpSequence(9, true), kTexEnvTrans, 0x60000000u);
    sb.Maps(demon, ghost, light);
    sb.MapUV(demon, 1, 1, {1, 1, 1});
    sb.Place(demon, {0, 0, -100}, {180, 0, 0});
    ZELT_Entity* lamp = sb.Light("lamp", "blood");
    std::vector<Key> lk;
    for (int i = 0; i <= 16; ++i) lk.push_back({double(i), {float(-400 + 50 * i), float(420 + 40 * std::sin(float(i) * 2.0f)), 300}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        return Shot{{float(-450 + 60 * t), 230, -650}, {float(-350 + 50 * t), 110, 300}};
    }));
    out.Put(D("Scream.zelt"), sb.Write());
}

void FishScene(Output& out) {
    Ramps r({{30, 80, 160}, {240, 140, 40}, {230, 210, 90}, {60, 160, 150}, {200, 80, 120}, {140, 120, 90}, {120, 180, 230}, kWhite});
    PutPalette(out, D("fish.palette"), r.pal);
    PutPalette(out, D("Fish.paletteB"), Brighten(r.pal, 0.7f));
    const std::string sea = PutMap(out, D("FishSea.iff"), GradientTexture(r.Of(0, 0.2f, 0.8f), true), r.pal, true);
    const std::string sand = PutMap(out, D("FishSand.raw"), NoiseTexture(81, r.Of(5, 0.3f, 0.7f)), r.pal, false);
    const std::string scales = PutMap(out, D("FishScales.iff"), MarbleTexture(82, r.Of(1, 0.35f, 0.85f)), r.pal, true);
    const std::string scales2 = PutMap(out, D("FishScales2.iff"), WoodTexture(83, r.Of(2, 0.35f, 0.85f)), r.pal, true);
    const std::string light = PutMap(out, D("FishLight.raw"), LightLevels(1.3f), r.pal, false);
    SceneBuilder sb;
    sb.Background(1, 0x103060, 2, sea);
    FlareEffect(sb, out, r, 6, "sunbeam", "Fish");
    const double T = 28;
    ZELT_Entity* bed = sb.Object("seabed", Grid(5000, 5000, 12, 12, [](float x, float z) {
                                     return -300.0f + 50.0f * std::sin(x / 300.0f + z / 500.0f);
                                 }),
                                 kTex | ZELT_RF_TWOSIDED);
    sb.Maps(bed, sand, "");
    sb.MapUV(bed, 0, 1, {4, 4, 4});
    std::vector<Mesh> swim;
    for (int i = 0; i < 18; ++i) swim.push_back(Moved(Fish(float(i) / 18.0f, 14.0f), {}, {}, 2.0f));
    for (int k = 0; k < 5; ++k) {
        ZELT_Entity* f = sb.Morph("fish" + std::to_string(k), swim, kTexEnv);
        sb.Maps(f, k % 2 ? scales2 : scales, light);
        sb.MapUV(f, 1, 2, {1, 1, 1});
        std::vector<Key> fk;
        for (int i = 0; i <= 14; ++i) {
            float t = float(i) * 2.0f, a = t * 0.18f + float(k) * 1.3f, rad = 500.0f + 90.0f * float(k);
            V3 p{rad * std::sin(a), float(-80 + 40 * k) + 30 * std::sin(t * 0.7f), rad * std::cos(a) + 400};
            fk.push_back({double(t), p, {FacingHeading(std::cos(a), -std::sin(a)), 0, 0}});
        }
        Unwrap(fk);
        sb.Keys(f, fk);
    }
    Mesh bubbles;
    Rng rng(84);
    for (int i = 0; i < 30; ++i) bubbles.Add(Moved(Sphere(rng.Range(8, 20), 6, 4), {rng.Range(-600, 600), rng.Range(-250, 600), rng.Range(0, 900)}));
    ZELT_Entity* bub = sb.Object("bubbles", bubbles, kTint, 0x9060C0FFu);
    std::vector<Key> bk = {{0, {0, -200, 0}, {}}, {28, {0, 800, 0}, {}}};
    sb.Keys(bub, bk);
    ZELT_Entity* sun = sb.Light("sun", "sunbeam");
    sb.Place(sun, {300, 1200, 1500});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) * 0.08f;
        return Shot{{1000 * std::sin(a), 60, 400 - 1000 * std::cos(a)}, {0, 0, 400}};
    }));
    out.Put(D("fish.zelt"), sb.Write());
}

void EndScenes(Output& out) {
    // Two closing scenes of tinted glass shapes; the program replaces their tint tables.
    Ramps r({{200, 160, 120}, {120, 140, 200}, {180, 90, 140}, {90, 170, 140}, {220, 200, 100}, {150, 150, 150}, {230, 120, 80}, kWhite});
    PutPalette(out, D("End.palette"), r.pal);
    PutPalette(out, D("End.paletteB"), Brighten(r.pal, 0.8f));
    Bytes tint(256);
    for (int p = 0; p < 256; ++p) tint[size_t(p)] = uint8_t((p % 32) > 4 ? p - 3 : p); // a darkening glass
    out.Put(D("End.TransLUT"), tint);
    const std::string back = PutMap(out, D("EndBack.iff"), MarbleTexture(91, r.Of(1, 0.15f, 0.6f)), r.pal, true);
    const std::string light = PutMap(out, D("EndLight.raw"), LightLevels(1.2f), r.pal, false);
    for (int scene = 0; scene < 2; ++scene) {
        SceneBuilder sb;
        sb.Background(0, 0x000000, 1);
        FlareEffect(sb, out, r, 4, "glint", "End");
        const double T = scene == 0 ? 5 : 14;
        ZELT_Entity* wall = sb.Object("wall", Grid(2400, 1600, 8, 8, nullptr), kTex | ZELT_RF_TWOSIDED);
        sb.Maps(wall, back, "");
        sb.MapUV(wall, 0, 1, {3, 3, 3});
        sb.Place(wall, {0, 0, 700}, {0, 90, 0});
        for (int k = 0; k < 4; ++k) {
            Mesh shape = k % 2 ? Torus(110, 40, 20, 10) : Sphere(120, 14, 9);
            static const uint32_t tints[4] = {0x60FF6040u, 0x5040A0FFu, 0x60FFE040u, 0x5060FF80u};
            ZELT_Entity* g = sb.Object("glass" + std::to_string(k), shape, kTint, tints[k]);
            sb.Keys(g, Spin(T, {float(-450 + 300 * k), float(60 * std::sin(float(k))), float(150 + 60 * k)}, {float(30 + 10 * k), 20, 0}));
        }
        ZELT_Entity* lamp = sb.Light("lamp", "glint");
        sb.Place(lamp, {200, 300, -100});
        sb.Keys(sb.Camera(), CameraPath(T, 1.0, [scene](double t) {
            return Shot{{float((scene ? -200 : 100) + 20 * t), 80, -900}, {0, 0, 300}};
        }));
        out.Put(D(scene == 0 ? "End.zelt" : "End1.zelt"), sb.Write());
    }
}

void Fly(Output& out) {
    // A spider walks across its web towards the viewer.
    Ramps r({{90, 90, 100}, {160, 140, 120}, {80, 140, 80}, {200, 180, 140}, {60, 60, 120}, {170, 60, 60}, {200, 200, 220}, kWhite});
    PutPalette(out, D("Fly.palette"), r.pal);
    const std::string moss = PutMap(out, D("FlyMoss.iff"), NoiseTexture(101, r.Of(2, 0.2f, 0.7f)), r.pal, true);
    const std::string shell = PutMap(out, D("FlyShell.raw"), MarbleTexture(102, r.Of(0, 0.2f, 0.6f)), r.pal, false);
    const std::string light = PutMap(out, D("FlyLight.iff"), LightLevels(1.6f), r.pal, true);
    const std::string web = PutMap(out, D("FlyWeb.iff"), CheckerTexture(16, r.Of(6, 0.6f, 1.0f), r.Of(4, 0.1f, 0.2f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 3, "moon", "Fly");
    const double T = 16;
    ZELT_Entity* ground = sb.Object("ground", Grid(4000, 4000, 10, 10, [](float x, float z) { return -10.0f + 20.0f * std::sin(x / 200.0f) * std::cos(z / 260.0f); }), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(ground, moss, "");
    sb.MapUV(ground, 0, 1, {3, 3, 3});
    ZELT_Entity* net = sb.Object("web", Quad(1400, 1000), kTexTrans | ZELT_RF_TWOSIDED, 0xA0000000u);
    sb.Maps(net, web, "");
    sb.MapUV(net, 0, 2, {2, 2, 2});
    sb.Place(net, {0, 500, 700});
    std::vector<Mesh> walk;
    for (int i = 0; i < 10; ++i) walk.push_back(Moved(Spider(float(i) / 10.0f), {}, {}, 2.5f));
    ZELT_Entity* spider = sb.Morph("spider", walk, kTexEnv);
    sb.Maps(spider, shell, light);
    sb.MapUV(spider, 2, 1, {1, 1, 1});
    std::vector<Key> sk = {{0, {0, 0, 900}, {0, 0, 0}}, {8, {-150, 0, 300}, {20, 0, 0}}, {16, {100, 0, 150}, {-10, 0, 0}}};
    sb.Keys(spider, sk);
    ZELT_Entity* moon = sb.Light("moon", "moon");
    sb.Place(moon, {-800, 900, 2500});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        return Shot{{float(250 - 20 * t), float(330 - 6 * t), float(-500 - 10 * t)}, {0, 60, float(650 - 30 * t)}};
    }));
    out.Put(D("Fly.zelt"), sb.Write());
}

} // namespace

void BuildKarvelle(Output& out) {
    Intro(out);
    Title(out);
    Bump(out);
    Star(out);
    Gears(out);
    Apache(out);
    Scream(out);
    FishScene(out);
    EndScenes(out);
    Fly(out);
}

} // namespace dg
