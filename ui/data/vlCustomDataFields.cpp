// Fields and the data that fills them: the controller's fields and field
// lists, the readers of a record's values, record keys and saved selections,
// and the data provider between a user data source and the controller.
#include <algorithm>

#include "ui/data/vlCustomData.h"
#include "ui/data/vlCustomDataPrivate.h"

using namespace vlCustomDataPrivate;

// ============================================================ QuickSortList

void QuickSortList(std::vector<int>& AList, int L, int R, const std::function<int(int, int)>& ACompare)
{
    if (AList.empty())
        return;
    // The bounds are clamped to the list, so a range reaching past either end sorts just the part
    // that exists.
    L = std::max(L, 0);
    R = std::min(R, int(AList.size()) - 1);
    while (L < R) {
        int i = L, j = R;
        // The pivot is kept as a value, not as a position, so swaps cannot change what the scans
        // compare with. The sum is shifted as unsigned: L=2 and R=7 give 9 >> 1 = 4.
        const int pivot = AList[size_t(unsigned(L + R) >> 1)];
        do {
            // The pivot (or what a swap left in its place) stops each scan;
            // the bounds keep a compare that is not an ordering inside the range.
            while (i < R && ACompare(AList[size_t(i)], pivot) < 0)
                ++i;
            while (j > L && ACompare(AList[size_t(j)], pivot) > 0)
                --j;
            // Equal elements are swapped too, and i == j still steps both indexes, which is what
            // ends the inner loop. The sort is therefore not stable; a caller that needs equal
            // elements in their old order must break ties in its compare, as TvlKeys::Store does.
            if (i <= j) {
                std::swap(AList[size_t(i)], AList[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller part by recursion, the larger by the loop: the stack
        // stays logarithmic whatever the data.
        if (j - L < R - i) {
            if (L < j)
                QuickSortList(AList, L, j, ACompare);
            // With L=0, R=9, j=2 and i=3 the left part is 2 wide and the right one 6, so 0..2 is
            // sorted by the call and the loop goes on with 3..9.
            L = i;
        } else {
            if (i < R)
                QuickSortList(AList, i, R, ACompare);
            R = j;
        }
    }
}

// ============================================================ descriptions

TvlSelectionChangedInfo::TvlSelectionChangedInfo(int ARowIndex1, int ARowIndex2)
{
    // -1 stands for no row, and a row given twice is stored once: (3, 3) yields the single row 3,
    // (-1, 5) the single row 5, (-1, -1) an empty list.
    if (ARowIndex1 != -1)
        RowIndexes.push_back(ARowIndex1);
    if (ARowIndex2 != -1 && ARowIndex2 != ARowIndex1)
        RowIndexes.push_back(ARowIndex2);
}

int TvlSelectionChangedInfo::GetRowIndex(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        throw EListError(LoadResStringFmt(RtlConsts::SListIndexError, {Index}));
    return RowIndexes[size_t(Index)];
}

// ============================================================ support classes

TvlDataControllerNotifier::TvlDataControllerNotifier(TvlCustomDataController* ADataController)
    : TComponent(nullptr), FDataController(ADataController)
{
}

void TvlDataControllerNotifier::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Removals are passed on to the controller, with one exception: the notifier's own removal
    // while it is being destroyed.
    if (Operation == opRemove && !(AComponent == this && ComponentState().Contains(csDestroying)))
        FDataController->RemoveNotification(AComponent);
}

TvlValueDefUnboundReader::~TvlValueDefUnboundReader() { Clear(); }

void TvlValueDefUnboundReader::SetValue(TvlValueDef* AValueDef, const Variant& AValue)
{
    // FItems and FValues run in parallel by position. FValues can be the shorter one after
    // Truncate, so it is grown with empty slots up to the length of FItems before the slot is
    // used. A slot gets its Variant on first use and later calls overwrite that same Variant.
    auto it = std::find(FItems.begin(), FItems.end(), AValueDef);
    size_t index = size_t(it - FItems.begin());
    if (it == FItems.end())
        FItems.push_back(AValueDef);
    while (FValues.size() < FItems.size())
        FValues.emplace_back();
    if (!FValues[index])
        FValues[index] = std::make_unique<Variant>();
    *FValues[index] = AValue;
}

Variant TvlValueDefUnboundReader::ValueFor(TvlValueDef* AValueDef)
{
    // SetValue stores the definition pointer as it was given, so a lookup through a mirror has to
    // go by the public definition behind it. A definition that was never set, or whose slot was
    // truncated or is still empty, reads as Null.
    TvlValueDef* def = AValueDef;
    if (auto* mirror = dynamic_cast<TvlInternalValueDef*>(AValueDef))
        def = mirror->PublicDefinition();
    const auto it = std::find(FItems.begin(), FItems.end(), def);
    const size_t index = size_t(it - FItems.begin());
    if (it == FItems.end() || index >= FValues.size() || !FValues[index])
        return Null();
    return *FValues[index];
}

namespace {
TvlCustomDataField* fieldOfDef(TvlValueDef* AValueDef)
{
    // A mirror answers with its public definition's link: the field.
    void* link = AValueDef->LinkedItem();
    // createData hands the link over as a TObject pointer, so the void pointer must go back
    // through TObject before it is cast down to the field. A direct cast to the field type would
    // be wrong if the TObject base sat at another address.
    return link != nullptr ? static_cast<TvlCustomDataField*>(static_cast<TObject*>(link)) : nullptr;
}

// Internal fields (record handles, detail objects) are never filled from a reader.
bool isInternalDef(TvlValueDef* AValueDef)
{
    // A definition without a linked field counts as internal too, so a reader skips it instead of
    // looking for a field that is not there.
    TvlCustomDataField* field = fieldOfDef(AValueDef);
    return field == nullptr || field->IsInternal();
}
}  // namespace

bool TvlValueDefUnboundReader::SkipsDefinition(TvlValueDef* AValueDef) { return isInternalDef(AValueDef); }

void TvlValueDefUnboundReader::Truncate(int ACount)
{
    // Just the values are cut; FItems keeps its definitions and their positions. With 5
    // definitions, Truncate(2) leaves values 0 and 1, and the definition at position 3 reads as
    // Null until SetValue grows FValues back to 5 slots. A negative count clears all values.
    while (int(FValues.size()) > std::max(ACount, 0))
        FValues.pop_back();
}

String TvlValueDefRecordReader::TextFor(TvlValueDef* AValueDef)
{
    TvlCustomDataField* field = fieldOfDef(AValueDef);
    if (field == nullptr || field->IsInternal())
        return {};
    String text;
    FDataController->GetInternalDisplayText(FRecordIndex, field, text);
    return text;
}

Variant TvlValueDefRecordReader::ValueFor(TvlValueDef* AValueDef)
{
    // Unlike TextFor, this also reads internal fields; just a definition without a field gives
    // Null.
    TvlCustomDataField* field = fieldOfDef(AValueDef);
    if (field == nullptr)
        return Null();
    Variant v;
    FDataController->GetInternalValue(FRecordIndex, field, v);
    return v;
}

bool TvlValueDefRecordReader::SkipsDefinition(TvlValueDef* AValueDef) { return isInternalDef(AValueDef); }

// ============================================================ fields

TvlCustomDataField::TvlCustomDataField(TvlCustomDataFieldList* AFieldList) : FFieldList(AFieldList) {}

// The definition goes with the field unless Reassign has moved it to another field first, which
// leaves FValueDef null here.
TvlCustomDataField::~TvlCustomDataField() { clearData(); }

TvlCustomDataController* TvlCustomDataField::GetDataController() const { return FFieldList->DataController(); }

int TvlCustomDataField::Index() const { return FFieldList->IndexOf(this); }

void TvlCustomDataField::SetIndex(int AIndex)
{
    // The index is -1 for a field that is not in the list, and move must not be called with that.
    const int cur = Index();
    if (cur >= 0 && AIndex != cur)
        FFieldList->move(cur, AIndex);
}

void TvlCustomDataField::SetIsInternal(bool Value)
{
    FIsInternal = Value;
    // The recount moves the field to the other side of the border between item and internal
    // fields, so its index may change here.
    FFieldList->recount();
}

bool TvlCustomDataField::CanModify(bool) const
{
    // The argument plays no part. In provider mode a field can be modified even without a value
    // definition of its own.
    return GetValueDef() != nullptr || GetDataController()->IsProviderMode();
}

TvlValueDef* TvlCustomDataField::GetValueDef() const
{
    // A field that references another has no column of its own, so the answer comes from the end
    // of the chain. The loop ends because SetReferenceField refuses a reference that would close a
    // cycle. GetValueTypeClass and GetTextStored walk the same way.
    const TvlCustomDataField* f = this;
    while (f->FReferenceField != nullptr)
        f = f->FReferenceField;
    return f->FValueDef;
}

TvlValueTypeClass TvlCustomDataField::GetValueTypeClass() const
{
    const TvlCustomDataField* f = this;
    while (f->FReferenceField != nullptr)
        f = f->FReferenceField;
    return f->FValueTypeClass;
}

bool TvlCustomDataField::GetTextStored() const
{
    const TvlCustomDataField* f = this;
    while (f->FReferenceField != nullptr)
        f = f->FReferenceField;
    return f->FTextStored;
}

void TvlCustomDataField::createData()
{
    // An earlier definition is dropped first, so a field never owns two. A field without a value
    // type, or one that references another field, is left without a definition.
    clearData();
    if (FValueTypeClass == nullptr || FReferenceField != nullptr)
        return;
    FValueDef = GetDataController()->DataStorage()->ValueDefs()->AddDefinition(
        FValueTypeClass, FIsInternal, static_cast<TObject*>(this), FTextStored);
}

void TvlCustomDataField::clearData()
{
    if (FValueDef == nullptr || FReferenceField != nullptr)
        return;
    // The field forgets the definition before the owner deletes it, so code that runs during the
    // delete cannot reach it through this field.
    TvlValueDef* def = FValueDef;
    FValueDef = nullptr;
    def->Owner()->Delete(def);
}

void TvlCustomDataField::beginRecreateData()
{
    // The lock counts nested calls: the outermost begin drops the definition and the matching end
    // builds the new one, so several changes inside one pair cost a single rebuild. Each begin
    // needs its end, or the field stays without a definition.
    if (FRecreateDataLock++ == 0)
        clearData();
}

void TvlCustomDataField::endRecreateData()
{
    if (--FRecreateDataLock == 0)
        createData();
}

void TvlCustomDataField::SetValueTypeClass(TvlValueTypeClass Value)
{
    // On a referencing field the call is ignored, since its type is read from the field it
    // references. A null class is allowed and leaves the field without a definition, because
    // createData stops there.
    if (FReferenceField != nullptr || Value == FValueTypeClass)
        return;
    beginRecreateData();
    FValueTypeClass = Value;
    endRecreateData();
}

void TvlCustomDataField::SetTextStored(bool Value)
{
    if (FReferenceField != nullptr || Value == FTextStored)
        return;
    beginRecreateData();
    FTextStored = Value;
    endRecreateData();
}

void TvlCustomDataField::SetReferenceField(TvlCustomDataField* AField)
{
    if (AField == FReferenceField)
        return;
    // The reference is stored to the end of the chain: if B already references C, setting B on A
    // stores C. Longer chains can still arise when a referenced field later gets a reference
    // itself, which is why the getters loop. A null AField ends the reference, and the field then
    // has no type until one is set.
    TvlCustomDataField* last = AField;
    while (last != nullptr && last->FReferenceField != nullptr)
        last = last->FReferenceField;
    if (last == this)
        return;  // would close a cycle
    // The field's own definition must go while FReferenceField is still null: once the reference
    // is set, both SetValueTypeClass and clearData return without doing anything.
    if (FReferenceField == nullptr)
        SetValueTypeClass(nullptr);
    FReferenceField = last;
}

void TvlCustomDataField::Reassign(TvlCustomDataField* ASource)
{
    // This has an effect just for a field with a definition of its own; while FReferenceField is
    // set, clearData leaves everything alone. For that reason it comes before the reference is
    // dropped.
    clearData();
    FReferenceField = nullptr;
    FValueDef = ASource->FValueDef;
    FValueTypeClass = ASource->FValueTypeClass;
    FTextStored = ASource->FTextStored;
    // Ownership moves with the pointer. If the source kept it, its destructor would delete the
    // definition that now belongs to this field.
    ASource->FValueDef = nullptr;
    ASource->FValueTypeClass = nullptr;
    // The definition still links to the source, which is about to be destroyed when Remove calls
    // this. Without the new link fieldOfDef would return the old field.
    if (FValueDef != nullptr)
        FValueDef->SetLinkedItem(static_cast<TObject*>(this));
}

TvlCustomDataFieldList::TvlCustomDataFieldList(TvlCustomDataController* ADataController)
    : FDataController(ADataController)
{
}

TvlCustomDataFieldList::~TvlCustomDataFieldList() { Clear(); }

void TvlCustomDataFieldList::RemoveNotification(TComponent* AComponent)
{
    for (auto& f : FItems)
        f->RemoveNotification(AComponent);
}

int TvlCustomDataFieldList::IndexOf(const TvlCustomDataField* AField) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AField)
            return int(i);
    return -1;
}

void TvlCustomDataFieldList::recount()
{
    // Internal fields always go behind the item fields.
    std::stable_partition(FItems.begin(), FItems.end(), [](const auto& f) { return !f->GetIsInternal(); });
    // The partition is stable, so the order within both groups is kept: item A, internal X, item B
    // becomes A, B, X with an internal count of 1.
    FInternalCount = int(std::count_if(FItems.begin(), FItems.end(), [](const auto& f) { return f->GetIsInternal(); }));
}

void TvlCustomDataFieldList::move(int ACurIndex, int ANewIndex)
{
    // The new index counts in the list after the field has been taken out: in A B C D, moving 1 to
    // 3 gives A C D B. After the erase Count() - 1 is the end position, so the clamp also keeps
    // the insert valid. An item field moved behind the internal ones is brought back by recount.
    ANewIndex = std::clamp(ANewIndex, 0, Count() - 1);
    auto f = std::move(FItems[size_t(ACurIndex)]);
    FItems.erase(FItems.begin() + ACurIndex);
    FItems.insert(FItems.begin() + ANewIndex, std::move(f));
    recount();
}

void TvlCustomDataFieldList::Add(std::unique_ptr<TvlCustomDataField> AField)
{
    // An internal field goes to the very end, an item field right behind the last item field, so
    // existing fields keep their order.
    if (AField->GetIsInternal())
        FItems.push_back(std::move(AField));
    else
        FItems.insert(FItems.begin() + ItemCount(), std::move(AField));
    recount();
}

void TvlCustomDataFieldList::Remove(TvlCustomDataField* AField)
{
    const int index = IndexOf(AField);
    if (index < 0)
        return;
    FieldDestroyed = true;
    // The first field that referenced it takes its column over; the others
    // follow that one.
    TvlCustomDataField* heir = nullptr;
    // References are settled while AField is still intact, as the heir needs its definition and
    // type. If B and C both reference A, removing A gives A's definition to B and makes C
    // reference B, so the stored column survives.
    for (auto& f : FItems) {
        if (f.get() == AField || f->FReferenceField != AField)
            continue;
        if (heir == nullptr) {
            heir = f.get();
            heir->Reassign(AField);
        } else {
            f->FReferenceField = heir;
        }
    }
    // The field leaves the list first but stays alive in this local, so the controller can still
    // look at it in FieldRemoved. It is destroyed last, after the list has been recounted.
    std::unique_ptr<TvlCustomDataField> owned = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    FDataController->FieldRemoved(owned.get());
    recount();
    owned.reset();
}

void TvlCustomDataFieldList::Clear()
{
    // The list empties from the back, so internal fields go first. The controller gets a
    // FieldRemoved call for each field, also when the list's destructor runs this, so it must
    // still be able to take that call then.
    while (!FItems.empty())
        Remove(FItems.back().get());
}

TvlCustomDataField* TvlCustomDataFieldList::FieldByItem(const TObject* AItem) const
{
    // Pointers are compared and the first match wins. A null item would match a field that has no
    // item, so callers check for null beforehand.
    for (const auto& f : FItems)
        if (f->Item() == AItem)
            return f.get();
    return nullptr;
}

// ============================================================ keys

TvlKeys::~TvlKeys() = default;

void TvlKeys::Clear() { FKeys.clear(); }

void TvlKeys::Store(TvlCustomDataController* ADataController)
{
    Clear();
    FDataController = ADataController;
    FKeyFields.clear();
    ADataController->GetKeyFields(FKeyFields);
    // The derived class fills FKeys here and relies on FDataController and FKeyFields being set
    // already.
    DoStore();
    std::vector<size_t> order(FKeys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // QuickSortList sorts ints, so the keys are sorted through a list of their positions and moved
    // into place afterwards.
    std::vector<int> idx(order.begin(), order.end());
    QuickSortList(idx, 0, int(idx.size()) - 1, [this](int a, int b) {
        const int r = VarCompare(FKeys[size_t(a)]->Key, FKeys[size_t(b)]->Key);
        // Equal keys fall back to their stored position: positions 2 and 5 compare as -3, so 2
        // stays first and the order is the same on every run.
        return r != 0 ? r : a - b;
    });
    std::vector<std::unique_ptr<TvlKeyInfo>> sorted;
    for (int i : idx)
        sorted.push_back(std::move(FKeys[size_t(i)]));
    FKeys = std::move(sorted);
}

void TvlKeys::Restore(TvlCustomDataController* ADataController)
{
    FDataController = ADataController;
    // The key fields are read anew from the controller passed in; those collected by Store are not
    // reused.
    FKeyFields.clear();
    ADataController->GetKeyFields(FKeyFields);
    if (!FKeys.empty()) {
        DoRestore();
        // Stored keys serve one restore. A second Restore without a Store in between finds none
        // and does nothing.
        Clear();
    }
}

bool TvlKeys::Find(int ARecordIndex, int& AIndex) const
{
    // The key of the record is built once and compared with the stored keys one after another; the
    // first equal one wins. AIndex is left untouched when nothing matches, and a found index holds
    // just until the next Delete. Store or Restore must have set the controller and key fields
    // before.
    Variant key;
    FDataController->GetKeyValues(ARecordIndex, FKeyFields, key);
    for (size_t i = 0; i < FKeys.size(); ++i)
        if (VarCompare(FKeys[i]->Key, key) == 0) {
            AIndex = int(i);
            return true;
        }
    return false;
}

void TvlKeys::Delete(int AIndex) { FKeys.erase(FKeys.begin() + AIndex); }

void TvlSelectedKeys::DoStore()
{
    TvlDataSelection* sel = FDataController->DataControllerInfo()->Selection();
    for (int i = 0; i < sel->GetCount(); ++i) {
        const TvlDataSelectionEntry& e = sel->GetItem(i);
        // Skipped entries leave gaps and the keys are sorted later, so each key remembers its
        // place in the selection: if entry 1 of 0..2 is skipped, the keys carry SelectedIndex 0
        // and 2.
        if (e.Level < 0 || e.RecordIndex >= FDataController->GetRecordCount())
            continue;
        auto info = std::make_unique<TvlSelectedKeyInfo>();
        info->SelectedIndex = i;
        FDataController->GetKeyValues(e.RecordIndex, FKeyFields, info->Key);
        FKeys.push_back(std::move(info));
    }
    FDataController->DataControllerInfo()->SaveExpanding(TvlDataExpandingStates{desExpanded, desSelected});
}

void TvlSelectedKeys::DoRestore()
{
    TvlDataSelection* sel = FDataController->DataControllerInfo()->Selection();
    if (sel->GetCount() == 0)
        return;
    // Records are walked in their new order. A selected record that was number 4 and whose key now
    // turns up at 1 gets RecordIndex 1. A matched key is deleted, so equal keys are each given a
    // record of their own, and the walk stops as soon as no keys are left.
    for (int r = 0; r < FDataController->GetRecordCount() && !FKeys.empty(); ++r) {
        int k = -1;
        if (!Find(r, k))
            continue;
        const int pos = static_cast<TvlSelectedKeyInfo*>(FKeys[size_t(k)].get())->SelectedIndex;
        if (pos >= 0 && pos < sel->GetCount()) {
            sel->GetItem(pos).RecordIndex = r;
            Delete(k);
        }
    }
    // Keys still here found no record again. Their entries are just marked, because SelectedIndex
    // counts positions in the full selection and a delete at this point would shift the remaining
    // ones.
    for (const auto& key : FKeys) {
        const int pos = static_cast<TvlSelectedKeyInfo*>(key.get())->SelectedIndex;
        if (pos >= 0 && pos < sel->GetCount())
            sel->GetItem(pos).RecordIndex = -1;
    }
    // Deleting from the back keeps the positions still to be visited unchanged.
    for (int i = sel->GetCount() - 1; i >= 0; --i)
        if (sel->GetItem(i).RecordIndex == -1)
            sel->InternalDelete(i);
    FDataController->DataControllerInfo()->ExpandingChanged();
}

TvlSaveObject::TvlSaveObject()
    : FDetailKeys(std::make_unique<TvlDetailKeys>()), FSelectedKeys(std::make_unique<TvlSelectedKeys>())
{
}

TvlSaveObject::~TvlSaveObject()
{
    FSelectedKeys.reset();
    FDetailKeys.reset();
}

void TvlSaveObject::Save(TvlCustomDataController* ADataController)
{
    if (ADataController->IsCreatingLinkObject() || ADataController->IsDestroying() ||
        !ADataController->IsRecordIDSupported())
        return;
    // Detail keys go before selected keys, here and in Restore.
    FDetailKeys->Store(ADataController);
    FSelectedKeys->Store(ADataController);
}

void TvlSaveObject::Restore(TvlCustomDataController* ADataController)
{
    if (ADataController->IsCreatingLinkObject())
        return;
    if (ADataController->IsRecordIDSupported()) {
        FDetailKeys->Restore(ADataController);
        FSelectedKeys->Restore(ADataController);
    } else {
        // Without record IDs Save has stored no keys to match records by, so the controller checks
        // its selection and bookmark itself.
        ADataController->CheckSelectionAndBookmark();
    }
}

// ============================================================ provider

TvlUserDataSource::~TvlUserDataSource()
{
    // The loop runs over a copy, since SetCustomDataSource(nullptr) erases the provider from
    // Providers and would invalidate the iteration.
    for (TvlCustomDataProvider* p : std::vector<TvlCustomDataProvider*>(Providers))
        p->SetCustomDataSource(nullptr);
}

TvlCustomDataController* TvlUserDataSource::DataController() const
{
    // source() sets CurrentProvider, so with several providers on one data source the controller
    // returned here depends on which of them called last.
    return CurrentProvider != nullptr ? CurrentProvider->DataController() : nullptr;
}

TvlCustomDataProvider::TvlCustomDataProvider(TvlCustomDataController* ADataController)
    : FDataController(ADataController)
{
}

TvlCustomDataProvider::~TvlCustomDataProvider()
{
    // The source outlives this provider, so both its list and CurrentProvider must forget the
    // pointer.
    if (FCustomDataSource != nullptr) {
        auto& list = FCustomDataSource->Providers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (FCustomDataSource->CurrentProvider == this)
            FCustomDataSource->CurrentProvider = nullptr;
    }
}

TvlUserDataSource* TvlCustomDataProvider::source()
{
    // The source learns which provider is calling, which is what its DataController() answers
    // from. Calls into the source therefore go through here rather than through FCustomDataSource
    // directly.
    if (FCustomDataSource != nullptr)
        FCustomDataSource->CurrentProvider = this;
    return FCustomDataSource;
}

void TvlCustomDataProvider::SetCustomDataSource(TvlUserDataSource* Value)
{
    if (!CanUseStorage() || Value == FCustomDataSource)
        return;
    if (FCustomDataSource != nullptr) {
        auto& list = FCustomDataSource->Providers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (FCustomDataSource->CurrentProvider == this)
            FCustomDataSource->CurrentProvider = nullptr;
    }
    FCustomDataSource = Value;
    if (Value != nullptr)
        Value->Providers.push_back(this);
    // The new link is already in place when the structure is updated, and the controller can tell
    // from the flag that a change of source is the cause. The guard drops the flag on leaving the
    // scope, also when UpdateStructure throws.
    FDataController->FInSetCustomDataSource = true;
    Finally reset{[this] { FDataController->FInSetCustomDataSource = false; }};
    if (!FDataController->IsDestroying())
        FDataController->UpdateStructure();
}

int TvlCustomDataProvider::handleOf(int ARecordIndex)
{
    // The controller counts records by index while the source knows them by handle; the record
    // handles field holds the translation. Without that field, or with no handle stored for the
    // record, the result is -1.
    TvlCustomDataField* f = FDataController->FRecordHandlesField;
    if (f == nullptr)
        return -1;
    Variant v;
    FDataController->GetInternalValue(ARecordIndex, f, v);
    return VarIsNull(v) || VarIsEmpty(v) ? -1 : v.AsInteger();
}

int TvlCustomDataProvider::itemHandleOf(TvlCustomDataField* AField)
{
    // The source is not checked for null here, so callers must have done that.
    return source()->GetItemHandle(AField->Index());
}

int TvlCustomDataProvider::recordIndexOfHandle(int AHandle)
{
    // This is a linear search that reads a stored value per record, so each append or insert costs
    // more as the record count grows.
    for (int r = 0; r < FDataController->GetRecordCount(); ++r)
        if (handleOf(r) == AHandle)
            return r;
    return -1;
}

int TvlCustomDataProvider::AddRecordHandle(int AHandle)
{
    if (FCustomDataSource == nullptr || FDataController->FRecordHandlesField == nullptr)
        return -1;
    // The storage gives the new record its index and the handle is written into it at once, so
    // that handleOf and recordIndexOfHandle can find it.
    const int r = FDataController->DataStorage()->AddRecord();
    FDataController->DataStorage()->PutValue(r, FDataController->FRecordHandlesField->GetValueDef(), Variant(AHandle));
    return r;
}

void TvlCustomDataProvider::LoadRecordHandles()
{
    if (TvlUserDataSource* s = source())
        s->LoadRecordHandles();
}

void TvlCustomDataProvider::CustomSort()
{
    if (TvlUserDataSource* s = source())
        s->CustomSort();
}

bool TvlCustomDataProvider::IsCustomSorting() const
{
    // The cast is needed because source() records the current provider and so is not const.
    return FCustomDataSource != nullptr && const_cast<TvlCustomDataProvider*>(this)->source()->IsCustomSorting();
}

bool TvlCustomDataProvider::IsRecordIdSupported() const
{
    return FCustomDataSource != nullptr && const_cast<TvlCustomDataProvider*>(this)->source()->IsRecordIdSupported();
}

bool TvlCustomDataProvider::CanDelete() const { return FDataController->DataControllerInfo()->GetRecordListCount() > 0; }

std::unique_ptr<TvlValueDefReader> TvlCustomDataProvider::CreateValueDefReader() const
{
    return std::make_unique<TvlValueDefReader>();
}

int TvlCustomDataProvider::AppendRecord()
{
    TvlUserDataSource* s = source();
    if (s == nullptr)
        return -1;
    // The source returns a handle, not an index. The record must already be in the storage with
    // that handle by then, or the result is -1.
    return recordIndexOfHandle(s->AppendRecord());
}

void TvlCustomDataProvider::DeleteRecord(int ARecordIndex)
{
    if (TvlUserDataSource* s = source())
        s->DeleteRecord(handleOf(ARecordIndex));
}

int TvlCustomDataProvider::InsertRecord(int ARecordIndex)
{
    TvlUserDataSource* s = source();
    if (s == nullptr)
        return -1;
    // A source that cannot insert gets an append instead, so the new record need not stand at
    // ARecordIndex; callers must use the returned index.
    const int handle = s->IsInsertSupported() ? s->InsertRecord(handleOf(ARecordIndex)) : s->AppendRecord();
    return recordIndexOfHandle(handle);
}

bool TvlCustomDataProvider::GetDetailHasChildren(int ARecordIndex, int ARelationIndex)
{
    TvlUserDataSource* s = source();
    return s != nullptr && s->GetDetailHasChildren(ARecordIndex, ARelationIndex);
}

String TvlCustomDataProvider::GetDisplayText(int ARecordIndex, TvlCustomDataField* AField)
{
    TvlUserDataSource* s = source();
    return s != nullptr ? s->GetDisplayText(handleOf(ARecordIndex), itemHandleOf(AField)) : String();
}

Variant TvlCustomDataProvider::GetRecordId(int ARecordIndex)
{
    TvlUserDataSource* s = source();
    return s != nullptr ? s->GetRecordId(handleOf(ARecordIndex)) : Null();
}

Variant TvlCustomDataProvider::GetValue(int ARecordIndex, TvlCustomDataField* AField)
{
    TvlUserDataSource* s = source();
    return s != nullptr ? s->GetValue(handleOf(ARecordIndex), itemHandleOf(AField)) : Null();
}

void TvlCustomDataProvider::SetValue(int ARecordIndex, TvlCustomDataField* AField, const Variant& AValue)
{
    if (TvlUserDataSource* s = source())
        s->SetValue(handleOf(ARecordIndex), itemHandleOf(AField), AValue);
}

void TvlCustomDataProvider::SetRecordCount(int ACount)
{
    if (TvlUserDataSource* s = source())
        s->SetRecordCount(ACount);
}

int TvlCustomDataProvider::NativeCompareFunc(int ARecordIndex1, int ARecordIndex2, TvlCustomDataField* AField)
{
    TvlUserDataSource* s = source();
    return s != nullptr ? s->NativeCompareFunc(handleOf(ARecordIndex1), handleOf(ARecordIndex2), itemHandleOf(AField))
                        : 0;
}

int TvlCustomDataProvider::NativeCompare(int ARecordIndex1, int ARecordIndex2, TvlCustomDataField* AField)
{
    TvlDataStorage* storage = FDataController->DataStorage();
    TvlValueDef* def = AField->GetValueDef();
    if (def == nullptr)
        return 0;
    if (ARecordIndex1 < 0 && ARecordIndex2 < 0)
        return storage->CompareRecordValues(ARecordIndex1, ARecordIndex2, def);
    // A negative index is read from the storage, any other from the source if there is one:
    // comparing -1 with 5 takes one side from each. The result of GetInfoForCompare is negated
    // because it has the opposite sense to that of CompareInfoOf.
    auto info = [&](int r, const TvlValueData*& data) -> bool {
        if (r < 0 || source() == nullptr)
            return storage->CompareInfoOf(r, def, data);
        return !source()->GetInfoForCompare(handleOf(r), itemHandleOf(AField), data);
    };
    const TvlValueData* d1 = nullptr;
    const TvlValueData* d2 = nullptr;
    const bool n1 = info(ARecordIndex1, d1);
    const bool n2 = info(ARecordIndex2, d2);
    // Both data pointers are used together here, so the data got for the first record must still
    // be valid after the second has been fetched.
    return def->ComparePrepared(n1, n2, d1, d2);
}

void TvlCustomDataProvider::ActiveChanged(bool AActive)
{
    FDataController->SetActiveState(AActive);
    ResetEditing();
}

void TvlCustomDataProvider::DataChanged(TvlDataChangeKind AKind, int AItemIndex, int ARecordIndex)
{
    // Frozen data holds back just the notification; the reset below runs either way.
    if (!IsDataFrozen())
        FDataController->NotifyDataChanged(AKind, AItemIndex, ARecordIndex);
    if (FDataChangedLocked)
        ResetChanging();
    else
        ResetEditing();
}

void TvlCustomDataProvider::FocusedRecordChanged(int)
{
    FDataController->ProviderFocusChanged();
    ResetChanging();
}

void TvlCustomDataProvider::LayoutChanged() { FDataController->UpdateActiveState(); }
