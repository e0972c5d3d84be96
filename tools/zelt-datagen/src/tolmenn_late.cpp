// The later scenes of tolmenn: the bump-mapped planet, the roller coaster, the dragon, the
// credits and the logo.
#include "tolmenn_scenes.h"

#include <algorithm>
#include <cmath>

namespace dg::tolmenn {

// Builds five scenes, each function turning fixed numbers into a palette, texture maps and a scene
// written to the Output it is given. The ramps come first because the maps are made against their
// palette; the name PutMap returns for a map is then handed to the objects that wear it. Objects,
// lights and camera get their keys in one SceneBuilder, and its Write comes last, when everything
// has been added. The functions share no state but the Output, so they do not depend on each
// other.
void BumpScene(Output& out) {
    // A bump-mapped planet turns under a wandering light; a moon circles it on an arm that turns
    // about the planet's centre, and a ring of plates spins round both.
    Ramps r({{200, 120, 60}, {100, 120, 160}, {180, 180, 190}, {150, 90, 60}, {90, 150, 110}, {200, 80, 100}, {220, 200, 140}, kWhite});
    PutPalette(out, D("Bump.palette"), r.pal);
    out.Put(D("Bump.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string tex = PutMap(out, D("BumpRust.iff"), RockTexture(401, r.Of(0, 0.3f, 0.8f)), r.pal, true);
    const std::string moonTex = PutMap(out, D("BumpMoon.iff"), NoiseTexture(403, r.Of(2, 0.3f, 0.8f)), r.pal, true);
    const std::string env = PutMap(out, D("BumpEnv.raw"), LightLevels(1.8f), r.pal, false);
    const std::string bump = PutMap(out, D("BumpPlates.raw"), BumpHeights(402), r.pal, false);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 6, "spot", "TBump", 1.8f);
    // The lamp and camera keys below end at a literal 20, so they have to change together with T.
    const double T = 20;
    ZELT_Entity* planet = sb.Object("planet", Sphere(300, 48, 32), kBump);
    sb.Maps(planet, tex, env, bump);
    sb.MapUV(planet, 2, 1, {1, 1, 1}, {}, 3, 2);
    sb.Keys(planet, Spin(T, {0, 0, 0}, {18, 8, 0}));
    // The arm has no mesh. It turns at the planet's centre and carries the moon as its child, so
    // the moon's own key position is an offset from the arm and its spin is added to the arm's
    // turn.
    ZELT_Entity* arm = sb.Pivot("arm");
    sb.Keys(arm, Spin(T, {0, 0, 0}, {-27, 0, 9}));
    ZELT_Entity* moon = sb.Object("moon", Sphere(80, 32, 20), kBump);
    sb.Maps(moon, moonTex, env, bump);
    sb.MapUV(moon, 2, 1, {1, 1, 1}, {}, 2, 1);
    sb.Parent(moon, arm);
    sb.Keys(moon, Spin(T, {560, 60, 0}, {60, 20, 0}));
    Mesh plates;
    // The same angle goes into the plate's position and its yaw, so each keeps its side to the
    // centre. 24 plates at 15 degrees make exactly 360; another count needs another step.
    for (int i = 0; i < 24; ++i) plates.Add(Moved(Box({70, 14, 40}), RotY({460, 0, 0}, float(15 * i)), {0, float(15 * i), 0}));
    ZELT_Entity* ring = sb.Object("plates", plates, kBump);
    sb.Maps(ring, tex, env, bump);
    sb.MapUV(ring, 0, 1, {1, 1, 1});
    sb.Keys(ring, Spin(T, {0, 0, 0}, {40, 0, 0}));
    sb.Place(ring, {0, 0, 0}, {0, 0, 20});
    ZELT_Entity* lamp = sb.Light("lamp", "spot");
    std::vector<Key> lk;
    // x and y swing at different rates, so the path does not repeat within the scene. With z fixed
    // at -650 the lamp stays outside the moon's reach, which is about 563 + 80 = 643 from the
    // centre.
    for (int i = 0; i <= 20; ++i) lk.push_back({double(i), {600 * std::sin(float(i) * 0.4f), 300 * std::cos(float(i) * 0.3f), -650}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {0, 200, -1700}, {0, 0, 0}},
                                     {5, {700, 350, -1100}, {0, 0, 0}, 0.2f, 0, 0.2f},
                                     {10, {900, -250, -500}, {0, 0, 0}, 0, -0.2f, 0, 10},
                                     {15, {-200, -150, -1100}, {0, 0, 0}, 0.2f, 0.2f, 0},
                                     {20, {-900, 300, -900}, {0, 0, 0}}}));
    out.Put(D("BumpScene.zelt"), sb.Write());
}

namespace {

// A closed curve, one lap for u from 0 to 1. The sines and cosines take a, 2a and 3a, whole
// multiples only, so u + 1 gives the same point. The rails, TrackSide near the ends and the
// camera's look ahead all rely on that.
V3 Track(float u) {
    const float a = u * 2 * kPi;
    return V3{2500 * std::sin(a), 500 + 350 * std::sin(a * 3) + 200 * std::cos(a * 2), 1800 * std::sin(a * 2)};
}

// The track's sideways direction at u (level, to the right of travel).
V3 TrackSide(float u) {
    // Travel is taken from two points 0.002 of a lap apart. Dropping y and swapping x and z with
    // one sign changed gives a level vector square to it: at u = 0 travel goes as (2500, 3600) in
    // x and z, so the side is about (0.82, 0, -0.57).
    const V3 d = Track(u + 0.001f) - Track(u - 0.001f);
    // The small term keeps the division finite should travel ever be vertical.
    const float len = std::sqrt(d.x * d.x + d.z * d.z) + 1e-6f;
    return {d.z / len, 0, -d.x / len};
}

} // namespace

void Roller(Output& out) {
    // A ride along a looping track of two round rails on sleepers and trestles, over a plain
    // with trees, under a sky dome that fills the frame.
    Ramps r({{70, 130, 220}, {90, 160, 70}, {200, 60, 50}, {200, 200, 210}, {220, 180, 60}, {150, 100, 70}, {120, 200, 240}, kWhite});
    PutPalette(out, D("Roller.palette"), r.pal);
    const std::string sky = PutMap(out, D("RollerSky.iff"), GradientTexture(r.Of(6, 0.4f, 1.0f), true), r.pal, true);
    const std::string grass = PutMap(out, D("RollerGrass.raw"), CheckerTexture(8, r.Of(1, 0.3f, 0.65f), r.Of(1, 0.2f, 0.55f)), r.pal, false);
    const std::string rail = PutMap(out, D("RollerRail.iff"), MetalTexture(501, r.Of(2, 0.3f, 0.8f)), r.pal, true);
    const std::string wood = PutMap(out, D("RollerWood.iff"), WoodTexture(502, r.Of(5, 0.3f, 0.8f)), r.pal, true);
    const std::string leaves = PutMap(out, D("RollerLeaves.iff"), NoiseTexture(503, r.Of(1, 0.15f, 0.7f)), r.pal, true);
    const std::string light = PutMap(out, D("RollerLight.raw"), LightLevels(1.2f), r.pal, false);
    SceneBuilder sb;
    sb.Background(2, 0x000000, 1);
    FlareEffect(sb, out, r, 4, "sun", "Roller", 6.0f);
    const double T = 28;
    // The camera rides inside this sphere and sees its inner faces, hence two-sided.
    ZELT_Entity* d = sb.Object("sky", Sphere(20000, 24, 12), kTex | ZELT_RF_TWOSIDED | ZELT_RF_FARTHEST);
    sb.Maps(d, sky, "");
    sb.MapUV(d, 2, 1, {1, 1, 1}, {}, 4, 2);
    // The swell is at most 40 either way, so once placed at -50 the ground lies between -90 and
    // -10.
    ZELT_Entity* ground = sb.Object("ground", Grid(16000, 16000, 48, 48, [](float x, float z) {
                                        return 40.0f * std::sin(x / 800.0f) * std::cos(z / 900.0f);
                                    }),
                                    kTex);
    sb.Maps(ground, grass, "");
    sb.MapUV(ground, 0, 1, {16, 16, 16});
    sb.Place(ground, {0, -50, 0});
    Mesh rails;
    // s takes only -1 and 1, giving one rail 35 units to each side of the centre line.
    for (int s = -1; s <= 1; s += 2)
        rails.Add(Tube([s](float u) { return Track(u) + TrackSide(u) * (35.0f * float(s)); }, [](float) { return 7.0f; }, 480, 6, true));
    ZELT_Entity* rt = sb.Object("track", rails, kTexEnv);
    sb.Maps(rt, rail, light);
    sb.MapUV(rt, 0, 1, {2, 2, 2});
    Mesh frame;
    for (int i = 0; i < 160; ++i) {
        // u stops at 159/160, because u = 1 is the same point as u = 0 and would lay a second
        // sleeper on the first.
        const float u = float(i) / 160.0f;
        const V3 p = Track(u), side = TrackSide(u);
        // Turns the box's long z axis onto the sideways direction, so that the sleeper spans both
        // rails. At u = 0 this is about 125 degrees.
        const float yaw = std::atan2(side.x, side.z) * 180 / kPi;
        frame.Add(Moved(Box({10, 8, 84}), p + V3{0, -8, 0}, {0, yaw, 0}));
        // Every fifth sleeper gets a post, 32 in all. It reaches from -58 up to the sleeper's
        // centre: where p.y is 700 it is 750 tall and centred at 317, so it ends at 692. The
        // height cannot go negative while Track stays at or above 500 - 350 - 200 = -50.
        if (i % 5 == 0) frame.Add(Moved(Cylinder(8, p.y + 50, 8, false), {p.x, (p.y - 50) / 2 - 8, p.z}));
    }
    ZELT_Entity* sleepers = sb.Object("sleepers", frame, kTexEnv);
    sb.Maps(sleepers, wood, light);
    sb.MapUV(sleepers, 0, 1, {1, 1, 1});
    Mesh trees;
    Rng rng(504);
    for (int i = 0; i < 60; ++i) {
        // Braces fix the order of the two draws, x before z. The seed is fixed too, so adding or
        // reordering draws in this loop moves the trees that follow.
        V3 at{rng.Range(-6000, 6000), -50, rng.Range(-5000, 5000)};
        if (std::fabs(at.x) < 3000 && std::fabs(at.z) < 2200) at = at * 2.2f;
        const float h = rng.Range(250, 500);
        // Trunk and crown overlap so that no gap shows: with h = 400 the trunk runs from 0 to 160
        // above the foot and the crown from 100 to 400. The crown's outline starts and ends at
        // radius 0, which closes it.
        trees.Add(Moved(Cylinder(18, h * 0.4f, 8, false), at + V3{0, h * 0.2f, 0}));
        trees.Add(Moved(Lathe({{0, h}, {h * 0.28f, h * 0.55f}, {h * 0.35f, h * 0.3f}, {0, h * 0.25f}}, 12), at));
    }
    ZELT_Entity* wood2 = sb.Object("trees", trees, kTexEnv);
    sb.Maps(wood2, leaves, light);
    sb.MapUV(wood2, 1, 1, {1, 1, 1}, {}, 3);
    ZELT_Entity* sun = sb.Light("sun", "sun");
    // About 14300 units from the centre, so the sun stays inside the sky sphere of 20000.
    sb.Place(sun, {6000, 5000, 12000});
    // One lap in T seconds, so the ride ends where it began. The target is 0.02 of a lap ahead and
    // 40 units lower than the eye; near the end it runs past u = 1 and relies on Track repeating.
    sb.Keys(sb.Camera(), CameraPath(T, 0.5, [&](double t) {
        float u = float(t / T);
        V3 p = Track(u), ahead = Track(u + 0.02f);
        return Shot{p + V3{0, 130, 0}, ahead + V3{0, 90, 0}};
    }));
    out.Put(D("Roller.zelt"), sb.Write());
}

void DragonScene(Output& out) {
    // A dragon beats its wings over ridged mountains under a sky background; the camera flies
    // with it, closing in and falling back.
    Ramps r({{160, 60, 40}, {90, 130, 80}, {200, 170, 90}, {100, 110, 140}, {230, 120, 50}, {130, 90, 140}, {240, 220, 170}, kWhite});
    PutPalette(out, D("Dragon.palette"), r.pal);
    const std::string scales = PutMap(out, D("DragonScales.iff"), ScalesTexture(601, r.Of(0, 0.3f, 0.85f)), r.pal, true);
    const std::string rock = PutMap(out, D("DragonRock.raw"), RockTexture(602, r.Of(3, 0.2f, 0.75f)), r.pal, false);
    const std::string sky = PutMap(out, D("DragonSky.iff"), GradientTexture(r.Of(4, 0.3f, 0.95f), true), r.pal, true);
    const std::string light = PutMap(out, D("DragonLight.raw"), LightLevels(1.3f), r.pal, false);
    SceneBuilder sb;
    sb.Background(1, 0x804020, 2, sky);
    FlareEffect(sb, out, r, 4, "sun", "Dragon", 5.0f);
    ZELT_Entity* hills = sb.Object("mountains", Grid(14000, 14000, 120, 120, [](float x, float z) {
                                       // Where the product of waves is 0, ridge is 1 and the
                                       // ground lies at -600 in a sharp crease; where it is 1 or
                                       // -1, the ground rises to a rounded top at 50. The ripple
                                       // adds up to 60, so the peaks stay below 110, under the
                                       // dragon's lowest height of 180.
                                       const float ridge = 1.0f - std::fabs(std::sin(x / 1500.0f) * std::cos(z / 1300.0f));
                                       return -600.0f + 650.0f * (1.0f - ridge * ridge) + 60.0f * std::sin(x / 230.0f + z / 310.0f);
                                   }),
                                   kTex);
    sb.Maps(hills, rock, "");
    sb.MapUV(hills, 0, 1, {8, 8, 8});
    std::vector<Mesh> flap;
    // Eight wing poses from 1 to -1, both ends included, which is why the divisor is 7. The cosine
    // sets them closer together near the ends of the stroke: 1, 0.90, 0.62, 0.22 and the same
    // mirrored.
    for (int i = 0; i < 8; ++i) flap.push_back(Dragon(std::cos(float(i) / 7.0f * kPi)));
    ZELT_Entity* dragon = sb.Morph("dragon.mdl", flap, kTexEnv | ZELT_RF_TWOSIDED);
    sb.Maps(dragon, scales, light);
    sb.MapUV(dragon, 1, 2, {1, 1, 1});
    // The dragon's place at time t, used for its own keys and for the camera's, so a change here
    // moves both. The circle turns 0.3 radians a second, 6 in the whole scene, a little short of a
    // full lap.
    auto at = [](double t) {
        const float a = float(t) * 0.3f;
        return V3{1100 * std::sin(a), 300 + 120 * std::sin(a * 2), 1100 * std::cos(a)};
    };
    std::vector<Key> k;
    for (int i = 0; i <= 20; ++i) {
        const float a = float(i) * 0.3f;
        // The heading comes from the derivative of the circle, (cos a, -sin a). The second angle
        // follows cos(2a), as does the rate of climb, so the body tilts as it rises and sinks.
        k.push_back({double(i), at(i), {FacingHeading(std::cos(a), -std::sin(a)), float(-12 * std::cos(a * 2)), -20}});
    }
    // The heading goes through nearly a full circle and can jump by 360 between two keys, which
    // would show as a quick spin backwards. The list must be complete before this and handed over
    // after it.
    Unwrap(k);
    sb.Keys(dragon, k);
    ZELT_Entity* sun = sb.Light("sun", "sun");
    sb.Place(sun, {-5000, 3000, 9000});
    // Eye and target are both taken from the dragon's place at the key's own time. The distance
    // goes from about 1300 to 680, 720 and 730, then back to 1120.
    sb.Keys(sb.Camera(), CameraKeys({{0, at(0) + V3{-900, 250, 900}, at(0)},
                                     {5, at(5) + V3{500, 80, 450}, at(5), 0.2f, 0, 0.2f},
                                     {10, at(10) + V3{-300, 420, -500}, at(10), 0, -0.2f, 0, 8},
                                     {15, at(15) + V3{-700, 60, 200}, at(15), 0.2f, 0.2f, -0.2f},
                                     {20, at(20) + V3{600, 300, 900}, at(20)}}));
    out.Put(D("Dragon.zelt"), sb.Write());
}

void Credits(Output& out) {
    // Words in block letters fly in one after another, turn, and fly out as the next comes in,
    // in front of a turning chrome ring and a wall of stars; everything within 1000 units.
    Ramps r({{230, 200, 90}, {90, 160, 230}, {220, 90, 90}, {120, 210, 120}, {200, 120, 220}, {160, 160, 170}, {240, 150, 60}, kWhite});
    PutPalette(out, D("Credits.palette"), r.pal);
    const std::string gold = PutMap(out, D("CreditsGold.iff"), MetalTexture(701, r.Of(0, 0.35f, 0.85f)), r.pal, true);
    const std::string light = PutMap(out, D("CreditsLight.raw"), LightLevels(1.2f), r.pal, false);
    const std::string chrome = PutMap(out, D("CreditsChrome.iff"), ChromeEnv(r.Of(1, 0.05f, 1.0f)), r.pal, true);
    const std::string stars = PutMap(out, D("CreditsStars.iff"), StarfieldTexture(702, r.Of(4, 0.0f, 0.85f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 0, "spark", "Credits", 1.5f);
    const double T = 16;
    // The wall stands upright facing the camera and turns in its own plane.
    ZELT_Entity* wall = sb.Object("stars", Moved(Grid(1500, 1500, 15, 15, nullptr), {}, {90, 0, 0}), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(wall, stars, "");
    sb.MapUV(wall, 0, 2, {1, 1, 1});
    std::vector<Key> wk = {{0, {0, 0, 720}, {0, 0, 0}}, {T, {0, 0, 720}, {0, 0, 40}}};
    sb.Keys(wall, wk);
    ZELT_Entity* ring = sb.Object("ring", Torus(330, 16, 96, 12), kEnv);
    sb.Maps(ring, "", chrome);
    sb.Keys(ring, Spin(T, {0, 0, 450}, {20, 50, 15}));
    const char* words[] = {"ZELT", "CODE", "MUSIC", "SDL2", "THANKS"};
    for (int i = 0; i < 5; ++i) {
        ZELT_Entity* w = sb.Object(std::string("word") + std::to_string(i), BlockText(words[i], 14, 14), kTexEnv);
        sb.Maps(w, gold, light);
        sb.MapUV(w, 0, 2, {1, 1, 1});
        // Words start 3.1 seconds apart and leave by t0 + 3.9, so each overlaps the next by 0.8
        // seconds. The last starts at 12.4 and its hold ends at 15.4, just before T; one more word
        // would put keys past the end.
        const double t0 = 3.1 * i;
        // Even words come from the left of x = 0 and odd ones from the right, and each leaves on
        // the opposite side.
        const float side = i % 2 ? 1.0f : -1.0f;
        // Held where the whole word fits the frame, with a margin.
        const float width = float(std::string(words[i]).size() * 6 - 1) * 14.0f;
        // A letter takes six columns, less the gap after the last. "THANKS" is 35 * 14 = 490 wide,
        // giving 584, cut to 560; the shorter words come out below 460 and are raised to it.
        const float hold = std::clamp(width * 1.6f - 200.0f, 460.0f, 560.0f);
        std::vector<Key> k;
        // Keeps a later word out of sight until its start. The first word starts at 0 and would
        // otherwise have two keys at the same time.
        if (t0 > 0) k.push_back({0, {0, 0, 900}, {0, 0, 0}, 0, 0, 0, ZELT_KF_HIDDEN | ZELT_KF_LINEAR});
        k.push_back({t0, {side * 200, 60, 900}, {side * 50, 20, 0}});
        k.push_back({t0 + 1.3, {0, 0, hold + 60}, {0, 0, 0}, 0.2f, 0, 0});
        k.push_back({t0 + 3.0, {0, -10, hold}, {-side * 15, 0, 0}, 0, 0, 0.3f});
        if (i < 4) {
            k.push_back({t0 + 3.9, {-side * 700, 80, 250}, {-side * 70, 0, 0}, 0, 0, 0, ZELT_KF_HIDDEN | ZELT_KF_LINEAR});
            // Repeats the exit pose, still hidden, so that the word's keys run to the end of the
            // scene.
            k.push_back({T, {-side * 700, 80, 250}, {-side * 70, 0, 0}, 0, 0, 0, ZELT_KF_HIDDEN});
        } else {
            k.push_back({T, {0, -10, hold + 40}, {side * 10, 6, 0}});
        }
        sb.Keys(w, k);
    }
    ZELT_Entity* lamp = sb.Light("lamp", "spark");
    std::vector<Key> lk;
    // At z 420 the lamp is nearer the camera than the held words, at 460 or beyond, and so lights
    // their fronts.
    for (int i = 0; i <= 16; ++i) lk.push_back({double(i), {280 * std::cos(float(i) * 0.7f), 160 * std::sin(float(i) * 0.9f), 420}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {0, 0, -200}, {0, 0, 400}}, {8, {60, 40, -180}, {0, 0, 400}, 0.2f, 0, 0}, {T, {-50, -20, -220}, {0, 0, 400}}}));
    out.Put(D("Credits2.zelt"), sb.Write());
}

void Logo(Output& out) {
    // The closing logo: a chrome ring turns round the word, whose letters turn in turn about
    // their own centres and sparkle, while a light sweeps past and the camera closes in.
    Ramps r({{210, 210, 220}, {60, 110, 200}, {230, 170, 60}, {200, 70, 60}, {90, 180, 120}, {150, 90, 200}, {240, 230, 200}, kWhite});
    PutPalette(out, D("ZELTLogo.palette"), r.pal);
    out.Put(D("ZELTLogo.ShinePalette"), ShineTable(r.pal, kShineOffset));
    const std::string chrome = PutMap(out, D("LogoChrome.iff"), MetalTexture(801, r.Of(0, 0.4f, 0.85f)), r.pal, true);
    const std::string mirror = PutMap(out, D("LogoMirror.iff"), ChromeEnv(r.Of(2, 0.05f, 1.0f)), r.pal, true);
    const std::string light = PutMap(out, D("LogoLight.raw"), LightLevels(1.6f), r.pal, false);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 2, "shine", "Logo", 1.2f);
    const double T = 11;
    ZELT_Entity* logo = sb.Pivot("logo");
    std::vector<Key> k;
    // The casts cut the angles to whole degrees towards zero: at i = 1, 13.55 becomes 13 and 3.89
    // becomes 3.
    for (int i = 0; i <= 11; ++i) k.push_back({double(i), {0, 0, 760}, {float(int(24 * std::sin(float(i) * 0.6f))), float(int(10 * std::sin(float(i) * 0.4f))), 0}});
    sb.Keys(logo, k);
    const char* word = "ZELT";
    const float cell = 22;
    for (int i = 0; i < 4; ++i) {
        // Letters are five cells wide and six apart, so the word spans 23 cells and 11.5 is its
        // middle. The centres fall at -198, -66, 66 and 198.
        const float x = (float(i * 6) + 2.5f) * cell - 11.5f * cell;
        ZELT_Entity* letter = sb.Object(std::string("letter") + word[i], Moved(BlockText(std::string(1, word[i]), cell, 30), {x, 0, 0}), kTexEnv);
        sb.Maps(letter, chrome, light);
        sb.MapUV(letter, 0, 2, {1, 1, 1});
        sb.Sparkles(letter, "shine", 4);
        sb.Parent(letter, logo);
        // The mesh was already shifted by x, so the pivot must be shifted as well, or the letter
        // would swing round the middle of the word. The keys repeat the same x.
        sb.SetPivot(letter, {x, 0, 0});
        std::vector<Key> lk = {{0, {x, 0, 0}, {0, 0, 0}, 0, 0, 0, ZELT_KF_LINEAR}};
        // Each letter starts 0.6 seconds after the one before; the last ends its second turn at
        // 3.3 + 6.1 = 9.4, inside T. Angles stay at 360 after a turn, since a return to 0 would
        // unwind it. The linear flag sits on the keys that begin a still stretch.
        const double start = 1.5 + 0.6 * i;
        lk.push_back({start, {x, 0, 0}, {0, 0, 0}, 0.3f, 0, 0});
        lk.push_back({start + 1.6, {x, 0, 0}, {0, 360, 0}, 0.3f, 0, 0, ZELT_KF_LINEAR});
        lk.push_back({start + 4.5, {x, 0, 0}, {0, 360, 0}, 0.3f, 0, 0});
        lk.push_back({start + 6.1, {x, 0, 0}, {360, 360, 0}, 0.3f, 0, 0, ZELT_KF_LINEAR});
        lk.push_back({T, {x, 0, 0}, {360, 360, 0}});
        sb.Keys(letter, lk);
    }
    ZELT_Entity* ring = sb.Object("ring", Torus(360, 14, 96, 12), kEnv);
    sb.Maps(ring, "", mirror);
    sb.Keys(ring, Spin(T, {0, 0, 760}, {30, 45, 0}));
    ZELT_Entity* lamp = sb.Light("lamp", "shine");
    std::vector<Key> lk;
    // Goes from x = -400 to 480 at 80 units a second, 160 in front of the word's centre.
    for (int i = 0; i <= 11; ++i) lk.push_back({double(i), {float(-400 + 80 * i), 160, 600}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {-120, 60, -150}, {0, 0, 760}}, {6, {80, -30, 0}, {0, 0, 760}, 0.2f, 0, 0.2f}, {T, {0, 20, 90}, {0, 0, 760}}}));
    // The string names the pivot made above, so the two must be renamed together.
    out.Put(D("ZELTLogo.zelt"), sb.Write({{"logo", KeyForm::FKey}}));
}

} // namespace dg::tolmenn
