// FuzzFiler.h - the component the stream reader's fuzz target reads into
// and its seeds are written from: a property of each stored kind (integer,
// float, boolean, binary) and a collection of items with a text.
#pragma once
#include "platform/rtl/Collection.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"

// Two classes describe themselves to the streaming code through property tables, so that reading
// and writing reach their fields by name, without knowing the classes. Each table is built on the
// first call of StaticClassInfo and shared by all instances; the virtual ClassInfo hands it out
// through a base pointer. Each builder starts from its base class's table, and small getter and
// setter functions move the values between a stream and the fields.
class FuzzFilerItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<FuzzFilerItem>("TItem", &TCollectionItem::StaticClassInfo())
                .Str("Text", [](const FuzzFilerItem& i) { return i.Text; },
                     [](FuzzFilerItem& i, const String& v) { i.Text = v; })
                .Build();
        return info;
    }
    String Text;
};

class FuzzFilerHolder : public TComponent {
public:
    // Items gets the item class at construction, so the collection can make FuzzFilerItem objects
    // itself when a stream lists entries.
    FuzzFilerHolder() : TComponent(nullptr), Items(ItemClassOf<FuzzFilerItem>()) {}
    // The same text is given to the builder below; change both together, or the object and its
    // table go by different names.
    String ClassName() const override { return String::fromLatin1("THolder"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<FuzzFilerHolder>("THolder", &TComponent::StaticClassInfo())
                .Int("Count", [](const FuzzFilerHolder& h) { return h.Count; },
                     [](FuzzFilerHolder& h, int v) { h.Count = v; }, 0)
                .Float("Scale", [](const FuzzFilerHolder& h) { return h.Scale; },
                       [](FuzzFilerHolder& h, double v) { h.Scale = v; })
                .Bool("On", [](const FuzzFilerHolder& h) { return h.On; },
                      [](FuzzFilerHolder& h, bool v) { h.On = v; }, false)
                .Binary("Data", [](const FuzzFilerHolder& h) { return h.Data; },
                        [](FuzzFilerHolder& h, const QByteArray& v) { h.Data = v; })
                .Var("Value", [](const FuzzFilerHolder& h) { return h.Value; },
                     [](FuzzFilerHolder& h, const Variant& v) { h.Value = v; })
                .Collection("Items", [](const FuzzFilerHolder& h) { return const_cast<TCollection*>(&h.Items); })
                .Build();
        return info;
    }
    int Count = 0;
    double Scale = 0;
    bool On = false;
    QByteArray Data;
    Variant Value;
    TCollection Items;
};
