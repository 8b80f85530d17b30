/*
 * Checks that a script value behaves as its text, type code and flag say, by building values from
 * C strings and comparing the texts, types and readings that come out. Tables of inputs and
 * expected results drive the reading, detection and arithmetic tests, and a failing input is
 * printed with the message. The checks of real numbers sit in one function that runs twice, once
 * in the locale the process has and once under a decimal comma. That second run changes the
 * numeric locale of the whole process, so it must put it back before other tests run.
 */
#include "engine/script/ScriptValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The assignment comes first because it sets type 5; SetType then replaces the type and leaves the
// text alone. Typed("1.5", 30) therefore holds "1.5", not the "1.500000" that construction from a
// double gives, and a spelling such as "07" survives.
CScriptValue Typed(const char* text, std::uint8_t type) {
    CScriptValue v;
    v = text;
    v.SetType(type, 0);
    return v;
}

CScriptValue Int(const char* text) { return Typed(text, CScriptValue::kInteger); }
CScriptValue Str(const char* text) { return Typed(text, CScriptValue::kText); }

TEST(ScriptValueTest, ConstructionTexts) {
    CScriptValue unset;
    EXPECT_EQ(unset.GetType(), CScriptValue::kUnset);
    EXPECT_EQ(unset.Text(), "");
    EXPECT_EQ(CScriptValue(std::int32_t{-42}, 3).Text(), "-42");
    EXPECT_EQ(CScriptValue(std::int32_t{-42}, 3).GetFlag(), 3);
    EXPECT_EQ(CScriptValue(true, 0).Text(), "TRUE");
    EXPECT_EQ(CScriptValue(1.5, 0).Text(), "1.500000");
    EXPECT_EQ(CScriptValue(1.5, 0).GetType(), CScriptValue::kReal);
    // The 32 bits are kept in a signed field, here as -1; the pending kind makes WriteText cast
    // them back to unsigned.
    EXPECT_EQ(CScriptValue(std::uint32_t{4294967295u}, 0).Text(), "4294967295");
    CScriptValue flagged(std::int32_t{1}, 7);
    flagged = "abc";  // a plain text keeps the flag
    EXPECT_EQ(flagged.GetFlag(), 7);
    EXPECT_EQ(flagged.GetType(), CScriptValue::kText);
    flagged = CString("x");  // a CString clears it
    EXPECT_EQ(flagged.GetFlag(), 0);
    EXPECT_STREQ(flagged.GetText(), "x");
}

TEST(ScriptValueTest, Reading) {
    // Reading stops at the first character that is no digit and wraps modulo 2^32: 99999999999 -
    // 23 * 4294967296 = 1215752191.
    const std::pair<const char*, std::int32_t> ints[] = {
        {"  -17xyz", -17}, {"+8", 8}, {"TRUE", 0}, {"", 0}, {"4294967295", -1}, {"99999999999", 1215752191},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& c : ints) EXPECT_EQ(Str(c.first).ToInt(), c.second) << c.first;
    EXPECT_EQ(Str("4294967295").ToUnsigned(), 4294967295u);
    EXPECT_DOUBLE_EQ(Str("2.25").ToDouble(), 2.25);
    // Only the exact capitals are words. "true" falls through to the integer reading, which is 0
    // and so false.
    const std::pair<const char*, bool> truths[] = {{"TRUE", true}, {"true", false}, {"2", true}, {"", false}, {"FALSE", false}};
    for (const auto& c : truths) EXPECT_EQ(Str(c.first).ToBool(), c.second) << c.first;
    EXPECT_EQ(Str("ab").CharAt(1), 'b');
    EXPECT_EQ(Str("ab").CharAt(2), '\0');
}

TEST(ScriptValueTest, DetectType) {
    // The empty text and a lone sign count as integers because no character rules them out, and
    // dots are not counted, so "1.2.3" is a real. A blank or an exponent makes a text, although
    // ToInt reads " 7" as 7.
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"", 10}, {"+", 10}, {"-", 10}, {"123", 10}, {"-5", 10}, {".", 30}, {"1.2.3", 30}, {"1e5", 5},
        {" 7", 5}, {"TRUE", 5}, {"5-", 5}, {"\xCB\xCE", 5},
    };
    for (const auto& c : cases) {
        CScriptValue v = Str(c.first);
        v.DetectType();
        EXPECT_EQ(v.GetType(), c.second) << "'" << c.first << "'";
    }
}

TEST(ScriptValueTest, LeftOperandDecides) {
    struct Case {
        CScriptValue a;
        char op;
        CScriptValue b;
        const char* text;
        std::uint8_t type;
    };
    // The right operand's type has no say: 2 + "1.5" reads the right side as the integer 1 and
    // gives 3, while text "7" * 2 joins to "72". Integer kinds give type 10 even when the left one
    // is unsigned, as in the last case.
    const Case cases[] = {
        {Int("7"), '+', Str("5"), "12", 10},
        {Str("7"), '+', Int("5"), "75", 5},
        {Str("7"), '*', Int("2"), "72", 5},
        {Typed("1.5", 30), '+', Int("2"), "3.500000", 30},
        {Int("2"), '+', Typed("1.5", 30), "3", 10},
        {Int("2147483647"), '+', Int("1"), "-2147483648", 10},  // wraps
        {Int("-2147483648"), '/', Int("-1"), "-2147483648", 10},
        {Int("7"), '/', Int("0"), "0", 10},                   // no trap
        {Int("-7"), '/', Int("2"), "-3", 10},
        {Typed("1", 30), '/', Typed("0", 30), "inf", 30},
        {Typed("1e308", 30), '*', Int("10"), "inf", 30},   // overflow has one spelling
        {Typed("-1e308", 30), '*', Int("10"), "-inf", 30},
        {Str("hello"), '-', Str("ll"), "ll", 5},
        {Str("hello"), '-', Str("zz"), "hello", 5},
        {Typed("9", 40), '*', Int("3"), "27", 10},
    };
    for (const Case& c : cases) {
        CScriptValue r = c.op == '+' ? c.a + c.b : c.op == '-' ? c.a - c.b : c.op == '*' ? c.a * c.b : c.a / c.b;
        EXPECT_EQ(r.Text(), c.text) << c.a.Text() << c.op << c.b.Text();
        EXPECT_EQ(r.GetType(), c.type) << c.a.Text() << c.op << c.b.Text();
    }
}

TEST(ScriptValueTest, Comparisons) {
    EXPECT_FALSE(Int("10") < Str("9"));
    // As texts '1' sorts before '9', so "10" is less; the integer reading one line above gives the
    // opposite answer.
    EXPECT_TRUE(Str("10") < Str("9"));
    EXPECT_TRUE(Str("\xB0") >= Str("a"));  // bytes compare unsigned
    EXPECT_TRUE(Int("07") == Str("7"));
    EXPECT_FALSE(Str("07") == Str("7"));
    // Booleans compare by truth, not by their integer value (both texts read as 0).
    EXPECT_FALSE(Typed("TRUE", 20) == Typed("FALSE", 20));
    EXPECT_TRUE(Typed("TRUE", 20) == Typed("TRUE", 20));
    EXPECT_TRUE(Typed("1.5", 30) == Str("1.50"));
    // Comparing with a C string looks at the text whatever the type is, so the integer "07" equals
    // the value "7" but not the literal "7".
    EXPECT_TRUE(Int("7") == "7");
    EXPECT_TRUE(Int("07") != "7");
    EXPECT_TRUE(Str("2.5") > 2.0);
}

TEST(ScriptValueTest, AppendsSetTheType) {
    CScriptValue v = Str("abc");
    // The type follows the piece appended last, not the whole text: "abc5" becomes type 10
    // although DetectType would call it a text.
    v.Append(std::int32_t{5});
    EXPECT_EQ(v.Text(), "abc5");
    EXPECT_EQ(v.GetType(), CScriptValue::kInteger);
    v.Append(0.5);
    EXPECT_EQ(v.Text(), "abc50.500000");
    EXPECT_EQ(v.GetType(), CScriptValue::kReal);
    CScriptValue other(std::uint32_t{1}, 9);
    // Appending a value takes over its flag as well; the appends of plain numbers and C strings
    // leave the flag as it was.
    v.Append(other);
    EXPECT_EQ(v.GetFlag(), 9);
    EXPECT_EQ(v.GetType(), CScriptValue::kUnsigned);
    CScriptValue joined = "x=" + Int("3");
    EXPECT_EQ(joined.Text(), "x=3");
    EXPECT_EQ(joined.GetType(), CScriptValue::kText);
}

TEST(ScriptValueTest, FindCharOutsideQuotes) {
    CScriptValue v = Str("a,\"b,c\",d");
    EXPECT_EQ(v.FindCharOutsideQuotes(',', 0), 1);
    // The scan opens the quotes at 2, passes the comma at 4 and closes them at 6, so 7 is the
    // first match. Quotes before the start are not seen.
    EXPECT_EQ(v.FindCharOutsideQuotes(',', 2), 7);
    EXPECT_EQ(v.FindCharOutsideQuotes(';', 0), 9);
    // Trail bytes of two-byte characters (億 is 0x83 0x7C, 倉 is 0x82 0x7D) are never the
    // character looked for.
    CScriptValue gbk = Str("億倉|\"|\"{");
    // Positions count bytes: two characters of two bytes fill 0 to 3. This holds only if the
    // literal is compiled to GBK.
    EXPECT_EQ(gbk.FindCharOutsideQuotes('|', 0), 4);
    EXPECT_EQ(gbk.FindCharOutsideQuotes('{', 0), 8);
    EXPECT_EQ(gbk.FindCharOutsideQuotes('}', 0), 9);
    EXPECT_EQ(gbk.FindCharOutsideQuotes('|', 1), 1);  // a start inside a character reads from there
    EXPECT_EQ(Str("\x83").FindCharOutsideQuotes('\x83', 0), 0);  // a lone lead byte at the end
}

// atof's reading in the C locale; the texts written with "%f" as the C locale writes them.
void ExpectCLocaleReals() {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<const char*, double> reals[] = {
        {"2.25", 2.25},     {"  -1.5e2x", -150}, {"+.5", 0.5},  {"0x1.8p1", 3},   {"0x", 0},    {"0xg", 0},
        {"1,5", 1},         {"abc", 0},          {"+-1", 0},    {"--1", 0},       {"", 0},      {"1e400", inf},
        {"-1e400", -inf},   {"1e-400", 0},       {"inf", inf},  {"7.", 7},        {"\t3", 3},   {"1.5.5", 1.5},
    };
    for (const auto& c : reals) EXPECT_DOUBLE_EQ(Str(c.first).ToDouble(), c.second) << c.first;
    // NaN compares unequal even to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(Str("nan").ToDouble()));
    EXPECT_EQ(CScriptValue(1.5, 0).Text(), "1.500000");
    // Six decimals round the value to zero, but the sign stays.
    EXPECT_EQ(CScriptValue(-0.0000004, 0).Text(), "-0.000000");
    EXPECT_EQ(CScriptValue(1e20, 0).Text(), "100000000000000000000.000000");
    EXPECT_EQ((Typed("1.25", CScriptValue::kReal) * Typed("2", CScriptValue::kReal)).Text(), "2.500000");
}

TEST(ScriptValueTest, RealsReadAndWriteAsTheCLocaleDoes) { ExpectCLocaleReals(); }

// A locale with a decimal comma changes nothing (where the system has one).
TEST(ScriptValueTest, ADecimalCommaLocaleChangesNoReal) {
    // Copied into a string because a later setlocale call may overwrite the text this pointer
    // refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252", "German"}) {
        // A successful setlocale is not enough, since the locale must also really use a comma. A
        // name that fails this second test stays set, which is why the skip below restores the
        // locale too.
        if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
            comma = name;
            break;
        }
    }
    if (!comma) {
        std::setlocale(LC_NUMERIC, before.c_str());
        GTEST_SKIP() << "no locale with a decimal comma here";
    }
    // The EXPECT checks record a failure and go on, so the restoring line after this is still
    // reached.
    ExpectCLocaleReals();
    std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
