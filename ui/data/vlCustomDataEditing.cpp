// Editing records: the provider's state machine of editing, inserting,
// posting, cancelling and deleting, and the controller's calls that lead to
// it.
#include <algorithm>

#include "ui/data/vlCustomData.h"
#include "ui/data/vlCustomDataPrivate.h"
#include "ui/data/vlDataConsts.h"

using namespace vlCustomDataPrivate;
using namespace vlDataConsts;

// ---- the editing state machine

void TvlCustomDataProvider::CreateSavedRecord(int ARecordIndex)
{
    // Zero means that no copy exists. An existing internal record is reused, and AssignRecord
    // takes the source first and the target second.
    if (FSavedRecordIndex == 0)
        FSavedRecordIndex = FDataController->DataStorage()->NewInternalRecord();
    FDataController->AssignRecord(ARecordIndex, FSavedRecordIndex);
}

void TvlCustomDataProvider::ClearSavedRecord()
{
    if (FSavedRecordIndex != 0) {
        const int r = FSavedRecordIndex;
        // The index is cleared before the removal, so that nothing called from there finds a
        // record that is going away.
        FSavedRecordIndex = 0;
        FDataController->DataStorage()->RemoveInternalRecord(r);
    }
}

// More than a question: it starts editing if need be and marks the record as changing. Failure
// shows as an exception, since the result is always true.
bool TvlCustomDataProvider::CanInitEditing(int ARecordIndex)
{
    if (ARecordIndex == vlEditingRecordIndexNone)
        raiseError(vlSDataRecordIndexError);
    FDataController->CheckRecordIndex(ARecordIndex);
    if (!IsEditing())
        EditRecord();
    if (IsEditing())
        SetChanging();
    return true;
}

void TvlCustomDataProvider::DoEdit()
{
    TvlCustomDataController* dc = FDataController;
    // The new item row has no record to edit yet, so an edit there becomes an insertion.
    if (dc->FUseNewItemRowForEditing && dc->IsNewItemRowEditing() && !IsInserting()) {
        Insert();
        return;
    }
    FEditingRecordIndex = dc->GetActiveRecordIndex();
    if (FEditingRecordIndex >= 0) {
        FEditingRecordIndex1 = FEditingRecordIndex2 = vlEditingRecordIndexNone;
        const int r = dc->GetFocusedRowIndex();
        if (r >= 0) {
            TvlCustomDataControllerInfo* info = dc->DataControllerInfo();
            // Remembers a neighbour of the edited row. With ten rows, row 3 gives the record of
            // row 4 as the following one, and the last row, 9, gives that of row 8 as the
            // preceding one. A lone row gives its own record.
            if (r < info->GetRowCount() - 1)
                FEditingRecordIndex2 = info->GetRowInfo(r + 1).RecordIndex;
            else
                FEditingRecordIndex1 = info->GetRowInfo(r == 0 ? r : r - 1).RecordIndex;
        }
    }
    if (FEditingRecordIndex == vlEditingRecordIndexNone)
        return;
    // The copy is what Cancel writes back. An insertion needs none, as Cancel deletes the new
    // record. In cursor mode a copy is made only in sync mode.
    if (!IsInserting() && (!IsCursorMode() || dc->IsSyncMode()))
        CreateSavedRecord(FEditingRecordIndex);
    dc->Changed(TvlDataControllerChanges{dccUpdateRecord});
}

void TvlCustomDataProvider::Edit() { EditRecord(); }

void TvlCustomDataProvider::Append() { DoInsert(true); }

void TvlCustomDataProvider::Insert() { DoInsert(false); }

void TvlCustomDataProvider::DoInsert(bool AAppend)
{
    TvlCustomDataController* dc = FDataController;
    if (!IsCursorMode() && IsInserting() && !IsChanging() && !IsModified())
        return;  // an untouched new record stays the one new record
    if (IsEditing() && (IsChanging() || IsModified()) && !IsCursorMode()) {
        // Values still held by the editors must reach the record before it is posted, or the new
        // insertion would drop them.
        if (IsChanging())
            PostEditingData();
        dc->Post(false);
    }
    dc->DoBeforeInsert();
    {
        Update lock(dc);
        TvlDataSummaryValues groupValues;
        TvlCustomDataControllerInfo* info = dc->DataControllerInfo();
        if (dc->FUseNewItemRowForEditing) {
            // Read before SetNewItemRowFocused, which moves the focus to row -1. The first row
            // stands in if no record is focused, so that there are group values to take over.
            int a = dc->GetFocusedRecordIndex();
            if (a < 0 && info->GetRowCount() > 0)
                a = info->GetRowInfo(0).RecordIndex;
            FEditingRecordIndex = dc->GetNewItemRecordIndex();
            dc->SetNewItemRowFocused(true);
            dc->GetGroupValues(a, groupValues);
        } else {
            if (!AAppend)
                dc->ClearSelection();
            if (IsGridMode()) {
                const int a = dc->GetCurrentRecordIndex();
                dc->GetGroupValues(a, groupValues);
                FEditingRecordIndex = a;
            } else if (AAppend) {
                // An appended record joins the group of the last row, whose record is kept as the
                // preceding neighbour.
                const int rows = info->GetRowCount();
                const int a = rows > 0 ? info->GetRowInfo(rows - 1).RecordIndex : -1;
                dc->GetGroupValues(a, groupValues);
                FEditingRecordIndex = dc->AppendRecord();
                FEditingRecordIndex1 = a;
            } else {
                int b = dc->GetFocusedRecordIndex();
                if (b < 0)
                    b = 0;
                dc->GetGroupValues(b, groupValues);
                FEditingRecordIndex = dc->InsertRecord(b);
                FEditingRecordIndex2 = b;
                // The insertion pushes the record at b one place down. Inserting at record 4 makes
                // the old record 4 number 5, and this is the following neighbour. In an empty
                // storage there is none, and b stays.
                if (b + 1 < dc->GetRecordCount())
                    FEditingRecordIndex2 = b + 1;
            }
        }
        DoInitInsertingRecord(FEditingRecordIndex, groupValues);
        // Whatever the initial values and the OnNewRecord handler set off does not count as the
        // user's change, so a new record left alone can still be dropped by Post.
        FChanging = false;
        FInserting = true;
    }
    // Moved after FInserting is set, so that whatever reacts to the focus finds the insertion
    // under way.
    dc->ChangeFocusedRecordIndex(FEditingRecordIndex);
    dc->DoAfterInsert();
}

void TvlCustomDataProvider::DoInitInsertingRecord(int ARecordIndex, const TvlDataSummaryValues& AGroupValues)
{
    TvlCustomDataController* dc = FDataController;
    TvlGroupingFieldList* grouping = dc->DataControllerInfo()->GroupingFieldList();
    // AGroupValues may hold fewer values than there are grouping fields, hence the second bound.
    // OnNewRecord comes last and can replace these values.
    if (grouping->GetCount() > 0 && dc->Options().Contains(dcoAssignGroupingValues))
        for (int i = 0; i < grouping->GetCount() && i < int(AGroupValues.size()); ++i)
            SetFieldValue(ARecordIndex, grouping->GetItem(i).Field, AGroupValues[size_t(i)]);
    dc->DoNewRecord(ARecordIndex);
}

void TvlCustomDataProvider::SetFieldValue(int ARecordIndex, TvlCustomDataField* AField, const Variant& AValue)
{
    // Goes straight to the controller, without the SetModified call that SetEditValue makes.
    FDataController->SetValue(ARecordIndex, AField->Index(), AValue);
}

void TvlCustomDataProvider::DoUpdateData()
{
    // UpdateData can lead back here, for instance through a handler that posts; the inner call
    // then does nothing. Without FChanging there is nothing to collect.
    if (FInUpdateData || !FChanging)
        return;
    FInUpdateData = true;
    Finally reset{[this] { FInUpdateData = false; }};
    FDataController->UpdateData();
}

void TvlCustomDataProvider::PostEditingData()
{
    DoUpdateData();
    // Cleared afterwards, because DoUpdateData returns at once when the flag is down.
    FChanging = false;
}

void TvlCustomDataProvider::Post(bool AForcePost)
{
    TvlCustomDataController* dc = FDataController;
    bool posted = false;
    int r = -1;
    {
        FullUpdate lock(dc);
        DoUpdateData();
        // An insertion that nobody modified is cancelled unless AForcePost is set; an edit of an
        // existing record is posted in either case. DoUpdateData has to run first, as it can make
        // the record modified.
        if (!IsInserting() || IsModified() || AForcePost) {
            dc->DoBeforePost();
            // Kept aside, because ResetEditing clears FEditingRecordIndex and the notification
            // below still needs it.
            r = FEditingRecordIndex;
            // The new item row is edited in an internal record with a negative index. Posting
            // appends a real record and copies the values over, before ResetEditing removes the
            // internal one.
            if (IsInserting() && r < 0 && r == dc->FNewItemRecordIndex) {
                const int newItem = r;
                FDataChangedLocked = dc->IsProviderMode();
                {
                    Finally unlock{[this] { FDataChangedLocked = false; }};
                    r = dc->AppendRecord();
                }
                // Stays set through OnAfterPost; the controller's Post puts it back to -1 when it
                // ends.
                FInsertedRecordIndex = r;
                dc->AssignRecord(newItem, r);
            }
            ResetEditing();
            posted = true;
        } else {
            Cancel();
            r = -1;
        }
        dc->NotifyDataChanged(dckRecord, -1, r);
    }
    // Raised after the full update has ended, and not for an insertion that was cancelled above.
    if (posted)
        dc->DoAfterPost();
}

void TvlCustomDataProvider::ResetEditing()
{
    TvlCustomDataController* dc = FDataController;
    // The internal record of the new item row ends with the editing, whether posted or cancelled.
    // Zero then marks that there is none.
    if (FEditingRecordIndex < 0 && FEditingRecordIndex != vlEditingRecordIndexNone &&
        FEditingRecordIndex == dc->FNewItemRecordIndex) {
        dc->DataStorage()->RemoveInternalRecord(FEditingRecordIndex);
        dc->FNewItemRecordIndex = 0;
    }
    FEditingRecordIndex = FEditingRecordIndex1 = FEditingRecordIndex2 = vlEditingRecordIndexNone;
    FInserting = false;
    ResetChanging();
    ResetModified();
    ClearSavedRecord();
}

void TvlCustomDataProvider::Cancel()
{
    TvlCustomDataController* dc = FDataController;
    dc->DoBeforeCancel();
    {
        Update lock(dc);
        const int e = FEditingRecordIndex;
        // The edited record may have been deleted meanwhile, in which case there is nothing to
        // undo and just the editing state is reset.
        if (e != vlEditingRecordIndexNone && (e < dc->GetRecordCount() || e == dc->FNewItemRecordIndex)) {
            if (IsInserting()) {
                const bool smart = dc->FInSmartLoad;
                // Set around the deletion so that ReloadData, if reached from it, keeps the
                // storage instead of clearing and loading it again. The previous value comes back
                // even after an exception.
                dc->FInSmartLoad = dc->IsSmartLoad();
                Finally restore{[dc, smart] { dc->FInSmartLoad = smart; }};
                const int c = dc->GetFocusedRecordIndex();
                if (e >= 0) {
                    dc->DeleteRecord(e);
                    // When the last record was the new one, the focus would point past the end:
                    // record 10 of 11 becomes 9 once ten are left. The controller's Cancel mends
                    // the focus itself and sets FInCancel for that.
                    if (!dc->FInCancel && c >= dc->GetRecordCount())
                        dc->ChangeFocusedRecordIndex(c - 1);
                }
            } else if (FSavedRecordIndex != 0 && e >= 0) {
                // Must happen before ResetEditing, which frees the saved copy.
                dc->AssignRecord(FSavedRecordIndex, e);
            }
        }
        ResetEditing();
    }
    dc->DoAfterCancel();
}

Variant TvlCustomDataProvider::GetRecordValue(int ARecordIndex, TvlCustomDataField* AField, TvlDataEditValueSource)
{
    if (ARecordIndex == vlEditingRecordIndexNone)
        raiseError(vlSDataRecordIndexError);
    Variant v;
    FDataController->GetInternalValue(ARecordIndex, AField, v);
    return v;
}

void TvlCustomDataProvider::SetEditValue(int ARecordIndex, TvlCustomDataField* AField, const Variant& AValue,
                                         TvlDataEditValueSource AEditValueSource)
{
    Variant v = AValue;
    // For source 1 an emptied text is stored as Null; for other sources an empty string remains
    // one.
    if (AEditValueSource == 1 && !VarIsNull(v) && VarToStr(v).isEmpty())
        v = Null();
    FDataController->SetValue(ARecordIndex, AField->Index(), v);
    SetModified();
}

// Chooses the record to be focused after the deletion. If the focused row itself goes, its
// neighbour is taken; if other rows are selected and it is not, it keeps the focus. The index is
// in the numbering before the deletion, and the callers shift it.
void TvlCustomDataProvider::BeginDeleting()
{
    TvlCustomDataController* dc = FDataController;
    if (IsGridMode())
        return;
    const int f = dc->GetFocusedRowIndex();
    if (f < 0)
        return;
    int row = f;
    if (!dc->MultiSelect() || dc->IsRowSelected(f) || dc->GetSelectedCount() == 0)
        row = dc->DataControllerInfo()->GetNeighbourRowIndex(f);
    dc->NearestRecordIndex = row >= 0 ? dc->DataControllerInfo()->GetRowInfo(row).RecordIndex : -1;
}

void TvlCustomDataProvider::EndDeleting() { FDataController->NearestRecordIndex = -1; }

void TvlCustomDataProvider::focusNearestRecord()
{
    TvlCustomDataController* dc = FDataController;
    const int n = dc->NearestRecordIndex;
    if (n == -1) {
        // With no record chosen, the last row is focused, but only if the focus is really lost and
        // no lock is held.
        if (dc->GetUpdateLockCount() == 0 && dc->GetFocusedRowIndex() == -1 && dc->GetRowCount() > 0)
            dc->ChangeFocusedRowIndex(dc->GetRowCount() - 1);
    } else if (n >= 0 && n < dc->GetRecordCount()) {
        dc->ChangeFocusedRecordIndex(n);
    }
}

void TvlCustomDataProvider::DeleteFocusedRecord()
{
    TvlCustomDataController* dc = FDataController;
    const int r = dc->GetFocusedRecordIndex();
    if (r < 0)
        return;
    dc->DoBeforeDelete(r);
    const bool provider = dc->IsProviderMode();
    // Keys are saved because record indexes may not survive the deletion in provider mode. The
    // block below restores them before OnAfterDelete, even if the deletion fails.
    if (provider)
        dc->SaveKeys();
    {
        Finally restore{[dc, provider] {
            if (provider)
                dc->RestoreKeys();
        }};
        dc->DeleteRecord(r);
        focusNearestRecord();
    }
    dc->DoAfterDelete();
}

// AList must be sorted in ascending order and free of duplicates, which the controller's
// DeleteRecords sees to: a repeated index would delete a second record that has moved into its
// place.
void TvlCustomDataProvider::DeleteRecords(std::vector<int>& AList)
{
    TvlCustomDataController* dc = FDataController;
    const bool provider = dc->IsProviderMode();
    if (provider)
        dc->SaveKeys();
    Finally restore{[dc, provider] {
        if (provider)
            dc->RestoreKeys();
    }};
    {
        FullUpdate lock(dc);
        // Highest first, so that the lower indexes stay valid.
        for (auto it = AList.rbegin(); it != AList.rend(); ++it) {
            dc->DoBeforeDelete(*it);
            dc->DeleteRecord(*it);
            dc->DoAfterDelete();
        }
        if (dc->InDeleteSelection)
            dc->ClearSelection();
    }
    // Waits for the full update above to end, because focusNearestRecord may refuse to act while a
    // lock is held.
    focusNearestRecord();
}

void TvlCustomDataProvider::DeleteSelection()
{
    TvlCustomDataController* dc = FDataController;
    std::vector<int> list;
    TvlDataSelection* sel = dc->DataControllerInfo()->Selection();
    for (int i = 0; i < sel->GetCount(); ++i) {
        const TvlDataSelectionEntry& e = sel->GetItem(i);
        if (e.Level < 0)
            dc->DataControllerInfo()->LoadRecordIndexes(list, e.RecordIndex);
        else
            list.push_back(e.RecordIndex);
    }
    // Tells DeleteRecords to clear the selection while its update is still open.
    dc->InDeleteSelection = true;
    Finally reset{[dc] { dc->InDeleteSelection = false; }};
    // Goes through the controller, not directly to the provider's method, since the list is
    // unsorted and may hold duplicates, and NearestRecordIndex has to be adjusted.
    dc->DeleteRecords(list);
}

// ---- editing

TvlDataEditStates TvlCustomDataController::GetEditState() const
{
    TvlDataEditStates s;
    // Inserting and editing exclude each other in the result. Changing and modified are reported
    // only along with one of them.
    if (FProvider->IsInserting())
        s.Include(desInserting);
    else if (FProvider->IsEditing())
        s.Include(desEditing);
    if (!s.Empty()) {
        if (FProvider->IsChanging())
            s.Include(desChanging);
        if (FProvider->IsModified())
            s.Include(desModified);
    }
    return s;
}

TvlDataEditOperations TvlCustomDataController::GetEditOperations() const
{
    TvlDataEditOperations ops;
    if (FProvider->CanAppend())
        ops.Include(deoAppend);
    if (FProvider->CanDelete())
        ops.Include(deoDelete);
    if (FProvider->CanModify())
        ops.Include(deoEdit);
    if (FProvider->CanInsert())
        ops.Include(deoInsert);
    if (!FProvider->IsCursorMode() || FProvider->IsCursorFocusMode())
        ops.Include(deoLocalFocus);
    return ops;
}

bool TvlCustomDataController::IsEditing() const
{
    // Both the state and a record are needed: a provider may count as editing before it has a
    // record index.
    const TvlDataEditStates s = GetEditState();
    return (s.Contains(desInserting) || s.Contains(desEditing)) &&
           FProvider->EditingRecordIndex() != vlEditingRecordIndexNone;
}

bool TvlCustomDataController::IsNewItemRowEditing() const
{
    return FNewItemRowFocused && FUseNewItemRowForEditing && GetFocusedRowIndex() == -1;
}

// Falls back to the active record, so a result does not prove that anything is being edited.
int TvlCustomDataController::GetEditingRecordIndex() const
{
    const int e = FProvider->EditingRecordIndex();
    return e != vlEditingRecordIndexNone ? e : GetActiveRecordIndex();
}

// Since the post is not forced, an untouched insertion is dropped here rather than saved.
void TvlCustomDataController::CheckBrowseMode()
{
    if (IsEditing())
        Post(false);
}

void TvlCustomDataController::Append()
{
    if (FProvider->CanAppend())
        FProvider->Append();
}

void TvlCustomDataController::Insert()
{
    if (FProvider->CanInsert())
        FProvider->Insert();
}

void TvlCustomDataController::Edit()
{
    if (FProvider->CanModify())
        FProvider->Edit();
}

bool TvlCustomDataController::CanInitEditing(int AItemIndex)
{
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = GetItemField(AItemIndex);
    // The permission checks come first, because the provider's CanInitEditing at the end already
    // starts the editing. Fields that can be edited without the provider get past its refusal.
    if (!FProvider->CanModify() && !field->IsEditableWithoutProvider())
        return false;
    if (!field->CanModify(CanModifyItem(AItemIndex)))
        return false;
    return FProvider->CanInitEditing(GetEditingRecordIndex());
}

Variant TvlCustomDataController::GetEditValue(int AItemIndex, TvlDataEditValueSource AEditValueSource)
{
    CheckItemIndex(AItemIndex);
    // The new item row is focused but has no record yet; without this the value of some other
    // record could show there.
    if (FUseNewItemRowForEditing && IsNewItemRowEditing() && !IsEditing())
        return Null();
    return FProvider->GetRecordValue(GetEditingRecordIndex(), GetItemField(AItemIndex), AEditValueSource);
}

bool TvlCustomDataController::SetEditValue(int AItemIndex, const Variant& AValue,
                                           TvlDataEditValueSource AEditValueSource)
{
    // Has to come before GetEditingRecordIndex below: it may start an insertion, and the value
    // must then go to the new record.
    if (!CanInitEditing(AItemIndex))
        return false;
    FProvider->SetEditValue(GetEditingRecordIndex(), GetItemField(AItemIndex), AValue, AEditValueSource);
    if (IsImmediatePost())
        Post(false);
    return true;
}

void TvlCustomDataController::PostEditingData() { FProvider->PostEditingData(); }

void TvlCustomDataController::Post(bool AForcePost)
{
    TvlDataListenerLink* link = AddListenerLink();
    Finally done{[this, link] {
        // An event handler may have destroyed the controller meanwhile: then
        // only the link is left to free, and nothing of the controller may
        // be touched.
        if (link->Ref == nullptr) {
            std::unique_ptr<TvlDataListenerLink> orphan(link);
            return;
        }
        FProvider->FInsertedRecordIndex = -1;
        RemoveListenerLink(link);
    }};
    FCheckFocusingAfterFilter = true;
    if (FProvider->IsEditing())
        FProvider->Post(AForcePost);
}

void TvlCustomDataController::Cancel()
{
    // Handlers of the cancel events may call Cancel again; the inner call is ignored.
    if (FInCancel)
        return;
    FInCancel = true;
    Finally reset{[this] { FInCancel = false; }};
    int r = GetFocusedRowIndex();
    if (FProvider->IsEditing())
        FProvider->Cancel();
    // Cancelling an insertion can remove the last row: row 5 of six becomes 4. With no rows left
    // this gives -1.
    r = std::min(r, GetRowCount() - 1);
    if (!FDataControllerInfo->InCanFocusedRowChanging)
        ChangeFocusedRowIndex(r);
}

void TvlCustomDataController::doDeleteFocused()
{
    // The records after the deleted one move down by one.
    const int focused = GetFocusedRecordIndex();
    // If record 4 is deleted, a chosen record 5 will be number 4 afterwards, while a chosen record
    // 3 keeps its number.
    if (NearestRecordIndex >= focused)
        --NearestRecordIndex;
    try {
        FProvider->DeleteFocusedRecord();
    } catch (...) {
        NearestRecordIndex = focused;
        throw;
    }
}

void TvlCustomDataController::DeleteFocused()
{
    if (GetFocusedRowIndex() < 0 || !FProvider->CanDelete())
        return;
    FProvider->BeginDeleting();
    Finally end{[this] { FProvider->EndDeleting(); }};
    const TvlRowInfo info = GetRowInfo(GetFocusedRowIndex());
    // Rows below the number of grouping levels are group rows: with two levels, 0 and 1 are groups
    // and 2 is a data row. Deleting a group row deletes all the records loaded for it.
    if (info.Level < FDataControllerInfo->DataGroups()->GetLevelCount()) {
        std::vector<int> list;
        FGroups->LoadRecordIndexesByRowIndex(list, GetFocusedRowIndex());
        DeleteRecords(list);
    } else {
        doDeleteFocused();
    }
    ClearSelection();
}

void TvlCustomDataController::DeleteSelection()
{
    if (GetSelectedCount() == 0 || !FProvider->CanDelete())
        return;
    FProvider->BeginDeleting();
    Finally end{[this] { FProvider->EndDeleting(); }};
    // Without multiple selection the focused record is the one to delete.
    if (!FMultiSelect) {
        doDeleteFocused();
    } else {
        FProvider->DeleteSelection();
    }
}

void TvlCustomDataController::DeleteRecords(std::vector<int>& AList)
{
    std::sort(AList.begin(), AList.end());  // plain integers: a strict ordering
    AList.erase(std::unique(AList.begin(), AList.end()), AList.end());
    if (NearestRecordIndex != -1) {
        const int n = NearestRecordIndex;
        // Drops by one for each listed record at or before it. With the list 2, 5, 9 and the
        // chosen record 7, two are counted and the record becomes 5.
        NearestRecordIndex -= int(std::upper_bound(AList.begin(), AList.end(), n) - AList.begin());
    }
    const int focused = GetFocusedRecordIndex();
    try {
        FProvider->DeleteRecords(AList);
    } catch (...) {
        NearestRecordIndex = focused;
        throw;
    }
}

void TvlCustomDataController::SetNewItemRowFocused(bool AValue)
{
    if (AValue == FNewItemRowFocused)
        return;
    {
        Update lock(this);
        if (AValue)
            ChangeFocusedRowIndex(-1);
        else if (!IsDestroying())
            Post(false);
        // Row and record can be -1 both before and after, so without this flag deliverFocusChanges
        // would see no change to report.
        FDataControllerInfo->FocusingInfo().Changed = true;
        FDataControllerInfo->AddChanges(TvlDataControllerInfoChanges{dicFocusChanged});
        FNewItemRowFocused = AValue;
    }
    // Checked after the new flag is stored, since IsNewItemRowEditing reads it.
    if (FOptions.Contains(dcoInsertOnNewItemRowFocusing) && IsNewItemRowEditing() && !FProvider->IsInserting())
        Insert();
}

void TvlCustomDataController::SetUseNewItemRowForEditing(bool AValue)
{
    if (AValue == FUseNewItemRowForEditing)
        return;
    // A running edit belongs to the old way of editing and has to end before the flag changes.
    Cancel();
    ClearSelection();
    FUseNewItemRowForEditing = AValue;
    Changed(TvlDataControllerChanges{dccData});
}

void TvlCustomDataController::DoAfterCancel() { if (OnAfterCancel) OnAfterCancel(this); }
void TvlCustomDataController::DoAfterDelete() { if (OnAfterDelete) OnAfterDelete(this); }
void TvlCustomDataController::DoAfterInsert() { if (OnAfterInsert) OnAfterInsert(this); }
void TvlCustomDataController::DoAfterPost() { if (OnAfterPost) OnAfterPost(this); }
void TvlCustomDataController::DoBeforeCancel() { if (OnBeforeCancel) OnBeforeCancel(this); }
void TvlCustomDataController::DoBeforeDelete(int ARecordIndex) { if (OnBeforeDelete) OnBeforeDelete(this, ARecordIndex); }
void TvlCustomDataController::DoBeforeInsert() { if (OnBeforeInsert) OnBeforeInsert(this); }
void TvlCustomDataController::DoBeforePost() { if (OnBeforePost) OnBeforePost(this); }
void TvlCustomDataController::DoNewRecord(int ARecordIndex) { if (OnNewRecord) OnNewRecord(this, ARecordIndex); }

bool TvlCustomDataController::CanChangeDetailExpanding(int ARecordIndex, bool AExpand)
{
    // Without a handler the change is allowed.
    bool allow = true;
    const TvlDataDetailExpandingEvent& e = AExpand ? OnDetailExpanding : OnDetailCollapsing;
    if (e)
        e(this, ARecordIndex, allow);
    return allow;
}
