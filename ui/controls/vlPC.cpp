/*
 * Keeps a list of tabs, lays them out in one or more rows along a side of the control, and gives
 * painters the measuring and drawing steps they share. Tabs have two numberings: the tab index,
 * and the visible index, a place in the sorted list of shown tabs that the hot, pressed, tracking
 * and main marks use. A change to a tab goes through TvlTabs::NotifyChanged, which either lays out
 * the whole strip or has the painter repaint one tab. The layout asks the painter for sizes and
 * areas and stores positions, rows and bands, which painting and hit testing read back. So the
 * visible list has to be current before a layout, and without a painter there is no layout.
 */
#include "ui/controls/vlPC.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "ui/controls/vlPCConsts.h"
#include "ui/foundation/vlClasses.h"
#include "ui/foundation/vlControls.h"

namespace {

// The message reads "Class.Operation: text", for example "TvlTabs.Get: " and the resource text.
// Since it does not return, callers go straight on to use the index they have just checked.
[[noreturn]] void raisePC(const char* AClass, const char* AOperation, const String& AMessage)
{
    throw EvxException(String::fromLatin1(AClass) + u'.' + String::fromLatin1(AOperation) +
                       String::fromLatin1(": ") + AMessage);
}

String resFmt(const TResStringRec& ARes, TVarRecs AArgs)
{
    return Format(GetResourceString(ARes), AArgs);
}

}  // namespace

// Painters work out margins as if the tabs were on top, with Top as the tabs' side and Bottom as
// the side opposite. This turns them to the real side. Extents of left 1, top 20, right 3, bottom
// 4 become left 20, top 3, right 4, bottom 1 for tpLeft, so the 20 pixels of tabs end up on the
// left.
TRect RotateExtents(const TRect& R, TvlTabPosition ATabPosition)
{
    switch (ATabPosition) {
    case tpBottom: return Rect(R.Right, R.Bottom, R.Left, R.Top);
    case tpLeft: return Rect(R.Top, R.Right, R.Bottom, R.Left);
    case tpRight: return Rect(R.Bottom, R.Left, R.Top, R.Right);
    default: return R;
    }
}

// ---- TvlTabSlants -------------------------------------------------------------------

void TvlTabSlants::Assign(const TPersistent* Source)
{
    // Goes through the setters, so OnChange fires once for each of the two values that differs and
    // not at all when both are equal.
    if (auto* s = dynamic_cast<const TvlTabSlants*>(Source)) {
        SetKind(s->Kind());
        SetPositions(s->Positions());
    } else
        TPersistent::Assign(Source);
}

void TvlTabSlants::SetKind(TvlTabSlantKind Value)
{
    if (FKind != Value) {
        FKind = Value;
        changed();
    }
}

void TvlTabSlants::SetPositions(TvlTabSlantPositions Value)
{
    if (FPositions != Value) {
        FPositions = Value;
        changed();
    }
}

void TvlTabSlants::changed()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// ---- TvlTab ----------------------------------------------------------------------

TvlTab::TvlTab(TvlTabs* ATabs, int AIndex) : FImageIndex(AIndex), FIndex(AIndex), FTabs(ATabs) {}

// A tab can die in two ways. When the list frees it, the list has already cleared FTabs and
// nothing more is done. When somebody deletes the tab itself, it takes its own entry out of the
// list, and clears the tracking mark if that mark stood on it.
TvlTab::~TvlTab()
{
    if (FTabs == nullptr)  // the list is freeing it
        return;
    TvlPCTabControlCore* c = control();
    // Asked before the list renumbers the tabs that follow.
    const bool tracking = c->TrackingTab() != -1 && c->TrackingTab() == VisibleIndex();
    FTabs->TabDestroyed(FIndex, false);
    if (tracking)
        c->SetTrackingTabDirect(-1);
}

TvlPCTabControlCore* TvlTab::control() const
{
    return FTabs != nullptr ? FTabs->Control() : nullptr;
}

// The tab's place among the visible tabs, or -1 when it is hidden. It is looked up each time
// instead of being stored, because showing, hiding or moving another tab changes it.
int TvlTab::VisibleIndex() const
{
    return control()->VisibleTabList()->IndexOf(FIndex);
}

bool TvlTab::IsMain() const
{
    // The main index is checked against the count because the visible list may have shrunk since
    // it was set; the next layout resets such an index to -1.
    const TvlPCTabControlCore* c = control();
    const int m = c->MainTabVisibleIndex();
    return m >= 0 && m < c->VisibleTabList()->Count() && c->VisibleTabList()->Items(m) == FIndex;
}

bool TvlTab::IsHot() const
{
    const int v = VisibleIndex();
    // Without the test for -1, a hidden tab would equal the -1 that stands for "no hot tab" and
    // count as hot. The two methods below need it for the same reason.
    return v != -1 && v == control()->HotTab();
}

bool TvlTab::IsPressed() const
{
    const int v = VisibleIndex();
    return v != -1 && v == control()->PressedTab();
}

bool TvlTab::IsTracking() const
{
    const int v = VisibleIndex();
    return v != -1 && v == control()->TrackingTab();
}

bool TvlTab::IsEnabled() const
{
    return control()->Enabled() && FEnabled;
}

int TvlTab::LengthAlongRow() const
{
    // Rotated tabs stand across the row, so each takes up the common tab height along it;
    // otherwise a tab takes its own width.
    return control()->Rotate() ? FTabs->TabNormalHeight() : FNormalWidth;
}

TRect TvlTab::NormalBounds() const
{
    // The size depends on the direction of the text and on Rotate. With a tab height of 20, a tab
    // width of 70 and a row height of 90, tabs on top are 70 x 20 and rotated ones 20 x 90, while
    // tabs on the left are 20 x 70 and rotated ones 90 x 20.
    const TvlPCTabControlCore* c = control();
    const int h = FTabs->TabNormalHeight();
    int w, hh;
    if (c->isVerticalText()) {
        w = h;
        hh = c->Rotate() ? c->RowHeight() : FNormalWidth;
    } else {
        w = c->Rotate() ? c->RowHeight() : FNormalWidth;
        hh = h;
    }
    return ::Bounds(FNormalPosition.X, FNormalPosition.Y, w, hh);
}

TRect TvlTab::Bounds() const
{
    TRect r = NormalBounds();
    r.Left += FBoundsCorrection.dLeft;
    r.Top += FBoundsCorrection.dTop;
    r.Right += FBoundsCorrection.dRight;
    r.Bottom += FBoundsCorrection.dBottom;
    return r;
}

TRect TvlTab::VisibleBounds() const
{
    // Empty for a hidden tab and, in a single row, for one scrolled out of the range shown.
    // Otherwise the bounds are cut to the band that holds the tab's row. Hit testing, clipping and
    // invalidation use this rectangle, so a tab cut off by its band reacts only where it can be
    // seen.
    const TvlPCTabControlCore* c = control();
    const int v = VisibleIndex();
    if (!FVisible || v == -1)
        return TRect();
    if (!c->MultiLine() && !c->IsTabVisibleInRange(v))
        return TRect();
    const TRect band = FVisibleRow < c->LeadingRowCount() ? c->LeadingBandRect() : c->TrailingBandRect();
    TRect r;
    if (!IntersectRect(r, Bounds(), band))
        return TRect();
    return r;
}

TvlTabPosition TvlTab::Side() const
{
    // Taken from the band the row lies in and not from TabPosition alone: with rows on both sides,
    // a tab in a trailing row of a tpTop control reports tpBottom.
    const bool sides = control()->TabPosition() == tpLeft || control()->TabPosition() == tpRight;
    if (FVisibleRow < control()->LeadingRowCount())
        return sides ? tpLeft : tpTop;
    return sides ? tpRight : tpBottom;
}

TvlPCTabOrientation TvlTab::Orientation() const
{
    // The row is the side and the column the caption kind, so the rows have to keep the order of
    // the TvlTabPosition values. CalculateTabContentRects compares the results with 5, 7 and 10,
    // and these numbers must change together with that test.
    static constexpr int table[4][3] = {{1, 2, 3}, {10, 11, 12}, {6, 4, 5}, {9, 7, 8}};
    return table[Side()][control()->captionKind()];
}

void TvlTab::SetCaption(const String& Value)
{
    if (FCaption == Value)
        return;
    TvlPCTabControlCore* c = control();
    // A hidden tab, or one without a painter, cannot be measured and just stores the text; the
    // layout that follows its being shown or the painter's arrival measures it.
    if (!FVisible || c->Painter() == nullptr) {
        FCaption = Value;
        return;
    }
    const bool wasOnScreen = IsOnScreen();
    const int oldWidth = FNormalWidth;
    const int oldRowHeight = c->RowHeight();
    FCaption = Value;
    // The new width has to be in place before the row height is worked out, as rotated rows take
    // their height from the widest tab. Only a changed size costs a layout: a caption that takes
    // an unrotated tab from 60 to 75 pixels moves its neighbours, while one that stays at 60 leads
    // to a repaint at most.
    FNormalWidth = c->Painter()->CalculateTabNormalWidth(this);
    if (c->Rotate())
        c->calculateRowHeight();
    if ((!c->Rotate() && FNormalWidth != oldWidth) || (c->Rotate() && c->RowHeight() != oldRowHeight))
        NotifyChanged(tckLayout);
    else if (wasOnScreen)
        NotifyChanged(tckContent);
}

void TvlTab::SetColor(TColor Value)
{
    if (FColor != Value) {
        FColor = Value;
        if (IsOnScreen())
            NotifyChanged(tckColor);
    }
}

void TvlTab::SetEnabled(bool Value)
{
    if (FEnabled != Value) {
        const bool was = IsOnScreen();
        FEnabled = Value;
        if (was || IsOnScreen())
            NotifyChanged(tckEnabled);
    }
}

void TvlTab::SetHighlighted(bool Value)
{
    if (FHighlighted != Value) {
        const bool was = IsOnScreen();
        FHighlighted = Value;
        if (was || IsOnScreen())
            NotifyChanged(tckHighlighted);
    }
}

int TvlTab::ImageIndex() const
{
    return control()->GetTabImageIndex(FIndex);
}

void TvlTab::SetImageIndex(int Value)
{
    // All negative values count as "no image", so setting -5 on a tab that holds -1 is no change.
    if (Value < 0)
        Value = -1;
    if (FImageIndex != Value) {
        FImageIndex = Value;
        if (!control()->IsLoading() && IsOnScreen())
            NotifyChanged(tckLayout);
    }
}

void TvlTab::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    // While loading, the value is stored unchecked. Later, a painter that allows several selected
    // tabs lets any tab be selected, and the control is switched to multiple selection once
    // another tab is selected already. With other painters, selecting a tab that is not the
    // current one is ignored, while deselecting goes through.
    TvlPCTabControlCore* c = control();
    if (c->IsLoading()) {
        FSelected = Value;
        return;
    }
    if (c->Painter() != nullptr && c->Painter()->AllowMultiSelect()) {
        if (Value) {
            for (int i = 0; i < FTabs->Count(); ++i)
                if (i != FIndex && FTabs->GetTab(i)->Selected()) {
                    c->SetMultiSelectOn();
                    break;
                }
        }
    } else if (Value && FIndex != c->TabIndex())
        return;
    const bool was = IsOnScreen();
    FSelected = Value;
    if (was || IsOnScreen())
        NotifyChanged(tckSelected);
}

void TvlTab::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    TvlPCTabControlCore* c = control();
    if (Value) {
        // The visible list takes the tab before the notice goes out, so that the notice carries a
        // real visible index and the layout includes the tab.
        c->VisibleTabList()->Add(FIndex);
        FVisible = true;
        NotifyChanged(tckLayout);
        return;
    }
    const bool handOver = c->NeedsVisibleSelection() && FIndex == c->TabIndex();
    const bool wasOnScreen = IsOnScreen();
    // Taken before the relayout, which drops a main tab beyond the visible
    // tabs: hiding the last tab hands the selection to the new last one.
    const int main = c->MainTabVisibleIndex();
    // The tracking mark is dealt with while the list still holds the tab: visibleTabRemoved needs
    // the tab's old position and the old count.
    FTabs->visibleTabRemoved(c->VisibleTabList()->IndexOf(FIndex));
    c->VisibleTabList()->Remove(FIndex);
    FVisible = false;
    // In several rows each tab can affect where the others go, so a full relayout with a repaint
    // is made. In a single row, hiding a tab that was off the screen still moves the visible
    // indexes, but leaves nothing to repaint: CalculateLayout is called directly, without
    // invalidating the control.
    if (wasOnScreen || c->MultiLine())
        NotifyChanged(tckLayout);
    else if (c->Painter() != nullptr && !c->IsLoading())
        c->CalculateLayout();
    if (handOver && main != -1 && c->VisibleTabList()->Count() > 0) {
        // The tab that moved into the hidden tab's place is selected. With five visible tabs and
        // main at 4, hiding the last one leaves four, and min(4, 3) picks the new last tab.
        const int m = std::min(main, c->VisibleTabList()->Count() - 1);
        c->HandOverSelection(c->VisibleTabList()->Items(m));
    }
}

void TvlTab::NotifyChanged(TvlPCTabChangeKind AKind)
{
    // A tab that is hidden by now passes -1, which the list takes as a change of the whole strip.
    FTabs->NotifyChanged(VisibleIndex(), AKind);
}

void TvlTab::AssignTo(TPersistent* Dest) const
{
    if (auto* d = dynamic_cast<TvlTab*>(Dest)) {
        d->FCaption = FCaption;
        d->FEnabled = FEnabled;
        d->FHighlighted = FHighlighted;
        // The image index is read through the source's control, so an index its image list cannot
        // serve arrives as -1. Image, visibility and selection go through setters because they
        // touch the visible list, the layout or the selection rules; visibility comes before
        // selection so that the selection notice finds the tab's visible place.
        d->SetImageIndex(ImageIndex());
        d->FObject = FObject;
        d->SetVisible(FVisible);
        d->SetSelected(FSelected);
    } else
        TPersistent::AssignTo(Dest);
}

// ---- TvlTabs ---------------------------------------------------------------------

TvlTabs::~TvlTabs()
{
    FNotification = true;
    // Each tab leaves the list and loses its link to it before it is freed, so its destructor
    // returns at once and does not call into a list that is going away.
    while (!FTabs.empty()) {
        std::unique_ptr<TvlTab> t = std::move(FTabs.back());
        FTabs.pop_back();
        t->FTabs = nullptr;
    }
}

void TvlTabs::IndexError(const char* AOperation, int AIndex) const
{
    raisePC("TvlTabs", AOperation, resFmt(vlPCConsts::svlPCTabIndexError, {AIndex}));
}

String TvlTabs::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError("Get", Index);
    return FTabs[size_t(Index)]->Caption();
}

TvlTab* TvlTabs::GetTab(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError("GetTab", Index);
    return FTabs[size_t(Index)].get();
}

void TvlTabs::Put(int Index, const String& S)
{
    GetTab(Index)->SetCaption(S);
}

TObject* TvlTabs::GetObject(int Index) const
{
    return GetTab(Index)->FObject;
}

void TvlTabs::PutObject(int Index, TObject* AObject)
{
    GetTab(Index)->FObject = AObject;
}

void TvlTabs::renumber(int AFrom, int ATo)
{
    // Each tab carries its own index, so it has to be rewritten wherever entries have shifted. The
    // range is cut to the list, which makes the call after deleting the last tab do nothing.
    for (int i = std::max(AFrom, 0); i <= ATo && i < Count(); ++i)
        FTabs[size_t(i)]->FIndex = i;
}

void TvlTabs::Insert(int Index, const String& S)
{
    if (Index < 0 || Index > Count())
        IndexError("Insert", Index);
    // Index may equal Count(), which appends. The tab starts with its own index as its image index
    // too.
    FTabs.insert(FTabs.begin() + Index, std::make_unique<TvlTab>(this, Index));
    renumber(Index + 1, Count() - 1);
    // Written straight to the field: SetCaption would measure the tab and send notices before the
    // visible list knows of it.
    FTabs[size_t(Index)]->FCaption = S;
    // The visible list holds tab indexes: those after the new tab move up.
    FControl->VisibleTabList()->Rebuild();
    // The first tab of a list without a selection becomes the current one. While loading, the
    // index is left alone.
    if (!FControl->IsLoading() && FControl->TabIndex() == -1 && Count() == 1)
        FControl->SetTabIndexDirect(0);
    NotifyChanged(-1, tckLayout);
}

void TvlTabs::Delete(int Index)
{
    // FDeleting turns away a second deletion started from within the first. FNotification means
    // that the tab is already being destroyed and its entry is empty, so checking the index and
    // freeing the tab are skipped and just the entry is removed.
    if (FDeleting)
        return;
    if (!FNotification) {
        if (Index < 0 || Index >= Count())
            IndexError("Delete", Index);
        FDeleting = true;
        std::unique_ptr<TvlTab> t = std::move(FTabs[size_t(Index)]);
        // The link is cut before the tab is freed, so its destructor does not come back to remove
        // the entry that is erased below.
        t->FTabs = nullptr;
        visibleTabRemoved(FControl->VisibleTabList()->IndexOf(Index));
        t.reset();
        FDeleting = false;
    } else {
        visibleTabRemoved(FControl->VisibleTabList()->IndexOf(Index));
    }
    FTabs.erase(FTabs.begin() + Index);
    renumber(Index, Count() - 1);
    FControl->VisibleTabList()->Rebuild();
    NotifyChanged(-1, tckLayout);
}

void TvlTabs::TabDestroyed(int AIndex, bool AKeepEntry)
{
    if (AKeepEntry)
        return;
    // The tab is being destroyed from outside: drop its entry only.
    auto& slot = FTabs.at(size_t(AIndex));
    (void)slot.release();
    FNotification = true;
    Delete(AIndex);
    FNotification = false;
}

void TvlTabs::Clear()
{
    if (FTabs.empty())
        return;
    // The tabs go without notices of their own; one rebuild and one layout follow at the end. An
    // empty list returns before this and lays nothing out.
    while (!FTabs.empty()) {
        std::unique_ptr<TvlTab> t = std::move(FTabs.back());
        FTabs.pop_back();
        t->FTabs = nullptr;
    }
    FControl->SetTrackingTabDirect(-1);
    FControl->VisibleTabList()->Rebuild();
    NotifyChanged(-1, tckLayout);
}

void TvlTabs::visibleTabRemoved(int AVisibleIndex)
{
    // The mark goes with its tab, and never points past the visible tabs
    // that are left.
    const int tracking = FControl->TrackingTab();
    if (AVisibleIndex == -1 || tracking == -1)
        return;
    if (tracking == AVisibleIndex || tracking >= FControl->VisibleTabList()->Count() - 1)
        FControl->SetTrackingTabDirect(-1);
}

void TvlTabs::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Indexes outside the list are refused with the list's index error.
    if (CurIndex < 0 || CurIndex >= Count())
        IndexError("Move", CurIndex);
    if (NewIndex < 0 || NewIndex >= Count())
        IndexError("Move", NewIndex);
    // NewIndex is the tab's place after it has been taken out. Move(0, 2) turns A B C D into B C A
    // D, and only the indexes from 0 to 2 need rewriting.
    std::unique_ptr<TvlTab> t = std::move(FTabs[size_t(CurIndex)]);
    FTabs.erase(FTabs.begin() + CurIndex);
    FTabs.insert(FTabs.begin() + NewIndex, std::move(t));
    renumber(std::min(CurIndex, NewIndex), std::max(CurIndex, NewIndex));
    FControl->VisibleTabList()->Rebuild();
    NotifyChanged(-1, tckLayout);
}

void TvlTabs::SetUpdateState(bool Updating)
{
    // NotifyChanged lays nothing out while updates are held back. This single notice at the end
    // makes up for all that was skipped.
    if (!Updating)
        NotifyChanged(-1, tckLayout);
}

void TvlTabs::NotifyChanged(int AVisibleIndex, TvlPCTabChangeKind AKind)
{
    // The visible list is rebuilt even when the layout is held back or the control is loading, so
    // lookups by visible index stay right in the meantime.
    if (AVisibleIndex == -1 && AKind == tckLayout)
        FControl->VisibleTabList()->Rebuild();
    if (UpdateCount() > 0 || FControl->IsLoading() || FControl->IsDestroying())
        return;
    // A change of the whole strip or of a size needs a layout, which repaints the entire control.
    // Other kinds concern one tab, and the painter decides from the kind how to repaint it.
    if (AVisibleIndex == -1 || AKind == tckLayout)
        FControl->RecalculateLayout();
    else if (FControl->Painter() != nullptr)
        FControl->Painter()->RepaintTab(AVisibleIndex, AKind);
}

void TvlTabs::SetHotTab(int AVisibleIndex)
{
    const int old = FControl->HotTab();
    if (old == AVisibleIndex)
        return;
    // The new index is stored before either tab is told, so the old tab repaints as no longer hot
    // and the new one as hot.
    FControl->SetHotTabDirect(AVisibleIndex);
    if (old != -1)
        NotifyChanged(old, tckHotTrack);
    if (AVisibleIndex != -1)
        NotifyChanged(AVisibleIndex, tckHotTrack);
}

void TvlTabs::SetTrackingTab(int AVisibleIndex)
{
    // Any index outside the visible tabs means "no mark". In a single row the marked tab is also
    // scrolled into view: MakeTabVisible merely moves the start of the range, and the layout after
    // it applies the move.
    if (AVisibleIndex < 0 || AVisibleIndex >= FControl->VisibleTabList()->Count())
        AVisibleIndex = -1;
    const int old = FControl->TrackingTab();
    if (old == AVisibleIndex)
        return;
    FControl->SetTrackingTabDirect(AVisibleIndex);
    if (old != -1)
        NotifyChanged(old, tckTracking);
    if (AVisibleIndex != -1) {
        NotifyChanged(AVisibleIndex, tckTracking);
        if (!FControl->MultiLine()) {
            FControl->MakeTabVisible(AVisibleIndex);
            FControl->RecalculateLayout();
        }
    }
}

void TvlTabs::UpdateMainTab()
{
    const TvlVisibleTabList* list = FControl->VisibleTabList();
    int old = FControl->MainTabVisibleIndex();
    if (old >= list->Count())
        old = -1;
    int m = -1;
    // Turns TabIndex into a visible index. If the current tab is hidden, Find still gives the
    // place it would have, so the next visible tab takes the part, or the last one if none
    // follows. With tabs 0, 2 and 5 visible, TabIndex 3 gives 2 (tab 5), and TabIndex 7 gives 3,
    // which is cut to 2.
    if (FControl->TabIndex() != -1 && list->Count() > 0) {
        list->Find(FControl->TabIndex(), m);
        if (m >= list->Count())
            m = list->Count() - 1;
    }
    FControl->SetMainTabDirect(m);
    // The index was stored above, so both tabs repaint in their new roles. Nothing is sent when
    // the main tab stays where it was.
    if (m != old) {
        if (old != -1)
            NotifyChanged(old, tckMainTab);
        if (m != -1)
            NotifyChanged(m, tckMainTab);
        FControl->UpdateNavigatorButtonStates();
    }
}

int TvlTabs::GetVisibleCount() const
{
    return int(std::count_if(FTabs.begin(), FTabs.end(), [](const auto& t) { return t->Visible(); }));
}

void TvlTabs::DropCaptionBitmaps()
{
    for (auto& t : FTabs)
        t->DropCaptionBitmap();
}

void TvlTabs::RefreshImages()
{
    for (int i = 0; i < Count(); ++i) {
        TvlTab* t = FTabs[size_t(i)].get();
        if (t->RawImageIndex() != -1 && t->IsOnScreen())
            t->NotifyChanged(tckContent);
    }
}

TvlTab* GetVisibleTab(const TvlTabs* ATabs, int AVisibleIndex)
{
    const TvlVisibleTabList* list = ATabs->Control()->VisibleTabList();
    if (AVisibleIndex < 0 || AVisibleIndex >= list->Count())
        raisePC("TvlTabs", "GetVisibleTab",
                resFmt(vlPCConsts::svlPCTabVisibleIndexOutsOfBounds, {AVisibleIndex, list->Count() - 1}));
    return list->GetTab(AVisibleIndex);
}

// ---- TvlVisibleTabList -----------------------------------------------------------

TvlTab* TvlVisibleTabList::GetTab(int AVisibleIndex) const
{
    if (FItems.empty())
        raisePC("TvlVisibleTabList", "GetTab", GetResourceString(vlPCConsts::svlPCVisibleTabListEmpty));
    if (AVisibleIndex < 0 || AVisibleIndex >= Count())
        raisePC("TvlVisibleTabList", "GetTab",
                resFmt(vlPCConsts::svlPCTabVisibleIndexOutsOfBounds, {AVisibleIndex, Count() - 1}));
    return FControl->Tabs()->GetTab(FItems[size_t(AVisibleIndex)]);
}

bool TvlVisibleTabList::Find(int ATabIndex, int& APosition) const
{
    // Searches the ascending tab indexes. On failure APosition is where the index would be
    // inserted, which Add and UpdateMainTab rely on. With 0, 2 and 5 in the list, 5 gives true and
    // 2, 3 gives false and 2, and 9 gives false and 3; an empty list gives false and 0.
    APosition = 0;
    if (FItems.empty())
        return false;
    if (ATabIndex == FItems.front())
        return true;
    if (ATabIndex < FItems.front())
        return false;
    APosition = Count() - 1;
    if (ATabIndex == FItems.back())
        return true;
    if (ATabIndex > FItems.back()) {
        APosition = Count();
        return false;
    }
    // Both ends have been ruled out, so the item at lo stays below the index and the item at hi
    // above it. When they are neighbours the index is missing, and hi is its place.
    int lo = 0, hi = Count() - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (FItems[size_t(mid)] == ATabIndex) {
            APosition = mid;
            return true;
        }
        if (FItems[size_t(mid)] < ATabIndex)
            lo = mid;
        else
            hi = mid;
    }
    APosition = hi;
    return false;
}

int TvlVisibleTabList::IndexOf(int ATabIndex) const
{
    int p;
    return Find(ATabIndex, p) ? p : -1;
}

void TvlVisibleTabList::Add(int ATabIndex)
{
    int p;
    if (!Find(ATabIndex, p))
        FItems.insert(FItems.begin() + p, ATabIndex);
}

void TvlVisibleTabList::Remove(int ATabIndex)
{
    int p;
    if (Find(ATabIndex, p))
        FItems.erase(FItems.begin() + p);
}

void TvlVisibleTabList::Rebuild()
{
    FItems.clear();
    const TvlTabs* tabs = FControl->Tabs();
    if (tabs == nullptr)
        return;
    // Walking the tabs in order keeps the items ascending, which the search in Find depends on.
    for (int i = 0; i < tabs->Count(); ++i)
        if (tabs->GetTab(i)->Visible())
            FItems.push_back(i);
}

// ---- TvlPCPainterParentInfo ------------------------------------------------------

bool TvlPCPainterParentInfo::HasOppositeRows() const
{
    // Rows are opposite when they lie in the band away from TabPosition. On top or left that is
    // the trailing band: two leading rows out of three mean there is one. On bottom or right it is
    // the leading band, so any leading row counts.
    if (TabPosition() == tpTop || TabPosition() == tpLeft)
        return LeadingRowCount() != RowCount();
    return LeadingRowCount() != 0;
}

TColor TvlPCPainterParentInfo::TabColor(int AVisibleIndex, bool APainterUsesPageColor) const
{
    TColor c = VisibleTab(AVisibleIndex)->Color();
    // A colour set on the tab wins. clDefault is replaced by the page's colour if the option or
    // the painter asks for it and the page does not take its parent's colour; otherwise clDefault
    // is returned and the caller has to deal with it.
    if (c == clDefault) {
        TControl* page = TabPage(AVisibleIndex);
        if (page != nullptr && (Options().Contains(pcoUsePageColorForTab) || APainterUsesPageColor) &&
            !page->ParentColor())
            c = page->Color();
    }
    return c;
}

// ---- TvlPCImageList --------------------------------------------------------------

TvlPCImageList::TvlPCImageList(TvlPCTabControlCore* AControl)
    : FControl(AControl), FChangeLink(std::make_unique<TChangeLink>())
{
    FChangeLink->OnChange = TNotifyEvent(this, &TvlPCImageList::baseImagesChanged);
}

TvlPCImageList::~TvlPCImageList()
{
    // Takes the change link off the base list before the link is freed along with this object.
    SetBaseImages(nullptr);
}

void TvlPCImageList::SetBaseImages(TImageList* Value)
{
    TImageList* old = BaseImages();
    if (old == Value)
        return;
    if (old != nullptr)
        old->UnRegisterChanges(FChangeLink.get());
    if (Value != nullptr)
        Value->RegisterChanges(FChangeLink.get());
    rebuild();
    if (OnChange.Assigned())
        OnChange(this);
}

void TvlPCImageList::baseImagesChanged(TObject*)
{
    rebuild();
    if (OnChange.Assigned())
        OnChange(this);
}

void TvlPCImageList::SetRotationAngle(TvlRotationAngle Value)
{
    if (FRotationAngle == Value)
        return;
    FRotationAngle = Value;
    rebuild();
    if (OnChange.Assigned())
        OnChange(this);
}

TSize TvlPCImageList::GetImageSize() const
{
    if (BaseImages() == nullptr || BaseImages()->Width() <= 0 || BaseImages()->Height() <= 0)
        return TSize{0, 0};
    return TSize{BaseImages()->Width(), BaseImages()->Height()};
}

TSize TvlPCImageList::GetRotatedImageSize() const
{
    TSize s = GetImageSize();
    if (FRotationAngle == raPlus90 || FRotationAngle == raMinus90)
        std::swap(s.cx, s.cy);
    return s;
}

void TvlPCImageList::rebuild()
{
    FRotatedImages.clear();
    // Unrotated images are drawn directly and need no copies. For the other angles each image gets
    // an empty bitmap here, which prepare fills when that image is first drawn.
    if (FRotationAngle == ra0 || BaseImages() == nullptr)
        return;
    FRotatedImages.resize(size_t(BaseImages()->Count()));
    for (TRotatedImage& r : FRotatedImages)
        r.Bitmap = std::make_unique<TvlBitmap>(0, 0, pf32bit);
}

void TvlPCImageList::prepare(int AIndex, TColor ABkColor, bool AEnabled)
{
    TRotatedImage& r = FRotatedImages[size_t(AIndex)];
    // The copy is reused as long as the background colour and the enabled state match those it was
    // made with; any difference makes it anew.
    if (r.Valid && r.BkColor == ABkColor && r.Enabled == AEnabled)
        return;
    ++FRenderCount;
    // The background is prepared as it stands on the screen, then turned
    // with the bitmap so that the image can be drawn upright on it.
    const TSize s = GetImageSize();
    const bool quarter = FRotationAngle == raPlus90 || FRotationAngle == raMinus90;
    // For 24 x 16 images turned by a quarter, the bitmap starts as 16 x 24, the size it has on the
    // screen, and gets its background. Turned back it is 24 x 16 and takes the upright image, and
    // the last turn makes it 16 x 24 again.
    r.Bitmap->SetSize(quarter ? s.cy : s.cx, quarter ? s.cx : s.cy);
    r.Bitmap->vlCanvas()->FillRectByColor(r.Bitmap->GetClientRect(), ABkColor);
    if (OnPrepareBitmap.Assigned())
        OnPrepareBitmap(r.Bitmap.get());
    // Indexed by the angle, so the order has to follow the TvlRotationAngle values.
    static constexpr TvlRotationAngle inverse[] = {ra0, raMinus90, raPlus90, ra180};
    r.Bitmap->Rotate(inverse[FRotationAngle]);
    BaseImages()->Draw(r.Bitmap->Canvas(), 0, 0, AIndex, AEnabled);
    r.Bitmap->Rotate(FRotationAngle);
    r.BkColor = ABkColor;
    r.Enabled = AEnabled;
    r.Valid = true;
}

void TvlPCImageList::Draw(TvlCanvas* ACanvas, int X, int Y, bool AEnabled, TColor ABackgroundColor, int AIndex)
{
    if (BaseImages() == nullptr || BaseImages()->Count() == 0)
        raisePC("TvlPCImageList", "Draw", GetResourceString(vlPCConsts::svlPCNoBaseImages));
    if (AIndex < 0 || AIndex >= BaseImages()->Count())
        raisePC("TvlPCImageList", "Draw",
                resFmt(vlPCConsts::svlPCImageListIndexError, {AIndex, BaseImages()->Count() - 1}));
    if (FRotationAngle != ra0) {
        // An image without a slot in the cache, such as one added after the last rebuild, makes
        // the cache be built again before it is indexed.
        if (size_t(AIndex) >= FRotatedImages.size())
            rebuild();
        prepare(AIndex, ABackgroundColor, AEnabled);
        ACanvas->Draw(X, Y, FRotatedImages[size_t(AIndex)].Bitmap.get());
        return;
    }
    // Background and image are put together in a temporary bitmap and reach the canvas in one
    // draw. OnPrepareBitmap may paint its own background over the plain colour before the image
    // goes on.
    const TSize s = GetImageSize();
    TvlBitmap b(s.cx, s.cy, pf32bit);
    if (FControl != nullptr && FControl->Font() != nullptr)
        b.vlCanvas()->SetFont(FControl->Font());
    b.vlCanvas()->FillRectByColor(b.GetClientRect(), ABackgroundColor);
    if (OnPrepareBitmap.Assigned())
        OnPrepareBitmap(&b);
    BaseImages()->Draw(b.Canvas(), 0, 0, AIndex, AEnabled);
    ACanvas->Draw(X, Y, &b);
}

// ---- the registry ------------------------------------------------------------------

namespace {
std::unique_ptr<TvlPCPaintersFactory>& factoryHolder()
{
    // A static inside the function is made on first use, so painter classes can register from
    // start-up code whatever order the units are initialised in.
    static std::unique_ptr<TvlPCPaintersFactory> holder;
    return holder;
}
}  // namespace

TvlPCPaintersFactory* PaintersFactory()
{
    return factoryHolder().get();
}

void FreePaintersFactory()
{
    factoryHolder().reset();
}

void RegisterPCPainterClass(TvlPCPainterClass APainterClass)
{
    // The first registration makes the factory, and removing the last class frees it, so
    // PaintersFactory() returns null while no style is registered. Registering a class twice keeps
    // one entry.
    auto& f = factoryHolder();
    if (!f)
        f = std::make_unique<TvlPCPaintersFactory>();
    if (std::find(f->FClasses.begin(), f->FClasses.end(), APainterClass) == f->FClasses.end())
        f->FClasses.push_back(APainterClass);
}

void UnregisterPCPainterClass(TvlPCPainterClass APainterClass)
{
    auto& f = factoryHolder();
    if (!f)
        return;
    std::erase(f->FClasses, APainterClass);
    if (f->FClasses.empty())
        f.reset();
}

TvlPCPainterClass TvlPCPaintersFactory::GetPainterClass(TvlPCStyleID AStyleID) const
{
    for (TvlPCPainterClass c : FClasses)
        if (c->GetStyleID() == AStyleID)
            return c;
    return nullptr;
}

TvlPCStyleID TvlPCPaintersFactory::GetStyleIDByLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const
{
    // Searched from the newest registration to the oldest, so a style registered later takes
    // precedence for the same look. -1 means that no style claims it.
    for (auto it = FClasses.rbegin(); it != FClasses.rend(); ++it)
        if ((*it)->HasLookAndFeel(ALookAndFeel))
            return (*it)->GetStyleID();
    return -1;
}

TvlPCStyleID TvlPCPaintersFactory::GetDefaultStyleID(const TvlLookAndFeel* ALookAndFeel) const
{
    // An empty registry is an error here, because the last line falls back to the first registered
    // style and needs one to exist.
    if (FClasses.empty())
        raisePC("TvlPCPaintersFactory", "GetDefaultStyleID",
                GetResourceString(vlPCConsts::svlPCNoRegisteredStyles));
    for (auto it = FClasses.rbegin(); it != FClasses.rend(); ++it)
        if ((*it)->IsDefault(ALookAndFeel))
            return (*it)->GetStyleID();
    return FClasses.front()->GetStyleID();
}

std::unique_ptr<TvlPCCustomPainter> TvlPCPaintersFactory::GetPainterInstance(TvlPCPainterClass APainterClass,
                                                                             TvlPCTabControlCore* ATabControl) const
{
    if (APainterClass == nullptr)
        raisePC("TvlPCPaintersFactory", "GetPainterInstance", GetResourceString(vlPCConsts::svlPCPainterClassError));
    return APainterClass->Create(ATabControl);
}

void TvlPCPaintersFactory::ReleasePainterInstance(std::unique_ptr<TvlPCCustomPainter> APainter) const
{
    APainter.reset();
}

TvlLookAndFeelStyle GetTabLookAndFeelStyle(const TvlLookAndFeel* ALookAndFeel)
{
    TvlLookAndFeelPainterClass p = ALookAndFeel->GetAvailablePainter(TvxThemedObjectTypes{totTab});
    return p != nullptr ? p->LookAndFeelStyle() : lfsStandard;
}

bool HasSkinTabPainter(const TvlLookAndFeel* ALookAndFeel)
{
    TvlLookAndFeelPainterClass p = ALookAndFeel->GetAvailablePainter(TvxThemedObjectTypes{totTab});
    // A skin is recognised by elimination: its painter is neither the native one nor that of the
    // four built-in kinds.
    if (p == nullptr || p == GetNativeLookAndFeelPainterClass())
        return false;
    for (TvlLookAndFeelKind k : {lfFlat, lfStandard, lfUltraFlat, lfOffice11})
        if (p == GetLookAndFeelPainterClass(k))
            return false;
    return true;
}

// ---- TvlPCCustomPainter ----------------------------------------------------------

TvlPCCustomPainter::TvlPCCustomPainter(TvlPCTabControlCore* AParent) : FParent(AParent) {}

TvlPCCustomPainter::~TvlPCCustomPainter() = default;

TvlPCPainterParentInfo* TvlPCCustomPainter::ParentInfo() const
{
    return FParent;
}

TvlTab* TvlPCCustomPainter::tab(int AVisibleIndex) const
{
    return FParent->VisibleTab(AVisibleIndex);
}

TvlCanvas* TvlPCCustomPainter::canvas() const
{
    return FParent->Canvas();
}

TvlTabPosition TvlPCCustomPainter::tabPosition() const
{
    return FParent->TabPosition();
}

bool TvlPCCustomPainter::rotate() const
{
    return FParent->Rotate();
}

bool TvlPCCustomPainter::isTabsContainer() const
{
    return FParent->IsTabsContainer();
}

TvlPCOptions TvlPCCustomPainter::options() const
{
    return FParent->Options();
}

int TvlPCCustomPainter::captionKind() const
{
    return FParent->captionKind();
}

bool TvlPCCustomPainter::isVerticalText() const
{
    return FParent->isVerticalText();
}

void TvlPCCustomPainter::GetTabCorrection(int, TvlPCTabBoundsCorrection& ACorrection)
{
    ACorrection = TvlPCTabBoundsCorrection();
}

TColor TvlPCCustomPainter::GetPageColor()
{
    TControl* page = FParent->ActivePage();
    if (page == nullptr || page->ParentColor())
        return GetDefaultPageColor();
    return page->Color();
}

TColor TvlPCCustomPainter::GetDefaultPageColor()
{
    return FParent->Color();
}

void TvlPCCustomPainter::GetTabsAreaExtents(TRect& AExtents)
{
    // The result describes tabs on top whatever the real side is: Top is the depth of the tabs'
    // own band and Bottom that of the opposite rows, and RotateExtents turns it later. For
    // tpBottom in a control 200 high with the trailing band starting at 175, Top is 200 - 175 =
    // 25. Hidden tabs or no rows give zero margins.
    AExtents = TRect();
    const TvlPCTabControlCore* c = FParent;
    if (c->HideTabs() || c->RowCount() == 0)
        return;
    const TRect lb = c->LeadingBandRect();
    const TRect tb = c->TrailingBandRect();
    const bool allLeading = c->LeadingRowCount() == c->RowCount();
    const bool hasLeading = c->LeadingRowCount() > 0;
    switch (c->TabPosition()) {
    case tpTop:
        AExtents.Top = lb.Bottom;
        if (!allLeading)
            AExtents.Bottom = c->Height() - tb.Top;
        break;
    case tpBottom:
        // With no row length the single-row layout stopped before placing the bands, so the
        // trailing band is still empty and Height() - tb.Top would claim the whole control. The
        // leading band's edge, 0 in that state, leaves no margin.
        AExtents.Top = c->TabsArea().RowLength < 1 ? lb.Top : c->Height() - tb.Top;
        if (hasLeading)
            AExtents.Bottom = lb.Bottom;
        break;
    case tpLeft:
        AExtents.Top = lb.Right;
        if (!allLeading)
            AExtents.Bottom = c->Width() - tb.Left;
        break;
    case tpRight:
        AExtents.Top = c->TabsArea().RowLength < 1 ? lb.Left : c->Width() - tb.Left;
        if (hasLeading)
            AExtents.Bottom = lb.Right;
        break;
    }
}

void TvlPCCustomPainter::GetPageAreaExtents(TRect& AExtents)
{
    GetTabsAreaExtents(AExtents);
    if (HasFrame()) {
        const int w = GetFrameWidth();
        AExtents.Left += w;
        AExtents.Top += w;
        AExtents.Right += w;
        AExtents.Bottom += w;
    }
}

namespace {
TRect areaFromExtents(const TvlPCTabControlCore* c, const TRect& AExtents)
{
    TRect r = Rect(0, 0, c->Width(), c->Height());
    DeflateRectByMargins(r, RotateExtents(AExtents, c->TabPosition()));
    // Margins larger than the control would turn the rectangle inside out. In a width of 10 with
    // margins of 8 and 6, Right comes to 4 and is raised to Left, 8, which leaves an empty area.
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}
}  // namespace

void TvlPCCustomPainter::GetFrameArea(TRect& R)
{
    TRect e;
    GetTabsAreaExtents(e);
    R = areaFromExtents(FParent, e);
}

void TvlPCCustomPainter::GetPageArea(TRect& R)
{
    TRect e;
    GetPageAreaExtents(e);
    R = areaFromExtents(FParent, e);
}

void TvlPCCustomPainter::GetNativeTabContentOffsets(TRect& AExtents)
{
    // No theme to ask here.
    AExtents = TRect();
}

TColor TvlPCCustomPainter::GetTabColor(int AVisibleIndex)
{
    return FParent->TabColor(AVisibleIndex, UsesPageColorForTabs());
}

std::unique_ptr<TvlRegion> TvlPCCustomPainter::GetTabClipRegion(int AVisibleIndex)
{
    return std::make_unique<TvlRegion>(tab(AVisibleIndex)->VisibleBounds());
}

TColor TvlPCCustomPainter::GetTabTextColor(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // A highlighted tab keeps its highlight colour under the mouse, as this test comes before the
    // one for the hot tab.
    if (t->Highlighted())
        return GetHighlightedTabTextColor(AVisibleIndex, FParent->Font() != nullptr ? FParent->Font()->Color()
                                                                                      : clBtnText);
    if (t->IsHot())
        return GetHotTabTextColor();
    return clBtnText;
}

TColor TvlPCCustomPainter::GetHighlightedTabTextColor(int, TColor)
{
    return clHighlightText;
}

int TvlPCCustomPainter::GetTabThemeStateId(int AVisibleIndex)
{
    if (tab(AVisibleIndex)->IsMain())
        return 3;
    return tab(AVisibleIndex)->IsHot() ? 2 : 1;
}

bool TvlPCCustomPainter::HasFrame()
{
    return FParent->ShowFrame();
}

void TvlPCCustomPainter::DoAfterPaintTab(int AVisibleIndex)
{
    FParent->AfterPaintTab(canvas(), tab(AVisibleIndex), FContentLayout);
}

void TvlPCCustomPainter::FillPageArea()
{
    TRect r;
    GetPageArea(r);
    canvas()->FillRectByColor(r, GetPageColor());
}

void TvlPCCustomPainter::PaintParts()
{
    if (!FParent->HideTabs()) {
        PaintNavigatorButtons();
        TRect f;
        GetFrameArea(f);
        const int w = FParent->Width(), h = FParent->Height();
        TvlCanvas* cv = canvas();
        // The tabs lie outside the frame area, so they are painted when any of the four strips
        // around it needs painting. A repaint confined to the page skips them.
        if (cv->RectVisible(Rect(0, 0, f.Left, h)) || cv->RectVisible(Rect(0, 0, w, f.Top)) ||
            cv->RectVisible(Rect(f.Right, 0, w, h)) || cv->RectVisible(Rect(0, f.Bottom, w, h)))
            PaintTabs();
    }
    PaintPageArea();
}

void TvlPCCustomPainter::PaintPageArea()
{
    // The page area is the frame area less the frame's width, so the fill leaves the border alone.
    // Afterwards the whole frame area is taken out of the clip region, which keeps later painting
    // on this canvas off it.
    if (HasFrame())
        PaintFrame();
    FillPageArea();
    TRect f;
    GetFrameArea(f);
    canvas()->ExcludeClipRect(f);
}

void TvlPCCustomPainter::InvalidateTab(int AVisibleIndex)
{
    InvalidateRect(tab(AVisibleIndex)->VisibleBounds());
}

void TvlPCCustomPainter::InvalidateRect(const TRect& R)
{
    FParent->InvalidateRect(R);
}

void TvlPCCustomPainter::InvalidateTabBand(int AVisibleIndex)
{
    InvalidateRect(tab(AVisibleIndex)->VisibleRow() < FParent->LeadingRowCount() ? FParent->LeadingBandRect()
                                                                                  : FParent->TrailingBandRect());
}

bool TvlPCCustomPainter::IsOwnerDrawTab() const
{
    return FParent->OwnerDraw();
}

bool TvlPCCustomPainter::DoDrawTab(int AVisibleIndex)
{
    return FParent->DrawTabByHandler(tab(AVisibleIndex));
}

bool TvlPCCustomPainter::ShowsImage(int AVisibleIndex) const
{
    return HasImages() && tab(AVisibleIndex)->ImageIndex() >= 0;
}

TSize TvlPCCustomPainter::GetImageSize() const
{
    return FParent->ImageList()->GetImageSize();
}

TSize TvlPCCustomPainter::GetRotatedImageSize() const
{
    return FParent->ImageList()->GetRotatedImageSize();
}

int TvlPCCustomPainter::GetMaxCaptionHeight()
{
    int result = 0;
    const int n = FParent->VisibleTabList()->Count();
    for (int i = 0; i < n; ++i) {
        // The font is set for each tab before measuring. "Zg" has a capital and a descender, so
        // the height does not depend on the letters in the captions.
        FParent->PrepareTabCanvasFont(tab(i), canvas());
        result = std::max(result, canvas()->TextHeight(String::fromLatin1("Zg")));
    }
    return result;
}

void TvlPCCustomPainter::SaveClipRegion()
{
    canvas()->SaveClipRegion();
}

void TvlPCCustomPainter::RestoreClipRegion()
{
    canvas()->RestoreClipRegion();
}

bool TvlPCCustomPainter::ClipToRect(const TRect& R, bool AIntersect)
{
    // False means that nothing was saved and nothing is to be drawn. After true, the caller has to
    // call RestoreClipRegion once to match the save below.
    if (R.IsEmpty() || (AIntersect && !canvas()->RectVisible(R)))
        return false;
    SaveClipRegion();
    TvlRegion region(R);
    canvas()->SetClipRegion(region, AIntersect ? roIntersect : roSet);
    return true;
}

void TvlPCCustomPainter::ExcludeTabContent(int AVisibleIndex)
{
    if (IsNativePainting())
        return;
    // The caption and the image have been drawn already. Taking their rectangles out of the clip
    // region lets the tab's body be painted afterwards without covering them. They are cut to the
    // tab's own clip region first, so that nothing outside the tab is excluded.
    TvlRegion content(FContentLayout.TextRect);
    content.Combine(TvlRegion(FContentLayout.ImageRect), roAdd);
    std::unique_ptr<TvlRegion> clip = GetTabClipRegion(AVisibleIndex);
    content.Combine(*clip, roIntersect);
    canvas()->SetClipRegion(content, roSubtract);
}

void TvlPCCustomPainter::DrawPolyline(const std::vector<TPoint>& APoints, TvlCanvas* ACanvas, TColor AColor)
{
    if (APoints.empty())
        return;
    TvlCanvas* cv = ACanvas != nullptr ? ACanvas : canvas();
    cv->Pen()->SetColor(AColor);
    cv->Polyline(APoints);
    // A polyline stops short of its end point, so a line one step long is added to set that last
    // pixel.
    const TPoint last = APoints.back();
    cv->MoveTo(last.X, last.Y);
    cv->LineTo(last.X + 1, last.Y + 1);
}

void TvlPCCustomPainter::MapPointToTabPosition(const TRect& R, TPoint& P, TvlTabPosition ATabPosition)
{
    // Shapes are drawn for a tab on top and moved here. On the left and right, the distance from
    // R's bottom becomes the distance from the page side, and the distance from the left edge
    // becomes the distance up from the bottom. With R 20 wide and 70 high at 0, 0, the point 0, 69
    // goes to 19, 69 for tpLeft and to 0, 69 for tpRight.
    const TPoint p = P;
    switch (ATabPosition) {
    case tpBottom: P = Point(p.X, R.Top + R.Bottom - 1 - p.Y); break;
    case tpLeft: P = Point(R.Right - 1 - (R.Bottom - 1 - p.Y), R.Bottom - 1 - (p.X - R.Left)); break;
    case tpRight: P = Point(R.Left + (R.Bottom - 1 - p.Y), R.Bottom - 1 - (p.X - R.Left)); break;
    default: break;
    }
}

void TvlPCCustomPainter::MapPointsToTabPosition(const TRect& R, std::vector<TPoint>& APoints,
                                                TvlTabPosition ATabPosition)
{
    for (TPoint& p : APoints)
        MapPointToTabPosition(R, p, ATabPosition);
}

void TvlPCCustomPainter::DrawMappedPolyline(const TRect& R, const std::vector<TPoint>& APoints, TColor AColor,
                                            TvlTabPosition ATabPosition)
{
    std::vector<TPoint> pts = APoints;
    MapPointsToTabPosition(R, pts, ATabPosition);
    DrawPolyline(pts, nullptr, AColor);
}

TBitmap* TvlPCCustomPainter::GetTabCaptionBitmap(int AVisibleIndex)
{
    return tab(AVisibleIndex)->CaptionBitmap();
}

void TvlPCCustomPainter::PrepareImageBitmap(TBitmap* ABitmap)
{
    TRect r = FContentLayout.ImageRect;
    PrepareTabContentBitmap(ABitmap, r, FContentLayout.VisibleIndex);
}

int TvlPCCustomPainter::alignmentOffset(int AContentLength, int AAvailableLength)
{
    // Captions are centred, except that rotated tabs without a set or limited width follow
    // TabCaptionAlignment. These treat the widest caption as a centred block and line up with its
    // edges. With a block of 60, room for 80 and a content of 40, left gives 10, right gives 60 +
    // 10 - 40 = 30 and centre gives 20.
    TAlignment a = taCenter;
    if (rotate() && FParent->TabWidth() <= 0 && FParent->MaxRotatedTabWidth() <= 0)
        a = FParent->TabCaptionAlignment();
    const int w = FParent->WidestRotatedCaption();
    switch (a) {
    case taLeftJustify: return (AAvailableLength - w) / 2;
    case taRightJustify: return w + (AAvailableLength - w) / 2 - AContentLength;
    default: return (AAvailableLength - AContentLength) / 2;
    }
}

namespace {

// Along and across a caption, turned into client coordinates.
struct TContentFrame {
    TRect T;
    // Holds the value of captionKind: 0 for text from left to right, 1 for text from the bottom
    // up, 2 for text from the top down.
    int kind;
    int alongLength() const { return kind == 0 ? T.Width() : T.Height(); }
    int acrossStart() const { return kind == 0 ? T.Top : T.Left; }
    int acrossEnd() const { return kind == 0 ? T.Bottom : T.Right; }
    // [d, d + len) from the start edge, [a, a + size) across.
    TRect rect(int d, int len, int a, int size) const
    {
        // The distance d follows the reading direction, so for kind 1 it is counted from the
        // bottom up. In a tab from 10 to 110, d = 5 and len = 20 give 85 to 105 for kind 1 and 15
        // to 35 for kind 2.
        switch (kind) {
        case 0: return Rect(T.Left + d, a, T.Left + d + len, a + size);
        case 2: return Rect(a, T.Top + d, a + size, T.Top + d + len);
        default: return Rect(a, T.Bottom - d - len, a + size, T.Bottom - d);
        }
    }
    // Centred between the two offsets (for kind 2 the trailing one lies on the left).
    int centre(const std::array<int, 4>& o, int size) const
    {
        const int lead = kind == 2 ? o[3] : o[1];
        const int trail = kind == 2 ? o[1] : o[3];
        const int s = acrossStart() + lead, e = acrossEnd() - trail;
        return s + (e - s - size) / 2;
    }
};

// The widest prefix of the caption that, with "...", fits in AWidth. The
// accelerator's '&' is drawn as an underline, so it takes no room.
int elidedWidth(TvlCanvas* ACanvas, const String& ACaption, int AWidth)
{
    const String AText = RemoveAccelChars(ACaption);
    const int full = ACanvas->TextWidth(AText);
    if (full <= AWidth)
        return std::max(full, 0);
    if (AWidth <= 0)
        return 0;
    const String dots = String::fromLatin1("...");
    // Tries the longest prefix first, so the first one that fits is the widest. A result of 0
    // means that not even one letter with the dots fits, and then the caption gets no rectangle.
    for (int k = int(AText.size()) - 1; k > 0; --k) {
        const int w = ACanvas->TextWidth(AText.left(k) + dots);
        if (w <= AWidth)
            return w;
    }
    return 0;
}

}  // namespace

void TvlPCCustomPainter::CalculateTabContentRects(int AVisibleIndex)
{
    // Works in distances along and across the caption, which TContentFrame turns into client
    // coordinates, so one calculation serves all directions. The text is measured with the
    // canvas's current font, so the tab's font has to be selected before the call.
    TvlTab* t = tab(AVisibleIndex);
    const int kind = captionKind();
    const TContentFrame f{t->Bounds(), kind};
    const bool showImage = ShowsImage(AVisibleIndex);
    const bool hasCaption = !t->Caption().isEmpty();
    const bool buttonStyle = IsButtonStyle();
    const bool mainTab = IsMainTab(AVisibleIndex);
    const TSize imageSize = GetImageSize();
    TRect imageRect, textRect;

    auto adjustAcross = [&](std::array<int, 4>& o) {
        if (buttonStyle) {
            // Raising one offset and lowering the other by 1 moves the content one pixel and keeps
            // its room. For kind 2 the two offsets trade ends, so it is the other tabs that are
            // moved, and the main tab again lies one pixel further on than they do.
            if (kind == 2 ? !mainTab : mainTab) {
                o[1] += 1;
                o[3] -= 1;
            }
        } else if (rotate())
            o[1] = o[3] = 0;
        if (IsTabStyle()) {
            const int orientation = t->Orientation();
            // In these orientations the two offsets belong to opposite ends, so they are exchanged
            // before the content is centred between them.
            if (orientation == 5 || orientation == 7 || orientation == 10)
                std::swap(o[1], o[3]);
        }
    };
    auto adjustAlong = [&](std::array<int, 2>& m) {
        if (buttonStyle && mainTab) {
            // Distances for kind 1 run upwards, so -1 is needed there to move the main button's
            // content down, where +1 does it for kind 2 and moves it right for kind 0.
            const int d = kind == 1 ? -1 : 1;
            m[0] += d;
            m[1] -= d;
        }
    };

    int imageAcross = 0, textAcross = 0, textHeight = 0;
    if (showImage) {
        std::array<int, 4> o{};
        GetTabImageOffsets(AVisibleIndex, o);
        adjustAcross(o);
        imageAcross = f.centre(o, imageSize.cy);
    }
    if (hasCaption) {
        std::array<int, 4> o{};
        GetTabTextOffsets(AVisibleIndex, o);
        adjustAcross(o);
        textHeight = canvas()->TextHeight(String::fromLatin1("Zg"));
        textAcross = f.centre(o, textHeight);
    }

    if (showImage && !hasCaption) {
        std::array<int, 2> o{};
        GetTabImageOnlyOffsets(AVisibleIndex, o);
        adjustAlong(o);
        // An image without a caption is centred between its own offsets. In a length of 80 with
        // offsets of 6 and 6, the room is 68, and an image 16 long starts at 6 + 26 = 32.
        const int room = f.alongLength() - o[0] - o[1];
        imageRect = f.rect(o[0] + (room - imageSize.cx) / 2, imageSize.cx, imageAcross, imageSize.cy);
    } else if (hasCaption) {
        const int len = f.alongLength();
        std::array<int, 2> m{};
        GetTabTextMargins(AVisibleIndex, m);
        adjustAlong(m);
        if (buttonStyle && HasImages() && kind == 1) {
            m[0] += 1;
            m[1] -= 1;
        }
        int avail = len - m[0] - m[1];
        // In a rotated control with images, tabs without an image keep its room free as well, so
        // that the captions of all tabs start at the same place. A distance of 4, a border of 1
        // and an image of 16 reserve 4 + 2 + 16 = 22.
        const bool imagesRotated = HasImages() && rotate();
        const int imagePart = (showImage || imagesRotated)
                                  ? GetImageTextDistance(AVisibleIndex) + 2 * FParent->ImageBorder() + imageSize.cx
                                  : 0;
        const int textWidth = canvas()->TextWidth(RemoveAccelChars(t->Caption()));
        // A caption that does not fit gets the compact margins before it is shortened. In a length
        // of 80 with margins of 6 and 6 and an image part of 22, 46 is left for a text of 50.
        // Compact margins of 3 and 3 leave 52, and the text is shown whole.
        const bool compact = textWidth > avail - imagePart;
        if (compact) {
            GetCompactTabTextMargins(AVisibleIndex, m);
            adjustAlong(m);
            if (buttonStyle && HasImages() && kind == 1) {
                m[0] += 1;
                m[1] -= 1;
            }
            avail = len - m[0] - m[1];
        }
        const int captionWidth = elidedWidth(canvas(), t->Caption(), avail - imagePart);
        const int content = imagePart + captionWidth;
        if (content > 0) {
            int pos = m[0];
            // Compact content starts at the margin because no room is left to share out. In a
            // rotated control with images, the image also stays at the margin, and the caption
            // alone is aligned below in the room that remains after it.
            if (!compact && !imagesRotated)
                pos += alignmentOffset(content, avail);
            if (showImage)
                imageRect = f.rect(pos + FParent->ImageBorder(), imageSize.cx, imageAcross, imageSize.cy);
            pos += imagePart;
            if (imagesRotated && !compact)
                pos += alignmentOffset(captionWidth, len - m[1] - pos);
            if (captionWidth > 0)
                textRect = f.rect(pos, captionWidth, textAcross, textHeight);
        }
    }
    SetTabContentRects(AVisibleIndex, imageRect, textRect);
}

void TvlPCCustomPainter::renderCaption(TvlCanvas* ACanvas, TvlTab* ATab, int AVisibleIndex, TRect R, bool AEnabled)
{
    ACanvas->SetFont(canvas()->Font());
    if (!AEnabled) {
        ACanvas->Font()->SetColor(clBtnHighlight);
        // Embossed text is a light copy one pixel down and to the right with the shadow colour
        // drawn over it, so the light copy has to come first.
        if (NeedEmbossedDisabledText()) {
            TRect shifted = R;
            OffsetRect(shifted, 1, 1);
            DrawTabText(ACanvas, ATab->Caption(), AVisibleIndex, shifted);
        }
        ACanvas->Font()->SetColor(clBtnShadow);
    }
    DrawTabText(ACanvas, ATab->Caption(), AVisibleIndex, R);
}

void TvlPCCustomPainter::drawCaption(TvlTab* ATab, int AVisibleIndex, TColor ABodyColor, bool AEnabled)
{
    const TRect R = FContentLayout.TextRect;
    if (R.IsEmpty())
        return;
    const int kind = captionKind();
    // Horizontal captions are drawn anew each time. Vertical ones need two turns of a bitmap, so
    // the finished bitmap is kept in the tab and reused until DropCaptionBitmap discards it, as
    // each layout does.
    if (kind == 0) {
        TvlBitmap b(R.Width(), R.Height(), pf32bit);
        b.vlCanvas()->FillRectByColor(b.GetClientRect(), ABodyColor);
        TRect r = R;
        PrepareTabContentBitmap(&b, r, AVisibleIndex);
        renderCaption(b.vlCanvas(), ATab, AVisibleIndex, b.GetClientRect(), AEnabled);
        canvas()->Draw(R.Left, R.Top, &b);
        return;
    }
    if (ATab->CaptionBitmap() == nullptr) {
        // The background is laid as it stands on the screen (a gradient
        // lines up with the tab's own), turned to run along the text for
        // the caption, and the whole turned back into place.
        auto b = std::make_unique<TvlBitmap>(R.Width(), R.Height(), pf32bit);
        b->vlCanvas()->FillRectByColor(b->GetClientRect(), ABodyColor);
        TRect r = R;
        PrepareTabContentBitmap(b.get(), r, AVisibleIndex);
        // A vertical text area of 14 x 60 becomes 60 x 14 here, so the caption can be drawn as an
        // ordinary line. The opposite turn below restores the size and also puts the background
        // back as it was laid.
        b->Rotate(kind == 1 ? raMinus90 : raPlus90);
        renderCaption(b->vlCanvas(), ATab, AVisibleIndex, b->GetClientRect(), AEnabled);
        b->Rotate(kind == 1 ? raPlus90 : raMinus90);
        ATab->SetCaptionBitmap(std::move(b));
    }
    canvas()->Draw(R.Left, R.Top, ATab->CaptionBitmap());
}

void TvlPCCustomPainter::DrawTabContent(TvlTab* ATab, int AVisibleIndex)
{
    // The order matters: PrepareImageBitmap reads the index stored here, the measuring needs the
    // tab's font, and the body colour and rectangles have to be known before anything is drawn.
    // The text and image are excluded from the clip region last, once both are on the canvas.
    FContentLayout.VisibleIndex = AVisibleIndex;
    FParent->PrepareTabCanvasFont(ATab, canvas());
    CalculateTabContentRects(AVisibleIndex);
    const TColor body = GetTabBodyColor(AVisibleIndex);
    const bool enabled = ATab->IsEnabled();
    const int imageIndex = ATab->ImageIndex();
    if (imageIndex != -1 && !FContentLayout.ImageRect.IsEmpty()) {
        TvlPCImageList* list = FParent->ImageList();
        list->OnPrepareBitmap = TvlPCPrepareBitmapEvent(this, &TvlPCCustomPainter::PrepareImageBitmap);
        list->Draw(canvas(), FContentLayout.ImageRect.Left, FContentLayout.ImageRect.Top, enabled, body, imageIndex);
        // The handler belongs to this one draw. Clearing it keeps the image list, which outlives
        // painters, from calling one that has been replaced.
        list->OnPrepareBitmap = nullptr;
    }
    if (!ATab->Caption().isEmpty())
        drawCaption(ATab, AVisibleIndex, body, enabled);
    ExcludeTabContent(AVisibleIndex);
}

void TvlPCCustomPainter::DrawTabText(TvlCanvas* ACanvas, const String& AText, int, const TRect& R)
{
    TRect r = R;
    // An ampersand marks the accelerator: its letter is underlined.
    DrawTextOnCanvas(ACanvas->Canvas(), AText, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_LEFT | DT_TOP,
                     ACanvas->Font()->Color());
}

// ---- TvlPCTabControlCore ---------------------------------------------------------

TvlPCTabControlCore::TvlPCTabControlCore()
    : FTabSlants(std::make_unique<TvlTabSlants>()), FImageList(std::make_unique<TvlPCImageList>(this)),
      FTabs(std::make_unique<TvlTabs>(this))
{
}

TvlPCTabControlCore::~TvlPCTabControlCore()
{
    // The painter reaches the tabs through the control, so it is released while they still exist.
    FPainter.reset();
    FTabs.reset();
}

void TvlPCTabControlCore::SetPainter(std::unique_ptr<TvlPCCustomPainter> APainter)
{
    FPainter = std::move(APainter);
}

int TvlPCTabControlCore::GetTabImageIndex(int ATabIndex) const
{
    int index = FTabs->GetTab(ATabIndex)->RawImageIndex();
    if (index < 0)
        return -1;
    const TImageList* images = FImageList->BaseImages();
    // An index beyond the list counts as no image: index 5 with four images gives -1. The tab
    // keeps its raw index, so the image shows once the list has grown enough.
    if (images == nullptr || images->Width() <= 0 || images->Height() <= 0 || index >= images->Count())
        return -1;
    return index;
}

void TvlPCTabControlCore::PrepareTabCanvasFont(TvlTab* ATab, TvlCanvas* ACanvas)
{
    if (Font() != nullptr)
        ACanvas->SetFont(Font());
    if (FPainter != nullptr) {
        const int v = ATab->VisibleIndex();
        if (v != -1)
            ACanvas->Font()->SetColor(FPainter->GetTabTextColor(v));
    }
}

int TvlPCTabControlCore::GetTabCaptionWidth(const String& ACaption)
{
    if (ACaption.isEmpty())
        return 0;
    TvlCanvas* c = Canvas();
    if (Font() != nullptr)
        c->SetFont(Font());
    return c->TextWidth(RemoveAccelChars(ACaption));
}

void TvlPCTabControlCore::RecalculateLayout()
{
    // FLayoutRunning stops a layout from starting inside itself, for example when a step below
    // raises a change event that asks for one. It is cleared on an exception too, as otherwise no
    // later layout would run.
    if (IsLoading() || FLayoutRunning || FPainter == nullptr)
        return;
    FLayoutRunning = true;
    try {
        // The main index is checked before the painter is called, so that a painter asking about
        // the main tab gets a valid place or none.
        if (FMainTab >= FVisibleTabList.Count())
            FMainTab = -1;
        FPainter->PrepareLayout();
        FMaxRotatedTabWidth = std::max(FMaxRotatedTabWidth, 0);
        // Captions may have changed size or direction, so the turned bitmaps are dropped and made
        // again at the next paint.
        FTabs->DropCaptionBitmaps();
        CalculateLayout();
        static constexpr TvlRotationAngle angles[3] = {ra0, raPlus90, raMinus90};
        FImageList->SetRotationAngle(angles[captionKind()]);
    } catch (...) {
        FLayoutRunning = false;
        throw;
    }
    FLayoutRunning = false;
    InvalidateRect(Rect(0, 0, Width(), Height()));
}

void TvlPCTabControlCore::UpdateNavigatorButtonStates()
{
    auto set = [&](TvlPCNavigatorButton b, bool enabled) {
        TvlPCNavigatorButtonState& s = FNavigatorButtonStates[size_t(b)];
        // An enabled button that is hot or pressed keeps that state; only one that was disabled
        // goes back to normal.
        if (!enabled)
            s = nbsDisabled;
        else if (s == nbsDisabled)
            s = nbsNormal;
    };
    const int n = FVisibleTabList.Count();
    set(nbTopLeft, FFirstVisibleTab > 0);
    set(nbBottomRight, n > 0 && !(FLastVisibleTab == n - 1 && FIsLastTabFullyVisible));
}

bool TvlPCTabControlCore::IsTabVisibleInRange(int AVisibleIndex) const
{
    return AVisibleIndex >= FFirstVisibleTab && AVisibleIndex <= FLastVisibleTab;
}

bool TvlPCTabControlCore::isVerticalText() const
{
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    // Tabs on a side have vertical text unless they are rotated, and tabs on top or at the bottom
    // have it only when they are.
    return sides != FRotate;
}

int TvlPCTabControlCore::captionKind() const
{
    if (!isVerticalText())
        return 0;
    return FOptions.Contains(pcoTopToBottomText) ? 2 : 1;
}

bool TvlPCTabControlCore::isReversedRow() const
{
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    const bool topToBottom = FOptions.Contains(pcoTopToBottomText);
    // The first tab goes to the far end where the text calls for it: on the sides, unrotated text
    // that reads upwards starts at the bottom, and on top or at the bottom, rotated text that
    // reads downwards starts at the right.
    return sides ? (!FRotate && !topToBottom) : (FRotate && topToBottom);
}

int TvlPCTabControlCore::tabGap() const
{
    TPoint d;
    FPainter->GetTabsDistance(d);
    return FRotate ? d.Y : d.X;
}

int TvlPCTabControlCore::rowGap() const
{
    TPoint d;
    FPainter->GetTabsDistance(d);
    return FRotate ? d.X : d.Y;
}

TvlPCNavigatorButtons TvlPCTabControlCore::GetNavigatorButtonsFor(bool AAllTabsFit) const
{
    TvlPCNavigatorButtons result;
    // Several rows show every tab, so they get no buttons at all. In a single row the close button
    // does not depend on the fit, while the arrows appear only when the tabs do not fit.
    if (FMultiLine)
        return result;
    if (FOptions.Contains(pcoCloseButton))
        result += TvlPCNavigatorButtons{nbClose};
    if (!AAllTabsFit && !FOptions.Contains(pcoNoArrows))
        result += TvlPCNavigatorButtons{nbTopLeft, nbBottomRight};
    if (FOptions.Contains(pcoGoDialog) && (!AAllTabsFit || FOptions.Contains(pcoAlwaysShowGoDialogButton)))
        result += TvlPCNavigatorButtons{nbGoDialog};
    return result;
}

void TvlPCTabControlCore::CalculateTabsArea(TvlPCNavigatorButtons AButtons)
{
    FVisibleNavigatorButtons = AButtons;
    FTabsArea = TvlPCTabsArea();
    // Without a painter yet (no window) there is no area: the layout that
    // follows the painter's arrival lays the tabs out.
    if (FPainter != nullptr)
        FPainter->CalculateTabsArea(AButtons, FTabsArea);
    for (TvlPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        TvlPCNavigatorButtonState& s = FNavigatorButtonStates[size_t(b)];
        // A button that is no longer shown cannot be under the mouse or held down, so it must not
        // come back later in that state.
        if (!AButtons.Contains(b) && (s == nbsHot || s == nbsPressed))
            s = nbsNormal;
    }
}

void TvlPCTabControlCore::calculateTabNormalSizes()
{
    FTabs->SetTabNormalHeight(FPainter->CalculateTabNormalHeight());
    for (int i = 0; i < FTabs->Count(); ++i) {
        TvlTab* t = FTabs->GetTab(i);
        t->FNormalWidth = t->Visible() ? FPainter->CalculateTabNormalWidth(t) : 0;
    }
}

void TvlPCTabControlCore::calculateRowHeight()
{
    FWidestRotatedCaption = 0;
    if (!FRotate) {
        FRowHeight = FTabs->TabNormalHeight();
        return;
    }
    // The height of rotated rows is the width of the widest tab, counting just the tabs in view
    // unless all rows or a fixed width are asked for. The limit applies only if it is not below
    // the painter's minimum: widths of 50, 90 and 70 with a limit of 80 give 80, but with a
    // minimum of 85 the limit is ignored and the height is 90.
    FRowHeight = 0;
    const int n = FVisibleTabList.Count();
    const bool all = FOptions.Contains(pcoFixedTabWidthWhenRotated) || FMultiLine;
    int widest = -1;
    for (int v = 0; v < n; ++v) {
        if (!all && !IsTabVisibleInRange(v))
            continue;
        const TvlTab* t = FVisibleTabList.GetTab(v);
        if (widest == -1 || t->NormalWidth() > FVisibleTabList.GetTab(widest)->NormalWidth())
            widest = v;
    }
    if (widest == -1)
        return;
    FRowHeight = FVisibleTabList.GetTab(widest)->NormalWidth();
    if (FMaxRotatedTabWidth >= 1 && FMaxRotatedTabWidth >= FPainter->GetMinTabWidth(-1))
        FRowHeight = std::min(FRowHeight, FMaxRotatedTabWidth);
    // Kept for alignmentOffset, which lines up the shorter captions with this one.
    FWidestRotatedCaption = GetTabCaptionWidth(FVisibleTabList.GetTab(widest)->Caption());
}

void TvlPCTabControlCore::placeTabs(int AFirst, int ALast, bool AAllowPartial)
{
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    const int B = sides ? FTabsArea.RowsRect.Top : FTabsArea.RowsRect.Left;
    const int E = B + FTabsArea.RowLength - 1;
    const bool reversed = isReversedRow();
    const int gap = tabGap();
    // B and E are the first and last pixels of the row. With B = 0, a length of 100, a gap of 2
    // and tabs of 40, the tabs start at 0, 42 and 84. A reversed row is filled from the end: the
    // first tab takes 60 to 99 and the next one 18 to 57.
    int P = reversed ? E : B;
    int far = P;
    int lastPlaced = -1;
    for (int v = AFirst; v <= ALast; ++v) {
        TvlTab* t = FVisibleTabList.GetTab(v);
        FLastVisibleTab = v;
        lastPlaced = v;
        const int L = t->LengthAlongRow();
        int pos;
        if (!reversed) {
            pos = P;
            far = P + L - 1;
            P = far + gap + 1;
        } else {
            pos = P - L + 1;
            far = pos;
            P = pos - gap - 1;
        }
        (sides ? t->FNormalPosition.Y : t->FNormalPosition.X) = pos;
        // Stops after the tab that uses up the row, even if it is cut off by the end, so
        // FLastVisibleTab may be only partly in view. With AAllowPartial the placing goes on past
        // the end, which fitSingleRow uses to test whether all tabs fit.
        if (!AAllowPartial && (P < B || P > E))
            break;
    }
    // True only if the last tab asked for was reached and its far edge lies within the row. In the
    // example above the third tab ends at 123, beyond 99, so it is not fully visible.
    FIsLastTabFullyVisible = lastPlaced == ALast && far >= B && far <= E;
}

void TvlPCTabControlCore::setBandsAlongExtent()
{
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    if (sides) {
        FLeadingBandRect.Top = FTrailingBandRect.Top = FTabsArea.BandsRect.Top;
        FLeadingBandRect.Bottom = FTrailingBandRect.Bottom = FTabsArea.BandsRect.Bottom;
    } else {
        FLeadingBandRect.Left = FTrailingBandRect.Left = FTabsArea.BandsRect.Left;
        FLeadingBandRect.Right = FTrailingBandRect.Right = FTabsArea.BandsRect.Right;
    }
}

void TvlPCTabControlCore::CalculateLayout()
{
    const int n = FVisibleTabList.Count();
    FLeadingBandRect = TRect();
    FTrailingBandRect = TRect();
    if (n > 0) {
        // The start of the range is pulled back into the list, which may have shrunk since the
        // last layout.
        if (FFirstVisibleTab == -1)
            FFirstVisibleTab = 0;
        if (FFirstVisibleTab >= n)
            FFirstVisibleTab = n - 1;
    }
    FLastVisibleTab = FFirstVisibleTab;
    // These are visible indexes, so past the end they point to no tab and are dropped. FTabIndex
    // below falls back to the last tab instead, or to -1 when there are no tabs.
    for (int* index : {&FHotTab, &FMainTab, &FPressedTab})
        if (*index >= n)
            *index = -1;
    FRowCount = 0;
    FLeadingRowCount = 0;
    if (FTabIndex >= FTabs->Count())
        FTabIndex = FTabs->Count() - 1;
    if (n == 0) {
        CalculateTabsArea({});
        return;
    }
    calculateTabNormalSizes();
    if (FMultiLine)
        multiRowLayout();
    else
        singleRowLayout();
}

void TvlPCTabControlCore::fitSingleRow()
{
    const int n = FVisibleTabList.Count();
    const int kept = FFirstVisibleTab;
    // First tries all the tabs from the start, without arrows. Only if they do not fit is the
    // former start restored and the area worked out again, since the arrows take room from the
    // row.
    FFirstVisibleTab = 0;
    CalculateTabsArea(GetNavigatorButtonsFor(true));
    if (FTabsArea.RowLength < 1)
        return;
    placeTabs(0, n - 1, true);
    if (!FIsLastTabFullyVisible) {
        FFirstVisibleTab = std::clamp(kept, 0, n - 1);
        CalculateTabsArea(GetNavigatorButtonsFor(false));
        if (FTabsArea.RowLength < 1)
            return;
        placeTabs(FFirstVisibleTab, n - 1, false);
        if (FIsLastTabFullyVisible && FLastVisibleTab == n - 1) {
            // Tabs are pulled in from the left while the last one stays fully visible, so that no
            // empty room is left after it. With five tabs of 30 in a row of 100 and a start at 4,
            // starts 3 and 2 still fit; start 1 would need 120, so the range goes back to 2.
            while (FFirstVisibleTab > 0) {
                --FFirstVisibleTab;
                placeTabs(FFirstVisibleTab, n - 1, false);
                if (!(FIsLastTabFullyVisible && FLastVisibleTab == n - 1)) {
                    ++FFirstVisibleTab;
                    placeTabs(FFirstVisibleTab, n - 1, false);
                    break;
                }
            }
        }
    }
    setBandsAlongExtent();
    UpdateNavigatorButtonStates();
}

void TvlPCTabControlCore::singleRowLayout()
{
    FRowCount = 1;
    FLeadingRowCount = (FTabPosition == tpTop || FTabPosition == tpLeft) ? 1 : 0;
    fitSingleRow();
    if (FTabsArea.RowLength < 1)
        return;
    for (int v = FFirstVisibleTab; v <= FLastVisibleTab; ++v) {
        TvlTab* t = FVisibleTabList.GetTab(v);
        t->FRow = 0;
        t->FVisibleRow = 0;
    }
    // Comes after the tabs are placed, because a rotated row can take its height from the tabs in
    // view alone.
    calculateRowHeight();
    calculateAcrossPositions();
}

int TvlPCTabControlCore::lineLength(const TvlPCLineIndexBounds& ARow) const
{
    int sum = 0;
    for (int v = ARow.Left; v <= ARow.Right; ++v)
        sum += FVisibleTabList.GetTab(v)->LengthAlongRow();
    // A row has one gap fewer than it has tabs.
    return sum + tabGap() * (ARow.Right - ARow.Left);
}

void TvlPCTabControlCore::balanceRun(int AFirstTab, int ALastTab, int AFirstRow)
{
    if (FRotate && FRaggedRight)
        return;
    // Evens out a run of rows that were filled from the front, by moving tabs between neighbouring
    // rows while the sum of squared differences from the row length falls. Four tabs of 30 in a
    // row of 100 without gaps start as 90 and 30, a sum of 100 + 4900 = 5000. Rows of 60 and 60
    // give 3200 and are kept.
    TvlPCLineIndexBoundsArray rows;
    for (int v = AFirstTab; v <= ALastTab; ++v) {
        const int r = FVisibleTabList.GetTab(v)->FRow - AFirstRow;
        if (r >= int(rows.size()))
            rows.push_back({v, v});
        else
            rows[size_t(r)].Right = v;
    }
    const float R = float(FTabsArea.RowLength);
    auto deviation = [&](const TvlPCLineIndexBounds& row) {
        const float d = R - float(lineLength(row));
        return d * d;
    };
    auto total = [&](const TvlPCLineIndexBoundsArray& a) {
        float s = 0;
        for (const auto& row : a)
            s += deviation(row);
        return s;
    };
    // A shift never empties the row it takes a tab from: a row without tabs
    // has no length to share out.
    auto tryShift = [&](TvlPCLineIndexBoundsArray& a, size_t i, bool backward) {
        // The row at i takes a tab from the row before or after it. The change is refused if it
        // does not bring this row closer to the full length or makes it longer than that, and a
        // refused shift leaves the array untouched.
        TvlPCLineIndexBounds row = a[i];
        if (backward) {
            if (i == 0 || a[i - 1].Left == a[i - 1].Right)
                return false;
            --row.Left;
        } else {
            if (i + 1 >= a.size() || a[i + 1].Left == a[i + 1].Right)
                return false;
            ++row.Right;
        }
        if (!(deviation(row) < deviation(a[i])) || lineLength(row) > FTabsArea.RowLength)
            return false;
        a[i] = row;
        if (backward)
            --a[i - 1].Right;
        else
            ++a[i + 1].Left;
        return true;
    };
    auto tailPass = [&]() {
        // Works on a copy from the last row upwards, letting each row take several tabs in turn,
        // so it can pass through arrangements that one shift does not reach. The copy replaces the
        // rows only when its total is below the starting one.
        const float t0 = total(rows);
        TvlPCLineIndexBoundsArray copy = rows;
        size_t cur = copy.size() - 1;
        for (;;) {
            for (;;) {
                const float before = total(copy);
                if (!tryShift(copy, cur, true) || total(copy) > before)
                    break;
            }
            if (total(copy) < t0) {
                rows = copy;
                return true;
            }
            if (cur == 0)
                return false;
            --cur;
        }
    };
    auto simplePass = [&](bool backward) {
        const float current = total(rows);
        for (size_t i = 0; i < rows.size(); ++i) {
            TvlPCLineIndexBoundsArray copy = rows;
            if (tryShift(copy, i, backward) && total(copy) < current) {
                rows = copy;
                return true;
            }
        }
        return false;
    };
    // Each pass that returns true has lowered the total, and there are finitely many arrangements,
    // so the loop ends.
    while (tailPass() || simplePass(false) || simplePass(true)) {
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (int v = rows[r].Left; v <= rows[r].Right; ++v)
            FVisibleTabList.GetTab(v)->FRow = AFirstRow + int(r);
}

void TvlPCTabControlCore::multiRowLayout()
{
    const int n = FVisibleTabList.Count();
    CalculateTabsArea({});
    if (FTabsArea.RowLength < 1)
        return;
    const int R = FTabsArea.RowLength;
    const int G = tabGap();
    FRowCount = 1;
    int used = 0, inRow = 0;
    int runFirst = 0, runFirstRow = 0;
    // Balancing needs at least two tabs spread over more than one row. A run is a stretch of tabs
    // between those that fill a row by themselves.
    auto balance = [&](int last) {
        if (last - runFirst + 1 >= 2 && FVisibleTabList.GetTab(last)->FRow > runFirstRow)
            balanceRun(runFirst, last, runFirstRow);
    };
    for (int v = 0; v < n; ++v) {
        TvlTab* t = FVisibleTabList.GetTab(v);
        const int L = t->LengthAlongRow();
        if (L < R) {
            // The used length already includes the gap after each tab. With a length of 100, a gap
            // of 2 and tabs of 40, 40 and 30, it is 84 after two tabs; 84 + 30 is over 100, so the
            // third starts a new row.
            if (used + L > R) {
                ++FRowCount;
                used = L + G;
                inRow = 1;
            } else {
                used += L + G;
                ++inRow;
            }
            t->FRow = FRowCount - 1;
        } else {
            // A tab as long as the row or longer stands alone: it closes a row that has tabs, ends
            // the run before it, and opens a fresh row if tabs follow. Unless rotated, it is cut
            // to the row's length when the painter's minimum width allows.
            if (inRow > 0) {
                ++FRowCount;
                used = 0;
                inRow = 0;
            }
            if (v > runFirst)
                balance(v - 1);
            if (!FRotate && FPainter->GetMinTabWidth(v) < R)
                t->FNormalWidth = R;
            t->FRow = FRowCount - 1;
            if (v < n - 1) {
                ++FRowCount;
                used = 0;
                inRow = 0;
            }
            runFirst = v + 1;
            runFirstRow = FRowCount - 1;
        }
    }
    if (runFirst < n)
        balance(n - 1);

    FFirstVisibleTab = 0;
    // If everything went into one row, it is laid out like a single row and keeps its natural
    // widths.
    if (FRowCount == 1)
        fitSingleRow();
    else {
        CalculateTabsArea({});
        std::vector<TvlPCLineIndexBounds> lines(size_t(FRowCount), {-1, -1});
        for (int v = 0; v < n; ++v) {
            TvlPCLineIndexBounds& line = lines[size_t(FVisibleTabList.GetTab(v)->FRow)];
            if (line.Left == -1)
                line.Left = v;
            line.Right = v;
        }
        for (const TvlPCLineIndexBounds& line : lines) {
            if (line.Left == -1)
                continue;
            const int spare = R - lineLength(line);
            if (!FRotate && !FRaggedRight && spare > 0) {
                // The spare length is shared out by width, and the last tab takes what the
                // whole-number division leaves over. Widths of 30 and 50 in a row of 100 without
                // gaps have 20 to spare: the first gets 30 * 20 / 80 = 7 and the last 13, which
                // makes 37 and 63.
                int sum = 0;
                for (int v = line.Left; v <= line.Right; ++v)
                    sum += FVisibleTabList.GetTab(v)->FNormalWidth;
                int given = 0;
                for (int v = line.Left; v < line.Right && sum > 0; ++v) {
                    TvlTab* t = FVisibleTabList.GetTab(v);
                    const int add = t->FNormalWidth * spare / sum;
                    t->FNormalWidth += add;
                    given += add;
                }
                FVisibleTabList.GetTab(line.Right)->FNormalWidth += spare - given;
            }
            placeTabs(line.Left, line.Right, false);
        }
        FLastVisibleTab = n - 1;
        FIsLastTabFullyVisible = true;
    }
    setBandsAlongExtent();
    calculateRowHeight();
    UpdateRowOrder();
}

void TvlPCTabControlCore::UpdateRowOrder()
{
    const int n = FVisibleTabList.Count();
    if (FRowCount == 0 || n == 0)
        return;
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    const bool topToBottom = FOptions.Contains(pcoTopToBottomText);
    // FRow is the order in which the rows were filled, and FVisibleRow the order on the screen.
    // This turns the first into the second by side and text direction, before the main tab's row
    // is taken into account.
    const bool reversedRows = sides ? ((!FRotate && topToBottom) != (FTabPosition == tpRight))
                                    : ((FRotate && !topToBottom) != (FTabPosition == tpBottom));
    for (int v = 0; v < n; ++v) {
        TvlTab* t = FVisibleTabList.GetTab(v);
        t->FVisibleRow = reversedRows ? FRowCount - 1 - t->FRow : t->FRow;
    }
    FLeadingRowCount = FRowCount;
    if (FMainTab >= 0 && FMainTab < n) {
        const int mainRow = FVisibleTabList.GetTab(FMainTab)->FVisibleRow;
        // With opposite scrolling, the rows after the main tab's row go to the other side of the
        // page. Otherwise a tab style turns the rows around in a circle until the main row is the
        // last, next to the page: with three rows and the main one at 0, rows 0, 1 and 2 become 2,
        // 0 and 1.
        if (FScrollOpposite)
            FLeadingRowCount = mainRow + 1;
        else if (FPainter->IsTabStyle())
            for (int v = 0; v < n; ++v) {
                TvlTab* t = FVisibleTabList.GetTab(v);
                t->FVisibleRow = (t->FVisibleRow + FRowCount - mainRow - 1) % FRowCount;
            }
    }
    // So far the rows were ordered as if the page followed them. For the bottom and right the
    // order is mirrored, so the main row becomes the nearest to the page, and the leading and
    // trailing counts change places.
    if (FTabPosition == tpBottom || FTabPosition == tpRight) {
        for (int v = 0; v < n; ++v) {
            TvlTab* t = FVisibleTabList.GetTab(v);
            t->FVisibleRow = FRowCount - 1 - t->FVisibleRow;
        }
        FLeadingRowCount = FRowCount - FLeadingRowCount;
    }
    calculateAcrossPositions();
}

void TvlPCTabControlCore::calculateAcrossPositions()
{
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    const int H = FRowHeight, g = rowGap(), n = FRowCount, k = FLeadingRowCount;
    const TRect& rr = FTabsArea.RowsRect;
    const TRect& br = FTabsArea.BandsRect;
    const int S = sides ? rr.Left : rr.Top, E = sides ? rr.Right : rr.Bottom;
    const int BS = sides ? br.Left : br.Top, BE = sides ? br.Right : br.Bottom;
    const int count = FVisibleTabList.Count();
    for (int v = 0; v < count; ++v) {
        TvlTab* t = FVisibleTabList.GetTab(v);
        const int vr = t->FVisibleRow;
        // Leading rows are counted from the start and trailing rows back from the end. From 0 to
        // 200 with rows of 20, a gap of 2, three rows and one of them leading, the rows lie at 0,
        // 158 and 180.
        const int pos = vr < k ? S + vr * (H + g) : E - (n - vr) * H - (n - vr - 1) * g;
        (sides ? t->FNormalPosition.X : t->FNormalPosition.Y) = pos;
        TvlPCTabBoundsCorrection c;
        FPainter->GetTabCorrection(v, c);
        t->FBoundsCorrection = c;
    }
    int leadingInner = std::min(BE, k * (H + g) + S + FTabsArea.LeadingBandInnerOffset - g);
    int trailingInner = std::max(BS, E + g + FTabsArea.TrailingBandInnerOffset - (n - k) * (H + g));
    // With rows on both sides, the bands must stay MinBandsDistance apart. The band on the tabs'
    // own side keeps its edge and the opposite one gives way, though not beyond the area of the
    // bands.
    if (k > 0 && k < n) {
        if (FTabPosition == tpTop || FTabPosition == tpLeft)
            trailingInner = std::min(BE, std::max(trailingInner, leadingInner + FTabsArea.MinBandsDistance));
        else
            leadingInner = std::max(BS, std::min(leadingInner, trailingInner - FTabsArea.MinBandsDistance));
    }
    if (sides) {
        FLeadingBandRect.Left = BS;
        FLeadingBandRect.Right = leadingInner;
        FTrailingBandRect.Left = trailingInner;
        FTrailingBandRect.Right = BE;
    } else {
        FLeadingBandRect.Top = BS;
        FLeadingBandRect.Bottom = leadingInner;
        FTrailingBandRect.Top = trailingInner;
        FTrailingBandRect.Bottom = BE;
    }
}

void TvlPCTabControlCore::MakeTabVisible(int AVisibleIndex)
{
    // Only the start of the range is changed, so the caller has to lay the tabs out for it to
    // show. A tab before the range becomes the first one; a tab already fully in view changes
    // nothing.
    if (AVisibleIndex < FFirstVisibleTab) {
        FFirstVisibleTab = AVisibleIndex;
        return;
    }
    if (AVisibleIndex < FLastVisibleTab || (AVisibleIndex == FLastVisibleTab && FIsLastTabFullyVisible))
        return;
    CalculateTabsArea(FVisibleNavigatorButtons);
    FFirstVisibleTab = AVisibleIndex;
    if (FTabsArea.RowLength < 1)
        return;
    const int gap = tabGap();
    // A tab beyond the range becomes the last one, with as many tabs before it as fit. In a row of
    // 100 with tabs of 40 and a gap of 2, going to tab 5 adds tab 4 for 82; tab 3 would make 124,
    // so the range starts at 4.
    int length = FVisibleTabList.GetTab(AVisibleIndex)->LengthAlongRow();
    while (FFirstVisibleTab > 0) {
        const int add = FVisibleTabList.GetTab(FFirstVisibleTab - 1)->LengthAlongRow() + gap;
        if (length + add > FTabsArea.RowLength)
            break;
        length += add;
        --FFirstVisibleTab;
    }
}

int TvlPCTabControlCore::GetTabsFitLength()
{
    const int n = FVisibleTabList.Count();
    if (n == 0 || FPainter == nullptr)
        return 0;
    // Gives the control length at which all the tabs would just fit in a row. If the control is
    // 300 wide, the row starts at 2 with a length of 290 and the tabs need 250, then the tabs end
    // at 251, the row ends at 291, and the result is 300 + 251 - 291 = 260. The call works out the
    // sizes and the area anew, and these stay in the control's fields.
    calculateTabNormalSizes();
    CalculateTabsArea(GetNavigatorButtonsFor(true));
    const bool sides = FTabPosition == tpLeft || FTabPosition == tpRight;
    const int B = sides ? FTabsArea.RowsRect.Top : FTabsArea.RowsRect.Left;
    int far = B - 1;
    for (int v = 0; v < n; ++v)
        far += FVisibleTabList.GetTab(v)->LengthAlongRow() + (v > 0 ? tabGap() : 0);
    const int limit = B + FTabsArea.RowLength - 1;
    FIsLastTabFullyVisible = far <= limit;
    return (sides ? Height() : Width()) + far - limit;
}

int TvlPCTabControlCore::GetTabVisibleIndexAt(int X, int Y)
{
    if (FHideTabs || FPainter == nullptr)
        return -1;
    const int n = FVisibleTabList.Count();
    const int first = FMultiLine ? 0 : std::max(FFirstVisibleTab, 0);
    const int last = FMultiLine ? n - 1 : std::min(FLastVisibleTab, n - 1);
    // The rectangle is tested first and the painter then decides by the tab's shape, so a point in
    // a slanted corner can be refused. Where tabs overlap, the one with the lower visible index is
    // found.
    for (int v = first; v <= last && v >= 0; ++v)
        if (PtInRect(FVisibleTabList.GetTab(v)->VisibleBounds(), Point(X, Y)) && FPainter->IsPointInTab(v, X, Y))
            return v;
    return -1;
}

TRect TvlPCTabControlCore::GetDisplayRect()
{
    // Before a style gives the control its painter there is no tab area:
    // the page is the whole control.
    if (FPainter == nullptr)
        return Rect(0, 0, Width(), Height());
    TRect r;
    FPainter->GetPageArea(r);
    return r;
}
