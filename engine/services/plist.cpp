/*
 * Turns the text of an XML property list into a tree of Value, with pugixml parsing the XML
 * itself. readPlistMap() and readPlistVector() load the text by name through Files, while
 * parsePlist() takes it from memory; either way the line ends are normalised and a Reader converts
 * the root value recursively. The first fault logs its line and unwinds as false or nullopt, so no
 * half-read tree gets out. A number out of range is only logged, and reading goes on.
 */
#include "engine/services/plist.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace ke {
namespace {

// Deeper than any file the game ships; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 256;

// Just the four characters XML counts as white space; std::isspace would accept more and depends
// on the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A text as a log line quotes it: cut short, so a hostile file cannot flood the log.
std::string quoted(std::string_view text) {
    constexpr size_t kShown = 40;
    return "\"" + std::string(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
}

// An element's name as a log line shows it, cut short like a quoted text.
std::string tag(std::string_view name) {
    constexpr size_t kShown = 40;
    return "<" + std::string(name.substr(0, kShown)) + (name.size() > kShown ? "...>" : ">");
}

// The result points into the caller's characters and lives no longer than they do.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Turns the file into one with plain '\n' line ends, so that pugixml's offsets count lines of
// the text as written.
std::string_view normaliseLineEnds(std::string_view xml, std::string& storage) {
    // Text without '\r' is returned as it is, uncopied. Otherwise the result points into storage,
    // so storage has to outlive every use of it.
    if (xml.find('\r') == std::string_view::npos) {
        return xml;
    }
    storage.clear();
    storage.reserve(xml.size());
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '\r') {
            // A "\r\n" pair becomes one line end and so does a lone '\r': "a\r\nb\rc" turns into
            // "a\nb\nc".
            storage.push_back('\n');
            if (i + 1 < xml.size() && xml[i + 1] == '\n') {
                ++i;
            }
        } else {
            storage.push_back(xml[i]);
        }
    }
    return storage;
}

// Reads one property list. It keeps a view of the text and a reference to the source name, so both
// must outlive it. Call read() before wrongRoot(), which reports the root's line that read()
// found.
class Reader {
  public:
    Reader(std::string_view xml, const std::string& source) : xml_(xml), source_(source) {}

    std::optional<Value> read() {
        if (xml_.substr(0, 6) == "bplist") {
            return fail(0, "binary property lists are not read; write it as XML");
        }
        pugi::xml_document document;
        // By default pugixml drops text made up of white space alone. The extra option keeps it
        // where it is an element's sole content, so <string> </string> reads as one space and not
        // as empty.
        const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
        const pugi::xml_parse_result parsed = document.load_buffer(xml_.data(), xml_.size(), options);
        if (!parsed) {
            return fail(static_cast<ptrdiff_t>(parsed.offset), parsed.description());
        }
        const pugi::xml_node plist = document.document_element();
        if (std::strcmp(plist.name(), "plist") != 0) {
            return fail(plist, "the root element is " + tag(plist.name()) + ", not <plist>");
        }
        pugi::xml_node root;
        for (pugi::xml_node child : plist.children()) {
            if (child.type() == pugi::node_element) {
                if (root) {
                    // A second element is refused rather than ignored, since nothing says which of
                    // the two is meant.
                    return fail(child, "more than one value under <plist>");
                }
                root = child;
            } else if (isText(child) && !trim(child.value()).empty()) {
                return fail(child, "text outside a value");
            }
        }
        if (!root) {
            return fail(plist, "<plist> holds no value");
        }
        Value value;
        // The fault has been logged where it was found, so nothing is added here.
        if (!convert(root, 0, value)) {
            return std::nullopt;
        }
        return value;
    }

    // Logs that the file holds another root than asked for.
    void wrongRoot(const Value& value, const char* wanted) {
        // Indexed by the number of Value::Type, so the order here must follow that enum.
        static constexpr const char* kNames[] = {"nothing",  "a boolean", "an integer", "a real",
                                                 "a string", "a dict",    "an array"};
        log("%s:%d: property list root is %s, not %s", source_.c_str(), rootLine_,
            kNames[static_cast<int>(value.getType())], wanted);
    }

  private:
    // CDATA counts as text, so <string><![CDATA[a<b]]></string> reads as a<b.
    static bool isText(pugi::xml_node node) {
        return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    }

    int lineAt(ptrdiff_t offset) const {
        const size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), xml_.size());
        return 1 +
               static_cast<int>(std::count(xml_.begin(), xml_.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }

    // Returns nullopt so that read() can log and leave in one statement; failed() does the same
    // for the methods that return bool.
    std::nullopt_t fail(ptrdiff_t offset, const std::string& fault) {
        log("%s:%d: malformed property list: %s", source_.c_str(), lineAt(offset), fault.c_str());
        return std::nullopt;
    }
    std::nullopt_t fail(pugi::xml_node node, const std::string& fault) {
        return fail(node.offset_debug(), fault);
    }
    bool failed(pugi::xml_node node, const std::string& fault) {
        fail(node, fault);
        return false;
    }

    // The text of a leaf element; false when it holds elements.
    bool textOf(pugi::xml_node element, std::string& text) {
        text.clear();
        for (pugi::xml_node child : element.children()) {
            if (isText(child)) {
                // Text may come in several pieces, for example around a CDATA section, and these
                // are joined in order.
                text += child.value();
            } else if (child.type() == pugi::node_element) {
                return failed(child, tag(element.name()) + " holds an element");
            }
        }
        return true;
    }

    // Converts one element and, through itself and convertDict(), all that it holds. out is
    // assigned only once the element has been read whole; on false the fault has already been
    // logged.
    bool convert(pugi::xml_node element, int depth, Value& out) {
        if (depth == 0) {
            rootLine_ = lineAt(element.offset_debug());
        }
        // The root has depth 0, so 257 levels are read and the next one is refused before the
        // recursion goes further.
        if (depth > kMaxDepth) {
            return failed(element, "nested too deeply");
        }
        const std::string_view name = element.name();
        if (name == "dict") {
            return convertDict(element, depth, out);
        }
        if (name == "array") {
            ValueVector items;
            for (pugi::xml_node child : element.children()) {
                if (child.type() == pugi::node_element) {
                    // The child is converted straight into its new slot. The reference stays good
                    // because the recursion fills vectors of its own and never touches this one.
                    if (!convert(child, depth + 1, items.emplace_back())) {
                        return false;
                    }
                } else if (isText(child) && !trim(child.value()).empty()) {
                    return failed(child, "text outside a value in <array>");
                }
            }
            out = Value(std::move(items));
            return true;
        }
        if (name == "true" || name == "false") {
            out = Value(name == "true");
            return true;
        }
        std::string text;
        // This comes before the test for unknown names, so an unknown element with a child element
        // is reported as holding an element.
        if (!textOf(element, text)) {
            return false;
        }
        if (name == "string" || name == "date" || name == "data") {
            // Texts keep their surrounding white space; only the numbers below are trimmed.
            out = Value(std::move(text));
            return true;
        }
        if (name == "integer") {
            return convertInteger(element, trim(text), out);
        }
        if (name == "real") {
            return convertReal(element, trim(text), out);
        }
        return failed(element, "unknown element " + tag(name));
    }

    // Walks the children as alternating keys and values, with haveKey telling which is due next.
    // White space between them is skipped, and a key left without its value is a fault.
    bool convertDict(pugi::xml_node element, int depth, Value& out) {
        ValueMap entries;
        std::string key;
        bool haveKey = false;
        for (pugi::xml_node child : element.children()) {
            if (isText(child)) {
                if (!trim(child.value()).empty()) {
                    return failed(child, "text outside a key or value in <dict>");
                }
                continue;
            }
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (!haveKey) {
                if (std::strcmp(child.name(), "key") != 0) {
                    return failed(child, tag(child.name()) + " where a <key> belongs");
                }
                if (!textOf(child, key)) {
                    return false;
                }
                haveKey = true;
                continue;
            }
            // Two keys in a row: the earlier one is named in the log, as it is the one lacking a
            // value.
            if (std::strcmp(child.name(), "key") == 0) {
                return failed(child, "key " + quoted(key) + " has no value");
            }
            Value value;
            if (!convert(child, depth + 1, value)) {
                return false;
            }
            // As written twice, the later entry wins.
            entries.insert_or_assign(std::move(key), std::move(value));
            // The key may have been moved from, which leaves its content unspecified until it is
            // cleared.
            key.clear();
            haveKey = false;
        }
        if (haveKey) {
            return failed(element, "key " + quoted(key) + " has no value");
        }
        out = Value(std::move(entries));
        return true;
    }

    bool convertInteger(pugi::xml_node element, std::string_view text, Value& out) {
        std::string_view digits = text;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            digits.remove_prefix(1);
        }
        // std::from_chars stops quietly at the first character it cannot use and would read "12x"
        // as 12, so every character is checked beforehand.
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return failed(element, "integer " + quoted(text) + " is not a number");
        }
        // std::from_chars takes a leading '-' but not a '+'. The text cannot be empty here,
        // because digits were found in it.
        std::string_view signedDigits = text.front() == '+' ? text.substr(1) : text;
        int64_t number = 0;
        const auto result =
            std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), number);
        // On overflow number is left unchanged, so the sign picks the bound: -9223372036854775809
        // reads as INT64_MIN.
        if (result.ec == std::errc::result_out_of_range) {
            number = text.front() == '-' ? INT64_MIN : INT64_MAX;
            outOfRange(element, "integer", text, Value(number));
        }
        out = Value(number);
        return true;
    }

    bool convertReal(pugi::xml_node element, std::string_view text, Value& out) {
        std::string_view number = text;
        if (!number.empty() && number.front() == '+') {
            number.remove_prefix(1);
        }
        double parsed = 0.0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
        // For "1.5x" the parse stops at the x, so the text is refused. A number out of range still
        // counts as whole, because the pointer moves past all of its characters.
        const bool whole = result.ptr == number.data() + number.size();
        if (number.empty() || number.front() == '+' || !whole ||
            (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)) {
            return failed(element, "real " + quoted(text) + " is not a number");
        }
        // std::from_chars does not say whether the number was too large or too small and leaves
        // parsed at 0, so the text is converted again.
        if (result.ec == std::errc::result_out_of_range) {
            // Too large for a double reads as an infinity, too small as zero, each with its sign.
            parsed = Value(text).asDouble();
            outOfRange(element, "real", text, Value(parsed));
        }
        out = Value(parsed);
        return true;
    }

    // Logs that a number does not fit and what it is read as instead.
    void outOfRange(pugi::xml_node element, const char* kind, std::string_view text, const Value& readAs) {
        // The view has no terminating NUL, so a copy is passed; the format cuts it to 40
        // characters.
        log("%s:%d: %s %.40s is out of range; read as %s", source_.c_str(), lineAt(element.offset_debug()),
            kind, std::string(text).c_str(), readAs.asString().c_str());
    }

    std::string_view xml_;
    const std::string& source_;
    int rootLine_ = 1;
};

std::optional<Value> readRoot(const std::string& name, Value::Type wanted, const char* wantedName) {
    const std::optional<std::string> text = Files::get().readText(name);
    if (!text) {
        return std::nullopt;  // Files has named the file and the fault.
    }
    // The reader may look into storage as well as into the file's text, so both are declared
    // before it and stay until the root has been checked.
    std::string storage;
    Reader reader(normaliseLineEnds(*text, storage), name);
    std::optional<Value> root = reader.read();
    if (root && root->getType() != wanted) {
        reader.wrongRoot(*root, wantedName);
        return std::nullopt;
    }
    return root;
}

}  // namespace

// Accepts a root of any kind, unlike readRoot(), which insists on the one asked for.
std::optional<Value> parsePlist(std::string_view xml, const std::string& source) {
    std::string storage;
    return Reader(normaliseLineEnds(xml, storage), source).read();
}

ValueMap readPlistMap(const std::string& name) {
    std::optional<Value> root = readRoot(name, Value::Type::kMap, "a dict");
    if (!root) {
        return {};
    }
    // The pointer can be followed unchecked, because readRoot() returns a value only when its type
    // is the wanted one.
    return std::move(*root->getMap());
}

ValueVector readPlistVector(const std::string& name) {
    std::optional<Value> root = readRoot(name, Value::Type::kVector, "an array");
    if (!root) {
        return {};
    }
    return std::move(*root->getVector());
}

}  // namespace ke
