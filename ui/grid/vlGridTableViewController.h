// vlGridTableViewController.h - the table view's controller: rows under a
// row of column headers, scrolled horizontally in pixels and vertically in
// records; arrow keys move between cells and rows; it knows the column whose
// edge is being dragged and answers the sizing objects for the header.
#pragma once
#include <exception>

#include "ui/grid/vlGridTableViewHitTests.h"

class TvlGridTableViewInfo;

// A view update lock released also when an exception passes: the table
// controller changes several columns' selection or grouping inside one.
// A failure of the release itself reaches the caller like any other, unless
// another exception is already on its way out: that one is kept.
class TvlGridViewUpdateLock {
public:
    explicit TvlGridViewUpdateLock(TvlCustomGridView* AView)
        : FView(AView), FUncaught(std::uncaught_exceptions())
    {
        FView->BeginUpdate();
    }
    ~TvlGridViewUpdateLock() noexcept(false)
    {
        if (std::uncaught_exceptions() == FUncaught) {
            FView->EndUpdate();
            return;
        }
        try {
            FView->EndUpdate();
        } catch (...) {  // the exception already passing is the one to report
        }
    }
    TvlGridViewUpdateLock(const TvlGridViewUpdateLock&) = delete;
    TvlGridViewUpdateLock& operator=(const TvlGridViewUpdateLock&) = delete;

private:
    TvlCustomGridView* FView;
    int FUncaught;
};

// The table view's editing controller: in the filter row the editor edits
// the row's filter condition of its column instead of record data.
class TvlGridTableEditingController : public TvlGridEditingController {
public:
    using TvlGridEditingController::TvlGridEditingController;
    String ClassName() const override { return String::fromLatin1("TvlGridTableEditingController"); }
    TvlGridTableView* GridView() const;
    bool CanInitEditing() override;
    bool CanUpdateEditValue() const override;
    bool IsHideEditOnFocusedRecordChange() const override;
    bool IsApplyingImmediateFiltering() const { return FApplyingImmediateFiltering; }

protected:
    void DoEditChanged() override;
    void DoEditKeyDown(uint16_t& Key, TShiftState Shift) override;
    void InitEdit() override;
    void PostEditValue() override;

private:
    bool editsFilterRow() const;
    void fillFilterLookupItems();
    bool FApplyingImmediateFiltering = false;
    Variant FFilterValueOnShow;  // what Esc brings back in immediate mode
};

class TvlGridTableController : public TvlCustomGridTableController, public IvlGridColumnHeaderLayout {
public:
    explicit TvlGridTableController(TvlCustomGridView* AGridView);
    String ClassName() const override { return String::fromLatin1("TvlGridTableController"); }
    TvlGridTableView* GridView() const;
    TvlGridTableViewInfo* ViewInfo() const;
    TvlGridColumn* FocusedColumn() const;

    // ---- horizontal position
    int LeftPos() const override { return FLeftPos; }
    // Clamped to 0 .. ColumnsWidth - ClientWidth; the layout moves with it.
    void SetLeftPos(int Value);
    void CheckLeftPos(int& Value);
    virtual void LeftPosChanged();
    void DoCheckCoordinates() override;
    // The columns' form; it never starts above the header's bottom edge.
    TvlCustomGridCustomizationFormClass GetCustomizationFormClass() const override;
    void CheckCustomizationFormBounds(TRect& R) override;
    void MakeItemVisible(TvlCustomGridTableItem* AItem) override;

    // ---- the column whose header edge is dragged
    TvlGridColumn* SizingColumn() const { return FSizingColumn; }
    void SetSizingColumn(TvlGridColumn* Value) { FSizingColumn = Value; }
    // While a width is forced, the forced column and those left of it keep
    // their widths under automatic widths: only the ones to the right give.
    virtual bool IsColumnFixedDuringHorzSizing(TvlGridColumn* AColumn);
    // The column whose width is being forced (ForceWidth), none otherwise.
    TvlGridColumn* ForcingWidthColumn() const { return FForcingWidthColumn; }
    void SetForcingWidthColumn(TvlGridColumn* Value) { FForcingWidthColumn = Value; }
    virtual TvlGridDragAndDropObjectClass GetColumnHeaderMovingObjectClass() const;

    // ---- scrolling
    TvlMouseWheelScrollingKind GetMouseWheelScrollingKind() const override { return mwskVertical; }
    bool IsPixelScrollBar(TScrollBarKind AKind) const override { return AKind == sbHorizontal; }
    void InitScrollBarsParameters() override;
    // The last row is an expanded master row whose detail does not show
    // whole: the view scrolls one record further to show more of it.
    virtual bool LastDetailNeedsScrolling(bool ACheckSingleRow) const;
    int GetMaxTopRecordIndex() override;
    int GetScrollBarRecordCount() override;
    bool IsDataFullyVisible() const override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
    bool CanScrollData(TvlDirection ADirection) override;
    void ScrollData(TvlDirection ADirection) override;
    void ScrollPageDown() override;
    void ScrollPageUp() override;
    // Drag scrolling starts in a 15-pixel margin inside the data area.
    TvlDirection GetDragScrollDirection(int X, int Y) override;
    // A detail tab of a master row also opens under a resting drag.
    std::unique_ptr<TvlCustomGridDragOpenInfo> GetDragOpenInfo(const TvlCustomGridHitTest* AHitTest) const override;
    void CheckScrolling(const TPoint& P) override;

    // ---- keys and the mouse
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void DoKeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CancelMouseOperations() override;
    void EndDragAndDrop(bool Accepted) override;

    // ---- the special rows above the data rows (filter row, then new-item row)
    bool IsFilterRowFocused() const;
    bool IsNewItemRowFocused() const;
    virtual bool IsSpecialRowFocused() const { return IsFilterRowFocused() || IsNewItemRowFocused(); }
    virtual bool GoDownFromSpecialRows();
    virtual bool GoUpIntoSpecialRows();
    // Around a change of the filter row's focus (its selection).
    virtual void FilterRowFocusChanging(bool Value);
    virtual void FilterRowFocusChanged();
    // Set while the filter row stores a value and the filter is rebuilt.
    bool IsFilterRowApplying() const { return FIsFilterRowApplying; }
    void SetIsFilterRowApplying(bool Value) { FIsFilterRowApplying = Value; }
    TvlCustomGridRecord* GetFocusedRecord() const override;
    void SetFocusedRecord(TvlCustomGridRecord* ARecord) override;
    void FocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex) override;
    void RemoveFocus() override;
    bool CanAppend(bool ACheckOptions) const override;
    bool CanDelete(bool ACheckOptions) const override;
    bool CanEdit() const override;
    bool CanInsert(bool ACheckOptions) const override;
    // The filter's percent wildcard after a typed text, and away again.
    void AddPercentWildcard(Variant& Value) const;
    void RemovePercentWildcard(Variant& Value) const;

    // ---- the block of selected cells: selected records by selected columns
    virtual bool IsCellMultiSelect() const;
    TvlGridColumn* CellSelectionAnchor() const { return FCellSelectionAnchor; }
    void SetCellSelectionAnchor(TvlGridColumn* Value) { FCellSelectionAnchor = Value; }
    int SelectedColumnCount() const { return int(FSelectedColumns.size()); }
    TvlGridColumn* SelectedColumns(int Index) const { return FSelectedColumns.at(size_t(Index)); }
    // Only the column's selected flag calls them.
    void AddSelectedColumn(TvlGridColumn* AColumn);
    void RemoveSelectedColumn(TvlGridColumn* AColumn);
    void ClearCellSelection();
    // A column not found counts as the first (from) or the last (to).
    void SelectColumns(TvlGridColumn* AFromColumn, TvlGridColumn* AToColumn);
    void SelectColumnsFromAnchor() { SelectColumns(FCellSelectionAnchor, FocusedColumn()); }
    void SelectAllColumns() { SelectColumns(nullptr, nullptr); }
    void SelectFocusedCellOnly();
    virtual bool NeedsCellKeySelection(TvlCustomGridTableItem* APrevFocusedItem) const;
    virtual void DoCellKeySelection(uint16_t Key, TShiftState Shift);
    void SelectOnlyFocusedRecord() override;
    void FocusedItemChanged(TvlCustomGridTableItem* APrevFocusedItem) override;
    void DoNormalSelection(TvlCustomGridHitTest* AHitTest) override;
    void DoRangeSelection(bool AClearSelection, TvlCustomGridHitTest* AHitTest) override;
    void SelectAll() override;
    void ClearSelection() override;
    bool CanPostponeRecordSelection(TShiftState AShift) const override;
    bool SupportsPullFocusing() const override;
    bool IsClickSelecting(TvlCustomGridHitTest* AHitTest, TShiftState AShift) const override;
    bool IsKeyForMultiSelect(uint16_t AKey, TShiftState AShift, bool AFocusedRecordChanged) const override;
    void MultiSelectKeyDown(uint16_t& Key, TShiftState Shift) override;
    bool SupportsAdditiveRangeSelection() const override { return !IsCellMultiSelect(); }
    bool SupportsRecordSelectionToggling() const override { return !IsCellMultiSelect(); }
    void PullFocusingScrolling(TvlDirection ADirection) override;
    bool GetPullFocusingScrollingDirection(int X, int Y, TvlDirection& ADirection) override;

    // ---- header presses: sorting and grouping by a click
    TvlGridColumn* PressedColumn() const { return FPressedColumn; }
    void SetPressedColumn(TvlGridColumn* Value);
    // A click on AColumn's header: Ctrl removes its sort, Shift adds it to
    // the sort, a plain click sorts by it alone.
    void headerClick(TvlGridColumn* AColumn, TShiftState AShift);
    // Every grouped column is shown again and the groups go.
    void Ungroup();

    TvlGridTableEditingController* EditingController() const
    {
        return static_cast<TvlGridTableEditingController*>(TvlCustomGridTableController::EditingController());
    }

    // ---- the header, for the column sizing objects
    TRect GetHeaderCellBounds(int AVisibleIndex) override;
    int GetHeaderCellRealWidth(int AVisibleIndex) override;
    void LimitColumnWidth(TvlGridColumn* AColumn, int& AWidth) override;
    int GetColumnExtraWidth(TvlGridColumn* AColumn) override;

    // ---- the drop-downs
    TvlGridClass<TvlCustomGridItemsCustomizationPopup, TvlCustomGridView*> GetItemsCustomizationPopupClass() const override;
    // Whether the open filter drop-down was opened from the header row (not
    // the group-by box), so that only a rebuilt button there takes it over.
    bool IsFilterPopupInHeader = false;

protected:
    TvlGridEditingControllerClass GetEditingControllerClass() const override;

private:
    bool isGridMode() const;
    void updateSite();
    bool focusTopRecord();
    TvlGridViewData* viewData() const;
    int FLeftPos = 0;
    TvlGridColumn* FCellSelectionAnchor = nullptr;  // not owned
    std::vector<TvlGridColumn*> FSelectedColumns;   // not owned
    TvlGridColumn* FPressedColumn = nullptr;        // not owned
    bool FIsFilterRowApplying = false;
    TvlGridColumn* FSizingColumn = nullptr;        // not owned
    TvlGridColumn* FForcingWidthColumn = nullptr;  // not owned
};
