#include "game/hub/GameConfig.h"

#include "game/shell/SceneId.h"

namespace {

// The four mini games the chooser can start, by catalogue type, and the router's ids for them.
// There is no game of type 3.
constexpr struct {
    int32_t type;
    SceneId scene;
} kGameScenes[] = {
    {1, SceneId::kMiniGameOne},   // hostage rescue
    {2, SceneId::kMiniGameTwo},   // shooting training
    {4, SceneId::kMiniGameFour},  // mini game four
    {5, SceneId::kMiniGameFive},  // mini game five
};

}  // namespace

int GameConfig::sceneIdForType(int32_t type) {
    for (const auto& game : kGameScenes) {
        if (game.type == type) {
            return sceneNumber(game.scene);
        }
    }
    return kNoScene;
}
