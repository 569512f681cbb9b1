// FormsHints.cpp - hints: the application shows a control's hint once the
// pointer rests on it, in a hint window of its own.
#include <QTimer>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

// Mouse messages enter through HintMouseMessage, which picks the hint control and starts the one
// timer; when that expires, the kind stored beside it decides whether the hint is shown, asked
// again or hidden. ActivateHint fills a THintInfo, lets the control and then OnShowHint change or
// refuse it, and hands the result to THintWindow, which measures, places and paints the text.
// FHintControl, FHintCursorRect and FHintActive carry the state between these steps, so whatever
// ends a hint has to leave all three consistent.
String GetShortHint(const String& Hint)
{
    const qsizetype bar = Hint.indexOf(u'|');
    return bar < 0 ? Hint : Hint.left(bar);
}

// Splits at the first bar only: "Open|Opens a|b" gives "Opens a|b". A hint without a bar serves
// whole as both the short and the long form.
String GetLongHint(const String& Hint)
{
    const qsizetype bar = Hint.indexOf(u'|');
    return bar < 0 ? Hint : Hint.mid(bar + 1);
}

namespace {

// A control shows hints when it or a parent has ShowHint set (children
// follow their parent's setting, as they do by default).
bool showsHint(const TControl* Control)
{
    for (const TControl* c = Control; c != nullptr; c = c->Parent())
        if (c->ShowHint())
            return true;
    return false;
}

// The control's hint, or the nearest parent's when its own is empty.
String hintOf(const TControl* Control)
{
    // Searched apart from ShowHint, so the text may come from one ancestor and the permission from
    // another.
    for (const TControl* c = Control; c != nullptr; c = c->Parent())
        if (!c->Hint().isEmpty())
            return c->Hint();
    return String();
}

// The pointer's height below its hot spot: hints show under the arrow.
constexpr int cursorHeight = 20;

}  // namespace

void TApplication::SetShowHint(bool Value)
{
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    if (!Value) {
        CancelHint();
        // ActivateHint makes the window anew when hints are next shown.
        FHintWindow.reset();
    }
}

void TApplication::setHintControl(TControl* Control)
{
    if (FHintControl == Control)
        return;
    // The free notification follows the pointer: Notification clears FHintControl when the control
    // goes, so no later timer reaches a dead one.
    if (FHintControl != nullptr)
        FHintControl->RemoveFreeNotification(this);
    FHintControl = Control;
    if (Control != nullptr)
        Control->FreeNotification(this);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FHintControl) {
        // Cleared directly, not through CancelHint, which would call back into the control being
        // removed.
        FHintControl = nullptr;
        FHintTimer->stop();
        FHintTimerKind = htNone;
        HideHint();
        FHintActive = false;
    }
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message)
{
    if (!FShowHint || Control == nullptr)
        return;
    if (Message.Msg != WM_MOUSEMOVE) {
        // A click ends the hint; it shows again only after the pointer left.
        if (FHintControl != nullptr) {
            FHintTimer->stop();
            FHintTimerKind = htNone;
            HideHint();
            FHintActive = false;
            // The whole client area counts as already handled, so further moves inside this
            // control return early below. A click elsewhere drops the area, and the next move over
            // the hint control starts afresh.
            FHintCursorRect = Control == FHintControl ? Control->ClientRect() : TRect();
        }
        return;
    }
    const TPoint p = PointFromLParam(Message.LParam);
    FHintMousePos = Control->ClientToScreen(p);
    if (!showsHint(Control) || Control->ComponentState().Contains(csDesigning)) {
        CancelHint();
        return;
    }
    // ActivateHint may have put a smaller rectangle here, taken from the control's answer. Leaving
    // it starts a new hint for the same control, so its parts can have different hints.
    if (Control == FHintControl && FHintCursorRect.Contains(p))
        return;
    // CancelHint clears the flag, so it is carried across: moving on from an active hint waits
    // FHintShortPause, otherwise FHintPause.
    const bool wasActive = FHintActive;
    CancelHint();
    FHintActive = wasActive;
    setHintControl(Control);
    FHintCursorRect = Control->ClientRect();
    startHintTimer(wasActive ? FHintShortPause : FHintPause, htShow);
}

void TApplication::startHintTimer(int Milliseconds, THintTimer Kind)
{
    // One timer serves every kind; starting it again replaces the wait still pending.
    FHintTimerKind = Kind;
    FHintTimer->start(std::max(0, Milliseconds));
}

void TApplication::hintTimerExpired()
{
    const THintTimer kind = FHintTimerKind;
    // Cleared before acting, since ActivateHint may start the timer again with a new kind, which
    // clearing afterwards would lose.
    FHintTimerKind = htNone;
    switch (kind) {
    case htShow: case htReshow: ActivateHint(FHintMousePos); break;
    // The control and its rectangle stay set, so a hint that timed out does not return while the
    // pointer remains inside.
    case htHide: HideHint(); FHintActive = false; break;
    default: break;
    }
}

void TApplication::ActivateHint(TPoint CursorPos)
{
    if (FHintControl == nullptr || !FShowHint)
        return;
    FHintMousePos = CursorPos;
    THintInfo info;
    info.HintControl = FHintControl;
    info.HintPos = TPoint{CursorPos.X, CursorPos.Y + cursorHeight};
    info.HintMaxWidth = Screen != nullptr ? Screen->Width() : 1024;
    info.HintColor = FHintColor;
    info.CursorRect = FHintControl->ClientRect();
    info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    info.HideTimeout = FHintHidePause;
    info.HintStr = GetShortHint(hintOf(FHintControl));
    // A non-zero answer refuses the hint, and OnShowHint is then not asked. The handler gets the
    // address of info and can change text, place, colour and times.
    bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (FHintControl == nullptr)
        return;  // the control went away while asked
    FHintCursorRect = info.CursorRect;
    // An empty text counts as a refusal.
    FHintActive = canShow && !info.HintStr.isEmpty();
    if (!FHintActive) {
        HideHint();
        return;
    }
    if (!FHintWindow)
        FHintWindow = std::make_unique<THintWindow>(nullptr);
    FHintWindow->SetColor(info.HintColor);
    // The rectangle is measured from the origin, then moved to HintPos.
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(r, info.HintPos.X, info.HintPos.Y);
    FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    // Reshowing goes before hiding: with both times set, the hide time is not started. With
    // neither above zero, the hint stays until something cancels it.
    if (info.ReshowTimeout > 0)
        startHintTimer(info.ReshowTimeout, htReshow);
    else if (info.HideTimeout > 0)
        startHintTimer(info.HideTimeout, htHide);
}

void TApplication::CancelHint()
{
    if (FHintControl == nullptr && !FHintActive)
        return;
    HideHint();
    FHintTimer->stop();
    FHintTimerKind = htNone;
    setHintControl(nullptr);
    FHintActive = false;
    FHintCursorRect = TRect();
}

void TApplication::HideHint()
{
    // Only the native window goes; the THintWindow object is kept for the next hint.
    if (FHintWindow && FHintWindow->HandleAllocated())
        FHintWindow->ReleaseHandle();
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetVisible(false);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
}

THintWindow::~THintWindow() = default;

std::unique_ptr<QWidget> THintWindow::CreateWidget(QWidget*)
{
    auto w = std::make_unique<TToolkitWidget<QWidget>>(this, nullptr);
    // A hint lies over what it explains, often under the pointer: it takes
    // no pointer input, so the window below keeps the pointer (and its hint).
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                      Qt::WindowTransparentForInput);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

void THintWindow::UpdateWidget()
{
    TCustomControl::UpdateWidget();
    if (HandleAllocated())
        Widget()->setVisible(Visible());
}

namespace {
constexpr uint32_t hintTextFlags = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
}

// The 1x1 bitmap only lends a canvas to measure on. Text measured at 100 by 13 gives a window of
// 108 by 17; the margins come on top of MaxWidth, so the window can be wider than it.
TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*)
{
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    TRect r = Rect(0, 0, std::max(1, MaxWidth), 0);
    measure.Canvas()->TextRect(r, AHint, hintTextFlags | DT_CALCRECT);
    // Text margins plus the one-pixel border on each side.
    r.Right += 6 + 2;
    r.Bottom += 2 + 2;
    return r;
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint)
{
    SetCaption(AHint);
    if (Screen != nullptr) {
        const int w = Rect.Width(), h = Rect.Height();
        const int right = Screen->DesktopLeft() + Screen->DesktopWidth();
        const int bottom = Screen->DesktopTop() + Screen->DesktopHeight();
        if (Rect.Right > right)
            OffsetRect(Rect, right - Rect.Right, 0);
        if (Rect.Bottom > bottom)
            OffsetRect(Rect, 0, bottom - Rect.Bottom);
        // Left and top are corrected last, so a hint larger than the desktop keeps its beginning
        // visible. On a desktop from 0 to 1920, a hint from 1850 to 1950 moves to 1820 to 1920.
        if (Rect.Left < Screen->DesktopLeft())
            OffsetRect(Rect, Screen->DesktopLeft() - Rect.Left, 0);
        if (Rect.Top < Screen->DesktopTop())
            OffsetRect(Rect, 0, Screen->DesktopTop() - Rect.Top);
        Rect.Right = Rect.Left + w;
        Rect.Bottom = Rect.Top + h;
    }
    SetBoundsRect(Rect);
    SetVisible(true);
    Widget()->raise();
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void*)
{
    ActivateHint(Rect, AHint);
}

void THintWindow::ReleaseHandle()
{
    SetVisible(false);
    DestroyWidget();
}

void THintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->Brush()->SetColor(clWindowFrame);
    canvas->FrameRect(r);
    // These insets take 4 of the 8 pixels CalcHintRect added to the width and 3 of the 4 added to
    // the height. The text area is thus never narrower than measured, and lines break where they
    // did then.
    r.Left += 3;
    r.Top += 2;
    r.Right -= 1;
    r.Bottom -= 1;
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(r, Caption(), hintTextFlags);
}
