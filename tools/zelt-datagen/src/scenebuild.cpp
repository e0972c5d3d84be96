// Scenes as engine records, written with ZELT_SaveScene; older key and rotation chunk forms are
// produced by rewriting the written chunks of chosen entities.
#include "datagen.h"
#include "zelt/bytes.h"

#include "zelt/scenefile.h"
#include "zelt/texture.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace dg {

namespace {

// Builds a scene as linked engine records, saves it to memory and can recode chosen entities'
// rotation and key chunks in older forms. SceneBuilder owns one ZELT_Scene; maps, effects and
// entities are appended to its lists and released together by the destructor. Effects must be
// added before the lights and sparkles that look them up by name, while maps are created on first
// use. Authored positions have y up and are negated on the way in, with face corners swapped to
// match. Write serialises the result, and SceneEndTicks reads the last key time back from such
// data.
char* Copy(const std::string& s) {
    auto* p = static_cast<char*>(ZELT_AllocVec(s.size() + 1, ZELT_MEMF_ANY));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}
template <class T> T* New(size_t n = 1) {
    // Cleared memory matters: new records start with null links and zero counts, and the list code
    // here relies on that to find the ends. No constructor runs.
    auto* p = static_cast<T*>(ZELT_AllocVec(sizeof(T) * n, ZELT_MEMF_CLEAR));
    if (!p) throw std::bad_alloc();
    return p;
}
// 16.16 fixed point, rounded to nearest: 1.5 becomes 98304.
int32_t Fix(float v) { return int32_t(std::lround(double(v) * 65536.0)); }
// Positions are whole units, so fractions of a mesh coordinate are lost here.
int32_t Coord(float v) { return int32_t(std::lround(double(v))); }

ZELT_Vertex* Vertices(const Mesh& m) {
    auto* v = New<ZELT_Vertex>(m.v.size());
    for (size_t i = 0; i < m.v.size(); ++i) {
        v[i].ObjX = Coord(m.v[i].x);
        v[i].ObjY = Coord(-m.v[i].y); // authored with y up; the engine's y points down
        v[i].ObjZ = Coord(m.v[i].z);
    }
    return v;
}

} // namespace

SceneBuilder::SceneBuilder() {
    scene_ = New<ZELT_Scene>();
    // The camera hangs off the scene directly; it is not in the entity list and not in
    // EntityCount.
    scene_->Camera = New<ZELT_Entity>();
    scene_->Camera->Type = ZELT_CAMERA;
}

SceneBuilder::~SceneBuilder() { ZELT_FreeScene(scene_); }

// Finds or creates the map of that name, so entities naming the same map share one record. The
// type counts only on creation: a later request with another type gets the existing map unchanged.
// An empty name means no map and gives null.
ZELT_Map* SceneBuilder::MapNamed(const std::string& name, int32_t type) {
    if (name.empty()) return nullptr;
    for (ZELT_Map* m = scene_->MapList; m; m = m->Next)
        if (m->Name && name == m->Name) return m;
    auto* m = New<ZELT_Map>();
    m->Name = Copy(name);
    m->MapType = type;
    // Appending at the tail keeps the maps in order of first use.
    ZELT_Map** tail = &scene_->MapList;
    while (*tail) tail = &(*tail)->Next;
    *tail = m;
    return m;
}

void SceneBuilder::Background(uint32_t mode, uint32_t rgb, int32_t repeat, const std::string& map) {
    // Replaces only the background mode bits; the other scene flags survive.
    scene_->SceneFlags = (scene_->SceneFlags & ~ZELT_SF_BACKMASK) | (mode << ZELT_SF_BACKSHIFT);
    scene_->BackColor = rgb;
    scene_->BackMapRepeat = repeat;
    scene_->BackMap = MapNamed(map, ZELT_MAP_COLOR);
}

ZELT_LightEffect* SceneBuilder::Effect(const std::string& name, const std::vector<EffectElem>& elems) {
    auto* fx = New<ZELT_LightEffect>();
    fx->Name = Copy(name);
    // Points at the link to fill next, so the first element needs no special case and the elements
    // keep their given order.
    ZELT_LEffectElement** tail = &fx->Elements;
    for (const EffectElem& e : elems) {
        auto* el = New<ZELT_LEffectElement>();
        if (!e.name.empty()) el->Name = Copy(e.name);
        el->Map = MapNamed(e.map, ZELT_MAP_SPRITE);
        el->Position = Fix(e.position);
        el->Scale = Fix(e.scale);
        el->Level = Fix(e.level);
        el->Mode = e.mode;
        *tail = el;
        tail = &el->Next;
    }
    ZELT_LightEffect** list = &scene_->LightEffects;
    while (*list) list = &(*list)->Next;
    *list = fx;
    return fx;
}

ZELT_Entity* SceneBuilder::NewEntity(uint32_t type, const std::string& name) {
    auto* e = New<ZELT_Entity>();
    e->Type = type;
    e->EntityFlags = ZELT_EF_ACTIVE;
    if (!name.empty()) e->Name = Copy(name);
    // last_ saves walking the list and keeps entities in creation order; the first one becomes the
    // head.
    if (last_)
        last_->Next = e;
    else
        scene_->FirstEntity = e;
    last_ = e;
    scene_->EntityCount++;
    return e;
}

static ZELT_Face* Faces(const Mesh& m, ZELT_Entity* owner, ZELT_Vertex* base) {
    auto* f = New<ZELT_Face>(m.f.size());
    for (size_t i = 0; i < m.f.size(); ++i) {
        // Mirroring y reverses the winding: corners 1 and 2 swap so that faces whose corners
        // run counter-clockwise seen from outside stay counter-clockwise on the screen.
        static const int order[3] = {0, 2, 1};
        // Corners are pointers into the vertex array at base, not indices, so that array must
        // outlive the faces. A mesh face 5, 6, 7 is stored as 5, 7, 6.
        for (int c = 0; c < 3; ++c) f[i].Corner[c] = base + m.f[i][size_t(order[c])];
        if (!m.uv.empty())
            for (int c = 0; c < 3; ++c) {
                // The coordinates take the same swap as the corners, so each pair stays with its
                // vertex.
                f[i].CornerUV[2 * c] = m.uv[i][size_t(2 * order[c])];
                f[i].CornerUV[2 * c + 1] = m.uv[i][size_t(2 * order[c] + 1)];
            }
        f[i].Owner = owner;
    }
    return f;
}

ZELT_Entity* SceneBuilder::Object(const std::string& name, const Mesh& mesh, uint32_t flags, uint32_t color) {
    ZELT_Entity* e = NewEntity(ZELT_OBJECT, name);
    e->RenderFlags = flags;
    e->Color = color;
    e->VertexCount = uint32_t(mesh.v.size());
    e->Vertices = Vertices(mesh);
    e->FaceCount = uint32_t(mesh.f.size());
    // The vertices must exist by now, as the faces point into them.
    e->Faces = Faces(mesh, e, e->Vertices);
    return e;
}

// Needs at least one frame. Faces and texture coordinates come from frame 0 alone; later frames
// supply only vertex positions, which is why their vertex counts must match.
ZELT_Entity* SceneBuilder::Morph(const std::string& name, const std::vector<Mesh>& frames, uint32_t flags,
                                 uint32_t color) {
    ZELT_Entity* e = NewEntity(ZELT_MORPHOBJECT, name);
    e->RenderFlags = flags;
    e->Color = color;
    e->MorphFrameCount = uint32_t(frames.size());
    e->MorphVertices = New<ZELT_Vertex*>(frames.size());
    e->VertexCount = uint32_t(frames[0].v.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].v.size() != frames[0].v.size()) throw std::runtime_error("morph frames differ: " + name);
        e->MorphVertices[i] = Vertices(frames[i]);
    }
    e->FaceCount = uint32_t(frames[0].f.size());
    e->Faces = Faces(frames[0], e, e->MorphVertices[0]);
    // The same corners as indices, which fit any frame's vertex array. They are taken from the
    // finished faces, so they carry the corner swap already.
    e->FaceIndices = New<uint32_t>(3 * frames[0].f.size());
    for (size_t i = 0; i < frames[0].f.size(); ++i)
        for (int c = 0; c < 3; ++c)
            e->FaceIndices[3 * i + size_t(c)] = uint32_t(e->Faces[i].Corner[c] - e->MorphVertices[0]);
    // Shares frame 0's array; it is not a separate copy.
    e->Vertices = e->MorphVertices[0];
    return e;
}

ZELT_Entity* SceneBuilder::Light(const std::string& name, const std::string& effect) {
    ZELT_Entity* e = NewEntity(ZELT_LIGHT, name);
    // Runs through the whole list without stopping, so among effects of equal name the last one
    // added wins.
    for (ZELT_LightEffect* fx = scene_->LightEffects; fx; fx = fx->Next)
        if (effect == fx->Name) e->FlareEffect = fx;
    if (!e->FlareEffect) throw std::runtime_error("no light effect " + effect);
    return e;
}

ZELT_Entity* SceneBuilder::Pivot(const std::string& name) { return NewEntity(0, name); }
ZELT_Entity* SceneBuilder::Camera() { return scene_->Camera; }

void SceneBuilder::Maps(ZELT_Entity* e, const std::string& tex, const std::string& env, const std::string& bump,
                        const std::string& trans) {
    e->TextureMap = MapNamed(tex, ZELT_MAP_COLOR);
    e->EnvMap = MapNamed(env, ZELT_MAP_COLOR);
    e->BumpMap = MapNamed(bump, ZELT_MAP_BUMP);
    e->TransMap = MapNamed(trans, ZELT_MAP_TRANS);
}

void SceneBuilder::Sparkles(ZELT_Entity* e, const std::string& effect, float angleDeg) {
    for (ZELT_LightEffect* fx = scene_->LightEffects; fx; fx = fx->Next)
        if (effect == fx->Name) e->SparkleEffect = fx;
    if (!e->SparkleEffect) throw std::runtime_error("no light effect " + effect);
    e->RenderFlags |= ZELT_RF_SPARKLES;
    e->SparkleAngle = Fix(angleDeg);
}

// Sizes, centre and wraps are handed over by address; the by-value parameters stay alive for the
// call. Unlike in Place, y keeps its sign here.
void SceneBuilder::MapUV(ZELT_Entity* e, int type, int axis, V3 size, V3 centre, float wrapW, float wrapH) {
    ZELT_TagItem tags[] = {{ZELT_MO_TYPE, ZELT_TagInt(type)},
                           {ZELT_MO_AXIS, ZELT_TagInt(axis)},
                           {ZELT_MO_SIZEX, ZELT_TagPtr(&size.x)},
                           {ZELT_MO_SIZEY, ZELT_TagPtr(&size.y)},
                           {ZELT_MO_SIZEZ, ZELT_TagPtr(&size.z)},
                           {ZELT_MO_CENTERX, ZELT_TagPtr(&centre.x)},
                           {ZELT_MO_CENTERY, ZELT_TagPtr(&centre.y)},
                           {ZELT_MO_CENTERZ, ZELT_TagPtr(&centre.z)},
                           {ZELT_MO_WRAPWIDTH, ZELT_TagPtr(&wrapW)},
                           {ZELT_MO_WRAPHEIGHT, ZELT_TagPtr(&wrapH)},
                           {ZELT_TAG_DONE, 0}};
    ZELT_MapObject(e, tags);
}

// Replaces the whole key list. Keys are linked in the order given, without sorting.
void SceneBuilder::Keys(ZELT_Entity* e, const std::vector<Key>& keys) {
    for (ZELT_KeyFrame* k = e->KeyFrames; k;) {
        // The link has to be read before its record is freed.
        ZELT_KeyFrame* next = k->Next;
        ZELT_FreeVec(k);
        k = next;
    }
    e->KeyFrames = nullptr;
    ZELT_KeyFrame** tail = &e->KeyFrames;
    for (const Key& k : keys) {
        auto* kf = New<ZELT_KeyFrame>();
        kf->Time = Sec(k.t);
        kf->Position[0] = Coord(k.pos.x);
        kf->Position[1] = Coord(-k.pos.y);
        kf->Position[2] = Coord(k.pos.z);
        kf->Heading = Fix(k.rot.x);
        kf->Pitch = Fix(k.rot.y);
        kf->Bank = Fix(k.rot.z);
        kf->Tension = k.tension;
        kf->Continuity = k.continuity;
        kf->Bias = k.bias;
        kf->KeyFlags = k.flags;
        *tail = kf;
        tail = &kf->Next;
    }
    e->KeyFrameCount = uint32_t(keys.size());
    // The entity's resting pose becomes that of the first key, overwriting an earlier Place. An
    // empty list removes the keys but leaves the pose as it was.
    if (!keys.empty()) {
        e->Position[0] = e->KeyFrames->Position[0];
        e->Position[1] = e->KeyFrames->Position[1];
        e->Position[2] = e->KeyFrames->Position[2];
        e->Heading = e->KeyFrames->Heading;
        e->Pitch = e->KeyFrames->Pitch;
        e->Bank = e->KeyFrames->Bank;
    }
}

// Sets the pose without touching the keys. Only y of the position changes sign; the angles x, y, z
// go to heading, pitch and bank as they are.
void SceneBuilder::Place(ZELT_Entity* e, V3 pos, V3 rot) {
    e->Position[0] = Coord(pos.x);
    e->Position[1] = Coord(-pos.y);
    e->Position[2] = Coord(pos.z);
    e->Heading = Fix(rot.x);
    e->Pitch = Fix(rot.y);
    e->Bank = Fix(rot.z);
}

void SceneBuilder::SetPivot(ZELT_Entity* e, V3 p) {
    e->Pivot[0] = Coord(p.x);
    e->Pivot[1] = Coord(-p.y);
    e->Pivot[2] = Coord(p.z);
}

// ---------------------------------------------------------------------------------------------

namespace {

uint32_t Be(const uint8_t* p) { return zelt_io::GetBE32(p); }
void PutBe(Bytes& b, uint32_t v) { zelt_io::AppendBE32(b, v); }
// Whole degrees of a 16.16 angle; the entities written in the older forms use whole degrees.
uint32_t Whole(uint32_t fixed) {
    // Signed, so negative angles survive: 0xFFA60000 is -90 degrees and comes back as 0xFFFFFFA6.
    int32_t v = int32_t(fixed);
    if (v % 65536 != 0) throw std::runtime_error("older chunk form needs whole degrees");
    return uint32_t(v / 65536);
}

// Copies the file chunk by chunk, replacing the rotation and key chunks of entities named in
// forms. It depends on an entity's NAME coming before its ROT2 and KEY2, since the form is known
// only from then on.
Bytes Rewrite(const Bytes& in, const std::map<std::string, KeyForm>& forms) {
    Bytes out(in.begin(), in.begin() + 12);
    size_t pos = 12;
    const KeyForm* form = nullptr;
    while (pos + 8 <= in.size()) {
        std::string id(reinterpret_cast<const char*>(&in[pos]), 4);
        uint32_t size = Be(&in[pos + 4]);
        const uint8_t* d = &in[pos + 8];
        // A new entity drops the previous one's form, so an unlisted or unnamed entity is copied
        // unchanged.
        if (id == "ENTY") form = nullptr;
        if (id == "NAME") {
            auto it = forms.find(reinterpret_cast<const char*>(d));
            if (it != forms.end()) form = &it->second;
        }
        // Applies to every listed entity, even one with KeyForm::Key2, which keeps its KEY2 chunk.
        if (form && id == "ROT2") {
            out.insert(out.end(), {'R', 'O', 'T', 'N'});
            PutBe(out, 12);
            for (int i = 0; i < 3; ++i) PutBe(out, Whole(Be(d + 4 * i)));
        } else if (form && id == "KEY2" && *form != KeyForm::Key2) {
            const uint32_t k = size / 44;
            const bool old = *form == KeyForm::KeyF;
            const char* tag = old ? "KEYF" : "FKEY";
            out.insert(out.end(), tag, tag + 4);
            // KEYF records have 8 words instead of 11: three keys shrink from 132 to 96 bytes,
            // while FKEY stays at 132.
            PutBe(out, k * (old ? 32 : 44));
            for (uint32_t i = 0; i < k; ++i) {
                const uint8_t* r = d + 44 * i;
                for (int w = 0; w < 4; ++w) PutBe(out, Be(r + 4 * w));
                // Words 4 to 6 are the angles, the only values whose unit changes.
                for (int w = 4; w < 7; ++w) PutBe(out, Whole(Be(r + 4 * w)));
                if (old) {
                    // Only the last word follows the angles in this form; words 7 to 9 are dropped
                    // and the linear flag is cleared.
                    PutBe(out, Be(r + 40) & ~ZELT_KF_LINEAR);
                } else {
                    for (int w = 7; w < 11; ++w) PutBe(out, Be(r + 4 * w));
                }
            }
        } else {
            out.insert(out.end(), in.begin() + long(pos), in.begin() + long(pos + 8 + size));
        }
        pos += 8 + size;
    }
    // The leading size excludes its own 8-byte header and is set last, because rewritten chunks
    // may have changed the length.
    zelt_io::PutBE32(&out[4], uint32_t(out.size() - 8));
    return out;
}

} // namespace

Bytes SceneBuilder::Write(const std::map<std::string, KeyForm>& forms) {
    // 64 MiB of room for the save, cut to the bytes really written afterwards.
    Bytes buf(size_t(64) << 20);
    // Starts as a failure, so a save that never sets the status is not taken for success.
    int32_t status = -1;
    ZELT_TagItem tags[] = {{ZELT_SS_MEMORY, ZELT_TagPtr(buf.data())},
                           {ZELT_SS_CAPACITY, buf.size()},
                           {ZELT_SS_STATUS, ZELT_TagPtr(&status)},
                           {ZELT_TAG_DONE, 0}};
    uint32_t n = ZELT_SaveScene(scene_, tags);
    if (!n || status != 0) throw std::runtime_error("scene could not be written");
    buf.resize(n);
    return forms.empty() ? buf : Rewrite(buf, forms);
}

uint32_t SceneEndTicks(const Bytes& in) {
    uint32_t end = 0;
    size_t pos = 12;
    while (pos + 8 <= in.size()) {
        std::string id(reinterpret_cast<const char*>(&in[pos]), 4);
        uint32_t size = Be(&in[pos + 4]);
        // Bytes per key record by chunk type; 0 marks chunks without keys and also guards the
        // division below.
        uint32_t rec = id == "KEY2" || id == "FKEY" ? 44 : id == "KEYF" ? 32 : 0;
        // The first word of each record is its time. The maximum over all keys is kept, so chunk
        // order does not matter, and a scene without keys gives 0.
        for (uint32_t i = 0; rec && i < size / rec; ++i) end = std::max(end, Be(&in[pos + 8 + rec * i]));
        pos += 8 + size + (size & 1);
    }
    return end;
}

} // namespace dg
