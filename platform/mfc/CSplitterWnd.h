// CSplitterWnd: a static splitter: a fixed grid of panes separated by bars that the user can drag.
// Rows and columns take their ideal sizes in order and the last one takes the rest; a pane below
// its minimum size vanishes and gives its room to the previous one.
//
// Overridables: RecalcLayout, OnDrawSplitter.
#pragma once

#include <vector>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWnd.h"

class CSplitterWnd : public CWnd {
public:
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    CSplitterWnd() = default;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Creates the pane of the cell as an object of the class (a CWnd; a CView gets the context's
    // document), sized `size` as its ideal.
    BOOL CreateView(int row, int col, const CRuntimeClass* paneClass, SIZE size, CCreateContext* context = nullptr);
    // Takes a window made elsewhere as the pane of the cell (it is re-parented to the splitter).
    BOOL SetPane(int row, int col, CWnd* pane);
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetRowInfo(int row, int& current, int& minimum) const;
    void GetColumnInfo(int col, int& current, int& minimum) const;

    virtual void RecalcLayout();
    // Draws one part; without a DC it only invalidates the rectangle.
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Metrics of the bars and borders, in pixels.
    int m_cxSplitter = 7, m_cySplitter = 7;
    int m_cxSplitterGap = 7, m_cySplitterGap = 7;
    int m_cxBorder = 2, m_cyBorder = 2;
    int m_cxBorderShare = 0, m_cyBorderShare = 0;

    struct RowColInfo {
        int ideal = 0;
        int minimum = 0;
        int current = 0;
    };

    // Lays out spans over `total` pixels with `gap` pixels between them; sets each `current`.
    static void LayoutSpans(std::vector<RowColInfo>& spans, int total, int gap);

protected:
    // The cell rectangles of the current layout, row by row, and the bar rectangles.
    void ComputeLayout(std::vector<RECT>& cells, std::vector<RECT>& bars);

private:
    void Paint();
    int HitBar(POINT point, bool& vertical) const;

    std::vector<RowColInfo> m_rows, m_cols;
    std::vector<CWnd*> m_panes;
    std::vector<CWnd*> m_owned;  // panes made by CreateView
    int m_tracking = -1;         // bar being dragged
    bool m_trackVertical = false;

public:
    ~CSplitterWnd() override;
};
