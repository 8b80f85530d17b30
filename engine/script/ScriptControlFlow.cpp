// The statements that move an instance's cursor: blocks, branches, loops, 跳出, labels, jumps
// and 匹配.
//
// Brace scans read the inner form byte by byte (a GBK character at a time), skip quoted texts,
// and count a loop's start marker as an opening: a loop body has no "{" of its own, only its
// closing "}", so nested loops balance.
#include "engine/script/ScriptInstance.h"

#include "engine/script/ScriptReaders.h"

using script::CharSize;
using script::FindOutsideQuotes;
using script::FormatText;

namespace {

constexpr std::string_view kWhileMarker = "%WhileStart%";
constexpr std::string_view kForMarker = "%ForStart%";
constexpr std::string_view kForBegin = "%ForBeGin%";
constexpr std::string_view kSelectEnd = "匹配完毕";

// +1 for an opening ("{" or a loop's start marker), -1 for "}", 0 otherwise; `size` is how far
// to step.
int BraceAt(std::string_view src, std::size_t i, std::size_t& size) {
    size = CharSize(src, i);
    switch (src[i]) {
    case '{':
        return 1;
    case '}':
        return -1;
    case '%':
        if (src.substr(i, kWhileMarker.size()) == kWhileMarker) {
            size = kWhileMarker.size();
            return 1;
        }
        if (src.substr(i, kForMarker.size()) == kForMarker) {
            size = kForMarker.size();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// Calls fn(position, +1 or -1) for every opening and "}" outside quotes from `from` on, until fn
// returns true; the position fn stopped at, or npos at the end of the source.
template <typename Fn>
std::size_t ScanBraces(std::string_view src, std::size_t from, Fn fn) {
    bool quoted = false;
    std::size_t size = 1;
    for (std::size_t i = from; i < src.size(); i += size) {
        if (src[i] == '"') {
            quoted = !quoted;
            size = 1;
            continue;
        }
        const int brace = quoted ? (size = CharSize(src, i), 0) : BraceAt(src, i, size);
        if (brace != 0 && fn(i, brace)) return i;
    }
    return std::string_view::npos;
}

std::size_t PastSemicolon(std::string_view src, std::size_t from) {
    const std::size_t semi = FindOutsideQuotes(src, ';', from);
    return semi < src.size() ? semi + 1 : src.size();
}

}  // namespace

int CScriptInstance::SkipBlock(int depth, const char* unclosed) {
    if (m_statement && m_statement->skip) {  // this test has skipped from here before
        m_cursor = m_statement->skip;
        return kScriptRunning;
    }
    const std::string_view src = Source();
    const std::size_t close = ScanBraces(src, m_cursor, [&](std::size_t, int brace) {
        if (brace < 0 && depth == 1) return true;
        depth += brace;
        return false;
    });
    if (close == std::string_view::npos) return Fail(FormatText(unclosed, {TextAtCursor()}));
    m_cursor = static_cast<std::uint32_t>(PastSemicolon(src, close + 1));
    if (m_statement) m_statement->skip = m_cursor;
    return kScriptRunning;
}

int CScriptInstance::OpenBlock() {
    if (!PushBlock(0)) return kScriptFailed;
    m_cursor = static_cast<std::uint32_t>(PastSemicolon(Source(), m_cursor));
    return kScriptRunning;
}

int CScriptInstance::CloseBlock() {
    if (m_depth == 0) return Fail("右括号匹配错误!少了一个左括号,大哥!");
    const std::uint32_t top = m_blocks[m_depth - 1];
    if (top != 0) {
        m_cursor = top;  // the loop's next pass; its entry stays
        return kScriptRunning;
    }
    ClearArguments();
    CScriptValue marker;
    marker = "TRUE";
    PushArgument(marker);
    --m_depth;
    return kScriptRunning;
}

int CScriptInstance::Branch(const char* unclosed) {
    if (Test(ReadSlot())) return kScriptRunning;
    return SkipBlock(0, unclosed);
}

int CScriptInstance::Otherwise() {
    if (m_arguments.empty()) return Fail(FormatText("Else语法错误，缺乏前置条件%s", {TextAtCursor()}));
    if (!PopArgument().ToBool()) return kScriptRunning;
    return SkipBlock(0, "条件句Else括号匹配错误!%s");
}

int CScriptInstance::LoopTest(const char* unclosed) {
    if (Test(ReadSlot())) return kScriptRunning;
    if (m_depth > 0) --m_depth;  // after a 跳转 the loop's entry is gone already
    return SkipBlock(1, unclosed);
}

int CScriptInstance::ForStart() {
    if (!PushBlock(m_cursor)) return kScriptFailed;
    const std::size_t begin = Source().find(kForBegin, m_cursor);
    if (begin != std::string_view::npos) m_cursor = static_cast<std::uint32_t>(begin + kForBegin.size());
    return kScriptRunning;
}

int CScriptInstance::Leave() {
    if (m_depth == 0) return kScriptRunning;
    const std::string_view src = Source();
    const std::size_t from = m_cursor;
    int count = 0;
    bool loop = false;
    // Stops at the "}" of the innermost open loop, or of the last open block when none is a loop.
    const std::size_t close = ScanBraces(src, from, [&](std::size_t, int brace) {
        count += brace;
        if (brace > 0 || count >= 0) return false;  // a "}" of a block opened after 跳出
        loop = m_blocks[--m_depth] != 0;
        count = 0;
        return loop || m_depth == 0;
    });
    if (close == std::string_view::npos) {
        m_cursor = static_cast<std::uint32_t>(src.size());
        return Fail(FormatText("跳出失败!%s", {std::string_view()}));
    }
    m_cursor = static_cast<std::uint32_t>(close + 1);
    return loop ? kScriptRunning : Fail(FormatText("跳出失败!%s", {src.substr(from)}));
}

int CScriptInstance::Mark() {
    const int slot = ReadSlot();
    SetSlot(slot, CScriptValue(m_cursor, std::uint8_t{0}));
    return kScriptRunning;
}

int CScriptInstance::Jump() {
    const CScriptValue* label = Own(ReadSlot());
    if (!label) return kScriptRunning;  // a label whose 标记 has not run
    m_depth = 0;
    m_cursor = static_cast<std::uint32_t>(label->ToInt());
    return kScriptRunning;
}

int CScriptInstance::Select() {
    const std::string_view src = Source();
    const CScriptValue value = GetVariable(ReadName().Text());
    if (value.GetType() == CScriptValue::kUnset) return Fail("匹配语句不能匹配空.");
    const std::size_t end = src.find(kSelectEnd, m_cursor);
    if (end == std::string_view::npos) return Fail("匹配错误，没有正确的结束语.");
    const std::size_t matchEnd = std::min(src.size(), end + kSelectEnd.size() + 1);
    // The case "标记 value" with the whole value: followed by ";" or a blank, outside quotes.
    const std::string label = "标记 " + value.Text();
    bool quoted = false;
    for (std::size_t i = m_cursor; i < matchEnd; i += CharSize(src, i)) {
        if (src[i] == '"') quoted = !quoted;
        if (quoted || src.compare(i, label.size(), label) != 0) continue;
        const std::size_t after = i + label.size();
        const char next = after < src.size() ? src[after] : '\0';
        if (next != ';' && next != ' ' && next != '\r' && next != '\n') continue;
        m_cursor = static_cast<std::uint32_t>(PastSemicolon(src, after));
        return kScriptRunning;
    }
    m_cursor = static_cast<std::uint32_t>(matchEnd);
    return kScriptRunning;
}
