// The record view's layout object and its painter.
#include "ui/grid/vlGridCustomTableViewInfo.h"

#include "ui/grid/vlGrid.h"

// ---- the view info ------------------------------------------------------------------------------

TvlCustomGridTableViewInfo::TvlCustomGridTableViewInfo(TvlCustomGridView* AGridView) : TvlCustomGridViewInfo(AGridView) {}

TvlCustomGridTableViewInfo::~TvlCustomGridTableViewInfo() = default;

TvlCustomGridTableController* TvlCustomGridTableViewInfo::Controller() const
{
    // A controller of another class gives nullptr, so callers that may meet one test the result
    // before using it.
    return dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller());
}

TvlCustomGridTableView* TvlCustomGridTableViewInfo::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridViewInfo::GridView());
}

TvlCustomGridTableViewData* TvlCustomGridTableViewInfo::ViewData() const { return GridView()->ViewData(); }

int TvlCustomGridTableViewInfo::ExpandButtonExtent() const { return LookAndFeelPainter()->ExpandButtonSize(); }

int TvlCustomGridTableViewInfo::GetFirstRecordIndex() const
{
    // -1 means that the layout follows the controller's top record. Any other value pins the
    // layout to that record, whatever the controller shows, and IsInternalUse then reports true.
    if (FirstRecordIndex != -1)
        return FirstRecordIndex;
    TvlCustomGridTableController* controller = Controller();
    return controller != nullptr ? controller->TopRecordIndex() : 0;
}

// ---- IvlNavigatorOwner

void TvlCustomGridTableViewInfo::NavigatorChanged(int AChangeType)
{
    GridView()->Changed(AChangeType == 0 ? vckProperty : vckLayout);
}

TRect TvlCustomGridTableViewInfo::GetNavigatorBounds() const
{
    TRect r;
    GetNavigatorSiteBounds(r);
    // The left edge, top and bottom come from the strip; the width is the one measured by the last
    // Calculate, so before a first layout it is 0.
    r.Right = r.Left + FNavigatorSize.X;
    return r;
}

// Nullptr while the view makes its handlers: the navigator is then neither
// measured nor drawn.
TvlCustomNavigatorButtons* TvlCustomGridTableViewInfo::GetNavigatorButtons() const { return GridView()->NavigatorButtons(); }

TCanvas* TvlCustomGridTableViewInfo::GetNavigatorCanvas() const
{
    TvlCanvas* canvas = Canvas();
    return canvas != nullptr ? canvas->Canvas() : nullptr;
}

TWinControl* TvlCustomGridTableViewInfo::GetNavigatorControl() const { return Site(); }

TvlLookAndFeel* TvlCustomGridTableViewInfo::GetNavigatorLookAndFeel() const
{
    TvlCustomGrid* grid = GridView()->Control();
    return grid != nullptr ? grid->LookAndFeel() : nullptr;
}

TComponent* TvlCustomGridTableViewInfo::GetNavigatorOwner() const { return GridView(); }

bool TvlCustomGridTableViewInfo::GetNavigatorShowHint() const { return GridView()->OptionsBehavior()->NavigatorHints(); }

void TvlCustomGridTableViewInfo::RefreshNavigator()
{
    if (FNavigatorViewInfo != nullptr && GetNavigatorButtons() != nullptr)
        FNavigatorViewInfo->UpdateButtonsEnabled();
}

void TvlCustomGridTableViewInfo::NavigatorStateChanged()
{
    // A pattern view, a view without a grid and a view whose navigator or buttons do not exist yet
    // have nothing to measure again.
    if (GridView()->IsPattern() || GridView()->Control() == nullptr || FNavigatorViewInfo == nullptr ||
        GetNavigatorButtons() == nullptr)
        return;
    FNavigatorViewInfo->MakeDirty();
    // The bounds are passed by reference, starting from the stored size, so that the comparison
    // below shows whether the new state changed it. An equal size needs just a repaint; another
    // size moves its neighbours and needs a new layout. FNavigatorSize itself is left for
    // Calculate to store.
    int width = FNavigatorSize.X;
    int height = FNavigatorSize.Y;
    FNavigatorViewInfo->CalculateBounds(width, height, false);
    if (width == FNavigatorSize.X && height == FNavigatorSize.Y)
        GridView()->Invalidate();
    else
        GridView()->LayoutChanged(true);
}

// ---- the view info base

void TvlCustomGridTableViewInfo::CreateViewInfos()
{
    // The pointer is released into the cell pointer type first, and AfterConstruction follows on
    // the finished object, because a part registers itself there through virtual calls that a
    // constructor could not make. The filter box thus joins the parts list before the base and the
    // records area are created.
    FFilterViewInfo = TvlGridCellViewInfoPtr<TvlGridFilterViewInfo>(GetFilterViewInfoClass()(this).release());
    FFilterViewInfo->AfterConstruction();
    TvlCustomGridViewInfo::CreateViewInfos();
    FNavigatorSiteViewInfo = TvlGridCellViewInfoPtr<TvlNavigatorSiteViewInfo>(GetNavigatorSiteViewInfoClass()(this).release());
    FNavigatorSiteViewInfo->AfterConstruction();
    // The navigator survives a recreation of the other objects, see DestroyViewInfos, so it is
    // made here just when there is none.
    if (FNavigatorViewInfo == nullptr)
        FNavigatorViewInfo = GetNavigatorViewInfoClass()(this, true);
    FRecordsViewInfo = GetRecordsViewInfoClass()(this);
}

void TvlCustomGridTableViewInfo::DestroyViewInfos(bool AIsRecreating)
{
    // Destruction runs in the reverse order of CreateViewInfos: the records area goes first and
    // the filter box last, after the base has dropped its own objects.
    FRecordsViewInfo.reset();
    FNavigatorSiteViewInfo.reset();
    if (!AIsRecreating)
        FNavigatorViewInfo.reset();
    TvlCustomGridViewInfo::DestroyViewInfos(AIsRecreating);
    FFilterViewInfo.reset();
}

bool TvlCustomGridTableViewInfo::isNavigatorSiteVisible() const
{
    // The null test lets layout questions be asked before CreateViewInfos and after
    // DestroyViewInfos.
    return FNavigatorSiteViewInfo != nullptr && FNavigatorSiteViewInfo->GetVisible();
}

void TvlCustomGridTableViewInfo::AdjustClientBounds(TRect& R)
{
    TvlCustomGridViewInfo::AdjustClientBounds(R);
    // With a horizontal scroll bar the strip shares the bar's row and costs no client height.
    // Without one it takes a row of its own, as GetNavigatorSiteBounds places it, so both must
    // test the same condition.
    if (CalculateDown && isNavigatorSiteVisible() && !Site()->IsHScrollBarVisible())
        R.Bottom -= FNavigatorSiteViewInfo->GetHeight();
}

void TvlCustomGridTableViewInfo::AfterCalculate()
{
    TvlCustomGridViewInfo::AfterCalculate();
    // The editor check is put off until after the next paint, and a layout that may not update the
    // site leaves the editor alone.
    if (CanUpdateSite())
        if (TvlCustomGridTableController* controller = Controller())
            controller->PostponeCheckEdit();
}

void TvlCustomGridTableViewInfo::Calculate()
{
    FRecordsViewInfo->MainCalculate();
    TvlCustomGridViewInfo::Calculate();
    if (isNavigatorSiteVisible()) {
        TRect siteBounds;
        GetNavigatorSiteBounds(siteBounds);
        // The navigator is measured from width 0 at the strip's height, and without buttons its
        // width stays 0. The size is stored before the strip's bounds are asked for again, so that
        // whatever depends on it sees the new value, and the navigator itself is laid out last,
        // inside the final strip.
        int width = 0;
        int height = siteBounds.Height();
        if (GetNavigatorButtons() != nullptr)
            FNavigatorViewInfo->CalculateBounds(width, height, false);
        FNavigatorSize = TPoint{width, height};
        GetNavigatorSiteBounds(siteBounds);
        FNavigatorSiteViewInfo->CalculateRect(siteBounds);
        if (GetNavigatorButtons() != nullptr)
            FNavigatorViewInfo->Calculate();
    }
}

void TvlCustomGridTableViewInfo::GetDefaultClientBounds(TRect& R)
{
    TvlCustomGridViewInfo::GetDefaultClientBounds(R);
    // The bands are taken off here and PartRect adds them back to find each band, so a part's
    // Height has to stay the same between the two.
    R.Top += TopPartsHeight();
    R.Bottom -= BottomPartsHeight();
}

void TvlCustomGridTableViewInfo::CalculateNaturalHeight(const TSize& AAvailableSize, int& AHeight, bool& AFullyVisible)
{
    // The strip's height is added before the base method runs, so the base already counts it when
    // it compares the height with the available size.
    if (isNavigatorSiteVisible() && !Site()->IsHScrollBarVisible())
        AHeight += FNavigatorSiteViewInfo->GetHeight();
    TvlCustomGridViewInfo::CalculateNaturalHeight(AAvailableSize, AHeight, AFullyVisible);
}

void TvlCustomGridTableViewInfo::VisibilityChanged(bool AVisible)
{
    TvlCustomGridViewInfo::VisibilityChanged(AVisible);
    if (FRecordsViewInfo != nullptr)
        FRecordsViewInfo->VisibilityChanged(AVisible);
}

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridTableViewInfo::GetNoneHitTest(const TPoint& P)
{
    std::unique_ptr<TvlCustomGridHitTest> result;
    // The site's client area holds the parts too; below it lies the
    // navigator strip.
    if (PtInRect(Site()->GetClientBounds(), P)) {
        // Parts are asked in list order and before the records, so where areas overlap the first
        // visible part that answers wins.
        for (TvlCustomGridPartViewInfo* part : FParts)
            if (part->GetVisible() && (result = part->GetHitTest(P)) != nullptr)
                return result;
        if (FRecordsViewInfo != nullptr && (result = FRecordsViewInfo->HitTestAt(P)) != nullptr)
            return result;
    } else if (FNavigatorSiteViewInfo != nullptr && (result = FNavigatorSiteViewInfo->GetHitTest(P)) != nullptr) {
        return result;
    }
    return TvlCustomGridViewInfo::GetNoneHitTest(P);
}

void TvlCustomGridTableViewInfo::AdjustHScrollBarBounds(TRect& R)
{
    TvlCustomGridViewInfo::AdjustHScrollBarBounds(R);
    // The bar gives up the strip's width at its left end, and GetNavigatorSiteBounds fills that
    // gap. With a strip 100 wide, a bar that began at 0 begins at 100 and the strip covers 0 to
    // 100.
    if (isNavigatorSiteVisible())
        R.Left += FNavigatorSiteViewInfo->GetWidth();
}

bool TvlCustomGridTableViewInfo::IsInternalUse() { return TvlCustomGridViewInfo::IsInternalUse() || FirstRecordIndex != -1; }

void TvlCustomGridTableViewInfo::UpdateSiteVisibility(bool AVisible)
{
    // The records area passes the change on as 1 for shown and 0 for hidden, and it does so before
    // the base acts. It may not exist yet.
    if (FRecordsViewInfo != nullptr)
        FRecordsViewInfo->DetailsNotification(AVisible ? 1 : 0);
    TvlCustomGridViewInfo::UpdateSiteVisibility(AVisible);
}

// ---- own operations

void TvlCustomGridTableViewInfo::AfterScrolling() { FRecordsViewInfo->AfterScrolling(); }

// The remembered search cell belongs to a record layout that the scroll may drop, so it is
// forgotten first and looked up again when next needed.
void TvlCustomGridTableViewInfo::BeforeScrolling() { FRecordsViewInfo->ResetIncSearchingCell(); }

void TvlCustomGridTableViewInfo::PartRect(TvlCustomGridPartViewInfo* APart, TRect& R)
{
    ClientBounds(R);
    if (APart->IsFullWidth()) {
        R.Left = Bounds().Left;
        R.Right = Bounds().Right;
    } else {
        R.Right = R.Left + APart->CalculateWidth();
    }
    // The client area excludes every part: walking back from the last part
    // to this one gives this part's edge.
    const bool top = APart->PartAlignment() == gpaTop;
    // With top parts of 20 and 30 and a client top of 50, the second part gets 20 to 50 and the
    // first 0 to 20. Bottom parts work alike: the last one in the list touches the client area and
    // earlier ones lie further out. Both edges move during the walk, but the final step uses the
    // one on the part's own side.
    for (int i = PartCount() - 1; i >= 0; --i) {
        TvlCustomGridPartViewInfo* part = FParts[size_t(i)];
        if (part->PartAlignment() == gpaTop)
            R.Top -= part->Height;
        else
            R.Bottom += part->Height;
        if (part == APart)
            break;
    }
    if (top)
        R.Bottom = R.Top + APart->Height;
    else
        R.Top = R.Bottom - APart->Height;
}

TvlGridFilterViewInfoClass TvlCustomGridTableViewInfo::GetFilterViewInfoClass() const
{
    return &vlGridCreate<TvlGridFilterViewInfo, TvlGridFilterViewInfo, TvlCustomGridTableViewInfo*>;
}

int TvlCustomGridTableViewInfo::GetNavigatorOffset() const { return GridView()->OptionsView()->NavigatorOffset(); }

void TvlCustomGridTableViewInfo::GetNavigatorSiteBounds(TRect& R) const
{
    TvlGridSite* site = Site();
    const int width = FNavigatorSiteViewInfo->GetWidth();
    if (site->IsHScrollBarVisible()) {
        // Directly left of the scroll bar, which is shortened by as much.
        R = site->GetHScrollBarBounds();
        // The right edge must be taken from the bar's left edge before Left is overwritten. A bar
        // starting at 120 with a strip 120 wide gives 0 to 120.
        R.Right = R.Left;
        R.Left = R.Right - width;
    } else {
        // Below the client area, under the vertical scroll bar too.
        R = site->GetClientBounds();
        if (site->IsVScrollBarVisible())
            R.Right += site->GetVScrollBarBounds().Width();
        // The old bottom becomes the top before Bottom grows by the strip's height; the other way
        // round the rectangle would be empty.
        R.Top = R.Bottom;
        R.Bottom += FNavigatorSiteViewInfo->GetHeight();
    }
}

TvlNavigatorSiteViewInfoClass TvlCustomGridTableViewInfo::GetNavigatorSiteViewInfoClass() const
{
    return &vlGridCreate<TvlNavigatorSiteViewInfo, TvlNavigatorSiteViewInfo, TvlCustomGridTableViewInfo*>;
}

TvlNavigatorViewInfoClass TvlCustomGridTableViewInfo::GetNavigatorViewInfoClass() const
{
    return &vlGridCreate<TvlNavigatorViewInfo, TvlNavigatorViewInfo, IvlNavigatorOwner*, bool>;
}

void TvlCustomGridTableViewInfo::GetNoDataToDisplayText(String& S) { S = GridView()->OptionsView()->GetNoDataToDisplayText(); }

void TvlCustomGridTableViewInfo::GetNoDataToDisplayTextBounds(TRect& R)
{
    ClientBounds(R);
    const TRect content = FRecordsViewInfo->ContentBounds;
    // Intersecting with an empty content area would leave no room for the text, so in that case
    // the whole client area is used.
    if (!content.IsEmpty())
        IntersectRect(R, R, content);
}

void TvlCustomGridTableViewInfo::GetNoDataToDisplayParams(TvlViewParams& AParams)
{
    GridView()->Styles()->ResolveViewParams(TvlCustomGridViewStyles::vsBackground, nullptr, nullptr, AParams);
}

bool TvlCustomGridTableViewInfo::IsNoDataToDisplayTextVisible()
{
    // A records area that does not exist yet does not count as an empty one, so no text appears
    // before the first layout objects are made.
    if (FRecordsViewInfo == nullptr || !FRecordsViewInfo->IsEmpty())
        return false;
    String text;
    GetNoDataToDisplayText(text);
    return !text.isEmpty();
}

int TvlCustomGridTableViewInfo::EdgePartsHeight(bool AAddScrollBarAndNavigator)
{
    int result = TopPartsHeight() + BottomPartsHeight();
    if (AAddScrollBarAndNavigator) {
        AddHScrollBarHeight(result);
        // The strip adds height just when there is no horizontal scroll bar; otherwise its row is
        // already counted by AddHScrollBarHeight.
        if (isNavigatorSiteVisible() && !Site()->IsHScrollBarVisible())
            result += FNavigatorSiteViewInfo->GetHeight();
    }
    return result;
}

void TvlCustomGridTableViewInfo::ScrollRecords(int ACount) { FRecordsViewInfo->ScrollBy(ACount); }

void TvlCustomGridTableViewInfo::ShiftContent(int DX, int DY) { FRecordsViewInfo->ShiftContent(DX, DY); }

bool TvlCustomGridTableViewInfo::CanScrollBy(int ACount) { return FRecordsViewInfo->CanScrollBy(ACount); }

void TvlCustomGridTableViewInfo::Offset(int ARecordCount, int DX, int DY)
{
    // When the layout cannot be shifted it is calculated anew, without the scrolling steps below.
    if (!CanOffset(ARecordCount, DX, DY)) {
        Recalculate();
        return;
    }
    TvlCustomGridTableController* controller = Controller();
    // This call makes the editing controller treat its editor as not placed, and
    // AfterViewInfoCalculate closes the bracket once the cells have moved. Both calls have to
    // enclose the scrolling.
    if (controller != nullptr)
        controller->BeforeViewInfoCalculate();
    BeforeScrolling();
    // A record count other than 0 takes precedence, and DX and DY are then ignored.
    if (ARecordCount != 0)
        ScrollRecords(ARecordCount);
    else
        ShiftContent(DX, DY);
    AfterScrolling();
    if (controller != nullptr)
        controller->AfterViewInfoCalculate();
}

int TvlCustomGridTableViewInfo::partsHeight(TvlGridPartAlignment AAlignment) const
{
    int result = 0;
    // The const_cast is needed because PartAlignment is not a const method; nothing is changed
    // through it. Hidden parts are not skipped, so a part that takes no room must have a Height of
    // 0.
    for (const TvlCustomGridPartViewInfo* part : FParts)
        if (const_cast<TvlCustomGridPartViewInfo*>(part)->PartAlignment() == AAlignment)
            result += part->Height;
    return result;
}

int TvlCustomGridTableViewInfo::TopPartsHeight() const { return partsHeight(gpaTop); }

int TvlCustomGridTableViewInfo::BottomPartsHeight() const { return partsHeight(gpaBottom); }

int TvlCustomGridTableViewInfo::HorzScrollBandWidth()
{
    TRect r;
    HorzScrollBand(r);
    return r.Width();
}

int TvlCustomGridTableViewInfo::VisibleRecordCount() const
{
    return FRecordsViewInfo != nullptr ? FRecordsViewInfo->VisibleCount : 0;
}

// The list does not own its parts, so a part has to be removed before it is destroyed. Its
// position decides how the bands are stacked, see PartRect.
void TvlCustomGridTableViewInfo::AddPart(TvlCustomGridPartViewInfo* APart) { FParts.push_back(APart); }

void TvlCustomGridTableViewInfo::RemovePart(TvlCustomGridPartViewInfo* APart) { std::erase(FParts, APart); }

void TvlCustomGridTableViewInfo::MovePart(TvlCustomGridPartViewInfo* APart, int AIndex)
{
    auto it = std::find(FParts.begin(), FParts.end(), APart);
    if (it == FParts.end())
        return;
    FParts.erase(it);
    // AIndex counts positions in the list without the moved part. With A, B and C, moving A to 2
    // gives B, C, A; an index of 9 is clamped to 2 and a negative one to 0.
    AIndex = std::clamp(AIndex, 0, int(FParts.size()));
    FParts.insert(FParts.begin() + AIndex, APart);
}

// ---- the painter ------------------------------------------------------------------------------

TvlCustomGridTableViewInfo* TvlCustomGridTablePainter::ViewInfo() const
{
    return static_cast<TvlCustomGridTableViewInfo*>(TvlCustomGridPainter::ViewInfo());
}

void TvlCustomGridTablePainter::DrawBackground()
{
    TvlCustomGridPainter::DrawBackground();
    // The text is drawn after the base background, which would otherwise cover it.
    if (ViewInfo()->IsNoDataToDisplayTextVisible())
        DrawNoDataToDisplayText();
}

void TvlCustomGridTablePainter::BeforePaint()
{
    TvlCustomGridPainter::BeforePaint();
    // The navigator strip is drawn before the content. Its painter asks to be excluded from
    // clipping, so later drawing leaves its area alone.
    DrawNavigator();
}

void TvlCustomGridTablePainter::PaintContent()
{
    TvlCustomGridPainter::PaintContent();
    DrawRecords();
}

void TvlCustomGridTablePainter::DrawFocusRect(const TRect& R, bool AHideFocusRect)
{
    if (ViewInfo()->GridView()->OptionsView()->FocusRect())
        TvlCustomGridPainter::DrawFocusRect(R, AHideFocusRect);
}

bool TvlCustomGridTablePainter::CanOffset(int ARecordCount, int DX, int DY)
{
    (void)ARecordCount;
    (void)DX;
    (void)DY;
    TvlCustomGridTableViewInfo* viewInfo = ViewInfo();
    // Moved window content would show a background bitmap or the no-data
    // text in the wrong place.
    return !viewInfo->Site()->IsDesigning() && viewInfo->GetBackgroundBitmap() == nullptr &&
           viewInfo->RecordsViewInfo()->BackgroundBitmap() == nullptr && !viewInfo->IsNoDataToDisplayTextVisible();
}

void TvlCustomGridTablePainter::DrawFilterBox() { ViewInfo()->FilterViewInfo()->Paint(Canvas()); }

void TvlCustomGridTablePainter::DrawNoDataToDisplayText()
{
    TvlCustomGridTableViewInfo* viewInfo = ViewInfo();
    TvlCanvas* canvas = Canvas();
    TvlViewParams params;
    viewInfo->GetNoDataToDisplayParams(params);
    // Without a font in the parameters the canvas keeps its current one, and just the text colour
    // is set on it.
    if (params.Font != nullptr)
        canvas->SetFont(params.Font);
    canvas->Font()->SetColor(params.TextColor);
    canvas->Brush()->SetColor(params.Color);
    // The clear brush style lets the background show through behind the letters. It is set back to
    // solid after drawing, because the canvas is shared with the painting that follows.
    canvas->Brush()->SetStyle(bsClear);
    String text;
    viewInfo->GetNoDataToDisplayText(text);
    TRect r;
    viewInfo->GetNoDataToDisplayTextBounds(r);
    // Centred both ways, wrapped at words.
    canvas->DrawText(text, r, 0x424, true);
    canvas->Brush()->SetStyle(bsSolid);
}

void TvlCustomGridTablePainter::DrawNavigator()
{
    TvlCustomGridTableViewInfo* viewInfo = ViewInfo();
    TvlNavigatorSiteViewInfo* site = viewInfo->NavigatorSiteViewInfo();
    if (site == nullptr || !site->GetVisible())
        return;
    // A view without navigator buttons still gets its strip painted, just with no navigator in it.
    if (viewInfo->GetNavigatorButtons() != nullptr)
        viewInfo->NavigatorViewInfo()->Paint();
    site->Paint(Canvas());
}

// The records go on the canvas painted on, which a copy of the view
// replaces with its own.
void TvlCustomGridTablePainter::DrawRecords() { ViewInfo()->RecordsViewInfo()->Paint(Canvas()); }

void TvlCustomGridTablePainter::OffsetRecords(int APixels)
{
    (void)APixels;
    // The basic behaviour repaints the whole view whatever the distance; a descendant can override
    // this and OffsetContent to move pixels instead.
    GridView()->Invalidate();
}

void TvlCustomGridTablePainter::OffsetContent(int DX, int DY)
{
    (void)DX;
    (void)DY;
    GridView()->Invalidate();
}

void TvlCustomGridTablePainter::Offset(int APixels, int DX, int DY)
{
    TvlGridSite* site = ViewInfo()->Site();
    // Without a window handle there is no window content to move or repaint.
    if (site == nullptr || !site->HandleAllocated())
        return;
    if (!CanOffset(APixels, DX, DY)) {
        GridView()->Invalidate();
        return;
    }
    TvlCustomGridController* controller = GridView()->Controller();
    controller->BeforePaint();
    // BeforePaint must be matched by AfterPaint even when moving the content throws, so the
    // handler closes the pair and passes the exception on.
    try {
        // As in the layout's Offset, a first argument other than 0 decides, and DX and DY count
        // just when it is 0.
        if (APixels != 0)
            OffsetRecords(APixels);
        else
            OffsetContent(DX, DY);
    } catch (...) {
        controller->AfterPaint();
        throw;
    }
    controller->AfterPaint();
}
