// Records over the data controller's rows and the record view data that
// makes them on demand.
#include "platform/controls/Controls.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"

namespace {

constexpr uint16_t vkReturn = 13;
constexpr uint16_t vkAdd = 107;
constexpr uint16_t vkSubtract = 109;
constexpr uint16_t vkF2 = 113;
// Reported by Windows in place of the real key while an input method editor handles the keystroke.
constexpr uint16_t vkProcessKey = 229;

}  // namespace

// ---- records ----------------------------------------------------------------------------------

TvlCustomGridRecord::TvlCustomGridRecord(TvlCustomGridTableViewData* AViewData, const TvlRowInfo& ARecordInfo, int AIndex)
    : FRecordInfo(ARecordInfo), FViewData(AViewData), FIndex(AIndex)
{
}

TvlCustomGridRecord::~TvlCustomGridRecord() = default;

TvlCustomGridTableView* TvlCustomGridRecord::GridView() const { return FViewData->GridView(); }

TvlGridDataController* TvlCustomGridRecord::DataController() const { return FViewData->DataController(); }

TvlCustomGridController* TvlCustomGridRecord::Controller() const { return GridView()->Controller(); }

// The new-item record is no row of the data controller and has index -1, so its row info is filled
// in by hand instead of being fetched by FIndex.
void TvlCustomGridRecord::RefreshRecordInfo()
{
    if (IsNewItemRecord()) {
        FRecordInfo.Expanded = false;
        FRecordInfo.Level = 0;
        FRecordInfo.RecordIndex = DataController()->GetNewItemRecordIndex();
    } else {
        FRecordInfo = DataController()->GetRowInfo(FIndex);
    }
}

// The new-item record has index -1, so it counts as last just when there are no rows: -1 + 1 == 0.
bool TvlCustomGridRecord::IsLast() const { return FIndex + 1 == FViewData->RecordCount(); }

// Inside a view the parent is the nearest earlier record of a lower level. With levels 0, 1, 2, 2
// the record at index 3 skips index 2 and finds index 1. Records passed on the way are created if
// they did not exist yet.
TvlCustomGridRecord* TvlCustomGridRecord::GetParentRecord() const
{
    // A top-level record has its parent in the master view, if there is one. The cast gives null
    // both for no master and for a master that is not a table view.
    if (Level() == 0) {
        TvlCustomGridView* master = GridView()->MasterGridView();
        auto* masterView = dynamic_cast<TvlCustomGridTableView*>(master);
        if (masterView == nullptr)
            return nullptr;
        const int masterRecordIndex = GridView()->MasterRecordIndex();
        return masterView->ViewData()->GetRecordByRecordIndex(masterRecordIndex);
    }
    for (int i = FIndex - 1; i >= 0; --i) {
        TvlCustomGridRecord* record = FViewData->Records(i);
        if (record->Level() < Level())
            return record;
    }
    return nullptr;
}

// With multi-selection on, the new-item record never counts as selected, even while it has the
// focus.
bool TvlCustomGridRecord::GetSelected() const
{
    if (IsNewItemRecord())
        return DataController()->NewItemRowFocused() && !DataController()->MultiSelect();
    return DataController()->IsRowSelected(FIndex);
}

// A row is visible as long as it has a layout; the new-item record reports true without one.
bool TvlCustomGridRecord::GetVisible() const
{
    if (IsNewItemRecord())
        return true;
    return FViewInfo != nullptr;
}

void TvlCustomGridRecord::SetSelected(bool Value)
{
    // The new-item record's selection is its focus.
    if (IsNewItemRecord())
        DataController()->SetNewItemRowFocused(Value);
    else
        DataController()->ChangeRowSelection(FIndex, Value);
}

String TvlCustomGridRecord::GetDisplayText(int AIndex) const
{
    int itemIndex = AIndex;
    return DataController()->GetRowDisplayText(FRecordInfo, itemIndex);
}

int TvlCustomGridRecord::GetValueCount() const { return DataController()->GetItemCount(); }

Variant TvlCustomGridRecord::GetValue(int AIndex) const { return DataController()->GetRowValue(FRecordInfo, AIndex); }

// Writing addresses the record by its record index, while the getters above pass the whole row
// info.
void TvlCustomGridRecord::SetDisplayText(int AIndex, const String& Value)
{
    DataController()->SetDisplayText(RecordIndex(), AIndex, Value);
}

void TvlCustomGridRecord::SetValue(int AIndex, const Variant& Value) { DataController()->SetValue(RecordIndex(), AIndex, Value); }

// A key that was acted on is set to 0 so that the caller sees it as used up. A key that had no
// effect is left as it was.
void TvlCustomGridRecord::KeyDown(uint16_t& Key, TShiftState Shift)
{
    switch (Key) {
    case vkAdd:
        if (GetExpandable()) {
            Expand(false);
            Key = 0;
        }
        break;
    case vkSubtract:
        if (GetExpandable()) {
            Collapse(false);
            Key = 0;
        }
        break;
    case vkReturn:
    case vkF2:
    case vkProcessKey: {
        if (!GetHasCells())
            break;
        // Enter may come with Shift alone; the other two keys must come without any modifier.
        // Shift+Enter passes, while Shift+F2 and Ctrl+Enter do not.
        const bool plain = Shift.Empty() || (Key == vkReturn && Shift == TShiftState{ssShift});
        TvlCustomGridTableItem* item = GridView()->FocusedItem();
        if (!plain || item == nullptr)
            break;
        item->SetEditing(true);
        // Editing can be refused, so the state is read back before the key is taken. The input
        // method key is passed on even when editing has started, as its keystroke still has text
        // to deliver.
        if (item->Editing() && Key != vkProcessKey)
            Key = 0;
        break;
    }
    default:
        break;
    }
}

bool TvlCustomGridRecord::CanFocus() const { return GridView()->CanFocusRecord(const_cast<TvlCustomGridRecord*>(this)); }

bool TvlCustomGridRecord::CanFocusCells() const { return GridView()->OptionsSelection()->CellSelect(); }

// A record without a layout has nothing on screen to repaint, so no change is sent.
void TvlCustomGridRecord::Invalidate(TvlCustomGridTableItem* AItem)
{
    if (FViewInfo != nullptr)
        GridView()->Changed(std::make_unique<TvlGridRecordChange>(GridView(), AItem, FIndex, this));
}

void TvlCustomGridRecord::Collapse(bool ARecurse)
{
    if (GetExpandable())
        DoCollapse(ARecurse);
}

void TvlCustomGridRecord::Expand(bool ARecurse)
{
    if (GetExpandable())
        DoExpand(ARecurse);
}

// Works on this record alone, without recursion. Expand and Collapse test GetExpandable() again,
// so on a record that cannot expand this does nothing.
void TvlCustomGridRecord::SetExpanded(bool Value)
{
    if (Value == GetExpanded())
        return;
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

// Through the controller: the special rows of a view are focused records
// too, though they are no rows of the data controller.
bool TvlCustomGridRecord::Focused() const
{
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        return controller->GetFocusedRecord() == this;
    if (IsNewItemRecord())
        return DataController()->NewItemRowFocused();
    // The index test matters for records with index -1: without it they would match a focused row
    // index of -1, which means that no row is focused.
    return !DataController()->NewItemRowFocused() && DataController()->GetFocusedRowIndex() == FIndex && FIndex >= 0;
}

// The early return also protects the focus of other records: SetFocused(false) on a record that is
// not focused must not reach the code below, which would clear the focus from whichever record
// holds it.
void TvlCustomGridRecord::SetFocused(bool Value)
{
    if (Value == Focused())
        return;
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller())) {
        controller->SetFocusedRecord(Value ? this : nullptr);
    } else if (Value) {
        if (IsNewItemRecord())
            DataController()->SetNewItemRowFocused(true);
        else
            DataController()->ChangeFocusedRowIndex(FIndex);
    } else if (IsNewItemRecord()) {
        DataController()->SetNewItemRowFocused(false);
    } else {
        DataController()->ChangeFocusedRowIndex(-1);
    }
}

bool TvlCustomGridRecord::IsEditing() const { return FViewData->EditingRecord() == this; }

// Decided by identity, so it holds only once the view data has stored the record; during the
// record's own construction the answer is still false.
bool TvlCustomGridRecord::IsNewItemRecord() const { return FViewData->NewItemRecord() == this; }

bool TvlCustomGridRecord::HasValidRecordIndex() const
{
    return RecordIndex() >= 0 && RecordIndex() < DataController()->GetRecordCount();
}

// Tells whether the branch ALevel steps above this record ends here, judged by the level of the
// next record. For a level 2 record followed by one of level 1, ALevel 0 gives 1 < 2, true, and
// ALevel 1 gives 1 < 1, false.
bool TvlCustomGridRecord::IsParentRecordLast(int ALevel) const
{
    if (IsLast())
        return true;
    return FViewData->Records(FIndex + 1)->Level() < Level() - ALevel;
}

// Counts how many nested branches end at this record, from the innermost outwards, stopping at the
// first that goes on. A level 2 record gives 1 before a level 1 record, and 2 before a level 0
// record or at the end of the list.
int TvlCustomGridRecord::LastParentRecordCount() const
{
    int result = 0;
    for (int level = 0; level < Level() && IsParentRecordLast(level); ++level)
        ++result;
    return result;
}

// Scrolling goes through the focused record, so for a record without the focus this does nothing.
void TvlCustomGridRecord::MakeVisible()
{
    if (Focused())
        Controller()->MakeFocusedRecordVisible();
}

// ---- the record view data -------------------------------------------------------------------

TvlCustomGridTableViewData::TvlCustomGridTableViewData(TvlCustomGridView* AGridView) : TvlCustomGridViewData(AGridView) {}

// Records point back at this object, so they are freed here while it is still whole. The editing
// pointer does not own its record and is cleared first.
TvlCustomGridTableViewData::~TvlCustomGridTableViewData()
{
    FEditingRecord = nullptr;
    DestroyNewItemRecord();
    FRecords.clear();
}

// The cast is unchecked: this class must be constructed with a table view.
TvlCustomGridTableView* TvlCustomGridTableViewData::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridViewData::GridView());
}

TvlGridDataController* TvlCustomGridTableViewData::DataController() const { return GridView()->DataController(); }

// Kind 0 is a row, looked up by AIndex; kind 1 is the new-item record, for which AIndex is
// ignored. It reverses GetRecordKind and GetRecordIndex, so a kind and an index can stand for a
// record without holding a pointer to it.
TvlCustomGridRecord* TvlCustomGridTableViewData::GetRecordByKind(int AKind, int AIndex) const
{
    switch (AKind) {
    case 0:
        return GetRecordByIndex(AIndex);
    case 1:
        return FNewItemRecord.get();
    default:
        return nullptr;
    }
}

// Null gives kind 0, which together with the index -1 from GetRecordIndex leads back to null.
int TvlCustomGridTableViewData::GetRecordKind(const TvlCustomGridRecord* ARecord) const
{
    return ARecord != nullptr && ARecord == FNewItemRecord.get() ? 1 : 0;
}

int TvlCustomGridTableViewData::GetRecordIndex(const TvlCustomGridRecord* ARecord) const
{
    return ARecord != nullptr ? ARecord->Index() : -1;
}

void TvlCustomGridTableViewData::Collapse(bool ARecurse)
{
    GridView()->BeginUpdate();
    try {
        // Runs from the end so that rows removed below a collapsed record do not shift those still
        // to come. The count is tested again because a collapse may shorten the list past i, and
        // Records() throws for an index out of range.
        for (int i = RecordCount() - 1; i >= 0; --i)
            if (i < RecordCount())
                Records(i)->Collapse(ARecurse);
    } catch (...) {
        GridView()->EndUpdate();
        throw;
    }
    GridView()->EndUpdate();
}

// Goes top down, unlike Collapse, so rows that a record adds below itself still lie ahead of the
// loop.
void TvlCustomGridTableViewData::Expand(bool ARecurse)
{
    GridView()->BeginUpdate();
    try {
        // Expanding adds rows: the count is read again on every step.
        for (int i = 0; i < RecordCount(); ++i)
            Records(i)->Expand(ARecurse);
    } catch (...) {
        GridView()->EndUpdate();
        throw;
    }
    GridView()->EndUpdate();
}

// Throws away the records and starts again with ARecordCount empty slots, which Records() fills on
// demand. Pointers to the old records, from the editing state and the layouts, must be dropped
// before the records are freed.
void TvlCustomGridTableViewData::Refresh(int ARecordCount)
{
    FEditingRecord = nullptr;
    releaseRecordsOnScreen();
    if (HasNewItemRecord()) {
        DestroyNewItemRecord();
        CreateNewItemRecord();
    }
    // Clearing first is needed: resizing alone from 5 to 8 would keep the first five records with
    // their old row info.
    FRecords.clear();
    FRecords.resize(size_t(std::max(ARecordCount, 0)));
    // Must follow the resize, since the lookup may create the editing record in one of the new
    // slots.
    AssignEditingRecord();
    GridView()->PostSizeChange(false, false);
}

// Keeps the record objects, and so the pointers to them, and reads their row info again. Empty
// slots need nothing, as they fetch theirs on creation. The number of slots is left alone; a
// changed row count needs Refresh.
void TvlCustomGridTableViewData::RefreshRecords()
{
    if (FNewItemRecord != nullptr)
        FNewItemRecord->RefreshRecordInfo();
    for (auto& record : FRecords)
        if (record != nullptr)
            record->RefreshRecordInfo();
    AssignEditingRecord();
}

// Creates the record on first use with the class chosen for its row info, then returns the same
// object until the slots are cleared. The list keeps ownership. An index out of range throws;
// GetRecordByIndex returns null instead.
TvlCustomGridRecord* TvlCustomGridTableViewData::Records(int AIndex) const
{
    auto& slot = FRecords.at(size_t(AIndex));
    if (slot == nullptr) {
        const TvlRowInfo info = DataController()->GetRowInfo(AIndex);
        slot = GetRecordClass(info)(const_cast<TvlCustomGridTableViewData*>(this), info, AIndex);
    }
    return slot.get();
}

TvlCustomGridRecord* TvlCustomGridTableViewData::GetRecordByIndex(int AIndex) const
{
    return IsRecordIndexValid(AIndex) ? Records(AIndex) : nullptr;
}

TvlCustomGridRecord* TvlCustomGridTableViewData::GetRecordByRecordIndex(int ARecordIndex) const
{
    TvlGridDataController* controller = DataController();
    // Tested before the range check, so the new-item record is found whatever its record index is.
    // Its pointer is tested too, because a view may ask for such a record without having a class
    // for it.
    if (HasNewItemRecord() && FNewItemRecord != nullptr && ARecordIndex == controller->GetNewItemRecordIndex())
        return FNewItemRecord.get();
    if (ARecordIndex < 0 || ARecordIndex >= controller->GetRecordCount())
        return nullptr;
    // While rows are rebuilt the row index cannot be asked: the records made
    // so far are searched instead.
    if (GridView()->IsUpdateLocked() || !controller->IsRowInfoValid()) {
        // Other kinds of record carry a record index as well, hence the IsData() test. A miss here
        // is final only if the row info is invalid; under a mere update lock the normal lookup
        // below still runs.
        for (const auto& record : FRecords)
            if (record != nullptr && record->IsData() && record->RecordIndex() == ARecordIndex)
                return record.get();
        if (!controller->IsRowInfoValid())
            return nullptr;
    }
    const int rowIndex = controller->GetRowIndexByRecordIndex(ARecordIndex, false);
    return GetRecordByIndex(rowIndex);
}

int TvlCustomGridTableViewData::CreatedRecordCount() const
{
    int result = 0;
    for (const auto& record : FRecords)
        if (record != nullptr)
            ++result;
    return result;
}

// Takes the editing state from the data controller, so it has to run again whenever records are
// rebuilt or their row info changes. Null when nothing is edited or the record has no row.
void TvlCustomGridTableViewData::AssignEditingRecord()
{
    TvlGridDataController* controller = DataController();
    FEditingRecord = controller->IsEditing() ? GetRecordByRecordIndex(controller->GetEditingRecordIndex()) : nullptr;
}

// Brings the new-item record in line with the view's setting. Only removal has to release the
// screen first, as creating a record leaves existing pointers valid.
void TvlCustomGridTableViewData::CheckNewItemRecord()
{
    if (HasNewItemRecord()) {
        if (FNewItemRecord == nullptr)
            CreateNewItemRecord();
    } else if (FNewItemRecord != nullptr) {
        releaseRecordsOnScreen();
        DestroyNewItemRecord();
    }
}

// Call this before freeing records, not after: the controller and the layouts may still refer to
// them.
void TvlCustomGridTableViewData::releaseRecordsOnScreen()
{
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller()))
        controller->RecordsRebuilding();
    // The layouts of the records on screen point at their records: they go
    // first, so that no layout is painted or freed over a freed record
    // before the view is laid out again.
    GridView()->dropRecordLayouts();
}

void TvlCustomGridTableViewData::CreateNewItemRecord()
{
    TvlCustomGridRecordClass recordClass = GetNewItemRecordClass();
    if (recordClass == nullptr)
        return;
    FNewItemRecord = recordClass(this, TvlRowInfo{}, -1);
    // Has to come after the assignment. Until the record is stored, IsNewItemRecord() is false and
    // the refresh would ask the controller for row -1.
    FNewItemRecord->RefreshRecordInfo();
}

void TvlCustomGridTableViewData::DestroyNewItemRecord()
{
    // The editing pointer would otherwise be left pointing at the freed record.
    if (FEditingRecord == FNewItemRecord.get())
        FEditingRecord = nullptr;
    FNewItemRecord.reset();
}

// On false AText is left untouched. With AUseDateRanges the value source test is skipped and a
// date is first replaced by the value of its range, so the text describes the range, not the exact
// date.
bool TvlCustomGridTableViewData::GetDisplayText(int ARecordIndex, int AItemIndex, TvlGridDateValuePurpose APurpose,
                                                bool AUseDateRanges, String& AText) const
{
    TvlCustomGridTableView* view = GridView();
    if (AItemIndex < 0 || AItemIndex >= view->ItemCount())
        return false;
    TvlCustomGridTableItem* item = view->Items(AItemIndex);
    TvlCustomEditProperties* properties = item->GetPropertiesForRecordIndex(ARecordIndex);
    if (properties == nullptr)
        return false;
    if (!AUseDateRanges && properties->GetEditValueSource(false) != 0)
        return false;
    Variant value = DataController()->GetValue(ARecordIndex, AItemIndex);
    if (AUseDateRanges)
        value = TransformValue(item, value, APurpose);
    AText = properties->GetDisplayText(value, true);
    return true;
}

int TvlCustomGridTableViewData::CompareValues(TvlCustomDataField* AField, const Variant& AValue1,
                                              TvlGridDateValuePurpose APurpose, const Variant& AValue2) const
{
    TvlCustomGridTableView* view = GridView();
    // The field's index doubles as the item's index in the view; a field without a matching item
    // is compared by its raw values.
    TvlCustomGridTableItem* item =
        AField != nullptr && AField->Index() >= 0 && AField->Index() < view->ItemCount() ? view->Items(AField->Index()) : nullptr;
    if (item == nullptr)
        return VarCompare(AValue1, AValue2);
    // Both sides are transformed alike, so dates of one range meet as the same value. For
    // filtering, 5 March 09:00 and 5 March 17:30 both become 5 March and compare equal.
    return VarCompare(TransformValue(item, AValue1, APurpose), TransformValue(item, AValue2, APurpose));
}

namespace {
// A date as the item's grouping ranges look at it: without its time unless
// they need it.
TDateTime reducedDate(TvlCustomGridTableItem* AItem, const Variant& AValue)
{
    const TDateTime value = AValue.AsDateTime();
    return AItem->GroupingDateRanges()->NeedTime() ? value : DatePartOf(value);
}
}  // namespace

bool TvlCustomGridTableViewData::GetGroupDisplayText(int ARecordIndex, int AItemIndex, String& AText,
                                                     TvlGridDateValuePurpose APurpose) const
{
    AText.clear();
    TvlCustomGridTableView* view = GridView();
    if (APurpose == dvpGrouping && AItemIndex >= 0 && AItemIndex < view->ItemCount()) {
        TvlCustomGridTableItem* item = view->Items(AItemIndex);
        const Variant value = DataController()->GetValue(ARecordIndex, AItemIndex);
        if (HasDateRanges(item, dvpGrouping) && !VarIsNull(value) && VarIsDate(value))
            if (TvlCustomGridDateRange* range = item->GroupingDateRanges()->Find(reducedDate(item, value)))
                AText = range->GetDisplayText(reducedDate(item, value));
    }
    // An empty text means that no range matched, the value was no date, or the range had no
    // caption; the item's own display text is used then.
    if (!AText.isEmpty())
        return true;
    return GetDisplayText(ARecordIndex, AItemIndex, APurpose, true, AText);
}

Variant TvlCustomGridTableViewData::TransformValue(TvlCustomGridTableItem* AItem, const Variant& AValue,
                                                  TvlGridDateValuePurpose APurpose) const
{
    if (VarIsNull(AValue) || !VarIsDate(AValue))
        return AValue;
    // This test must stay ahead of reducedDate, which uses AItem without a null check.
    if (APurpose == dvpFiltering || AItem == nullptr)
        return VarFromDateTime(DatePartOf(AValue.AsDateTime()));
    const TDateTime date = reducedDate(AItem, AValue);
    TvlCustomGridDateRange* range = AItem->GroupingDateRanges()->Find(date);
    if (range == nullptr)
        return VarFromDateTime(date);
    // A range can order its groups by another value than the one that identifies them, hence the
    // two getters.
    return APurpose == dvpGrouping ? range->GetValue(date) : range->GetSortingValue(date);
}

bool TvlCustomGridTableViewData::HasDateRanges(TvlCustomGridTableItem* AItem, TvlGridDateValuePurpose APurpose) const
{
    if (AItem == nullptr)
        return false;
    switch (APurpose) {
    case dvpFiltering:
        return AItem->CanIgnoreTimeForFiltering();
    case dvpGrouping:
        return AItem->UseGroupingDateRanges(false);
    case dvpSorting:
        // Sorting has no ranges of its own; NeedsDateCompare therefore asks about grouping even
        // when the purpose is sorting.
        return false;
    }
    return false;
}

bool TvlCustomGridTableViewData::NeedsDateCompare(TvlCustomDataField* AField, TvlGridDateValuePurpose APurpose) const
{
    TvlCustomGridTableView* view = GridView();
    if (AField == nullptr || AField->Index() < 0 || AField->Index() >= view->ItemCount() || APurpose == dvpFiltering)
        return false;
    TvlCustomGridTableItem* item = view->Items(AField->Index());
    if (!HasDateRanges(item, dvpGrouping))
        return false;
    if (APurpose == dvpGrouping)
        return true;
    // Sorting inside the deepest group keeps the plain dates, unless the
    // ranges order by time.
    const int groupIndex = item->GroupIndex();
    // With three grouping items, group indexes 0 and 1 pass (below 2) and index 2 does not. An
    // ungrouped item has a negative index and also depends on the time test below.
    const bool groupedAboveLast = groupIndex >= 0 && groupIndex < view->GetGroupingItemCount() - 1;
    return groupedAboveLast || item->GroupingDateRanges()->NeedSortingByTime();
}

TvlFilterCriteriaItem* TvlCustomGridTableViewData::AddItemFilterCondition(TvlFilterCriteriaItemList* AGroup,
                                                                          TvlCustomGridTableItem* AItem, bool AReplaceExisting,
                                                                          const String& ADisplayText, const Variant& AValue,
                                                                          TvlFilterOperatorKind AOperator)
{
    String text = ADisplayText;
    // Null and array values get no text of their own here; the event handler below may still
    // supply one, or replace the text given.
    if (text.isEmpty() && !VarIsNull(AValue) && !VarIsArray(AValue))
        text = VarToStr(AValue);
    if (AItem->OnGetFilterDisplayText())
        AItem->OnGetFilterDisplayText()(AItem, AValue, text);
    TvlDataFilterCriteria* filter = DataController()->Filter();
    // Removing the old condition and adding the new one form a single update. The handler has
    // already run, so an exception from it leaves the filter unchanged.
    filter->BeginUpdate();
    TvlFilterCriteriaItem* result = nullptr;
    try {
        if (AReplaceExisting)
            filter->RemoveItemByItemLink(AItem);
        result = filter->AddItem(AGroup, AItem, AOperator, AValue, text);
    } catch (...) {
        filter->EndUpdate();
        throw;
    }
    filter->EndUpdate();
    return result;
}
