// Names of the display and audio modes a user chooses from, and their identifiers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AudioChoice {
    uint32_t id;
    std::string name;
};

// Every audio mode offered, in the player's order.
std::vector<AudioChoice> AudioChoices();

// "window-PAL-320x256": presentation, family, size.
std::string DisplayModeName(uint32_t id);
// A display mode by name (case does not matter) or by number (decimal or 0x...).
std::optional<uint32_t> ParseDisplayMode(const std::string& text);
// An audio mode by name or by number.
std::optional<uint32_t> ParseAudioMode(const std::string& text);
// One line on an audio mode identifier.
std::string DescribeAudioMode(uint32_t id);
