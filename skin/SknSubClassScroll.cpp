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
#include "skin/SknSubClass.h"

namespace {

// Frames of the Scrollbar strip.
constexpr int scrollFrames = 23;
constexpr int frameLeft = 1, frameRight = 5, frameUp = 9, frameDown = 13, frameGripH = 17, frameGripV = 20;

// Asks a scroll-bar skinner for its border rings on the DC in WParam (0:
// none); it answers with the same number, whether it draws a border or not.
constexpr UINT SKIN_BORDER_QUERY = 0xBC4B;
constexpr LPARAM SKIN_BORDER_ANSWER = 16802;

TControl* controlOf(HWND Wnd) { return dynamic_cast<TControl*>(FindReceiver(Wnd)); }

const TPropInfo* fixedColorProp(const TControl* Control)
{
    const TPropInfo* info = Control != nullptr ? GetPropInfo(Control, String::fromLatin1("FixedColor")) : nullptr;
    return info != nullptr && info->Kind == tkInteger && !info->ReadOnly() ? info : nullptr;
}

}  // namespace

// ---- TWScrollbar ------------------------------------------------------------------

TWScrollbar::TWScrollbar() : ArrowSize(GetSystemMetrics(SM_CXHSCROLL)) {}

TWScrollbar::~TWScrollbar() { Release(); }

TControlScrollBar* TWScrollbar::bar() const
{
    return dynamic_cast<TControlScrollBar*>(FindReceiver(FBar));
}

void TWScrollbar::hook()
{
    TControlScrollBar* target = FindControlScrollBar(TargetWindow, Kind == 1 ? SB_VERT : SB_HORZ);
    if (target == nullptr || target->ReceiverHandle() == FBar)
        return;
    // The control made a new window with new bars: the old ones are gone.
    Release();
    FOldWindowProc = target->WindowProc;
    target->WindowProc = TWndMethod(this, &TWScrollbar::WndProc);
    FBar = target->ReceiverHandle();
}

void TWScrollbar::Release()
{
    if (TControlScrollBar* b = bar(); b != nullptr && b->WindowProc == TWndMethod(this, &TWScrollbar::WndProc)) {
        b->WindowProc = FOldWindowProc;
        b->Invalidate();
    }
    FBar = nullptr;
    FOldWindowProc = TWndMethod();
    BarVisible = false;
}

void TWScrollbar::AttachToControl(TSkinControl* ASkinner, TWinControl* AControl, int AKind)
{
    Skinner = ASkinner;
    TargetControl = AControl;
    Kind = AKind;
    UpdatePosition(AControl->Handle());
}

void TWScrollbar::AttachToWindow(TSkinControl* ASkinner, HWND Window, int AKind)
{
    Skinner = ASkinner;
    TargetControl = nullptr;
    Kind = AKind;
    UpdatePosition(Window);
}

void TWScrollbar::UpdatePosition(HWND Window)
{
    TargetWindow = Window;
    SCROLLBARINFO info;
    if (!GetScrollBarInfo(Window, Kind == 1 ? OBJID_VSCROLL : OBJID_HSCROLL, info))
        return;
    if ((GetWindowLong(Window, GWL_STYLE) & WS_VISIBLE) == 0 || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0) {
        HideBar();
        return;
    }
    if (const TControl* target = controlOf(Window)) {
        const TPoint topLeft = target->ScreenToClient(info.rcScrollBar.TopLeft());
        const TPoint bottomRight = target->ScreenToClient(info.rcScrollBar.BottomRight());
        BarClientRect = TRect{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
    }
    BarLength = Kind == 1 ? info.rcScrollBar.Height() : info.rcScrollBar.Width();
    hook();
    BarVisible = FBar != nullptr;
    Invalidate();
}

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

int TWScrollbar::HitTest(TPoint P) const
{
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

void TWScrollbar::DragThumb()
{
    const int len = ThumbEnd - ThumbStart;
    const int moved = Kind == 1 ? FCursor.Y - DragStartCursor.Y : FCursor.X - DragStartCursor.X;
    ThumbStart = std::max(ArrowSize, std::min(DragThumbStart + moved, BarLength - ArrowSize - len));
    ThumbEnd = ThumbStart + len;
}

void TWScrollbar::WndProc(TMessage& Message)
{
    auto callOld = [&] {
        if (FOldWindowProc)
            FOldWindowProc(Message);
    };
    const bool skinning = BarVisible && Skinner != nullptr && Skinner->Enabled && Skinner->SkinData != nullptr;
    if (!skinning) {
        callOld();
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND:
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
            callOld();
        }
        break;
    case WM_MOUSEMOVE: {
        callOld();
        FCursor = PointFromLParam(Message.LParam);
        // While a press is tracked the bar's notifications name the part;
        // the dragged thumb follows the pointer.
        if (Tracking) {
            Invalidate();
            break;
        }
        const int h = HitTest(FCursor);
        if (h != HotPart) {
            HotPart = h;
            Invalidate();
        }
        break;
    }
    case WM_MOUSELEAVE:
        callOld();
        if (!Tracking) {
            HotPart = -1;
            Invalidate();
        }
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: {
        DragStartCursor = FCursor = PointFromLParam(Message.LParam);
        SCROLLBARINFO info;
        if (GetScrollBarInfo(TargetWindow, Kind == 1 ? OBJID_VSCROLL : OBJID_HSCROLL, info)) {
            DragThumbStart = info.xyThumbTop;
            ScreenOrigin = info.rcScrollBar.TopLeft();
        }
        HotPart = HitTest(DragStartCursor);
        Tracking = true;
        Invalidate();
        // The bar tracks the press itself; its notifications come back
        // through the skinner while it does.
        callOld();
        break;
    }
    case WM_LBUTTONUP:
        callOld();
        Tracking = false;
        Invalidate();
        break;
    case WM_CANCELMODE: case WM_CAPTURECHANGED:
        callOld();
        Tracking = false;
        HotPart = -1;
        Invalidate();
        break;
    default:
        callOld();
        break;
    }
}

void TWScrollbar::Paint(HDC DC)
{
    TSkinData* data = Skinner->SkinData;
    TDataSkinObject* strip = data->Scrollbar.get();
    SCROLLBARINFO info;
    if (DC == nullptr || !GetScrollBarInfo(TargetWindow, Kind == 1 ? OBJID_VSCROLL : OBJID_HSCROLL, info)
        || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) != 0)
        return;
    const bool enabled = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
    const bool vertical = Kind == 1;
    TRect r{0, 0, info.rcScrollBar.Width(), info.rcScrollBar.Height()};
    if (r.Right <= 0 || r.Bottom <= 0)
        return;
    BarLength = vertical ? r.Bottom : r.Right;
    const int panelLength = BarLength;
    const std::unique_ptr<TBitmap> work = CreateWorkBitmap(r.Right, r.Bottom, Skinner->ButtonFace());
    const HDC w = work->Canvas()->Handle();
    // The skin's bar may be a little thinner or thicker than the system's;
    // a very different one would not fit the arrows.
    const int imageHeight = strip->Bitmap->Height();
    const int thickness = std::abs(imageHeight - ArrowSize) > 2 ? ArrowSize : imageHeight;
    (vertical ? r.Right : r.Bottom) = thickness;

    const TDataSkinObject* track = vertical ? data->VertScroll.get() : data->HorzScroll.get();
    if (HasSkinImage(track)) {
        TRect t = r;
        (vertical ? t.Top : t.Left) += ArrowSize;
        (vertical ? t.Bottom : t.Right) -= ArrowSize;
        DrawSkinImage(w, t, track->Bitmap.get(), track->Margins(), false, track->Tile != 0, track->Trans == 1, 4,
                      enabled ? 1 : 3);
    }

    const int a = BarLength < 2 * ArrowSize ? BarLength / 2 : ArrowSize;
    auto arrowFrame = [&](int Normal, int Part) {
        return HotPart == Part ? Normal + (Tracking ? 1 : 3) : Normal;
    };
    TRect first = r, second = r;
    if (vertical) {
        first.Bottom = a;
        second.Top = BarLength - a;
        second.Bottom = BarLength;
    } else {
        first.Right = a;
        second.Left = BarLength - a;
        second.Right = BarLength;
    }
    TCanvas* canvas = work->Canvas();
    DrawSkinFrameTransparentCanvas(Skinner, canvas, first, scrollFrames,
                                   arrowFrame(vertical ? frameUp : frameLeft, SB_LINEUP), strip->Bitmap.get());
    DrawSkinFrameTransparentCanvas(Skinner, canvas, second, scrollFrames,
                                   arrowFrame(vertical ? frameDown : frameRight, SB_LINEDOWN), strip->Bitmap.get());

    if (Tracking && HotPart == SB_THUMBTRACK) {
        DragThumb();
    } else {
        ThumbStart = info.xyThumbTop;
        ThumbEnd = info.xyThumbBottom;
    }
    const int thumbFrame = HotPart == SB_THUMBTRACK ? (Tracking ? 2 : 3) : 1;
    if (enabled && ThumbEnd > ThumbStart) {
        const TDataSkinObject* thumb = vertical ? data->VertScrollThumb.get() : data->HorzScrollThumb.get();
        const TRect t = vertical ? TRect{0, ThumbStart, thickness, ThumbEnd} : TRect{ThumbStart, 0, ThumbEnd, thickness};
        if (HasSkinImage(thumb) && ThumbStart < panelLength && ThumbEnd < panelLength)
            DrawSkinImage(w, t, thumb->Bitmap.get(), thumb->Margins(), false, false, thumb->Trans == 1,
                          std::max(1, thumb->Frame), thumbFrame);
        // The grip only where the thumb has room for it.
        const int g = imageHeight;
        if (g < ThumbEnd - ThumbStart + 2) {
            const int start = ThumbStart + (ThumbEnd - ThumbStart - g) / 2;
            const TRect grip = vertical ? TRect{0, start, thickness, start + g} : TRect{start, 0, start + g, thickness};
            const int gripFrame = (vertical ? frameGripV : frameGripH)
                                  + (HotPart == SB_THUMBTRACK ? (Tracking ? 1 : 2) : 0);
            if (start < panelLength && start + g < panelLength)
                DrawSkinFrameTransparentCanvas(Skinner, canvas, grip, scrollFrames, gripFrame, strip->Bitmap.get());
        }
    }
    StretchBlt(DC, 0, 0, work->Width(), work->Height(), w, 0, 0, work->Width(), work->Height(), SRCCOPY);
}

// ---- TSkinScrollbar ---------------------------------------------------------------

TSkinScrollbar::TSkinScrollbar(TComponent* AOwner) : TSkinControl(AOwner) {}

TSkinScrollbar::~TSkinScrollbar() { releaseBars(); }

void TSkinScrollbar::releaseBars()
{
    HorzBar.reset();
    VertBar.reset();
}

void TSkinScrollbar::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool, TCanvas* ACanvas)
{
    HookScrollControl(dynamic_cast<TControl*>(Owner()), ASkinData, AFormSkinner, ACanvas);
}

void TSkinScrollbar::HookScrollControl(TControl* AControl, TSkinData* ASkinData, TSknForm* AFormSkinner,
                                       TCanvas* ACanvas)
{
    auto* win = dynamic_cast<TWinControl*>(AControl);
    if (Hooked || win == nullptr || AControl != Owner())
        return;
    attach(AFormSkinner, ASkinData, false, ACanvas, true);
    const String border = GetEnumPropByName(win, String::fromLatin1("BorderStyle")).toLower();
    DrawBorder = border != QLatin1String("bsnone");
    if (win->ClassName() == QLatin1String("TImageScrollBox") || Mode == 1)
        DrawBorder = false;
    if (const TPropInfo* fixed = fixedColorProp(win)) {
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
    case WM_MOUSEWHEEL:
        for (TWScrollbar* b : {VertBar.get(), HorzBar.get()})
            if (b != nullptr && b->BarVisible)
                b->Invalidate();
        break;
    case CM_VISIBLECHANGED:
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
    // The control draws its frame inside its window: the rings go over it.
    if (DrawBorder)
        PaintBorder(DC);
}

void TSkinScrollbar::PaintBorder(HDC DC)
{
    if (DC == nullptr || Control == nullptr)
        return;
    try {
        TRect r{0, 0, Control->Width(), Control->Height()};
        const TColor shadow = SkinData != nullptr ? SkinData->Colors[scButtonShadow].Color : clBtnShadow;
        FrameRect(DC, r, TDCBrush{ColorToRGB(shadow), dbsSolid});
        InflateRect(r, -1, -1);
        FrameRect(DC, r, TDCBrush{ColorToRGB(ButtonFace()), dbsSolid});
    } catch (...) {
        // A failed border leaves the control's own.
    }
}

void TSkinScrollbar::SkinChanged()
{
    if (const TPropInfo* fixed = fixedColorProp(Control))
        SetOrdProp(Control, fixed, int64_t(ButtonFace()));
}

void TSkinScrollbar::Unskin()
{
    if (!Enabled)
        return;
    if (SetColor) {
        if (const TPropInfo* fixed = fixedColorProp(Control); fixed != nullptr && State != 6)
            SetOrdProp(Control, fixed, int64_t(SavedColor));
        SetColor = false;
    }
    TSkinControl::Unskin();
    if (State != 6)
        releaseBars();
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
    TControl* target = controlOf(Window);
    if (Hooked || target == nullptr)
        return;
    FormSkinner = AFormSkinner;
    SkinData = ASkinData;
    Canvas = ACanvas;
    Handle = Window;
    Control = nullptr;
    // Known by its handle only: the window's procedure is reached through it.
    RepaintTarget = target;
    hookWindowProc(target);
    HorzBar = std::make_unique<TWScrollbar>();
    HorzBar->AttachToWindow(this, Window, 0);
    VertBar = std::make_unique<TWScrollbar>();
    VertBar->AttachToWindow(this, Window, 1);
    Hooked = true;
    State = 1;
}

void TSkinScrollbarH::UpdateBars()
{
    for (TWScrollbar* b : {HorzBar.get(), VertBar.get()})
        if (b != nullptr)
            b->UpdatePosition(Handle);
}

void TSkinScrollbarH::AfterMessage(TMessage& Message)
{
    if (!IsWindowVisible(Handle) && VertBar)
        VertBar->HideBar();
    switch (Message.Msg) {
    case WM_SIZE: case WM_NCPAINT:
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
        HorzBar.reset();
        VertBar.reset();
    }
    if (RepaintTarget != nullptr)
        RepaintTarget->Invalidate();
}
