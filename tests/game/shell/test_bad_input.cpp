// Broken or missing resources: each screen carries on as far as it can, names the file in the log,
// and never falls over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/director.h"
#include "engine/ui/menu.h"
#include "game/promotion/TovikPromote.h"
#include "game/services/TovikManager.h"
#include "game/shell/LoadingLayer.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/LogoScene.h"
#include "game/shell/MainScene.h"
#include "game/shell/SettingLayer.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Only the <timeline> is missing here, so no "loading" animation can end the scene and the skip
// text is the one way on to the menu.
const char* const kLoadingWithoutTimeline = R"(<scene>
  <node name="root" width="1024" height="768">
    <text name="TextSkip" font="fonts/lintsec_.ttf" size="36" touch="true" text="Skip" x="940" y="50"/>
  </node>
</scene>)";

// "TextSkip" is a touchable panel here, not a text: a tap on it skips nothing.
const char* const kLoadingWithAPanelSkip = R"(<scene>
  <node name="root" width="1024" height="768">
    <layout name="TextSkip" touch="true" background="#f2c14e" width="120" height="48" x="880" y="30"/>
  </node>
  <timeline><animation name="loading" start="0" end="150"/></timeline>
</scene>)";

// All four holders keep their names, so the buttons can still be placed and tapped; what is
// missing is "leaving", the animation the battle tap otherwise waits for.
const char* const kMenuWithoutTimeline = R"(<scene>
  <node name="root" width="1024" height="768">
    <node name="node_start" x="320" y="360"/>
    <node name="node_arena" x="704" y="360"/>
    <node name="node_setting" x="80" y="80"/>
    <node name="node_more" x="944" y="80"/>
  </node>
</scene>)";

// The reverse of the text above: both animations are there, but the root has no holder for a
// button to sit on.
const char* const kMenuWithoutHolders = R"(<scene>
  <node name="root" width="1024" height="768"/>
  <timeline><animation name="entering" start="0" end="30"/><animation name="leaving" start="30" end="60"/></timeline>
</scene>)";

// The music marker alone is not enough: the case that uses this text expects no switch at all, not
// even one for the music.
const char* const kSettingsWithOneMarker = R"(<scene>
  <node name="root" width="560" height="400">
    <node name="node_music_menu" x="390" y="250"/>
  </node>
</scene>)";

// The pattern visits descendants at every depth, not just direct children. A null root gives
// false, so a check that something is absent means little unless the caller has first asserted
// that the root exists.
bool hasDescendant(const ke::Node* root, const std::function<bool(const ke::Node*)>& is) {
    return root && root->findDescendants("//.*", [&](ke::Node* node) { return is(node); });
}

// Searches whatever scene is running, so call it after enterMenu() has returned a menu; buttons
// are recognised by type, whatever their tag or holder.
bool hasButtons() {
    return hasDescendant(ke::Director::get().getRunningScene(),
                         [](const ke::Node* n) { return dynamic_cast<const TovikButton*>(n) != nullptr; });
}

// One row of the table: changes goes into the resource pack first, then check drives the screens.
// The check is a plain function outside the fixture class, so it can use only the public members
// of ShellTest.
struct BadInputCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    std::map<std::string, std::optional<std::string>> changes;  // nullopt: the file is gone
    std::function<void(ShellTest&)> check;
};

// Opens the settings overlay on a fresh menu.
SettingLayer* openSettings(ShellTest& t) {
    MainScene* menu = t.enterMenu();
    // Tag 103 is the settings button. A missing menu or button gives null, which callers must
    // assert on before they use the overlay.
    if (!menu || !t.tapButton(103)) {
        return nullptr;
    }
    return ShellTest::childOf<SettingLayer>(menu);
}

// Leaves the settings overlay through its back button.
void leaveSettings(ShellTest& t, SettingLayer* settings) {
    TovikButton* back = ShellTest::childOf<TovikButton>(settings);
    // This ends only the helper, not the test that called it, so callers keep leaveSettings() as
    // their last step.
    ASSERT_NE(back, nullptr);
    t.harness.tap(t.harness.centreOf(back));
    t.harness.seconds(0.1);
    // The log is counted from the start of the test, so exactly 1 also rules out a second request
    // from the same tap.
    EXPECT_EQ(t.count(ShellTest::presenting(203)), 1);
}

// The ids in the presenting lines: 100 is the loading scene, 101 the main menu, 103 the battle
// chooser and 203 the way back from the settings.
const BadInputCase kCases[] = {
    {"MissingLogoLeavesAnEmptyLogoScene",
     {{"logo.png", std::nullopt}},
     [](ShellTest& t) {
         t.launch();
         LogoScene* logo = ShellTest::screen<LogoScene>();
         ASSERT_NE(logo, nullptr);
         EXPECT_EQ(logo->getChildrenCount(), 0u);
         EXPECT_TRUE(t.harness.log().contains("logo.png"));
         // Twice the logo's usual 2.5 s fade: without a picture nothing fades, so the loading
         // scene is never asked for.
         t.harness.seconds(5.0);
         EXPECT_EQ(t.count(ShellTest::presenting(100)), 0);
     }},
    {"MissingLoadingSceneFileShowsAnEmptyScreen",
     {{"scene_loading.csb", std::nullopt}},
     [](ShellTest& t) {
         t.launch();
         // framesUntil() gives -1 when the line does not come in time, so above 0 means that the
         // loading scene was reached.
         ASSERT_GT(t.framesUntil(ShellTest::presenting(100)), 0);
         LoadingScene* loading = ShellTest::screen<LoadingScene>();
         ASSERT_NE(loading, nullptr);
         EXPECT_EQ(loading->getChildrenCount(), 0u);
         EXPECT_TRUE(t.harness.log().contains("scene_loading.csb"));
     }},
    {"LoadingSceneWithoutTimelineWaitsForTheSkipText",
     {{"scene_loading.csb", kLoadingWithoutTimeline}},
     [](ShellTest& t) {
         t.launch();
         ASSERT_GT(t.framesUntil(ShellTest::presenting(100)), 0);
         // The animation would have ended after 150 frames, 2.5 s, so 5 s without a menu shows
         // that nothing else moves the scene on.
         t.harness.seconds(5.0);
         EXPECT_EQ(t.count(ShellTest::presenting(101)), 0);
         ASSERT_TRUE(t.harness.tapNode("TextSkip"));
         EXPECT_EQ(t.count(ShellTest::presenting(101)), 1);
     }},
    {"SkipThatIsNotATextIsIgnored",
     {{"scene_loading.csb", kLoadingWithAPanelSkip}},
     [](ShellTest& t) {
         t.launch();
         ASSERT_GT(t.framesUntil(ShellTest::presenting(100)), 0);
         // About 60 of the 150 frames have run, so the tap falls while the animation is still
         // playing and cannot be confused with its end.
         t.harness.seconds(1.0);
         ASSERT_TRUE(t.harness.tapNode("TextSkip"));
         t.harness.frames(1);
         EXPECT_EQ(t.count(ShellTest::presenting(101)), 0);
         EXPECT_NE(ShellTest::screen<LoadingScene>(), nullptr);
         // The animation still ends the scene.
         EXPECT_GT(t.framesUntil(ShellTest::presenting(101)), 0);
     }},
    {"MenuWithoutTimelineGoesToBattleAtOnce",
     {{"scene_main.csb", kMenuWithoutTimeline}},
     [](ShellTest& t) {
         ASSERT_NE(t.enterMenu(), nullptr);
         ASSERT_TRUE(t.tapButton(102));
         // tapButton() waits just 0.1 s, about 6 frames, while "leaving" would take 30; a request
         // already in the log shows that nothing was waited for.
         EXPECT_EQ(t.count(ShellTest::presenting(103)), 1);
     }},
    {"MenuWithoutHoldersHasNoButtonsButItsMusic",
     {{"scene_main.csb", kMenuWithoutHolders}},
     [](ShellTest& t) {
         ASSERT_NE(t.enterMenu(), nullptr);
         EXPECT_FALSE(hasButtons());
         // The music does not depend on the holders: it is still the last thing asked of the
         // audio.
         EXPECT_EQ(t.audio->describeCalls().back(), "music sound/bg.mp3");
     }},
    {"MalformedMenuFileIsNamedInTheLog",
     {{"scene_main.csb", "<scene><node name=\"root\">"}},
     [](ShellTest& t) {
         ASSERT_NE(t.enterMenu(), nullptr);
         EXPECT_FALSE(hasButtons());
         EXPECT_TRUE(t.harness.log().contains("scene_main.csb"));
     }},
    {"SettingsWithOneMarkerShowNoSwitchesAndBackStillWorks",
     {{"layer_setting.csb", kSettingsWithOneMarker}},
     [](ShellTest& t) {
         SettingLayer* settings = openSettings(t);
         ASSERT_NE(settings, nullptr);
         EXPECT_FALSE(hasDescendant(settings, [](const ke::Node* n) {
             return dynamic_cast<const ke::MenuItemToggle*>(n) != nullptr;
         }));
         leaveSettings(t, settings);
     }},
    {"MissingSettingsFileLeavesTheBackdropAndBack",
     {{"layer_setting.csb", std::nullopt}},
     [](ShellTest& t) {
         SettingLayer* settings = openSettings(t);
         ASSERT_NE(settings, nullptr);
         // The one child is the back button, which leaveSettings() then finds among the overlay's
         // direct children.
         EXPECT_EQ(settings->getChildrenCount(), 1u);
         EXPECT_TRUE(t.harness.log().contains("layer_setting.csb"));
         leaveSettings(t, settings);
     }},
    {"MissingBadgePictureShowsNoBadge",
     {{"promoting.png", std::nullopt}},
     [](ShellTest& t) {
         // Must be set before the menu is built: the flag makes the badge due, so its absence
         // below comes from the missing picture.
         TovikManager::getInstance()->setBoolForKey("IS_ASSEMBLE_COMPLETED", true);
         MainScene* menu = t.enterMenu();
         ASSERT_NE(menu, nullptr);
         EXPECT_EQ(ShellTest::childOf<TovikPromote>(menu), nullptr);
         EXPECT_TRUE(t.harness.log().contains("promoting.png"));
     }},
    {"SheetWithoutFramesLeavesTheOverlayWithItsText",
     {{"UIPlist.plist",
       std::string(R"(<plist version="1.0"><dict><key>metadata</key><dict><key>picture</key>)"
                   R"(<string>UIPlist.png</string></dict><key>frames</key><dict/></dict></plist>)")}},
     [](ShellTest& t) {
         MainScene* menu = t.enterMenu();
         ASSERT_NE(menu, nullptr);
         LoadingLayer* overlay = LoadingLayer::create();
         menu->addChild(overlay);
         // Tags 100 and 101 are the two turning pictures of a complete overlay; without their
         // frames neither node is added.
         EXPECT_EQ(overlay->getChildByTag(100), nullptr);
         EXPECT_EQ(overlay->getChildByTag(101), nullptr);
         EXPECT_EQ(overlay->getChildrenCount(), 1u);  // the text
         // Lets the overlay run for a while without its pictures; getting through these frames is
         // the check.
         t.harness.seconds(0.5);
     }},
};

class BadInputTest : public ShellTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInputTest, CarriesOn) {
    // Has to come before the check, which builds the screens that read these files.
    useResources(GetParam().changes);
    GetParam().check(*this);
}

// Each row runs as a test of its own with a fresh fixture, for example
// Resources/BadInputTest.CarriesOn/MissingLogoLeavesAnEmptyLogoScene.
INSTANTIATE_TEST_SUITE_P(Resources, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
