// The generator's solid shapes are closed and face outwards: once corners at the same place are
// taken as one, every edge belongs to two faces that run along it in opposite directions, and
// the volume the faces enclose is positive (negative when they face inwards). Smooth shapes
// share their corners already, so that the engine's vertex normals are smooth across them.
#include "datagen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace {

struct Case {
    const char* name;
    dg::Mesh mesh;
    bool shared; // neighbouring faces share corner indices
};

// Corner indices after merging corners at the same place (to a thousandth).
std::vector<int> Welded(const dg::Mesh& m) {
    std::map<std::tuple<long, long, long>, int> at;
    std::vector<int> id(m.v.size());
    for (size_t i = 0; i < m.v.size(); ++i) {
        const auto key = std::make_tuple(std::lround(m.v[i].x * 1000), std::lround(m.v[i].y * 1000),
                                         std::lround(m.v[i].z * 1000));
        id[i] = at.emplace(key, int(at.size())).first->second;
    }
    return id;
}

// Directed edges that have no partner running the other way, or that are used twice.
int OpenEdges(const dg::Mesh& m, const std::vector<int>& id) {
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : m.f)
        for (int k = 0; k < 3; ++k) {
            const int a = id[size_t(f[size_t(k)])], b = id[size_t(f[size_t((k + 1) % 3)])];
            if (a != b) edges[{a, b}]++;
        }
    int open = 0;
    for (const auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        if (n != 1 || back == edges.end() || back->second != 1) open++;
    }
    return open;
}

double Volume(const dg::Mesh& m) {
    double v = 0;
    for (const auto& f : m.f) {
        const dg::V3 &a = m.v[size_t(f[0])], &b = m.v[size_t(f[1])], &c = m.v[size_t(f[2])];
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) / 6.0;
    }
    return v;
}

TEST(Shapes, ClosedAndFacingOutwards) {
    const std::vector<Case> cases = {
        {"box", dg::Box({100, 60, 40}), false},
        {"sphere", dg::Sphere(50, 16, 9), true},
        {"torus", dg::Torus(80, 20, 24, 10), true},
        {"cylinder", dg::Cylinder(30, 90, 12, true), true},
        {"gear", dg::Gear(50, 10, 12, 20), false},
        {"lathe", dg::Lathe({{0, 100}, {30, 90}, {50, 40}, {20, 0}, {40, -60}, {0, -70}}, 20), true},
        {"tube", dg::Tube([](float u) { return dg::V3{300 * u, 40 * std::sin(6 * u), 20 * u * u}; },
                          [](float u) { return 10 + 5 * u; }, 40, 8, false), true},
        {"knot", dg::TorusKnot(120, 50, 15, 2, 3, 200, 10), true},
        {"ring gear", dg::RingGear(80, 12, 16, 24, 20, 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.mesh.f.empty());
        EXPECT_EQ(OpenEdges(c.mesh, Welded(c.mesh)), 0);
        if (c.shared) {
            std::vector<int> same(c.mesh.v.size());
            for (size_t i = 0; i < same.size(); ++i) same[i] = int(i);
            EXPECT_EQ(OpenEdges(c.mesh, same), 0) << "corners are not shared";
        }
        EXPECT_GT(Volume(c.mesh), 0);
        dg::Mesh inside = c.mesh;
        for (auto& f : inside.f) std::swap(f[1], f[2]);
        EXPECT_LT(Volume(inside), 0);
    }
}

} // namespace
