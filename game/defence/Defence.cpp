#include "game/defence/Defence.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "engine/ui/timeline.h"
#include "engine/ui/widgets.h"
#include "game/hub/HubLayers.h"
#include "game/hub/KillFeed.h"
#include "game/hub/MiniGameRandom.h"
#include "game/services/TovikManager.h"

namespace {

// --- what this game takes from the resources
constexpr const char* kSheetGame = "minigames/minigame4.plist";
constexpr const char* kSceneGame = "minigames/minigame4.csb";
constexpr const char* kSceneTutorial = "minigames/layer_tutorial_mg4.csb";
constexpr const char* kChildHpHead = "hp_head";
constexpr const char* kChildHp = "hp";
constexpr const char* kChildHpBar = "hp_loadingbar";
constexpr const char* kChildHand = "hand";
constexpr const char* kChildFire = "fire_1";
constexpr const char* kChildKillList = "kill_ListView";
constexpr const char* kChildReloadPanel = "panel_reload";
constexpr const char* kChildReloadButton = "sprite_reload";
constexpr const char* kChildBulletText = "text_bullet";
constexpr const char* kAnimationReload = "reload";
constexpr const char* kFrameReloadHint = "minigames/_reload_bullet.png";
constexpr const char* kFrameHeadShot = "minigames/_head_shot.png";
constexpr const char* kPictureBackgrounds[] = {"minigames/bg_minigame4_1.jpg", "minigames/bg_minigame4_2.jpg",
                                               "minigames/bg_minigame4_3.jpg",
                                               "minigames/bg_minigame4_4.jpg"};
// The light each backdrop is lit by (noon, dusk, overcast, night): the enemies' wall and the
// player's sandbags take it too, or they would glow at night.
constexpr ke::Color3B kBackdropLight[] = {{255, 255, 255}, {236, 200, 180}, {222, 222, 224}, {124, 116, 146}};
constexpr const char* kPictureInjured = "minigames/mg4_injured.png";
constexpr const char* kPictureCover = "minigames/mg4_cover.png";
constexpr const char* kPictureSandbag = "minigames/mg4_sandbag.png";
constexpr const char* kFrameRowKills = "ui/txt_killed.png";
constexpr const char* kFrameRowHeadShots = "ui/txt_nice_shot.png";
constexpr const char* kFrameRowScore = "ui/txt_score.png";
constexpr const char* kFontNumbers = "fonts/lintsec_.ttf";
constexpr const char* kSoundReload = "sound/sound03.wav";
constexpr const char* kSoundHit1 = "sound/sound04.wav";
constexpr const char* kSoundHit2 = "sound/sound05.wav";
constexpr const char* kSoundHit3 = "sound/sound06.wav";
constexpr const char* kSoundHit4 = "sound/sound07.wav";
constexpr const char* kSoundMiss1 = "sound/sound13.wav";
constexpr const char* kSoundMiss2 = "sound/sound14.wav";
constexpr const char* kSoundHeadShot1 = "sound/sound24.wav";
constexpr const char* kSoundHeadShot2 = "sound/sound10.wav";
constexpr const char* kSoundEmpty = "sound/sound08.wav";
constexpr const char* kSoundPlayerHit = "sound/sound23.wav";

constexpr const char* kEventEnemyAttack = "enemyAttackCall";
constexpr const char* kEventEnemyDie = "enemyDieCall";
constexpr const char* kTutorialKey = "Tutorial_MG4";
constexpr const char* kLeaderboardId = "grp.grimlordleavemealone";
constexpr const char* kFireKey = "mg4.fire";
constexpr const char* kSpawnKey = "mg4.spawn";
constexpr const char* kFeedKey = "mg4.feed";
constexpr const char* kCoverKey = "mg4.cover";
constexpr const char* kSandbagsName = "sandbags";

constexpr int kRootZ = 1;
constexpr int kPopUpZ = 2;
// Above the scene file, whose hand and reload panel would otherwise hide the board's buttons.
constexpr int kBoardZ = 3;
constexpr int kTutorialZ = 1000;
constexpr int kBackgroundZ = -1000000;
// Inside the scene file's root: under the hand and every panel.
constexpr int kSandbagsZ = -1;

constexpr int kHeadShotPoints = 30;
constexpr int kStreakBonus = 10;  // per head shot of the streak, this one included
constexpr int kBodyKillPoints = 10;
constexpr int kHeadShotNumber = 300;
constexpr int kBodyHitNumber = 30;
constexpr float kNumberFontSize = 28;
// Screens wider than this get the backdrop fitted to their width, the others to their height.
constexpr float kWideScreen = 1.4f;
// Enemies come from a strip 160 points wide in the middle, a little below the centre.
constexpr float kSpawnHalfWidth = 80;
constexpr int kSpawnSpread = 160;
constexpr float kSpawnBelowCentre = 30;
// The enemies' wall stands across that strip, its foot this far below where they appear: an enemy
// shows its head and shoulders over it at first and has come past it at 1.4 times its first size.
constexpr float kCoverFootBelowSpawn = 42;
// The wall picture's foot lies this far above its lower edge (rubble lies in front of it).
constexpr float kCoverFootInPicture = 14;
// The player's sandbags: heaped between the health panel and the ammunition panel, clear of both,
// up to three rows, each bag overlapping its neighbour and the row below.
constexpr float kSandbagGap = 12;
constexpr int kSandbagRows = 3;
constexpr float kSandbagStep = 0.92f;  // of a bag's width
constexpr float kSandbagRise = 0.78f;  // of a bag's height

constexpr double kShotSounds[] = {0.25, 0.5, 0.75};

using minigame::random01;
using minigame::seedFromTime;

void play(const char* sound) {
    TovikManager::getInstance()->playEffect(sound);
}

// A required child of the scene file; when it is missing the game runs without what it carries,
// and says so once.
ke::Node* requiredChild(ke::Node* parent, const char* name) {
    ke::Node* child = parent ? parent->getChildByName(name) : nullptr;
    if (parent && !child) {
        ke::log("%s: no \"%s\"; the defence game runs without it", kSceneGame, name);
    }
    return child;
}

template <typename T>
T* requiredChild(ke::Node* parent, const char* name) {
    ke::Node* child = requiredChild(parent, name);
    T* typed = dynamic_cast<T*>(child);
    if (child && !typed) {
        ke::log("%s: \"%s\" is not of the kind the game needs; the defence game runs without it", kSceneGame,
                name);
    }
    return typed;
}

}  // namespace

std::vector<ke::RefPtr<MiniGameFourEnemy>> MiniGameFour::_target;

ke::Scene* MiniGameFour::createScene() {
    return ke::Scene::createHolding(MiniGameFour::create());
}

MiniGameFour* MiniGameFour::create() {
    return ke::makeAutoreleased<MiniGameFour>();
}

MiniGameFour::MiniGameFour() {
    // The enemies' frames, the reload hint and the head-shot banner.
    ke::loadSpriteSheet(kSheetGame);
}

MiniGameFour::~MiniGameFour() = default;

bool MiniGameFour::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    std::srand(seedFromTime(director.getTime()));
    // Before the scene file: among the things drawn at its level the wall comes first.
    addCover();
    loadSceneFile();
    addSandbags();
    addBackground();
    return true;
}

void MiniGameFour::addCover() {
    ke::Sprite* wall = ke::Sprite::create(kPictureCover);
    if (!wall) {
        return;  // the picture's fault is logged; the enemies then come out of open ground
    }
    coverFoot = visibleSize.height / 2 - kSpawnBelowCentre - kCoverFootBelowSpawn;
    const float height = wall->getContentSize().height;
    wall->setPosition(visibleSize.width / 2, coverFoot - kCoverFootInPicture + height / 2);
    addChild(wall, kRootZ);
    cover = wall;
    // Every frame, also after the game is over: enemies still on their way keep coming past it.
    wall->schedule(
        [this](float elapsed) {
            (void)elapsed;
            keepCoverOrder();
        },
        0, kCoverKey);
}

void MiniGameFour::keepCoverOrder() {
    if (!cover) {
        return;
    }
    // Older enemies are nearer and drawn in front of newer ones, so the wall goes just in front of
    // the oldest enemy whose feet are still behind its foot: it then hides that one and every
    // newer one, and none that has come past it. It joined the layer before any enemy, so at the
    // same z it is drawn first, behind the older enemy there.
    int z = nextEnemyZ + 1;
    for (const ke::RefPtr<MiniGameFourEnemy>& enemy : _target) {
        if (enemy->getParent() == this && enemy->getBoundingBox().getMinY() > coverFoot) {
            z = enemy->getLocalZOrder() + 1;
            break;
        }
    }
    cover->setLocalZOrder(std::min(z, kRootZ));
}

void MiniGameFour::addSandbags() {
    if (!sceneRoot) {
        return;
    }
    ke::Size bag;
    if (!ke::PictureInfo::sizeOf(kPictureSandbag, &bag) || bag.width <= 0 || bag.height <= 0) {
        return;  // no bags, no heap
    }
    float left = visibleOrigin.x;
    float right = visibleOrigin.x + visibleSize.width;
    if (const ke::Node* hp = sceneRoot->getChildByName(kChildHpHead)) {
        left = hp->getBoundingBox().getMaxX();
    }
    if (const ke::Node* panel = sceneRoot->getChildByName(kChildReloadPanel)) {
        right = panel->getBoundingBox().getMinX();
    }
    left += kSandbagGap;
    right -= kSandbagGap;
    const float step = bag.width * kSandbagStep;
    if (right - left < bag.width) {
        return;  // not even one bag fits between the panels
    }
    const int bottomRow = 1 + static_cast<int>((right - left - bag.width) / step);
    const int rows = std::min(kSandbagRows, bottomRow);
    ke::Node* heap = ke::Node::create();
    heap->setName(kSandbagsName);
    const ke::Size size((bottomRow - 1) * step + bag.width,
                        (rows - 1) * bag.height * kSandbagRise + bag.height);
    heap->setContentSize(size);
    heap->setPosition(left + (right - left - size.width) / 2, visibleOrigin.y);
    for (int row = 0; row < rows; ++row) {
        for (int n = 0; n < bottomRow - row; ++n) {
            ke::Sprite* sprite = ke::Sprite::create(kPictureSandbag);
            if (!sprite) {
                continue;
            }
            sprite->setPosition(bag.width / 2 + (n + row * 0.5f) * step,
                                bag.height / 2 + row * bag.height * kSandbagRise);
            heap->addChild(sprite, row);
        }
    }
    sceneRoot->addChild(heap, kSandbagsZ);
}

void MiniGameFour::loadSceneFile() {
    const ke::SceneFile::Loaded file = ke::SceneFile::load(kSceneGame);
    sceneRoot = file.root;
    if (!sceneRoot) {
        return;  // the loader has named the file and its fault
    }
    addChild(sceneRoot, kRootZ);
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    if (ke::Node* hpHead = requiredChild(sceneRoot, kChildHpHead)) {
        hpHead->setPosition(visibleOrigin + ke::Vec2(20, 20));
        hpBar = requiredChild<ke::LoadingBar>(requiredChild(hpHead, kChildHp), kChildHpBar);
    }
    handTimeline = file.timeline;
    hand = requiredChild(sceneRoot, kChildHand);
    if (hand) {
        hand->setPosition(visibleOrigin + ke::Vec2(w * 2 / 3, 0));
        if (handTimeline) {
            hand->runAction(handTimeline);
            handTimeline->setLastFrameCallback([this] { reloadBulletEndCall(); });
        }
    }
    if (!hand || !handTimeline) {
        handTimeline = nullptr;  // nothing holds it then
    }
    killList = requiredChild<ke::ListView>(sceneRoot, kChildKillList);
    if (killList) {
        killList->setPosition(visibleOrigin + ke::Vec2(w, h - 20));
    }
    if (ke::Node* panel = requiredChild(sceneRoot, kChildReloadPanel)) {
        panel->setPosition(w - 10, 10);
        reloadButton = requiredChild<ke::Sprite>(panel, kChildReloadButton);
        bulletText = requiredChild<ke::Label>(panel, kChildBulletText);
    }
}

void MiniGameFour::addBackground() {
    const int n = getRandom(1, 4);
    lightCover(kBackdropLight[n - 1]);
    ke::Sprite* background = ke::Sprite::create(kPictureBackgrounds[n - 1]);
    if (!background) {
        return;  // the picture's fault is logged; the game plays on a bare screen
    }
    background->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2));
    addChild(background, kBackgroundZ);
    setFullContentSize(background);
}

void MiniGameFour::lightCover(const ke::Color3B& light) {
    if (cover) {
        cover->setColor(light);
    }
    if (ke::Node* heap = sceneRoot ? sceneRoot->getChildByName(kSandbagsName) : nullptr) {
        for (ke::Node* bag : heap->getChildren()) {
            bag->setColor(light);
        }
    }
}

void MiniGameFour::setFullContentSize(ke::Sprite* sprite) {
    const ke::Size content = sprite->getContentSize();
    const ke::Size frame = ke::Director::get().getFrameSize();
    if (content.width <= 0 || content.height <= 0 || frame.height <= 0) {
        return;
    }
    if (frame.width / frame.height > kWideScreen) {
        sprite->setScale(visibleSize.width / content.width);
    } else {
        sprite->setScale(visibleSize.height / content.height);
    }
}

void MiniGameFour::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    setTouchEnabled(true, true);
    ke::EventDispatcher& events = ke::Director::get().getEventDispatcher();
    events.addCustomListener(
        kEventEnemyDie,
        [this] {
            enemiesDown += 1;
            // Every second fallen enemy makes room for one more at once.
            if (enemiesDown % 2 == 0) {
                maxEnemies += 1;
            }
        },
        this);
    events.addCustomListener(
        kEventEnemyAttack, [this] { enemyAttackMsgCall(); }, this);

    if (!hub::addTutorial(this, this, kSceneTutorial, kTutorialKey, kTutorialTag)) {
        startCounting();
        return;
    }
    // Above the pictures that pop up during play as well.
    getChildByTag(kTutorialTag)->setLocalZOrder(kTutorialZ);
}

void MiniGameFour::onLeaveStage() {
    _target.erase(std::remove_if(_target.begin(), _target.end(),
                                 [this](const ke::RefPtr<MiniGameFourEnemy>& enemy) {
                                     return !enemy->getParent() || enemy->getParent() == this;
                                 }),
                  _target.end());
    ke::Layer::onLeaveStage();
}

void MiniGameFour::callback(int tag) {
    hub::answerReport(
        this, tag, {kTutorialTag, kCountdownTag, kBoardTag}, [this] { startCounting(); },
        [this] { startGame(); });
}

void MiniGameFour::startCounting() {
    for (const ke::RefPtr<MiniGameFourEnemy>& enemy : _target) {
        enemy->removeFromParent(true);
    }
    _target.clear();
    if (!hub::addCountdown(this, this, kCountdownTag)) {
        startGame();
    }
}

void MiniGameFour::startGame() {
    isGameOver = false;
    isFiring = false;
    enemiesDown = 0;
    maxEnemies = 1;
    kills = 0;
    headShots = 0;
    headShotStreak = 0;
    score = 0;
    bulletsLeft = magazineSize;
    nextEnemyZ = 0;
    playerHp = kFullHp;
    showHp();
    if (killList) {
        killList->removeAllItems();
    }
    showBullets();
    schedule([this](float elapsed) { updateFire(elapsed); }, kFireInterval, kFireKey);
    schedule([this](float elapsed) { updateTime(elapsed); }, kSpawnInterval, kSpawnKey);
    schedule([this](float elapsed) { updateMessage(elapsed); }, kFeedDrainInterval, kFeedKey);
    createEnemy();
}

void MiniGameFour::createEnemy() {
    if (static_cast<int>(_target.size()) >= maxEnemies) {
        return;
    }
    const ke::Vec2 at(
        visibleSize.width / 2 - kSpawnHalfWidth + static_cast<float>(getRandom(1, kSpawnSpread)),
        visibleSize.height / 2 - kSpawnBelowCentre);
    MiniGameFourEnemy* enemy = MiniGameFourEnemy::create(at);
    if (!enemy) {
        return;
    }
    // Every new enemy is drawn behind all older ones.
    addChild(enemy, nextEnemyZ);
    nextEnemyZ -= 1;
    _target.emplace_back(enemy);
}

void MiniGameFour::updateTime(float elapsed) {
    (void)elapsed;
    if (!isGameOver) {
        createEnemy();
    }
}

void MiniGameFour::updateMessage(float elapsed) {
    (void)elapsed;
    killfeed::dropOldest(killList);
}

bool MiniGameFour::onTouchBegan(ke::Touch* touch) {
    if (isGameOver) {
        return true;
    }
    if (reloadButton && isSpriteTouched(touch, reloadButton)) {
        reloadBullet(reloadButton);
        return true;
    }
    if (bulletsLeft > 0) {
        isFiring = true;
        aimPoint = touch->getLocation();
        return true;
    }
    // An empty magazine, or a reload still running.
    popUp(kFrameReloadHint, visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2), 0.4f);
    play(kSoundEmpty);
    return true;
}

void MiniGameFour::onTouchMoved(ke::Touch* touch) {
    if (bulletsLeft > 0) {
        aimPoint = touch->getLocation();
    }
}

void MiniGameFour::onTouchEnded(ke::Touch* touch) {
    (void)touch;
    isFiring = false;
    aimPoint = ke::Vec2();
}

void MiniGameFour::onTouchCancelled(ke::Touch* touch) {
    // A touch the system takes away is a finger lifted: the gun must not go on firing by itself.
    onTouchEnded(touch);
}

bool MiniGameFour::isSpriteTouched(const ke::Touch* touch, const ke::Sprite* sprite) const {
    return ke::touchInBox(sprite, touch);
}

void MiniGameFour::updateFire(float elapsed) {
    (void)elapsed;
    if (isGameOver || !isFiring) {
        return;
    }
    if (bulletsLeft <= 0) {
        // The finger must be lifted, the gun reloaded and the screen touched again.
        isFiring = false;
        aimPoint = ke::Vec2();
        return;
    }
    bulletsLeft -= 1;
    showBullets();
    recoilHand();
    flashMuzzle();

    MiniGameFourEnemy* enemy = enemyUnderAim();
    if (enemy) {
        const ke::Vec2 centre = enemy->getPosition();
        const ke::Size box = enemy->getBoundingBox().size;
        const ke::Vec2 aim = convertToNodeSpace(aimPoint);
        const bool head = aim.y > centre.y + box.height / 4 && aim.x > centre.x - box.width / 10 &&
                          aim.x < centre.x + box.width / 10;
        if (head) {
            headShot(enemy);
        } else {
            bodyHit(enemy);
        }
    }
    const double r = random01();
    if (enemy) {
        play(r < kShotSounds[0]   ? kSoundHit1
             : r < kShotSounds[1] ? kSoundHit2
             : r < kShotSounds[2] ? kSoundHit3
                                  : kSoundHit4);
    } else {
        play(r < 0.5 ? kSoundMiss1 : kSoundMiss2);
    }
}

MiniGameFourEnemy* MiniGameFour::enemyUnderAim() const {
    // Older enemies are drawn in front of newer ones, so the oldest under the aim takes the shot;
    // a falling enemy lets it through.
    const ke::Vec2 aim = convertToNodeSpace(aimPoint);
    for (const ke::RefPtr<MiniGameFourEnemy>& enemy : _target) {
        if (enemy->getState() == MiniGameFourEnemy::kDying || enemy->getParent() != this) {
            continue;
        }
        if (enemy->getBoundingBox().containsPoint(aim)) {
            return enemy.get();
        }
    }
    return nullptr;
}

void MiniGameFour::headShot(MiniGameFourEnemy* enemy) {
    kills += 1;
    headShots += 1;
    headShotStreak += 1;
    enemy->decreaseHp(MiniGameFourEnemy::Head);
    const int bonus = kStreakBonus * headShotStreak;
    addKillMessage(true, bonus);
    score += kHeadShotPoints + bonus;
    popUp(kFrameHeadShot, visibleOrigin + ke::Vec2(visibleSize.width / 2, 200), 0.2f);
    play(kSoundHeadShot1);
    play(kSoundHeadShot2);
    showFloatingNumber(kHeadShotNumber);
}

void MiniGameFour::bodyHit(MiniGameFourEnemy* enemy) {
    if (enemy->decreaseHp(MiniGameFourEnemy::Body) == MiniGameFourEnemy::kKilledByBody) {
        kills += 1;
        score += kBodyKillPoints;
        addKillMessage(false, 0);
    }
    headShotStreak = 0;
    showFloatingNumber(kBodyHitNumber);
}

void MiniGameFour::addKillMessage(bool headShot, int bonus) {
    killfeed::append(killList, createMsgItem(headShot, bonus));
}

ke::Widget* MiniGameFour::createMsgItem(bool headShot, int bonus) {
    return killfeed::createItem(headShot, bonus);
}

void MiniGameFour::showFloatingNumber(int number) {
    ke::Label* label = ke::Label::create(std::to_string(number), kFontNumbers, kNumberFontSize);
    if (!label) {
        return;
    }
    label->setPosition(convertToNodeSpace(aimPoint));
    label->runAction(ke::act::sequence({ke::act::moveBy(0.5f, {0, 20}), ke::act::removeSelf()}));
    addChild(label, kPopUpZ);
}

void MiniGameFour::popUp(const char* frameName, const ke::Vec2& at, float seconds) {
    ke::Sprite* sprite = ke::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) {
        return;
    }
    sprite->setPosition(at);
    sprite->setScale(0);
    using namespace ke::act;
    sprite->runAction(sequence({scaleTo(seconds, 1), fadeOut(seconds), removeSelf()}));
    addChild(sprite, kPopUpZ);
}

void MiniGameFour::recoilHand() {
    if (!hand) {
        return;
    }
    hand->setRotation(0);
    const float dx = static_cast<float>(15 + 15 * random01());
    const float dy = -static_cast<float>(15 + 15 * random01());
    const float angle = static_cast<float>(3 + 5 * random01());
    using namespace ke::act;
    hand->runAction(sequence({spawn({rotateBy(0.05f, angle), moveBy(0.05f, {dx, dy})}),
                              spawn({rotateBy(0.05f, -angle), moveBy(0.05f, {-dx, -dy})})}));
}

void MiniGameFour::flashMuzzle() {
    ke::Node* fire = hand ? hand->getChildByName(kChildFire) : nullptr;
    if (!fire) {
        return;  // the shot goes off without its flash
    }
    fire->setScale(1);
    using namespace ke::act;
    fire->runAction(spawn({scaleTo(0.1f, 5), sequence({fadeIn(0.05f), fadeOut(0.05f)})}));
}

void MiniGameFour::reloadBullet(ke::Node* tapped) {
    (void)tapped;
    if (bulletsLeft == magazineSize) {
        return;
    }
    bulletsLeft = kReloading;
    play(kSoundReload);
    // A scene file without its reload animation must not leave the gun jammed for the rest of the game.
    if (!handTimeline || !handTimeline->hasAnimation(kAnimationReload)) {
        reloadBulletEndCall();
        return;
    }
    if (handTimeline->isPlaying()) {
        handTimeline->stop();
    }
    handTimeline->play(kAnimationReload, false);
}

void MiniGameFour::reloadBulletEndCall() {
    if (bulletsLeft == kReloading) {
        bulletsLeft = magazineSize;
        showBullets();
    }
}

void MiniGameFour::enemyAttackMsgCall() {
    if (isGameOver) {
        return;
    }
    playerHp -= kHpPerAttack;
    showHp();
    if (ke::Sprite* flash = ke::Sprite::create(kPictureInjured)) {
        flash->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2));
        flash->setScale(3);
        flash->runAction(ke::act::sequence({ke::act::fadeOut(0.2f), ke::act::removeSelf()}));
        addChild(flash, kPopUpZ);
    }
    play(kSoundPlayerHit);
    if (playerHp <= 0) {
        gameOver();
    }
}

void MiniGameFour::gameOver() {
    isGameOver = true;
    unscheduleAllCallbacks();
    hub::addBoard(this, this, kBoardTag, kBoardZ,
                  {{kFrameRowKills, kills}, {kFrameRowHeadShots, headShots}, {kFrameRowScore, score}},
                  kLeaderboardId, score);
}

void MiniGameFour::showBullets() {
    if (bulletText) {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", bulletsLeft, magazineSize);
        bulletText->setString(text);
    }
}

void MiniGameFour::showHp() {
    if (hpBar) {
        hpBar->setPercent(static_cast<float>(playerHp));
    }
}

int MiniGameFour::getRandom(int low, int high) const {
    return low + std::rand() % (high - low + 1);
}
