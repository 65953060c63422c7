// The main menu: its buttons and holders, the leaving animation before equip and battle (the last
// tap wins), the settings overlay, the portal, the loading overlay, and the menu music.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/text.h"
#include "game/promotion/TovikPromote.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/LoadingLayer.h"
#include "game/shell/MainScene.h"
#include "game/shell/SettingLayer.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/shell/shell_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int kEquip = 101;
constexpr int kBattle = 102;
constexpr int kSetting = 103;
constexpr int kMore = 104;
constexpr int kLeavingFrames = 30;  // "leaving" runs frames 30 to 60 of the scene file

class MainMenuTest : public ShellTest {
  protected:
    void SetUp() override {
        menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        host.clear();
    }

    // What the menu itself asked of the host (the screen it leads to may ask for more).
    std::vector<std::string> menuRequests() const {
        std::vector<std::string> mine;
        for (const std::string& line : host) {
            if (line.rfind("host analytics MAIN ", 0) == 0 || line == "host gotoTovikProtal") {
                mine.push_back(line);
            }
        }
        return mine;
    }

    MainScene* menu = nullptr;
};

TEST_F(MainMenuTest, EachButtonSitsOnItsHolderAndThePanelTopsTheRoot) {
    const struct {
        int tag;
        const char* holder;
        ke::Vec2 holderAt;  // where "entering" leaves the holder in the root
    } buttons[] = {{kEquip, "node_start", {320, 360}},
                   {kBattle, "node_arena", {704, 360}},
                   {kSetting, "node_setting", {80, 80}},
                   {kMore, "node_more", {944, 80}}};
    ke::Node* root = menu->getChildByTag(100);
    ASSERT_NE(root, nullptr);
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.holder);
        auto* button = dynamic_cast<TovikButton*>(harness.find("#" + std::to_string(b.tag)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), ke::Vec2(0, 0));
        ASSERT_NE(button->getParent(), nullptr);
        EXPECT_EQ(button->getParent()->getName(), b.holder);
        EXPECT_EQ(button->getParent()->getParent(), root);
        EXPECT_EQ(button->getParent()->getPosition(), b.holderAt);
    }
    ke::Node* panel = root->getChildByName("sprite_panel_top");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(),
              ke::Vec2(root->getContentSize().width / 2, root->getContentSize().height));
    EXPECT_EQ(childOf<TovikPromote>(menu), nullptr);
    EXPECT_THAT(audio->describeCalls(), ElementsAre("music sound/bg.mp3"));
}

TEST_F(MainMenuTest, BattleAsksForTheChooserOnlyWhenLeavingEnds) {
    ASSERT_TRUE(tapButton(kBattle));
    harness.frames(kLeavingFrames - 1);
    EXPECT_EQ(count(presenting(103)), 0);
    EXPECT_THAT(host, IsEmpty());

    harness.frames(1);
    EXPECT_EQ(count(presenting(103)), 1);
    EXPECT_THAT(menuRequests(), ElementsAre("host analytics MAIN BATTLE \"\" 0"));
    // Whether or not the chooser replaced the menu, the leaving animation does not ask again.
    harness.seconds(1.0);
    EXPECT_EQ(count(presenting(103)), 1);
}

TEST_F(MainMenuTest, EquipThenBattleBeforeLeavingEndsGoesToTheChooser) {
    ASSERT_TRUE(tapButton(kEquip));
    harness.frames(10);
    ASSERT_TRUE(tapButton(kBattle));
    // The first tap's leaving would have ended by now; the second one started it again.
    harness.frames(kLeavingFrames - 1);
    EXPECT_EQ(count(presenting(103)), 0);
    harness.frames(1);
    EXPECT_EQ(count(presenting(103)), 1);

    harness.seconds(1.0);
    EXPECT_EQ(count(presenting(102)), 0);
    EXPECT_THAT(menuRequests(), ElementsAre("host analytics MAIN BATTLE \"\" 0"));
    // No loading overlay was laid: the equip tap's end never came.
    ke::Scene* running = ke::Director::get().getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(
        running->findDescendants("//.*", [](ke::Node* n) { return dynamic_cast<LoadingLayer*>(n); }));
}

TEST_F(MainMenuTest, EquipLaysTheLoadingOverlayAndAsksForTheAssembly) {
    ASSERT_TRUE(tapButton(kEquip));
    harness.frames(kLeavingFrames);
    EXPECT_EQ(count(presenting(102)), 1);
    EXPECT_THAT(host, ElementsAre("host analytics MAIN EQUIP \"\" 0"));

    // No assembly scene is built yet: the menu stays under the overlay, which is on top of it.
    ASSERT_EQ(screen<MainScene>(), menu);
    auto* overlay = dynamic_cast<LoadingLayer*>(menu->getChildren().back());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getAnchorPoint(), ke::Vec2(0, 0));
    EXPECT_EQ(overlay->getPosition(), ke::Vec2(0, 0));
    EXPECT_EQ(overlay->getOpacity(), 180);
    EXPECT_EQ(overlay->getColor(), (ke::Color3B{0, 0, 0}));
    EXPECT_EQ(overlay->getTips(), "Loading...");
    auto* text = childOf<ke::Label>(overlay);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Loading...");
    EXPECT_EQ(text->getPosition(), ke::Vec2(512, 192));
    EXPECT_EQ(text->getFontFile(), "fonts/lintsec_.ttf");
    EXPECT_EQ(text->getFontSize(), 28);

    ke::Node* outer = overlay->getChildByTag(100);
    ke::Node* inner = overlay->getChildByTag(101);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->getPosition(), ke::Vec2(512, 256));
    EXPECT_EQ(inner->getPosition(), ke::Vec2(512, 256));
    const float outerStart = outer->getRotation();
    const float innerStart = inner->getRotation();
    harness.seconds(1.0);
    EXPECT_NEAR(outer->getRotation() - outerStart, 300.0f, 0.01f);
    EXPECT_NEAR(inner->getRotation() - innerStart, -400.0f, 0.01f);

    // Nothing under the overlay reacts any more.
    host.clear();
    harness.tapNode("#" + std::to_string(kMore));
    harness.tapNode("#" + std::to_string(kSetting));
    harness.tap({900, 700});
    harness.seconds(0.5);
    EXPECT_THAT(host, IsEmpty());
    EXPECT_EQ(childOf<SettingLayer>(menu), nullptr);
}

TEST_F(MainMenuTest, MoreOpensThePortalAndTheMenuStays) {
    ASSERT_TRUE(tapButton(kMore));
    EXPECT_THAT(host, ElementsAre("host analytics MAIN MORE \"\" 0", "host gotoTovikProtal"));
    EXPECT_EQ(screen<MainScene>(), menu);
}

TEST_F(MainMenuTest, ReturningFromTheChooserSwitchesBackToTheMenuMusicAndFromTheAssemblyKeepsIt) {
    // From the assembly (id 200) the menu music is still playing: no restart.
    GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromAssembly);
    harness.frames(1);
    ASSERT_NE(screen<MainScene>(), menu);
    EXPECT_THAT(audio->describeCalls(), ElementsAre("music sound/bg.mp3"));

    // The chooser plays the battle music; back from it (id 202) the menu music comes back.
    TovikManager::getInstance()->playBackgroundMusic("sound/bg_battle.mp3");
    GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromChooser);
    harness.frames(1);
    EXPECT_THAT(audio->describeCalls(),
                ElementsAre("music sound/bg.mp3", "music sound/bg_battle.mp3", "music sound/bg.mp3"));
}

using MainMenuEnteringTest = ShellTest;

TEST_F(MainMenuEnteringTest, SettingsOpensTheOverlayAtOnceAndItBlocksTheMenu) {
    harness.run(MainScene::createScene());
    harness.frames(5);  // "entering" is still bringing the buttons in
    MainScene* menu = screen<MainScene>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness.tapNode("#103"));
    harness.seconds(0.1);
    auto* settings = dynamic_cast<SettingLayer*>(menu->getChildren().back());
    ASSERT_NE(settings, nullptr);
    EXPECT_THAT(host, ElementsAre("host analytics MAIN SETTING \"\" 0"));

    // The dimmed area and the menu's buttons below it do nothing.
    harness.seconds(1.0);
    harness.tapNode("#102");
    harness.tapNode("#104");
    harness.tap({600, 300});
    harness.seconds(1.0);
    EXPECT_EQ(harness.log().contains("presenting"), false);
    EXPECT_THAT(host, ElementsAre("host analytics MAIN SETTING \"\" 0"));
}

}  // namespace
