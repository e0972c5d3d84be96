// Posing entities and scenes from their key frames, and stepping morph sequences.
#include "zelt/animation.h"

#include <cstdint>

uint32_t tmpSeqTime = 0;

namespace {

constexpr int kChannels = 6; // x, y, z, heading, pitch, bank

void KeyChannels(const ZELT_KeyFrame* k, int32_t v[kChannels]) {
    v[0] = k->Position[0];
    v[1] = k->Position[1];
    v[2] = k->Position[2];
    v[3] = k->Heading;
    v[4] = k->Pitch;
    v[5] = k->Bank;
}

void SetChannels(ZELT_Entity* e, const int32_t v[kChannels]) {
    e->Position[0] = v[0];
    e->Position[1] = v[1];
    e->Position[2] = v[2];
    e->Heading = v[3];
    e->Pitch = v[4];
    e->Bank = v[5];
}

// The ruling key decides whether the entity is shown.
void SetActive(ZELT_Entity* e, const ZELT_KeyFrame* k) {
    if (k->KeyFlags & ZELT_KF_HIDDEN)
        e->EntityFlags &= ~ZELT_EF_ACTIVE;
    else
        e->EntityFlags |= ZELT_EF_ACTIVE;
}

void HoldKey(ZELT_Entity* e, const ZELT_KeyFrame* k) {
    int32_t v[kChannels];
    KeyChannels(k, v);
    SetChannels(e, v);
    SetActive(e, k);
}

// Channel values and time stamps wrap modulo 2^32; their differences are read as signed 32-bit
// (values) or unsigned 32-bit (time spans) numbers.
int32_t Diff(int32_t to, int32_t from) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}
int32_t Add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
float Span(uint32_t from, uint32_t to) {
    return static_cast<float>(to - from);
}

// Truncation toward zero. A curve thrown far out by extreme spline parameters saturates instead
// of leaving the 32-bit range, and a NaN (spline parameters that are not numbers) adds nothing.
int32_t Trunc(float f) {
    if (!(f == f)) return 0;
    if (f >= 2147483648.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// Segment from key a to key b at fraction s, with the neighbours p (before a) and n (after b)
// where they exist.
void Interpolate(ZELT_Entity* e, const ZELT_KeyFrame* p, const ZELT_KeyFrame* a,
                 const ZELT_KeyFrame* b, const ZELT_KeyFrame* n, float s) {
    int32_t va[kChannels], vb[kChannels], out[kChannels];
    KeyChannels(a, va);
    KeyChannels(b, vb);

    if (a->KeyFlags & ZELT_KF_LINEAR) {
        for (int c = 0; c < kChannels; ++c)
            out[c] = Add(va[c], Trunc(static_cast<float>(Diff(vb[c], va[c])) * s));
        SetChannels(e, out);
        return;
    }

    const float w1 = (1.0f - a->Tension) * (1.0f + a->Continuity) * (1.0f + a->Bias);
    const float w2 = (1.0f - a->Tension) * (1.0f - a->Continuity) * (1.0f - a->Bias);
    const float w3 = (1.0f - b->Tension) * (1.0f - b->Continuity) * (1.0f + b->Bias);
    const float w4 = (1.0f - b->Tension) * (1.0f + b->Continuity) * (1.0f - b->Bias);

    // Tangents are scaled by the share of the segment in the span to the neighbour. A neighbour
    // at the same time as the far end (possible only in a list out of time order) is ignored.
    const float spanAB = Span(a->Time, b->Time);
    if (p && b->Time == p->Time) p = nullptr;
    if (n && n->Time == a->Time) n = nullptr;
    const float ratioP = p ? spanAB / Span(p->Time, b->Time) : 0.0f;
    const float ratioN = n ? spanAB / Span(a->Time, n->Time) : 0.0f;
    int32_t vp[kChannels] = {}, vn[kChannels] = {};
    if (p) KeyChannels(p, vp);
    if (n) KeyChannels(n, vn);

    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h1 = 3.0f * s2 - 2.0f * s3;
    const float h2 = s3 - 2.0f * s2 + s;
    const float h3 = s3 - s2;

    for (int c = 0; c < kChannels; ++c) {
        const float d = static_cast<float>(Diff(vb[c], va[c]));
        const float ta = p ? (w1 * static_cast<float>(Diff(va[c], vp[c])) + w2 * d) * ratioP
                           : (w1 + w2) * 0.5f * d;
        const float tb = n ? (w3 * d + w4 * static_cast<float>(Diff(vn[c], vb[c]))) * ratioN
                           : (w3 + w4) * 0.5f * d;
        out[c] = Add(va[c], Trunc(d * h1 + ta * h2 + tb * h3));
    }
    SetChannels(e, out);
}

// Morph frame the sequence shows at time t. A sequence without a step or without entries cannot
// advance: it holds morph frame 0.
uint32_t SequenceFrame(const ZELT_Entity* e, uint32_t t) {
    if (e->SeqStep == 0 || e->SeqLength == 0) return 0;
    return e->SeqTable[((t - tmpSeqTime) / e->SeqStep) % e->SeqLength];
}

} // namespace

void ZELT_SetEntityFrame(ZELT_Entity* entity, uint32_t t) {
    if (!entity || !entity->KeyFrames) return;

    // a: last key at or before t; b: the key after it; p: the key before a.
    const ZELT_KeyFrame* p = nullptr;
    const ZELT_KeyFrame* a = nullptr;
    const ZELT_KeyFrame* b = entity->KeyFrames;
    while (b && b->Time <= t) {
        p = a;
        a = b;
        b = b->Next;
    }
    if (!a) {
        HoldKey(entity, b); // before the first key
        return;
    }
    if (!b || a->Time == t) {
        HoldKey(entity, a); // on a key, or past the last one
        return;
    }
    SetActive(entity, a);
    Interpolate(entity, p, a, b, b->Next, Span(a->Time, t) / Span(a->Time, b->Time));
}

void ZELT_SetSceneFrame(ZELT_Scene* scene, uint32_t t) {
    if (!scene) return;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        ZELT_SetEntityFrame(e, t);
        if (e->Type == ZELT_MORPHOBJECT && e->SeqTable)
            ZELT_SetMorphObjectSequence(e, SequenceFrame(e, t));
    }
    ZELT_SetEntityFrame(scene->Camera, t);
}
