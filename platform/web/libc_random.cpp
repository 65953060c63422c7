#include "platform/web/libc_random.h"

namespace web {

void LibcRandom::seed(unsigned seed) {
    int32_t word = static_cast<int32_t>(seed == 0 ? 1 : seed);
    ring_[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < 31; ++i) {
        // word * 16807 mod (2^31 - 1) without overflow (Schrage's method), as signed 32-bit words.
        const int32_t high = word / 127773;
        const int32_t low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) {
            word += 2147483647;
        }
        ring_[i] = static_cast<uint32_t>(word);
    }
    // Words 31 to 33 repeat the first three, which hold their places; from the 34th on each is a sum.
    at_ = 3;
    for (int i = 34; i < 344; ++i) {
        step();
    }
}

uint32_t LibcRandom::step() {
    // ring_[at_] is 31 words back, the word 3 back sits 28 places on.
    const uint32_t word = ring_[at_] + ring_[(at_ + 28) % 31];
    ring_[at_] = word;
    at_ = (at_ + 1) % 31;
    return word;
}

int LibcRandom::next() {
    return static_cast<int>(step() >> 1);
}

}  // namespace web
