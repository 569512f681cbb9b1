// Tests of the tab control's window: selection and its events, keys, the
// arrows' repeat on a driven clock, the close button, the go dialog, and an
// offscreen render of a three-tab control.
#include <QApplication>
#include <QImage>
#include <QAction>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "platform/rtl/Filer.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/controls/vlPC.h"
#include "ui/controls/vlPCConsts.h"
#include "ui/controls/vlPCPainters.h"
#include "ui/foundation/vxCore.h"

namespace {

// The pointer, the mouse buttons and a pending press are the test's to set.
class TestTabControl : public TvlTabControl {
public:
    using TvlTabControl::TvlTabControl;
    using TvlTabControl::MouseDown;
    using TvlTabControl::MouseMove;
    using TvlTabControl::MouseUp;
    using TvlTabControl::DoMouseWheel;
    // Starts outside the control, so no tab or button lies under the pointer until a test moves
    // it.
    TPoint Cursor{-100, -100};
    TShiftState Buttons;
    // Set while a test hides the menu, to tell the control that a press is what closes it.
    bool PressPending = false;

    // The update bracket makes the control handle the new tabs as one change.
    void addTabs(std::initializer_list<const char*> ACaptions)
    {
        Tabs()->BeginUpdate();
        for (const char* c : ACaptions)
            Tabs()->Add(String::fromLatin1(c));
        Tabs()->EndUpdate();
    }
    // A point of a navigator button (the painter's own hit test).
    TPoint buttonPoint(TvlPCNavigatorButton AButton)
    {
        // Scans the control row by row and takes the first pixel that hits the wanted button, then
        // moves two pixels right and down to get off its edge. If the button is not shown the test
        // is marked failed and (-1, -1) is returned.
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                TvlPCNavigatorButton b;
                if (Painter()->GetNavigatorButtonAt(x, y, b) && b == AButton)
                    return Point(x + 2, y + 2);
            }
        ADD_FAILURE() << "no such button";
        return Point(-1, -1);
    }
    // The index counts visible tabs, so it differs from the tab's own index once a tab before it
    // is hidden.
    TPoint tabPoint(int AVisibleIndex) const
    {
        const TRect r = VisibleTab(AVisibleIndex)->VisibleBounds();
        return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void click(TPoint P)
    {
        MouseDown(mbLeft, {ssLeft}, P.X, P.Y);
        // The shift state is empty on release because the left button is already up by then.
        MouseUp(mbLeft, {}, P.X, P.Y);
    }

protected:
    TPoint GetMouseCursorClientPos() override { return Cursor; }
    TShiftState GetShiftState() const override { return Buttons; }
    bool IsClosingPressPending() override { return PressPending; }
};

struct TabControlTest : TControlUnitFixture {
    TabControlTest()
    {
        // The painters' units run for the whole program (see the painters' tests).
        AddvlPCUnit(More);
        // The unit must be initialized before make() creates the first control.
        More.Initialize();
    }
    ~TabControlTest() override
    {
        // Destroys the controls while their units and the parent form still exist.
        controls.clear();
        More.Finalize();
    }
    // Builds a control ready to measure and click: parented, sized, given a fixed font, then a
    // window handle, then the style. The events are connected last, so the set-up itself is not
    // counted.
    TestTabControl* make(int AWidth = 240, int AHeight = 120, TvlPCStyleID AStyle = 1)
    {
        // The vector holds pointers, so the control returned earlier stays where it is when
        // another make() grows the vector.
        controls.push_back(std::make_unique<TestTabControl>(nullptr));
        TestTabControl* c = controls.back().get();
        c->SetParent(Form.get());
        c->SetBounds(0, 0, AWidth, AHeight);
        c->Font()->SetName(String::fromLatin1("DejaVu Sans"));
        c->Font()->SetHeight(-11);
        c->HandleNeeded();
        c->SetStyle(AStyle);
        c->OnChanging = TvlTabChangingEvent::FromFunction([this](TObject*, bool& Allow) {
            ++changing;
            // Passes the fixture's flag on, so setting allow to false vetoes the next change.
            Allow = allow;
        });
        c->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
        return c;
    }
    TStartupList More;
    std::vector<std::unique_ptr<TestTabControl>> controls;
    int changing = 0;
    int changes = 0;
    bool allow = true;
};

TEST_F(TabControlTest, SelectionFiresItsEventsOnlyForARealChange)
{
    TestTabControl* c = make();
    c->Tabs()->Add(String::fromLatin1("One"));
    // The first tab of an empty control is selected silently.
    EXPECT_EQ(c->TabIndex(), 0);
    c->addTabs({"Two", "Three"});
    EXPECT_EQ(changing + changes, 0);

    struct Case { int value; bool veto; int index; int changing; int changes; };
    // The cases run in sequence, each from the index the last one left. Selecting the current 0 is
    // silent, a vetoed 2 asks once and stays at 0, and -2 and 3 are out of range for three tabs
    // and ignored. Then 2 is accepted, and -1 clears the selection with both events.
    for (const Case k : {Case{0, false, 0, 0, 0}, Case{2, true, 0, 1, 0}, Case{-2, false, 0, 0, 0},
                         Case{3, false, 0, 0, 0}, Case{2, false, 2, 1, 1}, Case{-1, false, -1, 1, 1}}) {
        changing = changes = 0;
        allow = !k.veto;
        c->SetTabIndex(k.value);
        EXPECT_EQ(c->TabIndex(), k.index) << k.value;
        EXPECT_EQ(changing, k.changing) << k.value;
        EXPECT_EQ(changes, k.changes) << k.value;
    }
    allow = true;
    c->SetTabIndex(1);
    EXPECT_EQ(c->MainTabVisibleIndex(), 1);

    // A streamed index selects its tab after loading without events.
    TestTabControl* loaded = make();
    changing = changes = 0;
    // Between Loading and Loaded the index is taken without events, as when a form is read from a
    // stream.
    loaded->Loading();
    loaded->addTabs({"A", "B", "C"});
    loaded->SetTabIndex(2);
    loaded->Loaded();
    EXPECT_EQ(loaded->TabIndex(), 2);
    EXPECT_EQ(loaded->MainTabVisibleIndex(), 2);
    EXPECT_EQ(changing + changes, 0);
}

TEST_F(TabControlTest, KeysFollowTheRowSkippingDisabledTabs)
{
    TestTabControl* c = make(400);
    c->addTabs({"A", "B", "C", "D"});
    // C is disabled, so movement along the row has to go from B straight to D and back.
    c->Tabs()->GetTab(2)->SetEnabled(false);
    struct Case { uint16_t key; TShiftState shift; int from; int to; bool handled; };
    // Ctrl+Tab wraps, 3 to 0 and with Shift 0 to 3, while the arrows stop at the ends but still
    // count as handled. Right from 1 skips the disabled 2 and lands on 3. Plain Tab and Alt+Right
    // are left to others, so they return false and change nothing.
    for (const Case k : {Case{VK_TAB, {ssCtrl}, 3, 0, true}, Case{VK_TAB, {ssCtrl, ssShift}, 0, 3, true},
                         Case{VK_RIGHT, {}, 3, 3, true}, Case{VK_LEFT, {}, 0, 0, true},
                         Case{VK_RIGHT, {}, 1, 3, true}, Case{VK_LEFT, {}, 3, 1, true},
                         Case{VK_END, {}, 0, 3, true}, Case{VK_HOME, {}, 3, 0, true},
                         Case{VK_TAB, {}, 1, 1, false}, Case{VK_RIGHT, {ssAlt}, 1, 1, false}}) {
        c->SetTabIndex(k.from);
        uint16_t key = k.key;
        EXPECT_EQ(c->HandleNavigationKey(key, k.shift), k.handled) << k.key << " from " << k.from;
        EXPECT_EQ(c->TabIndex(), k.to) << k.key << " from " << k.from;
    }
    // An accelerator selects its tab (the control must be able to take the focus).
    Form->Show();
    c->Tabs()->Put(1, String::fromLatin1("&Bee"));
    c->SetTabIndex(0);
    // The caption "&Bee" makes B the accelerator, and a lower-case b matches it. A result other
    // than zero means the key was taken.
    EXPECT_NE(c->Perform(CM_DIALOGCHAR, 'b', 0), 0);
    EXPECT_EQ(c->TabIndex(), 1);
}

TEST_F(TabControlTest, ArrowRepeatsAt300ThenEvery150MsUntilTheEnd)
{
    // Six tabs do not fit into 200 pixels, which is what brings up the scroll arrows.
    TestTabControl* c = make(200);
    c->addTabs({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab", "Sixth tab"});
    ASSERT_TRUE(c->NavigatorButtons().Contains(nbBottomRight));
    EXPECT_EQ(c->NavigatorButtonState(nbTopLeft), nbsDisabled);
    const TPoint p = c->buttonPoint(nbBottomRight);
    // The pointer and button state are set as well as sent with the press, so that the control
    // finds the arrow still held while the clock runs.
    c->Cursor = p;
    c->Buttons = {ssLeft};
    c->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
    EXPECT_EQ(c->FirstVisibleTab(), 1);  // one step at once
    EXPECT_EQ(c->NavigatorButtonState(nbTopLeft), nbsNormal);
    // The first repeat is due at 300 ms and later ones 150 ms apart. Both limits are tested one
    // millisecond short and then exactly, which takes the first visible tab from 1 to 2 and to 3.
    Clock.Advance(299);
    EXPECT_EQ(c->FirstVisibleTab(), 1);
    Clock.Advance(1);
    EXPECT_EQ(c->FirstVisibleTab(), 2);
    Clock.Advance(149);
    EXPECT_EQ(c->FirstVisibleTab(), 2);
    Clock.Advance(1);
    EXPECT_EQ(c->FirstVisibleTab(), 3);
    // On to the end: the arrow is disabled and the repetition ends.
    Clock.Advance(150 * 10);
    EXPECT_EQ(c->NavigatorButtonState(nbBottomRight), nbsDisabled);
    EXPECT_EQ(c->LastVisibleTab(), 5);
    // The timer itself must stop at the end of the row, even though the button is still held down.
    EXPECT_FALSE(c->Timer()->Enabled());
    const int first = c->FirstVisibleTab();
    Clock.Advance(1000);
    EXPECT_EQ(c->FirstVisibleTab(), first);

    // Leaving the pressed arrow stops the repeat.
    const TPoint back = c->buttonPoint(nbTopLeft);
    c->MouseDown(mbLeft, {ssLeft}, back.X, back.Y);
    EXPECT_EQ(c->FirstVisibleTab(), first - 1);
    // The lower left corner belongs to the page, away from the arrows and the tabs.
    c->MouseMove({ssLeft}, 5, c->Height() - 5);
    EXPECT_EQ(c->NavigatorButtonState(nbTopLeft), nbsNormal);
    Clock.Advance(1000);
    EXPECT_EQ(c->FirstVisibleTab(), first - 1);

    // The wheel over the row scrolls one step.
    c->Buttons = {};
    const TPoint tab = c->tabPoint(c->FirstVisibleTab());
    // A negative wheel delta scrolls forwards and undoes the step back made by the arrow, from
    // first - 1 to first.
    EXPECT_TRUE(c->DoMouseWheel({}, -120, c->ClientToScreen(tab)));
    EXPECT_EQ(c->FirstVisibleTab(), first);
    // Over the page the wheel is not taken, and the false result says so.
    EXPECT_FALSE(c->DoMouseWheel({}, -120, c->ClientToScreen(Point(5, c->Height() - 5))));
}

TEST_F(TabControlTest, CloseButtonAsksAndClosesOnlyOnARelease)
{
    TestTabControl* c = make(300);
    c->SetOptions(c->Options() + TvlPCOptions{pcoCloseButton});
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndex(1);
    // The first answer is a refusal: the event must be asked once and the three tabs must stay.
    bool canClose = false;
    int asked = 0;
    c->OnCanClose = TvlPCCanCloseEvent::FromFunction([&](TObject*, bool& ACanClose) {
        ++asked;
        ACanClose = canClose;
    });
    const TPoint p = c->buttonPoint(nbClose);
    c->click(p);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->Tabs()->Count(), 3);
    // Released elsewhere: nothing is asked or closed.
    canClose = true;
    c->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
    // A release away from the button cancels the press, so the question count stays at 1 and the
    // button returns to normal.
    c->MouseUp(mbLeft, {}, 5, c->Height() - 5);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->NavigatorButtonState(nbClose), nbsNormal);
    c->click(p);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(c->Tabs()->Count(), 2);
    // The selected tab, "Two", is the one that closes; its neighbours move together.
    EXPECT_EQ(c->Tabs()->Strings(0), String::fromLatin1("One"));
    EXPECT_EQ(c->Tabs()->Strings(1), String::fromLatin1("Three"));
}

// Ctrl+click adds a second tab without moving the main one, so TabIndex stays 0. Ctrl+click on the
// main tab takes it out of the selection and leaves -1, until a plain click selects again.
TEST_F(TabControlTest, MultiSelectInButtonStyles)
{
    TestTabControl* c = make(300, 120, 2);
    c->SetMultiSelect(true);
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndex(0);
    const TPoint second = c->tabPoint(1);
    c->MouseDown(mbLeft, {ssLeft, ssCtrl}, second.X, second.Y);
    c->MouseUp(mbLeft, {ssCtrl}, second.X, second.Y);
    EXPECT_TRUE(c->Tabs()->GetTab(1)->Selected());
    EXPECT_EQ(c->TabIndex(), 0);
    const TPoint main = c->tabPoint(0);
    c->MouseDown(mbLeft, {ssLeft, ssCtrl}, main.X, main.Y);
    c->MouseUp(mbLeft, {ssCtrl}, main.X, main.Y);
    EXPECT_EQ(c->TabIndex(), -1);
    // A plain click selects.
    c->click(c->tabPoint(2));
    EXPECT_EQ(c->TabIndex(), 2);
}

TEST_F(TabControlTest, AClickStopsWhenOnChangeFreedTheControl)
{
    TestTabControl* c = make(300, 120, 2);  // a button style clicks on release
    c->addTabs({"One", "Two"});
    // Replaces the counting handler with one that destroys the control in the middle of its own
    // mouse handling. After OnChange returns, MouseUp must not touch the object again.
    c->OnChange = TNotifyEvent::FromFunction([this](TObject*) { controls.back().reset(); });
    const TPoint p = c->tabPoint(1);
    c->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
    c->MouseUp(mbLeft, {}, p.X, p.Y);
    // The empty slot proves that the handler ran; getting here shows that the click ended without
    // using the freed control.
    EXPECT_EQ(controls.back(), nullptr);
}

TEST_F(TabControlTest, GoDialogListsVisibleEnabledTabs)
{
    TestTabControl* c = make(300);
    c->addTabs({"hidden", "b", "&A", "off", "c"});
    c->Tabs()->GetTab(0)->SetVisible(false);
    c->Tabs()->GetTab(3)->SetEnabled(false);
    c->SetTabIndex(4);
    // Joins the captions with spaces, so that one comparison checks both the content and the order
    // of a list.
    auto captions = [](const std::vector<TvlTab*>& ATabs) {
        String s;
        for (const TvlTab* t : ATabs)
            s += t->Caption() + u' ';
        return s.trimmed();
    };
    EXPECT_EQ(captions(c->GoDialog()->FillTabList(false)), String::fromLatin1("b &A c"));
    // With true the list is sorted by caption. The ampersand does not count, so "&A" comes before
    // "b".
    EXPECT_EQ(captions(c->GoDialog()->FillTabList(true)), String::fromLatin1("&A b c"));
    c->GoDialog()->BuildItems(true);
    TMenuItem* items = c->GoDialog()->Items();
    ASSERT_EQ(items->Count(), 3);
    struct Case { int tag; bool checked; };
    // The tag is the tab's own index, which is why sorting gives 2, 1, 4. Tab 4 is the selected
    // one and carries the check mark.
    const Case expected[] = {{2, false}, {1, false}, {4, true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items->Items(i)->Tag(), expected[i].tag) << i;
        EXPECT_EQ(items->Items(i)->Checked(), expected[i].checked) << i;
        EXPECT_EQ(items->Items(i)->Default(), expected[i].checked) << i;
        // The menu shows the default item (the selected tab) in bold.
        EXPECT_EQ(items->Items(i)->Action()->font().bold(), expected[i].checked) << i;
    }
    // The first item has tag 2, so choosing it selects tab 2, not the tab at menu position 0.
    items->Items(0)->Click();
    EXPECT_EQ(c->TabIndex(), 2);
    c->SetEnabled(false);
    // A disabled control offers no tabs at all, although its tabs are still visible and enabled.
    EXPECT_TRUE(c->GoDialog()->FillTabList(false).empty());
}

TEST_F(TabControlTest, ThePressThatClosedTheMenuDoesNotReopenIt)
{
    TestTabControl* c = make(300);
    c->SetOptions(c->Options() + TvlPCOptions{pcoGoDialog});
    c->addTabs({"One", "Two"});
    int popups = 0;
    c->GoDialog()->OnPopup = TNotifyEvent::FromFunction([&](TObject*) { ++popups; });
    const TPoint p = c->buttonPoint(nbGoDialog);
    c->click(p);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(c->GoDialogShowing());
    ASSERT_NE(c->GoDialog()->Menu(), nullptr);
    // A press on the button closes the menu, then reaches the control.
    c->PressPending = true;
    // Hiding the menu plays the part of the press that closes it. PressPending must be true at
    // this moment, because this is when the control decides whether to ignore the next press.
    c->GoDialog()->Menu()->hide();
    c->PressPending = false;
    EXPECT_FALSE(c->GoDialogShowing());
    c->click(p);
    // The click was swallowed: no second popup, and the button is not left looking pressed.
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(c->NavigatorButtonState(nbGoDialog), nbsNormal);
    // The next press opens it again.
    c->click(p);
    EXPECT_EQ(popups, 2);
    // Closes the menu before the fixture destroys the control.
    c->GoDialog()->Menu()->hide();
}

TEST_F(TabControlTest, RotateAndStyleAndOptions)
{
    TestTabControl* c = make();
    c->addTabs({"One", "Two"});
    c->SetStyle(10);  // the notebook style cannot rotate
    EXPECT_EQ(c->Painter()->GetStyleID(), 10);
    // Returns the text of the exception, or an empty string when nothing was thrown, which then
    // fails the comparison below.
    const String message = [&] {
        try {
            c->SetRotate(true);
        } catch (const Exception& e) {
            return e.Message();
        }
        return String();
    }();
    EXPECT_EQ(message, c->Painter()->PainterClass()->GetStyleName() +
                           String::fromLatin1(" style does not support rotation of tabs"));
    // The refused call must leave the setting as it was.
    EXPECT_FALSE(c->Rotate());
    c->SetStyle(1);
    c->SetRotate(true);
    c->SetStyle(10);
    // Moving to a style that cannot rotate drops the setting without an exception, unlike setting
    // it directly.
    EXPECT_FALSE(c->Rotate());
    // The default style follows the look.
    c->SetStyle(0);
    // Style keeps 0, the request to follow the look, while the painter reports the style actually
    // chosen for it.
    EXPECT_EQ(c->Style(), 0);
    EXPECT_EQ(c->Painter()->GetStyleID(), PaintersFactory()->GetStyleIDByLookAndFeel(c->LookAndFeel()));
    // pcoSort alone neither relayouts nor repaints.
    const int first = c->VisibleTab(1)->NormalPosition().X;
    c->SetOptions(c->Options() + TvlPCOptions{pcoSort});
    EXPECT_EQ(c->VisibleTab(1)->NormalPosition().X, first);
    // The page rectangle in the property table.
    const TPropInfo* top = c->ClassInfo()->FindProp(String::fromLatin1("ClientRectTop"));
    ASSERT_NE(top, nullptr);
    // The getter returns a variant, so the position is read from it as a 64-bit integer.
    EXPECT_EQ(std::get<int64_t>(top->Getter(c)), c->GetDisplayRect().Top);
}

// The keyboard's tracking tab (the focus frame of the button styles) stays on
// a tab that is there: after Clear, hiding or deleting tabs, Enter and Space
// typed on the control select a tab or nothing, never a vanished one.
TEST_F(TabControlTest, EnterAndSpaceAfterTheTrackedTabWentAway)
{
    std::vector<String> raised;
    const TExceptionEvent saved = Application->OnException;
    // Collects exceptions that reach the application's handler during key handling. They would not
    // surface from sendEvent, so the test looks at this list after the keys.
    Application->OnException =
        TExceptionEvent::FromFunction([&](TObject*, const Exception& E) { raised.push_back(E.Message()); });
    Form->Show();
    // Sends a press and a release through the widget, the way real typing arrives, instead of
    // calling the control's key methods.
    const auto key = [](TestTabControl* C, int AKey) {
        QKeyEvent down(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(C->Widget(), &down);
        QKeyEvent up(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QApplication::sendEvent(C->Widget(), &up);
    };
    for (const TvlPCStyleID style : {1, 2, 3, 5, 6, 7, 8, 9, 10}) {
        // Tracks the third tab (in the button styles the arrows move the frame only).
        const auto track = [&](TestTabControl* C) {
            C->SetTabIndex(0);
            C->SetFocus();
            key(C, Qt::Key_Right);
            key(C, Qt::Key_Right);
        };
        // Styles 2 and 3 are the ones whose arrows move a tracking frame. In the others the arrows
        // select the tab at once, so there is no tracked tab and the index is -1.
        const bool buttons = style == 2 || style == 3;
        TestTabControl* c = make(400, 120, style);
        c->addTabs({"A", "B", "C"});
        track(c);
        EXPECT_EQ(c->TrackingTab(), buttons ? 2 : -1) << style;
        c->Tabs()->Clear();
        c->Tabs()->Add(String::fromLatin1("X"));
        // Clear removed the tracked tab, and the new "X" must not inherit its mark. "X" is
        // selected as the first tab of an empty control, so both keys leave index 0.
        EXPECT_EQ(c->TrackingTab(), -1) << style;
        for (const int k : {Qt::Key_Return, Qt::Key_Space})
            key(c, k);
        EXPECT_EQ(c->TabIndex(), 0) << style;

        c->addTabs({"Y", "Z"});
        track(c);
        // Hides the tab the frame is on while index 0 is still selected in the button styles.
        c->Tabs()->GetTab(2)->SetVisible(false);
        for (const int k : {Qt::Key_Return, Qt::Key_Space})
            key(c, k);
        if (buttons) {  // the keys select nothing: the tracked tab went away
            EXPECT_EQ(c->TabIndex(), 0) << style;
        }

        // Deleting a tab before the tracked last one leaves no mark past the end.
        c->Tabs()->GetTab(2)->SetVisible(true);
        track(c);
        // With three tabs the mark stands at 2. Deleting the first leaves positions 0 and 1, so an
        // unadjusted mark would point past the end.
        c->Tabs()->Delete(0);
        EXPECT_LT(c->TrackingTab(), c->VisibleTabList()->Count()) << style;
        for (const int k : {Qt::Key_Return, Qt::Key_Space})
            key(c, k);
        EXPECT_TRUE(raised.empty()) << style << ": " << (raised.empty() ? String() : raised.front()).toStdString();
        // Cleared so that a failure in one style is not reported again for the next.
        raised.clear();
    }
    // The handler refers to a local list, so the saved one must be put back before that list goes
    // away.
    Application->OnException = saved;
}

// The published settings go through the streams and come back.
TEST_F(TabControlTest, PublishedSettingsStreamAndComeBack)
{
    TvlTabControl source(nullptr);
    // One line of text becomes one tab.
    source.Tabs()->SetText(QStringLiteral("One\r\nTwo\r\nThree"));
    source.SetStyle(9);
    source.SetTabPosition(tpLeft);
    source.SetOptions(TvlPCOptions{pcoCloseButton, pcoGradient});
    source.SetMultiLine(true);
    source.SetHotTrack(true);
    source.SetTabHeight(30);
    source.TabSlants()->SetKind(skCutCorner);
    source.TabSlants()->SetPositions(TvlTabSlantPositions{spLeft, spRight});
    source.SetTabIndex(2);
    TMemoryStream stream;
    WriteComponent(&stream, &source);
    // Back to the start, since writing left the position at the end of the data.
    stream.SetPosition(0);
    TvlTabControl loaded(nullptr);
    ReadComponent(&stream, &loaded);
    EXPECT_EQ(loaded.Tabs()->Count(), 3);
    EXPECT_EQ(loaded.Tabs()->Strings(2), QStringLiteral("Three"));
    EXPECT_EQ(loaded.Style(), 9);
    EXPECT_EQ(loaded.TabPosition(), tpLeft);
    EXPECT_EQ(loaded.Options(), (TvlPCOptions{pcoCloseButton, pcoGradient}));
    EXPECT_TRUE(loaded.MultiLine());
    EXPECT_TRUE(loaded.HotTrack());
    EXPECT_EQ(loaded.TabHeight(), 30);
    EXPECT_EQ(loaded.TabSlants()->Kind(), skCutCorner);
    EXPECT_EQ(loaded.TabSlants()->Positions(), (TvlTabSlantPositions{spLeft, spRight}));
    // The index is valid only with the tabs in place, so this also shows that the tabs and the
    // selection come back together.
    EXPECT_EQ(loaded.TabIndex(), 2);
    // Nothing here sets the navigator position, so this is its default, read by its published
    // name.
    EXPECT_EQ(GetEnumProp(&loaded, QStringLiteral("NavigatorPosition")), QStringLiteral("npRightTop"));

    TvlTabSheet sheet(nullptr);
    SetOrdProp(&sheet, QStringLiteral("TabVisible"), 0);
    SetOrdProp(&sheet, QStringLiteral("ImageIndex"), 4);
    SetOrdProp(&sheet, QStringLiteral("Highlighted"), 1);
    EXPECT_FALSE(sheet.TabVisible());
    EXPECT_EQ(sheet.ImageIndex(), 4);
    EXPECT_TRUE(sheet.Highlighted());
    // The page index is not written for a sheet that stands alone.
    EXPECT_FALSE(IsStoredProp(&sheet, QStringLiteral("PageIndex")));
}

TEST_F(TabControlTest, ThreeTabsRenderWithTheirFrameAndTheHotTab)
{
    TestTabControl* c = make(240, 120, 1);
    c->addTabs({"One", "Two", "Three"});
    c->SetHotTrack(true);
    c->SetTabIndex(0);
    c->Cursor = c->tabPoint(2);
    c->MouseMove({}, c->Cursor.X, c->Cursor.Y);
    // The hot tab must be set before painting, as the caption colours below depend on it.
    EXPECT_EQ(c->HotTab(), 2);
    QImage image(c->Width(), c->Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    c->PaintTo(image);
    // Turns a system colour into its actual value and rebuilds it channel by channel, because
    // TColor and QRgb order red and blue differently.
    auto rgb = [](TColor AColor) {
        const TColor v = ColorToRGB(AColor);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    TRect f;
    c->Painter()->GetFrameArea(f);
    // Half-way down the frame, clear of its corners and of the tab row.
    const int y = (f.Top + f.Bottom) / 2;
    EXPECT_EQ(image.pixel(f.Left, y), rgb(clBtnHighlight));
    // The right edge is two pixels thick, dark outside and shadow inside. Right is exclusive, so
    // the outer pixel is at Right - 1.
    EXPECT_EQ(image.pixel(f.Right - 1, y), rgb(cl3DDkShadow));
    EXPECT_EQ(image.pixel(f.Right - 2, y), rgb(clBtnShadow));
    auto count = [&](const TRect& R, QRgb AColor) {
        int n = 0;
        for (int yy = R.Top; yy < R.Bottom; ++yy)
            for (int xx = R.Left; xx < R.Right; ++xx)
                n += image.pixel(xx, yy) == AColor;
        return n;
    };
    // The hot tab's caption takes the hot colour; the others do not.
    EXPECT_GT(count(c->VisibleTab(2)->VisibleBounds(), rgb(clHotLight)), 0);
    EXPECT_EQ(count(c->VisibleTab(1)->VisibleBounds(), rgb(clHotLight)), 0);
    // The middle tab is neither hot nor selected, so its caption must show the normal text colour;
    // this also proves that a caption was drawn there.
    EXPECT_GT(count(c->VisibleTab(1)->VisibleBounds(), rgb(clBtnText)), 0);
}

}  // namespace
