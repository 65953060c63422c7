// The promotion badge on the main menu: shown only once the gun has been assembled, breathing
// while idle, and opening the maker's portal 0.5 s after a tap that lifts on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "game/promotion/TovikPromote.h"
#include "game/services/TovikManager.h"
#include "game/shell/MainScene.h"
#include "tests/game/shell/shell_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Drives the badge through the real main menu on the harness's clock and judges it by its scale,
// its children and the list of host requests. SetUp stores the assembly flag, enters the menu,
// keeps the badge it finds and empties the request list, so a test sees just what its own touches
// cause. A tap that lifts on the badge adds a ghost child at once, and the portal request follows
// when the ghost's flight ends. The flag's own cases use a separate fixture that leaves the
// setting alone.
constexpr const char* kPortal = "host gotoTovikProtal";
constexpr int kFlightFrames = 30;  // the ghost's 0.5 s

class PromotionTest : public ShellTest {
  protected:
    void SetUp() override {
        // The flag has to be stored before the menu is entered: without it the menu holds no badge
        // and the lookup below fails.
        TovikManager::getInstance()->setBoolForKey("IS_ASSEMBLE_COMPLETED", true);
        MainScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        badge = childOf<TovikPromote>(menu);
        ASSERT_NE(badge, nullptr);
        // Some tests compare the whole list, so requests made while the menu opened must not stay
        // in it.
        host.clear();
    }

    ke::Vec2 centre() const { return harness.centreOf(badge); }

    // One breath is 1.6 s: down to 80 % at its middle, back to full size at its end.
    void expectOneBreath() {
        // 96 frames are the 1.6 s of one breath at 60 frames a second. The smallest scale would
        // turn up from any phase, but the last check needs the call to fall where the badge is at
        // full size.
        float smallest = badge->getScale();
        for (int frame = 0; frame < 96; ++frame) {
            harness.frames(1);
            smallest = std::min(smallest, badge->getScale());
        }
        EXPECT_NEAR(smallest, 0.8f, 1e-3f);
        EXPECT_NEAR(badge->getScale(), 1.0f, 1e-3f);
    }
    int portals() const { return static_cast<int>(std::count(host.begin(), host.end(), kPortal)); }

    TovikPromote* badge = nullptr;
};

TEST_F(PromotionTest, BadgeSitsAboveTheMenuAndBreathesBetweenFullSizeAndEightyPercent) {
    MainScene* menu = screen<MainScene>();
    EXPECT_EQ(menu->getChildren().back(), badge);
    EXPECT_EQ(badge->getPosition(), ke::Vec2(1024 / 2.0f, 768 / 5.0f));
    EXPECT_EQ(badge->getContentSize(), ke::Size(140, 140));  // "promoting.png"

    // A new menu gives a breath whose start is known. The badge of the replaced scene must not be
    // used any more, hence the second lookup.
    harness.run(MainScene::createScene());
    harness.frames(1);
    badge = childOf<TovikPromote>(screen<MainScene>());
    ASSERT_NE(badge, nullptr);
    expectOneBreath();
}

TEST_F(PromotionTest, TapOpensThePortalHalfASecondAfterTheFingerLifts) {
    harness.press(centre());
    harness.frames(1);
    harness.release(centre());
    // No frame is stepped between the lift and this check, so the ghost has to be added by the
    // release itself.
    ASSERT_EQ(badge->getChildrenCount(), 1u);  // the ghost
    // After 29 frames the request must still be out; the 30th both sends it and removes the ghost.
    harness.frames(kFlightFrames - 1);
    EXPECT_THAT(host, IsEmpty());
    harness.frames(1);
    EXPECT_THAT(host, ElementsAre(kPortal));
    EXPECT_EQ(badge->getChildrenCount(), 0u);
}

TEST_F(PromotionTest, TwoQuickTapsOpenThePortalTwice) {
    harness.tap(centre());
    harness.frames(6);
    harness.tap(centre());
    // The second flight has had 23 frames here and completes its 30 with the seven below, while
    // the first one has already ended. A second tap must neither cancel nor restart the first
    // flight.
    harness.frames(kFlightFrames - 7);
    EXPECT_EQ(portals(), 1);
    harness.frames(7);
    EXPECT_EQ(portals(), 2);
}

TEST_F(PromotionTest, LiftingOutsideOpensNothingButSlidingBackInStillDoes) {
    // The badge reaches 70 units from its middle, so an offset of 300 is well clear of it.
    const ke::Vec2 outside = centre() + ke::Vec2(300, 300);
    harness.press(centre());
    harness.move(outside);
    harness.release(outside);
    harness.seconds(1.0);
    EXPECT_THAT(host, IsEmpty());
    EXPECT_EQ(badge->getChildrenCount(), 0u);

    harness.press(centre());
    harness.move(outside);
    harness.move(centre());
    harness.release(centre());
    harness.seconds(0.5);
    EXPECT_THAT(host, ElementsAre(kPortal));
}

TEST_F(PromotionTest, SlidingAroundOutsideKeepsOneBreathSoTheBadgeStaysItsSize) {
    const ke::Vec2 outside = centre() + ke::Vec2(300, 0);
    harness.press(centre());
    // Forty separate moves, all outside. If each started another breath without ending the last,
    // running actions would pile up and pull the scale about; one action and a normal breath
    // afterwards rule that out.
    for (int step = 0; step < 40; ++step) {
        harness.move(outside + ke::Vec2(static_cast<float>(step), 0));
        harness.frames(1);
    }
    harness.release(outside);
    EXPECT_EQ(badge->getNumberOfRunningActions(), 1u);
    expectOneBreath();
}

// The ghost heads for the middle of the screen wherever the badge is: halfway through its flight it
// is halfway between the badge's middle and the screen's, in the badge's own space.
TEST_F(PromotionTest, GhostFliesToTheMiddleOfTheScreenFromAnyPlace) {
    // The first place is the badge's own in the menu, 768 / 5 = 153.6 high; the others lie towards
    // opposite corners.
    for (const ke::Vec2 at : {ke::Vec2(512, 153.6f), ke::Vec2(100, 700), ke::Vec2(950, 60)}) {
        SCOPED_TRACE(at.x);
        badge->setPosition(at);
        harness.tap(centre());
        ASSERT_EQ(badge->getChildrenCount(), 1u);
        ke::Node* ghost = badge->getChildren().front();
        const ke::Vec2 start = ghost->getPosition();
        EXPECT_EQ(start, ke::Vec2(70, 70));
        // At full size the badge's space is the screen's moved by its lower-left corner.
        const ke::Vec2 target = ke::Vec2(512, 384) - at + ke::Vec2(70, 70);
        // With the badge at (100, 700) the target is (482, -246), so after 15 of the 30 frames the
        // ghost belongs near (276, -88).
        harness.frames(kFlightFrames / 2);
        const ke::Vec2 halfway = ghost->getPosition();
        EXPECT_NEAR(halfway.x, (start.x + target.x) / 2, 0.5f);
        EXPECT_NEAR(halfway.y, (start.y + target.y) / 2, 0.5f);
        // Long enough for the flight to end, so the next place again starts with no ghost on the
        // badge.
        harness.seconds(1.0);
    }
    EXPECT_EQ(portals(), 3);
}

struct FlagCase {
    const char* name;
    // Without a value the key is never written, which is a different case from a stored false.
    std::optional<bool> completed;
    bool badgeShown;
};

// Built on ShellTest because PromotionTest's SetUp stores true and insists on a badge, which would
// spoil the absent and false cases.
class PromotionFlagTest : public ShellTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(PromotionFlagTest, BadgeOnlyAfterTheAssemblyIsCompleted) {
    if (GetParam().completed) {
        TovikManager::getInstance()->setBoolForKey("IS_ASSEMBLE_COMPLETED", *GetParam().completed);
    }
    MainScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(childOf<TovikPromote>(menu) != nullptr, GetParam().badgeShown);
}

INSTANTIATE_TEST_SUITE_P(Flags, PromotionFlagTest,
                         ::testing::Values(FlagCase{"absent", std::nullopt, false},
                                           FlagCase{"false", false, false}, FlagCase{"true", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
