/*
 * Turns UTF-8 text into content sizes and draw calls for two kinds of label. Both kinds cut text
 * with splitLines() and read it with nextCodePoint(), which eats the line view from the front. A
 * Label measures through the one shared Fonts object, which keeps FreeType faces and glyph
 * advances, and hands its whole text to the renderer. A BitmapLabel holds a BitmapFont parsed from
 * a record file and cached by name, and sends one picture piece per visible glyph. Setters store
 * the new value first and then call resize(), because the content size is computed from the stored
 * fields and draw() lays text out in that box.
 */
#include "engine/ui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/renderer.h"

namespace ke {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point from the front of s and drops it; a malformed or truncated sequence,
// an overlong form, a surrogate or a value past U+10FFFF gives U+FFFD and drops one byte.
char32_t nextCodePoint(std::string_view& s) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and pass
    // the test for values below 0x80.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The view must not be empty, since the first byte is read unchecked; callers loop while the
    // line has bytes left.
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        s.remove_prefix(1);
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // For the bytes C3 A9 the lead leaves value 0x03; the loop below then makes (0x03 << 6) |
        // 0x29 = 0xE9. The minimum is the smallest value that needs this many bytes.
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    }
    // A stray continuation byte or a lead of 0xF8 and above matched no branch and left length at
    // 0. The size test comes before the loop, so a sequence cut off by the end of the view is not
    // read past it.
    bool valid = length != 0 && s.size() >= length;
    for (size_t i = 1; valid && i < length; ++i) {
        valid = (byte(i) & 0xC0) == 0x80;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // C0 80 decodes to 0, which is below the two-byte minimum of 0x80, so the overlong form is
    // refused here.
    if (!valid || value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        // Dropping a single byte lets decoding resume at the very next one: in C3 41 the C3
        // becomes U+FFFD and the 41 still comes out as 'A'.
        s.remove_prefix(1);
        return kReplacement;
    }
    s.remove_prefix(length);
    return value;
}

// The result holds views into text, so the text must outlive them. There is at least one line: an
// empty text gives one empty line, and "a\n" gives "a" and an empty line, which counts towards the
// height. A '\r' stays in its line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The loop runs one index past the last character so that the final line, which has no
        // '\n' after it, is pushed too; the size test must come first to keep text[i] in range.
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// --- TrueType faces, shared by every label

class Fonts {
  public:
    static Fonts& get() {
        // Built on first use, so FreeType starts when the first text is measured or the first font
        // is checked.
        static Fonts fonts;
        return fonts;
    }

    // A copy would hold the same FreeType handles and release them a second time.
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    // Faces go before the library that owns them. The byte buffers are members, destroyed after
    // this body, so they still exist while FT_Done_Face runs.
    ~Fonts() {
        for (auto& [path, face] : faces_) {
            if (face.face) {
                FT_Done_Face(face.face);
            }
        }
        if (library_) {
            FT_Done_FreeType(library_);
        }
    }

    // Whether the font can be read. A font that failed before logs again here, so that every
    // label given it says so once.
    bool check(const std::string& fontFile) {
        bool firstLook = false;
        const Face* face = find(fontFile, &firstLook);
        // On a first look find() has already logged what went wrong, so a second line is held
        // back. A null face means an empty name or no FreeType, and neither is logged here.
        if (face && !face->face && !firstLook) {
            log("font '%s': cannot be read; its text measures zero", fontFile.c_str());
        }
        return face && face->face;
    }

    Size measure(std::string_view text, const std::string& fontFile, float fontSize) {
        // Written as !(fontSize > 0) so that NaN is caught as well as zero and negative sizes.
        if (text.empty() || !(fontSize > 0) || !std::isfinite(fontSize)) {
            return {};
        }
        Face* face = find(fontFile);
        if (!face || !face->face) {
            return {};
        }
        // FreeType sizes are in 64ths of a point: 12.5 becomes 800. The cap of 4096 gives at most
        // 262144, which fits the upper half of the key built in advance(). A tiny size that rounds
        // to 0 is turned away below.
        const FT_F26Dot6 size26 = static_cast<FT_F26Dot6>(std::lround(std::min(fontSize, 4096.0f) * 64));
        // At 72 dpi one point is one pixel, so the metrics read below are already in points. The
        // size is set on every call because the face is shared and may have been left at another
        // label's size.
        if (size26 <= 0 || FT_Set_Char_Size(face->face, 0, size26, 72, 72) != 0) {
            return {};
        }
        const float lineHeight = static_cast<float>(face->face->size->metrics.height) / 64.0f;
        const bool kerning = FT_HAS_KERNING(face->face);
        float widest = 0;
        const std::vector<std::string_view> lines = splitLines(text);
        for (std::string_view line : lines) {
            float pen = 0;
            // Zero means there is no left neighbour, so the first glyph of a line is not kerned.
            // It is also the index FreeType gives for a character the font lacks; such a character
            // takes part in no kerning pair but still adds the advance of glyph 0.
            FT_UInt previous = 0;
            while (!line.empty()) {
                const FT_UInt glyph = FT_Get_Char_Index(face->face, nextCodePoint(line));
                if (kerning && previous && glyph) {
                    FT_Vector delta{};
                    if (FT_Get_Kerning(face->face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0) {
                        pen += static_cast<float>(delta.x) / 64.0f;
                    }
                }
                pen += advance(*face, size26, glyph);
                previous = glyph;
            }
            widest = std::max(widest, pen);
        }
        // Empty lines count in the height, so "a\n" is two lines high.
        return {widest, lineHeight * static_cast<float>(lines.size())};
    }

  private:
    struct Face {
        std::vector<uint8_t> bytes;                    // FreeType reads the face from here while it lives
        FT_Face face = nullptr;                        // null: the file could not be read as a font
        std::unordered_map<uint64_t, float> advances;  // (size, glyph) -> points
    };

    // When FreeType fails to start, library_ stays null; find() then returns null for every name
    // and measure() gives zero sizes.
    Fonts() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            log("text: FreeType could not start; every text measures zero");
        }
    }

    // The face of a font file, read on first use; null when the file is missing.
    Face* find(const std::string& fontFile, bool* firstLook = nullptr) {
        if (!library_ || fontFile.empty()) {
            return nullptr;
        }
        // Every label comes here when it is made and each time its text changes; a name found
        // before is not looked up on disk again while the root and the search paths stay the same.
        const Files& files = Files::get();
        // Under a new root or search path the same name may lead to another file, so the name
        // lookups are dropped. The faces themselves stay, since those that were found are keyed by
        // full path and can be reused without reading the file again.
        if (files.getRoot() != root_ || files.getSearchPaths() != searchPaths_) {
            found_.clear();
            root_ = files.getRoot();
            searchPaths_ = files.getSearchPaths();
        }
        if (auto it = found_.find(fontFile); it != found_.end()) {
            return it->second;
        }
        const std::string path = files.resolve(fontFile);
        // Two names that resolve to one path share one face. A missing font gets an entry under
        // its own name; if the file turns up later, its path makes a fresh entry, which is then
        // read.
        const auto [slot, fresh] = faces_.try_emplace(path.empty() ? fontFile : path);
        Face& entry = slot->second;
        if (!path.empty()) {
            found_.emplace(fontFile, &entry);  // a missing font is looked for again next time
        }
        // An entry that failed earlier also comes back here with a null face, and its file is not
        // read again.
        if (!fresh) {
            return &entry;
        }
        if (firstLook) {
            *firstLook = true;  // whatever goes wrong below logs its own line
        }
        std::optional<std::vector<uint8_t>> bytes = Files::get().readBytes(fontFile);  // logs when missing
        if (!bytes) {
            return &entry;
        }
        // The bytes must be in the entry before the face is opened: FreeType keeps a pointer into
        // this buffer instead of copying it, so the vector must not change while the face lives.
        entry.bytes = std::move(*bytes);
        const FT_Error error = FT_New_Memory_Face(library_, entry.bytes.data(),
                                                  static_cast<FT_Long>(entry.bytes.size()), 0, &entry.face);
        if (error != 0) {
            entry.face = nullptr;
            log("font '%s': not a font FreeType can read (error %d)", fontFile.c_str(), error);
        }
        return &entry;
    }

    // The face must already be set to size26, as measure() does before its loop: FT_Load_Glyph
    // works at the face's current size, and size26 only labels the cached result.
    float advance(Face& face, FT_F26Dot6 size26, FT_UInt glyph) {
        // Size in the upper 32 bits, glyph index in the lower: glyph 5 at 12 points is (768 << 32)
        // | 5.
        const uint64_t key = (static_cast<uint64_t>(size26) << 32) | glyph;
        if (auto it = face.advances.find(key); it != face.advances.end()) {
            return it->second;
        }
        float points = 0;
        if (FT_Load_Glyph(face.face, glyph, FT_LOAD_DEFAULT) == 0) {
            points = static_cast<float>(face.face->glyph->advance.x) / 64.0f;
        }
        // A glyph that failed to load is cached as 0 too, so it is not tried again at this size.
        face.advances.emplace(key, points);
        return points;
    }

    FT_Library library_ = nullptr;
    std::unordered_map<std::string, Face> faces_;  // by full path (by name when not found)
    // Font names resolved under root_ and searchPaths_ (elements of faces_ keep their addresses).
    std::unordered_map<std::string, Face*> found_;
    std::string root_;
    std::vector<std::string> searchPaths_;
};

// --- bitmap-font files

struct Record {
    // The kind, keys and values are views into the parsed text and are valid only as long as it
    // is.
    std::string_view kind;
    std::vector<std::pair<std::string_view, std::string_view>> values;

    // When a key is repeated on a line, its first value wins.
    std::optional<std::string_view> get(std::string_view key) const {
        for (const auto& [k, v] : values) {
            if (k == key) {
                return v;
            }
        }
        return std::nullopt;
    }
};

// "kind key=value key="quoted value" ..."; false for a line it cannot split.
bool splitRecord(std::string_view line, Record* record) {
    // '\r' counts as space so that files with CRLF line ends parse; splitLines() cuts at '\n'
    // alone.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t i = 0;
    const auto skipSpace = [&] {
        while (i < line.size() && space(line[i])) ++i;
    };
    skipSpace();
    const size_t kindStart = i;
    while (i < line.size() && !space(line[i])) ++i;
    // A blank line gives an empty kind and no values and still succeeds; parse() then passes over
    // it.
    record->kind = line.substr(kindStart, i - kindStart);
    while (true) {
        skipSpace();
        if (i >= line.size()) {
            return true;
        }
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && !space(line[i])) ++i;
        // The '=' must follow the key directly: a bare word or "x =3" fails the line, because the
        // key scan stops at the space.
        if (i >= line.size() || line[i] != '=') {
            return false;
        }
        const std::string_view key = line.substr(keyStart, i - keyStart);
        ++i;
        std::string_view value;
        // Quotes let a value hold spaces: file="my digits.png" gives my digits.png. There is no
        // escape, so the next quote ends the value.
        if (i < line.size() && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t valueStart = i;
            while (i < line.size() && !space(line[i])) ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        record->values.emplace_back(key, value);
    }
}

// An absent key gives 0 when it is optional and nothing when it is required. A key that is present
// but malformed gives nothing in both cases, so a bad xoffset still fails the record.
std::optional<float> number(const Record& record, std::string_view key, bool required) {
    const std::optional<std::string_view> text = record.get(key);
    if (!text) {
        return required ? std::nullopt : std::optional<float>(0.0f);
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The number must use up the whole value, so "12px" is refused. from_chars also accepts "inf"
    // and "nan", hence the finite test.
    if (error != std::errc() || end != text->data() + text->size() || text->empty() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Each entry holds a reference, so a loaded font lives at least until clearCache().
std::map<std::string, RefPtr<BitmapFont>>& bitmapFonts() {
    static std::map<std::string, RefPtr<BitmapFont>> fonts;
    return fonts;
}

float alignedStart(TextAlign align, float boxWidth, float lineWidth) {
    switch (align) {
        case TextAlign::kLeft:
            return 0;
        case TextAlign::kRight:
            return boxWidth - lineWidth;
        case TextAlign::kCenter:
            break;
    }
    return (boxWidth - lineWidth) / 2;
}

}  // namespace

Size measureText(std::string_view utf8, const std::string& fontFile, float fontSize) {
    return Fonts::get().measure(utf8, fontFile, fontSize);
}

// --- Label

Label* Label::create() {
    return makeAutoreleased<Label>();
}

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    return makeAutoreleased<Label>(text, fontFile, fontSize);
}

bool Label::init() {
    return Widget::init();
}

bool Label::init(const std::string& text, const std::string& fontFile, float fontSize) {
    if (!init()) {
        return false;
    }
    // Text and size are stored before setFontFile(), which ends in resize() and measures with all
    // three fields.
    text_ = text;
    fontSize_ = fontSize;
    setFontFile(fontFile);
    return true;
}

void Label::setString(const std::string& text) {
    text_ = text;
    resize();
}

void Label::setFontFile(const std::string& fontFile) {
    fontFile_ = fontFile;
    // The result is not used; the call is made for its log line, and resize() below copes with a
    // font that has no face.
    Fonts::get().check(fontFile);
    resize();
}

void Label::setFontSize(float fontSize) {
    fontSize_ = fontSize;
    resize();
}

void Label::resize() {
    setContentSize(measureText(text_, fontFile_, fontSize_));
}

void Label::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (text_.empty()) {
        return;
    }
    TextDraw draw;
    draw.text = text_;
    draw.font = fontFile_;
    draw.fontSize = fontSize_;
    draw.box = getContentSize();
    // The enum's numeric values (-1, 0, 1) are what the renderer receives, so renumbering
    // TextAlign changes what is drawn.
    draw.hAlign = static_cast<int>(align_);
    draw.world = world;
    draw.color = getColor();
    draw.opacity = opacity;
    renderer.drawText(draw);
}

// --- BitmapFont

BitmapFont* BitmapFont::load(const std::string& fontFile) {
    auto& fonts = bitmapFonts();
    if (auto it = fonts.find(fontFile); it != fonts.end()) {
        return it->second.get();
    }
    const std::optional<std::string> text = Files::get().readText(fontFile);  // logs when missing
    if (!text) {
        return nullptr;
    }
    BitmapFont* font = parse(*text, fontFile);
    // Only a parsed font is cached, so a failed file is read and logged again on the next call.
    // The cache takes its own reference, since parse() returns an autoreleased object.
    if (font) {
        fonts.emplace(fontFile, font);
    }
    return font;
}

// Labels keep their own reference and go on using the old font; a later load() of the same name
// reads the file again and makes a separate object.
void BitmapFont::clearCache() {
    bitmapFonts().clear();
}

BitmapFont* BitmapFont::parse(std::string_view text, const std::string& source) {
    // The smart pointer takes over the reference from new, so each early return below frees the
    // half-built font.
    RefPtr<BitmapFont> font = RefPtr<BitmapFont>::adopt(new BitmapFont());
    font->source_ = source;
    std::string pageFile;
    int lineNumber = 0;
    for (std::string_view line : splitLines(text)) {
        ++lineNumber;
        Record record;
        if (!splitRecord(line, &record)) {
            log("bitmap font %s:%d: cannot read the line", source.c_str(), lineNumber);
            return nullptr;
        }
        if (record.kind == "common") {
            const std::optional<float> height = number(record, "lineHeight", true);
            if (!height || *height < 0) {
                log("bitmap font %s:%d: bad lineHeight", source.c_str(), lineNumber);
                return nullptr;
            }
            font->lineHeight_ = *height;
        } else if (record.kind == "page") {
            const std::optional<std::string_view> file = record.get("file");
            const std::optional<float> id = number(record, "id", false);
            if (!file || file->empty() || !id) {
                log("bitmap font %s:%d: a page needs a file", source.c_str(), lineNumber);
                return nullptr;
            }
            // A page without an id counts as page 0, the one whose picture is used; pages with
            // other ids are checked and then passed over.
            if (*id == 0) {
                pageFile = *file;
            }
        } else if (record.kind == "char") {
            const std::optional<float> id = number(record, "id", true);
            const std::optional<float> x = number(record, "x", true), y = number(record, "y", true);
            const std::optional<float> w = number(record, "width", true), h = number(record, "height", true);
            const std::optional<float> ox = number(record, "xoffset", false);
            const std::optional<float> oy = number(record, "yoffset", false);
            const std::optional<float> advance = number(record, "xadvance", true);
            const std::optional<float> page = number(record, "page", false);
            // The range test on id must come before the cast below, as converting an out-of-range
            // float to an integer is undefined. Code points up to 0x10FFFF are exact in a float.
            if (!id || !x || !y || !w || !h || !ox || !oy || !advance || !page || *id < 0 || *id > 0x10FFFF ||
                *w < 0 || *h < 0) {
                log("bitmap font %s:%d: bad character record", source.c_str(), lineNumber);
                return nullptr;
            }
            if (*page != 0) {
                continue;  // one picture per font
            }
            font->glyphs_[static_cast<char32_t>(*id)] = BitmapGlyph{{*x, *y, *w, *h}, {*ox, *oy}, *advance};
        }
    }
    // Checked after the whole text is read, because records may come in any order. A font whose
    // characters all sit on other pages ends up with none and fails the next test.
    if (pageFile.empty()) {
        log("bitmap font %s: no page picture", source.c_str());
        return nullptr;
    }
    if (font->glyphs_.empty()) {
        log("bitmap font %s: no characters", source.c_str());
        return nullptr;
    }
    // Page "digits.png" in "fonts/a.fnt" becomes "fonts/digits.png"; an absolute page path, or a
    // source without a folder, leaves the page name as it is.
    const size_t slash = source.rfind('/');
    font->picture_ = pageFile.front() == '/' || slash == std::string::npos
                         ? pageFile
                         : source.substr(0, slash + 1) + pageFile;
    return font.autorelease();
}

const BitmapGlyph* BitmapFont::glyph(char32_t codePoint) const {
    if (auto it = glyphs_.find(codePoint); it != glyphs_.end()) {
        return &it->second;
    }
    // operator[] adds a false entry for a character seen missing for the first time. The map is
    // mutable because measuring and drawing go through this const method.
    if (!reportedMissing_[codePoint]) {
        reportedMissing_[codePoint] = true;
        log("bitmap font %s: no character U+%04X", source_.c_str(), static_cast<unsigned>(codePoint));
    }
    return nullptr;
}

Size BitmapFont::measure(std::string_view utf8) const {
    if (utf8.empty()) {
        return {};
    }
    float widest = 0;
    const std::vector<std::string_view> lines = splitLines(utf8);
    for (std::string_view line : lines) {
        float pen = 0;
        while (!line.empty()) {
            if (const BitmapGlyph* g = glyph(nextCodePoint(line))) {
                pen += g->advance;
            }
        }
        widest = std::max(widest, pen);
    }
    return {widest, lineHeight_ * static_cast<float>(lines.size())};
}

// --- BitmapLabel

BitmapLabel* BitmapLabel::create() {
    return makeAutoreleased<BitmapLabel>();
}

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fontFile) {
    return makeAutoreleased<BitmapLabel>(text, fontFile);
}

bool BitmapLabel::init() {
    return Widget::init();
}

bool BitmapLabel::init(const std::string& text, const std::string& fontFile) {
    if (!init()) {
        return false;
    }
    text_ = text;
    setFontFile(fontFile);
    return true;
}

void BitmapLabel::setString(const std::string& text) {
    text_ = text;
    resize();
}

void BitmapLabel::setFontFile(const std::string& fontFile) {
    fontFile_ = fontFile;
    // With an empty name or a failed load font_ is null, the label's size becomes zero and draw()
    // does nothing.
    font_ = fontFile.empty() ? nullptr : BitmapFont::load(fontFile);
    resize();
}

void BitmapLabel::resize() {
    setContentSize(font_ ? font_->measure(text_) : Size());
}

void BitmapLabel::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (!font_ || text_.empty()) {
        return;
    }
    const Size& box = getContentSize();
    const float lineHeight = font_->getLineHeight();
    // Label space has y up while glyph offsets run down from the line's top, so lines start at the
    // box height and descend.
    float lineTop = box.height;
    PictureDraw piece;
    piece.picture = font_->getPicture();
    piece.world = world;
    piece.color = getColor();
    piece.opacity = opacity;
    for (std::string_view line : splitLines(text_)) {
        // Every line is measured by itself so that it is aligned by its own width within the box.
        float pen = alignedStart(align_, box.width, font_->measure(line).width);
        while (!line.empty()) {
            // nextCodePoint() has already shortened the line, so skipping a missing glyph still
            // moves the loop forward.
            const BitmapGlyph* g = font_->glyph(nextCodePoint(line));
            if (!g) {
                continue;
            }
            // A glyph without area, such as a space, draws nothing but still moves the pen.
            if (g->rect.size.width > 0 && g->rect.size.height > 0) {
                piece.sourceRect = g->rect;
                // With lineTop 72, offset 3 and glyph height 30 the bottom edge is at 39; one line
                // of height 36 further down it is at 3.
                piece.destRect = {pen + g->offset.x, lineTop - g->offset.y - g->rect.size.height,
                                  g->rect.size.width, g->rect.size.height};
                renderer.drawPicture(piece);
            }
            pen += g->advance;
        }
        lineTop -= lineHeight;
    }
}

}  // namespace ke
