// CKanPaiAskDlg: the popup that asks the user whether another player may look at the user's
// cards: the requester's portrait and name and the answers "同意" and "拒绝", which go back to the
// owner window (WM_LOOK_ANSWER with a PaneAnswer). One popup per requester is open at a time.
#pragma once

#include <cstdint>

#include "utility/ui/CLinkLabel.h"
#include "utility/ui/CSlidePopupDlg.h"

class CKanPaiAskDlg : public CSlidePopupDlg {
public:
    static const UINT kTemplateId = 148;
    enum : UINT { kPortraitId = 1016, kNameId = 1015, kAgreeId = 1017, kRefuseId = 1018 };

    explicit CKanPaiAskDlg(HWND owner) : m_owner(owner) {}

    // Records the requester; false when a popup for that requester is already open (this one
    // must then not be shown).
    bool SetRequester(std::int32_t userId);
    std::int32_t GetRequester() const { return m_requester; }
    // Whether a popup for the requester is open.
    static bool IsOpenFor(std::int32_t userId);

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

    // Frees a popup whose Show failed.
    void Abandon() {
        PostNcDestroy();
    }

    // The click on an answer: the popup sinks at once and the owner gets the answer.
    void Answer(bool agree);

protected:
    ~CKanPaiAskDlg() override;

private:
    void LoadRequesterPortrait();

    HWND m_owner;
    HBITMAP m_portrait = nullptr;
    std::int32_t m_requester = 0;
    bool m_answered = false;
    CLinkLabel m_name, m_refuse, m_agree;
};
