// CaptionDrag.h - a window moved as its user moves it: the real pointer
// pressed on its caption (the skin's, or the window manager's where that
// draws one), dragged and released. The window manager moves the window and
// tells the program where it is, as it does for a user; moving the manager's
// frame from outside would leave the program (and fluxbox) unaware of it.
#pragma once
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <cstdlib>

#include "platform/controls/Forms.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

// Drags the window Id, pressed at Grab, so that its frame's top left corner
// comes to To; true once the frame stands within Slack pixels of it (a
// manager may snap a window to the work area's edge).
inline bool DragWindowFrom(const xview::TXServer& X, uint32_t Id, QPoint Grab, QPoint To, int Slack)
{
    const QPoint by = To - X.Frame(Id).Area.topLeft();
    if (!xpointer::MoveTo(Grab) || !xpointer::Press())
        return false;
    // In steps, as a hand moves, so that every manager takes it for a drag.
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
        xpointer::MoveTo(Grab + by * i / steps);
    // The program has handled every step (it moves a window whose caption
    // its skin draws); a manager takes the steps and the release in order.
    if (!xpointer::Drain() || !xpointer::Release())
        return false;
    return xpointer::WaitFor(
        [&] {
            const QPoint at = X.Frame(Id).Area.topLeft();
            return std::abs(at.x() - To.x()) <= Slack && std::abs(at.y() - To.y()) <= Slack;
        });
}

// Drags Form by its caption so that its frame's top left corner comes to
// To; true once the frame stands within Slack pixels of it (a manager may
// snap a window to the work area's edge) and the toolkit knows the place.
inline bool DragByCaption(const xview::TXServer& X, TCustomForm* Form, QPoint To, int Slack = 24)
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
    return DragWindowFrom(X, id, grab, To, Slack)
           && xpointer::WaitFor(
               [&] { return Form->Widget()->geometry().topLeft() == X.Window(id).Area.topLeft(); });
}
