// Posing entities and scenes from key frames, morph sequences, recording keys and the key queries.
#include "zelt/animation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Channels = std::array<int32_t, 6>; // x, y, z, heading, pitch, bank

struct KeyDef {
    uint32_t time;
    Channels v;
    uint32_t flags = 0;
    float tension = 0, continuity = 0, bias = 0;
};

// An entity whose key list lives in the vector.
struct Track {
    std::vector<ZELT_KeyFrame> keys;
    ZELT_Entity entity{};

    explicit Track(const std::vector<KeyDef>& defs) : keys(defs.size()) {
        for (size_t i = 0; i < defs.size(); ++i) {
            ZELT_KeyFrame& k = keys[i];
            k = ZELT_KeyFrame{};
            k.Time = defs[i].time;
            k.Position[0] = defs[i].v[0];
            k.Position[1] = defs[i].v[1];
            k.Position[2] = defs[i].v[2];
            k.Heading = defs[i].v[3];
            k.Pitch = defs[i].v[4];
            k.Bank = defs[i].v[5];
            k.KeyFlags = defs[i].flags;
            k.Tension = defs[i].tension;
            k.Continuity = defs[i].continuity;
            k.Bias = defs[i].bias;
            k.Next = i + 1 < defs.size() ? &keys[i + 1] : nullptr;
        }
        entity.Type = ZELT_OBJECT;
        entity.KeyFrames = keys.empty() ? nullptr : keys.data();
        entity.KeyFrameCount = static_cast<uint32_t>(keys.size());
    }

    Channels At(uint32_t t) {
        ZELT_SetEntityFrame(&entity, t);
        return Pose(entity);
    }
    static Channels Pose(const ZELT_Entity& e) {
        return {e.Position[0], e.Position[1], e.Position[2], e.Heading, e.Pitch, e.Bank};
    }
};

Channels Same(int32_t x) {
    return {x, x, x, x, x, x};
}

// Values of a key in every channel, different per channel.
Channels Spread(int32_t x) {
    return {x, -x, 2 * x, x / 3, -2 * x, x + 7};
}

// Six independent random channel values in [-range, range].
Channels RandomChannels(std::mt19937& rng, int32_t range) {
    std::uniform_int_distribution<int32_t> d(-range, range);
    return {d(rng), d(rng), d(rng), d(rng), d(rng), d(rng)};
}

} // namespace

TEST(EntityFrame, LinearSegmentsAndHeldEnds) {
    const uint32_t L = ZELT_KF_LINEAR;
    struct Case {
        const char* what;
        std::vector<KeyDef> keys;
        uint32_t t;
        int32_t x;
    };
    const Case cases[] = {
        {"a quarter of the way", {{0, Same(0), L}, {100, Same(1000), L}}, 25, 250},
        {"on the last key", {{0, Same(0), L}, {100, Same(1000), L}}, 100, 1000},
        {"past the last key", {{0, Same(0), L}, {100, Same(1000), L}}, 150, 1000},
        {"before the first key", {{10, Same(-40), L}, {20, Same(1000), L}}, 5, -40},
        {"a truncated fraction", {{0, Same(0), L}, {3, Same(-1000), L}}, 1, -333},
        // The difference is taken modulo 2^32: the short way across the 32-bit wrap.
        {"across the 32-bit wrap",
         {{0, Same(INT32_MAX - 100), L}, {2, Same(INT32_MIN + 100), L}},
         1,
         INT32_MAX},
        {"spans of large times",
         {{4000000000u, Same(0), L}, {4000000400u, Same(400), L}},
         4000000100u,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track track(c.keys);
        EXPECT_EQ(track.At(c.t), Same(c.x));
    }
}

TEST(EntityFrame, TwoSplineKeysFormAPlainHermiteSegment) {
    // Without neighbours both tangents are d, so at s = 0.5 the offset is exactly d / 2,
    // truncated toward zero (odd differences of either sign).
    Track track({{1000, Spread(-300)}, {3000, Spread(701)}});
    const Channels a = Spread(-300), b = Spread(701), got = track.At(2000);
    for (int c = 0; c < 6; ++c) {
        const int32_t d = b[c] - a[c];
        EXPECT_EQ(got[c], a[c] + d / 2) << "channel " << c; // C++ division truncates
    }
    EXPECT_EQ(track.At(999), a);
    EXPECT_EQ(track.At(3000), b);
}

TEST(EntityFrame, HiddenKeysClearTheActiveBitOnlyWhileTheyRule) {
    Track track({{100, Same(0), ZELT_KF_HIDDEN}, {200, Same(50)}, {300, Same(90), ZELT_KF_HIDDEN}});
    const uint32_t other = ZELT_EF_MATRIXVALID | 0x5;
    track.entity.EntityFlags = ZELT_EF_ACTIVE | other;
    track.entity.Pivot[1] = 77;
    ZELT_Entity parent{};
    track.entity.Parent = &parent;
    struct Case {
        uint32_t t;
        bool active;
    };
    for (const Case c : {Case{50, false}, Case{100, false}, Case{199, false}, Case{200, true},
                         Case{299, true}, Case{300, false}, Case{5000, false}}) {
        SCOPED_TRACE(c.t);
        ZELT_SetEntityFrame(&track.entity, c.t);
        EXPECT_EQ((track.entity.EntityFlags & ZELT_EF_ACTIVE) != 0, c.active);
        EXPECT_EQ(track.entity.EntityFlags & ~ZELT_EF_ACTIVE, other);
    }
    // Fields outside the pose stay as they were.
    EXPECT_EQ(track.entity.Pivot[1], 77);
    EXPECT_EQ(track.entity.Parent, &parent);

    // An entity without keys is not touched.
    Track empty({});
    empty.entity.Position[0] = 12;
    empty.entity.EntityFlags = 0;
    ZELT_SetEntityFrame(&empty.entity, 100);
    EXPECT_EQ(empty.entity.Position[0], 12);
    EXPECT_EQ(empty.entity.EntityFlags, 0u);
    ZELT_SetEntityFrame(nullptr, 100);
}

// Standard uniform Catmull-Rom spline through p0..p3, segment p1..p2, in its polynomial form.
static double CatmullRom(double p0, double p1, double p2, double p3, double s) {
    return 0.5 * (2 * p1 + (-p0 + p2) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s * s +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * s * s * s);
}

TEST(EntityFrame, NeutralSplineOnEvenKeysIsCatmullRom) {
    std::mt19937 rng(1234);
    constexpr uint32_t kStart = 5000, kSpan = 1000;
    std::vector<KeyDef> defs;
    for (uint32_t i = 0; i < 8; ++i)
        defs.push_back({kStart + i * kSpan, RandomChannels(rng, 20000)});
    Track track(defs);
    // Interior segments: both neighbours exist.
    for (size_t seg = 1; seg + 2 < defs.size(); ++seg) {
        for (uint32_t j = 0; j < kSpan; j += 37) {
            const uint32_t t = defs[seg].time + j;
            const double s = static_cast<double>(j) / kSpan;
            const Channels got = track.At(t);
            for (int c = 0; c < 6; ++c) {
                const double want = CatmullRom(defs[seg - 1].v[c], defs[seg].v[c],
                                               defs[seg + 1].v[c], defs[seg + 2].v[c], s);
                // Truncation costs less than one unit; single precision a little more.
                EXPECT_NEAR(got[c], want, 1.05) << "t " << t << " channel " << c;
            }
        }
    }
}

TEST(EntityFrame, NeutralSplineKeepsSteadyMotionOnUnevenKeys) {
    // Keys on a straight line in time, unevenly spaced: with the tangents scaled to the key
    // spacing the curve is that line, with no surge or stall at the keys.
    const uint32_t times[] = {0, 400, 500, 2500, 2600, 6000, 9000};
    const Channels rate = {3, -7, 11, 1, -2, 5}; // units per tick, per channel
    std::vector<KeyDef> defs;
    for (uint32_t t : times) {
        Channels v;
        for (int c = 0; c < 6; ++c) v[c] = rate[c] * static_cast<int32_t>(t) - 1000;
        defs.push_back({t, v});
    }
    Track track(defs);
    for (uint32_t t = 0; t <= 9000; t += 13) {
        const Channels got = track.At(t);
        for (int c = 0; c < 6; ++c)
            EXPECT_NEAR(got[c], rate[c] * static_cast<double>(t) - 1000, 1.05)
                << "t " << t << " channel " << c;
    }
}

// Kochanek-Bartels segment from p1 to p2 in the textbook form: source and destination tangents
// with the spacing adjustment 2·T12 / (T01 + T12) and 2·T12 / (T12 + T23), and the cubic Hermite
// basis on the end points.
struct TCB {
    double t, c, b;
};
static double KochanekBartels(const double p[4], const double time[4], TCB k1, TCB k2, double s) {
    const double t01 = time[1] - time[0], t12 = time[2] - time[1], t23 = time[3] - time[2];
    const double source = ((1 - k1.t) * (1 + k1.c) * (1 + k1.b) / 2 * (p[1] - p[0]) +
                           (1 - k1.t) * (1 - k1.c) * (1 - k1.b) / 2 * (p[2] - p[1])) *
                          (2 * t12 / (t01 + t12));
    const double dest = ((1 - k2.t) * (1 - k2.c) * (1 + k2.b) / 2 * (p[2] - p[1]) +
                         (1 - k2.t) * (1 + k2.c) * (1 - k2.b) / 2 * (p[3] - p[2])) *
                        (2 * t12 / (t12 + t23));
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p[1] + (-2 * s3 + 3 * s2) * p[2] + (s3 - 2 * s2 + s) * source +
           (s3 - s2) * dest;
}

TEST(EntityFrame, SplineMatchesTheKochanekBartelsReference) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> param(-1.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> gap(200, 3000);
    std::vector<KeyDef> defs;
    uint32_t time = 1000;
    for (int i = 0; i < 10; ++i) {
        defs.push_back({time, RandomChannels(rng, 20000), 0, param(rng), param(rng), param(rng)});
        time += gap(rng);
    }
    // Single parameters at their limits, so that a misplaced sign in any weight shows.
    defs[2].bias = 1.0f;
    defs[3].continuity = -1.0f;
    defs[4].tension = -1.0f;
    defs[5].bias = -1.0f;
    defs[6].continuity = 1.0f;
    Track track(defs);
    for (size_t seg = 1; seg + 2 < defs.size(); ++seg) {
        const KeyDef& a = defs[seg];
        const KeyDef& b = defs[seg + 1];
        const double times[4] = {double(defs[seg - 1].time), double(a.time), double(b.time),
                                 double(defs[seg + 2].time)};
        const TCB ka{a.tension, a.continuity, a.bias}, kb{b.tension, b.continuity, b.bias};
        for (uint32_t t = a.time; t < b.time; t += 41) {
            const Channels got = track.At(t);
            for (int c = 0; c < 6; ++c) {
                const double p[4] = {double(defs[seg - 1].v[c]), double(a.v[c]), double(b.v[c]),
                                     double(defs[seg + 2].v[c])};
                const double s = double(t - a.time) / (b.time - a.time);
                EXPECT_NEAR(got[c], KochanekBartels(p, times, ka, kb, s), 1.1)
                    << "segment " << seg << " t " << t << " channel " << c;
            }
        }
    }
}

TEST(EntityFrame, FullTensionGivesZeroTangents) {
    // Tension 1 zeroes every weight, whatever continuity and bias say: each segment eases out of
    // one key and into the next along 3s^2 - 2s^3, unaffected by the neighbours or the spacing.
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> param(-1.0f, 1.0f);
    std::vector<KeyDef> defs;
    uint32_t time = 0;
    for (int i = 0; i < 6; ++i) {
        defs.push_back({time, RandomChannels(rng, 30000), 0, 1.0f, param(rng), param(rng)});
        time += 300 + 700 * static_cast<uint32_t>(i % 3);
    }
    Track track(defs);
    for (size_t seg = 0; seg + 1 < defs.size(); ++seg) {
        const uint32_t span = defs[seg + 1].time - defs[seg].time;
        for (uint32_t j = 0; j < span; j += 29) {
            const double s = static_cast<double>(j) / span;
            const Channels got = track.At(defs[seg].time + j);
            for (int c = 0; c < 6; ++c) {
                const double a = defs[seg].v[c], d = defs[seg + 1].v[c] - a;
                EXPECT_NEAR(got[c], a + d * (3 * s * s - 2 * s * s * s), 1.05)
                    << "segment " << seg << " s " << s << " channel " << c;
            }
        }
    }
}

TEST(EntityFrame, CurvePassesThroughEveryKey) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> param(-1.0f, 1.0f);
    std::uniform_int_distribution<uint32_t> gap(1, 5000);
    std::vector<KeyDef> defs;
    uint32_t time = 123;
    for (int i = 0; i < 12; ++i) {
        defs.push_back({time, RandomChannels(rng, 1000000), i % 4 == 1 ? ZELT_KF_LINEAR : 0u,
                        param(rng), param(rng), param(rng)});
        time += gap(rng);
    }
    Track track(defs);
    for (const KeyDef& k : defs) EXPECT_EQ(track.At(k.time), k.v) << "key at " << k.time;
}

TEST(EntityFrame, ExtremeSplineParametersStayInRange) {
    // A curve thrown far outside the 32-bit range saturates rather than converting an
    // out-of-range float; NaN parameters leave the earlier key's value.
    const float nan = std::nanf("");
    Track wild({{0, Same(0)},
                {10, Same(INT32_MAX), 0, -1e30f, 0, 0},
                {20, Same(INT32_MIN)},
                {30, Same(5), 0, nan, nan, nan},
                {40, Same(9)}});
    for (uint32_t t = 0; t <= 40; ++t) wild.At(t);
    EXPECT_EQ(wild.At(5), Same(INT32_MIN)); // the incoming tangent overflows to -infinity
    EXPECT_EQ(wild.At(35), Same(5));
}

namespace {

// A morph object with `frames` vertex sets of two vertices and one face.
struct Morph {
    std::vector<std::array<ZELT_Vertex, 3>> sets;
    std::vector<ZELT_Vertex*> table;
    ZELT_Face face{};
    uint32_t indices[3] = {2, 0, 1};
    ZELT_Entity entity{};

    explicit Morph(uint32_t frames) : sets(frames), table(frames) {
        for (uint32_t f = 0; f < frames; ++f) table[f] = sets[f].data();
        entity.Type = ZELT_MORPHOBJECT;
        entity.MorphFrameCount = frames;
        entity.MorphVertices = table.data();
        entity.VertexCount = 3;
        entity.FaceCount = 1;
        entity.Faces = &face;
        entity.FaceIndices = indices;
        face.Owner = &entity;
        ZELT_SetMorphObjectSequence(&entity, 0);
    }
};

} // namespace

TEST(SceneFrame, MorphSequencesCountFromTmpSeqTime) {
    Morph morph(3);
    uint32_t seq[] = {2, 0, 1};
    morph.entity.SeqTable = seq;
    morph.entity.SeqLength = 3;
    morph.entity.SeqStep = 100;
    ZELT_Scene scene{};
    scene.FirstEntity = &morph.entity;
    const uint32_t saved = tmpSeqTime;
    tmpSeqTime = 1000;

    struct Case {
        uint32_t t, frame;
    };
    for (const Case c : {Case{1000, 2}, Case{1099, 2}, Case{1100, 0}, Case{1250, 1}, Case{1300, 2},
                         Case{1000 + 3 * 100 * 7 + 150, 0}}) {
        SCOPED_TRACE(c.t);
        ZELT_SetSceneFrame(&scene, c.t);
        EXPECT_EQ(morph.entity.MorphFrame, c.frame);
        EXPECT_EQ(morph.entity.Vertices, morph.table[c.frame]);
        EXPECT_EQ(morph.face.Corner[0], morph.table[c.frame] + 2);
    }

    // A sequence that cannot advance holds morph frame 0.
    morph.entity.SeqStep = 0;
    ZELT_SetSceneFrame(&scene, 1300);
    EXPECT_EQ(morph.entity.MorphFrame, 0u);
    morph.entity.SeqStep = 100;
    ZELT_SetSceneFrame(&scene, 1300);
    ASSERT_EQ(morph.entity.MorphFrame, 2u);
    morph.entity.SeqLength = 0;
    ZELT_SetSceneFrame(&scene, 1300);
    EXPECT_EQ(morph.entity.MorphFrame, 0u);

    // Without a table the program chooses the frame itself.
    morph.entity.SeqTable = nullptr;
    ZELT_SetMorphObjectSequence(&morph.entity, 1);
    ZELT_SetSceneFrame(&scene, 1300);
    EXPECT_EQ(morph.entity.MorphFrame, 1u);
    tmpSeqTime = saved;
}

TEST(SceneFrame, PosesEveryEntityAndTheCamera) {
    const uint32_t L = ZELT_KF_LINEAR;
    Track a({{0, Same(0), L}, {100, Same(100), L}});
    Track b({{50, Same(10), L}, {150, Same(-90), L}});
    Track cam({{0, Same(1000), L}, {200, Same(3000), L}});
    a.entity.Next = &b.entity;
    cam.entity.Type = ZELT_CAMERA;
    ZELT_Scene scene{};
    scene.FirstEntity = &a.entity;
    scene.EntityCount = 2;
    scene.Camera = &cam.entity;
    ZELT_SetSceneFrame(&scene, 100);
    EXPECT_EQ(Track::Pose(a.entity), Same(100));
    EXPECT_EQ(Track::Pose(b.entity), Same(-40));
    EXPECT_EQ(Track::Pose(cam.entity), Same(2000));
    ZELT_SetSceneFrame(nullptr, 100);
    scene.Camera = nullptr;
    ZELT_SetSceneFrame(&scene, 0);
    EXPECT_EQ(Track::Pose(a.entity), Same(0));
}

namespace {

void FreeKeys(ZELT_Entity& e) {
    for (ZELT_KeyFrame* k = e.KeyFrames; k;) {
        ZELT_KeyFrame* next = k->Next;
        ZELT_FreeVec(k);
        k = next;
    }
    e.KeyFrames = nullptr;
    e.KeyFrameCount = 0;
}

std::vector<uint32_t> Times(const ZELT_Entity& e) {
    std::vector<uint32_t> out;
    for (const ZELT_KeyFrame* k = e.KeyFrames; k; k = k->Next) out.push_back(k->Time);
    return out;
}

} // namespace

TEST(AddKeyFrame, RecordsPosesInTimeOrder) {
    const uint64_t live = ZELT_AllocLiveBlocks();
    ZELT_Entity e{};
    e.EntityFlags = ZELT_EF_ACTIVE;
    e.Position[0] = 5;
    e.Bank = -7;
    EXPECT_EQ(ZELT_AddKeyFrame(&e, 200), 1);
    e.Position[0] = 6;
    e.EntityFlags = 0;
    EXPECT_EQ(ZELT_AddKeyFrame(&e, 200), 0); // same time: the key is overwritten
    EXPECT_EQ(e.KeyFrameCount, 1u);
    ASSERT_EQ(Times(e), std::vector<uint32_t>{200});
    EXPECT_EQ(e.KeyFrames->Position[0], 6);
    EXPECT_EQ(e.KeyFrames->Bank, -7);
    EXPECT_EQ(e.KeyFrames->KeyFlags, ZELT_KF_HIDDEN);
    EXPECT_EQ(e.KeyFrames->Tension, 0.0f);

    // Overwriting keeps the spline parameters and the linear bit; the hidden bit follows the
    // entity.
    e.KeyFrames->Tension = 0.5f;
    e.KeyFrames->KeyFlags |= ZELT_KF_LINEAR;
    e.EntityFlags = ZELT_EF_ACTIVE;
    EXPECT_EQ(ZELT_AddKeyFrame(&e, 200), 0);
    EXPECT_EQ(e.KeyFrames->KeyFlags, ZELT_KF_LINEAR);
    EXPECT_EQ(e.KeyFrames->Tension, 0.5f);

    EXPECT_EQ(ZELT_AddKeyFrame(&e, 100), 1);
    EXPECT_EQ(ZELT_AddKeyFrame(&e, 300), 1);
    EXPECT_EQ(ZELT_AddKeyFrame(&e, 250), 1);
    EXPECT_EQ(Times(e), (std::vector<uint32_t>{100, 200, 250, 300}));
    EXPECT_EQ(e.KeyFrameCount, 4u);

    // A recorded pose is what posing at that time gives back.
    e.Position[0] = 0;
    e.Bank = 0;
    ZELT_SetEntityFrame(&e, 250);
    EXPECT_EQ(e.Position[0], 6);
    EXPECT_EQ(e.Bank, -7);

    // Out of memory: -1 and the list as it was.
    ZELT_AllocFailAfter(1);
    EXPECT_EQ(ZELT_AddKeyFrame(&e, 50), -1);
    ZELT_AllocFailAfter(0);
    EXPECT_EQ(Times(e), (std::vector<uint32_t>{100, 200, 250, 300}));
    EXPECT_EQ(e.KeyFrameCount, 4u);
    EXPECT_EQ(ZELT_AddKeyFrame(nullptr, 50), -1);

    FreeKeys(e);
    EXPECT_EQ(ZELT_AllocLiveBlocks(), live);
}

TEST(KeyQueries, EntityNeighbours) {
    Track track({{100, Same(0)}, {200, Same(0)}, {300, Same(0)}});
    ZELT_KeyFrame* k = track.keys.data();
    ZELT_Entity* e = &track.entity;
    EXPECT_EQ(ZELT_GetFirstEntityKeyFrame(e), &k[0]);
    EXPECT_EQ(ZELT_GetLastEntityKeyFrame(e), &k[2]);
    struct Case {
        uint32_t t;
        int next, previous;
    };
    for (const Case c :
         {Case{0, 0, 0}, Case{100, 1, 0}, Case{150, 1, 0}, Case{200, 2, 0}, Case{201, 2, 1},
          Case{300, 2, 1}, Case{301, 2, 2}, Case{UINT32_MAX, 2, 2}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(ZELT_GetNextEntityKeyFrame(e, c.t), &k[c.next]);
        EXPECT_EQ(ZELT_GetPreviousEntityKeyFrame(e, c.t), &k[c.previous]);
    }
    Track empty({});
    for (ZELT_Entity* none : {&empty.entity, static_cast<ZELT_Entity*>(nullptr)}) {
        EXPECT_EQ(ZELT_GetFirstEntityKeyFrame(none), nullptr);
        EXPECT_EQ(ZELT_GetLastEntityKeyFrame(none), nullptr);
        EXPECT_EQ(ZELT_GetNextEntityKeyFrame(none, 5), nullptr);
        EXPECT_EQ(ZELT_GetPreviousEntityKeyFrame(none, 5), nullptr);
    }
}

TEST(KeyQueries, SceneRangeTakesTheFirstFoundOnTies) {
    Track e1({{300, Same(0)}, {900, Same(0)}});
    Track e2({}); // no keys
    Track e3({{100, Same(0)}, {400, Same(0)}});
    Track e4({{100, Same(0)}, {900, Same(0)}});
    Track cam({{100, Same(0)}, {900, Same(0)}});
    e1.entity.Next = &e2.entity;
    e2.entity.Next = &e3.entity;
    e3.entity.Next = &e4.entity;
    ZELT_Scene scene{};
    scene.FirstEntity = &e1.entity;
    scene.Camera = &cam.entity;
    EXPECT_EQ(ZELT_GetFirstSceneKeyFrame(&scene), &e3.keys[0]);
    EXPECT_EQ(ZELT_GetLastSceneKeyFrame(&scene), &e1.keys[1]);

    // The camera is looked at last and wins only outright.
    cam.keys[0].Time = 99;
    cam.keys[1].Time = 901;
    EXPECT_EQ(ZELT_GetFirstSceneKeyFrame(&scene), &cam.keys[0]);
    EXPECT_EQ(ZELT_GetLastSceneKeyFrame(&scene), &cam.keys[1]);

    Track none({});
    ZELT_Scene bare{};
    bare.FirstEntity = &none.entity;
    EXPECT_EQ(ZELT_GetFirstSceneKeyFrame(&bare), nullptr);
    EXPECT_EQ(ZELT_GetLastSceneKeyFrame(&bare), nullptr);
    EXPECT_EQ(ZELT_GetFirstSceneKeyFrame(nullptr), nullptr);
    EXPECT_EQ(ZELT_GetLastSceneKeyFrame(nullptr), nullptr);
}
