/*
 * Compiles script texts into templates, copies a template into a numbered instance for each start,
 * and drives that instance until it ends, waits, stops or fails. RunInstance is the hub:
 * StartScript, OnEvent and CallScriptFunction lead into it, and it hands the outcome to
 * EndInstance or FailInstance, which pass results or failure on to the caller. Series calls nest
 * on the C++ stack, while waits and parallel starts come back later through OnEvent with only an
 * id. A nested run can free its own caller, so instances are looked up again by id afterwards.
 */
#include "engine/script/ScriptHost.h"

#include "engine/script/ScriptReaders.h"

#include <cstring>

using script::FormatText;

CScriptHost::CScriptHost() : m_compiler([this](const std::string& text) { ReportText(text); }) {}

CScriptHost::~CScriptHost() = default;

// Ids run from 1 to INT32_MAX and then start at 1 again; 0 is left out because a caller id or
// awaited id of 0 means there is none.
std::int32_t CScriptHost::NextInstanceId() {
    m_instanceCounter = m_instanceCounter == INT32_MAX ? 1 : m_instanceCounter + 1;
    return m_instanceCounter;
}

// The last hit is answered without the table, so code that removes or replaces an entry must clear
// m_lastFound as well.
CScriptInstance* CScriptHost::FindInstance(std::int32_t id) {
    if (m_lastFound && m_lastFound->Id() == id) return m_lastFound;
    auto it = m_instances.find(id);
    if (it == m_instances.end()) return nullptr;
    m_lastFound = it->second.get();
    return m_lastFound;
}

const CScriptInstance* CScriptHost::FindTemplate(const std::string& name) const {
    auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second.get();
}

// Returns 1 for a message that is not the host's and 0 for one it used up, even when the id is
// gone. A message without data leaves id 0, which NextInstanceId does not hand out, so nothing
// runs.
int CScriptHost::OnEvent(EngineMessage* message) {
    if (!message || (message->code != kScriptMessageResume && message->code != kScriptMessageStart)) return 1;
    std::int32_t id = 0;
    if (message->data) {
        std::memcpy(&id, message->data, sizeof id);
        if (!message->borrowed) FreeMessageData(message->data);
        message->data = nullptr;
    }
    if (FindInstance(id)) RunInstance(id);
    return 0;
}

int CScriptHost::ReportText(const std::string& text) {
    if (text.empty() || !m_system) return 0;
    char* copy = static_cast<char*>(AllocMessageData(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return m_system->PostMessage(kScriptMessageReport, copy);
}

int CScriptHost::ReportCallError(const CScriptInstance& caller, int code) {
    const std::string& script = caller.Name();
    const std::string& function = caller.FunctionName().Text();
    switch (code) {
    case 1:
        ReportText(FormatText("<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!",
                              {script, function}));
        break;
    case 10:
        ReportText(FormatText("<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!",
                              {script, function}));
        break;
    case 20:
        ReportText(FormatText(
            "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败,参数不合法!",
            {script, function}));
        break;
    case 30:
        ReportText(FormatText("<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!", {script}));
        break;
    default:
        break;
    }
    return kScriptFailed;
}

// Failures are remembered too: a text that gave -1 gives -1 again without a second compile or
// report.
int CScriptHost::LoadScriptText(const std::string& text) {
    auto seen = m_loadedTexts.find(text);
    if (seen != m_loadedTexts.end()) return seen->second;
    const int result = LoadBlocks(text);
    m_loadedTexts.emplace(text, result);
    return result;
}

// Each block runs from the head word to the first ";" after the tail word, and the search goes on
// behind it. Blocks stored before a failing one stay in m_templates although the result is -1. A
// repeated name still counts, so two blocks named a give 2 but one template.
int CScriptHost::LoadBlocks(const std::string& text) {
    static const std::string kHead = "脚本开始", kTail = "脚本结束";
    std::size_t pos = 0;
    int count = 0;
    for (;;) {
        const std::size_t head = text.find(kHead, pos);
        const std::size_t tail = text.find(kTail, pos);
        if (head == std::string::npos || tail == std::string::npos) break;
        const std::size_t semi = text.find(';', tail);
        if (semi == std::string::npos) break;
        // A tail before the head cuts an empty block, which does not compile.
        const std::string block = head <= tail ? RemoveComments(std::string_view(text).substr(head, semi + 1 - head)) : std::string();
        pos = semi + 1;
        ++count;
        const CScriptValue inner = m_compiler.CompileScriptBlock(block);
        if (inner.GetType() == CScriptValue::kUnset) return -1;
        auto scriptTemplate = std::make_unique<CScriptInstance>();
        scriptTemplate->SetGlobals(&m_globals);
        if (!scriptTemplate->LoadText(inner)) {
            ReportText(scriptTemplate->ErrorText());
            return -1;
        }
        const std::string name = scriptTemplate->Name();
        m_templates.emplace(name, std::move(scriptTemplate));  // the first block of a name stays
    }
    return count;
}

CScriptInstance& CScriptHost::MakeInstance(const CScriptInstance& scriptTemplate) {
    const std::int32_t id = NextInstanceId();
    m_lastFound = nullptr;  // after the counter wrapped, the id's old entry may be replaced
    if (m_spare.empty()) {
        auto instance = std::make_unique<CScriptInstance>(scriptTemplate);
        instance->SetId(id);
        return *(m_instances[id] = std::move(instance));
    }
    // A freed instance and its table entry, made a copy of the template again.
    Instances::node_type node = std::move(m_spare.back());
    m_spare.pop_back();
    CScriptInstance& instance = *node.mapped();
    instance.CopyFrom(scriptTemplate);
    instance.SetId(id);
    // The key can be changed only while the node is outside the table.
    node.key() = id;
    m_instances.insert(std::move(node));
    return instance;
}

// Up to 16 freed entries are kept for MakeInstance; beyond that the node frees the instance on
// return. Either way old pointers to it are finished with, as the object may next hold a different
// script.
void CScriptHost::DestroyInstance(std::int32_t id) {
    Instances::node_type node = m_instances.extract(id);
    if (node && node.mapped().get() == m_lastFound) m_lastFound = nullptr;
    if (node && m_spare.size() < kSpareInstances) m_spare.push_back(std::move(node));
}

int CScriptHost::StartScript(const CScriptValue& name, const std::string& arguments) {
    const CScriptInstance* scriptTemplate = FindTemplate(name.Text());
    if (!scriptTemplate) {
        ReportText(FormatText("<break;break;>   脚本运行错误,%s不存在!<break;break>", {name.Text()}));
        return kScriptFailed;
    }
    CScriptInstance& instance = MakeInstance(*scriptTemplate);
    if (!arguments.empty()) {
        instance.ClearArguments();
        instance.SplitArguments(arguments);
    }
    return RunInstance(instance.Id());
}

int CScriptHost::RunInstance(std::int32_t id) {
    CScriptInstance* instance = FindInstance(id);
    if (!instance) return kScriptFailed;
    // m_depth counts the runs open on the C++ stack, so with 200 open the 201st fails before it
    // executes a statement.
    if (m_depth >= kCallDepthLimit) {
        instance->Fail(FormatText("脚本%s串行调用嵌套过深,已停止!", {instance->Name()}));
        return FailInstance(id);
    }
    // Only the outermost run opens a new slice; a reset in nested runs would give a recursive
    // script a full budget at each level.
    if (m_depth == 0) m_sliceStatements = 0;
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(m_depth);
    for (;;) {
        // Run counts this variable down. If 600 statements are used before a call,
        // m_sliceStatements is 600 and the callee starts with 999400; when it uses 400, the caller
        // goes on with 999000.
        int budget = kStatementBudget - m_sliceStatements;  // shared with the calls nested in this run
        const int status = instance->Run(budget);
        m_sliceStatements = kStatementBudget - budget;
        switch (status) {
        case kScriptRunning:
            instance->Fail(FormatText("脚本%s运行的语句过多,已停止!", {instance->Name()}));
            return FailInstance(id);
        case kScriptCallPending: {
            const int result = CallScriptFunction(*instance);
            if (result == kScriptWaiting || result == kScriptStopped) return result;
            if (result == kScriptFailed) return FailInstance(id);
            instance = FindInstance(id);  // the call ran other scripts
            if (!instance) return kScriptFailed;
            break;
        }
        case kScriptFailed:
            return FailInstance(id);
        case kScriptStopped:
            return kScriptStopped;
        case kScriptEnded:
            return EndInstance(id);
        default:
            break;
        }
    }
}

// Results are copied to the caller before the instance is destroyed. A caller with this id in
// WaitedForId was suspended and is resumed here. In a direct series call that id is not set yet:
// the caller's own RunInstance is still on the stack and goes on by itself.
int CScriptHost::EndInstance(std::int32_t id) {
    CScriptInstance* instance = FindInstance(id);
    const std::int32_t callerId = instance->CallerId();
    CScriptInstance* caller = callerId ? FindInstance(callerId) : nullptr;
    if (caller) caller->AppendArgumentsOf(*instance);
    DestroyInstance(id);
    if (caller && caller->WaitedForId() == id) {
        caller->SetWaitedForId(0);
        RunInstance(callerId);
    }
    return kScriptEnded;
}

// Walks up the chain of suspended callers. It stops at a caller not waiting for this id, such as
// one whose RunInstance is still open and gets kScriptFailed as a return value.
int CScriptHost::FailInstance(std::int32_t id) {
    while (CScriptInstance* instance = FindInstance(id)) {
        ReportText(instance->ErrorText());
        const std::int32_t callerId = instance->CallerId();
        DestroyInstance(id);
        ++m_failedCount;
        // A caller waiting on this instance would wait for ever: its call in series was cut off.
        CScriptInstance* caller = callerId ? FindInstance(callerId) : nullptr;
        if (!caller || caller->WaitedForId() != id) break;
        caller->SetWaitedForId(0);
        ReportCallError(*caller, 30);
        // The empty text makes the next pass post nothing for this caller, whose report went out
        // just above.
        caller->Fail(std::string());
        id = callerId;
    }
    return kScriptFailed;
}

// Built-ins are asked first, then the game hook, then the templates, so a script named like a
// function handled earlier is not reached.
int CScriptHost::CallScriptFunction(CScriptInstance& caller) {
    int result = CallBuiltin(caller);
    if (result != kScriptNotHandled) return result;
    result = CallGameFunction(caller);
    if (result != kScriptNotHandled) return result;
    const CScriptInstance* scriptTemplate = FindTemplate(caller.FunctionName().Text());
    if (!scriptTemplate) {
        ReportText(FormatText("<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>%s",
                              {caller.Name(), caller.FunctionName().Text()}));
        return kScriptFailed;
    }
    const std::int32_t callerId = caller.Id();
    CScriptInstance* callee = &MakeInstance(*scriptTemplate);
    const std::int32_t id = callee->Id();
    callee->ClearArguments();
    callee->AppendArgumentsOf(caller);
    caller.ClearArguments();
    if (caller.TakeParallelMark()) {
        auto* data = static_cast<std::int32_t*>(AllocMessageData(sizeof(std::int32_t)));
        *data = id;
        // Once sent, the data belongs to the message and OnEvent frees it; when sending fails it
        // is still owned here.
        if (!SendToControl(kScriptMessageStart, data, GetControlId(), 1)) FreeMessageData(data);
        return kScriptRunning;
    }
    // Must be set before the run, since EndInstance and FailInstance find the caller through it.
    callee->SetCallerId(callerId);
    result = RunInstance(id);
    if (result == kScriptFailed) return kScriptFailed;
    if (result == kScriptWaiting) {
        if (CScriptInstance* waiting = FindInstance(callerId)) {
            waiting->SetWaitedForId(id);
            waiting->SetStatus(kScriptWaiting);
        }
        return kScriptWaiting;
    }
    return kScriptRunning;
}
