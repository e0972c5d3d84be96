// The programs' music player: starts a tracker module from its memory image, stops it, and
// answers how far playback has got so that a show can wait for a beat. It plays on its own
// while the program goes on: through the sound device, silently on the real-time clock when
// there is none (waits still end on time), or, on the virtual clock of the off-screen
// presentations, one video frame's worth of sound with every frame.
#pragma once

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
