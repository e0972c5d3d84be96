// Key-frame queries of entities and scenes.
#include "zelt/animation.h"

// Finds keys by walking the singly linked key lists, which must be in ascending time. The scene
// queries apply the entity queries to each entity and the camera and keep the best result. Nothing
// is changed or copied: the pointers returned lead into the entities' own lists.
ZELT_KeyFrame* ZELT_GetFirstEntityKeyFrame(ZELT_Entity* entity) {
    return entity ? entity->KeyFrames : nullptr;
}

ZELT_KeyFrame* ZELT_GetLastEntityKeyFrame(ZELT_Entity* entity) {
    ZELT_KeyFrame* k = ZELT_GetFirstEntityKeyFrame(entity);
    while (k && k->Next) k = k->Next;
    return k;
}

ZELT_KeyFrame* ZELT_GetNextEntityKeyFrame(ZELT_Entity* entity, uint32_t t) {
    // Stops at the last key instead of running off the list. With keys at 10, 20 and 30, t = 20
    // gives 30, and so does t = 35.
    ZELT_KeyFrame* k = ZELT_GetFirstEntityKeyFrame(entity);
    while (k && k->Time <= t && k->Next) k = k->Next;
    return k; // the first key after t, or the last key
}

ZELT_KeyFrame* ZELT_GetPreviousEntityKeyFrame(ZELT_Entity* entity, uint32_t t) {
    ZELT_KeyFrame* first = ZELT_GetFirstEntityKeyFrame(entity);
    ZELT_KeyFrame* prev = nullptr;
    // Strictly before t: with keys at 10, 20 and 30, t = 20 gives 10. For t = 10 prev stays null
    // and the first key is returned.
    for (ZELT_KeyFrame* k = first; k && k->Time < t; k = k->Next) prev = k;
    return prev ? prev : first;
}

namespace {

// Visits every entity of the list and then the camera.
template <class F> void ForEachEntity(ZELT_Scene* scene, F&& visit) {
    if (!scene) return;
    for (ZELT_Entity* e = scene->FirstEntity; e; e = e->Next) visit(e);
    if (scene->Camera) visit(scene->Camera);
}

} // namespace

ZELT_KeyFrame* ZELT_GetFirstSceneKeyFrame(ZELT_Scene* scene) {
    ZELT_KeyFrame* best = nullptr;
    ForEachEntity(scene, [&](ZELT_Entity* e) {
        ZELT_KeyFrame* k = ZELT_GetFirstEntityKeyFrame(e);
        // The strict comparison lets the earlier visited key win a tie.
        if (k && (!best || k->Time < best->Time)) best = k;
    });
    return best;
}

ZELT_KeyFrame* ZELT_GetLastSceneKeyFrame(ZELT_Scene* scene) {
    ZELT_KeyFrame* best = nullptr;
    ForEachEntity(scene, [&](ZELT_Entity* e) {
        ZELT_KeyFrame* k = ZELT_GetLastEntityKeyFrame(e);
        if (k && (!best || k->Time > best->Time)) best = k;
    });
    return best;
}
