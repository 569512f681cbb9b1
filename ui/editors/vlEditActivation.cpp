// vlEditActivation.cpp - the editor control in a grid cell and on a form:
// in-place activation by key and mouse, the double-click timer, buttons
// under the mouse, view info refresh and painting, the inner edit window,
// auto size and anchors, hints, accelerators and clipboard messages.
#include <QApplication>
#include <QWidget>

#include "platform/controls/Forms.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/foundation/vlGraphics.h"

namespace {

// Asks Qt for the button state as it stands at the moment of the call. ActivateByMouse needs that
// because its AShift describes the press that started the activation, and the button may have been
// released since.
bool isLeftDown() { return QApplication::mouseButtons().testFlag(Qt::LeftButton); }

// Accelerator character of a caption ('&x'), lower-cased; 0 when none.
QChar acceleratorOf(const String& ACaption)
{
    // The loop stops one short of the end, so a lone '&' as the last character is no accelerator.
    // A doubled '&&' is a literal ampersand and both characters are stepped over: "R&&D &View"
    // skips the pair and yields 'v'.
    for (int i = 0; i + 1 < ACaption.size(); ++i) {
        if (ACaption[i] != QChar('&'))
            continue;
        if (ACaption[i + 1] == QChar('&')) {
            ++i;
            continue;
        }
        return ACaption[i + 1].toLower();
    }
    return QChar(0);
}

}  // namespace

// ------------------------------------------------------------ in place

void TvlCustomEdit::applyEditData()
{
    // Only data marked as cleared is initialised, so data that comes back to the editor for a
    // later activation keeps what it holds. Dropping the mark afterwards makes the initialisation
    // happen once per clearing.
    if (FEditData == nullptr || !FEditData->Cleared())
        return;
    InitializeEditData();
    FEditData->SetCleared(false);
}

// AEditData goes in and out. A null reference is filled with a new object if the editor has a data
// class, and stays null if it has none; an existing object is reused. FEditData merely points at
// the same object, so it must not be deleted through the editor.
void TvlCustomEdit::Activate(TvlCustomEditData*& AEditData)
{
    if (AEditData == nullptr) {
        if (TvlEditDataClass dataClass = GetEditDataClass()) {
            // The caller (the grid's column) keeps what it is handed.
            AEditData = dataClass(this).release();
        }
    }
    FEditData = AEditData;
    if (FEditData != nullptr) {
        FEditData->FEdit = this;
        applyEditData();
    }
    // Showing comes before the focus test, since a hidden control cannot take the focus. The
    // selection is made only when the focus was really requested.
    SetVisible(true);
    if (HandleAllocated() && CanFocus()) {
        SetFocus();
        if (ActiveProperties()->AutoSelect())
            SelectAll();
    }
    SynchronizeDisplayValue();
    // The modified mark is reset last, after the focus change and the display synchronisation, so
    // that nothing done while activating counts as an edit by the user.
    SetEditModified(false);
    FActivated = true;
}

void TvlCustomEdit::ActivateByKey(QChar AKey, TvlCustomEditData*& AEditData)
{
    LockInnerEditRepainting();
    try {
        Activate(AEditData);
        // The character is sent after Activate has set the focus and, with AutoSelect, selected
        // the text, so it arrives at an editor that is ready for typing. A key refused by
        // CanSendActivationKey still activates the editor but is not typed.
        if (CanSendActivationKey(AKey)) {
            // The key goes where the typing goes: the inner edit when there
            // is one.
            TWinControl* target = FInnerEdit != nullptr ? FInnerEdit->GetControl() : this;
            SendCharMessage(target, AKey);
        }
    } catch (...) {
        UnlockInnerEditRepainting();
        throw;
    }
    UnlockInnerEditRepainting();
}

void TvlCustomEdit::ActivateByMouse(TShiftState AShift, int AX, int AY, TvlCustomEditData*& AEditData)
{
    Activate(AEditData);
    // AX and AY are in the parent's coordinates, while the messages need the editor's own. With
    // Left() at 100, an AX of 130 becomes 30. Without a parent there is nothing to subtract and
    // the point is used as it came.
    TPoint p{AX - Left(), AY - Top()};
    if (Parent() == nullptr)
        p = TPoint{AX, AY};
    if (AShift.Contains(ssLeft)) {
        SendMouseMessage(this, WM_MOUSEMOVE, TShiftState{}, p);
        SendMouseMessage(this, WM_LBUTTONDOWN, AShift, p);
        // The real press went to the grid: the editor takes the mouse so
        // that the real release comes here. When the button is up already,
        // the release is replayed at once, so that no press stays without
        // its release and no capture is left behind.
        if (isLeftDown())
            SetMouseCapture(this, true);
        else {
            SendMouseMessage(this, WM_LBUTTONUP, AShift - TShiftState{ssLeft}, p);
            if (HasMouseCapture(this))
                SetMouseCapture(this, false);
        }
    } else {
        SendMouseMessage(this, WM_LBUTTONUP, AShift, p);
    }
    // Started after the replayed messages, so that MouseDown does not take the replayed press
    // itself for the second half of a double click. The next left press that finds the timer
    // running is the candidate.
    FDblClickTimer->SetEnabled(true);
}

// Returns whether the value passed validation. On a refusal the display is not synchronised and
// FValidated is left as it was, so the caller must treat false as "still editing". The timer is
// stopped in either case, or the first press of a later activation could be read as a double
// click.
bool TvlCustomEdit::Deactivate()
{
    FDblClickTimer->SetEnabled(false);
    FUserAction = false;
    const bool result = ValidateEdit(true);
    if (result) {
        SynchronizeDisplayValue();
        FValidated = true;
    }
    return result;
}

// ------------------------------------------------------------ mouse and buttons

int TvlCustomEdit::ButtonVisibleIndexAt(const TPoint& P) const
{
    // The result is a position in ButtonsInfo, not an index into the Buttons collection of the
    // properties; handleDialogChar shows the step between the two. If bounds overlap, the first
    // entry wins, and -1 means no button.
    const auto& buttons = EditViewInfo()->ButtonsInfo;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->Bounds.Contains(P))
            return int(i);
    return -1;
}

void TvlCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The first press of this double click went to the grid, so the second one is recognised here
    // by the running timer. It is used up whatever is hit: off the buttons the press becomes
    // DblClick and goes no further, on a button it continues as an ordinary press.
    if (Button == mbLeft && FDblClickTimer->Enabled()) {
        FDblClickTimer->SetEnabled(false);
        if (ButtonVisibleIndexAt(TPoint{X, Y}) == -1) {
            DblClick();
            return;
        }
    }
    // The pressed look of a button lasts while the press that began on it
    // is held.
    if (Button == mbLeft && ButtonVisibleIndexAt(TPoint{X, Y}) >= 0)
        FMouseButtonPressed |= 1;
    // The base call must come before the state is read below. The button is remembered as
    // capturing only if it is in the pressed state after that call, not merely because the press
    // fell inside its bounds.
    TvlContainer::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        const int index = ButtonVisibleIndexAt(TPoint{X, Y});
        if (index >= 0 && EditViewInfo()->ButtonsInfo[size_t(index)]->Data.State == bdsPressed)
            FCaptureButtonVisibleIndex = index;
    }
}

// A double click on a button counts as one more press and click, so quick clicking loses none.
// This cannot loop with MouseDown, which calls DblClick only off the buttons and after stopping
// the timer.
void TvlCustomEdit::DblClick()
{
    TPoint p = HandleAllocated() ? ScreenToClient(Mouse->CursorPos()) : TPoint{-1, -1};
    const int index = ButtonVisibleIndexAt(p);
    if (index >= 0) {
        MouseDown(mbLeft, InternalGetShiftState() + TShiftState{ssLeft}, p.X, p.Y);
        Click();
        return;
    }
    TvlContainer::DblClick();
}

void TvlCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Bit 0 is the mark set by MouseDown. It is cleared before the base call, so that code run
    // from there already sees the button as released; the other bits are untouched.
    if (Button == mbLeft)
        FMouseButtonPressed &= ~1;
    TvlContainer::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && HasMouseCapture(this))
        SetMouseCapture(this, false);
}

// Recalculates the view info, repaints, and then fits the inner control. For a mouse event a copy
// of the previous view info is passed along for comparison; for other refreshes that pointer is
// null and the adjusting steps run whether or not anything changed.
bool TvlCustomEdit::RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift, bool IsMouseEvent)
{
    // The toolkit's implicit grab keeps the mouse with the editor while the
    // press that began on it is held: that stands for holding the capture.
    if (!HasMouseCapture(this) && !Shift.Contains(ssLeft))
        FCaptureButtonVisibleIndex = -1;
    TvlCustomEditViewInfo* vi = EditViewInfo();
    // A mouse event repaints only what it changed.
    std::unique_ptr<TvlCustomEditViewInfo> old;
    if (IsMouseEvent) {
        old = ActiveProperties()->CreateViewInfo();
        old->Assign(vi);
        old->HasBackground = vi->HasBackground;
    }
    // Must precede the calculation, which writes its new results into this same view info object.
    vi->SaveButtonsState();
    CalculateEditViewInfo(P, Button, Shift, IsMouseEvent);
    TRect innerEditRect;
    if (FInnerEdit != nullptr && IsTextEditable())
        innerEditRect = FInnerEdit->GetControl()->BoundsRect();
    const bool changed = vi->RepaintExceptInnerEdit(this, innerEditRect, old.get());
    if (changed || !IsMouseEvent) {
        AdjustInnerControlBounds();
        AdjustInnerControl();
        // Under auto size the adjustment above may have resized the editor, which leaves the
        // layout calculated for the former Width() and Height() out of date. Hence the second
        // calculation, and the window region only after it.
        CalculateEditViewInfo(P, Button, Shift, IsMouseEvent);
        UpdateWindowRegion();
    }
    return true;
}

void TvlCustomEdit::CalculateViewInfo(const TPoint& P, bool AIsMouseEvent)
{
    CalculateEditViewInfo(P, cxmbNone, InternalGetShiftState(), AIsMouseEvent);
}

void TvlCustomEdit::CalculateEditViewInfo(const TPoint& P, TvlMouseButton AButton, TShiftState AShift,
                                          bool AIsMouseEvent)
{
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateViewData();
    TvlCustomEditViewInfo* vi = EditViewInfo();
    vi->Edit = this;
    viewData->Calculate(Canvas(), TRect{0, 0, Width(), Height()}, P, AButton, AShift, vi, AIsMouseEvent);
}

void TvlCustomEdit::CalculateViewInfoAtCursor()
{
    // Without a window handle the cursor cannot be converted to client coordinates. The point (-1,
    // -1) lies outside the editor's rectangle, which starts at (0, 0), so it stands for no mouse
    // over it.
    const TPoint p = HandleAllocated() ? ScreenToClient(Mouse->CursorPos()) : TPoint{-1, -1};
    CalculateEditViewInfo(p, cxmbNone, InternalGetShiftState(), false);
}

// Turns changes of the pressed and selected button into events. Pressing button 2 moves pressed
// from -1 to 2 and gives a down. Releasing over it gives an up and then a click, because selected
// is still 2. Releasing elsewhere gives the up alone. A direct change from one pressed button to
// another gives the up of the old one and no down.
void TvlCustomEdit::ProcessViewInfoChanges()
{
    TvlCustomEditViewInfo* vi = EditViewInfo();
    if (vi->PressedButton == vi->LastPressedButton && vi->SelectedButton == vi->LastSelectedButton)
        return;
    const int lastPressed = vi->LastPressedButton;
    const int pressed = vi->PressedButton;
    const int selected = vi->SelectedButton;
    // The new values are stored before any handler runs. If a handler causes this method to be
    // entered again, it finds no difference and does not report the same change twice.
    vi->LastPressedButton = pressed;
    vi->LastSelectedButton = selected;
    if (lastPressed != -1 && pressed != lastPressed) {
        DoButtonUp(lastPressed);
        if (lastPressed == selected)
            DoButtonClick(lastPressed);
    }
    if (pressed != -1 && lastPressed == -1)
        DoButtonDown(pressed);
}

bool TvlCustomEdit::CanProcessMouseWheel(TShiftState AShift) const
{
    // A free-standing editor takes the wheel in any case. In a grid cell it does so only if the
    // properties allow it or Ctrl is held.
    return !FIsInplace || ActiveProperties()->AllowMouseWheel() || AShift.Contains(ssCtrl);
}

void TvlCustomEdit::handleHint(TMessage& Message)
{
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (info == nullptr)
        return;
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    // Parts from 0 up are positions in ButtonsInfo, and -2 suppresses the hint. Any other part, or
    // a button without a hint text, falls back to the editor's own hint if ShowHint is on. A
    // Result of 1 tells the platform not to show a hint.
    const int part = vi->GetPart(info->CursorPos);
    if (part == -2) {
        Message.Result = 1;
        return;
    }
    String hint;
    if (part >= 0 && size_t(part) < vi->ButtonsInfo.size())
        hint = vi->ButtonsInfo[size_t(part)]->Data.Hint;
    if (hint.isEmpty() && ShowHint())
        hint = Hint();
    // Only the short half of the hint is shown: "Open|Opens the list" gives "Open". A text that
    // begins with '|' has an empty short half, so the hint is cancelled below.
    info->HintStr = hint.section(QChar('|'), 0, 0);
    info->CursorRect = vi->GetPartRect(part);
    if (info->HintStr.isEmpty())
        Message.Result = 1;
}

bool TvlCustomEdit::handleDialogChar(TMessage& Message)
{
    const QChar key = QChar(char16_t(Message.WParam)).toLower();
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    const TvlEditButtons* buttons = ActiveProperties()->Buttons();
    for (size_t i = 0; i < vi->ButtonsInfo.size(); ++i) {
        // Two numberings meet here. Index finds the button in the properties' collection, while
        // DoButtonClick takes the position i among the laid-out buttons. If the collection's first
        // button is not laid out, its second can have i = 0 and Index = 1. Entries whose Index
        // lies outside the collection are passed over.
        const int index = vi->ButtonsInfo[i]->Index;
        if (index < 0 || index >= buttons->Count())
            continue;
        const TvlEditButton* button = buttons->Items(index);
        if (button->Enabled() && button->Kind() == bkText && acceleratorOf(button->Caption()) == key) {
            DoButtonClick(int(i));
            Message.Result = 1;
            return true;
        }
    }
    return false;
}

void TvlCustomEdit::handleClipboard(TMessage& Message)
{
    // With a read-only editor or no data available, a cut is reduced to a copy and a paste does
    // nothing. A copy is allowed in every case and, as it changes nothing, runs outside a user
    // action scope.
    const bool noData = IsEditReadOnly() || !FDataBinding->GetIsDataAvailable();
    switch (Message.Msg) {
    case WM_CUT: {
        const TUserActionScope userAction(this);
        if (noData)
            CopyToClipboard();
        else
            CutToClipboard();
        break;
    }
    case WM_COPY:
        CopyToClipboard();
        break;
    case WM_PASTE:
        if (!noData) {
            const TUserActionScope userAction(this);
            PasteFromClipboard();
        }
        break;
    default:
        break;
    }
}

// Clipboard and hint messages end here and do not reach the base class. An accelerator ends here
// only when a button took it; otherwise it goes on to the base. A context menu request is passed
// on too, after its source window has been replaced.
void TvlCustomEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CUT: case WM_COPY: case WM_PASTE:
        handleClipboard(Message);
        return;
    case CM_HINTSHOW:
        handleHint(Message);
        return;
    case CM_DIALOGCHAR:
        if (handleDialogChar(Message))
            return;
        break;
    case WM_CONTEXTMENU:
        // The editor's own window shows the menu, also for a request that
        // came from the inner control.
        if (reinterpret_cast<HWND>(Message.WParam) != nullptr && HandleAllocated()
            && reinterpret_cast<HWND>(Message.WParam) != Handle()) {
            if (CanFocus() && !Focused())
                SetFocus();
            Message.WParam = reinterpret_cast<WPARAM>(Handle());
        }
        break;
    default:
        break;
    }
    TvlContainer::Dispatch(Message);
}

// Returns true when the message is finished and the inner edit must not act on it, false to let it
// through. A cut that DoEditing refuses still copies the selection. For paste and undo the
// read-only test comes first, so DoEditing is not asked when the inner edit is read-only.
bool TvlCustomEdit::DoInnerControlDefaultHandler(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CUT: {
        const TUserActionScope userAction(this);
        if (FInnerEdit != nullptr && FInnerEdit->GetReadOnly())
            return true;
        if (DoEditing())
            return false;  // the inner edit cuts
        FInnerEdit->CallDefWndProc(WM_COPY, 0, 0);
        return true;
    }
    case WM_PASTE: case WM_UNDO: {
        // Undoing is editing too: it must not bring back text the editor
        // would refuse.
        const TUserActionScope userAction(this);
        return (FInnerEdit != nullptr && FInnerEdit->GetReadOnly()) || !DoEditing();
    }
    case WM_CLEAR: {
        const TUserActionScope userAction(this);
        DoEditing();
        return false;
    }
    default:
        return false;
    }
}

// ------------------------------------------------------------ inner edit

void TvlCustomEdit::InitializeInnerEdit()
{
    FInnerEdit->SetParent(this);
    if (ActiveProperties()->UsesInnerEditChangeEvent())
        FInnerEdit->SetOnChange(TNotifyEvent(this, &TvlCustomEdit::ChangeHandler));
    // The inner control covers the client area, so its own hint is turned off and hints are left
    // to the editor, which answers in handleHint.
    FInnerEdit->GetControl()->SetShowHint(false);
}

void TvlCustomEdit::FocusInnerControl()
{
    if (FInnerEdit != nullptr && FInnerEdit->GetControl()->CanFocus())
        FInnerEdit->SafelySetFocus();
}

bool TvlCustomEdit::IsInnerEditPending() const
{
    // True during destruction, and while an editor that has an inner edit class has not created it
    // yet. An editor without such a class is not pending. CreateViewData relies on this to
    // withhold the editor from the view data.
    return ComponentState().Contains(csDestroying) || (GetInnerEditClass() && FInnerEdit == nullptr);
}

void TvlCustomEdit::UpdateInnerEditReadOnly()
{
    if (!IsInnerEditPending() && FInnerEdit != nullptr)
        FInnerEdit->SetReadOnly(IsEditReadOnly());
}

void TvlCustomEdit::AdjustInnerEditPosition()
{
    if (FInnerEdit == nullptr)
        return;
    // Uses ClientRect as it was last calculated and does not calculate it anew, so the view info
    // has to be brought up to date first if the layout changed.
    FInnerEdit->GetControl()->SetBoundsRect(EditViewInfo()->ClientRect);
    TvlContainer::AdjustInnerControlBounds();
}

// The inner edit stops painting while locked: an activation that types a
// key does not show the old text for a moment.
void TvlCustomEdit::LockInnerEditRepainting()
{
    // The lock is a flag, not a counter: a second lock is ignored and the first unlock ends it. It
    // is not taken when there is no inner edit, and the matching unlock then does nothing.
    if (FInnerEdit == nullptr || FInnerRepaintLocked)
        return;
    FInnerRepaintLocked = true;
    if (FInnerEdit->GetControl()->HandleAllocated())
        FInnerEdit->GetControl()->Widget()->setUpdatesEnabled(false);
}

void TvlCustomEdit::UnlockInnerEditRepainting()
{
    if (!FInnerRepaintLocked)
        return;
    FInnerRepaintLocked = false;
    if (FInnerEdit != nullptr && FInnerEdit->GetControl()->HandleAllocated())
        FInnerEdit->GetControl()->Widget()->setUpdatesEnabled(true);
}

// ------------------------------------------------------------ layout

bool TvlCustomEdit::IsAutoSizeActive() const { return !FIsInplace && FAutoSize; }

bool TvlCustomEdit::CanAutoWidth() const { return ActiveProperties()->ButtonsLayout() == eblButtonsAutoWidth; }

namespace {

// Width may follow the content only where the alignment leaves it free. With alTop, alBottom or
// alClient the parent dictates the width, and autoHeightApplies below makes the same choice for
// the height with alLeft, alRight and alClient.
bool autoWidthApplies(const TvlCustomEdit* AEdit)
{
    const TAlign align = AEdit->Align();
    return AEdit->IsAutoSizeActive() && AEdit->CanAutoWidth()
           && (align == alNone || align == alLeft || align == alRight);
}

bool autoHeightApplies(const TvlCustomEdit* AEdit)
{
    const TAlign align = AEdit->Align();
    return AEdit->IsAutoSizeActive() && (align == alNone || align == alTop || align == alBottom);
}

}  // namespace

void TvlCustomEdit::GetEditSizeProperties(TvlEditSizeProperties& AMeasureParams) const
{
    AMeasureParams = TvlEditSizeProperties{};
    AMeasureParams.MaxLineCount = 1;
    // When the width is what is being measured, the limit is the largest int, in effect none.
    // Otherwise the current width is the limit, as it is when the height depends on the width.
    AMeasureParams.Width = autoWidthApplies(this) && !IsHeightDependOnWidth() ? std::numeric_limits<int>::max()
                                                                                : Width();
}

// Only the extents that auto size governs are taken from the measurement. If a 120 by 20 editor
// measures 90 by 24, alTop gives 120 by 24; alNone with the auto-width button layout gives 90 by
// 24.
TSize TvlCustomEdit::CalculateEditSize()
{
    TvlEditSizeProperties sizeProperties;
    GetEditSizeProperties(sizeProperties);
    TvlEditMeasureParams params;
    params.MaxHeight = sizeProperties.Height;
    params.MaxLineCount = sizeProperties.MaxLineCount;
    params.MaxWidth = sizeProperties.Width;
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateViewData();
    // No view info: the view data lays out one of its own, so the frame
    // and the buttons are part of the measure.
    TSize size{Width(), Height()};
    viewData->GetEditSize(GetScreenCanvas(), FEditValue, params, size, nullptr);
    TSize result{Width(), Height()};
    if (autoWidthApplies(this))
        result.cx = size.cx;
    if (autoHeightApplies(this))
        result.cy = size.cy;
    return result;
}

void TvlCustomEdit::SetAutoSize(bool Value)
{
    if (FIsInplace || Value == FAutoSize)
        return;
    FAutoSize = Value;
    AutoSizeChanged();
    if (Value) {
        // The window handle is created before the editor is measured and laid out. Turning auto
        // size off skips all this and leaves the bounds as they are.
        HandleNeeded();
        AdjustInnerControlBounds();
        ShortRefreshContainer(false);
    }
}

void TvlCustomEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Under auto size the measured extent wins over a requested one.
    if (FInitialized && IsAutoSizeActive() && !ComponentState().Contains(csLoading)
        && !ComponentState().Contains(csDestroying) && !FInternalSetting) {
        const int savedWidth = Width(), savedHeight = Height();
        (void)savedWidth; (void)savedHeight;
        // The request is applied in full first, so the position and any extent not under auto size
        // are accepted. The call after it measures and corrects the rest through the base class's
        // SetBounds, not through this method.
        TvlContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
        AdjustInnerControlBounds();
        return;
    }
    TvlContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TvlCustomEdit::AdjustInnerControlBounds()
{
    if (!FInitialized || ComponentState().Contains(csDestroying)) {
        TvlContainer::AdjustInnerControlBounds();
        return;
    }
    if (IsAutoSizeActive() && !FInternalSetting) {
        const TSize size = CalculateEditSize();
        int left = Left(), top = Top();
        if (UseAnchors() && autoWidthApplies(this) && !IsHeightDependOnWidth()) {
            // Anchors are taken from the present bounds before the new size is applied. A centred
            // editor at Left 10 with width 101 has its anchor at 10 + 50 + 1 = 61; shrunk to 80 it
            // moves to 61 - 40 = 21. Without centring the anchor is 111 and the new left is 31.
            // The largest int marks an anchor that is not set.
            CalculateAnchors();
            // A centred editor keeps its middle, any other its right or
            // bottom edge; the odd pixel goes to the right or bottom half.
            const TvlCustomEditProperties* properties = ActiveProperties();
            auto leading = [](int AAnchor, int AExtent, bool ACentred) {
                return ACentred ? AAnchor - AExtent / 2 - AExtent % 2 : AAnchor - AExtent;
            };
            if (UseAnchorX() && FAnchorX != std::numeric_limits<int>::max())
                left = leading(FAnchorX, size.cx, properties->Alignment()->Horz() == taCenter);
            if (UseAnchorY() && FAnchorY != std::numeric_limits<int>::max())
                top = leading(FAnchorY, size.cy, properties->Alignment()->Vert() == taVCenter);
        }
        if (size.cx != Width() || size.cy != Height() || left != Left() || top != Top()) {
            // The flag is raised around the resize so that, if SetBounds or this method is entered
            // again from inside it, the editor is not measured and moved a second time.
            const TvlEditRestore<bool> setting(FInternalSetting, true);
            TvlContainer::SetBounds(left, top, size.cx, size.cy);
        }
    }
    if (FInnerEdit != nullptr)
        AdjustInnerEditPosition();
    else
        TvlContainer::AdjustInnerControlBounds();
}

void TvlCustomEdit::CalculateAnchors()
{
    // While loading or reading, the anchors are left alone. A value that SetAnchorX or SetAnchorY
    // has just stored would otherwise be overwritten from the current bounds before it could place
    // the editor.
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading) || !UseAnchors())
        return;
    const TvlCustomEditProperties* properties = ActiveProperties();
    const TAlignment horz = properties->Alignment()->Horz();
    FAnchorX = horz == taCenter ? Left() + Width() / 2 + Width() % 2 : Left() + Width();
    const TvlEditVertAlignment vert = properties->Alignment()->Vert();
    FAnchorY = vert == taVCenter ? Top() + Height() / 2 + Height() % 2 : Top() + Height();
}

// A stored anchor places the measured editor when it is read.
void TvlCustomEdit::SetAnchorX(int Value)
{
    FAnchorX = Value;
    AdjustInnerControlBounds();
}

void TvlCustomEdit::SetAnchorY(int Value)
{
    FAnchorY = Value;
    AdjustInnerControlBounds();
}

void TvlCustomEdit::GetBorderExtent(TRect& R)
{
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    // R receives four thicknesses, not a rectangle. With Bounds (0, 0, 100, 20) and ClientRect (2,
    // 2, 80, 18) the result is 2, 2, 20, 2.
    R = TRect{vi->ClientRect.Left - vi->Bounds.Left, vi->ClientRect.Top - vi->Bounds.Top,
              vi->Bounds.Right - vi->ClientRect.Right, vi->Bounds.Bottom - vi->ClientRect.Bottom};
}

// ------------------------------------------------------------ painting and state

std::unique_ptr<TvlCustomEditViewData> TvlCustomEdit::CreateViewData()
{
    // The cast is unchecked: the active style of an editor has to be a TvlCustomEditStyle or a
    // descendant.
    auto* style = static_cast<TvlCustomEditStyle*>(GetActiveStyle());
    std::unique_ptr<TvlCustomEditViewData> viewData = ActiveProperties()->CreateViewData(style, FIsInplace);
    viewData->Edit = IsInnerEditPending() ? nullptr : this;
    if (HandleAllocated())
        viewData->WindowHandle = Handle();
    InitializeViewData(viewData.get());
    return viewData;
}

void TvlCustomEdit::InitializeViewData(TvlCustomEditViewData* AViewData)
{
    AViewData->Enabled = Enabled();
    AViewData->Focused = Focused();
    // A scroll bar that is not visible is passed as null, so the view data sees only the bars that
    // take up room.
    AViewData->HScrollBar = IsHScrollBarVisible() ? HScrollBar() : nullptr;
    AViewData->VScrollBar = IsVScrollBarVisible() ? VScrollBar() : nullptr;
    AViewData->InnerEdit = FInnerEdit;
    AViewData->IsDesigning = ComponentState().Contains(csDesigning);
}

TvlEditStateColorKind TvlCustomEdit::GetEditStateColorKind() const
{
    const TvlEditStateColorKind kind = TvlContainer::GetEditStateColorKind();
    if (IsEditReadOnly() && !EditViewInfo()->ContainerState.Contains(csNormal))
        return TvlEditStateColorKind(3);
    return kind;
}

void TvlCustomEdit::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    // An opaque control promises to fill its whole area, so the platform need not draw what lies
    // behind it. A transparent editor must withdraw that promise before it is refreshed.
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    ShortRefreshContainer(false);
}

void TvlCustomEdit::Loaded()
{
    // Change events and clicks stay locked while the streamed state is applied, so that loading
    // does not look like user input. Both the normal and the exception path release the locks, in
    // reverse order.
    LockChangeEvents(true);
    LockClick(true);
    try {
        TvlContainer::Loaded();
        FDataBinding->RefreshUnboundDisplay();
        ShortRefreshContainer(false);
        // Loading detached the properties handler. It is attached again only when no repository
        // item is set, and PropertiesChanged is then called by hand because the changes made while
        // reading were not reported.
        if (FRepositoryItem == nullptr)
            attachPropertiesHandler(true);
        PropertiesChanged(ActiveProperties());
        EditViewInfo()->Shadow = false;
        ContainerStyleChanged(GetStyle());
    } catch (...) {
        LockClick(false);
        LockChangeEvents(false);
        throw;
    }
    LockClick(false);
    LockChangeEvents(false);
}

// ------------------------------------------------------------ data-aware painting

bool TvlCustomEdit::IsDBEdit() const { return FDataBinding != nullptr && FDataBinding->IsDataAware(); }

// csPaintCopy is set while a control is painted as a copy for another record, as in a control
// grid. Only a data-aware editor has a different value to show then.
bool TvlCustomEdit::IsDBEditPaintCopyDrawing() const
{
    return IsDBEdit() && ControlState().Contains(csPaintCopy);
}

void TvlCustomEdit::Paint()
{
    if (IsDBEditPaintCopyDrawing())
        PaintCopyDraw();
    else
        TvlContainer::Paint();
}

// Draws the value stored in the data binding, not the one being edited. It works on a view info of
// its own, so the layout and button states of the live editor stay untouched, and it passes a
// point outside the bounds so that no button looks hot.
void TvlCustomEdit::PaintCopyDraw()
{
    ClipToShadowRegion();
    std::unique_ptr<TvlCustomEditViewInfo> viewInfo = ActiveProperties()->CreateViewInfo();
    viewInfo->Edit = this;
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateViewData();
    Variant stored;
    FDataBinding->ReadStoredValue(stored);
    viewData->EditValueToDrawValue(stored, viewInfo.get());
    const TRect bounds = GetControlRect(this);
    viewData->Calculate(Canvas(), bounds, TPoint{-1, -1}, cxmbNone, TShiftState{}, viewInfo.get(), false);
    viewInfo->Paint(Canvas());
    // Takes the painted area out of the clip region, so that whatever is drawn later on this
    // canvas does not cover it.
    Canvas()->ExcludeClipRect(bounds);
}

// ------------------------------------------------------------ streaming and the control tree

void TvlCustomEdit::Loading()
{
    // Properties read from the stream report nothing; Loaded applies them
    // once.
    if (FProperties)
        attachPropertiesHandler(false);
    TvlContainer::Loading();
}

void TvlCustomEdit::SetParent(TWinControl* AParent)
{
    // Runs once, for the first real parent after initialisation. A null parent, or one set before
    // initialisation, does not use up the flag.
    if (AParent != nullptr && FIsFirstSetParent && FInitialized) {
        FIsFirstSetParent = false;
        FDataBinding->RefreshUnboundDisplay();
        PropertiesChanged(FProperties.get());
        FDataBinding->RefreshDisplay();
    }
    TvlContainer::SetParent(AParent);
}

void TvlCustomEdit::SetName(const String& NewName)
{
    TvlContainer::SetName(NewName);
    if (FDataBinding)
        FDataBinding->RefreshUnboundDisplay();
}

void TvlCustomEdit::RequestAlign()
{
    TvlContainer::RequestAlign();
    if (FInitialized)
        ShortRefreshContainer(false);
}

void TvlCustomEdit::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    TvlContainer::GetTabOrderList(List);
    // The base has put the parent into the list as well. While an in-place editor is visible it
    // stands in for that parent, so the parent is removed and Tab does not stop at both.
    if (FIsInplace && Visible() && Parent() != nullptr)
        std::erase(List, Parent());
}

bool TvlCustomEdit::ExecuteAction(TBasicAction* Action)
{
    // The data binding is asked only if the base class did not handle the action, so one action is
    // not carried out twice. UpdateAction keeps the same order.
    return TvlContainer::ExecuteAction(Action) || (FDataBinding && FDataBinding->ExecuteAction(Action));
}

bool TvlCustomEdit::UpdateAction(TBasicAction* Action)
{
    return TvlContainer::UpdateAction(Action) || (FDataBinding && FDataBinding->UpdateAction(Action));
}
