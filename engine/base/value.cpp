/*
 * Stores and converts loosely typed values, with maps and lists held through owning pointers in a
 * variant. The conversions branch on getType(), which is the variant's index, so the order of Type
 * must match the order of alternatives in Data, or std::get throws. Text goes through two separate
 * parsers, one for integers and one for reals: "1e3" reads as 1 through asInt64() but as 1000
 * through asDouble(). Copies are deep, and equality recurses through nested maps and lists.
 */
#include "engine/base/value.h"

#include <strings.h>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ke {
namespace {

// A fixed set of characters, so the result does not depend on the C locale, and a negative char is
// simply not a space.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's characters, not a copy. Text of spaces alone gives an
// empty view.
std::string_view trimFront(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// The leading decimal integer of text, held at the bounds of int64_t; 0 when there is none.
int64_t parseLeadingInteger(std::string_view text) {
    text = trimFront(text);
    bool negative = false;
    // Only one sign is taken: in "+-5" the '-' then stops the digit loop and the result is 0.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    // The negative range reaches one further than the positive one, so the magnitude is held
    // unsigned, where 2^63 fits.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so the magnitude never passes the limit. For a positive
        // number at 922337203685477580, a next digit 7 still fits and gives the maximum, while 8
        // lowers the right side to 922337203685477579 and the result is held at the limit.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // 2^63 has no positive int64_t to negate, so the minimum is returned directly.
    if (negative) {
        return magnitude == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                                : -static_cast<int64_t>(magnitude);
    }
    return static_cast<int64_t>(magnitude);
}

// Whether the decimal number at the start of text is far below 1 (its power of ten is negative),
// to tell an underflow from an overflow when it does not fit a double.
bool isTiny(std::string_view text) {
    size_t i = 0;
    int64_t power = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (c != '0' && !seenNonZero) {
                seenNonZero = true;
                power = afterPoint ? power - 1 : power;
            } else if (!seenNonZero && afterPoint) {
                // Each zero between the point and the first non-zero digit lowers the power by
                // one; that digit itself takes the last step down.
                --power;
            } else if (seenNonZero && !afterPoint && power < (int64_t{1} << 40)) {
                ++power;
            }
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const int64_t exponent = parseLeadingInteger(text.substr(i + 1));
        // The exponent may come back at the bounds of int64_t, so it is cut to 2^50 before the
        // addition to keep the sum from overflowing. That still outweighs the 2^40 at which
        // counted digits stop.
        const int64_t bound = int64_t{1} << 50;
        power += exponent > bound ? bound : (exponent < -bound ? -bound : exponent);
    }
    return power < 0;
}

// The leading real number of text (from_chars syntax, with an optional '+'); 0 when there is none.
double parseLeadingReal(std::string_view text) {
    text = trimFront(text);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // from_chars takes a '-' itself, so without this test "+-5" would read as -5 here but as 0
        // in parseLeadingInteger.
        if (!text.empty() && text[0] == '-') {
            return 0.0;
        }
    }
    double result = 0.0;
    const auto error = std::from_chars(text.data(), text.data() + text.size(), result).ec;
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the result alone here: an overflow is an infinity, an underflow zero.
        const bool negative = text[0] == '-';
        const double magnitude = isTiny(negative ? text.substr(1) : text) ? 0.0 : HUGE_VAL;
        return negative ? -magnitude : magnitude;
    }
    return error == std::errc() ? result : 0.0;
}

// The tests come before the cast because converting a NaN or an out-of-range double to an integer
// is undefined. NaN needs its own test, since it fails both comparisons below. In range, the cast
// drops the fraction: -2.9 gives -2.
int64_t realToInteger(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (d >= kLimit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (d <= -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(d);
}

std::string realToText(double d) {
    char buffer[64];
    // The shortest form of a double fits well within 64 characters. to_chars writes no terminating
    // zero, so the string is built up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, result.ptr);
}

// One shared instance that outlives the call, so asValueMap() can return a reference even when the
// value holds no map.
const ValueMap& emptyMap() {
    static const ValueMap map;
    return map;
}

const ValueVector& emptyVector() {
    static const ValueVector vector;
    return vector;
}

}  // namespace

Value::Value(ValueMap map) : data_(std::make_unique<ValueMap>(std::move(map))) {}
Value::Value(ValueVector vector) : data_(std::make_unique<ValueVector>(std::move(vector))) {}
Value::~Value() = default;

// data_ starts out as the null alternative, and the assignment then does the copying.
Value::Value(const Value& other) {
    *this = other;
}

// Written out by hand because the unique_ptr alternatives make the variant itself impossible to
// copy.
Value& Value::operator=(const Value& other) {
    if (this == &other) {
        return *this;
    }
    switch (other.getType()) {
        case Type::kMap:
            // Copying the map copies its values through this same operator, so nested containers
            // are duplicated at every depth and share nothing with other. The new map is complete
            // before data_ lets go of the old one.
            data_ = std::make_unique<ValueMap>(*std::get<std::unique_ptr<ValueMap>>(other.data_));
            break;
        case Type::kVector:
            data_ = std::make_unique<ValueVector>(*std::get<std::unique_ptr<ValueVector>>(other.data_));
            break;
        case Type::kNull:
            data_ = std::monostate{};
            break;
        case Type::kBool:
            data_ = std::get<bool>(other.data_);
            break;
        case Type::kInt:
            data_ = std::get<int64_t>(other.data_);
            break;
        case Type::kDouble:
            data_ = std::get<double>(other.data_);
            break;
        case Type::kString:
            data_ = std::get<std::string>(other.data_);
            break;
    }
    return *this;
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::kBool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::kInt:
            return std::to_string(std::get<int64_t>(data_));
        case Type::kDouble:
            return realToText(std::get<double>(data_));
        case Type::kString:
            return std::get<std::string>(data_);
        case Type::kNull:
        case Type::kMap:
        case Type::kVector:
            break;
    }
    return {};
}

int64_t Value::asInt64() const {
    switch (getType()) {
        case Type::kBool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::kInt:
            return std::get<int64_t>(data_);
        case Type::kDouble:
            return realToInteger(std::get<double>(data_));
        case Type::kString:
            return parseLeadingInteger(std::get<std::string>(data_));
        case Type::kNull:
        case Type::kMap:
        case Type::kVector:
            break;
    }
    return 0;
}

// Narrows by holding at the bounds rather than wrapping: the text "5000000000" gives 2147483647
// where int has 32 bits.
int Value::asInt() const {
    const int64_t wide = asInt64();
    if (wide > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (wide < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(wide);
}

bool Value::asBool() const {
    switch (getType()) {
        case Type::kBool:
            return std::get<bool>(data_);
        case Type::kInt:
            return std::get<int64_t>(data_) != 0;
        case Type::kDouble:
            // NaN compares unequal to 0, so it counts as true.
            return std::get<double>(data_) != 0.0;
        case Type::kString: {
            const std::string& text = std::get<std::string>(data_);
            // The whole text must match, without trimming: " yes" falls through to the number
            // parser, finds no number and gives false.
            if (strcasecmp(text.c_str(), "true") == 0 || strcasecmp(text.c_str(), "yes") == 0) {
                return true;
            }
            return parseLeadingReal(text) != 0.0;
        }
        case Type::kNull:
        case Type::kMap:
        case Type::kVector:
            break;
    }
    return false;
}

double Value::asDouble() const {
    switch (getType()) {
        case Type::kBool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::kInt:
            // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
            return static_cast<double>(std::get<int64_t>(data_));
        case Type::kDouble:
            return std::get<double>(data_);
        case Type::kString:
            return parseLeadingReal(std::get<std::string>(data_));
        case Type::kNull:
        case Type::kMap:
        case Type::kVector:
            break;
    }
    return 0.0;
}

const ValueMap& Value::asValueMap() const {
    if (getType() == Type::kMap) {
        return *std::get<std::unique_ptr<ValueMap>>(data_);
    }
    return emptyMap();
}

const ValueVector& Value::asValueVector() const {
    if (getType() == Type::kVector) {
        return *std::get<std::unique_ptr<ValueVector>>(data_);
    }
    return emptyVector();
}

// The value keeps ownership: the pointer must not be deleted, and it dangles once the value is
// destroyed or assigned something else.
ValueMap* Value::getMap() {
    return getType() == Type::kMap ? std::get<std::unique_ptr<ValueMap>>(data_).get() : nullptr;
}

ValueVector* Value::getVector() {
    return getType() == Type::kVector ? std::get<std::unique_ptr<ValueVector>>(data_).get() : nullptr;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place between types, so the integer 1 equals neither the real 1.0 nor
    // the text "1".
    if (getType() != other.getType()) {
        return false;
    }
    switch (getType()) {
        case Type::kNull:
            return true;
        case Type::kBool:
            return std::get<bool>(data_) == std::get<bool>(other.data_);
        case Type::kInt:
            return std::get<int64_t>(data_) == std::get<int64_t>(other.data_);
        case Type::kDouble:
            // A NaN is unequal even to itself, so a map or list containing one does not equal its
            // own copy.
            return std::get<double>(data_) == std::get<double>(other.data_);
        case Type::kString:
            return std::get<std::string>(data_) == std::get<std::string>(other.data_);
        case Type::kMap:
            // The containers compare their elements with this operator again, so the strict type
            // rule holds at every depth.
            return asValueMap() == other.asValueMap();
        case Type::kVector:
            return asValueVector() == other.asValueVector();
    }
    return false;
}

}  // namespace ke
