// The table controller's selection: with cell multi-selection the selected
// cells are the selected records crossed with a block of selected columns,
// which Shift extends from an anchor column and a row indicator widens to
// whole rows.
#include "ui/grid/vlGridTableViewController.h"

#include <algorithm>

#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// The cast gives null for a hit of another kind and for a null hit test, so both count as not
// being on an indicator.
bool isRowIndicator(const TvlCustomGridHitTest* AHitTest)
{
    return dynamic_cast<const TvlGridRowIndicatorHitTest*>(AHitTest) != nullptr;
}

}  // namespace

bool TvlGridTableController::IsCellMultiSelect() const { return GridView()->OptionsSelection()->CellMultiSelect(); }

// Keeps the column list and the column's own flag in step. A column that is already listed is not
// added twice, which SelectColumns relies on when it compares counts. The list is in the order of
// adding, not in visible order.
void TvlGridTableController::AddSelectedColumn(TvlGridColumn* AColumn)
{
    if (std::find(FSelectedColumns.begin(), FSelectedColumns.end(), AColumn) == FSelectedColumns.end())
        FSelectedColumns.push_back(AColumn);
    AColumn->FSelected = true;
    InvalidateSelection();
}

// The counterpart of AddSelectedColumn. For a column that is not listed the erase does nothing,
// but the flag is still cleared and the selection is still invalidated.
void TvlGridTableController::RemoveSelectedColumn(TvlGridColumn* AColumn)
{
    FSelectedColumns.erase(std::remove(FSelectedColumns.begin(), FSelectedColumns.end(), AColumn), FSelectedColumns.end());
    AColumn->FSelected = false;
    InvalidateSelection();
}

void TvlGridTableController::ClearCellSelection()
{
    const TvlGridViewUpdateLock lock(GridView());
    // Goes from the last column down, so that a column leaving the list does not shift the ones
    // still to be visited.
    for (int i = SelectedColumnCount() - 1; i >= 0; --i)
        SelectedColumns(i)->SetSelected(false);
}

// Makes the selected columns exactly the visible run between the two ends, in whichever order they
// are given. With A, B, C, D visible, a call from C to A selects A, B and C.
void TvlGridTableController::SelectColumns(TvlGridColumn* AFromColumn, TvlGridColumn* AToColumn)
{
    TvlGridTableView* view = GridView();
    bool changed = false;
    {
        // The inner block ends the lock before the selection change is announced below.
        const TvlGridViewUpdateLock lock(view);
        std::vector<TvlGridColumn*> columns;
        for (int i = 0; i < view->VisibleColumnCount(); ++i)
            columns.push_back(view->VisibleColumns(i));
        if (columns.empty())
            return;
        auto from = std::find(columns.begin(), columns.end(), AFromColumn);
        auto to = std::find(columns.begin(), columns.end(), AToColumn);
        // An end that is null or not visible falls back to the edge of the view: the start to the
        // first visible column, the other end to the last. With A to D visible, a hidden start and
        // an end of B select A and B.
        if (from == columns.end())
            from = columns.begin();
        if (to == columns.end())
            to = columns.end() - 1;
        // The end may lie left of the start, and the range copied below needs its first iterator
        // in front.
        if (to < from)
            std::swap(from, to);
        const std::vector<TvlGridColumn*> range(from, to + 1);
        // Equal counts alone prove nothing: with A and B selected, the range B to C also has two
        // columns, but C is not selected yet. Equal counts with each column of the range selected
        // do mean the same set, and then nothing is touched or announced.
        changed = int(range.size()) != SelectedColumnCount() ||
                  std::any_of(range.begin(), range.end(), [](TvlGridColumn* AColumn) { return !AColumn->Selected(); });
        if (changed) {
            ClearCellSelection();
            for (TvlGridColumn* column : range)
                column->SetSelected(true);
        }
    }
    if (changed)
        view->DoSelectionChanged();
}

void TvlGridTableController::SelectFocusedCellOnly()
{
    SelectOnlyFocusedRecord();
    SetSelectionAnchor(FocusedRecordIndex());
}

// A key that leaves the focus on the same item leaves the column selection alone.
bool TvlGridTableController::NeedsCellKeySelection(TvlCustomGridTableItem* APrevFocusedItem) const
{
    return IsCellMultiSelect() && FocusedItem() != APrevFocusedItem;
}

void TvlGridTableController::DoCellKeySelection(uint16_t Key, TShiftState Shift)
{
    (void)Key;
    // With Shift the anchor stays put and the columns are selected from it again. Without Shift
    // the selection shrinks to the focused cell, and the record anchor moves there too.
    if (Shift.Contains(ssShift)) {
        SelectColumnsFromAnchor();
    } else {
        SelectOnlyFocusedRecord();
        SetSelectionAnchor(FocusedRecordIndex());
    }
}

// Extends the inherited record selection with the columns: under cell multi-selection only the
// focused column stays selected, and it becomes the new column anchor.
void TvlGridTableController::SelectOnlyFocusedRecord()
{
    bool rebuilt = false;
    {
        const TvlGridViewUpdateLock lock(GridView());
        TvlCustomGridTableController::SelectOnlyFocusedRecord();
        // When the focused column is already the only one selected, the rebuild and its
        // notification are skipped.
        if (IsCellMultiSelect() && !(SelectedColumnCount() == 1 && SelectedColumns(0) == FocusedItem())) {
            ClearCellSelection();
            // Without a focused column the cell selection is left empty and the old anchor is
            // kept.
            if (TvlGridColumn* column = FocusedColumn()) {
                column->SetSelected(true);
                FCellSelectionAnchor = column;
            }
            rebuilt = true;
        }
    }
    // Announced after the lock's block has ended, and only when the columns were rebuilt.
    if (rebuilt)
        GridView()->DoSelectionChanged();
}

void TvlGridTableController::FocusedItemChanged(TvlCustomGridTableItem* APrevFocusedItem)
{
    // Only a missing anchor is filled in here. If it followed each focus move, Shift would have no
    // fixed column to extend from.
    if (FCellSelectionAnchor == nullptr)
        FCellSelectionAnchor = FocusedColumn();
    TvlCustomGridTableController::FocusedItemChanged(APrevFocusedItem);
}

void TvlGridTableController::DoNormalSelection(TvlCustomGridHitTest* AHitTest)
{
    // The inherited selection comes first, so that widening to whole rows has the last word on the
    // columns.
    TvlCustomGridTableController::DoNormalSelection(AHitTest);
    // A press on a row indicator selects whole rows.
    if (IsCellMultiSelect() && isRowIndicator(AHitTest))
        SelectAllColumns();
}

// The inherited call settles the range of records and this override then settles the columns: all
// of them for a row indicator, otherwise the block from the anchor column.
void TvlGridTableController::DoRangeSelection(bool AClearSelection, TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridTableController::DoRangeSelection(AClearSelection, AHitTest);
    if (!IsCellMultiSelect())
        return;
    if (isRowIndicator(AHitTest))
        SelectAllColumns();
    else
        SelectColumnsFromAnchor();
}

void TvlGridTableController::SelectAll()
{
    const TvlGridViewUpdateLock lock(GridView());
    TvlCustomGridTableController::SelectAll();
    if (IsCellMultiSelect())
        SelectAllColumns();
}

// Columns are cleared before records, whether or not cell multi-selection is on, so no selected
// columns outlive the records they were crossed with.
void TvlGridTableController::ClearSelection()
{
    ClearCellSelection();
    TvlCustomGridTableController::ClearSelection();
}

bool TvlGridTableController::CanPostponeRecordSelection(TShiftState AShift) const
{
    return TvlCustomGridTableController::CanPostponeRecordSelection(AShift) && !IsCellMultiSelect();
}

bool TvlGridTableController::SupportsPullFocusing() const
{
    return TvlCustomGridTableController::SupportsPullFocusing() || IsCellMultiSelect();
}

// Can only narrow the inherited answer: a click it refuses stays refused, and one it accepts may
// still be turned down for the filter row or the selected block.
bool TvlGridTableController::IsClickSelecting(TvlCustomGridHitTest* AHitTest, TShiftState AShift) const
{
    if (!TvlCustomGridTableController::IsClickSelecting(AHitTest, AShift))
        return false;
    // The static cast relies on the inherited test having accepted a hit on a record.
    auto* hitTest = static_cast<TvlGridRecordHitTest*>(AHitTest);
    TvlCustomGridRecord* record = hitTest->GetRecord();
    // The null check comes first because a null record would otherwise compare equal to a missing
    // filter row.
    if (viewData()->FilterRow() != nullptr && record == viewData()->FilterRow())
        return false;
    // A right click inside the block keeps the block (for its menu).
    if (IsCellMultiSelect() && !AShift.Contains(ssLeft))
        if (auto* cell = dynamic_cast<TvlGridRecordCellHitTest*>(AHitTest)) {
            auto* column = dynamic_cast<TvlGridColumn*>(cell->CellItem);
            // A cell is in the block only if both its column and its record are selected. With
            // just one of them selected, the click selects as usual.
            if (column != nullptr && column->Selected() && record->GetSelected())
                return false;
        }
    return true;
}

bool TvlGridTableController::IsKeyForMultiSelect(uint16_t AKey, TShiftState AShift, bool AFocusedRecordChanged) const
{
    if (TvlCustomGridTableController::IsKeyForMultiSelect(AKey, AShift, AFocusedRecordChanged))
        return true;
    if (AKey == VK_UP || AKey == VK_DOWN)
        return true;
    if (AKey == VK_HOME || AKey == VK_END) {
        // Home and End move between the cells of a record that has them.
        TvlCustomGridRecord* record = GetFocusedRecord();
        // With cell selection on and a focused record that has cells, Home and End are not taken
        // for multi-selection. On a record without cells, or with no focused record, they are.
        return !(GridView()->OptionsSelection()->CellSelect() && record != nullptr && record->GetHasCells());
    }
    return false;
}

void TvlGridTableController::MultiSelectKeyDown(uint16_t& Key, TShiftState Shift)
{
    if (!IsCellMultiSelect()) {
        TvlCustomGridTableController::MultiSelectKeyDown(Key, Shift);
        return;
    }
    // Shift extends from the existing anchor to the focus, while a plain key starts a new
    // selection by moving the anchor to the focus.
    if (Shift.Contains(ssShift))
        SelectFromAnchorToFocused(true);
    else
        SetSelectionAnchorToFocused(true);
}

void TvlGridTableController::PullFocusingScrolling(TvlDirection ADirection)
{
    // Sideways scrolling also moves the cell focus one step, to the right for dirRight and
    // otherwise to the left. The inherited scrolling then runs for all directions.
    if (ADirection == dirLeft || ADirection == dirRight)
        FocusNextCell(ADirection == dirRight);
    TvlCustomGridTableController::PullFocusingScrolling(ADirection);
}

bool TvlGridTableController::GetPullFocusingScrollingDirection(int X, int Y, TvlDirection& ADirection)
{
    if (TvlCustomGridTableController::GetPullFocusingScrollingDirection(X, Y, ADirection))
        return true;
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    if (viewInfo == nullptr)
        return false;
    TRect r;
    viewInfo->VertScrollBand(r);
    // The left edge belongs to the band and the right edge does not. With a band from 20 to 300, X
    // at 19 scrolls left and X at 300 scrolls right, while 20 and 299 are still inside.
    if (X < r.Left)
        ADirection = dirLeft;
    else if (X >= r.Right)
        ADirection = dirRight;
    return ADirection != dirNone;
}
