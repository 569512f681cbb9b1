// The data controller's filter: its criteria and their items, the lists of
// a field's values for a filter, and the additional filters.
#include <algorithm>

#include "ui/data/vlCustomData.h"
#include "ui/data/vlFilterConsts.h"

// ---- filter conditions

TvlCustomDataController* TvlDataFilterCriteriaItem::DataController() const
{
    // The owning criteria may be of another class, in which case the condition has no controller
    // and the result is null.
    auto* criteria = dynamic_cast<TvlDataFilterCriteria*>(Criteria());
    return criteria != nullptr ? criteria->DataController() : nullptr;
}

Variant TvlDataFilterCriteriaItem::GetDataValue(int ARecordIndex)
{
    Variant value = Null();
    if (TvlCustomDataField* field = Field())
        DataController()->GetFilterDataValue(ARecordIndex, field, value);
    return value;
}

String TvlDataFilterCriteriaItem::GetFieldCaption()
{
    TObject* item = GetItemLink();
    return item != nullptr ? DataController()->GetItemCaption(item) : String();
}

String TvlDataFilterCriteriaItem::GetFieldName()
{
    TObject* item = GetItemLink();
    return item != nullptr ? DataController()->GetFilterItemFieldName(item) : String();
}

TObject* TvlDataFilterCriteriaItem::GetItemLink() const
{
    // The link is read and written in different terms: SetItemLink keeps the field, while this
    // returns the item behind the field.
    TvlCustomDataField* field = Field();
    return field != nullptr ? field->Item() : nullptr;
}

void TvlDataFilterCriteriaItem::SetItemLink(TObject* AValue)
{
    // An object that is not a field is taken as an item and replaced by its field. An item the
    // controller does not know, or a condition without a controller, gives a null link.
    if (AValue != nullptr && dynamic_cast<TvlCustomDataField*>(AValue) == nullptr) {
        TvlCustomDataController* dc = DataController();
        AValue = dc != nullptr ? dc->Fields()->FieldByItem(AValue) : nullptr;
    }
    TvlFilterCriteriaItem::SetItemLink(AValue);
}

// ---- the controller's filter

TvlDataFilterCriteria::TvlDataFilterCriteria(TvlCustomDataController* ADataController)
    : FDataController(ADataController)
{
    SetStreamVersion(vlDefaultFilterStreamVersion);
}

TvlDataFilterCriteria::~TvlDataFilterCriteria()
{
    // The flag must be set before SetActive: DoChanged then returns at once, and the controller is
    // not told to filter again by criteria that are going away.
    FDestroying = true;
    SetActive(false);
}

const TClassInfo* TvlDataFilterCriteria::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDataFilterCriteria::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlDataFilterCriteria>("TvlDataFilterCriteria", &TvlFilterCriteria::StaticClassInfo())
            .Bool("Active", &TvlDataFilterCriteria::Active, &TvlDataFilterCriteria::SetActive, false)
            .Binary("Criteria", &TvlDataFilterCriteria::CriteriaData, &TvlDataFilterCriteria::SetCriteriaData)
            .Stored(&TvlDataFilterCriteria::HasCriteriaData)
            .Build();
    return info;
}

QByteArray TvlDataFilterCriteria::CriteriaData() const
{
    TMemoryStream stream;
    // The cast is needed because WriteData is not const. QByteArray copies the bytes, so the
    // result outlives the stream.
    const_cast<TvlDataFilterCriteria*>(this)->WriteData(&stream);
    return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

void TvlDataFilterCriteria::SetCriteriaData(const QByteArray& AValue)
{
    TMemoryStream stream;
    stream.Write(AValue.constData(), AValue.size());
    // Writing leaves the position at the end, so without the seek ReadData would start behind the
    // data.
    stream.Seek(0, soBeginning);
    ReadData(&stream);
}

TvlCustomDataField* TvlDataFilterCriteria::fieldOf(TObject* AItemLink) const
{
    // Callers may pass a field or an item. CreateItem and FindItemByItemLink both convert here, so
    // links are stored and searched as fields. Null is sorted out first, since FieldByItem would
    // match it with a field that has no item.
    if (AItemLink == nullptr)
        return nullptr;
    if (auto* field = dynamic_cast<TvlCustomDataField*>(AItemLink))
        return field;
    return FDataController->Fields()->FieldByItem(AItemLink);
}

int TvlDataFilterCriteria::GetIDByItemLink(TObject* AItemLink) { return FDataController->GetItemID(AItemLink); }

String TvlDataFilterCriteria::GetNameByItemLink(TObject* AItemLink) { return FDataController->GetItemName(AItemLink); }

TObject* TvlDataFilterCriteria::GetItemLinkByID(int AID) { return FDataController->GetItemByID(AID); }

TObject* TvlDataFilterCriteria::GetItemLinkByName(const String& AName) { return FDataController->GetItemByName(AName); }

std::unique_ptr<TvlFilterCriteriaItem> TvlDataFilterCriteria::CreateItem(TvlFilterCriteriaItemList* AParent,
                                                                         const String& ADisplayValue,
                                                                         const Variant& AValue,
                                                                         TvlFilterOperatorKind AOperatorKind,
                                                                         TObject* AItemLink)
{
    return std::make_unique<TvlDataFilterCriteriaItem>(AParent, ADisplayValue, AValue, AOperatorKind,
                                                       fieldOf(AItemLink));
}

std::unique_ptr<TvlFilterValueList> TvlDataFilterCriteria::CreateValueList()
{
    return std::make_unique<TvlDataFilterValueList>(this);
}

TvlFilterCriteriaItem* TvlDataFilterCriteria::FindItemByItemLink(TObject* AItemLink) const
{
    return TvlFilterCriteria::FindItemByItemLink(fieldOf(AItemLink));
}

bool TvlDataFilterCriteria::IsFiltering() const { return FActive && !IsEmpty() && !FDataController->IsGridMode(); }

void TvlDataFilterCriteria::SetActive(bool Value)
{
    // Setting the same value again must not trigger another round of filtering.
    if (Value == FActive)
        return;
    FActive = Value;
    Changed();
}

void TvlDataFilterCriteria::DoChanged()
{
    TvlCustomDataController* dc = FDataController;
    // Only the criteria that are the controller's own filter act on a change. Others, such as
    // those in a TvlDataFilterList, stop here, and the inherited DoChanged is not run for them
    // either.
    if (FDestroying || dc->IsDestroying() || dc->IsLoading() || this != dc->Filter())
        return;
    // The pending edit is posted before the controller filters again, and the inherited handling
    // comes last, when the controller has already taken in the change.
    dc->Post(false);
    dc->FilterChanged();
    TvlFilterCriteria::DoChanged();
}

void TvlDataFilterCriteria::Assign(const TPersistent* Source, bool AByIdOnly)
{
    const auto* source = dynamic_cast<const TvlDataFilterCriteria*>(Source);
    if (source == nullptr) {
        TvlFilterCriteria::Assign(Source, AByIdOnly);
        return;
    }
    // The conditions and the active state change inside one update block. EndUpdate must run on
    // the error path too, or the block would stay open.
    BeginUpdate();
    try {
        TvlFilterCriteria::Assign(Source, AByIdOnly);
        SetActive(source->FActive);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlDataFilterCriteria::AssignEvents(const TPersistent* Source)
{
    TvlFilterCriteria::AssignEvents(Source);
    if (const auto* source = dynamic_cast<const TvlDataFilterCriteria*>(Source))
        OnGetValueList = source->OnGetValueList;
}

// ---- value lists

void TvlDataFilterValueList::Load(int AItemIndex, bool AInitSortByDisplayText, bool AUseFilteredValues)
{
    TvlDataFilterCriteria* criteria = DataCriteria();
    TvlCustomDataController* dc = criteria->DataController();
    dc->CheckItemIndex(AItemIndex);
    ClearEntries();
    if (AInitSortByDisplayText)
        SortByDisplayText = dc->IsFilterValueListSortByDisplayText(AItemIndex);
    // The entries come in a fixed order: all, custom, the values, blanks, non-blanks.
    AddEntry(fviAll, Null(), false, GetFilterResourceString(vlFilterConsts::vlSFilterBoxAllCaption));
    AddEntry(fviCustom, Null(), false, GetFilterResourceString(vlFilterConsts::vlSFilterBoxCustomCaption));
    bool blanks = false;
    bool fromFiltered = false;
    // In grid mode no records are scanned, so blanks are offered without knowing whether there are
    // any.
    if (dc->IsGridMode())
        blanks = true;
    else {
        TvlCustomDataControllerInfo* info = dc->DataControllerInfo();
        // The filtered records are used just when there are some. If the filter leaves none of 100
        // records, all 100 are scanned, so the list still has values to offer.
        fromFiltered = AUseFilteredValues && info->GetRecordListCount() > 0;
        const int count = fromFiltered ? info->GetRecordListCount() : dc->GetRecordCount();
        TvlCustomDataField* field = dc->GetItemField(AItemIndex);
        std::vector<TvlFilterValueItem> met;
        for (int i = 0; i < count; ++i) {
            const int r = fromFiltered ? info->GetRecordListItem(i) : i;
            Variant value;
            dc->GetFilterDataValue(r, field, value);
            // Blank values set a flag instead of becoming entries: 3, null, 1, 3, null leaves 3,
            // 1, 3 in met and offers blanks once. Duplicates are removed later, in addValues.
            if (criteria->ValueIsNull(value))
                blanks = true;
            else
                met.push_back({fviValue, value, dc->GetFilterDisplayText(r, AItemIndex)});
        }
        addValues(std::move(met));
    }
    if (blanks)
        AddEntry(fviBlanks, Null(), false, GetFilterResourceString(vlFilterConsts::vlSFilterBoxBlanksCaption));
    bool nonBlanks = blanks;
    if (!nonBlanks && fromFiltered) {
        // The filter itself may hide the blanks: keep offering (NonBlanks).
        TvlFilterCriteriaItem* item = criteria->FindItemByItemLink(dc->GetItemField(AItemIndex));
        nonBlanks = item != nullptr && dynamic_cast<TvlFilterNotNullOperator*>(item->Operator()) != nullptr;
    }
    if (nonBlanks)
        AddEntry(fviNonBlanks, Null(), false,
                 GetFilterResourceString(vlFilterConsts::vlSFilterBoxNonBlanksCaption));
    // The handler runs last, so it gets the finished list and can still change it.
    if (criteria->OnGetValueList)
        criteria->OnGetValueList(criteria, AItemIndex, this);
}

void TvlDataFilterValueList::addValues(std::vector<TvlFilterValueItem> AValues)
{
    // The same list as adding the values one by one in sorted order (the
    // first of equal values stays; under a cap, the first distinct values
    // met), but sorted once: inserting each value into the list moves half
    // the list every time.
    const int n = int(AValues.size());
    if (n == 0)
        return;
    // Everything up to the final loop works on positions in AValues. The values themselves must
    // stay in place until then, because compare reads them.
    auto compare = [&](int A, int B) {
        return CompareItems(AValues[size_t(A)].Value, AValues[size_t(A)].DisplayText, AValues[size_t(B)].Value,
                            AValues[size_t(B)].DisplayText);
    };
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    QuickSortList(order, 0, n - 1, [&](int A, int B) {
        const int r = compare(A, B);
        // Equal values keep the order in which they were met, so the first of each run below is
        // the one met first.
        return r != 0 ? r : A - B;
    });
    std::vector<int> distinct;  // the first of each run of equal values, in sorted order
    // For the values 3, 1, 3 the sorted positions are 1, 0, 2. Position 2 equals its predecessor
    // and is dropped, leaving 1, 0.
    for (int i = 0; i < n; ++i)
        if (distinct.empty() || compare(distinct.back(), order[size_t(i)]) != 0)
            distinct.push_back(order[size_t(i)]);
    // A limit of 0 means no cap.
    const int limit = DataCriteria()->MaxValueListCount;
    if (limit != 0) {
        // The limit counts every entry, the special ones included.
        const int room = std::max(0, limit - GetCount());
        if (room < int(distinct.size())) {
            std::vector<int> first = distinct;
            // Positions tell the order in which values were met, so sorting a copy finds the last
            // one that still fits. With distinct 4, 0, 7, 2 and room for 2, the copy is 0, 2, 4, 7
            // and the cutoff 2, which keeps 0 and 2 in their sorted order. Without room the cutoff
            // is -1 and all values go.
            std::sort(first.begin(), first.end());
            const int last = room > 0 ? first[size_t(room - 1)] : -1;
            std::erase_if(distinct, [last](int i) { return i > last; });
        }
    }
    FItems.reserve(FItems.size() + distinct.size());
    for (int i : distinct)
        FItems.push_back(std::move(AValues[size_t(i)]));
}

// ---- additional filters

TvlDataFilterCriteria* TvlDataFilterList::Add(std::unique_ptr<TvlDataFilterCriteria> AFilter)
{
    // The list owns the filter; the returned pointer is valid until Free or Clear removes it.
    FItems.push_back(std::move(AFilter));
    return FItems.back().get();
}

void TvlDataFilterList::Free(TvlDataFilterCriteria* AFilter)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [AFilter](const auto& p) { return p.get() == AFilter; });
    if (it == FItems.end())
        return;
    // The filter is taken out of the list before it is destroyed at the end of the function, so
    // code run by its destructor finds a list that no longer holds it. A filter that is not in the
    // list is ignored.
    std::unique_ptr<TvlDataFilterCriteria> filter = std::move(*it);
    FItems.erase(it);
}

void TvlDataFilterList::Clear()
{
    while (!FItems.empty()) {
        // As in Free, each filter leaves the list before its destructor runs.
        std::unique_ptr<TvlDataFilterCriteria> filter = std::move(FItems.back());
        FItems.pop_back();
    }
}

void TvlDataFilterList::RemoveItemByField(TvlCustomDataField* AField)
{
    for (auto& filter : FItems)
        filter->RemoveItemByItemLink(AField);
}

bool TvlDataFilterList::Contains(const TvlDataFilterCriteria* AFilter) const
{
    // Addresses are compared and AFilter itself is not accessed.
    return std::any_of(FItems.begin(), FItems.end(), [AFilter](const auto& p) { return p.get() == AFilter; });
}
