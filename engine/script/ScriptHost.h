// The script host: the engine object that owns the compiled scripts (templates), the running
// instances, the global variables and the compiler. It starts scripts by name, runs instances
// until they end, wait or fail, carries out their function calls (built-ins, the game hook,
// compiled scripts), resumes them on engine messages 131 and 132 and reports texts to the
// player as engine message 88.
//
// Instances are named by id everywhere (messages, callers, waits), never by a kept pointer.
// A script is outside input: a run slice executes at most kStatementBudget statements and
// nests calls at most kCallDepthLimit deep; past either the instance fails.
#pragma once

#include "engine/core/EngineObject.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptCompiler.h"
#include "engine/script/ScriptInstance.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Engine messages of the host.
enum : int {
    kScriptMessageReport = 88,   // a heap text for the engine core's popup
    kScriptMessageResume = 131,  // data: the id of a waiting instance
    kScriptMessageStart = 132,   // data: the id of an instance started in parallel
};

class CScriptHost : public CCoreObject, public IScriptTextSink {
public:
    static constexpr int kStatementBudget = 1000000;
    static constexpr int kCallDepthLimit = 200;

    CScriptHost();
    ~CScriptHost() override;

    int OnEvent(EngineMessage* message) override;
    // Runs the instance until it ends (10000), waits (11000), fails (13000) or stops (14000).
    virtual int RunInstance(std::int32_t id);
    // 10500 done, 11000 the caller waits, 13000 failed, 14000 stopped.
    virtual int CallScriptFunction(CScriptInstance& caller);
    virtual int CallGameFunction(CScriptInstance&) { return kScriptNotHandled; }
    // Posts the text as message 88; an empty text is not shown.
    virtual int ReportText(const std::string& text);
    // Reports a failed built-in call (codes 1, 10, 20, 30) and returns 13000.
    virtual int ReportCallError(const CScriptInstance& caller, int code);

    // Cuts the text into blocks, compiles each and keeps it under its name. The number of
    // blocks, or -1 when one fails. A text seen before is not compiled again.
    int LoadScriptText(const std::string& text) override;
    // Starts the named script with the argument text; the status of its first run.
    int StartScript(const CScriptValue& name, const std::string& arguments);

    int GetLoadedScriptCount() const { return static_cast<int>(m_templates.size()); }
    // Running instances, and the failed ones (which are freed) as they count in the statistics.
    int GetRunningScriptCount() const { return static_cast<int>(m_instances.size()) + m_failedCount; }
    int GetFailedScriptCount() const { return m_failedCount; }
    void EnableCreateBuiltins() { m_builtinSets |= 1; }
    void EnableEntityBuiltins() { m_builtinSets |= 2; }
    void EnableResourceBuiltins() { m_builtinSets |= 4; }
    std::int32_t NextInstanceId();

    CScriptInstance* FindInstance(std::int32_t id);
    const CScriptInstance* FindTemplate(const std::string& name) const;
    ScriptVariables& Globals() { return m_globals; }

    // The built-in functions: 15000 when no enabled set knows the caller's function name.
    int CallBuiltin(CScriptInstance& caller);

private:
    int BuiltinGeneral(CScriptInstance& caller);
    int BuiltinCreate(CScriptInstance& caller);
    int BuiltinEntity(CScriptInstance& caller);
    int BuiltinResource(CScriptInstance& caller);
    int OperateEntity(CScriptInstance& caller, CResourceObject& entity);
    int ReadEntity(CScriptInstance& caller, CResourceObject& entity);
    int BindEntity(CScriptInstance& caller);
    int DrawImageBuiltin(CScriptInstance& caller);
    int OperatePicture(CScriptInstance& caller);
    int OperateCanvas(CScriptInstance& caller);

    int LoadBlocks(const std::string& text);
    // A copy of the template under the next id, in the table.
    CScriptInstance& MakeInstance(const CScriptInstance& scriptTemplate);
    int EndInstance(std::int32_t id);
    // Reports the error text, frees the instance and fails the callers waiting on it.
    int FailInstance(std::int32_t id);
    void DestroyInstance(std::int32_t id);

    DWORD m_builtinSets = 0;
    std::int32_t m_instanceCounter = 0;
    std::unordered_map<std::string, std::unique_ptr<CScriptInstance>> m_templates;
    using Instances = std::unordered_map<std::int32_t, std::unique_ptr<CScriptInstance>>;
    static constexpr std::size_t kSpareInstances = 16;
    Instances m_instances;  // by id; ids grow in start order
    std::vector<Instances::node_type> m_spare;  // freed instances, kept for the next ones
    CScriptInstance* m_lastFound = nullptr;     // the instance FindInstance found last, while it lives
    ScriptVariables m_globals;
    CScriptCompiler m_compiler;
    std::unordered_map<std::string, int> m_loadedTexts;  // text -> LoadScriptText's result
    int m_failedCount = 0;
    int m_depth = 0;             // nested RunInstance calls
    int m_sliceStatements = 0;   // statements of the outermost run
};
