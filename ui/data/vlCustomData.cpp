// The data controller itself: its making and links, the state of its owner,
// its modes, records and values, items and fields, rows, and the sorting and
// filtering of its records. The other concerns of the unit are in the
// vlCustomData*.cpp files beside this one.
#include "ui/data/vlCustomData.h"

#include <QCollator>
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "ui/data/vlCustomDataPrivate.h"
#include "ui/data/vlDataConsts.h"
#include "ui/data/vlDataUtils.h"

using namespace vlCustomDataPrivate;
using namespace vlDataConsts;

// ============================================================ the controller

TvlCustomDataController::TvlCustomDataController(IvlDataControllerOwner* AOwner) : FOwner(AOwner)
{
    // The parts are made here because most of them take the controller as owner, and a constructor
    // can only make the default classes: a descendant's choice is not reachable yet and is applied
    // in AfterConstruction.
    FDataStorage = std::make_unique<TvlDataStorage>();
    FGroups = std::make_unique<TvlDataControllerGroups>(this);
    FFields = std::make_unique<TvlCustomDataFieldList>(this);
    FFilters = std::make_unique<TvlDataFilterList>();
    FFilter = std::make_unique<TvlDataFilterCriteria>(this);
    FSearch = std::make_unique<TvlDataControllerSearch>(this);
    FSummary = std::make_unique<TvlDataSummary>(this);
    FProvider = std::make_unique<TvlCustomDataProvider>(this);
    FDataControllerInfo = std::make_unique<TvlCustomDataControllerInfo>(this);
    FNotifier = std::make_unique<TvlDataControllerNotifier>(this);
    // When the storage drops its internal records, the negative indexes cached here and in the
    // provider point at nothing, so both caches are zeroed through this callback.
    FDataStorage->OnInternalRecordsCleared = TNotifyEvent::FromFunction([this](TObject*) { ResetInternalRecords(); });
    // CanUseStorage asks FProvider, so this line has to stay after the provider is made.
    FDataStorage->SetWithRecordIds(UseRecordID() && CanUseStorage());
}

// The class getters return the address of a factory function, so comparing addresses tells whether
// a descendant overrides one. If the address is the default, the object from the constructor is
// kept; otherwise a new object takes its place. An override that returned the default factory
// would therefore have no effect.
void TvlCustomDataController::AfterConstruction()
{
    // Only what a descendant names differently is made again; nothing has
    // used these objects yet.
    if (GetFilterCriteriaClass() != &vlDataCreate<TvlDataFilterCriteria, TvlDataFilterCriteria, TvlCustomDataController*>)
        FFilter = GetFilterCriteriaClass()(this);
    if (GetSearchClass() != &vlDataCreate<TvlDataControllerSearch, TvlDataControllerSearch, TvlCustomDataController*>)
        FSearch = GetSearchClass()(this);
    if (GetSummaryClass() != &vlDataCreate<TvlDataSummary, TvlDataSummary, TvlCustomDataController*>)
        FSummary = GetSummaryClass()(this);
    if (GetDataProviderClass() != &vlDataCreate<TvlCustomDataProvider, TvlCustomDataProvider, TvlCustomDataController*>)
        FProvider = GetDataProviderClass()(this);
    // The selection is held by FDataControllerInfo and not by the controller, so the replacement
    // is handed over to it.
    if (GetDataSelectionClass() != &vlDataCreate<TvlDataSelection, TvlDataSelection, TvlCustomDataController*>)
        FDataControllerInfo->SetSelection(GetDataSelectionClass()(this));
}

// Returns a factory function rather than an object. AfterConstruction compares this address with
// the default one, so a descendant with its own provider has to return a different instantiation.
TvlDataProviderClass TvlCustomDataController::GetDataProviderClass() const
{
    return &vlDataCreate<TvlCustomDataProvider, TvlCustomDataProvider, TvlCustomDataController*>;
}

// AddField and AddInternalField call this for each new field, so unlike the other class getters it
// needs no second look in AfterConstruction.
TvlDataFieldClass TvlCustomDataController::GetFieldClass() const
{
    return &vlDataCreate<TvlCustomDataField, TvlCustomDataField, TvlCustomDataFieldList*>;
}

TvlDataFilterCriteriaClass TvlCustomDataController::GetFilterCriteriaClass() const
{
    return &vlDataCreate<TvlDataFilterCriteria, TvlDataFilterCriteria, TvlCustomDataController*>;
}

TvlDataControllerSearchClass TvlCustomDataController::GetSearchClass() const
{
    return &vlDataCreate<TvlDataControllerSearch, TvlDataControllerSearch, TvlCustomDataController*>;
}

TvlDataSummaryClass TvlCustomDataController::GetSummaryClass() const
{
    return &vlDataCreate<TvlDataSummary, TvlDataSummary, TvlCustomDataController*>;
}

TvlDataRelationClass TvlCustomDataController::GetRelationClass() const
{
    return &vlDataCreate<TvlCustomDataRelation, TvlCustomDataRelation, TvlCustomDataRelationList*, TObject*>;
}

TvlDataSelectionClass TvlCustomDataController::GetDataSelectionClass() const
{
    return &vlDataCreate<TvlDataSelection, TvlDataSelection, TvlCustomDataController*>;
}

bool TvlCustomDataController::LocateInGridMode(const String& AText, bool AForward, bool ANext)
{
    (void)AText;
    (void)AForward;
    (void)ANext;
    return false;
}

// The order matters. The flag goes up first, so IsDestroying answers true and neither FieldRemoved
// nor ResetIncrementalFilter starts work on rows that are going away. Objects that refer to fields
// are released before the fields, and the storage after the groups and the fields.
TvlCustomDataController::~TvlCustomDataController()
{
    FDestroying = true;
    detachFromMaster();
    FNotifier.reset();
    FRelations.reset();
    // Both callbacks are cut before anything is emptied; otherwise clearing the selection or the
    // storage could call back into a controller that is already half taken down.
    FDataControllerInfo->Selection()->OnChanged = nullptr;
    FDataStorage->OnInternalRecordsCleared = nullptr;
    FSummary.reset();
    FFilters->Clear();
    FFilter.reset();
    FFilters.reset();
    FDataStorage->ClearAll(false);
    // The relations, summary and filters are null by now, which is why FieldRemoved tests each of
    // them before use.
    FFields->Clear();
    FDataControllerInfo.reset();
    FGroups.reset();
    FFields.reset();
    FDataStorage.reset();
    FProvider.reset();
    FSearch.reset();
    FDataChangedListeners.clear();
    // The links are not deleted here, as they are held elsewhere too; a null Ref tells their
    // holders that the controller is gone.
    for (TvlDataListenerLink* link : FListenerLinks)
        link->Ref = nullptr;
    FListenerLinks.clear();
}

// Copies the settings: options, filter, summary and event handlers. Records, fields and the data
// source stay as they are. A source of another type is left to TPersistent::Assign.
void TvlCustomDataController::Assign(const TPersistent* Source)
{
    const auto* other = dynamic_cast<const TvlCustomDataController*>(Source);
    if (other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetOptions(other->FOptions);
    FFilter->Assign(other->FFilter.get(), true);
    FSummary->Assign(other->FSummary.get());
    OnAfterCancel = other->OnAfterCancel;
    OnAfterDelete = other->OnAfterDelete;
    OnAfterInsert = other->OnAfterInsert;
    OnAfterPost = other->OnAfterPost;
    OnBeforeCancel = other->OnBeforeCancel;
    OnBeforeDelete = other->OnBeforeDelete;
    OnBeforeInsert = other->OnBeforeInsert;
    OnBeforePost = other->OnBeforePost;
    // This handler goes through its setter, unlike the others, because a new one changes which
    // records pass and the filter has to hear of it.
    SetOnFilterRecord(other->FOnFilterRecord);
    OnNewRecord = other->OnNewRecord;
    OnCompare = other->OnCompare;
    OnDataChanged = other->OnDataChanged;
    OnDetailCollapsing = other->OnDetailCollapsing;
    OnDetailCollapsed = other->OnDetailCollapsed;
    OnDetailExpanding = other->OnDetailExpanding;
    OnDetailExpanded = other->OnDetailExpanded;
    OnGroupingChanged = other->OnGroupingChanged;
    OnRecordChanged = other->OnRecordChanged;
    OnSortingChanged = other->OnSortingChanged;
}

void TvlCustomDataController::SetFilter(const TvlDataFilterCriteria* Value) { FFilter->Assign(Value, false); }

void TvlCustomDataController::SetSummary(const TvlDataSummary* Value) { FSummary->Assign(Value); }

// Options decide how records are compared, so a real change rebuilds the rows; setting the same
// options again costs nothing.
void TvlCustomDataController::SetOptions(TvlDataControllerOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    // CompareStrings sets the collator's case sensitivity only when it makes it. Kept across a
    // change of dcoCaseInsensitive, the old collator would go on sorting by the old rule.
    FCollator.reset();
    RefreshRows();
}

// The handler counts as part of the filter: DoFilterRecord asks it about a record, so replacing it
// is reported as a change of the criteria.
void TvlCustomDataController::SetOnFilterRecord(const TvlDataFilterRecordEvent& Value)
{
    if (Value == FOnFilterRecord)
        return;
    FOnFilterRecord = Value;
    FFilter->Changed();
}

// ---- state of the owner

bool TvlCustomDataController::IsLoading() const
{
    return FOwner != nullptr && FOwner->GetDataOwnerState().Contains(csLoading);
}

bool TvlCustomDataController::IsReading() const
{
    return FOwner != nullptr && FOwner->GetDataOwnerState().Contains(csReading);
}

bool TvlCustomDataController::IsDestroying() const
{
    // Either side can be the first to go: the controller's own flag covers its destructor, the
    // owner's state covers the time before that.
    return FDestroying || (FOwner != nullptr && FOwner->GetDataOwnerState().Contains(csDestroying));
}

// ---- modes

bool TvlCustomDataController::IsProviderMode() const { return FProvider && FProvider->CustomDataSource() != nullptr; }

bool TvlCustomDataController::IsGridMode() const { return FProvider->IsGridMode(); }

bool TvlCustomDataController::IsDataFrozen() const { return FProvider->IsDataFrozen(); }

// With a custom data source the values live in that source, so the storage is ruled out whatever
// the provider answers.
bool TvlCustomDataController::CanUseStorage() const { return FProvider->CanUseStorage() && !IsProviderMode(); }

bool TvlCustomDataController::IsRecordIDSupported() const { return IsProviderMode() && FProvider->IsRecordIdSupported(); }

bool TvlCustomDataController::IsImmediatePost() const
{
    return FOptions.Contains(dcoImmediatePost) || FProvider->IsImmediatePost();
}

bool TvlCustomDataController::IsStructureChangedInGridMode() const { return IsGridMode() && FStructureChanged; }

TvlUserDataSource* TvlCustomDataController::GetCustomDataSource() const { return FProvider->CustomDataSource(); }

// The provider is switched first, so that CustomDataSourceChanged already sees the new mode
// through IsProviderMode.
void TvlCustomDataController::SetCustomDataSource(TvlUserDataSource* Value)
{
    if (Value == GetCustomDataSource())
        return;
    FProvider->SetCustomDataSource(Value);
    CustomDataSourceChanged();
}

// ---- index checks

void TvlCustomDataController::CheckRecordIndex(int ARecordIndex) const
{
    // Asking for the new item record creates it when there is none yet, so even this check can add
    // an internal record to the storage.
    const int newItem = GetNewItemRecordIndex();
    // Three kinds of index pass: an ordinary record, the new item record and the provider's saved
    // record. With 3 records, 0 to 2 pass and 3 raises. The saved index is 0 when there is none,
    // so it is compared only for negative values; otherwise index 0 would pass in an empty
    // controller.
    if ((ARecordIndex >= 0 && ARecordIndex < GetRecordCount()) || ARecordIndex == newItem ||
        (ARecordIndex < 0 && ARecordIndex == FProvider->SavedRecordIndex()))
        return;
    raiseError(vlSDataRecordIndexError);
}

void TvlCustomDataController::CheckItemIndex(int AItemIndex) const
{
    if (AItemIndex < 0 || AItemIndex >= GetItemCount())
        raiseError(vlSDataItemIndexError);
}

// The record is made on first use and its index kept. Zero stands for "not made yet", which works
// because internal records have negative indexes.
int TvlCustomDataController::GetNewItemRecordIndex() const
{
    if (FNewItemRecordIndex == 0)
        FNewItemRecordIndex = FDataStorage->NewInternalRecord();
    return FNewItemRecordIndex;
}

void TvlCustomDataController::ResetInternalRecords()
{
    // The storage may call this when there is no provider, hence the test.
    if (FProvider)
        FProvider->FSavedRecordIndex = 0;
    FNewItemRecordIndex = 0;
}

// ---- records and values

int TvlCustomDataController::GetRecordCount() const { return FDataStorage->RecordCount(); }

bool TvlCustomDataController::ExecuteAction(TBasicAction*) { return false; }
bool TvlCustomDataController::UpdateAction(TBasicAction*) { return false; }

// There are three routes. Smart load and the provider do their own reporting or leave it to the
// data source; only a record added straight to the storage is announced here.
int TvlCustomDataController::AppendRecord()
{
    if (IsSmartLoad())
        return AppendInSmartLoad();
    if (IsProviderMode())
        return FProvider->AppendRecord();
    const int r = FDataStorage->AddRecord();
    NotifyDataChanged(dckRecordAdded, -1, -1);
    return r;
}

int TvlCustomDataController::InsertRecord(int ARecordIndex)
{
    // The record count itself is a valid position and means appending: with 3 records, 0 to 3 are
    // accepted.
    if (ARecordIndex < 0 || ARecordIndex > GetRecordCount())
        raiseError(vlSDataRecordIndexError);
    // Smart load ignores the position: the record goes to the end, and the returned index says
    // where it really is.
    if (IsSmartLoad())
        return AppendInSmartLoad();
    if (IsProviderMode())
        return FProvider->InsertRecord(ARecordIndex);
    FDataStorage->InsertRecordAt(ARecordIndex);
    // Details are tied to record indexes, and those from ARecordIndex on have just moved up by
    // one, so this comes after the insertion and before anyone is notified.
    CorrectDetailsAfterInsert(ARecordIndex);
    NotifyDataChanged(dckRecordAdded, -1, -1);
    return ARecordIndex;
}

int TvlCustomDataController::AppendInSmartLoad()
{
    // The previous value is put back rather than false, so a nested call does not end the smart
    // load of the outer one. Finally restores it when an exception leaves the method as well.
    const bool was = FInSmartLoad;
    FInSmartLoad = true;
    Finally restore{[this, was] { FInSmartLoad = was; }};
    if (IsProviderMode())
        return AppendRecordFromReader(nullptr);
    // Outside provider mode the provider supplies a reader, from which AppendRecordFromReader
    // fills the new storage record.
    const std::unique_ptr<TvlValueDefReader> reader = FProvider->CreateValueDefReader();
    const int r = AppendRecordFromReader(reader.get());
    NotifyDataChanged(dckRecordAdded, -1, -1);
    return r;
}

// A null reader leaves the new record unfilled. The method tells only the provider about the
// record; sending the data change notification is up to the caller, as AppendInSmartLoad does.
int TvlCustomDataController::AppendRecordFromReader(TvlValueDefReader* AReader)
{
    // The data source makes the handle of a record it appends; no reader
    // carries one.
    if (IsProviderMode())
        return FProvider->AppendRecord();
    const int r = FDataStorage->AddRecord();
    if (AReader != nullptr)
        FDataStorage->FillRecord(r, AReader);
    RecordAdded(r);
    return r;
}

// The smart load branch of DeleteRecord: it skips the corrections of editing, selection and
// bookmark that the ordinary route makes.
void TvlCustomDataController::DoDeleteRecord(int ARecordIndex)
{
    if (IsProviderMode())
        FProvider->DeleteRecord(ARecordIndex);
    // In smart load the storage is not reloaded after a change of the data
    // source: the record goes here.
    // The rows must not keep a record that is gone.
    if (ARecordIndex >= 0 && ARecordIndex < GetRecordCount()) {
        FDataStorage->RemoveRecord(ARecordIndex);
        NotifyDataChanged(dckRecordDeleted, -1, -1);
    }
}

void TvlCustomDataController::DeleteRecord(int ARecordIndex)
{
    CheckRecordIndex(ARecordIndex);
    // Being set up for smart load is not enough; this shortcut is taken only while a smart load
    // operation is running, which FInSmartLoad marks.
    if (IsSmartLoad() && FInSmartLoad) {
        DoDeleteRecord(ARecordIndex);
        return;
    }
    // This has to happen before the record goes: afterwards the editing index would name the next
    // record, and a later post would write the edited values there.
    if (ARecordIndex == FProvider->EditingRecordIndex()) {
        // Deleting the edited record ends the edit without posting.
        FProvider->FEditingRecordIndex = FProvider->FEditingRecordIndex1 = FProvider->FEditingRecordIndex2 =
            vlEditingRecordIndexNone;
        FProvider->FInserting = false;
        FProvider->ResetChanging();
        FProvider->ResetModified();
        FProvider->ClearSavedRecord();
    }
    // The data source removes the record itself, so the corrections below are made only for
    // records that live in the storage.
    if (IsProviderMode() && ARecordIndex >= 0) {
        FProvider->DeleteRecord(ARecordIndex);
        return;
    }
    // Negative indexes are internal records, which appear in no row, so no notification follows.
    // If it was the new item record, its cached index is zeroed and GetNewItemRecordIndex makes
    // another when next asked.
    if (ARecordIndex < 0) {
        FDataStorage->RemoveInternalRecord(ARecordIndex);
        if (ARecordIndex == FNewItemRecordIndex)
            FNewItemRecordIndex = 0;
        return;
    }
    // The storage goes first, then everything that remembers record indexes is corrected, and the
    // notification comes last so that listeners find a consistent state.
    FDataStorage->RemoveRecord(ARecordIndex);
    CorrectAfterDelete(ARecordIndex);
    FDataControllerInfo->CheckSelectedRecords();
    CheckBookmarkValid(ARecordIndex);
    NotifyDataChanged(dckRecordDeleted, -1, -1);
}

// Ignored in grid mode. A negative count is taken as 0, and an unchanged count does nothing at
// all.
void TvlCustomDataController::SetRecordCount(int ACount)
{
    if (IsGridMode())
        return;
    ACount = std::max(ACount, 0);
    const int old = GetRecordCount();
    if (ACount == old)
        return;
    if (IsProviderMode()) {
        FProvider->SetRecordCount(ACount);
        return;
    }
    FDataStorage->ResizeRecords(ACount);
    releaseUnreferencedDetails();
    FDataControllerInfo->CheckSelectedRecords();
    // Here and in the next call, -1 means that no single record was deleted, so only the new
    // record count matters.
    CheckBookmarkValid(-1);
    CheckEditingAfterDelete(-1);
    // One notification covers the whole change: going from 10 records to 7 is reported as a
    // deletion, from 7 to 10 as an addition.
    NotifyDataChanged(ACount < old ? dckRecordDeleted : dckRecordAdded, -1, -1);
}

// Ends an edit whose index no longer names the same record. While record 5 is edited, deleting 3
// shifts it and deleting 5 removes it, so both reset the edit; deleting 7 leaves it alone. With -1
// only an index beyond the record count counts. Edits of internal records, which are negative, are
// not touched.
void TvlCustomDataController::CheckEditingAfterDelete(int ARecordIndex)
{
    const int e = FProvider->EditingRecordIndex();
    if (e == vlEditingRecordIndexNone || e < 0)
        return;
    if ((ARecordIndex >= 0 && e >= ARecordIndex) || e >= GetRecordCount())
        FProvider->ResetEditing();
}

TvlCustomDataField* TvlCustomDataController::GetItemField(int AItemIndex) const { return FFields->GetItem(AItemIndex); }

Variant TvlCustomDataController::GetValue(int ARecordIndex, int AItemIndex) const
{
    CheckRecordIndex(ARecordIndex);
    CheckItemIndex(AItemIndex);
    Variant v;
    GetInternalValue(ARecordIndex, GetItemField(AItemIndex), v);
    return v;
}

// In grid mode the call returns before the index checks, so it neither writes nor raises.
void TvlCustomDataController::SetValue(int ARecordIndex, int AItemIndex, const Variant& AValue)
{
    if (IsGridMode())
        return;
    CheckRecordIndex(ARecordIndex);
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = GetItemField(AItemIndex);
    // Internal records have no counterpart in the data source, so negative indexes go to the
    // storage even in provider mode. A field without a value definition stores nothing there, yet
    // the notification below is still sent.
    if (IsProviderMode() && ARecordIndex >= 0)
        FProvider->SetValue(ARecordIndex, field, AValue);
    else if (TvlValueDef* def = field->GetValueDef())
        FDataStorage->PutValue(ARecordIndex, def, AValue);
    NotifyDataChanged(dckItem, AItemIndex, ARecordIndex);
}

String TvlCustomDataController::GetDisplayText(int ARecordIndex, int AItemIndex) const
{
    CheckRecordIndex(ARecordIndex);
    CheckItemIndex(AItemIndex);
    String text;
    GetInternalDisplayText(ARecordIndex, GetItemField(AItemIndex), text);
    return text;
}

// Takes the same route as SetValue but writes only the text; the value of the cell is not derived
// from it here.
void TvlCustomDataController::SetDisplayText(int ARecordIndex, int AItemIndex, const String& AText)
{
    if (IsGridMode())
        return;
    CheckRecordIndex(ARecordIndex);
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = GetItemField(AItemIndex);
    if (IsProviderMode() && ARecordIndex >= 0)
        FProvider->SetDisplayText(ARecordIndex, field, AText);
    else if (TvlValueDef* def = field->GetValueDef())
        FDataStorage->PutText(ARecordIndex, def, AText);
    NotifyDataChanged(dckItem, AItemIndex, ARecordIndex);
}

// Stricter than CheckRecordIndex: internal records have no id, so a negative index raises. Ids
// kept in the storage win over those of the provider, and Null means that neither has any.
Variant TvlCustomDataController::GetRecordId(int ARecordIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount())
        raiseError(vlSDataRecordIndexError);
    if (FDataStorage->WithRecordIds())
        return Variant(FDataStorage->RecordIdOf(ARecordIndex));
    if (IsRecordIDSupported())
        return FProvider->GetRecordId(ARecordIndex);
    return Null();
}

// Tells whether the data source can answer for a field. An ordinary field can be asked for
// directly; an internal one only through a reference field that is itself not internal.
bool TvlCustomDataController::CheckLinkInfo(const TvlCustomDataField* AField) const
{
    if (!AField->IsInternal())
        return true;
    const TvlCustomDataField* ref = AField->ReferenceField();
    return ref != nullptr && !ref->IsInternal();
}

// The sources are tried in a fixed order: the custom data source for real records, the provider's
// external value in grid mode, then the storage. The index is not checked here, so callers do that
// first. A field without a value definition gives Null.
void TvlCustomDataController::GetInternalValue(int ARecordIndex, TvlCustomDataField* AField, Variant& AValue) const
{
    if (IsProviderMode() && ARecordIndex >= 0 && CheckLinkInfo(AField)) {
        AValue = FProvider->GetValue(ARecordIndex, AField);
        return;
    }
    if (IsGridMode() && !AField->IsInternal()) {
        AValue = FProvider->GetExternalValue(ARecordIndex, AField);
        return;
    }
    TvlValueDef* def = AField->GetValueDef();
    AValue = def != nullptr ? FDataStorage->ValueOf(ARecordIndex, def) : Null();
}

// The order of sources must stay the same as in GetInternalValue, or a cell's text and value could
// come from different places. A field without a value definition gives an empty text.
void TvlCustomDataController::GetInternalDisplayText(int ARecordIndex, TvlCustomDataField* AField, String& AText) const
{
    if (IsProviderMode() && ARecordIndex >= 0 && CheckLinkInfo(AField)) {
        AText = FProvider->GetDisplayText(ARecordIndex, AField);
        return;
    }
    if (IsGridMode() && !AField->IsInternal()) {
        AText = FProvider->GetExternalDisplayText(ARecordIndex, AField);
        return;
    }
    TvlValueDef* def = AField->GetValueDef();
    AText = def != nullptr ? FDataStorage->TextOf(ARecordIndex, def) : String();
}

void TvlCustomDataController::GetGroupValue(int ARecordIndex, TvlCustomDataField* AField, Variant& AValue) const
{
    GetInternalValue(ARecordIndex, AField, AValue);
}

void TvlCustomDataController::GetFilterDataValue(int ARecordIndex, TvlCustomDataField* AField, Variant& AValue) const
{
    GetInternalValue(ARecordIndex, AField, AValue);
}

void TvlCustomDataController::GetGroupValues(int ARecordIndex, TvlDataSummaryValues& AValues) const
{
    TvlGroupingFieldList* grouping = FDataControllerInfo->GroupingFieldList();
    // The result has one entry for each grouping field, set to Null beforehand, so a caller gets
    // the full length even for an index outside the records, which does not raise here.
    AValues.assign(size_t(grouping->GetCount()), Null());
    if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount())
        return;
    for (int i = 0; i < grouping->GetCount(); ++i)
        GetGroupValue(ARecordIndex, grouping->GetItem(i).Field, AValues[size_t(i)]);
}

void TvlCustomDataController::GetKeyValues(int ARecordIndex, const std::vector<TvlCustomDataField*>& AKeyFields,
                                           Variant& AValue) const
{
    // Without key fields the record id of the data source serves as the key; outside provider mode
    // there is none and the key is Null.
    if (AKeyFields.empty()) {
        AValue = IsProviderMode() ? FProvider->GetRecordId(ARecordIndex) : Null();
        return;
    }
    // A single key field gives its plain value and not an array of one. Two fields holding 5 and
    // "A" give the array [5, "A"], in the order of AKeyFields.
    if (AKeyFields.size() == 1) {
        GetInternalValue(ARecordIndex, AKeyFields[0], AValue);
        return;
    }
    TVariantArray values;
    for (TvlCustomDataField* f : AKeyFields) {
        Variant v;
        GetInternalValue(ARecordIndex, f, v);
        values.push_back(v);
    }
    AValue = VarArrayOf(values);
}

void TvlCustomDataController::AssignRecord(int ASource, int ADest)
{
    TvlValueDefRecordReader reader(this, ASource);
    // A real record of a data source is written value by value through the provider. An internal
    // destination, such as a negative index, lives in the storage and is filled there in one go.
    if (IsProviderMode() && ADest >= 0) {
        TvlValueDefs* defs = FDataStorage->ValueDefs();
        for (int i = 0; i < defs->Count(); ++i)
            ReadStoredValue(defs->Item(i), ASource, ADest, &reader);
    } else {
        FDataStorage->FillRecord(ADest, &reader);
    }
    // Internal records are not shown in rows, so filling one is not announced.
    if (ADest >= 0)
        NotifyDataChanged(dckRecord, -1, -1);
}

// Copies one value definition from the reader into a record of the data source. Internal fields
// are skipped, as the source has no place for them.
void TvlCustomDataController::ReadStoredValue(TvlValueDef* AValueDef, int, int ADestIndex, TvlValueDefReader* AReader)
{
    // The link is taken as a TObject and then as a field with no check at run time, so whatever
    // sets LinkedItem must store a field or null there.
    TvlCustomDataField* field = static_cast<TvlCustomDataField*>(static_cast<TObject*>(AValueDef->LinkedItem()));
    if (field == nullptr || field->IsInternal())
        return;
    FProvider->SetValue(ADestIndex, field, AReader->ValueFor(AValueDef));
    if (AValueDef->KeepsText())
        FProvider->SetDisplayText(ADestIndex, field, AReader->TextFor(AValueDef));
}

void TvlCustomDataController::RecordAdded(int ARecordIndex) { FProvider->RecordAdded(ARecordIndex); }

// ---- items and fields

TvlCustomDataField* TvlCustomDataController::AddField()
{
    auto field = GetFieldClass()(FFields.get());
    // The pointer is taken before the move, since the list owns the field from then on and the
    // local one is empty.
    TvlCustomDataField* result = field.get();
    FFields->Add(std::move(field));
    return result;
}

TvlCustomDataField* TvlCustomDataController::AddInternalField()
{
    auto field = GetFieldClass()(FFields.get());
    // The flag is set before the field joins the list, so the list never meets it as an ordinary
    // item field.
    field->FIsInternal = true;
    TvlCustomDataField* result = field.get();
    FFields->Add(std::move(field));
    return result;
}

TvlCustomDataField* TvlCustomDataController::AddItem(TObject* AItem)
{
    // An item may have one field only, because FieldByItem could not tell two apart. A null item
    // is accepted and gives a field without an item.
    if (AItem != nullptr && FFields->FieldByItem(AItem) != nullptr)
        raiseError(vlSDataItemExistError);
    TvlCustomDataField* field = AddField();
    field->SetItem(AItem);
    return field;
}

void TvlCustomDataController::RemoveItem(TObject* AItem)
{
    TvlCustomDataField* field = FFields->FieldByItem(AItem);
    if (field == nullptr)
        return;
    // The lock holds back updates until the field has gone from both places. The controller info
    // lets go of it first, while the field still exists. An unknown item is ignored.
    Update lock(this);
    FDataControllerInfo->RemoveField(field);
    FFields->Remove(field);
}

TObject* TvlCustomDataController::GetItem(int AIndex) const
{
    return FOwner != nullptr ? FOwner->GetDataItem(AIndex) : nullptr;
}

int TvlCustomDataController::GetItemCount() const { return FFields->ItemCount(); }

// Brings the field indexes in line with the owner's item order. Owner items that have no field are
// passed over, and the layout change is reported even without an owner.
void TvlCustomDataController::UpdateItemIndexes()
{
    const int count = FOwner != nullptr ? FOwner->GetDataItemCount() : 0;
    for (int i = 0; i < count; ++i)
        if (TvlCustomDataField* f = FFields->FieldByItem(GetItem(i)))
            f->SetIndex(i);
    Changed(TvlDataControllerChanges{dccLayout});
}

TvlValueTypeClass TvlCustomDataController::GetItemValueTypeClass(int AItemIndex) const
{
    CheckItemIndex(AItemIndex);
    return GetItemField(AItemIndex)->GetValueTypeClass();
}

void TvlCustomDataController::ChangeValueTypeClass(int AItemIndex, TvlValueTypeClass AValueTypeClass)
{
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = GetItemField(AItemIndex);
    if (field->GetValueTypeClass() == AValueTypeClass)
        return;
    field->SetValueTypeClass(AValueTypeClass);
    // The data source has to learn of the new type before the rows are worked out again by
    // FieldChanged.
    if (IsProviderMode())
        UpdateStructure();
    FDataControllerInfo->FieldChanged(field);
    ItemValueTypeClassChanged(AItemIndex);
}

void TvlCustomDataController::ChangeItemStoredFlag(int AItemIndex, bool AValue)
{
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = GetItemField(AItemIndex);
    if (field->Stored() == AValue)
        return;
    // The flag also steers sorting: IsSimpleCompare sends a stored field down the route that
    // compares fetched values.
    field->SetStored(AValue);
    FDataControllerInfo->FieldChanged(field);
}

void TvlCustomDataController::ChangeTextStored(int AItemIndex, bool AValue)
{
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = GetItemField(AItemIndex);
    if (field->GetTextStored() == AValue)
        return;
    field->SetTextStored(AValue);
    FDataControllerInfo->FieldChanged(field);
}

bool TvlCustomDataController::GetItemTextStored(int AItemIndex) const
{
    CheckItemIndex(AItemIndex);
    return GetItemField(AItemIndex)->GetTextStored();
}

String TvlCustomDataController::GetItemName(TObject* AItem) const
{
    // Only components have names; another kind of item gives an empty text.
    if (auto* c = dynamic_cast<TComponent*>(AItem))
        return c->Name();
    return {};
}

TObject* TvlCustomDataController::GetItemByID(int AID) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (TObject* item = GetItemField(i)->Item(); item != nullptr && GetItemID(item) == AID)
            return item;
    return nullptr;
}

// Compares without regard to case and returns the first match. An empty AName matches the first
// item without a name, including items that are not components.
TObject* TvlCustomDataController::GetItemByName(const String& AName) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (TObject* item = GetItemField(i)->Item(); item != nullptr && CompareText(GetItemName(item), AName) == 0)
            return item;
    return nullptr;
}

// Drops every reference to a field that is going away, as a pointer left behind in a filter,
// summary or search would dangle. The tests for null are needed because the destructor releases
// these objects before the fields.
void TvlCustomDataController::FieldRemoved(TvlCustomDataField* AField)
{
    if (AField == FRecordHandlesField)
        FRecordHandlesField = nullptr;
    if (FRelations)
        FRelations->RemoveDataField(AField);
    if (FFilters)
        FFilters->RemoveItemByField(AField);
    if (FFilter)
        FFilter->RemoveItemByItemLink(AField);
    if (FSummary)
        FSummary->RemoveItemsOfField(AField);
    if (AField == FIncrementalFilterField)
        ResetIncrementalFilter();
    if (AField == IncrementalSearchField) {
        // The search is cancelled while its field is still set, and only then is the field
        // forgotten.
        if (FSearch)
            FSearch->Cancel();
        IncrementalSearchField = nullptr;
    }
    if (FDataControllerInfo && !FDestroying)
        FDataControllerInfo->RemoveField(AField);
}

void TvlCustomDataController::RemoveNotification(TComponent* AComponent) { FFields->RemoveNotification(AComponent); }

// Updating one field may destroy others, which shifts the list under the loop. Take A, B, C: if
// updating B destroys A, C moves from index 1 to... the loop would step past it, so the walk
// starts over and the marks keep B from being updated twice.
void TvlCustomDataController::UpdateFields()
{
    for (int i = 0; i < FFields->Count(); ++i)
        FFields->GetItem(i)->UpdatedMark = false;
    bool again = true;
    while (again) {
        again = false;
        FFields->FieldDestroyed = false;
        for (int i = 0; i < FFields->Count(); ++i) {
            TvlCustomDataField* f = FFields->GetItem(i);
            if (f->UpdatedMark)
                continue;
            UpdateField(f);
            // The mark is written after the update, so UpdateField must not destroy the very field
            // it was given.
            f->UpdatedMark = true;
            if (FFields->FieldDestroyed) {
                again = true;
                break;
            }
        }
    }
}

// A call made during a refresh is dropped, which stops recursion. Under an update lock the change
// is only remembered in FStructureChanged.
void TvlCustomDataController::UpdateItems(bool AUpdateFields)
{
    if (FUpdatingItems)
        return;
    if (GetUpdateLockCount() != 0) {
        FStructureChanged = true;
        return;
    }
    if (IsStructureRecreated())
        RefreshStructure(AUpdateFields);
}

bool TvlCustomDataController::IsStructureRecreated() const { return IsProviderMode() || FStructureRecreated; }

void TvlCustomDataController::RefreshStructure(bool AUpdateFields)
{
    FUpdatingItems = true;
    // Declared before the lock, so it runs after the lock is released: an UpdateItems call set off
    // by the release still finds FUpdatingItems true and returns at once.
    Finally reset{[this] {
        FUpdatingItems = false;
        FStructureRecreated = false;
    }};
    FullUpdate lock(this);
    // Fields are updated when the caller or the provider wants it, but neither a field update lock
    // nor a deferral by the provider may be in force.
    if ((AUpdateFields || FProvider->NeedsFieldsUpdate()) && FFieldsUpdateLockCount == 0 &&
        !FProvider->IsFieldsUpdateDeferred())
        UpdateFields();
    if (!FStructureChanged)
        ReloadData();
    FDataControllerInfo->Refresh();
}

// ---- rows

int TvlCustomDataController::GetRowCount() const { return FDataControllerInfo->GetRowCount(); }

TvlRowInfo TvlCustomDataController::GetRowInfo(int ARowIndex) const { return FDataControllerInfo->GetRowInfo(ARowIndex); }

int TvlCustomDataController::GetRowIndexByRecordIndex(int ARecordIndex, bool AMakeVisible)
{
    CheckRecordIndex(ARecordIndex);
    return FDataControllerInfo->GetRowIndexByRecordIndex(ARecordIndex, AMakeVisible);
}

// AItemIndex is changed for a group row: it becomes the index of the field grouped at that level,
// whatever the caller passed. With two grouping levels, levels 0 and 1 are group rows and level 2
// is a data row. The new item row keeps the caller's item.
String TvlCustomDataController::GetRowDisplayText(const TvlRowInfo& ARowInfo, int& AItemIndex) const
{
    TvlDataGroups* groups = FDataControllerInfo->DataGroups();
    if (ARowInfo.Level < groups->GetLevelCount() && ARowInfo.RecordIndex != FNewItemRecordIndex)
        AItemIndex = groups->GetField(ARowInfo.Level)->Index();
    return GetDisplayText(ARowInfo.RecordIndex, AItemIndex);
}

// Picks the item as GetRowDisplayText does, but AItemIndex is a copy here, so the caller does not
// see which field was used.
Variant TvlCustomDataController::GetRowValue(const TvlRowInfo& ARowInfo, int AItemIndex) const
{
    TvlDataGroups* groups = FDataControllerInfo->DataGroups();
    if (ARowInfo.Level < groups->GetLevelCount() && ARowInfo.RecordIndex != FNewItemRecordIndex)
        AItemIndex = groups->GetField(ARowInfo.Level)->Index();
    return GetValue(ARowInfo.RecordIndex, AItemIndex);
}

void TvlCustomDataController::ForEachRow(bool ASelectedOnly, const TvlForEachRowProc& AProc)
{
    if (ASelectedOnly) {
        // The count is read again at each step, so a callback that changes the selection or the
        // rows also changes what is visited next.
        for (int i = 0; i < GetSelectedCount(); ++i) {
            const int row = GetSelectedRowIndex(i);
            AProc(row, GetRowInfo(row));
        }
        return;
    }
    for (int row = 0; row < GetRowCount(); ++row)
        AProc(row, GetRowInfo(row));
}

// ---- sorting

TvlDataSortOrder TvlCustomDataController::GetItemSortOrder(int AItemIndex) const
{
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* f = GetItemField(AItemIndex);
    const TvlDataSortOrder order = FDataControllerInfo->SortingFieldList()->SortOrderByField(f);
    // A grouped field need not be in the sorting list; its order then comes from the grouping.
    return order != soNone ? order : FDataControllerInfo->GroupingFieldList()->SortOrderByField(f);
}

int TvlCustomDataController::GetItemSortingIndex(int AItemIndex) const
{
    CheckItemIndex(AItemIndex);
    return FDataControllerInfo->SortingFieldList()->Find(GetItemField(AItemIndex));
}

int TvlCustomDataController::GetSortingItemCount() const { return FDataControllerInfo->SortingFieldList()->GetCount(); }

int TvlCustomDataController::GetSortingItemIndex(int AIndex) const
{
    return FDataControllerInfo->SortingFieldList()->GetItem(AIndex).Field->Index();
}

void TvlCustomDataController::SetItemSortOrder(int AItemIndex, TvlDataSortOrder ASortOrder)
{
    CheckItemIndex(AItemIndex);
    TvlCustomDataField* f = GetItemField(AItemIndex);
    // Only the sorting list is compared, not the grouping, so a field that is merely grouped can
    // still be given an entry of its own.
    if (FDataControllerInfo->SortingFieldList()->SortOrderByField(f) == ASortOrder)
        return;
    CheckBrowseMode();
    FSortingChanged = true;
    FDataControllerInfo->ChangeSorting(f, ASortOrder);
}

void TvlCustomDataController::SetItemSortingIndex(int AItemIndex, int AIndex)
{
    CheckItemIndex(AItemIndex);
    if (GetItemSortingIndex(AItemIndex) == AIndex)
        return;
    Update lock(this);
    TvlCustomDataField* f = GetItemField(AItemIndex);
    TvlSortingFieldList* sorting = FDataControllerInfo->SortingFieldList();
    // For a grouped field in ascending order, -1 takes it out of the sorting list. It is surely in
    // that list here, since an index that was already -1 has returned above.
    if (FDataControllerInfo->GroupingFieldList()->Find(f) >= 0 && GetItemSortOrder(AItemIndex) == soAscending &&
        AIndex == -1) {
        SetItemSortOrder(AItemIndex, soNone);
        return;
    }
    // A field that is grouped but not sorted enters the list with its grouping order. One that is
    // neither has the order soNone, stays out, and the step below is skipped.
    if (sorting->Find(f) < 0)
        SetItemSortOrder(AItemIndex, GetItemSortOrder(AItemIndex));
    if (sorting->Find(f) >= 0) {
        CheckBrowseMode();
        FSortingChanged = true;
        // The list holds at least this field, so the bounds are valid. With 3 sorted fields, a
        // request for 7 becomes 2.
        FDataControllerInfo->ChangeSortIndex(f, std::clamp(AIndex, 0, sorting->GetCount() - 1));
    }
}

void TvlCustomDataController::ClearSorting(bool AKeepGroupedItems)
{
    TvlSortingFieldList* sorting = FDataControllerInfo->SortingFieldList();
    TvlGroupingFieldList* grouping = FDataControllerInfo->GroupingFieldList();
    const int before = sorting->GetCount();
    if (AKeepGroupedItems) {
        // Goes backwards so that a deletion does not shift the entries still to be looked at.
        for (int i = sorting->GetCount() - 1; i >= 0; --i)
            if (grouping->Find(sorting->GetItem(i).Field) < 0)
                sorting->Delete(i);
    } else {
        sorting->Clear();
        // Groups cannot do without an order, so they go back to ascending instead of being
        // cleared.
        for (int i = 0; i < grouping->GetCount(); ++i)
            grouping->SetSortOrder(i, soAscending);
    }
    if (sorting->GetCount() != before) {
        CheckBrowseMode();
        FSortingChanged = true;
    }
    // Called even when the number of sorted fields is the same, because the group orders alone may
    // have changed.
    FDataControllerInfo->CheckUpdate();
}

bool TvlCustomDataController::IsConversionNeeded(const TvlCustomDataField* AField) const
{
    const TvlValueDef* def = AField->GetValueDef();
    return (FOptions.Contains(dcoAnsiSort) || FOptions.Contains(dcoCaseInsensitive)) && def != nullptr &&
           def->NeedsTextConversion();
}

bool TvlCustomDataController::IsSortByDisplayText(const TvlCustomDataField* AField) const
{
    // While a record is being searched for by value, display texts must not decide the order.
    // Internal fields do not ask for the item's setting at all.
    if (InternalFindRecord || AField->IsInternal())
        return false;
    return GetItemSortByDisplayText(AField->Index(), FOptions.Contains(dcoSortByDisplayText));
}

// True means that CompareByField fetches both values and compares them itself; false leaves it to
// the storage or the provider. A ComparisonMode other than 0 settles the question at once,
// positive for true; with 0 it is worked out from the field, the options and the source.
bool TvlCustomDataController::IsSimpleCompare(const TvlCustomDataField* AField) const
{
    if (AField->ComparisonMode != 0)
        return AField->ComparisonMode > 0;
    if (AField->Stored() || IsConversionNeeded(AField) || IsSortByDisplayText(AField))
        return true;
    if (IsProviderMode())
        return !const_cast<TvlCustomDataProvider*>(FProvider.get())->source()->IsNativeCompare();
    return false;
}

// Mode 2 sorts by display text, so the text is put in place of the value. Any other mode compares
// the value itself.
void TvlCustomDataController::GetSortingValue(int ARecordIndex, TvlCustomDataField* AField, Variant& AValue)
{
    if (AField->ComparisonMode == 2) {
        String text;
        GetInternalDisplayText(ARecordIndex, AField, text);
        AValue = Variant(text);
        return;
    }
    GetInternalValue(ARecordIndex, AField, AValue);
}

// With dcoAnsiSort the collator compares by the locale's rules; with dcoCaseInsensitive alone both
// texts are raised to upper case first, so "abc" and "ABC" give 0. With neither, VarCompare
// decides. The results of the first two are reduced to -1, 0 or 1.
int TvlCustomDataController::CompareStrings(const Variant& V1, const Variant& V2) const
{
    const bool noCase = FOptions.Contains(dcoCaseInsensitive);
    if (FOptions.Contains(dcoAnsiSort)) {
        if (!FCollator) {
            FCollator = std::make_unique<QCollator>();
            FCollator->setCaseSensitivity(noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        }
        const int r = FCollator->compare(VarToStr(V1), VarToStr(V2));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    if (noCase) {
        const int r = CompareStr(AnsiUpperCase(VarToStr(V1)), AnsiUpperCase(VarToStr(V2)));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    return VarCompare(V1, V2);
}

int TvlCustomDataController::CompareByField(int ARecordIndex1, int ARecordIndex2, TvlCustomDataField* AField,
                                            TvlDataComparePurpose APurpose)
{
    (void)APurpose;  // plain values group as they sort
    if ((OnCompare && !AField->IsInternal()) || IsSimpleCompare(AField)) {
        // The source's own function saves fetching the values, but it knows nothing of internal
        // records and must not bypass an OnCompare handler.
        if (IsProviderMode() && !OnCompare && ARecordIndex1 >= 0 && ARecordIndex2 >= 0 &&
            FProvider->source()->IsNativeCompareFunc())
            return FProvider->NativeCompareFunc(ARecordIndex1, ARecordIndex2, AField);
        Variant v1, v2;
        GetSortingValue(ARecordIndex1, AField, v1);
        GetSortingValue(ARecordIndex2, AField, v2);
        if (OnCompare) {
            // A handler that leaves the result alone declares the two records equal.
            int compare = 0;
            OnCompare(this, ARecordIndex1, ARecordIndex2, AField->Index(), v1, v2, compare);
            return compare;
        }
        // The string options apply only when both sides are strings; a string against Null, for
        // example, goes to VarCompare.
        if (VarIsStr(v1) && VarIsStr(v2))
            return CompareStrings(v1, v2);
        return VarCompare(v1, v2);
    }
    TvlValueDef* def = AField->GetValueDef();
    if (def == nullptr)
        return 0;
    if (IsProviderMode())
        return FProvider->NativeCompare(ARecordIndex1, ARecordIndex2, AField);
    return FDataStorage->CompareRecordValues(ARecordIndex1, ARecordIndex2, def);
}

int TvlCustomDataController::CompareRecordsBySortInfo(int ARecordIndex1, int ARecordIndex2,
                                                      const TvlDataSortInfo& ASortInfo, TvlDataComparePurpose APurpose)
{
    const int r = CompareByField(ARecordIndex1, ARecordIndex2, ASortInfo.Field, APurpose);
    // Descending order only turns the sign round: -1 becomes 1, and equal records stay equal.
    return ASortInfo.SortOrder == soDescending ? -r : r;
}

// ---- filtering

bool TvlCustomDataController::DoFilterRecord(int ARecordIndex)
{
    // Without a handler, or with one that leaves the flag alone, the record passes.
    bool accept = true;
    if (FOnFilterRecord)
        FOnFilterRecord(this, ARecordIndex, accept);
    return accept;
}

bool TvlCustomDataController::MatchesIncrementalFilter(int ARecordIndex)
{
    String text;
    GetInternalDisplayText(ARecordIndex, FIncrementalFilterField, text);
    return SameTextOrPrefix(text, FIncrementalFilterText, true);
}

int TvlCustomDataController::SetIncrementalFilter(int AItemIndex, const String& AText)
{
    CheckItemIndex(AItemIndex);
    // Both values are set before the refresh, which reads them when it tests the records. The
    // result is the record index of the first row left, or -1 when nothing matches.
    FIncrementalFilterField = GetItemField(AItemIndex);
    FIncrementalFilterText = AText;
    RefreshRows();
    return FDataControllerInfo->GetRecordListCount() > 0 ? FDataControllerInfo->GetRecordListItem(0) : -1;
}

void TvlCustomDataController::ResetIncrementalFilter()
{
    // Whether a filter was active has to be asked before the fields are cleared; without one there
    // is nothing to rebuild.
    const bool active = HasIncrementalFilter();
    FIncrementalFilterField = nullptr;
    FIncrementalFilterText.clear();
    if (active && !IsDestroying())
        RefreshRows();
}

// AStartIndex is a position in the filtered and sorted record list, while the result is a record
// index. A start outside the list gives -1, as does a text that is not found.
int TvlCustomDataController::FindRecordIndexByText(int AStartIndex, int AItemIndex, bool AForward, bool AWrap,
                                                   bool APartial, const String& AText)
{
    CheckItemIndex(AItemIndex);
    const int count = FDataControllerInfo->GetRecordListCount();
    if (AStartIndex < 0 || AStartIndex >= count)
        return -1;
    TvlCustomDataField* field = GetItemField(AItemIndex);
    auto scan = [&](int from, int to, int step) {
        for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
            const int r = FDataControllerInfo->GetRecordListItem(i);
            String text;
            GetInternalDisplayText(r, field, text);
            if (SameTextOrPrefix(text, AText, APartial))
                return r;
        }
        return -1;
    };
    int r = AForward ? scan(AStartIndex, count - 1, 1) : scan(AStartIndex, 0, -1);
    // The second scan covers what the first left out. With 5 entries and a start at 2, going
    // forward looks at 2, 3, 4 and then 0, 1; going backward looks at 2, 1, 0 and then 4, 3.
    if (r < 0 && AWrap && AStartIndex != 0)
        r = AForward ? scan(0, AStartIndex - 1, 1) : scan(count - 1, AStartIndex + 1, -1);
    return r;
}

void TvlCustomDataController::FilterChanged()
{
    // The flag is set before the rows are rebuilt, and a running edit is cancelled while its
    // record is still in place. Bookmark and selection are checked last, against the new rows.
    FCheckFocusingAfterFilter = true;
    Cancel();
    RefreshRows();
    CheckBookmarkValid(-1);
    RefreshPrevSelectionInfo();
}

TvlDataFilterCriteria* TvlCustomDataController::CreateFilter()
{
    // The extra filter is of the same class as the main one and belongs to FFilters, so the caller
    // must not delete the returned pointer.
    return FFilters->Add(GetFilterCriteriaClass()(this));
}

bool TvlCustomDataController::IsFilterValueListSortByDisplayText(int AItemIndex) const
{
    // Display text is the default for a value list, whereas IsSortByDisplayText takes its default
    // from dcoSortByDisplayText.
    if (GetItemSortByDisplayText(AItemIndex, true))
        return true;
    return FOptions.Contains(dcoAnsiSort) && IsConversionNeeded(GetItemField(AItemIndex));
}
