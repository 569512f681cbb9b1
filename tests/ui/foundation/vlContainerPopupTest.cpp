// Tests of the container popups on shown offscreen windows: which presses,
// hides, keys and activations close open popups, and which reach the
// windows behind them.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>

#include "ContainerUnitFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "ui/foundation/vlContainer.h"

namespace {

// Opens popups from controls on a form, then sends mouse, key, activation and application-state
// events and checks which popups remain and what the windows behind them received. The fixture
// creates the controls, owns the popups and counts clicks; its popup() helper makes them modeless,
// so that PopupWithFocus returns at once and the test can go on. Popups are listed in the order
// they were opened, and several tests rely on that order. Where focus or activation matters,
// pending events are processed first so that a late activation does not disturb the result.
void press(QWidget* W, QPoint P = QPoint(3, 3), Qt::KeyboardModifiers Modifiers = {})
{
    QMouseEvent down(QEvent::MouseButtonPress, P, W->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Modifiers);
    QApplication::sendEvent(W, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, P, W->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Modifiers);
    QApplication::sendEvent(W, &up);
}

void key(QWidget* W, int Key, Qt::KeyboardModifiers Modifiers, const QString& Text = {})
{
    QKeyEvent down(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(W, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(W, &up);
}

// A popup that may withhold the press that closes it.
class TTestPopup : public TvlCustomPopupWindow {
public:
    using TvlCustomPopupWindow::TvlCustomPopupWindow;
    // Read at the time of the closing press, so a test may change it between two openings of the
    // same popup.
    bool Absorbs = false;
    bool AbsorbsClosingClick(QWidget*, UINT, const TPoint&, TShiftState) override { return Absorbs; }
};

// A drop-down button: a press opens its popup unless that press just
// closed it.
class TDropDownButton : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Has to be set before the first press, because MouseDown uses it without a check.
    TvlCustomPopupWindow* Popup = nullptr;
    int Presses = 0;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        ++Presses;
        // The popup raises this flag when a press on its owner has just closed it. The button uses
        // it up once and stays closed; the next press finds it clear and opens the popup again.
        if (Popup->ClosedByOwnerClick())
            Popup->SetClosedByOwnerClick(false);
        else
            Popup->PopupWithFocus(nullptr);
    }
};

struct Popups : TContainerUnitFixture {
    // The popups go first, while the base fixture's form and the owner controls on it still exist.
    ~Popups() override { Popups_.clear(); }
    // The form owns the control whatever its parent is, so destroying the parent is not what frees
    // it.
    template <class T>
    T* add(TWinControl* Parent, TRect Bounds)
    {
        auto* c = new T(Form.get());
        c->SetParent(Parent);
        c->SetBoundsRect(Bounds);
        return c;
    }
    // A 100 x 80 popup below its owner; modeless, and by default never
    // taking the focus.
    TTestPopup* popup(TWinControl* Owner, bool CaptureFocus = false)
    {
        auto p = std::make_unique<TTestPopup>(Owner);
        p->SetCaptureFocus(CaptureFocus);
        // In modal mode PopupWithFocus would not return until the popup closed.
        p->SetModalMode(false);
        p->OwnerParent = Owner;
        p->OwnerBounds = Owner->ClientRect();
        p->Adjustable = false;
        p->SetBounds(0, 0, 100, 80);
        // The fixture holds the popup, not the control it opens from; a test can therefore destroy
        // that control and still ask the popup about its state.
        Popups_.push_back(std::move(p));
        // The downcast holds because this helper, which adds nothing but TTestPopup, is what fills
        // the list.
        return static_cast<TTestPopup*>(Popups_.back().get());
    }
    void clicked(TObject*) { ++Clicks; }

    std::vector<std::unique_ptr<TvlCustomPopupWindow>> Popups_;
    int Clicks = 0;
};

TEST_F(Popups, TheClosingPressReachesTheWindowBehindUnlessThePopupAbsorbsIt)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    auto* button = add<TButton>(Form.get(), Bounds(10, 200, 75, 25));
    button->OnClick = TNotifyEvent(this, &Popups::clicked);
    TTestPopup* p = popup(owner);
    // The same popup is opened in both rounds, so the second also shows that it can be reopened
    // after a press closed it.
    for (bool absorbs : {false, true}) {
        SCOPED_TRACE(absorbs);
        Clicks = 0;
        p->Absorbs = absorbs;
        p->PopupWithFocus(nullptr);
        ASSERT_TRUE(p->IsVisible());
        ASSERT_TRUE(p->Widget()->isVisible());
        press(button->Widget());
        EXPECT_FALSE(p->IsVisible());
        EXPECT_FALSE(p->Widget()->isVisible());
        EXPECT_EQ(OpenPopupCount(), 0);
        // The press closes the popup either way; absorbing decides only whether the button behind
        // gets its click.
        EXPECT_EQ(Clicks, absorbs ? 0 : 1);
    }
    // A press inside the popup closes nothing.
    p->PopupWithFocus(nullptr);
    press(p->Widget());
    EXPECT_TRUE(p->IsVisible());
}

TEST_F(Popups, APressOnTheOwnersButtonClosesThePopupWithoutOpeningItAgain)
{
    auto* dropDown = add<TDropDownButton>(Form.get(), Bounds(10, 10, 20, 20));
    TTestPopup* p = popup(dropDown);
    // Even with absorbing on, a press on the popup's own owner is passed through, so the button
    // can decide what to do with it.
    p->Absorbs = true;
    dropDown->Popup = p;
    int closed = 0;
    p->OnClosed = TNotifyEvent::FromFunction([&](TObject*) { ++closed; });

    press(dropDown->Widget());
    ASSERT_TRUE(p->IsVisible());
    // The popup closes before the button's MouseDown runs. The button then finds the flag set,
    // clears it and does not reopen.
    press(dropDown->Widget());
    EXPECT_EQ(dropDown->Presses, 2);  // the press still reached the button
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(p->ClosedByOwnerClick());  // read and cleared by the button
    press(dropDown->Widget());
    EXPECT_TRUE(p->IsVisible());

    // Without absorbing, the same press closes and opens it again.
    p->Absorbs = false;
    press(dropDown->Widget());
    EXPECT_TRUE(p->IsVisible());
    // The popup is open again, so this count is what proves that it was closed in between.
    EXPECT_EQ(closed, 2);
}

TEST_F(Popups, APopupOpenedFromAPopupKeepsBoth)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    TTestPopup* first = popup(owner, true);
    first->SetBounds(0, 0, 150, 100);
    auto* inner = new TEdit(first);
    inner->SetParent(first);
    inner->SetBounds(5, 5, 100, 21);
    first->PopupWithFocus(nullptr);
    ASSERT_TRUE(first->IsVisible());
    // The second popup's owner is an edit inside the first, which is what ties the two into a
    // chain.
    TTestPopup* second = popup(inner, true);
    second->PopupWithFocus(nullptr);
    ASSERT_EQ(OpenPopupCount(), 2);
    // Lets the activations caused by opening go through, so that they are not mistaken for an
    // effect of the press.
    QApplication::processEvents();

    press(second->Widget());
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    // Index 1 is the popup opened last.
    EXPECT_EQ(OpenPopup(1), second);

    // Another window of the program taking the activation closes both.
    Form->Widget()->activateWindow();
    // activateWindow is only a request to the window system, so the activation is also set
    // directly.
    QApplication::setActiveWindow(Form->Widget());
    QApplication::processEvents();
    EXPECT_EQ(OpenPopupCount(), 0);
}

TEST_F(Popups, HidingTheOwnerClosesItsPopupAndEveryLaterOne)
{
    std::vector<TEdit*> owners;
    std::vector<TTestPopup*> popups;
    // The three owners are unrelated siblings; what links their popups is the order of opening, 0,
    // 1, 2.
    for (int i = 0; i < 3; ++i) {
        owners.push_back(add<TEdit>(Form.get(), Bounds(10, 10 + 30 * i, 120, 21)));
        popups.push_back(popup(owners.back()));
        popups.back()->PopupWithFocus(nullptr);
    }
    ASSERT_EQ(OpenPopupCount(), 3);
    // Popup 1 belongs to the hidden edit and popup 2 was opened after it, so both close. Popup 0
    // is older and stays.
    owners[1]->Hide();
    EXPECT_TRUE(popups[0]->IsVisible());
    EXPECT_FALSE(popups[1]->IsVisible());
    EXPECT_FALSE(popups[2]->IsVisible());
    // Hiding the form hides the last owner with it.
    Form->Hide();
    EXPECT_EQ(OpenPopupCount(), 0);
}

TEST_F(Popups, AltKeysAreWithheldFromTheOwnersFormWhileAModelessPopupIsOpen)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    std::set<uint16_t> keys;
    // Key preview shows the form the keys sent to its controls, so the handler below records what
    // the popup let through.
    Form->SetKeyPreview(true);
    Form->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t& Key, TShiftState Shift) {
        if (Shift.Contains(ssAlt))
            keys.insert(Key);
    });
    TTestPopup* p = popup(owner);
    p->PopupWithFocus(owner);
    key(owner->Widget(), Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    key(owner->Widget(), Qt::Key_Down, Qt::AltModifier);
    // Alt+F was held back but Alt+Down got through, so not each Alt combination is withheld.
    EXPECT_EQ(keys, std::set<uint16_t>{VK_DOWN});
    p->CloseUp();
    key(owner->Widget(), Qt::Key_F, Qt::AltModifier, QStringLiteral("f"));
    // The same Alt+F now arrives, which shows that the open popup was what held it back before.
    EXPECT_EQ(keys, (std::set<uint16_t>{VK_DOWN, uint16_t('F')}));
}

TEST_F(Popups, TheModalLoopEndsWithAModalResultOrAPostedClose)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    TTestPopup* p = popup(owner, true);
    p->SetModalMode(true);
    for (bool posted : {false, true}) {
        SCOPED_TRACE(posted);
        // Queued before the popup opens because the call below blocks; the timer then fires inside
        // the modal loop, where the popup must be visible.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(p->IsVisible());
            if (posted)
                p->ClosePopup();
            else
                p->SetModalResult(mrOk);
        });
        p->PopupWithFocus(nullptr);  // returns once closed
        EXPECT_FALSE(p->IsVisible());
        // Whatever locks the loop took against deactivation must be given back, whichever way it
        // ended.
        EXPECT_EQ(p->DeactivateLockCount(), 0);
    }
}

TEST_F(Popups, ListingTwiceAndInstallingTheHookTwiceAreProgrammingErrors)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    TTestPopup* p = popup(owner);
    p->PopupWithFocus(nullptr);
    // Returns the exception's message, or an empty string if nothing was thrown, and an empty
    // string fails the startsWith checks.
    auto message = [](auto&& Fn) {
        try {
            Fn();
        } catch (const Exception& E) {
            return E.Message();
        }
        return String();
    };
    EXPECT_TRUE(message([&] { AddOpenPopup(p); }).startsWith(QStringLiteral("Assertion failure")));
    p->CloseUp();
    // CloseUp has already taken the popup off the list, so removing it by hand is a second
    // removal.
    EXPECT_TRUE(message([&] { RemoveOpenPopup(p); }).startsWith(QStringLiteral("Assertion failure")));
    ASSERT_TRUE(ArePopupHooksInstalled());
    EXPECT_TRUE(message([] { InstallPopupHooks(); }).startsWith(QStringLiteral("Assertion failure")));
    // The refused second installation must leave the first in place.
    EXPECT_TRUE(ArePopupHooksInstalled());
}

TEST_F(Popups, DestroyingAnOpenPopupOnlyUnlistsIt)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    TTestPopup* p = popup(owner);
    int closed = 0;
    p->OnClosed = TNotifyEvent::FromFunction([&](TObject*) { ++closed; });
    p->PopupWithFocus(nullptr);
    Popups_.clear();
    EXPECT_EQ(OpenPopupCount(), 0);
    // Destruction takes the popup off the list without running OnClosed, unlike an ordinary close.
    EXPECT_EQ(closed, 0);
}

TEST_F(Popups, AnOpenDropDownCountsAsPartOfTheControlItWasOpenedFrom)
{
    auto* panel = add<TPanel>(Form.get(), Bounds(10, 10, 200, 60));
    auto* owner = add<TEdit>(panel, Bounds(5, 5, 120, 21));
    auto* other = add<TEdit>(Form.get(), Bounds(10, 100, 120, 21));
    TTestPopup* first = popup(owner, true);
    first->SetBounds(0, 0, 150, 100);
    auto* inner = new TEdit(first);
    inner->SetParent(first);
    inner->SetBounds(5, 5, 100, 21);
    // The chain runs from the panel to the owner, the first popup, its inner edit and then the
    // second popup. The checks below walk it from several starting points.
    TTestPopup* second = popup(inner, true);

    EXPECT_FALSE(IsChildWindow(owner, first->Handle()));  // closed popups are not searched
    first->PopupWithFocus(nullptr);
    second->PopupWithFocus(nullptr);
    ASSERT_EQ(OpenPopupCount(), 2);
    EXPECT_TRUE(IsChildWindow(owner, first->Handle()));
    EXPECT_TRUE(IsChildWindow(owner, inner->Handle()));
    EXPECT_TRUE(IsChildWindow(owner, second->Handle()));  // opened from inside the drop-down
    EXPECT_TRUE(IsChildWindow(panel, first->Handle()));   // through the panel's child
    EXPECT_TRUE(IsChildWindow(first, second->Handle()));
    // A control is not its own child, and the last check shows that the relation does not run
    // backwards from the later popup to the earlier one.
    EXPECT_FALSE(IsChildWindow(owner, owner->Handle()));
    EXPECT_FALSE(IsChildWindow(other, first->Handle()));
    EXPECT_FALSE(IsChildWindow(second, first->Handle()));
}

// The control a drop-down was opened from goes away while it is open (its
// owner is destroyed): the drop-down closes, and its closing no longer
// reaches the control, of which only the component part is left.
TEST_F(Popups, ADropDownWhoseControlIsDestroyedClosesWithoutReachingIt)
{
    auto* holder = add<TPanel>(Form.get(), Bounds(10, 10, 200, 60));
    // Owned by the panel and not by the form, as add() would have it, so that deleting the panel
    // destroys the edit too.
    auto* owner = new TEdit(holder);
    owner->SetParent(holder);
    owner->SetBounds(5, 5, 120, 21);
    TTestPopup* p = popup(owner, true);
    int closed = 0;
    p->OnClosed = TNotifyEvent::FromFunction([&](TObject*) { ++closed; });
    p->PopupWithFocus(nullptr);
    ASSERT_TRUE(p->IsVisible());
    delete holder;
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(OpenPopupCount(), 0);
    // The popup itself is still alive, so this counts as a real close and OnClosed runs once.
    EXPECT_EQ(closed, 1);
}

// The user switches to another program: the system tells the application
// that it is no longer active, then takes the activation from its window.
void switchToAnotherProgram()
{
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &inactive);
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
}

// Mirrors the switch away: the application is active again before its window gets the activation.
void switchBack(QWidget* Window)
{
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &active);
    QApplication::setActiveWindow(Window);
    QApplication::processEvents();
}

TEST_F(Popups, AnActiveFocusCapturingDropDownStaysOpenAcrossAnApplicationSwitch)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    auto* other = add<TEdit>(Form.get(), Bounds(10, 100, 120, 21));
    // This popup captures the focus and is made the active window below; the loose one does
    // neither, and that difference decides which survives the switch.
    TTestPopup* held = popup(owner, true);
    auto* inside = new TEdit(held);
    inside->SetParent(held);
    inside->SetBounds(5, 5, 80, 21);
    TTestPopup* loose = popup(other);
    QApplication::processEvents();  // the windows' own activations are through
    held->PopupWithFocus(inside);
    QApplication::processEvents();
    // Makes the popup's window the active one, so that the switch takes the activation from it and
    // not from the form.
    QApplication::setActiveWindow(held->Widget());
    QApplication::processEvents();
    loose->PopupWithFocus(nullptr);
    ASSERT_TRUE(held->IsVisible());
    ASSERT_TRUE(loose->IsVisible());

    switchToAnotherProgram();
    EXPECT_TRUE(held->IsVisible());
    EXPECT_FALSE(loose->IsVisible());
    switchBack(held->Widget());
    EXPECT_TRUE(held->IsVisible());
    // Staying open is not enough: the edit inside must have the focus again after the return.
    EXPECT_TRUE(inside->Focused());

    // Another window of the program taking the activation closes it.
    QApplication::setActiveWindow(Form->Widget());
    QApplication::processEvents();
    EXPECT_FALSE(held->IsVisible());
}

TEST_F(Popups, AShortcutTypedWhileADropDownHoldsTheFocusRunsTheOwnerFormsMenu)
{
    auto* owner = add<TEdit>(Form.get(), Bounds(10, 10, 120, 21));
    auto* menu = new TMainMenu(Form.get());
    auto* file = new TMenuItem(nullptr);
    file->SetCaption(QStringLiteral("&File"));
    menu->Items()->Add(file);
    auto* command = new TMenuItem(nullptr);
    command->SetCaption(QStringLiteral("&Keep"));
    // The flags are Shift, Ctrl and Alt in that order, so this is Ctrl+K, the combination sent
    // below.
    command->SetShortCut(ShortCut('K', false, true, false));
    command->OnClick = TNotifyEvent(this, &Popups::clicked);
    file->Add(command);
    Form->SetMenu(menu);

    TTestPopup* p = popup(owner, true);
    auto* inside = new TEdit(p);
    inside->SetParent(p);
    inside->SetBounds(5, 5, 80, 21);
    QApplication::processEvents();  // the windows' own activations are through
    p->PopupWithFocus(inside);
    QApplication::processEvents();
    QApplication::setActiveWindow(p->Widget());
    QApplication::processEvents();
    ASSERT_TRUE(inside->Focused());

    // Ctrl with a letter yields its place in the alphabet as a control character, and K is the
    // 11th.
    key(inside->Widget(), Qt::Key_K, Qt::ControlModifier, QString(QChar(11)));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(inside->Text(), QString());  // the shortcut went no further
    // Keys that are no shortcut reach the drop-down's control.
    key(inside->Widget(), Qt::Key_J, Qt::NoModifier, QStringLiteral("j"));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(inside->Text(), QStringLiteral("j"));
}

TEST_F(Popups, APressAnywhereInTheWindowAroundAnEmbeddedFormClosesItsDropDown)
{
    auto* host = add<TPanel>(Form.get(), Bounds(10, 10, 300, 150));
    auto* button = add<TButton>(Form.get(), Bounds(10, 200, 75, 25));
    button->OnClick = TNotifyEvent(this, &Popups::clicked);
    // The borderless form sits inside a panel and has no window frame of its own; the surrounding
    // window is the outer form's.
    auto* embedded = new TForm(Form.get());
    embedded->SetBorderStyle(bsNone);
    embedded->SetParent(host);
    embedded->SetBounds(0, 0, 200, 100);
    embedded->Show();
    auto* owner = add<TEdit>(embedded, Bounds(5, 5, 120, 21));
    TTestPopup* p = popup(owner);
    p->PopupWithFocus(nullptr);
    ASSERT_TRUE(p->IsVisible());
    // The button lies on the outer form, outside the embedded one that holds the owner. The press
    // must still close the popup, and it goes on to the button because the popup does not absorb
    // it.
    press(button->Widget());
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(Clicks, 1);
}

}  // namespace
