// The render view: its frame buffer and the optional mix buffer and table.
#include "zelt/colour.h"
#include "zelt/view.h"

namespace {

// Boolean tags count only their low 16 bits.
bool TagBool(uintptr_t value) {
    // 0x10000 therefore reads as false and 0x10001 as true.
    return (value & 0xFFFF) != 0;
}

uint8_t* AllocFrame(uint32_t width, uint32_t height) {
    // Both factors are widened before the multiplication: in 32 bits a 65536 x 65536 frame would
    // wrap to a size of 0.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    return static_cast<uint8_t*>(ZELT_AllocVec(size, ZELT_MEMF_CLEAR));
}

// Takes the pointer by reference to null it, because ZELT_UpdateXView decides what to allocate by
// testing these fields for null.
void Release(uint8_t*& block) {
    ZELT_FreeVec(block);
    block = nullptr;
}

} // namespace

ZELT_XView* ZELT_AllocXView(const ZELT_TagItem* tags) {
    const ZELT_TagItem* widthTag = ZELT_FindTagItem(ZELT_XV_WIDTH, tags);
    const ZELT_TagItem* heightTag = ZELT_FindTagItem(ZELT_XV_HEIGHT, tags);
    if (!widthTag || !heightTag) return nullptr;
    const auto* palette =
        ZELT_TagToPtr<const ZELT_Palette>(ZELT_GetTagData(ZELT_XV_PALETTE, 0, tags));
    const bool mix = TagBool(ZELT_GetTagData(ZELT_XV_MIX, 0, tags));
    // The mix table is computed from the palette, so the request is refused before anything is
    // allocated.
    if (mix && !palette) return nullptr;

    // Cleared memory leaves the buffer pointers null, so a view that fails part way can go to
    // ZELT_FreeXView.
    auto* view = static_cast<ZELT_XView*>(ZELT_AllocVec(sizeof(ZELT_XView), ZELT_MEMF_CLEAR));
    if (!view) return nullptr;
    view->Width = static_cast<uint32_t>(widthTag->ti_Data);
    view->Height = static_cast<uint32_t>(heightTag->ti_Data);
    view->XViewFlags = mix ? ZELT_XVF_MIX : 0;

    view->ChunkyBuffer = AllocFrame(view->Width, view->Height);
    bool ok = view->ChunkyBuffer != nullptr;
    if (ok && mix) {
        view->MixBuffer = AllocFrame(view->Width, view->Height);
        ok = view->MixBuffer != nullptr;
        if (ok) {
            view->MixLUT = ZELT_PrecalcMixLUT(palette);
            ok = view->MixLUT != nullptr;
        }
    }
    if (!ok) {
        ZELT_FreeXView(view);
        return nullptr;
    }
    return view;
}

uint32_t ZELT_UpdateXView(ZELT_XView* view, const ZELT_TagItem* tags) {
    if (!view) return 0;
    const uint32_t oldWidth = view->Width;
    const uint32_t oldHeight = view->Height;
    const uint32_t oldFlags = view->XViewFlags;
    const bool wasMix = (oldFlags & ZELT_XVF_MIX) != 0;

    // A missing size tag keeps the current value, so a call may change just one dimension.
    const uint32_t width = static_cast<uint32_t>(ZELT_GetTagData(ZELT_XV_WIDTH, oldWidth, tags));
    const uint32_t height = static_cast<uint32_t>(ZELT_GetTagData(ZELT_XV_HEIGHT, oldHeight, tags));
    const auto* palette =
        ZELT_TagToPtr<const ZELT_Palette>(ZELT_GetTagData(ZELT_XV_PALETTE, 0, tags));
    uint32_t flags = oldFlags;
    if (const ZELT_TagItem* mixTag = ZELT_FindTagItem(ZELT_XV_MIX, tags)) {
        if (TagBool(mixTag->ti_Data)) {
            // Only switching the option on demands a palette here, as a view that already mixes
            // may still have its table. Nothing has been released yet, so this return leaves the
            // view as it was.
            if (!wasMix && !palette) return 0;
            flags |= ZELT_XVF_MIX;
        } else {
            flags &= ~ZELT_XVF_MIX;
        }
    }
    const bool mix = (flags & ZELT_XVF_MIX) != 0;
    const bool resized = width != oldWidth || height != oldHeight;

    // Must come before the allocation step, which builds a table only where none is left. While
    // mixing stays on, the same call has to bring a palette, or the update returns 0.
    if (TagBool(ZELT_GetTagData(ZELT_XV_DROPMIXLUT, 0, tags))) Release(view->MixLUT);
    if (wasMix && !mix) {
        Release(view->MixBuffer);
        Release(view->MixLUT);
    }
    // The old frames go before the new ones are allocated, so their pixels are lost on a resize
    // and the new frames start cleared.
    if (resized) {
        Release(view->ChunkyBuffer);
        if (wasMix) Release(view->MixBuffer);
    }

    bool ok = true;
    // Also true without a resize when an earlier failed update left no frame; a later call then
    // allocates it again.
    if (!view->ChunkyBuffer) {
        view->ChunkyBuffer = AllocFrame(width, height);
        ok = view->ChunkyBuffer != nullptr;
    }
    if (ok && mix) {
        if (!view->MixBuffer) {
            view->MixBuffer = AllocFrame(width, height);
            ok = view->MixBuffer != nullptr;
        }
        // An existing table is kept even if a new palette is passed; ZELT_XV_DROPMIXLUT forces the
        // rebuild.
        if (ok && !view->MixLUT) {
            view->MixLUT = palette ? ZELT_PrecalcMixLUT(palette) : nullptr;
            ok = view->MixLUT != nullptr;
        }
    }
    if (!ok) {
        // The view keeps its old size, so buffers just made for the new size must not stay:
        // drawing would run past their end.
        if (resized) {
            Release(view->ChunkyBuffer);
            Release(view->MixBuffer);
        }
        // With the option still off the view owns no mix buffer.
        if (!wasMix) Release(view->MixBuffer);
        return 0;
    }
    // Size and flags are stored only once every allocation has succeeded.
    view->Width = width;
    view->Height = height;
    view->XViewFlags = flags;
    return 1;
}

void ZELT_FreeXView(ZELT_XView* view) {
    if (!view) return;
    ZELT_FreeVec(view->ChunkyBuffer);
    // The mix fields are null whenever the option is off, so they can be released either way.
    ZELT_FreeVec(view->MixBuffer);
    ZELT_FreeVec(view->MixLUT);
    // Freed last, since the buffer pointers are read from it.
    ZELT_FreeVec(view);
}
