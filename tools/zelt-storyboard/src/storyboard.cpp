// The storyboard: an image listener keeps a small picture of every frame on the interval, a
// hook between the sequencer and the show's render hook tells which scene drew it, and an exit
// handler writes the sheet once the show's clean-up ends the process.
#include "storyboard.h"

#include "zelt/demo.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"
#include "zelt/sequencer.h"
#include "zelt/viewer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 8;
constexpr int kThumbWidth = 160;
constexpr int kGap = 4;    // pixels between pictures
constexpr int kLabel = 11; // rows of the caption under each picture

struct Thumb {
    double seconds; // show time of the frame
    int scene;      // scene drawing it, from 1; 0 for pictures and fades
    int height;
    std::vector<uint8_t> rgb; // kThumbWidth x height
};

struct Board {
    std::string path;
    std::string run; // the scratch folder the show plays in
    double interval = 2.0;
    uint64_t firstFrame = 0;
    bool started = false;
    uint64_t lastKept = 0;
    int scene = 0;        // scenes begun so far
    void* sceneRecord = nullptr;
    uint32_t sceneEnd = 0;
    bool sceneEnded = true;
    bool drawing = false; // inside the show's render hook
    std::vector<Thumb> thumbs;
};
Board B;

// The frame shrunk to kThumbWidth columns, each pixel the mean of the pixels it covers, at the
// shape the frame is shown at.
Thumb Shrink(const PlatFrameImage* im) {
    Thumb t{};
    const int aw = im->AspectW > 0 ? im->AspectW : im->Width, ah = im->AspectH > 0 ? im->AspectH : im->Height;
    t.height = aw > 0 ? kThumbWidth * ah / aw : kThumbWidth * 3 / 4;
    t.rgb.assign(size_t(kThumbWidth) * size_t(t.height) * 3, 0);
    if (!im->Pens || im->Width <= 0 || im->Height <= 0) return t;
    for (int y = 0; y < t.height; y++) {
        const int y0 = y * im->Height / t.height, y1 = std::max(y0 + 1, (y + 1) * im->Height / t.height);
        for (int x = 0; x < kThumbWidth; x++) {
            const int x0 = x * im->Width / kThumbWidth, x1 = std::max(x0 + 1, (x + 1) * im->Width / kThumbWidth);
            uint32_t sum[3] = {0, 0, 0}, n = 0;
            for (int sy = y0; sy < y1; sy++)
                for (int sx = x0; sx < x1; sx++) {
                    const uint32_t c = im->Palette[im->Pens[size_t(sy) * size_t(im->Width) + size_t(sx)]];
                    sum[0] += c >> 16 & 0xFF, sum[1] += c >> 8 & 0xFF, sum[2] += c & 0xFF;
                    n++;
                }
            uint8_t* p = &t.rgb[(size_t(y) * kThumbWidth + size_t(x)) * 3];
            for (int c = 0; c < 3; c++) p[c] = uint8_t(sum[c] / n);
        }
    }
    return t;
}

void OnImage(void*, const PlatFrameImage* im) {
    if (!B.started) {
        B.started = true;
        B.firstFrame = im->Frame;
    }
    const uint32_t rate = PlatClock_FrameRate();
    const uint64_t every = uint64_t(B.interval * rate + 0.5);
    const uint64_t k = im->Frame - B.firstFrame;
    if (every == 0 || k % every != 0 || (k > 0 && k == B.lastKept)) return;
    B.lastKept = k;
    Thumb t = Shrink(im);
    t.seconds = double(k) / rate;
    t.scene = B.drawing ? B.scene : 0;
    B.thumbs.push_back(std::move(t));
}

// Between the sequencer and the show's render hook: counts the scenes.
uintptr_t CountScenes(ZELT_Hook*, void* object, void* message) {
    auto* scene = static_cast<ZELT_Scene*>(object);
    if (scene != B.sceneRecord || B.sceneEnded) {
        B.sceneRecord = scene;
        B.scene++;
        const ZELT_KeyFrame* last = ZELT_GetLastSceneKeyFrame(scene);
        B.sceneEnd = last ? last->Time : 0;
    }
    B.sceneEnded = CurrentTime == B.sceneEnd;
    B.drawing = true;
    const uintptr_t result = RenderHook.h_Entry(&RenderHook, object, message);
    B.drawing = false;
    return result;
}
ZELT_Hook CountHook = {CountScenes, nullptr};

void PutText(std::vector<uint8_t>& rgb, int width, int x, int y, const std::string& text) {
    for (unsigned char ch : text) {
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++)
                if (PlatFont8x8[ch][r] & (0x80 >> c)) {
                    uint8_t* p = &rgb[(size_t(y + r) * size_t(width) + size_t(x + c)) * 3];
                    p[0] = p[1] = p[2] = 230;
                }
        x += 8;
    }
}

void WriteBoard() {
    if (B.thumbs.empty()) {
        std::fprintf(stderr, "storyboard: no frames were presented\n");
        return;
    }
    int cellH = 0;
    for (const Thumb& t : B.thumbs) cellH = std::max(cellH, t.height);
    cellH += kLabel;
    const int rows = (int(B.thumbs.size()) + kColumns - 1) / kColumns;
    const int width = kGap + kColumns * (kThumbWidth + kGap), height = kGap + rows * (cellH + kGap);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3, 40);
    for (size_t i = 0; i < B.thumbs.size(); i++) {
        const Thumb& t = B.thumbs[i];
        const int x0 = kGap + int(i % kColumns) * (kThumbWidth + kGap), y0 = kGap + int(i / kColumns) * (cellH + kGap);
        for (int y = 0; y < t.height; y++)
            std::copy_n(&t.rgb[size_t(y) * kThumbWidth * 3], kThumbWidth * 3,
                        &rgb[(size_t(y0 + y) * size_t(width) + size_t(x0)) * 3]);
        const int s = int(t.seconds + 0.5);
        char label[32];
        if (t.scene > 0)
            std::snprintf(label, sizeof label, "%d:%02d  scene %d", s / 60, s % 60, t.scene);
        else
            std::snprintf(label, sizeof label, "%d:%02d", s / 60, s % 60);
        PutText(rgb, width, x0, y0 + t.height + 2, label);
    }
    std::string error;
    const std::string description = std::to_string(B.thumbs.size()) + " frames, one every " +
                                    std::to_string(B.interval) + " s";
    if (!zview::WriteRgbPng(B.path, uint32_t(width), uint32_t(height), rgb, description, &error))
        std::fprintf(stderr, "storyboard: %s\n", error.c_str());
    std::error_code ec;
    fs::remove_all(B.run, ec);
}

void WritePrefs(const fs::path& dir, uint32_t displayID) {
    const uint32_t words[7] = {displayID, 0, 44100, 0, 0, 0, 0}; // music on, no frame-rate bar
    std::ofstream out(dir / ".preferences", std::ios::binary);
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) out.put(static_cast<char>(w >> s));
}

} // namespace

int RunStoryboard(const char* show, int (*entry)(int, char**), int argc, char** argv) {
    // Options are none of its arguments: a word that starts with '-' is refused.
    bool option = false;
    for (int i = 1; i < argc; i++) option = option || (argv[i][0] == '-' && argv[i][1] != 0);
    if (argc < 3 || argc > 5 || option) {
        std::fprintf(stderr, "usage: %s <data folder> <picture.png> [mode id, hex] [seconds between frames]\n",
                     argv[0]);
        return 2;
    }
    uint32_t mode = PlatMakeModeID(PLAT_PRESENT_CAPTURE, PLAT_FAMILY_PAL, 0);
    if (argc > 3) mode = uint32_t(std::strtoul(argv[3], nullptr, 16));
    if (argc > 4) B.interval = std::strtod(argv[4], nullptr);
    if (!(B.interval >= 0.02 && B.interval <= 60)) {
        std::fprintf(stderr, "storyboard: the interval must be 0.02 to 60 seconds\n");
        return 2;
    }
    std::error_code ec;
    const fs::path data = fs::absolute(argv[1], ec);
    B.path = fs::absolute(argv[2], ec).string();
    const fs::path run = fs::path(B.path).parent_path() / (std::string(".storyboard-") + show);
    fs::remove_all(run, ec);
    fs::create_directories(run, ec);
    fs::create_directory_symlink(data, run / "Data", ec);
    if (ec || !fs::is_directory(data)) {
        std::fprintf(stderr, "storyboard: cannot use %s as the data folder\n", data.c_str());
        return 2;
    }
    WritePrefs(run, mode);
    B.run = run.string();
    if (chdir(run.c_str()) != 0) return 2;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    PlatPresent_SetImageListener(OnImage, nullptr);
    for (ZELT_TagItem* t = AnimationTags; t->ti_Tag != ZELT_TAG_DONE; t++)
        if (t->ti_Tag == ZELT_SEQ_RENDER) t->ti_Data = ZELT_TagPtr(&CountHook);
    std::atexit(WriteBoard);
    // The show ends the process through its clean-up; returning means it could not start.
    entry(0, nullptr);
    return 1;
}
