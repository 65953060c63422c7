// kestrine: the game on a desktop, in a window or headless with scripts and screenshots.
#include <string>
#include <vector>

#include "platform/desktop/big_blocks.h"
#include "platform/desktop/program.h"

int main(int argc, char** argv) {
    desktop::useBigBlocksForSdl();  // before SDL takes any memory
    return desktop::runProgram(std::vector<std::string>(argv + 1, argv + argc));
}
