// vlEditRepositoryItems.h - the repository items of the editor kinds, and
// the registry that answers which editor a column gets by default for a
// value of a given type (the highest registered version wins; a type with
// nothing registered gets the default item, the text item).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/rtl/TypInfo.h"
#include "ui/controls/vlBlobEdit.h"
#include "ui/controls/vlButtonEdit.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/controls/vlHyperLinkEdit.h"
#include "ui/controls/vlImage.h"
#include "ui/controls/vlMemo.h"
#include "ui/controls/vlMRUEdit.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/controls/vlTimeEdit.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/editors/vlMaskEdit.h"
#include "ui/editors/vlTextEdit.h"

class TStartupList;

// What every item class shares: a properties object of one class, made
// with the item and replaced by a copy on assignment.
template <class TProperties>
class TvlEditRepositoryItemOf : public TvlEditRepositoryItem {
public:
    explicit TvlEditRepositoryItemOf(TComponent* AOwner) : TvlEditRepositoryItem(AOwner) { RecreateProperties(); }
    TProperties* Properties() const { return static_cast<TProperties*>(TvlEditRepositoryItem::Properties()); }
    void SetProperties(const TProperties* Value) { TvlEditRepositoryItem::SetProperties(Value); }

    // The property table of an item class: its Properties.
    template <class TItem>
    static TClassInfo MakeClassInfo(const char* AClassName)
    {
        return TClassInfoBuilder<TItem>(AClassName, &TvlEditRepositoryItem::StaticClassInfo())
            .Object("Properties", &TItem::Properties, &TItem::SetProperties)
            .Build();
    }

protected:
    std::unique_ptr<TvlCustomEditProperties> CreatePropertiesOfItem() override
    {
        return std::make_unique<TProperties>(this);
    }
};

// Declares an item class of the editor kinds: its name and property table.
#define VL_EDIT_REPOSITORY_ITEM_CLASS(TItem, TProperties)                                      \
    class TItem : public TvlEditRepositoryItemOf<TProperties> {                               \
    public:                                                                                   \
        using TvlEditRepositoryItemOf::TvlEditRepositoryItemOf;                               \
        String ClassName() const override { return String::fromLatin1(#TItem); }              \
        const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }           \
        static const TClassInfo& StaticClassInfo()                                            \
        {                                                                                     \
            static const TClassInfo info = MakeClassInfo<TItem>(#TItem);                      \
            return info;                                                                      \
        }                                                                                     \
    }

VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryTextItem, TvlTextEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryButtonItem, TvlButtonEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryCurrencyItem, TvlCurrencyEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryDateItem, TvlDateEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryCalcItem, TvlCalcEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositorySpinItem, TvlSpinEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryTimeItem, TvlTimeEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryImageItem, TvlImageProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryBlobItem, TvlBlobEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryHyperLinkItem, TvlHyperLinkEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryMRUItem, TvlMRUEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryMemoItem, TvlMemoProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryComboBoxItem, TvlComboBoxProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryMaskItem, TvlMaskEditProperties);
VL_EDIT_REPOSITORY_ITEM_CLASS(TvlEditRepositoryPopupItem, TvlPopupEditProperties);

// The image combo box's item. Its properties watch their image lists
// themselves (they are told of a list's removal directly, not through the
// item that owns them), so an item lets go of a removed list with them.
class TvlEditRepositoryImageComboBoxItem : public TvlEditRepositoryItemOf<TvlImageComboBoxProperties> {
public:
    using TvlEditRepositoryItemOf::TvlEditRepositoryItemOf;
    String ClassName() const override { return String::fromLatin1("TvlEditRepositoryImageComboBoxItem"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// One registered item: a data type (0 for the default entries), a version.
struct TvlEditRegisteredRepositoryItemsData {
    intptr_t DataType = 0;
    int Version = 0;
    TvlEditRepositoryItem* RepositoryItem = nullptr;  // not owned
};
using TvlEditRegisteredRepositoryItemsDataArray = std::vector<TvlEditRegisteredRepositoryItemsData>;

// Items by data type and version, each list kept sorted by (data type,
// version). The registry listens to its items and forgets one as it is
// freed.
class TvlEditRegisteredRepositoryItems : public TvlInterfacedPersistent, public IvlEditRepositoryItemObserver {
public:
    TvlEditRegisteredRepositoryItems() : TvlInterfacedPersistent(nullptr) {}
    ~TvlEditRegisteredRepositoryItems() override;
    String ClassName() const override { return String::fromLatin1("TvlEditRegisteredRepositoryItems"); }

    virtual void ItemRemoved(TvlEditRepositoryItem* AItem);
    virtual void PropertiesChanged(TvlEditRepositoryItem* AItem);
    // The index of the entry; an existing (data type, version) keeps its
    // first item.
    virtual int Add(TvlEditRegisteredRepositoryItemsDataArray& AEntries, intptr_t ADataType,
                    TvlEditRepositoryItem* AItem, int AVersion);
    virtual void Changed() {}
    // The lowest version's default item; nullptr when there is none.
    virtual TvlEditRepositoryItem* GetDefaultItem() const;
    // The highest version of the data type, else the default item.
    virtual TvlEditRepositoryItem* GetItem(intptr_t ADataType) const;
    virtual void RegisterDefaultItem(int AVersion, TvlEditRepositoryItem* AItem);
    virtual void RegisterItem(intptr_t ADataType, int AVersion, TvlEditRepositoryItem* AItem);
    virtual void UnregisterDefaultItem(int AVersion);
    virtual void UnregisterItem(intptr_t ADataType, int AVersion);
    void Clear();
    int Count() const { return int(FItems.size()); }
    int DefaultCount() const { return int(FDefaultItems.size()); }
    bool Destroying() const { return FDestroying; }

    // IvlEditRepositoryItemObserver
    void RepositoryItemFreed(TvlEditRepositoryItem* AItem) override { ItemRemoved(AItem); }
    void ItemPropertiesChanged(TvlEditRepositoryItem* AItem) override { PropertiesChanged(AItem); }

protected:
    // Binary search; the index is the match or the insertion point. With
    // AHighestVersion it then moves to the data type's highest version.
    static bool Find(const TvlEditRegisteredRepositoryItemsDataArray& AEntries, intptr_t ADataType, int& AIndex,
                     bool AHighestVersion, int AVersion);
    void Delete(TvlEditRegisteredRepositoryItemsDataArray& AEntries, int AIndex);

private:
    TvlEditRegisteredRepositoryItemsDataArray FItems;
    TvlEditRegisteredRepositoryItemsDataArray FDefaultItems;
    bool FDestroying = false;
};

// The data type is the value type itself.
class TvlEditDataRegisteredRepositoryItems : public TvlEditRegisteredRepositoryItems {
public:
    String ClassName() const override { return String::fromLatin1("TvlEditDataRegisteredRepositoryItems"); }
    using TvlEditRegisteredRepositoryItems::GetItem;
    using TvlEditRegisteredRepositoryItems::RegisterItem;
    using TvlEditRegisteredRepositoryItems::UnregisterItem;
    TvlEditRepositoryItem* GetItem(TvlValueTypeClass AValueTypeClass) const
    {
        return GetItem(reinterpret_cast<intptr_t>(AValueTypeClass));
    }
    void RegisterItem(TvlValueTypeClass AValueTypeClass, int AVersion, TvlEditRepositoryItem* AItem)
    {
        RegisterItem(reinterpret_cast<intptr_t>(AValueTypeClass), AVersion, AItem);
    }
    void UnregisterItem(TvlValueTypeClass AValueTypeClass, int AVersion)
    {
        UnregisterItem(reinterpret_cast<intptr_t>(AValueTypeClass), AVersion);
    }
};

// The program's registry: made on first use, freed by the unit's end.
TvlEditDataRegisteredRepositoryItems* GetEditDataRegisteredRepositoryItems();

// Registers the item classes for streaming and the default items (text for
// any type, check box for Boolean, currency for currency and FMTBcd
// values, date for date-time and SQL time-stamp values); the end unregisters them, frees them and the registry.
void AddvlEditRepositoryItemsUnit(TStartupList& AList);
