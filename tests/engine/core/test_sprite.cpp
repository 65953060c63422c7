/*
 * Checks where sprites, colour layers and animations get their sizes and frames from, and what
 * they hand to the renderer. The picture tests write hand-built PNG and JPEG headers, with no
 * pixel data behind them, into a temporary folder and read them back through PictureInfo::sizeOf
 * and Sprite::create. The other tests put frames into the caches or visit a small node tree with a
 * RecordingRenderer and compare the recorded draws. The tests work under a Harness whose log shows
 * the failures, so it is renewed or cleared before lines are counted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace ke {
namespace {

using testing::Harness;
namespace fs = std::filesystem;

using testing::RecordingRenderer;

// Gives the 33 bytes a PNG opens with: the signature, then an IHDR chunk whose length field, 13,
// covers width, height and the five one-byte fields after them. Tests that damage the result rely
// on the offsets: signature at 0, chunk name at 12, width at 16, height at 20.
std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const uint32_t v : {width, height}) {
        // High byte first, as PNG stores its numbers: 300 is 0x0000012C and goes out as 00 00 01
        // 2C.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    }
    // bit depth, colour type, compression, filter, interlace, then a CRC nobody checks for a size
    for (const uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) {
        bytes.push_back(b);
    }
    return bytes;
}

class PictureFiles : public ::testing::Test {
  protected:
    // The view carries its length, so the zero bytes inside a header do not end the content early.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return folder_.write(name,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    testing::TempFolder folder_{"ke-sprite"};
    // Has to stay below folder_: members are initialised in the order they are declared, and this
    // one is initialised from it.
    const fs::path& dir_ = folder_.path();
};

TEST_F(PictureFiles, APictureSizesItsSpriteFromThePngHeader) {
    Harness h;
    const std::string path = write("gun.png", pngHeader(300, 200));
    Size size;
    ASSERT_TRUE(PictureInfo::sizeOf(path, &size));
    EXPECT_EQ(size, Size(300, 200));
    Sprite* sprite = Sprite::create(path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(300, 200));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // A sprite made straight from a file still has a frame, and that frame's picture is the path
    // itself.
    EXPECT_EQ(sprite->getSpriteFrame()->getPicture(), path);
    EXPECT_TRUE(h.log().lines().empty());
}

TEST_F(PictureFiles, ABrokenOrMissingPictureIsOneLineNamingItAndNoSprite) {
    std::vector<uint8_t> noIhdr = pngHeader(4, 4);
    noIhdr[12] = 'X';
    std::vector<uint8_t> notPng = pngHeader(4, 4);
    // Offset 1 is the P of the signature, so the file is refused as a PNG although a good header
    // follows.
    notPng[1] = 'J';
    // A case with create false is left unwritten, so its path leads nowhere. The two size cases
    // have a sound header around an unusable number: a width of 0, and 0x80000000, which is
    // 2147483648 and one more than a signed 32-bit integer holds.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool create;
    } cases[] = {
        {"missing.png", {}, false},
        {"short.png", {0x89, 'P', 'N', 'G'}, true},
        {"fake.png", notPng, true},
        {"noheader.png", noIhdr, true},
        {"empty_size.png", pngHeader(0, 16), true},
        {"huge.png", pngHeader(0x80000000u, 16), true},
    };
    for (const auto& c : cases) {
        // A harness for each case keeps the line count below to this case's two attempts.
        Harness h;
        const std::string path = c.create ? write(c.name, c.bytes) : (dir_ / c.name).string();
        // A size no case could yield, so the check after the call shows that a failed read leaves
        // the caller's value alone.
        Size size{7, 7};
        EXPECT_FALSE(PictureInfo::sizeOf(path, &size)) << c.name;
        EXPECT_EQ(size, Size(7, 7)) << c.name;
        EXPECT_EQ(Sprite::create(path), nullptr) << c.name;
        ASSERT_EQ(h.log().lines().size(), 2u) << c.name;  // one per attempt
        EXPECT_TRUE(h.log().contains(c.name)) << h.log().lines()[0];
    }
}

// A JPEG's opening as far as its size goes: the start of the picture, the given segments, and a
// start-of-frame segment of kind frame (C0 baseline, C2 progressive) with height and width.
std::vector<uint8_t> jpegHeader(uint16_t width, uint16_t height, uint8_t frame = 0xC0,
                                const std::vector<uint8_t>& before = {}) {
    // The start, then an APP0 segment of 16 bytes, as most encoders write first.
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                                  0,    1,    1,    0,    0,    1,    0,   1,   0,   0};
    // Extra segments land at offset 20, right behind the 2 bytes of the start and the 18 of APP0
    // (its marker and a length of 16).
    for (const uint8_t b : before) {
        bytes.push_back(b);
    }
    // Height comes before width in a frame header. The length says 0x11, 17 bytes, which would
    // take in 3 bytes for each of 3 components; those 9 are left out, so a reader may not need
    // them to find the size. Each element is a uint8_t because the braced list needs a single
    // element type.
    for (const uint8_t b : {uint8_t{0xFF}, frame, uint8_t{0x00}, uint8_t{0x11}, uint8_t{8},
                            static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), uint8_t{3}}) {
        bytes.push_back(b);
    }
    return bytes;
}

TEST_F(PictureFiles, AJpegSizesItsSpriteFromItsFrameHeaderWhereverThatComes) {
    // A quantisation table (DB) and a Huffman table (C4, which is no frame) before the frame, and a
    // fill byte before a marker: the size is still found.
    const std::vector<uint8_t> tables = {0xFF, 0xDB, 0x00, 0x04, 0x01, 0x02,
                                         0xFF, 0xFF, 0xC4, 0x00, 0x03, 0x00};
    // The third case has to step over both tables by their lengths: 4 covers the length field and
    // 2 bytes, 3 covers it and 1 byte. Its 33 by 4000 would also show up a swap of width and
    // height.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"bench.jpg", jpegHeader(1024, 768)},
        {"progressive.jpg", jpegHeader(640, 480, 0xC2)},
        {"tables.jpg", jpegHeader(33, 4000, 0xC0, tables)},
    };
    // Matched to cases by index, so the two lists must keep the same order and length.
    const Size sizes[] = {{1024, 768}, {640, 480}, {33, 4000}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Harness h;
        const std::string path = write(cases[i].name, cases[i].bytes);
        Size size;
        ASSERT_TRUE(PictureInfo::sizeOf(path, &size)) << cases[i].name;
        EXPECT_EQ(size, sizes[i]) << cases[i].name;
        Sprite* sprite = Sprite::create(path);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), sizes[i]);
        EXPECT_TRUE(h.log().lines().empty()) << cases[i].name;
    }
}

TEST_F(PictureFiles, AJpegWithoutAReadableFrameHeaderIsOneLineNamingIt) {
    std::vector<uint8_t> cut = jpegHeader(64, 48);
    // Takes off the last 5 bytes, which are height, width and the component count; the marker,
    // length and sample depth remain.
    cut.resize(cut.size() - 5);
    std::vector<uint8_t> dataFirst = jpegHeader(64, 48);
    dataFirst.insert(dataFirst.begin() + 20, {0xFF, 0xDA, 0x00, 0x02});  // picture data before any frame
    // A segment's length counts its own two bytes, so 1 is too small and gives no place to go on
    // from.
    std::vector<uint8_t> badLength = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01};
    // In not_a_marker.jpg the APP0 length of 4 leads to 0x12, where a marker's 0xFF has to stand.
    // The file only_start.jpg ends between a marker's 0xFF and its code.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut.jpg", cut},
        {"data_first.jpg", dataFirst},
        {"bad_length.jpg", badLength},
        {"only_start.jpg", {0xFF, 0xD8, 0xFF}},
        {"zero_size.jpg", jpegHeader(0, 48)},
        {"not_a_marker.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0x12, 0x34}},
    };
    for (const auto& c : cases) {
        Harness h;
        const std::string path = write(c.name, c.bytes);
        Size size{7, 7};
        EXPECT_FALSE(PictureInfo::sizeOf(path, &size)) << c.name;
        EXPECT_EQ(size, Size(7, 7)) << c.name;
        // One line here, not two as for the PNG cases, because Sprite::create is not tried.
        ASSERT_EQ(h.log().lines().size(), 1u) << c.name;
        EXPECT_TRUE(h.log().contains(c.name)) << h.log().lines()[0];
    }
}

TEST(Sprite, FramesGiveTheSpriteTheirOriginalSize) {
    Harness h;
    SpriteFrameCache& cache = SpriteFrameCache::get();
    // The stored rectangle is 30 by 40, but the sprite must report the untrimmed 50 by 60.
    cache.addSpriteFrame(SpriteFrame::create("ui.png", {0, 0, 30, 40}, false, {}, {50, 60}), "ui/btn.png");
    cache.addSpriteFrame(SpriteFrame::create("ui.png", {30, 0, 40, 20}, true), "ui/turned.png");

    Sprite* sprite = Sprite::createWithSpriteFrameName("ui/btn.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(50, 60));
    sprite->setSpriteFrame("ui/turned.png");  // stored turned: 20 wide, 40 high on screen
    EXPECT_EQ(sprite->getContentSize(), Size(20, 40));

    h.log().clear();
    // An unknown name leaves the current frame in place and costs one log line.
    sprite->setSpriteFrame("ui/none.png");
    EXPECT_EQ(sprite->getSpriteFrame(), cache.getSpriteFrameByName("ui/turned.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("ui/none.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    // One line for each of the three failures since the log was cleared: the frame change, the
    // creation by name and the null frame.
    EXPECT_EQ(h.log().lines().size(), 3u);
    EXPECT_TRUE(h.log().contains("ui/none.png"));

    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
}

TEST(Sprite, DrawsItsTrimmedFrameWhereTheUntrimmedOneWouldBe) {
    Harness h;
    Node* parent = Node::create();
    parent->setOpacity(128);
    Sprite* sprite = Sprite::createWithSpriteFrame(
        SpriteFrame::create("sheet.png", {10, 20, 30, 40}, false, {5, -2}, {50, 60}));
    sprite->setPosition(100, 100);
    sprite->setFlippedX(true);
    sprite->setColor({255, 0, 0});
    parent->addChild(sprite);
    Sprite* empty = Sprite::create();
    parent->addChild(empty);

    RecordingRenderer renderer;
    parent->visit(renderer, AffineTransform::identity(), 255);
    // Two sprites were visited but the one without a frame draws nothing.
    ASSERT_EQ(renderer.pictures.size(), 1u);
    const PictureDraw& d = renderer.pictures[0];
    EXPECT_EQ(d.picture, "sheet.png");
    EXPECT_EQ(d.sourceRect, Rect(10, 20, 30, 40));
    // Across, (50 - 30) / 2 + 5 = 15; down, (60 - 40) / 2 - 2 = 8. The flip is passed on as a flag
    // and does not mirror this rectangle, which would put x at 5.
    EXPECT_EQ(d.destRect, Rect(15, 8, 30, 40));  // centred in 50x60, moved by the offset
    EXPECT_TRUE(d.flippedX);
    EXPECT_EQ(d.color, (Color3B{255, 0, 0}));
    EXPECT_EQ(d.opacity, 128);
    EXPECT_EQ(d.world.apply({25, 30}), Vec2(100, 100));  // the centre sits on the position

    // A sprite given another size stretches its frame over it.
    sprite->setContentSize({100, 120});
    renderer.pictures.clear();
    parent->visit(renderer, AffineTransform::identity(), 255);
    // The size doubles from 50x60 to 100x120, so the place within it doubles as well as the
    // extent: 15, 8, 30, 40 become 30, 16, 60, 80.
    EXPECT_EQ(renderer.pictures.at(0).destRect, Rect(30, 16, 60, 80));
}

TEST(LayerColor, PaintsItsContentSizeInItsColourAtItsDisplayedOpacity) {
    Harness h;
    Node* parent = Node::create();
    parent->setOpacity(128);
    LayerColor* layer = LayerColor::create({10, 20, 30, 255}, 200, 100);
    layer->setPosition(5, 6);
    parent->addChild(layer);
    LayerColor* full = LayerColor::create({0, 0, 0, 128});
    // A layer created without a size gets 1024 by 768 under the harness.
    EXPECT_EQ(full->getContentSize(), Size(1024, 768));
    parent->addChild(full);

    RecordingRenderer renderer;
    parent->visit(renderer, AffineTransform::identity(), 255);
    ASSERT_EQ(renderer.rects.size(), 2u);
    EXPECT_EQ(renderer.rects[0].local, Rect(0, 0, 200, 100));
    EXPECT_EQ(renderer.rects[0].color, (Color4B{10, 20, 30, 128}));
    EXPECT_EQ(renderer.rects[0].world.apply({0, 0}), Vec2(5, 6));
    // The layer's own alpha and the parent's opacity multiply: 128 * 128 / 255 is 64.25, held as
    // 64.
    EXPECT_EQ(renderer.rects[1].color, (Color4B{0, 0, 0, 64}));
}

TEST(Animation, FramesByNameSkipTheMissingAndTheCacheSharesThem) {
    Harness h;
    SpriteFrameCache& frames = SpriteFrameCache::get();
    for (const char* name : {"enemy_1.png", "enemy_2.png"}) {
        frames.addSpriteFrame(SpriteFrame::create("enemies.png", {0, 0, 8, 8}), name);
    }
    h.log().clear();
    Animation* walk = Animation::createWithFrameNames({"enemy_1.png", "enemy_9.png", "enemy_2.png"}, 0.1f, 2);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->getFrames().size(), 2u);
    EXPECT_EQ(walk->getFrames()[1].get(), frames.getSpriteFrameByName("enemy_2.png"));
    // Two frames of 0.1 s: neither the missing name nor the 2 loops count towards the duration.
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.2f);
    EXPECT_EQ(walk->getLoops(), 2);
    EXPECT_EQ(h.log().lines().size(), 1u);
    EXPECT_TRUE(h.log().contains("enemy_9.png"));

    EXPECT_EQ(Animation::createWithFrameNames({"nothing.png"}, 0.1f), nullptr);

    // Has to come before the drain, since walk is a plain pointer and needs an owner to outlive
    // the pool's release.
    AnimationCache::get().addAnimation(walk, "walk");
    AutoreleasePool::get().drain();  // the cache holds it
    EXPECT_EQ(AnimationCache::get().getAnimation("walk"), walk);
    EXPECT_EQ(walk->getFrames().size(), 2u);
    AnimationCache::get().removeAnimation("walk");
    EXPECT_EQ(AnimationCache::get().getAnimation("walk"), nullptr);

    EXPECT_FALSE(frames.isSheetLoaded("enemies.plist"));
    frames.markSheetLoaded("enemies.plist");
    EXPECT_TRUE(frames.isSheetLoaded("enemies.plist"));
    // Drops the sheet marks together with the frames, so a sheet is not taken for loaded once its
    // frames are gone.
    frames.removeAllSpriteFrames();
    EXPECT_FALSE(frames.isSheetLoaded("enemies.plist"));
    EXPECT_FALSE(frames.hasSpriteFrame("enemy_1.png"));
}

}  // namespace
}  // namespace ke
