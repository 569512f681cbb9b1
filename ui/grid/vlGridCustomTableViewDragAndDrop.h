// vlGridCustomTableViewDragAndDrop.h - sizing a column by dragging the
// right edge of its header: the size follows the pointer between the
// column's limits, a one-pixel mark shows it, the release applies it.
#pragma once
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridTableView.h"

// What the column objects ask of the table layout's header.
class IvlGridColumnHeaderLayout {
public:
    virtual ~IvlGridColumnHeaderLayout() = default;
    // The header cell of the visible column at AVisibleIndex (site client
    // coordinates); empty when there is none.
    virtual TRect GetHeaderCellBounds(int AVisibleIndex) = 0;
    // The cell's width without the extra width at its left.
    virtual int GetHeaderCellRealWidth(int AVisibleIndex) = 0;
    // Keeps AWidth within the column's minimum and maximum width.
    virtual void LimitColumnWidth(TvlGridColumn* AColumn, int& AWidth) = 0;
    // The width the column's cell has beyond the column's own (an indent).
    virtual int GetColumnExtraWidth(TvlGridColumn* AColumn) = 0;
};

// A hit test that names a column (the header's cells and edges).
class IvlGridColumnHitTest {
public:
    virtual ~IvlGridColumnHitTest() = default;
    virtual TvlGridColumn* HitColumn() const = 0;
};

// A size dragged from a press point; the mark is state the view's paint
// draws, never drawn outside a paint.
class TvlCustomGridSizingObject : public TvlCustomGridDragAndDropObject {
public:
    using TvlCustomGridDragAndDropObject::TvlCustomGridDragAndDropObject;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridSizingObject"); }
    bool GetImmediateStart() const override { return true; }
    void Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest) override;

    virtual int GetCurrentSize() { return GetDeltaSize() + FOriginalSize; }
    virtual int GetDeltaSize() const;
    virtual void GetHorzSizingMarkBounds(TRect& R);
    virtual bool IsHorizontalSizing() const { return true; }
    virtual void GetSizingItemBounds(TRect& R) = 0;
    void GetSizingMarkBounds(TRect& R);
    virtual int GetSizingMarkWidth() const { return 1; }
    virtual void GetVertSizingMarkBounds(TRect& R);
    int OriginalSize() const { return FOriginalSize; }
    const TPoint& DestPoint() const { return FDestPoint; }
    // The mark is shown: the drag runs and its place is current.
    bool IsMarkVisible() const { return FMarkShown; }

protected:
    void DirtyChanged() override;
    TCursor GetDragAndDropCursor(bool Accepted) const override;
    void DragAndDrop(const TPoint& P, bool& Accepted) override;
    void DoAfterPaint() override;
    TvlCustomGridTableViewInfo* TableViewInfo() const;
    void SetOriginalSize(int Value) { FOriginalSize = Value; }

private:
    void invalidateMark();
    TPoint FDestPoint;
    int FOriginalSize = 0;
    bool FMarkShown = false;
    TRect FMarkBounds;
};

class TvlCustomGridColumnSizingObject : public TvlCustomGridSizingObject {
public:
    using TvlCustomGridSizingObject::TvlCustomGridSizingObject;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridColumnSizingObject"); }
    TvlGridColumn* Column() const { return FColumn; }
    void Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest) override;
    int GetCurrentSize() override;
    void GetSizingItemBounds(TRect& R) override;

protected:
    IvlGridColumnHeaderLayout* HeaderLayout() const;
    void BeginDragAndDrop() override;
    void EndDragAndDrop(bool Accepted) override;

private:
    TvlGridColumn* FColumn = nullptr;
};

class TvlGridColumnHorzSizingObject : public TvlCustomGridColumnSizingObject {
public:
    using TvlCustomGridColumnSizingObject::TvlCustomGridColumnSizingObject;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHorzSizingObject"); }
};

class TvlCustomGridRowViewInfo;

// Sizing a row by its bottom edge: a data row's new height becomes every
// data row's height.
class TvlGridRowSizingObject : public TvlCustomGridSizingObject {
public:
    using TvlCustomGridSizingObject::TvlCustomGridSizingObject;
    String ClassName() const override { return String::fromLatin1("TvlGridRowSizingObject"); }
    void Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest) override;
    bool IsHorizontalSizing() const override { return false; }
    int GetCurrentSize() override;
    void GetSizingItemBounds(TRect& R) override;
    // The row's layout now: the row is looked up again each time, as the
    // records may have been rebuilt since the press.
    TvlCustomGridRowViewInfo* RowViewInfo() const;

protected:
    void BeginDragAndDrop() override;
    void EndDragAndDrop(bool Accepted) override;

private:
    std::unique_ptr<TvlGridRecordHitTest> FRowHitTest;
};
