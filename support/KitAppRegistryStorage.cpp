/*
 * Keeps settings in the registry by supplying the back-end operations its base class calls. A path
 * is joined to Root and split at the last backslash: the part before it names a key and the rest a
 * value, below the hive in FRegRoot. Writes create the key first, and reads that take a default
 * run through one wrapper that can turn a registry error into that default. Keys opened here
 * belong to a guard object that closes them on return and on exceptions. Floats are stored as ten
 * bytes by the two conversion functions at the end, which must stay mirrors of each other.
 */
#include "support/KitAppRegistryStorage.h"

#include <cmath>

#include "support/SxRegistry.h"

using namespace KitResources;

namespace {
// Listed in the order of TKitRegKey, since the ordinal picks the name. RegRoot and SetRegRoot
// count on the same order when they convert by adding or subtracting HKEY_CLASSES_ROOT.
constexpr const char* regKeyNames[] = {"hkClassesRoot", "hkCurrentUser", "hkLocalMachine", "hkUsers",
                                       "hkPerformanceData", "hkCurrentConfig", "hkDynData"};
const String oldDefaultRoot = QStringLiteral("Software\\%COMPANY_NAME%\\%APPL_NAME%");

// Tells list entries from ordinary values by the last path part: "Item3" matches, "Items" does not
// because its fifth character is no digit. The length test comes first and keeps last[4] in range.
bool isListItemName(const String& Name)
{
    const String last = Name.mid(Name.lastIndexOf(u'\\') + 1);
    return last.size() >= 5 && last.startsWith(QStringLiteral("Item"), Qt::CaseInsensitive) && last[4].isDigit();
}

// Closes the key on every path out.
struct OpenedKey {
    // Zero means no key was opened, and the destructor then has nothing to close.
    HKEY Key = 0;
    ~OpenedKey()
    {
        if (Key != 0)
            RegCloseKey(Key);
    }
};
}  // namespace

const TEnumInfo TKitRegKeyInfo{"TKitRegKey", regKeyNames};

TKitAppRegistryStorage::TKitAppRegistryStorage(TComponent* AOwner) : TKitCustomAppStorage(AOwner) {}

const TClassInfo* TKitAppRegistryStorage::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TKitAppRegistryStorage::StaticClassInfo()
{
    using S = TKitAppRegistryStorage;
    static const TClassInfo info =
        TClassInfoBuilder<S>("TKitAppRegistryStorage", &TComponent::StaticClassInfo())
            .Enum("RegRoot", TKitRegKeyInfo, &S::RegRoot, &S::SetRegRoot, hkCurrentUser)
            .Str("Root", &S::Root, [](S& s, const String& v) { s.SetRoot(v); })
            .Collection("SubStorages", &S::SubStorages, [](S& s, TKitAppSubStorages* v) { s.SetSubStorages(v); })
            .Bool("ReadOnly", [](const S& s) { return s.ReadOnly(); }, &S::SetReadOnly, false)
            .Bool("FlushOnDestroy", &S::FlushOnDestroy, [](S& s, bool v) { s.SetFlushOnDestroy(v); }, true)
            .Bool("UseOldDefaultRoot", &S::UseOldDefaultRoot, &S::SetUseOldDefaultRoot, false)
            .Object("StorageOptions", &S::StorageOptions,
                    [](S& s, TKitCustomAppStorageOptions* v) { s.SetStorageOptions(v); })
            .Build();
    return info;
}

// The base class normalises the path first; the rest depends on the mode. At design time macros
// stay as written and an empty root becomes %NONE%. At run time %NONE% becomes the empty root and
// macros are expanded.
void TKitAppRegistryStorage::SetRoot(const String& Value)
{
    TKitCustomAppStorage::SetRoot(Value);
    if (ComponentState().Contains(csDesigning)) {
        // Root() is already normalised, so the default has to be normalised too before the two are
        // compared. Choosing another root clears the flag and keeps it in step with the path.
        if (Root() != JoinPaths({oldDefaultRoot}))
            FUseOldDefaultRoot = false;
        if (Root().isEmpty())
            TKitCustomAppStorage::SetRoot(QStringLiteral("%NONE%"));
        return;
    }
    if (Root() == u"%NONE%") {
        TKitCustomAppStorage::SetRoot(String());
        return;
    }
    bool changed = false;
    const String expanded = ActiveTranslateStringEngine()->TranslateString(Root(), changed);
    if (changed)
        TKitCustomAppStorage::SetRoot(expanded);
}

// Setting the flag replaces the root; clearing it leaves the current root alone.
void TKitAppRegistryStorage::SetUseOldDefaultRoot(bool Value)
{
    FUseOldDefaultRoot = Value;
    if (Value)
        SetRoot(oldDefaultRoot);
}

void TKitAppRegistryStorage::Loaded()
{
    TKitCustomAppStorage::Loaded();
    // A set flag wins over a Root that was loaded beside it. The SetRoot after it puts the root
    // through the rules for the current mode once more, with the translation engine that is active
    // after loading.
    SetUseOldDefaultRoot(FUseOldDefaultRoot);
    SetRoot(Root());
}

// The write methods call this before storing. Creation is tried only when the key is absent, and a
// failure ends the write before a value is touched.
void TKitAppRegistryStorage::ensureKey(const String& Key)
{
    if (RegKeyPresent(FRegRoot, Key))
        return;
    OpenedKey k;
    if (RegCreateKeyEx(FRegRoot, Key, KEY_ALL_ACCESS, &k.Key) != ERROR_SUCCESS)
        throw EKitException(LoadResString(RsUnableToCreateKey), {Key});
}

// T is taken from Default, so Read must return something convertible to it. Only ESxRegistryError
// is caught here, and it is rethrown unless DefaultIfReadConvertError is on.
template <class T, class F>
T TKitAppRegistryStorage::readOrDefault(T Default, F&& Read)
{
    try {
        return Read();
    } catch (const ESxRegistryError&) {
        if (StorageOptions()->DefaultIfReadConvertError())
            return Default;
        throw;
    }
}

bool TKitAppRegistryStorage::DoValueStored(const String& Path)
{
    String key, name;
    SplitPath(Path, key, name);
    // An absent key means the value is not stored, while a key that exists but cannot be opened is
    // an error and throws.
    if (!RegKeyPresent(FRegRoot, key))
        return false;
    OpenedKey k;
    if (RegOpenKeyEx(FRegRoot, key, 0, KEY_READ, &k.Key) != ERROR_SUCCESS)
        throw ESxRegistryError(LoadResString(SxResources::RsUnableToOpenKeyRead), {key, name});
    // With no output pointers the query only tests whether the value is there.
    return RegQueryValueEx(k.Key, name, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TKitAppRegistryStorage::DoPathIsFolder(const String& Path)
{
    String key, name;
    SplitPath(Path, key, name);
    return RegKeyPresent(FRegRoot, key + u'\\' + name);
}

bool TKitAppRegistryStorage::DoFolderExists(const String& Path, bool ListIsValue)
{
    OpenedKey k;
    if (RegOpenKeyEx(FRegRoot, FullPath(Path), 0, KEY_READ, &k.Key) != ERROR_SUCCESS)
        return false;
    // With ListIsValue, a key holding Count is taken for a list and counts as a folder only if
    // another value sits beside the list's own. Count, Item0 and Item1 give false; adding Width
    // gives true. Subkeys play no part in this test.
    if (!ListIsValue || RegQueryValueEx(k.Key, QStringLiteral("Count"), nullptr, nullptr) != ERROR_SUCCESS)
        return true;
    String name;
    for (uint32_t i = 0;; ++i) {
        const LONG rc = RegEnumValue(k.Key, i, &name);
        if (rc == ERROR_NO_MORE_ITEMS)
            return false;
        if (rc != ERROR_SUCCESS)
            throw ESxRegistryError(LoadResString(RsEnumeratingRegistry));
        if (name.compare(QStringLiteral("Count"), Qt::CaseInsensitive) != 0 && !isListItemName(name))
            return true;
    }
}

void TKitAppRegistryStorage::DoEnumFolders(const String& Path, TStrings* Strings, bool ReportListAsValue)
{
    OpenedKey k;
    if (RegOpenKeyEx(FRegRoot, FullPath(Path), 0, KEY_READ, &k.Key) != ERROR_SUCCESS)
        return;
    Strings->BeginUpdate();
    try {
        String name;
        for (uint32_t i = 0;; ++i) {
            const LONG rc = RegEnumKeyEx(k.Key, i, &name);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                throw ESxRegistryError(LoadResString(RsEnumeratingRegistry));
            // ListStored takes a storage path, so the name is appended to Path and not to the full
            // registry key.
            if (ReportListAsValue && ListStored(Path + u'\\' + name))
                continue;
            Strings->Add(name);
        }
    } catch (...) {
        // EndUpdate has to match BeginUpdate even when the enumeration throws.
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

void TKitAppRegistryStorage::DoEnumValues(const String& Path, TStrings* Strings, bool ReportListAsValue)
{
    // The empty name stands for the list kept in Path itself; its Count and items are left out
    // further down.
    if (ReportListAsValue && ListStored(Path))
        Strings->Add(String());
    OpenedKey k;
    if (RegOpenKeyEx(FRegRoot, FullPath(Path), 0, KEY_READ, &k.Key) != ERROR_SUCCESS)
        return;
    Strings->BeginUpdate();
    try {
        String name;
        for (uint32_t i = 0;; ++i) {
            const LONG rc = RegEnumValue(k.Key, i, &name);
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                throw ESxRegistryError(LoadResString(RsEnumeratingRegistry));
            if (ReportListAsValue &&
                (name.compare(QStringLiteral("Count"), Qt::CaseInsensitive) == 0 || isListItemName(name)))
                continue;
            Strings->Add(name);
        }
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

void TKitAppRegistryStorage::DoDeleteValue(const String& Path)
{
    if (!ValueStored(Path))
        return;
    String key, name;
    SplitPath(Path, key, name);
    DeleteRegValue(FRegRoot, key, name);
}

void TKitAppRegistryStorage::DoDeleteSubTree(const String& Path)
{
    const String key = FullPath(Path);
    if (RegKeyPresent(FRegRoot, key))
        DeleteRegKeyTree(FRegRoot, key);
}

// Default is used twice: by the registry helper inside the lambda, and by readOrDefault when the
// read throws.
int TKitAppRegistryStorage::DoReadInteger(const String& Path, int Default)
{
    return readOrDefault(Default, [&] {
        String key, name;
        SplitPath(Path, key, name);
        return ReadRegIntegerOr(FRegRoot, key, name, Default);
    });
}

void TKitAppRegistryStorage::DoWriteInteger(const String& Path, int Value)
{
    String key, name;
    SplitPath(Path, key, name);
    ensureKey(key);
    WriteRegInteger(FRegRoot, key, name, Value);
}

bool TKitAppRegistryStorage::DoReadBoolean(const String& Path, bool Default)
{
    return readOrDefault(Default, [&] {
        String key, name;
        SplitPath(Path, key, name);
        return ReadRegBooleanOr(FRegRoot, key, name, Default);
    });
}

void TKitAppRegistryStorage::DoWriteBoolean(const String& Path, bool Value)
{
    String key, name;
    SplitPath(Path, key, name);
    ensureKey(key);
    WriteRegBoolean(FRegRoot, key, name, Value);
}

String TKitAppRegistryStorage::DoReadString(const String& Path, const String& Default)
{
    return readOrDefault(Default, [&] {
        String key, name;
        SplitPath(Path, key, name);
        return ReadRegTextOr(FRegRoot, key, name, Default);
    });
}

void TKitAppRegistryStorage::DoWriteString(const String& Path, const String& Value)
{
    String key, name;
    SplitPath(Path, key, name);
    ensureKey(key);
    WriteRegText(FRegRoot, key, name, Value);
}

// Wide and plain strings share one stored form, so either reader gets what the other writer
// stored.
String TKitAppRegistryStorage::DoReadWideString(const String& Path, const String& Default)
{
    return DoReadString(Path, Default);
}

void TKitAppRegistryStorage::DoWriteWideString(const String& Path, const String& Value) { DoWriteString(Path, Value); }

long double TKitAppRegistryStorage::DoReadFloat(const String& Path, long double Default)
{
    return readOrDefault(Default, [&]() -> long double {
        String key, name;
        SplitPath(Path, key, name);
        uint32_t kind = 0;
        // A value of another type is refused instead of having its bytes taken for a float. The
        // error passes through readOrDefault, so the option can still turn it into Default.
        if (RegValueKind(FRegRoot, key, name, kind) && kind != REG_BINARY)
            throw ESxRegistryError(LoadResString(SxResources::RsWrongValueKind), {String(), key, name});
        char buf[10] = {};
        const int n = ReadRegBinary(FRegRoot, key, name, sizeof buf, buf);
        return BytesToExtended(QByteArray(buf, n));
    });
}

void TKitAppRegistryStorage::DoWriteFloat(const String& Path, long double Value)
{
    String key, name;
    SplitPath(Path, key, name);
    ensureKey(key);
    const QByteArray bytes = ExtendedToBytes(Value);
    WriteRegBinary(FRegRoot, key, name, int(bytes.size()), bytes.constData());
}

QByteArray TKitAppRegistryStorage::DoReadBinary(const String& Path, int MaxSize)
{
    String key, name;
    SplitPath(Path, key, name);
    uint32_t kind = 0;
    QByteArray data;
    OpenedKey k;
    // There is no default to fall back on, so a missing key or value throws.
    if (RegOpenKeyEx(FRegRoot, key, 0, KEY_READ, &k.Key) != ERROR_SUCCESS ||
        RegQueryValueEx(k.Key, name, &kind, &data) != ERROR_SUCCESS)
        throw ESxRegistryError(LoadResString(SxResources::RsUnableToAccessValue), {RootKeyName(FRegRoot), key, name});
    // Data longer than MaxSize is refused whole and not cut to fit.
    if (data.size() > MaxSize)
        throw ESxRegistryError(LoadResString(SxResources::RsWrongValueKind), {RootKeyName(FRegRoot), key, name});
    return data;
}

void TKitAppRegistryStorage::DoWriteBinary(const String& Path, const QByteArray& Value)
{
    String key, name;
    SplitPath(Path, key, name);
    ensureKey(key);
    WriteRegBinary(FRegRoot, key, name, int(Value.size()), Value.constData());
}

// Writes the 64-bit mantissa low byte first, then 16 bits of sign and exponent. For 1.0, frexp
// gives f = 0.5 and e = 1, so the exponent is 16383 (0x3FFF) and the mantissa 0x8000000000000000;
// the bytes are seven times 00, then 80, FF, 3F.
QByteArray ExtendedToBytes(long double Value)
{
    QByteArray out(10, '\0');
    uint64_t mantissa = 0;
    int exponent = 0;
    // signbit also catches negative zero, which a comparison with 0 would miss.
    bool negative = std::signbit(Value);
    long double a = std::fabs(Value);
    if (std::isnan(Value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(Value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (a != 0) {
        int e = 0;
        const long double f = std::frexp(a, &e);  // a = f * 2^e, f in [0.5, 1)
        // frexp returns a fraction from 0.5 up while the format counts from 1, hence e - 1; 16383
        // is the exponent bias.
        exponent = e - 1 + 16383;
        // Scaling by 2^64 puts the leading 1 in bit 63, which this format stores explicitly.
        mantissa = uint64_t(std::ldexp(f, 64));
        if (exponent <= 0) {  // too small for a normal number: keep zero
            exponent = 0;
            mantissa = 0;
        }
    }
    for (int i = 0; i < 8; ++i)
        out[i] = char(uint8_t(mantissa >> (8 * i)));
    const uint16_t se = uint16_t(exponent | (negative ? 0x8000 : 0));
    out[8] = char(uint8_t(se));
    out[9] = char(uint8_t(se >> 8));
    return out;
}

long double BytesToExtended(const QByteArray& Bytes)
{
    // Longer input is cut and shorter input padded with zeros, so the indexing below stays in
    // range.
    QByteArray b = Bytes.left(10);
    b.append(QByteArray(10 - b.size(), '\0'));
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= uint64_t(uint8_t(b[i])) << (8 * i);
    const uint16_t se = uint16_t(uint8_t(b[8]) | (uint16_t(uint8_t(b[9])) << 8));
    const int exponent = se & 0x7FFF;
    const bool negative = (se & 0x8000) != 0;
    // The mantissa is read as a whole number whose leading bit is worth 2^63, so the exponent is
    // lowered by 63 besides the bias. For 1.0 that is 2^63 * 2^-63.
    long double v = 0;
    // The shift drops the explicit leading bit; if nothing is left the value is infinity,
    // otherwise NaN.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
    else if (exponent != 0 || mantissa != 0)
        v = std::ldexp((long double)mantissa, exponent - 16383 - 63);
    return negative ? -v : v;
}
