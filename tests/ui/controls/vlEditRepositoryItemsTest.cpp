// The default-editor registry: the highest version of a value type wins,
// freeing an item falls back to a lower version and then to the default
// text item, and a second item for a (type, version) is refused.
#include "ui/controls/vlEditRepositoryItems.h"

#include <gtest/gtest.h>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/TypInfo.h"
#include "platform/graphics/ImgList.h"
#include "ui/controls/vlButtonEdit.h"

namespace {

// Builds a registry and a repository of its own, so nothing registered by a unit takes part. The
// items go away in steps, by delete and by UnregisterItem, and after each step GetItem(boolean)
// shows what has moved up: version 3, then version 1, then the default text item.
TEST(vlEditRepositoryItems, HighestVersionWinsAndFreedItemsFallBack)
{
    // Declared before the repository, so it is destroyed after it: whatever the repository
    // destroys with itself still finds a living registry.
    TvlEditDataRegisteredRepositoryItems registry;
    TvlEditRepository repository(nullptr);
    // The argument is a typed null pointer that only carries the item class to the lambda. It is
    // not dereferenced; decltype and remove_pointer_t turn it back into the class to create.
    auto make = [&](auto* AType) {
        (void)AType;
        // NewItem decides when to call the creator and which owner to pass, so the item is made
        // inside it and not by the test.
        return repository.NewItem([](TComponent* AOwner) -> TvlEditRepositoryItem* {
            return new std::remove_pointer_t<decltype(AType)>(AOwner);
        });
    };
    TvlEditRepositoryItem* text = make(static_cast<TvlEditRepositoryTextItem*>(nullptr));
    TvlEditRepositoryItem* v1 = make(static_cast<TvlEditRepositoryButtonItem*>(nullptr));
    TvlEditRepositoryItem* v3 = make(static_cast<TvlEditRepositoryButtonItem*>(nullptr));
    // A text item, so it can't be confused with v3 when it is offered below for the same type and
    // version.
    TvlEditRepositoryItem* duplicate = make(static_cast<TvlEditRepositoryTextItem*>(nullptr));
    const TvlValueTypeClass boolean = TvlBooleanValueType::Instance();
    const TvlValueTypeClass currency = TvlCurrencyValueType::Instance();

    EXPECT_EQ(registry.GetItem(boolean), nullptr);  // nothing at all yet
    // The default is kept apart from the typed items and is not counted: Count() is 2 below, for
    // versions 3 and 1 of boolean.
    registry.RegisterDefaultItem(-1, text);
    // Version 3 goes in before version 1, so an answer of v3 can't come from taking the latest
    // registration.
    registry.RegisterItem(boolean, 3, v3);
    registry.RegisterItem(boolean, 1, v1);
    // Version 3 of boolean is taken by v3. The first registration stays, and the call returns
    // without an exception.
    registry.RegisterItem(boolean, 3, duplicate);
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_EQ(registry.GetItem(boolean), v3);
    EXPECT_EQ(registry.GetItem(currency), text);  // an unknown type
    // A refused item must not keep the registry as an observer; its later destruction would
    // otherwise be reported for an entry it does not have.
    EXPECT_EQ(duplicate->ObserverCount(), 0);

    // No UnregisterItem comes first. The registry has to drop the entry through its observer, or
    // GetItem would return a dangling pointer.
    delete v3;  // the registry hears of it
    EXPECT_EQ(registry.GetItem(boolean), v1);
    // Here the item stays alive and only its entry goes, so the registry must also stop observing
    // it, as the observer count of 0 shows.
    registry.UnregisterItem(boolean, 1);
    EXPECT_EQ(registry.GetItem(boolean), text);
    EXPECT_EQ(v1->ObserverCount(), 0);
    // The slot for version 1 was emptied above, so the same pair is accepted again and is not
    // taken for a duplicate.
    registry.RegisterItem(boolean, 1, v1);
    delete v1;
    EXPECT_EQ(registry.GetItem(boolean), text);
    // The default item is still in place here, which shows once more that Count() leaves it out.
    EXPECT_EQ(registry.Count(), 0);
    // The default item is observed like the typed ones: deleting it clears the default and leaves
    // no dangling pointer.
    delete text;
    EXPECT_EQ(registry.GetDefaultItem(), nullptr);
}

// Runs the unit's startup and shutdown through a TStartupList and looks at the global registry in
// between. The class names checked are the ones the class registry knows while the unit is up.
TEST(vlEditRepositoryItems, TheUnitRegistersTheDefaultItemsByValueType)
{
    {
        TStartupList units;
        AddvlEditRepositoryItemsUnit(units);
        units.Initialize();
        TvlEditDataRegisteredRepositoryItems* registry = GetEditDataRegisteredRepositoryItems();
        ASSERT_NE(registry, nullptr);
        // Kept for the whole block: it is the text item that the boolean type falls back to after
        // its own item is deleted.
        TvlEditRepositoryItem* item = registry->GetItem(TvlStringValueType::Instance());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassName(), QStringLiteral("TvlEditRepositoryTextItem"));
        EXPECT_EQ(item->Properties()->ClassName(), QStringLiteral("TvlTextEditProperties"));
        EXPECT_EQ(item->Repository(), GetDefaultEditRepository());
        // Compares pointers: integers get the very object found for strings, not a second item of
        // the same class.
        EXPECT_EQ(registry->GetItem(TvlIntegerValueType::Instance()), item);
        EXPECT_NE(GetClass(QStringLiteral("TvlEditRepositoryButtonItem")), nullptr);

        // Each value type's default editor; currency and FMTBcd get items of
        // their own.
        struct Case {
            TvlValueTypeClass Type;
            const char* Item;
            const char* Properties;
        };
        // Class names are plain Latin-1 text, converted for the comparison with ClassName() and
        // used again as the failure message.
        const Case cases[] = {
            {TvlBooleanValueType::Instance(), "TvlEditRepositoryCheckBoxItem", "TvlCheckBoxProperties"},
            {TvlCurrencyValueType::Instance(), "TvlEditRepositoryCurrencyItem", "TvlCurrencyEditProperties"},
            {TvlFMTBcdValueType::Instance(), "TvlEditRepositoryCurrencyItem", "TvlCurrencyEditProperties"},
            {TvlDateTimeValueType::Instance(), "TvlEditRepositoryDateItem", "TvlDateEditProperties"},
            {TvlSQLTimeStampValueType::Instance(), "TvlEditRepositoryDateItem", "TvlDateEditProperties"},
            {TvlWideStringValueType::Instance(), "TvlEditRepositoryTextItem", "TvlTextEditProperties"},
        };
        for (const Case& c : cases) {
            TvlEditRepositoryItem* typed = registry->GetItem(c.Type);
            ASSERT_NE(typed, nullptr) << c.Item;
            EXPECT_EQ(typed->ClassName(), QString::fromLatin1(c.Item));
            EXPECT_EQ(typed->Properties()->ClassName(), QString::fromLatin1(c.Properties));
            EXPECT_EQ(typed->Repository(), GetDefaultEditRepository());
            EXPECT_NE(GetClass(QString::fromLatin1(c.Item)), nullptr);
        }
        // The loop compares class names, which are equal for these two types. Only the pointers
        // show that there are two items, so changing the properties of one leaves the other alone.
        EXPECT_NE(registry->GetItem(TvlCurrencyValueType::Instance()), registry->GetItem(TvlFMTBcdValueType::Instance()));
        EXPECT_NE(registry->GetItem(TvlDateTimeValueType::Instance()),
                  registry->GetItem(TvlSQLTimeStampValueType::Instance()));

        // A freed default item falls back to the text item; the end of the
        // unit frees the rest without touching the freed one.
        delete registry->GetItem(TvlBooleanValueType::Instance());
        EXPECT_EQ(registry->GetItem(TvlBooleanValueType::Instance()), item);
        // The items and the registry belong to the unit, so the pointers taken above must not be
        // used after this call; the checks below go through the global functions.
        units.Finalize();
    }
    EXPECT_EQ(GetEditDataRegisteredRepositoryItems(), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TvlEditRepositoryTextItem")), nullptr);
    EXPECT_EQ(GetClass(QStringLiteral("TvlEditRepositoryCheckBoxItem")), nullptr);
}

// Creates the items the way streaming does, from a class name through the class registry and its
// factory, without naming the C++ type.
TEST(vlEditRepositoryItems, EveryItemClassStreamsByNameWithItsProperties)
{
    TStartupList units;
    AddvlEditRepositoryItemsUnit(units);
    units.Initialize();
    TComponent owner(nullptr);
    // A null second name marks a class whose properties are not checked, as for the plain
    // TvlEditRepositoryItem.
    const std::pair<const char*, const char*> classes[] = {
        {"TvlEditRepositoryComboBoxItem", "TvlComboBoxProperties"},
        {"TvlEditRepositoryMaskItem", "TvlMaskEditProperties"},
        {"TvlEditRepositoryPopupItem", "TvlPopupEditProperties"},
        {"TvlEditRepositoryImageComboBoxItem", "TvlImageComboBoxProperties"},
        {"TvlEditRepositoryItem", nullptr},
    };
    for (const auto& [item, properties] : classes) {
        // Puts the class name into failure messages, since the checks below are the same for the
        // whole table.
        SCOPED_TRACE(item);
        const TClassInfo* info = GetClass(QString::fromLatin1(item));
        ASSERT_NE(info, nullptr);
        // The factory's result is cast with a check, so a name registered for an unrelated class
        // gives null and stops at the next line.
        auto* made = dynamic_cast<TvlEditRepositoryItem*>(GetClassFactory(info)(&owner));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassName(), QString::fromLatin1(item));
        if (properties != nullptr) {
            EXPECT_EQ(made->Properties()->ClassName(), QString::fromLatin1(properties));
            // Streaming finds properties by name, so a working getter is not enough: "Properties"
            // must also be found in the type information.
            EXPECT_NE(GetPropInfo(made, QStringLiteral("Properties")), nullptr);
        }
    }
    units.Finalize();
    EXPECT_EQ(GetClass(QStringLiteral("TvlEditRepositoryImageComboBoxItem")), nullptr);
}

// The item's properties are told of a removed list themselves.
TEST(vlEditRepositoryItems, TheImageComboItemsPropertiesLetGoOfARemovedImageList)
{
    TvlEditRepositoryImageComboBoxItem item(nullptr);
    auto images = std::make_unique<TImageList>(nullptr);
    auto large = std::make_unique<TImageList>(nullptr);
    item.Properties()->SetImages(images.get());
    item.Properties()->SetLargeImages(large.get());
    // Destroys one list while the other lives. Only the pointer to the destroyed list may be
    // cleared, which the next two checks tell apart.
    images.reset();
    EXPECT_EQ(item.Properties()->Images(), nullptr);
    EXPECT_EQ(item.Properties()->LargeImages(), large.get());
    large.reset();
    EXPECT_EQ(item.Properties()->LargeImages(), nullptr);
}

}  // namespace
