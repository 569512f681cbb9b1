// ScrollBars.cpp - our own scroll bars over Qt's scroll areas: Qt keeps the
// range, page and position in step with the content; the look, the hit
// test and the tracking are the classic bar's.
#include "platform/controls/ScrollBars.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "platform/graphics/SysMetrics.h"

namespace {

// Below this the thumb would be too small to take.
constexpr int minThumbLength = 8;
// A held arrow or track steps once at the press, again after this delay, then at the shorter
// interval below.
constexpr int repeatDelayMs = 350;
constexpr int repeatIntervalMs = 50;

// Qt's half keeps range and value, the other half does geometry, painting and tracking. event()
// turns Qt events into window messages and sends them through WindowProc, so a replaced procedure
// sees them before the default one does.
class TScrollBarWidget final : public QScrollBar, public TControlScrollBar {
public:
    TScrollBarWidget(TWinControl* AControl, int AKind)
        : QScrollBar(AKind == SB_VERT ? Qt::Vertical : Qt::Horizontal), TControlScrollBar(AControl, AKind)
    {
        // Moves must arrive without a button held too: WndProc relies on such a move to notice
        // that a drag's release went elsewhere.
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover, false);
        // Every paint covers the whole bar: what lies beneath is not painted first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The control does not see the bar's mouse as its own.
        setProperty("vorlaneOwnInput", true);
        FRepeat.setSingleShot(false);
        // The first timeout ends the long initial delay and switches the running timer to the
        // short interval. StartRepeat passes the long delay again for the next press.
        QObject::connect(&FRepeat, &QTimer::timeout, [this] {
            FRepeat.setInterval(repeatIntervalMs);
            Repeat();
        });
    }
    QSize sizeHint() const override
    {
        // The length is three times the thickness: with a metric of 17, a vertical bar asks for 17
        // by 51.
        const int t = GetSystemMetrics(Kind() == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL);
        return Kind() == SB_VERT ? QSize(t, 3 * t) : QSize(3 * t, t);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    QWidget* BarWidget() const override { return const_cast<TScrollBarWidget*>(this); }
    int Minimum() const override { return minimum(); }
    int Maximum() const override { return maximum(); }
    int PageStep() const override { return pageStep(); }
    int SingleStep() const override { return singleStep(); }
    int Position() const override { return value(); }
    // setValue keeps the value in range and signals the scroll area, so the content has moved by
    // the time the control is notified.
    void SetPosition(int Value) override { setValue(Value); }
    void StartRepeat() override { FRepeat.start(repeatDelayMs); }
    void StopRepeat() override { FRepeat.stop(); }

    bool event(QEvent* E) override
    {
        try {
            switch (E->type()) {
            case QEvent::Paint: {
                if (size().isEmpty())
                    return true;
                // The bar is painted into an image at the screen's pixel ratio and then copied to
                // the widget in one go, so the erase step is never seen alone.
                QImage buffer = DeviceBuffer(size(), devicePixelRatioF(), QImage::Format_RGB32);
                {
                    // The inner block ends the device context's life before the image is finished
                    // and drawn.
                    TDeviceContext dc(&buffer);
                    TMessage erase{WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0, 0};
                    WindowProc(erase);
                    TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0, 0};
                    WindowProc(paint);
                }
                MakeOpaque(buffer, rect());
                QPainter(this).drawImage(0, 0, buffer);
                return true;
            }
            case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(E);
                UINT msg = WM_MOUSEMOVE;
                if (E->type() != QEvent::MouseMove) {
                    // Presses and releases of the other buttons are swallowed here, so Qt's own
                    // scroll bar handling never acts on them.
                    if (m->button() != Qt::LeftButton)
                        return true;
                    msg = E->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                          : E->type() == QEvent::MouseButtonDblClick ? WM_LBUTTONDBLCLK
                                                                     : WM_LBUTTONUP;
                }
                const QPoint p = m->position().toPoint();
                // On a release, buttons() no longer contains the left button, so WM_LBUTTONUP
                // arrives without MK_LBUTTON, while a move in mid-drag carries it.
                Perform(msg, (m->buttons() & Qt::LeftButton) ? WPARAM(MK_LBUTTON) : WPARAM(0), MakeLParam(p.x(), p.y()));
                return true;
            }
            case QEvent::Leave:
                Perform(WM_MOUSELEAVE, 0, 0);
                return true;
            case QEvent::WindowDeactivate: case QEvent::Hide:
                // A bar that is hidden or loses its active window may never get the release, so a
                // held part is let go here. Qt still handles the event afterwards.
                if (TrackPart() >= 0)
                    Perform(WM_CANCELMODE, 0, 0);
                return QScrollBar::event(E);
            default:
                return QScrollBar::event(E);
            }
        } catch (...) {
            // An exception from a handler must not travel through Qt's event delivery, so it ends
            // here and the event counts as handled.
            HandleCurrentException();
            return true;
        }
    }

private:
    void Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
    {
        TMessage message{Msg, WParam, LParam, 0};
        WindowProc(message);
    }
    QTimer FRepeat;
};

// Gives nullptr for a receiver that is no windowed control, a control without a widget, a widget
// that is no scroll area, or an area that still has a bar of the toolkit's.
TScrollBarWidget* barOf(HWND Wnd, int Bar)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    if (control == nullptr || !control->HandleAllocated())
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(control->Widget());
    if (area == nullptr)
        return nullptr;
    return dynamic_cast<TScrollBarWidget*>(Bar == SB_VERT ? area->verticalScrollBar() : area->horizontalScrollBar());
}

}  // namespace

// WindowProc starts out bound to the default procedure. Whoever replaces it has to pass on the
// messages it does not handle, or tracking and painting stop.
TControlScrollBar::TControlScrollBar(TWinControl* AControl, int AKind)
    : WindowProc(this, &TControlScrollBar::WndProc), FControl(AControl), FKind(AKind)
{
}

TControlScrollBar::~TControlScrollBar() = default;

SCROLLINFO TControlScrollBar::ScrollInfo() const
{
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = Minimum();
    info.nPage = uint32_t(std::max(0, PageStep()));
    // Qt's maximum is the last position, while nMax is the last unit of content. With positions 0
    // to 90 and a page of 10, nMax is 99, and 99 - 10 + 1 gives 90 back.
    info.nMax = Maximum() + std::max(0, PageStep() - 1);
    info.nPos = Position();
    info.nTrackPos = FTrackPart == SB_THUMBTRACK ? FTrackPos : Position();
    return info;
}

bool TControlScrollBar::BarVisible() const
{
    const QWidget* w = BarWidget();
    // The scroll area hides a bar it does not need by hiding the bar's holder.
    return FControl->HandleAllocated() && FControl->Widget()->isVisible() && w->isVisibleTo(FControl->Widget());
}

bool TControlScrollBar::BarEnabled() const
{
    return FControl->Enabled() && Maximum() > Minimum();
}

TRect TControlScrollBar::ScreenRect() const
{
    const QWidget* w = BarWidget();
    const QPoint g = w->mapToGlobal(QPoint(0, 0));
    return Bounds(g.x(), g.y(), w->width(), w->height());
}

TRect TControlScrollBar::WindowRect() const
{
    const QWidget* w = BarWidget();
    const QPoint o = w->mapTo(FControl->Widget(), QPoint(0, 0));
    return Bounds(o.x(), o.y(), w->width(), w->height());
}

int TControlScrollBar::Length() const
{
    const QWidget* w = BarWidget();
    return FKind == SB_VERT ? w->height() : w->width();
}

int TControlScrollBar::ArrowLength() const
{
    const int a = GetSystemMetrics(SM_CXHSCROLL);
    // The half is rounded down: a bar 21 long with a metric of 17 gets arrows of 10 and a track of
    // one pixel.
    return Length() < 2 * a ? Length() / 2 : a;
}

// Example: a bar 134 long with arrows of 17 has a track of 100. With positions 0 to 90 and a page
// of 10, the thumb is 100 * 10 / 100 = 10 long. At position 45 its offset is 90 * 45 / 90 = 45, so
// it runs from 62 to 72.
void TControlScrollBar::ThumbExtent(int& Top, int& Bottom) const
{
    // Equal ends mean that there is no thumb; callers test for bottom > top before using them.
    Top = Bottom = 0;
    if (!BarEnabled())
        return;
    const int a = ArrowLength();
    const int track = Length() - 2 * a;
    const SCROLLINFO info = ScrollInfo();
    const int units = info.nMax - info.nMin + 1;
    int thumb = info.nPage == 0 ? GetSystemMetrics(SM_CXHSCROLL) : MulDiv(track, int(info.nPage), units);
    thumb = std::max(thumb, minThumbLength);
    if (thumb > track)
        return;
    const int last = Maximum();
    // While the thumb is dragged it follows the tracked position, even if the content is scrolled
    // by other means meanwhile.
    const int pos = FTrackPart == SB_THUMBTRACK ? FTrackPos : Position();
    const int offset = last > info.nMin ? MulDiv(track - thumb, pos - info.nMin, last - info.nMin) : 0;
    // The range can shrink during a drag and leave the tracked position beyond it; the clamp keeps
    // the thumb between the arrows.
    Top = a + std::clamp(offset, 0, track - thumb);
    Bottom = Top + thumb;
}

// Only the coordinate along the axis counts. With a thumb from 62 to 72, 61 is the page-up side,
// 62 to 71 the thumb and 72 the page-down side.
int TControlScrollBar::HitTest(TPoint P) const
{
    const int v = FKind == SB_VERT ? P.Y : P.X;
    const int a = ArrowLength();
    int top = 0, bottom = 0;
    ThumbExtent(top, bottom);
    if (v < a)
        return SB_LINEUP;
    if (v >= Length() - a)
        return SB_LINEDOWN;
    if (bottom > top) {
        if (v < top)
            return SB_PAGEUP;
        if (v < bottom)
            return SB_THUMBTRACK;
    }
    // Without a thumb the whole track between the arrows counts as this part.
    return SB_PAGEDOWN;
}

void TControlScrollBar::Invalidate()
{
    // Asked while the control itself paints (a skin repaints the bars with
    // their control): the bars inside it are painted in that same pass. A
    // new request would start another pass, painting the control again and
    // asking again, for as long as the bar is shown.
    if (FControl->HandleAllocated() && FControl->Widget()->testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    BarWidget()->update();
}

void TControlScrollBar::notify(uint16_t Code, int Pos)
{
    FControl->Perform(FKind == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeWParam(Code, Pos), 0);
}

void TControlScrollBar::ScrollTo(int Pos, uint16_t Code)
{
    // The position is set before the control is told, so its handler finds the content already
    // moved. The code is sent even when clamping left the position as it was, and it carries the
    // position reached, not the one asked for.
    SetPosition(std::clamp(Pos, Minimum(), Maximum()));
    Invalidate();
    notify(Code, Position());
}

void TControlScrollBar::step(int Part)
{
    // A step or page of 0 counts as 1, so a press still moves the content.
    const int line = std::max(1, SingleStep()), page = std::max(1, PageStep());
    switch (Part) {
    case SB_LINEUP: ScrollTo(Position() - line, SB_LINEUP); break;
    case SB_LINEDOWN: ScrollTo(Position() + line, SB_LINEDOWN); break;
    case SB_PAGEUP: ScrollTo(Position() - page, SB_PAGEUP); break;
    case SB_PAGEDOWN: ScrollTo(Position() + page, SB_PAGEDOWN); break;
    default: break;
    }
}

// Called by the timer. Once paging has brought the thumb under the pointer, HitTest no longer
// gives the held part and the steps pause, while the timer runs on until the release.
void TControlScrollBar::Repeat()
{
    if (FTrackPart < 0 || FTrackPart == SB_THUMBTRACK) {
        StopRepeat();
        return;
    }
    // The track steps only while the pointer stays on the same side of
    // the thumb; an arrow only while the pointer is over it.
    if (HitTest(FLastPoint) == FTrackPart)
        step(FTrackPart);
}

void TControlScrollBar::press(TPoint P)
{
    // FTrackPart stays -1 on a disabled bar, so the moves and the release that follow do nothing
    // either.
    if (!BarEnabled())
        return;
    FLastPoint = P;
    FTrackPart = HitTest(P);
    if (FTrackPart == SB_THUMBTRACK) {
        int top = 0, bottom = 0;
        ThumbExtent(top, bottom);
        // Keeps the point at which the thumb was taken: with its top at 62 and a press at 65 this
        // is 3, and the thumb does not jump to the pointer.
        FDragOffset = (FKind == SB_VERT ? P.Y : P.X) - top;
        FTrackPos = Position();
    } else {
        // The step runs the control's handlers, which may end the tracking. The timer started
        // after it then stops itself at its first tick, as Repeat finds no part held.
        step(FTrackPart);
        StartRepeat();
    }
    Invalidate();
}

void TControlScrollBar::drag(TPoint P)
{
    // Kept for the arrows and the track too: Repeat compares this point with the held part.
    FLastPoint = P;
    if (FTrackPart != SB_THUMBTRACK)
        return;
    const int a = ArrowLength();
    const int track = Length() - 2 * a;
    int top = 0, bottom = 0;
    ThumbExtent(top, bottom);
    const int free = track - (bottom - top);
    // A thumb that fills the track cannot move, and the division below needs a free length above
    // 0.
    if (free <= 0)
        return;
    const int offset = std::clamp((FKind == SB_VERT ? P.Y : P.X) - FDragOffset - a, 0, free);
    // The reverse of ThumbExtent's calculation. With arrows of 17, 90 free pixels, positions 0 to
    // 90 and a drag offset of 3, a pointer at 83 gives offset 63 and position 63.
    const int pos = Minimum() + MulDiv(offset, Maximum() - Minimum(), free);
    // On a short range several pixels give the same position; the control hears of each new
    // position once.
    if (pos == FTrackPos)
        return;
    // Set before the content moves, since ThumbExtent and ScrollInfo read it during a drag.
    FTrackPos = pos;
    SetPosition(pos);
    Invalidate();
    notify(SB_THUMBTRACK, pos);
}

void TControlScrollBar::endTracking(bool Released)
{
    // Makes a second call harmless, such as a lost capture reported after the release.
    if (FTrackPart < 0)
        return;
    StopRepeat();
    const int part = FTrackPart;
    // Cleared before the notifications, so a handler sees no part held and a nested call returns
    // at once.
    FTrackPart = -1;
    Invalidate();
    // A cancelled drag sends no final position, but the content stays where the drag left it.
    // SB_ENDSCROLL follows in either case.
    if (part == SB_THUMBTRACK && Released)
        notify(SB_THUMBPOSITION, FTrackPos);
    notify(SB_ENDSCROLL, 0);
}

void TControlScrollBar::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Nothing needs erasing, as the classic paint covers the whole bar.
        Message.Result = 1;
        break;
    case WM_PAINT:
        if (auto dc = reinterpret_cast<HDC>(Message.WParam))
            paintClassic(dc);
        break;
    // The second press of a quick pair comes as a double click; taking it as a press lets fast
    // clicking step each time.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        press(PointFromLParam(Message.LParam));
        break;
    case WM_MOUSEMOVE:
        // A drag whose release went elsewhere ends at the next move.
        if (FTrackPart >= 0 && (Message.WParam & MK_LBUTTON) == 0)
            endTracking(true);
        else
            drag(PointFromLParam(Message.LParam));
        break;
    case WM_LBUTTONUP:
        FLastPoint = PointFromLParam(Message.LParam);
        endTracking(true);
        break;
    case WM_CANCELMODE: case WM_CAPTURECHANGED:
        endTracking(false);
        break;
    default: break;
    }
}

void TControlScrollBar::paintClassic(HDC DC)
{
    const bool vertical = FKind == SB_VERT;
    const QWidget* w = BarWidget();
    const TRect all{0, 0, w->width(), w->height()};
    const bool enabled = BarEnabled();
    const int a = ArrowLength(), len = Length();
    const TRect first = vertical ? TRect{0, 0, all.Right, a} : TRect{0, 0, a, all.Bottom};
    const TRect second = vertical ? TRect{0, len - a, all.Right, len} : TRect{len - a, 0, len, all.Bottom};
    const TRect track = vertical ? TRect{0, a, all.Right, len - a} : TRect{a, 0, len - a, all.Bottom};
    const TDCBrush trackBrush{ColorToRGB(clScrollBar), dbsSolid};
    // The order matters: the track first, then its dark side, the arrows and last the thumb, each
    // over what was drawn before.
    FillRect(DC, track, &trackBrush);
    int top = 0, bottom = 0;
    ThumbExtent(top, bottom);
    // The pressed side of the track shows dark while it steps.
    if (FTrackPart == SB_PAGEUP || FTrackPart == SB_PAGEDOWN) {
        TRect side = track;
        if (FTrackPart == SB_PAGEUP)
            (vertical ? side.Bottom : side.Right) = top;
        else
            (vertical ? side.Top : side.Left) = bottom;
        // Without a thumb, top and bottom are 0 and the dark side reaches over the first arrow's
        // place; the arrows drawn afterwards cover that again.
        const TDCBrush dark{ColorToRGB(cl3DDkShadow), dbsSolid};
        FillRect(DC, side, &dark);
    }
    const uint32_t inactive = enabled ? 0u : uint32_t(DFCS_INACTIVE);
    auto arrow = [&](const TRect& R, uint32_t Kind, int Part) {
        DrawFrameControl(DC, R, DFC_SCROLL, Kind | inactive | (FTrackPart == Part ? DFCS_PUSHED | DFCS_FLAT : 0));
    };
    arrow(first, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, SB_LINEUP);
    arrow(second, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, SB_LINEDOWN);
    if (bottom > top) {
        TRect thumb = vertical ? TRect{0, top, all.Right, bottom} : TRect{top, 0, bottom, all.Bottom};
        DrawEdge(DC, thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

// Qt deletes the bar that each call replaces and carries its range and value over. Pointers or
// connections to the old bars do not outlive this call.
void InstallControlScrollBars(TWinControl* Control, QAbstractScrollArea* Area)
{
    // The area owns the bars (Qt parents them to itself).
    Area->setVerticalScrollBar(std::make_unique<TScrollBarWidget>(Control, SB_VERT).release());
    Area->setHorizontalScrollBar(std::make_unique<TScrollBarWidget>(Control, SB_HORZ).release());
}

TControlScrollBar* FindControlScrollBar(HWND Wnd, int Bar) { return barOf(Wnd, Bar); }

bool GetScrollBarInfo(HWND Wnd, int32_t idObject, SCROLLBARINFO& Info)
{
    if (idObject != OBJID_HSCROLL && idObject != OBJID_VSCROLL)
        return false;
    const TControlScrollBar* bar = barOf(Wnd, idObject == OBJID_VSCROLL ? SB_VERT : SB_HORZ);
    if (bar == nullptr)
        return false;
    Info.rcScrollBar = bar->ScreenRect();
    Info.dxyLineButton = bar->ArrowLength();
    // A disabled bar, or one too short for a thumb, reports 0 for both ends.
    bar->ThumbExtent(Info.xyThumbTop, Info.xyThumbBottom);
    Info.rgstate[0] = 0;
    if (!bar->BarVisible())
        Info.rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    if (!bar->BarEnabled())
        Info.rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    if (bar->TrackPart() >= 0)
        Info.rgstate[0] |= STATE_SYSTEM_PRESSED;
    return true;
}

bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO& Info)
{
    const TControlScrollBar* bar = barOf(Wnd, Bar);
    if (bar == nullptr)
        return false;
    // The caller's mask is only handed back, not obeyed: every other field is overwritten, cbSize
    // included.
    const uint32_t mask = Info.fMask;
    Info = bar->ScrollInfo();
    Info.fMask = mask;
    return true;
}

uint32_t GetWindowLong(HWND Wnd, int Index)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    // An index other than GWL_STYLE gives 0, the same answer as a handle without a control.
    if (control == nullptr || Index != GWL_STYLE)
        return 0;
    uint32_t style = 0;
    if (IsWindowVisible(Wnd))
        style |= WS_VISIBLE;
    if (!control->Enabled())
        style |= WS_DISABLED;
    if (const TControlScrollBar* v = barOf(Wnd, SB_VERT); v != nullptr && v->BarVisible())
        style |= WS_VSCROLL;
    if (const TControlScrollBar* h = barOf(Wnd, SB_HORZ); h != nullptr && h->BarVisible())
        style |= WS_HSCROLL;
    return style;
}

// Qt counts a widget as visible only when its parents are shown as well, so a control on a hidden
// form gives false.
bool IsWindowVisible(HWND Wnd)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    return control != nullptr && control->HandleAllocated() && control->Widget()->isVisible();
}
