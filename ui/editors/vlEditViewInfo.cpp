// Measuring and painting an editor or a grid cell: the view data lays out
// the frame and the buttons, the view info draws them.
#include <algorithm>
#include <limits>

#include "platform/controls/Forms.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/foundation/vlLookAndFeels.h"
#include "ui/foundation/vxOffice11.h"
#include "ui/foundation/vxThemeManager.h"

namespace {

// Parts, states and properties of the edit and button themes.
constexpr int EP_EDITTEXT = 1;
constexpr int EP_BACKGROUND = 3;
constexpr int TMT_FILLCOLOR = 3802;

// Turns an editor border style into a frame width by casting it to the container's border
// enumeration, so the two enumerations must keep matching numeric values. Reordering either one
// changes the measured frame and the drawn one.
int containerBorderWidth(TvlEditBorderStyle AStyle)
{
    return GetContainerBorderWidth(TvlContainerBorderStyle(AStyle));
}

// Moves each side inwards by its own extent: (0, 0, 100, 20) less (2, 2, 2, 2) gives (2, 2, 98,
// 18). Nothing is clamped, so a 3 pixel wide rectangle less 2 on both sides comes out inverted,
// with Left at 2 and Right at 1. Callers have to test the width or allow for that.
TRect shrink(const TRect& R, const TRect& AExtent)
{
    return Rect(R.Left + AExtent.Left, R.Top + AExtent.Top, R.Right - AExtent.Right, R.Bottom - AExtent.Bottom);
}

bool anyMouseButton(TShiftState AShift)
{
    return AShift.Contains(ssLeft) || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
}

// Maps by name rather than by cast, so the draw states and the painter's states can be numbered
// independently. A state without a case of its own is drawn as normal.
TvlButtonState painterButtonState(TvlEditButtonDrawState AState)
{
    switch (AState) {
    case bdsDisabled:
        return vlbsDisabled;
    case bdsPressed:
        return vlbsPressed;
    case bdsHot:
        return vlbsHot;
    default:
        return vlbsNormal;
    }
}

// The kinds of the skin painter's editor-button drawing.
uint8_t painterButtonKind(TvlEditButtonKind AKind)
{
    switch (AKind) {
    case bkEllipsis:
        return 3;
    case bkDown:
        return 1;
    default:
        return 2;
    }
}

}  // namespace

// ---------------------------------------------------------------- view info

TvlCustomEditViewInfo::TvlCustomEditViewInfo() = default;
TvlCustomEditViewInfo::~TvlCustomEditViewInfo() = default;

// The editor part is copied when the source is an editor view info. The base call runs for any
// source, so assigning from a plain container view info still takes over the container part and
// leaves the buttons as they were.
void TvlCustomEditViewInfo::Assign(const TObject* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomEditViewInfo*>(Source)) {
        SetBackgroundColor(source->BackgroundColor());
        BorderColor = source->BorderColor;
        EditBorderStyle = source->EditBorderStyle;
        ContainerState = source->ContainerState;
        NativeState = source->NativeState;
        // The list takes the source's length before the loop, so one index is valid in both lists.
        // The button infos are copied into this object's own instances, and the two view infos
        // never share one.
        SetButtonsInfoCount(int(source->ButtonsInfo.size()));
        for (size_t i = 0; i < ButtonsInfo.size(); ++i)
            ButtonsInfo[i]->Assign(source->ButtonsInfo[i].get());
        PressedButton = source->PressedButton;
        SelectedButton = source->SelectedButton;
    }
    TvlContainerViewInfo::Assign(Source);
}

// Shifts the rectangles this class adds and those of the buttons, leaving the container's part to
// the base. A rectangle added to this class or to the button info belongs here too, or it stays
// behind when a calculated view info is moved.
void TvlCustomEditViewInfo::Offset(int DX, int DY)
{
    TvlContainerViewInfo::Offset(DX, DY);
    OffsetRect(InnerEditRect, DX, DY);
    OffsetRect(ShadowRect, DX, DY);
    for (const auto& button : ButtonsInfo) {
        OffsetRect(button->Bounds, DX, DY);
        OffsetRect(button->VisibleBounds, DX, DY);
    }
}

// Builds the region that differs from an older view info, on top of what the base finds. With an
// unchanged frame the buttons add their own differences one by one; otherwise the whole of Bounds
// is added. An old view info of another type leaves the base's answer as it is. The caller owns
// the returned region.
std::unique_ptr<TvlRegion> TvlCustomEditViewInfo::GetUpdateRegion(const TvlContainerViewInfo* AOldViewInfo) const
{
    std::unique_ptr<TvlRegion> region = TvlContainerViewInfo::GetUpdateRegion(AOldViewInfo);
    const auto* old = dynamic_cast<const TvlCustomEditViewInfo*>(AOldViewInfo);
    if (old == nullptr)
        return region;
    // A changed border colour does not count when there is no border to show it. The equal button
    // count is part of the test because the loop below pairs old and new buttons by index and
    // would otherwise read past the shorter list.
    const bool sameFrame = (old->BorderColor == BorderColor || EditBorderStyle == ebsNone) &&
                           old->EditBorderStyle == EditBorderStyle &&
                           old->ButtonsInfo.size() == ButtonsInfo.size() && old->NativeState == NativeState;
    if (sameFrame) {
        for (size_t i = 0; i < ButtonsInfo.size(); ++i) {
            const TvlRegion buttonRegion(ButtonsInfo[i]->GetUpdateRegion(old->ButtonsInfo[i].get()));
            UniteRegions(region.get(), &buttonRegion);
        }
    } else if (!IsRectEmpty(Bounds)) {
        const TvlRegion whole(Bounds);
        UniteRegions(region.get(), &whole);
    }
    return region;
}

void TvlCustomEditViewInfo::Paint(TvlCanvas* ACanvas)
{
    if (OnPaint)
        OnPaint(this, ACanvas);
    TvlContainerViewInfo::Paint(ACanvas);
}

void TvlCustomEditViewInfo::GetColorSettingsByPainter(TColor& ABackground, TColor& AText) const
{
    ABackground = clDefault;
    AText = clDefault;
}

// Answers with the visible button index, -1 for the rest of the area inside the border, or -2
// outside it. The point is compared with the stored rectangles as it is, whereas IsHotTrackAt
// first subtracts Left and Top. Visible bounds are tested, so the cut-off part of a button is not
// hit.
int TvlCustomEditViewInfo::GetPart(const TPoint& APoint) const
{
    for (size_t i = 0; i < ButtonsInfo.size(); ++i)
        if (PtInRect(ButtonsInfo[i]->VisibleBounds, APoint))
            return int(i);
    return PtInRect(BorderRect, APoint) ? -1 : -2;
}

// The counterpart of GetPart. A button index gives the full bounds, including any cut-off part,
// and -1 gives what the buttons leave free. With a border rectangle from 2 to 98 and a right
// button visible from 81 to 98, part -1 runs from 2 to 81. Other values give an empty rectangle.
TRect TvlCustomEditViewInfo::GetPartRect(int APart) const
{
    if (APart >= 0 && APart < int(ButtonsInfo.size()))
        return ButtonsInfo[size_t(APart)]->Bounds;
    if (APart != -1)
        return TRect{};
    TRect r = BorderRect;
    for (const auto& button : ButtonsInfo) {
        if (IsRectEmpty(button->VisibleBounds))
            continue;
        if (button->Data.LeftAlignment)
            r.Left = std::max(r.Left, button->VisibleBounds.Right);
        else
            r.Right = std::min(r.Right, button->VisibleBounds.Left);
    }
    return r;
}

bool TvlCustomEditViewInfo::Repaint(TWinControl* AControl, const TvlCustomEditViewInfo* AOldViewInfo)
{
    return RepaintExceptInnerEdit(AControl, TRect{}, AOldViewInfo);
}

// Compares with the old view info and invalidates the smallest area that covers the difference,
// sparing the inner edit where it can. Without an old view info it invalidates everything but the
// inner edit and still answers false, so false does not mean that nothing was invalidated. A
// control without a window handle is left alone.
bool TvlCustomEditViewInfo::RepaintExceptInnerEdit(TWinControl* AControl, const TRect& AInnerEditRect,
                                                   const TvlCustomEditViewInfo* AOldViewInfo)
{
    if (AControl == nullptr || !AControl->HandleAllocated())
        return false;
    const TPoint position{Left, Top};
    // The stored rectangles are relative to the view info, while the window needs them in its own
    // coordinates. What is passed to invalidate goes through this shift by Left and Top first, or
    // the excluded area would not line up with the invalidated one.
    const auto moved = [&](TRect R) {
        OffsetRect(R, position.X, position.Y);
        return R;
    };
    const TRect r = moved(Bounds);
    TRect inner;
    if (!IsRectEmpty(AInnerEditRect))
        IntersectRect(inner, AInnerEditRect, ClientRect);
    inner = moved(inner);
    // Invalidates the bounds except for one rectangle and tells whether it did so. If the
    // exception equals the whole bounds, nothing is left to repaint and the call is skipped.
    const auto invalidate = [&](const TRect& AExcept, bool AErase) {
        if (IsRectEmpty(r) || r == AExcept)
            return false;
        InternalInvalidate(AControl->Handle(), r, AExcept, AErase);
        return true;
    };
    if (AOldViewInfo == nullptr) {
        invalidate(inner, HasBackground);
        return false;
    }
    bool result = false;
    const bool sameButtonCount = AOldViewInfo->ButtonsInfo.size() == ButtonsInfo.size();
    const bool changed = AOldViewInfo->NativeState != NativeState ||
                         AOldViewInfo->BackgroundColor() != BackgroundColor() ||
                         (!(AOldViewInfo->ContainerState == ContainerState) && IsRepaintOnStateChangingNeeded()) ||
                         !sameButtonCount;
    // A change of theme state, background, container state or button count touches the whole
    // surface, so all but the inner edit is repainted. If the border alone changed, the area
    // inside the border is the exception, and just the frame strip is repainted.
    if (changed)
        result = invalidate(inner, AOldViewInfo->HasBackground);
    else if ((EditBorderStyle != ebsNone && AOldViewInfo->BorderColor != BorderColor) ||
             AOldViewInfo->EditBorderStyle != EditBorderStyle)
        result = invalidate(moved(BorderRect), AOldViewInfo->HasBackground);
    // Pairs old and new buttons by index, which needs equal counts; with different counts the
    // whole bounds were invalidated above. Repaint stands on the left of the || on purpose: the
    // other way round, a result that is already true would keep the remaining buttons from being
    // repainted.
    if (sameButtonCount)
        for (size_t i = 0; i < ButtonsInfo.size(); ++i)
            result = ButtonsInfo[i]->Repaint(AControl, AOldViewInfo->ButtonsInfo[i].get(), position) || result;
    return result;
}

bool TvlCustomEditViewInfo::IsHotTrack() const
{
    return std::any_of(ButtonsInfo.begin(), ButtonsInfo.end(),
                       [](const auto& button) { return button->Data.State == bdsHot; });
}

// Takes a point in the control's coordinates and brings it into the view info's own by subtracting
// Left and Top: with Left at 40, a point at 125 is tested as 85. It asks about position alone,
// while IsHotTrack looks at the states of the last calculation.
bool TvlCustomEditViewInfo::IsHotTrackAt(const TPoint& APoint) const
{
    const TPoint p{APoint.X - Left, APoint.Y - Top};
    return std::any_of(ButtonsInfo.begin(), ButtonsInfo.end(),
                       [&p](const auto& button) { return PtInRect(button->Bounds, p); });
}

bool TvlCustomEditViewInfo::NeedShowHint(TvlCanvas* ACanvas, const TPoint& APoint, TRect& ARect,
                                         bool& AIsMultiLine, String& AText)
{
    return NeedShowHintInBounds(ACanvas, APoint, ARect, AIsMultiLine, AText, TRect{});
}

// At this level just the buttons have hints. Any other part gives false with an empty text, and so
// does a button whose short hint is empty. ARect is filled in only when the answer is true.
bool TvlCustomEditViewInfo::NeedShowHintInBounds(TvlCanvas*, const TPoint& APoint, TRect& ARect,
                                                 bool& AIsMultiLine, String& AText, const TRect&)
{
    AIsMultiLine = false;
    AText.clear();
    const int part = GetPart(APoint);
    if (part < 0)
        return false;
    AText = GetShortHint(ButtonsInfo[size_t(part)]->Data.Hint);
    if (AText.isEmpty())
        return false;
    // A temporary hint window serves to measure the text and is never shown here. The measured
    // rectangle is then moved to the cursor position and down by the system cursor height, so that
    // the hint does not open under the pointer.
    THintWindow window(nullptr);
    ARect = window.CalcHintRect(Screen != nullptr ? Screen->Width() : 1024, AText, nullptr);
    TPoint cursor;
    InternalGetCursorPos(cursor);
    OffsetRect(ARect, cursor.X, cursor.Y + GetSystemMetrics(SM_CYCURSOR));
    return true;
}

void TvlCustomEditViewInfo::SaveButtonsState()
{
    LastPressedButton = PressedButton;
    LastSelectedButton = SelectedButton;
}

// Brings the list to the wanted length and treats a negative count as zero. Entries that stay keep
// their contents, which LayOutButtons relies on: it reads a button's previous state from there to
// tell a continued press from a new one. Dropped entries are destroyed, so pointers to them must
// not be held across a calculation.
void TvlCustomEditViewInfo::SetButtonsInfoCount(int ACount)
{
    const size_t count = size_t(std::max(ACount, 0));
    if (ButtonsInfo.size() > count)
        ButtonsInfo.resize(count);
    while (ButtonsInfo.size() < count)
        ButtonsInfo.push_back(std::make_unique<TvlEditButtonViewInfo>());
}

// ---- background

bool TvlCustomEditViewInfo::DrawCustomBackground(TvlCanvas* ACanvas)
{
    bool handled = false;
    if (IsCustomBackground())
        OnDrawBackground(this, ACanvas, handled);
    return handled;
}

bool TvlCustomEditViewInfo::IsBackgroundTransparent() const
{
    if (IsInplace)
        return IsCustomBackground() || Transparent || (Edit != nullptr && Edit->IsTransparentBackground());
    // Standalone: the parent's or the theme's background shows through.
    return Transparent || (Edit != nullptr && Edit->IsTransparentBackground());
}

// Fills ARect but spares ABackgroundRect, which is cut out of the clip until the state is
// restored. In place, a custom handler comes first and the colour follows if it declined and the
// background is not transparent. Standalone, a transparent editor shows the parent's background,
// unless the caller has drawn that already or there is no editor.
void TvlCustomEditViewInfo::DrawEditBackground(TvlCanvas* ACanvas, const TRect& ARect, const TRect& ABackgroundRect,
                                               bool AIsBackgroundPreDrawn)
{
    ACanvas->SaveState();
    if (!IsRectEmpty(ABackgroundRect))
        ACanvas->ExcludeClipRect(ABackgroundRect);
    if (IsInplace) {
        if (!DrawCustomBackground(ACanvas) && !IsBackgroundTransparent())
            vlEditFillRect(ACanvas, ARect, BackgroundColor());
    } else if (IsBackgroundTransparent()) {
        if (!AIsBackgroundPreDrawn && Edit != nullptr)
            ThemeLibrary()->DrawThemeParentBackground(Edit, ACanvas->Handle(), ARect);
    } else {
        vlEditFillRect(ACanvas, ARect, BackgroundColor());
    }
    ACanvas->RestoreState();
}

void TvlCustomEditViewInfo::DrawNativeStyleEditBackground(TvlCanvas* ACanvas, bool ADrawBackground,
                                                          TColor ABackgroundColor)
{
    // In place or without a border the themed frame takes the bounds, else
    // the frame's own rectangle (the bounds less the shadow).
    TRect frame = Bounds;
    if (!IsInplace && EditBorderStyle != ebsNone && Shadow) {
        frame.Right -= cxContainerShadowWidth;
        frame.Bottom -= cxContainerShadowWidth;
    }
    IvxThemeLibrary* library = ThemeLibrary();
    // The colour fill at the end covers this rectangle, not the whole frame, so the themed border
    // drawn before it stays visible.
    TRect content = IsInplace ? ClientRect : BorderRect;
    if (const HTHEME theme = OpenTheme(totEdit)) {
        // A partially transparent theme part lets through what lies beneath it, so the parent's
        // background has to be there first. Without an attached editor there is no parent to ask,
        // and the theme part is drawn directly.
        if (library->IsThemeBackgroundPartiallyTransparent(theme, EP_EDITTEXT, NativeState) && Edit != nullptr)
            library->DrawThemeParentBackground(Edit, ACanvas->Handle(), frame);
        library->DrawThemeBackground(theme, ACanvas->Handle(), EP_EDITTEXT, NativeState, frame);
    }
    if (ADrawBackground && !Transparent)
        vlEditFillRect(ACanvas, content, ABackgroundColor);
}

// Paints the editor without its text: a custom background if the handler takes it, else the themed
// frame, else the classic frame with the background colour; the buttons follow at the end. Without
// AWholeBackground the client area is left unfilled in the classic branches, for whoever draws the
// content.
void TvlCustomEditViewInfo::DrawCustomEdit(TvlCanvas* ACanvas, bool AWholeBackground)
{
    ACanvas->SaveState();
    // The button areas are cut out so the background is not painted under buttons that cover it
    // themselves. Where the theme part is partially transparent the background must lie beneath,
    // so the cut is skipped. The first button's flag decides for all of them.
    if (!ButtonsInfo.empty() && !ButtonsInfo[0]->Data.BackgroundPartiallyTransparent)
        for (const auto& button : ButtonsInfo)
            ACanvas->ExcludeClipRect(button->VisibleBounds);
    if (!DrawCustomBackground(ACanvas)) {
        if (NativeStyle) {
            DrawNativeStyleEditBackground(ACanvas, AWholeBackground, BackgroundColor());
        } else {
            DrawFrame(ACanvas);
            if (!Transparent) {
                if (IsInplace) {
                    // No frame in place: the content offsets around the
                    // client area take the background too.
                    if (AWholeBackground)
                        vlEditFillRect(ACanvas, Bounds, BackgroundColor());
                    else
                        FillRectExceptInner(ACanvas, Bounds, ClientRect,
                                            GetSolidBrushForCxCanvas(ACanvas, BackgroundColor()));
                } else if (AWholeBackground) {
                    vlEditFillRect(ACanvas, BorderRect, BackgroundColor());
                }
            }
        }
    }
    // The clip has to be restored before the buttons are drawn. Otherwise the rectangles excluded
    // above would still be clipped away and the buttons would not appear.
    ACanvas->RestoreState();
    DrawButtons(ACanvas);
}

// ---- buttons

void TvlCustomEditViewInfo::DrawButtons(TvlCanvas* ACanvas)
{
    // An editor may draw its buttons itself on that device context.
    if (FDrawingButtons || (Edit != nullptr && Edit->IsButtonDC(ACanvas->Handle())))
        return;
    // Keeps a nested call, for example from a custom draw handler that paints the view info again,
    // from drawing the buttons recursively. The guard needs its name: an unnamed temporary would
    // put the flag back at the end of this statement. It also restores the flag when a handler
    // throws.
    const TvlEditRestore<bool> drawing(FDrawingButtons, true);
    for (size_t i = 0; i < ButtonsInfo.size(); ++i)
        DrawButton(ACanvas, int(i));
}

// Runs the custom draw handler and falls back to the built-in drawing if it did not take over. The
// button first receives the current background colour, since that may have changed after the
// layout. A button with no room has empty visible bounds and is skipped.
void TvlCustomEditViewInfo::DrawButton(TvlCanvas* ACanvas, int AButtonVisibleIndex)
{
    TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    button->Data.BackgroundColor = BackgroundColor();
    if (IsRectEmpty(button->VisibleBounds))
        return;
    ACanvas->SaveState();
    // A button wider than its room has bounds reaching past the border. With a border rectangle
    // from 0 to 50 and a right button 60 wide, the bounds run from -10 to 50, and without the clip
    // the first 10 pixels would be painted outside the editor.
    const TRect& b = button->Bounds;
    if (b.Left < BorderRect.Left || b.Top < BorderRect.Top || b.Right > BorderRect.Right ||
        b.Bottom > BorderRect.Bottom)
        ACanvas->IntersectClipRect(button->VisibleBounds);
    bool handled = false;
    if (OnCustomDrawButton)
        OnCustomDrawButton(this, ACanvas, AButtonVisibleIndex, handled);
    if (!handled)
        InternalDrawButton(ACanvas, AButtonVisibleIndex);
    ACanvas->RestoreState();
}

void TvlCustomEditViewInfo::InternalDrawButton(TvlCanvas* ACanvas, int AButtonVisibleIndex)
{
    TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    const TRect bounds = button->Bounds;
    // A glyph (or a skin) is drawn in several passes: off-screen, so the
    // button never shows half drawn.
    const bool offScreen = (IsGlyphValid(button->Glyph) || Painter != nullptr) && !IsRectEmpty(bounds);
    std::unique_ptr<TBitmap> bitmap;
    std::unique_ptr<TvlCanvas> bitmapCanvas;
    TvlCanvas* canvas = ACanvas;
    if (offScreen) {
        bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(bounds.Width(), bounds.Height());
        bitmapCanvas = std::make_unique<TvlCanvas>(bitmap->Canvas());
        // The origin lets the drawing code keep using the editor's coordinates on the bitmap: a
        // button at (80, 2) lands at (0, 0) of the bitmap. The font is carried over below because
        // the new canvas does not start with the target's.
        bitmapCanvas->SetWindowOrg(bounds.TopLeft());
        if (const TFont* font = ACanvas->Font())
            bitmapCanvas->SetFont(font);
        canvas = bitmapCanvas.get();
    }
    TColor background = button->Data.BackgroundColor;
    TColor text = clBtnText;
    TRect backgroundRect = bounds;
    TRect contentRect = bounds;
    // This step comes first because it supplies the others. It draws the frame, narrows the
    // rectangles for the background and the content, and picks their colours. A handler that draws
    // the border itself leaves the two colours at the values set just above.
    DrawButtonBorder(canvas, AButtonVisibleIndex, background, text, backgroundRect, contentRect);
    bool handled = false;
    if (OnCustomDrawButtonBackground)
        OnCustomDrawButtonBackground(this, canvas, backgroundRect, AButtonVisibleIndex, handled);
    if (!handled) {
        if (button->Data.NativePart != 0)
            DrawNativeButtonBackground(canvas, AButtonVisibleIndex, backgroundRect);
        else
            DrawButtonBackground(canvas, AButtonVisibleIndex, backgroundRect, background);
    }
    // In a painted cell without an editor the state alone decides. With an editor, the left mouse
    // button must also be down on the button, so a button in the pressed state for another reason
    // is not drawn with its content shifted.
    const bool pressedLook = button->Data.State == bdsPressed && (Edit == nullptr || Edit->LeftButtonDownOnButton());
    DrawButtonContent(canvas, AButtonVisibleIndex, pressedLook, background, text, contentRect);
    if (offScreen) {
        // The canvas works on the bitmap, so it is released before the bitmap is copied to the
        // target. From here on the local canvas pointer no longer refers to a live object and must
        // not be used.
        bitmapCanvas.reset();
        ACanvas->Draw(bounds.Left, bounds.Top, bitmap.get());
    }
}

// The theme's button part reports where its content goes; without a theme, or if the query fails,
// the content takes the whole button. For a combo button the content rectangle stays empty on
// purpose: the theme draws the arrow with the background, and DrawButtonContent then clips away
// its own.
void TvlCustomEditViewInfo::DrawNativeButtonBorder(TvlCanvas* ACanvas, int AButtonVisibleIndex,
                                                   TRect& ABackgroundRect, TRect& AContentRect)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    ABackgroundRect = button->Bounds;
    AContentRect = TRect{};
    if (button->Data.ComboBoxStyle)
        return;
    const HTHEME theme = OpenTheme(totButton);
    if (theme == 0 || ThemeLibrary()->GetThemeBackgroundContentRect(theme, ACanvas->Handle(), button->Data.NativePart,
                                                                    button->Data.NativeState, button->Bounds,
                                                                    AContentRect) != S_OK)
        AContentRect = button->Bounds;
}

void TvlCustomEditViewInfo::DrawNativeButtonBackground(TvlCanvas* ACanvas, int AButtonVisibleIndex, const TRect&)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    if (const HTHEME theme = OpenTheme(button->Data.ComboBoxStyle ? totComboBox : totButton))
        ThemeLibrary()->DrawThemeBackground(theme, ACanvas->Handle(), button->Data.NativePart,
                                            button->Data.NativeState, button->Bounds);
}

// Tries four sources in order: the custom handler, the theme, the skin painter and the classic
// styles. The first that applies sets the background and content rectangles. If the handler is
// called but does not take over, the later branches overwrite the rectangles it was given.
void TvlCustomEditViewInfo::DrawButtonBorder(TvlCanvas* ACanvas, int AButtonVisibleIndex, TColor& ABackgroundColor,
                                             TColor& ATextColor, TRect& ABackgroundRect, TRect& AContentRect)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    const TvlEditButtonViewInfoData& d = button->Data;
    TRect r = button->Bounds;
    bool handled = false;
    if (OnCustomDrawButtonBorder) {
        ABackgroundRect = AContentRect = r;
        OnCustomDrawButtonBorder(this, ACanvas, AButtonVisibleIndex, ABackgroundRect, AContentRect, handled);
        if (handled)
            return;
    }
    if (d.NativePart != 0) {
        DrawNativeButtonBorder(ACanvas, AButtonVisibleIndex, ABackgroundRect, AContentRect);
        return;
    }
    if (Painter != nullptr) {
        // The painter may answer clDefault for a colour, meaning it has no preference, and a
        // system colour then stands in. A transparent button takes the editor's background instead
        // of either.
        TColor color = Painter->DefaultEditorBackgroundColor(d.State == bdsDisabled);
        if (color == clDefault)
            color = d.State == bdsDisabled ? clBtnFace : clWindow;
        ABackgroundColor = d.Transparent ? BackgroundColor() : color;
        const TColor text = Painter->EditButtonGlyphColor();
        ATextColor = text == clDefault ? clBtnText : text;
        ABackgroundRect = AContentRect = r;
        return;
    }
    auto frame = [&](TColor AColor) {
        ACanvas->FrameRect(r, AColor);
        InflateRect(r, -1, -1);
    };
    auto complexFrame = [&](TColor ALeftTop, TColor ARightBottom) {
        ACanvas->DrawComplexFrame(r, ALeftTop, ARightBottom);
        InflateRect(r, -1, -1);
    };
    auto sideLines = [&](TColor AColor) {
        ACanvas->FillRectByColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), AColor);
        ACanvas->FillRectByColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), AColor);
        r.Left += 1;
        r.Right -= 1;
    };
    const bool pressed = d.State == bdsPressed;
    const bool hot = d.State == bdsHot;
    ATextColor = clBtnText;
    TColor background = clBtnFace;
    TvlEditButtonStyle style = d.Style;
    // A simple button has no look of its own for pressed and hot and borrows the flat one. The
    // change is made to the local copy, so the stored style stays simple for the next calculation.
    if (style == btsSimple && (pressed || hot))
        style = btsFlat;
    switch (style) {
    // Both branches draw two rings, so the content rectangle is the same size pressed or not: a
    // button at (0, 0, 17, 20) leaves (2, 2, 15, 18). A change in the number of rings in one
    // branch would make the content jump on a press.
    case bts3D:
        if (pressed) {
            frame(clBtnShadow);
            frame(d.Transparent ? BackgroundColor() : background);
        } else {
            complexFrame(cl3DLight, cl3DDkShadow);
            complexFrame(clBtnHighlight, clBtnShadow);
        }
        break;
    case btsFlat: {
        const TColor back = d.Transparent ? BackgroundColor() : background;
        ACanvas->FillRectByColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), back);
        ++r.Left;
        // The right column is noted before r.Right moves and is painted after the frame. From 0 to
        // 17, the side columns take 0 and 16, the frame goes around 1 to 16, and the content is
        // left with 2 to 15.
        TRect right = Rect(r.Right - 1, r.Top, r.Right, r.Bottom);
        --r.Right;
        if (pressed)
            complexFrame(clBtnShadow, clBtnHighlight);
        else
            complexFrame(clBtnHighlight, clBtnShadow);
        ACanvas->FillRectByColor(right, back);
        break;
    }
    case btsSimple: {
        const TColor back = d.Transparent ? BackgroundColor() : background;
        // On a transparent editor the outer ring is not painted, but the rectangle still shrinks
        // by the same pixel, so the content sits in the same place in both cases.
        if (!Transparent)
            frame(d.BackgroundColor);
        else
            InflateRect(r, -1, -1);
        sideLines(back);
        break;
    }
    case btsHotFlat: {
        background = pressed ? clBtnText : hot ? clBtnShadow : clBtnFace;
        const TColor back = d.Transparent ? BackgroundColor() : background;
        // The innermost button is the one next to the text: the rightmost of the left group or the
        // leftmost of the right group. It gets a full frame. The others get their inner side in
        // the background colour, so neighbouring buttons are not parted by a double line.
        const bool innerMost = d.LeftAlignment ? d.Rightmost : d.Leftmost;
        if (innerMost) {
            frame(clBtnShadow);
        } else {
            // Three outer sides in the shadow, the inner side in the background.
            const TRect b = r;
            ACanvas->FillRectByColor(Rect(b.Left, b.Top, b.Right, b.Top + 1), clBtnShadow);
            ACanvas->FillRectByColor(Rect(b.Left, b.Bottom - 1, b.Right, b.Bottom), clBtnShadow);
            const TRect outer = d.LeftAlignment ? Rect(b.Left, b.Top, b.Left + 1, b.Bottom)
                                                : Rect(b.Right - 1, b.Top, b.Right, b.Bottom);
            const TRect inner = d.LeftAlignment ? Rect(b.Right - 1, b.Top, b.Right, b.Bottom)
                                                : Rect(b.Left, b.Top, b.Left + 1, b.Bottom);
            ACanvas->FillRectByColor(outer, clBtnShadow);
            ACanvas->FillRectByColor(inner, back);
            InflateRect(r, -1, -1);
        }
        sideLines(back);
        // The hot and pressed backgrounds are dark here, so the content switches to the light
        // window colour. A hot transparent button has no dark background of its own and takes the
        // shadow colour instead. DrawButtonContent uses this colour for captions of the hot flat
        // style too.
        if (pressed || hot)
            ATextColor = (hot && d.Transparent) ? clBtnShadow : clWindow;
        break;
    }
    case btsUltraFlat:
    case btsOffice11: {
        const bool office11 = style == btsOffice11;
        const TColor line = GetEditBorderHighlightColor(office11);
        if (pressed || hot)
            background = GetEditButtonHighlightColor(pressed, office11);
        else if (office11 && d.State != bdsDisabled)
            background = Office11ControlFaceColor != 0 ? Office11ControlFaceColor : clBtnFace;
        const bool externalBorder = (PaintOptions & vlepoExternalBorder) != 0;
        // A button draws its own frame while it is idle, on a standalone editor without a border,
        // and in a cell without an external border. Otherwise the surrounding border already
        // supplies the top and bottom lines, and the code below adds just the side lines.
        const bool framed = !(pressed || hot) || (!IsInplace && EditBorderStyle == ebsNone) ||
                            (IsInplace && !externalBorder);
        if (framed) {
            if (pressed || hot)
                ACanvas->FrameRect(r, line);
            else if (!Transparent)
                ACanvas->FrameRect(r, d.Transparent ? BackgroundColor() : background);
            InflateRect(r, -1, -1);
            ABackgroundRect = Rect(r.Left - 1, r.Top, r.Right + 1, r.Bottom);
            AContentRect = r;
            ABackgroundColor = d.Transparent ? BackgroundColor() : background;
            return;
        }
        // A highlighted button draws a line towards its neighbours but none where it touches the
        // editor's border, which would double that line. Each side of the editor tests its outer
        // end by the Leftmost or Rightmost mark and its far end by comparing with the border
        // rectangle.
        if (d.LeftAlignment ? !d.Leftmost : r.Left != BorderRect.Left) {
            ACanvas->FillRectByColor(Rect(r.Left, r.Top, r.Left + 1, r.Bottom), line);
            ++r.Left;
        }
        if (d.LeftAlignment ? r.Right != BorderRect.Right : !d.Rightmost) {
            ACanvas->FillRectByColor(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), line);
            --r.Right;
        }
        break;
    }
    default:
        break;
    }
    ABackgroundColor = d.Transparent ? BackgroundColor() : background;
    ABackgroundRect = r;
    AContentRect = r;
}

// Draws a gradient for an enabled, opaque Office 11 button with gradients switched on and no skin
// painter; the other cases get a plain fill with the colour DrawButtonBorder chose. Pressed and
// hot replace both ends of the gradient.
void TvlCustomEditViewInfo::DrawButtonBackground(TvlCanvas* ACanvas, int AButtonVisibleIndex, const TRect& ARect,
                                                 TColor AColor)
{
    const TvlEditButtonViewInfoData& d = ButtonsInfo[size_t(AButtonVisibleIndex)]->Data;
    if (d.Style == btsOffice11 && d.Gradient && !d.Transparent && d.State != bdsDisabled && Painter == nullptr) {
        TColor from = Office11GradientLightColor, to = Office11GradientDarkColor;
        if (d.State == bdsPressed) {
            from = Office11PressedFaceColor;
            to = Office11PressedFaceDarkColor;
        } else if (d.State == bdsHot) {
            from = Office11HotFaceColor;
            to = Office11HotFaceDarkColor;
        }
        // The gradient spans the editor's height, so neighbouring buttons
        // of different widths shade alike.
        TRect r = Rect(ARect.Left, BorderRect.Top, ARect.Right, BorderRect.Bottom);
        if (d.State == bdsNormal)
            InflateRect(r, 0, -1);
        ACanvas->SaveState();
        // The gradient rectangle has the editor's height and may reach past the button's
        // background, so the clip holds the painting to ARect. It also protects the frame that was
        // drawn before.
        ACanvas->IntersectClipRect(ARect);
        vxOffice11::FillGradientRect(ACanvas->Handle(), r, from, to, false);
        ACanvas->RestoreState();
        return;
    }
    vlEditFillRect(ACanvas, ARect, AColor);
}

// Draws the ellipsis, arrow, glyph or caption, clipped to the content rectangle, so an oversized
// glyph is cut off rather than painted over the frame. Disabled content other than a glyph is
// drawn twice, a highlight copy one pixel down and right under a shadow copy, which looks
// engraved.
void TvlCustomEditViewInfo::DrawButtonContent(TvlCanvas* ACanvas, int AButtonVisibleIndex, bool APressedLook,
                                              TColor, TColor ATextColor, const TRect& AContentRect)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    const bool enabled = button->Data.State != bdsDisabled;
    ACanvas->SaveState();
    ACanvas->IntersectClipRect(AContentRect);
    if (Painter != nullptr) {
        Painter->DrawEditorButton(ACanvas, button->Bounds, painterButtonKind(button->Data.Kind),
                                  painterButtonState(button->Data.State), button->Data.LeftAlignment ? 0 : 1);
        // The skin painter draws the dots and the arrow itself, so those two kinds end here.
        // Glyphs and captions carry on below and are drawn on top of what the painter produced.
        // The state saved above has to be restored on this early way out as well.
        if (button->Data.Kind == bkEllipsis || button->Data.Kind == bkDown) {
            ACanvas->RestoreState();
            return;
        }
    }
    switch (button->Data.Kind) {
    case bkEllipsis: {
        // Three square dots with gaps of 2 pixels. A content width of 13 gives dots of 2, 3 * 2 +
        // 4 = 10 in total, starting (13 - 10) / 2 = 1 pixel in. A width of 11 or less gives dots
        // of 1 and a total of 7.
        const int size = AContentRect.Width() > 11 ? 2 : 1;
        const int total = size * 3 + 2 * 2;
        int x = AContentRect.Left + (AContentRect.Width() - total) / 2;
        int y = AContentRect.Top + (AContentRect.Height() - size) / 2;
        // The pressed shift needs spare room in both directions. In a tighter button the dots stay
        // where they are, since moving them would push the last one into the clip.
        if (APressedLook && AContentRect.Width() > total && AContentRect.Height() > size) {
            ++x;
            ++y;
        }
        auto dots = [&](int ADx, TColor AColor) {
            for (int i = 0; i < 3; ++i) {
                const int left = x + ADx + i * (size + 2);
                ACanvas->FillRectByColor(Rect(left, y + ADx, left + size, y + ADx + size), AColor);
            }
        };
        if (enabled) {
            dots(0, ATextColor);
        } else {
            dots(1, clBtnHighlight);
            dots(0, clBtnShadow);
        }
        break;
    }
    case bkDown: {
        // As wide as the button; in a cell also as tall as the button,
        // centred on the content.
        TRect r = AContentRect;
        r.Left = button->Bounds.Left;
        r.Right = button->Bounds.Right;
        if (IsInplace) {
            // Restores the button's full height around the centre of the content. With content
            // from 3 to 17 in a button 20 high, the top is 3 + (14 - 20) / 2 = 0 and the bottom
            // 20. The arrow thus gets the same rectangle size whatever frame the style drew.
            r.Top = AContentRect.Top + (AContentRect.Height() - button->Bounds.Height()) / 2;
            r.Bottom = r.Top + button->Bounds.Height();
        }
        if (APressedLook)
            OffsetRect(r, 1, 1);
        const TvlCustomLookAndFeelPainter* painter = GetPainterClass(false, lfStandard);
        if (enabled) {
            painter->DrawArrow(ACanvas, r, adDown, ATextColor);
        } else {
            TRect shadow = r;
            OffsetRect(shadow, 1, 1);
            painter->DrawArrow(ACanvas, shadow, adDown, clBtnHighlight);
            painter->DrawArrow(ACanvas, r, adDown, clBtnShadow);
        }
        break;
    }
    case bkGlyph:
        if (IsGlyphValid(button->Glyph)) {
            const int x = AContentRect.Left + (AContentRect.Width() - button->Glyph->Width()) / 2;
            const int y = AContentRect.Top + (AContentRect.Height() - button->Glyph->Height()) / 2;
            DrawGlyphOnCxCanvas(ACanvas, x, y, button->Glyph, enabled);
        }
        break;
    case bkText: {
        TRect r = AContentRect;
        InflateRect(r, -1, IsInplace ? 0 : -1);
        if (APressedLook)
            OffsetRect(r, 1, 1);
        // A button without a caption colour of its own uses the editor's text colour. The hot flat
        // style overrides both while hot or pressed, because its background changes then and the
        // colour from DrawButtonBorder is the one chosen to match it.
        TColor color = button->Data.TextColor == clDefault ? TextColor : button->Data.TextColor;
        if (button->Data.Style == btsHotFlat && (button->Data.State == bdsPressed || button->Data.State == bdsHot))
            color = ATextColor;
        if (Font != nullptr)
            ACanvas->SetFont(Font);
        const int align = button->Data.ContentAlignment == taLeftJustify  ? DT_LEFT
                          : button->Data.ContentAlignment == taRightJustify ? DT_RIGHT
                                                                            : DT_CENTER;
        const int flags = DT_SINGLELINE | DT_VCENTER | align;
        if (enabled) {
            DrawTextOnCanvas(ACanvas->Canvas(), button->Data.Caption, r, flags, color);
        } else {
            TRect shadow = r;
            OffsetRect(shadow, 1, 1);
            DrawTextOnCanvas(ACanvas->Canvas(), button->Data.Caption, shadow, flags, clBtnHighlight);
            DrawTextOnCanvas(ACanvas->Canvas(), button->Data.Caption, r, flags, clBtnShadow);
        }
        break;
    }
    }
    ACanvas->RestoreState();
}

// ---------------------------------------------------------------- view data

TvlCustomEditViewData::TvlCustomEditViewData(const TvlCustomEditProperties* AProperties, TvlCustomEditStyle* AStyle,
                                             bool AIsInplace)
    : IsInplace(AIsInplace), FProperties(AProperties), FStyle(AStyle)
{
    // The cached state depends on the members set in the initialiser list and reads the properties
    // at once, so the properties must exist by now. The style may be null here, which just turns
    // the native style off; most later methods use it without a check.
    ResetViewDefaults();
    SelTextColor = clDefault;
    SelBackgroundColor = clDefault;
    PrepareCachedState();
}

void TvlCustomEditViewData::ResetViewDefaults()
{
    ContentOffset = TRect{};
    Enabled = true;
}

// Caches what the layout reads again and again from the properties and the style. It has to run
// again after buttons are shown or hidden: LayOutButtons sizes its list by this count and counts
// down from it, so a stale count would put the index outside the list. NativeStyle is set before
// FillContentParams, which reads it.
void TvlCustomEditViewData::PrepareCachedState()
{
    ButtonVisibleCount = FProperties->Buttons()->VisibleButtonCount();
    IsValueSource = FProperties->GetEditValueSource(false) == 0;
    const TvlEditAlignment* alignment = FProperties->Alignment();
    HorzAlignment = alignment->Horz();
    VertAlignment = alignment->Vert();
    NativeStyle = FStyle != nullptr && IsNativeStyle(FStyle->LookAndFeel());
    FillContentParams(EditContentParams);
}

void TvlCustomEditViewData::FillContentParams(TvlEditContentParams& AParams) const
{
    AParams.Offsets = DefaultContentOffsets();
    // The correction tops the horizontal offsets up to a total of 3: with 1 on the left and 1 on
    // the right it is 1. ContentSizeCorrection adds all three back together, so changing the
    // offsets alone does not change the measured width.
    AParams.WidthCorrection = 3 - AParams.Offsets.Left - AParams.Offsets.Right;
    AParams.HeightCorrection = NativeStyle && IsInplace && FProperties->Buttons()->Count() > 0 ? 1 : 0;
    AParams.ExternalBorderBounds = TRect{};
    AParams.Options = 1u << 1;
}

bool TvlCustomEditViewData::IsNativeStyle(const TvlLookAndFeel* ALookAndFeel) const
{
    return ALookAndFeel != nullptr && AreVisualStylesMustBeUsed(ALookAndFeel->NativeStyle(), totEdit);
}

// Translates a button's state into the theme part and state the drawing uses. NativePart 0 means
// no theme applies, and DrawButtonBorder and InternalDrawButton then take the classic path. It
// must run after the final state has been set.
void TvlCustomEditViewData::ComputeButtonThemeInfo(TvlEditButtonViewInfo* AButtonViewInfo)
{
    TvlEditButtonViewInfoData& d = AButtonViewInfo->Data;
    const int oldState = d.NativeState;
    d.NativePart = 0;
    HTHEME theme = 0;
    if (d.NativeStyle)
        theme = OpenTheme(d.ComboBoxStyle ? totComboBox : totButton);
    if (theme != 0) {
        d.NativePart = 1;
        if (d.ComboBoxStyle && !IsInplace && IsWinVistaOrLater)
            d.NativePart = d.LeftAlignment ? 7 : 6;
        d.BackgroundPartiallyTransparent =
            ThemeLibrary()->IsThemeBackgroundPartiallyTransparent(theme, d.NativePart, oldState);
    }
    static constexpr int states[] = {4, 1, 3, 2};  // disabled, normal, pressed, hot
    // The table is indexed by the numeric value of the draw state, so it follows the order of that
    // enumeration; bdsHot gives 2. A new state needs an entry here, or the lookup runs past the
    // end.
    d.NativeState = states[d.State];
}

// The order of the tests is the priority: a disabled editor looks disabled whatever else holds,
// and a focused editor under the mouse shows as hot (2), not focused (5). It reads the view info's
// container state, which must have been computed beforehand.
int TvlCustomEditViewData::EditThemeState(const TvlCustomEditViewInfo* AViewInfo) const
{
    if (!Enabled)
        return 4;
    if (AViewInfo->ContainerState.Contains(csHotTrack))
        return 2;
    if (Focused)
        return 5;
    if (FProperties->ReadOnly())
        return 6;
    return 1;
}

// Disabled and design-time editors get a single state and never turn hot. Otherwise active and hot
// are added to normal independently, so an editor can be both. An attached editor may replace the
// tested area by what is really visible of it.
TvlContainerState TvlCustomEditViewData::ComputeContainerState(const TRect& ABounds, const TPoint& AMousePos,
                                                               TvlMouseButton, TShiftState AShift, bool) const
{
    if (!Enabled)
        return TvlContainerState{csDisabled};
    if (IsDesigning)
        return TvlContainerState{csNormal};
    TvlContainerState state{csNormal};
    if (Focused)
        state.Include(csActive);
    // Hot over what the editor shows, also while a button is held down in
    // it (it has the capture); a button held elsewhere makes nothing hot.
    TRect visible = shrink(ABounds, ContentOffset);
    bool captured = false;
    if (TvlCustomEdit* edit = Edit) {
        edit->GetVisibleBounds(visible);
        captured = HasMouseCapture(edit);
    }
    if (PtInRect(visible, AMousePos) && (!anyMouseButton(AShift) || captured))
        state.Include(csHotTrack);
    return state;
}

TRect TvlCustomEditViewData::DefaultContentOffsets() const
{
    return IsInplace ? Rect(1, 1, 1, 1) : Rect(1, 1, 1, 3);
}

TvlEditBorderStyle TvlCustomEditViewData::EffectiveBorderStyle() const
{
    if (IsInplace)
        return ebsNone;
    const TvlEditBorderStyle style = FStyle->GetBorderStyle();
    return (style == ebsUltraFlat || style == ebsOffice11) ? ebsSingle : style;
}

// A side that is switched off in the style takes no room. A border 2 wide with just the left and
// bottom edges gives (2, 0, 0, 2).
void TvlCustomEditViewData::EdgeBorderExtent(int ABorderWidth, TRect& AExtent) const
{
    const TvlBorders edges = FStyle->Edges();
    AExtent = Rect(edges.Contains(bLeft) ? ABorderWidth : 0, edges.Contains(bTop) ? ABorderWidth : 0,
                   edges.Contains(bRight) ? ABorderWidth : 0, edges.Contains(bBottom) ? ABorderWidth : 0);
}

void TvlCustomEditViewData::SkinBorderExtent(TRect& AExtent) const
{
    const TvlEditBorderStyle style = FStyle->GetBorderStyle();
    if (style == ebsNone && !FStyle->TransparentBorder()) {
        AExtent = TRect{};
        return;
    }
    // A transparent border is measured as a thick one even when the style says no border, so the
    // editor's content keeps the distance a real border would give it.
    const TvlContainerBorderStyle measured =
        FStyle->TransparentBorder() ? cbsThick : TvlContainerBorderStyle(style);
    EdgeBorderExtent(GetSkinContainerBorderWidth(measured, GetLookAndFeelSkinPainter(FStyle->LookAndFeel())),
                     AExtent);
}

bool TvlCustomEditViewData::HasShadow() const { return FStyle->Shadow() && !NativeStyle; }

// The room between the bounds and the area inside the frame. The skin goes first, then the
// transparent border, no border, the theme, and last the classic width by edges. A shadow is added
// on the right and bottom afterwards: a border of 1 on all sides with a shadow of width s gives
// (1, 1, 1 + s, 1 + s).
void TvlCustomEditViewData::GetBorderExtent(TRect& AExtent) const
{
    if (IsInplace) {
        AExtent = ContentOffset;
        return;
    }
    const TvlEditBorderStyle baseBorder = FStyle->GetBorderStyle();
    if (GetLookAndFeelSkinPainter(FStyle->LookAndFeel()) != nullptr)
        SkinBorderExtent(AExtent);
    else if (FStyle->TransparentBorder())
        AExtent = Rect(2, 2, 2, 2);
    else if (baseBorder == ebsNone)
        AExtent = TRect{};
    else if (NativeStyle)
        AExtent = Rect(2, 2, 2, 2);
    else
        EdgeBorderExtent(containerBorderWidth(EffectiveBorderStyle()), AExtent);
    if (HasShadow()) {
        AExtent.Right += cxContainerShadowWidth;
        AExtent.Bottom += cxContainerShadowWidth;
    }
}

// The room to leave around the buttons, which differs from the border extent just for a native
// standalone editor. In place it is the content offset, and without the native style it is the
// border extent itself.
void TvlCustomEditViewData::ButtonsMargins(TvlCanvas* ACanvas, TRect& AExtent) const
{
    if (IsInplace) {
        AExtent = ContentOffset;
        return;
    }
    if (!NativeStyle) {
        GetBorderExtent(AExtent);
        return;
    }
    const bool transparentBorder = FStyle->TransparentBorder();
    const bool hasBorder = FStyle->GetBorderStyle() != ebsNone;
    if (!transparentBorder && !hasBorder) {
        AExtent = TRect{};
    } else if (hasBorder && !transparentBorder) {
        // The themed edit frame's own margins.
        const TRect box = Rect(0, 0, 100, 100);
        // The margins are the difference between a 100 by 100 sample box and the content area the
        // theme reports for it: content from 2 to 98 on both axes gives 2 on each side. The
        // content starts equal to the box, so without a theme all margins are zero.
        TRect content = box;
        if (const HTHEME theme = OpenTheme(totEdit))
            ThemeLibrary()->GetThemeBackgroundContentRect(theme, ACanvas != nullptr ? ACanvas->Handle() : nullptr,
                                                          EP_EDITTEXT, 1, box, content);
        AExtent = Rect(content.Left - box.Left, content.Top - box.Top, box.Right - content.Right,
                       box.Bottom - content.Bottom);
    } else {
        AExtent = Rect(2, 2, 2, 2);
    }
}

// Collects what separates the client area from the bounds: border, visible scroll bars, then
// buttons. It reads the buttons' visible bounds, so LayOutButtons must have run. Bounds from 0 to
// 100 with a border of 2 and a right button visible from 81 to 98 give a right margin of max(2,
// 100 - 81) = 19.
void TvlCustomEditViewData::ClientMargins(TvlCanvas* ACanvas, const TvlCustomEditViewInfo* AViewInfo,
                                          TRect& AExtent) const
{
    GetBorderExtent(AExtent);
    if (ButtonsOnly && ButtonVisibleCount > 0) {
        TRect buttons;
        ButtonsMargins(ACanvas, buttons);
        AExtent.Left = buttons.Left;
        AExtent.Right = buttons.Right;
    }
    if (HScrollBar != nullptr && HScrollBar->Visible())
        AExtent.Bottom += HScrollBar->Height();
    if (VScrollBar != nullptr && VScrollBar->Visible())
        AExtent.Right += VScrollBar->Width();
    // Cut buttons push by their visible part only, and buttons with no room
    // not at all, so a narrow editor never gets an inverted client rectangle.
    for (const auto& button : AViewInfo->ButtonsInfo) {
        const TRect& r = button->VisibleBounds;
        if (IsRectEmpty(r))
            continue;
        if (button->Data.LeftAlignment)
            AExtent.Left = std::max(AExtent.Left, r.Right - AViewInfo->Bounds.Left);
        else
            AExtent.Right = std::max(AExtent.Right, AViewInfo->Bounds.Right - r.Left);
    }
}

// The skin decides first. Styles other than ultra flat and Office 11 use the style's fixed colour.
// Those two show the highlight while active, while hot with hot tracking on, or at design time
// when enabled, and the shadow colour otherwise. It reads the member ContainerState, which
// Calculate copies beforehand.
TColor TvlCustomEditViewData::ComputeBorderColor() const
{
    const bool active = ContainerState.Contains(csActive) ||
                        (ContainerState.Contains(csHotTrack) && FStyle->HotTrack());
    if (const TvlLookAndFeelPainterClass painter = GetLookAndFeelSkinPainter(FStyle->LookAndFeel()))
        return painter->GetContainerBorderColor(active);
    const TvlEditBorderStyle style = FStyle->GetBorderStyle();
    if (style != ebsUltraFlat && style != ebsOffice11)
        return FStyle->BorderColor();
    if (active || (IsDesigning && Enabled))
        return GetEditBorderHighlightColor(style == ebsOffice11);
    return clBtnShadow;
}

// An explicit button style wins. Otherwise, in a cell or on a borderless editor without hot
// tracking, the look and feel decides, since there is no border to match. In the remaining cases
// the button follows the border style.
TvlEditButtonStyle TvlCustomEditViewData::GetEffectiveButtonStyle() const
{
    const TvlEditButtonStyle style = FStyle->ButtonStyle();
    if (style != btsDefault)
        return style;
    if (IsInplace || (FStyle->GetBorderStyle() == ebsNone && !FStyle->HotTrack())) {
        switch (FStyle->LookAndFeel()->Kind()) {
        case lfFlat:
            return btsFlat;
        case lfStandard:
            return bts3D;
        case lfOffice11:
            return btsOffice11;
        default:
            return btsUltraFlat;
        }
    }
    // Indexed by the numeric value of the border style, so the entries must stay in the order of
    // that enumeration, and a new border style needs a new entry.
    static constexpr TvlEditButtonStyle byBorder[] = {btsSimple, btsHotFlat, bts3D, btsFlat,
                                                      bts3D, btsUltraFlat, btsOffice11};
    return byBorder[FStyle->GetBorderStyle()];
}

int TvlCustomEditViewData::GetCaptureButtonVisibleIndex() const
{
    return Edit != nullptr ? Edit->CapturedButton() : -1;
}

uint32_t TvlCustomEditViewData::GetEffectivePaintOptions() const
{
    uint32_t options = PaintOptions;
    if (!IsRectEmpty(EditContentParams.ExternalBorderBounds))
        options |= vlepoExternalBorder;
    if ((EditContentParams.Options & 1u) != 0)
        options |= vlepoShowFocusRectWhenInplace;
    return options;
}

// Works out the container and hot state, then lets an attached editor swap FStyle for the style
// that belongs to its state. What runs later in Calculate therefore sees the new style, while the
// hot state here was judged by the previous one. HotState is 0 without hot tracking, 1 idle and 2
// active or hot.
void TvlCustomEditViewData::calculateContainerState(const TRect& ABounds, const TPoint& AMousePos,
                                                    TvlMouseButton AButton, TShiftState AShift,
                                                    TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    AViewInfo->ContainerState = ComputeContainerState(ABounds, AMousePos, AButton, AShift, AIsMouseEvent);
    if (IsDesigning || IsInplace || !FStyle->HotTrack())
        AViewInfo->HotState = 0;
    else
        AViewInfo->HotState =
            AViewInfo->ContainerState.Contains(csActive) || AViewInfo->ContainerState.Contains(csHotTrack) ? 2 : 1;
    // An editor's state picks one of its four styles.
    if (Edit != nullptr)
        if (auto* active = dynamic_cast<TvlCustomEditStyle*>(Edit->GetActiveStyle()))
            FStyle = active;
    AViewInfo->EditBorderStyle = !IsInplace && NativeStyle ? FStyle->GetBorderStyle() : EffectiveBorderStyle();
}

// Fills a view info from top to bottom: state and style, flags, colours and borders, buttons,
// client area, popup border. Each step reads results of earlier ones, so the order matters. The
// view info is also an input: its previous border style, button states and pressed button carry a
// mouse action over from the last calculation.
void TvlCustomEditViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                      TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                      bool AIsMouseEvent)
{
    AShift = AShift * TShiftState{ssLeft, ssRight, ssMiddle, ssDouble};
    const int oldBorderWidth = containerBorderWidth(AViewInfo->EditBorderStyle);
    calculateContainerState(ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    // A thinner border may now leave the mouse inside.
    if (!IsInplace && !NativeStyle && containerBorderWidth(AViewInfo->EditBorderStyle) < oldBorderWidth)
        calculateContainerState(ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    AViewInfo->BorderStyle = TvlContainerBorderStyle(AViewInfo->EditBorderStyle);
    AViewInfo->BorderWidth = containerBorderWidth(AViewInfo->EditBorderStyle);
    AViewInfo->Properties = FProperties;
    // The member copy is what ComputeBorderColor and LayOutButtons look at, so it has to be
    // refreshed before either runs. Otherwise they would work with the state of the previous
    // calculation.
    ContainerState = AViewInfo->ContainerState;
    // In a cell, a right edge of MaxInt marks a measuring pass without a real width. The buttons
    // are not treated as filling the cell then, so the content is measured as usual instead of by
    // the height of a text line alone.
    ButtonsOnly = IsInplace
                      ? ABounds.Right != std::numeric_limits<int>::max() && FProperties->ButtonsLayout() != eblNormal
                      : FProperties->ButtonsLayout() == eblButtonsOnly;
    Bounds = ABounds;
    AViewInfo->Painter = GetLookAndFeelSkinPainter(FStyle->LookAndFeel());
    AViewInfo->Bounds = ABounds;
    AViewInfo->Edit = Edit;
    AViewInfo->Enabled = Enabled;
    AViewInfo->Focused = Focused;
    // What the attached editor's window is like: whether it erases before
    // painting (repaints then erase too), shows an inner edit that draws
    // its own text, paints as a copy of a data cell, or lives in a popup as
    // its inner control.
    AViewInfo->HasBackground = Edit != nullptr && !Edit->ControlStyle().Contains(csOpaque);
    AViewInfo->HasInnerEdit = InnerEdit != nullptr && InnerEdit->GetControl()->Visible();
    AViewInfo->IsPaintCopyDrawing = Edit != nullptr && Edit->IsDBEditPaintCopyDrawing();
    AViewInfo->IsContainerInnerControl = dynamic_cast<IvlContainerInnerControl*>(Edit) != nullptr;
    AViewInfo->IsDesigning = IsDesigning;
    AViewInfo->IsInplace = IsInplace;
    AViewInfo->IsSelected = IsSelected;
    AViewInfo->PaintOptions = GetEffectivePaintOptions();
    AViewInfo->Edges = FStyle->Edges();
    AViewInfo->Font = FStyle->DirectAccessMode() ? FStyle->Font() : FStyle->GetVisibleFont();
    AViewInfo->Shadow = !IsInplace && HasShadow();
    AViewInfo->WindowHandle = WindowHandle;
    // Runs before the buttons are laid out, because the button infos copy the background colour
    // and the native style from the view info.
    InitViewInfoColorsAndBorders(AViewInfo);
    // A mouse event keeps the button pressed that the press pressed.
    LayOutButtons(ACanvas, ABounds, AIsMouseEvent, AViewInfo, AShift, AButton, AMousePos);
    TRect margins;
    ClientMargins(ACanvas, AViewInfo, margins);
    AViewInfo->ClientRect = shrink(ABounds, margins);
    // With an inner edit control, its actual position counts, not the calculated client area; the
    // two can differ until the control has been moved.
    AViewInfo->InnerEditRect = InnerEdit != nullptr ? InnerEdit->GetControl()->BoundsRect() : AViewInfo->ClientRect;
    AViewInfo->PopupBorderStyle = effectivePopupBorderStyle(AViewInfo);
}

// Takes colours from the painter where it names them and from the style where it answers
// clDefault. The native state comes before the colours, because the theme is asked for the fill
// colour of exactly that state.
void TvlCustomEditViewData::InitViewInfoColorsAndBorders(TvlCustomEditViewInfo* AViewInfo)
{
    AViewInfo->NativeStyle = NativeStyle;
    AViewInfo->NativeState = NativeStyle ? EditThemeState(AViewInfo) : 0;
    GetBorderExtent(AViewInfo->BorderExtent);
    AViewInfo->BorderRect = shrink(AViewInfo->Bounds, AViewInfo->BorderExtent);
    AViewInfo->ShadowRect = AViewInfo->BorderRect;
    AViewInfo->HasContentOffsets = !IsRectEmpty(ContentOffset);
    if (!IsInplace)
        AViewInfo->BorderColor = ComputeBorderColor();
    TColor background, text;
    AViewInfo->GetColorSettingsByPainter(background, text);
    AViewInfo->TextColor = text == clDefault ? FStyle->GetTextColor() : text;
    if (background == clDefault) {
        background = FStyle->GetVisibleColor();
        // A disabled native editor uses the theme's fill colour, unless the style has a colour
        // assigned explicitly. If there is no theme or the query fails, the style's visible colour
        // stays.
        if (NativeStyle && !Enabled && !FStyle->IsValueAssigned(csvColor)) {
            TColor themed = clDefault;
            if (const HTHEME theme = OpenTheme(totEdit))
                if (ThemeLibrary()->GetThemeColor(theme, IsWinVistaOrLater ? EP_BACKGROUND : EP_EDITTEXT,
                                                  AViewInfo->NativeState, TMT_FILLCOLOR, themed) == S_OK)
                    background = themed;
        }
    }
    AViewInfo->SetBackgroundColor(background);
}

// Resolves the default popup border for an attached editor; an explicit style, or the lack of an
// editor, returns the setting unchanged. With a border, or without buttons, the editor's border
// decides. A borderless editor with buttons follows the first button's style, so this has to come
// after LayOutButtons.
TvlEditPopupBorderStyle TvlCustomEditViewData::effectivePopupBorderStyle(const TvlCustomEditViewInfo* AViewInfo) const
{
    const TvlEditPopupBorderStyle style = FStyle->PopupBorderStyle();
    if (style != epbsDefault || Edit == nullptr)
        return style;
    const TvlLookAndFeelKind kind = FStyle->LookAndFeel()->Kind();
    auto byKind = [](TvlLookAndFeelKind AKind) {
        switch (AKind) {
        case lfFlat:
            return epbsFlat;
        case lfStandard:
            return epbsFrame3D;
        default:
            return epbsSingle;
        }
    };
    if (IsInplace)
        return byKind(kind);
    if (AViewInfo->EditBorderStyle != ebsNone || ButtonVisibleCount == 0)
        return AViewInfo->EditBorderStyle == ebsNone || AViewInfo->EditBorderStyle == ebsFlat ? epbsFlat
                                                                                             : epbsSingle;
    return byKind(AViewInfo->ButtonsInfo.empty() ? lfStandard
                                                 : LookAndFeelKindOfButtonStyle(AViewInfo->ButtonsInfo[0]->Data.Style));
}

// Places the visible buttons, shares out free width, then decides the state of each and marks the
// ends of the groups. Buttons hidden by the transparency setting empty the list, so indexes kept
// from outside may no longer be valid after this call.
void TvlCustomEditViewData::LayOutButtons(TvlCanvas* ACanvas, const TRect& ABounds, bool AKeepPressed,
                                          TvlCustomEditViewInfo* AViewInfo, TShiftState AShift,
                                          TvlMouseButton AButton, const TPoint& AMousePos)
{
    const TvlEditButtonTransparency transparency = FStyle->ButtonTransparency();
    const bool active = ContainerState.Contains(csActive);
    if (ButtonVisibleCount == 0 || (!active && transparency == ebtHideInactive) ||
        (!active && !ContainerState.Contains(csHotTrack) && transparency == ebtHideUnselected)) {
        AViewInfo->SetButtonsInfoCount(0);
        return;
    }
    AViewInfo->SetButtonsInfoCount(ButtonVisibleCount);
    const TvlEditButtons* buttons = FProperties->Buttons();
    AViewInfo->IsButtonReallyPressed = false;
    // Read before the reset below. On a mouse event the button that was pressed last time may stay
    // pressed while the left button is held; in other calculations -1 matches no button.
    const int keptPressed = AKeepPressed ? AViewInfo->PressedButton : -1;
    AViewInfo->PressedButton = -1;
    AViewInfo->SelectedButton = -1;
    LeftSideLeftmostButtonIndex = LeftSideRightmostButtonIndex = -1;
    RightSideLeftmostButtonIndex = RightSideRightmostButtonIndex = -1;

    TRect area = ABounds;
    // A single themed combo button of a standalone editor takes the whole
    // height, frame included.
    bool singleDown = false;
    if (ButtonVisibleCount == 1)
        for (int i = 0; i < buttons->Count(); ++i)
            if (buttons->Items(i)->Visible())
                singleDown = buttons->Items(i)->Kind() == bkDown;
    const bool wholeBounds = NativeStyle && !IsInplace && IsWinVistaOrLater && singleDown &&
                             OpenTheme(totComboBox) != 0;
    if (!wholeBounds) {
        TRect extent;
        ButtonsMargins(ACanvas, extent);
        area = shrink(ABounds, extent);
    }
    const int areaWidth = std::max(area.Width(), 0);
    int visible = ButtonVisibleCount;
    bool fontPrepared = false;
    // Runs from the last button to the first, and each placement takes its width off the area. Two
    // right-aligned buttons of 17 in an area from 2 to 98 put button 1 at 81 to 98 and button 0 at
    // 64 to 81. On the left side the last button therefore ends up outermost.
    for (int i = buttons->Count() - 1; i >= 0; --i) {
        const TvlEditButton* button = buttons->Items(i);
        if (!button->Visible())
            continue;
        --visible;
        if (button->Kind() == bkText && !fontPrepared) {
            ACanvas->SetFont(FStyle->GetVisibleFont());
            AViewInfo->PrepareCanvasFont(ACanvas);
            fontPrepared = true;
        }
        TvlEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(visible)].get();
        // Keeps the way back from the visible index to the item. With item 0 hidden and items 1
        // and 2 shown, visible button 0 has Index 1. Code that asks the properties about a button
        // must use Index, not the position in ButtonsInfo.
        info->Index = i;
        info->Data.Style = GetEffectiveButtonStyle();
        CalculateButtonViewInfo(ACanvas, AViewInfo, area, visible);
    }
    StretchButtons(AViewInfo, areaWidth, std::max(area.Width(), 0));

    const bool leftOnly = AShift.Contains(ssLeft) && !AShift.Contains(ssRight) && !AShift.Contains(ssMiddle);
    const bool anyHeld = anyMouseButton(AShift);
    const int captured = GetCaptureButtonVisibleIndex();
    for (int i = 0; i < ButtonVisibleCount; ++i) {
        TvlEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(i)].get();
        // The state from the previous calculation, still in the reused button info. It must be
        // read before it is overwritten below, since it separates a press that continues from one
        // that starts now.
        const TvlEditButtonDrawState old = info->Data.State;
        TvlEditButtonDrawState state = bdsNormal;
        const bool heldPressed = IsButtonHeldPressed(AViewInfo, i);
        if (!Enabled || !buttons->Items(info->Index)->Enabled()) {
            state = bdsDisabled;
        } else if (heldPressed || (!IsDesigning && PtInRect(info->VisibleBounds, AMousePos))) {
            // The button pressed under capture, left and entered again
            // with the left button still held, shows pressed again.
            const bool dragKeep = AButton == cxmbNone && AShift.Contains(ssLeft) && old == bdsNormal && i == captured;
            // A new press: this event is the left button going down with neither of the other two
            // held. With the right button also down, leftOnly is false and no new press begins.
            const bool leftClick = AButton == cxmbLeft && leftOnly;
            const bool stillPressed = old == bdsPressed && AShift.Contains(ssLeft);
            if (dragKeep || leftClick || stillPressed || heldPressed)
                AViewInfo->IsButtonReallyPressed = true;
            // Hot needs the mouse over the button with no mouse button held. A press shows from
            // the first click on, stays while the left button is held over it, disappears when the
            // mouse leaves, and returns through dragKeep on re-entry if that button has the
            // capture. A button held pressed by the editor shows so wherever the mouse is, unless
            // it is disabled.
            if (!heldPressed && !anyHeld && !dragKeep) {
                state = bdsHot;
                AViewInfo->SelectedButton = i;
            } else if (heldPressed || (dragKeep && IsButtonPressable(AViewInfo, i)) ||
                       (leftOnly && ((leftClick && IsButtonPressable(AViewInfo, i)) || i == keptPressed)) ||
                       stillPressed) {
                state = bdsPressed;
                AViewInfo->PressedButton = i;
            }
        }
        // The handler can replace the state that is stored and drawn. PressedButton and
        // SelectedButton keep what was found above. The theme state is derived after this call so
        // that it follows the final answer.
        if (AViewInfo->OnButtonStateRequest)
            AViewInfo->OnButtonStateRequest(AViewInfo, i, state);
        info->Data.State = state;
        ComputeButtonThemeInfo(info);
    }

    auto mark = [&](int AIndex, bool ALeftmost) {
        if (AIndex < 0)
            return;
        auto& data = AViewInfo->ButtonsInfo[size_t(AIndex)]->Data;
        (ALeftmost ? data.Leftmost : data.Rightmost) = true;
    };
    const bool hasLeft = LeftSideLeftmostButtonIndex >= 0;
    const bool hasRight = RightSideRightmostButtonIndex >= 0;
    mark(LeftSideLeftmostButtonIndex, true);
    // When buttons fill the editor and exist on both sides, the two groups meet in the middle.
    // Their inner ends are then not ends of the row and stay unmarked, or the drawing would treat
    // them as bordering on text.
    if (!(ButtonsOnly && hasRight))
        mark(LeftSideRightmostButtonIndex, false);
    if (!(ButtonsOnly && hasLeft))
        mark(RightSideLeftmostButtonIndex, true);
    mark(RightSideRightmostButtonIndex, false);
    // The filled row is drawn as one right-aligned group. This has to wait until the buttons are
    // placed and stretched, because both steps still need the real side of each button.
    if (ButtonsOnly)
        for (const auto& info : AViewInfo->ButtonsInfo)
            info->Data.LeftAlignment = false;
}

// Copies one button's settings into its view info and places it. The caller must have set Index
// and the style first. ARect is the remaining area and comes back smaller.
void TvlCustomEditViewData::CalculateButtonViewInfo(TvlCanvas* ACanvas, TvlCustomEditViewInfo* AViewInfo,
                                                    TRect& ARect, int AButtonVisibleIndex)
{
    TvlEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    TvlEditButton* button = FProperties->Buttons()->Items(info->Index);
    TvlEditButtonViewInfoData& d = info->Data;
    // A down button counts as a combo box button just when it is the sole visible one; next to
    // others it is drawn with the ordinary button theme.
    d.ComboBoxStyle = ButtonVisibleCount == 1 && button->Kind() == bkDown;
    d.Kind = button->Kind();
    if (d.Kind == bkText) {
        d.Caption = button->Caption();
        d.TextColor = button->TextColor();
        d.VisibleCaption = button->VisibleCaption();
    }
    d.ContentAlignment = button->ContentAlignment();
    d.Default = button->Default();
    info->Glyph = button->GlyphIfAny();
    info->HasBackground = AViewInfo->HasBackground;
    d.Gradient = FStyle->GradientButtons();
    d.Hint = button->Hint();
    d.IsInplace = IsInplace;
    d.LeftAlignment = button->LeftAlignment();
    // The infos are reused between calculations, so the marks are cleared here and set again at
    // the end of LayOutButtons. Without this, a button that was once at the end of the row would
    // keep its mark after another took its place.
    d.Leftmost = d.Rightmost = false;
    d.NativeStyle = AViewInfo->NativeStyle;
    info->Stretchable = button->Stretchable();
    info->Width = button->Width();
    // A width of 0 means not set. The handler may supply one, and if it leaves 0 the width
    // calculation in PlaceButton is what decides.
    if (info->Width == 0 && OnButtonWidthRequest)
        OnButtonWidthRequest(this, info->Index, info->Width);
    const TvlEditButtonTransparency transparency = FStyle->ButtonTransparency();
    d.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
    d.BackgroundColor = AViewInfo->BackgroundColor();
    PlaceButton(ACanvas, AViewInfo, ARect, AButtonVisibleIndex);
}

// Takes a button's width off one side of ARect. With an area from 2 to 50 and a right button 60
// wide, the bounds are -10 to 50, the visible part is 2 to 50, and the area is left empty. Buttons
// placed after that get empty rectangles, which the drawing and the margins skip.
void TvlCustomEditViewData::PlaceButton(TvlCanvas* ACanvas, TvlCustomEditViewInfo* AViewInfo, TRect& ARect,
                                        int AButtonVisibleIndex)
{
    TvlEditButtonViewInfo* info = AViewInfo->ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    if (ARect.Width() <= 0 || ARect.Height() <= 0) {
        info->Bounds = info->VisibleBounds = TRect{};
        return;
    }
    const int w = CalculateEditButtonWidth(ACanvas, info);
    const int visibleWidth = std::min(w, ARect.Width());
    if (info->Data.LeftAlignment) {
        info->Bounds = Rect(ARect.Left, ARect.Top, ARect.Left + w, ARect.Bottom);
        info->VisibleBounds = Rect(ARect.Left, ARect.Top, ARect.Left + visibleWidth, ARect.Bottom);
        ARect.Left += visibleWidth;
        // The first button placed on a side lies at the outer edge and keeps that mark, while the
        // inner mark moves on with each further button. A lone button is therefore both leftmost
        // and rightmost of its side.
        if (LeftSideLeftmostButtonIndex < 0)
            LeftSideLeftmostButtonIndex = AButtonVisibleIndex;
        LeftSideRightmostButtonIndex = AButtonVisibleIndex;
    } else {
        info->Bounds = Rect(ARect.Right - w, ARect.Top, ARect.Right, ARect.Bottom);
        info->VisibleBounds = Rect(ARect.Right - visibleWidth, ARect.Top, ARect.Right, ARect.Bottom);
        ARect.Right -= visibleWidth;
        if (RightSideRightmostButtonIndex < 0)
            RightSideRightmostButtonIndex = AButtonVisibleIndex;
        RightSideLeftmostButtonIndex = AButtonVisibleIndex;
    }
}

// Shares the free width out among the stretchable buttons in proportion to their widths, when the
// buttons are to fill the editor. If none may stretch, all take part, so the row still fills the
// width.
void TvlCustomEditViewData::StretchButtons(TvlCustomEditViewInfo* AViewInfo, int AButtonsWidth, int AFreeWidth)
{
    (void)AButtonsWidth;
    if (!ButtonsOnly || AFreeWidth <= 0 || AViewInfo->ButtonsInfo.empty())
        return;
    auto& infos = AViewInfo->ButtonsInfo;
    const int n = int(infos.size());
    std::vector<bool> takesPart(size_t(n), false);
    int total = 0;
    for (int i = 0; i < n; ++i)
        if (infos[size_t(i)]->Stretchable && !IsButtonExcludedFromStretch(i)) {
            takesPart[size_t(i)] = true;
            total += infos[size_t(i)]->Bounds.Width();
        }
    if (total == 0) {
        std::fill(takesPart.begin(), takesPart.end(), true);
        total = 0;
        for (const auto& info : infos)
            total += info->Bounds.Width();
    }
    if (total <= 0)
        return;
    // The loop below runs downwards, so the participant with the lowest index is visited last. It
    // takes whatever is left, and rounding never leaves a gap. Widths 20 and 30 with 51 free: the
    // second gets 30 * 51 / 50 = 30, the first the remaining 21.
    int lastVisited = -1;
    for (int i = 0; i < n; ++i)
        if (takesPart[size_t(i)]) {
            lastVisited = i;
            break;
        }
    int left = AFreeWidth;
    for (int i = n - 1; i >= 0; --i) {
        if (!takesPart[size_t(i)])
            continue;
        TvlEditButtonViewInfo* info = infos[size_t(i)].get();
        // In 64 bits: measured without a view info the free width is near
        // MaxInt, and the product would overflow.
        const int c = i == lastVisited
                          ? left
                          : int(int64_t(info->Bounds.Width()) * int64_t(AFreeWidth) / int64_t(total));
        left -= c;
        // A button grows away from its own edge of the editor, and the buttons of the same side
        // that lie further in move along by the same amount. The visible bounds move together with
        // the bounds, so hit testing and painting still agree.
        if (info->Data.LeftAlignment) {
            info->Bounds.Right += c;
            info->VisibleBounds.Right += c;
            for (const auto& other : infos)
                if (other.get() != info && other->Data.LeftAlignment && other->Bounds.Left >= info->Bounds.Left + 0 &&
                    other->Bounds.Left > info->Bounds.Left) {
                    OffsetRect(other->Bounds, c, 0);
                    OffsetRect(other->VisibleBounds, c, 0);
                }
        } else {
            info->Bounds.Left -= c;
            info->VisibleBounds.Left -= c;
            for (const auto& other : infos)
                if (other.get() != info && !other->Data.LeftAlignment && other->Bounds.Right < info->Bounds.Right) {
                    OffsetRect(other->Bounds, -c, 0);
                    OffsetRect(other->VisibleBounds, -c, 0);
                }
        }
    }
}

// Without a view info, a temporary one is calculated on a nearly unlimited area with the mouse
// outside at (-1, -1), so that nothing is cut and nothing is hot. That calculation also sets
// members such as ButtonsOnly, which the content measurement afterwards relies on.
void TvlCustomEditViewData::MeasureConstantPart(TvlCanvas* ACanvas, const TvlEditMeasureParams& AMeasureParams,
                                                TSize& ASize, TvlCustomEditViewInfo* AViewInfo,
                                                TSize& AMinContentSize)
{
    std::unique_ptr<TvlCustomEditViewInfo> temporary;
    if (AViewInfo == nullptr) {
        temporary = FProperties->CreateViewInfo();
        AViewInfo = temporary.get();
        constexpr int maxInt = std::numeric_limits<int>::max();
        Calculate(ACanvas, Rect(0, 0, maxInt, maxInt), TPoint{-1, -1}, cxmbNone, TShiftState{}, AViewInfo, false);
    }
    InternalGetEditConstantPartSize(ACanvas, IsInplace, AMeasureParams, ASize, AMinContentSize, AViewInfo);
}

// The constant part is what the frame, scroll bars and buttons take away from the bounds: 100 by
// 24 with a client area of 79 by 20 gives 21 by 4. The result does not depend on the size of the
// bounds as long as the buttons fit.
void TvlCustomEditViewData::InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                                            const TvlEditMeasureParams&, TSize& ASize,
                                                            TSize& AMinContentSize, TvlCustomEditViewInfo* AViewInfo)
{
    ASize = TSize{AViewInfo->Bounds.Width() - AViewInfo->ClientRect.Width(),
                  AViewInfo->Bounds.Height() - AViewInfo->ClientRect.Height()};
    AMinContentSize = TSize{0, 0};
    // The tallest glyph, and in place the tallest caption, sets the least
    // content height: the buttons must show them whole.
    int h = 0;
    bool fontPrepared = false;
    const TvlEditButtons* buttons = FProperties->Buttons();
    for (int i = 0; i < buttons->Count(); ++i) {
        const TvlEditButton* button = buttons->Items(i);
        if (!button->Visible())
            continue;
        if (button->Kind() == bkGlyph && IsGlyphValid(button->GlyphIfAny())) {
            h = std::max(h, button->GlyphIfAny()->Height());
        } else if (button->Kind() == bkText && AIsInplace) {
            if (!fontPrepared) {
                ACanvas->SetFont(FStyle->GetVisibleFont());
                AViewInfo->PrepareCanvasFont(ACanvas);
                fontPrepared = true;
            }
            h = std::max(h, ACanvas->TextHeight(button->VisibleCaption()));
        }
    }
    if (h <= 0)
        return;
    // The margins come on top of the glyph or caption height here just without a skin painter.
    // They are the button margins, not the border extent, since the buttons are what must fit.
    if (AViewInfo->Painter == nullptr) {
        TRect extent;
        ButtonsMargins(ACanvas, extent);
        h += extent.Top + extent.Bottom;
    }
    h += ButtonContentVerticalMargin(ACanvas, GetEffectiveButtonStyle(), NativeStyle);
    // The constant height is counted already, so it is taken off. A glyph of 16 with margins of 2
    // and 2 needs 20 plus the vertical margin; with a constant height of 4, the content must
    // supply 16 plus that margin. A negative result becomes 0.
    AMinContentSize.cy = std::max(h - ASize.cy, 0);
}

TSize TvlCustomEditViewData::ContentSizeCorrection() const
{
    const TvlEditContentParams& p = EditContentParams;
    return TSize{p.Offsets.Left + p.Offsets.Right + p.WidthCorrection,
                 p.Offsets.Top + p.Offsets.Bottom + p.HeightCorrection};
}

// An editor filled with buttons shows no value, so its content has no width and the height of one
// text line. The sample text has a capital and a descender, to cover the usual extent of a line.
TSize TvlCustomEditViewData::MeasureContent(TvlCanvas* ACanvas, const Variant& AEditValue,
                                            const TvlEditMeasureParams& AMeasureParams)
{
    if (!ButtonsOnly)
        return MeasureContentCore(ACanvas, AEditValue, AMeasureParams);
    ACanvas->SetFont(FStyle->GetVisibleFont());
    return TSize{0, ContentSizeCorrection().cy + ACanvas->TextHeight(QStringLiteral("Zg"))};
}

// Adds the constant part and the content. The constant part goes first, since its width is taken
// off the limit for the content and its calculation settles ButtonsOnly. A negative MaxWidth means
// no limit.
void TvlCustomEditViewData::GetEditSize(TvlCanvas* ACanvas, const Variant& AEditValue,
                                        const TvlEditMeasureParams& AMeasureParams, TSize& ASize,
                                        TvlCustomEditViewInfo* AViewInfo)
{
    TSize minContent{0, 0};
    MeasureConstantPart(ACanvas, AMeasureParams, ASize, AViewInfo, minContent);
    TvlEditMeasureParams params = AMeasureParams;
    bool tooNarrow = false;
    if (AMeasureParams.MaxWidth >= 0) {
        params.MaxWidth = AMeasureParams.MaxWidth - ASize.cx;
        // With a constant width of 21, a limit of 100 leaves 79 for the content. A limit of 15
        // leaves -6, so the content is measured at 0 and the result is set to 15, because the sum
        // would exceed the limit.
        if (params.MaxWidth < 0) {
            params.MaxWidth = 0;
            tooNarrow = true;
        }
    }
    TSize content = MeasureContent(ACanvas, AEditValue, params);
    ExtendSize(content, minContent);
    if (tooNarrow)
        ASize.cx = AMeasureParams.MaxWidth;
    else
        ASize.cx += content.cx;
    ASize.cy += content.cy;
    if (!IsInplace)
        ApplySizeConstraints(ASize);
}

// A constraint of 0 means no limit. The minimum is applied after the maximum and wins if the two
// conflict: a maximum of 50 with a minimum of 80 gives 80. Without an attached editor there are no
// constraints to apply.
void TvlCustomEditViewData::ApplySizeConstraints(TSize& ASize) const
{
    if (Edit == nullptr)
        return;
    const TSizeConstraints c = Edit->Constraints();
    if (c.MaxWidth > 0)
        ASize.cx = std::min(ASize.cx, c.MaxWidth);
    if (c.MinWidth > 0)
        ASize.cx = std::max(ASize.cx, c.MinWidth);
    if (c.MaxHeight > 0)
        ASize.cy = std::min(ASize.cy, c.MaxHeight);
    if (c.MinHeight > 0)
        ASize.cy = std::max(ASize.cy, c.MinHeight);
}

// The handler runs after the conversion and sees the finished text, which it may change or
// replace. It takes a non-const view data, hence the cast; a handler that changes the view data
// does so during a call declared const.
void TvlCustomEditViewData::EditValueToDisplayText(const Variant& AEditValue, String& AText) const
{
    ValueToTextCore(AEditValue, AText);
    if (OnDisplayTextRequest)
        OnDisplayTextRequest(const_cast<TvlCustomEditViewData*>(this), AText);
}

// The caller owns the result. The view data keeps plain pointers to these properties and to the
// style, so both must outlive it.
std::unique_ptr<TvlCustomEditViewData> TvlCustomEditProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                               bool AIsInplace,
                                                                               bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomEditViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

// Measures through a short-lived view data. No view info is passed, so the constant part comes
// from a temporary calculation. That path reads the style without a check, so a style is required.
TSize TvlCustomEditProperties::GetEditSize(TvlCanvas* ACanvas, TvlCustomEditStyle* AStyle, bool AIsInplace,
                                           const Variant& AEditValue,
                                           const TvlEditMeasureParams& AEditSizeProperties) const
{
    std::unique_ptr<TvlCustomEditViewData> data = CreateViewData(AStyle, AIsInplace);
    TSize size{0, 0};
    data->GetEditSize(ACanvas, AEditValue, AEditSizeProperties, size, nullptr);
    return size;
}
