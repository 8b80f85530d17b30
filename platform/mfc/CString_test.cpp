/*
 * Checks CString on mixed single-byte and two-byte text, with trail bytes that equal ASCII
 * characters so that a plain byte search would give a different result. Further cases cover
 * out-of-range arguments, long formatted text and the buffer calls.
 */
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

// "\x95\x5c" and "\x81\x7c" are two-byte GBK characters whose trail bytes are '\\' and '|'.
TEST(CString, SearchesNeverMatchATrailByte) {
    // The literal is split because \x5c followed by b would be read as one longer hex escape.
    // Bytes 2 and 7 are the trails, so the real backslash is at 4 and the real bar at 8.
    const CString s("a\x95\x5c" "b\\c\x81\x7c|");
    EXPECT_EQ(s.Find('\\'), 4);
    EXPECT_EQ(s.Find('|'), 8);
    EXPECT_EQ(s.ReverseFind('\\'), 4);
    EXPECT_EQ(s.FindOneOf("|\\"), 4);
    EXPECT_EQ(s.Find("\\c"), 4);
    EXPECT_EQ(s.Find('\\', 5), -1);
    EXPECT_EQ(s.Find('z'), -1);
}

TEST(CString, ReplaceAndRemoveKeepTwoByteCharacters) {
    // Both characters also occur as trail bytes, so counts of 1 show that only the single-byte
    // ones were touched.
    CString s("\x95\x5c\\\x81\x7c|");
    EXPECT_EQ(s.Remove('\\'), 1);
    EXPECT_EQ(s, CString("\x95\x5c\x81\x7c|"));
    EXPECT_EQ(s.Replace('|', '/'), 1);
    EXPECT_EQ(s, CString("\x95\x5c\x81\x7c/"));
    CString t("ab中ab");
    EXPECT_EQ(t.Replace("ab", "x"), 2);
    EXPECT_EQ(t, CString("x中x"));
}

TEST(CString, CaseFoldingIsAsciiOnly) {
    CString s("aZ\x81\x61q");  // 0x81 0x61 is one character whose trail is 'a'
    s.MakeUpper();
    EXPECT_EQ(s, CString("AZ\x81\x61Q"));
    s.MakeLower();
    EXPECT_EQ(s, CString("az\x81\x61q"));
    EXPECT_EQ(CString("Hello").CompareNoCase("hELLO"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("b").Compare("a"), 0);
}

TEST(CString, TrimmingStopsAtTwoByteCharacters) {
    CString s(" \t中 \r\n");
    s.Trim();
    EXPECT_EQ(s, CString("中"));
    CString t("\x81\x7c|");
    t.TrimRight('|');
    EXPECT_EQ(t, CString("\x81\x7c"));  // the trail byte '|' stays
    CString u("xxabxx");
    u.TrimLeft('x');
    u.TrimRight("x");
    EXPECT_EQ(u, CString("ab"));
}

TEST(CString, SubstringsClampOutOfRangeArguments) {
    const CString s("hello");
    struct Case { CString got; const char* want; };
    const Case cases[] = {
        {s.Left(2), "he"},  {s.Left(-1), ""},    {s.Left(99), "hello"}, {s.Right(3), "llo"},
        {s.Right(99), "hello"}, {s.Mid(1, 3), "ell"}, {s.Mid(4), "o"}, {s.Mid(9), ""},
        {s.Mid(-2, 2), "he"}, {s.SpanIncluding("leh"), "hell"}, {s.SpanExcluding("l"), "he"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, CString(c.want));
}

TEST(CString, EditingOperations) {
    CString s("ace");
    s.Insert(1, 'b');
    s.Insert(3, "d");
    EXPECT_EQ(s, CString("abcde"));
    s.Delete(1, 2);
    EXPECT_EQ(s, CString("ade"));
    // Only one byte is left at index 2, so the count of 100 removes just that.
    s.Delete(2, 100);
    EXPECT_EQ(s, CString("ad"));
    CString r("a中b");
    r.MakeReverse();
    EXPECT_EQ(r, CString("b中a"));
}

TEST(CString, FormatAndBuffers) {
    CString s;
    s.Format("%s-%04d-%c", "x", 42, 'z');
    EXPECT_EQ(s, CString("x-0042-z"));
    // The long text shows that the result is sized by measuring and not limited by a fixed buffer.
    s.Format("%s", std::string(5000, 'q').c_str());
    EXPECT_EQ(s.GetLength(), 5000);

    CString b;
    // The text is 8 bytes long until ReleaseBuffer finds the NUL at index 2 and cuts it to "ok".
    char* p = b.GetBuffer(8);
    p[0] = 'o';
    p[1] = 'k';
    p[2] = '\0';
    b.ReleaseBuffer();
    EXPECT_EQ(b, CString("ok"));
    p = b.GetBufferSetLength(3);
    p[2] = '!';
    b.ReleaseBuffer(3);
    EXPECT_EQ(b, CString("ok!"));
}

TEST(CString, ConcatenationAndComparison) {
    const CString a("甲");
    const CString b = a + "乙" + 'c';
    EXPECT_EQ(b, CString("甲乙c"));
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString(nullptr).IsEmpty());
    EXPECT_EQ(CString('x', 3), CString("xxx"));
}
