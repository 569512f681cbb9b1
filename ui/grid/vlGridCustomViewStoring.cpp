// A view's stored layout: what the view, its items and summaries answer
// when their layout is kept, and the store that walks them by name into a
// stream and back.
//
// Stream layout (little-endian): the 4 bytes "VLGL", a version byte (1),
// then one object: its name and class name (wide strings: int32 count,
// UTF-16 units), an int32 property count with, for each, a wide name and a
// tagged variant, then an int32 child count and the children as objects.
#include <algorithm>
#include <cstring>

#include "platform/rtl/Collection.h"
#include "platform/rtl/ResString.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/vlDataUtils.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/grid/vlGridCustomView.h"

namespace {

constexpr char signature[4] = {'V', 'L', 'G', 'L'};
constexpr uint8_t formatVersion = 1;
// A view, its items and summary groups: no layout nests deeper.
constexpr int maxNesting = 8;
const QLatin1String versionName("Version");

[[noreturn]] void damaged() { throw EReadError(LoadResString(RtlConsts::SReadError)); }

struct StoredObject {
    String Name;
    String ClassName;
    std::vector<std::pair<String, Variant>> Properties;
    std::vector<std::unique_ptr<StoredObject>> Children;
};

// The published values a store keeps beside the listed names: plain kinds
// only, never objects, events or byte blocks.
bool isPlainProperty(const TPropInfo* AProp)
{
    return AProp->Kind != tkClass && AProp->Kind != tkMethod && AProp->Kind != tkBinary && !AProp->ReadOnly();
}

Variant variantOf(const TPropValue& AValue)
{
    if (const auto* i = std::get_if<int64_t>(&AValue))
        return Variant(static_cast<long long>(*i));
    if (const auto* d = std::get_if<double>(&AValue))
        return Variant(*d);
    if (const auto* s = std::get_if<String>(&AValue))
        return Variant(*s);
    if (const auto* v = std::get_if<Variant>(&AValue))
        return *v;
    return Variant();
}

void setPublished(TObject* AObject, const TPropInfo* AProp, const Variant& AValue)
{
    if (AProp->Kind == tkVariant)
        AProp->Setter(AObject, AValue);
    else if (AProp->Kind == tkFloat)
        AProp->Setter(AObject, AValue.AsDouble());
    else if (AProp->Kind == tkString || AProp->Kind == tkLString || AProp->Kind == tkWString ||
             AProp->Kind == tkUString)
        AProp->Setter(AObject, AValue.AsString());
    else
        AProp->Setter(AObject, AValue.AsInt64());
}

// ---- writing

void writeObject(TStream* AStream, const String& AName, TObject* AObject)
{
    AStream->WriteWideString(AName);
    AStream->WriteWideString(AObject->ClassName());
    std::vector<std::pair<String, Variant>> values;
    TStringList names;
    auto* stored = dynamic_cast<IvlLayoutStoredObject*>(AObject);
    const bool listedOnly = stored != nullptr && stored->GetStoredProperties(&names);
    for (int i = 0; i < names.Count(); ++i) {
        Variant value;
        stored->GetStoredPropertyValue(names.Strings(i), value);
        values.emplace_back(names.Strings(i), value);
    }
    if (!listedOnly)
        for (const TPropInfo* prop : GetPropList(AObject, tkProperties))
            if (isPlainProperty(prop) && names.IndexOf(prop->Name) < 0)
                values.emplace_back(prop->Name, variantOf(prop->Getter(AObject)));
    AStream->WriteInteger(int32_t(values.size()));
    for (const auto& [name, value] : values) {
        AStream->WriteWideString(name);
        StreamWriteVariant(AStream, value);
    }
    TStringList children;
    if (auto* parent = dynamic_cast<IvlStoredObjectParent*>(AObject))
        parent->GetChildren(&children);
    AStream->WriteInteger(children.Count());
    for (int i = 0; i < children.Count(); ++i)
        writeObject(AStream, children.Strings(i), children.Objects(i));
}

// ---- reading: the whole layout is read and checked before it is applied

int64_t bytesLeft(TStream* AStream) { return AStream->Size() - AStream->Position(); }

// A count of entries that each take at least AMinSize bytes.
int32_t readCount(TStream* AStream, int64_t AMinSize)
{
    const int32_t count = AStream->ReadInteger();
    if (count < 0 || count > bytesLeft(AStream) / AMinSize)
        damaged();
    return count;
}

std::unique_ptr<StoredObject> readObject(TStream* AStream, int ADepth)
{
    if (ADepth > maxNesting)
        damaged();
    auto object = std::make_unique<StoredObject>();
    try {
        object->Name = AStream->ReadWideString();
        object->ClassName = AStream->ReadWideString();
        // A property takes at least its name's count and a tag byte.
        for (int32_t i = readCount(AStream, 5); i > 0; --i) {
            String name = AStream->ReadWideString();
            object->Properties.emplace_back(std::move(name), StreamReadVariant(AStream));
        }
        // A child takes at least two names and two counts.
        for (int32_t i = readCount(AStream, 16); i > 0; --i)
            object->Children.push_back(readObject(AStream, ADepth + 1));
    } catch (const EVariantError&) {
        damaged();
    }
    return object;
}

// ---- applying

struct RestoreOptions {
    bool Creating;
    bool Deleting;
};

void restoreObject(const StoredObject& AStored, TObject* AObject, const RestoreOptions& AOptions)
{
    auto* stored = dynamic_cast<IvlLayoutStoredObject*>(AObject);
    TStringList names;
    const bool listedOnly = stored != nullptr && stored->GetStoredProperties(&names);
    for (const auto& [name, value] : AStored.Properties) {
        // A value the object cannot take (a damaged or foreign layout) is
        // passed over; the rest of the layout still applies.
        try {
            const TPropInfo* prop = listedOnly || names.IndexOf(name) >= 0 ? nullptr : GetPropInfo(AObject, name);
            if (prop != nullptr && isPlainProperty(prop))
                setPublished(AObject, prop, value);
            else if (stored != nullptr)
                stored->SetStoredPropertyValue(name, value);
        } catch (const Exception&) {
        }
    }
    auto* parent = dynamic_cast<IvlStoredObjectParent*>(AObject);
    if (parent == nullptr)
        return;
    std::vector<TObject*> restored;
    for (const auto& child : AStored.Children) {
        TStringList children;
        parent->GetChildren(&children);
        const int index = children.IndexOf(child->Name);
        TObject* object = index >= 0 ? children.Objects(index) : nullptr;
        if (object == nullptr && AOptions.Creating) {
            // A child the layout names but the object cannot make (or name)
            // is passed over.
            try {
                object = parent->CreateChild(child->Name, child->ClassName);
            } catch (const Exception&) {
                object = nullptr;
            }
        }
        if (object == nullptr)
            continue;
        restoreObject(*child, object, AOptions);
        restored.push_back(object);
    }
    if (!AOptions.Deleting)
        return;
    TStringList children;
    parent->GetChildren(&children);
    for (int i = children.Count() - 1; i >= 0; --i)
        if (std::find(restored.begin(), restored.end(), children.Objects(i)) == restored.end())
            parent->DeleteChild(children.Strings(i), children.Objects(i));
}

}  // namespace

// ---- the store --------------------------------------------------------------------------------------

void TvlCustomGridView::StoreToStream(TStream* AStream, const TvlGridStorageOptions& AOptions, const String& AStorageName)
{
    TvlEditRestore<String> name(FStoredName, AStorageName);
    TvlEditRestore<TvlGridStorageOptions> options(FStorageOptions, AOptions);
    AStream->WriteBuffer(signature, sizeof signature);
    AStream->WriteByte(formatVersion);
    writeObject(AStream, GetStoredObjectName(), this);
}

void TvlCustomGridView::RestoreFromStream(TStream* AStream, bool AChildrenCreating, bool AChildrenDeleting,
                                          const TvlGridStorageOptions& AOptions, const String& AStorageName)
{
    char head[sizeof signature];
    AStream->ReadBuffer(head, sizeof head);
    if (std::memcmp(head, signature, sizeof head) != 0 || AStream->ReadByte() != formatVersion)
        damaged();
    const std::unique_ptr<StoredObject> layout = readObject(AStream, 0);
    TvlEditRestore<String> name(FStoredName, AStorageName);
    TvlEditRestore<TvlGridStorageOptions> options(FStorageOptions, AOptions);
    if (layout->Name != GetStoredObjectName())
        return;
    BeginUpdate();
    try {
        BeforeRestoring();
        try {
            restoreObject(*layout, this, {AChildrenCreating, AChildrenDeleting});
        } catch (...) {
            AfterRestoring();
            throw;
        }
        AfterRestoring();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- the view's answers --------------------------------------------------------------------------

String TvlCustomGridView::GetStoredObjectName() const { return FStoredName.isEmpty() ? Name() : FStoredName; }

bool TvlCustomGridView::GetStoredProperties(TStrings* AProperties)
{
    AProperties->Add(versionName);
    if (OnGetStoredProperties.Assigned())
        OnGetStoredProperties(this, AProperties);
    return true;
}

void TvlCustomGridView::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    if (AName == versionName)
        AValue = 1;
    if (OnGetStoredPropertyValue.Assigned())
        OnGetStoredPropertyValue(this, AName, AValue);
}

void TvlCustomGridView::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    if (AName == versionName)
        FStoredVersion = AValue.AsInteger();
    if (OnSetStoredPropertyValue.Assigned())
        OnSetStoredPropertyValue(this, AName, AValue);
}

TObject* TvlCustomGridView::CreateChild(const String& AObjectName, const String& AClassName)
{
    TObject* child = CreateStoredChild(AObjectName, AClassName);
    InitStoredChild(child, AObjectName);
    return child;
}

void TvlCustomGridView::DeleteChild(const String& AObjectName, TObject* AObject) { DeleteStoredChild(AObjectName, AObject); }

TObject* TvlCustomGridView::CreateStoredChild(const String& AObjectName, const String& AClassName)
{
    (void)AObjectName;
    (void)AClassName;
    return nullptr;
}

void TvlCustomGridView::DeleteStoredChild(const String& AObjectName, TObject* AObject)
{
    (void)AObjectName;
    // An item of a collection is the collection's to free.
    if (auto* item = dynamic_cast<TCollectionItem*>(AObject); item != nullptr && item->Collection() != nullptr)
        item->Collection()->Delete(item->Index());
    else
        delete AObject;  // a stored child is owned by the view's side, which lets it go on destruction
}

void TvlCustomGridView::InitStoredChild(TObject* AObject, const String& AObjectName)
{
    if (AObject == nullptr)
        return;
    if (auto* component = dynamic_cast<TComponent*>(AObject); component != nullptr && !IsStoringNameMode())
        component->SetName(AObjectName);
    DoInitStoredObject(AObject);
}
