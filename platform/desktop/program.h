#pragma once
// The kestrine program: the command line, then a window or a headless run. Returns the exit
// status: 0 fine, 1 a script's expectation failed (or the game could not run), 2 bad input.
#include <string>
#include <utility>
#include <vector>

#include "engine/base/value.h"

namespace desktop {

int runProgram(const std::vector<std::string>& args);

// The built-in tour of every screen (tour.ks and tour_badge.ks, built into the program).
extern const char* const kTourScript;
extern const char* const kBadgeTourScript;

// One leg of the tour: a fresh launch of the game with these settings stored first (after any the
// command line sets), then the script.
struct TourLeg {
    std::string source;  // names the script in messages
    const char* script;
    std::vector<std::pair<std::string, ke::Value>> sets;
};
// The whole tour in order: every screen of a fresh player, then the menu of one who has assembled
// the gun, which shows the promotion badge.
std::vector<TourLeg> tourLegs();

}  // namespace desktop
