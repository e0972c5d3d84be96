// The later scenes of karvelle: the helicopter, the scream, the fish, the two end scenes and the
// spider.
#include "karvelle_scenes.h"

#include <cmath>

namespace dg::karvelle {

namespace {

// The helicopter, nose towards -z: a smooth body, tail boom, fin, stub wings with pods, skids.
Mesh Helicopter() {
    // The profile holds radius and height pairs from the top down. The turn of -90 degrees about x
    // sends y to -z, so the 150 end becomes the nose at z = -150 and the -125 end the stern.
    Mesh body = Moved(Lathe({{0, 150}, {20, 142}, {38, 120}, {50, 85}, {56, 40}, {56, 0}, {50, -40}, {36, -80},
                             {22, -110}, {0, -125}},
                            24),
                      {}, {-90, 0, 0});
    // The squash must come before the other parts are added: Transform moves whatever vertices the
    // mesh holds by then, so later it would squeeze the boom, wings and skids as well.
    body.Transform([](V3 p) { return V3{p.x * 0.85f, p.y * 0.9f, p.z}; });
    body.Add(Tube([](float u) { return V3{0, 20 + 15 * u, 100 + 260 * u}; }, [](float u) { return 14 - 8 * u; }, 12, 10, false));
    body.Add(Moved(Box({6, 70, 40}), {0, 70, 345}));
    body.Add(Moved(Box({90, 5, 22}), {0, 30, 330}));
    body.Add(Moved(Box({150, 6, 36}), {0, -10, -10}));
    for (int s = -1; s <= 1; s += 2) {
        body.Add(Moved(Cylinder(9, 70, 10, true), {float(s) * 70, -22, -10}, {90, 0, 0}));
        // The front 15 per cent of a skid curves up. At u = 0 the extra height is 40 * 0.15 = 6,
        // which puts the tip at y = -56; it shrinks to nothing at u = 0.15, so the bend meets the
        // straight run at -62 without a step.
        body.Add(Tube([s](float u) { return V3{float(s) * 45, -62 + (u < 0.15f ? 40 * (0.15f - u) : 0.0f), -110 + 210 * u}; },
                      [](float) { return 4.0f; }, 16, 6, false));
        for (float z : {-50.0f, 50.0f}) body.Add(Moved(Box({4, 40, 6}), {float(s) * 40, -42, z}, {0, 0, float(s) * 15}));
    }
    body.Add(Moved(Cylinder(8, 30, 10, true), {0, 62, 10}));
    return body;
}

// The flight path by seconds. It takes times outside the show too, which Apache uses to sample
// half a second before 0 and after 27. The factor 0.9 makes 27 seconds cover 324 degrees of the
// ellipse, so the ends do not meet. The height stays between 80 and 360.
V3 HeliAt(double t) {
    const float a = float(t) / 27.0f * 2 * kPi * 0.9f;
    return {1800 * std::sin(a), 220 + 140 * std::sin(2.2f * a), 1400 * std::cos(a) - 300};
}

} // namespace

// The maps come first because Maps needs the names PutMap returns, and sb.Write comes last, when
// objects, parents and keys are all in the builder. The other scenes here keep the same order.
void Apache(Output& out) {
    // A helicopter with its turning rotors flies a loop over the hills, banking into the turn;
    // the camera follows it from behind, beside, ahead and above. The canopy is tinted glass.
    Ramps r({{90, 110, 60}, {150, 140, 90}, {60, 100, 160}, {120, 90, 60}, {200, 200, 200}, {200, 80, 40}, {100, 160, 200}, kWhite});
    PutPalette(out, D("Apache.palette"), r.pal);
    const std::string hills = PutMap(out, D("ApacheHills.iff"), FieldsTexture(61, {r.Of(0, 0.2f, 0.8f), r.Of(1, 0.25f, 0.75f), r.Of(3, 0.25f, 0.7f)}, r.Of(0, 0.05f, 0.3f)), r.pal, true);
    const std::string camo = PutMap(out, D("ApacheCamo.raw"), MarbleTexture(62, r.Of(0, 0.3f, 0.7f)), r.pal, false);
    const std::string light = PutMap(out, D("ApacheLight.iff"), HighlightEnv(10, 120, 1.3f), r.pal, true);
    const std::string glass = PutMap(out, D("ApacheGlass.iff"), GradientTexture(r.Of(6, 0.4f, 0.9f), true), r.pal, true);
    SceneBuilder sb;
    sb.Background(1, 0x6090C0, 3, D("TitleSkyApache.iff"));
    out.Put(D("TitleSkyApache.iff"), IlbmFile(GradientTexture(r.Of(6, 0.5f, 1.0f), true), r.pal, true));
    FlareEffect(sb, out, r, 5, "beacon", "Apache", 1.2f);

    // The three waves add up to at most 250 either way, so the land lies between -570 and -70,
    // below the lowest flight height of 80. Larger waves could reach the helicopter.
    ZELT_Entity* land = sb.Object("land", Grid(14000, 14000, 110, 110, [](float x, float z) {
                                      return -320.0f + 170.0f * std::sin(x / 900.0f) * std::sin(z / 1100.0f) +
                                             60.0f * std::sin((x - z) / 380.0f) + 20.0f * std::cos((x + 3 * z) / 150.0f);
                                  }),
                                  kTex);
    sb.Maps(land, hills, "");
    sb.MapUV(land, 0, 1, {10, 10, 10});
    ZELT_Entity* heli = sb.Object("apache", Helicopter(), kTexEnv);
    sb.Maps(heli, camo, light);
    sb.MapUV(heli, 1, 2, {1, 1, 1});
    std::vector<Key> hk;
    float lastHeading = 0;
    for (int i = 0; i <= 27; ++i) {
        // The direction of flight is the difference between the positions half a second either
        // side of the key.
        const V3 p = HeliAt(i), d = HeliAt(i + 0.5) - HeliAt(i - 0.5);
        const float heading = FacingHeading(d.x, d.z);
        // Brought into -180..180 so that crossing the wrap does not count as a spin: from 170 to
        // -170 the raw difference is -340, which becomes 20.
        float turn = heading - lastHeading;
        while (turn > 180) turn -= 360;
        while (turn < -180) turn += 360;
        lastHeading = heading;
        // Key angles run heading, pitch, roll, unlike the x, y, z order of Moved. The roll is
        // twice the turn of the last second, about 24 degrees at the average of 12. The first key
        // has no earlier heading to compare with and gets no roll.
        hk.push_back({double(i), p, {heading, -8, i ? -2.0f * turn : 0.0f}});
    }
    // The keys hold raw headings, so the finished list is unwrapped before Keys takes it;
    // interpolating over a jump of nearly 360 degrees would swing the helicopter round the long
    // way.
    Unwrap(hk);
    sb.Keys(heli, hk);
    // The rotors are modelled where they sit and turn about their hubs.
    const V3 hub{0, 80, 10}, tailHub{18, 50, 350};
    Mesh blades = Moved(Box({420, 3, 24}), hub);
    blades.Add(Moved(Box({420, 3, 24}), hub, {0, 90, 0}));
    ZELT_Entity* rotor = sb.Object("rotor", blades, kTex | ZELT_RF_TWOSIDED);
    sb.Maps(rotor, camo, "");
    sb.Parent(rotor, heli);
    // The pivot and the position in the keys below must be the same point for the rotor to spin in
    // place; both come from the one constant.
    sb.SetPivot(rotor, hub);
    std::vector<Key> rk;
    // 550 degrees every half second is about three turns a second. The angle must keep growing:
    // reduced to one turn, a step would be 190, or -170 the short way, and the rotor would run
    // backwards.
    for (int i = 0; i <= 54; ++i) rk.push_back({i * 0.5, hub, {float(i) * 550.0f, 0, 0}});
    sb.Keys(rotor, rk);
    ZELT_Entity* tail = sb.Object("tailrotor", Moved(Box({4, 90, 12}), tailHub), kTex | ZELT_RF_TWOSIDED);
    sb.Maps(tail, camo, "");
    sb.Parent(tail, heli);
    sb.SetPivot(tail, tailHub);
    std::vector<Key> tk;
    // The second angle turns about x, the thin axis of this blade, so it spins in the plane of the
    // fin.
    for (int i = 0; i <= 54; ++i) tk.push_back({i * 0.5, tailHub, {0, float(i) * 400.0f, 0}});
    sb.Keys(tail, tk);
    Mesh dome = Sphere(36, 20, 12);
    dome.Transform([](V3 p) { return V3{p.x * 0.8f, p.y * 0.7f + 38, p.z * 1.5f - 70}; });
    ZELT_Entity* canopy = sb.Object("canopy", dome, kTexTrans, 0x80000000u);
    sb.Maps(canopy, glass, "");
    sb.MapUV(canopy, 2, 1, {1, 1, 1});
    sb.Parent(canopy, heli);
    ZELT_Entity* beacon = sb.Light("beacon", "beacon");
    sb.Parent(beacon, heli);
    sb.Place(beacon, {0, -70, 40});
    // The camera keeps a distance from the helicopter that changes from shot to shot: behind,
    // beside, ahead, above, low on the other side, far behind; a key every second keeps it on
    // the helicopter.
    static const V3 kOffsets[6] = {{-500, 250, 900}, {600, 100, 450}, {200, 90, -700}, {-300, 650, 200}, {-650, 110, -300}, {400, 300, 1100}};
    // One time for each offset above. The offsets are in world axes and do not turn with the
    // helicopter, so they suit its heading at that moment: at second 0 it flies towards +x and x =
    // -500 is behind it; at second 10 it flies towards -x and -z, and z = -700 is ahead. A new
    // flight path can need new offsets.
    static const double kAt[6] = {0, 5, 10, 15, 20, 27};
    std::vector<ShotKey> shots;
    for (int i = 0; i <= 27; ++i) {
        // The limit of 4 keeps k + 1 inside both tables; second 27 then falls at u = 1 of the last
        // stretch.
        int k = 0;
        while (k < 4 && double(i) >= kAt[k + 1]) ++k;
        float u = float((i - kAt[k]) / (kAt[k + 1] - kAt[k]));
        // Smoothstep, so that the camera eases out of one offset and into the next. At second 7, k
        // is 1 and u goes from 0.4 to 0.352, so the x offset is 600 * 0.648 + 200 * 0.352 = 459.
        u = u * u * (3 - 2 * u);
        const V3 off = kOffsets[k] * (1 - u) + kOffsets[k + 1] * u;
        shots.push_back({double(i), HeliAt(i) + off, HeliAt(i), 0.2f, 0, i % 5 == 0 ? 0.2f : 0.0f});
    }
    sb.Keys(sb.Camera(), CameraKeys(shots));
    out.Put(D("Apache.zelt"), sb.Write());
}

// The origin is the middle of the post, 150 above its foot, which is why Scream places the crosses
// at y = 150 to stand them on the ground.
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
    const std::string floor = PutMap(out, D("ScreamFloor.iff"), CheckerTexture(8, r.Of(1, 0.2f, 0.45f), r.Of(2, 0.2f, 0.5f)), r.pal, true);
    const std::string light = PutMap(out, D("ScreamLight.raw"), LightLevels(1.5f), r.pal, false);
    const std::string ghost = PutMap(out, D("ScreamGhost.iff"), MarbleTexture(73, r.Of(3, 0.3f, 0.9f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x100000, 1);
    FlareEffect(sb, out, r, 0, "blood", "Scream", 1.3f);
    ZELT_Entity* ground = sb.Object("ground", Grid(3000, 3000, 20, 20, nullptr), kTex | ZELT_RF_TWOSIDED);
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
        // The cross is centred at z = 600 and is 12 deep to either side, so 585 puts the figure's
        // origin 3 in front of the wood, on the camera's side.
        sb.Place(z, {float(-500 + 500 * i), 20, 585}, {180, 0, 0});
    }
    ZELT_Entity* demon = sb.Morph("demon.mdl", JumpSequence(9, true), kTexEnvTrans, 0x60000000u);
    sb.Maps(demon, ghost, light);
    sb.MapUV(demon, 1, 1, {1, 1, 1});
    sb.Place(demon, {0, 0, -100}, {180, 0, 0});
    ZELT_Entity* lamp = sb.Light("lamp", "blood");
    std::vector<Key> lk;
    // The sine moves on two radians per key, too coarse for a smooth wave: the heights go 420,
    // 456, 390, 409, and that makes the light restless while x drifts by 50 a second.
    for (int i = 0; i <= 16; ++i) lk.push_back({double(i), {float(-400 + 50 * i), float(420 + 40 * std::sin(float(i) * 2.0f)), 300}, {}});
    sb.Keys(lamp, lk);
    sb.Keys(sb.Camera(), CameraKeys({{0, {-700, 260, -700}, {-450, 120, 300}},
                                     {4, {-380, 160, -560}, {-200, 110, 300}, 0.2f, 0, 0.3f},
                                     {8, {0, 330, -760}, {0, 120, 300}, 0, -0.2f, 0},
                                     {12, {420, 140, -520}, {250, 110, 300}, 0.1f, 0.2f, 0},
                                     {16, {700, 280, -680}, {450, 120, 300}}}));
    out.Put(D("Scream.zelt"), sb.Write());
}

void Fish(Output& out) {
    // Fish swim round a garden of swaying kelp over the sand; bubbles rise.
    Ramps r({{30, 80, 160}, {240, 140, 40}, {230, 210, 90}, {60, 160, 150}, {200, 80, 120}, {140, 120, 90}, {120, 180, 230}, kWhite});
    PutPalette(out, D("fish.palette"), r.pal);
    PutPalette(out, D("Fish.paletteB"), Brighten(r.pal, 0.7f));
    const std::string sea = PutMap(out, D("FishSea.iff"), GradientTexture(r.Of(0, 0.2f, 0.8f), true), r.pal, true);
    const std::string sand = PutMap(out, D("FishSand.raw"), NoiseTexture(81, r.Of(5, 0.3f, 0.75f)), r.pal, false);
    const std::string scales = PutMap(out, D("FishScales.iff"), ScalesTexture(82, r.Of(1, 0.35f, 0.9f)), r.pal, true);
    const std::string scales2 = PutMap(out, D("FishScales2.iff"), ScalesTexture(83, r.Of(2, 0.35f, 0.9f)), r.pal, true);
    const std::string kelpTex = PutMap(out, D("FishKelp.iff"), WoodTexture(85, r.Of(3, 0.25f, 0.8f)), r.pal, true);
    const std::string light = PutMap(out, D("FishLight.raw"), LightLevels(1.3f), r.pal, false);
    SceneBuilder sb;
    sb.Background(1, 0x103060, 2, sea);
    FlareEffect(sb, out, r, 6, "sunbeam", "Fish", 2.5f);
    // T limits the fish keys and nothing else. The kelp, bubbles and camera have 27 written out,
    // so a new length has to be set there too.
    const double T = 27;
    ZELT_Entity* bed = sb.Object("seabed", Grid(5000, 5000, 48, 48, [](float x, float z) {
                                     return -300.0f + 50.0f * std::sin(x / 300.0f + z / 500.0f) + 15.0f * std::cos(x / 90.0f - z / 130.0f);
                                 }),
                                 kTex);
    sb.Maps(bed, sand, "");
    sb.MapUV(bed, 0, 1, {4, 4, 4});
    // With a fixed seed a later run grows the same garden. Kelp and bubbles draw from this one
    // stream, so another stalk, or one more draw in the kelp loop, also moves the bubbles.
    Rng rng(86);
    for (int k = 0; k < 9; ++k) {
        const V3 root{rng.Range(-900, 900), -290, rng.Range(0, 1200)};
        const float h = rng.Range(350, 600);
        ZELT_Entity* kelp = sb.Object("kelp" + std::to_string(k),
                                      Tube([=](float u) { return root + V3{20 * std::sin(u * 5), h * u, 0}; },
                                           [](float u) { return 14 - 10 * u; }, 20, 8, false),
                                      kTexEnv);
        sb.Maps(kelp, kelpTex, light);
        sb.MapUV(kelp, 1, 1, {1, 1, 1});
        // The tube's centre line starts exactly at root, as sin(0) is 0, so the stalk leans about
        // its foot; the keys repeat root to hold it there.
        sb.SetPivot(kelp, root);
        std::vector<Key> kk;
        const float phase = rng.Range(0, 2 * kPi);
        // The two angles run at different rates, 0.7 and 0.55, so the tip does not swing along one
        // line, and the random phase keeps the stalks out of step.
        for (int i = 0; i <= 27; ++i)
            kk.push_back({double(i), root, {0, 12 * std::sin(float(i) * 0.7f + phase), 14 * std::cos(float(i) * 0.55f + phase)}});
        sb.Keys(kelp, kk);
    }
    std::vector<Mesh> swim;
    // The dg:: is needed: inside this namespace plain Fish is the scene function. The phase stops
    // at 17/18, so a full cycle does not store its first pose twice.
    for (int i = 0; i < 18; ++i) swim.push_back(Moved(dg::Fish(float(i) / 18.0f, 14.0f), {}, {}, 2.0f));
    for (int k = 0; k < 5; ++k) {
        ZELT_Entity* f = sb.Morph("fish" + std::to_string(k), swim, kTexEnv);
        sb.Maps(f, k % 2 ? scales2 : scales, light);
        sb.MapUV(f, 1, 2, {1, 1, 1});
        std::vector<Key> fk;
        for (int i = 0; i <= 14; ++i) {
            // Successive fish start 1.3 radians further round, on circles 90 wider, centred on x =
            // 0, z = 400, where the camera also aims. Since a grows with t, the direction of
            // travel is simply the derivative of the position, (cos a, -sin a), and needs no
            // sampling as in Apache.
            float t = float(i) * 2.0f, a = t * 0.18f + float(k) * 1.3f, rad = 500.0f + 90.0f * float(k);
            V3 p{rad * std::sin(a), float(-80 + 40 * k) + 30 * std::sin(t * 0.7f), rad * std::cos(a) + 400};
            fk.push_back({std::min(double(t), T), p, {FacingHeading(std::cos(a), -std::sin(a)), 0, 0}});
        }
        Unwrap(fk);
        sb.Keys(f, fk);
    }
    Mesh bubbles;
    // All the spheres go into one mesh, so the bubbles keep their spacing and rise as a block, 980
    // units in 27 seconds.
    for (int i = 0; i < 40; ++i) bubbles.Add(Moved(Sphere(rng.Range(8, 20), 10, 6), {rng.Range(-600, 600), rng.Range(-250, 600), rng.Range(0, 900)}));
    ZELT_Entity* bub = sb.Object("bubbles", bubbles, kTint, 0x9060C0FFu);
    std::vector<Key> bk = {{0, {0, -200, 0}, {}}, {27, {0, 780, 0}, {}}};
    sb.Keys(bub, bk);
    ZELT_Entity* sun = sb.Light("sun", "sunbeam");
    sb.Place(sun, {300, 1200, 1500});
    sb.Keys(sb.Camera(), CameraKeys({{0, {0, 60, -600}, {0, 0, 400}},
                                     {7, {700, -60, -300}, {0, -40, 400}, 0.2f, 0, 0.2f},
                                     {14, {900, 140, 800}, {0, 0, 400}, 0, -0.2f, 0},
                                     {21, {-300, -120, 1300}, {0, -40, 400}, 0.2f, 0.1f, -0.2f},
                                     {27, {-900, 100, 200}, {0, 0, 400}}}));
    out.Put(D("fish.zelt"), sb.Write());
}

void EndScenes(Output& out) {
    // Two closing scenes of tinted glass shapes and chrome rings in front of a marble wall; the
    // program replaces the tint tables of the glass with End.TransLUT.
    Ramps r({{200, 160, 120}, {120, 140, 200}, {180, 90, 140}, {90, 170, 140}, {220, 200, 100}, {150, 150, 150}, {230, 120, 80}, kWhite});
    PutPalette(out, D("End.palette"), r.pal);
    PutPalette(out, D("End.paletteB"), Brighten(r.pal, 0.8f));
    // The glass the program puts in: every pen seen through it takes the colour of the ramp
    // three further on, a little darker.
    Bytes tint(256);
    const int len = RampLength(r.n());
    for (int p = 0; p < 256; ++p) {
        // With ramps of 32 pens, for example, pen 37 is ramp 1, level 5. It maps to ramp 4, level
        // 4, which is pen 132. The remainder by r.n() brings the last three ramps back to the
        // first three.
        const int ramp = p / len, level = p % len;
        tint[size_t(p)] = uint8_t(((ramp + 3) % r.n()) * len + level * 4 / 5);
    }
    tint[0] = 0;
    out.Put(D("End.TransLUT"), tint);
    const std::string back = PutMap(out, D("EndBack.iff"), MarbleTexture(91, r.Of(1, 0.2f, 0.75f)), r.pal, true);
    const std::string chrome = PutMap(out, D("EndChrome.iff"), ChromeEnv(r.Of(4, 0.05f, 1.0f)), r.pal, true);
    for (int scene = 0; scene < 2; ++scene) {
        SceneBuilder sb;
        // The second scene's wall always lies farthest and covers the frame: nothing to clear.
        sb.Background(scene == 0 ? 0 : 3, 0x000000, 1);
        FlareEffect(sb, out, r, 4, "glint", "End", 1.4f);
        const double T = scene == 0 ? 5 : 14;
        ZELT_Entity* wall = sb.Object("wall", Grid(4000, 2600, 16, 12, nullptr), kTex | ZELT_RF_TWOSIDED | (scene ? ZELT_RF_FARTHEST : 0));
        sb.Maps(wall, back, "");
        sb.MapUV(wall, 0, 1, {3, 3, 3});
        // The pitch of 90 degrees stands the flat grid upright, 4000 wide and 2600 high. The ring
        // and the glass stay in front of z = 600, so they do not cut into the wall.
        sb.Place(wall, {0, 0, 700}, {0, 90, 0});
        for (int k = 0; k < 4; ++k) {
            Mesh shape = k % 2 ? Torus(110, 40, 32, 16) : Sphere(120, 24, 16);
            static const uint32_t tints[4] = {0x60FF6040u, 0x5040A0FFu, 0x60FFE040u, 0x5060FF80u};
            ZELT_Entity* g = sb.Object("glass" + std::to_string(k), shape, kTint, tints[k]);
            std::vector<Key> gk;
            for (int i = 0; i <= int(T); ++i) {
                const float a = float(i) * 0.45f + float(k) * kPi / 2;
                gk.push_back({double(i), {420 * std::cos(a) + float(scene ? 0 : 100), 160 * std::sin(a * 1.3f), 200 + 140 * std::sin(a)},
                              {float(i * (30 + 10 * k)), float(i * 20), 0}});
            }
            sb.Keys(g, gk);
        }
        ZELT_Entity* ring = sb.Object("ring", Torus(260, 16, 96, 12), kEnv);
        // The second name is the environment map. A kEnv object has no surface texture, so the
        // first stays empty, the reverse of the kTex wall.
        sb.Maps(ring, "", chrome);
        sb.Keys(ring, Spin(T, {0, 0, 300}, {40, 25, 10}));
        ZELT_Entity* lamp = sb.Light("lamp", "glint");
        std::vector<Key> lk;
        // The lamp's z stays between -250 and -50, on the camera's side of the glass shapes'
        // centres, which come no nearer than 60.
        for (int i = 0; i <= int(T); ++i) lk.push_back({double(i), {300 * std::cos(float(i) * 0.8f), 200, -150 + 100 * std::sin(float(i) * 0.8f)}, {}});
        sb.Keys(lamp, lk);
        if (scene == 0)
            sb.Keys(sb.Camera(), CameraKeys({{0, {-250, 160, -950}, {0, 0, 300}}, {5, {250, 60, -800}, {0, 0, 300}, 0.2f, 0, 0.2f}}));
        else
            sb.Keys(sb.Camera(), CameraKeys({{0, {250, 60, -800}, {0, 0, 300}},
                                             {5, {-150, -80, -900}, {0, 0, 300}, 0, 0.2f, 0},
                                             {10, {-300, 200, -700}, {0, 0, 300}, 0.2f, 0, -0.2f},
                                             {14, {100, 120, -1000}, {0, 0, 300}}}));
        out.Put(D(scene == 0 ? "End.zelt" : "End1.zelt"), sb.Write());
    }
}

void Fly(Output& out) {
    // A spider walks down its web and across the moss towards the viewer.
    Ramps r({{90, 90, 100}, {160, 140, 120}, {80, 140, 80}, {200, 180, 140}, {60, 60, 120}, {170, 60, 60}, {200, 200, 220}, kWhite});
    PutPalette(out, D("Fly.palette"), r.pal);
    const std::string moss = PutMap(out, D("FlyMoss.iff"), NoiseTexture(101, r.Of(2, 0.2f, 0.7f)), r.pal, true);
    const std::string shell = PutMap(out, D("FlyShell.raw"), MarbleTexture(102, r.Of(0, 0.2f, 0.6f)), r.pal, false);
    const std::string light = PutMap(out, D("FlyLight.iff"), LightLevels(1.6f), r.pal, true);
    const std::string web = PutMap(out, D("FlyWeb.iff"), CheckerTexture(16, r.Of(6, 0.6f, 1.0f), r.Of(4, 0.1f, 0.2f)), r.pal, true);
    SceneBuilder sb;
    sb.Background(0, 0x000000, 1);
    FlareEffect(sb, out, r, 3, "moon", "Fly", 3.0f);
    ZELT_Entity* ground = sb.Object("ground", Grid(4000, 4000, 40, 40, [](float x, float z) { return -10.0f + 20.0f * std::sin(x / 200.0f) * std::cos(z / 260.0f); }), kTex | ZELT_RF_TWOSIDED);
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
    // The keys hold y at 0, so the path is level: from z = 900, behind the web at 700, to 300 at
    // second 8 and 150 at second 16. The camera's last aim has that same z, so move the two
    // together.
    std::vector<Key> sk = {{0, {0, 0, 900}, {0, 0, 0}}, {8, {-150, 0, 300}, {20, 0, 0}, 0, 0.3f, 0}, {16, {100, 0, 150}, {-10, 0, 0}}};
    sb.Keys(spider, sk);
    ZELT_Entity* moon = sb.Light("moon", "moon");
    sb.Place(moon, {-800, 900, 2500});
    sb.Keys(sb.Camera(), CameraKeys({{0, {250, 330, -500}, {0, 60, 650}},
                                     {5, {-100, 240, -420}, {-60, 50, 500}, 0.2f, 0, 0.2f},
                                     {10, {-320, 160, -300}, {-100, 40, 300}, 0, -0.2f, 0},
                                     {16, {40, 230, -600}, {60, 50, 150}}}));
    out.Put(D("Fly.zelt"), sb.Write());
}

} // namespace dg::karvelle
