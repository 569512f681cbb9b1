// Sizing objects (the dragged size, its limits, the mark and the release)
// and moving objects (the destination, its marks and the drop).
#include "ui/grid/vlGridCustomTableViewDragAndDrop.h"

#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCommon.h"
#include "ui/grid/vlGridCustomViewCustomization.h"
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

// ---- moving ---------------------------------------------------------------------------------

TvlCustomGridMovingObject::~TvlCustomGridMovingObject() = default;

bool TvlCustomGridMovingObject::ArrowsShown() const
{
    return FArrows[0] != nullptr && FArrows[0]->ImageVisible();
}

TvlDragAndDropArrowPlace TvlCustomGridMovingObject::GetArrowPlace(bool ASecond) const
{
    if (ArrowsAboveAndBelow())
        return ASecond ? apBottom : apTop;
    return ASecond ? apRight : apLeft;
}

void TvlCustomGridMovingObject::GetArrowsClipRect(TRect& R)
{
    R = TRect();
    if (TvlCustomGridViewInfo* viewInfo = ViewInfo())
        viewInfo->ClientBounds(R);
}

namespace {

// The items list of the view's customization form, when it shows one.
TvlCustomGridItemsListBox* customizationListOf(TvlCustomGridController* AController)
{
    TvlCustomGridCustomizationForm* form = AController != nullptr ? AController->CustomizationForm() : nullptr;
    return form != nullptr ? form->ItemsListBox() : nullptr;
}

}  // namespace

void TvlCustomGridMovingObject::GetSourceItemBounds(TRect& R)
{
    R = TRect();
    if (TvlCustomGridCellViewInfo* cell = GetSourceItemViewInfo()) {
        R = cell->Bounds;
        return;
    }
    // An entry of the customization form's list, in the site's coordinates.
    TvlCustomGridItemsListBox* list = IsSourceItemInCustomizationForm() ? customizationListOf(Controller()) : nullptr;
    const int index = list != nullptr ? list->IndexOfItem(FSourceItem) : -1;
    if (index == -1 || Site() == nullptr || !Site()->HandleAllocated() || !list->HandleAllocated())
        return;
    const TRect item = list->ItemRect(index);
    const TPoint topLeft = Site()->ScreenToClient(list->ClientToScreen(item.TopLeft()));
    R = TRect{topLeft.X, topLeft.Y, topLeft.X + item.Width(), topLeft.Y + item.Height()};
}

void TvlCustomGridMovingObject::InitDragImage()
{
    TRect r;
    GetSourceItemBounds(r);
    FDragImage->Init(r, SourcePoint());
    TvlCustomGridCellViewInfo* cell = GetSourceItemViewInfo();
    TvlCustomGridItemsListBox* list = cell == nullptr ? customizationListOf(Controller()) : nullptr;
    if ((cell == nullptr && list == nullptr) || r.IsEmpty())
        return;
    TvlCanvas* canvas = FDragImage->ImageCanvas();
    const TPoint saved = canvas->GetWindowOrg();
    canvas->SetWindowOrg(TPoint{r.Left, r.Top});
    try {
        if (cell != nullptr)
            cell->Paint(canvas);
        else
            list->PaintItem(canvas, r, FSourceItem);
    } catch (...) {
        canvas->SetWindowOrg(saved);
        throw;
    }
    canvas->SetWindowOrg(saved);
}

void TvlCustomGridMovingObject::ShowArrows(bool AVisible)
{
    const bool visible = AVisible && IsDestinationEffective();
    TRect clip;
    GetArrowsClipRect(clip);
    for (int i = 0; i < 2; ++i) {
        TvlDragAndDropArrow* arrow = FArrows[size_t(i)].get();
        if (arrow == nullptr)
            continue;
        if (visible) {
            const TvlDragAndDropArrowPlace place = GetArrowPlace(i == 1);
            TRect area;
            GetArrowAreaBounds(place, area);
            arrow->Init(Site(), area, clip, place);
            arrow->ShowImage();
        } else {
            arrow->HideImage();
        }
    }
}

void TvlCustomGridMovingObject::ShowDragImage(bool AVisible)
{
    if (FDragImage == nullptr)
        return;
    if (AVisible) {
        FDragImage->MoveTo(Site()->ClientToScreen(CurMousePos()));
        FDragImage->ShowImage();
    } else {
        FDragImage->HideImage();
    }
}

void TvlCustomGridMovingObject::DirtyChanged()
{
    ShowArrows(!Dirty());
    ShowDragImage(!Dirty());
}

TCursor TvlCustomGridMovingObject::GetDragAndDropCursor(bool Accepted) const
{
    if (Accepted)
        return crArrow;
    return const_cast<TvlCustomGridMovingObject*>(this)->CanRemove() ? crGridItemRemove : crGridNoDrop;
}

void TvlCustomGridMovingObject::BeginDragAndDrop()
{
    // The form shows the page the moved item goes to.
    if (TvlCustomGridItemsListBox* list = customizationListOf(Controller()))
        Controller()->CustomizationForm()->ActivatePage(dynamic_cast<TvlTabSheet*>(list->Parent()));
    FDragImage = std::make_unique<TvlDragImage>();
    InitDragImage();
    for (auto& arrow : FArrows)
        arrow = std::make_unique<TvlDragAndDropArrow>(FDragImage->AlphaBlended());
    if (Site() != nullptr)
        Site()->Update();
    TvlCustomGridDragAndDropObject::BeginDragAndDrop();
}

void TvlCustomGridMovingObject::DragAndDrop(const TPoint& P, bool& Accepted)
{
    TvlCustomGridDragAndDropObject::DragAndDrop(P, Accepted);
    ShowDragImage(true);
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        controller->CheckScrolling(P);
}

void TvlCustomGridMovingObject::EndDragAndDrop(bool Accepted)
{
    TvlCustomGridDragAndDropObject::EndDragAndDrop(Accepted);
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        controller->SetScrollDirection(dirNone);
    for (auto& arrow : FArrows)
        arrow.reset();
    FDragImage.reset();
}

// ---- item moving ----------------------------------------------------------------------------

void TvlCustomGridTableItemMovingObject::CalculateDestParams(const TvlCustomGridHitTest* AHitTest, int& AContainerKind,
                                                             std::unique_ptr<TvlGridItemContainerZone>& AZone)
{
    AContainerKind = AHitTest != nullptr && AHitTest->HitTestCode() == TvlGridCustomizationFormHitTest().HitTestCode()
                         ? gckCustomizationForm
                         : gckNone;
    AZone.reset();
}

void TvlCustomGridTableItemMovingObject::CheckDestItemContainerKind(int& AKind)
{
    if (!IsSourceItemInCustomizationForm() && AKind == gckCustomizationForm && !CanRemove())
        AKind = gckNone;
}

void TvlCustomGridTableItemMovingObject::SetDestinationZone(std::unique_ptr<TvlGridItemContainerZone> AZone)
{
    const bool same = AZone.get() == FDestZone.get() ||
                      (AZone != nullptr && FDestZone != nullptr && AZone->IsEqual(FDestZone.get()) && FDestZone->IsEqual(AZone.get()));
    if (same)
        return;
    SetDirty(true);
    FDestZone = std::move(AZone);
}

void TvlCustomGridTableItemMovingObject::SetDestContainerKind(int AKind)
{
    CheckDestItemContainerKind(AKind);
    if (AKind == FDestItemContainerKind)
        return;
    SetDirty(true);
    FDestItemContainerKind = AKind;
}

void TvlCustomGridTableItemMovingObject::DragAndDrop(const TPoint& P, bool& Accepted)
{
    TvlCustomGridViewInfo* viewInfo = ViewInfo();
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = viewInfo != nullptr ? viewInfo->GetHitTest(P) : nullptr;
    int kind = gckNone;
    std::unique_ptr<TvlGridItemContainerZone> zone;
    CalculateDestParams(hitTest.get(), kind, zone);
    SetDestinationZone(std::move(zone));
    SetDestContainerKind(kind);
    Accepted = FDestItemContainerKind != gckNone;
    TvlCustomGridTableMovingObject::DragAndDrop(P, Accepted);
}

// ---- column header moving -------------------------------------------------------------------

namespace {

TvlGridTableViewInfo* tableLayout(TvlCustomGridViewInfo* AViewInfo) { return dynamic_cast<TvlGridTableViewInfo*>(AViewInfo); }

}  // namespace

TvlGridColumn* TvlGridColumnHeaderMovingObject::Column() const { return static_cast<TvlGridColumn*>(SourceItem()); }

void TvlGridColumnHeaderMovingObject::Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridTableItemMovingObject::Init(P, AHitTest);
    if (const auto* columnHitTest = dynamic_cast<const TvlCustomGridColumnHitTest*>(AHitTest)) {
        SetSourceItem(columnHitTest->TargetColumn);
        SetSourceItemContainerKind(columnHitTest->TargetContainerKind);
    }
}

void TvlGridColumnHeaderMovingObject::CalculateDestParams(const TvlCustomGridHitTest* AHitTest, int& AContainerKind,
                                                          std::unique_ptr<TvlGridItemContainerZone>& AZone)
{
    TvlCustomGridTableItemMovingObject::CalculateDestParams(AHitTest, AContainerKind, AZone);
    TvlGridTableViewInfo* layout = tableLayout(ViewInfo());
    if (AContainerKind != gckNone || layout == nullptr || AHitTest == nullptr)
        return;
    const TPoint& p = AHitTest->HitPoint;
    if (const int zone = layout->GroupByBoxLayout()->GetZone(p); zone != -1) {
        AContainerKind = gckGroupByBox;
        AZone = std::make_unique<TvlGridItemContainerZone>(zone);
    } else if (const int headerZone = layout->HeaderLayout()->GetZone(p); headerZone != -1) {
        AContainerKind = gckHeader;
        AZone = std::make_unique<TvlGridItemContainerZone>(headerZone);
    }
}

void TvlGridColumnHeaderMovingObject::CheckDestItemContainerKind(int& AKind)
{
    if (AKind == gckGroupByBox && !Column()->CanGroup())
        AKind = gckNone;
    TvlCustomGridTableItemMovingObject::CheckDestItemContainerKind(AKind);
}

bool TvlGridColumnHeaderMovingObject::CanRemove()
{
    TvlGridColumn* column = Column();
    if (column == nullptr || !column->VisibleForCustomization())
        return false;
    if (SourceItemContainerKind() == gckGroupByBox)
        return column->CanGroup();
    if (SourceItemContainerKind() == gckHeader) {
        auto* view = static_cast<TvlGridTableView*>(GridView());
        return column->CanHide() && (Controller()->Customization() || view->OptionsCustomize()->ColumnHiding());
    }
    return false;
}

TvlCustomGridCellViewInfo* TvlGridColumnHeaderMovingObject::GetSourceItemViewInfo()
{
    TvlGridTableViewInfo* layout = tableLayout(ViewInfo());
    TvlGridColumn* column = Column();
    if (layout == nullptr || column == nullptr)
        return nullptr;
    if (SourceItemContainerKind() == gckHeader && column->VisibleIndex() >= 0 &&
        column->VisibleIndex() < layout->HeaderLayout()->Count())
        return layout->HeaderLayout()->Items(column->VisibleIndex());
    if (SourceItemContainerKind() == gckGroupByBox && column->GroupIndex() >= 0 &&
        column->GroupIndex() < layout->GroupByBoxLayout()->Count())
        return layout->GroupByBoxLayout()->Items(column->GroupIndex());
    return nullptr;
}

void TvlGridColumnHeaderMovingObject::GetArrowsClipRect(TRect& R)
{
    TvlCustomGridTableItemMovingObject::GetArrowsClipRect(R);
    if (TvlCustomGridViewInfo* viewInfo = ViewInfo()) {
        R.Left = viewInfo->Bounds().Left;
        R.Right = viewInfo->Bounds().Right;
    }
}

void TvlGridColumnHeaderMovingObject::GetArrowAreaBounds(TvlDragAndDropArrowPlace APlace, TRect& R)
{
    TvlGridTableViewInfo* layout = tableLayout(ViewInfo());
    if (layout == nullptr || DestItemContainerKind() != gckGroupByBox) {
        GetHeaderArrowBounds(APlace, R);
        return;
    }
    TvlGridGroupByBoxViewInfo* box = layout->GroupByBoxLayout();
    const int z = zoneIndex();
    const int count = box->Count();
    if (z >= 0 && z < count) {
        // Grouped headers are staggered: the arrows follow the steps.
        R = box->Items(z)->Bounds;
        R.Left -= 2;
        R.Right -= 2;
        if (z > 0) {
            R.Top -= box->ItemStep() / 2;
            R.Bottom -= box->ItemStep() / 2;
        }
    } else if (z == count && count > 0) {
        R = box->Items(count - 1)->Bounds;
        R.Left = R.Right + 2;
    } else {
        R = box->Bounds;
        R.Left += 6;
        R.Top += 8;
        R.Bottom -= 8;
    }
}

void TvlGridColumnHeaderMovingObject::GetHeaderArrowBounds(TvlDragAndDropArrowPlace APlace, TRect& R)
{
    (void)APlace;
    R = TRect();
    TvlGridTableViewInfo* layout = tableLayout(ViewInfo());
    if (layout == nullptr)
        return;
    TvlGridHeaderViewInfo* header = layout->HeaderLayout();
    const int z = zoneIndex();
    if (z == header->Count()) {
        if (header->Count() == 0) {
            R = header->Bounds;
        } else {
            // After the last header: the end of the header row.
            R = header->Items(header->Count() - 1)->Bounds;
            R.Left = R.Right;
        }
    } else if (z >= 0 && z < header->Count()) {
        R = header->Items(z)->Bounds;
    }
}

bool TvlGridColumnHeaderMovingObject::IsPositionChanged()
{
    TvlGridColumn* column = Column();
    const int z = zoneIndex();
    if (DestItemContainerKind() == gckHeader)
        return !(SourceItemContainerKind() == gckHeader && (z == column->VisibleIndex() || z == column->VisibleIndex() + 1));
    if (DestItemContainerKind() == gckGroupByBox)
        return !(z == column->GroupIndex() || z == column->GroupIndex() + 1);
    return true;
}

bool TvlGridColumnHeaderMovingObject::IsDestinationEffective()
{
    TvlGridColumn* column = Column();
    if (column == nullptr)
        return false;
    if (DestItemContainerKind() == gckHeader)
        return !column->Visible() || IsPositionChanged();
    if (DestItemContainerKind() == gckGroupByBox)
        return column->GroupIndex() == -1 || IsPositionChanged();
    return false;
}

void TvlGridColumnHeaderMovingObject::MoveItemToDestination()
{
    auto* view = static_cast<TvlGridTableView*>(GridView());
    TvlGridColumn* column = Column();
    const int z = zoneIndex();
    int index;
    if (z >= view->VisibleColumnCount()) {
        index = view->ColumnCount() - 1;
    } else {
        index = view->VisibleColumns(z)->Index();
        if (column->Index() < index)
            --index;
    }
    column->SetIndex(index);
}

void TvlGridColumnHeaderMovingObject::EndDragAndDrop(bool Accepted)
{
    TvlCustomGridTableItemMovingObject::EndDragAndDrop(Accepted);
    TvlGridColumn* column = Column();
    if (!Accepted || column == nullptr)
        return;
    auto* view = static_cast<TvlGridTableView*>(GridView());
    const int oldGroupIndex = column->GroupIndex();
    const int oldIndex = column->Index();
    const bool oldVisible = column->Visible();
    TvlCustomGrid* grid = view->Control();
    // One run of the grid's changes for the whole drop.
    if (grid != nullptr)
        grid->BeginUpdate();
    try {
        if (DestItemContainerKind() == gckHeader) {
            if (IsDestinationEffective()) {
                MoveItemToDestination();
                if (SourceItemContainerKind() == gckGroupByBox && column->CanGroup())
                    column->SetGroupIndex(-1);
                column->SetVisible(true);
            }
        } else if (DestItemContainerKind() == gckGroupByBox) {
            if (IsDestinationEffective()) {
                int z = zoneIndex();
                if (column->GroupIndex() != -1 && column->GroupIndex() < z)
                    --z;
                column->ChangeGroupIndexByUser(z);
            }
        } else if (CanRemove()) {
            if (SourceItemContainerKind() == gckHeader) {
                if (column->CanHide())
                    column->SetVisible(false);
            } else {
                const bool hideAnyway =
                    (view->OptionsCustomize()->ColumnHiding() && column->CanHide()) || Controller()->Customization();
                column->ChangeGroupIndexByUser(-1, DestItemContainerKind() != gckCustomizationForm && !hideAnyway);
            }
        }
    } catch (...) {
        if (grid != nullptr)
            grid->EndUpdate();
        throw;
    }
    if (grid != nullptr)
        grid->EndUpdate();
    if (column->GroupIndex() != oldGroupIndex)
        Controller()->MakeFocusedRecordVisible();
    if (column->GroupIndex() != oldGroupIndex || column->Index() != oldIndex || column->Visible() != oldVisible)
        view->DoColumnPosChanged(column);
}
