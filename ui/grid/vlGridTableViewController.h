// vlGridTableViewController.h - the table view's controller: rows under a
// row of column headers, scrolled horizontally in pixels and vertically in
// records; arrow keys move between cells and rows; it knows the column whose
// edge is being dragged and answers the sizing objects for the header.
#pragma once
#include "ui/grid/vlGridTableViewHitTests.h"

class TvlGridTableViewInfo;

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
    Variant ReadEditValue() override;
    void WriteEditValue(const Variant& AValue) override;

private:
    bool editsFilterRow() const;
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
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
    bool CanScrollData(TvlDirection ADirection) override;
    void ScrollData(TvlDirection ADirection) override;
    void ScrollPageDown() override;
    void ScrollPageUp() override;
    // Drag scrolling starts in a 15-pixel margin inside the data area.
    virtual TvlDirection GetDragScrollDirection(int X, int Y);
    void CheckScrolling(const TPoint& P) override;

    // ---- keys and the mouse
    void DoKeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    TvlGridTableEditingController* EditingController() const
    {
        return static_cast<TvlGridTableEditingController*>(TvlCustomGridTableController::EditingController());
    }

    // ---- the header, for the column sizing objects
    TRect GetHeaderCellBounds(int AVisibleIndex) override;
    int GetHeaderCellRealWidth(int AVisibleIndex) override;
    void LimitColumnWidth(TvlGridColumn* AColumn, int& AWidth) override;
    int GetColumnExtraWidth(TvlGridColumn* AColumn) override;

protected:
    TvlGridEditingControllerClass GetEditingControllerClass() const override;

private:
    bool isGridMode() const;
    void updateSite();
    int FLeftPos = 0;
    TvlGridColumn* FSizingColumn = nullptr;        // not owned
    TvlGridColumn* FForcingWidthColumn = nullptr;  // not owned
};
