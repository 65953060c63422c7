#pragma once
// The kestrine program: the command line, then a window or a headless run. Returns the exit
// status: 0 fine, 1 a script's expectation failed (or the game could not run), 2 bad input.
#include <string>
#include <vector>

namespace desktop {

int runProgram(const std::vector<std::string>& args);

// The built-in tour of every screen (tour.ks, built into the program).
extern const char* const kTourScript;

}  // namespace desktop
