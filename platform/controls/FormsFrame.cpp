// FormsFrame.cpp - the frame a form draws itself (a skin's): its margins,
// its hit test, the moves and sizes by its caption and edges, its window
// menu, and the maximised window filling the screen without a manager.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/FormsPrivate.h"
#include "platform/controls/WaylandDecoration.h"
#include "platform/controls/WindowManager.h"
#include "platform/rtl/Exception.h"

using namespace FormsPrivate;

bool FormsPrivate::isSizingHit(LRESULT Hit)
{
    return Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT;
}

namespace {

bool hitsLeft(LRESULT Hit) { return Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT; }
bool hitsRight(LRESULT Hit) { return Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT; }
bool hitsTop(LRESULT Hit) { return Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT; }
bool hitsBottom(LRESULT Hit) { return Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT; }

// A size within Min..Max (0: no limit) and never below Floor.
int fitSize(int Size, int Min, int Max, int Floor)
{
    if (Max > 0)
        Size = std::min(Size, Max);
    return std::max({Size, Min, Floor});
}

}  // namespace

bool TCustomForm::sizeable() const
{
    return (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) && WindowState() == wsNormal;
}

TRect TCustomForm::NonClientMargins() const
{
    return FCustomFrame ? FNCMargins : TRect{0, 0, 0, 0};
}

void TCustomForm::recalcNonClient()
{
    FNCMargins = TRect{0, 0, 0, 0};
    if (!FCustomFrame)
        return;
    FNCMargins = AskNonClientFrame();
}

void TCustomForm::showWindow()
{
    QWidget* w = Widget();
    const bool fresh = w->windowHandle() == nullptr || !w->windowHandle()->isVisible();
    w->show();
    if (fresh)
        askCompositorFrame();
}

void TCustomForm::askCompositorFrame()
{
    FCompositorQuestion.reset();
    if (Parent() != nullptr || !HandleAllocated() || (!FCustomFrame && !FCompositorFrame))
        return;
    // A window the toolkit frames itself has the toolkit's own question
    // asked already; the compositor takes one alone.
    QWindow* window = Widget()->windowHandle();
    if (window == nullptr || !window->flags().testFlag(Qt::FramelessWindowHint))
        return;
    // A compositor that draws a title bar above the window (a tiling one
    // above each window it tiles) draws it whatever the window asks: the
    // program asks to draw its own, and the answer says who does. Once the
    // compositor draws it, the caption has left the window: a native window
    // made anew asks the compositor to go on drawing it.
    FCompositorQuestion = TWaylandDecoration::Ask(window, FCompositorFrame ? daByCompositor : daByProgram, [this] {
        if (FCompositorFrame)
            return;
        FCompositorFrame = true;
        SafeCall([&] { Perform(CM_COMPOSITORFRAME, 0, 0); });
    });
}

void TCustomForm::withdrawCompositorQuestion()
{
    FCompositorQuestion.reset();
}

void TCustomForm::SetCustomFrame(bool Value, bool KeepBounds)
{
    if (FCustomFrame == Value)
        return;
    // Framed before it was ever shown: the client is the size the program
    // asked, before constraints meant for the framed window bent it.
    const bool asked = !FFramed && Value && FAskedWidth >= 0;
    const bool outer = asked && FAskedOuter;
    TRect client = asked ? Rect(0, 0, FAskedWidth, FAskedHeight) : ClientRect();
    FFramed = true;
    QPointer<QWidget> focus;
    bool active = false;
    if (HandleAllocated()) {
        QWidget* f = QApplication::focusWidget();
        if (f != nullptr && f->window() == Widget())
            focus = f;
        active = Widget()->isActiveWindow();
    }
    // From here the form keeps its state itself: it starts from the one
    // the window system has.
    if (Value)
        FWindowState = WindowState();
    FCustomFrame = Value;
    recalcNonClient();
    if (outer) {
        // A placement's size holds the frame: the client is what it leaves.
        const TRect m = NonClientMargins();
        client = Rect(0, 0, std::max(0, FAskedWidth - m.Left - m.Right), std::max(0, FAskedHeight - m.Top - m.Bottom));
    }
    if (!Value)
        FWindowRegion = QRegion();
    if (HandleAllocated()) {
        // New window flags make a new native window, hidden: it comes back
        // at the form's place.
        applyWindowFlags();
        QWidget* w = Widget();
        if (FWindowRegion.isEmpty())
            w->clearMask();
        else
            w->setMask(FWindowRegion);
        w->setGeometry(Left(), Top(), Width(), Height());
    }
    // The client area keeps its size; the window grows or shrinks by the frame.
    const TRect m = NonClientMargins();
    if (WindowState() == wsNormal) {
        if (!KeepBounds)
            SetBounds(Left(), Top(), client.Width() + m.Left + m.Right, client.Height() + m.Top + m.Bottom);
        // Placed by its Position before the frame came: placed again at its new size.
        if (FPositioned)
            applyPosition();
    }
    FPositioned = false;
    if (HandleAllocated()) {
        PlaceChildWidgets();
        Invalidate();
        // The new native window takes the activation and the focus back once
        // the window system has shown it.
        if (FShown && active) {
            const QPointer<QWidget> window(Widget());
            QMetaObject::invokeMethod(
                window,
                [window, focus] {
                    if (!window || !window->isVisible())
                        return;
                    ActivateWindow(window);
                    if (focus)
                        focus->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
    }
    Realign();
}

bool TCustomForm::fillsMaximizedBounds() const
{
    const TRect m = MaximizedBounds();
    return Width() == m.Width() && Height() == m.Height();
}

void TCustomForm::fillMaximizedBounds()
{
    // A window manager sizes a window it knows maximised itself, to the
    // area it keeps for that; a size asked of it besides would come in the
    // middle of its maximise, and an undecorated window asking for the
    // whole screen is taken for a full-screen one; a Wayland compositor
    // ends the program for a size other than the maximised one it
    // configured. Without one the form fills the available screen itself.
    if (HandleAllocated() && (WindowManagerManages(Widget()->winId()) || CompositorPlacesWindows()))
        return;
    SetBoundsRect(MaximizedBounds());
}

void TCustomForm::FrameChanged()
{
    recalcNonClient();
    if (WindowState() == wsMaximized && FCustomFrame)
        fillMaximizedBounds();
    if (HandleAllocated()) {
        PlaceChildWidgets();
        Invalidate();
    }
    Realign();
}

void TCustomForm::SetWindowRegion(const TRegion* Region)
{
    FWindowRegion = Region != nullptr ? Region->Region() : QRegion();
    if (!HandleAllocated())
        return;
    if (FWindowRegion.isEmpty())
        Widget()->clearMask();
    else
        Widget()->setMask(FWindowRegion);
}

TRect TCustomForm::MaximizedBounds() const
{
    const QScreen* screen = HandleAllocated() ? const_cast<TCustomForm*>(this)->Widget()->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return BoundsRect();
    const QRect r = ScreenWorkArea(screen);
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

LRESULT TCustomForm::defaultHitTest(TPoint ScreenPos) const
{
    if (!HandleAllocated())
        return HTNOWHERE;
    const QPoint origin = const_cast<TCustomForm*>(this)->Widget()->mapToGlobal(QPoint(0, 0));
    const int x = ScreenPos.X - origin.x(), y = ScreenPos.Y - origin.y();
    const int w = Width(), h = Height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return HTNOWHERE;
    const TRect m = NonClientMargins();
    if (x >= m.Left && x < w - m.Right && y >= m.Top && y < h - m.Bottom)
        return HTCLIENT;
    if (sizeable()) {
        // The top edge is a thin strip above the caption; corners reach
        // along both edges.
        constexpr int corner = 16;
        const int topEdge = std::min<int>(m.Top, 4);
        const bool left = x < m.Left, right = x >= w - m.Right, top = y < topEdge, bottom = y >= h - m.Bottom;
        if (top || bottom) {
            if (x < corner)
                return top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (x >= w - corner)
                return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return top ? HTTOP : HTBOTTOM;
        }
        if (left || right) {
            if (y < corner)
                return left ? HTTOPLEFT : HTTOPRIGHT;
            if (y >= h - corner)
                return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return left ? HTLEFT : HTRIGHT;
        }
    }
    return y < m.Top ? HTCAPTION : HTBORDER;
}

bool TCustomForm::NonClientMouse(QEvent* E)
{
    auto* m = static_cast<QMouseEvent*>(E);
    const TPoint g{int(m->globalPosition().x()), int(m->globalPosition().y())};
    const QEvent::Type type = E->type();
    if (FCaptionPress) {
        // A press on the caption moves the window once the pointer moves
        // with it held; a window manager's move taken at the press itself
        // would swallow the second click of a double click.
        if (type == QEvent::MouseMove && m->buttons().testFlag(Qt::LeftButton)) {
            if ((g.X - FCaptionPressAt.X) * (g.X - FCaptionPressAt.X) + (g.Y - FCaptionPressAt.Y) * (g.Y - FCaptionPressAt.Y)
                < QApplication::startDragDistance() * QApplication::startDragDistance())
                return true;
            FCaptionPress = false;
            StartMoveSize(HTCAPTION, FCaptionPressAt);
            if (MovingOrSizing())
                dragTo(g);
            return true;
        }
        if (type != QEvent::MouseButtonDblClick)
            FCaptionPress = false;
    }
    if (MovingOrSizing()) {
        if (type == QEvent::MouseMove) {
            if (m->buttons().testFlag(Qt::LeftButton))
                dragTo(g);
            else
                endDrag();
        } else if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
            dragTo(g);
            endDrag();
        }
        return true;
    }
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // A minimised window the pointer can reach is not minimised any more
    // (without a window manager nothing hides it).
    if (press && FCustomFrame && FWindowState == wsMinimized)
        SetWindowState(FStateBeforeMinimize);
    if (!FCustomFrame) {
        // A window without any frame moves or sizes by what its hit test says.
        if (FBorderStyle != bsNone || type != QEvent::MouseButtonPress || m->button() != Qt::LeftButton)
            return false;
        const LRESULT hit = Perform(WM_NCHITTEST, 0, MakeLParam(g.X, g.Y));
        if (hit != HTCAPTION && !isSizingHit(hit))
            return false;
        StartMoveSize(hit, g);
        return true;
    }
    const QPoint local = m->position().toPoint();
    const TRect mg = FNCMargins;
    if (local.x() >= mg.Left && local.x() < Width() - mg.Right && local.y() >= mg.Top
        && local.y() < Height() - mg.Bottom)
        return false;
    const LRESULT hit = Perform(WM_NCHITTEST, 0, MakeLParam(g.X, g.Y));
    if (hit == HTCLIENT)
        return false;
    const bool left = m->button() == Qt::LeftButton, right = m->button() == Qt::RightButton;
    UINT msg = WM_NCMOUSEMOVE;
    switch (type) {
    case QEvent::MouseMove: break;
    case QEvent::MouseButtonPress: msg = left ? WM_NCLBUTTONDOWN : right ? WM_NCRBUTTONDOWN : WM_NULL; break;
    case QEvent::MouseButtonRelease: msg = left ? WM_NCLBUTTONUP : right ? WM_NCRBUTTONUP : WM_NULL; break;
    case QEvent::MouseButtonDblClick: msg = left ? WM_NCLBUTTONDBLCLK : WM_NULL; break;
    default: return false;
    }
    if (msg == WM_NULL)
        return true;  // other buttons on the frame do nothing
    Perform(msg, WPARAM(hit), MakeLParam(g.X, g.Y));
    return true;
}

void TCustomForm::StartMoveSize(LRESULT Hit, TPoint Start)
{
    if (!HandleAllocated() || (Hit != HTCAPTION && !isSizingHit(Hit)))
        return;
    // With the button held the form follows the pointer itself: a window
    // manager would start from where the pointer is when it hears of the
    // move, a while after the press, and lose the way made since. A Wayland
    // compositor alone moves a window, and only by the move the window
    // starts while its user holds the button (on the press's serial): the
    // toolkit's own title bars do so.
    QWindow* window = Widget()->windowHandle();
    if (window != nullptr
        && (!QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) || CompositorPlacesWindows())) {
        Qt::Edges edges;
        if (hitsLeft(Hit)) edges |= Qt::LeftEdge;
        if (hitsRight(Hit)) edges |= Qt::RightEdge;
        if (hitsTop(Hit)) edges |= Qt::TopEdge;
        if (hitsBottom(Hit)) edges |= Qt::BottomEdge;
        if (Hit == HTCAPTION ? window->startSystemMove() : window->startSystemResize(edges))
            return;
    }
    // No window manager does it: the form follows the pointer itself, from
    // where the window stands now (a window manager may have moved it since
    // the form last heard).
    TRect from = BoundsRect();
    std::optional<QPoint> reported;
    if (const std::optional<QPoint> at = followWindowPlace(this, reported))
        from = Bounds(at->x(), at->y(), from.Width(), from.Height());
    FDrag = TDrag{Hit, Start, from};
    Widget()->grabMouse();
}

void TCustomForm::dragTo(TPoint Pos)
{
    const int dx = Pos.X - FDrag.Start.X, dy = Pos.Y - FDrag.Start.Y;
    const TRect b = FDrag.Bounds;
    FPositioned = false;
    if (FDrag.Hit == HTCAPTION) {
        SetBounds(b.Left + dx, b.Top + dy, b.Width(), b.Height());
        return;
    }
    const TSizeConstraints c = SizeLimits();
    const TRect m = NonClientMargins();
    int left = b.Left, top = b.Top, right = b.Right, bottom = b.Bottom;
    if (hitsLeft(FDrag.Hit)) left += dx;
    if (hitsRight(FDrag.Hit)) right += dx;
    if (hitsTop(FDrag.Hit)) top += dy;
    if (hitsBottom(FDrag.Hit)) bottom += dy;
    const int w = fitSize(right - left, c.MinWidth, c.MaxWidth, m.Left + m.Right + 1);
    const int h = fitSize(bottom - top, c.MinHeight, c.MaxHeight, m.Top + m.Bottom + 1);
    // The edge held stays where it is; the one dragged gives way to the limits.
    if (hitsLeft(FDrag.Hit))
        left = right - w;
    if (hitsTop(FDrag.Hit))
        top = bottom - h;
    SetBounds(left, top, w, h);
}

void TCustomForm::endDrag()
{
    FDrag = TDrag{};
    if (!HandleAllocated())
        return;
    Widget()->releaseMouse();
    // A window manager may keep the window short of where the drag asked
    // (inside the work area) and say nothing of it: the form hears where it
    // stands once the manager has had a moment for the last request. Heard
    // before that, the place is the one before, and the manager's move
    // after it is heard as any.
    QTimer::singleShot(100, Widget(), [this] {
        std::optional<QPoint> reported;
        followWindowPlace(this, reported);
    });
}

std::vector<TSystemMenuItem> TCustomForm::SystemMenu() const
{
    constexpr UINT off = MF_GRAYED | MF_DISABLED;
    const TWindowState state = WindowState();
    const bool resizable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    auto item = [](WPARAM Command, const char* Text, bool Enabled) {
        return TSystemMenuItem{Command, String::fromLatin1(Text), Enabled ? UINT(MF_ENABLED) : off};
    };
    std::vector<TSystemMenuItem> items;
    if (FBorderStyle == bsDialog) {
        items.push_back(item(SC_MOVE, "&Move", state != wsMaximized));
    } else {
        items.push_back(item(SC_RESTORE, "&Restore", state != wsNormal));
        items.push_back(item(SC_MOVE, "&Move", state != wsMaximized));
        items.push_back(item(SC_SIZE, "&Size", resizable && state == wsNormal));
        if (FBorderIcons.Contains(biMinimize))
            items.push_back(item(SC_MINIMIZE, "Mi&nimize", state != wsMinimized));
        if (FBorderIcons.Contains(biMaximize))
            items.push_back(item(SC_MAXIMIZE, "Ma&ximize", state != wsMaximized));
    }
    items.push_back(TSystemMenuItem{});
    items.push_back(item(SC_CLOSE, "&Close\tAlt+F4", true));
    return items;
}
