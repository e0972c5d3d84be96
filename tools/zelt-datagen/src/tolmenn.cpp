// The data of tolmenn: every scene with its palette, maps and shine table. The first four
// scenes are here, the rest in tolmenn_late.cpp.
#include "tolmenn_scenes.h"

#include <algorithm>
#include <cmath>

namespace dg {

namespace tolmenn {

// Generates scene data: each scene function builds colour ramps, writes their palette, derives
// maps, assembles entities and keys in a SceneBuilder and puts the written scene into the Output.
// PutMap returns the name an entity later refers to, so maps are made before the objects that wear
// them. The two scenes in Skarn use one palette and one set of maps. Castle, SoldierFrames,
// DogFrames and Runner supply meshes, morph frames and keys. The timeline takes a scene's length
// from its last key, so moving that key also shifts the music.
void Intro(Output& out) {
    // A sparkling chrome sphere inside turning rings of glass, with three tinted lenses
    // circling it; the camera swings round and through.
    Ramps r({{60, 120, 220}, {220, 80, 60}, {240, 200, 80}, {120, 200, 120}, {150, 90, 200}, {140, 140, 150}, {90, 200, 220}, kWhite});
    PutPalette(out, D("Ombra.palette"), r.pal);
    out.Put(D("Ombra.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string chrome = PutMap(out, D("IntroChrome.iff"), ChromeEnv(r.Of(0, 0.05f, 1.0f)), r.pal, true);
    const std::string light = PutMap(out, D("IntroLight.raw"), LightLevels(1.4f), r.pal, false);
    const std::string band = PutMap(out, D("IntroBand.iff"), GradientTexture(r.Of(6, 0.3f, 0.9f), false), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000008, 1);
    FlareEffect(sb, out, r, 2, "glare", "Intro", 1.6f);
    // The lens keys and the camera's last key also end at 16 s; change them together.
    const double T = 16;
    ZELT_Entity* ball = sb.Object("ball", Sphere(110, 48, 32), kEnv);
    sb.Maps(ball, "", chrome);
    sb.Sparkles(ball, "glare", 12);
    sb.Keys(ball, Spin(T, {0, 0, 0}, {25, 0, 0}));
    for (int k = 0; k < 2; ++k) {
        ZELT_Entity* ring = sb.Object("band" + std::to_string(k), Torus(230 + 60 * k, 14, 128, 12), kTexEnvTrans, 0x70000000u);
        sb.Maps(ring, band, light);
        sb.MapUV(ring, 1, 1, {1, 1, 1}, {}, 4);
        sb.Keys(ring, Spin(T, {0, 0, 0}, {float(15 + 20 * k), float(40 - 25 * k), 10}));
    }
    static const uint32_t tints[3] = {0xA0FF4020u, 0xA020C0FFu, 0xA0FFE040u};
    for (int k = 0; k < 3; ++k) {
        Mesh lens = Lathe({{0, 12}, {50, 8}, {70, 0}, {50, -8}, {0, -12}}, 32);
        ZELT_Entity* e = sb.Object("lens" + std::to_string(k), lens, kTint, tints[k]);
        std::vector<Key> lk;
        for (int i = 0; i <= 16; ++i) {
            // The lenses are a third of a turn apart. The height uses 1.5 a, which turns that step
            // into half a wave, so lens 1 is as far below the middle as the other two are above
            // it, and the reverse.
            const float a = float(i) * 0.55f + float(k) * 2 * kPi / 3;
            lk.push_back({double(i), {360 * std::cos(a), 120 * std::sin(a * 1.5f), 360 * std::sin(a)}, {float(i * 40), 70, float(i * 25)}});
        }
        sb.Keys(e, lk);
    }
    ZELT_Entity* lamp = sb.Light("lamp", "glare");
    sb.Place(lamp, {-350, 300, -250});
    sb.Keys(sb.Camera(), CameraKeys({{0, {0, 100, -1300}, {0, 0, 0}},
                                     {4, {-600, 250, -700}, {0, 0, 0}, 0.2f, 0, 0.3f},
                                     {8, {-760, -120, 150}, {0, 0, 0}, 0, -0.3f, 0, 12},
                                     {12, {-200, 60, 720}, {0, 0, 0}, 0.2f, 0.2f, -0.2f, -8},
                                     {16, {550, 200, 500}, {0, 0, 0}}}));
    out.Put(D("IntroScene.zelt"), sb.Write({{"ball", KeyForm::KeyF}}));
}

// A castle of round towers with conical roofs, curtain walls with battlements and a keep, for
// the two scenes that share the Skarn palette.
Mesh Castle() {
    Mesh m;
    const std::vector<std::array<float, 2>> tower = {{0, 520}, {14, 500}, {78, 380}, {78, 360}, {64, 350},
                                                     {60, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the side in x and bit 1 the side in z, so four steps reach the four
        // corners.
        const float x = (i & 1) ? 300.0f : -300.0f, z = (i & 2) ? 300.0f : -300.0f;
        m.Add(Moved(Lathe(tower, 20), {x, 0, z}));
    }
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 2 run along x at z = -300 and 300, sides 1 and 3 along z. A wall of 540 ends
        // at 270, inside towers whose radius of 60 reaches inwards to 240.
        const float s = side < 2 ? -300.0f : 300.0f;
        const bool alongX = side % 2 == 0;
        const V3 c = alongX ? V3{0, 100, s} : V3{s, 100, 0};
        m.Add(Moved(Box(alongX ? V3{540, 200, 24} : V3{24, 200, 540}), c));
        for (int b = 0; b < 9; ++b) {
            // Nine blocks from -240 to 240. The wall top is at 200, so a centre at 212 sets a
            // block 24 high right on it.
            const float o = -240.0f + 60.0f * float(b);
            m.Add(Moved(Box({24, 24, 24}), alongX ? V3{o, 212, s} : V3{s, 212, o}));
        }
    }
    m.Add(Moved(Box({160, 420, 160}), {0, 210, 0}));
    // Two blocks per edge of the keep's top, eight in all. At 68 from the middle a block of 24 is
    // flush with the keep's face at 80.
    for (int b = 0; b < 4; ++b)
        for (int e = -1; e <= 1; e += 2) {
            m.Add(Moved(Box({24, 28, 24}), b < 2 ? V3{float(-60 + 120 * b), 434, float(e) * 68} : V3{float(e) * 68, 434, float(-60 + 120 * (b - 2))}));
        }
    return m;
}

// The palette and maps are put once, before both scene blocks, so a ramp changed for one scene
// recolours the other.
void Skarn(Output& out) {
    Ramps r({{120, 110, 100}, {70, 120, 60}, {100, 140, 200}, {180, 140, 90}, {200, 90, 60}, {150, 150, 170}, {230, 200, 140}, kWhite});
    PutPalette(out, D("Skarn.palette"), r.pal);
    const std::string stone = PutMap(out, D("SkarnStone.iff"), BrickTexture(201, r.Of(0, 0.3f, 0.85f), r.Of(5, 0.2f, 0.5f)), r.pal, true);
    const std::string grass = PutMap(out, D("SkarnGrass.raw"), NoiseTexture(202, r.Of(1, 0.2f, 0.75f)), r.pal, false);
    const std::string sky = PutMap(out, D("SkarnSky.iff"), GradientTexture(r.Of(2, 0.4f, 1.0f), true), r.pal, true);
    const std::string light = PutMap(out, D("SkarnLight.raw"), LightLevels(1.2f), r.pal, false);
    const std::string glass = PutMap(out, D("SkarnGlass.iff"), MarbleTexture(203, r.Of(6, 0.4f, 1.0f)), r.pal, true);
    const std::string cloth = PutMap(out, D("SkarnCloth.iff"), WoodTexture(204, r.Of(4, 0.3f, 0.9f)), r.pal, true);
    const std::string nebula = PutMap(out, D("SkarnNebula.iff"), StarfieldTexture(205, r.Of(2, 0.0f, 0.8f)), r.pal, true);

    // Skarn: the camera comes in low over the hills, climbs past the towers, circles the keep
    // with its windmill and flags, and rises away.
    {
        SceneBuilder sb;
        sb.Background(1, 0x6080C0, 2, sky);
        FlareEffect(sb, out, r, 6, "sun", "Skarn", 4.0f);
        // The hill is 160 high at the centre and sinks towards -40 with distance, under two sets
        // of ripples. Cells are about 82 wide, fine enough for the shortest ripple of about 1000.
        ZELT_Entity* land = sb.Object("land", Grid(9000, 9000, 110, 110, [](float x, float z) {
                                          float d = std::sqrt(x * x + z * z);
                                          return -40.0f + 200.0f * std::exp(-d / 1200.0f) - 40.0f * std::sin(x / 700.0f) +
                                                 18.0f * std::sin(x / 160.0f) * std::cos(z / 210.0f);
                                      }),
                                      kTex);
        sb.Maps(land, grass, "");
        sb.MapUV(land, 0, 1, {6, 6, 6});
        ZELT_Entity* castle = sb.Object("castle", Castle(), kTexEnv);
        sb.Maps(castle, stone, light);
        sb.MapUV(castle, 1, 1, {1, 1, 1}, {}, 4);
        sb.Place(castle, {0, 150, 0});
        // The windmill on the keep: sails modelled where they sit, turning about their hub.
        const V3 hub{0, 400, -92};
        // The hub lies 12 in front of the keep's face at z = -80, so the 30-deep block sinks 3
        // into the face while the thinner sails turn clear of it.
        Mesh sails = Moved(Box({30, 30, 30}), hub);
        for (int i = 0; i < 4; ++i) sails.Add(Moved(Box({24, 200, 6}), hub + RotZ({0, 110, 0}, float(90 * i)), {0, 0, float(90 * i)}));
        ZELT_Entity* mill = sb.Object("sails", sails, kTexEnv | ZELT_RF_TWOSIDED);
        sb.Maps(mill, cloth, light);
        sb.MapUV(mill, 0, 2, {1, 1, 1});
        sb.Parent(mill, castle);
        // The pivot, the key positions and the place the sails are modelled at are one hub point
        // in the castle's space; they must stay equal for the sails to turn on the spot.
        sb.SetPivot(mill, hub);
        std::vector<Key> mk;
        // 40 degrees per key make a turn in 9 s. Steps well under half a turn leave no doubt about
        // the direction between keys.
        for (int i = 0; i <= 30; ++i) mk.push_back({double(i), hub, {0, 0, float(40 * i)}});
        sb.Keys(mill, mk);
        // Flags on the towers, swinging about their poles.
        for (int i = 0; i < 4; ++i) {
            const V3 pole{(i & 1) ? 300.0f : -300.0f, 520, (i & 2) ? 300.0f : -300.0f};
            Mesh flag = Moved(Cylinder(3, 90, 6, true), pole + V3{0, 45, 0});
            flag.Add(Moved(Box({70, 40, 3}), pole + V3{37, 70, 0}));
            ZELT_Entity* f = sb.Object("flag" + std::to_string(i), flag, kTexEnv | ZELT_RF_TWOSIDED);
            sb.Maps(f, cloth, light);
            sb.MapUV(f, 0, 2, {1, 1, 1});
            sb.Parent(f, castle);
            sb.SetPivot(f, pole);
            std::vector<Key> fk;
            // The angle swings between -55 and -5 degrees about every 7 s; adding i to the phase
            // keeps the four flags out of step.
            for (int k = 0; k <= 30; ++k) fk.push_back({double(k), pole, {float(-30 + 25 * std::sin(float(k) * 0.9f + float(i))), 0, 0}});
            sb.Keys(f, fk);
        }
        ZELT_Entity* sun = sb.Light("sun", "sun");
        sb.Place(sun, {1500, 1300, 3500});
        sb.Keys(sb.Camera(), CameraKeys({{0, {-2600, 150, -3000}, {0, 250, 0}},
                                         {5, {-1700, 300, -1700}, {0, 300, 0}, 0.2f, 0, 0.3f},
                                         {10, {-1150, 800, -700}, {0, 350, 0}, 0, -0.2f, 0, -10},
                                         {15, {200, 1000, -1250}, {0, 400, 0}, 0.2f, 0.1f, 0},
                                         {20, {1250, 700, 300}, {0, 350, 0}, 0, 0, -0.2f, 10},
                                         {25, {200, 1050, 1300}, {0, 300, 0}, 0.1f, 0, 0},
                                         {30, {-1800, 1400, 1700}, {0, 250, 0}}}));
        out.Put(D("SkarnScene.zelt"), sb.Write({{"castle", KeyForm::Key2}}));
    }
    // Babe: glass shapes circle a glowing core inside a dome of stars; they spread from a ring
    // into a shell and then wind into a rising helix, while the camera circles and closes in.
    {
        SceneBuilder sb;
        sb.Background(3, 0x000000, 1); // the dome always lies farthest and covers the frame
        FlareEffect(sb, out, r, 4, "core", "Babe", 1.6f);
        const double T = 45;
        // Two-sided because the camera, whose keys lie within 1300 of the centre, sees the dome
        // from inside.
        ZELT_Entity* dome = sb.Object("dome", Sphere(6000, 24, 12), kTex | ZELT_RF_TWOSIDED | ZELT_RF_FARTHEST);
        sb.Maps(dome, nebula, "");
        sb.MapUV(dome, 2, 1, {1, 1, 1}, {}, 4, 2);
        sb.Keys(dome, Spin(T, {0, 0, 0}, {3, 1, 0}, 5.0));
        ZELT_Entity* core = sb.Object("core", Sphere(90, 40, 26), kTexEnv);
        sb.Maps(core, glass, light);
        sb.MapUV(core, 2, 1, {1, 1, 1}, {}, 2, 1);
        sb.Keys(core, Spin(T, {0, 0, 0}, {20, 12, 0}));
        for (int k = 0; k < 12; ++k) {
            // Shapes repeat every 3 orbs and materials every 4, so each of the three materials
            // appears on each shape. The tinted orbs are 0, 4 and 8: a torus, a box and a sphere.
            Mesh shape = k % 3 == 0 ? Torus(50, 18, 24, 12) : k % 3 == 1 ? Box({80, 80, 80}) : Sphere(50, 20, 14);
            const uint32_t type = k % 4 == 0 ? kTint : k % 2 ? kTexEnvTrans : kTexTrans;
            ZELT_Entity* e = sb.Object("orb" + std::to_string(k), shape, type, type == kTint ? 0xA040FFA0u : 0x70000000u);
            if (type != kTint) {
                sb.Maps(e, glass, light);
                sb.MapUV(e, 2, 1, {1, 1, 1});
            }
            std::vector<Key> kk;
            for (int i = 0; i <= 45; ++i) {
                const float t = float(i), a = t * 0.3f + float(k) * 2 * kPi / 12;
                // Ring (0..15 s), shell (15..30 s), helix (30..45 s), blending between them.
                const V3 ring{320 * std::cos(a), 0, 320 * std::sin(a)};
                // Four latitudes, -0.9, -0.3, 0.3 and 0.9 radians, spread the orbs over a sphere
                // of 380 instead of one circle.
                const float lat = (float(k % 4) - 1.5f) * 0.6f;
                const V3 shell{380 * std::cos(lat) * std::cos(a), 380 * std::sin(lat), 380 * std::cos(lat) * std::sin(a)};
                // Orb k has its own height, from -330 to 275, and the factor 1.5 sets neighbours
                // 45 degrees apart, so the twelve form a winding column that sways up and down by
                // 40.
                const V3 helix{260 * std::cos(a * 1.5f), -330 + 55 * float(k) + 40 * std::sin(t * 0.4f), 260 * std::sin(a * 1.5f)};
                // The blends run from 12 to 18 s and from 28 to 34 s. The three weights add up to
                // 1 at each moment, so no orb jumps: at 15 s they are 0.5, 0.5 and 0.
                const float s1 = std::min(1.0f, std::max(0.0f, (t - 12) / 6)), s2 = std::min(1.0f, std::max(0.0f, (t - 28) / 6));
                const V3 p = ring * ((1 - s1) * (1 - s2)) + shell * (s1 * (1 - s2)) + helix * s2;
                kk.push_back({double(t), p, {t * 40.0f, t * 25.0f, 0}});
            }
            sb.Keys(e, kk);
        }
        ZELT_Entity* lamp = sb.Light("lamp", "core");
        sb.Place(lamp, {0, 0, 0});
        sb.Keys(sb.Camera(), CameraKeys({{0, {0, 250, -1200}, {0, 0, 0}},
                                         {8, {850, 100, -700}, {0, 0, 0}, 0.2f, 0, 0.2f},
                                         {16, {900, 400, 500}, {0, 0, 0}, 0, -0.2f, 0},
                                         {24, {-200, -300, 950}, {0, 0, 0}, 0.2f, 0.2f, -0.2f, 10},
                                         {32, {-850, 150, 300}, {0, 50, 0}, 0, 0, 0.3f},
                                         {39, {-500, 600, -700}, {0, 0, 0}, 0.1f, 0, 0, -10},
                                         {45, {300, 100, -1000}, {0, 0, 0}}}));
        out.Put(D("BabeScene.zelt"), sb.Write());
    }
}

// Frames 0..7 stand, 8..18 raise the arms and fire, the run cycle starts at 19, and nine frames of
// doubling up end the list. Changing the count of one group moves the frame numbers of all behind
// it.
std::vector<Mesh> SoldierFrames() {
    std::vector<Mesh> f;
    for (int i = 0; i < 8; ++i) {
        HumanPose p;
        // Divided by the frame count, so frame 8 would equal frame 0 and the loop does not repeat
        // a pose.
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
        // Divided by 8 for nine frames: s rises from 0 to 1 in the fifth and returns to 0, unlike
        // the standing loop.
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
        // air is 0 in the first and last frame, so the jump starts and lands in the same pose, on
        // the ground.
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
        // The absolute value gives two bounces per cycle of the legs.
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

// Where the soldier and the dog run: round the columns of the hall, the dog a little behind;
// at 30 s they stand facing each other in the middle.
V3 RunPath(float t) {
    // A lap takes about 30 s. x stays within 720 and z between about -713 and 413, clear of the
    // columns at 1000 and the walls at 1300. Negative t works too, which a lagging runner needs.
    const float a = t * 0.21f;
    return {720 * std::sin(a), 0, -150 + 520 * std::sin(2 * a) * 0.8f + 200 * std::cos(a)};
}
// Runner and the camera both key on this time. It must stay after their last running keys, at 28
// and 27 s, and before the closing ones at 37 s.
constexpr float kStand = 30; // seconds: the hook switches the morph sequences here

std::vector<Key> Runner(float lag, V3 standAt, V3 faceTo) {
    std::vector<Key> k;
    for (int i = 0; i <= 28; ++i) {
        const float t = float(i) - lag;
        // The heading comes from the path 0.3 s either side of t, so the runner faces where he is
        // going.
        const V3 p = RunPath(t), d = RunPath(t + 0.3f) - RunPath(t - 0.3f);
        k.push_back({double(i), p, {FacingHeading(d.x, d.z), 0, 0}});
    }
    const V3 d = faceTo - standAt;
    // The keys at 30 and 37 s hold the same place and heading, so the runner stands still through
    // the fight.
    k.push_back({kStand, standAt, {FacingHeading(d.x, d.z), 0, 0}, 0, 0, 0, ZELT_KF_LINEAR});
    k.push_back({37, standAt, {FacingHeading(d.x, d.z), 0, 0}});
    // Comes last so that the headings of the stand are covered as well.
    Unwrap(k);
    return k;
}

void Quake(Output& out) {
    // A torch-lit hall of brick and columns: a soldier runs round it with a dog at his heels
    // from the first second on, the camera running with them; at 30 s they stand and fight.
    Ramps r({{140, 100, 70}, {110, 110, 110}, {200, 120, 40}, {90, 70, 50}, {150, 60, 40}, {80, 100, 70}, {230, 190, 120}, kWhite});
    PutPalette(out, D("Quake.palette"), r.pal);
    out.Put(D("Quake.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string bricks = PutMap(out, D("QuakeBricks.iff"), BrickTexture(304, r.Of(4, 0.25f, 0.75f), r.Of(1, 0.15f, 0.4f)), r.pal, true);
    const std::string floor = PutMap(out, D("QuakeFloor.raw"), CheckerTexture(8, r.Of(1, 0.2f, 0.6f), r.Of(3, 0.25f, 0.6f)), r.pal, false);
    const std::string cloth = PutMap(out, D("QuakeCloth.iff"), NoiseTexture(302, r.Of(5, 0.3f, 0.8f)), r.pal, true);
    const std::string fur = PutMap(out, D("QuakeFur.raw"), WoodTexture(303, r.Of(3, 0.3f, 0.8f)), r.pal, false);
    const std::string stone = PutMap(out, D("QuakeStone.iff"), RockTexture(305, r.Of(0, 0.3f, 0.8f)), r.pal, true);
    const std::string light = PutMap(out, D("QuakeLight.iff"), LightLevels(1.3f), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 2, "torch", "Quake", 1.3f);
    ZELT_Entity* ground = sb.Object("floor", Grid(2600, 2600, 26, 26, nullptr), kTexEnv);
    sb.Maps(ground, floor, light);
    sb.MapUV(ground, 0, 1, {3, 3, 3});
    Mesh walls;
    walls.Add(Moved(Box({2600, 560, 40}), {0, 280, 1300}));
    walls.Add(Moved(Box({2600, 560, 40}), {0, 280, -1300}));
    walls.Add(Moved(Box({40, 560, 2600}), {-1300, 280, 0}));
    walls.Add(Moved(Box({40, 560, 2600}), {1300, 280, 0}));
    ZELT_Entity* w = sb.Object("walls", walls, kTexEnv | ZELT_RF_TWOSIDED);
    sb.Maps(w, bricks, light);
    sb.MapUV(w, 1, 1, {2, 2, 2}, {}, 8);
    Mesh columns;
    const std::vector<std::array<float, 2>> column = {{0, 560}, {70, 560}, {70, 530}, {44, 510}, {40, 60}, {60, 30}, {60, 0}, {0, 0}};
    for (int i = 0; i < 6; ++i) columns.Add(Moved(Lathe(column, 16), {float(-800 + 800 * (i % 3)), 0, i < 3 ? 1000.0f : -1000.0f}));
    ZELT_Entity* c = sb.Object("columns", columns, kTexEnv);
    sb.Maps(c, stone, light);
    sb.MapUV(c, 1, 1, {1, 1, 1}, {}, 2);
    // Each runner gets the other's place to face, so the two are passed crosswise below.
    const V3 soldierAt{-170, 0, -100}, dogAt{170, 0, 20};
    ZELT_Entity* soldier = sb.Morph("soldier.mdl", SoldierFrames(), kTexEnv);
    sb.Maps(soldier, cloth, light);
    sb.MapUV(soldier, 1, 1, {1, 1, 1});
    sb.Keys(soldier, Runner(0, soldierAt, dogAt));
    ZELT_Entity* dog = sb.Morph("dog.mdl", DogFrames(), kTexEnv);
    sb.Maps(dog, fur, light);
    sb.MapUV(dog, 1, 2, {1, 1, 1});
    sb.Keys(dog, Runner(1.1f, dogAt, soldierAt));
    for (int i = 0; i < 4; ++i) {
        ZELT_Entity* torch = sb.Light("torch" + std::to_string(i), "torch");
        // Four torches at x = -975, -325, 325 and 975 on alternate walls, 30 in front of the inner
        // face. They bob by 8 in height, each with its own phase.
        const float x = float(-975 + 650 * i);
        std::vector<Key> tk;
        for (int k = 0; k <= 37; ++k) tk.push_back({double(k), {x, 400 + 8 * std::sin(float(k) * 2.3f + float(i)), i % 2 ? 1250.0f : -1250.0f}, {}});
        sb.Keys(torch, tk);
    }
    // The camera runs with the pair, behind them and to one side (kept inside the hall), then
    // draws back for the fight.
    std::vector<ShotKey> shots;
    for (int i = 0; i <= 27; i += 3) {
        // The point followed lies half a second back on the path, and the direction is taken a
        // second either side of that same moment.
        const V3 p = RunPath(float(i) - 0.5f), d = RunPath(float(i) + 0.5f) - RunPath(float(i) - 1.5f);
        // The small term keeps the divisions below defined even for a direction of zero length.
        const float len = std::sqrt(d.x * d.x + d.z * d.z) + 1e-3f;
        const V3 ahead{d.x / len, 0, d.z / len}, side{-ahead.z, 0, ahead.x};
        // The side flips from key to key, -1 at 0 s and 1 at 3 s, so the camera weaves behind the
        // pair.
        const float s = (i / 3) % 2 ? 1.0f : -1.0f;
        V3 at = p - ahead * 520 + side * (320 * s);
        // 520 behind and 320 beside the path can add up to more than the hall allows; the clamp
        // keeps the camera at least 180 from the walls' inner faces.
        at.x = std::clamp(at.x, -1100.0f, 1100.0f);
        at.z = std::clamp(at.z, -1100.0f, 1100.0f);
        shots.push_back({double(i), V3{at.x, 320, at.z}, p + V3{0, 90, 0}, 0.1f, 0, 0.2f});
    }
    // The target is the midpoint between the two standing places: x = 0, z = (-100 + 20) / 2 =
    // -40. Move it when they move.
    shots.push_back({kStand, {320, 360, -900}, {0, 70, -40}, 0.2f, 0, 0});
    shots.push_back({37, {-260, 300, -880}, {0, 70, -40}});
    sb.Keys(sb.Camera(), CameraKeys(shots));
    out.Put(D("Quake2.zelt"), sb.Write({{"walls", KeyForm::FKey}}));
}

} // namespace tolmenn

// The scenes must be in the Output before TolmennTimeline runs, which throws for a missing file
// and for one already packed. Skarn also writes BabeScene, so that scene has no call of its own.
void BuildTolmenn(Output& out) {
    using namespace tolmenn;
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
