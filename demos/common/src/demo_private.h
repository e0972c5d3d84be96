// Start-up and clean-up pieces shared inside the show framework.
#pragma once

#include <cstdint>

// Opens the music player into DBPlayerBase; when it cannot be opened, prints why and exits
// with status 0 (nothing else is open at that point).
void DemoOpenPlayer();
// Hooks the player's waits to the video-frame clock (with the player open).
void DemoMusicClockOpen();
// Once the display has chosen its clock: on the virtual clock the player renders one video
// frame of music per frame that passes.
void DemoSyncMusicClock();
// Undoes both.
void DemoMusicClockClose();
// Closes the player (stopping any music) and undoes DemoSyncMusicClock.
void DemoClosePlayer();

// The picture on screen: its palette table, which the fade-out at shut-down needs (null when
// no picture is shown).
extern const uint32_t* PicturePalette;

// The start picture's pixels while they are loaded, and whether the display layer was started.
extern uint8_t* CompatChunky;
extern bool GfxStarted;
