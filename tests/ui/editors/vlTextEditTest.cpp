// The text editor: display text of its properties, number text with
// thousand separators, bounds, lookup data and the drawing of text cells.
#include "ui/editors/vlTextEdit.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Counts change notifications and samples FormatChanging during the call, because the flag is down
// again once the notifying call has ended. With Throw set it raises only after recording, so a
// test can still read what was seen.
struct ChangeRecorder {
    int Changes = 0;
    bool ChangingSeen = false;
    bool Throw = false;
    void Changed(TObject* Sender)
    {
        ++Changes;
        // The cast is unchecked, so Changed may be attached only to events whose sender is a text
        // properties object.
        ChangingSeen = static_cast<TvlCustomTextEditProperties*>(Sender)->FormatChanging();
        if (Throw)
            throw Exception(QStringLiteral("refused"));
    }
};

// Restores the process's format settings after a test changes them.
struct SettingsGuard {
    // The settings are copied when the guard is constructed, so it must be declared before the
    // first change. The destructor puts them back even when an assertion leaves the test early.
    TFormatSettings Saved = FormatSettings;
    ~SettingsGuard() { FormatSettings = Saved; }
};

// Listener counts are compared with the count at the start, because the controller is reached
// through a global function and may already have listeners from elsewhere.
TEST(TextEditProperties, HearFormatChangesWhileTheyLive)
{
    const TFormatSettings saved = FormatSettings;
    TvlFormatController* controller = vlFormatController();
    const int before = controller->ListenerCount();
    ChangeRecorder recorder;
    {
        auto properties = std::make_unique<TvlTextEditProperties>(nullptr);
        // The second object stays alive when the first is freed, which shows that destroying one
        // takes away just its own registration: the count goes from two above the start to one.
        const TvlTextEditProperties other(nullptr);
        EXPECT_EQ(controller->ListenerCount(), before + 2);
        properties->OnPropertiesChanged = TNotifyEvent(&recorder, &ChangeRecorder::Changed);
        // Changing the settings alone notifies nobody here; the TranslationChanged call makes the
        // controller tell its listeners.
        FormatSettings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
        controller->TranslationChanged();
        EXPECT_EQ(recorder.Changes, 1);
        EXPECT_TRUE(recorder.ChangingSeen);
        EXPECT_FALSE(properties->FormatChanging());
        // The mask follows the new date format: yyyy, MM and dd become 9999, 99 and 99, with the
        // dashes between them escaped.
        EXPECT_EQ(controller->DateStandardMask(), QStringLiteral("!9999\\-99\\-99;1; "));
        properties.reset();
        EXPECT_EQ(controller->ListenerCount(), before + 1);
        controller->TranslationChanged();  // the freed properties hear nothing
        EXPECT_EQ(recorder.Changes, 1);
    }
    EXPECT_EQ(controller->ListenerCount(), before);
    FormatSettings = saved;
    // Refreshing comes after the restore, so that the controller works from the old settings again
    // and not from the format this test used.
    controller->RefreshFormats();
}

// The handler throws in the middle of FormatChanged. The exception must reach the caller, and the
// flag must still be lowered on the way out.
TEST(TextEditProperties, TheChangingFlagSurvivesAnException)
{
    ChangeRecorder recorder;
    recorder.Throw = true;
    TvlTextEditProperties properties(nullptr);
    properties.OnPropertiesChanged = TNotifyEvent(&recorder, &ChangeRecorder::Changed);
    EXPECT_THROW(properties.FormatChanged(), Exception);
    EXPECT_TRUE(recorder.ChangingSeen);
    EXPECT_FALSE(properties.FormatChanging());
}

// A numeric editor's settings, as the spin and currency editors make them.
class NumericProperties : public TvlCustomTextEditProperties {
public:
    using TvlCustomTextEditProperties::TvlCustomTextEditProperties;
    bool IsEditValueNumeric() const override { return true; }
    // Ignores its argument, so separators depend only on the switch that a case sets.
    bool ThousandSeparatorsWhileEditing(bool) const override { return Separators; }
    bool Separators = false;
};

// Describes a currency field. Its edit format starts empty and can be changed between calls, which
// lets a test compare the field's format with the editor's own.
class CurrencyProvider : public TvlCustomEditDefaultValuesProvider {
public:
    CurrencyProvider() : TvlCustomEditDefaultValuesProvider(nullptr) {}
    bool IsCurrency() const override { return true; }
    String ProvidedEditFormat() const override { return EditFormat; }
    String EditFormat;
};

// Each value takes the two steps to its shown text, PrepareDisplayValue and then
// DisplayValueToDisplayText. Unfocused cases must also give the same text through GetDisplayText.
TEST(TextEditProperties, DisplayTextOfValues)
{
    const SettingsGuard guard;
    // Fixed separators keep the expected texts independent of the machine's locale.
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.ThousandSeparator = u',';
    FormatSettings.CurrencyDecimals = 2;
    struct Case {
        const char* Name;
        // May be empty, which the loop checks before calling it. It takes the numeric properties
        // even in cases that are not numeric; there the settings are passed on by Assign.
        std::function<void(NumericProperties&)> Setup;
        bool Numeric;
        Variant Value;
        bool Focused;
        const char* Expected;
    };
    // In the "fifteen digits" case 0.1 + 0.2 is 0.30000000000000004 as a double, and rounding to
    // fifteen significant digits gives 0.3. The pairs with the same format but different focus
    // show which formats hold while editing.
    const std::vector<Case> cases = {
        {"text", nullptr, false, Variant("abc"), false, "abc"},
        {"int64", nullptr, false, Variant(123456789012LL), false, "123456789012"},
        {"null", nullptr, false, Null(), false, ""},
        {"double", nullptr, false, Variant(2.5), true, "2.5"},
        {"numeric null", nullptr, true, Null(), true, ""},
        {"display format unfocused", [](NumericProperties& p) { p.SetDisplayFormat(QStringLiteral("0.00")); }, true,
         Variant(1234.5), false, "1234.50"},
        {"display format not used focused", [](NumericProperties& p) { p.SetDisplayFormat(QStringLiteral("0.00")); },
         true, Variant(1234.5), true, "1234.5"},
        {"display format used focused",
         [](NumericProperties& p) {
             // Both calls are needed: in the case above, the display format alone leaves the
             // focused text at 1234.5, and with the switch it becomes 1234.50.
             p.SetDisplayFormat(QStringLiteral("0.00"));
             p.SetUseDisplayFormatWhenEditing(true);
         },
         true, Variant(1234.5), true, "1234.50"},
        {"edit format focused", [](NumericProperties& p) { p.SetEditFormat(QStringLiteral("#,##0.0")); }, true,
         Variant(1234.5), true, "1,234.5"},
        {"number text from a string", nullptr, true, Variant("1234.5"), true, "1234.5"},
        {"separators while editing", [](NumericProperties& p) { p.Separators = true; }, true, Variant(1234567.25),
         true, "1,234,567.25"},
        {"fifteen digits", nullptr, true, Variant(0.1 + 0.2), true, "0.3"},
        {"upper case", [](NumericProperties& p) { p.SetCharCase(ecUpperCase); }, false, Variant("MiXed"), false,
         "MIXED"},
        {"lower case", [](NumericProperties& p) { p.SetCharCase(ecLowerCase); }, false, Variant("MiXed"), false,
         "mixed"},
        {"password", [](NumericProperties& p) { p.SetEchoMode(eemPassword); }, false, Variant("hello"), false,
         "*****"},
        {"password char",
         [](NumericProperties& p) {
             // All three settings are combined, so the mask must replace the letters whatever
             // their case: "abc" gives "###".
             p.SetEchoMode(eemPassword);
             p.SetPasswordChar(u'#');
             p.SetCharCase(ecUpperCase);
         },
         false, Variant("abc"), false, "###"},
    };
    for (const Case& c : cases) {
        // New objects for every case keep the settings of one from reaching the next.
        NumericProperties numeric(nullptr);
        TvlTextEditProperties text(nullptr);
        if (c.Setup)
            c.Setup(numeric);
        // A case that is not numeric needs properties without the numeric override, so its
        // settings are copied to the plain object.
        if (!c.Numeric)
            text.Assign(&numeric);
        // The cast gives both branches a common base type, so p refers to one of the two objects
        // and copies neither.
        const TvlCustomTextEditProperties& p = c.Numeric ? static_cast<const TvlCustomTextEditProperties&>(numeric)
                                                         : text;
        Variant display;
        p.PrepareDisplayValue(c.Value, display, c.Focused);
        String shown = VarToStr(display);
        p.DisplayValueToDisplayText(shown);
        EXPECT_EQ(shown, QString::fromUtf8(c.Expected)) << c.Name;
        // GetDisplayText takes no focus argument, so it is compared only where the case is
        // unfocused.
        if (!c.Focused) {
            EXPECT_EQ(p.GetDisplayText(c.Value), QString::fromUtf8(c.Expected)) << c.Name;
        }
    }
}

// Goes through the sources of the editing text in rising order of precedence: the currency
// decimals, the provider's edit format, then the edit format of the properties themselves.
TEST(TextEditProperties, CurrencyTextWhileEditingAndValuesThatAreNoNumbers)
{
    const SettingsGuard guard;
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.CurrencyDecimals = 2;
    // Declared before the properties that point to it, so it is destroyed after them.
    CurrencyProvider provider;
    NumericProperties p(nullptr);
    p.SetDefaultValuesProvider(&provider);
    Variant display;
    // Two currency decimals turn 1234.5 into 1234.50 while editing. The unfocused call below
    // leaves 1234.5 as it is.
    p.PrepareDisplayValue(Variant(1234.5), display, true);
    EXPECT_EQ(VarToStr(display), QStringLiteral("1234.50"));
    p.PrepareDisplayValue(Variant(1234.5), display, false);
    EXPECT_EQ(VarToStr(display), QStringLiteral("1234.5"));
    // The field's edit format wins over the currency text while editing,
    // and not over an edit format of the editor's own.
    provider.EditFormat = QStringLiteral("0.000");
    p.PrepareDisplayValue(Variant(1234.5), display, true);
    EXPECT_EQ(VarToStr(display), QStringLiteral("1234.500"));
    // The format of the properties gives one decimal, 1234.5, although the provider still asks for
    // three.
    p.SetEditFormat(QStringLiteral("0.0"));
    p.PrepareDisplayValue(Variant(1234.5), display, true);
    EXPECT_EQ(VarToStr(display), QStringLiteral("1234.5"));
    p.SetDefaultValuesProvider(nullptr);
    // A try block is used because the message is checked as well as the type. If nothing is
    // thrown, FAIL ends the test.
    try {
        p.PrepareDisplayValue(VarFromDateTime(EncodeDate(2020, 1, 2)), display, true);
        FAIL() << "a date is no number";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not convert to numeric value"));
    }
}

TEST(TextEditProperties, ThousandSeparators)
{
    const SettingsGuard guard;
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.ThousandSeparator = u',';
    // Only the digits before the decimal point are grouped, and the sign does not count as one:
    // -123456 becomes -123,456. Spaces, decimals and exponent stay. Separators already there are
    // regrouped, so 1,23,4567.5 becomes 1,234,567.5.
    const std::pair<const char*, const char*> cases[] = {
        {"123", "123"},
        {"1234", "1,234"},
        {"-123456", "-123,456"},
        {"-1234567", "-1,234,567"},
        {"  12345.678E+10  ", "  12,345.678E+10  "},
        {"1,23,4567.5", "1,234,567.5"},
        {"", ""},
        {"-", "-"},
    };
    for (const auto& [text, expected] : cases) {
        String s = QString::fromLatin1(text);
        AddThousandSeparators(s);
        EXPECT_EQ(s, QString::fromLatin1(expected)) << text;
    }
    // A locale whose thousand separator is the decimal point leaves numbers
    // as they are instead of turning 1234.5 into 12.345.
    FormatSettings.ThousandSeparator = u'.';
    String s = QStringLiteral("1234.5");
    AddThousandSeparators(s);
    EXPECT_EQ(s, QStringLiteral("1234.5"));
    // Removing has to hold back in the same way: taking out the point as a separator would turn
    // 1234.5 into 12345.
    RemoveThousandSeparators(s);
    EXPECT_EQ(s, QStringLiteral("1234.5"));
}

TEST(TextEditProperties, ValueBounds)
{
    // The first four fields are the input. The rest say which bounds should count as defined and
    // whether 5 and 1000 should be refused.
    struct Case {
        bool MinAssigned;
        double Min;
        bool MaxAssigned;
        double Max;
        bool MinDefined;
        bool MaxDefined;
        bool FiveOut;
        bool ThousandOut;
    };
    // A minimum of 10 alone refuses 5 and lets 1000 pass; a maximum of 100 alone does the reverse.
    // Equal bounds (100 and 100) or crossed ones (100 and 10) count as no bounds at all, so both
    // values pass.
    const Case cases[] = {
        {true, 10, false, 0, true, false, true, false},
        {false, 0, true, 100, false, true, false, true},
        {false, 0, false, 0, false, false, false, false},
        {true, 1, true, 100, true, true, false, true},
        {true, 100, true, 100, false, false, false, false},
        {true, 100, true, 10, false, false, false, false},
    };
    for (const Case& c : cases) {
        NumericProperties p(nullptr);
        // A bound is set only if the case assigns it. Setting the unused 0 of the first row as a
        // maximum would make it an assigned value, which is not what that row describes.
        if (c.MinAssigned)
            p.SetMinValue(c.Min);
        if (c.MaxAssigned)
            p.SetMaxValue(c.Max);
        // The argument picks the bound: false asks for the minimum, true for the maximum.
        EXPECT_EQ(p.IsValueBoundDefined(false), c.MinDefined) << c.Min << " " << c.Max;
        EXPECT_EQ(p.IsValueBoundDefined(true), c.MaxDefined) << c.Min << " " << c.Max;
        for (const auto& [value, out] : {std::pair{5.0, c.FiveOut}, std::pair{1000.0, c.ThousandOut}}) {
            // The value goes in as text, as it would come from the edit, and validation has to
            // convert it before comparing.
            Variant display(String::number(value));
            String error;
            bool failed = false;
            p.ValidateDisplayValue(display, error, failed, nullptr);
            EXPECT_EQ(failed, out) << value << " in " << c.Min << ".." << c.Max;
            if (out) {
                EXPECT_EQ(error, QStringLiteral("Value out of bounds"));
            }
        }
    }
}

TEST(TextEditProperties, LengthFormatsAndTheirAssignedFlags)
{
    TvlTextEditProperties p(nullptr);
    ChangeRecorder recorder;
    p.OnPropertiesChanged = TNotifyEvent(&recorder, &ChangeRecorder::Changed);
    EXPECT_FALSE(p.AssignedValues()->MaxLength());
    // A negative length is cut to 0, yet it still raises the assigned flag and reports one change.
    p.SetMaxLength(-5);
    EXPECT_EQ(p.MaxLength(), 0);
    EXPECT_TRUE(p.AssignedValues()->MaxLength());
    EXPECT_EQ(recorder.Changes, 1);
    p.SetMaxLength(0);  // assigned and equal: nothing
    EXPECT_EQ(recorder.Changes, 1);
    // A display format assigned as empty is kept through the stream only by
    // its flag.
    EXPECT_FALSE(p.AssignedValues()->IsDisplayFormatStored());
    // The flag is set without giving a format, which is how an assigned but empty format is told
    // from one that was never assigned.
    p.ReadIsDisplayFormatAssigned(true);
    EXPECT_TRUE(p.AssignedValues()->DisplayFormat());
    const TPropInfo* pseudo = TvlTextEditProperties::StaticClassInfo().FindProp(QStringLiteral("IsDisplayFormatAssigned"));
    // Stops the test here if the property is not registered, because the next line dereferences
    // the pointer.
    ASSERT_NE(pseudo, nullptr);
    EXPECT_FALSE(pseudo->StoredFn(&p));
    // ViewStyle is the buttons layout with HideCursor.
    p.SetViewStyle(vsButtonsOnly);
    EXPECT_EQ(p.ButtonsLayout(), eblButtonsOnly);
    EXPECT_TRUE(p.HideCursor());
    p.SetViewStyle(vsNormal);
    EXPECT_EQ(p.ViewStyle(), vsNormal);
    EXPECT_EQ(p.GetEditingStyle(), esEdit);
    // Hiding the cursor also changes the editing style, from esEdit in the normal view to
    // esNoEdit.
    p.SetViewStyle(vsHideCursor);
    EXPECT_EQ(p.GetEditingStyle(), esNoEdit);
    // Requires every bit of the mask to be present and leaves the other bits open.
    EXPECT_EQ(p.GetSupportedOperations() & 0x15Eu, 0x15Eu);
}

// The target starts with a format and an item of its own, so the test shows that Assign replaces
// existing state and does not merge into it.
TEST(TextEditProperties, AssignCopiesItemsBeforeSortingAndOnlyAssignedValues)
{
    TvlTextEditProperties source(nullptr);
    // Added out of order on purpose: the list read back from the target must be sorted.
    for (const char* s : {"pear", "apple", "fig"})
        source.LookupItems()->Add(QString::fromLatin1(s));
    source.SetLookupItemsSorted(true);
    source.SetMaxLength(7);
    source.SetCharCase(ecUpperCase);
    source.SetEchoMode(eemPassword);
    TvlTextEditProperties target(nullptr);
    // The source has no display format, so after Assign this one must be gone along with its
    // assigned flag.
    target.SetDisplayFormat(QStringLiteral("0.0"));
    target.LookupItems()->Add(QStringLiteral("old"));
    target.Assign(&source);
    EXPECT_EQ(target.LookupItems()->CommaText(), QStringLiteral("apple,fig,pear"));
    EXPECT_TRUE(target.LookupItemsSorted());
    EXPECT_EQ(target.MaxLength(), 7);
    EXPECT_TRUE(target.AssignedValues()->MaxLength());
    EXPECT_FALSE(target.AssignedValues()->DisplayFormat());  // unassigned in the source
    EXPECT_EQ(target.DisplayFormat(), String());
    EXPECT_EQ(target.CharCase(), ecUpperCase);
    EXPECT_EQ(target.EchoMode(), eemPassword);
}

// ---- lookup data

class ListProperties : public TvlTextEditProperties {
public:
    using TvlTextEditProperties::TvlTextEditProperties;
    // Returns a plain field, so a test can switch the style between calls on one object.
    TvlEditEditingStyle GetEditingStyle() const override { return Style; }
    int GetDropDownPageRowCount() const override { return Page; }
    TvlEditEditingStyle Style = esEditList;
    int Page = 8;
};

// The smallest owner the lookup data can work with: it supplies properties and edit text, keeps
// the changing flag where a test can read it, and counts selections.
struct FakeEditor : IvlTextEditLookupDataOwner {
    ListProperties Properties{nullptr};
    String Text;
    bool Changing = false;
    int Selected = 0;
    const TvlCustomTextEditProperties* LookupProperties() const override { return &Properties; }
    String LookupEditText() const override { return Text; }
    bool IsInsideDoEditing() const override { return false; }
    // Editing is allowed on each call, so no test with this owner meets a refusal.
    bool LookupDoEditing() override { return true; }
    void SetLookupChanging(bool Value) override { Changing = Value; }
    bool LookupChanging() const override { return Changing; }
    // Not part of the owner interface. It counts only when a test attaches it to OnSelectItem.
    void SelectItem(TObject*) { ++Selected; }
};

TEST(TextEditProperties, OnlyLookupItemsAreValidInTheListStyles)
{
    ListProperties p(nullptr);
    p.LookupItems()->Add(QStringLiteral("Apple"));
    p.LookupItems()->Add(QStringLiteral("Banana"));
    p.SetCharCase(ecUpperCase);
    struct Case {
        TvlEditEditingStyle Style;
        const char* Text;
        bool Valid;
        const char* After;
    };
    // The list styles match items without regard to case and accept an empty text. A valid text is
    // rewritten in the character case of the properties, so "apple" becomes "APPLE", while a
    // refused "cherry" stays as typed. The other two styles accept any of these texts.
    const Case cases[] = {
        {esEditList, "apple", true, "APPLE"}, {esFixedList, "BANANA", true, "BANANA"},
        {esEditList, "cherry", false, "cherry"}, {esFixedList, "", true, ""},
        {esEdit, "cherry", true, "CHERRY"},     {esNoEdit, "cherry", true, "CHERRY"},
    };
    for (const Case& c : cases) {
        p.Style = c.Style;
        // Made anew for every case, because the check may rewrite the value it is given.
        Variant value(c.Text);
        EXPECT_EQ(p.IsDisplayValueValid(value, true), c.Valid) << c.Text << " in style " << int(c.Style);
        EXPECT_EQ(VarToStr(value), QString::fromLatin1(c.After)) << c.Text;
    }
    Variant number(5);
    EXPECT_TRUE(p.IsEditValueValid(number, true));  // only texts are checked
    EXPECT_TRUE(p.CompareDisplayValues(Variant("apple"), Variant("APPLE")));  // both show upper case
}

TEST(TextEditLookupData, GoMovesThroughTwentyItems)
{
    // Start and Expected are item indexes from 0 to 19, with -1 for no current item.
    struct Case {
        TvlEditLookupDirection Direction;
        bool Cycle;
        int Start;
        int Page;
        int Expected;
    };
    // A page of 8 moves by 7 rows: 10 goes to 17 or 3, and 15 stops at 19. Paging down from -1
    // counts from row 0 and reaches 7. Wrapping happens only when the move starts at the end or
    // from nothing, so cycling from 19 gives 0. Without cycling, moving up from -1 stays there.
    const Case cases[] = {
        {egdFirst, false, 10, 8, 0},      {egdLast, false, 10, 8, 19},      {egdLast, false, -1, 8, 19},
        {egdNext, false, -1, 8, 0},       {egdNext, false, 0, 8, 1},        {egdNext, false, 19, 8, 19},
        {egdNext, true, 19, 8, 0},        {egdPrior, false, 10, 8, 9},      {egdPrior, false, 0, 8, 0},
        {egdPrior, true, 0, 8, 19},       {egdPrior, false, -1, 8, -1},     {egdPrior, true, -1, 8, 19},
        {egdPageUp, false, -1, 8, -1},    {egdPageUp, true, -1, 8, 19},     {egdPageUp, false, 3, 8, 0},
        {egdPageUp, false, 10, 8, 3},     {egdPageUp, false, 0, 8, 0},      {egdPageUp, true, 0, 8, 19},
        {egdPageDown, false, -1, 8, 7},   {egdPageDown, false, 0, 8, 7},    {egdPageDown, false, 10, 8, 17},
        {egdPageDown, false, 15, 8, 19},  {egdPageDown, false, 19, 8, 19},  {egdPageDown, true, 19, 8, 0},
        // A one-row page still moves.
        {egdPageDown, false, 10, 1, 11},  {egdPageUp, false, 10, 1, 9},     {egdPageDown, false, -1, 1, 1},
    };
    for (const Case& c : cases) {
        FakeEditor editor;
        // Two digits padded with zeros give item00 to item19, twenty different texts.
        for (int i = 0; i < 20; ++i)
            editor.Properties.LookupItems()->Add(QStringLiteral("item%1").arg(i, 2, 10, QChar(u'0')));
        editor.Properties.Page = c.Page;
        TvlCustomTextEditLookupData data(&editor);
        data.OnSelectItem = TNotifyEvent(&editor, &FakeEditor::SelectItem);
        data.SetCurrentKey(Variant(c.Start));
        data.Go(c.Direction, c.Cycle);
        // The key of an item is its index, so CurrentKey and ItemIndex must agree.
        EXPECT_EQ(data.CurrentKey(), c.Expected)
            << "direction " << c.Direction << " cycle " << c.Cycle << " from " << c.Start << " page " << c.Page;
        EXPECT_EQ(data.ItemIndex(), c.Expected);
    }
    // With no items, asking for the last one must leave the key at -1.
    FakeEditor empty;
    TvlCustomTextEditLookupData data(&empty);
    data.Go(egdLast, false);
    EXPECT_EQ(data.CurrentKey(), -1);
}

// Locate works on its arguments in place: text comes back as the matched part, tail as the rest of
// the item. The last argument chooses between searching from the start and going on after the
// current item.
TEST(TextEditLookupData, LocateCompletesFromThePrefixWithoutWrapping)
{
    FakeEditor editor;
    for (const char* s : {"Apple", "apricot", "Banana"})
        editor.Properties.LookupItems()->Add(QString::fromLatin1(s));
    TvlCustomTextEditLookupData data(&editor);
    String text = QStringLiteral("ap");
    String tail;
    ASSERT_TRUE(data.Locate(text, tail, false));
    EXPECT_EQ(text, QStringLiteral("Ap"));  // the item's spelling outside the plain style
    EXPECT_EQ(tail, QStringLiteral("ple"));
    EXPECT_EQ(data.CurrentKey(), 0);
    // Set again because the first call rewrote it to the item's spelling, "Ap".
    text = QStringLiteral("ap");
    // Going on from item 0, the search passes "Apple" and finds "apricot" at index 1, which leaves
    // "ricot" as the tail.
    ASSERT_TRUE(data.Locate(text, tail, true));
    EXPECT_EQ(text, QStringLiteral("ap"));
    EXPECT_EQ(tail, QStringLiteral("ricot"));
    EXPECT_EQ(data.CurrentKey(), 1);
    text = QStringLiteral("ap");
    // Nothing after index 1 starts with "ap", and the search does not return to "Apple" at the
    // top.
    EXPECT_FALSE(data.Locate(text, tail, true));
    EXPECT_EQ(data.CurrentKey(), 1);  // edit list: a failed prefix keeps the key
    // An empty text clears the key even in the edit-list style, where a prefix that fails keeps
    // it.
    text = QString();
    EXPECT_FALSE(data.Locate(text, tail, false));
    EXPECT_EQ(data.CurrentKey(), -1);
    // The plain style keeps the typed spelling and clears the key on failure.
    editor.Properties.Style = esEdit;
    // The match ignores case, so "BAN" finds "Banana". The tail still comes from the item and is
    // "ana".
    text = QStringLiteral("BAN");
    ASSERT_TRUE(data.Locate(text, tail, false));
    EXPECT_EQ(text, QStringLiteral("BAN"));
    EXPECT_EQ(tail, QStringLiteral("ana"));
    text = QStringLiteral("cherry");
    EXPECT_FALSE(data.Locate(text, tail, false));
    EXPECT_EQ(data.CurrentKey(), -1);
}

TEST(TextEditLookupData, TextChangedWithNothingCurrentSearchesTheWholeText)
{
    FakeEditor editor;
    for (const char* s : {"Apple", "apricot"})
        editor.Properties.LookupItems()->Add(QString::fromLatin1(s));
    // With exact matching, a text selects an item only if it is the whole item: "APRICOT" does,
    // apart from its case, and the prefix "apri" does not.
    editor.Properties.SetExactLookupMatch(true);
    TvlCustomTextEditLookupData data(&editor);
    ASSERT_EQ(data.ItemIndex(), -1);
    editor.Text = QStringLiteral("APRICOT");
    data.TextChanged();
    EXPECT_EQ(data.CurrentKey(), 1);
    editor.Text = QStringLiteral("apri");
    data.TextChanged();
    EXPECT_EQ(data.CurrentKey(), -1);
    EXPECT_EQ(data.GetKeyDisplayText(Variant(1)), QStringLiteral("apricot"));
    // There are two items, so 2 is the first index past the end. Keys outside the list give an
    // empty text.
    EXPECT_EQ(data.GetKeyDisplayText(Variant(2)), String());
    EXPECT_EQ(data.GetKeyDisplayText(Variant(-1)), String());
}

TEST(TextEditLookupData, SelectItemFiresOnAChangeOrADifferingText)
{
    FakeEditor editor;
    for (const char* s : {"one", "two"})
        editor.Properties.LookupItems()->Add(QString::fromLatin1(s));
    TvlCustomTextEditLookupData data(&editor);
    data.OnSelectItem = TNotifyEvent(&editor, &FakeEditor::SelectItem);
    data.SetCurrentKey(Variant(1));
    EXPECT_EQ(editor.Selected, 1);
    EXPECT_FALSE(editor.Changing);  // raised only during the call
    // Now the key and the edit text both agree with the item, so setting the key again fires
    // nothing.
    editor.Text = QStringLiteral("two");
    data.SetCurrentKey(Variant(1));
    EXPECT_EQ(editor.Selected, 1);
    // The text is compared with regard to case here, so "TWO" against the item "two" is a
    // difference and fires the event again.
    editor.Text = QStringLiteral("TWO");
    data.SetCurrentKey(Variant(1));
    EXPECT_EQ(editor.Selected, 2);
    editor.Text = QStringLiteral("two");
    data.SetCurrentKey(Variant(5));  // out of range: ignored
    EXPECT_EQ(data.CurrentKey(), 1);
    EXPECT_EQ(editor.Selected, 2);
    // Choosing the current item again still counts.
    data.SelectHighlightedItem();
    EXPECT_EQ(editor.Selected, 3);
}

// ---- drawing

struct Surface {
    explicit Surface(int W, int H) : Image(W, H, QImage::Format_RGB32), DC(&Image)
    {
        // None of the drawing uses magenta, so a pixel that still has it was never painted.
        Image.fill(Qt::magenta);
        Canvas.SetHandle(&DC);
        Font.SetName(QStringLiteral("DejaVu Sans"));
        Font.SetHeight(-11);
        // Must be pure black, because Ink counts that exact colour only. Grey pixels at smoothed
        // letter edges are left out.
        Font.SetColor(clBlack);
    }
    // Takes the device context away from the canvas before either of them is destroyed.
    ~Surface() { Canvas.SetHandle(nullptr); }
    // The smallest rectangle (edges included) around the black pixels in the
    // area; Left is -1 when there are none.
    TRect Ink(int X0, int X1, int Y0, int Y1) const
    {
        // X1 and Y1 are exclusive. Rows are scanned downwards, so the bottom edge is simply the
        // row of the latest black pixel, while the other edges need a minimum or maximum.
        TRect r{-1, -1, -1, -1};
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x)
                if (Image.pixel(x, y) == qRgb(0, 0, 0)) {
                    r = r.Left < 0 ? TRect{x, y, x, y}
                                   : TRect{std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x), y};
                }
        return r;
    }
    // Must stay declared before DC, which is constructed with a pointer to it; members are
    // initialised in the order of declaration.
    QImage Image;
    TDeviceContext DC;
    TCanvas Canvas;
    TvlCanvas VC{&Canvas};
    TFont Font;
};

TEST(TextEditViewInfo, JobListRowOfTextCells)
{
    // The widths add up to 608. The surface is 620 wide, so a strip stays free on the right to
    // show any painting past the last cell.
    const int widths[] = {252, 77, 78, 77, 79, 45};
    const char* texts[] = {"clip.avi", "00:01:40", "1.2 MB", "00:00:10", "2 MB", "25"};
    Surface s(620, 24);
    // Drawn as the job list draws its cells: an in-place view data in a
    // plain cell style, two pixels of content offset at the sides.
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    style.SetColor(clWhite);
    style.SetTextColor(clBlack);
    style.SetFont(&s.Font);
    int x = 0;
    for (int i = 0; i < 6; ++i) {
        TvlTextEditProperties p(nullptr);
        p.Alignment()->SetVert(taVCenter);
        if (i > 0)
            p.Alignment()->SetHorz(taCenter);
        auto data = p.CreateViewData(&style, true);
        data->ContentOffset = Rect(2, 0, 2, 0);
        auto info = p.CreateViewInfo();
        // The mouse position (-1, -1) is outside every cell, so no cell is drawn as if the pointer
        // were on it.
        data->Calculate(&s.VC, Rect(x, 0, x + widths[i], 24), TPoint{-1, -1}, cxmbNone, TShiftState{}, info.get(),
                        false);
        info->Value = Variant(texts[i]);
        // Fills in the text that is drawn from the value, so it has to come before Paint.
        data->EditValueToDrawValue(info->Value, info.get());
        info->ShowEndEllipsis = true;
        info->Paint(&s.VC);
        x += widths[i];
    }
    // Every cell is painted, text stays in its cell, and is centred.
    EXPECT_EQ(s.Image.pixel(0, 0), qRgb(255, 255, 255));
    // x is now 608, the end of the last cell: column 607 must be painted and column 608 must still
    // be magenta.
    EXPECT_EQ(s.Image.pixel(x - 1, 23), qRgb(255, 255, 255));
    EXPECT_EQ(s.Image.pixel(x, 0), qRgb(255, 0, 255));
    x = 0;
    for (int i = 0; i < 6; ++i) {
        const TRect ink = s.Ink(x, x + widths[i], 0, 24);
        const int left = ink.Left, right = ink.Right, top = ink.Top, bottom = ink.Bottom;
        ASSERT_GE(left, 0) << i;
        EXPECT_GE(left, x + 2) << i;
        // The last column of a cell is x + width - 1. Two pixels of content offset make x + width
        // - 3 the last one that text may touch.
        EXPECT_LE(right, x + widths[i] - 3) << i;
        if (i == 0) {
            EXPECT_LE(left, x + 3);  // the file name sits left
        } else {
            // Compares the free space left and right of the text. A difference of up to 3 pixels
            // is allowed for rounding and the shapes of the letters.
            EXPECT_LE(std::abs((left - x) - (x + widths[i] - 1 - right)), 3) << i;
        }
        EXPECT_LE(std::abs(top - (23 - bottom)), 4) << i;  // vertically centred (descender room)
        x += widths[i];
    }
}

TEST(TextEditViewInfo, LongTextEndsWithAnEllipsisInItsCell)
{
    // The cell takes 60 of the 80 pixels, which leaves 20 where text running over would be seen.
    Surface s(80, 24);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    style.SetColor(clWhite);
    style.SetTextColor(clBlack);
    style.SetFont(&s.Font);
    TvlTextEditProperties p(nullptr);
    p.Alignment()->SetVert(taVCenter);
    // Laid out as a grid cell that shows end ellipses: the value first,
    // then the cell's rectangle.
    auto data = p.CreateViewData(&style, true);
    data->ContentOffset = Rect(2, 0, 2, 0);
    data->PaintOptions |= vlepoShowEndEllipsis;
    auto info = p.CreateViewInfo();
    info->Value = Variant("a_very_long_file_name_that_does_not_fit.avi");
    data->EditValueToDrawValue(info->Value, info.get());
    data->Calculate(&s.VC, Rect(0, 0, 60, 24), TPoint{-1, -1}, cxmbNone, TShiftState{}, info.get(), false);
    info->ShowEndEllipsis = true;
    info->Paint(&s.VC);
    const TRect ink = s.Ink(0, 80, 0, 24);
    ASSERT_GE(ink.Left, 0) << "no text drawn";
    // Column 59 is the last of the cell, and the content offset of 2 makes 57 the last for text.
    // The lower limit of 50 below catches a text that is cut too early.
    EXPECT_LE(ink.Right, 57);
    EXPECT_GE(ink.Right, 50);  // the text runs up to the cell's end
    EXPECT_EQ(s.Image.pixel(60, 12), qRgb(255, 0, 255));  // nothing beyond the cell
    // The text ends in the ellipsis: the last 8 pixels hold dots, where the
    // cut letters would reach higher.
    const TRect tail = s.Ink(ink.Right - 7, ink.Right + 1, 0, 24);
    ASSERT_GE(tail.Left, 0);
    // Both edges are included, so a difference of 2 means ink at most three rows high.
    EXPECT_LE(tail.Bottom - tail.Top, 2);
}

TEST(TextEditViewData, LayoutFlagsSizeAndSelection)
{
    Surface s(200, 40);
    TvlTextEditProperties p(nullptr);
    p.Alignment()->SetHorz(taCenter);
    p.Alignment()->SetVert(taVCenter);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    style.SetFont(&s.Font);
    style.SetBorderStyle(ebsNone);
    // The factory returns a pointer to a more general type. Releasing it and wrapping the cast
    // pointer passes on the ownership and gives access to the members of the text classes.
    auto data = std::unique_ptr<TvlCustomTextEditViewData>(
        static_cast<TvlCustomTextEditViewData*>(p.CreateViewData(&style, true).release()));
    data->PaintOptions = vlepoShowEndEllipsis;
    auto info = std::unique_ptr<TvlCustomTextEditViewInfo>(
        static_cast<TvlCustomTextEditViewInfo*>(p.CreateViewInfo().release()));
    data->Calculate(&s.VC, Rect(0, 0, 100, 24), TPoint{-1, -1}, cxmbNone, TShiftState{}, info.get(), false);
    // Compares for equality, so an extra flag fails just as a missing one does.
    EXPECT_EQ(info->DrawTextFlags, 0x1u | 0x10u | 0x200u | 0x40000u | 0x80000u | 0x800u);
    EXPECT_EQ(info->TextRect, info->ClientRect);

    // An empty text measures 0 wide, and 0 high where zero height is allowed.
    TvlEditMeasureParams natural;
    EXPECT_EQ(data->GetTextContentSize(&s.VC, String(), natural, data->GetDrawTextFlags()).cx, 0);
    TvlEditMeasureParams forWidth;
    // A width limit makes the text wrap. At 80 pixels the six words below take three lines.
    forWidth.MaxWidth = 80;
    data->PaintOptions = vlepoAllowZeroHeight;
    EXPECT_EQ(data->GetTextContentSize(&s.VC, String(), forWidth, data->GetDrawTextFlags()).cy, 0);
    data->PaintOptions = 0;
    EXPECT_GT(data->GetTextContentSize(&s.VC, String(), forWidth, data->GetDrawTextFlags()).cy, 0);
    // The height of one line is measured and used as the unit, so the test does not depend on
    // exact font metrics.
    const int one = data->GetTextContentSize(&s.VC, QStringLiteral("word"), forWidth, data->GetDrawTextFlags()).cy;
    EXPECT_EQ(data->GetTextContentSize(&s.VC, QStringLiteral("word word word word word word"), forWidth,
                                       data->GetDrawTextFlags()).cy,
              3 * one);

    // Selection colours: a given text colour gets its inverse behind it.
    data->SelStart = 1;
    data->SelLength = 2;
    data->SelTextColor = clWhite;
    data->EditValueToDrawValue(Variant("abcd"), info.get());
    EXPECT_EQ(info->Text, QStringLiteral("abcd"));
    EXPECT_EQ(info->SelBackgroundColor, clBlack);
    // clDefault leaves the text colour open, so it is derived from the background this time.
    data->SelTextColor = clDefault;
    data->SelBackgroundColor = clRed;
    data->EditValueToDrawValue(Variant("abcd"), info.get());
    // A TColor holds blue, green and red from the high byte down. Red is 0x0000FF, and its inverse
    // is 0xFFFF00.
    EXPECT_EQ(ColorToRGB(info->SelTextColor), TColor(0xFFFF00));

    // A selection that starts past the text is not drawn.
    data->SelStart = 10;
    data->EditValueToDrawValue(Variant("abcd"), info.get());
    info->DrawText(&s.VC);
    EXPECT_EQ(info->TextOutData().SelLength, 0);
    // The rows are laid out even with nothing selected, and the checks below read the first of
    // them.
    EXPECT_GT(info->TextOutData().RowCount, 0);

    // Offset moves the prepared rows with the rectangle.
    const int x0 = info->TextOutData().TextRows[0].TextOriginX;
    const TRect r0 = info->TextRect;
    info->Offset(5, 7);
    EXPECT_EQ(info->TextOutData().TextRows[0].TextOriginX, x0 + 5);
    EXPECT_EQ(info->TextRect.Top, r0.Top + 7);
}

// The two properties differ only in editing style, so any difference between the rectangles comes
// from that.
TEST(TextEditViewData, FixedListTextSitsLowerAndFurtherIn)
{
    Surface s(200, 40);
    ListProperties fixed(nullptr);
    fixed.Style = esFixedList;
    ListProperties plain(nullptr);
    plain.Style = esEdit;
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    style.SetFont(&s.Font);
    TRect rects[2];
    int i = 0;
    // The order matters: index 0 of rects is the plain editor and index 1 the fixed list.
    for (ListProperties* p : {&plain, &fixed}) {
        auto data = p->CreateViewData(&style, false);
        auto info = std::unique_ptr<TvlCustomTextEditViewInfo>(
            static_cast<TvlCustomTextEditViewInfo*>(p->CreateViewInfo().release()));
        data->Calculate(&s.VC, Rect(0, 0, 120, 21), TPoint{-1, -1}, cxmbNone, TShiftState{}, info.get(), false);
        rects[i++] = info->TextRect;
    }
    EXPECT_EQ(rects[1].Left, rects[0].Left + 1);
    EXPECT_EQ(rects[1].Top, rects[0].Top + 1);
    // The bottom edge moves by the same pixel as the top, so the text is shifted down and keeps
    // its height.
    EXPECT_EQ(rects[1].Bottom, rects[0].Bottom + 1);
}

}  // namespace

namespace {

// ---- the list box of editor popups

struct ListBox : TvlCustomEditListBox {
    using TvlCustomEditListBox::TvlCustomEditListBox;
    using TvlCustomEditListBox::DoMouseWheel;
    using TvlCustomEditListBox::MouseMove;
};

TEST(TextEditListBox, HotTracksTheItemUnderThePointerAndScrollsByTheWheel)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    // Created with the form as owner, which frees it, so the test does not delete it.
    auto* box = new ListBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 150, 100);
    box->SetItemCount(20);
    EXPECT_EQ(box->Items()->Count(), 20);
    int selected = 0;
    box->OnSelectItem = TNotifyEvent::FromFunction([&selected](TObject*) { ++selected; });
    form.Show();
    // Lets the form be shown and laid out before item rectangles and row positions are read from
    // the widget.
    QApplication::processEvents();
    selected = 0;  // taking the focus made row 0 current
    auto* list = static_cast<QListWidget*>(box->Widget());
    // The index counts from zero, so this is the centre of the row with index 2, the one expected
    // to become current.
    const QPoint second = list->visualItemRect(list->item(2)).center();
    box->MouseMove(TShiftState{}, second.x(), second.y());
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(selected, 1);
    box->MouseMove(TShiftState{}, second.x(), second.y());  // the same item: nothing new
    EXPECT_EQ(selected, 1);
    // With hot tracking off, moving over row 3 must leave row 2 current.
    box->SetHotTrack(false);
    const QPoint third = list->visualItemRect(list->item(3)).center();
    box->MouseMove(TShiftState{}, third.x(), third.y());
    EXPECT_EQ(box->ItemIndex(), 2);

    ASSERT_EQ(box->TopIndex(), 0);
    // The list takes the wheel even at its top: it goes nowhere else.
    EXPECT_TRUE(box->DoMouseWheel(TShiftState{}, 120, TPoint{}));
    EXPECT_EQ(box->TopIndex(), 0);
    EXPECT_TRUE(box->DoMouseWheel(TShiftState{}, -120, TPoint{}));
    // A delta of -120 is one notch down and scrolls by the number of lines set for the mouse, so
    // the test follows that setting and fixes no number.
    EXPECT_EQ(box->TopIndex(), Mouse->WheelScrollLines());
    // The count is reduced while the list is scrolled down, so rows are removed from a list that
    // no longer starts at its top.
    box->SetItemCount(4);
    EXPECT_EQ(box->Items()->Count(), 4);
}

}  // namespace
