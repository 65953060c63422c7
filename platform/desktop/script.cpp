/*
 * Turns script text into a Script and commands back into text. parseScript cuts the text into
 * lines and splitWords cuts a line into words; "seed" and "set" lines fill the script's header
 * fields, while other lines are looked up in kGrammar and have their arguments read by
 * readArguments. The first bad line ends the parse, and its number and message are returned in
 * place of a script. The format functions go the other way, taking command names from the same
 * table and writing numbers with enough digits to read back unchanged. Nothing is kept between
 * calls.
 */
#include "platform/desktop/script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace desktop {
namespace {

// Beyond these a script is surely mistyped; they also keep frame counts well inside an int.
constexpr double kMaxSeconds = kMaxScriptSeconds;
constexpr long long kMaxFrames = kMaxScriptFrames;
// Start times up to 2^53 seconds keep every whole second exact in a double.
constexpr double kMaxSeed = 9007199254740992.0;

// The carriage return counts as a blank so that a file with CR LF line ends parses like one with
// LF alone: lines are cut at the LF, and the CR left behind is dropped with the trailing blanks.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A '#' word that is not a tag ("#101", "#-1") starts a comment.
bool startsComment(std::string_view word) {
    if (word.empty() || word.front() != '#') {
        return false;
    }
    // A lone '#' is a comment. "#-" passes as a tag here, since just one character is looked at,
    // and is refused later by isSelector, which reads the whole number. The cast keeps isdigit
    // defined for bytes above 127, which are negative where char is signed.
    return word.size() == 1 || !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '-');
}

// Splits line into words; stops at a comment. rest receives what follows the first word, with its
// leading blanks removed (expect's text).
std::vector<std::string_view> splitWords(std::string_view line, std::string_view* rest) {
    // The words are views into line, so they hold just as long as the script's text does. With no
    // words found, rest is left as it was.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        size_t end = i;
        while (end < line.size() && !isBlank(line[end])) {
            ++end;
        }
        const std::string_view word = line.substr(i, end - i);
        // Looked at for whole words, so a '#' inside a word, as in "node_start/#101", does not
        // start a comment.
        if (startsComment(word)) {
            break;
        }
        words.push_back(word);
        // Taken here, before later words are tested for a comment, so rest keeps a '#' and what
        // follows it. "expect Score #hot" gives the words "expect" and "Score" but the rest "Score
        // #hot".
        if (words.size() == 1) {
            size_t after = end;
            while (after < line.size() && isBlank(line[after])) {
                ++after;
            }
            std::string_view tail = line.substr(after);
            while (!tail.empty() && isBlank(tail.back())) {
                tail.remove_suffix(1);
            }
            *rest = tail;
        }
        i = end;
    }
    return words;
}

bool parseCount(std::string_view word, long long* out) {
    long long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The end check refuses trailing characters: "12x" stops at the x. A number too large for a
    // long long comes back as an error, and out is written on success alone.
    if (error != std::errc() || end != word.data() + word.size() || value < 0) {
        return false;
    }
    *out = value;
    return true;
}

// Steps separated by '/', each a node name or '#' and a whole number (a tag).
bool isSelector(std::string_view selector) {
    size_t start = 0;
    // The loop also runs with start equal to the size, so that an empty selector and one ending in
    // '/' meet an empty step and are refused. For "a/", the first step ends at 1, start becomes 2,
    // the size, and the second step is empty. For "a", start becomes 2, past the size 1, and the
    // loop ends.
    while (start <= selector.size()) {
        const size_t end = std::min(selector.find('/', start), selector.size());
        const std::string_view step = selector.substr(start, end - start);
        if (step.empty()) {
            return false;
        }
        // The whole step after '#' must be a number, negative ones included: "#-1" passes, "#1x"
        // does not. Steps without '#' are names and may hold any characters but the '/' that
        // splits them.
        if (step.front() == '#') {
            long long tag = 0;
            const auto [stop, error] = std::from_chars(step.data() + 1, step.data() + step.size(), tag);
            if (error != std::errc() || stop != step.data() + step.size()) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

struct Grammar {
    std::string_view name;
    Command::Kind kind;
    int words;  // arguments after the command word; -1: the rest of the line
};

// Read by parseScript to find a command and by formatCommand to find its name, so a kind must
// stand here once. The argument count is also what lets readArguments index words without further
// checks: a new entry's count must cover the highest index its case reads.
constexpr Grammar kGrammar[] = {
    {"wait", Command::Kind::kWait, 1},
    {"frames", Command::Kind::kFrames, 1},
    {"tap", Command::Kind::kTap, 2},
    {"press", Command::Kind::kPress, 2},
    {"move", Command::Kind::kMove, 2},
    {"release", Command::Kind::kRelease, 2},
    {"cancel", Command::Kind::kCancel, 2},
    {"drag", Command::Kind::kDrag, 5},
    {"tap-node", Command::Kind::kTapNode, 1},
    {"drag-node", Command::Kind::kDragNode, 4},
    {"press-node", Command::Kind::kPressNode, 1},
    {"move-node", Command::Kind::kMoveNode, 1},
    {"release-node", Command::Kind::kReleaseNode, 1},
    {"tap-item", Command::Kind::kTapItem, 2},
    {"shot", Command::Kind::kShot, 1},
    {"background", Command::Kind::kBackground, 0},
    {"foreground", Command::Kind::kForeground, 0},
    {"expect", Command::Kind::kExpect, -1},
    {"expect-node", Command::Kind::kExpectNode, 1},
    {"quit", Command::Kind::kQuit, 0},
};

// Fills command from the words after the command word; an error message when they do not fit.
std::string readArguments(const Grammar& grammar, const std::vector<std::string_view>& words,
                          std::string_view rest, Command* command) {
    const std::string name(grammar.name);
    if (grammar.words < 0) {
        if (rest.empty()) {
            return name + " needs the text to look for";
        }
        command->text = std::string(rest);
        return {};
    }
    // A trailing comment is already gone from words, so "wait 2 # pause" counts as one argument.
    // From here on, words[1] up to words[grammar.words] exist.
    const size_t given = words.size() - 1;
    if (given != static_cast<size_t>(grammar.words)) {
        return name + " takes " + std::to_string(grammar.words) + " argument" +
               (grammar.words == 1 ? "" : "s") + ", given " + std::to_string(given);
    }
    // The helpers below return an empty string for success, so calls can be chained and the first
    // fault is the one reported.
    const auto number = [&](size_t index, double* out) {
        return parseDecimal(words[index], out)
                   ? std::string()
                   : name + ": '" + std::string(words[index]) + "' is not a number";
    };
    const auto point = [&](size_t index, ke::Vec2* out) {
        double x = 0, y = 0;
        std::string fault = number(index, &x);
        if (fault.empty()) {
            fault = number(index + 1, &y);
        }
        *out = {static_cast<float>(x), static_cast<float>(y)};
        // A number past a float's range would become an infinite point.
        if (fault.empty() && !(std::isfinite(out->x) && std::isfinite(out->y))) {
            fault = name + ": the point is too far out to be one";
        }
        return fault;
    };
    // The value is stored before its range is checked; that does no harm because parseScript drops
    // the command when a fault comes back.
    const auto seconds = [&](size_t index) {
        std::string fault = number(index, &command->seconds);
        if (fault.empty() && (command->seconds < 0 || command->seconds > kMaxSeconds)) {
            fault =
                name + ": seconds must be from 0 to " + std::to_string(static_cast<long long>(kMaxSeconds));
        }
        return fault;
    };

    switch (grammar.kind) {
        case Command::Kind::kWait:
            return seconds(1);
        case Command::Kind::kFrames:
            // The limit itself is allowed: 100000000 passes and 100000001 is refused.
            if (!parseCount(words[1], &command->count) || command->count > kMaxFrames) {
                return "frames: '" + std::string(words[1]) + "' is not a frame count from 0 to " +
                       std::to_string(kMaxFrames);
            }
            return {};
        case Command::Kind::kTap:
        case Command::Kind::kPress:
        case Command::Kind::kMove:
        case Command::Kind::kRelease:
        case Command::Kind::kCancel:
            return point(1, &command->from);
        // "drag 10 20 110 20 0.5" has its start in words 1 and 2, its end in words 3 and 4 and its
        // seconds in word 5.
        case Command::Kind::kDrag: {
            std::string fault = point(1, &command->from);
            if (fault.empty()) {
                fault = point(3, &command->to);
            }
            return fault.empty() ? seconds(5) : fault;
        }
        case Command::Kind::kTapNode:
        case Command::Kind::kExpectNode:
        case Command::Kind::kTapItem:
        case Command::Kind::kDragNode:
        case Command::Kind::kPressNode:
        case Command::Kind::kMoveNode:
        case Command::Kind::kReleaseNode:
            // These commands share a selector as their first argument, checked before the rest.
            // Then drag-node reads a distance and seconds, and tap-item an index.
            command->text = std::string(words[1]);
            if (!isSelector(command->text)) {
                return name + ": '" + command->text + "' is not a selector (names or #TAGs separated by '/')";
            }
            if (grammar.kind == Command::Kind::kDragNode) {
                std::string fault = point(2, &command->to);
                return fault.empty() ? seconds(4) : fault;
            }
            if (grammar.kind != Command::Kind::kTapItem) {  // the others take the selector alone
                return {};
            }
            if (!parseCount(words[2], &command->count)) {
                return "tap-item: '" + std::string(words[2]) + "' is not an item index (0 or more)";
            }
            return {};
        case Command::Kind::kShot:
            command->text = std::string(words[1]);
            if (!isPlainShotName(command->text)) {
                return "shot: '" + command->text +
                       "' is not a plain file name (letters, digits, '-', '_', '.'; not starting with '.'; "
                       "at most " +
                       std::to_string(kMaxShotName) + " characters)";
            }
            return {};
        case Command::Kind::kBackground:
        case Command::Kind::kForeground:
        case Command::Kind::kExpect:
        case Command::Kind::kQuit:
            return {};
    }
    return {};
}

// As short as reads back to the same value; whole numbers without an exponent.
std::string formatNumber(double value) {
    char text[40];
    // Below 1e15 a whole number has at most 15 digits, which fits text with room to spare. Larger
    // ones go through the loop below and may get an exponent, as "1e+15" does, which parseDecimal
    // reads too.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    // 17 significant digits are enough to bring back any finite double, so the loop ends with a
    // text that reads back. 0.1 is done at 6 digits.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

// The floats are widened to double first, so a coordinate of 0.1f is written as
// 0.10000000149011612. That is longer than a float needs, but it turns into the same float when
// read.
std::string formatPoint(const ke::Vec2& point) {
    return formatNumber(point.x) + " " + formatNumber(point.y);
}

}  // namespace

std::string formatCommand(const Command& command) {
    using Kind = Command::Kind;
    std::string name;
    for (const Grammar& grammar : kGrammar) {
        if (grammar.kind == command.kind) {
            name = std::string(grammar.name);
        }
    }
    // The arguments must be written in the order readArguments reads them; a change to one needs
    // the same change in the other.
    switch (command.kind) {
        case Kind::kWait:
            return name + " " + formatNumber(command.seconds);
        case Kind::kFrames:
            return name + " " + std::to_string(command.count);
        case Kind::kTap:
        case Kind::kPress:
        case Kind::kMove:
        case Kind::kRelease:
        case Kind::kCancel:
            return name + " " + formatPoint(command.from);
        case Kind::kDrag:
            return name + " " + formatPoint(command.from) + " " + formatPoint(command.to) + " " +
                   formatNumber(command.seconds);
        case Kind::kDragNode:
            return name + " " + command.text + " " + formatPoint(command.to) + " " +
                   formatNumber(command.seconds);
        case Kind::kTapItem:
            return name + " " + command.text + " " + std::to_string(command.count);
        case Kind::kTapNode:
        case Kind::kPressNode:
        case Kind::kMoveNode:
        case Kind::kReleaseNode:
        case Kind::kShot:
        case Kind::kExpect:
        case Kind::kExpectNode:
            return name + " " + command.text;
        case Kind::kBackground:
        case Kind::kForeground:
        case Kind::kQuit:
            return name;
    }
    return name;
}

bool parseDecimal(std::string_view text, double* out) {
    // from_chars reads plain decimals only: "0x10" stops at the x, and a sign of '+', blanks or a
    // number past a double's range are refused rather than read as something else.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts the words "inf" and "nan", which the isfinite test turns away. The
    // end test refuses anything left after the number, such as the "s" of "5s".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    *out = value;
    return true;
}

bool parseSeed(std::string_view text, double* out) {
    double seed = 0;
    // The value counts, not the spelling: "1e3" is the seed 1000, while "1.5" fails the floor
    // test. 2^53 itself is still accepted.
    if (!parseDecimal(text, &seed) || seed < 0 || seed > kMaxSeed || seed != std::floor(seed)) {
        return false;
    }
    *out = seed;
    return true;
}

std::string formatSeed(double seed) {
    // The largest seed, 9007199254740992, is past formatNumber's 1e15 limit but comes out in full:
    // it takes 16 digits to read back, and at that precision %g uses no exponent.
    return "seed " + formatNumber(seed);
}

std::string formatSet(const std::string& key, const std::string& value) {
    // Written without quoting. parseScript splits at the first '=', so the value may hold '=' but
    // the key may not, and blanks at the value's end are lost on reading.
    return "set " + key + "=" + value;
}

bool isPlainShotName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > kMaxShotName) {
        return false;
    }
    for (const char c : name) {
        // Path separators fail this test, so the name cannot lead into another folder. The cast is
        // needed because isalnum is undefined for negative values, which bytes of non-ASCII text
        // can be.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
            return false;
        }
    }
    return true;
}

ParsedScript parseScript(std::string_view text, const std::string& source) {
    Script script;
    script.source = source;
    // A script saved by an editor that marks its encoding starts with the UTF-8 byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    int lineNumber = 0;
    size_t start = 0;
    // Text ending in a line break yields one more, empty line, which is skipped below. Empty text
    // gives a script without commands, not an error.
    while (start <= text.size()) {
        const size_t newline = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, newline - start);
        start = newline + 1;
        ++lineNumber;
        // A NUL would cut the line short wherever it is passed on as C text (a shot's name, a
        // selector), so the line would do something other than what it reads as.
        if (line.find('\0') != std::string_view::npos) {
            return {std::nullopt, {lineNumber, "a NUL byte in the line: a script is text"}};
        }

        std::string_view rest;
        const std::vector<std::string_view> words = splitWords(line, &rest);
        // Blank and comment lines are skipped after being counted, so the numbers in messages
        // match what an editor shows.
        if (words.empty()) {
            continue;
        }
        if (words[0] == "seed") {
            double seed = 0;
            if (words.size() != 2 || !parseSeed(words[1], &seed)) {
                return {std::nullopt, {lineNumber, "seed takes one whole number of seconds, 0 or more"}};
            }
            if (script.seed) {
                return {std::nullopt, {lineNumber, "a script has one seed"}};
            }
            script.seed = seed;
            continue;
        }
        if (words[0] == "set") {
            // Split from rest, not from words, so the value keeps its inner blanks, further '='
            // and any '#': "set title=Hello there=2" stores "Hello there=2" under "title". An
            // empty value is accepted, and a repeated key is stored again, in order.
            const size_t equals = rest.find('=');
            if (equals == std::string_view::npos || equals == 0 ||
                rest.substr(0, equals).find_first_of(" \t") != std::string_view::npos) {
                return {std::nullopt, {lineNumber, "set takes KEY=VALUE, a key without blanks"}};
            }
            script.sets.emplace_back(std::string(rest.substr(0, equals)),
                                     std::string(rest.substr(equals + 1)));
            continue;
        }
        const Grammar* grammar = nullptr;
        for (const Grammar& candidate : kGrammar) {
            if (candidate.name == words[0]) {
                grammar = &candidate;
            }
        }
        if (!grammar) {
            return {std::nullopt, {lineNumber, "unknown command '" + std::string(words[0]) + "'"}};
        }
        Command command;
        command.kind = grammar->kind;
        command.line = lineNumber;
        if (std::string fault = readArguments(*grammar, words, rest, &command); !fault.empty()) {
            return {std::nullopt, {lineNumber, std::move(fault)}};
        }
        script.commands.push_back(std::move(command));
    }
    return {std::move(script), {}};
}

}  // namespace desktop
