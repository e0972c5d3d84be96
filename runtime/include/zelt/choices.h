// The display and audio modes a user chooses from, by name ("window-PAL-320x256", "stereo-sinc")
// or by number: for the shows' command line and the preferences tool, which name them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// "window-PAL-320x256" (presentation, family, size) into buf; "unknown" for an identifier that
// is no mode. Returns buf.
const char* ZELT_DisplayModeName(uint32_t id, char* buf, size_t size);
// A display mode by name (case does not matter) or by number (decimal or 0x...). A name without
// its presentation ("PAL-320x256", "card-1280x800") takes `presentation`. 1 when it is a mode.
int32_t ZELT_ParseDisplayMode(const char* text, uint32_t presentation, uint32_t* id);
// An audio mode by name or by number (any number is an audio mode). 1 when known.
int32_t ZELT_ParseAudioMode(const char* text, uint32_t* id);
// Whether users are offered the mode's presentation (the capture presentation, which only hands
// frames to tests, is not; it still parses).
int32_t ZELT_OfferedMode(uint32_t id);

// Prints the offered display modes and the audio modes whose line holds `word` (case does not
// matter; null or "" prints all), under their headings. Returns the number of modes printed.
uint32_t ZELT_ListModes(std::FILE* out, const char* word);

// Where a user's own preferences for an installed show live:
// $XDG_CONFIG_HOME/zelt/<program>.preferences, or ~/.config/zelt/<program>.preferences when
// XDG_CONFIG_HOME is not set (or not absolute). 0 when neither can be made (no HOME either).
int32_t ZELT_UserPrefsPath(const char* program, char* buf, size_t size);
