#include "engine/core/name_pattern.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <regex>
#include <string_view>
#include <utility>
#include <vector>

// The browser build has no RE2: the names an automaton does not read go to the standard
// library's reading alone.
#if KE_HAVE_RE2
#include <re2/re2.h>
#endif

namespace ke {
namespace {

// The start of a name pattern that every matching name must begin with, so that most names are
// turned away without running the expression. Empty when the pattern has no such start.
std::string literalPrefix(const std::string& expression) {
    if (expression.find('|') != std::string::npos) {
        return {};
    }
    static const std::string kSpecial = ".[]()*+?{}^$\\";
    size_t end = 0;
    while (end < expression.size() && kSpecial.find(expression[end]) == std::string::npos) {
        ++end;
    }
    // A repeat makes the character before it optional when it allows zero copies, and so does
    // '+' with a further repeat after it ("a+*" matches the empty name): the character before any
    // repeat is left out.
    if (end < expression.size() && end > 0 &&
        std::string_view("*+?{").find(expression[end]) != std::string_view::npos) {
        --end;
    }
    return expression.substr(0, end);
}

constexpr std::string_view kClasses[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                         "lower", "print", "punct", "space", "upper", "xdigit"};

// Which of kClasses the name is, or -1.
int classIndex(std::string_view name) {
    const auto found = std::find(std::begin(kClasses), std::end(kClasses), name);
    return found == std::end(kClasses) ? -1 : static_cast<int>(found - std::begin(kClasses));
}

// Whether byte c is in kClasses[index], in the "C" locale the names are read in.
bool inClass(int index, int c) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    const bool graph = c > ' ' && c < 0x7f;
    switch (index) {
        case 0:
            return upper || lower || digit;
        case 1:
            return upper || lower;
        case 2:
            return c == ' ' || c == '\t';
        case 3:
            return c < ' ' || c == 0x7f;
        case 4:
            return digit;
        case 5:
            return graph;
        case 6:
            return lower;
        case 7:
            return graph || c == ' ';
        case 8:
            return graph && !(upper || lower || digit);
        case 9:
            return c == ' ' || (c >= '\t' && c <= '\r');
        case 10:
            return upper;
        default:
            return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
}

// A byte of an expression that stands for itself outside brackets.
bool isOrdinary(char c) {
    return c != '\0' && !(c & 0x80) && std::string_view(".[]()*+?{}|^$\\").find(c) == std::string_view::npos;
}

// A set of bytes, a bit each.
struct ByteSet {
    std::array<uint64_t, 4> words{};

    void add(unsigned b) { words[b / 64] |= uint64_t{1} << (b % 64); }
    void addRange(unsigned low, unsigned high) {
        for (unsigned b = low; b <= high; ++b) {
            add(b);
        }
    }
    ByteSet& operator|=(const ByteSet& o) {
        for (size_t w = 0; w < words.size(); ++w) {
            words[w] |= o.words[w];
        }
        return *this;
    }
    void invert() {
        for (uint64_t& w : words) {
            w = ~w;
        }
    }
};

// The bytes of each of kClasses.
const std::array<ByteSet, std::size(kClasses)>& classBytes() {
    static const std::array<ByteSet, std::size(kClasses)> kBytes = [] {
        std::array<ByteSet, std::size(kClasses)> bytes;
        for (size_t index = 0; index < bytes.size(); ++index) {
            for (unsigned b = 0; b < 256; ++b) {
                if (inClass(static_cast<int>(index), static_cast<int>(b))) {
                    bytes[index].add(b);
                }
            }
        }
        return bytes;
    }();
    return kBytes;
}

// A whole-name matcher that steps once per byte of a name through a table: the deterministic
// automaton of the expression's positions (each character, dot or bracket of the expression,
// bounds written out), built when the pattern is compiled.
//
// It reads the plain forms that name patterns are made of, in the one way every POSIX reading
// agrees on: characters, '.', brackets with ranges and the standard classes, groups,
// alternatives, and one '*', '+', '?' or bound after each atom. Anything else (anchors,
// backslashes, collating elements, empty alternatives or groups, stacked repeats, bytes beyond
// ASCII, expressions of more than 63 positions or 255 states) is left to the other readings.
class NameAutomaton {
  public:
    enum class Answer { kNo, kYes, kAskReference };

    // Null when the expression is not one of the forms read here.
    static std::unique_ptr<const NameAutomaton> build(std::string_view expression, std::string_view prefix) {
        Parser parser(expression);
        Fragment whole;
        if (!parser.alternatives(&whole, 0) || parser.at() != expression.size()) {
            return nullptr;
        }
        auto automaton = std::make_unique<NameAutomaton>();
        if (!automaton->determinize(parser, whole)) {
            return nullptr;
        }
        automaton->afterPrefix_ = automaton->kStart();
        for (const char c : prefix) {
            automaton->afterPrefix_ = automaton->step(automaton->afterPrefix_, c);
        }
        return automaton;
    }

    // The name's bytes from `from` on, read from the state its prefix leads to. A zero byte is
    // no character to the reference reading's '.', so a name holding one is left to it.
    Answer matches(std::string_view name, size_t from) const {
        uint32_t state = afterPrefix_;
        const uint16_t* next = next_.data();
        for (size_t i = from; i < name.size() && state >= kStart(); ++i) {
            state = next[state + byteClass_[static_cast<unsigned char>(name[i])]];
        }
        if (state == kAsk()) {
            return Answer::kAskReference;
        }
        return accepting_[state] != 0 ? Answer::kYes : Answer::kNo;
    }

  private:
    static constexpr size_t kMostPositions = 64;  // position 0 stands for the start
    static constexpr size_t kMostStates = 255;
    static constexpr int kDeepestGroup = 32;
    static constexpr int kLargestBound = 1000;

    // What a piece of the expression contributes: whether it matches the empty name, the
    // positions a match of it can start and end on.
    struct Fragment {
        bool empty = true;
        uint64_t first = 0;
        uint64_t last = 0;
    };

    // Reads the expression and numbers its positions: which bytes each takes (as, per byte, the
    // set of positions taking it) and which positions may follow each.
    class Parser {
      public:
        explicit Parser(std::string_view expression) : e_(expression) {}

        size_t at() const { return i_; }
        const std::array<uint64_t, kMostPositions>& follow() const { return follow_; }
        const std::array<uint64_t, 256>& takes() const { return takes_; }

        bool alternatives(Fragment* out, int depth) {
            if (depth > kDeepestGroup || !sequence(out, depth)) {
                return false;
            }
            while (peek('|')) {
                ++i_;
                Fragment branch;
                if (!sequence(&branch, depth)) {
                    return false;
                }
                out->empty = out->empty || branch.empty;
                out->first |= branch.first;
                out->last |= branch.last;
            }
            return true;
        }

      private:
        bool peek(char c) const { return i_ < e_.size() && e_[i_] == c; }

        bool sequence(Fragment* out, int depth) {
            bool any = false;
            while (i_ < e_.size() && e_[i_] != '|' && e_[i_] != ')') {
                Fragment piece;
                if (!this->piece(&piece, depth)) {
                    return false;
                }
                *out = then(*out, piece);
                any = true;
            }
            return any;
        }

        bool piece(Fragment* out, int depth) {
            const size_t atomAt = i_;
            if (!atom(out, depth)) {
                return false;
            }
            int least = 1;
            int most = 1;  // -1: no end
            if (peek('*') || peek('+') || peek('?')) {
                least = e_[i_] == '+' ? 1 : 0;
                most = e_[i_] == '?' ? 1 : -1;
                ++i_;
            } else if (peek('{') && !bound(&least, &most)) {
                return false;
            }
            if (i_ < e_.size() && std::string_view("*+?{").find(e_[i_]) != std::string_view::npos) {
                return false;  // stacked repeats read differently from one reading to the next
            }
            if (least == 1 && most == 1) {
                return true;
            }
            // The atom is already read once; each further copy reads its text again, so that
            // every copy has positions of its own.
            const Fragment once = *out;
            const auto copy = [&](Fragment* again) {
                const size_t resume = i_;
                i_ = atomAt;
                const bool read = atom(again, depth);
                i_ = resume;
                return read;
            };
            Fragment whole;  // matches the empty name only, until copies are added
            const int copies = most < 0 ? std::max(least, 1) : most;
            for (int k = 0; k < copies; ++k) {
                Fragment one = once;
                if (k > 0 && !copy(&one)) {
                    return false;
                }
                if (most < 0 && k == copies - 1) {
                    repeat(one);
                    one.empty = one.empty || least == 0;
                } else if (k >= least) {
                    one.empty = true;
                }
                whole = then(whole, one);
            }
            *out = whole;
            return true;
        }

        // {m}, {m,} or {m,n}: whole numbers without leading zeros, m at most n.
        bool bound(int* least, int* most) {
            ++i_;
            if (!number(least)) {
                return false;
            }
            *most = *least;
            if (peek(',')) {
                ++i_;
                *most = -1;
                if (!peek('}') && !number(most)) {
                    return false;
                }
            }
            if (!peek('}') || (*most >= 0 && *most < *least)) {
                return false;
            }
            ++i_;
            return true;
        }

        bool number(int* value) {
            const size_t start = i_;
            *value = 0;
            while (i_ < e_.size() && e_[i_] >= '0' && e_[i_] <= '9') {
                *value = *value * 10 + (e_[i_] - '0');
                if (*value > kLargestBound) {
                    return false;
                }
                ++i_;
            }
            return i_ > start && (e_[start] != '0' || i_ == start + 1);
        }

        bool atom(Fragment* out, int depth) {
            if (i_ >= e_.size()) {
                return false;
            }
            const char c = e_[i_];
            if (c == '(') {
                ++i_;
                *out = {};
                if (!alternatives(out, depth + 1) || !peek(')')) {
                    return false;
                }
                ++i_;
                return true;
            }
            ByteSet bytes;
            if (c == '[') {
                if (!bracket(&bytes)) {
                    return false;
                }
            } else if (c == '.') {
                bytes.invert();
                ++i_;
            } else if (isOrdinary(c)) {
                bytes.add(static_cast<unsigned char>(c));
                ++i_;
            } else {
                return false;
            }
            return position(bytes, out);
        }

        // [set], [^set]: ']' first and '-' first or last stand for themselves.
        bool bracket(ByteSet* bytes) {
            ++i_;
            const bool negated = peek('^');
            if (negated) {
                ++i_;
            }
            for (bool first = true;; first = false) {
                if (i_ >= e_.size()) {
                    return false;
                }
                const char c = e_[i_];
                if (first && (c == ':' || c == '.' || c == '=')) {
                    return false;  // "[:alpha:]" without its outer brackets, and the like
                }
                if (c == ']' && !first) {
                    ++i_;
                    break;
                }
                if (c == '[') {
                    if (e_.substr(i_, 2) != "[:") {
                        return false;
                    }
                    const size_t end = e_.find(":]", i_ + 2);
                    const int index =
                        end == std::string_view::npos ? -1 : classIndex(e_.substr(i_ + 2, end - i_ - 2));
                    if (index < 0) {
                        return false;
                    }
                    *bytes |= classBytes()[static_cast<size_t>(index)];
                    i_ = end + 2;
                } else {
                    if (c == '\0' || (c & 0x80) || c == '\\' || (c == '-' && !first && !endsAfter(i_ + 1))) {
                        return false;
                    }
                    char high = c;
                    if (e_.substr(i_ + 1, 1) == "-" && !endsAfter(i_ + 2)) {
                        high = i_ + 2 < e_.size() ? e_[i_ + 2] : '\0';
                        if (c == '-' || high == '\0' || (high & 0x80) || high == '\\' || high == '[' ||
                            high == '-' || high < c) {
                            return false;
                        }
                        i_ += 2;
                    }
                    bytes->addRange(static_cast<unsigned char>(c), static_cast<unsigned char>(high));
                    ++i_;
                }
                // A '-' after a range or class other than the closing one reads differently.
                if (peek('-') && !endsAfter(i_ + 1)) {
                    return false;
                }
            }
            if (negated) {
                bytes->invert();
            }
            return true;
        }

        bool endsAfter(size_t at) const { return at < e_.size() && e_[at] == ']'; }

        bool position(const ByteSet& bytes, Fragment* out) {
            if (positions_ == kMostPositions) {
                return false;
            }
            const uint64_t bit = uint64_t{1} << positions_++;
            for (size_t w = 0; w < bytes.words.size(); ++w) {
                for (uint64_t left = bytes.words[w]; left; left &= left - 1) {
                    takes_[w * 64 + static_cast<size_t>(std::countr_zero(left))] |= bit;
                }
            }
            *out = {false, bit, bit};
            return true;
        }

        // The fragment `a` followed by `b`.
        Fragment then(const Fragment& a, const Fragment& b) {
            link(a.last, b.first);
            return {a.empty && b.empty, a.first | (a.empty ? b.first : 0), b.last | (b.empty ? a.last : 0)};
        }

        void repeat(const Fragment& a) { link(a.last, a.first); }

        void link(uint64_t from, uint64_t to) {
            for (; from; from &= from - 1) {
                follow_[static_cast<size_t>(std::countr_zero(from))] |= to;
            }
        }

        std::string_view e_;
        size_t i_ = 0;
        size_t positions_ = 1;
        std::array<uint64_t, kMostPositions> follow_{};
        std::array<uint64_t, 256> takes_{};
    };

    // States are sets of positions, the last one a name's bytes so far may have ended on; the
    // bytes are grouped into classes that no position tells apart. State 0 is dead, state 1
    // asks the reference (a zero byte), state 2 is the start.
    bool determinize(const Parser& parser, const Fragment& whole) {
        const std::array<uint64_t, 256>& takes = parser.takes();
        std::vector<uint64_t> classTakes = {0};  // class 0: the zero byte
        for (size_t b = 1; b < 256; ++b) {
            const auto found = std::find(classTakes.begin() + 1, classTakes.end(), takes[b]);
            byteClass_[b] = static_cast<uint16_t>(found - classTakes.begin());
            if (found == classTakes.end()) {
                classTakes.push_back(takes[b]);
            }
        }
        classes_ = static_cast<uint16_t>(classTakes.size());
        std::array<uint64_t, kMostPositions> follow = parser.follow();
        follow[0] = whole.first;
        const uint64_t finals = whole.last | (whole.empty ? 1 : 0);
        std::vector<uint64_t> states = {0, 0, 1};
        next_.assign(states.size() * classes_, 0);
        for (size_t s = 2; s < states.size(); ++s) {
            uint64_t reachable = 0;
            for (uint64_t left = states[s]; left; left &= left - 1) {
                reachable |= follow[static_cast<size_t>(std::countr_zero(left))];
            }
            next_[s * classes_] = kAsk();
            for (size_t c = 1; c < classes_; ++c) {
                const uint64_t to = reachable & classTakes[c];
                size_t index = 0;
                if (to) {
                    index =
                        static_cast<size_t>(std::find(states.begin() + 2, states.end(), to) - states.begin());
                    if (index == states.size()) {
                        if (states.size() == kMostStates) {
                            return false;
                        }
                        states.push_back(to);
                        next_.resize(states.size() * classes_, 0);
                    }
                }
                next_[s * classes_ + c] = static_cast<uint16_t>(index * classes_);
            }
        }
        accepting_.assign(next_.size(), 0);
        for (size_t s = 2; s < states.size(); ++s) {
            accepting_[s * classes_] = (states[s] & finals) != 0 ? 1 : 0;
        }
        return true;
    }

    uint32_t kAsk() const { return classes_; }
    uint32_t kStart() const { return 2u * classes_; }
    uint32_t step(uint32_t state, char c) const {
        return state < kStart() ? state : next_[state + byteClass_[static_cast<unsigned char>(c)]];
    }

    // Each state's row of next states, one per byte class; states are named by where their row
    // starts, so a step is one look-up.
    std::vector<uint16_t> next_;
    std::vector<uint8_t> accepting_;  // by where a state's row starts
    std::array<uint16_t, 256> byteClass_{};
    uint16_t classes_ = 0;
    uint32_t afterPrefix_ = 0;
};

#if KE_HAVE_RE2
// Whether RE2 reads the expression exactly as a POSIX extended expression does. What tells the
// two apart: a backslash (an escape to RE2, often a plain character in a POSIX bracket), zero
// bytes and bytes beyond ASCII (which the reference reading compares as signed), collating
// elements, equivalence classes, a range that ends in a class, character classes other than the
// twelve standard ones, braces that are not a bound (plain characters to RE2, a fault to POSIX),
// bounds with leading zeros or above RE2's 1000, and a repeat right after '^' or '$'. Such expressions are
// rare and keep the reference reading.
bool readsTheSameInRe2(std::string_view expression) {
    if (std::any_of(expression.begin(), expression.end(), [](char c) { return c == '\0' || (c & 0x80); }) ||
        expression.find('\\') != std::string_view::npos || expression.find("[.") != std::string_view::npos ||
        expression.find("[=") != std::string_view::npos || expression.find("-[:") != std::string_view::npos) {
        return false;
    }
    for (size_t at = expression.find("[:"); at != std::string_view::npos;
         at = expression.find("[:", at + 1)) {
        const std::string_view rest = expression.substr(at + 2);
        if (std::none_of(std::begin(kClasses), std::end(kClasses), [&](std::string_view name) {
                return rest.starts_with(name) && rest.substr(name.size()).starts_with(":]");
            })) {
            return false;
        }
    }
    for (size_t i = 0; i < expression.size(); ++i) {
        const char c = expression[i];
        if ((c == '^' || c == '$') && i + 1 < expression.size() &&
            std::string_view("*+?{").find(expression[i + 1]) != std::string_view::npos) {
            return false;
        }
        if (c == '}') {
            return false;  // a bound's closing brace is skipped below
        }
        if (c != '{') {
            continue;
        }
        // {m}, {m,} or {m,n}: m and n whole numbers up to 1000 without leading zeros.
        const auto number = [&](size_t* at) {
            const size_t start = *at;
            int value = 0;
            while (*at < expression.size() && expression[*at] >= '0' && expression[*at] <= '9') {
                value = value * 10 + (expression[*at] - '0');
                if (value > 1000) {
                    return false;
                }
                ++*at;
            }
            return *at > start && (expression[start] != '0' || *at == start + 1);
        };
        size_t at = i + 1;
        if (!number(&at)) {
            return false;
        }
        if (at < expression.size() && expression[at] == ',') {
            ++at;
            if (at < expression.size() && expression[at] != '}' && !number(&at)) {
                return false;
            }
        }
        if (at >= expression.size() || expression[at] != '}') {
            return false;
        }
        i = at;
    }
    return true;
}
#endif

}  // namespace

struct NamePattern::Readings {
    std::unique_ptr<const NameAutomaton> automaton;
#if KE_HAVE_RE2
    std::unique_ptr<const RE2> re2;
#endif
    std::unique_ptr<const std::regex> reference;  // made when first needed
};

NamePattern::NamePattern() : readings_(std::make_unique<Readings>()) {}

NamePattern::~NamePattern() = default;

std::shared_ptr<const NamePattern> NamePattern::compile(const std::string& expression) {
    auto pattern = std::make_shared<NamePattern>();
    pattern->expression_ = expression;
    pattern->prefix_ = literalPrefix(expression);
    pattern->readings_->automaton = NameAutomaton::build(expression, pattern->prefix_);
    if (pattern->readings_->automaton) {
        return pattern;
    }
#if KE_HAVE_RE2
    if (readsTheSameInRe2(expression)) {
        RE2::Options options;
        options.set_posix_syntax(true);
        options.set_longest_match(true);
        options.set_encoding(RE2::Options::EncodingLatin1);  // bytes, like the names
        options.set_dot_nl(true);
        options.set_one_line(true);
        options.set_log_errors(false);
        auto re2 = std::make_unique<const RE2>(expression, options);
        if (re2->ok()) {
            pattern->readings_->re2 = std::move(re2);
            return pattern;
        }
        // the reference reading decides what is wrong with it
    }
#endif
    return pattern->compileReference() ? pattern : nullptr;
}

bool NamePattern::matches(const std::string& name) const {
    // Byte by byte: the prefixes are a few bytes long, shorter than a call to compare them costs.
    if (name.size() < prefix_.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix_.size(); ++i) {
        if (name[i] != prefix_[i]) {
            return false;
        }
    }
    if (readings_->automaton) {
        switch (readings_->automaton->matches(name, prefix_.size())) {
            case NameAutomaton::Answer::kNo:
                return false;
            case NameAutomaton::Answer::kYes:
                return true;
            case NameAutomaton::Answer::kAskReference:
                break;
        }
    }
#if KE_HAVE_RE2
    // A zero byte in a name is no character to the reference reading's '.'.
    if (readings_->re2 && name.find('\0') == std::string::npos) {
        return RE2::FullMatch(name, *readings_->re2);
    }
#endif
    return (readings_->reference || compileReference()) && std::regex_match(name, *readings_->reference);
}

NamePattern::Reading NamePattern::reading() const {
    if (readings_->automaton) {
        return Reading::kAutomaton;
    }
#if KE_HAVE_RE2
    if (readings_->re2) {
        return Reading::kRe2;
    }
#endif
    return Reading::kReference;
}

bool NamePattern::compileReference() const {
    try {
        readings_->reference = std::make_unique<const std::regex>(expression_, std::regex::extended);
    } catch (const std::regex_error&) {
        return false;
    }
    return true;
}

std::shared_ptr<const NamePattern> compiledNamePattern(const std::string& expression) {
    static constexpr size_t kKept = 8;
    static std::vector<std::pair<std::string, std::shared_ptr<const NamePattern>>> kept;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].first == expression) {
            std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                        kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return kept.front().second;
        }
    }
    std::shared_ptr<const NamePattern> compiled = NamePattern::compile(expression);
    if (!compiled) {
        return nullptr;
    }
    if (kept.size() == kKept) {
        kept.pop_back();
    }
    kept.insert(kept.begin(), {expression, compiled});
    return compiled;
}

}  // namespace ke
