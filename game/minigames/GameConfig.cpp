#include "game/minigames/GameConfig.h"

namespace {

// The four mini games the chooser can start, by catalogue type, and the router's ids for them.
// There is no game of type 3.
constexpr struct {
    int32_t type;
    int sceneId;
} kGameScenes[] = {
    {1, 104},  // hostage rescue
    {2, 105},  // shooting training
    {4, 107},  // mini game four
    {5, 108},  // mini game five
};

}  // namespace

int GameConfig::sceneIdForType(int32_t type) {
    for (const auto& game : kGameScenes) {
        if (game.type == type) {
            return game.sceneId;
        }
    }
    return kNoScene;
}
