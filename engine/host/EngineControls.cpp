/*
 * Gives the engine's controls their shared behaviour and builds the image, text and canvas buttons
 * on it. A control joins a control record, which receives events, to an entity, which is what is
 * seen; BindEntity ties the two together. Events arrive in OnEvent as numbered codes that change
 * the look, play sounds or send the stored m_click message. Changes that may move a control under
 * or away from a resting pointer end in a request to test the pointer again.
 */
#include "engine/host/EngineControls.h"

#include "engine/base/EngineGeometry.h"
#include "engine/base/EngineLog.h"
#include "engine/base/EngineText.h"
#include "engine/core/MouseControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Magenta, passed as the colour to picture and canvas calls; CAdvancedButton also takes it as a
// border colour that means no border.
constexpr COLORREF kNoColor = 0xFF00FF;
// Message code posted when the hovered control may no longer be the one under the pointer.
constexpr int kPointerRetest = 84;

}  // namespace

// ---- CEngineControl ---------------------------------------------------------------------------

void CEngineControl::BindEntity(CResourceObject* entity) {
    // Needs the system, the control record and the entity; if one is missing the control simply
    // stays unbound.
    if (m_system && m_control && entity) m_system->BindControl(m_control, entity, 0x90);
}

void CEngineControl::MoveBy(int dx, int dy) { Change([&](CResourceObject& e) { e.MoveBy(dx, dy); }, true); }
void CEngineControl::MoveTo(int x, int y) { Change([&](CResourceObject& e) { e.MoveTo(x, y); }, true); }
void CEngineControl::SetZOrder(int z) { Change([&](CResourceObject& e) { e.SetZOrder(z); }, true); }
void CEngineControl::SetSize(int w, int h) { Change([&](CResourceObject& e) { e.SetSize(w, h); }, true); }
void CEngineControl::ScaleBy(double fx, double fy) { Change([&](CResourceObject& e) { e.ScaleBy(fx, fy); }, true); }
void CEngineControl::SetAlpha(double opacity) { Change([&](CResourceObject& e) { e.SetAlpha(opacity); }, false); }
void CEngineControl::SetDrawFlags(DWORD flags) { Change([&](CResourceObject& e) { e.SetDrawFlags(flags); }, true); }
void CEngineControl::SetClipRect(const RECT& rect) { Change([&](CResourceObject& e) { e.SetClipRect(rect); }, false); }
void CEngineControl::TurnBy(double degrees) { Change([&](CResourceObject& e) { e.TurnBy(degrees); }, true); }
void CEngineControl::SetAngle(double degrees) { Change([&](CResourceObject& e) { e.SetAngle(degrees); }, true); }
void CEngineControl::RotateAbout(int cx, int cy, double degrees) {
    Change([&](CResourceObject& e) { e.RotateAbout(cx, cy, degrees); }, true);
}
void CEngineControl::Show() { Change([](CResourceObject& e) { e.Show(); }, true); }
void CEngineControl::Hide() { Change([](CResourceObject& e) { e.Hide(); }, true); }

// The pointer may already rest on the control, so its hover state is checked again.
void CEngineControl::SetEnabled(int on) {
    if (!m_control) return;
    m_control->SetEnabled(on);
    OnGeometryChanged();
}

// The pointer test is posted, not run here, so it happens after the focus has changed.
void CEngineControl::SetFocus() {
    if (!m_system || !m_control) return;
    m_system->SetFocus(m_control->id);
    m_system->PostMessage(kPointerRetest, nullptr);
}

void CEngineControl::KillFocus() {
    if (!m_system || !m_control) return;
    m_system->KillFocus(m_control->id);
    m_system->PostMessage(kPointerRetest, nullptr);
}

void CEngineControl::SetKeyFocus() {
    if (m_system && m_control) m_system->SetKeyFocus(m_control->id);
}

// Control id 0 means that no control has the key focus, so no control record is needed.
void CEngineControl::ClearKeyFocus() {
    if (m_system) m_system->SetKeyFocus(0);
}

void CEngineControl::SetParentId(DWORD parentControlId) {
    if (m_system && m_control) m_system->AddChildControl(parentControlId, m_control->id);
}

void CEngineControl::SetParentRecord(CControlRecord* parent) {
    if (m_system && m_control && parent) m_system->AddChildControlByRecord(parent, m_control);
}

// A code of 0 stands for the slot's own number, so slot 4 with code 0 reports event 4. Slots
// outside 0 to kHandlerSlots - 1 are ignored.
void CEngineControl::SetEventHandler(int slot, int code, void* data) {
    if (!m_control || slot < 0 || slot >= kHandlerSlots) return;
    m_control->SetEventHandler(slot, code ? code : slot, m_control->id, data);
}

// Compares where the pointer is with what the pointer state says is hovered, and posts a retest
// only when they disagree. A button that slides under a still pointer is noticed this way, while
// moves that change nothing post no message.
void CEngineControl::OnGeometryChanged() {
    CResourceObject* entity = Entity();
    const MouseEventRecord* pointer = GetPointerState();
    if (!entity || !entity->GetPickable() || !pointer || !m_system) return;
    double px = pointer->x, py = pointer->y;
    // For a turned entity the pointer is rotated about the entity's position, so that it can be
    // compared with the upright rectangle below.
    if (entity->GetAngle() != 0.0) {
        const PointD p = RotatePoint(px, py, entity->GetX(), entity->GetY(), entity->GetAngle(), 0);
        px = p.x;
        py = p.y;
    }
    // The comparisons are strict: a pointer exactly on an edge is outside.
    const bool inside = entity->GetLeft() < px && px < entity->GetRight() && entity->GetTop() < py &&
                        py < entity->GetBottom();
    const bool hovered = pointer->hoveredId == entity->GetId();
    // A hidden entity counts as not under the pointer, so hiding a hovered control also asks for a
    // retest.
    const bool over = entity->IsVisible() && inside;
    if (hovered != over) m_system->PostMessage(kPointerRetest, nullptr);
}

// A sound is given as text that is either a resource id or a file name. "12" plays resource 12,
// "0" plays nothing, and "12a.wav" is a file because the number doesn't reach the end of the text.
void CEngineControl::PlaySoundValue(const CScriptValue& sound) {
    ISoundManager* manager = m_system ? m_system->GetSoundManager() : nullptr;
    if (!manager || sound.GetType() == 0) return;
    const std::string& text = sound.Text();
    char* end = nullptr;
    const long id = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && end && *end == '\0') {
        if (id != 0) manager->PlaySoundResource(static_cast<DWORD>(id), "sound");
    } else if (!text.empty()) {
        manager->PlaySoundFile(text.c_str());
    }
}

void CEngineControl::PlaySoundId(DWORD id) {
    ISoundManager* manager = m_system ? m_system->GetSoundManager() : nullptr;
    if (manager && id) manager->PlaySoundResource(id, "sound");
}

// The key must match and the control must be both clickable and visible, so a hidden or disabled
// button doesn't react to its key. A hot key of 0 means none is set.
bool CEngineControl::IsHotKeyPress(const EngineMessage& message, DWORD hotKey) const {
    const auto* record = static_cast<const MouseEventRecord*>(message.data);
    return record && hotKey && record->keyDown == hotKey && m_control && m_control->IsClickable() && IsVisible();
}

// ---- CEngineButton ----------------------------------------------------------------------------

void CEngineButton::OnRelease() { m_userData.clear(); }

// Subscribes to the pointer events that OnEvent handles: 2 enter, 3 leave, 4 press, 5 release and
// 8 click.
void CEngineButton::OnCreate() {
    for (int slot : {2, 3, 4, 5, 8}) SetEventHandler(slot, slot, nullptr);
}

CCanvasResource* CEngineButton::Canvas() const {
    return m_system ? AsKind<CCanvasResource>(m_system->FindObject(m_canvasId)) : nullptr;
}

// The picture starts far off-screen and stays there until the button is moved. The click message
// is stored for events 8 and 22. A canvas of the same size is attached as a child; the button
// still counts as created if that canvas fails, and Canvas() is then null.
int CEngineButton::Create(const char* imageName, int clickCode, void* clickData, DWORD clickTarget) {
    ImageRef ref{};
    GetImageFrame(&ref, imageName, 0);
    CPictureResource* picture = CreatePicture(kControlLayer, -100000, -100000, ref.imageId, ref.sourceX, ref.sourceY,
                                              ref.width, ref.height, 0, "", kNoColor);
    if (!picture) return 0;
    m_click = EngineMessage{clickCode, clickData, clickTarget};
    BindEntity(picture);
    CCanvasResource* canvas = CreateCanvas(kControlLayer, picture->GetX(), picture->GetY(), picture->GetWidth(),
                                           picture->GetHeight(), kNoColor);
    if (canvas) {
        picture->AddChildObject(canvas, kButtonCanvasLinks);
        m_canvasId = canvas->GetId();
    }
    return 1;
}

// The state number is the picture's frame: 0 normal, 1 hovered, 2 pressed, 3 disabled.
void CEngineButton::SetState(int state) {
    if (CPictureResource* picture = Picture()) {
        picture->SetFrame(state);
        picture->UpdateResourceObject();
    }
}

void CEngineButton::SetSounds(const CScriptValue& press, const CScriptValue& hover, const CScriptValue& leave) {
    m_pressSound = press;
    m_hoverSound = hover;
    m_leaveSound = leave;
}

// Returns 1 on every path, including a null message.
int CEngineButton::OnEvent(EngineMessage* message) {
    if (!message) return 1;
    const auto* record = static_cast<const MouseEventRecord*>(message->data);
    switch (message->code) {
        case 2: PlaySoundValue(m_hoverSound); SetState(1); break;
        case 3: PlaySoundValue(m_leaveSound); SetState(0); break;
        case 4: PlaySoundValue(m_pressSound); SetState(2); break;
        // After a release the pointer is still on the button, so it goes back to the hovered
        // frame, not the normal one.
        case 5: SetState(1); break;
        case 10:
            if (record) MoveTo(record->x, record->y);
            break;
        // A key press doesn't pass through event 4, so the press sound is played here before the
        // click is sent.
        case 22:
            if (!IsHotKeyPress(*message, m_hotKey)) break;
            PlaySoundValue(m_pressSound);
            DispatchMessageRecord(&m_click, 0);
            break;
        case 8: DispatchMessageRecord(&m_click, 0); break;
        case 69: SetState(3); break;
        case 70: SetState(0); break;
        default: break;
    }
    return 1;
}

// ---- CTextButton ------------------------------------------------------------------------------

int CTextButton::CreateWithImages(const char* normal, const char* hover, const char* pressed,
                                  const char* disabled, int clickCode, void* clickData, DWORD clickTarget) {
    const char* names[4] = {normal, hover, pressed, disabled};
    // Missing names become empty strings, so m_images can be used later without null checks.
    for (int i = 0; i < 4; ++i) m_images[i] = names[i] ? names[i] : "";
    const int made = CEngineButton::Create(m_images[0].c_str(), clickCode, clickData, clickTarget);
    m_sequence = NewSequenceId();
    return made;
}

// Each state has an image of its own here, so the state picks what to load and the picture's frame
// is left to the animation. The frame is saved before Load and set again after it, so the
// animation goes on from where it was. States outside 0 to 2 use the disabled image.
void CTextButton::SetState(int state) {
    CPictureResource* picture = Picture();
    if (!picture) return;
    m_state = state;
    const int kept = picture->GetFrame();
    ImageRef ref{};
    GetImageFrame(&ref, m_images[state >= 0 && state <= 2 ? state : 3].c_str(), 0);
    picture->Load(ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, 0, kNoColor);
    picture->SetFrame(kept);
    picture->UpdateResourceObject();
}

// All four names are replaced together; a null clears that state's image and doesn't keep the old
// one.
void CTextButton::SetStateImages(const char* normal, const char* hover, const char* pressed, const char* disabled) {
    const char* names[4] = {normal, hover, pressed, disabled};
    for (int i = 0; i < 4; ++i) m_images[i] = names[i] ? names[i] : "";
    SetState(m_state);  // the state shown before stays shown, with its new image
}

// An index outside 0 to 2 changes the disabled image, the same mapping that SetState uses.
void CTextButton::SetStateImage(int index, const char* name) {
    m_images[index >= 0 && index <= 2 ? index : 3] = name ? name : "";
    SetState(m_state);
}

void CTextButton::Show() {
    if (CPictureResource* picture = Picture()) {
        // One endless animation at a time: a second Show must not pile up another.
        if (m_system) m_system->CancelSequence(m_sequence, 3, 1);
        ApplyAnimate(picture, 0, -1, 0, m_sequence, 0, nullptr, 0);
    }
    CEngineButton::Show();
}

// Stops the animation that Show started under the same sequence id, so it doesn't run on for a
// hidden button.
void CTextButton::Hide() {
    CancelSequence(m_sequence, 3, 1);
    CEngineButton::Hide();
}

// ---- CAdvancedButton --------------------------------------------------------------------------

void CAdvancedButton::OnCreate() {
    for (int slot : {2, 3, 4, 5, 8, 22}) SetEventHandler(slot, slot, nullptr);
}

void CAdvancedButton::Destroy() {
    if (m_system && Entity()) m_system->DestroyEntity(Entity()->GetId());
}

// Builds the button on a single canvas that is also its entity. Only the click code is set,
// leaving the click's data and target as they are; CreatePopup sets all three. Returns 0 if the
// canvas can't be made.
int CAdvancedButton::Create(int clickCode, int x, int y, int width, int height, int visible) {
    CCanvasResource* canvas = CreateNamedCanvas(kControlLayer, x, y, width, height, kNoColor, "高级按钮");
    if (!canvas) return 0;
    canvas->SetBackColor(m_background);
    visible ? canvas->Show() : canvas->Hide();
    // Binding comes before SetNormalLook, which reaches the canvas through Canvas() and would
    // otherwise find none.
    BindEntity(canvas);
    SetNormalLook();
    m_click.code = clickCode;
    return 1;
}

int CAdvancedButton::CreatePopup(DWORD clickTarget, int clickCode, void* clickData, int x, int y, int width,
                                 int height, int visible) {
    CCanvasResource* canvas = CreateNamedCanvas(kControlLayer, x, y, width, height, kNoColor, "");
    if (!canvas) return 0;
    visible ? canvas->Show() : canvas->Hide();
    BindEntity(canvas);
    SetNormalLook();
    m_click = EngineMessage{clickCode, clickData, clickTarget};
    // From here on OnEvent sends messages through OnPopupEvent, which can close the popup after a
    // click.
    m_popup = true;
    return 1;
}

void CAdvancedButton::SetNormalLook() { SetOpacity(0.8); }

void CAdvancedButton::SetOpacity(double opacity) {
    if (CCanvasResource* canvas = Canvas()) {
        canvas->SetAlpha(opacity);
        canvas->UpdateResourceObject();
    }
}

// Stores the text and works out where it is drawn. Without a canvas or drawing service the text is
// still kept, at the earlier position. A null text counts as empty.
void CAdvancedButton::SetText(const char* text, int marginX, int marginY, int redraw, int size) {
    const std::string source = text ? text : "";
    m_text.assign(source, 0, GbkPrefixLength(source.data(), source.size(), 255));
    CCanvasResource* canvas = Canvas();
    IEngineDrawing* drawing = GetEngineDrawing();
    if (canvas && drawing) {
        CanvasRecord* record = canvas->Record();
        // The fitting takes a writable buffer, so it gets a copy.
        std::string buffer = m_text;  // may be shortened in place
        const std::uint64_t at = drawing->FitTextInBox(record->width, record->height, &buffer[0], &record->style,
                                                       marginX, marginY, size);
        // Assigning through c_str() drops whatever follows the first terminator, so m_text has the
        // shortened length.
        m_text = buffer.c_str();
        // The position comes back packed, x in the low 32 bits and y in the high ones:
        // 0x0000000500000003 means x 3 and y 5. The signed casts let negative positions through.
        m_textX = static_cast<std::int32_t>(at & 0xFFFFFFFFu);
        m_textY = static_cast<std::int32_t>(at >> 32);
    }
    if (redraw) Redraw();
}

// Fill modes 2 (colour) and 3 (image) exclude each other, so the later of SetFillColor and
// SetImage decides what Redraw paints.
void CAdvancedButton::SetFillColor(COLORREF color, int redraw) {
    m_fill = color;
    m_fillMode = 2;
    if (redraw) Redraw();
}

void CAdvancedButton::SetBorderColor(COLORREF color, int redraw) {
    m_border = color;
    if (redraw) Redraw();
}

void CAdvancedButton::SetImage(const ImageRef& image, double angle, double opacity, int redraw) {
    m_image = image;
    m_imageAngle = angle;
    m_imageOpacity = opacity;
    m_fillMode = 3;
    if (redraw) Redraw();
}

void CAdvancedButton::SetSounds(DWORD press, DWORD hover, DWORD leave) {
    m_pressSound = press;
    m_hoverSound = hover;
    m_leaveSound = leave;
}

// Paints from the background up: fill or image, then border, then text, so that later steps aren't
// covered by earlier ones. The opacity is derived again from the state, since a redraw may come at
// any point of a press or hover.
void CAdvancedButton::Redraw() {
    CCanvasResource* canvas = Canvas();
    if (!canvas) return;
    canvas->SetBackColor(m_background);
    canvas->Clear();
    if (m_fillMode == 2) canvas->SetBaseColor(m_fill);
    if (m_fillMode == 3) canvas->DrawImage(0, 0, m_image, 0, 0, m_imageAngle, m_imageOpacity, kNoColor);
    if (m_border != kNoColor) canvas->DrawBorder(m_border);
    double opacity = 0.8;
    // A hidden canvas can't be hovered or pressed, so the state falls back to normal, and the
    // opacity just tells whether the button can be clicked.
    if (!canvas->IsVisible()) {
        m_state = kNormal;
        opacity = m_control && m_control->IsClickable() ? 0.8 : 0.3;
    } else if (m_state & kPressed) {
        opacity = 0.3;
    } else if (m_state & kHover) {
        opacity = 1.0;
    }
    canvas->SetAlpha(opacity);
    canvas->DrawText(m_textX, m_textY, m_text.c_str());
    canvas->UpdateResourceObject();
}

void CAdvancedButton::Click() { DispatchMessageRecord(&m_click, 0); }

// The popup's handler runs the ordinary one first and then adds its own step.
int CAdvancedButton::OnEvent(EngineMessage* message) {
    return m_popup ? OnPopupEvent(message) : OnAdvancedButtonEvent(message);
}

// Keeps m_state and the opacity in step: 0.8 normal, 1.0 hovered, 0.3 pressed or disabled. Returns
// 1, except for the copy events 72, 73, 75 and 76, which return 0.
int CAdvancedButton::OnAdvancedButtonEvent(EngineMessage* message) {
    if (!message) return 1;
    const auto* record = static_cast<const MouseEventRecord*>(message->data);
    switch (message->code) {
        case 2:
            // Hover and normal replace each other, while the pressed bit is left alone and can be
            // set beside either.
            m_state = (m_state | kHover) & ~kNormal;
            PlaySoundId(m_hoverSound);
            SetOpacity(1.0);
            break;
        case 3:
            m_state = (m_state | kNormal) & ~kHover;
            PlaySoundId(m_leaveSound);
            SetOpacity(0.8);
            break;
        case 4:
            m_state |= kPressed;
            PlaySoundId(m_pressSound);
            SetOpacity(0.3);
            break;
        case 5:
            // The pointer is still over the button: it stays hovered after the release.
            m_state &= ~kPressed;
            SetOpacity(1.0);
            break;
        case 10:
            if (record) MoveTo(record->x, record->y);
            break;
        case 14: Redraw(); break;
        case 22:
            if (!IsHotKeyPress(*message, m_hotKey)) break;
            // The keyboard route skips event 4, so the press sound is played here.
            PlaySoundId(m_pressSound);
            Click();
            break;
        case 8: Click(); break;
        // Disabling borrows the pressed bit, so a later Redraw of the visible button keeps the
        // dimmed look until event 70 clears it.
        case 69:
            m_state |= kPressed;
            SetOpacity(0.3);
            break;
        case 70:
            m_state &= ~kPressed;
            SetOpacity(0.8);
            break;
        case 71:
            if (message->data) {
                const char* text = static_cast<const char*>(message->data);
                // Reads at most 255 bytes, so a longer or unterminated text is cut before SetText
                // sees it.
                SetText(std::string(text, strnlen(text, 255)).c_str(), 0, 0, 1, 0);
            }
            break;
        // The copies leave the data to its sender.
        case 72: CopyStateOut(message->data); return 0;
        case 73: CopyStateIn(message->data); return 0;
        case 75: CopyUserDataOut(message->data); return 0;
        case 76: CopyUserDataIn(message->data); return 0;
        default: break;
    }
    return 1;
}

namespace {
// The sender must fill in the size field before sending, even for a record that is only to be
// written to. Null data and a wrong size are both logged and give null, and the caller then leaves
// everything unchanged.
template <typename Record>
Record* SizedRecord(void* data) {
    auto* record = static_cast<Record*>(data);
    if (record && record->size == sizeof(Record)) return record;
    WriteGameLog("%s", "advanced button: the message data is not the record its event takes");
    return nullptr;
}
}  // namespace

// One list serves both directions, so a field added here is both saved and restored. The text and
// the size are left to the callers, because they aren't plain assignments. The click's data is not
// part of the record.
void CAdvancedButton::ExchangeState(AdvancedButtonState& record, bool toRecord) {
    // Generic parameters let the one lambda copy fields of different types.
    auto copy = [toRecord](auto& field, auto& own) {
        if (toRecord) field = own;
        else own = field;
    };
    copy(record.fillMode, m_fillMode);
    copy(record.textX, m_textX);
    copy(record.textY, m_textY);
    copy(record.background, m_background);
    copy(record.fill, m_fill);
    copy(record.border, m_border);
    copy(record.imageId, m_image.imageId);
    copy(record.imageX, m_image.sourceX);
    copy(record.imageY, m_image.sourceY);
    copy(record.imageWidth, m_image.width);
    copy(record.imageHeight, m_image.height);
    copy(record.imageOpacity, m_imageOpacity);
    copy(record.imageAngle, m_imageAngle);
    copy(record.stateFlags, m_state);
    copy(record.hotKey, m_hotKey);
    copy(record.clickCode, m_click.code);
    copy(record.clickTarget, m_click.target);
    copy(record.pressSound, m_pressSound);
    copy(record.hoverSound, m_hoverSound);
    copy(record.leaveSound, m_leaveSound);
}

bool CAdvancedButton::CopyStateOut(void* data) {
    AdvancedButtonState* out = SizedRecord<AdvancedButtonState>(data);
    if (!out) return false;
    *out = AdvancedButtonState{};
    // The line above has just overwritten the whole record, so the size is set again.
    out->size = sizeof *out;
    ExchangeState(*out, true);
    // Copies at most one byte less than the array holds; the record was cleared before, so the
    // text stays terminated.
    std::memcpy(out->text, m_text.c_str(), std::min(m_text.size(), sizeof out->text - 1));
    return true;
}

// Takes over the fields without drawing; the new look appears at the next Redraw, for instance
// through event 14.
bool CAdvancedButton::CopyStateIn(const void* data) {
    const AdvancedButtonState* in = SizedRecord<AdvancedButtonState>(const_cast<void*>(data));
    if (!in) return false;
    // ExchangeState takes a reference it could write to, so it works on a copy and the sender's
    // record stays untouched.
    AdvancedButtonState record = *in;
    ExchangeState(record, false);
    // The length is bounded by the array, so a text without a terminator is not read past its end.
    m_text.assign(in->text, strnlen(in->text, sizeof in->text - 1));
    // Pictures are drawn by id: the pixels are looked up again when the image is drawn. The
    // click's data stays the button's own.
    m_image.pixels = nullptr;
    // Keeps just the three known state bits from the record.
    m_state &= kHover | kNormal | kPressed;
    return true;
}

// m_userData must fit in the record's byte array; CopyUserDataIn keeps to this by refusing longer
// data. Bytes beyond the length are zeroed, so nothing from the sender's buffer remains there.
bool CAdvancedButton::CopyUserDataOut(void* data) const {
    AdvancedButtonUserData* out = SizedRecord<AdvancedButtonUserData>(data);
    if (!out) return false;
    out->length = static_cast<DWORD>(m_userData.size());
    std::memset(out->bytes, 0, sizeof out->bytes);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!m_userData.empty()) std::memcpy(out->bytes, m_userData.data(), m_userData.size());
    return true;
}

bool CAdvancedButton::CopyUserDataIn(const void* data) {
    const AdvancedButtonUserData* in = SizedRecord<AdvancedButtonUserData>(const_cast<void*>(data));
    if (!in) return false;
    // The check comes before the assign, so a length that is too large leaves the stored data as
    // it was and reads nothing beyond the array.
    if (in->length > sizeof in->bytes) {
        WriteGameLog("advanced button: %u bytes of user data are more than a record holds", static_cast<unsigned>(in->length));
        return false;
    }
    m_userData.assign(in->bytes, in->bytes + in->length);
    return true;
}

int CAdvancedButton::OnPopupEvent(EngineMessage* message) {
    // The code is read before the handler runs, and a null message counts as code 0, which closes
    // nothing.
    const int code = message ? message->code : 0;
    const int result = OnAdvancedButtonEvent(message);
    // Looked up after the click was sent, since its receiver may already have removed the entity;
    // a null then skips the closing.
    CResourceObject* own = Entity();
    if (code == 8 && m_closesPopup && own && m_system) {
        // The popup, and with it this button, is freed after the running handler (the entity
        // system's dead list).
        CResourceObject* popup = own->GetParent();
        // A button without a parent is itself what gets closed.
        m_system->DestroyEntity(popup ? popup->GetId() : own->GetId());
    }
    return result;
}

// ---- BUTTONFRAME ------------------------------------------------------------------------------

CControlRecord* BUTTONFRAME::GetButton(int n) {
    if (n < 0 || n >= GetButtonCount()) {
        WriteGameLog("%s", "BUTTONFRAME::GetButton错误,一个越界的请求");
        return nullptr;
    }
    Entry& entry = m_entries[static_cast<std::size_t>(n)];
    entry.record = entry.controlId && m_system ? m_system->FindControl(entry.controlId) : nullptr;
    if (!entry.record) MakeButton(n);
    // Indexed again, not through entry, so the result is right even if MakeButton has moved the
    // entries. It is null if no button could be made.
    return m_entries[static_cast<std::size_t>(n)].record;
}
