/*
 * Lays out, draws and drives a scroll bar. The view info turns range, page and position into
 * rectangles for the arrows, the thumb and the page areas; hit tests and drawing both read them,
 * so they must be recalculated after a change of size, range, painter or enabled state. A press
 * captures the mouse and either starts a thumb drag, which turns pixels back into a position, or
 * steps once and repeats by timer. These steps go through Scroll, where a handler may correct the
 * position. StopScroll ends a press, whatever interrupts it.
 */
#include "ui/foundation/vlScrollBar.h"

#include <algorithm>

#include "platform/graphics/SysMetrics.h"
#include "ui/foundation/vlControls.h"
#include "ui/foundation/vxThemeManager.h"

namespace {

// How far the pointer may stray from the bar while the thumb is tracked:
// along the bar and across it.
constexpr int TrackingBandAlong = 34;
constexpr int TrackingBandAcross = 136;
// The timer's interval also tells the repeat handler where it stands: as long as it equals this
// value, the first repeat is still due.
constexpr unsigned FirstRepeatDelay = 400;
constexpr unsigned RepeatInterval = 60;

}  // namespace

// ---------------------------------------------------------------- view info

int TvlScrollBarViewInfo::TrackStart() const
{
    // The track lies between the inner edges of the arrows, so the arrow rectangles must be set
    // before this is asked.
    return FScrollBar->Kind() == sbHorizontal ? FTopLeftArrowRect.Right : FTopLeftArrowRect.Bottom;
}

int TvlScrollBarViewInfo::TrackEnd() const
{
    return FScrollBar->Kind() == sbHorizontal ? FBottomRightArrowRect.Left : FBottomRightArrowRect.Top;
}

int TvlScrollBarViewInfo::ThumbStart() const
{
    return FScrollBar->Kind() == sbHorizontal ? FThumbRect.Left : FThumbRect.Top;
}

int TvlScrollBarViewInfo::ThumbLength() const
{
    return FScrollBar->Kind() == sbHorizontal ? FThumbRect.Width() : FThumbRect.Height();
}

void TvlScrollBarViewInfo::Calculate()
{
    const int w = FScrollBar->Width(), h = FScrollBar->Height();
    // The arrows take the system thickness, not the bar's.
    if (FScrollBar->Kind() == sbHorizontal) {
        // Half the length is the limit, so the arrows never overlap on a short bar. With a system
        // size of 17 and a width of 20 each gets 10 and the track is empty.
        const int a = std::min(TvlScrollBar::GetScrollBarSize().cy, w / 2);
        FTopLeftArrowRect = Bounds(0, 0, a, h);
        FBottomRightArrowRect = Bounds(w - a, 0, a, h);
    } else {
        const int a = std::min(TvlScrollBar::GetScrollBarSize().cx, h / 2);
        FTopLeftArrowRect = Bounds(0, 0, w, a);
        FBottomRightArrowRect = Bounds(0, h - a, w, a);
    }
    // Last, because the thumb is placed on the track that the arrows leave.
    CalculateThumbRect();
}

void TvlScrollBarViewInfo::CalculateThumbRect()
{
    // Thumb and page areas are emptied first, so the early returns below leave a bar with arrows
    // only.
    FThumbRect = TRect();
    CalculatePageRects();
    const TvlScrollBar* bar = FScrollBar;
    // A disabled bar has no thumb and no page areas, which also leaves nothing there for HitTest
    // to find.
    if (!bar->Enabled())
        return;
    const int first = TrackStart();
    const int track = TrackEnd() - first;
    const int min = bar->Min(), max = bar->Max(), page = bar->PageSize(), pos = bar->Position();
    int length = 0, start = first;
    if (page != 0) {
        // The thumb takes the page's share of the track. For Min 0, Max 99, a page of 10 and a
        // track of 200 it is 10 * 200 / 100 = 20 long, and d is 90. Position 45 then starts it 180
        // * 45 / 90 = 90 into the track.
        length = std::min(track, MulDiv(page, track, max - min + 1));
        if (track < FMinThumbLength || max == min)
            return;
        // The track was found long enough above, so raising the length to the minimum cannot push
        // the thumb past the arrows.
        length = std::max(length, FMinThumbLength);
        // A page that covers the whole range leaves no room to move: the
        // thumb stays at the track start (no division by zero).
        if (const int d = max - min - page + 1; d > 0)
            start = first + MulDiv(track - length, std::min(pos - min, d), d);
    } else {
        // Without a page size there is no share to show, so the thumb has the fixed system length.
        length = GetSystemMetrics(bar->Kind() == sbVertical ? SM_CYVTHUMB : SM_CXHTHUMB);
        if (track < length)
            return;
        // With a single position there is nothing to divide by, and the thumb rests at the track
        // start. With a page size such a range shows no thumb at all.
        if (track - length > 0 && max != min)
            start = first + MulDiv(track - length, pos - min, max - min);
    }
    if (bar->Kind() == sbHorizontal)
        FThumbRect = Rect(start, 0, start + length, bar->Height());
    else
        FThumbRect = Rect(0, start, bar->Width(), start + length);
    // Needed a second time: the call at the top only cleared the areas, this one fits them around
    // the final thumb.
    CalculatePageRects();
}

void TvlScrollBarViewInfo::CalculatePageRects()
{
    // No thumb means no page areas, since they are measured from its edges. With the thumb at one
    // end of the track, the area on that side is empty.
    if (FThumbRect.IsEmpty()) {
        FPageUpRect = TRect();
        FPageDownRect = TRect();
        return;
    }
    const int w = FScrollBar->Width(), h = FScrollBar->Height();
    if (FScrollBar->Kind() == sbHorizontal) {
        FPageUpRect = Rect(FTopLeftArrowRect.Right, 0, FThumbRect.Left, h);
        FPageDownRect = Rect(FThumbRect.Right, 0, FBottomRightArrowRect.Left, h);
    } else {
        FPageUpRect = Rect(0, FTopLeftArrowRect.Bottom, w, FThumbRect.Top);
        FPageDownRect = Rect(0, FThumbRect.Bottom, w, FBottomRightArrowRect.Top);
    }
}

// The painter's minimum is cached here, so it has to be fetched again before a recalculation
// whenever the painter may have changed.
void TvlScrollBarViewInfo::UpdateMinThumbLength() { FMinThumbLength = FScrollBar->GetMinThumbLength(); }

// Moves the rectangle only. The position and the page areas keep their old values until the caller
// updates them.
void TvlScrollBarViewInfo::SetThumbStart(int Value)
{
    if (FScrollBar->Kind() == sbHorizontal)
        OffsetRect(FThumbRect, Value - FThumbRect.Left, 0);
    else
        OffsetRect(FThumbRect, 0, Value - FThumbRect.Top);
}

// ---------------------------------------------------------------- scroll bar

TvlScrollBar::TvlScrollBar(TComponent* AOwner)
    : TCustomControl(AOwner), FLookAndFeel(std::make_unique<TvlLookAndFeel>(this)),
      FViewInfo(std::make_unique<TvlScrollBarViewInfo>(this))
{
    // The handler uses the view info, which the initialiser list has already created.
    FLookAndFeel->OnChanged = TvlLookAndFeelNotifyEvent(this, &TvlScrollBar::lookAndFeelChanged);
    // Double clicks are not told apart: a second click is another press.
    FControlStyle = TControlStyle{csCaptureMouse, csFramed, csOpaque};
    // The qualified call bypasses the SetBounds of this class; the layout is made once at the end,
    // when the minimum thumb length is known.
    TControl::SetBounds(Left(), Top(), 121, GetScrollBarSize().cy);
    FThemeChangedNotificator = std::make_unique<TvxThemeChangedNotificator>();
    FThemeChangedNotificator->OnThemeChanged = TDelegate<void()>::FromFunction([this] { themeChanged(); });
    FTimer = std::make_unique<TvlTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FirstRepeatDelay);
    FTimer->SetOnTimer(TNotifyEvent(this, &TvlScrollBar::repeatTimerHandler));
    // The minimum must be known before the first layout uses it.
    FViewInfo->UpdateMinThumbLength();
    FViewInfo->Recalculate();
}

TvlScrollBar::~TvlScrollBar()
{
    Destroying();
    // Both objects hold callbacks into the bar, so they go before the rest of it is taken down.
    FTimer.reset();
    FThemeChangedNotificator.reset();
}

// The width is that of a vertical bar and the height that of a horizontal one; the arrows use the
// same two numbers for their length.
TSize TvlScrollBar::GetScrollBarSize() { return {GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)}; }

TvlLookAndFeelPainterClass TvlScrollBar::GetPainter() const
{
    // Asked for scroll bars in particular, so the native painter is used only if the visual styles
    // cover them.
    return FLookAndFeel->GetAvailablePainterForType(totScrollBar);
}

// Copies the values and the master into the bar's own look, which stays the same object with its
// handler.
void TvlScrollBar::SetLookAndFeel(const TvlLookAndFeel* Value) { FLookAndFeel->Assign(Value); }

void TvlScrollBar::lookAndFeelChanged(TvlLookAndFeel*, TvlLookAndFeelValues)
{
    // A new look may bring another painter with another minimum, which the recalculation then
    // uses.
    FViewInfo->UpdateMinThumbLength();
    FViewInfo->Recalculate();
    Invalidate();
}

void TvlScrollBar::themeChanged()
{
    FViewInfo->UpdateMinThumbLength();
    FViewInfo->Recalculate();
    // The page areas' checker follows the system colours of the new theme.
    RefillCheckerBitmaps();
    Invalidate();
    if (Parent() != nullptr)
        Parent()->Realign();
}

void TvlScrollBar::SetKind(TScrollBarKind Value)
{
    if (Value == FKind)
        return;
    FKind = Value;
    if (ComponentState().Contains(csLoading))
        FViewInfo->Recalculate();
    else
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TvlScrollBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const TRect old = BoundsRect();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // An empty size is not laid out, and the last rectangles stay until the bar has a real size
    // again.
    if (BoundsRect() != old && AWidth > 0 && AHeight > 0)
        FViewInfo->Recalculate();
}

void TvlScrollBar::SetScrollParams(int AMin, int AMax, int APosition, int APageSize, bool ARedraw)
{
    // The page may not exceed the number of positions (also with a negative
    // Min, where comparing Max with the page alone would refuse valid ranges).
    if (AMax < AMin || int64_t(APageSize) > int64_t(AMax) - AMin + 1)
        throw EInvalidOperation(LoadResString(vlScrollBarConsts::SScrollBarRange));
    // A redraw is asked of the next paint, with whatever else waits for it:
    // painting now would paint the whole window, once for every change of
    // a list that grows row by row.
    bool repaint = ARedraw && HandleAllocated();
    // A position outside the range is moved to its nearest end, whereas a wrong range or page
    // throws before anything is changed.
    APosition = std::clamp(APosition, AMin, AMax);
    if (AMin == FMin && AMax == FMax && APageSize == FPageSize && APosition == FPosition)
        repaint = false;
    else {
        FMin = AMin;
        FMax = AMax;
        FPageSize = APageSize;
    }
    if (APosition == FPosition) {
        // Done even if no parameter differs, since a drag can leave the thumb some pixels from
        // where its position puts it.
        FViewInfo->CalculateThumbRect();
        if (repaint)
            Invalidate();
        return;
    }
    // A change of position also enables a disabled bar.
    SetEnabled(true);
    FPosition = APosition;
    FViewInfo->CalculateThumbRect();
    if (repaint)
        Invalidate();
    // Comes last, so a handler that reads the bar finds position and layout up to date; it is
    // reached only if the position differs.
    Change();
}

void TvlScrollBar::Change()
{
    if (OnChange)
        OnChange(this);
}

// The position is passed by reference, and Scroll goes on with whatever the handler leaves in it.
void TvlScrollBar::DoScroll(TScrollCode AScrollCode, int& AScrollPos)
{
    if (OnScroll)
        OnScroll(this, AScrollCode, AScrollPos);
}

void TvlScrollBar::Scroll(TScrollCode AScrollCode)
{
    int pos = FPosition;
    switch (AScrollCode) {
    case scLineUp: pos -= FSmallChange; break;
    case scLineDown: pos += FSmallChange; break;
    case scPageUp: pos -= FLargeChange; break;
    case scPageDown: pos += FLargeChange; break;
    case scTop: pos = FMin; break;
    case scBottom: pos = FMax; break;
    // The tracking, position and end codes move nothing themselves; they offer the current
    // position to the handler.
    default: break;
    }
    // Limited once for the handler and once more for what it returns. From 95 in a range up to 99,
    // a page down of 10 offers 99 and not 105.
    pos = std::clamp(pos, FMin, FMax);
    DoScroll(AScrollCode, pos);
    pos = std::clamp(pos, FMin, FMax);
    if (pos == FPosition)
        return;
    if (AScrollCode == scTrack) {
        // While dragging, the pointer places the thumb.
        FPosition = pos;
        Repaint();
    } else {
        SetPosition(pos);
    }
}

void TvlScrollBar::ScrollByPart(TvlScrollBarPartKind APart)
{
    switch (APart) {
    case sbpLineUp: Scroll(scLineUp); break;
    case sbpLineDown: Scroll(scLineDown); break;
    case sbpThumbnail: Scroll(scTrack); break;
    case sbpPageUp: Scroll(scPageUp); break;
    case sbpPageDown: Scroll(scPageDown); break;
    case sbpNone: break;
    }
}

// The reverse of CalculateThumbRect. With a track of 200, a thumb of 20 and a page of 10 in 0 to
// 99, free is 180 and range is 90, so a thumb 90 pixels into the track gives position 45.
int TvlScrollBar::PositionFromThumb() const
{
    const int free = FViewInfo->TrackEnd() - FViewInfo->TrackStart() - FViewInfo->ThumbLength();
    if (free <= 0)
        return FPosition;  // a thumb filling the track stands for no other place
    // With a page the thumb's last place stands for Max - PageSize + 1, the start of the last full
    // page, and not for Max.
    const int range = FPageSize > 0 ? FMax - FMin - (FPageSize - 1) : FMax - FMin;
    return FMin + MulDiv(range, FViewInfo->ThumbStart() - FViewInfo->TrackStart(), free);
}

TvlScrollBarPartKind TvlScrollBar::HitTest(const TPoint& P) const
{
    // With the mouse captured, points outside the bar arrive too and must hit nothing.
    if (!ClientRect().Contains(P))
        return sbpNone;
    if (FViewInfo->TopLeftArrowRect().Contains(P))
        return sbpLineUp;
    if (FViewInfo->BottomRightArrowRect().Contains(P))
        return sbpLineDown;
    // Without a thumb the track is dead, and only the arrows answer.
    if (FViewInfo->ThumbRect().IsEmpty())
        return sbpNone;
    if (FViewInfo->ThumbRect().Contains(P))
        return sbpThumbnail;
    if (FViewInfo->PageUpRect().Contains(P))
        return sbpPageUp;
    if (FViewInfo->PageDownRect().Contains(P))
        return sbpPageDown;
    return sbpNone;
}

TvlButtonState TvlScrollBar::GetPartState(TvlScrollBarPartKind APart) const
{
    if (!Enabled())
        return vlbsDisabled;
    // Where the painter has no hot tracking, the thumb looks normal even while it is dragged.
    if (APart == sbpThumbnail && !IsHotTrack())
        return vlbsNormal;
    if (APart != FHotPart)
        return vlbsNormal;
    if (FPressedPart == sbpNone)
        return ComponentState().Contains(csDesigning) ? vlbsNormal : vlbsHot;
    // A held part looks pressed only while the pointer is over it. Other parts do not light up
    // during a press.
    return FPressedPart == APart ? vlbsPressed : vlbsNormal;
}

bool TvlScrollBar::IsHotTrack() const { return GetPainter()->IsButtonHotTrack(); }

int TvlScrollBar::GetMinThumbLength() const { return GetPainter()->ScrollBarMinimalThumbSize(FKind == sbVertical); }

// The layer paints every window through a buffer of its own, so the whole
// bar is drawn there and shown at once.
void TvlScrollBar::Paint()
{
    TvlCanvas canvas(Canvas());
    DrawScrollBar(&canvas);
}

void TvlScrollBar::DrawScrollBar(TvlCanvas* ACanvas)
{
    // The background covers the whole bar, so it has to come before the parts that lie on it.
    DrawBarBackground(ACanvas, Rect(0, 0, Width(), Height()));
    DrawPart(ACanvas, FViewInfo->TopLeftArrowRect(), sbpLineUp);
    DrawPart(ACanvas, FViewInfo->BottomRightArrowRect(), sbpLineDown);
    if (!FViewInfo->ThumbRect().IsEmpty())
        DrawPart(ACanvas, FViewInfo->ThumbRect(), sbpThumbnail);
    if (!FViewInfo->PageUpRect().IsEmpty())
        DrawPart(ACanvas, FViewInfo->PageUpRect(), sbpPageUp);
    if (!FViewInfo->PageDownRect().IsEmpty())
        DrawPart(ACanvas, FViewInfo->PageDownRect(), sbpPageDown);
}

void TvlScrollBar::DrawBarBackground(TvlCanvas* ACanvas, const TRect& R)
{
    GetPainter()->DrawScrollBarBackground(ACanvas, R, FKind == sbHorizontal);
}

void TvlScrollBar::DrawPart(TvlCanvas* ACanvas, const TRect& R, TvlScrollBarPartKind APart)
{
    DrawPartWithState(ACanvas, R, APart, GetPartState(APart));
}

void TvlScrollBar::DrawPartWithState(TvlCanvas* ACanvas, const TRect& R, TvlScrollBarPartKind APart,
                                     TvlButtonState AState)
{
    GetPainter()->DrawScrollBarPart(ACanvas, FKind == sbHorizontal, R, APart, AState);
}

// ---------------------------------------------------------------- mouse

void TvlScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TvlScrollBarPartKind part = HitTest(Point(X, Y));
    if (part == sbpNone)
        return;
    // From here on moves and the release reach the bar even outside its bounds, until StopScroll
    // gives the capture back.
    SetMouseCapture(this, true);
    if (part == sbpThumbnail) {
        // A drag is measured from these saved values and not from the last move, so rounding does
        // not add up and the way back is known.
        FDownMousePos = Point(X, Y);
        FSavePosition = FPosition;
        FSaveThumbPos = FViewInfo->ThumbRect().TopLeft();
        FThumbMoved = false;
        Scroll(scTrack);
    }
    FPressedPart = part;
    FHotPart = part;
    if (isArrowOrPage(part)) {
        // The first step is taken at once and the timer adds the others. The long delay is set
        // again because an earlier press may have left the short one.
        ScrollByPart(part);
        FTimer->SetInterval(FirstRepeatDelay);
        FTimer->SetEnabled(true);
    }
    Repaint();
}

void TvlScrollBar::repeatTimerHandler(TObject*)
{
    // If another control has taken the mouse or no arrow or page area is held, the press is over.
    if (GetCaptureControl() == this && isArrowOrPage(FPressedPart)) {
        // The first repeat comes after the long delay, the next ones quickly.
        if (FTimer->Interval() == FirstRepeatDelay)
            FTimer->SetInterval(RepeatInterval);
        ScrollByPart(FPressedPart);
        // Tested after the step, because paging moves the thumb: once it lies under the pointer
        // the part no longer matches and the repeats stop.
        FTimer->SetEnabled(HitTest(ScreenToClient(Mouse->CursorPos())) == FPressedPart);
    } else {
        StopScroll();
    }
}

void TvlScrollBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const TPoint p = Point(X, Y);
    if (FPressedPart != sbpThumbnail) {
        // Leaving the held part pauses the repeats and coming back resumes them; the press itself
        // goes on.
        if (isArrowOrPage(FPressedPart))
            FTimer->SetEnabled(HitTest(p) == FPressedPart);
        const TvlScrollBarPartKind hot = HitTest(p);
        if (hot != FHotPart) {
            FHotPart = hot;
            if (IsHotTrack())
                Repaint();
        }
        return;
    }
    // For a horizontal bar of 121 by 17 the band is Rect(-34, -136, 155, 153).
    const TRect band = FKind == sbHorizontal
        ? Rect(-TrackingBandAlong, -TrackingBandAcross, Width() + TrackingBandAlong, Height() + TrackingBandAcross)
        : Rect(-TrackingBandAcross, -TrackingBandAlong, Width() + TrackingBandAcross, Height() + TrackingBandAlong);
    if (FUnlimitedTracking || band.Contains(p)) {
        int delta = alongBar(p) - alongBar(FDownMousePos);
        if (delta == 0)
            return;
        const int savedStart = alongBar(FSaveThumbPos);
        const int length = FViewInfo->ThumbLength();
        // The shift is cut so that the thumb stops at the arrows. With the track starting at 17
        // and the thumb saved at 30, a shift of -20 becomes -13.
        if (delta < 0 && savedStart + delta < FViewInfo->TrackStart())
            delta = FViewInfo->TrackStart() - savedStart;
        if (delta > 0 && savedStart + delta + length > FViewInfo->TrackEnd())
            delta = FViewInfo->TrackEnd() - (savedStart + length);
        FThumbMoved = true;
        FViewInfo->SetThumbStart(savedStart + delta);
        FViewInfo->CalculatePageRects();
        Repaint();
        // The thumb follows every pixel, but a scroll is reported only if the pixels amount to
        // another position. It is stored first because Scroll starts from FPosition.
        if (const int pos = std::clamp(PositionFromThumb(), FMin, FMax); pos != FPosition) {
            FPosition = pos;
            Scroll(scTrack);
        }
    } else if (FSavePosition != FPosition) {
        // Too far away: the thumb goes back to where the drag started.
        FThumbMoved = false;
        SetPosition(FSavePosition);
        Scroll(scTrack);
    }
}

void TvlScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    StopScroll();
    // Set after StopScroll, which clears it, so the part under the pointer can show as hot again.
    FHotPart = HitTest(Point(X, Y));
}

void TvlScrollBar::StopScroll()
{
    // Several events may end the same press; after the first there is nothing left to do, and no
    // second end is reported.
    if (FPressedPart == sbpNone)
        return;
    if (FPressedPart == sbpThumbnail) {
        // A press on the thumb that never moved it keeps the position: the
        // way back from pixels would round it to a neighbour.
        if (FThumbMoved)
            FPosition = std::clamp(PositionFromThumb(), FMin, FMax);
        // Reports the final position of a drag; arrows and page areas go straight to the end code
        // below.
        Scroll(scPosition);
    }
    FTimer->SetEnabled(false);
    // Cleared before the end is reported, so a handler that disables or hides the bar comes back
    // to StopScroll and returns at once.
    FPressedPart = sbpNone;
    FHotPart = sbpNone;
    SetMouseCapture(this, false);
    Scroll(scEndScroll);
    // Moves the thumb from the pixel where it was dropped to the exact place of its position.
    FViewInfo->CalculateThumbRect();
    Invalidate();
}

void TvlScrollBar::MouseEnter(TControl*)
{
    if (IsHotTrack() || isArrowOrPage(FPressedPart))
        Repaint();
}

void TvlScrollBar::MouseLeave(TControl*)
{
    // A dragged thumb stays the hot part outside the bar too, otherwise GetPartState would stop
    // showing it as pressed.
    if (FPressedPart != sbpThumbnail)
        FHotPart = sbpNone;
    if (IsHotTrack() || isArrowOrPage(FPressedPart))
        Invalidate();
}

void TvlScrollBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
        // The layout depends on the enabled state, so it is renewed after the base class has dealt
        // with the message; a press cannot outlast the disabling.
        TCustomControl::Dispatch(Message);
        FViewInfo->Recalculate();
        if (!Enabled())
            StopScroll();
        Invalidate();
        break;
    case CM_VISIBLECHANGED:
        // Zero means the bar is being hidden. The press ends first, so a hidden bar keeps neither
        // capture nor timer.
        if (Message.WParam == 0)
            StopScroll();
        TCustomControl::Dispatch(Message);
        break;
    case CM_MOUSEENTER: case CM_MOUSELEAVE: {
        TCustomControl::Dispatch(Message);
        // The message may name another control; without one it concerns the bar itself.
        auto* control = Message.LParam != 0 ? reinterpret_cast<TControl*>(Message.LParam) : this;
        if (Message.Msg == CM_MOUSEENTER)
            MouseEnter(control);
        else
            MouseLeave(control);
        break;
    }
    case WM_SYSCOLORCHANGE:
        RefillCheckerBitmaps();
        TCustomControl::Dispatch(Message);
        break;
    // The low word carries the scroll code. The new position is worked out from the bar's own step
    // sizes, not read from the message.
    case CN_HSCROLL: case CN_VSCROLL: Scroll(TScrollCode(LoWord(Message.WParam))); break;
    // The system asks for the mouse back, for instance when a modal dialog opens, so a running
    // drag or repeat ends here.
    case WM_CANCELMODE:
        StopScroll();
        TCustomControl::Dispatch(Message);
        break;
    default: TCustomControl::Dispatch(Message); break;
    }
}
