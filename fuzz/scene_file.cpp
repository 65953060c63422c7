// The scene-file loader over arbitrary bytes: building the tree and the timeline, then playing
// the timeline on the tree, must never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/core/node.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/timeline.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ke::Node* root = ke::SceneFile::createNodeFromText(text, "fuzz.csb");
    ke::Timeline* timeline = ke::SceneFile::createTimelineFromText(text, "fuzz.csb");
    if (root && timeline) {
        timeline->startWithTarget(root);
        for (const char* name : {"a", "b"}) {
            timeline->play(name, name[0] == 'b');
            for (int i = 0; i < 4; ++i) {
                timeline->step(0.1f);
            }
        }
    }
    ke::AutoreleasePool::get().drain();
    return 0;
}
