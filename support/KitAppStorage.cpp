/*
 * Reads and writes settings by path, whatever back end keeps them. A typical call normalises its
 * path, finds the sub-storage mounted over it and runs there; an option-aware layer picks the
 * stored form, applies encryption and defaults, and calls the Do methods of the back end. Lists
 * and objects build on these calls: a list is a folder with a Count value and numbered items, an
 * object is written property by property from its class information. Nested updates are counted
 * and keep the date formats fixed. Reading mirrors writing, so a stored form has to change on both
 * sides.
 */
#include "support/KitAppStorage.h"

#include <algorithm>
#include <cctype>

#include <QLocale>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/LocaleFormats.h"
#include "platform/rtl/Stream.h"
#include "support/SxMime.h"

using namespace KitResources;

// ---- options ------------------------------------------------------------------

namespace {
// The first word is the form used for writing: "TRUE, YES, Y" gives "TRUE". A list without a comma
// is one word, and an empty list gives an empty string.
String firstWord(const String& List)
{
    const qsizetype comma = List.indexOf(u',');
    return (comma < 0 ? List : List.left(comma)).trimmed();
}

// Both sides are put in upper case, so "yes" is found in "TRUE, YES, Y". An empty word is never a
// match, even if the list has an empty entry.
bool wordInList(const String& Word, const String& List)
{
    TStringList items;
    items.SetCommaText(List.toUpper());
    return items.IndexOf(Word.toUpper()) >= 0 && !Word.isEmpty();
}
}  // namespace

// BooleanAsString may be on only while both lists supply a word to write. Emptying this list
// therefore switches it off, and filling the list again does not switch it back on.
void TKitCustomAppStorageOptions::SetBooleanStringTrueValues(const String& Value)
{
    FTrueValues = Value;
    if (firstWord(Value).isEmpty())
        FBooleanAsString = false;
}

// Keeps the same rule for the false words.
void TKitCustomAppStorageOptions::SetBooleanStringFalseValues(const String& Value)
{
    FFalseValues = Value;
    if (firstWord(Value).isEmpty())
        FBooleanAsString = false;
}

// Asking for true has no effect while either list lacks a first word.
void TKitCustomAppStorageOptions::SetBooleanAsString(bool Value)
{
    FBooleanAsString = Value && !firstWord(FTrueValues).isEmpty() && !firstWord(FFalseValues).isEmpty();
}

String TKitCustomAppStorageOptions::DefaultTrueString() const { return firstWord(FTrueValues); }
String TKitCustomAppStorageOptions::DefaultFalseString() const { return firstWord(FFalseValues); }
bool TKitCustomAppStorageOptions::IsValueTrueString(const String& Value) const { return wordInList(Value, FTrueValues); }
bool TKitCustomAppStorageOptions::IsValueFalseString(const String& Value) const
{
    return wordInList(Value, FFalseValues);
}

void TKitCustomAppStorageOptions::Assign(const TPersistent* Source)
{
    if (Source == this || Source == nullptr)
        return;
    if (auto* src = dynamic_cast<const TKitCustomAppStorageOptions*>(Source)) {
        // Copying the fields directly takes over a state that already keeps the rule on
        // BooleanAsString, with no dependence on the order in which setters would run.
        FTrueValues = src->FTrueValues;
        FFalseValues = src->FFalseValues;
        FBooleanAsString = src->FBooleanAsString;
        FEnumerationAsString = src->FEnumerationAsString;
        FTypedIntegerAsString = src->FTypedIntegerAsString;
        FSetAsString = src->FSetAsString;
        FDateTimeAsString = src->FDateTimeAsString;
        FFloatAsString = src->FFloatAsString;
        FDefaultIfReadConvertError = src->FDefaultIfReadConvertError;
        FDefaultIfValueNotExists = src->FDefaultIfValueNotExists;
        FStoreDefaultValues = src->FStoreDefaultValues;
        FUseOldItemNameFormat = src->FUseOldItemNameFormat;
        FUseEngineDateTimeFormats = src->FUseEngineDateTimeFormats;
        FStoreStringListAsSingleString = src->FStoreStringListAsSingleString;
        return;
    }
    TPersistent::Assign(Source);
}

const TClassInfo* TKitCustomAppStorageOptions::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TKitCustomAppStorageOptions::StaticClassInfo()
{
    using O = TKitCustomAppStorageOptions;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TKitAppStorageOptions")
            .Str("BooleanStringTrueValues", &O::BooleanStringTrueValues, &O::SetBooleanStringTrueValues,
                 QStringLiteral("TRUE, YES, Y"))
            .Str("BooleanStringFalseValues", &O::BooleanStringFalseValues, &O::SetBooleanStringFalseValues,
                 QStringLiteral("FALSE, NO, N"))
            .Bool("BooleanAsString", &O::BooleanAsString, &O::SetBooleanAsString, true)
            .Bool("EnumerationAsString", &O::EnumerationAsString, &O::SetEnumerationAsString, true)
            .Bool("TypedIntegerAsString", &O::TypedIntegerAsString, &O::SetTypedIntegerAsString, true)
            .Bool("SetAsString", &O::SetAsString, &O::SetSetAsString, false)
            .Bool("DateTimeAsString", &O::DateTimeAsString, &O::SetDateTimeAsString, true)
            .Bool("FloatAsString", &O::FloatAsString, &O::SetFloatAsString, false)
            .Bool("DefaultIfReadConvertError", &O::DefaultIfReadConvertError, &O::SetDefaultIfReadConvertError, false)
            .Bool("DefaultIfValueNotExists", &O::DefaultIfValueNotExists, &O::SetDefaultIfValueNotExists, true)
            .Bool("StoreDefaultValues", &O::StoreDefaultValues, &O::SetStoreDefaultValues, true)
            .Bool("UseOldItemNameFormat", &O::UseOldItemNameFormat, &O::SetUseOldItemNameFormat, true)
            .Bool("UseTranslateStringEngineDateTimeFormats", &O::UseTranslateStringEngineDateTimeFormats,
                  &O::SetUseTranslateStringEngineDateTimeFormats, false)
            .Bool("StoreStringListAsSingleString", &O::StoreStringListAsSingleString,
                  &O::SetStoreStringListAsSingleString, false)
            .Build();
    return info;
}

// ---- sub-storages -----------------------------------------------------------------

namespace {
// Whether Path lies in the folder Root (both normalised), compared without case.
bool below(const String& Path, const String& Root)
{
    // The character after Root must be a backslash, or "Settings2\A" would count as lying in
    // "Settings". The length test comes before the index to keep it valid, and it also means that
    // Root is not below itself.
    return !Root.isEmpty() && Path.size() > Root.size() && Path[Root.size()] == u'\\' &&
           Path.startsWith(Root, Qt::CaseInsensitive);
}
}  // namespace

TKitAppSubStorage::TKitAppSubStorage(TCollection* Collection) : TCollectionItem(Collection) {}

const TClassInfo* TKitAppSubStorage::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TKitAppSubStorage::StaticClassInfo()
{
    using I = TKitAppSubStorage;
    static const TClassInfo info = TClassInfoBuilder<I>("TKitAppSubStorage", &TCollectionItem::StaticClassInfo())
                                       .Str("RootPath", &I::RootPath, &I::SetRootPath)
                                       .Object("AppStorage", &I::AppStorage, &I::SetAppStorage)
                                       .Build();
    return info;
}

TKitCustomAppStorage* TKitAppSubStorage::OwnerStore() const
{
    // Null if the item sits in no collection or in one of another type; the callers then leave out
    // the checks that need an owner.
    auto* subs = dynamic_cast<TKitAppSubStorages*>(Collection());
    return subs != nullptr ? subs->AppStorage() : nullptr;
}

// The path is checked before it is stored, so a refused one leaves the old root in place.
// Comparing normalised forms makes "\Users\" and "Users" the same root.
void TKitAppSubStorage::SetRootPath(const String& Value)
{
    const String path = TKitCustomAppStorage::JoinPaths({Value});
    if (path == FRootPath)
        return;
    if (auto* subs = dynamic_cast<TKitAppSubStorages*>(Collection()); subs != nullptr && !subs->CheckUniqueBase(path, Index()))
        throw EKitAppStorageError(Format(LoadResString(RsNotAUniqueRootPath), {path}));
    FRootPath = path;
    Changed(false);
}

// Refuses the owner itself and a storage that already reaches the owner through its own
// sub-storages. The recursive walks in HasSubStorage, BeginUpdate and EndUpdate have no other
// guard and would not end on a cycle.
void TKitAppSubStorage::SetAppStorage(TKitCustomAppStorage* Value)
{
    if (Value == FAppStorage)
        return;
    TKitCustomAppStorage* owner = OwnerStore();
    if (Value != nullptr && owner != nullptr && (Value == owner || Value->HasSubStorage(owner)))
        throw EKitAppStorageError(LoadResString(RsCircularReferenceOfStorages));
    FAppStorage = Value;
    // The item goes when its storage does.
    if (Value != nullptr && owner != nullptr)
        Value->FreeNotification(owner);
    Changed(false);
}

String TKitAppSubStorage::DisplayName() const
{
    if (FRootPath.isEmpty() || FAppStorage == nullptr)
        return TCollectionItem::DisplayName();
    // A root of "Users" and a storage named Store1 show as "\Users=Store1".
    return u'\\' + FRootPath + u'=' + FAppStorage->Name();
}

TKitAppSubStorages::TKitAppSubStorages(TKitCustomAppStorage* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TKitAppSubStorage>()), FAppStorage(AOwner)
{
}

bool TKitAppSubStorages::CheckUniqueBase(const String& APath, int IgnoreIndex) const
{
    for (int i = 0; i < Count(); ++i) {
        if (i == IgnoreIndex)
            continue;
        const String& root = Items(i)->RootPath();
        if (root.compare(APath, Qt::CaseInsensitive) == 0 || below(APath, root))
            return false;
    }
    return true;
}

// Roots can nest, so the longest match wins: with "Data" and "Data\Users", the path
// "Data\Users\Bob" goes to the second. A path equal to a root is not matched by that root, since
// only something under it counts.
TKitAppSubStorage* TKitAppSubStorages::MatchFor(const String& APath) const
{
    const String path = TKitCustomAppStorage::JoinPaths({APath});
    TKitAppSubStorage* best = nullptr;
    for (int i = 0; i < Count(); ++i) {
        TKitAppSubStorage* item = Items(i);
        if (below(path, item->RootPath()) && (best == nullptr || item->RootPath().size() > best->RootPath().size()))
            best = item;
    }
    return best;
}

// Counts down because a Delete moves the later items, and those have been checked by then.
void TKitAppSubStorages::DeleteStorage(const TComponent* AAppStorage)
{
    // Compared as components: a storage being destroyed is one no longer.
    for (int i = Count() - 1; i >= 0; --i)
        if (static_cast<const TComponent*>(Items(i)->AppStorage()) == AAppStorage)
            Delete(i);
}

// ---- the storage ----------------------------------------------------------------

TKitCustomAppStorage::TKitCustomAppStorage(TComponent* AOwner)
    : TKitComponent(AOwner),
      FOptions(std::make_unique<TKitCustomAppStorageOptions>()),
      FInternalEngine(std::make_unique<TKitTranslateString>(nullptr)),
      FSubStorages(std::make_unique<TKitAppSubStorages>(this))
{
}

TKitCustomAppStorage::~TKitCustomAppStorage()
{
    // An exception must not leave the destructor, so a failing flush goes to the handler. The
    // derived part of the object is gone by now, so overrides in a derived class are no longer
    // reached from here.
    if (FFlushOnDestroy) {
        try {
            Flush();
        } catch (...) {
            HandleCurrentException();
        }
    }
}

// Brings path parts into one form without leading, trailing or doubled backslashes. A part that
// starts with a backslash is absolute and discards the parts before it: "A", "\B", "C" gives
// "B\C".
String TKitCustomAppStorage::JoinPaths(const QStringList& Parts)
{
    qsizetype start = 0;
    // The search starts at the end so that the last absolute part wins. Index 0 needs no test
    // because start is already 0.
    for (qsizetype i = Parts.size() - 1; i >= 1; --i)
        if (Parts[i].startsWith(u'\\')) {
            start = i;
            break;
        }
    QStringList collected;
    for (qsizetype i = start; i < Parts.size(); ++i)
        for (const auto& seg : Parts[i].split(u'\\', Qt::SkipEmptyParts)) {
            // A segment made only of dots goes up one level fewer than it has dots: "." stays,
            // ".." removes one segment and "..." two. Going up stops at the top.
            if (seg.count(u'.') == seg.size()) {
                for (qsizetype n = seg.size() - 1; n > 0 && !collected.isEmpty(); --n)
                    collected.removeLast();
                continue;
            }
            collected << seg;
        }
    return collected.join(u'\\');
}

// Path is normalised before the root is put in front, so ".." does not climb out of FRoot: with
// the root "Software\App", "..\X" gives "Software\App\X".
String TKitCustomAppStorage::FullPath(const String& Path) const
{
    String result = FRoot + u'\\' + JoinPaths({Path});
    // An empty root would otherwise leave a backslash at the front.
    while (result.startsWith(u'\\'))
        result.remove(0, 1);
    return result;
}

// With the root "Software\App", "Main\Width" gives the key "Software\App\Main" and the name
// "Width". If the full path has no backslash, the key is empty and the whole text is the name.
void TKitCustomAppStorage::SplitPath(const String& Path, String& Key, String& ValueName) const
{
    const String full = FullPath(Path);
    const qsizetype i = full.lastIndexOf(u'\\');
    Key = i < 0 ? String() : full.left(i);
    ValueName = full.mid(i + 1);
}

void TKitCustomAppStorage::SetRoot(const String& Value) { FRoot = JoinPaths({Value}); }

// Finds the storage that holds Path and the path as seen from there. With a sub-storage at
// "Users", "Users\Bob\Age" becomes "\Bob\Age" in that storage, while unmatched paths stay here.
// Each call resolves one level.
void TKitCustomAppStorage::ResolveTarget(const String& Path, TKitCustomAppStorage*& Storage, String& SubPath)
{
    const String inside = JoinPaths({Path});
    Storage = this;
    SubPath = u'\\' + inside;
    const TKitAppSubStorage* winner = FSubStorages->MatchFor(inside);
    // An item that has no storage assigned is passed over, and this storage answers for its paths.
    if (winner == nullptr || winner->AppStorage() == nullptr)
        return;
    const String rest = JoinPaths({inside.mid(winner->RootPath().size() + 1)});
    if (rest.isEmpty())
        throw EKitAppStorageError(LoadResString(RsInvalidPath));
    Storage = winner->AppStorage();
    SubPath = u'\\' + rest;
}

void TKitCustomAppStorage::SetSubStorages(const TKitAppSubStorages* Value)
{
    // The items are assigned into the existing collection, so it keeps this storage as its owner.
    // Assigning the collection to itself is left out.
    if (Value != nullptr && Value != FSubStorages.get())
        FSubStorages->Assign(Value);
}

// Searches the whole tree below this storage, which is what SetAppStorage needs to keep cycles
// out.
bool TKitCustomAppStorage::HasSubStorage(const TKitCustomAppStorage* Storage) const
{
    for (int i = 0; i < FSubStorages->Count(); ++i) {
        const TKitCustomAppStorage* sub = FSubStorages->Items(i)->AppStorage();
        if (sub != nullptr && (sub == Storage || sub->HasSubStorage(Storage)))
            return true;
    }
    return false;
}

void TKitCustomAppStorage::SetStorageOptions(const TKitCustomAppStorageOptions* Value)
{
    if (Value != nullptr && Value != FOptions.get())
        FOptions->Assign(Value);
}

void TKitCustomAppStorage::SetTranslateStringEngine(TKitTranslateString* Value)
{
    if (Value == FTranslateStringEngine)
        return;
    // The old engine has to stop reporting to this storage before the pointer is replaced. The new
    // one is asked to report its destruction, so that Notification can clear the pointer in time.
    if (FTranslateStringEngine != nullptr)
        FTranslateStringEngine->RemoveFreeNotification(this);
    FTranslateStringEngine = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
}

// An engine set from outside takes precedence; otherwise the internal one made in the constructor
// answers.
TKitTranslateString* TKitCustomAppStorage::ActiveTranslateStringEngine() const
{
    return FTranslateStringEngine != nullptr ? FTranslateStringEngine : FInternalEngine.get();
}

void TKitCustomAppStorage::Notification(TComponent* AComponent, TOperation Operation)
{
    TKitComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Once this is cleared, ActiveTranslateStringEngine falls back on the internal engine.
    if (AComponent == FTranslateStringEngine)
        FTranslateStringEngine = nullptr;
    // Items whose storage is the component going away are removed, so no item is left pointing at
    // a destroyed storage.
    if (FSubStorages != nullptr)
        FSubStorages->DeleteStorage(AComponent);
}

bool TKitCustomAppStorage::ReadOnly() const { return FReadOnly; }

void TKitCustomAppStorage::Loaded()
{
    TKitComponent::Loaded();
    if (!IsUpdating())
        Reload();
}

// During an update the settings built by BeginUpdate are reused, so a long list does not query the
// locale for every date. A format changed meanwhile takes effect after the update, or at the next
// nested BeginUpdate.
TFormatSettings TKitCustomAppStorage::FormatSettings() const
{
    return IsUpdating() ? FCachedFormatSettings : buildFormatSettings();
}

TFormatSettings TKitCustomAppStorage::buildFormatSettings() const
{
    TFormatSettings settings = LocaleFormatSettings(QLocale::system());
    const TKitTranslateString* engine = ActiveTranslateStringEngine();
    if (engine == nullptr)
        return settings;
    // The engine's formats name no separator of their own by default
    // ("dd_mm_yyyy"), and one taken from a format's first character is a
    // letter of the format ("h" of "hh.nn"): the character between the
    // numbers is then the separator a written date is read back with.
    const auto separatorOf = [](QChar Given, const String& Format, QChar Fallback) {
        // A separator given by the engine counts only if it is real punctuation; letters, digits
        // and blanks are passed over.
        if (Given != TKitTranslateString::NoSeparator && !Given.isLetterOrNumber() && !Given.isSpace())
            return Given;
        // '/' and ':' in a format stand for the locale's separator and name none themselves, so
        // they lead to the fallback. "dd_mm_yyyy" has '_' between its numbers and gives that.
        const QChar used = LocalePatternSeparator(Format);
        return used.isNull() || used == u'/' || used == u':' ? Fallback : used;
    };
    if (!engine->DateFormat().isEmpty()) {
        settings.ShortDateFormat = engine->DateFormat();
        settings.LongDateFormat = engine->DateFormat();
    }
    if (!engine->TimeFormat().isEmpty()) {
        settings.ShortTimeFormat = engine->TimeFormat();
        settings.LongTimeFormat = engine->TimeFormat();
    }
    // The locale's own separators are still in settings at this point and serve as the fallbacks.
    settings.DateSeparator = separatorOf(engine->DateSeparator(), engine->DateFormat(), settings.DateSeparator);
    settings.TimeSeparator = separatorOf(engine->TimeSeparator(), engine->TimeFormat(), settings.TimeSeparator);
    return settings;
}

// Calls may nest, and each one rebuilds the cached formats. Sub-storages are put in the same state
// because values below their roots are converted by them, with their own cache.
void TKitCustomAppStorage::BeginUpdate()
{
    FCachedFormatSettings = buildFormatSettings();
    ++FUpdateCount;
    for (int i = 0; i < FSubStorages->Count(); ++i)
        if (TKitCustomAppStorage* sub = FSubStorages->Items(i)->AppStorage())
            sub->BeginUpdate();
}

void TKitCustomAppStorage::EndUpdate()
{
    for (int i = 0; i < FSubStorages->Count(); ++i)
        if (TKitCustomAppStorage* sub = FSubStorages->Items(i)->AppStorage())
            sub->EndUpdate();
    --FUpdateCount;
    // The limit at 0 absorbs an EndUpdate without its BeginUpdate, which a sub-storage receives if
    // it is attached in the middle of an update.
    if (FUpdateCount < 0)
        FUpdateCount = 0;
}

String TKitCustomAppStorage::CharName(QChar C)
{
    // Codes 33 to 122 appear as themselves, so 'A' gives "Char_A"; a blank falls outside and gives
    // "Char#32".
    if (C.unicode() >= 33 && C.unicode() <= 122)
        return QStringLiteral("Char_") + C;
    return QStringLiteral("Char#") + QString::number(C.unicode());
}

String TKitCustomAppStorage::IntName(int N) { return QStringLiteral("Int_") + QString::number(N); }

// Index 3 of "Item" gives "Item3" in the old format and "Item[3]" in the other. Writing and
// reading must run with the same setting to meet the same items.
String TKitCustomAppStorage::ItemName(const String& Name, int Index) const
{
    if (FOptions->UseOldItemNameFormat())
        return Name + QString::number(Index);
    return Name + u'[' + QString::number(Index) + u']';
}

// The handler may change result in place. Reading tells it the direction, and it has to arrive at
// the same stored name both ways for a value to be found again.
String TKitCustomAppStorage::TranslatePropertyName(TPersistent* Instance, const String& Name, bool Reading)
{
    String result = Name;
    if (OnTranslatePropertyName.Assigned())
        OnTranslatePropertyName(this, Instance, result, Reading);
    return result;
}

// ---- helpers of the option-aware layer --------------------------------------------

bool TKitCustomAppStorage::missing(const String& Path)
{
    // With DefaultIfValueNotExists off the lookup is skipped, and the back end meets the missing
    // value itself.
    return FOptions->DefaultIfValueNotExists() && !DoValueStored(Path);
}

bool TKitCustomAppStorage::convertErrorGivesDefault() const { return FOptions->DefaultIfReadConvertError(); }

// Needs both a positive crypt level and a handler, otherwise the text passes unchanged. Base64
// turns the handler's output into plain characters that a text value can hold.
String TKitCustomAppStorage::encrypt(const String& Value)
{
    if (FCryptLevel <= 0 || !OnEncryptPropertyValue.Assigned())
        return Value;
    String v = Value;
    OnEncryptPropertyValue(this, v);
    return String::fromLatin1(Base64EncodeText(v.toLatin1()));
}

String TKitCustomAppStorage::decrypt(const String& Value)
{
    if (FCryptLevel <= 0 || !OnDecryptPropertyValue.Assigned())
        return Value;
    // Undoes encrypt in reverse order: Base64 first, then the handler.
    String v = String::fromLatin1(Base64DecodeText(Value.toLatin1()));
    OnDecryptPropertyValue(this, v);
    return v;
}

// ---- public operations ----------------------------------------------------------------
// Each runs on the storage that holds its path (ResolveTarget); writes and
// deletions are skipped when that storage is read-only.

template <class F>
auto TKitCustomAppStorage::onTarget(const String& Path, F&& Op)
{
    // Op receives the storage that holds the path and the path as seen from there, and its result
    // is handed back to the caller.
    TKitCustomAppStorage* target;
    String sub;
    ResolveTarget(Path, target, sub);
    return Op(*target, sub);
}

// The read-only state tested is the target's, so a writable sub-storage mounted in a read-only
// storage still takes writes. A skipped write raises no error.
template <class F>
void TKitCustomAppStorage::writeOnTarget(const String& Path, F&& Op)
{
    TKitCustomAppStorage* target;
    String sub;
    ResolveTarget(Path, target, sub);
    if (!target->ReadOnly())
        Op(*target, sub);
}

bool TKitCustomAppStorage::FolderExists(const String& Path, bool ListIsValue)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.DoFolderExists(sub, ListIsValue); });
}

// Answered by this storage's own back end without resolving the path, so no sub-storage is asked.
bool TKitCustomAppStorage::PathIsFolder(const String& Path) { return DoPathIsFolder(Path); }

bool TKitCustomAppStorage::ValueStored(const String& Path)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.DoValueStored(sub); });
}

// A list is recognised by its Count value, so a folder without Count is not a list, whatever items
// it holds.
bool TKitCustomAppStorage::ListStored(const String& Path, const String&)
{
    return ValueStored(JoinPaths({Path, QStringLiteral("Count")}));
}

void TKitCustomAppStorage::DeleteValue(const String& Path)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.DoDeleteValue(sub); });
}

void TKitCustomAppStorage::DeleteSubTree(const String& Path)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.DoDeleteSubTree(sub); });
}

void TKitCustomAppStorage::GetStoredValues(const String& Path, TStrings* Strings, bool)
{
    EnumValues(Path, Strings, true);
}

// The path is not resolved here either: the names come from this storage's back end.
void TKitCustomAppStorage::EnumFolders(const String& Path, TStrings* Strings, bool ReportListAsValue)
{
    DoEnumFolders(Path, Strings, ReportListAsValue);
}

void TKitCustomAppStorage::EnumValues(const String& Path, TStrings* Strings, bool ReportListAsValue)
{
    DoEnumValues(Path, Strings, ReportListAsValue);
}

// Runs on the target, so the target's options decide about defaults and errors, not those of the
// storage that was called. Float, string, date, boolean, enumeration and set reads take the same
// route.
int TKitCustomAppStorage::ReadInteger(const String& Path, int Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadIntegerValue(sub, Default); });
}

// Integers have a single stored form, so the write goes past the option layer to the back end.
void TKitCustomAppStorage::WriteInteger(const String& Path, int Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.DoWriteInteger(sub, Value); });
}

long double TKitCustomAppStorage::ReadFloat(const String& Path, long double Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadFloatValue(sub, Default); });
}

void TKitCustomAppStorage::WriteFloat(const String& Path, long double Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.WriteFloatValue(sub, Value); });
}

String TKitCustomAppStorage::ReadString(const String& Path, const String& Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadStringValue(sub, Default); });
}

void TKitCustomAppStorage::WriteString(const String& Path, const String& Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.WriteStringValue(sub, Value); });
}

// Straight to this storage's back end.
String TKitCustomAppStorage::ReadWideString(const String& Path, const String& Default)
{
    return DoReadWideString(Path, Default);
}

void TKitCustomAppStorage::WriteWideString(const String& Path, const String& Value) { DoWriteWideString(Path, Value); }

TDateTime TKitCustomAppStorage::ReadDateTime(const String& Path, TDateTime Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadDateTimeValue(sub, Default); });
}

void TKitCustomAppStorage::WriteDateTime(const String& Path, TDateTime Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.WriteDateTimeValue(sub, Value); });
}

bool TKitCustomAppStorage::ReadBoolean(const String& Path, bool Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadBooleanValue(sub, Default); });
}

void TKitCustomAppStorage::WriteBoolean(const String& Path, bool Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.WriteBooleanValue(sub, Value); });
}

// Binary data has neither a default nor an option, so the back end's answer or exception comes
// straight back.
QByteArray TKitCustomAppStorage::ReadBinary(const String& Path, int MaxSize)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.DoReadBinary(sub, MaxSize); });
}

void TKitCustomAppStorage::WriteBinary(const String& Path, const QByteArray& Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.DoWriteBinary(sub, Value); });
}

int64_t TKitCustomAppStorage::ReadEnumeration(const String& Path, const TKitOrdinalType& Type, int64_t Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadEnumerationValue(sub, Type, Default); });
}

void TKitCustomAppStorage::WriteEnumeration(const String& Path, const TKitOrdinalType& Type, int64_t Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.WriteEnumerationValue(sub, Type, Value); });
}

uint64_t TKitCustomAppStorage::ReadSet(const String& Path, const TEnumInfo& ElementInfo, uint64_t Default)
{
    return onTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { return t.ReadSetValue(sub, ElementInfo, Default); });
}

void TKitCustomAppStorage::WriteSet(const String& Path, const TEnumInfo& ElementInfo, uint64_t Value)
{
    writeOnTarget(Path, [&](TKitCustomAppStorage& t, const String& sub) { t.WriteSetValue(sub, ElementInfo, Value); });
}

// ---- the option-aware layer ---------------------------------------------------------

int TKitCustomAppStorage::ReadIntegerValue(const String& Path, int Default)
{
    // Tested before the read, so a missing value gives Default and is not mistaken for a
    // conversion error.
    if (missing(Path))
        return Default;
    try {
        return DoReadInteger(Path, Default);
    } catch (const EConvertError&) {
        if (convertErrorGivesDefault())
            return Default;
        throw;
    }
}

String TKitCustomAppStorage::ReadStringValue(const String& Path, const String& Default)
{
    if (missing(Path))
        return Default;
    // The result is decrypted whatever its source, so Default has to go in encrypted to come back
    // unchanged.
    return decrypt(DoReadString(Path, encrypt(Default)));
}

void TKitCustomAppStorage::WriteStringValue(const String& Path, const String& Value) { DoWriteString(Path, encrypt(Value)); }

// Tries the form the options ask for and then the other, so values stored before FloatAsString was
// changed can still be read. Only EConvertError starts the second try.
long double TKitCustomAppStorage::ReadFloatValue(const String& Path, long double Default)
{
    if (missing(Path))
        return Default;
    auto fromText = [&] { return StrToFloat(decrypt(DoReadString(Path, encrypt(FloatToStr(Default))))); };
    try {
        if (FOptions->FloatAsString()) {
            try {
                return fromText();
            } catch (const EConvertError&) {
                return DoReadFloat(Path, Default);
            }
        }
        try {
            return DoReadFloat(Path, Default);
        } catch (const EConvertError&) {
            return fromText();
        }
    } catch (const EConvertError&) {
        // Reached when the second form fails too, because an exception thrown inside an inner
        // handler leaves the inner try.
        if (convertErrorGivesDefault())
            return Default;
        throw;
    }
}

void TKitCustomAppStorage::WriteFloatValue(const String& Path, long double Value)
{
    if (FOptions->FloatAsString())
        DoWriteString(Path, encrypt(FloatToStr(Value)));
    else
        DoWriteFloat(Path, Value);
}

String TKitCustomAppStorage::DateTimeToString(TDateTime Value)
{
    if (StorageOptions()->UseTranslateStringEngineDateTimeFormats())
        return DateTimeToStr(Value, FormatSettings());
    return DateTimeToStr(Value);
}

TDateTime TKitCustomAppStorage::StringToDateTime(const String& Value)
{
    // A date written with the engine's formats, else one written before the
    // option was set (the current locale's).
    TDateTime result = 0;
    // The Try variant reports failure without an exception, which leaves room for a second attempt
    // with the locale's formats. If that fails too, StrToDateTime throws and the caller's fallback
    // begins.
    if (StorageOptions()->UseTranslateStringEngineDateTimeFormats() && TryStrToDateTime(Value, result, FormatSettings()))
        return result;
    return StrToDateTime(Value);
}

// Works like ReadFloatValue, with text and native form each standing in for the other. Default
// also goes through DateTimeToString, so it must be readable by StringToDateTime.
TDateTime TKitCustomAppStorage::ReadDateTimeValue(const String& Path, TDateTime Default)
{
    if (missing(Path))
        return Default;
    auto fromText = [&] {
        return StringToDateTime(decrypt(DoReadString(Path, encrypt(DateTimeToString(Default)))));
    };
    try {
        if (FOptions->DateTimeAsString()) {
            try {
                return fromText();
            } catch (const EConvertError&) {
                return DoReadDateTime(Path, Default);
            }
        }
        try {
            return DoReadDateTime(Path, Default);
        } catch (const EConvertError&) {
            return fromText();
        }
    } catch (const EConvertError&) {
        if (convertErrorGivesDefault())
            return Default;
        throw;
    }
}

void TKitCustomAppStorage::WriteDateTimeValue(const String& Path, TDateTime Value)
{
    if (FOptions->DateTimeAsString())
        DoWriteString(Path, encrypt(DateTimeToString(Value)));
    else
        DoWriteDateTime(Path, Value);
}

// Stored text is compared with the true words, then with the false words; other text is left to
// the native read. With "TRUE, YES, Y" a stored "y" gives true, while a "1" found in neither list
// goes to DoReadBoolean.
bool TKitCustomAppStorage::ReadBooleanValue(const String& Path, bool Default)
{
    if (missing(Path))
        return Default;
    if (!FOptions->BooleanAsString())
        return DoReadBoolean(Path, Default);
    String text;
    try {
        // The default is passed as the word that would be written for it, so it comes back through
        // the same comparison.
        const String def = Default ? FOptions->DefaultTrueString() : FOptions->DefaultFalseString();
        text = decrypt(DoReadString(Path, encrypt(def)));
    } catch (const EConvertError&) {
        return DoReadBoolean(Path, Default);
    }
    if (FOptions->IsValueTrueString(text))
        return true;
    if (FOptions->IsValueFalseString(text))
        return false;
    return DoReadBoolean(Path, Default);
}

void TKitCustomAppStorage::WriteBooleanValue(const String& Path, bool Value)
{
    if (FOptions->BooleanAsString())
        DoWriteString(Path, encrypt(Value ? FOptions->DefaultTrueString() : FOptions->DefaultFalseString()));
    else
        DoWriteBoolean(Path, Value);
}

namespace {
// Besides BooleanInfo, an enumeration that starts below zero is handled as a boolean, so it is
// stored as true or false and not by element name.
bool booleanLike(const TKitOrdinalType& Type)
{
    return Type.Kind == tkEnumeration && Type.EnumInfo != nullptr &&
           (Type.EnumInfo == &BooleanInfo || Type.EnumInfo->MinValue < 0);
}
}  // namespace

void TKitCustomAppStorage::WriteEnumerationValue(const String& Path, const TKitOrdinalType& Type, int64_t Value)
{
    if (booleanLike(Type)) {
        // A nonzero value counts as true, so the exact number is not kept.
        WriteBooleanValue(Path, Value != 0);
        return;
    }
    switch (Type.Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
        DoWriteInteger(Path, int(Value));
        return;
    case tkEnumeration:
        if (FOptions->EnumerationAsString() && Type.EnumInfo != nullptr) {
            // If the ordinal has no name, the number is stored instead, the form that the reader
            // tries second.
            const String name = GetEnumName(*Type.EnumInfo, int(Value));
            if (!name.isEmpty()) {
                WriteStringValue(Path, name);
                return;
            }
        }
        DoWriteInteger(Path, int(Value));
        return;
    default:
        throw EKitAppStorageError(LoadResString(RsInvalidType));
    }
}

int64_t TKitCustomAppStorage::ReadEnumerationValue(const String& Path, const TKitOrdinalType& Type, int64_t Default)
{
    if (missing(Path))
        return Default;
    try {
        if (booleanLike(Type))
            return ReadBooleanValue(Path, Default != 0) ? 1 : 0;
        switch (Type.Kind) {
        case tkInteger:
        case tkInt64:
        case tkChar:
        case tkWChar:
            return ReadIntegerValue(Path, int(Default));
        case tkEnumeration: {
            // Passed as the default to mark the case where no text was read, so that it is not
            // looked up as an element name.
            static const String notKnown = QStringLiteral(" #!@not known@!# ");
            const String text = ReadStringValue(Path, notKnown);
            const int byName = Type.EnumInfo != nullptr && text != notKnown ? GetEnumValue(*Type.EnumInfo, text) : -1;
            if (byName >= 0)
                return byName;
            // Text that names no element is read again as a number. Here -1 marks failure, so a
            // stored -1 also yields Default.
            const int byNumber = ReadIntegerValue(Path, -1);
            return byNumber == -1 ? Default : byNumber;
        }
        default:
            throw EKitAppStorageError(LoadResString(RsInvalidType));
        }
    } catch (const EConvertError&) {
        if (convertErrorGivesDefault())
            return Default;
        throw;
    }
}

void TKitCustomAppStorage::WriteSetValue(const String& Path, const TEnumInfo& ElementInfo, uint64_t Value)
{
    if (FOptions->SetAsString()) {
        WriteStringValue(Path, SetToString(ElementInfo, Value, true));
        return;
    }
    // The other form is a folder with one boolean for each element, named after it. A Value of 5
    // has bits 0 and 2 set, so elements 0 and 2 are written as true and element 1 as false. The
    // ordinal is the bit number and has to lie in 0..63.
    for (int i = ElementInfo.MinValue; i <= ElementInfo.MaxValue(); ++i)
        WriteBoolean(JoinPaths({Path, GetEnumName(ElementInfo, i)}), (Value >> i) & 1);
}

uint64_t TKitCustomAppStorage::ReadSetValue(const String& Path, const TEnumInfo& ElementInfo, uint64_t Default)
{
    // The folder form is tried first whatever SetAsString says, so sets stored before the option
    // was changed can still be read. Passing true keeps a mere list from counting as a folder.
    if (DoFolderExists(Path, true)) {
        uint64_t result = 0;
        // Elements that have no value in the folder count as not in the set.
        for (int i = ElementInfo.MinValue; i <= ElementInfo.MaxValue(); ++i)
            if (ReadBoolean(JoinPaths({Path, GetEnumName(ElementInfo, i)}), false))
                result |= uint64_t{1} << i;
        return result;
    }
    const String text = ReadStringValue(Path, SetToString(ElementInfo, Default, true));
    try {
        return StringToSet(ElementInfo, text);
    } catch (const EPropertyError&) {
        if (convertErrorGivesDefault())
            return Default;
        // The property error is translated so that a set fails with the same exception type as the
        // other values.
        throw EConvertError(LoadResString(RtlConsts::SInvalidPropertyValue));
    }
}

// ---- lists ------------------------------------------------------------------------------

int TKitCustomAppStorage::ReadListCount(const String& Path)
{
    // Without a Count the list reads as empty.
    return ReadInteger(JoinPaths({Path, QStringLiteral("Count")}), 0);
}

void TKitCustomAppStorage::WriteListCount(const String& Path, int Count)
{
    WriteInteger(JoinPaths({Path, QStringLiteral("Count")}), Count);
}

namespace {
// Ends an update on every way out.
template <class T>
class UpdateScope {
public:
    // Works on whatever has BeginUpdate and EndUpdate: here the storage, a TStrings and a
    // TCollection. The target must outlive the scope.
    explicit UpdateScope(T* Target) : FTarget(Target) { FTarget->BeginUpdate(); }
    ~UpdateScope() { FTarget->EndUpdate(); }
    // A copy would call EndUpdate a second time, so copying is ruled out.
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    T* FTarget;
};
}  // namespace

// Hands the handler each index from 0 up to the stored Count, and the handler reads the item
// itself. The result is the stored Count, not the number of items that were really found.
int TKitCustomAppStorage::ReadList(const String& Path, const String& ItemName,
                                   const TKitAppStorageListItemEvent& OnReadItem)
{
    UpdateScope scope(this);
    const int count = ReadListCount(Path);
    for (int i = 0; i < count; ++i)
        OnReadItem(Path, i, ItemName);
    return count;
}

void TKitCustomAppStorage::WriteList(const String& Path, int ItemCount, const String& ItemName,
                                     const TKitAppStorageListItemEvent& OnWriteItem,
                                     const TKitAppStorageListDeleteEvent& OnDeleteItems)
{
    // The list's items decide which storage holds it.
    TKitCustomAppStorage* target;
    String sub;
    // A path equal to a sub-storage's root does not match it, so a made-up child stands in for the
    // items. With a sub-storage at "Users" and the list path "Users", "Users\*" finds the
    // sub-storage where "Users" alone would not.
    ResolveTarget(JoinPaths({Path}) + QStringLiteral("\\*"), target, sub);
    if (target->ReadOnly())
        return;
    UpdateScope scope(this);
    // Has to be read before the end of the method, where WriteListCount replaces it.
    const int oldCount = ReadListCount(Path);
    for (int i = 0; i < ItemCount; ++i)
        OnWriteItem(Path, i, ItemName);
    // When a list shrinks from 5 items to 3, the handler gets 3 and 4 as the first and last index
    // to remove. The count is written after this, so an exception on the way leaves the old count
    // standing.
    if (ItemCount < oldCount && OnDeleteItems)
        OnDeleteItems(Path, ItemCount, oldCount - 1, ItemName);
    WriteListCount(Path, ItemCount);
}

void TKitCustomAppStorage::WriteStringList(const String& Path, TStrings* Strings, const String& ItemName)
{
    UpdateScope scope(this);
    if (FOptions->StoreStringListAsSingleString()) {
        // ReadStringList prefers the list form, so an old list has to go or it would hide the text
        // written below.
        if (ListStored(Path))
            DeleteSubTree(Path);
        QStringList lines;
        for (int i = 0; i < Strings->Count(); ++i)
            lines << Strings->Strings(i);
        WriteString(Path, lines.join(QStringLiteral("\r\n")));
        return;
    }
    // The write lambda needs this->ItemName because the parameter ItemName hides the method of the
    // same name.
    WriteList(
        Path, Strings->Count(), ItemName,
        [&](const String& P, int I, const String& N) { WriteString(JoinPaths({P, this->ItemName(N, I)}), Strings->Strings(I)); },
        [&](const String& P, int First, int Last, const String& N) {
            for (int i = First; i <= Last; ++i)
                DeleteValue(JoinPaths({P, N + QString::number(i)}));
        });
    // The string list's own properties go into the same folder as its items and Count.
    WritePersistent(Path, Strings);
}

int TKitCustomAppStorage::ReadStringList(const String& Path, TStrings* Strings, bool ClearFirst, const String& ItemName)
{
    UpdateScope scope(this);
    // The strings are held in an update as well, so that they report one change and not one for
    // each line.
    UpdateScope listScope(Strings);
    if (ClearFirst)
        Strings->Clear();
    // The list form is looked for first, then the single text. If neither is stored, Strings keeps
    // what it had, or stays empty after ClearFirst.
    if (ListStored(Path)) {
        ReadPersistent(Path, Strings);
        return ReadList(Path, ItemName, [&](const String& P, int I, const String& N) {
            Strings->Add(ReadString(JoinPaths({P, this->ItemName(N, I)}), String()));
        });
    }
    if (ValueStored(Path))
        Strings->SetText(ReadString(Path, String()));
    return Strings->Count();
}

void TKitCustomAppStorage::WriteCollection(const String& Path, TCollection* Collection, const String& ItemName)
{
    // Each item gets a folder of its own, such as "Item0" in the old name format, filled from the
    // item's properties.
    WriteList(
        Path, Collection->Count(), ItemName,
        [&](const String& P, int I, const String& N) {
            WritePersistent(JoinPaths({P, this->ItemName(N, I)}), Collection->Items(I));
        },
        [&](const String& P, int First, int Last, const String& N) {
            for (int i = First; i <= Last; ++i)
                DeleteValue(JoinPaths({P, N + QString::number(i)}));
        });
    WritePersistent(Path, Collection);
}

int TKitCustomAppStorage::ReadCollection(const String& Path, TCollection* Collection, bool ClearFirst,
                                         const String& ItemName)
{
    // Returning before the Clear keeps the current items when no list was stored.
    if (!ListStored(Path) && FOptions->DefaultIfValueNotExists())
        return Collection->Count();
    UpdateScope scope(Collection);
    if (ClearFirst)
        Collection->Clear();
    ReadPersistent(Path, Collection);
    return ReadList(Path, ItemName, [&](const String& P, int I, const String& N) {
        // A fresh item is added for each index and then filled, so the items come back in their
        // stored order.
        ReadPersistent(JoinPaths({P, this->ItemName(N, I)}), Collection->Add(), true, true);
    });
}

// ---- objects through their property tables -------------------------------------------------

void TKitCustomAppStorage::WritePersistent(const String& Path, TPersistent* Instance, bool Recursive,
                                           const QStringList* IgnoreList)
{
    // Null and objects without class information are passed over without an error.
    if (Instance == nullptr || Instance->ClassInfo() == nullptr)
        return;
    for (const TPropInfo* p : Instance->ClassInfo()->PropList(tkProperties)) {
        // The translated name forms the storage path while p->Name finds the property, so the
        // handler renames only what is stored.
        const String name = TranslatePropertyName(Instance, p->Name, false);
        // IgnoreList is compared with the translated name, without regard to case, and goes along
        // into nested objects.
        if (IgnoreList != nullptr && IgnoreList->contains(name, Qt::CaseInsensitive))
            continue;
        WriteProperty(JoinPaths({Path, name}), Instance, p->Name, Recursive, IgnoreList);
    }
}

// Properties are set in the order of the property table. That matters for setters that touch other
// properties, as the boolean word lists do with BooleanAsString.
void TKitCustomAppStorage::ReadPersistent(const String& Path, TPersistent* Instance, bool Recursive, bool ClearFirst,
                                          const QStringList* IgnoreList)
{
    if (Instance == nullptr || Instance->ClassInfo() == nullptr)
        return;
    for (const TPropInfo* p : Instance->ClassInfo()->PropList(tkProperties)) {
        const String name = TranslatePropertyName(Instance, p->Name, true);
        if (IgnoreList != nullptr && IgnoreList->contains(name, Qt::CaseInsensitive))
            continue;
        ReadProperty(JoinPaths({Path, name}), Instance, p->Name, Recursive, ClearFirst, IgnoreList);
    }
}

namespace {
const String variantTextPrefix = QStringLiteral("Hex:");

// A variant keeps its type code in storage: "Hex:" and the hexadecimal digits
// of its tagged stream form. Its plain text would read back as a string, and
// Null, Unassigned and arrays would have none at all.
String variantToStorageText(const Variant& Value)
{
    TMemoryStream stream;
    WriteTaggedVariant(&stream, Value);
    const QByteArray bytes(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
    return variantTextPrefix + String::fromLatin1(bytes.toHex().toUpper());
}

// Any other text (one written by hand, or by a version that kept a variant's
// plain text) becomes a string variant. A "Hex:" text that is not one whole
// tagged variant raises EConvertError.
Variant variantFromStorageText(const String& Text)
{
    if (!Text.startsWith(variantTextPrefix, Qt::CaseInsensitive))
        return Variant(Text);
    const QByteArray digits = Text.mid(variantTextPrefix.size()).toLatin1();
    // fromHex passes over characters that are not hexadecimal digits, so damaged text has to be
    // caught here. Characters outside Latin-1 do not come through as digits and fail the test as
    // well.
    const bool hex = digits.size() % 2 == 0 && std::all_of(digits.begin(), digits.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (hex) {
        const QByteArray bytes = QByteArray::fromHex(digits);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        // Writing left the position at the end, and the read has to start from the front.
        stream.SetPosition(0);
        try {
            Variant value = ReadTaggedVariant(&stream);
            // Bytes left over mean that the text is not one single variant. It then ends in the
            // same error as a variant that breaks off early.
            if (stream.Position() == stream.Size())
                return value;
        } catch (const EReadError&) {
        }
    }
    throw EConvertError(LoadResString(RtlConsts::SInvalidPropertyValue));
}
}  // namespace

void TKitCustomAppStorage::WriteProperty(const String& Path, TPersistent* Instance, const String& PropName,
                                         bool Recursive, const QStringList* IgnoreList)
{
    if (Instance == nullptr)
        return;
    const TPropInfo* p = GetPropInfo(Instance, PropName);
    if (p == nullptr)
        return;
    // With StoreDefaultValues on, none of the three tests holds a property back. With it off,
    // read-only properties, those whose StoredFn says no and those at their default are left out.
    const bool storeDefaults = FOptions->StoreDefaultValues();
    if (!storeDefaults && (p->ReadOnly() || (p->StoredFn && !p->StoredFn(Instance))))
        return;
    // An object property is never taken as being at its default; its own properties are tested one
    // by one when it is written.
    const bool isDefault = !storeDefaults && p->Kind != tkClass && IsDefaultPropertyValue(Instance, p);
    switch (p->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
        if (isDefault)
            return;
        if (FOptions->TypedIntegerAsString())
            WriteEnumeration(Path, {p->Kind, p->EnumInfo}, GetOrdProp(Instance, p));
        else
            WriteInteger(Path, int(GetOrdProp(Instance, p)));
        return;
    case tkEnumeration:
        if (!isDefault)
            WriteEnumeration(Path, {p->Kind, p->EnumInfo}, GetOrdProp(Instance, p));
        return;
    case tkFloat:
        if (!isDefault)
            WriteFloat(Path, GetFloatProp(Instance, p));
        return;
    case tkString:
    case tkLString:
    case tkUString:
        if (!isDefault)
            WriteString(Path, GetStrProp(Instance, p));
        return;
    case tkWString:
        if (!isDefault)
            WriteWideString(Path, GetStrProp(Instance, p));
        return;
    case tkSet:
        if (!isDefault && p->EnumInfo != nullptr)
            WriteSet(Path, *p->EnumInfo, uint64_t(GetOrdProp(Instance, p)));
        return;
    // Stored as text because the integer write takes an int, which is too narrow for 64 bits.
    case tkInt64:
        if (!isDefault)
            WriteString(Path, QString::number(GetInt64Prop(Instance, p)));
        return;
    case tkBinary:
        if (!isDefault)
            WriteBinary(Path, GetBinaryProp(Instance, p));
        return;
    case tkVariant:
        // Written even when it equals the default, as isDefault is not asked for this kind.
        WriteString(Path, variantToStorageText(GetVariantProp(Instance, p)));
        return;
    case tkClass: {
        TObject* obj = GetObjectProp(Instance, p);
        // TStrings and TCollection are themselves TPersistent, so they have to be tested before
        // the general case. String lists are written even without Recursive, and a null object
        // passes none of the casts.
        if (auto* strings = dynamic_cast<TStrings*>(obj))
            WriteStringList(Path, strings, QStringLiteral("Item"));
        else if (Recursive) {
            if (auto* coll = dynamic_cast<TCollection*>(obj))
                WriteCollection(Path, coll, QStringLiteral("Item"));
            else if (auto* pers = dynamic_cast<TPersistent*>(obj))
                WritePersistent(Path, pers, Recursive, IgnoreList);
        }
        return;
    }
    default:
        return;
    }
}

// The current value goes in as the default, so a property keeps its value wherever the read falls
// back on the default. Unknown names and kinds without a case are passed over.
void TKitCustomAppStorage::ReadProperty(const String& Path, TPersistent* Instance, const String& PropName,
                                        bool Recursive, bool ClearFirst, const QStringList* IgnoreList)
{
    if (Instance == nullptr)
        return;
    const TPropInfo* p = GetPropInfo(Instance, PropName);
    if (p == nullptr)
        return;
    switch (p->Kind) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration: {
        const int64_t current = GetOrdProp(Instance, p);
        const int64_t v = ReadEnumeration(Path, {p->Kind, p->EnumInfo}, current);
        // The setter runs only on a real change, which avoids its side effects when the stored
        // value is the current one.
        if (v != current)
            SetOrdProp(Instance, p, v);
        return;
    }
    case tkFloat:
        SetFloatProp(Instance, p, double(ReadFloat(Path, GetFloatProp(Instance, p))));
        return;
    case tkString:
    case tkLString:
    case tkUString:
        SetStrProp(Instance, p, ReadString(Path, GetStrProp(Instance, p)));
        return;
    case tkWString:
        SetStrProp(Instance, p, ReadWideString(Path, GetStrProp(Instance, p)));
        return;
    case tkSet:
        if (p->EnumInfo != nullptr)
            SetOrdProp(Instance, p, int64_t(ReadSet(Path, *p->EnumInfo, uint64_t(GetOrdProp(Instance, p)))));
        return;
    case tkInt64:
        // The current number takes the trip through text as well, so StrToInt64 gets valid digits
        // when the default comes back.
        SetInt64Prop(Instance, p, StrToInt64(ReadString(Path, QString::number(GetInt64Prop(Instance, p)))));
        return;
    case tkBinary:
        // ReadBinary has no default, so presence is checked first and a missing value leaves the
        // property alone.
        if (ValueStored(Path))
            SetBinaryProp(Instance, p, ReadBinary(Path, INT32_MAX));
        return;
    case tkVariant: {
        // Nothing stored leaves the current value, whatever its kind.
        if (!ValueStored(Path))
            return;
        try {
            SetVariantProp(Instance, p, variantFromStorageText(ReadString(Path, String())));
        } catch (const EConvertError&) {
            // If the option allows it, the property keeps its value; otherwise the error goes on
            // to the caller.
            if (!convertErrorGivesDefault())
                throw;
        }
        return;
    }
    case tkClass: {
        TObject* obj = GetObjectProp(Instance, p);
        // The casts run in the same order as in WriteProperty, so each object is read in the form
        // it was written in. String lists and collections follow ClearFirst, while a plain nested
        // object is read with true in its place, so lists inside it are cleared before they are
        // filled.
        if (auto* strings = dynamic_cast<TStrings*>(obj))
            ReadStringList(Path, strings, ClearFirst, QStringLiteral("Item"));
        else if (Recursive) {
            if (auto* coll = dynamic_cast<TCollection*>(obj))
                ReadCollection(Path, coll, ClearFirst, QStringLiteral("Item"));
            else if (auto* pers = dynamic_cast<TPersistent*>(obj))
                ReadPersistent(Path, pers, Recursive, true, IgnoreList);
        }
        return;
    }
    default:
        return;
    }
}
