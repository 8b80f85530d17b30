/*
 * Compiles a block in one pass: CompileScriptBlock reads the word at the cursor, FormOf chooses
 * how its statement is written, and the matching branch appends text and moves the cursor on.
 * Expressions take two steps over shared member arrays: ToPostfix fills m_output in postfix order
 * by way of the operator stack, then WriteStatements replays that queue over m_values. The second
 * step relies on the counts the first has reset, so they run as a pair. Running out of a fixed
 * array or of temporaries sets m_failed, which ends the block with an empty value.
 */
#include "engine/script/ScriptCompiler.h"

#include "engine/script/ScriptReaders.h"
#include "engine/script/ScriptWords.h"

#include <cstring>

using script::CharSize;
using script::FindOutsideQuotes;
using script::IsSeparator;
using script::SkipSeparators;

namespace {

// The places for intermediate results, tried in this order. If all five still wait on the value
// stack when another result comes, the expression fails as too complex.
const char* const kTemporaries[] = {"缓存0", "缓存1", "缓存2", "缓存3", "缓存4"};
// Above the 10 of "*", so that "a*-b" negates before it multiplies, and below the 15 of a function
// name, so that "-f(x)" calls f before it negates.
constexpr int kUnaryMinusLevel = 12;

bool IsOperatorText(const std::string& t) {
    // strchr also finds the terminating zero of its string, so a zero byte has to be ruled out
    // separately.
    if (t.size() == 1) return std::strchr("+-*/%&|><", t[0]) != nullptr && t[0] != '\0';
    return t.size() == 2 && (t == "==" || t == "&&" || t == "||" || t == ">=" || t == "<=" || t == "!=");
}

// The precedence of a token on the operator stack, and the least one an incoming token pops.
int Level(const ScriptToken& token, bool incoming) {
    // A negation comes in one level above its place on the stack, so a second one does not pop the
    // first: "--a;" becomes 0 0 a - -, which is 0-(0-a).
    if (token.unary) return incoming ? kUnaryMinusLevel + 1 : kUnaryMinusLevel;
    const std::string& t = token.text.Text();
    if (t.size() == 1) {
        switch (t[0]) {
        case ';': return 0;
        case ',': return 1;
        case '&': case '|': return 3;
        case '>': case '<': return 4;
        case '+': case '-': return 5;
        case '*': case '/': case '%': return 10;
        default: return 15;
        }
    }
    if (t == "&&" || t == "||") return 2;
    if (t == "==" || t == ">=" || t == "<=" || t == "!=") return 4;
    return 15;  // a function name or a structural word
}

// How the compiler writes a statement that begins with the word.
enum class Form { kExpression, kCopied, kWord, kBranch, kWhile, kFor };

Form FormOf(const std::string& w) {
    // Every word but an expression's is Chinese or a brace.
    if (w.empty() || (static_cast<unsigned char>(w[0]) < 0x81 && w[0] != '{' && w[0] != '}')) return Form::kExpression;
    if (w == "脚本开始" || w == "脚本结束" || script::IsKeptKeyword(w)) return Form::kCopied;
    if (script::IsStructuralWord(w) || w == "否则") return Form::kWord;
    if (w == "如果" || w == "或者") return Form::kBranch;
    if (w == "当") return Form::kWhile;
    if (w == "从") return Form::kFor;
    // A Chinese word that is no keyword begins an expression too, such as a call or the target of
    // an assignment.
    return Form::kExpression;
}

bool IsOpenParen(const ScriptToken& t) { return t.kind == 0 && t.text.Text() == "("; }

bool IsWordStop(char c) {
    return std::strchr("+-*/%()&|=><!;, \r\n", c) != nullptr && c != '\0';
}

ScriptToken MakeToken(std::string_view text, std::int32_t kind) {
    ScriptToken t;
    // A string_view need not end with a zero, so the text goes through a string before it is
    // passed on as a C string.
    t.text = std::string(text).c_str();
    t.kind = kind;
    return t;
}

}  // namespace

bool HasAssignment(std::string_view s) {
    bool quoted = false;
    for (std::size_t i = 0; i < s.size(); i += CharSize(s, i)) {
        const char c = s[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == ';') {
            return false;
        } else if (!quoted && c == '=') {
            const char before = i > 0 ? s[i - 1] : '\0';
            const char after = i + 1 < s.size() ? s[i + 1] : '\0';
            // In "a == b" the first "=" is ruled out by the character after it and the second by
            // the one before it. "x += 1" passes, since "+" is not among the excluded neighbours.
            if (before != '>' && before != '<' && before != '=' && before != '!' && after != '=') return true;
        }
    }
    return false;
}

void CScriptCompiler::Write(std::string& out, std::string_view keyword, std::string_view operand) const {
    out.append("       ");
    out.append(keyword);
    if (!operand.empty()) {
        out += ' ';
        out.append(operand);
    }
    out.append(";\r\n");
}

void CScriptCompiler::Overflow(std::string_view expression) {
    // Only the first failure sets the text; a later one before the next reset leaves it alone.
    if (!m_failed) m_failure = script::FormatText("运算式过于复杂:%s", {expression});
    m_failed = true;
}

bool CScriptCompiler::Output(const ScriptToken& token) {
    if (m_outputCount >= kOutputQueue) return false;
    m_output[static_cast<std::size_t>(m_outputCount++)] = token;
    return true;
}

// One step of the shunting-yard method: stacked operators that bind at least as tightly as the
// incoming one are output first, then the incoming one waits on the stack. Equal levels pop too,
// so "a-b-c;" becomes a b - c - and is computed from the left. The result is false only when the
// queue or the stack is full.
bool CScriptCompiler::PushOperator(const ScriptToken& token) {
    const std::string& t = token.text.Text();
    if (token.kind == 0 && t == ")") {
        while (m_operatorCount > 0 && !IsOpenParen(m_operators[static_cast<std::size_t>(m_operatorCount - 1)])) {
            if (!Output(m_operators[static_cast<std::size_t>(--m_operatorCount)])) return false;
        }
        if (m_operatorCount == 0) {
            // A ")" without its "(" is reported and dropped, and the expression goes on: "1);"
            // still yields 1.
            if (m_report) m_report("运算格式括号不匹配!");
        } else {
            // The "(" itself is dropped. A function name beneath it stays until a later token pops
            // it, and so is output after its arguments.
            --m_operatorCount;
        }
        return true;
    }
    if (!(token.kind == 0 && t == "(")) {
        const int least = Level(token, true);
        while (m_operatorCount > 0) {
            const ScriptToken& top = m_operators[static_cast<std::size_t>(m_operatorCount - 1)];
            // An open "(" shields what lies below it: operators outside a bracket must wait until
            // its contents are done.
            if (IsOpenParen(top) || Level(top, false) < least) break;
            if (!Output(top)) return false;
            --m_operatorCount;
        }
        // A comma only finishes the argument before it and is not stacked. A ";" is stacked, and
        // the next ";" can move it to the output, where it writes nothing.
        if (token.kind == 0 && t == ",") return true;
    }
    if (m_operatorCount >= kOperatorStack) return false;
    m_operators[static_cast<std::size_t>(m_operatorCount++)] = token;
    return true;
}

// Operands go straight to the queue, everything else through PushOperator. Nothing is flushed at
// the end of e, so the text must end with ";", whose level 0 pops the waiting operators; without
// it they would be lost. For "a+b*c;" the queue becomes a b c * +.
bool CScriptCompiler::ToPostfix(std::string_view e, bool& complete) {
    m_operatorCount = m_outputCount = m_valueCount = 0;
    // Whether a "-" here negates: at the start, after an operator, "(", "," or a call's "(".
    bool unaryPosition = true;
    std::size_t pos = 0;
    while ((pos = SkipSeparators(e, pos)) < e.size()) {
        static const char* const pairs[] = {"==", "&&", "||", ">=", "<=", "!="};
        std::string_view op;
        // The two-character operators are tried before the single ones; otherwise ">=" would be
        // split into ">" and a lone "=".
        for (const char* p : pairs) {
            if (e.substr(pos, 2) == p) op = e.substr(pos, 2);
        }
        if (op.empty() && std::strchr("+-*/%&|><", e[pos]) && e[pos] != '\0') op = e.substr(pos, 1);
        if (!op.empty()) {
            ScriptToken token = MakeToken(op, 2);
            if (op == "-" && unaryPosition) {
                // A negation is compiled as a subtraction from 0, so it takes two operands like
                // any other operator.
                if (!Output(MakeToken("0", -1))) return false;
                token.unary = true;
            }
            pos += op.size();
            if (!PushOperator(token)) return false;
            unaryPosition = true;
            continue;
        }
        if (e[pos] == ';' || e[pos] == '(' || e[pos] == ')' || e[pos] == ',') {
            if (!PushOperator(MakeToken(e.substr(pos, 1), 0))) return false;
            unaryPosition = e[pos] == '(' || e[pos] == ',';
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        bool quoted = false;
        // Stop characters count only outside quotes, so a quoted text with commas or brackets
        // stays one operand, quotes included.
        while (pos < e.size()) {
            const char c = e[pos];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && IsWordStop(c)) {
                break;
            }
            pos += CharSize(e, pos);
        }
        if (pos == start) {  // a lone "=" or "!"
            // This is not an overflow: with true returned, only this expression compiles to
            // nothing and the block is not marked as failed.
            complete = false;
            return true;
        }
        const std::string_view word = e.substr(start, pos - start);
        unaryPosition = false;
        if (script::IsStructuralWord(word)) {
            if (!PushOperator(MakeToken(word, 0))) return false;
            continue;
        }
        std::size_t next = SkipSeparators(e, pos);
        if (next < e.size() && e[next] == '(') {
            // A call: its arguments are the tokens that follow, up to the matching ")".
            std::size_t end = next + 1;
            int depth = 1;
            bool q = false;
            for (; end < e.size(); end += CharSize(e, end)) {
                const char c = e[end];
                if (c == '"') q = !q;
                if (q) continue;
                if (c == '(') ++depth;
                if (c == ')' && --depth == 0) break;
            }
            // The count becomes the token's kind, which tells WriteStatements how many values the
            // call takes off the stack.
            const int count = CountArguments(e.substr(next + 1, end - next - 1));
            if (!PushOperator(MakeToken(word, count)) || !PushOperator(MakeToken("(", 0))) return false;
            // The look-ahead to ")" served the count alone. Scanning resumes at the first
            // argument, so nested calls are handled by this same loop.
            pos = next + 1;
            unaryPosition = true;
            continue;
        }
        if (!Output(MakeToken(word, -1))) return false;
    }
    return true;
}

// For "a+b*c;" the stack holds a, b, c when "*" comes. 传出 b,c, 运算 * and 传入 缓存0 leave a, 缓存0 on it;
// "+" then writes 传出 a,缓存0 and 运算 +.
bool CScriptCompiler::WriteStatements(std::string& out) {
    auto join = [this](int from) {
        std::string s;
        for (int i = from; i < m_valueCount; ++i) {
            if (i > from) s += ',';
            s += m_values[static_cast<std::size_t>(i)];
        }
        return s;
    };
    for (int i = 0; i < m_outputCount; ++i) {
        const ScriptToken& t = m_output[static_cast<std::size_t>(i)];
        const std::string& text = t.text.Text();
        if (t.kind < 0) {
            if (m_valueCount >= kValueStack) return false;
            m_values[static_cast<std::size_t>(m_valueCount++)] = text;
            continue;
        }
        if (t.kind == 0) {
            if (text == ";" || text == "(" || text == ")" || text == ",") continue;  // punctuation writes nothing
            // Neither a structural word nor a call without arguments touches the value stack.
            Write(out, script::IsStructuralWord(text) ? text : std::string("函数"),
                  script::IsStructuralWord(text) ? std::string() : text);
            continue;
        }
        if (m_valueCount < t.kind) {  // too few operands: the expression yields nothing
            // Clearing also drops what earlier tokens wrote, so no half of an expression is left
            // to run.
            out.clear();
            return true;
        }
        const int from = m_valueCount - t.kind;
        Write(out, "传出", join(from));
        // The operands leave the stack before a temporary is chosen, so a result may reuse one it
        // was computed from; the 传出 that reads it is already written.
        m_valueCount = from;
        const char* temporary = nullptr;
        for (const char* name : kTemporaries) {
            bool used = false;
            for (int v = 0; v < m_valueCount && !used; ++v) used = m_values[static_cast<std::size_t>(v)] == name;
            if (!used) {
                temporary = name;
                break;
            }
        }
        if (!temporary) return false;
        // A call with two arguments has kind 2 as well, so the text has to decide between 运算 and
        // 函数.
        const bool isOperator = IsOperatorText(text) && (t.kind == 2 || t.unary);
        Write(out, isOperator ? "运算" : "函数", text);
        // The last result can stay in the argument list if no other value waits. Otherwise it
        // needs a temporary, to be an operand later or to be joined with the rest.
        if (i + 1 < m_outputCount || m_valueCount > 0) {
            Write(out, "传入", temporary);
            m_values[static_cast<std::size_t>(m_valueCount++)] = temporary;
        }
    }
    // These are values that no operator or call consumed, such as the x of a plain "x;".
    if (m_valueCount > 0) Write(out, "传出", join(0));
    return true;
}

std::string CScriptCompiler::CompileExpression(std::string_view expression) {
    bool complete = true;
    if (!ToPostfix(expression, complete)) {
        Overflow(expression);
        return std::string();
    }
    if (!complete) return std::string();
    std::string out;
    if (!WriteStatements(out)) {
        Overflow(expression);
        return std::string();
    }
    return out;
}

bool CScriptCompiler::Assignment(std::string_view text, std::size_t& pos, std::string& out, std::string* error) {
    const CScriptValue target = ReadPrefix(text, pos, error);
    if (target.Text().empty()) return false;
    std::string suffixError;
    const CScriptValue value = ReadSuffix(text, pos, &suffixError);
    // A suffix error is reported but does not stop the statement; the value that was read is still
    // compiled.
    if (!suffixError.empty() && m_report) m_report(suffixError);
    out += CompileExpression(value.Text() + ";");
    Write(out, "传入", target.Text());
    return true;
}

std::string CScriptCompiler::CompileAssignment(std::string_view statement) {
    std::string out;
    std::size_t pos = 0;
    // The prefix error is not asked for, so an empty target is passed over here, while in
    // CompileScriptBlock it fails the block.
    if (!Assignment(statement, pos, out, nullptr)) return std::string();
    return out;
}

CScriptValue CScriptCompiler::CompileScriptBlock(std::string_view block) {
    // Without this reset, a failure in an earlier block would keep the loop below from starting.
    m_failed = false;
    m_failure.clear();
    std::string out;
    std::size_t pos = 0;
    auto condition = [&](std::size_t& at) {
        const CScriptValue c = ReadCondition(block, at, nullptr);  // an over-long one compiles to nothing
        out += CompileExpression(c.Text() + ";");
    };
    // The loop forms step over their "{" here, so the main loop never meets it as a word. Without
    // a "{" the rest of the block is skipped.
    auto bodyStart = [&](std::size_t at) {
        const std::size_t brace = FindOutsideQuotes(block, '{', at);
        return brace < block.size() ? brace + 1 : block.size();
    };
    while (!m_failed) {
        const std::size_t start = SkipSeparators(block, pos);
        if (start >= block.size()) break;
        std::size_t after = start;
        const CScriptValue word = ReadKeyword(block, after);
        const std::string& w = word.Text();
        const Form form = FormOf(w);
        if (form == Form::kCopied) {
            const std::size_t semi = FindOutsideQuotes(block, ';', start);
            if (script::IsKeptKeyword(w)) out.append("       ");
            out.append(block.substr(start, semi - start));
            out.append(";\r\n");
            pos = semi + 1;
        } else if (form == Form::kWord) {
            Write(out, w, "");
            pos = after;
        } else if (form == Form::kBranch) {
            condition(after);
            Write(out, "传入", "缓存0");
            Write(out, w, "缓存0");
            pos = after;
        } else if (form == Form::kWhile) {
            // The marker goes ahead of the condition's statements, so that they lie inside the
            // loop.
            Write(out, "%WhileStart%", "");
            condition(after);
            Write(out, "传入", "缓存0");
            Write(out, "当", "缓存0");
            pos = bodyStart(after);
        } else if (form == Form::kFor) {
            const std::string inner = ReadCondition(block, after, nullptr).Text();
            const std::size_t first = FindOutsideQuotes(inner, ';', 0);
            const std::size_t second = first < inner.size() ? FindOutsideQuotes(inner, ';', first + 1) : inner.size();
            const std::string initial = inner.substr(0, first < inner.size() ? first + 1 : first);
            // The length second - first takes in the closing ";". In "i=0;i<3;i=i+1" the
            // separators are at 3 and 7, so the test is the 4 characters from 4, "i<3;".
            std::string test = first < inner.size() ? inner.substr(first + 1, second < inner.size() ? second - first : std::string::npos) : std::string();
            if (second >= inner.size()) test += ';';
            const std::string step = second < inner.size() ? inner.substr(second + 1) : std::string();
            out += CompileAssignment(initial);
            Write(out, "%ForStart%", "");
            // The step, third in the source, is written before the test and between its own two
            // markers.
            out += CompileAssignment(step);
            Write(out, "%ForBeGin%", "");
            out += CompileExpression(test);
            Write(out, "传入", "缓存0");
            Write(out, "%ForIF%", "缓存0");
            pos = bodyStart(after);
        } else {
            std::size_t p = start;
            // HasAssignment looks no further than the first ";", so it can be given the whole rest
            // of the block.
            if (HasAssignment(block.substr(start))) {
                std::string error;
                if (!Assignment(block, p, out, &error)) {
                    if (m_report) m_report(error);
                    // An empty target fails the whole block, and the statements compiled so far
                    // are dropped.
                    return CScriptValue();
                }
            } else {
                std::string error;
                const CScriptValue value = ReadSuffix(block, p, &error);
                if (!error.empty() && m_report) m_report(error);
                out += CompileExpression(value.Text() + ";");
            }
            // Moves on by at least one byte even if the readers consumed nothing, so the loop
            // cannot stall on one position.
            pos = p > start ? p : start + 1;
        }
    }
    if (m_failed) {
        if (m_report) m_report(m_failure);
        return CScriptValue();
    }
    CScriptValue result;
    // A block that wrote no statements returns the same default value as one that failed.
    if (!out.empty()) result = out.c_str();
    return result;
}
