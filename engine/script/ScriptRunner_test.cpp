/*
 * Runs small script bodies through the compiler and a CScriptInstance and compares the variables,
 * status, error text and argument list left behind. Ran builds and steps one instance with its own
 * globals, so cases do not affect one another. One table of statements serves twice: its results
 * are checked directly, then the same bodies go through Run in slices and must end as they do
 * under ExecStatement.
 */
#include "engine/script/ScriptInstance.h"

#include "engine/script/ScriptCompiler.h"
#include "engine/script/ScriptReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An instance of "脚本开始 t(); body 脚本结束;" run statement by statement until it stops
// running (unless step is false); the arguments are given before it starts.
struct Ran {
    // With compile false the compiler is passed over and body is loaded as written, so a test
    // decides the exact text the runner sees, down to its blanks. With step false nothing is run,
    // and the caller drives the instance itself.
    explicit Ran(const std::string& body, const std::string& arguments = "", bool compile = true, bool step = true) {
        const std::string block = "脚本开始 t(); " + body + " 脚本结束;";
        CScriptValue inner;
        if (compile) {
            CScriptCompiler compiler(nullptr);
            inner = compiler.CompileScriptBlock(RemoveComments(block));
        } else {
            inner = ("脚本开始 t();\r\n" + body + "\r\n脚本结束;\r\n").c_str();
        }
        instance.SetGlobals(&globals);
        instance.LoadText(inner);
        instance.SplitArguments(arguments);
        if (!step) return;
        // The cap ends a script that would loop forever; status then stays kScriptRunning, and a
        // test expecting another status fails.
        for (int i = 0; i < 100000 && status == kScriptRunning; ++i) status = instance.ExecStatement();
    }
    std::string Var(const char* name) const { return instance.GetVariable(name).Text(); }

    ScriptVariables globals;
    CScriptInstance instance;
    int status = kScriptRunning;
};

// body is run, then variable is read and its text compared with value. A name that was never
// assigned reads as itself: 倉 yields 倉 when its assignment sat in a skipped block.
struct StatementCase {
    const char* body;
    const char* variable;
    const char* value;
};

// Whole numbers give 3 for 7 / 2, a zero divisor gives 0, and overflow wraps: 2147483647 + 1 is
// -2147483648. After 字符, 1 + 2 joins to 12; after 小数 it is 3.000000. A true 如果 does not shut out a
// following 或者: 0 + 1 + 10 is 11. A matched 标记 runs on into the next one, so x ends as two. The
// label position 29 adds up as a head line of 15 bytes with its CR LF, seven blanks and seven
// bytes of 标记 2;.
const StatementCase kStatementCases[] = {
    {"x = 1 + 2 * 3;", "x", "7"},
    {"x = (1 + 2) * 3;", "x", "9"},
    {"x = 7 / 2;", "x", "3"},
    {"x = 7 % 3;", "x", "1"},
    {"x = 7 % 0;", "x", "0"},
    {"x = 1 / 0;", "x", "0"},
    {"x = -2147483648 / -1;", "x", "-2147483648"},
    {"x = 2147483647 + 1;", "x", "-2147483648"},
    {"x = 1.5 + 1;", "x", "2.500000"},
    {"x = 10 > 9;", "x", "TRUE"},
    {"x = 1.5 > 1.2;", "x", "TRUE"},
    {"x = \"abc\" > 0;", "x", "TRUE"},
    {"x = 9 < 10;", "x", "TRUE"},
    {"x = \"9\" < \"10\";", "x", "TRUE"},  // quotes make no texts: both detect as integers
    {"x = 2 <= 3;", "x", "TRUE"},
    {"x = 3 >= 4;", "x", "FALSE"},
    {"x = 1 == 1.0;", "x", "TRUE"},
    {"x = 1 != 2;", "x", "TRUE"},
    {"x = 5 & 3;", "x", "1"},
    {"x = 5 | 3;", "x", "7"},
    {"x = 1 && 0;", "x", "FALSE"},
    {"x = 0 || 2;", "x", "TRUE"},
    {"x = \"ab\" + \"cd\";", "x", "abcd"},
    {"字符; x = 1 + 2;", "x", "12"},
    {"整数; x = 1.9 + 2;", "x", "3"},
    {"小数; x = 1 + 2;", "x", "3.000000"},
    {"a = 2; b = 3; x = b * -a;", "x", "-6"},
    {"a = 2; x = -a * 3;", "x", "-6"},
    {"a = 2; x = 1 - -a;", "x", "3"},
    {"变量 x = a + 1;", "x", "a + 1"},
    {"变量 x; y = 1;", "y", "1"},
    {"解释器 1.0; x = 1;", "x", "1"},
    {"解释器 nan; x = 1;", "x", "1"},
    {"传出 \"a b\",,c; 传入 p,q,r;", "p", "a b"},
    {"传出 \"a b\",,c; 传入 p,q,r;", "r", "c"},
    {"如果 (1 == 1) { x = 1; } 否则 { x = 2; }", "x", "1"},
    {"如果 (1 == 2) { x = 1; } 否则 { x = 2; }", "x", "2"},
    {"x = 0; 如果 (1) { x = x + 1; } 或者 (1) { x = x + 10; }", "x", "11"},
    {"n = 0; 当 (n < 5) { n = n + 1; }", "n", "5"},
    {"x = 0; 从 (i = 0; i < 4; i = i + 1) { x = x + i; }", "x", "6"},
    {"x = 0; 从 (i = 0; i < 3; i = i + 1) { 从 (j = 0; j < 3; j = j + 1) { x = x + 1; } }", "x", "9"},
    {"x = 0; i = 0; 当 (i < 2) { i = i + 1; 当 (0) { x = 99; } x = x + 1; }", "x", "2"},
    {"x = 0; 如果 (0) { 当 (1) { x = 5; } x = 6; } x = x + 1;", "x", "1"},
    {"x = 0; 当 (1) { x = x + 1; 如果 (x == 3) { 跳出; } }", "x", "3"},
    {"x = 0; 当 (1) { x = x + 1; 如果 (x > 2) { 跳出; } 如果 (x > 100) { x = 100; } } y = 1;", "x", "3"},
    {"x = 0; 从 (i = 0; i < 3; i = i + 1) { 当 (1) { x = x + 1; 跳出; } }", "x", "3"},
    {"x = 0; 当 (1) { 跳出; 当 (1) { x = 9; } } x = x + 1;", "x", "1"},
    {"x = 0; 标记 top; x = x + 1; 如果 (x < 3) { 跳转 top; }", "x", "3"},
    {"x = 1; 跳转 later; x = 2; 标记 later;", "x", "2"},
    {"v = 1; 匹配 v; 标记 10; x = 10; 返回; 标记 1; x = 1; 返回; 匹配完毕;", "x", "1"},
    {"v = 7; x = 0; 匹配 v; 标记 1; x = 1; 匹配完毕; x = x + 5;", "x", "5"},
    {"v = 1; 匹配 v; 标记 1; x = 1; 标记 2; x = \"two\"; 匹配完毕; y = x;", "y", "two"},
    // Labels are variables: 传出 of a name that is a label pushes its cursor position.
    {"标记 2; x = 2 + 0;", "x", "29"},  // the position just after "标记 2;"
    {"v = 2; 匹配 v; x = \"标记 2;\"; 标记 2; y = 2; 匹配完毕;", "x", "x"},
    {"x = 0; 如果 (0) { y = \"}\"; } x = 1;", "x", "1"},
    {"x = 0; 如果 (0) { 倉 = 億; } x = 1;", "x", "1"},
    {"x = 0; 如果 (0) { 倉 = 億; } x = 1;", "倉", "倉"},
    {"x = 3; x = x * x;", "x", "9"},
    {"字符; x = 3; x = x + x;", "x", "33"},
    {"传出 ,1; 运算 +; 传入 x;", "x", "1"},
    {"x = \"a,b\" + 1;", "x", "a,b1"},
};

TEST(ScriptRunner, StatementsAndTheirResults) {
    for (const StatementCase& c : kStatementCases) {
        Ran run(c.body);
        EXPECT_EQ(run.status, kScriptEnded) << c.body << " " << run.instance.ErrorText();
        EXPECT_EQ(run.Var(c.variable), c.value) << c.body;
    }
}

// Run in slices (where a 传出, 运算, 传入 group runs as one step), an instance ends as it does
// run one statement at a time, after as many statements.
TEST(ScriptRunner, RunningInSlicesMatchesRunningStatementByStatement) {
    for (const StatementCase& c : kStatementCases) {
        // Slices of 2 and 3 stop at different places and can end inside a three-statement group;
        // the last size is more than any body here needs.
        for (int slice : {2, 3, 1000000}) {
            Ran stepped(c.body, "", true, /*step=*/false);
            int steps = 0;
            while (stepped.status == kScriptRunning && steps < 100000) {
                stepped.status = stepped.instance.ExecStatement();
                ++steps;
            }
            Ran sliced(c.body, "", true, /*step=*/false);
            int statements = 0;
            while (sliced.status == kScriptRunning && statements < 100000) {
                // Run takes the budget by reference and lowers it by the statements done, so slice
                // - budget is what this call used: with slice 3 and 1 left, 2.
                int budget = slice;
                sliced.status = sliced.instance.Run(budget);
                statements += slice - budget;
            }
            // A group run as one step must still cost its three statements, or a budget would let
            // more work through than it says.
            EXPECT_EQ(statements, steps) << c.body << " in slices of " << slice;
            EXPECT_EQ(sliced.status, stepped.status) << c.body;
            EXPECT_EQ(sliced.instance.ErrorText(), stepped.instance.ErrorText()) << c.body;
            EXPECT_EQ(sliced.instance.Cursor(), stepped.instance.Cursor()) << c.body;
            EXPECT_EQ(sliced.instance.JoinArguments(), stepped.instance.JoinArguments()) << c.body;
            ASSERT_EQ(sliced.instance.GetArgumentCount(), stepped.instance.GetArgumentCount()) << c.body;
            for (int i = 0; i < sliced.instance.GetArgumentCount(); ++i)
                EXPECT_EQ(sliced.instance.GetArgument(i).GetType(), stepped.instance.GetArgument(i).GetType()) << c.body;
            for (const char* name : {c.variable, "x", "y", "n", "i", "a", "b", "缓存0", "缓存1"}) {
                EXPECT_EQ(sliced.Var(name), stepped.Var(name)) << c.body << " " << name;
                // Types are compared as well as texts, since an integer 3 and a text "3" read
                // alike but may calculate differently.
                EXPECT_EQ(sliced.instance.GetVariable(name).GetType(), stepped.instance.GetVariable(name).GetType())
                    << c.body << " " << name;
            }
        }
    }
}

TEST(ScriptRunner, LoopsAndBlocksLeaveTheBlockStackAsItWas) {
    // The bodies leave their blocks in different ways: at the closing brace, by 跳出 from two blocks
    // inside the loop, and by 跳转 out of a 如果.
    for (const char* body : {"从 (i = 0; i < 3; i = i + 1) { 从 (j = 0; j < 3; j = j + 1) { } }",
                             "如果 (1) { 当 (i < 2) { i = i + 1; } }",
                             "当 (1) { 如果 (1) { { 跳出; } } }",
                             "b = 0; 标记 a; 如果 (b == 0) { b = 1; 跳转 a; }"}) {
        CScriptCompiler compiler(nullptr);
        CScriptInstance instance;
        instance.LoadText(compiler.CompileScriptBlock(std::string("脚本开始 t(); ") + body + " 等待(1); 脚本结束;"));
        int status = kScriptRunning;
        for (int i = 0; i < 10000 && status == kScriptRunning; ++i) status = instance.ExecStatement();
        // 等待 stops the script as a pending call, so the depth is read after the body but before
        // the script ends. A block left open by the body would show as a depth above 0.
        EXPECT_EQ(status, kScriptCallPending) << body << instance.ErrorText();
        EXPECT_EQ(instance.GetBlockDepth(), 0) << body;
    }
}

TEST(ScriptRunner, ErrorsOfStatements) {
    // 如果 (0), 当 (0) and 从 with i < 0 still need their closing brace: the body is not run, but its
    // end must be found to go on after it.
    struct Case {
        const char* body;
        bool compile;
        const char* error;  // the start of the error text
    } cases[] = {
        {"}", true, "右括号匹配错误!少了一个左括号,大哥!"},
        {"       乱码 x;", false, "脚本调用了一个无法识别的符号:乱码!"},
        // A word of 17 bytes is no word: the runner steps one byte on and reads the rest.
        {"       abcdefghijklmnopq;", false, "脚本调用了一个无法识别的符号:bcdefghijklmnopq!"},
        {"       传出 1;\r\n       运算 +;", false, "运算传入参数不能小于2,+;"},
        {"       传出 1,2;\r\n       运算 ^;", false, "无法匹配的运算操作符^!"},
        {"       传入 a;", false, "t:GetParamValue错误,传入参数不足!"},
        {"       传出 1,2;\r\n       传入 ,a;", false, "传入：接受参数名不能为空!"},
        {"否则 { }", true, "Else语法错误，缺乏前置条件"},
        {"如果 (0) { x = 1;", true, "条件句括号匹配错误!"},
        {"当 (0) { x = 1;", true, "While条件句括号匹配错误!"},
        {"从 (i = 0; i < 0; i = i + 1) { x = 1;", true, "条件句括号匹配错误!"},
        {"如果 (1) { x = 1; } 否则 { x = 2;", true, "条件句Else括号匹配错误!"},
        {"{ 跳出; }", true, "跳出失败!"},
        {"       传出 ,,;\r\n       传入 a,b;\r\n       匹配 a;", false, "匹配语句不能匹配空."},
        {"v = 1; 匹配 v; 标记 1;", true, "匹配错误，没有正确的结束语."},
        {"全局变量 g = 1; 全局变量 g = 2;", true, "脚本t全局变量g重复定义!"},
        {"解释器 1.01;", true, "脚本版本号过高,请换用更高级的脚本解释器!"},
        {"{{{{{{{{{{{{{", true, "段落嵌套过多!"},
        {"{{{{{{{{{{{{ 当 (1) { }", true, "段落嵌套过多!"},
        {"{{{{{{{{{{{{ 从 (i = 0; i < 1; i = i + 1) { }", true, "段落嵌套过多!"},
    };
    for (const Case& c : cases) {
        Ran run(c.body, "", c.compile);
        EXPECT_EQ(run.status, kScriptFailed) << c.body;
        EXPECT_EQ(run.instance.ErrorText().substr(0, std::string(c.error).size()), c.error) << c.body;
    }
    // The other side of the nesting limit: twelve blocks open at once still run and close, while
    // the 段落嵌套过多 rows above go deeper.
    Ran twelve("{{{{{{{{{{{{ x = 1; }}}}}}}}}}}}");
    EXPECT_EQ(twelve.status, kScriptEnded) << twelve.instance.ErrorText();
    EXPECT_EQ(twelve.Var("x"), "1");
}

TEST(ScriptRunner, CallsAndTheArgumentList) {
    // 函数 names the function and hands over; @x names the function held by x.
    Ran call("f = \"g\"; 传出 1,2; 函数 @f;");
    // 函数 hands control back with kScriptCallPending instead of ending. @f has been resolved to g
    // by then, and both arguments stay in the list for whoever makes the call.
    EXPECT_EQ(call.status, kScriptCallPending);
    EXPECT_EQ(call.instance.FunctionName().Text(), "g");
    EXPECT_EQ(call.instance.GetArgumentCount(), 2);
    // A plain block's "}" leaves the marker TRUE as the only argument.
    Ran block("传出 1,2; { }");
    ASSERT_EQ(block.instance.GetArgumentCount(), 1);
    EXPECT_EQ(block.instance.GetArgument(0).Text(), "TRUE");
    // 传出 of a global's name pushes the name; conditions read the global.
    Ran global("全局变量 g = 5; 传出 g; 传入 x; 匹配 g; 标记 5; y = 1; 匹配完毕;");
    EXPECT_EQ(global.Var("x"), "g");
    EXPECT_EQ(global.Var("y"), "1");
    EXPECT_EQ(global.globals.at("g").Text(), "5");
    // The head binds the parameters from the arguments it was started with.
    Ran head("传入 a, b; x = a + b;", "2, 3");
    EXPECT_EQ(head.Var("x"), "5");
}

TEST(ScriptRunner, SplitAndJoinArguments) {
    CScriptInstance instance;
    EXPECT_EQ(instance.SplitArguments(""), 0);
    // The comma inside quotes does not split, so the parts are a, "b,c", an empty one and d.
    // Blanks around a part go but its quotes stay, so the joined text keeps that comma protected.
    EXPECT_EQ(instance.SplitArguments(" a , \"b,c\" ,, d"), 4);
    EXPECT_EQ(instance.JoinArguments(), "a,\"b,c\",,d");
    instance.ClearArguments();
    EXPECT_EQ(instance.SplitArguments("x, "), 1);  // an all-blank last part adds nothing
    EXPECT_EQ(instance.GetArgument(5).GetType(), CScriptValue::kUnset);
    instance.ClearArguments();
    EXPECT_EQ(instance.SplitArguments("a,\"b,c"), 2);  // a lone quote keeps the rest in one part
    EXPECT_EQ(instance.GetArgument(1).Text(), "\"b,c");
}

TEST(ScriptRunner, PassedArgumentsAreTheJoinedListSplitAgain) {
    auto text = [](const char* t, std::uint8_t type) {
        CScriptValue v;
        v = t;
        v.SetType(type, 0);
        return v;
    };
    // Some of these lists change when joined and split: "a,b" and c join to a,b,c and come back as
    // three, while "q and r come back as one because of the lone quote. Others cover blanks at the
    // edges, empty and unset values, and numbers.
    const std::vector<std::vector<CScriptValue>> lists = {
        {},
        {CScriptValue(std::int32_t{-5}, 3), CScriptValue(std::uint32_t{4000000000u}, 0), CScriptValue(true, 0)},
        {text("12", CScriptValue::kInteger), text("abc", CScriptValue::kUnset), CScriptValue(1.5, 0)},
        {text("a,b", CScriptValue::kText), text("c", CScriptValue::kText)},
        {text(" a", CScriptValue::kText), text("b ", CScriptValue::kText)},
        {text("\"q", CScriptValue::kText), text("r", CScriptValue::kText)},
        {text("x", CScriptValue::kText), text("", CScriptValue::kText), text("y", CScriptValue::kText)},
        {text("x", CScriptValue::kText), CScriptValue()},
        {CScriptValue()},
    };
    for (const auto& list : lists) {
        CScriptInstance from, passed, split;
        for (const CScriptValue& v : list) from.PushArgument(v);
        // AppendArgumentsOf hands a list on directly; joining and splitting is the longer way and
        // sets the expected result. Each list gets fresh instances, because arguments stay until
        // cleared.
        passed.AppendArgumentsOf(from);
        split.SplitArguments(from.JoinArguments());
        const std::string joined = from.JoinArguments();
        ASSERT_EQ(passed.GetArgumentCount(), split.GetArgumentCount()) << joined;
        for (int i = 0; i < split.GetArgumentCount(); ++i) {
            EXPECT_EQ(passed.GetArgument(i).Text(), split.GetArgument(i).Text()) << joined;
            // Types and flags do not survive the passing: the integer -5 arrives as the text -5.
            EXPECT_EQ(passed.GetArgument(i).GetType(), CScriptValue::kText) << joined;
            EXPECT_EQ(passed.GetArgument(i).GetFlag(), 0) << joined;
            EXPECT_EQ(passed.GetArgument(i).ToInt(), split.GetArgument(i).ToInt()) << joined;
        }
    }
}

TEST(ScriptRunner, LabelsAreUnsignedCursorPositions) {
    Ran run("x = 1; 标记 x; y = 2;");
    // 标记 x replaces the 1 stored before with a position in the script text, so a label and a
    // variable of the same name share one slot.
    EXPECT_EQ(run.instance.GetVariable("x").GetType(), CScriptValue::kUnsigned);
    EXPECT_GT(run.instance.GetVariable("x").ToInt(), 0);
}

}  // namespace
