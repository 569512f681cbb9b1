// Our own scroll bars on a memo of 200 lines: the classic geometry, the
// queries over it, and the bar's own tracking with the control's
// notifications.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/SysMetrics.h"

namespace {

// Puts a read-only memo on a shown form and wraps its window procedure, so that tests can send
// mouse events to the Qt scroll bar and then compare three things: the bar's value, the geometry
// reported by the queries, and the scroll codes the memo was told.
class ScrollBarsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 260);
        memo = new TMemo(form.get());  // the form owns it
        memo->SetParent(form.get());
        memo->SetBounds(10, 10, 200, 200);
        memo->SetReadOnly(true);
        for (int i = 0; i < 200; ++i)
            memo->Lines()->Add(QStringLiteral("line %1").arg(i));
        // Saved before it is replaced, because record() hands each message on to it.
        old = memo->WindowProc;
        memo->WindowProc = TWndMethod(this, &ScrollBarsTest::record);
        form->Show();
        app->ProcessMessages();
        // The caret followed the lines to the end: start from the top.
        bar()->setValue(0);
        // Filling, showing and the move to the top may have left codes behind; tests compare whole
        // sequences, so they start from an empty list.
        scrolls.clear();
    }
    void TearDown() override
    {
        // The procedure goes back while the memo is alive; resetting the form then destroys the
        // memo, and the application goes after both.
        memo->WindowProc = old;
        form.reset();
        app.reset();
    }
    // Listens without changing anything: the low word of WParam is the scroll code, and the
    // message always continues to the memo's own procedure.
    void record(TMessage& M)
    {
        if (M.Msg == WM_VSCROLL || M.Msg == WM_HSCROLL)
            scrolls.push_back(LoWord(M.WParam));
        if (M.Msg == WM_LBUTTONDOWN)
            ++memoPresses;
        old(M);
    }
    QScrollBar* bar() const { return static_cast<QAbstractScrollArea*>(memo->Widget())->verticalScrollBar(); }
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    SCROLLBARINFO info() const
    {
        SCROLLBARINFO i;
        EXPECT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, i));
        return i;
    }
    // Y is in the bar's own coordinates, like the thumb positions from info(). Held tells whether
    // the left button is down after the event: true for a press, false for a release, either for a
    // move. The event is delivered at once, so results can be checked right after the call.
    void mouse(QEvent::Type Type, int Y, bool Held)
    {
        const QPoint p(8, Y);
        QMouseEvent e(Type, p, bar()->mapToGlobal(p), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar(), &e);
    }

    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
    TMemo* memo = nullptr;
    TWndMethod old;
    std::vector<int> scrolls;
    int memoPresses = 0;
};

TEST_F(ScrollBarsTest, ClassicGeometryAndQueries)
{
    const int a = GetSystemMetrics(SM_CXHSCROLL);
    SCROLLBARINFO i = info();
    EXPECT_EQ(i.rgstate[0], 0u);
    EXPECT_EQ(i.rcScrollBar.Width(), a);
    EXPECT_EQ(i.dxyLineButton, a);
    const int length = i.rcScrollBar.Height();
    // At value 0 the thumb starts right where the first arrow ends.
    EXPECT_EQ(i.xyThumbTop, a);
    EXPECT_GT(i.xyThumbBottom, i.xyThumbTop + 7);
    EXPECT_LT(i.xyThumbBottom, length / 2);
    SCROLLINFO s;
    ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_VERT, s));
    EXPECT_EQ(s.nMin, 0);
    EXPECT_GT(s.nPage, 0u);
    // The native range counts the page inside it, while Qt's maximum is the last top position.
    // With nMax 199 and a page of 10, for example, the maximum is 190.
    EXPECT_EQ(s.nMax - int(s.nPage) + 1, bar()->maximum());
    const uint32_t style = GetWindowLong(memo->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_FALSE(style & WS_HSCROLL);
    SCROLLBARINFO h;
    // Asking about a bar that isn't shown still succeeds; its absence is reported in the state.
    ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_HSCROLL, h));
    EXPECT_TRUE(h.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    // At the end the thumb touches the second arrow.
    bar()->setValue(bar()->maximum());
    i = info();
    EXPECT_EQ(i.xyThumbBottom, length - a);
    // Disabled: nothing to take, no thumb.
    memo->SetEnabled(false);
    i = info();
    EXPECT_TRUE(i.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    // An empty thumb is reported as equal top and bottom.
    EXPECT_EQ(i.xyThumbBottom - i.xyThumbTop, 0);
}

TEST_F(ScrollBarsTest, ArrowsAndTrackStepAndTellTheControl)
{
    const int length = info().rcScrollBar.Height();
    // Three pixels from the end lies in the second arrow. The press itself moves by one step; the
    // release only adds the end notification.
    mouse(QEvent::MouseButtonPress, length - 3, true);
    EXPECT_EQ(bar()->value(), bar()->singleStep());
    mouse(QEvent::MouseButtonRelease, length - 3, false);
    EXPECT_EQ(scrolls, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    scrolls.clear();
    // Thirty from the end is on the track below the thumb, which sits in the upper half, so the
    // press adds a page to the step already taken.
    mouse(QEvent::MouseButtonPress, length - 30, true);
    EXPECT_EQ(bar()->value(), bar()->singleStep() + bar()->pageStep());
    mouse(QEvent::MouseButtonRelease, length - 30, false);
    EXPECT_EQ(scrolls, (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
    // The bar's presses are not the memo's.
    EXPECT_EQ(memoPresses, 0);
}

TEST_F(ScrollBarsTest, ThumbDragFollowsThePointerClampedAndEndsOnRelease)
{
    const SCROLLBARINFO start = info();
    // Gripped in the middle, so the pointer keeps a fixed offset to the thumb's top: 40 pixels of
    // movement shift the top by exactly 40.
    const int grip = (start.xyThumbTop + start.xyThumbBottom) / 2;
    mouse(QEvent::MouseButtonPress, grip, true);
    mouse(QEvent::MouseMove, grip + 40, true);
    EXPECT_EQ(info().xyThumbTop, start.xyThumbTop + 40);
    EXPECT_TRUE(info().rgstate[0] & STATE_SYSTEM_PRESSED);
    EXPECT_GT(bar()->value(), 0);
    // Far beyond the end: the last position, the thumb against the arrow.
    mouse(QEvent::MouseMove, grip + 5000, true);
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_EQ(info().xyThumbBottom, start.rcScrollBar.Height() - start.dxyLineButton);
    mouse(QEvent::MouseButtonRelease, grip + 5000, false);
    // Two moves, then the final position and the end, make at least four codes.
    ASSERT_GE(scrolls.size(), 4u);
    EXPECT_EQ(scrolls.front(), SB_THUMBTRACK);
    // The final position is announced on release, just before the end of the scroll.
    EXPECT_EQ(scrolls[scrolls.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(scrolls.back(), SB_ENDSCROLL);
    EXPECT_FALSE(info().rgstate[0] & STATE_SYSTEM_PRESSED);
}

TEST_F(ScrollBarsTest, ADragEndsWhenThePointerIsLost)
{
    const SCROLLBARINFO start = info();
    const int grip = (start.xyThumbTop + start.xyThumbBottom) / 2;
    // The window loses the activation mid-drag: the drag ends there.
    mouse(QEvent::MouseButtonPress, grip, true);
    mouse(QEvent::MouseMove, grip + 20, true);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Sent straight to the bar, with no release before it; the drag must still finish with its end
    // notification.
    QApplication::sendEvent(bar(), &deactivate);
    EXPECT_FALSE(info().rgstate[0] & STATE_SYSTEM_PRESSED);
    EXPECT_EQ(scrolls.back(), SB_ENDSCROLL);
    const int value = bar()->value();
    // The pointer moves on without the button, and a finished drag must leave the value alone.
    mouse(QEvent::MouseMove, grip + 80, false);
    EXPECT_EQ(bar()->value(), value);
    // A release that went elsewhere: the next move without the button ends it.
    scrolls.clear();
    // The thumb has moved since the start, so its place is read again; two pixels below its top is
    // still on it.
    mouse(QEvent::MouseButtonPress, info().xyThumbTop + 2, true);
    mouse(QEvent::MouseMove, info().xyThumbTop + 2, false);
    EXPECT_FALSE(info().rgstate[0] & STATE_SYSTEM_PRESSED);
    EXPECT_EQ(scrolls.back(), SB_ENDSCROLL);
}

}  // namespace
