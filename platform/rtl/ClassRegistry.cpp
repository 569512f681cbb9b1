/*
 * Keeps one process-wide list of class descriptions and their factories, searched from the front
 * by name or by TClassInfo address. RegisterClass fills it, GetClass and FindClass turn a stored
 * name into a description, and GetClassFactory turns that into its factory. The list does not own
 * the descriptions it points to.
 */
#include "platform/rtl/ClassRegistry.h"

#include <vector>

#include "platform/rtl/TypInfo.h"

namespace {

struct TRegisteredClass {
    const TClassInfo* Class;
    TClassFactory Factory;
};

// Main thread only, as the original registry was.
std::vector<TRegisteredClass>& registry()
{
    static std::vector<TRegisteredClass> classes;
    return classes;
}

// The result points into the vector, so it holds only until the next registration or removal.
TRegisteredClass* findByName(const String& name)
{
    for (TRegisteredClass& c : registry())
        if (c.Class->ClassName.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

}  // namespace

void RegisterClass(const TClassInfo* AClass, TClassFactory Factory)
{
    if (AClass == nullptr)
        return;
    if (TRegisteredClass* known = findByName(AClass->ClassName)) {
        // Sameness is judged by address, not name; repeating a registration keeps the first
        // factory and drops the new one.
        if (known->Class != AClass)
            throw EComponentError(LoadResStringFmt(RtlConsts::SDuplicateClass, {AClass->ClassName}));
        return;
    }
    registry().push_back({AClass, std::move(Factory)});
}

void UnRegisterClass(const TClassInfo* AClass)
{
    auto& classes = registry();
    std::erase_if(classes, [&](const TRegisteredClass& c) { return c.Class == AClass; });
}

const TClassInfo* GetClass(const String& ClassName)
{
    const TRegisteredClass* c = findByName(ClassName);
    return c != nullptr ? c->Class : nullptr;
}

const TClassInfo* FindClass(const String& ClassName)
{
    const TClassInfo* c = GetClass(ClassName);
    if (c == nullptr)
        throw EClassNotFound(LoadResStringFmt(RtlConsts::SClassNotFound, {ClassName}));
    return c;
}

TClassFactory GetClassFactory(const TClassInfo* AClass)
{
    for (const TRegisteredClass& c : registry())
        if (c.Class == AClass)
            return c.Factory;
    // Calling an empty std::function throws, so callers need to test the result first.
    return {};
}

std::vector<const TClassInfo*> GetRegisteredClasses()
{
    std::vector<const TClassInfo*> result;
    for (const TRegisteredClass& c : registry())
        result.push_back(c.Class);
    return result;
}
