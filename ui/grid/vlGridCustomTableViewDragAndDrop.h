// vlGridCustomTableViewDragAndDrop.h - the grid's own drag operations:
// sizing a column by the right edge of its header (the size follows the
// pointer between the column's limits, a one-pixel mark shows it, the
// release applies it), sizing rows, and moving columns with a drag image
// and two arrows at the drop position.
#pragma once
#include <array>

#include "ui/foundation/vlDragAndDrop.h"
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

// ---- moving objects -------------------------------------------------------------------------

// Moves an item: an image of it follows the pointer and two arrows mark
// where it would land, shown only where a drop changes something. Every
// change of the destination marks the object dirty; the marks are hidden
// while dirty and shown at their new place when clean.
class TvlCustomGridMovingObject : public TvlCustomGridDragAndDropObject {
public:
    using TvlCustomGridDragAndDropObject::TvlCustomGridDragAndDropObject;
    ~TvlCustomGridMovingObject() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridMovingObject"); }
    TvlCustomGridTableItem* SourceItem() const { return FSourceItem; }
    TvlDragImage* DragImage() const { return FDragImage.get(); }
    TvlDragAndDropArrow* Arrows(int AIndex) const { return FArrows.at(size_t(AIndex)).get(); }
    bool ArrowsShown() const;

    void AfterScrolling() override { ShowArrows(true); }
    virtual bool ArrowsAboveAndBelow() const { return true; }
    // Dropping outside every container removes the source.
    virtual bool CanRemove() = 0;
    virtual void GetArrowAreaBounds(TvlDragAndDropArrowPlace APlace, TRect& R) = 0;
    virtual void GetArrowsClipRect(TRect& R);
    virtual void GetSourceItemBounds(TRect& R);
    virtual TvlCustomGridCellViewInfo* GetSourceItemViewInfo() { return nullptr; }
    virtual void InitDragImage();
    virtual bool IsSourceItemInCustomizationForm() = 0;
    // A drop here changes something.
    virtual bool IsDestinationEffective() = 0;
    TvlDragAndDropArrowPlace GetArrowPlace(bool ASecond) const;
    void ShowArrows(bool AVisible);
    void ShowDragImage(bool AVisible);

protected:
    void SetSourceItem(TvlCustomGridTableItem* Value) { FSourceItem = Value; }
    void DirtyChanged() override;
    TCursor GetDragAndDropCursor(bool Accepted) const override;
    void BeginDragAndDrop() override;
    void DragAndDrop(const TPoint& P, bool& Accepted) override;
    void EndDragAndDrop(bool Accepted) override;

private:
    TvlCustomGridTableItem* FSourceItem = nullptr;  // not owned
    std::unique_ptr<TvlDragImage> FDragImage;
    std::array<std::unique_ptr<TvlDragAndDropArrow>, 2> FArrows;
};

class TvlCustomGridTableMovingObject : public TvlCustomGridMovingObject {
public:
    using TvlCustomGridMovingObject::TvlCustomGridMovingObject;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTableMovingObject"); }
};

// The insertion position inside a container: before the item at ItemIndex;
// the container's count means after the last.
class TvlGridItemContainerZone : public TObject {
public:
    explicit TvlGridItemContainerZone(int AItemIndex) : ItemIndex(AItemIndex) {}
    String ClassName() const override { return String::fromLatin1("TvlGridItemContainerZone"); }
    virtual bool IsEqual(const TvlGridItemContainerZone* AZone) const { return AZone != nullptr && AZone->ItemIndex == ItemIndex; }
    int ItemIndex;
};

// Container kinds: none, the customization form, the header, the group-by box.
enum { gckNone = 0, gckCustomizationForm = 1, gckHeader = 2, gckGroupByBox = 3 };

// Moves an item between containers; the destination follows the hit test.
class TvlCustomGridTableItemMovingObject : public TvlCustomGridTableMovingObject {
public:
    using TvlCustomGridTableMovingObject::TvlCustomGridTableMovingObject;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTableItemMovingObject"); }
    int DestItemContainerKind() const { return FDestItemContainerKind; }
    TvlGridItemContainerZone* DestZone() const { return FDestZone.get(); }
    int SourceItemContainerKind() const { return FSourceItemContainerKind; }

    virtual void CalculateDestParams(const TvlCustomGridHitTest* AHitTest, int& AContainerKind,
                                     std::unique_ptr<TvlGridItemContainerZone>& AZone);
    virtual void CheckDestItemContainerKind(int& AKind);
    bool IsSourceItemInCustomizationForm() override { return FSourceItemContainerKind == gckCustomizationForm; }
    // Takes the zone; an equal one changes nothing.
    void SetDestinationZone(std::unique_ptr<TvlGridItemContainerZone> AZone);
    void SetDestContainerKind(int AKind);

protected:
    void SetSourceItemContainerKind(int Value) { FSourceItemContainerKind = Value; }
    void DragAndDrop(const TPoint& P, bool& Accepted) override;

private:
    int FDestItemContainerKind = gckNone;
    std::unique_ptr<TvlGridItemContainerZone> FDestZone;
    int FSourceItemContainerKind = gckNone;
};

// Moves a column header within the header row, into or within the
// group-by box, or out of the grid to hide it.
class TvlGridColumnHeaderMovingObject : public TvlCustomGridTableItemMovingObject {
public:
    using TvlCustomGridTableItemMovingObject::TvlCustomGridTableItemMovingObject;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderMovingObject"); }
    TvlGridColumn* Column() const;
    void Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest) override;
    void CalculateDestParams(const TvlCustomGridHitTest* AHitTest, int& AContainerKind,
                             std::unique_ptr<TvlGridItemContainerZone>& AZone) override;
    void CheckDestItemContainerKind(int& AKind) override;
    bool CanRemove() override;
    void GetArrowAreaBounds(TvlDragAndDropArrowPlace APlace, TRect& R) override;
    void GetArrowsClipRect(TRect& R) override;
    TvlCustomGridCellViewInfo* GetSourceItemViewInfo() override;
    bool IsDestinationEffective() override;
    virtual void GetHeaderArrowBounds(TvlDragAndDropArrowPlace APlace, TRect& R);
    virtual bool IsPositionChanged();
    virtual void MoveItemToDestination();

protected:
    void EndDragAndDrop(bool Accepted) override;

private:
    int zoneIndex() const { return DestZone() != nullptr ? DestZone()->ItemIndex : -1; }
};
