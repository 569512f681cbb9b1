// The layout of master rows: the expand column, the details site with the
// detail view of the active level, and what a row keeps of its details
// between layouts.
#include "ui/grid/vlGridTableViewInfoMasterRows.h"

#include <algorithm>

#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfoDetailsTabs.h"

namespace {

// Yields the address of a factory function for T; no painter is made here. T has to derive from
// TvlCustomGridCellPainter and be constructible from a canvas and a cell.
template <class T>
TvlGridCellPainterClass painter()
{
    return &vlGridCreate<T, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

using Item = TvlGridMasterTableViewInfoCacheItem;

// A measure of the row's details that its cache entry keeps once taken.
template <class T, class F>
T cachedValue(Item* AItem, bool Item::*AAssigned, T Item::*AValue, F ACompute)
{
    // The two member pointers must name a matching flag and value. Without a cache entry the
    // measure is simply taken again on each call.
    if (AItem != nullptr && AItem->*AAssigned)
        return AItem->*AValue;
    // Computed before the flag is touched: if the measuring throws, the entry stays unassigned and
    // the next call tries again.
    const T result = ACompute();
    if (AItem != nullptr) {
        AItem->*AValue = result;
        AItem->*AAssigned = true;
    }
    return result;
}

}  // namespace

// ---- cache entry -------------------------------------------------------------------------------

void TvlGridMasterTableViewInfoCacheItem::UnassignValues(bool AKeepMaster)
{
    // Clearing the detail's cache further down may lead back to this entry. The flag ends such a
    // circle at its second visit.
    if (FClearingValues)
        return;
    // The destructor lowers the flag on each way out, including the early return for AKeepMaster
    // and an exception. A flag left raised would block later clearing for good.
    struct Guard {
        bool& Flag;
        explicit Guard(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~Guard() { Flag = false; }
    } guard(FClearingValues);
    TvlGridTableViewInfoCacheItem::UnassignValues(AKeepMaster);
    if (AKeepMaster)
        return;
    // Only the flags are dropped. The old numbers stay in place but cachedValue() does not read
    // them while their flag is false.
    IsDetailsSiteFullyVisibleAssigned = false;
    IsDetailsSiteHeightAssigned = false;
    IsDetailsSiteNormalHeightAssigned = false;
    IsDetailsSiteWidthAssigned = false;
    // The shown detail measures itself again too.
    auto* row = dynamic_cast<TvlGridMasterDataRow*>(GridRecord());
    // HasActiveDetailGridView() is asked before ActiveDetailGridView(), so that clearing a cache
    // does not bring a detail view into being.
    if (row != nullptr && row->Expanded() && row->HasActiveDetailGridView())
        if (TvlCustomGridViewInfoCache* cache = row->ActiveDetailGridView()->ViewInfoCache())
            cache->UnassignValues(AKeepMaster);
}

// Picks the entry type per row. Group rows and rows of views without visible details get the plain
// entry, for which MasterCacheItem() returns null and the details measures are not kept.
TvlCustomGridViewInfoCacheItemClass TvlGridTableViewInfoCache::GetItemClass(int AIndex)
{
    // Only a master view's rows are looked at: the lookup makes the record.
    auto* view = dynamic_cast<TvlGridTableView*>(GridView());
    if (view != nullptr && view->IsMasterWithVisibleDetails() &&
        dynamic_cast<TvlGridMasterDataRow*>(view->ViewData()->GetRecordByIndex(AIndex)) != nullptr)
        return &vlGridCreate<TvlGridMasterTableViewInfoCacheItem, TvlCustomGridViewInfoCacheItem, TvlCustomGridViewInfoCache*, int>;
    return &vlGridCreate<TvlGridTableViewInfoCacheItem, TvlCustomGridViewInfoCacheItem, TvlCustomGridViewInfoCache*, int>;
}

// ---- details site --------------------------------------------------------------------------------

TvlGridDetailsSiteViewInfo::TvlGridDetailsSiteViewInfo(TvlGridMasterDataRowViewInfo* AMasterRowViewInfo)
    : TvlCustomGridDetailsSiteViewInfo(AMasterRowViewInfo->TableView()->Level()), FMasterRowViewInfo(AMasterRowViewInfo)
{
    // Remembered so that the destructor can tell whether the cache still has the generation this
    // site was built for.
    if (const TvlCustomGridViewInfoCache* cache = AMasterRowViewInfo->GridView()->ViewInfoCache())
        FCacheGeneration = cache->Generation();
}

// A step apart from the constructor, because virtual calls made while the base is being
// constructed would not reach overrides such as GetTabsViewInfoClass(). The row calls it right
// after creating the site.
void TvlGridDetailsSiteViewInfo::AfterConstruction()
{
    TvlCustomGridDetailsSiteViewInfo::AfterConstruction();
    // After the strip exists, so that its first visible tab is the one restored.
    if (TvlGridMasterTableViewInfoCacheItem* item = cacheItem(); item != nullptr && item->IsDetailsSiteCachedInfoAssigned())
        RestoreCachedInfo(item->DetailsSiteCachedInfo());
}

TvlGridDetailsSiteViewInfo::~TvlGridDetailsSiteViewInfo()
{
    // Has to come first: from here on HasActiveGridView() relies on the base answer alone and no
    // longer consults the master row.
    FDestroying = true;
    try {
        // A layout made only for measuring neither hides the detail's window nor overwrites the
        // saved state, since both belong to the layout on screen.
        if (!FMasterRowViewInfo->RecordGridViewInfo()->IsInternal()) {
            // The detail's window goes out of sight with its place; a detail
            // that was never made is not made now.
            if (TvlGridMasterDataRow* row = masterRow(); row != nullptr && row->HasActiveDetailGridView())
                CheckActiveViewSiteVisibility(false);
            const TvlCustomGridViewInfoCache* cache = FMasterRowViewInfo->GridView()->ViewInfoCache();
            // After a change of generation the entry at this index may stand for other contents,
            // so the state is dropped instead of being written there.
            if (cache != nullptr && cache->Generation() == FCacheGeneration)
                if (TvlGridMasterTableViewInfoCacheItem* item = cacheItem())
                    item->DetailsSiteCachedInfo() = SaveCachedInfo();
        }
    } catch (...) {
        // The state is only a convenience: losing it beats ending the program.
    }
}

TvlGridMasterTableViewInfoCacheItem* TvlGridDetailsSiteViewInfo::cacheItem() const { return FMasterRowViewInfo->MasterCacheItem(); }

TvlGridMasterDataRow* TvlGridDetailsSiteViewInfo::masterRow() const { return FMasterRowViewInfo->MasterRecord(); }

// The lambda names the base class explicitly. An unqualified call would be virtual, come back here
// and recurse without end. The three measures below follow the same pattern, each with its own
// flag.
bool TvlGridDetailsSiteViewInfo::GetFullyVisible()
{
    return cachedValue(cacheItem(), &Item::IsDetailsSiteFullyVisibleAssigned, &Item::DetailsSiteFullyVisible,
                       [this] { return TvlCustomGridDetailsSiteViewInfo::GetFullyVisible(); });
}

// Once cached, the height ignores later changes of DetailsRestHeight until UnassignValues(false)
// drops the flag.
int TvlGridDetailsSiteViewInfo::GetHeight()
{
    return cachedValue(cacheItem(), &Item::IsDetailsSiteHeightAssigned, &Item::DetailsSiteHeight,
                       [this] { return TvlCustomGridDetailsSiteViewInfo::GetHeight(); });
}

int TvlGridDetailsSiteViewInfo::GetNormalHeight()
{
    return cachedValue(cacheItem(), &Item::IsDetailsSiteNormalHeightAssigned, &Item::DetailsSiteNormalHeight,
                       [this] { return TvlCustomGridDetailsSiteViewInfo::GetNormalHeight(); });
}

int TvlGridDetailsSiteViewInfo::GetWidth()
{
    return cachedValue(cacheItem(), &Item::IsDetailsSiteWidthAssigned, &Item::DetailsSiteWidth,
                       [this] { return TvlCustomGridDetailsSiteViewInfo::GetWidth(); });
}

// Starts from the room left under the row's data, which the row must have stored in
// DetailsRestHeight beforehand, and then lets the level adjust it.
int TvlGridDetailsSiteViewInfo::GetMaxHeight() const
{
    int result = FMasterRowViewInfo->DetailsRestHeight;
    Level()->CheckHeight(result);
    return result;
}

int TvlGridDetailsSiteViewInfo::GetMaxNormalHeight() const
{
    int result = TvlCustomGridDetailsSiteViewInfo::GetMaxNormalHeight();
    Level()->CheckHeight(result);
    return result;
}

// Takes off the indents of the row's level and one more for the expand button column. With a
// client width of 500, an indent of 20 and level 2, the details get 500 - 40 - 20 = 440.
int TvlGridDetailsSiteViewInfo::GetMaxWidth() const
{
    TvlGridTableViewInfo* table = FMasterRowViewInfo->TableViewInfo();
    return table->ClientWidth() - FMasterRowViewInfo->ShownLevel() * table->IndentSize() - table->IndentSize();
}

// More than a getter: each call applies the view's pending synchronization and sets its
// internal-use flag anew. The same detail view can thus serve a measuring layout and the shown one
// in turn. The result is null when the record is not a master row.
TvlCustomGridView* TvlGridDetailsSiteViewInfo::GetActiveGridViewValue() const
{
    TvlGridMasterDataRow* row = masterRow();
    TvlCustomGridView* result = row != nullptr ? row->ActiveDetailGridView() : nullptr;
    if (result != nullptr) {
        result->ApplyPendingSynchronization();
        // The detail of a master that is only measured is only measured too.
        if (result->ViewInfo() != nullptr)
            result->ViewInfo()->IsInternalUseFlag = FMasterRowViewInfo->RecordGridViewInfo()->IsInternal();
    }
    return result;
}

// Answers without creating a detail: the row's view is fetched only after the row has said that it
// has one. A view already being destroyed counts as none.
bool TvlGridDetailsSiteViewInfo::HasActiveGridView() const
{
    if (TvlCustomGridDetailsSiteViewInfo::HasActiveGridView())
        return true;
    if (FDestroying)
        return false;
    TvlGridMasterDataRow* row = masterRow();
    if (row == nullptr || !row->HasActiveDetailGridView())
        return false;
    TvlCustomGridView* view = row->ActiveDetailGridView();
    return view != nullptr && !view->IsDestroying();
}

TvlGridLevel* TvlGridDetailsSiteViewInfo::GetActiveLevel() const
{
    TvlGridMasterDataRow* row = masterRow();
    return row != nullptr ? row->ActiveDetailLevel() : nullptr;
}

TvlLookAndFeelPainterClass TvlGridDetailsSiteViewInfo::GetLookAndFeelPainter() const
{
    return FMasterRowViewInfo->GridView()->GetLookAndFeelPainter();
}

bool TvlGridDetailsSiteViewInfo::GetVisible() const { return FMasterRowViewInfo->ShowsDetails(); }

void TvlGridDetailsSiteViewInfo::ActivateLevel(TvlGridLevel* ALevel, bool AFocusView)
{
    TvlGridMasterDataRow* row = masterRow();
    if (row == nullptr || ALevel == nullptr)
        return;
    // Changing the active detail may lay the grid out again and free this site. What follows uses
    // only the local row and the parameter, and it should stay that way.
    row->SetActiveDetailIndex(ALevel->Index());
    // The focus stays in the details when it was there as the tab was chosen.
    if (AFocusView)
        if (TvlCustomGridView* view = row->ActiveDetailGridView(); view != nullptr && !view->IsDestroying())
            view->SetFocused(true);
}

TvlCanvas* TvlGridDetailsSiteViewInfo::GetCanvas() const { return FMasterRowViewInfo->TableViewInfo()->Canvas(); }

TWinControl* TvlGridDetailsSiteViewInfo::GetContainer() const { return FMasterRowViewInfo->TableViewInfo()->Site(); }

TvlCustomGridDetailsSiteViewInfo::TTabsViewInfoClass TvlGridDetailsSiteViewInfo::GetTabsViewInfoClass() const
{
    // A row's left tabs close with the master's grid line below them.
    if (Level()->Options()->DetailTabsPosition() == dtpLeft)
        return &vlGridCreate<TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo, TvlCustomGridDetailsSiteTabsViewInfo,
                             TvlCustomGridDetailsSiteViewInfo*>;
    return TvlCustomGridDetailsSiteViewInfo::GetTabsViewInfoClass();
}

void TvlGridDetailsSiteViewInfo::InitTabHitTest(TvlGridDetailsSiteTabHitTest* AHitTest)
{
    AHitTest->Grid = FMasterRowViewInfo->GridView()->Control();
    AHitTest->Record = GetMasterRecord();
}

bool TvlGridDetailsSiteViewInfo::HasData(TvlGridLevel* ALevel) const
{
    TvlGridMasterDataRow* row = masterRow();
    return row != nullptr && ALevel != nullptr && row->DetailHasRecords(ALevel->Index());
}

bool TvlGridDetailsSiteViewInfo::SupportsTabAccelerators() const { return FMasterRowViewInfo->SupportsTabAccelerators(); }

TvlCustomGridRecord* TvlGridDetailsSiteViewInfo::GetMasterRecord() const { return FMasterRowViewInfo->GridRecord(); }

// Asks HasActiveGridView() first, because the active view is dereferenced without a null test.
void TvlGridDetailsSiteViewInfo::VisibilityChanged()
{
    if (HasActiveGridView())
        if (TvlCustomGridController* controller = GetActiveGridView()->Controller())
            controller->FocusChanged();
}

// A level maximum of 0 can never be reached, and the height is then not even measured. With a
// maximum of 200, a height of 200 counts as reached and 150 does not.
bool TvlGridDetailsSiteViewInfo::IsMaxHeightReached()
{
    const int max = Level()->MaxDetailHeight();
    return max != 0 && GetHeight() == max;
}

// ---- expand button column -------------------------------------------------------------------------

TvlGridExpandButtonCellViewInfo::TvlGridExpandButtonCellViewInfo(TvlGridMasterDataRowViewInfo* ARow) : TvlGridCellViewInfo(ARow) {}

TvlGridMasterDataRowViewInfo* TvlGridExpandButtonCellViewInfo::Row() const
{
    return static_cast<TvlGridMasterDataRowViewInfo*>(RecordViewInfo());
}

// The column runs beside both the data and the details: 20 of data and 150 of details make a cell
// 170 high.
int TvlGridExpandButtonCellViewInfo::CalculateHeight()
{
    TvlGridMasterDataRowViewInfo* row = Row();
    int result = row->DataAreaHeight();
    if (row->ShowsDetails() && row->DetailsAreaCell() != nullptr)
        result += row->DetailsAreaCell()->CalculateHeight();
    return result;
}

// Measures from the band's left edge to a fixed place in the client area, so the right edge does
// not move when BandLeft() does. With client left 0, level 1 and indent 20, BandLeft() of -30
// gives a width of 70 and BandLeft() of 20 gives 20; the right edge is 40 both times.
int TvlGridExpandButtonCellViewInfo::CalculateWidth()
{
    TvlGridMasterDataRowViewInfo* row = Row();
    TvlGridTableViewInfo* table = row->TableViewInfo();
    TRect client;
    table->ClientBounds(client);
    return client.Left + row->ShownLevel() * table->IndentSize() + GetIndentWidth() - row->BandLeft();
}

int TvlGridExpandButtonCellViewInfo::GetIndentWidth() { return Row()->TableViewInfo()->IndentSize(); }

const TBitmap* TvlGridExpandButtonCellViewInfo::GetBackgroundBitmap() { return Row()->GetBackgroundBitmap(); }

// The right side is decided here alone, whatever CellLineSides() returned for it. It needs both
// visible details and a bottom line, so it vanishes together with the horizontal grid lines.
TvlBorders TvlGridExpandButtonCellViewInfo::GetBorders()
{
    TvlBorders result = Row()->TableViewInfo()->CellLineSides(false, false);
    // A line between the column and the details only under an expanded row.
    if (Row()->ShowsDetails() && result.Contains(bBottom))
        result.Include(bRight);
    else
        result.Exclude(bRight);
    return result;
}

void TvlGridExpandButtonCellViewInfo::GetBorderBounds(TvlBorder ASide, TRect& R)
{
    TvlGridCellViewInfo::GetBorderBounds(ASide, R);
    if (ASide != bRight)
        return;
    // Leaves out the part beside the data cells, so the line runs along the details only. It
    // starts higher by the bottom line's width to meet the data's own bottom line: top 100, data
    // height 20 and width 1 give 119.
    R.Top += Row()->DataAreaHeight();
    if (GetBorders().Contains(bBottom))
        R.Top -= GetBorderWidth(bBottom);
}

// The remainder of the right edge, from the cell's top down to where the drawn line begins, such
// as 100 to 119. The qualified call fetches the full edge, the plain one the shortened line.
void TvlGridExpandButtonCellViewInfo::GetRightBorderDataPartBounds(TRect& R)
{
    TvlGridCellViewInfo::GetBorderBounds(bRight, R);
    TRect border;
    GetBorderBounds(bRight, border);
    R.Bottom = border.Top;
}

TvlGridCellPainterClass TvlGridExpandButtonCellViewInfo::GetPainterClass() { return painter<TvlGridExpandButtonCellPainter>(); }

// The shortened right border leaves the strip beside the data undrawn, so it is filled with the
// background here. A transparent cell skips this, as a fill would cover what lies behind it.
void TvlGridExpandButtonCellPainter::DrawBorder(TvlBorder ASide)
{
    TvlCustomGridCellPainter::DrawBorder(ASide);
    auto* cell = static_cast<TvlGridExpandButtonCellViewInfo*>(ViewInfo());
    if (ASide != bRight || cell->IsTransparent())
        return;
    TRect r;
    cell->GetRightBorderDataPartBounds(r);
    if (!r.IsEmpty())
        DrawBackgroundRect(r);
}

// ---- details area ------------------------------------------------------------------------------------

TvlGridDetailsAreaViewInfo::TvlGridDetailsAreaViewInfo(TvlGridMasterDataRowViewInfo* ARow) : TvlGridCellViewInfo(ARow) {}

TvlGridMasterDataRowViewInfo* TvlGridDetailsAreaViewInfo::Row() const
{
    return static_cast<TvlGridMasterDataRowViewInfo*>(RecordViewInfo());
}

int TvlGridDetailsAreaViewInfo::CalculateHeight() { return Row()->DetailsSite()->GetHeight(); }

// Uses the greatest width rather than the detail's own, so the area and its bottom line span the
// full room even beside a narrow detail.
int TvlGridDetailsAreaViewInfo::CalculateWidth() { return Row()->DetailsSite()->GetMaxWidth(); }

// Only the bottom line belongs to this cell; the line on its left is the right border of the
// expand button column.
TvlBorders TvlGridDetailsAreaViewInfo::GetBorders()
{
    const TvlGridLines lines = LineMode();
    return lines == glBoth || lines == glHorizontal ? TvlBorders{bBottom} : TvlBorders();
}

// ---- the master row ----------------------------------------------------------------------------------

TvlGridMasterDataRowViewInfo::TvlGridMasterDataRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo,
                                                           TvlCustomGridRecord* ARecord)
    : TvlGridDataRowViewInfo(ARecordsViewInfo, ARecord)
{
    // Whether the details objects exist is decided here, once per layout.
    if (ShowsDetails()) {
        FDetailsAreaCell = vlGridCreateCell<TvlGridDetailsAreaViewInfo>(this);
        FDetailsSite = std::make_unique<TvlGridDetailsSiteViewInfo>(this);
        FDetailsSite->AfterConstruction();
    }
    // Made even when no details are shown, which is why the layout and painting code uses it
    // without a null test, unlike the two details objects.
    FExpandButtonCell = vlGridCreateCell<TvlGridExpandButtonCellViewInfo>(this);
}

TvlGridMasterDataRowViewInfo::~TvlGridMasterDataRowViewInfo()
{
    FExpandButtonCell.reset();
    // The site's destructor calls back into this row for its record, view and cache entry. It must
    // therefore run here, while the row is still whole, and not during the later destruction of
    // members and bases.
    FDetailsSite.reset();
    FDetailsAreaCell.reset();
}

TvlGridMasterDataRow* TvlGridMasterDataRowViewInfo::MasterRecord() const { return dynamic_cast<TvlGridMasterDataRow*>(GridRecord()); }

// Null when the cache holds a plain entry for this row. Callers then work without cached measures
// and without saved state.
TvlGridMasterTableViewInfoCacheItem* TvlGridMasterDataRowViewInfo::MasterCacheItem()
{
    return dynamic_cast<TvlGridMasterTableViewInfoCacheItem*>(CacheItem());
}

// A row not yet placed has no usable Bounds, so its top is predicted from its index, with a
// negative index treated as 0. If 300 remain below the top and the data takes 20, the details may
// have 280.
int TvlGridMasterDataRowViewInfo::CalculateRestHeight(int ADataHeight)
{
    const int top = Calculated() ? Bounds.Top : RowsViewInfo()->RowTop(std::max(0, Index()));
    return RowsViewInfo()->SpaceBelowForRow(top) - ADataHeight;
}

int TvlGridMasterDataRowViewInfo::CalculateHeight()
{
    const int result = TvlGridDataRowViewInfo::CalculateHeight();
    if (!ShowsDetails() || FDetailsSite == nullptr)
        return result;
    // Must precede the GetHeight() call, because the site's GetMaxHeight() reads this field. Data
    // of 20 and details of 150 then give a row of 170.
    DetailsRestHeight = CalculateRestHeight(result);
    return result + FDetailsSite->GetHeight();
}

// Whatever R held is overwritten: it first becomes the button area, and the base class then places
// the button within it.
void TvlGridMasterDataRowViewInfo::PlaceExpandButton(TRect& R)
{
    GetExpandButtonAreaBounds(R);
    TvlGridDataRowViewInfo::PlaceExpandButton(R);
}

void TvlGridMasterDataRowViewInfo::VisibilityChanged(bool AVisible)
{
    TvlGridDataRowViewInfo::VisibilityChanged(AVisible);
    if (ShowsDetails() && FDetailsSite != nullptr)
        FDetailsSite->VisibilityChanged();
}

// Ends at the data's bottom instead of the row's, so the button stays beside the data when the
// details are open.
void TvlGridMasterDataRowViewInfo::GetExpandButtonAreaBounds(TRect& R)
{
    R = TRect{BandLeft(), Bounds.Top, BandLeftBound(), Bounds.Top + DataAreaHeight()};
}

// Undoes what CalculateHeight() added: a row of 170 with details of 150 has a data area of 20.
// Both must use the same GetHeight(), or the data cells would change height.
int TvlGridMasterDataRowViewInfo::DataAreaHeight()
{
    int result = TvlGridDataRowViewInfo::DataAreaHeight();
    if (ShowsDetails() && FDetailsSite != nullptr)
        result -= FDetailsSite->GetHeight();
    return result;
}

// The expand button column takes one indent from the data. BandWidth() gives up the same amount,
// so the right end stays put: left 40 and width 460 become 60 and 440, both ending at 500.
int TvlGridMasterDataRowViewInfo::BandLeftBound() { return TvlGridDataRowViewInfo::BandLeftBound() + TableViewInfo()->IndentSize(); }

int TvlGridMasterDataRowViewInfo::BandWidth() { return TvlGridDataRowViewInfo::BandWidth() - TableViewInfo()->IndentSize(); }

int TvlGridMasterDataRowViewInfo::FullHeight()
{
    const int result = TvlGridDataRowViewInfo::FullHeight();
    if (!ShowsDetails() || FDetailsSite == nullptr)
        return result;
    // Details cut off by the rows area yield a marker height instead of a real one, but only while
    // rows are not being calculated downwards. The row at index 0 and details already at the
    // level's maximum are exempt and keep a real height.
    if (!FDetailsSite->GetFullyVisible() && !RecordGridViewInfo()->CalculateDown && Index() != 0 &&
        !FDetailsSite->IsMaxHeightReached())
        return NeverFullyShownHeight;
    // Replaces the details' shown height by their uncut one: a row of 170 showing 150 of a 400
    // high detail has a full height of 420.
    return result + FDetailsSite->GetNormalHeight() - FDetailsSite->GetHeight();
}

// Details cut at the level's greatest height count as whole: the user can
// scroll inside them. Details cut by the rows area do not.
bool TvlGridMasterDataRowViewInfo::ShowsFullHeight()
{
    if (!TvlGridDataRowViewInfo::ShowsFullHeight())
        return false;
    if (!ShowsDetails() || FDetailsSite == nullptr || FDetailsSite->IsMaxHeightReached())
        return true;
    return FDetailsSite->GetFullyVisible();
}

// AParam carries a yes or no: nonzero means that the detail's window should be visible.
void TvlGridMasterDataRowViewInfo::DetailsNotification(int AParam)
{
    TvlGridDataRowViewInfo::DetailsNotification(AParam);
    if (ShowsDetails() && FDetailsSite != nullptr)
        FDetailsSite->CheckActiveViewSiteVisibility(AParam != 0);
}

void TvlGridMasterDataRowViewInfo::BeforeRecalculation()
{
    TvlGridDataRowViewInfo::BeforeRecalculation();
    if (ShowsDetails() && FDetailsAreaCell != nullptr)
        FDetailsAreaCell->BeforeRecalculation();
    FExpandButtonCell->BeforeRecalculation();
}

// Outside a full calculation, the details are laid out again only if their window still stands at
// the parked position. A detail already in place is left alone when just its row is recalculated.
bool TvlGridMasterDataRowViewInfo::detailsNeedCalculating()
{
    if (!ShowsDetails() || FDetailsSite == nullptr)
        return false;
    if (RecordGridViewInfo()->IsCalculating())
        return true;
    // Tested before GetActiveGridView(), whose result is dereferenced on the line that follows.
    if (!FDetailsSite->HasActiveGridView())
        return false;
    TvlCustomGridViewInfo* detail = FDetailsSite->GetActiveGridView()->ViewInfo();
    return detail != nullptr && detail->Site() != nullptr &&
           detail->Site()->Left() == TvlCustomGridViewInfo::ParkedSiteLeft;
}

void TvlGridMasterDataRowViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Comes first because the steps below read the row's Bounds. The button column is next, since
    // its right edge is where the details begin. With a row top of 100 and a data height of 20,
    // they start at 120.
    TvlGridDataRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    FExpandButtonCell->Calculate(BandLeft(), Bounds.Top);
    if (detailsNeedCalculating()) {
        const int left = FExpandButtonCell->Bounds.Right;
        const int top = Bounds.Top + DataAreaHeight();
        FDetailsSite->Calculate(left, top);
        FDetailsAreaCell->Calculate(left, top);
    }
}

// The details lie inside the row's own height, so they are asked first; otherwise the row could
// claim points that belong to the detail view or its tabs.
std::unique_ptr<TvlCustomGridHitTest> TvlGridMasterDataRowViewInfo::GetHitTest(const TPoint& P)
{
    if (ShowsDetails() && FDetailsSite != nullptr && PtInRect(FDetailsSite->Bounds(), P))
        return FDetailsSite->GetHitTest(P);
    return TvlGridDataRowViewInfo::GetHitTest(P);
}

// Compares levels, not view objects, so a view counts as shown here whenever its level is the
// active one of this row.
bool TvlGridMasterDataRowViewInfo::ShowsDetailView(TvlCustomGridView* AView)
{
    return ShowsDetails() && FDetailsSite != nullptr && AView != nullptr && FDetailsSite->GetActiveLevel() == AView->Level();
}

// The row's own handling goes first, and the call into the details must remain the last step, with
// no member used after it.
bool TvlGridMasterDataRowViewInfo::ProcessDialogChar(QChar AKey)
{
    if (TvlGridDataRowViewInfo::ProcessDialogChar(AKey))
        return true;
    // A chosen tab lays the grid out again, which may free this object.
    return ShowsDetails() && FDetailsSite != nullptr && FDetailsSite->ProcessDialogChar(AKey);
}

// Several expanded rows can show tabs with the same letters. Limiting the accelerators to the
// focused record leaves one row to answer.
bool TvlGridMasterDataRowViewInfo::SupportsTabAccelerators()
{
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller());
    return controller != nullptr && controller->ShowsRecordAsFocused(GridRecord());
}

TvlGridCellPainterClass TvlGridMasterDataRowViewInfo::GetPainterClass() { return painter<TvlGridMasterDataRowPainter>(); }

// ---- painters --------------------------------------------------------------------------------------------

TvlGridMasterDataRowViewInfo* TvlGridMasterDataRowPainter::ViewInfo() const
{
    return static_cast<TvlGridMasterDataRowViewInfo*>(TvlGridDataRowPainter::ViewInfo());
}

void TvlGridMasterDataRowPainter::Paint()
{
    TvlGridMasterDataRowViewInfo* row = ViewInfo();
    // The button column, the details and the exclusions from the background come before the
    // inherited painting of the data part.
    row->ExpandButtonCell()->Paint(Canvas());
    if (row->ShowsDetails() && row->DetailsSite() != nullptr) {
        row->DetailsAreaCell()->Paint(Canvas());
        row->DetailsSite()->Paint(Canvas());
        // The details may reach past the row's own columns: the view's
        // background must not cover them.
        row->GridView()->Painter()->ExcludeFromBackground(row->DetailsAreaCell()->Bounds);
        row->GridView()->Painter()->ExcludeFromBackground(row->DetailsSite()->Bounds());
    }
    TvlGridDataRowPainter::Paint();
}

// ---- the natural height of a view shown as a detail ------------------------------------------------------

void TvlGridTableViewInfo::CalculateNaturalHeight(const TSize& AAvailableSize, int& AHeight, bool& AFullyVisible)
{
    // A layout of its own, never shown, tells how much of the room the rows take.
    std::unique_ptr<TvlCustomGridViewInfo> made = GridView()->CreateViewInfo();
    auto* measure = dynamic_cast<TvlGridTableViewInfo*>(made.get());
    // These two values stand unless the measuring below proves otherwise: the detail takes all the
    // room offered and counts as not fully visible.
    AHeight = AAvailableSize.cy;
    AFullyVisible = false;
    if (measure != nullptr) {
        measure->MainCalculate(TRect{0, 0, AAvailableSize.cx, AAvailableSize.cy});
        TvlGridRowsViewInfo* rows = measure->RowsLayout();
        auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller());
        const int count = TableView()->ViewData()->RecordCount();
        // Seen from a scrolled position, the bottom of the last row would not tell the height of
        // all rows, so the full room is kept in that case.
        const bool fromTop = controller == nullptr || controller->TopRecordIndex() <= 0;
        // Equal counts mean that no row is cut. With 5 records, 5 visible and 5 partly visible
        // pass, while 4 visible and 5 partly visible show that the last one is clipped. No records
        // at all pass too.
        const bool allShown = count == 0 || (rows != nullptr && rows->FirstRowFits &&
                                             rows->VisibleCount == rows->PartlyVisibleCount &&
                                             rows->PartlyVisibleCount == count);
        if (rows != nullptr && fromTop && allShown) {
            // Starts at the top of the contents and moves down to the lowest of the filter row,
            // the new item row and the last record. Taking the maximum makes their order on screen
            // irrelevant.
            int bottom = rows->ContentBounds.Top;
            if (rows->FilterRowLayout() != nullptr && rows->FilterRowLayout()->Calculated())
                bottom = std::max(bottom, rows->FilterRowLayout()->Bounds.Bottom);
            if (rows->NewItemRowLayout() != nullptr && rows->NewItemRowLayout()->Calculated())
                bottom = std::max(bottom, rows->NewItemRowLayout()->Bounds.Bottom);
            if (count > 0) {
                if (TvlCustomGridRecordViewInfo* last = rows->GetItem(count - 1))
                    bottom = std::max(bottom, last->Bounds.Bottom);
            } else {
                // An empty detail keeps the room of one data row, so that it
                // does not shrink to its header.
                bottom = std::min(rows->ContentBounds.Bottom, bottom + rows->RowHeightValue);
            }
            // Subtracts only the unused space under the rows, so whatever the view draws outside
            // the contents keeps its room. With 400 available, contents ending at 380 and rows
            // ending at 180, the result is 400 - 200 = 200.
            AHeight = AAvailableSize.cy - std::max(0, rows->ContentBounds.Bottom - bottom);
            AFullyVisible = true;
        }
        // Called while the object is still whole, before the unique_ptr deletes it; inside a base
        // destructor, virtual calls would no longer reach the derived class.
        made->BeforeDestruction();
    }
    // Runs last, with the values found above as its input.
    TvlCustomGridTableViewInfo::CalculateNaturalHeight(AAvailableSize, AHeight, AFullyVisible);
}

// ---- scrolling to the last master row's details ---------------------------------------------------------

bool TvlGridTableController::LastDetailNeedsScrolling(bool ACheckSingleRow) const
{
    TvlGridTableView* view = GridView();
    const int count = view->ViewData()->RecordCount();
    if (!view->IsMasterWithVisibleDetails() || count == 0)
        return false;
    const int visible = VisibleRecordCount();
    // With at most one row visible, a further step would push the last master row itself out of
    // view. Only a caller asking about a single row goes on.
    if (!ACheckSingleRow && visible <= 1)
        return false;
    // The scroll bar queries are not const, hence the cast.
    auto* self = const_cast<TvlGridTableController*>(this);
    // The qualified base call matters: this class's own GetScrollBarRecordCount() calls back here
    // and would recurse. With 10 records and 4 visible, the end is position 6.
    const bool atEnd = self->GetScrollBarPos() == self->TvlCustomGridTableController::GetScrollBarRecordCount() - visible;
    // A lone record passes even when the position does not match the end, provided that the caller
    // asked for the single-row check.
    if (!atEnd && !(ACheckSingleRow && count == 1))
        return false;
    auto* last = dynamic_cast<TvlGridMasterDataRow*>(view->ViewData()->GetRecordByIndex(count - 1));
    if (last == nullptr || !last->Expanded() || !last->HasActiveDetailGridView())
        return false;
    TvlCustomGridView* detail = last->ActiveDetailGridView();
    // A detail that already shows all its data gains nothing from more room.
    if (detail == nullptr || detail->Controller() == nullptr || detail->Controller()->IsDataFullyVisible())
        return false;
    // The record may have no layout at the moment. Details at the level's maximum height are also
    // left out, as scrolling the master would not make them taller.
    auto* row = dynamic_cast<TvlGridMasterDataRowViewInfo*>(last->ViewInfo());
    return row != nullptr && row->ShowsDetails() && row->DetailsSite() != nullptr && !row->DetailsSite()->IsMaxHeightReached();
}

int TvlGridTableController::GetMaxTopRecordIndex()
{
    // Allows one step beyond the present top row, which moves the last row up and gives its
    // details more room. The question is asked afresh after each step, so at top row 6 the limit
    // is 7, and it stops growing once the details fit or one row is left.
    if (LastDetailNeedsScrolling(false))
        return TopRecordIndex() + 1;
    return TvlCustomGridTableController::GetMaxTopRecordIndex();
}

int TvlGridTableController::GetScrollBarRecordCount()
{
    // Lengthens the scroll range by the same extra step that GetMaxTopRecordIndex() allows, so 10
    // records count as 11 while the last details are cut. Keep the two conditions alike, or the
    // bar and the real limit would disagree.
    return TvlCustomGridTableController::GetScrollBarRecordCount() + (LastDetailNeedsScrolling(false) ? 1 : 0);
}

bool TvlGridTableController::IsDataFullyVisible() const
{
    if (!TvlCustomGridTableController::IsDataFullyVisible())
        return false;
    TvlGridTableViewInfo* info = ViewInfo();
    // A first row too tall for the rows area means that data is hidden even if the record count
    // says otherwise.
    if (info != nullptr && info->RowsLayout() != nullptr && !info->RowsLayout()->FirstRowFits)
        return false;
    // Passes true, unlike the scrolling functions above: a single row with cut details cannot be
    // scrolled further, yet its data is still not fully visible.
    return !GridView()->IsMasterWithVisibleDetails() || !LastDetailNeedsScrolling(true);
}
