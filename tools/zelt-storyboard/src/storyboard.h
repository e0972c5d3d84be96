// A show's storyboard: the show is played once, off screen on the virtual clock with its music,
// from a scratch folder beside the picture (its own .preferences, Data/ linked to the show's
// data), and every presented frame that falls on a whole multiple of the interval is kept as a
// small picture with the show time and the number of the scene drawing it. When the show ends
// (through its clean-up) the pictures are written as one PNG, a row of eight after another.
//
//   zelt-storyboard-<show> <data folder> <picture.png> [mode id, hex] [seconds between frames]
//
// The mode is any capture mode of zelt-prefs (default 0x03011000, PAL 320x256); the interval
// is 2 s unless given.
#pragma once

// Plays the show through `entry` (its program's main) and writes the storyboard. Returns only
// on a usage error or when the show returned (no preferences): 1 or 2.
int RunStoryboard(const char* show, int (*entry)(int, char**), int argc, char** argv);
