// The library's building blocks: registry order on a class tree, auto-width
// shares, MRU lists, weak links, thread hooks and the numeric helpers.
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"
#include "ui/foundation/vlClasses.h"

namespace {

// A control tree of the usual shape.
struct ClassTree {
    // Each entry holds its parent's address, so a copied tree would still point into the first
    // one. Button climbs through WinControl to Control, Label through GraphicControl to Control.
    TClassInfo Object{QStringLiteral("TObject"), nullptr, {}};
    TClassInfo Control{QStringLiteral("TControl"), &Object, {}};
    TClassInfo WinControl{QStringLiteral("TWinControl"), &Control, {}};
    TClassInfo Button{QStringLiteral("TButton"), &WinControl, {}};
    TClassInfo GraphicControl{QStringLiteral("TGraphicControl"), &Control, {}};
    TClassInfo Label{QStringLiteral("TLabel"), &GraphicControl, {}};
    // These have no parent and serve as the registered values, which the tests compare by address.
    TClassInfo A{QStringLiteral("A"), nullptr, {}}, B{QStringLiteral("B"), nullptr, {}},
        C{QStringLiteral("C"), nullptr, {}};
};

TEST(vlIUnknownObject, AnswersForItsInterfacesAndCountsNoReferences)
{
    class IFirst {
    public:
        virtual ~IFirst() = default;
        virtual int First() = 0;
    };
    class ISecond {
    public:
        virtual ~ISecond() = default;
    };
    class TBoth : public TvlIUnknownObject, public IFirst {
    public:
        int First() override { return 7; }
    };
    // The object is on the stack, so a Release that deleted it would free memory that was never
    // allocated on the heap.
    TBoth object;
    IFirst* first = object.QueryInterface<IFirst>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->First(), 7);
    EXPECT_EQ(object.QueryInterface<ISecond>(), nullptr);
    // Releasing more often than anyone added frees nothing: the owner does.
    EXPECT_EQ(object.AddRef(), -1);
    EXPECT_EQ(object.Release(), -1);
    EXPECT_EQ(object.Release(), -1);
    EXPECT_EQ(object.QueryInterface<IFirst>()->First(), 7);
}

TEST(vlClassesRoutines, APersistentsOwnerIsTheOneItNames)
{
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);  // owned by owner
    TOwnedCollection items(child, ItemClassOf<TCollectionItem>());
    TCollectionItem* item = items.Add();
    TCollection loose(ItemClassOf<TCollectionItem>());
    // Each call climbs one step: item to collection, collection to child, child to owner. The top
    // component, a collection without an owner and null all give null.
    EXPECT_EQ(GetPersistentOwner(item), &items);
    EXPECT_EQ(GetPersistentOwner(&items), child);
    EXPECT_EQ(GetPersistentOwner(child), &owner);
    EXPECT_EQ(GetPersistentOwner(&owner), nullptr);
    EXPECT_EQ(GetPersistentOwner(&loose), nullptr);
    EXPECT_EQ(GetPersistentOwner(nullptr), nullptr);
}

TEST(vlRegisteredClassList, NearestRegisteredAncestorWins)
{
    ClassTree t;
    TvlRegisteredClassList list;
    list.Register(&t.Control, &t.A);
    list.Register(&t.WinControl, &t.B);
    // Button is not registered itself; its climb meets WinControl before Control, so B wins over
    // A. GraphicControl reaches Control and gets A, while Object lies above both registrations and
    // gets nothing.
    EXPECT_EQ(list.FindClass(&t.Button), &t.B);
    EXPECT_EQ(list.FindClass(&t.GraphicControl), &t.A);
    EXPECT_EQ(list.FindClass(&t.Object), nullptr);
    list.Register(&t.Control, &t.C);  // right after A
    // The order is now A, C, B. Of two entries for the same class the later one wins, so Label
    // finds C, while Button still stops at WinControl.
    EXPECT_EQ(list.RegisteredClasses(1), &t.C);
    EXPECT_EQ(list.FindClass(&t.Label), &t.C);
    EXPECT_EQ(list.FindClass(&t.Button), &t.B);
    // Removal names both the class and its value, so A stays registered for Control and answers
    // again.
    list.Unregister(&t.Control, &t.C);
    EXPECT_EQ(list.FindClass(&t.Label), &t.A);

    // The ancestor registered second goes before its descendant.
    TvlRegisteredClassList reversed;
    reversed.Register(&t.WinControl, &t.B);
    reversed.Register(&t.Control, &t.A);
    EXPECT_EQ(reversed.RegisteredClasses(0), &t.A);
    EXPECT_EQ(reversed.FindClass(&t.Button), &t.B);
}

TEST(vlRegisteredClasses, DescriptionsSortingAndStreamingRegistry)
{
    ClassTree t;
    TvlRegisteredClasses classes(true);
    // Only the part before the bar comes back from GetDescription, here "zeta".
    classes.Register(&t.Label, QStringLiteral("zeta|a label"), [](TComponent*) -> TPersistent* { return nullptr; });
    classes.Register(&t.Button, QStringLiteral("Alpha"));
    classes.Register(&t.Button, QStringLiteral("again"));  // ignored
    EXPECT_EQ(classes.Count(), 2);
    EXPECT_EQ(classes.GetDescription(0), QStringLiteral("zeta"));
    EXPECT_EQ(GetClass(QStringLiteral("TLabel")), &t.Label);
    classes.SetSorted(true);
    EXPECT_EQ(classes.Items(0), &t.Button);
    EXPECT_EQ(classes.FindByClassName(QStringLiteral("TLabel")), &t.Label);
    EXPECT_EQ(classes.FindByClassName(QStringLiteral("tlabel")), nullptr);
    // GetClass reads a registry outside this list, and the entries point into t, which ends with
    // the test, so they are taken out here.
    UnRegisterClass(&t.Label);
    UnRegisterClass(&t.Button);
}

TEST(vlAutoWidthObject, SharesTable)
{
    struct Item { int width, min; bool fixed; int expected; };
    struct Case { const char* name; int available; std::vector<Item> items; };
    // Free items share what is left in proportion to Width: 10, 20 and 30 of 60 give 17, 33 and 50
    // out of 100. With a minimum of 40 the first item's share of 17 is too small, so it takes 40
    // and the other 60 is split 20 to 30, giving 24 and 36. Fixed items keep their width even when
    // they exceed the 7 available. Beside a fixed 30, two zero widths get 35 each.
    const Case cases[] = {
        {"proportional", 100, {{10, 0, false, 17}, {20, 0, false, 33}, {30, 0, false, 50}}},
        {"minimum first", 100, {{10, 40, false, 40}, {20, 0, false, 24}, {30, 0, false, 36}}},
        {"share equals minimum", 100, {{10, 17, false, 17}, {20, 0, false, 33}, {30, 0, false, 50}}},
        {"all fixed", 7, {{10, 0, true, 10}, {20, 0, true, 20}}},
        // No width to share by: the free items share the width equally.
        {"all zero", 100, {{0, 0, false, 50}, {0, 0, false, 50}}},
        {"all zero beside a fixed one", 100, {{30, 0, true, 30}, {0, 0, false, 35}, {0, 0, false, 35}}},
    };
    for (const Case& c : cases) {
        TvlAutoWidthObject o(int(c.items.size()));
        o.SetAvailableWidth(c.available);
        for (const Item& i : c.items) {
            TvlAutoWidthItem* it = o.AddItem();
            it->Width = i.width;
            it->MinWidth = i.min;
            it->Fixed = i.fixed;
        }
        // Width, MinWidth and Fixed must be set on the items before this call, which works out
        // AutoWidth from them.
        o.Calculate();
        for (int k = 0; k < o.Count(); ++k)
            EXPECT_EQ(o.Items(k)->AutoWidth, c.items[size_t(k)].expected) << c.name << " item " << k;
    }
    // A zero divisor yields -1 instead of a division fault.
    EXPECT_EQ(MulDiv(5, 3, 0), -1);
}

struct TextItem : TvlMRUItem {
    explicit TextItem(const char* t) : Text(QString::fromLatin1(t)) {}
    bool Equals(const TvlMRUItem* AItem) const override
    {
        // The cast is unchecked, so a list must not mix TextItem with other item types.
        return static_cast<const TextItem*>(AItem)->Text == Text;
    }
    String Text;
};

TEST(vlMRUItems, NewestFirstTrimmedAndTheEarlierObjectKept)
{
    TvlMRUItems mru;
    mru.SetMaxCount(3);
    // The fourth item exceeds the maximum of three, so "a", the oldest, drops off the end.
    for (const char* s : {"a", "b", "c", "d"})
        mru.Add(std::make_unique<TextItem>(s));
    auto text = [&](int i) { return static_cast<TextItem*>(mru.Items(i))->Text; };
    ASSERT_EQ(mru.Count(), 3);
    EXPECT_EQ(text(0) + text(1) + text(2), QStringLiteral("dcb"));
    TvlMRUItem* oldB = mru.Items(2);
    // The new object equals one already held, so the held one moves to the front and the new one
    // is not kept. That is why the pointer oldB is still good to compare.
    mru.Add(std::make_unique<TextItem>("b"));
    EXPECT_EQ(text(0) + text(1) + text(2), QStringLiteral("bdc"));
    EXPECT_EQ(mru.Items(0), oldB);
    // A negative maximum becomes 0, and lowering it does not remove the items already held.
    mru.SetMaxCount(-5);
    EXPECT_EQ(mru.MaxCount(), 0);
    EXPECT_EQ(mru.Count(), 3);
}

TEST(vlClassesRoutines, NumericHelpersAndLists)
{
    struct Case { int a, b, ceil; };
    // RoundDiv is a true ceiling for every sign (-7/2 is -3, not -2).
    for (const Case& c : {Case{7, 2, 4}, Case{6, 2, 3}, Case{-7, 2, -3}, Case{7, -2, -3}, Case{-7, -2, 4}, Case{0, 5, 0}})
        EXPECT_EQ(RoundDiv(c.a, c.b), c.ceil) << c.a << "/" << c.b;
    // The centre rounds down, not towards zero: -1.5 gives -2 and 1.5 gives 1.
    EXPECT_EQ(GetRangeCenter(-3, 0), -2);
    EXPECT_EQ(GetRangeCenter(3, 0), 1);
    // Zero counts as positive, so the result is 1 and not 0.
    EXPECT_EQ(GetSign(0.0), 1);
    EXPECT_EQ(GetSign(-0.5), -1);
    // The four bytes after "a" form one character outside the 16-bit range, which a QString stores
    // as two units.
    EXPECT_EQ(CharSizeAt(QString::fromUtf8("a\xF0\x9F\x98\x80"), 2), 2);

    TvlOpenList open;
    int x = 0;
    // Setting an index past the end grows the list to 6 entries and leaves null in the gap.
    open.SetItems(5, &x);
    ASSERT_EQ(open.Count(), 6);
    EXPECT_EQ(open.Items(4), nullptr);
    EXPECT_EQ(open.Items(5), &x);

    TMemoryStream s1, s2;
    s1.WriteInteger(7);
    s2.WriteInteger(7);
    EXPECT_TRUE(StreamsEqual(&s1, &s2));
    // One more byte after equal contents is enough to make the streams differ.
    s2.WriteByte(0);
    EXPECT_FALSE(StreamsEqual(&s1, &s2));
}

TEST(vlObjectLinks, LinksClearWhenTheirObjectGoesAndTheControllerFollowsTheHolders)
{
    auto component = std::make_unique<TvlComponent>(nullptr);
    TvlObjectLink* link = AddObjectLink(component.get());
    TvlObjectLink* other = AddObjectLink(component.get());
    // Null gets no link and adds nothing to the count, which stays at the two links made above.
    EXPECT_EQ(AddObjectLink(nullptr), nullptr);
    EXPECT_EQ(ObjectLinkCount(), 2);
    // Destroying the component only clears Ref. The link objects live on, so they can still be
    // read here, and whoever added them must remove them.
    component.reset();
    EXPECT_EQ(link->Ref, nullptr);
    EXPECT_EQ(other->Ref, nullptr);
    RemoveObjectLink(link);
    RemoveObjectLink(other);
    RemoveObjectLink(nullptr);
    EXPECT_EQ(ObjectLinkCount(), 0);
}

TEST(vlFreeNotificator, ReportsComponentsThatGoAway)
{
    struct Catcher : TObject {
        TComponent* Gone = nullptr;
        void gone(TComponent* C) { Gone = C; }
    } catcher;
    // The relay is declared after the catcher and so is destroyed first; its handler never
    // outlives the object it calls.
    TvlFreeNotificator relay(nullptr);
    relay.OnFreeNotification = TvlFreeNotificationEvent(&catcher, &Catcher::gone);
    auto watched = std::make_unique<TComponent>(nullptr);
    // The address is kept for comparison only, since the component is gone by the time it is
    // checked and must not be dereferenced.
    TComponent* address = watched.get();
    relay.AddSender(watched.get());
    relay.AddSender(nullptr);
    watched.reset();
    EXPECT_EQ(catcher.Gone, address);
}

TEST(vlClassesRoutines, RenameSubComponentsSkipsRefusedNames)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    a->SetName(QStringLiteral("Grid1Column1"));
    auto* b = new TComponent(&owner);
    b->SetName(QStringLiteral("GRID1Column2"));
    auto* taken = new TComponent(&owner);
    taken->SetName(QStringLiteral("ViewColumn2"));
    TComponent host(nullptr);
    // The count of 2 limits the callback to a and b, so the component already called ViewColumn2
    // is not visited. Column1 swaps the prefix Grid1 for View.
    RenameSubComponents(&host, &owner, QStringLiteral("View"),
                        [&](TComponent*, int i) { return owner.Components(i); }, 2,
                        QStringLiteral("Grid1"));
    EXPECT_EQ(a->Name(), QStringLiteral("ViewColumn1"));
    EXPECT_EQ(b->Name(), QStringLiteral("GRID1Column2"));  // would duplicate
}

TEST(vlClassesRoutines, ThreadHookJoinsTheApplicationHooks)
{
    int hook = 0;
    int seen = 0;
    // Other events may pass through the hook too, so only those of type User are counted.
    InstallThreadHook(hook, 3, [&](QObject*, QEvent* e) {
        seen += e->type() == QEvent::User;
        return false;
    });
    ASSERT_NE(hook, 0);
    const int held = hook;
    // An install that throws leaves the handle as it was, so the first hook can still be removed
    // through it.
    EXPECT_THROW(InstallThreadHook(hook, 3, {}), Exception);
    EXPECT_EQ(hook, held);
    QObject receiver;
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &e);
    EXPECT_EQ(seen, 1);
    // The callback refers to the local seen, so the hook must go before the test returns. Removal
    // also resets the handle to 0, the value for no hook.
    RemoveThreadHook(hook);
    EXPECT_EQ(hook, 0);
    QCoreApplication::sendEvent(&receiver, &e);
    EXPECT_EQ(seen, 1);
}


// An item whose key change reports the whole list, as a sort key does.
class TKeyItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    int Key() const { return FKey; }
    void SetKey(int Value)
    {
        // An equal value is not filtered out: the handler in the test below sets the same key
        // again and relies on that being a change.
        FKey = Value;
        Changed(true);
    }

private:
    int FKey = 0;
};

std::vector<int> keysOf(const TCollection& AList)
{
    std::vector<int> keys;
    for (int i = 0; i < AList.Count(); ++i)
        keys.push_back(static_cast<TKeyItem*>(AList.Items(i))->Key());
    return keys;
}

TEST(vlOwnedInterfacedCollection, KeepsItselfSortedAndReportsEachChangeWithoutReEntering)
{
    auto list = std::make_unique<TvlOwnedInterfacedCollection>(nullptr, ItemClassOf<TKeyItem>());
    // A negative result puts A before B. The keys here are small, so the subtraction cannot
    // overflow.
    list->OnCompare = [](TObject*, TCollectionItem* A, TCollectionItem* B) {
        return static_cast<TKeyItem*>(A)->Key() - static_cast<TKeyItem*>(B)->Key();
    };
    int changes = 0;
    list->OnChange = [&](TObject*, TCollectionItem*) {
        ++changes;
        // A handler that changes an item again is not called inside itself.
        static_cast<TKeyItem*>(list->Items(0))->SetKey(static_cast<TKeyItem*>(list->Items(0))->Key());
    };
    for (const int key : {3, 1, 2})
        static_cast<TKeyItem*>(list->Add())->SetKey(key);
    EXPECT_EQ(keysOf(*list), (std::vector<int>{3, 1, 2}));  // not sorted yet

    list->SetSorted(true);
    EXPECT_EQ(keysOf(*list), (std::vector<int>{1, 2, 3}));

    // A key changed in a bracket sorts once, when the bracket closes.
    changes = 0;
    list->BeginUpdate();
    // The item with key 1 becomes 9 but keeps its place, and nothing is reported while the bracket
    // is open.
    static_cast<TKeyItem*>(list->Items(0))->SetKey(9);
    EXPECT_EQ(keysOf(*list), (std::vector<int>{9, 2, 3}));
    EXPECT_EQ(changes, 0);
    // Closing sorts 9, 2, 3 into 2, 3, 9 and reports once; the SetKey made inside the handler is
    // not counted as a second change.
    list->EndUpdate();
    EXPECT_EQ(keysOf(*list), (std::vector<int>{2, 3, 9}));
    EXPECT_EQ(changes, 1);

    // A key changed outside a bracket re-sorts at once; sorting itself is
    // not a change of its own.
    changes = 0;
    // Index 2 holds key 9; as 0 it moves to the front.
    static_cast<TKeyItem*>(list->Items(2))->SetKey(0);
    EXPECT_EQ(keysOf(*list), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(changes, 1);

    // Freeing the list reports nothing.
    changes = 0;
    // The pointer is already null while the list is being destroyed, so a handler called at that
    // point would reach through null.
    list.reset();
    EXPECT_EQ(changes, 0);
}

}  // namespace
