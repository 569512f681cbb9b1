// Sizing objects: the dragged size, its limits, the mark and the release.
#include "ui/grid/vlGridCustomTableViewDragAndDrop.h"

#include "ui/grid/vlGridCommon.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

// ---- sizing ---------------------------------------------------------------------------------

void TvlCustomGridSizingObject::Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridDragAndDropObject::Init(P, AHitTest);
    FDestPoint = P;
}

int TvlCustomGridSizingObject::GetDeltaSize() const
{
    return IsHorizontalSizing() ? FDestPoint.X - SourcePoint().X : FDestPoint.Y - SourcePoint().Y;
}

TvlCustomGridTableViewInfo* TvlCustomGridSizingObject::TableViewInfo() const
{
    return dynamic_cast<TvlCustomGridTableViewInfo*>(ViewInfo());
}

void TvlCustomGridSizingObject::GetHorzSizingMarkBounds(TRect& R)
{
    TRect item;
    GetSizingItemBounds(item);
    R.Right = item.Left + GetCurrentSize();
    R.Left = R.Right - GetSizingMarkWidth();
    R.Top = item.Top;
    TvlCustomGridTableViewInfo* viewInfo = TableViewInfo();
    TRect client;
    if (viewInfo != nullptr)
        viewInfo->ClientBounds(client);
    // The mark stops above the footer and the other parts at the bottom.
    R.Bottom = client.Bottom - (viewInfo != nullptr ? viewInfo->BottomPartsHeight() : 0);
}

void TvlCustomGridSizingObject::GetVertSizingMarkBounds(TRect& R)
{
    TRect item;
    GetSizingItemBounds(item);
    TRect client;
    if (TvlCustomGridTableViewInfo* viewInfo = TableViewInfo())
        viewInfo->ClientBounds(client);
    R.Left = client.Left;
    R.Right = client.Right;
    R.Bottom = item.Top + GetCurrentSize();
    R.Top = R.Bottom - GetSizingMarkWidth();
}

void TvlCustomGridSizingObject::GetSizingMarkBounds(TRect& R)
{
    if (IsHorizontalSizing())
        GetHorzSizingMarkBounds(R);
    else
        GetVertSizingMarkBounds(R);
}

void TvlCustomGridSizingObject::invalidateMark()
{
    if (!FMarkBounds.IsEmpty() && Site() != nullptr)
        Site()->InvalidateRect(FMarkBounds, false);
}

void TvlCustomGridSizingObject::DirtyChanged()
{
    // Dirty hides the mark at its old place, clean shows it at the new one;
    // both repaint the place and the paint pass draws what is current.
    invalidateMark();
    FMarkShown = !Dirty() && Site() != nullptr && Site()->DragAndDropState() == ddsRunning;
    if (FMarkShown) {
        GetSizingMarkBounds(FMarkBounds);
        invalidateMark();
    }
}

void TvlCustomGridSizingObject::DoAfterPaint()
{
    if (FMarkShown && Site() != nullptr)
        Site()->Canvas()->InvertRect(FMarkBounds);
}

TCursor TvlCustomGridSizingObject::GetDragAndDropCursor(bool Accepted) const
{
    (void)Accepted;
    return IsHorizontalSizing() ? crGridColumnSizing : crGridRowSizing;
}

void TvlCustomGridSizingObject::DragAndDrop(const TPoint& P, bool& Accepted)
{
    int& coordinate = IsHorizontalSizing() ? FDestPoint.X : FDestPoint.Y;
    const int value = IsHorizontalSizing() ? P.X : P.Y;
    if (coordinate != value) {
        SetDirty(true);
        coordinate = value;
    }
    Accepted = true;
    TvlCustomGridDragAndDropObject::DragAndDrop(P, Accepted);
}

// ---- columns --------------------------------------------------------------------------------

IvlGridColumnHeaderLayout* TvlCustomGridColumnSizingObject::HeaderLayout() const
{
    // A layout that answers for its header itself, else the table
    // controller, which answers for its layout's header.
    if (auto* layout = dynamic_cast<IvlGridColumnHeaderLayout*>(ViewInfo()))
        return layout;
    return dynamic_cast<IvlGridColumnHeaderLayout*>(Controller());
}

void TvlCustomGridColumnSizingObject::Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridSizingObject::Init(P, AHitTest);
    if (const auto* columnHitTest = dynamic_cast<const IvlGridColumnHitTest*>(AHitTest))
        FColumn = columnHitTest->HitColumn();
}

int TvlCustomGridColumnSizingObject::GetCurrentSize()
{
    int result = TvlCustomGridSizingObject::GetCurrentSize();
    if (IvlGridColumnHeaderLayout* layout = HeaderLayout(); layout != nullptr && FColumn != nullptr)
        layout->LimitColumnWidth(FColumn, result);
    return result;
}

void TvlCustomGridColumnSizingObject::GetSizingItemBounds(TRect& R)
{
    IvlGridColumnHeaderLayout* layout = HeaderLayout();
    R = layout != nullptr && FColumn != nullptr ? layout->GetHeaderCellBounds(FColumn->VisibleIndex()) : TRect();
}

void TvlCustomGridColumnSizingObject::BeginDragAndDrop()
{
    IvlGridColumnHeaderLayout* layout = HeaderLayout();
    if (layout != nullptr && FColumn != nullptr)
        SetOriginalSize(layout->GetHeaderCellRealWidth(FColumn->VisibleIndex()));
    if (auto* controller = dynamic_cast<TvlGridTableController*>(Controller()))
        controller->SetSizingColumn(FColumn);
    TvlCustomGridSizingObject::BeginDragAndDrop();
}

void TvlCustomGridColumnSizingObject::EndDragAndDrop(bool Accepted)
{
    TvlCustomGridSizingObject::EndDragAndDrop(Accepted);
    if (auto* controller = dynamic_cast<TvlGridTableController*>(Controller()))
        controller->SetSizingColumn(nullptr);
    if (!Accepted || FColumn == nullptr)
        return;
    const int size = GetCurrentSize();
    if (size == OriginalSize())
        return;
    IvlGridColumnHeaderLayout* layout = HeaderLayout();
    // Forced, so that under automatic widths the columns to the right give
    // way and the sized one keeps what the user made it.
    FColumn->ForceWidth(size - (layout != nullptr ? layout->GetColumnExtraWidth(FColumn) : 0));
    if (auto* view = dynamic_cast<TvlGridTableView*>(GridView()))
        view->DoColumnSizeChanged(FColumn);
}

// ---- rows -----------------------------------------------------------------------------------

void TvlGridRowSizingObject::Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridSizingObject::Init(P, AHitTest);
    FRowHitTest.reset();
    if (const auto* recordHitTest = dynamic_cast<const TvlGridRecordHitTest*>(AHitTest)) {
        FRowHitTest = std::make_unique<TvlGridRecordHitTest>();
        FRowHitTest->Assign(recordHitTest);
    }
}

TvlCustomGridRowViewInfo* TvlGridRowSizingObject::RowViewInfo() const
{
    TvlCustomGridRecord* record = FRowHitTest != nullptr ? FRowHitTest->GetRecord() : nullptr;
    return record != nullptr ? dynamic_cast<TvlCustomGridRowViewInfo*>(record->ViewInfo()) : nullptr;
}

int TvlGridRowSizingObject::GetCurrentSize()
{
    int result = TvlCustomGridSizingObject::GetCurrentSize();
    if (TvlCustomGridRowViewInfo* row = RowViewInfo())
        row->ClampHeight(result);
    return result;
}

void TvlGridRowSizingObject::GetSizingItemBounds(TRect& R)
{
    TvlCustomGridRowViewInfo* row = RowViewInfo();
    R = row != nullptr ? row->Bounds : TRect();
}

void TvlGridRowSizingObject::BeginDragAndDrop()
{
    if (TvlCustomGridRowViewInfo* row = RowViewInfo())
        SetOriginalSize(row->GetHeight());
    TvlCustomGridSizingObject::BeginDragAndDrop();
}

void TvlGridRowSizingObject::EndDragAndDrop(bool Accepted)
{
    TvlCustomGridSizingObject::EndDragAndDrop(Accepted);
    if (!Accepted)
        return;
    TvlCustomGridRowViewInfo* row = RowViewInfo();
    const int size = GetCurrentSize();
    if (row != nullptr && size != OriginalSize())
        row->ApplySizingHeight(size);
}
