/*
 * Checks how text is measured and drawn, first with outline fonts and then with bitmap fonts.
 * Expected sizes come from the font's own metrics or from a small font description written out in
 * the test, and the labels are held to the same numbers. Drawing is checked by rendering a label
 * into a recording renderer and reading back the text or picture draws it collected. The log is
 * part of the result: good input leaves it empty, while a missing or broken font leaves a line
 * naming it. Search paths are shared state, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/testing/harness.h"
#include "engine/ui/text.h"
#include "test_widgets_support.h"

namespace ke {
namespace {

using testing::Harness;
using namespace widget_tests;

// Read from the system, so the font has to be installed at this path for the tests to pass.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(Text, MeasuresWithTheFontsOwnMetrics) {
    Harness harness;
    const Size m = measureText("M", kFont, 28);
    const Size i = measureText("i", kFont, 28);
    ASSERT_GT(m.width, 0);
    // A proportional font: a guess from the character count would make these equal.
    EXPECT_LT(i.width * 2, m.width);
    // Widths add up with nothing extra between equal letters, so four are exactly four times one.
    EXPECT_FLOAT_EQ(measureText("MMMM", kFont, 28).width, 4 * m.width);
    // The line height is the face's, the same for every text; lines stack.
    EXPECT_EQ(i.height, m.height);
    EXPECT_GT(m.height, 28);
    EXPECT_LT(m.height, 40);
    // A block is as wide as its widest line. Two i's are narrower than one M, as checked above, so
    // M sets the width and two lines set the height.
    EXPECT_EQ(measureText("M\nii", kFont, 28), Size(m.width, 2 * m.height));
    // Doubling the font size need not double the width exactly, so two points of difference are
    // allowed.
    EXPECT_NEAR(measureText("MMMM", kFont, 56).width, 2 * measureText("MMMM", kFont, 28).width, 2);
    EXPECT_TRUE(harness.log().lines().empty());
}

TEST(Text, DegenerateInputsMeasureZero) {
    Harness harness;
    // NaN has a row of its own because it compares false with everything: a plain size <= 0 check
    // would let it through.
    const std::pair<const char*, float> cases[] = {{"", 28}, {"A", 0}, {"A", -3}, {"A", std::nanf("")}};
    for (const auto& [text, size] : cases) {
        EXPECT_EQ(measureText(text, kFont, size), Size()) << '"' << text << "\" at " << size;
    }
}

TEST(Text, MalformedUtf8MeasuresAsReplacementCharacters) {
    Harness harness;
    // The UTF-8 bytes of U+FFFD, the replacement character. Its width is the unit in which the
    // broken strings below are measured.
    const float replacement = measureText("\xEF\xBF\xBD", kFont, 20).width;
    ASSERT_GT(replacement, 0);
    // The count equals the number of bytes in each row: a bad sequence is replaced byte by byte,
    // not once as a whole.
    const std::pair<const char*, int> cases[] = {
        {"\xFF", 1},              // never a UTF-8 byte
        {"\xE2\x82", 2},          // truncated three-byte sequence: each byte on its own
        {"\xC0\xAF", 2},          // overlong '/'
        {"\xED\xA0\x80", 3},      // a surrogate
        {"\xF4\x90\x80\x80", 4},  // past U+10FFFF
        {"\x80", 1},              // a lone continuation byte
    };
    for (const auto& [text, count] : cases) {
        EXPECT_FLOAT_EQ(measureText(text, kFont, 20).width, count * replacement)
            << ::testing::PrintToString(text);
    }
    // The counterpart to the broken rows: a well-formed two-byte sequence is one character and
    // takes no replacement.
    EXPECT_FLOAT_EQ(measureText("\xC3\xA9", kFont, 20).width, measureText("\u00e9", kFont, 20).width);
}

TEST(Label, SetStringResizesAndDrawsTheTextInItsBox) {
    Harness harness;
    Label* label = Label::create("10/10", kFont, 28);
    const Size full = label->getContentSize();
    EXPECT_EQ(full, measureText("10/10", kFont, 28));
    label->setString("9/10");
    EXPECT_LT(label->getContentSize().width, full.width);
    label->setFontSize(56);
    // The text is still the shorter "9/10", so the label can be wider than at the start only if
    // the new font size alone measured it again.
    EXPECT_GT(label->getContentSize().width, full.width);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());

    label->setString("1:00");
    label->setHorizontalAlignment(TextAlign::kRight);
    label->setColor({255, 0, 0});
    RecordingRenderer renderer;
    renderer.render(label);
    ASSERT_EQ(renderer.texts.size(), 1u);
    const TextDraw& draw = renderer.texts[0];
    EXPECT_EQ(draw.text, "1:00");
    EXPECT_EQ(draw.font, kFont);
    // The size set earlier is still in force; emptying the text did not reset it.
    EXPECT_EQ(draw.fontSize, 56);
    EXPECT_FALSE(draw.bitmapFont);
    EXPECT_EQ(draw.box, label->getContentSize());
    // The draw record holds the alignment as a number, and kRight is expected to arrive as 1.
    EXPECT_EQ(draw.hAlign, 1);
    EXPECT_EQ(draw.color, (Color3B{255, 0, 0}));
}

TEST(Label, AMissingFontLogsOnceAndMeasuresZero) {
    Harness harness;
    Label* label = Label::create("Loading...", "fonts/not_there.ttf", 28);
    // A missing font still gives a label, one of zero size, so callers get an object to work with.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    ASSERT_EQ(harness.log().lines().size(), 1u);
    EXPECT_TRUE(harness.log().contains("fonts/not_there.ttf"));
    label->setString("Loading... again");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(harness.log().lines().size(), 1u) << "changing the text says nothing new";

    TempFolder folder("ke_text_font");
    // This file exists but holds no font, so finding it is not enough: it has to end like the
    // missing one, with zero size and a line in the log.
    const std::string notAFont = folder.write("fake.ttf", "just words");
    harness.log().clear();
    EXPECT_EQ(Label::create("A", notAFont, 28)->getContentSize(), Size());
    EXPECT_TRUE(harness.log().contains("fake.ttf"));
}

// Reads the whole file unchanged, which binary mode ensures. A file that cannot be opened gives an
// empty string.
std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two folders hold different fonts under the same name, so the measured size tells which file a
// label really used.
TEST(Label, AFontNameIsLookedUpOnDiskAgainOnlyWhenTheSearchPathsChange) {
    Harness harness;
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    // Saved because the search paths outlive this test. The one ASSERT that can leave early comes
    // before they are changed, so the restore at the end is reached.
    const std::vector<std::string> searchPaths = Files::get().getSearchPaths();
    TempFolder sansFolder("ke_font_sans");
    TempFolder serifFolder("ke_font_serif");
    const std::string sansCopy = sansFolder.write("face.ttf", bytesOf(kFont));
    serifFolder.write("face.ttf", bytesOf(serif));
    const Size inSans = measureText("Kestrine", kFont, 28);
    const Size inSerif = measureText("Kestrine", serif, 28);
    // If both fonts measured alike, the checks below could not tell them apart.
    ASSERT_NE(inSans, inSerif);

    Files::get().setSearchPaths({sansFolder.path()});
    EXPECT_EQ(Label::create("Kestrine", "face.ttf", 28)->getContentSize(), inSans);
    // Found once, the name is not looked for again: the next label measures without the file.
    std::filesystem::remove(sansCopy);
    Label* label = Label::create("Kestrine", "face.ttf", 28);
    label->setString("Kestrine");
    EXPECT_EQ(label->getContentSize(), inSans);
    // Other search paths: the name is looked up afresh.
    Files::get().setSearchPaths({serifFolder.path()});
    // The text is the same as before; setting it again is enough for the label to take up the new
    // paths.
    label->setString("Kestrine");
    EXPECT_EQ(label->getContentSize(), inSerif);
    Files::get().setSearchPaths(searchPaths);
    // The first log line is read only when the check fails, which is when there is one.
    EXPECT_TRUE(harness.log().lines().empty()) << harness.log().lines()[0];
}

// Digits 10 points apart on 16-point lines, in a picture next to the font file.
const char* const kDigits =
    "info face=\"digits\" size=16\n"
    "common lineHeight=16 base=13\n"
    "page id=0 file=\"digits.png\"\n"
    "chars count=3\n"
    "char id=48 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0\n"
    "char id=49 x=8 y=0 width=6 height=12 xoffset=2 yoffset=2 xadvance=10 page=0\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\n";

TEST(BitmapLabel, MeasuresAndDrawsEachGlyphFromTheFontPicture) {
    Harness harness;
    TempFolder folder("ke_bitmap_font");
    const std::string file = folder.write("digits.fnt", kDigits);
    BitmapLabel* label = BitmapLabel::create("10", file);
    ASSERT_NE(label->getFont(), nullptr);
    // The page names its picture without a folder, and it is resolved against the folder of the
    // font file.
    EXPECT_EQ(label->getFont()->getPicture(), folder / "digits.png");
    // Two advances of 10 across and one line of 16 down; the glyphs' own widths of 6 and 8 do not
    // count.
    EXPECT_EQ(label->getContentSize(), Size(20, 16));
    label->setString("1 0\n0");
    // The first line is 10 + 5 + 10 = 25 wide with its space, the second 10. The wider one counts,
    // and two lines make 32.
    EXPECT_EQ(label->getContentSize(), Size(25, 32));

    label->setHorizontalAlignment(TextAlign::kRight);
    RecordingRenderer renderer;
    renderer.render(label);
    ASSERT_EQ(renderer.pictures.size(), 3u) << "the space draws nothing";
    EXPECT_EQ(renderer.pictures[0].sourceRect, Rect(8, 0, 6, 12));
    // The left edge is the xoffset of 2. Vertically the box counts from the bottom: 32 less the
    // yoffset of 2 less the height of 12 gives 18.
    EXPECT_EQ(renderer.pictures[0].destRect, Rect(2, 18, 6, 12));  // top line: top at 32, 2 down
    // The pen stands at 15 after the digit and the space, and this glyph's xoffset of 1 makes 16.
    EXPECT_EQ(renderer.pictures[1].destRect, Rect(16, 18, 8, 12));
    // This line is 10 wide in a box of 25, so it starts at 15, plus the xoffset 1. Its top is at
    // 16, and 16 - 2 - 12 = 2.
    EXPECT_EQ(renderer.pictures[2].destRect, Rect(16, 2, 8, 12));  // second line, right-aligned
    EXPECT_TRUE(harness.log().lines().empty());

    label->setString("1x1x");
    EXPECT_EQ(label->getContentSize(), Size(20, 16)) << "a character the font lacks takes no room";
    EXPECT_EQ(harness.log().lines().size(), 1u) << "and is reported once";
}

TEST(BitmapFont, BrokenFilesLogTheirFaultAndLoadNothing) {
    Harness harness;
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    // The pieces are one line each, so the line numbers in the faults follow from the order:
    // common is 1, page is 2, a character is 3.
    const std::string common = "common lineHeight=16\n";
    const std::string page = "page id=0 file=\"d.png\"\n";
    const std::string zero = "char id=48 x=0 y=0 width=8 height=12 xadvance=10\n";
    // The last row uses 1114112, which is 0x110000, the first number past the end of Unicode at
    // 0x10FFFF.
    const Case cases[] = {
        {"no picture", common + zero, "no page picture"},
        {"no characters", common + page, "no characters"},
        {"a number that is not one", common + page + "char id=48 x=zero y=0 width=8 height=12 xadvance=10\n",
         ":3: bad character record"},
        {"a missing advance", common + page + "char id=48 x=0 y=0 width=8 height=12\n", ":3: bad character"},
        {"a negative width", common + page + "char id=48 x=0 y=0 width=-8 height=12 xadvance=1\n", ":3:"},
        {"an unclosed quote", common + "page id=0 file=\"d.png\n" + zero, ":2: cannot read"},
        {"a code point past Unicode", common + page + "char id=1114112 x=0 y=0 width=1 height=1 xadvance=1\n",
         ":3:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness.log().clear();
        // The text is passed in directly; the path serves here as the name the log line has to
        // carry.
        EXPECT_EQ(BitmapFont::parse(c.text, "fonts/broken.fnt"), nullptr);
        // One line even where the bad record was the sole character: the font is not reported a
        // second time for having none.
        ASSERT_EQ(harness.log().lines().size(), 1u);
        EXPECT_TRUE(harness.log().contains("fonts/broken.fnt")) << harness.log().lines()[0];
        EXPECT_TRUE(harness.log().contains(c.fault)) << harness.log().lines()[0];
    }

    harness.log().clear();
    // As with the outline fonts, a missing file still gives a label. It measures zero and draws no
    // pictures.
    BitmapLabel* label = BitmapLabel::create("12", "fonts/none.fnt");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_TRUE(harness.log().contains("fonts/none.fnt"));
    RecordingRenderer renderer;
    renderer.render(label);
    EXPECT_TRUE(renderer.pictures.empty());
}

}  // namespace
}  // namespace ke
