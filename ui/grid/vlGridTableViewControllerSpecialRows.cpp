// The table controller's special rows: the filter row and the new-item row
// above the data rows take the focus, pass it on with Up and Down, and
// keep records from being appended, deleted or inserted under them.
#include "ui/grid/vlGridTableViewController.h"

#include "ui/grid/vlGridTableViewInfo.h"

TvlGridViewData* TvlGridTableController::viewData() const { return GridView()->ViewData(); }

// The filter row has no focus state of its own here: being selected is what counts as being
// focused.
bool TvlGridTableController::IsFilterRowFocused() const
{
    TvlGridViewData* data = viewData();
    return data != nullptr && data->FilterRow() != nullptr && data->FilterRow()->GetSelected();
}

// Asks GetFocusedRecord, where the filter row comes first, so this is false while the filter row
// is focused.
bool TvlGridTableController::IsNewItemRowFocused() const
{
    TvlGridViewData* data = viewData();
    return data != nullptr && data->NewItemRecord() != nullptr && GetFocusedRecord() == data->NewItemRecord();
}

// Looks in a fixed order: the filter row, then the inherited focused record, then the new-item
// row. The filter row has to come first because the controller keeps its focused data record
// underneath it.
TvlCustomGridRecord* TvlGridTableController::GetFocusedRecord() const
{
    TvlGridViewData* data = viewData();
    if (data == nullptr)
        return nullptr;
    if (data->FilterRow() != nullptr && data->FilterRow()->GetSelected())
        return data->FilterRow();
    TvlCustomGridRecord* result = TvlCustomGridTableController::GetFocusedRecord();
    // The new-item row's focus, not its drawn selection: under multiple
    // selection it is never drawn selected but still holds the focus.
    if (result == nullptr && data->NewItemRecord() != nullptr && GridView()->DataController()->NewItemRowFocused())
        result = data->NewItemRecord();
    return result;
}

// Moves the focus between data records and the two special rows. The special rows are switched on
// or off through their selected state first, and the inherited method then gets the record that
// should be focused beneath or instead of them.
void TvlGridTableController::SetFocusedRecord(TvlCustomGridRecord* ARecord)
{
    TvlGridViewData* data = viewData();
    TvlGridDataController* dataController = GridView()->DataController();
    TvlCustomGridRecord* focused = GetFocusedRecord();
    if (ARecord != focused && data->NewItemRecord() != nullptr) {
        if (ARecord == data->NewItemRecord()) {
            ARecord->SetSelected(true);
            // Fetched again, so that what follows uses the record the view data holds after the
            // selection.
            ARecord = data->NewItemRecord();
        } else if (focused == data->NewItemRecord() && ARecord == nullptr) {
            // Focusing nothing has to release the new-item row explicitly, since its focus is kept
            // by the data controller and not by a record index.
            focused->SetSelected(false);
        }
    }
    if (TvlGridFilterRow* filterRow = data->FilterRow()) {
        if (ARecord == filterRow) {
            // The filter row already has the focus, so its selection is not repeated.
            if (filterRow == GetFocusedRecord())
                return;
            // The new-item row gives the focus up first, or the filter
            // row would lose it again to the new-item row's focus.
            if (dataController->NewItemRowFocused())
                dataController->SetNewItemRowFocused(false);
            filterRow->SetSelected(true);
            // The inherited method gets the data record at the current index instead of the filter
            // row, so the focused record index stays where it was.
            ARecord = data->GetRecordByIndex(FocusedRecordIndex());
        } else if (filterRow == GetFocusedRecord()) {
            // The index is saved before the filter row is left, because the record pointer may no
            // longer be valid once the records are filtered again.
            const int index = ARecord != nullptr ? ARecord->Index() : -1;
            filterRow->SetSelected(false);
            if (index == -1)
                return;
            // Leaving the filter row may have filtered the records anew.
            ARecord = data->GetRecordByIndex(index);
        }
    }
    TvlCustomGridTableController::SetFocusedRecord(ARecord);
    // The filter row always has a focused cell.
    if (IsFilterRowFocused() && FocusedItem() == nullptr)
        FocusNextItem(FocusedItemIndex(), true, true, false);
}

void TvlGridTableController::FocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex)
{
    // While the filter row's own filter is being applied, changes of the focused record are
    // ignored, so that the user stays in the filter row.
    if (IsFilterRowFocused() && FIsFilterRowApplying)
        return;
    TvlCustomGridTableController::FocusedRecordChanged(APrevFocusedRecordIndex, AFocusedRecordIndex);
    TvlGridViewData* data = viewData();
    // The filter row gives up the focus when another record index is focused or the new-item row
    // has it. A notification with the same index, say 3 and 3, leaves it focused.
    if (data != nullptr && data->FilterRow() != nullptr &&
        (APrevFocusedRecordIndex != AFocusedRecordIndex || GridView()->DataController()->NewItemRowFocused()))
        data->FilterRow()->SetSelected(false);
}

void TvlGridTableController::FilterRowFocusChanging(bool Value)
{
    // On leaving the row only its editor is closed. The flag passed is false when the view is
    // being destroyed.
    if (!Value) {
        EditingController()->HideEdit(!GridView()->IsDestroying());
        return;
    }
    // A record being edited is posted, or cancelled when nothing was typed,
    // before the filter row takes the focus.
    TvlGridDataController* dataController = GridView()->DataController();
    if (!dataController->IsEditing())
        return;
    // Typed changes are posted even for a record being inserted, so this test comes before the
    // inserting one. An existing record in edit without changes is left as it is.
    if (dataController->GetEditState().Contains(desModified))
        dataController->Post();
    else if (dataController->GetEditState().Contains(desInserting))
        dataController->Cancel();
}

void TvlGridTableController::FilterRowFocusChanged()
{
    const int record = GridView()->DataController()->GetFocusedRecordIndex();
    // Calls the inherited method directly with the same index twice: the focused item's record has
    // changed though the index has not. Going through the override could deselect the filter row
    // again.
    TvlCustomGridTableController::FocusedRecordChanged(record, record);
    GridView()->Invalidate();
    GridView()->RefreshNavigators();
}

// Both special rows give up their focus before the inherited method drops that of the data
// records. Otherwise GetFocusedRecord would still report one of them.
void TvlGridTableController::RemoveFocus()
{
    TvlGridViewData* data = viewData();
    if (data != nullptr && data->FilterRow() != nullptr)
        data->FilterRow()->SetSelected(false);
    if (data != nullptr && data->NewItemRecord() != nullptr && GridView()->DataController()->NewItemRowFocused())
        data->NewItemRecord()->SetSelected(false);
    TvlCustomGridTableController::RemoveFocus();
}

// Returns true only when the focus really arrived at the top record. A top index of -1 or one that
// is out of range leaves the focus alone.
bool TvlGridTableController::focusTopRecord()
{
    const int top = TopRecordIndex();
    if (top == -1 || !viewData()->IsRecordIndexValid(top))
        return false;
    SetFocusedRecordIndex(top);
    return FocusedRecordIndex() == top;
}

// Down leads from the filter row to the new-item row if there is one, and from there to the top
// data record. The result is false when no special row is focused or the move did not succeed.
bool TvlGridTableController::GoDownFromSpecialRows()
{
    TvlGridViewData* data = viewData();
    if (IsFilterRowFocused()) {
        if (data->NewItemRecord() != nullptr) {
            SetFocusedRecord(data->NewItemRecord());
            return IsNewItemRowFocused();
        }
        if (!focusTopRecord())
            return false;
        // The top record may already be the focused index under the filter row. With both at 0 no
        // index changes, so the filter row has to be released explicitly.
        data->FilterRow()->SetSelected(false);
        return true;
    }
    if (IsNewItemRowFocused())
        return focusTopRecord();
    return false;
}

// The reverse path: from the first data record to the new-item row, and from there to the filter
// row. Without a new-item row the first record leads straight to the filter row.
bool TvlGridTableController::GoUpIntoSpecialRows()
{
    TvlGridViewData* data = viewData();
    TvlCustomGridRecord* newItem = data->NewItemRecord();
    if (newItem != nullptr && !IsNewItemRowFocused()) {
        // With a new-item row present, the data records reach only that row, and only from the
        // start. From the filter row there is nowhere further up.
        if (!IsFilterRowFocused() && IsStart()) {
            SetFocusedRecord(newItem);
            return true;
        }
        return false;
    }
    TvlGridFilterRow* filterRow = data->FilterRow();
    // A new-item row that exists at this point is the focused one, so IsStart matters only when
    // there is none.
    if (filterRow != nullptr && !IsFilterRowFocused() && (newItem != nullptr || IsStart())) {
        SetFocusedRecord(filterRow);
        return true;
    }
    return false;
}

bool TvlGridTableController::CanAppend(bool ACheckOptions) const
{
    // With a new-item row, moving past the last record does not append.
    return TvlCustomGridTableController::CanAppend(ACheckOptions) && viewData()->NewItemRecord() == nullptr;
}

bool TvlGridTableController::CanDelete(bool ACheckOptions) const
{
    return TvlCustomGridTableController::CanDelete(ACheckOptions) && !IsSpecialRowFocused();
}

bool TvlGridTableController::CanEdit() const { return TvlCustomGridTableController::CanEdit() && !IsFilterRowFocused(); }

// Only the filter row is ruled out here; this override does not refuse inserting from the new-item
// row.
bool TvlGridTableController::CanInsert(bool ACheckOptions) const
{
    return TvlCustomGridTableController::CanInsert(ACheckOptions) && !IsFilterRowFocused();
}

// ---- the filter row's prefix wildcard ---------------------------------------------------------

void TvlGridTableController::AddPercentWildcard(Variant& Value) const
{
    if (!VarIsStr(Value))
        return;
    const QChar wildcard = GridView()->DataController()->Filter()->PercentWildcard();
    const String text = VarToStr(Value);
    // With % as the wildcard, "ab" becomes "ab%", while "ab%" and an empty text stay unchanged.
    // Values that are not strings were left alone above.
    if (!text.isEmpty() && !text.endsWith(wildcard))
        Value = Variant(text + wildcard);
}

void TvlGridTableController::RemovePercentWildcard(Variant& Value) const
{
    if (!VarIsStr(Value))
        return;
    const QChar wildcard = GridView()->DataController()->Filter()->PercentWildcard();
    const String text = VarToStr(Value);
    // Takes off one character at most: "ab%" becomes "ab", "ab%%" becomes "ab%", and a lone "%"
    // becomes an empty text.
    if (!text.isEmpty() && text.endsWith(wildcard))
        Value = Variant(text.left(text.size() - 1));
}
