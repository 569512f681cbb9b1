/*
 * Implements a base control with its own scroll bars, focus on click and internal drag-and-drop,
 * and adds timers, popup windows, mouse tracking, cursors and small window, menu and key helpers.
 * Messages enter the control through Dispatch, which wraps the inherited handling, while size,
 * border and bar changes meet in BoundsChanged, which recalculates the bars. Bar values are first
 * worked out in a Data record and then applied to the real bars. Timers, the tracking list and the
 * hourglass count share one process-wide state: a timer registers with a clock, the clock sends
 * WM_TIMER to a hidden window, and that window calls the timer back. After finalization the shared
 * windows and the timer list are not created again, so callers must accept null from their
 * getters.
 */
#include "ui/foundation/vlControls.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QPainter>
#include <QWidget>
#include <QTimer>
#include <cassert>
#include <cstdlib>
#include <vector>
#include <limits>
#include <map>
#include <set>

#include "platform/controls/Forms.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/FlagScope.h"
#include "platform/rtl/SysUtils.h"
#include "ui/foundation/vlClasses.h"
#include "ui/foundation/vlDragAndDrop.h"
#include "ui/foundation/vxThemeManager.h"

// ------------------------------------------------------ control scroll bar

TvlControlScrollBar::TvlControlScrollBar(TComponent* AOwner) : TvlScrollBar(AOwner)
{
    SetColor(clBtnFace);
    FControlStyle.Exclude(csFramed);
    FControlStyle.Include(csNoDesignVisible);
    SetTabStop(false);
    // The bar starts hidden and outside the tab order; ApplyData shows it once a calculation has
    // asked for it.
    SetVisible(false);
}

TvlControlScrollBar::~TvlControlScrollBar() { ClearObjectLinks(this); }

// Carries the calculated Data over to the real bar. The range is passed on only for a visible bar,
// because SetScrollBarInfo leaves the old numbers in Data when it hides one. A bar shown disabled
// likewise gets the range of an earlier calculation.
void TvlControlScrollBar::ApplyData()
{
    if (Data.Visible) {
        SetScrollParams(Data.Min, Data.Max, Data.Position, Data.PageSize, true);
        SetSmallChange(Data.SmallChange);
        SetLargeChange(Data.LargeChange);
    }
    SetEnabled(Data.Enabled);
    if (Visible() != Data.Visible)
        SetVisible(Data.Visible);
}

// Gives the focus to the control the bar belongs to, as a press on the bar counts as a press on
// that control. A TvlControl is asked first; another window control takes the focus if it can.
void TvlControlScrollBar::FocusParent()
{
    TWinControl* parent = Parent();
    if (parent == nullptr)
        return;
    if (auto* control = dynamic_cast<TvlControl*>(parent)) {
        // A container answers false: a press on its bar leaves the focus
        // where it is.
        if (control->FocusWhenChildIsClicked(this))
            control->SetFocus();
    } else if (parent->CanFocus()) {
        parent->SetFocus();
    }
}

void TvlControlScrollBar::Dispatch(TMessage& Message)
{
    // The focus moves before the bar handles the press, so scrolling starts with the parent
    // already focused. Other messages, including presses of the other buttons, leave the focus
    // alone.
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
        // Focusing the parent may free the bar: look before going on.
        const TvlObjectGuard link(this);
        FocusParent();
        if (link.Destroyed())
            return;
    }
    TvlScrollBar::Dispatch(Message);
}

// ---------------------------------------------------------------- size grip

TvlSizeGrip::TvlSizeGrip(TComponent* AOwner)
    : TCustomControl(AOwner), FLookAndFeel(std::make_unique<TvlLookAndFeel>(this))
{
    SetColor(clBtnFace);
    FControlStyle.Include(csNoDesignVisible);
    FLookAndFeel->OnChanged = TvlLookAndFeelNotifyEvent(this, &TvlSizeGrip::lookAndFeelChanged);
}

TvlSizeGrip::~TvlSizeGrip()
{
    // The destroying state is set before the look and feel goes, since that object holds a
    // callback into this control.
    Destroying();
    FLookAndFeel.reset();
}

void TvlSizeGrip::Paint()
{
    TvlCanvas canvas(Canvas());
    canvas.FillRectByColor(ClientRect(), FLookAndFeel->Painter()->DefaultSizeGripAreaColor());
}

// ---------------------------------------------------------------- control

TvlControl::TvlControl(TComponent* AOwner)
    : TCustomControl(AOwner), FCanvas(std::make_unique<TvlCanvas>(TCustomControl::Canvas())),
      FLookAndFeel(std::make_unique<TvlLookAndFeel>(this))
{
    // Changes arrive at the private lookAndFeelChanged, which drops them during destruction and
    // otherwise passes them to LookAndFeelChanged.
    FLookAndFeel->OnChanged = TvlLookAndFeelNotifyEvent(this, &TvlControl::lookAndFeelChanged);
    FControlStyle.Include(csDoubleClicks);
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csClickEvents);
    FControlStyle.Include(csParentBackground);
    // The scroll bars and the grip are made on first use, once
    // HasScrollBars can be asked of the finished control.
    SetTabStop(true);
    // Remembered apart from the current cursor, because MouseMove changes the current one from
    // spot to spot and puts this value back.
    FDefaultCursor = Cursor();
    // The repository holds a plain pointer to this control, so the destructor must remove it
    // again.
    GetResourceStringsRepository()->AddListener(this);
}

TvlControl::~TvlControl()
{
    // Must come first: lookAndFeelChanged and ensureScrollBars test csDestroying, so from here on
    // a theme change is ignored and no new bars are made. The bars go last but still before the
    // members, because they use FLookAndFeel as their master.
    Destroying();
    GetResourceStringsRepository()->RemoveListener(this);
    EndDrag(false);
    FinishDragAndDrop(false);
    ClearObjectLinks(this);
    destroyScrollBars();
}

void TvlControl::ensureScrollBars() const
{
    // Testing the horizontal bar is enough, as createScrollBars and destroyScrollBars handle both
    // bars and the grip together. The function is const so that const queries can trigger the
    // first creation, hence the cast.
    if (FHScrollBar == nullptr && !ComponentState().Contains(csDestroying) && HasScrollBars())
        const_cast<TvlControl*>(this)->createScrollBars();
}

TvlControlScrollBarClass TvlControl::GetScrollBarClass(TScrollBarKind) const
{
    // Returns a factory rather than a bar, so that a descendant can supply its own bar type while
    // createScrollBars does the rest of the setup.
    return [](TComponent* AOwner) { return std::make_unique<TvlControlScrollBar>(AOwner); };
}

void TvlControl::createScrollBars()
{
    // Calling this again is harmless: bars that exist are kept with their state.
    if (FHScrollBar != nullptr)
        return;
    // The bar gets no owner component, because the unique_ptr alone frees it; an owner would free
    // it a second time. Its look and feel follows that of the control, and its scroll event comes
    // back through scrollBarScrolled.
    auto makeBar = [this](TScrollBarKind AKind) {
        std::unique_ptr<TvlControlScrollBar> result = GetScrollBarClass(AKind)(nullptr);
        result->SetKind(AKind);
        result->OnScroll = TScrollEvent(this, &TvlControl::scrollBarScrolled);
        result->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel.get());
        result->SetControlStyle(result->ControlStyle() + TControlStyle{csReplicatable});
        result->SetParent(this);
        return result;
    };
    FHScrollBar = makeBar(sbHorizontal);
    FVScrollBar = makeBar(sbVertical);
    FSizeGrip = std::make_unique<TvlSizeGrip>(nullptr);
    FSizeGrip->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel.get());
    FSizeGrip->SetControlStyle(FSizeGrip->ControlStyle() + TControlStyle{csReplicatable});
    // Hidden until UpdateScrollBars finds both bars visible, since the grip fills the corner
    // between them.
    FSizeGrip->SetVisible(false);
    FSizeGrip->SetParent(this);
}

void TvlControl::destroyScrollBars()
{
    FSizeGrip.reset();
    FVScrollBar.reset();
    FHScrollBar.reset();
}

void TvlControl::InitScrollBars()
{
    // Brings the bars in line with what HasScrollBars answers now. It runs whenever the window is
    // created, so a change of that answer since the last creation takes effect here.
    if (HasScrollBars())
        createScrollBars();
    else
        destroyScrollBars();
}

bool TvlControl::IsInternalControl(const TControl* AControl) const
{
    // The null test matters: before the bars are made the three pointers are null, and a null
    // argument would otherwise match them.
    return AControl != nullptr
           && (AControl == FHScrollBar.get() || AControl == FVScrollBar.get() || AControl == FSizeGrip.get());
}

bool TvlControl::CanFocusEx() const
{
    if (!CanFocus())
        return false;
    // A control may be focusable in itself while its form is hidden or disabled, so the form is
    // asked as well. Without a parent form the control's own answer decides.
    const TCustomForm* form = GetParentForm(this);
    return form == nullptr || (form->CanFocus() && form->Enabled() && form->Visible());
}

bool TvlControl::AllowDragStartAt(int X, int Y) const
{
    // In manual mode the code that starts the drag decides and the position does not count.
    // Otherwise the point must still lie within the drag threshold of the last press, which
    // MouseDown stores in FMouseDownPos.
    return DragMode() == dmManual || IsPointInDragDetectArea(FMouseDownPos, X, Y);
}

void TvlControl::EraseBackground(HDC DC)
{
    if (NeedsEraseBackground())
        TCustomControl::EraseBackground(DC);
}

void TvlControl::lookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
{
    if (ComponentState().Contains(csDestroying))
        return;
    LookAndFeelChanged(Sender, AChangedValues);
}

void TvlControl::LookAndFeelChanged(TvlLookAndFeel*, TvlLookAndFeelValues) { Invalidate(); }

void TvlControl::SetBorderStyle(TvlControlBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    // The border takes room from the client bounds, so the bars have to be worked out again and
    // not merely repainted.
    BoundsChanged();
}

void TvlControl::SetScrollBars(TScrollStyle Value)
{
    if (Value == FScrollBars)
        return;
    FScrollBars = Value;
    BoundsChanged();
}

int TvlControl::GetBorderSize() const
{
    // The painter is asked on each call, so the size follows a change of theme without being
    // stored here.
    return FBorderStyle == vlcbsNone ? 0 : LookAndFeelPainter()->BorderSize();
}

TRect TvlControl::GetBounds() const { return ClientRect(); }

// The area left for content: the bounds less the border and the visible bars. With bounds
// 0,0,100,80, a border of 2 and a horizontal bar 17 high, the result is 2,2,98,61. While the bars
// are being calculated, visibility comes from Data, so a trial layout sees the room it would
// really have.
TRect TvlControl::GetClientBounds() const
{
    TRect r = GetBounds();
    InflateRect(r, -GetBorderSize(), -GetBorderSize());
    // The maximum keeps the rectangle from turning inside out when the control is lower than its
    // bar; the area is then empty.
    if (IsHScrollBarVisible())
        r.Bottom = std::max(r.Top, r.Bottom - FHScrollBar->Height());
    if (IsVScrollBarVisible())
        r.Right = std::max(r.Left, r.Right - FVScrollBar->Width());
    return r;
}

TRect TvlControl::GetHScrollBarBounds() const
{
    // The client bounds already leave out a visible bar, so the bar begins exactly where they end.
    // Its own height is kept and only its length follows the control.
    const TRect cb = GetClientBounds();
    const TvlControlScrollBar* b = HScrollBar();
    return Rect(cb.Left, cb.Bottom, cb.Right, cb.Bottom + (b != nullptr ? b->Height() : 0));
}

TRect TvlControl::GetVScrollBarBounds() const
{
    const TRect cb = GetClientBounds();
    const TvlControlScrollBar* b = VScrollBar();
    return Rect(cb.Right, cb.Top, cb.Right + (b != nullptr ? b->Width() : 0), cb.Bottom);
}

TRect TvlControl::GetSizeGripBounds() const
{
    // The corner where the bars meet: the columns of the vertical bar and the rows of the
    // horizontal one.
    const TRect v = GetVScrollBarBounds(), h = GetHScrollBarBounds();
    return Rect(v.Left, h.Top, v.Right, h.Bottom);
}

bool TvlControl::IsHScrollBarVisible() const
{
    if (!HasScrollBars() || FHScrollBar == nullptr)
        return false;
    // During a calculation the planned state counts, so that GetClientBounds measures the layout
    // being tried. At other times it is the state of the real bar.
    return FCalculatingScrollBarsParams ? FHScrollBar->Data.Visible : FHScrollBar->Visible();
}

bool TvlControl::IsVScrollBarVisible() const
{
    if (!HasScrollBars() || FVScrollBar == nullptr)
        return false;
    return FCalculatingScrollBarsParams ? FVScrollBar->Data.Visible : FVScrollBar->Visible();
}

// Records what a bar should show but does not touch the bar itself; UpdateScrollBars later calls
// ApplyData. This lets a calculation run several times without the bars flickering on screen.
void TvlControl::SetScrollBarInfo(TScrollBarKind AScrollBarKind, int AMin, int AMax, int AStep, int APage, int APos,
                                  bool AAllowShow, bool AAllowHide)
{
    ensureScrollBars();
    TvlControlScrollBar* b = bar(AScrollBarKind);
    if (b == nullptr)
        return;
    TvlScrollBarData& data = b->Data;
    // FScrollBars names the directions wanted at all; a bar outside them stays hidden even when
    // AAllowHide is false.
    const bool direction = AScrollBarKind == sbHorizontal ? (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
                                                          : (FScrollBars == ssVertical || FScrollBars == ssBoth);
    data.AllowShow = AAllowShow;
    data.AllowHide = AAllowHide;
    data.Visible = false;
    if (!(AAllowShow && direction))
        return;
    // The range includes both ends, so 0 to 99 holds 100 units: a page of 100 leaves nothing to
    // scroll, a page of 99 does. The sum is done in 64 bits because AMax - AMin + 1 can exceed an
    // int. A position before the minimum is treated the same way.
    if (AMax < AMin || int64_t(APage) >= int64_t(AMax) - AMin + 1 || APos < AMin) {
        // Nothing to scroll: hidden, or shown disabled when it may not hide.
        if (!AAllowHide) {
            data.Visible = true;
            data.Enabled = false;
        }
        return;
    }
    data.Min = AMin;
    data.Max = AMax;
    data.Position = APos;
    data.PageSize = APage;
    data.SmallChange = TScrollBarInc(AStep);
    data.LargeChange = TScrollBarInc(APage);
    data.Visible = true;
    data.Enabled = true;
}

// Works out in Data which bars are needed, starting from none. Both bars must exist, which
// UpdateScrollBars ensures. The flag stops a nested call and also makes IsHScrollBarVisible and
// IsVScrollBarVisible answer from Data.
void TvlControl::calculateScrollBarsParams()
{
    if (FCalculatingScrollBarsParams)
        return;
    FCalculatingScrollBarsParams = true;
    try {
        FHScrollBar->Data.Visible = false;
        FVScrollBar->Data.Visible = false;
        // Until one pass leaves both visibilities as they were: showing one
        // bar takes room the other may then need.
        for (;;) {
            // Example: the first pass finds too many rows and asks for the vertical bar; the
            // second sees a narrower area and asks for the horizontal one too; the third changes
            // nothing and ends the loop. InitScrollBarsParameters must therefore settle on a
            // stable answer for a given layout.
            const bool h = FHScrollBar->Data.Visible, v = FVScrollBar->Data.Visible;
            InitScrollBarsParameters();
            if (h == FHScrollBar->Data.Visible && v == FVScrollBar->Data.Visible)
                break;
        }
        // Pixel bars whose content fits once the other bar is gone hide both.
        const TvlScrollBarData& hd = FHScrollBar->Data;
        const TvlScrollBarData& vd = FVScrollBar->Data;
        // Two bars can keep each other alive, each taking the room whose loss makes the other
        // necessary. The case is looked at only when both are in real use and both may hide.
        if (hd.Visible && hd.Enabled && hd.AllowHide && vd.Visible && vd.Enabled && vd.AllowHide) {
            auto fits = [this](TScrollBarKind AKind) {
                if (!IsPixelScrollBar(AKind))
                    return false;
                const TvlScrollBarData& d = bar(AKind)->Data;
                const int other = AKind == sbVertical ? FHScrollBar->Height() : FVScrollBar->Width();
                // Adds the thickness of the other bar back to the page. With a range of 0 to 109,
                // a page of 95 and another bar of 17, 112 units of room cover the 110 of content,
                // so this direction needs no bar.
                return int64_t(other) + d.PageSize >= int64_t(d.Max) - d.Min + 1;
            };
            if (fits(sbHorizontal) && fits(sbVertical)) {
                for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
                    // A copy, since SetScrollBarInfo rewrites the very record the arguments come
                    // from. The enlarged page makes its nothing-to-scroll test succeed, which
                    // hides the bar.
                    const TvlScrollBarData d = bar(kind)->Data;
                    const int other = kind == sbVertical ? FHScrollBar->Height() : FVScrollBar->Width();
                    SetScrollBarInfo(kind, d.Min, d.Max, d.SmallChange, d.PageSize + other, d.Position, d.AllowShow,
                                     d.AllowHide);
                }
            }
        }
    } catch (...) {
        // Left set, the flag would block later calculations and keep the visibility queries
        // reading Data instead of the real bars.
        FCalculatingScrollBarsParams = false;
        throw;
    }
    FCalculatingScrollBarsParams = false;
}

// Calculates, applies and places the bars. Showing or hiding one calls BoundsChanged, which comes
// back here as a nested call, and this repeats until the visibility no longer changes. The
// outermost call remembers how the bars stood at the start, so that a nested one can notice a
// cycle.
void TvlControl::UpdateScrollBars()
{
    ensureScrollBars();
    if (!HasScrollBars() || FHScrollBar == nullptr)
        return;
    // While locked, only the wish for an update is noted; the last EndScrollBarsUpdate carries it
    // out once.
    if (FScrollBarsLockCount > 0) {
        FScrollBarsUpdateNeeded = true;
        return;
    }
    const bool outermost = !FUpdatingScrollBars;
    if (outermost) {
        FInitialHScrollBarVisible = FHScrollBar->Visible();
        FInitialVScrollBarVisible = FVScrollBar->Visible();
    }
    const bool wasUpdating = FUpdatingScrollBars;
    FUpdatingScrollBars = true;
    // Puts the nesting state back on both the normal and the failing path. The cycle mark is
    // cleared by the outermost call alone, because it has to hold for the nested calls still to
    // come.
    auto restore = [&] {
        FUpdatingScrollBars = wasUpdating;
        if (outermost)
            FInitialSettingsReached = false;
    };
    try {
        // The state at the start of this call, as distinct from that of the outermost one; it
        // tells below whether this call changed a bar.
        const bool hVisible = FHScrollBar->Visible(), vVisible = FVScrollBar->Visible();
        // Once a cycle was found the result is fixed: further nested calls skip the calculation
        // and only place the bars.
        if (!FInitialSettingsReached) {
            calculateScrollBarsParams();
            if (wasUpdating && FHScrollBar->Data.Visible == FInitialHScrollBarVisible
                && FVScrollBar->Data.Visible == FInitialVScrollBarVisible) {
                // Back where the outermost call began: the bars would go on
                // appearing and disappearing. The one that changed stays,
                // disabled.
                FInitialSettingsReached = true;
                for (TvlControlScrollBar* b : {FHScrollBar.get(), FVScrollBar.get()}) {
                    const bool initial = b == FHScrollBar.get() ? FInitialHScrollBarVisible : FInitialVScrollBarVisible;
                    // Example: the vertical bar was hidden at the start, the outer call showed it,
                    // and the nested calculation wants it hidden again. It differs from its
                    // initial state, so it stays visible but disabled, and the layout comes to
                    // rest.
                    if (b->Visible() != initial) {
                        b->SetEnabled(false);
                        b->SetVisible(true);
                    }
                }
            } else {
                FHScrollBar->ApplyData();
                FVScrollBar->ApplyData();
            }
        }
        // A changed bar alters the client area, so the control is told and the nested call does
        // the placing. Only a call that changed nothing sets the grip and the bounds itself.
        if (FHScrollBar->Visible() != hVisible || FVScrollBar->Visible() != vVisible) {
            BoundsChanged();
        } else {
            FSizeGrip->SetVisible(FHScrollBar->Visible() && FVScrollBar->Visible());
            SetInternalControlsBounds();
            if (CanBringInternalControlsToFront())
                BringInternalControlsToFront();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TvlControl::BeginScrollBarsUpdate()
{
    // The first lock forgets a request left from before, so that the matching end updates only if
    // one came in during the lock. Locks may be nested.
    if (FScrollBarsLockCount == 0)
        FScrollBarsUpdateNeeded = false;
    ++FScrollBarsLockCount;
}

void TvlControl::EndScrollBarsUpdate()
{
    // An end without a begin is ignored, so the count cannot fall below zero.
    if (FScrollBarsLockCount < 1)
        return;
    if (--FScrollBarsLockCount == 0 && FScrollBarsUpdateNeeded)
        UpdateScrollBars();
}

void TvlControl::SetInternalControlsBounds()
{
    if (FHScrollBar == nullptr)
        return;
    // Hidden bars keep their old bounds. The rectangles depend on the visibility and thickness of
    // the bars and not on where they stand, so the order of the three does not matter.
    if (FHScrollBar->Visible())
        FHScrollBar->SetBoundsRect(GetHScrollBarBounds());
    if (FVScrollBar->Visible())
        FVScrollBar->SetBoundsRect(GetVScrollBarBounds());
    if (FSizeGrip->Visible())
        FSizeGrip->SetBoundsRect(GetSizeGripBounds());
}

void TvlControl::UpdateInternalControlsState()
{
    for (TControl* c : {static_cast<TControl*>(FHScrollBar.get()), static_cast<TControl*>(FVScrollBar.get()),
                        static_cast<TControl*>(FSizeGrip.get())}) {
        // The cast of a null pointer gives null, so bars that were not made yet are skipped
        // together with hidden ones and those without a window.
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w == nullptr || !w->Visible() || !w->HandleAllocated())
            continue;
        // Shown exactly while Visible, also when the toolkit hid the window
        // behind our back.
        if (QWidget* widget = w->Widget(); widget->isHidden())
            widget->show();
    }
}

void TvlControl::BringInternalControlsToFront()
{
    if (FHScrollBar == nullptr)
        return;
    // Raised one after another, so the grip ends on top of both bars, and all three above the
    // control's other children.
    FHScrollBar->BringToFront();
    FVScrollBar->BringToFront();
    FSizeGrip->BringToFront();
}

void TvlControl::BoundsChanged()
{
    // The bars come first, because the repaint should already see the client area they leave.
    UpdateScrollBars();
    if (NeedsRedrawOnResize())
        Invalidate();
}

void TvlControl::BoundsChanged(bool Moved, bool Resized)
{
    TCustomControl::BoundsChanged(Moved, Resized);
    // A pure move leaves the client area alone, so neither the bars nor the picture have to be
    // renewed.
    if (Resized)
        BoundsChanged();
}

void TvlControl::scrollBarScrolled(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)
{
    // The cast relies on makeBar being where this event is attached, and it attaches it to scroll
    // bars. The kind tells the horizontal from the vertical one, as both share this handler.
    Scroll(static_cast<TvlScrollBar*>(Sender)->Kind(), ScrollCode, ScrollPos);
}

void TvlControl::Scroll(TScrollBarKind, TScrollCode, int&) {}

// Scrolls by one line as if a bar's arrow had been pressed, and paints at once through Update.
// Without bars it works only if CanScrollWithoutScrollBars agrees; a missing bar counts as
// position 0.
void TvlControl::ScrollContent(TvlDirection ADirection)
{
    if (ADirection == dirNone)
        return;
    if (!HasScrollBars() && !CanScrollWithoutScrollBars(ADirection))
        return;
    const TScrollBarKind kind = ADirection == dirLeft || ADirection == dirRight ? sbHorizontal : sbVertical;
    // The scroll codes know no left or right: left shares the code of up, and right that of down.
    // The kind carries the axis.
    const TScrollCode code = ADirection == dirLeft || ADirection == dirUp ? scLineUp : scLineDown;
    ensureScrollBars();
    int pos = bar(kind) != nullptr ? bar(kind)->Position() : 0;
    Scroll(kind, code, pos);
    Update();
}

// By default the wheel works the vertical bar and is left unhandled without one, so that the
// message goes on to the inherited handling.
TvlMouseWheelScrollingKind TvlControl::GetMouseWheelScrollingKind() const
{
    return IsVScrollBarVisible() ? mwskVertical : mwskNone;
}

bool TvlControl::DoMouseWheel(TShiftState, int WheelDelta, TPoint)
{
    const TvlMouseWheelScrollingKind kind = GetMouseWheelScrollingKind();
    if (kind == mwskNone)
        return false;
    // Just the sign of the delta counts, with zero taken as up. The distance comes from the
    // system's line setting: at 3 lines, deltas of 120 and 240 both scroll three times.
    const TvlDirection direction = kind == mwskVertical ? (WheelDelta >= 0 ? dirUp : dirDown)
                                                        : (WheelDelta >= 0 ? dirLeft : dirRight);
    for (int i = 0; i < Mouse->WheelScrollLines(); ++i)
        ScrollContent(direction);
    // True even if the content could not move further, so the wheel message counts as handled at
    // the end of the range as well.
    return true;
}

void TvlControl::InvalidateRect(const TRect& R, bool EraseBackground)
{
    if (HandleAllocated())
        ::InvalidateRect(Handle(), &R, EraseBackground);
}

void TvlControl::InvalidateRegion(const TvlRegion* ARegion, bool EraseBackground)
{
    if (!HandleAllocated() || ARegion == nullptr || ARegion->IsEmpty())
        return;
    for (const QRect& r : ARegion->Handle().Region()) {
        // The far edges are built from width and height because QRect's right() and bottom() name
        // the last pixel inside, while TRect's edges lie one past it.
        const TRect rect = Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        ::InvalidateRect(Handle(), &rect, EraseBackground);
    }
}

namespace {

// Visits the control first and then, depth first, those children that have a window. The starting
// control is not tested, so the caller has to check its handle.
void forEachWindowed(TWinControl* AControl, const std::function<void(TWinControl*)>& AFunction)
{
    AFunction(AControl);
    for (int i = 0; i < AControl->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(AControl->Controls(i)); child != nullptr && child->HandleAllocated())
            forEachWindowed(child, AFunction);
}

}  // namespace

void TvlControl::InvalidateWithChildren()
{
    if (HandleAllocated())
        forEachWindowed(this, [](TWinControl* C) { ::InvalidateRect(C->Handle(), nullptr, false); });
}

void TvlControl::UpdateWithChildren()
{
    if (HandleAllocated())
        forEachWindowed(this, [](TWinControl* C) { C->Update(); });
}

void TvlControl::ScrollWindow(int DX, int DY, const TRect& R)
{
    (void)DX;
    (void)DY;
    // A drag image on the screen is hidden around the change and shown again afterwards. R must
    // cover the whole area to be painted anew, since the distance itself is not used.
    TDragObject* dragObject = GetCurrentDragObject();
    if (dragObject != nullptr)
        dragObject->HideDragImage();
    // The window is painted from a buffer of our own: the moved content is
    // painted again rather than copied.
    InvalidateRect(R, true);
    if (dragObject != nullptr)
        dragObject->ShowDragImage();
}

void TvlControl::PostMouseMove()
{
    // The cursor position is on the screen, while WM_MOUSEMOVE carries client coordinates.
    if (HandleAllocated())
        PostMouseMove(ScreenToClient(Mouse->CursorPos()));
}

void TvlControl::PostMouseMove(const TPoint& P)
{
    // Posted and not sent, so the move is handled after the current message, when the control has
    // its new layout. No keys or buttons are reported with it.
    if (HandleAllocated())
        PostMessage(Handle(), WM_MOUSEMOVE, 0, MakeLParam(P.X, P.Y));
}

// Gives a canvas that can measure text at any moment. Do not keep the result: the screen canvas is
// freed as soon as a call finds the window's own canvas ready.
TvlCanvas* TvlControl::GetActiveCanvas()
{
    // The window's canvas draws only while the window paints; outside a
    // paint the screen canvas measures for it.
    if (HandleAllocated() && FCanvas->Canvas()->HandleAllocated()) {
        FScreenCanvas.reset();
        return FCanvas.get();
    }
    if (FScreenCanvas == nullptr)
        FScreenCanvas = std::make_unique<TvlScreenCanvas>();
    return FScreenCanvas.get();
}

bool TvlControl::IsMouseInPressedArea(int X, int Y) const { return IsPointInDragDetectArea(FMouseDownPos, X, Y); }

void TvlControl::FocusChanged()
{
    if (OnFocusChanged)
        OnFocusChanged(this);
}

bool TvlControl::CanFocusOnClick() const
{
    return !ComponentState().Contains(csDesigning) && FFocusOnClick && MayFocus() && CanFocus();
}

// Internal drag-and-drop: idle, pending (pressed where a drag may start),
// running; any way out ends in idle.
void TvlControl::SetDragAndDropState(TvlDragAndDropState Value)
{
    if (Value == FDragAndDropState)
        return;
    FDragAndDropState = Value;
    // Falling back to idle also lets go of the mouse. When FinishDragAndDrop is the caller this is
    // skipped, since EndDragAndDrop releases the capture in its own order.
    if (Value == ddsIdle && !FFinishingDragAndDrop)
        CancelMouseOperations();
}

std::unique_ptr<TvlDragAndDropObject> TvlControl::CreateDragAndDropObject()
{
    // A descendant may name its own object type; without one the plain base object serves.
    if (TvlDragAndDropObjectClass makeObject = GetDragAndDropObjectClass())
        return makeObject(this);
    return std::make_unique<TvlDragAndDropObject>(this);
}

TvlDragAndDropObject* TvlControl::GetDragAndDropObject()
{
    // Made on first need and kept for the whole drag, so that begin, moves and end reach the same
    // object. FinishDragAndDrop frees it, and the next drag starts with a new one.
    if (FDragAndDropObject == nullptr)
        FDragAndDropObject = CreateDragAndDropObject();
    return FDragAndDropObject.get();
}

void TvlControl::BeginDragAndDrop()
{
    GetDragAndDropObject()->DoBeginDragAndDrop();
    SetMouseCapture(this, true);
    // The cursor is kept so that EndDragAndDrop can put it back whatever the drag object shows
    // meanwhile.
    FDragAndDropPrevCursor = Screen != nullptr ? Screen->Cursor() : crDefault;
    SetDragAndDropState(ddsRunning);
}

void TvlControl::DragAndDrop(const TPoint& P, bool& Accepted) { GetDragAndDropObject()->DoDragAndDrop(P, Accepted); }

// The state turns idle first, so that code called while the cursor and the capture are restored no
// longer sees a running drag. The object hears of the end last, when the control is back to
// normal, and is still alive because FinishDragAndDrop frees it afterwards.
void TvlControl::EndDragAndDrop(bool Accepted)
{
    SetDragAndDropState(ddsIdle);
    if (Screen != nullptr)
        Screen->SetCursor(FDragAndDropPrevCursor);
    SetMouseCapture(this, false);
    SetMouseCaptureObject(nullptr);
    GetDragAndDropObject()->DoEndDragAndDrop(Accepted);
}

// The one way out of a drag, whether dropped, cancelled or never begun. A pending drag just
// returns to idle; a running one goes through EndDragAndDrop with the given result.
void TvlControl::FinishDragAndDrop(bool Accepted)
{
    // Ending a drag releases the capture, which can bring a cancel message and with it a second
    // call; that call must not end the same drag again.
    if (FFinishingDragAndDrop)
        return;
    FFinishingDragAndDrop = true;
    // The object is freed while the flag is still set, so a call made from its destructor is
    // turned away too.
    auto done = [this] {
        FDragAndDropObject.reset();
        FFinishingDragAndDrop = false;
    };
    try {
        if (FDragAndDropState == ddsRunning)
            EndDragAndDrop(Accepted);
        else
            SetDragAndDropState(ddsIdle);
    } catch (...) {
        done();
        throw;
    }
    done();
}

void TvlControl::CancelMouseOperations()
{
    FMouseButtonPressed = false;
    SetMouseCaptureObject(nullptr);
    SetMouseCapture(this, false);
}

void TvlControl::FinishMouseOperations()
{
    // Releasing the button accepts a running drag. For one still pending nothing was dragged, and
    // it just becomes idle.
    FinishDragAndDrop(true);
    SetMouseCaptureObject(nullptr);
}

// Names the object inside the control that handles the mouse, and keeps the window's capture in
// step with it: held while there is such an object, released for null.
void TvlControl::SetMouseCaptureObject(TObject* Value)
{
    if (Value == FMouseCaptureObject)
        return;
    const bool hadCapture = HasMouseCapture(this);
    // The old owner is told before it is replaced, so FMouseCaptureObject still names it during
    // CaptureLost. Objects without the interface are replaced without notice.
    if (auto* owner = dynamic_cast<IvlCaptureOwner*>(FMouseCaptureObject))
        owner->CaptureLost();
    FMouseCaptureObject = Value;
    SetMouseCapture(this, Value != nullptr);
    // A pending drag needs the capture to see the pointer leave the pressed spot. If the capture
    // went away, the cancel message ends the drag through Dispatch.
    if (hadCapture && !HasMouseCapture(this) && FDragAndDropState == ddsPending)
        Perform(WM_CANCELMODE);
}

// Takes the focus, starts a possible drag, then calls BeforeMouseDown and the inherited handler.
// The focus change and the handlers may free the control, so the guard is asked before the next
// use of it.
void TvlControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseDownPos = Point(X, Y);
    FMouseDownRefused = false;
    const TvlObjectGuard link(this);
    if (CanFocusOnClickAt(X, Y) && !Shift.Contains(ssDouble)) {
        // Kept from before the focus change, to measure afterwards how far the control moved.
        const TRect bounds = BoundsRect();
        if (!Focused())
            SetFocus();
        if (link.Destroyed())
            return;
        // The form already counts the control as its active one, but the
        // window lacks the focus (the form was not active): it takes it
        // directly.
        if (const TCustomForm* form = GetParentForm(this);
            form != nullptr && form->ActiveControl() == this && !IsFocused() && HandleAllocated())
            Widget()->setFocus(Qt::MouseFocusReason);
        if (link.Destroyed())
            return;
        // The focus was refused, for instance by another control that keeps it. The press then
        // ends here, without a drag or the inherited handling, and FMouseDownRefused records it.
        if (!IsFocused() && !AllowMouseDownWithoutFocus()) {
            SetMouseCapture(this, false);
            FMouseDownRefused = true;
            return;
        }
        // Taking the focus may have moved the control (scrolled into view):
        // the press stays on the spot of the control that was pressed.
        if (ShiftMousePosOnFocusMove()) {
            X += bounds.Left - Left();
            Y += bounds.Top - Top();
        }
    }
    // Only a single left press can start a drag. It normally waits as pending until the pointer
    // leaves the threshold area; an object with immediate start runs at once. A different press
    // ends a drag left over, not accepted.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && StartDragAndDrop(Point(X, Y))) {
        if (GetDragAndDropObject()->GetImmediateStart())
            BeginDragAndDrop();
        else
            SetDragAndDropState(ddsPending);
    } else {
        FinishDragAndDrop(false);
    }
    if (!link.Destroyed())
        BeforeMouseDown(Button, Shift, X, Y);
    if (!link.Destroyed())
        TCustomControl::MouseDown(Button, Shift, X, Y);
    // Set last, and only if the capture outlived the handlers, so that the flag means a press that
    // will also see its release.
    if (!link.Destroyed() && HasMouseCapture(this))
        FMouseButtonPressed = true;
}

void TvlControl::MouseMove(TShiftState Shift, int X, int Y)
{
    {
        // The cursor of the spot is shown; the default cursor stays.
        const TCursor saved = FDefaultCursor;
        if (const TCursor cursor = GetCurrentCursor(X, Y); cursor != Cursor())
            SetCursor(cursor);
        FDefaultCursor = saved;
    }
    TCustomControl::MouseMove(Shift, X, Y);
    // The move that leaves the threshold area both starts the drag and, just below, becomes its
    // first step, so no distance is lost.
    if (FDragAndDropState == ddsPending && !IsMouseInPressedArea(X, Y))
        BeginDragAndDrop();
    if (FDragAndDropState == ddsRunning) {
        bool accepted = false;
        DragAndDrop(Point(X, Y), accepted);
    }
}

void TvlControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseButtonPressed = false;
    // The drag ends before the inherited handler runs, so an OnMouseUp handler finds the control
    // idle and the capture object gone.
    FinishMouseOperations();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TvlControl::Dispatch(TMessage& Message)
{
    // A case that returns has dealt with the message entirely, often after calling the inherited
    // handler itself. One that breaks goes on to the inherited handler at the end.
    switch (Message.Msg) {
    case WM_SETFOCUS: case WM_KILLFOCUS:
        // The inherited handling comes first, so that FocusChanged sees the new focus state.
        TCustomControl::Dispatch(Message);
        FocusChanged();
        return;
    case WM_CANCELMODE:
        TCustomControl::Dispatch(Message);
        FinishDragAndDrop(false);
        CancelMouseOperations();
        return;
    case WM_RBUTTONUP: {
        const TvlObjectGuard link(this);
        // Marks the time in which the release is handled, context menu included. A menu command
        // may free the control, so the flag is cleared only after asking the guard, on the failing
        // path too.
        FRightButtonReleasing = true;
        try {
            TCustomControl::Dispatch(Message);
        } catch (...) {
            if (!link.Destroyed())
                FRightButtonReleasing = false;
            throw;
        }
        if (!link.Destroyed())
            FRightButtonReleasing = false;
        return;
    }
    case WM_PAINT: {
        const TvlObjectGuard link(this);
        TCustomControl::Dispatch(Message);
        if (link.Destroyed() || ComponentState().Contains(csDestroying))
            return;
        // The style has no change event of its own here; it is compared with the last known value
        // after painting, and ParentBackgroundChanged is called once per change.
        if (const bool parentBackground = ControlStyle().Contains(csParentBackground);
            parentBackground != FLastParentBackground) {
            FLastParentBackground = parentBackground;
            ParentBackgroundChanged();
        }
        return;
    }
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
        // Any key ends an internal drag-and-drop, not accepted, and goes no
        // further.
        if (Message.Msg == WM_KEYDOWN && FDragAndDropState != ddsIdle) {
            FinishDragAndDrop(false);
            Message.Result = 1;
            return;
        }
        // The control hears of the key first as a notification of its own
        // (a menu shortcut ends it there).
        if (Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam) != 0) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
        const TvlObjectGuard link(this);
        TCustomControl::Dispatch(Message);
        if (link.Destroyed() || ComponentState().Contains(csDestroying))
            return;
        const TMouseButton button = Message.Msg == WM_LBUTTONDOWN ? mbLeft
                                  : Message.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle;
        const TPoint p = PointFromLParam(Message.LParam);
        // Runs after the inherited dispatch, which has called MouseDown by then, and uses the
        // position from the message, not the one MouseDown may have shifted.
        AfterMouseDown(button, p.X, p.Y);
        return;
    }
    case WM_GETDLGCODE: {
        LRESULT codes = 0;
        if (FKeys.Contains(kAll)) codes |= DLGC_WANTALLKEYS;
        if (FKeys.Contains(kArrows)) codes |= DLGC_WANTARROWS;
        if (FKeys.Contains(kChars)) codes |= DLGC_WANTCHARS;
        // With Ctrl held the Tab key is not claimed, so Ctrl+Tab stays free for moving between
        // controls or pages.
        if (FKeys.Contains(kTab) && !IsControlKeyDown()) codes |= DLGC_WANTTAB;
        Message.Result = codes;
        return;
    }
    case CM_VLSYSTEMMETRICS:
        systemMetricsChanged();
        return;
    case WM_NCCALCSIZE:
        TCustomControl::Dispatch(Message);
        // The frame changed: the scroll bars take the system's sizes again
        // once the change is through.
        if (HandleAllocated())
            PostMessage(Handle(), CM_VLSYSTEMMETRICS, 0, 0);
        return;
    case CM_FONTCHANGED: {
        TCustomControl::Dispatch(Message);
        // The listeners may remove themselves while being told.
        const std::vector<IvlFontChangeListener*> listeners = FFontListeners;
        for (IvlFontChangeListener* listener : listeners)
            if (std::find(FFontListeners.begin(), FFontListeners.end(), listener) != FFontListeners.end())
                listener->Changed(this, Font());
        Invalidate();
        return;
    }
    case WM_MOUSEWHEEL: {
        const TPoint p = PointFromLParam(Message.LParam);
        // The delta is the signed high word: the value 0xFF88 must be read as -120 and not as
        // 65416, hence the int16_t.
        if (DoMouseWheel(KeysToShiftState(LoWord(Message.WParam)), int16_t(HiWord(Message.WParam)), p)) {
            Message.Result = 1;
            return;
        }
        break;
    }
    default:
        // The remaining messages are offered to the hooks, and one that takes a message keeps it
        // from the inherited handler.
        if (dispatchHooks(Message))
            return;
        break;
    }
    TCustomControl::Dispatch(Message);
}

namespace {

// A change of the window's style reaches the control as a frame change.
class TStyleChangeWatcher : public QObject {
public:
    // AParent is the watched widget itself, so the watcher ends together with it.
    TStyleChangeWatcher(TvlControl* AControl, QObject* AParent) : QObject(AParent), FControl(AControl) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::StyleChange)
            SafeCall([this] { FControl->Perform(WM_NCCALCSIZE, 0, 0); });
        // The event is only observed: the inherited filter lets it go on to the widget.
        return QObject::eventFilter(Watched, Event);
    }

private:
    TvlControl* FControl;
};

}  // namespace

void TvlControl::InitializeWidget()
{
    {
        // Marks the creation while the bars are made and InitControl runs, and is taken back when
        // the block ends, also after an exception.
        TFlagScope creating(FCreatingWindow);
        TCustomControl::InitializeWidget();
        if (HasDragImages())
            FControlStyle.Include(csDisplayDragImage);
        InitScrollBars();
        InitControl();
    }
    QWidget* w = Widget();
    auto watcher = std::make_unique<TStyleChangeWatcher>(this, w);
    w->installEventFilter(watcher.get());
    watcher.release();  // the widget frees it with itself
}

void TvlControl::Paint()
{
    if (FBorderStyle == vlcbsDefault) {
        LookAndFeelPainter()->DrawBorder(FCanvas.get(), GetBounds());
        // Clips to the client area after the border is drawn, so that the content painted next
        // cannot cover the border or the bars.
        FCanvas->IntersectClipRect(GetClientBounds());
    }
    TCustomControl::Paint();
    UpdateInternalControlsState();
}

void TvlControl::AddFontListener(IvlFontChangeListener* AListener)
{
    // Null is ignored. The list does not own its listeners, and one added twice is told twice.
    if (AListener != nullptr)
        FFontListeners.push_back(AListener);
}

// Removes all entries of the listener, including repeated ones; an unknown listener changes
// nothing.
void TvlControl::RemoveFontListener(IvlFontChangeListener* AListener) { std::erase(FFontListeners, AListener); }

void TvlControl::AddChildComponent(TvlControlChildComponent* AComponent) { AComponent->SetControl(this); }

void TvlControl::RemoveChildComponent(TvlControlChildComponent* AComponent) { AComponent->SetControl(nullptr); }

// ------------------------------------------------------- child component

TvlControlChildComponent::TvlControlChildComponent(TComponent* AOwner) : TvlComponent(AOwner) { Initialize(); }

TvlControlChildComponent::~TvlControlChildComponent()
{
    // A component freed before its control takes itself off, so the control keeps no pointer to
    // it.
    if (FControl != nullptr)
        FControl->RemoveChildComponent(this);
}

void TvlControlChildComponent::SetParentComponent(TComponent* Value)
{
    // A parent of another type is ignored without an error, and the component then stays
    // unattached.
    if (auto* control = dynamic_cast<TvlControl*>(Value))
        control->AddChildComponent(this);
}

// ------------------------------------------------------------ popup menus

int GetPopupMenuHeight(TPopupMenu* APopupMenu)
{
    // The same height as for an empty menu: no items plus the frame allowance of 4.
    if (APopupMenu == nullptr)
        return 4;
    TvlScreenCanvas canvas;
    const TNonClientFont menuFont = GetNonClientMetrics().lfMenuFont;
    TFont font;
    font.SetName(String::fromLatin1(menuFont.Name));
    font.SetHeight(menuFont.Height);
    canvas.SetFont(&font);
    // The row height comes from the system's menu font, measured with letters that reach the top
    // and the bottom of a line, plus 4 for spacing.
    const int itemHeight = canvas.TextHeight(QStringLiteral("Qg")) + 4;
    int column = 0, result = 0;
    const TMenuItem* items = APopupMenu->Items();
    for (int i = 0; i < items->Count(); ++i) {
        TMenuItem* item = items->Items(i);
        if (!item->Visible())
            continue;
        int height = itemHeight;
        // Owner-drawn items and those with an image measure themselves; the usual row height goes
        // in as the starting value.
        if (APopupMenu->OwnerDraw() || item->HasImage()) {
            int width = 0;
            item->MeasureItem(canvas.Canvas(), width, height);
        }
        // A break starts a new column, and the menu is as high as its tallest one. With rows of
        // 20, three items, a break and two more give 60 and 40, so the result is 64.
        if (item->Break() != mbNone) {
            result = std::max(result, column);
            column = 0;
        }
        column += height;
    }
    return std::max(result, column) + 4;
}

// Menus with their own support interface come first, as they may not be a TPopupMenu at all; a
// component of neither kind has no shortcuts.
bool IsPopupMenuShortCut(TComponent* APopupMenu, TMessage& Message)
{
    if (APopupMenu == nullptr)
        return false;
    if (auto* support = dynamic_cast<IvlPopupMenuSupport*>(APopupMenu))
        return support->IsShortCut(Message);
    if (auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu))
        return menu->IsShortCut(Message);
    return false;
}

bool ShowPopupMenu(TControl* AControl, TComponent* AMenu, int X, int Y)
{
    if (AMenu == nullptr)
        return false;
    if (auto* support = dynamic_cast<IvlPopupMenuSupport*>(AMenu)) {
        support->Popup(X, Y);
        return true;
    }
    // A menu with AutoPopup off is not shown and gives false, so the caller can handle the request
    // in another way.
    if (auto* menu = dynamic_cast<TPopupMenu*>(AMenu); menu != nullptr && menu->AutoPopup()) {
        // Set before the menu opens, so its handlers can find out which control it was opened for.
        menu->SetPopupComponent(AControl);
        menu->Popup(X, Y);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- services

String RemoveAccelChars(const String& S, bool AAppendUnderscore)
{
    // A single mark disappears and a doubled one leaves one: "&File" gives "File" and "A && B"
    // gives "A & B". A mark at the very end has nothing to underline, so "Save&" gives "Save", or
    // "Save_" if AAppendUnderscore is set.
    String result;
    result.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        if (S[i] != u'&') {
            result += S[i];
            continue;
        }
        if (i + 1 < S.size())
            result += S[++i];  // the character after the mark, whatever it is
        else if (AAppendUnderscore)
            result += u'_';
    }
    return result;
}

// Everything but control characters counts as text, so a space does too.
bool IsTextChar(QChar Ch) { return Ch.category() != QChar::Other_Control; }

// Besides text, the control characters 8, 22 and 24 also start editing; IsIncSearchStartChar lets
// only 8 through.
bool IsEditStartChar(QChar Ch) { return IsTextChar(Ch) || Ch.unicode() == 8 || Ch.unicode() == 22 || Ch.unicode() == 24; }

bool IsIncSearchStartChar(QChar Ch) { return IsTextChar(Ch) || Ch.unicode() == 8; }

// Judges one character without its place in the number. Kind 0 takes digits and signs, 1 adds the
// decimal separator of the current settings, and 2 adds the exponent letter as well.
bool IsNumericChar(QChar Ch, int ANumberKind)
{
    if (Ch == u'-' || Ch == u'+' || Ch.isDigit())
        return true;
    if (ANumberKind >= 1 && Ch == DefaultFormatSettings().DecimalSeparator)
        return true;
    return ANumberKind == 2 && (Ch == u'e' || Ch == u'E');
}

bool IsSysKey(uint16_t Key)
{
    switch (Key) {
    case 3: case 8: case 9: case 12: case 13: case 27: case 229: return true;
    default: break;
    }
    // The ranges include both ends. Codes 48 to 90, among them the digit and letter keys, fall
    // outside them all and are therefore not system keys.
    return (Key >= 16 && Key <= 20) || (Key >= 33 && Key <= 47) || (Key >= 91 && Key <= 145)
        || (Key >= 160 && Key <= 165) || (Key >= 246 && Key <= 254);
}

// True when neither a modifier key nor a mouse button is held, as during a plain move of the
// pointer.
bool ShiftStateMoveOnly(TShiftState Shift)
{
    for (TShiftStateItem i : {ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble})
        if (Shift.Contains(i))
            return false;
    return true;
}

bool ShiftStateLeftOnly(TShiftState Shift, bool CanIncludeDouble)
{
    if (!Shift.Contains(ssLeft))
        return false;
    for (TShiftStateItem i : {ssShift, ssAlt, ssCtrl, ssRight, ssMiddle})
        if (Shift.Contains(i))
            return false;
    // A double click also carries ssLeft, so it passes only if the caller allows it.
    return CanIncludeDouble || !Shift.Contains(ssDouble);
}

WPARAM ShiftStateToKeys(TShiftState Shift)
{
    // Alt and the double click have no bit among these flags and are lost, so converting back does
    // not give the full state.
    WPARAM keys = 0;
    if (Shift.Contains(ssShift)) keys |= MK_SHIFT;
    if (Shift.Contains(ssCtrl)) keys |= MK_CONTROL;
    if (Shift.Contains(ssLeft)) keys |= MK_LBUTTON;
    if (Shift.Contains(ssRight)) keys |= MK_RBUTTON;
    if (Shift.Contains(ssMiddle)) keys |= MK_MBUTTON;
    return keys;
}

bool IsPointInDragDetectArea(const TPoint& MouseDownPos, int X, int Y)
{
    // Both distances must stay below the threshold: at 5, a shift of 4 is still inside and one of
    // 5 is outside.
    return std::abs(X - MouseDownPos.X) < Mouse->DragThreshold() && std::abs(Y - MouseDownPos.Y) < Mouse->DragThreshold();
}

void GetDesktopWorkArea(const TPoint& P, TRect& R) { R = GetMonitorWorkArea(P); }

void MakeVisibleOnDesktop(TRect& Bounds, const TPoint& P)
{
    TRect w;
    GetDesktopWorkArea(P, w);
    // Right and bottom are corrected first and left and top last, so a rectangle larger than the
    // work area keeps its top left corner in view. In an area of 0 to 1000, 900 to 1100 becomes
    // 800 to 1000, while 100 to 1300 ends as 0 to 1200.
    if (Bounds.Right > w.Right)
        OffsetRect(Bounds, w.Right - Bounds.Right, 0);
    if (Bounds.Bottom > w.Bottom)
        OffsetRect(Bounds, 0, w.Bottom - Bounds.Bottom);
    if (Bounds.Left < w.Left)
        OffsetRect(Bounds, w.Left - Bounds.Left, 0);
    if (Bounds.Top < w.Top)
        OffsetRect(Bounds, 0, w.Top - Bounds.Top);
}

// ---------------------------------------------------------- windows

namespace {

// Handles belong to message receivers, not all of which are controls; for the others, as for null,
// the answer is null.
TWinControl* windowControl(HWND Wnd) { return Wnd != nullptr ? dynamic_cast<TWinControl*>(FindReceiver(Wnd)) : nullptr; }

}  // namespace

bool CanAllocateHandle(TWinControl* AControl)
{
    if (AControl == nullptr)
        return false;
    if (AControl->HandleAllocated())
        return true;
    if (AControl->ComponentState().Contains(csDestroying))
        return false;
    // A child gets its window along with its parents, so the question goes up to the topmost
    // control. That one must be a form, and a GUI application must be running.
    if (TWinControl* parent = AControl->Parent())
        return CanAllocateHandle(parent);
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
           && dynamic_cast<TCustomForm*>(AControl) != nullptr;
}

bool IsChildClassWindow(HWND Wnd)
{
    const TWinControl* control = windowControl(Wnd);
    return control != nullptr && control->Parent() != nullptr;
}

bool IsWindowOrChildOf(HWND AParentWnd, HWND Wnd)
{
    if (AParentWnd == nullptr || Wnd == nullptr)
        return false;
    if (Wnd == AParentWnd)
        return true;
    const TWinControl* parent = windowControl(AParentWnd);
    // Climbs from the inner window through the parent controls. The window itself counts as
    // inside, which the comparison of handles has settled already, even for windows without a
    // control.
    for (const TControl* c = windowControl(Wnd); c != nullptr && parent != nullptr; c = c->Parent())
        if (c == parent)
            return true;
    return false;
}

bool IsWindowEnabledWithParents(HWND Wnd)
{
    const TWinControl* control = windowControl(Wnd);
    if (control == nullptr)
        return false;
    // One disabled ancestor is enough to disable the window. A handle without a control answers
    // false.
    for (const TControl* c = control; c != nullptr; c = c->Parent())
        if (!c->Enabled())
            return false;
    return true;
}

bool IsControlVisible(TWinControl* AControl)
{
    return AControl != nullptr && AControl->HandleAllocated() && AControl->Widget()->isVisible();
}

void MapWindowRect(HWND AFromWnd, HWND AToWnd, TRect& R)
{
    // Goes by way of the screen. A null handle, or one without a control, stands for screen
    // coordinates: from a client area at 100,50 to null, the point 10,10 becomes 110,60.
    auto map = [&](TPoint P) {
        if (TWinControl* from = windowControl(AFromWnd))
            P = from->ClientToScreen(P);
        if (TWinControl* to = windowControl(AToWnd))
            P = to->ScreenToClient(P);
        return P;
    };
    const TPoint topLeft = map(R.TopLeft()), bottomRight = map(R.BottomRight());
    R = TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
}

void GetWindowScreenRect(HWND Wnd, TRect& R)
{
    // A missing window or a failed query gives an empty rectangle, so R is set in either case.
    if (Wnd == nullptr || !GetWindowRect(Wnd, R))
        R = TRect{0, 0, 0, 0};
}

void GetControlScreenRect(TWinControl* AControl, TRect& R)
{
    if (AControl != nullptr && AControl->HandleAllocated())
        GetWindowScreenRect(AControl->Handle(), R);
    else
        R = TRect{0, 0, 0, 0};
}

void GetMouseCursorPos(TPoint& P)
{
    // Without a GUI application or Mouse object there is no position; -1,-1 stands for that.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr || Mouse == nullptr)
        P = TPoint{-1, -1};
    else
        P = Mouse->CursorPos();
}

int GetDoubleClickInterval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

bool AreThemeServicesEnabled()
{
    // The system's theme library reports whether visual styles draw.
    return AreVisualStylesAvailable();
}

TModalResult ShowMessageDialog(const String& Msg, const String& ACaption, TMsgDlgType ADlgType,
                               TMsgDlgButtons AButtons, int AHelpContext)
{
    (void)AHelpContext;  // there is no help system to open
    std::unique_ptr<TCustomForm> dialog = CreateMessageDialog(Msg, ADlgType, AButtons);
    // An empty caption keeps the one the dialog was created with.
    if (!ACaption.isEmpty())
        dialog->SetCaption(ACaption);
    dialog->SetPosition(poScreenCenter);
    return dialog->ShowModal();
}

// ------------------------------------------------------------------ hints

bool PrepareHintWindow(THintInfo& AHintInfo, std::unique_ptr<THintWindow>& AHintWindow, TControl* AControl,
                       const String& AHint, TRect& ARect, void* AHintData)
{
    // Fills the hint record with defaults, lets the application's handler change or refuse the
    // hint, and then sizes the window for the final text. ARect brings the position in and takes
    // the window's bounds out.
    AHintInfo = THintInfo{};
    AHintInfo.HintControl = AControl;
    AHintInfo.HintPos = ARect.TopLeft();
    AHintInfo.HintMaxWidth = Screen != nullptr ? Screen->Width() : 0;
    AHintInfo.HintColor = Application != nullptr ? Application->HintColor() : clInfoBk;
    if (AControl != nullptr) {
        TPoint cursor;
        GetMouseCursorPos(cursor);
        AHintInfo.CursorPos = AControl->ScreenToClient(cursor);
        AHintInfo.CursorRect = Rect(0, 0, AControl->Width(), AControl->Height());
    }
    AHintInfo.ReshowTimeout = 0;
    AHintInfo.HideTimeout = Application != nullptr ? Application->HintHidePause() : 0;
    AHintInfo.HintStr = AHint;
    AHintInfo.HintData = AHintData;
    // Without a handler the answer is true, and both ARect and AHintWindow stay as they were
    // passed in.
    if (Application == nullptr || !Application->OnShowHint.Assigned())
        return true;
    bool canShow = true;
    Application->OnShowHint(AHintInfo.HintStr, canShow, AHintInfo);
    if (canShow && !AHintInfo.HintStr.isEmpty()) {
        // Our hint window is the one kind there is: one already made stays.
        if (AHintWindow == nullptr) {
            AHintWindow = std::make_unique<THintWindow>(nullptr);
            AHintWindow->SetColor(AHintInfo.HintColor);
        }
        // Calculated after the handler ran, since it may have changed the text, the width limit or
        // the position.
        ARect = AHintWindow->CalcHintRect(AHintInfo.HintMaxWidth, AHintInfo.HintStr, AHintInfo.HintData);
        OffsetRect(ARect, AHintInfo.HintPos.X, AHintInfo.HintPos.Y);
    }
    return canShow;
}

void ActivateHintWindow(THintWindow* AHintWindow, const TRect& ARect, const String& AHint)
{
    if (AHintWindow != nullptr)
        AHintWindow->ActivateHint(ARect, AHint);
}

// ---------------------------------------------------------- unit globals

namespace {

// The real clock: one toolkit timer per running timer, delivering WM_TIMER.
class TSystemTimerClock : public IvlTimerClock {
public:
    bool StartTimer(HWND Wnd, uintptr_t Id, unsigned Interval) override
    {
        auto timer = std::make_unique<QTimer>();
        // QTimer takes a signed int, so a larger interval is cut to its maximum instead of turning
        // negative.
        timer->setInterval(int(std::min<unsigned>(Interval, unsigned(std::numeric_limits<int>::max()))));
        QObject::connect(timer.get(), &QTimer::timeout,
                         [Wnd, Id] { SafeCall([&] { SendMessage(Wnd, WM_TIMER, Id, 0); }); });
        timer->start();
        // Starting an id that is already there replaces its toolkit timer and frees the old one.
        FTimers[{Wnd, Id}] = std::move(timer);
        return true;
    }
    void StopTimer(HWND Wnd, uintptr_t Id) override { FTimers.erase({Wnd, Id}); }

private:
    std::map<std::pair<HWND, uintptr_t>, std::unique_ptr<QTimer>> FTimers;
};

// The unit's process-wide objects, made on first use and freed by the
// unit's finalization.
struct TUnitState {
    // Set by the finalizer, and from then on the getters make no new objects. It is cleared again
    // when the unit starts.
    bool Finalized = false;
    std::unique_ptr<TvlMessageWindow> MessageWindow;
    std::unique_ptr<TvlTimerWindow> TimerWindow;
    // The ids of running timers, kept in step with their FRunning by setRunning.
    std::unique_ptr<std::set<uintptr_t>> TimerList;
    std::unique_ptr<TSystemTimerClock> SystemClock;
    // A clock set from outside, not owned here; while null, the system clock is used.
    IvlTimerClock* Clock = nullptr;
    std::vector<std::unique_ptr<TMouseTrackingTimer>> MouseTrackingList;
    // Counts nested requests; the cursor is saved at the first and restored at the last.
    int HourglassCount = 0;
    TCursor HourglassSavedCursor = crDefault;
};

TUnitState& unitState()
{
    static TUnitState s;
    return s;
}

std::set<uintptr_t>* getTimerList()
{
    TUnitState& s = unitState();
    if (s.TimerList == nullptr && !s.Finalized)
        s.TimerList = std::make_unique<std::set<uintptr_t>>();
    return s.TimerList.get();
}

}  // namespace

// ---------------------------------------------------------- message window

TvlMessageWindow::TvlMessageWindow()
    : FWindow(AllocateHWnd(TWndMethod(this, &TvlMessageWindow::windowProc)))
{
    FHandle = FWindow->ReceiverHandle();
}

TvlMessageWindow::~TvlMessageWindow() = default;

TvlMessageWindow* GetMessageWindow()
{
    TUnitState& s = unitState();
    if (s.MessageWindow == nullptr && !s.Finalized)
        s.MessageWindow = std::make_unique<TvlMessageWindow>();
    return s.MessageWindow.get();
}

// ------------------------------------------------------------------- timer

void SetTimerClock(IvlTimerClock* AClock) { unitState().Clock = AClock; }

IvlTimerClock* GetTimerClock()
{
    TUnitState& s = unitState();
    // Start and stop both ask here, so a clock must be set before timers run: a timer started on
    // one clock would otherwise be stopped on another.
    if (s.Clock != nullptr)
        return s.Clock;
    if (s.SystemClock == nullptr)
        s.SystemClock = std::make_unique<TSystemTimerClock>();
    return s.SystemClock.get();
}

TvlTimerWindow* GetTimerWindow()
{
    TUnitState& s = unitState();
    if (s.TimerWindow == nullptr && !s.Finalized)
        s.TimerWindow = std::make_unique<TvlTimerWindow>();
    return s.TimerWindow.get();
}

void TvlTimerWindow::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_TIMER) {
        TvlMessageWindow::WndProc(Message);
        return;
    }
    // Only ids of running timers are dispatched: a tick of a timer stopped
    // or freed meanwhile is dropped.
    const std::set<uintptr_t>* list = unitState().TimerList.get();
    // The id is the address of the timer, so it may be turned back into a pointer only while the
    // list contains it.
    if (list != nullptr && list->contains(Message.WParam))
        reinterpret_cast<TvlTimer*>(Message.WParam)->TimeOut();
}

TvlTimer::TvlTimer(TComponent* AOwner) : TComponent(AOwner) {}

// Stopping takes the id off the list before the memory goes, which is what protects WndProc from a
// late tick.
TvlTimer::~TvlTimer() { stop(); }

void TvlTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    restart();
}

void TvlTimer::SetInterval(unsigned Value)
{
    // Zero is ignored and keeps the old interval. A real change starts the waiting time anew.
    if (Value == 0 || Value == FInterval)
        return;
    FInterval = Value;
    restart();
}

void TvlTimer::SetOnTimer(const TNotifyEvent& Value)
{
    FOnTimer = Value;
    // Whether a timer may run is asked again in start, so a new handler goes through the same path
    // as a new interval.
    restart();
}

void TvlTimer::TimeOut()
{
    if (FOnTimer)
        FOnTimer(this);
}

void TvlTimer::restart()
{
    stop();
    start();
}

void TvlTimer::start()
{
    if (!canStart())
        return;
    TvlTimerWindow* window = GetTimerWindow();
    if (window == nullptr)
        return;  // after the unit's end no timer runs
    // A timer counts as running only if the clock accepted it; after a refusal it stays off the
    // list.
    setRunning(GetTimerClock()->StartTimer(window->Handle(), EventID(), FInterval));
}

void TvlTimer::stop()
{
    if (!FRunning)
        return;
    // After finalization there is no window and the clock is left alone, but the timer is still
    // marked as stopped.
    if (TvlTimerWindow* window = GetTimerWindow())
        GetTimerClock()->StopTimer(window->Handle(), EventID());
    setRunning(false);
}

void TvlTimer::setRunning(bool Value)
{
    if (Value == FRunning)
        return;
    FRunning = Value;
    if (std::set<uintptr_t>* list = getTimerList()) {
        if (Value)
            list->insert(EventID());
        else
            list->erase(EventID());
    }
}

// ------------------------------------------------------------ popup window

TvlPopupWindow::TvlPopupWindow()
    : TForm(nullptr), FPaintCanvas(std::make_unique<TCanvas>()), FCanvas(std::make_unique<TvlCanvas>(FPaintCanvas.get()))
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    if (HandleAllocated())
        UpdateWidget();  // made before this kind's flags were known
}

TvlPopupWindow::~TvlPopupWindow() { Destroying(); }

void TvlPopupWindow::GetClientBounds(TRect& R) const
{
    R = ClientRect();
    // Border widths are asked by edge: 0 left, 1 top, 2 right and 3 bottom. The other size
    // calculations of the popup use the same order.
    R.Left += GetBorderWidth(0);
    R.Top += GetBorderWidth(1);
    R.Right -= GetBorderWidth(2);
    R.Bottom -= GetBorderWidth(3);
}

void TvlPopupWindow::PaintWindow(HDC DC)
{
    // Both canvases draw on this device only during the call. The handle is taken back on the
    // failing path too, so that no later drawing reaches a device that is gone.
    FPaintCanvas->SetHandle(DC);
    FPaintCanvas->Font()->Assign(Font());
    FPaintCanvas->Brush()->SetColor(Color());
    try {
        TForm::PaintWindow(DC);
        Paint();
        // Drawn last, so that the frame lies over the content.
        DrawFrame();
    } catch (...) {
        FPaintCanvas->SetHandle(nullptr);
        throw;
    }
    FPaintCanvas->SetHandle(nullptr);
}

void TvlPopupWindow::DrawFrame()
{
    const TRect r = Rect(0, 0, Width(), Height());
    // The styles must match GetFrameWidth: 1 and 2 draw a frame one pixel wide, 3 two nested edges
    // and thus two pixels.
    switch (FBorderStyle) {
    case 1:
        FCanvas->FrameRect(r, FrameColor);
        break;
    case 2:
        FCanvas->DrawEdge(r, false, false);
        break;
    case 3: {
        FCanvas->DrawEdge(r, false, true);
        TRect inner = r;
        InflateRect(inner, -1, -1);
        FCanvas->DrawEdge(inner, false, false);
        break;
    }
    default:
        break;
    }
}

void TvlPopupWindow::Dispatch(TMessage& Message)
{
    // The inherited handling runs first, so the tests below see the window in its new state.
    TForm::Dispatch(Message);
    if (Message.Msg == CM_VISIBLECHANGED) {
        VisibleChanged();
        return;
    }
    // Another of the program's windows took the activation (the toolkit has
    // made it the active one already), or the program lost it to another.
    if (Message.Msg == WM_ACTIVATE && LoWord(Message.WParam) == WA_INACTIVE && Visible()) {
        if (QApplication::activeWindow() != nullptr)
            Deactivate();
        else
            ApplicationDeactivated();
    }
}

void TvlPopupWindow::SetPopupBorderStyle(TvlPopupBorderStyle Value)
{
    // The children are moved back by the border widths valid until now, so this has to happen
    // before the new style is stored. The next CalculateSize moves them in by the new widths.
    restoreControlsBounds();
    FBorderStyle = Value;
}

int TvlPopupWindow::GetFrameWidth() const
{
    switch (FBorderStyle) {
    case 1: case 2: return 1;
    case 3: return 2;
    default: return 0;
    }
}

void TvlPopupWindow::restoreControlsBounds()
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        c->SetBounds(c->Left() - GetBorderWidth(0), c->Top() - GetBorderWidth(1), c->Width(), c->Height());
    }
}

// Sizes the popup around its children and moves them in by the left and top border. A child of 100
// by 50 at 0,0 with borders of 2 moves to 2,2 and gives a window of 104 by 54.
void TvlPopupWindow::CalculateSize()
{
    if (!Adjustable)
        return;
    int maxRight = 0, maxBottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Taken before the child is moved, so the border is not counted twice in the extent.
        const TRect b = c->BoundsRect();
        maxRight = std::max(maxRight, b.Right);
        maxBottom = std::max(maxBottom, b.Bottom);
        c->SetBounds(c->Left() + GetBorderWidth(0), c->Top() + GetBorderWidth(1), c->Width(), c->Height());
    }
    // Without children the popup keeps the size it has.
    if (maxRight != 0 || ControlCount() > 0) {
        SetWidth(GetBorderWidth(0) + maxRight + GetBorderWidth(2));
        SetHeight(GetBorderWidth(1) + maxBottom + GetBorderWidth(3));
    }
}

void TvlPopupWindow::GetOwnerScreenBounds(TRect& R) const
{
    // The popup opens beside its owner: without one there is nowhere to go.
    if (OwnerParent == nullptr)
        throw EvxException(String::fromLatin1("The popup window has no owner to open at"));
    // OwnerBounds are client coordinates of OwnerParent; both corners are converted to the screen,
    // where popups are placed.
    const TPoint topLeft = OwnerParent->ClientToScreen(OwnerBounds.TopLeft());
    const TPoint bottomRight = OwnerParent->ClientToScreen(OwnerBounds.BottomRight());
    R = Rect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
}

void TvlPopupWindow::InitPopup()
{
    if (OwnerParent != nullptr)
        SetFont(OwnerParent->Font());
}

void TvlPopupWindow::Popup()
{
    // The font comes first as it can change the size of the children, then the size, because the
    // position depends on it. The popup is shown only once it stands in its place.
    InitPopup();
    CalculateSize();
    TPoint p;
    CalculatePosition(p);
    SetLeft(p.X);
    CalculatePosition(p);
    SetTop(p.Y);
    Show();
}

// Finds the top left corner in four steps: place by the wanted alignment, pick the work area
// there, turn to the other side if there is more room, and push back into the area. The alignments
// are local copies, so turning affects just this opening.
void TvlPopupWindow::CalculatePosition(TPoint& P)
{
    TvlPopupHorzAlignment horz = AlignHorz;
    TvlPopupVertAlignment vert = AlignVert;
    TRect o;
    GetOwnerScreenBounds(o);
    const int w = Width(), h = Height();
    // A point on the owner's edge, not the popup's corner: it picks the monitor the owner is on,
    // even if the popup would reach over to another.
    TPoint d;
    if (horz == phaCenter)
        P.X = d.X = (o.Left + o.Right - w) / 2;
    if (vert == pvaCenter)
        P.Y = d.Y = (o.Top + o.Bottom - h) / 2;
    auto place = [&] {
        // A vertical popup lies above or below its owner and lines up with one of its sides; a
        // horizontal one lies beside it and lines up with its top or bottom. For an owner of
        // 100,50,200,70, vertical, left and bottom give 100,70.
        if (Direction == podVertical) {
            if (horz == phaLeft) { P.X = o.Left; d.X = o.Left; }
            if (horz == phaRight) { P.X = o.Right - w; d.X = o.Right; }
            if (vert == pvaTop) { P.Y = o.Top - h; d.Y = o.Top; }
            if (vert == pvaBottom) { P.Y = o.Bottom; d.Y = o.Bottom; }
        } else {
            if (horz == phaLeft) { P.X = o.Left - w; d.X = o.Left; }
            if (horz == phaRight) { P.X = o.Right; d.X = o.Right; }
            if (vert == pvaTop) { P.Y = o.Top; d.Y = o.Top; }
            if (vert == pvaBottom) { P.Y = o.Bottom - h; d.Y = o.Bottom; }
        }
    };
    place();
    TRect wa;
    GetDesktopWorkArea(d, wa);
    const bool moreRoomLeft = o.Left - wa.Left > wa.Right - o.Right;
    const bool moreRoomTop = o.Top - wa.Top > wa.Bottom - o.Bottom;
    if (Direction == podHorizontal) {
        if (horz == phaRight && P.X + w > wa.Right && moreRoomLeft)
            horz = phaLeft;
        else if (horz == phaLeft && P.X < wa.Left && !moreRoomLeft)
            horz = phaRight;
    } else {
        // Turns only if the popup does not fit and the other side has more room. With a work area
        // ending at 600, an owner from 560 to 580 and a height of 100, 680 is too low, so it goes
        // above, to 460.
        if (vert == pvaBottom && P.Y + h > wa.Bottom && moreRoomTop)
            vert = pvaTop;
        else if (vert == pvaTop && P.Y < wa.Top && !moreRoomTop)
            vert = pvaBottom;
    }
    place();
    // The popup is pushed back only along the axis where it lines up with the owner or is
    // centered; on the other it would slide over the owner. The left edge is corrected last and
    // wins if the popup is too wide.
    if (Direction == podVertical || horz == phaCenter) {
        if (P.X + w > wa.Right)
            P.X = wa.Right - w;
        if (P.X < wa.Left)
            P.X = wa.Left;
    }
    if (Direction == podHorizontal || vert == pvaCenter) {
        if (P.Y + h > wa.Bottom)
            P.Y = wa.Bottom - h;
        if (P.Y < wa.Top)
            P.Y = wa.Top;
    }
}

// ---------------------------------------------------------- mouse tracking

TMouseTrackingTimer::TMouseTrackingTimer(TComponent* AOwner) : TvlTimer(AOwner)
{
    SetInterval(10);
    // Setting the handler restarts the timer, so the polling begins with the last step of the
    // setup.
    SetOnTimer(TNotifyEvent(this, &TMouseTrackingTimer::tick));
}

namespace {

bool isEnabledWithParents(const TControl* C)
{
    for (; C != nullptr; C = C->Parent())
        if (!C->Enabled())
            return false;
    return true;
}

}  // namespace

// Polls the pointer and does nothing while it stays inside. Once it has left, or the control lost
// its window or was disabled, the caller is told and the tracking ends.
void TMouseTrackingTimer::tick(TObject*)
{
    const TPoint pos = Mouse->CursorPos();
    const bool window = Control != nullptr && Control->HandleAllocated();
    bool inside;
    // An extended caller judges the point itself, in client coordinates of the control. For the
    // others the fixed screen rectangle counts.
    if (auto* ex = dynamic_cast<IvlMouseTrackingCallerEx*>(Caller))
        inside = window && ex->ContainsPoint(Control->ScreenToClient(pos));
    else
        inside = Bounds.Contains(pos);
    const bool gone = !window || !isEnabledWithParents(Control);
    if (inside && !gone)
        return;
    // Kept in a local, because MouseLeave may itself end the tracking and so free this timer with
    // its fields.
    IvlMouseTrackingCaller* caller = Caller;
    // The control is told only if the pointer left its whole client area or it was disabled;
    // leaving just the tracked part concerns the caller alone.
    if (window && (!Control->ClientRect().Contains(Control->ScreenToClient(pos)) || gone))
        Control->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Control));
    caller->MouseLeave();
    EndMouseTracking(caller);  // frees this timer: nothing after it
}

void BeginMouseTracking(TWinControl* AControl, const TRect& ABounds, IvlMouseTrackingCaller* ACaller)
{
    TUnitState& s = unitState();
    // One timer per caller: a second request is ignored and the first bounds stay in force.
    if (s.Finalized || ACaller == nullptr || IsCallerMouseTracked(ACaller))
        return;
    auto timer = std::make_unique<TMouseTrackingTimer>(nullptr);
    timer->Control = AControl;
    TRect r = ABounds;
    if (AControl != nullptr) {
        // The bounds are turned into screen coordinates once, to match the cursor position in
        // tick; they do not follow a control that moves later.
        const TPoint origin = AControl->ClientToScreen(TPoint{0, 0});
        OffsetRect(r, origin.X, origin.Y);
    }
    timer->Bounds = r;
    timer->Caller = ACaller;
    s.MouseTrackingList.push_back(std::move(timer));
}

void EndMouseTracking(IvlMouseTrackingCaller* ACaller)
{
    auto& list = unitState().MouseTrackingList;
    const auto it = std::find_if(list.begin(), list.end(), [ACaller](const auto& t) { return t->Caller == ACaller; });
    if (it == list.end())
        return;
    // Taken out of the list before it is freed, so that the destructor runs when the list no
    // longer holds the timer.
    const std::unique_ptr<TMouseTrackingTimer> timer = std::move(*it);
    list.erase(it);
}

bool IsCallerMouseTracked(IvlMouseTrackingCaller* ACaller) { return FindMouseTrackingTimer(ACaller) != nullptr; }

const std::vector<std::unique_ptr<TMouseTrackingTimer>>* GetMouseTrackingList()
{
    const TUnitState& s = unitState();
    return s.Finalized ? nullptr : &s.MouseTrackingList;
}

TMouseTrackingTimer* FindMouseTrackingTimer(IvlMouseTrackingCaller* ACaller)
{
    const TUnitState& s = unitState();
    if (s.Finalized)
        return nullptr;
    for (const auto& t : s.MouseTrackingList)
        if (t->Caller == ACaller)
            return t.get();
    return nullptr;
}

// ---------------------------------------------------------------- hourglass

void ShowHourglassCursor()
{
    TUnitState& s = unitState();
    // The request is counted even without a Screen, so that each hide still matches its show.
    if (s.HourglassCount++ == 0 && Screen != nullptr) {
        s.HourglassSavedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
}

void HideHourglassCursor()
{
    TUnitState& s = unitState();
    // A hide without a show is ignored, which keeps the count from going negative.
    if (s.HourglassCount == 0)
        return;
    if (--s.HourglassCount == 0 && Screen != nullptr)
        Screen->SetCursor(s.HourglassSavedCursor);
}

// ---------------------------------------------------------------- cursors

namespace {

// Our own pictures: a pointer with a mark for each use, or a four-way arrow
// for the scrolling ones.
QCursor makeCursor(TCursor Value)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    QPoint hotSpot(0, 0);
    // The comparison relies on the scrolling cursors having consecutive values between these two.
    const bool scrolling = Value >= crvlFullScroll && Value <= crvlLeftScroll;
    if (scrolling) {
        hotSpot = QPoint(15, 15);
        p.drawEllipse(QRect(12, 12, 6, 6));
        auto arrow = [&p](QPoint a, QPoint b, QPoint c) { p.drawPolygon(QPolygon({a, b, c})); };
        // The full cursor sets all four directions, the horizontal and vertical ones two each, and
        // the others a single arrow.
        const bool up = Value == crvlFullScroll || Value == crvlVerScroll || Value == crvlUpScroll;
        const bool down = Value == crvlFullScroll || Value == crvlVerScroll || Value == crvlDownScroll;
        const bool left = Value == crvlFullScroll || Value == crvlHorScroll || Value == crvlLeftScroll;
        const bool right = Value == crvlFullScroll || Value == crvlHorScroll || Value == crvlRightScroll;
        if (up) arrow({15, 2}, {10, 9}, {20, 9});
        if (down) arrow({15, 28}, {10, 21}, {20, 21});
        if (left) arrow({2, 15}, {9, 10}, {9, 20});
        if (right) arrow({28, 15}, {21, 10}, {21, 20});
    } else {
        p.drawPolygon(QPolygon({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}}));
        const QRect mark(16, 18, 12, 10);
        switch (Value) {
        case crvlDragCopy: case crvlMultiDragCopy:
            p.drawRect(mark);
            p.drawLine(22, 20, 22, 26);
            p.drawLine(19, 23, 25, 23);
            break;
        case crvlRemove: case crvlNoDrop:
            p.drawEllipse(mark);
            p.drawLine(mark.topLeft(), mark.bottomRight());
            break;
        case crvlVertSize: hotSpot = QPoint(15, 15); p.drawLine(15, 4, 15, 26); break;
        case crvlHorzSize: hotSpot = QPoint(15, 15); p.drawLine(4, 15, 26, 15); break;
        default: p.drawRect(mark); break;
        }
        // A second box, shifted by 3 pixels, makes the mark look like several items.
        if (Value == crvlMultiDrag || Value == crvlMultiDragCopy)
            p.drawRect(mark.translated(-3, -3));
    }
    // Painting must be finished before the image is turned into a pixmap.
    p.end();
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

void registerCursors()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;  // pictures need the window system
    // Counts through the cursor values, so they must run without gaps from crvlDragCopy to
    // crvlDrag. The ones below are registered by name.
    for (TCursor c = crvlDragCopy; c <= crvlDrag; ++c)
        RegisterScreenCursor(c, makeCursor(c));
    RegisterScreenCursor(crvlHandPoint, QCursor(Qt::PointingHandCursor));
    RegisterScreenCursor(crvlColorPicker, makeCursor(crvlColorPicker));
    RegisterScreenCursor(crvlMultiDragCopy, makeCursor(crvlMultiDragCopy));
}

void finalizeUnit()
{
    TUnitState& s = unitState();
    // Set before anything is freed, so that code running during the shut-down cannot bring the
    // windows or the list back.
    s.Finalized = true;
    // Every caller should have ended its tracking by now. One left over is
    // a programming error, but the rest of the shut-down must still run.
    if (!s.MouseTrackingList.empty()) {
        qWarning("vlControls: MouseTrackingTimerList.Count <> 0 (%d left)", int(s.MouseTrackingList.size()));
        assert(s.MouseTrackingList.empty() && "MouseTrackingTimerList.Count <> 0");
        // Cleared while the timer window and the clock still exist, since the timers stop
        // themselves on both when freed.
        s.MouseTrackingList.clear();
    }
    s.TimerWindow.reset();
    s.TimerList.reset();
    s.MessageWindow.reset();
    s.SystemClock.reset();
}

}  // namespace

// -------------------------------------------------------------------- unit

void AddvlControlsUnit(TStartupList& AList)
{
    AList.Add(
        String::fromLatin1("vlControls"),
        [] {
            // Lets the unit be started again after it was finalized in the same process.
            unitState().Finalized = false;
            registerCursors();
        },
        finalizeUnit);
}
