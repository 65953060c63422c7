// Whole-name patterns for Node::findDescendants: POSIX extended regular expressions, each matched
// against a whole node name. Internal to the scene graph; its tests hold the readings to one
// another.
#pragma once

#include <memory>
#include <string>

namespace ke {

class NamePattern {
  public:
    // Which reading decides the names: the pattern's own automaton (the common, small
    // expressions: matched a byte at a time, without allocating), RE2, or the standard library's
    // POSIX extended expressions, the reference that the other two read exactly as.
    enum class Reading { kAutomaton, kRe2, kReference };

    // Null for an expression that is not a POSIX extended regular expression.
    static std::shared_ptr<const NamePattern> compile(const std::string& expression);

    NamePattern();
    ~NamePattern();
    NamePattern(const NamePattern&) = delete;
    NamePattern& operator=(const NamePattern&) = delete;

    bool matches(const std::string& name) const;
    Reading reading() const;

  private:
    struct Readings;

    bool compileReference() const;

    std::string expression_;
    // The start every matching name must begin with: most names are turned away by it alone.
    std::string prefix_;
    std::unique_ptr<Readings> readings_;
};

// The last few compiled patterns are kept: compiling costs more than matching a whole screen's
// names, and screens search with the same few patterns. Null for a bad expression.
std::shared_ptr<const NamePattern> compiledNamePattern(const std::string& expression);

}  // namespace ke
