// FakeFilterLink.h - the linking side in the filter builder's and dialogs'
// tests: three items Name (string), Age (integer) and Born (date) with
// text-editor properties, and a criteria of its own.
#pragma once
#include <memory>

#include "ui/controls/vlFilterControl.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlTextEdit.h"

// Acts as a control whose items a filter can be built on: the link hands out three fixed items by
// index, and its criteria translate between an item's object, its id and its name. The criteria's
// methods go back to the link through a plain pointer, so both sides answer from the same data.
// The link holds the criteria as a member, which keeps that pointer valid. An item that is not
// found gives -1, an empty name or null. The criteria's methods are defined last because they need
// the link's full type.
class TFakeLink;

// The grid side's criteria: items by the link's ids and names.
class TFakeCriteria : public TvlFilterCriteria {
public:
    explicit TFakeCriteria(TFakeLink* ALink) : Link(ALink) { SetStreamVersion(3); }
    int GetIDByItemLink(TObject* AItemLink) override;
    String GetNameByItemLink(TObject* AItemLink) override;
    TObject* GetItemLinkByID(int AID) override;
    TObject* GetItemLinkByName(const String& AName) override;
    TFakeLink* Link;
};

// Three items: Name (string), Age (integer), Born (date); ids from AFirstID.
class TFakeLink : public TComponent, public IvlFilterControl {
public:
    // The criteria's constructor may only store the link it gets here, because Items and
    // Properties are still null until the body runs.
    explicit TFakeLink(int AFirstID = 0) : TComponent(nullptr), FirstID(AFirstID), Filter(this)
    {
        for (auto& item : Items)
            item = std::make_unique<TObject>();
        for (auto& p : Properties)
            p = std::make_unique<TvlTextEditProperties>(nullptr);
    }
    String GetCaption(int AIndex) override { return names[AIndex]; }
    int GetCount() override { return 3; }
    TvlFilterCriteria* GetCriteria() override { return HasCriteria ? &Filter : nullptr; }
    TObject* GetItemLink(int AIndex) override { return Items[AIndex].get(); }
    int GetItemLinkID(int AIndex) override { return FirstID + AIndex; }
    // Ids that start at 0 go with the plain names; another start adds an X, so "Age" becomes
    // "AgeX" while its caption and field name stay "Age".
    String GetItemLinkName(int AIndex) override { return FirstID == 0 ? names[AIndex] : names[AIndex] + u'X'; }
    String GetFieldName(int AIndex) override { return names[AIndex]; }
    TvlCustomEditProperties* GetProperties(int AIndex) override { return Properties[AIndex].get(); }
    TvlValueTypeClass GetValueType(int AIndex) override
    {
        const TvlValueTypeClass types[] = {TvlStringValueType::Instance(), TvlIntegerValueType::Instance(),
                                           TvlDateTimeValueType::Instance()};
        return types[AIndex];
    }
    int indexOf(TObject* AItem) const
    {
        for (int i = 0; i < 3; ++i)
            if (Items[i].get() == AItem)
                return i;
        return -1;
    }

    const String names[3] = {String::fromLatin1("Name"), String::fromLatin1("Age"), String::fromLatin1("Born")};
    int FirstID;
    bool HasCriteria = true;
    std::unique_ptr<TObject> Items[3];
    std::unique_ptr<TvlCustomEditProperties> Properties[3];
    TFakeCriteria Filter;
};

inline int TFakeCriteria::GetIDByItemLink(TObject* AItemLink)
{
    const int i = Link->indexOf(AItemLink);
    return i < 0 ? -1 : Link->GetItemLinkID(i);
}
inline String TFakeCriteria::GetNameByItemLink(TObject* AItemLink)
{
    const int i = Link->indexOf(AItemLink);
    return i < 0 ? String() : Link->GetItemLinkName(i);
}
inline TObject* TFakeCriteria::GetItemLinkByID(int AID)
{
    // With FirstID 10, id 11 gives index 1, the Age item; ids 9 and 13 fall outside 0 to 2 and
    // give null.
    const int i = AID - Link->FirstID;
    return i >= 0 && i < 3 ? Link->GetItemLink(i) : nullptr;
}

inline TObject* TFakeCriteria::GetItemLinkByName(const String& AName)
{
    for (int i = 0; i < 3; ++i)
        if (Link->GetItemLinkName(i) == AName)
            return Link->GetItemLink(i);
    return nullptr;
}

