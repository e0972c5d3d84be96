// Animated figures as morph frames: every frame of a figure is the same set of parts posed by
// joint angles, so every frame has the same vertices and faces. Units: a figure is about 200
// units tall; y points up, the figure faces -z.
#include "figures.h"

#include <cmath>

namespace dg {

namespace {

// Poses creatures by chaining joint frames outwards from a root and appending each body part,
// moved into its frame, to one mesh. Joint derives a child frame from its parent, Part and Ball
// add solids in it, and the figure functions lay out the joints of one creature. WalkCycle,
// CrucifiedSway and JumpSequence work out angles per frame and call Humanoid for each. Pose values
// may move vertices but must not decide which parts are added or in what order, because a morph
// takes its faces from frame 0.
constexpr float kPi = 3.14159265f;

// A rigid transform: rotation (3x3, row vectors) and translation.
struct Xf {
    // Row r is the direction of the local x, y or z axis in figure space; Apply sums the rows
    // weighted by p, then adds t.
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    V3 t{};
    V3 Apply(V3 p) const {
        return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + t.x,
                p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + t.y,
                p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + t.z};
    }
};
// Child frame: rotate by (x, y, z) degrees about the joint at `joint` (in parent space).
Xf Joint(const Xf& parent, V3 joint, V3 rot) {
    Xf local;
    // The turn about z comes first, then x, then y. An arm is thus spread sideways before it
    // swings; another order would change poses that combine angles.
    auto rotate = [&](V3 p) { return RotY(RotX(RotZ(p, rot.z), rot.x), rot.y); };
    V3 ex = rotate({1, 0, 0}), ey = rotate({0, 1, 0}), ez = rotate({0, 0, 1});
    local.m[0][0] = ex.x, local.m[0][1] = ex.y, local.m[0][2] = ex.z;
    local.m[1][0] = ey.x, local.m[1][1] = ey.y, local.m[1][2] = ey.z;
    local.m[2][0] = ez.x, local.m[2][1] = ez.y, local.m[2][2] = ez.z;
    local.t = joint;
    Xf out;
    for (int r = 0; r < 3; ++r) {
        V3 row{local.m[r][0], local.m[r][1], local.m[r][2]};
        // Rows are directions, so the translation that Apply adds is taken off again; left in, it
        // would distort the child's parts.
        V3 rr = parent.Apply(row) - parent.t;
        out.m[r][0] = rr.x, out.m[r][1] = rr.y, out.m[r][2] = rr.z;
    }
    out.t = parent.Apply(joint);
    return out;
}
// A limb or body part hanging from its joint: a rounded capsule filling the box `size`, its
// centre `offset` from the joint; smooth, so that it shades as a body, not as a crate.
const Mesh kCapsule = Lathe({{0, 1}, {0.5f, 0.94f}, {0.85f, 0.78f}, {1, 0.5f}, {1, 0}, {1, -0.5f}, {0.85f, -0.78f},
                             {0.5f, -0.94f}, {0, -1}},
                            10);
// The capsule has radius 1 and runs from -1 to 1 in y, hence the half sizes. Scaling comes before
// the frame, so xf stays rigid. An upper arm 40 high at offset -20 runs from its joint down to
// -40, where Humanoid hangs the forearm.
void Part(Mesh& m, const Xf& xf, V3 size, V3 offset) {
    Mesh b = kCapsule;
    b.Transform([&](V3 p) { return xf.Apply(V3{p.x * size.x * 0.5f, p.y * size.y * 0.5f, p.z * size.z * 0.5f} + offset); });
    m.Add(b);
}
// The ring count follows seg (8 gives 5, 10 gives 6), so seg must be the same in all frames of a
// morph.
void Ball(Mesh& m, const Xf& xf, float r, V3 offset, int seg = 8) {
    Mesh b = Sphere(r, seg, seg / 2 + 1);
    b.Transform([&](V3 p) { return xf.Apply(p + offset); });
    m.Add(b);
}
// Phase counts whole turns, not radians: 0.25 gives 1 and 0.75 gives -1.
float Wave(float phase) { return std::sin(phase * 2 * kPi); }

} // namespace

// The hips take 0.3 of the lean and the torso adds the full lean on top, so a lean of 10 tips the
// legs by 3 and the chest by 13. Head and arms inherit the torso's pose, legs only that of the
// hips.
Mesh Humanoid(const HumanPose& p, bool horns) {
    Mesh m;
    Xf root;
    root.t = {0, p.bob, 0};
    Xf hips = Joint(root, {0, 100, 0}, {p.lean * 0.3f, p.twist, 0});
    Part(m, hips, {46, 20, 26}, {0, 0, 0});
    Xf torso = Joint(hips, {0, 10, 0}, {p.lean, 0, p.sway});
    Part(m, torso, {52, 60, 28}, {0, 32, 0});
    Xf head = Joint(torso, {0, 64, 0}, {p.nod, p.look, p.tilt});
    Ball(m, head, 16, {0, 16, 0});
    // Horns insert vertices before the limbs, so one morph needs the same flag in all its frames.
    if (horns) {
        for (int s = -1; s <= 1; s += 2) {
            Xf horn = Joint(head, {float(s) * 10, 26, 0}, {-20, 0, float(-s) * 30});
            Mesh c = Cone(5, 22, 6);
            c.Transform([&](V3 q) { return horn.Apply(q); });
            m.Add(c);
        }
    }
    // s = -1 builds the L side at negative x. Multiplying by s mirrors the spread, while swings
    // about x keep their sign, so equal hip angles move both legs the same way.
    for (int s = -1; s <= 1; s += 2) {
        const float sh = s < 0 ? p.shoulderL : p.shoulderR, el = s < 0 ? p.elbowL : p.elbowR;
        const float spread = s < 0 ? p.spreadL : p.spreadR;
        Xf upper = Joint(torso, {float(s) * 32, 58, 0}, {sh, 0, float(s) * spread});
        Part(m, upper, {14, 40, 14}, {0, -20, 0});
        Xf lower = Joint(upper, {0, -40, 0}, {el, 0, 0});
        Part(m, lower, {12, 38, 12}, {0, -19, 0});
        const float hp = s < 0 ? p.hipL : p.hipR, kn = s < 0 ? p.kneeL : p.kneeR;
        Xf thigh = Joint(hips, {float(s) * 13, -8, 0}, {hp, 0, 0});
        Part(m, thigh, {18, 46, 18}, {0, -23, 0});
        Xf shin = Joint(thigh, {0, -46, 0}, {kn, 0, 0});
        Part(m, shin, {15, 44, 15}, {0, -22, 0});
        Part(m, shin, {16, 8, 26}, {0, -46, -6});
    }
    return m;
}

std::vector<Mesh> WalkCycle(int frames, float stride, bool run, bool horns) {
    std::vector<Mesh> out;
    for (int i = 0; i < frames; ++i) {
        // Dividing by frames leaves out phase 1, which would repeat phase 0 when the cycle loops:
        // 8 frames end at 0.875.
        float ph = float(i) / float(frames);
        HumanPose p;
        float amp = run ? 45.0f : 28.0f;
        p.hipL = amp * Wave(ph) * stride;
        p.hipR = -p.hipL;
        // The clamp keeps a knee from bending backwards: it flexes for half the cycle, most as its
        // thigh passes upright, and the other knee follows half a cycle later.
        p.kneeL = (run ? 70.0f : 40.0f) * std::max(0.0f, Wave(ph + 0.25f));
        p.kneeR = (run ? 70.0f : 40.0f) * std::max(0.0f, Wave(ph + 0.75f));
        p.shoulderL = -amp * 0.8f * Wave(ph);
        p.shoulderR = -p.shoulderL;
        p.elbowL = p.elbowR = run ? -70.0f : -20.0f;
        p.spreadL = p.spreadR = 8;
        // The absolute value gives two rises per cycle, one for each step, highest when the legs
        // are furthest apart.
        p.bob = (run ? 8.0f : 4.0f) * std::fabs(Wave(ph));
        p.lean = run ? 14.0f : 3.0f;
        p.twist = 6.0f * Wave(ph);
        out.push_back(Humanoid(p, horns));
    }
    return out;
}

std::vector<Mesh> CrucifiedSway(int frames) {
    std::vector<Mesh> out;
    for (int i = 0; i < frames; ++i) {
        float ph = float(i) / float(frames);
        HumanPose p;
        // The arms stay between 72 and 88 degrees of spread; the shifted phases below keep elbows
        // and head from moving in unison.
        p.spreadL = p.spreadR = 80 + 8 * Wave(ph);
        p.elbowL = 15 * Wave(ph + 0.3f);
        p.elbowR = 15 * Wave(ph + 0.6f);
        p.nod = 25 + 10 * Wave(ph);
        p.tilt = 20 * Wave(ph + 0.1f);
        p.sway = 6 * Wave(ph);
        p.kneeL = 10 + 8 * Wave(ph);
        p.kneeR = 12 - 8 * Wave(ph);
        out.push_back(Humanoid(p, false));
    }
    return out;
}

std::vector<Mesh> JumpSequence(int frames, bool horns) {
    // crouch, spring, fly with arms up, land, recover
    std::vector<Mesh> out;
    for (int i = 0; i < frames; ++i) {
        // Unlike the cycles, this runs through to t = 1 and so needs at least 2 frames; the first
        // and last are both the standing pose.
        float t = float(i) / float(frames - 1);
        HumanPose p;
        // Crouch climbs to 1 at t = 0.25, is back to 0 at 0.4, then starts again at 1 just after
        // 0.8 for the landing and fades out.
        float crouch = t < 0.25f ? t / 0.25f : t < 0.4f ? 1 - (t - 0.25f) / 0.15f : t > 0.8f ? (1 - t) / 0.2f : 0;
        float air = (t > 0.35f && t < 0.85f) ? std::sin((t - 0.35f) / 0.5f * kPi) : 0;
        p.hipL = p.hipR = -60 * crouch - 20 * air;
        p.kneeL = p.kneeR = 100 * crouch + 30 * air;
        // The legs fold up from the hips, so the body must drop in a crouch or the feet would
        // lift. At t = 0.6 air is 1 and crouch 0, giving the full 120.
        p.bob = -40 * crouch + 120 * air;
        p.lean = 25 * crouch;
        p.shoulderL = p.shoulderR = -150 * air + 30 * crouch;
        p.spreadL = p.spreadR = 20 + 20 * air;
        p.elbowL = p.elbowR = -30;
        out.push_back(Humanoid(p, horns));
    }
    return out;
}

Mesh Quadruped(const DogPose& p) {
    Mesh m;
    Xf root;
    root.t = {0, 60 + p.bob, 0};
    Xf body = Joint(root, {0, 0, 0}, {p.pitch, 0, p.roll});
    Part(m, body, {34, 30, 90}, {0, 0, 0});
    Xf neck = Joint(body, {0, 10, -45}, {-30 + p.head, 0, 0});
    Part(m, neck, {16, 16, 24}, {0, 6, -10});
    // The 30 degrees cancel the neck's -30, so with a zero pose the head is level with the body.
    Xf head = Joint(neck, {0, 14, -20}, {30, p.look, 0});
    Part(m, head, {20, 18, 26}, {0, 0, -8});
    Part(m, head, {12, 10, 16}, {0, -4, -26});
    for (int s = -1; s <= 1; s += 2) Part(m, head, {5, 10, 5}, {float(s) * 7, 12, 0});
    Xf tail = Joint(body, {0, 8, 45}, {-40 + p.tail, p.tailWag, 0});
    Part(m, tail, {6, 6, 34}, {0, 0, 17});
    const float legs[4] = {p.legFL, p.legFR, p.legBL, p.legBR};
    for (int k = 0; k < 4; ++k) {
        float side = (k & 1) ? 1.0f : -1.0f, z = k < 2 ? -34.0f : 34.0f;
        Xf up = Joint(body, {side * 12, -10, z}, {legs[k], 0, 0});
        Part(m, up, {10, 30, 12}, {0, -15, 0});
        // The lower leg bends by 0.6 of the swing whichever way the leg goes, front and back in
        // opposite senses: a swing of 20 or -20 gives -12 in front and 12 behind.
        Xf low = Joint(up, {0, -30, 0}, {std::fabs(legs[k]) * 0.6f * (k < 2 ? -1.0f : 1.0f), 0, 0});
        Part(m, low, {8, 28, 9}, {0, -14, 0});
    }
    return m;
}

Mesh Fish(float phase, float amplitude) {
    // Body: an ellipsoid whose cross sections bend sideways in a travelling wave, plus a tail
    // fin and two side fins.
    Mesh m;
    const int rings = 12, seg = 10;
    auto bend = [&](float z) {
        float u = (z + 60.0f) / 120.0f; // 0 at the head, 1 at the tail
        // The squared u holds the head still and gives the tail the full amplitude; the midpoint
        // gets a quarter. The growing lag makes the wave run from head to tail as phase rises.
        return amplitude * u * u * Wave(phase - u * 0.8f);
    };
    for (int j = 0; j <= rings; ++j) {
        float z = -60.0f + 120.0f * float(j) / float(rings);
        // The sine stops short of 0 at both ends, leaving small open rings of radius about 5.5.
        float r = 22.0f * std::sin(kPi * (0.08f + 0.84f * float(j) / float(rings)));
        for (int i = 0; i < seg; ++i) {
            float th = 2 * kPi * float(i) / float(seg);
            m.v.push_back({r * 0.6f * std::cos(th) + bend(z), r * std::sin(th), z});
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            int a = j * seg + i, b = j * seg + (i + 1) % seg, c = (j + 1) * seg + (i + 1) % seg,
                d = (j + 1) * seg + i;
            m.f.push_back({a, c, b});
            m.f.push_back({a, d, c});
        }
    // tail fin
    const float tz = 60.0f, tb = bend(tz), tw = amplitude * 1.3f * Wave(phase - 1.0f);
    int t = int(m.v.size());
    m.v.push_back({tb, 0, tz - 4});
    m.v.push_back({tb + tw, 28, tz + 26});
    m.v.push_back({tb + tw, -28, tz + 26});
    // Each fin triangle is added in both windings so that it shows from either side.
    m.f.push_back({t, t + 1, t + 2});
    m.f.push_back({t, t + 2, t + 1});
    // dorsal fin
    int d = int(m.v.size());
    m.v.push_back({bend(-10), 20, -10});
    m.v.push_back({bend(10), 34, 14});
    m.v.push_back({bend(22), 18, 22});
    m.f.push_back({d, d + 1, d + 2});
    m.f.push_back({d, d + 2, d + 1});
    return m;
}

Mesh Spider(float phase) {
    Mesh m;
    Xf root;
    root.t = {0, 40 + 3 * std::fabs(Wave(phase * 2)), 0};
    Ball(m, root, 26, {0, 0, 18}, 10);
    Ball(m, root, 16, {0, 0, -20}, 8);
    for (int k = 0; k < 8; ++k) {
        float side = k < 4 ? -1.0f : 1.0f;
        int i = k % 4;
        // Neighbouring legs, and legs facing each other across the body, are half a cycle apart,
        // so four swing against the other four.
        float group = ((i + (k < 4 ? 0 : 1)) & 1) ? 0.5f : 0.0f; // alternating tetrapods
        float swing = 22.0f * Wave(phase + group), lift = 20.0f * std::max(0.0f, Wave(phase + group + 0.25f));
        float yaw = side * (float(i) * 30.0f - 45.0f) + swing;
        // Legs are modelled along +z; 90 * side turns them outwards and yaw fans them from -45 to
        // 45 degrees before the swing.
        Xf hip = Joint(root, {side * 12, 0, -18 + float(i) * 10}, {0, 90 * side + yaw, 0});
        Xf up = Joint(hip, {0, 0, 0}, {-45 - lift, 0, 0});
        Part(m, up, {5, 5, 50}, {0, 0, 25});
        Xf low = Joint(up, {0, 0, 50}, {100, 0, 0});
        Part(m, low, {4, 4, 56}, {0, 0, 28});
    }
    return m;
}

Mesh Dragon(float flap) {
    // flap in -1..1: wing angle from down to up
    Mesh m;
    Xf root;
    root.t = {0, -10 * flap, 0};
    Part(m, root, {40, 34, 110}, {0, 0, 0});
    Xf neck = Joint(root, {0, 10, -55}, {-25, 0, 0});
    Part(m, neck, {18, 18, 50}, {0, 0, -25});
    Xf head = Joint(neck, {0, 0, -50}, {25, 0, 0});
    Part(m, head, {26, 20, 40}, {0, 0, -18});
    for (int s = -1; s <= 1; s += 2) {
        Xf horn = Joint(head, {float(s) * 8, 10, 0}, {-60, 0, 0});
        Mesh c = Cone(4, 20, 5);
        c.Transform([&](V3 q) { return horn.Apply(q); });
        m.Add(c);
    }
    // Bends add up along the chain: at flap 1 the tail turns 10 degrees and its tip section 25.
    Xf tail = Joint(root, {0, 0, 55}, {10 * flap, 0, 0});
    Part(m, tail, {14, 14, 70}, {0, 0, 35});
    Xf tail2 = Joint(tail, {0, 0, 70}, {15 * flap, 0, 0});
    Part(m, tail2, {8, 8, 60}, {0, 0, 30});
    for (int s = -1; s <= 1; s += 2) {
        Xf shoulder = Joint(root, {float(s) * 20, 14, -20}, {0, 0, float(s) * 50 * flap});
        // The wing: a fan of triangles from the arm, two-sided.
        int b = int(m.v.size());
        const V3 pts[5] = {{0, 0, 0}, {float(s) * 140, 10, -10}, {float(s) * 160, 0, 50},
                           {float(s) * 90, 0, 80}, {float(s) * 20, 0, 60}};
        // The points are stored already posed, and b, read before they are added, is the fan's
        // shared corner.
        for (const V3& q : pts) m.v.push_back(shoulder.Apply(q));
        for (int k = 1; k < 4; ++k) {
            m.f.push_back({b, b + k, b + k + 1});
            m.f.push_back({b, b + k + 1, b + k});
        }
        Xf arm = Joint(shoulder, {0, 0, 0}, {0, 0, 0});
        Part(m, arm, {140, 6, 6}, {float(s) * 70, 5, -5});
    }
    return m;
}

} // namespace dg
