// The built program started as its users start it, as a process of its own
// in a home of the test's, under the window manager of the test's entry
// (some frame every window with a title bar of their own, whatever the
// window asks): the main window comes back where its user left it at every
// start, and the window manager names its minimised window by the window's
// caption. Everything is read from the X server, and the window is moved
// with the real pointer on its caption.
#include <QRect>
#include <gtest/gtest.h>
#include <string>

#include "tests/app/main/CaptionDrag.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

class ProgramPlaceX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(X.WindowManagerRunning()) << "these tests run under a window manager";
        ASSERT_TRUE(FProgram.MakeHome());
    }
    void TearDown() override { FProgram.End(showLimitMs); }

    // Starts the program; its main window shows, and its place settles (the
    // stored place given, the window manager's frame around it).
    void start()
    {
        ASSERT_NE(main = FProgram.Start(showLimitMs), 0u) << "the main window never showed";
        ASSERT_TRUE(standsStill()) << "the main window never came to rest";
    }
    // True once the window and its frame stand at `Frame` and `Window` at
    // two looks a moment apart. The program answers a manager that misread
    // the place asked (its frame counted once too often) by asking it again:
    // on a busy machine that answer comes after the misread place has stood
    // a while, and only a window that never comes back waits out the limit.
    bool standsAt(const QRect& Frame, const QRect& Window) const
    {
        int alike = 0;
        return xpointer::WaitFor([&] {
            const bool there = X.Frame(main).Area == Frame && X.Window(main).Area == Window && X.Window(main).Viewable;
            alike = there ? alike + 1 : 0;
            if (alike < 2)
                xpointer::WaitFor([] { return false; }, 150);
            return alike >= 2;
        });
    }
    // True once the window and its frame stand still (the same at two looks
    // a moment apart).
    bool standsStill() const
    {
        QRect lastFrame, lastWindow;
        return xpointer::WaitFor([&] {
            const QRect frame = X.Frame(main).Area, window = X.Window(main).Area;
            const bool same = frame == lastFrame && window == lastWindow && X.Window(main).Viewable;
            lastFrame = frame;
            lastWindow = window;
            xpointer::WaitFor([] { return false; }, 150);
            return same;
        });
    }

    xview::TXServer X;
    TProgramProcess FProgram;
    uint32_t main = 0;
};

}  // namespace

// Moved by its caption away from where it opens, the main window comes back
// there at each of five starts, without a touch: its frame, the window inside
// it and the place stored for the next start stay as the user left them (a
// window manager's title bar counted once, not lost or added at each start).
TEST_F(ProgramPlaceX11, TheMainWindowMovedByItsCaptionComesBackThereAtEveryStart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QRect work = X.WorkArea(), opened = X.Frame(main).Area, window = X.Window(main).Area;
    // A third of the way into the room the work area leaves the window.
    const QPoint to(work.left() + (work.width() - opened.width()) / 3, work.top() + (work.height() - opened.height()) / 3);
    ASSERT_GT((to - opened.topLeft()).manhattanLength(), 40) << "the work area leaves no room to move the window";
    // The manager's title bar above the window, or the skin's caption at
    // its top: pressed a third of the way along it.
    const int above = window.top() - opened.top();
    const QPoint grab(window.left() + window.width() / 3, above > 8 ? opened.top() + above / 2 : window.top() + 10);
    ASSERT_TRUE(DragWindowFrom(X, main, grab, to, 24)) << "the window stands at " << xview::Describe(X.Frame(main).Area);
    ASSERT_TRUE(standsStill());
    const QRect leftFrame = X.Frame(main).Area, leftWindow = X.Window(main).Area;
    FProgram.End(showLimitMs);
    const QRect stored = FProgram.StoredNormalPlace();
    ASSERT_FALSE(stored.isEmpty()) << "no place stored";
    for (int restart = 1; restart <= 5; ++restart) {
        SCOPED_TRACE("start " + std::to_string(restart + 1));
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_TRUE(standsAt(leftFrame, leftWindow))
            << "the frame stands at " << xview::Describe(X.Frame(main).Area) << ", left at " << xview::Describe(leftFrame)
            << "; the window at " << xview::Describe(X.Window(main).Area) << ", left at "
            << xview::Describe(leftWindow);
        FProgram.End(showLimitMs);
        EXPECT_EQ(FProgram.StoredNormalPlace(), stored)
            << "stored " << xview::Describe(FProgram.StoredNormalPlace()) << ", first " << xview::Describe(stored);
        if (HasFailure())
            break;
    }
}

// The main window's icon name, which a window manager shows under the
// minimised window's icon and in its lists: the window's caption, in both
// the old property and the one of today's desktops.
TEST_F(ProgramPlaceX11, TheMainWindowsIconNameIsItsCaption)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::optional<QByteArray> caption = X.Text(main, "_NET_WM_NAME");
    ASSERT_TRUE(caption && caption->startsWith("Vorlane")) << "the main window has no caption";
    EXPECT_EQ(X.Text(main, "_NET_WM_ICON_NAME").value_or("(none)").toStdString(), caption->toStdString());
    EXPECT_EQ(X.Text(main, "WM_ICON_NAME").value_or("(none)").toStdString(), caption->toStdString());
}
