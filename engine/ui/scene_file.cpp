/*
 * Builds a node tree and a timeline from the XML text of a scene file. The text is parsed and its
 * outline checked first; then TreeBuilder makes the nodes from the root element down, and
 * TimelineBuilder adds animations and keys to a timeline. Both read values through Attributes,
 * which reports an unreadable value with its line through Source and leaves it out. Only a missing
 * file or a broken outline stops the load, while faults further in cost one value, key or node.
 * Source and the parsed document must outlive the builders, which hold references and handles into
 * them.
 */
#include "engine/ui/scene_file.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <span>
#include <unordered_map>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/timeline.h"
#include "engine/ui/widgets.h"

namespace ke {
namespace {

using Element = pugi::xml_node;

// The size of a text that names none.
constexpr float kDefaultFontSize = 24;

// --- the file being read, for log lines

class Source {
  public:
    // Neither the text nor the name is copied, so both must stay alive as long as this object and
    // the builders that use it.
    Source(std::string_view text, const std::string& name) : text_(text), name_(name) {}

    const std::string& name() const { return name_; }

    int lineAt(ptrdiff_t offset) const {
        if (offset < 0) {
            return 0;
        }
        const size_t end = std::min(static_cast<size_t>(offset), text_.size());
        return 1 +
               static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }
    int lineOf(Element element) const { return lineAt(element.offset_debug()); }

    // Whether a resource file exists, asked once per name for the whole file: a screen names
    // the same font and pictures many times over, and every question is a walk of the search paths.
    bool fileExists(const std::string& name) const {
        const auto it = exists_.find(name);
        if (it != exists_.end()) {
            return it->second;
        }
        // Misses are stored as well as hits, so a file that appears during the load is not noticed
        // after the first question. The map is mutable because asking does not change what the
        // source says.
        return exists_.emplace(name, Files::get().exists(name)).first->second;
    }

    // One log line: "file:line: what".
    void warn(Element element, const char* format, ...) const __attribute__((format(printf, 3, 4))) {
        // vsnprintf cuts a longer message to fit and still ends it with a zero, so long attribute
        // values from the file cannot run past the buffer.
        char what[400];
        va_list args;
        va_start(args, format);
        std::vsnprintf(what, sizeof what, format, args);
        va_end(args);
        log("%s:%d: %s", name_.c_str(), lineOf(element), what);
    }

  private:
    std::string_view text_;
    const std::string& name_;
    mutable std::unordered_map<std::string, bool> exists_;
};

// --- attribute values

std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The whole trimmed text has to be a number: " 1.5 " is read, while "12px" stops before the end
// and is refused. from_chars skips no spaces, hence the trimming, and it does not depend on the
// locale, so the decimal sign is a point on every device. It also accepts "inf" and "nan", which
// the isfinite test turns away before they reach a node's position or size.
std::optional<float> parseFloat(std::string_view s) {
    s = trimmed(s);
    float value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// As with parseFloat the text must be used up, so "1.5" is refused instead of being cut to 1. A
// number too large for int comes back as an error and gives no value.
std::optional<int> parseInt(std::string_view s) {
    s = trimmed(s);
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) {
        return std::nullopt;
    }
    return value;
}

// Only these four spellings count, in lower case; "True" or "yes" gives no value, and the caller
// then keeps its default.
std::optional<bool> parseBool(std::string_view s) {
    s = trimmed(s);
    if (s == "true" || s == "1")
        return true;
    if (s == "false" || s == "0")
        return false;
    return std::nullopt;
}

// "a,b"
std::optional<Vec2> parsePair(std::string_view s) {
    // Splits at the first comma, and parseFloat trims each half, so "0.5, 1" is read as (0.5, 1).
    // In "1,2,3" the second half is "2,3", which is not a number, so the whole pair is refused.
    const size_t comma = s.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<float> a = parseFloat(s.substr(0, comma));
    const std::optional<float> b = parseFloat(s.substr(comma + 1));
    if (!a || !b) {
        return std::nullopt;
    }
    return Vec2(*a, *b);
}

// "#rrggbb" or "#rrggbbaa"
std::optional<Color4B> parseColor(std::string_view s) {
    s = trimmed(s);
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
        return std::nullopt;
    }
    // Alpha starts at 255, so the short form is opaque: "#ff8000" gives 255, 128, 0, 255. The long
    // form overwrites the fourth channel too.
    uint8_t channels[4] = {0, 0, 0, 255};
    // Each turn reads the two digits at 1 + 2i. Length 7 gives i = 0 to 2 and length 9 gives i = 0
    // to 3, so the loop stays inside both the text and the four channels.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const char* first = s.data() + 1 + i * 2;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // Both digits must be used: from_chars would otherwise take "1g" as 1.
        if (error != std::errc() || end != first + 2) {
            return std::nullopt;
        }
        channels[i] = static_cast<uint8_t>(value);
    }
    return Color4B{channels[0], channels[1], channels[2], channels[3]};
}

// Reads an element's attributes, logging each value it cannot read (the attribute is then left out).
// Each reader takes the attribute's name, or the attribute itself when the caller walks them.
class Attributes {
  public:
    using Attribute = pugi::xml_attribute;

    Attributes(const Source& source, Element element) : source_(source), element_(element) {}

    // True for an attribute that is there with an empty value, since only a missing one is an
    // empty handle.
    bool has(const char* name) const { return !element_.attribute(name).empty(); }
    const char* text(const char* name, const char* fallback = "") const {
        const Attribute a = element_.attribute(name);
        return a.empty() ? fallback : a.value();
    }
    std::optional<float> number(const char* name) const { return number(element_.attribute(name)); }
    std::optional<int> integer(const char* name) const { return integer(element_.attribute(name)); }
    std::optional<bool> flag(const char* name) const { return flag(element_.attribute(name)); }
    std::optional<Color4B> colour(const char* name) const { return colour(element_.attribute(name)); }
    std::optional<uint8_t> byte(const char* name) const { return byte(element_.attribute(name)); }

    std::optional<float> number(Attribute a) const { return read(a, parseFloat, "a number"); }
    std::optional<int> integer(Attribute a) const { return read(a, parseInt, "a whole number"); }
    std::optional<bool> flag(Attribute a) const { return read(a, parseBool, "true or false"); }
    std::optional<Vec2> pair(Attribute a) const { return read(a, parsePair, "two numbers \"a,b\""); }
    std::optional<Color4B> colour(Attribute a) const {
        return read(a, parseColor, "a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    // Goes through integer, which has already logged text that is no whole number, so a bad value
    // gets one line either way. "255" passes, while "256" and "-1" are refused here rather than
    // wrapping round in the cast.
    std::optional<uint8_t> byte(Attribute a) const {
        const std::optional<int> value = integer(a);
        if (value && (*value < 0 || *value > 255)) {
            source_.warn(element_, "%s=\"%d\" on <%s> is not 0 to 255 (ignored)", a.name(), *value,
                         element_.name());
            return std::nullopt;
        }
        return value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt;
    }
    // One of the listed words; index into words.
    std::optional<int> choice(const char* name, std::initializer_list<const char*> words) const {
        // The order of the words is part of the call: callers turn the index into an enum value,
        // so adding or moving a word means changing them as well. The match is exact apart from
        // spaces around the value.
        const Attribute a = element_.attribute(name);
        if (a.empty()) {
            return std::nullopt;
        }
        int index = 0;
        for (const char* word : words) {
            if (trimmed(a.value()) == word) {
                return index;
            }
            ++index;
        }
        source_.warn(element_, "%s=\"%s\" on <%s> is not one of its words (ignored)", name, a.value(),
                     element_.name());
        return std::nullopt;
    }

  private:
    // Does the work for the typed readers above; the return type is whatever optional the given
    // parser returns. The phrase in what completes the log line, as in "is not a number".
    template <typename Parse>
    auto read(Attribute a, Parse parse, const char* what) const -> decltype(parse(std::string_view())) {
        // A missing attribute is no fault and is not logged. One that is present but empty, such
        // as x="", goes on to the parser and is reported.
        if (a.empty()) {
            return std::nullopt;
        }
        auto value = parse(a.value());
        if (!value) {
            source_.warn(element_, "%s=\"%s\" on <%s> is not %s (ignored)", a.name(), a.value(),
                         element_.name(), what);
        }
        return value;
    }

    const Source& source_;
    Element element_;
};

// --- node kinds

using Names = std::span<const std::string_view>;

// The attributes every kind takes, in the order of kCommonAttributes.
enum Common {
    kName,
    kTag,
    kX,
    kY,
    kAnchor,
    kWidth,
    kHeight,
    kScale,
    kScaleX,
    kScaleY,
    kRotation,
    kOpacity,
    kVisible,
    kZ,
    kColor,
    // Not an attribute but the count, used as the size of the name table and of the array that
    // build fills; new entries go before it.
    kCommonCount
};
// Position links a name to its enumerator, so both lists have to change together. With two names
// swapped here, one attribute's value would be applied as the other.
constexpr std::string_view kCommonAttributes[kCommonCount] = {
    "name",   "tag",    "x",        "y",       "anchor",  "width", "height", "scale",
    "scalex", "scaley", "rotation", "opacity", "visible", "z",     "color"};

// Gives the Common value for a name, or -1 for a name that is not common to all kinds.
int commonIndex(std::string_view name) {
    for (int i = 0; i < kCommonCount; ++i) {
        if (kCommonAttributes[i] == name) {
            return i;
        }
    }
    return -1;
}

// One row of the element table: the element name, the extra attributes it may carry and the
// function that makes its node. The list only decides which names are reported as unknown, so an
// attribute that make reads but the list lacks would work and still be logged.
struct Kind {
    std::string_view element;
    Names attributes;  // besides the common ones
    Node* (*make)(const Source&, Element, const Attributes&);
};

Node* makePlain(const Source&, Element, const Attributes&) {
    return Node::create();
}

// Read by build through kKinds, and to be kept in step with the attributes makeSprite asks for.
constexpr std::string_view kSpriteAttributes[] = {"frame", "file", "flipx"};
// A frame goes before a file, and a frame that is not loaded does not fall back to the file.
// Whatever fails, the result is still a sprite, so its name, position and children are kept and
// tracks can still refer to it.
Node* makeSprite(const Source& source, Element element, const Attributes& attributes) {
    Sprite* sprite = nullptr;
    if (attributes.has("frame")) {
        const std::string frame = attributes.text("frame");
        if (SpriteFrameCache::get().hasSpriteFrame(frame)) {
            sprite = Sprite::createWithSpriteFrameName(frame);
        } else {
            source.warn(element, "no sprite frame \"%s\" is loaded (empty sprite)", frame.c_str());
        }
    } else if (attributes.has("file")) {
        const std::string file = attributes.text("file");
        if (source.fileExists(file)) {
            sprite = Sprite::create(file);
        } else {
            source.warn(element, "no picture file \"%s\" (empty sprite)", file.c_str());
        }
    }
    // Reached with no picture named, with a picture that was not found, and when a create call
    // above returned null.
    if (!sprite) {
        sprite = Sprite::create();
    }
    if (const std::optional<bool> flipped = attributes.flag("flipx")) {
        sprite->setFlippedX(*flipped);
    }
    return sprite;
}

// A picture named by frame= or file=: the frame must be loaded, the file must exist. Anything else
// logs one line (with the scene file's line) and gives no picture, so the widget stays empty.
struct Picture {
    std::string name;
    PictureSource source = PictureSource::kFrame;
    bool found = false;
};

// Frames are looked up in the cache on each call because that is cheap to ask; files go through
// the source, which remembers the answer.
bool pictureExists(const Source& source, const std::string& name, PictureSource kind) {
    return kind == PictureSource::kFrame ? SpriteFrameCache::get().hasSpriteFrame(name)
                                         : source.fileExists(name);
}

void warnMissing(const Source& source, Element element, const std::string& name, PictureSource kind) {
    source.warn(element,
                kind == PictureSource::kFrame ? "no sprite frame \"%s\" is loaded (left out)"
                                              : "no picture file \"%s\" (left out)",
                name.c_str());
}

// The frame attribute wins when both are present, and the file is then not looked at. With
// neither, the picture is returned unfound and without a log line, since a widget may be left
// empty on purpose. The caller must test found before using the name, which is filled in for a
// missing picture as well.
Picture findPicture(const Source& source, Element element, const Attributes& attributes,
                    const char* frameAttribute, const char* fileAttribute) {
    Picture picture;
    if (attributes.has(frameAttribute)) {
        picture.name = attributes.text(frameAttribute);
        picture.source = PictureSource::kFrame;
    } else if (attributes.has(fileAttribute)) {
        picture.name = attributes.text(fileAttribute);
        picture.source = PictureSource::kFile;
    } else {
        return picture;
    }
    picture.found = pictureExists(source, picture.name, picture.source);
    if (!picture.found) {
        warnMissing(source, element, picture.name, picture.source);
    }
    return picture;
}

// Attributes every widget kind takes besides the common ones.
void applyWidget(Widget* widget, const Attributes& attributes) {
    if (const auto touch = attributes.flag("touch")) {
        widget->setTouchEnabled(*touch);
    }
}

std::optional<TextAlign> readAlign(const Attributes& attributes) {
    const std::optional<int> align = attributes.choice("align", {"left", "center", "right"});
    if (!align) {
        return std::nullopt;
    }
    // The numbers are places in the word list above: 0 is left, 1 is center and the remaining 2 is
    // right.
    return *align == 0 ? TextAlign::kLeft : *align == 1 ? TextAlign::kCenter : TextAlign::kRight;
}

constexpr std::string_view kImageAttributes[] = {"frame", "file", "touch"};
Node* makeImage(const Source& source, Element element, const Attributes& attributes) {
    const Picture picture = findPicture(source, element, attributes, "frame", "file");
    // An image that was not found is created empty, so applyCommon and the children still have a
    // node to work on.
    ImageView* image = picture.found ? ImageView::create(picture.name, picture.source) : ImageView::create();
    applyWidget(image, attributes);
    return image;
}

constexpr std::string_view kTextAttributes[] = {"text", "font", "size", "align", "touch"};
Node* makeText(const Source& source, Element element, const Attributes& attributes) {
    const std::string font = attributes.text("font");
    const std::string text = attributes.text("text");
    // The default stands in for a size that is missing and for one that could not be read; the
    // latter has been logged by then.
    const float size = attributes.number("size").value_or(kDefaultFontSize);
    const bool fontFound = !font.empty() && source.fileExists(font);
    if (!fontFound) {
        // Both formats hold one %s because they share the argument list; with an empty font name
        // it prints nothing.
        source.warn(element,
                    font.empty() ? "<text> without a font%s (it measures as nothing)"
                                 : "no font file \"%s\" (it measures as nothing)",
                    font.c_str());
    }
    // The label is made without a font if the file is missing or the create call returns null.
    // Text and size are then set by hand, so the node still carries what the scene file said.
    Label* label = fontFound ? Label::create(text, font, size) : nullptr;
    if (!label) {
        label = Label::create();
        label->setFontSize(size);
        label->setString(text);
    }
    if (const auto align = readAlign(attributes))
        label->setHorizontalAlignment(*align);
    applyWidget(label, attributes);
    return label;
}

constexpr std::string_view kBitmapTextAttributes[] = {"text", "font", "align", "touch"};
Node* makeBitmapText(const Source& source, Element element, const Attributes& attributes) {
    const std::string font = attributes.text("font");
    const std::string text = attributes.text("text");
    // Tested in this order so that an empty name is not looked up as a file.
    const bool fontFound = !font.empty() && source.fileExists(font);
    if (!fontFound) {
        source.warn(element,
                    font.empty() ? "<bmtext> without a font%s (it measures as nothing)"
                                 : "no bitmap-font file \"%s\" (it measures as nothing)",
                    font.c_str());
    }
    // Same fallback as in makeText, except that there is no size to carry over.
    BitmapLabel* label = fontFound ? BitmapLabel::create(text, font) : nullptr;
    if (!label) {
        label = BitmapLabel::create();
        label->setString(text);
    }
    if (const auto align = readAlign(attributes))
        label->setHorizontalAlignment(*align);
    applyWidget(label, attributes);
    return label;
}

constexpr std::string_view kButtonAttributes[] = {"normal", "pressed", "normalfile", "pressedfile", "touch"};
Node* makeButton(const Source& source, Element element, const Attributes& attributes) {
    // One picture source serves both states, so a single frame attribute decides for the pair.
    // With normal="a" and pressedfile="b" the button uses frames, logs the clash and has no
    // pressed picture.
    const bool frames = attributes.has("normal") || attributes.has("pressed");
    if (frames && (attributes.has("normalfile") || attributes.has("pressedfile"))) {
        source.warn(element, "a button takes frames or files, not both (its files are ignored)");
    }
    const PictureSource kind = frames ? PictureSource::kFrame : PictureSource::kFile;
    std::string normal = attributes.text(frames ? "normal" : "normalfile");
    std::string pressed = attributes.text(frames ? "pressed" : "pressedfile");
    // Each missing picture is logged and its name emptied, so the code below can go by the names
    // alone. An empty name is not a fault and is passed over.
    for (std::string* name : {&normal, &pressed}) {
        if (!name->empty() && !pictureExists(source, *name, kind)) {
            warnMissing(source, element, *name, kind);
            name->clear();
        }
    }
    Button* button = Button::create();
    if (!normal.empty()) {
        button->loadPictures(normal, pressed, kind);
    } else if (!pressed.empty()) {
        source.warn(element, "a button without its normal picture shows nothing until pressed");
        button->loadPictures(pressed, pressed, kind);
    }
    applyWidget(button, attributes);
    return button;
}

constexpr std::string_view kLoadingBarAttributes[] = {"frame", "file", "percent", "direction", "touch"};
Node* makeLoadingBar(const Source& source, Element element, const Attributes& attributes) {
    const Picture picture = findPicture(source, element, attributes, "frame", "file");
    LoadingBar* bar = LoadingBar::create();
    if (picture.found) {
        bar->loadPicture(picture.name, picture.source);
    }
    if (const auto percent = attributes.number("percent"))
        bar->setPercent(*percent);
    // Index 0, "left", means the bar fills from left to right; "right" is the other way round.
    if (const auto direction = attributes.choice("direction", {"left", "right"})) {
        bar->setDirection(*direction == 0 ? BarDirection::kLeftToRight : BarDirection::kRightToLeft);
    }
    applyWidget(bar, attributes);
    return bar;
}

// Shared by layouts and lists, which both take these attributes; it ends with applyWidget, so
// their make functions need not call it themselves.
void applyPanel(Layout* panel, const Attributes& attributes) {
    // The background keeps its alpha, unlike the common color attribute, so "#00000080" gives a
    // black at alpha 128.
    if (const auto background = attributes.colour("background"))
        panel->setBackgroundColor(*background);
    if (const auto clip = attributes.flag("clip"))
        panel->setClippingEnabled(*clip);
    applyWidget(panel, attributes);
}

constexpr std::string_view kLayoutAttributes[] = {"background", "clip", "touch"};
Node* makeLayout(const Source&, Element, const Attributes& attributes) {
    Layout* layout = Layout::create();
    applyPanel(layout, attributes);
    return layout;
}

constexpr std::string_view kListAttributes[] = {"direction",  "spacing", "scroll",
                                                "background", "clip",    "touch"};
Node* makeList(const Source&, Element, const Attributes& attributes) {
    ListView* list = ListView::create();
    if (const auto direction = attributes.choice("direction", {"vertical", "horizontal"})) {
        list->setDirection(*direction == 0 ? ListDirection::kVertical : ListDirection::kHorizontal);
    }
    if (const auto spacing = attributes.number("spacing"))
        list->setItemSpacing(*spacing);
    if (const auto scroll = attributes.flag("scroll"))
        list->setScrollingEnabled(*scroll);
    // A list is passed on as a Layout, which covers background, clip and touch.
    applyPanel(list, attributes);
    return list;
}

// Adding an element takes a row here, a make function and its attribute list; nothing else in the
// tree builder depends on the names. "layout" and "panel" are two names for the same thing.
const Kind kKinds[] = {
    {"node", {}, makePlain},
    {"sprite", kSpriteAttributes, makeSprite},
    {"image", kImageAttributes, makeImage},
    {"text", kTextAttributes, makeText},
    {"bmtext", kBitmapTextAttributes, makeBitmapText},
    {"button", kButtonAttributes, makeButton},
    {"loadingbar", kLoadingBarAttributes, makeLoadingBar},
    {"listview", kListAttributes, makeList},
    {"layout", kLayoutAttributes, makeLayout},
    {"panel", kLayoutAttributes, makeLayout},
};

// Null for an element that is not in the table; build then makes a plain node. The comparison is
// case-sensitive.
const Kind* findKind(std::string_view element) {
    for (const Kind& kind : kKinds) {
        if (kind.element == element) {
            return &kind;
        }
    }
    return nullptr;
}

bool listed(Names names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// --- the tree

class TreeBuilder {
  public:
    explicit TreeBuilder(const Source& source) : source_(source) {}

    // The node of element with its subtree, autoreleased.
    Node* build(Element element, int depth) {
        const Kind* kind = findKind(element.name());
        if (!kind) {
            // The load goes on: the plain node keeps its place in the tree, takes the common
            // attributes and carries the children. Its other attributes are each reported below,
            // as there is no list to allow them.
            source_.warn(element, "unknown node kind <%s> (built as a plain node)", element.name());
        }
        const Attributes attributes(source_, element);
        // One walk over the attributes: the common ones are picked out, unknown ones reported.
        pugi::xml_attribute common[kCommonCount];
        for (const pugi::xml_attribute a : element.attributes()) {
            // The slots of attributes that do not occur stay empty handles, which the readers in
            // applyCommon take as missing without logging. This saves a search by name for each of
            // the common attributes on every node.
            if (const int index = commonIndex(a.name()); index >= 0) {
                common[index] = a;
            } else if (!(kind && listed(kind->attributes, a.name()))) {
                source_.warn(element, "unknown attribute %s on <%s> (ignored)", a.name(), element.name());
            }
        }
        Node* node = kind ? kind->make(source_, element, attributes) : Node::create();
        // Has to follow make, which may give the node the size of its picture or text; width and
        // height from the file then replace it.
        applyCommon(node, attributes, common);
        // Comments and text between elements are nodes to pugixml too, so the loop takes elements
        // only.
        for (Element child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (std::string_view(child.name()) == "timeline") {
                source_.warn(child, "a timeline belongs directly under <scene> (ignored)");
                continue;
            }
            // The root has depth 0, so a limit of 3 would allow depths 0, 1 and 2. A child beyond
            // it is dropped with its whole subtree and one log line, which also bounds the
            // recursion on a deeply nested file.
            if (depth + 1 >= SceneFile::kMaxDepth) {
                source_.warn(child, "nodes nested deeper than %d levels (left out)", SceneFile::kMaxDepth);
                continue;
            }
            Node* built = build(child, depth + 1);
            if (auto* list = dynamic_cast<ListView*>(node)) {
                list->pushBackCustomItem(built);  // a list's children are its items
            } else {
                // The child's own build has already set its z order from the file; it is passed on
                // here so that adding the child keeps that value.
                node->addChild(built, built->getLocalZOrder());
            }
        }
        return node;
    }

  private:
    // Sets only what the file gives, so a node keeps what its make function set for the rest. The
    // array comes in by reference with its full length, which lets the compiler refuse one of
    // another size.
    static void applyCommon(Node* node, const Attributes& a,
                            const pugi::xml_attribute (&common)[kCommonCount]) {
        if (common[kName]) {
            node->setName(common[kName].value());
        }
        if (const auto tag = a.integer(common[kTag])) {
            node->setTag(*tag);
        }
        const auto width = a.number(common[kWidth]);
        const auto height = a.number(common[kHeight]);
        // Either side may be given alone: a 200 by 50 picture with width="100" becomes 100 by 50.
        // The present size is read only if one of them is set.
        if (width || height) {
            const Size size = node->getContentSize();
            node->setContentSize({width.value_or(size.width), height.value_or(size.height)});
        }
        if (const auto anchor = a.pair(common[kAnchor])) {
            node->setAnchorPoint(*anchor);
        }
        const auto x = a.number(common[kX]);
        const auto y = a.number(common[kY]);
        // As with the size, one coordinate leaves the other as it is.
        if (x || y) {
            node->setPosition(x.value_or(node->getPositionX()), y.value_or(node->getPositionY()));
        }
        // The common scale goes first so that scalex and scaley have the last word: scale="2" with
        // scalex="3" ends at 3 across and 2 up.
        if (const auto scale = a.number(common[kScale])) {
            node->setScale(*scale);
        }
        if (const auto sx = a.number(common[kScaleX])) {
            node->setScaleX(*sx);
        }
        if (const auto sy = a.number(common[kScaleY])) {
            node->setScaleY(*sy);
        }
        if (const auto rotation = a.number(common[kRotation])) {
            node->setRotation(*rotation);
        }
        if (const auto opacity = a.byte(common[kOpacity])) {
            node->setOpacity(*opacity);
        }
        if (const auto visible = a.flag(common[kVisible])) {
            node->setVisible(*visible);
        }
        if (const auto z = a.integer(common[kZ])) {
            node->setLocalZOrder(*z);
        }
        // Alpha is dropped, so a color of "#ff000080" gives plain red; how see-through a node is
        // comes from opacity alone.
        if (const auto colour = a.colour(common[kColor])) {
            node->setColor({colour->r, colour->g, colour->b});
        }
    }

    const Source& source_;
};

// --- the timeline

class TimelineBuilder {
  public:
    explicit TimelineBuilder(const Source& source) : source_(source) {}

    // Fills one timeline from the children of the element, in file order. Faulty entries are left
    // out one by one, so the result is returned even if nothing in it could be read.
    Timeline* build(Element element) {
        Timeline* timeline = Timeline::create();
        const Attributes attributes(source_, element);
        for (const pugi::xml_attribute a : element.attributes()) {
            if (std::string_view(a.name()) != "fps") {
                source_.warn(element, "unknown attribute %s on <timeline> (ignored)", a.name());
            }
        }
        // The rate is fixed, so fps is checked but never used; key frames are not rescaled. A
        // matching value passes without a word, and an unreadable one has been logged by integer.
        if (const auto fps = attributes.integer("fps"); fps && *fps != Timeline::kFramesPerSecond) {
            source_.warn(element, "timelines run at %d frames per second; fps=\"%d\" ignored",
                         Timeline::kFramesPerSecond, *fps);
        }
        for (Element child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = child.name();
            if (name == "animation") {
                addAnimation(timeline, child);
            } else if (name == "track") {
                addTrack(timeline, child);
            } else {
                source_.warn(child, "unknown timeline element <%s> (ignored)", child.name());
            }
        }
        return timeline;
    }

  private:
    // Only reports: the readers ask for attributes by name, so an unknown one has no effect on the
    // result.
    void checkAttributes(Element element, Names known) const {
        for (const pugi::xml_attribute a : element.attributes()) {
            if (!listed(known, a.name())) {
                source_.warn(element, "unknown attribute %s on <%s> (ignored)", a.name(), element.name());
            }
        }
    }

    void addAnimation(Timeline* timeline, Element element) const {
        static constexpr std::string_view kKnown[] = {"name", "start", "end"};
        checkAttributes(element, kKnown);
        const Attributes a(source_, element);
        const auto start = a.integer("start");
        const auto end = a.integer("end");
        // A start or end that is present but unreadable gives two lines, one from the reader with
        // the bad value and this one saying that the animation is dropped.
        if (!a.has("name") || !start || !end) {
            source_.warn(element, "an animation needs a name, a start and an end (ignored)");
            return;
        }
        // An animation may be one frame long: 10 to 10 is accepted, 10 to 9 is not.
        if (*start < 0 || *end < *start) {
            source_.warn(element, "animation \"%s\" runs from frame %d to %d (ignored)", a.text("name"),
                         *start, *end);
            return;
        }
        timeline->addAnimation(a.text("name"), *start, *end);
    }

    void addTrack(Timeline* timeline, Element element) const {
        static constexpr std::string_view kKnown[] = {"node", "property"};
        checkAttributes(element, kKnown);
        const Attributes a(source_, element);
        const std::string node = a.text("node");
        // The words have to stand in the order of the Timeline::Property enumerators, because the
        // index is cast to that type below. A new property needs its word at the matching place.
        const std::optional<int> property =
            a.choice("property", {"position", "scale", "rotation", "opacity", "visible", "frame"});
        // The node is given by name and is not looked up here, so a track for a name that the tree
        // does not have is added without a log line.
        if (node.empty() || !property) {
            source_.warn(element, "a track needs a node and a property (ignored)");
            return;
        }
        for (Element key = element.first_child(); key; key = key.next_sibling()) {
            if (key.type() != pugi::node_element) {
                continue;
            }
            if (std::string_view(key.name()) != "key") {
                source_.warn(key, "unknown track element <%s> (ignored)", key.name());
                continue;
            }
            // A key that fails is left out on its own; the rest of the track is still read.
            addKey(timeline, node, static_cast<Timeline::Property>(*property), key);
        }
    }

    void addKey(Timeline* timeline, const std::string& node, Timeline::Property property,
                Element element) const {
        static constexpr std::string_view kPairKnown[] = {"frame", "x", "y"};
        static constexpr std::string_view kScaleKnown[] = {"frame", "x", "y", "value"};
        static constexpr std::string_view kValueKnown[] = {"frame", "value"};
        const bool pair = property == Timeline::Property::kPosition;
        const bool scale = property == Timeline::Property::kScale;
        // Which attributes a key may carry depends on the property of its track: x and y for a
        // position, either those or value for a scale, and value alone for the others.
        checkAttributes(element, pair ? Names(kPairKnown) : scale ? Names(kScaleKnown) : Names(kValueKnown));
        const Attributes a(source_, element);
        const std::optional<int> frame = a.integer("frame");
        // Keys need not be sorted in the file for this check; only a negative, missing or
        // unreadable frame is refused.
        if (!frame || *frame < 0) {
            source_.warn(element, "a key needs a frame of 0 or more (ignored)");
            return;
        }
        // Reads *frame, so it may be called only after the check above. It returns nothing, which
        // lets the cases below log and leave in one statement.
        const auto missing = [&] { source_.warn(element, "key at frame %d has no value (ignored)", *frame); };
        switch (property) {
            case Timeline::Property::kPosition: {
                const auto x = a.number("x");
                const auto y = a.number("y");
                // Both coordinates are needed here, unlike on a node, since a key has no earlier
                // value to fill the gap from.
                if (!x || !y)
                    return missing();
                timeline->addPositionKey(node, *frame, {*x, *y});
                break;
            }
            case Timeline::Property::kScale: {
                const auto value = a.number("value");
                const auto x = a.number("x");
                const auto y = a.number("y");
                // A single value goes before x and y and serves both axes: value="2" becomes (2,
                // 2). Without it x and y must both be there, so a key with x alone is dropped.
                if (value) {
                    timeline->addScaleKey(node, *frame, *value, *value);
                } else if (x && y) {
                    timeline->addScaleKey(node, *frame, *x, *y);
                } else {
                    return missing();
                }
                break;
            }
            case Timeline::Property::kRotation: {
                const auto value = a.number("value");
                if (!value)
                    return missing();
                timeline->addRotationKey(node, *frame, *value);
                break;
            }
            case Timeline::Property::kOpacity: {
                // Read as a byte, so a key of 256 is refused and reported just like the opacity of
                // a node.
                const auto value = a.byte("value");
                if (!value)
                    return missing();
                timeline->addOpacityKey(node, *frame, *value);
                break;
            }
            case Timeline::Property::kVisible: {
                const auto value = a.flag("value");
                if (!value)
                    return missing();
                timeline->addVisibleKey(node, *frame, *value);
                break;
            }
            case Timeline::Property::kFrame: {
                // Here value is the name of a picture frame, while the key's frame attribute is
                // its time. The name is not checked against the cache, so it may refer to a frame
                // that is loaded later.
                if (!a.has("value"))
                    return missing();
                timeline->addFrameKey(node, *frame, a.text("value"));
                break;
            }
        }
    }

    const Source& source_;
};

// --- the file

struct Parsed {
    // Owns the memory that the two elements below point into, so a Parsed has to live until the
    // builders are done. An xml_document cannot be copied, which is why parse fills one given by
    // the caller.
    pugi::xml_document document;
    Element root;      // the root node's element
    Element timeline;  // empty when the file has none
};

// Parses and checks the outline: one <scene> holding one root node and at most one <timeline>.
// False (one log line) for a malformed file.
bool parse(const Source& source, std::string_view text, Parsed& parsed) {
    // load_buffer works on a copy and leaves the text alone. With the encoding fixed as UTF-8
    // nothing is converted, so the offsets it reports count bytes of the text and lineAt can use
    // them.
    const pugi::xml_parse_result result =
        parsed.document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        log("%s:%d: malformed scene file: %s", source.name().c_str(), source.lineAt(result.offset),
            result.description());
        return false;
    }
    Element scene;
    for (Element top = parsed.document.first_child(); top; top = top.next_sibling()) {
        if (top.type() != pugi::node_element) {
            continue;
        }
        // Refuses any other top element and also a second <scene>, as scene is set by then.
        // Comments and declarations around it have been passed over above.
        if (scene || std::string_view(top.name()) != "scene") {
            source.warn(top, "malformed scene file: <%s> where the one <scene> element belongs", top.name());
            return false;
        }
        scene = top;
    }
    if (!scene) {
        log("%s:1: malformed scene file: no <scene> element", source.name().c_str());
        return false;
    }
    for (Element child = scene.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        // Each child that is not a timeline is taken for the root node, whatever its name; an
        // unknown kind is dealt with later by the tree builder. The reference lets one test and
        // one assignment serve both fields.
        Element& slot = std::string_view(child.name()) == "timeline" ? parsed.timeline : parsed.root;
        if (slot) {
            source.warn(child, "malformed scene file: a second %s",
                        &slot == &parsed.root ? "root node" : "<timeline>");
            return false;
        }
        slot = child;
    }
    // A missing timeline is no fault, a missing root is, even when only the timeline is wanted.
    if (!parsed.root) {
        source.warn(scene, "malformed scene file: <scene> holds no root node");
        return false;
    }
    return true;
}

// Asks whether the file exists before reading it, so a wrong path gets its own log line and is
// told apart from an empty file, which goes on to the parser.
std::optional<std::string> readScene(const std::string& path) {
    if (!Files::get().exists(path)) {
        log("scene file %s: not found", path.c_str());
        return std::nullopt;
    }
    return Files::get().readText(path);
}

}  // namespace

// Null only if the outline is malformed. The node is autoreleased, so a caller that wants to keep
// it must add it to a parent or hold a reference.
Node* SceneFile::createNodeFromText(std::string_view text, const std::string& source) {
    const Source src(text, source);
    Parsed parsed;
    if (!parse(src, text, parsed)) {
        return nullptr;
    }
    return TreeBuilder(src).build(parsed.root, 0);
}

Timeline* SceneFile::createTimelineFromText(std::string_view text, const std::string& source) {
    const Source src(text, source);
    Parsed parsed;
    // Null has two causes: a malformed file, which has been logged, and a file without a timeline,
    // which is not logged.
    if (!parse(src, text, parsed) || !parsed.timeline) {
        return nullptr;
    }
    return TimelineBuilder(src).build(parsed.timeline);
}

// Parses once and builds both parts from it, where calling the two functions above in turn would
// parse the text and log any malformed outline twice.
SceneFile::Loaded SceneFile::loadFromText(std::string_view text, const std::string& source) {
    const Source src(text, source);
    Parsed parsed;
    if (!parse(src, text, parsed)) {
        return {};
    }
    Loaded loaded;
    loaded.root = TreeBuilder(src).build(parsed.root, 0);
    // The timeline stays unset for a file that has none, so callers have to test it apart from the
    // root.
    if (loaded.root && parsed.timeline) {
        loaded.timeline = TimelineBuilder(src).build(parsed.timeline);
    }
    return loaded;
}

SceneFile::Loaded SceneFile::load(const std::string& path) {
    const std::optional<std::string> text = readScene(path);
    // The text lives in this function until the build is over, which the views held by Source
    // depend on. The path serves as the name in log lines.
    return text ? loadFromText(*text, path) : Loaded{};
}

// Reads the file on each call and builds the nodes alone; faults inside the timeline are not
// reported this way.
Node* SceneFile::createNode(const std::string& path) {
    const std::optional<std::string> text = readScene(path);
    return text ? createNodeFromText(*text, path) : nullptr;
}

// Builds no nodes, so faults in the tree below the root go unreported here, but the file still
// needs a root to pass parse.
Timeline* SceneFile::createTimeline(const std::string& path) {
    const std::optional<std::string> text = readScene(path);
    return text ? createTimelineFromText(*text, path) : nullptr;
}

}  // namespace ke
