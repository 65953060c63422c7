// Sprite sheets into the sprite-frame cache, sprite sizes from their frames, frame animations from
// numbered frame names, and sheets that are broken in the ways a resource can be.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"

namespace ke {
namespace {

// Ends in a slash because file names are appended directly. The same string is the expected start
// of a frame's picture path further down.
const std::string kSheets = std::string(KE_SOURCE_DIR) + "/tests/engine/ui/fixtures/sheets/";

// Follows three frames through the same route: the cache entry by name, a sprite made from that
// name, and a scene file naming it. The size has to agree on the last two, so a change to how a
// frame reports its size shows up in both.
TEST(SpriteSheet, FramesLandInTheCacheWithTheirRectanglesAndSpritesTakeTheOriginalSize) {
    testing::Harness harness;
    ASSERT_TRUE(loadSpriteSheet(kSheets + "ui.plist"));
    // A broken frame does not fail the sheet: the load has returned true, the bad name is logged
    // and it stays out of the cache.
    EXPECT_TRUE(harness.log().contains("ui/half_written.png"));  // the one broken frame
    EXPECT_FALSE(SpriteFrameCache::get().hasSpriteFrame("ui/half_written.png"));

    // The rect is the area as stored in the picture, while spriteSize is what a sprite reports, so
    // the two differ for trimmed and turned frames.
    struct Case {
        const char* frame;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size spriteSize;
    };
    // The trimmed button covers 24x12 in the picture yet its sprite measures 26x16. The turned one
    // is stored 10 wide and 20 high, and its sprite measures 20x10.
    const Case cases[] = {
        {"ui/btn_equip.png", {0, 0, 24, 12}, false, {0, -1}, {26, 16}},  // trimmed: the original size counts
        {"ui/btn_turned.png", {24, 0, 10, 20}, true, {0, 0}, {20, 10}},  // stored turned: upright size
        {"minigames/mg4_enemy_2.png", {48, 0, 8, 8}, false, {0, 0}, {8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        SpriteFrame* frame = SpriteFrameCache::get().getSpriteFrameByName(c.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getPicture(), kSheets + "ui.png");
        EXPECT_EQ(frame->getRect(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffset(), c.offset);
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), c.spriteSize);
        // The same size when a scene file names the frame.
        Node* root = SceneFile::createNodeFromText(
            std::string("<scene><sprite name=\"s\" frame=\"") + c.frame + "\"/></scene>", "s.csb");
        // The scene holds a single sprite element, so the root that comes back is that sprite
        // itself.
        EXPECT_EQ(root->getContentSize(), c.spriteSize);
    }
}

TEST(SpriteSheet, LoadingASheetAgainCostsNothingAndKeepsTheFrames) {
    testing::Harness harness;
    ASSERT_TRUE(loadSpriteSheet(kSheets + "ui.plist"));
    // Kept as a pointer so the last check can tell the same frame object from an equal one built
    // by a second load.
    SpriteFrame* before = SpriteFrameCache::get().getSpriteFrameByName("ui/btn_equip.png");
    // The first load logged its broken frame; without this the empty-log check below would fail on
    // that old line.
    harness.log().clear();
    EXPECT_TRUE(loadSpriteSheet(kSheets + "ui.plist"));
    EXPECT_TRUE(harness.log().lines().empty());  // not even read: its broken frame goes unreported
    EXPECT_EQ(SpriteFrameCache::get().getSpriteFrameByName("ui/btn_equip.png"), before);
}

// Gives each test a scratch folder with a valid ui.png in it, so a sheet naming that picture can
// fail for its own fault and not for want of the picture.
class BrokenSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // A folder or picture left by an earlier run is accepted and overwritten.
        folder_ = std::filesystem::temp_directory_path() / ("ke_sheets_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(kSheets + "ui.png", folder_ / "ui.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller can load it.
        std::ofstream(folder_ / name) << text;
        return (folder_ / name).string();
    }

    std::filesystem::path folder_;
};

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A valid 4x4 frame, so a case using it fails over its picture alone. It is a bare key and value,
// and has to be put inside a dict.
const std::string kOneFrame =
    "<key>frames</key><dict><key>a.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</"
    "integer>"
    "<key>width</key><integer>4</integer><key>height</key><integer>4</integer></dict></dict>";

TEST_F(BrokenSheet, AddsNothingAndLogsOneLineNamingTheSheet) {
    struct Case {
        const char* name;
        std::string text;  // empty: the sheet file does not exist
        const char* fault;
    };
    // The last case breaks its three frames differently: a.png has text for x, b.png is a string
    // where a dict belongs, and c.png has width 0. With no frame left the sheet as a whole fails,
    // unlike ui.plist with its one bad frame.
    const Case cases[] = {
        {"missing sheet", "", "not found"},
        {"malformed", "<plist><dict><key>frames</key>", ""},
        {"array root", plist("<array/>"), "root is not a dict"},
        {"no frames",
         plist("<dict><key>metadata</key><dict><key>picture</key><string>ui.png</string></dict></dict>"),
         "no frames"},
        {"frames not a dict", plist("<dict><key>frames</key><array/></dict>"), "no frames"},
        {"no picture named", plist("<dict>" + kOneFrame + "</dict>"), "no metadata picture"},
        {"picture missing",
         plist("<dict><key>metadata</key><dict><key>picture</key><string>gone.png</string></dict>" +
               kOneFrame + "</dict>"),
         "gone.png not found"},
        {"every frame broken",
         plist("<dict><key>metadata</key><dict><key>picture</key><string>ui.png</string></dict>"
               "<key>frames</key><dict><key>a.png</key><dict><key>x</key><string>left</string></dict>"
               "<key>b.png</key><string>oops</string>"
               "<key>c.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
               "<key>width</key><integer>0</integer><key>height</key><integer>4</integer></dict></dict></"
               "dict>"),
         "left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since the line count and the first line checked below must come
        // from this sheet alone.
        testing::Harness harness;
        const std::string path = c.text.empty() ? (folder_ / "absent.plist").string()
                                                : write(std::string(c.name) + ".plist", c.text);
        EXPECT_FALSE(loadSpriteSheet(path));
        EXPECT_FALSE(SpriteFrameCache::get().hasSpriteFrame("a.png"));
        // A failed sheet must not count as loaded, or loading it again would be passed over like
        // the repeated load tested above.
        EXPECT_FALSE(SpriteFrameCache::get().isSheetLoaded(path));
        ASSERT_FALSE(harness.log().lines().empty());
        // Three bad frames may take more than one line to report, so this case is let off the
        // one-line rule; its first line must still name the sheet.
        if (std::string(c.name) != "every frame broken") {
            EXPECT_EQ(harness.log().lines().size(), 1u);
        }
        EXPECT_NE(harness.log().lines()[0].find(path), std::string::npos) << harness.log().lines()[0];
        EXPECT_TRUE(harness.log().contains(c.fault));
    }
}

TEST(FrameAnimation, NumberedFramesInOrderWithTheirDelay) {
    testing::Harness harness;
    ASSERT_TRUE(loadSpriteSheet(kSheets + "ui.plist"));
    // Both ends of the range count, so 1 to 3 gives three frames. The float divisor matters: 1 /
    // 12 in integers would be a delay of 0.
    Animation* walk = createFrameAnimation("minigames/mg4_enemy_%d.png", 1, 3, 1 / 12.0f);
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Frames are compared by pointer with the cache. Names start at 1 and the vector at 0,
        // hence i + 1.
        EXPECT_EQ(walk->getFrames()[i].get(), SpriteFrameCache::get().getSpriteFrameByName(
                                                  "minigames/mg4_enemy_" + std::to_string(i + 1) + ".png"));
    }
    EXPECT_FLOAT_EQ(walk->getDuration(), 3 / 12.0f);
    AnimationCache::get().addAnimation(walk, "walk");
    EXPECT_EQ(AnimationCache::get().getAnimation("walk"), walk);
    AnimationCache::get().removeAllAnimations();
    EXPECT_EQ(AnimationCache::get().getAnimation("walk"), nullptr);

    // Frames not loaded are skipped; so is the whole animation when none is.
    Animation* partial = createFrameAnimation("minigames/mg4_enemy_%d.png", 2, 5, 0.3f);
    ASSERT_NE(partial, nullptr);
    // The range 2 to 5 asks for four frames; 2 and 3 are in the sheet, 4 and 5 are not, which
    // leaves two.
    EXPECT_EQ(partial->getFrames().size(), 2u);
    EXPECT_TRUE(harness.log().contains("mg4_enemy_4.png"));
    EXPECT_EQ(createFrameAnimation("minigames/mg4_enemy_%d.png", 7, 9, 0.3f), nullptr);
}

// A pattern needs a single %d. The list has none at all, a different conversion, two of them, a %n
// before it, and %%d, which printf reads as a literal percent sign and a d.
TEST(FrameAnimation, PatternsThatCannotNameFramesAreRefused) {
    testing::Harness harness;
    ASSERT_TRUE(loadSpriteSheet(kSheets + "ui.plist"));
    for (const char* pattern :
         {"minigames/mg4_enemy_1.png", "mg_%s.png", "mg_%d_%d.png", "%n%d", "mg_%%d.png"}) {
        SCOPED_TRACE(pattern);
        harness.log().clear();
        EXPECT_EQ(createFrameAnimation(pattern, 1, 2, 0.1f), nullptr);
        // One line although the range holds two numbers: the pattern is refused as a whole, not
        // once per frame.
        EXPECT_EQ(harness.log().lines().size(), 1u);
    }
    // A range that runs backwards names no frames, so even a good pattern gives null.
    EXPECT_EQ(createFrameAnimation("minigames/mg4_enemy_%d.png", 3, 1, 0.1f), nullptr);
}

}  // namespace
}  // namespace ke
