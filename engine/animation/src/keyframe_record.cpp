// Recording an entity's pose as a key frame.
#include "zelt/animation.h"

int32_t ZELT_AddKeyFrame(ZELT_Entity* entity, uint32_t t) {
    if (!entity) return -1;

    // Find the first key at or after t; `link` is the pointer that leads to it.
    ZELT_KeyFrame** link = &entity->KeyFrames;
    while (*link && (*link)->Time < t) link = &(*link)->Next;

    ZELT_KeyFrame* key = *link;
    int32_t made = 0;
    if (!key || key->Time != t) {
        key = static_cast<ZELT_KeyFrame*>(ZELT_AllocVec(sizeof(ZELT_KeyFrame), ZELT_MEMF_CLEAR));
        if (!key) return -1;
        key->Next = *link;
        key->Time = t;
        *link = key;
        ++entity->KeyFrameCount;
        made = 1;
    }

    key->Position[0] = entity->Position[0];
    key->Position[1] = entity->Position[1];
    key->Position[2] = entity->Position[2];
    key->Heading = entity->Heading;
    key->Pitch = entity->Pitch;
    key->Bank = entity->Bank;
    if (entity->EntityFlags & ZELT_EF_ACTIVE)
        key->KeyFlags &= ~ZELT_KF_HIDDEN;
    else
        key->KeyFlags |= ZELT_KF_HIDDEN;
    return made;
}
