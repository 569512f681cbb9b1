/*
 * Answers which repository item serves a data type, from two lists of entries kept in order by
 * data type and version. Registration, removal and lookup share one binary search, Find, and each
 * change passes through Add or Delete, which also tie the registry to its items as an observer.
 * The items are not owned, so a freed item reports itself and its entries are dropped. The
 * start-up step makes the built-in items in the default repository and enters them at version -1;
 * the end step reads a record of them to undo this, and there the order of the steps matters.
 */
#include "ui/controls/vlEditRepositoryItems.h"

#include <algorithm>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/TypInfo.h"
#include "ui/controls/vlButtonEdit.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/controls/vlHyperLinkEdit.h"
#include "ui/controls/vlImage.h"
#include "ui/controls/vlRadioGroup.h"
#include "ui/controls/vlSpinEdit.h"

// ------------------------------------------------------------ registry

TvlEditRegisteredRepositoryItems::~TvlEditRegisteredRepositoryItems()
{
    // Set before Clear so that code reached from its deletions can see the teardown through
    // Destroying(). Clear itself is needed to detach from the items, which may outlive the
    // registry and would otherwise report to a dead object.
    FDestroying = true;
    Clear();
}

// With the entries (5,-1), (5,2), (9,-1), asking for type 5 at its highest version finds index 0
// and walks on to 1. Asking for exactly (5,0) stops at 1 and returns false, and 1 is where (5,0)
// belongs. The list must already be sorted.
bool TvlEditRegisteredRepositoryItems::Find(const TvlEditRegisteredRepositoryItemsDataArray& AEntries,
                                            intptr_t ADataType, int& AIndex, bool AHighestVersion, int AVersion)
{
    auto less = [&](const TvlEditRegisteredRepositoryItemsData& E) {
        if (E.DataType != ADataType)
            return E.DataType < ADataType;
        // For the highest version the versions are left out of the comparison, so the search lands
        // on the first entry of the type.
        return !AHighestVersion && E.Version < AVersion;
    };
    int low = 0, high = int(AEntries.size());
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (less(AEntries[size_t(mid)]))
            low = mid + 1;
        else
            high = mid;
    }
    AIndex = low;
    if (AHighestVersion) {
        while (AIndex + 1 < int(AEntries.size()) && AEntries[size_t(AIndex + 1)].DataType == ADataType)
            ++AIndex;
    }
    // The index equals the size when the list is empty or the key sorts after all entries. It is
    // still a valid place to insert, but must not be read.
    if (AIndex >= int(AEntries.size()))
        return false;
    const TvlEditRegisteredRepositoryItemsData& e = AEntries[size_t(AIndex)];
    // The type is checked again because a search for a missing type stops at the next larger one.
    return e.DataType == ADataType && (AHighestVersion || e.Version == AVersion);
}

// When the key is already taken, the new item is neither stored nor observed and Changed is not
// called. AEntries has to be one of the registry's own two lists, as Delete looks for remaining
// holders just there.
int TvlEditRegisteredRepositoryItems::Add(TvlEditRegisteredRepositoryItemsDataArray& AEntries, intptr_t ADataType,
                                          TvlEditRepositoryItem* AItem, int AVersion)
{
    int index = 0;
    if (Find(AEntries, ADataType, index, false, AVersion))
        return index;
    AEntries.insert(AEntries.begin() + index, TvlEditRegisteredRepositoryItemsData{ADataType, AVersion, AItem});
    // A null item still makes an entry, so GetItem then answers nullptr for that type instead of
    // going on to the default item.
    if (AItem != nullptr)
        AItem->AttachObserver(this);
    Changed();
    return index;
}

// AIndex must be valid; it is not checked. The item itself is not freed.
void TvlEditRegisteredRepositoryItems::Delete(TvlEditRegisteredRepositoryItemsDataArray& AEntries, int AIndex)
{
    TvlEditRepositoryItem* item = AEntries[size_t(AIndex)].RepositoryItem;
    // Erased before the search for other holders, or the entry being deleted would count as one
    // and the registry would stay attached.
    AEntries.erase(AEntries.begin() + AIndex);
    // An item registered twice keeps the registry listening until the last entry goes.
    auto holds = [item](const TvlEditRegisteredRepositoryItemsData& E) { return E.RepositoryItem == item; };
    if (item != nullptr && std::none_of(FItems.begin(), FItems.end(), holds) &&
        std::none_of(FDefaultItems.begin(), FDefaultItems.end(), holds))
        item->DetachObserver(this);
    Changed();
}

// Goes backwards because Delete erases in place: only entries already checked move down. The last
// Delete calls DetachObserver on the item, so an item has to report while it can still take that
// call.
void TvlEditRegisteredRepositoryItems::ItemRemoved(TvlEditRepositoryItem* AItem)
{
    for (TvlEditRegisteredRepositoryItemsDataArray* entries : {&FItems, &FDefaultItems})
        for (int i = int(entries->size()) - 1; i >= 0; --i)
            if ((*entries)[size_t(i)].RepositoryItem == AItem)
                Delete(*entries, i);
}

void TvlEditRegisteredRepositoryItems::PropertiesChanged(TvlEditRepositoryItem*) { Changed(); }

// Default entries share data type 0, so the version alone orders them. With versions -1 and 3
// registered, the item of -1 is returned.
TvlEditRepositoryItem* TvlEditRegisteredRepositoryItems::GetDefaultItem() const
{
    return FDefaultItems.empty() ? nullptr : FDefaultItems.front().RepositoryItem;
}

TvlEditRepositoryItem* TvlEditRegisteredRepositoryItems::GetItem(intptr_t ADataType) const
{
    int index = 0;
    // The version 0 passed here is ignored, since the highest is asked for. A type registered at
    // -1 and 2 gets the item of 2.
    if (Find(FItems, ADataType, index, true, 0))
        return FItems[size_t(index)].RepositoryItem;
    return GetDefaultItem();
}

void TvlEditRegisteredRepositoryItems::RegisterDefaultItem(int AVersion, TvlEditRepositoryItem* AItem)
{
    Add(FDefaultItems, 0, AItem, AVersion);
}

// A taken (data type, version) is left as it is without any sign to the caller; to replace its
// item, unregister that version first.
void TvlEditRegisteredRepositoryItems::RegisterItem(intptr_t ADataType, int AVersion, TvlEditRepositoryItem* AItem)
{
    Add(FItems, ADataType, AItem, AVersion);
}

void TvlEditRegisteredRepositoryItems::UnregisterDefaultItem(int AVersion)
{
    int index = 0;
    if (Find(FDefaultItems, 0, index, false, AVersion))
        Delete(FDefaultItems, index);
}

// Removes the exact version only, so a lower one of the same type takes over in GetItem. An
// unknown pair is ignored.
void TvlEditRegisteredRepositoryItems::UnregisterItem(intptr_t ADataType, int AVersion)
{
    int index = 0;
    if (Find(FItems, ADataType, index, false, AVersion))
        Delete(FItems, index);
}

// Deletes from the end so that no entries have to move. Changed is called once for each entry, not
// once for the whole.
void TvlEditRegisteredRepositoryItems::Clear()
{
    while (!FDefaultItems.empty())
        Delete(FDefaultItems, int(FDefaultItems.size()) - 1);
    while (!FItems.empty())
        Delete(FItems, int(FItems.size()) - 1);
}

// ------------------------------------------------------------ items

const TClassInfo& TvlEditRepositoryImageComboBoxItem::StaticClassInfo()
{
    // Built on the first call and kept at one address, which RegisterClass and UnRegisterClass
    // both rely on to mean the same class.
    static const TClassInfo info = MakeClassInfo<TvlEditRepositoryImageComboBoxItem>("TvlEditRepositoryImageComboBoxItem");
    return info;
}


// ------------------------------------------------------------ unit

namespace {

// One default item the unit made, and the value type it serves (none for
// the default entry).
struct TOwnDefaultItem {
    TvlValueTypeClass ValueType = nullptr;
    // May point to an item freed elsewhere in the meantime, so it is compared with the registry's
    // answer before it is used.
    TvlEditRepositoryItem* Item = nullptr;
};

struct TRepositoryItemsUnit {
    std::unique_ptr<TvlEditDataRegisteredRepositoryItems> Registry;
    std::vector<TOwnDefaultItem> DefaultItems;  // made by the start-up
    // Keeps a late call from making a new registry after the end step; the next start-up clears
    // it.
    bool Finalized = false;
};

TRepositoryItemsUnit& repositoryItemsUnit()
{
    static TRepositoryItemsUnit unit;
    return unit;
}

template <class T>
void registerItemClass()
{
    RegisterClass(&T::StaticClassInfo(), [](TComponent* AOwner) -> TComponent* { return new T(AOwner); });
}

// Each call makes a separate item, even for a class used before. The registry is used without a
// null check, so Finalized must be false by now.
template <class T>
void registerDefaultItem(TvlValueTypeClass AValueType)
{
    TvlEditRepositoryItem* item = GetDefaultEditRepository()->NewItem(
        [](TComponent* AOwner) -> TvlEditRepositoryItem* { return new T(AOwner); });
    // Version -1 sorts below 0, so an item registered for the same value type at version 0 or
    // higher wins in GetItem.
    if (AValueType == nullptr)
        GetEditDataRegisteredRepositoryItems()->RegisterDefaultItem(-1, item);
    else
        GetEditDataRegisteredRepositoryItems()->RegisterItem(AValueType, -1, item);
    repositoryItemsUnit().DefaultItems.push_back({AValueType, item});
}

// Whether the registry still holds the item (it forgets freed ones).
bool stillRegistered(const TvlEditDataRegisteredRepositoryItems* ARegistry, const TOwnDefaultItem& AEntry)
{
    if (ARegistry == nullptr)
        return false;
    // Compares pointers without touching the item. If a date item was freed, its entry is gone and
    // GetItem falls back to the text item, which differs, so the answer is false.
    return AEntry.ValueType == nullptr ? ARegistry->GetDefaultItem() == AEntry.Item
                                       : ARegistry->GetItem(AEntry.ValueType) == AEntry.Item;
}

}  // namespace

// Returns nullptr between the end step and the next start-up, so code that can run that late must
// check the result.
TvlEditDataRegisteredRepositoryItems* GetEditDataRegisteredRepositoryItems()
{
    TRepositoryItemsUnit& unit = repositoryItemsUnit();
    if (!unit.Registry && !unit.Finalized)
        unit.Registry = std::make_unique<TvlEditDataRegisteredRepositoryItems>();
    return unit.Registry.get();
}

void AddvlEditRepositoryItemsUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlEditRepositoryItems"),
        [] {
            // Has to come first: with the flag left over from an earlier end step,
            // registerDefaultItem would get no registry.
            repositoryItemsUnit().Finalized = false;
            registerItemClass<TvlEditRepositoryItem>();
            registerItemClass<TvlEditRepositoryTextItem>();
            registerItemClass<TvlEditRepositoryButtonItem>();
            registerItemClass<TvlEditRepositoryCheckBoxItem>();
            registerItemClass<TvlEditRepositoryCurrencyItem>();
            registerItemClass<TvlEditRepositoryDateItem>();
            registerItemClass<TvlEditRepositoryRadioGroupItem>();
            registerItemClass<TvlEditRepositorySpinItem>();
            registerItemClass<TvlEditRepositoryTimeItem>();
            registerItemClass<TvlEditRepositoryImageItem>();
            registerItemClass<TvlEditRepositoryBlobItem>();
            registerItemClass<TvlEditRepositoryHyperLinkItem>();
            registerItemClass<TvlEditRepositoryMRUItem>();
            registerItemClass<TvlEditRepositoryMemoItem>();
            registerItemClass<TvlEditRepositoryCalcItem>();
            registerItemClass<TvlEditRepositoryComboBoxItem>();
            registerItemClass<TvlEditRepositoryMaskItem>();
            registerItemClass<TvlEditRepositoryPopupItem>();
            registerItemClass<TvlEditRepositoryImageComboBoxItem>();
            registerDefaultItem<TvlEditRepositoryTextItem>(nullptr);
            registerDefaultItem<TvlEditRepositoryCheckBoxItem>(TvlBooleanValueType::Instance());
            // Currency and FMTBcd values get an item each, so changing the properties of one
            // leaves the other alone. The two date entries work the same way.
            registerDefaultItem<TvlEditRepositoryCurrencyItem>(TvlCurrencyValueType::Instance());
            registerDefaultItem<TvlEditRepositoryCurrencyItem>(TvlFMTBcdValueType::Instance());
            registerDefaultItem<TvlEditRepositoryDateItem>(TvlDateTimeValueType::Instance());
            registerDefaultItem<TvlEditRepositoryDateItem>(TvlSQLTimeStampValueType::Instance());
        },
        [] {
            TRepositoryItemsUnit& unit = repositoryItemsUnit();
            // Only items that still live are freed: the registry hears of a
            // freed item and forgets it.
            std::vector<TvlEditRepositoryItem*> alive;
            // Collected before anything is unregistered, because the registry is what tells living
            // items from freed ones; after the next loop none would be found.
            for (const TOwnDefaultItem& entry : unit.DefaultItems)
                if (stillRegistered(unit.Registry.get(), entry))
                    alive.push_back(entry.Item);
            if (unit.Registry)
                for (const TOwnDefaultItem& entry : unit.DefaultItems) {
                    if (entry.ValueType == nullptr)
                        unit.Registry->UnregisterDefaultItem(-1);
                    else
                        unit.Registry->UnregisterItem(entry.ValueType, -1);
                }
            unit.DefaultItems.clear();
            // Destroyed before the items are deleted, which also detaches it from items that other
            // code registered.
            unit.Registry.reset();
            // Freed with the unit, so a start-up after it does not leave
            // more items behind in the default repository.
            for (TvlEditRepositoryItem* item : alive) {
                item->MoveToRepository(nullptr);
                delete item;
            }
            unit.Finalized = true;
            // The base class goes last, since the class infos of the others name it as their
            // parent.
            UnRegisterClass(&TvlEditRepositoryImageComboBoxItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryPopupItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryMaskItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryComboBoxItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryMemoItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryMRUItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryCalcItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryHyperLinkItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryBlobItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryImageItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryTimeItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositorySpinItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryRadioGroupItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryDateItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryCurrencyItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryCheckBoxItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryButtonItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryTextItem::StaticClassInfo());
            UnRegisterClass(&TvlEditRepositoryItem::StaticClassInfo());
        });
}
