/*
 * Checks the readers on short literal texts, down to the byte: which value comes out, how far the
 * position moves and what message is written. ReadWith turns a reader's three results into one
 * Read, so a table can run through different readers. The byte counts rest on the literals being
 * GBK in the built program, with two bytes for each Chinese character.
 */
#include "engine/script/ScriptReaders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Read {
    std::string value;
    std::size_t consumed;
    std::string error;
};

template <typename Reader>
Read ReadWith(Reader reader, const std::string& text, std::size_t from = 0) {
    std::size_t pos = from;
    std::string error;
    CScriptValue v = reader(text, pos, &error);
    return {v.Text(), pos - from, error};
}

// ReadKeyword has no error parameter, so the lambda drops it to fit ReadWith, and error stays
// empty.
Read Keyword(const std::string& text) {
    return ReadWith([](std::string_view t, std::size_t& p, std::string*) { return ReadKeyword(t, p); }, text);
}

TEST(ScriptReaders, KeywordsStopAtTheirEndsAndTakeOneBlankOrSemicolon) {
    struct Case {
        const char* text;
        const char* word;
        std::size_t consumed;
    } cases[] = {
        {"  如果 (x)", "如果", 7},         {"如果(x)", "如果", 4},
        {"{;", "{", 1},                    {"}x", "}", 1},
        {"返回;\r\n", "返回", 5},          {";\r\n", "", 1},
        {"当{", "当", 2},                  {"\r\n", "", 2},
        {"abcdefghijklmnop x", "abcdefghijklmnop", 17},  // 16 bytes
        {"abcdefghijklmnopq x", "", 0},                   // 17 bytes: nothing consumed
        {"abcdefghijklmno中 x", "", 0},                   // a character across the limit
    };
    // In "  如果 (x)" the 7 is two blanks, four bytes of word and the one blank after it; a "(" is
    // not taken, so "如果(x)" gives 4.
    for (const Case& c : cases) {
        Read r = Keyword(c.text);
        EXPECT_EQ(r.value, c.word) << c.text;
        EXPECT_EQ(r.consumed, c.consumed) << c.text;
    }
}

TEST(ScriptReaders, LimitsOfNamesPrefixesSuffixesAndConditions) {
    const std::string n32(32, 'n'), p256(256, 'p'), s1024(1024, 's');
    struct Case {
        std::string text;
        int reader;  // 0 function name, 1 prefix, 2 suffix, 3 condition
        std::string value;
        std::string errorStart;
    } cases[] = {
        {n32 + "(", 0, n32, ""},
        {n32 + "n(", 0, "", "函数名超长:"},
        {p256 + "  =1;", 1, p256, ""},
        {p256 + "p=1;", 1, "", "前缀超长:"},
        {s1024 + "   ;", 2, s1024, ""},
        {s1024 + "s;", 2, "", "后缀超长:"},
        {"(" + s1024 + ")", 3, s1024, ""},
        {"(" + s1024 + "s)", 3, "", "条件超长:"},
        {std::string(1023, 's') + "中;", 2, "", "后缀超长:"},  // 1025 bytes
    };
    // The rows sit on both sides of each limit: 32 bytes of name pass and 33 fail. The prefix row
    // with two trailing blanks passes because they are dropped before the length is checked.
    for (const Case& c : cases) {
        Read r;
        switch (c.reader) {
        case 0: r = ReadWith(ReadFunctionName, c.text); break;
        case 1: r = ReadWith(ReadPrefix, c.text); break;
        case 2: r = ReadWith(ReadSuffix, c.text); break;
        default: r = ReadWith(ReadCondition, c.text); break;
        }
        EXPECT_EQ(r.value, c.value) << c.text.size();
        EXPECT_EQ(r.error.substr(0, c.errorStart.size()), c.errorStart) << c.text.size();
        if (!c.errorStart.empty()) {
            // Reading starts at 0, so the message must quote the whole text, not just the overlong
            // token.
            EXPECT_EQ(r.error.substr(c.errorStart.size()), c.text);
        }
    }
}

TEST(ScriptReaders, SuffixIsQuoteAwareAndConsumesThroughItsSemicolon) {
    Read r = ReadWith(ReadSuffix, " \"a;b\" + c  ; next;");
    EXPECT_EQ(r.value, "\"a;b\" + c");
    // One leading blank, five bytes of quoted text, four of " + c", two blanks and the ";" make
    // 13.
    EXPECT_EQ(r.consumed, 13u);
    r = ReadWith(ReadSuffix, "\"open  ");  // blanks inside an unclosed quote stay
    EXPECT_EQ(r.value, "\"open  ");
    r = ReadWith(ReadPrefix, "x + \"=\"");  // the prefix reader does not look at quotes
    EXPECT_EQ(r.value, "x + \"");
    r = ReadWith(ReadCondition, " (a(b)c) {");
    EXPECT_EQ(r.value, "a(b)c");
    EXPECT_EQ(r.consumed, 8u);
    r = ReadWith(ReadCondition, "(a(b)");  // no matching ")": empty
    EXPECT_EQ(r.value, "");
}

TEST(ScriptReaders, TrailBytesAreNeverBracesOrBars) {
    // 億 is 83 7C ("|" as its trail byte), 倉 is 82 7D ("}").
    ASSERT_EQ(std::string("億"), "\x83\x7C");
    ASSERT_EQ(std::string("倉"), "\x82\x7D");
    // A search by bytes would return 1, the trail byte of 倉.
    EXPECT_EQ(script::FindOutsideQuotes("倉}", '}', 0), 2u);
    EXPECT_EQ(script::FindOutsideQuotes("億|", '|', 0), 2u);
    EXPECT_EQ(Keyword("倉;").value, "倉");
    EXPECT_EQ(ReadWith(ReadCondition, "(倉(億))").value, "倉(億)");
    EXPECT_EQ(CountArguments("億,倉"), 2);
}

TEST(ScriptReaders, CountArguments) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {
        {"", 0},         {"a", 1},          {"a,b", 2},         {"a, ", 1},      {",a", 2},
        {"\"x,y\"", 1},  {"\"\"", 1},       {"f(a,b), c", 2},   {"  ", 0},
        // A parenthesised argument is an argument.
        {"(1)", 1},      {"a,(b)", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(CountArguments(c.text), c.count) << c.text;
}

TEST(ScriptReaders, CommentsRunToTheirLineFeed) {
    // The LF goes with the comment, so the two lines join; the last comment has no LF and is
    // removed to the end.
    EXPECT_EQ(RemoveComments("a; // x\nb; // y"), "a; b; ");
    EXPECT_EQ(RemoveComments("s = \"http://x\";\nt;"), "s = \"http:t;");  // also inside quotes
    EXPECT_EQ(RemoveComments("a///\n/b"), "a/b");
}

TEST(ScriptReaders, FormatTextTakesNoFormatFromItsArguments) {
    // The second "%s" takes "x": the one brought in by the first argument is not looked at.
    EXPECT_EQ(script::FormatText("a%sb%sc", {"%s%d", "x"}), "a%s%dbxc");
    EXPECT_EQ(script::FormatText("%s!", {}), "%s!");
}

}  // namespace
