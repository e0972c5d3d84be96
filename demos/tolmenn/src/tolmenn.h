// The second show: its script and the render hook of its quake scene.
#pragma once

#include <cstdint>

#include "zelt/scene.h"

// The version string the platform's version command looks for (and --version prints).
extern const char TolmennVersion[];
// The program with its command line (DemoMain): returns only for --help, --version,
// --list-modes, a bad command line or unreadable preferences; otherwise the run ends the
// process through its clean-up.
int TolmennMain(int argc, char** argv);
// Loads the intro scene while the start picture is up.
void TolmennLoadFirst();
// Plays the show after the start-up; does not return.
[[noreturn]] void TolmennShow();
// Releases whatever the show still holds (called by the clean-up).
void TolmennRelease();
// RenderFrameHook that switches the soldier and the dog to their standing sequences at 30 s.
uintptr_t RenderQuakeFrameHook(ZELT_Hook* hook, void* scene, void* message);
