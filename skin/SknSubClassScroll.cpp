// SknSubClassScroll.cpp - the scroll-bar skinners: each bar of a control
// painted from the skin by a TWScrollbar that takes the bar's procedure,
// the border rings and the corner of TSkinScrollbar, and TSkinScrollbarH
// for windows known only by their handle.
#include <algorithm>
#include <cstdlib>

#include "platform/controls/ScrollBars.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/TypInfo.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

namespace {

// Frames of the Scrollbar strip.
constexpr int scrollFrames = 23;
// Frames count from 1. Each arrow has a block of four, for example 9 to 12 for up, of which Paint
// uses the first as normal, +1 as pressed and +3 as hot. The grips have blocks of three: normal,
// +1 pressed, +2 hot.
constexpr int frameLeft = 1, frameRight = 5, frameUp = 9, frameDown = 13, frameGripH = 17, frameGripV = 20;

// The engine's "paint your frame into this DC" message (WParam the DC, 0:
// none; LParam 16802), the one the form skinner answers too: a scroll-bar
// skinner draws its border rings and answers 16802, border or not.
constexpr UINT SKIN_BORDER_QUERY = SKIN_FORM_4B;
constexpr LPARAM SKIN_BORDER_ANSWER = 16802;

// Null for a window that has no control object behind it; the callers rely on that to tell the two
// kinds apart.
TControl* controlOf(HWND Wnd) { return dynamic_cast<TControl*>(FindReceiver(Wnd)); }

// Answers the property only if it is an integer and can be written, so that callers can read and
// set it without further checks. A null control gives null.
const TPropInfo* fixedColorProp(const TControl* Control)
{
    const TPropInfo* info = Control != nullptr ? GetPropInfo(Control, String::fromLatin1("FixedColor")) : nullptr;
    return info != nullptr && info->Kind == tkInteger && !info->ReadOnly() ? info : nullptr;
}

// The bar's thickness: the skin's bar may be a little thinner or thicker
// than the system's; a very different one would not fit the arrows.
int barThickness(const TDataSkinObject* Strip, int ArrowSize)
{
    // With arrows of 17, an image height from 15 to 19 is used as it is, while 20 or 14 falls back
    // to 17.
    const int imageHeight = Strip->Bitmap->Height();
    return std::abs(imageHeight - ArrowSize) > 2 ? ArrowSize : imageHeight;
}

// One bar's parts in its own coordinates, and the frames they show.
struct TBarParts {
    // Both bar classes fill this struct from their own state, so drawBarParts needs to know
    // nothing of hooks, dragging or windows.
    bool Vertical = true;
    bool Enabled = true;
    int Thickness = 0;
    int Length = 0;       // along the axis
    int ArrowSize = 0;    // the track is cut by this at each end
    int ArrowLength = 0;  // the arrows drawn (halves of a short bar)
    // Equal values mean there is no thumb, and then neither the thumb nor the grip is drawn.
    int ThumbStart = 0, ThumbEnd = 0;
    int Limit = 0;        // a thumb or grip must end before this to be drawn
    // These are frame numbers counted from 1, already chosen for the normal, hot or pressed look.
    // The arrows and the grip take theirs from the Scrollbar strip, the thumb from its own image.
    int FirstArrowFrame = 0, SecondArrowFrame = 0, ThumbFrame = 1, GripFrame = 0;
};

// Draws the track, the arrows and (enabled) the thumb with its grip from
// the skin onto Work, which is at least Thickness across and Length long.
void drawBarParts(TSkinControl* Skinner, TBitmap* Work, const TBarParts& P)
{
    // Callers must have checked that the skin has a Scrollbar image, because the strip is used
    // here without a test. The drawing order matters: the arrows, the thumb and the grip each go
    // over what is already there.
    TSkinData* data = Skinner->SkinData;
    TDataSkinObject* strip = data->Scrollbar.get();
    const HDC w = Work->Canvas()->Handle();
    const bool vertical = P.Vertical;
    const TRect r = vertical ? TRect{0, 0, P.Thickness, P.Length} : TRect{0, 0, P.Length, P.Thickness};
    const TDataSkinObject* track = vertical ? data->VertScroll.get() : data->HorzScroll.get();
    if (HasSkinImage(track)) {
        TRect t = r;
        (vertical ? t.Top : t.Left) += P.ArrowSize;
        (vertical ? t.Bottom : t.Right) -= P.ArrowSize;
        // The track image has four frames; 1 is used for an enabled bar and 3 for a disabled one.
        DrawSkinImage(w, t, track->Bitmap.get(), track->Margins(), false, track->Tile != 0, track->Trans == 1, 4,
                      P.Enabled ? 1 : 3);
    }
    // The first arrow sits at the start of the axis and the second ends at Length; across the axis
    // both take the full thickness.
    TRect first = r, second = r;
    (vertical ? first.Bottom : first.Right) = P.ArrowLength;
    (vertical ? second.Top : second.Left) = P.Length - P.ArrowLength;
    TCanvas* canvas = Work->Canvas();
    DrawSkinFrameTransparentCanvas(Skinner, canvas, first, scrollFrames, P.FirstArrowFrame, strip->Bitmap.get());
    DrawSkinFrameTransparentCanvas(Skinner, canvas, second, scrollFrames, P.SecondArrowFrame, strip->Bitmap.get());
    // A disabled bar shows only its track and arrows.
    if (!P.Enabled || P.ThumbEnd <= P.ThumbStart)
        return;
    const TDataSkinObject* thumb = vertical ? data->VertScrollThumb.get() : data->HorzScrollThumb.get();
    const TRect t = vertical ? TRect{0, P.ThumbStart, P.Thickness, P.ThumbEnd}
                             : TRect{P.ThumbStart, 0, P.ThumbEnd, P.Thickness};
    // A thumb that reaches Limit is left out altogether, not cut off.
    if (HasSkinImage(thumb) && P.ThumbStart < P.Limit && P.ThumbEnd < P.Limit)
        DrawSkinImage(w, t, thumb->Bitmap.get(), thumb->Margins(), false, false, thumb->Trans == 1,
                      std::max(1, thumb->Frame), P.ThumbFrame);
    // The grip only where the thumb has room for it.
    const int g = strip->Bitmap->Height();
    // The strip's height serves as the grip's length. With a strip 17 high, a thumb of 16 still
    // gets its grip (17 < 18), but one of 15 does not.
    if (g < P.ThumbEnd - P.ThumbStart + 2) {
        // Centres the grip: on a thumb from 17 to 57 with g = 17 it starts at 17 + 23 / 2 = 28 and
        // ends at 45.
        const int start = P.ThumbStart + (P.ThumbEnd - P.ThumbStart - g) / 2;
        const TRect grip = vertical ? TRect{0, start, P.Thickness, start + g} : TRect{start, 0, start + g, P.Thickness};
        if (start < P.Limit && start + g < P.Limit)
            DrawSkinFrameTransparentCanvas(Skinner, canvas, grip, scrollFrames, P.GripFrame, strip->Bitmap.get());
    }
}

}  // namespace

// ---- TWScrollbar ------------------------------------------------------------------

TWScrollbar::TWScrollbar() : ArrowSize(GetSystemMetrics(SM_CXHSCROLL)) {}

// The bar may outlive this object, so its procedure has to be given back before the object goes.
TWScrollbar::~TWScrollbar() { Release(); }

// Puts Procedure in place of the bar's own and keeps the old one for CallOld. It can be called
// again and again: for the bar already held it changes nothing. A null Target answers false and
// leaves an earlier hook as it was.
bool TScrollBarHook::Take(TControlScrollBar* Target, const TWndMethod& Procedure)
{
    if (Target == nullptr)
        return false;
    if (Target->ReceiverHandle() == FBar)
        return true;
    // The control made a new window with new bars: the old ones are gone.
    Give(Procedure);
    // Must be read before the next line replaces it. Taking the same bar twice would save our own
    // procedure here and make CallOld call itself, which the handle test above prevents.
    FOldWindowProc = Target->WindowProc;
    Target->WindowProc = Procedure;
    FBar = Target->ReceiverHandle();
    Target->Invalidate();
    return true;
}

// Puts the old procedure back only while ours is still the one in place; if someone else has
// replaced it since, theirs stays. The handle and the saved procedure are forgotten in either
// case.
void TScrollBarHook::Give(const TWndMethod& Procedure)
{
    if (TControlScrollBar* b = Bar(); b != nullptr && b->WindowProc == Procedure) {
        b->WindowProc = FOldWindowProc;
        b->Invalidate();
    }
    FBar = nullptr;
    FOldWindowProc = TWndMethod();
}

TControlScrollBar* TScrollBarHook::Bar() const
{
    // Looked up by handle each time instead of keeping a pointer, so a bar destroyed in the
    // meantime comes back as null.
    return dynamic_cast<TControlScrollBar*>(FindReceiver(FBar));
}

// Kind 1 is the vertical bar, any other value the horizontal one. Repeated calls are cheap because
// Take recognises the bar it already holds.
void TWScrollbar::hook()
{
    FHook.Take(FindControlScrollBar(TargetWindow, Kind == 1 ? SB_VERT : SB_HORZ), TWndMethod(this, &TWScrollbar::WndProc));
}

void TWScrollbar::Release()
{
    FHook.Give(TWndMethod(this, &TWScrollbar::WndProc));
    // With BarVisible off, WndProc passes on whatever still arrives.
    BarVisible = false;
}

void TWScrollbar::AttachToControl(TSkinControl* ASkinner, TWinControl* AControl, int AKind)
{
    Skinner = ASkinner;
    TargetControl = AControl;
    Kind = AKind;
    // Comes last because it already uses Kind to choose the bar, and the repaint it asks for uses
    // Skinner.
    UpdatePosition(AControl->Handle());
}

void TWScrollbar::AttachToWindow(TSkinControl* ASkinner, HWND Window, int AKind)
{
    Skinner = ASkinner;
    // No control object is known for a bare window; everything else works through the window
    // handle.
    TargetControl = nullptr;
    Kind = AKind;
    UpdatePosition(Window);
}

// Brings the object in line with the window's bar as it is now: its rectangle, length, hook and
// visibility. It has to run after each change of size, place or visibility, and after the window
// was made anew. If the bar cannot be queried, the earlier state stays.
void TWScrollbar::UpdatePosition(HWND Window)
{
    TargetWindow = Window;
    SCROLLBARINFO info;
    if (!GetScrollBarInfo(Window, Kind == 1 ? OBJID_VSCROLL : OBJID_HSCROLL, info))
        return;
    // Either the whole window or just this bar can be hidden; both count as hidden here.
    if ((GetWindowLong(Window, GWL_STYLE) & WS_VISIBLE) == 0 || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0) {
        HideBar();
        return;
    }
    if (const TControl* target = controlOf(Window)) {
        // The bar's rectangle comes in screen coordinates, while the skinner fills the corner
        // between the bars in the control's own.
        const TPoint topLeft = target->ScreenToClient(info.rcScrollBar.TopLeft());
        const TPoint bottomRight = target->ScreenToClient(info.rcScrollBar.BottomRight());
        BarClientRect = TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    }
    BarLength = Kind == 1 ? info.rcScrollBar.Height() : info.rcScrollBar.Width();
    hook();
    // Visible only if a bar was really hooked, because otherwise no paint message would arrive
    // here.
    BarVisible = FHook.Handle() != nullptr;
    Invalidate();
}

// The hook stays in place: WndProc passes all messages through while the bar is hidden, and
// UpdatePosition can bring it back at any time.
void TWScrollbar::HideBar()
{
    BarVisible = false;
    Invalidate();
}

void TWScrollbar::Invalidate()
{
    if (TControlScrollBar* b = bar())
        b->Invalidate();
}

// Answers with the SB_ codes that scroll messages carry, so HotPart can be set from here or from a
// notification. With arrows of 17, a thumb from 40 to 60 and a length of 200, position 30 is
// SB_PAGEUP, 50 is SB_THUMBTRACK and 190 is SB_LINEDOWN.
int TWScrollbar::HitTest(TPoint P) const
{
    // Only the position along the bar counts. The thumb limits compared below are the ones stored
    // by the last Paint.
    const int v = Kind == 1 ? P.Y : P.X;
    if (v < ArrowSize)
        return SB_LINEUP;
    if (v < ThumbStart)
        return SB_PAGEUP;
    if (v < ThumbEnd)
        return SB_THUMBTRACK;
    if (v < BarLength - ArrowSize)
        return SB_PAGEDOWN;
    return SB_LINEDOWN;
}

// Moves only the painted thumb; the scroll position is left to the bar's own tracking.
void TWScrollbar::DragThumb()
{
    const int len = ThumbEnd - ThumbStart;
    const int moved = Kind == 1 ? FCursor.Y - DragStartCursor.Y : FCursor.X - DragStartCursor.X;
    // With arrows of 17, a length of 200 and a thumb of 20 that started at 40, a move of 30 gives
    // 70, and a move of 500 stops at 163. If the bar is too short for the thumb, the start stays
    // at ArrowSize.
    ThumbStart = std::max(ArrowSize, std::min(DragThumbStart + moved, BarLength - ArrowSize - len));
    ThumbEnd = ThumbStart + len;
}

void TWScrollbar::WndProc(TMessage& Message)
{
    auto callOld = [&] { FHook.CallOld(Message); };
    // If one of these is missing, the bar behaves as though it had never been hooked. The later
    // cases rely on it and use Skinner and its SkinData without checking.
    const bool skinning = BarVisible && Skinner != nullptr && Skinner->Enabled && Skinner->SkinData != nullptr;
    if (!skinning) {
        callOld();
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // 1 reports the background as erased; Paint covers the whole bar from a bitmap, so erasing
        // first would only flicker.
        Message.Result = 1;
        break;
    case WM_PAINT:
        // Without a Scrollbar image the bar keeps its own look.
        if (!HasSkinImage(Skinner->SkinData->Scrollbar.get())) {
            callOld();
            break;
        }
        try {
            Paint(reinterpret_cast<HDC>(Message.WParam));
        } catch (...) {
            // If the skin's painting fails, the bar draws itself and is not left blank.
            callOld();
        }
        break;
    case WM_MOUSEMOVE: {
        callOld();
        FCursor = PointFromLParam(Message.LParam);
        // While a press is tracked the bar's notifications name the part;
        // the dragged thumb follows the pointer.
        if (Tracking) {
            // HotPart is not taken from the pointer here, so the pressed part stays the same even
            // when the pointer slides off it.
            Invalidate();
            break;
        }
        const int h = HitTest(FCursor);
        // Repaints only when the pointer crosses into another part, not on each move.
        if (h != HotPart) {
            HotPart = h;
            Invalidate();
        }
        break;
    }
    case WM_MOUSELEAVE:
        callOld();
        // During a press the part must stay marked although the pointer has left the bar.
        if (!Tracking) {
            HotPart = -1;
            Invalidate();
        }
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: {
        DragStartCursor = FCursor = PointFromLParam(Message.LParam);
        SCROLLBARINFO info;
        if (GetScrollBarInfo(TargetWindow, Kind == 1 ? OBJID_VSCROLL : OBJID_HSCROLL, info)) {
            // Where the thumb was at the press. DragThumb adds the whole distance from there each
            // time, so rounding cannot build up over many moves.
            DragThumbStart = info.xyThumbTop;
            ScreenOrigin = info.rcScrollBar.TopLeft();
        }
        HotPart = HitTest(DragStartCursor);
        // Must be set before the old procedure is called, since its tracking can already cause
        // moves and repaints that ask for Tracking.
        Tracking = true;
        Invalidate();
        // The bar tracks the press itself; its notifications come back
        // through the skinner while it does.
        callOld();
        break;
    }
    case WM_LBUTTONUP:
        callOld();
        // HotPart is kept, so the part still under the pointer goes from pressed to hot.
        Tracking = false;
        Invalidate();
        break;
    case WM_CANCELMODE: case WM_CAPTURECHANGED:
        callOld();
        Tracking = false;
        // The press was broken off and the pointer may be anywhere, so no part stays marked.
        HotPart = -1;
        Invalidate();
        break;
    default:
        callOld();
        break;
    }
}

// Gathers the bar's present state into a TBarParts, lets drawBarParts draw it on a bitmap and
// copies that to the DC. It also refreshes BarLength and the thumb limits that HitTest uses, so
// hit tests match what was last painted.
void TWScrollbar::Paint(HDC DC)
{
    TDataSkinObject* strip = Skinner->SkinData->Scrollbar.get();
    SCROLLBARINFO info;
    if (DC == nullptr || !GetScrollBarInfo(TargetWindow, Kind == 1 ? OBJID_VSCROLL : OBJID_HSCROLL, info)
        || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0)
        return;
    const bool vertical = Kind == 1;
    const int width = info.rcScrollBar.Width(), height = info.rcScrollBar.Height();
    if (width <= 0 || height <= 0)
        return;
    BarLength = vertical ? height : width;
    const std::unique_ptr<TBitmap> work = CreateWorkBitmap(width, height, Skinner->ButtonFace());
    // While the thumb is dragged its place follows the pointer; otherwise the system's values are
    // taken. The drag uses the length left by the last paint.
    if (Tracking && HotPart == SB_THUMBTRACK) {
        DragThumb();
    } else {
        ThumbStart = info.xyThumbTop;
        ThumbEnd = info.xyThumbBottom;
    }
    // The part under the pointer: pressed while tracked, else hot.
    auto frame = [&](int Normal, int Part, int Pressed, int Hot) {
        // For the up arrow this gives 9 normally, 10 when pressed and 12 when hot; for the thumb
        // 1, 2 and 3.
        return HotPart == Part ? Normal + (Tracking ? Pressed : Hot) : Normal;
    };
    TBarParts parts;
    parts.Vertical = vertical;
    parts.Enabled = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
    parts.Thickness = barThickness(strip, ArrowSize);
    parts.Length = BarLength;
    parts.ArrowSize = ArrowSize;
    // A bar too short for two full arrows splits its length between them: with arrows of 17 and a
    // length of 20, each gets 10.
    parts.ArrowLength = BarLength < 2 * ArrowSize ? BarLength / 2 : ArrowSize;
    parts.ThumbStart = ThumbStart;
    parts.ThumbEnd = ThumbEnd;
    parts.Limit = BarLength;
    parts.FirstArrowFrame = frame(vertical ? frameUp : frameLeft, SB_LINEUP, 1, 3);
    parts.SecondArrowFrame = frame(vertical ? frameDown : frameRight, SB_LINEDOWN, 1, 3);
    parts.ThumbFrame = frame(1, SB_THUMBTRACK, 1, 2);
    parts.GripFrame = frame(vertical ? frameGripV : frameGripH, SB_THUMBTRACK, 1, 2);
    drawBarParts(Skinner, work.get(), parts);
    // Source and target have the same size, so the picture is copied without scaling.
    StretchBlt(DC, 0, 0, work->Width(), work->Height(), work->Canvas()->Handle(), 0, 0, work->Width(), work->Height(),
               SRCCOPY);
}

// ---- TSkinScrollbar ---------------------------------------------------------------

TSkinScrollbar::TSkinScrollbar(TComponent* AOwner) : TSkinControl(AOwner) {}

TSkinScrollbar::~TSkinScrollbar() { releaseBars(); }

void TSkinScrollbar::releaseBars()
{
    // Each bar's destructor gives its procedure back, so resetting the pointers is enough to
    // unhook.
    HorzBar.reset();
    VertBar.reset();
}

// The control skinned is the component's owner. The colour argument is ignored; HookScrollControl
// passes false on instead.
void TSkinScrollbar::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool, TCanvas* ACanvas)
{
    HookScrollControl(dynamic_cast<TControl*>(Owner()), ASkinData, AFormSkinner, ACanvas);
}

void TSkinScrollbar::HookScrollControl(TControl* AControl, TSkinData* ASkinData, TSknForm* AFormSkinner,
                                       TCanvas* ACanvas)
{
    auto* win = dynamic_cast<TWinControl*>(AControl);
    // Refuses a second hook, a control without a window and a control that is not the owner.
    if (Hooked || win == nullptr || AControl != Owner())
        return;
    attach(AFormSkinner, ASkinData, false, ACanvas, true);
    const String border = GetEnumPropByName(win, String::fromLatin1("BorderStyle")).toLower();
    // In lower case, so the spelling of the value does not matter. Whatever is not "bsnone" counts
    // as having a border.
    DrawBorder = border != QLatin1String("bsnone");
    if (win->ClassName() == QLatin1String("TImageScrollBox") || Mode == 1)
        DrawBorder = false;
    if (const TPropInfo* fixed = fixedColorProp(win)) {
        // The old colour has to be read before it is overwritten. SetColor then records that there
        // is something for Unskin to restore.
        SavedColor = TColor(GetOrdProp(win, fixed));
        SetColor = true;
        SetOrdProp(win, fixed, int64_t(ButtonFace()));
    }
    HorzBar = std::make_unique<TWScrollbar>();
    HorzBar->AttachToControl(this, win, 0);
    VertBar = std::make_unique<TWScrollbar>();
    VertBar->AttachToControl(this, win, 1);
    for (TWScrollbar* b : {HorzBar.get(), VertBar.get()}) {
        b->Enabled = win->Enabled();
        // AttachToControl may have found the bars usable, so those of an invisible control are
        // hidden again here.
        if (!win->Visible())
            b->HideBar();
    }
}

void TSkinScrollbar::UpdateBars()
{
    for (TWScrollbar* b : {HorzBar.get(), VertBar.get()})
        if (b != nullptr)
            b->UpdatePosition(Handle);
}

bool TSkinScrollbar::BeforeMessage(TMessage& Message)
{
    if (Message.Msg == WM_NCPAINT && DrawBorder) {
        // The default paints its frame first and our rings go over it. False is returned because
        // the default has already run and must not run again over the rings.
        CallDefault(Message);
        PaintBorder(reinterpret_cast<HDC>(Message.WParam));
        return false;
    }
    return TSkinControl::BeforeMessage(Message);
}

void TSkinScrollbar::AfterMessage(TMessage& Message)
{
    auto follow = [&](TWScrollbar* Bar) {
        if (Bar == nullptr)
            return;
        // The notification's low word is the SB_ code of the part in use, so that part lights up.
        // A code such as SB_ENDSCROLL belongs to no drawn part and clears the marking.
        Bar->HotPart = LoWord(Message.WParam);
        Bar->Invalidate();
    };
    switch (Message.Msg) {
    case WM_SIZE: case WM_MOVE:
        UpdateBars();
        break;
    case WM_HSCROLL:
        follow(HorzBar.get());
        break;
    case WM_VSCROLL:
        follow(VertBar.get());
        break;
    // The wheel moves the thumb without any part being pressed, so the bars are repainted and
    // HotPart stays.
    case WM_MOUSEWHEEL:
        for (TWScrollbar* b : {VertBar.get(), HorzBar.get()})
            if (b != nullptr && b->BarVisible)
                b->Invalidate();
        break;
    case CM_VISIBLECHANGED:
        // On being shown the bars are measured afresh, as their place may have changed while the
        // control was hidden.
        if (Message.WParam != 0) {
            UpdateBars();
        } else {
            for (TWScrollbar* b : {HorzBar.get(), VertBar.get()})
                if (b != nullptr)
                    b->HideBar();
        }
        break;
    case CM_ENABLEDCHANGED:
        for (TWScrollbar* b : {HorzBar.get(), VertBar.get()})
            if (b != nullptr) {
                // Done for both bars before the base class handles the message, so they already
                // carry the new state when it does.
                b->Enabled = Control->Enabled();
                b->Invalidate();
            }
        TSkinControl::AfterMessage(Message);
        break;
    case SKIN_BORDER_QUERY:
        if (Message.LParam == SKIN_BORDER_ANSWER) {
            if (Message.WParam != 0)
                PaintBorder(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = SKIN_BORDER_ANSWER;
        }
        break;
    default:
        TSkinControl::AfterMessage(Message);
        break;
    }
}

void TSkinScrollbar::PaintControl(HDC DC, const TRect&)
{
    const uint32_t style = GetWindowLong(Handle, GWL_STYLE);
    // A bar thought hidden although the window style now asks for it is measured again; this picks
    // up bars that appeared without a size or move message.
    for (auto [bar, flag] : {std::pair{VertBar.get(), WS_VSCROLL}, std::pair{HorzBar.get(), WS_HSCROLL}}) {
        if (bar == nullptr)
            continue;
        if (bar->BarVisible)
            bar->Invalidate();
        else if ((style & flag) != 0)
            bar->UpdatePosition(Handle);
    }
    // Our bars lie inside the window's own coordinates: the corner is
    // where their rectangles cross.
    if (VertBar && HorzBar && VertBar->BarVisible && HorzBar->BarVisible)
        FillSkinColor(DC, TRect{VertBar->BarClientRect.Left, HorzBar->BarClientRect.Top, VertBar->BarClientRect.Right,
                                HorzBar->BarClientRect.Bottom});
    // The control draws its frame inside its window: the rings go over it,
    // asked of the control the way any caller asks for them.
    if (DrawBorder && Control != nullptr)
        Control->Perform(SKIN_BORDER_QUERY, reinterpret_cast<WPARAM>(DC), SKIN_BORDER_ANSWER);
}

void TSkinScrollbar::PaintBorder(HDC DC)
{
    if (DC == nullptr || Control == nullptr)
        return;
    try {
        // The rectangle starts at 0,0 and covers the control's full size. The outer ring takes the
        // skin's shadow colour and the ring one pixel further in the face colour, which makes a
        // border of 2 pixels.
        TRect r{0, 0, Control->Width(), Control->Height()};
        const TColor shadow = SkinData != nullptr ? SkinData->Colors[scButtonShadow].Color : clBtnShadow;
        FrameRect(DC, r, TDCBrush{ColorToRGB(shadow), dbsSolid});
        InflateRect(r, -1, -1);
        FrameRect(DC, r, TDCBrush{ColorToRGB(ButtonFace()), dbsSolid});
    } catch (...) {
        // A failed border leaves the control's own.
    }
}

// Only the property gets the new face colour. SavedColor is left alone, so Unskin still returns to
// the colour from before the first skin.
void TSkinScrollbar::SkinChanged()
{
    if (const TPropInfo* fixed = fixedColorProp(Control))
        SetOrdProp(Control, fixed, int64_t(ButtonFace()));
}

void TSkinScrollbar::Unskin()
{
    // Makes a second call harmless.
    if (!Enabled)
        return;
    if (SetColor) {
        // In State 6 neither the colour is put back nor the bars are released, but SetColor is
        // cleared all the same.
        if (const TPropInfo* fixed = fixedColorProp(Control); fixed != nullptr && State != 6)
            SetOrdProp(Control, fixed, int64_t(SavedColor));
        SetColor = false;
    }
    TSkinControl::Unskin();
    if (State != 6)
        releaseBars();
    // Lets the control draw itself again in its own look.
    if (Control != nullptr)
        Control->Invalidate();
}

// ---- TSkinScrollbarH --------------------------------------------------------------

TSkinScrollbarH::TSkinScrollbarH(TComponent* AOwner) : TSkinControl(AOwner) {}

TSkinScrollbarH::~TSkinScrollbarH()
{
    HorzBar.reset();
    VertBar.reset();
}

void TSkinScrollbarH::HookWindow(HWND Window, TSkinData* ASkinData, TSknForm* AFormSkinner, TCanvas* ACanvas)
{
    // Nothing is created if the window was not taken on, so both bar pointers can be null; the
    // methods below therefore test them.
    if (!attachWindow(Window, ASkinData, AFormSkinner, ACanvas))
        return;
    HorzBar = std::make_unique<TWScrollbar>();
    HorzBar->AttachToWindow(this, Window, 0);
    VertBar = std::make_unique<TWScrollbar>();
    VertBar->AttachToWindow(this, Window, 1);
}

void TSkinScrollbarH::UpdateBars()
{
    for (TWScrollbar* b : {HorzBar.get(), VertBar.get()})
        if (b != nullptr)
            b->UpdatePosition(Handle);
}

// Keeps the bars in step with a window known only by its handle. Scroll messages light up the part
// they name, as in TSkinScrollbar.
void TSkinScrollbarH::AfterMessage(TMessage& Message)
{
    if (!IsWindowVisible(Handle) && VertBar)
        VertBar->HideBar();
    switch (Message.Msg) {
    case WM_SIZE: case WM_NCPAINT:
        // A non-client paint can mean that a bar has come or gone, so it measures the bars again
        // just as a size change does.
        UpdateBars();
        Repaint();
        break;
    case WM_HSCROLL: case WM_VSCROLL:
        if (TWScrollbar* b = Message.Msg == WM_HSCROLL ? HorzBar.get() : VertBar.get()) {
            b->HotPart = LoWord(Message.WParam);
            b->Invalidate();
        }
        break;
    default:
        TSkinControl::AfterMessage(Message);
        break;
    }
}

void TSkinScrollbarH::PaintControl(HDC DC, const TRect&)
{
    // The bars paint themselves through their own procedures; here they are only asked to, and the
    // corner between them is filled.
    for (TWScrollbar* b : {VertBar.get(), HorzBar.get()})
        if (b != nullptr && b->BarVisible)
            b->Invalidate();
    if (VertBar && HorzBar && VertBar->BarVisible && HorzBar->BarVisible)
        FillSkinColor(DC, TRect{VertBar->BarClientRect.Left, HorzBar->BarClientRect.Top, VertBar->BarClientRect.Right,
                                HorzBar->BarClientRect.Bottom});
}

void TSkinScrollbarH::Unskin()
{
    if (!Enabled)
        return;
    TSkinControl::Unskin();
    if (State != 6) {
        // As in TSkinScrollbar, the destructors give the procedures back, and in State 6 that is
        // left out.
        HorzBar.reset();
        VertBar.reset();
    }
    if (RepaintTarget != nullptr)
        RepaintTarget->Invalidate();
}

// ---- TComboxScrollBar -------------------------------------------------------------

TComboxScrollBar::TComboxScrollBar(TComponent* AOwner)
    : TSkinControl(AOwner), ArrowSize(GetSystemMetrics(SM_CXHSCROLL))
{
}

// The bar would otherwise go on calling into a destroyed object.
TComboxScrollBar::~TComboxScrollBar() { FHook.Give(TWndMethod(this, &TComboxScrollBar::BarWndProc)); }

void TComboxScrollBar::HookWindow(HWND Window, TSkinData* ASkinData, TSknForm* AFormSkinner, TCanvas* ACanvas)
{
    // Only the vertical bar is taken, and only if the window itself could be attached.
    if (attachWindow(Window, ASkinData, AFormSkinner, ACanvas))
        FHook.Take(FindControlScrollBar(Window, SB_VERT), TWndMethod(this, &TComboxScrollBar::BarWndProc));
}

void TComboxScrollBar::Unskin()
{
    if (!Enabled)
        return;
    // Ends a running drag while the window is still attached, so the list gets its closing
    // SB_ENDSCROLL. False leaves the list where the drag had put it.
    endDrag(false);
    TSkinControl::Unskin();
    if (State != 6)
        FHook.Give(TWndMethod(this, &TComboxScrollBar::BarWndProc));
}

void TComboxScrollBar::AfterMessage(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_HSCROLL: case WM_VSCROLL: case WM_NCPAINT:
        // The list has scrolled or redrawn its frame, so the thumb may be out of date. These
        // messages are not passed on to the base class.
        if (TControlScrollBar* b = bar())
            b->Invalidate();
        break;
    default:
        TSkinControl::AfterMessage(Message);
        break;
    }
}

void TComboxScrollBar::scrollList(uint16_t Code, int Pos)
{
    // The message carries the position in 16 bits, so only the low word of Pos reaches the list.
    if (RepaintTarget != nullptr)
        RepaintTarget->Perform(WM_VSCROLL, MakeWParam(Code, uint16_t(Pos)), 0);
}

// Starts our own thumb drag and records all that drag needs, so the conversion from pixels to
// positions stays the same until the release. False means the press was not on the thumb or the
// bar could not be read, and the caller hands it to the bar.
bool TComboxScrollBar::TrackThumb(const TMessage& Message)
{
    SCROLLBARINFO info;
    if (!GetScrollBarInfo(Handle, OBJID_VSCROLL, info))
        return false;
    const TPoint p = PointFromLParam(Message.LParam);
    // Only the thumb: the arrows and the track are the list's.
    if (p.Y < info.xyThumbTop || p.Y > info.xyThumbBottom)
        return false;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    if (!GetScrollInfo(Handle, SB_VERT, si))
        return false;
    FDragStart = p;
    FMin = si.nMin;
    FMax = si.nMax;
    FPage = int(si.nPage);
    // Measured from the end of the first arrow. With arrows of 17, a bar of 200 and a thumb from
    // 37 to 57, FOff is 20, FTrackLen 166 and FThumbLen 20.
    FOff = info.xyThumbTop - ArrowSize;
    FTrackLen = info.rcScrollBar.Height() - 2 * ArrowSize;
    FThumbLen = info.xyThumbBottom - info.xyThumbTop;
    // Starting from the present position means that a press without a move sends no scroll
    // message.
    FLast = si.nPos;
    Dragging = true;
    return true;
}

// Turns the pointer's distance from the press into a scroll position and sends it to the list. It
// always reckons from the start of the drag, never from the last move.
void TComboxScrollBar::drag(TPoint P)
{
    const int free = FTrackLen - FThumbLen;
    int p = std::max(0, FOff + (P.Y - FDragStart.Y));
    int pos = 0;
    if (FPage == 0) {
        // Without a page size the position is scaled over the whole track, and the thumb is held
        // within its free way.
        p = std::min(p, free);
        pos = std::min(MulDiv(p, FMax - FMin, FTrackLen) + FMin, FMax);
    } else {
        // One pixel past the free way is allowed so that the rounding reaches the end of the
        // range.
        if (p > free)
            p = free + 1;
        // With FMin 0, FMax 110, FPage 10 and a free way of 146, p = 73 gives 100 * 73 / 146 = 50.
        pos = MulDiv(p, FMax - FMin - FPage, free) + FMin;
        // The range includes FMax, so the last position that still fills a page is FMax - FPage +
        // 1. In the same example 100 or more becomes 101.
        if (pos >= FMax - FPage)
            pos = FMax - FPage + 1;
    }
    // A track with no room for the thumb (MulDiv answers -1) stays at the start.
    pos = std::max(pos, FMin);
    // Many pointer moves come to the same position; the list is told only of a change.
    if (pos == FLast)
        return;
    scrollList(SB_THUMBTRACK, pos);
    FLast = pos;
}

void TComboxScrollBar::endDrag(bool Released)
{
    if (!Dragging)
        return;
    // Cleared before anything is sent, so that a capture change caused by the list's answer finds
    // no drag and does not end it twice.
    Dragging = false;
    // A drag cut short (the pointer taken away) leaves the list where the
    // drag had put it.
    if (Released)
        scrollList(SB_THUMBPOSITION, FLast);
    // Posted and not sent, so it reaches the list only after the present message has been dealt
    // with.
    if (RepaintTarget != nullptr)
        PostMessage(Handle, WM_VSCROLL, MakeWParam(SB_ENDSCROLL, 0), 0);
}

// Takes over the painting and the thumb of the list's bar, and leaves the arrows and the track to
// the old procedure.
void TComboxScrollBar::BarWndProc(TMessage& Message)
{
    auto callOld = [&] { FHook.CallOld(Message); };
    TControlScrollBar* b = bar();
    if (!Enabled || SkinData == nullptr || b == nullptr) {
        callOld();
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 1;
        break;
    case WM_PAINT: {
        const auto dc = reinterpret_cast<HDC>(Message.WParam);
        // Without a skin image, a DC or a list to take the size from, the bar paints itself.
        if (!HasSkinImage(SkinData->Scrollbar.get()) || dc == nullptr || RepaintTarget == nullptr) {
            callOld();
            break;
        }
        try {
            // A bar wider than the skin's keeps the face colour beside it.
            const TRect all = b->WindowRect();
            FillSolidRect(dc, TRect{0, 0, all.Width(), all.Height()}, ButtonFace());
            PaintBar(dc, TRect{0, 0, RepaintTarget->Width(), RepaintTarget->Height()});
        } catch (...) {
            callOld();
        }
        break;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        // A press on the thumb is kept from the bar, whose own tracking would otherwise run
        // alongside this one.
        if (!TrackThumb(Message))
            callOld();
        break;
    case WM_MOUSEMOVE:
        if (Dragging) {
            // A release that went elsewhere ends the drag at this move.
            if ((Message.WParam & MK_LBUTTON) == 0)
                endDrag(true);
            else
                drag(PointFromLParam(Message.LParam));
        } else if (b->TrackPart() >= 0) {
            callOld();  // an arrow or the track held down: the bar follows the pointer
        }
        // Otherwise the pointer over the bar is the skinner's: no hot parts.
        break;
    case WM_LBUTTONUP:
        // The bar never saw the press that began our drag, so it does not get that release either.
        if (Dragging)
            endDrag(true);
        else
            callOld();
        break;
    case WM_CANCELMODE: case WM_CAPTURECHANGED:
        // The bar is told as well, since it may have been tracking an arrow or the track itself.
        endDrag(false);
        callOld();
        break;
    default:
        callOld();
        break;
    }
}

// DC is the bar's own, with its start at 0,0, while R is the size of the list. R serves to check
// that the bar lies within the list and to limit the drawn parts.
void TComboxScrollBar::PaintBar(HDC DC, const TRect& R)
{
    TDataSkinObject* strip = SkinData != nullptr ? SkinData->Scrollbar.get() : nullptr;
    TControlScrollBar* b = bar();
    SCROLLBARINFO info;
    if (!HasSkinImage(strip) || DC == nullptr || b == nullptr || !GetScrollBarInfo(Handle, OBJID_VSCROLL, info)
        || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0)
        return;
    // The bar where it lies in the list's window; nothing outside it.
    const TRect place = b->WindowRect();
    // A bar reaching past the list's right or bottom edge is not drawn at all.
    if (place.Right > R.Width() || place.Bottom > R.Height() || place.Height() <= 0)
        return;
    TBarParts parts;
    parts.Vertical = true;
    parts.Enabled = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
    parts.Thickness = barThickness(strip, ArrowSize);
    parts.Length = place.Height();
    parts.ArrowSize = ArrowSize;
    parts.ArrowLength = R.Height() < 2 * ArrowSize ? parts.Length / 2 : ArrowSize;
    parts.ThumbStart = info.xyThumbTop;
    parts.ThumbEnd = info.xyThumbBottom;
    parts.Limit = R.Height();
    // The frames are fixed at the normal look; this bar shows neither hot nor pressed parts.
    parts.FirstArrowFrame = frameUp;
    parts.SecondArrowFrame = frameDown;
    parts.ThumbFrame = 1;
    parts.GripFrame = frameGripV;
    // Only as wide as the skin's bar. If the real bar is wider, the rest shows the face colour
    // that BarWndProc filled in beforehand.
    const std::unique_ptr<TBitmap> work = CreateWorkBitmap(parts.Thickness, parts.Length, ButtonFace());
    drawBarParts(this, work.get(), parts);
    BitBlt(DC, 0, 0, work->Width(), work->Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
}
