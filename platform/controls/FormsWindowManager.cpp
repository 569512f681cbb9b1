// FormsWindowManager.cpp - the form under a window manager: its window
// followed wherever the manager moves it, its size limits and size fitted
// to the work area (and to a changed screen, with the settle step and the
// maximise asked again after it), the states the manager reports, and the
// normal bounds a restore comes back to.
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "platform/controls/ActiveWindow.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormsPrivate.h"
#include "platform/controls/WindowManager.h"

using namespace FormsPrivate;

std::optional<QPoint> FormsPrivate::followWindowPlace(TCustomForm* Form, std::optional<QPoint>& Reported)
{
    // The program's own drag goes on from where it began.
    if (!Form->HandleAllocated() || Form->Parent() != nullptr || Form->MovingOrSizing()
        || !Form->Widget()->isVisible())
        return std::nullopt;
    QWidget* w = Form->Widget();
    const QWindow* h = w->windowHandle();
    const std::optional<TWindowOnScreen> shown = WindowOnScreen(w->internalWinId());
    if (!shown || h == nullptr)
        return std::nullopt;
    // Only a plain move is followed, of a window in the normal state, as the
    // form, the toolkit and the window manager all have it. A maximise,
    // full screen or minimise (asked by the program or by the window
    // manager, and under way until all three have it) moves the window
    // too, mostly to the work area's corner and in more than one step: the
    // place it takes there is no normal one, and the form would keep it as
    // the place a restore comes back to. Nor is a window the window manager
    // is sizing: its place belongs to the size the toolkit has not heard yet.
    const QRect asked = w->geometry(), told = h->geometry();
    if (!shown->Viewable || !shown->NormalState || Form->WindowState() != wsNormal
        || (h->windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0
        || shown->Area.size() != told.size() || told.size() != asked.size())
        return std::nullopt;
    const QPoint at = shown->Area.topLeft();
    // The toolkit has the place: a later move of the frame to the place told
    // before (icewm puts a window at the screen's corner at each change of
    // the screen's size) is told again.
    if (told.topLeft() == at)
        Reported.reset();
    if (at == asked.topLeft())
        return at;
    // A window manager that moves its frame without telling the window (at
    // a change of the screen's size), or that keeps a window where it
    // stands rather than where the program asked (past the work area),
    // leaves the toolkit with a place the window is not at, and the
    // program's next drag would start from there.
    if (told.topLeft() != at) {
        // Told as the window manager should have told it: the toolkit
        // takes it in as any report, and the form with it.
        if (Reported != at) {
            Reported = at;
            ReportWindowPlace(w->internalWinId(), QRect(at, told.size()));
        }
        return at;
    }
    Reported.reset();
    // The native window has the window manager's word, but its widget kept
    // the program's last request (the toolkit tells it of no move when the
    // word repeats the one before): set as the native window already
    // stands, the widget asks nothing of the window system, and the form
    // hears the move.
    w->setGeometry(QRect(at, asked.size()));
    return at;
}

// The settle step after a screen change says when it waits for the window
// manager, when it ran, and whether it asked for the maximised area, to
// whoever turns the category on
// (QT_LOGGING_RULES="vorlane.window.settle.debug=true"): nothing else
// outside the program shows that a manager which fitted the window itself
// let the step run.
namespace {
Q_LOGGING_CATEGORY(settleLog, "vorlane.window.settle", QtWarningMsg)

// Follows a top-level form's window wherever a window manager moves it; a
// child of the form's widget, which keeps it across new native windows.
class TPlaceFollower : public QObject {
public:
    TPlaceFollower(TCustomForm* Form, QWidget* Widget)
        : QObject(Widget), FWatch([Widget] { return Widget; }, [this, Widget] { heardMove(Widget); }),
          FFrameWatch([Widget] { return Widget; }, [this](const QMargins&) { FQuiet.start(); })
    {
        setObjectName(QLatin1String(placeFollowerName));
        // Once the window manager has done: a maximise moves the frame to
        // the work area's corner and sizes the window in more than one
        // request, and a look between them would find the window there at
        // its normal size, in the normal state still.
        FQuiet.setSingleShot(true);
        FQuiet.setInterval(100);
        QObject::connect(&FQuiet, &QTimer::timeout, this, [this, Form] {
            followWindowPlace(Form, FReported);
            const bool userMoved = std::exchange(FUserMoved, false);
            // Once the manager frames the window anew (it says the frame's
            // widths as it frames it, and the look comes soon after that
            // word, not at the next move): later moves are its user's, who
            // may leave it partly off the screen.
            if (!Form->HandleAllocated())
                return;
            const std::optional<QMargins> frame = WindowManagerFrame(Form->Widget()->internalWinId());
            if (!frame || frame == FFitFrame)
                return;
            if (userMoved) {
                // Dragged by its user since the manager framed it, before
                // the program looked (a busy machine): where the user left
                // it is the window's place.
                FFitFrame = frame;
                return;
            }
            if (PlaceAskedPending(Form->Widget())) {
                // The keeper of the place asked moves the window yet; looked
                // at again once it is done (it may end without a move).
                FQuiet.start();
                return;
            }
            FFitFrame = frame;
            Form->KeepFrameInWorkArea();
        });
    }

    // Still to look where the manager leaves the window, or to fit a frame
    // it has said.
    bool Settling(const QWidget* Widget) const
    {
        if (FQuiet.isActive())
            return true;
        const std::optional<QMargins> frame = WindowManagerFrame(Widget->internalWinId());
        return frame && frame != FFitFrame;
    }

private:
    void heardMove(const QWidget* Widget)
    {
        FQuiet.start();
        // A move heard while a pointer button is held over the window is
        // its user's drag (by the manager's title bar or the program's own
        // caption); a button held elsewhere (the second press of a double
        // click opening a dialog) is not.
        if (Widget->internalWinId() != 0 && PointerButtonDownOn(Widget->internalWinId()))
            FUserMoved = true;
    }

    std::optional<QPoint> FReported;
    std::optional<QMargins> FFitFrame;  // the frame the window was last fitted with
    bool FUserMoved = false;            // dragged since the last look
    QTimer FQuiet;
    TWindowPlaceWatch FWatch;
    TWindowFrameWatch FFrameWatch;
};

}  // namespace

void FormsPrivate::attachPlaceFollower(TCustomForm* Form, QWidget* Widget)
{
    auto follower = std::make_unique<TPlaceFollower>(Form, Widget);
    follower.release();  // owned by the widget, its parent
}

void TCustomForm::applySizeLimits()
{
    QWidget* w = Widget();
    if (FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow)
        w->setFixedSize(Width(), Height());
    else {
        const TSizeConstraints c = SizeLimits();
        // A maximised or minimised window is never made larger by its
        // minimum: the toolkit would ask that size of the window system,
        // and a window manager takes a size the program asks of a maximised
        // window for the end of the maximise (fluxbox restores it). Nor is
        // its minimum raised meanwhile: a window manager that had held the
        // maximised window at its minimum on a smaller screen may take a
        // raise of it, once the screen has grown again, for the end of the
        // maximise, and restore the window to the size it held it at
        // (fluxbox does). The minimum only comes down where a smaller screen
        // needs it, and the full one comes back with the normal state.
        if (WindowState() != wsNormal) {
            const QSize held = w->minimumSize();
            const QSize least(std::min({c.MinWidth, w->width(), held.width()}),
                              std::min({c.MinHeight, w->height(), held.height()}));
            if (least != held)
                w->setMinimumSize(least);
            w->setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX, c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
            return;
        }
        w->setMinimumSize(c.MinWidth, c.MinHeight);
        w->setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX, c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
    }
}

TSizeConstraints TCustomForm::SizeLimits() const
{
    TSizeConstraints c = Constraints();
    if (FWorkAreaFit.X > 0 && c.MinWidth > FWorkAreaFit.X)
        c.MinWidth = FWorkAreaFit.X;
    if (FWorkAreaFit.Y > 0 && c.MinHeight > FWorkAreaFit.Y)
        c.MinHeight = FWorkAreaFit.Y;
    return c;
}

TPoint TCustomForm::workAreaFit(const TRect& Work, const TRect& M) const
{
    // A window held at a minimum wider or taller than the screen would keep
    // its caption buttons and a frame edge where nobody can reach them.
    if (FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin)
        return TPoint{0, 0};
    const TSizeConstraints c = Constraints();
    const TRect room = roomIn(Work, M);
    const int width = room.Width(), height = room.Height();
    return TPoint{c.MinWidth > width ? width : 0, c.MinHeight > height ? height : 0};
}

TRect TCustomForm::roomIn(const TRect& Work, const TRect& M)
{
    // A window without a manager's frame that covers a whole monitor is
    // taken for a full-screen one by a window manager (openbox), which then
    // stacks it above the program's stay-on-top windows (the previews) while
    // it has the focus: one fitted to a work area that is the whole monitor
    // stays a pixel short of its bottom. A maximised window may cover it:
    // the manager knows its state.
    TRect room = Rect(Work.Left + M.Left, Work.Top + M.Top, std::max(Work.Left + M.Left + 1, Work.Right - M.Right),
                      std::max(Work.Top + M.Top + 1, Work.Bottom - M.Bottom));
    const QRect r(room.Left, room.Top, room.Width(), room.Height());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool monitor = std::any_of(screens.begin(), screens.end(), [&r](const QScreen* s) {
        return s->geometry() == r || s->virtualGeometry() == r;
    });
    if (monitor && room.Height() > 1)
        room.Bottom -= 1;
    return room;
}

void TCustomForm::fitConstraintsTo(const TRect& Work, const TRect& M)
{
    const TPoint fit = workAreaFit(Work, M);
    if (fit.X == FWorkAreaFit.X && fit.Y == FWorkAreaFit.Y)
        return;
    FWorkAreaFit = fit;
    FThroughFitUntilFilled = false;
    if (WindowState() == wsMaximized && (fit.X > 0 || fit.Y > 0) && !fillsMaximizedBounds()) {
        FMaximizeThroughFit = true;
        FThroughFitAskedWithRoom = false;
    }
    // An area with room for the whole minimum again holds the window at no
    // minimum of the smaller screen: the manager fits it to the area as any
    // maximised window, and its next restore (by the user, through the
    // manager's menu or a task bar) is the user's, not the end of a fit.
    // That holds once the window fills the new area: an end of the
    // maximise the manager sent at the smaller screen, heard only now on a
    // busy machine, is still its answer to the minimum.
    if (fit.X == 0 && fit.Y == 0 && FMaximizeThroughFit) {
        if (WindowState() != wsMaximized || fillsMaximizedBounds())
            FMaximizeThroughFit = FThroughFitAskedWithRoom = false;
        else
            FThroughFitUntilFilled = true;
    }
    // The window system hears the lower minimum before the size that needs it.
    if (HandleAllocated())
        applySizeLimits();
}

void TCustomForm::maximizedFitReached()
{
    if (FThroughFitUntilFilled && FWorkAreaFit.X == 0 && FWorkAreaFit.Y == 0 && FWindowState == wsMaximized
        && fillsMaximizedBounds())
        FMaximizeThroughFit = FThroughFitUntilFilled = FThroughFitAskedWithRoom = false;
}

TPoint TCustomForm::placeInWorkArea(const TRect& Bounds) const
{
    // A window centred on one near the screen's edge, or placed where a
    // screen no longer is, would reach past the work area: it stands wholly
    // inside it (its top left corner, with the caption, when it is larger).
    const TPoint at{Bounds.Left, Bounds.Top};
    if (Parent() != nullptr || FWindowState != wsNormal)
        return at;
    const TRect work =
        GetMonitorWorkArea(TPoint{Bounds.Left + Bounds.Width() / 2, Bounds.Top + Bounds.Height() / 2});
    if (work.IsEmpty())
        return at;
    // A shown window keeps the frame its window manager put around it (a
    // title bar of the manager's own among it) inside the work area too.
    QMargins m;
    if (FShown && HandleAllocated())
        if (const std::optional<QMargins> frame = WindowManagerFrame(const_cast<TCustomForm*>(this)->Widget()->internalWinId()))
            m = *frame;
    const int left = work.Left + std::max(0, m.left()), right = work.Right - std::max(0, m.right());
    const int top = work.Top + std::max(0, m.top()), bottom = work.Bottom - std::max(0, m.bottom());
    return TPoint{std::max(left, std::min(Bounds.Left, right - Bounds.Width())),
                  std::max(top, std::min(Bounds.Top, bottom - Bounds.Height()))};
}

void TCustomForm::keepInWorkArea()
{
    const TRect b = BoundsRect();
    const TPoint at = placeInWorkArea(b);
    TRect to = Bounds(at.X, at.Y, b.Width(), b.Height());
    // Opened on a screen smaller than its minimum size, a window the user
    // may size goes below it to fit the screen, as it would after a change:
    // held at that minimum its caption buttons would stand off the screen,
    // and the user could not size it in. One whose minimum fits keeps the
    // size it was given (the user can make it smaller), and one opened again
    // on a screen with room gets its minimum back.
    bool fitChanged = false;
    if (Parent() == nullptr && FWindowState == wsNormal) {
        const TRect work = GetMonitorWorkArea(TPoint{b.Left + b.Width() / 2, b.Top + b.Height() / 2});
        if (!work.IsEmpty()) {
            const TRect none{0, 0, 0, 0};
            const TPoint before = FWorkAreaFit;
            fitConstraintsTo(work, none);
            fitChanged = FWorkAreaFit.X != before.X || FWorkAreaFit.Y != before.Y;
            // Held smaller by a smaller screen before, it opens at its own
            // size again where the screen has room.
            if (FWorkAreaFit.X != 0 || FWorkAreaFit.Y != 0 || FOwnSize.X > 0)
                to = fitOwnSize(work, b, none);
        }
    }
    if (to != b || fitChanged)
        setFittedBounds(to);
}

TRect TCustomForm::fitOwnSize(const TRect& Work, const TRect& B, const TRect& M)
{
    // A size a smaller work area took from the window is not its user's:
    // every later area gives the window as much of its own size as it has
    // room for.
    const TRect own = FOwnSize.X > 0 ? Bounds(B.Left, B.Top, FOwnSize.X, FOwnSize.Y) : B;
    fitConstraintsTo(Work, M);
    const TRect to = boundsInside(Work, own, M);
    if (to.Width() < own.Width() || to.Height() < own.Height()) {
        FOwnSize = TPoint{own.Width(), own.Height()};
        FFittedSize = TPoint{to.Width(), to.Height()};
    } else {
        FOwnSize = FFittedSize = TPoint{0, 0};
    }
    return to;
}

void TCustomForm::setFittedBounds(const TRect& B)
{
    const bool fitting = std::exchange(FFitting, true);
    SetBounds(B.Left, B.Top, B.Width(), B.Height());
    FFitting = fitting;
}

TRect TCustomForm::OwnNormalBounds() const
{
    const TRect b = NormalBounds();
    return FOwnSize.X > 0 ? Bounds(b.Left, b.Top, FOwnSize.X, FOwnSize.Y) : b;
}

TRect TCustomForm::boundsInside(const TRect& Work, const TRect& B, const TRect& M) const
{
    int width = B.Width(), height = B.Height();
    const TRect room = roomIn(Work, M);
    // The normal bounds of a maximised window shrink as its normal self would.
    if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) {
        const TSizeConstraints c = SizeLimits();
        width = std::max(std::min(width, room.Width()), std::max(1, c.MinWidth));
        height = std::max(std::min(height, room.Height()), std::max(1, c.MinHeight));
    }
    // Still larger than the area: its top left corner, with the caption
    // and the window menu, stays in it.
    const int left = std::max(room.Left, std::min(B.Left, room.Right - width));
    const int top = std::max(room.Top, std::min(B.Top, room.Bottom - height));
    return Bounds(left, top, width, height);
}

std::optional<TRect> TCustomForm::roomRegained(const TRect& B, const TRect& M) const
{
    // One sized below its constraints, or below its own size, for a
    // smaller screen gets them back once its screen has room for them; it
    // is left alone otherwise.
    if (FWorkAreaFit.X == 0 && FWorkAreaFit.Y == 0 && FOwnSize.X == 0 && !FOwnPlace)
        return std::nullopt;
    const TRect work = GetMonitorWorkArea(TPoint{B.Left + B.Width() / 2, B.Top + B.Height() / 2});
    if (work.IsEmpty())
        return std::nullopt;
    if (FOwnPlace && (B.Left != FOwnPlace->X || B.Top != FOwnPlace->Y))
        return work;
    const TPoint fit = workAreaFit(work, M);
    const TRect room = roomIn(work, M);
    const bool grows = FOwnSize.X > 0
                       && (B.Width() < std::min(FOwnSize.X, room.Width()) || B.Height() < std::min(FOwnSize.Y, room.Height()));
    if (!grows && fit.X == FWorkAreaFit.X && fit.Y == FWorkAreaFit.Y)
        return std::nullopt;
    return work;
}

void TCustomForm::WorkAreaChanged(const std::vector<TRect>& Before)
{
    if (!FShown || Parent() != nullptr || !HandleAllocated() || MovingOrSizing() || !Widget()->isVisible())
        return;
    // The window with a window manager's frame around it, as the user sees it.
    QWidget* w = Widget();
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    const TRect m = Rect(std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
                         std::max(0, frame.right() - inner.right()), std::max(0, frame.bottom() - inner.bottom()));
    const auto outer = [&m](const TRect& B) {
        return Rect(B.Left - m.Left, B.Top - m.Top, B.Right + m.Right, B.Bottom + m.Bottom);
    };
    const std::vector<TRect> after = MonitorWorkAreas();
    const TWindowState state = WindowState();
    if (state != wsNormal) {
        // A restore later comes back to the normal bounds: they move in
        // now, or the window would come back where no screen is.
        const TRect normal = NormalBounds();
        if (!normal.IsEmpty()) {
            std::optional<TRect> work = WorkAreaToMoveInto(outer(normal), Before, after);
            if (!work)
                work = roomRegained(normal, m);
            if (work && !work->IsEmpty())
                FNormalBounds = fitOwnSize(*work, normal, m);
        }
        if (state == wsMaximized && FCustomFrame) {
            fillMaximizedBounds();
            // Left at the size of the area before, or wider and taller than
            // the new one (a window manager that did not resize it at all,
            // where one that did holds it at most at its minimum one way):
            // it asks for the new area.
            const QSize shown = WindowOnScreen(Widget()->internalWinId())
                                    .value_or(TWindowOnScreen{QRect(), false, false, false})
                                    .Area.size();
            const TRect area = MaximizedBounds();
            if (!shown.isEmpty()
                && ((shown.width() > area.Width() && shown.height() > area.Height())
                    || std::any_of(Before.begin(), Before.end(), [&](const TRect& a) {
                           return a.Width() == shown.width() && a.Height() == shown.height();
                       })))
                settleMaximizedAfterWorkAreaChange();
        }
        return;
    }
    const TRect b = BoundsRect();
    // Moved by its user since a smaller area moved it: that place is its own.
    if (FOwnPlace && (b.Left != FFittedPlace.X || b.Top != FFittedPlace.Y))
        FOwnPlace.reset();
    std::optional<TRect> work = WorkAreaToMoveInto(outer(b), Before, after);
    if (!work)
        work = roomRegained(b, m);
    if (!work || work->IsEmpty())
        return;
    // An area with room again gives the window back its own place as far as
    // it has room for it, as it gives back its own size.
    const TRect from = FOwnPlace ? Bounds(FOwnPlace->X, FOwnPlace->Y, b.Width(), b.Height()) : b;
    const TRect to = fitOwnSize(*work, from, m);
    if (to.Left != from.Left || to.Top != from.Top) {
        if (!FOwnPlace)
            FOwnPlace = TPoint{b.Left, b.Top};
        FFittedPlace = TPoint{to.Left, to.Top};
    } else {
        FOwnPlace.reset();
    }
    if (to != b)
        setFittedBounds(to);
}

bool TCustomForm::PlaceSettling() const
{
    if (!HandleAllocated())
        return false;
    QWidget* w = const_cast<TCustomForm*>(this)->Widget();
    const auto* follower = dynamic_cast<const TPlaceFollower*>(
        w->findChild<QObject*>(QLatin1String(placeFollowerName), Qt::FindDirectChildrenOnly));
    return follower != nullptr && follower->Settling(w);
}

void TCustomForm::KeepFrameInWorkArea()
{
    if (!FShown || Parent() != nullptr || !HandleAllocated() || MovingOrSizing() || FWindowState != wsNormal
        || WindowState() != wsNormal || !Widget()->isVisible())
        return;
    QWidget* w = Widget();
    // Once the keeper of the place asked has mended a manager's misreading
    // of it: the window then stands where the program put it.
    if (PlaceAskedPending(w))
        return;
    const std::optional<QMargins> frame = WindowManagerFrame(w->internalWinId());
    const std::optional<TWindowOnScreen> shown = WindowOnScreen(w->internalWinId());
    if (!frame || !shown || !shown->Viewable || !shown->Framed || !shown->NormalState)
        return;
    const TRect b = BoundsRect();
    const TRect m = Rect(std::max(0, frame->left()), std::max(0, frame->top()), std::max(0, frame->right()),
                         std::max(0, frame->bottom()));
    const TRect work = GetMonitorWorkArea(TPoint{b.Left + b.Width() / 2, b.Top + b.Height() / 2});
    if (work.IsEmpty())
        return;
    const TRect outer = Rect(b.Left - m.Left, b.Top - m.Top, b.Right + m.Right, b.Bottom + m.Bottom);
    if (outer.Left >= work.Left && outer.Top >= work.Top && outer.Right <= work.Right && outer.Bottom <= work.Bottom)
        return;
    const TRect to = fitOwnSize(work, b, m);
    if (to != b)
        setFittedBounds(to);
}

void TCustomForm::settleMaximizedAfterWorkAreaChange()
{
    // A window manager sizes a maximised window to the new work area itself,
    // but may leave it as it stood when its minimum of the moment is larger
    // than the area (xfwm4 does, and keeps it so when the area grows
    // again): once the manager has handled the change (it answers a
    // question asked after it, however busy the machine is), a maximised
    // window the X server shows still as it stood when the change came, and
    // not filling the area, asks for the maximised area itself and stays
    // maximised. A size asked of a maximised window the manager would still
    // resize is taken for a restore (fluxbox takes it so, and then keeps
    // that size as the one its own restore comes back to); a change that
    // comes before the answer drops the wait for the one before.
    if (!HandleAllocated() || !WindowManagerManages(Widget()->winId()))
        return;
    const std::optional<TWindowOnScreen> then = WindowOnScreen(Widget()->internalWinId());
    if (!then)
        return;
    qCDebug(settleLog, "settle step asked after a screen change");
    AfterWindowManagerAnswers(Widget(), [this, before = then->Area] {
        if (!HandleAllocated() || FWindowState != wsMaximized || !FCustomFrame || !FShown || MovingOrSizing()) {
            qCDebug(settleLog, "settled after a screen change: no longer maximised");
            return;
        }
        const std::optional<TWindowOnScreen> shown = WindowOnScreen(Widget()->internalWinId());
        const TRect m = MaximizedBounds();
        const QRect area(m.Left, m.Top, m.Width(), m.Height());
        if (!shown || !shown->Viewable || shown->Area == area || shown->Area != before) {
            qCDebug(settleLog, "settled after a screen change: left to the window manager");
            return;
        }
        qCDebug(settleLog, "settled after a screen change: the maximised area asked");
        // A manager that takes this size for the end of the maximise is
        // asked the maximise again at its word (see followReportedState).
        // On an area with room for the whole minimum nothing else ends that
        // watch: it ends once the manager has fitted the window.
        FMaximizeThroughFit = true;
        FThroughFitUntilFilled = false;
        FThroughFitAskedWithRoom = FWorkAreaFit.X == 0 && FWorkAreaFit.Y == 0;
        SetBoundsRect(m);
        setToolkitStates(Qt::WindowMaximized);
        if (FThroughFitAskedWithRoom)
            endWatchOnceManagerFits(10);
    });
}

void TCustomForm::endWatchOnceManagerFits(int Rounds)
{
    // Each time the manager has answered since: once the X server shows the
    // window maximised by the manager and filling the area, the manager is
    // done with the size asked (it kept the window maximised, or was asked
    // the maximise again at its end of it), and a restore from then on is
    // the user's. A few rounds at most, each within the answer's bound: a
    // manager that never fits the window leaves the watch on, as before.
    AfterWindowManagerAnswers(Widget(), [this, Rounds] {
        if (!HandleAllocated() || !FMaximizeThroughFit || !FThroughFitAskedWithRoom)
            return;
        const std::optional<TWindowOnScreen> shown = WindowOnScreen(Widget()->internalWinId());
        const TRect m = MaximizedBounds();
        const QRect area(m.Left, m.Top, m.Width(), m.Height());
        if (shown && shown->Viewable && !shown->NormalState && shown->Area == area) {
            qCDebug(settleLog, "settled after a screen change: the manager fitted the window to the area asked");
            FMaximizeThroughFit = FThroughFitAskedWithRoom = false;
            return;
        }
        if (Rounds > 1)
            endWatchOnceManagerFits(Rounds - 1);
    });
}

void TCustomForm::ownSizeGiven(int AWidth, int AHeight)
{
    if (FOwnSize.X > 0 && (AWidth != FFittedSize.X || AHeight != FFittedSize.Y))
        FOwnSize = FFittedSize = TPoint{0, 0};
}

TWindowState TCustomForm::WindowState() const
{
    // A window with a frame of its own keeps its state itself: there may be
    // no window manager to ask.
    if (FShown && !FApplyingState && HandleAllocated() && !FCustomFrame) {
        const Qt::WindowStates s = const_cast<TCustomForm*>(this)->Widget()->windowState();
        return s.testFlag(Qt::WindowMinimized) ? wsMinimized : s.testFlag(Qt::WindowMaximized) ? wsMaximized : wsNormal;
    }
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    const TWindowState current = WindowState();
    if (current == wsNormal)
        FNormalBounds = BoundsRect();
    else if ((FNormalBounds.IsEmpty() || FWindowState == wsNormal) && HandleAllocated()) {
        const QRect g = Widget()->normalGeometry();
        if (g.isValid())
            FNormalBounds = Bounds(g.x(), g.y(), g.width(), g.height());
    }
    if (Value == wsMinimized && current != wsMinimized)
        FStateBeforeMinimize = current;
    FMaximizeThroughFit = FThroughFitUntilFilled = FThroughFitAskedWithRoom = false;
    FWindowState = Value;
    if (FShown)
        applyWindowState();
}

void TCustomForm::applyWindowState()
{
    QWidget* w = Widget();
    if (FCustomFrame) {
        // Normal comes back to the normal bounds by the form itself, inside
        // the frame it draws, and maximised fills the available screen when
        // no window manager does it. The window system is told the state
        // all the same, before the bounds, so that a window manager knows
        // the window maximised (its own menu says so, and it does not take
        // an undecorated window covering the screen for a full-screen one
        // and raise it over the program's stay-on-top windows), keeps the
        // normal bounds it restores to, sizes the maximised window and
        // minimises it.
        const bool maximized =
            FWindowState == wsMaximized || (FWindowState == wsMinimized && FStateBeforeMinimize == wsMaximized);
        const Qt::WindowStates s = (maximized ? Qt::WindowMaximized : Qt::WindowNoState)
                                   | (FWindowState == wsMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
        setToolkitStates(s);
        if (FWindowState != wsMinimized && !w->isVisible() && FShown) {
            FApplyingState = true;
            showWindow();
            FApplyingState = false;
        }
        if (FWindowState == wsMaximized)
            fillMaximizedBounds();
        else if (FWindowState == wsNormal) {
            applySizeLimits();  // the minimum held down while maximised
            // A Wayland compositor gives the restored window its size and
            // place back itself, once it has ended the maximise: a size
            // asked before that contradicts the maximised state.
            if (!FNormalBounds.IsEmpty() && !CompositorPlacesWindows())
                SetBoundsRect(FNormalBounds);
        }
        if (HandleAllocated())
            setToolkitStates(s);
        return;
    }
    FApplyingState = true;
    switch (FWindowState) {
    case wsMinimized: w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    case wsNormal:
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        if (!FNormalBounds.IsEmpty() && !CompositorPlacesWindows())
            SetBoundsRect(FNormalBounds);
        break;
    }
    FApplyingState = false;
}

namespace {
// Hears the window system's reports of a window's state (they come to the
// native window only, never for a state the program set itself) and acts
// on each once the report has been taken in.
class TStateWatch : public QObject {
public:
    explicit TStateWatch(std::function<void()> OnReport) : FOnReport(std::move(OnReport)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() == QEvent::WindowStateChange)
            QMetaObject::invokeMethod(this, FOnReport, Qt::QueuedConnection);
        return QObject::eventFilter(Watched, E);
    }

private:
    std::function<void()> FOnReport;
};
}  // namespace

void TCustomForm::setToolkitStates(Qt::WindowStates States)
{
    // The widget keeps a state of its own beside its native window's, and
    // drops its maximised mark at any size set while it is maximised: both
    // hear the state, the native window (and a window manager) once.
    QWidget* w = Widget();
    const Qt::WindowStates kept = Qt::WindowMinimized | Qt::WindowMaximized;
    const bool wasMaximized = toolkitStates().testFlag(Qt::WindowMaximized);
    FApplyingState = true;
    w->setWindowState((w->windowState() & ~kept) | States);
    if (QWindow* h = w->windowHandle(); h != nullptr) {
        if ((h->windowStates() & kept) != States)
            h->setWindowStates((h->windowStates() & ~kept) | States);
    }
    FApplyingState = false;
    watchReportedState();
    // Reports of states asked before this one may still come: they are
    // passed over until the window system reports this one.
    if (States.testFlag(Qt::WindowMaximized) != wasMaximized) {
        FStateAsked = true;
        FAskedMaximized = States.testFlag(Qt::WindowMaximized);
    }
}

void TCustomForm::watchReportedState()
{
    // Installed again on each new native window (a filter is installed once).
    QWindow* h = Widget()->windowHandle();
    if (h == nullptr)
        return;
    if (!FStateWatch)
        FStateWatch = std::make_unique<TStateWatch>([this] { followReportedState(); });
    h->installEventFilter(FStateWatch.get());
    if (!FDeletedStateWatch)
        FDeletedStateWatch =
            std::make_unique<TWindowManagerStateWatch>([this] { return HandleAllocated() ? Widget() : nullptr; });
    if (!FActiveWatch)
        FActiveWatch = std::make_unique<TActiveWindowWatch>([this] { return HandleAllocated() ? Widget() : nullptr; },
                                                            [this](bool Named) { followNamedActive(Named); });
}

void TCustomForm::followNamedActive(bool Named)
{
    // While no window of the program has the input focus, the frame is
    // drawn as the window manager shows the window: active while it names
    // it, and inactive once it names another. A window of ours with the
    // focus follows the focus.
    if (FCustomFrame && HandleAllocated() && QGuiApplication::focusWindow() == nullptr)
        Perform(WM_NCACTIVATE, Named ? 1 : 0, 0);
}

void TCustomForm::followReportedState()
{
    if (!FCustomFrame || !FShown || FApplyingState || !HandleAllocated())
        return;
    const Qt::WindowStates s = toolkitStates();
    if (s.testFlag(Qt::WindowMinimized) || FWindowState == wsMinimized)
        return;  // minimising and coming back are heard as the window's size message
    const bool maximized = s.testFlag(Qt::WindowMaximized);
    if (FStateAsked) {
        if (maximized == FAskedMaximized)
            FStateAsked = false;
        return;
    }
    const TWindowState reported = maximized ? wsMaximized : wsNormal;
    if (reported == FWindowState)
        return;
    // A window manager that had held the maximised window at its minimum,
    // wider or taller than a smaller screen's area, may end the maximise
    // when that minimum comes down (fluxbox does, when it fitted the window
    // before the program heard of the smaller screen), or take the area's
    // size the settle step asks for the end of it: the window is asked
    // maximised again, and the manager fits it to the area. Only the
    // manager's word ends that watch, a state the program gives the window,
    // or a screen with room for the whole minimum again (see
    // fitConstraintsTo): a restore after that is the user's own, through
    // the manager's menu or a task bar, and stands.
    if (reported == wsNormal && FMaximizeThroughFit) {
        FMaximizeThroughFit = FThroughFitUntilFilled = FThroughFitAskedWithRoom = false;
        setToolkitStates(Qt::WindowMaximized);
        return;
    }
    // The window manager places the window itself, and may have done so
    // already, in more than one step: the form asks no size of its own in
    // the middle of the maximise (a window manager takes an undecorated
    // window asking for the whole screen for a full-screen one, or a size
    // asked while it maximises as the end of the maximise). The normal
    // bounds are the last ones the window had in the normal state, and a
    // restore brings the window back to them.
    const TRect maximizedBounds = MaximizedBounds();
    FWindowState = reported;
    if (reported == wsNormal)
        applySizeLimits();  // the minimum held down while maximised
    if (reported == wsNormal && BoundsRect() == maximizedBounds && !FNormalBounds.IsEmpty()
        && !CompositorPlacesWindows())
        // The window manager's restore came while the form still counted
        // itself maximised, which kept its maximised bounds (the frame's look
        // follows a size message with the state then held): the normal
        // bounds come back from here.
        SetBoundsRect(FNormalBounds);
    // The frame's look follows the state as at any change of size.
    Perform(WM_SIZE, reported == wsMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(Width(), Height()));
}

Qt::WindowStates TCustomForm::toolkitStates() const
{
    QWidget* w = const_cast<TCustomForm*>(this)->Widget();
    const QWindow* h = w->windowHandle();
    return h != nullptr ? h->windowStates() : w->windowState();
}

TRect TCustomForm::NormalBounds() const
{
    if (WindowState() == wsNormal)
        return FForeignSize && FShown && !FNormalBounds.IsEmpty() ? FNormalBounds : BoundsRect();
    if (FNormalBounds.IsEmpty() && HandleAllocated()) {
        const QRect g = const_cast<TCustomForm*>(this)->Widget()->normalGeometry();
        if (g.isValid())
            return Bounds(g.x(), g.y(), g.width(), g.height());
    }
    return FNormalBounds;
}

void TCustomForm::SetNormalBounds(const TRect& Value)
{
    const TRect before = NormalBounds();
    if (WindowState() != wsNormal)
        ownSizeGiven(Value.Width(), Value.Height());
    if (WindowState() == wsNormal)
        SetBoundsRect(Value);
    else
        FNormalBounds = Value;
    // The bounds of a placement are the whole window's, frame included: a
    // frame that comes before the window is first shown keeps the window at
    // that size. Taken for a client size, the window would open larger by
    // the frame, and the right size asked again later would reach a window
    // manager in the middle of the window's first mapping, which may pass
    // it over. The size the form has, given back as it stands, is no new
    // one.
    if (!FFramed && (Value.Width() != before.Width() || Value.Height() != before.Height())) {
        FAskedWidth = Value.Width();
        FAskedHeight = Value.Height();
        FAskedOuter = true;
    }
}

namespace {
TCustomForm* formOf(HWND Wnd) { return dynamic_cast<TCustomForm*>(FindReceiver(Wnd)); }
}  // namespace

bool GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement)
{
    TCustomForm* form = formOf(Wnd);
    if (form == nullptr || Placement == nullptr)
        return false;
    *Placement = WINDOWPLACEMENT();
    // A manager's misplacing the program has heard of but not yet looked at
    // is mended first: a place read in the same turn (the program closing
    // as it starts) would keep the misreading for the next start.
    if (form->WindowState() == wsNormal && form->HandleAllocated())
        KeepPlaceAskedNow(form->Widget());
    switch (form->WindowState()) {
    case wsMinimized: Placement->showCmd = SW_SHOWMINIMIZED; break;
    case wsMaximized: Placement->showCmd = SW_SHOWMAXIMIZED; break;
    default: Placement->showCmd = SW_SHOWNORMAL; break;
    }
    Placement->rcNormalPosition = form->NormalBounds();
    return true;
}

bool SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement)
{
    TCustomForm* form = formOf(Wnd);
    if (form == nullptr || Placement == nullptr)
        return false;
    form->SetNormalBounds(Placement->rcNormalPosition);
    switch (Placement->showCmd) {
    case SW_SHOWNORMAL: case SW_SHOW: case SW_RESTORE: form->SetWindowState(wsNormal); break;
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: form->SetWindowState(wsMinimized); break;
    case SW_SHOWMAXIMIZED: form->SetWindowState(wsMaximized); break;
    default: break;
    }
    return true;
}

bool IsIconic(HWND Wnd)
{
    TCustomForm* form = formOf(Wnd);
    return form != nullptr && form->WindowState() == wsMinimized;
}

void TCustomForm::rememberNormalBounds()
{
    // A form with a frame of its own keeps its normal bounds itself: each
    // place and size the window takes in the normal state (the user's drag
    // through the window manager as well as the program's) is the one a
    // maximise by anyone returns to. A window manager's maximise gives the
    // window its new size before it reports the state: a size that fills
    // the maximised area is no normal one.
    if (!FCustomFrame || !FShown || Parent() != nullptr || FWindowState != wsNormal || FApplyingState
        || !HandleAllocated() || (toolkitStates() & (Qt::WindowMinimized | Qt::WindowMaximized)) != 0)
        return;
    const TRect b = BoundsRect();
    const TRect maximized = MaximizedBounds();
    if (b.Width() >= maximized.Width() && b.Height() >= maximized.Height())
        return;
    // The program's own bounds reach here before its window has them; the
    // window system's report, after the window took them.
    const bool reported = Widget()->geometry() == QRect(b.Left, b.Top, b.Width(), b.Height());
    const bool sameSize = !FNormalBounds.IsEmpty() && b.Width() == FNormalBounds.Width()
                          && b.Height() == FNormalBounds.Height();
    if (!reported) {
        if (!sameSize)
            FNormalShown = false;
        FNormalBounds = b;
        FForeignSize = false;
        return;
    }
    if (!sameSize && !FNormalBounds.IsEmpty() && !PointerButtonDown()) {
        // A size the window system gave that the program did not ask for and
        // the user is not making is not the window's own, and the stored
        // place never takes it: one from before the program's last request,
        // or put in its place (a window manager that passed the request over
        // while it mapped the window), or the first step of a window
        // manager's maximise (it fills the work area one way, then the other,
        // and then tells the state). A size the user made with the window
        // manager (an outline it drew while a button was down) comes after
        // the window had the program's size, and inside the work area.
        const bool spans = (b.Top <= maximized.Top && b.Bottom >= maximized.Bottom)
                           || (b.Left <= maximized.Left && b.Right >= maximized.Right);
        if (!FNormalShown || spans) {
            FForeignSize = true;
            return;
        }
    }
    FNormalBounds = b;
    FNormalShown = true;
    FForeignSize = false;
}
