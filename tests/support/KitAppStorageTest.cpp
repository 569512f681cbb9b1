/*
 * Exercises a storage that keeps typed values in a registry tree, with paths that can branch off
 * into other storages. Its fixture points the registry at a temporary directory and roots the main
 * storage at "Software", so what goes in through the storage can be compared with the raw registry
 * value below that key. Most tests write through the storage, inspect the raw form, then plant raw
 * text and read it back through the storage. Options set on the shared storage last until the end
 * of a test, so the order of the steps within one matters. A derived fixture adds two more
 * storages with roots of their own, and a table for the macro translator closes the set.
 */
#include "support/KitAppRegistryStorage.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/TypInfo.h"
#include "support/KitTranslateString.h"
#include "support/SxRegistry.h"
#include "tests/harness/Mutation.h"

namespace {

// The storage S is built before SetUp runs, so its root is set only once the registry directory is
// in place. FDir is declared before S and is therefore destroyed after it.
class KitAppStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test writes to a registry that was not
        // redirected. TearDown still runs and resets the directory.
        ASSERT_TRUE(FDir.isValid());
        SetRegistryDirectory(FDir.path());
        S.SetRoot(QStringLiteral("Software"));
    }
    void TearDown() override { SetRegistryDirectory(String()); }
    String raw(const String& key, const String& name)
    {
        return ReadRegTextOr(HKEY_CURRENT_USER, QStringLiteral("Software\\") + key, name, QStringLiteral("<none>"));
    }
    QTemporaryDir FDir;
    TKitAppRegistryStorage S{nullptr};
};

TEST(KitAppStoragePaths, JoinPathsNormalises)
{
    // A part that starts with a backslash restarts from the top, so a, \b, c, \d, e ends as d\e.
    // Dots are resolved across part boundaries: "a\b" followed by "..\c" drops b and gives a\c.
    // Single dots, doubled backslashes and outer backslashes disappear, and climbing past the top
    // leaves an empty path.
    const struct {
        QStringList parts;
        const char* joined;
    } cases[] = {
        {{"a\\b\\", ".."}, "a"},      {{"a", "..."}, ""},       {{"\\x", "y"}, "x\\y"},
        {{"a\\.\\b"}, "a\\b"},         {{"a\\\\b"}, "a\\b"},      {{"a\\b", "..\\c"}, "a\\c"},
        {{"a", "\\b"}, "b"},           {{"Vorlane\\", "Options"}, "Vorlane\\Options"},
        {{"a", "\\b", "c", "\\d", "e"}, "d\\e"}, {{"", ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKitCustomAppStorage::JoinPaths(c.parts), QString::fromLatin1(c.joined)) << c.parts.join(u'|').toStdString();
}

TEST_F(KitAppStorage, BooleansAreWordsAndReadManyWays)
{
    S.WriteBoolean(QStringLiteral("Vorlane\\B"), true);
    EXPECT_EQ(raw(QStringLiteral("Vorlane"), QStringLiteral("B")), QStringLiteral("TRUE"));
    // "maybe" appears with both defaults because an unrecognised word must return whatever default
    // was passed. The recognised words are each paired with the opposite default, so a reader that
    // just returned the default would fail.
    const struct {
        const char* stored;
        bool def;
        bool expected;
    } reads[] = {
        {"yes", false, true}, {"Y", false, true}, {"true", false, true}, {"n", true, false}, {"No", true, false},
        {"1", false, true}, {"0", true, false}, {"maybe", true, true}, {"maybe", false, false},
    };
    for (const auto& r : reads) {
        // Each round overwrites the same value with raw text, bypassing WriteBoolean, which would
        // store only its own preferred word.
        WriteRegText(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane"), QStringLiteral("B"), QString::fromLatin1(r.stored));
        EXPECT_EQ(S.ReadBoolean(QStringLiteral("Vorlane\\B"), r.def), r.expected) << r.stored;
    }
    EXPECT_TRUE(S.ReadBoolean(QStringLiteral("Vorlane\\Missing"), true));
    // An empty first word cannot be written: the words give way to numbers.
    S.StorageOptions()->SetBooleanStringTrueValues(QStringLiteral(", ON"));
    EXPECT_FALSE(S.StorageOptions()->BooleanAsString());
    S.WriteBoolean(QStringLiteral("Vorlane\\N"), true);
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane"), QStringLiteral("N"), -1), 1);
    // The list of true words still begins with an empty one, so switching words on again leaves
    // the option off and raises nothing.
    S.StorageOptions()->SetBooleanAsString(true);
    EXPECT_FALSE(S.StorageOptions()->BooleanAsString());
}

// The position in the array is the ordinal: llQuiet is 0, llError is 3 and llInfo is 5. Reordering
// the names would change the expected numbers and set bits in the tests below.
const char* const levelNames[] = {"llQuiet", "llPanic", "llFatal", "llError", "llWarning", "llInfo"};
const TEnumInfo levelInfo{"TLevel", levelNames};

TEST_F(KitAppStorage, EnumerationsByNameOrNumber)
{
    const TKitOrdinalType level{tkEnumeration, &levelInfo};
    S.WriteEnumeration(QStringLiteral("E"), level, 3);
    EXPECT_EQ(raw(QString(), QStringLiteral("E")), QStringLiteral("llError"));
    // Text is matched against the names without regard to case, and digits are taken as the
    // ordinal. An unknown name gives the default, 1, which no other row expects. A number is
    // accepted even while the option asks for names.
    const struct {
        const char* stored;  // nullptr: a DWORD 4
        int64_t expected;
    } reads[] = {{"llerror", 3}, {"LLINFO", 5}, {"2", 2}, {"unknown", 1}, {nullptr, 4}};
    for (const auto& r : reads) {
        if (r.stored != nullptr)
            WriteRegText(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("E"), QString::fromLatin1(r.stored));
        else
            WriteRegInteger(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("E"), 4);
        EXPECT_EQ(S.ReadEnumeration(QStringLiteral("E"), level, 1), r.expected) << (r.stored ? r.stored : "dword");
    }
    S.StorageOptions()->SetEnumerationAsString(false);
    S.WriteEnumeration(QStringLiteral("E2"), level, 5);
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software"), QStringLiteral("E2"), -1), 5);
    // The kind is checked before anything is stored: tkFloat is not an ordinal type, so it raises
    // even though names are switched off and the value itself is a plain number.
    EXPECT_THROW(S.WriteEnumeration(QStringLiteral("E3"), {tkFloat, nullptr}, 1), EKitAppStorageError);
}

TEST_F(KitAppStorage, SetsAsFolderOrText)
{
    // Ordinal n is bit n, so this is 2 + 16 = 18, the set of llPanic and llWarning.
    const uint64_t v = (1u << 1) | (1u << 4);
    S.WriteSet(QStringLiteral("Set"), levelInfo, v);
    // In folder form each element becomes a boolean value named after it. Absent elements are
    // written as FALSE rather than left out.
    EXPECT_EQ(raw(QStringLiteral("Set"), QStringLiteral("llPanic")), QStringLiteral("TRUE"));
    EXPECT_EQ(raw(QStringLiteral("Set"), QStringLiteral("llQuiet")), QStringLiteral("FALSE"));
    EXPECT_EQ(S.ReadSet(QStringLiteral("Set"), levelInfo, 0), v);
    // The text form puts the names of the set bits in brackets in ordinal order, and reading it
    // gives the same bits as the folder form.
    S.StorageOptions()->SetSetAsString(true);
    S.WriteSet(QStringLiteral("SetText"), levelInfo, v);
    EXPECT_EQ(raw(QString(), QStringLiteral("SetText")), QStringLiteral("[llPanic,llWarning]"));
    EXPECT_EQ(S.ReadSet(QStringLiteral("SetText"), levelInfo, 0), v);
}

// Records the order in which the primitives are called.
class SpyStorage : public TKitAppRegistryStorage {
public:
    using TKitAppRegistryStorage::TKitAppRegistryStorage;
    QStringList Log;

protected:
    // Each override logs first and then calls the base, so the log keeps the order of the calls
    // while the registry really changes and later reads still work.
    void DoWriteString(const String& Path, const String& Value) override
    {
        Log << QStringLiteral("write ") + Path;
        TKitAppRegistryStorage::DoWriteString(Path, Value);
    }
    void DoWriteInteger(const String& Path, int Value) override
    {
        Log << QStringLiteral("int %1=%2").arg(Path).arg(Value);
        TKitAppRegistryStorage::DoWriteInteger(Path, Value);
    }
    void DoDeleteValue(const String& Path) override
    {
        Log << QStringLiteral("delete ") + Path;
        TKitAppRegistryStorage::DoDeleteValue(Path);
    }
};

TEST_F(KitAppStorage, StringListsShrinkItemsFirstThenCount)
{
    SpyStorage spy(nullptr);
    spy.SetRoot(QStringLiteral("Software"));
    TStringList five;
    five.SetCommaText(QStringLiteral("a,b,c,d,e"));
    spy.WriteStringList(QStringLiteral("L"), &five);
    TStringList three;
    three.SetCommaText(QStringLiteral("x,y,z"));
    // Drops the entries of the first, five-item write, so that the log holds only what the
    // shrinking write does.
    spy.Log.clear();
    spy.WriteStringList(QStringLiteral("L"), &three);
    // The primitives get the path inside the storage that holds it, from its top.
    EXPECT_EQ(spy.Log, (QStringList{"write \\L\\Item0", "write \\L\\Item1", "write \\L\\Item2",
                                    "delete \\L\\Item3", "delete \\L\\Item4", "int \\L\\Count=3"}));
    // Filled beforehand to show that reading replaces the content of the list: a read that
    // appended would leave "old" in front of x, y and z.
    TStringList back;
    back.Add(QStringLiteral("old"));
    EXPECT_EQ(spy.ReadStringList(QStringLiteral("L"), &back), 3);
    EXPECT_EQ(back.CommaText(), QStringLiteral("x,y,z"));
    EXPECT_EQ(raw(QStringLiteral("L"), QStringLiteral("Item3")), QStringLiteral("<none>"));

    // EnumValues reports the list as one unnamed value beside other values.
    spy.WriteInteger(QStringLiteral("L\\Width"), 5);
    // Folder L now holds Item0 to Item2, Count and Width. The items and the count collapse into
    // one entry with an empty name, which leaves two names instead of five.
    TStringList names;
    spy.EnumValues(QStringLiteral("L"), &names, true);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), String());
    EXPECT_EQ(names.Strings(1), QStringLiteral("Width"));
    EXPECT_TRUE(spy.FolderExists(QStringLiteral("L"), true));

    // The same path now changes form: the folder goes away and the items are joined with CR LF in
    // a value named L directly below Software, with no line break after the last item.
    spy.StorageOptions()->SetStoreStringListAsSingleString(true);
    spy.WriteStringList(QStringLiteral("L"), &three);
    EXPECT_FALSE(spy.FolderExists(QStringLiteral("L"), false));
    EXPECT_EQ(raw(QString(), QStringLiteral("L")), QStringLiteral("x\r\ny\r\nz"));
    TStringList single;
    // Read with the option still on, the single text splits back into three items.
    EXPECT_EQ(spy.ReadStringList(QStringLiteral("L"), &single), 3);
}

TEST_F(KitAppStorage, FloatsAreTenByteBinariesAndOtherKindsRaise)
{
    S.WriteFloat(QStringLiteral("F"), 1.5L);
    const String key = QStringLiteral("Software");
    // Larger than the ten bytes expected, so the returned length shows the real size of the value
    // and not the limit of the buffer.
    char buf[16];
    EXPECT_EQ(ReadRegBinary(HKEY_CURRENT_USER, key, QStringLiteral("F"), 16, buf), 10);
    EXPECT_EQ(S.ReadFloat(QStringLiteral("F"), 0), 1.5L);
    // The comparison is exact. 1e300 and 3.0e-5 have no finite binary form, so a conversion that
    // passed through a narrower type would lose low bits where long double is wider than double.
    for (long double v : {0.0L, -2.25L, 1e300L, 3.0e-5L})
        EXPECT_EQ(BytesToExtended(ExtendedToBytes(v)), v);
    // A value of text kind is not parsed, however much it looks like a number: "2.5" raises a
    // registry error. Once the option is set, the same read gives the default, 7, and not 2.5.
    WriteRegText(HKEY_CURRENT_USER, key, QStringLiteral("G"), QStringLiteral("2.5"));
    EXPECT_THROW(S.ReadFloat(QStringLiteral("G"), 7), ESxRegistryError);
    S.StorageOptions()->SetDefaultIfReadConvertError(true);
    EXPECT_EQ(S.ReadFloat(QStringLiteral("G"), 7), 7);
}

TEST_F(KitAppStorage, RootsWithMacros)
{
    TKitAppRegistryStorage none(nullptr);
    // This macro stands for an empty root, so "Top" lands directly below the current user's key
    // and not below Software.
    none.SetRoot(QStringLiteral("%NONE%"));
    none.WriteInteger(QStringLiteral("Top"), 1);
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, String(), QStringLiteral("Top"), 0), 1);
    TKitAppRegistryStorage old(nullptr);
    // The old default root is made from the company and application names, which are already
    // expanded when Root() is read.
    old.SetUseOldDefaultRoot(true);
    EXPECT_EQ(old.Root(), QStringLiteral("Software\\Acme Films\\Reel"));
    // A missing value needs no back end; a missing key is created on write.
    EXPECT_EQ(S.ReadInteger(QStringLiteral("No\\Such"), 9), 9);
    S.WriteInteger(QStringLiteral("New\\Key\\V"), 3);
    // One write creates both levels, New and New\Key, without a separate step for the folder.
    EXPECT_TRUE(RegKeyPresent(HKEY_CURRENT_USER, QStringLiteral("Software\\New\\Key")));
}

// With the option on, dates are written in the macro engine's formats and
// read back from them; a date written before the option was set (in the
// locale's form) still reads. The engine's own formats ("dd_mm_yyyy")
// round-trip too, their "_" read as the separator they write.
TEST_F(KitAppStorage, DatesFollowTheMacroEnginesFormatsWhenAsked)
{
    // A date is a whole number of days and a time is a fraction of one, so the sum is a single
    // moment. Seconds stay zero because the "hh.nn" format used further down does not store them,
    // and the exact comparison after reading would otherwise fail.
    const TDateTime when = EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 0, 0);
    S.WriteDateTime(QStringLiteral("Dates\\Before"), when);
    // Kept until the end of the test, where the same moment written with the option off again must
    // give exactly this text.
    const String localeText = raw(QStringLiteral("Dates"), QStringLiteral("Before"));
    EXPECT_EQ(localeText, DateTimeToStr(when));

    S.StorageOptions()->SetUseTranslateStringEngineDateTimeFormats(true);
    S.WriteDateTime(QStringLiteral("Dates\\Engine"), when);
    EXPECT_EQ(raw(QStringLiteral("Dates"), QStringLiteral("Engine")), QStringLiteral("05_03_2024 07_08_00"));
    EXPECT_EQ(S.ReadDateTime(QStringLiteral("Dates\\Engine"), 0), when);
    // This text does not fit the engine's formats, so the reader has to fall back to the locale's
    // form instead of returning the default, 0.
    EXPECT_EQ(S.ReadDateTime(QStringLiteral("Dates\\Before"), 0), when);

    TKitTranslateString engine(nullptr);
    // The slash in a format stands for the date separator, so with '-' the stored text is
    // 2024-03-05. The point in "hh.nn" is written as it stands.
    engine.SetDateFormat(QStringLiteral("yyyy/mm/dd"));
    engine.SetDateSeparator(u'-');
    engine.SetTimeFormat(QStringLiteral("hh.nn"));
    S.SetTranslateStringEngine(&engine);
    S.WriteDateTime(QStringLiteral("Dates\\Own"), when);
    EXPECT_EQ(raw(QStringLiteral("Dates"), QStringLiteral("Own")), QStringLiteral("2024-03-05 07.08"));
    EXPECT_EQ(S.ReadDateTime(QStringLiteral("Dates\\Own"), 0), when);
    EXPECT_EQ(S.FormatSettings().ShortDateFormat, QStringLiteral("yyyy/mm/dd"));

    // While updating, the formats are the ones BeginUpdate found.
    S.BeginUpdate();
    // The engine changes at once, but the storage goes on using yyyy/mm/dd until EndUpdate. Values
    // written within one update therefore share one format.
    engine.SetDateFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(S.FormatSettings().ShortDateFormat, QStringLiteral("yyyy/mm/dd"));
    S.EndUpdate();
    EXPECT_EQ(S.FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));

    // The engine stays attached here. The option alone decides whether its formats are used.
    S.StorageOptions()->SetUseTranslateStringEngineDateTimeFormats(false);
    S.WriteDateTime(QStringLiteral("Dates\\Off"), when);
    EXPECT_EQ(raw(QStringLiteral("Dates"), QStringLiteral("Off")), localeText);
    // The engine is a local variable while S belongs to the fixture and outlives it, so S must let
    // go of the pointer before this scope ends.
    S.SetTranslateStringEngine(nullptr);
}

// Parts of a storage's tree handed to other storages.
class KitAppSubStorages : public KitAppStorage {
protected:
    // The base runs first because it redirects the registry. The roots of T and U lie below
    // Software as well, so raw() can look into all three storages.
    void SetUp() override
    {
        KitAppStorage::SetUp();
        S.SetName(QStringLiteral("Main"));
        T.SetName(QStringLiteral("Other"));
        T.SetRoot(QStringLiteral("Software\\Other"));
        U.SetName(QStringLiteral("Deep"));
        U.SetRoot(QStringLiteral("Software\\Deep"));
    }
    // Sets the root before the storage, and either setter can raise: the root when it is a
    // duplicate or lies below an existing one, the storage when it would close a circle. A null
    // storage is allowed and leaves the item unassigned.
    TKitAppSubStorage* add(TKitCustomAppStorage& owner, const char* root, TKitCustomAppStorage* storage)
    {
        auto* item = static_cast<TKitAppSubStorage*>(owner.SubStorages()->Add());
        item->SetRootPath(QString::fromLatin1(root));
        item->SetAppStorage(storage);
        return item;
    }
    // As members of the derived class, T and U are destroyed before S while its collection still
    // refers to them. That works because a storage that goes away takes its items out of the
    // collections holding it.
    TKitAppRegistryStorage T{nullptr};
    TKitAppRegistryStorage U{nullptr};
};

TEST_F(KitAppSubStorages, PathsBelowARootGoToItsStorageTheLongestRootWinning)
{
    // A root above an existing one is taken (not one below it).
    add(S, "\\vorlane\\sub\\deep\\", &U);
    TKitAppSubStorage* sub = add(S, "Vorlane\\Sub", &T);
    // The display name shows the normalised root with a leading backslash, keeps its letter case,
    // and adds the name of the storage.
    EXPECT_EQ(sub->DisplayName(), QStringLiteral("\\Vorlane\\Sub=Other"));
    // Roots match whole path elements and ignore case, so "Deeper" and "Subway" are not caught by
    // "Deep" and "Sub". For VORLANE\sub\X\B the root is cut off and X\B continues below T's own
    // root, Software\Other. A value whose path equals a root is not below it and stays in S. Dots
    // are resolved before matching.
    const struct {
        const char* path;
        const char* key;  // where the value lands, below Software
        const char* name;
    } cases[] = {
        {"Vorlane\\Sub\\A", "Other", "A"},
        {"VORLANE\\sub\\X\\B", "Other\\X", "B"},
        {"Vorlane\\Sub\\Deep\\C", "Deep", "C"},
        {"Vorlane\\Sub\\Deeper\\D", "Other\\Deeper", "D"},
        {"Vorlane\\Subway\\E", "Vorlane\\Subway", "E"},
        {"Vorlane\\Sub", "Vorlane", "Sub"},
        {"Vorlane\\Sub\\x\\..\\.\\F", "Other", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const String path = QString::fromLatin1(c.path);
        TKitCustomAppStorage* target = nullptr;
        String inside;
        // Gives the storage that will hold the value and the path within it. The later check asks
        // that storage directly, so routing and writing have to agree.
        S.ResolveTarget(path, target, inside);
        S.WriteString(path, QStringLiteral("v"));
        EXPECT_EQ(raw(QString::fromLatin1(c.key), QString::fromLatin1(c.name)), QStringLiteral("v"));
        EXPECT_TRUE(S.ValueStored(path));
        EXPECT_EQ(S.ReadString(path, QStringLiteral("none")), QStringLiteral("v"));
        EXPECT_TRUE(inside.startsWith(u'\\'));
        EXPECT_TRUE(target->ValueStored(inside));
        // Deleting takes the same route as writing, and leaves nothing behind that could make a
        // later case pass.
        S.DeleteValue(path);
        EXPECT_FALSE(S.ValueStored(path));
    }
    // Typed values and lists travel the same way; a list is held by the
    // storage of its items.
    S.WriteBoolean(QStringLiteral("Vorlane\\Sub\\B"), true);
    EXPECT_EQ(raw(QStringLiteral("Other"), QStringLiteral("B")), QStringLiteral("TRUE"));
    TStringList lines;
    lines.SetCommaText(QStringLiteral("x,y"));
    // A single value at exactly this path stayed in S above. A list here goes to T, because its
    // items and count lie below the path and so below the root.
    S.WriteStringList(QStringLiteral("Vorlane\\Sub"), &lines);
    EXPECT_EQ(raw(QStringLiteral("Other"), QStringLiteral("Item1")), QStringLiteral("y"));
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software\\Other"), QStringLiteral("Count"), -1), 2);
    EXPECT_TRUE(S.ListStored(QStringLiteral("Vorlane\\Sub")));
    EXPECT_FALSE(RegKeyPresent(HKEY_CURRENT_USER, QStringLiteral("Software\\Vorlane\\Sub")));
}

TEST_F(KitAppSubStorages, AReadOnlySubStorageSkipsWritesAndStillReads)
{
    add(S, "Vorlane\\Sub", &T);
    // Written directly to T while it is still writable, so there is an old value for the refused
    // write and delete to leave alone.
    T.WriteString(QStringLiteral("Kept"), QStringLiteral("old"));
    T.SetReadOnly(true);
    S.WriteString(QStringLiteral("Vorlane\\Sub\\Kept"), QStringLiteral("new"));
    S.DeleteValue(QStringLiteral("Vorlane\\Sub\\Kept"));
    EXPECT_EQ(S.ReadString(QStringLiteral("Vorlane\\Sub\\Kept")), QStringLiteral("old"));
    TStringList lines;
    lines.Add(QStringLiteral("x"));
    // The list would put its items and count into T. The whole write is skipped without an
    // exception, so not even Count appears.
    S.WriteStringList(QStringLiteral("Vorlane\\Sub"), &lines);
    EXPECT_FALSE(T.ValueStored(QStringLiteral("Count")));
    // The owning storage itself still writes.
    S.WriteString(QStringLiteral("Vorlane\\Own"), QStringLiteral("mine"));
    EXPECT_EQ(raw(QStringLiteral("Vorlane"), QStringLiteral("Own")), QStringLiteral("mine"));
}

TEST_F(KitAppSubStorages, RootsAreUniqueAndStoragesNeverCircle)
{
    add(S, "a\\b", &T);
    auto* second = static_cast<TKitAppSubStorage*>(S.SubStorages()->Add());
    // The refused roots are an equal one, one that differs only in case and a trailing backslash,
    // and one that lies below the existing root.
    for (const char* refused : {"a\\b", "A\\B\\", "a\\B\\c"}) {
        try {
            second->SetRootPath(QString::fromLatin1(refused));
            ADD_FAILURE() << refused;
        } catch (const EKitAppStorageError& e) {
            // The message quotes the path after normalising but in the caller's letter case:
            // "A\B\" is reported as 'A\B'.
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a unique root path")
                                       .arg(TKitCustomAppStorage::JoinPaths({QString::fromLatin1(refused)})));
        }
    }
    // A refused root leaves the previous one, here still empty.
    EXPECT_EQ(second->RootPath(), String());
    second->SetRootPath(QStringLiteral("a"));  // above an existing root
    EXPECT_EQ(second->RootPath(), QStringLiteral("a"));

    // S holds T; T holds U.
    add(T, "x", &U);
    EXPECT_TRUE(S.HasSubStorage(&T));
    EXPECT_TRUE(S.HasSubStorage(&U));
    EXPECT_FALSE(T.HasSubStorage(&S));
    // Returns true only for the circular-reference message. Another storage error counts as false,
    // and an exception of a different type escapes and fails the test.
    const auto circular = [](TKitAppSubStorage* item, TKitCustomAppStorage* storage) {
        try {
            item->SetAppStorage(storage);
        } catch (const EKitAppStorageError& e) {
            return e.Message() == QStringLiteral("Circular reference of storages");
        }
        return false;
    };
    EXPECT_TRUE(circular(second, &S));
    EXPECT_TRUE(circular(add(U, "y", nullptr), &S));  // S holds U two levels down
    EXPECT_TRUE(circular(static_cast<TKitAppSubStorage*>(T.SubStorages()->Add()), &T));
    // The refused assignment leaves the item without a storage.
    EXPECT_EQ(second->AppStorage(), nullptr);
}

TEST_F(KitAppSubStorages, UpdatesReachSubStoragesAndAGoneStorageLeavesTheCollections)
{
    // Held by a pointer so that it can be destroyed in the middle of the test, while S and T still
    // refer to it.
    auto gone = std::make_unique<TKitAppRegistryStorage>(nullptr);
    add(S, "a", &T);
    add(S, "b", gone.get());
    add(T, "c", gone.get());
    // The storage "gone" is reachable twice, directly as b and through T as c. The begins and ends
    // it receives must balance, or it would still be updating after EndUpdate.
    S.BeginUpdate();
    EXPECT_TRUE(T.IsUpdating());
    EXPECT_TRUE(gone->IsUpdating());
    S.EndUpdate();
    EXPECT_FALSE(T.IsUpdating());
    EXPECT_FALSE(gone->IsUpdating());

    gone.reset();
    // The items themselves are removed from both collections, not just emptied, so the path b no
    // longer leads away from S.
    ASSERT_EQ(S.SubStorages()->Count(), 1);
    EXPECT_EQ(S.SubStorages()->Items(0)->AppStorage(), &T);
    EXPECT_EQ(T.SubStorages()->Count(), 0);
    S.WriteInteger(QStringLiteral("b\\V"), 4);  // back in the owning storage
    EXPECT_EQ(ReadRegIntegerOr(HKEY_CURRENT_USER, QStringLiteral("Software\\b"), QStringLiteral("V"), -1), 4);

    // The registry storage publishes its sub-storages.
    const TPropInfo* published = GetPropInfo(&S, QStringLiteral("SubStorages"));
    ASSERT_NE(published, nullptr);
    EXPECT_TRUE(published->IsCollection);
}

namespace {
// The smallest object that can be stored: one published property of type Variant. The storage
// finds it through the class information and keeps it under the name "Value".
class Holder : public TPersistent {
public:
    String ClassName() const override { return QStringLiteral("THolder"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid for every caller.
        static const TClassInfo info =
            TClassInfoBuilder<Holder>("THolder")
                .Var("Value", [](const Holder& h) { return h.Value; }, [](Holder& h, const Variant& v) { h.Value = v; })
                .Build();
        return info;
    }
    Variant Value;
};
}  // namespace

TEST_F(KitAppStorage, VariantsKeepTheirKindThroughTheStorage)
{
    // The kind read back may differ from the kind written while the value stays equal: 300 returns
    // as varSmallint. The text "Hex:00" looks like an encoded value itself, but it is encoded in
    // turn when written and so comes back as plain text.
    const struct {
        Variant value;
        TVarType readType;
    } cases[] = {
        {Variant(), varEmpty},
        {Null(), varNull},
        {Variant(300), varSmallint},  // integers take the smallest kind that holds them
        {Variant(true), varBoolean},
        {Variant(QStringLiteral("Hex:00")), varOleStr},
        {Variant(2.5), varDouble},
        {VarArrayOf({Variant(1), Null()}), varVariant | varArray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VarTypeAsText(c.value.VType()).toStdString());
        Holder source, read;
        source.Value = c.value;
        // A value no case uses, so a property that the read left untouched cannot pass, not even
        // for the empty variant.
        read.Value = Variant(QStringLiteral("before"));
        S.WritePersistent(QStringLiteral("V"), &source);
        EXPECT_TRUE(raw(QStringLiteral("V"), QStringLiteral("Value")).startsWith(QStringLiteral("Hex:")));
        S.ReadPersistent(QStringLiteral("V"), &read);
        EXPECT_EQ(read.Value.VType(), c.readType);
        EXPECT_EQ(VarCompare(read.Value, c.value), 0);
    }

    // A plain text, as written by hand, is a string; a damaged form is a
    // conversion error, or the current value when the options say so.
    Holder h;
    // Without the "Hex:" prefix the text is taken literally, so "12" becomes a string and not the
    // number 12.
    WriteRegText(HKEY_CURRENT_USER, QStringLiteral("Software\\V"), QStringLiteral("Value"), QStringLiteral("12"));
    S.ReadPersistent(QStringLiteral("V"), &h);
    EXPECT_EQ(h.Value.VType(), varUString);
    EXPECT_EQ(VarToStr(h.Value), QStringLiteral("12"));
    // "Hex:0" is half a byte and "Hex:zz" has no hex digits. The others are valid hex and are
    // refused only when the bytes are decoded.
    for (const char* damaged : {"Hex:0", "Hex:zz", "Hex:63", "Hex:0205FF", "Hex:01047FFFFFFF"}) {
        WriteRegText(HKEY_CURRENT_USER, QStringLiteral("Software\\V"), QStringLiteral("Value"),
                     QString::fromLatin1(damaged));
        // Has to be reset in each round, since the round before ended with the option on.
        S.StorageOptions()->SetDefaultIfReadConvertError(false);
        EXPECT_THROW(S.ReadPersistent(QStringLiteral("V"), &h), EConvertError) << damaged;
        S.StorageOptions()->SetDefaultIfReadConvertError(true);
        S.ReadPersistent(QStringLiteral("V"), &h);
        // The value is still the "12" from the plain text: neither the failed read nor the one
        // with the option on changed it.
        EXPECT_EQ(VarToStr(h.Value), QStringLiteral("12")) << damaged;
    }
}

TEST_F(KitAppStorage, MutatedVariantTextsAreReadOrRefusedAsConversionErrors)
{
    Holder source;
    // Combines a number too large for 16 bits, a text and a nested array, so that the mutations
    // reach several branches of the decoder.
    source.Value = VarArrayOf({Variant(70000), Variant(QStringLiteral("ab")), VarArrayOf({Variant(false)})});
    S.WritePersistent(QStringLiteral("V"), &source);
    // Cuts off the four characters of "Hex:" and turns the digits into bytes. Mutating bytes and
    // not text keeps the hex valid, so refusals come from decoding the content.
    const QByteArray seed = raw(QStringLiteral("V"), QStringLiteral("Value")).mid(4).toLatin1();
    int accepted = 0;
    vorlane::test::ForEachMutation({QByteArray::fromHex(seed)}, 82, 2000, [&](const QByteArray& bytes) {
        WriteRegText(HKEY_CURRENT_USER, QStringLiteral("Software\\V"), QStringLiteral("Value"),
                     QStringLiteral("Hex:") + QString::fromLatin1(bytes.toHex()));
        Holder h;
        // Only conversion errors are expected. Any other exception leaves the loop and fails the
        // test.
        try {
            S.ReadPersistent(QStringLiteral("V"), &h);
            ++accepted;
        } catch (const EConvertError&) {
        }
    });
    // Without this the test would also pass if every mutation were refused.
    EXPECT_GT(accepted, 0);
}

TEST(KitTranslateString, MacrosTable)
{
    TKitTranslateString t(nullptr);
    // An unknown name loses its percent signs but stays as text, and the result does not count as
    // changed. Names are trimmed and matched without regard to case. A known macro with an empty
    // value does count as changed, as %FORMNAME% shows.
    const struct {
        const char* in;
        const char* out;
        bool changed;
    } cases[] = {
        {"Software\\%COMPANY_NAME%\\%APPL_NAME%", "Software\\Acme Films\\Reel", true},
        {"plain", "plain", false},
        {"a%FOO%b", "aFOOb", false},
        {"%", "", false},
        {"a%rest", "arest", false},
        {"% fileversion %", "2.0.0.7", true},
        {"%FORMNAME%", "", true},
    };
    for (const auto& c : cases) {
        bool changed = false;
        EXPECT_EQ(t.TranslateString(QString::fromLatin1(c.in), changed), QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(changed, c.changed) << c.in;
    }
    bool changed = false;
    EXPECT_EQ(t.TranslateString(QStringLiteral("%date%"), changed).size(), 10);
    t.SetTimeFormat(QStringLiteral("hh:nn"));
    EXPECT_EQ(t.TimeSeparator(), QChar(u'h'));
}

}  // namespace
