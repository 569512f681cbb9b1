// Tests of the time editor: texts of values by focus, stepping by the part
// under the caret, the typing corrections, the date kept while the time is
// edited, the 12-hour masks from the locale, and registration.
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Startup.h"
#include "tests/harness/Mutation.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlTimeEdit.h"
#include "ui/editors/vlFormats.h"

namespace {

// Inherits the constructors so that Create can build it, and makes ValidateEdit callable from the
// tests.
class TestTimeEdit : public TvlTimeEdit {
public:
    using TvlTimeEdit::TvlTimeEdit;
    using TvlCustomEdit::ValidateEdit;
};

// Texts and masks here depend on the global FormatSettings, so the fixture saves it, sets fixed
// values and restores it afterwards. The format controller is refreshed after both changes,
// because it holds data built from those settings.
struct TTimeEditTest : TEditControlFixture {
    TTimeEditTest()
    {
        Saved = FormatSettings;
        FormatSettings = DefaultFormatSettings();
        FormatSettings.TimeAMString = QStringLiteral("AM");
        FormatSettings.TimePMString = QStringLiteral("PM");
        FormatSettings.LongTimeFormat = QStringLiteral("hh:nn:ss");
        vlFormatController()->RefreshFormats();
        AddvlFilterControlUtilsUnit(Units2);
        AddvlTimeEditUnit(Units2);
        Units2.Initialize();
    }
    ~TTimeEditTest() override
    {
        // The form goes first and takes the editors it owns along, so none of them is alive when
        // the units are finalized and the settings change back.
        Form.reset();
        Units2.Finalize();
        FormatSettings = Saved;
        vlFormatController()->RefreshFormats();
    }
    // Focus is the default because the key tests act on the focused editor. Passing false lets a
    // test set a value before the editor is entered.
    TestTimeEdit* Make(bool AFocus = true)
    {
        auto* edit = TvlCustomEdit::Create<TestTimeEdit>(Form.get());
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 120, 21);
        edit->HandleNeeded();
        if (AFocus) {
            edit->SetFocus();
            // Lets pending focus events arrive before the test sends keys.
            QApplication::processEvents();
        }
        return edit;
    }
    // Keys have to go to the widget of the inner edit, which holds the text and the caret, and not
    // to the outer control.
    static QWidget* Inner(TvlCustomEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    // Puts the caret on a place of the text and types there.
    static void TypeAt(TestTimeEdit* AEdit, int APosition, const String& AText)
    {
        // Selecting one character makes the typed one replace it instead of being inserted.
        AEdit->SetSelection(APosition, 1);
        Type(Inner(AEdit), AText);
    }
    // Returns a fraction of a day, so At(6, 0, 0) is 0.25 and can be added to an encoded date.
    static TDateTime At(int H, int M, int S) { return EncodeTime(H, M, S, 0); }

    TFormatSettings Saved;
    TStartupList Units2;
};

TEST_F(TTimeEditTest, DefaultsMasksAndTextsByFocus)
{
    TvlTimeEditProperties p(nullptr);
    EXPECT_EQ(p.TimeFormat(), tfHourMinSec);
    EXPECT_TRUE(p.Use24HourFormat());
    EXPECT_EQ(p.MinValue(), 0);
    // Limits are in seconds of the day: 24 * 3600 - 1 = 86399, the last second before midnight.
    EXPECT_EQ(p.MaxValue(), 86399);
    EXPECT_EQ(p.EditMask(), QStringLiteral("00:00:00;1;0"));
    p.SetUse24HourFormat(false);
    // The designator's shape comes from the locale's "PM".
    EXPECT_EQ(p.EditMask(), QStringLiteral("00:00:00 cc;1;0"));
    p.SetTimeFormat(tfHour);
    EXPECT_EQ(p.EditMask(), QStringLiteral("00 cc;1;0"));
    p.SetUse24HourFormat(true);
    EXPECT_EQ(p.EditMask(), QStringLiteral("00;1;0"));

    TvlTimeEditProperties q(nullptr);
    // With focus, Null shows a zero time that can be edited; without it, Null shows nothing. The
    // date appears only when ShowDate is on, the editor is unfocused and the value has a date
    // part, so 10:00 alone shows no date even with ShowDate on.
    struct TCase {
        Variant Value;
        bool Focused;
        bool ShowDate;
        const char* Text;
    } cases[] = {
        {Variant(VarFromDateTime(At(13, 5, 0))), true, false, "13:05:00"},
        {Null(), true, false, "00:00:00"},
        {Null(), false, false, ""},
        // A text that is no time shows nothing, not the current time.
        {Variant(QStringLiteral("soon")), false, false, ""},
        {Variant(QStringLiteral("13:05:00")), false, false, "13:05:00"},
        {Variant(VarFromDateTime(EncodeDate(2024, 5, 1) + At(10, 0, 0))), false, true, "2024-05-01 10:00:00"},
        {Variant(VarFromDateTime(At(10, 0, 0))), false, true, "10:00:00"},
        {Variant(VarFromDateTime(EncodeDate(2024, 5, 1) + At(10, 0, 0))), true, true, "10:00:00"},
    };
    // Fixes the form of the date in the expected texts. The fixture's destructor puts the old
    // settings back.
    FormatSettings.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    FormatSettings.DateSeparator = u'-';
    for (const TCase& c : cases) {
        q.SetShowDate(c.ShowDate);
        Variant shown;
        q.PrepareDisplayValue(c.Value, shown, c.Focused);
        EXPECT_EQ(VarToStr(shown), QString::fromLatin1(c.Text)) << c.Text;
    }
    Variant shown;
    // An array cannot become a time text at all and raises an error, while a text that is no time
    // just shows as empty.
    EXPECT_THROW(q.PrepareDisplayValue(VarArrayOf({Variant(1), Variant(2)}), shown, false), EConvertError);
}

TEST_F(TTimeEditTest, StepsChangeThePartUnderTheCaret)
{
    TestTimeEdit* edit = Make();
    edit->SetTime(At(13, 5, 0));
    EXPECT_EQ(edit->Text(), QStringLiteral("13:05:00"));
    // Positions count from 0, so 4 is the second minute digit of "13:05:00" and the step raises 05
    // to 06.
    edit->SetSelection(4, 1);
    Key(Inner(edit), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("13:06:00"));
    // The second digit of the stepped part stays selected.
    EXPECT_EQ(edit->SelStart(), 4);
    EXPECT_EQ(edit->SelLength(), 1);
    // The caret may stand on either digit of a part. From the first hour digit the step gives 12
    // and moves the selection to the second digit, position 1.
    edit->SetSelection(0, 1);
    Key(Inner(edit), Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("12:06:00"));
    EXPECT_EQ(edit->SelStart(), 1);
    // Position 7 lies in the seconds, where Page Up steps by ten: 00 becomes 10.
    edit->SetSelection(7, 1);
    Key(Inner(edit), Qt::Key_PageUp);
    EXPECT_EQ(edit->Text(), QStringLiteral("12:06:10"));

    // At 23 the hours stop, unless the steps wrap.
    edit->SetTime(At(23, 30, 0));
    edit->SetSelection(0, 1);
    Key(Inner(edit), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("23:30:00"));
    // With wrapping on, 23 goes to 00 and the minutes stay at 30.
    edit->Properties()->SetCircular(true);
    edit->SetSelection(0, 1);
    Key(Inner(edit), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("00:30:00"));
}

TEST_F(TTimeEditTest, TheDesignatorStepSwitchesTheHalfOfTheDay)
{
    TestTimeEdit* edit = Make();
    edit->Properties()->SetUse24HourFormat(false);
    edit->SetTime(At(11, 0, 0));
    EXPECT_EQ(edit->Text(), QStringLiteral("11:00:00 AM"));
    // Position 9 is the A of "11:00:00 AM". After the step the whole designator is selected, not
    // one character as with digits.
    edit->SetSelection(9, 1);
    Key(Inner(edit), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("11:00:00 PM"));
    EXPECT_EQ(edit->SelText(), QStringLiteral("PM"));
    // The same key switches back to AM, so the designator alternates even though Circular was not
    // set.
    Key(Inner(edit), Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("11:00:00 AM"));
    // GetValue counts seconds since midnight, the unit of MinValue and MaxValue: 11 * 3600 =
    // 39600.
    EXPECT_EQ(edit->GetValue().AsDouble(), 11 * 3600);
}

// Each row: clock, text before, caret, typed digit, text after, caret after.
TEST_F(TTimeEditTest, TypedDigitsOutOfAPartsRangeAreCorrected)
{
    // A digit that cannot begin its part is written behind a zero and the caret jumps to the next
    // part: 7 gives 07, caret 3. A 2 typed over 09 would make 29, so the second digit is reset and
    // 20 results, with the caret at 1. A 5 typed second in 20 would make 25, so it becomes 05.
    struct TCase {
        bool Clock24;
        const char* Before;
        int Caret;
        const char* Typed;
        const char* After;
        int CaretAfter;
    } cases[] = {
        {true, "00:00:00", 0, "7", "07:00:00", 3},
        {true, "09:00:00", 0, "3", "03:00:00", 3},
        {true, "09:00:00", 0, "2", "20:00:00", 1},
        {true, "09:00:00", 0, "0", "09:00:00", 1},  // in range: written as typed
        {true, "20:00:00", 1, "5", "05:00:00", 3},
        {true, "12:00:00", 3, "7", "12:07:00", 6},
        {false, "10:00:00 AM", 0, "0", "01:00:00 AM", 1},
        {false, "01:00:00 AM", 1, "0", "01:00:00 AM", 1},  // 00 is no hour on a 12-hour clock
        {false, "01:00:00 AM", 9, "p", "01:00:00 PM", 11},
        {false, "01:00:00 PM", 9, "x", "01:00:00 PM", 9},
    };
    for (const TCase& c : cases) {
        // Each row gets a new editor, so neither the clock setting nor the caret of one row
        // affects the next.
        TestTimeEdit* edit = Make();
        edit->Properties()->SetUse24HourFormat(c.Clock24);
        edit->SetTime(StrToTime(QString::fromLatin1(c.Before)));
        // The caret positions in the table only make sense if the editor shows exactly this text
        // first.
        ASSERT_EQ(edit->Text(), QString::fromLatin1(c.Before));
        // One letter is enough for the designator: p turns AM into PM and puts the caret at the
        // end, 11. An x fits neither designator, so text and caret stay.
        TypeAt(edit, c.Caret, QString::fromLatin1(c.Typed));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.After)) << c.Before << " " << c.Typed;
        EXPECT_EQ(edit->SelStart(), c.CaretAfter) << c.Before << " " << c.Typed;
    }
}

TEST_F(TTimeEditTest, FixedSeedMutationsShowTimesThatReadBackOrNothing)
{
    TvlTimeEditProperties p(nullptr);
    // The seeds cover both clocks, a text with a date, the last second of the day, short forms and
    // numbers out of range, so mutants start close to each accepted form.
    const std::vector<QByteArray> seeds = {"13:05:00", "11:00:00 PM", "2024-05-01 10:00", "23:59:59", "0:0",
                                           "12 AM", "99:99:99"};
    vorlane::test::ForEachMutation(seeds, 141, 3000, [&](const QByteArray& mutant) {
        // The lengths compared below are those of the decoded text, not of the mutant's bytes.
        const String text = String::fromUtf8(mutant);
        for (const bool focused : {false, true}) {
            Variant shown;
            p.PrepareDisplayValue(Variant(text), shown, focused);
            Variant back = shown;
            if (!VarToStr(shown).isEmpty()) {
                // Whatever comes in, the shown text is either empty or one that the properties
                // accept as valid themselves.
                EXPECT_TRUE(p.IsDisplayValueValid(back, true)) << mutant.toStdString();
            }
        }
        Variant display(text);
        String error;
        bool failed = false;
        // Validation may accept the text or refuse it, but a refusal must carry this one message.
        p.ValidateDisplayValue(display, error, failed, nullptr);
        if (failed) {
            EXPECT_EQ(error, QStringLiteral("Could not convert to time")) << mutant.toStdString();
        }
        // A typed character at every place of every part keeps the length.
        for (int kind = 0; kind < 4; ++kind)
            for (int start = 1; start <= 10; start += 3) {
                // With characters counted from 1, the starts 1, 4, 7 and 10 are those of the parts
                // in "hh:nn:ss AM". Every kind is tried at every start, so kinds also meet places
                // where they do not belong.
                TvlTimeEditTimePartInfo info;
                info.Kind = TvlTimePart(kind);
                info.Start = start;
                // Offsets from -1 to 3 reach beyond both ends of a two-character part. For a short
                // mutant many of these positions lie past the end of the text.
                for (int offset = -1; offset <= 3; ++offset) {
                    String corrected = text;
                    // Typing the mutant's own first character brings in letters and odd characters
                    // besides digits. An empty text has none, so 7 stands in.
                    QChar typed = text.isEmpty() ? QChar(u'7') : text[0];
                    // The caret may stay at -1; the check below only forbids a place past the end
                    // of the text.
                    int caret = -1;
                    CorrectTimeChar(info, corrected, start + offset, typed, caret);
                    EXPECT_EQ(corrected.size(), text.size());
                    EXPECT_LE(caret, int(text.size()));
                }
            }
    });
}

TEST_F(TTimeEditTest, EditingTheTimeKeepsTheDate)
{
    TestTimeEdit* edit = Make(false);
    const TDateTime day = EncodeDate(2024, 5, 1);
    edit->SetEditValue(Variant(VarFromDateTime(day + At(10, 0, 0))));
    // Time gives the fraction without the date. The tolerance of 1e-9 days is under a tenth of a
    // millisecond and absorbs floating-point rounding.
    EXPECT_NEAR(edit->Time(), At(10, 0, 0), 1e-9);
    edit->SetFocus();
    QApplication::processEvents();
    // Selecting everything first lets the six digits fill the mask from the start, with the colons
    // kept in place.
    Key(Inner(edit), Qt::Key_A, Qt::ControlModifier);
    Type(Inner(edit), QStringLiteral("113000"));
    EXPECT_EQ(edit->Text(), QStringLiteral("11:30:00"));
    // EditValue is read only after the typed text has passed validation, and it must still hold
    // the day set at the beginning.
    ASSERT_TRUE(edit->ValidateEdit(false));
    EXPECT_NEAR(edit->EditValue().AsDouble(), day + At(11, 30, 0), 1e-9);
    // Before the epoch the time counts the other way, and stays a time.
    edit->SetEditValue(Variant(VarFromDateTime(-2 - At(6, 0, 0))));
    edit->SetTime(At(7, 0, 0));
    EXPECT_NEAR(edit->EditValue().AsDouble(), -2 - At(7, 0, 0), 1e-9);
    EXPECT_NEAR(edit->Time(), At(7, 0, 0), 1e-9);
}

TEST_F(TTimeEditTest, TwelveHourMasksFollowTheLocalesDesignators)
{
    TvlTimeEditProperties p(nullptr);
    p.SetUse24HourFormat(false);
    // The properties exist before the designators change, so the new mask has to reach an object
    // already in use.
    FormatSettings.TimeAMString = QStringLiteral("vorm.");
    FormatSettings.TimePMString = QStringLiteral("nachm.");
    vlFormatController()->TranslationChanged();
    // Rebuilt by the listener, applied again by the properties.
    EXPECT_EQ(p.EditMask(), QStringLiteral("00:00:00 cccccc;1;0"));
}

TEST_F(TTimeEditTest, AssignCopiesTheTimeSettings)
{
    // The target starts with its defaults. Time format, clock and wrapping are set away from them
    // on the source, so a setting that Assign skipped would show.
    TvlTimeEditProperties a(nullptr), b(nullptr);
    a.SetShowDate(true);
    a.SetTimeFormat(tfHourMin);
    a.SetUse24HourFormat(false);
    a.SetUseTimeFormatWhenUnfocused(false);
    a.SetAutoCorrectHours(false);
    a.SetCircular(true);
    b.Assign(&a);
    EXPECT_TRUE(b.ShowDate());
    EXPECT_EQ(b.TimeFormat(), tfHourMin);
    EXPECT_FALSE(b.Use24HourFormat());
    EXPECT_FALSE(b.UseTimeFormatWhenUnfocused());
    EXPECT_FALSE(b.AutoCorrectHours());
    EXPECT_TRUE(b.Circular());
    // The mask depends on the format and the clock, so it has to follow the copied settings as
    // well.
    EXPECT_EQ(b.EditMask(), a.EditMask());
}

TEST_F(TTimeEditTest, RegistersTheEditorItsFilterHelperAndRepositoryItem)
{
    const int index = GetRegisteredEditProperties()->IndexOf(&TvlTimeEditProperties::StaticClassInfo());
    // The index is used for the next lookup, so the test stops here if the class is not in the
    // list.
    ASSERT_GE(index, 0);
    EXPECT_EQ(GetRegisteredEditProperties()->RegistrationTexts(index),
              QStringLiteral("TimeEdit|Represents an editor displaying time values"));
    EXPECT_NE(GetFilterEditsController()->FindHelper(&TvlTimeEditProperties::StaticClassInfo()), nullptr);
    // The item must create properties of the time editor's own class, even without an owner.
    TvlEditRepositoryTimeItem item(nullptr);
    EXPECT_NE(dynamic_cast<TvlTimeEditProperties*>(item.Properties()), nullptr);
}

}  // namespace
