// Start-up and clean-up pieces shared inside the show framework.
#pragma once

#include <cstdint>

// Opens the music player into DBPlayerBase; when it cannot be opened, prints why and exits
// with status 0 (nothing else is open at that point).
void DemoOpenPlayer();
// Closes the player, stopping any music.
void DemoClosePlayer();

// The picture on screen: its palette table, which the fade-out at shut-down needs (null when
// no picture is shown).
extern const uint32_t* PicturePalette;

// The start picture's pixels while they are loaded, and whether the display layer was started.
extern uint8_t* CompatChunky;
extern bool GfxStarted;
