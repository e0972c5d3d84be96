// Mesh primitives. Faces wind so that the engine's culling keeps the outside (the same winding
// for every primitive; a two-sided render flag covers open shapes).
#include "datagen.h"

#include <cmath>

namespace dg {

namespace {
constexpr float kPi = 3.14159265f;
float Rad(float deg) { return deg * kPi / 180.0f; }
} // namespace

// Appends m, shifting its vertex numbers by the count held before. The uv list is either empty or
// has one entry per face, so the side without any is padded with default entries: 12 plain faces
// plus 2 mapped ones give 12 defaults followed by the 2.
void Mesh::Add(const Mesh& m) {
    const int base = int(v.size());
    v.insert(v.end(), m.v.begin(), m.v.end());
    for (auto face : m.f) f.push_back({face[0] + base, face[1] + base, face[2] + base});
    if (!m.uv.empty() || !uv.empty()) {
        uv.resize(f.size() - m.f.size());
        if (m.uv.empty())
            uv.resize(f.size());
        else
            uv.insert(uv.end(), m.uv.begin(), m.uv.end());
    }
}

void Mesh::Transform(const std::function<V3(V3)>& fn) {
    for (V3& p : v) p = fn(p);
}

// At 90 degrees, RotY takes +z to +x, RotX takes +y to +z and RotZ takes +x to +y.
V3 RotY(V3 p, float deg) {
    float c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}
V3 RotX(V3 p, float deg) {
    float c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}
V3 RotZ(V3 p, float deg) {
    float c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// Works on its own copy, in a fixed order: scale, turn about z, x, then y, and offset last, so the
// offset is neither scaled nor turned. Faces are left as they are, so a negative scale would turn
// the mesh inside out.
Mesh Moved(Mesh m, V3 offset, V3 rotDeg, float scale) {
    m.Transform([&](V3 p) {
        p = p * scale;
        p = RotZ(p, rotDeg.z);
        p = RotX(p, rotDeg.x);
        p = RotY(p, rotDeg.y);
        return p + offset;
    });
    return m;
}

// A quad a-b-c-d as two triangles.
static void Quad4(Mesh& m, int a, int b, int c, int d) {
    m.f.push_back({a, b, c});
    m.f.push_back({a, c, d});
}

Mesh Box(V3 s) {
    Mesh m;
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    // Each side has its own four corners so that the vertex normals stay flat.
    const V3 n[6][4] = {
        {{-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}}, // front (-z)
        {{x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z}},     // back
        {{-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z}}, // left
        {{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}},     // right
        {{-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z}},     // top
        {{-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}}, // bottom
    };
    for (auto& side : n) {
        int b = int(m.v.size());
        for (const V3& p : side) m.v.push_back(p);
        Quad4(m, b, b + 1, b + 2, b + 3);
    }
    return m;
}

Mesh Sphere(float r, int seg, int rings) {
    // Rings of latitude from the top; the poles are single vertices, so that their normals are
    // smooth too.
    std::vector<std::array<float, 2>> profile;
    for (int j = 0; j <= rings; ++j) {
        const float phi = kPi * float(j) / float(rings);
        // The end radii are set to 0 outright because the sine of the rounded kPi is not exactly
        // 0, and the poles must be true points.
        profile.push_back({j == 0 || j == rings ? 0.0f : r * std::sin(phi), r * std::cos(phi)});
    }
    return Lathe(profile, seg);
}

Mesh Torus(float R, float r, int seg, int sides) {
    Mesh m;
    for (int i = 0; i < seg; ++i) {
        float th = 2 * kPi * float(i) / float(seg);
        for (int j = 0; j < sides; ++j) {
            float ph = 2 * kPi * float(j) / float(sides);
            float d = R + r * std::cos(ph);
            m.v.push_back({d * std::cos(th), r * std::sin(ph), d * std::sin(th)});
        }
    }
    for (int i = 0; i < seg; ++i)
        for (int j = 0; j < sides; ++j) {
            // The remainders close both rings without doubled seam vertices. With 96 segments of
            // 12 sides, the last quad (i = 95, j = 11) has a = 1151, b = 11, c = 0 and d = 1140.
            int a = i * sides + j, b = ((i + 1) % seg) * sides + j;
            int c = ((i + 1) % seg) * sides + (j + 1) % sides, d = i * sides + (j + 1) % sides;
            Quad4(m, a, d, c, b);
        }
    return m;
}

// Centred on the origin along y. Vertices 0 to seg - 1 are the lower rim, the next seg the upper
// one, then the two cap centres if asked for. The caps share the rim vertices with the wall.
Mesh Cylinder(float r, float h, int seg, bool caps) {
    Mesh m;
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < seg; ++i) {
            float th = 2 * kPi * float(i) / float(seg);
            m.v.push_back({r * std::cos(th), k ? h / 2 : -h / 2, r * std::sin(th)});
        }
    for (int i = 0; i < seg; ++i) Quad4(m, i, seg + i, seg + (i + 1) % seg, (i + 1) % seg);
    if (caps) {
        int top = int(m.v.size());
        m.v.push_back({0, h / 2, 0});
        m.v.push_back({0, -h / 2, 0});
        for (int i = 0; i < seg; ++i) {
            m.f.push_back({top, seg + (i + 1) % seg, seg + i});
            m.f.push_back({top + 1, i, (i + 1) % seg});
        }
    }
    return m;
}

// Unlike Cylinder, this stands on y = 0 with its tip at h, and the base is closed in all cases.
Mesh Cone(float r, float h, int seg) {
    Mesh m;
    for (int i = 0; i < seg; ++i) {
        float th = 2 * kPi * float(i) / float(seg);
        m.v.push_back({r * std::cos(th), 0, r * std::sin(th)});
    }
    int tip = int(m.v.size());
    m.v.push_back({0, h, 0});
    m.v.push_back({0, 0, 0});
    for (int i = 0; i < seg; ++i) {
        m.f.push_back({i, tip, (i + 1) % seg});
        m.f.push_back({tip + 1, i, (i + 1) % seg});
    }
    return m;
}

Mesh Gear(float r, float depth, int teeth, float thick) {
    // The outline alternates between root and tip radius, four points per tooth; the faces are
    // the two flat sides and the rim.
    Mesh m;
    const int n = teeth * 4;
    for (int k = 0; k < 2; ++k) {
        float z = k ? thick / 2 : -thick / 2;
        for (int i = 0; i < n; ++i) {
            float th = 2 * kPi * (float(i) + 0.5f) / float(n);
            // r is the root radius. Points 1 and 2 of each four lie at the tip, r + depth, and
            // points 0 and 3 at the root.
            float rad = (i % 4 == 1 || i % 4 == 2) ? r + depth : r;
            m.v.push_back({rad * std::cos(th), rad * std::sin(th), z});
        }
        m.v.push_back({0, 0, z});
    }
    // Each side stores its n rim points and then its centre. With 8 teeth n is 32, so the first
    // centre is 32, the second rim starts at 33 and its centre is 65.
    const int c0 = n, c1 = 2 * n + 1, b1 = n + 1;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        m.f.push_back({c0, j, i});
        m.f.push_back({c1, b1 + i, b1 + j});
        Quad4(m, i, j, b1 + j, b1 + i);
    }
    return m;
}

// nx and nz count cells, so there is one more vertex than that each way. An empty height function
// gives a flat grid at y = 0.
Mesh Grid(float w, float d, int nx, int nz, const std::function<float(float, float)>& height) {
    Mesh m;
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i) {
            float x = -w / 2 + w * float(i) / float(nx), z = -d / 2 + d * float(j) / float(nz);
            m.v.push_back({x, height ? height(x, z) : 0.0f, z});
        }
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            // A row holds nx + 1 vertices, so a + nx + 1 is the neighbour one row further along z.
            int a = j * (nx + 1) + i;
            Quad4(m, a, a + nx + 1, a + nx + 2, a + 1);
        }
    return m;
}

// Upright in the xy plane with the corner order of Box's front side, so it faces -z.
Mesh Quad(float w, float h) {
    Mesh m;
    m.v = {{-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}, {w / 2, -h / 2, 0}};
    Quad4(m, 0, 1, 2, 3);
    return m;
}

} // namespace dg
