#pragma once
// One loosely typed value as the game's configuration files and stored settings hold it: nothing,
// a boolean, an integer, a real, a text, a map of text to values or a list of values.
//
// The conversions never fail: a value asked for as another type gives the nearest sensible answer
// (see each one), so a catalogue that writes "5" where a number was meant still reads as 5.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ke {

class Value;
// Ordered by key, so walking a map gives the same order on every run and every machine.
using ValueMap = std::map<std::string, Value, std::less<>>;
using ValueVector = std::vector<Value>;

class Value {
  public:
    enum class Type { kNull, kBool, kInt, kDouble, kString, kMap, kVector };

    Value() = default;
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<int64_t>(i)) {}
    Value(int64_t i) : data_(i) {}
    Value(float f) : data_(static_cast<double>(f)) {}
    Value(double d) : data_(d) {}
    Value(const char* text) : data_(std::string(text ? text : "")) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(ValueMap map);
    Value(ValueVector vector);

    Value(const Value& other);
    Value(Value&& other) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept = default;
    ~Value();

    Type getType() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return getType() == Type::kNull; }

    // Text: an integer in decimal, a boolean as "true"/"false", a real in the shortest form that
    // reads back to the same number ("0.1", "1e+21", "nan"); maps, lists and nothing give "".
    std::string asString() const;
    // Integer: text parsed from its leading decimal digits (" 42px" gives 42, "abc" gives 0), a real
    // truncated toward zero, a boolean as 1/0; anything out of range is held at the nearest bound.
    int asInt() const;
    int64_t asInt64() const;
    // Boolean: a non-zero number, or a text that is "true" or "yes" (any case) or a non-zero number.
    bool asBool() const;
    // Real: text parsed from its leading number ("2.5s" gives 2.5), a boolean as 1/0.
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }

    // The map or list held; an empty one for any other value.
    const ValueMap& asValueMap() const;
    const ValueVector& asValueVector() const;
    // The map or list held, for building values; null for any other value.
    ValueMap* getMap();
    ValueVector* getVector();

    bool operator==(const Value& other) const;

  private:
    using Data = std::variant<std::monostate, bool, int64_t, double, std::string, std::unique_ptr<ValueMap>,
                              std::unique_ptr<ValueVector>>;
    Data data_;
};

}  // namespace ke
