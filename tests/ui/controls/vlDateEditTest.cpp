// Tests of the date editor: its defaults by kind, reading typed text, what
// an unreadable date becomes, the time of day a date-only editor keeps,
// the bounds, choosing a date in the dropped calendar, and registration.
#include <cmath>

#include <gtest/gtest.h>

#include <QWindow>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "tests/harness/Mutation.h"
#include "tests/harness/XPointer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/editors/vlFormats.h"

namespace {

// Tests the date editor in three layers: its properties alone, a live control fed with simulated
// keys, and the same control on an X server with real ones. The fixture pins what the results
// depend on, namely the clock, the locale and the formats read from it, and restores them
// afterwards. This subclass only makes protected members public, so that tests can drop the
// calendar, validate and check bounds directly. A typical test gets an editor from Make, sets a
// date, zeroes Changes, acts, and then compares the date, the text and the number of reported
// changes.
class TestDateEdit : public TvlDateEdit {
public:
    using TvlDateEdit::TvlDateEdit;
    using TvlCustomDateEdit::DropDown;
    using TvlCustomEdit::ValidateEdit;
    using TvlCustomTextEdit::CheckEditorValueBounds;
};

struct TDateEditTest : TEditControlFixture {
    TDateEditTest()
    {
        // Saturday 10 February 2024, 15:00.
        SetClockSource([] { return EncodeDate(2024, 2, 10) + 0.625; });
        // The program reads its formats from the locale: so do the tests.
        SavedLocale = QLocale();
        // The order counts: the default locale is set first, the format settings are then read
        // from it, and the controller is refreshed last so that its masks and formats match.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Saved = FormatSettings;
        ReadLocaleFormatSettings(FormatSettings);
        vlFormatController()->RefreshFormats();
        AddvlFilterControlUtilsUnit(Units2);
        AddvlDateEditUnit(Units2);
        Units2.Initialize();
    }
    ~TDateEditTest() override
    {
        // The form goes first, so its editors are gone while the units are still initialized and
        // the handlers in this fixture can still be called.
        Form.reset();
        Units2.Finalize();
        FormatSettings = Saved;
        QLocale::setDefault(SavedLocale);
        // Runs after both the settings and the locale are back, or the controller would keep the
        // formats of the test.
        vlFormatController()->RefreshFormats();
        SetClockSource({});
    }
    // Plain input is the default here because a mask would limit what can be typed. An editor left
    // alone would use ikRegExpr.
    TestDateEdit* Make(TvlInputKind AKind = ikStandard)
    {
        auto* edit = TvlCustomEdit::Create<TestDateEdit>(Form.get());
        edit->Properties()->SetInputKind(AKind);
        edit->Properties()->OnEditValueChanged = TNotifyEvent(this, &TDateEditTest::changed);
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 140, 21);
        edit->HandleNeeded();
        edit->PopupWindow()->LockDeactivate(true);
        QApplication::processEvents();
        return edit;
    }
    // Types a text as the user would and validates it as leaving would.
    static bool Enter(TestDateEdit* AEdit, const String& AText)
    {
        // Focus goes to the editor and then to its inner control, which gets the keys. Ctrl+A
        // selects the old text, so the typed one replaces it. The result tells whether the text
        // was accepted.
        AEdit->SetFocus();
        QApplication::processEvents();
        AEdit->InnerEdit()->GetControl()->SetFocus();
        Key(Inner(AEdit), Qt::Key_A, Qt::ControlModifier);
        Type(Inner(AEdit), AText);
        return AEdit->ValidateEdit(false);
    }
    static QWidget* Inner(TvlCustomEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    void changed(TObject*) { ++Changes; }
    void hidden(TObject*, int AReason) { Reasons.push_back(AReason); }
    std::vector<int> Reasons;

    TFormatSettings Saved;
    QLocale SavedLocale;
    TStartupList Units2;
    // Counts value changes from any source, so tests zero it after setting their starting date.
    int Changes = 0;
};

// The day is the whole part and the time the fraction: ten o'clock adds 10/24, about 0.4167. Many
// tests check whether that fraction survives.
const TDateTime may1At10 = EncodeDate(2024, 5, 1) + EncodeTime(10, 0, 0, 0);

// The same editor on a real X server, typed into with real keys.
struct DateEditX11 : TDateEditTest {
    // Skipping here keeps the test body from running at all on a machine without a usable X
    // server.
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // Returns whether the keys could be sent. Their effect arrives later, so callers wait for it
    // before checking.
    static bool Keys(const char* AKeys) { return xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)}); }
};

TEST_F(TDateEditTest, DefaultsFollowTheKindUntilSet)
{
    TvlDateEditProperties p(nullptr);
    TvlFormatController* formats = vlFormatController();
    EXPECT_EQ(p.InputKind(), ikRegExpr);
    EXPECT_EQ(p.DateButtons(), (TDateButtons{dbClear, dbToday}));
    EXPECT_EQ(p.MaskKind(), emkRegExprEx);
    EXPECT_EQ(p.StoredEditMask(), formats->DateRegExprMask());
    EXPECT_FALSE(p.ImmediateDropDown());
    EXPECT_TRUE(p.ValidateOnEnter());

    // Nothing was set so far, so the input kind, the buttons and the mask all change with the
    // kind, and the input kind still counts as not stored.
    p.SetKind(ckDateTime);
    EXPECT_EQ(p.InputKind(), ikMask);
    EXPECT_EQ(p.DateButtons(), (TDateButtons{dbClear, dbNow}));
    EXPECT_EQ(p.MaskKind(), emkStandard);
    EXPECT_EQ(p.StoredEditMask(), formats->DateTimeStandardMask());
    EXPECT_FALSE(p.IsInputKindStored());

    // Set values win over the kind's, and are copied only when set.
    p.SetInputKind(ikStandard);
    p.SetDateButtons(TDateButtons{dbToday});
    EXPECT_TRUE(p.IsInputKindStored());
    EXPECT_FALSE(p.IsMasked());
    // The date kind would give ikRegExpr and two buttons by itself. Going back to it shows that
    // set values are not replaced.
    p.SetKind(ckDate);
    EXPECT_EQ(p.InputKind(), ikStandard);
    EXPECT_EQ(p.DateButtons(), TDateButtons{dbToday});
    TvlDateEditProperties copy(nullptr);
    // Given a value of its own first, so that the copy has something to overwrite.
    copy.SetInputKind(ikMask);
    copy.Assign(&p);
    EXPECT_EQ(copy.InputKind(), ikStandard);
    TvlDateEditProperties plain(nullptr);
    // Copying from properties with nothing set clears the earlier setting too, and the default of
    // the kind shows through again.
    copy.Assign(&plain);
    EXPECT_FALSE(copy.IsInputKindStored());
    EXPECT_EQ(copy.InputKind(), ikRegExpr);
}

TEST_F(TDateEditTest, BoundsCountOnlyWhenTheyMakeARange)
{
    struct Case {
        TDateTime Min, Max;
        bool MinDefined, MaxDefined;
    };
    // Zero stands for no bound. A single bound counts alone, but in the last row the minimum is
    // later than the maximum and neither counts.
    const Case cases[] = {
        {0, 0, false, false},
        {EncodeDate(2020, 1, 1), 0, true, false},
        {0, EncodeDate(2020, 1, 1), false, true},
        {EncodeDate(2020, 1, 1), EncodeDate(2021, 1, 1), true, true},
        {EncodeDate(2021, 1, 1), EncodeDate(2020, 1, 1), false, false},
    };
    for (const Case& c : cases) {
        TvlDateEditProperties p(nullptr);
        p.SetMinDate(c.Min);
        p.SetMaxDate(c.Max);
        // The argument picks the bound: false asks for the minimum, true for the maximum.
        EXPECT_EQ(p.IsValueBoundDefined(false), c.MinDefined) << c.Min << " " << c.Max;
        EXPECT_EQ(p.IsValueBoundDefined(true), c.MaxDefined) << c.Min << " " << c.Max;
    }
}

TEST_F(TDateEditTest, TextReadsAsADateOrNothing)
{
    TvlDateEditProperties p(nullptr);
    p.SetInputKind(ikStandard);
    const String june3 = DateToStr(EncodeDate(2024, 6, 3));
    EXPECT_EQ(p.TextToValue(june3, true).AsDouble(), EncodeDate(2024, 6, 3));
    // Words are the smart parser's: validation reads them, the plain text rule does not.
    EXPECT_TRUE(VarIsNull(p.TextToValue(QStringLiteral("today"), true)));
    Variant typed(QStringLiteral("today"));
    String error;
    bool failed = false;
    // Rewrites the variant from the word to the text of a date, which is why the plain rule can
    // read it two lines later. The date comes without the clock's time of day.
    p.ValidateDisplayValue(typed, error, failed, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(p.TextToValue(VarToStr(typed), true).AsDouble(), EncodeDate(2024, 2, 10));
    EXPECT_TRUE(VarIsNull(p.TextToValue(String(), true)));
    EXPECT_TRUE(VarIsNull(p.TextToValue(QStringLiteral("no date"), true)));
    p.SetDateOnError(deToday);
    EXPECT_EQ(p.TextToValue(QStringLiteral("no date"), true).AsDouble(), EncodeDate(2024, 2, 10));
    // The replacement follows the kind: the date kind gave the day alone, this one adds the
    // clock's 0.625, which is 15:00.
    p.SetKind(ckDateTime);
    EXPECT_EQ(p.TextToValue(QStringLiteral("no date"), true).AsDouble(), EncodeDate(2024, 2, 10) + 0.625);

    // A string that gives no date cannot be shown.
    p.SetDateOnError(deNoChange);
    Variant shown;
    // A try block and not a throw macro, because the message is checked as well. Reaching the line
    // after the call means that nothing was thrown.
    try {
        p.PrepareDisplayValue(Variant(QStringLiteral("no date")), shown, false);
        ADD_FAILURE() << "a text that is no date was shown";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Could not convert to date"));
    }
    // Cells and hints show such a value as it is instead of failing.
    EXPECT_EQ(p.GetDisplayText(Variant(QStringLiteral("no date"))), QStringLiteral("no date"));
    // A value at midnight shows as the date alone, although the kind includes a time.
    EXPECT_EQ(p.GetDisplayText(Variant(EncodeDate(2024, 6, 3))), QStringLiteral("6/3/24"));
    p.PrepareDisplayValue(Null(), shown, false);
    EXPECT_EQ(VarToStr(shown), String());
    // The special null date is shown like null, as an empty text and not as a date.
    p.PrepareDisplayValue(Variant(vlNullDate), shown, false);
    EXPECT_EQ(VarToStr(shown), String());
}

TEST_F(TDateEditTest, FixedSeedMutationsGiveFiniteDatesOrTheEditorsError)
{
    TvlDateEditProperties p(nullptr);
    p.SetInputKind(ikStandard);
    // The seeds mix plain dates, words with day offsets, the ends of the calendar, a day that does
    // not exist and surrounding blanks, so mutants land near each branch of the reading.
    const std::vector<QByteArray> seeds = {"2/10/2024",  "today+3", "12/31/9999 23:59:59", "1/1/0001",
                                           "yesterday-40000", "02/30/2024", "  now  ", "9/9/99"};
    vorlane::test::ForEachMutation(seeds, 54, 3000, [&](const QByteArray& mutant) {
        const String text = String::fromUtf8(mutant);
        const Variant value = p.TextToValue(text, true);
        if (!VarIsNull(value)) {
            EXPECT_TRUE(std::isfinite(value.AsDouble()) && IsDateValueValid(value.AsDouble())) << mutant.toStdString();
        }
        // Validation may rewrite its argument, so it gets a copy of the text.
        Variant display(text);
        String error;
        bool failed = false;
        p.ValidateDisplayValue(display, error, failed, nullptr);
        // Two outcomes are allowed: success, or this one error text. An exception that escapes
        // would fail the test as well.
        if (failed) {
            EXPECT_EQ(error, QStringLiteral("Invalid Date")) << mutant.toStdString();
        }
    });
}

TEST_F(TDateEditTest, AnUnreadableDateFollowsDateOnError)
{
    struct Case {
        TDateOnError OnError;
        bool Accepted;
        bool Null;
    };
    // With deNoChange the text is refused. The other two accept it and put today's date or null in
    // its place.
    for (const Case& c : {Case{deNoChange, false, false}, Case{deToday, true, false}, Case{deNull, true, true}}) {
        TestDateEdit* edit = Make();
        edit->SetDate(may1At10);
        edit->Properties()->SetDateOnError(c.OnError);
        EXPECT_EQ(Enter(edit, QStringLiteral("13/45/x")), c.Accepted) << int(c.OnError);
        // A refusal keeps the wrong text for correction and leaves the old value alone. For
        // deToday only the day is compared, since the old time of day may be carried over.
        if (!c.Accepted) {
            EXPECT_EQ(edit->Text(), QStringLiteral("13/45/x"));
            EXPECT_EQ(edit->Date(), may1At10);
        } else if (c.Null)
            EXPECT_TRUE(VarIsNull(edit->EditValue()));
        else
            EXPECT_EQ(std::trunc(edit->Date()), EncodeDate(2024, 2, 10));
        // Each pass starts with a new editor, so no text, value or setting carries over.
        delete edit;
    }
}

// Clearing the text and leaving clears the value and reports it once; a
// date-only editor that keeps the time of day keeps only that time.
TEST_F(TDateEditTest, ClearingTheTextClearsTheValueAndReportsItOnce)
{
    struct Case {
        TvlCalendarKind Kind;
        bool SaveTime;
        TvlInputKind Input;
    };
    // Saving the time matters only for the date kind: the third row saves it too, but its kind
    // includes the time and clearing gives null. The last row repeats the fourth with a mask.
    for (const Case c : {Case{ckDate, false, ikStandard}, Case{ckDateTime, false, ikStandard},
                         Case{ckDateTime, true, ikStandard}, Case{ckDate, true, ikStandard},
                         Case{ckDate, true, ikRegExpr}}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << " save time " << c.SaveTime << " input "
                                        << int(c.Input));
        TestDateEdit* edit = Make(c.Input);
        edit->Properties()->SetKind(c.Kind);
        edit->Properties()->SetSaveTime(c.SaveTime);
        edit->SetDate(may1At10);
        // Setting the date above may have counted already. Only the clearing is to be measured.
        Changes = 0;
        edit->SetFocus();
        QApplication::processEvents();
        edit->InnerEdit()->GetControl()->SetFocus();
        Key(Inner(edit), Qt::Key_A, Qt::ControlModifier);
        Key(Inner(edit), Qt::Key_Delete);
        ASSERT_TRUE(edit->Text().isEmpty());
        ASSERT_TRUE(edit->ValidateEdit(false));
        // What remains is the fraction for 10:00 with no day, and both the edit value and the date
        // must show it.
        if (c.Kind == ckDate && c.SaveTime) {
            EXPECT_NEAR(edit->EditValue().AsDouble(), EncodeTime(10, 0, 0, 0), 1e-9);
            EXPECT_NEAR(edit->Date(), EncodeTime(10, 0, 0, 0), 1e-9);
        } else
            EXPECT_TRUE(VarIsNull(edit->EditValue()));
        EXPECT_EQ(Changes, 1);
        delete edit;
    }
}

TEST_F(TDateEditTest, ADateOnlyEditorKeepsTheTimeOfItsValue)
{
    for (const bool saveTime : {true, false}) {
        TestDateEdit* edit = Make();
        edit->Properties()->SetSaveTime(saveTime);
        edit->SetDate(may1At10);
        // The full value is held in both passes: the setting decides whether an old time is added
        // to a new day, not whether a given time is accepted.
        ASSERT_NEAR(edit->Date(), may1At10, 1e-9);
        ASSERT_TRUE(Enter(edit, DateToStr(EncodeDate(2024, 6, 3))));
        ASSERT_TRUE(edit->ModifiedAfterEnter());
        // The typed text has no time. With saving on, 3 June gets the old 10:00 added, otherwise
        // it stays at midnight.
        EXPECT_NEAR(edit->Date(), EncodeDate(2024, 6, 3) + (saveTime ? EncodeTime(10, 0, 0, 0) : 0), 1e-9) << saveTime;
        // Setting a date without time from code keeps the time too.
        edit->SetDate(EncodeDate(2024, 7, 4));
        EXPECT_NEAR(edit->Date(), EncodeDate(2024, 7, 4) + (saveTime ? EncodeTime(10, 0, 0, 0) : 0), 1e-9) << saveTime;
        delete edit;
    }
}

TEST_F(TDateEditTest, MinDateRefusesEarlierTextAndRaisesEarlierValues)
{
    TestDateEdit* edit = Make();
    edit->Properties()->SetMinDate(EncodeDate(2020, 1, 1));
    EXPECT_FALSE(Enter(edit, DateToStr(EncodeDate(2019, 12, 31))));
    // The bound itself is allowed, so the first accepted day is 1 January 2020.
    EXPECT_TRUE(Enter(edit, DateToStr(EncodeDate(2020, 1, 1))));
    edit->SetDate(EncodeDate(2019, 6, 1));
    // Typed text under the minimum is refused, but a value set from code is raised to it by this
    // check. Only the day is compared.
    edit->CheckEditorValueBounds();
    EXPECT_EQ(std::trunc(edit->Date()), EncodeDate(2020, 1, 1));
}

TEST_F(TDateEditTest, ChoosingADateInTheCalendarSetsItOnceAndTheShownOneNotAtAll)
{
    TestDateEdit* edit = Make(ikRegExpr);
    edit->SetDate(may1At10);
    edit->SetFocus();
    QApplication::processEvents();
    edit->InnerEdit()->GetControl()->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->Focused());
    Changes = 0;
    edit->DropDown();
    QApplication::processEvents();
    TvlPopupCalendar* calendar = edit->Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(edit->ActiveProperties()->PopupControl(), calendar);
    // The calendar gets the day without its 10:00. The time must come back from the editor when a
    // day is chosen.
    EXPECT_EQ(calendar->SelectDate(), EncodeDate(2024, 5, 1));
    EXPECT_EQ(calendar->FirstDate(), EncodeDate(2024, 5, 1));

    calendar->SetSelectDate(EncodeDate(2024, 5, 20));
    // Raised by hand to stand for the user's choice, because the lines before only move the
    // selection.
    calendar->OnDateChanged(calendar);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(edit->ModifiedAfterEnter());
    // The new day takes over the time of the old value: 20 May at 10:00.
    EXPECT_NEAR(edit->Date(), EncodeDate(2024, 5, 20) + EncodeTime(10, 0, 0, 0), 1e-9);
    String text;
    // The expected text comes from the editor's own formatting, so the check does not depend on
    // how a date is written.
    edit->GetDateText(text, edit->Date());
    EXPECT_EQ(edit->Text(), text);

    // The date it shows again: nothing happens, not even a new text.
    edit->SetModifiedAfterEnter(false);
    calendar->OnDateChanged(calendar);
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(edit->ModifiedAfterEnter());
    // The popup still closes when the date is unchanged, with the same reason that the Enter key
    // gives in the test below.
    EXPECT_EQ(edit->CloseUpReason(), 4);
}

TEST_F(TDateEditTest, CalendarKeysCloseThePopupWithTheirReasons)
{
    struct Case {
        uint16_t Key;
        TShiftState Shift;
        int Reason;
    };
    // VK_F1 + 3 is F4. It closes with the same reason as Alt+Down, while Escape and Enter each
    // have their own.
    const Case cases[] = {{VK_ESCAPE, {}, 3}, {VK_RETURN, {}, 4}, {VK_F1 + 3, {}, 2}, {VK_DOWN, {ssAlt}, 2}};
    for (const Case& c : cases) {
        TestDateEdit* edit = Make();
        Reasons.clear();
        edit->DropDown();
        QApplication::processEvents();
        // Can be set only after dropping, when the calendar is there. The fixture's handler then
        // receives the reason code directly.
        edit->Calendar()->OnHidePopup = TvlCalendarHidePopupEvent(this, &TDateEditTest::hidden);
        // KeyDown takes the key by reference and the case is constant, so it works on a copy.
        uint16_t key = c.Key;
        edit->Calendar()->KeyDown(key, c.Shift);
        EXPECT_EQ(Reasons, std::vector<int>{c.Reason}) << c.Key;
        delete edit;
    }
}

TEST_F(TDateEditTest, RegistersTheEditorItsFilterHelperAndRelativeDates)
{
    EXPECT_EQ(FindEditPropertiesClass(QStringLiteral("TvlDateEditProperties")), &TvlDateEditProperties::StaticClassInfo());
    const TvlFilterDateEditHelper* helper = TvlFilterDateEditHelper::Instance();
    EXPECT_EQ(GetFilterEditsController()->FindHelper(&TvlDateEditProperties::StaticClassInfo()), helper);
    const TvlFilterControlOperators plain = helper->SupportedOperators(nullptr, nullptr, false);
    const TvlFilterControlOperators extended = helper->SupportedOperators(nullptr, nullptr, true);
    for (TvlFilterControlOperator op = 1; op <= vlFilterControlOperatorMax; ++op) {
        // Without the extended set, 1 to 10 are offered except 7 and 8. With it, the rest are
        // offered as well, so number 15, checked below, appears only there.
        const bool like = op == 7 || op == 8;
        EXPECT_EQ(bool(plain & FilterControlOperatorBit(op)), !like && op <= 10) << int(op);
        EXPECT_EQ(bool(extended & FilterControlOperatorBit(op)), !like) << int(op);
    }
    EXPECT_EQ(GetFilterControlOperatorText(15), QStringLiteral("is yesterday"));

    TvlDateEditProperties source(nullptr);
    // Both settings differ from what the filter editor must have, which proves that it overrides
    // them instead of copying the source.
    source.SetDateOnError(deToday);
    source.SetInputKind(ikMask);
    auto edit = helper->GetFilterEdit(&source);
    ASSERT_NE(dynamic_cast<TvlDateEdit*>(edit.get()), nullptr);
    const auto* p = static_cast<TvlDateEdit*>(edit.get())->ActiveProperties();
    EXPECT_EQ(p->DateOnError(), deNull);
    EXPECT_EQ(p->InputKind(), ikRegExpr);
    EXPECT_EQ(p->DateButtons(), (TDateButtons{dbClear, dbToday}));
}

}  // namespace

namespace {

TEST_F(TDateEditTest, TheDateTimeKindDropsTheCalendarWithItsTimeAndTypesTimeDigitsByTheTimeRules)
{
    TestDateEdit* edit = Make(ikMask);
    edit->Properties()->SetKind(ckDateTime);
    edit->SetDate(EncodeDate(2024, 5, 1) + EncodeTime(10, 0, 0, 0));
    edit->SetFocus();
    QApplication::processEvents();
    edit->InnerEdit()->GetControl()->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit->Focused());

    // The hour of the masked text: a 7 over 10 is no hour, so it becomes 07.
    TvlFormatStandardMaskItemInfo hour;
    // Positions count from 1. The loop stops at the first one inside the hour. If there is none it
    // runs past the end, and the assertion after it stops the test before the unfilled part is
    // used.
    int position = 1;
    while (position <= int(edit->Text().size()) &&
           !(edit->ActiveProperties()->GetTimePartInfo(position, hour) && hour.Kind == dtiHour))
        ++position;
    ASSERT_LE(position, int(edit->Text().size())) << edit->Text().toStdString();
    // The start counts from 1 and mid from 0, hence the minus one here and in the selections
    // below.
    EXPECT_EQ(edit->Text().mid(hour.Start - 1, 2), QStringLiteral("10"));
    // Selects only the first digit of "10". Replacing it would give 70, so the whole hour is
    // rewritten.
    edit->SetSelection(hour.Start - 1, 1);
    Type(Inner(edit), QStringLiteral("7"));
    EXPECT_EQ(edit->Text().mid(hour.Start - 1, 2), QStringLiteral("07"));
    // A letter is no digit of an hour.
    edit->SetSelection(hour.Start - 1, 1);
    Type(Inner(edit), QStringLiteral("x"));
    EXPECT_EQ(edit->Text().mid(hour.Start - 1, 2), QStringLiteral("07"));

    edit->DropDown();
    QApplication::processEvents();
    TvlPopupCalendar* calendar = edit->Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->Kind(), ckDateTime);
    EXPECT_TRUE(calendar->TimeEdit()->Visible());
    // The calendar opens with the 7 just typed, although the text was not validated in between.
    EXPECT_NEAR(calendar->TimeEdit()->Time(), EncodeTime(7, 0, 0, 0), 1e-9);
    // Escape in the time editor closes the popup until the time was changed.
    auto* popup = dynamic_cast<TvlDateEditPopupWindow*>(edit->PopupWindow());
    ASSERT_NE(popup, nullptr);
    // Whether a key belongs to the calendar depends on the active control, so the time editor is
    // made active first.
    popup->SetActiveControl(calendar->TimeEdit());
    EXPECT_TRUE(popup->IsCalendarKey(VK_ESCAPE, {}));
    // Once the time is edited, Escape is left to the time editor and no longer closes the popup.
    calendar->TimeEdit()->SetModifiedAfterEnter(true);
    EXPECT_FALSE(popup->IsCalendarKey(VK_ESCAPE, {}));
    // The time editor's time comes with the chosen day.
    calendar->TimeEdit()->SetTime(EncodeTime(11, 30, 0, 0));
    calendar->SetSelectDate(EncodeDate(2024, 5, 20));
    // The button takes the day and the time together: 20 May at 11:30, not the 07:00 the editor
    // held before.
    calendar->OKButton()->PerformClick();
    EXPECT_NEAR(edit->Date(), EncodeDate(2024, 5, 20) + EncodeTime(11, 30, 0, 0), 1e-9);
}

}  // namespace

// A date-only editor that keeps the time of day, cleared by the user and
// left with Tab, holds that time alone, shows it and says so once.
TEST_F(DateEditX11, ClearingADateOnlyValueKeepsItsTimeAlone)
{
    for (const TvlInputKind input : {ikRegExpr, ikStandard}) {
        SCOPED_TRACE(int(input));
        TestDateEdit* edit = Make(input);
        // The test relies on this default, since it does not set it itself.
        ASSERT_TRUE(edit->Properties()->SaveTime());
        // Gives Tab somewhere to go. Leaving the editor is what triggers the validation being
        // tested.
        auto* next = new TEdit(Form.get());
        next->SetParent(Form.get());
        next->SetBounds(10, 80, 60, 21);
        edit->SetDate(may1At10);
        Changes = 0;
        // The window must be on screen and in its final place before the pointer moves, or the
        // mapped position would point elsewhere.
        ASSERT_TRUE(xpointer::WaitFor([&] { return Inner(edit)->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
        ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
        ASSERT_TRUE(xpointer::MoveTo(Inner(edit)->mapToGlobal(QPoint(10, Inner(edit)->height() / 2))));
        ASSERT_TRUE(xpointer::Click());
        // Real input arrives asynchronously, so each step waits for its effect before the next one
        // is sent.
        ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
        ASSERT_TRUE(Keys("ctrl+a"));
        ASSERT_TRUE(Keys("Delete"));
        // An editor with a mask may show its blank form instead of an empty text, so either counts
        // as cleared.
        ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text().trimmed().isEmpty() || edit->Text() == edit->Properties()->GetEmptyText(true); }));
        ASSERT_TRUE(Keys("Tab"));
        ASSERT_TRUE(xpointer::WaitFor([&] { return next->Focused(); }));
        EXPECT_NEAR(edit->Date(), EncodeTime(10, 0, 0, 0), 1e-9);
        EXPECT_EQ(Changes, 1);
        EXPECT_TRUE(edit->Text().contains(QStringLiteral("10:00"))) << edit->Text().toStdString();
        // Removed with the editor, so the next pass has no second control at the same place or in
        // the Tab order.
        delete next;
        delete edit;
    }
}

// A typed year outside the two-digit window stays the year typed, also when a
// validation handler looks at the text first.
TEST_F(DateEditX11, ATypedFourDigitYearIsKeptAsTyped)
{
    struct Case {
        const char* Typed;
        TDateTime Expected;
    };
    // The first three years need all four digits to be read correctly. 1999 is an ordinary year
    // for comparison.
    const Case cases[] = {
        {"6/15/1850", EncodeDate(1850, 6, 15)},
        {"1/1/2100", EncodeDate(2100, 1, 1)},
        {"3/1/1700", EncodeDate(1700, 3, 1)},
        {"7/4/1999", EncodeDate(1999, 7, 4)},
    };
    for (const bool handler : {false, true}) {
        TestDateEdit* edit = Make(ikStandard);
        String seen;
        // The handler only records the text it is given and changes nothing, so both passes must
        // end with the same dates.
        if (handler)
            edit->Properties()->OnValidate = TvlEditValidateEvent::FromFunction(
                [&](TObject*, Variant& ADisplayValue, String&, bool&) { seen = VarToStr(ADisplayValue); });
        auto* next = new TEdit(Form.get());
        next->SetParent(Form.get());
        next->SetBounds(10, 80, 60, 21);
        ASSERT_TRUE(xpointer::WaitFor([&] { return Inner(edit)->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
        ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
        ASSERT_TRUE(xpointer::MoveTo(Inner(edit)->mapToGlobal(QPoint(10, Inner(edit)->height() / 2))));
        ASSERT_TRUE(xpointer::Click());
        // One editor serves all rows. Shift+Tab at the end of a row brings the focus back, and the
        // wait at the start of the next one makes sure that it arrived.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Typed) + (handler ? " with a handler" : ""));
            ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
            ASSERT_TRUE(Keys("ctrl+a"));
            ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QString::fromLatin1(c.Typed)}));
            // Tab is sent only after the whole text has arrived, since leaving earlier would
            // validate a part of it.
            ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text() == QString::fromLatin1(c.Typed); }));
            ASSERT_TRUE(Keys("Tab"));
            ASSERT_TRUE(xpointer::WaitFor([&] { return next->Focused(); }));
            // Compares the full value, so a stray time of day would fail as well as a wrong
            // century.
            EXPECT_DOUBLE_EQ(edit->Date(), c.Expected) << DateToStr(edit->Date()).toStdString();
            ASSERT_TRUE(Keys("shift+Tab"));
            if (handler) {
                // The handler's text is turned into a date before comparing, because it need not
                // be written the way it was typed.
                EXPECT_EQ(DateToStr(StrToDate(seen)), DateToStr(c.Expected)) << seen.toStdString();
            }
        }
        delete next;
        delete edit;
    }
}
