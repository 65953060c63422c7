// The mini-game catalogue on arbitrary bytes, read by name as the chooser reads it: it must never
// crash, leak or read out of bounds, and never hand out more entries than it holds.
#include <cstddef>
#include <cstdint>

#include "game/hub/MiniGameConfig.h"
#include "scratch_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchPack pack({});
    const std::string& file = pack.put("minigames.xml", data, size);
    if (std::unique_ptr<MiniGameConfig> catalogue = MiniGameConfig::initConfig(file)) {
        int handed = 0;
        while (catalogue->hasMoreElement()) {
            if (!catalogue->nextElement()) {
                __builtin_trap();
            }
            ++handed;
        }
        if (handed != catalogue->getCount() || handed > MiniGameConfig::kMaxEntries ||
            catalogue->getGameConfig(handed) != nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
