/*
 * Drives the controls through a live core with a hand-moved clock, sending them the numbered
 * events the mouse control would send and checking what comes out. Each case builds its own scene,
 * creates a control in it, sends events by control id and then reads back opacity, state flags,
 * the recorded game codes, the faked sound calls or the records the control filled. Events go
 * straight to the handler, but a click reaches the game side through the engine's messages, so
 * those are processed before the recorded codes are read. The clock is shared by all scenes and
 * moves only when a scene starts or runs for a while.
 */
#include "engine/host/EngineControls.h"

#include "engine/core/EngineClock.h"
#include "engine/host/GameBaseSystem.h"
#include "engine/render/SoundManager.h"
#include "engine/resources/TestResourcePlatform.h"
#include "engine/resources/testing/FakeSoundSystem.h"
#include "engine/script/ScriptValue.h"
#include "tests/fixtures/PpsWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

DWORD g_clock = 5000;
DWORD Clock() { return g_clock; }

// Stands in for the game: it keeps the code of each game message in order of arrival and ignores
// data and target, so a click can be checked both by its value and by how often it came.
class CRecordingScene : public CGameBaseSystem {
public:
    int OnGameMessage(int code, void*, DWORD) override {
        codes.push_back(code);
        return 1;
    }
    std::vector<int> codes;
};

// One running core per case, with a 400 x 300 screen and no window. The clock source is set before
// the core starts, so the core's first time readings already come from the hand-moved clock.
struct Scene {
    CRecordingScene core;
    Scene() {
        g_clock = GetLastEngineTime() + 1000;  // the engine clock never goes back
        SetEngineTimeSource(Clock);
        core.LoadDefaultSettings();
        core.InitSystem();
        core.InitScreen(nullptr, 400, 300);
    }
    ~Scene() {
        // The core is torn down while the hand-moved clock is still its source; the source is
        // reset only afterwards.
        core.CleanUpSystem();
        SetEngineTimeSource(nullptr);
    }
    // One event to a control, as the mouse control delivers it (inside a handler).
    void Send(DWORD controlId, int code) {
        CEntitySystem::Busy busy(core.Entities());
        core.Entities().DispatchMessage(EngineMessage{code, nullptr, controlId}, 0);
    }
    // One event with data; the handler's result.
    int SendData(DWORD controlId, int code, void* data) {
        CEntitySystem::Busy busy(core.Entities());
        EngineMessage message{code, data, controlId};
        CControlRecord* control = core.Entities().FindControl(controlId);
        // -1 means that no control or owner was found, so an expected 0 also proves that the
        // handler really ran.
        return control && control->owner ? control->owner->OnEvent(&message) : -1;
    }
    // Time passes in steps of 10, with the applies and then the messages run after each step, so
    // gradual changes see every step instead of one jump. RunFor(400) makes 40 rounds; an odd
    // length is rounded up, so 25 would advance the clock by 30.
    void RunFor(int ms) {
        for (int t = 0; t < ms; t += 10) {
            g_clock += 10;
            core.Entities().RunApplies();
            core.ProcessEngineMessages();
        }
    }
};

TEST(EngineControls, AControlWithoutEntityIgnoresGeometry) {
    Scene scene;
    auto* control = CreateEngineObject(scene.core.Entities(), new CEngineControl());
    // With no entity bound, Entity() is null and Change returns before it runs anything, so these
    // calls must pass without effect. Event handlers live in the control record instead, so they
    // work even here.
    control->MoveTo(10, 10);
    control->SetSize(5, 5);
    control->Show();
    // Slots run from 0 to 29, so 30 is one too many. Slot 29 is checked to show that the refused
    // call was not moved into the last slot.
    control->SetEventHandler(30, 7, nullptr);
    EXPECT_EQ(control->IsVisible(), 0);
    EXPECT_EQ(control->GetControlRecord()->GetEventHandler(29), nullptr);
    control->SetEventHandler(3, 0, nullptr);  // code 0: the slot's number, back to the control
    ASSERT_NE(control->GetControlRecord()->GetEventHandler(3), nullptr);
    EXPECT_EQ(control->GetControlRecord()->GetEventHandler(3)->code, 3);
    EXPECT_EQ(control->GetControlRecord()->GetEventHandler(3)->target, control->GetControlId());
}

TEST(EngineControls, AdvancedButtonOpacityFollowsItsState) {
    Scene scene;
    CAdvancedButton* button = scene.core.CreateAdvancedButton(901, 100, 100, 60, 30, 1);
    ASSERT_NE(button->Canvas(), nullptr);
    EXPECT_DOUBLE_EQ(button->Canvas()->GetAlpha(), 0.8);
    // The order of the rows matters, because each event works on the state the one before left.
    // From hover and normal (3), event 2 leaves hover (1), 4 adds pressed (5), 5 takes it off (1),
    // 3 gives normal (2), 69 adds pressed (6) and 70 removes it (2). Pressed gives 0.3 whatever
    // else is set; otherwise hover gives 1.0 and normal 0.8.
    struct Case {
        int code;
        double opacity;
        DWORD state;
    } cases[] = {
        {2, 1.0, CAdvancedButton::kHover}, {4, 0.3, CAdvancedButton::kHover | CAdvancedButton::kPressed},
        {5, 1.0, CAdvancedButton::kHover}, {3, 0.8, CAdvancedButton::kNormal},
        {69, 0.3, CAdvancedButton::kNormal | CAdvancedButton::kPressed}, {70, 0.8, CAdvancedButton::kNormal},
    };
    for (const auto& c : cases) {
        scene.Send(button->GetControlId(), c.code);
        EXPECT_DOUBLE_EQ(button->Canvas()->GetAlpha(), c.opacity) << c.code;
        EXPECT_EQ(button->GetStateFlags(), c.state) << c.code;
    }
    scene.Send(button->GetControlId(), 8);
    scene.core.ProcessEngineMessages();
    EXPECT_EQ(scene.core.codes, std::vector<int>{901});
}

TEST(EngineControls, AdvancedButtonTextIsFittedAndCut) {
    Scene scene;
    CAdvancedButton* button = scene.core.CreateAdvancedButton(1, 100, 100, 100, 40, 1);
    button->SetText("abcd", 0, 0, 1, 0);
    EXPECT_STREQ(button->GetText(), "abcd");
    EXPECT_EQ(button->Canvas()->Record()->style.height, 26);
    // 255 characters is the most that fits the 256-byte text field of AdvancedButtonState with its
    // closing zero.
    button->SetText(std::string(300, 'x').c_str(), 0, 0, 0, 0);
    EXPECT_LE(std::strlen(button->GetText()), 255u);
}

TEST(EngineControls, PopupOkClickSendsOnceAndClosesThePopup) {
    Scene scene;
    // The count taken here is the baseline: the popup may add just one object, its OK button, and
    // closing it must bring the count back.
    const int objectsBefore = scene.core.Entities().GetCoreObjectCount();
    const DWORD popup = scene.core.ShowPopupText("你好", kPopupOk, 1000, 200, 150, 100, 80, 777, 0, 0);
    ASSERT_NE(popup, 0u);
    CResourceObject* canvas = scene.core.FindEntity(popup);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->GetLinkCount(), 1);
    CResourceObject* ok = canvas->GetChild(0);
    // The id is kept because the click destroys the button along with the canvas. After that the
    // pointers `ok` and `canvas` must not be used, and both are looked up by id.
    const DWORD okControl = ok->GetControlId();
    EXPECT_EQ(scene.core.Entities().GetCoreObjectCount(), objectsBefore + 1);
    scene.RunFor(400);
    EXPECT_NE(scene.core.FindEntity(popup), nullptr);  // a popup with a button stays
    EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 1.0);

    scene.Send(okControl, 8);
    // The click code arrives and the popup goes in this one pass; 777 recorded exactly once shows
    // that closing does not send it again.
    scene.core.ProcessEngineMessages();
    EXPECT_EQ(scene.core.codes, std::vector<int>{777});
    EXPECT_EQ(scene.core.FindEntity(popup), nullptr);
    EXPECT_EQ(scene.core.Entities().FindControl(okControl), nullptr);
    EXPECT_EQ(scene.core.Entities().GetCoreObjectCount(), objectsBefore);
    scene.Send(okControl, 8);  // the button is gone: nothing more is sent
    scene.core.ProcessEngineMessages();
    EXPECT_EQ(scene.core.codes.size(), 1u);
}

TEST(EngineControls, PopupWithoutButtonsFadesAndGoes) {
    Scene scene;
    const DWORD popup = scene.core.ShowPopupText("bye", 0, 500, -1000, -1000, 100, 80, 0, 0, 0);
    CResourceObject* canvas = scene.core.FindEntity(popup);
    ASSERT_NE(canvas, nullptr);
    // The screen is 400 x 300, so the middle is 400 / 2 = 200 and 300 / 2 = 150.
    EXPECT_EQ(canvas->GetX(), 200);  // -1000: the middle of the screen
    EXPECT_EQ(canvas->GetY(), 150);
    // 3000 is well beyond the 500 given to the popup, which leaves time for the fade to finish and
    // the canvas to be removed.
    scene.RunFor(3000);
    EXPECT_EQ(scene.core.FindEntity(popup), nullptr);
}

TEST(EngineControls, StatisticsAndSettingsPopups) {
    Scene scene;
    const int before = scene.core.Entities().GetEntityCount();
    EXPECT_EQ(scene.core.OnChatCommand("/showsystem"), 1);
    EXPECT_EQ(scene.core.OnChatCommand("/showgameset"), 1);
    EXPECT_EQ(scene.core.Entities().GetEntityCount(), before + 4);  // two canvases, two OK buttons
    // Commands are matched with their case: the same word with capitals is not taken and returns
    // 0.
    EXPECT_EQ(scene.core.OnChatCommand("/ShowSystem"), 0);
}

TEST(EngineControls, ButtonFrameRefusesAnIndexPastItsEnd) {
    Scene scene;
    BUTTONFRAME frame(&scene.core.Entities());
    CAdvancedButton* button = scene.core.CreateAdvancedButton(1, 10, 10, 20, 20, 1);
    // The entry holds only the id and a null record, so GetButton(0) has to find the record
    // through the control id.
    frame.Entries().push_back({button->GetControlId(), nullptr});
    EXPECT_EQ(frame.GetButton(0), button->GetControlRecord());
    EXPECT_EQ(frame.GetButton(1), nullptr);
    // A negative index needs its own check, since converted to an unsigned size it would become a
    // huge position.
    EXPECT_EQ(frame.GetButton(-1), nullptr);
}

// A 32-bit picture of four 8 x 8 frames: a button's normal, hover, pressed and disabled looks.
std::vector<BYTE> ButtonPicture() {
    return SolidFramesPps(8, 8, {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}});
}

// Without the audio library a sound resource id plays the program's resource through PlaySound,
// a text the file of the sound folder, and an unset value or 0 nothing.
TEST(EngineControls, ButtonsSoundTheirPressAndHoverValues) {
    // Declared before the scene, the fakes are destroyed after it, so the core still has them
    // while it cleans up.
    ResourcePlatformScope platform;
    FakeSoundSystemScope audio;
    Scene scene;
    platform.files.Put("C:\\g\\btn.pps", ButtonPicture());
    ASSERT_NE(scene.core.RegisterImage("C:\\g\\btn.pps", 0, "btn", 0xFF00FF, 1), 0u);
    scene.core.GetSoundManager()->SetSoundFolder("C:\\g\\sound\\common\\");
    auto* button = CreateEngineObject(scene.core.Entities(), new CEngineButton());
    ASSERT_EQ(button->Create("btn", 210001, nullptr, 0), 1);
    button->SetSounds(CScriptValue(29010, 0), CScriptValue(29011, 0), CScriptValue());
    auto played = [&](int id) { return "PlaySound " + std::to_string(id) + " " + std::to_string(kSoundResourceFlags); };
    // Take also empties the list, which drops any calls made during setup and lets each later
    // check see only its own events.
    audio.system.Take();
    for (int event : {2, 3, 4}) scene.Send(button->GetControlId(), event);  // hover, leave, press
    // Three events give two calls: the leave sound is unset and stays silent. Hover comes first
    // because its event is sent first, although SetSounds takes the press sound first.
    EXPECT_EQ(audio.system.Take(), (Calls{played(29011), played(29010)}));

    CScriptValue file;
    file = "按下.wav";
    button->SetSounds(file, CScriptValue(0, 0), CScriptValue());
    for (int event : {2, 4}) scene.Send(button->GetControlId(), event);
    EXPECT_EQ(audio.system.Take(),
              (Calls{"sndPlaySound C:\\g\\sound\\common\\按下.wav " + std::to_string(kSoundFileFlags)}));

    CAdvancedButton* advanced = scene.core.CreateAdvancedButton(210002, 50, 50, 20, 10, 1);
    // This button takes plain ids instead of script values; 0 for leave is silent here too.
    advanced->SetSounds(29010, 29011, 0);
    for (int event : {2, 3, 4}) scene.Send(advanced->GetControlId(), event);
    EXPECT_EQ(audio.system.Take(), (Calls{played(29011), played(29010)}));
}

// Events 72 and 73 copy the state through a record of its own, 75 and 76 the user data; a
// block that is not the record (by its size field) or says more than it holds is refused, and
// the data always stays the sender's.
TEST(EngineControls, AdvancedButtonStateAndUserDataTravelInSizedRecords) {
    Scene scene;
    CAdvancedButton* button = scene.core.CreateAdvancedButton(901, 100, 100, 60, 30, 1);
    const DWORD id = button->GetControlId();
    button->SetFillColor(0x123456, 0);
    button->SetText("前", 0, 0, 1, 0);
    button->SetSounds(29010, 29011, 0);

    auto* state = static_cast<AdvancedButtonState*>(AllocMessageData(sizeof(AdvancedButtonState)));
    // The sender must fill in the size before sending, even for a copy out, because the handler
    // compares it before it touches the rest.
    state->size = sizeof *state;
    // A refused block also returns 0, so the result alone proves nothing and the fields have to be
    // checked.
    EXPECT_EQ(scene.SendData(id, 72, state), 0);
    EXPECT_STREQ(state->text, "前");
    EXPECT_EQ(state->fillMode, 2);
    EXPECT_EQ(state->fill, 0x123456u);
    EXPECT_EQ(state->clickCode, 901);
    EXPECT_EQ(state->pressSound, 29010u);
    EXPECT_EQ(state->stateFlags, button->GetStateFlags());

    // Changed, then the copy put back: the button is as it was.
    button->SetFillColor(0x654321, 0);
    button->SetText("后", 0, 0, 1, 0);
    // Masked with 1 | 2 | 4, the value 0xFFFFFFFF becomes 7, which is hover, normal and pressed
    // together.
    state->stateFlags = 0xFFFFFFFF;  // only the three state bits are taken
    // This overwrites all 256 bytes, closing zero included, so the reader must stop by itself
    // after 255 characters.
    std::memset(state->text, 'x', sizeof state->text);  // and no text beyond its field
    EXPECT_EQ(scene.SendData(id, 73, state), 0);
    EXPECT_EQ(std::string(button->GetText()), std::string(255, 'x'));
    EXPECT_EQ(button->GetStateFlags(), CAdvancedButton::kHover | CAdvancedButton::kNormal | CAdvancedButton::kPressed);
    AdvancedButtonState again{};
    again.size = sizeof again;
    EXPECT_EQ(scene.SendData(id, 72, &again), 0);
    // The colour was 0x654321 before event 73, so reading 0x123456 shows that the copy in restored
    // it.
    EXPECT_EQ(again.fill, 0x123456u);
    FreeMessageData(state);

    auto* user = static_cast<AdvancedButtonUserData*>(AllocMessageData(sizeof(AdvancedButtonUserData)));
    user->size = sizeof *user;
    user->length = 3;
    std::memcpy(user->bytes, "abc", 3);
    EXPECT_EQ(scene.SendData(id, 76, user), 0);
    EXPECT_EQ(button->GetUserData(), (std::vector<BYTE>{'a', 'b', 'c'}));
    // 257 is one more than the 256 bytes available. The whole block is refused, not shortened, so
    // the three bytes stored earlier remain.
    user->length = kAdvancedButtonUserDataMax + 1;  // more than the record holds
    EXPECT_EQ(scene.SendData(id, 76, user), 0);
    EXPECT_EQ(button->GetUserData().size(), 3u);
    // Cleared so that "abc" can only come from the button. The length still says 257 here, and
    // event 75 must replace it with 3 rather than refuse the record for it.
    std::memset(user->bytes, 0, sizeof user->bytes);
    EXPECT_EQ(scene.SendData(id, 75, user), 0);
    EXPECT_EQ(user->length, 3u);
    EXPECT_EQ(std::memcmp(user->bytes, "abc", 3), 0);
    FreeMessageData(user);

    // Blocks that are not the records: a smaller one is never written (ASan sees it), and no
    // data at all changes nothing.
    for (int code : {72, 73, 75, 76}) {
        const std::size_t small = code < 75 ? sizeof(AdvancedButtonState) : sizeof(AdvancedButtonUserData);
        // Both records begin with their size, so one DWORD pointer serves for either. The block
        // states its true, shorter length: for the user data 264 - 8 = 256, which does not match
        // 264 and is refused.
        auto* block = static_cast<DWORD*>(AllocMessageData(small - 8));
        block[0] = static_cast<DWORD>(small - 8);
        EXPECT_EQ(scene.SendData(id, code, block), 0) << code;
        FreeMessageData(block);
        EXPECT_EQ(scene.SendData(id, code, nullptr), 0) << code;
    }
    // After eight refused sends, four short blocks and four null pointers, the user data and text
    // must still be those of the last accepted copies.
    EXPECT_EQ(button->GetUserData().size(), 3u);
    EXPECT_EQ(std::string(button->GetText()), std::string(255, 'x'));
}

}  // namespace
