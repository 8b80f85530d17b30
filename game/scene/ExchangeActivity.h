// The ticket exchange activity on the table scene: the exchange panel (five pages of four
// prizes, the ticket count and the last winners), the result panel, and the activity object
// through which the scene hands them its game events.
// A prize click opens the entry window (Windows: TicketEntryDlg.h), whose submit comes back here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/host/EngineControls.h"
#include "game/scene/ExchangeRules.h"
#include "game/scene/ExchangeServices.h"

// Game event codes of the activity.
enum ExchangeEvent : int {
    EXCHANGE_EV_OPEN = 210050,            // the activity button
    EXCHANGE_EV_CLOSE = 210051,           // the panel's close button
    EXCHANGE_EV_PAGE = 210052,            // page buttons, 210052 to 210056
    EXCHANGE_EV_PRIZE = 210057,           // exchange buttons, 210057 to 210075
    EXCHANGE_EV_RESULT_CLOSE = 210076,    // the result panel's close and sure buttons
    EXCHANGE_EV_CONTINUE = 210077,        // the result panel's continue button
    EXCHANGE_EV_SUBMIT_TIMEOUT = 210078,  // no answer to a submitted exchange
};

constexpr char kExchangeSubmitStatus[] = "正在提交兑换信息，请稍候...";

// The texts of the entry dialog's three edits.
struct TicketEntryTexts {
    std::string phone;
    std::string second;
    std::string third;
};

// The entry window of a prize: created on first use, destroyed by its close button or a submit.
class IExchangeEntryPopup {
public:
    virtual ~IExchangeEntryPopup() = default;
    virtual void SetPrize(int index) = 0;
    // Creates the window when it has none and shows it.
    virtual void Open() = 0;
    virtual bool IsShown() const = 0;
};
// Takes a submitted entry; true when it was taken (the window then closes).
using TicketSubmit = std::function<bool(int prize, const TicketEntryTexts& texts)>;
// The platform's entry window (none where there are no windows).
std::unique_ptr<IExchangeEntryPopup> MakeExchangeEntryPopup(const ExchangeServices& services, TicketSubmit submit);

class CExchangeActPanel : public CEngineControl {
public:
    // Loads the activity's pack "skins\Common\ExchangeAct.rqr" of the program folder.
    explicit CExchangeActPanel(const ExchangeServices& services);
    ~CExchangeActPanel() override;

    void OnCreate() override;
    int OnEvent(EngineMessage* message) override;

    // A null record changes nothing.
    void SetInfo(const lc::ExchangeInfo* info);
    // Notification 401003 (of the own user): the information-received flag is set, the panel
    // takes the record and redraws; a short body changes nothing (a log line).
    void TakeInfo(const void* body, std::size_t size);
    const lc::ExchangeInfo& GetInfo() const { return m_info; }
    void SetTickets(int n) { m_tickets = n; }
    int GetTickets() const { return m_tickets; }
    void SetPage(int n) { m_page = n; }
    int GetPage() const { return m_page; }
    int IsInfoReceived() const { return m_infoReceived; }
    void SetInfoReceived(int on) { m_infoReceived = on; }

    void Draw(int centre);
    void Refresh();
    void HideAll();
    void OnPrizeClicked(int index);
    // The entry dialog's submit: false (with the box shown) for a phone number that is not valid.
    bool SubmitEntry(int prize, const TicketEntryTexts& texts);

    IExchangeEntryPopup* EntryPopup() const { return m_entryPopup.get(); }
    void SetEntryPopup(std::unique_ptr<IExchangeEntryPopup> popup) { m_entryPopup = std::move(popup); }
    CCanvasResource* Canvas() const { return AsKind<CCanvasResource>(Entity()); }
    CEngineButton* CloseButton() const { return ButtonOf(m_closeButton); }
    CEngineButton* PageButton(int i) const;
    CEngineButton* ExchangeButton(int j) const;
    CResourceObject* PrizePicture(int j) const;

private:
    CEngineButton* ButtonOf(DWORD controlId) const;
    void ShowBox(const char* text, int option1, int option2) const;

    lc::ExchangeInfo m_info;
    int m_tickets = -1;
    int m_page = 0;
    DWORD m_closeButton = 0;
    DWORD m_pageButtons[lc::kPrizePages] = {};
    DWORD m_exchangeButtons[lc::kPrizeCount] = {};
    DWORD m_prizePictures[lc::kPrizeCount] = {};
    std::unique_ptr<IExchangeEntryPopup> m_entryPopup;
    int m_infoReceived = 0;
    ExchangeServices m_services;
};

class CExchangeResultPanel : public CEngineControl {
public:
    void OnCreate() override;
    int OnEvent(EngineMessage* message) override;
    void ShowSuccess();
    void ShowFailure(int code);
    // The answer of an exchange: 0 success, else the failure code.
    void ShowResult(int result) { result == 0 ? ShowSuccess() : ShowFailure(result); }

    CCanvasResource* Canvas() const { return AsKind<CCanvasResource>(Entity()); }
    DWORD CloseButtonId() const { return m_closeButton; }
    DWORD SureButtonId() const { return m_sureButton; }
    DWORD ContinueButtonId() const { return m_continueButton; }

private:
    void ShowPicture(const char* name);

    DWORD m_closeButton = 0;
    DWORD m_sureButton = 0;
    DWORD m_continueButton = 0;
};

// The scene's side of the activity: it makes both panels at the scene's start and takes the game
// events 210050 to 210078. The notification handler reaches the panels themselves.
class CExchangeActivity {
public:
    void Create(CEntitySystem& system, const ExchangeServices& services);

    // True when the code is one of the activity's game events.
    bool OnGameEvent(int code);

    CExchangeActPanel* Panel() const;
    CExchangeResultPanel* ResultPanel() const;

private:
    void OpenOrClose();

    CEntitySystem* m_system = nullptr;
    DWORD m_panel = 0;
    DWORD m_resultPanel = 0;
    ExchangeServices m_services;
};
