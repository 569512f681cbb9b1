// The main window's keys: the job list's Delete, menu key and Shift+F10.
// The window previews every key, so these work whichever part of the list
// (the grid or its inner site) has the focus.
#include <QApplication>
#include <QWidget>

#include "app/mainU.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

bool TfrmMain::ListFocused() const
{
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* list = lvFiles != nullptr && lvFiles->HandleAllocated() ? lvFiles->Widget() : nullptr;
    return focus != nullptr && list != nullptr && (focus == list || list->isAncestorOf(focus));
}

TPoint TfrmMain::ListPopupPoint() const
{
    // Beside the focused row while it is in view, else the list's top left.
    auto* info = static_cast<TvlGridTableViewInfo*>(lvFilesTableView1->ViewInfo());
    auto* controller = static_cast<TvlCustomGridTableController*>(lvFilesTableView1->Controller());
    TWinControl* site = info != nullptr ? info->Site() : nullptr;
    if (site == nullptr)
        return lvFiles->ClientToScreen(TPoint{8, 8});
    const int row = lvFilesTableView1->DataController()->GetFocusedRecordIndex();
    const int item = row - controller->TopRecordIndex();
    if (row >= 0 && item >= 0 && item < info->RowsLayout()->ItemCount()) {
        auto* r = static_cast<TvlGridDataRowViewInfo*>(info->RowsLayout()->GetItem(item));
        if (TvlGridTableDataCellViewInfo* cell = r != nullptr ? r->GetCellViewInfoByItem(ColFile) : nullptr) {
            const TRect b = cell->Bounds;
            return site->ClientToScreen(TPoint{b.Left + 16, b.Top + b.Height() / 2});
        }
    }
    return site->ClientToScreen(TPoint{8, 8});
}

void TfrmMain::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift)
{
    if (!ListFocused())
        return;
    if (Key == VK_DELETE && Shift.Empty()) {
        // As Remove Video: only while the button is offered.
        if (bRemove->Enabled())
            bRemoveClick(bRemove);
        Key = 0;
        return;
    }
    if ((Key == VK_APPS && Shift.Empty()) || (Key == VK_F1 + 9 && Shift == TShiftState{ssShift})) {
        const TPoint at = ListPopupPoint();
        PopupMenu1->Popup(at.X, at.Y);
        Key = 0;
    }
}
