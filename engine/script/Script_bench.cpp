// The script language beside Lua 5.4 on the same programs, in one run: a recursive call chain,
// a counting loop with arithmetic, text concatenation, and compiling a generated 1 MB text
// (LoadScriptText beside luaL_loadbuffer). Ratios are read between the rows of a pair.
#include "engine/script/ScriptHost.h"

#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <string>

namespace {

// A host whose game hook takes 结果(value): the benchmarks check what the scripts computed.
class BenchHost : public CScriptHost {
public:
    // Stores the text of the first argument for the check after the timed loop. Any other function
    // name is reported as not handled.
    int CallGameFunction(CScriptInstance& caller) override {
        if (caller.FunctionName().Text() != "结果") return kScriptNotHandled;
        result = caller.GetArgument(0).Text();
        return kScriptRunning;
    }
    std::string result;
};

// The adjacent literals join into one text of four scripts. A result leaves through the 结果 call,
// where the Lua functions below simply return it.
const char* const kScripts =
    "脚本开始 fib(n); 如果 (n < 2) { 传出 n; 返回; } a = fib(n - 1); b = fib(n - 2); r = a + b; 传出 r; 返回; 脚本结束;"
    "脚本开始 fibmain(n); 结果(fib(n)); 脚本结束;"
    "脚本开始 count(limit); n = 0; s = 0; 当 (n < limit) { s = s + n * 2 - 1; n = n + 1; } 结果(s); 脚本结束;"
    "脚本开始 concat(limit); s = \"x\"; i = 0; 当 (i < limit) { s = s + \"ab\"; i = i + 1; } 结果(s); 脚本结束;";

const char* const kLua =
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function count(limit) local n, s = 0, 0 while n < limit do s = s + n * 2 - 1; n = n + 1 end return s end\n"
    "function concat(limit) local s, i = 'x', 0 while i < limit do s = s .. 'ab'; i = i + 1 end return s end\n";

// Changing a size means changing the expected text as well. The count loop's sum is n * n - 2 * n,
// which for 20000 stays far below 2^31, so the wrapping 32-bit script integers and Lua's 64-bit
// ones can agree.
constexpr int kFib = 16;
constexpr int kCount = 20000;
constexpr int kConcat = 2000;

// Loading happens once, outside the timed loop, so only starting and running the script is
// measured. The check reads the result of the last iteration alone.
void RunScript(benchmark::State& state, const char* name, int argument, const std::string& expected) {
    BenchHost host;
    host.LoadScriptText(kScripts);
    CScriptValue script;
    script = name;
    for (auto _ : state) {
        host.StartScript(script, std::to_string(argument));
        benchmark::DoNotOptimize(host.result);
    }
    // The message is cut to 40 bytes because the concatenation result has 1 + 2 * 2000 = 4001.
    if (host.result != expected) state.SkipWithError(("wrong result " + host.result.substr(0, 40)).c_str());
}

void RunLua(benchmark::State& state, const char* name, int argument, const std::string& expected) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Running the chunk defines the three global functions that lua_getglobal then finds by name.
    luaL_dostring(L, kLua);
    std::string result;
    for (auto _ : state) {
        lua_getglobal(L, name);
        // An integer keeps the Lua arithmetic integral. A float argument would turn the result
        // into "987.0", and the comparison would fail.
        lua_pushinteger(L, argument);
        lua_call(L, 1, 1);
        // The pointer is good only while the value is on the stack, so the text is copied before
        // the pop. The pop keeps the stack from growing by one slot in each iteration.
        result = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_close(L);
    if (result != expected) state.SkipWithError(("wrong result " + result.substr(0, 40)).c_str());
}

// fib(16) = 987; the count loop's sum of 2n - 1 for n < 20000 = 399960000; "x" and 2000 "ab".
const std::string kConcatText = "x" + [] {
    std::string ab;
    for (int i = 0; i < kConcat; ++i) ab += "ab";
    return ab;
}();
// Goes through fibmain because fib only passes its value out to its caller; fibmain hands it to
// the host hook.
void BM_Script_Fib(benchmark::State& s) { RunScript(s, "fibmain", kFib, "987"); }
void BM_Lua_Fib(benchmark::State& s) { RunLua(s, "fib", kFib, "987"); }
void BM_Script_CountLoop(benchmark::State& s) { RunScript(s, "count", kCount, "399960000"); }
void BM_Lua_CountLoop(benchmark::State& s) { RunLua(s, "count", kCount, "399960000"); }
void BM_Script_Concat(benchmark::State& s) { RunScript(s, "concat", kConcat, kConcatText); }
void BM_Lua_Concat(benchmark::State& s) { RunLua(s, "concat", kConcat, kConcatText); }

// About 1 MB of the same program in both languages: blocks of 50 assignments.
std::string Generated(bool lua) {
    std::string text;
    // The size is tested between blocks, so the text ends with a whole block, slightly above
    // 1048576 bytes. The block number keeps the function names distinct.
    for (int block = 0; text.size() < (1u << 20); ++block) {
        const std::string name = "f" + std::to_string(block);
        text += lua ? "function " + name + "(a, b, c)\n" : "脚本开始 " + name + "(a, b, c);\n";
        for (int i = 0; i < 50; ++i) {
            // The remainder reuses seven names, v0 to v6, so later assignments in a block write to
            // variables already seen.
            const std::string v = "v" + std::to_string(i % 7);
            text += lua ? v + " = a * " + std::to_string(i) + " + (b - c) / 3\n"
                        : v + " = a * " + std::to_string(i) + " + (b - c) / 3;\n";
        }
        text += lua ? "end\n" : "脚本结束;\n";
    }
    return text;
}

void BM_Script_Compile1MB(benchmark::State& state) {
    const std::string text = Generated(false);
    for (auto _ : state) {
        // Making and destroying the host is part of the measured time, as creating and closing the
        // state is for Lua.
        CScriptHost host;  // a fresh host: a text it has seen is not compiled again
        if (host.LoadScriptText(text) <= 0) state.SkipWithError("did not compile");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Lua_Compile1MB(benchmark::State& state) {
    const std::string text = Generated(true);
    for (auto _ : state) {
        lua_State* L = luaL_newstate();
        // luaL_loadbuffer compiles the chunk without running it, so no libraries need to be
        // opened.
        if (luaL_loadbuffer(L, text.data(), text.size(), "generated") != LUA_OK) state.SkipWithError("did not compile");
        lua_close(L);
    }
    // A script block has more bytes than a Lua block, so the two texts differ in block count and
    // length. Each rate uses its own text's size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_Script_Fib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua_Fib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Script_CountLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua_CountLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Script_Concat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua_Concat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Script_Compile1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua_Compile1MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
