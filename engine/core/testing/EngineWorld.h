// A small engine world for the core's tests: an entity system with the fake renderer and a
// clock the test drives, and an engine object that records the messages it receives.
#pragma once

#include "engine/core/EngineClock.h"
#include "engine/core/EngineObject.h"
#include "engine/resources/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <vector>

inline DWORD& TestClock() {
    static DWORD now = 1000;
    return now;
}
inline DWORD ReadTestClock() { return TestClock(); }

// Records every message; answers `answer`.
class RecordingObject : public CCoreObject {
public:
    int OnEvent(EngineMessage* m) override {
        codes.push_back(m->code);
        return answer;
    }
    std::vector<int> codes;
    int answer = 1;
};

class EngineWorld : public ::testing::Test {
protected:
    void SetUp() override {
        TestClock() = 1000;
        SetEngineTimeSource(ReadTestClock);
        SetEngineTimerMode(1);
        GetEngineTime();
        auto r = std::make_unique<FakeRenderer>();
        renderer = r.get();
        system.SetRenderer(std::move(r));
        system.SetFrameInterval(30);
        SetEngineResourceManager(&resources);
        SetEngineDrawing(&drawing);
        core = CreateEngineObject(system, new RecordingObject);
    }
    void TearDown() override {
        system.CleanUp();
        SetEngineTimeSource(nullptr);
        SetEngineResourceManager(nullptr);
        SetEngineDrawing(nullptr);
        SetEngineTimerMode(1);
    }
    // Advances the clock and runs one Apply pass.
    int Pass(DWORD ms = 30) {
        TestClock() += ms;
        return system.RunApplies();
    }
    CResourceObject* Node(int x = 0, int y = 0, int layer = 2) {
        CResourceObject* e = system.CreateResourceObject(kKindNode, nullptr, x, y, 10, 10, 0.0, 0, 1, 1.0);
        e->AttachToLayer(renderer, layer);
        return e;
    }
    // Codes of the messages the core received at once and those still queued for it.
    std::vector<int> Drain() {
        std::vector<int> out;
        for (EngineMessage m = system.PopEngineMessage(); m.code; m = system.PopEngineMessage()) {
            out.push_back(m.code);
            if (!m.borrowed) FreeMessageData(m.data);
        }
        return out;
    }

    CEntitySystem system;
    FakeRenderer* renderer = nullptr;
    FakeResourceManager resources;
    FakeDrawing drawing;
    RecordingObject* core = nullptr;
};
