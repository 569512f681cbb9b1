// vlEditPopupWindow.cpp - the drop-down editors' popup: frame geometry and
// painting, size and placement against the work area, resizing by the
// border or the grip, the close button and forwarded characters.
#include "ui/editors/vlEditPopupWindow.h"

#include <QApplication>
#include <QWidget>

#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/editors/vlEditScopes.h"

namespace {

// Sizes the close button, the grip and the least panel height alike. With metrics of 17 and 22 it
// gives 22, from which Calculate makes a grip of 20 and a close button of 18 pixels.
int panelButtonSize() { return std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE)); }

// The control behind a focused widget, or nullptr.
TWinControl* controlOfWidget(QWidget* W)
{
    // Focus may sit on an inner widget of a control, so the walk goes up through the parents and
    // stops at the first widget that has a control behind it.
    for (; W != nullptr; W = W->parentWidget())
        if (auto* bridge = dynamic_cast<IToolkitWidget*>(W))
            return bridge->OwnerControl();
    return nullptr;
}

// A control counts as inside itself, and a null AControl as inside nothing.
bool liesInside(const TControl* AControl, const TControl* AContainer)
{
    for (const TControl* c = AControl; c != nullptr; c = c->Parent())
        if (c == AContainer)
            return true;
    return false;
}

}  // namespace

// ------------------------------------------------------------ view info

int TvlCustomEditPopupWindowViewInfo::borderWidth() const
{
    // Native style and a skin override PopupBorderStyle. These widths must equal what
    // DrawPopupBorder takes off its rectangle, or the frame and the client area would overlap or
    // leave a gap.
    if (NativeStyle || SkinPainter != nullptr)
        return 1;
    switch (PopupBorderStyle) {
    case epbsSingle: return 1;
    case epbsFrame3D: return 4;
    case epbsFlat: return 2;
    default: return 0;
    }
}

// InternalPaint inflates ClientRect by this width to find the edge again, and draws a second,
// inner line when it is above 1.
int TvlCustomEditPopupWindowViewInfo::clientEdgeWidth() const
{
    if (!ClientEdge)
        return 0;
    if (NativeStyle || SkinPainter != nullptr)
        return 2;
    switch (PopupBorderStyle) {
    case epbsSingle: case epbsFrame3D: return 2;
    case epbsFlat: return 1;
    default: return 0;
    }
}

int TvlCustomEditPopupWindowViewInfo::GetSysPanelHeight() const
{
    int result = panelButtonSize();
    // The setting can raise the height but not push it below the button size; zero or less means
    // not set.
    if (MinSysPanelHeight > 0)
        result = std::max(result, MinSysPanelHeight);
    return result;
}

void TvlCustomEditPopupWindowViewInfo::CalculateClientExtent(TRect& AExtent) const
{
    int border = borderWidth();
    if (OnCustomDrawBorder) {
        // Asked for its width only: nothing is drawn without a canvas.
        bool handled = false;
        int width = border;
        auto* self = const_cast<TvlCustomEditPopupWindowViewInfo*>(this);
        // The width the handler leaves counts only if it also sets handled; otherwise the built-in
        // width stays.
        OnCustomDrawBorder(self, nullptr, Bounds, width, handled);
        if (handled)
            border = width;
    }
    const int edge = clientEdgeWidth();
    // For example, epbsFrame3D with a client edge takes 4 + 2 = 6 pixels on each side, and the
    // shadow makes that 9 at the right and the bottom.
    AExtent = Rect(border + edge, border + edge, border + edge, border + edge);
    if (Shadow) {
        AExtent.Right += 3;
        AExtent.Bottom += 3;
    }
    if (SysPanelVisible) {
        // The extra pixel is the separator line, which InternalPaint draws under the same
        // condition; change both together. SysPanelHeight must be set by now. With epbsSingle, a
        // client edge and a panel of 22, the panel's side takes 3 + 22 + 1 = 26.
        const int panel = SysPanelHeight
                          + (NativeStyle || PopupBorderStyle == epbsSingle || SkinPainter != nullptr ? 1 : 0);
        if (panelAtTop())
            AExtent.Top += panel;
        else
            AExtent.Bottom += panel;
    }
}

// Cuts the panel out of ContentRect, so it is as wide as the content and lies against its top or
// bottom.
TRect TvlCustomEditPopupWindowViewInfo::panelRect() const
{
    TRect r = ContentRect;
    if (panelAtTop())
        r.Bottom = r.Top + SysPanelHeight;
    else
        r.Top = r.Bottom - SysPanelHeight;
    return r;
}

void TvlCustomEditPopupWindowViewInfo::Calculate()
{
    SizingMargin = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
    // Set before CalculateClientExtent, which adds this height to the extent.
    SysPanelHeight = SysPanelVisible ? GetSysPanelHeight() : 0;
    TRect extent;
    CalculateClientExtent(extent);
    ClientRect = Rect(Bounds.Left + extent.Left, Bounds.Top + extent.Top, Bounds.Right - extent.Right,
                      Bounds.Bottom - extent.Bottom);
    const int border = borderWidth();
    // With a panel the content begins right inside the border, so the panel runs the full width
    // and the client edge lies within the content. Without one, the content starts inside the
    // client edge, like the client area.
    const int inner = SysPanelVisible ? border : border + clientEdgeWidth();
    ContentRect = Rect(Bounds.Left + inner, Bounds.Top + inner, Bounds.Right - inner, Bounds.Bottom - inner);
    if (Shadow) {
        ContentRect.Right -= 3;
        ContentRect.Bottom -= 3;
    }
    BorderWidth = border;
    // Cleared before the early return, so that without a panel hit tests on these rectangles fail
    // and GetMinSize adds nothing for them.
    GripHitRect = TRect{};
    GripRect = TRect{};
    CloseButtonRect = TRect{};
    CloseButtonThemeState = 0;
    if (!SysPanelVisible)
        return;
    const int button = panelButtonSize();
    if (Sizeable) {
        // With a button size of 22 and the content ending at (200, 150), a bottom-right grip is
        // hit in 180..200 by 130..150 and drawn in 180..198 by 130..148.
        const int side = button - 2;
        const int left = gripAtLeft() ? ContentRect.Left : ContentRect.Right - side;
        const int top = panelAtTop() ? ContentRect.Top : ContentRect.Bottom - side;
        GripHitRect = Rect(left, top, left + side, top + side);
        GripRect = GripHitRect;
        // Two pixels off the sides that meet in the corner.
        if (gripAtLeft())
            GripRect.Left += 2;
        else
            GripRect.Right -= 2;
        if (panelAtTop())
            GripRect.Top += 2;
        else
            GripRect.Bottom -= 2;
    }
    // Goes to the side opposite the grip. In the same example the side is 18 and the top is 150 -
    // 2 - 18 = 130, which leaves 2 pixels free above and below in a panel of 22.
    if (ShowCloseButton) {
        const int side = button - 4;
        const int left = gripAtLeft() ? ContentRect.Right - 3 - side : ContentRect.Left + 3;
        const int top = panelAtTop() ? ContentRect.Top + 2 : ContentRect.Bottom - 2 - side;
        CloseButtonRect = Rect(left, top, left + side, top + side);
    }
}

// Besides the answer, this leaves the direction in SizingDirectionX and SizingDirectionY: -1 moves
// the left or top edge, 1 the right or bottom, 0 neither. Each call overwrites both, so callers
// copy them at once.
bool TvlCustomEditPopupWindowViewInfo::IsSizingPlace(int X, int Y)
{
    SizingDirectionX = 0;
    SizingDirectionY = 0;
    const TPoint p{X, Y};
    // Outside the grip, what lies between ContentRect and Bounds resizes: the border, and the
    // shadow strip if there is one.
    if (!Sizeable || !Bounds.Contains(p) || (ContentRect.Contains(p) && !GripHitRect.Contains(p)))
        return false;
    if (GripHitRect.Contains(p)) {
        SizingDirectionX = gripAtLeft() ? -1 : 1;
        SizingDirectionY = panelAtTop() ? -1 : 1;
        return true;
    }
    // Only the edges away from the editor resize.
    if (gripAtLeft() && X < Bounds.Left + SizingMargin)
        SizingDirectionX = -1;
    else if (!gripAtLeft() && X >= Bounds.Right - SizingMargin)
        SizingDirectionX = 1;
    // Tested apart from X, so a point on the frame near a corner gets both directions. With bounds
    // of 200 by 150, a margin of 22 and the grip at the bottom right, (199, 60) gives 1, 0 and
    // (199, 140) gives 1, 1.
    if (panelAtTop() && Y < Bounds.Top + SizingMargin)
        SizingDirectionY = -1;
    else if (!panelAtTop() && Y >= Bounds.Bottom - SizingMargin)
        SizingDirectionY = 1;
    return true;
}

// R goes in as the outer rectangle and comes back shrunk to the inside of the border, by the
// number of pixels borderWidth() or the handler names.
void TvlCustomEditPopupWindowViewInfo::DrawPopupBorder(TvlCanvas* ACanvas, TRect& R)
{
    if (OnCustomDrawBorder) {
        bool handled = false;
        int width = borderWidth();
        OnCustomDrawBorder(this, ACanvas, R, width, handled);
        if (handled) {
            InflateRect(R, -width, -width);
            return;
        }
    }
    // Tested before the skin, so a native or epbsSingle popup keeps the clBtnText line even when a
    // skin is set.
    if (NativeStyle || PopupBorderStyle == epbsSingle) {
        ACanvas->FrameRect(R, clBtnText);
        InflateRect(R, -1, -1);
        return;
    }
    if (SkinPainter != nullptr) {
        ACanvas->FrameRect(R, BorderColor == clDefault ? clBtnShadow : BorderColor);
        InflateRect(R, -1, -1);
        return;
    }
    // Other styles have no border: R stays as it is, in step with the zero from borderWidth().
    if (PopupBorderStyle != epbsFrame3D && PopupBorderStyle != epbsFlat)
        return;
    ACanvas->DrawEdge(R, false, true);
    InflateRect(R, -1, -1);
    ACanvas->DrawEdge(R, false, false);
    InflateRect(R, -1, -1);
    // Two rings are drawn by now, which is all of epbsFlat; epbsFrame3D adds two more to reach its
    // 4 pixels.
    if (PopupBorderStyle == epbsFrame3D) {
        ACanvas->FrameRect(R, ClientEdge ? clInactiveBorder : clBtnFace);
        InflateRect(R, -1, -1);
        if (ClientEdge) {
            ACanvas->FrameRect(R, clBtnFace);
        } else {
            ACanvas->DrawEdge(R, true, true);
        }
        InflateRect(R, -1, -1);
    }
}

void TvlPopupEditPopupWindowViewInfo::DrawPopupBorder(TvlCanvas* ACanvas, TRect& R)
{
    // Just the plain epbsFrame3D look differs here. The cases that take precedence over it in the
    // inherited method are passed on, so a custom border, native style or skin still wins.
    if (PopupBorderStyle != epbsFrame3D || NativeStyle || SkinPainter != nullptr || OnCustomDrawBorder) {
        TvlCustomEditPopupWindowViewInfo::DrawPopupBorder(ACanvas, R);
        return;
    }
    ACanvas->DrawEdge(R, false, true);
    InflateRect(R, -1, -1);
    ACanvas->DrawEdge(R, false, false);
    InflateRect(R, -1, -1);
    // These two rings do not depend on ClientEdge, unlike the inherited ones, but the total is
    // still the 4 pixels that borderWidth() reports.
    ACanvas->FrameRect(R, clInactiveBorder);
    InflateRect(R, -1, -1);
    ACanvas->FrameRect(R, clBtnFace);
    InflateRect(R, -1, -1);
}

void TvlCustomEditPopupWindowViewInfo::drawGrip(TvlCanvas* ACanvas)
{
    ACanvas->FillRectByColor(GripRect, clBtnFace);
    // The grip square, drawn pointing to the bottom-right and mirrored so
    // that its ridges always point into the corner.
    const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
    TRect square = Rect(0, 0, w, h);
    TBitmap bitmap;
    bitmap.SetWidth(w);
    bitmap.SetHeight(h);
    bitmap.Canvas()->Brush()->SetColor(clBtnFace);
    bitmap.Canvas()->FillRect(square);
    DrawFrameControl(bitmap.Canvas()->Handle(), square, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    // The target keeps the full size of the system grip and is aligned to the corner, so the image
    // is not scaled; it may be larger than GripRect, hence the clipping below.
    TRect target = GripRect;
    if (gripAtLeft())
        target.Right = target.Left + w;
    else
        target.Left = target.Right - w;
    if (panelAtTop())
        target.Bottom = target.Top + h;
    else
        target.Top = target.Bottom - h;
    // Swapped source edges give StretchBlt a negative width or height, which mirrors the image.
    // For a grip 17 wide, Left becomes 17 and Right 0, so the width passed is -17.
    TRect source = square;
    if (gripAtLeft())
        std::swap(source.Left, source.Right);
    if (panelAtTop())
        std::swap(source.Top, source.Bottom);
    // Only what lies inside the grip rectangle shows.
    const TRect visible = [&] {
        TRect r;
        IntersectRect(r, target, GripRect);
        return r;
    }();
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(visible);
    StretchBlt(ACanvas->Handle(), target.Left, target.Top, target.Width(), target.Height(),
               bitmap.Canvas()->Handle(), source.Left, source.Top, source.Right - source.Left,
               source.Bottom - source.Top, SRCCOPY);
    ACanvas->RestoreClipRegion();
    // Must follow RestoreClipRegion, which would undo it. It keeps the panel fill at the end of
    // InternalPaint off the finished grip.
    ACanvas->ExcludeClipRect(GripRect);
}

// Paints from the outside in. The grip and the close button are drawn first and then cut out of
// the clip region, so the background fills at the end go around them.
void TvlCustomEditPopupWindowViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    TRect r = Bounds;
    // The shadow's 3 pixels come off before the border is drawn, as they do in Calculate.
    if (Shadow) {
        DrawContainerShadow(ACanvas, r);
        r.Right -= 3;
        r.Bottom -= 3;
    }
    DrawPopupBorder(ACanvas, r);
    if (SysPanelVisible && (PopupBorderStyle == epbsSingle || NativeStyle || SkinPainter != nullptr)) {
        // The line between the panel and the client area.
        const TRect panel = panelRect();
        // The line lies just outside the panel, on the client area's side. With the panel's top at
        // 127 it is drawn at 126, in the pixel CalculateClientExtent has set aside.
        const int y = panelAtTop() ? panel.Bottom : panel.Top - 1;
        ACanvas->FillRectByColor(Rect(ContentRect.Left, y, ContentRect.Right, y + 1),
                                 SkinPainter != nullptr && BorderColor != clDefault ? BorderColor : clBtnText);
    }
    if (ClientEdge) {
        TRect edge = ClientRect;
        const int width = clientEdgeWidth();
        InflateRect(edge, width, width);
        ACanvas->DrawEdge(edge, true, true);
        if (width > 1) {
            InflateRect(edge, -1, -1);
            ACanvas->DrawEdge(edge, true, false);
        }
    }
    if (SysPanelVisible && Sizeable)
        drawGrip(ACanvas);
    if (SysPanelVisible && ShowCloseButton) {
        // CloseButtonState is 3 while pressed and 2 while hot; other values draw as normal.
        const TvlButtonState state = CloseButtonState == 3 ? vlbsPressed : CloseButtonState == 2 ? vlbsHot : vlbsNormal;
        if (Painter != nullptr)
            Painter->DrawFilterPanelCloseButton(ACanvas, CloseButtonRect, state);
        ACanvas->ExcludeClipRect(CloseButtonRect);
    }
    // The client area and the panel, the line between them left as drawn.
    ACanvas->FillRectByColor(ClientRect, clBtnFace);
    if (SysPanelVisible)
        ACanvas->FillRectByColor(panelRect(), clBtnFace);
}

// ------------------------------------------------------------ the window

TvlCustomEditPopupWindow::TvlCustomEditPopupWindow(TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit)
    : TvlCustomPopupWindow(AOwnerControl), FEdit(AEdit), FViewInfo(CreateEditViewInfo())
{
}

TvlCustomEditPopupWindow::~TvlCustomEditPopupWindow() = default;

// Geometry, look and painters are not carried over: CalculateViewInfo fills them in, so it has to
// run before the new view info is painted or measured.
void TvlCustomEditPopupWindow::RecreateEditViewInfo()
{
    std::unique_ptr<TvlCustomEditPopupWindowViewInfo> next = CreateEditViewInfo();
    // The settings copied into the view info stay.
    next->PopupBorderStyle = FViewInfo->PopupBorderStyle;
    next->ClientEdge = FViewInfo->ClientEdge;
    next->ShowCloseButton = FViewInfo->ShowCloseButton;
    next->MinSysPanelHeight = FViewInfo->MinSysPanelHeight;
    next->NativeStyle = FViewInfo->NativeStyle;
    next->Shadow = FViewInfo->Shadow;
    next->Sizeable = FViewInfo->Sizeable;
    next->SysPanelVisible = FViewInfo->SysPanelVisible;
    next->GripCorner = FViewInfo->GripCorner;
    // The old view info is destroyed here; pointers to it are invalid afterwards.
    FViewInfo = std::move(next);
}

void TvlCustomEditPopupWindow::CalculateViewInfo()
{
    // The view info works in the window's own coordinates, with the origin at its top left corner,
    // so mouse positions can be tested against its rectangles directly.
    FViewInfo->Bounds = Rect(0, 0, Width(), Height());
    // The look comes before Calculate, because a skin changes the border and edge widths.
    if (FEdit != nullptr) {
        FViewInfo->LookAndFeelKind = FEdit->GetPopupLookAndFeelKind();
        FViewInfo->SkinPainter = FEdit->GetPopupSkinPainter();
        FViewInfo->Painter = FEdit->GetPopupPainter();
    }
    FViewInfo->Calculate();
}

// Whatever R held is replaced by the client rectangle of the last calculation.
void TvlCustomEditPopupWindow::AdjustClientRect(TRect& R) const { R = FViewInfo->ClientRect; }

// The least size is the frame around an empty client area, read from the view info, so
// CalculateViewInfo must have run with the current settings.
void TvlCustomEditPopupWindow::GetMinSize(TSize& ASize)
{
    TRect extent;
    FViewInfo->GetClientExtent(extent);
    ASize.cx = extent.Left + extent.Right;
    ASize.cy = extent.Top + extent.Bottom;
    // The panel must hold both the close button and the grip, with 10 pixels to spare: 18 + 20 +
    // 10 = 48. A hidden close button adds 0.
    if (Sizeable() && SysPanelVisible())
        ASize.cx += FViewInfo->CloseButtonRect.Width() + FViewInfo->GripHitRect.Width() + 10;
}

void TvlCustomEditPopupWindow::GetOwnerScreenBounds(TRect& R) const
{
    if (FEdit != nullptr)
        R = FEdit->GetPopupOwnerScreenBounds();
    else
        TvlCustomPopupWindow::GetOwnerScreenBounds(R);
}

void TvlCustomEditPopupWindow::CalculateSize()
{
    // The final corner is known only once CalculatePosition has run. The size does not depend on
    // it, since the corner merely moves the panel's share of the extent between top and bottom.
    FViewInfo->GripCorner = 3;
    CalculateViewInfo();
    TRect owner;
    GetOwnerScreenBounds(owner);
    TRect extent;
    FViewInfo->GetClientExtent(extent);
    TSize minSize;
    GetMinSize(minSize);
    const TSize preferred = FPopupAutoSize && FEdit != nullptr ? FEdit->GetPopupWindowClientPreferredSize() : TSize{};
    int w = 0, h = 0;
    // An automatic width is the frame plus what the editor asks for. Otherwise a width of 0 means
    // the owner's: with an owner of 120 and FMinWidth 150 a sizeable popup gets 150, a fixed one
    // 120 unless its frame needs more.
    if (FPopupAutoSize)
        w = extent.Left + extent.Right + preferred.cx;
    else
        w = FPopupWidth != 0 ? FPopupWidth : owner.Width();
    if (Sizeable() && FMinWidth > 0)
        w = std::max(w, FMinWidth);
    if (FPopupAutoSize)
        h = extent.Top + extent.Bottom + preferred.cy;
    else
        h = FPopupHeight > 0 ? FPopupHeight : std::max(minSize.cy, FMinHeight);
    if (Sizeable() && FMinHeight > 0)
        h = std::max(h, FMinHeight);
    // While this flag is set CanResize accepts any size unchanged, so the computed size is neither
    // limited again nor put to the editor.
    const TvlEditRestore<bool> calculating(FViewInfoCalculating, true);
    SetBounds(Left(), Top(), std::max(w, int(minSize.cx)), std::max(h, int(minSize.cy)));
}

void TvlCustomEditPopupWindow::CalculatePosition(TPoint& P)
{
    TRect owner;
    GetOwnerScreenBounds(owner);
    AlignHorz = FEdit != nullptr ? FEdit->GetPopupHorzAlignment() : phaLeft;
    AlignVert = pvaBottom;
    Direction = podVertical;
    TvlCustomPopupWindow::CalculatePosition(P);
    TRect wa;
    GetDesktopWorkArea(TPoint{owner.Left, owner.Bottom}, wa);
    const int right = P.X + Width(), bottom = P.Y + Height();
    // The side to grow towards is read from where the inherited method put the window. With an
    // owner from 100 to 200, a right-aligned popup 150 wide lands at 50, ends at 200 and grows
    // left; had it been stopped by the work area's left edge, there would be no room that way.
    const bool growsLeft = (AlignHorz == phaRight && right == owner.Right && P.X != wa.Left) || right == owner.Left
                           || (right == wa.Right && P.X < owner.Right);
    const bool growsUp = bottom == owner.Top || (bottom == wa.Bottom && P.Y < owner.Bottom);
    // The corner away from the editor: 0 is top left, 1 top right, 2 bottom left and 3 bottom
    // right.
    FViewInfo->GripCorner = growsLeft ? (growsUp ? 0 : 2) : (growsUp ? 1 : 3);
    // Above the editor, the shadow at the popup's bottom would part the two, so the window moves
    // down by the shadow's 3 pixels.
    if (Shadow() && growsUp)
        P.Y += 3;
    // The new corner can move the panel, grip, close button and client area, so the view info is
    // calculated again.
    CalculateViewInfo();
}

bool TvlCustomEditPopupWindow::CanFitToWorkArea() const
{
    return FEdit == nullptr || FEdit->PopupCanFitToWorkArea();
}

// Both sizes go in as a wish and come out as what is allowed. A fixed popup, a size set by
// CalculateSize and an unchanged size pass as they are.
bool TvlCustomEditPopupWindow::CanResize(int& AWidth, int& AHeight)
{
    if (!Sizeable() || FViewInfoCalculating || (AWidth == Width() && AHeight == Height()))
        return true;
    TSize minSize;
    GetMinSize(minSize);
    const int minWidth = std::max(int(minSize.cx), FMinWidth), minHeight = std::max(int(minSize.cy), FMinHeight);
    AWidth = std::max(AWidth, minWidth);
    AHeight = std::max(AHeight, minHeight);
    TRect extent;
    FViewInfo->GetClientExtent(extent);
    // The editor judges the client area alone, so the frame is taken off before the question and
    // added back after it, with the minimum applied once more.
    TSize client{AWidth - extent.Left - extent.Right, AHeight - extent.Top - extent.Bottom};
    if (FEdit != nullptr && !FEdit->CanResizePopupClient(client)) {
        // A refusal also puts the current size back, because resizeTo ignores the result and goes
        // by the two values.
        AWidth = Width();
        AHeight = Height();
        return false;
    }
    AWidth = std::max(int(client.cx) + extent.Left + extent.Right, minWidth);
    AHeight = std::max(int(client.cy) + extent.Top + extent.Bottom, minHeight);
    return true;
}

// Turns the modal result into a close-up reason, anything but mrOk and mrCancel becoming
// vlpcrOther. The editor, if there is one, does the closing.
void TvlCustomEditPopupWindow::ModalResultCloseUp()
{
    int reason = vlpcrOther;
    if (ModalResult() == mrOk)
        reason = vlpcrAccept;
    else if (ModalResult() == mrCancel)
        reason = vlpcrCancel;
    if (FEdit != nullptr)
        FEdit->PopupCloseUp(reason);
    else
        CloseUp();
}

void TvlCustomEditPopupWindow::PopupWithFocus(TWinControl* AFocusedControl)
{
    if (FEdit != nullptr && !IsOwnerControlVisible())
        FEdit->DoFinalizePopup();
    TvlCustomPopupWindow::PopupWithFocus(AFocusedControl);
}

void TvlCustomEditPopupWindow::DoClosed()
{
    // A popup closed in the middle of a drag must not go on resizing at the first mouse move after
    // it opens again.
    FSizing = false;
    FSizingX = FSizingY = 0;
    TvlCustomPopupWindow::DoClosed();
}

void TvlCustomEditPopupWindow::DoClosing()
{
    // Sizing is live: there is no frame to hide.
    TvlCustomPopupWindow::DoClosing();
}

void TvlCustomEditPopupWindow::Resize()
{
    TvlCustomPopupWindow::Resize();
    // The rectangles all derive from Width() and Height(), so a new size makes them stale.
    CalculateViewInfo();
}

void TvlCustomEditPopupWindow::PaintWindow(HDC DC)
{
    TCanvas base;
    base.SetHandle(DC);
    TvlCanvas canvas(&base);
    FViewInfo->Paint(&canvas);
    // The canvas only borrows the DC and lets go of it before the child controls are painted over
    // the frame.
    base.SetHandle(nullptr);
    PaintControls(DC);
}

// ------------------------------------------------------------ mouse

void TvlCustomEditPopupWindow::setCloseButtonState(uint8_t AState)
{
    // MouseMove calls this for each movement over the popup; without the test every one would
    // repaint the window.
    if (FViewInfo->CloseButtonState == AState)
        return;
    FViewInfo->CloseButtonState = AState;
    if (HandleAllocated())
        Invalidate();
}

void TvlCustomEditPopupWindow::updateSizingCursor(int X, int Y)
{
    TCursor cursor = crDefault;
    if (FViewInfo->IsSizingPlace(X, Y)) {
        const int dx = FViewInfo->SizingDirectionX, dy = FViewInfo->SizingDirectionY;
        // Equal signs mean the top-left or bottom-right corner, unequal ones the other two.
        if (dx != 0 && dy != 0)
            cursor = dx == dy ? crSizeNWSE : crSizeNESW;
        else if (dx != 0)
            cursor = crSizeWE;
        else if (dy != 0)
            cursor = crSizeNS;
    }
    SetCursor(cursor);
}

void TvlCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomPopupWindow::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TPoint p{X, Y};
    // The close button is tested first, so a press on it does not start a resize.
    if (FViewInfo->SysPanelVisible && FViewInfo->CloseButtonRect.Contains(p)) {
        setCloseButtonState(3);
        return;
    }
    if (FViewInfo->IsSizingPlace(X, Y)) {
        FSizing = true;
        FSizingX = FViewInfo->SizingDirectionX;
        FSizingY = FViewInfo->SizingDirectionY;
        FSizingStartBounds = BoundsRect();
        // Screen coordinates, since client ones shift when the left or top edge moves. With the
        // right edge at 500 and the press at 495 the offset is -5, so moving the mouse to 530 puts
        // the edge at 535.
        const TPoint screen = ClientToScreen(p);
        // The grab offset from the moving edges.
        FGrabOffset.X = FSizingX > 0 ? screen.X - FSizingStartBounds.Right : screen.X - FSizingStartBounds.Left;
        FGrabOffset.Y = FSizingY > 0 ? screen.Y - FSizingStartBounds.Bottom : screen.Y - FSizingStartBounds.Top;
    }
}

void TvlCustomEditPopupWindow::resizeTo(const TPoint& AScreenPoint)
{
    // Each move starts from the bounds at the press, not the current ones, so limits hit on the
    // way leave no lasting drift between mouse and edge.
    TRect r = FSizingStartBounds;
    if (FSizingX > 0)
        r.Right = AScreenPoint.X - FGrabOffset.X;
    else if (FSizingX < 0)
        r.Left = AScreenPoint.X - FGrabOffset.X;
    if (FSizingY > 0)
        r.Bottom = AScreenPoint.Y - FGrabOffset.Y;
    else if (FSizingY < 0)
        r.Top = AScreenPoint.Y - FGrabOffset.Y;
    // Inside the work area at the mouse.
    TRect wa;
    GetDesktopWorkArea(AScreenPoint, wa);
    r.Left = std::max(r.Left, wa.Left);
    r.Top = std::max(r.Top, wa.Top);
    r.Right = std::min(r.Right, wa.Right);
    r.Bottom = std::min(r.Bottom, wa.Bottom);
    // At least one pixel of it stays beside the editor.
    TRect owner;
    GetOwnerScreenBounds(owner);
    if (FSizingX < 0)
        r.Left = std::min(r.Left, owner.Right - 1);
    if (FSizingX > 0)
        r.Right = std::max(r.Right, owner.Left + 1);
    int w = r.Width(), h = r.Height();
    // Runs after the limits above, so the minimum size has the last word over the work area.
    CanResize(w, h);
    // Anchored at the edges that do not move.
    if (FSizingX < 0)
        r.Left = FSizingStartBounds.Right - w;
    else
        r.Right = r.Left + w;
    // The far edge stays put even if the size was corrected. When the top moves, the bottom is at
    // 400 and a wished height of 50 is raised to 120, the top goes to 280.
    if (FSizingY < 0)
        r.Top = FSizingStartBounds.Bottom - h;
    else
        r.Bottom = r.Top + h;
    if (r != BoundsRect())
        SetBoundsRect(r);
}

void TvlCustomEditPopupWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomPopupWindow::MouseMove(Shift, X, Y);
    const TPoint p{X, Y};
    if (FSizing) {
        if (Shift.Contains(ssLeft))
            resizeTo(ClientToScreen(p));
        return;
    }
    // Hot tracking waits until no button is held, so a pressed close button stays in state 3 until
    // MouseUp.
    if (!Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle) && FViewInfo->SysPanelVisible
        && !FViewInfo->CloseButtonRect.IsEmpty())
        setCloseButtonState(FViewInfo->CloseButtonRect.Contains(p) ? 2 : 1);
    updateSizingCursor(X, Y);
}

void TvlCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomPopupWindow::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if (FSizing) {
        FSizing = false;
        // The client rectangle must be current before the editor places its children in it.
        CalculateViewInfo();
        if (FEdit != nullptr) {
            FEdit->PopupSizeChangedByUser();
            FEdit->PositionPopupWindowChildren(FViewInfo->ClientRect);
            FEdit->StorePopupSize();
        }
        return;
    }
    // A release counts as a click only if the press began on the close button.
    if (FViewInfo->CloseButtonState != 3)
        return;
    // Released outside the button: it only lets go.
    if (!FViewInfo->CloseButtonRect.Contains(TPoint{X, Y})) {
        setCloseButtonState(1);
        return;
    }
    if (CloseQuery()) {
        if (FEdit != nullptr)
            FEdit->PopupCloseUp(vlpcrOther);
        else
            CloseUp();
    }
    // The popup may still be open, as when CloseQuery refuses; the mouse is then over the button,
    // which shows hot. A closed popup goes back to normal for its next opening.
    setCloseButtonState(IsVisible() ? 2 : 1);
}

void TvlCustomEditPopupWindow::MouseLeave(TControl* AControl)
{
    TvlCustomPopupWindow::MouseLeave(AControl);
    // Leaving a child control is not leaving the popup, so button and cursor stay as they are.
    if (AControl != this)
        return;
    setCloseButtonState(1);
    SetCursor(crDefault);
}

// ------------------------------------------------------------ characters

void TvlCustomEditPopupWindow::SendCharToFocusedControl(QChar AChar)
{
    // Only a control inside the popup gets it: sent back to the editor, the
    // character would be forwarded here again without end.
    TWinControl* focused = controlOfWidget(QApplication::focusWidget());
    // The popup is tested by itself because liesInside counts a control as inside itself.
    if (focused == nullptr || focused == this || !liesInside(focused, this))
        return;
    focused->Perform(WM_CHAR, AChar.unicode(), 0);
}

void TvlCustomEditPopupWindow::Dispatch(TMessage& Message)
{
    if (Message.Msg == VLM_EDITPOPUPKEYCHAR) {
        // A hidden popup drops the character, but the message still ends here and is not passed
        // on.
        if (IsVisible())
            SendCharToFocusedControl(QChar(char16_t(Message.WParam)));
        return;
    }
    if (Message.Msg == VLM_POPUPWINDOW) {
        // The control to focus does not travel in the message, so FPendingFocusedControl must be
        // set before it arrives.
        PopupWithFocus(FPendingFocusedControl);
        return;
    }
    TvlCustomPopupWindow::Dispatch(Message);
}
