// Tests of the control unit: the timer rules on a clock advanced by hand, and
// the base control's scroll bars, wheel and internal drag on a scripted control.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "ControlFixtures.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "ui/foundation/vlLookAndFeels.h"
#include "platform/rtl/Startup.h"
#include "ui/foundation/vlControls.h"

namespace {

// Every timer test runs against the control unit alone, with no form. A timer is never handed the
// clock, yet Clock counts its starts and delivers its ticks, so time moves only when a test calls
// Advance and the results do not depend on the speed of the machine.
struct Timers : ::testing::Test {
    Timers()
    {
        // Members are built before this body runs, so the fake clock already exists when the unit
        // initializes. Keep Clock a member; made later, it could miss timers started earlier.
        AddvlControlsUnit(Units);
        Units.Initialize();
    }
    // The body of a destructor runs before the members are destroyed, so the unit ends while Clock
    // and Units still exist. One test has already called Finalize by then, so a second call has to
    // do nothing harmful.
    ~Timers() override { Units.Finalize(); }
    void tick(TObject*) { ++Ticks; }

    TStartupList Units;
    TFakeTimerClock Clock;
    int Ticks = 0;
};

TEST_F(Timers, RunsOnlyWithAHandlerAndRestartsOnEveryChange)
{
    TvlTimer timer(nullptr);
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.Running());  // enabled, but no OnTimer
    EXPECT_EQ(Clock.Starts, 0);

    timer.SetOnTimer(TNotifyEvent(this, &Timers::tick));
    EXPECT_TRUE(timer.Running());
    // With an interval of 1000 the ticks fall at 1000 and 2000. The remaining 500 do not make a
    // third, which leaves the next tick half an interval away for the check that follows.
    Clock.Advance(2500);
    EXPECT_EQ(Ticks, 2);

    // The same handler again starts the timer anew: the next tick is a whole
    // interval away.
    EXPECT_EQ(Clock.DueIn(timer.EventID()), 500);
    timer.SetOnTimer(TNotifyEvent(this, &Timers::tick));
    EXPECT_EQ(Clock.DueIn(timer.EventID()), 1000);

    // Interval 0 and the current interval change nothing.
    const int starts = Clock.Starts;
    timer.SetInterval(0);
    timer.SetInterval(1000);
    EXPECT_EQ(Clock.Starts, starts);
    EXPECT_EQ(timer.Interval(), 1000u);
    // A different interval restarts the timer at once. The next tick is due after the whole new
    // interval, 100, and not after what was left of the old 1000.
    timer.SetInterval(100);
    EXPECT_EQ(Clock.DueIn(timer.EventID()), 100);

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(Clock.IsRunning(timer.EventID()));
    // 1000 is ten intervals of 100, so a timer that was still running would have raised Ticks far
    // above the 2 counted before.
    Clock.Advance(1000);
    EXPECT_EQ(Ticks, 2);
}

TEST_F(Timers, AFailedStartIsTriedAgainAndStrayTicksAreDropped)
{
    TvlTimer timer(nullptr);
    // The clock turns down the start that setting the handler causes. The timer then reports that
    // it is not running, but keeps its handler and stays enabled, so the next change of a property
    // can try again.
    Clock.Refuse = true;
    timer.SetOnTimer(TNotifyEvent(this, &Timers::tick));
    EXPECT_FALSE(timer.Running());
    Clock.Refuse = false;
    // The value must differ from the current 1000, because setting the same interval changes
    // nothing and would not try the start again.
    timer.SetInterval(50);
    EXPECT_TRUE(timer.Running());

    // A tick for a timer that does not run (or no longer exists) is dropped.
    TvlTimer other(nullptr);
    // The message carries the timer's id in WParam and goes straight to the shared timer window,
    // past the clock. The second timer has an id but no handler, so it is not running, and 12345
    // belongs to neither timer here.
    SendMessage(GetTimerWindow()->Handle(), WM_TIMER, other.EventID(), 0);
    SendMessage(GetTimerWindow()->Handle(), WM_TIMER, 12345, 0);
    EXPECT_EQ(Ticks, 0);
    // The same message with the id of the running timer does reach the handler, which shows that
    // the two before it were dropped because of their ids and not because the window ignores such
    // messages.
    SendMessage(GetTimerWindow()->Handle(), WM_TIMER, timer.EventID(), 0);
    EXPECT_EQ(Ticks, 1);
}

TEST_F(Timers, NothingIsMadeAfterTheUnitsEnd)
{
    // This check comes first so that the null answers after Finalize mean that the window went
    // away, and not that there never was one.
    ASSERT_NE(GetMessageWindow(), nullptr);
    Units.Finalize();
    EXPECT_EQ(GetMessageWindow(), nullptr);
    EXPECT_EQ(GetTimerWindow(), nullptr);
    // Making a timer and giving it a handler must still work after the unit has ended. The timer
    // merely stays stopped, as it no longer has a window to get its ticks through.
    TvlTimer timer(nullptr);
    timer.SetOnTimer(TNotifyEvent(this, &Timers::tick));
    EXPECT_FALSE(timer.Running());
}

// A control whose scroll-bar parameters come from the test.
class TScripted : public TvlControl {
public:
    using TvlControl::TvlControl;
    // The fields are filled by position in the tests: Min, Max, Step, Page, Pos, AllowShow,
    // AllowHide. By default the range 0 to -1 holds no positions, so a direction the test leaves
    // alone shows no bar, and assigning {} takes a bar away again.
    struct TParams {
        int Min = 0, Max = -1, Step = 1, Page = 0, Pos = 0;
        bool AllowShow = true, AllowHide = true;
    };
    TParams H, V;
    // When set, it replaces H and V completely. It gets the control itself, so it can choose the
    // parameters by which bars are visible at that moment.
    std::function<void(TScripted*)> Script;
    bool Pixel = false;
    bool DragStarts = false;
    bool NeedsFocus = false;
    int InitCalls = 0;
    // Each scroll request is recorded in order of arrival. The position argument is left untouched
    // and the inherited method is not called, so the entries show exactly what the control asked
    // for.
    std::vector<std::pair<TScrollBarKind, TScrollCode>> Scrolls;
    // One entry for each internal drag that ended: true for accepted, false for cancelled. Entries
    // pile up over a test, so a later check sees the earlier drags too.
    std::vector<bool> Ended;
    int KeysSeen = 0;

    void Info(TScrollBarKind Kind, const TParams& P)
    {
        SetScrollBarInfo(Kind, P.Min, P.Max, P.Step, P.Page, P.Pos, P.AllowShow, P.AllowHide);
    }

protected:
    // The base control calls this when it works out its bars, possibly several times in one
    // update. The call is counted before the script runs, so InitCalls covers both ways of
    // supplying the values.
    void InitScrollBarsParameters() override
    {
        ++InitCalls;
        if (Script) {
            Script(this);
            return;
        }
        Info(sbHorizontal, H);
        Info(sbVertical, V);
    }
    bool IsPixelScrollBar(TScrollBarKind) const override { return Pixel; }
    void Scroll(TScrollBarKind Kind, TScrollCode Code, int&) override { Scrolls.emplace_back(Kind, Code); }
    bool StartDragAndDrop(const TPoint&) override { return DragStarts; }
    // The offscreen windows never become active, so nothing takes the
    // focus: a press goes on without it unless the test says otherwise.
    bool AllowMouseDownWithoutFocus() const override { return !NeedsFocus; }
    // The result is noted before the inherited method does its own work, so the entry is there
    // whatever that work sets off.
    void EndDragAndDrop(bool Accepted) override
    {
        Ended.push_back(Accepted);
        TvlControl::EndDragAndDrop(Accepted);
    }
    void KeyDown(uint16_t& Key, TShiftState Shift) override
    {
        ++KeysSeen;
        TvlControl::KeyDown(Key, Shift);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        ++MouseDowns;
        TvlControl::MouseDown(Button, Shift, X, Y);
    }

public:
    int MouseDowns = 0;
    bool CopyDrag = false;
    // Holds the target each ended drag-and-drop was reported with. A cancelled drag adds a null
    // entry, so the length of the list gives the number of ended drags.
    std::vector<TObject*> EndDragTargets;
    bool IsCopyDragDrop() const override { return CopyDrag; }
    void DoEndDrag(TObject* Target, int X, int Y) override
    {
        EndDragTargets.push_back(Target);
        TvlControl::DoEndDrag(Target, X, Y);
    }
};

// The control is created with the form as owner and as parent, and the fixture never deletes C.
// The form is not shown here; tests that need a window on the screen call Show themselves. The 200
// by 200 size is what the expected bar positions are worked out from.
struct Control : TControlUnitFixture {
    Control()
    {
        C = new TScripted(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(0, 0, 200, 200);
    }
    TScripted* C = nullptr;
};

TEST_F(Control, ScrollBarTable)
{
    struct TCase {
        const char* Name;
        TScrollStyle Style;
        TScripted::TParams V;
        bool Visible, Enabled;
    };
    // A bar shows when the style includes its direction, showing is allowed and there is something
    // to scroll. {0, 99} with page 10 has 100 positions and scrolls; {0, 9} with page 10 fits
    // completely. Without permission to hide, a bar with nothing to scroll stays but is disabled.
    // An excluded direction or a refused showing wins over that, as the last two rows have
    // AllowHide false and still no bar.
    const TCase cases[] = {
        {"something to scroll", ssBoth, {0, 99, 1, 10, 0, true, true}, true, true},
        {"page = range, may hide", ssBoth, {0, 9, 1, 10, 0, true, true}, false, false},
        {"page = range, may not hide", ssBoth, {0, 9, 1, 10, 0, true, false}, true, false},
        {"position below Min", ssBoth, {5, 99, 1, 10, 4, true, true}, false, false},
        {"Max below Min, may not hide", ssBoth, {5, 4, 1, 0, 5, true, false}, true, false},
        {"direction excluded", ssHorizontal, {0, 99, 1, 10, 0, true, false}, false, false},
        {"not allowed to show", ssBoth, {0, 99, 1, 10, 0, false, false}, false, false},
    };
    for (const TCase& c : cases) {
        // The style is set again for every row, so the row that allows only the horizontal
        // direction has no effect on the next one. H keeps its empty default range, so no
        // horizontal bar takes part.
        C->SetScrollBars(c.Style);
        C->V = c.V;
        C->UpdateScrollBars();
        EXPECT_EQ(C->IsVScrollBarVisible(), c.Visible) << c.Name;
        // The Enabled column says nothing for a bar that is not visible, so it is compared only
        // for the others.
        if (c.Visible) {
            EXPECT_EQ(C->VScrollBar()->Enabled(), c.Enabled) << c.Name;
        }
    }

    // A shown bar stands right of the client bounds with the given values;
    // with both shown the grip fills the corner.
    C->SetScrollBars(ssBoth);
    C->V = {0, 99, 2, 10, 30, true, true};
    C->H = {0, 499, 1, 100, 0, true, true};
    C->UpdateScrollBars();
    // Each bar is 17 pixels thick, so with both shown the client area is 200 - 17 = 183 pixels in
    // both directions. Bars and grip start at 183 and end at 200.
    EXPECT_EQ(C->GetClientBounds(), Rect(0, 0, 183, 183));
    EXPECT_EQ(C->VScrollBar()->BoundsRect(), Rect(183, 0, 200, 183));
    EXPECT_EQ(C->HScrollBar()->BoundsRect(), Rect(0, 183, 183, 200));
    EXPECT_TRUE(C->SizeGrip()->Visible());
    EXPECT_EQ(C->SizeGrip()->BoundsRect(), Rect(183, 183, 200, 200));
    EXPECT_EQ(C->VScrollBar()->Position(), 30);
    EXPECT_EQ(C->VScrollBar()->PageSize(), 10);
    // The large step is taken from the page size, 10, and the small step from the Step parameter,
    // 2.
    EXPECT_EQ(C->VScrollBar()->LargeChange(), 10);
    EXPECT_EQ(C->VScrollBar()->SmallChange(), 2);

    // The bar reports to the control.
    C->VScrollBar()->Scroll(scLineDown);
    // Calling back() on an empty vector is undefined, so the test has to stop here if the bar
    // reported nothing.
    ASSERT_FALSE(C->Scrolls.empty());
    EXPECT_EQ(C->Scrolls.back(), std::make_pair(sbVertical, scLineDown));
}

TEST_F(Control, PixelBarsThatFitWithoutEachOtherBothHide)
{
    // 200 positions; each page is what remains beside the other bar.
    C->H = {0, 199, 1, 190, 0, true, true};
    // A page of 190 is less than the 200 positions, so judged one by one both directions need a
    // bar.
    C->V = {0, 199, 1, 190, 0, true, true};
    C->UpdateScrollBars();
    EXPECT_TRUE(C->IsHScrollBarVisible());
    EXPECT_TRUE(C->IsVScrollBarVisible());
    // For pixel bars the control takes into account that a page grows when the other bar goes. The
    // 17 pixels given back make 190 + 17 = 207, which covers all 200 positions, so neither bar is
    // needed.
    C->Pixel = true;
    C->UpdateScrollBars();
    EXPECT_FALSE(C->IsHScrollBarVisible());
    EXPECT_FALSE(C->IsVScrollBarVisible());
}

TEST_F(Control, AlternatingBarsSettleWithTheDisputedOneDisabled)
{
    // The vertical bar is needed while the horizontal one shows, and the
    // horizontal one while the vertical one is hidden.
    C->Script = [](TScripted* S) {
        // The parameters depend on what is shown now, so each pass changes the answer for the
        // next. With no bars, H has page 5 of 10 and appears; then V has page 5 and appears; then
        // H has page 10 and goes; then V has page 10 and goes, and it starts over. The update must
        // break this circle by itself.
        const bool hShown = S->HScrollBar()->Visible(), vShown = S->VScrollBar()->Visible();
        S->Info(sbHorizontal, {0, 9, 1, vShown ? 10 : 5, 0, true, true});
        S->Info(sbVertical, {0, 9, 1, hShown ? 5 : 10, 0, true, true});
    };
    C->UpdateScrollBars();
    EXPECT_FALSE(C->IsHScrollBarVisible());
    // The settled state keeps the vertical bar, which makes the horizontal page 10 so that the
    // horizontal bar can stay hidden. The vertical page is then 10 as well, so the bar has nothing
    // to scroll and is disabled.
    ASSERT_TRUE(C->IsVScrollBarVisible());
    EXPECT_FALSE(C->VScrollBar()->Enabled());
}

TEST_F(Control, UpdatesInsideALockRunOnceAtTheLastUnlock)
{
    C->V = {0, 99, 1, 10, 0, true, true};
    // The counter is set back because making and placing the control may already have asked for
    // the parameters.
    C->InitCalls = 0;
    C->BeginScrollBarsUpdate();
    C->BeginScrollBarsUpdate();
    C->UpdateScrollBars();
    C->UpdateScrollBars();
    C->EndScrollBarsUpdate();
    // The inner unlock leaves one lock open, so the two requests are still only remembered and the
    // parameters have not been asked for.
    EXPECT_EQ(C->InitCalls, 0);
    C->EndScrollBarsUpdate();
    // The number of calls is left open, because one update may ask for the parameters more than
    // once until the bars settle.
    EXPECT_GT(C->InitCalls, 0);
    EXPECT_TRUE(C->IsVScrollBarVisible());

    C->InitCalls = 0;
    // A lock without an update request inside has nothing to catch up on. The extra unlock must
    // not run an update either, nor leave the lock count below zero for later pairs.
    C->BeginScrollBarsUpdate();
    C->EndScrollBarsUpdate();
    C->EndScrollBarsUpdate();  // unbalanced: ignored
    EXPECT_EQ(C->InitCalls, 0);
}

TEST_F(Control, TheWheelScrollsTheSetNumberOfLines)
{
    C->V = {0, 99, 1, 10, 0, true, true};
    C->UpdateScrollBars();
    // The wheel turn stands in the high word of WParam; -120 is one notch towards the user. One
    // notch gives three separate line steps down, and the result 1 says the message was handled.
    EXPECT_EQ(C->Perform(WM_MOUSEWHEEL, MakeWParam(0, -120), 0), 1);
    EXPECT_EQ(C->Scrolls.size(), 3u);
    EXPECT_EQ(C->Scrolls.back(), std::make_pair(sbVertical, scLineDown));

    // The three steps from above must be removed first, or the check for an empty list would fail
    // on them.
    C->Scrolls.clear();
    Mouse->SetWheelScrollLines(0);
    EXPECT_EQ(C->Perform(WM_MOUSEWHEEL, MakeWParam(0, 120), 0), 1);  // handled, nothing scrolled
    EXPECT_TRUE(C->Scrolls.empty());
}

TEST_F(Control, InternalDragStartsBeyondTheThresholdAndAnyKeyCancelsIt)
{
    Form->Show();
    C->DragStarts = true;
    // A double click never starts one.
    C->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(50, 50));
    EXPECT_EQ(C->DragAndDropState(), ddsIdle);
    // The release ends the double click, so that the next press starts from a control with no
    // button held.
    C->Perform(WM_LBUTTONUP, 0, MakeLParam(50, 50));

    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
    EXPECT_EQ(C->DragAndDropState(), ddsPending);
    // Two pixels each way stay inside the threshold, so the press is only remembered. The move to
    // (60, 50) is 10 pixels from the press and starts the drag, which also takes the mouse
    // capture.
    C->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(52, 52));  // inside the threshold
    EXPECT_EQ(C->DragAndDropState(), ddsPending);
    C->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(60, 50));
    EXPECT_EQ(C->DragAndDropState(), ddsRunning);
    EXPECT_EQ(GetCaptureControl(), C);

    const int keys = C->KeysSeen;
    // While the drag runs, a key press is taken as a cancel. It is reported as handled and never
    // reaches KeyDown, so the control cannot also react to the letter. The drag ends as not
    // accepted and the capture is given back.
    EXPECT_EQ(C->Perform(WM_KEYDOWN, 'A', 0), 1);
    EXPECT_EQ(C->KeysSeen, keys);  // consumed
    EXPECT_EQ(C->DragAndDropState(), ddsIdle);
    EXPECT_EQ(C->Ended, std::vector<bool>{false});
    EXPECT_EQ(GetCaptureControl(), nullptr);

    // Released while running: accepted.
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
    // The move of 30 pixels is needed to get from pending to running. The release then ends the
    // drag as accepted, and its entry follows the cancelled one in the list.
    C->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(80, 50));
    C->Perform(WM_LBUTTONUP, 0, MakeLParam(80, 50));
    EXPECT_EQ(C->Ended, (std::vector<bool>{false, true}));
}

TEST(ControlServices, Predicates)
{
    // A doubled mark stands for one real ampersand and is kept as one; a single mark is dropped.
    // For a mark at the very end, with nothing after it, the second argument decides whether it
    // disappears or becomes an underscore.
    EXPECT_EQ(RemoveAccelChars(QStringLiteral("&&one &two")), QStringLiteral("&one two"));
    EXPECT_EQ(RemoveAccelChars(QStringLiteral("end&"), false), QStringLiteral("end"));
    EXPECT_EQ(RemoveAccelChars(QStringLiteral("end&"), true), QStringLiteral("end_"));

    // Letters, digits and the space bar are not system keys. 255 and 300 test the upper end: 300
    // does not fit in a byte and must still get a plain false.
    for (uint16_t key : {uint16_t('A'), uint16_t('Z'), uint16_t('0'), uint16_t('9'), uint16_t(VK_SPACE), uint16_t(255),
                         uint16_t(300)})
        EXPECT_FALSE(IsSysKey(key)) << key;
    for (uint16_t key : {13, 27, 37, 38, 39, 40, 112, 123, 144, 145})
        EXPECT_TRUE(IsSysKey(key)) << key;

    // The exponent letter is accepted for kind 2 but not for kind 1, while both signs and digits
    // are accepted for all three kinds.
    EXPECT_FALSE(IsNumericChar(u'e', 1));
    EXPECT_TRUE(IsNumericChar(u'e', 2));
    for (int kind : {0, 1, 2}) {
        EXPECT_TRUE(IsNumericChar(u'+', kind));
        EXPECT_TRUE(IsNumericChar(u'-', kind));
        EXPECT_TRUE(IsNumericChar(u'7', kind));
    }
    // Being a control character does not decide it: 22 and 24 may start an edit although 3 may
    // not. An ordinary letter may as well.
    EXPECT_TRUE(IsEditStartChar(QChar(22)));
    EXPECT_TRUE(IsEditStartChar(QChar(24)));
    EXPECT_FALSE(IsEditStartChar(QChar(3)));
    EXPECT_TRUE(IsEditStartChar(u'x'));

    // The second argument says whether a double click is tolerated next to the left button. When
    // it is left out, an extra Shift is refused.
    EXPECT_FALSE(ShiftStateLeftOnly(TShiftState{ssLeft, ssDouble}, false));
    EXPECT_TRUE(ShiftStateLeftOnly(TShiftState{ssLeft, ssDouble}, true));
    EXPECT_FALSE(ShiftStateLeftOnly(TShiftState{ssLeft, ssShift}));
    EXPECT_TRUE(ShiftStateMoveOnly(TShiftState{}));
    EXPECT_FALSE(ShiftStateMoveOnly(TShiftState{ssAlt}));
    // Only states that have a mouse key flag appear in the result; Alt and the double click have
    // none here and drop out.
    EXPECT_EQ(ShiftStateToKeys(TShiftState{ssShift, ssLeft, ssAlt, ssDouble}), WPARAM(MK_SHIFT | MK_LBUTTON));
}

// Records what mouse tracking tells a caller.
struct TLeaveCaller : IvlMouseTrackingCallerEx {
    bool Ex = false;
    // The answer given for any point, whatever its position. While it is true the tracking goes on
    // even with the pointer far outside the area.
    bool Inside = true;
    int Leaves = 0;
    void MouseLeave() override { ++Leaves; }
    bool ContainsPoint(const TPoint&) override { return Inside; }
};

// It counts only leave messages that name the control itself in LParam, so a message about a child
// does not raise the count. Each message is then passed on unchanged. DropWindow lets a test
// destroy the window while the control object lives on.
struct TLeaveCounter : TCustomControl {
    using TCustomControl::TCustomControl;
    int Leaves = 0;
    void DropWindow() { DestroyWidget(); }
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_MOUSELEAVE && Message.LParam == reinterpret_cast<LPARAM>(this))
            ++Leaves;
        TCustomControl::Dispatch(Message);
    }
};

// The form is shown because the tests convert points between the control and the screen. The
// target is 100 by 50 pixels at (20, 20), so points can lie outside a tracked area and still be
// over the control.
struct Tracking : TControlUnitFixture {
    Tracking()
    {
        Target = new TLeaveCounter(Form.get());
        Target->SetParent(Form.get());
        Target->SetBounds(20, 20, 100, 50);
        Form->Show();
    }
    void pointAt(TPoint ClientPoint) { Mouse->SetCursorPos(Target->ClientToScreen(ClientPoint)); }

    TLeaveCounter* Target = nullptr;
};

// This caller implements only the basic interface, without ContainsPoint, so the rectangle passed
// to BeginMouseTracking decides when the pointer has left.
struct TPlainCaller : IvlMouseTrackingCaller {
    int Leaves = 0;
    void MouseLeave() override { ++Leaves; }
};

TEST_F(Tracking, LeavingTheAreaOrBecomingDisabledEndsTracking)
{
    TPlainCaller caller;
    pointAt({10, 10});
    BeginMouseTracking(Target, Rect(0, 0, 50, 50), &caller);
    // The same caller is already tracked, so this call changes nothing. If the 5 by 5 area had
    // replaced the first, the pointer at (10, 10) would lie outside it and the caller would soon
    // be told that the mouse left.
    BeginMouseTracking(Target, Rect(0, 0, 5, 5), &caller);  // the first area stays
    EXPECT_EQ(FindMouseTrackingTimer(&caller)->Bounds.Width(), 50);
    ASSERT_NE(GetMouseTrackingList(), nullptr);
    EXPECT_EQ(GetMouseTrackingList()->size(), 1u);
    Clock.Advance(50);
    EXPECT_EQ(caller.Leaves, 0);

    // Out of the area but still over the control: no CM_MOUSELEAVE.
    pointAt({70, 10});
    // The point (70, 10) is right of the 50 pixel wide area but inside the 100 pixel wide control.
    // One tick of 10 ms is enough to notice it; the caller is told once and its entry is removed.
    Clock.Advance(10);
    EXPECT_EQ(caller.Leaves, 1);
    EXPECT_EQ(Target->Leaves, 0);
    EXPECT_FALSE(IsCallerMouseTracked(&caller));
    EXPECT_TRUE(GetMouseTrackingList()->empty());

    // A disabled parent ends it at the next tick although the pointer stays.
    pointAt({10, 10});
    // A caller whose tracking has ended can be tracked again with a new area.
    BeginMouseTracking(Target, Rect(0, 0, 50, 50), &caller);
    Form->SetEnabled(false);
    Clock.Advance(10);
    EXPECT_EQ(caller.Leaves, 2);
    // Unlike the case before, the control itself now gets its leave message, as the tracking ended
    // because it was no longer enabled and not because the pointer moved within it.
    EXPECT_EQ(Target->Leaves, 1);
    Form->SetEnabled(true);
}

TEST_F(Tracking, ACallerThatDecidesEndsWhenTheWindowGoesWithoutLeaveMessage)
{
    TLeaveCaller caller;
    pointAt({200, 200});  // outside: the caller decides
    // The area is one pixel and the pointer is far from it, yet the caller is not told in 30 ms,
    // because its own ContainsPoint takes the place of the rectangle.
    BeginMouseTracking(Target, Rect(0, 0, 1, 1), &caller);
    Clock.Advance(30);
    EXPECT_EQ(caller.Leaves, 0);
    // Only the window goes; the control object remains. The next tick finds no window, tells the
    // caller and ends the tracking, but sends no leave message to the control.
    Target->DropWindow();
    Clock.Advance(10);
    EXPECT_EQ(caller.Leaves, 1);
    EXPECT_EQ(Target->Leaves, 0);
    EXPECT_FALSE(IsCallerMouseTracked(&caller));
}

TEST_F(Tracking, HourglassNestsAndCursorsAreRegistered)
{
    ShowHourglassCursor();
    ShowHourglassCursor();
    // The calls are counted. After two shows and one hide one request is still open, so the
    // hourglass stays; the second hide brings the default cursor back.
    HideHourglassCursor();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    HideHourglassCursor();
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // The count must not fall below zero, or the next single show would have no effect.
    HideHourglassCursor();  // unbalanced: ignored
    EXPECT_EQ(Screen->Cursor(), crDefault);

    for (TCursor c : {crvlDragCopy, crvlMultiDragCopy, crvlHandPoint, crvlUpScroll})
        EXPECT_TRUE(IsScreenCursorRegistered(c)) << c;
    EXPECT_FALSE(ScreenCursor(crvlDragCopy).pixmap().isNull());
}

TEST_F(Tracking, NoTrackingListAfterTheUnitEnds)
{
    TPlainCaller caller;
    pointAt({10, 10});
    BeginMouseTracking(Target, Rect(0, 0, 50, 50), &caller);
    // The tracking is ended before the unit goes, as a tracker still left at that point would trip
    // the assertion in a debug build.
    EndMouseTracking(&caller);
    Units.Finalize();
    // Both questions must be answered with null after the unit's end, without making a new list.
    EXPECT_EQ(GetMouseTrackingList(), nullptr);
    EXPECT_EQ(FindMouseTrackingTimer(&caller), nullptr);
}

TEST_F(Tracking, TheUnitEndsAlthoughACallerLeftItsTrackerBehind)
{
#ifndef NDEBUG
    // The skip returns from the test body, so what follows runs only where NDEBUG is defined.
    GTEST_SKIP() << "a left-over tracker asserts in debug builds";
#endif
    TPlainCaller caller;
    pointAt({10, 10});
    BeginMouseTracking(Target, Rect(0, 0, 50, 50), &caller);
    Units.Finalize();  // logs, frees the tracker and goes on
    EXPECT_FALSE(IsCallerMouseTracked(&caller));
    EXPECT_EQ(GetTimerWindow(), nullptr);
    EXPECT_EQ(GetMessageWindow(), nullptr);
    // Starting a tracking now must be ignored. It must not bring the list or the timer window
    // back, since nothing would free them any more.
    BeginMouseTracking(Target, Rect(0, 0, 50, 50), &caller);  // nothing after the end
    EXPECT_FALSE(IsCallerMouseTracked(&caller));
}

TEST_F(Tracking, MakeVisibleOnDesktopKeepsTheLeftTopEdgesOfAnOversizedRectangle)
{
    const TRect wa = GetMonitorWorkArea(TPoint{0, 0});
    // The rectangle is 150 pixels wider than the work area, so it cannot fit. The left edge is
    // moved in from -50 to 0 and the right side may hang out. The vertical range already fits and
    // is not touched.
    TRect r = Rect(wa.Left - 50, wa.Top + 10, wa.Right + 100, wa.Top + 30);
    MakeVisibleOnDesktop(r, TPoint{0, 0});
    EXPECT_EQ(r.Left, wa.Left);
    EXPECT_EQ(r.Top, wa.Top + 10);
    // This one is 30 by 15 pixels and hangs out by 20 on the right and 5 at the bottom. It is
    // moved by exactly these amounts and keeps its size.
    r = Rect(wa.Right - 10, wa.Bottom - 10, wa.Right + 20, wa.Bottom + 5);
    MakeVisibleOnDesktop(r, TPoint{0, 0});
    EXPECT_EQ(r, Rect(wa.Right - 30, wa.Bottom - 15, wa.Right, wa.Bottom));
}

// A popup whose owner rectangle is given in screen coordinates.
struct TPlacedPopup : TvlPopupWindow {
    TRect Owner;
    void GetOwnerScreenBounds(TRect& R) const override { R = Owner; }
};

TEST_F(Tracking, PopupPositions)
{
    const TRect wa = GetMonitorWorkArea(TPoint{0, 0});
    TPlacedPopup popup;
    popup.SetBounds(0, 0, 300, 200);
    TPoint p;
    // 100 pixels below the owner, 300 above: it opens above.
    popup.Owner = Rect(wa.Left + 10, wa.Bottom - 120, wa.Left + 110, wa.Bottom - 100);
    // The case needs room for the popup above the owner, so the test stops on a screen that is too
    // low for it instead of reporting a wrong position.
    ASSERT_GE(popup.Owner.Top - wa.Top, 300);
    popup.CalculatePosition(p);
    // The popup is 200 high and there are only 100 pixels below the owner, so its lower edge is
    // set on the owner's upper edge.
    EXPECT_EQ(p.Y, popup.Owner.Top - 200);
    EXPECT_EQ(p.X, popup.Owner.Left);
    // Only 50 above: it stays below and overflows.
    popup.Owner = Rect(wa.Left + 10, wa.Top + 50, wa.Left + 110, wa.Top + 70);
    // As high as the work area, the popup fits on neither side of the owner. Then the side below
    // is kept, with the popup's top on the owner's bottom at wa.Top + 70.
    popup.SetHeight(wa.Height());
    popup.CalculatePosition(p);
    EXPECT_EQ(p.Y, wa.Top + 70);
    // Right-aligned and wider than the room left of the owner's right edge:
    // pushed to the work area's left edge.
    popup.SetHeight(200);
    // Aligned to the owner's right edge at wa.Left + 100, a popup 300 wide would start at wa.Left
    // - 200. It is moved to start at wa.Left.
    popup.AlignHorz = phaRight;
    popup.Owner = Rect(wa.Left + 10, wa.Top + 50, wa.Left + 100, wa.Top + 70);
    popup.CalculatePosition(p);
    EXPECT_EQ(p.X, wa.Left);
    // Beside the owner: to the right, the top edges aligned.
    popup.Direction = podHorizontal;
    // The horizontal alignment is still phaRight from the case before; it has no part in the
    // result when the popup opens to the side.
    popup.AlignVert = pvaTop;
    popup.CalculatePosition(p);
    EXPECT_EQ(p, (TPoint{popup.Owner.Right, popup.Owner.Top}));
}

// A modal loop that runs a script: each step may offer messages, which
// reach their control (as the real loop dispatches them) unless the
// filter stops them. The loop ends when the filter quits it or the script
// runs out.
class TScriptedLoop : public IvlModalLoop {
public:
    // Making the object puts it in the place of the real loop, and destroying it gives the place
    // back. This must be undone at the end, or later code would call a loop that no longer exists.
    TScriptedLoop() { SetModalLoop(this); }
    ~TScriptedLoop() override { SetModalLoop(nullptr); }
    // Copying is forbidden because the destructor of a copy would take the original out of its
    // place.
    TScriptedLoop(const TScriptedLoop&) = delete;
    TScriptedLoop& operator=(const TScriptedLoop&) = delete;

    // Runs do not nest: an inner run would clear the filter pointer that the remaining steps of
    // the outer one need.
    void Run(const std::function<bool(const TvlModalMessage&)>& Filter) override
    {
        // The filter belongs to the caller and lives only as long as this call, so its address is
        // kept for Send and cleared at the end.
        FFilter = &Filter;
        FQuit = false;
        std::vector<std::function<void()>> steps;
        // Swapping empties Steps at once. The script is used up by this run, and a test can set
        // the next one without old steps running again.
        steps.swap(Steps);
        for (auto& step : steps) {
            // The check stands before each step, so a step after the one that quit the loop never
            // runs. The tests place an ADD_FAILURE there to catch a loop that did not end in time.
            if (FQuit)
                break;
            step();
        }
        // True means that the script ran out while the loop still wanted to go on. A quit in the
        // very last step counts as a proper end, because the flag is read after the steps.
        Running = !FQuit;  // left without being quit
        FFilter = nullptr;
    }
    void Quit() override { FQuit = true; }

    // Offers Msg for Control at the screen point P; true when stopped.
    bool Send(TWinControl* Control, UINT Msg, TPoint P, WPARAM WParam = 0)
    {
        TvlModalMessage m{Msg, WParam, Control, P};
        // The filter sees each message first, with the point in screen coordinates. It may only be
        // asked from within a step, as there is no filter outside a run.
        if ((*FFilter)(m))
            return true;
        // Delivered messages need client coordinates, so the point is converted for the control.
        // Key messages carry no position, so they get 0.
        const TPoint c = Control->ScreenToClient(P);
        Control->Perform(Msg, WParam, Msg == WM_KEYDOWN || Msg == WM_KEYUP ? 0 : MakeLParam(c.X, c.Y));
        return false;
    }

    std::vector<std::function<void()>> Steps;
    bool Running = false;

private:
    const std::function<bool(const TvlModalMessage&)>* FFilter = nullptr;
    bool FQuit = false;
};

// Only a visible window counts, so one that was merely hidden after use is treated as gone, as the
// checks after a mode expect.
QWidget* findWindow(const char* Name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(Name) && w->isVisible())
            return w;
    return nullptr;
}

// Cursors are compared by the cache key of their pictures, which is equal for copies of one
// pixmap. Without an override cursor the answer is false.
bool overrideCursorIs(TCursor C)
{
    const QCursor* current = QGuiApplication::overrideCursor();
    return current != nullptr && current->pixmap().cacheKey() == ScreenCursor(C).pixmap().cacheKey();
}

struct MouseModes : Control {
    MouseModes()
    {
        Form->Show();
        // The vertical bar gives the scroll mode something to do; the horizontal range stays
        // empty, so only one direction can scroll.
        C->V = {0, 99, 1, 10, 0, true, true};
        C->UpdateScrollBars();
        // Start is the client point (50, 50) in screen coordinates. The pointer is put there and
        // presses use the same client point, so the offsets given to at() are distances from the
        // press.
        Start = C->ClientToScreen(TPoint{50, 50});
        Mouse->SetCursorPos(Start);
    }
    // The call returns only when the scripted loop has ended, since the mode runs inside the
    // handling of the press. The steps therefore have to be set before it.
    void pressMiddle() { C->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(50, 50)); }
    TPoint at(int DX, int DY) const { return TPoint{Start.X + DX, Start.Y + DY}; }
    size_t downScrolls() const
    {
        return size_t(std::count(C->Scrolls.begin(), C->Scrolls.end(), std::make_pair(sbVertical, scLineDown)));
    }

    TScriptedLoop Loop;
    TPoint Start;
};

TEST_F(MouseModes, MiddleButtonScrollsTowardThePointerUntilEscape)
{
    // The steps fill these in during the mode and they are checked after it. Starting at false,
    // they also fail the test if the loop never ran.
    bool anchorShown = false, inMode = false;
    Loop.Steps = {
        [&] {
            inMode = C->ScrollingContent() && HasMouseCapture(C);
            // The anchor marks the start: a round window centred on it.
            QWidget* anchor = findWindow("vlScrollAnchor");
            // Inside a lambda this leaves only the step. The flag then stays false and the check
            // after the press fails too.
            ASSERT_NE(anchor, nullptr);
            const QPoint centre = anchor->geometry().center();
            // One pixel of tolerance covers the rounding of the centre of an even size. The mask
            // has to hold the middle and leave out both upper corners, which a square window would
            // not do.
            anchorShown = std::abs(centre.x() - Start.X) <= 1 && std::abs(centre.y() - Start.Y) <= 1
                       && anchor->mask().contains(QPoint(anchor->width() / 2, anchor->height() / 2))
                       && !anchor->mask().contains(QPoint(0, 0))
                       && !anchor->mask().contains(QPoint(anchor->width() - 1, 0));
            EXPECT_TRUE(overrideCursorIs(crvlVerScroll));
        },
        // Only the vertical bar shows: sideways the neutral zone spans the
        // screen, so a pointer far to the right scrolls nothing.
        [&] {
            Loop.Send(C, WM_MOUSEMOVE, at(100, 0));
            EXPECT_TRUE(overrideCursorIs(crvlVerScroll));
            // Half a second is 25 ticks of 20 ms, more than enough for a line at the speeds
            // checked below, so zero scrolls means the sideways distance is ignored.
            Clock.Advance(500);
            EXPECT_EQ(downScrolls(), 0u);
        },
        // 20 pixels below: speed 2, a line every 11 ticks (220 ms).
        [&] {
            Loop.Send(C, WM_MOUSEMOVE, at(0, 20));
            EXPECT_TRUE(overrideCursorIs(crvlDownScroll));
            // How far the tick count had got before the move is not known, so the test first waits
            // for one line. From there the interval is exact: after 219 ms there is still one
            // line, and one more millisecond completes 11 ticks of 20 ms and gives the second.
            while (downScrolls() == 0)
                Clock.Advance(20);
            Clock.Advance(219);
            EXPECT_EQ(downScrolls(), 1u);
            Clock.Advance(1);
            EXPECT_EQ(downScrolls(), 2u);
        },
        // Far below: the top speed, a line every tick.
        [&] {
            Loop.Send(C, WM_MOUSEMOVE, at(0, 200));
            // The list is emptied after the move, so only lines from the next 100 ms are counted:
            // five ticks of 20 ms, one line each.
            C->Scrolls.clear();
            Clock.Advance(100);
            EXPECT_EQ(downScrolls(), 5u);
        },
        [&] { Loop.Send(C, WM_KEYDOWN, at(0, 200), VK_ESCAPE); },
        [&] { ADD_FAILURE() << "Escape did not end the mode"; },
    };
    pressMiddle();
    EXPECT_TRUE(inMode);
    EXPECT_TRUE(anchorShown);
    EXPECT_FALSE(C->ScrollingContent());
    EXPECT_FALSE(HasMouseCapture(C));
    EXPECT_EQ(findWindow("vlScrollAnchor"), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Emptied once more, so that a single entry after the next 500 ms would show that the timer is
    // still running.
    C->Scrolls.clear();
    Clock.Advance(500);  // the timer stopped with the mode
    EXPECT_TRUE(C->Scrolls.empty());
}

TEST_F(MouseModes, MiddleButtonReleaseWithoutMovingKeepsTheModeAndAClickEndsItUndelivered)
{
    bool stillOn = false, stopped = false;
    int downsBefore = 0;
    Loop.Steps = {
        [&] { Loop.Send(C, WM_MBUTTONUP, Start); },
        [&] {
            stillOn = C->ScrollingContent();
            // The count is taken just before the click, so the later comparison does not depend on
            // presses delivered earlier.
            downsBefore = C->MouseDowns;
            stopped = Loop.Send(C, WM_LBUTTONDOWN, Start, MK_LBUTTON);
        },
        [&] { ADD_FAILURE() << "the click did not end the mode"; },
    };
    pressMiddle();
    EXPECT_TRUE(stillOn);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(C->MouseDowns, downsBefore);  // the click never reached the control
    EXPECT_FALSE(C->ScrollingContent());

    // Once the pointer has moved, the middle release ends it (and is
    // delivered); the wheel ends it too.
    Loop.Steps = {
        [&] { Loop.Send(C, WM_MOUSEMOVE, at(0, 40)); },
        [&] { EXPECT_FALSE(Loop.Send(C, WM_MBUTTONUP, at(0, 40))); },
    };
    // The move by 40 pixels makes the difference: the same release at the starting point kept the
    // mode, and here it ends it. The release is not stopped by the filter, while the wheel message
    // in the next script is.
    pressMiddle();
    EXPECT_FALSE(Loop.Running);
    Loop.Steps = {[&] { EXPECT_TRUE(Loop.Send(C, WM_MOUSEWHEEL, Start)); }};
    pressMiddle();
    EXPECT_FALSE(Loop.Running);

    // Without a visible bar there is no mode at all.
    C->V = {};
    C->UpdateScrollBars();
    // This step can run only if a loop is opened, so it fails the test as soon as the press starts
    // a mode with nothing to scroll.
    Loop.Steps = {[&] { ADD_FAILURE() << "a mode without scroll bars"; }};
    pressMiddle();
}

TEST_F(MouseModes, DragDetect)
{
    Mouse->SetDragThreshold(5);  // the square reaches 5 pixels each way
    struct TCase {
        const char* Name;
        std::vector<std::pair<UINT, TPoint>> Messages;
        TDragDetectResult Expected;
    };
    // Offsets are counted from the press. With a threshold of 5, (4, -4) is still inside and (6,
    // 0) is outside. In the last row the move of 20 pixels after the lost capture must not turn
    // the cancel into a drag.
    const TCase cases[] = {
        {"escape", {{WM_MOUSEMOVE, {2, 2}}, {WM_KEYDOWN, {0, 0}}}, ddrCancel},
        {"moved out", {{WM_MOUSEMOVE, {4, -4}}, {WM_MOUSEMOVE, {6, 0}}}, ddrDrag},
        {"released", {{WM_MOUSEMOVE, {1, 1}}, {WM_LBUTTONUP, {1, 1}}}, ddrNone},
        {"capture lost", {{WM_CANCELMODE, {0, 0}}, {WM_MOUSEMOVE, {20, 0}}}, ddrCancel},
    };
    for (const TCase& c : cases) {
        // The offsets and messages are copied into each step, because the steps run later, inside
        // CheckDragDetect, when these loop variables are gone.
        for (const auto& [msg, offset] : c.Messages)
            Loop.Steps.push_back([&, msg = msg, offset = offset] {
                // Here the message number only marks the step. No message is sent; the capture is
                // taken away directly, as another control taking it would do.
                if (msg == WM_CANCELMODE)
                    SetCaptureControl(nullptr);
                else
                    Loop.Send(C, msg, at(offset.X, offset.Y), msg == WM_KEYDOWN ? VK_ESCAPE : 0);
            });
        EXPECT_EQ(CheckDragDetect(C), c.Expected) << c.Name;
        EXPECT_FALSE(HasMouseCapture(C)) << c.Name;
        // The script must have been ended by a quit and not by running out, which would leave the
        // detection without a decision of its own.
        EXPECT_FALSE(Loop.Running) << c.Name;
    }
}

TEST_F(MouseModes, DragDetectRunsOnTheApplicationsEvents)
{
    // The scripted loop is only taken out of its place and still exists; its destructor clears the
    // place again at the end, which changes nothing.
    SetModalLoop(nullptr);  // the real loop, fed by events sent from a timer
    QTimer safety;  // a loop that failed to end would hang the test
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] { GetModalLoop()->Quit(); });
    safety.start(60000);  // a minute: only a hang takes that long
    QWidget* w = C->Widget();
    // The zero timer is queued before the detection starts and fires once its loop handles events,
    // so the moves arrive while it is waiting. The first is 2 pixels away from the press, the
    // second 40.
    QTimer::singleShot(0, [w] {
        QMouseEvent inside(QEvent::MouseMove, QPointF(52, 52), w->mapToGlobal(QPointF(52, 52)), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &inside);
        QMouseEvent outside(QEvent::MouseMove, QPointF(90, 50), w->mapToGlobal(QPointF(90, 50)), Qt::NoButton,
                            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &outside);
    });
    EXPECT_EQ(CheckDragDetect(C), ddrDrag);
    QTimer::singleShot(0, [w] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &escape);
    });
    EXPECT_EQ(CheckDragDetect(C), ddrCancel);
    // The safety timer is still waiting, so both loops ended on their own and neither answer came
    // from its Quit.
    EXPECT_TRUE(safety.isActive());
    EXPECT_FALSE(HasMouseCapture(C));
}

// A second control beside the first that may accept what is dragged to it.
struct Dragging : MouseModes {
    // The target stands to the right of the first control, which ends at 200, so a point over one
    // is never over the other. Its handlers record what they are told and accept according to
    // Accepts, which a test can change in the middle of a drag.
    Dragging()
    {
        T = new TScripted(Form.get());
        T->SetParent(Form.get());
        T->SetBounds(250, 0, 100, 100);
        T->OnDragOver = TDragOverEvent::FromFunction(
            [this](TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
                States.push_back(State);
                Sources.push_back(Source);
                Accept = Accepts;
            });
        T->OnDragDrop = TDragDropEvent::FromFunction([this](TObject*, TObject* Source, int, int) {
            Dropped.push_back(Source);
        });
    }
    TPoint overTarget() const { return T->ClientToScreen(TPoint{50, 50}); }

    TScripted* T = nullptr;
    bool Accepts = true;
    std::vector<TDragState> States;
    std::vector<TObject*> Sources, Dropped;
};

TEST_F(Dragging, ACopyOverAnAcceptingTargetShowsTheCopyCursorAndTheDropReachesIt)
{
    // With true the drag starts at once, without waiting for the pointer to move.
    C->BeginDrag(true);
    ASSERT_TRUE(C->Dragging());
    EXPECT_EQ(Screen->Cursor(), crNoDrop);  // over itself, which takes nothing
    DragTo(overTarget());
    EXPECT_EQ(Screen->Cursor(), crDrag);
    // One move onto the target gives two reports: it is entered, and then the pointer moves over
    // it.
    EXPECT_EQ(States, (std::vector<TDragState>{dsDragEnter, dsDragMove}));
    EXPECT_EQ(Sources.back(), C);  // targets see the control
    C->CopyDrag = true;
    // The pointer does not change its place. The repeated call makes the drag ask the target and
    // the source again, so the cursor follows the changed flags.
    DragTo(overTarget());
    EXPECT_EQ(Screen->Cursor(), crvlDragCopy);
    Accepts = false;
    DragTo(overTarget());
    EXPECT_EQ(Screen->Cursor(), crNoDrop);  // no copy cursor where nothing is taken
    Accepts = true;
    DragTo(overTarget());
    // The drop happens because the target accepted again at the last move. It gets its leave
    // report as the last state, and the source is told the target it ended on.
    DragDone(true);
    EXPECT_EQ(Dropped, std::vector<TObject*>{C});
    EXPECT_EQ(States.back(), dsDragLeave);
    EXPECT_EQ(C->EndDragTargets, std::vector<TObject*>{T});
    EXPECT_FALSE(C->Dragging());
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(Dragging, EscapeCancelsAndAutomaticDragStartsOnlyBeyondTheDetectArea)
{
    C->BeginDrag(true);
    DragTo(overTarget());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the target's window and not to the source's, so the drag must notice Escape
    // wherever the key arrives.
    QCoreApplication::sendEvent(T->Widget(), &escape);
    EXPECT_FALSE(C->Dragging());
    EXPECT_TRUE(Dropped.empty());
    // The source hears of the end of a cancelled drag too, with null in place of a target.
    EXPECT_EQ(C->EndDragTargets, std::vector<TObject*>{nullptr});

    // dmAutomatic: a press starts the drag once the pointer leaves the
    // drag-detect square, not before.
    C->SetDragMode(dmAutomatic);
    // The button is released where it was pressed, so this is a click and no drag may follow. The
    // next script leaves the square by 30 pixels with the button held and does start one.
    Loop.Steps = {[&] { Loop.Send(C, WM_LBUTTONUP, Start); }};
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
    EXPECT_FALSE(C->Dragging());
    Loop.Steps = {[&] { Loop.Send(C, WM_MOUSEMOVE, at(30, 0), MK_LBUTTON); }};
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
    EXPECT_TRUE(C->Dragging());
    // The drag has to be ended here, since nothing else in the test would release the button or
    // drop.
    CancelDrag();
    EXPECT_FALSE(C->Dragging());
}

// A press the control could not take the focus for is refused: no drag
// starts from it, however far the pointer goes.
TEST_F(Dragging, ARefusedPressStartsNoDrag)
{
    C->SetDragMode(dmAutomatic);
    C->NeedsFocus = true;  // and the offscreen window never gives it
    // These steps would start a drag if the press were taken. If no loop opens for the refused
    // press they stay unused and are replaced by the script below.
    Loop.Steps = {[&] { Loop.Send(C, WM_MOUSEMOVE, at(30, 0), MK_LBUTTON); },
                  [&] { Loop.Send(C, WM_LBUTTONUP, at(30, 0)); }};
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
    EXPECT_FALSE(C->Focused());
    EXPECT_FALSE(C->Dragging());
    // A press that may go on without the focus drags as before.
    C->NeedsFocus = false;
    Loop.Steps = {[&] { Loop.Send(C, WM_MOUSEMOVE, at(30, 0), MK_LBUTTON); }};
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50));
    EXPECT_TRUE(C->Dragging());
    CancelDrag();
}

TEST_F(Control, KeysAskedOfTheDialogManagerAndSystemMetrics)
{
    C->SetKeys(TvlControlKeys{kArrows, kChars});
    // The key sets become the flags a dialog manager asks for, one flag per set, so the two calls
    // together cover four of them.
    EXPECT_EQ(C->Perform(WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);
    C->SetKeys(TvlControlKeys{kAll, kTab});
    EXPECT_EQ(C->Perform(WM_GETDLGCODE), DLGC_WANTALLKEYS | DLGC_WANTTAB);

    // The bars take the system's sizes again and the layout follows.
    C->V = {0, 99, 1, 10, 0, true, true};
    C->UpdateScrollBars();
    // A wrong width set by hand stands for a change of the system's size. The message brings it
    // back to 17 and places the bar at 200 - 17 = 183. It spans the full height of 200, as no
    // horizontal bar is shown.
    C->VScrollBar()->SetWidth(30);
    C->Perform(CM_VLSYSTEMMETRICS);
    EXPECT_EQ(C->VScrollBar()->Width(), 17);
    EXPECT_EQ(C->VScrollBar()->BoundsRect(), Rect(183, 0, 200, 200));
    // A style change of the window leads there too, once it is through.
    Form->Show();
    C->VScrollBar()->SetWidth(30);
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(C->Widget(), &styleChange);
    // The width is still 30 right after the event, because the work is posted for later. It is
    // done when the waiting messages are processed, after the style change itself has finished.
    EXPECT_EQ(C->VScrollBar()->Width(), 30);
    App->ProcessMessages();
    EXPECT_EQ(C->VScrollBar()->Width(), 17);
}

TEST_F(Control, PopupWindowFramesAndClosesWhenDeactivated)
{
    TvlPopupWindow popup;
    popup.SetBounds(0, 0, 40, 30);
    popup.FrameColor = clRed;
    popup.SetPopupBorderStyle(1);
    TRect client;
    popup.GetClientBounds(client);
    // A border one pixel wide takes one pixel from each side of the 40 by 30 window. The border
    // space of 2 is added to it below, which makes 3 on each side.
    EXPECT_EQ(client, Rect(1, 1, 39, 29));
    popup.BorderSpace = 2;
    popup.GetClientBounds(client);
    EXPECT_EQ(client, Rect(3, 3, 37, 27));
    QImage image(40, 30, QImage::Format_RGB32);
    popup.PaintTo(image);
    // The pixels tested are a corner, the last column and the middle. The frame must reach the
    // outermost pixels and must not fill the inside.
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(39, 15), QColor(Qt::red).rgb());
    EXPECT_NE(image.pixel(20, 15), QColor(Qt::red).rgb());

    popup.Show();
    popup.Perform(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(popup.Visible());
    // Losing the activation closes the popup, while the message that it became active leaves it
    // open.
    popup.Perform(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(popup.Visible());
}

// The non-client size adds the borders of opposite sides, each as the
// descendant gives it; a descendant hears each showing and hiding once.
TEST_F(Control, PopupWindowSidesAndVisibilityChanges)
{
    struct TSidedPopup : TPlacedPopup {
        // The sides 0 to 3 get the widths 1, 2, 4 and 8. As powers of two, each sum shows which
        // sides went into it: 1 + 4 are sides 0 and 2 for the width, 2 + 8 are sides 1 and 3 for
        // the height.
        int GetBorderWidth(int ASide) const override { return 1 << ASide; }
        std::vector<bool> Changes;
        // The state is read at the moment of the call, so it must already be the new one when a
        // descendant is told.
        void VisibleChanged() override { Changes.push_back(Visible()); }
    };
    TSidedPopup popup;
    EXPECT_EQ(popup.GetNCWidth(), 1 + 4);
    EXPECT_EQ(popup.GetNCHeight(), 2 + 8);
    popup.SetBounds(0, 0, 40, 30);
    popup.Owner = Rect(10, 10, 30, 20);
    popup.Popup();
    popup.CloseUp();
    EXPECT_EQ(popup.Changes, (std::vector<bool>{true, false}));
}

TEST_F(Control, PopupMenuHeightIsItsTallestColumn)
{
    TPopupMenu menu(nullptr);
    // The menu takes the item over through release(), so the plain pointer returned is only for
    // reading or changing the item while the menu lives.
    auto add = [&menu](TMenuBreak Break, bool Visible = true) {
        auto item = std::make_unique<TMenuItem>(nullptr);
        item->SetBreak(Break);
        item->SetVisible(Visible);
        TMenuItem* result = item.get();
        menu.Items()->Add(item.release());
        return result;
    };
    // An empty menu is 4 high. This fixed part is taken off the height with one item to get h, the
    // height of a single item.
    EXPECT_EQ(GetPopupMenuHeight(&menu), 4);
    add(mbNone);
    const int h = GetPopupMenuHeight(&menu) - 4;
    ASSERT_GT(h, 4);
    add(mbNone);
    add(mbBreak);  // a second column of three
    add(mbNone);
    add(mbNone, false);  // hidden items take no room
    add(mbNone);
    // The first column has two items. The second has the one with the break and two more, as the
    // hidden one is not counted. The taller column gives 3 * h + 4.
    EXPECT_EQ(GetPopupMenuHeight(&menu), 3 * h + 4);
    add(mbBarBreak);  // a third column of one
    EXPECT_EQ(GetPopupMenuHeight(&menu), 3 * h + 4);
    // Owner-drawn items measure themselves.
    menu.SetOwnerDraw(true);
    menu.Items()->Items(0)->OnMeasureItem = TMenuMeasureItemEvent::FromFunction(
        [](TObject*, TCanvas*, int&, int& Height) { Height = 100; });
    // The first item now gives itself a height of 100, so the first column is 100 + h and is
    // taller than the second with its three normal items. Items without a handler keep the usual
    // height.
    EXPECT_EQ(GetPopupMenuHeight(&menu), 100 + h + 4);
}

// A component that stands where a popup menu is expected.
struct TMenuLike : TComponent, IvlPopupMenuSupport {
    TMenuLike() : TComponent(nullptr) {}
    bool IsShortCut(TMessage& Message) override { return Message.WParam == 'K'; }
    void Popup(int X, int Y) override { Shown = TPoint{X, Y}; }
    // The value (-1, -1) means that the menu has not been shown; tests set it back to this to
    // prove that no second showing happened.
    TPoint Shown{-1, -1};
};

TEST_F(Control, PopupMenuServicesAndListeners)
{
    TMenuLike like;
    TMessage key{CN_KEYDOWN, 'K', 0, 0};
    EXPECT_TRUE(IsPopupMenuShortCut(&like, key));
    EXPECT_TRUE(ShowPopupMenu(C, &like, 5, 6));
    EXPECT_EQ(like.Shown, (TPoint{5, 6}));
    EXPECT_FALSE(ShowPopupMenu(C, nullptr, 0, 0));
    // A component without the menu interface is simply no match; it is not an error to ask it.
    EXPECT_FALSE(IsPopupMenuShortCut(Form.get(), key));

    TPopupMenu menu(nullptr);
    auto item = std::make_unique<TMenuItem>(nullptr);
    int clicks = 0;
    item->SetShortCut(ShortCut('K', false, true, false));
    item->OnClick = TNotifyEvent::FromFunction([&clicks](TObject*) { ++clicks; });
    menu.Items()->Add(item.release());
    TMessage ctrlK{CN_KEYDOWN, 'K', LPARAM(1) << 27, 0};  // Ctrl held
    EXPECT_TRUE(IsPopupMenuShortCut(&menu, ctrlK));
    // The question also carries out the matching item, so asking it twice for one key press would
    // run the click handler twice.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(IsPopupMenuShortCut(&menu, key));  // K without Ctrl
    // With automatic showing turned off the menu is not opened, and the result tells the caller
    // so.
    menu.SetAutoPopup(false);
    EXPECT_FALSE(ShowPopupMenu(C, &menu, 0, 0));

    // Font listeners hear each change in order; a removed one no more.
    struct TListener : IvlFontChangeListener {
        std::vector<int>* Log;
        int Id;
        TListener(std::vector<int>* ALog, int AId) : Log(ALog), Id(AId) {}
        // Who was told and what is packed into one number: 112 is listener 1 with size 12, and 209
        // is listener 2 with size 9. The order in the log is the order of the calls.
        void Changed(TObject*, TFont* AFont) override { Log->push_back(Id * 100 + AFont->Size()); }
    };
    std::vector<int> log;
    TListener a(&log, 1), b(&log, 2);
    C->AddFontListener(&a);
    C->AddFontListener(&b);
    TFont font;
    font.SetSize(12);
    C->SetFont(&font);
    C->RemoveFontListener(&a);
    font.SetSize(9);
    C->SetFont(&font);
    EXPECT_EQ(log, (std::vector<int>{112, 212, 209}));

    // A child component belongs to its control until either goes.
    auto child = TvlControlChildComponent::CreateEx(C, true);
    // The child shares the control's owner, while the control itself counts as its parent.
    EXPECT_EQ(child->Owner(), C->Owner());
    EXPECT_EQ(child->GetParentComponent(), C);
    // Removing only breaks the link. The object stays alive in the test's pointer and can be
    // attached to the same control again.
    C->RemoveChildComponent(child.get());
    EXPECT_FALSE(child->HasParent());
    child->SetParentComponent(C);
    EXPECT_EQ(child->Control(), C);
    // The child is destroyed while attached and the control lives on, so it has to take itself out
    // of the control's list; otherwise the control would keep a pointer to a destroyed object.
    child.reset();
}

// A control whose drag shows a 16 x 8 picture.
struct TPictured : TScripted {
    using TScripted::TScripted;
    // Counts the calls that draw the picture, which shows whether the finished image list is kept
    // or made again.
    int Drawn = 0;

protected:
    bool HasDragImages() const override { return true; }
    TPoint GetDragImagesSize() const override { return TPoint{16, 8}; }
    void DrawDragImage(TvlCanvas* ACanvas, const TRect& R) override
    {
        ++Drawn;
        ACanvas->FillRectByColor(R, clRed);
    }
};

TEST_F(Dragging, TheDragImageFollowsThePointerAndGoesWithTheDrag)
{
    auto* source = new TPictured(Form.get());
    source->SetParent(Form.get());
    source->SetBounds(0, 210, 50, 50);
    TDragImageList* images = source->GetDragImages();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->Count(), 1);
    EXPECT_EQ(images->Width(), 16);
    // The second request returns the same list, and the picture was drawn only once for both. The
    // control keeps the list, so the test does not delete it.
    EXPECT_EQ(source->GetDragImages(), images);  // made once
    EXPECT_EQ(source->Drawn, 1);
    EXPECT_EQ(C->GetDragImages(), nullptr);  // no pictures by default

    source->BeginDrag(true);
    DragTo(overTarget());
    ASSERT_NE(images->DragWindow(), nullptr);
    // The picture's upper left corner follows the pointer exactly, without an offset.
    EXPECT_EQ(images->DragWindow()->geometry().topLeft(), QPoint(overTarget().X, overTarget().Y));
    // The picture lies directly under the pointer, so it must let mouse events through. Otherwise
    // it would be found as the window there instead of the target below.
    EXPECT_TRUE(images->DragWindow()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(FindDragTarget(overTarget(), false), T);  // the picture lets the target be found
    DragDone(true);
    EXPECT_EQ(Dropped, std::vector<TObject*>{source});
    EXPECT_EQ(source->EndDragTargets, std::vector<TObject*>{T});
}

TEST_F(Control, MeasuringOutsideAPaintAndAPostedMoveUnderAStillPointer)
{
    // Before the window exists, and between paints, a screen canvas measures.
    auto* fresh = new TScripted(Form.get());
    // The control has no parent yet and therefore no window, so the canvas cannot come from one.
    // Repeated requests must give the same canvas.
    EXPECT_FALSE(fresh->HandleAllocated());
    TvlCanvas* canvas = fresh->GetActiveCanvas();
    EXPECT_GT(canvas->TextWidth(QStringLiteral("Qg")), 0);
    EXPECT_EQ(fresh->GetActiveCanvas(), canvas);

    Form->Show();
    int moves = 0;
    TPoint seen;
    C->OnMouseMove = TMouseMoveEvent::FromFunction([&](TObject*, TShiftState, int X, int Y) {
        ++moves;
        seen = TPoint{X, Y};
    });
    C->PostMouseMove(TPoint{7, 9});
    EXPECT_EQ(moves, 0);  // posted, not sent
    App->ProcessMessages();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(seen, (TPoint{7, 9}));
}

// A control that logs its hooks, the redraw requests its children send it
// and its paints.
class THooked : public TScripted {
public:
    using TScripted::TScripted;
    std::vector<std::string> Log;
    // Keeps the WParam of each redraw request, in order. It is noted before the inherited
    // handling, which may pass the request further up.
    std::vector<WPARAM> InvalidateRequests;
    int Paints = 0;
    TCursor SpotCursor = crDefault;
    using TvlControl::DoContextPopup;

protected:
    void ColorChanged() override { Log.push_back("color"); }
    void CursorChanged() override
    {
        Log.push_back("cursor");
        TScripted::CursorChanged();
    }
    void TextChanged() override { Log.push_back("text"); }
    void VisibleChanged() override { Log.push_back("visible"); }
    void MouseEnter(TControl* AControl) override
    {
        Log.push_back(AControl == this ? "enter self" : "enter child");
        TScripted::MouseEnter(AControl);
    }
    void MouseLeave(TControl* AControl) override
    {
        Log.push_back(AControl == this ? "leave self" : "leave child");
        TScripted::MouseLeave(AControl);
    }
    TCursor GetCurrentCursor(int X, int Y) const override
    {
        // The left 10 pixels have a cursor of their own, and the rest of the control uses the
        // normal one.
        return X < 10 ? SpotCursor : TScripted::GetCurrentCursor(X, Y);
    }
    void Paint() override
    {
        ++Paints;
        TScripted::Paint();
    }
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_INVALIDATE)
            InvalidateRequests.push_back(Message.WParam);
        TScripted::Dispatch(Message);
    }
};

TEST_F(Control, PopupMenuKeepsOnlyMenusAndForgetsAFreedOne)
{
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    TMenuLike like;
    TComponent plain(nullptr);
    struct TCase {
        const char* Name;
        TComponent* Value;
        TComponent* Kept;
        TPopupMenu* Menu;
    };
    // PopupMenu gives back whatever component was kept, while GetPopupMenu answers only with a
    // real popup menu. A component of another kind is not kept at all, the same as passing null.
    const TCase cases[] = {
        {"a popup menu", menu.get(), menu.get(), menu.get()},
        {"a menu-like component", &like, &like, nullptr},
        {"any other component", &plain, nullptr, nullptr},
        {"none", nullptr, nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        C->SetPopupMenu(c.Value);
        EXPECT_EQ(C->PopupMenu(), c.Kept) << c.Name;
        EXPECT_EQ(C->GetPopupMenu(), c.Menu) << c.Name;
    }
    C->SetPopupMenu(menu.get());
    // The menu is destroyed while it is set. The control has to be told and forget it, or its
    // pointer would lead to freed memory.
    menu.reset();
    EXPECT_EQ(C->PopupMenu(), nullptr);
    // A component left earlier no longer tells the control it goes.
    C->SetPopupMenu(&like);
    auto other = std::make_unique<TPopupMenu>(nullptr);
    C->SetPopupMenu(other.get());
    C->SetPopupMenu(&like);
    // This menu was set and then replaced. Destroying it now must not clear the menu that has
    // taken its place.
    other.reset();
    EXPECT_EQ(C->PopupMenu(), &like);
}

TEST_F(Control, ContextRequestShowsTheMenuAtThePointOrTheClientOrigin)
{
    auto* h = new THooked(Form.get());
    h->SetParent(Form.get());
    h->SetBounds(20, 30, 100, 100);
    Form->Show();
    bool handled = false;
    // Without a menu the request stays unhandled, so others can still act on it.
    h->DoContextPopup(TPoint{5, 6}, handled);
    EXPECT_FALSE(handled);  // no menu

    TMenuLike like;
    h->SetPopupMenu(&like);
    struct TCase {
        TPoint MousePos, Client;
    };
    // The point (-1, -1) stands for a request without a position, and the menu then opens at the
    // client origin. Any other point is a client point, and the menu gets it converted to screen
    // coordinates.
    for (const TCase& c : {TCase{{5, 6}, {5, 6}}, TCase{{-1, -1}, {0, 0}}}) {
        handled = false;
        h->DoContextPopup(c.MousePos, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(like.Shown, h->ClientToScreen(c.Client));
    }
    // Already handled (by OnContextPopup): no menu.
    like.Shown = TPoint{-1, -1};
    handled = true;
    h->DoContextPopup(TPoint{5, 6}, handled);
    EXPECT_EQ(like.Shown, (TPoint{-1, -1}));

    // The window's context-menu message comes in screen coordinates.
    const TPoint screen = h->ClientToScreen(TPoint{7, 8});
    // The point is converted to client coordinates on the way in and back again for the menu, so
    // the same screen point has to come out.
    EXPECT_EQ(h->Perform(WM_CONTEXTMENU, 0, MakeLParam(screen.X, screen.Y)), 1);
    EXPECT_EQ(like.Shown, screen);
}

TEST_F(Control, MenuShortcutsAreSearchedFromTheControlUpThroughItsParents)
{
    auto* outer = new TScripted(Form.get());
    outer->SetParent(Form.get());
    auto* inner = new TScripted(Form.get());
    inner->SetParent(outer);
    // Each menu takes one key; the parent's menu runs its key when the
    // control's own does not.
    struct TKeyMenu : TComponent, IvlPopupMenuSupport {
        explicit TKeyMenu(uint16_t AKey) : TComponent(nullptr), Key(AKey) {}
        bool IsShortCut(TMessage& Message) override
        {
            if (Message.WParam != Key)
                return false;
            ++Runs;
            return true;
        }
        void Popup(int, int) override {}
        uint16_t Key;
        int Runs = 0;
    };
    TKeyMenu innerMenu('J'), outerMenu('K');
    inner->SetPopupMenu(&innerMenu);
    outer->SetPopupMenu(&outerMenu);
    struct TCase {
        UINT Msg;
        uint16_t Key;
        int InnerRuns, OuterRuns;
        bool ReachesKeyDown;
    };
    // J is taken by the control's own menu, and the parent's is no longer asked. K passes the
    // first menu and is found at the parent, for a system key press as well. Only L, which neither
    // menu knows, gets through to KeyDown.
    const TCase cases[] = {
        {WM_KEYDOWN, 'J', 1, 0, false},
        {WM_KEYDOWN, 'K', 0, 1, false},
        {WM_SYSKEYDOWN, 'K', 0, 1, false},
        {WM_KEYDOWN, 'L', 0, 0, true},
    };
    for (const TCase& c : cases) {
        // The run counts start at zero for each row, while the key count is compared with its
        // value before the press.
        innerMenu.Runs = outerMenu.Runs = 0;
        const int keys = inner->KeysSeen;
        inner->Perform(c.Msg, c.Key, 0);
        EXPECT_EQ(innerMenu.Runs, c.InnerRuns) << c.Key;
        EXPECT_EQ(outerMenu.Runs, c.OuterRuns) << c.Key;
        EXPECT_EQ(inner->KeysSeen > keys, c.ReachesKeyDown && c.Msg == WM_KEYDOWN) << c.Key;
    }
}

TEST_F(Control, InvalidateControlTellsTheParentAndRedrawsChildrenThatShowThrough)
{
    auto* parent = new THooked(Form.get());
    parent->SetParent(Form.get());
    parent->SetBounds(0, 0, 300, 250);
    auto* control = new THooked(Form.get());
    control->SetParent(parent);
    control->SetBounds(10, 10, 200, 200);
    struct TCase {
        const char* Name;
        TControlStyle Style;
        bool Painted;
    };
    // A child that is not opaque, or that uses its parent's background, shows what lies behind it
    // and has to be painted again. An opaque child hides it and can be left alone.
    const TCase cases[] = {
        {"not opaque", {}, true},
        {"opaque", {csOpaque}, false},
        {"opaque over the parent's background", {csOpaque, csParentBackground}, true},
    };
    std::vector<THooked*> children;
    for (const TCase& c : cases) {
        auto* child = new THooked(Form.get());
        child->SetParent(control);
        // The children are 20 pixels wide and 30 apart, at 10, 40 and 70. They do not overlap, so
        // a repaint of one gives no reason to repaint another.
        child->SetBounds(10 + 30 * int(children.size()), 10, 20, 20);
        child->SetControlStyle(c.Style);
        children.push_back(child);
    }
    Form->Show();
    // Showing the form causes first paints of its own. They are handled here, before counting
    // starts.
    App->ProcessMessages();
    auto resetPaints = [&] {
        control->Paints = 0;
        for (THooked* child : children)
            child->Paints = 0;
    };

    resetPaints();
    TvlControl::InvalidateControl(control, true, false);
    App->ProcessMessages();
    // The parent gets the value 1, which asks it to pass the request on but not to paint itself.
    // The last argument was false, so no child is painted here, whatever its style.
    EXPECT_EQ(parent->InvalidateRequests, std::vector<WPARAM>{1});
    EXPECT_EQ(control->Paints, 1);
    for (THooked* child : children)
        EXPECT_EQ(child->Paints, 0);

    resetPaints();
    TvlControl::InvalidateControl(control, true, true);
    App->ProcessMessages();
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->Paints > 0, cases[i].Painted) << cases[i].Name;

    // The message: WParam 0 redraws the control, 1 only passes it upwards.
    for (WPARAM w : {WPARAM(1), WPARAM(0)}) {
        resetPaints();
        parent->InvalidateRequests.clear();
        control->Perform(CM_INVALIDATE, w, 0);
        App->ProcessMessages();
        // The parent hears 1 in both cases. The difference between 0 and 1 concerns only the
        // control that receives the message.
        EXPECT_EQ(parent->InvalidateRequests, std::vector<WPARAM>{1});
        EXPECT_EQ(control->Paints > 0, w == 0);
    }
}

TEST_F(Control, PropertyNotificationsReachTheirHooks)
{
    auto* h = new THooked(Form.get());
    h->SetParent(Form.get());
    // This control is never placed on h. Its address merely serves as the name of a child in the
    // leave message.
    auto* child = new TControl(Form.get());
    int enters = 0, leaves = 0;
    h->OnMouseEnter = TNotifyEvent::FromFunction([&](TObject* Sender) { enters += Sender == h; });
    h->OnMouseLeave = TNotifyEvent::FromFunction([&](TObject* Sender) { leaves += Sender == h; });
    struct TCase {
        std::function<void()> Change;
        std::vector<std::string> Log;
    };
    // Each change must log its own hook and nothing else, as the whole log is compared. In the
    // mouse rows an LParam of 0 means the control itself, and any other value names the child
    // concerned.
    const TCase cases[] = {
        {[&] { h->SetColor(clRed); }, {"color"}},
        {[&] { h->SetCursor(crHandPoint); }, {"cursor"}},
        {[&] { h->SetText(QStringLiteral("x")); }, {"text"}},
        {[&] { h->SetVisible(false); }, {"visible"}},
        {[&] { h->Perform(CM_MOUSEENTER, 0, 0); }, {"enter self"}},
        {[&] { h->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(child)); }, {"leave child"}},
    };
    for (const TCase& c : cases) {
        h->Log.clear();
        c.Change();
        EXPECT_EQ(h->Log, c.Log) << (c.Log.empty() ? "" : c.Log.front());
    }
    EXPECT_EQ(enters, 1);
    // The event is fired for a leave reported for a child too, and its sender is still the
    // control.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(h->DefaultCursor(), crHandPoint);

    // Over a spot with a cursor of its own the control shows it; the
    // default cursor stays and comes back elsewhere.
    h->SpotCursor = crvlDrag;
    // At x = 5 the pointer is on the spot with its own cursor. Only the shown cursor changes;
    // DefaultCursor keeps the value set earlier, so the move to x = 50 can bring it back.
    h->Perform(WM_MOUSEMOVE, 0, MakeLParam(5, 5));
    EXPECT_EQ(h->Cursor(), crvlDrag);
    EXPECT_EQ(h->DefaultCursor(), crHandPoint);
    h->Perform(WM_MOUSEMOVE, 0, MakeLParam(50, 5));
    EXPECT_EQ(h->Cursor(), crHandPoint);
}

TEST_F(Control, ListensToTranslationsWhileItLives)
{
    // The count is compared with its value before, because other objects, such as the fixture's
    // control, may be listening as well.
    const int before = GetResourceStringsRepository()->ListenerCount();
    auto control = std::make_unique<TScripted>(nullptr);
    EXPECT_EQ(GetResourceStringsRepository()->ListenerCount(), before + 1);
    control.reset();
    EXPECT_EQ(GetResourceStringsRepository()->ListenerCount(), before);
}

// ---- the control's hooks, met through presses on a shown, active form

// A control that can be told to refuse the focus, to move when it takes it,
// or to go without scroll bars; it counts what reaches it.
class TFocusProbe : public TvlControl {
public:
    using TvlControl::TvlControl;
    bool Bars = true;
    bool NeverFocused = false;
    // A one-time order: the distance the control moves by when it next takes the focus.
    int MoveOnFocus = 0;
    int ParentBackgroundChanges = 0;
    std::vector<TPoint> Downs;
    bool HasScrollBars() const override { return Bars; }
    // Saying no here makes the control look unfocused even if the window system gave it the focus,
    // which is how a test gets a press that could not focus it.
    bool IsFocused() const override { return !NeverFocused && TvlControl::IsFocused(); }
    using TvlControl::Paint;

protected:
    void FocusChanged() override
    {
        TvlControl::FocusChanged();
        // FocusChanged is not proof of having the focus, so this is checked before moving. The
        // distance is then set to zero, so the control moves once and not at each later change of
        // focus.
        if (MoveOnFocus != 0 && Focused()) {
            SetLeft(Left() + MoveOnFocus);
            MoveOnFocus = 0;
        }
    }
    void ParentBackgroundChanged() override { ++ParentBackgroundChanges; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TvlControl::MouseDown(Button, Shift, X, Y);
    }
};

// A bar of a kind of its own, named by the control that makes it.
class TOwnBar : public TvlControlScrollBar {
public:
    using TvlControlScrollBar::TvlControlScrollBar;
};
class TOwnBars : public TFocusProbe {
public:
    using TFocusProbe::TFocusProbe;

protected:
    TvlControlScrollBarClass GetScrollBarClass(TScrollBarKind) const override
    {
        // The control gets a function that makes the bar instead of a finished bar, so it decides
        // itself when the bars are created and holds the result.
        return [](TComponent* AOwner) -> std::unique_ptr<TvlControlScrollBar> { return std::make_unique<TOwnBar>(AOwner); };
    }
};

struct Hooks : TControlUnitFixture {
    Hooks()
    {
        Form->Show();
        // Unlike the other fixtures, this one makes its form the active window and handles the
        // events that follow, so its controls can really take the focus.
        QApplication::setActiveWindow(Form->Widget());
        QApplication::processEvents();
    }
    // Works for a control type that has a Downs list. The handler keeps a plain pointer to the
    // control it is attached to, so it lives no longer than the control does.
    template <class T = TFocusProbe>
    T* add(TRect Bounds)
    {
        auto* c = new T(Form.get());
        c->SetParent(Form.get());
        c->SetBoundsRect(Bounds);
        c->OnMouseDown = TMouseEvent::FromFunction(
            [c](TObject*, TMouseButton, TShiftState, int X, int Y) { c->Downs.push_back(TPoint{X, Y}); });
        return c;
    }
    // The press goes in as a Qt event at the window, so it takes the whole path through focus and
    // capture before MouseDown. A release always follows, so no button stays held for the next
    // press.
    static void press(TWinControl* C, QPoint P, QEvent::Type Type = QEvent::MouseButtonPress)
    {
        QWidget* w = C->Widget();
        QMouseEvent down(Type, P, w->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, P, w->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &up);
    }
};

TEST_F(Hooks, ScrollBarsAndTheGripExistOnlyForControlsThatHaveThem)
{
    TFocusProbe* without = add(Rect(0, 0, 100, 100));
    without->Bars = false;
    TFocusProbe* with = add(Rect(100, 0, 200, 100));
    QApplication::processEvents();
    without->InitScrollBars();
    EXPECT_EQ(without->HScrollBar(), nullptr);
    EXPECT_EQ(without->SizeGrip(), nullptr);
    EXPECT_EQ(without->ControlCount(), 0);
    ASSERT_NE(with->VScrollBar(), nullptr);
    // The three children are the two bars and the size grip. All of them are internal, which sets
    // them apart from controls a user puts there.
    EXPECT_EQ(with->ControlCount(), 3);
    EXPECT_TRUE(with->IsInternalControl(with->VScrollBar()));
    EXPECT_TRUE(with->IsInternalControl(with->SizeGrip()));
    EXPECT_FALSE(with->IsInternalControl(without));
    // Updating the bars of a control without them does nothing.
    without->UpdateScrollBars();
    EXPECT_EQ(without->ControlCount(), 0);

    // A control that stops having bars loses them when they are made again.
    with->Bars = false;
    // Making the bars again removes the old ones first. As the control now says it has none,
    // nothing is made in their place.
    with->InitScrollBars();
    EXPECT_EQ(with->ControlCount(), 0);

    // A descendant names the class its bars are made of.
    TOwnBars* own = add<TOwnBars>(Rect(200, 0, 300, 100));
    EXPECT_NE(dynamic_cast<TOwnBar*>(own->HScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<TOwnBar*>(own->VScrollBar()), nullptr);
}

TEST_F(Hooks, APressFocusesTheControlAndFollowsItWhenTakingTheFocusMovedIt)
{
    TEdit* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(0, 250, 80, 20);
    TFocusProbe* c = add(Rect(50, 10, 150, 60));
    // The focus must be elsewhere before the press, so that the press has to move it.
    other->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(other->Focused());

    // Taking the focus moves the control 10 pixels left: the press reaches
    // it at the spot that was pressed.
    c->MoveOnFocus = -10;
    press(c, QPoint(20, 5));
    EXPECT_TRUE(c->Focused());
    EXPECT_EQ(c->Left(), 40);
    ASSERT_EQ(c->Downs.size(), 1u);
    // The press was at 50 + 20 = 70 on the form. With the control's left edge now at 40, the same
    // spot is at 70 - 40 = 30 within it. The unchanged 20 would be a different place.
    EXPECT_EQ(c->Downs[0], (TPoint{30, 5}));

    // A double click never takes the focus, and is delivered as it came.
    other->SetFocus();
    QApplication::processEvents();
    c->MoveOnFocus = -10;
    press(c, QPoint(7, 7), QEvent::MouseButtonDblClick);
    EXPECT_TRUE(other->Focused());
    // The move was ordered again but did not happen, which also shows that the double click did
    // not take the focus, not even for a moment.
    EXPECT_EQ(c->Left(), 40);
}

TEST_F(Hooks, APressThatCannotFocusTheControlReleasesTheMouseAndFiresNoMouseDown)
{
    TFocusProbe* c = add(Rect(50, 10, 150, 60));
    c->NeverFocused = true;
    // The control is asked to take the focus and then says it does not have it. The press is
    // dropped before the event fires, and the capture that came with it must be given back.
    press(c, QPoint(20, 5));
    EXPECT_TRUE(c->Downs.empty());
    EXPECT_FALSE(HasMouseCapture(c));
    // Without FocusOnClick the press is the control's all the same.
    c->SetFocusOnClick(false);
    press(c, QPoint(20, 5));
    EXPECT_EQ(c->Downs.size(), 1u);
}

TEST_F(Hooks, CanFocusExAsksTheFormToo)
{
    TFocusProbe* c = add(Rect(50, 10, 150, 60));
    EXPECT_TRUE(c->CanFocusEx());
    // The control itself stays enabled here; only its form does not. The last part turns this
    // round, so either of the two is enough to refuse.
    Form->SetEnabled(false);
    EXPECT_FALSE(c->CanFocusEx());
    Form->SetEnabled(true);
    c->SetEnabled(false);
    EXPECT_FALSE(c->CanFocusEx());
}

TEST_F(Hooks, AChangedParentBackgroundIsToldAfterThePaintThatFindsIt)
{
    TFocusProbe* c = add(Rect(50, 10, 150, 60));
    QImage image(100, 50, QImage::Format_RGB32);
    // The first paint only learns the state it starts from and reports no change.
    c->PaintTo(image);
    EXPECT_EQ(c->ParentBackgroundChanges, 0);
    // Changing the style tells nobody yet. The next paint compares, finds the flag gone and
    // reports it once; the paint after that finds nothing new.
    c->SetControlStyle(c->ControlStyle() - TControlStyle{csParentBackground});
    EXPECT_EQ(c->ParentBackgroundChanges, 0);
    c->PaintTo(image);
    EXPECT_EQ(c->ParentBackgroundChanges, 1);
    c->PaintTo(image);
    EXPECT_EQ(c->ParentBackgroundChanges, 1);
}

// A parent that paints one red pixel at (35, 45) on white.
class TDottedParent : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        // The background is filled first, so each pixel except the dot is a known white.
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
        Canvas()->SetPixels(35, 45, clRed);
    }
};

TEST_F(Hooks, TheTransparentBackgroundPutsTheParentsPartAtTheCanvasOrigin)
{
    auto* parent = new TDottedParent(Form.get());
    parent->SetParent(Form.get());
    parent->SetBounds(0, 0, 200, 200);
    auto* child = new TFocusProbe(parent);
    child->SetParent(parent);
    child->SetBounds(30, 40, 50, 50);
    QApplication::processEvents();
    // R = (5, 5)-(15, 15) of the child is (35, 45)-(45, 55) of the parent:
    // drawn into a bitmap of R's size, the dot lands on its first pixel.
    TvlBitmap bitmap(Rect(0, 0, 10, 10), pf32bit);
    DrawTransparentControlBackground(child, bitmap.vlCanvas(), Rect(5, 5, 15, 15), false);
    const QImage picture = bitmap.ToImage();
    // The mask removes the top byte, which need not be the same for a picture with 32 bits per
    // pixel, and leaves the three colours.
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Hooks, WindowServices)
{
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetBounds(20, 30, 200, 150);
    TFocusProbe* c = add(Rect(0, 0, 10, 10));
    c->SetParent(panel);
    c->SetBounds(5, 6, 50, 40);
    QApplication::processEvents();

    EXPECT_TRUE(IsChildClassWindow(c->Handle()));
    EXPECT_FALSE(IsChildClassWindow(Form->Handle()));
    // The possible ancestor comes first and the window in question second. A window counts as
    // belonging to itself, the reverse order is false, and so is a null ancestor.
    EXPECT_TRUE(IsWindowOrChildOf(Form->Handle(), c->Handle()));
    EXPECT_TRUE(IsWindowOrChildOf(c->Handle(), c->Handle()));
    EXPECT_FALSE(IsWindowOrChildOf(c->Handle(), panel->Handle()));
    EXPECT_FALSE(IsWindowOrChildOf(nullptr, c->Handle()));
    EXPECT_TRUE(IsWindowEnabledWithParents(c->Handle()));
    // The control itself stays enabled. The answer changes because its panel is not, so the whole
    // chain of parents is looked at.
    panel->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabledWithParents(c->Handle()));
    panel->SetEnabled(true);

    EXPECT_TRUE(IsControlVisible(c));
    c->SetVisible(false);
    EXPECT_FALSE(IsControlVisible(c));
    c->SetVisible(true);
    EXPECT_FALSE(IsControlVisible(nullptr));

    TRect r = Rect(1, 2, 11, 12);
    // The control lies at (5, 6) on the panel, so (1, 2) becomes (6, 8) and the size stays the
    // same. A null target, as in the next call, stands for the screen.
    MapWindowRect(c->Handle(), panel->Handle(), r);
    EXPECT_EQ(r, Rect(6, 8, 16, 18));
    MapWindowRect(panel->Handle(), nullptr, r);
    const TPoint origin = panel->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(r, Rect(origin.X + 6, origin.Y + 8, origin.X + 16, origin.Y + 18));
    GetControlScreenRect(c, r);
    const TPoint cOrigin = c->ClientToScreen(TPoint{0, 0});
    EXPECT_EQ(r, Rect(cOrigin.X, cOrigin.Y, cOrigin.X + 50, cOrigin.Y + 40));
    TEdit loose(nullptr);
    // A control without a parent has no place on the screen. The rectangle still holds the earlier
    // result and must be emptied, not left as it was.
    GetControlScreenRect(&loose, r);
    EXPECT_TRUE(r.IsEmpty());
    GetWindowScreenRect(nullptr, r);
    EXPECT_TRUE(r.IsEmpty());

    // A control can have a window once its parents can, or as a form.
    EXPECT_FALSE(CanAllocateHandle(&loose));
    EXPECT_FALSE(CanAllocateHandle(nullptr));
    TPanel unshown(nullptr);
    EXPECT_FALSE(CanAllocateHandle(&unshown));
    // The panel becomes able to have a window only through its new parent; nothing is shown or
    // created here. A form needs no parent for this.
    unshown.SetParent(panel);
    EXPECT_TRUE(CanAllocateHandle(&unshown));
    unshown.SetParent(nullptr);
    TForm form(nullptr);
    EXPECT_TRUE(CanAllocateHandle(&form));

    EXPECT_GT(GetDoubleClickInterval(), 0);
    EXPECT_EQ(TranslateKey(VK_RETURN), VK_RETURN);
    EXPECT_FALSE(AreThemeServicesEnabled());  // no visual styles here
}

TEST_F(Hooks, HintPreparationLetsTheApplicationRefuseOrChangeTheHint)
{
    TFocusProbe* c = add(Rect(50, 10, 150, 60));
    std::unique_ptr<THintWindow> window;
    THintInfo info;
    TRect r = Rect(300, 400, 360, 420);

    // Without a handler the caller's rectangle and window stand.
    EXPECT_TRUE(PrepareHintWindow(info, window, c, QStringLiteral("text"), r));
    EXPECT_EQ(r, Rect(300, 400, 360, 420));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(info.HintControl, c);
    EXPECT_EQ(info.HintPos, (TPoint{300, 400}));
    EXPECT_EQ(info.HintMaxWidth, Screen->Width());
    EXPECT_EQ(info.HintStr, QStringLiteral("text"));
    EXPECT_EQ(info.HideTimeout, App->HintHidePause());
    EXPECT_EQ(info.CursorRect, Rect(0, 0, 100, 50));

    // A handler that moves and rewrites it: the window is made and the
    // rectangle measured for the new text at the new place.
    App->OnShowHint = TShowHintEvent::FromFunction([](String& HintStr, bool&, THintInfo& Info) {
        // The text and the position are both changed, so the rectangle the caller measured no
        // longer fits and has to be worked out again.
        HintStr = QStringLiteral("a longer text");
        Info.HintPos = TPoint{10, 20};
    });
    ASSERT_TRUE(PrepareHintWindow(info, window, c, QStringLiteral("text"), r));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(info.HintStr, QStringLiteral("a longer text"));
    TRect expected = window->CalcHintRect(Screen->Width(), QStringLiteral("a longer text"), nullptr);
    // CalcHintRect measures from the origin, so the result is moved to the position the handler
    // chose before the two are compared.
    OffsetRect(expected, 10, 20);
    EXPECT_EQ(r, expected);
    ActivateHintWindow(window.get(), r, info.HintStr);
    EXPECT_TRUE(window->Visible());

    App->OnShowHint = TShowHintEvent::FromFunction([](String&, bool& CanShow, THintInfo&) { CanShow = false; });
    // A refusal is given back as false, and the caller must then not show the window, although one
    // is still there from the call before.
    EXPECT_FALSE(PrepareHintWindow(info, window, c, QStringLiteral("text"), r));
    // The handler is taken off again so that no later hint is refused by it.
    App->OnShowHint = nullptr;
}

TEST_F(Hooks, AMessageDialogShowsItsCaptionAndAnswersWithTheButtonChosen)
{
    QString title;
    // The dialog blocks until it is answered, so the answer is queued first and runs inside the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        // The Return key presses the default button, which is Yes in this dialog, and so gives
        // mrYes.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(dialog, &enter);
    });
    EXPECT_EQ(ShowMessageDialog(QStringLiteral("Go on?"), QStringLiteral("Our caption"), mtConfirmation,
                                TMsgDlgButtons{mbYes, mbNo}),
              mrYes);
    EXPECT_EQ(title, QStringLiteral("Our caption"));
}

TEST_F(Control, APopupWithoutAnOwnerRefusesToOpen)
{
    TvlPopupWindow popup;
    popup.SetBounds(0, 0, 40, 30);
    // This popup is of the base class and has been given no owner to open beside, so there is no
    // place to work out. The call throws before anything appears, and the popup stays hidden.
    EXPECT_THROW(popup.Popup(), EvxException);
    EXPECT_FALSE(popup.Visible());
}

}  // namespace
