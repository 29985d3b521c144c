/*
 * Table-driven checks of the text helpers: number formatting, leading-number parsing, UTF-8 case
 * mapping, Latin-1 to UTF-8 conversion, and right-cut and replace-all. Pairs are checked in both
 * directions where they round-trip.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace kestrel;

namespace {

TEST(Text, FloatTextKeepsNineDigitsAndTrailingZeros) {
    struct Case { float in; const char* out; };
    // Floats get nine significant digits, enough to show the stored value, so 0.1f prints as
    // 0.100000001.
    const Case cases[] = {
        {1.0f, "1.00000000"}, {0.5f, "0.500000000"}, {-0.5f, "-0.500000000"}, {0.0f, "0.00000000"},
        {-0.0f, "-0.00000000"}, {123.456f, "123.456001"}, {1e10f, "1.00000000e+10"}, {0.1f, "0.100000001"},
    };
    for (const Case& c : cases) EXPECT_EQ(string_from_float(c.in), c.out);
    // Doubles get seventeen significant digits, so 0.25 is followed by fifteen zeros.
    EXPECT_EQ(string_from_double(0.25), "0.25000000000000000");
    EXPECT_EQ(string_from_int(-42), "-42");
    EXPECT_EQ(string_from_int(0), "0");
}

TEST(Text, ParsesLeadingNumbers) {
    struct Case { const char* in; int i; float f; };
    // Parsing stops at the first character that doesn't fit, so "1e3" gives int 1 but float 1000.
    // Ints out of range clamp to INT_MAX or INT_MIN, and text with no digits gives 0.
    const Case cases[] = {
        {"42", 42, 42}, {"  -17.75xyz", -17, -17.75f}, {"+3", 3, 3}, {"", 0, 0}, {"abc", 0, 0},
        {"99999999999", INT_MAX, 99999999999.0f}, {"-99999999999", INT_MIN, -99999999999.0f}, {"1e3", 1, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_to_int(c.in), c.i) << '"' << c.in << '"';
        EXPECT_EQ(string_to_float(c.in), c.f) << '"' << c.in << '"';
    }
}

TEST(Text, CaseMappingCoversLetterPairsBeyondAscii) {
    struct Case { const char* lower; const char* upper; };
    const Case pairs[] = {
        {"wireframe", "WIREFRAME"}, {"a1_b-z", "A1_B-Z"}, {"àéîõü", "ÀÉÎÕÜ"}, {"ÿ", "Ÿ"}, {"ąčłž", "ĄČŁŽ"},
        {"αβγω", "ΑΒΓΩ"}, {"жёя", "ЖЁЯ"},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(string_to_upper(c.lower), c.upper);
        EXPECT_EQ(string_to_lower(c.upper), c.lower);
    }
    // No pair, or malformed UTF-8: copied unchanged.
    for (const char* same : {"ß×÷ĸ中", "\xFF\xC3", "\xC0\xAF"}) {
        EXPECT_EQ(string_to_upper(same), same);
        EXPECT_EQ(string_to_lower(same), same);
    }
}

TEST(Text, SingleByteTextRoundTrips) {
    struct Case { std::string bytes, text; };
    const Case cases[] = {
        {"GL_ARB", "GL_ARB"}, {"Caf\xE9", "Caf\xC3\xA9"}, {"\xFF\x80", "\xC3\xBF\xC2\x80"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(string_from_bytes(c.bytes), c.text);
        EXPECT_EQ(string_to_bytes(c.text), c.bytes);
    }
    // Beyond Latin-1 only the low byte is kept; malformed bytes pass through.
    EXPECT_EQ(string_to_bytes("\xC4\x81\xE4\xB8\xAD"), "\x01\x2D");
    EXPECT_EQ(string_to_bytes("a\xFF\xC3"), "a\xFF\xC3");
}

TEST(Text, RightAndReplace) {
    EXPECT_EQ(string_right("model.OBJ", 4), ".OBJ");
    EXPECT_EQ(string_right("ab", 4), "ab");
    EXPECT_EQ(string_right("abc", 0), "");
    // The count is in characters, not bytes: the two-character tail is four bytes.
    EXPECT_EQ(string_right("x.żó", 2), "żó");
    EXPECT_EQ(string_replace_all("a.3ds.3ds", ".3ds", ".b3d"), "a.b3d.b3d");
    EXPECT_EQ(string_replace_all("c:\\x\\y", "\\", "/"), "c:/x/y");
    // Matches don't overlap and inserted text isn't searched again, so "aaa" becomes "aa".
    EXPECT_EQ(string_replace_all("aaa", "aa", "a"), "aa");
    EXPECT_EQ(string_replace_all("abc", "", "x"), "abc");
}

}  // namespace
