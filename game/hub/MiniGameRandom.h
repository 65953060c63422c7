#pragma once
// The chance the timed target games play by: the C library's generator, seeded from the engine's
// clock when a game begins, so that one seed replays a game shot for shot.
#include <cmath>
#include <cstdlib>

namespace minigame {

// Uniform in [0, 1], both ends included.
inline double random01() {
    return static_cast<double>(std::rand()) / RAND_MAX;
}

// The generator's seed from the engine's clock, in whole seconds; any clock value gives a seed.
inline unsigned seedFromTime(double seconds) {
    constexpr double kSeeds = 4294967296.0;
    if (!std::isfinite(seconds)) {
        return 0;
    }
    double whole = std::fmod(std::floor(seconds), kSeeds);
    if (whole < 0) {
        whole += kSeeds;
    }
    return static_cast<unsigned>(whole);
}

}  // namespace minigame
