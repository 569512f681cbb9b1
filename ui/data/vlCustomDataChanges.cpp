// The data controller's update locks and the delivery of its changes: what
// a change of data, layout or structure sets off, and when the owner hears of
// it.
#include <algorithm>

#include "ui/data/vlCustomData.h"
#include "ui/data/vlCustomDataPrivate.h"

using namespace vlCustomDataPrivate;

// ---- update locks and change delivery

void TvlCustomDataController::BeginUpdate() { FDataControllerInfo->BeginUpdate(); }

void TvlCustomDataController::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored: a negative count
    // would hold every later notification back for good.
    if (FDataControllerInfo->LockCount == 0)
        return;
    FDataControllerInfo->EndUpdate();
    // CheckChanges returns at once while LockCount is above zero, so with nested locks it is the
    // outermost EndUpdate that delivers what has piled up.
    CheckChanges();
}

int TvlCustomDataController::GetUpdateLockCount() const { return FDataControllerInfo->LockCount; }

// The same flag holds CheckChanges back: while the row information is being rebuilt, nothing is
// delivered that could make the owner read it.
bool TvlCustomDataController::IsRowInfoValid() const { return !FDataControllerInfo->InfoCalculation; }

void TvlCustomDataController::RefreshRows()
{
    Update lock(this);
    FDataControllerInfo->Refresh();
}

// Pass -1 when no single item is meant: the rows are then refreshed without a look at the sorting.
// The result tells whether a refresh was made.
bool TvlCustomDataController::RefreshIfItemSorted(int AItemIndex)
{
    if (AItemIndex != -1 && GetItemSortOrder(AItemIndex) == soNone)
        return false;
    RefreshRows();
    return true;
}

void TvlCustomDataController::Changed(TvlDataControllerChanges AChanges)
{
    // The changes are merged as a set, so a change reported several times under a lock is
    // delivered once.
    FChanges += AChanges;
    CheckChanges();
}

void TvlCustomDataController::CheckChanges()
{
    if (FDataControllerInfo->LockCount != 0 || FDataControllerInfo->InfoCalculation)
        return;
    BeforeNotifyChanges();
    // A structure change deferred by a lock is applied even when nothing
    // else is pending: a newly assigned data source must still be loaded.
    if (FStructureChanged) {
        // Cleared before the call, so that a CheckChanges reached from within UpdateActiveState
        // does not apply the same structure change again.
        FStructureChanged = false;
        UpdateActiveState();
    }
    // Tested after the structure step, because updating the items may itself have added changes.
    if (FChanges.Empty())
        return;
    notifyChanges();
}

// Translates the changes of the row information into those of the controller. For example,
// dicSorting with dicSelection gives dccLayout and dccSelection, and dccSorting joins them if
// FSortingChanged was set.
void TvlCustomDataController::infoUpdated(TvlDataControllerInfoChanges AChanges)
{
    TvlDataControllerChanges c;
    if (AChanges.Contains(dicSorting) || AChanges.Contains(dicLayout))
        c.Include(dccLayout);
    if (AChanges.Contains(dicRecords) || AChanges.Contains(dicGrouping) || AChanges.Contains(dicExpanding))
        c.Include(dccData);
    if (AChanges.Contains(dicFocused) || AChanges.Contains(dicFocusing) || AChanges.Contains(dicFocusChanged))
        c.Include(dccFocusing);
    if (AChanges.Contains(dicSelection))
        c.Include(dccSelection);
    if (AChanges.Contains(dicSummary))
        c.Include(dccSummary);
    if (FGroupingChanged)
        c.Include(dccGrouping);
    if (FSortingChanged)
        c.Include(dccSorting);
    // The flags are reset before Changed, which may deliver at once: a handler that sorts or
    // groups again sets them anew, and clearing them afterwards would lose that.
    FGroupingChanged = FSortingChanged = FFilterChanged = FLoadedStorage = false;
    Changed(c);
}

void TvlCustomDataController::NotifyDataChanged(TvlDataChangeKind AKind, int AItemIndex, int ARecordIndex)
{
    // Merging never narrows what is pending: once everything may have
    // changed, or records came and went, a later change of one value must
    // not make the owner refresh that value alone.
    auto isValueKind = [](TvlDataChangeKind k) { return k == dckItem || k == dckRecord; };
    // The first change since the last delivery is taken as it is; later ones can only widen it.
    // Item 2 of record 5 followed by item 3 of record 5 becomes the whole record 5, and a
    // following change in record 6 turns that into dckAll.
    if (!FDataChangePending) {
        FPendingKind = AKind;
        FPendingItemIndex = AItemIndex;
        FPendingRecordIndex = ARecordIndex;
    } else if (FPendingKind == dckAll) {
    } else if (isValueKind(FPendingKind) && isValueKind(AKind) && ARecordIndex == FPendingRecordIndex) {
        // A repeated change of the same item in the same record stays an item change.
        if (!(FPendingKind == dckItem && AKind == dckItem && AItemIndex == FPendingItemIndex)) {
            FPendingKind = dckRecord;
            FPendingItemIndex = -1;
        }
    } else if (AKind != FPendingKind || isValueKind(AKind)) {
        // Reached by different records or by a mix of kinds. Two changes of the same kind that are
        // not value changes, such as two added records, do not come here and keep the indexes of
        // the first.
        FPendingKind = dckAll;
        FPendingItemIndex = FPendingRecordIndex = -1;
    }
    FDataChangePending = true;
    if (AKind == dckAll) {
        // RefreshStructure takes over from here; the plain refresh and the master-detail check
        // below are for the narrower kinds.
        RefreshStructure(false);
        return;
    }
    // Adding or deleting a record can shift the focused one, so a focus change is reported as
    // well; infoUpdated turns dicFocusing into dccFocusing.
    if (AKind == dckRecordAdded || AKind == dckRecordDeleted)
        FDataControllerInfo->AddChanges(TvlDataControllerInfoChanges{dicFocusing});
    FDataControllerInfo->Refresh();
    CheckChanges();
    checkMasterDetailChanges();
}

void TvlCustomDataController::notifyChanges()
{
    // Copied and cleared before anything is sent, so that changes raised by the owner or by a
    // handler during delivery collect in a fresh set and are not wiped out.
    const TvlDataControllerChanges changes = FChanges;
    FChanges = {};
    // The three kinds are ranked: a data change makes the owner renew more than a layout change
    // does, so with dccData and dccLayout both pending just the data message goes out. The kinds
    // tested further down are sent in addition.
    if (changes.Contains(dccData)) {
        deliverDataChange();
    } else if (changes.Contains(dccLayout) || changes.Contains(dccDetails) || changes.Contains(dccSummary)) {
        TvlLayoutChangedInfo info;
        UpdateControl(&info);
    } else if (changes.Contains(dccUpdateRecord)) {
        TvlUpdateRecordInfo info(GetFocusedRecordIndex());
        UpdateControl(&info);
        FSearch->Cancel();
    }
    if (changes.Contains(dccFocusing))
        deliverFocusChanges();
    if (changes.Contains(dccSelection))
        deliverSelectionChange();
    if (changes.Contains(dccSearch)) {
        TvlSearchChangedInfo info;
        UpdateControl(&info);
    }
    if (changes.Contains(dccBookmark)) {
        TvlBookmarkChangedInfo info;
        UpdateControl(&info);
    }
    if (changes.Contains(dccGrouping) && !IsReading() && OnGroupingChanged)
        OnGroupingChanged(this);
    if (changes.Contains(dccSorting) && !IsReading() && !FInSortingChangedEvent && OnSortingChanged) {
        // A handler that changes the sorting again would otherwise be called from within itself.
        // The event for such an inner change is dropped, not postponed.
        FInSortingChangedEvent = true;
        Finally reset{[this] { FInSortingChangedEvent = false; }};
        OnSortingChanged(this);
    }
    if (changes.Contains(dccMasterFocusing) && FMasterRelation != nullptr && FMasterRecordIndex != -1)
        if (TvlCustomDataController* pattern = GetPatternDataController(); pattern != nullptr && pattern != this)
            pattern->UpdateFocusing();
}

void TvlCustomDataController::deliverDataChange()
{
    // The pending change must stay readable until both UpdateControl and DoDataChanged are
    // through, as the latter picks its events by it. The reset also runs if one of them throws,
    // and leaves dckAll for a dccData raised without NotifyDataChanged.
    Finally reset{[this] {
        FDataChangePending = false;
        FPendingKind = dckAll;
        FPendingItemIndex = -1;
        FPendingRecordIndex = -1;
    }};
    // Zero means that there is no new item record. Otherwise its index is a real one for this
    // check, even if it equals the -1 that stands for no record elsewhere.
    const bool newItem = FNewItemRecordIndex != 0 && FPendingRecordIndex == FNewItemRecordIndex;
    if (FPendingKind == dckItem && FPendingItemIndex == -1)
        FPendingKind = dckRecord;
    // A value change that names no record cannot be narrowed down. Post sends one after dropping
    // an untouched insertion: dckRecord with record -1, which becomes dckAll here.
    if ((FPendingKind == dckItem || FPendingKind == dckRecord) && FPendingRecordIndex == -1 && !newItem)
        FPendingKind = dckAll;
    // While the change is out, this controller may not turn into a pattern.
    ++FDataChangeRefCount;
    Finally release{[this] { --FDataChangeRefCount; }};
    TvlDataChangedInfo info(FPendingKind, FPendingItemIndex, FPendingRecordIndex);
    UpdateControl(&info);
    DoDataChanged();
}

void TvlCustomDataController::deliverFocusChanges()
{
    TvlDataFocusingInfo& cur = FDataControllerInfo->FocusingInfo();
    TvlDataFocusingInfo& prev = FDataControllerInfo->PrevFocusingInfo();
    // Row and record are reported apart, because sorting can move the focused record to another
    // row.
    if (prev.RowIndex != cur.RowIndex) {
        TvlFocusedRowChangedInfo info(prev.RowIndex, cur.RowIndex);
        UpdateControl(&info);
    }
    // Sent whenever there is or was a focused record, even if it is the same one. With -1 on both
    // sides it takes the Changed flag, which SetNewItemRowFocused sets for that case.
    if (prev.RecordIndex >= 0 || cur.RecordIndex >= 0 || prev.Changed || cur.Changed) {
        TvlFocusedRecordChangedInfo info(prev.RecordIndex, prev.Changed || cur.Changed, cur.RowIndex, prev.RowIndex,
                                         cur.RecordIndex);
        UpdateControl(&info);
        FSearch->Cancel();
    }
    // The old values are overwritten last, since both messages above are built from them.
    prev.Assign(cur);
    cur.Changed = false;
}

void TvlCustomDataController::deliverSelectionChange()
{
    const int n = GetSelectedCount();
    const int row = n == 1 ? GetSelectedRowIndex(0) : -1;
    int prevRow = FPrevSelectedCount == 1 ? FPrevSelectedRow : -1;
    int curRow = row;
    // Single rows are named only while at most one row is selected before and after. Going from
    // row 3 to row 7 sends 3 and 7; adding row 4 to a selected row 3 sends -1 and -1.
    if (n > 1 || FPrevSelectedCount > 1)
        prevRow = curRow = -1;
    TvlSelectionChangedInfo info(prevRow, curRow);
    // Stored before the owner is told, so that a selection change made during the call is compared
    // with the current state.
    FPrevSelectedCount = n;
    FPrevSelectedRow = row;
    UpdateControl(&info);
}

void TvlCustomDataController::RefreshPrevSelectionInfo()
{
    // A remembered row exists only when one row was selected; its index is read again in case the
    // rows have moved.
    if (FPrevSelectedCount == 1) {
        FPrevSelectedCount = GetSelectedCount();
        FPrevSelectedRow = FPrevSelectedCount == 1 ? GetSelectedRowIndex(0) : -1;
    }
}

// AInfo usually lives on the caller's stack, so it must not be kept beyond this call.
void TvlCustomDataController::UpdateControl(TvlUpdateControlInfo* AInfo)
{
    if (FOwner == nullptr)
        return;
    FInNotifyControl = true;
    Finally reset{[this] { FInNotifyControl = false; }};
    FOwner->UpdateDataControl(AInfo);
}

void TvlCustomDataController::DoDataChanged()
{
    if (IsDestroying())
        return;
    if (!OnDataChanged && !OnRecordChanged && FDataChangedListeners.empty())
        return;
    if (IsLoading()) {
        // Loaded makes up for the call later. As deliverDataChange resets the pending kind in
        // between, that late call normally raises OnDataChanged without OnRecordChanged.
        FDataChangedPending = true;
        return;
    }
    if (!IsPattern()) {
        if ((FPendingKind == dckItem || FPendingKind == dckRecord) && FPendingRecordIndex != -1 && OnRecordChanged)
            OnRecordChanged(this, FPendingRecordIndex, FPendingItemIndex);
        if (OnDataChanged)
            OnDataChanged(this);
    }
    // The loop runs over a copy, because a listener may add or remove listeners. One removed
    // during the loop is therefore still called in this round.
    if (!(IsGridMode() && FProvider->IsLocating()))
        for (const TvlDataChangedListener& listener : std::vector<TvlDataChangedListener>(FDataChangedListeners))
            listener(this);
}

void TvlCustomDataController::Loaded()
{
    if (FDataChangedPending) {
        // Cleared first, as DoDataChanged sets it again if the controller is still loading.
        FDataChangedPending = false;
        DoDataChanged();
    }
    if (AfterSummaryPending)
        FSummary->DoAfterSummary();
}

void TvlCustomDataController::SummaryChanged(bool ARedrawOnly)
{
    if (FDataControllerInfo)
        FDataControllerInfo->SummaryChanged(ARedrawOnly);
}

void TvlCustomDataController::AddDataChangedListener(const TvlDataChangedListener& AListener)
{
    FDataChangedListeners.push_back(AListener);
}

void TvlCustomDataController::RemoveDataChangedListener(const TvlDataChangedListener& AListener)
{
    auto& l = FDataChangedListeners;
    l.erase(std::remove(l.begin(), l.end(), AListener), l.end());
}

// The link outlives the controller if need be: its Ref tells the holder whether the controller
// still exists. A holder that finds Ref null has to free the link itself, as Post does.
TvlDataListenerLink* TvlCustomDataController::AddListenerLink()
{
    auto* link = new TvlDataListenerLink(this);  // freed by RemoveListenerLink
    FListenerLinks.push_back(link);
    return link;
}

void TvlCustomDataController::RemoveListenerLink(TvlDataListenerLink* ALink)
{
    std::unique_ptr<TvlDataListenerLink> owned(ALink);
    if (ALink->Ref != nullptr) {
        auto& l = ALink->Ref->FListenerLinks;
        l.erase(std::remove(l.begin(), l.end(), ALink), l.end());
    }
}

void TvlCustomDataController::ReloadData()
{
    // During a smart load the storage is kept and the change is merely announced. Otherwise it is
    // emptied even if the provider is inactive, which leaves no records behind.
    if (!FInSmartLoad)
        FDataStorage->ClearAll(FProvider->DataChangedLocked());
    if (FProvider->IsActive() && !FInSmartLoad) {
        if (!IsPattern())
            loadFromProvider();
        FInLoadStorage = true;
        Finally reset{[this] { FInLoadStorage = false; }};
        CheckSelectionAndBookmark();
        UpdateFocusing();
    }
    Changed(TvlDataControllerChanges{dccData});
    DataStorageChanged();
}

void TvlCustomDataController::loadFromProvider()
{
    if (IsGridMode()) {
        FDataStorage->StartLoading();
        FProvider->LoadGridModeBuffer();
        FDataStorage->FinishLoading();
        return;
    }
    FProvider->Freeze();
    Finally unfreeze{[this] { FProvider->Unfreeze(); }};
    FProvider->BeginLoad();
    FProvider->First();
    // The fields have to be current before the first record is read through them.
    if (FProvider->NeedsFieldsUpdate())
        UpdateFields();
    FDataStorage->StartLoading();
    // In provider mode the storage takes the record handles instead of a copy of the values.
    if (IsProviderMode()) {
        FProvider->LoadRecordHandles();
    } else {
        const std::unique_ptr<TvlValueDefReader> reader = FProvider->CreateValueDefReader();
        while (!FProvider->IsEOF()) {
            AppendRecordFromReader(reader.get());
            FProvider->Next();
        }
    }
    FDataStorage->FinishLoading();
    FLoadedStorage = FProvider->ActiveChanging();
    FProvider->EndLoad();
}

void TvlCustomDataController::UpdateStructure()
{
    FullUpdate lock(this);
    FProvider->ResetEditing();
    if (!CanUseStorage() || (FInSetCustomDataSource && GetCustomDataSource() == nullptr))
        FDataStorage->ClearAll(false);
    ResetBookmark();
    // Comes after the storage may have been emptied, so that selected records which are gone are
    // dropped.
    CheckSelectionAndBookmark();
    FDataStorage->SetKeptValuesOnly(IsProviderMode() || IsGridMode());
    FDataStorage->SetWithRecordIds(UseRecordID() && CanUseStorage());
    if (GetCustomDataSource() == nullptr) {
        if (FRecordHandlesField != nullptr)
            FFields->Remove(FRecordHandlesField);
    } else if (FRecordHandlesField == nullptr) {
        // The handles need a field of their own with a custom data source. It is made once; later
        // passes find FRecordHandlesField set.
        TvlCustomDataField* f = AddInternalField();
        f->SetValueTypeClass(TvlIntegerValueType::Instance());
        FRecordHandlesField = f;
    }
    FStructureRecreated = true;
    UpdateActiveState();
}

void TvlCustomDataController::SetActiveState(bool AActive)
{
    FActive = AActive;
    // The items follow the provider's own state, not AActive, which is merely stored.
    UpdateItems(FProvider->IsActive());
    checkMasterDetailChanges();
}

void TvlCustomDataController::UpdateActiveState() { UpdateItems(FProvider->IsActive()); }

void TvlCustomDataController::BeginLoad()
{
    FProvider->Freeze();
    FProvider->BeginLoad();
    FDataStorage->StartLoading();
}

// Undoes BeginLoad in reverse order. Focus and rows are brought up to date last, when the provider
// is no longer frozen.
void TvlCustomDataController::EndLoad()
{
    FDataStorage->FinishLoading();
    FProvider->EndLoad();
    FProvider->Unfreeze();
    UpdateFocusing();
    RefreshRows();
}

void TvlCustomDataController::SaveKeys()
{
    // Calls may be nested: the outermost one saves and starts a full update that stays open until
    // the matching RestoreKeys, so the two must be paired.
    if (FSaveObjectLockCount++ == 0) {
        BeginFullUpdate();
        FSaveObject = std::make_unique<TvlSaveObject>();
        FSaveObject->Save(this);
    }
}

void TvlCustomDataController::RestoreKeys()
{
    if (FSaveObjectLockCount == 0 || --FSaveObjectLockCount != 0)
        return;
    // Restore runs while the full update is still open, so its changes are held together. The
    // update is closed even if Restore throws; otherwise notifications would stay locked.
    Finally end{[this] {
        FSaveObject.reset();
        EndFullUpdate();
    }};
    FSaveObject->Restore(this);
}

void TvlCustomDataController::CheckSelectionAndBookmark()
{
    FDataControllerInfo->CheckSelectedRecords();
    CheckBookmarkValid(-1);
}
