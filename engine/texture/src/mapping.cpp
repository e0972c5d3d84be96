// Texture coordinates from corner positions: planar, cylindrical and spherical projections
// around a chosen axis. Floating point, once per corner, at preparation time.
#include "zelt/texture.h"

#include <cmath>
#include <cstring>

int32_t MType = ZELT_MT_PLANAR;
int32_t MAxis = 0;
float MSizeX = 1.0f, MSizeY = 1.0f, MSizeZ = 1.0f;
float MCenterX = 0.0f, MCenterY = 0.0f, MCenterZ = 0.0f;
float MWrapWidth = 1.0f, MWrapHeight = 1.0f;

namespace {

constexpr float kPi = 3.14159274f;

float FloatTag(uint32_t tag, float def, const ZELT_TagItem* tags) {
    const auto* p = ZELT_TagToPtr<const float>(ZELT_GetTagData(tag, 0, tags));
    return p ? *p : def;
}

// A projected coordinate truncated towards zero. Values that no integer holds (a zero size,
// a huge centre) are clamped rather than converted with undefined behaviour.
int64_t Truncate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int64_t>(v);
}

// Corner coordinates relative to the projection: A and B across the axis, C along it, with the
// divisors that turn A, B and C into texels.
struct Rel {
    float a[3], b[3], c[3];
    float da, db, dc;
};

Rel Relative(const ZELT_Face* face) {
    Rel r{};
    for (int k = 0; k < 3; ++k) {
        const ZELT_Vertex* v = face->Corner[k];
        const float x = static_cast<float>(v->ObjX), y = static_cast<float>(v->ObjY),
                    z = static_cast<float>(v->ObjZ);
        switch (MAxis) {
        case 0: // X: A is scaled by the Z size and B by the Y size
            r.a[k] = MCenterY - y;
            r.b[k] = z - MCenterZ;
            r.c[k] = x - MCenterX;
            break;
        case 1:
            r.a[k] = x - MCenterX;
            r.b[k] = z - MCenterZ;
            r.c[k] = y - MCenterY;
            break;
        default:
            r.a[k] = x - MCenterX;
            r.b[k] = MCenterY - y;
            r.c[k] = z - MCenterZ;
            break;
        }
    }
    switch (MAxis) {
    case 0:
        r.da = MSizeZ;
        r.db = MSizeY;
        r.dc = MSizeX;
        break;
    case 1:
        r.da = MSizeX;
        r.db = MSizeZ;
        r.dc = MSizeY;
        break;
    default:
        r.da = MSizeX;
        r.db = MSizeY;
        r.dc = MSizeZ;
        break;
    }
    return r;
}

// Angles of the three corners around the axis, from +B towards +A. Only the first corner off
// the axis is measured alone; the others add the signed angle between the corner vectors, so a
// face across the +-pi seam stays continuous. Corners on the axis take the mean of the others.
void AroundAxis(const Rel& r, float theta[3]) {
    float rad[3];
    for (int k = 0; k < 3; ++k) rad[k] = std::sqrt(r.a[k] * r.a[k] + r.b[k] * r.b[k]);
    auto ang = [&](int k) {
        const float t = safe_acos(r.b[k] / rad[k]);
        return r.a[k] < 0 ? -t : t;
    };
    auto delta = [&](int i, int k) {
        return safe_acos((r.a[i] * r.a[k] + r.b[i] * r.b[k]) / (rad[i] * rad[k]));
    };
    auto cross = [&](int i, int k) { return r.a[i] * r.b[k] - r.a[k] * r.b[i]; };

    if (rad[0] != 0) {
        theta[0] = ang(0);
        if (rad[1] != 0) {
            const bool neg1 = cross(0, 1) > 0 || (cross(0, 1) == 0 && cross(0, 2) > 0);
            theta[1] = theta[0] + (neg1 ? -delta(0, 1) : delta(0, 1));
            if (rad[2] == 0) {
                theta[2] = (theta[0] + theta[1]) / 2;
            } else {
                const bool neg2 = cross(0, 2) > 0 || (cross(0, 2) == 0 && cross(0, 1) > 0);
                theta[2] = theta[0] + (neg2 ? -delta(0, 2) : delta(0, 2));
            }
        } else if (rad[2] != 0) {
            theta[2] = theta[0] + (cross(0, 2) > 0 ? -delta(0, 2) : delta(0, 2));
            theta[1] = (theta[0] + theta[2]) / 2;
        } else {
            theta[1] = theta[2] = theta[0];
        }
    } else if (rad[1] != 0) {
        theta[1] = ang(1);
        if (rad[2] != 0) {
            theta[2] = theta[1] + (cross(1, 2) > 0 ? -delta(1, 2) : delta(1, 2));
            theta[0] = (theta[1] + theta[2]) / 2;
        } else {
            theta[0] = theta[2] = theta[1];
        }
    } else {
        theta[0] = theta[1] = theta[2] = rad[2] != 0 ? ang(2) : 0.0f;
    }
}

// Angles from the pole (+C); a corner at the centre takes the mean of the corners that have one.
void FromPole(const Rel& r, float phi[3]) {
    bool defined[3];
    for (int k = 0; k < 3; ++k) {
        const float len = std::sqrt(r.a[k] * r.a[k] + r.b[k] * r.b[k] + r.c[k] * r.c[k]);
        defined[k] = len != 0;
        phi[k] = defined[k] ? safe_acos(r.c[k] / len) : 0.0f;
    }
    for (int k = 0; k < 3; ++k) {
        if (defined[k]) continue;
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        if (defined[i] && defined[j])
            phi[k] = (phi[i] + phi[j]) / 2;
        else if (defined[i])
            phi[k] = phi[i];
        else if (defined[j])
            phi[k] = phi[j];
    }
}

} // namespace

float safe_acos(float x) {
    if (x >= 1.0f) return 0.0f;
    if (x > -1.0f) return std::acos(x);
    return kPi; // x <= -1, and not a number
}

void ZELT_MapFace(ZELT_Face* face) {
    const Rel r = Relative(face);
    float u[3], v[3];
    if (MType == ZELT_MT_PLANAR) {
        for (int k = 0; k < 3; ++k) {
            u[k] = r.a[k] / r.da;
            v[k] = r.b[k] / r.db;
        }
    } else {
        float theta[3];
        AroundAxis(r, theta);
        for (int k = 0; k < 3; ++k) u[k] = theta[k] * 256.0f * MWrapWidth / (2.0f * kPi);
        if (MType == ZELT_MT_CYLINDRICAL) {
            for (int k = 0; k < 3; ++k) v[k] = r.c[k] / r.dc;
        } else {
            float phi[3];
            FromPole(r, phi);
            for (int k = 0; k < 3; ++k) v[k] = phi[k] * 256.0f * MWrapHeight / kPi;
        }
    }

    int64_t iu[3], iv[3];
    for (int k = 0; k < 3; ++k) {
        iu[k] = Truncate(u[k]);
        iv[k] = Truncate(v[k]);
    }
    // Bring the smallest U and V into 0..255 by whole map widths (rounding a negative minimum
    // down to the next lower multiple of 256); maps tile, so the picture does not change.
    int64_t mu = iu[0], mv = iv[0];
    for (int k = 1; k < 3; ++k) {
        if (iu[k] < mu) mu = iu[k];
        if (iv[k] < mv) mv = iv[k];
    }
    mu &= ~int64_t{0xFF};
    mv &= ~int64_t{0xFF};
    for (int k = 0; k < 3; ++k) {
        face->CornerUV[2 * k] = static_cast<int32_t>(iu[k] - mu);
        face->CornerUV[2 * k + 1] = static_cast<int32_t>(iv[k] - mv);
    }
}

void ZELT_MapObject(ZELT_Entity* object, const ZELT_TagItem* tags) {
    if (!object) return;
    MType = ZELT_TagToInt(ZELT_GetTagData(ZELT_MO_TYPE, ZELT_MT_PLANAR, tags));
    MAxis = ZELT_TagToInt(ZELT_GetTagData(ZELT_MO_AXIS, 0, tags));
    MSizeX = FloatTag(ZELT_MO_SIZEX, 1.0f, tags);
    MSizeY = FloatTag(ZELT_MO_SIZEY, 1.0f, tags);
    MSizeZ = FloatTag(ZELT_MO_SIZEZ, 1.0f, tags);
    MCenterX = FloatTag(ZELT_MO_CENTERX, 0.0f, tags);
    MCenterY = FloatTag(ZELT_MO_CENTERY, 0.0f, tags);
    MCenterZ = FloatTag(ZELT_MO_CENTERZ, 0.0f, tags);
    MWrapWidth = FloatTag(ZELT_MO_WRAPWIDTH, 1.0f, tags);
    MWrapHeight = FloatTag(ZELT_MO_WRAPHEIGHT, 1.0f, tags);
    for (uint32_t i = 0; i < object->FaceCount; ++i) ZELT_MapFace(&object->Faces[i]);
}
