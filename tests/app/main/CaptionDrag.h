// CaptionDrag.h - a window moved as its user moves it: the real pointer
// pressed on its caption (the skin's, or the window manager's where that
// draws one), dragged and released. The window manager moves the window and
// tells the program where it is, as it does for a user; moving the manager's
// frame from outside would leave the program (and fluxbox) unaware of it.
#pragma once
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/controls/Forms.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

// Succeeds once the X server shows the window Id (its manager's frame, or
// the window itself) topmost at Point, so that a press there reaches it and
// nothing else. A window manager that is behind may for a while still show
// the frames of windows that are gone (those of a program that ended just
// before) over a window it has mapped since; a press on one of them reaches
// the manager, not the window. Fails, saying what stands there, when that
// never changes.
inline testing::AssertionResult ShowsAt(const xview::TXServer& X, uint32_t Id, QPoint Point)
{
    const auto shown = [&] {
        const uint32_t frame = X.Frame(Id).Id;
        return frame != 0 && X.TopmostAt(Point) == frame;
    };
    if (shown())
        return testing::AssertionSuccess();
    // Logged, so that a run shows how often and how long a press waits.
    const uint32_t before = X.TopmostAt(Point);
    QElapsedTimer took;
    took.start();
    if (xpointer::WaitFor(shown)) {
        qInfo("press on window %u at %d,%d: shown after %lld ms, window %u over it before", Id, Point.x(), Point.y(),
              static_cast<long long>(took.elapsed()), before);
        return testing::AssertionSuccess();
    }
    const auto describe = [](const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ","
               + std::to_string(r.y());
    };
    const uint32_t top = X.TopmostAt(Point);
    const xview::TWindow frame = X.Frame(Id);
    return testing::AssertionFailure()
           << "at " << Point.x() << "," << Point.y() << " the X server shows "
           << (top == 0 ? std::string("no window") : "window " + std::to_string(top) + " of " + describe(X.Window(top).Area))
           << ", not the window " << Id << " (frame " << frame.Id << " of " << describe(frame.Area)
           << (frame.Viewable ? ")" : ", not viewable)");
}

// Drags the window Id, pressed at Grab, so that its frame's top left corner
// comes to To; succeeds once the frame stands within Slack pixels of it (a
// manager may snap a window to the work area's edge). A manager behind its
// events (fvwm on a busy machine) may find the pointer already at its end
// and the button up by the time it takes the press, and leave the window
// where it was or move it by part of the way: its user then drags again,
// from where the window stands, as the test does a few times. DragWindowUntil
// takes the window's coming near enough from Reached instead (a manager
// may lag the pointer's last step).
inline testing::AssertionResult DragWindowUntil(const xview::TXServer& X, uint32_t Id, QPoint Grab, QPoint To,
                                                const std::function<bool()>& Reached)
{
    const QPoint grabInFrame = Grab - X.Frame(Id).Area.topLeft();
    constexpr int drags = 4;
    for (int drag = 1; drag <= drags; ++drag) {
        // Pressed where the grip is on the screen: openbox on a busy machine
        // may show a window it is still placing with its frame above the
        // screen for a moment, and a hand presses where it sees the grip.
        QPoint from = X.Frame(Id).Area.topLeft();
        if (!X.ScreenArea().contains(from + grabInFrame))
            qInfo("drag %d of window %u: its grip at %d,%d is off the screen, waiting", drag, Id,
                  (from + grabInFrame).x(), (from + grabInFrame).y());
        const bool onScreen = xpointer::WaitFor([&] {
            from = X.Frame(Id).Area.topLeft();
            return X.ScreenArea().contains(from + grabInFrame);
        });
        if (!onScreen)
            return testing::AssertionFailure() << "the grip stays off the screen, at " << (from + grabInFrame).x() << ","
                                               << (from + grabInFrame).y();
        const QPoint grab = from + grabInFrame;
        if (testing::AssertionResult shown = ShowsAt(X, Id, grab); !shown)
            return shown;
        const QPoint by = To - from;
        if (!xpointer::MoveTo(grab) || !xpointer::Press())
            return testing::AssertionFailure() << "xdotool failed to press";
        // In steps, as a hand moves, so that every manager takes it for a drag.
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i)
            xpointer::MoveTo(grab + by * i / steps);
        // The program has handled every step (it moves a window whose caption
        // its skin draws); a manager takes the steps and the release in order.
        if (!xpointer::Drain() || !xpointer::Release())
            return testing::AssertionFailure() << "xdotool failed to release";
        if (xpointer::WaitFor(Reached, drag < drags ? xpointer::HangLimitMs / drags : xpointer::HangLimitMs))
            return testing::AssertionSuccess();
        qInfo("drag %d of window %u from %d,%d to %d,%d left it at %d,%d", drag, Id, from.x(), from.y(), To.x(), To.y(),
              X.Frame(Id).Area.x(), X.Frame(Id).Area.y());
    }
    return testing::AssertionFailure() << "pressed at " << Grab.x() << "," << Grab.y() << ", dragged to " << To.x()
                                       << "," << To.y() << " " << drags << " times";
}
inline testing::AssertionResult DragWindowFrom(const xview::TXServer& X, uint32_t Id, QPoint Grab, QPoint To,
                                               int Slack)
{
    return DragWindowUntil(X, Id, Grab, To, [&] {
        const QPoint at = X.Frame(Id).Area.topLeft();
        return std::abs(at.x() - To.x()) <= Slack && std::abs(at.y() - To.y()) <= Slack;
    });
}

// Drags Form by its caption so that its frame's top left corner comes to
// To; succeeds once the frame stands within Slack pixels of it (a manager may
// snap a window to the work area's edge) and the toolkit knows the place.
inline testing::AssertionResult DragByCaption(const xview::TXServer& X, TCustomForm* Form, QPoint To, int Slack = 24)
{
    const auto id = uint32_t(Form->Widget()->winId());
    const QRect frame = X.Frame(id).Area, window = X.Window(id).Area;
    // The manager's title bar above the window, or the skin's caption at the
    // window's top: pressed halfway down it, clear of the icon on its left
    // and the buttons on its right.
    const int above = window.top() - frame.top();
    const int skinCaption = Form->ClientToScreen(TPoint{0, 0}).Y - Form->Widget()->geometry().top();
    const QPoint grab(window.left() + window.width() / 3,
                      above > 8 ? frame.top() + above / 2 : window.top() + std::max(4, skinCaption / 2));
    if (testing::AssertionResult dragged = DragWindowFrom(X, id, grab, To, Slack); !dragged)
        return dragged;
    if (!xpointer::WaitFor([&] { return Form->Widget()->geometry().topLeft() == X.Window(id).Area.topLeft(); }))
        return testing::AssertionFailure() << "the toolkit has the window at " << Form->Widget()->geometry().x()
                                           << "," << Form->Widget()->geometry().y();
    return testing::AssertionSuccess();
}
