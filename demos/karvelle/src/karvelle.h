// The first show: its script and the render hooks of its scenes.
#pragma once

#include <cstdint>

#include "zelt/scene.h"

// The ten credits bitmaps of the title scene (320 x 63 pens each), loaded for that scene.
extern uint8_t* CreditsChunky;

// The version string the platform's version command looks for (and --version prints).
extern const char KarvelleVersion[];
// The program with its command line (DemoMain): returns only for --help, --version,
// --list-modes, a bad command line or unreadable preferences; otherwise the run ends the
// process through its clean-up.
int KarvelleMain(int argc, char** argv);
// Plays the show after the start-up; does not return.
[[noreturn]] void KarvelleShow();
// Releases whatever the show still holds (called by the clean-up).
void KarvelleRelease();

// RenderFrameHook with the stereo caption over the frame from 7 s on.
uintptr_t RenderIntroFrameHook(ZELT_Hook* hook, void* scene, void* message);
// RenderFrameHook with the credits bitmap of the current second over the frame.
uintptr_t RenderTitleFrameHook(ZELT_Hook* hook, void* scene, void* message);
// RenderFrameHook with the end text over the frame and a white flash at 10 s.
uintptr_t RenderEndFrameHook(ZELT_Hook* hook, void* scene, void* message);
