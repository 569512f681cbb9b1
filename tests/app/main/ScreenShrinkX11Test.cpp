// The screen shrinks or turns while the program runs, as a laptop's does
// when it leaves its monitor (RandR on a nested X server whose screen can
// change size; the test's ctest entries start it, with and without a window
// manager): the program's windows that the change left outside move inside
// the new work area at once, and one larger than it shrinks to fit, below
// its minimum size where the area is smaller still, so that its caption
// buttons stay on the screen. The program is started as its users start it, as a
// process of its own, and worked with the real pointer and keys; everything
// is read from the X server. A conversion's preview beside the main window,
// which needs a running conversion, is tried with the main window in the
// test's own process.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/mainU.h"
#include "app/settingsU.h"
#include "engine/preview/PreviewForm.h"
#include "platform/graphics/Graphics.h"
#include "skin/SknData.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/CaptionDrag.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// A move "at once" ends long before this: only a program that never moves
// the window reaches it, however loaded the machine.
constexpr int moveLimitMs = xpointer::HangLimitMs;
// A window manager may keep a window a few pixels from where it was dragged
// (it snaps it to the work area's edge).
constexpr int snap = 24;

// The screen as the X server, the window manager (its work area) and the
// test's toolkit have it, and its changes by RandR.
class ResizableScreen {
public:
    explicit ResizableScreen(const xview::TXServer& X) : FX(X) {}

    // Sets the screen's size (Size) or turns it a quarter (Turned), as the
    // system does when a monitor comes or goes or is turned; true once the X
    // server and the toolkit have it (and the window manager, when there is
    // one, has published its work area for it).
    bool Set(QSize Size, bool Turned = false)
    {
        const QSize shown = Turned ? Size.transposed() : Size;
        if (FTurned == Turned && QGuiApplication::primaryScreen()->geometry().size() == shown)
            return true;
        const QRect before = FX.WorkArea();
        const QString size = QString::number(Size.width()) + QLatin1Char('x') + QString::number(Size.height());
        if (vorlane::test::RunTool(QStringLiteral("xrandr"), {QStringLiteral("-s"), size, QStringLiteral("-o"),
                                                              Turned ? QStringLiteral("left") : QStringLiteral("normal")})
                .ExitCode
            != 0)
            return false;
        FTurned = Turned;
        return xpointer::WaitFor(
            [&] {
                const QScreen* screen = QGuiApplication::primaryScreen();
                const QRect work = FX.WorkArea();
                return screen->geometry().size() == shown && work != before && work.right() < shown.width()
                       && work.bottom() < shown.height() && screen->availableGeometry() == work;
            },
            xpointer::HangLimitMs);
    }

private:
    const xview::TXServer& FX;
    bool FTurned = false;
};

// Where a window's caption is pressed: halfway down the window manager's
// title bar above the window, or in the skin's caption at the window's top;
// a third of the way along, clear of the icon and the buttons.
QPoint captionPoint(const xview::TXServer& X, uint32_t Id)
{
    const QRect frame = X.Frame(Id).Area, window = X.Window(Id).Area;
    const int above = window.top() - frame.top();
    return QPoint(window.left() + window.width() / 3, above > 8 ? frame.top() + above / 2 : window.top() + 12);
}

// The caption buttons the program's skin draws at a window's left and right
// edges (the icon, minimise, maximise or restore, close...), or only those
// of Action (close 0, maximise or restore 1, minimise 2), as places on a
// window of Width with its top left corner at 0,0: the skin lays them out
// from those edges, so a window's place on the X server gives theirs.
QList<QRect> captionButtonPlaces(int Width, int Action = -1)
{
    QList<QRect> places;
    QFile stream(QStringLiteral(":/SkinStream"));
    if (!stream.open(QIODevice::ReadOnly))
        return places;
    TSkinData skin(nullptr);
    skin.SetSkinStream(stream.readAll());
    for (const auto& b : skin.CaptionButtons) {
        if (b->Bitmap->Empty() || (b->Align != 0 && b->Align != 1) || (Action >= 0 && b->Action != Action))
            continue;
        const int w = b->Bitmap->Width() / std::max(1, b->Frame);
        places << QRect(b->Align == 1 ? Width - b->XCoord : b->XCoord, b->YCoord, w, b->Bitmap->Height());
    }
    return places;
}

// The built program, started as its users start it in a home of the test's
// own, on the nested server.
class ScreenShrinkX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            GTEST_SKIP() << "needs xrandr";
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(program.MakeHome());
        FLarge = QGuiApplication::primaryScreen()->geometry().size();
        ASSERT_GE(FLarge.width(), 1280) << "the screen cannot shrink to 1024x768";
    }
    void TearDown() override
    {
        endProgram();
        // The next test starts on the screen's first size.
        if (!FLarge.isEmpty())
            screen.Set(FLarge);
    }

    // Starts the program and waits until its main window shows.
    void startProgram()
    {
        ASSERT_NE(main = program.Start(showLimitMs), 0u) << "the main window never showed";
        // Its place settled: the stored place restored, a window manager's
        // frame around it.
        ASSERT_TRUE(standsStill(main));
    }
    // True once the window's frame stands still (the same at two looks a
    // moment apart): the window manager and the program are done moving it.
    bool standsStill(uint32_t Id)
    {
        QRect last;
        return xpointer::WaitFor(
            [&] {
                const QRect now = X.Frame(Id).Area;
                const bool same = now == last;
                last = now;
                xpointer::WaitFor([] { return false; }, 100);
                return same;
            },
            xpointer::HangLimitMs);
    }
    // True once the program has answered a change of the screen: its
    // minimum for the main window within the work area's width, and the
    // window as Fits has it, standing still there. A screen changed again
    // before that would find the window manager still answering the change
    // before, which a user's screen never asks of it.
    bool answered(const std::function<bool()>& Fits)
    {
        const std::optional<QSize> least = X.MinimumSize(main);
        return least && least->width() <= X.WorkArea().width() && Fits() && standsStill(main) && Fits();
    }
    // The main window's minimum at the X server, for a failure's message.
    std::string leastSize() const
    {
        return "; least size " + xview::Describe(QRect(QPoint(), X.MinimumSize(main).value_or(QSize())));
    }
    void endProgram()
    {
        program.End(showLimitMs);
        main = 0;
    }
    uint32_t window(const QString& Title) const { return program.Window(Title); }
    QRect frame(uint32_t Id) const { return X.Frame(Id).Area; }

    // Drags the window by its caption so that its frame's top left corner
    // comes to To; succeeds once it stands there (or within a snap of it).
    testing::AssertionResult dragTo(uint32_t Id, QPoint To)
    {
        return DragWindowFrom(X, Id, captionPoint(X, Id), To, snap);
    }
    // Drags the main window into a corner of the work area.
    void toCorner(bool Right, bool Bottom)
    {
        const QRect work = X.WorkArea(), f = frame(main);
        const QPoint to(Right ? work.right() + 1 - f.width() : work.left(),
                        Bottom ? work.bottom() + 1 - f.height() : work.top());
        ASSERT_TRUE(dragTo(main, to)) << "the main window stands at " << xview::Describe(frame(main));
    }
    // True once the window's frame lies inside the work area, waiting for it
    // as long as a move at once may take.
    bool comesInside(uint32_t Id)
    {
        return xpointer::WaitFor([&] { return X.WorkArea().contains(frame(Id)); }, moveLimitMs);
    }
    // True once every caption button of the window lies inside the work
    // area, where the window stands on the X server (waiting as long as a
    // move at once may take); says which one does not.
    bool captionButtonsInside(uint32_t Id)
    {
        const QList<QRect> places = captionButtonPlaces(X.Window(Id).Area.width());
        EXPECT_GE(places.size(), 3) << "no minimise, maximise and close in the program's skin";
        QRect off;
        const auto inside = [&] {
            const QRect work = X.WorkArea(), window = X.Window(Id).Area;
            for (const QRect& b : captionButtonPlaces(window.width()))
                if (!work.contains(b.translated(window.topLeft()))) {
                    off = b.translated(window.topLeft());
                    return false;
                }
            return true;
        };
        const bool done = xpointer::WaitFor(inside, moveLimitMs);
        EXPECT_TRUE(done) << "a caption button is off the screen, at " << xview::Describe(off) << "; " << whereIs(Id);
        return done && places.size() >= 3;
    }
    // True when the window's frame fills the work area (within a snap) and
    // lies inside it.
    bool fillsWorkArea(uint32_t Id) const
    {
        const QRect work = X.WorkArea(), f = frame(Id);
        return f.width() >= work.width() - snap && f.height() >= work.height() - snap && work.contains(f);
    }
    // True when the window manager has the window maximised both ways (and
    // always without one).
    bool maximisedForManager(uint32_t Id) const
    {
        const QStringList states = X.States(Id);
        return !X.WindowManagerRunning()
               || (states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
                   && states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")));
    }
    // True when the main window is smaller than Work, the area it filled
    // maximised, and not maximised for the window manager.
    bool restoredFrom(const QRect& Work) const
    {
        const QStringList s = X.States(main);
        const QSize size = frame(main).size();
        return (size.width() < Work.width() - snap || size.height() < Work.height() - snap)
               && !s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
               && !s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    std::string whereIs(uint32_t Id) const
    {
        return "it stands at " + xview::Describe(frame(Id)) + " in a work area of " + xview::Describe(X.WorkArea());
    }

    xview::TXServer X;
    ResizableScreen screen{X};
    TProgramProcess program;
    QSize FLarge;
    uint32_t main = 0;
};

}  // namespace

// With the main window in each corner of a 1280x960 screen, the screen
// shrinks to 1024x768: the window stands inside the new work area at once,
// at its size.
TEST_F(ScreenShrinkX11, TheMainWindowInEachCornerIsInsideTheShrunkScreenAtOnce)
{
    // A start for each corner: a window manager (icewm) may not take a
    // drag of a window the screen's last change moved as a whole.
    for (const bool right : {false, true})
        for (const bool bottom : {false, true}) {
            SCOPED_TRACE(std::string(bottom ? "bottom" : "top") + (right ? " right" : " left") + " corner");
            ASSERT_NO_FATAL_FAILURE(startProgram());
            ASSERT_NO_FATAL_FAILURE(toCorner(right, bottom));
            const QSize size = frame(main).size();
            ASSERT_TRUE(screen.Set(QSize(1024, 768))) << "the screen did not shrink";
            EXPECT_TRUE(comesInside(main)) << whereIs(main);
            EXPECT_EQ(frame(main).size(), size) << "the main window changed size";
            endProgram();
            ASSERT_TRUE(screen.Set(FLarge));
        }
}

// The output options dialog open over the main window when the screen
// shrinks: both stand inside the new work area, the dialog's OK and Cancel
// with it.
TEST_F(ScreenShrinkX11, TheOutputOptionsOpenOverTheMainWindowComeInsideWithIt)
{
    const QString clip = program.Home() + QStringLiteral("/clip.avi");
    const vorlane::test::TToolRun made = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=160x120:r=25:d=1"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), clip},
        QProcess::MergedChannels);
    if (!made.Finished || made.ExitCode != 0)
        GTEST_SKIP() << "needs ffmpeg to make a clip: " << made.Output.toStdString();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(toCorner(true, true));
    // The list's menu: Add Video, its first item; the open dialog: the
    // clip's name typed, then Return. Without a window manager the keys go
    // where the pointer is, so the pointer rests on each window.
    const QRect list = frame(main);
    ASSERT_TRUE(xpointer::MoveTo(list.center()));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return program.Windows(QStringLiteral(".*")).size() > 1; }, showLimitMs))
        << "the list's menu never showed";
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    uint32_t open = 0;
    ASSERT_TRUE(xpointer::WaitFor([&] { return (open = window(QStringLiteral("^Select files"))) != 0; }, showLimitMs))
        << "the open dialog never showed";
    ASSERT_TRUE(xpointer::MoveTo(frame(open).center()));
    ASSERT_TRUE(TProgramProcess::HasKeys(open, showLimitMs)) << "the open dialog never had the keyboard";
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), clip}));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    uint32_t options = 0;
    ASSERT_TRUE(xpointer::WaitFor([&] { return (options = window(QStringLiteral("^Output Options$"))) != 0; }, showLimitMs))
        << "the output options never showed";
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.WorkArea().contains(frame(options)); }))
        << "the dialog opened outside the work area: " << whereIs(options);
    const QSize size = frame(options).size();
    ASSERT_TRUE(screen.Set(QSize(1024, 768))) << "the screen did not shrink";
    EXPECT_TRUE(comesInside(options)) << "the dialog: " << whereIs(options);
    EXPECT_EQ(frame(options).size(), size) << "the dialog changed size";
    EXPECT_TRUE(comesInside(main)) << "the main window: " << whereIs(main);
}

// The main window maximised when the screen shrinks fills the new work
// area, and restored after it comes back inside that area.
TEST_F(ScreenShrinkX11, AMaximisedWindowRestoredAfterTheShrinkComesBackInside)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(toCorner(true, true));
    const QSize normal = frame(main).size();
    const auto fills = [&] { return fillsWorkArea(main); };
    // The caption double-clicked maximises the window, and again restores it.
    ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
    ASSERT_TRUE(xpointer::WaitFor(fills)) << "not maximised: " << whereIs(main);
    ASSERT_TRUE(screen.Set(QSize(1024, 768))) << "the screen did not shrink";
    EXPECT_TRUE(xpointer::WaitFor(fills, moveLimitMs)) << "maximised, " << whereIs(main);
    ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
    ASSERT_TRUE(xpointer::WaitFor([&] { return frame(main).size() == normal; }))
        << "not restored: " << whereIs(main);
    EXPECT_TRUE(comesInside(main)) << "restored, " << whereIs(main);
}

// The screen turned a quarter (1280x960 becomes 960x1280) with the main
// window in its top right corner: the window comes inside at its size.
TEST_F(ScreenShrinkX11, TheMainWindowComesInsideTheTurnedScreen)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(toCorner(true, false));
    const QSize size = frame(main).size();
    ASSERT_TRUE(screen.Set(FLarge, true)) << "the screen did not turn";
    EXPECT_TRUE(comesInside(main)) << whereIs(main);
    EXPECT_EQ(frame(main).size(), size) << "the main window changed size";
    ASSERT_TRUE(screen.Set(FLarge));
}

// A screen narrower than the main window's minimum width (800x600): the
// window goes below its minimum to the work area's size, its whole frame
// inside, the caption buttons at its top right with it; the screen back at
// its first size gives the window its minimum again.
TEST_F(ScreenShrinkX11, AWindowLargerThanTheShrunkScreenGoesBelowItsMinimumWithItsCaptionButtonsInside)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(toCorner(true, true));
    const int width = X.Window(main).Area.width();
    ASSERT_GT(width, 800);
    ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
    EXPECT_TRUE(captionButtonsInside(main));
    EXPECT_TRUE(comesInside(main)) << whereIs(main);
    ASSERT_TRUE(screen.Set(FLarge)) << "the screen did not grow";
    EXPECT_TRUE(xpointer::WaitFor([&] { return X.Window(main).Area.width() == width; }, moveLimitMs))
        << "the window did not get its minimum width back: " << whereIs(main);
    EXPECT_TRUE(comesInside(main)) << whereIs(main);
}

// The main window at the size it opens at (wider and taller than a screen
// of 800x600 has room for) shrinks to fit that screen and has its size back
// once the screen grows again; likewise when the screen turns to a width
// below the window's and back. Ended while the screen is small, the program
// stores that size for the next start, not the one the screen held it at.
TEST_F(ScreenShrinkX11, TheMainWindowHasItsSizeBackWhenTheScreenHasRoomAgainAndStoresIt)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QSize own = X.Window(main).Area.size();
    ASSERT_GT(own.width(), 800);
    const auto size = [&] { return X.Window(main).Area.size(); };
    // Fitted, and the program has answered the change.
    const auto fitted = [&] {
        return answered([&] { return size() != own && X.WorkArea().contains(frame(main)); });
    };
    const auto back = [&] { return size() == own && X.WorkArea().contains(frame(main)); };
    const std::pair<QSize, bool> small[] = {{QSize(800, 600), false}, {QSize(1024, 768), true}};
    const std::pair<QSize, bool> roomy[] = {{FLarge, false}, {QSize(1024, 768), false}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "shrunk and grown" : "turned and turned back");
        ASSERT_TRUE(screen.Set(small[i].first, small[i].second)) << "the screen did not change";
        ASSERT_TRUE(xpointer::WaitFor(fitted, moveLimitMs)) << "not fitted: " << whereIs(main);
        ASSERT_TRUE(screen.Set(roomy[i].first, roomy[i].second)) << "the screen did not change back";
        EXPECT_TRUE(xpointer::WaitFor(back, moveLimitMs))
            << "the window is not " << own.width() << "x" << own.height() << " again: " << whereIs(main);
    }
    ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
    ASSERT_TRUE(xpointer::WaitFor(fitted, moveLimitMs)) << "not fitted: " << whereIs(main);
    endProgram();
    const QRect stored = program.StoredNormalPlace();
    EXPECT_EQ(stored.size(), own) << "stored " << xview::Describe(stored);
}

// The main window the user left in the middle of the screen comes back
// there, at its size, after the screen went to 800x600 and back, and after
// a second round.
TEST_F(ScreenShrinkX11, TheMainWindowHasItsPlaceBackWhenTheScreenHasRoomAgain)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QRect work = X.WorkArea();
    ASSERT_TRUE(dragTo(main, QPoint(work.left() + 200, work.top() + 150)))
        << "the main window stands at " << xview::Describe(frame(main));
    ASSERT_TRUE(standsStill(main));
    const QRect own = frame(main);
    const auto fitted = [&] { return answered([&] { return frame(main) != own && X.WorkArea().contains(frame(main)); }); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
        ASSERT_TRUE(xpointer::WaitFor(fitted, moveLimitMs)) << "not fitted: " << whereIs(main);
        ASSERT_TRUE(screen.Set(FLarge)) << "the screen did not grow again";
        EXPECT_TRUE(xpointer::WaitFor([&] { return frame(main) == own && standsStill(main) && frame(main) == own; },
                                      moveLimitMs))
            << "not back at " << xview::Describe(own) << ": " << whereIs(main);
    }
}

// The main window maximised when the screen shrinks to 1024x768 and then to
// 800x600 (narrower than its minimum width) fills the work area, its caption
// buttons on the screen; the screen back at its first size, it is still
// maximised, as the window manager has it and as the program does: a double
// click on the caption restores it.
TEST_F(ScreenShrinkX11, AWindowMaximisedBeforeTheScreenShrankFitsAndIsStillMaximisedWhenItGrows)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const QRect normal = X.Window(main).Area;
    const auto fills = [&] { return fillsWorkArea(main); };
    const auto maximisedForTheManager = [&] { return maximisedForManager(main); };
    const auto states = [&] { return "; states " + X.States(main).join(u' ').toStdString(); };
    const auto button = [&] {
        const QList<QRect> places = captionButtonPlaces(X.Window(main).Area.width(), 1);
        return places.isEmpty() ? QPoint() : places.first().center() + X.Window(main).Area.topLeft();
    };
    ASSERT_FALSE(button().isNull()) << "no maximise button in the program's skin";
    ASSERT_TRUE(xpointer::MoveTo(button()) && xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return fills() && maximisedForTheManager(); }))
        << "not maximised: " << whereIs(main) << states();
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
        SCOPED_TRACE("on " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ASSERT_TRUE(screen.Set(size)) << "the screen did not shrink";
        // The screen stays at each size until the program has answered it,
        // the window maximised there.
        EXPECT_TRUE(xpointer::WaitFor([&] { return answered([&] { return fills() && maximisedForTheManager(); }); },
                                      moveLimitMs))
            << "maximised, " << whereIs(main) << states() << leastSize();
        EXPECT_TRUE(captionButtonsInside(main));
    }
    ASSERT_TRUE(screen.Set(FLarge)) << "the screen did not grow";
    EXPECT_TRUE(xpointer::WaitFor([&] { return fills() && maximisedForTheManager(); }, moveLimitMs))
        << "not maximised after the screen grew: " << whereIs(main) << states();
    // The caption double-clicked (where the window stood before it grew):
    // the program restores the window it counts maximised.
    ASSERT_TRUE(standsStill(main)) << whereIs(main);
    ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
    EXPECT_TRUE(xpointer::WaitFor(
        [&] {
            const QStringList s = X.States(main);
            return X.Window(main).Area.size() == normal.size() && !s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT"))
                   && !s.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
        }))
        << "the double click did not restore: " << whereIs(main) << states();
}

// The main window maximised by a double click on its caption, the screen
// shrinks to 800x600 (below the window's minimum size) and grows back: the
// first restore, by a double click on the caption, by the restore button or
// by the window manager (as its menu or a task bar asks it), brings the
// window back to its normal size and holds, normal for the window manager
// and for the program (which stores the normal state for the next start).
TEST_F(ScreenShrinkX11, AfterTheScreenShrankBelowTheMinimumAndGrewTheFirstRestoreOfTheMaximisedWindowHolds)
{
    enum TWay { byDoubleClick, byButton, byManager };
    const auto states = [&] { return "; states " + X.States(main).join(u' ').toStdString(); };
    for (const TWay way : {byDoubleClick, byButton, byManager}) {
        SCOPED_TRACE(way == byDoubleClick ? "by a double click on the caption"
                     : way == byButton    ? "by the restore button"
                                          : "by the window manager");
        if (way == byManager && !X.WindowManagerRunning())
            continue;
        ASSERT_NO_FATAL_FAILURE(startProgram());
        const auto fills = [&] { return fillsWorkArea(main) && maximisedForManager(main); };
        ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
        ASSERT_TRUE(xpointer::WaitFor(fills)) << "not maximised: " << whereIs(main) << states();
        ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
        // The screen stays small until the program has answered it (its
        // minimum comes down to the smaller area) and the window is still
        // there, maximised: a manager may fit the window before the
        // program hears of the change, and a screen that grew back at once
        // would find the manager still answering the smaller one.
        ASSERT_TRUE(xpointer::WaitFor([&] { return answered(fills); }, moveLimitMs))
            << "maximised, " << whereIs(main) << states() << leastSize();
        ASSERT_TRUE(screen.Set(FLarge)) << "the screen did not grow";
        ASSERT_TRUE(xpointer::WaitFor(fills, moveLimitMs))
            << "not maximised after the screen grew: " << whereIs(main) << states();
        ASSERT_TRUE(standsStill(main)) << whereIs(main);
        const QRect work = X.WorkArea();
        switch (way) {
        case byDoubleClick: ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick()); break;
        case byButton: {
            const QList<QRect> places = captionButtonPlaces(X.Window(main).Area.width(), 1);
            ASSERT_FALSE(places.isEmpty()) << "no restore button in the program's skin";
            ASSERT_TRUE(xpointer::MoveTo(places.first().center() + X.Window(main).Area.topLeft()) && xpointer::Click());
            break;
        }
        case byManager: ASSERT_TRUE(X.AskMaximized(main, false)); break;
        }
        // Restored, then the manager and the program are done with it.
        const auto restored = [&] { return restoredFrom(work); };
        EXPECT_TRUE(xpointer::WaitFor(restored)) << "the first restore did not restore: " << whereIs(main) << states();
        EXPECT_TRUE(standsStill(main)) << whereIs(main);
        EXPECT_FALSE(xpointer::WaitFor([&] { return !restored(); }, 1000))
            << "the restore was undone: " << whereIs(main) << states();
        endProgram();
        EXPECT_EQ(program.StoredShowCommand(), 1) << "the program did not count the window restored";
        ASSERT_TRUE(screen.Set(FLarge));
    }
}

// The main window maximised, the screen shrinks to 800x600 (below its
// minimum) and grows again while the window manager is busy, as on a loaded
// machine: the larger work area is published (by the test, as the manager
// publishes it) a while before the manager fits the window to it, so the
// program's settle step finds the window at the smaller size and asks the
// maximised area itself. Once the manager goes on, the window fills the
// area, maximised; then the manager's restore (its menu or a task bar asks
// it) brings the window back to its normal size and holds. Under fluxbox,
// whose restore came back maximised so on a loaded machine; openbox, held
// still so while the machine is loaded besides, now and then restores the
// window at the area's size, which this does not yet cover.
TEST_F(ScreenShrinkX11, ARestoreByTheManagerHoldsAfterTheManagerWasSlowToFitTheWindowToTheGrownScreen)
{
    const pid_t manager = qEnvironmentVariableIntValue("VORLANE_TEST_WINDOW_MANAGER_PID");
    if (!X.WindowManagerRunning() || X.WindowManagerName() != QLatin1String("Fluxbox"))
        return;
    ASSERT_GT(manager, 0) << "the harness did not name the window manager's process";
    // The manager's work area on the large screen, as it publishes it.
    const vorlane::test::TToolRun published =
        vorlane::test::RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QString largeArea =
        QString::fromLatin1(published.Output).section(QLatin1Char('='), 1).simplified().remove(u' ');
    ASSERT_TRUE(published.ExitCode == 0 && !largeArea.isEmpty()) << published.Output.toStdString();
    program.SetLoggingRules(QStringLiteral("vorlane.window.settle.debug=true"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto fills = [&] { return fillsWorkArea(main) && maximisedForManager(main); };
    ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
    ASSERT_TRUE(xpointer::WaitFor(fills)) << "not maximised: " << whereIs(main);
    ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
    ASSERT_TRUE(xpointer::WaitFor([&] { return answered(fills); }, moveLimitMs)) << whereIs(main) << leastSize();
    const QByteArray asked("the maximised area asked");
    const qsizetype askedBefore = program.Errors().count(asked);
    {
        // The manager goes on again however the test ends.
        struct TGoesOn {
            pid_t Pid;
            ~TGoesOn() { ::kill(Pid, SIGCONT); }
        };
        ASSERT_EQ(::kill(manager, SIGSTOP), 0);
        const TGoesOn goesOn{manager};
        const QString size = QString::number(FLarge.width()) + QLatin1Char('x') + QString::number(FLarge.height());
        ASSERT_EQ(vorlane::test::RunTool(QStringLiteral("xrandr"), {QStringLiteral("-s"), size}).ExitCode, 0);
        ASSERT_TRUE(xpointer::WaitFor([&] { return QGuiApplication::primaryScreen()->geometry().size() == FLarge; },
                                      xpointer::HangLimitMs))
            << "the screen did not grow";
        const QStringList publish{QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
                                  QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
                                  largeArea};
        ASSERT_EQ(vorlane::test::RunTool(QStringLiteral("xprop"), publish).ExitCode, 0);
        ASSERT_TRUE(
            xpointer::WaitFor([&] { return program.Errors().count(asked) > askedBefore; }, xpointer::HangLimitMs))
            << "the settle step never asked the maximised area; the program said: " << program.Errors().toStdString();
    }
    ASSERT_TRUE(xpointer::WaitFor([&] { return fills() && standsStill(main); }, moveLimitMs))
        << "not maximised after the screen grew: " << whereIs(main) << "; states "
        << X.States(main).join(u' ').toStdString();
    const QRect work = X.WorkArea();
    ASSERT_TRUE(X.AskMaximized(main, false));
    const auto restored = [&] { return restoredFrom(work); };
    EXPECT_TRUE(xpointer::WaitFor(restored)) << "the restore did not restore: " << whereIs(main);
    // The manager and the program done with it: restored still.
    EXPECT_TRUE(program.Rests(showLimitMs) && standsStill(main));
    EXPECT_TRUE(restored()) << "the restore was undone: " << whereIs(main) << "; states "
                            << X.States(main).join(u' ').toStdString();
}

// The main window maximised, the screen shrinks to 800x600 (narrower than
// the window's minimum width) while the program is busy and does not
// answer, so that the window manager fits the window before the program
// hears of the smaller screen: once the program answers again, the window
// fills the new work area and is still maximised for the manager.
TEST_F(ScreenShrinkX11, AMaximisedWindowFitsAScreenThatShrankWhileTheProgramWasBusy)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto fills = [&] { return fillsWorkArea(main); };
    const auto maximisedForTheManager = [&] { return maximisedForManager(main); };
    ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
    ASSERT_TRUE(xpointer::WaitFor([&] { return fills() && maximisedForTheManager(); }))
        << "not maximised: " << whereIs(main);
    ASSERT_TRUE(standsStill(main)) << whereIs(main);
    const QRect before = frame(main);
    const pid_t pid = program.Pid();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const bool shrunk = screen.Set(QSize(800, 600));
    // The window manager fits the maximised window to the smaller work area
    // while the program is busy, before the program hears of the change:
    // the case this test is about. Without a manager nothing moves the
    // window until the program answers; xfwm4 resizes the window only once
    // the program answers again, so that there the program meets the
    // smaller screen first.
    const bool fitsWhileBusy = X.WindowManagerRunning() && X.WindowManagerName() != QLatin1String("Xfwm4");
    const bool fitted = shrunk && fitsWhileBusy
                        && xpointer::WaitFor([&] { return frame(main) != before && standsStill(main); }, moveLimitMs);
    const QRect byTheManager = frame(main);
    ::kill(pid, SIGCONT);
    ASSERT_TRUE(shrunk) << "the screen did not shrink";
    ASSERT_EQ(fitted, fitsWhileBusy) << "the window manager left the window where it was while the program was busy, "
                                     << whereIs(main);
    EXPECT_TRUE(xpointer::WaitFor([&] { return fills() && maximisedForTheManager() && standsStill(main); }, moveLimitMs))
        << "not maximised on the small screen: " << whereIs(main) << "; the manager had put it at "
        << xview::Describe(byTheManager) << "; states " << X.States(main).join(u' ').toStdString();
}

// The main window maximised, the screen shrinks to 800x600 (narrower than
// the window's minimum) while the window manager is busy, as on a loaded
// machine, so that the program meets the window as it stood: its settle
// step waits for the manager's word on the window before it asks for the
// new area itself. Once the manager goes on, the step runs within its
// bound (the program says so once its messages are on) and the window
// fills the new work area, still maximised. Most managers never answer the
// question the step asks of a window already mapped: a step that waited
// for that answer alone never ran under them. Without a manager the
// program fits the window itself (the tests above).
TEST_F(ScreenShrinkX11, TheSettleStepAfterAScreenChangeWhileTheWindowManagerWasBusyRuns)
{
    const pid_t manager = qEnvironmentVariableIntValue("VORLANE_TEST_WINDOW_MANAGER_PID");
    if (!X.WindowManagerRunning())
        return;
    ASSERT_GT(manager, 0) << "the harness did not name the window manager's process";
    program.SetLoggingRules(QStringLiteral("vorlane.window.settle.debug=true"));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const auto fills = [&] { return fillsWorkArea(main) && maximisedForManager(main); };
    ASSERT_TRUE(xpointer::MoveTo(captionPoint(X, main)) && xpointer::DoubleClick());
    ASSERT_TRUE(xpointer::WaitFor(fills)) << "not maximised: " << whereIs(main);
    ASSERT_TRUE(standsStill(main)) << whereIs(main);
    const QByteArray asked("settle step asked"), settled("settled after a screen change");
    const qsizetype askedBefore = program.Errors().count(asked), settledBefore = program.Errors().count(settled);
    {
        // The manager goes on again however the test ends.
        struct TGoesOn {
            pid_t Pid;
            ~TGoesOn() { ::kill(Pid, SIGCONT); }
        };
        ASSERT_EQ(::kill(manager, SIGSTOP), 0);
        const TGoesOn goesOn{manager};
        // The busy manager publishes no new work area: the toolkit's screen
        // is what changes.
        ASSERT_EQ(vorlane::test::RunTool(QStringLiteral("xrandr"), {QStringLiteral("-s"), QStringLiteral("800x600")})
                      .ExitCode,
                  0);
        ASSERT_TRUE(xpointer::WaitFor(
            [] { return QGuiApplication::primaryScreen()->geometry().size() == QSize(800, 600); },
            xpointer::HangLimitMs))
            << "the screen did not shrink";
        ASSERT_TRUE(xpointer::WaitFor([&] { return program.Errors().count(asked) > askedBefore; }, xpointer::HangLimitMs))
            << "the program never waited to settle the window; it said: " << program.Errors().toStdString();
    }
    EXPECT_TRUE(xpointer::WaitFor([&] { return program.Errors().count(settled) > settledBefore; }, xpointer::HangLimitMs))
        << "the settle step never ran; the program said: " << program.Errors().toStdString();
    EXPECT_TRUE(xpointer::WaitFor([&] { return fills() && standsStill(main); }, moveLimitMs))
        << "not maximised on the small screen: " << whereIs(main) << "; states "
        << X.States(main).join(u' ').toStdString();
}

// After the screen shrank to 1024x768 and grew again, or turned and turned
// back, three times over, the main window's caption dragged with the
// pointer moves the window by as much as the pointer went, each time. A window manager
// (icewm) puts the window at the screen's corner at every change without
// telling the program, each time at the same corner as the time before:
// the program has to see that the toolkit's place is wrong again, or the
// press lands where the toolkit has the window and the drags move nothing.
TEST_F(ScreenShrinkX11, AfterEachOfThreeScreenChangesAndChangesBackEveryCaptionDragMovesTheMainWindow)
{
    for (const bool turned : {true, false}) {
        SCOPED_TRACE(turned ? "turned and back" : "shrunk to 1024x768 and grown");
        ASSERT_NO_FATAL_FAILURE(startProgram());
        // Away from the work area's corner, where a change puts the window.
        ASSERT_TRUE(dragTo(main, X.WorkArea().topLeft() + QPoint(200, 120))) << whereIs(main);
        for (int change = 1; change <= 3; ++change) {
            SCOPED_TRACE("change " + std::to_string(change));
            ASSERT_TRUE(screen.Set(turned ? FLarge : QSize(1024, 768), turned)) << "the screen did not change";
            ASSERT_TRUE(comesInside(main)) << whereIs(main);
            ASSERT_TRUE(screen.Set(FLarge)) << "the screen did not change back";
            ASSERT_TRUE(comesInside(main)) << whereIs(main);
            // Where the window manager puts it after the change (icewm: the
            // screen's corner).
            ASSERT_TRUE(standsStill(main)) << whereIs(main);
            // Inside the work area and clear of its edges, where no manager
            // snaps the window: two drags, each from where the last left it.
            for (const QPoint spot : {QPoint(90, 70), QPoint(260, 150)}) {
                const QPoint from = frame(main).topLeft(), to = X.WorkArea().topLeft() + spot;
                EXPECT_TRUE(dragTo(main, to)) << "dragged by " << (to - from).x() << "," << (to - from).y() << " from "
                                              << from.x() << "," << from.y() << ", " << whereIs(main);
            }
        }
        endProgram();
    }
}

// Started on a screen narrower than the main window's minimum width
// (800x600), the program opens its main window inside the work area, every
// caption button on the screen.
TEST_F(ScreenShrinkX11, StartedOnAScreenNarrowerThanItsMinimumTheMainWindowShowsEveryCaptionButton)
{
    ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_TRUE(captionButtonsInside(main));
    EXPECT_TRUE(comesInside(main)) << whereIs(main);
}

namespace {

// The main window and a conversion's preview in the test's own process.
class ScreenShrinkPreviewX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            GTEST_SKIP() << "needs xrandr";
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(FHome.Enter());
        QDir().mkpath(FHome.path() + QStringLiteral("/Documents"));
        InstallPreviewForm([] {
            const auto* main = dynamic_cast<const TfrmMain*>(Application->MainForm());
            return main != nullptr ? main->PreviewKeepClear() : std::vector<TKeepClear>();
        });
        FLarge = QGuiApplication::primaryScreen()->geometry().size();
    }
    void TearDown() override
    {
        preview.reset();
        FHome.EndProgram();
        InstallPreviewForm();
        if (!FLarge.isEmpty())
            screen.Set(FLarge);
    }

    static uint32_t windowId(TCustomForm* Form) { return uint32_t(Form->Widget()->winId()); }

    // A preview made and shown with a picture, as a conversion shows one.
    TPreviewForm* showPreview()
    {
        preview = PreviewWindowFactory()([] {});
        auto* form = dynamic_cast<TPreviewForm*>(preview.get());
        if (form != nullptr) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(qRgb(40, 160, 90));
            preview->PaintFrame(picture, 1, 40000);
        }
        return form;
    }

    xview::TXServer X;
    ResizableScreen screen{X};
    TAnsweringDialogs dialogs;
    TProgramHome FHome;
    QSize FLarge;
    std::unique_ptr<IPreviewWindow> preview;
};

}  // namespace

// With the main window in each corner of a 1280x960 screen and a preview
// beside it, the screen shrinks to 1024x768: both windows stand inside the
// new work area at once, the main window at its size.
TEST_F(ScreenShrinkPreviewX11, EveryWindowInEachCornerIsInsideTheShrunkScreenAtOnce)
{
    ASSERT_GE(FLarge.width(), 1280) << "the screen cannot shrink to 1024x768";
    for (const bool right : {false, true})
        for (const bool bottom : {false, true}) {
            SCOPED_TRACE(std::string(bottom ? "bottom" : "top") + (right ? " right" : " left") + " corner");
            TfrmMain* main = FHome.StartProgram(&dialogs);
            const uint32_t id = windowId(main);
            ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(id).Viewable; })) << "the main window is not mapped";
            const QRect work = X.WorkArea(), frame = X.Frame(id).Area;
            const QPoint to(right ? work.right() + 1 - frame.width() : work.left(),
                            bottom ? work.bottom() + 1 - frame.height() : work.top());
            ASSERT_TRUE(DragByCaption(X, main, to)) << "the main window stands at " << xview::Describe(X.Frame(id).Area);
            auto* form = showPreview();
            ASSERT_NE(form, nullptr);
            // Where its placing put it, with the window manager's frame known.
            ASSERT_TRUE(xpointer::WaitPlaced(form->Widget())) << "the preview is not shown where it was placed";
            const auto frames = [&] {
                return QList<QRect>{X.Frame(id).Area, X.Frame(windowId(form)).Area};
            };
            const QList<QRect> before = frames();
            ASSERT_TRUE(screen.Set(QSize(1024, 768))) << "the screen did not shrink";
            const auto inside = [&] {
                const QRect now = X.WorkArea();
                for (const QRect& f : frames())
                    if (!now.contains(f))
                        return false;
                return true;
            };
            // Until the window manager has fitted its windows to the new
            // screen too (icewm moves them after the program's own move,
            // without telling it) and the program has followed: the X
            // server shows both windows where the program has them.
            const auto followed = [&] {
                for (TCustomForm* f : {static_cast<TCustomForm*>(main), static_cast<TCustomForm*>(form)})
                    if (X.Window(windowId(f)).Area != f->Widget()->geometry())
                        return false;
                return true;
            };
            xpointer::WaitFor([&] { return inside() && followed(); });
            const QList<QRect> after = frames();
            const QRect shrunk = X.WorkArea();
            for (qsizetype i = 0; i < after.size(); ++i) {
                const std::string what = i == 0 ? "the main window" : "the preview";
                EXPECT_TRUE(shrunk.contains(after[i]))
                    << what << " stands at " << xview::Describe(after[i]) << " in a work area of " << xview::Describe(shrunk);
            }
            // The main window fits as it is; the preview is placed again by
            // its own rule, at the size that rule gives on the smaller screen.
            EXPECT_EQ(after[0].size(), before[0].size()) << "the main window changed size";
            preview.reset();
            FHome.EndProgram();
            ASSERT_TRUE(screen.Set(FLarge));
        }
}

// On a screen narrower than the main window's minimum (800x600, no panel)
// the main window is fitted to the work area, which is the whole screen:
// a conversion's preview opening over it stays above it, where the user
// sees it. A window manager (openbox) takes an undecorated window that
// covers its monitor exactly for a full-screen one and stacks it above the
// stay-on-top previews.
TEST_F(ScreenShrinkPreviewX11, OnAScreenNarrowerThanTheMainWindowsMinimumAPreviewShowsAboveIt)
{
    ASSERT_GE(FLarge.width(), 1280) << "the screen cannot shrink";
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "started on the small screen" : "the screen shrank under the program");
        if (before) {
            ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
        }
        TfrmMain* main = FHome.StartProgram(&dialogs);
        const uint32_t id = windowId(main);
        ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(id).Viewable; })) << "the main window is not mapped";
        if (!before) {
            ASSERT_TRUE(screen.Set(QSize(800, 600))) << "the screen did not shrink";
        }
        ASSERT_TRUE(xpointer::WaitFor([&] { return X.WorkArea().contains(X.Frame(id).Area); }))
            << "the main window stands at " << xview::Describe(X.Frame(id).Area);
        EXPECT_TRUE(xpointer::Drain());
        auto* form = showPreview();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(xpointer::WaitPlaced(form->Widget())) << "the preview is not shown where it was placed";
        const uint32_t shown = windowId(form);
        const auto above = [&] {
            return X.Above(shown, id) && X.TopmostAt(X.Window(shown).Area.center()) == X.Frame(shown).Id;
        };
        // Above it once the manager is done with both, and for a while after.
        EXPECT_TRUE(xpointer::WaitFor(above)) << "the preview is beneath the main window, which stands at "
                                              << xview::Describe(X.Frame(id).Area) << "; states "
                                              << X.States(id).join(u' ').toStdString();
        EXPECT_FALSE(xpointer::WaitFor([&] { return !above(); }, 1000)) << "the preview went beneath the main window";
        preview.reset();
        FHome.EndProgram();
        ASSERT_TRUE(screen.Set(FLarge));
    }
}

namespace {
// The main window and a modal dialog of it, in the test's own process.
class ScreenShrinkDialogX11 : public ScreenShrinkPreviewX11 {};
}  // namespace

// Settings open over the main window, the screen shrinks to 800x600 (below
// the main window's minimum width) and grows back: the dialog, modal and
// holding the keys all along, stays above the main window and shows where
// its middle and its OK lie, so the user sees what takes the clicks.
TEST_F(ScreenShrinkDialogX11, AnOpenSettingsDialogStaysAboveTheMainWindowWhenTheScreenChanges)
{
    ASSERT_GE(FLarge.width(), 1280) << "the screen cannot shrink";
    TfrmMain* main = FHome.StartProgram(&dialogs);
    const uint32_t id = windowId(main);
    ASSERT_TRUE(xpointer::WaitFor([&] { return X.Window(id).Viewable; })) << "the main window is not mapped";
    EXPECT_TRUE(xpointer::Drain());
    bool checked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TfrmSettings* settings = nullptr;
        for (int i = 0; i < Screen->FormCount() && settings == nullptr; ++i)
            if (auto* f = dynamic_cast<TfrmSettings*>(Screen->Forms(i)); f != nullptr && f->Modal())
                settings = f;
        if (checked || settings == nullptr || !X.Window(windowId(settings)).Viewable)
            return;
        checked = true;
        watch.stop();
        const uint32_t dialog = windowId(settings);
        // Where the user looks for the dialog: its middle and its OK.
        const auto points = [&] {
            const QRect w = X.Window(dialog).Area;
            const TPoint ok = settings->bOk->ClientToScreen(TPoint{settings->bOk->Width() / 2, settings->bOk->Height() / 2});
            return QList<QPoint>{w.center(), w.topLeft() + QPoint(ok.X, ok.Y) - settings->Widget()->mapToGlobal(QPoint(0, 0))};
        };
        const auto above = [&] {
            const uint32_t frame = X.Frame(dialog).Id;
            if (!X.Above(dialog, id))
                return false;
            for (const QPoint& p : points())
                if (X.TopmostAt(p) != frame)
                    return false;
            return true;
        };
        ASSERT_TRUE(xpointer::WaitFor(above)) << "the dialog opened beneath the main window";
        const std::pair<QSize, std::string> changes[] = {{QSize(800, 600), "shrunk"}, {FLarge, "grown back"}};
        for (const auto& [size, what] : changes) {
            SCOPED_TRACE("the screen " + what);
            ASSERT_TRUE(screen.Set(size)) << "the screen did not change";
            // The program and the window manager done with the change: both
            // windows inside the work area, where the program has them.
            xpointer::WaitFor([&] {
                const QRect work = X.WorkArea();
                return work.contains(X.Frame(dialog).Area.topLeft()) && work.contains(X.Frame(id).Area.topLeft())
                       && X.Window(id).Area == main->Widget()->geometry()
                       && X.Window(dialog).Area == settings->Widget()->geometry();
            });
            EXPECT_TRUE(xpointer::Drain());
            // What covers the dialog's middle: the main window, or another
            // window (a desktop's own message box).
            const auto covered = [&] {
                const uint32_t top = X.TopmostAt(X.Window(dialog).Area.center());
                return std::string(top == X.Frame(id).Id ? "the main window" : "another window, " + xview::Describe(X.Window(top).Area))
                       + " stands over its middle, and it is stacked " + (X.Above(dialog, id) ? "above" : "below")
                       + " the main window";
            };
            EXPECT_TRUE(above()) << "the dialog is covered: " << covered();
            EXPECT_FALSE(xpointer::WaitFor([&] { return !above(); }, 1000)) << "the dialog went beneath: " << covered();
            EXPECT_TRUE(settings->Modal());
        }
        settings->SetModalResult(mrCancel);
    });
    watch.start(10);
    main->Settings1->Click();
    EXPECT_TRUE(checked) << "the settings never showed";
}
