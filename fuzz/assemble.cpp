// The assemble file on arbitrary bytes, read by name as the workbench reads it: it must never
// crash, leak or read out of bounds, and hand out each step it holds once, in order.
#include <cstddef>
#include <cstdint>

#include "game/assembly/AssembleConfig.h"
#include "scratch_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchPack pack({});
    const std::string& file = pack.put("assemble.xml", data, size);
    if (std::unique_ptr<AssembleConfig> config = AssembleConfig::initConfig(file.c_str())) {
        const std::vector<std::string>* steps = config->getStep();
        if (!steps) {
            __builtin_trap();
        }
        size_t handed = 0;
        while (config->hasMoreStep()) {
            const char* step = config->getNextStep();
            if (!step || handed >= steps->size() || (*steps)[handed] != step) {
                __builtin_trap();
            }
            ++handed;
        }
        if (handed != steps->size() || config->getNextStep() != nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
