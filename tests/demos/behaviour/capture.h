// A short stretch of a show written by the record or share presentation: the show plays into
// its first scene, a quit is requested there, the program ends through its clean-up, and the
// file it leaves is read back by ffprobe and ffmpeg.
#pragma once

#include <cstdint>
#include <string>

void ExpectShortCapture(const std::string& show, int (*entry)(int, char**), uint32_t presentation);
