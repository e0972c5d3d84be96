// Names of the display and audio modes a user chooses from, and their identifiers (the
// run-time's choices, which the shows' command line takes too).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// "window-PAL-320x256": presentation, family, size.
std::string DisplayModeName(uint32_t id);
// A display mode by name (case does not matter) or by number (decimal or 0x...).
std::optional<uint32_t> ParseDisplayMode(const std::string& text);
// An audio mode by name or by number.
std::optional<uint32_t> ParseAudioMode(const std::string& text);
// One line on an audio mode identifier.
std::string DescribeAudioMode(uint32_t id);
