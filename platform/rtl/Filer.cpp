#include "platform/rtl/Filer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/Collection.h"
#include "platform/rtl/ResString.h"
#include "platform/rtl/TypInfo.h"

namespace {

constexpr char signature[4] = {'V', 'L', 'C', 'S'};
constexpr uint8_t formatVersion = 1;
// Objects inside objects: no stored form nests this deep.
constexpr int maxNesting = 32;

enum Tag : uint8_t { tagOrdinal = 1, tagFloat, tagText, tagBytes, tagObject, tagCollection, tagVariant, tagReference };

[[noreturn]] void damaged() { throw EReadError(LoadResString(RtlConsts::SReadError)); }

// ---- writing

void writeProperties(TStream* AStream, const TObject* AInstance);

void writeProperty(TStream* AStream, const TObject* AInstance, const TPropInfo* AProp)
{
    switch (AProp->Kind) {
    case tkClass: {
        // Asked first: a getter may make the object it returns.
        if (AProp->StoredFn && !AProp->StoredFn(AInstance))
            return;
        TObject* object = GetObjectProp(AInstance, AProp);
        if (object == nullptr || !IsStoredProp(AInstance, AProp))
            return;
        if (auto* collection = dynamic_cast<TCollection*>(object)) {
            if (collection->Count() == 0)
                return;
            AStream->WriteWideString(AProp->Name);
            AStream->WriteByte(tagCollection);
            AStream->WriteInteger(collection->Count());
            for (int i = 0; i < collection->Count(); ++i)
                writeProperties(AStream, collection->Items(i));
            return;
        }
        if (const auto* other = dynamic_cast<const TComponent*>(object); other != nullptr && AProp->Setter) {
            // A reference to another component, not a part of this one: kept
            // by name, and only a name can be found again.
            if (other->Name().isEmpty())
                return;
            AStream->WriteWideString(AProp->Name);
            AStream->WriteByte(tagReference);
            AStream->WriteWideString(other->Name());
            return;
        }
        AStream->WriteWideString(AProp->Name);
        AStream->WriteByte(tagObject);
        writeProperties(AStream, object);
        return;
    }
    case tkMethod:
        return;
    default:
        break;
    }
    if (AProp->ReadOnly() || !IsStoredProp(AInstance, AProp))
        return;
    AStream->WriteWideString(AProp->Name);
    const TPropValue value = AProp->Getter(AInstance);
    if (const auto* i = std::get_if<int64_t>(&value)) {
        AStream->WriteByte(tagOrdinal);
        AStream->WriteInt64(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        AStream->WriteByte(tagFloat);
        AStream->WriteDouble(*d);
    } else if (const auto* s = std::get_if<String>(&value)) {
        AStream->WriteByte(tagText);
        AStream->WriteWideString(*s);
    } else if (const auto* b = std::get_if<QByteArray>(&value)) {
        AStream->WriteByte(tagBytes);
        AStream->WriteInteger(int32_t(b->size()));
        AStream->WriteBuffer(b->constData(), b->size());
    } else if (const auto* v = std::get_if<Variant>(&value)) {
        AStream->WriteByte(tagVariant);
        WriteTaggedVariant(AStream, *v);
    }
}

void writeProperties(TStream* AStream, const TObject* AInstance)
{
    for (const TPropInfo* prop : GetPropList(AInstance, tkProperties))
        writeProperty(AStream, AInstance, prop);
    AStream->WriteWideString(String());
}

// ---- reading: the whole stream becomes a tree first

struct Node;
using NodeList = std::vector<std::unique_ptr<Node>>;

struct Node {
    String Name;
    uint8_t Tag = 0;
    TPropValue Value;
    NodeList Children;             // an object's properties
    std::vector<NodeList> Items;   // a collection's items
};

int64_t bytesLeft(TStream* AStream) { return AStream->Size() - AStream->Position(); }

NodeList readProperties(TStream* AStream, int ADepth)
{
    if (ADepth > maxNesting)
        damaged();
    NodeList list;
    for (;;) {
        String name = AStream->ReadWideString();
        if (name.isEmpty())
            return list;
        auto node = std::make_unique<Node>();
        node->Name = std::move(name);
        node->Tag = AStream->ReadByte();
        switch (node->Tag) {
        case tagOrdinal: node->Value = AStream->ReadInt64(); break;
        case tagFloat: node->Value = AStream->ReadDouble(); break;
        case tagText: node->Value = AStream->ReadWideString(); break;
        case tagBytes: {
            const int32_t count = AStream->ReadInteger();
            if (count < 0 || count > bytesLeft(AStream))
                damaged();
            QByteArray bytes(count, Qt::Uninitialized);
            AStream->ReadBuffer(bytes.data(), count);
            node->Value = std::move(bytes);
            break;
        }
        case tagVariant: node->Value = ReadTaggedVariant(AStream); break;
        case tagReference: node->Value = AStream->ReadWideString(); break;
        case tagObject: node->Children = readProperties(AStream, ADepth + 1); break;
        case tagCollection: {
            const int32_t count = AStream->ReadInteger();
            // Every item takes at least its 4-byte end marker.
            if (count < 0 || count > bytesLeft(AStream) / 4)
                damaged();
            for (int32_t i = 0; i < count; ++i)
                node->Items.push_back(readProperties(AStream, ADepth + 1));
            break;
        }
        default: damaged();
        }
        list.push_back(std::move(node));
    }
}

// ---- reading: applying the tree

void applyProperties(TComponent* ARoot, TObject* AInstance, const NodeList& AList);

// The component a stored reference names: one of the read component's own,
// or one beside it in an owner. Nothing when none has that name.
TComponent* findReferenced(TComponent* ARoot, const String& AName)
{
    if (TComponent* own = ARoot->FindComponent(AName))
        return own;
    for (TComponent* owner = ARoot->Owner(); owner != nullptr; owner = owner->Owner()) {
        if (owner->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return owner;
        if (TComponent* found = owner->FindComponent(AName))
            return found;
    }
    return nullptr;
}

// A name the instance's table does not hold goes to the first reader of
// older names up its class chain, with its plain value (number, text,
// variant; never an object, collection, bytes or reference); whether one
// took it.
bool readOlder(TObject* AInstance, const TClassInfo* AInfo, const Node& ANode)
{
    const TClassInfo* owner = AInfo;
    while (owner != nullptr && !owner->OlderReader)
        owner = owner->Parent;
    if (owner == nullptr)
        return false;
    Variant value;
    switch (ANode.Tag) {
    case tagOrdinal: value = Variant(static_cast<long long>(std::get<int64_t>(ANode.Value))); break;
    case tagFloat: value = Variant(std::get<double>(ANode.Value)); break;
    case tagText: value = Variant(std::get<String>(ANode.Value)); break;
    case tagVariant: value = std::get<Variant>(ANode.Value); break;
    default: return false;
    }
    try {
        return owner->OlderReader(AInstance, ANode.Name, value);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception&) {
        // A value of a kind the older name never held.
        throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
    }
}

void applyProperty(TComponent* ARoot, TObject* AInstance, const Node& ANode)
{
    // The instance's own table, never a path into a nested object.
    const TClassInfo* info = AInstance->ClassInfo();
    const TPropInfo* prop = info != nullptr ? info->FindProp(ANode.Name) : nullptr;
    if (prop == nullptr) {
        if (readOlder(AInstance, info, ANode))
            return;
        throw EReadError(LoadResStringFmt(RtlConsts::SUnknownProperty, {ANode.Name}));
    }
    const bool ordinal = prop->Kind != tkFloat && prop->Kind != tkClass && prop->Kind != tkBinary &&
                         prop->Kind != tkVariant && prop->Kind != tkString && prop->Kind != tkLString && prop->Kind != tkWString &&
                         prop->Kind != tkUString;
    const bool text = prop->Kind == tkString || prop->Kind == tkLString || prop->Kind == tkWString ||
                      prop->Kind == tkUString;
    const bool fits = (ANode.Tag == tagOrdinal && ordinal) || (ANode.Tag == tagFloat && prop->Kind == tkFloat) ||
                      (ANode.Tag == tagText && text) || (ANode.Tag == tagBytes && prop->Kind == tkBinary) ||
                      (ANode.Tag == tagVariant && prop->Kind == tkVariant) ||
                      ((ANode.Tag == tagObject || ANode.Tag == tagCollection || ANode.Tag == tagReference) &&
                       prop->Kind == tkClass);
    // A property that became a variant still reads the number or text that
    // older forms hold for it.
    const bool olderScalar =
        prop->Kind == tkVariant && (ANode.Tag == tagOrdinal || ANode.Tag == tagFloat || ANode.Tag == tagText);
    if (!fits && !olderScalar)
        throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
    if (ANode.Tag == tagReference) {
        if (prop->ReadOnly())
            throw EReadError(LoadResString(RtlConsts::SReadOnlyProperty));
        // A component that is not there (read into another form) leaves the
        // reference as it is.
        TComponent* referenced = findReferenced(ARoot, std::get<String>(ANode.Value));
        if (referenced == nullptr)
            return;
        try {
            prop->Setter(AInstance, static_cast<TObject*>(referenced));
        } catch (const EPropertyError&) {
            throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
        }
        return;
    }
    if (prop->Kind == tkClass) {
        TObject* object = GetObjectProp(AInstance, prop);
        if (object == nullptr)
            throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
        if (ANode.Tag == tagObject) {
            applyProperties(ARoot, object, ANode.Children);
            return;
        }
        auto* collection = dynamic_cast<TCollection*>(object);
        if (collection == nullptr)
            throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
        collection->BeginUpdate();
        try {
            collection->Clear();
            for (const NodeList& item : ANode.Items)
                applyProperties(ARoot, collection->Add(), item);
        } catch (...) {
            collection->EndUpdate();
            throw;
        }
        collection->EndUpdate();
        return;
    }
    if (prop->ReadOnly())
        throw EReadError(LoadResString(RtlConsts::SReadOnlyProperty));
    try {
        if (olderScalar)
            prop->Setter(AInstance, std::visit(
                                        [](const auto& v) -> Variant {
                                            using V = std::decay_t<decltype(v)>;
                                            if constexpr (std::is_same_v<V, int64_t>)
                                                return Variant(static_cast<long long>(v));
                                            else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, String>)
                                                return Variant(v);
                                            else
                                                return Variant();
                                        },
                                        ANode.Value));
        else
            prop->Setter(AInstance, ANode.Value);
    } catch (const EPropertyError&) {
        throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
    }
}

void applyProperties(TComponent* ARoot, TObject* AInstance, const NodeList& AList)
{
    for (const auto& node : AList)
        applyProperty(ARoot, AInstance, *node);
}

}  // namespace

void WriteComponent(TStream* AStream, const TComponent* AInstance)
{
    AStream->WriteBuffer(signature, sizeof signature);
    AStream->WriteByte(formatVersion);
    const TClassInfo* info = AInstance->ClassInfo();
    AStream->WriteWideString(info != nullptr ? info->ClassName : AInstance->ClassName());
    AStream->WriteWideString(AInstance->Name());
    writeProperties(AStream, AInstance);
}

void ReadComponent(TStream* AStream, TComponent* AInstance)
{
    char head[sizeof signature];
    AStream->ReadBuffer(head, sizeof head);
    if (std::memcmp(head, signature, sizeof head) != 0 || AStream->ReadByte() != formatVersion)
        damaged();
    const TClassInfo* info = AInstance->ClassInfo();
    const String className = AStream->ReadWideString();
    if (className.compare(info != nullptr ? info->ClassName : AInstance->ClassName(), Qt::CaseInsensitive) != 0)
        damaged();
    (void)AStream->ReadWideString();  // the name the component had: the instance keeps its own
    const NodeList properties = readProperties(AStream, 0);
    // Values are set as while a form is read: setters that refuse a value
    // clashing with another one (a check box's state values) take them in
    // any order, and Loaded settles the whole.
    // A component already being loaded by its owner is settled by it.
    if (AInstance->ComponentState().Contains(csLoading)) {
        applyProperties(AInstance, AInstance, properties);
        return;
    }
    AInstance->Loading();
    try {
        applyProperties(AInstance, AInstance, properties);
    } catch (...) {
        AInstance->Loaded();
        throw;
    }
    AInstance->Loaded();
}
