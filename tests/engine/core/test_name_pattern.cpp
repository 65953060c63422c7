#include "engine/core/name_pattern.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace ke {
namespace {

using Reading = NamePattern::Reading;

// Every name of up to three bytes over bytes that the patterns below tell apart, and longer or
// odder names: a part's, bytes beyond ASCII, zero bytes (which the reference reading's '.' does
// not take).
std::vector<std::string> names() {
    const std::string alphabet = {'a', 'b', 'x', '1', '_', '-', ']', 'A', ' ', '.', '\n'};
    std::vector<std::string> all = {""};
    for (size_t from = 0, length = 0; length < 3; ++length) {
        const size_t to = all.size();
        for (size_t i = from; i < to; ++i) {
            for (const char c : alphabet) {
                all.push_back(all[i] + c);
            }
        }
        from = to;
    }
    for (const char* name : {"part_1",
                             "part_12_dest",
                             "part_abcxxx",
                             "part_",
                             "part_x!",
                             "part_\xe9",
                             "\xe9",
                             "part",
                             "abab",
                             "aaaa",
                             "abcd",
                             "abbcd",
                             "xxxxxxxxxxxxxxxxx",
                             "{",
                             "}",
                             "a{1}",
                             "(",
                             "|",
                             "$",
                             "^",
                             "*",
                             "\t",
                             "\x7f",
                             "\x01",
                             "~"}) {
        all.emplace_back(name);
    }
    all.emplace_back(std::string("\0", 1));
    all.emplace_back(std::string("a\0", 2));
    all.emplace_back(std::string("part_\0", 6));
    return all;
}

// The reading each pattern gets, and that every reading finds exactly the names the standard
// library's POSIX extended expression matches whole.
TEST(NamePattern, EveryReadingMatchesTheNamesThePosixReadingDoes) {
    const struct {
        const char* pattern;
        bool automaton;  // read by the pattern's own automaton, else by RE2 or the reference
    } cases[] = {
        // The game's own patterns.
        {"part_[[:alnum:]]+", true},
        {"part_[[:alnum:]]+_dest", true},
        {"part_[[:alnum:]]+x{0,16}", true},
        // Alternatives, groups, repeats and bounds.
        {"a|b", true},
        {"(ab)+", true},
        {"(a|b){2}", true},
        {"a{2,3}", true},
        {"a{2,}", true},
        {"a{0}", true},
        {"a{0,1}b", true},
        {"a{1}", true},
        {"(a*)*", true},
        {"(a+|b+)*x", true},
        {"(a|ab)(c|bcd)(d*)", true},
        {"((a|b)*x)?", true},
        {"x*part_1", true},
        {"part_1?", true},
        {"p.*t", true},
        {"a.b", true},
        {".", true},
        {"..", true},
        {".*", true},
        {"(((((a)))))", true},
        // Brackets: ']' first and '-' at either end stand for themselves; ranges; classes.
        {"[]a]", true},
        {"[a-]", true},
        {"[-a]", true},
        {"[^a]", true},
        {"[^]]", true},
        {"[]-a]", true},
        {"[a^]", true},
        {"[*+?{}()|$^]", true},
        {"[a-c][x-z]?", true},
        {"[ -~]+", true},
        {"[^-a]+", true},
        {"[[:alpha:][:digit:]]+", true},
        {"[[:alnum:]_]+", true},
        {"[[:alpha:]-]", true},
        {"[^[:alpha:]]", true},
        {"[[:punct:]]+", true},
        {"[[:space:]]", true},
        {"[[:upper:]]", true},
        {"[[:lower:]]", true},
        {"[[:xdigit:]]*", true},
        {"[[:cntrl:]]", true},
        {"[[:blank:]]", true},
        {"[[:graph:]]", true},
        {"[[:print:]]", true},
        // Left to the other readings: anchors, stacked repeats, escapes, collating elements,
        // empty expressions, alternatives and groups, ranges that read differently, bounds that
        // are faults, and expressions too large for a small table.
        {"^a$", false},
        {"a^b", false},
        {"a**", false},
        {"a+*", false},
        {"*a", false},
        {"\\(", false},
        {"a\\.b", false},
        {"[[.a.]]", false},
        {"[.]", false},
        {"[[=a=]]", false},
        {"[:alpha:]", false},
        {"[[:foo:]]", false},
        {"[[:alpha:]-z]", false},
        {"[a-c-e]", false},
        {"[--a]", false},
        {"[z-a]", false},
        {"[a", false},
        {"[]", false},
        {"]", false},
        {"", false},
        {"()", false},
        {"a||b", false},
        {"(|a)", false},
        {"a|", false},
        {"(", false},
        {"a)", false},
        {"a{", false},
        {"a{2,1}", false},
        {"a{01}", false},
        {"{1}", false},
        {"a}", false},
        {"a{1001}", false},
        {"a{64}", false},
        {"(a|b)*a(a|b){9}", false},
        {"part_\xe9", false},
    };
    const std::vector<std::string> all = names();
    for (const auto& c : cases) {
        std::vector<bool> expected;
        bool bad = false;
        try {
            const std::regex reference(c.pattern, std::regex::extended);
            for (const std::string& name : all) {
                expected.push_back(std::regex_match(name, reference));
            }
        } catch (const std::regex_error&) {
            bad = true;
        }
        const std::shared_ptr<const NamePattern> pattern = NamePattern::compile(c.pattern);
        EXPECT_EQ(pattern == nullptr, bad) << c.pattern;
        if (!pattern) {
            continue;
        }
        EXPECT_EQ(pattern->reading() == Reading::kAutomaton, c.automaton) << c.pattern;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(pattern->matches(all[i]), expected[i]) << c.pattern << " on '" << all[i] << "'";
        }
    }
}

}  // namespace
}  // namespace ke
