// Watching a show play. The show's own script (the library behind the program's main) runs in
// a child process of the test, in a scratch folder next to the generated data, on the virtual
// clock of the capture presentation. The child puts a watcher between the sequencer and the
// show's render hook (through the render tag of AnimationTags, so the script is untouched) and
// an image listener on the presenter, and writes down for every video frame what was presented
// and, for the frames a scene draws, what the engine was told: which scene, its time, the far
// plane, the morph sequences of some objects and which of some text bitmaps lie over the frame.
//
// A run takes seconds, so the facts of a run are kept in its scratch folder and read again by
// the later test cases of the same build (they run as processes of their own), as long as the
// test program and the data are the same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A text bitmap the script draws over its frames, looked for in the frames of some scenes.
struct TextProbe {
    std::string file;            // under Data/
    uint32_t offset;             // first byte of the bitmap in the file
    int32_t stride;              // bytes from one source line to the next
    int32_t x, y, w, h;          // where the script draws it, in the 320-pixel-wide layout
    std::vector<int32_t> scenes; // scenes (numbered in order of play) whose frames are searched
};

constexpr int kWatchedMorphs = 2;

struct ShowWatch {
    std::string name;  // scratch folder of the run
    std::string show;  // the show's folder under the generated shows (its Data/)
    int (*entry)(int, char**); // the program's entry (its main)
    uint32_t displayID;
    bool music;
    std::vector<TextProbe> texts;      // at most 32
    std::vector<std::string> morphs;   // morph objects watched, by entity name (at most 2)
    uint64_t quitAtFrame = 0;          // non-zero: a quit is requested in the first scene frame
                                       // drawn at or after this video frame
};

// One presented video frame.
struct FrameFacts {
    uint64_t frame;       // video frame number
    uint64_t eclock;      // E-clock once the frame has started
    int32_t width, height; // front screen
    // The scene frame drawn into it; scene is -1 for frames no scene drew (fades, pictures).
    int32_t scene;        // scenes numbered in order of play, from 0
    uint32_t time;        // CurrentTime the sequencer gave the frame
    uint32_t clock;       // low word of the E-clock when the sequencer handed the frame over
    uint32_t start, end;  // times of the scene's first and last keys
    int32_t farPlane;     // ZELT_FarPlaneDistance
    int32_t viewWidth, viewTop; // render view width and its first row on the screen
    uint32_t texts;       // bit i: every pen of text probe i lies on the frame where drawn
    uint32_t seqStart;    // tmpSeqTime
    int32_t morphFrame[kWatchedMorphs]; // morph frame shown, -1: no such morph object
    uint32_t seqLength[kWatchedMorphs], seqStep[kWatchedMorphs];
    uint64_t seqTable[kWatchedMorphs];  // address of the sequence table (identity only)
    uint32_t palette[256]; // 0x00RRGGBB as presented
};

struct WatchedRun {
    bool exited = false;
    int status = -1;
    int signal = 0;
    std::string out, err; // the show's standard output and error
    std::string dir;      // the run's folder (the capture file of a record run is there)
    std::vector<FrameFacts> frames;
};

// Plays the show once (or reads the facts of an identical earlier run).
const WatchedRun& WatchShow(const ShowWatch& watch);

// The scenes of a run, from its frames.
struct PlayedScene {
    size_t first, last; // indices of its first and last frames in WatchedRun::frames
    uint32_t start, end;
};
std::vector<PlayedScene> ScenesOf(const WatchedRun& run);

// The generated data of a show, and one of its files (unpacked); empty when missing.
std::string ShowData(const std::string& show);
std::vector<uint8_t> DataFile(const std::string& show, const std::string& name);
// The colours of a palette file as presented (0x00RRGGBB), empty when it cannot be read.
std::vector<uint32_t> PaletteColours(const std::string& show, const std::string& name);
// 256 times one colour.
std::vector<uint32_t> Flat(uint32_t rgb);
std::vector<uint32_t> PaletteOf(const FrameFacts& f);
