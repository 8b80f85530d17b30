// Loads arbitrary bytes as a script text and starts every script it holds against the engine
// core, with the host's statement budget and call depth; then runs a few engine steps. Nothing
// may hang, crash or leak.
#include "engine/core/EngineClock.h"
#include "engine/core/EngineObject.h"
#include "engine/core/EntityKinds.h"
#include "engine/resources/testing/FakeServices.h"
#include "engine/script/ScriptHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A clock moved by hand, so the times a script sees do not depend on the machine.
DWORD g_now = 1000;
DWORD ReadClock() { return g_now; }

// Empties the queue until a message with code 0 comes back. One with a target is dispatched; one
// without is dropped here, and its data must be freed unless borrowed, or it would leak.
void Deliver(CEntitySystem& system) {
    for (EngineMessage m = system.PopEngineMessage(); m.code; m = system.PopEngineMessage()) {
        if (m.target) {
            system.DispatchMessage(m, 0);
        } else if (!m.borrowed) {
            FreeMessageData(m.data);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // budgets bound the work; long inputs only slow the search
    // One process runs many inputs, so the clock is set back for each to keep results repeatable.
    g_now = 1000;
    SetEngineTimeSource(ReadClock);
    FakeResourceManager resources;
    FakeDrawing drawing;
    FakeTextRenderer text;
    resources.textRenderer = &text;
    resources.AddImage(7001, "pic", 4, 4, 2);
    SetEngineResourceManager(&resources);
    SetEngineDrawing(&drawing);
    {
        // The inner block ends the system's life while the fakes and the engine's pointers to them
        // are still in place.
        CEntitySystem system;
        system.SetRenderer(std::make_unique<FakeRenderer>());
        CResourceObject* node = system.CreateResourceObject(kKindNode, nullptr, 0, 0, 10, 10, 0.0, 0, 1, 1.0);
        node->AttachToLayer(system.GetRenderer(), 2);
        CScriptHost* host = CreateEngineObject(system, new CScriptHost);
        host->EnableCreateBuiltins();
        host->EnableEntityBuiltins();
        host->EnableResourceBuiltins();
        const std::string textIn(reinterpret_cast<const char*>(data), size);
        host->LoadScriptText(textIn);
        std::vector<std::string> names;
        // Names are taken from the raw bytes after each head keyword, up to "(" or 40 bytes. They
        // need not belong to a kept template, so FindTemplate filters them below.
        for (std::size_t pos = 0; (pos = textIn.find("脚本开始 ", pos)) != std::string::npos; ++pos) {
            std::size_t start = pos + std::string("脚本开始 ").size(), end = start;
            while (end < textIn.size() && textIn[end] != '(' && end - start < 40) ++end;
            names.push_back(textIn.substr(start, end - start));
        }
        for (const std::string& name : names) {
            if (!host->FindTemplate(name)) continue;
            CScriptValue v;
            v = name.c_str();
            // The node's id goes first, so a script can reach a real object through its first
            // parameter.
            host->StartScript(v, std::to_string(node->GetId()) + ",1,2,3");
            Deliver(system);
        }
        for (int frame = 0; frame < 4; ++frame) {
            g_now += 40;
            system.RunApplies();
            Deliver(system);
        }
        system.CleanUp();
    }
    // The resource manager and the drawing are locals of this call, so the engine must let go of
    // them before it returns.
    SetEngineResourceManager(nullptr);
    SetEngineDrawing(nullptr);
    SetEngineTimeSource(nullptr);
    return 0;
}
