// Tests of the window layer on the offscreen platform: messages through
// WindowProc, alignment, painting, modal forms, posting, exceptions, drops.
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <QMimeData>
#include <QDropEvent>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

namespace {

// Google Test builds a fresh fixture for each test, so no application or form state carries over.
// Controls made with form.get() as owner are freed with the form, which is why the tests below
// create them with plain new and rarely delete them.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        // The 300 by 200 size is part of the fixture's contract: later expectations, such as the
        // status bar's top at 200 - 19 and the button's 20 pixel right margin, are worked out from
        // it.
        form->SetBounds(0, 0, 300, 200);
    }
    // Runs after the test body, so the form and its controls outlive the body's locals. A handler
    // that captures such locals by reference could still be called while the form goes down, hence
    // the tests that put the old WindowProc back at their end. The form goes before the
    // application it was created under.
    void TearDown() override
    {
        form.reset();
        app.reset();
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
};

TEST_F(ControlsTest, ReplacedWindowProcOfButtonSeesPaintAndClickBeforeDefault)
{
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 10, 80, 25);
    std::vector<UINT> seen;
    int clicks = 0;
    bool clickedBeforeDefault = false;
    button->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    // The previous procedure must be copied before the assignment, because the replacement has to
    // call it. Without that call the button would neither paint nor click.
    const TWndMethod old = button->WindowProc;
    button->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        seen.push_back(m.Msg);
        // CN_COMMAND reaches the window procedure first, and OnClick runs from the default
        // handling inside old(m). The count is therefore still 0 here; if the order were reversed
        // it would already be 1 and the flag would stay false.
        if (m.Msg == CN_COMMAND)
            clickedBeforeDefault = clicks == 0;
        old(m);
    });
    form->Show();
    // Grabbing renders the widget at once, so the erase and paint messages have passed through the
    // replaced procedure by the time the next lines search for them.
    QImage shot = form->Widget()->grab().toImage();
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_ERASEBKGND)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_PAINT)), seen.end());
    // Perform hands the message to the control without the toolkit's event delivery. The point (5,
    // 5) lies inside the 80 by 25 button, so that the press and release make up a click.
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    button->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(clickedBeforeDefault);
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(CN_COMMAND)), seen.end());
    button->WindowProc = old;
}

TEST_F(ControlsTest, AlignOrdersTopBottomLeftRightClient)
{
    form->SetBounds(0, 0, 200, 100);
    // The size serves as both width and height, but alignment keeps only the one that matters: the
    // height for top and bottom, the width for left and right, neither for client. The align is
    // set last, when the panel already has a parent to be aligned in.
    auto make = [&](TAlign a, int size) {
        auto* p = new TPanel(form.get());
        p->SetBounds(0, 0, size, size);
        p->SetParent(form.get());
        p->SetAlign(a);
        return p;
    };
    TPanel* top = make(alTop, 10);
    TPanel* bottom = make(alBottom, 20);
    TPanel* left = make(alLeft, 30);
    TPanel* client = make(alClient, 5);
    // Made after the client panel on purpose: the client must still get only what all the edges
    // leave, so the order of creation cannot decide the layout.
    TPanel* right = make(alRight, 40);
    // In a form of 200 by 100 the top takes rows 0 to 10 and the bottom rows 80 to 100, both at
    // full width. Left and right then share rows 10 to 80, taking 30 and 40 columns, and the
    // client keeps columns 30 to 160.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 200, 10));
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 80, 200, 100));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 10, 30, 80));
    EXPECT_EQ(right->BoundsRect(), Rect(160, 10, 200, 80));
    EXPECT_EQ(client->BoundsRect(), Rect(30, 10, 160, 80));
    // A second top panel placed above the first goes first.
    TPanel* top2 = make(alNone, 10);
    // Placed while it is still unaligned, since its position at that moment decides its rank among
    // the top panels. With -5 it lies above the first one's 0, so it takes rows 0 to 6 and pushes
    // the other to 6.
    top2->SetBounds(0, -5, 200, 6);
    top2->SetAlign(alTop);
    EXPECT_EQ(top2->Top(), 0);
    EXPECT_EQ(top->Top(), 6);
    form->SetBounds(0, 0, 300, 100);
    // Resizing the form realigns everything: the two top panels end at 6 + 10 = 16, the right
    // panel begins at 300 - 40 = 260, and the bottom one still begins at 80.
    EXPECT_EQ(client->BoundsRect(), Rect(30, 16, 260, 80));
}

TEST_F(ControlsTest, AnchorsKeepRightDistance)
{
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    // The right edge is at 280, which leaves 20 pixels to the form's edge at 300. At a width of
    // 400 the button has to start at 400 - 20 - 80 = 300 to keep that distance and its own width.
    b->SetBounds(200, 10, 80, 25);
    b->SetAnchors({akTop, akRight});
    form->SetWidth(400);
    EXPECT_EQ(b->Left(), 300);
}

TEST_F(ControlsTest, FormRendersControlsWhereTheyBelong)
{
    form->SetColor(clWhite);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetAlign(alTop);
    panel->SetHeight(40);
    panel->SetColor(clRed);
    panel->SetBevelOuter(bvNone);
    auto* label = new TLabel(form.get());
    label->SetParent(panel);
    label->SetBounds(100, 10, 50, 16);
    label->SetCaption(QStringLiteral("XXXX"));
    // Blue is given to nothing else that the test colours, so a pure blue pixel in the picture
    // stands for label text.
    label->Font()->SetColor(clBlue);
    auto* shape = new TShape(form.get());
    shape->SetParent(form.get());
    shape->SetBounds(10, 60, 30, 30);
    shape->Brush()->SetColor(clLime);
    auto* progress = new TProgressBar(form.get());
    progress->SetParent(form.get());
    progress->SetBounds(60, 60, 100, 17);
    progress->SetPosition(50);
    auto* status = new TStatusBar(form.get());
    status->SetParent(form.get());
    status->SetSimpleText(QStringLiteral("Ready"));
    // These controls are here to be painted along with the rest; no pixel of theirs is checked.
    // They are kept away from the places that are sampled below.
    for (auto* c : std::initializer_list<TControl*>{new TEdit(form.get()), new TCheckBox(form.get()),
                                                     new TComboBox(form.get()), new TListBox(form.get()),
                                                     new TMemo(form.get()), new TTrackBar(form.get())}) {
        // Static so that the index survives from one pass of the loop to the next. It fills two
        // columns 60 apart in rows 40 apart: index 0 goes to (170, 50), index 1 to (230, 50) and
        // index 5 to (230, 130).
        static int x = 0;
        c->SetParent(form.get());
        c->SetBounds(170 + (x % 2) * 60, 50 + (x / 2) * 40, 55, 35);
        ++x;
    }
    form->Show();
    const QImage img = form->Widget()->grab().toImage();
    // Leaves the picture in the working directory for a look by eye; the checks use the image in
    // memory.
    img.save(QStringLiteral("controls_form.png"));
    EXPECT_EQ(QColor(img.pixel(5, 5)), QColor(255, 0, 0));              // panel, aligned on top
    // The shape covers (10, 60) to (40, 90), so this point is well inside its outline.
    EXPECT_EQ(QColor(img.pixel(20, 75)), QColor(0, 255, 0));            // shape fill
    EXPECT_EQ(QColor(img.pixel(5, 140)), QColor(255, 255, 255));        // form colour
    EXPECT_EQ(status->Top(), 200 - 19);                                 // status bar at the bottom
    bool blueInLabel = false;
    // The panel sits at the form's origin, so the label's bounds are the same in form coordinates:
    // columns 100 to 150, rows 10 to 26. One pixel of the exact colour is enough, because smoothed
    // glyph edges may be blends.
    for (int y = 10; y < 26; ++y)
        for (int x = 100; x < 150; ++x)
            blueInLabel |= QColor(img.pixel(x, y)) == QColor(0, 0, 255);
    EXPECT_TRUE(blueInLabel);
    // The other half of the check: text painted from the panel's origin instead of the label's own
    // offset would leave blue pixels in this strip.
    bool textLeftOfLabel = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            textLeftOfLabel |= QColor(img.pixel(x, y)) == QColor(0, 0, 255);
    EXPECT_FALSE(textLeftOfLabel);
}

TEST_F(ControlsTest, ProgressChangesPassThroughWindowProc)
{
    auto* p = new TProgressBar(form.get());
    p->SetParent(form.get());
    std::vector<std::pair<UINT, WPARAM>> seen;
    const TWndMethod old = p->WindowProc;
    p->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        seen.emplace_back(m.Msg, m.WParam);
        old(m);
    });
    // Beyond the upper end of the range, which the test leaves at its default, so the position is
    // cut to 100. The change still has to travel as a message, and PBM_SETPOS must be the last one
    // seen.
    p->SetPosition(150);
    EXPECT_EQ(p->Position(), 100);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, UINT(PBM_SETPOS));
    p->WindowProc = old;
}

TEST_F(ControlsTest, KeysReachHandlersAndKeyPreview)
{
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    // With key preview on, the form's handler runs before the focused control's for the same key,
    // which the order of the recorded strings shows.
    form->SetKeyPreview(true);
    std::vector<QString> order;
    form->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t& k, TShiftState) { order.push_back("form" + QString::number(k)); });
    edit->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t& k, TShiftState) { order.push_back("edit" + QString::number(k)); });
    // The character comes by reference, so what the handler writes is what the edit inserts: 'a'
    // is typed and "b" ends up in the text.
    edit->OnKeyPress = TKeyPressEvent::FromFunction([&](TObject*, QChar& c) { if (c == QChar('a')) c = QChar('b'); });
    form->Show();
    // The key code of 'A' is 65, which gives "form65" and "edit65". The key-down inserts no text;
    // that is left to the WM_CHAR that follows, which in turn adds no key-down entry.
    edit->Perform(WM_KEYDOWN, 'A', 0);
    edit->Perform(WM_CHAR, 'a', 0);
    EXPECT_EQ(order, (std::vector<QString>{"form65", "edit65"}));
    EXPECT_EQ(edit->Text(), QStringLiteral("b"));
}

TEST_F(ControlsTest, AltLetterIsTheFocusedControlsOwnAcceleratorBeforeTheForms)
{
    auto* focused = new TPanel(form.get());
    focused->SetParent(form.get());
    auto* other = new TPanel(form.get());
    other->SetParent(form.get());
    bool takes = true;
    std::vector<WPARAM> sysChars;
    int dialogChars = 0;
    const TWndMethod focusedOld = focused->WindowProc;
    focused->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        // The default handling of WM_SYSKEYDOWN asks the control through this same procedure, so
        // it is entered again from inside focusedOld. A nonzero result means the key was taken.
        // Returning here keeps the default from overwriting the answer.
        if (m.Msg == CN_SYSCHAR) {
            sysChars.push_back(m.WParam);
            m.Result = takes ? 1 : 0;
            return;
        }
        focusedOld(m);
    });
    const TWndMethod otherOld = other->WindowProc;
    other->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == CM_DIALOGCHAR)
            ++dialogChars;
        otherOld(m);
    });
    // Taken by the control with the focus: the form offers it to no other.
    focused->Perform(WM_SYSKEYDOWN, 'N', KF_ALTDOWN_LPARAM);
    // The key code is the capital 'N', but the question carries the character typed without Shift,
    // the small 'n'.
    EXPECT_EQ(sysChars, std::vector<WPARAM>{'n'});
    EXPECT_EQ(dialogChars, 0);
    // Refused: the form's controls get it as a dialog character.
    takes = false;
    focused->Perform(WM_SYSKEYDOWN, '7', KF_ALTDOWN_LPARAM);
    // The control with the focus is asked first each time; only after its refusal does the other
    // panel see the dialog character, once.
    EXPECT_EQ(sysChars, (std::vector<WPARAM>{'n', '7'}));
    EXPECT_EQ(dialogChars, 1);
    // A letter without Alt, and Alt with a key that is no letter or digit,
    // are no accelerators.
    focused->Perform(WM_KEYDOWN, 'N', 0);
    focused->Perform(WM_SYSKEYDOWN, VK_LEFT, KF_ALTDOWN_LPARAM);
    EXPECT_EQ(sysChars.size(), 2u);
    // The handlers see this test's locals: they go before the form does.
    focused->WindowProc = focusedOld;
    other->WindowProc = otherOld;
}

TEST_F(ControlsTest, ModalDialogEndsWithButtonModalResult)
{
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetModalResult(mrOk);
    TTimer timer(nullptr);
    // ShowModal does not return until the dialog is over, so the click that ends it must come from
    // within its own message loop. The timer has to be running before the call.
    timer.SetInterval(10);
    timer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        // Switched off first so that it fires once; another tick during or after the click would
        // press the button again.
        timer.SetEnabled(false);
        ok->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
        ok->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
    });
    timer.SetEnabled(true);
    EXPECT_EQ(form->ShowModal(), mrOk);
    // Ending the modal loop also hides the form, which remains alive and owned by the fixture.
    EXPECT_FALSE(form->Visible());
}

TEST_F(ControlsTest, MessageBoxIsOurFormClosedByDefaultButton)
{
    auto dlg = CreateMessageDialog(QStringLiteral("Proceed?"), mtConfirmation, {mbYes, mbNo});
    TCustomForm* f = dlg.get();
    // Posted before the dialog runs: the message waits in the queue until the modal loop takes it.
    // Return then presses the default button, which is Yes for this pair, and no real input is
    // needed.
    PostMessage(f->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(f->ShowModal(), mrYes);
}

TEST_F(ControlsTest, PostedMessageIsHandledAfterTheCurrentOne)
{
    std::vector<QString> order;
    // Declared apart from its assignment because the handler refers to it: the handler needs the
    // window's handle, which exists only once AllocateHWnd has returned.
    std::unique_ptr<TMessageWindow> window;
    window = AllocateHWnd(TWndMethod::FromFunction([&](TMessage& m) {
        order.push_back(QString::number(m.Msg - WM_USER));
        // Only message 44 posts another, so the exchange ends after 45. The "end44" entry is
        // written after the post and separates waiting in the queue from being handled on the
        // spot.
        if (m.Msg == WM_USER + 44) {
            PostMessage(nullptr, WM_USER + 99, 0, 0);  // no window: dropped
            PostMessage(window->ReceiverHandle(), WM_USER + 45, 0, 0);
            order.push_back(QStringLiteral("end44"));
        }
    }));
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
    // SendMessage runs the handler before it returns, which records "44" and "end44". The posted
    // 45 is delivered only by ProcessMessages on the next line, so it comes last.
    SendMessage(window->ReceiverHandle(), WM_USER + 44, 0, 0);
    app->ProcessMessages();
    EXPECT_EQ(order, (std::vector<QString>{"44", "end44", "45"}));
    // The handle is kept past the life of its window. Posting to it must fail and return false,
    // not reach freed memory.
    const HWND gone = window->ReceiverHandle();
    window.reset();
    EXPECT_FALSE(PostMessage(gone, WM_USER, 0, 0));
}

TEST_F(ControlsTest, ExceptionInClickHandlerReachesOnExceptionAndLoopGoesOn)
{
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    b->OnClick = TNotifyEvent::FromFunction([](TObject*) { throw EConvertError(QStringLiteral("bad click")); });
    QString caught;
    app->OnException = TExceptionEvent::FromFunction([&](TObject*, const Exception& E) { caught = E.Message(); });
    form->Show();
    // Toolkit events are used here in place of Perform, so the exception is thrown beneath Qt's
    // event delivery, as in a real click. It must be caught on the way out and handed to
    // OnException.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b->Widget(), &press);
    QApplication::sendEvent(b->Widget(), &release);
    EXPECT_EQ(caught, QStringLiteral("bad click"));
    bool ran = false;
    // A second, unrelated window shows that messages are still delivered after the exception; any
    // message at all sets the flag.
    auto w = AllocateHWnd(TWndMethod::FromFunction([&](TMessage&) { ran = true; }));
    PostMessage(w->ReceiverHandle(), WM_USER, 0, 0);
    app->ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST_F(ControlsTest, DroppedFilesArriveAsWmDropFiles)
{
    auto* list = new TPanel(form.get());
    list->SetParent(form.get());
    list->SetAcceptFiles(true);
    QStringList got;
    const TWndMethod old = list->WindowProc;
    list->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_DROPFILES) {
            // WParam carries the drop handle, and the file names are read from it by index while
            // the message is being handled.
            auto drop = reinterpret_cast<HDROP>(m.WParam);
            for (int i = 0; i < DragQueryFileCount(drop); ++i)
                got.push_back(DragQueryFile(drop, i));
        }
        old(m);
    });
    form->Show();
    // The drag events keep only a pointer to this data, so it has to live until both have been
    // delivered.
    QMimeData data;
    // The space in the second name checks that plain local paths come out, not the encoded text of
    // a URL, where it would read %20.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.avi")), QUrl::fromLocalFile(QStringLiteral("/tmp/b c.mkv"))});
    // The toolkit delivers a drop only to the widget that accepted the drag
    // when it entered, as a real drag from the desktop does.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->Widget(), &drop);
    EXPECT_EQ(got, (QStringList{QStringLiteral("/tmp/a.avi"), QStringLiteral("/tmp/b c.mkv")}));
    list->WindowProc = old;
}

TEST(OpenDialogFilter, ParsesNamePatternPairs)
{
    // Splitting at the bars gives five pieces, which make two pairs of name and patterns. The
    // fifth has no partner and is dropped. Within a pair, the semicolon separates the patterns, so
    // the first entry has two.
    const auto f = TOpenDialog::ParseFilter(QStringLiteral("Video (*.avi;*.mkv)|*.avi;*.mkv|All|*.*|Dangling"));
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].Patterns, (QStringList{QStringLiteral("*.avi"), QStringLiteral("*.mkv")}));
    EXPECT_EQ(f[1].Name, QStringLiteral("All"));
}

}  // namespace

namespace {

// A windowed child freed by its owner leaves its parent's lists whole: the
// parent never reaches the freed child when the next one arrives.
TEST_F(ControlsTest, AFreedWindowedChildLeavesTheTabOrder)
{
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    form->Show();
    auto* first = new TButton(form.get());
    first->SetParent(panel);
    auto* second = new TButton(form.get());
    second->SetParent(panel);
    // The button is known both to its owner, the form, and to its parent, the panel, and its
    // destructor has to take it out of both. The panel's list is read straight after to show that.
    delete first;
    std::vector<TWinControl*> order;
    panel->GetTabOrderList(order);
    EXPECT_EQ(order, (std::vector<TWinControl*>{second}));
    // Adding a child makes the panel work through its list again, which would touch a stale entry.
    // The new button is put at the end, after the second.
    auto* third = new TButton(form.get());
    third->SetParent(panel);
    order.clear();
    panel->GetTabOrderList(order);
    EXPECT_EQ(order, (std::vector<TWinControl*>{second, third}));
}

}  // namespace

namespace {

// P is in the widget's own coordinates, and the global position is derived from it so that the two
// agree. Both events are delivered before the function returns. The release names the left button
// but an empty button state, since Qt gives the state after the event.
void click(QWidget* W, QPoint P)
{
    const QPointF global = W->mapToGlobal(QPointF(P));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(P), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(P), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &press);
    QApplication::sendEvent(W, &release);
}

// A popup menu opened by a press takes the mouse: the release goes to the
// menu, never to the tool bar. The next click still reaches the button
// under the pointer, however the menu closed.
TEST_F(ControlsTest, ClickAfterAPopupMenuClosedReachesTheControlUnderThePointer)
{
    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    bar->SetButtonWidth(60);
    auto* help = new TToolButton(form.get());
    help->SetParent(bar);
    help->SetStyle(tbsDropDown);
    auto* add = new TToolButton(form.get());
    add->SetParent(bar);
    auto* exitButton = new TToolButton(form.get());
    exitButton->SetParent(bar);
    auto* menu = new TPopupMenu(form.get());
    auto* about = new TMenuItem(form.get());
    about->SetCaption(QStringLiteral("About"));
    menu->Items()->Add(about);
    help->SetDropdownMenu(menu);
    int popups = 0, adds = 0, exits = 0, abouts = 0;
    menu->OnPopup = TNotifyEvent::FromFunction([&](TObject*) { ++popups; });
    add->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++adds; });
    exitButton->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++exits; });
    about->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++abouts; });
    form->Show();
    // The tool buttons are reached through the bar's widget, so all points below are in the bar's
    // coordinates and are built from each button's Left and Top.
    QWidget* w = bar->Widget();
    // Four pixels in from the right edge, where a drop-down button has its arrow, and not on the
    // body of the button.
    const QPoint arrow(help->Left() + help->Width() - 4, help->Top() + 5);
    // Sends a press without its release, because the open menu would receive that one. The counter
    // is set back to 0 so that the later checks notice a menu that opens again. The ASSERT macros
    // need a function returning void, and a failure leaves only this lambda.
    const auto pressArrow = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), w->mapToGlobal(QPointF(arrow)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        ASSERT_EQ(popups, 1);
        popups = 0;
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    };

    // Closed with Escape, then Exit is clicked.
    pressArrow();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::activePopupWidget(), &escape);
    // Lets whatever was queued while the menu closed run first, so the click below meets a settled
    // tool bar.
    app->ProcessMessages();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    click(w, {exitButton->Left() + 5, exitButton->Top() + 5});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(popups, 0) << "the menu opened again";

    // An item chosen, then Add is clicked.
    pressArrow();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // Triggering the action from code does not close the menu as a real choice would, so it is
    // closed explicitly. The item's handler is checked only after the queue has been processed.
    popup->actions().first()->trigger();
    popup->close();
    app->ProcessMessages();
    EXPECT_EQ(abouts, 1);
    click(w, {add->Left() + 5, add->Top() + 5});
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(popups, 0);
}

// A window's buffer is shown only once painted: a control whose handlers
// draw nothing shows its parent's background, never uninitialised memory.
TEST_F(ControlsTest, ANewBufferStartsAsTheParentsBackground)
{
    form->SetColor(clWhite);
    // Overrides both painting steps with nothing, so whatever appears in the picture comes from
    // the way the buffer was prepared.
    class TBlank : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;

    protected:
        void EraseBackground(HDC) override {}
        void Paint() override {}
    };
    auto* blank = new TBlank(form.get());
    blank->SetParent(form.get());
    blank->SetBounds(10, 10, 50, 40);
    form->Show();
    for (int round = 0; round < 2; ++round) {
        // A new size, a new buffer.
        blank->SetBounds(10, 10, 50 + round * 31, 40 + round * 17);
        const QImage shot = blank->Widget()->grab().toImage();
        int other = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                other += QColor(shot.pixel(x, y)) != QColor(Qt::white);
        EXPECT_EQ(other, 0);
    }
    // The form and a panel paint every pixel of a buffer themselves.
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(70, 10, 50, 40);
    // A colour that neither control would use. RGB32 pixels read back with full alpha, as qRgb
    // also gives, so a plain comparison finds each pixel that was never painted.
    const QRgb sentinel = qRgb(1, 254, 3);
    for (TWinControl* c : std::initializer_list<TWinControl*>{form.get(), panel}) {
        QImage buffer(c->Width(), c->Height(), QImage::Format_RGB32);
        buffer.fill(sentinel);
        c->PaintTo(buffer);
        int left = 0;
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                left += buffer.pixel(x, y) == sentinel;
        EXPECT_EQ(left, 0) << c->ClassName().toStdString();
    }
}

// Paints itself in the next colour of a list on every paint and keeps what
// each paint saw.
class PaintRecorder : public TCustomControl {
public:
    explicit PaintRecorder(TComponent* AOwner) : TCustomControl(AOwner)
    {
        // The old procedure is captured by value, since this local ends with the constructor while
        // the handler stays with the object. Capturing this is sound because the handler is stored
        // in the same object.
        const TWndMethod old = WindowProc;
        WindowProc = TWndMethod::FromFunction([this, old](TMessage& m) {
            Erases += m.Msg == WM_ERASEBKGND;
            old(m);
        });
    }
    int Paints = 0;
    int Erases = 0;
    TRect ClipBox;  // of the last paint

protected:
    void Paint() override
    {
        static constexpr TColor colours[] = {clRed, clLime, clBlue, clYellow};
        // The clip box is read before drawing. The fill below names the whole client area, yet
        // only the clipped part changes, and the test relies on that to tell old pixels from new
        // ones.
        GetClipBox(Canvas()->Handle(), ClipBox);
        // The increment comes after the lookup: the first paint uses red, the second lime, and the
        // fifth is red again. Two paints in a row never share a colour.
        Canvas()->Brush()->SetColor(colours[Paints++ % 4]);
        Canvas()->FillRect(ClientRect());
    }
};

TEST_F(ControlsTest, APartOfAWindowMarkedForPaintingIsAllThatIsPainted)
{
    auto* c = new PaintRecorder(form.get());
    c->SetParent(form.get());
    c->SetBounds(10, 10, 60, 40);
    form->Show();
    // Runs several rounds of the event loop, as one round may only queue the work that the next
    // one carries out.
    auto settle = [&] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    settle();
    ASSERT_GT(c->Paints, 0);
    auto shown = [&](int x, int y) {
        // Reads the window as shown on the screen. Grabbing the widget would paint it again, which
        // would raise the paint count and change the colour under test. The alpha bits are forced
        // on so that the result compares with the full colour values below.
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(form->Widget()->winId()).toImage();
        return shot.pixel(c->Left() + x, c->Top() + y) | 0xFF000000;
    };
    // Takes the count after a paint, so paint number n used entry (n - 1) % 4. The table repeats
    // the recorder's colours in the same order and must be changed along with it.
    const auto colourOfPaint = [](int n) {
        static constexpr QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
        return colours[(n - 1) % 4];
    };
    const int before = c->Paints;
    const QRgb old = shown(1, 1);

    // Two marks without erase add up; only their part is painted.
    const TRect a = Rect(5, 5, 15, 15), b = Rect(20, 5, 30, 15);
    c->Erases = 0;
    ASSERT_TRUE(InvalidateRect(c->Handle(), &a, false));
    ASSERT_TRUE(InvalidateRect(c->Handle(), &b, false));
    settle();
    // Both marks are served by a single paint. Its clip box is the rectangle around the two:
    // columns 5 to 15 and 20 to 30, rows 5 to 15, give (5, 5, 30, 15).
    EXPECT_EQ(c->Paints, before + 1);
    EXPECT_EQ(c->Erases, 0);
    EXPECT_EQ(c->ClipBox, Rect(5, 5, 30, 15));
    EXPECT_EQ(shown(6, 6), colourOfPaint(c->Paints));
    EXPECT_EQ(shown(1, 1), old);  // outside the marks: the last paint's pixels

    // One mark that asks for erase erases the whole paint.
    ASSERT_TRUE(InvalidateRect(c->Handle(), &a, false));
    ASSERT_TRUE(InvalidateRect(c->Handle(), &b, true));
    settle();
    // The first mark asked for no erase and the second did; together they still cause one paint
    // and one erase.
    EXPECT_EQ(c->Erases, 1);
    // The whole window, with erase; a rectangle past the edge is cut to it.
    const TRect wide = Rect(-10, -10, 500, 500);
    ASSERT_TRUE(InvalidateRect(c->Handle(), &wide, true));
    settle();
    EXPECT_EQ(c->Erases, 2);
    EXPECT_EQ(c->ClipBox, Rect(0, 0, 60, 40));
    EXPECT_EQ(shown(1, 1), colourOfPaint(c->Paints));
    // A null rectangle stands for the whole window, as the clip box below confirms. Without the
    // erase flag the count stays at 2.
    ASSERT_TRUE(InvalidateRect(c->Handle(), nullptr, false));
    settle();
    EXPECT_EQ(c->Erases, 2);
    EXPECT_EQ(c->ClipBox, Rect(0, 0, 60, 40));

    // An empty mark paints nothing; a handle that names no window is refused.
    const int paints = c->Paints;
    // Left and right are both 5, so the rectangle has no width. The call itself succeeds, but no
    // paint follows, even with erase asked for.
    const TRect empty = Rect(5, 5, 5, 20);
    ASSERT_TRUE(InvalidateRect(c->Handle(), &empty, true));
    settle();
    EXPECT_EQ(c->Paints, paints);
    HWND stale = nullptr;
    {
        // The panel lives only within this block; the handle value outlasts it and then names no
        // window.
        TPanel gone(nullptr);
        stale = gone.Handle();
    }
    EXPECT_FALSE(InvalidateRect(stale, nullptr, true));
}

}  // namespace

// WM_MOUSELEAVE comes once per request: when the pointer leaves, or at once
// for a window it is not over; a cancelled request brings nothing.
TEST_F(ControlsTest, TrackMouseEventReportsTheLeaveOnce)
{
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 100, 100);
    form->Show();
    int leaves = 0;
    TWndMethod old = panel->WindowProc;
    panel->WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        if (M.Msg == WM_MOUSELEAVE)
            ++leaves;
        old(M);
    });
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = panel->Handle();
    // The request looks at where the pointer really is, so the cursor itself is moved. The next
    // line makes sure the platform did move it, as the counts below mean nothing otherwise.
    QCursor::setPos(panel->Widget()->mapToGlobal(QPoint(50, 50)));
    ASSERT_TRUE(panel->Widget()->rect().contains(panel->Widget()->mapFromGlobal(QCursor::pos())));
    EXPECT_TRUE(TrackMouseEvent(track));
    QApplication::processEvents();
    EXPECT_EQ(leaves, 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(panel->Widget(), &leave);
    EXPECT_EQ(leaves, 1);
    // The first leave used up the request, so the same event sent again finds nothing to report.
    QApplication::sendEvent(panel->Widget(), &leave);
    EXPECT_EQ(leaves, 1);  // one message per request

    EXPECT_TRUE(TrackMouseEvent(track));
    // The cancel flag withdraws the request made just before. The call still returns true, but the
    // leave event that follows brings no message.
    track.dwFlags = TME_LEAVE | TME_CANCEL;
    EXPECT_TRUE(TrackMouseEvent(track));
    QApplication::sendEvent(panel->Widget(), &leave);
    EXPECT_EQ(leaves, 1);

    // The panel is 100 by 100, so (250, 150) is outside it. The request is then answered without
    // any leave event, but through the queue: the count moves only once events are processed.
    QCursor::setPos(panel->Widget()->mapToGlobal(QPoint(250, 150)));
    track.dwFlags = TME_LEAVE;
    EXPECT_TRUE(TrackMouseEvent(track));
    EXPECT_EQ(leaves, 1);  // posted
    QApplication::processEvents();
    EXPECT_EQ(leaves, 2);

    track.hwndTrack = nullptr;
    EXPECT_FALSE(TrackMouseEvent(track));
    panel->WindowProc = old;
}

namespace {

// Records the mouse messages a panel receives, in its client coordinates.
class TRecordingPanel : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<std::pair<UINT, TPoint>> Seen;
    int CaptureChanges = 0;

protected:
    void Dispatch(TMessage& Message) override
    {
        // The range runs from moves through presses, releases and double clicks of the left, right
        // and middle buttons; wheel messages lie above it. Recording comes before the default
        // handling, which still gets each message.
        if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK)
            Seen.emplace_back(Message.Msg, PointFromLParam(Message.LParam));
        if (Message.Msg == WM_CAPTURECHANGED)
            ++CaptureChanges;
        TCustomControl::Dispatch(Message);
    }
};

}  // namespace

TEST_F(ControlsTest, CaptureRoutesEveryPressAndMoveToItsHolderUntilReleased)
{
    auto* holder = new TRecordingPanel(form.get());
    holder->SetParent(form.get());
    holder->SetBounds(10, 10, 50, 50);
    auto* other = new TRecordingPanel(form.get());
    other->SetParent(form.get());
    other->SetBounds(100, 20, 50, 50);
    form->Show();

    // From here on the events are aimed at the other panel's widget, yet must arrive at the holder
    // with the point converted to its coordinates. The move becomes entry 0 and the press entry 1.
    SetMouseCapture(holder, true);
    EXPECT_EQ(Mouse->Capture(), holder);
    QWidget* w = other->Widget();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), w->mapToGlobal(QPointF(5, 6)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 6), w->mapToGlobal(QPointF(5, 6)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    EXPECT_TRUE(other->Seen.empty());
    ASSERT_EQ(holder->Seen.size(), 2u);
    // (105, 26) in the form is (95, 16) in the holder.
    EXPECT_EQ(holder->Seen[1].first, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(holder->Seen[1].second, (TPoint{95, 16}));

    // Taking it away tells the holder; the input goes where it is aimed again.
    SetMouseCapture(other, true);
    EXPECT_EQ(holder->CaptureChanges, 1);
    // Release is tied to the holder: a control that does not have the capture cannot take it from
    // the one that does.
    SetMouseCapture(holder, false);  // not the holder: nothing changes
    EXPECT_TRUE(HasMouseCapture(other));
    SetMouseCapture(other, false);
    EXPECT_EQ(GetCaptureControl(), nullptr);
    QApplication::sendEvent(w, &move);
    EXPECT_EQ(other->Seen.size(), 1u);

    // A holder whose window goes away loses the capture without a message.
    SetMouseCapture(holder, true);
    // The capture must be cleared by the holder's destruction; otherwise the next mouse event
    // would be sent to a freed control.
    delete holder;
    EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST_F(ControlsTest, RegisteredCursorsStandBesideTheBuiltInShapes)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::black);
    RegisterScreenCursor(2100, QCursor(picture, 1, 2));
    EXPECT_TRUE(IsScreenCursorRegistered(2100));
    EXPECT_EQ(ScreenCursor(2100).hotSpot(), QPoint(1, 2));
    EXPECT_EQ(ScreenCursor(crHourGlass).shape(), Qt::WaitCursor);
    UnregisterScreenCursor(2100);
    // An unknown number falls back to the arrow, so looking up a cursor after its removal still
    // gives a usable shape.
    EXPECT_EQ(ScreenCursor(2100).shape(), Qt::ArrowCursor);
    EXPECT_EQ(Mouse->WheelScrollLines(), 3);
    // The point is far outside the screens, but a work area is returned all the same, so callers
    // always have a rectangle to place a window in.
    const TRect area = GetMonitorWorkArea(TPoint{-5000, -5000});
    EXPECT_FALSE(area.IsEmpty());
}

TEST_F(ControlsTest, ADragFollowsThePointerBeyondItsThresholdAndDropsOnAnAcceptingTarget)
{
    auto* source = new TRecordingPanel(form.get());
    source->SetParent(form.get());
    source->SetBounds(10, 10, 50, 50);
    auto* target = new TRecordingPanel(form.get());
    target->SetParent(form.get());
    target->SetBounds(100, 20, 50, 50);
    form->Show();
    std::vector<TDragState> states;
    // Accepting here is what makes the panel a drop target. The lists are captured by reference
    // and are filled as the drag goes on.
    target->OnDragOver = TDragOverEvent::FromFunction(
        [&states](TObject*, TObject*, int, int, TDragState State, bool& Accept) {
            states.push_back(State);
            Accept = true;
        });
    std::vector<TObject*> dropped, ended;
    target->OnDragDrop = TDragDropEvent::FromFunction([&dropped](TObject*, TObject* Source, int, int) {
        dropped.push_back(Source);
    });
    source->OnEndDrag = TEndDragEvent::FromFunction([&ended](TObject*, TObject* Target, int, int) {
        ended.push_back(Target);
    });
    QWidget* w = source->Widget();
    // Each event goes to the source's widget, even when the pointer is over the target, because
    // the source holds the mouse during a drag. Points are therefore in the source's coordinates.
    auto send = [w](QEvent::Type Type, QPoint P, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(P), w->mapToGlobal(QPointF(P)), Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };

    // The drag starts from the real pointer position, so it is set first. From (5, 5), the move to
    // (7, 7) is 2 pixels each way, under the threshold of 5, while (110, 30) is far beyond it.
    Mouse->SetCursorPos(source->ClientToScreen(TPoint{5, 5}));
    source->BeginDrag(false, 5);
    EXPECT_TRUE(source->Dragging());
    send(QEvent::MouseMove, QPoint(7, 7), Qt::LeftButton);  // within the threshold: the source sees it
    EXPECT_EQ(source->Seen.size(), 1u);
    EXPECT_EQ(GetDragObject()->DragTarget(), nullptr);
    // Over the target (in the source's coordinates): the move is the drag's.
    send(QEvent::MouseMove, QPoint(110, 30), Qt::LeftButton);
    EXPECT_EQ(source->Seen.size(), 1u);
    EXPECT_EQ(GetDragObject()->DragTarget(), target);
    // The source is at (10, 10), so (110, 30) in it is (120, 40) in the form. Less the target's
    // corner at (100, 20), that leaves (20, 20).
    EXPECT_EQ(GetDragObject()->DragTargetPos(), (TPoint{20, 20}));
    // One mouse move onto the target gives two calls, the entry and then a move at the same place.
    EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragMove}));
    EXPECT_EQ(Screen->Cursor(), crDrag);
    send(QEvent::MouseButtonRelease, QPoint(110, 30), Qt::NoButton);
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(dropped, std::vector<TObject*>{source});
    EXPECT_EQ(ended, std::vector<TObject*>{target});
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // Released before the threshold: no drag, and the source hears of it.
    source->BeginDrag(false, 5);
    // Only 1 pixel from the start, so the drag never got under way. OnEndDrag is still called,
    // with a null target, and OnDragDrop is not.
    send(QEvent::MouseButtonRelease, QPoint(6, 6), Qt::NoButton);
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(ended, (std::vector<TObject*>{target, nullptr}));
    EXPECT_EQ(dropped.size(), 1u);

    // A source that goes away ends its drag without being told.
    source->BeginDrag(true);
    DragTo(target->ClientToScreen(TPoint{5, 5}));
    delete source;
    EXPECT_EQ(GetDragObject(), nullptr);
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(dropped.size(), 1u);
}

namespace {

// A dock site that tells what it hears from its clients.
class TRecordingSite : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<std::string> Heard;

protected:
    void DoAddDockClient(TControl* Client, const TRect& ARect) override
    {
        Heard.push_back("add " + Client->Caption().toStdString());
        TCustomControl::DoAddDockClient(Client, ARect);
    }
    void DoRemoveDockClient(TControl* Client) override
    {
        // The client has its new parent by now.
        Heard.push_back("remove " + Client->Caption().toStdString() + (Client->Parent() == this ? " here" : ""));
    }
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_UNDOCKCLIENT)
            Heard.push_back("undock");
        if (Message.Msg == CM_DOCKNOTIFICATION) {
            // The notice wraps a message that the client received. For a text change the wrapped
            // LParam points to the new String, which is copied into the record here while the
            // message is being handled.
            const auto* notify = reinterpret_cast<const TDockNotifyRec*>(Message.LParam);
            if (notify->ClientMsg == WM_SETTEXT)
                Heard.push_back("text " + reinterpret_cast<const String*>(notify->MsgLParam)->toStdString());
            if (notify->ClientMsg == CM_VISIBLECHANGED)
                Heard.push_back(notify->MsgWParam != 0 ? "shown" : "hidden");
        }
        TCustomControl::Dispatch(Message);
    }
};

}  // namespace

TEST_F(ControlsTest, ControlsDockInCodeAndSitesHearOfTheirClients)
{
    auto* a = new TRecordingSite(form.get());
    a->SetParent(form.get());
    a->SetBounds(0, 0, 100, 100);
    a->SetDockSite(true);
    auto* b = new TRecordingSite(form.get());
    b->SetParent(form.get());
    b->SetBounds(150, 0, 100, 100);
    b->SetDockSite(true);
    auto* client = new TRecordingPanel(form.get());
    client->SetCaption(String::fromLatin1("c"));
    client->SetParent(form.get());
    int drops = 0;
    a->OnDockDrop = TDockDropEvent::FromFunction([&drops](TObject*, TDragDockObject*, int, int) { ++drops; });

    ASSERT_TRUE(client->ManualDock(a));
    EXPECT_EQ(client->Parent(), a);
    EXPECT_EQ(client->HostDockSite(), a);
    ASSERT_EQ(a->DockClientCount(), 1);
    EXPECT_EQ(a->DockClients(0), client);
    EXPECT_EQ(drops, 1);

    client->SetCaption(String::fromLatin1("d"));
    client->Hide();
    // The first entry has the caption from the moment of docking. The later change and the hiding
    // are passed on to the site because the client is docked there.
    EXPECT_EQ(a->Heard, (std::vector<std::string>{"add c", "text d", "hidden"}));

    // The site may keep its client; letting go, it hears the client leave
    // once the client sits in its new site.
    bool allow = false;
    a->OnUnDock = TUnDockEvent::FromFunction(
        [&allow](TObject*, TControl*, TWinControl*, bool& Allow) { Allow = allow; });
    // The current site is asked before anything moves. A refusal makes the call return false and
    // leaves the client where it was.
    EXPECT_FALSE(client->ManualDock(b));
    EXPECT_EQ(client->HostDockSite(), a);
    allow = true;
    // Clears what the refused attempt may have recorded, so the next comparison covers the
    // successful move alone.
    a->Heard.clear();
    ASSERT_TRUE(client->ManualDock(b));
    EXPECT_EQ(a->Heard, (std::vector<std::string>{"undock", "remove d"}));
    EXPECT_EQ(a->DockClientCount(), 0);
    EXPECT_EQ(client->Parent(), b);
    EXPECT_EQ(b->DockClientCount(), 1);

    // Only a form can be a window of its own; nothing docks into itself.
    EXPECT_FALSE(client->ManualDock(nullptr));
    EXPECT_FALSE(b->ManualDock(b));
    EXPECT_EQ(client->HostDockSite(), b);

    // A site going away lets its clients go; a client going away leaves its site.
    delete b;
    EXPECT_EQ(client->HostDockSite(), nullptr);
    client->ManualDock(a);
    delete client;
    EXPECT_EQ(a->DockClientCount(), 0);
}

TEST_F(ControlsTest, ADockDragFindsTheSiteThatTakesTheClientAndAFormFloatsWhereNoneDoes)
{
    auto* site = new TRecordingSite(form.get());
    site->SetParent(form.get());
    site->SetBounds(100, 20, 80, 80);
    site->SetDockSite(true);
    // Read each time the site is asked, so one site can refuse in the first drag and accept in the
    // second.
    bool canDock = false;
    site->OnGetSiteInfo = TGetSiteInfoEvent::FromFunction(
        [&canDock](TObject*, TControl*, TRect&, TPoint, bool& CanDock) { CanDock = canDock; });
    std::vector<TDragState> states;
    // The accept flag is left as it comes, so the handler only listens and the site's own consent
    // decides.
    site->OnDockOver = TDockOverEvent::FromFunction(
        [&states](TObject*, TDragDockObject*, int, int, TDragState State, bool&) { states.push_back(State); });
    auto* client = new TRecordingPanel(form.get());
    client->SetParent(form.get());
    client->SetBounds(10, 10, 40, 40);
    client->SetDragKind(dkDock);
    form->Show();
    const TPoint overSite = site->ClientToScreen(TPoint{30, 30});

    // A site that refuses is no target: the plain panel stays where it was.
    client->BeginDrag(true);
    ASSERT_NE(dynamic_cast<TDragDockObject*>(GetDragObject()), nullptr);
    DragTo(overSite);
    EXPECT_EQ(GetDragObject()->DragTarget(), nullptr);
    // Asks for a drop, but with no target there is nowhere to dock. A panel cannot float either,
    // so its parent does not change.
    DragDone(true);
    EXPECT_EQ(client->Parent(), form.get());

    canDock = true;
    client->BeginDrag(true);
    DragTo(overSite);
    EXPECT_EQ(GetDragObject()->DragTarget(), site);
    DragDone(true);
    EXPECT_EQ(client->HostDockSite(), site);
    EXPECT_EQ(client->Parent(), site);
    // All three come from the second drag: entry and move from DragTo, the leave when the drag
    // ends. The refusing site of the first drag heard nothing.
    EXPECT_EQ(states, (std::vector<TDragState>{dsDragEnter, dsDragMove, dsDragLeave}));

    // A docked form dropped where no site takes it floats there.
    TForm docked(nullptr);
    docked.SetCaption(String::fromLatin1("f"));
    docked.SetBounds(0, 0, 60, 50);
    docked.SetDragKind(dkDock);
    ASSERT_TRUE(docked.ManualDock(site));
    docked.Show();
    // While docked, the form's widget is a child inside the site and no top-level window. Once it
    // floats, the same question has to give the opposite answer.
    EXPECT_FALSE(docked.Widget()->isWindow());
    docked.BeginDrag(true);
    DragTo(TPoint{-3000, -3000});
    DragDone(true);
    EXPECT_EQ(docked.HostDockSite(), nullptr);
    EXPECT_EQ(docked.Parent(), nullptr);
    EXPECT_TRUE(docked.Widget()->isWindow());
    EXPECT_TRUE(docked.Widget()->isVisible());
    // At the size it had before it was docked.
    EXPECT_EQ(docked.Width(), 60);
    EXPECT_EQ(docked.Height(), 50);
}

namespace {

// A window's mouse messages are its own: its parent never sees them, even
// when the child leaves them to the default handling.
TEST_F(ControlsTest, ChildMouseMessagesDoNotReachTheParent)
{
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 200, 100);
    auto* child = new TPanel(form.get());
    child->SetParent(panel);
    child->SetBounds(20, 20, 50, 30);
    std::vector<std::string> seen;
    auto record = [&seen](const char* AWho) {
        // The name is captured as a pointer by value, which is sound because the callers pass
        // string literals.
        return TMouseEvent::FromFunction([&seen, AWho](TObject*, TMouseButton, TShiftState, int, int) { seen.push_back(AWho); });
    };
    panel->OnMouseDown = record("panel down");
    panel->OnMouseUp = record("panel up");
    child->OnMouseDown = record("child down");
    child->OnMouseUp = record("child up");
    form->Show();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), button, button, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), button, Qt::NoButton, Qt::NoModifier);
        // Qt hands an ignored mouse event on to the parent widget. If the child's widget left
        // these unaccepted, "panel down" and "panel up" would turn up in the list.
        QApplication::sendEvent(child->Widget(), &press);
        QApplication::sendEvent(child->Widget(), &release);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"child down", "child up", "child down", "child up"}));
}

}  // namespace
