/*
 * Runs a sniper round in which the player drags a large panorama behind a fixed sight and shoots
 * one enemy at a time. Scene loading picks the usable hiding places and a view scale that lets the
 * sight reach them; a failure there fails init. In play, a hit scores, releases the current enemy
 * and places the next at once, while enemies hurt the player through events sent to the
 * dispatcher. Drags, recoil and scope all move or scale the same panorama, and the per-frame
 * update pulls it back over the screen. The round ends when playerHp reaches zero, and startGame
 * can then run again on the same layer.
 */
#include "game/sniper/Sniper.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/timeline.h"
#include "engine/ui/widgets.h"
#include "game/hub/HubLayers.h"
#include "game/hub/KillFeed.h"
#include "game/hub/MiniGameRandom.h"
#include "game/services/TovikManager.h"
#include "game/sniper/SniperEnemy.h"

namespace {

// --- what this game takes from the resources
constexpr const char* kSheetGame = "minigames/minigame5.plist";
constexpr const char* kSceneGame = "minigames/minigame5.csb";
constexpr const char* kSceneTutorial = "minigames/layer_tutorial_mg5.csb";
constexpr const char* kChildPanorama = "background";
constexpr const char* kChildHidingPlaces[] = {"enemy_1", "enemy_2",  "enemy_3", "enemy_4",
                                              "enemy_5", "enemy_6",  "enemy_7", "enemy_8",
                                              "enemy_9", "enemy_10", "enemy_11"};
constexpr const char* kChildHealthPanel = "hp_head";
constexpr const char* kChildHealthHolder = "hp";
constexpr const char* kChildHealthBar = "hp_loadingbar";
constexpr const char* kChildHand = "hand";
constexpr const char* kChildButtonPanel = "panel_shoot";
constexpr const char* kChildShootButton = "shoot_btn";
constexpr const char* kChildAimButton = "aim_btn";
constexpr const char* kChildKillList = "kill_ListView";
constexpr const char* kAnimationShoot = "shoot";
constexpr const char* kFrameCrosshair = "minigames/mg5_aim_1.png";
constexpr const char* kPictureScope = "minigames/mg5_aim_2.png";
constexpr const char* kFrameArrow = "minigames/mg5_dir_arrow.png";
constexpr const char* kFrameHeadShot = "minigames/_head_shot.png";
constexpr const char* kPictureInjury = "minigames/mg4_injured.png";
constexpr const char* kFrameRowKills = "ui/txt_killed.png";
constexpr const char* kFrameRowHeadShots = "ui/txt_nice_shot.png";
constexpr const char* kFrameRowScore = "ui/txt_score.png";
constexpr const char* kSoundHeadShot = "sound/sound10.wav";
constexpr const char* kSoundHit1 = "sound/sound12.wav";
constexpr const char* kSoundHit2 = "sound/sound24.wav";
constexpr const char* kSoundMiss1 = "sound/sound13.wav";
constexpr const char* kSoundMiss2 = "sound/sound14.wav";
constexpr const char* kSoundEnemyShot1 = "sound/sound04.wav";
constexpr const char* kSoundEnemyShot2 = "sound/sound05.wav";
constexpr const char* kSoundEnemyShot3 = "sound/sound06.wav";
constexpr const char* kSoundEnemyShot4 = "sound/sound07.wav";
constexpr const char* kSoundEnemyGrenade = "sound/sound11.wav";
constexpr const char* kSoundHurt = "sound/sound23.wav";

// Found by it in a script: a drag from the crosshair to the enemy brings the enemy under it.
constexpr const char* kNameCrosshair = "crosshair";
constexpr const char* kTutorialKey = "Tutorial_MG5";
constexpr const char* kLeaderboardId = "grp.enemyinscope";
constexpr const char* kArrowClockKey = "mg5.arrow";
constexpr const char* kFeedClockKey = "mg5.feed";

constexpr int kBodyPoints = 10;
constexpr int kHeadShotPoints = 20;
constexpr int kPointsPerStreak = 10;
// Both the resting size and the size to which the recoil in shootBtnCall returns, so the two must
// stay equal.
constexpr float kCrosshairScale = 0.5f;
// The scope's picture is stored at half the size it is shown: at twice it, it covers screens of
// every shape, also while it kicks with a shot.
constexpr float kScopeOverlayScale = 2.0f;
constexpr float kArrowInset = 200;  // from the edge the arrow stands at
constexpr float kPanelMargin = 20;

using minigame::random01;
using minigame::seedFromTime;

void play(const char* sound) {
    TovikManager::getInstance()->playEffect(sound);
}

}  // namespace

ke::Scene* MiniGameFive::createScene() {
    return ke::Scene::createHolding(MiniGameFive::create());
}

MiniGameFive* MiniGameFive::create() {
    return ke::makeAutoreleased<MiniGameFive>();
}

// Done in the constructor so that the sheet is loaded before init asks for the crosshair by its
// frame name.
MiniGameFive::MiniGameFive() {
    // The enemy's frames, the crosshair, the arrow and the banner.
    ke::loadSpriteSheet(kSheetGame);
}

// Both ends can come up: from 1 to 11, a raw 25 leaves 3 and gives 4. high must not be below low,
// since at low - 1 the divisor is zero.
int MiniGameFive::getRandom(int low, int high) {
    return low + std::rand() % (high - low + 1);
}

bool MiniGameFive::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    screenCentre = visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2);
    std::srand(seedFromTime(director.getTime()));
    // Comes before the steps below because placePanel and the kill list look up their nodes in
    // sceneRoot without testing it.
    if (!loadSceneFile()) {
        return false;
    }

    crosshair = ke::Sprite::createWithSpriteFrameName(kFrameCrosshair);
    if (crosshair) {
        crosshair->setName(kNameCrosshair);
        crosshair->setPosition(screenCentre);
        crosshair->setScale(kCrosshairScale);
        // Drawing order in this layer: the scene file at -1, the crosshair and scope at 1, and the
        // button panel, flashes and arrows at 2.
        addChild(crosshair, 1);
    }
    scopeOverlay = ke::Sprite::create(kPictureScope);
    if (scopeOverlay) {
        scopeOverlay->setPosition(screenCentre);
        scopeOverlay->setScale(kScopeOverlayScale);
        scopeOverlay->setVisible(false);
        addChild(scopeOverlay, 1);
    }
    placePanel();
    killList = sceneRoot->getChildByName<ke::ListView>(kChildKillList);
    if (killList) {
        killList->setPosition(visibleOrigin + ke::Vec2(visibleSize.width, visibleSize.height - 20));
    }
    return true;
}

// Checks everything the game cannot do without before attaching the tree. On failure the pointers
// are cleared again, so none is left to a tree that this layer does not hold. The health bar, the
// hand and its timeline may be missing, and their users test for null.
bool MiniGameFive::loadSceneFile() {
    const ke::SceneFile::Loaded file = ke::SceneFile::load(kSceneGame);
    sceneRoot = file.root;
    if (!sceneRoot) {
        return false;  // the loader has named the file and its fault
    }
    panorama = sceneRoot->getChildByName<ke::ImageView>(kChildPanorama);
    if (!panorama) {
        ke::log("%s: no %s panorama; the sniper game cannot be played", kSceneGame, kChildPanorama);
        sceneRoot = nullptr;
        return false;
    }
    if (!findHidingPlaces()) {
        ke::log("%s: no hiding place for the enemy; the sniper game cannot be played", kSceneGame);
        sceneRoot = nullptr;
        panorama = nullptr;
        return false;
    }
    addChild(sceneRoot, -1);
    // Sets the scale from the places just found, so findHidingPlaces must have run and must have
    // dropped those too near an edge.
    fitViewToHidingPlaces();
    panorama->setPosition(screenCentre);

    if (ke::Node* panel = sceneRoot->getChildByName(kChildHealthPanel)) {
        panel->setPosition(visibleOrigin + ke::Vec2(20, 20));
        if (ke::Node* holder = panel->getChildByName(kChildHealthHolder)) {
            hpBar = holder->getChildByName<ke::LoadingBar>(kChildHealthBar);
        }
    }
    hand = sceneRoot->getChildByName(kChildHand);
    handTimeline = file.timeline;
    if (hand && handTimeline) {
        hand->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, 0));
        hand->runAction(handTimeline);
        // The last frame of the hand's timeline is what readies the gun again, through
        // shootEndCall.
        handTimeline->setLastFrameCallback([this] { shootEndCall(); });
    } else {
        // A timeline without its hand is of no use; null tells shootBtnCall to end the shot
        // itself.
        handTimeline = nullptr;
    }
    return true;
}

// Fills hidingPlaces by number, so entry n belongs to the name at n - 1 and a place that is
// missing or rejected stays null. Returns false when not one place is left, as there would be
// nowhere to put an enemy.
bool MiniGameFive::findHidingPlaces() {
    const ke::Size area = panorama->getContentSize();
    const ke::Size enemy = MiniGameFiveEnemy::standingSize();
    bool any = false;
    for (int n = 1; n <= kHidingPlaces; ++n) {
        const char* name = kChildHidingPlaces[n - 1];
        ke::Node* place = panorama->getChildByName(name);
        if (!place) {
            ke::log("%s: no hiding place %s; the enemies use the others", kSceneGame, name);
        } else if (const ke::Vec2 at = place->getPosition();
                   at.x - enemy.width / 2 <= 0 || at.x + enemy.width / 2 >= area.width ||
                   at.y - enemy.height / 2 <= 0 || at.y + enemy.height / 2 >= area.height) {
            // No view could bring an enemy standing there under the crosshair.
            ke::log("%s: hiding place %s lies off the panorama; the enemies use the others", kSceneGame,
                    name);
            place = nullptr;
        }
        // Stored as null when rejected. The strict edge tests above leave some space on each side
        // of the places kept: with an enemy 60 wide, x = 30 is refused and x = 31 leaves 1.
        // fitViewToHidingPlaces divides by that space, so it must not be zero.
        hidingPlaces[static_cast<size_t>(n)] = place;
        any = any || place;
    }
    return any;
}

void MiniGameFive::fitViewToHidingPlaces() {
    // The crosshair stays at the centre and the panorama always covers the screen, so at a scale s
    // the crosshair reaches the panorama only half a screen (in panorama units, w / 2s) in from its
    // edges. Show the panorama just large enough that every enemy, wherever it hides, lies whole
    // within that reach: on the widest and tallest phones the view then still reaches the ends.
    const ke::Size area = panorama->getContentSize();
    const ke::Size enemy = MiniGameFiveEnemy::standingSize();
    // The starting value is at least 1 and large enough to cover the screen both ways; the loop
    // can only raise it.
    float scale = std::max({1.0f, visibleSize.width / area.width, visibleSize.height / area.height});
    for (const ke::Node* place : hidingPlaces) {
        if (!place) {
            continue;
        }
        const ke::Vec2 at = place->getPosition();
        const float inLeft = at.x - enemy.width / 2;
        const float inRight = area.width - (at.x + enemy.width / 2);
        const float inBottom = at.y - enemy.height / 2;
        const float inTop = area.height - (at.y + enemy.height / 2);
        // Example: on a screen 1000 wide, with a panorama 2000 wide and an enemy 100 wide at x =
        // 250, the spaces are 200 and 1700. The smaller asks for 1000 / 400 = 2.5, and at that
        // scale half a screen is 200 panorama units, just the space there is.
        scale = std::max({scale, visibleSize.width / (2 * std::min(inLeft, inRight)),
                          visibleSize.height / (2 * std::min(inBottom, inTop))});
    }
    viewScale = scale;
    panorama->setScale(viewScale);
}

// Lifts the buttons out of the scene file's tree into this layer, because a child of sceneRoot
// would be drawn with it at -1, below the sight.
void MiniGameFive::placePanel() {
    ke::Widget* panel = sceneRoot->getChildByName<ke::Widget>(kChildButtonPanel);
    if (!panel) {
        return;
    }
    panel->setAnchorPoint({1, 0});
    panel->setPosition(visibleOrigin + ke::Vec2(visibleSize.width - kPanelMargin, kPanelMargin));
    // Above the crosshair and the scope, so that both buttons stay in sight and in reach.
    const ke::RefPtr<ke::Widget> keep(panel);
    // keep holds the panel while it has no parent; without it, removal could drop the last
    // reference before addChild takes a new one.
    panel->removeFromParent(false);
    addChild(panel, 2);
    if (auto* shoot = panel->getChildByName<ke::Widget>(kChildShootButton)) {
        shoot->setClickListener([this](ke::Widget* sender) { shootBtnCall(sender); });
    }
    if (auto* aim = panel->getChildByName<ke::Widget>(kChildAimButton)) {
        aim->setClickListener([this](ke::Widget* sender) { aimBtnCall(sender); });
    }
}

// Touches stay off here, and startGame turns them on, so the view cannot be dragged during the
// tutorial or the first countdown.
void MiniGameFive::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    if (!hub::addTutorial(this, this, kSceneTutorial, kTutorialKey, kTutorialTag)) {
        startCounting();
        return;
    }
    // Over the button panel too, so that the panel's buttons wait for the tutorial to close.
    getChildByTag(kTutorialTag)->setLocalZOrder(1000);
}

void MiniGameFive::onLeaveStage() {
    ke::Layer::onLeaveStage();
    // This empties the whole shared cache, not just entries belonging to this game, so a screen
    // that comes after must load its animations again.
    ke::AnimationCache::get().removeAllAnimations();
}

void MiniGameFive::callback(int tag) {
    hub::answerReport(
        this, tag, {kTutorialTag, kCountdownTag, kBoardTag}, [this] { startCounting(); },
        [this] { startGame(); });
}

void MiniGameFive::startCounting() {
    // When no countdown is added, no report of its end will reach callback, so the round begins
    // directly.
    if (!hub::addCountdown(this, this, kCountdownTag)) {
        startGame();
    }
}

// Serves the first round and replays alike. gameOver drops the scheduled callbacks and
// playerInjured turns touches off, so both are set up again each time, while listenToEnemies
// guards itself against a second call. The new enemy comes last, after the old one and the old
// kill list entries are gone.
void MiniGameFive::startGame() {
    setTouchEnabled(true, true);
    listenToEnemies();
    schedule([this](float elapsed) { updateMessage(elapsed); }, 5.0f, kFeedClockKey);
    schedule([this](float elapsed) { updateArrow(elapsed); }, 1.0f, kArrowClockKey);
    scheduleUpdate();

    isGameOver = false;
    score = 0;
    playerHp = kFullHealth;
    kills = 0;
    headShots = 0;
    // The enemy that beat the player is still standing from the round before; left there, it would
    // share the panorama with the new one.
    if (currentEnemy) {
        currentEnemy->removeFromParent(true);
        currentEnemy = nullptr;
    }
    if (hpBar) {
        hpBar->setPercent(static_cast<float>(kFullHealth));
    }
    if (killList) {
        killList->removeAllItems();
    }
    createEnemy();
}

// Registers once for the life of the layer. A second set of listeners after a replay would take
// the damage of one shot twice.
void MiniGameFive::listenToEnemies() {
    if (listening) {
        return;
    }
    listening = true;
    ke::EventDispatcher& events = ke::Director::get().getEventDispatcher();
    events.addCustomListener(
        MiniGameFiveEnemy::kEventAttackHit,
        [this] {
            // The last enemy stays on the panorama after the end, so its events are ignored until
            // the next round starts.
            if (!isGameOver) {
                playShootSound();
                playerInjured(kShotDamage);
            }
        },
        this);
    events.addCustomListener(
        MiniGameFiveEnemy::kEventGrenadeHit,
        [this] {
            if (!isGameOver) {
                play(kSoundEnemyGrenade);
                playerInjured(kGrenadeDamage);
            }
        },
        this);
    // Missed shots and missed grenades cost no health and share one handler that just plays a
    // sound.
    for (const char* miss : {MiniGameFiveEnemy::kEventAttackMiss, MiniGameFiveEnemy::kEventGrenadeMiss}) {
        events.addCustomListener(
            miss,
            [this] {
                if (!isGameOver) {
                    playMissSound();
                }
            },
            this);
    }
}

// Counts the usable places first, then draws until the number is neither the last one used nor an
// empty slot. With two or more usable places one of them differs from lastSlot, so the loop can
// end; with one, drawing again would never succeed, and it is used directly.
void MiniGameFive::createEnemy() {
    int usable = 0;
    int onlyPlace = 0;
    for (int n = 1; n <= kHidingPlaces; ++n) {
        if (hidingPlaces[static_cast<size_t>(n)]) {
            usable += 1;
            onlyPlace = n;
        }
    }
    if (usable == 0) {
        return;
    }
    // With a single hiding place left in the scene file the enemy has to come back to it.
    int n = onlyPlace;
    if (usable > 1) {
        do {
            n = getRandom(1, kHidingPlaces);
        } while (n == lastSlot || !hidingPlaces[static_cast<size_t>(n)]);
    }
    lastSlot = n;
    auto* enemy = new MiniGameFiveEnemy();
    currentEnemy = enemy;
    enemy->initEnemy();
    hidingPlaces[static_cast<size_t>(n)]->addChild(enemy);
}

bool MiniGameFive::onTouchBegan(ke::Touch* touch) {
    (void)touch;
    return true;
}

// The panorama moves against the finger. A drag from x = 100 to x = 130 gives -30 and shifts the
// panorama 30 to the left, which turns the view to the right. Under the scope half of that is
// applied, -15, for finer aiming on the enlarged picture.
void MiniGameFive::onTouchMoved(ke::Touch* touch) {
    ke::Vec2 d = touch->getPreviousLocation() - touch->getLocation();
    if (isScoped) {
        d = d / 2;
    }
    panorama->setPosition(panorama->getPosition() + d);
}

void MiniGameFive::update(float dt) {
    ke::Layer::update(dt);
    // Drags and recoil move the panorama without looking at its edges; this check on every update
    // corrects them.
    keepPanoramaOnScreen();
}

// Measures how far an edge has come inside the screen and shifts the panorama by just that much: a
// left edge at x = 40 moves it 40 to the left. One test per direction is enough, because viewScale
// makes the panorama at least as large as the screen, so two opposite gaps cannot both be open.
void MiniGameFive::keepPanoramaOnScreen() {
    const ke::Rect box = panorama->getBoundingBox();
    // The far edges of a screen that starts at 0 and has screenCentre in its middle.
    const float right = 2 * screenCentre.x;
    const float top = 2 * screenCentre.y;
    ke::Vec2 at = panorama->getPosition();
    if (box.getMinX() > 0) {
        at.x -= box.getMinX();
    } else if (box.getMaxX() < right) {
        at.x += right - box.getMaxX();
    }
    if (box.getMaxY() < top) {
        at.y += top - box.getMaxY();
    } else if (box.getMinY() > 0) {
        at.y -= box.getMinY();
    }
    if (!(at == panorama->getPosition())) {
        // Shifts made during a rock are added up, so that rockScene can take them back when the
        // last rock ends.
        if (rocksRunning > 0) {
            rockCorrection = rockCorrection + (at - panorama->getPosition());
        }
        panorama->setPosition(at);
    }
}

// Judges the shot first and starts the recoil afterwards, so the kick of the scope or panorama
// cannot spoil the aim of the shot that caused it. isShooting then blocks the button until
// shootEndCall.
void MiniGameFive::shootBtnCall(ke::Widget* sender) {
    (void)sender;
    // The enemy of a game that is over cannot be shot, not even while the next game counts down.
    if (isShooting || !currentEnemy || isGameOver) {
        return;
    }
    isShooting = true;
    const ke::Sprite* sight = isScoped ? scopeOverlay : crosshair;
    shootAt(sight ? sight->getPosition() : screenCentre);

    if (handTimeline && handTimeline->hasAnimation(kAnimationShoot)) {
        handTimeline->play(kAnimationShoot, false);
    } else {
        // Without the hand's animation nothing would ever end the shot: the gun is ready at once.
        shootEndCall();
    }
    using namespace ke::act;
    if (isScoped && scopeOverlay) {
        // The four moves add up to zero, so the scope returns to its place after half a second,
        // and then the view goes back to the bare eye.
        scopeOverlay->runAction(
            sequence({moveBy(0.15f, {-10, 50}), moveBy(0.15f, {10, -50}), moveBy(0.1f, {-5, 30}),
                      moveBy(0.1f, {5, -30}), call([this] { sniperScopeEndCall(); })}));
    } else if (!isScoped) {
        if (crosshair) {
            // Ends at kCrosshairScale, an absolute size, so the crosshair comes back to its
            // resting size after the 0.4 seconds.
            crosshair->runAction(sequence({scaleTo(0.2f, 1.0f), scaleTo(0.2f, kCrosshairScale)}));
        }
        rockScene();
    }
}

void MiniGameFive::shootAt(const ke::Vec2& aimOnScreen) {
    MiniGameFiveEnemy* enemy = currentEnemy;
    ke::Node* place = enemy->getParent();
    if (!place) {
        return;
    }
    // The aim goes from this layer to world coordinates and then into the hiding place's, which
    // are those of the enemy's bounding box. Position and zoom of the panorama drop out, so one
    // test serves the bare eye and the scope.
    const ke::Vec2 aim = place->convertToNodeSpace(convertToWorldSpace(aimOnScreen));
    const ke::Rect box = enemy->getBoundingBox();
    const float w = box.size.width;
    const float h = box.size.height;
    // Anything from just under the head down counts, below the feet too, within the middle three
    // fifths; the head is the top quarter less its top eighth, within the middle fifth.
    const bool hit =
        aim.y <= box.getMaxY() - h / 8 && aim.x >= box.getMinX() + w / 5 && aim.x <= box.getMaxX() - w / 5;
    if (!hit) {
        play(random01() < 0.5 ? kSoundMiss1 : kSoundMiss2);
        return;
    }
    // Needs no upper limit of its own, because the test for a hit has already turned away the top
    // eighth.
    const bool head = aim.y >= box.getMaxY() - h / 4 && aim.x >= box.getMinX() + 2 * w / 5 &&
                      aim.x <= box.getMaxX() - 2 * w / 5;
    if (head) {
        headShot(enemy);
    } else {
        bodyHit(enemy);
    }
    play(kSoundHit1);
    play(kSoundHit2);
    // The hit one falls and takes itself away; the next one is in place at once.
    currentEnemy = nullptr;
    // Runs after the pointer is cleared and sets it to the new enemy; the fallen one stays a child
    // of its hiding place and can no longer be shot.
    createEnemy();
}

void MiniGameFive::headShot(MiniGameFiveEnemy* enemy) {
    enemy->setHitFlag(MiniGameFiveEnemy::kHeadHit);
    kills += 1;
    headShots += 1;
    // Raised before the bonus is worked out, so the first head shot of a streak already earns one.
    // Three in a row, starting from a streak of 0, give 30, 40 and 50 points.
    headShotStreak += 1;
    const int bonus = kPointsPerStreak * headShotStreak;
    killfeed::append(killList, createMsgItem(true, bonus));
    score += kHeadShotPoints + bonus;
    showBanner();
    play(kSoundHeadShot);
}

void MiniGameFive::bodyHit(MiniGameFiveEnemy* enemy) {
    enemy->setHitFlag(MiniGameFiveEnemy::kBodyHit);
    kills += 1;
    score += kBodyPoints;
    killfeed::append(killList, createMsgItem(false, 0));
    // A body hit ends the streak, so the next head shot is worth 30 again. A miss does not come
    // through here and leaves the streak as it was.
    headShotStreak = 0;
}

void MiniGameFive::showBanner() {
    ke::Sprite* banner = ke::Sprite::createWithSpriteFrameName(kFrameHeadShot);
    if (!banner) {
        return;
    }
    banner->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2));
    banner->setScale(0);
    using namespace ke::act;
    // Grows from nothing, fades and then removes itself, so banners from quick head shots do not
    // pile up.
    banner->runAction(sequence({scaleTo(0.2f, 1.0f), fadeOut(0.2f), removeSelf()}));
    addChild(banner, 2);
}

ke::Widget* MiniGameFive::createMsgItem(bool headShot, int bonus) {
    return killfeed::createItem(headShot, bonus);
}

void MiniGameFive::updateMessage(float elapsed) {
    (void)elapsed;
    // Runs on the five-second feed clock, so the list of kills empties by itself when nothing new
    // is added.
    killfeed::dropOldest(killList);
}

// Reached from the last frame of the hand's timeline, or straight from shootBtnCall when there is
// no such animation.
void MiniGameFive::shootEndCall() {
    isShooting = false;
}

// Works as a switch: a second press closes the scope. Opening it changes the panorama's anchor,
// scale and position together, and the order below keeps the aimed point still.
void MiniGameFive::aimBtnCall(ke::Widget* sender) {
    (void)sender;
    if (isScoped) {
        closeSniperScoper();
        return;
    }
    isScoped = true;
    if (scopeOverlay) {
        scopeOverlay->setVisible(true);
    }
    if (crosshair) {
        crosshair->setVisible(false);
    }
    if (hand) {
        hand->setVisible(false);
    }
    // Magnify about the point under the crosshair, so that it stays there.
    const ke::Vec2 sight = crosshair ? crosshair->getPosition() : screenCentre;
    // Must be read before the anchor and scale change, since both alter what lies under the sight.
    const ke::Vec2 p = panorama->convertToNodeSpace(convertToWorldSpace(sight));
    // The anchor is a share of the panorama's own size, whatever scale it is shown at.
    const ke::Size size = panorama->getContentSize();
    if (size.width > 0 && size.height > 0) {
        // Example: on a panorama of 2000 by 1000 the point (500, 250) becomes the anchor (0.25,
        // 0.25). Placing the panorama at screenCentre then puts that very point under the sight,
        // at whatever scale.
        panorama->setAnchorPoint({p.x / size.width, p.y / size.height});
    }
    panorama->setScale(viewScale * kScopeZoom);
    panorama->setPosition(screenCentre);
}

// Does nothing when the scope is closed, so the button, the end of a scope kick and gameOver can
// all call it without checking. The anchor stays where aimBtnCall put it, and the panorama shrinks
// about that point.
void MiniGameFive::closeSniperScoper() {
    if (!isScoped) {
        return;
    }
    isScoped = false;
    if (scopeOverlay) {
        scopeOverlay->setVisible(false);
    }
    if (crosshair) {
        crosshair->setVisible(true);
    }
    if (hand) {
        hand->setVisible(true);
    }
    panorama->setScale(viewScale);
}

void MiniGameFive::sniperScopeEndCall() {
    closeSniperScoper();
}

// A shot and an injury can rock the view at the same time, so the running rocks are counted and
// the correction waits for the last one. The moves of one rock add up to zero.
void MiniGameFive::rockScene() {
    using namespace ke::act;
    ++rocksRunning;
    panorama->runAction(sequence({moveBy(0.1f, {10, -10}), moveBy(0.1f, {-10, 10}), moveBy(0.15f, {10, -10}),
                                  moveBy(0.15f, {-10, 10}), call([this] {
                                      // At an edge the screen held the view back from part of the
                                      // rock; without this the view would creep inwards shot by shot.
                                      if (--rocksRunning == 0) {
                                          // Example: with the left edge at 0, the first move opens
                                          // a gap of 10 and the clamp shifts the panorama by -10.
                                          // The move back then leaves it at -10, and taking away
                                          // the stored -10 returns it to 0.
                                          panorama->setPosition(panorama->getPosition() - rockCorrection);
                                          rockCorrection = ke::Vec2();
                                          // Clamped at once, because the restored position may lie
                                          // past an edge and a rock can outlast the update that
                                          // would catch it, which playerInjured stops at the end
                                          // of a round.
                                          keepPanoramaOnScreen();
                                      }
                                  })}));
}

void MiniGameFive::playerInjured(int damage) {
    if (isGameOver) {
        return;
    }
    playerHp -= damage;
    // Health is counted in percent of the bar, so playerHp is passed on without scaling.
    if (hpBar) {
        hpBar->setPercent(static_cast<float>(playerHp));
    }
    play(kSoundHurt);
    rockScene();
    showInjury();
    if (playerHp <= 0) {
        // Set before gameOver, so further enemy events are ignored and the shoot button is dead
        // from this moment.
        isGameOver = true;
        setTouchEnabled(false);
        unscheduleUpdate();
        unschedule(kArrowClockKey);
        gameOver();
    }
}

void MiniGameFive::showInjury() {
    ke::Sprite* flash = ke::Sprite::create(kPictureInjury);
    if (!flash) {
        return;
    }
    flash->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2));
    flash->setScale(3);
    flash->runAction(ke::act::sequence({ke::act::fadeOut(0.2f), ke::act::removeSelf()}));
    addChild(flash, 2);
}

void MiniGameFive::playShootSound() {
    const double r = random01();
    // Four equal bands of one random number pick the sound; r is drawn once, so the bands share
    // it.
    play(r < 0.25   ? kSoundEnemyShot1
         : r < 0.5  ? kSoundEnemyShot2
         : r < 0.75 ? kSoundEnemyShot3
                    : kSoundEnemyShot4);
}

void MiniGameFive::playMissSound() {
    play(random01() < 0.5 ? kSoundMiss1 : kSoundMiss2);
}

int MiniGameFive::arrowTowardsEnemy() const {
    if (!currentEnemy) {
        return kNoArrow;
    }
    // The screen's centre as the enemy sees it, from its lower-left corner in its own units, and
    // the screen's size in those units as the bare eye sees the panorama.
    const ke::Vec2 q = currentEnemy->convertToNodeSpace(convertToWorldSpace(screenCentre));
    // Divided by viewScale to match q, which is in the enemy's own units. The zoom of the scope is
    // left out on purpose of the measure: the arrow asks whether the bare eye would see the enemy.
    const float w = visibleSize.width / viewScale;
    const float h = visibleSize.height / viewScale;
    // Example: a screen 1000 wide at viewScale 2 gives w = 500. With q.x = -300 the centre lies
    // 300 units left of the enemy, more than 250, so the enemy is off to the right. Sideways is
    // tested first, so an enemy off in both directions gets a left or right arrow.
    if (q.x < -w / 2) {
        return kArrowRight;
    }
    if (q.x > w / 2) {
        return kArrowLeft;
    }
    if (q.y < -h / 2) {
        return kArrowUp;
    }
    if (q.y > h / 2) {
        return kArrowDown;
    }
    return kNoArrow;
}

void MiniGameFive::updateArrow(float elapsed) {
    (void)elapsed;
    const int direction = arrowTowardsEnemy();
    if (direction != kNoArrow) {
        // The arrow fades within 0.2 seconds and this runs once a second, so it flashes for as
        // long as the enemy is out of view.
        showDirArrowAction(direction);
    }
}

// One picture serves four directions: unturned it stands for right, and the other cases rotate it.
// The place is worked out from 0 and moved by visibleOrigin when it is set.
void MiniGameFive::showDirArrowAction(int direction) {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    ke::Vec2 at;
    float rotation = 0;
    switch (direction) {
        case kArrowUp:
            at = {w / 2, h - kArrowInset};
            rotation = -90;
            break;
        case kArrowDown:
            at = {w / 2, kArrowInset};
            rotation = 90;
            break;
        case kArrowLeft:
            at = {kArrowInset, h / 2};
            rotation = 180;
            break;
        case kArrowRight:
            at = {w - kArrowInset, h / 2};
            rotation = 0;
            break;
        default:
            return;
    }
    ke::Sprite* arrow = ke::Sprite::createWithSpriteFrameName(kFrameArrow);
    if (!arrow) {
        return;
    }
    arrow->setPosition(visibleOrigin + at);
    arrow->setRotation(rotation);
    arrow->runAction(ke::act::sequence({ke::act::fadeOut(0.2f), ke::act::removeSelf()}));
    addChild(arrow, 2);
}

// Closes the scope first, so that the crosshair, the hand and the normal view are back behind the
// board and a replay starts unscoped. Dropping the callbacks stops the feed clock as well, which
// playerInjured leaves running.
void MiniGameFive::gameOver() {
    isGameOver = true;
    closeSniperScoper();
    unscheduleAllCallbacks();
    hub::addBoard(this, this, kBoardTag, 1000,
                  {{kFrameRowKills, kills}, {kFrameRowHeadShots, headShots}, {kFrameRowScore, score}},
                  kLeaderboardId, score);
}
