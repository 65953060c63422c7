// Name patterns on arbitrary bytes: the first line is the pattern, each further line a node's
// name. The search must find exactly the names a POSIX extended expression matches whole, and
// must turn away exactly the patterns that are not such expressions.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/node.h"

namespace {

// Long or deeply nested expressions exhaust the reference reading's own stack, and runs of
// repeats take it exponential time; neither is what is tested here.
constexpr size_t kLongestPattern = 48;
constexpr size_t kLongestName = 24;
constexpr size_t kNames = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\n');
    const std::string pattern(input.substr(0, end));
    if (pattern.size() > kLongestPattern) {
        return 0;
    }
    // Large bounds ({2,3221}) unroll into thousands of states whose matching runs the reference
    // reading out of stack; the reading of bounds is tested by the search's own table.
    for (size_t i = 0; i + 2 < pattern.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(pattern[i])) &&
            std::isdigit(static_cast<unsigned char>(pattern[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(pattern[i + 2]))) {
            return 0;
        }
    }
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (std::string_view("*+?}").find(pattern[i]) != std::string_view::npos &&
            std::string_view("*+?{").find(pattern[i + 1]) != std::string_view::npos) {
            return 0;
        }
    }
    std::vector<std::string> names;
    for (size_t at = end; at != std::string_view::npos && names.size() < kNames;) {
        const size_t next = input.find('\n', at + 1);
        names.emplace_back(input.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
        if (names.back().size() > kLongestName) {
            return 0;
        }
        at = next;
    }

    // A leading "//" asks for every depth and is no part of the expression; the names below all
    // stand one level down, where both searches look.
    const std::string expression = pattern.starts_with("//") ? pattern.substr(2) : pattern;
    bool bad = false;
    std::vector<bool> expected;
    try {
        const std::regex reference(expression, std::regex::extended);
        for (const std::string& name : names) {
            expected.push_back(std::regex_match(name, reference));
        }
    } catch (const std::regex_error&) {
        bad = true;
    }

    static ke::LogCapture* const log = new ke::LogCapture();
    log->clear();
    ke::Node* root = ke::Node::create();
    for (const std::string& name : names) {
        ke::Node* child = ke::Node::create();
        child->setName(name);
        root->addChild(child);
    }
    std::vector<bool> found(names.size(), false);
    root->findDescendants(pattern, [&](ke::Node* node) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (root->getChildren()[i] == node) {
                found[i] = true;
            }
        }
        return false;
    });
    if (log->contains("bad name pattern") != bad || (!bad && found != expected)) {
        __builtin_trap();
    }
    ke::AutoreleasePool::get().drain();
    return 0;
}
