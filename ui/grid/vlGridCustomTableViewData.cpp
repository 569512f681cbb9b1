// The grid data controller, the item data binding and the default values
// provider: how an item becomes a field of the view's data controller.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"

namespace {

// Ties a view's items to the fields of its data controller, with an item's index serving as its
// field index throughout. A binding reaches the controller through its item and view, and the
// controller reaches the view through its owner. Texts, filter values and comparisons consult the
// view data where date ranges may apply and otherwise fall back to the base controller. Change
// notifications run the base step first and then pass to the view. Stored records travel as a
// counted block that SetData only parks and Loaded applies.
TvlCustomGridTableItem* itemOf(const TvlGridDataController* AController, int AItemIndex)
{
    TvlCustomGridTableView* view = AController->GridView();
    return view != nullptr && AItemIndex >= 0 && AItemIndex < view->ItemCount() ? view->Items(AItemIndex) : nullptr;
}

// Null when the owner is not a table view or the view has no view data; callers then take the base
// controller's path.
TvlCustomGridTableViewData* viewDataOf(const TvlGridDataController* AController)
{
    TvlCustomGridTableView* view = AController->GridView();
    return view != nullptr ? view->ViewData() : nullptr;
}

}  // namespace

// ---- default values provider -------------------------------------------------------------

bool TvlGridDefaultValuesProvider::DefinesDisplayFormat(bool AEditFocused) const
{
    // Only fields bound to a data source carry display formats, and items
    // define none of their own: an unbound grid never has one.
    (void)AEditFocused;
    return false;
}

// ---- item data binding ---------------------------------------------------------------------

TvlGridItemDataBinding::TvlGridItemDataBinding(TvlCustomGridTableItem* AItem) : FItem(AItem)
{
    TvlGridDataController* controller = GetDataController();
    // The controller chooses the provider class. An item without a controller gets the plain
    // provider, so both cases go through the same creation call below.
    TvlGridDefaultValuesProviderClass providerClass =
        controller != nullptr ? controller->GetDefaultValuesProviderClass()
                              : &vlGridCreate<TvlGridDefaultValuesProvider, TvlGridDefaultValuesProvider, TPersistent*>;
    FDefaultValuesProvider = providerClass(this);
    FFilterMRUValueItems = GetFilterMRUValueItemsClass()();
    // The limit is read once, at construction. Without a view the list keeps the limit it was
    // created with.
    if (TvlCustomGridTableView* view = GetGridView())
        FFilterMRUValueItems->SetMaxCount(view->Filtering()->ItemMRUItemsListCount());
}

TvlGridItemDataBinding::~TvlGridItemDataBinding() = default;

// Copies the data object pointer and the value type; the defaults provider and the recent filter
// values stay this binding's own. A source with no field has no value type, and this item then
// keeps the type it has.
void TvlGridItemDataBinding::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridItemDataBinding*>(Source)) {
        SetData(source->Data());
        if (TvlValueTypeClass valueType = source->GetValueTypeClass())
            SetValueTypeClass(valueType);
        return;
    }
    TPersistent::Assign(Source);
}

// Compares pointers only: setting the same object again notifies nobody, even if its contents have
// changed since.
void TvlGridItemDataBinding::SetData(TObject* Value)
{
    if (FData == Value)
        return;
    FData = Value;
    FItem->Changed(vckProperty);
}

String TvlGridItemDataBinding::ValueType() const
{
    TvlValueTypeClass valueType = GetValueTypeClass();
    return valueType != nullptr ? valueType->TypeCaption() : String();
}

void TvlGridItemDataBinding::SetValueType(const String& Value)
{
    // Tested before the lookup, so writing back the current caption neither throws nor touches the
    // field.
    if (Value == ValueType())
        return;
    TvlValueTypeClass valueType = GetValueTypeClassList()->ItemByCaption(Value);
    // A caption no registered type answers to must not leave the field
    // without a type: the field keeps its type and the reader hears of it.
    if (valueType == nullptr)
        throw EReadError(String::fromLatin1("Invalid property value"));
    // Has no effect when the item has no controller or its index lies outside the controller's
    // fields, even though the caption was valid.
    SetValueTypeClass(valueType);
}

TvlValueTypeClass TvlGridItemDataBinding::GetDefaultValueTypeClass() const { return TvlStringValueType::Instance(); }

bool TvlGridItemDataBinding::IsValueTypeStored() const { return GetValueTypeClass() != GetDefaultValueTypeClass(); }

TvlEditRepositoryItem* TvlGridItemDataBinding::GetDefaultRepositoryItem() const
{
    // None before the repository's unit runs or after it ended.
    const TvlEditDataRegisteredRepositoryItems* items = GetEditDataRegisteredRepositoryItems();
    return items != nullptr ? items->GetItem(GetValueTypeClass()) : nullptr;
}

// The header flag is ignored, so the width is the same with and without a header.
int TvlGridItemDataBinding::GetDefaultWidth(bool AConsiderHeader) const
{
    (void)AConsiderHeader;
    return 64;
}

TvlDataFilterCriteria* TvlGridItemDataBinding::GetFilterCriteria() const
{
    TvlGridDataController* controller = GetDataController();
    return controller != nullptr ? controller->Filter() : nullptr;
}

// The condition is found by the item itself, not by its index. Null means either that there is no
// controller or that no condition is set for this item.
TvlFilterCriteriaItem* TvlGridItemDataBinding::GetFilterCondition() const
{
    TvlDataFilterCriteria* criteria = GetFilterCriteria();
    return criteria != nullptr ? criteria->FindItemByItemLink(FItem) : nullptr;
}

// Only false acts, by removing the item's condition. True is ignored, because a flag alone holds
// no condition to filter by.
void TvlGridItemDataBinding::SetFiltered(bool Value)
{
    if (Value)
        return;
    if (TvlDataFilterCriteria* criteria = GetFilterCriteria())
        criteria->RemoveItemByItemLink(FItem);
}

// The index is checked against the controller's field count, not the view's item count. With 3
// fields, index 3 gives null, as does -1 or a missing controller, so callers must expect null.
TvlValueTypeClass TvlGridItemDataBinding::GetValueTypeClass() const
{
    TvlGridDataController* controller = GetDataController();
    if (controller == nullptr || FItem->Index() < 0 || FItem->Index() >= controller->GetItemCount())
        return nullptr;
    return controller->GetItemValueTypeClass(FItem->Index());
}

void TvlGridItemDataBinding::SetValueTypeClass(TvlValueTypeClass Value)
{
    TvlGridDataController* controller = GetDataController();
    if (controller == nullptr || FItem->Index() < 0 || FItem->Index() >= controller->GetItemCount())
        return;
    controller->ChangeValueTypeClass(FItem->Index(), Value);
}

TvlCustomGridTableView* TvlGridItemDataBinding::GetGridView() const { return FItem->GridView(); }

// Looked up on each call instead of being kept, so the binding follows its item's current view.
// Null while the item has no view.
TvlGridDataController* TvlGridItemDataBinding::GetDataController() const
{
    TvlCustomGridTableView* view = GetGridView();
    return view != nullptr ? view->DataController() : nullptr;
}

// ---- grid data controller ------------------------------------------------------------------

TvlGridDataController::TvlGridDataController(IvlDataControllerOwner* AOwner) : TvlDataController(AOwner) {}

// The cast gives null for an owner of another kind, so each use of the result has to be tested
// before the view is touched.
TvlCustomGridTableView* TvlGridDataController::GridView() const
{
    return dynamic_cast<TvlCustomGridTableView*>(Owner());
}

TvlGridItemDataBindingClass TvlGridDataController::GetItemDataBindingClass() const
{
    return &vlGridCreate<TvlGridItemDataBinding, TvlGridItemDataBinding, TvlCustomGridTableItem*>;
}

TvlGridDefaultValuesProviderClass TvlGridDataController::GetDefaultValuesProviderClass() const
{
    return &vlGridCreate<TvlGridDefaultValuesProvider, TvlGridDefaultValuesProvider, TPersistent*>;
}

bool TvlGridDataController::IsFirstRecord() const { return IsBOF(); }

bool TvlGridDataController::IsLastRecord() const { return IsEOF(); }

// Takes over another controller's records in one of two ways: a custom data source is shared by
// pointer, while records the source controller holds itself are copied through a stream. Null and
// self assignment leave everything as it is.
void TvlGridDataController::AssignData(TvlCustomDataController* ASource)
{
    if (ASource == nullptr || ASource == this)
        return;
    if (ASource->HasCustomDataSource()) {
        // Going through null makes the next call start from no source, even when both controllers
        // already used the same one.
        SetCustomDataSource(nullptr);
        SetCustomDataSource(ASource->GetCustomDataSource());
        return;
    }
    TMemoryStream stream;
    ASource->SaveToStream(&stream);
    // Saving leaves the position at the end of the stream; without the rewind the load would find
    // nothing to read.
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

// The block is a 32-bit count followed by that many bytes of saved records, the layout SetData
// expects. The records go to their own stream first because the count must be known before it is
// written ahead of them.
QByteArray TvlGridDataController::Data() const
{
    TMemoryStream stream;
    const_cast<TvlGridDataController*>(this)->SaveToStream(&stream);
    TMemoryStream block;
    block.WriteInteger(int32_t(stream.Size()));
    block.WriteBuffer(stream.Memory(), stream.Size());
    return QByteArray(static_cast<const char*>(block.Memory()), qsizetype(block.Size()));
}

// Checks the block and parks its records; the controller's contents stay unchanged until Loaded
// runs. With 10 bytes left after the count, a count of 10 passes and 11 throws. A throw leaves an
// earlier parked block in place, while a second valid block replaces it.
void TvlGridDataController::SetData(const QByteArray& AValue)
{
    TMemoryStream block;
    block.WriteBuffer(AValue.constData(), AValue.size());
    block.SetPosition(0);
    const int32_t count = block.ReadInteger();
    // The count is the block's own word: it must fit what the block holds.
    if (count < 0 || count > block.Size() - block.Position())
        throw EReadError(LoadResString(RtlConsts::SReadError));
    auto data = std::make_unique<TMemoryStream>();
    if (count > 0)  // a count of 0 would copy the whole block
        data->CopyFrom(&block, count);
    data->SetPosition(0);
    FLoadedData = std::move(data);
}

// Records from a custom data source are not stored with the controller, and an empty controller
// has nothing to store.
bool TvlGridDataController::IsDataStored() const { return !HasCustomDataSource() && GetRecordCount() != 0; }

void TvlGridDataController::Loaded()
{
    TvlDataController::Loaded();
    // Moved out of the member, so the parked block is applied at most once and freed on return,
    // even when a custom data source makes it unneeded or loading throws.
    std::unique_ptr<TMemoryStream> data = std::move(FLoadedData);
    if (data != nullptr && !HasCustomDataSource())
        LoadFromStream(data.get());
}

// An index outside the view's items gives null: with 5 items, both 5 and -1 do.
TObject* TvlGridDataController::GetItem(int AIndex) const { return itemOf(this, AIndex); }

// Null and objects that are not table items give -1, so callers must not take the result for a
// real ID unchecked.
int TvlGridDataController::GetItemID(TObject* AItem) const
{
    const auto* item = dynamic_cast<const TvlCustomGridTableItem*>(AItem);
    return item != nullptr ? item->ID() : -1;
}

String TvlGridDataController::GetItemCaption(TObject* AItem) const
{
    const auto* item = dynamic_cast<const TvlCustomGridTableItem*>(AItem);
    return item != nullptr ? item->GetFilterCaption() : String();
}

// Without a view there is nobody to refuse, so every row can be selected.
bool TvlGridDataController::CanSelectRow(int ARowIndex)
{
    TvlCustomGridTableView* view = GridView();
    return view == nullptr || view->CanSelectRecord(ARowIndex);
}

int TvlGridDataController::GetDefaultActiveRelationIndex() const
{
    TvlCustomGridTableView* view = GridView();
    return view != nullptr ? view->GetDefaultActiveDetailIndex() : -1;
}

// The view may supply its own class; a null answer, or no view, falls back to the base class's
// choice. The group link class below follows the same rule.
TCollectionItemClass TvlGridDataController::GetSummaryItemClass() const
{
    TvlCustomGridTableView* view = GridView();
    TCollectionItemClass result = view != nullptr ? view->GetSummaryItemClass() : nullptr;
    return result ? result : TvlDataController::GetSummaryItemClass();
}

TCollectionItemClass TvlGridDataController::GetSummaryGroupItemLinkClass() const
{
    TvlCustomGridTableView* view = GridView();
    TCollectionItemClass result = view != nullptr ? view->GetSummaryGroupItemLinkClass() : nullptr;
    return result ? result : TvlDataController::GetSummaryGroupItemLinkClass();
}

// Unlike the summary classes above there is no fallback to the base: without a view or view data
// the result is null.
TvlSortingBySummaryEngineClass TvlGridDataController::GetSortingBySummaryEngineClass() const
{
    TvlCustomGridTableView* view = GridView();
    return view != nullptr && view->ViewData() != nullptr ? view->ViewData()->GetSortingBySummaryEngineClass() : nullptr;
}

// The base step runs first and its result is dropped. The answer is what the view reports through
// the flag, and stays false without a view.
bool TvlGridDataController::FocusItem(int AItemIndex)
{
    TvlDataController::FocusItem(AItemIndex);
    bool focused = false;
    if (TvlCustomGridTableView* view = GridView())
        view->FocusItemByIndex(AItemIndex, focused);
    return focused;
}

// Only existing properties can refuse. An item index out of range or an item without properties
// counts as modifiable.
bool TvlGridDataController::CanModifyItem(int AItemIndex)
{
    TvlCustomGridTableItem* item = itemOf(this, AItemIndex);
    TvlCustomEditProperties* properties = item != nullptr ? item->GetProperties() : nullptr;
    return properties == nullptr || properties->CanModify();
}

String TvlGridDataController::GetDisplayText(int ARecordIndex, int AItemIndex) const
{
    String text;
    TvlCustomGridTableViewData* viewData = viewDataOf(this);
    // The base text is used only when the view data is absent or declines. The item's own text
    // hook then runs last on whichever text was found.
    if (viewData == nullptr || !viewData->GetDisplayText(ARecordIndex, AItemIndex, dvpSorting, false, text))
        text = TvlDataController::GetDisplayText(ARecordIndex, AItemIndex);
    if (TvlCustomGridTableItem* item = itemOf(this, AItemIndex))
        item->DoGetDataText(ARecordIndex, text);
    return text;
}

String TvlGridDataController::GetFilterDisplayText(int ARecordIndex, int AItemIndex) const
{
    TvlCustomGridTableViewData* viewData = viewDataOf(this);
    TvlCustomGridTableItem* item = itemOf(this, AItemIndex);
    String text;
    // The view data is asked only for items with date ranges for filtering. If it declines,
    // whatever it left in the text is dropped and the base text is returned.
    if (viewData != nullptr && item != nullptr && viewData->HasDateRanges(item, dvpFiltering) &&
        viewData->GetDisplayText(ARecordIndex, AItemIndex, dvpFiltering, true, text))
        return text;
    return TvlDataController::GetFilterDisplayText(ARecordIndex, AItemIndex);
}

void TvlGridDataController::GetFilterDataValue(int ARecordIndex, TvlCustomDataField* AField, Variant& AValue) const
{
    TvlDataController::GetFilterDataValue(ARecordIndex, AField, AValue);
    TvlCustomGridTableViewData* viewData = viewDataOf(this);
    TvlCustomGridTableItem* item = AField != nullptr ? itemOf(this, AField->Index()) : nullptr;
    // The same range test as in GetFilterDisplayText, so the filter's values and captions switch
    // to ranges together. The base must have read the value first, since the transformation works
    // on it.
    if (viewData != nullptr && item != nullptr && viewData->HasDateRanges(item, dvpFiltering))
        AValue = viewData->TransformValue(item, AValue, dvpFiltering);
}

// Compares in stages: by grouping range, then by sorting range, then by plain value. For grouping,
// two dates of one range give 0 and that is final. For other purposes, the 0 on a grouped column
// only passes them to the next stage, so two days within "This week" still get an order between
// them.
int TvlGridDataController::CompareByField(int ARecordIndex1, int ARecordIndex2, TvlCustomDataField* AField,
                                          TvlDataComparePurpose APurpose)
{
    TvlCustomGridTableViewData* viewData = viewDataOf(this);
    // Only a column grouped by date ranges compares otherwise; sorting by
    // ranges needs them for grouping too.
    if (viewData == nullptr || !viewData->NeedsDateCompare(AField, dvpGrouping))
        return TvlDataController::CompareByField(ARecordIndex1, ARecordIndex2, AField, APurpose);
    // The values are read as sorting reads them: a record index may stand
    // for the record a search is looking for.
    Variant value1, value2;
    GetInternalValue(ARecordIndex1, AField, value1);
    GetInternalValue(ARecordIndex2, AField, value2);
    // Records whose dates fall into one range form one group.
    if (APurpose == dcpGrouping)
        return viewData->CompareValues(AField, value1, dvpGrouping, value2);
    // A grouped column orders by its ranges first: ordered by the dates
    // alone, the dates of one range would be split by those of ranges
    // inside it ("Yesterday" lies inside "This week"), giving the range
    // several groups.
    TvlCustomGridTableItem* item = itemOf(this, AField->Index());
    if (item != nullptr && item->GroupIndex() >= 0)
        if (const int r = viewData->CompareValues(AField, value1, dvpGrouping, value2))
            return r;
    // Reached when the column is not grouped or both values fall into one grouping range. Sorting
    // ranges decide here if they are in use, and equal ones stay equal; otherwise the plain values
    // decide below.
    if (viewData->NeedsDateCompare(AField, dvpSorting))
        return viewData->CompareValues(AField, value1, dvpSorting, value2);
    return TvlDataController::CompareByField(ARecordIndex1, ARecordIndex2, AField, APurpose);
}

// The view is locked before the controller and released after it in EndFullUpdate, so whatever the
// controller's own end of update triggers still falls inside the view's lock. The two calls must
// be paired.
void TvlGridDataController::BeginFullUpdate()
{
    if (TvlCustomGridTableView* view = GridView())
        view->BeginUpdate();
    TvlDataController::BeginFullUpdate();
}

void TvlGridDataController::EndFullUpdate()
{
    TvlDataController::EndFullUpdate();
    if (TvlCustomGridTableView* view = GridView())
        view->EndUpdate();
}

// The controller finishes its own handling first, so the view reacts to the changed filter state
// and not to the old one.
void TvlGridDataController::FilterChanged()
{
    TvlDataController::FilterChanged();
    if (TvlCustomGridTableView* view = GridView())
        view->FilterChanged();
}

// The index is passed on unchanged, since field and item indexes are the same.
void TvlGridDataController::ItemValueTypeClassChanged(int AItemIndex)
{
    TvlDataController::ItemValueTypeClassChanged(AItemIndex);
    if (TvlCustomGridTableView* view = GridView())
        view->ItemValueTypeClassChanged(AItemIndex);
}

// The view refreshes its record data only after the controller has updated its own; in the reverse
// order it would work from outdated records.
void TvlGridDataController::UpdateData()
{
    TvlDataController::UpdateData();
    if (TvlCustomGridTableView* view = GridView())
        view->UpdateRecordData();
}
