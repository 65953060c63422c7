// The mini-game chooser end to end through the router: the list and its locks, press feedback,
// what every kind of entry does when tapped, the back button, and catalogues that give no list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/widgets.h"
#include "game/hub/MiniGameScene.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/MainScene.h"
#include "tests/game/hub/hub_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Serves twice: as the picture of the rate-locked entry and as the key of the flag that takes its
// lock away. Both uses must keep the same string.
constexpr const char* kRateLockedImage = "minigames/game_logo_6.png";
constexpr const char* kRateLockPicture = "minigames/game_logo_lock_rate.png";
constexpr const char* kInstallLockPicture = "minigames/game_logo_lock_install.png";
// The analytics line that follows the page request on each tap of a promotion. It holds the
// developer page, not the promote_url that SetUp gives the entry.
constexpr const char* kDeveloperPageEvent =
    "host analytics MINIGAME OPENURL \"https://play.google.com/store/apps/developer?id=Tovik+Games\" 0";

// Every kind of entry the chooser knows, at the index the tests tap.
enum Entry {
    // The values are list indices, so their order must match both kImages and the entries written
    // in SetUp. A new kind goes in at the same place in all three, before kEntries, which is the
    // count.
    kHostageRescue,     // type 1
    kShootingTraining,  // type 2
    kDefence,           // type 4
    // SetUp gives this one check 7, and a tap must start its game just as check 0 would.
    kSniperOddCheck,    // type 5, a check that means nothing special
    kTypeThree,         // type 3: no such game
    kUnknownType,       // type 9
    kRateLocked,        // check -1, type 1
    kInstallLocked,     // check -2, type 1
    kPromotion,         // check -3, type 1
    kNegativeType,      // type -5
    kEntries
};

// Two pictures appear twice (game_logo_2 at 1 and 9, game_logo_3 at 4 and 5), so a picture alone
// does not tell which entry an item stands for; the index does.
const char* const kImages[kEntries] = {
    "minigames/game_logo_1.png",
    "minigames/game_logo_2.png",
    "minigames/game_logo_4.png",
    "minigames/game_logo_5.png",
    "minigames/game_logo_3.png",
    "minigames/game_logo_3.png",
    kRateLockedImage,
    "minigames/game_logo_7.png",
    "minigames/game_logo_8.png",
    "minigames/game_logo_2.png",
};

// Most tests open the chooser through the router, touch it through the harness, and read the
// outcome in three places: the router's "presenting" lines in the log, the requests recorded in
// host, and the layer on the stage. Opening the chooser leaves a log line and a banner request of
// its own, so tests that look at the effect of a tap clear the records after opening.
class ChooserTest : public HubTest {
  protected:
    // The base SetUp has to come first, as it creates the resource pack that writeResource writes
    // into. The entries follow the order of Entry, so that entry i shows kImages[i].
    void SetUp() override {
        HubTest::SetUp();
        writeResource(
            kCatalogue,
            catalogue(entry(kImages[0], integer(1), integer(0)) + entry(kImages[1], integer(2), integer(0)) +
                      entry(kImages[2], integer(4), integer(0)) + entry(kImages[3], integer(5), integer(7)) +
                      entry(kImages[4], integer(3), integer(0)) + entry(kImages[5], integer(9), integer(0)) +
                      entry(kImages[6], integer(1), integer(-1)) +
                      entry(kImages[7], integer(1), integer(-2)) +
                      entry(kImages[8], integer(1), integer(-3), "https://example.org/x") +
                      entry(kImages[9], integer(-5), integer(0))));
        // Something for the router to replace, as the menu is in the game.
        harness.run(ke::Scene::create());
        harness.frames(1);
    }

    // Asks the router for the chooser and returns it on the stage, or null when it was not built.
    MiniGameScene* openChooser(int id = 103) {
        // What comes back is whatever chooser is on the stage a frame later. If one was there
        // already and the router put up nothing new, that older one is returned, so a test that
        // needs a new one has to compare the pointers.
        GamePresenter::getInstance()->switchScene(id);
        harness.frames(1);
        return chooser();
    }

    // Relies on the layer being the scene's first child. Another kind of layer gives null, so
    // comparing the result with a chooser opened earlier tells whether that screen has been left.
    static MiniGameScene* chooser() {
        ke::Scene* scene = ke::Director::get().getRunningScene();
        if (!scene || scene->getChildrenCount() == 0) {
            return nullptr;
        }
        return dynamic_cast<MiniGameScene*>(scene->getChildren()[0]);
    }

    static ke::Node* item(MiniGameScene* chooser, int index) {
        return chooser->getListView()->getItem(static_cast<size_t>(index));
    }

    // Brings the entry into view and taps it.
    void tapEntry(MiniGameScene* chooser, int index) {
        // Ten items, each 260 wide, are far wider than the 1024 of the screen, so the later ones
        // start out of view, where a tap would miss them. The jump moves the items, so the centre
        // has to be worked out after it.
        chooser->getListView()->jumpToItem(static_cast<size_t>(index));
        harness.tap(ke::testing::Harness::centreOf(item(chooser, index)));
        // Gives the effects of the tap, such as a change of scene, time to happen before the
        // caller looks.
        harness.seconds(0.2);
    }

    // The picture files of the lock sprites laid over an item.
    static std::vector<std::string> locksOn(const ke::Node* node) {
        // Only sprites directly under the item are counted. One without a frame is reported as "?"
        // and not passed over, so it fails both a check for a lock picture and a check for no
        // locks.
        std::vector<std::string> locks;
        for (const ke::Node* child : node->getChildren()) {
            if (const auto* sprite = dynamic_cast<const ke::Sprite*>(child)) {
                locks.push_back(sprite->getSpriteFrame() ? sprite->getSpriteFrame()->getPicture() : "?");
            }
        }
        return locks;
    }
};

// Built with createScene() and not through the router, so that the layer can be looked at before
// it reaches the stage. Until then the list view exists but holds no items; they are there a frame
// after the scene has started to run.
TEST_F(ChooserTest, ListsOnePicturePerEntryWithTheLocksOnceTheEntranceHasFinished) {
    ke::Scene* scene = MiniGameScene::createScene();
    ASSERT_NE(scene, nullptr);
    auto* layer = dynamic_cast<MiniGameScene*>(scene->getChildren()[0]);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getListView(), nullptr);
    EXPECT_EQ(layer->getListView()->getItemCount(), 0u);

    harness.log().clear();
    harness.run(scene);
    harness.frames(1);
    EXPECT_THAT(logLines(), IsEmpty());
    ke::ListView* list = layer->getListView();
    ASSERT_EQ(list->getItemCount(), static_cast<size_t>(kEntries));
    for (int i = 0; i < kEntries; ++i) {
        SCOPED_TRACE(i);
        const auto* picture = dynamic_cast<const ke::ImageView*>(item(layer, i));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isTouchEnabled());
        ASSERT_NE(picture->getPictureFrame(), nullptr);
        EXPECT_THAT(picture->getPictureFrame()->getPicture(), HasSubstr(kImages[i]));
        EXPECT_EQ(picture->getContentSize(), ke::Size(260, 380));
        if (i == kRateLocked) {
            EXPECT_THAT(locksOn(picture), ElementsAre(HasSubstr(kRateLockPicture)));
        } else if (i == kInstallLocked) {
            EXPECT_THAT(locksOn(picture), ElementsAre(HasSubstr(kInstallLockPicture)));
        } else {
            EXPECT_THAT(locksOn(picture), IsEmpty());
        }
    }
    // The lock is placed in the item's own coordinates: (130, 190) is half of 260 by 380 and the
    // anchor is the sprite's middle, so it sits in the centre of the picture.
    const ke::Node* lock = item(layer, kInstallLocked)->getChildren()[0];
    EXPECT_EQ(lock->getPosition(), ke::Vec2(130, 190));
    EXPECT_EQ(lock->getAnchorPoint(), ke::Vec2(0.5f, 0.5f));
}

TEST_F(ChooserTest, RateLockGoesWhenItsKeyIsTrueButTheEntryStillStartsNothing) {
    for (const bool unlocked : {false, true}) {
        SCOPED_TRACE(unlocked);
        // The flag is set before the chooser is opened, so the list is built with it in place.
        // Unlocking takes only the lock sprite away: the entry's check is still -1, so the tap
        // leaves the log and the page requests empty and the same layer on the stage.
        TovikManager::getInstance()->setBoolForKey(kRateLockedImage, unlocked);
        MiniGameScene* layer = openChooser();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(locksOn(item(layer, kRateLocked)).size(), unlocked ? 0u : 1u);
        harness.log().clear();
        host.clear();
        tapEntry(layer, kRateLocked);
        EXPECT_THAT(logLines(), IsEmpty());
        EXPECT_THAT(pageRequests(), IsEmpty());
        EXPECT_EQ(chooser(), layer);
    }
}

// The check is decisive before the type. The entries with check -1, -2 and -3 are all of type 1,
// which has scene 104, yet none of them presents it. With any other check the type decides: 4
// gives 107, while 3, 9 and -5 give nothing.
TEST_F(ChooserTest, EachEntryDoesWhatItsCheckAndTypeSay) {
    const struct {
        Entry entry;
        const char* presented;  // the router's line, or null when no game is asked for
        std::vector<std::string> requests;
    } cases[] = {
        {kHostageRescue, "presenting .... [104]", {}},
        {kShootingTraining, "presenting .... [105]", {}},
        {kDefence, "presenting .... [107]", {}},
        {kSniperOddCheck, "presenting .... [108]", {}},
        {kTypeThree, nullptr, {}},
        {kUnknownType, nullptr, {}},
        {kNegativeType, nullptr, {}},
        {kRateLocked, nullptr, {}},
        {kInstallLocked, nullptr, {}},
        {kPromotion, nullptr, {"host gotoDeveloper", kDeveloperPageEvent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Opened anew for each case, because the case before may have left a game's scene on the
        // stage.
        MiniGameScene* layer = openChooser();
        ASSERT_NE(layer, nullptr);
        harness.log().clear();
        host.clear();
        tapEntry(layer, c.entry);
        if (c.presented) {
            EXPECT_THAT(logLines(), ElementsAre(c.presented));
        } else {
            EXPECT_THAT(logLines(), IsEmpty());
            // No line from the router is not enough by itself; the very same layer must still be
            // there.
            EXPECT_EQ(chooser(), layer);
        }
        EXPECT_EQ(pageRequests(), c.requests);
    }
}

// The chooser stays on the stage after a promotion, so the second tap lands on the same layer. Two
// taps must give two complete pairs, each with the page request before its analytics event.
TEST_F(ChooserTest, EveryTapOnAPromotionOpensThePageAndCountsItOnce) {
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    host.clear();
    tapEntry(layer, kPromotion);
    tapEntry(layer, kPromotion);
    EXPECT_THAT(pageRequests(), ElementsAre("host gotoDeveloper", kDeveloperPageEvent, "host gotoDeveloper",
                                            kDeveloperPageEvent));
}

// Follows one entry through two touches. The first turns into a scroll, which gives the entry its
// full size back and selects nothing; the second stays in place and starts the game at the
// release, not at the press.
TEST_F(ChooserTest, PressShrinksTheEntryScrollRestoresItAndOnlyAReleaseStartsTheGame) {
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    ke::Node* first = item(layer, kHostageRescue);
    // Taken once, in stage coordinates, while the list is still at its start. It points at the
    // first entry again only after the list has been moved back there.
    const ke::Vec2 centre = ke::testing::Harness::centreOf(first);
    harness.log().clear();

    harness.press(centre);
    EXPECT_FLOAT_EQ(first->getScale(), 0.95f);
    EXPECT_EQ(layer->getPressedIndex(), kHostageRescue);
    harness.move(centre + ke::Vec2(-40, 0));  // a drag: the list scrolls
    EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
    // The scroll undoes the shrinking but not the pressed index, which goes back to -1 only when a
    // release selects the entry.
    EXPECT_EQ(layer->getPressedIndex(), kHostageRescue);
    harness.release(centre + ke::Vec2(-40, 0));
    harness.seconds(0.2);
    EXPECT_THAT(logLines(), IsEmpty());
    EXPECT_EQ(chooser(), layer);

    // Undoes the drag, so that the stored centre lies on the first entry once more.
    layer->getListView()->jumpToItem(0);
    harness.press(centre);
    // Holding the finger down for some frames must not start anything; the log is still empty
    // until the release.
    harness.frames(3);
    EXPECT_FLOAT_EQ(first->getScale(), 0.95f);
    EXPECT_THAT(logLines(), IsEmpty());
    harness.release(centre);
    EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
    EXPECT_EQ(layer->getPressedIndex(), -1);
    EXPECT_THAT(logLines(), ElementsAre("presenting .... [104]"));
}

// A press can end without a selection and without a scroll: the finger slides a few points off
// the entry before it lifts, or the system cancels the touch. The next press puts it right.
TEST_F(ChooserTest, AnEntryLeftShrunkByAPressThatSelectedNothingGrowsBackAtTheNextPress) {
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    ke::Node* first = item(layer, kHostageRescue);
    // A point 2 units inside the right edge, worked out while the entry has its full size. The
    // second point, 6 further right, is therefore 4 past the edge, between two items, and the move
    // is too short to scroll the list.
    const ke::Vec2 nearRightEdge = first->getParent()->convertToWorldSpace(
        {first->getBoundingBox().getMaxX() - 2, first->getPositionY()});
    const ke::Vec2 inTheGap = nearRightEdge + ke::Vec2(6, 0);
    const ke::Vec2 second = ke::testing::Harness::centreOf(item(layer, kShootingTraining));
    harness.log().clear();
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        harness.press(nearRightEdge);
        EXPECT_FLOAT_EQ(first->getScale(), 0.95f);
        harness.move(inTheGap);
        if (cancelled) {
            harness.cancel(inTheGap);
        } else {
            harness.release(inTheGap);
        }
        // This press on a neighbour is what makes the first entry grow back. Its scale is
        // deliberately not checked straight after the release or the cancel, since it may still be
        // shrunk then.
        harness.press(second);
        EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
        EXPECT_FLOAT_EQ(item(layer, kShootingTraining)->getScale(), 0.95f);
        // Cancelled and not released, because a release here would select the second entry and
        // start its game, ending the loop's use of this layer.
        harness.cancel(second);
    }
    EXPECT_THAT(logLines(), IsEmpty());
}

// Two pictures are missing: the first entry's own and the lock of the second. Each costs one log
// line, in the order of the entries and after the router's line.
TEST_F(ChooserTest, AMissingPictureShowsNothingAndTheEntriesAfterItKeepTheirPlaces) {
    writeResource(kCatalogue, catalogue(entry("minigames/no_such_game.png", integer(1), integer(0)) +
                                        entry(kImages[6], integer(1), integer(-1)) +
                                        entry(kImages[1], integer(2), integer(0))));
    removeResource(kRateLockPicture);
    harness.log().clear();
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    EXPECT_THAT(logLines(), ElementsAre("presenting .... [103]", HasSubstr("minigames/no_such_game.png"),
                                        HasSubstr(kRateLockPicture)));
    ASSERT_EQ(layer->getListView()->getItemCount(), 3u);
    // The entry without a picture stays in the list as an item of size zero, so list index and
    // entry index still agree: tapping item 2 starts the type 2 game, scene 105.
    EXPECT_EQ(item(layer, 0)->getContentSize(), ke::Size(0, 0));
    EXPECT_THAT(locksOn(item(layer, 1)), IsEmpty());
    harness.log().clear();
    tapEntry(layer, 2);
    EXPECT_THAT(logLines(), ElementsAre("presenting .... [105]"));
}

TEST_F(ChooserTest, AnIndexThatIsNoEntryDoesNothing) {
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    harness.log().clear();
    host.clear();
    // The three values are the one getPressedIndex() has when nothing is pressed, the first past
    // the end (10), and one far beyond it. selectedMiniGame is called directly, since tapEntry
    // needs an item that exists. Host is checked unfiltered here, so banner requests would fail
    // the test too.
    for (int index : {-1, static_cast<int>(kEntries), 1000}) {
        layer->selectedMiniGame(index);
    }
    EXPECT_THAT(logLines(), IsEmpty());
    EXPECT_THAT(host, IsEmpty());
}

TEST_F(ChooserTest, BattleMusicAndBannerWhileOnTheStageBackLeadsToAFreshMenu) {
    host.clear();
    // Id 201 must lead to the chooser just as 103 does.
    MiniGameScene* layer = openChooser(201);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(audio->getMusic(), "sound/bg_battle.mp3");
    EXPECT_THAT(host, ElementsAre("host showBannerAd"));

    ke::Node* back = layer->getChildByTag(101);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getAnchorPoint(), ke::Vec2(0, 1));
    // The anchor is the button's top left corner, so it starts 20 from the left edge and 30 below
    // the top, at y 738.
    EXPECT_EQ(back->getPosition(), ke::Vec2(20, 768 - 30));
    host.clear();
    harness.log().clear();
    harness.tap(ke::testing::Harness::centreOf(back));
    harness.seconds(0.2);
    EXPECT_THAT(logLines(), ElementsAre("presenting .... [202]"));
    // The whole of host is compared, not pageRequests(), because the banner is the point: shown on
    // entering, hidden on leaving, and not shown again by the menu.
    EXPECT_THAT(host, ElementsAre("host hideBannerAd"));
    ke::Scene* running = ke::Director::get().getRunningScene();
    ASSERT_EQ(running->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<MainScene*>(running->getChildren()[0]), nullptr);
}

TEST_F(ChooserTest, EveryVisitReadsTheCatalogueAgainAndStartsAtTheFirstEntry) {
    MiniGameScene* first = openChooser();
    ASSERT_NE(first, nullptr);
    // Leaves the first visit at its far end, so that an offset carried over to the second would
    // show. The catalogue is then cut to one entry, so that a list kept from the first visit would
    // show as well.
    first->getListView()->jumpToItem(kEntries - 1);
    writeResource(kCatalogue, catalogue(entry("minigames/game_logo_2.png", integer(2), integer(0))));
    MiniGameScene* second = openChooser();
    ASSERT_NE(second, nullptr);
    // Needed because openChooser() would hand back the old layer if the router had not replaced
    // it.
    ASSERT_NE(second, first);
    EXPECT_EQ(second->getListView()->getItemCount(), 1u);
    EXPECT_EQ(second->getListView()->getOffset(), ke::Vec2(0, 0));
}

TEST_F(ChooserTest, CataloguesThatGiveNoListKeepTheScreenThatAskedForTheChooser) {
    const struct {
        const char* name;
        std::string text;  // empty: no file
    } cases[] = {
        {"missing", ""},
        {"empty array", catalogue("")},
        {"not an array", "<plist><dict/></plist>"},
        {"malformed", "<plist><array>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text.empty()) {
            removeResource(kCatalogue);
        } else {
            writeResource(kCatalogue, c.text);
        }
        // As no case may replace the scene, this stays the blank one from SetUp through the whole
        // loop. The refusal still leaves two lines: the router's, written before the catalogue is
        // known to be unusable, and the loader's, naming the file.
        ke::Scene* before = ke::Director::get().getRunningScene();
        harness.log().clear();
        GamePresenter::getInstance()->switchScene(SceneId::kChooser);
        harness.frames(1);
        EXPECT_EQ(ke::Director::get().getRunningScene(), before);
        ASSERT_EQ(logLines().size(), 2u);
        EXPECT_EQ(logLines()[0], "presenting .... [103]");
        EXPECT_THAT(logLines()[1], HasSubstr(kCatalogue));
    }
}

// The other side of the test above: empty dictionaries load as a catalogue with no entries and not
// as null, so the chooser does replace the screen and the player needs the back button to leave
// it.
TEST_F(ChooserTest, ACatalogueOfEmptyDictionariesShowsAnEmptyListWithAWorkingBackButton) {
    writeResource(kCatalogue, catalogue("<dict/>\n<dict/>\n"));
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getListView()->getItemCount(), 0u);
    harness.log().clear();
    ASSERT_TRUE(harness.tapNode("#101"));
    harness.seconds(0.2);
    EXPECT_THAT(logLines(), ElementsAre("presenting .... [202]"));
}

// The list is the chooser's reason to be; without it the player can still go back.
TEST_F(ChooserTest, WithoutItsSceneFileOrItsListTheChooserKeepsItsBackButton) {
    const struct {
        const char* name;
        std::string text;  // empty: no scene file
        const char* logged;
    } cases[] = {
        {"no scene file", "", "scene_choosing_game.csb"},
        {"no list",
         "<scene><node name=\"root\" width=\"1024\" height=\"768\">"
         "<sprite name=\"sprite_panel_top\" frame=\"ui/panel_top.png\"/></node></scene>",
         "scene_choosing_game.csb: no list view \"list_mini_game\"; the chooser lists no games"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text.empty()) {
            removeResource("scene_choosing_game.csb");
        } else {
            writeResource("scene_choosing_game.csb", c.text);
        }
        harness.log().clear();
        MiniGameScene* layer = openChooser();
        ASSERT_NE(layer, nullptr);
        // With no list view, item() and tapEntry() cannot be used here, as both go through
        // getListView(). The back button is reached by its tag instead, and must work in both
        // cases.
        EXPECT_EQ(layer->getListView(), nullptr);
        EXPECT_THAT(logLines(), ElementsAre("presenting .... [103]", HasSubstr(c.logged)));
        harness.log().clear();
        ASSERT_TRUE(harness.tapNode("#101"));
        harness.seconds(0.2);
        EXPECT_THAT(logLines(), ElementsAre("presenting .... [202]"));
    }
}

TEST_F(ChooserTest, TheTopPanelSitsOnTheTopEdgeOfTheSceneFile) {
    MiniGameScene* layer = openChooser();
    ASSERT_NE(layer, nullptr);
    ke::Node* panel = harness.find("sprite_panel_top");
    ASSERT_NE(panel, nullptr);
    // The middle of the top edge of a 1024 by 768 scene: 512 is half the width and 768 the full
    // height.
    EXPECT_EQ(panel->getPosition(), ke::Vec2(512, 768));
}

}  // namespace
