#pragma once
// The random numbers of std::rand as the desktop's C library draws them. The games seed std::rand
// from the virtual clock; the browser's C library draws other numbers from the same seed, so the
// page takes these instead, and a script plays out in the page exactly as on the desktop (the same
// targets, the same enemies, the same screenshots).
//
// The generator: 31 words filled from the seed by the minimal-standard multiplier 16807 (mod
// 2^31 - 1), each next word the sum of the words 31 and 3 places back (mod 2^32), the first 310
// after the 34th thrown away, and each number the word's top 31 bits.
#include <cstdint>

namespace web {

class LibcRandom {
  public:
    LibcRandom() { seed(1); }
    // A seed of 0 draws as a seed of 1 does.
    void seed(unsigned seed);
    // The next number, from 0 to 2^31 - 1.
    int next();

  private:
    uint32_t step();

    uint32_t ring_[31] = {};  // the last 31 words, the oldest at at_
    unsigned at_ = 0;
};

}  // namespace web
