/*
 * Runs one round of a timed shooting range, from building the stage out of a scene file to laying
 * the results board over it. Control passes from the tutorial to the countdown to startGame, and
 * where one of those layers is not added the next step is called directly, so the chain does not
 * stall. During play a once-a-second clock lowers timeLeft while touches reload or fire. A hit
 * hides its target, takes it off shownTargets and draws replacements, whose number depends on
 * timeLeft. The isGameOver flag ties the two together: while it is set, touches are claimed but do
 * nothing.
 */
#include "game/shooting_training/ShootingTraining.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "engine/ui/timeline.h"
#include "game/hub/HubLayers.h"
#include "game/hub/MiniGameRandom.h"
#include "game/services/TovikManager.h"

namespace {

// --- what this game takes from the resources
constexpr const char* kSheetGame = "minigames/minigame2.plist";
constexpr const char* kSceneGame = "minigames/minigame2.csb";
constexpr const char* kSceneTutorial = "minigames/layer_tutorial_mg2.csb";
constexpr const char* kChildBackground = "background";
constexpr const char* kChildTargets[] = {"target_1", "target_2", "target_3",
                                         "target_4", "target_5", "target_6"};
constexpr const char* kChildTimerPanel = "panel_timer";
constexpr const char* kChildTimerText = "text_timer";
constexpr const char* kChildReloadPanel = "panel_reload";
constexpr const char* kChildReloadButton = "sprite_reload";
constexpr const char* kChildBulletText = "text_bullet";
constexpr const char* kChildHand = "sprite_hand";
constexpr const char* kAnimationMove = "move";
constexpr const char* kFrameTargetBreak = "minigames/mg2_target_break.png";
constexpr const char* kFrameReloadPrompt = "minigames/_reload_bullet.png";
constexpr const char* kFrameRowHits = "ui/txt_killed.png";
constexpr const char* kFrameRowNiceShots = "ui/txt_nice_shot.png";
constexpr const char* kFrameRowScore = "ui/txt_score.png";
constexpr const char* kFontPoints = "fonts/lintsec_.ttf";
constexpr const char* kSoundReload = "sound/sound03.wav";
constexpr const char* kSoundEmpty = "sound/sound08.wav";
constexpr const char* kSoundNiceShot = "sound/sound10.wav";
constexpr const char* kSoundShot1 = "sound/sound04.wav";
constexpr const char* kSoundShot2 = "sound/sound05.wav";
constexpr const char* kSoundShot3 = "sound/sound06.wav";
constexpr const char* kSoundShot4 = "sound/sound07.wav";
constexpr const char* kSoundMiss1 = "sound/sound13.wav";
constexpr const char* kSoundMiss2 = "sound/sound14.wav";

constexpr const char* kTutorialKey = "Tutorial_MG2";
constexpr const char* kLeaderboardId = "grp.shootingtrain";
constexpr const char* kClockKey = "mg2.clock";

// The range is laid out for this size and stretched over the visible screen.
constexpr float kRangeWidth = 1335;
constexpr float kRangeHeight = 890;
constexpr int kBestPoints = 100;
constexpr float kPointsFontSize = 28;
constexpr float kRecoil = 30;

void play(const char* sound) {
    TovikManager::getInstance()->playEffect(sound);
}

}  // namespace

ke::Scene* MiniGameTwo::createScene() {
    return ke::Scene::createHolding(MiniGameTwo::create());
}

MiniGameTwo* MiniGameTwo::create() {
    return ke::makeAutoreleased<MiniGameTwo>();
}

bool MiniGameTwo::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    // The break picture and the reload prompt, and the targets the scene file names.
    ke::loadSpriteSheet(kSheetGame);
    const ke::Director& director = ke::Director::get();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    // Seeds the generator behind getRandom. Unseeded, std::rand gives the same sequence at every
    // program start, and so the same order of targets.
    std::srand(minigame::seedFromTime(director.getTime()));
    // A failed load does not fail init. sceneRoot and background then stay null, and onEnterStage
    // and initTargets check for that.
    loadSceneFile();
    return true;
}

// Builds the stage and keeps plain pointers to the children that the game changes later. They stay
// usable because sceneRoot is added to this layer, and each of them may be null, so its users test
// it first.
void MiniGameTwo::loadSceneFile() {
    const ke::SceneFile::Loaded file = ke::SceneFile::load(kSceneGame);
    sceneRoot = file.root;
    if (!sceneRoot) {
        return;
    }
    moveTimeline = file.timeline;  // started once the range is on the stage
    // Left as the file has it: the root's coordinates are this layer's.
    addChild(sceneRoot);
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    background = sceneRoot->getChildByName(kChildBackground);
    if (background) {
        // The targets are children of the background, so this one stretch carries them along. On a
        // screen of 2670 by 890 the scale is 2 across and 1 upwards, and targets are drawn twice
        // as wide; hitRectOf measures them after that stretch.
        background->setScale(w / kRangeWidth, h / kRangeHeight);
        background->setPosition(visibleOrigin + ke::Vec2(w / 2, h / 2));
    }
    if (ke::Node* panel = sceneRoot->getChildByName(kChildTimerPanel)) {
        panel->setPosition(w / 2, h);
        timerText = panel->getChildByName<ke::Label>(kChildTimerText);
    }
    if (ke::Node* panel = sceneRoot->getChildByName(kChildReloadPanel)) {
        panel->setPosition(w, 0);
        reloadButton = panel->getChildByName<ke::Sprite>(kChildReloadButton);
        bulletText = panel->getChildByName<ke::Label>(kChildBulletText);
    }
    hand = sceneRoot->getChildByName(kChildHand);
    if (hand) {
        hand->setPosition(w * 2 / 3, 0);
    }
    // The game plays on without any of these, but a range without its reload button or clock
    // should say why.
    const struct {
        const char* name;
        const ke::Node* found;
    } needed[] = {{kChildBackground, background},
                  {kChildTimerText, timerText},
                  {kChildBulletText, bulletText},
                  {kChildReloadButton, reloadButton},
                  {kChildHand, hand}};
    for (const auto& child : needed) {
        if (!child.found) {
            ke::log("%s: no \"%s\"; the game plays without it", kSceneGame, child.name);
        }
    }
}

void MiniGameTwo::onEnterStage() {
    ke::Layer::onEnterStage();
    // Entering the stage a second time must not run the same timeline again, hence the
    // rangeStarted test.
    if (!sceneRoot || !moveTimeline || rangeStarted) {
        return;
    }
    rangeStarted = true;
    sceneRoot->runAction(moveTimeline.get());
    moveTimeline->play(kAnimationMove, true);
}

void MiniGameTwo::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    // Touches are taken before the round begins; isGameOver is still true then, so onTouchBegan
    // swallows them without firing.
    setTouchEnabled(true, true);
    if (!hub::addTutorial(this, this, kSceneTutorial, kTutorialKey, kTutorialTag)) {
        startCounting();
    }
}

// Hands the two next steps to the hub as functions, so the order of tutorial, countdown and round
// is joined up here and not inside those layers.
void MiniGameTwo::callback(int tag) {
    hub::answerReport(
        this, tag, {kTutorialTag, kCountdownTag, kBoardTag}, [this] { startCounting(); },
        [this] { startGame(); });
}

void MiniGameTwo::startCounting() {
    if (timerText) {
        timerText->setString("1:00");
    }
    // With no countdown on the stage no report of its end would come back to callback, so the
    // round starts at once.
    if (!hub::addCountdown(this, this, kCountdownTag)) {
        startGame();
    }
}

// The order matters. timeLeft is set before createTargets because the size of the draw depends on
// it. The old shown list is cleared and the targets are hidden before the draw, because
// createTarget passes over a target that is still visible and would leave it out of shownTargets.
void MiniGameTwo::startGame() {
    isGameOver = false;
    timeLeft = kPlaySeconds;
    hits = 0;
    niceShots = 0;
    score = 0;
    bullets = kMagazineSize;
    showBullets();
    shownTargets.clear();
    initTargets();
    setAllTargetHide();
    createTargets(0);
    schedule([this](float elapsed) { updateTime(elapsed); }, 1.0f, kClockKey);
}

// Adds one entry per name, null when the child is missing, so that target number i stays at entry
// i - 1. Skipping a missing one would shift the numbers of those after it.
void MiniGameTwo::initTargets() {
    allTargets.clear();
    for (const char* name : kChildTargets) {
        ke::Sprite* target = background ? background->getChildByName<ke::Sprite>(name) : nullptr;
        if (!target && !missingTargetsReported) {
            ke::log("%s: no target \"%s\" on the range; the game plays without it", kSceneGame, name);
        }
        setTarget(target);
    }
    missingTargetsReported = true;
}

void MiniGameTwo::setTarget(ke::Sprite* target) {
    allTargets.emplace_back(target);
}

void MiniGameTwo::setAllTargetHide() {
    for (const ke::RefPtr<ke::Sprite>& target : allTargets) {
        if (target) {
            target->setVisible(false);
        }
    }
}

// The whole tens of seconds choose the limit: 60 down to 40 seconds give 2, 39 to 20 give 3, 19 to
// 10 give 4, and 9 to 0 give 5.
int MiniGameTwo::targetBound(int timeLeft) {
    switch (timeLeft / 10) {
        case 0:
            return 5;
        case 1:
            return 4;
        case 2:
        case 3:
            return 3;
        default:
            return 2;
    }
}

// Numbers start at 1, so an exclude of 0 matches no target. The range test comes before the lookup
// and keeps the index inside allTargets; the last term is false for an empty slot.
bool MiniGameTwo::isDrawable(int number, int exclude) const {
    return number != exclude && number >= 1 && number <= static_cast<int>(allTargets.size()) &&
           allTargets[static_cast<size_t>(number - 1)];
}

void MiniGameTwo::createTargets(int exclude) {
    // A range that lacks some targets still plays: a draw that lands on an empty slot is drawn
    // again, like the one left out. The one left out comes back only when nothing else stands.
    bool anyOther = false;
    bool anyAtAll = false;
    for (int number = 1; number <= kTargetCount; ++number) {
        anyOther = anyOther || isDrawable(number, exclude);
        anyAtAll = anyAtAll || isDrawable(number, 0);
    }
    // With no target at all the redraw loop below would never end.
    if (!anyAtAll) {
        return;
    }
    if (!anyOther) {
        exclude = 0;
    }
    // This counts draws, not new targets: a draw that lands on a target already visible is used up
    // and shows nothing. With 55 seconds left, one or two draws are made. After a hit on the last
    // visible target the first draw must land on a hidden one, so the range does not stay empty.
    int draws = getRandom(1, targetBound(timeLeft));
    while (draws > 0) {
        const int number = getRandom(1, kTargetCount);
        if (!isDrawable(number, exclude)) {
            continue;
        }
        createTarget(number);
        draws -= 1;
    }
}

// Visibility doubles as membership of shownTargets: a target is added to the list as it is made
// visible, and the test for a visible one keeps it from being listed twice. The tag records the
// number, which targetBreakAnim later reads back as the one to leave out.
void MiniGameTwo::createTarget(int number) {
    if (number < 1 || number > static_cast<int>(allTargets.size())) {
        return;
    }
    ke::Sprite* target = allTargets[static_cast<size_t>(number - 1)].get();
    if (!target || target->isVisible()) {
        return;
    }
    target->setTag(number);
    shownTargets.emplace_back(target);
    target->setVisible(true);
}

// The remainder picks one of upper - lower + 1 values. From 1 to 6, a raw 13 leaves 1 and gives 2.
// upper must not be below lower: at lower - 1 the divisor would be zero.
int MiniGameTwo::getRandom(int lower, int upper) {
    return lower + std::rand() % (upper - lower + 1);
}

void MiniGameTwo::updateTime(float elapsed) {
    (void)elapsed;
    // Tested before the subtraction, so the clock shows 00:00 for one full tick: sixty calls bring
    // timeLeft from 60 to 0 and the sixty-first ends the round.
    if (timeLeft <= 0) {
        gameOver();
        return;
    }
    timeLeft -= 1;
    if (timerText) {
        char text[16];
        // Padded to two digits: 9 seconds read "00:09". The first tick turns the "1:00" set by
        // startCounting into "00:59".
        std::snprintf(text, sizeof text, "00:%02d", timeLeft);
        timerText->setString(text);
    }
}

bool MiniGameTwo::onTouchBegan(ke::Touch* touch) {
    if (isGameOver) {
        return true;
    }
    // The button is tested before the magazine, so a touch on it costs no bullet and fires nothing
    // at a target behind it. Reloading works with bullets left too.
    if (reloadButton && isSpriteTouched(touch, reloadButton)) {
        bullets = kMagazineSize;
        showBullets();
        play(kSoundReload);
        return true;
    }
    if (bullets > 0) {
        selectSpriteForTouch(touch);
    } else {
        notifyReload();
    }
    return true;
}

// Takes the smallest and largest x and y of the four corners. For a turned sprite the result is
// the upright box around it: a square of 100 turned by 45 degrees gives a box about 141 wide and
// high.
ke::Rect MiniGameTwo::hitRectOf(const ke::Node* sprite) {
    // The content rectangle's corners on screen: this takes in every stretch and move of the
    // sprite and of everything holding it, so the hit test follows the target as drawn.
    const ke::Size& size = sprite->getContentSize();
    const ke::Vec2 corners[] = {sprite->convertToWorldSpace({0, 0}),
                                sprite->convertToWorldSpace({size.width, 0}),
                                sprite->convertToWorldSpace({0, size.height}),
                                sprite->convertToWorldSpace({size.width, size.height})};
    ke::Vec2 low = corners[0];
    ke::Vec2 high = corners[0];
    for (const ke::Vec2& corner : corners) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
    }
    return {low, ke::Size(high.x - low.x, high.y - low.y)};
}

bool MiniGameTwo::isSpriteTouched(const ke::Touch* touch, const ke::Sprite* sprite) const {
    return hitRectOf(sprite).containsPoint(touch->getLocation());
}

// Scales the distance to a share of the half diagonal and cuts off the fraction. With a half
// diagonal of 100, a distance of 25 gives 75 points, and 12.5 gives 87.5, cut to 87, which counts
// as a nice shot.
int MiniGameTwo::pointsForShot(double distance, double halfDiagonal) {
    // Written as a negation so that it catches NaN as well as zero, before either reaches the
    // division.
    if (!(halfDiagonal > 0)) {
        return 1;
    }
    const int points = static_cast<int>((1 - distance / halfDiagonal) * kBestPoints);
    return points > 0 ? points : 1;
}

// Expects bullets above zero, which onTouchBegan has checked. The bullet is spent and the hand
// kicks before the hit test, so a miss costs as much as a hit.
void MiniGameTwo::selectSpriteForTouch(const ke::Touch* touch) {
    bullets -= 1;
    showBullets();
    recoilHand();

    const ke::Vec2 p = touch->getLocation();
    bool hit = false;
    // Where targets overlap, the one shown longest takes the shot, since the list runs from the
    // oldest and the walk ends at the first match.
    for (const ke::RefPtr<ke::Sprite>& shown : shownTargets) {
        ke::Sprite* target = shown.get();
        if (!isSpriteTouched(touch, target)) {
            continue;
        }
        hit = true;
        hits += 1;
        // The centre computed the way the player's eye finds it: the middle of the drawn target.
        const ke::Size& size = target->getContentSize();
        const ke::Vec2 centre = target->convertToWorldSpace({size.width / 2, size.height / 2});
        const ke::Size drawn = hitRectOf(target).size;
        const double distance =
            std::hypot(static_cast<double>(p.x) - centre.x, static_cast<double>(p.y) - centre.y);
        const double halfDiagonal = std::hypot(drawn.width / 2.0, drawn.height / 2.0);
        const int points = pointsForShot(distance, halfDiagonal);
        if (points > kNiceShotAbove) {
            niceShots += 1;
            play(kSoundNiceShot);
        }
        score += points;
        showPoints(points, p);
        // The target leaves the shown list here, so the walk stops at once.
        targetBreakAnim(target);
        break;
    }
    if (hit) {
        const double r = minigame::random01();
        // Four equal bands of the random number share out the four shot sounds. This plays on top
        // of the nice shot sound, not instead of it.
        play(r < 0.25 ? kSoundShot1 : r < 0.5 ? kSoundShot2 : r < 0.75 ? kSoundShot3 : kSoundShot4);
    } else {
        play(minigame::random01() < 0.5 ? kSoundMiss1 : kSoundMiss2);
    }
}

void MiniGameTwo::recoilHand() {
    if (!hand) {
        return;
    }
    using namespace ke::act;
    // Both moves are relative and cancel out, so the hand ends where it began, without its place
    // having to be stored.
    hand->runAction(sequence(
        {ease(ke::Ease::kBackOut, moveBy(0.1f, {kRecoil, -kRecoil})), moveBy(0.1f, {-kRecoil, kRecoil})}));
}

void MiniGameTwo::showPoints(int points, const ke::Vec2& at) {
    ke::Label* label = ke::Label::create(std::to_string(points), kFontPoints, kPointsFontSize);
    if (!label) {
        return;
    }
    // The touch is in world coordinates while the label becomes a child of this layer, so the
    // point is converted first.
    label->setPosition(convertToNodeSpace(at));
    label->runAction(ke::act::sequence({ke::act::moveBy(0.5f, {0, 20}), ke::act::removeSelf()}));
    addChild(label);
}

// The order matters here. keep holds the target while its list entry goes, and gives std::remove a
// value that lies outside the vector being shifted. The target is hidden before the new draw,
// because createTarget skips visible targets: when this is the sole target on the range, the draw
// brings the same one back.
void MiniGameTwo::targetBreakAnim(ke::Sprite* target) {
    const ke::RefPtr<ke::Sprite> keep(target);
    target->setVisible(false);
    shownTargets.erase(std::remove(shownTargets.begin(), shownTargets.end(), keep), shownTargets.end());
    createTargets(target->getTag());

    ke::Node* range = target->getParent();
    ke::Sprite* shards = ke::Sprite::createWithSpriteFrameName(kFrameTargetBreak);
    // Replacements are already drawn by now, so a missing break picture costs the effect but does
    // not hold up play.
    if (!range || !shards) {
        return;
    }
    // Where the target stood, at its size: the middle of its box in the range's coordinates.
    const ke::Rect box = target->getBoundingBox();
    // The shards join the target's own parent, so copying the target's scale is enough: the
    // stretch of the background applies to both.
    shards->setScale(target->getScaleX(), target->getScaleY());
    shards->setAnchorPoint({0.5f, 0.5f});
    shards->setPosition(box.getMidX(), box.getMidY());
    shards->runAction(ke::act::sequence({ke::act::fadeOut(0.5f), ke::act::removeSelf()}));
    range->addChild(shards);
}

void MiniGameTwo::showBullets() {
    if (bulletText) {
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", bullets, kMagazineSize);
        bulletText->setString(text);
    }
}

void MiniGameTwo::notifyReload() {
    if (ke::Sprite* prompt = ke::Sprite::createWithSpriteFrameName(kFrameReloadPrompt)) {
        prompt->setPosition(visibleSize.width / 2, visibleSize.height * 5 / 6);
        prompt->runAction(ke::act::sequence({ke::act::blink(0.5f, 3), ke::act::removeSelf()}));
        addChild(prompt);
    }
    // Outside the test above, so an empty magazine is heard even when the prompt picture is
    // missing.
    play(kSoundEmpty);
}

// Sets the flag before the board goes up, so touches that still reach this layer fire nothing.
// Dropping the callbacks stops the clock, which would otherwise call this again a second later;
// startGame schedules it anew.
void MiniGameTwo::gameOver() {
    isGameOver = true;
    unscheduleAllCallbacks();
    hub::addBoard(this, this, kBoardTag, 0,
                  {{kFrameRowHits, hits}, {kFrameRowNiceShots, niceShots}, {kFrameRowScore, score}},
                  kLeaderboardId, score);
}
