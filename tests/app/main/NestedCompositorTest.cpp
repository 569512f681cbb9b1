// The program in the Wayland session of a desktop's own compositor (kwin,
// mutter, GNOME Shell or weston; the entry runs it on its X11 backend inside
// Xvfb, see with-nested-compositor.sh), run natively by the toolkit's
// Wayland platform as those desktops run it. The real pointer and keys reach it
// through the compositor's window on the X server, and the windows are
// found on that window's pixels: a Wayland client cannot tell where its
// windows stand, and these compositors have no tool that tells it either.
// The skin's caption moves its window (the main window, the output
// options) with the grabbed spot under the pointer, maximises and restores
// it on the screen, a menu drops down under its button, nothing ends the
// program, its frame shows no colour of the skin's transparent key, and a
// conversion runs.
#include <QFile>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "tests/app/main/ProgramProcess.h"
#include "tests/app/main/WaylandRun.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// How far a window may stand from where the pointer's drag should have
// taken it: none, as the grabbed spot stays under the pointer, but for a
// pixel of rounding.
constexpr int dragSlack = 1;

// The colour the skin's pictures mark their transparent parts with.
constexpr QRgb keyColour = qRgb(255, 0, 255);

std::string describe(const QPoint& P)
{
    return std::to_string(P.x()) + "," + std::to_string(P.y());
}

// Where Patch stands in Image, its top left corner within Within (the
// first found, row by row); none where it stands nowhere there.
std::optional<QPoint> find(const QImage& Image, const QImage& Patch, const QRect& Within)
{
    if (Image.isNull() || Patch.isNull())
        return std::nullopt;
    const QRect corners = Within & QRect(0, 0, Image.width() - Patch.width() + 1, Image.height() - Patch.height() + 1);
    for (int y = corners.top(); y <= corners.bottom(); ++y)
        for (int x = corners.left(); x <= corners.right(); ++x) {
            bool same = true;
            for (int j = 0; j < Patch.height() && same; ++j) {
                const auto* row = reinterpret_cast<const QRgb*>(Image.constScanLine(y + j)) + x;
                const auto* want = reinterpret_cast<const QRgb*>(Patch.constScanLine(j));
                for (int i = 0; i < Patch.width() && same; ++i)
                    same = (row[i] & 0xFFFFFF) == (want[i] & 0xFFFFFF);
            }
            if (same)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// The area where two pictures of the output differ: by more than the few
// levels mutter's background gradient changes by once a window shows.
QRect changed(const QImage& A, const QImage& B)
{
    QRect area;
    if (A.size() != B.size())
        return area;
    const auto apart = [](QRgb P, QRgb Q) {
        return std::max({std::abs(qRed(P) - qRed(Q)), std::abs(qGreen(P) - qGreen(Q)), std::abs(qBlue(P) - qBlue(Q))})
               > 16;
    };
    for (int y = 0; y < A.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(A.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(B.constScanLine(y));
        for (int x = 0; x < A.width(); ++x)
            if (apart(a[x], b[x]))
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

// How many pixels of the frame of the window at Area in Image (its
// caption, the strip of its caption's height at its top, and its other
// edges) are of the skin's key colour. Inside, a picture may hold it.
int keyPixels(const QImage& Image, const QRect& Area)
{
    constexpr int caption = 30, edge = 4;
    const QRect strips[] = {QRect(Area.left(), Area.top(), Area.width(), caption),
                            QRect(Area.left(), Area.top(), edge, Area.height()),
                            QRect(Area.right() + 1 - edge, Area.top(), edge, Area.height()),
                            QRect(Area.left(), Area.bottom() + 1 - edge, Area.width(), edge)};
    int n = 0;
    for (const QRect& strip : strips) {
        const QRect r = strip & Image.rect();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (Image.pixel(x, y) & 0xFFFFFF) == (keyColour & 0xFFFFFF) ? 1 : 0;
    }
    return n;
}

class NestedCompositor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VORLANE_TEST_COMPOSITOR") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no Wayland compositor of the test's own";
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(program.MakeHome());
        // The compositor's output: the largest window on the X server.
        ASSERT_TRUE(xpointer::WaitFor([&] {
            for (const uint32_t id : x.Stacking())
                if (const xview::TWindow w = x.Window(id);
                    w.Viewable && w.Area.width() * w.Area.height() > output.Area.width() * output.Area.height())
                    output = w;
            return output.Id != 0;
        })) << "the compositor shows no output";
        // GNOME Shell's top bar changes of itself (its clock, the active
        // window's name): the pictures leave it out, from the row where the
        // background, below it, starts.
        if (qgetenv("VORLANE_TEST_COMPOSITOR") == "gnome-shell") {
            ASSERT_TRUE(xpointer::WaitFor([&] {
                const QImage now = shot();
                const int column = now.width() / 4;
                int below = 0;
                while (below < now.height() && now.pixel(column, below) == now.pixel(column, 0))
                    ++below;
                topBar = below >= 16 && below <= 96 ? below : 0;
                return topBar > 0;
            })) << "GNOME Shell shows no top bar";
        }
        // The desktop before the program, once the compositor has drawn it
        // (weston's shell draws a panel on its background, mutter and GNOME
        // Shell their background; kwin shows an empty black output) and it
        // stays so; taken again with the pointer out of the way, near its
        // corner.
        const auto settled = [&] {
            return xpointer::WaitFor([&] {
                const QImage before = shot();
                desktop = shot();
                return !before.isNull() && before == desktop
                       && (qgetenv("VORLANE_TEST_COMPOSITOR") == "kwin" || xview::ShowsDrawing(desktop));
            });
        };
        ASSERT_TRUE(settled()) << "the compositor's output never settles";
        ASSERT_TRUE(parkPointer());
        ASSERT_TRUE(settled()) << "the compositor's output never settles";
        // Keys go to the compositor's window.
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("windowfocus"), QString::number(output.Id)}));
    }
    void TearDown() override { program.End(WaylandLimitMs); }

    // Moves the pointer out of the way, near the output's corner. mutter
    // and weston draw it on the output, where the compositor has it, and on
    // a loaded machine they draw a move a while after it: a desktop taken
    // before shows the pointer at its old place, and the main window, read
    // as what changed since, then spans to the corner where the pointer
    // appeared, so that its Close button's mark is taken from the desktop
    // and a press a third of the way along its caption may fall on the
    // desktop. The pointer is shown first at a place of its own beside the
    // corner, where nothing else changes, and the compositor has taken the
    // move to the corner once it is gone from there. kwin leaves the
    // pointer to the X server, whose pictures of windows never show it.
    testing::AssertionResult parkPointer()
    {
        const QPoint corner = output.Area.bottomRight() - QPoint(40, 40);
        if (qgetenv("VORLANE_TEST_COMPOSITOR") == "kwin")
            return xpointer::MoveTo(onScreen(corner)) ? testing::AssertionSuccess()
                                                      : testing::AssertionFailure() << "xdotool failed to move";
        const QPoint aside = corner - QPoint(0, 80);
        const QRect around(aside - QPoint(8, 8), QSize(48, 48));
        const QImage without = shot().copy(around);
        if (!xpointer::MoveTo(onScreen(aside)))
            return testing::AssertionFailure() << "xdotool failed to move";
        if (!xpointer::WaitFor([&] { return shot().copy(around) != without; }))
            return testing::AssertionFailure() << "the compositor never drew the pointer at " << describe(aside);
        if (!xpointer::MoveTo(onScreen(corner)))
            return testing::AssertionFailure() << "xdotool failed to move";
        if (!xpointer::WaitFor([&] { return shot().copy(around) == without; }))
            return testing::AssertionFailure() << "the compositor never took the pointer from " << describe(aside);
        return testing::AssertionSuccess();
    }

    // The output's picture now, in the output's coordinates, a top bar
    // left out blank.
    QImage shot() const
    {
        QImage now = x.Image(output.Id).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < std::min(topBar, int(now.height())); ++y) {
            auto* row = reinterpret_cast<QRgb*>(now.scanLine(y));
            std::fill(row, row + now.width(), qRgb(0, 0, 0));
        }
        return now;
    }
    QPoint onScreen(const QPoint& P) const { return P + output.Area.topLeft(); }

    // Starts the program natively on Wayland: the main window's area on the
    // output once it shows, drawn and still, on the desktop alone. Two marks
    // are taken from it: its caption's left end below the rounded corner
    // (the left border and the caption's face up to the icon), the top left
    // corner of any active skinned window, found where it stands highest;
    // and its Close button, as far from the window's right edge as ever.
    std::optional<QRect> start()
    {
        program.SetPlatform(QStringLiteral("wayland"));
        if (!program.Launch(WaylandLimitMs))
            return std::nullopt;
        QRect main;
        const bool shown = xpointer::WaitFor(
            [&] {
                const QImage now = shot();
                main = changed(desktop, now);
                return main.width() > 300 && main.height() > 200 && program.Rests(WaylandLimitMs) && shot() == now;
            },
            WaylandLimitMs);
        EXPECT_TRUE(shown) << "the main window never showed";
        if (!shown)
            return std::nullopt;
        // Made active, as a user does who starts working in it (mutter
        // gives a window started outside a desktop session no focus): a
        // click on its caption, which leaves the keyboard where it was.
        QImage now;
        const bool active = xpointer::MoveTo(onScreen(QPoint(main.left() + main.width() / 3, main.top() + 10)))
                            && xpointer::Click()
                            && xpointer::WaitFor(
                                [&] {
                                    now = shot();
                                    return program.Rests(WaylandLimitMs) && shot() == now;
                                },
                                WaylandLimitMs);
        EXPECT_TRUE(active) << "the main window never took the click";
        if (!active)
            return std::nullopt;
        corner = now.copy(QRect(main.left(), main.top() + cornerDrop, 8, 20));
        close = now.copy(QRect(main.right() + 1 - closeFromRight, main.top() + cornerDrop, 28, 20));
        const std::optional<QPoint> found = activeCorner();
        EXPECT_TRUE(found) << "the main window's caption is not found on the output";
        if (!found)
            return std::nullopt;
        cornerAbove = main.top() - found->y();
        return main;
    }

    // Where the top left corner of the active skinned window stands (its
    // mark found highest on the output), or none.
    std::optional<QPoint> activeCorner() const
    {
        const std::optional<QPoint> at = find(shot(), corner, QRect(QPoint(0, 0), output.Area.size()));
        return at ? std::optional<QPoint>(*at + QPoint(0, cornerAbove)) : std::nullopt;
    }
    // Where the right edge of the window whose Close button is found in
    // Within stands, with the top of that button's mark.
    std::optional<QPoint> rightEnd(const QRect& Within) const
    {
        const std::optional<QPoint> at = find(shot(), close, Within);
        return at ? std::optional<QPoint>(*at + QPoint(closeFromRight, 0)) : std::nullopt;
    }

    // Waits until the active window's corner stands within Slack of To.
    testing::AssertionResult cornerReaches(const QPoint& To, int Slack, int LimitMs = WaylandLimitMs) const
    {
        std::optional<QPoint> at;
        if (xpointer::WaitFor(
                [&] {
                    at = activeCorner();
                    return at && (*at - To).manhattanLength() <= Slack;
                },
                LimitMs))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the active window's corner stands at "
                                           << (at ? describe(*at) : std::string("no place")) << ", not at "
                                           << describe(To);
    }

    // Drags the active window by its caption, pressed at Grab (output
    // coordinates), by By, as a hand does: the press, which the program
    // takes in (it asks the compositor's move then; kwin moves the window
    // from where the pointer is when it hears), a first step, and the rest
    // in steps.
    testing::AssertionResult dragBy(const QPoint& Grab, const QPoint& By)
    {
        const std::optional<QPoint> from = activeCorner();
        if (!from)
            return testing::AssertionFailure() << "no active window to drag";
        if (!xpointer::MoveTo(onScreen(Grab)) || !xpointer::Press())
            return testing::AssertionFailure() << "xdotool failed to press";
        program.Rests(WaylandLimitMs);
        constexpr int steps = 10;
        xpointer::MoveTo(onScreen(Grab + By / steps));
        program.Rests(WaylandLimitMs);
        for (int i = 2; i <= steps; ++i)
            xpointer::MoveTo(onScreen(Grab + By * i / steps));
        // The compositor ends its move at the release, where it has taken
        // the pointer by then (mutter shows the window inactive during it).
        if (!xpointer::Release())
            return testing::AssertionFailure() << "xdotool failed to release";
        return cornerReaches(*from + By, dragSlack, xpointer::HangLimitMs);
    }

    xview::TXServer x;
    xview::TWindow output;
    QImage desktop;
    QImage corner, close;
    static constexpr int cornerDrop = 5;        // below the rounded corner
    static constexpr int closeFromRight = 32;  // the Close button's mark's left edge
    int cornerAbove = 0;                        // from the corner's mark found to the window's top
    int topBar = 0;                             // the height of the compositor's top bar left out
    TProgramProcess program;
};

// The main window: moved by its caption, maximised over the output's work
// area and restored to its place by double clicks on the caption, twice.
TEST_F(NestedCompositor, TheCaptionMovesMaximisesAndRestoresTheMainWindow)
{
    const std::optional<QRect> main = start();
    ASSERT_TRUE(main);
    EXPECT_EQ(keyPixels(shot(), *main), 0) << "the main window shows the skin's transparent key colour";
    // Pressed a third of the way along the caption, clear of the icon and
    // of the buttons.
    const QPoint grab(main->left() + main->width() / 3, main->top() + 10);
    const QPoint by(-main->left() / 2 + 40, main->top() > 200 ? -60 : 80);
    ASSERT_TRUE(dragBy(grab, by)) << "a drag on the main window's caption moved nothing";
    ASSERT_TRUE(program.Rests(WaylandLimitMs));
    const std::optional<QPoint> placed = activeCorner();
    ASSERT_TRUE(placed);
    const int width = main->width();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("maximised and restored " + std::to_string(round) + " times");
        ASSERT_TRUE(xpointer::MoveTo(onScreen(*placed + QPoint(width / 3, 10))));
        ASSERT_TRUE(xpointer::DoubleClick());
        // Maximised: the whole window on the output, at the corner of its
        // work area (below weston's panel), as wide as the output.
        std::optional<QPoint> left, right;
        const bool maximised = xpointer::WaitFor(
            [&] {
                left = activeCorner();
                right = rightEnd(QRect(QPoint(0, 0), output.Area.size()));
                return !program.Running()
                       || (left && right && left->x() == 0 && right->x() == output.Area.width()
                           && right->y() == left->y() + cornerDrop && program.Rests(WaylandLimitMs));
            },
            WaylandLimitMs);
        ASSERT_TRUE(program.Running()) << "the program ended at the maximise: " << program.HowItEnded();
        EXPECT_TRUE(maximised) << "the maximised window's caption does not span the output: its top left corner at "
                               << (left ? describe(*left) : std::string("no place")) << ", its right end at "
                               << (right ? describe(*right) : std::string("no place"));
        EXPECT_EQ(keyPixels(shot(), QRect(QPoint(0, left ? left->y() : 0),
                                          QPoint(output.Area.width() - 1, output.Area.height() - 1))),
                  0)
            << "the maximised window shows the skin's transparent key colour";
        ASSERT_TRUE(xpointer::MoveTo(onScreen(QPoint(output.Area.width() / 3, (left ? left->y() : 0) + 10))));
        ASSERT_TRUE(xpointer::DoubleClick());
        // Restored: back at its place, at its size.
        const bool restored = xpointer::WaitFor(
            [&] {
                left = activeCorner();
                right = rightEnd(QRect(QPoint(0, 0), output.Area.size()));
                return !program.Running()
                       || (left == placed && right == *placed + QPoint(width, cornerDrop)
                           && program.Rests(WaylandLimitMs));
            },
            WaylandLimitMs);
        ASSERT_TRUE(program.Running()) << "the program ended at the restore: " << program.HowItEnded();
        EXPECT_TRUE(restored) << "the restored window's corner stands at "
                              << (left ? describe(*left) : std::string("no place")) << ", its right end at "
                              << (right ? describe(*right) : std::string("no place")) << ", not at "
                              << describe(*placed) << " and " << width << " to its right";
    }
}

// The Help & Settings menu drops down under its button, each time, the
// first time right after the start when the job list's menu has just been
// opened and closed: the toolkit makes a menu whose parent it does not know
// a window of its own, which kwin framed and put over the main window.
TEST_F(NestedCompositor, TheMenusDropDownUnderTheirButtons)
{
    const std::optional<QRect> main = start();
    ASSERT_TRUE(main);
    // On the main window: the empty job list, the Help & Settings button's
    // drop-down arrow, and the button's bottom left corner, where its menu
    // hangs from.
    const QPoint list = main->topLeft() + QPoint(400, 320);
    const QPoint arrow = main->topLeft() + QPoint(190, 192);
    const QPoint hangs = main->topLeft() + QPoint(85, 226);
    const auto settled = [&](QImage& Now) {
        return xpointer::WaitFor(
            [&] {
                Now = shot();
                return program.Rests(WaylandLimitMs) && shot() == Now;
            },
            WaylandLimitMs);
    };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("the menu opened " + std::to_string(round) + " times");
        QImage before;
        ASSERT_TRUE(xpointer::MoveTo(onScreen(list)));
        ASSERT_TRUE(settled(before));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QImage now;
        ASSERT_TRUE(xpointer::WaitFor([&] { return settled(now) && now != before; }, WaylandLimitMs))
            << "the job list's menu never showed";
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        // Closed: gone from below the pointer, where it hung (kwin then
        // shows the main window inactive, as no window has the keyboard).
        const QRect hung(list, QSize(100, 100));
        ASSERT_TRUE(xpointer::WaitFor(
            [&] { return settled(now) && changed(before.copy(hung), now.copy(hung)).isEmpty(); }, WaylandLimitMs))
            << "the job list's menu never closed";
        ASSERT_TRUE(xpointer::MoveTo(onScreen(arrow)));
        ASSERT_TRUE(settled(before));
        ASSERT_TRUE(xpointer::Click());
        // The menu: what changed below the button, inside the main
        // window's frame (kwin shows it active again).
        const QRect under = QRect(QPoint(main->left() + 8, hangs.y()), main->bottomRight() - QPoint(8, 8));
        QRect menu;
        const bool dropped = xpointer::WaitFor(
            [&] {
                if (!settled(now))
                    return false;
                menu = changed(before.copy(under), now.copy(under)).translated(under.topLeft());
                return menu.isValid();
            },
            WaylandLimitMs);
        EXPECT_TRUE(dropped && (menu.topLeft() - hangs).manhattanLength() <= 2)
            << "the menu's top left corner stands at " << describe(menu.topLeft()) << ", not under its button at "
            << describe(hangs);
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        const QRect below(hangs, QSize(40, 40));
        ASSERT_TRUE(xpointer::WaitFor(
            [&] { return settled(now) && changed(before.copy(below), now.copy(below)).isEmpty(); }, WaylandLimitMs))
            << "the menu never closed";
    }
}

// The output options open by the keys and move by their caption; a
// conversion started by the keys runs to its end.
TEST_F(NestedCompositor, TheOutputOptionsMoveAndAConversionRuns)
{
    const std::optional<QRect> main = start();
    ASSERT_TRUE(main);
    // Add Video has the keyboard at the start: the open dialog, the clip's
    // name typed, the output options.
    const QString clip = program.Home() + QStringLiteral("/clip.avi");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), clip));
    const QImage before = shot();
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // The open dialog has come once the picture changed and the program
    // rests.
    ASSERT_TRUE(xpointer::WaitFor([&] { return changed(before, shot()).isValid() && program.Rests(WaylandLimitMs); },
                                  WaylandLimitMs))
        << "the open dialog never showed";
    // The clip's name typed whole, as a user types it: every key lands.
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), clip}));
    ASSERT_TRUE(program.Rests(WaylandLimitMs));
    const QImage typed = shot();
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    // The output options: the active skinned window, away from the main
    // window's corner, once the picture has changed since the name was
    // typed (a compositor may put them where the open dialog stood) and the
    // program rests.
    std::optional<QPoint> options;
    ASSERT_TRUE(xpointer::WaitFor(
        [&] {
            return (options = activeCorner()) && *options != main->topLeft() && changed(typed, shot()).isValid()
                   && program.Rests(WaylandLimitMs) && activeCorner() == options;
        },
        WaylandLimitMs))
        << "the output options never showed";
    const QImage shown = shot();
    // Their area: what changed right and below their corner since the
    // main window stood alone.
    const QRect area = changed(before, shown) & QRect(*options, shown.size());
    EXPECT_EQ(keyPixels(shown, area), 0) << "the output options show the skin's transparent key colour";
    ASSERT_TRUE(dragBy(*options + QPoint(area.width() / 3, 10), QPoint(60, 40)))
        << "a drag on the output options' caption moved nothing";
    ASSERT_TRUE(program.Rests(WaylandLimitMs));
    // A click on the main window, where the options do not cover it, leaves
    // the keyboard to them: a compositor gives it to the window clicked, and
    // the options take it back by the compositor's activation (mutter and
    // GNOME Shell grant none for it, and the main window keeps it there).
    // Where they stand: their corner, and their right end on their caption.
    if (qgetenv("VORLANE_TEST_COMPOSITOR") != "mutter" && qgetenv("VORLANE_TEST_COMPOSITOR") != "gnome-shell") {
        const std::optional<QPoint> at = activeCorner();
        ASSERT_TRUE(at);
        const std::optional<QPoint> end =
            rightEnd(QRect(QPoint(at->x(), at->y() + cornerDrop - 2), QSize(output.Area.width() - at->x(), 5)));
        ASSERT_TRUE(end) << "the output options' Close button is not found";
        const QPoint spots[] = {main->topLeft() + QPoint(20, 60), main->bottomLeft() + QPoint(20, -20),
                                main->topRight() + QPoint(-20, 60), main->bottomRight() + QPoint(-20, -20)};
        const QPoint* spot = std::find_if(std::begin(spots), std::end(spots), [&](const QPoint& P) {
            return P.x() < at->x() - 8 || P.y() < at->y() - 8 || P.x() > end->x() + 8;
        });
        ASSERT_NE(spot, std::end(spots)) << "the output options cover the main window";
        ASSERT_TRUE(xpointer::MoveTo(onScreen(*spot)));
        ASSERT_TRUE(xpointer::Click());
        ASSERT_TRUE(program.Rests(WaylandLimitMs));
    }

    // Their values taken with Return; the conversion by the keys.
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(cornerReaches(main->topLeft(), 0)) << "the main window is not active again";
    ASSERT_TRUE(program.Rests(WaylandLimitMs));
    ASSERT_TRUE(xpointer::Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                                  + ConvertWithPreviewKeys()));
    ASSERT_TRUE(xpointer::WaitFor([&] { return RunEnded(program.Home()); }, WaylandLimitMs)) << "the run never ended";
    QStringList outputs, partials;
    WrittenOutputs(program.Home(), outputs, partials);
    ASSERT_EQ(outputs.size(), 1) << outputs.join(QLatin1Char(' ')).toStdString();
    EXPECT_GT(ProbedSeconds(outputs.value(0)), 0.0);
    EXPECT_TRUE(program.Running()) << "the program ended during the run: " << program.HowItEnded();
}

}  // namespace
