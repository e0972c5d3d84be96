// Smooth shapes: surfaces of revolution, tubes swept along paths and knots of them, and gears
// with a bore. Neighbouring faces share their corners, so that the vertex normals the engine
// computes are smooth; every face winds as the primitives of mesh.cpp do (outwards).
#include "datagen.h"

#include <cmath>

namespace dg {

namespace {

constexpr float kPi = 3.14159265f;

V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Unit(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}

void Quad(Mesh& m, int a, int b, int c, int d) {
    m.f.push_back({a, b, c});
    m.f.push_back({a, c, d});
}

} // namespace

Mesh Lathe(const std::vector<std::array<float, 2>>& profile, int seg) {
    // Rings from the top of the profile down; a ring of radius 0 is one vertex (a pole).
    Mesh m;
    std::vector<int> first(profile.size());
    for (size_t j = 0; j < profile.size(); ++j) {
        first[j] = int(m.v.size());
        const float r = profile[j][0], y = profile[j][1];
        if (r <= 0) {
            m.v.push_back({0, y, 0});
            continue;
        }
        for (int i = 0; i < seg; ++i) {
            const float th = 2 * kPi * float(i) / float(seg);
            m.v.push_back({r * std::cos(th), y, r * std::sin(th)});
        }
    }
    for (size_t j = 0; j + 1 < profile.size(); ++j) {
        const bool poleA = profile[j][0] <= 0, poleB = profile[j + 1][0] <= 0;
        if (poleA && poleB) continue;
        for (int i = 0; i < seg; ++i) {
            const int i1 = (i + 1) % seg;
            if (poleA) {
                m.f.push_back({first[j], first[j + 1] + i1, first[j + 1] + i});
            } else if (poleB) {
                m.f.push_back({first[j] + i, first[j] + i1, first[j + 1]});
            } else {
                Quad(m, first[j] + i, first[j] + i1, first[j + 1] + i1, first[j + 1] + i);
            }
        }
    }
    return m;
}

Mesh Tube(const std::function<V3(float)>& path, const std::function<float(float)>& radius, int segs,
          int sides, bool closed) {
    // Frames carried along the path without twisting (each normal is the last one with its
    // part along the new tangent taken away); a closed path spreads what is left of the twist
    // over its length, so that the last ring meets the first.
    const int rings = closed ? segs : segs + 1;
    const size_t count = static_cast<size_t>(rings);
    std::vector<V3> p(count), t(count), n(count);
    for (int i = 0; i < rings; ++i) p[size_t(i)] = path(float(i) / float(segs));
    for (int i = 0; i < rings; ++i) {
        const float u = float(i) / float(segs), e = 0.5f / float(segs);
        t[size_t(i)] = Unit(path(u + e) - path(u - e));
    }
    V3 up = std::fabs(t[0].y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    n[0] = Unit(up - t[0] * Dot(up, t[0]));
    for (int i = 1; i < rings; ++i) {
        const V3 prev = n[size_t(i - 1)];
        n[size_t(i)] = Unit(prev - t[size_t(i)] * Dot(prev, t[size_t(i)]));
    }
    float twist = 0;
    if (closed) {
        V3 last = Unit(n[size_t(rings - 1)] - t[0] * Dot(n[size_t(rings - 1)], t[0]));
        twist = std::atan2(Dot(Cross(last, n[0]), t[0]), Dot(last, n[0]));
    }
    Mesh m;
    for (int i = 0; i < rings; ++i) {
        const float u = float(i) / float(segs);
        const float turn = twist * u;
        const V3 b0 = Cross(t[size_t(i)], n[size_t(i)]);
        const V3 nn = n[size_t(i)] * std::cos(turn) + b0 * std::sin(turn);
        const V3 bb = Cross(t[size_t(i)], nn);
        const float r = radius(u);
        for (int j = 0; j < sides; ++j) {
            const float a = 2 * kPi * float(j) / float(sides);
            m.v.push_back(p[size_t(i)] + nn * (r * std::cos(a)) + bb * (r * std::sin(a)));
        }
    }
    for (int i = 0; i < segs; ++i) {
        const int i1 = (i + 1) % rings;
        for (int j = 0; j < sides; ++j) {
            const int j1 = (j + 1) % sides;
            Quad(m, i * sides + j, i * sides + j1, i1 * sides + j1, i1 * sides + j);
        }
    }
    if (!closed) {
        // Caps: a centre vertex at each end.
        const int c0 = int(m.v.size()), c1 = c0 + 1, last = segs * sides;
        m.v.push_back(p[0]);
        m.v.push_back(p[size_t(segs)]);
        for (int j = 0; j < sides; ++j) {
            const int j1 = (j + 1) % sides;
            m.f.push_back({c0, j1, j});
            m.f.push_back({c1, last + j, last + j1});
        }
    }
    return m;
}

Mesh TorusKnot(float R, float r, float thickness, int p, int q, int segs, int sides) {
    return Tube(
        [=](float u) {
            const float a = 2 * kPi * u;
            const float d = R + r * std::cos(float(q) * a);
            return V3{d * std::cos(float(p) * a), r * std::sin(float(q) * a), d * std::sin(float(p) * a)};
        },
        [thickness](float) { return thickness; }, segs, sides, true);
}

Mesh RingGear(float r, float depth, int teeth, float thick, float bore, int perTooth) {
    // The outline: every tooth rises from the root circle along a rounded flank to its tip and
    // falls again; the bore is a circle with as many points, so that both sides are strips of
    // quads. The rims share their corners with the sides: the edges shade as bevels.
    Mesh m;
    const int n = teeth * perTooth;
    std::vector<float> rad(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float ph = float(i % perTooth) / float(perTooth); // 0..1 across one tooth
        const float s = 0.5f - 0.5f * std::cos(2 * kPi * ph);     // 0 at the root, 1 at the tip
        const float flat = std::min(1.0f, s * 1.6f);
        rad[size_t(i)] = r + depth * flat;
    }
    for (int k = 0; k < 2; ++k) {
        const float z = k ? thick / 2 : -thick / 2;
        for (int i = 0; i < n; ++i) {
            const float th = 2 * kPi * float(i) / float(n);
            m.v.push_back({rad[size_t(i)] * std::cos(th), rad[size_t(i)] * std::sin(th), z});
        }
        for (int i = 0; i < n; ++i) {
            const float th = 2 * kPi * float(i) / float(n);
            m.v.push_back({bore * std::cos(th), bore * std::sin(th), z});
        }
    }
    const int front = 0, back = 2 * n; // outline at +0, bore at +n
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Quad(m, front + i, front + n + i, front + n + j, front + j);   // side facing -z
        Quad(m, back + i, back + j, back + n + j, back + n + i);       // side facing +z
        Quad(m, front + i, front + j, back + j, back + i);             // outer rim
        Quad(m, front + n + i, back + n + i, back + n + j, front + n + j); // the bore
    }
    return m;
}

} // namespace dg
