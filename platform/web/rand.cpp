// std::rand in the page draws the desktop's numbers from the same seed (libc_random.h). The page
// is one thread, as the games are.
#include <cstdlib>

#include "platform/web/libc_random.h"

namespace {

web::LibcRandom& generator() {
    static web::LibcRandom drawn;
    return drawn;
}

}  // namespace

extern "C" {

void srand(unsigned seed) {
    generator().seed(seed);
}

int rand() {
    return generator().next();
}

}  // extern "C"
