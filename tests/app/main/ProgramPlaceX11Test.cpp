// The built program started as its users start it, as a process of its own
// in a home of the test's, under the window manager of the test's entry
// (some frame every window with a title bar of their own, whatever the
// window asks): the main window comes back where its user left it at every
// start, and the window manager names its minimised window by the window's
// caption. Everything is read from the X server, and the window is moved
// with the real pointer on its caption.
#include <QRect>
#include <csignal>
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
    // Starts the program, moves its main window by its caption away from
    // where it opens and ends the program: where its frame and the window
    // were left, and the place the program stored.
    void leaveAway(QRect& LeftFrame, QRect& LeftWindow, QRect& Stored)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        const QRect work = X.WorkArea(), opened = X.Frame(main).Area, window = X.Window(main).Area;
        // A third of the way into the room the work area leaves the window.
        const QPoint to(work.left() + (work.width() - opened.width()) / 3,
                        work.top() + (work.height() - opened.height()) / 3);
        ASSERT_GT((to - opened.topLeft()).manhattanLength(), 40) << "the work area leaves no room to move the window";
        // The manager's title bar above the window, or the skin's caption at
        // its top: pressed a third of the way along it.
        const int above = window.top() - opened.top();
        const QPoint grab(window.left() + window.width() / 3, above > 8 ? opened.top() + above / 2 : window.top() + 10);
        ASSERT_TRUE(DragWindowFrom(X, main, grab, to, 24))
            << "the window stands at " << xview::Describe(X.Frame(main).Area);
        ASSERT_TRUE(standsStill());
        LeftFrame = X.Frame(main).Area;
        LeftWindow = X.Window(main).Area;
        FProgram.End(showLimitMs);
        Stored = FProgram.StoredNormalPlace();
        ASSERT_FALSE(Stored.isEmpty()) << "no place stored";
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
    QRect leftFrame, leftWindow, stored;
    ASSERT_NO_FATAL_FAILURE(leaveAway(leftFrame, leftWindow, stored));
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

// The main window closed by the window manager's close button in the same
// moment the manager places it at a start, before the program has had a
// turn to answer the place (both the manager's placing and the close come
// to the program at once; a busy machine brings them so): the place stored
// for the next start is still the one its user left it at, not a
// manager's misreading of it (fvwm shows the window lower by half its
// title bar at the start). The manager and the program are held still in
// turn, as a loaded machine holds them, to bring the two together.
TEST_F(ProgramPlaceX11, TheMainWindowClosedAsTheManagerPlacesItKeepsItsStoredPlace)
{
    const pid_t manager = qEnvironmentVariableIntValue("VORLANE_TEST_WINDOW_MANAGER_PID");
    ASSERT_GT(manager, 0) << "the harness did not name the window manager's process";
    QRect leftFrame, leftWindow, stored;
    ASSERT_NO_FATAL_FAILURE(leaveAway(leftFrame, leftWindow, stored));
    // Each goes on again however the test ends.
    struct TGoesOn {
        pid_t Pid;
        ~TGoesOn() { ::kill(Pid, SIGCONT); }
    };
    QRect shownAt;
    {
        // The manager held: the program asks to show its window and rests,
        // the window not yet framed or placed.
        ASSERT_EQ(::kill(manager, SIGSTOP), 0);
        const TGoesOn managerGoesOn{manager};
        ASSERT_NE(main = FProgram.StartUnshown(showLimitMs), 0u) << "the main window was never made";
        ASSERT_TRUE(FProgram.Rests(showLimitMs)) << "the program never came to rest";
        // The program held: the manager frames and places the window, and
        // the close is asked after that.
        ASSERT_EQ(::kill(FProgram.Pid(), SIGSTOP), 0);
        const TGoesOn programGoesOn{FProgram.Pid()};
        ASSERT_EQ(::kill(manager, SIGCONT), 0);
        ASSERT_TRUE(standsStill()) << "the window manager never showed the window: framed "
                                   << (X.Frame(main).Id != main) << ", managed " << X.Managed(main);
        shownAt = X.Window(main).Area;
        ASSERT_TRUE(X.AskClose(main));
    }
    EXPECT_TRUE(FProgram.EndsOfItself(showLimitMs)) << "the program did not end cleanly when its window closed";
    EXPECT_EQ(FProgram.StoredNormalPlace(), stored)
        << "stored " << xview::Describe(FProgram.StoredNormalPlace()) << ", first " << xview::Describe(stored)
        << "; the manager had shown the window at " << xview::Describe(shownAt) << ", left at "
        << xview::Describe(leftWindow);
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
