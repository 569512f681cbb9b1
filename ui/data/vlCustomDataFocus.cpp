// Searching, locating and focusing: the incremental search, the objects that
// locate a record or a group by its values, the focusing info and row
// selection of the controller info, and the controller's focus, selection and
// bookmark.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "ui/data/vlCustomData.h"
#include "ui/data/vlCustomDataPrivate.h"

using namespace vlCustomDataPrivate;

// ---- searching and locating

int TvlDataControllerSearch::GetItemIndex() const
{
    // The result -1 stands for no search field; LocateNext() refuses to run in that state.
    return FDataController->IncrementalSearchField != nullptr ? FDataController->IncrementalSearchField->Index() : -1;
}

bool TvlDataControllerSearch::GetSearching() const { return FDataController->IncrementalSearching; }

String TvlDataControllerSearch::GetSearchText() const { return FDataController->IncrementalSearchText; }

void TvlDataControllerSearch::SetItemIndex(int AItemIndex)
{
    FDataController->CheckItemIndex(AItemIndex);
    FDataController->IncrementalSearchField = FDataController->GetItemField(AItemIndex);
}

void TvlDataControllerSearch::Cancel()
{
    // While FLocked is set the search survives: DoFocusRecord() moves the focus on behalf of the
    // search itself, and a Cancel() arriving during that move must not wipe the search text.
    if (FLocked || !FDataController->IncrementalSearching)
        return;
    FDataController->IncrementalSearchText.clear();
    FDataController->IncrementalSearching = false;
    FDataController->Changed(TvlDataControllerChanges{dccSearch});
}

// Returns the first position, scanning from AStartPosition in one direction, whose display text
// begins with AText regardless of case, or -1. Positions belong to the record list and are not
// record indexes; DoFocusRecord() makes that translation.
int TvlDataControllerSearch::DoSearch(int AStartPosition, int AEndPosition, bool AForward, const String& AText)
{
    TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
    const int count = info->GetRecordListCount();
    // An end of -1 stands for the far edge in the chosen direction: with 10 records a forward scan
    // ends at 9, a backward one at 0, both inclusive.
    if (AEndPosition == -1)
        AEndPosition = AForward ? count - 1 : 0;
    const int item = GetItemIndex();
    const String search = AnsiUpperCase(AText);
    for (int p = AStartPosition; AForward ? p <= AEndPosition : p >= AEndPosition; p += AForward ? 1 : -1) {
        if (p < 0 || p >= count)
            break;
        const String text = AnsiUpperCase(FDataController->GetSearchDisplayText(info->GetRecordListItem(p), item));
        // A prefix match: "ab" finds "Abel" but not "Cab". An empty search text would fit the
        // first record scanned, so the callers reject it beforehand.
        if (text.length() >= search.length() && text.startsWith(search))
            return p;
    }
    return -1;
}

void TvlDataControllerSearch::DoFocusRecord(int APosition)
{
    Lock();
    // Releases the lock on an exception too; otherwise FLocked could stay set and Cancel() would
    // no longer end a search.
    Finally unlock{[this] { Unlock(); }};
    FDataController->ChangeFocusedRecordIndex(FDataController->DataControllerInfo()->GetRecordListItem(APosition));
    FDataController->SyncSelectionWithFocus();
}

// The scan begins at the focused record itself, so adding a letter to the text keeps the focus as
// long as that record still fits. If there is no match, the method returns before the search text
// and IncrementalSearching are changed.
bool TvlDataControllerSearch::Locate(int AItemIndex, const String& AText)
{
    TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
    if (AText.isEmpty() || info->GetRecordListCount() == 0)
        return false;
    // Set before scanning because DoSearch() reads the field back through GetItemIndex().
    SetItemIndex(AItemIndex);
    if (FDataController->IsGridMode()) {
        // Only a window of the records is loaded: the descendant that
        // knows the rest finds and focuses the match.
        if (!FDataController->LocateInGridMode(AText, true, false))
            return false;
    } else {
        const int focused = FDataController->GetFocusedRecordIndex();
        int start = focused >= 0 ? info->GetRecordListIndex(focused) : 0;
        if (start < 0)
            start = 0;
        // Two passes cover the list once: with the focus at position 4 of 10 they test 4 to 9,
        // then 0 to 3. The start > 0 condition also keeps start - 1 from being -1, which
        // DoSearch() would read as the end of the list.
        int p = DoSearch(start, -1, true, AText);
        if (p < 0 && start > 0)
            p = DoSearch(0, start - 1, true, AText);
        if (p < 0)
            return false;
        DoFocusRecord(p);
    }
    FDataController->IncrementalSearching = true;
    FDataController->IncrementalSearchText = AText;
    FDataController->Changed(TvlDataControllerChanges{dccSearch});
    if (FDataController->MultiSelect())
        FDataController->SelectFocusedRowOnly();
    return true;
}

// Repeats the running search from the neighbour of the focused record. Unlike Locate() it does not
// wrap round, and it leaves the search text as it is.
bool TvlDataControllerSearch::LocateNext(bool AForward)
{
    TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
    if (!GetSearching() || GetSearchText().isEmpty() || FDataController->IncrementalSearchField == nullptr ||
        info->GetRecordListCount() == 0)
        return false;
    if (FDataController->IsGridMode())
        return FDataController->LocateInGridMode(GetSearchText(), AForward, true);
    const int focused = FDataController->GetFocusedRecordIndex();
    if (focused < 0)
        return false;
    // The focused record is left out, so from position 4 the search goes on at 5 or 3. On the
    // first or last record this can step outside the list, and the next test then gives up.
    const int start = info->GetRecordListIndex(focused) + (AForward ? 1 : -1);
    if (start < 0 || start >= info->GetRecordListCount())
        return false;
    const int p = DoSearch(start, -1, AForward, GetSearchText());
    if (p < 0)
        return false;
    DoFocusRecord(p);
    if (FDataController->MultiSelect())
        FDataController->SelectFocusedRowOnly();
    return true;
}

TvlDataControllerLocateObject::~TvlDataControllerLocateObject() { ReleaseRecord(); }

void TvlDataControllerLocateObject::ReleaseRecord()
{
    // Zero means that no internal record is held. Resetting the index lets the destructor call
    // this again without removing a record twice.
    if (FRecordIndex != 0) {
        FDataController->DataStorage()->RemoveInternalRecord(FRecordIndex);
        FRecordIndex = 0;
    }
}

// Puts the wanted values into an internal record of the data storage, so that the search can
// compare one record with another. That record is created on the first call and refilled by later
// ones until ReleaseRecord().
void TvlDataControllerLocateObject::ReadData(TvlValueDefReader* AValueDefReader)
{
    if (FRecordIndex == 0)
        FRecordIndex = FDataController->DataStorage()->NewInternalRecord();
    FDataController->BeginReadRecord();
    Finally end{[this] { FDataController->EndReadRecord(); }};
    FDataController->DataStorage()->FillRecord(FRecordIndex, AValueDefReader);
}

TvlDataControllerGroupLocateObject::TvlDataControllerGroupLocateObject(TvlCustomDataController* ADataController)
    : TvlDataControllerLocateObject(ADataController)
{
    // One grouping field sorted by display text is enough to clear the flag, since the groups then
    // follow the order of the texts and not that of the values searched for.
    TvlGroupingFieldList* grouping = ADataController->DataControllerInfo()->GroupingFieldList();
    for (int i = 0; i < grouping->GetCount(); ++i)
        if (ADataController->IsSortByDisplayText(grouping->GetItem(i).Field))
            IsGroupDataSorted = false;
}

int TvlDataControllerGroupLocateObject::FindRecordIndex()
{
    if (FRecordIndex == 0)
        return -1;
    FDataController->InternalFindRecord = true;
    Finally reset{[this] { FDataController->InternalFindRecord = false; }};
    // Level counts from 0, hence the + 1: a group at level 1 is identified by the values of two
    // grouping fields.
    return FDataController->DataControllerInfo()->FindRecordByKey(FRecordIndex, Level + 1, IsGroupDataSorted);
}

// ============================================================ focusing info

void TvlDataFocusingInfo::Assign(const TvlDataFocusingInfo& ASource)
{
    Level = ASource.Level;
    PrevRecordIndex = ASource.PrevRecordIndex;
    RecordIndex = ASource.RecordIndex;
    RowIndex = ASource.RowIndex;
    Changed = false;
    PrevNewItemRowFocused = false;
}

bool TvlDataFocusingInfo::IsEqual(const TvlDataFocusingInfo& AOther) const
{
    // The row index matters only while a sorting change is pending: the same record at the same
    // level may then move from row 3 to row 8, which has to count as a different focus.
    return RecordIndex == AOther.RecordIndex && Level == AOther.Level &&
           (!FOwner->Changes.Contains(dicSorting) || RowIndex == AOther.RowIndex);
}

void TvlDataFocusingInfo::KeepRecord()
{
    Level = -1;
    RecordIndex = FOwner->DataController()->GetRecordIndexToKeep();
}

void TvlDataFocusingInfo::UpdateFromRowIndex()
{
    if (RowIndex == -1) {
        Level = RecordIndex = -1;
    } else {
        const TvlRowInfo info = FOwner->GetRowInfo(RowIndex);
        Level = info.Level;
        RecordIndex = info.RecordIndex;
    }
    PrevRecordIndex = RecordIndex;
}

// ============================================================ selection

void TvlDataSelection::InternalAdd(int AIndex, int ARowIndex, int ALevel, int ARecordIndex)
{
    // An index outside the list, -1 included, appends the entry. Callers have to pick an index
    // that keeps the rows ascending, because FindByRowIndex() relies on that order.
    const TvlDataSelectionEntry e{ALevel, ARecordIndex, ARowIndex};
    if (AIndex < 0 || AIndex >= GetCount())
        FItems.push_back(e);
    else
        FItems.insert(FItems.begin() + AIndex, e);
}

void TvlDataSelection::InternalDelete(int AIndex)
{
    // An anchor on the removed row goes with it, so that a later range does not start from a row
    // that was deselected.
    if (FItems[size_t(AIndex)].RowIndex == AnchorRowIndex)
        ClearAnchor();
    FItems.erase(FItems.begin() + AIndex);
}

void TvlDataSelection::SetInternalCount(int ACount)
{
    while (GetCount() > ACount)
        FItems.pop_back();
    while (GetCount() < ACount)
        FItems.push_back({0, GetCount(), GetCount()});
}

void TvlDataSelection::Add(int AIndex, int ARowIndex, int ALevel, int ARecordIndex)
{
    InternalAdd(AIndex, ARowIndex, ALevel, ARecordIndex);
    changed();
}

// Binary search over entries sorted by row. AIndex is set either way: with rows 2, 5 and 9,
// looking for 5 gives true and 1, looking for 6 gives false and 2, the place where 6 would be
// inserted.
bool TvlDataSelection::FindByRowIndex(int ARowIndex, int& AIndex) const
{
    int lo = 0, hi = GetCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (FItems[size_t(mid)].RowIndex < ARowIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    AIndex = lo;
    return lo < GetCount() && FItems[size_t(lo)].RowIndex == ARowIndex;
}

void TvlDataSelection::Clear()
{
    InternalClear();
    changed();
}

void TvlDataSelection::ClearAll()
{
    ClearAnchor();
    InternalClear();
    changed();
}

void TvlDataSelection::Delete(int AIndex)
{
    InternalDelete(AIndex);
    changed();
}

bool TvlDataSelection::IsRowSelected(int ARowIndex) const
{
    int i = 0;
    return FindByRowIndex(ARowIndex, i);
}

// Entries with level -1 carry a group index in RecordIndex, the others a record index; the level
// test keeps group 3 from being taken for record 3.
int TvlDataSelection::FindGroup(int AGroupIndex) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[size_t(i)].Level == -1 && FItems[size_t(i)].RecordIndex == AGroupIndex)
            return i;
    return -1;
}

int TvlDataSelection::FindRecord(int ARecordIndex) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[size_t(i)].Level != -1 && FItems[size_t(i)].RecordIndex == ARecordIndex)
            return i;
    return -1;
}

void TvlDataSelection::SortByRowIndex()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TvlDataSelectionEntry& a, const TvlDataSelectionEntry& b) { return a.RowIndex < b.RowIndex; });
}

void TvlDataSelection::CheckRecords()
{
    TvlCustomDataControllerInfo* info = FDataController->DataControllerInfo();
    bool any = false;
    // Runs backwards because a deletion shifts the entries behind it; a forward loop would skip
    // the next one.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (FItems[size_t(i)].Level != -1 && info->GetRecordListIndex(FItems[size_t(i)].RecordIndex) < 0) {
            InternalDelete(i);
            any = true;
        }
    if (any)
        changed();
}

// ---- focus

int TvlCustomDataController::GetFocusedRowIndex() const { return FDataControllerInfo->GetFocusedRowIndex(); }

int TvlCustomDataController::GetFocusedRecordIndex() const
{
    const int row = GetFocusedRowIndex();
    return row >= 0 && row < GetRowCount() ? FDataControllerInfo->GetRowInfo(row).RecordIndex : -1;
}

// Focus moves by row, record or bookmark end up here. False means that the move was refused; true
// does not prove that the focus arrived, so FocusSelectedRow() compares the row afterwards.
bool TvlCustomDataController::ChangeFocusedRowIndex(int ARowIndex)
{
    const bool differs = ARowIndex != GetFocusedRowIndex();
    if (FProvider->IsCursorMode() && FProvider->IsCursorFocusMode() && !FProvider->DescendantInserting() && differs &&
        !CanChangeFocusedRow())
        return false;
    if (differs)
        CheckDetailsBrowseMode();
    {
        FullUpdate lock(this);
        FDataControllerInfo->ChangeFocusedRow(ARowIndex, false);
    }
    return true;
}

bool TvlCustomDataController::ChangeFocusedRecordIndex(int ARecordIndex)
{
    const int row = ARecordIndex >= 0 && ARecordIndex < GetRecordCount()
                        ? FDataControllerInfo->GetRowIndexByRecordIndex(ARecordIndex, true)
                        : -1;
    return ChangeFocusedRowIndex(row);
}

void TvlCustomDataController::CheckFocusedRow()
{
    FullUpdate lock(this);
    FDataControllerInfo->CheckFocusedRow();
}

void TvlCustomDataController::GotoFirst()
{
    if (IsGridMode())
        FProvider->First();
    else
        ChangeFocusedRowIndex(0);
}

void TvlCustomDataController::GotoLast()
{
    if (IsGridMode())
        FProvider->Last();
    else
        ChangeFocusedRowIndex(GetRowCount() - 1);
}

bool TvlCustomDataController::IsBOF() const
{
    if (IsGridMode())
        return FProvider->IsBOF();
    // An empty controller is at both ends at once; with rows but no focus it is at neither.
    return GetRowCount() == 0 || GetFocusedRowIndex() == 0;
}

bool TvlCustomDataController::IsEOF() const
{
    if (IsGridMode())
        return FProvider->IsEOF();
    return GetRowCount() == 0 || GetFocusedRowIndex() == GetRowCount() - 1;
}

void TvlCustomDataController::Scroll(int ADistance)
{
    if (IsGridMode())
        FProvider->MoveBy(ADistance);
}

void TvlCustomDataController::UpdateFocusing()
{
    if (FProvider->IsLocating() && FDataControllerInfo->FocusingFlag)
        return;
    FDataControllerInfo->AddChanges(TvlDataControllerInfoChanges{dicFocusing});
    FDataControllerInfo->CheckUpdate();
}

bool TvlCustomDataController::CanFocusRecord(int ARecordIndex)
{
    // Outside cursor mode, leaving the edited record for another one posts the edit first;
    // refocusing the same record leaves it open.
    if (!FProvider->IsCursorMode() && IsEditing() && ARecordIndex != FProvider->EditingRecordIndex())
        Post(false);
    return true;
}

int TvlCustomDataController::GetActiveRecordIndex() const
{
    if (IsNewItemRowEditing())
        return GetNewItemRecordIndex();
    const int r = GetFocusedRecordIndex();
    return r < 0 ? vlEditingRecordIndexNone : r;
}

int TvlCustomDataController::GetRecordIndexToKeep() const
{
    if (FProvider->IsCursorMode() && FProvider->IsCursorFocusMode())
        return FProvider->GetFocusedRecordIndex();
    return GetFocusedRecordIndex();
}

// ---- selection

void TvlCustomDataController::SetMultiSelect(bool AValue)
{
    if (AValue == FMultiSelect)
        return;
    FMultiSelect = AValue;
    FFocusedSelected = true;
    {
        Update lock(this);
        // Switching off empties the list; switching on seeds it with the focused row, so a row
        // that was selected through the focus stays selected.
        if (!AValue)
            FDataControllerInfo->Selection()->Clear();
        else if (GetFocusedRowIndex() >= 0)
            ChangeRowSelection(GetFocusedRowIndex(), true);
    }
    if (FSummary->IsSelectedRecordsOnly())
        FDataControllerInfo->SummaryChanged(false);
}

void TvlCustomDataController::SetFocusedSelected(bool AValue)
{
    if (FMultiSelect || AValue == FFocusedSelected)
        return;
    FFocusedSelected = AValue;
    if (GetFocusedRowIndex() >= 0) {
        FPrevSelectedCount = 1;
        FPrevSelectedRow = GetFocusedRowIndex();
        Changed(TvlDataControllerChanges{dccSelection});
    }
}

int TvlCustomDataController::GetSelectedCount() const
{
    if (FMultiSelect)
        return FDataControllerInfo->Selection()->GetCount();
    return FFocusedSelected && GetFocusedRowIndex() >= 0 ? 1 : 0;
}

int TvlCustomDataController::GetSelectedRowIndex(int AIndex) const
{
    if (FMultiSelect) {
        const TvlDataSelection* sel = FDataControllerInfo->Selection();
        return AIndex >= 0 && AIndex < sel->GetCount() ? sel->GetItem(AIndex).RowIndex : -1;
    }
    return AIndex == 0 && FFocusedSelected ? GetFocusedRowIndex() : -1;
}

bool TvlCustomDataController::IsRowSelected(int ARowIndex) const
{
    if (FMultiSelect)
        return FDataControllerInfo->Selection()->IsRowSelected(ARowIndex);
    // The test against 0 keeps row -1 from matching a missing focus, which is -1 as well.
    return FFocusedSelected && ARowIndex >= 0 && ARowIndex == GetFocusedRowIndex();
}

void TvlCustomDataController::ChangeRowSelection(int ARowIndex, bool ASelect)
{
    if (!FMultiSelect)
        return;
    FDataControllerInfo->ChangeRowSelection(ARowIndex, ASelect);
    CheckChanges();
}

void TvlCustomDataController::ClearSelection()
{
    if (FDataControllerInfo->Selection()->GetCount() == 0)
        return;
    FDataControllerInfo->Selection()->Clear();
    FDataControllerInfo->CheckUpdate();
    CheckChanges();
}

void TvlCustomDataController::ClearSelectionAnchor() { FDataControllerInfo->Selection()->ClearAnchor(); }

int TvlCustomDataController::GetSelectionAnchorRowIndex() const
{
    return FDataControllerInfo->Selection()->AnchorRowIndex;
}

void TvlCustomDataController::SetSelectionAnchor(int ARowIndex)
{
    FDataControllerInfo->CheckRowIndex(ARowIndex);
    FDataControllerInfo->Selection()->AnchorRowIndex = ARowIndex;
}

void TvlCustomDataController::SelectRows(int AFromRowIndex, int AToRowIndex)
{
    if (!FMultiSelect)
        return;
    if (AFromRowIndex > AToRowIndex)
        std::swap(AFromRowIndex, AToRowIndex);
    Update lock(this);
    for (int row = AFromRowIndex; row <= AToRowIndex; ++row)
        FDataControllerInfo->ChangeRowSelection(row, true);
}

void TvlCustomDataController::SelectAll()
{
    // Without rows the range would be 0 to -1, which SelectRows() would swap and walk as -1 to 0.
    if (GetRowCount() > 0)
        SelectRows(0, GetRowCount() - 1);
}

void TvlCustomDataController::SelectFromAnchor(int ARowIndex, bool AKeepSelection)
{
    if (!IsSelectionAnchorExists())
        return;
    Update lock(this);
    // Read before clearing and written back afterwards, so successive ranges keep one origin: with
    // anchor 4, going to 6 and then to 2 leaves rows 2 to 4 selected if AKeepSelection is false.
    const int anchor = GetSelectionAnchorRowIndex();
    if (!AKeepSelection)
        FDataControllerInfo->Selection()->Clear();
    FDataControllerInfo->Selection()->AnchorRowIndex = anchor;
    SelectRows(anchor, ARowIndex);
}

void TvlCustomDataController::SyncSelectionWithFocus()
{
    const int focused = GetFocusedRowIndex();
    if (focused < 0) {
        ClearSelection();
        return;
    }
    // Anchor and target are the same row, which selects that row alone and gives the next range
    // its origin. In single selection SelectRows() returns at once and adds nothing.
    FDataControllerInfo->Selection()->AnchorRowIndex = focused;
    SelectFromAnchor(focused, false);
}

void TvlCustomDataController::SelectFocusedRowOnly()
{
    if (!FMultiSelect)
        return;
    Update lock(this);
    FDataControllerInfo->Selection()->Clear();
    if (GetFocusedRowIndex() >= 0)
        FDataControllerInfo->ChangeRowSelection(GetFocusedRowIndex(), true);
}

bool TvlCustomDataController::FocusSelectedRow(int ASelectedIndex)
{
    const int row = GetSelectedRowIndex(ASelectedIndex);
    if (row < 0)
        return false;
    ChangeFocusedRowIndex(row);
    return GetFocusedRowIndex() == row;
}

// ---- bookmark

void TvlCustomDataController::SaveBookmark()
{
    if (StoreBookmark())
        Changed(TvlDataControllerChanges{dccBookmark});
}

bool TvlCustomDataController::StoreBookmark()
{
    // Without a focused record -1 is stored. The result tells whether the stored index changed and
    // spares SaveBookmark() a needless notification.
    const int r = GetFocusedRecordIndex();
    const bool differs = r != FBookmarkRecordIndex;
    FBookmarkRecordIndex = r;
    return differs;
}

void TvlCustomDataController::ClearBookmark()
{
    if (!IsBookmarkAvailable())
        return;
    ResetBookmark();
    Changed(TvlDataControllerChanges{dccBookmark});
}

void TvlCustomDataController::GotoBookmark()
{
    if (IsBookmarkAvailable())
        GotoBookmarkRecord();
}

// The bookmark holds a record, so after sorting it still leads to the same data on whatever row
// that now has.
bool TvlCustomDataController::GotoBookmarkRecord() { return ChangeFocusedRecordIndex(FBookmarkRecordIndex); }

bool TvlCustomDataController::IsBookmarkRow(int ARowIndex) const
{
    return IsBookmarkAvailable() && ARowIndex >= 0 && ARowIndex < GetRowCount() &&
           GetRowInfo(ARowIndex).RecordIndex == FBookmarkRecordIndex;
}

bool TvlCustomDataController::IsBookmarkInvalidated(int ARecordIndex) const
{
    // Two cases void the bookmark: the record passed in is the bookmarked one, or the bookmarked
    // record has left the record list. Passing -1 leaves the second test alone to decide.
    return (ARecordIndex != -1 && ARecordIndex == FBookmarkRecordIndex) ||
           FDataControllerInfo->GetRecordListIndex(FBookmarkRecordIndex) < 0;
}

void TvlCustomDataController::CheckBookmarkValid(int ARecordIndex)
{
    if (IsBookmarkAvailable() && IsBookmarkInvalidated(ARecordIndex)) {
        ResetBookmark();
        FChanges.Include(dccBookmark);
    }
}
