// The data of tolmenn: every scene with its palette, maps and shine table.
#include "showkit.h"

#include <cmath>

namespace dg {

namespace {

constexpr float kPi = 3.14159265f;
const RGB kWhite{255, 255, 255};
constexpr uint32_t kTex = 2, kTexTrans = 3, kEnv = 4, kTexEnv = 6, kTexEnvTrans = 7, kBump = 14;

std::string D(const std::string& n) { return "Data/" + n; }

void Intro(Output& out) {
    // A sparkling chrome sphere inside turning rings of glass.
    Ramps r({{60, 120, 220}, {220, 80, 60}, {240, 200, 80}, {120, 200, 120}, {150, 90, 200}, {140, 140, 150}, {90, 200, 220}, kWhite});
    PutPalette(out, D("Ombra.palette"), r.pal);
    out.Put(D("Ombra.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string chrome = PutMap(out, D("IntroChrome.iff"), ChromeEnv(r.Of(0, 0.05f, 1.0f)), r.pal, true);
    const std::string light = PutMap(out, D("IntroLight.raw"), LightLevels(1.4f), r.pal, false);
    const std::string band = PutMap(out, D("IntroBand.iff"), GradientTexture(r.Of(6, 0.3f, 0.9f), false), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000008, 1);
    FlareEffect(sb, out, r, 2, "glare", "Intro");
    const double T = 16;
    ZELT_Entity* ball = sb.Object("ball", Sphere(110, 18, 12), kEnv);
    sb.Maps(ball, "", chrome);
    sb.Sparkles(ball, "glare", 20);
    sb.Keys(ball, Spin(T, {0, 0, 0}, {25, 0, 0}));
    for (int k = 0; k < 2; ++k) {
        ZELT_Entity* ring = sb.Object("band" + std::to_string(k), Torus(230 + 60 * k, 14, 40, 8), kTexEnvTrans, 0x70000000u);
        sb.Maps(ring, band, light);
        sb.MapUV(ring, 1, 1, {1, 1, 1}, {}, 4);
        sb.Keys(ring, Spin(T, {0, 0, 0}, {float(15 + 20 * k), float(40 - 25 * k), 10}));
    }
    ZELT_Entity* lamp = sb.Light("lamp", "glare");
    sb.Place(lamp, {-350, 300, -250});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) * 0.2f;
        return Shot{{-750 * std::sin(a), 120 * std::sin(a * 2), -750 * std::cos(a)}, {0, 0, 0}};
    }));
    out.Put(D("IntroScene.zelt"), sb.Write({{"ball", KeyForm::KeyF}}));
}

// A castle of towers on a hill, for the two scenes that share the Skarn palette.
Mesh Castle() {
    Mesh m;
    for (int i = 0; i < 4; ++i) {
        float x = (i & 1) ? 300.0f : -300.0f, z = (i & 2) ? 300.0f : -300.0f;
        m.Add(Moved(Cylinder(60, 360, 12, true), {x, 180, z}));
        m.Add(Moved(Cone(75, 120, 12), {x, 360, z}));
    }
    m.Add(Moved(Box({600, 200, 20}), {0, 100, -300}));
    m.Add(Moved(Box({600, 200, 20}), {0, 100, 300}));
    m.Add(Moved(Box({20, 200, 600}), {-300, 100, 0}));
    m.Add(Moved(Box({20, 200, 600}), {300, 100, 0}));
    m.Add(Moved(Box({160, 420, 160}), {0, 210, 0}));
    return m;
}

void Skarn(Output& out) {
    Ramps r({{120, 110, 100}, {70, 120, 60}, {100, 140, 200}, {180, 140, 90}, {200, 90, 60}, {150, 150, 170}, {230, 200, 140}, kWhite});
    PutPalette(out, D("Skarn.palette"), r.pal);
    const std::string stone = PutMap(out, D("SkarnStone.iff"), NoiseTexture(201, r.Of(0, 0.3f, 0.8f)), r.pal, true);
    const std::string grass = PutMap(out, D("SkarnGrass.raw"), NoiseTexture(202, r.Of(1, 0.2f, 0.7f)), r.pal, false);
    const std::string sky = PutMap(out, D("SkarnSky.iff"), GradientTexture(r.Of(2, 0.4f, 1.0f), true), r.pal, true);
    const std::string light = PutMap(out, D("SkarnLight.raw"), LightLevels(1.2f), r.pal, false);
    const std::string glass = PutMap(out, D("SkarnGlass.iff"), MarbleTexture(203, r.Of(6, 0.4f, 1.0f)), r.pal, true);

    // Skarn: a fly-over of the castle.
    {
        SceneBuilder sb;
        sb.Background(1, 0x6080C0, 2, sky);
        FlareEffect(sb, out, r, 6, "sun", "Skarn");
        const double T = 31;
        ZELT_Entity* land = sb.Object("land", Grid(9000, 9000, 14, 14, [](float x, float z) {
                                          float d = std::sqrt(x * x + z * z);
                                          return -40.0f + 200.0f * std::exp(-d / 1200.0f) - 40.0f * std::sin(x / 700.0f);
                                      }),
                                      kTex | ZELT_RF_TWOSIDED);
        sb.Maps(land, grass, "");
        sb.MapUV(land, 0, 1, {6, 6, 6});
        ZELT_Entity* castle = sb.Object("castle", Castle(), kTexEnv);
        sb.Maps(castle, stone, light);
        sb.MapUV(castle, 1, 1, {1, 1, 1}, {}, 4);
        sb.Place(castle, {0, 150, 0});
        // A windmill on the keep: a hub entity on the castle, and sails that turn about the hub.
        ZELT_Entity* hub = sb.Pivot("hub");
        sb.Parent(hub, castle);
        sb.Place(hub, {0, 420, -90});
        Mesh sails = Box({30, 30, 30});
        for (int i = 0; i < 4; ++i) sails.Add(Moved(Box({24, 200, 6}), RotZ({0, 110, 0}, float(90 * i)), {0, 0, float(90 * i)}));
        ZELT_Entity* mill = sb.Object("sails", sails, kTexEnv | ZELT_RF_TWOSIDED);
        sb.Maps(mill, stone, light);
        sb.MapUV(mill, 0, 2, {1, 1, 1});
        sb.Parent(mill, hub);
        sb.SetPivot(mill, {0, 0, 0});
        std::vector<Key> mk;
        for (int i = 0; i <= 31; ++i) mk.push_back({double(i), {0, 0, 0}, {0, 0, float(40 * i)}});
        sb.Keys(mill, mk);
        ZELT_Entity* sun = sb.Light("sun", "sun");
        sb.Place(sun, {2000, 1500, 4000});
        sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
            float a = float(t) / 31.0f * 2 * kPi;
            return Shot{{1800 * std::sin(a), 700 - 200 * std::cos(a), -1800 * std::cos(a)}, {0, 250, 0}};
        }));
        out.Put(D("SkarnScene.zelt"), sb.Write({{"castle", KeyForm::Key2}}));
    }
    // Babe: glass shapes orbit a glowing core above the castle's courtyard.
    {
        SceneBuilder sb;
        sb.Background(0, 0x000000, 1);
        FlareEffect(sb, out, r, 4, "core", "Babe");
        const double T = 46;
        ZELT_Entity* core = sb.Object("core", Sphere(90, 14, 9), kTexEnv);
        sb.Maps(core, glass, light);
        sb.MapUV(core, 2, 1, {1, 1, 1}, {}, 2, 1);
        sb.Keys(core, Spin(T, {0, 0, 0}, {20, 12, 0}));
        for (int k = 0; k < 6; ++k) {
            Mesh shape = k % 3 == 0 ? Torus(50, 18, 16, 8) : k % 3 == 1 ? Box({80, 80, 80}) : Sphere(50, 10, 6);
            ZELT_Entity* e = sb.Object("orb" + std::to_string(k), shape, k % 2 ? kTexEnvTrans : kTexTrans, 0x70000000u);
            sb.Maps(e, glass, light);
            sb.MapUV(e, 2, 1, {1, 1, 1});
            std::vector<Key> kk;
            for (int i = 0; i <= 23; ++i) {
                float t = float(i) * 2.0f, a = t * 0.35f + float(k) * kPi / 3.0f;
                kk.push_back({double(t), {300 * std::cos(a), 120 * std::sin(a * 1.7f), 300 * std::sin(a)}, {t * 40.0f, t * 25.0f, 0}});
            }
            sb.Keys(e, kk);
        }
        ZELT_Entity* lamp = sb.Light("lamp", "core");
        sb.Place(lamp, {0, 0, 0});
        sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
            float a = float(t) * 0.1f;
            return Shot{{800 * std::sin(a), 200 * std::cos(a * 0.7f), -800 * std::cos(a)}, {0, 0, 0}};
        }));
        out.Put(D("BabeScene.zelt"), sb.Write());
    }
}

// Soldier: frames 0..7 standing, 8..18 aiming and shooting, 19..26 running, 27..35 reloading.
std::vector<Mesh> SoldierFrames() {
    std::vector<Mesh> f;
    for (int i = 0; i < 8; ++i) {
        HumanPose p;
        p.bob = 2 * std::sin(float(i) / 8 * 2 * kPi);
        p.shoulderL = p.shoulderR = 5;
        f.push_back(Humanoid(p, false));
    }
    for (int i = 0; i < 11; ++i) {
        HumanPose p;
        float aim = std::min(1.0f, float(i) / 4.0f);
        p.shoulderR = -85 * aim;
        p.shoulderL = -70 * aim;
        p.spreadL = 20 * aim;
        p.elbowL = -30 * aim;
        p.lean = (i % 3 == 2) ? -6 : 0; // recoil
        f.push_back(Humanoid(p, false));
    }
    auto run = WalkCycle(8, 1.0f, true, false);
    f.insert(f.end(), run.begin(), run.end());
    for (int i = 0; i < 9; ++i) {
        HumanPose p;
        float s = std::sin(float(i) / 8 * kPi);
        p.shoulderL = p.shoulderR = -40 - 30 * s;
        p.elbowL = p.elbowR = -60 * s;
        p.nod = 20 * s;
        p.kneeL = p.kneeR = 20 * s;
        p.hipL = p.hipR = -15 * s;
        f.push_back(Humanoid(p, false));
    }
    return f;
}

// Dog: 0..8 sitting, 9..24 jumping at something, 25..36 running, 37..45 struck.
std::vector<Mesh> DogFrames() {
    std::vector<Mesh> f;
    for (int i = 0; i < 9; ++i) {
        DogPose p;
        p.legBL = p.legBR = -50;
        p.pitch = -18;
        p.bob = -12;
        p.tailWag = 30 * std::sin(float(i) / 9 * 2 * kPi);
        p.look = 15 * std::sin(float(i) / 9 * 2 * kPi);
        f.push_back(Quadruped(p));
    }
    for (int i = 0; i < 16; ++i) {
        DogPose p;
        float t = float(i) / 15.0f, air = std::sin(t * kPi);
        p.legFL = p.legFR = -60 * air;
        p.legBL = p.legBR = 40 * air;
        p.pitch = -25 * air;
        p.bob = 60 * air;
        p.head = 20 * air;
        f.push_back(Quadruped(p));
    }
    for (int i = 0; i < 12; ++i) {
        DogPose p;
        float ph = float(i) / 12 * 2 * kPi;
        p.legFL = 40 * std::sin(ph);
        p.legFR = 40 * std::sin(ph + 0.6f);
        p.legBL = -40 * std::sin(ph + 0.2f);
        p.legBR = -40 * std::sin(ph + 0.8f);
        p.bob = 6 * std::fabs(std::sin(ph));
        p.tail = 20;
        f.push_back(Quadruped(p));
    }
    for (int i = 0; i < 9; ++i) {
        DogPose p;
        float s = std::sin(float(i) / 8 * kPi);
        p.roll = 70 * s;
        p.bob = -20 * s;
        p.head = -30 * s;
        p.legFL = p.legBL = 30 * s;
        f.push_back(Quadruped(p));
    }
    return f;
}

void Quake(Output& out) {
    // A torch-lit hall where a soldier and a dog run in, stop, and fight.
    Ramps r({{140, 100, 70}, {110, 110, 110}, {200, 120, 40}, {90, 70, 50}, {150, 60, 40}, {80, 100, 70}, {230, 190, 120}, kWhite});
    PutPalette(out, D("Quake.palette"), r.pal);
    out.Put(D("Quake.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string bricks = PutMap(out, D("QuakeBricks.iff"), CheckerTexture(8, r.Of(0, 0.2f, 0.55f), r.Of(3, 0.25f, 0.6f)), r.pal, true);
    const std::string floor = PutMap(out, D("QuakeFloor.raw"), MetalTexture(301, r.Of(1, 0.2f, 0.6f)), r.pal, false);
    const std::string cloth = PutMap(out, D("QuakeCloth.iff"), NoiseTexture(302, r.Of(5, 0.3f, 0.8f)), r.pal, true);
    const std::string fur = PutMap(out, D("QuakeFur.raw"), WoodTexture(303, r.Of(3, 0.3f, 0.8f)), r.pal, false);
    const std::string light = PutMap(out, D("QuakeLight.iff"), LightLevels(1.3f), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 2, "torch", "Quake");
    const double T = 38;
    Mesh hall = Grid(2400, 2400, 8, 8, nullptr);
    ZELT_Entity* ground = sb.Object("floor", hall, kTexEnv | ZELT_RF_TWOSIDED);
    sb.Maps(ground, floor, light);
    sb.MapUV(ground, 0, 1, {3, 3, 3});
    Mesh walls;
    walls.Add(Moved(Box({2400, 500, 40}), {0, 250, 1200}));
    walls.Add(Moved(Box({40, 500, 2400}), {-1200, 250, 0}));
    walls.Add(Moved(Box({40, 500, 2400}), {1200, 250, 0}));
    for (int i = 0; i < 4; ++i) walls.Add(Moved(Cylinder(50, 500, 10, false), {float(-700 + 466 * i), 250, 600}));
    ZELT_Entity* w = sb.Object("walls", walls, kTexEnv | ZELT_RF_TWOSIDED);
    sb.Maps(w, bricks, light);
    sb.MapUV(w, 1, 1, {2, 2, 2}, {}, 6);
    ZELT_Entity* soldier = sb.Morph("soldier.mdl", SoldierFrames(), kTexEnv);
    sb.Maps(soldier, cloth, light);
    sb.MapUV(soldier, 1, 1, {1, 1, 1});
    std::vector<Key> sk = {{0, {-1000, 0, -400}, {FacingHeading(1, 0.3f), 0, 0}},
                           {30, {-200, 0, -150}, {FacingHeading(1, 0.3f), 0, 0}},
                           {38, {-200, 0, -150}, {FacingHeading(1, 0), 0, 0}}};
    sb.Keys(soldier, sk);
    ZELT_Entity* dog = sb.Morph("dog.mdl", DogFrames(), kTexEnv);
    sb.Maps(dog, fur, light);
    sb.MapUV(dog, 1, 2, {1, 1, 1});
    std::vector<Key> dk = {{0, {1000, 0, 300}, {FacingHeading(-1, -0.4f), 0, 0}},
                           {30, {250, 0, 0}, {FacingHeading(-1, -0.2f), 0, 0}},
                           {38, {250, 0, 0}, {FacingHeading(-1, 0), 0, 0}}};
    sb.Keys(dog, dk);
    for (int i = 0; i < 3; ++i) {
        ZELT_Entity* torch = sb.Light("torch" + std::to_string(i), "torch");
        sb.Place(torch, {float(-900 + 900 * i), 380, 1150});
    }
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) / 38.0f;
        return Shot{{-250 + 200 * a, 260 - 60 * a, -1050 + 250 * a}, {float(-250 + 250 * a), 90, -80}};
    }));
    out.Put(D("Quake2.zelt"), sb.Write({{"walls", KeyForm::FKey}}));
}

void BumpScene(Output& out) {
    Ramps r({{200, 120, 60}, {100, 120, 160}, {180, 180, 190}, {150, 90, 60}, {90, 150, 110}, {200, 80, 100}, {220, 200, 140}, kWhite});
    PutPalette(out, D("Bump.palette"), r.pal);
    out.Put(D("Bump.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string tex = PutMap(out, D("BumpRust.iff"), MetalTexture(401, r.Of(0, 0.3f, 0.75f)), r.pal, true);
    const std::string env = PutMap(out, D("BumpEnv.raw"), LightLevels(1.8f), r.pal, false);
    const std::string bump = PutMap(out, D("BumpPlates.raw"), BumpHeights(402), r.pal, false);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 6, "spot", "TBump");
    const double T = 21;
    ZELT_Entity* drum = sb.Object("drum", Cylinder(260, 500, 24, true), kBump);
    sb.Maps(drum, tex, env, bump);
    sb.MapUV(drum, 1, 1, {2, 2, 2}, {}, 3);
    sb.Keys(drum, Spin(T, {0, 0, 0}, {18, 8, 0}));
    ZELT_Entity* lamp = sb.Light("lamp", "spot");
    std::vector<Key> lk;
    for (int i = 0; i <= 21; ++i) lk.push_back({double(i), {500 * std::sin(float(i) * 0.4f), 250, -450}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        return Shot{{float(300 * std::sin(t * 0.2)), 200, float(-1300 + 10 * t)}, {0, 0, 0}};
    }));
    out.Put(D("BumpScene.zelt"), sb.Write());
}

void Roller(Output& out) {
    // A ride along a looping track over a plain, under a sky dome that fills the frame.
    Ramps r({{70, 130, 220}, {90, 160, 70}, {200, 60, 50}, {200, 200, 210}, {220, 180, 60}, {150, 100, 70}, {120, 200, 240}, kWhite});
    PutPalette(out, D("Roller.palette"), r.pal);
    const std::string sky = PutMap(out, D("RollerSky.iff"), GradientTexture(r.Of(6, 0.4f, 1.0f), true), r.pal, true);
    const std::string grass = PutMap(out, D("RollerGrass.raw"), CheckerTexture(8, r.Of(1, 0.3f, 0.6f), r.Of(1, 0.2f, 0.5f)), r.pal, false);
    const std::string rail = PutMap(out, D("RollerRail.iff"), MetalTexture(501, r.Of(2, 0.3f, 0.8f)), r.pal, true);
    const std::string light = PutMap(out, D("RollerLight.raw"), LightLevels(1.2f), r.pal, false);
    SceneBuilder sb;
    sb.Background(2, 0x000000, 1);
    FlareEffect(sb, out, r, 4, "sun", "Roller");
    const double T = 29;
    Mesh dome = Sphere(20000, 16, 8);
    ZELT_Entity* d = sb.Object("sky", dome, kTex | ZELT_RF_TWOSIDED | ZELT_RF_FARTHEST);
    sb.Maps(d, sky, "");
    sb.MapUV(d, 2, 1, {1, 1, 1}, {}, 4, 2);
    ZELT_Entity* ground = sb.Object("ground", Grid(16000, 16000, 12, 12, nullptr), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(ground, grass, "");
    sb.MapUV(ground, 0, 1, {16, 16, 16});
    sb.Place(ground, {0, -50, 0});
    auto track = [](float u) {
        float a = u * 2 * kPi;
        return V3{2500 * std::sin(a), 500 + 350 * std::sin(a * 3) + 200 * std::cos(a * 2), 1800 * std::sin(a * 2)};
    };
    Mesh rails;
    const int segs = 120;
    for (int i = 0; i < segs; ++i) {
        V3 p = track(float(i) / segs), q = track(float(i + 1) / segs);
        V3 mid = (p + q) * 0.5f, dir = q - p;
        float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        float yaw = std::atan2(dir.x, dir.z) * 180 / kPi, pitch = -std::asin(dir.y / len) * 180 / kPi;
        rails.Add(Moved(Box({70, 10, len + 4}), mid, {pitch, yaw, 0}));
        if (i % 6 == 0) rails.Add(Moved(Box({12, mid.y + 50, 12}), {mid.x, (mid.y - 50) / 2, mid.z}));
    }
    ZELT_Entity* rt = sb.Object("track", rails, kTexEnv | ZELT_RF_TWOSIDED);
    sb.Maps(rt, rail, light);
    sb.MapUV(rt, 0, 1, {2, 2, 2});
    ZELT_Entity* sun = sb.Light("sun", "sun");
    sb.Place(sun, {6000, 5000, 12000});
    sb.Keys(sb.Camera(), CameraPath(T, 0.5, [&](double t) {
        float u = float(t / T);
        V3 p = track(u), ahead = track(u + 0.02f);
        return Shot{p + V3{0, 160, 0}, ahead + V3{0, 100, 0}};
    }));
    out.Put(D("Roller.zelt"), sb.Write());
}

void DragonScene(Output& out) {
    Ramps r({{160, 60, 40}, {90, 130, 80}, {200, 170, 90}, {100, 110, 140}, {230, 120, 50}, {130, 90, 140}, {240, 220, 170}, kWhite});
    PutPalette(out, D("Dragon.palette"), r.pal);
    const std::string scales = PutMap(out, D("DragonScales.iff"), MarbleTexture(601, r.Of(0, 0.3f, 0.8f)), r.pal, true);
    const std::string rock = PutMap(out, D("DragonRock.raw"), NoiseTexture(602, r.Of(3, 0.2f, 0.7f)), r.pal, false);
    const std::string sky = PutMap(out, D("DragonSky.iff"), GradientTexture(r.Of(4, 0.3f, 0.95f), true), r.pal, true);
    const std::string light = PutMap(out, D("DragonLight.raw"), LightLevels(1.3f), r.pal, false);
    SceneBuilder sb;
    sb.Background(1, 0x804020, 2, sky);
    FlareEffect(sb, out, r, 4, "sun", "Dragon");
    const double T = 21;
    ZELT_Entity* hills = sb.Object("mountains", Grid(14000, 14000, 16, 16, [](float x, float z) {
                                       return -600.0f + 500.0f * std::fabs(std::sin(x / 1500.0f) * std::cos(z / 1300.0f));
                                   }),
                                   kTex | ZELT_RF_TWOSIDED);
    sb.Maps(hills, rock, "");
    sb.MapUV(hills, 0, 1, {8, 8, 8});
    std::vector<Mesh> flap;
    for (int i = 0; i < 8; ++i) flap.push_back(Dragon(std::cos(float(i) / 7.0f * kPi)));
    ZELT_Entity* dragon = sb.Morph("dragon.mdl", flap, kTexEnv | ZELT_RF_TWOSIDED);
    sb.Maps(dragon, scales, light);
    sb.MapUV(dragon, 1, 2, {1, 1, 1});
    std::vector<Key> k;
    for (int i = 0; i <= 21; ++i) {
        float a = float(i) * 0.3f;
        V3 p{1100 * std::sin(a), 300 + 120 * std::sin(a * 2), 1100 * std::cos(a)};
        k.push_back({double(i), p, {FacingHeading(std::cos(a), -std::sin(a)), 0, -20}});
    }
    Unwrap(k);
    sb.Keys(dragon, k);
    ZELT_Entity* sun = sb.Light("sun", "sun");
    sb.Place(sun, {-5000, 3000, 9000});
    sb.Keys(sb.Camera(), CameraPath(T, 1.0, [](double t) {
        float a = float(t) * 0.3f;
        return Shot{{2200 * std::sin(a - 0.6f), 600, 2200 * std::cos(a - 0.6f)}, {1100 * std::sin(a), 300, 1100 * std::cos(a)}};
    }));
    out.Put(D("Dragon.zelt"), sb.Write());
}

void Credits(Output& out) {
    // Words in block letters come forward one after another; everything within 1000 units.
    Ramps r({{230, 200, 90}, {90, 160, 230}, {220, 90, 90}, {120, 210, 120}, {200, 120, 220}, {160, 160, 170}, {240, 150, 60}, kWhite});
    PutPalette(out, D("Credits.palette"), r.pal);
    const std::string gold = PutMap(out, D("CreditsGold.iff"), MetalTexture(701, r.Of(0, 0.35f, 0.85f)), r.pal, true);
    const std::string light = PutMap(out, D("CreditsLight.raw"), LightLevels(1.2f), r.pal, false);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 0, "spark", "Credits");
    const double T = 17;
    const char* words[] = {"ZELT", "CODE", "MUSIC", "SDL2", "THANKS"};
    for (int i = 0; i < 5; ++i) {
        ZELT_Entity* w = sb.Object(std::string("word") + std::to_string(i), BlockText(words[i], 14, 14), kTexEnv);
        sb.Maps(w, gold, light);
        sb.MapUV(w, 0, 2, {1, 1, 1});
        const double t0 = 0.5 + 3.2 * i;
        std::vector<Key> k = {{0, {0, 0, 950}, {0, 0, 0}, 0, 0, 0, ZELT_KF_HIDDEN},
                              {t0, {0, 0, 950}, {0, 0, 0}},
                              {t0 + 1.6, {0, 0, 250}, {0, 0, 0}},
                              {t0 + 3.2, {-150, 0, -150}, {60, 0, 0}, 0, 0, 0, ZELT_KF_HIDDEN},
                              {T, {-150, 0, -150}, {60, 0, 0}, 0, 0, 0, ZELT_KF_HIDDEN}};
        sb.Keys(w, k);
    }
    ZELT_Entity* lamp = sb.Light("lamp", "spark");
    sb.Place(lamp, {250, 150, 600});
    std::vector<Key> ck = {{0, {0, 0, -200}, {}}, {T, {0, 0, -200}, {}}};
    sb.Keys(sb.Camera(), ck);
    out.Put(D("Credits2.zelt"), sb.Write());
}

void Logo(Output& out) {
    Ramps r({{210, 210, 220}, {60, 110, 200}, {230, 170, 60}, {200, 70, 60}, {90, 180, 120}, {150, 90, 200}, {240, 230, 200}, kWhite});
    PutPalette(out, D("ZELTLogo.palette"), r.pal);
    out.Put(D("ZELTLogo.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string chrome = PutMap(out, D("LogoChrome.iff"), MetalTexture(801, r.Of(0, 0.4f, 0.85f)), r.pal, true);
    const std::string light = PutMap(out, D("LogoLight.raw"), LightLevels(1.6f), r.pal, false);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 2, "shine", "Logo");
    const double T = 11;
    ZELT_Entity* logo = sb.Object("logo", BlockText("ZELT", 22, 30), kTexEnv);
    sb.Maps(logo, chrome, light);
    sb.MapUV(logo, 0, 2, {1, 1, 1});
    sb.Sparkles(logo, "shine", 4);
    std::vector<Key> k;
    for (int i = 0; i <= 11; ++i) k.push_back({double(i), {0, 0, 760}, {float(int(30 * std::sin(float(i) * 0.6f))), float(int(10 * std::sin(float(i) * 0.4f))), 0}});
    sb.Keys(logo, k);
    ZELT_Entity* lamp = sb.Light("lamp", "shine");
    std::vector<Key> lk;
    for (int i = 0; i <= 11; ++i) lk.push_back({double(i), {float(-400 + 80 * i), 160, 600}, {}});
    sb.Keys(lamp, lk);
    std::vector<Key> ck = {{0, {0, 0, -100}, {}}, {T, {0, 0, 0}, {}}};
    sb.Keys(sb.Camera(), ck);
    out.Put(D("ZELTLogo.zelt"), sb.Write({{"logo", KeyForm::FKey}}));
}

} // namespace

void BuildTolmenn(Output& out) {
    Intro(out);
    Skarn(out);
    Quake(out);
    BumpScene(out);
    Roller(out);
    DragonScene(out);
    Credits(out);
    Logo(out);
}

} // namespace dg
