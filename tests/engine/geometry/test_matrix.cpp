// Entity and view matrices, checked against a point-by-point composition in double precision.
#include "zelt/matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct V3 {
    double x, y, z;
};

double Rad(int32_t a) { return a / 65536.0 * std::numbers::pi / 180.0; }
constexpr int32_t kDeg = 65536;

// Rotations as the engine's row-vector matrices define them, applied to one point.
V3 RotZ(V3 p, double a) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}
V3 RotX(V3 p, double a) {
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}
V3 RotY(V3 p, double a) {
    return {p.x * std::cos(a) + p.z * std::sin(a), p.y, -p.x * std::sin(a) + p.z * std::cos(a)};
}

// Object point to world: about the pivot, bank, pitch, heading, then position, then the parents.
V3 WorldRef(const ZELT_Entity* e, V3 p) {
    for (; e; e = e->Parent) {
        p = {p.x - e->Pivot[0], p.y - e->Pivot[1], p.z - e->Pivot[2]};
        p = RotZ(p, -Rad(e->Bank));
        p = RotX(p, -Rad(e->Pitch));
        p = RotY(p, Rad(e->Heading));
        p = {p.x + e->Position[0], p.y + e->Position[1], p.z + e->Position[2]};
    }
    return p;
}

// World point to view: camera position, heading, pitch, bank (the reverse of an entity).
V3 ViewRef(const ZELT_Entity* cam, V3 p) {
    p = {p.x - cam->Position[0], p.y - cam->Position[1], p.z - cam->Position[2]};
    p = RotY(p, Rad(cam->Heading));
    p = RotX(p, -Rad(cam->Pitch));
    return RotZ(p, -Rad(cam->Bank));
}

V3 Apply(const ZELT_Matrix& m, V3 p) {
    const float* a = m.m;
    return {p.x * a[0] + p.y * a[4] + p.z * a[8] + a[12], p.x * a[1] + p.y * a[5] + p.z * a[9] + a[13],
            p.x * a[2] + p.y * a[6] + p.z * a[10] + a[14]};
}

// Matrix and reference agree on a few probe points, within float rounding of the magnitudes.
void ExpectMatches(const ZELT_Matrix& m, V3 (*ref)(const ZELT_Entity*, const ZELT_Entity*, V3),
                   const ZELT_Entity* e, const ZELT_Entity* cam) {
    const V3 probes[] = {{0, 0, 0}, {100, 0, 0}, {0, -250, 0}, {0, 0, 400}, {-37, 81, 12}};
    for (const V3& p : probes) {
        const V3 want = ref(e, cam, p);
        const V3 got = Apply(m, p);
        const double tol = 1e-5 * (1 + std::fabs(want.x) + std::fabs(want.y) + std::fabs(want.z) +
                                   std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }
    // Column 3 stays (0, 0, 0, 1) exactly.
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[7], 0.0f);
    EXPECT_EQ(m.m[11], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

V3 ObjectToView(const ZELT_Entity* e, const ZELT_Entity* cam, V3 p) {
    return ViewRef(cam, WorldRef(e, p));
}

void SetPose(ZELT_Entity* e, std::initializer_list<int32_t> pivot, std::initializer_list<int32_t> pos,
             int32_t h, int32_t p, int32_t b) {
    std::copy(pivot.begin(), pivot.end(), e->Pivot);
    std::copy(pos.begin(), pos.end(), e->Position);
    e->Heading = h;
    e->Pitch = p;
    e->Bank = b;
}

// Links the entities into a scene list in the given order.
void Link(ZELT_Scene* scene, const std::vector<ZELT_Entity*>& order) {
    scene->FirstEntity = order.empty() ? nullptr : order[0];
    for (size_t i = 0; i < order.size(); ++i) order[i]->Next = i + 1 < order.size() ? order[i + 1] : nullptr;
}

bool SameMatrix(const ZELT_Matrix& a, const ZELT_Matrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST(MatrixBuilders, LayoutAndProductOrder) {
    ZELT_Matrix h, t;
    CreateHRotMatrix(&h, std::numbers::pi / 6);
    EXPECT_EQ(h.m[0], static_cast<float>(std::cos(std::numbers::pi / 6)));
    EXPECT_EQ(h.m[2], -static_cast<float>(std::sin(std::numbers::pi / 6)));
    EXPECT_EQ(h.m[8], static_cast<float>(std::sin(std::numbers::pi / 6)));
    CreateTranslationMatrix(&t, 5, 6, 7);
    // H * T rotates first, then translates: the rotation block stays, row 3 is the translation.
    ZELT_Matrix ht = h;
    MulMatrix(&ht, &t);
    EXPECT_EQ(ht.m[12], 5.0f);
    EXPECT_EQ(ht.m[13], 6.0f);
    EXPECT_EQ(ht.m[14], 7.0f);
    EXPECT_EQ(ht.m[0], h.m[0]);
    // T * H also rotates the translation.
    ZELT_Matrix th = t;
    MulMatrix(&th, &h);
    const V3 moved = Apply(th, {0, 0, 0});
    const V3 want = RotY({5, 6, 7}, std::numbers::pi / 6);
    EXPECT_NEAR(moved.x, want.x, 1e-5);
    EXPECT_NEAR(moved.z, want.z, 1e-5);
    // A zero angle gives +0 in the negated slots, so the product with it is an exact identity.
    ZELT_Matrix b;
    CreateBRotMatrix(&b, 0.0);
    EXPECT_FALSE(std::signbit(b.m[4]));
    ZELT_Matrix id;
    IdentityMatrix(&id);
    EXPECT_TRUE(SameMatrix(b, id));
}

TEST(EntityMatrix, HeadingNinetyAndCameraHeadingNinety) {
    ZELT_Scene scene{};
    ZELT_Entity obj{}, cam{};
    SetPose(&obj, {0, 0, 0}, {0, 0, 0}, 90 * kDeg, 0, 0);
    Link(&scene, {&obj});
    ZELT_CalcEntityTransMatrix(&obj);
    const V3 p = Apply(obj.Matrix, {0, 0, 1});
    EXPECT_NEAR(p.x, 1.0, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
    EXPECT_NEAR(p.z, 0.0, 1e-6);
    EXPECT_TRUE(obj.EntityFlags & ZELT_EF_MATRIXVALID);

    // A camera at the origin turned by 90 degrees sees the world point (-1, 0, 0) ahead.
    ZELT_Entity marker{};
    SetPose(&marker, {0, 0, 0}, {-1, 0, 0}, 0, 0, 0);
    Link(&scene, {&marker});
    cam.Heading = 90 * kDeg;
    ZELT_CalcTransMatrices(&scene, &cam);
    EXPECT_NEAR(marker.Matrix.m[12], 0.0, 1e-6);
    EXPECT_NEAR(marker.Matrix.m[13], 0.0, 1e-6);
    EXPECT_NEAR(marker.Matrix.m[14], 1.0, 1e-6);
}

TEST(EntityMatrix, PoseTableAgainstReference) {
    struct Case {
        const char* name;
        int32_t pivot[3], pos[3], h, p, b;
        int32_t cpos[3], ch, cp, cb;
    };
    const Case cases[] = {
        {"pure translation", {0, 0, 0}, {10, -20, 300}, 0, 0, 0, {0, 0, 0}, 0, 0, 0},
        {"pivot equals position", {7, 8, 9}, {7, 8, 9}, 0, 0, 0, {0, 0, 0}, 0, 0, 0},
        {"pivot differs", {7, 8, 9}, {1, 2, 3}, 0, 0, 0, {0, 0, 0}, 0, 0, 0},
        {"all angles", {5, -5, 20}, {100, 50, 800}, 30 * kDeg, -45 * kDeg, 10 * kDeg, {0, 0, 0}, 0, 0, 0},
        {"fractional angles", {0, 0, 0}, {0, 0, 500}, 12345678, -987654, 3333333, {0, 0, 0}, 0, 0, 0},
        {"moving camera", {1, 2, 3}, {-300, 40, 700}, 170 * kDeg, 20 * kDeg, -75 * kDeg,
         {50, -60, -200}, -33 * kDeg, 12 * kDeg, 95 * kDeg},
        {"negative angles", {0, 0, 0}, {0, 0, 0}, -400 * kDeg, -720 * kDeg, -1, {1, 1, 1}, 1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZELT_Scene scene{};
        ZELT_Entity e{}, cam{};
        std::copy(c.pivot, c.pivot + 3, e.Pivot);
        std::copy(c.pos, c.pos + 3, e.Position);
        e.Heading = c.h;
        e.Pitch = c.p;
        e.Bank = c.b;
        std::copy(c.cpos, c.cpos + 3, cam.Position);
        cam.Heading = c.ch;
        cam.Pitch = c.cp;
        cam.Bank = c.cb;
        cam.Pivot[0] = 999; // not used for the camera
        Link(&scene, {&e});
        ZELT_CalcTransMatrices(&scene, &cam);
        ExpectMatches(e.Matrix, ObjectToView, &e, &cam);
        // The camera keeps the view matrix alone.
        ZELT_Entity origin{};
        ExpectMatches(cam.Matrix, ObjectToView, &origin, &cam);
    }
    // Zero angles and pivot: the world matrix is exactly a translation.
    ZELT_Entity e{};
    SetPose(&e, {0, 0, 0}, {10, -20, 300}, 0, 0, 0);
    ZELT_CalcEntityTransMatrix(&e);
    ZELT_Matrix t;
    CreateTranslationMatrix(&t, 10, -20, 300);
    EXPECT_TRUE(SameMatrix(e.Matrix, t));
}

TEST(EntityMatrix, ThreeGenerationsInEveryListOrder) {
    ZELT_Entity grand{}, parent{}, child{}, cam{};
    SetPose(&grand, {10, 0, 0}, {0, 100, 1000}, 40 * kDeg, 0, 15 * kDeg);
    SetPose(&parent, {0, 5, 0}, {200, 0, 0}, -20 * kDeg, 30 * kDeg, 0);
    SetPose(&child, {0, 0, 3}, {0, 0, 50}, 5 * kDeg, -60 * kDeg, 100 * kDeg);
    parent.Parent = &grand;
    child.Parent = &parent;
    SetPose(&cam, {0, 0, 0}, {30, -40, -100}, 10 * kDeg, -5 * kDeg, 2 * kDeg);

    std::vector<ZELT_Entity*> order = {&child, &parent, &grand};
    std::sort(order.begin(), order.end());
    ZELT_Matrix first{};
    bool haveFirst = false;
    do {
        ZELT_Scene scene{};
        Link(&scene, order);
        ZELT_CalcTransMatrices(&scene, &cam);
        ExpectMatches(child.Matrix, ObjectToView, &child, &cam);
        ExpectMatches(parent.Matrix, ObjectToView, &parent, &cam);
        ExpectMatches(grand.Matrix, ObjectToView, &grand, &cam);
        // The place of a parent in the list changes nothing, not even the rounding.
        if (!haveFirst) {
            first = child.Matrix;
            haveFirst = true;
        }
        EXPECT_TRUE(SameMatrix(child.Matrix, first));
        EXPECT_EQ(child.Parent, &parent);
        EXPECT_EQ(parent.Parent, &grand);
        EXPECT_EQ(grand.Parent, nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(EntityMatrix, EveryFrameStartsAfresh) {
    ZELT_Scene scene{};
    ZELT_Entity a{}, b{}, cam{};
    SetPose(&a, {0, 0, 0}, {1, 2, 3}, 10 * kDeg, 0, 0);
    SetPose(&b, {0, 0, 0}, {4, 5, 6}, 0, 20 * kDeg, 0);
    b.Parent = &a;
    SetPose(&cam, {0, 0, 0}, {0, 0, -10}, 3 * kDeg, 0, 0);
    Link(&scene, {&b, &a});
    ZELT_CalcTransMatrices(&scene, &cam);
    const ZELT_Matrix first = b.Matrix;
    ZELT_CalcTransMatrices(&scene, &cam);
    EXPECT_TRUE(SameMatrix(b.Matrix, first));
    // A new pose is picked up on the next frame.
    a.Position[0] = 100;
    ZELT_CalcTransMatrices(&scene, &cam);
    ExpectMatches(b.Matrix, ObjectToView, &b, &cam);
}

TEST(EntityMatrix, LongChainsInAnyOrderUseNoStack) {
    // One chain of 100000 generations, shuffled through the list so that parents come both
    // before and after their children. Each link moves by one unit, so the sums are exact.
    constexpr int kCount = 100000;
    std::vector<ZELT_Entity> chain(kCount);
    for (int k = 0; k < kCount; ++k) {
        chain[k].Position[0] = 1;
        chain[k].Parent = k + 1 < kCount ? &chain[k + 1] : nullptr;
    }
    std::vector<ZELT_Entity*> order;
    for (auto& e : chain) order.push_back(&e);
    struct Layout {
        const char* name;
        int kind;
    };
    for (const Layout& layout : {Layout{"parents after", 0}, Layout{"shuffled", 1}}) {
        SCOPED_TRACE(layout.name);
        if (layout.kind == 1) std::shuffle(order.begin(), order.end(), std::mt19937(7));
        ZELT_Scene scene{};
        ZELT_Entity cam{};
        Link(&scene, order);
        ZELT_CalcTransMatrices(&scene, &cam);
        for (int k : {0, 1, 500, 77777, kCount - 1}) {
            EXPECT_EQ(chain[k].Matrix.m[12], static_cast<float>(kCount - k)) << k;
            EXPECT_EQ(chain[k].Parent, k + 1 < kCount ? &chain[k + 1] : nullptr);
        }
    }
}

TEST(EntityMatrix, ParentLoopsAreCut) {
    // A loop of parents (from a bad file) ends the walk: the entity whose parent would close
    // the loop is taken as having none, and every link is left as it was.
    ZELT_Entity a{}, b{}, c{}, self{};
    SetPose(&a, {0, 0, 0}, {1, 0, 0}, 0, 0, 0);
    SetPose(&b, {0, 0, 0}, {10, 0, 0}, 0, 0, 0);
    SetPose(&c, {0, 0, 0}, {100, 0, 0}, 0, 0, 0);
    SetPose(&self, {0, 0, 0}, {1000, 0, 0}, 0, 0, 0);
    a.Parent = &b; // a -> b -> c -> b
    b.Parent = &c;
    c.Parent = &b;
    self.Parent = &self;
    ZELT_Scene scene{};
    Link(&scene, {&a, &b, &c, &self});
    ZELT_CalcTransMatrices(&scene, nullptr);
    // Walking up from a, b is the first entity met twice, so c (whose parent is b) is cut.
    EXPECT_EQ(c.Matrix.m[12], 100.0f);
    EXPECT_EQ(b.Matrix.m[12], 110.0f);
    EXPECT_EQ(a.Matrix.m[12], 111.0f);
    EXPECT_EQ(self.Matrix.m[12], 1000.0f);
    EXPECT_EQ(a.Parent, &b);
    EXPECT_EQ(b.Parent, &c);
    EXPECT_EQ(c.Parent, &b);
    EXPECT_EQ(self.Parent, &self);
}
