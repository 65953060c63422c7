// The settings overlay: its switches start from the stored settings, act at once on the music and
// the effects, survive a restart of the app, and the back button brings a fresh menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/services/settings_store.h"
#include "engine/ui/menu.h"
#include "game/services/TovikManager.h"
#include "game/shell/MainScene.h"
#include "game/shell/SettingLayer.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/shell/shell_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr int kMusicSwitch = 100;
constexpr int kSoundSwitch = 101;

class SettingsTest : public ShellTest {
  protected:
    // A fresh menu with the settings overlay open on it.
    SettingLayer* openSettings() {
        MainScene* menu = enterMenu();
        if (!menu || !tapButton(103)) {
            return nullptr;
        }
        return dynamic_cast<SettingLayer*>(menu->getChildren().back());
    }

    static ke::MenuItemToggle* switchOf(const SettingLayer* settings, int tag) {
        ke::MenuItemToggle* found = nullptr;
        settings->findDescendants("//.*", [&](ke::Node* node) {
            if (node->getTag() == tag) {
                found = dynamic_cast<ke::MenuItemToggle*>(node);
            }
            return found != nullptr;
        });
        return found;
    }

    // The picture the switch shows now.
    static std::string shownFrame(const ke::MenuItemToggle* toggle) {
        auto* image = dynamic_cast<ke::MenuItemImage*>(toggle->getSelectedItem());
        ke::SpriteFrame* shown = image ? image->getShownFrame() : nullptr;
        for (const char* name : {"ui/menu_item_open.png", "ui/menu_item_close.png"}) {
            if (shown && shown == ke::SpriteFrameCache::get().getSpriteFrameByName(name)) {
                return name;
            }
        }
        return "?";
    }

    void flip(const SettingLayer* settings, int tag) {
        harness.tap(harness.centreOf(switchOf(settings, tag)));
        harness.frames(1);
    }

    // The back button keeps the engine's default tag: it is the overlay's one button.
    void back() {
        SettingLayer* settings = childOf<SettingLayer>(screen<MainScene>());
        TovikButton* button = childOf<TovikButton>(settings);
        ASSERT_NE(button, nullptr);
        harness.tap(harness.centreOf(button));
        harness.seconds(0.1);
    }
};

TEST_F(SettingsTest, FreshInstallShowsBothSwitchesOnAtTheirMarkers) {
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getOpacity(), 180);
    const struct {
        int tag;
        const char* marker;
    } switches[] = {{kMusicSwitch, "node_music_menu"}, {kSoundSwitch, "node_sound_menu"}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.marker);
        ke::MenuItemToggle* toggle = switchOf(settings, s.tag);
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->getSelectedIndex(), 0);
        EXPECT_EQ(shownFrame(toggle), "ui/menu_item_open.png");
        ke::Node* marker = harness.find(s.marker);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(toggle->convertToWorldSpaceAR({0, 0}), marker->convertToWorldSpaceAR({0, 0}));
    }
    TovikButton* backButton = childOf<TovikButton>(settings);
    ASSERT_NE(backButton, nullptr);
    EXPECT_EQ(backButton->getAnchorPoint(), ke::Vec2(0, 1));
    EXPECT_EQ(backButton->getPosition(), ke::Vec2(20, 768 - 30));
}

TEST_F(SettingsTest, SwitchesAreStoredAndReadBackAfterARestart) {
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    audio->clearCalls();
    flip(settings, kMusicSwitch);
    EXPECT_THAT(audio->describeCalls(), ElementsAre("stop-music"));
    flip(settings, kSoundSwitch);
    EXPECT_EQ(shownFrame(switchOf(settings, kMusicSwitch)), "ui/menu_item_close.png");
    EXPECT_EQ(shownFrame(switchOf(settings, kSoundSwitch)), "ui/menu_item_close.png");

    // Sound off: the back button's click is not heard, and the menu it brings stays silent.
    audio->clearCalls();
    back();
    EXPECT_EQ(count(presenting(203)), 1);
    harness.frames(1);
    EXPECT_THAT(audio->describeCalls(), IsEmpty());

    restartProcess();
    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(switchOf(settings, kMusicSwitch)->getSelectedIndex(), 1);
    EXPECT_EQ(switchOf(settings, kSoundSwitch)->getSelectedIndex(), 1);
    EXPECT_FALSE(TovikManager::getInstance()->isMusicEnable());
    EXPECT_FALSE(TovikManager::getInstance()->isSoundEnable());
    EXPECT_THAT(audio->describeCalls(), IsEmpty());

    // On again, and that too is kept.
    flip(settings, kMusicSwitch);
    flip(settings, kSoundSwitch);
    restartProcess();
    EXPECT_TRUE(TovikManager::getInstance()->isMusicEnable());
    EXPECT_TRUE(TovikManager::getInstance()->isSoundEnable());
}

TEST_F(SettingsTest, MusicIsRememberedThroughOffAndOn) {
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    audio->clearCalls();
    flip(settings, kMusicSwitch);
    flip(settings, kMusicSwitch);
    EXPECT_THAT(audio->describeCalls(), ElementsAre("stop-music", "music sound/bg.mp3"));

    // Off, then back to a fresh menu (which may not start music), then on: the menu music returns.
    flip(settings, kMusicSwitch);
    back();
    harness.frames(1);
    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    audio->clearCalls();
    flip(settings, kMusicSwitch);
    EXPECT_THAT(audio->describeCalls(), ElementsAre("music sound/bg.mp3"));
}

TEST_F(SettingsTest, BackBringsAFreshMenuThatEntersAgain) {
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    MainScene* old = screen<MainScene>();
    back();
    EXPECT_EQ(count(presenting(203)), 1);
    MainScene* fresh = screen<MainScene>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(childOf<SettingLayer>(fresh), nullptr);
    // "entering" plays again: the equip holder comes in from the left.
    harness.frames(2);
    ke::Node* holder = harness.find("node_start");
    ASSERT_NE(holder, nullptr);
    EXPECT_LT(holder->getPositionX(), 320);
    harness.seconds(0.5);
    EXPECT_EQ(holder->getPositionX(), 320);
}

TEST_F(SettingsTest, AStoreThatCannotBeWrittenStillSwitchesForThisVisit) {
    // The settings folder would have to be made where a plain file already is.
    const std::string blocked = folder() + "/not-a-folder";
    std::ofstream(blocked) << "x";
    ke::SettingsStore::get().open(blocked + "/settings.kvs");
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    audio->clearCalls();
    flip(settings, kMusicSwitch);
    EXPECT_THAT(audio->describeCalls(), ElementsAre("stop-music"));
    EXPECT_FALSE(TovikManager::getInstance()->isMusicEnable());
    EXPECT_EQ(switchOf(settings, kMusicSwitch)->getSelectedIndex(), 1);
    EXPECT_TRUE(harness.log().contains("not-a-folder"));
}

}  // namespace
