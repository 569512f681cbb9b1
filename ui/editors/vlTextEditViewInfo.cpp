// The text editor's view data and view info: where the text goes inside an
// editor or a cell, with which flags, and its drawing through the canvas
// layout.
#include <climits>

#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/editors/vlTextEdit.h"

namespace {

// AOffsets holds four distances, not a rectangle, and a negative one pushes its edge outward. A
// 100 by 20 rectangle at the origin with offsets 2, 1, 2, -1 becomes 2, 1, 98, 21.
TRect deflated(const TRect& R, const TRect& AOffsets)
{
    return Rect(R.Left + AOffsets.Left, R.Top + AOffsets.Top, R.Right - AOffsets.Right, R.Bottom - AOffsets.Bottom);
}

uint32_t horzFlag(TAlignment AAlignment)
{
    switch (AAlignment) {
    case taRightJustify:
        return vltoRight;
    case taCenter:
        return vltoCenterHorz;
    case taLeftJustify:
        break;
    }
    return vltoLeft;
}

uint32_t vertFlag(TvlEditVertAlignment AAlignment)
{
    switch (AAlignment) {
    case taBottomJustify:
        return vltoBottom;
    case taVCenter:
        return vltoCenterVert;
    case taTopJustify:
        break;
    }
    return vltoTop;
}

// Depends on the font the canvas holds at the moment, so callers set the font first.
int lineHeight(TvlCanvas* ACanvas) { return ACanvas->TextHeight(QStringLiteral("Zg")); }

// System colours such as clHighlight are resolved to real RGB first, as flipping the bits of a
// symbolic value would give no meaningful colour. Each channel c turns into 255 - c, so 0x0000FF
// gives 0xFFFF00.
TColor inverse(TColor AColor) { return TColor(ColorToRGB(AColor) ^ 0xFFFFFF); }

// The canvas's device context with the canvas's font and text colour in it:
// the layout routines measure and draw with what the context holds.
HDC textDC(TvlCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    dc->SetFont(ACanvas->Font()->QtFont());
    SetTextColor(dc, ACanvas->Font()->Color());
    return dc;
}

// Space between a cell's text and the cell's left and right edges.

}  // namespace

// ------------------------------------------------------------ drawing

void DrawTextEditText(TvlCanvas* ACanvas, const String& AText, TvlTextOutData& AData, uint32_t AFlags,
                      int AMaxLineCount)
{
    // The first call with an AData lays the text out and keeps the rows there; later calls just
    // draw them. Whoever changes the text, the flags or the rectangle must therefore reset AData,
    // as Calculate and EditValueToDrawValue do.
    HDC dc = ACanvas->Handle();
    const int saved = SaveDC(dc);
    // A destructor does the restoring, so the early returns below and an exception from the layout
    // routines also give the context back as it was.
    struct TRestore {
        HDC DC;
        int Saved;
        ~TRestore() { RestoreDC(DC, Saved); }
    } restore{dc, saved};
    textDC(ACanvas);
    if (!AData.Initialized) {
        // The caller passes its inputs in the same structure that receives the layout, so they are
        // saved before the assignment below wipes them.
        const TRect textRect = AData.TextRect;
        const int selStart = AData.SelStart;
        const int selLength = AData.SelLength;
        const TColor selText = AData.SelTextColor;
        const TColor selBack = AData.SelBackgroundColor;
        AData = TvlTextOutData();
        AData.TextRect = textRect;
        // Set before the early returns, so that an empty text or rectangle counts as laid out and
        // is not tried again at the next paint.
        AData.Initialized = true;
        if (AText.isEmpty())
            return;
        CalculateTextParams(dc, AFlags, AData.TextParams, 1.0);
        const TRect r = PrepareTextRect(textRect, AData.TextParams);
        if (r.IsEmpty())
            return;
        // A false result from MakeTextRows is kept as ForceEndEllipsis, so cached redraws end the
        // text the same way as the first one.
        AData.ForceEndEllipsis = !MakeTextRows(dc, AText, r, AData.TextParams, AData.TextRows, AData.RowCount,
                                               AMaxLineCount);
        PlaceTextRows(dc, r, AData.TextParams, AData.RowCount, AData.TextRows);
        AData.TextRect = r;
        // A selection outside the text is not drawn; one running past the
        // end stops there.
        const int length = int(AText.size());
        // With a text of 5 characters, a selection at 3 of length 10 is cut to 2 characters, and
        // one starting at 5 is dropped.
        if (selStart < 0 || selStart >= length) {
            AData.SelStart = 0;
            AData.SelLength = 0;
        } else {
            AData.SelStart = selStart;
            AData.SelLength = std::min(selLength, length - selStart);
        }
        AData.SelTextColor = selText;
        AData.SelBackgroundColor = selBack;
    }
    if (AData.RowCount == 0)
        return;
    TextRowsOutHighlight(dc, AData.TextRect, AData.TextParams, AData.ForceEndEllipsis, AData.SelTextColor,
                         AData.SelBackgroundColor, AData.SelLength, AData.SelStart, AData.RowCount, AData.TextRows);
}

// ------------------------------------------------------------ view info

void TvlCustomTextEditViewInfo::Offset(int DX, int DY)
{
    TvlCustomEditViewInfo::Offset(DX, DY);
    OffsetRect(TextRect, DX, DY);
    // Without a layout there is nothing more to move: DrawText copies the shifted TextRect when it
    // first paints.
    if (!FTextOutData.Initialized)
        return;
    OffsetRect(FTextOutData.TextRect, DX, DY);
    // The row origins are in the same coordinates as the rectangle. Moving both keeps the layout
    // valid, so a cell that only changes place is not measured again.
    for (int i = 0; i < FTextOutData.RowCount; ++i) {
        FTextOutData.TextRows[i].TextOriginX += DX;
        FTextOutData.TextRows[i].TextOriginY += DY;
    }
}

// Paints from back to front: background, frame, then either the owner's drawing or the selection
// bar and text, and the focus rectangle last so that nothing covers it.
void TvlCustomTextEditViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    DrawCustomEdit(ACanvas, !Transparent && !DrawSelectionBar);
    TRect r = ClientRect;
    // A native style leaves the frame out, except when a selection bar is drawn.
    if (!IsInplace && !(NativeStyle && !DrawSelectionBar) && !Transparent && EditingStyle != esNoEdit) {
        DrawEditFrameRect(ACanvas, r, BackgroundColor());
    }
    // The handler replaces the selection bar and the text, but the background and frame are
    // already there and the focus rectangle may still follow.
    if (IsOwnerDrawing && OnOwnerDraw) {
        OnOwnerDraw(ACanvas, r);
    } else {
        if (DrawSelectionBar)
            ACanvas->FillRectByColor(r, clHighlight);
        // An inner edit that shows the text itself would have it drawn twice, so the text is left
        // to it. A paint copy draws the text in any case.
        if (IsPaintCopyDrawing || !HasInnerEdit || !InnerEditShowsText)
            DrawText(ACanvas);
    }
    if (!IsInplace && Focused && !HasPopupWindow && !InnerEditShowsText) {
        // The colours follow what lies under the rectangle: the highlight pair over a selection
        // bar, otherwise button text on the cell's own background.
        ACanvas->Canvas()->Font()->SetColor(DrawSelectionBar ? clHighlightText : clBtnText);
        ACanvas->SetBrushColor(DrawSelectionBar ? clHighlight : BackgroundColor());
        ACanvas->DrawFocusRect(r);
    }
}

void TvlCustomTextEditViewInfo::DrawText(TvlCanvas* ACanvas)
{
    if (Text.isEmpty())
        return;
    if (Font != nullptr)
        ACanvas->SetFont(Font);
    // Set after the font, which would otherwise bring its own colour. It is applied at every
    // paint, also when the layout is reused.
    ACanvas->Canvas()->Font()->SetColor(DrawSelectionBar ? clHighlightText : TextColor);
    PrepareCanvasFont(ACanvas);
    // Inputs are handed over only before a layout exists. Afterwards the structure holds the
    // clipped selection and the prepared rectangle, which must not be overwritten.
    if (!FTextOutData.Initialized) {
        FTextOutData.TextRect = TextRect;
        FTextOutData.SelStart = SelStart;
        FTextOutData.SelLength = SelLength;
        FTextOutData.SelTextColor = SelTextColor;
        FTextOutData.SelBackgroundColor = SelBackgroundColor;
    }
    DrawTextEditText(ACanvas, Text, FTextOutData, DrawTextFlags, MaxLineCount);
}

// Measures on the screen canvas, so it also works outside painting. For a TextRect from 2 to 22
// and a font of height 16, ascent 13 and descent 3, the result is 20 for bottom, 18 for centred
// and 16 for top alignment.
int TvlCustomTextEditViewInfo::GetTextBaseLine() const
{
    TvlCanvas* canvas = GetScreenCanvas();
    if (Font != nullptr)
        canvas->SetFont(Font);
    TTextMetric metric;
    GetTextMetrics(textDC(canvas), metric);
    switch (DrawTextFlags & vltoAlignVertMask) {
    case vltoBottom:
        return TextRect.Bottom - metric.tmDescent + 1;
    case vltoCenterVert:
        return TextRect.Top + (TextRect.Height() - metric.tmHeight) / 2 + metric.tmAscent + 1;
    default:
        break;
    }
    return TextRect.Top + metric.tmAscent + 1;
}

// Tells whether the text is cut off at P and so needs a hint. P is relative to the view info,
// while AVisibleBounds and the returned ATextRect are in the coordinates of Left and Top. The
// output parameters are set only when the result is true.
bool TvlCustomTextEditViewInfo::NeedShowHintInBounds(const TPoint& P, TRect& ATextRect, bool& AIsMultiLine,
                                                     String& AText, const TRect* AVisibleBounds) const
{
    TRect area = TextRect;
    if (AVisibleBounds != nullptr) {
        TRect visible = *AVisibleBounds;
        OffsetRect(visible, -Left, -Top);
        area = Rect(std::max(visible.Left, TextRect.Left), std::max(visible.Top, TextRect.Top),
                    std::min(visible.Right, TextRect.Right), std::min(visible.Bottom, TextRect.Bottom));
    }
    if (!area.Contains(P) || Text.isEmpty())
        return false;
    TvlCanvas* canvas = GetScreenCanvas();
    if (Font != nullptr)
        canvas->SetFont(Font);
    // Measured without the single-line and vertical alignment flags, so line breaks in the text
    // add to the needed height. Word wrapping stays as the cell has it.
    const uint32_t flags = (DrawTextFlags & ~uint32_t(vltoSingleLine | vltoAlignVertMask)) | vltoCalcRect;
    TRect needed = Rect(0, 0, TextRect.Width(), 0);
    DrawFormattedText(textDC(canvas), Text, needed, flags);
    // Compared with the visible part rather than the whole TextRect: a text 80 wide in a rectangle
    // of 100 still gets a hint when just 60 of it can be seen.
    if (needed.Height() <= area.Height() && needed.Width() <= area.Width())
        return false;
    AText = Text;
    AIsMultiLine = (DrawTextFlags & vltoWordBreak) != 0 && (DrawTextFlags & vltoSingleLine) == 0;
    ATextRect = TextRect;
    OffsetRect(ATextRect, Left, Top);
    return true;
}

// ------------------------------------------------------------ view data

TvlEditEditingStyle TvlCustomTextEditViewData::EditingStyle() const { return Properties()->GetEditingStyle(); }

// Calculate stores this as InnerEditShowsText, which keeps InternalPaint from drawing the text and
// the focus rectangle over the inner edit.
bool TvlCustomTextEditViewData::HasEditableInnerEdit() const { return Edit != nullptr && Edit->IsTextEditable(); }

void TvlCustomTextEditViewData::GetContentOffsets(TRect& AOffsets) const
{
    // In place the content offset is the editor's border: the client area
    // already leaves it out.
    AOffsets = IsInplace ? TRect{} : ContentOffset;
    const TvlEditEditingStyle style = EditingStyle();
    // Moves the text one pixel down without changing its height, and one pixel in from the right
    // edge if right-aligned, else from the left. Left-aligned offsets 2, 2, 2, 2 become 3, 3, 2,
    // 1. GetTextContentSize adds the same pixel to the width, except in a combo box style.
    if (!IsInplace && (style == esFixedList || style == esNoEdit)) {
        ++AOffsets.Top;
        --AOffsets.Bottom;
        if (Properties()->Alignment()->Horz() == taRightJustify)
            ++AOffsets.Right;
        else
            ++AOffsets.Left;
    }
}

// The starting set, for one line. PrepareDrawTextFlags turns it into wrapped text where auto
// height calls for that.
uint32_t TvlCustomTextEditViewData::GetDrawTextFlags() const
{
    const TvlEditAlignment* alignment = Properties()->Alignment();
    return horzFlag(alignment->Horz()) | vertFlag(alignment->Vert()) | vltoSingleLine | vltoPreventLeftExceed |
           vltoPreventTopExceed;
}

void TvlCustomTextEditViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                          TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                          bool AIsMouseEvent)
{
    // Runs first because TextRect is cut out of the ClientRect it works out. The cast below needs
    // a view info of the type CreateViewInfo makes, or a descendant.
    TvlCustomEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* info = static_cast<TvlCustomTextEditViewInfo*>(AViewInfo);
    info->DrawSelectionBar = false;
    info->EditingStyle = EditingStyle();
    info->InnerEditShowsText = HasEditableInnerEdit();
    info->HasPopupWindow = false;
    TRect offsets;
    GetContentOffsets(offsets);
    info->TextRect = deflated(info->ClientRect, offsets);
    if (!IsInplace) {
        // Measured by the font: the editor's canvas draws only while it
        // paints, and the layout is also made outside painting.
        const int h = TextExtentForFont(info->Font != nullptr ? info->Font : ACanvas->Font(), QStringLiteral("Zg")).cy;
        // A cell too low for its offsets still gets a full line if the client area has room. With
        // top 3, height 10, line height 16 and client bottom 20, the bottom moves from 13 to 19.
        if (info->TextRect.Height() < h)
            info->TextRect.Bottom = std::min(info->TextRect.Top + h, info->ClientRect.Bottom);
    }
    info->MaxLineCount = GetMaxLineCount();
    // The rectangle has changed, so a kept layout would draw at the old place. The flags come last
    // because they depend on the final TextRect and on the Text the info holds.
    info->ResetTextOutData();
    PrepareDrawTextFlags(ACanvas, info);
}

// Under auto height a single-line text is wrapped on trial. If it takes more than one row the
// flags switch to wrapping; otherwise it stays on one line.
void TvlCustomTextEditViewData::PrepareDrawTextFlags(TvlCanvas* ACanvas, TvlCustomTextEditViewInfo* AViewInfo) const
{
    uint32_t flags = GetDrawTextFlags();
    if (!Properties()->IsMultiLine() && (Properties()->GetSupportedOperations() & vlesoAutoHeight) != 0 &&
        (PaintOptions & vlepoAutoHeight) != 0 && !AViewInfo->Text.isEmpty()) {
        if (Style() != nullptr)
            ACanvas->SetFont(Style()->GetVisibleFont());
        const TRect textRect = AViewInfo->TextRect;
        int width = textRect.Width();
        if ((flags & vltoAlignHorzMask) == vltoRight)
            ++width;
        const int h = std::max(lineHeight(ACanvas), 1);
        // Counting stops one row past what the rectangle can show. Height 40 with lines of 16
        // gives 3 rows, rounded up, plus 1, so 4. The lower limit of 1 on h avoids a division by
        // zero.
        const int maxRows = (textRect.Height() + h - 1) / h + 1;
        TvlTextParams params;
        const uint32_t layoutFlags = (flags & ~uint32_t(vltoSingleLine)) | vltoWordBreak | vltoEditControl |
                                     vltoCalcRowCount;
        HDC dc = textDC(ACanvas);
        CalculateTextParams(dc, layoutFlags, params);
        TvlTextRows rows;
        int count = 0;
        MakeTextRows(dc, AViewInfo->Text, Rect(0, 0, std::max(width, 1), textRect.Height()), params,
                     rows, count, maxRows);
        if (count > 1) {
            flags = (flags & ~uint32_t(vltoSingleLine)) | vltoWordBreak | vltoEditControl;
            // Rows taller than the rectangle lose their vertical alignment and start at the top,
            // so the beginning of the text stays visible.
            if (count * params.FullRowHeight > textRect.Height())
                flags &= ~uint32_t(vltoAlignVertMask);
        }
    }
    if ((AViewInfo->PaintOptions & vlepoShowEndEllipsis) != 0)
        flags |= vltoEndEllipsis;
    AViewInfo->DrawTextFlags = flags;
    AViewInfo->ComboBoxStyle = IsComboBoxStyle();
}

TvlCustomTextEditViewData::TvlCustomTextEditViewData(const TvlCustomEditProperties* AProperties,
                                                     TvlCustomEditStyle* AStyle, bool AIsInplace)
    : TvlCustomEditViewData(AProperties, AStyle, AIsInplace)
{
    // A call made from the base constructor would reach only the base version, so DataFieldText is
    // set here. For the same reason a descendant's override is not reached from here.
    PrepareCachedState();
}

// The answer is kept for the many values converted later, so it must be worked out again when the
// properties change.
void TvlCustomTextEditViewData::PrepareCachedState()
{
    TvlCustomEditViewData::PrepareCachedState();
    // The value while focused, the field's text otherwise, and the field
    // defines a display format: that text is what a cell shows.
    const TvlCustomEditProperties* properties = TvlCustomEditViewData::Properties();
    DataFieldText = properties->GetEditValueSource(true) == 0 && properties->IsProviderDisplayFormatUsed(false);
}

// Drawing and measuring both convert through here, so a cell is sized for the text it shows.
// OnGetDisplayText comes last and has the final say; DisplayValueToDrawValue does not call it.
String TvlCustomTextEditViewData::EditValueToDisplayText(const Variant& AEditValue) const
{
    String text;
    InternalEditValueToDisplayText(AEditValue, text);
    if (OnGetDisplayText)
        OnGetDisplayText(text);
    return text;
}

void TvlCustomTextEditViewData::InternalEditValueToDisplayText(const Variant& AEditValue, String& AText) const
{
    const TvlCustomTextEditProperties* properties = Properties();
    try {
        if (DataFieldText) {
            AText = VarToStr(AEditValue);
        } else {
            Variant displayValue;
            // Focus is passed on only where the conversion depends on it; otherwise the value is
            // converted as if focused.
            properties->PrepareTextDisplayValue(AEditValue, displayValue,
                                                Focused || !properties->IsEditValueConversionDependOnFocused());
            AText = VarToStr(displayValue);
        }
    } catch (...) {
        // The closing step runs even when the conversion fails, on whatever text there is, and the
        // exception then goes on to the caller.
        properties->DisplayValueToDisplayText(AText);
        throw;
    }
    properties->DisplayValueToDisplayText(AText);
}

void TvlCustomTextEditViewData::DisplayValueToDrawValue(const Variant& ADisplayValue,
                                                        TvlCustomTextEditViewInfo* AViewInfo) const
{
    String text = VarToStr(ADisplayValue);
    Properties()->DisplayValueToDisplayText(text);
    AViewInfo->Text = text;
    AViewInfo->ResetTextOutData();
}

void TvlCustomTextEditViewData::EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const
{
    auto* info = static_cast<TvlCustomTextEditViewInfo*>(AViewInfo);
    info->Text = PreviewMode ? String() : EditValueToDisplayText(AEditValue);
    info->ResetTextOutData();
    info->SelStart = SelStart;
    info->SelLength = SelLength;
    // Without a selection the colours are not used, so they are left as they were.
    if (SelLength == 0)
        return;
    // One given colour gets its inverse as partner: black text gets a white background. With
    // neither given the highlight pair is used, or white on black in a cell whose own colour is
    // the highlight, where the selection would not stand out.
    if (SelBackgroundColor == clDefault && SelTextColor != clDefault) {
        info->SelTextColor = SelTextColor;
        info->SelBackgroundColor = inverse(SelTextColor);
    } else if (SelBackgroundColor == clDefault) {
        if (Style() != nullptr && Style()->GetVisibleColor() == clHighlight) {
            info->SelTextColor = clWhite;
            info->SelBackgroundColor = clBlack;
        } else {
            info->SelTextColor = clHighlightText;
            info->SelBackgroundColor = clHighlight;
        }
    } else {
        info->SelBackgroundColor = SelBackgroundColor;
        info->SelTextColor = SelTextColor != clDefault ? SelTextColor : inverse(SelBackgroundColor);
    }
}

TSize TvlCustomTextEditViewData::MeasureContentCore(TvlCanvas* ACanvas, const Variant& AEditValue,
                                                    const TvlEditMeasureParams& AParams) const
{
    return GetTextContentSize(ACanvas, EditValueToDisplayText(AEditValue), AParams, GetDrawTextFlags());
}

// Works in three ways: a negative MaxWidth asks for the natural width, a positive ALineCount fixes
// the number of lines, and otherwise the text is wrapped at MaxWidth to find its height.
TSize TvlCustomTextEditViewData::GetTextContentSize(TvlCanvas* ACanvas, const String& AText,
                                                    const TvlEditMeasureParams& AParams, uint32_t AFlags,
                                                    int ALineCount) const
{
    if (Style() != nullptr)
        ACanvas->SetFont(Style()->GetVisibleFont());
    const int h = lineHeight(ACanvas);
    const TvlEditEditingStyle style = EditingStyle();
    const int alignmentPixel = !IsInplace && (style == esFixedList || style == esNoEdit) && !IsComboBoxStyle() ? 1 : 0;
    const bool zeroHeight = (PaintOptions & vlepoAllowZeroHeight) != 0;
    HDC dc = textDC(ACanvas);
    TSize size{0, 0};
    if (AParams.MaxWidth < 0) {
        const bool multiLine = (AFlags & vltoSingleLine) == 0 ||
                               ((PaintOptions & vlepoAutoHeight) != 0 &&
                                (Properties()->GetSupportedOperations() & vlesoAutoHeight) != 0);
        if (multiLine && !AText.isEmpty()) {
            // Half of INT_MAX is in effect unlimited, yet leaves the layout room to add to
            // coordinates without overflow.
            TRect r = Rect(0, 0, INT_MAX / 2, INT_MAX / 2);
            DrawFormattedText(dc, AText, r,
                              (AFlags & ~uint32_t(vltoSingleLine)) | vltoWordBreak | vltoEditControl | vltoCalcRect,
                              0, 0, nullptr, clHighlight, clHighlightText, AParams.MaxLineCount);
            size.cx = r.Width();
        } else if (!AText.isEmpty()) {
            size.cx = ACanvas->TextWidth(AText);
        }
        // One line even if the text breaks into several, as this branch looks for the width. A
        // caller after the height passes a MaxWidth.
        size.cy = h;
    } else if (ALineCount > 0) {
        size = TSize{AParams.MaxWidth, ALineCount * h};
    } else {
        // The alignment pixel is taken off here and added back at the end: a MaxWidth of 100 wraps
        // at 99 and reports 100. In place, 2 pixels are taken off and stay off, giving 98.
        const int width = AParams.MaxWidth - (IsInplace ? 2 : 0) - alignmentPixel;
        size.cx = std::max(width, 0);
        if (width > 0) {
            if (AText.isEmpty()) {
                size.cy = zeroHeight ? 0 : h;
            } else {
                TvlTextParams params;
                const uint32_t flags = ((AFlags & ~uint32_t(vltoSingleLine | vltoAlignVertMask)) | vltoWordBreak |
                                        vltoEditControl | vltoCalcRowCount);
                CalculateTextParams(dc, flags, params);
                TvlTextRows rows;
                int count = 0;
                MakeTextRows(dc, AText, Rect(0, 0, width, INT_MAX / 2), params, rows, count, AParams.MaxLineCount);
                // At least one line, so 3 rows of 16 give 48 and no rows still give 16.
                size.cy = std::max(count, 1) * h;
            }
        } else {
            // With no width to wrap in, the cell keeps the height of one line, unless the text is
            // empty and zero height is allowed.
            size.cx = 0;
            size.cy = AText.isEmpty() && zeroHeight ? 0 : h;
        }
    }
    size.cx += alignmentPixel;
    return size;
}

// Calculate and EditValueToDrawValue cast to this type without a check, so an override has to
// return it or a descendant.
std::unique_ptr<TvlCustomEditViewInfo> TvlCustomTextEditProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlCustomTextEditViewInfo>();
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomTextEditProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                   bool AIsInplace,
                                                                                   bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomTextEditViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}
