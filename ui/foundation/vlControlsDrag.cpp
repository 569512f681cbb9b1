// vlControlsDrag.cpp - the mouse modes of the controls: dragging a control
// to others, the drag-detect loop and the middle-button auto-scroll mode,
// both modal loops of their own over an injectable loop.
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/controls/AppEventHooks.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/foundation/vlControls.h"
#include "ui/foundation/vlDragAndDrop.h"

namespace {

// The class-library drag object a control was last told of.
TDragObject*& currentDragObject()
{
    // One slot handed out by reference: DragOver writes it and GetCurrentDragObject reads it.
    static TDragObject* object = nullptr;
    return object;
}

// --------------------------------------------------------------- the loop

TWinControl* controlOfWidget(QObject* Receiver)
{
    // Climbs from the receiver through its parent widgets to the nearest one bridged to a control.
    // A bridge without an owner is passed over, and a receiver that is no widget gives null at
    // once.
    for (auto* w = qobject_cast<QWidget*>(Receiver); w != nullptr; w = w->parentWidget())
        if (auto* bridge = dynamic_cast<IToolkitWidget*>(w))
            if (TWinControl* c = bridge->OwnerControl())
                return c;
    return nullptr;
}

// What an input event stands for; false for any other event.
bool translate(QObject* Receiver, QEvent* E, TvlModalMessage& M)
{
    // A button other than left, right or middle gives WM_NULL, yet translate still returns true
    // with the position and control filled in.
    auto button = [](Qt::MouseButton B, UINT Left, UINT Right, UINT Middle) {
        return B == Qt::LeftButton ? Left : B == Qt::RightButton ? Right : B == Qt::MiddleButton ? Middle : WM_NULL;
    };
    switch (E->type()) {
    case QEvent::MouseMove: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(E);
        if (E->type() == QEvent::MouseMove)
            M.Msg = WM_MOUSEMOVE;
        else if (E->type() == QEvent::MouseButtonPress)
            M.Msg = button(m->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
        else if (E->type() == QEvent::MouseButtonRelease)
            M.Msg = button(m->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
        else
            M.Msg = button(m->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
        const QPointF g = m->globalPosition();
        M.ScreenPos = TPoint{int(g.x()), int(g.y())};
        break;
    }
    case QEvent::Wheel: {
        const QPointF g = static_cast<QWheelEvent*>(E)->globalPosition();
        M.Msg = WM_MOUSEWHEEL;
        M.ScreenPos = TPoint{int(g.x()), int(g.y())};
        break;
    }
    case QEvent::KeyPress: case QEvent::KeyRelease:
        M.Msg = E->type() == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
        M.WParam = QtKeyToVirtualKey(static_cast<QKeyEvent*>(E)->key());
        // A key event carries no pointer position, so the cursor's present one is taken.
        M.ScreenPos = Mouse->CursorPos();
        break;
    default:
        return false;
    }
    // Mouse input goes to the capture's holder, wherever the pointer is.
    M.Control = GetCaptureControl();
    if (M.Control == nullptr)
        M.Control = controlOfWidget(Receiver);
    return true;
}

// The real loop: the application's events, each offered to the filter
// first. Any other event is offered as WM_NULL, so that a filter notices
// a lost capture while the input is still.
class TEventModalLoop : public IvlModalLoop {
public:
    void Run(const std::function<bool(const TvlModalMessage&)>& Filter) override
    {
        QEventLoop loop;
        bool quit = false;
        // Runs can nest: each pushes its own loop and flag, and Quit works on the innermost. The
        // entry points at locals of this call, so it must be popped before Run is left by any
        // path.
        FRunning.push_back({&loop, &quit});
        const int hook = AddAppEventHook([&Filter, &quit](QObject* Receiver, QEvent* E) {
            // Events that still arrive after Quit pass on unfiltered.
            if (quit)
                return false;
            TvlModalMessage m;
            if (!translate(Receiver, E, m))
                m = TvlModalMessage{};
            return Filter(m);
        });
        try {
            // QEventLoop forgets a quit made before exec, so an early Quit is honoured through the
            // flag; without the test the loop would start and wait.
            if (!quit)
                loop.exec();
        } catch (...) {
            // The hook refers to Filter and quit by reference and must not outlive this call, even
            // when it ends by an exception.
            RemoveAppEventHook(hook);
            FRunning.pop_back();
            throw;
        }
        RemoveAppEventHook(hook);
        FRunning.pop_back();
    }
    void Quit() override
    {
        if (FRunning.empty())
            return;
        *FRunning.back().second = true;
        FRunning.back().first->quit();
    }

private:
    std::vector<std::pair<QEventLoop*, bool*>> FRunning;
};

struct TLoopState {
    TEventModalLoop Real;
    // Not owned. While it is null, GetModalLoop hands out Real.
    IvlModalLoop* Injected = nullptr;
};

TLoopState& loopState()
{
    static TLoopState s;
    return s;
}

// ------------------------------------------------------ the anchor window

// Marks where the middle-button mode started: a round window that shows
// which directions can scroll. Our own picture.
class TScrollAnchor : public QWidget {
public:
    // The window takes neither input nor activation, so the control being scrolled keeps both.
    // Flags, attributes and mask are set before show(). It is centred on the start: from (100,
    // 100) the 28 pixels run from 86 to 113 on both axes.
    TScrollAnchor(bool AHorizontal, bool AVertical, TPoint AStart)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          FHorizontal(AHorizontal), FVertical(AVertical)
    {
        setObjectName(QStringLiteral("vlScrollAnchor"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(AStart.X - Size / 2, AStart.Y - Size / 2, Size, Size);
        setMask(CreateEllipticRgn(0, 0, Size + 1, Size + 1).Region());
        show();
    }
    static constexpr int Size = 28;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorToQColor(clWindow));
        p.setPen(ColorToQColor(clWindowText));
        p.setBrush(ColorToQColor(clWindowText));
        const int c = Size / 2;
        p.drawEllipse(QRect(c - 2, c - 2, 4, 4));
        auto arrow = [&p](QPoint A, QPoint B, QPoint C) { p.drawPolygon(QPolygon({A, B, C})); };
        // Each arrow is a triangle given tip first. With c = 14 the upper one has its tip at (14,
        // 3) and its base from (10, 8) to (18, 8); the lower one mirrors it with the tip at y 24.
        if (FVertical) {
            arrow({c, 3}, {c - 4, 8}, {c + 4, 8});
            arrow({c, Size - 4}, {c - 4, Size - 9}, {c + 4, Size - 9});
        }
        if (FHorizontal) {
            arrow({3, c}, {8, c - 4}, {8, c + 4});
            arrow({Size - 4, c}, {Size - 9, c - 4}, {Size - 9, c + 4});
        }
        // With the brush still set, the outline would be filled and cover the dot and arrows.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(0, 0, Size - 1, Size - 1));
    }

private:
    bool FHorizontal, FVertical;
};

}  // namespace

// Null brings the real loop back. The caller keeps ownership, and the loop must live as long as it
// is set here.
void SetModalLoop(IvlModalLoop* ALoop) { loopState().Injected = ALoop; }

IvlModalLoop* GetModalLoop()
{
    TLoopState& s = loopState();
    return s.Injected != nullptr ? s.Injected : &s.Real;
}

TDragObject* GetCurrentDragObject() { return currentDragObject(); }

// Asks for the keyboard state at the moment of the call, not the state at the last event
// processed.
bool IsControlKeyDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

// ------------------------------------------------------- drag detection

TDragDetectResult CheckDragDetect(TWinControl* Wnd)
{
    // The pointer may wander by the threshold to either side before it counts as a drag. With a
    // threshold of 5 and the cursor at (100, 100) the area starts at (95, 95) and is 10 wide and
    // high, so a move to (110, 100) is a drag.
    const int side = 2 * Mouse->DragThreshold();
    const TPoint centre = Mouse->CursorPos();
    const TRect area = Bounds(centre.X - side / 2, centre.Y - side / 2, side, side);
    // This stands if the loop ends without finish having been called.
    TDragDetectResult result = ddrCancel;
    bool done = false;
    SetCaptureControl(Wnd);
    // Fetched once, so that finish quits the same loop that Run was called on, even if another is
    // injected meanwhile.
    IvlModalLoop* loop = GetModalLoop();
    auto finish = [&](TDragDetectResult Value) {
        result = Value;
        done = true;
        loop->Quit();
    };
    // Gives the capture up only while Wnd still holds it; otherwise it would be taken from
    // whichever control got it since.
    auto release = [Wnd] {
        if (HasMouseCapture(Wnd))
            SetCaptureControl(nullptr);
    };
    try {
        loop->Run([&](const TvlModalMessage& M) {
            if (done)
                return false;
            // Checked before the message itself, so a lost capture cancels on any event, WM_NULL
            // included.
            if (!HasMouseCapture(Wnd)) {
                finish(ddrCancel);
                return false;
            }
            switch (M.Msg) {
            case WM_KEYDOWN: case WM_KEYUP:
                if (M.WParam == VK_ESCAPE)
                    finish(ddrCancel);
                break;
            case WM_MOUSEMOVE:
                if (M.Control == Wnd && !area.Contains(M.ScreenPos))
                    finish(ddrDrag);
                break;
            // A release of any of the three buttons inside the area means a plain click, not a
            // drag.
            case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
                finish(ddrNone);
                break;
            default:
                break;
            }
            return false;  // every message is dispatched, the last one too
        });
    } catch (...) {
        release();
        throw;
    }
    release();
    return result;
}

// ------------------------------------------------- dragging the control

namespace {

std::unique_ptr<TDragObject> makeDragControlObject(TvlControl* AControl)
{
    return std::make_unique<TvlDragControlObject>(AControl);
}

std::unique_ptr<TvlDragImageList> makeDragImageList() { return std::make_unique<TvlDragImageList>(nullptr); }

}  // namespace

// Descendants return another factory here to change the drag object's class. It is a function
// rather than an object, so nothing is made unless DoStartDrag needs it.
TvlDragControlObjectClass TvlControl::GetDragObjectClass() const { return makeDragControlObject; }

TvlDragImagesClass TvlControl::GetDragImagesClass() const { return makeDragImageList; }

bool TvlControl::IsCopyDragDrop() const { return IsControlKeyDown(); }

void TvlControl::DoStartDrag(TDragObject*& DragObject)
{
    // Pending painting is finished before the drag begins.
    Update();
    TCustomControl::DoStartDrag(DragObject);
    // The inherited call may have supplied an object through the reference; the factory runs only
    // when it did not. AdoptDragObject takes the ownership and returns the plain pointer.
    if (DragObject == nullptr)
        DragObject = AdoptDragObject(GetDragObjectClass()(this));
    if (!StartDrag(DragObject)) {
        AdoptDragObject(nullptr);  // frees the object made here
        DragObject = nullptr;
        CancelDrag();
    }
}

void TvlControl::DoEndDrag(TObject* Target, int X, int Y)
{
    TCustomControl::DoEndDrag(Target, X, Y);
    // Dropped after each drag, so that the next one draws its images afresh in GetDragImages.
    FDragImages.reset();
}

void TvlControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Recorded before the inherited call, so that code run from there already finds the object
    // through GetCurrentDragObject. Leaving a control clears it.
    if (auto* object = dynamic_cast<TDragObject*>(Source))
        currentDragObject() = State == dsDragLeave ? nullptr : object;
    TCustomControl::DragOver(Source, X, Y, State, Accept);
}

TDragImageList* TvlControl::GetDragImages()
{
    if (!HasDragImages())
        return nullptr;
    // Made on the first request and kept by the control until DoEndDrag. A list left empty by
    // InitDragImages is kept too, but callers get null for it.
    if (FDragImages == nullptr) {
        FDragImages = GetDragImagesClass()();
        InitDragImages(FDragImages.get());
    }
    return FDragImages->Count() > 0 ? FDragImages.get() : nullptr;
}

void TvlControl::InitDragImages(TvlDragImageList* AImages)
{
    const TPoint size = GetDragImagesSize();
    // An image list has no empty size: without one it stays empty.
    if (size.X <= 0 || size.Y <= 0)
        return;
    AImages->SetWidth(size.X);
    AImages->SetHeight(size.Y);
    TBitmap bitmap;
    bitmap.SetSize(size.X, size.Y);
    {
        // The canvas wrapper ends with this block, before the image list reads the bitmap.
        TvlCanvas canvas(bitmap.Canvas());
        DrawDragImage(&canvas, Rect(0, 0, size.X, size.Y));
    }
    // Pixels in the bitmap's transparent colour are masked out, so the drag image need not be a
    // full rectangle.
    AImages->AddMasked(&bitmap, bitmap.TransparentColor());
}

// ------------------------------------------------------------ mouse down

void TvlControl::AfterMouseDown(TMouseButton Button, int X, int Y)
{
    // Only a press the control still holds may start a drag. A windowed
    // control holds its press through the toolkit's grab, which is what
    // csCaptureMouse asks for; a press refused because the control could
    // not take the focus gave that capture up in MouseDown.
    const bool captured = ControlStyle().Contains(csCaptureMouse) && !FMouseDownRefused
                       && (GetCaptureControl() == nullptr || HasMouseCapture(this));
    // The order matters: CheckDragDetect runs a modal loop and takes the capture, so it comes
    // last, once every cheaper condition has allowed a drag. BeginDrag is told to start at once
    // because the pointer has already left the threshold area.
    if (Button == mbLeft && DragMode() == dmAutomatic && captured
        && (!IsDesigning() || AllowAutoDragAndDropAtDesignTime(X, Y, TShiftState{})) && CanDrag(X, Y)
        && CheckDragDetect(this) == ddrDrag)
        BeginDrag(true, -1);
    if (Button == mbMiddle)
        scrollContentMode();
}

// The middle-button auto-scroll mode: the content scrolls toward the
// pointer, faster the farther it is from where the mode began, until a key
// (Escape), a click or the wheel ends it.
void TvlControl::scrollContentMode()
{
    // With no visible scroll bar there is nowhere to scroll, and the mode does not start.
    const bool horizontal = IsHScrollBarVisible(), vertical = IsVScrollBarVisible();
    if (!horizontal && !vertical)
        return;
    FScrollingContent = true;
    const TPoint start = Mouse->CursorPos();
    TvlDirection direction = dirNone;
    int speed = 1;
    int ticks = 0;
    bool moved = false;
    bool done = false;
    TPoint last = start;
    auto anchor = std::make_unique<TScrollAnchor>(horizontal, vertical, start);
    const int w = TScrollAnchor::Size;

    // While a direction is set the cursor shows it; at rest it shows which axes can scroll.
    auto cursor = [&] {
        switch (direction) {
        case dirLeft: return crvlLeftScroll;
        case dirRight: return crvlRightScroll;
        case dirUp: return crvlUpScroll;
        case dirDown: return crvlDownScroll;
        default: return horizontal && vertical ? crvlFullScroll : horizontal ? crvlHorScroll : crvlVerScroll;
        }
    };
    QGuiApplication::setOverrideCursor(ScreenCursor(cursor()));
    auto follow = [&](const TPoint& P) {
        // The resting zone is the anchor's square. An axis that cannot scroll is widened to the
        // whole screen, so with only a vertical bar a sideways move within the screen does not
        // leave the zone.
        TRect zone = Bounds(start.X - w / 2, start.Y - w / 2, w, w);
        if (!horizontal) {
            zone.Left = 0;
            zone.Right = Screen != nullptr ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
        }
        if (!vertical) {
            zone.Top = 0;
            zone.Bottom = Screen != nullptr ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
        }
        if (zone.Contains(P)) {
            direction = dirNone;
            speed = 0;
        } else {
            // Stays set even if the pointer returns to the zone; from then on releasing the middle
            // button ends the mode.
            moved = true;
            const int dx = P.X - start.X, dy = P.Y - start.Y;
            int distance;
            // With both bars the larger offset decides and a tie goes to the vertical: dx 30 and
            // dy -30 scroll up. With one bar only its own axis counts.
            if (!horizontal || (vertical && std::abs(dy) >= std::abs(dx))) {
                direction = dy < 0 ? dirUp : dirDown;
                distance = std::abs(dy);
            } else {
                direction = dx < 0 ? dirLeft : dirRight;
                distance = std::abs(dx);
            }
            // One step faster for every 5 pixels beyond the anchor's half size of 14. A distance
            // of 40 gives 26 / 5 + 1 = 6, so a line every 7 ticks or 140 ms; from 69 on it is 12.
            // The cap keeps the timer's divisor 13 - speed at 1 or more.
            speed = std::min((distance - w / 2) / 5 + 1, 12);
        }
        // Replaces the cursor set at the start instead of stacking another, so the single restore
        // in cleanUp is enough.
        QGuiApplication::changeOverrideCursor(ScreenCursor(cursor()));
    };

    IvlModalLoop* loop = GetModalLoop();
    auto finish = [&] {
        done = true;
        loop->Quit();
    };
    TvlTimer timer(nullptr);
    timer.SetInterval(20);
    timer.SetOnTimer(TNotifyEvent::FromFunction([&](TObject*) {
        if (done)
            return;
        // The timer checks too, so a lost capture ends the mode even when no input event arrives.
        if (!HasMouseCapture(this)) {
            finish();
            return;
        }
        // One line every (13 - speed) ticks: every 240 ms at speed 1, every
        // tick at speed 12.
        if (++ticks % (13 - speed) == 0)
            ScrollContent(direction);
    }));
    // Must precede the loop: both the filter and the timer take a missing capture as the end of
    // the mode.
    SetMouseCapture(this, true);
    // Undoes everything the mode set up, on the normal way out and on an exception alike. The
    // timer stops first, so no tick scrolls during the rest, and the capture is released only if
    // it is still held here.
    auto cleanUp = [&] {
        timer.SetEnabled(false);
        if (HasMouseCapture(this))
            SetMouseCapture(this, false);
        anchor.reset();
        QGuiApplication::restoreOverrideCursor();
        FScrollingContent = false;
    };
    try {
        loop->Run([&](const TvlModalMessage& M) {
            if (done)
                return false;
            if (!HasMouseCapture(this)) {
                finish();
                return false;
            }
            switch (M.Msg) {
            case WM_KEYDOWN: case WM_KEYUP:
                if (M.WParam == VK_ESCAPE)
                    finish();
                return false;
            case WM_MOUSEMOVE:
                // Starts out as the start point, so a move event that reports an unchanged
                // position neither recomputes the direction nor counts as movement.
                if (M.ScreenPos != last) {
                    follow(M.ScreenPos);
                    last = M.ScreenPos;
                }
                return false;
            case WM_MBUTTONUP:
                // A press and release without moving leaves the mode on
                // until the next click.
                if (moved)
                    finish();
                return false;
            default:
                // The range also takes in the releases and double clicks of the left and right
                // buttons, whose codes lie between the two. WM_MBUTTONDBLCLK lies beyond it and is
                // named separately; WM_MBUTTONUP was handled above.
                if ((M.Msg >= WM_LBUTTONDOWN && M.Msg <= WM_MBUTTONDOWN) || M.Msg == WM_MBUTTONDBLCLK
                    || M.Msg == WM_MOUSEWHEEL) {
                    finish();
                    return true;  // ends the mode and goes no further
                }
                return false;
            }
        });
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// ------------------------------------------------------------- metrics, keys

void TvlControl::systemMetricsChanged()
{
    // FVScrollBar is used below on the strength of this test of FHScrollBar, so the two must exist
    // together.
    if (!HasScrollBars() || FHScrollBar == nullptr)
        return;
    const int height = GetSystemMetrics(SM_CYHSCROLL), width = GetSystemMetrics(SM_CXVSCROLL);
    // Unchanged sizes skip the new layout that BoundsChanged would bring.
    if (height == FHScrollBar->Height() && width == FVScrollBar->Width())
        return;
    FHScrollBar->SetHeight(height);
    FVScrollBar->SetWidth(width);
    BoundsChanged();
}

bool TvlControl::WantsKey(uint16_t Key) const
{
    // The control answers through its dialog code, so a handler of WM_GETDLGCODE decides here as
    // well. Perform is not const, hence the cast.
    const LRESULT codes = const_cast<TvlControl*>(this)->Perform(WM_GETDLGCODE);
    if ((codes & DLGC_WANTALLKEYS) != 0)
        return true;
    if (Key == VK_TAB)
        return (codes & DLGC_WANTTAB) != 0;
    if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN)
        return (codes & DLGC_WANTARROWS) != 0;
    // Keys other than Tab and the arrows are wanted only through DLGC_WANTALLKEYS.
    return false;
}
