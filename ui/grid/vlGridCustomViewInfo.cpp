// The layout object of a view with its site, the per-record cache of
// values that outlive a calculation, the view painter and the view data.
#include <climits>

#include "ui/data/vlData.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomView.h"
#include "ui/grid/vlGridCustomViewCustomization.h"
#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridSortingBySummary.h"

// ---- view info ----------------------------------------------------------------------------

TvlCustomGridViewInfo::TvlCustomGridViewInfo(TvlCustomGridView* AGridView)
    : TvlGridViewHandler(AGridView), FMousePos{INT_MAX, INT_MAX}
{
}

TvlCustomGridViewInfo::~TvlCustomGridViewInfo()
{
    // The site goes first: while it goes it may still ask its layout.
    DestroySite();
}

// The site is created first and goes last: BeforeDestruction drops the view infos while the site
// still exists, and only the destructor frees it. Code in the view infos can therefore use the
// site for as long as they exist.
void TvlCustomGridViewInfo::AfterConstruction()
{
    CreateSite();
    CreateViewInfos();
}

void TvlCustomGridViewInfo::BeforeDestruction() { DestroyViewInfos(false); }

void TvlCustomGridViewInfo::RecreateViewInfos()
{
    // Bounds given through SetClientBounds do not survive this call: ClientBounds goes back to
    // GetDefaultClientBounds until they are set again.
    FIsClientBoundsOverridden = false;
    DestroyViewInfos(true);
    CreateViewInfos();
}

// Tells whether the site may lose its parent when hidden. UpdateSiteVisibility parks the site
// instead when the answer is false, because taking a focused window, or one that holds it, out of
// its parent would lose the focus.
bool TvlCustomGridViewInfo::IsSiteRemovable()
{
    TvlCustomGrid* grid = Control();
    if (grid == nullptr || GridView()->IsDestroying())
        return true;
    if (!CanRemoveSite || FSite->Focused())
        return false;
    // The walk below starts at the parent of the focused view's site, so it finds only sites
    // nested inside this one. The case of this site having the focus itself is settled by the
    // Focused test above.
    TvlCustomGridView* focused = grid->FocusedView();
    if (focused == nullptr || focused->ViewInfo() == nullptr)
        return true;
    // A site that holds the focused view's site keeps the focus visible.
    for (const TControl* c = focused->ViewInfo()->Site()->Parent(); c != nullptr; c = c->Parent())
        if (c == FSite.get())
            return false;
    return true;
}

// The class is a pointer to a creating function, which CreateSite calls with this view info. A
// view info with its own kind of site returns another function here.
TvlGridSiteClass TvlCustomGridViewInfo::GetSiteClass() const
{
    return &vlGridCreate<TvlGridSite, TvlGridSite, TvlCustomGridViewInfo*>;
}

// Runs at the end of MainCalculate, also after a failed calculation. The scroll bars are updated
// before the coordinates are checked. Internal view infos leave the controller alone.
void TvlCustomGridViewInfo::AfterCalculate()
{
    if (IsInternal())
        return;
    if (TvlCustomGridController* controller = GridView()->Controller()) {
        controller->UpdateScrollBars(true);
        if (CanCheckCoordinates())
            controller->CheckCoordinates();
    }
}

// Adds only the horizontal scroll bar to the height the caller passes in. AFullyVisible is left as
// it came.
void TvlCustomGridViewInfo::CalculateNaturalHeight(const TSize& AAvailableSize, int& AHeight, bool& AFullyVisible)
{
    (void)AAvailableSize;
    (void)AFullyVisible;
    AddHScrollBarHeight(AHeight);
}

void TvlCustomGridViewInfo::CalculateNaturalWidth(int AMaxWidth, int& AWidth)
{
    if (FSite->IsVScrollBarVisible())
        AWidth += FSite->GetVScrollBarBounds().Width();
    // The limit is applied after the scroll bar is added, so the bar counts towards it: a width of
    // 300 with a 17 pixel bar and a maximum of 310 gives 310, not 317.
    AWidth = std::min(AWidth, AMaxWidth);
}

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridViewInfo::GetNoneHitTest(const TPoint& P)
{
    std::unique_ptr<TvlCustomGridHitTest> result = vlGridHitTest<TvlGridViewNoneHitTest>(P);
    InitHitTest(result.get());
    return result;
}

const TBitmap* TvlCustomGridViewInfo::GetBackgroundBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    if (bitmaps == nullptr)
        return nullptr;
    const TBitmap* bitmap = bitmaps->GetBitmap(0);
    // An empty bitmap counts as none, so that DrawBackground fills with the background colour
    // instead.
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

TColor TvlCustomGridViewInfo::GetBackgroundColor()
{
    TvlViewParams params;
    GridView()->Styles()->ResolveViewParams(TvlCustomGridViewStyles::vsBackground, nullptr, nullptr, params);
    return params.Color;
}

// Guards CheckSiteVisibility: the site is neither shown nor hidden for an internal view info,
// while a natural size is being measured, or while the data controller is updating its items.
bool TvlCustomGridViewInfo::CanUpdateSite()
{
    if (IsInternal() || FIsCalculatingNaturalSize)
        return false;
    TvlCustomDataController* dataController = DataController();
    return dataController == nullptr || !dataController->IsUpdatingItems();
}

void TvlCustomGridViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    // Hit tests of other classes carry no view and pass through unchanged.
    if (auto* viewHitTest = dynamic_cast<TvlCustomGridViewHitTest*>(AHitTest))
        viewHitTest->View = GridView();
}

void TvlCustomGridViewInfo::UpdateSiteVisibility(bool AVisible)
{
    // The mouse position is taken first, while the site still has its old place and parent, since
    // the conversion to client coordinates depends on both.
    UpdateMousePos();
    if (AVisible) {
        // Showing sets only the parent. The position comes from MainCalculate, which gives the
        // site its bounds before it gets here.
        FSite->SetParent(GetSiteParent());
    } else if (IsSiteRemovable()) {
        FSite->SetParent(nullptr);
    } else {
        // Out of sight but still in its parent, so the focus stays put.
        FSite->SetLeft(ParkedSiteLeft);
    }
}

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridViewInfo::GetHitTest(const TPoint& P)
{
    // A point over the customization form is the form's (a drop target of
    // item dragging); the design selector comes with the designer.
    TvlCustomGridController* controller = GridView()->Controller();
    TvlCustomGridCustomizationForm* form = controller != nullptr ? controller->CustomizationForm() : nullptr;
    // The form's bounds are screen coordinates, so P is converted from the site's client area
    // before the test, and that is tried only once the site has a handle.
    if (form != nullptr && FSite != nullptr && FSite->HandleAllocated() &&
        PtInRect(form->BoundsRect(), FSite->ClientToScreen(P))) {
        std::unique_ptr<TvlCustomGridHitTest> result = vlGridHitTest<TvlGridCustomizationFormHitTest>(P);
        InitHitTest(result.get());
        return result;
    }
    return GetNoneHitTest(P);
}

TRect TvlCustomGridViewInfo::GetSiteBounds() const { return FSite != nullptr ? FSite->BoundsRect() : TRect(); }

void TvlCustomGridViewInfo::AddHScrollBarHeight(int& AHeight)
{
    if (FSite->IsHScrollBarVisible())
        AHeight += FSite->GetHScrollBarBounds().Height();
}

TvlCanvas* TvlCustomGridViewInfo::Canvas() const { return FSite->GetActiveCanvas(); }

void TvlCustomGridViewInfo::ClientBounds(TRect& R)
{
    if (FIsClientBoundsOverridden)
        R = FClientBoundsOverride;
    else
        GetDefaultClientBounds(R);
}

int TvlCustomGridViewInfo::ClientHeight()
{
    TRect r;
    ClientBounds(r);
    return r.Height();
}

int TvlCustomGridViewInfo::ClientWidth()
{
    TRect r;
    ClientBounds(r);
    return r.Width();
}

// A detail view is internal as soon as any master above it is: the question is passed up the chain
// of masters until one says yes or the chain ends.
bool TvlCustomGridViewInfo::IsInternal()
{
    if (IsInternalUse())
        return true;
    TvlCustomGridView* master = GridView()->MasterGridView();
    return master != nullptr && master->ViewInfo() != nullptr && master->ViewInfo()->IsInternal();
}

void TvlCustomGridViewInfo::SetClientBounds(const TRect& R)
{
    FClientBoundsOverride = R;
    FIsClientBoundsOverridden = true;
}

void TvlCustomGridViewInfo::CreateSite() { FSite = GetSiteClass()(this); }

void TvlCustomGridViewInfo::DestroySite() { FSite.reset(); }

// A detail's site lies inside its master's site, and only a view without a master sits directly on
// the grid. IsSiteRemovable relies on this nesting when it walks up the parents.
TWinControl* TvlCustomGridViewInfo::GetSiteParent() const
{
    if (TvlCustomGridView* master = GridView()->MasterGridView())
        if (master->ViewInfo() != nullptr)
            return master->ViewInfo()->Site();
    return Control();
}

// Compares addresses only and never reads ACell, so it can be asked about a cell that may have
// been destroyed in the meantime.
bool TvlCustomGridViewInfo::IsCellAlive(const TvlCustomGridCellViewInfo* ACell) const
{
    return std::find(FGuardedCells.begin(), FGuardedCells.end(), ACell) != FGuardedCells.end();
}

// The list may hold one cell several times. Without AAll a single entry goes, so a cell entered
// twice is still alive after one call and no longer after the second. With AAll every entry goes
// at once. A cell that is not listed is ignored.
void TvlCustomGridViewInfo::RemoveGuardedCell(const TvlCustomGridCellViewInfo* ACell, bool AAll)
{
    if (AAll) {
        std::erase(FGuardedCells, ACell);
        return;
    }
    auto it = std::find(FGuardedCells.begin(), FGuardedCells.end(), ACell);
    if (it != FGuardedCells.end())
        FGuardedCells.erase(it);
}

void TvlCustomGridViewInfo::UpdateMousePos()
{
    // A parked site is far from its real place, and a position converted against it would be
    // meaningless, so the last one is kept.
    if (FSite->IsParked())
        return;
    if (FSite->HandleAllocated() && !FSite->IsDesigning())
        FMousePos = FSite->ScreenToClient(Mouse->CursorPos());
    else
        FMousePos = TPoint{INT_MAX, INT_MAX};
}

// AVisible is only a wish: the site is shown only if the view is visible too. The flag is up for
// the length of the change and comes down even when the change throws.
void TvlCustomGridViewInfo::CheckSiteVisibility(bool AVisible)
{
    if (!CanUpdateSite())
        return;
    FIsUpdatingSiteVisibility = true;
    try {
        UpdateSiteVisibility(AVisible && GridView()->IsVisible());
    } catch (...) {
        FIsUpdatingSiteVisibility = false;
        throw;
    }
    FIsUpdatingSiteVisibility = false;
}

// The font stays selected in the canvas afterwards. With a null AFont the text is measured in
// whatever font the canvas has at that moment.
int TvlCustomGridViewInfo::GetFontHeight(const TFont* AFont)
{
    TvlCanvas* canvas = Canvas();
    if (AFont != nullptr)
        canvas->SetFont(AFont);
    return canvas->TextHeight(QStringLiteral("Qq"));
}

void TvlCustomGridViewInfo::GetNaturalHeight(const TSize& AAvailableSize, int& AHeight, bool& AFullyVisible)
{
    // While the flag is up CanUpdateSite answers false, so a calculation started by the measuring
    // does not show, hide or park the site.
    FIsCalculatingNaturalSize = true;
    try {
        CalculateNaturalHeight(AAvailableSize, AHeight, AFullyVisible);
    } catch (...) {
        FIsCalculatingNaturalSize = false;
        throw;
    }
    FIsCalculatingNaturalSize = false;
}

void TvlCustomGridViewInfo::GetNaturalWidth(int AMaxWidth, int& AWidth)
{
    // Held for the same reason as in GetNaturalHeight, and lowered on an exception too, or the
    // site could no longer be shown or hidden.
    FIsCalculatingNaturalSize = true;
    try {
        CalculateNaturalWidth(AMaxWidth, AWidth);
    } catch (...) {
        FIsCalculatingNaturalSize = false;
        throw;
    }
    FIsCalculatingNaturalSize = false;
}

// Lays the view out in R. A call that arrives while a calculation is running, for example because
// the site is resized below, returns at once and its R is dropped.
void TvlCustomGridViewInfo::MainCalculate(const TRect& R)
{
    if (FIsCalculating)
        return;
    // Runs before the lock is taken, so an exception here leaves nothing to undo.
    BeforeCalculate();
    FIsCalculating = true;
    // However the calculation ends, the view info is not left locked.
    auto finish = [this] {
        // The lock is released before AfterCalculate, so that a recalculation asked for by the
        // scroll bar update is carried out and not dropped.
        FIsCalculating = false;
        AfterCalculate();
        CheckSiteVisibility(true);
    };
    try {
        // The order matters: FBounds is read from the site's client area, which depends on the
        // bounds just given to it, and Calculate comes after both.
        FSite->SetBoundsRect(R);
        FBounds = FSite->GetClientBounds();
        Calculate();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TvlCustomGridViewInfo::Recalculate() { MainCalculate(FSite->BoundsRect()); }

// ---- cache ----------------------------------------------------------------------------------

void TvlCustomGridTableViewInfoCacheItem::UnassignValues(bool AKeepMaster)
{
    TvlCustomGridViewInfoCacheItem::UnassignValues(AKeepMaster);
    FIsHeightAssigned = false;
}

// Looks the record up by index on each call instead of keeping a pointer. The result is null when
// the view data is not that of a table view.
TvlCustomGridRecord* TvlCustomGridTableViewInfoCacheItem::GridRecord() const
{
    auto* viewData = dynamic_cast<TvlCustomGridTableViewData*>(Owner()->GridView()->ViewData());
    return viewData != nullptr ? viewData->GetRecordByIndex(Index()) : nullptr;
}

TvlCustomGridViewInfoCache::~TvlCustomGridViewInfoCache() { ClearItems(); }

void TvlCustomGridViewInfoCache::UnassignValues(bool AKeepMaster)
{
    // The walk up the masters can lead back into this cache; such a nested call ends here instead
    // of starting the walk again.
    if (FIsUnassigningValues)
        return;
    FIsUnassigningValues = true;
    try {
        for (auto& item : FItems)
            if (item != nullptr)
                item->UnassignValues(AKeepMaster);
        if (!AKeepMaster) {
            // A master row whose detail changed measures itself again, at
            // every level up.
            for (TvlCustomGridView* view = GridView(); view->IsDetail(); view = view->MasterGridView()) {
                // For a detail in record 4 of its master, item 4 of the master's cache is cleared,
                // and then the master is treated the same way if it is a detail itself.
                TvlCustomGridView* master = view->MasterGridView();
                const int masterIndex = view->MasterRecordIndex();
                if (master->ViewInfoCache() != nullptr && masterIndex >= 0)
                    if (TvlCustomGridViewInfoCacheItem* item = master->ViewInfoCache()->GetItem(masterIndex))
                        item->UnassignValues(false);
            }
        }
    } catch (...) {
        FIsUnassigningValues = false;
        throw;
    }
    FIsUnassigningValues = false;
}

// Never creates anything: a bad index and a slot whose item has not been asked for yet both give
// null. GetItem is the one that fills slots.
TvlCustomGridViewInfoCacheItem* TvlCustomGridViewInfoCache::GetItemIfExists(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    return FItems[size_t(AIndex)].get();
}

TvlCustomGridViewInfoCacheItem* TvlCustomGridViewInfoCache::GetItem(int AIndex)
{
    if (AIndex < 0)
        return nullptr;
    // An index past the end (a record count not yet passed on) grows the list.
    if (AIndex >= Count())
        FItems.resize(size_t(AIndex) + 1);
    auto& item = FItems[size_t(AIndex)];
    if (item == nullptr)
        item = GetItemClass(AIndex)(this, AIndex);
    return item.get();
}

// Drops every item even when the count stays the same, so pointers from GetItem end here.
// FGeneration moves on with each call, and a kept copy of it shows that the items have been
// replaced. A negative count gives an empty list.
void TvlCustomGridViewInfoCache::SetCount(int N)
{
    ++FGeneration;
    FItems.clear();
    FItems.resize(size_t(std::max(0, N)));
}

TvlCustomGridViewInfoCacheItemClass TvlCustomGridTableViewInfoCache::GetItemClass(int AIndex)
{
    (void)AIndex;
    return &vlGridCreate<TvlCustomGridTableViewInfoCacheItem, TvlCustomGridViewInfoCacheItem, TvlCustomGridViewInfoCache*, int>;
}

// ---- view painter ---------------------------------------------------------------------------

TvlCustomGridPainter::~TvlCustomGridPainter() = default;

// Fills what is left of the background region once the content has taken its parts out through
// ExcludeFromBackground. The content is drawn first and the background only around it, so no pixel
// of an excluded part is painted over.
void TvlCustomGridPainter::DrawBackground()
{
    TvlCustomGridViewInfo* viewInfo = ViewInfo();
    TvlCanvas* canvas = Canvas();
    if (const TBitmap* bitmap = viewInfo->GetBackgroundBitmap()) {
        canvas->SaveClipRegion();
        canvas->SetClipRegion(*FBackgroundRegion, roIntersect);
        // The fill covers the full bounds and the clip region cuts it to the free parts, so the
        // bitmap is laid out from the view's bounds and not anew for each part.
        canvas->FillRect(viewInfo->Bounds(), bitmap);
        canvas->RestoreClipRegion();
    } else {
        canvas->FillRegion(FBackgroundRegion->Handle(), viewInfo->GetBackgroundColor());
    }
}

void TvlCustomGridPainter::AfterPaint()
{
    // DrawBackground needs the region, so it is freed only afterwards. The clip region saved by
    // BeforePaint is put back last.
    DrawBackground();
    FBackgroundRegion.reset();
    if (FBeforePaintClipRegion != nullptr)
        Canvas()->SetClipRegion(std::move(FBeforePaintClipRegion), roSet);
}

void TvlCustomGridPainter::BeforePaint()
{
    FBeforePaintClipRegion = Canvas()->GetClipRegion();
    // The background starts as the whole view and only shrinks while the content is painted.
    FBackgroundRegion = std::make_unique<TvlRegion>(ViewInfo()->Bounds());
}

// A focused control gets the canvas's own focus rectangle. Otherwise a one pixel frame is
// inverted, unless AHideFocusRect is set or R is empty.
void TvlCustomGridPainter::DrawFocusRect(const TRect& R, bool AHideFocusRect)
{
    TvlCanvas* canvas = Canvas();
    if (GridView()->IsControlFocused()) {
        canvas->DrawFocusRect(R);
        return;
    }
    if (AHideFocusRect || R.IsEmpty())
        return;
    canvas->InvertRect(TRect{R.Left, R.Top, R.Right, R.Top + 1});
    if (R.Height() > 1)
        canvas->InvertRect(TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom});
    if (R.Height() > 2) {
        // The side lines leave out the top and bottom rows, because a corner inverted twice would
        // look untouched. For a rectangle 10 wide and 5 high, rows 0 and 4 are inverted in full
        // and the sides cover rows 1 to 3.
        canvas->InvertRect(TRect{R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1});
        if (R.Width() > 1)
            canvas->InvertRect(TRect{R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1});
    }
}

// During Paint the canvas and view info passed to it are used; at other times those of the view.
TvlCanvas* TvlCustomGridPainter::Canvas() const { return FPaintCanvas != nullptr ? FPaintCanvas : ViewInfo()->Canvas(); }

TvlCustomGridViewInfo* TvlCustomGridPainter::ViewInfo() const
{
    return FPaintViewInfo != nullptr ? FPaintViewInfo : GridView()->ViewInfo();
}

void TvlCustomGridPainter::ExcludeFromBackground(const TRect& R)
{
    // The region exists only between BeforePaint and AfterPaint; outside a paint the call does
    // nothing.
    if (FBackgroundRegion != nullptr)
        FBackgroundRegion->Combine(TvlRegion(R), roSubtract);
}

// Paints with the given canvas and view info, which stay set until finish so that Canvas and
// ViewInfo return them throughout. Control passes through the controller's BeforePaint,
// BeforePaint, PaintContent, AfterPaint and the controller's AfterPaint.
void TvlCustomGridPainter::Paint(TvlCanvas* ACanvas, TvlCustomGridViewInfo* AViewInfo)
{
    FPaintCanvas = ACanvas;
    FPaintViewInfo = AViewInfo;
    auto finish = [this] {
        FPaintCanvas = nullptr;
        FPaintViewInfo = nullptr;
    };
    try {
        TvlCustomGridController* controller = GridView()->Controller();
        if (controller != nullptr)
            controller->BeforePaint();
        BeforePaint();
        try {
            PaintContent();
        } catch (...) {
            // After a failed content paint the background is not drawn, but the clip region still
            // goes back. This must happen before finish, while Canvas still returns the canvas it
            // was taken from.
            FBackgroundRegion.reset();
            if (FBeforePaintClipRegion != nullptr)
                Canvas()->SetClipRegion(std::move(FBeforePaintClipRegion), roSet);
            throw;
        }
        AfterPaint();
        if (controller != nullptr)
            controller->AfterPaint();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TvlCustomGridPainter::Invalidate()
{
    // Works on the view's own view info, not on one passed to Paint, and does nothing while there
    // is no view info or site.
    if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo())
        if (TvlGridSite* site = viewInfo->Site())
            site->InvalidateRect(site->GetBounds(), false);
}

void TvlCustomGridPainter::InvalidateRect(const TRect& R)
{
    if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo())
        if (TvlGridSite* site = viewInfo->Site())
            site->InvalidateRect(R, false);
}

void TvlCustomGridPainter::InvalidateRegion(const TvlRegion* ARegion)
{
    if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo())
        if (TvlGridSite* site = viewInfo->Site())
            site->InvalidateRegion(ARegion, false);
}

// ---- view data ------------------------------------------------------------------------------

TvlSortingBySummaryEngineClass TvlCustomGridViewData::GetSortingBySummaryEngineClass() const
{
    return &TvlGridSortingBySummaryEngine::Create;
}

bool TvlCustomGridViewData::IsEmpty() const
{
    TvlCustomDataController* dataController = DataController();
    // A view without a data controller counts as empty.
    return dataController == nullptr || dataController->GetRowCount() == 0;
}
