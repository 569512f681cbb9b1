// Track bar, up-down and progress skinners: the common controls that show
// a value, painted from the skin's Track, UpDown and Progress images.
#include <algorithm>

#include "platform/controls/ComCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknImgUtil.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

namespace {

// Default stands in while no skin is attached, so the plain painting paths can ask for a colour
// without testing Data themselves. Slot is used as an index unchecked and must be a valid entry of
// Colors.
TColor skinColour(const TSkinData* Data, int Slot, TColor Default)
{
    return Data != nullptr ? Data->Colors[size_t(Slot)].Color : Default;
}

// Frame Index of Object composed over R of Work, its key colour see-through.
void composeTransparent(TBitmap* Work, const TRect& R, const TDataSkinObject* Object, bool Tile, int FrameCount,
                        int FrameIndex)
{
    // An empty rectangle is dropped before an image is built for it.
    if (R.Width() < 1 || R.Height() < 1)
        return;
    // FrameIndex counts from 1: the progress bar passes 1 of 2 for its empty look and 2 of 2 for
    // its filled look. The result is laid over what Work already holds, so the order of calls
    // decides what ends up on top.
    const std::unique_ptr<TBitmap> image =
        BuildSkinImage(R, Object->Bitmap.get(), Object->Margins(), false, Tile, FrameCount, FrameIndex);
    if (image != nullptr && !image->Empty())
        DrawTransparentBitmap(Work->Canvas()->Handle(), R, image.get(), SkinKeyColor);
}

}  // namespace

// ---- TSkinTrackBar ---------------------------------------------------------------

TSkinTrackBar::TSkinTrackBar(TComponent* AOwner) : TSkinControl(AOwner) {}

// A false return means the message has been answered and Message.Result is set; true lets it go on
// to the control. The base class is asked first, and its refusal ends the matter.
bool TSkinTrackBar::BeforeMessage(TMessage& Message)
{
    if (!TSkinControl::BeforeMessage(Message))
        return false;
    if ((Message.Msg == WM_NOTIFY || Message.Msg == CN_NOTIFY) && Message.LParam != 0) {
        // Every notification starts with an NMHDR, but just the custom-draw one continues as
        // NMCUSTOMDRAW, so the code must be tested before the larger cast.
        const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (header->code == NM_CUSTOMDRAW) {
            Message.Result = CustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(Message.LParam));
            return false;
        }
    }
    return true;
}

// The control asks in two steps. The answer to the first, for the whole bar, requests a call for
// each part; without it the thumb and channel stages would not arrive. Parts other than those two,
// such as the tick marks, keep the control's own drawing.
LRESULT TSkinTrackBar::CustomDraw(const NMCUSTOMDRAW& Draw)
{
    if (Draw.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (Draw.dwDrawStage != CDDS_ITEMPREPAINT)
        return CDRF_DODEFAULT;
    switch (Draw.dwItemSpec) {
    case TBCD_THUMB:
        DrawThumb(Draw.hdc);
        return CDRF_SKIPDEFAULT;
    case TBCD_CHANNEL:
        DrawChannel(Draw.hdc);
        return CDRF_SKIPDEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

void TSkinTrackBar::DrawChannel(HDC DC)
{
    auto* bar = dynamic_cast<TTrackBar*>(Control);
    if (bar == nullptr || SkinData == nullptr)
        return;
    TRect ch;
    bar->Perform(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    // For a vertical bar the sides are swapped below. A reported left 10, top 8, right 110, bottom
    // 12 becomes left 8, top 10, right 12, bottom 110: a channel 4 wide and 100 high.
    const bool vertical = bar->Orientation() == trVertical;
    // The control reports a vertical channel lying down.
    if (vertical)
        ch = TRect{ch.Top, ch.Left, ch.Bottom, ch.Right};
    if (vertical && HasSkinImage(SkinData->TrackVert.get())) {
        const TDataSkinObject* o = SkinData->TrackVert.get();
        TBitmap* image = o->Bitmap.get();
        const int w = image->Width(), h = image->Height();
        // The top cap is limited to the image and the bottom cap to what the top one leaves, so
        // the middle slice cannot have a negative source height. With an image 10 high and caps of
        // 6 and 6, top is 6, bottom 4 and the middle 0.
        const int top = std::min(o->TopHeight, h), bottom = std::min(o->BottomHeight, h - top);
        // A narrower image is centred across the channel: 4 pixels in a channel of 10 start 3
        // pixels in. A wider one starts at the channel's edge and keeps its full width.
        const int x = w < ch.Width() ? ch.Left + (ch.Width() - w) / 2 : ch.Left;
        HDC src = image->Canvas()->Handle();
        // The two caps are copied at their own height and the slice between them takes up the rest
        // of the channel, so rounded ends are not distorted as the bar grows.
        StretchBlt(DC, x, ch.Top, w, top, src, 0, 0, w, top, SRCCOPY);
        StretchBlt(DC, x, ch.Top + top, w, ch.Height() - top - bottom, src, 0, top, w, h - top - bottom, SRCCOPY);
        StretchBlt(DC, x, ch.Bottom - bottom, w, bottom, src, 0, h - bottom, w, bottom, SRCCOPY);
        return;
    }
    // Also reached by a vertical bar whose skin has no TrackVert image.
    if (!HasSkinImage(SkinData->Track.get()))
        return;
    const TDataSkinObject* o = SkinData->Track.get();
    TBitmap* image = o->Bitmap.get();
    const int w = image->Width(), h = image->Height();
    // Same limits as for the vertical caps, here along the width: the right cap gets at most what
    // the left one leaves.
    const int left = std::min(o->LeftWidth, w), right = std::min(o->RightWidth, w - left);
    const int y = h < ch.Height() ? ch.Top + (ch.Height() - h) / 2 : ch.Top;
    HDC src = image->Canvas()->Handle();
    StretchBlt(DC, ch.Left, y, left, h, src, 0, 0, left, h, SRCCOPY);
    StretchBlt(DC, ch.Left + left, y, ch.Width() - left - right, h, src, left, 0, w - left - right, h, SRCCOPY);
    StretchBlt(DC, ch.Right - right, y, right, h, src, w - right, 0, right, h, SRCCOPY);
}

void TSkinTrackBar::DrawThumb(HDC DC)
{
    auto* bar = dynamic_cast<TTrackBar*>(Control);
    if (bar == nullptr || State == 6 || SkinData == nullptr)
        return;
    TRect thumb;
    bar->Perform(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    // ThumbHorz serves vertical bars too when the skin has no ThumbVert object. The test is for
    // the object alone: a ThumbVert that HasSkinImage rejects leads to the plain thumb below, not
    // back to ThumbHorz.
    const TDataSkinObject* image = SkinData->ThumbHorz.get();
    if (bar->Orientation() == trVertical && SkinData->ThumbVert != nullptr)
        image = SkinData->ThumbVert.get();
    // The image's frames are normal, hot, pressed, disabled and focused: a
    // disabled bar never shows the enabled look, and the bar holding the
    // focus shows it.
    const bool enabled = bar->Enabled();
    const bool focused = enabled && bar->Focused();
    if (HasSkinImage(image)) {
        // Frames count from 1, so 4 is the disabled picture and 5 the focused one. Disabled is
        // tested first.
        DrawSkinFrameTransparentDC(this, DC, thumb, 5, !enabled ? 4 : focused ? 5 : 2, image->Bitmap.get());
        return;
    }
    FillSolidRect(DC, thumb, enabled ? ButtonFace() : skinColour(SkinData, scButtonShadow, clBtnShadow));
    if (focused) {
        TRect inner = thumb;
        // Two pixels in, the dotted rectangle stays clear of the one-pixel frame that is drawn
        // last around the thumb.
        InflateRect(inner, -2, -2);
        ::DrawFocusRect(DC, inner);
    }
    const TDCBrush shadow{ColorToRGB(skinColour(SkinData, scButtonShadow, clBtnShadow)), dbsSolid};
    FrameRect(DC, thumb, shadow);
}

void TSkinTrackBar::SkinChanged()
{
    // The control asks for its parts again on its next paint.
    Repaint();
}

// ---- TSkinUpDown -----------------------------------------------------------------

TSkinUpDown::TSkinUpDown(TComponent* AOwner) : TSkinControl(AOwner) {}

// Control can be null when a bare window is skinned through its Handle. The cast then gives null
// as well, and the Horizontal flag alone decides.
bool TSkinUpDown::horizontal() const
{
    auto* updown = dynamic_cast<const TUpDown*>(Control);
    return Horizontal || (updown != nullptr && updown->Orientation() == udHorizontal);
}

bool TSkinUpDown::BeforeMessage(TMessage& Message)
{
    // The order matters: paintFilter is not offered a message that the base class has already
    // refused. When it claims one, the switch below is not reached.
    if (!TSkinControl::BeforeMessage(Message) || paintFilter(Message, false))
        return false;
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Without a control object the window itself is cleared to white. GetWindowRect answers in
        // screen coordinates, so its size is used with the origin moved to 0, 0.
        if (auto dc = reinterpret_cast<HDC>(Message.WParam); dc != nullptr && Control == nullptr && Handle != nullptr) {
            TRect r;
            if (GetWindowRect(Handle, r))
                FillSolidRect(dc, TRect{0, 0, r.Width(), r.Height()}, clWhite);
        }
        Message.Result = 1;
        return false;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        // The control handles the click first and the skinned picture is painted afterwards, so it
        // covers anything the control drew on its own meanwhile.
        CallDefault(Message);
        MouseState.Include(msPressed);
        PaintWindow(nullptr);
        return false;
    case WM_LBUTTONUP:
        // The pressed state goes before the default handling, so a repaint caused by that handling
        // already shows the button released.
        MouseState.Exclude(msPressed);
        CallDefault(Message);
        PaintWindow(nullptr);
        return false;
    case CM_MOUSEENTER: case WM_MOUSEMOVE:
        // The hot half follows the pointer.
        CallDefault(Message);
        MouseState.Include(msHot);
        // A repaint is needed even when msHot was set before: moving from one half to the other
        // leaves the state unchanged, yet a different half must light up.
        Repaint();
        return false;
    case CM_MOUSELEAVE:
        CallDefault(Message);
        MouseState.Exclude(msHot);
        // The pressed state is dropped too, so a button released outside the control does not
        // leave a half drawn as held down.
        MouseState.Exclude(msPressed);
        Repaint();
        return false;
    default:
        return true;
    }
}

// Gives the frames of the two halves: 1 normal, 2 pressed, 3 disabled, 4 hot, with pressed ahead
// of hot. P and R must be in the same coordinates. For R from 0 to 21 high the split is at 10, and
// a pointer at 10 belongs to the second half, because PtInRect leaves out the bottom edge.
std::pair<int, int> TSkinUpDown::ButtonFrames(TPoint P, const TRect& R) const
{
    const int mouse = MouseState.Contains(msPressed) ? 2 : MouseState.Contains(msHot) ? 4 : 1;
    TRect first = R, second = R;
    if (horizontal())
        first.Right = second.Left = R.Left + R.Width() / 2;
    else
        first.Bottom = second.Top = R.Top + R.Height() / 2;
    auto frameOf = [&](const TRect& half) {
        // WindowEnabled is a stored copy; PaintControl refreshes it just before it calls here.
        if (!WindowEnabled)
            return 3;
        return PtInRect(half, P) ? mouse : 1;
    };
    return {frameOf(first), frameOf(second)};
}

void TSkinUpDown::PaintControl(HDC DC, const TRect& R)
{
    TRect r = R;
    TControl* self = Control != nullptr ? Control : dynamic_cast<TControl*>(FindReceiver(Handle));
    if (self == nullptr)
        return;
    if (Embedded) {
        FillSolidRect(DC, R, clWhite);
        // Kept 3 pixels inside the edit's border.
        if (TWinControl* parent = self->Parent()) {
            const TRect b = self->BoundsRect();
            // The bounds are relative to the parent, so each inset is whatever the control's own
            // position lacks of the 3 pixels. At top 0 the picture loses 3 rows; with its bottom 1
            // pixel from the parent's edge it loses 2 there.
            if (b.Top < 3)
                r.Top += 3 - b.Top;
            if (parent->ClientHeight() - b.Bottom < 3)
                r.Bottom -= 3 - (parent->ClientHeight() - b.Bottom);
            if (parent->ClientWidth() - b.Right < 3)
                r.Right -= 3 - (parent->ClientWidth() - b.Right);
        }
    }
    if (r.Width() < 1 || r.Height() < 1)
        return;
    const std::unique_ptr<TBitmap> work = CreateWorkBitmap(r.Width(), r.Height(), ButtonFace());
    WindowEnabled = self->Enabled();
    const TPoint cursor = self->ScreenToClient(Mouse->CursorPos());
    // The hit test uses r, in the control's coordinates like the cursor, while the drawing uses a
    // copy starting at 0, 0 in the work bitmap. Both are split at half the same size, so the lit
    // half is the one under the pointer.
    const auto [firstFrame, secondFrame] = ButtonFrames(cursor, r);
    const TRect local{0, 0, r.Width(), r.Height()};
    TRect first = local, second = local;
    // Directions are 0 up, 1 down, 2 left and 3 right, as DrawArrowGlyph draws them.
    int firstDirection = 0, secondDirection = 1;
    if (horizontal()) {
        first.Right = second.Left = local.Width() / 2;
        firstDirection = 2;
        secondDirection = 3;
    } else {
        first.Bottom = second.Top = local.Height() / 2;
    }
    const TDataSkinBorder* strip = horizontal() ? SkinData->UpDownHorz.get() : SkinData->UpDownVert.get();
    if (HasSkinImage(strip)) {
        DrawButton(work->Canvas()->Handle(), first, firstDirection, firstFrame);
        DrawButton(work->Canvas()->Handle(), second, secondDirection, secondFrame);
    } else {
        DrawPlainButton(work->Canvas(), first, firstDirection, firstFrame);
        DrawPlainButton(work->Canvas(), second, secondDirection, secondFrame);
    }
    BitBlt(DC, r.Left, r.Top, r.Width(), r.Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TSkinUpDown::DrawButton(HDC DC, const TRect& R, int Direction, int Frame)
{
    const TDataSkinBorder* strip = Direction >= 2 ? SkinData->UpDownHorz.get() : SkinData->UpDownVert.get();
    if (!HasSkinImage(strip))
        return;
    // Each strip holds eight cells, four frames for its first button and then four for its second.
    // Down pressed gives 2 + 4 = 6, and right pressed gives 2 + 12 - 8 = 6 in the horizontal
    // strip.
    const int index = Direction < 2 ? Frame + 4 * Direction : Frame + 4 * Direction - 8;
    DrawSkinFrame(DC, R, strip->Bitmap.get(), 8, index, true);
    // The optional second bitmap has the same eight-cell layout and goes on top of the first,
    // centred.
    if (strip->Bitmap2 != nullptr && !strip->Bitmap2->Empty())
        DrawSkinFrameCentred(DC, R, strip->Bitmap2.get(), 8, index, true);
}

void TSkinUpDown::DrawPlainButton(TCanvas* ACanvas, const TRect& R, int Direction, int Frame)
{
    ACanvas->Pen()->SetColor(skinColour(SkinData, scButtonDkShadow, cl3DDkShadow));
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Frame == 2 || Frame == 4 ? skinColour(SkinData, scButtonShadow, clBtnShadow)
                                                        : ButtonFace());
    ACanvas->Rectangle(R);
    const int x = R.Left + R.Width() / 2, y = R.Top + R.Height() / 2;
    // An up or down arrow occupies the rows y to y + 3, so it is moved up 2 to sit in the middle:
    // for a centre at 10 it covers rows 8 to 11.
    DrawArrowGlyph(ACanvas, x, Direction >= 2 ? y : y - 2, Direction);
}

// Draws with the canvas's current pen, which the caller must have set. LineTo stops short of its
// end point, so a line from y to y - 1 sets a single pixel. An unknown Direction draws nothing.
void DrawArrowGlyph(TCanvas* Canvas, int X, int Y, int Direction)
{
    if (Canvas == nullptr)
        return;
    auto line = [&](int x1, int y1, int x2, int y2) {
        Canvas->MoveTo(x1, y1);
        Canvas->LineTo(x2, y2);
    };
    const int x = X, y = Y;
    switch (Direction) {
    case 0:
        line(x, y, x, y - 1);
        line(x + 1, y + 1, x + 4, y + 4);
        line(x, y + 1, x + 3, y + 4);
        line(x, y + 2, x + 2, y + 4);
        line(x - 1, y + 1, x - 4, y + 4);
        line(x, y + 2, x - 3, y + 4);
        line(x, y + 1, x - 2, y + 4);
        break;
    case 1:
        line(x, y + 3, x, y + 4);
        line(x + 1, y + 2, x + 4, y - 1);
        line(x, y + 2, x + 3, y - 1);
        line(x, y + 1, x + 2, y);
        line(x - 1, y + 2, x - 4, y - 1);
        line(x, y + 2, x - 3, y - 1);
        line(x, y + 1, x - 2, y);
        break;
    case 2: {
        // The path begins at the middle pixel, which the outline that follows would leave open in
        // so small a triangle.
        const TPoint p[] = {{x, y}, {x + 1, y + 2}, {x + 1, y - 2}, {x - 1, y}, {x + 1, y + 2}};
        Canvas->Polyline(p);
        break;
    }
    case 3: {
        const TPoint p[] = {{x, y}, {x - 1, y + 2}, {x - 1, y - 2}, {x + 1, y}, {x - 1, y + 2}};
        Canvas->Polyline(p);
        break;
    }
    default: break;
    }
}

// ---- TSkinProgress ---------------------------------------------------------------

TSkinProgress::TSkinProgress(TComponent* AOwner) : TSkinControl(AOwner) {}

bool TSkinProgress::BeforeMessage(TMessage& Message)
{
    if (!TSkinControl::BeforeMessage(Message))
        return false;
    switch (Message.Msg) {
    case WM_PAINT:
        if (SkinData == nullptr || !HasSkinImage(SkinData->Progress.get()))
            return true;  // the control's own look
        HandlePaint(Message);
        Message.Result = 0;
        return false;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return false;
    default:
        return true;
    }
}

// Scales Position to 0 up to Length, rounding down: length 200, position 30 in 0 to 100 gives 60.
// Positions outside the range are pulled to its ends. The 64-bit sums keep both the product and a
// range spanning most of int from overflowing.
int TSkinProgress::FilledLength(int Length, int Position, int Low, int High)
{
    // An empty or inverted range fills nothing (and divides by nothing).
    if (High <= Low || Length <= 0)
        return 0;
    const int p = std::clamp(Position, Low, High);
    return int(int64_t(Length) * (int64_t(p) - Low) / (int64_t(High) - Low));
}

void TSkinProgress::PaintControl(HDC DC, const TRect& R)
{
    auto* bar = dynamic_cast<TProgressBar*>(Control);
    if (bar == nullptr || SkinData == nullptr || !HasSkinImage(SkinData->Progress.get()))
        return;
    if (SkinData->Progress->Style == 1) {
        PaintChunks(DC, R);
        return;
    }
    // A vertical bar is composed lying down and turned at the end.
    const bool vertical = bar->Orientation() == pbVertical;
    // w is the length along which the bar fills, whatever its orientation: a vertical bar 20 wide
    // and 100 high is composed as 100 by 20.
    const int w = vertical ? R.Height() : R.Width(), h = vertical ? R.Width() : R.Height();
    if (w < 1 || h < 1)
        return;
    const TDataSkinObject* progress = SkinData->Progress.get();
    const std::unique_ptr<TBitmap> work = CreateWorkBitmap(w, h, ButtonFace());
    composeTransparent(work.get(), TRect{0, 0, w, h}, progress, progress->Tile != 0, 2, 1);
    // PBM_GETRANGE returns the low limit for 1 and the high limit for 0.
    const int filled = FilledLength(w, int(bar->Perform(PBM_GETPOS)), int(bar->Perform(PBM_GETRANGE, 1)),
                                    int(bar->Perform(PBM_GETRANGE, 0)));
    if (filled > 0)
        composeTransparent(work.get(), TRect{0, 0, filled, h}, progress, progress->Tile != 0, 2, 2);
    // The turn brings the bitmap back to R's own width and height, which the copy below relies on.
    if (vertical)
        RotateBitmapLeft(work.get());
    BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// PaintControl calls here after it has checked SkinData and the Progress image, so neither is
// tested again.
void TSkinProgress::PaintChunks(HDC DC, const TRect& R)
{
    auto* bar = dynamic_cast<TProgressBar*>(Control);
    const TDataSkinObject* chunk = SkinData->ProgressChunk.get();
    if (bar == nullptr || !HasSkinImage(chunk))
        return;
    const bool vertical = bar->Orientation() == pbVertical;
    const int w = vertical ? R.Height() : R.Width(), h = vertical ? R.Width() : R.Height();
    if (w < 1 || h < 1)
        return;
    const std::unique_ptr<TBitmap> work = CreateWorkBitmap(w, h, ButtonFace());
    // Here the Progress image is one single frame, the empty trough; the filled look comes from
    // the chunk image instead.
    composeTransparent(work.get(), TRect{0, 0, w, h}, SkinData->Progress.get(), false, 1, 1);
    // The chunks use the range as the continuous bar does.
    const int filled = FilledLength(w, int(bar->Perform(PBM_GETPOS)), int(bar->Perform(PBM_GETRANGE, 1)),
                                    int(bar->Perform(PBM_GETRANGE, 0)));
    if (filled > 0) {
        HDC target = work->Canvas()->Handle();
        // Saving and restoring the DC confines the clip to the chunks.
        const int saved = SaveDC(target);
        // The chunks end where the filled part ends.
        IntersectClipRect(target, 0, 0, filled, h);
        TBitmap* image = chunk->Bitmap.get();
        const int cw = image->Width(), ch = image->Height();
        if (chunk->Tile == 1) {
            const int top = (h - ch) / 2;
            // The loop runs one chunk beyond the whole ones and lets the clip cut the surplus.
            // With filled 50, chunks 12 wide and LeftWidth 0, five start at 2, 14, 26, 38 and 50.
            // The max guards against dividing by a zero width.
            for (int i = 0, x = chunk->LeftWidth + 2; i <= filled / std::max(1, cw); ++i, x += cw)
                DrawTransparentBitmap(target, TRect{x, top, x + cw, top + ch}, image, SkinKeyColor);
        } else if (h > 4) {
            // Two rows stay free above and below, hence the test for h above 4. The strip is
            // placed 2 pixels to the right as well, so the clip removes its last two columns.
            const std::unique_ptr<TBitmap> stretched = CreateWorkBitmap(filled, h - 4, ButtonFace());
            DrawSkinImageH(stretched->Canvas()->Handle(), TRect{0, 0, filled, h - 4}, image, chunk->Margins(), false, 1,
                           1);
            DrawTransparentBitmap(target, TRect{2, 2, 2 + filled, h - 2}, stretched.get(), SkinKeyColor);
        }
        RestoreDC(target, saved);
    }
    if (vertical)
        RotateBitmapLeft(work.get());
    BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
}
