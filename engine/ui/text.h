#pragma once
// Text labels: TrueType text measured with FreeType, and bitmap-font text.
//
// Both are widgets, so a touch-enabled label reports clicks like any widget (a "skip" text).
// A label's content size is its text's size: the widest line by the line height times the number
// of lines; setting the text resizes it. Text is UTF-8; a malformed sequence counts as one U+FFFD.
// A font that cannot be read logs one line when it is set and measures every text as size zero.
// A font file found once is not looked for on disk again until the resource root or the search
// paths change; one that is missing is looked for each time.
//
// Bitmap fonts are text files of our own, one record per line, "key=value" pairs after a word
// saying what the line holds (values may be quoted; unknown words and keys are skipped):
//
//     common lineHeight=36 base=29
//     page file="digits.png"         the glyph picture, relative to the font file's folder
//     char id=48 x=0 y=0 width=20 height=30 xoffset=0 yoffset=3 xadvance=22
//
// id is the Unicode code point; x, y, width, height its pixels in the picture (y down); xoffset and
// yoffset where the glyph's top-left sits from the pen position and the line's top; xadvance how
// far the pen moves. A character the font lacks takes no room (logged once per character and font).
#include <map>
#include <string>
#include <string_view>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/ui/widgets.h"

namespace ke {

enum class TextAlign { kLeft = -1, kCenter = 0, kRight = 1 };

// The size of text in a TrueType font at a size in points, from the font's own metrics (advances,
// kerning, line height). Zero for an empty text or a font that cannot be read.
Size measureText(std::string_view utf8, const std::string& fontFile, float fontSize);

class Label : public Widget {
  public:
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontFile, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float fontSize);
    float getFontSize() const { return fontSize_; }
    // How lines of different widths sit in the label's box.
    void setHorizontalAlignment(TextAlign align) { align_ = align; }
    TextAlign getHorizontalAlignment() const { return align_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    void resize();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 0;
    TextAlign align_ = TextAlign::kCenter;
};

struct BitmapGlyph {
    Rect rect;    // pixels in the font's picture, y down
    Vec2 offset;  // from the pen position and the line's top, y down
    float advance = 0;
};

// A parsed bitmap font, shared by every label that uses the file.
class BitmapFont : public Ref {
  public:
    // Cached by file name; null (and one log line naming the file and the fault) when the file is
    // missing, has no picture line or no characters.
    static BitmapFont* load(const std::string& fontFile);
    static void clearCache();
    // Reads a font from its text; source names it in log lines and anchors the picture path.
    static BitmapFont* parse(std::string_view text, const std::string& source);

    const std::string& getPicture() const { return picture_; }
    float getLineHeight() const { return lineHeight_; }
    // Null when the font lacks the character (logged once per character).
    const BitmapGlyph* glyph(char32_t codePoint) const;
    Size measure(std::string_view utf8) const;

  private:
    BitmapFont() = default;
    std::string source_;
    std::string picture_;
    float lineHeight_ = 0;
    std::map<char32_t, BitmapGlyph> glyphs_;
    mutable std::map<char32_t, bool> reportedMissing_;
};

class BitmapLabel : public Widget {
  public:
    static BitmapLabel* create();
    static BitmapLabel* create(const std::string& text, const std::string& fontFile);
    bool init() override;
    bool init(const std::string& text, const std::string& fontFile);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return fontFile_; }
    BitmapFont* getFont() const { return font_.get(); }
    void setHorizontalAlignment(TextAlign align) { align_ = align; }
    TextAlign getHorizontalAlignment() const { return align_; }

    // Draws each glyph as a piece of the font's picture.
    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    void resize();

    std::string text_;
    std::string fontFile_;
    RefPtr<BitmapFont> font_;
    TextAlign align_ = TextAlign::kCenter;
};

}  // namespace ke
