// Inside the music player: the record behind PlatMusicPlayer, the ring through which the
// rendering thread tells the program which position each stretch of sound holds, and the
// stages that share them (module rendering, sound output, lock-step).
#pragma once

#include "zelt/audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct openmpt_module;

// ---------------------------------------------------------------------------------------------
// Positions of the rendered sound. The module is read in blocks of kBlockFrames frames, the size
// libopenmpt mixes in: whole blocks give the same sound however the output slices it. Every
// block gets one record: the sample it starts at, the position at that sample and the furthest
// position so far. One thread writes, the program's thread reads; each slot is a small seqlock.

constexpr uint32_t kBlockFrames = 512;

// A record's position word: bits 32-63 the position (order << 16 | row), bits 0-31 the
// furthest position so far, or kEnded once the song has ended.
constexpr uint32_t kEnded = 0xFFFFFFFFu;

struct PositionSlot {
    std::atomic<uint64_t> Seq{0}; // 2n + 2 once record n is complete, odd while written
    std::atomic<uint64_t> Start{0};
    std::atomic<uint64_t> Pos{0};
};

struct PositionRing {
    // Holds 32768 frames of history, many times what lies between the sound being mixed and
    // the sound being heard.
    static constexpr uint32_t Slots = 64;
    PositionSlot Slot[Slots];
    std::atomic<uint64_t> Count{0}; // records published
};

// Empties the ring; only while no other thread uses it.
void ResetPositions(PositionRing* ring);
// Appends a record (writer thread only).
void PublishPosition(PositionRing* ring, uint64_t start, uint64_t pos);
// Position word of the record that holds `sample`; false when no record kept does.
bool FindPosition(const PositionRing* ring, uint64_t sample, uint64_t* pos);

// ---------------------------------------------------------------------------------------------
// Rendering: the module, the block being handed out, the count of frames handed out. Touched by
// one thread at a time.

struct ModuleRender {
    openmpt_module* Module = nullptr;
    uint32_t Rate = 44100;
    uint32_t Channels = 2;
    PositionRing* Ring = nullptr;
    uint64_t Rendered = 0;  // frames handed out, silence after the end included
    uint32_t Furthest = 0;  // furthest position read so far
    bool Ended = false;     // libopenmpt has reached the end of the song
    uint32_t BlockFill = 0; // frames in Block
    uint32_t BlockUsed = 0; // frames of Block handed out
    int16_t Block[kBlockFrames * 2] = {};
};

// The module from image[0..length) set up for the settings, or null with *error set.
[[nodiscard]] openmpt_module* CreateModule(const void* image, size_t length,
                                           const ZELT_AudioSettings& settings,
                                           uint32_t playCount, std::string* error);
void DestroyModule(openmpt_module* module);

// Hands out the next `frames` frames of Channels interleaved samples into out, silence once
// the song has ended, reading and publishing blocks as needed.
void RenderModule(ModuleRender* render, int16_t* out, uint32_t frames);

// ---------------------------------------------------------------------------------------------
// The player.

struct PlatMusicPlayer {
    uint32_t Playing = PLAT_MUSIC_STOPPED;
    ModuleRender Render;
    PositionRing Ring;
    bool EndSeen = false; // the program has seen the end: every query answers yes
    bool Muted = false;   // silent mode: in lock-step the frames' sound is silence
    // Waits for a position: the one under way (the last query answered "not yet") and the
    // last one that ended, with what was heard when it ended.
    bool Waiting = false;
    uint32_t WaitTarget = 0; // order << 16 | row
    uint32_t WaitsEnded = 0;
    uint32_t LastWaitTarget = 0, LastWaitHeard = 0;

    // Device and silent output: when the last buffer was asked for and the frame it began
    // at (a seqlock; 0 until the first buffer); the sound heard lags the buffer by Latency
    // frames.
    std::atomic<uint32_t> TimingSeq{0};
    std::atomic<int64_t> TimingNs{0};
    std::atomic<uint64_t> TimingStart{0};
    uint32_t Latency = 1024;

    uint32_t Device = 0; // SDL audio device, 0 none

    std::thread Silent;
    std::mutex SilentLock;
    std::condition_variable SilentWake;
    bool SilentStop = false;
};

int64_t MonotonicNs();
// Frames per output buffer at a rate (device and silent output alike).
uint32_t BufferFrames(uint32_t rate);

// Called for each buffer the output asks for, at time `nowNs`: records the timing, then
// renders into the buffer.
void FillOutputBuffer(PlatMusicPlayer* player, int16_t* out, uint32_t frames, int64_t nowNs);

// Opens the default sound device for the player's rate and channels and starts it; on
// success Render.Rate and Latency hold what the device granted. False (with *error set)
// when no device can be used.
bool StartDevice(PlatMusicPlayer* player, std::string* error);
void StopDevice(PlatMusicPlayer* player);

// The thread that renders at real-time pace into nothing. False when it cannot start.
bool StartSilent(PlatMusicPlayer* player);
void StopSilent(PlatMusicPlayer* player);

// The frame being heard now for device and silent output; false while nothing is heard yet.
bool HeardSample(PlatMusicPlayer* player, uint64_t* sample);

// Lock-step: the rate modules take, 0 when off; the player rendering in lock-step.
uint32_t LockStepRate();
void SetLockStepPlayer(PlatMusicPlayer* player);
void ForgetLockStepPlayer(PlatMusicPlayer* player);
