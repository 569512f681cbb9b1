// Tests of the spin editor: stepping within bounds, around them and at the
// limits of its types, reading texts, keys, the held-button repeat, the
// button rectangles and arrows, streaming and registration.
#include <cmath>
#include <limits>

#include <QImage>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Startup.h"
#include "tests/harness/Mutation.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlProgressBarFilter.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/editors/vlEditPaintUtils.h"

namespace {

// Tests the spin editor on live controls where focus, keys, mouse or timers matter, and on bare
// properties, view data or a painted cell where they do not. TSpinEditTest pins the global format
// settings and registers the units; its Make returns a focused editor whose changes are counted in
// Changes. Steps enter through DoStep, keys, the wheel or the button under the pointer, and are
// read back from Value. Repeat timers are fired by hand through TimeOut, so the tests on held
// buttons do not wait for real time.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// FormatSettings is global, and the tests depend on its decimal separator. It is saved before
// being set to the defaults and put back in the destructor, so a test may change the separator
// without touching the tests that run after it.
struct TSpinEditTest : TEditControlFixture {
    TSpinEditTest()
    {
        Saved = FormatSettings;
        FormatSettings = DefaultFormatSettings();
        AddvlFilterControlUtilsUnit(Units2);
        AddvlSpinEditUnit(Units2);
        Units2.Initialize();
    }
    ~TSpinEditTest() override
    {
        Units2.Finalize();
        FormatSettings = Saved;
    }
    // The value type is set before the change handler is attached, and the focus comes last, when
    // the control has its parent, bounds and handle. The keyboard tests rely on the editor being
    // focused on return.
    TvlSpinEdit* Make(TvlSpinEditValueType AType = vtInt)
    {
        auto* edit = TvlCustomEdit::Create<TvlSpinEdit>(Form.get());
        edit->Properties()->SetValueType(AType);
        edit->Properties()->OnChange = TNotifyEvent(this, &TSpinEditTest::changed);
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 120, 21);
        edit->HandleNeeded();
        edit->SetFocus();
        QApplication::processEvents();
        return edit;
    }
    // Keys and typed text go to this inner widget; the mouse and wheel events of these tests go to
    // the editor's outer widget instead.
    static QWidget* Inner(TvlSpinEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    // Takes the button's kind as its index in ButtonsInfo. The point is in the outer widget's
    // coordinates and holds only as long as the layout does, so it is to be asked for again after
    // the buttons change.
    static QPoint CentreOf(TvlSpinEdit* AEdit, int AButton)
    {
        const TRect& r = AEdit->EditViewInfo()->ButtonsInfo[size_t(AButton)]->Bounds;
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void changed(TObject*) { ++Changes; }

    int Changes = 0;
    TFormatSettings Saved;
    TStartupList Units2;
};

// Each row: value type, bounds (none when both 0), circular, start value,
// increment, step, the value after it, and whether the text changed.
TEST_F(TSpinEditTest, StepsStayInsideBoundsWrapWhenCircularAndStopAtTheTypeLimits)
{
    struct TCase {
        const char* Name;
        TvlSpinEditValueType Type;
        double Min, Max;
        bool Circular;
        Variant Start;
        double Increment;
        TvlSpinEditButtonKind Step;
        Variant Expected;
        bool Changed;
    };
    // The rows pin down these rules. A step that would pass a bound stops on it: 9.5 + 1 gives 10.
    // A circular editor wraps only when it stands on the bound already, so 9 goes up to 0, but a
    // page from 5 stops at 9. A start below the minimum is lifted to it by Up, 2 to 5, and left
    // alone by Down. At the ends of Int64 the value stays put instead of overflowing. Floats stop
    // at 1.7e308 either way, and 3 + 0.4 rounds back to 3.
    const TCase cases[] = {
        {"at the top, Up", vtInt, 0, 10, false, Variant(int64_t{10}), 1, sbkForward, Variant(int64_t{10}), false},
        {"at the top, PageUp", vtInt, 0, 10, false, Variant(int64_t{10}), 1, sbkFastForward, Variant(int64_t{10}), false},
        {"at the top, Down", vtInt, 0, 10, false, Variant(int64_t{10}), 1, sbkBackward, Variant(int64_t{9}), true},
        {"half a step below the top", vtFloat, 0, 10, false, Variant(9.5), 1, sbkForward, Variant(10.0), true},
        {"circular, down from 0", vtInt, 0, 9, true, Variant(int64_t{0}), 1, sbkBackward, Variant(int64_t{9}), true},
        {"circular, up from 9", vtInt, 0, 9, true, Variant(int64_t{9}), 1, sbkForward, Variant(int64_t{0}), true},
        {"circular, a page past the range", vtInt, 0, 9, true, Variant(int64_t{5}), 30, sbkFastForward,
         Variant(int64_t{9}), true},
        {"below the minimum, Up", vtInt, 5, 10, false, Variant(int64_t{2}), 1, sbkForward, Variant(int64_t{5}), true},
        {"below the minimum, Down", vtInt, 5, 10, false, Variant(int64_t{2}), 1, sbkBackward, Variant(int64_t{2}), false},
        {"Int64 highest, Up", vtInt, 0, 0, false, Variant(kMax), 1, sbkForward, Variant(kMax), false},
        {"Int64 lowest, Down", vtInt, 0, 0, false, Variant(kMin), 1, sbkBackward, Variant(kMin), false},
        {"Int64 near the top, a page", vtInt, 0, 0, false, Variant(kMax - 3), 1, sbkFastForward, Variant(kMax), true},
        {"Int64 lowest, Up", vtInt, 0, 0, false, Variant(kMin), 1, sbkForward, Variant(kMin + 1), true},
        {"float at the top", vtFloat, 0, 0, false, Variant(1.7e308), 1e308, sbkForward, Variant(1.7e308), false},
        {"float past the bottom", vtFloat, 0, 0, false, Variant(-1.6e308), 1e307, sbkFastBackward, Variant(-1.7e308),
         true},
        {"a 0.4 step on integers", vtInt, 0, 0, false, Variant(int64_t{3}), 0.4, sbkForward, Variant(int64_t{3}), false},
    };
    for (const TCase& c : cases) {
        TvlSpinEdit* edit = Make(c.Type);
        TvlSpinEditProperties* p = edit->Properties();
        p->SetMinValue(c.Min);
        p->SetMaxValue(c.Max);
        p->SetCircular(c.Circular);
        p->SetIncrement(c.Increment);
        // A page is ten increments in every row: from kMax - 3 it would lead 7 past the highest
        // Int64, and from -1.6e308 a page of 1e308 would leave the range of a double, so both must
        // stop early.
        p->SetLargeIncrement(c.Increment * 10);
        edit->SetValue(c.Start);
        // Counting starts after the setup, so Changes holds the effect of the step alone.
        Changes = 0;
        EXPECT_EQ(edit->DoStep(c.Step), c.Changed) << c.Name;
        const Variant value = edit->Value();
        // The value keeps the variant type of its value type whatever the increment was, even
        // after a fractional step on an integer.
        EXPECT_EQ(VarType(value), c.Type == vtInt ? varInt64 : varDouble) << c.Name;
        if (c.Type == vtInt)
            EXPECT_EQ(value.AsInt64(), c.Expected.AsInt64()) << c.Name;
        else
            EXPECT_EQ(value.AsDouble(), c.Expected.AsDouble()) << c.Name;
        EXPECT_EQ(Changes, c.Changed ? 1 : 0) << c.Name;
        // The editor is removed after its row, so the next one starts on a form without leftovers.
        delete edit;
    }
}

TEST_F(TSpinEditTest, TextsReadAsNumbersOfTheValueType)
{
    TvlSpinEditProperties p(nullptr);
    // Floats accept an exponent up to 1.7e308, but not 1.8e308, infinity or not-a-number. Integers
    // take plain digits with a sign only: "1.0" and "1e3" fail though they are whole numbers, and
    // so do both hexadecimal forms and the empty text. The last row is one more than the highest
    // Int64.
    const struct {
        TvlSpinEditValueType Type;
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {
        {vtFloat, "1.5", true, 1.5},      {vtFloat, "1,5", false, 0},       {vtFloat, "-2e3", true, -2000},
        {vtFloat, "1.7e308", true, 1.7e308}, {vtFloat, "1.8e308", false, 0}, {vtFloat, "inf", false, 0},
        {vtFloat, "nan", false, 0},       {vtFloat, "0x10", false, 0},      {vtInt, "42", true, 42},
        {vtInt, "-7", true, -7},          {vtInt, "1e3", false, 0},         {vtInt, "1.0", false, 0},
        {vtInt, "$10", false, 0},         {vtInt, "0x10", false, 0},        {vtInt, "", false, 0},
        {vtInt, "9223372036854775808", false, 0},
    };
    for (const auto& c : cases) {
        p.SetValueType(c.Type);
        Variant v;
        EXPECT_EQ(p.StrToValue(QString::fromLatin1(c.Text), v), c.Ok) << c.Text;
        // The value is looked at only after a successful reading; for a refused text just the
        // result counts.
        if (c.Ok) {
            EXPECT_EQ(v.AsDouble(), c.Value) << c.Text;
        }
    }
    p.SetValueType(vtInt);
    Variant v;
    ASSERT_TRUE(p.StrToValue(QStringLiteral("9223372036854775807"), v));
    // Compared as Int64, because a double cannot hold this number exactly and would round it up to
    // 9223372036854775808.
    EXPECT_EQ(v.AsInt64(), kMax);
    // The locale's separator reads, the other one does not.
    FormatSettings.DecimalSeparator = QChar(',');
    p.SetValueType(vtFloat);
    EXPECT_TRUE(p.StrToValue(QStringLiteral("1,5"), v));
    EXPECT_EQ(v.AsDouble(), 1.5);
    EXPECT_FALSE(p.StrToValue(QStringLiteral("1.5"), v));
    // The step kinds are numbered 0 to 3, so 4 is the first index without an increment.
    EXPECT_THROW(p.GetIncrementValue(4), EvxException);
}

TEST_F(TSpinEditTest, FixedSeedMutationsReadAsNumbersInTheTypeRangeOrNothing)
{
    TvlSpinEditProperties p(nullptr);
    const std::vector<QByteArray> seeds = {"1.5", "-1.7e308", "9223372036854775807", "  -0 ", "12e", "$FF"};
    // The random seed is fixed, so a failing mutant comes up again in the next run. The check
    // needs no expected values: a text is either refused or gives an Int64 for the integer type
    // and a finite number of at most 1.7e308 in size for the float type.
    vorlane::test::ForEachMutation(seeds, 53, 3000, [&](const QByteArray& mutant) {
        const String text = String::fromUtf8(mutant);
        for (TvlSpinEditValueType type : {vtInt, vtFloat}) {
            p.SetValueType(type);
            Variant v;
            if (!p.StrToValue(text, v))
                continue;
            if (type == vtInt)
                EXPECT_EQ(VarType(v), varInt64);
            else
                EXPECT_TRUE(std::isfinite(v.AsDouble()) && std::fabs(v.AsDouble()) <= 1.7e308);
        }
    });
}

TEST_F(TSpinEditTest, TypingTakesEitherSeparatorAndAnExponentButAnIntegerRefusesIt)
{
    TvlSpinEdit* edit = Make(vtFloat);
    edit->SetValue(Variant(0.0));
    // Selecting everything first makes the typed text replace the old one instead of being
    // inserted into it.
    edit->SelectAll();
    Type(Inner(edit), QStringLiteral("2,5"));
    // The typed comma is turned into the separator in force, a point under the default settings,
    // so the text can be read as 2.5. A letter such as x is dropped at the keyboard and leaves the
    // text as it was.
    EXPECT_EQ(edit->Text(), QStringLiteral("2.5"));
    EXPECT_TRUE(edit->TextTyped());
    EXPECT_EQ(edit->Value().AsDouble(), 2.5);
    Type(Inner(edit), QStringLiteral("x"));
    EXPECT_EQ(edit->Text(), QStringLiteral("2.5"));

    TvlSpinEdit* integer = Make(vtInt);
    integer->SelectAll();
    Type(Inner(integer), QStringLiteral("1e3"));
    EXPECT_EQ(integer->Text(), QStringLiteral("1e3"));  // typed, but no integer:
    EXPECT_EQ(integer->Value().AsInt64(), 0);           // the last good value stays
    String error;
    Variant value;
    EXPECT_FALSE(integer->TextToValue(Variant(QStringLiteral("1e3")), false, error, value));
    EXPECT_EQ(error, String());  // silent without ExceptionOnInvalidInput
    integer->Properties()->SetExceptionOnInvalidInput(true);
    // With ExceptionOnInvalidInput on, the second argument decides how a failure is reported: true
    // throws, false returns it with the message in error. With the setting off, the message stays
    // empty.
    EXPECT_THROW(integer->TextToValue(Variant(QStringLiteral("1e3")), true, error, value), EvlEditError);
    EXPECT_FALSE(integer->TextToValue(Variant(QStringLiteral("1e3")), false, error, value));
    EXPECT_EQ(error, QStringLiteral("Invalid numeric value"));
}

TEST_F(TSpinEditTest, AGetValueHandlerConvertsOtherTexts)
{
    TvlSpinEdit* edit = Make(vtInt);
    struct THandler : TObject {
        void get(TObject*, const String& AText, Variant& AValue, String&, bool& AError)
        {
            // The handler settles just this one text and leaves the arguments alone for others, so
            // "eleven" keeps the failure of the ordinary reading.
            if (AText == QStringLiteral("ten")) {
                AValue = Variant(10);
                AError = false;
            }
        }
    } handler;
    edit->Properties()->OnGetValue = TvlSpinEditGetValueEvent(&handler, &THandler::get);
    String error;
    Variant value;
    EXPECT_TRUE(edit->TextToValue(Variant(QStringLiteral("ten")), true, error, value));
    // The handler supplied a plain int 10; the editor brings it to the value type, so callers get
    // an Int64 all the same.
    EXPECT_EQ(VarType(value), varInt64);
    EXPECT_EQ(value.AsInt64(), 10);
    EXPECT_FALSE(edit->TextToValue(Variant(QStringLiteral("eleven")), false, error, value));
}

TEST_F(TSpinEditTest, OutOfBoundsTextIsClampedOrRefusedWithExceptionOnInvalidInput)
{
    TvlSpinEdit* edit = Make(vtInt);
    edit->Properties()->SetMinValue(0);
    edit->Properties()->SetMaxValue(10);
    edit->SelectAll();
    Type(Inner(edit), QStringLiteral("15"));
    // Without ExceptionOnInvalidInput a number out of bounds is no error: 15 is pulled to the
    // maximum of 10 and validation succeeds.
    EXPECT_TRUE(edit->ValidateEdit(false));
    EXPECT_EQ(edit->Value().AsInt64(), 10);
    edit->Properties()->SetExceptionOnInvalidInput(true);
    edit->SelectAll();
    Type(Inner(edit), QStringLiteral("15"));
    Variant display(QStringLiteral("15"));
    String error;
    bool failed = false;
    // Asks the properties directly, so that the refusal comes back in failed and error, where the
    // test can read it.
    edit->Properties()->ValidateDisplayValue(display, error, failed, edit);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, QStringLiteral("Value out of bounds"));
}

TEST_F(TSpinEditTest, StepKeysStepAndUseCtrlIncrementAsksForCtrl)
{
    TvlSpinEdit* edit = Make(vtInt);
    edit->SetValue(Variant(int64_t{5}));
    Key(Inner(edit), Qt::Key_Up);
    EXPECT_EQ(edit->Value().AsInt64(), 6);
    Key(Inner(edit), Qt::Key_PageDown);
    // 6 - 10 = -4: PageDown takes the large increment although the fast buttons are not shown.
    EXPECT_EQ(edit->Value().AsInt64(), -4);  // LargeIncrement without fast buttons
    EXPECT_EQ(edit->PressedState(), 0);      // released with the key
    edit->Properties()->SetUseCtrlIncrement(true);
    Key(Inner(edit), Qt::Key_Up);
    // With UseCtrlIncrement on, the bare arrow no longer steps, so the value stays at -4 until
    // Ctrl is held as well.
    EXPECT_EQ(edit->Value().AsInt64(), -4);
    Key(Inner(edit), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(edit->Value().AsInt64(), -3);
    // The wheel steps too.
    QWheelEvent wheel(QPointF(5, 5), QPointF(Inner(edit)->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle of -120 is one notch towards the user and steps down once, from -3 to -4. It does
    // so without Ctrl, so UseCtrlIncrement does not hold back the wheel.
    QApplication::sendEvent(edit->Widget(), &wheel);
    EXPECT_EQ(edit->Value().AsInt64(), -4);
}

// A held button steps at once, after 400 ms, then every 100 ms while the
// pointer stays on it.
TEST_F(TSpinEditTest, AHeldButtonRepeatsAfter400ThenEvery100MsOnlyWhileThePointerIsOnIt)
{
    TvlSpinEdit* edit = Make(vtInt);
    edit->SetValue(Variant(int64_t{0}));
    QWidget* w = edit->Widget();
    const QPoint up = CentreOf(edit, sbkForward);
    // The pointer is moved onto the button before the press, as a real mouse would do.
    Mouse(w, QEvent::MouseMove, up, Qt::NoButton, Qt::NoButton);
    edit->DoubleClickTimer()->SetEnabled(false);
    Mouse(w, QEvent::MouseButtonPress, up, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(edit->Value().AsInt64(), 1);
    ASSERT_NE(edit->RepeatTimer(), nullptr);
    EXPECT_EQ(edit->RepeatTimer()->Interval(), 400u);
    // Fires the timer by hand. This first time-out steps and also shortens the interval from 400
    // to 100; the later ones only step.
    edit->RepeatTimer()->TimeOut();
    EXPECT_EQ(edit->RepeatTimer()->Interval(), 100u);
    EXPECT_EQ(edit->Value().AsInt64(), 2);
    edit->RepeatTimer()->TimeOut();
    EXPECT_EQ(edit->Value().AsInt64(), 3);
    // The pointer moves over the text with the button still held. The timer goes on existing,
    // which the next check requires, but its time-outs pass without a step until the pointer is
    // back.
    Mouse(w, QEvent::MouseMove, QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
    ASSERT_NE(edit->RepeatTimer(), nullptr);
    edit->RepeatTimer()->TimeOut();
    EXPECT_EQ(edit->Value().AsInt64(), 3);  // paused off the button
    Mouse(w, QEvent::MouseMove, up, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(edit->Value().AsInt64(), 3);  // no extra step on coming back
    edit->RepeatTimer()->TimeOut();
    EXPECT_EQ(edit->Value().AsInt64(), 4);
    Mouse(w, QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton);
    // The release removes the timer and adds no step of its own, so the value stays at what the
    // press and the time-outs made of it.
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    EXPECT_EQ(edit->Value().AsInt64(), 4);
}

// A key that is no step ends the held button's tracking: with the mouse
// button still held, the pointer going off the button and back neither
// presses it again nor starts the repeat.
TEST_F(TSpinEditTest, AKeyEndsTheHeldButtonsTrackingForGood)
{
    TvlSpinEdit* edit = Make(vtInt);
    edit->SetValue(Variant(int64_t{0}));
    QWidget* w = edit->Widget();
    const QPoint up = CentreOf(edit, sbkForward);
    Mouse(w, QEvent::MouseMove, up, Qt::NoButton, Qt::NoButton);
    edit->DoubleClickTimer()->SetEnabled(false);
    Mouse(w, QEvent::MouseButtonPress, up, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(edit->Value().AsInt64(), 1);
    // The press must have captured a button here, or the -1 expected after the key would prove
    // nothing.
    ASSERT_GE(edit->CapturedButton(), 0);
    Key(Inner(edit), Qt::Key_Home);
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    EXPECT_EQ(edit->CapturedButton(), -1);
    Mouse(w, QEvent::MouseMove, QPoint(20, 10), Qt::NoButton, Qt::LeftButton);
    // Coming back with the button held would resume the repeat in the test above. Here the capture
    // is gone, so the button is not pressed, no timer appears and the value stays at 1.
    Mouse(w, QEvent::MouseMove, up, Qt::NoButton, Qt::LeftButton);
    EXPECT_NE(edit->EditViewInfo()->ButtonsInfo[sbkForward]->Data.State, bdsPressed);
    EXPECT_EQ(edit->RepeatTimer(), nullptr);
    EXPECT_EQ(edit->Value().AsInt64(), 1);
    Mouse(w, QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton);
}

TEST_F(TSpinEditTest, ButtonCountFollowsTheSpinButtonOptions)
{
    TvlSpinEditProperties p(nullptr);
    EXPECT_EQ(p.Buttons()->Count(), 2);
    p.SpinButtons()->SetShowFastButtons(true);
    EXPECT_EQ(p.Buttons()->Count(), 4);
    // Hiding empties the button collection but keeps the option for fast buttons, so showing them
    // again brings back four, not two.
    p.SpinButtons()->SetVisible(false);
    EXPECT_EQ(p.Buttons()->Count(), 0);
    p.SpinButtons()->SetVisible(true);
    EXPECT_EQ(p.Buttons()->Count(), 4);
}

// Rectangles in a 100-pixel-wide room of H pixels with a content width of
// 15: the arrow is 3 high, a normal horizontal button 9 wide, a fast one 14.
TEST_F(TSpinEditTest, ButtonRectanglesForEachPositionCountAndHeightParity)
{
    struct TCase {
        TvlSpinEditButtonsPosition Position;
        bool Fast;
        int H;
        TRect Expected[4];  // backward, forward, fast backward, fast forward
        int FreeLeft, FreeRight;
    };
    // The widths add up from the right edge. With fast buttons around a vertical pair, 14 + 15 +
    // 14 = 43 leaves the text up to 57; four in a row take 14 + 9 + 9 + 14 = 46 and leave 54;
    // split to both sides, each takes 14 + 9 = 23. A vertical pair divides the height with the odd
    // pixel going to the lower, backward button: at 21 the upper one gets 10 and the lower one 11.
    const TCase cases[] = {
        {sbpVert, false, 20, {Rect(85, 10, 100, 20), Rect(85, 0, 100, 10)}, 0, 85},
        {sbpVert, false, 21, {Rect(85, 10, 100, 21), Rect(85, 0, 100, 10)}, 0, 85},
        {sbpVert, true, 21,
         {Rect(71, 10, 86, 21), Rect(71, 0, 86, 10), Rect(57, 0, 71, 21), Rect(86, 0, 100, 21)}, 0, 57},
        {sbpHorzRight, false, 20, {Rect(82, 0, 91, 20), Rect(91, 0, 100, 20)}, 0, 82},
        {sbpHorzRight, true, 21,
         {Rect(68, 0, 77, 21), Rect(77, 0, 86, 21), Rect(54, 0, 68, 21), Rect(86, 0, 100, 21)}, 0, 54},
        {sbpHorzLeftRight, false, 21, {Rect(0, 0, 9, 21), Rect(91, 0, 100, 21)}, 9, 91},
        {sbpHorzLeftRight, true, 20,
         {Rect(14, 0, 23, 20), Rect(77, 0, 86, 20), Rect(0, 0, 14, 20), Rect(86, 0, 100, 20)}, 23, 77},
    };
    for (const TCase& c : cases) {
        TvlSpinEditViewInfo vi;
        // The count has to match the fast flag before the call, since the rectangles are written
        // into the button infos that exist by then.
        vi.SetButtonsInfoCount(c.Fast ? 4 : 2);
        TRect room = Rect(0, 0, 100, c.H);
        // room goes in as the whole area and comes back as what the buttons leave for the text,
        // which is what FreeLeft and FreeRight are compared with.
        TvlSpinEditViewData::CalculateSpinButtonBounds(&vi, c.Position, c.Fast, 15, room);
        EXPECT_EQ(vi.ArrowSize, 3);
        for (size_t i = 0; i < vi.ButtonsInfo.size(); ++i)
            EXPECT_EQ(vi.ButtonsInfo[i]->Bounds, c.Expected[i]) << c.Position << " " << c.H << " button " << i;
        EXPECT_EQ(room.Left, c.FreeLeft) << c.Position;
        EXPECT_EQ(room.Right, c.FreeRight) << c.Position;
    }
}

TEST_F(TSpinEditTest, TheEditorLaysOutItsButtonsBesideTheText)
{
    TvlSpinEdit* edit = Make(vtInt);
    edit->Properties()->SpinButtons()->SetPosition(sbpHorzLeftRight);
    edit->Properties()->SpinButtons()->SetShowFastButtons(true);
    QApplication::processEvents();
    const auto& infos = edit->EditViewInfo()->ButtonsInfo;
    ASSERT_EQ(infos.size(), 4u);
    // Fast backward, backward, [text], forward, fast forward.
    EXPECT_LT(infos[sbkFastBackward]->Bounds.Left, infos[sbkBackward]->Bounds.Left);
    const TRect text = edit->EditViewInfo()->ClientRect;
    // The text area lies between the two inner buttons and may touch them but not overlap them.
    EXPECT_LE(infos[sbkBackward]->Bounds.Right, text.Left);
    EXPECT_GE(infos[sbkForward]->Bounds.Left, text.Right);
    EXPECT_LT(infos[sbkForward]->Bounds.Right, infos[sbkFastForward]->Bounds.Right);
    // Hit tests find no button part: the buttons are found by position.
    EXPECT_EQ(edit->EditViewInfo()->GetPart(TPoint{5, 5}), -1);
    // x = 500 is outside the 120-pixel editor and gives -2, which differs from the -1 for a point
    // inside that meets no part.
    EXPECT_EQ(edit->EditViewInfo()->GetPart(TPoint{500, 5}), -2);
    // With all four buttons visible, the index found by position is the same number as the
    // button's kind.
    EXPECT_EQ(edit->ButtonVisibleIndexAt(TPoint{infos[sbkForward]->Bounds.Left + 1, 5}), int(sbkForward));
}

// A 60 x 30 cell of the properties drawn in place on a magenta sentinel.
QImage paintCell(const TvlSpinEditProperties& AProperties, TvlEditButtonStyle AStyle, bool AEnabled,
                 std::unique_ptr<TvlCustomEditViewInfo>& AInfo)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TDeviceContext dc(&image);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    TvlCanvas vc(&canvas);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    style.SetButtonStyle(AStyle);
    auto data = AProperties.CreateViewData(&style, true);
    // Has to be set before Calculate, which works out the button states that Paint draws.
    data->Enabled = AEnabled;
    // The view info is handed to the caller, which needs the button rectangles of this very layout
    // to know where to look in the image.
    AInfo = AProperties.CreateViewInfo();
    data->Calculate(&vc, Rect(0, 0, 60, 30), TPoint{-1, -1}, cxmbNone, {}, AInfo.get(), false);
    AInfo->Paint(&vc);
    canvas.SetHandle(nullptr);
    return image;
}

QRgb rgb(TColor C)
{
    // System colours are resolved to real ones first. A TColor has red in its lowest byte and blue
    // in the third, the reverse of QRgb, so the bytes are taken apart: 0x0000FF becomes qRgb(255,
    // 0, 0).
    const uint32_t c = uint32_t(ColorToRGB(C));
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A disabled button's arrow is embossed: wherever the highlight shows, the
// shadow arrow lies one pixel up and to the left.
TEST_F(TSpinEditTest, ADisabledArrowShowsTheHighlightOnePixelBelowAndRightOfTheShadow)
{
    TvlSpinEditProperties p(nullptr);
    p.SpinButtons()->SetPosition(sbpHorzRight);
    std::unique_ptr<TvlCustomEditViewInfo> info;
    const QImage image = paintCell(p, btsSimple, false, info);
    const TRect b = info->ButtonsInfo[sbkForward]->Bounds;
    int highlights = 0, shadows = 0;
    // Two pixels are left out on each side, so the button's border, which may use the same
    // colours, is not counted as part of the arrow.
    for (int y = b.Top + 2; y < b.Bottom - 2; ++y)
        for (int x = b.Left + 2; x < b.Right - 2; ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == rgb(clBtnShadow))
                ++shadows;
            if (c == rgb(clBtnHighlight)) {
                ++highlights;
                EXPECT_EQ(image.pixel(x - 1, y - 1), rgb(clBtnShadow)) << x << "," << y;
            }
        }
    // A right arrow of height A has A * A pixels (1 + 3 + ... + 2A - 1).
    const int a = static_cast<TvlSpinEditViewInfo*>(info.get())->ArrowSize;
    EXPECT_GT(a, 1);
    // The exact count shows that the shadow arrow is whole and lies on top: an arrow size of 3
    // gives 9 pixels. The highlight below it is partly covered, so for that one only its presence
    // is checked.
    EXPECT_EQ(shadows, a * a);
    EXPECT_GT(highlights, 0);
}

// In the hot-flat look the sides where two buttons meet are drawn in the
// background, the outer ones in the shadow: side by side on the right, the
// backward button's left side and the forward button's top.
TEST_F(TSpinEditTest, HotFlatButtonsJoinTheirNeighboursByTheBorderTable)
{
    TvlSpinEditProperties p(nullptr);
    p.SpinButtons()->SetPosition(sbpHorzRight);
    std::unique_ptr<TvlCustomEditViewInfo> info;
    const QImage image = paintCell(p, btsHotFlat, true, info);
    const TRect back = info->ButtonsInfo[sbkBackward]->Bounds;
    const TRect forth = info->ButtonsInfo[sbkForward]->Bounds;
    // The sides are sampled at mid-height, and the top and bottom away from the corners, where two
    // sides of different colours meet. Right and Bottom are exclusive, so the last border pixel
    // lies one before them.
    const int midY = (back.Top + back.Bottom) / 2;
    EXPECT_EQ(image.pixel(back.Left, midY), rgb(clBtnFace));
    EXPECT_EQ(image.pixel(back.Right - 1, midY), rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(back.Left + 2, back.Top), rgb(clBtnShadow));
    const int midX = (forth.Left + forth.Right) / 2;
    EXPECT_EQ(image.pixel(midX, forth.Top), rgb(clBtnFace));
    EXPECT_EQ(image.pixel(midX, forth.Bottom - 1), rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(forth.Left, midY), rgb(clBtnShadow));
    EXPECT_EQ(image.pixel(forth.Right - 1, midY), rgb(clBtnShadow));
}

TEST_F(TSpinEditTest, ZeroIncrementsSurviveStreaming)
{
    TvlSpinEdit source(nullptr);
    // A new editor steps by 1 and by 10, so zeros in the loaded one can come only from the stream.
    // They need to be written expressly, or loading would bring the defaults back.
    source.Properties()->SetIncrement(0);
    source.Properties()->SetLargeIncrement(0);
    source.Properties()->SetValueType(vtInt);
    TMemoryStream stream;
    WriteComponent(&stream, &source);
    stream.SetPosition(0);
    TvlSpinEdit loaded(nullptr);
    ReadComponent(&stream, &loaded);
    EXPECT_EQ(loaded.Properties()->Increment(), 0.0);
    EXPECT_EQ(loaded.Properties()->LargeIncrement(), 0.0);
    EXPECT_EQ(loaded.Properties()->ValueType(), vtInt);
    EXPECT_TRUE(loaded.Properties()->IsValueTypeStored());

    // Other values go as themselves; the defaults are not written.
    source.Properties()->SetIncrement(2.5);
    // A second, empty stream is used, so nothing of the first writing can be read back by mistake.
    TMemoryStream second;
    WriteComponent(&second, &source);
    second.SetPosition(0);
    TvlSpinEdit again(nullptr);
    ReadComponent(&second, &again);
    EXPECT_EQ(again.Properties()->Increment(), 2.5);
    EXPECT_EQ(again.Properties()->LargeIncrement(), 0.0);
}

TEST_F(TSpinEditTest, AssignCopiesTheSettingsAndTheValueTypeOnlyWhenAssigned)
{
    TvlSpinEditProperties a(nullptr);
    a.SetCircular(true);
    a.SetIncrement(3);
    a.SetCanEdit(false);
    a.SpinButtons()->SetShowFastButtons(true);
    TvlSpinEditProperties b(nullptr);
    // The target is given an integer type on purpose. The source never had a type assigned, so
    // Assign must take that over as well: the target forgets its own and falls back to float, with
    // nothing left to store.
    b.SetValueType(vtInt);
    b.Assign(&a);
    EXPECT_TRUE(b.Circular());
    EXPECT_EQ(b.Increment(), 3.0);
    EXPECT_FALSE(b.CanEdit());
    // The button options are copied along, and the target's collection is rebuilt from them to
    // four buttons.
    EXPECT_EQ(b.Buttons()->Count(), 4);
    EXPECT_FALSE(b.IsValueTypeStored());
    EXPECT_EQ(b.ValueType(), vtFloat);
    EXPECT_EQ(b.GetValueRestriction(), svrCircular);
}

TEST_F(TSpinEditTest, RegistersTheEditorAndItsFilterHelper)
{
    const TvlClass cls = FindEditPropertiesClass(QStringLiteral("TvlSpinEditProperties"));
    ASSERT_EQ(cls, &TvlSpinEditProperties::StaticClassInfo());
    const int index = GetRegisteredEditProperties()->IndexOf(cls);
    EXPECT_EQ(GetRegisteredEditProperties()->RegistrationTexts(index),
              QStringLiteral("SpinEdit|Represents a spin editor"));
    EXPECT_EQ(GetFilterEditsController()->FindHelper(cls), TvlFilterSpinEditHelper::Instance());
    const TvlFilterSpinEditHelper* helper = TvlFilterSpinEditHelper::Instance();
    // The operators form a bit set, so single ones are tested by mask. The last argument widens
    // the set: the operator with number 11 is present only when it is true.
    const TvlFilterControlOperators plain = helper->SupportedOperators(nullptr, nullptr, false);
    const TvlFilterControlOperators extended = helper->SupportedOperators(nullptr, nullptr, true);
    EXPECT_FALSE(plain & FilterControlOperatorBit(7));
    EXPECT_FALSE(plain & FilterControlOperatorBit(11));
    EXPECT_TRUE(extended & FilterControlOperatorBit(11));
    TvlSpinEditProperties source(nullptr);
    // The source forbids typing, which would make a filter editor of little use; the helper has to
    // allow it again in the editor it creates, while the source's other settings carry over.
    source.SetCanEdit(false);
    auto edit = helper->GetFilterEdit(&source);
    ASSERT_NE(dynamic_cast<TvlSpinEdit*>(edit.get()), nullptr);
    auto* props = static_cast<TvlSpinEditProperties*>(edit->ActiveProperties());
    EXPECT_TRUE(props->CanEdit());
    EXPECT_EQ(props->Buttons()->Count(), 2);  // the helper keeps the buttons
}

}  // namespace

namespace {

TEST_F(TSpinEditTest, AProgressBarColumnFiltersThroughASpinEditorLimitedToTheBarsRange)
{
    TvlProgressBarProperties bar(nullptr);
    // A range that starts above zero shows that both ends are carried over, since a minimum of 0
    // could just as well be an untouched default.
    bar.SetMin(20);
    bar.SetMax(80);
    const TvlFilterProgressBarHelper* helper = TvlFilterProgressBarHelper::Instance();
    EXPECT_TRUE(helper->KeepsEditButtons());
    auto edit = helper->GetFilterEdit(&bar);
    auto* spin = dynamic_cast<TvlSpinEdit*>(edit.get());
    ASSERT_NE(spin, nullptr);
    const TvlCustomSpinEditProperties* p = spin->ActiveProperties();
    EXPECT_EQ(p->MinValue(), 20.0);
    EXPECT_EQ(p->MaxValue(), 80.0);
    // The spin buttons stay because the helper says that it keeps the editor's buttons.
    EXPECT_EQ(p->Buttons()->Count(), 2);
    EXPECT_TRUE(p->CanEdit());
}

TEST_F(TSpinEditTest, AnEditorOnASpinRepositoryItemStepsByTheItemsSettings)
{
    TvlEditRepositorySpinItem item(nullptr);
    ASSERT_NE(dynamic_cast<TvlSpinEditProperties*>(item.Properties()), nullptr);
    item.Properties()->SetValueType(vtInt);
    item.Properties()->SetIncrement(5);
    TvlSpinEdit* edit = Make(vtInt);
    // From here the item's increment of 5 applies instead of the editor's own 1, so the step from
    // 1 leads to 6, not 2.
    edit->SetRepositoryItem(&item);
    edit->SetValue(Variant(int64_t{1}));
    EXPECT_TRUE(edit->DoStep(sbkForward));
    EXPECT_EQ(edit->Value().AsInt64(), 6);
    // Unlinks the editor before the local item is destroyed, as the form keeps the editor alive
    // beyond this test body.
    edit->SetRepositoryItem(nullptr);
}

}  // namespace
