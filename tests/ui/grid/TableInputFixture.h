// The job list's table view driven as a user drives it: presses and
// releases through the site's messages with Shift and Ctrl held, and keys
// through the controller.
#pragma once
#include <set>

#include "TableJobListFixture.h"
#include "ui/grid/vlGridTableViewController.h"

namespace gridtest {

struct TableInput : TableJobList {
    TvlGridTableController* controller() const { return static_cast<TvlGridTableController*>(f.view->Controller()); }
    void focusSite()
    {
        site()->SetFocus();
        ASSERT_TRUE(site()->Focused());
    }
    // The keys held during a press: "c" Ctrl, "s" Shift.
    static WPARAM held(const char* AKeys)
    {
        WPARAM result = 0;
        for (const char* k = AKeys; *k != 0; ++k)
            result |= *k == 'c' ? WPARAM(MK_CONTROL) : *k == 's' ? WPARAM(MK_SHIFT) : 0;
        return result;
    }
    void press(const TPoint& P, const char* AKeys = "")
    {
        site()->Perform(WM_LBUTTONDOWN, WPARAM(MK_LBUTTON) | held(AKeys), MakeLParam(P.X, P.Y));
    }
    void release(const TPoint& P, const char* AKeys = "") { site()->Perform(WM_LBUTTONUP, held(AKeys), MakeLParam(P.X, P.Y)); }
    void click(const TPoint& P, const char* AKeys = "")
    {
        press(P, AKeys);
        release(P, AKeys);
    }
    // A point inside data row AIndex (counted from the top row shown), in
    // the column at visible index AColumn.
    TPoint rowPoint(int AIndex, int AColumn = 0) const
    {
        const TRect h = header()->Items(AColumn)->Bounds;
        // Any row: a group row is not a data row, so it is asked as the row it is.
        const TRect r = rows()->GetItem(AIndex)->Bounds;
        return TPoint{h.Left + h.Width() / 2, r.Top + r.Height() / 2};
    }
    uint16_t key(uint16_t AKey, TShiftState AShift = {})
    {
        uint16_t k = AKey;
        controller()->KeyDown(k, AShift);
        return k;
    }
    std::set<int> selectedRows() const
    {
        std::set<int> result;
        TvlGridDataController* data = f.view->DataController();
        for (int i = 0; i < data->GetSelectedCount(); ++i)
            result.insert(data->GetSelectedRowIndex(i));
        return result;
    }
    std::set<int> selectedColumns() const
    {
        std::set<int> result;
        for (int i = 0; i < controller()->SelectedColumnCount(); ++i)
            result.insert(controller()->SelectedColumns(i)->VisibleIndex());
        return result;
    }
    int focusedRow() const { return controller()->FocusedRecordIndex(); }
};

}  // namespace gridtest
