// The record view's controller: the focused record and item, the top
// record and its checks, page moves, navigation between records and cells,
// timed data scrolling and the selection that follows the focus.
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridCustomTableViewPopups.h"

// No call made from a constructor reaches an override in a descendant. A descendant that returns
// another editing controller class must therefore call recreateEditingController again from its
// own constructor.
TvlCustomGridTableController::TvlCustomGridTableController(TvlCustomGridView* AGridView)
    : TvlCustomGridController(AGridView)
{
    recreateEditingController();
}

TvlCustomGridTableController::~TvlCustomGridTableController()
{
    // Released in the body, while the controller is still whole. Both timers carry handlers bound
    // to this object, so none may tick once its members start to go.
    FFilterPopup.reset();
    FFilterMRUItemsPopup.reset();
    FItemsCustomizationPopup.reset();
    FScrollTimer.reset();
    FGridModeBufferTimer.reset();
}

// Merges requests: several calls before the next tick set the same flag and share one timer, so
// the buffer count is checked once for the lot. Without a data controller, or without a grid mode
// buffer, nothing is scheduled.
void TvlCustomGridTableController::RequestGridModeBufferRefresh()
{
    TvlGridDataController* data = GridView()->DataController();
    if (data == nullptr || !data->UsesGridModeBuffer())
        return;
    FGridModeBufferUpdatePending = true;
    if (FGridModeBufferTimer == nullptr) {
        FGridModeBufferTimer = std::make_unique<TvlTimer>(nullptr);
        FGridModeBufferTimer->SetInterval(1);
        FGridModeBufferTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridTableController::GridModeBufferTimerTick));
    }
    FGridModeBufferTimer->SetEnabled(true);
}

void TvlCustomGridTableController::GridModeBufferTimerTick(TObject*)
{
    if (!FGridModeBufferUpdatePending) {
        FGridModeBufferTimer->SetEnabled(false);
        return;
    }
    // The buffer is sized from a finished layout: while one is being made
    // or held back by an update, the timer keeps waiting.
    const TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    const TvlCustomGrid* grid = GridView()->Control();
    if (viewInfo == nullptr || viewInfo->IsCalculating() || !viewInfo->IsCalculated() || GridView()->IsUpdateLocked() ||
        (grid != nullptr && grid->IsUpdateLocked()))
        return;
    // The timer and the flag are cleared before the count is checked. A request raised during that
    // check then turns both on again and is not lost.
    FGridModeBufferTimer->SetEnabled(false);
    FGridModeBufferUpdatePending = false;
    // The data controller is asked for again because it may have changed, or stopped using the
    // buffer, between the request and this tick.
    if (TvlGridDataController* data = GridView()->DataController(); data != nullptr && data->UsesGridModeBuffer())
        data->CheckGridModeBufferCount();
}

// The cast is unchecked although the constructor accepts a plain TvlCustomGridView, so this
// controller must be created for a table view.
TvlCustomGridTableView* TvlCustomGridTableController::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridController::GridView());
}

TvlGridEditingControllerClass TvlCustomGridTableController::GetEditingControllerClass() const
{
    // Yields a pointer to a factory function, not an object. recreateEditingController calls it
    // with this controller as the argument.
    return &vlGridCreate<TvlGridEditingController, TvlGridEditingController, TvlCustomGridTableController*>;
}

void TvlCustomGridTableController::recreateEditingController() { FEditingController = GetEditingControllerClass()(this); }

int TvlCustomGridTableController::recordCount() const
{
    TvlCustomGridTableViewData* viewData = GridView()->ViewData();
    return viewData != nullptr ? viewData->RecordCount() : 0;
}

// Gives 0 both when there is no layout and when the layout shows no record. MakeRecordVisible and
// the page moves treat 0 as a page that can't be measured.
int TvlCustomGridTableController::VisibleRecordCount() const
{
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(GridView()->ViewInfo());
    return viewInfo != nullptr && viewInfo->RecordsViewInfo() != nullptr ? viewInfo->VisibleRecordCount() : 0;
}

// Also true when both counts are 0, as in an empty view.
bool TvlCustomGridTableController::IsDataFullyVisible() const { return VisibleRecordCount() == recordCount(); }

void TvlCustomGridTableController::AfterViewInfoCalculate()
{
    FEditingController->AfterViewInfoCalculate();
    UpdateScrollBars(false);
}

void TvlCustomGridTableController::AfterPaint()
{
    TvlCustomGridController::AfterPaint();
    // Picks up the editor that CheckEdit could not show while the grid was locked. If the grid is
    // still locked, CheckEdit sets the flag again and a later paint retries.
    if (FEditorShowingPostponed)
        CheckEdit();
}

// ---- the top record ---------------------------------------------------------------------------

void TvlCustomGridTableController::CheckTopRecordIndex(int& Value)
{
    // Finding the last allowed top record may lay out a whole page, which can lead back here. The
    // nested call returns at once and leaves its Value unclamped.
    if (FCheckingTopRecordIndex)
        return;
    FCheckingTopRecordIndex = true;
    try {
        const int count = recordCount();
        // The upper limit goes first so that an empty view ends at 0: with a count of 0, Value
        // becomes -1 here and the next test lifts it to 0.
        if (Value > count - 1)
            Value = count - 1;
        if (Value < 0)
            Value = 0;
        // The limit is costly when rows differ in height, so it is skipped for an unchanged top
        // whose page ends before the last record. With 100 records, top 40 and 20 visible, 20 < 60
        // and 40 stands. A new Value of 90 is checked and drops to 80.
        if (Value > 0 && !(Value == FTopRecordIndex && VisibleRecordCount() < count - Value)) {
            const int maxTop = GetMaxTopRecordIndex();
            if (Value > maxTop)
                Value = std::max(maxTop, 0);
        }
    } catch (...) {
        FCheckingTopRecordIndex = false;
        throw;
    }
    FCheckingTopRecordIndex = false;
}

// Counts one page upward from the last record, so that the last page is full: 100 records with 20
// to a page give 80. When the page count is 0, as before a layout has bounds, the result equals
// the record count and limits nothing.
int TvlCustomGridTableController::GetMaxTopRecordIndex()
{
    const int count = recordCount();
    return count - GetPageRecordCount(count - 1, false);
}

// Counts how many records fit on a page that starts at AFirstRecordIndex, or, with ACalculateDown
// false, on a page that ends there. Without a layout, or with empty bounds, the result is 0.
int TvlCustomGridTableController::GetPageRecordCount(int AFirstRecordIndex, bool ACalculateDown)
{
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(GridView()->ViewInfo());
    if (viewInfo == nullptr || viewInfo->Bounds().IsEmpty())
        return 0;
    if (GridView()->IsEqualHeightRecords()) {
        // A row taller than the page is still a page of its own.
        const int capacity = std::max(viewInfo->WholeRowCapacity(), 1);
        // A capacity of -1 means the layout can give no fixed number, and the measuring below
        // takes over. Otherwise the page is cut at the ends of the data: with a capacity of 10 and
        // 25 records, counting down from 20 gives 5 and counting up from 3 gives 4.
        if (viewInfo->WholeRowCapacity() != -1)
            return ACalculateDown ? std::min(capacity, recordCount() - AFirstRecordIndex)
                                  : std::min(capacity, AFirstRecordIndex + 1);
    }
    // Rows of different heights: a layout of its own, never shown, counts
    // what one page holds from that record.
    std::unique_ptr<TvlCustomGridViewInfo> made = GridView()->CreateViewInfo();
    auto* measure = dynamic_cast<TvlCustomGridTableViewInfo*>(made.get());
    if (measure == nullptr)
        return 0;
    // Direction and first record must be set before MainCalculate, which lays out from them within
    // the bounds of the layout on screen.
    measure->CalculateDown = ACalculateDown;
    measure->FirstRecordIndex = AFirstRecordIndex;
    measure->MainCalculate(viewInfo->Bounds());
    const int result = measure->VisibleRecordCount();
    // The count is taken before this call, while the measuring layout is still intact. The
    // unique_ptr frees the layout on return.
    made->BeforeDestruction();
    return result;
}

// The check changes Value in place, so callers may pass an index outside the data: -5 becomes 0. A
// caller that needs to know where the top landed must read FTopRecordIndex afterwards.
void TvlCustomGridTableController::SetTopRecordIndex(int Value)
{
    CheckTopRecordIndex(Value);
    InternalSetTopRecordIndex(Value);
}

void TvlCustomGridTableController::InternalSetTopRecordIndex(int Value)
{
    // An unchanged top causes no layout and no change event, so repeated calls with the same index
    // cost little.
    if (Value == FTopRecordIndex)
        return;
    // The distance is signed: going from 10 to 13 gives 3, going back gives -3. It has to be taken
    // before the field is overwritten, and the field is set before the view is told, so that
    // layout and event code read the new top.
    const int distance = Value - FTopRecordIndex;
    FTopRecordIndex = Value;
    TvlCustomGridTableView* view = GridView();
    // Records already laid out are shifted where the view allows it for this distance. Otherwise
    // the view goes through SizeChanged.
    if (view->CanOffsetRecords(distance))
        view->OffsetRecords(distance, 0, 0);
    else
        view->SizeChanged();
    view->DoTopRecordIndexChanged();
}

// The scroll bar counts in records, not pixels: its position is the top record index. A position
// set by the user passes through the same clamp as other top record changes.
int TvlCustomGridTableController::GetScrollBarPos() { return FTopRecordIndex; }

int TvlCustomGridTableController::GetScrollBarRecordCount() { return recordCount(); }

void TvlCustomGridTableController::SetScrollBarPos(int Value) { SetTopRecordIndex(Value); }

void TvlCustomGridTableController::ScrollPage(bool AForward)
{
    if (AForward)
        ScrollPageDown();
    else
        ScrollPageUp();
}

void TvlCustomGridTableController::ScrollRecords(bool AForward, int ACount)
{
    // CanAppend answers false for as long as the scroll runs, so code reached from it can't add a
    // new record. The saved value is put back on the exception path too, otherwise appending would
    // stay off.
    const bool savedAllowAppend = FAllowAppend;
    FAllowAppend = false;
    try {
        SetTopRecordIndex(FTopRecordIndex + (AForward ? ACount : -ACount));
    } catch (...) {
        FAllowAppend = savedAllowAppend;
        throw;
    }
    FAllowAppend = savedAllowAppend;
}

// Moves the top record just far enough: a record above the page becomes the first on it, one below
// becomes the last. For a detail view the call then climbs to the master's controller, which does
// the same for its own master in turn.
void TvlCustomGridTableController::MakeRecordVisible(TvlCustomGridRecord* ARecord)
{
    if (ARecord == nullptr || GridView()->Control() == nullptr)
        return;
    const int index = ARecord->Index();
    // The special rows above the records never scroll away.
    if (index < 0)
        return;
    if (index < FTopRecordIndex)
        SetTopRecordIndex(index);
    if (VisibleRecordCount() > 0) {
        // Puts the record last on the page: index 50 with 20 to a page gives top 31. After the
        // move the page may hold fewer records than were counted, so the test is repeated.
        while (index >= FTopRecordIndex + VisibleRecordCount()) {
            const int previous = FTopRecordIndex;
            SetTopRecordIndex(index - GetPageRecordCount(index, false) + 1);
            // A top that no longer moves means nothing more can be gained. Without this exit the
            // loop would not end when the record can't be brought into the page.
            if (FTopRecordIndex == previous)
                break;
        }
    } else if (FTopRecordIndex < index) {
        // No visible count to work with, so the record itself becomes the top.
        SetTopRecordIndex(index);
    }
    // A record of a detail is only seen when the master row it belongs to
    // is in view too.
    if (auto* master = dynamic_cast<TvlCustomGridTableView*>(GridView()->MasterGridView()))
        if (auto* masterController = dynamic_cast<TvlCustomGridTableController*>(master->Controller()))
            if (TvlCustomGridRecord* masterRecord = master->ViewData()->GetRecordByRecordIndex(GridView()->MasterRecordIndex()))
                masterController->MakeRecordVisible(masterRecord);
}

// ---- timed data scrolling ---------------------------------------------------------------------

void TvlCustomGridTableController::SetScrollDirection(TvlDirection Value)
{
    // Setting the same direction again keeps the running timer. Restarting it on repeated calls
    // would put off the next tick each time.
    if (Value == FScrollDirection)
        return;
    FScrollTimer.reset();
    FScrollDirection = Value;
    if (Value == dirNone)
        return;
    FScrollTimer = std::make_unique<TvlTimer>(nullptr);
    // The interval depends on the direction, which is why a change of direction makes a new timer.
    FScrollTimer->SetInterval(unsigned(GetScrollDataTimeInterval(Value)));
    FScrollTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridTableController::ScrollTimerTick));
}

void TvlCustomGridTableController::ScrollTimerTick(TObject* Sender)
{
    (void)Sender;
    // At the end of the data the timer is left running and the tick does nothing; setting dirNone
    // is what stops it.
    if (!CanScrollData(FScrollDirection))
        return;
    // Scrolling can run without a drag, so the object may be null and the drag steps are then left
    // out.
    TvlCustomGridDragAndDropObject* object = IsDragging() ? DragAndDropObject() : nullptr;
    if (object != nullptr)
        object->BeforeScrolling();
    ScrollData(FScrollDirection);
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    // Paints the scrolled content at once, before the drag object hears that scrolling is over and
    // looks for its target again.
    if (site != nullptr)
        site->Update();
    if (object != nullptr && site != nullptr) {
        object->AfterScrolling();
        // The drop target follows the content that moved under the pointer.
        bool accepted = false;
        object->DoDragAndDrop(site->ScreenToClient(Mouse->CursorPos()), accepted);
    }
}

// ---- focus ------------------------------------------------------------------------------------

TvlCustomGridRecord* TvlCustomGridTableController::GetFocusedRecord() const
{
    TvlCustomGridTableViewData* viewData = GridView()->ViewData();
    if (viewData == nullptr)
        return nullptr;
    return viewData->GetRecordByIndex(GridView()->DataController()->GetFocusedRowIndex());
}

// The focused row is kept by the data controller, not here; -1 stands for no focused record.
int TvlCustomGridTableController::FocusedRecordIndex() const { return GridView()->DataController()->GetFocusedRowIndex(); }

void TvlCustomGridTableController::SetFocusedRecord(TvlCustomGridRecord* ARecord)
{
    SetFocusedRecordIndex(ARecord != nullptr ? ARecord->Index() : -1);
}

// Returns nothing, and the move can be refused in several places. Callers that depend on it
// compare FocusedRecordIndex() with the index they asked for, as moveFocusToNextRecord and
// FocusRecordAndSync do.
void TvlCustomGridTableController::SetFocusedRecordIndex(int Value)
{
    // While the user mends a value the editor refused to give up, the
    // record stays.
    if (FEditingController->EditExitError())
        return;
    TvlCustomGridTableView* view = GridView();
    TvlCustomGridTableViewData* viewData = view->ViewData();
    // Just a valid index is asked whether its record takes the focus. An index such as -1 goes on
    // to the data controller, which is how SetFocusedRecord(nullptr) clears the focus.
    if (viewData->IsRecordIndexValid(Value) && !viewData->Records(Value)->CanFocus())
        return;
    const int previous = FocusedRecordIndex();
    if (!view->DataController()->ChangeFocusedRowIndex(Value) || !FRecordFocusingFocusesView)
        return;
    // The row was focused already but may have been scrolled away, so it is brought back into
    // view.
    if (Value == previous)
        MakeFocusedRecordVisible();
    if (GetFocusedRecord() != nullptr)
        view->SetFocused(true);
}

// Runs after the focused row has changed. An anchor that already exists is left alone, so a range
// being extended keeps the row it began at; SyncSelection is what moves the anchor.
void TvlCustomGridTableController::FocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex)
{
    (void)APrevFocusedRecordIndex;
    (void)AFocusedRecordIndex;
    EditorShowOnMouseUp = false;
    if (FEditingController->IsEditing() && FEditingController->IsHideEditOnFocusedRecordChange())
        FEditingController->HideEdit(true);
    TvlGridDataController* dataController = GridView()->DataController();
    // Nothing is anchored at no row (the records may all be gone).
    if (!dataController->IsSelectionAnchorExists())
        SetSelectionAnchor(dataController->GetFocusedRowIndex());
}

TvlCustomGridTableItem* TvlCustomGridTableController::FocusedItem() const { return GridView()->FocusedItem(); }

// The position counts among the visible items, as FindNextItem expects. A focused item that is
// hidden gives -1, the same as no focused item.
int TvlCustomGridTableController::FocusedItemIndex() const
{
    TvlCustomGridTableItem* item = FocusedItem();
    if (item == nullptr)
        return -1;
    for (int i = 0; i < GridView()->VisibleItemCount(); ++i)
        if (GridView()->VisibleItems(i) == item)
            return i;
    return -1;
}

// A null Value passes the first test and clears the focused item. An item that can't take the
// focus on the focused record is refused without a sign to the caller.
void TvlCustomGridTableController::SetFocusedItem(TvlCustomGridTableItem* Value)
{
    if (Value != nullptr && !Value->CanFocus(GetFocusedRecord()))
        return;
    TvlCustomGridTableItem* previous = FocusedItem();
    if (Value == previous) {
        MakeItemVisible(Value);
        return;
    }
    // The open editor belongs to the item being left, so it is closed before the view changes
    // items. When the editing controller is itself setting the item, closing is left to it.
    if (previous != nullptr && !FEditingController->IsItemSetting())
        FEditingController->HideEdit(true);
    GridView()->SetFocusedItem(Value);
    // The view may not have taken the item; the follow-up work runs just when it did.
    if (FocusedItem() == Value)
        FocusedItemChanged(previous);
}

void TvlCustomGridTableController::FocusedItemChanged(TvlCustomGridTableItem* APrevFocusedItem)
{
    TvlCustomGridTableView* view = GridView();
    // While the view is loading or being destroyed, its records and cells can't be relied on for
    // scrolling, redrawing or editing.
    if (view->IsLoading() || view->IsDestroying())
        return;
    CancelIncSearching();
    EditorShowOnMouseUp = false;
    MakeItemVisible(FocusedItem());
    // The cell left and the cell reached change their colours, which a cell
    // takes when its record is laid out: the record is laid out again for
    // each. An item already gone from the view has no cell left to draw.
    if (TvlCustomGridRecord* record = GetFocusedRecord())
        for (TvlCustomGridTableItem* item : {APrevFocusedItem, FocusedItem()})
            if (item != nullptr && view->IndexOfItem(item) >= 0 && !item->ComponentState().Contains(csDestroying))
                record->Invalidate(item);
    // Comes last, so that an editor opens after the cell has been scrolled into view.
    CheckEdit();
}

void TvlCustomGridTableController::FocusChanged()
{
    TvlCustomGridController::FocusChanged();
    InvalidateSelection();
}

void TvlCustomGridTableController::RemoveFocus()
{
    TvlCustomGridController::RemoveFocus();
    TvlCustomGridTableView* view = GridView();
    TvlGridDataController* dataController = view->DataController();
    // The selection is dropped just when the focused record is the lone selected one; with two or
    // more selected it survives the loss of focus. FocusNextRecord makes up for this by calling
    // SyncSelection on the view that receives the focus.
    if (view->OptionsSelection()->UnselectFocusedRecordOnExit() && MultiSelect() && dataController->GetSelectedCount() == 1 &&
        dataController->GetSelectedRowIndex(0) == dataController->GetFocusedRowIndex())
        dataController->ChangeRowSelection(dataController->GetFocusedRowIndex(), false);
    InvalidateFocusedRecord();
}

void TvlCustomGridTableController::CancelMouseOperations()
{
    TvlCustomGridController::CancelMouseOperations();
    // The pointer refers to a cell of the layout and is merely forgotten here, not freed.
    FPressedCellViewInfo = nullptr;
}

// ---- editing guards ---------------------------------------------------------------------------

bool TvlCustomGridTableController::CanAppend(bool ACheckOptions) const
{
    // ACheckOptions set to false leaves out the view's own option, but the data controller's
    // permission and FAllowAppend still count. ScrollRecords turns the latter off while it runs.
    return FAllowAppend && GridView()->DataController()->GetEditOperations().Contains(deoAppend) &&
           (!ACheckOptions || GridView()->OptionsData()->Appending());
}

bool TvlCustomGridTableController::CanDelete(bool ACheckOptions) const
{
    return GridView()->DataController()->GetEditOperations().Contains(deoDelete) &&
           (!ACheckOptions || GridView()->OptionsData()->Deleting());
}

bool TvlCustomGridTableController::CanInsert(bool ACheckOptions) const
{
    return GridView()->DataController()->GetEditOperations().Contains(deoInsert) &&
           (!ACheckOptions || GridView()->OptionsData()->Inserting());
}

bool TvlCustomGridTableController::CanEdit() const
{
    return FocusedItem() != nullptr && GridView()->OptionsData()->Editing() &&
           GridView()->DataController()->GetEditOperations().Contains(deoEdit);
}

// A visible navigator keeps the horizontal scroll bar from hiding. Without a layout there is no
// navigator to consider and the answer is true.
bool TvlCustomGridTableController::CanHScrollBarHide() const
{
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(GridView()->ViewInfo());
    TvlNavigatorSiteViewInfo* navigator = viewInfo != nullptr ? viewInfo->NavigatorSiteViewInfo() : nullptr;
    return navigator == nullptr || !navigator->GetVisible();
}

void TvlCustomGridTableController::CheckEdit()
{
    // Cleared first, so the flag reflects this call alone. It is set again below if the grid is
    // locked, and AfterPaint then calls back here.
    FEditorShowingPostponed = false;
    if (!AllowCheckEdit || !GridView()->OptionsBehavior()->AlwaysShowEditor())
        return;
    TvlCustomGrid* grid = GridView()->Control();
    if (grid != nullptr && grid->IsUpdateLocked())
        FEditorShowingPostponed = true;
    else if (CanEdit())
        FEditingController->ShowEdit(FocusedItem());
}

// ---- navigation -------------------------------------------------------------------------------

int TvlCustomGridTableController::FindNextRecord(int AFromIndex, bool AGoForward, bool AFromEnd, bool& ACycled) const
{
    // The search over records doesn't wrap round, so ACycled stays false on every path;
    // FindNextItem is the one that can set it.
    ACycled = false;
    TvlCustomGridTableViewData* viewData = GridView()->ViewData();
    const int count = viewData->RecordCount();
    // From no record backward only a search from the end finds one: Up
    // from a special row above the records has nowhere to go.
    if (AFromIndex == -1 && !AGoForward && !AFromEnd)
        return -1;
    // The starting record is not a candidate: from 4 forward the search begins at 5. From -1 it
    // begins at 0, or at the last record when going backward. With no records the loop doesn't run
    // and the result is -1.
    int index = AFromIndex == -1 ? (AGoForward ? 0 : count - 1) : AFromIndex + (AGoForward ? 1 : -1);
    for (; index >= 0 && index < count; index += AGoForward ? 1 : -1)
        if (viewData->Records(index)->CanFocus())
            return index;
    return -1;
}

bool TvlCustomGridTableController::FocusNextRecord(int AFromIndex, bool AGoForward, bool AGoIntoDetail, bool AGoOutOfDetail,
                                                   bool AFromEnd)
{
    TvlCustomGrid* grid = GridView()->Control();
    // Without a grid there is no focused view to compare, so the move runs alone.
    if (grid == nullptr)
        return moveFocusToNextRecord(AFromIndex, AGoForward, AGoIntoDetail, AGoOutOfDetail, AFromEnd);
    // Moving the focus can run event handlers that destroy the grid. The guard is asked before the
    // grid is touched again.
    const TvlObjectGuard gridGuard(grid);
    const TvlCustomGridView* focusedBefore = grid->FocusedView();
    const bool moved = moveFocusToNextRecord(AFromIndex, AGoForward, AGoIntoDetail, AGoOutOfDetail, AFromEnd);
    // A move into or out of a detail hands the grid's focus to another
    // view. The view that lost it dropped its lone selected focused record
    // (RemoveFocus); the view that got it selects its focused record, as
    // its own key and click rules would have, which never ran for the move.
    if (!gridGuard.Destroyed() && grid->FocusedView() != focusedBefore)
        if (auto* view = dynamic_cast<TvlCustomGridTableView*>(grid->FocusedView()))
            if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(view->Controller()))
                controller->SyncSelection();
    return moved;
}

bool TvlCustomGridTableController::moveFocusToNextRecord(int AFromIndex, bool AGoForward, bool AGoIntoDetail,
                                                         bool AGoOutOfDetail, bool AFromEnd)
{
    TvlGridDataController* dataController = GridView()->DataController();
    if (dataController->IsEditing()) {
        // A changed record is posted before the focus leaves it; a new
        // record that was never changed goes away instead.
        const bool inserting = dataController->GetEditState().Contains(desInserting);
        // Read before Post or Cancel, which can change the data controller's position.
        const bool atLast = dataController->IsEOF();
        if (dataController->GetEditState().Contains(desModified)) {
            dataController->Post();
            // Posting can move the record to another row, for example in sorted data, so the
            // search has to start from where it stands now.
            AFromIndex = dataController->GetFocusedRowIndex();
        } else if (inserting && AGoForward != atLast) {
            dataController->Cancel();
            return true;
        }
    }
    // Going forward, the records of an open detail come before the next record of this view.
    if (AGoIntoDetail && AGoForward)
        if (TvlCustomGridRecord* child = vlGridFirstDetailRecordOf(GridView(), AFromIndex))
            return vlGridFocusRecordOfAnyView(child);
    bool cycled = false;
    const int next = FindNextRecord(AFromIndex, AGoForward, AFromEnd, cycled);
    if (next == -1) {
        // Going down past the last record starts a new one if allowed. The desInserting test keeps
        // a second new record from following one that is still unchanged.
        if (AGoForward && CanAppend(true) && !dataController->GetEditState().Contains(desInserting)) {
            CreateNewRecord(true);
            return true;
        }
        return AGoOutOfDetail && vlGridFocusOutOfDetail(GridView(), AGoForward);
    }
    // Going backward, the detail of the record found lies between it and the starting point, so
    // the last record of that detail is reached first.
    if (!AGoForward && AGoOutOfDetail)
        if (TvlCustomGridRecord* last = vlGridLastDetailRecordOf(GridView(), next))
            return vlGridFocusRecordOfAnyView(last);
    // Focusing a record can run handlers that destroy this view, after which the link's GridView()
    // is null. The return line must test the link first, because FocusedRecordIndex() reads the
    // view.
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    SetFocusedRecordIndex(next);
    return link->GridView() != nullptr && FocusedRecordIndex() == next;
}

bool TvlCustomGridTableController::GoToFirst(bool ASyncSelection)
{
    const bool moved = FocusNextRecord(-1, true, false, false, false);
    if (moved && ASyncSelection)
        SyncSelection();
    return moved;
}

bool TvlCustomGridTableController::GoToLast(bool AGoIntoDetail, bool ASyncSelection)
{
    // The last argument is needed: going backward from -1 without it, FindNextRecord gives up at
    // once.
    const bool moved = FocusNextRecord(-1, false, AGoIntoDetail, false, true);
    if (moved && ASyncSelection)
        SyncSelection();
    return moved;
}

bool TvlCustomGridTableController::GoToNext(bool AGoIntoDetail, bool ASyncSelection)
{
    const bool moved = FocusNextRecord(FocusedRecordIndex(), true, AGoIntoDetail, true, false);
    // If the move ended in a detail, this view is no longer focused and SyncSelection does nothing
    // here; FocusNextRecord has already synchronised the view that took the focus.
    if (moved && ASyncSelection)
        SyncSelection();
    return moved;
}

bool TvlCustomGridTableController::GoToPrev(bool AGoIntoDetail, bool ASyncSelection)
{
    const bool moved = FocusNextRecord(FocusedRecordIndex(), false, AGoIntoDetail, true, false);
    if (moved && ASyncSelection)
        SyncSelection();
    return moved;
}

// Judged by records that can take the focus, not by index: record 2 is the start if records 0 and
// 1 can't be focused. With no focused record the answer is true.
bool TvlCustomGridTableController::IsStart() const
{
    bool cycled = false;
    return FindNextRecord(FocusedRecordIndex(), false, false, cycled) == -1;
}

bool TvlCustomGridTableController::IsFinish() const
{
    bool cycled = false;
    return FindNextRecord(FocusedRecordIndex(), true, false, cycled) == -1;
}

int TvlCustomGridTableController::FindNextItem(int AFromIndex, bool AGoForward, bool AGoOnCycle, TvlCustomGridRecord* ARecord,
                                               bool& ACycled) const
{
    ACycled = false;
    TvlCustomGridTableView* view = GridView();
    const int count = view->VisibleItemCount();
    if (count == 0)
        return -1;
    int index;
    if (AFromIndex == -1) {
        // Going backward from no item makes sense just as a wrap to the last one, so it needs
        // AGoOnCycle.
        if (!AGoForward && !AGoOnCycle)
            return -1;
        index = AGoForward ? 0 : count - 1;
    } else {
        index = AFromIndex + (AGoForward ? 1 : -1);
    }
    // At most count steps are taken, so the search ends even if no item can take the focus. With 5
    // items, going forward from 4 steps to 5, wraps to 0 and sets ACycled.
    for (int steps = 0; steps < count; ++steps) {
        if (index < 0 || index >= count) {
            if (!AGoOnCycle)
                return -1;
            index = index < 0 ? count - 1 : 0;
            ACycled = true;
        }
        // Back at the start after trying the others. Step 0 is let through for a view with a
        // single item: from 0 the search wraps straight to 0 and returns it with ACycled set,
        // which lets FocusNextItem go on to the next record.
        if (index == AFromIndex && steps > 0)
            return -1;
        if (view->VisibleItems(index)->CanFocus(ARecord))
            return index;
        index += AGoForward ? 1 : -1;
    }
    return -1;
}

bool TvlCustomGridTableController::FocusNextItem(int AFromIndex, bool AGoForward, bool AGoOnCycle, bool AGoToNextRecordOnCycle)
{
    bool cycled = false;
    const int index = FindNextItem(AFromIndex, AGoForward, AGoOnCycle, GetFocusedRecord(), cycled);
    if (index == -1)
        return false;
    // The record moves before the item. If no further record can be reached, the focused item
    // stays as it was.
    if (cycled && AGoToNextRecordOnCycle && !FocusNextRecord(FocusedRecordIndex(), AGoForward, false, true, false))
        return false;
    SetFocusedItem(GridView()->VisibleItems(index));
    return true;
}

bool TvlCustomGridTableController::FocusNextCell(bool AGoForward)
{
    TvlCustomGridRecord* record = GetFocusedRecord();
    const bool onCycle = GridView()->OptionsBehavior()->FocusCellOnCycle();
    // Within a record that has cells one option governs both steps: wrapping at the end of the row
    // and moving to the next record when that happens.
    if (record != nullptr && record->CanFocusCells())
        return FocusNextItem(FocusedItemIndex(), AGoForward, onCycle, onCycle);
    if (!onCycle || !FocusNextRecord(FocusedRecordIndex(), AGoForward, false, true, false))
        return false;
    // The record just left had no cells to walk through, so the new one is entered at its edge:
    // the first item going forward, the last going backward. Cycling must be on here, since the
    // backward search from -1 needs it.
    return FocusNextItem(-1, AGoForward, true, false);
}

void TvlCustomGridTableController::FocusNextPage(bool ASyncSelection)
{
    MakeFocusedRecordVisible();
    const int visible = VisibleRecordCount();
    if (visible == 0)
        return;
    // The page turns just when the focus is already on the last visible record. With top 0 and 10
    // visible, focus on 3 first goes to 9, and the next call scrolls.
    if (FocusedRecordIndex() == FTopRecordIndex + visible - 1)
        ScrollPage(true);
    // The visible count is read again because the scroll may have changed it when rows differ in
    // height. The cap keeps the index inside the data: with top 95, 10 visible and 100 records it
    // is 99.
    FocusRecordAndSync(std::min(FTopRecordIndex + VisibleRecordCount(), recordCount()) - 1, ASyncSelection);
    if (!MultiSelect())
        if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo(); viewInfo != nullptr && viewInfo->Site() != nullptr)
            viewInfo->Site()->Update();
}

void TvlCustomGridTableController::FocusPrevPage(bool ASyncSelection)
{
    MakeFocusedRecordVisible();
    if (VisibleRecordCount() == 0)
        return;
    // The mirror of FocusNextPage: the first call goes to the top record, and a call made from
    // there turns the page and takes the new top.
    if (FocusedRecordIndex() == FTopRecordIndex)
        ScrollPage(false);
    FocusRecordAndSync(FTopRecordIndex, ASyncSelection);
    if (!MultiSelect())
        if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo(); viewInfo != nullptr && viewInfo->Site() != nullptr)
            viewInfo->Site()->Update();
}

void TvlCustomGridTableController::FocusRecordAndSync(int AIndex, bool ASyncSelection)
{
    SetFocusedRecordIndex(AIndex);
    // The focus may have been refused. Synchronising then would reset the selection to the old
    // record.
    if (ASyncSelection && FocusedRecordIndex() == AIndex)
        SyncSelection();
}

bool TvlCustomGridTableController::IsKeyForController(uint16_t AKey, TShiftState AShift) const
{
    (void)AShift;
    switch (AKey) {
    case VK_TAB: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN: case VK_INSERT:
        return true;
    // The arrows are claimed just when the editor is kept open.
    case VK_LEFT: case VK_RIGHT:
        return GridView()->OptionsBehavior()->AlwaysShowEditor();
    default:
        return false;
    }
}

// ---- selection --------------------------------------------------------------------------------

bool TvlCustomGridTableController::MultiSelect() const { return GridView()->OptionsSelection()->MultiSelect(); }

bool TvlCustomGridTableController::CanProcessMultiSelect(bool ACheckFocused) const
{
    return MultiSelect() && (!ACheckFocused || GridView()->IsFocused());
}

void TvlCustomGridTableController::SelectOnlyFocusedRecord()
{
    TvlGridDataController* dataController = GridView()->DataController();
    const int focused = dataController->GetFocusedRowIndex();
    // Nothing to change, so the update and its repaint are skipped.
    if (dataController->GetSelectedCount() == 1 && dataController->GetSelectedRowIndex(0) == focused)
        return;
    // Clearing and selecting run inside one update, and EndUpdate must be reached on the exception
    // path too, or the view would stay locked.
    GridView()->BeginUpdate();
    try {
        dataController->ClearSelection();
        // With no focused row the selection is left empty.
        if (focused != -1)
            dataController->ChangeRowSelection(focused, true);
    } catch (...) {
        GridView()->EndUpdate();
        throw;
    }
    GridView()->EndUpdate();
}

void TvlCustomGridTableController::ClearSelection() { GridView()->DataController()->ClearSelection(); }

void TvlCustomGridTableController::SelectAll() { GridView()->DataController()->SelectAll(); }

void TvlCustomGridTableController::SyncSelection()
{
    // A view without multiselect, or one that isn't focused, keeps its selection and anchor as
    // they are.
    if (!CanProcessMultiSelect(true))
        return;
    SetSelectionAnchor(FocusedRecordIndex());
    SelectOnlyFocusedRecord();
}

int TvlCustomGridTableController::SelectedRecordCount() const { return GridView()->DataController()->GetSelectedCount(); }

// Can be null for an index below SelectedRecordCount(), so callers test the result as
// InvalidateSelection does.
TvlCustomGridRecord* TvlCustomGridTableController::SelectedRecords(int AIndex) const
{
    const int row = GridView()->DataController()->GetSelectedRowIndex(AIndex);
    return row != -1 ? GridView()->ViewData()->GetRecordByIndex(row) : nullptr;
}

void TvlCustomGridTableController::SetSelectionAnchor(int ARowIndex)
{
    // A row of -1 leaves the earlier anchor in place and doesn't clear it.
    if (ARowIndex != -1)
        GridView()->DataController()->SetSelectionAnchor(ARowIndex);
}

void TvlCustomGridTableController::InvalidateFocusedRecord()
{
    if (TvlCustomGridRecord* record = GetFocusedRecord())
        record->Invalidate();
}

void TvlCustomGridTableController::InvalidateSelection()
{
    for (int i = 0; i < SelectedRecordCount(); ++i)
        if (TvlCustomGridRecord* record = SelectedRecords(i))
            record->Invalidate();
    // The focused record need not be among the selected ones, so it is invalidated separately.
    InvalidateFocusedRecord();
}
