// Tests of the calculator editor: the number text it shows, what typing
// accepts, the popup calculator working on the editor's text, the close
// keys, and its registration.
#include <gtest/gtest.h>

#include "platform/rtl/Startup.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/editors/vlFilterControlUtils.h"

namespace {

// Drives the calculator editor from its number formatting up to the popup, with keys sent to the
// real widgets. The constructor fixes the global number format and registers the units, and the
// destructor undoes both after the form is gone. Make builds a focused editor, Open drops its
// popup and Press types into the calculator there, which writes straight into the editor's text.
// Closing the popup adds its reason to Reasons, so a test can check how and in what order popups
// closed. The formatting and parsing tests need only a properties object and no control.
struct TCalcEditTest : TEditControlFixture {
    TCalcEditTest()
    {
        // The expected texts use '.' for decimals and ',' for thousands, so the global settings
        // are replaced for the test and kept in Saved.
        Saved = FormatSettings;
        FormatSettings = DefaultFormatSettings();
        AddvlFilterControlUtilsUnit(Units2);
        AddvlCalcUnit(Units2);
        Units2.Initialize();
    }
    ~TCalcEditTest() override
    {
        // The form goes first, so that its editors are destroyed while their classes are still
        // registered.
        Form.reset();
        Units2.Finalize();
        FormatSettings = Saved;
    }
    TvlCalcEdit* Make()
    {
        auto* edit = TvlCustomEdit::Create<TvlCalcEdit>(Form.get());
        edit->Properties()->OnPopupClose = TvlEditPopupCloseEvent(this, &TCalcEditTest::closed);
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 120, 21);
        edit->HandleNeeded();
        edit->PopupWindow()->LockDeactivate(true);
        edit->SetFocus();
        // Lets the focus change take effect before a test sends keys.
        QApplication::processEvents();
        return edit;
    }
    // Keys have to reach the inner edit's widget, which holds the text being typed, not the outer
    // editor.
    static QWidget* Inner(TvlCustomEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    static void Open(TvlCalcEdit* AEdit)
    {
        Key(Inner(AEdit), Qt::Key_F4);
        QApplication::processEvents();
    }
    // Types on the calculator in the popup, as the keyboard reaches it there.
    static void Press(TvlCalcEdit* AEdit, const QString& AKeys)
    {
        // The key code is 0 and only the text is set, so the calculator acts on the character
        // alone.
        for (const QChar c : AKeys)
            Key(AEdit->Calculator()->Widget(), 0, Qt::NoModifier, QString(c));
    }
    void closed(TObject*, int AReason) { Reasons.push_back(AReason); }
    // PrepareDisplayValue fills a variant, and VarToStr turns a null one into an empty string.
    // AFocused chooses between the text for editing and the text at rest.
    static String Display(const TvlCustomCalcEditProperties& P, const Variant& V, bool AFocused = true)
    {
        Variant d;
        P.PrepareDisplayValue(V, d, AFocused);
        return VarToStr(d);
    }

    std::vector<int> Reasons;
    TFormatSettings Saved;
    TStartupList Units2;
};

TEST_F(TCalcEditTest, DisplayTextFollowsPrecisionAndFormat)
{
    TvlCalcEditProperties p(nullptr);
    EXPECT_EQ(p.Precision(), 15);
    EXPECT_FALSE(p.IsPrecisionStored());
    EXPECT_EQ(Display(p, Null()), QString());
    EXPECT_EQ(Display(p, Variant(1.0 / 3)), QStringLiteral("0.333333333333333"));
    p.SetPrecision(20);  // read as 15
    // Setting a precision marks it as stored, even though 20 reads back as the default 15.
    EXPECT_TRUE(p.IsPrecisionStored());
    EXPECT_EQ(p.Precision(), 15);
    EXPECT_EQ(Display(p, Variant(1.0 / 3)), QStringLiteral("0.333333333333333"));

    p.SetScientificFormat(true);
    // Four significant digits: 12345 is 1.2345E+4 and rounds to 1.235E+4, while 1200 would be
    // 1.200E+3 and loses its trailing zeros. A text that is no number passes through unchanged.
    p.SetPrecision(4);
    EXPECT_EQ(Display(p, Variant(12345.0)), QStringLiteral("1.235E+4"));
    EXPECT_EQ(Display(p, Variant(1200.0)), QStringLiteral("1.2E+3"));
    EXPECT_EQ(Display(p, Variant(1000.0)), QStringLiteral("1E+3"));
    EXPECT_EQ(Display(p, Variant(QStringLiteral("abc"))), QStringLiteral("abc"));

    p.SetScientificFormat(false);
    p.SetPrecision(15);
    p.SetUseThousandSeparator(true);
    EXPECT_EQ(Display(p, Variant(1234567.5)), QStringLiteral("1,234,567.5"));
    EXPECT_TRUE(p.ThousandSeparatorsWhileEditing(true));
    // The display format applies only without focus: 12.5 shows as "12.50" at rest and as "12.5"
    // while edited.
    p.SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(Display(p, Variant(12.5), false), QStringLiteral("12.50"));
    EXPECT_EQ(Display(p, Variant(12.5), true), QStringLiteral("12.5"));

    // Only zeros after the decimal separator go, and the separator follows when nothing is left
    // behind it: "1.000E-3" gives "1E-3", but "100" keeps its zeros.
    const std::pair<const char*, const char*> trims[] = {
        {"1.2300E+4", "1.23E+4"}, {"1.000E-3", "1E-3"}, {"100", "100"}, {"2.50", "2.5"}};
    for (const auto& [in, out] : trims)
        EXPECT_EQ(TvlCustomCalcEditProperties::TrimMantissa(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    // The source was last set to precision 15, equal to the default, yet the copy must still
    // report it as stored: the mark follows the setting, not the number.
    TvlCalcEditProperties copy(nullptr);
    copy.Assign(&p);
    EXPECT_TRUE(copy.IsPrecisionStored());
    EXPECT_TRUE(copy.UseThousandSeparator());
    EXPECT_TRUE(copy.BeepOnError());
}

// A data source that formats its numbers itself, as a grid column's field may.
struct FormattingSource : TvlCustomEditDefaultValuesProvider {
    FormattingSource() : TvlCustomEditDefaultValuesProvider(nullptr) {}
    bool DefinesDisplayFormat(bool) const override { return Defines; }
    bool Defines = true;
};

// The editor works on the number (0) and takes the display text (1) only
// where the data source formats it and the editor has no format of its own.
TEST_F(TCalcEditTest, WorksOnTheNumberUnlessOnlyTheDataSourceFormatsIt)
{
    FormattingSource source;
    TvlCalcEditProperties p(nullptr);
    EXPECT_EQ(p.GetEditValueSource(false), 0);
    EXPECT_EQ(p.GetEditValueSource(true), 0);
    // With a formatting source the call with false switches to 1, while the call with true stays
    // at 0.
    p.SetDefaultValuesProvider(&source);
    EXPECT_EQ(p.GetEditValueSource(false), 1);
    EXPECT_EQ(p.GetEditValueSource(true), 0);
    source.Defines = false;
    EXPECT_EQ(p.GetEditValueSource(false), 0);
    source.Defines = true;
    // The editor's own format wins over the source's, though the source still claims one.
    p.SetDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(p.GetEditValueSource(false), 0);
    p.SetDefaultValuesProvider(nullptr);
}

TEST_F(TCalcEditTest, TextsBecomeDoublesOrNothing)
{
    TvlCalcEditProperties p(nullptr);
    p.SetUseThousandSeparator(true);
    struct {
        const char* Text;
        bool Accepted;
        bool IsNull;
        double Value;
    } cases[] = {{"", true, true, 0},          {"  ", true, true, 0},        {"1,234.5", true, false, 1234.5},
                 {"abc", false, true, 0},      {"1e400", false, true, 0},    {"inf", false, true, 0},
                 {"-2.5E2", true, false, -250}, {"0", true, false, 0}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a StrToEditValue that leaves the flag
        // alone fails. In the table, blank text is an accepted null, whereas "1e400", above the
        // largest double of about 1.8e308, is a refused one.
        bool accepted = !c.Accepted;
        const Variant v = p.StrToEditValue(QString::fromLatin1(c.Text), accepted);
        EXPECT_EQ(accepted, c.Accepted) << c.Text;
        EXPECT_EQ(VarIsNull(v), c.IsNull) << c.Text;
        if (!c.IsNull) {
            EXPECT_EQ(v.AsDouble(), c.Value) << c.Text;
        }
    }
    Variant text(QStringLiteral("12"));
    EXPECT_TRUE(p.IsEditValueValid(text, false));
    Variant bad(QStringLiteral("x"));
    EXPECT_FALSE(p.IsEditValueValid(bad, false));
}

TEST_F(TCalcEditTest, TypingKeepsTheTextANumber)
{
    TvlCalcEdit* edit = Make();
    edit->SetEditValue(Null());
    Type(Inner(edit), QStringLiteral("-"));
    EXPECT_EQ(edit->Text(), QStringLiteral("-"));
    // The 'x' is dropped without ending the input, so "-" grows to "-1", "-12", "-12." and
    // "-12.5".
    Type(Inner(edit), QStringLiteral("1x2,5"));
    EXPECT_EQ(edit->Text(), QStringLiteral("-12.5"));  // a comma is the decimal key
    edit->SetEditValue(Null());
    Type(Inner(edit), QStringLiteral("5e3"));  // "5e" is no number yet
    EXPECT_EQ(edit->Text(), QStringLiteral("53"));
}

TEST_F(TCalcEditTest, PopupCalculatesOnTheEditorText)
{
    TvlCalcEdit* edit = Make();
    edit->SetValue(12.5);
    Open(edit);
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->Calculator()->Parent(), edit->PopupWindow());
    // A grey MR means that the memory is empty.
    EXPECT_TRUE(edit->Calculator()->Button(cbMR).Grayed);
    // Buttons twice the font height, the popup the calculator's size.
    EXPECT_EQ(edit->Calculator()->ButtonHeight(),
              2 * edit->Calculator()->GetActiveCanvas()->FontHeight(edit->Calculator()->Font()));
    // The calculator starts from the editor's 12.5, so "*2=" needs no first operand. The 25 is in
    // the editor while the popup is still open.
    Press(edit, QStringLiteral("*2="));
    EXPECT_EQ(edit->Text(), QStringLiteral("25"));
    // The memory of this opening does not reach the next.
    Key(edit->Calculator()->Widget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(edit->Calculator()->Button(cbMR).Grayed);
    Key(edit->Calculator()->Widget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(Reasons, std::vector<int>{vlpcrAccept});
    // The written text stays, modified and selected, for the editor to post.
    EXPECT_EQ(edit->Text(), QStringLiteral("25"));
    EXPECT_TRUE(edit->ModifiedAfterEnter());
    EXPECT_EQ(edit->SelLength(), 2);  // AutoSelect

    Open(edit);
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_TRUE(edit->Calculator()->Button(cbMR).Grayed);
    // Escape is also the calculator's clear key, so the text is already "0" when the popup closes,
    // and cancelling does not bring 25 back.
    Key(edit->Calculator()->Widget(), Qt::Key_Escape);
    QApplication::processEvents();
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(Reasons, (std::vector<int>{vlpcrAccept, vlpcrCancel}));
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(edit->Text(), QStringLiteral("0"));

    // With QuickClose a typed '=' closes.
    edit->Properties()->SetQuickClose(true);
    Open(edit);
    ASSERT_TRUE(edit->DroppedDown());
    Press(edit, QStringLiteral("7+1="));
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(Reasons.back(), vlpcrAccept);
    EXPECT_EQ(edit->Text(), QStringLiteral("8"));
}

TEST_F(TCalcEditTest, ErrorInThePopupBecomesZeroOnClose)
{
    TvlCalcEdit* edit = Make();
    edit->SetValue(5);
    Open(edit);
    ASSERT_TRUE(edit->DroppedDown());
    // 5/0 puts "Error" into the editor's own text. Closing must replace it, since the editor's
    // value has to be a number.
    Press(edit, QStringLiteral("/0="));
    EXPECT_EQ(edit->Text(), QStringLiteral("Error"));
    edit->CloseUp(vlpcrAccept);
    QApplication::processEvents();
    EXPECT_EQ(edit->Value(), 0.0);
    EXPECT_EQ(edit->Text(), QStringLiteral("0"));
}

TEST_F(TCalcEditTest, RegistersTheEditorItsFilterHelperAndItem)
{
    EXPECT_EQ(FindEditPropertiesClass(QStringLiteral("TvlCalcEditProperties")),
              &TvlCalcEditProperties::StaticClassInfo());
    EXPECT_EQ(GetFilterEditsController()->FindHelper(&TvlCalcEditProperties::StaticClassInfo()),
              TvlFilterCalcEditHelper::Instance());
    TvlCalcEditProperties source(nullptr);
    auto edit = TvlFilterCalcEditHelper::Instance()->GetFilterEdit(&source);
    ASSERT_NE(edit, nullptr);
    auto* calc = dynamic_cast<TvlCalcEdit*>(edit.get());
    ASSERT_NE(calc, nullptr);
    // The helper turns QuickClose on for filter editors. It is off by default: in the popup test
    // above, "*2=" leaves the popup open.
    EXPECT_TRUE(calc->Properties()->QuickClose());
    TvlEditRepositoryCalcItem item(nullptr);
    EXPECT_NE(dynamic_cast<TvlCalcEditProperties*>(item.Properties()), nullptr);
}

}  // namespace
