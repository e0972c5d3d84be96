// Music player: plays a tracker module (DBM0, or any other format libopenmpt reads) from its
// memory image while the program goes on, and answers how far playback has got, for the
// position of the sound being heard, so that a show can wait for a beat.
//
// Three ways of playing, chosen at start:
// - device: libopenmpt renders in the sound device's callback thread;
// - silent: no device (the mode asks for none, or none can be opened): a thread renders at the
//   pace of the real-time clock into nothing, so every wait for a position still ends on time;
// - lock-step: while an off-screen presentation runs on the virtual clock, nothing plays by
//   itself; PlatAudio_RenderFrame renders exactly one video frame's samples at a time.
//
// The module object is touched by one thread at a time; positions reach the program through
// atomics. All calls are made from the program's thread. The programs reach the player through
// the run-time music calls (zelt/music.h), which also join it to the display's clock; the audio
// mode identifiers here are also what the preferences tool lists. The player knows nothing of
// the display: it neither waits nor lets frames pass.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Audio modes. The audio mode identifier of the preferences is laid out as:
//   bits 0-3    output: 0 the default sound device, 1 silent
//   bit  4      1 mono, 0 stereo
//   bits 8-11   resampler: 0 libopenmpt's default, 1 none (nearest), 2 linear, 3 cubic,
//               4 windowed sinc (8 taps), 5 Amiga emulation
//   bits 16-23  stereo separation in percent, 1..200; 0 means libopenmpt's default (100)
//   other bits  reserved, 0
// A field holding a value not listed takes its default (0), so any identifier plays.

constexpr uint32_t ZELT_AUDIO_OUTPUT_MASK = 0x0000000Fu;
constexpr uint32_t ZELT_AUDIO_OUTPUT_DEVICE = 0x0;
constexpr uint32_t ZELT_AUDIO_OUTPUT_SILENT = 0x1;
constexpr uint32_t ZELT_AUDIO_MONO = 0x10u;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_MASK = 0x00000F00u;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_SHIFT = 8;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_DEFAULT = 0x000;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_NONE = 0x100;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_LINEAR = 0x200;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_CUBIC = 0x300;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_SINC = 0x400;
constexpr uint32_t ZELT_AUDIO_RESAMPLER_AMIGA = 0x500;
constexpr uint32_t ZELT_AUDIO_SEPARATION_MASK = 0x00FF0000u;
constexpr uint32_t ZELT_AUDIO_SEPARATION_SHIFT = 16;

// The separation field for `percent` (1..200).
constexpr uint32_t ZELT_AudioSeparation(uint32_t percent) {
    return (percent << ZELT_AUDIO_SEPARATION_SHIFT) & ZELT_AUDIO_SEPARATION_MASK;
}

// An identifier taken apart, every field at a value the player uses.
struct ZELT_AudioSettings {
    uint32_t Output;            // ZELT_AUDIO_OUTPUT_DEVICE or _SILENT
    bool Mono;
    uint32_t Resampler;         // ZELT_AUDIO_RESAMPLER_* (shifted, as in the identifier)
    uint32_t SeparationPercent; // 1..200
};
ZELT_AudioSettings ZELT_DecodeAudioMode(uint32_t audioModeID);

// One line describing any identifier, e.g. "device, stereo, sinc resampler, 100% separation",
// written into buf (size bytes, always terminated when size > 0). Returns buf.
const char* ZELT_DescribeAudioMode(uint32_t audioModeID, char* buf, size_t size);

// The named modes the preferences tool lists (short names, typed on its command line), ended
// by an entry whose Name is null.
struct ZELT_AudioMode {
    uint32_t ModeID;
    const char* Name;
};
extern const ZELT_AudioMode ZELT_AudioModes[];

// The mixing frequency tried for a requested one: 0 asks for 44100 Hz; requests are held to
// 8000..192000 Hz. The device may still grant another; the player then uses that.
uint32_t ZELT_AudioRequestRate(uint32_t audioFrequency);

// ---------------------------------------------------------------------------------------------
// The player.

struct PlatMusicPlayer; // the opened player

constexpr uint32_t PLAT_MUSIC_VERSION = 1;

// Opens the player; null when `version` is newer than PLAT_MUSIC_VERSION or memory is
// short. Release with PlatMusic_Close.
[[nodiscard]] PlatMusicPlayer* PlatMusic_Open(uint32_t version);
// Stops any module and releases the player; null is accepted.
void PlatMusic_Close(PlatMusicPlayer* player);

// Results of PlatMusic_Start.
constexpr int32_t PLAT_MUSIC_OK = 0;
constexpr int32_t PLAT_MUSIC_NO_PLAYER = 1;  // player is null
constexpr int32_t PLAT_MUSIC_BAD_MODULE = 2; // image missing, empty or not a module
constexpr int32_t PLAT_MUSIC_NO_MEMORY = 3;  // or no thread could be started

// Starts playing the module in image[0..length) (a module already playing is stopped first).
// The player keeps its own copy: the image may be released as soon as this returns.
// audioModeID and audioFrequency as above; playCount is how many times the song plays
// (1 = once, then silence; 0 = repeats forever). Returns PLAT_MUSIC_OK when it plays; a module
// that cannot be played prints one line to standard output and nothing stays allocated.
// With no usable sound device the music plays silently (one line to standard error says so).
int32_t PlatMusic_Start(PlatMusicPlayer* player, const void* image, uint32_t length,
                        uint32_t audioModeID, uint32_t audioFrequency, uint32_t playCount);

// Stops playback; the device is closed before the module is released. Null, or nothing
// playing, does nothing.
void PlatMusic_Stop(PlatMusicPlayer* player);

// Why the last start failed, in a few words ("" after a start that worked).
const char* PlatMusic_LastError();
// Non-zero: a failed start prints nothing (the caller says it, with PlatMusic_LastError).
void PlatMusic_SetQuiet(int32_t quiet);

// A module looked at without playing it: whether it plays, and when it reaches a position.
struct PlatModuleProbe;
// Null when the image is not a module that plays; `error` (size bytes) then says why.
[[nodiscard]] PlatModuleProbe* PlatMusic_Probe(const void* image, uint32_t length, char* error,
                                               size_t size);
// Seconds from the start of the song at which playback (played once) reaches song position
// `position`, row `row`; the song's length when it never gets there.
double PlatMusic_ProbeTime(PlatModuleProbe* probe, uint16_t position, uint16_t row);
// Releases a probe; null is accepted.
void PlatMusic_ProbeClose(PlatModuleProbe* probe);

// Non-zero once the sound being heard has reached song position `position`, row `row` or
// anything after it (compared as position first, then row), or once the song has ended;
// it stays non-zero after a jump backwards (it answers for the furthest point heard) and
// forever once the end has been heard. Also non-zero when no module is playing (null player,
// never started, failed to start, stopped), so that no wait can hang. It answers at once: a
// caller that waits lets time pass between queries (in lock-step, by rendering frames).
uint16_t PlatMusic_PositionReached(PlatMusicPlayer* player, uint16_t position, uint16_t row);

// How a module is being played.
constexpr uint32_t PLAT_MUSIC_STOPPED = 0;
constexpr uint32_t PLAT_MUSIC_DEVICE = 1;
constexpr uint32_t PLAT_MUSIC_SILENT = 2;
constexpr uint32_t PLAT_MUSIC_LOCKSTEP = 3;

struct PlatMusicState {
    uint32_t Playing;  // PLAT_MUSIC_STOPPED, _DEVICE, _SILENT or _LOCKSTEP
    uint32_t Rate;     // Hz, as granted
    uint32_t Channels; // 1 or 2 rendered by libopenmpt
    bool Heard;        // some sound has been heard; the fields below are valid
    bool Ended;        // the end of the song has been heard
    uint16_t Order, Row; // position being heard (not valid once Ended)
    // Waits for a position (order << 16 | row): whether one is under way (the last query
    // answered 0) and for what; how many have ended since the module started, and for the
    // last of them what it waited for and the position heard when it ended (0xFFFFFFFF: the
    // end of the song).
    bool Waiting;
    uint32_t WaitTarget;
    uint32_t WaitsEnded;
    uint32_t LastWaitTarget, LastWaitHeard;
};
// Fills *state; a null player reads as stopped.
void PlatMusic_GetState(PlatMusicPlayer* player, PlatMusicState* state);
// The player a module was last started on while it still plays, else null: what a status
// display (the web page's) reads with PlatMusic_GetState.
PlatMusicPlayer* PlatMusic_Current();

// ---------------------------------------------------------------------------------------------
// Lock-step rendering for the virtual clock.

// Samples per video frame from an exact accumulator: after n frames, Samples is
// round(n * Rate * FpsDen / FpsNum), so nothing drifts however long a show runs.
struct PlatFrameSamples {
    uint32_t Rate;   // Hz
    uint32_t FpsNum; // video frames per second = FpsNum / FpsDen
    uint32_t FpsDen;
    uint64_t Frames;  // frames counted so far
    uint64_t Samples; // samples handed out so far
};
// Starts counting at frame 0. fpsNum and fpsDen must be non-zero.
void PlatFrameSamples_Init(PlatFrameSamples* counter, uint32_t rate, uint32_t fpsNum,
                           uint32_t fpsDen);
// Samples of the next frame; advances the counter.
uint32_t PlatFrameSamples_Next(PlatFrameSamples* counter);
// The most samples any frame gets at that rate and frame rate.
uint32_t PlatFrameSamples_Max(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen);

// From now on modules started play in lock-step at `rate` Hz (requests are ignored: this is
// the rate the presentation takes) with video frames of fpsNum / fpsDen per second; the frame
// count starts at 0. A standing request for the frames' sound (PlatAudio_RequestFrameSound)
// overrides rate and frame rate. Returns 1, or 0 when an argument is 0. Call before starting
// music. On the virtual clock the run-time music player is the one that begins, renders and
// ends lock-step.
int32_t PlatAudio_BeginLockStep(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen);
// Back to real-time playing for modules started later. Stop the music first.
void PlatAudio_EndLockStep();
// Non-zero while lock-step rendering is on.
int32_t PlatAudio_LockStepActive();

// Renders the next video frame's samples: the playing module's, or silence when none plays or
// its mode is silent (its timing goes on all the same), always as interleaved stereo 16-bit (a
// mono mode is doubled). Writes up to `capacity` frames into out (null: the samples are
// rendered and dropped) and returns the frame's sample count; give PlatFrameSamples_Max of room
// to keep every sample. 0 when lock-step is off. While the frames' sound is requested, the
// samples are also kept for PlatAudio_TakeFrameSound.
uint32_t PlatAudio_RenderFrame(int16_t* out, uint32_t capacity);

// For a consumer of each frame's sound (a capture): lock-step begun from now on runs at `rate`
// Hz and fpsNum / fpsDen frames per second, whatever its caller asks, and keeps each frame's
// samples until they are taken. Ask before the music starts. Returns 1, or 0 when an argument
// is 0. PlatAudio_EndFrameSound withdraws the request.
int32_t PlatAudio_RequestFrameSound(uint32_t rate, uint32_t fpsNum, uint32_t fpsDen);
void PlatAudio_EndFrameSound();
// The samples of the frame rendered last (interleaved stereo 16-bit, *frames of them), once:
// null with *frames 0 when no frame has been rendered since the last take, or the sound is
// not requested. Valid until the next frame is rendered.
const int16_t* PlatAudio_TakeFrameSound(uint32_t* frames);
