// The display-mode database: every presentation times every family's sizes, and the queries the
// display layer asks of it (mode records, best mode for a size, graphics-card attributes).
#include <cstring>
#include <vector>

#include "zelt/plat_video.h"

namespace {

// Builds one table of display modes on first use and answers lookups from it. The best-mode
// queries read their wishes from a tag list, fill in defaults and let BestOfMonitor choose among
// the modes of one monitor; the result is an identifier, or PLAT_INVALID_ID. That identifier leads
// back to the mode's record through PlatMode_Find, on which the display-info and graphics-card
// queries rest. The table is constant once built, so pointers into it stay valid while the program
// runs.
struct Size {
    int32_t w, h;
};

// Native sizes: PAL-like at 50 Hz, NTSC-like at 60 Hz. Graphics-card sizes: widths are multiples
// of 16 (the chunky write needs it). A size's place in its list is its identifier's low bits,
// so new sizes go at the end.
constexpr Size kPalSizes[] = {{320, 256}, {640, 256}, {320, 512}, {640, 512}};
constexpr Size kNtscSizes[] = {{320, 200}, {640, 400}};
constexpr Size kCardSizes[] = {{320, 240},   {640, 480},   {800, 600},   {1024, 768},
                               {1280, 720},  {1280, 800},  {1280, 1024}, {1440, 900},
                               {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080},
                               {1920, 1200}, {2560, 1440}, {2560, 1600}, {3440, 1440},
                               {3840, 2160}, {3840, 2400}};

const std::vector<PlatModeInfo>& Modes() {
    static const std::vector<PlatModeInfo> modes = [] {
        std::vector<PlatModeInfo> list;
        auto add = [&](uint32_t presentation, uint32_t family, const Size* sizes, size_t count) {
            for (size_t i = 0; i < count; i++) {
                PlatModeInfo m{};
                // The index i goes into the identifier, so reordering a size list would change the
                // meaning of identifiers already stored.
                m.ID = PlatMakeModeID(presentation, family, static_cast<uint32_t>(i));
                m.Width = sizes[i].w;
                m.Height = sizes[i].h;
                m.Rate = family == PLAT_FAMILY_PAL ? 50 : 60;
                m.Presentation = presentation;
                m.Family = family;
                m.Planar = family != PLAT_FAMILY_CARD;
                // Planar modes fill a 4:3 picture whatever their size, so their pixels need not be
                // square; card modes take their own size as the aspect, which makes pixels square.
                m.AspectW = m.Planar ? 4 : sizes[i].w;
                m.AspectH = m.Planar ? 3 : sizes[i].h;
                list.push_back(m);
            }
        };
        // Each presentation gets the same 24 modes, 4 PAL, 2 NTSC and 18 card, and PlatMode_At
        // hands them out in this order.
        for (uint32_t p = PLAT_PRESENT_WINDOW; p <= PLAT_PRESENT_SHARE; p++) {
            add(p, PLAT_FAMILY_PAL, kPalSizes, std::size(kPalSizes));
            add(p, PLAT_FAMILY_NTSC, kNtscSizes, std::size(kNtscSizes));
            add(p, PLAT_FAMILY_CARD, kCardSizes, std::size(kCardSizes));
        }
        return list;
    }();
    return modes;
}

// Best mode of one monitor part for a nominal size: the exact size, else the smallest (by area)
// that holds it, else the largest of the part.
uint32_t BestOfMonitor(uint32_t monitor, int32_t w, int32_t h, bool card_only) {
    const PlatModeInfo* exact = nullptr;
    const PlatModeInfo* holds = nullptr;
    const PlatModeInfo* largest = nullptr;
    for (const PlatModeInfo& m : Modes()) {
        if ((m.ID & PLAT_MONITOR_MASK) != monitor) continue;
        // With card_only set, a planar monitor leaves no candidates, and the result is
        // PLAT_INVALID_ID instead of a planar mode.
        if (card_only && m.Family != PLAT_FAMILY_CARD) continue;
        int64_t area = int64_t(m.Width) * m.Height;
        if (m.Width == w && m.Height == h) exact = &m;
        // Both sides must fit, and area decides, not list order: for 1400 by 1000 on a card
        // monitor, 1600 by 1200 is found first, but 1680 by 1050 replaces it with 1764000 pixels
        // against 1920000. A request of 4000 by 3000 fits nowhere and falls to the largest, 3840
        // by 2400.
        if (m.Width >= w && m.Height >= h &&
            (!holds || area < int64_t(holds->Width) * holds->Height))
            holds = &m;
        if (!largest || area > int64_t(largest->Width) * largest->Height) largest = &m;
    }
    const PlatModeInfo* best = exact ? exact : holds ? holds : largest;
    return best ? best->ID : PLAT_INVALID_ID;
}

// The first matching tag wins. A null list gives the default; any other list must end with
// PLAT_TAG_DONE, or the walk runs past it.
uintptr_t TagValue(const PlatTagItem* tags, uint32_t tag, uintptr_t def) {
    for (const PlatTagItem* t = tags; t && t->ti_Tag != PLAT_TAG_DONE; t++)
        if (t->ti_Tag == tag) return t->ti_Data;
    return def;
}

void FillHeader(PlatQueryHeader* h, uint32_t tag, uint32_t id, uint32_t size) {
    h->StructID = tag;
    h->DisplayID = id;
    h->SkipID = 0;
    // The length counts units of 8 bytes, rounded up: 20 bytes would give 3.
    h->Length = (size + 7) / 8;
}

} // namespace

const PlatModeInfo* PlatMode_Find(uint32_t id) {
    for (const PlatModeInfo& m : Modes())
        if (m.ID == id) return &m;
    return nullptr;
}

size_t PlatMode_Count() { return Modes().size(); }

const PlatModeInfo* PlatMode_At(size_t index) {
    return index < Modes().size() ? &Modes()[index] : nullptr;
}

const char* PlatMode_PresentationName(uint32_t presentation) {
    switch (presentation) {
    case PLAT_PRESENT_WINDOW: return "window";
    case PLAT_PRESENT_FULLSCREEN: return "fullscreen";
    case PLAT_PRESENT_CAPTURE: return "capture";
    case PLAT_PRESENT_BENCHMARK: return "benchmark";
    case PLAT_PRESENT_RECORD: return "record";
    case PLAT_PRESENT_SHARE: return "share";
    default: return "?";
    }
}

const char* PlatMode_FamilyName(uint32_t family) {
    switch (family) {
    case PLAT_FAMILY_PAL: return "PAL";
    case PLAT_FAMILY_NTSC: return "NTSC";
    case PLAT_FAMILY_CARD: return "card";
    default: return "?";
    }
}

// The handle is the table record itself, which GetDisplayInfoData casts back. The records are
// constant, so nothing may be written through it.
void* FindDisplayInfo(uint32_t id) {
    return const_cast<PlatModeInfo*>(PlatMode_Find(id));
}

uint32_t GetDisplayInfoData(void* handle, void* buf, uint32_t size, uint32_t tag, uint32_t id) {
    // A handle takes precedence, and id is then ignored; id matters when the handle is null.
    const PlatModeInfo* m = handle ? static_cast<const PlatModeInfo*>(handle) : PlatMode_Find(id);
    if (!m || !buf) return 0;
    if (tag == PLAT_DTAG_DISP) {
        PlatDisplayInfo d{};
        FillHeader(&d.Header, tag, m->ID, sizeof d);
        d.PropertyFlags = m->Planar ? PLAT_DIPF_PLANAR : PLAT_DIPF_CHUNKY;
        // Relative pixel shape: pixels are AspectW / Width wide and AspectH / Height high.
        d.ResolutionX = static_cast<int16_t>(m->AspectW * 10000 / m->Width);
        // For 320 by 256, X is 4 * 10000 / 320 = 125 and Y is 3 * 10000 / 256 = 117. Card modes
        // give 10000 for both, which fits 16 bits.
        d.ResolutionY = static_cast<int16_t>(m->AspectH * 10000 / m->Height);
        d.RefreshHz = m->Rate;
        d.Presentation = m->Presentation;
        d.Family = m->Family;
        // A shorter buffer receives just the start of the structure, and the return value tells
        // how many bytes were written.
        uint32_t n = size < sizeof d ? size : uint32_t(sizeof d);
        std::memcpy(buf, &d, n);
        return n;
    }
    if (tag == PLAT_DTAG_DIMS) {
        PlatDimensionInfo d{};
        FillHeader(&d.Header, tag, m->ID, sizeof d);
        d.MaxDepth = 8;
        d.MinRasterWidth = 16;
        d.MinRasterHeight = 1;
        d.MaxRasterWidth = static_cast<uint16_t>(m->Width);
        d.MaxRasterHeight = static_cast<uint16_t>(m->Height);
        // The corners are inclusive, hence the minus one: 320 by 256 spans 0, 0 to 319, 255. All
        // the overscan rectangles equal the nominal one.
        PlatRect16 r{0, 0, static_cast<int16_t>(m->Width - 1), static_cast<int16_t>(m->Height - 1)};
        d.Nominal = d.MaxOScan = d.VideoOScan = d.TxtOScan = d.StdOScan = r;
        uint32_t n = size < sizeof d ? size : uint32_t(sizeof d);
        std::memcpy(buf, &d, n);
        return n;
    }
    return 0;
}

uint32_t BestModeIDA(const PlatTagItem* tags) {
    // Depths below 8 are accepted here, whereas BestCModeIDTagList insists on exactly 8.
    if (TagValue(tags, PLAT_BIDTAG_Depth, 8) > 8) return PLAT_INVALID_ID;
    uint32_t monitor = static_cast<uint32_t>(
        TagValue(tags, PLAT_BIDTAG_MonitorID, PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_PAL, 0)));
    auto w = static_cast<int32_t>(TagValue(tags, PLAT_BIDTAG_NominalWidth, 320));
    auto h = static_cast<int32_t>(TagValue(tags, PLAT_BIDTAG_NominalHeight, 200));
    // The mask drops the size bits, so a caller may pass a full mode identifier as the monitor.
    // With no tags, 320 by 200 on the PAL window monitor has no exact match and gives 320 by 256.
    return BestOfMonitor(monitor & PLAT_MONITOR_MASK, w, h, false);
}

bool IsCyberModeID(uint32_t id) {
    const PlatModeInfo* m = PlatMode_Find(id);
    return m && m->Family == PLAT_FAMILY_CARD;
}

// Zero stands for an unknown mode, a planar mode or an unknown attribute alike.
uint32_t GetCyberIDAttr(uint32_t attr, uint32_t id) {
    const PlatModeInfo* m = PlatMode_Find(id);
    if (!m || m->Family != PLAT_FAMILY_CARD) return 0;
    switch (attr) {
    case PLAT_CYBRIDATTR_WIDTH: return static_cast<uint32_t>(m->Width);
    case PLAT_CYBRIDATTR_HEIGHT: return static_cast<uint32_t>(m->Height);
    case PLAT_CYBRIDATTR_DEPTH: return 8;
    default: return 0;
    }
}

uint32_t BestCModeIDTagList(const PlatTagItem* tags) {
    if (TagValue(tags, PLAT_CYBRBIDTG_Depth, 8) != 8) return PLAT_INVALID_ID;
    uint32_t monitor = static_cast<uint32_t>(TagValue(
        tags, PLAT_CYBRBIDTG_MonitorID, PlatMakeModeID(PLAT_PRESENT_WINDOW, PLAT_FAMILY_CARD, 0)));
    auto w = static_cast<int32_t>(TagValue(tags, PLAT_CYBRBIDTG_NominalWidth, 320));
    auto h = static_cast<int32_t>(TagValue(tags, PLAT_CYBRBIDTG_NominalHeight, 240));
    return BestOfMonitor(monitor & PLAT_MONITOR_MASK, w, h, true);
}

void* PlatOpenCyberGfx(uint32_t version) {
    static int base;
    // The address of base serves as a non-null token for versions up to 41; it holds no resources,
    // so closing has nothing to release.
    return version <= 41 ? &base : nullptr;
}

void PlatCloseCyberGfx(void*) {}
