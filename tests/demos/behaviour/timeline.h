// The timeline a show should keep, as the data generator works it out to compose the music:
// every scene lasting until its last key, every other step of the script its fixed duration,
// each wait for the music ending where the music was laid out to be.
#pragma once

#include <string>
#include <vector>

#include "watch.h"

struct ExpectedScene {
    std::string file; // e.g. "Data/Title.zelt"
    size_t song;      // the module playing under it (0: the first)
    double songAt;    // seconds from that module's start
    double songBegins; // seconds from the first frame to that module's start
    double length;    // seconds, to the last key
};

// The scenes of "karvelle" or "tolmenn" in order of play, from the scene files of the
// generated data; empty when the data is not there.
std::vector<ExpectedScene> ExpectedTimeline(const std::string& show);

// Checks the scenes of a run against the timeline: the same scenes in the same order, each
// played from its first key to its last on the E-clock, and each starting where the timeline
// puts it.
void ExpectTimeline(const WatchedRun& run, const std::vector<ExpectedScene>& expected);
