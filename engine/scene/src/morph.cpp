// Morph-frame selection.
#include "zelt/scene.h"

int32_t ZELT_FillColor = 0;
int32_t ZELT_WireColor = 0;

void ZELT_SetMorphObjectSequence(ZELT_Entity* morph, uint32_t frame) {
    ZELT_Vertex* base = morph->MorphVertices[frame];
    const uint32_t* idx = morph->FaceIndices;
    for (uint32_t i = 0; i < morph->FaceCount; ++i) {
        ZELT_Face& f = morph->Faces[i];
        f.Corner[0] = base + idx[3 * i + 0];
        f.Corner[1] = base + idx[3 * i + 1];
        f.Corner[2] = base + idx[3 * i + 2];
    }
    morph->Vertices = base;
    morph->MorphFrame = frame;
}
