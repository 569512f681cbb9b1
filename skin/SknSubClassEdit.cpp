// Edit, combo box and date-time skinners: text-entry controls keep their
// own client area; the skin replaces their borders and drop-down buttons.
#include <algorithm>
#include <utility>

#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SysMetrics.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

namespace {

TColor shadowOf(const TSkinData* Data)
{
    // Without a skin the system's shadow colour stands in, so a border can still be drawn.
    return Data != nullptr ? Data->Colors[scButtonShadow].Color : clBtnShadow;
}

// A control published with BorderStyle bsNone has no border (its client
// area is its whole window); one without the property has one.
bool hasBorder(const TControl* Control)
{
    return GetEnumPropByName(Control, String::fromLatin1("BorderStyle")).toLower() != QLatin1String("bsnone");
}

// A mirrored strip holds its frames in reverse order: frame k of the
// original is frame Count - k + 1 of the mirror.
int mirroredFrame(int Count, int Frame)
{
    // In a strip of 4, frame 1 becomes 4 and frame 3 becomes 2. A frame outside the strip is
    // clamped first, so 9 counts as 4 and gives 1.
    const int count = std::max(1, Count);
    return count - std::clamp(Frame, 1, count) + 1;
}

// Draws a ring one pixel wide just inside R. ColorToRGB is needed because system colours such as
// clBtnShadow are not RGB values themselves.
void frame(HDC DC, const TRect& R, TColor Colour)
{
    const TDCBrush brush{ColorToRGB(Colour), dbsSolid};
    FrameRect(DC, R, brush);
}

}  // namespace

// The outer ring takes the skin's shadow colour and the given number of white rings follow inward.
// With Rings at 2 the border is three pixels deep. A control with bsNone gets nothing, as the
// rings would fall on its client area.
void DrawFlatBorder(TSkinControl* Skinner, HDC DC, const TRect& R, int Rings)
{
    if (Skinner == nullptr || DC == nullptr || !hasBorder(Skinner->Control))
        return;
    TRect r = R;
    frame(DC, r, shadowOf(Skinner->SkinData));
    for (int i = 0; i < Rings; ++i) {
        InflateRect(r, -1, -1);
        frame(DC, r, clWhite);
    }
}

// ---- TSkinEdit -------------------------------------------------------------------

TSkinEdit::TSkinEdit(TComponent* AOwner) : TSkinControl(AOwner) {}

// Looks through the direct children for a spin button and gives the first match a skinner of its
// own. Once UpDown is set, further calls do nothing.
void TSkinEdit::FindSpinButton()
{
    auto* win = dynamic_cast<TWinControl*>(Control);
    if (win == nullptr || UpDown != nullptr)
        return;
    for (int i = 0; i < win->ControlCount(); ++i) {
        TControl* child = win->Controls(i);
        const String name = child->ClassName().toLower();
        // The match is on part of the class name in lower case, so derived or renamed spin classes
        // are found as well.
        if (!name.contains(QLatin1String("spin")) && !name.contains(QLatin1String("updown")))
            continue;
        // The unique_ptr frees the skinner if hooking throws. After release it is left to the
        // child control, its owner.
        auto skinner = std::make_unique<TSkinUpDown>(child);
        skinner->Embedded = true;
        skinner->HookControl(FormSkinner, SkinData, false, Canvas);
        UpDown = skinner.release();  // the child owns it
        return;
    }
}

void TSkinEdit::PaintControl(HDC DC, const TRect& R)
{
    // The search is repeated on each paint until it succeeds, so a spin button added after hooking
    // is still picked up.
    if (SkinData != nullptr && SkinData->SkinControls().Contains(xcSpin) && UpDown == nullptr)
        FindSpinButton();
    DrawFlatBorder(this, DC, R, 2);
}

void TSkinEdit::AfterMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PRINTCLIENT: {
        TRect r;
        // Only the size of the window rectangle is used. The border is drawn from 0, 0, because
        // the rectangle itself is in screen coordinates.
        if (Handle == nullptr || !GetWindowRect(Handle, r))
            return;
        auto* dc = reinterpret_cast<HDC>(Message.WParam);
        if (dc == nullptr) {  // no DC given: the window's own paint draws the border
            Repaint();
            return;
        }
        try {
            PaintBorder(dc, TRect{0, 0, r.Width(), r.Height()});
        } catch (...) {
            // A border that cannot be drawn leaves the print as it is.
        }
        return;
    }
    case SKIN_FORM_4A:
        if (Message.LParam == 16802) {
            // The control's original procedure gets a WM_PAINT with the DC from WParam and so
            // paints its own look into it. Without a DC or an old procedure only the reply below
            // is given.
            if (Message.WParam != 0 && OldWindowProc) {
                TMessage paint{WM_PAINT, Message.WParam, 0, 0};
                OldWindowProc(paint);
            }
            // The result repeats the request's number, which tells the sender that this skinner
            // has answered.
            Message.Result = 16802;
            return;
        }
        break;
    default: break;
    }
    TSkinControl::AfterMessage(Message);
}

// The border for a printed copy: a white ring one pixel in and the shadow ring outside it, so one
// white ring fewer than PaintControl draws.
void TSkinEdit::PaintBorder(HDC DC, const TRect& R)
{
    if (!hasBorder(Control))
        return;
    try {
        TRect inner = R;
        InflateRect(inner, -1, -1);
        frame(DC, inner, clWhite);
        frame(DC, R, shadowOf(SkinData));
    } catch (...) {
        // A border that cannot be drawn leaves the control's own.
    }
}

// ---- TSkinComBox -----------------------------------------------------------------

TSkinComBox::TSkinComBox(TComponent* AOwner) : TSkinControl(AOwner) {}

// The scroll-bar skinners belong to the lists, so they would not be freed along with this object.
// Lists that went first have already cleared the pointers through Notification.
TSkinComBox::~TSkinComBox() { releaseListSkinners(); }

// The style decides which list is skinned. A simple combo shows its list inside the box and gets
// ListScrollBar; the other styles have a drop-down list and go through FindDropList.
void TSkinComBox::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    if (Hooked)
        return;
    TSkinControl::HookControl(AFormSkinner, ASkinData, ASetColor, ACanvas);
    auto* combo = dynamic_cast<TComboBox*>(Control);
    if (combo == nullptr)
        return;
    if (combo->Style() != csSimple) {
        FindDropList();
        return;
    }
    COMBOBOXINFO info;
    if (!GetComboBoxInfo(combo->Handle(), info))
        return;
    ListWindow = info.hwndList;
    // Only a list inside the box (not a window of its own) has bars to cover.
    auto* list = dynamic_cast<TControl*>(FindReceiver(ListWindow));
    if (list != nullptr && list->Parent() != nullptr && !IsTopLevelWindow(list)) {
        ListScrollBar = std::make_unique<TSkinScrollbarH>(list).release();  // the list owns it
        // Asks to be told when the skinner is destroyed, so that Notification can clear the
        // pointer before it goes stale.
        ListScrollBar->FreeNotification(this);
        ListScrollBar->HookWindow(ListWindow, SkinData, FormSkinner, Canvas);
    }
}

// Does nothing once a skinner is in place, so calling it again cannot attach a second one to the
// same list.
void TSkinComBox::FindDropList()
{
    auto* combo = dynamic_cast<TComboBox*>(Control);
    COMBOBOXINFO info;
    if (combo == nullptr || DropListScrollBar != nullptr || !GetComboBoxInfo(combo->Handle(), info))
        return;
    auto* list = dynamic_cast<TControl*>(FindReceiver(info.hwndList));
    // A list window with no component behind it has nobody to own the skinner, so it stays
    // unskinned.
    if (list == nullptr)
        return;
    DropListScrollBar = std::make_unique<TComboxScrollBar>(list).release();  // the list owns it
    DropListScrollBar->FreeNotification(this);
    DropListScrollBar->HookWindow(info.hwndList, SkinData, FormSkinner, Canvas);
}

// The lists can free their skinners at any time. Clearing the pointers here keeps
// releaseListSkinners from deleting them a second time.
void TSkinComBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TSkinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == DropListScrollBar)
        DropListScrollBar = nullptr;
    if (AComponent == ListScrollBar)
        ListScrollBar = nullptr;
}

void TSkinComBox::releaseListSkinners()
{
    // Each is switched off and freed; its list lives on.
    if (TComboxScrollBar* drop = std::exchange(DropListScrollBar, nullptr)) {
        // The notification is withdrawn first, so the deletion below does not call back into this
        // object. The member is already null by then, which also makes a repeated release
        // harmless.
        drop->RemoveFreeNotification(this);
        drop->Unskin();
        // Takes ownership just to delete the skinner at the end of the block, after Unskin has
        // run.
        const std::unique_ptr<TComboxScrollBar> doomed(drop);
    }
    if (TSkinScrollbarH* list = std::exchange(ListScrollBar, nullptr)) {
        list->RemoveFreeNotification(this);
        list->Unskin();
        const std::unique_ptr<TSkinScrollbarH> doomed(list);
    }
}

void TSkinComBox::Unskin()
{
    if (!Enabled)
        return;
    TSkinControl::Unskin();
    // While ownerGoing answers true the list skinners are left alone here. Whatever still exists
    // later is released by the destructor.
    if (!ownerGoing())
        releaseListSkinners();
}

bool TSkinComBox::leftButton() const
{
    // The button sits left in a right-to-left box.
    return AddRTLReadingFlag(0) != 0;
}

void TSkinComBox::AfterMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS: case WM_KILLFOCUS:
        // No repaint is asked for here; CurrentFrame and PaintFlat read the focus from the control
        // whenever they draw.
        return;
    case WM_MOUSEMOVE: {
        const TPoint p = PointFromLParam(Message.LParam);
        const bool enabled = Control != nullptr && Control->Enabled();
        // Repaints only when the pointer crosses the edge of ButtonRect, not on every move. That
        // rectangle is the one the last paint stored. A disabled control loses its hot look on the
        // next move.
        if (MouseState.Contains(msHot) && (!PtInRect(ButtonRect, p) || !enabled)) {
            MouseState.Exclude(msHot);
            Repaint();
        } else if (!MouseState.Contains(msHot) && PtInRect(ButtonRect, p) && enabled) {
            MouseState.Include(msHot);
            Repaint();
        }
        return;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        // A press anywhere in the box counts, not only one on the button.
        MouseState.Include(msPressed);
        Repaint();
        return;
    case WM_LBUTTONUP:
        MouseState.Exclude(msPressed);
        Repaint();
        return;
    case CM_MOUSELEAVE:
        // The pointer can leave without a last WM_MOUSEMOVE outside the button, so the hot look is
        // also dropped here.
        if (MouseState.Contains(msHot)) {
            MouseState.Exclude(msHot);
            Repaint();
        }
        return;
    case CN_COMMAND:
        // The high word of WParam carries the notification code. Opening the list only records the
        // fact, while closing it also repaints.
        if (HiWord(Message.WParam) == CBN_DROPDOWN)
            DroppedDown = true;
        else if (HiWord(Message.WParam) == CBN_CLOSEUP) {
            DroppedDown = false;
            // The press that opened the list ends in the list.
            MouseState.Exclude(msPressed);
            Repaint();
        }
        return;
    default:
        TSkinControl::AfterMessage(Message);
    }
}

// Frames by precedence: disabled 3, pressed 2, focused or hot 4, otherwise 1. A disabled box
// therefore never looks pressed. Focused and WindowEnabled are refreshed on the way.
int TSkinComBox::CurrentFrame()
{
    auto* win = dynamic_cast<TWinControl*>(Control);
    Focused = win != nullptr && win->Focused();
    WindowEnabled = Control != nullptr && Control->Enabled();
    if (!WindowEnabled)
        return 3;
    if (MouseState.Contains(msPressed))
        return 2;
    return Focused || MouseState.Contains(msHot) ? 4 : 1;
}

// ComboButton's Style picks the look: 1 goes to PaintFlat, 2 draws box and button as one image,
// and the rest get a sunken edge with a separate button. EditFramed replaces the last two with a
// flat border and an arrow. Without a button image nothing is drawn.
void TSkinComBox::PaintControl(HDC DC, const TRect& R)
{
    const TDataSkinBorder* button = SkinData != nullptr ? SkinData->ComboButton.get() : nullptr;
    auto* combo = dynamic_cast<TComboBox*>(Control);
    if (!HasSkinImage(button) || combo == nullptr)
        return;
    if (combo->Style() == csSimple)
        return;  // no button to show
    // Starts from the control's own idea of its button. PaintFlat and the separate-button path
    // overwrite it with the place they really draw, because the hot tracking in AfterMessage tests
    // against it.
    ButtonRect = combo->ButtonRect();
    if (button->Style == 1) {
        PaintFlat(DC, R);
        return;
    }
    const int frameIndex = CurrentFrame();
    const int b = GetSystemMetrics(SM_CXHSCROLL);
    const bool left = leftButton();
    if (EditFramed) {
        DrawFlatBorder(this, DC, R, 1);
        if (HasSkinImage(SkinData->ComboxArrow.get())) {
            FillSkinColor(DC, ButtonRect);
            DrawSkinFrame(DC, ButtonRect, SkinData->ComboxArrow->Bitmap.get(), SkinData->ComboxArrow->Frame, frameIndex,
                          true);
        }
        return;
    }
    if (button->Style == 2) {
        // The edge image is the box mirrored for a button on the left.
        const bool mirrored = left && HasSkinImage(SkinData->SunkEdge.get());
        // The mirrored image also holds its frames in reverse, so image and frame number must be
        // switched together: with 4 frames, pressed 2 becomes 3.
        const TDataSkinObject* o = mirrored ? SkinData->SunkEdge.get() : button;
        DrawSkinImage(DC, R, o->Bitmap.get(), o->Margins(), false, false, true, o->Frame,
                      mirrored ? mirroredFrame(o->Frame, frameIndex) : frameIndex);
        return;
    }
    // Style 0: the sunken edge round the text, the button beside it.
    const int saved = SaveDC(DC);
    // Keeps the edge image off the text area. With b at 17 and a box 120 wide, x from 2 up to 99
    // is left untouched, and the edge shows only around it and under the button.
    if (left)
        ExcludeClipRect(DC, b + 4, 2, R.Right - 2, R.Bottom - 2);
    else
        ExcludeClipRect(DC, 2, 2, R.Right - b - 4, R.Bottom - 2);
    if (SkinData->SunkEdge != nullptr)
        DrawSkinObject(this, DC, R, SkinData->SunkEdge->Frame, frameIndex, SkinData->SunkEdge.get());
    // Lifts the exclusion, so that button and arrow are drawn with the caller's clipping.
    RestoreDC(DC, saved);
    const TRect place = left ? TRect{0, 0, b + 2, R.Bottom} : TRect{R.Right - b - 2, 0, R.Right, R.Bottom};
    // Bitmap2 serves the left-hand button. Its frames are counted from the other end, hence
    // mirroredFrame.
    if (left)
        DrawSkinFrameMasked(this, DC, place, button->Frame, mirroredFrame(button->Frame, frameIndex),
                            button->Bitmap2.get());
    else
        DrawSkinFrameMasked(this, DC, place, button->Frame, frameIndex, button->Bitmap.get());
    ButtonRect = place;
    if (HasSkinImage(SkinData->ExtraImages.get())) {
        // The arrow is centred in the button less two pixels at its outer side, where the box's
        // edge runs.
        const TRect arrow = left ? TRect{2, place.Top, place.Right, place.Bottom}
                                 : TRect{place.Left, place.Top, R.Right - 2, place.Bottom};
        DrawSkinFrameCentred(DC, arrow, SkinData->ExtraImages->Bitmap.get(), SkinData->ExtraImages->Frame, frameIndex,
                             true);
    }
}

// Draws from outside in: a shadow ring, a ring in the control's own colour, and the button image
// inside both. It relies on PaintControl having checked that the button image exists.
void TSkinComBox::PaintFlat(HDC DC, const TRect& R)
{
    const TDataSkinBorder* button = SkinData->ComboButton.get();
    WindowEnabled = Control != nullptr && Control->Enabled();
    auto* win = dynamic_cast<TWinControl*>(Control);
    Focused = win != nullptr && win->Focused();
    // Pressed, focused and hot are asked before disabled here, so the order differs from
    // CurrentFrame.
    const int frameIndex = MouseState.Contains(msPressed)                     ? 2
                           : Focused || MouseState.Contains(msHot) ? 4
                           : WindowEnabled                                    ? 1
                                                                              : 3;
    const TColor field = Control != nullptr ? Control->Color() : clWindow;
    TRect inner = R;
    InflateRect(inner, -1, -1);
    frame(DC, inner, field);
    const int strip = GetSystemMetrics(SM_CYVTHUMB);
    const bool left = leftButton();
    InflateRect(inner, -1, -1);
    const TRect stripRect = left ? TRect{inner.Left, inner.Top, inner.Left + strip, inner.Bottom}
                                 : TRect{inner.Right - strip, inner.Top, inner.Right, inner.Bottom};
    // Clears the band at the button's end first, since the image may be narrower or shorter than
    // the band.
    FillSolidRect(DC, stripRect, field);
    const int fw = button->Bitmap->Width() / std::max(1, button->Frame);
    int h = inner.Height();
    // An image shorter than the band is wide keeps its own height and sits at the top; a taller
    // one is fitted to the inner height. With a band of 17 and an inner height of 18, an image 15
    // high gives 15 and one 20 high gives 18.
    if (button->Bitmap->Height() < strip)
        h = std::min(h, button->Bitmap->Height());
    const TRect place = left ? TRect{inner.Left, inner.Top, inner.Left + fw, inner.Top + h}
                             : TRect{inner.Right - fw, inner.Top, inner.Right, inner.Top + h};
    frame(DC, R, shadowOf(SkinData));
    ButtonRect = place;
    DrawSkinFrameTransparentDC(this, DC, place, button->Frame, frameIndex, button->Bitmap.get());
}

// ---- TArrowButton / TSkinDateTime -------------------------------------------------

TArrowButton::TArrowButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    ButtonWidth = GetSystemMetrics(SM_CXHSCROLL);
}

TArrowButton::~TArrowButton() = default;

// The picker becomes the arrow's parent, while its owner stays the skinner. In a picker 120 wide
// with a button of 17 the arrow starts at 99, which leaves 4 pixels at the right; in right-to-left
// reading it starts at 2.
void TArrowButton::Attach(TSkinDateTime* ASkinner, TWinControl* APicker)
{
    Skinner = ASkinner;
    Picker = APicker;
    SetParent(APicker);
    const bool left = ASkinner != nullptr && ASkinner->AddRTLReadingFlag(0) != 0;
    SetBounds(left ? 2 : APicker->Width() - ButtonWidth - 4, 0, ButtonWidth, APicker->Height() - 4);
}

// Moves the arrow sideways only; top, width and height stay as Attach set them.
void TArrowButton::Reposition(const TRect& R)
{
    const bool left = Skinner != nullptr && Skinner->AddRTLReadingFlag(0) != 0;
    SetLeft(left ? 2 : R.Right - ButtonWidth - 4);
}

void TArrowButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER: case CM_MOUSELEAVE:
        // A disabled picker leaves Hot as it was. Either way the message still goes on to the base
        // class.
        if (Picker != nullptr && Picker->Enabled()) {
            Hot = Message.Msg == CM_MOUSEENTER;
            Invalidate();
        }
        break;
    case WM_LBUTTONDOWN:
        TCustomControl::Dispatch(Message);
        // The picker opens its calendar as for a press on its own button.
        // The pointer reaches that button first, as a real one would: a
        // picker that follows the pointer over its parts (our editors)
        // takes a press only on a part it saw the pointer enter.
        if (Picker != nullptr) {
            const TPoint p = PointFromLParam(Message.LParam);
            // The press is in the arrow's coordinates and the picker expects its own, so the
            // arrow's position is added: a press at 5, 6 with Left at 99 and Top at 0 becomes 104,
            // 6.
            const LPARAM at = MakeLParam(uint16_t(p.X + Left()), uint16_t(p.Y + Top()));
            // Posted, not sent: the picker handles these in this order after the current press has
            // been dealt with.
            PostMessage(Picker->Handle(), WM_MOUSEMOVE, 0, at);
            PostMessage(Picker->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessage(Picker->Handle(), WM_LBUTTONUP, 0, at);
        }
        Invalidate();
        return;
    case WM_LBUTTONUP:
        TCustomControl::Dispatch(Message);
        // The press landed on the arrow, so the focus is passed to the picker, provided it can
        // take it.
        if (Picker != nullptr && Picker->CanFocus())
            Picker->SetFocus();
        return;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

void TArrowButton::Paint()
{
    const int h = Picker != nullptr ? Picker->Height() - 4 : Height();
    const TRect r{0, 0, Width(), h};
    TSkinData* data = Skinner != nullptr ? Skinner->SkinData : nullptr;
    // The background is filled in any case, so without a skin or an arrow image a plain rectangle
    // remains.
    FillSolidRect(Canvas()->Handle(), r, Skinner != nullptr ? Skinner->ButtonFace() : clBtnFace);
    if (data == nullptr || !HasSkinImage(data->ComboxArrow.get()))
        return;
    const TDataSkinObject* arrow = data->ComboxArrow.get();
    // Only two looks are used: frame 4 under the pointer and frame 1 otherwise.
    DrawSkinFrame(Canvas()->Handle(), r, arrow->Bitmap.get(), arrow->Frame, Hot ? 4 : 1, false);
}

TSkinDateTime::TSkinDateTime(TComponent* AOwner) : TSkinControl(AOwner) {}

TSkinDateTime::~TSkinDateTime() = default;  // the arrow is one of our components

void TSkinDateTime::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    if (Hooked)
        return;
    TSkinControl::HookControl(AFormSkinner, ASkinData, ASetColor, ACanvas);
    auto* picker = dynamic_cast<TWinControl*>(Control);
    // A control without a window cannot be the arrow's parent, so it gets the base skinning alone.
    if (picker == nullptr)
        return;
    Arrow = std::make_unique<TArrowButton>(this).release();  // we own it
    Arrow->Attach(this, picker);
}

void TSkinDateTime::Unskin()
{
    TSkinControl::Unskin();
    // In state 6 the arrow is left to its owner, this skinner, which frees it with its other
    // components.
    if (State != 6 && Arrow != nullptr) {
        const std::unique_ptr<TArrowButton> doomed(Arrow);
        // Cleared before the arrow is deleted at the end of the block, so a message that arrives
        // meanwhile finds no arrow to move.
        Arrow = nullptr;
    }
}

void TSkinDateTime::AfterMessage(TMessage& Message)
{
    // Keeps the arrow at the picker's edge when the width changes. The message ends here and is
    // not passed to the base class.
    if (Message.Msg == WM_SIZE && Arrow != nullptr) {
        if (Control != nullptr)
            Arrow->Reposition(TRect{0, 0, Control->Width(), Control->Height()});
        Arrow->Invalidate();
        return;
    }
    TSkinControl::AfterMessage(Message);
}

void TSkinDateTime::PaintControl(HDC DC, const TRect& R)
{
    // Placed again on each paint, so the arrow also follows a change of reading direction that
    // came without a WM_SIZE.
    if (Arrow != nullptr)
        Arrow->Reposition(R);
    DrawFlatBorder(this, DC, R, 1);
}
