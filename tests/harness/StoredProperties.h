// StoredProperties.h - what a stored form does to published properties:
// writing a component through the component stream, reading it into
// another one, and setting every writable property to another value so
// that a round trip shows which ones come back.
#pragma once
#include <QByteArray>
#include <vector>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"

namespace StoredProperties {

inline QByteArray written(const TComponent* AComponent)
{
    TMemoryStream s;
    WriteComponent(&s, AComponent);
    return QByteArray(static_cast<const char*>(s.Memory()), qsizetype(s.Size()));
}

inline void readInto(const QByteArray& ABytes, TComponent* AComponent)
{
    TMemoryStream s;
    s.WriteBuffer(ABytes.constData(), ABytes.size());
    s.SetPosition(0);
    ReadComponent(&s, AComponent);
}

// A property's name as the stream writes it, with its count, so that
// "Value" does not match inside "MaxValue".
inline QByteArray storedName(const String& AName)
{
    const int32_t count = int32_t(AName.size());
    return QByteArray(reinterpret_cast<const char*>(&count), 4) +
           QByteArray(reinterpret_cast<const char*>(AName.utf16()), AName.size() * 2);
}

// A value of the property's kind that differs from the current one.
inline TPropValue otherValue(const TPropInfo* AProp, const TPropValue& ACurrent)
{
    switch (AProp->Kind) {
    case tkInteger:
    case tkInt64: return std::get<int64_t>(ACurrent) + 3;
    case tkChar:
    case tkWChar: return int64_t(std::get<int64_t>(ACurrent) == 'x' ? 'y' : 'x');
    case tkEnumeration: {
        const TEnumInfo* e = AProp->EnumInfo;
        return int64_t(e->MinValue + (std::get<int64_t>(ACurrent) - e->MinValue + 1) % e->Count());
    }
    case tkSet: return std::get<int64_t>(ACurrent) ^ 1;
    case tkFloat: return std::get<double>(ACurrent) + 1.5;
    case tkVariant: return Variant(QStringLiteral("v"));
    default: return std::get<String>(ACurrent) + u'x';
    }
}

// Sets every writable property of AObject and of the objects and collection
// items it holds to another value, listing the paths that took one. Names,
// bytes and references to other components are left alone.
inline void changeEveryProperty(TObject* AObject, const String& APrefix, std::vector<String>& APaths, int ADepth = 0)
{
    for (const TPropInfo* p : GetPropList(AObject, tkProperties)) {
        const String path = APrefix + p->Name;
        if (p->Kind == tkClass) {
            TObject* object = GetObjectProp(AObject, p);
            if (object == nullptr || dynamic_cast<TComponent*>(object) != nullptr || ADepth > 4)
                continue;
            if (auto* collection = dynamic_cast<TCollection*>(object)) {
                if (collection->Count() == 0)
                    collection->Add();
                for (int i = 0; i < collection->Count(); ++i)
                    changeEveryProperty(collection->Items(i), path + QStringLiteral("[%1].").arg(i), APaths,
                                        ADepth + 1);
            } else {
                changeEveryProperty(object, path + u'.', APaths, ADepth + 1);
            }
            continue;
        }
        if (p->ReadOnly() || p->Kind == tkBinary || p->Name == QStringLiteral("Name"))
            continue;
        try {
            p->Setter(AObject, otherValue(p, p->Getter(AObject)));
        } catch (const Exception&) {
            continue;  // a value this property refuses in this state
        }
        APaths.push_back(path);
    }
}

inline bool sameValue(const TPropInfo* AProp, const TPropValue& A, const TPropValue& B)
{
    if (AProp->Kind == tkVariant)  // the stream keeps integers in their smallest kind
        return VarCompare(std::get<Variant>(A), std::get<Variant>(B)) == 0;
    return A == B;
}

// Whether a stored form of ARoot holds APath: the property and every object
// on the way to it are stored.
inline bool storedAlong(const TObject* ARoot, const String& APath)
{
    for (qsizetype from = 0;;) {
        const qsizetype dot = APath.indexOf(u'.', from);
        const TPropRef ref = FindPropRef(ARoot, dot < 0 ? APath : APath.left(dot));
        if (ref && ref.Info->StoredFn && !ref.Info->StoredFn(ref.Instance))
            return false;
        if (dot < 0)
            return true;
        from = dot + 1;
    }
}

// The paths of APaths whose value in ACopy differs from ASource's, as
// "path: source / copy"; paths that the source does not store are skipped.
inline std::vector<std::string> differences(const TObject* ASource, const TObject* ACopy,
                                            const std::vector<String>& APaths)
{
    std::vector<std::string> result;
    for (const String& path : APaths) {
        const TPropRef from = FindPropRef(ASource, path);
        const TPropRef to = FindPropRef(ACopy, path);
        if (!from || !to) {
            result.push_back(path.toStdString() + ": missing");
            continue;
        }
        if (!storedAlong(ASource, path))
            continue;  // not part of a stored form
        if (!sameValue(from.Info, from.Info->Getter(from.Instance), to.Info->Getter(to.Instance)))
            result.push_back(path.toStdString() + ": " + GetPropValue(from.Instance, from.Info).toStdString() +
                             " / " + GetPropValue(to.Instance, to.Info).toStdString());
    }
    return result;
}

}  // namespace StoredProperties
