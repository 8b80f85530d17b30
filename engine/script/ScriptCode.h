// The inner form of a script as the runner reads it: the text, shared by a script's template
// and all its instances, and what was read of each statement the first time it ran. The text
// never changes, so a statement at a cursor position always reads the same: its keyword, the
// name or value after it, its items, and where a false test skips to.
#pragma once

#include "engine/script/ScriptValue.h"

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

// One item of a 传出 list or one parameter of a 传入 list.
struct ScriptItem {
    enum Kind : std::uint8_t { kEmpty, kQuoted, kName };
    ScriptItem(Kind k, std::string t) : kind(k), text(std::move(t)) {}
    Kind kind = kEmpty;
    std::string text;    // without its quotes
    CScriptValue value;  // the text as a text value: what a quoted item or an unset name pushes
    int slot = -1;       // a name's variable
};

struct ScriptList {
    std::vector<ScriptItem> items;
    std::uint32_t end = 0;  // the cursor after the statement
};

// A reader's result at one position, kept.
struct ScriptRead {
    bool done = false;
    std::uint32_t at = 0;
    CScriptValue value;
    std::string error;
    std::uint32_t end = 0;
    int slot = -1;  // the variable named by the value, once asked for
};

struct ScriptStatement {
    int word = 0;
    std::uint32_t operand = 0;  // the cursor just after the keyword
    std::string keyword;
    ScriptRead prefix;
    ScriptRead suffix;
    bool listDone = false;
    ScriptList list;
    int op = -1;              // 运算's operator, once read
    std::uint32_t skip = 0;   // where a false test went, 0 before it first did
    // "传出 a, b; 运算 op; 传入 t;" runs as one step once all three have run: this 传出 holds the
    // other two. -1 not yet known, 0 no, 1 yes.
    std::int8_t fused = -1;
    const ScriptStatement* operate = nullptr;
    const ScriptStatement* take = nullptr;
};

class CScriptCode {
public:
    explicit CScriptCode(std::string text) : m_text(std::move(text)) {}
    const std::string& Text() const { return m_text; }
    // The statement starting at the cursor (read the first time it is asked for).
    ScriptStatement& At(std::uint32_t cursor) {
        ScriptStatement* read = cursor < m_index.size() ? m_index[cursor] : nullptr;
        return read ? *read : Decode(cursor);
    }

    // Variables are held by slot: every name an instance of this code uses has one index into
    // the instance's table, the same for the template and all its runs.
    int Slot(const std::string& name);
    // -1 for a name no instance has used.
    int FindSlot(const std::string& name) const;
    const std::string& SlotName(int slot) const { return m_slotNames[static_cast<std::size_t>(slot)]; }
    int SlotCount() const { return static_cast<int>(m_slotNames.size()); }
    // The slots of a list's names.
    void ResolveSlots(ScriptList& list);

private:
    ScriptStatement& Decode(std::uint32_t cursor);

    const std::string m_text;
    std::unordered_map<std::string, int> m_slots;
    std::vector<std::string> m_slotNames;
    std::vector<ScriptStatement*> m_index;  // by cursor; null before the statement was read
    std::deque<ScriptStatement> m_statements;  // stable as it grows
};

// The items of a 传出 list from `from` to its ";" outside quotes.
ScriptList ParseItems(const std::string& text, std::size_t from);
// The parameter names of a 传入 list or a head from `from` to ";" or ")"; a part without a name
// before a comma is an empty item.
ScriptList ParseParameters(const std::string& text, std::size_t from);
