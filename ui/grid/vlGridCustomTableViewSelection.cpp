// The record view's controller selecting several records: the anchor, the
// Shift and Ctrl rules of keys and presses, the change a press on a
// selected record postpones until its release, and pull focusing.
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridCustomTableViewKeys.h"

namespace {

// The pull scrolling steps one record this often.
constexpr unsigned PullFocusingScrollingInterval = 50;

// Gives null for a null test, for a hit off the records and for a record part whose ActsOnRecord
// is false, so one check covers the three cases.
TvlGridRecordHitTest* recordHitTest(TvlCustomGridHitTest* AHitTest)
{
    auto* result = dynamic_cast<TvlGridRecordHitTest*>(AHitTest);
    return result != nullptr && result->ActsOnRecord() ? result : nullptr;
}

}  // namespace

// ---- the anchor -------------------------------------------------------------------------------

void TvlCustomGridTableController::SetSelectionAnchorToFocused(bool ASelectOnly)
{
    SetSelectionAnchor(FocusedRecordIndex());
    if (ASelectOnly)
        SelectOnlyFocusedRecord();
}

// Stretches the selection from the anchor to the focused record, so the focus has to be moved
// before this is called.
void TvlCustomGridTableController::SelectFromAnchorToFocused(bool AClearSelection)
{
    const int focused = FocusedRecordIndex();
    if (focused == -1)
        return;
    // The last argument has the opposite sense of AClearSelection: a caller that wants the old
    // selection cleared passes true here and false goes on.
    GridView()->DataController()->SelectFromAnchor(focused, !AClearSelection);
}

// Works on the focused record, not on the one under the mouse. MouseDown and MouseUp make sure
// through IsClickSelecting that the two are the same.
void TvlCustomGridTableController::ToggleFocusedRecordSelection()
{
    if (TvlCustomGridRecord* record = GetFocusedRecord())
        record->SetSelected(!record->GetSelected());
}

// ---- the rules --------------------------------------------------------------------------------

bool TvlCustomGridTableController::CanPostponeRecordSelection(TShiftState AShift) const
{
    if (AShift.Contains(ssLeft) && IsEditing())
        return false;
    // A double click is not postponed unless the right button is in the state: {ssLeft, ssDouble}
    // gives false, {ssRight, ssDouble} gives true.
    return !(AShift.Contains(ssDouble) && !AShift.Contains(ssRight));
}

// A press counts only when the pressed record has the focus. MouseDown asks after the inherited
// handler has run, so a record that failed to get the focus by then is not selected either.
bool TvlCustomGridTableController::IsClickSelecting(TvlCustomGridHitTest* AHitTest, TShiftState AShift) const
{
    (void)AShift;
    if (!CanProcessMultiSelect(false))
        return false;
    TvlGridRecordHitTest* hitTest = recordHitTest(AHitTest);
    if (hitTest == nullptr || hitTest->View != GridView())
        return false;
    TvlCustomGridRecord* record = hitTest->GetRecord();
    return record != nullptr && record == GetFocusedRecord();
}

bool TvlCustomGridTableController::CanProcessKeySelection(uint16_t AKey, TShiftState AShift, bool AFocusedRecordChanged) const
{
    return CanProcessMultiSelect(true) && IsKeyForMultiSelect(AKey, AShift, AFocusedRecordChanged);
}

// Decides whether a key may touch the selection. Space, Page Up and Page Down count even when the
// focus stayed where it was; another key must have moved the focus and must not be Ctrl+C or
// Ctrl+Insert.
bool TvlCustomGridTableController::IsKeyForMultiSelect(uint16_t AKey, TShiftState AShift, bool AFocusedRecordChanged) const
{
    if (AKey == VK_SPACE || AKey == VK_PRIOR || AKey == VK_NEXT)
        return true;
    const bool copies = vlGridIsShift(AShift, {ssCtrl}) && (AKey == VK_INSERT || AKey == 'C');
    return AFocusedRecordChanged && !copies;
}

void TvlCustomGridTableController::DoNormalSelection(TvlCustomGridHitTest* AHitTest)
{
    (void)AHitTest;
    SelectOnlyFocusedRecord();
}

void TvlCustomGridTableController::DoRangeSelection(bool AClearSelection, TvlCustomGridHitTest* AHitTest)
{
    (void)AHitTest;
    SelectFromAnchorToFocused(AClearSelection);
}

// Reads the focus as the key has left it. Example: Down moves the focus from 3 to 4, and both the
// anchor and the selection become 4. Shift+Down then moves the focus to 5 and the range runs from
// 4 to 5, because the Shift branch leaves the anchor alone.
void TvlCustomGridTableController::MultiSelectKeyDown(uint16_t& Key, TShiftState Shift)
{
    const TShiftState keys = vlGridKeyShift(Shift);
    if (Key == VK_SPACE && vlGridIsShift(keys, {ssCtrl})) {
        ToggleFocusedRecordSelection();
        // The space that follows would start a search or an editor.
        FSwallowNextKeyPress = true;
    } else if (keys.Contains(ssShift) && Key != 0) {
        // Clears the old selection even with Ctrl held, unlike a press, where Shift+Ctrl can add a
        // range.
        DoRangeSelection(true, nullptr);
    } else {
        // Without Shift the anchor follows the focus. With Ctrl alone the selection stays, so the
        // focus can walk to a distant record without losing what was selected.
        SetSelectionAnchor(FocusedRecordIndex());
        if (!vlGridIsShift(keys, {ssCtrl}))
            DoNormalSelection(nullptr);
    }
}

void TvlCustomGridTableController::MultiSelectMouseDown(TvlCustomGridHitTest* AHitTest, TShiftState AShift)
{
    TvlGridRecordHitTest* hitTest = recordHitTest(AHitTest);
    TvlCustomGridRecord* record = hitTest != nullptr ? hitTest->GetRecord() : nullptr;
    if (record == nullptr)
        return;
    const TShiftState keys = vlGridKeyShift(AShift);
    const bool ctrl = vlGridIsShift(keys, {ssCtrl});
    // A press with Shift leaves the anchor alone, so later ranges start from the same record:
    // press 3, Shift press 7 gives 3 to 7, then Shift press 5 gives 3 to 5.
    if (keys.Empty() || ctrl)
        SetSelectionAnchor(record->Index());
    // A press on a selected record may start dragging the whole selection:
    // what it does to the selection waits for the release.
    auto postpone = [&]() {
        // False tells the caller to change the selection now. That is the case for an unselected
        // record, which has to be selected before it can be dragged.
        if (!CanPostponeRecordSelection(AShift) || !record->GetSelected())
            return false;
        FPostponedSelection = true;
        FPostponedSelectionRecordIndex = record->Index();
        return true;
    };
    // Where toggling is not supported, Ctrl falls through to the last branch and works like a
    // plain press.
    if (ctrl && SupportsRecordSelectionToggling()) {
        if (!postpone())
            ToggleFocusedRecordSelection();
    } else if (vlGridIsShift(keys, {ssShift}) || vlGridIsShift(keys, {ssShift, ssCtrl})) {
        // Shift alone clears the old selection. Shift+Ctrl passes false and adds the range, unless
        // SupportsAdditiveRangeSelection denies it; then it clears as well.
        DoRangeSelection(vlGridIsShift(keys, {ssShift}) || !SupportsAdditiveRangeSelection(), AHitTest);
    } else if (!postpone()) {
        DoNormalSelection(AHitTest);
    }
}

void TvlCustomGridTableController::MultiSelectMouseUp(TvlCustomGridHitTest* AHitTest, TShiftState AShift)
{
    if (!FPostponedSelection)
        return;
    TvlGridRecordHitTest* hitTest = recordHitTest(AHitTest);
    TvlCustomGridRecord* record = hitTest != nullptr ? hitTest->GetRecord() : nullptr;
    // A release on another record leaves the flag set here; MouseUp drops it afterwards through
    // CancelPostponedSelection.
    if (record == nullptr || record->Index() != FPostponedSelectionRecordIndex)
        return;
    FPostponedSelection = false;
    // The Ctrl state is that of the release: if the key was let go before the button, the record
    // is selected alone instead of toggled.
    if (vlGridIsShift(AShift, {ssCtrl}) && SupportsRecordSelectionToggling())
        ToggleFocusedRecordSelection();
    else
        DoNormalSelection(AHitTest);
}

// ---- keys and presses -------------------------------------------------------------------------

void TvlCustomGridTableController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A second press within the double-click time is a double click: the
    // delayed editor of the first one does not open.
    FEditingController->StopEditShowingTimer();
    // Our own hit test, held across the press: the cell's handlers may run
    // application code that hit-tests again.
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    // Handlers may destroy the view, and this controller goes with it. The link's GridView() then
    // turns null and has to be tested before a member is touched.
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    TvlCustomGridController::MouseDown(Button, Shift, X, Y);
    if (link->GridView() == nullptr || hitTest == nullptr || !CanHandleHitTest(hitTest.get()))
        return;
    if (IsClickSelecting(hitTest.get(), Shift))
        MultiSelectMouseDown(hitTest.get(), Shift);
    if (link->GridView() == nullptr)
        return;
    // The whole shift state must be just the left button, so a held modifier key or a double click
    // does not start pulling.
    if (Button == mbLeft && Shift == TShiftState{ssLeft} && recordHitTest(hitTest.get()) != nullptr && SupportsPullFocusing()) {
        TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
        TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
        // Pulling gives way to automatic dragging, and it needs the mouse capture to go on
        // receiving moves outside the site.
        if (site != nullptr && HasMouseCapture(site) && site->DragMode() == dmManual)
            StartPullFocusing(hitTest.get());
    }
}

void TvlCustomGridTableController::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomGridController::MouseMove(Shift, X, Y);
    if (!FPullFocusing || (X == FPullFocusingPos.X && Y == FPullFocusingPos.Y))
        return;
    FPullFocusingPos = TPoint{X, Y};
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    TvlDirection direction = dirNone;
    auto* recordTest = dynamic_cast<TvlGridRecordHitTest*>(hitTest.get());
    // Over a record of this view the focus follows the mouse and the timer stops. Beyond the
    // bounds of the records the timer takes over. On empty space within the bounds neither branch
    // runs and the direction stays as it was.
    if (recordTest != nullptr && recordTest->View == GridView()) {
        setPullFocusingScrollingDirection(dirNone);
        PullFocusingMouseMove(hitTest.get());
    } else if (GetPullFocusingScrollingDirection(X, Y, direction)) {
        setPullFocusingScrollingDirection(direction);
    }
}

void TvlCustomGridTableController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    TvlCustomGridController::MouseUp(Button, Shift, X, Y);
    if (link->GridView() == nullptr)
        return;
    FPressedCellViewInfo = nullptr;
    StopPullFocusing();
    // Only a left release completes a postponed change. A right press on a selected record can be
    // postponed too and is then dropped below, so the selection survives it.
    if (Button == mbLeft && hitTest != nullptr && IsClickSelecting(hitTest.get(), Shift))
        MultiSelectMouseUp(hitTest.get(), Shift);
    if (link->GridView() != nullptr)
        CancelPostponedSelection();
}

// ---- pull focusing ----------------------------------------------------------------------------

bool TvlCustomGridTableController::SupportsPullFocusing() const { return GridView()->OptionsBehavior()->PullFocusing(); }

void TvlCustomGridTableController::StartPullFocusing(TvlCustomGridHitTest* AHitTest)
{
    FPullFocusing = true;
    FPullFocusingPos = AHitTest->HitPoint;
    // With -1 and null standing for no step made yet, the first pull onto a record counts as a
    // change in pullFocusTo.
    FPullFocusingRecordIndex = -1;
    FPullFocusingItem = nullptr;
}

void TvlCustomGridTableController::StopPullFocusing()
{
    setPullFocusingScrollingDirection(dirNone);
    FPullFocusing = false;
    FPullFocusingRecordIndex = -1;
    FPullFocusingItem = nullptr;
}

void TvlCustomGridTableController::pullFocusTo(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem)
{
    if (ARecord == nullptr)
        return;
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    SetFocusedRecord(ARecord);
    if (link->GridView() == nullptr)
        return;
    if (AItem != nullptr)
        SetFocusedItem(AItem);
    // Read back instead of trusting ARecord, because the focus may have been refused or moved on
    // by a handler.
    TvlCustomGridRecord* focused = GetFocusedRecord();
    const int recordIndex = focused != nullptr ? focused->RecordIndex() : -1;
    if (MultiSelect() && (recordIndex != FPullFocusingRecordIndex || FocusedItem() != FPullFocusingItem))
        DoRangeSelection(true, nullptr);
    FPullFocusingRecordIndex = recordIndex;
    FPullFocusingItem = FocusedItem();
    if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo(); viewInfo != nullptr && viewInfo->Site() != nullptr)
        viewInfo->Site()->Update();
}

void TvlCustomGridTableController::PullFocusingMouseMove(TvlCustomGridHitTest* AHitTest)
{
    auto* hitTest = dynamic_cast<TvlGridRecordHitTest*>(AHitTest);
    if (hitTest == nullptr)
        return;
    auto* cell = dynamic_cast<TvlGridRecordCellHitTest*>(AHitTest);
    pullFocusTo(hitTest->GetRecord(), cell != nullptr ? cell->CellItem : nullptr);
}

// For bounds from 20 to 220, position 19 gives dirUp, 219 gives no direction and 220 gives
// dirDown, since the end lies outside. Records laid out horizontally are measured by X, and dirUp
// and dirDown then mean left and right.
bool TvlCustomGridTableController::GetPullFocusingScrollingDirection(int X, int Y, TvlDirection& ADirection)
{
    ADirection = dirNone;
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(GridView()->ViewInfo());
    if (viewInfo == nullptr || viewInfo->RecordsViewInfo() == nullptr)
        return false;
    const TRect& r = viewInfo->RecordsViewInfo()->Bounds;
    const int position = IsRecordsScrollHorizontal() ? X : Y;
    const int start = IsRecordsScrollHorizontal() ? r.Left : r.Top;
    const int end = IsRecordsScrollHorizontal() ? r.Right : r.Bottom;
    if (position < start)
        ADirection = dirUp;
    else if (position >= end)
        ADirection = dirDown;
    return ADirection != dirNone;
}

void TvlCustomGridTableController::setPullFocusingScrollingDirection(TvlDirection Value)
{
    // Further moves on the same side return here. Rebuilding the timer for them would restart its
    // interval, and a mouse kept moving could hold it from firing.
    if (Value == FPullFocusingScrollingDirection)
        return;
    FPullFocusingTimer.reset();
    FPullFocusingScrollingDirection = Value;
    if (Value == dirNone)
        return;
    FPullFocusingTimer = std::make_unique<TvlTimer>(nullptr);
    FPullFocusingTimer->SetInterval(PullFocusingScrollingInterval);
    FPullFocusingTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridTableController::PullFocusingScrollingTick));
}

void TvlCustomGridTableController::PullFocusingScrollingTick(TObject* Sender)
{
    (void)Sender;
    if (FPullFocusing && FPullFocusingScrollingDirection != dirNone)
        PullFocusingScrolling(FPullFocusingScrollingDirection);
}

void TvlCustomGridTableController::PullFocusingScrolling(TvlDirection ADirection)
{
    if (ADirection != dirUp && ADirection != dirDown)
        return;
    const int visible = VisibleRecordCount();
    if (visible == 0)
        return;
    const bool down = ADirection == dirDown;
    TvlCustomGridTableViewData* viewData = GridView()->ViewData();
    // With top record 10 and 5 visible, the lower edge is 14 of 100 records, but 12 when there are
    // only 13: min(15, 13) - 1. Upwards the edge is the top record itself.
    const int edge = down ? std::min(TopRecordIndex() + visible, viewData->RecordCount()) - 1 : TopRecordIndex();
    if (!viewData->IsRecordIndexValid(edge))
        return;
    // One record past the edge, never appending one.
    const bool savedAllowAppend = FAllowAppend;
    FAllowAppend = false;
    SetFocusedRecordIndex(edge);
    bool cycled = false;
    const int next = FindNextRecord(edge, down, false, cycled);
    FAllowAppend = savedAllowAppend;
    // With nothing beyond the edge, next is -1 and the edge keeps the focus. On the following
    // ticks pullFocusTo sees the same record and item and leaves the range alone.
    pullFocusTo(next != -1 ? viewData->Records(next) : viewData->Records(edge), nullptr);
}
