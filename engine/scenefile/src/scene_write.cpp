// Scene file writer: the model as memory holds it, in one fixed chunk order that the reader
// accepts, with the newest chunk forms (ROT2, KEY2). What a load derives (normals, tables,
// buffers, pens) is left out.
#include "zelt/scenefile.h"

#include "zelt/texture.h"

#include "lighteffect_chunks.h"
#include "scenefile_private.h"

#include <cstdio>

using namespace scenefile;

namespace {

// Tells whether a light or mesh in the entity list refers to the effect. Type is tested before the
// pointer, so a FlareEffect on anything but a light does not count. The sparkle flag is not looked
// at here, unlike where SPRE is written.
bool EffectUsed(const ZELT_Scene* scene, const ZELT_LightEffect* fx) {
    for (const ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) {
        if (e->Type == ZELT_LIGHT && e->FlareEffect == fx) return true;
        if ((e->Type == ZELT_OBJECT || e->Type == ZELT_MORPHOBJECT) && e->SparkleEffect == fx)
            return true;
    }
    return false;
}

// Writes one vertex set at 16 bytes a record, so 3 vertices announce 48 bytes. SparkleBits is
// widened to 32 bits, and the reader keeps the low 16.
void PutVertices(Sink& s, const ZELT_Vertex* v, uint32_t count) {
    PutChunkHeader(s, Id("VRTX"), count * 16);
    for (uint32_t i = 0; i < count; ++i) {
        Put32(s, static_cast<uint32_t>(v[i].ObjX));
        Put32(s, static_cast<uint32_t>(v[i].ObjY));
        Put32(s, static_cast<uint32_t>(v[i].ObjZ));
        Put32(s, v[i].SparkleBits);
    }
}

// Stores a map by name only. A map whose render flag is off is dropped from the file even though
// the entity still points to it.
void PutMap(Sink& s, uint32_t id, const ZELT_Map* map, bool wanted) {
    if (map && wanted && map->Name) PutStringChunk(s, id, map->Name);
}

// Number of morph frames to write. Sets are written in frame order; a table whose sets run out
// before the declared count (as a file with fewer sets loads) writes the sets it has, which
// reads back the same. A missing set followed by a loaded one cannot be expressed: -1.
int64_t MorphFramesToWrite(const ZELT_Entity* e) {
    if (!e->MorphVertices) return 0;
    uint32_t n = 0;
    while (n < e->MorphFrameCount && e->MorphVertices[n]) ++n;
    // With 4 declared frames, slots 0 and 1 filled give 2; slots 0 and 2 filled stop n at 1, then
    // slot 2 is found and the result is -1.
    for (uint32_t i = n; i < e->MorphFrameCount; ++i)
        if (e->MorphVertices[i]) return -1;
    return n;
}

// Writes ENTY first because the reader applies every following entity chunk to the entity it
// started last. Returns false only for a morph table with a gap.
bool PutEntity(Sink& s, ZELT_Entity* e) {
    PutChunkHeader(s, Id("ENTY"), 8);
    Put32(s, e->Type);
    Put32(s, e->EntityFlags);
    if (e->Name) PutStringChunk(s, Id("NAME"), e->Name);
    PutChunkHeader(s, Id("POSN"), 12);
    for (int c = 0; c < 3; ++c) Put32(s, static_cast<uint32_t>(e->Position[c]));
    PutChunkHeader(s, Id("ROT2"), 12);
    Put32(s, static_cast<uint32_t>(e->Heading));
    Put32(s, static_cast<uint32_t>(e->Pitch));
    Put32(s, static_cast<uint32_t>(e->Bank));
    if (e->KeyFrames) {
        // The size comes from KeyFrameCount but the records come from the list, so the two must
        // agree. A key takes 4 + 12 + 12 + 12 + 4 = 44 bytes.
        PutChunkHeader(s, Id("KEY2"), e->KeyFrameCount * 44);
        for (const ZELT_KeyFrame* k = e->KeyFrames; k; k = k->Next) {
            Put32(s, k->Time);
            for (int c = 0; c < 3; ++c) Put32(s, static_cast<uint32_t>(k->Position[c]));
            Put32(s, static_cast<uint32_t>(k->Heading));
            Put32(s, static_cast<uint32_t>(k->Pitch));
            Put32(s, static_cast<uint32_t>(k->Bank));
            Put32(s, FloatBits(k->Tension));
            Put32(s, FloatBits(k->Continuity));
            Put32(s, FloatBits(k->Bias));
            Put32(s, k->KeyFlags);
        }
    }
    // The reader links to the first listed entity with this name, so parents need distinct names
    // to come back right.
    if (e->Parent && e->Parent->Name) PutStringChunk(s, Id("PRNT"), e->Parent->Name);
    // A zero pivot can be left out because the reader starts from cleared entities.
    if (e->Pivot[0] || e->Pivot[1] || e->Pivot[2]) {
        PutChunkHeader(s, Id("PIVT"), 12);
        for (int c = 0; c < 3; ++c) Put32(s, static_cast<uint32_t>(e->Pivot[c]));
    }

    switch (e->Type) {
    case ZELT_OBJECT:
    case ZELT_MORPHOBJECT: {
        if (e->Type == ZELT_OBJECT) {
            PutChunkHeader(s, Id("OBJT"), 4);
            Put32(s, e->RenderFlags);
            if (e->Vertices && e->VertexCount) PutVertices(s, e->Vertices, e->VertexCount);
        } else {
            const int64_t frames = MorphFramesToWrite(e);
            if (frames < 0) return false;
            // MOBJ has to precede the vertex sets: the reader allocates its frame table from it
            // and refuses an earlier VRTX.
            PutChunkHeader(s, Id("MOBJ"), 8);
            Put32(s, e->RenderFlags);
            // The declared count, not the number of sets written, so a partly filled table keeps
            // its size on reload.
            Put32(s, e->MorphFrameCount);
            for (int64_t i = 0; i < frames; ++i)
                PutVertices(s, e->MorphVertices[i], e->VertexCount);
            // Has to run before the FACE block, so that corners and Vertices both refer to frame 0
            // when they are subtracted. It acts on the caller's entity, which is why the parameter
            // is not const.
            ZELT_SetMorphObjectSequence(e, 0);
        }
        // Corner indices are positions in the current vertex array; without one they mean
        // nothing and no FACE is written.
        if (e->Faces && e->FaceCount && e->Vertices) {
            // A face takes 3 corners, 6 texture coordinates and the flags, 10 values of 4 bytes.
            PutChunkHeader(s, Id("FACE"), e->FaceCount * 40);
            for (uint32_t i = 0; i < e->FaceCount; ++i) {
                const ZELT_Face& f = e->Faces[i];
                // A corner pointing at Vertices + 5 is stored as 5.
                for (int c = 0; c < 3; ++c)
                    Put32(s, static_cast<uint32_t>(f.Corner[c] - e->Vertices));
                for (int c = 0; c < 6; ++c) Put32(s, static_cast<uint32_t>(f.CornerUV[c]));
                Put32(s, f.FaceFlags);
            }
        }
        PutChunkHeader(s, Id("COLR"), 4);
        Put32(s, e->Color);
        PutMap(s, Id("ENVR"), e->EnvMap, e->RenderFlags & ZELT_RF_ENVIRONMENT);
        PutMap(s, Id("TXTR"), e->TextureMap, e->RenderFlags & ZELT_RF_TEXTURE);
        PutMap(s, Id("BUMP"), e->BumpMap, e->RenderFlags & ZELT_RF_BUMP);
        PutMap(s, Id("TRNS"), e->TransMap, e->RenderFlags & ZELT_RF_TRANSPARENT);
        if (e->SparkleEffect && (e->RenderFlags & ZELT_RF_SPARKLES) && e->SparkleEffect->Name)
            PutStringChunk(s, Id("SPRE"), e->SparkleEffect->Name);
        PutChunkHeader(s, Id("SPTR"), 4);
        Put32(s, static_cast<uint32_t>(e->SparkleAngle));
        break;
    }
    case ZELT_LIGHT:
        PutChunkHeader(s, Id("LGHT"), 4);
        Put32(s, e->LightFlags);
        if (e->FlareEffect && e->FlareEffect->Name) PutStringChunk(s, Id("LGTE"), e->FlareEffect->Name);
        break;
    case ZELT_CAMERA:
        PutChunkHeader(s, Id("CMRA"), 4);
        Put32(s, e->CameraValue);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

// Writes the scene to a file or, when no name is given, to memory. Returns the byte count, or 0 on
// failure; the status stays -1 until everything has succeeded.
uint32_t ZELT_SaveScene(ZELT_Scene* scene, const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_SS_STATUS, 0, tags));
    if (status) *status = -1;
    if (!scene) return 0;
    auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_SS_NAME, 0, tags));
    auto* memory = ZELT_TagToPtr<uint8_t>(ZELT_GetTagData(ZELT_SS_MEMORY, 0, tags));

    Sink s;
    if (name) {
        s.file = std::fopen(name, "wb");
        if (!s.file) return 0;
    } else if (memory) {
        s.mem = memory;
        s.capacity = ZELT_GetTagData(ZELT_SS_CAPACITY, SIZE_MAX, tags);
    } else {
        return 0;
    }

    PutFormHeader(s, Id("ZELT"));
    PutChunkHeader(s, Id("BACK"), 12);
    // Shifted down to a plain number because the reader shifts it back up into SceneFlags.
    const uint32_t mode = (scene->SceneFlags & ZELT_SF_BACKMASK) >> ZELT_SF_BACKSHIFT;
    Put32(s, mode);
    Put32(s, scene->BackColor);
    Put32(s, static_cast<uint32_t>(scene->BackMapRepeat));
    if (scene->BackMap && mode == 1 && scene->BackMap->Name)
        PutStringChunk(s, Id("BMAP"), scene->BackMap->Name);
    // The reader fails the load when a SPRE or LGTE name matches no effect, so each effect an
    // entity uses must be written.
    for (const ZELT_LightEffect* fx = scene->LightEffects; fx; fx = fx->Next)
        if (EffectUsed(scene, fx)) zelt_lighteffect::PutEffectChunks(s, fx);
    bool ok = true;
    for (ZELT_Entity* e = scene->FirstEntity; e && ok; e = e->Next) ok = PutEntity(s, e);
    // The camera is not in the entity list and needs its own call; on reading, its ENTY fills the
    // camera the scene already has.
    if (ok && scene->Camera) ok = PutEntity(s, scene->Camera);
    if (ok) PatchFormSize(s);
    // Closes the file even after a failed entity. The result counts because buffered data may only
    // reach the disk here, so this must precede the success test.
    if (s.file && std::fclose(s.file) != 0) s.failed = true;
    if (!ok || s.failed) return 0;
    if (status) *status = 0;
    return static_cast<uint32_t>(s.count);
}
