// ZELT scene model: the in-memory scene, its entities, meshes, key frames and light effects. The
// conventions every engine call shares (tag lists, hook records, the allocator) are in base.h.
//
// Records are plain structs. A scene owns everything hung on it (see ZELT_FreeScene); references
// marked "borrowed" point into one of the scene's own lists. Integers are 32-bit unless noted,
// 16.16 means signed fixed point with 65536 = 1.0, angles are 16.16 degrees.
#pragma once

#include "zelt/base.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Records of other subsystems that the scene refers to.

struct ZELT_Map;     // texture maps (texture subsystem)
struct ZELT_LUT;     // colour lookup tables (colour subsystem)
struct ZELT_Palette; // palettes with their search structures (colour subsystem)

// 4x4 single floats, row-major, m[4*row + col]; row vectors: p' = (x, y, z, 1) * M.
struct ZELT_Matrix {
    float m[16];
};

// ---------------------------------------------------------------------------------------------
// Scene records.

constexpr uint32_t ZELT_OBJECT = 1;
constexpr uint32_t ZELT_MORPHOBJECT = 2;
constexpr uint32_t ZELT_LIGHT = 3;
constexpr uint32_t ZELT_CAMERA = 666;

constexpr uint32_t ZELT_EF_ACTIVE = 0x01000000u;      // transformed and drawn
constexpr uint32_t ZELT_EF_MATRIXVALID = 0x00010000u; // Matrix is valid for this frame

// RenderFlags of objects and morph objects.
constexpr uint32_t ZELT_RF_TYPEMASK = 0x0F;
constexpr uint32_t ZELT_RF_TRANSPARENT = 0x01;
constexpr uint32_t ZELT_RF_TEXTURE = 0x02;
constexpr uint32_t ZELT_RF_ENVIRONMENT = 0x04;
constexpr uint32_t ZELT_RF_BUMP = 0x08;
constexpr uint32_t ZELT_RF_TWOSIDED = 0x100;
constexpr uint32_t ZELT_RF_FARTHEST = 0x10000;
constexpr uint32_t ZELT_RF_SPARKLES = 0x20000;

// Vertex Outcode bits.
constexpr uint8_t ZELT_OC_LEFT = 0x01;
constexpr uint8_t ZELT_OC_RIGHT = 0x02;
constexpr uint8_t ZELT_OC_TOP = 0x04;
constexpr uint8_t ZELT_OC_BOTTOM = 0x08;
constexpr uint8_t ZELT_OC_NEAR = 0x10;
constexpr uint8_t ZELT_OC_FAR = 0x20;

// KeyFlags.
constexpr uint32_t ZELT_KF_HIDDEN = 0x1;
constexpr uint32_t ZELT_KF_LINEAR = 0x2;

// FaceFlags bit 31: the face needs clipping in this frame.
constexpr uint32_t ZELT_FF_CLIP = 0x80000000u;

// SceneFlags bits 8-9: background mode.
constexpr uint32_t ZELT_SF_BACKMASK = 0x300;
constexpr uint32_t ZELT_SF_BACKSHIFT = 8;

struct ZELT_Entity;
struct ZELT_LightEffect;

struct ZELT_Vertex {
    int32_t ObjX, ObjY, ObjZ;    // object-space position
    int32_t NormX, NormY, NormZ; // normal, 127 = unit length
    int32_t ViewX, ViewY, ViewZ; // view-space position of this frame
    int32_t ScreenX, ScreenY;    // projected position
    int32_t EnvU, EnvV;          // environment-map coordinates of this frame
    int32_t TexU, TexV;          // texture coordinates of the corner being drawn
    uint16_t SparkleBits;        // bit 0 sparkling, bit 1 tested; bits 2-15 from the file
    uint8_t SavedPixel;          // pen under the sparkle marker
    uint8_t Outcode;             // ZELT_OC_* clip code
};

struct ZELT_Face {
    ZELT_Vertex* Corner[3]; // into the owner's current vertex array
    int32_t CornerUV[6];    // u0, v0, u1, v1, u2, v2
    int32_t DepthKey;       // depth key of the last frame
    ZELT_Entity* Owner;     // borrowed
    uint32_t FaceFlags;     // bit 31 ZELT_FF_CLIP; bits 0-30 from the file
};

struct ZELT_KeyFrame {
    ZELT_KeyFrame* Next;
    uint32_t Time; // clock ticks, ascending along the list
    int32_t Position[3];
    int32_t Heading, Pitch, Bank; // 16.16 degrees
    float Tension, Continuity, Bias;
    uint32_t KeyFlags; // ZELT_KF_*
};

// One record serves every kind; the fields of the other kinds stay zero. `Type` tells which
// fields mean something.
struct ZELT_Entity {
    // Header, every kind.
    ZELT_Entity* Next;
    uint32_t Type;
    char* Name; // owned
    int32_t Pivot[3];
    int32_t Position[3];
    int32_t Heading, Pitch, Bank; // 16.16 degrees
    uint32_t KeyFrameCount;
    ZELT_KeyFrame* KeyFrames; // owned
    ZELT_Entity* Parent;      // borrowed
    ZELT_Matrix Matrix;       // object-to-view of this frame
    uint32_t EntityFlags;

    // Objects and morph objects.
    uint32_t VertexCount;
    ZELT_Vertex* Vertices; // object: owned; morph object: MorphVertices[MorphFrame]
    uint32_t FaceCount;
    ZELT_Face* Faces;      // owned
    uint32_t Color;        // 0xAARRGGBB, AA = transparency (0 opaque)
    ZELT_Map* EnvMap;      // borrowed
    ZELT_Map* TextureMap;  // borrowed
    ZELT_Map* BumpMap;     // borrowed
    ZELT_Map* TransMap;    // borrowed, stored only
    uint8_t* TransLUT;     // owned (256 or 65536 bytes)
    ZELT_LightEffect* SparkleEffect; // borrowed
    int32_t SparkleAngle;  // 16.16 degrees
    uint32_t RenderFlags;  // ZELT_RF_*

    // Morph objects.
    uint32_t MorphFrameCount;
    ZELT_Vertex** MorphVertices; // owned, with every array in it
    uint32_t* FaceIndices;       // owned, 3 per face
    uint32_t SeqLength;
    uint32_t* SeqTable; // program's
    uint32_t SeqStep;   // clock ticks per SeqTable entry
    uint32_t MorphFrame;

    // Lights.
    int32_t ScreenX, ScreenY, Depth;
    uint8_t SavedPixel;
    ZELT_LightEffect* FlareEffect; // borrowed
    uint32_t LightFlags;           // bits 0-25 from the file, 26-31 visibility of this frame

    // Camera.
    uint32_t CameraValue;
};

struct ZELT_LEffectElement {
    ZELT_LEffectElement* Next;
    char* Name;     // owned
    ZELT_Map* Map;  // sprite picture
    int32_t Position; // 16.16 along the flare axis, 1.0 at the light
    int32_t Scale;    // 16.16
    int32_t Level;    // 16.16 strength of the colour table
    ZELT_LUT* LUT;
    uint32_t Mode; // bits 0-1: 0 additive, 1 subtractive, 2 blended
};

struct ZELT_LightEffect {
    ZELT_LightEffect* Next;
    char* Name; // owned
    ZELT_LEffectElement* Elements; // owned
    uint32_t EffectValue;
};

constexpr uint16_t ZELT_DE_HIDDEN = 0;
constexpr uint16_t ZELT_DE_FACE = 1;
constexpr uint16_t ZELT_DE_FLARE = 2;
constexpr uint16_t ZELT_DE_SPARKLE = 3;

struct ZELT_DeepEntry {
    uint16_t Kind; // ZELT_DE_*
    int16_t Key;   // depth key; for a sparkle the corner index
    void* Item;    // the face, or the light
};

struct ZELT_Scene {
    ZELT_Entity* Camera; // owned, not in the entity list
    uint32_t EntityCount;
    ZELT_Entity* FirstEntity; // owned list
    ZELT_Map* MapList;        // owned list
    ZELT_LUT* LUTList;        // owned list
    uint32_t BackColor;       // 0x00RRGGBB
    int32_t BackColorIndex;
    ZELT_Map* BackMap; // borrowed
    int32_t BackMapRepeat;
    ZELT_LightEffect* LightEffects; // owned list
    int32_t DeepCapacity;
    ZELT_DeepEntry* DeepBuffer; // owned, DeepCapacity + 2 entries
    int32_t DeepCount;
    int32_t FlareCapacity;
    ZELT_DeepEntry* FlareBuffer; // owned, FlareCapacity + 2 entries
    uint32_t SceneFlags;
    int64_t* DeepOrder; // the sort's scratch in DeepBuffer's block, after the entries, or null
    void* BandScratch;  // owned: the banded renderer's flare lists, released with the deep buffer
    // Twice the screen area, in pixels, of the faces ZELT_UpdateDeepBuffer put in the deep
    // buffer that lie wholly in the view (no clip code): how often the faces cover the frame.
    int64_t DeepArea;
};

// Pens nearest to pure red and to white in the palette of the last scene loaded.
extern int32_t ZELT_FillColor;
extern int32_t ZELT_WireColor;

// Shows vertex set `frame` of a morph object: re-points Vertices and every face corner. A frame
// at or past MorphFrameCount, or a set that was never loaded, changes nothing.
void ZELT_SetMorphObjectSequence(ZELT_Entity* morph, uint32_t frame);
