/*
 * Runs the ticket exchange from the activity button to the submitted record. CExchangeActivity
 * keeps the control ids of two panels and routes game event codes to them; the exchange panel
 * draws one page of prizes from its stored info record and ticket count, and a click on a prize
 * leads to the entry window. SubmitEntry, called back from that window, builds the record, starts
 * a timed wait and hands the bytes to a service callback. Panels must have their canvas before
 * buttons can be attached, and callbacks in the services structure are tested before use because
 * they may be empty.
 */
#include "game/scene/ExchangeActivity.h"

#include <string>

#include "engine/base/EngineFiles.h"
#include "engine/base/EngineLog.h"
#include "engine/core/MouseControl.h"
#include "engine/text/TextRenderer.h"

using namespace lc;

namespace {

constexpr int kPanelWidth = 578;
constexpr int kPanelHeight = 454;
constexpr int kResultHeight = 399;
// Half of kPanelWidth. Subtracting it turns a canvas x into an offset from the panel's centre, so
// the two constants must change together.
constexpr int kPanelHalfWidth = 289;
// For the buttons that HideAll and Draw leave to the panel's own Hide and Show. Prize pictures and
// exchange buttons use kFollowPlace instead, because only one page of them may be visible at a
// time.
constexpr DWORD kFollowAll = 0x1C06F;
constexpr DWORD kFollowPlace = 0x18023;  // position and z-order, not visibility
constexpr int kOffScreen = -100000;
constexpr int kPressSound = 29010;
constexpr int kHoverSound = 29011;
constexpr COLORREF kTextGrey = 0x666666;
// A COLORREF holds blue, green, red from high to low byte, so this is red 255, green 109, blue 0:
// an orange.
constexpr COLORREF kTicketColour = 0x6DFF;
constexpr int kSubmitWaitMs = 10000;
const char kFont[] = "宋体";
const char kPackFolder[] = "skins\\Common";
const char kPackPath[] = "skins\\Common\\ExchangeAct.rqr";

template <typename T>
T* OwnerOf(CEntitySystem* system, DWORD controlId) {
    // Panels and buttons are held as ids and looked up at each use. The result is null for id 0,
    // for an id the system does not find and for an owner of another type, so callers test it.
    CControlRecord* control = system && controlId ? system->FindControl(controlId) : nullptr;
    return control ? dynamic_cast<T*>(control->owner) : nullptr;
}

// A panel's canvas on the control layer, off screen, bound to the panel and dragged by it.
CCanvasResource* MakePanelCanvas(CEngineControl& panel, int height, int z) {
    CCanvasResource* canvas = panel.CreateCanvas(kControlLayer, kOffScreen, kOffScreen, kPanelWidth, height,
                                                 kEngineNoColor);
    if (!canvas) return nullptr;
    panel.BindEntity(canvas);
    // Event 10 is the code that both OnEvent methods pass on to DragPanel.
    panel.SetEventHandler(10, 10, nullptr);
    panel.SetZOrder(z);
    return canvas;
}

// A button of a panel on one of the activity's images, placed relative to the panel's centre and
// linked to it. The button's control id (0 when it could not be made).
DWORD MakePanelButton(CEngineControl& panel, const char* image, int code, int dx, int dy, int z, DWORD links) {
    CEntitySystem* system = panel.GetSystem();
    // The canvas is the parent, so MakePanelCanvas has to succeed before any button is made.
    CResourceObject* parent = panel.Entity();
    if (!system || !parent) return 0;
    auto* button = CreateEngineObject(*system, new CEngineButton());
    if (!button->Create(image, code, nullptr, 0)) {
        WriteGameLog("兑换活动: 按钮图片%s不存在", image);
        return button->GetControlId();
    }
    button->SetSounds(CScriptValue(static_cast<std::int32_t>(kPressSound), 0),
                      CScriptValue(static_cast<std::int32_t>(kHoverSound), 0), CScriptValue());
    button->SetDrawFlags(4);
    button->SetZOrder(z);
    // Offsets are taken from the parent's present position, so the layout also holds off screen:
    // with the panel at x -100000, a dx of 278 puts the button at -99722. The link made next lets
    // it follow the panel from there.
    button->MoveTo(parent->GetX() + dx, parent->GetY() + dy);
    panel.AttachChild(parent, button->Entity(), links);
    return button->GetControlId();
}

// Slot 10: a drag moves the panel while it is shown and no Apply runs on it.
void DragPanel(CEngineControl& panel, const EngineMessage& message) {
    const auto* record = static_cast<const MouseEventRecord*>(message.data);
    CResourceObject* canvas = panel.Entity();
    if (!record || !canvas || !panel.IsVisible() || !panel.GetSystem()) return;
    if (panel.GetSystem()->HasApplyOn(canvas->GetId())) return;
    panel.MoveBy(record->dx, record->dy);
}

// The panel's position is its centre, so half the screen size centres it whatever its height.
void MoveToScreenCentre(CEngineControl& panel) { panel.MoveTo(panel.GetScreenWidth() / 2, panel.GetScreenHeight() / 2); }

void DrawImageAtOrigin(CEngineControl& panel, CCanvasResource& canvas, const char* name) {
    ImageRef ref{};
    panel.GetImageFrame(&ref, name, 0);
    canvas.DrawImage(0, 0, ref, 0, 0, 0.0, 1.0, kEngineNoColor);
}

}  // namespace

// ---- CExchangeActPanel -----------------------------------------------------------------------

CExchangeActPanel::CExchangeActPanel(const ExchangeServices& services) : m_services(services) {
    // Done in the constructor so that the pack is loaded before OnCreate asks for its images by
    // name.
    SetResourceFolder(kPackFolder);
    LoadPack(MakeProgramPath(kPackPath).c_str(), 1, nullptr);
}

CExchangeActPanel::~CExchangeActPanel() = default;

// Builds the controls once and leaves them hidden. Without a canvas it stops at once; the stored
// ids then stay 0 and Draw returns before painting anything.
void CExchangeActPanel::OnCreate() {
    CCanvasResource* canvas = MakePanelCanvas(*this, kPanelHeight, 110010);
    if (!canvas) return;
    m_closeButton = MakePanelButton(*this, "btnClose", EXCHANGE_EV_CLOSE, 278, -216, 110011, kFollowAll);
    for (int i = 0; i < kPrizePages; ++i) {
        const std::string image = "btnPage" + std::to_string(i);
        // The page number travels in the event code: page 2 sends 210054 and its button sits at x
        // -154 + 40 = -114.
        m_pageButtons[i] = MakePanelButton(*this, image.c_str(), EXCHANGE_EV_PAGE + i, -154 + 20 * i, 173, 110011,
                                           kFollowAll);
    }
    for (int j = 0; j < kPrizeCount; ++j) {
        const CanvasPoint cell = PrizeCellOrigin(j);
        // The y offset is also from the centre: half of 454 is 227, so cell.y - 103 lies 124 below
        // the cell's origin on the canvas, and the picture's cell.y - 173 lies 54 below it.
        m_exchangeButtons[j] = MakePanelButton(*this, "btnExchange", EXCHANGE_EV_PRIZE + j, cell.x - kPanelHalfWidth,
                                               cell.y - 103, 110011, kFollowPlace);
        ImageRef ref{};
        const std::string image = "bitPrizePic" + std::to_string(j);
        GetImageFrame(&ref, image.c_str(), 0);
        CPictureResource* picture =
            CreatePicture(kControlLayer, canvas->GetX() + cell.x - kPanelHalfWidth, canvas->GetY() + cell.y - 173,
                          ref.imageId, ref.sourceX, ref.sourceY, ref.width, ref.height, 0, "", kEngineNoColor);
        if (!picture) {
            WriteGameLog("兑换活动: 奖品图片%s不存在", image.c_str());
            // The prize keeps picture id 0 but still has its exchange button, which was made
            // above.
            continue;
        }
        // Stacking runs from the canvas at 110010 over the buttons at 110011 to the pictures at
        // 110012.
        picture->SetZOrder(110012);
        AttachChild(canvas, picture, kFollowPlace);
        m_prizePictures[j] = picture->GetId();
    }
    // Moved only after everything is attached, so that the links carry the children along from the
    // off-screen position.
    MoveToScreenCentre(*this);
    HideAll();
}

int CExchangeActPanel::OnEvent(EngineMessage* message) {
    if (!message) return 1;
    const int code = message->code;
    if (code == 10) {
        DragPanel(*this, *message);
    } else if (code == EXCHANGE_EV_CLOSE) {
        HideAll();
    } else if (code >= EXCHANGE_EV_PAGE && code < EXCHANGE_EV_PAGE + kPrizePages) {
        // The page is stored even while the panel is hidden; Refresh then draws nothing.
        m_page = code - EXCHANGE_EV_PAGE;
        Refresh();
    } else if (code >= EXCHANGE_EV_PRIZE && code < EXCHANGE_EV_PRIZE + kPrizeCount) {
        OnPrizeClicked(code - EXCHANGE_EV_PRIZE);
    }
    return 1;
}

void CExchangeActPanel::SetInfo(const ExchangeInfo* info) {
    if (info) m_info = *info;
}

// Reads into a local record first, so a body that is refused leaves both the shown data and the
// received flag as they were, and the next opening queries again.
void CExchangeActPanel::TakeInfo(const void* body, std::size_t size) {
    ExchangeInfo info;
    std::string error;
    if (!ReadExchangeInfo(body, size, info, &error)) {
        WriteGameLog("兑换活动: %s", error.c_str());
        return;
    }
    m_infoReceived = 1;
    SetInfo(&info);
    Refresh();
}

CEngineButton* CExchangeActPanel::ButtonOf(DWORD controlId) const { return OwnerOf<CEngineButton>(m_system, controlId); }

CEngineButton* CExchangeActPanel::PageButton(int i) const {
    return i >= 0 && i < kPrizePages ? ButtonOf(m_pageButtons[i]) : nullptr;
}

CEngineButton* CExchangeActPanel::ExchangeButton(int j) const {
    return IsPrizeIndex(j) ? ButtonOf(m_exchangeButtons[j]) : nullptr;
}

CResourceObject* CExchangeActPanel::PrizePicture(int j) const {
    return IsPrizeIndex(j) && m_system ? m_system->FindObject(m_prizePictures[j]) : nullptr;
}

// Goes through the prizes of all pages, not just the current one, because m_page may already name
// the new page when a redraw starts. The pictures and exchange buttons need their own Hide since
// their links do not pass on visibility.
void CExchangeActPanel::HideAll() {
    for (int j = 0; j < kPrizeCount; ++j) {
        if (CResourceObject* picture = PrizePicture(j)) {
            picture->Hide();
            picture->UpdateResourceObject();
        }
        if (CEngineButton* button = ExchangeButton(j)) button->Hide();
    }
    Hide();
}

void CExchangeActPanel::Refresh() {
    // Draw ends by showing the panel, so without this test a notification would pop up a closed
    // one.
    if (IsVisible()) Draw(0);
}

// Hides everything, repaints the canvas, shows the panel and then only the prizes of the current
// page. A nonzero centre also moves it to the middle of the screen.
void CExchangeActPanel::Draw(int centre) {
    HideAll();
    CCanvasResource* canvas = Canvas();
    if (!canvas) return;
    canvas->Clear();
    DrawImageAtOrigin(*this, *canvas, "picExchangeAct");
    canvas->SetFont(13, 400, kFont);
    canvas->SetTextColor(kTextGrey);
    // SetPage stores any number, so a page out of range is drawn as the first one. The local value
    // is used throughout; m_page itself stays unchanged.
    const int page = m_page >= 0 && m_page < kPrizePages ? m_page : 0;
    for (int cell = 0; cell < kPrizeCellsPerPage; ++cell) {
        CanvasPoint at{};
        if (PrizeNamePoint(page, cell, at)) canvas->DrawText(at.x, at.y, PrizeAt(page * kPrizeCellsPerPage + cell).pageName);
    }
    // The first line starts 26 further right than the rest, an indent of two characters at size
    // 13. The lines are 24 apart.
    canvas->DrawText(366, 124, "在zez进行游戏的玩家，每局");
    canvas->DrawText(340, 148, "结束后都能获得若干兑换券，玩的越");
    canvas->DrawText(340, 172, "大，单局获得的兑换券越多。活动结");
    canvas->DrawText(340, 196, "束后，剩余的兑换券将以每张50两自");
    canvas->DrawText(340, 220, "动兑换成银子发放到游戏。");
    canvas->SetFont(12, 400, kFont);
    // Winner lines start at y 311 and step by 24, so the third is at 359. They pass through
    // PlainTextMarkup, unlike the fixed texts above.
    const std::vector<std::string> winners = WinnerLines(m_info);
    for (std::size_t i = 0; i < winners.size(); ++i)
        canvas->DrawText(336, 311 + 24 * static_cast<int>(i), PlainTextMarkup(winners[i]).c_str());
    canvas->SetTextColor(kTicketColour);
    canvas->SetFont(16, 400, kFont);
    // The count is -1 until SetTickets is called, and that value goes to TicketCountText as it is.
    canvas->DrawText(100, 420, TicketCountText(m_tickets).c_str());
    Show();
    // Page changes and new info redraw with 0, which keeps the place the player dragged the panel
    // to.
    if (centre) MoveToScreenCentre(*this);
    canvas->UpdateResourceObject();
    for (int cell = 0; cell < kPrizeCellsPerPage; ++cell) {
        const int index = page * kPrizeCellsPerPage + cell;
        // Cells are numbered across pages, so cell 1 of page 2 is prize 9 with four cells a page.
        // The last page may have more cells than prizes left.
        if (!IsPrizeIndex(index)) break;
        if (CResourceObject* picture = PrizePicture(index)) {
            picture->Show();
            picture->UpdateResourceObject();
        }
        if (CEngineButton* button = ExchangeButton(index)) {
            button->Show();
            // Only a prize whose flag in the info record is 0 can be clicked.
            button->SetEnabled(m_info.PrizeFlag(index) == 0);
        }
    }
    for (int i = 0; i < kPrizePages; ++i)
        if (CEngineButton* button = PageButton(i)) button->SetEnabled(i != page);
}

void CExchangeActPanel::ShowBox(const char* text, int option1, int option2) const {
    if (!m_services.showCountdownBox) return;
    CountdownBox box;
    box.text = text;
    box.seconds = 10;
    box.button1 = "确定";
    box.button2 = "取消";
    box.style = 1;
    box.option1 = option1;
    box.option2 = option2;
    box.option3 = 1;
    box.option4 = 0;
    m_services.showCountdownBox(box);
}

void CExchangeActPanel::OnPrizeClicked(int index) {
    // Both refusals return before HideAll, so the panel stays open behind the message box.
    switch (DecidePrizeClick(index, m_tickets)) {
        case PrizeClick::Refused:
            ShowBox("对不起，兑换失败！", -10, 0);
            return;
        case PrizeClick::NotEnoughTickets:
            ShowBox("兑换券不够！", -20, -60);
            return;
        case PrizeClick::OpenEntry:
            break;
    }
    // Made at the first accepted click and then reused. The callback captures this, which holds
    // because the panel owns the popup. The factory may return null, hence the second test.
    if (!m_entryPopup) {
        m_entryPopup = MakeExchangeEntryPopup(
            m_services, [this](int prize, const TicketEntryTexts& texts) { return SubmitEntry(prize, texts); });
    }
    if (m_entryPopup) {
        // Set before Open, so the window has its prize by the time it is created or shown.
        m_entryPopup->SetPrize(index);
        m_entryPopup->Open();
    }
    // The panel gives way to the entry window; OpenOrClose will not bring it back while that
    // window is shown.
    HideAll();
}

// The result tells the entry window whether to close: a wrong phone number returns false, so the
// player can correct it there.
bool CExchangeActPanel::SubmitEntry(int prize, const TicketEntryTexts& texts) {
    if (!IsValidPhoneNumber(texts.phone)) {
        ShowBox("你输入的手机号码有误，请重新输入！", -10, 0);
        return false;
    }
    ExchangeEntry entry;
    // Without an identity callback the entry keeps the default values of these fields.
    if (m_services.identity) {
        const ExchangeIdentity who = m_services.identity();
        entry.userId = who.userId;
        entry.roomId = who.roomId;
        entry.tableNumber = who.tableNumber;
        entry.chair = who.chair;
        entry.userName = who.userName;
    }
    entry.prize = prize;
    entry.phone = texts.phone;
    entry.second = texts.second;
    entry.third = texts.third;
    const auto record = BuildExchangeRecord(entry);
    if (IsPrizeIndex(prize)) {
        // The wait is started before the record is sent. If it runs out, its event reaches
        // OnGameEvent, which switches the status text off again.
        ApplyWait(kSubmitWaitMs, EXCHANGE_EV_SUBMIT_TIMEOUT, nullptr, 0, 0);
        if (m_services.showStatusText) m_services.showStatusText(kExchangeSubmitStatus, 1);
        // The record is a local, so the pointer is good only during this call.
        if (m_services.submitExchange) m_services.submitExchange(record.data(), record.size());
    }
    return true;
}

// ---- CExchangeResultPanel --------------------------------------------------------------------

void CExchangeResultPanel::OnCreate() {
    // Its z-order of 110000 puts this panel below the exchange panel and its controls, which start
    // at 110010.
    if (!MakePanelCanvas(*this, kResultHeight, 110000)) return;
    m_closeButton = MakePanelButton(*this, "btnClose", EXCHANGE_EV_RESULT_CLOSE, 278, -190, 110001, kFollowAll);
    // Shares its event code with the close button, so both just hide the panel.
    m_sureButton = MakePanelButton(*this, "btnSure", EXCHANGE_EV_RESULT_CLOSE, -78, 150, 110001, kFollowAll);
    m_continueButton = MakePanelButton(*this, "btnContinueChange", EXCHANGE_EV_CONTINUE, 78, 150, 110001, kFollowAll);
    MoveToScreenCentre(*this);
    Hide();
}

// The continue button's code is not handled here, because it also concerns the exchange panel;
// OnGameEvent deals with it.
int CExchangeResultPanel::OnEvent(EngineMessage* message) {
    if (!message) return 1;
    if (message->code == 10) DragPanel(*this, *message);
    else if (message->code == EXCHANGE_EV_RESULT_CLOSE) Hide();
    return 1;
}

// Leaves the panel hidden with the picture painted, so a caller can add text before showing it. It
// reports no failure, which is why callers test the canvas themselves.
void CExchangeResultPanel::ShowPicture(const char* name) {
    Hide();
    CCanvasResource* canvas = Canvas();
    if (!canvas) return;
    canvas->Clear();
    DrawImageAtOrigin(*this, *canvas, name);
}

void CExchangeResultPanel::ShowSuccess() {
    ShowPicture("picExchangeSucceed");
    if (!Canvas()) return;
    Show();
    MoveToScreenCentre(*this);
}

void CExchangeResultPanel::ShowFailure(int code) {
    ShowPicture("picExchangeFailed");
    CCanvasResource* canvas = Canvas();
    if (!canvas) return;
    canvas->SetFont(20, 400, kFont);
    canvas->SetTextColor(kTextGrey);
    // Drawn after ShowPicture, which clears the canvas and would wipe earlier text.
    canvas->DrawText(122, 240, ExchangeFailureText(code));
    Show();
    MoveToScreenCentre(*this);
}

// ---- CExchangeActivity -----------------------------------------------------------------------

void CExchangeActivity::Create(CEntitySystem& system, const ExchangeServices& services) {
    // The system is kept by pointer and must outlive this object. The services are copied, so
    // callbacks the caller sets afterwards are not seen here.
    m_system = &system;
    m_services = services;
    m_panel = CreateEngineObject(system, new CExchangeActPanel(services))->GetControlId();
    m_resultPanel = CreateEngineObject(system, new CExchangeResultPanel())->GetControlId();
}

CExchangeActPanel* CExchangeActivity::Panel() const { return OwnerOf<CExchangeActPanel>(m_system, m_panel); }

CExchangeResultPanel* CExchangeActivity::ResultPanel() const {
    return OwnerOf<CExchangeResultPanel>(m_system, m_resultPanel);
}

void CExchangeActivity::OpenOrClose() {
    CExchangeActPanel* panel = Panel();
    if (!panel) return;
    // The answer comes later through TakeInfo, so the panel opens at once with what it has and is
    // redrawn then. Each press before that sends another query.
    if (!panel->IsInfoReceived() && m_services.queryExchangeInfo) m_services.queryExchangeInfo();
    if (panel->EntryPopup() && panel->EntryPopup()->IsShown()) return;
    if (panel->IsVisible()) {
        panel->HideAll();
    } else {
        // Opening starts on the first page, whatever page was left before.
        panel->SetPage(0);
        panel->Draw(1);
    }
}

bool CExchangeActivity::OnGameEvent(int code) {
    // A false return leaves codes outside 210050 to 210078 to the caller; those within count as
    // handled even when a panel is gone.
    if (code < EXCHANGE_EV_OPEN || code > EXCHANGE_EV_SUBMIT_TIMEOUT) return false;
    EngineMessage message{code, nullptr, 0};
    if (code == EXCHANGE_EV_OPEN) {
        OpenOrClose();
    } else if (code < EXCHANGE_EV_RESULT_CLOSE) {
        // Covers 210051 to 210075: close, pages and prizes, which the panel tells apart itself.
        // The message carries no data.
        if (CExchangeActPanel* panel = Panel()) panel->OnEvent(&message);
    } else if (code == EXCHANGE_EV_RESULT_CLOSE) {
        if (CExchangeResultPanel* result = ResultPanel()) result->OnEvent(&message);
    } else if (code == EXCHANGE_EV_CONTINUE) {
        if (CExchangeResultPanel* result = ResultPanel()) result->Hide();
        // This toggles, so it brings the exchange panel back only when that is hidden, as it is
        // after a click that led to the entry window.
        OpenOrClose();
    } else if (m_services.showStatusText) {
        // Only the submit timeout is left here; 0 takes down the text that SubmitEntry put up with
        // 1.
        m_services.showStatusText(kExchangeSubmitStatus, 0);
    }
    return true;
}
