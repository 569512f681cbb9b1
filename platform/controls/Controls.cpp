/*
 * Runs a Windows-style message model for controls on top of Qt widgets. A Qt event enters at
 * TWinControl::ToolkitEvent, becomes a message for WindowProc, and passes through WndProc and
 * Dispatch to the event methods. When a handler lets it reach DefaultHandler, the original event
 * goes back to the widget class through the record in FToolkitEvent. Graphic controls have no
 * widget: their windowed parent forwards mouse messages to them and paints them into its own
 * buffer. Layout runs through SetBounds and AlignControls, with FPlacing holding off re-entry.
 * Widgets are made parent first and destroyed children first.
 */
#include "platform/controls/Controls.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/controls/ActiveWindow.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/Graphics.h"

namespace {

// One pairing of a Qt key with a Windows virtual key. The table below is searched in both
// directions.
struct TVkMap {
    int Qt;
    uint16_t Vk;
};
// The first match wins, so order matters where two Qt keys share one virtual key. VK_TAB turns
// back into Key_Tab because that row stands ahead of Key_Backtab, and VK_RETURN into Key_Return
// ahead of Key_Enter. Put a new alias after the main key.
const TVkMap vkMap[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB}, {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Slash, VK_DIVIDE}, {Qt::Key_Menu, VK_APPS},
};

// Used when the program sends a key message itself and the widget needs a Qt event for it. Letters
// and digits have the same codes on both sides, and function keys are shifted by their distance
// from F1: VK_F1 + 4 gives Key_F1 + 4, which is F5. A key outside the table becomes Key_unknown.
int virtualKeyToQtKey(uint16_t Vk)
{
    if ((Vk >= '0' && Vk <= '9') || (Vk >= 'A' && Vk <= 'Z'))
        return Vk;
    if (Vk >= VK_F1 && Vk <= VK_F12)
        return Qt::Key_F1 + (Vk - VK_F1);
    for (const auto& m : vkMap)
        if (m.Vk == Vk)
            return m.Qt;
    return Qt::Key_unknown;
}

Qt::KeyboardModifiers shiftToModifiers(TShiftState Shift)
{
    Qt::KeyboardModifiers mods;
    if (Shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
    if (Shift.Contains(ssAlt)) mods |= Qt::AltModifier;
    return mods;
}

// Builds the WParam of a mouse message. Alt has no MK_ flag, so it is not carried.
WPARAM mouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

// Packs the modifiers into the LParam of a key message, which has no other room for them. Shift
// goes in bit 26 and Ctrl in bit 27, so Ctrl+Shift gives 0x0C000001 with the repeat count of 1.
// The key handlers get them back through KeyDataToShiftState, and the two must agree on the bits.
LPARAM keyData(Qt::KeyboardModifiers mods)
{
    LPARAM data = 1;  // repeat count
    if (mods & Qt::ShiftModifier) data |= LPARAM(1) << 26;
    if (mods & Qt::ControlModifier) data |= LPARAM(1) << 27;
    if (mods & Qt::AltModifier) data |= KF_ALTDOWN_LPARAM;
    return data;
}

// Cursors without a shape of their own share the nearest one, as the splitters do with the sizing
// arrows. A value not listed falls back to the arrow.
Qt::CursorShape cursorShape(TCursor C)
{
    switch (C) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: case crVSplit: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: case crHSplit: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crNo: case crNoDrop: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// The range takes in both ends, so the wheel counts as a mouse message here. mouseToGraphicChild
// sorts it out again.
bool isMouseMessage(UINT Msg) { return Msg >= WM_MOUSEMOVE && Msg <= WM_MOUSEWHEEL; }

// Restores the event being translated when a nested translation ends.
class TToolkitEventScope {
public:
    // FSaved takes the old pointer before the body overwrites the slot. Nested events thus unwind
    // like a stack, and an outer message still finds its own event for DefaultHandler after an
    // inner one has ended.
    TToolkitEventScope(TToolkitEvent*& Slot, TToolkitEvent* Event) : FSlot(Slot), FSaved(Slot) { Slot = Event; }
    ~TToolkitEventScope() { FSlot = FSaved; }
    // A copy would put the saved pointer back a second time, perhaps after a newer event had been
    // set.
    TToolkitEventScope(const TToolkitEventScope&) = delete;
    TToolkitEventScope& operator=(const TToolkitEventScope&) = delete;

private:
    TToolkitEvent*& FSlot;
    TToolkitEvent* FSaved;
};

// A flag held up for a while, given back as it was.
class TFlagScope {
public:
    // The earlier value is kept instead of assuming false. In two nested scopes the inner one
    // saves true and gives back true, and the outer one alone lowers the flag.
    explicit TFlagScope(bool& Flag) : FFlag(Flag), FSaved(Flag) { Flag = true; }
    ~TFlagScope() { FFlag = FSaved; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

}  // namespace

Qt::CursorShape ControlsCursorShape(TCursor C) { return cursorShape(C); }
// MouseCapture.cpp: a holder whose window goes away loses the capture.
void ForgetCaptureControl(TWinControl* Control);

// The way in from the toolkit, used by ToolkitEvent. An unmapped key gives 0, which the key
// handlers read as a key already used up: KeyDown is not called and no default follows.
uint16_t QtKeyToVirtualKey(int QtKey)
{
    if ((QtKey >= '0' && QtKey <= '9') || (QtKey >= 'A' && QtKey <= 'Z'))
        return uint16_t(QtKey);
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F12)
        return uint16_t(VK_F1 + (QtKey - Qt::Key_F1));
    for (const auto& m : vkMap)
        if (m.Qt == QtKey)
            return m.Vk;
    return 0;
}

// The search starts at the control itself, so a form is its own parent form. Callers that preview
// keys on the form therefore test that the form is not the control they are in. The result is null
// for a control that is in no form.
TCustomForm* GetParentForm(const TControl* Control)
{
    for (const TControl* c = Control; c != nullptr; c = c->Parent())
        if (auto* form = dynamic_cast<const TCustomForm*>(c))
            return const_cast<TCustomForm*>(form);
    return nullptr;
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks},
      FFont(std::make_unique<TFont>())
{
    // Messages are sent through this replaceable pointer and not to WndProc directly, so code that
    // puts its own method here sees them before the control does.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    // Changes made to the font object from outside, such as a new size, come back through this
    // hook. Without it the control would neither repaint nor stop following its parent's font.
    FFont->OnChange = TNotifyEvent(this, &TControl::fontChangedEvent);
}

void DragControlGone(TControl* Control);

TControl::~TControl()
{
    // Marked as dying before anything else is undone, so that code reached from here can tell.
    Destroying();
    DragControlGone(this);
    if (FHostDockSite != nullptr)
        std::erase(FHostDockSite->FDockClients, this);
    // The area is invalidated while FParent is still set, since Invalidate does nothing without a
    // parent. removeControl then clears FParent and drops the parent's pointers to this control.
    if (FParent != nullptr) {
        Invalidate();
        FParent->removeControl(this);
    }
}

// Sends a message and waits for it: when this returns, the handlers have run. The result stays 0
// if no handler sets it, which callers read as "not handled". Pointers passed in the parameters
// need to live no longer than the call.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    WindowProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& Message)
{
    // The application follows the pointer over controls for its hints.
    if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK && Application != nullptr)
        Application->HintMouseMessage(this, Message);
    // Decided before dispatching: a form's CM_RELEASE frees it in Dispatch,
    // and nothing of it may be read afterwards.
    const bool dockSiteFollows = Message.Msg == WM_SETTEXT || Message.Msg == CM_VISIBLECHANGED;
    Dispatch(Message);
    // The site a client is docked in follows its caption and visibility.
    if (dockSiteFollows && FHostDockSite != nullptr) {
        // The record lives on this stack frame, so the site may read it during the call but must
        // not keep its address.
        TDockNotifyRec notify{Message.Msg, Message.WParam, Message.LParam};
        FHostDockSite->Perform(CM_DOCKNOTIFICATION, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&notify));
    }
}

// Turns messages into the control's event methods. Derived classes take the messages they know and
// pass the rest down to here, and what is unknown here ends in DefaultHandler.
void TControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: handleMouseDown(Message, mbLeft); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: handleMouseDown(Message, mbRight); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: handleMouseDown(Message, mbMiddle); break;
    case WM_LBUTTONUP: handleMouseUp(Message, mbLeft); break;
    case WM_RBUTTONUP: handleMouseUp(Message, mbRight); break;
    case WM_MBUTTONUP: handleMouseUp(Message, mbMiddle); break;
    case WM_MOUSEMOVE: {
        // The default runs ahead of the event method, so OnMouseMove finds the widget already up
        // to date.
        DefaultHandler(Message);
        const TPoint p = PointFromLParam(Message.LParam);
        MouseMove(KeysToShiftState(Message.WParam), p.X, p.Y);
        break;
    }
    case WM_SETTEXT: {
        // LParam carries the address of a String, not of a character buffer. SetText sends it that
        // way, and other senders have to do the same.
        const String& text = *reinterpret_cast<const String*>(Message.LParam);
        // Setting the same text again changes nothing and notifies nobody, yet still reports
        // success. This also ends the loop when a handler of CM_TEXTCHANGED sets the text it was
        // just given.
        if (text != FText) {
            FText = text;
            DefaultHandler(Message);
            Perform(CM_TEXTCHANGED);
        }
        Message.Result = 1;
        break;
    }
    case WM_SIZE: Resize(); break;
    case WM_CAPTURECHANGED:
        // The press that began here ends elsewhere: no click follows.
        FControlState.Exclude(csLButtonDown);
        FControlState.Exclude(csClicked);
        DefaultHandler(Message);
        break;
    // One path for the visible properties: the widget, if there is one, takes over the new state
    // and the area is repainted.
    case CM_TEXTCHANGED: case CM_COLORCHANGED: case CM_FONTCHANGED: case CM_ENABLEDCHANGED:
        UpdateWidget();
        Invalidate();
        break;
    case CM_PARENTCOLORCHANGED:
        if (FParentColor && FParent != nullptr) {
            // The field is written directly. SetColor would clear FParentColor, and the control
            // would follow its parent this once and never again.
            FColor = FParent->Color();
            Perform(CM_COLORCHANGED);
        }
        break;
    case CM_PARENTFONTCHANGED:
        if (FParentFont && FParent != nullptr) {
            // The flag tells fontChangedEvent that the change comes from the parent, so
            // FParentFont survives. That silences the usual notice too, which is why
            // CM_FONTCHANGED is sent by hand afterwards.
            FUpdatingFont = true;
            FFont->Assign(FParent->Font());
            FUpdatingFont = false;
            Perform(CM_FONTCHANGED);
        }
        break;
    default: DefaultHandler(Message); break;
    }
}

// The end of the chain for a control without a widget. TWinControl gives messages to the toolkit
// at this point.
void TControl::DefaultHandler(TMessage&) {}

// A double click counts as a press too. The calls for a full left double click, with both styles
// set, are MouseDown, Click, MouseUp, DblClick, MouseDown, Click, MouseUp.
void TControl::handleMouseDown(TMessage& Message, TMouseButton Button)
{
    DefaultHandler(Message);
    const TPoint p = PointFromLParam(Message.LParam);
    TShiftState shift = KeysToShiftState(Message.WParam);
    const bool dbl = Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK;
    if (dbl)
        shift.Include(ssDouble);
    if (Button == mbLeft) {
        // csLButtonDown and csClicked are the memory between press and release. handleMouseUp
        // clicks only if csClicked is still there, and WM_CAPTURECHANGED takes both away when the
        // press ends elsewhere.
        FControlState.Include(csLButtonDown);
        if (FControlStyle.Contains(csClickEvents))
            FControlState.Include(csClicked);
    }
    if (dbl && Button == mbLeft && FControlStyle.Contains(csDoubleClicks))
        DblClick();
    MouseDown(Button, shift, p.X, p.Y);
}

// Click comes ahead of MouseUp, so a handler of OnMouseUp already sees what the click did.
void TControl::handleMouseUp(TMessage& Message, TMouseButton Button)
{
    DefaultHandler(Message);
    const TPoint p = PointFromLParam(Message.LParam);
    if (Button == mbLeft) {
        FControlState.Exclude(csLButtonDown);
        if (FControlState.Contains(csClicked)) {
            // Cleared before Click runs. A click handler may show a dialog and process further
            // messages, and these must not find the press still open.
            FControlState.Exclude(csClicked);
            // Letting go outside the control is how a user calls a click off. The point is in
            // client coordinates, as ClientRect is.
            if (ClientRect().Contains(p))
                Click();
        }
    }
    MouseUp(Button, KeysToShiftState(Message.WParam), p.X, p.Y);
}

void TControl::Click()
{
    // The action runs in place of OnClick unless OnClick is a handler of
    // the control's own (not the action's).
    TBasicAction* action = Action();
    // Three cases. A handler of the control's own runs first. Otherwise the action link executes,
    // except at design time. The last branch is left for an OnClick that is the action's own
    // handler while there is no link to run it, or while designing.
    if (OnClick && (action == nullptr || !(OnClick == action->OnExecute)))
        OnClick(this);
    else if (FActionLink && !ComponentState().Contains(csDesigning))
        FActionLink->Execute(this);
    else if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// Moves the control between parents in two steps: removeControl clears FParent, insertControl sets
// it. A null parent leaves the control alive and without a place. Asking for the present parent
// does nothing, so the control keeps its position in the stacking and tab order.
void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation(LoadResString(ControlsConsts::SControlParentSetToSelf));
    if (FParent != nullptr) {
        // Done while the control still belongs to the old parent, as the area it leaves is in that
        // parent's window.
        Invalidate();
        FParent->removeControl(this);
    }
    if (AParent != nullptr)
        AParent->insertControl(this);
}

// The one place where position and size change. The fields are all set before anyone is told, so
// handlers of WM_SIZE and WM_MOVE read the new bounds. An unchanged rectangle returns early, which
// also ends the loops between window and control that WM_SIZE would otherwise start.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A limit of 0 means no limit. The minimum is applied first, so the maximum wins when they
    // contradict: with a minimum of 100 and a maximum of 80, a width of 50 becomes 100 and then
    // 80. Negative sizes end at 0.
    const TSizeConstraints c = SizeLimits();
    if (c.MinWidth > 0) AWidth = std::max(AWidth, c.MinWidth);
    if (c.MinHeight > 0) AHeight = std::max(AHeight, c.MinHeight);
    if (c.MaxWidth > 0) AWidth = std::min(AWidth, c.MaxWidth);
    if (c.MaxHeight > 0) AHeight = std::min(AHeight, c.MaxHeight);
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    const bool moved = ALeft != FLeft || ATop != FTop;
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    if (!moved && !resized)
        return;
    if (FParent != nullptr && !FParent->FPlacing)
        Invalidate();  // the area it leaves
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // The distances for the anchors are taken when the program places the control. While the
    // parent is placing its children they must stay as they were, since they are what the placing
    // works from.
    if (FParent == nullptr || !FParent->FPlacing)
        updateAnchorRules();
    BoundsChanged(moved, resized);
    if (resized)
        Perform(WM_SIZE, 0, MakeLParam(FWidth, FHeight));
    if (moved)
        Perform(WM_MOVE, 0, MakeLParam(FLeft, FTop));
    if (FAlign != alNone)
        RequestAlign();
}

void TControl::BoundsChanged(bool, bool) { Invalidate(); }

// Stores distances in a rectangle: Right and Bottom are the gaps to the parent's far edges, not
// coordinates. A control at 10, 20 of size 100 by 50 in a client area of 400 by 300 gives 10, 20,
// 290, 230. AlignControls reads them back that way.
void TControl::updateAnchorRules()
{
    if (FParent == nullptr)
        return;
    const TRect client = FParent->ClientRect();
    FAnchorRules = Rect(FLeft, FTop, client.Width() - (FLeft + FWidth), client.Height() - (FTop + FHeight));
}

// Silent while the parent is already placing its children, since each SetBounds it makes would
// come back here.
void TControl::RequestAlign()
{
    if (FParent != nullptr && !FParent->FPlacing)
        FParent->AlignControls(this);
}

// Where this control's client area begins inside the widget that shows it. A windowed control
// answers with its frame's offset, and a graphic one adds its position to its parent's answer:
// with an offset of 4, 4 and a place at 10, 20 the origin is 14, 24.
TPoint TControl::OriginInWindow() const
{
    if (auto* win = dynamic_cast<const TWinControl*>(this))
        return win->ClientOffset();
    if (FParent == nullptr)
        return {0, 0};
    const TPoint p = FParent->OriginInWindow();
    return {p.X + FLeft, p.Y + FTop};
}

// With a widget the window system's mapping is used. Without one the positions are added up
// through the parents, and a control with no parent counts its own Left and Top as screen
// coordinates. No widget is created just to answer.
TPoint TControl::ClientToScreen(TPoint P) const
{
    if (auto* win = dynamic_cast<const TWinControl*>(this); win != nullptr && win->HandleAllocated()) {
        const TPoint o = win->ClientOffset();
        const QPoint g = const_cast<TWinControl*>(win)->Widget()->mapToGlobal(QPoint(P.X + o.X, P.Y + o.Y));
        return {g.x(), g.y()};
    }
    if (FParent != nullptr)
        return FParent->ClientToScreen({P.X + FLeft, P.Y + FTop});
    return {P.X + FLeft, P.Y + FTop};
}

TPoint TControl::ScreenToClient(TPoint P) const
{
    // The mapping only shifts, so the screen position of the client's corner is enough to undo it.
    const TPoint origin = ClientToScreen({0, 0});
    return {P.X - origin.X, P.Y - origin.Y};
}

void TControl::SetAlign(TAlign Value)
{
    if (FAlign == Value)
        return;
    FAlign = Value;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value)
{
    // The distances are measured afresh, so the control keeps the place it has now and not the one
    // it had when the old anchors were set.
    FAnchors = Value;
    updateAnchorRules();
}

void TControl::SetConstraints(const TSizeConstraints& Value)
{
    FConstraints = Value;
    UpdateWidget();
    // Same bounds, new limits: SetBounds applies them, and changes the control only if it no
    // longer fits.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    // Hiding invalidates ahead of the change and showing after it, because Invalidate ignores a
    // hidden control.
    if (!Value)
        Invalidate();
    FVisible = Value;
    UpdateWidget();
    Perform(CM_VISIBLECHANGED, WPARAM(Value));
    if (Value)
        Invalidate();
    // A hidden control gives up its aligned space and a shown one takes it again, so the parent
    // lays out its children anew.
    if (FAlign != alNone || FParent != nullptr)
        RequestAlign();
}

// True when the control and its parents are visible and the topmost one is a window that is really
// on the screen. HandleAllocated is asked ahead of Widget(), which would otherwise create the
// window as a side effect of the question.
bool TControl::Showing() const
{
    for (const TControl* c = this; c != nullptr; c = c->FParent) {
        if (!c->FVisible)
            return false;
        if (c->FParent == nullptr)
            return dynamic_cast<const TWinControl*>(c) != nullptr
                && static_cast<const TWinControl*>(c)->HandleAllocated()
                && const_cast<TWinControl*>(static_cast<const TWinControl*>(c))->Widget()->isVisible();
    }
    return false;
}

void TControl::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const String& Value)
{
    // The address of the caller's string goes into the message. That holds because Perform does
    // not return before the handlers are done; the message must not be posted.
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&Value));
}

void TControl::SetColor(TColor Value)
{
    // Choosing a colour ends the following of the parent, even when it is the colour the control
    // already has.
    FParentColor = false;
    if (FColor == Value)
        return;
    FColor = Value;
    NotifyColorChanged();
}

void TControl::SetParentColor(bool Value)
{
    FParentColor = Value;
    // Takes the parent's colour at once. Without a parent only the wish is kept, and insertControl
    // copies the colour later.
    if (Value && FParent != nullptr)
        Perform(CM_PARENTCOLORCHANGED);
}

// Copies into the control's own font object and keeps no pointer to Value. The change is reported
// through fontChangedEvent, like one made to the font directly.
void TControl::SetFont(const TFont* Value) { FFont->Assign(Value); }

void TControl::SetParentFont(bool Value)
{
    FParentFont = Value;
    if (Value && FParent != nullptr)
        Perform(CM_PARENTFONTCHANGED);
}

void TControl::fontChangedEvent(TObject*)
{
    // A font copied from the parent is no choice of the program's, so FParentFont must stay set. A
    // change from elsewhere ends the following.
    if (FUpdatingFont)
        return;
    FParentFont = false;
    FontChanged();
}

void TControl::FontChanged() { Perform(CM_FONTCHANGED); }
void TControl::NotifyColorChanged() { Perform(CM_COLORCHANGED); }

void TControl::SetCursor(TCursor Value)
{
    FCursor = Value;
    UpdateWidget();
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

// A graphic control has no window, so the part of the parent's window it covers is marked. Nothing
// is drawn now; the paint comes later through the parent. This needs the parent's widget to exist
// and does not create it.
void TControl::Invalidate()
{
    if (FParent == nullptr || !FVisible)
        return;
    TWinControl* host = FParent;
    if (!host->HandleAllocated())
        return;
    const TPoint origin = FParent->OriginInWindow();
    const QRect area(origin.X + FLeft, origin.Y + FTop, FWidth, FHeight);
    host->invalidate(&area, true);
}

void TControl::Update()
{
    if (FParent != nullptr)
        FParent->Update();
}

void TControl::BringToFront()
{
    if (FParent == nullptr)
        return;
    // The order of FControls is the stacking order, the last one on top. PaintControls draws from
    // the front of the list, ControlAtPos searches from its end, and syncZOrder raises the widgets
    // in the same sequence, so the three agree as long as this list is the one changed.
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
    FParent->syncZOrder();
    Invalidate();
}

void TControl::SendToBack()
{
    if (FParent == nullptr)
        return;
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The front of the list is the bottom of the stack: painted first and found last.
    list.insert(list.begin(), this);
    FParent->syncZOrder();
    Invalidate();
}

TCustomForm* TControl::ParentForm() const { return GetParentForm(this); }

// --------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& Message)
{
    if (Message.Msg != WM_PAINT) {
        TControl::Dispatch(Message);
        return;
    }
    // The DC to paint on arrives in WParam. PaintControls has already moved its origin to this
    // control's corner and clipped it, so Paint draws from 0, 0.
    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (dc == nullptr)
        return;
    // The canvas borrows the DC for this one paint. Font and brush are set again each time, so
    // changes that Paint made to them last time do not carry over.
    FCanvas->SetHandle(dc);
    FCanvas->Font()->Assign(Font());
    FCanvas->Brush()->SetColor(Color());
    Paint();
    // The DC ends with the parent's paint, so the canvas must not hold on to it.
    FCanvas->SetHandle(nullptr);
}

// ------------------------------------------------------------- TWinControl

// Keeps the toolkit's children of a standard widget from painting or
// taking input behind the control's back: their paint happens only while
// the control renders itself, and their input passes through WindowProc.
class TDescendantFilter : public QObject {
public:
    explicit TDescendantFilter(TWinControl* Control, QWidget* Root) : FControl(Control), FRoot(Root) {}
    // Goes down through the parts that exist now and leaves out separate windows, such as a
    // drop-down list, which are not inside the control's area.
    void Watch(QWidget* W)
    {
        W->installEventFilter(this);
        W->setAutoFillBackground(false);
        for (QObject* child : W->children())
            if (auto* cw = qobject_cast<QWidget*>(child); cw != nullptr && !cw->isWindow())
                Watch(cw);
    }
    bool Rendering = false;
    // Up while an event that came through the control is sent on to the part it was meant for.
    // Without it the filter would catch the same event again and never deliver it.
    bool Bypass = false;

protected:
    // A result of true keeps the event from the part. The root widget is let through, as it
    // reports its events itself.
    bool eventFilter(QObject* Obj, QEvent* E) override
    {
        auto* w = qobject_cast<QWidget*>(Obj);
        // Parts with an input of their own (our scroll bars) drive themselves.
        if (w == nullptr || w == FRoot || Bypass || w->property("vorlaneOwnInput").toBool())
            return false;
        switch (E->type()) {
        // Parts made later, when a widget builds its contents on demand, come under the filter as
        // they are added.
        case QEvent::ChildAdded:
            if (auto* cw = qobject_cast<QWidget*>(static_cast<QChildEvent*>(E)->child()); cw != nullptr && !cw->isWindow())
                Watch(cw);
            return false;
        case QEvent::Paint:
            return false;  // inner parts (a list's viewport) paint themselves
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel:
        case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop:
            // The control gets the event first, as a message. The lambda is the default action: it
            // runs only if the message reaches DefaultHandler, and then the part receives the
            // event as if nothing had been in between.
            return FControl->ToolkitEvent(w, E, [this, w](QEvent* e) {
                Bypass = true;
                const bool r = QCoreApplication::sendEvent(w, e);
                Bypass = false;
                return r;
            });
        default:
            return false;
        }
    }

private:
    TWinControl* FControl;
    QWidget* FRoot;
};


TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    // The children are let go here but not freed. Their widgets are destroyed ahead of this one's,
    // because Qt deletes child widgets with their parent while each control also owns its own: it
    // would be deleted twice. Clearing FParent keeps a child destroyed later from calling back
    // into this object.
    Destroying();
    for (TControl* client : FDockClients)
        client->FHostDockSite = nullptr;
    FDockClients.clear();
    for (TControl* c : FControls) {
        c->FParent = nullptr;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DestroyWidget();
    }
    FControls.clear();
    FTabList.clear();
    FMouseControl = nullptr;
    FHotControl = nullptr;
    DestroyWidget();
}

HWND TWinControl::Handle()
{
    // Asking for the handle creates the window. Code that only wants to know whether there is one
    // asks HandleAllocated.
    HandleNeeded();
    return ReceiverHandle();
}

QWidget* TWinControl::Widget()
{
    HandleNeeded();
    return FWidget.get();
}

// The plain case: an empty Qt widget that reports its events to this control. HandleNeeded calls
// it when the widget is first needed, with a null parent for a top-level window.
std::unique_ptr<QWidget> TWinControl::CreateWidget(QWidget* ParentWidget)
{
    return std::make_unique<TToolkitWidget<QWidget>>(this, ParentWidget);
}

void TWinControl::HandleNeeded()
{
    if (FWidget)
        return;
    // Widgets are created from the top down. The parent's HandleNeeded also creates the widgets of
    // its children, this control among them, so FWidget has to be looked at again before making
    // one.
    if (FParent != nullptr && !FParent->FWidget) {
        FParent->HandleNeeded();
        if (FWidget)
            return;
    }
    QWidget* parentWidget = FParent != nullptr ? FParent->FWidget.get() : nullptr;
    FControlState.Include(csCreating);
    FWidget = CreateWidget(parentWidget);
    // Puts the widget under its parent even if the CreateWidget in use did not.
    if (parentWidget != nullptr && FWidget->parentWidget() != parentWidget)
        FWidget->setParent(parentWidget);
    // The creation messages come while csCreating is set and before the control's state is put on
    // the widget, so what a handler changes there is taken over by InitializeWidget. Children
    // follow, then their order, and the layout last, when there is something to place.
    Perform(WM_NCCREATE);
    Perform(WM_CREATE);
    InitializeWidget();
    FControlState.Exclude(csCreating);
    createChildWidgets();
    syncZOrder();
    Realign();
}

void TWinControl::InitializeWidget()
{
    QWidget* w = FWidget.get();
    // A control that paints itself covers its whole area from the buffer, so Qt need not fill the
    // background first. A standard widget is painted over a background and must not claim this.
    w->setAttribute(Qt::WA_OpaquePaintEvent, !ToolkitPaints());
    // Moves without a button held arrive too: graphic children under the
    // pointer are told (hot tool buttons), and OnMouseMove sees them.
    w->setMouseTracking(true);
    if (ToolkitPaints()) {
        auto filter = std::make_unique<TDescendantFilter>(this, w);
        filter->Watch(w);
        // The pointer is kept as a property so that DestroyWidget can find the filter again.
        w->setProperty("vorlaneFilter", QVariant::fromValue(static_cast<void*>(filter.get())));
        filter->setParent(w);  // Qt frees it with the widget
        filter.release();
    }
    placeWidget();
    UpdateWidget();
}

// Puts the control's state on the widget in one go; the setters call it after each change. With no
// widget there is nothing to do, since InitializeWidget calls it when one is made.
void TWinControl::UpdateWidget()
{
    if (!FWidget)
        return;
    QWidget* w = FWidget.get();
    // The component's name names its window too (for tools that look
    // windows up, such as accessibility and test drivers).
    w->setObjectName(Name());
    // Showing a top-level window is more than a flag, so it is left out here. Child widgets simply
    // follow Visible.
    if (!w->isWindow())
        w->setVisible(Visible());
    w->setEnabled(Enabled());
    w->setFont(Font()->QtFont());
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ColorToQColor(Color()));
    pal.setColor(QPalette::Button, ColorToQColor(clBtnFace));
    pal.setColor(QPalette::WindowText, ColorToQColor(Font()->Color()));
    pal.setColor(QPalette::ButtonText, ColorToQColor(Font()->Color()));
    pal.setColor(QPalette::Text, ColorToQColor(Font()->Color()));
    w->setPalette(pal);
    // A default cursor is unset and not replaced by an arrow: the widget then shows its parent's.
    if (Cursor() != crDefault)
        w->setCursor(ScreenCursor(Cursor()));
    else
        w->unsetCursor();
    w->setAcceptDrops(FAcceptFiles);
}

// Takes the window away and leaves the control usable; HandleNeeded can make a new one later. The
// order matters: capture, children, farewell messages, links between widget and control, and the
// widget itself last.
void TWinControl::DestroyWidget()
{
    if (!FWidget)
        return;
    ForgetCaptureControl(this);
    // Children first, for Qt would delete their widgets together with this one and leave the
    // controls holding freed pointers.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->DestroyWidget();
    FControlState.Include(csDestroyingHandle);
    SafeCall([&] { Perform(WM_DESTROY); });
    // The last message the window gets: whoever hooked it lets go.
    SafeCall([&] { Perform(WM_NCDESTROY); });
    // Cut before the widget is destroyed, so that events Qt sends during its destruction do not
    // come back as messages.
    if (auto* bridge = dynamic_cast<IToolkitWidget*>(FWidget.get()))
        bridge->Detach();
    if (QVariant v = FWidget->property("vorlaneFilter"); v.isValid())
        FWidget->removeEventFilter(static_cast<TDescendantFilter*>(v.value<void*>()));
    FWidget.reset();
    FBuffer = QImage();
    FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::createChildWidgets()
{
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->HandleNeeded();
}

void TWinControl::placeWidget()
{
    if (!FWidget)
        return;
    // A child's Left and Top count from its parent's client area, while Qt counts from the parent
    // widget's corner. With a frame 4 wide on the left, a child at Left 10 is put at 14. Windows
    // use their coordinates as they are.
    const TPoint o = FParent != nullptr && !FWidget->isWindow() ? FParent->ClientOffset() : TPoint{0, 0};
    FWidget->setGeometry(Left() + o.X, Top() + o.Y, Width(), Height());
}

void TWinControl::adoptWindowGeometry(TPoint At, int AWidth, int AHeight)
{
    // The window system tells where the window is now. With a window manager
    // its reports come a while after the program's requests, and one may
    // still tell of a place or size the program has since replaced: the
    // report is taken whole, as the window stands, and never sent back
    // (half of it mixed with the program's newer request would become a
    // request of its own, which the window manager then obeys). The report
    // of the program's latest request follows.
    if (FWidget && FWidget->isWindow()) {
        const QRect g = FWidget->geometry();
        At = TPoint{g.x(), g.y()};
        AWidth = g.width();
        AHeight = g.height();
    }
    // Named with its class so that an override of SetBounds does not take this for a request of
    // the program's. The widget already stands there, so the placing that follows changes nothing.
    TControl::SetBounds(At.X, At.Y, AWidth, AHeight);
}

// The client area begins at 0, 0 and is the control less its frame. A control of 200 by 100 with
// margins of 4, 20, 4 and 4 has a client area of 192 by 76, and one smaller than its frame has an
// empty one.
TRect TWinControl::ClientRect() const
{
    const TRect m = NonClientMargins();
    return Rect(0, 0, std::max(0, Width() - m.Left - m.Right), std::max(0, Height() - m.Top - m.Bottom));
}

// Asks the control's own message handling how wide its frame is. The full bounds go in, a handler
// shrinks the first rectangle, and the differences are the margins: bounds of 10, 10, 210, 110
// answered with 14, 30, 206, 106 give 4, 20, 4, 4. If nobody answers, the rectangle comes back
// unchanged and there is no frame.
TRect TWinControl::AskNonClientFrame()
{
    const TRect b = BoundsRect();
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = params.rgrc[1] = params.rgrc[2] = b;
    Perform(WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&params));
    const TRect c = params.rgrc[0];
    return TRect{std::max(0, c.Left - b.Left), std::max(0, c.Top - b.Top), std::max(0, b.Right - c.Right),
                 std::max(0, b.Bottom - c.Bottom)};
}

// The new margins are stored first, because placing the children, repainting and aligning all work
// from them. Child widgets are moved even when their Left and Top stay the same, as the client
// area's corner may have shifted.
void TWinControl::FrameChanged()
{
    FNCFrame = AskNonClientFrame();
    if (FWidget) {
        PlaceChildWidgets();
        invalidate(nullptr, true);
    }
    Realign();
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags)
{
    (void)InsertAfter;
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    if (control == nullptr)
        return false;
    // A flag that forbids moving or sizing keeps the present values for that half. With both set
    // the bounds are not touched, which leaves a call that only announces a changed frame.
    if ((Flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const bool move = (Flags & SWP_NOMOVE) == 0, size = (Flags & SWP_NOSIZE) == 0;
        control->SetBounds(move ? X : control->Left(), move ? Y : control->Top(), size ? CX : control->Width(),
                           size ? CY : control->Height());
    }
    if ((Flags & SWP_FRAMECHANGED) != 0)
        control->FrameChanged();
    return true;
}

bool RedrawWindow(HWND Wnd, const TRect* Update, UINT Flags)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    if (control == nullptr)
        return false;
    // A call that asks for no invalidation has nothing to do here and still counts as a success.
    if ((Flags & RDW_INVALIDATE) == 0)
        return true;
    const bool erase = (Flags & RDW_ERASE) != 0;
    // A given rectangle is in client coordinates. Without one, RDW_FRAME marks the whole window
    // with its frame, and otherwise the client area alone is marked.
    if (Update != nullptr) {
        InvalidateRect(Wnd, Update, erase);
    } else if ((Flags & RDW_FRAME) != 0) {
        control->invalidate(nullptr, erase);
    } else {
        const TRect client = control->ClientRect();
        InvalidateRect(Wnd, &client, erase);
    }
    // Children are redrawn whole, whatever rectangle was given for the parent. Those without a
    // window yet are passed over, since Handle() would create it.
    if ((Flags & RDW_ALLCHILDREN) != 0)
        for (int i = 0; i < control->ControlCount(); ++i)
            if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i)); child != nullptr && child->HandleAllocated())
                RedrawWindow(child->Handle(), nullptr, Flags);
    return true;
}

void TWinControl::PlaceChildWidgets()
{
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->placeWidget();
}

void TWinControl::BoundsChanged(bool Moved, bool Resized)
{
    (void)Moved;
    (void)Resized;
    placeWidget();
    // A child repaints itself whole after a change of bounds. A top-level window asks for nothing
    // here.
    if (Parent() != nullptr)
        TControl::BoundsChanged(Moved, Resized);
}

void TWinControl::syncZOrder()
{
    if (!FWidget)
        return;
    // Raising them one after another leaves the last of the list on top, as FControls says.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->FWidget)
            w->FWidget->raise();
    // Qt takes the tab order as pairs, each widget after the one before it. Controls without a
    // widget yet are left out, and the chain closes over them; HandleNeeded and insertControl come
    // back here when widgets are added.
    QWidget* previous = nullptr;
    for (TWinControl* w : FTabList) {
        if (!w->FWidget)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, w->FWidget.get());
        previous = w->FWidget.get();
    }
}

void TWinControl::insertControl(TControl* C)
{
    // Told before the control comes in, and passed on up to the form: what
    // watches a window (its skin) hears of controls put into any part of it.
    Perform(CM_CONTROLLISTCHANGE, WPARAM(C), 1);
    FControls.push_back(C);
    C->FParent = this;
    auto* win = dynamic_cast<TWinControl*>(C);
    if (win != nullptr)
        FTabList.push_back(win);
    // Font and colour are copied quietly, without the change messages, as UpdateWidget below puts
    // the result on the widget. FUpdatingFont keeps FParentFont set.
    if (C->FParentFont) {
        C->FUpdatingFont = true;
        C->FFont->Assign(Font());
        C->FUpdatingFont = false;
    }
    if (C->FParentColor)
        C->FColor = Color();
    // With no widget here the child waits for HandleNeeded to create both. A child that already
    // has a window is moved into this one, and since Qt hides a widget when its parent changes,
    // UpdateWidget shows it again.
    if (win != nullptr && FWidget) {
        if (win->FWidget) {
            win->FWidget->setParent(FWidget.get());
            win->placeWidget();
            win->UpdateWidget();
        } else {
            win->HandleNeeded();
        }
        syncZOrder();
    }
    // Measured against the new parent's client area, and before Realign, which uses the distances.
    C->updateAnchorRules();
    C->UpdateWidget();
    Realign();
    C->Invalidate();
}

void TWinControl::removeControl(TControl* C)
{
    FControls.erase(std::remove(FControls.begin(), FControls.end(), C), FControls.end());
    // Compared as TControl: when a windowed child is being destroyed, its
    // TWinControl part is already gone and a dynamic_cast would miss it.
    std::erase_if(FTabList, [C](TWinControl* w) { return static_cast<TControl*>(w) == C; });
    // A child that is moving elsewhere keeps its widget, hidden and without a parent, so that this
    // widget no longer owns it. For a child being destroyed the cast fails, and its widget is gone
    // by then.
    if (auto* win = dynamic_cast<TWinControl*>(C)) {
        if (win->FWidget) {
            win->FWidget->hide();
            win->FWidget->setParent(nullptr);
        }
    }
    // Only forgotten, with no leave or capture message: the child may be in the middle of its
    // destructor.
    if (FMouseControl == C)
        FMouseControl = nullptr;
    if (FHotControl == C)
        FHotControl = nullptr;
    C->FParent = nullptr;
    if (!ComponentState().Contains(csDestroying))
        Realign();
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled) const
{
    // Searches from the top of the stack down, with P in client coordinates. Unless AllowDisabled
    // is set, a disabled control is looked through and the one beneath it is found.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (c->Visible() && (AllowDisabled || c->Enabled()) && c->BoundsRect().Contains(P))
            return c;
    }
    return nullptr;
}

// Counted among the windowed children of the same parent. A control without a parent has no place
// and gives -1.
int TWinControl::TabOrder() const
{
    if (Parent() == nullptr)
        return -1;
    const auto& list = Parent()->FTabList;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int Value)
{
    if (Parent() == nullptr)
        return;
    auto& list = Parent()->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Limited after the control is taken out, so the last valid place is the end of the shortened
    // list. From A, B, C, moving A to 2 leaves B, C and then gives B, C, A; a value of 9 ends up
    // the same.
    Value = std::clamp(Value, 0, int(list.size()));
    list.insert(list.begin() + Value, this);
    Parent()->syncZOrder();
}

// Appends and does not clear, so one list can gather a whole form. A container comes ahead of its
// own children, and these ahead of its next neighbour.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    for (TWinControl* w : FTabList) {
        List.push_back(w);
        w->GetTabOrderList(List);
    }
}

// One hidden or disabled parent is enough to refuse. Whether the window exists or is on the screen
// is not asked, so the focus can be chosen before a form is shown.
bool TWinControl::CanFocus() const
{
    for (const TControl* c = this; c != nullptr; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const { return FWidget && FWidget->hasFocus(); }

// Refuses loudly where the control cannot take the focus; callers that are not sure ask CanFocus
// first. The window is activated only if it is showing, and the widget is created if need be.
void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(LoadResString(ControlsConsts::SCannotFocus));
    QWidget* w = Widget();
    if (QWidget* window = w->window(); window->isVisible())
        ActivateWindow(window);
    w->setFocus(Qt::OtherFocusReason);
}

void TWinControl::EnableAlign()
{
    // Holds can be nested: AlignControls does nothing while FAlignLevel is above 0, and the layout
    // is made up for once, when the last hold ends.
    if (--FAlignLevel == 0)
        Realign();
}

void TWinControl::Invalidate() { invalidate(nullptr, true); }

// Area is in the widget's coordinates, frame included, and is cut to the widget. FNoEraseRegion
// gathers what was asked for without erasing until paintFromToolkit uses it up.
void TWinControl::invalidate(const QRect* Area, bool Erase)
{
    if (!FWidget)
        return;
    const QRect area = Area != nullptr ? *Area & FWidget->rect() : FWidget->rect();
    if (area.isEmpty())
        return;
    if (Erase)
        FNoEraseRegion -= area;
    else
        FNoEraseRegion += area;
    FWidget->update(area);
}

// The rectangle comes in client coordinates and is shifted by the frame's offset. A null rectangle
// stands for the whole window.
bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    if (control == nullptr)
        return false;
    if (R == nullptr) {
        control->invalidate(nullptr, Erase);
    } else {
        const TPoint o = control->ClientOffset();
        const QRect area(R->Left + o.X, R->Top + o.Y, R->Width(), R->Height());
        control->invalidate(&area, Erase);
    }
    return true;
}

void TWinControl::Update()
{
    // Paints at once, without waiting for the event loop. A hidden widget is left alone, as it is
    // painted when it is shown.
    if (FWidget && FWidget->isVisible())
        FWidget->repaint();
}

void TWinControl::SetAcceptFiles(bool Value)
{
    FAcceptFiles = Value;
    UpdateWidget();
}

void TWinControl::FontChanged() { Perform(CM_FONTCHANGED); }
void TWinControl::NotifyColorChanged() { Perform(CM_COLORCHANGED); }

// Lays out the children: aligned ones first, in a rectangle that shrinks with each, then anchored
// ones by their stored distances. AControl is the child whose change caused this, or null.
void TWinControl::AlignControls(TControl* AControl)
{
    if (FAlignLevel > 0 || FPlacing || ComponentState().Contains(csDestroying))
        return;
    // Up for the whole layout. The SetBounds calls below would otherwise start another layout, and
    // would overwrite the anchor distances that are being read.
    FPlacing = true;
    TRect rect = ClientRect();
    AdjustClientRect(rect);

    // Orders controls on the same side by their present edge, the one nearest the border first, so
    // that a layout keeps the arrangement it finds. The far sides compare with "or equal", so of
    // two controls at the same edge the later in the list goes nearer the border.
    auto insertBefore = [](TControl* C1, TControl* C2, TAlign A) {
        switch (A) {
        case alTop: return C1->Top() < C2->Top();
        case alBottom: return C1->Top() + C1->Height() >= C2->Top() + C2->Height();
        case alLeft: return C1->Left() < C2->Left();
        case alRight: return C1->Left() + C1->Width() >= C2->Left() + C2->Width();
        default: return false;
        }
    };

    // The order decides who gets the corners: top and bottom take the full width, left and right
    // what is between them, and alClient the rest. In 400 by 300, a top bar 30 high takes 0, 0,
    // 400, 30, a left panel 100 wide takes 0, 30, 100, 270, and the client control gets 100, 30,
    // 300, 270.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        // The control being moved wins against those already in place.
        if (AControl != nullptr && AControl->Align() == align && AControl->Visible())
            list.push_back(AControl);
        for (TControl* c : FControls) {
            if (c == AControl || c->Align() != align || !c->Visible())
                continue;
            auto pos = std::find_if(list.begin(), list.end(), [&](TControl* j) { return insertBefore(c, j, align); });
            list.insert(pos, c);
        }
        for (TControl* c : list) {
            int l = rect.Left, t = rect.Top, w = rect.Width(), h = rect.Height();
            switch (align) {
            case alTop: h = c->Height(); break;
            case alBottom: h = c->Height(); t = rect.Bottom - h; break;
            case alLeft: w = c->Width(); break;
            case alRight: w = c->Width(); l = rect.Right - w; break;
            default: break;
            }
            c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
            // The size is read back from the control and not taken from h and w, because SetBounds
            // may have changed it to fit its limits. The next control then begins where this one
            // really ends.
            switch (align) {
            case alTop: rect.Top += c->Height(); break;
            case alBottom: rect.Bottom -= c->Height(); break;
            case alLeft: rect.Left += c->Width(); break;
            case alRight: rect.Right -= c->Width(); break;
            default: break;
            }
        }
    }

    // Anchored controls keep their distances to the right and bottom edges.
    const TRect client = ClientRect();
    // Controls anchored to the left and top alone need nothing: their coordinates are already the
    // distances to keep.
    for (TControl* c : FControls) {
        if (c->Align() != alNone)
            continue;
        const TAnchors a = c->Anchors();
        if (!a.Contains(akRight) && !a.Contains(akBottom))
            continue;
        // Example: a control at Left 10, 100 wide, stored 290 to the right in a client area of
        // 400. When that grows to 500, anchors on both sides make the width 500 - 290 - 10 = 200,
        // and the right one alone moves it to 500 - 290 - 100 = 110.
        const TRect& r = c->FAnchorRules;
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                w = client.Width() - r.Right - l;
            else
                l = client.Width() - r.Right - w;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                h = client.Height() - r.Bottom - t;
            else
                t = client.Height() - r.Bottom - h;
        }
        c->SetBounds(l, t, std::max(w, 0), std::max(h, 0));
    }
    FPlacing = false;
}

void TWinControl::WndProc(TMessage& Message)
{
    // Graphic children come first. What one of them takes is not handled as the control's own
    // mouse message too.
    if (isMouseMessage(Message.Msg) && mouseToGraphicChild(Message))
        return;
    // The pointer left this window, so it left the graphic child under it as well. That child
    // would hear of it no other way.
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0)
        setHotControl(nullptr);
    TControl::WndProc(Message);
}

// Acts as the window system for children without a window: finds the one under the pointer, holds
// the capture during a press, sets the cursor and hands the message on in the child's coordinates.
// False means the message is the control's own.
bool TWinControl::mouseToGraphicChild(TMessage& Message)
{
    // The wheel message carries screen coordinates, so the hit test below would compare the wrong
    // point.
    if (Message.Msg == WM_MOUSEWHEEL)
        return false;
    const TPoint p = PointFromLParam(Message.LParam);
    constexpr WPARAM anyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
    WPARAM thisButton = 0;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: thisButton = MK_LBUTTON; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: thisButton = MK_RBUTTON; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: thisButton = MK_MBUTTON; break;
    default: break;
    }
    const bool press = thisButton != 0;
    // A capture lasts while a button is held. When a popup menu (or any
    // other window) took the mouse during the press, the release never came
    // here: the next press, or a move with no button held, ends the capture,
    // so the input reaches the control under the pointer.
    if (FMouseControl != nullptr
        && ((press && (Message.WParam & anyButton & ~thisButton) == 0)
            || (Message.Msg == WM_MOUSEMOVE && (Message.WParam & anyButton) == 0)))
        releaseGraphicCapture();
    // While a child holds the capture it gets the messages wherever the pointer is, and the hot
    // control stays as it was. Otherwise the child under the pointer is looked up and becomes the
    // hot one on a move.
    TControl* target = FMouseControl;
    if (target == nullptr) {
        TControl* c = graphicChildAt(p);
        if (Message.Msg == WM_MOUSEMOVE)
            setHotControl(c);
        if (c == nullptr)
            return false;
        target = c;
    }
    if (press && target->ControlStyle().Contains(csCaptureMouse))
        FMouseControl = target;
    // The release of a button ends the capture, but target still names the child, so it gets this
    // last message.
    if (Message.Msg == WM_LBUTTONUP || Message.Msg == WM_RBUTTONUP || Message.Msg == WM_MBUTTONUP)
        FMouseControl = nullptr;
    // The child has no widget to carry a cursor, so this control's widget shows it, and goes back
    // to its own when the pointer is over a child without one.
    if (Message.Msg == WM_MOUSEMOVE && FWidget) {
        if (target->Cursor() != crDefault)
            FWidget->setCursor(ScreenCursor(target->Cursor()));
        else if (Cursor() != crDefault)
            FWidget->setCursor(ScreenCursor(Cursor()));
        else
            FWidget->unsetCursor();
    }
    // Goes through Perform, so a hook on the child's WindowProc sees it too.
    Message.Result = target->Perform(Message.Msg, Message.WParam, MakeLParam(p.X - target->Left(), p.Y - target->Top()));
    return true;
}

void TWinControl::releaseGraphicCapture()
{
    TControl* old = FMouseControl;
    // Cleared first, so that messages sent by the child's handler find the capture already gone.
    // WM_CAPTURECHANGED makes the child forget its press, and no click follows.
    FMouseControl = nullptr;
    if (old != nullptr)
        old->Perform(WM_CAPTURECHANGED);
}

TControl* TWinControl::graphicChildAt(TPoint P) const
{
    // If the topmost control at the point is a windowed one the answer is null, even if a graphic
    // child lies beneath it.
    TControl* c = ControlAtPos(P);
    return c != nullptr && dynamic_cast<TWinControl*>(c) == nullptr ? c : nullptr;
}

// Brings pointer state up to date after something else had the mouse, such as a popup menu, since
// no leave or release came here meanwhile. The windowed children do the same for theirs.
void TWinControl::UpdateHotControls()
{
    if (!FWidget)
        return;
    // A press that opened the popup left its capture here: the release went
    // to the popup.
    if (FMouseControl != nullptr && QGuiApplication::mouseButtons() == Qt::NoButton)
        releaseGraphicCapture();
    if (FHotControl != nullptr && FMouseControl == nullptr) {
        // Where the window system has the pointer now, and over which window.
        const QPoint global = QCursor::pos();
        const QWidget* under = QApplication::widgetAt(global);
        TControl* hot = nullptr;
        // Another window may cover this one at the pointer. Then hot stays null and the old hot
        // control gets its leave message.
        if (under != nullptr && (under == FWidget.get() || FWidget->isAncestorOf(under))) {
            const QPoint p = FWidget->mapFromGlobal(global) - QPoint(ClientOffset().X, ClientOffset().Y);
            hot = graphicChildAt({p.x(), p.y()});
        }
        setHotControl(hot);
    }
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i)))
            w->UpdateHotControls();
}

void TWinControl::forgetHotControls()
{
    setHotControl(nullptr);
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Controls(i)))
            w->forgetHotControls();
}

void TWinControl::setHotControl(TControl* C)
{
    if (C == FHotControl)
        return;
    TControl* old = FHotControl;
    // Set before the messages go out, so a handler that ends up here again sees the new state. The
    // old control is told first, so two are never told to look hot at once.
    FHotControl = C;
    if (old != nullptr)
        old->Perform(CM_MOUSELEAVE);
    if (C != nullptr)
        C->Perform(CM_MOUSEENTER);
}

// Adds what only a control with a window needs: painting, keyboard, focus and passing news on to
// the children. Several loops run over a copy of FControls, because a handler may add or remove
// controls meanwhile.
void TWinControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        // A standard widget paints its own background in its WM_PAINT default.
        if (auto dc = reinterpret_cast<HDC>(Message.WParam); dc != nullptr && !ToolkitPaints())
            EraseBackground(dc);
        Message.Result = 1;
        break;
    }
    case WM_PAINT: case WM_PRINTCLIENT: {
        // Printing the client is painting it into the given DC.
        if (auto dc = reinterpret_cast<HDC>(Message.WParam)) {
            // The control's own surface first, then the graphic children on top of it. Windowed
            // children paint themselves in their own widgets.
            PaintWindow(dc);
            PaintControls(dc);
        }
        break;
    }
    case WM_SYSCOLORCHANGE: {
        // The system tells top-level windows only; each window passes the
        // news on to its own windows, so every control below a form hears it.
        std::vector<TWinControl*> children;
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* child = dynamic_cast<TWinControl*>(Controls(i)))
                children.push_back(child);
        for (TWinControl* child : children) {
            // An earlier child's handler may have freed or moved this one.
            bool stillHere = false;
            // The pointer is only compared with the present list and not followed until it is
            // found there.
            for (int i = 0; i < ControlCount() && !stillHere; ++i)
                stillHere = Controls(i) == child;
            if (stillHere)
                child->Perform(WM_SYSCOLORCHANGE, Message.WParam, Message.LParam);
        }
        TControl::Dispatch(Message);
        break;
    }
    case WM_GETFONT:
        // The window's font: the control's own (valid while the control lives).
        Message.Result = reinterpret_cast<LRESULT>(Font());
        break;
    case WM_SIZE: {
        // A window the user resized tells its new size here.
        const int w = LoWord16(Message.LParam) & 0xFFFF, h = HiWord16(Message.LParam) & 0xFFFF;
        if (Parent() == nullptr && (w != Width() || h != Height())) {
            // Nobody but the program sizes a hidden window: a size the
            // window system reports for one is stale (from before the
            // program's own), and the program's size goes back to it.
            if (FWidget && !FWidget->isVisible()) {
                placeWidget();
                break;
            }
            adoptWindowGeometry(TPoint{Left(), Top()}, w, h);
            break;
        }
        Realign();
        Resize();
        break;
    }
    case WM_MOVE: {
        const TPoint p = PointFromLParam(Message.LParam);
        // As with the size, a position that differs came from the window system. One sent by
        // SetBounds matches and needs nothing.
        if (Parent() == nullptr && (p.X != Left() || p.Y != Top()))
            adoptWindowGeometry(p, Width(), Height());
        break;
    }
    // A key passes through a fixed row of takers, and the first to use it ends the journey: the
    // form's preview, the control's OnKeyDown, its own accelerators, the popup menu, the menu, Tab
    // movement, dialog keys, and the widget last. Leaving early means that DefaultHandler is not
    // reached.
    case WM_KEYDOWN: case WM_SYSKEYDOWN: {
        // A copy that handlers get by reference. Setting it to 0 swallows the key, and another
        // value replaces it for those that follow.
        uint16_t key = uint16_t(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        TCustomForm* form = ParentForm();
        // With KeyPreview the form sees the key ahead of the focused control. The second test
        // keeps a form that has the focus itself from being told twice.
        if (form != nullptr && form != static_cast<TControl*>(this) && form->KeyPreview())
            static_cast<TWinControl*>(form)->KeyDown(key, shift);
        if (key != 0)
            KeyDown(key, shift);
        if (key == 0)
            break;
        // Alt with a letter or digit: the focused control may take it as
        // its own accelerator before the form offers it to every control.
        if (shift == TShiftState{ssAlt} && ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) &&
            Perform(CN_SYSCHAR, QChar(char16_t(key)).toLower().unicode(), Message.LParam) != 0)
            break;
        // The menu key and Shift+F10 open the control's popup menu, as a
        // right click on it does.
        if ((key == VK_APPS && shift.Empty()) || (key == VK_F1 + 9 && shift == TShiftState{ssShift})) {
            // VK_F1 + 9 above is F10.
            ContextPopup(KeyboardPopupPoint());
            break;
        }
        if (form != nullptr && form->MenuKey(key, shift, Message.LParam, true))
            break;
        // Tab and Shift+Tab move along the form's tab order, through the
        // controls that are tab stops (the toolkit's own chain knows nothing
        // of tab stops, hidden groups or checked radio buttons).
        if (key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && !WantsKey(VK_TAB) &&
            form != nullptr) {
            form->Perform(WM_NEXTDLGCTL, shift.Contains(ssShift) ? 1 : 0, 0);
            break;
        }
        // Return and Escape go to the window's default and cancel buttons,
        // Ctrl+Tab to its page controls, unless the control wants them.
        const bool dialogKey = key == VK_RETURN || key == VK_ESCAPE || (key == VK_TAB && shift.Contains(ssCtrl));
        if (dialogKey && !WantsKey(key) && form != nullptr) {
            if (form->Perform(CM_DIALOGKEY, key, Message.LParam) != 0)
                break;
        }
        Message.WParam = key;
        DefaultHandler(Message);
        break;
    }
    case WM_KEYUP: case WM_SYSKEYUP: {
        uint16_t key = uint16_t(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        TCustomForm* form = ParentForm();
        if (form != nullptr && form != static_cast<TControl*>(this) && form->KeyPreview())
            static_cast<TWinControl*>(form)->KeyUp(key, shift);
        if (key != 0)
            KeyUp(key, shift);
        if (key != 0 && form != nullptr && form->MenuKey(key, shift, Message.LParam, false))
            break;
        if (key != 0) {
            Message.WParam = key;
            DefaultHandler(Message);
        }
        break;
    }
    // The same course for a character: the form's preview, the control, then the widget. A handler
    // may replace the character or set it to 0 to drop it, and the one that is left goes into the
    // message for DefaultHandler.
    case WM_CHAR: {
        QChar ch(char16_t(Message.WParam));
        TCustomForm* form = ParentForm();
        if (form != nullptr && form != static_cast<TControl*>(this) && form->KeyPreview())
            static_cast<TWinControl*>(form)->KeyPress(ch);
        if (ch != QChar(0))
            KeyPress(ch);
        if (ch != QChar(0)) {
            Message.WParam = ch.unicode();
            DefaultHandler(Message);
        }
        break;
    }
    case WM_SETFOCUS: {
        // The widget takes the focus first, then the form's controls hear of it, and OnEnter runs
        // last, when both are settled.
        DefaultHandler(Message);
        // The form tells all its controls which one has the focus now (the
        // buttons choose the one that Enter clicks by it).
        if (TCustomForm* form = ParentForm())
            form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(this));
        DoEnter();
        break;
    }
    case CM_CONTROLLISTCHANGE:
        if (FParent != nullptr)
            FParent->Perform(CM_CONTROLLISTCHANGE, Message.WParam, Message.LParam);
        break;
    case CM_FOCUSCHANGED:
        // A windowed child passes it on to its own children in the same way, so the news reaches
        // the whole tree below the form.
        for (TControl* c : std::vector<TControl*>(FControls))
            c->Perform(CM_FOCUSCHANGED, Message.WParam, Message.LParam);
        break;
    case WM_KILLFOCUS: DefaultHandler(Message); DoExit(); break;
    case CM_COLORCHANGED: case CM_FONTCHANGED: {
        // This control is updated first, so children that follow it copy the new value. Each that
        // does sends itself the same change message, and so the change runs down the tree until it
        // meets a control with a colour or font of its own.
        TControl::Dispatch(Message);
        const UINT notify = Message.Msg == CM_COLORCHANGED ? CM_PARENTCOLORCHANGED : CM_PARENTFONTCHANGED;
        for (TControl* c : std::vector<TControl*>(FControls))
            c->Perform(notify);
        break;
    }
    case CM_DIALOGCHAR:
        // An accelerator goes to every child until one takes it.
        for (TControl* c : std::vector<TControl*>(FControls)) {
            // Hidden and disabled controls are passed over along with everything inside them, so
            // their accelerators do not work.
            if (!c->Visible() || !c->Enabled())
                continue;
            Message.Result = c->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
            if (Message.Result != 0)
                return;
        }
        break;
    case CM_DIALOGKEY: {
        // Offered to every child until one takes it (a default or cancel button).
        for (TControl* c : std::vector<TControl*>(FControls)) {
            if (!c->Visible() || !c->Enabled())
                continue;
            Message.Result = c->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam);
            if (Message.Result != 0)
                return;
        }
        break;
    }
    default: TControl::Dispatch(Message); break;
    }
}

// Where a message that no handler kept goes to the widget. It does so in one of two ways: as the
// toolkit event it was made from, or, for a message the program sent itself, as a new event built
// from the message.
void TWinControl::DefaultHandler(TMessage& Message)
{
    TToolkitEvent* current = FToolkitEvent;
    // The event belongs to this message only if the kinds match. The mark is set before the call,
    // so that a message of the same kind sent during the default does not deliver the event a
    // second time.
    if (current != nullptr && !current->BaseCalled && current->Msg == Message.Msg) {
        current->BaseCalled = true;
        if (Message.Msg == WM_CHAR) {
            auto* key = static_cast<QKeyEvent*>(current->Event);
            // Also true when one key press brought several characters: each is sent as its own
            // WM_CHAR and reaches the widget as an event with that one character. A character
            // replaced in OnKeyPress arrives the same way.
            if (key->text() != QString(QChar(char16_t(Message.WParam)))) {
                QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(char16_t(Message.WParam))));
                Message.Result = current->Base(&changed) ? 1 : 0;
                return;
            }
        }
        Message.Result = current->Base(current->Event) ? 1 : 0;
        return;
    }
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEMOVE: {
        // A message sent by the program: the widget gets the same input.
        auto* bridge = dynamic_cast<IToolkitWidget*>(FWidget.get());
        if (bridge == nullptr)
            return;
        const TPoint p = PointFromLParam(Message.LParam);
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (Message.Msg) {
        case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
        case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
        case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
        case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
        case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
        case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
        case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
        default: break;
        }
        Qt::MouseButtons buttons;
        if (Message.WParam & MK_LBUTTON) buttons |= Qt::LeftButton;
        if (Message.WParam & MK_RBUTTON) buttons |= Qt::RightButton;
        if (Message.WParam & MK_MBUTTON) buttons |= Qt::MiddleButton;
        // Qt expects the button being pressed among those held, while a program that sends
        // WM_LBUTTONDOWN may leave WParam at 0.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons |= button;
        // Messages count from the client area and Qt events from the widget's corner.
        const TPoint o = ClientOffset();
        const QPointF local(p.X + o.X, p.Y + o.Y);
        QMouseEvent e(type, local, FWidget->mapToGlobal(local), button, buttons,
                      shiftToModifiers(KeysToShiftState(Message.WParam)));
        Message.Result = bridge->CallBase(&e) ? 1 : 0;
        return;
    }
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: {
        auto* bridge = dynamic_cast<IToolkitWidget*>(FWidget.get());
        if (bridge == nullptr)
            return;
        const auto mods = shiftToModifiers(KeyDataToShiftState(Message.LParam));
        if (Message.Msg == WM_CHAR) {
            // The control characters an edit acts on arrive as their keys:
            // Backspace deletes, Ctrl+V pastes, Ctrl+X cuts.
            const char16_t ch = char16_t(Message.WParam);
            // A character without a key of its own goes as Key_unknown with its text. Those turned
            // into keys carry no text, so the edit does not insert the control character as well.
            int key = Qt::Key_unknown;
            Qt::KeyboardModifiers keyMods = mods;
            switch (ch) {
            case 8: key = Qt::Key_Backspace; break;
            case 22: key = Qt::Key_V; keyMods = Qt::ControlModifier; break;
            case 24: key = Qt::Key_X; keyMods = Qt::ControlModifier; break;
            default: break;
            }
            QKeyEvent e(QEvent::KeyPress, key, keyMods, key == Qt::Key_unknown ? QString(QChar(ch)) : QString());
            Message.Result = bridge->CallBase(&e) ? 1 : 0;
        } else {
            QKeyEvent e(Message.Msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease,
                        virtualKeyToQtKey(uint16_t(Message.WParam)), mods);
            Message.Result = bridge->CallBase(&e) ? 1 : 0;
        }
        return;
    }
    case WM_SETTEXT:
        UpdateWidget();
        return;
    case WM_PAINT:
        // Asked to paint into a DC outside a paint of its window (a print,
        // a request to paint into a DC): the toolkit's look goes there.
        if (auto dc = reinterpret_cast<HDC>(Message.WParam); dc != nullptr && ToolkitPaints() && !FPaintingBuffer)
            renderToolkitLook(dc);
        return;
    default:
        return;
    }
}

// Draws the widget's standard look on a DC, limited to its client area and to the DC's clip. The
// toolkit's inner parts are drawn after it, each at its own place.
void TWinControl::renderToolkitLook(HDC DC)
{
    // Drawing needs a DC with an image behind it; for others nothing is done.
    QImage* image = DC->Image();
    if (!FWidget || image == nullptr || image->isNull())
        return;
    const TRect m = NonClientMargins();
    const TRect client = ClientRect();
    const QPoint origin(DC->Offset().X, DC->Offset().Y);
    QPainter painter(image);
    if (DC->HasClip())
        painter.setClipRegion(DC->DeviceClip());
    // The paint events the rendering sends go to the widget class alone.
    const TFlagScope rendering(FRenderingToolkit);
    // Child widgets are left out of this call, because some of them belong to controls of the
    // program. The loop below picks out the others.
    FWidget->render(&painter, origin, QRegion(m.Left, m.Top, client.Width(), client.Height()),
                    QWidget::DrawWindowBackground);
    // The toolkit's own parts within the widget (a text area's page and
    // bars), not the windows of child controls, which paint themselves.
    std::vector<const QWidget*> controls;
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->FWidget)
            controls.push_back(w->FWidget.get());
    for (QObject* o : FWidget->children()) {
        auto* part = qobject_cast<QWidget*>(o);
        if (part == nullptr || part->isWindow() || !part->isVisible() ||
            std::find(controls.begin(), controls.end(), part) != controls.end())
            continue;
        // The part's position counts from the widget's corner while origin is the client's, so the
        // frame is taken off: with margins of 2, a part at 5, 7 is drawn at origin plus 3, 5.
        part->render(&painter, origin + part->pos() - QPoint(m.Left, m.Top), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
}

void TWinControl::EraseBackground(HDC DC)
{
    TDCBrush brush{ColorToRGB(Color()), dbsSolid};
    ::FillRect(DC, ClientRect(), &brush);
}

void TWinControl::PaintWindow(HDC DC)
{
    // Calls DefaultHandler directly. This already runs inside WM_PAINT, and sending the message
    // through WindowProc again would never end.
    TMessage message{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(message);
}

void TWinControl::PaintControls(HDC DC)
{
    // From the bottom of the stack to the top, so that overlapping children cover each other as
    // ControlAtPos finds them.
    for (TControl* c : std::vector<TControl*>(FControls)) {
        if (dynamic_cast<TWinControl*>(c) != nullptr || !c->Visible())
            continue;
        // Asked before the origin moves, since the bounds are in this control's coordinates.
        if (!RectVisible(DC, c->BoundsRect()))
            continue;
        // Each child gets the DC with its own corner as origin and cut to its size. Restoring puts
        // both back, along with whatever the child changed, so the next one starts clean.
        const int saved = SaveDC(DC);
        MoveWindowOrg(DC, c->Left(), c->Top());
        IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC));
        RestoreDC(DC, saved);
    }
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The key is passed by reference, so the handler can swallow it by setting 0.
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(QChar& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

// For changes the program makes to the widget: the signals that would report them as the user's
// stay silent. Without a widget Fn still runs. The blocker gives the earlier state back, so calls
// can be nested.
void TWinControl::WithSignalsBlocked(const std::function<void()>& Fn)
{
    if (!FWidget) {
        Fn();
        return;
    }
    const QSignalBlocker blocker(FWidget.get());
    Fn();
}

void TWinControl::PaintTo(QImage& Buffer)
{
    paintBuffer(Buffer, nullptr);
}

void TWinControl::PrintClient(HDC DC)
{
    if (DC == nullptr)
        return;
    // Sent through WindowProc so that hooks take part. Dispatch then paints the window and its
    // graphic children into the DC, without the frame.
    TMessage print{WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT, 0};
    WindowProc(print);
}

// Paints the control into an image in the order a window would: background, client, frame. Clip
// limits the painting to what has to be renewed, with null for no limit.
void TWinControl::paintBuffer(QImage& Buffer, TToolkitEvent* ToolkitPaint, const QRegion* Clip, bool Erase)
{
    // A standard widget's WM_PAINT default paints the toolkit's look on the
    // widget; what the handlers draw on the DC goes over it, so the buffer
    // starts transparent. Custom-painted controls draw everything in it.
    if (ToolkitPaints())
        Buffer.fill(Qt::transparent);
    const TFlagScope painting(FPaintingBuffer);
    TDeviceContext dc(&Buffer);
    if (Clip != nullptr) {
        const TRegion clip(*Clip);
        SelectClipRgn(&dc, &clip);
    }
    // A frame the program draws: the client is painted inside it, then
    // the frame around it on the same surface (as a window's DC).
    const TRect margins = NonClientMargins();
    const bool framed = margins.Left > 0 || margins.Top > 0 || margins.Right > 0 || margins.Bottom > 0;
    int saved = 0;
    // Client painting counts from inside the frame and must not run over it, so the origin is
    // moved and the clip narrowed for the messages that follow.
    if (framed) {
        saved = SaveDC(&dc);
        MoveWindowOrg(&dc, margins.Left, margins.Top);
        const TRect client = ClientRect();
        IntersectClipRect(&dc, 0, 0, client.Width(), client.Height());
    }
    if (Erase) {
        TMessage erase{WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0, 0};
        WindowProc(erase);
    }
    {
        // The toolkit's event is in force for WM_PAINT alone. The erase before it and the frame
        // after it must not use it up.
        const TToolkitEventScope scope(FToolkitEvent, ToolkitPaint != nullptr ? ToolkitPaint : FToolkitEvent);
        TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(&dc), 0, 0};
        WindowProc(paint);
    }
    if (framed) {
        // The frame is drawn from the window's own corner, so the shifted origin and the client's
        // clip have to go first.
        RestoreDC(&dc, saved);
        TMessage ncPaint{WM_NCPAINT, reinterpret_cast<WPARAM>(&dc), 0, 0};
        WindowProc(ncPaint);
    }
}

void TWinControl::paintFromToolkit(QWidget* W, QEvent* E)
{
    const QSize size = W->size();
    if (size.isEmpty())
        return;
    const bool toolkit = ToolkitPaints();
    const QImage::Format format = toolkit ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    // Only the part that needs it is painted; the buffer keeps the rest
    // from the last paint. The background is erased unless all of that part
    // was marked for painting without it.
    QRegion region = static_cast<QPaintEvent*>(E)->region() & QRect(QPoint(0, 0), size);
    if (region.isEmpty())
        region = QRect(QPoint(0, 0), size);
    // Asked for the part as a whole: if the right half was marked without erasing and the left
    // half normally, both are erased. The marks of this part are used up here, so they do not
    // affect a later paint.
    bool erase = !(region - FNoEraseRegion).isEmpty();
    FNoEraseRegion -= region;
    bool whole = (QRegion(QRect(QPoint(0, 0), size)) - region).isEmpty();
    // Drawn at the screen's own pixels (two for one at 200 %), so that
    // texts and lines are sharp there.
    const qreal ratio = W->devicePixelRatioF();
    // Compared in the buffer's own pixels (as DeviceBuffer counts them): its
    // size over a fractional ratio would not give the control's back.
    const QSize device = ratio == 1.0 ? size
                                      : QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    if (FBuffer.size() != device || FBuffer.devicePixelRatio() != ratio
        || FBuffer.format() != format) {
        // The buffer has lost what it held, so the whole control is painted and not just the part
        // asked for.
        erase = whole = true;
        // A new buffer starts as the parent's background: what a handler
        // leaves alone (or a paint held back while the control is locked)
        // shows that, never uninitialised memory. Later paints keep what the
        // last one drew.
        FBuffer = DeviceBuffer(size, ratio, format);
        FBuffer.fill(ColorToQColor(Parent() != nullptr ? Parent()->Color() : Color()));
    }
    // The default for WM_PAINT calls the widget class's own paint. It is passed on for standard
    // widgets only; controls that paint themselves have nothing to hand back.
    TToolkitEvent ctx{E, WM_PAINT, [W](QEvent* e) {
                          auto* bridge = dynamic_cast<IToolkitWidget*>(W);
                          return bridge != nullptr && bridge->CallBase(e);
                      }, false};
    paintBuffer(FBuffer, toolkit ? &ctx : nullptr, whole ? nullptr : &region, erase);
    MakeOpaque(FBuffer, region.boundingRect());
    QPainter painter(W);
    painter.drawImage(0, 0, FBuffer);
}

// Collects the local files of a drop and sends them as one message. Links to other places are left
// out, and if nothing remains the drop is not accepted. The list lives on this stack frame, so its
// handle is good only while the message is handled.
void TWinControl::dropFiles(QEvent* E)
{
    auto* drop = static_cast<QDropEvent*>(E);
    TDropFiles files;
    for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile())
            files.Files.push_back(url.toLocalFile());
    if (files.Files.isEmpty())
        return;
    const QPoint p = drop->position().toPoint();
    files.Point = {p.x(), p.y()};
    drop->acceptProposedAction();
    Perform(WM_DROPFILES, reinterpret_cast<WPARAM>(files.AsHandle()));
}

namespace {

void activateForPress(QWidget* Window)
{
    // An open popup keeps the press to itself, and tool tips, popups and windows that refuse the
    // focus must never become active. A modal dialog stops the activation of the windows behind
    // it.
    if (Window == nullptr || Window == QApplication::activeWindow() || QApplication::activePopupWidget() != nullptr ||
        (Window->windowFlags() & Qt::WindowDoesNotAcceptFocus) || Window->windowType() == Qt::Popup ||
        Window->windowType() == Qt::ToolTip)
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != Window)
        return;
    QApplication::setActiveWindow(Window);
    ActivateWindow(Window);
}

}  // namespace

// The way in for toolkit events, from the control's widget and from the parts that
// TDescendantFilter watches. True tells the caller that the event is dealt with. Base is the
// widget's own handling, which a message reaches through DefaultHandler.
bool TWinControl::ToolkitEvent(QWidget* W, QEvent* E, const std::function<bool(QEvent*)>& Base)
{
    // renderToolkitLook is asking the widget class to draw itself. Made into a message, the paint
    // would lead straight back to it.
    if (FRenderingToolkit && E->type() == QEvent::Paint)
        return Base(E);
    // A handler may close the form and destroy this widget. The guard turns null then, and the
    // code after a send looks at it before touching the control again.
    const QPointer<QWidget> guard(W);
    // An event of an inner part is first mapped to the control's widget, then the frame's offset
    // is taken off, so that handlers see client coordinates whichever part was hit.
    auto toControl = [&](QPointF local) {
        const QPoint p = (W == FWidget.get() ? local.toPoint() : W->mapTo(FWidget.get(), local.toPoint()))
                         - QPoint(ClientOffset().X, ClientOffset().Y);
        return MakeLParam(p.x(), p.y());
    };
    // DefaultMsg names the message whose default gives the event to Base; with WM_NULL none does.
    // The result says whether Base was reached, that is, whether the handlers let the message
    // through.
    auto send = [&](UINT Msg, WPARAM WParam, LPARAM LParam, UINT DefaultMsg) {
        TToolkitEvent ctx{E, DefaultMsg, Base, false};
        {
            const TToolkitEventScope scope(FToolkitEvent, &ctx);
            TMessage message{Msg, WParam, LParam, 0};
            WindowProc(message);
        }
        return ctx.BaseCalled;
    };
    // Qt does not support exceptions passing through its event delivery, so those of the handlers
    // end here.
    try {
        switch (E->type()) {
        case QEvent::Paint:
            // An inner part draws itself. Only the control's own widget is painted through the
            // buffer.
            if (W != FWidget.get())
                return Base(E);
            paintFromToolkit(W, E);
            return true;
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(E);
            // A press on a frame the program draws is offered to the frame first and does not
            // become a client message.
            if (W == FWidget.get() && W->isWindow() && NonClientMouse(E))
                return true;
            UINT msg = WM_MOUSEMOVE;
            const bool press = E->type() == QEvent::MouseButtonPress;
            const bool dbl = E->type() == QEvent::MouseButtonDblClick;
            // A press of the user's in an inactive window activates it before
            // the click is handed on, as the system does: the clicked control
            // can take the focus at once. Without a window manager nothing
            // else would activate the window.
            if ((press || dbl) && E->spontaneous())
                activateForPress(W->window());
            if (E->type() != QEvent::MouseMove) {
                switch (m->button()) {
                case Qt::LeftButton: msg = press ? WM_LBUTTONDOWN : dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONUP; break;
                case Qt::RightButton: msg = press ? WM_RBUTTONDOWN : dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONUP; break;
                case Qt::MiddleButton: msg = press ? WM_MBUTTONDOWN : dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONUP; break;
                default: return Base(E);
                }
            }
            send(msg, mouseKeys(m->buttons(), m->modifiers()), toControl(m->position()), msg);
            // A window's mouse message is its own: the toolkit's default
            // handling ignores the event, which would hand it on to the parent.
            E->accept();
            // The popup menu opens on release and after the mouse message. The test of the guard
            // comes first, as the handler may have destroyed the control.
            if (msg == WM_RBUTTONUP && guard)
                ContextPopup(PointFromLParam(toControl(m->position())));
            return true;
        }
        case QEvent::Wheel: {
            auto* w = static_cast<QWheelEvent*>(E);
            const QPoint g = w->globalPosition().toPoint();
            // The wheel's movement goes in the high word and the buttons and modifiers in the low
            // one. The position stays in screen coordinates, as is usual for this message.
            send(WM_MOUSEWHEEL, MakeWParam(int(mouseKeys(w->buttons(), w->modifiers())), w->angleDelta().y()),
                 MakeLParam(g.x(), g.y()), WM_MOUSEWHEEL);
            return true;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(E);
            const uint16_t vk = QtKeyToVirtualKey(k->key());
            const QString text = k->text();
            const bool hasText = !text.isEmpty() && text[0].isPrint();
            // For printable text the event is held back for WM_CHAR, so that OnKeyPress can change
            // or drop the character before the widget gets it. Keys without such text, like the
            // arrows, give the event to the widget with WM_KEYDOWN.
            const bool baseDone = send(WM_KEYDOWN, vk, keyData(k->modifiers()), hasText ? WM_NULL : WM_KEYDOWN);
            if (hasText && guard)
                for (QChar ch : text)
                    send(WM_CHAR, ch.unicode(), keyData(k->modifiers()), WM_CHAR);
            (void)baseDone;
            // A key message is the focused window's own, as a mouse message
            // is: the toolkit's default handling ignores keys it does not
            // use, which would hand the event on to the parent window and
            // deliver the key there a second time.
            E->accept();
            return true;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(E);
            send(WM_KEYUP, QtKeyToVirtualKey(k->key()), keyData(k->modifiers()), WM_KEYUP);
            E->accept();
            return true;
        }
        case QEvent::FocusIn:
            send(WM_SETFOCUS, 0, 0, WM_SETFOCUS);
            return true;
        case QEvent::FocusOut:
            send(WM_KILLFOCUS, 0, 0, WM_KILLFOCUS);
            return true;
        case QEvent::Enter:
            send(CM_MOUSEENTER, 0, 0, CM_MOUSEENTER);
            // The pointer may come straight onto a graphic child with no move
            // to follow: the toolkit drops a move to where it last saw the
            // pointer, as when it left the window and came back to the spot.
            if (guard && W == FWidget.get() && FMouseControl == nullptr)
                if (const auto* enter = dynamic_cast<const QEnterEvent*>(E))
                    setHotControl(graphicChildAt(PointFromLParam(toControl(enter->position()))));
            return true;
        case QEvent::Leave:
            send(CM_MOUSELEAVE, 0, 0, CM_MOUSELEAVE);
            if (guard && W == FWidget.get() && FTrackingLeave) {
                // Lowered before the message goes out, so that a handler can ask for the next one
                // at once.
                FTrackingLeave = false;  // one message per request
                send(WM_MOUSELEAVE, 0, 0, WM_MOUSELEAVE);
            }
            return true;
        case QEvent::WindowBlocked:
            // A modal window opened over this one: the pointer's leave
            // never reaches a blocked window, so its hot controls go now.
            if (W == FWidget.get() && W->isWindow())
                forgetHotControls();
            return Base(E);
        case QEvent::WindowStateChange:
            // The window manager minimised or restored the window (from a
            // task bar, say): the form hears it as the window system's size
            // message of the new state.
            if (W == FWidget.get() && W->isWindow()) {
                const Qt::WindowStates s = W->windowState();
                send(WM_SIZE,
                     s.testFlag(Qt::WindowMinimized)   ? SIZE_MINIMIZED
                     : s.testFlag(Qt::WindowMaximized) ? SIZE_MAXIMIZED
                                                       : SIZE_RESTORED,
                     MakeLParam(W->width(), W->height()), WM_NULL);
            }
            return guard ? Base(E) : true;
        case QEvent::Show: case QEvent::Hide: {
            // The toolkit tells a window each time it or one of its parents is
            // shown or hidden; the control hears only real changes of its
            // showing state (a minimised window keeps showing).
            const bool handled = Base(E);
            if (guard && W == FWidget.get()) {
                const bool showing = Showing();
                if (showing != FShowingTold) {
                    FShowingTold = showing;
                    send(CM_SHOWINGCHANGED, showing ? 1 : 0, 0, WM_NULL);
                }
            }
            return handled;
        }
        // A top-level window may have been resized by the user, so the control is told. Inner
        // widgets are placed by their controls, which know the size already.
        case QEvent::Resize:
            if (W->isWindow()) {
                const QSize s = static_cast<QResizeEvent*>(E)->size();
                send(WM_SIZE, 0, MakeLParam(s.width(), s.height()), WM_SIZE);
                if (guard)
                    Base(E);
                return true;
            }
            return Base(E);
        case QEvent::Move:
            if (W->isWindow()) {
                // The geometry without the window manager's frame, in the same terms in which
                // placeWidget sets it.
                send(WM_MOVE, 0, MakeLParam(W->geometry().x(), W->geometry().y()), WM_MOVE);
                if (guard)
                    Base(E);
                return true;
            }
            return Base(E);
        case QEvent::WindowActivate: case QEvent::WindowDeactivate:
            if (W == FWidget.get() && W->isWindow()) {
                const bool active = E->type() == QEvent::WindowActivate;
                send(WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0, WM_NULL);
                // The frame is drawn active while the window manager shows
                // this window as the active one, though the toolkit lost the
                // input focus to the manager's own moves and has no window
                // of the program active (a window of ours that took the
                // focus is the active one, as the toolkit says).
                bool drawnActive = active;
                if (!active && QGuiApplication::focusWindow() == nullptr)
                    drawnActive = WindowManagerNamesActive(W->internalWinId()).value_or(false);
                if (guard)
                    send(WM_NCACTIVATE, drawnActive ? 1 : 0, 0, WM_NULL);
            }
            return guard ? Base(E) : true;
        case QEvent::Close: {
            // Reaching the default is the consent to close. If a handler kept the message the
            // event is refused, and the window stays open.
            const bool baseDone = send(WM_CLOSE, 0, 0, WM_CLOSE);
            if (!baseDone)
                E->ignore();
            return true;
        }
        case QEvent::DragEnter: case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(E);
            // Accepted here already, for without that Qt would not deliver the drop that follows.
            if (FAcceptFiles && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
            return Base(E);
        }
        case QEvent::Drop:
            if (FAcceptFiles) {
                dropFiles(E);
                return true;
            }
            return Base(E);
        default:
            return Base(E);
        }
    } catch (...) {
        HandleCurrentException();
        return true;
    }
}

bool GetWindowRect(HWND Wnd, TRect& R)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(Wnd));
    if (control == nullptr)
        return false;
    // The window includes a frame the program draws itself around the client.
    const TRect m = control->NonClientMargins();
    // The window's corner lies outside the client area by the width of the frame. With the client
    // at 104, 120 on the screen and margins of 4 and 20, the window begins at 100, 100.
    const TPoint origin = control->ClientToScreen(TPoint{-m.Left, -m.Top});
    R = Bounds(origin.X, origin.Y, control->Width(), control->Height());
    return true;
}

// Asks for one WM_MOUSELEAVE. The request is a flag on the control, which ToolkitEvent takes down
// when the pointer leaves.
bool TrackMouseEvent(TRACKMOUSEEVENT& EventTrack)
{
    auto* control = dynamic_cast<TWinControl*>(FindReceiver(EventTrack.hwndTrack));
    if (control == nullptr)
        return false;
    if ((EventTrack.dwFlags & TME_LEAVE) == 0)
        return true;
    if ((EventTrack.dwFlags & TME_CANCEL) != 0) {
        control->FTrackingLeave = false;
        return true;
    }
    const QWidget* w = control->HandleAllocated() ? control->Widget() : nullptr;
    // The pointer may have left before the request was made, and no leave event would follow. The
    // message is then sent right away, and posted so that the caller finishes first.
    const bool over = w != nullptr && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
    if (over) {
        control->FTrackingLeave = true;
    } else {
        control->FTrackingLeave = false;
        PostMessage(EventTrack.hwndTrack, WM_MOUSELEAVE, 0, 0);
    }
    return true;
}

void TWinControl::ContextPopup(TPoint P)
{
    const TPoint screen = ClientToScreen(P);
    // The message comes first, in screen coordinates. A handler that returns something other than
    // 0 has shown a menu of its own.
    if (Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Handle()), MakeLParam(screen.X, screen.Y)) != 0)
        return;
    TControl* target = this;
    // A graphic child at the point stands in for this control: its menu is the one shown, and if
    // it has none, no menu opens.
    if (TControl* c = ControlAtPos(P); c != nullptr && dynamic_cast<TWinControl*>(c) == nullptr)
        target = c;
    if (target->PopupMenu() != nullptr) {
        const TPoint s = ClientToScreen(P);
        // Set ahead of Popup, so that the menu's handlers can tell which control it was opened
        // for.
        target->PopupMenu()->SetPopupComponent(target);
        target->PopupMenu()->Popup(s.X, s.Y);
    }
}

// ----------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

// Replaces the toolkit's default look by the control's own Paint. It runs inside WM_PAINT, after
// the background and before the graphic children. The canvas has the DC only for that time, and
// gets the control's font and colour anew for each paint.
void TCustomControl::PaintWindow(HDC DC)
{
    FCanvas->SetHandle(DC);
    FCanvas->Font()->Assign(Font());
    FCanvas->Brush()->SetColor(Color());
    Paint();
    FCanvas->SetHandle(nullptr);
}
