// The script host inside a small engine world for the script language's tests: the entity
// system with the fake renderer, resource manager, drawing and text renderer, a clock the test
// drives, and the engine messages delivered as the core would deliver them.
#pragma once

#include "engine/core/testing/EngineWorld.h"
#include "engine/script/ScriptHost.h"

#include <string>
#include <vector>

class ScriptWorld : public EngineWorld {
protected:
    void SetUp() override {
        EngineWorld::SetUp();
        resources.textRenderer = &text;
        host = CreateEngineObject(system, new CScriptHost);
        host->EnableCreateBuiltins();
        host->EnableEntityBuiltins();
        host->EnableResourceBuiltins();
        resources.SetScriptHost(host);
    }
    // Delivers the queued engine messages: the popups (88) are kept as texts, the rest go to
    // their controls.
    void Deliver() {
        for (EngineMessage m = system.PopEngineMessage(); m.code; m = system.PopEngineMessage()) {
            if (m.code == 88 && !m.target) {
                reports.emplace_back(static_cast<const char*>(m.data));
                FreeMessageData(m.data);
            } else if (m.target) {
                system.DispatchMessage(m, 0);
            } else if (!m.borrowed) {
                FreeMessageData(m.data);
            }
        }
    }
    // One engine step: the clock, the Apply pass and the messages.
    void Frame(DWORD ms = 30) {
        Pass(ms);
        Deliver();
    }
    int Load(const std::string& text) {
        int result = host->LoadScriptText(text);
        Deliver();
        return result;
    }
    int Start(const char* name, const std::string& arguments = "") {
        CScriptValue v;
        v = name;
        int result = host->StartScript(v, arguments);
        Deliver();
        return result;
    }
    // The last report, or "" when there was none; clears the list.
    std::string LastReport() {
        std::string last = reports.empty() ? std::string() : reports.back();
        reports.clear();
        return last;
    }

    FakeTextRenderer text;
    CScriptHost* host = nullptr;
    std::vector<std::string> reports;
};
