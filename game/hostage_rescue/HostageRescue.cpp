/*
 * Runs a timed shooting round on a street where taps fire at enemies and must spare hostages.
 * Control goes from the tutorial to the countdown and into startGame, which resets the round,
 * fills the stage and starts a one-second clock; gameOver stops that clock and lays the results
 * board over the scene. Live figures are held in targets, which the spawning, placement, hit test
 * and clean-up share, so a figure that leaves play must leave that list as well as the stage.
 * Kills in a row build a chain that raises the points and drains away step by step unless the next
 * kill refills it.
 */
#include "game/hostage_rescue/HostageRescue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "engine/ui/timeline.h"
#include "engine/ui/widgets.h"
#include "game/hub/HubLayers.h"
#include "game/hub/MiniGameRandom.h"
#include "game/services/TovikManager.h"

namespace {

// --- what this game takes from the resources
constexpr const char* kSheetGame = "minigames/minigame1.plist";
constexpr const char* kSceneGame = "minigames/minigame1.csb";
constexpr const char* kSceneTutorial = "minigames/layer_tutorial_mg1.csb";
// The child names must match the nodes in the scene file. A panel, label or bar that is not found
// leaves its pointer null, and the code that uses it checks for that and goes on without it.
constexpr const char* kChildTimerPanel = "panel_timer";
constexpr const char* kChildTimerText = "text_timer";
constexpr const char* kChildInfoPanel = "panel_info";
constexpr const char* kChildInfoText = "text_info";
constexpr const char* kChildChainBar = "loadingbar_info";
constexpr const char* kChildHand = "sprite_hand";
constexpr const char* kChildReloadPanel = "panel_reload";
constexpr const char* kChildReloadButton = "sprite_reload";
constexpr const char* kChildBulletText = "text_bullet";
constexpr const char* kChildStreet = "node_street";
constexpr const char* kAnimationReload = "reload";
constexpr const char* kFrameEnemy = "minigames/mg1_enemy.png";
constexpr const char* kFrameHostage = "minigames/mg1_hostage.png";
constexpr const char* kFrameLostLife = "minigames/mg1_flag_life.png";
constexpr const char* kFrameReloadPrompt = "minigames/_reload_bullet.png";
constexpr const char* kFrameRowKills = "ui/txt_killed.png";
constexpr const char* kFrameRowChain = "ui/txt_chain.png";
constexpr const char* kFrameRowScore = "ui/txt_score.png";
constexpr const char* kFontPoints = "fonts/lintsec_.ttf";
constexpr const char* kSoundHostageAppears = "sound/sound17.wav";
constexpr const char* kSoundShot1 = "sound/sound04.wav";
constexpr const char* kSoundShot2 = "sound/sound05.wav";
constexpr const char* kSoundShot3 = "sound/sound06.wav";
constexpr const char* kSoundShot4 = "sound/sound07.wav";
constexpr const char* kSoundMiss1 = "sound/sound13.wav";
constexpr const char* kSoundMiss2 = "sound/sound14.wav";
constexpr const char* kSoundEnemyDown = "sound/sound24.wav";
constexpr const char* kSoundHostageHit = "sound/sound16.wav";
constexpr const char* kSoundReload = "sound/sound03.wav";
constexpr const char* kSoundEmpty = "sound/sound08.wav";

constexpr const char* kTutorialKey = "Tutorial_MG1";
constexpr const char* kLeaderboardId = "grp.rescuethered";
constexpr const char* kClockKey = "mg1.clock";
// The chain's drain step when there is no bar to carry it and it runs on the game itself.
constexpr int kChainStepTag = 7101;

constexpr int kBatchSize = 6;     // targets on stage that the clock keeps up
constexpr int kMostTargets = 12;  // the spawn ceiling a kill aims at with under 10 s left
constexpr int kBasePoints = 100;  // a kill's points before the chain adds to them
constexpr int kPointsPerChain = 10;
constexpr float kPointsFontSize = 28;
constexpr float kFullBar = 100;
// The chain bar drains one percent per step; the step shortens as the chain grows, down to a floor,
// so that long chains must be fed faster.
constexpr double kDrainSeconds = 2.0;
constexpr double kDrainShortenedPerChain = 0.075;
// Goes with kFullBar and the one percent taken off per step: a change to one of the three changes
// how long a full bar lasts.
constexpr double kDrainSteps = 100;
constexpr float kShortestStep = 0.005f;
constexpr float kLifeIconScale = 0.25f;
constexpr float kLifeIconGap = 5;
constexpr float kLifeRowMargin = 10;
// The street kept between two figures' tap boxes, so that a tap meant for one never lands on the
// other.
constexpr float kGapBetweenFigures = 4;

using minigame::random01;
using minigame::seedFromTime;

std::string bulletsText(int bullets) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", bullets, MiniGameOne::kMagazineSize);
    return text;
}

void play(const char* sound) {
    TovikManager::getInstance()->playEffect(sound);
}

// The x nearest wanted within [low, high] that lies in none of the spans taken (each the open
// span of x a figure's middle must keep out of); none when the spans cover all of [low, high].
std::optional<float> nearestClearX(float wanted, float low, float high,
                                   std::vector<std::pair<float, float>> taken) {
    // Sorted by start, the spans can be swept once from left to right, with the gap before each
    // one looked at in turn.
    std::sort(taken.begin(), taken.end());
    std::optional<float> nearest;
    // Offers one gap, ends included. A gap whose start lies past its end is empty and is passed
    // over, which happens where spans overlap or reach beyond the limits.
    auto consider = [&](float from, float to) {
        if (from > to) {
            return;
        }
        const float x = std::clamp(wanted, from, to);
        // The strict comparison keeps the gap found first, the left one, when two spots are
        // equally far from the wanted x.
        if (!nearest || std::fabs(x - wanted) < std::fabs(*nearest - wanted)) {
            nearest = x;
        }
    };
    float from = low;
    for (const auto& [start, end] : taken) {
        // For limits 100 to 500, one span 176 to 284 and 220 wanted, the gap 100 to 176 offers 176
        // (44 away) and the gap 284 to 500 offers 284 (64 away), so 176 is returned.
        consider(from, std::min(start, high));
        // The larger end is kept because a short span may lie wholly inside an earlier, longer
        // one; taking its end would reopen ground already covered.
        from = std::max(from, end);
    }
    consider(from, high);
    return nearest;
}

}  // namespace

ke::Scene* MiniGameOne::createScene() {
    return ke::Scene::createHolding(MiniGameOne::create());
}

MiniGameOne* MiniGameOne::create() {
    return ke::makeAutoreleased<MiniGameOne>();
}

bool MiniGameOne::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    // Targets, life icons and the reload prompt are frames of this sheet.
    ke::loadSpriteSheet(kSheetGame);
    const ke::Director& director = ke::Director::get();
    // The visible size and the fallback street must be set before loadSceneFile, which lays the
    // panels out by the size and replaces the street when the scene has a marker for it.
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    // Until the scene file says where the street is: from a sixth of the screen's height up to two
    // thirds of it, deep enough to stand a whole batch apart.
    street = ke::Rect(0, visibleSize.height / 6, visibleSize.width, visibleSize.height / 2);
    loadSceneFile();
    setTouchEnabled(true, true);
    return true;
}

// Fills in the pointers to the scene's parts and the street. Without a root it returns early, and
// the game goes on with the fallback street and no panels.
void MiniGameOne::loadSceneFile() {
    const ke::SceneFile::Loaded file = ke::SceneFile::load(kSceneGame);
    ke::Node* root = file.root;
    if (!root) {
        return;
    }
    // The root is put in its place and under this layer before any panel is moved, because
    // screenToRoot converts through the root's own transform and would give wrong spots if the
    // root moved afterwards.
    ke::centreOnVisibleArea(root);
    addChild(root);
    // The panels are laid out against the visible screen, whatever its shape.
    auto screenToRoot = [root](float x, float y) { return root->convertToNodeSpace({x, y}); };

    if (ke::Node* panel = root->getChildByName(kChildTimerPanel)) {
        panel->setPosition(ke::topCentreOfVisibleAreaIn(root));
        timerText = panel->getChildByName<ke::Label>(kChildTimerText);
    }
    infoPanel = root->getChildByName(kChildInfoPanel);
    if (infoPanel) {
        infoPanel->setPosition(screenToRoot(visibleSize.width - 10, visibleSize.height * 2 / 3));
        infoText = infoPanel->getChildByName<ke::Label>(kChildInfoText);
        chainBar = infoPanel->getChildByName<ke::LoadingBar>(kChildChainBar);
    }
    hand = root->getChildByName(kChildHand);
    if (hand) {
        hand->setPosition(screenToRoot(visibleSize.width * 2 / 3, 0));
    }
    if (ke::Node* panel = root->getChildByName(kChildReloadPanel)) {
        panel->setPosition(screenToRoot(visibleSize.width - 10, 10));
        reloadButton = panel->getChildByName<ke::Sprite>(kChildReloadButton);
        bulletText = panel->getChildByName<ke::Label>(kChildBulletText);
    }
    if (const ke::Node* marker = root->getChildByName(kChildStreet)) {
        // The marker's box is in the root's coordinates. Its two corners go through world space
        // into this layer's, where the targets are placed, so the street still fits when the root
        // is shifted or scaled.
        const ke::Rect box = marker->getBoundingBox();
        const ke::Vec2 low = convertToNodeSpace(root->convertToWorldSpace(box.origin));
        const ke::Vec2 high = convertToNodeSpace(root->convertToWorldSpace({box.getMaxX(), box.getMaxY()}));
        street = ke::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
    } else {
        ke::log("%s: no \"%s\"; the targets stand between a sixth and two thirds of the screen's height",
                kSceneGame, kChildStreet);
    }
    timeline = file.timeline;
    if (timeline) {
        // The timeline has to run on the root before reloadBullet can play the reload animation on
        // it.
        root->runAction(timeline);
    }
}

// When addTutorial returns false there is no tutorial to wait for and the countdown starts here;
// otherwise the next step comes with a report to callback.
void MiniGameOne::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    if (!hub::addTutorial(this, this, kSceneTutorial, kTutorialKey, kTutorialTag)) {
        startCounting();
    }
}

// Tutorial, countdown and board all report here by tag. The two functions handed on are the ways
// forward: count down again, or begin the round.
void MiniGameOne::callback(int tag) {
    hub::answerReport(
        this, tag, {kTutorialTag, kCountdownTag, kBoardTag}, [this] { startCounting(); },
        [this] { startGame(); });
}

// Prepares the stage for a first or a repeated round. gameOver leaves its figures standing under
// the board, so they are taken off the stage and out of the list here.
void MiniGameOne::startCounting() {
    if (timerText) {
        timerText->setString("1:00");
    }
    for (const ke::RefPtr<ke::Sprite>& target : targets) {
        target->removeFromParent(true);
    }
    targets.clear();
    // With no countdown to report back, nothing would call startGame later, so it is called at
    // once.
    if (!hub::addCountdown(this, this, kCountdownTag)) {
        startGame();
    }
}

// Resets the counters before anything is spawned: createTarget does nothing while isGameOver is
// set, so the flag must be cleared before the first batch.
void MiniGameOne::startGame() {
    timeLeft = kPlaySeconds;
    chain = 0;
    bestChain = 0;
    bullets = kMagazineSize;
    isGameOver = false;
    isReloading = false;
    kills = 0;
    score = 0;
    showBullets();

    // The icons and markers of the round before are still on screen at this point and would
    // otherwise lie under the new row.
    clearLifeRow();
    lives = kLives;
    for (int i = 0; i < kLives; ++i) {
        ke::Sprite* icon = ke::Sprite::createWithSpriteFrameName(kFrameHostage);
        if (!icon) {
            // A missing picture only shortens the row; the number of lives stays the same, and
            // markLostLife checks its index against the icons there are.
            continue;
        }
        icon->setScale(kLifeIconScale);
        // Measured after scaling, so the spacing fits the icon as drawn. With icons 20 wide the
        // middles stand at x = 20, 45 and 70: a margin of 10, then steps of 20 + 5.
        const ke::Size size = icon->getBoundingBox().size;
        icon->setPosition(
            kLifeRowMargin + size.width / 2 + static_cast<float>(i) * (size.width + kLifeIconGap),
            visibleSize.height - size.height / 2 - kLifeRowMargin);
        addChild(icon);
        lifeIcons.emplace_back(icon);
    }

    std::srand(seedFromTime(ke::Director::get().getTime()));
    createTarget(kBatchSize);
    // gameOver removes this clock with the layer's other callbacks, so each round has to schedule
    // it anew.
    schedule([this](float elapsed) { updateTime(elapsed); }, 1.0f, kClockKey);
}

void MiniGameOne::clearLifeRow() {
    for (const ke::RefPtr<ke::Sprite>& icon : lifeIcons) {
        icon->removeFromParent(true);
    }
    lifeIcons.clear();
    for (const ke::RefPtr<ke::Sprite>& marker : lifeMarkers) {
        marker->removeFromParent(true);
    }
    lifeMarkers.clear();
}

// Counts whole calls and not elapsed time: one call is one second of play. At zero the round ends
// before any new target is made; otherwise the stage is topped up, so with four targets left two
// more are asked for.
void MiniGameOne::updateTime(float elapsed) {
    (void)elapsed;
    timeLeft -= 1;
    if (timerText) {
        char text[16];
        std::snprintf(text, sizeof text, "00:%02d", timeLeft);
        timerText->setString(text);
    }
    if (timeLeft <= 0) {
        gameOver();
        return;
    }
    const int onStage = static_cast<int>(targets.size());
    if (onStage < kBatchSize) {
        createTarget(kBatchSize - onStage);
    }
}

// Adds up to count figures to the stage and to targets. Fewer may come, since a figure without a
// picture or a free spot is left out; the clock asks again a second later if the stage is still
// short.
void MiniGameOne::createTarget(int count) {
    if (isGameOver || count <= 0) {
        return;
    }
    bool hostageBuilt = false;
    for (int i = 0; i < count; ++i) {
        // The first of a batch is an enemy; each later one is a little more likely a hostage.
        const bool enemy = random01() < static_cast<double>(count - i) / count;
        // In a batch of six the chance of an enemy falls from 6/6 for the first to 5/6 for the
        // second and 1/6 for the last. A batch of one is therefore an enemy.
        ke::Sprite* target =
            enemy ? createTarget(kFrameEnemy, kEnemyTag) : createTarget(kFrameHostage, kHostageTag);
        if (!target) {
            continue;
        }
        addChild(target);
        targets.emplace_back(target);
        if (!enemy) {
            hostageBuilt = true;
            // A hostage stands for 1 to 4 seconds, then fades for half a second. It stays in
            // targets through the fade, so it can still be shot until onHostageRemoved takes it
            // out.
            const float shown = static_cast<float>(1 + 3 * random01());
            target->runAction(ke::act::sequence(
                {ke::act::delay(shown), ke::act::fadeOut(0.5f),
                 ke::act::callWithNode([this](ke::Node* node) { onHostageRemoved(node); })}));
        }
    }
    // One sound for the batch, however many hostages are in it.
    if (hostageBuilt) {
        play(kSoundHostageAppears);
    }
}

// Builds one figure and finds it a place, without adding it to the stage or to targets; the caller
// does both. Null means that the picture is missing or that no try found room across the street.
ke::Sprite* MiniGameOne::createTarget(const char* frameName, int tag) {
    ke::Sprite* sprite = ke::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) {
        return nullptr;
    }
    sprite->setTag(tag);
    const float w = visibleSize.width;
    const ke::Size picture = sprite->getContentSize();
    // Where no try's spot is clear, the figure steps along the street from the first try whose
    // depth still has room across it, rather than stay away.
    std::optional<ke::Vec2> stepAside;
    float stepAsideScale = 1;
    for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
        // Across the middle two thirds of the screen (x in [w / 6, 5w / 6]), and somewhere down
        // the street: its feet on the street, the farther the smaller.
        const double r1 = random01();
        const double r2 = random01();
        const float x = static_cast<float>((w + 4 * w * r1) / 6);
        // One random number sets both depth and size, which keeps the perspective right: at 0 the
        // feet are on the near edge at full size, at 1 on the far edge at kFarScale.
        const float feet = street.getMinY() + static_cast<float>(r2) * street.size.height;
        const float scale = 1.0f - (1.0f - kFarScale) * static_cast<float>(r2);
        const ke::Size size(picture.width * scale, picture.height * scale);
        // When the drawn x is already clear it comes back unchanged, so the exact comparison below
        // is enough to tell a free spot from a shifted one.
        const std::optional<float> clear = clearSpotAcrossStreet(x, feet, size);
        if (!clear) {
            continue;
        }
        // The nearest clear spot is the drawn one itself: the first such try is taken.
        if (*clear == x) {
            sprite->setScale(scale);
            // The sprite is placed by its middle, so half its scaled height is added to bring its
            // feet down to the chosen depth.
            sprite->setPosition(x, feet + size.height / 2);
            return sprite;
        }
        if (!stepAside) {
            // Only the first shifted spot is remembered; later tries are still made in the hope of
            // one that needs no shift.
            stepAside = ke::Vec2(*clear, feet + size.height / 2);
            stepAsideScale = scale;
        }
    }
    if (!stepAside) {
        return nullptr;
    }
    sprite->setScale(stepAsideScale);
    sprite->setPosition(*stepAside);
    return sprite;
}

std::optional<float> MiniGameOne::clearSpotAcrossStreet(float wantedX, float feet,
                                                        const ke::Size& size) const {
    // Collects the spans of x that figures at about the same depth block. Each is widened by the
    // gap and half the new figure's width, so that a single x can stand for the whole figure: a
    // box from 200 to 260 and a figure 40 wide give a reach of 24 and block 176 to 284.
    std::vector<std::pair<float, float>> taken;
    for (const ke::RefPtr<ke::Sprite>& other : targets) {
        const ke::Rect box = other->getBoundingBox();
        // Figures whose boxes lie further apart in height than the gap do not block each other,
        // even at the same x.
        const bool sameDepth = box.getMinY() - kGapBetweenFigures < feet + size.height &&
                               feet < box.getMaxY() + kGapBetweenFigures;
        if (sameDepth) {
            const float reach = kGapBetweenFigures + size.width / 2;
            taken.emplace_back(box.getMinX() - reach, box.getMaxX() + reach);
        }
    }
    const float w = visibleSize.width;
    return nearestClearX(wantedX, w / 6, w * 5 / 6, std::move(taken));
}

// The order of the checks matters. The finished game and a running reload come first, so neither
// costs a bullet; the reload button comes before the shot, so that tapping it does not count as a
// miss and break the chain.
bool MiniGameOne::onTouchBegan(ke::Touch* touch) {
    if (isGameOver) {
        return true;
    }
    if (isReloading) {
        notifyReload();
        return true;
    }
    if (reloadButton && isSpriteTouched(touch, reloadButton)) {
        reloadBullet();
        return true;
    }
    // The hand jerks even when the magazine turns out to be empty.
    recoilHand();
    if (bullets <= 0) {
        notifyReload();
        return true;
    }
    bullets -= 1;
    showBullets();

    ke::Sprite* target = getTouchedTarget(touch);
    if (!target) {
        // A miss has already used its bullet and also ends the chain.
        play(random01() < 0.5 ? kSoundMiss1 : kSoundMiss2);
        eraseChainInfo();
        return false;
    }
    if (target->getTag() == kEnemyTag) {
        enemyKilled(target);
    } else if (target->getTag() == kHostageTag) {
        hostageKilled(target);
    }
    const double r = random01();
    play(r < 0.25 ? kSoundShot1 : r < 0.5 ? kSoundShot2 : r < 0.75 ? kSoundShot3 : kSoundShot4);
    return true;
}

// The second half takes back exactly the turn and shift of the first, so the hand ends where it
// began, 0.1 seconds later. The steps are relative, so a recoil needs no stored resting place.
void MiniGameOne::recoilHand() {
    if (!hand) {
        return;
    }
    const float dx = static_cast<float>(15 + 5 * random01());
    const float dy = -static_cast<float>(15 + 5 * random01());
    const float angle = static_cast<float>(3 + 5 * random01());
    using namespace ke::act;
    hand->runAction(sequence({spawn({rotateBy(0.05f, angle), moveBy(0.05f, {dx, dy})}),
                              spawn({rotateBy(0.05f, -angle), moveBy(0.05f, {-dx, -dy})})}));
}

// Searches from the newest figure back, since later children are drawn over earlier ones and the
// tap should hit the figure seen on top.
ke::Sprite* MiniGameOne::getTouchedTarget(const ke::Touch* touch) const {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (isSpriteTouched(touch, it->get())) {
            return it->get();
        }
    }
    return nullptr;
}

bool MiniGameOne::isSpriteTouched(const ke::Touch* touch, const ke::Sprite* sprite) const {
    return ke::touchInBox(sprite, touch);
}

void MiniGameOne::enemyKilled(ke::Sprite* enemy) {
    const ke::RefPtr<ke::Sprite> keep(enemy);
    // The enemy leaves the list at once, while its sprite is still falling on stage: it can no
    // longer be hit, counted or in the way of a new figure.
    targets.erase(std::remove(targets.begin(), targets.end(), keep), targets.end());

    // Uses the chain as it stood before this kill: the first kill gives 100 points and the fourth
    // in a row, with chain at 3, gives 130.
    const int points = kBasePoints + kPointsPerChain * chain;
    showPoints(points, enemy->getPosition());
    score += points;
    kills += 1;
    chain += 1;
    bestChain = std::max(bestChain, chain);
    showChain();
    // The old drain must stop before the bar is refilled, or two drains would run side by side.
    // The chain has been raised by now, so the new drain already takes the shorter step.
    stopChainDrain();
    updateLoadingBar(kFullBar);
    playDeathAnimation(enemy);

    // Later in the game a kill may bring more targets at once.
    const int maxTargets = kMostTargets - timeLeft / 10;
    const int onStage = static_cast<int>(targets.size());
    if (onStage < kBatchSize) {
        createTarget(static_cast<int>(onStage + random01() * (maxTargets - onStage)));
    }
    play(kSoundEnemyDown);
}

void MiniGameOne::showPoints(int points, const ke::Vec2& at) {
    ke::Label* label = ke::Label::create(std::to_string(points), kFontPoints, kPointsFontSize);
    if (!label) {
        return;
    }
    label->setPosition(at);
    label->runAction(ke::act::sequence({ke::act::moveBy(0.5f, {0, 20}), ke::act::removeSelf()}));
    addChild(label);
}

void MiniGameOne::showChain() {
    if (infoPanel) {
        infoPanel->setVisible(true);
    }
    if (infoText) {
        infoText->stopAllActions();
        // The growth is relative, so the scale goes back to 1 first; otherwise a kill during the
        // last growth would double a number already enlarged.
        infoText->setScale(1.0f);
        infoText->setString(std::to_string(chain));
        infoText->runAction(ke::act::ease(ke::Ease::kBackOut, ke::act::scaleBy(0.5f, 2)));
    }
}

void MiniGameOne::playDeathAnimation(ke::Sprite* enemy) {
    // One number from -10 to 10 serves as both the sideways push and the turn in degrees, so the
    // enemy tips the way it is thrown. It then sinks and fades for a second and removes itself.
    const float m = static_cast<float>(20 * random01() - 10);
    const float rise = static_cast<float>(10 + 10 * random01());
    using namespace ke::act;
    enemy->runAction(
        sequence({spawn({moveBy(0.05f, {m, rise}), rotateBy(0.05f, m)}),
                  spawn({ease(ke::Ease::kSineIn, moveBy(1.0f, {0, -20})), fadeOut(1.0f)}), removeSelf()}));
}

void MiniGameOne::hostageKilled(ke::Sprite* hostage) {
    eraseChainInfo();
    // Drops the waiting fade-out, so the shot hostage plays only the sequence below, which ends in
    // the same onHostageRemoved.
    hostage->stopAllActions();
    using namespace ke::act;
    hostage->runAction(sequence({spawn({rotateBy(0.1f, 45), scaleBy(0.1f, 8)}),
                                 callWithNode([this](ke::Node* node) { onHostageRemoved(node); })}));
    // Must come before markLostLife, which uses the lowered count as an index: with three icons,
    // the first loss makes lives 2 and marks lifeIcons[2], the rightmost.
    lives -= 1;
    markLostLife();
    play(kSoundHostageHit);
    if (lives <= 0) {
        gameOver();
    }
}

void MiniGameOne::markLostLife() {
    // The rightmost icon still intact; a life row that could not be drawn gets no marker.
    if (lives < 0 || lives >= static_cast<int>(lifeIcons.size())) {
        return;
    }
    ke::Sprite* marker = ke::Sprite::createWithSpriteFrameName(kFrameLostLife);
    if (!marker) {
        return;
    }
    // The marker starts 30 below the icon at three times its size; after 0.2 seconds it rises by
    // 30 while shrinking to 1, which lands it exactly on the icon.
    marker->setPosition(lifeIcons[static_cast<size_t>(lives)]->getPosition() + ke::Vec2(0, -30));
    marker->setScale(3.0f);
    using namespace ke::act;
    marker->runAction(sequence(
        {delay(0.2f), spawn({ease(ke::Ease::kBackIn, scaleTo(0.1f, 1.0f)), moveBy(0.1f, {0, 30})})}));
    addChild(marker);
    lifeMarkers.emplace_back(marker);
}

void MiniGameOne::onHostageRemoved(ke::Node* node) {
    if (!node) {
        return;
    }
    // Holds the node until the end of this call, because the list and the stage both let go of it
    // here while its own action is still calling.
    const ke::RefPtr<ke::Node> keep(node);
    targets.erase(
        std::remove_if(targets.begin(), targets.end(),
                       [node](const ke::RefPtr<ke::Sprite>& target) { return target.get() == node; }),
        targets.end());
    node->removeFromParent(true);
}

// Shows the percentage and starts the wait for the next step; onLoadingBarUpdated then calls back
// in with one percent less. A caller that restarts the drain must call stopChainDrain first.
void MiniGameOne::updateLoadingBar(float percent) {
    chainPercent = percent;
    if (chainBar) {
        chainBar->setPercent(percent);
    }
    // At chain 1 a step is (2.0 - 0.075) / 100 = 0.01925 s, at chain 10 it is 0.0125 s. From chain
    // 20 on the floor of 0.005 s holds, which also keeps the step from turning negative on very
    // long chains.
    const float step = std::max(
        static_cast<float>((kDrainSeconds - kDrainShortenedPerChain * chain) / kDrainSteps), kShortestStep);
    ke::Action* wait =
        ke::act::sequence({ke::act::delay(step), ke::act::call([this] { onLoadingBarUpdated(); })});
    // Without a bar on screen the chain still runs out on time.
    if (chainBar) {
        chainBar->runAction(wait);
    } else {
        // The tag lets stopChainDrain end this step alone and leave the layer's other actions
        // running.
        wait->setTag(kChainStepTag);
        runAction(wait);
    }
}

void MiniGameOne::stopChainDrain() {
    if (chainBar) {
        chainBar->stopAllActions();
    } else {
        stopActionByTag(kChainStepTag);
    }
}

void MiniGameOne::onLoadingBarUpdated() {
    // The chain breaks one step after the bar reaches zero, so an empty bar still leaves a last
    // moment for a kill.
    if (chainPercent <= 0) {
        eraseChainInfo();
        return;
    }
    updateLoadingBar(chainPercent - 1);
}

// Ends the current chain after a miss, a shot hostage or a drained bar. bestChain is kept for the
// board, and the bar is refilled by the next kill.
void MiniGameOne::eraseChainInfo() {
    chain = 0;
    stopChainDrain();
    if (infoPanel) {
        infoPanel->setVisible(false);
    }
}

void MiniGameOne::reloadBullet() {
    if (reloadButton) {
        // The two factors cancel out, 0.8 times 1.25 being 1, so the button returns to its size
        // after each press.
        reloadButton->runAction(
            ke::act::sequence({ke::act::scaleBy(0.05f, 0.8f), ke::act::scaleBy(0.05f, 1.25f)}));
    }
    // Set before the early way out below, because onReloadedBullet clears it; set afterwards, it
    // would stay on and block shooting.
    isReloading = true;
    play(kSoundReload);
    // A scene file without its reload animation must not leave the gun jammed for the rest of the game.
    if (!timeline || !timeline->hasAnimation(kAnimationReload)) {
        onReloadedBullet();
        return;
    }
    timeline->play(kAnimationReload, false);
    timeline->setLastFrameCallback([this] { onReloadedBullet(); });
}

// Fills the magazine to the top whatever was left in it, so reloading early loses no rounds.
void MiniGameOne::onReloadedBullet() {
    isReloading = false;
    bullets = kMagazineSize;
    showBullets();
}

void MiniGameOne::showBullets() {
    if (bulletText) {
        bulletText->setString(bulletsText(bullets));
    }
}

// Answers a tap that cannot fire, with the magazine empty or a reload running. The prompt blinks
// three times in half a second and removes itself, so nothing has to keep track of it.
void MiniGameOne::notifyReload() {
    if (ke::Sprite* prompt = ke::Sprite::createWithSpriteFrameName(kFrameReloadPrompt)) {
        prompt->setPosition(visibleSize.width / 2, visibleSize.height * 5 / 6);
        prompt->runAction(ke::act::sequence({ke::act::blink(0.5f, 3), ke::act::removeSelf()}));
        addChild(prompt);
    }
    play(kSoundEmpty);
}

void MiniGameOne::gameOver() {
    isGameOver = true;
    // Stops the clock, which would otherwise go on below zero and call gameOver again each second.
    unscheduleAllCallbacks();
    // The street stands still under the board: no hostage fades away, the chain does not run out.
    for (const ke::RefPtr<ke::Sprite>& target : targets) {
        target->stopAllActions();
    }
    stopChainDrain();
    // The board gets the longest chain of the round and not the current one, which may have been
    // broken; the score is passed both as a row and for the leaderboard.
    hub::addBoard(this, this, kBoardTag, 0,
                  {{kFrameRowKills, kills}, {kFrameRowChain, bestChain}, {kFrameRowScore, score}},
                  kLeaderboardId, score);
}
