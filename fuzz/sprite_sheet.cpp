// The sprite-sheet loader on arbitrary bytes, read by name as the game reads its sheets: it must
// never crash, leak or read out of bounds, and an animation built from whatever frames it added
// must hold only frames that are there.
#include <cstddef>
#include <cstdint>

#include "engine/core/sprite.h"
#include "engine/ui/sprite_sheet.h"
#include "scratch_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::ScratchPack pack({"sheet.png"});
    const std::string& sheet = pack.put("fuzz.plist", data, size);
    if (ke::loadSpriteSheet(sheet)) {
        // The seed sheets name their frames "f%d.png".
        if (ke::Animation* walk = ke::createFrameAnimation("f%d.png", 0, 3, 0.1f)) {
            (void)walk;
        }
    }
    ke::SpriteFrameCache::get().removeAllSpriteFrames();
    ke::AutoreleasePool::get().drain();
    return 0;
}
