// The programs' music player: starts a tracker module from its memory image, stops it, and
// answers how far playback has got so that a show can wait for a beat. It plays on its own
// while the program goes on: through the sound device, silently on the real-time clock when
// there is none (waits still end on time), or, on the virtual clock of the off-screen
// presentations, one video frame's worth of sound with every frame.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZELT_MusicPlayer; // the opened player

constexpr uint32_t ZELT_MUSIC_VERSION = 1;

// Opens the player; null when `version` is newer than ZELT_MUSIC_VERSION or memory is short.
// Release with ZELT_CloseMusicPlayer.
[[nodiscard]] ZELT_MusicPlayer* ZELT_OpenMusicPlayer(uint32_t version);
// Stops any module and releases the player; null is accepted.
void ZELT_CloseMusicPlayer(ZELT_MusicPlayer* player);

// Starts the module image[0..length) (DBM0, or any format libopenmpt reads; a module already
// playing stops first). audioModeID and audioFrequency are the preferences' words (the mode's
// bit layout is in the platform's zelt/audio.h; the frequency is a request, the device may
// grant another); playCount is how many times the song plays: 1 once, then silence; 0 for ever.
// Returns 0 when the module plays. The player keeps its own copy of what it needs: the image
// may be released right after. A module that cannot be played prints one line and leaves
// nothing allocated; a null player answers 1.
int32_t ZELT_StartMusic(ZELT_MusicPlayer* player, const void* image, uint32_t length,
                        uint32_t audioModeID, uint32_t audioFrequency, uint32_t playCount);

// Stops playback; the image may be released afterwards. Null, or nothing playing, does nothing.
void ZELT_StopMusic(ZELT_MusicPlayer* player);

// Non-zero once the sound being heard has reached song position `position` and row `row` or
// gone past it (position first, then row), for the furthest point heard so far, and from the
// moment the song has ended. Also non-zero when nothing plays (null player, no module started,
// start failed, stopped) and once the user has asked to quit, so that no wait can hang. Each
// answer 0 lets one video frame pass (WaitTOF): a wait calls it in a loop until it answers
// non-zero, and the window stays alive meanwhile.
uint16_t ZELT_MusicPositionReached(ZELT_MusicPlayer* player, uint16_t position, uint16_t row);

// Why the last ZELT_StartMusic did not play ("" when it did).
const char* ZELT_MusicError();
// Non-zero: a module that cannot be played is not reported by the player; the caller says so
// (with ZELT_MusicError).
void ZELT_SetMusicQuiet(int32_t quiet);

// A module looked at without playing it (the shows' check run and their length estimate).
struct ZELT_MusicProbe;
// Null when the image is no module that plays; `error` (size bytes) then says why.
[[nodiscard]] ZELT_MusicProbe* ZELT_ProbeMusic(const void* image, uint32_t length, char* error,
                                               size_t size);
// Seconds from the start of the song (played once) to song position `position`, row `row`;
// the song's length when it never gets there.
double ZELT_MusicProbeTime(ZELT_MusicProbe* probe, uint16_t position, uint16_t row);
// Releases a probe; null is accepted.
void ZELT_FreeMusicProbe(ZELT_MusicProbe* probe);
