// Tests of the money editor: reading numbers, the decimals and characters
// typing accepts, the edit value and text of an empty editor, bounds, and
// its registration.
#include <cmath>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/Startup.h"
#include "tests/harness/Mutation.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/editors/vlFormats.h"

namespace {

// Drives the money editor at two levels: a bare properties object for parsing, validating and
// formatting, and a live control on a form that gets simulated keys. The fixture swaps the global
// FormatSettings for defaults and initializes the units before each test, so texts such as
// "1,234.50" do not depend on the machine's locale, and its destructor undoes both. Tests that
// need a control call Make, type into the widget that Inner returns, and compare Text, Value and
// EditValue. Focus matters to these results, because the same value shows differently when the
// editor has it.
struct TCurrencyEditTest : TEditControlFixture {
    TCurrencyEditTest()
    {
        Saved = FormatSettings;
        FormatSettings = DefaultFormatSettings();
        AddvlFilterControlUtilsUnit(Units2);
        AddvlCurrencyEditUnit(Units2);
        Units2.Initialize();
    }
    ~TCurrencyEditTest() override
    {
        // The units shut down under the settings they were initialized with, so this comes before
        // the restore.
        Units2.Finalize();
        FormatSettings = Saved;
    }
    // The handle is created and pending events are run here, so that Inner has a widget to send
    // keys to as soon as a test gets the editor.
    TvlCurrencyEdit* Make()
    {
        auto* edit = TvlCustomEdit::Create<TvlCurrencyEdit>(Form.get());
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 120, 21);
        edit->HandleNeeded();
        QApplication::processEvents();
        return edit;
    }
    static QWidget* Inner(TvlCurrencyEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    TFormatSettings Saved;
    TStartupList Units2;
};

TEST_F(TCurrencyEditTest, TextsReadAsNumbersOfADoublesRange)
{
    TvlCurrencyEditProperties p(nullptr);
    // Each row holds the text, whether it is accepted and the number expected. 1e-330 lies under
    // the smallest double and 1e309 over the largest, so both are refused, while 5e-324 just fits.
    // An empty text counts as zero, but a lone minus does not.
    const std::tuple<const char*, bool, double> cases[] = {
        {"1.5E3", true, 1500},  {"", true, 0},         {"0", true, 0},          {"1,234.50", true, 1234.5},
        {"-2.25", true, -2.25}, {"1e-330", false, 0},  {"5e-324", true, 5e-324}, {"1e309", false, 0},
        {"abc", false, 0},      {"-", false, 0},       {"inf", false, 0},       {"0x10", false, 0}};
    for (const auto& [text, ok, value] : cases) {
        // Starts at a value no row expects, which proves that a refused text also writes 0 instead
        // of leaving the variable alone.
        double v = 7;
        EXPECT_EQ(p.StrToCurrencyValue(QString::fromLatin1(text), v), ok) << text;
        EXPECT_EQ(v, value) << text;
    }
}

TEST_F(TCurrencyEditTest, FixedSeedMutationsReadAsFiniteNumbersOrNothing)
{
    TvlCurrencyEditProperties p(nullptr);
    const std::vector<QByteArray> seeds = {"1,234.50", "1.5E3", "-1e-330", "1.7e308", "5e-324", "  -0 "};
    vorlane::test::ForEachMutation(seeds, 131, 3000, [&](const QByteArray& mutant) {
        const String text = String::fromUtf8(mutant);
        double value = 1;
        // The limit is tighter than a double's own: 1.75e308 is finite, yet accepting it would
        // fail here.
        if (p.StrToCurrencyValue(text, value))
            EXPECT_TRUE(std::isfinite(value) && std::fabs(value) <= 1.7e308) << mutant.toStdString();
        else
            EXPECT_EQ(value, 0.0);
        // Null is tested first, so AsDouble runs only on a value that is there.
        const Variant edit = p.TextToEditValue(text);
        EXPECT_TRUE(VarIsNull(edit) || std::isfinite(edit.AsDouble()));
    });
}

TEST_F(TCurrencyEditTest, ValidationFlagsTextThatIsNoNumber)
{
    TvlCurrencyEditProperties p(nullptr);
    // The check takes the variant by reference and rewrites it, so the last validation below works
    // on the trimmed text.
    Variant text(QStringLiteral(" 12.5 "));
    EXPECT_TRUE(p.IsDisplayValueValid(text, true));
    EXPECT_EQ(VarToStr(text), QStringLiteral("12.5"));  // trimmed
    Variant bad(QStringLiteral("12x"));
    EXPECT_FALSE(p.IsDisplayValueValid(bad, true));
    // The same bad text passes when the second argument is false, so a caller gets the number
    // check only by asking for it.
    EXPECT_TRUE(p.IsDisplayValueValid(bad, false));
    String error;
    bool failed = false;
    p.ValidateDisplayValue(bad, error, failed, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, QStringLiteral("Invalid input value. Use escape key to abandon changes"));
    // Both outputs are reset, or the leftovers of the failed call could be taken for the result of
    // the next one.
    failed = false;
    error.clear();
    p.ValidateDisplayValue(text, error, failed, nullptr);
    EXPECT_FALSE(failed);
}

TEST_F(TCurrencyEditTest, TypingKeepsToDecimalPlacesAndNumberCharacters)
{
    TvlCurrencyEdit* edit = Make();
    edit->Properties()->SetDecimalPlaces(2);
    edit->SetFocus();
    Type(Inner(edit), QStringLiteral("12.345"));
    EXPECT_EQ(edit->Text(), QStringLiteral("12.34"));  // the third decimal is refused
    // The digits between the point and the exponent are what counts: 1.5E3 has one, 1.555E3 has
    // three and is refused although it equals the whole number 1555.
    EXPECT_TRUE(edit->CheckDecimals(QStringLiteral("1.5E3")));
    EXPECT_FALSE(edit->CheckDecimals(QStringLiteral("1.555E3")));

    edit->SetEditValue(Null());
    Type(Inner(edit), QStringLiteral("-"));
    EXPECT_EQ(edit->Text(), QStringLiteral("-"));  // a lone minus starts a number
    // Key by key: 3 gives -3, x is dropped, the comma turns into a point and 5 completes -3.5.
    Type(Inner(edit), QStringLiteral("3x,5"));
    EXPECT_EQ(edit->Text(), QStringLiteral("-3.5"));  // a comma is the decimal key

    // Every step must leave a number: the exponent goes in after the digits,
    // and 1e-330 is below a double's range.
    edit->SetEditValue(Null());
    // An e at the end would leave "133e", which is no number, so the key is refused.
    Type(Inner(edit), QStringLiteral("133e"));
    EXPECT_EQ(edit->Text(), QStringLiteral("133"));
    // The caret goes behind the 1 with nothing selected. Then e makes 1e33 and the minus makes
    // 1e-33, both of them numbers.
    edit->SetSelection(1, 0);
    Type(Inner(edit), QStringLiteral("e-"));
    EXPECT_EQ(edit->Text(), QStringLiteral("1e-33"));
    // Position 5 is the end of "1e-33", where a 0 would make 1e-330.
    edit->SetSelection(5, 0);
    Type(Inner(edit), QStringLiteral("0"));
    EXPECT_EQ(edit->Text(), QStringLiteral("1e-33"));

    edit->SetEditValue(Null());
    edit->Properties()->SetUseThousandSeparator(true);
    Type(Inner(edit), QStringLiteral("1234"));
    EXPECT_EQ(edit->Text(), QStringLiteral("1,234"));
    EXPECT_EQ(edit->Value(), 1234.0);
}

TEST_F(TCurrencyEditTest, AnEmptyTextIsNullOrADoubleZero)
{
    TvlCurrencyEditProperties p(nullptr);
    EXPECT_TRUE(VarIsNull(p.TextToEditValue(String())));
    // From here two kinds of text give null: the null string itself, and "x", which cannot be read
    // as a number.
    p.SetNullString(QStringLiteral("n/a"));
    EXPECT_TRUE(VarIsNull(p.TextToEditValue(QStringLiteral("n/a"))));
    EXPECT_TRUE(VarIsNull(p.TextToEditValue(QStringLiteral("x"))));
    EXPECT_EQ(p.TextToEditValue(QStringLiteral("2.5")).AsDouble(), 2.5);
    EXPECT_EQ(VarType(p.TextToEditValue(QStringLiteral("2.5"))), varDouble);
    // Without null an empty text must still give a value, and its type has to be double like that
    // of any typed number.
    p.SetNullable(false);
    const Variant zero = p.TextToEditValue(String());
    EXPECT_EQ(VarType(zero), varDouble);
    EXPECT_EQ(zero.AsDouble(), 0.0);

    p.SetNullable(true);
    Variant shown;
    // The null string appears only while the last argument is false. With true the text stays
    // empty, as a focused editor needs it.
    p.PrepareDisplayValue(Null(), shown, false);
    EXPECT_EQ(VarToStr(shown), QStringLiteral("n/a"));
    p.PrepareDisplayValue(Null(), shown, true);
    EXPECT_EQ(VarToStr(shown), String());
    // An editor that may not be null shows null as a formatted zero, even though a null string is
    // still set.
    p.SetNullable(false);
    p.PrepareDisplayValue(Null(), shown, false);
    EXPECT_EQ(VarToStr(shown), FormatFloat(vlFormatController()->CurrencyDisplayFormat(), 0));
    p.PrepareDisplayValue(Variant(1234.5), shown, false);
    EXPECT_EQ(VarToStr(shown), FormatFloat(vlFormatController()->CurrencyDisplayFormat(), 1234.5));
}

TEST_F(TCurrencyEditTest, UnfocusedTheValueShowsInTheCurrencyFormatFocusedAsAPlainNumber)
{
    TvlCurrencyEdit* edit = Make();
    // The text depends on focus, so the change is delivered and asserted before any text is
    // compared.
    Unfocus();
    QApplication::processEvents();
    ASSERT_FALSE(edit->Focused());
    edit->SetValue(1234.5);
    EXPECT_EQ(edit->Text(), FormatFloat(vlFormatController()->CurrencyDisplayFormat(), 1234.5));
    edit->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->Focused());
    EXPECT_EQ(edit->Text(), QStringLiteral("1234.5"));
    // Emptied and left: null, shown as the null string.
    edit->Properties()->SetNullString(QStringLiteral("none"));
    edit->SelectAll();
    // While the editor keeps focus, the emptied text stays empty. The null value and the null
    // string are checked after leaving.
    Key(Inner(edit), Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), String());
    Unfocus();
    QApplication::processEvents();
    EXPECT_TRUE(VarIsNull(edit->EditValue()));
    EXPECT_EQ(edit->Text(), QStringLiteral("none"));
}

TEST_F(TCurrencyEditTest, ValueKeepsInsideTheBounds)
{
    TvlCurrencyEdit* edit = Make();
    edit->Properties()->SetMinValue(10);
    // With only a minimum of 10 set, 5 is raised to 10 in both Value and EditValue, and 50 passes
    // because nothing limits it from above.
    edit->SetValue(5);
    EXPECT_EQ(edit->Value(), 10.0);
    EXPECT_EQ(edit->EditValue().AsDouble(), 10.0);
    edit->SetValue(50);
    EXPECT_EQ(edit->Value(), 50.0);
    edit->Properties()->SetMaxValue(20);
    // Set again after the maximum is lowered, so the check covers the clamping of a new value and
    // not what happens to the 50 already held.
    edit->SetValue(50);
    EXPECT_EQ(edit->Value(), 20.0);
    // Text that is no number reads as 0, even though the minimum is 10: the bounds do not apply to
    // this reading.
    edit->SetEditValue(Variant(QStringLiteral("zz")));
    EXPECT_EQ(edit->Value(), 0.0);
}

// Typed text with thousand separators is read as the editor reads it when
// the bounds are checked.
TEST_F(TCurrencyEditTest, TypedNumbersWithSeparatorsAreCheckedAgainstTheBounds)
{
    TvlCurrencyEdit* edit = Make();
    edit->Properties()->SetUseThousandSeparator(true);
    edit->Properties()->SetMinValue(0);
    edit->Properties()->SetMaxValue(1000);
    std::vector<String> seen;
    // Records the error text if the error is already set when the handler is called, which shows
    // that the bounds are checked before the handler runs.
    edit->Properties()->OnValidate = TvlEditValidateEvent::FromFunction(
        [&](TObject*, Variant&, String& AText, bool& AError) { seen.push_back(AError ? AText : String("ok")); });
    edit->SetFocus();
    for (const auto& [typed, shown, valid] : {std::tuple{"1234", "1,234", false}, std::tuple{"999", "999", true}}) {
        SCOPED_TRACE(typed);
        edit->SetEditValue(Null());
        edit->SelectAll();
        Type(Inner(edit), QString::fromLatin1(typed));
        ASSERT_EQ(edit->Text(), QString::fromLatin1(shown));
        // Drops whatever the reset and the typing reported, so that exactly one call is expected
        // from the validation below.
        seen.clear();
        EXPECT_EQ(edit->ValidateEdit(false), valid);
        EXPECT_EQ(seen, std::vector<String>{valid ? String("ok") : String("Value out of bounds")});
    }
    EXPECT_EQ(edit->Value(), 999.0);
}

// A field that formats its values itself: unfocused, a cell shows the
// field's text as it comes.
TEST_F(TCurrencyEditTest, CellsShowTheTextOfAFieldThatDefinesItsFormat)
{
    struct TFormattedField : TvlCustomEditDefaultValuesProvider {
        TFormattedField() : TvlCustomEditDefaultValuesProvider(nullptr) {}
        bool DefinesDisplayFormat(bool) const override { return true; }
    };
    const String fieldText = QStringLiteral("1 234,50 EUR");
    TvlCurrencyEditProperties p(nullptr);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    // Ownership passes from the base pointer to one of the derived type. The static cast holds
    // only as long as these properties create text view data.
    auto textData = [&] {
        auto data = p.CreateViewData(&style, true);
        return std::unique_ptr<TvlCustomTextEditViewData>(static_cast<TvlCustomTextEditViewData*>(data.release()));
    };
    EXPECT_FALSE(textData()->DataFieldText);
    TFormattedField field;
    p.SetDefaultValuesProvider(&field);
    // View data is created anew after the provider is set, because the first one was made without
    // it.
    const auto data = textData();
    EXPECT_TRUE(data->DataFieldText);
    EXPECT_EQ(data->EditValueToDisplayText(Variant(fieldText)), fieldText);
    // The field is destroyed before the properties, being declared later, so they must let go of
    // it first.
    p.SetDefaultValuesProvider(nullptr);
}

TEST_F(TCurrencyEditTest, DecimalPlacesFollowTheLocaleUntilSetAndAssignCopiesTheSettings)
{
    TvlCurrencyEditProperties a(nullptr);
    // Changed after the properties were built: the locale's value is read when asked for, not
    // copied at construction.
    FormatSettings.CurrencyDecimals = 3;
    EXPECT_EQ(a.DecimalPlaces(), 3);
    EXPECT_FALSE(a.IsDecimalPlacesStored());
    a.SetDecimalPlaces(1);
    a.SetNullString(QStringLiteral("-"));
    a.SetUseThousandSeparator(true);
    a.SetNullable(false);
    TvlCurrencyEditProperties b(nullptr);
    // Copies the fact that the decimals were set along with their number, so the copy no longer
    // follows the locale's 3.
    b.Assign(&a);
    EXPECT_EQ(b.DecimalPlaces(), 1);
    EXPECT_TRUE(b.IsDecimalPlacesStored());
    EXPECT_EQ(b.NullString(), QStringLiteral("-"));
    EXPECT_TRUE(b.UseThousandSeparator());
    EXPECT_FALSE(b.Nullable());
    EXPECT_TRUE(b.ValidateOnEnter());
    // Forgets that a value was set, and the decimals follow the locale again.
    a.AssignedValues()->RestoreDefaults();
    EXPECT_EQ(a.DecimalPlaces(), 3);
}

TEST_F(TCurrencyEditTest, RegistersTheEditorAndItsFilterHelper)
{
    EXPECT_EQ(FindEditPropertiesClass(QStringLiteral("TvlCurrencyEditProperties")),
              &TvlCurrencyEditProperties::StaticClassInfo());
    EXPECT_EQ(GetFilterEditsController()->FindHelper(&TvlCurrencyEditProperties::StaticClassInfo()),
              TvlFilterCurrencyEditHelper::Instance());
    const TvlFilterControlOperators ops =
        TvlFilterCurrencyEditHelper::Instance()->SupportedOperators(nullptr, nullptr, false);
    // The result is a set of bits, one for each operator: number 7 is not offered for money,
    // number 3 is.
    EXPECT_FALSE(ops & FilterControlOperatorBit(7));
    EXPECT_TRUE(ops & FilterControlOperatorBit(3));
    TvlCurrencyEditProperties source(nullptr);
    auto edit = TvlFilterCurrencyEditHelper::Instance()->GetFilterEdit(&source);
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(dynamic_cast<TvlCurrencyEdit*>(edit.get()), nullptr);
}

}  // namespace
