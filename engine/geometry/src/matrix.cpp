// Matrix builders and the per-frame entity matrices.
#include "zelt/matrix.h"

#include <cmath>
#include <numbers>

void IdentityMatrix(ZELT_Matrix* m) {
    for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MulMatrix(ZELT_Matrix* a, const ZELT_Matrix* b) {
    // Each element is summed in float, k = 0..3 in order, so results are reproducible bit for
    // bit; the product goes to a temporary first, which also makes a == b harmless.
    ZELT_Matrix p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float s = a->m[4 * r] * b->m[c];
            s += a->m[4 * r + 1] * b->m[4 + c];
            s += a->m[4 * r + 2] * b->m[8 + c];
            s += a->m[4 * r + 3] * b->m[12 + c];
            p.m[4 * r + c] = s;
        }
    }
    *a = p;
}

// The negative entries are 0 - sin rather than -sin, so a zero sine stays +0.
void CreateHRotMatrix(ZELT_Matrix* m, double angle) {
    IdentityMatrix(m);
    const double s = std::sin(angle), c = std::cos(angle);
    m->m[0] = static_cast<float>(c);
    m->m[2] = static_cast<float>(0.0 - s);
    m->m[8] = static_cast<float>(s);
    m->m[10] = static_cast<float>(c);
}

void CreatePRotMatrix(ZELT_Matrix* m, double angle) {
    IdentityMatrix(m);
    const double s = std::sin(angle), c = std::cos(angle);
    m->m[5] = static_cast<float>(c);
    m->m[6] = static_cast<float>(s);
    m->m[9] = static_cast<float>(0.0 - s);
    m->m[10] = static_cast<float>(c);
}

void CreateBRotMatrix(ZELT_Matrix* m, double angle) {
    IdentityMatrix(m);
    const double s = std::sin(angle), c = std::cos(angle);
    m->m[0] = static_cast<float>(c);
    m->m[1] = static_cast<float>(s);
    m->m[4] = static_cast<float>(0.0 - s);
    m->m[5] = static_cast<float>(c);
}

void CreateTranslationMatrix(ZELT_Matrix* m, float x, float y, float z) {
    IdentityMatrix(m);
    m->m[12] = x;
    m->m[13] = y;
    m->m[14] = z;
}

namespace {

// 16.16 degrees to radians, in this order: / 65536, * pi, / 180.
double Radians(double angle) { return angle / 65536.0 * std::numbers::pi / 180.0; }

// Negation happens in floating point, so the most negative integer negates without overflow.
float Neg(int32_t v) { return -static_cast<float>(v); }
double NegD(int32_t v) { return -static_cast<double>(v); }

bool Pending(const ZELT_Entity* e) { return e && !(e->EntityFlags & ZELT_EF_MATRIXVALID); }

// Local matrix of `e`, times its parent's finished matrix when it has a parent.
void ComputeEntity(ZELT_Entity* e) {
    ZELT_Matrix m, r;
    CreateTranslationMatrix(&m, Neg(e->Pivot[0]), Neg(e->Pivot[1]), Neg(e->Pivot[2]));
    CreateBRotMatrix(&r, Radians(NegD(e->Bank)));
    MulMatrix(&m, &r);
    CreatePRotMatrix(&r, Radians(NegD(e->Pitch)));
    MulMatrix(&m, &r);
    CreateHRotMatrix(&r, Radians(e->Heading));
    MulMatrix(&m, &r);
    CreateTranslationMatrix(&r, static_cast<float>(e->Position[0]),
                            static_cast<float>(e->Position[1]),
                            static_cast<float>(e->Position[2]));
    MulMatrix(&m, &r);
    if (e->Parent) MulMatrix(&m, &e->Parent->Matrix);
    e->Matrix = m;
    e->EntityFlags |= ZELT_EF_MATRIXVALID;
}

// When the chain of pending parents from `e` runs into a loop, the entity of the loop whose
// parent is the first entity met twice; otherwise null. Floyd's cycle search, no memory.
ZELT_Entity* LoopCut(ZELT_Entity* e) {
    ZELT_Entity* slow = e;
    ZELT_Entity* fast = e;
    for (;;) {
        for (int step = 0; step < 2; ++step) {
            if (!Pending(fast->Parent)) return nullptr;
            fast = fast->Parent;
        }
        slow = slow->Parent;
        if (slow == fast) break;
    }
    slow = e;
    while (slow != fast) {
        slow = slow->Parent;
        fast = fast->Parent;
    }
    ZELT_Entity* cut = slow;
    while (cut->Parent != slow) cut = cut->Parent;
    return cut;
}

// Computes `e` after all of its pending ancestors. The way up reverses the Parent links so
// that the way down needs no stack; every link is restored as the walk comes back down.
void ComputeWithAncestors(ZELT_Entity* e) {
    ZELT_Entity* cut = LoopCut(e);
    ZELT_Entity* cutParent = nullptr;
    if (cut) {
        cutParent = cut->Parent;
        cut->Parent = nullptr;
    }

    ZELT_Entity* below = nullptr;
    ZELT_Entity* cur = e;
    while (Pending(cur->Parent)) {
        ZELT_Entity* up = cur->Parent;
        cur->Parent = below;
        below = cur;
        cur = up;
    }
    for (;;) {
        ComputeEntity(cur); // its Parent is intact: null or finished
        if (!below) break;
        ZELT_Entity* next = below->Parent;
        below->Parent = cur;
        cur = below;
        below = next;
    }

    if (cut) cut->Parent = cutParent;
}

} // namespace

void ZELT_CalcEntityTransMatrix(ZELT_Entity* entity) {
    for (ZELT_Entity* e = entity; e; e = e->Next) {
        if (Pending(e)) ComputeWithAncestors(e);
    }
}

void ZELT_CalcTransMatrices(ZELT_Scene* scene, ZELT_Entity* camera) {
    if (!scene) return;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) e->EntityFlags &= ~ZELT_EF_MATRIXVALID;
    ZELT_CalcEntityTransMatrix(scene->FirstEntity);
    if (!camera) return;

    ZELT_Matrix v, r;
    CreateTranslationMatrix(&v, Neg(camera->Position[0]), Neg(camera->Position[1]),
                            Neg(camera->Position[2]));
    CreateHRotMatrix(&r, Radians(camera->Heading));
    MulMatrix(&v, &r);
    CreatePRotMatrix(&r, Radians(NegD(camera->Pitch)));
    MulMatrix(&v, &r);
    CreateBRotMatrix(&r, Radians(NegD(camera->Bank)));
    MulMatrix(&v, &r);
    camera->Matrix = v;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) MulMatrix(&e->Matrix, &v);
}
