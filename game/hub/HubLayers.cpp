/*
 * Carries a mini game from one overlay to the next by child tags. Each overlay is added to the
 * game node under a tag the game chose, and the game hands the tags reported to it to
 * answerReport, which removes the finished overlay before calling the game's own start function.
 * Nothing is remembered here between calls.
 */
#include "game/hub/HubLayers.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/node.h"
#include "game/hub/MiniGameCountingLayer.h"
#include "game/hub/TutorialLayer.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"

namespace hub {
namespace {

// Over every piece of play a game draws (its panels and buttons, the sniper's crosshair and scope),
// so that the numbers show above them and no tap reaches them while it counts. The tutorial and
// the board are never shown with it.
constexpr int kCountdownZ = 999;

}  // namespace

bool addTutorial(ke::Node* game, TovikDelegator* delegator, const char* scene, const char* key, int tag) {
    // Without a stored value the flag reads false, so a new player gets the tutorial.
    if (TovikManager::getInstance()->getBoolForKey(key, false)) {
        return false;
    }
    TutorialLayer* tutorial = TutorialLayer::create(scene, key, delegator);
    if (!tutorial) {
        return false;
    }
    tutorial->setTag(tag);
    game->addChild(tutorial);
    return true;
}

bool addCountdown(ke::Node* game, TovikDelegator* delegator, int tag) {
    MiniGameCountingLayer* countdown = MiniGameCountingLayer::create(delegator);
    if (!countdown) {
        return false;
    }
    countdown->setTag(tag);
    game->addChild(countdown, kCountdownZ);
    return true;
}

void removeLayer(ke::Node* game, int tag) {
    ke::Node* layer = game->getChildByTag(tag);
    if (!layer) {
        return;
    }
    // Must come before removeChild: the parent may hold the last reference, and the layer's own
    // callback can still be running.
    ke::keepUntilFrameEnd(layer);
    game->removeChild(layer, true);
}

void addBoard(ke::Node* game, TovikDelegator* delegator, int tag, int z, std::initializer_list<BoardRow> rows,
              const char* leaderboard, int score) {
    ScoreBoardLayer* board = ScoreBoardLayer::create(delegator);
    if (!board) {
        ke::log("score board layer load failed.");
        return;
    }
    board->setTag(tag);
    for (const BoardRow& row : rows) {
        board->addElement(row.frame, row.value);
    }
    board->setBoardInfo(leaderboard, score);
    game->addChild(board, z);
}

// Overlay tags are compared first, so they must differ from 900 and 901. With tags 104, 103 and
// 102, a report of 104 removes the tutorial and starts counting.
void answerReport(ke::Node* game, int tag, const OverlayTags& tags,
                  const std::function<void()>& startCounting, const std::function<void()>& startGame) {
    if (tag == tags.tutorial) {
        removeLayer(game, tags.tutorial);
        startCounting();
    } else if (tag == tags.countdown) {
        removeLayer(game, tags.countdown);
        startGame();
    } else if (tag == ScoreBoardLayer::kHomeTag) {
        GamePresenter::getInstance()->switchScene(SceneId::kChooser);
    } else if (tag == ScoreBoardLayer::kRestartTag) {
        // The report carries the button's tag, 901, while the board hangs under its own.
        removeLayer(game, tags.board);
        startCounting();
    }
}

}  // namespace hub
