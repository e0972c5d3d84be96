// Morph-frame selection.
#include "zelt/scene.h"

int32_t ZELT_FillColor = 0;
int32_t ZELT_WireColor = 0;

void ZELT_SetMorphObjectSequence(ZELT_Entity* morph, uint32_t frame) {
    // A frame number past the table, or a vertex set the file never supplied, would leave the
    // faces pointing at nothing: the object keeps showing its current frame instead.
    if (!morph || !morph->MorphVertices || frame >= morph->MorphFrameCount) return;
    ZELT_Vertex* base = morph->MorphVertices[frame];
    if (!base) return;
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
