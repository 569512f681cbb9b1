// vlGroupBox.cpp - the group box's caption layout, frame painting and the
// control that hosts the child controls below (or beside) its caption.
#include "ui/controls/vlGroupBox.h"

#include <algorithm>

#include "platform/controls/Menus.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/DeviceContext.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/foundation/vxOffice11.h"

namespace {

// Measures on the shared screen canvas, so it works before the control has a window. With a null
// font the height comes from whatever font that canvas holds at the moment.
int textHeightOf(const TFont* AFont, const char* ASample)
{
    TvlScreenCanvas* canvas = GetScreenCanvas();
    if (AFont != nullptr)
        canvas->SetFont(AFont);
    return canvas->TextHeight(String::fromLatin1(ASample));
}

// Takes the rectangle by value, so the caller's own stays as it was. A D of 2 turns 0..100 into
// 2..98 on both axes.
TRect deflated(TRect R, int D)
{
    InflateRect(R, -D, -D);
    return R;
}

}  // namespace

// Registered by name at the first call and kept in a static. The number is known only at run time,
// so Dispatch has to compare it in its default branch instead of using a case label.
UINT GroupBoxUpdateNonClientAreaMessage()
{
    static const UINT message = RegisterWindowMessage(String::fromLatin1("WM_VXUPDATENONCLIENTAREA"));
    return message;
}

// Reduces the thirteen alignments to the edge that carries the caption: 0 top, 1 bottom, 2 left, 3
// right, 4 none because the caption sits in the centre. Layout, painting and the frame code all
// switch on these numbers, and the same number is handed to the skin painter.
int GroupBoxCaptionSide(TvlCaptionAlignment AAlignment)
{
    switch (AAlignment) {
    case alTopLeft: case alTopCenter: case alTopRight:
        return 0;
    case alBottomLeft: case alBottomCenter: case alBottomRight:
        return 1;
    case alLeftTop: case alLeftCenter: case alLeftBottom:
        return 2;
    case alRightTop: case alRightCenter: case alRightBottom:
        return 3;
    case alCenterCenter:
        break;
    }
    return 4;
}

TRect CalculateGroupBoxCaptionRect(TvlCaptionAlignment AAlignment, int AWidth, int AHeight, int AShadowSize,
                                   const TSize& ATextSize)
{
    const int cx = ATextSize.cx, cy = ATextSize.cy;
    // An empty size gives an empty rectangle, which the painting code takes to mean there is no
    // gap to cut into the frame.
    if (cx <= 0 || cy <= 0)
        return TRect{};
    // The shadow lies right of and below the box only for top and left captions.
    const int side = GroupBoxCaptionSide(AAlignment);
    const int s = side == 0 || side == 2 ? AShadowSize : 0;
    const int W = AWidth, H = AHeight;
    // Starts as a top left caption, 8 pixels in from the corner. The first switch moves it
    // sideways only; the second sets the vertical place, or replaces the whole rectangle for left
    // and right captions. The top alignments need nothing from the second switch.
    TRect r{8, 0, 8 + cx, cy};
    switch (AAlignment) {
    case alTopCenter: case alBottomCenter: case alCenterCenter:
        OffsetRect(r, (W - s - cx) / 2 - r.Left, 0);
        break;
    case alTopRight: case alBottomRight:
        OffsetRect(r, W - 8 - s - r.Right, 0);
        break;
    default:
        break;
    }
    switch (AAlignment) {
    case alBottomLeft: case alBottomCenter: case alBottomRight:
        r.Top = H - cy;
        r.Bottom = H;
        break;
    case alCenterCenter:
        r.Top = (H - s - cy) / 2;
        r.Bottom = r.Top + cy;
        break;
    case alLeftTop:
        r = TRect{0, 8, cy, 9 + cx};
        break;
    case alLeftCenter:
        // Left captions are cx + 1 long. With H = 100, s = 3 and cx = 40, Bottom is 97 - 57 / 2 =
        // 69 and Top is 28.
        r.Bottom = (H - s) - (H - s - cx) / 2;
        r.Top = r.Bottom - cx - 1;
        r.Left = 0;
        r.Right = cy;
        break;
    case alLeftBottom:
        r.Bottom = H - s - 8;
        r.Top = r.Bottom - cx - 1;
        r.Left = 0;
        r.Right = cy;
        break;
    case alRightTop:
        r = TRect{W - cy, 8, W, 8 + cx};
        break;
    case alRightCenter:
        r.Top = (H - cx) / 2;
        r.Bottom = r.Top + cx;
        r.Left = W - cy;
        r.Right = W;
        break;
    case alRightBottom:
        r = TRect{W - cy, H - 8 - cx, W, H - 8};
        break;
    default:
        break;
    }
    return r;
}

// ---- panel style -------------------------------------------------------------------------

TPersistent* TvlPanelStyle::GetOwner() const { return FOwner; }

// Most settings matter only while the panel is shown, so their setters pass true and an inactive
// panel stores the value without a new layout. The stored value takes effect when SetActive(true)
// lays the box out.
void TvlPanelStyle::changed(bool AOnlyWhenActive)
{
    if (FOwner != nullptr && (!AOnlyWhenActive || FActive))
        FOwner->LayoutChanged();
}

// Goes through the setters, so values that are equal cost nothing and each one that differs may
// lay the owner out again. A source of another type is left to the base class.
void TvlPanelStyle::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlPanelStyle*>(Source)) {
        SetActive(source->Active());
        SetCaptionIndent(source->CaptionIndent());
        SetWordWrap(source->WordWrap());
        SetOfficeBackgroundKind(source->OfficeBackgroundKind());
    } else
        TPersistent::Assign(Source);
}

void TvlPanelStyle::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    // Passes false because FActive already holds the new value: when the panel is switched off, a
    // test for active would skip the very layout that brings the normal frame back.
    changed(false);
}

void TvlPanelStyle::SetBorderWidth(int Value)
{
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    changed(true);
}

void TvlPanelStyle::SetCaptionIndent(int Value)
{
    // Clamped before the comparison, so asking for 0 while the indent is 2 counts as no change.
    Value = std::max(Value, 2);
    if (Value == FCaptionIndent)
        return;
    FCaptionIndent = Value;
    changed(true);
}

// The background kind is used only when an active panel is painted in the Office 11 look, so a
// layout is requested under just those conditions.
void TvlPanelStyle::SetOfficeBackgroundKind(TvlPanelOffice11BackgroundKind Value)
{
    if (Value == FOfficeBackgroundKind)
        return;
    FOfficeBackgroundKind = Value;
    if (FOwner != nullptr && FActive && FOwner->Style()->LookAndFeel()->Kind() == lfOffice11)
        FOwner->LayoutChanged();
}

void TvlPanelStyle::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    changed(true);
}

// ---- properties --------------------------------------------------------------------------

TvlCustomEditClass TvlCustomGroupBoxProperties::GetContainerClass() const
{
    // The class is represented by a factory function: the caller gets a new group box for the
    // given owner, in place or standalone.
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlCustomGroupBox>(AOwner, AIsInplace);
    };
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomGroupBoxProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlGroupBoxViewInfo>();
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomGroupBoxProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                   bool AIsInplace,
                                                                                   bool APreviewMode) const
{
    auto data = std::make_unique<TvlGroupBoxViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomGroupBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomGroupBoxProperties>(AOwner);
}

// ---- view data ---------------------------------------------------------------------------

TvlCustomGroupBox* TvlGroupBoxViewData::GroupBox() const { return dynamic_cast<TvlCustomGroupBox*>(Edit); }

// Uses a fixed sample with a tall letter and a descender instead of the caption, so the room
// reserved does not depend on the text, even when the caption is empty. Without a group box the
// style's visible font stands in.
int TvlGroupBoxViewData::captionTextHeight() const
{
    const TvlCustomGroupBox* box = GroupBox();
    return textHeightOf(box != nullptr ? box->CaptionFont() : Style()->GetVisibleFont(), "Wg");
}

// Gives nullptr when the look and feel has no skin; callers test for that to choose between the
// skin and the classic layout.
TvlLookAndFeelPainterClass TvlGroupBoxViewData::skinPainter() const
{
    return GetLookAndFeelSkinPainter(Style()->LookAndFeel());
}

// The thickness that the skin's caption margins add to the text: the vertical pair for top and
// bottom captions, the horizontal pair for left and right ones. Margins of 3 and 4 give 7.
// APainter must not be null. Without a group box a top left caption is assumed.
int TvlGroupBoxViewData::skinCaptionExtent(TvlLookAndFeelPainterClass APainter) const
{
    const TvlCustomGroupBox* box = GroupBox();
    const int side = GroupBoxCaptionSide(box != nullptr ? box->Alignment() : alTopLeft);
    TRect r;
    APainter->GroupBoxBorderSize(true, side, r);
    switch (side) {
    case 0: case 1: return r.Top + r.Bottom;
    case 2: case 3: return r.Left + r.Right;
    default: return 0;
    }
}

// The mouse arguments are ignored: a group box is either normal or disabled, so moving over it or
// pressing a button leads to no other state.
TvlContainerState TvlGroupBoxViewData::ComputeContainerState(const TRect&, const TPoint&, TvlMouseButton, TShiftState,
                                                             bool) const
{
    return Enabled ? TvlContainerState{csNormal} : TvlContainerState{csDisabled};
}

TColor TvlGroupBoxViewData::ComputeBorderColor() const
{
    const TvlEditBorderStyle style = Style()->GetBorderStyle();
    if (style == ebsUltraFlat || style == ebsOffice11)
        return Enabled ? GetEditBorderHighlightColor(style == ebsOffice11) : clBtnShadow;
    return Style()->BorderColor();
}

// Both the box's own rule and the base rule must agree. Without a group box the base alone
// decides.
bool TvlGroupBoxViewData::HasShadow() const
{
    TvlCustomGroupBox* box = GroupBox();
    return (box == nullptr || box->HasShadow()) && TvlCustomEditViewData::HasShadow();
}

// Moves the frame line to the middle of the caption text on the caption's side. With a text height
// of 13, the top or bottom extent becomes 13 / 2 + 1 = 7 and the left or right one 6. These values
// replace what the base gave for that side. Panels and centred captions keep the base extents,
// since their text lies inside the frame.
void TvlGroupBoxViewData::GetBorderExtent(TRect& AExtent) const
{
    TvlCustomEditViewData::GetBorderExtent(AExtent);
    const TvlCustomGroupBox* box = GroupBox();
    if (IsInplace || box == nullptr || box->IsPanelMode() || box->Alignment() == alCenterCenter)
        return;
    const int h = captionTextHeight();
    switch (GroupBoxCaptionSide(box->Alignment())) {
    case 0:
        AExtent.Top = h / 2 + 1;
        break;
    case 1:
        AExtent.Bottom = h / 2 + 1;
        break;
    case 2:
        AExtent.Left = h / 2;
        break;
    case 3:
        AExtent.Right = h / 2;
        break;
    default:
        break;
    }
}

// The room between the control's edges and its children; AdjustClientRect and ClientMargins both
// depend on it. It is the border, then the skin's margins, then the caption band.
void TvlGroupBoxViewData::GetClientExtent(TRect& AExtent) const
{
    // Deliberately the base class's extent and not the override above: the override already holds
    // half the caption height, which would be counted again when the full band is added below.
    // With a border of 2, no skin and a text height of 13, a top caption gives 2 + 13 + 3 = 18.
    TvlCustomEditViewData::GetBorderExtent(AExtent);
    const TvlCustomGroupBox* box = GroupBox();
    const TvlLookAndFeelPainterClass skin = IsInplace ? nullptr : skinPainter();
    if (skin != nullptr && box != nullptr) {
        // The skin's own margins inside its frame or panel.
        TRect margins;
        if (box->IsPanelMode())
            skin->GroupBoxPanelOffsets(margins);
        else
            skin->GroupBoxBorderSize(false, GroupBoxCaptionSide(box->Alignment()), margins);
        AExtent.Left += margins.Left;
        AExtent.Top += margins.Top;
        AExtent.Right += margins.Right;
        AExtent.Bottom += margins.Bottom;
    }
    if (IsInplace || box == nullptr || box->IsPanelMode() || box->Alignment() == alCenterCenter)
        return;
    const int side = GroupBoxCaptionSide(box->Alignment());
    int band = captionTextHeight() + (skin != nullptr ? 0 : 3);
    // The skin's caption band is wider than the text on the top and left
    // sides. In the frame, that part moves the client area by as much, so
    // the box reaches as far past the client's far side.
    if (skin != nullptr && (side == 0 || side == 2)) {
        const int extent = skinCaptionExtent(skin);
        // WM_NCCALCSIZE has already taken the extent out of the client area when the caption
        // reaches into the frame, so it must not be added to the near side too. AdjustClientRect
        // still measures from the full Width and Height, hence the same amount has to come off the
        // far side.
        if (!box->HasNonClientCaption())
            band += extent;
        else if (side == 0)
            AExtent.Bottom += extent;
        else
            AExtent.Right += extent;
    }
    switch (side) {
    case 0:
        AExtent.Top += band;
        break;
    case 1:
        AExtent.Bottom += band;
        break;
    case 2:
        AExtent.Left += band;
        break;
    case 3:
        AExtent.Right += band;
        break;
    default:
        break;
    }
}

void TvlGroupBoxViewData::ClientMargins(TvlCanvas*, const TvlCustomEditViewInfo*, TRect& AExtent) const
{
    GetClientExtent(AExtent);
}

// Fills the view info in a fixed order: the base calculation, then the values copied from the box,
// then one of three caption layouts. Painting later reads the results from the view info, so a
// change to the box shows only after this has run again.
void TvlGroupBoxViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                    TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                    bool AIsMouseEvent)
{
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(AViewInfo);
    vi->IsDesigning = IsDesigning;
    TvlCustomEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    TvlCustomGroupBox* box = GroupBox();
    vi->GroupBox = box;
    // Cleared on every pass. The layouts below return early for an empty caption, and an old
    // rectangle left here would still cut a gap into the frame.
    vi->CaptionRect = vi->TextRect = TRect{};
    if (IsInplace || box == nullptr)
        return;
    // The measuring below uses this font, so it must match the active style before any text size
    // is taken.
    box->UpdateCaptionFont();
    vi->Alignment = box->Alignment();
    vi->PanelMode = box->IsPanelMode();
    vi->Text = box->Caption();
    vi->CaptionFont = box->CaptionFont();
    vi->CaptionColor = box->CaptionFont()->Color();
    vi->CaptionTextFlags = box->GetCaptionTextFlags();
    vi->SkinBorderRect = vi->Bounds;
    if (vi->Painter != nullptr) {
        // A skin gives the caption's colour unless it leaves it to the font.
        const TColor color =
            vi->PanelMode ? vi->Painter->GroupBoxPanelTextColor() : vi->Painter->GroupBoxCaptionTextColor(vi->Enabled);
        if (color != clDefault)
            vi->CaptionColor = color;
    }
    // Measured on the screen canvas: the control's own has no surface
    // outside painting.
    TvlScreenCanvas* measure = GetScreenCanvas();
    measure->SetFont(box->CaptionFont());
    // Panel mode is tested first, so a skinned panel still gets the panel layout; the skin then
    // only supplies its colours and background.
    if (vi->PanelMode)
        layoutPanelCaption(measure, vi);
    else if (vi->Painter != nullptr)
        layoutSkinCaption(measure, vi);
    else
        layoutStandardCaption(measure, vi);
}

void TvlGroupBoxViewData::layoutSkinCaption(TvlCanvas* ACanvas, TvlGroupBoxViewInfo* AViewInfo)
{
    const TvlLookAndFeelPainterClass skin = AViewInfo->Painter;
    TvlCustomGroupBox* box = GroupBox();
    const int a = int(AViewInfo->Alignment);
    const int side = GroupBoxCaptionSide(AViewInfo->Alignment);
    const bool nonClient = box->HasNonClientCaption();
    const int extent = skinCaptionExtent(skin);
    TRect border = AViewInfo->Bounds;
    TRect caption = AViewInfo->Bounds;
    TSize text{0, 0};
    if (!AViewInfo->Text.isEmpty()) {
        TRect calc{0, 0, 1, 1};
        DrawTextOnDC(ACanvas->Handle(), AViewInfo->Text, calc, DT_CALCRECT | AViewInfo->CaptionTextFlags);
        text = TSize{calc.Width(), calc.Height()};
    }
    // At least one line high, so the band keeps its thickness when the caption is empty.
    const int height = std::max(text.cy, ACanvas->TextHeight(String::fromLatin1("Qq")));
    switch (side) {
    case 0:
        caption.Bottom = caption.Top + height;
        if (nonClient)
            caption.Top -= extent;
        else
            caption.Bottom += extent;
        break;
    case 1:
        caption.Top = caption.Bottom - height - extent;
        break;
    case 2:
        caption.Right = caption.Left + height;
        if (nonClient)
            caption.Left -= extent;
        else
            caption.Right += extent;
        break;
    case 3:
        caption.Left = caption.Right - height - extent;
        break;
    default:
        caption = ::Bounds(caption.Left + (caption.Width() - text.cx) / 2,
                           caption.Top + (caption.Height() - text.cy) / 2, text.cx, text.cy);
        break;
    }
    // The counterpart of the far side extent in GetClientExtent. The band moved out by this amount
    // at the top or left, so the skin's box has to end that much earlier.
    if (nonClient) {
        if (side == 0)
            border.Bottom -= extent;
        else if (side == 2)
            border.Right -= extent;
    }
    // The measure event may give the band another thickness, cut from its fixed edge.
    if (side != 4 && box->OnMeasureCaptionHeight) {
        const bool across = side == 0 || side == 1;
        // The handler receives the computed thickness and may change it. A top band of -7..15 that
        // is given 30 becomes -7..23: its outer edge stays where it was.
        int size = across ? caption.Height() : caption.Width();
        box->OnMeasureCaptionHeight(box, skin, size);
        switch (side) {
        case 0: caption.Bottom = caption.Top + size; break;
        case 1: caption.Top = caption.Bottom - size; break;
        case 2: caption.Right = caption.Left + size; break;
        default: caption.Left = caption.Right - size; break;
        }
    }
    AViewInfo->SkinBorderRect = border;
    // The skin's frame is set by now, but the caption rectangles stay empty, so an empty caption
    // leaves no band.
    if (AViewInfo->Text.isEmpty())
        return;
    TRect t = caption;
    if (side != 4) {
        TRect margins;
        skin->GroupBoxBorderSize(true, side, margins);
        t.Left += margins.Left;
        t.Top += margins.Top;
        t.Right -= margins.Right;
        t.Bottom -= margins.Bottom;
        // The numbers are the alignments in order: 0 to 2 top, 3 to 5 bottom, 6 to 8 left, 9 to 11
        // right, 12 centre. Changing the order of the enumeration would break these lists here, in
        // the panel layout and in GetCaptionTextFlags.
        auto in = [a](std::initializer_list<int> AList) { return std::find(AList.begin(), AList.end(), a) != AList.end(); };
        if (side == 0 || side == 1) {
            if (in({2, 5}))
                t.Left = t.Right - text.cx;
            else if (in({1, 4}))
                t.Left += (t.Width() - text.cx) / 2;
            t.Right = t.Left + text.cx;
        } else {
            // Side captions are rotated, so the text's width is its length down the band: text.cx
            // is used for the vertical place and the height.
            if (in({8, 11}))
                t.Top = t.Bottom - text.cx;
            else if (in({7, 10}))
                t.Top += (t.Height() - text.cx) / 2;
            t.Bottom = t.Top + text.cx;
        }
    }
    AViewInfo->CaptionRect = caption;
    AViewInfo->TextRect = t;
}

// The classic frame has no band of its own: the caption is just the text, and both rectangles are
// the same. That rectangle is later cut out of the frame line, so the gap is exactly as wide as
// the text.
void TvlGroupBoxViewData::layoutStandardCaption(TvlCanvas* ACanvas, TvlGroupBoxViewInfo* AViewInfo)
{
    if (AViewInfo->Text.isEmpty())
        return;
    TRect calc{0, 0, 1, 1};
    DrawTextOnDC(ACanvas->Handle(), AViewInfo->Text, calc, DT_CALCRECT | AViewInfo->CaptionTextFlags);
    // The same 3 pixels that the panel layout leaves for the shadow.
    const int s = HasShadow() ? 3 : 0;
    const TRect r = CalculateGroupBoxCaptionRect(AViewInfo->Alignment, Bounds.Width(), Bounds.Height(), s,
                                                 TSize{calc.Width(), calc.Height()});
    AViewInfo->TextRect = AViewInfo->CaptionRect = r;
}

// Places the caption inside the panel's border as horizontal text, whatever the alignment.
// PanelRect is set before the check for an empty caption because the background and frame need it
// with or without text.
void TvlGroupBoxViewData::layoutPanelCaption(TvlCanvas* ACanvas, TvlGroupBoxViewInfo* AViewInfo)
{
    const TvlCustomGroupBox* box = GroupBox();
    const int a = int(AViewInfo->Alignment);
    TRect p = AViewInfo->Bounds;
    if (!NativeStyle && AViewInfo->Painter == nullptr && HasShadow()) {
        p.Right -= 3;
        p.Bottom -= 3;
    }
    AViewInfo->PanelRect = p;
    p = deflated(p, GetContainerBorderWidth(AViewInfo->GetContainerBorderStyle()));
    const int indent = box->PanelStyle()->CaptionIndent();
    auto in = [a](std::initializer_list<int> AList) { return std::find(AList.begin(), AList.end(), a) != AList.end(); };
    // The indent applies only to the edges the caption leans against. alTopLeft is moved in from
    // the left and the top, alLeftCenter only from the left, and alCenterCenter from none, so
    // centred text stays in the true middle.
    if (in({0, 3, 6, 7, 8}))
        p.Left += indent;
    if (in({2, 5, 9, 10, 11}))
        p.Right -= indent;
    if (in({0, 1, 2, 6, 9}))
        p.Top += indent;
    if (in({3, 4, 5, 8, 11}))
        p.Bottom -= indent;
    if (AViewInfo->Text.isEmpty())
        return;
    // The measuring starts with the panel's inner rectangle, because with word wrap its width is
    // where DrawText breaks the lines.
    TRect t = p;
    DrawTextOnDC(ACanvas->Handle(), AViewInfo->Text, t, DT_CALCRECT | AViewInfo->CaptionTextFlags);
    const int w = t.Width(), h = t.Height();
    // Puts the measured size back at the top left corner, from where the offsets move it. With an
    // inner width of 180 and text 60 wide, centring adds (180 - 60) / 2 = 60.
    t = ::Bounds(p.Left, p.Top, w, h);
    if (in({1, 4, 12}))
        OffsetRect(t, (p.Right - p.Left - w) / 2, 0);
    else if (in({2, 5, 9, 10, 11}))
        OffsetRect(t, p.Right - t.Right, 0);
    if (in({7, 10, 12}))
        OffsetRect(t, 0, (p.Bottom - p.Top - h) / 2);
    else if (in({3, 4, 5, 8, 11}))
        OffsetRect(t, 0, p.Bottom - t.Bottom);
    // A caption larger than the panel is cut to the inside, so it does not draw over the border.
    IntersectRect(t, t, p);
    AViewInfo->TextRect = AViewInfo->CaptionRect = t;
}

// ---- view info ---------------------------------------------------------------------------

void TvlGroupBoxViewInfo::Offset(int DX, int DY)
{
    TvlCustomTextEditViewInfo::Offset(DX, DY);
    OffsetRect(CaptionRect, DX, DY);
    OffsetRect(SkinBorderRect, DX, DY);
    OffsetRect(PanelRect, DX, DY);
}

// BorderRect lies inside the border, so it is widened by the border's width to get the outer edge.
// Edges that are not drawn are not widened. In panel mode the outer edge was already worked out by
// the layout.
TRect TvlGroupBoxViewInfo::GetFrameRect() const
{
    if (PanelMode)
        return PanelRect;
    TRect r = BorderRect;
    const int w = GetContainerBorderWidth(GetContainerBorderStyle());
    if (Edges.Contains(bLeft))
        r.Left -= w;
    if (Edges.Contains(bTop))
        r.Top -= w;
    if (Edges.Contains(bRight))
        r.Right += w;
    if (Edges.Contains(bBottom))
        r.Bottom += w;
    return r;
}

// Shared by the client painting and by paintNonClientCaption, each with its own canvas and clip,
// so both parts of one band come from the same drawing. A handler that reports it has drawn the
// caption replaces the band and the text together.
void TvlGroupBoxViewInfo::DrawCaption(TvlCanvas* ACanvas)
{
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(CaptionRect);
    if (!Text.isEmpty() &&
        (GroupBox == nullptr || !GroupBox->DoCustomDrawCaption(ACanvas, CaptionRect, Painter))) {
        if (Painter != nullptr && !PanelMode) {
            TRect r = CaptionRect;
            // The list swaps each side for its opposite, so the margins asked for are those of a
            // frame whose caption is on the other side. The clip is still CaptionRect: the larger
            // band loses its outer edges there and does not cover more of the box.
            if (EditBorderStyle == ebsNone) {
                // Without a frame the caption's band takes the frame's room too.
                const int sides[] = {1, 0, 3, 2, 4};
                TRect margins;
                Painter->GroupBoxBorderSize(false, sides[GroupBoxCaptionSide(Alignment)], margins);
                r.Left -= margins.Left;
                r.Top -= margins.Top;
                r.Right += margins.Right;
                r.Bottom += margins.Bottom;
            }
            Painter->DrawGroupBoxCaption(ACanvas, r);
        }
        if (CaptionFont != nullptr)
            ACanvas->SetFont(CaptionFont);
        // The caption font carries the active style's colour, the disabled style's too.
        ACanvas->Font()->SetColor(CaptionColor);
        // Clear, so the brush does not fill behind the letters and the band stays visible; it is
        // set back to solid afterwards for whoever draws next.
        ACanvas->Brush()->SetStyle(bsClear);
        const int side = GroupBoxCaptionSide(Alignment);
        // Text on the left reads upwards and text on the right downwards. A panel's caption is not
        // rotated, which agrees with how layoutPanelCaption measured it.
        if (!PanelMode && (side == 2 || side == 3)) {
            DrawRotatedText(ACanvas, Text, TextRect, DT_VCENTER, CaptionColor, side == 2 ? raPlus90 : raMinus90);
        } else {
            TRect r = TextRect;
            DrawTextOnDC(ACanvas->Handle(), Text, r, CaptionTextFlags, -1, CaptionColor, TRANSPARENT);
        }
        ACanvas->Brush()->SetStyle(bsSolid);
    }
    ACanvas->RestoreClipRegion();
}

// GroupBox must not be null here. InternalPaint makes sure of that, since it takes the look and
// feel from the group box before it chooses this branch.
void TvlGroupBoxViewInfo::DrawOffice11PanelBackground(TvlCanvas* ACanvas, const TvlCustomLookAndFeelPainter* APainter)
{
    TRect r = PanelRect;
    // Keeps the fill inside the border, which is drawn later over the remaining strip.
    if (EditBorderStyle != ebsNone && APainter != nullptr)
        InflateRect(r, -APainter->BorderSize(), -APainter->BorderSize());
    // The corners outside the border and the shadow's room stay the parent's.
    ACanvas->FillRectByColor(Bounds, BackgroundColor());
    switch (GroupBox->PanelStyle()->OfficeBackgroundKind()) {
    case pobkGradient:
        vxOffice11::FillGradientRect(ACanvas->Handle(), r, Office11GradientLightColor, Office11GradientDarkColor,
                                     false);
        break;
    case pobkOffice11Color:
        ACanvas->FillRectByColor(r, vxOffice11::MixColors(Office11GradientLightColor, Office11GradientDarkColor, 50));
        break;
    case pobkStyleColor:
        ACanvas->FillRectByColor(r, BackgroundColor());
        break;
    }
}

// The area depends on the mode: the panel, the skin's frame when there is a border, or else the
// full bounds. A custom handler gets that same area and, when it reports it is done, nothing of
// the skin's background or frame is drawn.
void TvlGroupBoxViewInfo::DrawSkinBackground(TvlCanvas* ACanvas)
{
    const bool border = EditBorderStyle != ebsNone;
    const TRect r = PanelMode ? PanelRect : border ? SkinBorderRect : Bounds;
    if (GroupBox != nullptr && GroupBox->DoCustomDrawContentBackground(ACanvas, r, Painter))
        return;
    if (PanelMode) {
        Painter->DrawGroupBoxBackgroundPanel(ACanvas, r, Enabled);
    } else if (border) {
        // An empty caption is passed as side 4, so the skin draws a closed box without a caption
        // band.
        const int side = Text.isEmpty() ? 4 : GroupBoxCaptionSide(Alignment);
        // A caption tail reaches past the box: what lies beside it is the parent's.
        if (Painter->GroupBoxCaptionTailSize(side) != 0)
            DrawEditBackground(ACanvas, Bounds, TRect{}, false);
        Painter->DrawGroupBox(ACanvas, r, side, Edges);
    } else {
        Painter->DrawGroupBoxBackground(ACanvas, GroupBox, r, BackgroundColor(), clDefault);
    }
}

// Paints in a fixed order: background, caption, then frame. The background would wipe out the
// caption if it came later, and the frame needs the caption's area excluded first. In place, only
// the background is painted.
void TvlGroupBoxViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    if (IsInplace) {
        if (!DrawCustomBackground(ACanvas))
            vlEditFillRect(ACanvas, Bounds, BackgroundColor());
        return;
    }
    const TRect frame = GetFrameRect();
    ACanvas->SaveClipRegion();
    const TvlLookAndFeel* lf = GroupBox != nullptr ? GroupBox->GetStyle()->LookAndFeel() : nullptr;
    if (Painter != nullptr && !NativeStyle) {
        DrawSkinBackground(ACanvas);
    } else if (PanelMode && lf != nullptr && lf->Kind() == lfOffice11 && !(GroupBox->IsTransparent())) {
        // The Office 11 panel: its own background inside the border, no shadow.
        DrawOffice11PanelBackground(ACanvas, lf->Painter());
    } else {
        if (Shadow)
            DrawContainerShadow(ACanvas, frame);
        if (!Transparent) {
            if (GroupBox != nullptr && GroupBox->IsTransparent())
                DrawEditBackground(ACanvas, Bounds, TRect{}, false);
            else
                ACanvas->FillRectByColor(Bounds, BackgroundColor());
        }
    }
    ACanvas->RestoreClipRegion();

    ACanvas->SaveClipRegion();
    DrawCaption(ACanvas);
    // Keeps the frame line from running through the text. This must follow DrawCaption, which
    // could not draw into an excluded area. A panel's caption lies clear of the border, so no gap
    // is needed.
    if (!PanelMode && !IsRectEmpty(CaptionRect))
        ACanvas->ExcludeClipRect(CaptionRect);
    const bool enabled = Enabled;
    // A skin drew its frame with the background.
    switch (Painter != nullptr && !NativeStyle ? ebsNone : EditBorderStyle) {
    case ebsSingle:
        ACanvas->FrameRect(frame, BorderColor, 1, Edges, true);
        break;
    case ebsThick:
        ACanvas->FrameRect(frame, BorderColor, 2, Edges, true);
        break;
    case ebsFlat:
        TvlFlatLookAndFeelPainter::Instance()->DrawGroupBoxFrame(ACanvas, frame, enabled, 4, Edges);
        break;
    case ebs3D:
        TvlStandardLookAndFeelPainter::Instance()->DrawGroupBoxFrame(ACanvas, frame, enabled, 4, Edges);
        break;
    default:
        break;
    }
    ACanvas->RestoreClipRegion();
}

// ---- control -------------------------------------------------------------------------------

namespace {
// The position in this list matches the number of the alignment, which the layout code relies on
// as well: alTopCenter is 1, alCenterCenter is 12.
constexpr const char* captionAlignmentNames[] = {
    "alTopLeft",  "alTopCenter",   "alTopRight",    "alBottomLeft", "alBottomCenter", "alBottomRight", "alLeftTop",
    "alLeftCenter", "alLeftBottom", "alRightTop", "alRightCenter", "alRightBottom", "alCenterCenter"};
constexpr TEnumInfo captionAlignmentInfo{"TvlCaptionAlignment", captionAlignmentNames};
}  // namespace

// Built once at the first call and linked to the base class's information. It makes Alignment and
// Caption reachable by name, with alTopLeft as the default alignment.
const TClassInfo& TvlCustomGroupBox::StaticClassInfo()
{
    using C = TvlCustomGroupBox;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlCustomGroupBox", &TvlCustomEdit::StaticClassInfo())
            .Enum("Alignment", captionAlignmentInfo, &C::Alignment, &C::SetAlignment, alTopLeft)
            .Str("Caption", &C::Caption, &C::SetCaption)
            .Build();
    return info;
}

TvlCustomGroupBox::~TvlCustomGroupBox() = default;

std::unique_ptr<TvlCustomEditProperties> TvlCustomGroupBox::CreateProperties()
{
    return std::make_unique<TvlCustomGroupBoxProperties>(this);
}

std::unique_ptr<TvlPanelStyle> TvlCustomGroupBox::CreatePanelStyle() { return std::make_unique<TvlPanelStyle>(this); }

// The caption font is created before the base initialization, so that overrides such as
// LayoutChanged would find it if they are called from there. The box accepts child controls but is
// no tab stop itself; SelectFirstChild hands the focus on to a child.
void TvlCustomGroupBox::Initialize()
{
    FCaptionFont = std::make_unique<TFont>();
    TvlCustomEdit::Initialize();
    FControlStyle.Include(csAcceptsControls);
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csClickEvents);
    SetBounds(Left(), Top(), 185, 105);
    UpdateCaptionFont();
    SetTabStop(false);
    FPanelStyle = CreatePanelStyle();
}

void TvlCustomGroupBox::SetAlignment(TvlCaptionAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    LayoutChanged();
}

// The order matters. The font comes first because the view is measured with it, then the view is
// recalculated, the window frame is updated, and the children are placed in the new client area.
// The repaint comes last.
void TvlCustomGroupBox::LayoutChanged()
{
    UpdateCaptionFont();
    ShortRefreshContainer(false);
    UpdateNonClientArea();
    Realign();
    Invalidate();
}

// Keeps a private copy of the active style's font. The null test covers calls made before
// Initialize has created it, and an in-place box does not use it.
void TvlCustomGroupBox::UpdateCaptionFont()
{
    if (!IsInplace() && FCaptionFont != nullptr)
        FCaptionFont->Assign(GetVisibleFont());
}

// The same flags serve for measuring and for drawing, so a wrapped caption breaks at the same
// places both times. Outside panel mode the position comes entirely from the rectangle, so one
// line is all that is asked for. As an example, alRightCenter (10) in a panel gives DT_RIGHT with
// DT_VCENTER.
uint32_t TvlCustomGroupBox::GetCaptionTextFlags() const
{
    if (!IsPanelMode())
        return DT_SINGLELINE;
    const int a = int(FAlignment);
    auto in = [a](std::initializer_list<int> AList) { return std::find(AList.begin(), AList.end(), a) != AList.end(); };
    uint32_t flags = in({1, 4, 12}) ? DT_CENTER : (in({2, 5, 9, 10, 11}) ? DT_RIGHT : DT_LEFT);
    flags |= in({7, 10, 12}) ? DT_VCENTER : (in({3, 4, 5, 8, 11}) ? DT_BOTTOM : DT_TOP);
    flags |= FPanelStyle->WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
    return flags;
}

// False without a handler, or when the handler leaves the flag alone; the default drawing then
// goes ahead.
bool TvlCustomGroupBox::DoCustomDrawCaption(TvlCanvas* ACanvas, const TRect& R,
                                            const TvlCustomLookAndFeelPainter* APainter)
{
    bool done = false;
    if (OnCustomDrawCaption)
        OnCustomDrawCaption(this, ACanvas->Canvas(), R, APainter, done);
    return done;
}

bool TvlCustomGroupBox::DoCustomDrawContentBackground(TvlCanvas* ACanvas, const TRect& R,
                                                      const TvlCustomLookAndFeelPainter* APainter)
{
    bool done = false;
    if (OnCustomDrawContentBackground)
        OnCustomDrawContentBackground(this, ACanvas->Canvas(), R, APainter, done);
    return done;
}

// True when the skin's caption band may reach into the window frame. It needs a skin, a caption, a
// side to put it on and the normal, not the panel, mode. The layout, the client extent and the
// frame messages all ask this one method, so they agree on where the band lies.
bool TvlCustomGroupBox::HasNonClientCaption() const
{
    return !IsPanelMode() && IsNonClientCaptionAllowed() &&
           GetLookAndFeelSkinPainter(Style()->LookAndFeel()) != nullptr && !Caption().isEmpty() &&
           FAlignment != alCenterCenter;
}

// How much of each edge WM_NCCALCSIZE hands to the frame; at most one side is not zero. The
// painter needs no null test because HasNonClientCaption has already required a skin.
TRect TvlCustomGroupBox::NonClientCaptionExtents() const
{
    TRect extents{0, 0, 0, 0};
    if (!HasNonClientCaption())
        return extents;
    TRect r;
    const int side = GroupBoxCaptionSide(FAlignment);
    GetLookAndFeelSkinPainter(Style()->LookAndFeel())->GroupBoxBorderSize(true, side, r);
    switch (side) {
    case 0: extents.Top = r.Top + r.Bottom; break;
    case 1: extents.Bottom = r.Top + r.Bottom; break;
    case 2: extents.Left = r.Left + r.Right; break;
    case 3: extents.Right = r.Left + r.Right; break;
    default: break;
    }
    return extents;
}

// Draws the part of the caption that lies in the window frame; InternalPaint draws the rest. It
// relies on the CaptionRect of the last calculation. Nothing happens without a device context or
// while the frame has no margins.
void TvlCustomGroupBox::paintNonClientCaption(HDC DC)
{
    const TRect m = NonClientMargins();
    if (DC == nullptr || (m.Left == 0 && m.Top == 0 && m.Right == 0 && m.Bottom == 0))
        return;
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(EditViewInfo());
    // The clip and the origin are changed below; RestoreDC at the end undoes both.
    const int saved = SaveDC(DC);
    // The frame beside the caption shows the box's background.
    ExcludeClipRect(DC, m.Left, m.Top, Width() - m.Right, Height() - m.Bottom);
    TDCBrush brush{ColorToRGB(vi->BackgroundColor()), dbsSolid};
    const TRect window = Rect(0, 0, Width(), Height());
    ::FillRect(DC, window, &brush);
    // The caption in client coordinates, cut to its part in the frame.
    MoveWindowOrg(DC, m.Left, m.Top);
    // With a top band of -7..15 and a frame margin of 7, the band becomes -7..0. The origin has
    // been moved by the margins, so client row 0 is window row 7 and the strip lands on the
    // window's top edge.
    TRect band = vi->CaptionRect;
    switch (GroupBoxCaptionSide(FAlignment)) {
    case 0: band.Bottom = band.Top + m.Top; break;
    case 1: band.Top = band.Bottom - m.Bottom; break;
    case 2: band.Right = band.Left + m.Left; break;
    case 3: band.Left = band.Right - m.Right; break;
    default: break;
    }
    IntersectClipRect(DC, band.Left, band.Top, band.Right, band.Bottom);
    TvlPaintCanvas* canvas = GetPaintCanvas();
    canvas->BeginPaint(DC);
    vi->DrawCaption(canvas);
    canvas->EndPaint();
    RestoreDC(DC, saved);
}

// Earlier calls to UpdateNonClientArea returned at once for want of a window, so the frame is
// worked out now that there is one.
void TvlCustomGroupBox::InitializeWidget()
{
    TvlCustomEdit::InitializeWidget();
    UpdateNonClientArea();
}

// The caption's place in the frame can depend on the new size, and repainting the client area
// alone would leave the old one there, hence RDW_FRAME.
void TvlCustomGroupBox::Resize()
{
    TvlCustomEdit::Resize();
    if (HasNonClientCaption() && HandleAllocated())
        RedrawWindow(Handle(), nullptr, RDW_FRAME | RDW_INVALIDATE);
}

// Outside panel mode, only top and left captions have a shadow, which matches the shadow room in
// CalculateGroupBoxCaptionRect. Native and skinned boxes have none.
bool TvlCustomGroupBox::HasShadow()
{
    const int side = GroupBoxCaptionSide(FAlignment);
    return TvlCustomEdit::HasShadow() && (IsPanelMode() || side == 0 || side == 2) &&
           !EditViewInfo()->NativeStyle && GetLookAndFeelSkinPainter(Style()->LookAndFeel()) == nullptr;
}

// Replaces R with the area for child controls, measured from the control's full size. New view
// data is created for this, so the result follows the current settings and not the last
// calculation. The early return covers a box that is only partly built or is being destroyed.
void TvlCustomGroupBox::AdjustClientRect(TRect& R) const
{
    if (ComponentState().Contains(csDestroying) || !Initialized())
        return;
    auto* self = const_cast<TvlCustomGroupBox*>(this);
    std::unique_ptr<TvlCustomEditViewData> data = self->CreateViewData();
    TRect extent;
    static_cast<TvlGroupBoxViewData*>(data.get())->GetClientExtent(extent);
    R = Rect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
    // The panel's extra border width is part of the children's area alone; it does not move the
    // caption or the frame.
    if (IsPanelMode())
        InflateRect(R, -FPanelStyle->BorderWidth(), -FPanelStyle->BorderWidth());
}

// Extends the shadow's bounds to the control's edge on the caption's side, because the frame
// begins there only at half the caption's height.
void TvlCustomGroupBox::GetShadowBounds(TRect& R)
{
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(EditViewInfo());
    if (IsPanelMode())
        R = vi->PanelRect;
    else
        TvlCustomEdit::GetShadowBounds(R);
    switch (GroupBoxCaptionSide(FAlignment)) {
    case 0: R.Top = 0; break;
    case 1: R.Bottom = Height(); break;
    case 2: R.Left = 0; break;
    case 3: R.Right = Width(); break;
    default: break;
    }
}

// The gap between the control's edge and the frame on the caption's side: with the frame at 7 and
// the bounds at 0 the top extent is 7. Bottom and right captions keep the base value.
void TvlCustomGroupBox::GetShadowBoundsExtent(TRect& R)
{
    TvlCustomEdit::GetShadowBoundsExtent(R);
    TRect bounds;
    GetShadowBounds(bounds);
    const TRect frame = static_cast<TvlGroupBoxViewInfo*>(EditViewInfo())->GetFrameRect();
    switch (GroupBoxCaptionSide(FAlignment)) {
    case 0: R.Top = frame.Top - bounds.Top; break;
    case 2: R.Left = frame.Left - bounds.Left; break;
    default: break;
    }
}

// Skinned, native and themed boxes may need a full redraw at a new size; for a plain frame the
// setting alone is not enough to ask for one.
bool TvlCustomGroupBox::NeedsRedrawOnResize() const
{
    return FRedrawOnResize && (EditViewInfo()->NativeStyle ||
                               GetLookAndFeelSkinPainter(Style()->LookAndFeel()) != nullptr ||
                               AreThemeServicesEnabled());
}

bool TvlCustomGroupBox::IsNativeBackground() const
{
    return EditViewInfo()->NativeStyle && ControlStyle().Contains(csParentBackground) && !IsInplace() && !IsTransparent();
}

// Hot tracking is listed as not published because ComputeContainerState has no hot state that
// could show it.
TvlContainerStyleValues TvlCustomGroupBox::GetNotPublishedStyleValues() const
{
    TvlContainerStyleValues values = TvlCustomEdit::GetNotPublishedStyleValues();
    values.Include(csvHotTrack);
    return values;
}

// Chooses between the same two states that ComputeContainerState can return, so no hot or focused
// style is used.
TvlContainerStyle* TvlCustomGroupBox::InternalGetActiveStyle()
{
    return EditViewInfo()->ContainerState.Contains(csDisabled) ? GetStyleDisabled() : GetStyle();
}

// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although neither size nor position changes.
// The repaint and the new alignment of the children are posted, so they run later, when the new
// client area is in force.
void TvlCustomGroupBox::UpdateNonClientArea()
{
    if (!HandleAllocated() || !IsNonClientCaptionAllowed())
        return;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    PostMessage(Handle(), GroupBoxUpdateNonClientAreaMessage(), 0, 0);
}

void TvlCustomGroupBox::ContainerStyleChanged(TObject* Sender)
{
    // Refreshed before the base reacts, so that a new calculation there measures with the new
    // font.
    UpdateCaptionFont();
    TvlCustomEdit::ContainerStyleChanged(Sender);
    UpdateNonClientArea();
}

void TvlCustomGroupBox::TextChanged()
{
    TvlCustomEdit::TextChanged();
    ShortRefreshContainer(false);
    // A caption that comes or goes takes its frame with it.
    const TRect m = NonClientMargins();
    // The margins still describe the old frame. When the caption has just been cleared,
    // HasNonClientCaption is already false, and only the margins that remain show that there is a
    // frame to remove.
    if (HasNonClientCaption() || m.Left != 0 || m.Top != 0 || m.Right != 0 || m.Bottom != 0)
        UpdateNonClientArea();
    Invalidate();
}

void TvlCustomGroupBox::Paint()
{
    bool done = false;
    if (OnCustomDraw)
        OnCustomDraw(this, done);
    if (!done)
        TvlCustomEdit::Paint();
}

// Takes the first control in tab order that can have the focus, leaving out the box itself. When
// there is none, the focus stays where it is.
void TvlCustomGroupBox::SelectFirstChild()
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    for (TWinControl* c : list)
        if (c != this && c->CanFocus()) {
            c->SetFocus();
            return;
        }
}

void TvlCustomGroupBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_DIALOGCHAR:
        // The caption's shortcut letter moves the focus into the box. A result of 1 marks the key
        // as handled; if the letter does not match or the box cannot take the focus, the message
        // goes on to the base.
        if (IsAccel(QChar(char16_t(Message.WParam)), Caption()) && CanFocus()) {
            // Set while the focus moves and cleared on both ways out, so an exception from a focus
            // handler cannot leave it set.
            FSelectingFirstChild = true;
            try {
                SelectFirstChild();
            } catch (...) {
                FSelectingFirstChild = false;
                throw;
            }
            FSelectingFirstChild = false;
            Message.Result = 1;
            return;
        }
        break;
    case CM_FONTCHANGED:
        // The base handles the new font first, because LayoutChanged copies and measures the
        // visible font.
        TvlCustomEdit::Dispatch(Message);
        LayoutChanged();
        return;
    case WM_NCCALCSIZE:
        // With a nonzero WParam, LParam points to NCCALCSIZE_PARAMS, whose first rectangle holds
        // the proposed window and becomes the client area. It is reduced here, before the base
        // handles the message.
        if (Message.WParam != 0 && Message.LParam != 0) {
            // The client area gives the skin's caption margins to the frame.
            const TRect e = NonClientCaptionExtents();
            TRect& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
            client.Left += e.Left;
            client.Top += e.Top;
            client.Right -= e.Right;
            client.Bottom -= e.Bottom;
        }
        break;
    case WM_NCPAINT:
        if (HasNonClientCaption())
            paintNonClientCaption(reinterpret_cast<HDC>(Message.WParam));
        break;
    default:
        // The message posted by UpdateNonClientArea. The children are aligned even without a
        // window, but the redraw needs a handle.
        if (Message.Msg == GroupBoxUpdateNonClientAreaMessage() && IsNonClientCaptionAllowed()) {
            if (HandleAllocated())
                RedrawWindow(Handle(), nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
            Realign();
        }
        break;
    }
    TvlCustomEdit::Dispatch(Message);
}
