// One run of a compiled script: its inner form with a cursor, a status, its own variables, an
// argument list (the working area of every statement) and a stack of open blocks. The runner
// executes one statement at a time (ExecStatement); the host runs instances and carries out
// their function calls.
#pragma once

#include "engine/script/ScriptCode.h"
#include "engine/script/ScriptValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum ScriptStatus : std::int32_t {
    kScriptEnded = 10000,
    kScriptRunning = 10500,
    kScriptWaiting = 11000,
    kScriptCallPending = 12000,
    kScriptFailed = 13000,
    kScriptStopped = 14000,
    kScriptNotHandled = 15000,
};

// Declaration types: how 运算 types its operands.
enum ScriptDeclaration : std::int32_t {
    kDeclareDetect = 0,
    kDeclareInteger = 1,
    kDeclareHandle = 2,
    kDeclareReal = 3,
    kDeclareText = 4,
};

using ScriptVariables = std::unordered_map<std::string, CScriptValue>;

class CScriptInstance {
public:
    static constexpr int kBlockStackSize = 12;

    // Stores the inner form (resetting a loaded instance first), cursor 0, version 1.0, status 0,
    // and reads the head: the script's name and its parentheses. false when the head is missing.
    bool LoadText(const CScriptValue& inner);
    void Reset();
    // Becomes a field-by-field copy of the other instance, keeping the storage of its own
    // variables when the other has none.
    void CopyFrom(const CScriptInstance& other);
    // Runs the statement at the cursor; returns its status code.
    int ExecStatement();
    // Runs statements while they succeed, at most `budget` of them, each taken from the budget;
    // the status of the last one, or 10500 when the budget ran out first.
    int Run(int& budget);

    void PushArgument(const CScriptValue& value) { m_arguments.push_back(value); }
    CScriptValue PopArgument();
    // An empty value (type 0) when the index is out of range.
    CScriptValue GetArgument(int index) const;
    const CScriptValue& ArgumentAt(int index) const;
    int GetArgumentCount() const { return static_cast<int>(m_arguments.size()); }
    void ClearArguments() { m_arguments.clear(); }
    // Appends the comma-separated parts (outside quotes) of the text as text values.
    int SplitArguments(std::string_view text);
    std::string JoinArguments() const;
    // Appends the other instance's arguments as a called script receives them: joined with ","
    // and split again (SplitArguments of its JoinArguments).
    void AppendArgumentsOf(const CScriptInstance& from);

    void SetVariable(const std::string& name, const CScriptValue& value) { SetSlot(Code().Slot(name), value); }
    // The instance's variable, else the global one, else the name itself as a text.
    CScriptValue GetVariable(const std::string& name) const;
    void PushOperand(std::string_view item);
    bool GetParamValue(int index, const std::string& name);
    bool PushBlock(std::uint32_t entry);
    int GetBlockDepth() const { return m_depth; }

    std::string_view SourceText() const { return Source(); }
    const std::string& Name() const { return m_name; }
    const std::string& ErrorText() const { return m_errorText; }
    const CScriptValue& FunctionName() const { return m_functionName; }
    // Sets the error text and the failed status; returns 13000.
    int Fail(std::string text);

    void SetGlobals(ScriptVariables* globals) { m_globals = globals; }
    std::int32_t Id() const { return m_id; }
    void SetId(std::int32_t id) { m_id = id; }
    std::int32_t CallerId() const { return m_caller; }
    void SetCallerId(std::int32_t id) { m_caller = id; }
    std::int32_t WaitedForId() const { return m_waitedFor; }
    void SetWaitedForId(std::int32_t id) { m_waitedFor = id; }
    std::int32_t GetStatus() const { return m_status; }
    void SetStatus(std::int32_t status) { m_status = status; }
    // Takes one 并行 mark when there is one.
    bool TakeParallelMark();
    double Version() const { return m_version; }
    std::uint32_t Cursor() const { return m_cursor; }
    std::int32_t Declaration() const { return m_declaration; }

private:
    // A variable: its value once set. Slots are numbered by the code (CScriptCode::Slot).
    struct Slot {
        CScriptValue value;
        bool set = false;
    };

    CScriptCode& Code();
    void SetSlot(int slot, const CScriptValue& value) {
        if (static_cast<std::size_t>(slot) >= m_slots.size()) m_slots.resize(static_cast<std::size_t>(Code().SlotCount()));
        Slot& s = m_slots[static_cast<std::size_t>(slot)];
        s.value = value;
        s.set = true;
    }
    // The instance's own variable, or null.
    const CScriptValue* Own(int slot) const {
        if (slot < 0 || static_cast<std::size_t>(slot) >= m_slots.size() || !m_slots[static_cast<std::size_t>(slot)].set) return nullptr;
        return &m_slots[static_cast<std::size_t>(slot)].value;
    }
    bool ParamValue(int index, int slot);
    // GetVariable's truth, without copying the value.
    bool Test(int slot) const;
    int Statement(const ScriptStatement& statement);
    // Whether a 传出 statement runs with the 运算 and 传入 after it as one step, and that step.
    bool Fuses(ScriptStatement& out);
    void RunFused(const ScriptStatement& out);
    int Bind(const ScriptList& parameters);
    int PushItems();
    int Operate();
    int Define(bool global);
    int Interpreter();
    int Head();
    // Control flow.
    int OpenBlock();
    int CloseBlock();
    int Branch(const char* unclosed);
    int Otherwise();
    int LoopTest(const char* unclosed);
    int ForStart();
    int Leave();
    int Mark();
    int Jump();
    int Select();
    // Moves the cursor past the ";" after the "}" that closes a block, counting from `depth`.
    int SkipBlock(int depth, const char* unclosed);
    std::string TextAtCursor() const;
    std::string_view Source() const { return m_code ? std::string_view(m_code->Text()) : std::string_view(); }
    // ReadPrefix and ReadSuffix at the cursor, kept with the statement being run.
    const CScriptValue& ReadName();
    const CScriptValue& ReadValue();
    const CScriptValue& Read(ScriptRead* kept, bool prefix);
    const CScriptValue& ReadAt(ScriptRead* kept, bool prefix);
    // The slot of the name ReadName reads.
    int ReadSlot();

    std::int32_t m_parallel = 0;
    std::shared_ptr<CScriptCode> m_code;  // shared between the template and its runs
    ScriptStatement* m_statement = nullptr;  // the statement being run
    CScriptValue m_read;                     // a read that is not kept
    std::int32_t m_caller = 0;
    std::string m_name;
    std::string m_errorText;
    double m_version = 0.0;
    std::uint32_t m_cursor = 0;
    std::int32_t m_status = 0;
    std::int32_t m_id = 0;
    std::int32_t m_waitedFor = 0;
    std::int32_t m_declaration = kDeclareDetect;
    std::uint32_t m_blocks[kBlockStackSize] = {};
    std::uint8_t m_depth = 0;
    CScriptValue m_functionName;
    std::vector<CScriptValue> m_arguments;
    std::vector<Slot> m_slots;
    ScriptVariables* m_globals = nullptr;
};

inline const CScriptValue& CScriptInstance::Read(ScriptRead* kept, bool prefix) {
    if (kept && kept->done && kept->at == m_cursor) {
        if (!kept->error.empty()) m_errorText = kept->error;
        m_cursor = kept->end;
        return kept->value;
    }
    return ReadAt(kept, prefix);
}

inline int CScriptInstance::ReadSlot() {
    ScriptRead* kept = m_statement ? &m_statement->prefix : nullptr;
    const CScriptValue& name = Read(kept, true);
    if (kept && &name == &kept->value) {
        if (kept->slot < 0) kept->slot = Code().Slot(name.Text());
        return kept->slot;
    }
    return Code().Slot(name.Text());
}
