// Status bar, group box and panel skinners: the container-like controls of
// a form in the skin's face colour, with the status bar's panels and the
// group box's frame drawn from the skin.
#include <algorithm>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

// Paints the child controls that have no window of their own, which the skinners need after
// replacing a container's painting. A control that is not a TWinControl, or a null DC, paints
// nothing.
void PaintChildControls(TControl* Control, HDC DC)
{
    if (auto* win = dynamic_cast<TWinControl*>(Control); win != nullptr && DC != nullptr)
        win->PaintControls(DC);
}

namespace {

// A one-pixel 3-D frame: lowered (1) with the shadow top-left, raised (2)
// the other way round; any other frame draws nothing.
void frame3D(HDC DC, const TRect& R, int Frame)
{
    if (Frame != 1 && Frame != 2)
        return;
    const TColor topLeft = ColorToRGB(Frame == 1 ? clBtnShadow : clBtnHighlight);
    const TColor bottomRight = ColorToRGB(Frame == 1 ? clBtnHighlight : clBtnShadow);
    FillSolidRect(DC, TRect{R.Left, R.Top, R.Right, R.Top + 1}, topLeft);
    FillSolidRect(DC, TRect{R.Left, R.Top, R.Left + 1, R.Bottom}, topLeft);
    // Drawn after the top and left lines, so the top-right and bottom-left corner pixels take this
    // colour.
    FillSolidRect(DC, TRect{R.Left, R.Bottom - 1, R.Right, R.Bottom}, bottomRight);
    FillSolidRect(DC, TRect{R.Right - 1, R.Top, R.Right, R.Bottom}, bottomRight);
}

// A panel's text: an empty one becomes one blank, placed 2 pixels in.
void panelText(TSkinControl* Skinner, TCanvas* Work, TRect R, uint32_t Alignment, String Text)
{
    if (Text.isEmpty())
        Text = QStringLiteral(" ");
    InflateRect(R, -2, 0);
    DrawSkinCaption(Skinner, Work, R, Alignment, true, Text);
}

}  // namespace

// ---- TSkinStatusBar --------------------------------------------------------------

TSkinStatusBar::TSkinStatusBar(TComponent* AOwner) : TSkinControl(AOwner) {}

// The base class decides first, and paintFilter is not asked when it has refused the message. The
// result is false when either of them has dealt with it.
bool TSkinStatusBar::BeforeMessage(TMessage& Message)
{
    return TSkinControl::BeforeMessage(Message) && !paintFilter(Message, true);
}

// Frame serves both ways of drawing: it picks one of the three frames of the skin's image, or the
// style of frame3D when there is no image. Frame 3 therefore draws no edge without a skin image.
void TSkinStatusBar::panelBackground(TCanvas* Work, const TRect& R, int Frame)
{
    const TDataSkinObject* edges = SkinData->StatusBarEdges.get();
    if (HasSkinImage(edges) && R.Width() > 0 && R.Height() > 0) {
        const std::unique_ptr<TBitmap> image =
            BuildSkinImage(R, edges->Bitmap.get(), edges->Margins(), false, edges->Tile != 0, 3, Frame);
        if (image != nullptr && !image->Empty())
            Work->Draw(R.Left, R.Top, image.get());
        // Once the skin has an edge image, the plain frame is not used as a substitute, even if
        // the built image is empty.
        return;
    }
    frame3D(Work->Handle(), R, Frame);
}

void TSkinStatusBar::PaintControl(HDC DC, const TRect& R)
{
    auto* bar = dynamic_cast<TStatusBar*>(Control);
    if (bar == nullptr || SkinData == nullptr || R.Width() < 1 || R.Height() < 1)
        return;
    // The bitmap is kept between paints and only resized, which saves creating one for each
    // repaint.
    if (!WorkBitmap)
        WorkBitmap = std::make_unique<TBitmap>();
    TBitmap* work = WorkBitmap.get();
    work->SetPixelFormat(pf24bit);
    work->SetSize(R.Width(), R.Height());
    TCanvas* c = work->Canvas();
    FillSkinColor(c->Handle(), R);
    c->Font()->Assign(bar->Font());
    // The bar's font is taken without bold, italic or underline; its colour comes from the skin
    // when that has status bar edges.
    c->Font()->SetStyle(TFontStyles());
    if (SkinData->StatusBarEdges != nullptr)
        c->Font()->SetColor(SkinData->StatusBarEdges->NormalColour2);
    // Passing 0 makes the call a plain test: something comes back only when right-to-left reading
    // is on.
    const bool rtl = AddRTLReadingFlag(0) != 0;

    // A bar without panels is treated like a simple one: a single lowered area over the full
    // width, with SimpleText in it.
    if (bar->SimplePanel() || bar->PanelCount() == 0) {
        panelBackground(c, R, 1);
        panelText(this, c, R, rtl ? DT_RIGHT : DT_LEFT, bar->SimpleText());
    } else {
        for (int i = 0; i < bar->PanelCount(); ++i) {
            const TStatusPanel& panel = bar->Panels(i);
            TAlignment alignment = panel.Alignment;
            // Right-to-left reading swaps left and right; centred text stays centred.
            if (rtl && alignment != taCenter)
                alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
            const int frame = panel.Bevel == pbLowered ? 1 : panel.Bevel == pbRaised ? 2 : 3;
            TRect r = bar->PanelRect(i);
            // Each panel is painted 2 pixels wider than its rectangle. The last one runs to the
            // bar's right edge instead, so no unpainted strip is left there.
            r.Right += 2;
            if (i == bar->PanelCount() - 1)
                r.Right = R.Right;
            panelBackground(c, r, frame);
            // Panels of another style get only their background here; their content is left to
            // OnDrawPanel below.
            if (panel.Style == psText)
                panelText(this, c, r,
                          alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER,
                          panel.Text);
        }
    }
    if (bar->SizeGrip() && HasSkinImage(SkinData->ExtraImages.get())) {
        TBitmap* grip = SkinData->ExtraImages->Bitmap.get();
        // A frame count of 0 would divide by zero below, so it counts as 1.
        const int frames = std::max(1, SkinData->ExtraImages->Frame);
        const int w = grip->Width() / frames, h = grip->Height();
        // The grip lies one pixel in from the bottom right corner. A strip 96 wide with 6 frames
        // gives w = 16, so in a bar 300 wide it covers 283 to 299.
        DrawSkinFrameTransparentDC(this, c->Handle(), TRect{R.Right - 1 - w, R.Bottom - 1 - h, R.Right - 1, R.Bottom - 1},
                                   frames, 5, grip);
    }
    BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), c->Handle(), 0, 0, SRCCOPY);
    PaintChildControls(bar, DC);
    // Runs after the copy to the DC, which would otherwise paint over what the handler draws.
    if (bar->OnDrawPanel && !bar->SimplePanel())
        for (int i = 0; i < bar->PanelCount(); ++i) {
            TRect r = bar->PanelRect(i);
            InflateRect(r, -2, -2);
            // The handler may select fonts, brushes or a clip region; the saved state keeps these
            // from reaching the next panel or the caller.
            const int saved = SaveDC(DC);
            TCanvas* target = bar->Canvas();
            // The handler draws on the bar's canvas, which is this paint's DC.
            if (target != nullptr) {
                target->SetHandle(DC);
                bar->OnDrawPanel(bar, &bar->Panels(i), r);
                // The DC belongs to the caller and is valid only for this paint, so the bar's
                // canvas must not hold on to it.
                target->SetHandle(nullptr);
            }
            RestoreDC(DC, saved);
        }
}

// ---- TSkinGroupBox ---------------------------------------------------------------

TSkinGroupBox::TSkinGroupBox(TComponent* AOwner) : TSkinControl(AOwner) {}

void TSkinGroupBox::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    if (Hooked)
        return;
    TSkinControl::HookControl(AFormSkinner, ASkinData, ASetColor, ACanvas);
    // Mode 1 means that a control object is skinned and the skinner paints all of it. Mode 0 is
    // left for a bare window, where only the frame and the caption are drawn over.
    if (Control != nullptr)
        Mode = 1;
}

// Only in Mode 1 does paintFilter take over the painting; in Mode 0 the window's own painting is
// not held back here.
bool TSkinGroupBox::BeforeMessage(TMessage& Message)
{
    return TSkinControl::BeforeMessage(Message) && !(Mode == 1 && paintFilter(Message, false));
}

void TSkinGroupBox::PaintControl(HDC DC, const TRect& R)
{
    if (Control == nullptr && Handle == nullptr)
        return;
    TControl* target = Control != nullptr ? Control : dynamic_cast<TControl*>(FindReceiver(Handle));
    Text = target != nullptr ? target->Text() : String();
    // Some controls leave Text empty and carry their title in a Caption property, so that is tried
    // next.
    if (Text.isEmpty() && Control != nullptr)
        Text = GetWideStrPropByName(Control, String::fromLatin1("Caption"));
    if (Control != nullptr)
        FillSkinColor(DC, R);
    // The canvas only borrows the caller's DC. Its handle is cleared again below, before the
    // canvas goes out of scope.
    TCanvas canvas;
    canvas.SetHandle(DC);
    // WM_GETFONT answers with a TFont pointer in this platform layer, not with a font handle. A
    // Font property, read next, takes precedence over it.
    if (target != nullptr)
        if (auto* windowFont = reinterpret_cast<TFont*>(target->Perform(WM_GETFONT)))
            canvas.Font()->Assign(windowFont);
    if (auto* font = GetObjectPropByName<TFont>(Control, String::fromLatin1("Font")))
        canvas.Font()->Assign(font);
    const int h = canvas.TextHeight(QStringLiteral("0"));
    // The top line runs through the middle of the caption: a text height of 16 puts it at 7.
    const int t = h / 2 - 1;
    const TColor shadow = SkinData != nullptr ? SkinData->Colors[scButtonShadow].Color : clBtnShadow;
    if (Mode == 0) {
        // Over the raw window's own frame.
        const TDCBrush face{ColorToRGB(ButtonFace()), dbsSolid};
        // Two rings, each one pixel wide, cover the old frame with the face colour before the
        // skin's line is drawn.
        FrameRect(DC, TRect{0, t, R.Right, R.Bottom}, face);
        FrameRect(DC, TRect{1, t + 1, R.Right - 1, R.Bottom - 1}, face);
    }
    canvas.Pen()->SetColor(shadow);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetStyle(psSolid);
    // A clear brush keeps RoundRect from filling the inside, which would wipe out what is already
    // painted there.
    canvas.Brush()->SetStyle(bsClear);
    canvas.RoundRect(1, t, R.Right - 1, R.Bottom - 1, 5, 5);
    // The caption interrupts the frame line.
    SetBkMode(DC, OPAQUE);
    // The text is drawn on an opaque face-coloured background, and this is what blots out the line
    // behind it. The old colour is put back at the end because the DC is the caller's.
    const TColor oldBack = SetBkColor(DC, ColorToRGB(ButtonFace()));
    canvas.Brush()->SetColor(ButtonFace());
    canvas.Brush()->SetStyle(bsSolid);
    if (!Text.isEmpty()) {
        // The caption starts 8 pixels in from the side where reading begins, clear of the rounded
        // corner.
        if (AddRTLReadingFlag(0) != 0) {
            TRect place{R.Left, R.Top, R.Right - 8, R.Bottom};
            canvas.TextRect(place, Text, AddRTLReadingFlag(DT_RIGHT | DT_EXPANDTABS));
        } else {
            TRect place{R.Left + 8, R.Top, R.Right, R.Bottom};
            canvas.TextRect(place, Text, DT_EXPANDTABS);
        }
    }
    SetBkColor(DC, oldBack);
    canvas.SetHandle(nullptr);
    // The children come last so that they lie over the background and the frame. For a bare window
    // there is no control to ask for them.
    if (Mode == 1)
        PaintChildControls(Control, DC);
}

// ---- TSkinBox / TSkinBoxH / TSkinSizer ------------------------------------------

TSkinBox::TSkinBox(TComponent* AOwner) : TSkinControl(AOwner) {}

void TSkinBox::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    attach(AFormSkinner, ASkinData, ASetColor, ACanvas, false);
}

// Deliberately empty: the base class's handling after a message does not run for this skinner.
void TSkinBox::AfterMessage(TMessage&) {}

// Does not call the base class. The colour is put back only while the owner is still alive and
// State is not 6; the skinner ends up disabled in State 2 either way.
void TSkinBox::Unskin()
{
    if (State != 6 && !Owner()->ComponentState().Contains(csDestroying))
        restoreColor();
    Enabled = false;
    State = 2;
}

TSkinBoxH::TSkinBoxH(TComponent* AOwner) : TSkinControl(AOwner) {}

bool TSkinBoxH::BeforeMessage(TMessage& Message)
{
    if (!TSkinControl::BeforeMessage(Message))
        return false;
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        TRect r;
        auto dc = reinterpret_cast<HDC>(Message.WParam);
        // GetWindowRect gives screen coordinates, so only the size is used and the fill starts at
        // 0,0.
        if (dc != nullptr && Handle != nullptr && GetWindowRect(Handle, r))
            FillSkinColor(dc, TRect{0, 0, r.Width(), r.Height()});
        Message.Result = 0;
        return false;
    }
    case WM_CTLCOLORSTATIC:
        // The default runs first so that the text settings it makes on the DC stay; only the brush
        // it answers is then replaced. That brush stays the property of SkinData, so the receiver
        // must not delete it.
        CallDefault(Message);
        Message.Result = reinterpret_cast<LRESULT>(SkinData != nullptr ? SkinData->ButtonFaceBrush.get() : nullptr);
        return false;
    default:
        return true;
    }
}

TSkinSizer::TSkinSizer(TComponent* AOwner) : TSkinControl(AOwner) {}

// The control shows nothing but the face colour, so the fill is the whole painting.
void TSkinSizer::PaintControl(HDC DC, const TRect& R)
{
    FillSkinColor(DC, R);
}
