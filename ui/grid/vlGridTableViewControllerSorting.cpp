// The table controller's column header presses: the pressed header, and a
// click that sorts by its column (or, with grouping by sorting, groups by
// it), and taking the view's grouping away.
#include "ui/grid/vlGridTableViewController.h"

#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// The hourglass while a click sorts or groups, taken away however it ends.
struct HourGlass {
    HourGlass() { ShowHourglassCursor(); }
    ~HourGlass() { HideHourglassCursor(); }
};

}  // namespace

// Stores the pressed column and repaints its header cell and, if it is grouped, its cell in the
// group-by box. Setting the same column again does nothing.
void TvlGridTableController::SetPressedColumn(TvlGridColumn* Value)
{
    if (Value == FPressedColumn)
        return;
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    // Without a finished layout there are no cell bounds to repaint, so only the value is stored.
    if (viewInfo == nullptr || viewInfo->IsCalculating()) {
        FPressedColumn = Value;
        return;
    }
    // On a release Value is null and the cells to repaint are those of the column still held in
    // FPressedColumn, so this has to come before the assignment below.
    TvlGridColumn* column = Value != nullptr ? Value : FPressedColumn;
    TRect headerCell;
    TRect groupByBoxCell;
    if (column != nullptr) {
        headerCell = GetHeaderCellBounds(column->VisibleIndex());
        TvlGridGroupByBoxViewInfo* box = viewInfo->GroupByBoxLayout();
        // An ungrouped column has a negative group index, and the box may have laid out fewer
        // items than the index asks for. In either case its rectangle stays empty and is skipped
        // when invalidating.
        if (box != nullptr && column->GroupIndex() >= 0 && column->GroupIndex() < box->Count())
            groupByBoxCell = box->Items(column->GroupIndex())->Bounds;
    }
    FPressedColumn = Value;
    TvlGridSite* site = viewInfo->Site();
    if (site == nullptr)
        return;
    for (const TRect& r : {headerCell, groupByBoxCell})
        if (!r.IsEmpty())
            site->InvalidateRect(r, false);
}

void TvlGridTableController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The pressed header is let go however the release ends.
    struct Release {
        TvlGridTableController* Controller;
        // Tells whether the view still exists. The controller may be touched after the inherited
        // call only while this link still has a view.
        const std::unique_ptr<TvlGridListenerLink> Link;
        ~Release()
        {
            if (Link->GridView() != nullptr)
                Controller->SetPressedColumn(nullptr);
        }
    } release{this, GridView()->AddListenerLink()};
    TvlCustomGridTableController::MouseUp(Button, Shift, X, Y);
    // Handling the release can run code that destroys the view, so the link is asked before any
    // member is read.
    if (release.Link->GridView() == nullptr || FPressedColumn == nullptr)
        return;
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    // Letting go outside the pressed area does not count as a click. The column is still marked as
    // pressed while the click sorts, because the release object lets it go only on leaving the
    // method.
    if (site != nullptr && site->IsMouseInPressedArea(X, Y))
        headerClick(FPressedColumn, Shift);
}

void TvlGridTableController::CancelMouseOperations()
{
    TvlCustomGridTableController::CancelMouseOperations();
    SetPressedColumn(nullptr);
}

void TvlGridTableController::EndDragAndDrop(bool Accepted)
{
    SetPressedColumn(nullptr);
    TvlCustomGridTableController::EndDragAndDrop(Accepted);
}

// A plain click sorts by this column alone, Shift keeps the other sorted columns, and Ctrl takes
// this column out of the sorting.
void TvlGridTableController::headerClick(TvlGridColumn* AColumn, TShiftState AShift)
{
    if (AColumn == nullptr || !AColumn->CanSort())
        return;
    TvlGridTableView* view = GridView();
    const bool groupBySorting = view->OptionsCustomize()->GroupBySorting();
    {
        const HourGlass hourGlass;
        // Declared after the hourglass and so destroyed before it: work done when the lock ends
        // still runs under the hourglass.
        const TvlGridViewUpdateLock lock(view);
        if (AShift.Contains(ssCtrl)) {
            // The column that leads the grouping is ungrouped before its sorting is removed, and
            // is shown again among the columns.
            if (groupBySorting && AColumn->GroupIndex() == 0 && AColumn->CanGroup()) {
                AColumn->SetGroupIndex(-1);
                AColumn->SetVisible(true);
            }
            AColumn->SetSortOrder(soNone);
            if (groupBySorting)
                for (int i = 0; i < view->GetSortingItemCount(); ++i) {
                    TvlCustomGridTableItem* item = view->GetSortingItem(i);
                    if (item->CanGroup()) {
                        item->SetGroupIndex(0);
                        break;
                    }
                }
        } else {
            // Read before the sorting is cleared below. An ascending column turns descending, and
            // a descending or unsorted one turns ascending; read after the clearing, the old
            // direction would be lost.
            const TvlDataSortOrder order = AColumn->SortOrder() == soAscending ? soDescending : soAscending;
            // A click on a grouped column only turns its direction and leaves the other sorting in
            // place.
            if (!AShift.Contains(ssShift) && AColumn->GroupIndex() == -1) {
                if (groupBySorting && AColumn->CanGroup())
                    Ungroup();
                view->DataController()->ClearSorting(true);
            }
            AColumn->SetSortOrder(order);
            // Groups only by the column that leads the sorting, and only when no other grouping is
            // left.
            if (groupBySorting && AColumn->SortIndex() == 0 && view->GetGroupingItemCount() == 0 && AColumn->CanGroup())
                AColumn->SetGroupIndex(0);
        }
    }
    MakeFocusedRecordVisible();
}

void TvlGridTableController::Ungroup()
{
    TvlGridTableView* view = GridView();
    const TvlGridViewUpdateLock lock(view);
    // The columns are shown first, because once the grouping is cleared they can no longer be
    // found through the grouping items.
    for (int i = view->GetGroupingItemCount() - 1; i >= 0; --i)
        view->GetGroupingItem(i)->SetVisible(true);
    view->DataController()->Groups()->ClearGrouping();
}
