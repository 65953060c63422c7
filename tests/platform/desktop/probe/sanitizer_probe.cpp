// Does one thing a sanitizer reports, named by its argument ("leak", "overrun"), or fails an
// expectation on purpose ("fail"), so that the tests can tell the two exit statuses apart.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "";
    if (std::strcmp(what, "leak") == 0) {
        static_cast<void>(new int[16]);
        return 0;
    }
    if (std::strcmp(what, "overrun") == 0) {
        volatile int index = 16;
        int* block = new int[16];
        block[index] = 1;
        delete[] block;
        return 0;
    }
    std::puts("an expectation failed");
    return 1;
}
