/*
 * Runs a script instance over its source text: the shared code object decodes the statement at the
 * cursor once, and the dispatcher then runs it by its word. The argument list is the working area
 * between statements: one statement fills it, an operator replaces it with its result, and another
 * binds its values to variable slots. Parsed lists, reads and slot numbers are kept in the code
 * object, so instances that share it also share that work, while cursor, status, arguments and
 * slot values belong to each instance. Handlers return the running status to go on, and another
 * status ends the run loop and goes to its caller.
 */
#include "engine/script/ScriptInstance.h"

#include "engine/script/ScriptReaders.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

using script::CharSize;
using script::FindOutsideQuotes;
using script::FormatText;
using script::IsTokenEnd;

namespace {

// Decoded statements store these as plain int, so comparisons and the dispatch switch cast to and
// from this type.
enum class Word {
    Unknown, Empty, Variable, Global, In, Out, Call, Jump, Mark, Operate, Head, Tail, Interpreter,
    Select, If, Else, WhileStart, While, Leave, ForStart, ForBegin, ForIf, Open, Close, Return,
    Parallel, Detect, Integer, Real, Text, Handle, SelectEnd,
};

// Matches the whole keyword exactly. 如果 and 或者 share one word, so both run through the same branch
// handler. An unlisted keyword gives Unknown, which becomes an error only when the statement is
// run, not when it is decoded.
Word Classify(const std::string& w) {
    static const std::unordered_map<std::string, Word> words = {
        {"变量", Word::Variable},    {"全局变量", Word::Global},   {"传入", Word::In},
        {"传出", Word::Out},         {"函数", Word::Call},         {"跳转", Word::Jump},
        {"标记", Word::Mark},        {"运算", Word::Operate},      {"脚本开始", Word::Head},
        {"脚本结束", Word::Tail},    {"解释器", Word::Interpreter}, {"匹配", Word::Select},
        {"如果", Word::If},          {"或者", Word::If},           {"否则", Word::Else},
        {"%WhileStart%", Word::WhileStart}, {"当", Word::While},   {"跳出", Word::Leave},
        {"%ForStart%", Word::ForStart}, {"%ForBeGin%", Word::ForBegin}, {"%ForIF%", Word::ForIf},
        {"{", Word::Open},           {"}", Word::Close},           {"返回", Word::Return},
        {"并行", Word::Parallel},    {"默认类型", Word::Detect},   {"整数", Word::Integer},
        {"小数", Word::Real},        {"字符", Word::Text},         {"句柄", Word::Handle},
        {"匹配完毕", Word::SelectEnd},
    };
    if (w.empty()) return Word::Empty;
    auto it = words.find(w);
    return it == words.end() ? Word::Unknown : it->second;
}

// Parameter and item names end at a token end or a line break.
bool EndsName(char c) { return IsTokenEnd(c) || c == '\r' || c == '\n'; }

// Goes through a zero-terminated copy because a view need not end with a zero byte; a zero byte
// inside the view therefore ends the text there.
CScriptValue Text(std::string_view s) {
    CScriptValue v;
    v = std::string(s).c_str();
    return v;
}

// The enumerators index the table in OperatorCode, so both must keep the same order. kNoOperator
// is at once the number of operators and the mark for no match.
enum Operator { kAdd, kSub, kMul, kDiv, kMod, kGe, kLe, kGt, kLt, kEq, kNe, kAnd, kOr, kBitAnd, kBitOr, kNoOperator };

int OperatorCode(const std::string& op) {
    static const char* const ops[] = {"+", "-", "*", "/", "%", ">=", "<=", ">", "<", "==", "!=", "&&", "||", "&", "|"};
    for (int i = 0; i < kNoOperator; ++i) {
        if (op == ops[i]) return i;
    }
    return kNoOperator;
}

// left > right in the value order of the left operand's type.
bool Greater(const CScriptValue& left, const CScriptValue& right) {
    switch (left.GetType()) {
    case CScriptValue::kInteger:
    case CScriptValue::kUnsigned:
    case CScriptValue::kBoolean:
        return left.ToInt() > right.ToInt();
    case CScriptValue::kReal:
        return left.ToDouble() > right.ToDouble();
    // Other types compare as strings, byte by byte: "10" > "9" is false here, while the integer
    // case gives true.
    default:
        return left.Text() > right.Text();
    }
}

// Declared ahead because Operation, which sets the operand types first, stands before the
// definition.
CScriptValue Apply(int code, const CScriptValue& left, const CScriptValue& right);

// Indexed by the declaration type: 1 integer, 2 unsigned, 3 real, 4 text. Entry 0 only fills the
// place of detection and is not read, since the users test Declared first.
constexpr std::uint8_t kForced[] = {0, CScriptValue::kInteger, CScriptValue::kUnsigned, CScriptValue::kReal,
                                    CScriptValue::kText};

// Also the bounds check for kForced: a value outside 1 to 4 falls back to detection by text.
bool Declared(std::int32_t declaration) { return declaration > kDeclareDetect && declaration <= kDeclareText; }

// Apply's result when the left operand is typed as an integer kind (10 or 40): an integer or a
// truth computed from the two values' integers. False for the operators whose result depends on
// more than that.
bool IntegerResult(int code, const CScriptValue& a, const CScriptValue& b, std::int32_t declaration, bool& truth,
                   std::int32_t& value) {
    // Only the left operand decides the type here; the right one is simply taken as an integer by
    // ToInt below.
    const std::uint8_t type = Declared(declaration) ? kForced[declaration] : a.DetectedType();
    if (type != CScriptValue::kInteger && type != CScriptValue::kUnsigned) return false;
    const std::int32_t sx = a.ToInt(), sy = b.ToInt();
    // Adding, subtracting and multiplying as unsigned makes overflow wrap instead of being
    // undefined: 2147483647 + 1 gives -2147483648. The comparisons below keep the signed values.
    const std::uint32_t x = static_cast<std::uint32_t>(sx), y = static_cast<std::uint32_t>(sy);
    truth = false;
    switch (code) {
    case kAdd: value = static_cast<std::int32_t>(x + y); return true;
    case kSub: value = static_cast<std::int32_t>(x - y); return true;
    case kMul: value = static_cast<std::int32_t>(x * y); return true;
    default: break;
    }
    truth = true;
    switch (code) {
    case kGe: value = !(sx < sy); return true;
    case kGt: value = sx > sy; return true;
    case kLt: value = sx < sy; return true;
    case kEq: value = sx == sy; return true;
    case kNe: value = sx != sy; return true;
    // The callers then take the general path through Operation and ignore both output parameters.
    default: return false;  // "/", "%", "<=" (typed by the right operand), "&&", "||", "&", "|"
    }
}

void Store(CScriptValue& to, bool truth, std::int32_t value) {
    if (truth) {
        to.SetBoolean(value != 0);
    } else {
        to.SetInteger(value);
    }
}

// 运算's result: both operands typed by the declaration type (or each by its text), then the
// operator.
CScriptValue Operation(int code, const CScriptValue& a, const CScriptValue& b, std::int32_t declaration) {
    // Works on copies, because setting or detecting a type changes the value, and the operands may
    // be variables that must keep their own type.
    CScriptValue left(a), right(b);
    if (Declared(declaration)) {
        left.SetType(kForced[declaration], 0);
        right.SetType(kForced[declaration], 0);
    } else {
        left.DetectType();
        right.DetectType();
    }
    return Apply(code, left, right);
}

CScriptValue Apply(int code, const CScriptValue& left, const CScriptValue& right) {
    switch (code) {
    case kAdd: return left + right;
    case kSub: return left - right;
    case kMul: return left * right;
    case kDiv: return left / right;
    case kMod: {
        const std::int32_t a = left.ToInt(), b = right.ToInt();
        // The remainder by zero is undefined, and so is the smallest integer % -1, whose quotient
        // overflows. Both give 0, which for -1 is also the true remainder. Otherwise the sign
        // follows the left operand: -7 % 3 is -1.
        return CScriptValue(static_cast<std::int32_t>(b == 0 || b == -1 ? 0 : a % b), std::uint8_t{0});
    }
    case kGe: return CScriptValue(left >= right, std::uint8_t{0});
    case kLe: return CScriptValue(right >= left, std::uint8_t{0});
    case kGt: return CScriptValue(Greater(left, right), std::uint8_t{0});
    case kLt: return CScriptValue(left < right, std::uint8_t{0});
    case kEq: return CScriptValue(left == right, std::uint8_t{0});
    case kNe: return CScriptValue(left != right, std::uint8_t{0});
    case kAnd: return CScriptValue(left.ToBool() && right.ToBool(), std::uint8_t{0});
    case kOr: return CScriptValue(left.ToBool() || right.ToBool(), std::uint8_t{0});
    case kBitAnd: return CScriptValue(left.ToUnsigned() & right.ToUnsigned(), std::uint8_t{0});
    // kNoOperator would land here as well, so Operate and Fuses turn it away before an operation
    // is started.
    default: return CScriptValue(left.ToUnsigned() | right.ToUnsigned(), std::uint8_t{0});  // kBitOr
    }
}

}  // namespace

bool CScriptInstance::LoadText(const CScriptValue& inner) {
    // Reset drops the slots too, so variables survive a load only when the instance had no source
    // text yet.
    if (!Source().empty()) Reset();
    // Variables set before any source stay, under the new code's slots.
    const std::shared_ptr<CScriptCode> before = std::move(m_code);
    std::vector<Slot> slots = std::move(m_slots);
    m_code = std::make_shared<CScriptCode>(inner.Text());
    m_slots.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // Slot numbers have a meaning only within the code that gave them out, so each value moves
        // over by name and gets a number from the new code. Unset slots are left behind.
        if (slots[i].set) SetSlot(m_code->Slot(before->SlotName(static_cast<int>(i))), slots[i].value);
    }
    m_cursor = 0;
    m_version = 1.0;
    m_status = 0;
    const std::string_view src = Source();
    // The head may stand anywhere in the text; what comes before its first occurrence does not
    // stop the load.
    const std::size_t head = src.find("脚本开始");
    // A false return does not undo the load: the new source, cursor 0 and the carried variables
    // stay.
    if (head == std::string_view::npos) return false;
    std::size_t pos = head + std::string_view("脚本开始").size();
    std::string error;
    const CScriptValue name = ReadFunctionName(src, pos, &error);
    if (name.Text().empty()) {
        m_errorText = "脚本名为空!";
        return false;
    }
    m_name = name.Text();
    // Only the presence of the two parentheses is checked here. The parameters between them are
    // parsed when the head statement is first run.
    const std::size_t open = src.find('(', pos);
    return open != std::string_view::npos && src.find(')', open) != std::string_view::npos;
}

void CScriptInstance::Reset() {
    m_arguments.clear();
    // Slots go together with the code, since their numbers index nothing once that code is gone.
    m_slots.clear();
    m_cursor = 0;
    m_version = 0.0;
    m_functionName.ClearType();
    m_code.reset();
}

void CScriptInstance::CopyFrom(const CScriptInstance& other) {
    if (this == &other) return;
    // Member by member, so that the texts and lists keep their storage and the shared code
    // is not counted again when it is the same.
    m_parallel = other.m_parallel;
    if (m_code != other.m_code) m_code = other.m_code;
    // Points at a statement owned by the code object; sharing m_code keeps it alive for the copy
    // as well.
    m_statement = other.m_statement;
    m_read = other.m_read;
    m_caller = other.m_caller;
    if (m_name != other.m_name) m_name = other.m_name;
    if (other.m_errorText.empty()) {
        m_errorText.clear();
    } else {
        m_errorText = other.m_errorText;
    }
    m_version = other.m_version;
    m_cursor = other.m_cursor;
    m_status = other.m_status;
    m_id = other.m_id;
    m_waitedFor = other.m_waitedFor;
    m_declaration = other.m_declaration;
    std::copy(std::begin(other.m_blocks), std::end(other.m_blocks), std::begin(m_blocks));
    m_depth = other.m_depth;
    m_functionName = other.m_functionName;
    if (other.m_arguments.empty()) {
        m_arguments.clear();
    } else {
        m_arguments = other.m_arguments;
    }
    if (other.m_slots.empty()) {
        // Clearing the flags is enough, because Own treats an unset slot as absent. The old values
        // stay only as storage to be reused by the next SetSlot.
        for (Slot& s : m_slots) s.set = false;
    } else {
        m_slots = other.m_slots;
    }
    // Only the pointer is copied, so both instances read and define globals in the same table.
    m_globals = other.m_globals;
}

// Takes from the end of the list, the value pushed last; an empty list gives a default value and
// is no error.
CScriptValue CScriptInstance::PopArgument() {
    if (m_arguments.empty()) return CScriptValue();
    CScriptValue v = m_arguments.back();
    m_arguments.pop_back();
    return v;
}

CScriptValue CScriptInstance::GetArgument(int index) const { return ArgumentAt(index); }

// The reference points into the list, so it holds only until arguments are pushed, popped or
// cleared; out of range it points to one lasting empty value.
const CScriptValue& CScriptInstance::ArgumentAt(int index) const {
    static const CScriptValue empty;
    return index >= 0 && index < GetArgumentCount() ? m_arguments[static_cast<std::size_t>(index)] : empty;
}

// The parts are added behind arguments already in the list, and the returned count covers those
// too.
int CScriptInstance::SplitArguments(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t comma = FindOutsideQuotes(text, ',', start);
        std::size_t first = start, last = comma;
        while (first < last && text[first] == ' ') ++first;
        while (last > first && text[last - 1] == ' ') --last;
        // An empty part counts only when a comma follows it: "a,,b" gives a, an empty text and b,
        // while "a," gives just a, because the loop ends at the end of the text.
        if (comma < text.size() || first < last) {
            PushArgument(Text(text.substr(first, last - first)));
            m_arguments.back().KnowText();
        }
        start = comma + 1;
    }
    return GetArgumentCount();
}

void CScriptInstance::AppendArgumentsOf(const CScriptInstance& from) {
    // A value that is one whole part (not empty, no comma or quote, no blank at either end) comes
    // back from the split as its own text; with only such values the texts need no joining.
    for (const CScriptValue& v : from.m_arguments) {
        // A pending decimal passes without its text being looked at, so it does not send the list
        // down the slower joining path.
        if (v.IsPendingDecimal()) continue;
        const std::string& t = v.Text();
        if (t.empty() || t.front() == ' ' || t.back() == ' ' || t.find_first_of(",\"") != std::string::npos) {
            // One such value sends the whole list through the join, because the number of
            // arguments may change: "a,b" and "c" arrive as three, while "a" and an empty text
            // join to "a," and arrive as one.
            SplitArguments(from.JoinArguments());
            return;
        }
    }
    for (const CScriptValue& v : from.m_arguments) {
        m_arguments.push_back(v);
        // The split yields texts, so a directly copied value has to be typed as text to match it.
        m_arguments.back().SetType(CScriptValue::kText, 0);
    }
}

// Nothing is quoted or escaped, so commas inside a value become separators when the result is
// split again.
std::string CScriptInstance::JoinArguments() const {
    std::string out;
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        if (i) out += ',';
        out += m_arguments[i].Text();
    }
    return out;
}

// Creates an empty code on demand, so that variables can be set before a source is loaded;
// LoadText later moves them to the real one.
CScriptCode& CScriptInstance::Code() {
    if (!m_code) m_code = std::make_shared<CScriptCode>(std::string());
    return *m_code;
}

CScriptValue CScriptInstance::GetVariable(const std::string& name) const {
    // FindSlot, unlike Slot, does not number a new name, so a mere lookup leaves the shared code
    // unchanged; -1 makes Own return null.
    if (const CScriptValue* own = Own(m_code ? m_code->FindSlot(name) : -1)) return *own;
    if (m_globals) {
        auto global = m_globals->find(name);
        if (global != m_globals->end()) return global->second;
    }
    // This is what lets unquoted literals work: a 5 in the source is looked up as a name, is not
    // found and yields the text 5.
    return Text(name);
}

// The slot must be one given out by this instance's code, which must exist, since the name is
// fetched from it when the variable is unset.
bool CScriptInstance::Test(int slot) const {
    if (const CScriptValue* own = Own(slot)) return own->ToBool();
    const std::string& name = m_code->SlotName(slot);
    if (m_globals) {
        auto global = m_globals->find(name);
        if (global != m_globals->end()) return global->second.ToBool();
    }
    return Text(name).ToBool();
}

// A quoted item is pushed as its content without any lookup. The size test keeps a lone quote from
// counting as both the opening and the closing one.
void CScriptInstance::PushOperand(std::string_view item) {
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
        PushArgument(Text(item.substr(1, item.size() - 2)));
        return;
    }
    const CScriptValue* own = Own(m_code ? m_code->FindSlot(std::string(item)) : -1);
    PushArgument(own ? *own : Text(item));
}

bool CScriptInstance::GetParamValue(int index, const std::string& name) { return ParamValue(index, Code().Slot(name)); }

inline bool CScriptInstance::ParamValue(int index, int slot) {
    if (index >= GetArgumentCount()) {
        Fail(FormatText("%s:GetParamValue错误,传入参数不足!", {m_name}));
        return false;
    }
    // The argument is copied and stays in the list. SetSlot may resize the slots, so a value
    // passed to it must not refer to a slot; this one refers to the argument list.
    SetSlot(slot, m_arguments[static_cast<std::size_t>(index)]);
    return true;
}

bool CScriptInstance::PushBlock(std::uint32_t entry) {
    // With 12 places, the thirteenth open block fails here instead of writing past the array.
    if (m_depth >= kBlockStackSize) {
        Fail("段落嵌套过多!");
        return false;
    }
    m_blocks[m_depth++] = entry;
    return true;
}

bool CScriptInstance::TakeParallelMark() {
    if (m_parallel <= 0) return false;
    --m_parallel;
    return true;
}

// Returns the status it sets, so a handler can leave with "return Fail(...)" and the run loop
// stops on it.
int CScriptInstance::Fail(std::string text) {
    m_errorText = std::move(text);
    m_status = kScriptFailed;
    return kScriptFailed;
}

std::string CScriptInstance::TextAtCursor() const {
    const std::string_view src = Source();
    // The test is needed because substr throws for a position past the end; a cursor there gives
    // an empty text.
    return std::string(m_cursor < src.size() ? src.substr(m_cursor) : std::string_view());
}

ScriptStatement& CScriptCode::Decode(std::uint32_t cursor) {
    // One entry for each byte offset plus one for the end of the text, so a cursor finds its
    // statement without a search. It is built at the first decode and relies on the text staying
    // unchanged.
    if (m_index.empty()) m_index.assign(m_text.size() + 1, nullptr);
    // A cursor past the end shares the last entry.
    ScriptStatement*& slot = m_index[cursor < m_index.size() ? cursor : m_index.size() - 1];
    if (slot) return *slot;
    ScriptStatement statement;
    std::size_t pos = cursor;
    statement.keyword = ReadKeyword(m_text, pos).Text();
    statement.word = static_cast<int>(Classify(statement.keyword));
    // The reader has moved past the keyword, so this is where the statement's operands start. They
    // are parsed only when the statement is first run.
    statement.operand = static_cast<std::uint32_t>(pos);
    m_statements.push_back(std::move(statement));
    // The index, the running instance and the fused links hold addresses of these elements, so the
    // container must not move them as it grows.
    slot = &m_statements.back();
    return *slot;
}

int CScriptCode::Slot(const std::string& name) {
    // The next number is the count of names so far. It is used only if the name is new, which
    // keeps numbers dense, permanent and equal to the name's place in m_slotNames.
    const auto [it, added] = m_slots.try_emplace(name, static_cast<int>(m_slotNames.size()));
    if (added) m_slotNames.push_back(name);
    return it->second;
}

int CScriptCode::FindSlot(const std::string& name) const {
    auto it = m_slots.find(name);
    return it == m_slots.end() ? -1 : it->second;
}

void CScriptCode::ResolveSlots(ScriptList& list) {
    for (ScriptItem& item : list.items) {
        if (item.kind == ScriptItem::kEmpty) continue;
        // The item's own text is the value used when the instance has no variable of that name.
        item.value = item.text.c_str();
        item.value.KnowText();
        // Quoted items get no slot, so a quoted text is never replaced by a variable with the same
        // spelling.
        if (item.kind == ScriptItem::kName) item.slot = Slot(item.text);
    }
}

// Splits up to the first ";" outside quotes. For a,,"x,y"; the result is the name a, an empty item
// and the quoted text x,y. A trailing comma adds no item.
ScriptList ParseItems(const std::string& text, std::size_t from) {
    const std::string_view src = text;
    ScriptList list;
    const std::size_t end = FindOutsideQuotes(src, ';', from);
    std::size_t i = from;
    while (i < end) {
        while (i < end && EndsName(src[i]) && src[i] != ',') ++i;  // to the item
        const std::size_t start = i;
        bool quoted = false;
        while (i < end && (quoted || !EndsName(src[i]))) {
            if (src[i] == '"') quoted = !quoted;
            // Steps over whole characters, so that a later byte of a multi-byte one is not taken
            // for a delimiter. A step can pass the end, hence the limit after the loop.
            i += CharSize(src, i);
        }
        if (i > end) i = end;
        const std::size_t itemEnd = i;
        // The next item starts after this comma; whatever stands between the end of an item and
        // the comma is ignored.
        const std::size_t comma = FindOutsideQuotes(src.substr(0, end), ',', i);
        if (itemEnd > start) {
            const std::string_view item = src.substr(start, itemEnd - start);
            if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
                list.items.push_back({ScriptItem::kQuoted, std::string(item.substr(1, item.size() - 2))});
            } else {
                list.items.push_back({ScriptItem::kName, std::string(item)});
            }
        } else if (comma < end) {
            list.items.push_back({ScriptItem::kEmpty, std::string()});
        }
        i = comma < end ? comma + 1 : end;
    }
    // Becomes the cursor after the statement: just past the ";", or the end of the text when there
    // is none.
    list.end = static_cast<std::uint32_t>(end < src.size() ? end + 1 : src.size());
    return list;
}

// Serves both the head's parentheses and 传入, so it stops at ")" as well as ";" and knows no
// quotes. For a,,b) it gives a, an empty item and b; with nothing before the stop it gives an
// empty list.
ScriptList ParseParameters(const std::string& text, std::size_t from) {
    const std::string_view src = text;
    ScriptList list;
    std::size_t i = from, nameStart = from, nameEnd = from;
    bool named = false;  // the part's name has ended and is in the list
    auto name = [&]() {
        if (!named && nameEnd > nameStart) {
            list.items.push_back({ScriptItem::kName, std::string(src.substr(nameStart, nameEnd - nameStart))});
            named = true;
        }
    };
    for (; i < src.size(); i += CharSize(src, i)) {
        const char c = src[i];
        if (c == ';' || c == ')') break;
        if (c == ',') {
            name();
            // The empty item is kept rather than dropped, because Bind reports it as an error.
            if (!named) list.items.push_back({ScriptItem::kEmpty, std::string()});
            named = false;
            nameStart = nameEnd = i + 1;
            continue;
        }
        // The name is complete, so the rest of the part is skipped up to the comma.
        if (named) continue;
        if (EndsName(c)) {
            if (nameEnd > nameStart) {
                name();
            } else {
                // Still before the name: leading blanks and line breaks push its start forward.
                nameStart = nameEnd = i + 1;
            }
        } else {
            nameEnd = i + CharSize(src, i);
        }
    }
    name();
    // A list that stopped at ")" still has to pass the rest of its statement.
    const std::size_t semi = FindOutsideQuotes(src, ';', i);
    list.end = static_cast<std::uint32_t>(semi < src.size() ? semi + 1 : src.size());
    return list;
}

const CScriptValue& CScriptInstance::ReadAt(ScriptRead* kept, bool prefix) {
    std::size_t pos = m_cursor;
    std::string error;
    CScriptValue value = prefix ? ReadPrefix(Source(), pos, &error) : ReadSuffix(Source(), pos, &error);
    // A read without an error leaves an earlier error text in place.
    if (!error.empty()) m_errorText = error;
    // The start position is stored with the read, and Read reuses the result only for a cursor at
    // that same place.
    const std::uint32_t at = m_cursor;
    m_cursor = static_cast<std::uint32_t>(pos);
    // The first read is kept for good. A read from another position goes to m_read instead, and a
    // reference to that lasts only until the next read that is not kept.
    if (kept && !kept->done) {
        *kept = ScriptRead{true, at, std::move(value), std::move(error), m_cursor};
        return kept->value;
    }
    m_read = std::move(value);
    return m_read;
}

// Prefix and suffix reads are kept apart, so a statement such as a definition can keep both its
// name and its value. With no statement running nothing is kept.
const CScriptValue& CScriptInstance::ReadName() { return Read(m_statement ? &m_statement->prefix : nullptr, true); }
const CScriptValue& CScriptInstance::ReadValue() { return Read(m_statement ? &m_statement->suffix : nullptr, false); }

int CScriptInstance::ExecStatement() {
    // With a budget of one, fusing does not occur, because it needs two more steps in the budget.
    int one = 1;
    return Run(one);
}

int CScriptInstance::Run(int& budget) {
    const std::size_t size = Source().size();
    if (budget <= 0) return kScriptRunning;
    // A stopped or ended instance is not resumed. The step is still charged, so a caller that
    // loops until its budget is used up comes to an end.
    if (m_cursor < size && (m_status == kScriptStopped || m_status == kScriptEnded)) {
        --budget;
        return m_status;
    }
    // A statement that changes the status returns it, so within the loop it stays running.
    m_status = kScriptRunning;
    while (budget > 0) {
        --budget;
        if (m_cursor >= size) {
            m_status = kScriptEnded;
            return kScriptEnded;
        }
        ScriptStatement& statement = m_code->At(m_cursor);
        // The budget was already lowered for this statement, and the two that follow must also
        // fit. With 3 at the start, 2 are left here and 0 after the fused step, the same as
        // running all three singly.
        if (statement.word == static_cast<int>(Word::Out) && budget >= 2 && statement.fused != 0 && Fuses(statement)) {
            budget -= 2;
            RunFused(statement);
            continue;
        }
        m_statement = &statement;
        // Handlers find the cursor at their operands and must move it past the statement
        // themselves.
        m_cursor = statement.operand;
        const int status = Statement(statement);
        // Reads made between statements must not be kept with the statement that has just
        // finished.
        m_statement = nullptr;
        if (status != kScriptRunning) return status;
    }
    return kScriptRunning;
}

// The flag has three states: negative is undecided, 0 never, 1 fused. It depends on the text
// alone, so one decision serves all instances sharing the code. Until the three statements have
// each run singly, their lists and operator are not parsed and the question stays open.
bool CScriptInstance::Fuses(ScriptStatement& out) {
    if (out.fused >= 0) return out.fused == 1;
    if (!out.listDone) return false;  // not run yet
    if (out.list.items.size() != 2) {
        out.fused = 0;
        return false;
    }
    const ScriptStatement& operate = m_code->At(out.list.end);
    if (operate.word != static_cast<int>(Word::Operate)) {
        out.fused = 0;
        return false;
    }
    const ScriptRead& op = operate.suffix;
    if (operate.op < 0 || !op.done || op.at != operate.operand) return false;  // not run yet
    // A read with an error must set the error text each time it is used and an unknown operator
    // must fail; the fused step does neither, so such statements keep running singly.
    if (operate.op == kNoOperator || !op.error.empty() || op.end >= Source().size()) {
        out.fused = 0;
        return false;
    }
    const ScriptStatement& take = m_code->At(op.end);
    if (take.word != static_cast<int>(Word::In)) {
        out.fused = 0;
        return false;
    }
    if (!take.listDone) return false;  // not run yet
    // Two parameters would need a second argument, but the operator leaves only one, so the normal
    // path has to report that.
    out.fused = take.list.items.size() == 1 && take.list.items[0].kind == ScriptItem::kName ? 1 : 0;
    out.operate = &operate;
    out.take = &take;
    return out.fused == 1;
}

// What the three statements do one after the other: the list becomes [result] and t the result.
void CScriptInstance::RunFused(const ScriptStatement& out) {
    const ScriptItem& a = out.list.items[0];
    const ScriptItem& b = out.list.items[1];
    const CScriptValue* own = Own(a.slot);
    const CScriptValue& left = own ? *own : a.value;
    own = Own(b.slot);
    const CScriptValue& right = own ? *own : b.value;
    const int target = out.take->list.items[0].slot;
    // Skips the 运算 and 传入 statements, whose work is done below.
    m_cursor = out.take->list.end;
    bool truth = false;
    std::int32_t value = 0;
    if (IntegerResult(out.operate->op, left, right, m_declaration, truth, value)) {
        m_arguments.resize(1);
        Store(m_arguments[0], truth, value);
        // The operands may refer to slots, and this call may resize them, so the operands must not
        // be used after it.
        SetSlot(target, m_arguments[0]);
        return;
    }
    CScriptValue result = Operation(out.operate->op, left, right, m_declaration);
    // Has to come before the move below, which empties the local result.
    SetSlot(target, result);
    m_arguments.resize(1);
    m_arguments[0] = std::move(result);
}

// Some handlers need the parsed list, a kept read or the operator code; these are filled at the
// first run and reused on later passes, also by other instances of the same code.
inline int CScriptInstance::Statement(const ScriptStatement& statement) {
    switch (static_cast<Word>(statement.word)) {
    case Word::Variable: return Define(false);
    case Word::Global: return Define(true);
    case Word::In: {
        if (!m_statement->listDone) {
            m_statement->list = ParseParameters(m_code->Text(), m_cursor);
            m_code->ResolveSlots(m_statement->list);
            m_statement->listDone = true;
        }
        const int status = Bind(m_statement->list);
        // After a failure the cursor stays at the operands instead of moving to the next
        // statement.
        if (status == kScriptRunning) m_cursor = m_statement->list.end;
        return status;
    }
    case Word::Out: return PushItems();
    case Word::Call: {
        const CScriptValue& name = ReadName();
        // A leading "@" makes the call indirect: for @f the function name is the value of the
        // variable f. A lone "@" is taken as a name itself.
        if (name.Text().size() > 1 && name.Text()[0] == '@') {
            m_functionName = GetVariable(name.Text().substr(1));
        } else {
            m_functionName = name;
        }
        // The cursor is already behind the name, so the next run goes on after the call; the
        // arguments stay in the list for whoever carries it out.
        m_status = kScriptCallPending;
        return kScriptCallPending;
    }
    case Word::Jump: return Jump();
    case Word::Mark: return Mark();
    case Word::Operate: return Operate();
    case Word::Head: return Head();
    case Word::Tail:
    case Word::Return:
        // The caller is told of the end, but the stored status is 0 and the cursor is back at the
        // start, so running the instance again starts the script over.
        m_status = 0;
        m_cursor = 0;
        return kScriptEnded;
    case Word::Interpreter: return Interpreter();
    case Word::Select: return Select();
    case Word::If: return Branch("条件句括号匹配错误!%s");
    case Word::Else: return Otherwise();
    // Saves the position just after this keyword as the entry of the loop's block.
    case Word::WhileStart: return PushBlock(m_cursor) ? kScriptRunning : kScriptFailed;
    case Word::While: return LoopTest("While条件句括号匹配错误!%s");
    case Word::Leave: return Leave();
    case Word::ForStart: return ForStart();
    case Word::ForBegin: return kScriptRunning;
    case Word::ForIf: return LoopTest("条件句括号匹配错误!%s");
    case Word::Open: return OpenBlock();
    case Word::Close: return CloseBlock();
    case Word::Parallel: ++m_parallel; return kScriptRunning;
    // A declaration holds for later operators until another one replaces it; it is not tied to the
    // next statement.
    case Word::Detect: m_declaration = kDeclareDetect; return kScriptRunning;
    case Word::Integer: m_declaration = kDeclareInteger; return kScriptRunning;
    case Word::Handle: m_declaration = kDeclareHandle; return kScriptRunning;
    case Word::Real: m_declaration = kDeclareReal; return kScriptRunning;
    case Word::Text: m_declaration = kDeclareText; return kScriptRunning;
    case Word::SelectEnd: return kScriptRunning;  // the end of a 匹配 reached through its cases
    case Word::Empty:
        // Without a keyword nothing has moved the cursor, so it steps one byte here; otherwise the
        // run could stay on the same spot until its budget was gone.
        if (m_cursor < Source().size()) ++m_cursor;
        return kScriptRunning;
    case Word::Unknown: break;
    }
    return Fail(FormatText("脚本调用了一个无法识别的符号:%s!", {statement.keyword}));
}

int CScriptInstance::Head() {
    ScriptStatement& head = *m_statement;
    if (!head.listDone) {
        const std::string_view src = Source();
        std::size_t pos = m_cursor;
        std::string error;
        const CScriptValue name = ReadFunctionName(src, pos, &error);
        // Returns before listDone is set, so a later run parses the head again instead of using a
        // half-filled list.
        if (name.Text().empty()) return Fail("脚本名为空!");
        const std::size_t semi = FindOutsideQuotes(src, ';', pos);
        const std::size_t open = src.find('(', pos);
        // A parenthesis behind the ";" belongs to a later statement, so this head has no
        // parameters.
        if (open == std::string_view::npos || open > semi) {
            head.list.end = static_cast<std::uint32_t>(semi < src.size() ? semi + 1 : src.size());
        } else {
            head.list = ParseParameters(m_code->Text(), open + 1);
            m_code->ResolveSlots(head.list);
        }
        // The prefix read only lends its place to the name here; it is not marked as done.
        head.prefix.value = name;
        head.listDone = true;
    }
    if (m_name != head.prefix.value.Text()) m_name = head.prefix.value.Text();  // a run keeps its template's
    const int status = Bind(head.list);
    if (status == kScriptRunning) m_cursor = head.list.end;
    return status;
}

// Parameter i takes argument i. Surplus arguments are ignored and a missing one fails, with the
// parameters before it already set.
inline int CScriptInstance::Bind(const ScriptList& parameters) {
    for (std::size_t i = 0; i < parameters.items.size(); ++i) {
        const ScriptItem& p = parameters.items[i];
        if (p.kind == ScriptItem::kEmpty) return Fail("传入：接受参数名不能为空!");
        if (!ParamValue(static_cast<int>(i), p.slot)) return kScriptFailed;
    }
    return kScriptRunning;
}

inline int CScriptInstance::PushItems() {
    if (!m_statement->listDone) {
        m_statement->list = ParseItems(m_code->Text(), m_cursor);
        m_code->ResolveSlots(m_statement->list);
        m_statement->listDone = true;
    }
    ClearArguments();
    for (const ScriptItem& item : m_statement->list.items) {
        if (item.kind == ScriptItem::kEmpty) {
            PushArgument(CScriptValue());
        } else {
            // Only the instance's own variables are looked up, so an item whose variable is not
            // set there is pushed as its text.
            const CScriptValue* own = Own(item.slot);  // -1 for a quoted item
            PushArgument(own ? *own : item.value);
        }
    }
    m_cursor = m_statement->list.end;
    return kScriptRunning;
}

inline int CScriptInstance::Operate() {
    if (GetArgumentCount() < 2) return Fail(FormatText("运算传入参数不能小于2,%s", {TextAtCursor()}));
    // Has to run even when the operator code is already known, because it also moves the cursor
    // past the operator.
    const std::string& op = ReadValue().Text();
    int code = m_statement ? m_statement->op : -1;
    if (code < 0) {
        code = OperatorCode(op);
        if (m_statement) m_statement->op = code;
    }
    if (code == kNoOperator) return Fail(FormatText("无法匹配的运算操作符%s!", {op}));
    // The list is replaced by the result.
    bool truth = false;
    std::int32_t value = 0;
    if (IntegerResult(code, m_arguments[0], m_arguments[1], m_declaration, truth, value)) {
        // The value is already computed, so the operands may be overwritten. Only the first two
        // arguments count: 7, 3 and 9 with "-" leave the single value 4.
        m_arguments.resize(1);
        Store(m_arguments[0], truth, value);
        return kScriptRunning;
    }
    // Built completely before the list shrinks, since its operands are elements of that list.
    CScriptValue result = Operation(code, m_arguments[0], m_arguments[1], m_declaration);
    m_arguments.resize(1);
    m_arguments[0] = std::move(result);
    return kScriptRunning;
}

int CScriptInstance::Define(bool global) {
    const std::string_view src = Source();
    const int slot = ReadSlot();
    CScriptValue value;
    // Without "=" the value is empty: the next statement is not taken as the value.
    if (m_cursor > 0 && m_cursor <= src.size() && src[m_cursor - 1] == '=') value = ReadValue();
    if (!global) {
        SetSlot(slot, value);
        return kScriptRunning;
    }
    // The name gets a slot number even for a global, but the slot stays unset, so GetVariable goes
    // on to the table of globals.
    const std::string& name = m_code->SlotName(slot);
    // emplace does not overwrite, so a second definition fails and the first value stays. An
    // instance without a table of globals gets the same error.
    if (!m_globals || !m_globals->emplace(name, value).second) {
        return Fail(FormatText("脚本%s全局变量%s重复定义!", {m_name, name}));
    }
    return kScriptRunning;
}

int CScriptInstance::Interpreter() {
    const double version = ReadValue().ToDouble();
    // Version 1.0 itself is accepted. A refused version is not stored, so the earlier one stays.
    if (version > 1.0) return Fail("脚本版本号过高,请换用更高级的脚本解释器!");
    m_version = version;
    return kScriptRunning;
}
