// The mini-game catalogue: what a well-formed file gives, the shipped file, and every way a file can
// be broken, each with its one log line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/files.h"
#include "game/hub/MiniGameConfig.h"
#include "tests/game/hub/hub_fixture.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Each test writes a catalogue into the fixture's own copy of the resources, has
// MiniGameConfig::initConfig read it, and then checks two things: the entries that came back and
// the log lines that the load left behind. Tests that go through load() see the lines of that load
// alone; the two places that call initConfig directly clear the log themselves first.
class CatalogueTest : public HubTest {
  protected:
    // Overwrites the catalogue of any earlier call and clears the log after writing and before
    // parsing, so the lines found afterwards belong to this text. A null result is passed straight
    // on to the caller, which is how the tests for refused files see it.
    std::unique_ptr<MiniGameConfig> load(const std::string& text) {
        writeResource(kCatalogue, text);
        harness.log().clear();
        return MiniGameConfig::initConfig(kCatalogue);
    }
};

// The shipped file may grow or be reordered without breaking this test: the loop only gathers
// which kinds of entry occur, and the checks at the end ask that the listed kinds turn up
// somewhere, not at which index.
TEST_F(CatalogueTest, ShippedCatalogueLoadsQuietlyWithAnEntryOfEveryKindAndItsPictures) {
    harness.log().clear();
    const std::unique_ptr<MiniGameConfig> config = MiniGameConfig::initConfig(kCatalogue);
    ASSERT_NE(config, nullptr);
    EXPECT_THAT(logLines(), IsEmpty());
    // Indexed by the type itself, so the games use slots 1, 2, 4 and 5 while slots 0 and 3 stay
    // false. Six slots reach as far as the highest type with a scene, which is 5.
    bool playable[6] = {};
    bool startsNothing = false, rateLock = false, installLock = false, promotion = false;
    for (int i = 0; i < config->getCount(); ++i) {
        const GameConfig* game = config->getGameConfig(i);
        EXPECT_TRUE(ke::Files::get().exists(game->image)) << game->image;
        rateLock |= game->isRateLocked();
        installLock |= game->isInstallLocked();
        // A promotion without a URL does not count here, so a shipped file whose promotions all
        // had an empty promote_url would fail the final check.
        promotion |= game->isPromotion() && !game->promoteUrl.empty();
        if (game->isPlayable()) {
            // Being playable does not promise a scene. An entry can pass isPlayable() with a type
            // that no game has, and the shipped file must hold at least one of those as well.
            if (GameConfig::sceneIdForType(game->type) == GameConfig::kNoScene) {
                startsNothing = true;
            } else {
                playable[game->type] = true;
            }
        }
    }
    EXPECT_TRUE(playable[1] && playable[2] && playable[4] && playable[5]);
    EXPECT_TRUE(startsNothing && rateLock && installLock && promotion);
}

// Each value of the second entry differs from the one entry() gives the first (type 5 against 1,
// check -3 against 0, and so on), so a field filled from the wrong key or the wrong element would
// show.
TEST_F(CatalogueTest, EntriesKeepFileOrderEveryKeyAndAreHandedOutOnce) {
    const std::unique_ptr<MiniGameConfig> config =
        load(catalogue(entry("a.png", integer(1), integer(0)) +
                       "<dict><key>image</key><string>b.png</string><key>type</key><integer>5</integer>"
                       "<key>check</key><integer>-3</integer><key>prompt</key><string>Go</string>"
                       "<key>promote_url</key><string>https://example.org/b</string>"
                       "<key>tips</key><string>Tip</string></dict>"));
    ASSERT_NE(config, nullptr);
    EXPECT_THAT(logLines(), IsEmpty());
    ASSERT_EQ(config->getCount(), 2);
    const GameConfig* b = config->getGameConfig(1);
    EXPECT_EQ(b->image, "b.png");
    EXPECT_EQ(b->type, 5);
    EXPECT_EQ(b->check, -3);
    EXPECT_EQ(b->prompt, "Go");
    EXPECT_EQ(b->promoteUrl, "https://example.org/b");
    EXPECT_EQ(b->tips, "Tip");

    // With two entries the valid indices are 0 and 1; one step outside on either side gives null.
    EXPECT_EQ(config->getGameConfig(-1), nullptr);
    EXPECT_EQ(config->getGameConfig(2), nullptr);
    // The second entry has already been read by index, yet the cursor must still begin at a.png.
    // After two calls it is used up, and a third gives null instead of starting over.
    ASSERT_TRUE(config->hasMoreElement());
    EXPECT_EQ(config->nextElement()->image, "a.png");
    EXPECT_EQ(config->nextElement()->image, "b.png");
    EXPECT_FALSE(config->hasMoreElement());
    EXPECT_EQ(config->nextElement(), nullptr);
    EXPECT_EQ(config->getGameConfig(0)->image, "a.png");  // indexing does not move the cursor
}

// A refused file gives null and exactly one log line. The expected text is matched as a substring,
// so the missing and malformed cases pin down little more than the file name, while the other
// three also fix the reason.
TEST_F(CatalogueTest, FilesThatGiveNoCatalogueSayWhy) {
    const struct {
        const char* name;
        std::string text;  // empty: no file at all
        const char* logged;
    } cases[] = {
        {"missing", "", "minigames/minigames.xml"},
        {"malformed", "<plist><array><dict>", "minigames/minigames.xml:"},
        {"empty array", catalogue(""), "minigames/minigames.xml: the catalogue lists no entries"},
        {"a dict, not an array", "<plist><dict><key>image</key><string>a.png</string></dict></plist>",
         "minigames/minigames.xml: the catalogue is a dict, not an array of entries"},
        {"a string, not an array", "<plist><string>games</string></plist>",
         "minigames/minigames.xml: the catalogue is a string, not an array of entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // load() would write the file again, so the missing case removes it and does the clearing
        // and the initConfig call by hand.
        if (c.text.empty()) {
            removeResource(kCatalogue);
            harness.log().clear();
            EXPECT_EQ(MiniGameConfig::initConfig(kCatalogue), nullptr);
        } else {
            EXPECT_EQ(load(c.text), nullptr);
        }
        // Has to be an ASSERT: the next line reads element 0, which does not exist if nothing was
        // logged.
        ASSERT_THAT(logLines(), SizeIs(1));
        EXPECT_THAT(logLines()[0], HasSubstr(c.logged));
    }
}

TEST_F(CatalogueTest, EmptyDictionariesTakeNoPlaceAndMayLeaveNothing) {
    // Elements that are all empty dictionaries still make a catalogue, one with no entries. That
    // differs from an array with no elements, for which the test above expects null.
    std::unique_ptr<MiniGameConfig> config = load(catalogue("<dict/>\n<dict></dict>\n"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCount(), 0);
    EXPECT_FALSE(config->hasMoreElement());
    EXPECT_THAT(logLines(), IsEmpty());

    // Four elements, two of them empty: b.png is the fourth element of the file but entry 1 of the
    // catalogue.
    config = load(catalogue("<dict/>\n" + entry("a.png", integer(1), integer(0)) + "<dict/>\n" +
                            entry("b.png", integer(2), integer(0))));
    ASSERT_EQ(config->getCount(), 2);
    EXPECT_EQ(config->getGameConfig(1)->image, "b.png");
    EXPECT_THAT(logLines(), IsEmpty());
}

// A broken element costs that element only; the entries after it move up.
TEST_F(CatalogueTest, BrokenElementsAreSkippedWithALineEach) {
    // This string and the next lack one key each, check and tips, so each can be skipped for one
    // reason only. Their empty strings for prompt and promote_url count as present, as no log line
    // complains of them.
    const std::string noCheck =
        "<dict><key>image</key><string>x.png</string><key>type</key><integer>1</integer>"
        "<key>prompt</key><string/><key>promote_url</key><string/><key>tips</key><string/></dict>\n";
    const std::string noTips =
        "<dict><key>image</key><string>y.png</string><key>type</key><integer>1</integer>"
        "<key>check</key><integer>0</integer><key>prompt</key><string/><key>promote_url</key><string/></"
        "dict>\n";
    const std::unique_ptr<MiniGameConfig> config =
        load(catalogue(entry("a.png", integer(1), integer(0)) + noCheck + "<string>b.png</string>\n" +
                       noTips + entry("c.png", integer(2), integer(-1))));
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->getCount(), 2);
    EXPECT_EQ(config->getGameConfig(1)->image, "c.png");
    EXPECT_EQ(config->getGameConfig(1)->check, -1);
    // The log numbers elements of the file from 1, while getGameConfig numbers kept entries from
    // 0. Of the five elements, 2, 3 and 4 are skipped, so c.png is element 5 in the file and index
    // 1 here.
    EXPECT_THAT(logLines(),
                ::testing::ElementsAre("minigames/minigames.xml: element 2 has no \"check\"; skipped",
                                       "minigames/minigames.xml: element 3 is a string, not a dict; skipped",
                                       "minigames/minigames.xml: element 4 has no \"tips\"; skipped"));
}

// A value of the wrong kind does not cost the entry, unlike a missing key: it is converted and the
// log says to what. Text without a number and a dict give 0, true gives 1, and -1.75 gives -1, cut
// towards zero and not rounded to -2.
TEST_F(CatalogueTest, TypeAndCheckThatAreNotIntegersAreConvertedAndNamed) {
    const struct {
        const char* name;
        std::string type;
        std::string check;
        int32_t readType;
        int32_t readCheck;
        const char* logged;
    } cases[] = {
        {"text type", "<string>shooter</string>", integer(0), 0, 0,
         "element 1: \"type\" is a string (\"shooter\"), not an integer; read as 0"},
        {"number as text", integer(4), "<string>-2</string>", 4, -2,
         "element 1: \"check\" is a string (\"-2\"), not an integer; read as -2"},
        {"real check", integer(1), "<real>-1.75</real>", 1, -1,
         "element 1: \"check\" is a real (\"-1.75\"), not an integer; read as -1"},
        {"boolean type", "<true/>", integer(0), 1, 0,
         "element 1: \"type\" is a boolean (\"true\"), not an integer; read as 1"},
        {"dict check", integer(2), "<dict/>", 2, 0,
         "element 1: \"check\" is a dict (\"\"), not an integer; read as 0"},
    };
    // Only one of type and check is wrong in each case, which is why a single line is expected,
    // compared here in full.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MiniGameConfig> config = load(catalogue(entry("a.png", c.type, c.check)));
        ASSERT_NE(config, nullptr);
        ASSERT_EQ(config->getCount(), 1);
        EXPECT_EQ(config->getGameConfig(0)->type, c.readType);
        EXPECT_EQ(config->getGameConfig(0)->check, c.readCheck);
        ASSERT_THAT(logLines(), SizeIs(1));
        EXPECT_EQ(logLines()[0], std::string("minigames/minigames.xml: ") + c.logged);
    }
}

TEST_F(CatalogueTest, NoMoreThanTenEntriesAreKept) {
    std::string ten, twelve;
    for (int i = 1; i <= 12; ++i) {
        const std::string one = entry("g" + std::to_string(i) + ".png", integer(1), integer(0));
        if (i <= 10) {
            ten += one;
        }
        // The longer text ends up with 13 elements: g1 to g11, the empty dictionary, then g12.
        // Only real entries count towards the limit, so the line expected below says that 2 were
        // left out, not 3.
        twelve += one + (i == 11 ? "<dict/>\n" : "");  // an empty dictionary past the end changes nothing
    }
    std::unique_ptr<MiniGameConfig> config = load(catalogue(ten));
    ASSERT_NE(config, nullptr);
    // Exactly ten entries are within the limit, so nothing may be logged.
    EXPECT_EQ(config->getCount(), MiniGameConfig::kMaxEntries);
    EXPECT_THAT(logLines(), IsEmpty());

    config = load(catalogue(twelve));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCount(), MiniGameConfig::kMaxEntries);
    EXPECT_EQ(config->getGameConfig(9)->image, "g10.png");
    EXPECT_EQ(config->getGameConfig(10), nullptr);
    int handedOut = 0;
    // The cursor has to respect the limit too: ten calls hand out entries and the eleventh gives
    // null, which ends the loop.
    while (config->nextElement()) {
        ++handedOut;
    }
    EXPECT_EQ(handedOut, MiniGameConfig::kMaxEntries);
    EXPECT_THAT(logLines(),
                ::testing::ElementsAre(
                    "minigames/minigames.xml: the catalogue holds at most 10 entries; the last 2 left out"));
}

// The four scene ids all equal the type plus 103, but the sum alone is not the rule: type 3 would
// give 106 and type 0 would give 103, the id the chooser itself is opened with, and both must give
// kNoScene. The last case passes a scene id where a type belongs.
TEST(GameConfigTest, OnlyTheFourGamesHaveAScene) {
    const struct {
        int32_t type;
        int scene;
    } cases[] = {{1, 104},
                 {2, 105},
                 {4, 107},
                 {5, 108},
                 {3, GameConfig::kNoScene},
                 {0, GameConfig::kNoScene},
                 {6, GameConfig::kNoScene},
                 {-1, GameConfig::kNoScene},
                 {104, GameConfig::kNoScene}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameConfig::sceneIdForType(c.type), c.scene) << "type " << c.type;
    }
}

}  // namespace
