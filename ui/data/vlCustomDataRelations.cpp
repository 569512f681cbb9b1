// Master-detail relations of the data controller: the relation list, the
// detail object of each master record (kept in an internal Object field as a
// handle into the list's own table), pattern and clone controllers, and the
// expanding and collapsing of a record's details.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "ui/data/vlCustomData.h"
#include "ui/data/vlCustomDataPrivate.h"
#include "ui/data/vlDataConsts.h"

using namespace vlCustomDataPrivate;
using namespace vlDataConsts;

namespace {

// Throws EListError with the offending index in the message. GetDetailLinkObject and
// GetDetailHasChildren call it before they use a relation index taken from their caller.
void checkRelationIndex(const TvlCustomDataRelationList* AList, int ARelationIndex)
{
    if (ARelationIndex < 0 || ARelationIndex >= AList->GetCount())
        throw EListError(LoadResStringFmt(RtlConsts::SListIndexError, {ARelationIndex}));
}

// True when at least one relation has a pattern controller attached. A null list counts as having
// none, so callers can pass the list of a controller that never created one. GetDetailObject
// relies on a true result to know that the list is not empty.
bool hasRelationWithDetailController(const TvlCustomDataRelationList* AList)
{
    if (AList == nullptr)
        return false;
    for (int i = 0; i < AList->GetCount(); ++i)
        if (AList->GetItem(i)->DetailDataController() != nullptr)
            return true;
    return false;
}

// The detail controllers held by the link objects of one detail object.
std::vector<TvlCustomDataController*> detailControllersOf(const TvlCustomDataController* AMaster,
                                                          const TvlDetailObject& ADetail, int ARelationIndex = -1)
{
    // The result is a snapshot of plain pointers and owns nothing. Callers loop over it while they
    // detach controllers, so no iterator into InfoObjects is held at that time. Slots without an
    // info object or a link object are passed over, as are links for which the master returns no
    // controller.
    std::vector<TvlCustomDataController*> result;
    for (size_t i = 0; i < ADetail.InfoObjects.size(); ++i) {
        const auto& info = ADetail.InfoObjects[i];
        if ((ARelationIndex == -1 || int(i) == ARelationIndex) && info && info->LinkObject)
            if (TvlCustomDataController* dc = AMaster->GetDetailDataController(info->LinkObject.get()))
                result.push_back(dc);
    }
    return result;
}

}  // namespace

// ============================================================ relation

TvlCustomDataRelation::TvlCustomDataRelation(TvlCustomDataRelationList* ARelationList, TObject* AItem)
    : FItem(AItem), FRelationList(ARelationList)
{
}

// Only the pattern is handled here. Clones reach this relation through their own FMasterRelation,
// and Remove detaches those before it lets the relation go.
TvlCustomDataRelation::~TvlCustomDataRelation()
{
    // A pattern outliving its relation must not point back at it.
    if (FDetailDataController != nullptr && FDetailDataController->FMasterRelation == this)
        FDetailDataController->detachFromMaster();
}

void TvlCustomDataRelation::Changed()
{
    if (FRelationList != nullptr)
        FRelationList->Changed(this);
}

// Null once the relation has been taken out of its list, because Remove clears FRelationList.
// Walks up to the master, such as GetRootDataController, end there.
TvlCustomDataController* TvlCustomDataRelation::GetDataController() const
{
    return FRelationList != nullptr ? FRelationList->DataController() : nullptr;
}

int TvlCustomDataRelation::GetIndex() const { return FRelationList != nullptr ? FRelationList->IndexOf(this) : -1; }

// ============================================================ detail objects

TvlDetailInfoObject* TvlDetailObject::GetInfoObject(int ARelationIndex, bool ACreate)
{
    if (ARelationIndex < 0)
        return nullptr;
    // Slots are created on demand and those skipped over stay null. Asking for index 2 of an empty
    // vector with ACreate set grows it to three slots and fills only the last, so readers must
    // test each slot.
    if (size_t(ARelationIndex) >= InfoObjects.size()) {
        if (!ACreate)
            return nullptr;
        InfoObjects.resize(size_t(ARelationIndex) + 1);
    }
    auto& info = InfoObjects[size_t(ARelationIndex)];
    if (!info && ACreate)
        info = std::make_unique<TvlDetailInfoObject>();
    return info.get();
}

// Empties the slots but keeps the vector's length, so the other relation indexes stay valid. An
// index of -1 clears every slot. The cached HasChildren answer goes together with the link object,
// since both live in the info object.
bool TvlDetailObject::ClearInfoObjects(int ARelationIndex)
{
    bool any = false;
    for (size_t i = 0; i < InfoObjects.size(); ++i)
        if ((ARelationIndex == -1 || int(i) == ARelationIndex) && InfoObjects[i]) {
            // Taken out first: freeing a link object may come back here.
            std::unique_ptr<TvlDetailInfoObject> info = std::move(InfoObjects[i]);
            any = true;
        }
    return any;
}

// ============================================================ relation list

TvlCustomDataRelationList::~TvlCustomDataRelationList()
{
    // The lock is never released, so the Changed calls made by each Remove below return at once
    // and the controller is not told to rebuild while its list is going away. That also means
    // Changed will not drop the data field, which is why freeDataField is called directly.
    ++FLockCount;
    while (!FItems.empty())
        Remove(FItems.back().get());
    freeDataField();
}

TvlCustomDataRelation* TvlCustomDataRelationList::Add(TObject* AItem)
{
    // The controller makes the relation, so a descendant can supply its own relation class. The
    // list owns it from the push_back on, and the returned pointer is valid until Remove.
    std::unique_ptr<TvlCustomDataRelation> relation = FDataController->CreateRelation(this, AItem);
    relation->FRelationList = this;
    TvlCustomDataRelation* result = relation.get();
    FItems.push_back(std::move(relation));
    Changed(result);
    return result;
}

void TvlCustomDataRelationList::Assign(const TvlCustomDataRelationList* AList)
{
    // Clear and each Add ask for a change notice, but with the lock held only the outermost
    // EndUpdate lets one through. Finally releases the lock even if copying a relation throws. A
    // null source leaves the list empty.
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    Clear();
    if (AList == nullptr)
        return;
    for (int i = 0; i < AList->GetCount(); ++i)
        Add(AList->GetItem(i)->Item())->Assign(AList->GetItem(i));
}

void TvlCustomDataRelationList::EndUpdate()
{
    // An unmatched call does not take the count below zero. With nested brackets the inner call
    // only goes from 2 to 1, and Changed then returns without doing anything.
    if (FLockCount > 0)
        --FLockCount;
    Changed(nullptr);
}

void TvlCustomDataRelationList::Clear()
{
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    while (!FItems.empty())
        Remove(FItems.back().get());
}

// Takes a relation out in a fixed order: pattern released, clones detached, relation unlinked,
// info slots shifted, and only then the change reported. A relation that is not in this list is
// ignored, so a repeated call for one already removed but still alive does nothing.
void TvlCustomDataRelationList::Remove(TvlCustomDataRelation* ARelation)
{
    const int index = IndexOf(ARelation);
    if (index == -1)
        return;
    // The pattern goes back to serving nothing, and every clone made for
    // this relation loses its master before its link object goes.
    if (TvlCustomDataController* pattern = ARelation->FDetailDataController)
        pattern->SetMasterMode(nullptr, pattern->IsPattern());
    // SetMasterMode above can trigger Changed, which may already have cleared link objects, so the
    // clones are collected only now. detachFromMaster is used because it sends no notices and does
    // not touch the list while it is half changed.
    for (TvlCustomDataController* detail : detailControllers(IndexOf(ARelation)))
        if (detail->FMasterRelation == ARelation)
            detail->detachFromMaster();
    // The relation may have moved while its pattern was let go.
    const int at = IndexOf(ARelation);
    // The controller calls above may have led to this same relation being removed already. In that
    // case there is nothing left to take out.
    if (at == -1)
        return;
    // Ownership moves to a local, which keeps the relation alive until the end of the method.
    // Changed can therefore run with the list already consistent.
    std::unique_ptr<TvlCustomDataRelation> owned = std::move(FItems[size_t(at)]);
    FItems.erase(FItems.begin() + at);
    // Info objects are kept by relation index: the ones after it move down.
    for (auto& entry : FDetailObjects) {
        // With slots A, B, C and relation 1 removed, the slots become A, C, so C now answers to
        // index 1 just as its relation does. A detail object whose vector is shorter has no slot
        // for this relation and is left alone.
        auto& infos = entry.second->InfoObjects;
        if (size_t(at) < infos.size()) {
            // Moved out before the erase, so that its link object is freed only when the vector
            // has its final shape.
            std::unique_ptr<TvlDetailInfoObject> gone = std::move(infos[size_t(at)]);
            infos.erase(infos.begin() + at);
        }
    }
    owned->FRelationList = nullptr;
    Changed(owned.get());
}

void TvlCustomDataRelationList::Move(int ACurIndex, int ANewIndex)
{
    if (ACurIndex == ANewIndex)
        return;
    // Both indexes are checked before anything moves, so a bad one throws and leaves the order as
    // it was.
    if (ACurIndex < 0 || ACurIndex >= GetCount())
        throw EListError(LoadResStringFmt(RtlConsts::SListIndexError, {ACurIndex}));
    if (ANewIndex < 0 || ANewIndex >= GetCount())
        throw EListError(LoadResStringFmt(RtlConsts::SListIndexError, {ANewIndex}));
    std::unique_ptr<TvlCustomDataRelation> moved = std::move(FItems[size_t(ACurIndex)]);
    // The new index is the final position, counted after the removal. With A, B, C, D, moving 0 to
    // 2 gives B, C, D after the erase and B, C, A, D after the insert.
    FItems.erase(FItems.begin() + ACurIndex);
    FItems.insert(FItems.begin() + ANewIndex, std::move(moved));
    Changed(nullptr);
}

TvlCustomDataRelation* TvlCustomDataRelationList::FindByItem(const TObject* AItem) const
{
    // Compares item pointers and returns the first match, so where two relations share an item the
    // later one is not found this way.
    for (const auto& r : FItems)
        if (r->FItem == AItem)
            return r.get();
    return nullptr;
}

int TvlCustomDataRelationList::IndexOf(const TvlCustomDataRelation* ARelation) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ARelation)
            return int(i);
    return -1;
}

// Brings the internal data field and the cached details in line with the relation list. Without
// relations the field and all detail objects go; with the field present only the link objects are
// cleared; for the first relation the field is created. Nothing happens under a lock, as EndUpdate
// calls this again.
void TvlCustomDataRelationList::Changed(TvlCustomDataRelation* ARelation)
{
    (void)ARelation;
    if (FLockCount != 0)
        return;
    {
        Update lock(FDataController);
        if (FItems.empty()) {
            freeDataField();
        } else if (FDataField != nullptr) {
            // Existing links may belong to an older set of relations, so they are dropped and made
            // again when next asked for. The detail objects stay, and with them each record's
            // Expanded flag.
            FDataController->ClearDetailLinkObjects();
        } else {
            TvlCustomDataField* field = FDataController->AddInternalField();
            field->SetValueTypeClass(TvlObjectValueType::Instance());
            FDataField = field;
        }
    }
    // Called after the Update bracket has closed, so listeners hear of the new structure when the
    // field is already in place or gone.
    FDataController->DetailStructureChanged();
}

void TvlCustomDataRelationList::freeDataField()
{
    // FDataField is cleared first, so a RemoveDataField call for this same field while it is being
    // removed finds no match and does not clear the table a second time.
    TvlCustomDataField* field = std::exchange(FDataField, nullptr);
    // The table goes first, so that nothing finds a detail object while the
    // detail objects free their link objects.
    auto objects = std::move(FDetailObjects);
    FDetailObjects.clear();
    for (auto& entry : objects)
        for (TvlCustomDataController* detail : detailControllersOf(FDataController, *entry.second))
            detail->detachFromMaster();
    // The link objects are freed here, after their controllers were detached and while the field
    // still exists in the controller.
    objects.clear();
    if (field != nullptr)
        FDataController->Fields()->Remove(field);
}

// Every field removal is passed on to the relations, whether or not it concerns the internal
// field. If it is the internal one, the handles stored in the records go with it, so the table
// entries could no longer be reached.
void TvlCustomDataRelationList::RemoveDataField(TvlCustomDataField* AField)
{
    if (AField == FDataField) {
        FDataField = nullptr;
        FDetailObjects.clear();
    }
    for (const auto& r : FItems)
        r->FieldRemoved(AField);
}

void TvlCustomDataRelationList::checkRecordIndex(int ARecordIndex) const
{
    if (ARecordIndex < 0 || ARecordIndex >= FDataController->GetRecordCount())
        raiseError(vlSDataRecordIndexError);
}

// Turns the handle in a record's internal field into its detail object, without creating anything
// and without a range check on the record. Null means that the field is missing, the record has no
// handle, or the handle is no longer in the table. AHandle is then 0.
TvlDetailObject* TvlCustomDataRelationList::storedDetailObject(int ARecordIndex, int64_t* AHandle) const
{
    if (AHandle != nullptr)
        *AHandle = 0;
    if (FDataField == nullptr || FDataField->GetValueDef() == nullptr)
        return nullptr;
    const Variant v = FDataController->DataStorage()->ValueOf(ARecordIndex, FDataField->GetValueDef());
    if (VarIsNull(v))
        return nullptr;
    const int64_t handle = v.AsInt64();
    // FDetailObjects is sorted by handle because GetDetailObject appends with an ever growing
    // number. lower_bound may stop at a larger handle: with 1, 4, 7 in the table, a search for 5
    // lands on 7, so the equality test below is needed.
    auto it = std::lower_bound(FDetailObjects.begin(), FDetailObjects.end(), handle,
                               [](const auto& entry, int64_t h) { return entry.first < h; });
    if (it == FDetailObjects.end() || it->first != handle)
        return nullptr;
    if (AHandle != nullptr)
        *AHandle = handle;
    return it->second.get();
}

void TvlCustomDataRelationList::setStoredHandle(int ARecordIndex, int64_t AHandle)
{
    // Handle 0 is stored as Null, which storedDetailObject reads back as no details. FDataField
    // must exist; this method does not test for it.
    FDataController->DataStorage()->PutValue(ARecordIndex, FDataField->GetValueDef(),
                                             AHandle == 0 ? Variant(Null()) : Variant(AHandle));
}

// Hands ownership to the caller and drops the table entry, but leaves the record's stored handle
// as it is. The caller has to reset that, as GetDetailObject does.
std::unique_ptr<TvlDetailObject> TvlCustomDataRelationList::takeDetailObject(int64_t AHandle)
{
    auto it = std::lower_bound(FDetailObjects.begin(), FDetailObjects.end(), AHandle,
                               [](const auto& entry, int64_t h) { return entry.first < h; });
    if (it == FDetailObjects.end() || it->first != AHandle)
        return nullptr;
    std::unique_ptr<TvlDetailObject> result = std::move(it->second);
    FDetailObjects.erase(it);
    return result;
}

// Frees the detail objects that no record refers to any more, by collecting the handles found in
// storage and sweeping the table against them. The cost grows with the whole record count, not
// just with the number of deleted records.
void TvlCustomDataRelationList::releaseUnreferenced()
{
    if (FDetailObjects.empty() || FDataField == nullptr || FDataField->GetValueDef() == nullptr)
        return;
    std::vector<int64_t> used;
    TvlDataStorage* storage = FDataController->DataStorage();
    for (int r = 0; r < storage->RecordCount(); ++r) {
        const Variant v = storage->ValueOf(r, FDataField->GetValueDef());
        if (!VarIsNull(v))
            used.push_back(v.AsInt64());
    }
    std::sort(used.begin(), used.end());
    // Unreferenced objects are parked here until the sweep is over. Their link objects are freed
    // when the method returns, so code run by that cannot disturb the iteration over the table.
    std::vector<std::unique_ptr<TvlDetailObject>> gone;
    for (auto it = FDetailObjects.begin(); it != FDetailObjects.end();)
        if (!std::binary_search(used.begin(), used.end(), it->first)) {
            gone.push_back(std::move(it->second));
            it = FDetailObjects.erase(it);
        } else {
            ++it;
        }
    for (auto& d : gone)
        for (TvlCustomDataController* detail : detailControllersOf(FDataController, *d))
            detail->detachFromMaster();
}

std::vector<TvlCustomDataController*> TvlCustomDataRelationList::detailControllers(int ARelationIndex) const
{
    std::vector<TvlCustomDataController*> result;
    for (const auto& entry : FDetailObjects)
        for (TvlCustomDataController* detail : detailControllersOf(FDataController, *entry.second, ARelationIndex))
            result.push_back(detail);
    return result;
}

// Returns the record's detail object and creates it on first use, so even a plain query can add a
// table entry and write a handle to the record. If no relation of the pattern has a detail
// controller, existing details are released and null is returned. An index out of range raises an
// error.
TvlDetailObject* TvlCustomDataRelationList::GetDetailObject(int ARecordIndex)
{
    checkRecordIndex(ARecordIndex);
    if (FDataField == nullptr)
        return nullptr;
    int64_t handle = 0;
    TvlDetailObject* result = storedDetailObject(ARecordIndex, &handle);
    // A clone is measured by its pattern's relations and not by its own list. A controller without
    // a master relation is its own pattern.
    TvlCustomDataController* pattern = FDataController->GetPatternDataController();
    TvlCustomDataRelationList* patternRelations = pattern != nullptr ? pattern->Relations() : nullptr;
    if (!hasRelationWithDetailController(patternRelations)) {
        if (result != nullptr) {
            // The entry leaves the table and the record's handle is reset before the controllers
            // are detached. The object itself is freed on return from this block.
            std::unique_ptr<TvlDetailObject> released = takeDetailObject(handle);
            setStoredHandle(ARecordIndex, 0);
            for (TvlCustomDataController* detail : detailControllersOf(FDataController, *released))
                detail->detachFromMaster();
        }
        return nullptr;
    }
    if (result == nullptr) {
        auto created = std::make_unique<TvlDetailObject>();
        created->ActiveRelationIndex = FDataController->GetDefaultActiveRelationIndex();
        result = created.get();
        // Appending the next higher number keeps the table sorted for the binary searches. The
        // table holds pointers, so result stays valid when the vector grows.
        handle = FNextHandle++;
        FDetailObjects.emplace_back(handle, std::move(created));
        setStoredHandle(ARecordIndex, handle);
    }
    const int count = patternRelations->GetCount();
    if (int(result->InfoObjects.size()) < count)
        result->InfoObjects.resize(size_t(count));
    // count is at least 1 here, because the check above found a relation with a controller. With
    // two relations, a stored index of 5 becomes 1 and -1 becomes 0.
    result->ActiveRelationIndex = std::clamp(result->ActiveRelationIndex, 0, count - 1);
    // An active relation without a detail controller has nothing to show, so the first relation
    // that has one takes its place. The check above guarantees that the loop finds one.
    if (patternRelations->GetItem(result->ActiveRelationIndex)->DetailDataController() == nullptr)
        for (int i = 0; i < count; ++i)
            if (patternRelations->GetItem(i)->DetailDataController() != nullptr) {
                result->ActiveRelationIndex = i;
                break;
            }
    return result;
}

bool TvlCustomDataRelationList::ClearLinkObjects(int ARecordIndex, int ARelationIndex)
{
    checkRecordIndex(ARecordIndex);
    TvlDetailObject* detail = storedDetailObject(ARecordIndex);
    if (detail == nullptr)
        return false;
    // The result is ignored on purpose of the return value's meaning: true says that the record
    // has a detail object, not that something was cleared.
    detail->ClearInfoObjects(ARelationIndex);
    return true;
}

bool TvlCustomDataRelationList::HasDetailLinkObject(int ARecordIndex, int ARelationIndex)
{
    checkRecordIndex(ARecordIndex);
    TvlDetailObject* detail = storedDetailObject(ARecordIndex);
    if (detail == nullptr)
        return false;
    for (size_t i = 0; i < detail->InfoObjects.size(); ++i)
        if ((ARelationIndex == -1 || int(i) == ARelationIndex) && detail->InfoObjects[i] &&
            detail->InfoObjects[i]->LinkObject)
            return true;
    return false;
}

// ============================================================ the controller's side

TvlCustomDataRelationList* TvlCustomDataController::GetRelations()
{
    // The list is created on first access here. Code that only wants to look uses Relations() or
    // FRelations and has to allow for null.
    if (!FRelations)
        FRelations = std::make_unique<TvlCustomDataRelationList>(this);
    return FRelations.get();
}

std::unique_ptr<TvlCustomDataRelation> TvlCustomDataController::CreateRelation(TvlCustomDataRelationList* ARelationList,
                                                                               TObject* AItem)
{
    return GetRelationClass()(ARelationList, AItem);
}

std::unique_ptr<TObject> TvlCustomDataController::CreateDetailLinkObject(TvlCustomDataRelation* ARelation,
                                                                         int ARecordIndex)
{
    (void)ARelation;
    (void)ARecordIndex;
    // The base controller has no link objects. A descendant that supports details overrides this
    // together with GetDetailDataController, which finds the controller behind such an object.
    return nullptr;
}

TvlCustomDataController* TvlCustomDataController::GetDetailDataController(TObject* ALinkObject) const
{
    (void)ALinkObject;
    return nullptr;
}

bool TvlCustomDataController::IsPattern() const
{
    // The record index tells the two roles apart: a relation with index -1 means a pattern, and a
    // relation with a real index means a clone serving that master record. Without a relation
    // FIsPattern alone decides.
    if (FMasterRelation != nullptr && FMasterRecordIndex != -1)
        return false;  // a clone
    return FIsPattern || FMasterRelation != nullptr;
}

TvlCustomDataController* TvlCustomDataController::GetMasterDataController() const
{
    return FMasterRelation != nullptr ? FMasterRelation->GetDataController() : nullptr;
}

TvlCustomDataController* TvlCustomDataController::GetRootDataController()
{
    TvlCustomDataController* result = this;
    while (TvlCustomDataController* master = result->GetMasterDataController())
        result = master;
    return result;
}

TvlCustomDataController* TvlCustomDataController::GetPatternDataController()
{
    // A clone holds a relation of its direct master, which may itself be a clone. The pattern is
    // therefore looked up from the root by the relation's item, which serves as the shared
    // identity across levels.
    if (FMasterRelation == nullptr)
        return this;
    const TObject* item = FMasterRelation->Item();
    // Depth first through the patterns below the root.
    std::vector<TvlCustomDataController*> pending{GetRootDataController()};
    // Keeps the walk finite if controllers refer to each other in a circle.
    std::vector<TvlCustomDataController*> seen;
    while (!pending.empty()) {
        TvlCustomDataController* dc = pending.back();
        pending.pop_back();
        if (std::find(seen.begin(), seen.end(), dc) != seen.end() || dc->Relations() == nullptr)
            continue;
        seen.push_back(dc);
        for (int i = 0; i < dc->Relations()->GetCount(); ++i) {
            TvlCustomDataRelation* r = dc->Relations()->GetItem(i);
            if (r->Item() == item)
                return r->DetailDataController();
            if (r->DetailDataController() != nullptr)
                pending.push_back(r->DetailDataController());
        }
    }
    return nullptr;
}

void TvlCustomDataController::SetMasterMode(TvlCustomDataRelation* ARelation, bool AIsPattern)
{
    // The full update holds back the effects until both the relation and the pattern flag are set.
    // The index -1 makes the controller a pattern when a relation is given.
    FullUpdate lock(this);
    SetMasterRelation(ARelation, -1);
    SetIsPattern(AIsPattern);
}

// Moves the controller from its old relation to a new one, as a pattern when the record index is
// -1 and as a clone otherwise. The old tie is undone completely first, and the old list is told,
// before the new fields are set.
void TvlCustomDataController::SetMasterRelation(TvlCustomDataRelation* ARelation, int AMasterRecordIndex)
{
    if (ARelation == nullptr && FMasterRelation == nullptr && AMasterRecordIndex == -1 && FMasterRecordIndex == -1)
        return;
    Update lock(this);
    if (TvlCustomDataRelation* old = FMasterRelation) {
        // A pattern leaving its relation clears the back pointer and keeps its data source. In the
        // other case the source, which a clone takes over from its pattern, is let go.
        if (old->FDetailDataController == this && AMasterRecordIndex == -1)
            old->FDetailDataController = nullptr;
        else
            SetCustomDataSource(nullptr);
        TvlCustomDataController* master = old->GetDataController();
        if (master != nullptr && master->FCreatingDataController == this)
            master->FCreatingDataController = nullptr;
        // Cleared before the old list is notified, so that code reached from Changed does not see
        // this controller as still tied to it.
        FMasterRelation = nullptr;
        if (old->RelationList() != nullptr)
            old->RelationList()->Changed(nullptr);
    }
    FMasterRelation = ARelation;
    FMasterRecordIndex = AMasterRecordIndex;
    if (ARelation != nullptr && AMasterRecordIndex == -1) {
        ARelation->FDetailDataController = this;
        ARelation->Changed();
    } else if (ARelation != nullptr) {
        // The clone reads through its pattern's data source. FMasterRelation must already be set
        // at this point, since GetPatternDataController starts from it.
        if (TvlCustomDataController* pattern = GetPatternDataController(); pattern != nullptr && pattern != this)
            SetCustomDataSource(pattern->GetCustomDataSource());
        if (TvlCustomDataController* master = ARelation->GetDataController())
            master->FCreatingDataController = this;
    }
    Changed(TvlDataControllerChanges{dccData});
    UpdateActiveState();
}

void TvlCustomDataController::SetIsPattern(bool AValue)
{
    // A controller that has a master cannot switch roles while data change references are held.
    if (FDataChangeRefCount != 0 && FMasterRelation != nullptr)
        throw EvxException(String::fromLatin1("!"));
    const bool wasPattern = IsPattern();
    const bool wasClone = FMasterRelation != nullptr && FMasterRecordIndex != -1;
    FIsPatternSaved = AValue;
    FIsPattern = AValue;
    const bool isClone = FMasterRelation != nullptr && FMasterRecordIndex != -1;
    if ((wasPattern != IsPattern() || wasClone != isClone) && !IsDestroying())
        UpdateStructure();
}

// The quiet way to leave a master: it clears the links on both sides but sends no notice and
// leaves the data source alone. That makes it usable while lists and detail objects are being torn
// down, where SetMasterRelation would call back into them.
void TvlCustomDataController::detachFromMaster()
{
    TvlCustomDataRelation* relation = std::exchange(FMasterRelation, nullptr);
    FMasterRecordIndex = -1;
    if (relation == nullptr)
        return;
    if (relation->FDetailDataController == this)
        relation->FDetailDataController = nullptr;
    if (TvlCustomDataController* master = relation->GetDataController())
        if (master->FCreatingDataController == this)
            master->FCreatingDataController = nullptr;
}

void TvlCustomDataController::releaseUnreferencedDetails()
{
    if (FRelations)
        FRelations->releaseUnreferenced();
}

// Returns the link object of a record and relation, creating it on first use. Creation runs code
// of descendants that may change records or relations, so the result is stored only after
// everything has been looked up again. Null means there are no details or that creation failed.
TObject* TvlCustomDataController::GetDetailLinkObject(int ARecordIndex, int ARelationIndex)
{
    if (!FRelations)
        return nullptr;
    TvlDetailObject* detail = FRelations->GetDetailObject(ARecordIndex);
    if (detail == nullptr)
        return nullptr;
    checkRelationIndex(FRelations.get(), ARelationIndex);
    if (TvlDetailInfoObject* info = detail->GetInfoObject(ARelationIndex, false); info != nullptr && info->LinkObject)
        return info->LinkObject.get();
    TObject* result = nullptr;
    // A nested request made while a link is being created skips creation and does not recurse into
    // it. The flag is also set on the pattern, and its former value is put back there afterwards.
    if (!FCreatingLinkObject) {
        int64_t handle = 0;
        // The handle identifies the detail object better than the record index. If creation
        // deletes record 3 and another record takes its place, the index still fits but the handle
        // differs, and the new link is discarded.
        FRelations->storedDetailObject(ARecordIndex, &handle);
        TvlCustomDataController* pattern = GetPatternDataController();
        FCreatingLinkObject = true;
        const bool patternWasCreating = pattern != nullptr && pattern->FCreatingLinkObject;
        if (pattern != nullptr)
            pattern->FCreatingLinkObject = true;
        Finally clear{[&] {
            FCreatingLinkObject = false;
            if (pattern != nullptr && pattern != this)
                pattern->FCreatingLinkObject = patternWasCreating;
        }};
        std::unique_ptr<TObject> link = CreateDetailLinkObject(FRelations->GetItem(ARelationIndex), ARecordIndex);
        FCreatingDataController = nullptr;
        // The owner may have changed the records meanwhile: the link is kept
        // only by the very detail object it was made for.
        int64_t now = 0;
        if (link && ARecordIndex >= 0 && ARecordIndex < GetRecordCount() && FRelations &&
            ARelationIndex < FRelations->GetCount()) {
            TvlDetailObject* current = FRelations->storedDetailObject(ARecordIndex, &now);
            if (current != nullptr && now == handle) {
                TvlDetailInfoObject* info = current->GetInfoObject(ARelationIndex, true);
                info->LinkObject = std::move(link);
                result = info->LinkObject.get();
            }
        }
    }
    // One more try, while the record is still there to try for.
    if (result == nullptr && !FRecreatingLinkObject && ARecordIndex < GetRecordCount()) {
        // Allows a single repeat: the nested call finds the flag set and returns whatever it gets.
        // One outer call thus runs CreateDetailLinkObject at most twice.
        FRecreatingLinkObject = true;
        Finally clear{[this] { FRecreatingLinkObject = false; }};
        result = GetDetailLinkObject(ARecordIndex, ARelationIndex);
    }
    return result;
}

bool TvlCustomDataController::HasDetailLinkObject(int ARecordIndex, int ARelationIndex)
{
    return FRelations && FRelations->HasDetailLinkObject(ARecordIndex, ARelationIndex);
}

TvlCustomDataController* TvlCustomDataController::GetDetailDataControllerOf(int ARecordIndex, int ARelationIndex)
{
    TObject* link = GetDetailLinkObject(ARecordIndex, ARelationIndex);
    return link != nullptr ? GetDetailDataController(link) : nullptr;
}

// Returns -1 when the record has no details. Otherwise the value has been brought into range by
// GetDetailObject.
int TvlCustomDataController::GetDetailActiveRelationIndex(int ARecordIndex)
{
    TvlDetailObject* detail = FRelations ? FRelations->GetDetailObject(ARecordIndex) : nullptr;
    return detail != nullptr ? detail->ActiveRelationIndex : -1;
}

void TvlCustomDataController::SetDetailActiveRelationIndex(int ARecordIndex, int ARelationIndex)
{
    if (GetDetailActiveRelationIndex(ARecordIndex) == ARelationIndex)
        return;
    // This may end an edit and change the records, so the detail object is fetched only
    // afterwards.
    BeforeDetailChange();
    TvlDetailObject* detail = FRelations ? FRelations->GetDetailObject(ARecordIndex) : nullptr;
    if (detail == nullptr)
        return;
    // Stored as given and corrected at the next read. With two relations, setting 9 reads back as
    // 1, or as another relation if that one has no controller.
    detail->ActiveRelationIndex = ARelationIndex;
    Changed(TvlDataControllerChanges{dccDetails});
}

bool TvlCustomDataController::GetDetailExpanding(int ARecordIndex)
{
    TvlDetailObject* detail = FRelations ? FRelations->GetDetailObject(ARecordIndex) : nullptr;
    return detail != nullptr && detail->Expanded;
}

bool TvlCustomDataController::ChangeDetailExpanding(int ARecordIndex, bool AExpanded)
{
    // Already being in the wanted state counts as success and fires no event. The range test comes
    // first because GetDetailExpanding raises an error for a bad index, while this method answers
    // false.
    if (ARecordIndex >= 0 && ARecordIndex < GetRecordCount() && GetDetailExpanding(ARecordIndex) == AExpanded)
        return true;
    // The old value is restored instead of false, because CollapseDetails sets the flag around its
    // own loop of calls to this method.
    const bool wasExpanding = FDetailExpanding;
    FDetailExpanding = true;
    Finally reset{[&] { FDetailExpanding = wasExpanding; }};
    BeforeDetailChange();
    // Checked again because BeforeDetailChange may have altered the number of records.
    if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount() || !FRelations)
        return false;
    TvlDetailObject* detail = FRelations->GetDetailObject(ARecordIndex);
    if (detail == nullptr || !CanChangeDetailExpanding(ARecordIndex, AExpanded))
        return false;
    // The handler may have dropped the record or its details.
    detail = ARecordIndex < GetRecordCount() ? FRelations->storedDetailObject(ARecordIndex) : nullptr;
    if (detail == nullptr)
        return false;
    detail->Expanded = AExpanded;
    // Inside a lock the change waits for its end; it is never dropped, or a
    // view would go on showing details that are no longer expanded.
    Changed(TvlDataControllerChanges{dccDetails});
    if (AExpanded)
        DoDetailExpanded(ARecordIndex);
    else
        DoDetailCollapsed(ARecordIndex);
    return true;
}

void TvlCustomDataController::DoDetailExpanded(int ARecordIndex)
{
    if (OnDetailExpanded)
        OnDetailExpanded(this, ARecordIndex);
}

void TvlCustomDataController::DoDetailCollapsed(int ARecordIndex)
{
    if (OnDetailCollapsed)
        OnDetailCollapsed(this, ARecordIndex);
}

void TvlCustomDataController::CollapseDetails()
{
    BeforeDetailChange();
    // Collects the notices of all the records into one bracket. Locals are destroyed in reverse
    // order, so FDetailExpanding is back to its old value before the bracket closes.
    Update lock(this);
    const bool wasExpanding = FDetailExpanding;
    FDetailExpanding = true;
    Finally reset{[&] { FDetailExpanding = wasExpanding; }};
    for (int r = 0; r < GetRecordCount(); ++r)
        ChangeDetailExpanding(r, false);
}

bool TvlCustomDataController::canAskDetailChildren() const
{
    return IsProviderMode() || FProvider->IsCursorMode();
}

// Tells whether a record has details without creating a link object just to find out. An existing
// link is answered from its controller's record count; otherwise the provider is asked once and
// its answer kept in the info object until checkMasterDetailChanges or a clearing of the links
// discards it.
bool TvlCustomDataController::GetDetailHasChildren(int ARecordIndex, int ARelationIndex)
{
    if (HasDetailLinkObject(ARecordIndex, ARelationIndex)) {
        TvlCustomDataController* detail = GetDetailDataController(GetDetailLinkObject(ARecordIndex, ARelationIndex));
        return detail != nullptr && detail->GetRecordCount() > 0;
    }
    if (!canAskDetailChildren())
        return false;
    TvlDetailObject* detail = FRelations ? FRelations->GetDetailObject(ARecordIndex) : nullptr;
    if (detail == nullptr)
        return true;
    checkRelationIndex(FRelations.get(), ARelationIndex);
    TvlDetailInfoObject* info = detail->GetInfoObject(ARelationIndex, true);
    if (!info->HasChildrenAssigned) {
        info->HasChildren = FProvider->GetDetailHasChildren(ARecordIndex, ARelationIndex);
        info->HasChildrenAssigned = true;
    }
    return info->HasChildren;
}

// Called on a detail controller, this marks the cached HasChildren answers of its master as
// outdated, for all records and relations. The provider is asked again on the next query, and the
// master gets one layout change however many answers were dropped.
void TvlCustomDataController::checkMasterDetailChanges()
{
    TvlCustomDataController* master = GetMasterDataController();
    if (master == nullptr || !master->FRelations || !canAskDetailChildren() || FProvider->IsEditing())
        return;
    bool any = false;
    for (auto& entry : master->FRelations->FDetailObjects)
        for (auto& info : entry.second->InfoObjects)
            if (info && info->HasChildrenAssigned) {
                info->HasChildrenAssigned = false;
                any = true;
            }
    if (any)
        master->Changed(TvlDataControllerChanges{dccLayout});
}

void TvlCustomDataController::ClearDetailLinkObject(int ARecordIndex, int ARelationIndex)
{
    if (FRelations && FRelations->ClearLinkObjects(ARecordIndex, ARelationIndex))
        Changed(TvlDataControllerChanges{dccDetails});
}

void TvlCustomDataController::ClearDetailLinkObjects()
{
    if (!FRelations)
        return;
    // Only the info objects go. Each record keeps its detail object, so expanded records stay
    // expanded and get new links when asked.
    Update lock(this);
    for (int r = 0; r < GetRecordCount(); ++r)
        FRelations->ClearLinkObjects(r, -1);
}

// Searches downwards for the level whose relations contain the item and clears the links there.
// Below that level nothing needs visiting, as the deeper clones hang on the links just cleared.
void TvlCustomDataController::UpdateDetailStructure(TObject* AItem)
{
    if (!FRelations)
        return;
    if (FRelations->FindByItem(AItem) != nullptr) {
        ClearDetailLinkObjects();
        return;
    }
    for (TvlCustomDataController* detail : FRelations->detailControllers())
        detail->UpdateDetailStructure(AItem);
}

void TvlCustomDataController::DetailStructureChanged()
{
    if (IsDestroying())
        return;
    // A pattern shows no data itself. The change goes to the root, which looks for the live
    // controllers built from this pattern by the relation's item.
    if (IsPattern() && FMasterRelation != nullptr) {
        TvlCustomDataController* root = GetRootDataController();
        if (root != this)
            root->UpdateDetailStructure(FMasterRelation->Item());
        return;
    }
    if (!IsPattern())
        Changed(TvlDataControllerChanges{dccData});
}

// Gives each live detail controller the chance to finish its own pending work through
// BeforeDetailChange. The result is true in every case.
bool TvlCustomDataController::CheckDetailsBrowseMode()
{
    if (FRelations)
        for (TvlCustomDataController* detail : FRelations->detailControllers())
            detail->BeforeDetailChange();
    return true;
}

void TvlCustomDataController::CorrectDetailsAfterInsert(int ARecordIndex)
{
    if (!FRelations)
        return;
    // Runs after the new record is in place. Inserting at 2 moves the old record 2 to position 3,
    // and its clones, still holding 2, are raised to 3.
    for (int r = ARecordIndex + 1; r < GetRecordCount(); ++r)
        if (TvlDetailObject* detail = FRelations->storedDetailObject(r))
            for (TvlCustomDataController* dc : detailControllersOf(this, *detail))
                ++dc->FMasterRecordIndex;
}

void TvlCustomDataController::CorrectAfterDelete(int ARecordIndex)
{
    if (ARecordIndex < 0)
        return;
    CheckEditingAfterDelete(ARecordIndex);
    if (!FRelations)
        return;
    // The deleted record's details go with it.
    FRelations->releaseUnreferenced();
    // Runs after the record is gone. Deleting record 2 brings the old record 3 to position 2, and
    // its clones go from 3 to 2. The release above has to come first, so that only details of
    // surviving records are left.
    for (int r = ARecordIndex; r < GetRecordCount(); ++r)
        if (TvlDetailObject* detail = FRelations->storedDetailObject(r))
            for (TvlCustomDataController* dc : detailControllersOf(this, *detail))
                --dc->FMasterRecordIndex;
}

void TvlCustomDataController::DataStorageChanged()
{
    // Done before any notice goes out, so listeners do not meet details of records that no longer
    // exist.
    releaseUnreferencedDetails();
    if (FMasterRelation != nullptr && FMasterRecordIndex != -1)
        Changed(TvlDataControllerChanges{dccMasterFocusing});
    AfterDataStorageChanged();
}

// ============================================================ detail keys

void TvlDetailKeys::DoStore()
{
    TvlCustomDataRelationList* relations = FDataController->Relations();
    if (relations == nullptr || relations->DataField() == nullptr)
        return;
    // Saves expanded records only, by key value and not by index, since the indexes may differ by
    // the time of DoRestore. Of the details, only those of the active relation are saved, and only
    // if their link object already exists.
    for (int r = 0; r < FDataController->GetRecordCount(); ++r) {
        TvlDetailObject* detail = relations->storedDetailObject(r);
        if (detail == nullptr || !detail->Expanded)
            continue;
        auto info = std::make_unique<TvlDetailKeyInfo>();
        FDataController->GetKeyValues(r, FKeyFields, info->Key);
        info->ActiveRelationIndex = detail->ActiveRelationIndex;
        info->SubDetail = std::make_unique<TvlSaveObject>();
        if (TvlDetailInfoObject* link = detail->GetInfoObject(detail->ActiveRelationIndex, false);
            link != nullptr && link->LinkObject)
            if (TvlCustomDataController* dc = FDataController->GetDetailDataController(link->LinkObject.get()))
                info->SubDetail->Save(dc);
        FKeys.push_back(std::move(info));
    }
}

void TvlDetailKeys::DoRestore()
{
    // Each key is deleted once it has been applied, so it serves one record and the loop stops
    // early when none are left.
    for (int r = 0; r < FDataController->GetRecordCount() && !FKeys.empty(); ++r) {
        int k = -1;
        if (!Find(r, k))
            continue;
        auto* info = static_cast<TvlDetailKeyInfo*>(FKeys[size_t(k)].get());
        FDataController->ChangeDetailExpanding(r, true);
        FDataController->SetDetailActiveRelationIndex(r, info->ActiveRelationIndex);
        // Expanding can be refused and the relation index corrected, so both are read back. The
        // nested state is restored only if the record really shows the relation it was saved for.
        if (info->SubDetail && FDataController->GetDetailExpanding(r) &&
            FDataController->GetDetailActiveRelationIndex(r) == info->ActiveRelationIndex)
            if (TvlCustomDataController* dc = FDataController->GetDetailDataControllerOf(r, info->ActiveRelationIndex))
                info->SubDetail->Restore(dc);
        Delete(k);
    }
}
