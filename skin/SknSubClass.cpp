/*
 * Gives controls a skinned look by taking over their window procedure, and holds the property,
 * drawing and creation helpers that skinners share. CreateSkinControl makes a skinner by class
 * name; HookControl then attaches it to its owner, or attachWindow to a window known by its
 * handle, and an attached skinner refuses a second attachment. From then on messages reach
 * WndProc, which asks BeforeMessage, calls the saved procedure and lets AfterMessage draw the skin
 * over the result. Unskin stops the drawing and restores the colour, while the destructor gives
 * the window procedure back.
 */
#include "skin/SknSubClass.h"

#include <QWidget>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"

namespace {

// A null object gives null information, so the readers and the setter below need one test for both
// a missing object and a missing property.
const TPropInfo* propOf(const TObject* Object, const String& Name)
{
    return Object != nullptr ? GetPropInfo(Object, Name) : nullptr;
}

bool textKind(TTypeKind Kind)
{
    return Kind == tkString || Kind == tkLString || Kind == tkWString || Kind == tkUString;
}

}  // namespace

// -1 stands for a missing property or one of another kind, so a caller cannot tell these from a
// property that really holds -1.
int GetIntPropByName(const TComponent* Component, const String& Name)
{
    const TPropInfo* info = propOf(Component, Name);
    if (info == nullptr || info->Kind != tkInteger)
        return -1;
    return int(GetOrdProp(Component, info));
}

// Takes any property with a text form, not only enumerations. A class or method property gives an
// empty string, just as a missing one does.
String GetEnumPropByName(const TComponent* Component, const String& Name)
{
    const TPropInfo* info = propOf(Component, Name);
    if (info == nullptr || info->Kind == tkClass || info->Kind == tkMethod)
        return String();
    return GetPropValue(Component, info);
}

String GetWideStrPropByName(const TObject* Object, const String& Name)
{
    const TPropInfo* info = propOf(Object, Name);
    if (info == nullptr || info->Kind == tkClass || info->Kind == tkMethod)
        return String();
    if (textKind(info->Kind))
        return GetStrProp(Object, info);
    // Values of the other kinds pass through Latin-1, so a character outside that set is not kept.
    return String::fromLatin1(GetPropValue(Object, info).toLatin1());
}

TObject* GetObjectPropByName(const TComponent* Component, const String& Name)
{
    const TPropInfo* info = propOf(Component, Name);
    if (info == nullptr || info->Kind != tkClass)
        return nullptr;
    return GetObjectProp(Component, info);
}

// A missing or read-only property, or one of a kind not listed, is passed over in silence, so the
// same setting can be tried on controls of different classes. For an integer property Value must
// be the text of a number.
void SetPropByName(TComponent* Component, const String& Name, const String& Value)
{
    const TPropInfo* info = propOf(Component, Name);
    if (info == nullptr || info->ReadOnly())
        return;
    switch (info->Kind) {
    case tkInteger: SetOrdProp(Component, info, StrToInt(Value)); break;
    case tkEnumeration: SetEnumProp(Component, info, Value); break;
    // Every text kind: our captions and texts are all Unicode strings.
    case tkString: case tkLString: case tkWString: case tkUString: SetStrProp(Component, info, Value); break;
    default: break;
    }
}

// Works in two passes: DT_CALCRECT measures the text without drawing it, then the measured box is
// centred in R. A text of 40 by 12 in a box of 100 by 20 starts at 30, 4. A text larger than R
// gets a negative offset and so overhangs both sides alike. The canvas keeps the changed brush,
// font style and, when disabled, font colour.
void DrawCentredCaption(TCanvas* Canvas, const TRect& R, const String& Text, TCaptionAlignment Alignment,
                        bool Enabled)
{
    if (Canvas == nullptr)
        return;
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetStyle(TFontStyles());
    TRect measured = R;
    Canvas->TextRect(measured, Text, uint32_t(Alignment) | DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE);
    const int w = measured.Width(), h = measured.Height();
    TRect t{R.Left + (R.Width() - w) / 2, R.Top + (R.Height() - h) / 2, 0, 0};
    t.Right = t.Left + w;
    t.Bottom = t.Top + h;
    if (!Enabled)
        Canvas->Font()->SetColor(clBtnShadow);
    Canvas->TextRect(t, Text, uint32_t(Alignment) | DT_EXPANDTABS | DT_SINGLELINE);
}

// ---- the control skinner base -----------------------------------------------

TSkinControl::TSkinControl(TComponent* AOwner) : TComponent(AOwner) {}

// The procedure goes back first, so that the window no longer calls into this object once it is
// gone; then the form skinner forgets it.
TSkinControl::~TSkinControl()
{
    unhookWindowProc();
    if (FormSkinner != nullptr)
        FormSkinner->RemoveSkinnerFromList(this);
}

bool TSkinControl::ownerGoing() const
{
    // The owner's own parts are gone once its destructor reached ours.
    return Owner() != nullptr && Owner()->ComponentState().Contains(csDestroying);
}

// The old procedure is saved before it is replaced, because CallDefault needs it for the first
// message that arrives. Registering with the form skinner happens here too, so a caller must not
// do it again.
void TSkinControl::hookWindowProc(TControl* Target)
{
    OldWindowProc = Target->WindowProc;
    Target->WindowProc = TWndMethod(this, &TSkinControl::WndProc);
    if (FormSkinner != nullptr)
        FormSkinner->AddSkinner(this);
}

// Attaches to the control behind a window handle instead of the owner. False means nothing was
// changed. Control stays null, which makes the colour steps and the mouse forwarding do nothing;
// RepaintTarget stands in for it when repainting and unhooking.
bool TSkinControl::attachWindow(HWND Window, TSkinData* ASkinData, TSknForm* AFormSkinner, TCanvas* ACanvas)
{
    auto* target = dynamic_cast<TControl*>(FindReceiver(Window));
    if (Hooked || target == nullptr)
        return false;
    FormSkinner = AFormSkinner;
    SkinData = ASkinData;
    Canvas = ACanvas;
    Handle = Window;
    Control = nullptr;
    // Known by its handle only: the window's procedure is reached through it.
    RepaintTarget = target;
    hookWindowProc(target);
    Hooked = true;
    State = 1;
    return true;
}

void TSkinControl::unhookWindowProc()
{
    TControl* target = RepaintTarget != nullptr ? RepaintTarget : Control;
    // An empty OldWindowProc marks a skinner that never hooked or has already unhooked, so a
    // second call does nothing. With the owner being destroyed, its window procedure is no longer
    // touched.
    if (!OldWindowProc || target == nullptr || ownerGoing())
        return;
    // Put back only while ours is the installed one: a hook placed on top later would otherwise be
    // thrown out with it.
    if (target->WindowProc == TWndMethod(this, &TSkinControl::WndProc))
        target->WindowProc = OldWindowProc;
    OldWindowProc = TWndMethod();
}

void TSkinControl::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    attach(AFormSkinner, ASkinData, ASetColor, ACanvas, true);
}

// Does the work of HookControl, with the procedure hook optional. Without the hook the skinner is
// still registered with the form skinner, but no message of the control reaches WndProc by this
// route. An owner that is not a control leaves the skinner unattached.
void TSkinControl::attach(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas,
                          bool HookProcedure)
{
    if (Hooked)
        return;
    auto* control = dynamic_cast<TControl*>(Owner());
    if (control == nullptr)
        return;
    SetColor = ASetColor;
    SkinData = ASkinData;
    FormSkinner = AFormSkinner;
    Canvas = ACanvas;
    Control = control;
    // A control without a window of its own gets no Handle here; PaintWindow, HandlePaint and
    // SendMouseLeave test for that.
    if (auto* win = dynamic_cast<TWinControl*>(control))
        Handle = win->Handle();
    if (HookProcedure)
        hookWindowProc(control);
    else if (FormSkinner != nullptr)
        FormSkinner->AddSkinner(this);
    // Both values must be saved before SetColor, or restoreColor would bring back the skin's own
    // colour.
    if (SetColor) {
        SavedColor = control->Color();
        SavedParentColor = control->ParentColor();
        control->SetColor(ButtonFace());
    }
    if (Flag2)
        Mode = 1;
    control->Invalidate();
    Hooked = true;
    State = 1;
}

// The entry for each message of a hooked control. SKIN_ON_OFF is consumed here and works even
// while the skinner is off, since it is what turns it on again. When off, other messages go
// straight to the old procedure. When on, a false answer from BeforeMessage means the message is
// finished: neither the old procedure nor AfterMessage is called for it.
void TSkinControl::WndProc(TMessage& Message)
{
    if (Message.Msg == SKIN_ON_OFF) {
        // Set before the redraw is asked for, so the paint that follows already takes the right
        // branch: the skin when on, the control's own look when off.
        Enabled = Message.WParam > 0;
        if (Enabled)
            Repaint();
        else if (Control != nullptr || RepaintTarget != nullptr)
            (RepaintTarget != nullptr ? RepaintTarget : Control)->Invalidate();
        return;
    }
    if (!Enabled) {
        CallDefault(Message);
        return;
    }
    if (BeforeMessage(Message)) {
        CallDefault(Message);
        AfterMessage(Message);
    }
}

// Does nothing for a skinner attached without a hook; Message.Result then stays as it was.
void TSkinControl::CallDefault(TMessage& Message)
{
    if (OldWindowProc)
        OldWindowProc(Message);
}

// True tells the caller that the message has been dealt with. A paint goes to HandlePaint, and an
// erase answered with 1 reports the background as done, so it is not cleared before the paint.
bool TSkinControl::paintFilter(TMessage& Message, bool AnswerErase)
{
    if (Message.Msg == WM_PAINT) {
        HandlePaint(Message);
        return true;
    }
    if (Message.Msg == WM_ERASEBKGND && AnswerErase) {
        Message.Result = 1;
        return true;
    }
    return false;
}

bool TSkinControl::BeforeMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCDESTROY:
        // State 6 has to be set before Unskin, which then leaves the colour of the dying window
        // alone. The old procedure is called here because the false answer below keeps WndProc
        // from calling it.
        State = 6;
        CallDefault(Message);
        if (Enabled)
            Unskin();
        return false;
    case SKIN_QUERY_SKINNED:
        Message.Result = 1;
        return false;
    default:
        return true;
    }
}

// Runs after the old procedure, when the control may have drawn its own look for the new focus,
// text or enabled state; the skin is then drawn again over it.
void TSkinControl::AfterMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS: case WM_KILLFOCUS: case WM_ENABLE: case WM_SETTEXT: case CM_ENABLEDCHANGED:
        Repaint();
        break;
    case WM_PAINT:
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        break;
    default: break;
    }
}

// Without a DC it only asks for a repaint. Otherwise the screen rectangle is kept in WindowRect
// and its size alone is passed on: a window from 100, 50 to 180, 74 is painted as 0, 0, 80, 24.
void TSkinControl::PaintWindow(HDC DC)
{
    if (DC == nullptr) {
        Repaint();
        return;
    }
    TRect r;
    if (Handle == nullptr || !GetWindowRect(Handle, r))
        return;
    WindowRect = r;
    try {
        PaintControl(DC, TRect{0, 0, r.Width(), r.Height()});
    } catch (...) {
        // A failed skin paint leaves what the control drew.
    }
}

void TSkinControl::PaintControl(HDC, const TRect&) {}

// A second call does nothing, because Enabled is already false. The window procedure stays hooked
// and merely passes messages on; only the destructor takes it out.
void TSkinControl::Unskin()
{
    if (!Enabled)
        return;
    Enabled = false;
    if (State != 6 && !ownerGoing())
        restoreColor();
}

// Nothing to undo when the skinner never set a colour or knows its window by handle only.
void TSkinControl::restoreColor()
{
    if (!SetColor || Control == nullptr)
        return;
    // A control that followed its parent's colour follows it again (the
    // parent may have worn the skin's colour when it was saved).
    if (SavedParentColor)
        Control->SetParentColor(true);
    else
        Control->SetColor(SavedColor);
}

// SavedColor is left alone, so a later Unskin still returns to the colour from before the first
// skin.
void TSkinControl::SkinChanged()
{
    if (SetColor && Control != nullptr)
        Control->SetColor(ButtonFace());
    Repaint();
}

// RepaintTarget comes first, as a skinner attached by handle has no Control. Nothing is drawn
// while the owner is being destroyed.
void TSkinControl::Repaint()
{
    if (ownerGoing())
        return;
    if (RepaintTarget != nullptr)
        RepaintTarget->Invalidate();
    else if (Control != nullptr)
        Control->Repaint();
}

// Tells the control that the pointer has left, even if it has not; SendMessage returns only after
// the control has handled it.
void TSkinControl::SendMouseLeave()
{
    if (Handle != nullptr)
        SendMessage(Handle, CM_MOUSELEAVE, 0, 0);
}

// The colour attach and SkinChanged give the control; without skin data it is the system's button
// colour.
TColor TSkinControl::ButtonFace() const
{
    return SkinData != nullptr ? SkinData->Colors[scButtonFace].Color : clBtnFace;
}

void TSkinControl::FillSkinColor(HDC DC, const TRect& R) const
{
    FillSolidRect(DC, R, ButtonFace());
}

// Reads Color through the parent's type information, so parents of different classes need no cast.
// Without a parent, or without an integer Color, the Default is returned. The value may be a
// system colour, which FillSolidRect resolves.
TColor TSkinControl::GetParentColor(TColor Default) const
{
    if (Control == nullptr || Control->Parent() == nullptr)
        return Default;
    const TPropInfo* info = GetPropInfo(Control->Parent(), String::fromLatin1("Color"));
    if (info == nullptr || info->Kind != tkInteger)
        return Default;
    return TColor(GetOrdProp(Control->Parent(), info));
}

void TSkinControl::FillParentColor(HDC DC, const TRect& R) const
{
    FillSolidRect(DC, R, GetParentColor(ButtonFace()));
}

// Measures the skinner's Text, then places the box where the caption is drawn. Centred text of 40
// by 14 in a box of 100 by 20 is moved by 30 and by 3 - 1 = 2; widened by 2 and 1 it becomes 28,
// 1, 72, 17. Left and right aligned text stays at the top of R.
void TSkinControl::DrawFocusAroundText(HDC DC, uint32_t Flags, const TRect& R) const
{
    TRect t = R;
    SkinDrawText(DC, Text, t, Flags | DT_CALCRECT | DT_NOCLIP);
    const int w = t.Width(), h = t.Height();
    t = TRect{R.Left, R.Top, R.Left + w, R.Top + h};
    if ((Flags & DT_CENTER) != 0)
        OffsetRect(t, (R.Width() - w) / 2, (R.Height() - h) / 2 - 1);
    else if ((Flags & DT_RIGHT) != 0)
        OffsetRect(t, R.Width() - w, 0);
    InflateRect(t, 2, 1);
    // Keeps the focus frame inside R when the text is wider or higher than the box.
    t.Left = std::max(t.Left, R.Left);
    t.Top = std::max(t.Top, R.Top);
    t.Right = std::min(t.Right, R.Right);
    t.Bottom = std::min(t.Bottom, R.Bottom);
    ::DrawFocusRect(DC, t);
}

// Calls the OnMouseDown handler directly and reports a left press whatever the message was; only
// the shift state and the point come from it.
void TSkinControl::ForwardMouseDown(const TMessage& Message)
{
    if (Control == nullptr || !Control->OnMouseDown)
        return;
    TPoint p = PointFromLParam(Message.LParam);
    // 16-bit message coordinates do not reach that far.
    if (Control->Width() > 32768 || Control->Height() > 32768)
        p = Control->ScreenToClient(Mouse->CursorPos());
    Control->OnMouseDown(Control, mbLeft, KeysToShiftState(Message.WParam), p.X, p.Y);
}

// Unlike PaintWindow, a null DC is ignored here and not turned into a request for a repaint.
void TSkinControl::HandlePaint(TMessage& Message)
{
    auto dc = reinterpret_cast<HDC>(Message.WParam);
    TRect r;
    if (dc == nullptr || Handle == nullptr || !GetWindowRect(Handle, r))
        return;
    WindowRect = r;
    try {
        PaintControl(dc, TRect{0, 0, r.Width(), r.Height()});
    } catch (...) {
        // As PaintWindow: a failed skin paint is not the control's failure.
    }
}

// A window known by handle only has no Control, so GetParentColor falls back to its default and
// the fill is the skin's button face. Result 1 reports the background as erased.
void TSkinControl::EraseBackground(TMessage& Message)
{
    auto dc = reinterpret_cast<HDC>(Message.WParam);
    if (Control != nullptr)
        DrawParentBackground(Control, dc);
    else if (auto* win = dynamic_cast<TWinControl*>(FindReceiver(Handle)))
        FillParentColor(dc, win->ClientRect());
    Message.Result = 1;
}

uint32_t TSkinControl::AddRTLReadingFlag(uint32_t Flags) const
{
    // Right-to-left reading follows the window's layout direction (of the
    // parent's window for a control without one).
    TControl* c = RepaintTarget != nullptr ? RepaintTarget : Control;
    TWinControl* win = dynamic_cast<TWinControl*>(c);
    if (win == nullptr && c != nullptr)
        win = c->Parent();
    // A window not yet created counts as left to right.
    if (win != nullptr && win->HandleAllocated() && win->Widget()->layoutDirection() == Qt::RightToLeft)
        Flags |= DT_RTLREADING;
    return Flags;
}

// ---- making skinners by name -------------------------------------------------

namespace {

// The unnamed second parameter only makes the signature fit the Create pointer of the table; these
// kinds have no variants.
template <class T>
TSkinControl* make(TControl* Owner, int)
{
    return std::make_unique<T>(Owner).release();  // the control owns it
}

TSkinControl* makeObjImage(TControl* Owner, int Variant)
{
    auto skinner = std::make_unique<TSkinObjImage>(Owner);
    skinner->Kind = Variant;
    return skinner.release();
}

TSkinControl* makeComBox(TControl* Owner, int Variant)
{
    auto skinner = std::make_unique<TSkinComBox>(Owner);
    skinner->EditFramed = Variant == 1;
    return skinner.release();
}

// Mode 2: a tab control that is no page control (its children painted too).
TSkinControl* makeTab(TControl* Owner, int Variant)
{
    auto skinner = std::make_unique<TSkinTab>(Owner);
    skinner->Mode = Variant == 2 ? 2 : 0;
    return skinner.release();
}

// Kind 4: the "advpagecontrol" kind, whose tab bitmaps are made.
TSkinControl* makeAdvPage(TControl* Owner, int Variant)
{
    auto skinner = std::make_unique<TSkinAdvPage>(Owner);
    skinner->Kind = Variant;
    return skinner.release();
}

// Mode 1: a single bar, no border.
TSkinControl* makeScrollbar(TControl* Owner, int Variant)
{
    auto skinner = std::make_unique<TSkinScrollbar>(Owner);
    skinner->Mode = Variant == 1 ? 1 : 0;
    return skinner.release();
}

// One row of the table: the exact, case-sensitive name and the function that makes the skinner.
struct TSkinnerClass {
    const char* Name;
    TSkinControl* (*Create)(TControl* Owner, int Variant);
};

// Every skinner kind the form skinner can attach. A kind added here is
// found by the assignment by its class name.
constexpr TSkinnerClass skinnerClasses[] = {
    {"TSkinButton", &make<TSkinButton>},
    {"TSkinBitButton", &make<TSkinBitButton>},
    {"TSkinMenuButton", &make<TSkinMenuButton>},
    {"TSkinSpeedButton", &make<TSkinSpeedButton>},
    {"TSkinCheckBox", &make<TSkinCheckBox>},
    {"TSkinRadioButton", &make<TSkinRadioButton>},
    {"TSkinObjImage", &makeObjImage},
    {"TSkinMP", &make<TSkinMP>},
    {"TSkinStatusBar", &make<TSkinStatusBar>},
    {"TSkinGroupBox", &make<TSkinGroupBox>},
    {"TSkinBox", &make<TSkinBox>},
    {"TSkinBoxH", &make<TSkinBoxH>},
    {"TSkinSizer", &make<TSkinSizer>},
    {"TSkinTrackBar", &make<TSkinTrackBar>},
    {"TSkinUpDown", &make<TSkinUpDown>},
    {"TSkinProgress", &make<TSkinProgress>},
    {"TSkinEdit", &make<TSkinEdit>},
    {"TSkinComBox", &makeComBox},
    {"TSkinDateTime", &make<TSkinDateTime>},
    {"TSkinTab", &makeTab},
    {"TSkinTabBtn", &make<TSkinTabBtn>},
    {"TSkinTabSheet", &make<TSkinTabSheet>},
    {"TSkinTab31", &make<TSkinTab31>},
    {"TSkinAdvPage", &makeAdvPage},
    {"TSkinScrollbar", &makeScrollbar},
    {"TSkinCheckList", &make<TSkinCheckList>},
};

}  // namespace

// The result is null for a null Owner or an unknown name, so callers must test it. The new skinner
// belongs to Owner and is not attached yet: HookControl or attachWindow still has to be called.
TSkinControl* CreateSkinControl(const String& SkinnerClass, TControl* Owner, int Variant)
{
    if (Owner == nullptr)
        return nullptr;
    for (const TSkinnerClass& c : skinnerClasses)
        if (SkinnerClass == QLatin1String(c.Name))
            return c.Create(Owner, Variant);
    return nullptr;
}

// ---- shared routines -----------------------------------------------------------

bool HasSkinImage(const TDataSkinObject* Object)
{
    // The order matters, since each test guards the pointer used by the next.
    return Object != nullptr && Object->Bitmap != nullptr && !Object->Bitmap->Empty();
}

// ColorToRGB turns a system colour into a real one first, so both sorts may be passed. The brush
// lives only for this call.
void FillSolidRect(HDC DC, const TRect& R, TColor Color)
{
    const TDCBrush brush{ColorToRGB(Color), dbsSolid};
    ::FillRect(DC, R, &brush);
}

// Filled at once, so places that later drawing does not cover have a known colour.
std::unique_ptr<TBitmap> CreateWorkBitmap(int W, int H, TColor Colour)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(W, H);
    FillSolidRect(bitmap->Canvas()->Handle(), TRect{0, 0, W, H}, Colour);
    return bitmap;
}

// Format and size are set before drawing. An empty source still passes on both, and a null one
// leaves Destination untouched.
void CopyBitmap(const TBitmap* Source, TBitmap* Destination)
{
    if (Source == nullptr || Destination == nullptr)
        return;
    Destination->SetPixelFormat(Source->PixelFormat());
    Destination->SetSize(Source->Width(), Source->Height());
    if (!Source->Empty())
        Destination->Canvas()->Draw(0, 0, Source);
}

bool IsTopLevelWindow(const TControl* Window)
{
    return Window != nullptr && Window->Parent() == nullptr;
}

// An object without a picture draws nothing, so a caller that needs a fallback should ask
// HasSkinImage first. Tiling is on for any Tile but 0, transparency only for a Trans of exactly 1.
void DrawSkinObject(TSkinControl*, HDC DC, const TRect& R, int FrameCount, int FrameIndex,
                    const TDataSkinObject* Object)
{
    if (Object == nullptr || Object->Bitmap == nullptr || Object->Bitmap->Empty())
        return;
    DrawSkinImage(DC, R, Object->Bitmap.get(), Object->Margins(), false, Object->Tile != 0, Object->Trans == 1,
                  FrameCount, FrameIndex);
}

// This and the two functions below end in the same DrawSkinFrame call; they differ only in taking
// a DC or a canvas.
void DrawSkinFrameMasked(TSkinControl*, HDC DC, const TRect& R, int FrameCount, int FrameIndex, TBitmap* Bitmap)
{
    DrawSkinFrame(DC, R, Bitmap, FrameCount, FrameIndex, true);
}

void DrawSkinFrameTransparentDC(TSkinControl*, HDC DC, const TRect& R, int FrameCount, int FrameIndex,
                                TBitmap* Bitmap)
{
    DrawSkinFrame(DC, R, Bitmap, FrameCount, FrameIndex, true);
}

void DrawSkinFrameTransparentCanvas(TSkinControl*, TCanvas* Canvas, const TRect& R, int FrameCount,
                                    int FrameIndex, TBitmap* Bitmap)
{
    if (Canvas != nullptr)
        DrawSkinFrame(Canvas->Handle(), R, Bitmap, FrameCount, FrameIndex, true);
}

// Measures first, then draws. Unlike DrawCentredCaption it allows several lines, places the text
// one pixel above the middle and adds the reading direction when a skinner is given.
void DrawSkinCaption(TSkinControl* Skinner, TCanvas* Canvas, const TRect& R, uint32_t Alignment, bool Enabled,
                     const String& Text)
{
    if (Canvas == nullptr)
        return;
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetStyle(TFontStyles());
    TRect t{R.Left, R.Top, R.Right, R.Bottom};
    Canvas->TextRect(t, Text, Alignment | DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS);
    const int w = t.Width(), h = t.Height();
    // Text 13 high in a box 21 high starts at 8 / 2 - 1 = 3. Text that is not centred keeps the
    // full width of R, so that the alignment flags can still place it from side to side.
    if ((Alignment & DT_CENTER) != 0)
        t = Bounds(R.Left + (R.Width() - w) / 2, R.Top + (R.Height() - h) / 2 - 1, w, h);
    else
        t = TRect{R.Left, R.Top + (R.Height() - h) / 2 - 1, R.Right, R.Top + (R.Height() - h) / 2 - 1 + h};
    if (!Enabled)
        Canvas->Font()->SetColor(clBtnShadow);
    const uint32_t flags = Alignment | DT_EXPANDTABS;
    Canvas->TextRect(t, Text, Skinner != nullptr ? Skinner->AddRTLReadingFlag(flags) : flags);
}

void DrawImageAndCaption(TSkinControl* Skinner, TCanvas* Canvas, const TRect& R, int Alignment, const String& Text,
                         int ImageIndex, TImageList* Images)
{
    if (Canvas == nullptr)
        return;
    int cx = 0, cy = 0;
    // An image as wide as R or wider is left out: cx stays 0, and the drawing below tests for
    // that.
    if (ImageIndex != -1 && Images != nullptr && Images->Width() < R.Width()) {
        cx = Images->Width();
        cy = Images->Height();
    }
    TRect t = R;
    if (Images != nullptr && ImageIndex != -1)
        t.Right += cx + 2;
    if (Text.isEmpty())
        t.Right = t.Left;
    else
        Canvas->TextRect(t, Text, DT_END_ELLIPSIS | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT | DT_NOCLIP);
    const int tw = t.Width(), th = t.Height();
    // Alignment 0 is left, 1 centred, anything else right. With R 100 wide, an image of 16 and a
    // text of 40, centring gives x = 22, so the text starts at 38; right alignment gives 42.
    int x = Alignment == 0 ? 3 : Alignment == 1 ? (R.Width() - cx - tw) / 2 : R.Width() - cx - tw - 2;
    // Image and text too wide for R would give a small or negative x; they then start at the left
    // edge and lose their right end.
    if (x < 2)
        x = 1;
    if (cx > 0)
        Images->Draw(Canvas, R.Left + x, R.Top + (R.Height() - cy) / 2, ImageIndex);
    if (Text.isEmpty())
        return;
    t = Bounds(t.Left + x + cx, t.Top + (R.Height() - th) / 2, tw, th);
    t.Left = std::max(t.Left, R.Left);
    t.Right = std::min(t.Right, R.Right);
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetStyle(TFontStyles());
    // The enabled state comes from the skinner here, not from a parameter; without a skinner the
    // text is drawn as enabled.
    if (Skinner != nullptr && !Skinner->WindowEnabled)
        Canvas->Font()->SetColor(clBtnShadow);
    const uint32_t flags = DT_END_ELLIPSIS | DT_EXPANDTABS | DT_WORDBREAK;
    Canvas->TextRect(t, Text, Skinner != nullptr ? Skinner->AddRTLReadingFlag(flags) : flags);
}

// The result is never null: a missing or empty glyph gives a bitmap without a size.
std::unique_ptr<TBitmap> CreateDisabledGlyph(const TBitmap* Glyph)
{
    auto result = std::make_unique<TBitmap>();
    result->SetPixelFormat(pf24bit);
    if (Glyph == nullptr || Glyph->Empty())
        return result;
    const int w = Glyph->Width(), h = Glyph->Height();
    result->SetSize(w, h);
    result->Canvas()->Brush()->SetColor(clBtnFace);
    result->Canvas()->FillRect(TRect{0, 0, w, h});
    // The monochrome copy: white (and the see-through colour at the
    // bottom-left) is background; everything else is ink, embossed with
    // the highlight one pixel down and right, then the shadow on top.
    const TColor key = Glyph->Pixels(0, h - 1);
    auto ink = [&](int x, int y) {
        const TColor c = Glyph->Pixels(x, y);
        return c != clWhite && c != key;
    };
    const TColor highlight = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
    // Ink in the last row or column casts no highlight, as the pixel would lie outside the bitmap.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink(x, y) && x + 1 < w && y + 1 < h)
                result->SetPixels(x + 1, y + 1, highlight);
    // A pass of its own, after all highlights. With ink at 2, 2 and 3, 3 the first pass lights 3,
    // 3 and 4, 4; this one then shades 2, 2 and 3, 3, so only 4, 4 stays light. In a single pass
    // some highlights would cover shadows already drawn.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink(x, y))
                result->SetPixels(x, y, shadow);
    return result;
}
