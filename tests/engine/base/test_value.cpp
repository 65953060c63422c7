/*
 * Pins down what a Value answers when it is asked for another kind than it holds. The table gives
 * one value per row with the text, int, bool and real expected of it, and the parameterized test
 * asks for all of them. The tests after it cover reading real numbers back from text, deep copies
 * and comparison, and containers asked of values that hold something else.
 */
#include "engine/base/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ke {
namespace {

// One row of the table; what also becomes the name of the test, so it must stay unique once its
// punctuation is replaced.
struct Conversion {
    const char* what;
    Value value;
    std::string text;
    int integer;
    bool boolean;
    double real;
};

class ValueConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(ValueConversion, GivesTheNearestSensibleAnswer) {
    const Conversion& c = GetParam();
    EXPECT_EQ(c.value.asString(), c.text);
    EXPECT_EQ(c.value.asInt(), c.integer);
    EXPECT_EQ(c.value.asBool(), c.boolean);
    // NaN is unequal even to itself, so an equality check would fail on the right answer.
    if (std::isnan(c.real)) {
        EXPECT_TRUE(std::isnan(c.value.asDouble()));
        EXPECT_TRUE(std::isnan(c.value.asFloat()));
    } else {
        // The comparison is exact, with no tolerance; it does treat -0.0 and 0.0 as equal, so the
        // sign of a zero is not checked.
        EXPECT_EQ(c.value.asDouble(), c.real);
        EXPECT_EQ(c.value.asFloat(), static_cast<float>(c.real));
    }
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Integers clamp instead of wrapping: 1 << 40 gives kMax. Text is read as far as it makes a
// number, and the int and real readings are separate: "1e999" is 1 as an int, which stops at the
// e, but infinity as a real. The bool does not follow the int: 0.1 has int 0 yet is true,
// "-1e-999" has int -1 yet is false, and "TRUE" and "yes" are true with both numbers 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueConversion,
    ::testing::Values(
        Conversion{"null", Value(), "", 0, false, 0.0}, Conversion{"true", Value(true), "true", 1, true, 1.0},
        Conversion{"false", Value(false), "false", 0, false, 0.0},
        Conversion{"integer", Value(-42), "-42", -42, true, -42.0},
        Conversion{"zero", Value(0), "0", 0, false, 0.0},
        Conversion{"wide integer", Value(int64_t{1} << 40), "1099511627776", kMax, true, 1099511627776.0},
        Conversion{"real truncated", Value(2.9), "2.9", 2, true, 2.9},
        Conversion{"negative real truncated toward zero", Value(-2.9), "-2.9", -2, true, -2.9},
        Conversion{"tenth in shortest form", Value(0.1), "0.1", 0, true, 0.1},
        Conversion{"float widened keeps its own shortest form", Value(0.5f), "0.5", 0, true, 0.5},
        Conversion{"whole real", Value(3.0), "3", 3, true, 3.0},
        Conversion{"huge real", Value(1e21), "1e+21", kMax, true, 1e21},
        Conversion{"huge negative real", Value(-1e300), "-1e+300", kMin, true, -1e300},
        Conversion{"nan", Value(kNan), "nan", 0, true, kNan},
        Conversion{"infinity", Value(kInf), "inf", kMax, true, kInf},
        Conversion{"decimal text", Value("123"), "123", 123, true, 123.0},
        Conversion{"text with spaces and unit", Value("  42px"), "  42px", 42, true, 42.0},
        Conversion{"text real", Value("2.5s"), "2.5s", 2, true, 2.5},
        Conversion{"plus sign", Value("+7"), "+7", 7, true, 7.0},
        Conversion{"not a number", Value("abc"), "abc", 0, false, 0.0},
        Conversion{"empty text", Value(""), "", 0, false, 0.0},
        Conversion{"text true", Value("TRUE"), "TRUE", 0, true, 0.0},
        Conversion{"text yes", Value("yes"), "yes", 0, true, 0.0},
        Conversion{"text false", Value("false"), "false", 0, false, 0.0},
        Conversion{"text zero", Value("0"), "0", 0, false, 0.0},
        Conversion{"text beyond int", Value("99999999999999999999999"), "99999999999999999999999", kMax, true,
                   1e23},
        Conversion{"text below int", Value("-99999999999999999999999"), "-99999999999999999999999", kMin,
                   true, -1e23},
        Conversion{"text beyond double", Value("1e999"), "1e999", 1, true, kInf},
        Conversion{"text underflow", Value("-1e-999"), "-1e-999", -1, false, -0.0},
        Conversion{"text underflow without exponent", Value("0." + std::string(400, '0') + "1"),
                   "0." + std::string(400, '0') + "1", 0, false, 0.0},
        Conversion{"map", Value(ValueMap{{"a", Value(1)}}), "", 0, false, 0.0},
        Conversion{"vector", Value(ValueVector{Value(1)}), "", 0, false, 0.0}),
    [](const ::testing::TestParamInfo<Conversion>& info) {
        // Test names may hold only letters, digits and underscores, so "text yes" becomes
        // "text_yes".
        std::string name;
        for (const char* c = info.param.what; *c; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(Value, ShortestRealTextReadsBackToTheSameNumber) {
    // The list includes the smallest and the largest positive double, and a third, which has no
    // finite decimal form.
    for (const double d : {0.1, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308, -0.0}) {
        EXPECT_EQ(Value(Value(d).asString()).asDouble(), d) << Value(d).asString();
    }
}

TEST(Value, CopiesAreDeepAndCompareByContent) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}});
    Value copy = original;
    ASSERT_EQ(copy, original);
    // The change goes two levels down, into the list inside the map: the copy's list grows to 3
    // entries while the original's must stay at 2.
    copy.getMap()->at("list").getVector()->push_back(Value(3.0));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_NE(copy, original);
    EXPECT_NE(Value(1), Value(1.0));  // same number, different kinds
}

TEST(Value, ContainersOfOtherValuesAreEmpty) {
    EXPECT_TRUE(Value("x").asValueMap().empty());
    EXPECT_TRUE(Value(ValueMap{}).asValueVector().empty());
    // getMap gives null for a value of another kind, where asValueMap above gives an empty map.
    EXPECT_EQ(Value(3).getMap(), nullptr);
}

}  // namespace
}  // namespace ke
