// The script compiler: turns one script block into the inner form, a flat text of statements
// ("       " + statement + ";\r\n") that the statement runner executes word by word.
// Conditions, loops, assignments and expressions become 传出 / 运算 / 函数 / 传入 statements
// over the temporaries 缓存0 to 缓存4, and the loop and branch statements.
#pragma once

#include "engine/script/ScriptValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// An expression token: -1 an operand; 0 "(", ")", ";", ",", a structural word or a call without
// arguments; 2 an operator; n >= 1 a call with n arguments.
struct ScriptToken {
    CScriptValue text;
    std::int32_t kind = 0;
    bool unary = false;  // a "-" that negates: it binds tighter than every two-operand operator
};

class CScriptCompiler {
public:
    using Reporter = std::function<void(const std::string&)>;
    explicit CScriptCompiler(Reporter report) : m_report(std::move(report)) {}

    // The inner form of a block (type 5), or an empty value when the block cannot be compiled.
    CScriptValue CompileScriptBlock(std::string_view block);
    // The statements that leave the value of the expression (ending with ";") as the first value
    // of the argument list; possibly empty.
    std::string CompileExpression(std::string_view expression);
    // The statements of "target = expression" followed by 传入 target; empty for an empty target.
    std::string CompileAssignment(std::string_view statement);

    static constexpr int kOperatorStack = 40;
    static constexpr int kOutputQueue = 60;
    static constexpr int kValueStack = 60;

private:
    // false when the expression cannot be held in the fixed stacks; the block then fails.
    bool ToPostfix(std::string_view expression, bool& complete);
    bool PushOperator(const ScriptToken& token);
    bool Output(const ScriptToken& token);
    bool WriteStatements(std::string& out);
    void Overflow(std::string_view expression);
    // The assignment of `text` (whose target starts at pos) into out; false for an empty target.
    bool Assignment(std::string_view text, std::size_t& pos, std::string& out, std::string* error);
    void Write(std::string& out, std::string_view keyword, std::string_view operand) const;

    Reporter m_report;
    std::array<ScriptToken, kOperatorStack> m_operators;
    std::array<ScriptToken, kOutputQueue> m_output;
    std::array<std::string, kValueStack> m_values;
    int m_operatorCount = 0;
    int m_outputCount = 0;
    int m_valueCount = 0;
    bool m_failed = false;  // a fixed stack or the temporaries ran out
    std::string m_failure;
};

// Whether the statement assigns: a "=" outside quotes before its first ";" that is not part of
// "==", ">=", "<=" or "!=".
bool HasAssignment(std::string_view statement);
