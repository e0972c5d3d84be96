// The watched run: a child process playing the show with a watcher on the render hook and an
// image listener, its facts kept in the run's folder.
#include "watch.h"
#include "files.h"
#include "scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "zelt/colour.h"
#include "zelt/demo.h"
#include "zelt/display.h"
#include "zelt/files.h"
#include "zelt/plat_clock.h"
#include "zelt/plat_video.h"
#include "zelt/sequencer.h"
#include "zelt/view.h"

namespace fs = std::filesystem;

namespace {

// Bumped whenever FrameFacts or the way a run is made changes, so older facts are not read.
constexpr int kFactsVersion = 1;

// --- the child ----------------------------------------------------------------------------------

struct Watcher {
    const ShowWatch* watch = nullptr;
    std::FILE* facts = nullptr;
    // One entry for each probe, in the order of the watch's own list, since the index is also the
    // probe's bit in FrameFacts::texts. An entry stays empty when its file can't be unpacked or is
    // too short, and is then not looked for.
    std::vector<std::vector<uint8_t>> texts; // each probe's w x h pens
    ZELT_Scene* scene = nullptr;
    // Set by the frame drawn at the last key, so that the same scene object played again straight
    // after counts as a new scene though its pointer is unchanged.
    bool sceneEnded = true;
    bool drawing = false; // inside the show's render hook
    // Filled by WatchRender before the show draws and copied by OnImage. The scene number in it
    // carries over from frame to frame.
    FrameFacts current{};
    ZELT_Entity* morphs[kWatchedMorphs] = {};
};
Watcher W;

// Sets bit i of f.texts when probe i lies on the image. Only the probes meant for the frame's
// scene are tried, and no more than 32, the bits of the mask.
void LookForTexts(FrameFacts& f, const PlatFrameImage* im) {
    if (f.viewWidth != 320 || im->Width != 320 || !im->Pens) return; // the layout's own width
    for (size_t i = 0; i < W.watch->texts.size() && i < 32; i++) {
        const TextProbe& p = W.watch->texts[i];
        bool here = false;
        for (int32_t s : p.scenes) here |= s == f.scene;
        if (!here || W.texts[i].empty()) continue;
        // The compare below reads the whole rectangle, so a text reaching past the bottom or right
        // edge is left out. A probe at y 131, 61 high, with viewTop 0 needs an image of at least
        // 192 lines.
        if (f.viewTop + p.y + p.h > im->Height || p.x + p.w > im->Width) continue;
        bool all = true;
        for (int32_t y = 0; y < p.h && all; y++) {
            const uint8_t* src = W.texts[i].data() + size_t(y) * size_t(p.w);
            const uint8_t* dst = im->Pens + size_t(f.viewTop + p.y + y) * size_t(im->Width) + p.x;
            // Pen 0 of the text matches whatever the picture shows there; every other pen must be
            // equal.
            for (int32_t x = 0; x < p.w && all; x++) all = src[x] == 0 || src[x] == dst[x];
        }
        if (all) f.texts |= 1u << i;
    }
}

// Writes one record for each image. An image that arrives outside the render hook, such as one of
// a fade between scenes, belongs to no scene and gets scene -1.
void OnImage(void*, const PlatFrameImage* im) {
    FrameFacts f{};
    if (W.drawing) {
        f = W.current;
    } else {
        f.scene = -1;
        // Zero would be a real morph frame number, so "none" has to be -1.
        for (int m = 0; m < kWatchedMorphs; m++) f.morphFrame[m] = -1;
    }
    f.frame = im->Frame;
    PlatEClockVal e{};
    ReadEClock(nullptr, &e);
    f.eclock = uint64_t{e.ev_hi} << 32 | e.ev_lo;
    f.width = im->Width;
    f.height = im->Height;
    std::memcpy(f.palette, im->Palette, sizeof f.palette);
    if (f.scene >= 0) LookForTexts(f, im);
    // The records are raw structs, read back by ReadFacts in the same program. The file is never
    // closed here: std::exit flushes it, so a killed child can lose its last records.
    std::fwrite(&f, sizeof f, 1, W.facts);
}

// Between the sequencer and the show's render hook: notes what the frame is, then draws it.
uintptr_t WatchRender(ZELT_Hook*, void* object, void* message) {
    auto* scene = static_cast<ZELT_Scene*>(object);
    FrameFacts& c = W.current;
    // A scene's sequence ends with the frame at its last key; the next frame begins another.
    if (scene != W.scene || W.sceneEnded) {
        W.scene = scene;
        // Counts up from -1, so the first scene is 0, the numbering that the probes' scene lists
        // and ScenesOf use.
        c.scene++;
        const ZELT_KeyFrame* first = ZELT_GetFirstSceneKeyFrame(scene);
        const ZELT_KeyFrame* last = ZELT_GetLastSceneKeyFrame(scene);
        c.start = first ? first->Time : 0;
        c.end = last ? last->Time : 0;
        for (size_t m = 0; m < W.watch->morphs.size() && m < kWatchedMorphs; m++) {
            ZELT_Entity* e = FindEntity(scene->FirstEntity, W.watch->morphs[m].c_str());
            // Looked up anew for each scene and cleared when absent, so that no entity of an
            // earlier scene is followed.
            W.morphs[m] = e && e->Type == ZELT_MORPHOBJECT ? e : nullptr;
        }
    }
    c.time = CurrentTime;
    PlatEClockVal e{};
    ReadEClock(nullptr, &e);
    // Just the low word: at 709379 ticks a second it wraps after about 6054 seconds, far beyond
    // the ten minutes a run is given.
    c.clock = e.ev_lo;
    c.farPlane = ZELT_FarPlaneDistance;
    c.viewWidth = XView ? static_cast<int32_t>(XView->Width) : 0;
    c.viewTop = DView ? DView->YOffset : 0;
    c.seqStart = tmpSeqTime;
    for (int m = 0; m < kWatchedMorphs; m++) {
        const ZELT_Entity* ent = W.morphs[m];
        c.morphFrame[m] = -1;
        c.seqLength[m] = c.seqStep[m] = 0;
        c.seqTable[m] = 0;
        if (!ent) continue;
        // The entity keeps no frame number that is read here, so it is found by matching its
        // current vertex pointer against the frames' pointers. If several match, the last one
        // counts; if none does, it stays -1.
        for (uint32_t i = 0; i < ent->MorphFrameCount; i++)
            if (ent->MorphVertices[i] == ent->Vertices) c.morphFrame[m] = static_cast<int32_t>(i);
        c.seqLength[m] = ent->SeqLength;
        c.seqStep[m] = ent->SeqStep;
        // The address serves only to tell one table from another between frames; it can't be
        // followed in the parent.
        c.seqTable[m] = reinterpret_cast<uintptr_t>(ent->SeqTable);
    }
    // Takes effect at the next call. The exact compare relies on the last frame of a scene being
    // drawn at precisely its last key.
    W.sceneEnded = CurrentTime == c.end;
    if (W.watch->quitAtFrame && PlatClock_FrameCount() >= W.watch->quitAtFrame) PlatRequestQuit();

    // Raised only once the facts are complete, because OnImage copies them for any image delivered
    // while the show's hook runs.
    W.drawing = true;
    const uintptr_t result = RenderHook.h_Entry(&RenderHook, object, message);
    W.drawing = false;
    return result;
}

ZELT_Hook WatchHook = {WatchRender, nullptr};

// Runs in the forked child and never returns. Set-up failures leave through _exit with 126, which
// skips the exit handlers and stdio buffers inherited from the parent.
[[noreturn]] void PlayInChild(const ShowWatch& watch, const std::string& dir) {
    const int out = open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    W.watch = &watch;
    W.facts = std::fopen("facts.bin", "wb");
    if (!W.facts) _exit(126);
    W.current.scene = -1;
    for (const TextProbe& p : watch.texts) {
        std::vector<uint8_t> pens;
        if (auto* image = static_cast<uint8_t*>(XPK_UnPackFile(("Data/" + p.file).c_str()))) {
            // The last line needs only its width, not a full stride. Credits card 9 starts at 9 *
            // 63 * 320 = 181440 and needs 320 * 60 + 320 bytes more, 200960 in all.
            const uint64_t need = p.offset + uint64_t(p.stride) * uint64_t(p.h - 1) + uint64_t(p.w);
            if (FileSize >= need)
                for (int32_t y = 0; y < p.h; y++) {
                    const uint8_t* line = image + p.offset + size_t(y) * size_t(p.stride);
                    pens.insert(pens.end(), line, line + p.w);
                }
            ZELT_FreeVec(image);
        }
        W.texts.push_back(std::move(pens));
    }
    PlatPresent_SetImageListener(OnImage, nullptr);
    // Puts the watcher in the show's own tag list before its entry runs; WatchRender then passes
    // each call on to RenderHook.
    for (ZELT_TagItem* t = AnimationTags; t->ti_Tag != ZELT_TAG_DONE; t++)
        if (t->ti_Tag == ZELT_SEQ_RENDER) t->ti_Data = ZELT_TagPtr(&WatchHook);

    // The show ends the process through its clean-up; returning means no preferences.
    std::exit(watch.entry(0, nullptr));
}

// --- the parent -------------------------------------------------------------------------------

using zelt_test::ReadText;

uint64_t StampOf(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return uint64_t(st.st_mtim.tv_sec) * 1000000000u + uint64_t(st.st_mtim.tv_nsec);
}

// What a run's facts depend on: this program, the data and the watch itself.
std::string IdentityOf(const ShowWatch& watch) {
    std::ostringstream id;
    id << "facts " << kFactsVersion << " size " << sizeof(FrameFacts) << "\n";
    const fs::path self = fs::read_symlink("/proc/self/exe");
    id << self.string() << " " << fs::file_size(self) << " " << StampOf(self) << "\n";
    id << watch.show << " " << std::hex << watch.displayID << std::dec << " " << watch.music << " "
       << watch.quitAtFrame << "\n";
    for (const TextProbe& p : watch.texts) {
        id << p.file << " " << p.offset << " " << p.stride << " " << p.x << " " << p.y << " " << p.w
           << " " << p.h;
        for (int32_t s : p.scenes) id << " " << s;
        id << "\n";
    }
    for (const std::string& m : watch.morphs) id << m << "\n";
    // Sorted by name, because a directory is listed in no fixed order and the same data must give
    // the same identity.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ShowData(watch.show), ec))
        files[entry.path().filename().string()] =
            std::to_string(entry.file_size()) + " " + std::to_string(StampOf(entry.path()));
    for (const auto& [name, stamp] : files) id << name << " " << stamp << "\n";
    return id.str();
}

// Writes seven 32-bit words, high byte first: 44100 goes out as 00 00 AC 44. The fourth word is 1
// when the music is off.
void WritePrefs(const fs::path& dir, uint32_t displayID, bool music) {
    const uint32_t words[7] = {displayID, 0, 44100, music ? 0u : 1u, 0, 0, 0};
    std::ofstream out(dir / ".preferences", std::ios::binary);
    for (uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) out.put(static_cast<char>(w >> s));
}

void ReadFacts(WatchedRun& run) {
    const std::string bytes = ReadText(fs::path(run.dir) / "facts.bin");
    // The division drops an incomplete record at the end, as a child stopped while writing may
    // leave.
    run.frames.resize(bytes.size() / sizeof(FrameFacts));
    if (!run.frames.empty()) std::memcpy(run.frames.data(), bytes.data(), run.frames.size() * sizeof(FrameFacts));
    run.out = ReadText(fs::path(run.dir) / "stdout.txt");
    run.err = ReadText(fs::path(run.dir) / "stderr.txt");
}

// Holds the lock file of a run's folder: the cases of a program run at the same time, and those
// that watch the same run take turns at its folder, so that the first plays the show and the
// others read what it kept.
struct RunLock {
    int fd;
    explicit RunLock(const fs::path& file) : fd(open(file.c_str(), O_CREAT | O_RDWR, 0644)) {
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~RunLock() {
        // The forked child inherits this descriptor, and the lock lasts until both copies are
        // closed; Play has waited for the child by then.
        if (fd >= 0) close(fd); // releases the lock
    }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
};

WatchedRun Play(const ShowWatch& watch) {
    WatchedRun run;
    const fs::path dir = zelt_test::Scratch(watch.name);
    run.dir = dir.string();
    // Kept under a name of its own, not in the run's folder, which is removed below while the lock
    // is held.
    const RunLock lock(zelt_test::Scratch(watch.name + ".lock"));
    const std::string identity = IdentityOf(watch);
    // The identity is written only after a normal end with status 0, so a match stands for both
    // results.
    if (ReadText(dir / "identity") == identity) {
        run.exited = true;
        run.status = 0;
        ReadFacts(run);
        return run;
    }

    // This removes the old identity too, so a run broken off midway is not taken for a finished
    // one. The Data link is deleted without touching the files it points to.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::create_directory_symlink(ShowData(watch.show), dir / "Data");
    WritePrefs(dir, watch.displayID, watch.music);
    // Otherwise text still buffered here would be copied by the fork and written a second time
    // when the child exits.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) PlayInChild(watch, run.dir);
    int wstatus = 0;
    const auto begun = std::chrono::steady_clock::now();
    // Polls instead of blocking so that the time limit can be applied. A child killed for it is
    // collected by a later turn and reported through run.signal.
    while (waitpid(pid, &wstatus, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() - begun > std::chrono::minutes(10)) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.exited = WIFEXITED(wstatus);
    if (run.exited) run.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
    ReadFacts(run);
    // Only a run that ended normally is kept for the next cases.
    if (run.exited && run.status == 0) std::ofstream(dir / "identity", std::ios::binary) << identity;
    return run;
}

// The table has one leading word, then three words a colour with the value in the top byte. Colour
// 2 is in words 7 to 9: FF000000, 80000000 and 0 give FF8000.
uint32_t Colour(const uint32_t* table, uint32_t i) {
    return (table[1 + 3 * i] >> 24) << 16 | (table[2 + 3 * i] >> 24) << 8 | (table[3 + 3 * i] >> 24);
}

} // namespace

// Plays at most once per name in a process, so watches that differ need different names.
// References into a std::map survive later insertions, so callers may keep the result.
const WatchedRun& WatchShow(const ShowWatch& watch) {
    static std::map<std::string, WatchedRun> runs;
    auto it = runs.find(watch.name);
    if (it == runs.end()) it = runs.emplace(watch.name, Play(watch)).first;
    return it->second;
}

// Relies on scene numbers rising by one. Frames numbered -1, 0, 0, -1, 1 give two scenes, frames 1
// to 2 and frame 4.
std::vector<PlayedScene> ScenesOf(const WatchedRun& run) {
    std::vector<PlayedScene> scenes;
    for (size_t i = 0; i < run.frames.size(); i++) {
        const FrameFacts& f = run.frames[i];
        if (f.scene < 0) continue;
        if (f.scene == static_cast<int32_t>(scenes.size()))
            scenes.push_back({i, i, f.start, f.end});
        else if (f.scene == static_cast<int32_t>(scenes.size()) - 1)
            scenes.back().last = i;
    }
    return scenes;
}

std::string ShowData(const std::string& show) { return std::string(ZELT_SHOWS_DIR) + "/" + show + "/Data"; }

std::vector<uint8_t> DataFile(const std::string& show, const std::string& name) {
    std::vector<uint8_t> bytes;
    const std::string path = ShowData(show) + "/" + name;
    if (!fs::exists(path)) return bytes;
    if (auto* image = static_cast<uint8_t*>(XPK_UnPackFile(path.c_str()))) {
        bytes.assign(image, image + FileSize);
        ZELT_FreeVec(image);
    }
    return bytes;
}

std::vector<uint32_t> PaletteColours(const std::string& show, const std::string& name) {
    std::vector<uint32_t> colours;
    std::vector<uint8_t> bytes = DataFile(show, name);
    if (bytes.empty()) return colours;
    uint32_t* table = ZELT_ReadPaletteTable(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!table) return colours;
    // Any table other than 256 colours with a zero low half in its first word gives an empty
    // result, which callers can tell by the size.
    if (ZELT_PaletteTableCount(table) == 256 && (table[0] & 0xFFFF) == 0)
        for (uint32_t i = 0; i < 256; i++) colours.push_back(Colour(table, i));
    ZELT_FreeVec(table);
    return colours;
}

std::vector<uint32_t> Flat(uint32_t rgb) { return std::vector<uint32_t>(256, rgb); }

std::vector<uint32_t> PaletteOf(const FrameFacts& f) { return std::vector<uint32_t>(f.palette, f.palette + 256); }
