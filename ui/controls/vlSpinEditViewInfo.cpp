// vlSpinEditViewInfo.cpp - where the spin buttons go and how they look:
// two or four buttons in three positions, their borders in the flat looks
// and their arrows.
#include <algorithm>

#include "ui/controls/vlSpinEdit.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/foundation/vxOffice11.h"

namespace {

// Lays out the two or four spin buttons and paints them. The view data works first: it copies the
// button position into the view info, lets the base lay out the editor, and puts all buttons down
// in the one PlaceButton call for the last of them, cutting their space from the editor's
// rectangle. The view info then paints from what was stored there: bounds, arrow size, position
// and states. Buttons are looked up in ButtonsInfo by their kind, so the list has to be in kind
// order. A button the editor itself holds down comes in through PressedState.
const TvlCustomSpinEdit* spinEdit(const TvlCustomEditViewInfo* AViewInfo)
{
    return dynamic_cast<const TvlCustomSpinEdit*>(AViewInfo->Edit);
}

}  // namespace

// ---------------------------------------------------------------- view data

void TvlSpinEditViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                    TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                    bool AIsMouseEvent)
{
    if (auto* vi = dynamic_cast<TvlSpinEditViewInfo*>(AViewInfo)) {
        vi->ButtonsPosition = Properties()->SpinButtons()->Position();
        vi->DelimiterLine[0] = vi->DelimiterLine[1] = TPoint{0, 0};
    }
    TvlCustomTextEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
}

void TvlSpinEditViewData::CalculateButtonViewInfo(TvlCanvas* ACanvas, TvlCustomEditViewInfo* AViewInfo, TRect& ARect,
                                                  int AButtonVisibleIndex)
{
    // The base goes first and the loop then overrules the alignment. The loop covers the whole
    // list, so a call for one button sets all of them.
    TvlCustomTextEditViewData::CalculateButtonViewInfo(ACanvas, AViewInfo, ARect, AButtonVisibleIndex);
    // The backward buttons of the left-and-right position stand on the left.
    if (Properties()->SpinButtons()->Position() == sbpHorzLeftRight)
        for (const auto& info : AViewInfo->ButtonsInfo)
            info->Data.LeftAlignment = info->Index == sbkBackward || info->Index == sbkFastBackward;
}

// R goes in as the space for buttons and text and comes out as what is left for the text. Each
// step takes a button from an edge of R and moves that edge inward, so the order of the steps is
// the order of the buttons from the outside in.
void TvlSpinEditViewData::CalculateSpinButtonBounds(TvlCustomEditViewInfo* AViewInfo,
                                                    TvlSpinEditButtonsPosition APosition, bool AFastButtons, int ACW,
                                                    TRect& R)
{
    auto& infos = AViewInfo->ButtonsInfo;
    auto* spin = dynamic_cast<TvlSpinEditViewInfo*>(AViewInfo);
    const int h = R.Height();
    // The arrow is fitted into half the height, as the up button of a stacked pair needs it. The
    // horizontal positions derive their button widths from the same size, and DrawButtonContent
    // reads it back from ArrowSize.
    const int a = GetArrowSize(TSize{ACW + 2, h / 2 + 2}, adUp).cy;
    if (spin != nullptr)
        spin->ArrowSize = a;
    // Themes are off here: no delimiter, no bottom trim, and the fast
    // buttons half as wide again as the normal ones.
    const int d = 0;
    const int t = 0;
    // An arrow size of 3 gives 4 * 3 - 3 = 9 pixels here, and MulDiv rounds 13.5 up to 14 for a
    // fast button.
    const int w = a * 4 - 3;
    const int fw = MulDiv(w, 3, 2);
    auto set = [&](size_t AIndex, const TRect& ABounds) {
        if (AIndex < infos.size())
            infos[AIndex]->Bounds = infos[AIndex]->VisibleBounds = ABounds;
    };
    if (AFastButtons) {
        set(sbkFastForward, Rect(R.Right - fw, R.Top, R.Right, R.Bottom - t));
        R.Right -= fw;
    }
    if (APosition == sbpVert) {
        // Integer division leaves the odd row to the lower button: of 17 rows the up button gets
        // 8, and the down button, which runs to R.Bottom, gets 9.
        const TRect up = Rect(R.Right - ACW, R.Top, R.Right, R.Top + (R.Height() - d) / 2);
        set(sbkForward, up);
        set(sbkBackward, Rect(R.Right - ACW, up.Bottom + d, R.Right, R.Bottom));
        R.Right -= ACW;
    } else {
        set(sbkForward, Rect(R.Right - w, R.Top, R.Right, R.Bottom - t));
        R.Right -= w + d;
    }
    // The backward buttons leave from the left edge here, the fast one outermost, and the return
    // keeps them from being placed a second time on the right.
    if (APosition == sbpHorzLeftRight) {
        if (AFastButtons) {
            set(sbkFastBackward, Rect(R.Left, R.Top, R.Left + fw, R.Bottom - t));
            R.Left += fw;
        }
        set(sbkBackward, Rect(R.Left, R.Top, R.Left + w, R.Bottom - t));
        R.Left += w;
        return;
    }
    if (APosition == sbpHorzRight) {
        set(sbkBackward, Rect(R.Right - w, R.Top, R.Right, R.Bottom));
        R.Right -= w;
    }
    // Reached by the stacked pair and by the row on the right: the fast backward button ends up
    // left of the others, next to the text.
    if (AFastButtons) {
        set(sbkFastBackward, Rect(R.Right - fw, R.Top, R.Right, R.Bottom - t));
        R.Right -= fw;
    }
}

void TvlSpinEditViewData::PlaceButton(TvlCanvas* ACanvas, TvlCustomEditViewInfo* AViewInfo, TRect& ARect,
                                      int AButtonVisibleIndex)
{
    // The base lays the buttons out from the last: that call places them all.
    if (AButtonVisibleIndex != ButtonVisibleCount - 1)
        return;
    if (ARect.Width() <= 0 || ARect.Height() <= 0) {
        for (const auto& info : AViewInfo->ButtonsInfo)
            info->Bounds = info->VisibleBounds = TRect{};
        return;
    }
    // The width of the last button is used for the whole set. A stacked pair takes it as it is; in
    // a row it only limits the arrow, which sets the widths.
    const int cw = CalculateEditButtonWidth(ACanvas, AViewInfo->ButtonsInfo[size_t(AButtonVisibleIndex)].get());
    CalculateSpinButtonBounds(AViewInfo, Properties()->SpinButtons()->Position(), ButtonVisibleCount > 2, cw, ARect);
}

bool TvlSpinEditViewData::IsButtonExcludedFromStretch(int AIndex) const
{
    // The stacked down button shares its column with the up button, so it takes no width of its
    // own; StretchButtons copies the column to it afterwards.
    return AIndex == sbkBackward && Properties()->SpinButtons()->Position() == sbpVert;
}

void TvlSpinEditViewData::StretchButtons(TvlCustomEditViewInfo* AViewInfo, int AButtonsWidth, int AFreeWidth)
{
    // The base changes the bounds, so copying the column to the down button and clipping to the
    // editor must both come after it.
    TvlCustomTextEditViewData::StretchButtons(AViewInfo, AButtonsWidth, AFreeWidth);
    auto& infos = AViewInfo->ButtonsInfo;
    if (infos.size() >= 2 && Properties()->SpinButtons()->Position() == sbpVert) {
        // The down button sits under the up one.
        infos[sbkBackward]->Bounds.Left = infos[sbkForward]->Bounds.Left;
        infos[sbkBackward]->Bounds.Right = infos[sbkForward]->Bounds.Right;
    }
    for (const auto& info : infos)
        IntersectRect(info->VisibleBounds, info->Bounds, AViewInfo->Bounds);
}

bool TvlSpinEditViewData::IsButtonHeldPressed(const TvlCustomEditViewInfo* AViewInfo, int AIndex) const
{
    const TvlCustomSpinEdit* edit = spinEdit(AViewInfo);
    // PressedState is 0 for no button and otherwise the kind plus one, which keeps kind 0 apart
    // from none: a state of 2 holds the button whose Index is 1.
    return edit != nullptr && edit->PressedState() != 0
           && AViewInfo->ButtonsInfo[size_t(AIndex)]->Index + 1 == edit->PressedState();
}

bool TvlSpinEditViewData::IsButtonPressable(const TvlCustomEditViewInfo* AViewInfo, int) const
{
    const TvlCustomSpinEdit* edit = spinEdit(AViewInfo);
    // While the editor holds one button down, no button can be pressed, whichever index is asked
    // for. Without a spin editor the answer is yes.
    return edit == nullptr || edit->PressedState() == 0;
}

void TvlSpinEditViewData::ComputeButtonThemeInfo(TvlEditButtonViewInfo* AButtonViewInfo)
{
    // Zero stands for no themed part; DrawButtonBorder tests for it before it takes one of the
    // flat looks drawn here.
    AButtonViewInfo->Data.NativePart = 0;
    AButtonViewInfo->Data.NativeState = 0;
}

// ---------------------------------------------------------------- view info

int TvlSpinEditViewInfo::GetPart(const TPoint& APoint) const { return PtInRect(BorderRect, APoint) ? -1 : -2; }

TRect TvlSpinEditViewInfo::GetPartRect(int APart) const { return APart == -2 ? TRect{} : BorderRect; }

void TvlSpinEditViewInfo::DrawButtonBorder(TvlCanvas* ACanvas, int AButtonVisibleIndex, TColor& ABackgroundColor,
                                           TColor& ATextColor, TRect& ABackgroundRect, TRect& AContentRect)
{
    const TvlEditButtonViewInfoData& d = ButtonsInfo[size_t(AButtonVisibleIndex)]->Data;
    // A custom border handler, a themed part or a painter goes before the flat looks. These cases,
    // and the styles not tested below, are left to the base.
    if (!OnCustomDrawButtonBorder && d.NativePart == 0 && Painter == nullptr) {
        if (d.Style == btsHotFlat) {
            drawHotFlatBorder(ACanvas, AButtonVisibleIndex, ABackgroundColor, ATextColor, ABackgroundRect,
                              AContentRect);
            return;
        }
        if (d.Style == btsUltraFlat || d.Style == btsOffice11) {
            drawUltraFlatBorder(ACanvas, AButtonVisibleIndex, d.Style == btsOffice11, ABackgroundColor, ATextColor,
                                ABackgroundRect, AContentRect);
            return;
        }
    }
    TvlCustomTextEditViewInfo::DrawButtonBorder(ACanvas, AButtonVisibleIndex, ABackgroundColor, ATextColor,
                                                ABackgroundRect, AContentRect);
}

void TvlSpinEditViewInfo::drawHotFlatBorder(TvlCanvas* ACanvas, int AIndex, TColor& ABackgroundColor,
                                            TColor& ATextColor, TRect& ABackgroundRect, TRect& AContentRect)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AIndex)].get();
    const TvlEditButtonDrawState state = button->Data.State;
    const int kind = button->Index;
    TColor background = state == bdsPressed ? clBtnText : state == bdsHot ? clBtnShadow : clBtnFace;
    if (button->Data.Transparent)
        background = BackgroundColor();
    ATextColor = state == bdsPressed || state == bdsHot ? clBtnHighlight : clBtnText;
    // Which sides join a neighbour, by position and button count.
    static constexpr int fastKinds[3][2] = {{0, 2}, {3, 2}, {3, 2}};
    // The first index is 1 with more than two buttons, then come position and kind. With four
    // buttons at position 1, kind 0 gives 2, shadow lines on all sides but the left, and kind 1
    // gives 5, shadow lines on the right and bottom only.
    static constexpr int normalKinds[2][3][2] = {{{3, 3}, {2, 7}, {6, 1}}, {{3, 2}, {2, 5}, {4, 0}}};
    const int position = ButtonsPosition;
    const int borderKind = kind >= sbkFastBackward ? fastKinds[position][kind - 2]
                                                   : normalKinds[ButtonsInfo.size() > 2 ? 1 : 0][position][kind];
    TRect r = button->Bounds;
    switch (borderKind) {
    case 1:
    case 3:
    case 6:
        ACanvas->FrameRect(r, clBtnShadow);
        InflateRect(r, -1, -1);
        break;
    case 0:
        ::DrawButtonBorder(ACanvas, r, vlbbLeft | vlbbTop | vlbbBottom, clBtnShadow);
        ::DrawButtonBorder(ACanvas, r, vlbbRight, background);
        break;
    case 2:
    case 4:
        ::DrawButtonBorder(ACanvas, r, vlbbTop | vlbbRight | vlbbBottom, clBtnShadow);
        ::DrawButtonBorder(ACanvas, r, vlbbLeft, background);
        break;
    case 5:
        ::DrawButtonBorder(ACanvas, r, vlbbRight | vlbbBottom, clBtnShadow);
        ::DrawButtonBorder(ACanvas, r, vlbbLeft | vlbbTop, background);
        break;
    case 7:
        ::DrawButtonBorder(ACanvas, r, vlbbLeft | vlbbRight | vlbbBottom, clBtnShadow);
        ::DrawButtonBorder(ACanvas, r, vlbbTop, background);
        break;
    default:
        break;
    }
    ABackgroundColor = background;
    ABackgroundRect = AContentRect = r;
}

void TvlSpinEditViewInfo::drawUltraFlatBorder(TvlCanvas* ACanvas, int AIndex, bool AOffice11,
                                              TColor& ABackgroundColor, TColor& ATextColor, TRect& ABackgroundRect,
                                              TRect& AContentRect)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AIndex)].get();
    const TvlEditButtonDrawState state = button->Data.State;
    const bool active = state == bdsHot || state == bdsPressed;
    TColor background = clBtnFace;
    // The Office 11 face color counts only in the normal state and only if one is set; zero keeps
    // clBtnFace. A transparent button overrules all of these below.
    if (active)
        background = GetEditButtonHighlightColor(state == bdsPressed, AOffice11);
    else if (state == bdsNormal && AOffice11 && Office11ControlFaceColor != 0)
        background = Office11ControlFaceColor;
    if (button->Data.Transparent)
        background = BackgroundColor();
    ATextColor = clBtnText;
    const TColor line = GetEditBorderHighlightColor(AOffice11);
    TRect r = button->Bounds;
    // Without an editor border to join, a highlighted button has to draw its frame on all four
    // sides itself.
    const bool noBorderToJoin = (!IsInplace && EditBorderStyle == ebsNone)
                                || (IsInplace && (PaintOptions & vlepoExternalBorder) == 0);
    if (!active || noBorderToJoin) {
        if (active)
            ACanvas->FrameRect(r, line);
        else if (!Transparent)
            ACanvas->FrameRect(r, background);
        // The rectangle shrinks whether or not a frame was painted, so the content area has the
        // same size in each of these cases.
        InflateRect(r, -1, -1);
        ABackgroundColor = background;
        ABackgroundRect = AContentRect = r;
        return;
    }
    const int count = int(ButtonsInfo.size());
    const TvlSpinEditButtonsPosition position = ButtonsPosition;
    // join selects the lines to draw; a side that lies on the editor's border is left to that
    // border. The start value 1, lines left and right, stays for a backward button in a row unless
    // it is the outermost on the left.
    int join = 1;
    switch (button->Index) {
    case sbkBackward:
        if (position == sbpVert)
            join = count > 2 ? 4 : 6;
        else if (position == sbpHorzLeftRight && count == 2)
            join = 0;
        break;
    case sbkForward:
        join = position == sbpVert ? (count > 2 ? 3 : 5) : (count > 2 ? 1 : 2);
        break;
    case sbkFastBackward:
        join = position == sbpHorzLeftRight ? 0 : 1;
        break;
    default:
        join = 2;
        break;
    }
    const bool atLeftEdge = r.Left == BorderRect.Left;
    // A button that already touches the left border drops its left line, which would run alongside
    // the border.
    if (join == 1 && atLeftEdge)
        join = 0;
    int sides = 0;
    switch (join) {
    case 0:
        sides = vlbbRight;
        break;
    case 1:
        sides = vlbbLeft | vlbbRight;
        break;
    case 2:
        sides = vlbbLeft;
        break;
    case 3:
        sides = vlbbLeft | vlbbRight | vlbbBottom;
        break;
    case 4:
        sides = vlbbLeft | vlbbTop | vlbbRight;
        break;
    case 5:
        sides = vlbbBottom | (atLeftEdge ? 0 : vlbbLeft);
        break;
    default:
        sides = vlbbTop | (atLeftEdge ? 0 : vlbbLeft);
        break;
    }
    ::DrawButtonBorder(ACanvas, r, sides, line);
    // The undrawn sides that meet a neighbour are filled too.
    if ((sides & vlbbLeft) == 0 && !atLeftEdge)
        --r.Left;
    // Join 2 draws only the left line, so the fill grows by one column on the right, unless the
    // button ends at the border: the fill must not run past that.
    if ((sides & vlbbRight) == 0 && r.Right != BorderRect.Right)
        ++r.Right;
    ABackgroundColor = background;
    ABackgroundRect = AContentRect = r;
}

void TvlSpinEditViewInfo::DrawButtonContent(TvlCanvas* ACanvas, int AButtonVisibleIndex, bool, TColor,
                                            TColor ATextColor, const TRect& AContentRect)
{
    const TvlEditButtonViewInfo* button = ButtonsInfo[size_t(AButtonVisibleIndex)].get();
    const int kind = button->Index;
    const bool backward = kind == sbkBackward || kind == sbkFastBackward;
    const bool vertical = ButtonsPosition == sbpVert;
    if (Painter != nullptr) {
        // The painter gets the arrow's direction as a number: 4 up, 5 down, 6 left, 7 right. A
        // fast button passes the same number as the normal one.
        const uint8_t painterKind = vertical ? (backward ? 5 : 4) : (backward ? 6 : 7);
        // Indexed by the draw state, so the entries must keep the order of that enumeration.
        static constexpr TvlButtonState states[] = {vlbsDisabled, vlbsNormal, vlbsPressed, vlbsHot};
        Painter->DrawEditorButton(ACanvas, button->Bounds, painterKind, states[button->Data.State],
                                  button->Data.LeftAlignment ? 0 : 1);
        return;
    }
    const TvlArrowDirection direction = vertical ? (backward ? adDown : adUp) : (backward ? adLeft : adRight);
    const bool doubleArrow = kind > sbkForward;
    if (button->Data.State != bdsDisabled) {
        DrawArrow(ACanvas, ArrowSize, AContentRect, direction, doubleArrow, false, ATextColor);
        return;
    }
    // Embossed: the highlight one pixel down and right, the shadow on top.
    TRect shifted = AContentRect;
    OffsetRect(shifted, 1, 1);
    DrawArrow(ACanvas, ArrowSize, shifted, direction, doubleArrow, false, clBtnHighlight);
    DrawArrow(ACanvas, ArrowSize, AContentRect, direction, doubleArrow, false, clBtnShadow);
}

// ---------------------------------------------------------------- properties' view classes

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomSpinEditProperties::CreateViewInfo() const
{
    // The class matters: the view data casts to it, and with another class the position and the
    // arrow size would silently not be stored.
    auto info = std::make_unique<TvlSpinEditViewInfo>();
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomSpinEditProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                   bool AIsInplace,
                                                                                   bool APreviewMode) const
{
    auto data = std::make_unique<TvlSpinEditViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}
