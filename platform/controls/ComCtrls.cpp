/*
 * Implements common form controls on top of Qt: a track bar and a progress bar that wrap a toolkit
 * widget, and an up-down, a status bar, tool bar buttons and tab controls that paint themselves on
 * a canvas. The wrapped controls hold range and position in their own fields, change the position
 * while dispatching messages and then copy it into the widget. A tool bar lays out its buttons and
 * handles the keyboard for them, while each button paints itself. The tab controls share a base
 * that measures, paints and hit-tests tabs and leaves the captions to its derived classes; their
 * selecting calls ask CanChange first and report through Change, while the plain setters do
 * neither.
 */
#include "platform/controls/ComCtrls.h"

#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/controls/Menus.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/graphics/SysMetrics.h"

// --------------------------------------------------------------- TTrackBar

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 45);
}

// The slider reports a value change as CN_HSCROLL with the new value in LParam, whichever way it
// is turned, so a move by the user ends in the same branch of Dispatch as a position set by code.
std::unique_ptr<QWidget> TTrackBar::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TToolkitWidget<QSlider>>(this, ParentWidget);
    QObject::connect(w.get(), &QSlider::valueChanged, [this](int v) {
        SafeCall([&] { Perform(CN_HSCROLL, 0, v); });
    });
    return w;
}

// Copies the fields into the slider. Signals stay blocked meanwhile, because setRange moves a
// value that lies outside the new range; that passing value would otherwise come back through
// CN_HSCROLL and overwrite FPosition before setValue has run.
void TTrackBar::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QSlider*>(Widget());
    WithSignalsBlocked([&] {
        w->setOrientation(FOrientation == trHorizontal ? Qt::Horizontal : Qt::Vertical);
        w->setRange(FMin, FMax);
        w->setValue(FPosition);
        w->setTickInterval(std::max(FFrequency, 0));
        w->setSingleStep(FLineSize);
        w->setPageStep(FPageSize);
        // Qt uses the same values for above and left, and for below and right, so one choice
        // serves both orientations.
        w->setTickPosition(FTickStyle == tsNone ? QSlider::NoTicks
                           : FTickMarks == tmBoth ? QSlider::TicksBothSides
                           : FTickMarks == tmTopLeft ? QSlider::TicksAbove
                                                     : QSlider::TicksBelow);
    });
}

// The limit is stored before SetPosition, because the TBM_SETPOS branch clamps against it. With a
// position of 3, SetMin(5) moves the position to 5 and OnChange runs. UpdateWidget is still called
// afterwards, since an unchanged position returns early and would leave the slider with its old
// range.
void TTrackBar::SetMin(int Value) { FMin = Value; SetPosition(std::max(FPosition, FMin)); UpdateWidget(); }
void TTrackBar::SetMax(int Value) { FMax = Value; SetPosition(std::min(FPosition, FMax)); UpdateWidget(); }

// The field is not written here; the value goes through TBM_SETPOS, which updates the widget and
// runs OnChange. An upper limit below FMin counts as FMin, because std::clamp needs ordered
// bounds: FMin 20 with FMax 10 gives 20 for whatever value comes in.
void TTrackBar::SetPosition(int Value)
{
    Perform(TBM_SETPOS, 1, std::clamp(Value, FMin, std::max(FMin, FMax)));
}

namespace {

// What the slider's own paint would draw, with no part chosen yet.
void sliderOption(const QSlider* W, QStyleOptionSlider& Option)
{
    Option.initFrom(W);
    Option.subControls = QStyle::SC_None;
    Option.activeSubControls = QStyle::SC_None;
    Option.orientation = W->orientation();
    Option.minimum = W->minimum();
    Option.maximum = W->maximum();
    Option.tickPosition = W->tickPosition();
    Option.tickInterval = W->tickInterval();
    // A vertical slider has its minimum at the bottom, which the style calls upside down, so the
    // normal appearance gives true there. A horizontal one is upside down when exactly one of
    // inverted appearance and right-to-left layout holds; both together cancel out.
    Option.upsideDown = W->orientation() == Qt::Horizontal
                            ? W->invertedAppearance() != (Option.direction == Qt::RightToLeft)
                            : !W->invertedAppearance();
    Option.sliderPosition = W->sliderPosition();
    Option.sliderValue = W->value();
    Option.singleStep = W->singleStep();
    Option.pageStep = W->pageStep();
    if (W->orientation() == Qt::Horizontal)
        Option.state |= QStyle::State_Horizontal;
}

QStyle::SubControl sliderPart(uintptr_t Part)
{
    return Part == TBCD_THUMB ? QStyle::SC_SliderHandle
           : Part == TBCD_CHANNEL ? QStyle::SC_SliderGroove
                                  : QStyle::SC_SliderTickmarks;
}

}  // namespace

// QRect's right and bottom name the last pixel inside, while TRect's sides lie just past it, hence
// the added ones: a thumb at left 10 and 5 wide has right() 14 and becomes 10 to 15.
TRect TTrackBar::partRect(int Part)
{
    auto* w = static_cast<QSlider*>(Widget());
    QStyleOptionSlider option;
    sliderOption(w, option);
    const QRect r = w->style()->subControlRect(QStyle::CC_Slider, &option, sliderPart(uintptr_t(Part)), w);
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Runs the custom draw exchange. The handler is first asked about the whole control:
// CDRF_SKIPDEFAULT ends the painting, and without CDRF_NOTIFYITEMDRAW the inherited painting does
// the work. Otherwise the same record is sent again for each part with that part's rectangle, and
// a part answered with CDRF_SKIPDEFAULT stays as the handler left it.
void TTrackBar::PaintWindow(HDC DC)
{
    NMCUSTOMDRAW draw;
    draw.hdr.hwndFrom = Handle();
    draw.hdr.code = NM_CUSTOMDRAW;
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = DC;
    draw.rc = ClientRect();
    const LRESULT answer = Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw));
    if ((answer & CDRF_SKIPDEFAULT) != 0)
        return;
    if ((answer & CDRF_NOTIFYITEMDRAW) == 0) {
        TWinControl::PaintWindow(DC);
        return;
    }
    // Part by part: the background first, then ticks, channel and thumb,
    // each drawn by the toolkit unless the handler drew it.
    const TDCBrush background{ColorToRGB(Color()), dbsSolid};
    ::FillRect(DC, ClientRect(), &background);
    auto* w = static_cast<QSlider*>(Widget());
    for (const uintptr_t part : {TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB}) {
        draw.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.dwItemSpec = part;
        draw.rc = partRect(int(part));
        if ((Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&draw)) & CDRF_SKIPDEFAULT) != 0)
            continue;
        // The style places a part by the size of the whole slider, so each part is drawn on a
        // transparent picture as large as the control and laid over what is already there. The
        // parts drawn before show through the transparent rest.
        QImage image(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter has to be finished before the image is used, so it lives in a block of
            // its own.
            QPainter painter(&image);
            QStyleOptionSlider option;
            sliderOption(w, option);
            option.subControls = sliderPart(part);
            w->style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, w);
        }
        DrawImage(DC, ClientRect(), image);
    }
}

void TTrackBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case TBM_GETCHANNELRECT: case TBM_GETTHUMBRECT:
        if (auto* r = reinterpret_cast<TRect*>(Message.LParam)) {
            *r = partRect(Message.Msg == TBM_GETTHUMBRECT ? TBCD_THUMB : TBCD_CHANNEL);
            // For a vertical bar the channel is given with its axes exchanged, as if the bar lay
            // flat, so its length runs from Left to Right in both orientations. A channel 8 wide
            // and 100 tall comes back 100 wide and 8 tall.
            if (Message.Msg == TBM_GETCHANNELRECT && FOrientation == trVertical)
                *r = TRect{r->Top, r->Left, r->Bottom, r->Right};
        }
        return;
    case TBM_SETPOS:
    case CN_HSCROLL: case CN_VSCROLL: {
        const int value = std::clamp(int(Message.LParam), FMin, std::max(FMin, FMax));
        // OnChange runs only for a real change: asking for 7 on a range of 0 to 5 while the
        // position is already 5 ends here.
        if (value == FPosition)
            return;
        // The field and the widget are brought up to date before OnChange, so a handler that reads
        // the position gets the new one, and a handler that sets another position passes through
        // this branch again.
        FPosition = value;
        UpdateWidget();
        if (OnChange)
            OnChange(this);
        return;
    }
    default:
        TWinControl::Dispatch(Message);
    }
}

// ------------------------------------------------------------ TProgressBar

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 17); }

std::unique_ptr<QWidget> TProgressBar::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TToolkitWidget<QProgressBar>>(this, ParentWidget);
    w->setTextVisible(false);
    return w;
}

void TProgressBar::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    static_cast<QProgressBar*>(Widget())->setOrientation(FOrientation == pbVertical ? Qt::Vertical : Qt::Horizontal);
    updateBar();
}

// Called alone for the position and range messages, and as the last step of UpdateWidget. Without
// a widget it does nothing; the fields keep the values until UpdateWidget finds one to copy them
// to.
void TProgressBar::updateBar()
{
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QProgressBar*>(Widget());
    // An empty range shows an empty bar, as the system's does; the
    // toolkit's own would show a "busy" animation that reads as full.
    if (FMax > FMin) {
        w->setRange(FMin, FMax);
        w->setValue(FPosition);
    } else {
        w->setRange(0, 1);
        w->setValue(0);
    }
}

// The low limit is widened through intptr_t so that a negative one keeps its sign in the unsigned
// WPARAM: -5 is sign-extended here, and Dispatch narrows it back to -5.
void TProgressBar::SetRange(int AMin, int AMax) { Perform(PBM_SETRANGE32, WPARAM(intptr_t(AMin)), AMax); }

void TProgressBar::SetPosition(int Value) { Perform(PBM_SETPOS, WPARAM(intptr_t(Value))); }

void TProgressBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case PBM_SETPOS:
        // Read before the field is overwritten, because the answer to this message is the old
        // position.
        Message.Result = FPosition;
        FPosition = std::clamp(int(intptr_t(Message.WParam)), FMin, std::max(FMin, FMax));
        // Only the bar changes: a run moves it once a file or more often,
        // and the whole widget's fonts and colours need not be told again.
        updateBar();
        return;
    case PBM_GETPOS:
        Message.Result = FPosition;
        return;
    case PBM_GETRANGE:
        // WParam non-zero asks for the low limit.
        Message.Result = Message.WParam != 0 ? FMin : FMax;
        return;
    case PBM_SETRANGE32:
        // A high limit below the low one is raised to it, which also gives std::clamp ordered
        // bounds. Limits of 10 and 5 become 10 and 10, the position becomes 10, and updateBar
        // shows that as an empty bar.
        FMin = int(intptr_t(Message.WParam));
        FMax = std::max(FMin, int(Message.LParam));
        FPosition = std::clamp(FPosition, FMin, FMax);
        updateBar();
        return;
    default:
        TWinControl::Dispatch(Message);
    }
}

// ----------------------------------------------------------------- TUpDown

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 17, 21);
}

// Keeps the position inside the limits and writes it as text into the associated control. OnClick
// is left to MouseDown, so a position set by code does not look like a click.
void TUpDown::SetPosition(int Value)
{
    FPosition = std::clamp(Value, FMin, std::max(FMin, FMax));
    if (FAssociate != nullptr)
        FAssociate->SetText(String::number(FPosition));
}

// Places the control against the right edge of its associate and gives it the same height, once,
// at the time of the call. SetPosition with the unchanged value then writes the current number
// into the associate.
void TUpDown::SetAssociate(TWinControl* Value)
{
    FAssociate = Value;
    if (Value != nullptr) {
        SetBounds(Value->Left() + Value->Width(), Value->Top(), Width(), Value->Height());
        SetPosition(FPosition);
    }
}

void TUpDown::Paint()
{
    HDC dc = Canvas()->Handle();
    if (FOrientation == udHorizontal) {
        const int half = Width() / 2;
        DrawFrameControl(dc, Rect(0, 0, half, Height()), DFC_SCROLL, DFCS_SCROLLLEFT | (FPressed == 1 ? uint32_t(DFCS_PUSHED) : 0u));
        DrawFrameControl(dc, Rect(half, 0, Width(), Height()), DFC_SCROLL, DFCS_SCROLLRIGHT | (FPressed == 0 ? uint32_t(DFCS_PUSHED) : 0u));
        return;
    }
    // The halves meet at the middle rounded down, so the second takes the odd pixel: a height of
    // 21 gives 0 to 10 and 10 to 21. MouseDown divides the control at the same point, and the two
    // have to stay in step.
    const int half = Height() / 2;
    DrawFrameControl(dc, Rect(0, 0, Width(), half), DFC_SCROLL, DFCS_SCROLLUP | (FPressed == 0 ? uint32_t(DFCS_PUSHED) : 0u));
    DrawFrameControl(dc, Rect(0, half, Width(), Height()), DFC_SCROLL, DFCS_SCROLLDOWN | (FPressed == 1 ? uint32_t(DFCS_PUSHED) : 0u));
}

// The upper and the right half count as next, the lower and the left as previous. The position is
// stepped before OnClick, so the handler reads the new value. With an increment of 5, a position
// of 98 and a limit of 100, a press on the upper half gives 100.
void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TUDBtnType which = FOrientation == udHorizontal ? (X < Width() / 2 ? btPrev : btNext)
                                                         : (Y < Height() / 2 ? btNext : btPrev);
    SetPosition(FPosition + (which == btNext ? FIncrement : -FIncrement));
    if (OnClick)
        OnClick(this, which);
}

// -------------------------------------------------------------- TStatusBar

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

// Returns the stored panel and not a copy, so the caller can set its width and text in place.
TStatusPanel& TStatusBar::AddPanel()
{
    FPanels.emplace_back();
    Invalidate();
    return FPanels.back();
}

// Panels lie side by side with a gap of two pixels. In a bar 200 wide, two panels of 50 and 80
// give 0 to 50 and 52 to 200, since the last one ignores its own width. Index has to name an
// existing panel; it is not checked here.
TRect TStatusBar::PanelRect(int Index) const
{
    int left = 0;
    for (int i = 0; i < Index; ++i)
        left += FPanels[size_t(i)].Width + 2;
    // The last panel takes what is left, as the original's did.
    const bool last = Index == int(FPanels.size()) - 1;
    const int right = last ? Width() : left + FPanels[size_t(Index)].Width;
    return Rect(left, 2, right, Height());
}

void TStatusBar::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    c->Brush()->SetStyle(bsClear);
    if (FSimplePanel || FPanels.empty()) {
        TRect r = Rect(2, 2, Width(), Height());
        c->TextRect(r, FSimpleText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        return;
    }
    for (int i = 0; i < PanelCount(); ++i) {
        TRect r = PanelRect(i);
        const TStatusPanel& panel = FPanels[size_t(i)];
        // BF_ADJUST makes DrawEdge shrink r to the inside of the bevel. A panel without a bevel is
        // shrunk by hand, so the contents keep clear of the border either way.
        if (panel.Bevel != pbNone)
            DrawEdge(c->Handle(), r, panel.Bevel == pbRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        else
            InflateRect(r, -1, -1);
        // An owner-drawn panel gets no text from here, even when no handler is set.
        if (panel.Style == psOwnerDraw) {
            if (OnDrawPanel)
                OnDrawPanel(this, &FPanels[size_t(i)], r);
            continue;
        }
        InflateRect(r, -1, 0);
        uint32_t flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        if (FPanels[size_t(i)].Alignment == taCenter) flags |= DT_CENTER;
        if (FPanels[size_t(i)].Alignment == taRightJustify) flags |= DT_RIGHT;
        c->TextRect(r, FPanels[size_t(i)].Text, flags);
    }
}

// ------------------------------------------------------ TToolBar / buttons

namespace {

constexpr uint32_t captionFlags = DT_SINGLELINE | DT_CENTER | DT_TOP;
constexpr int captionMargin = 6;  // on each side of the caption
constexpr int imageMargin = 3;    // left and right of the picture

// The size of a caption drawn in Font (with "&&" shown as "&").
TSize captionExtent(const TFont* Font, const String& Caption)
{
    // Text can be measured only against a device, so a one-pixel image serves as one; DT_CALCRECT
    // sizes r to the text and draws nothing. The canvas is taken off the device context before the
    // context goes out of scope.
    QImage scratch(1, 1, QImage::Format_RGB32);
    TDeviceContext dc(&scratch);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    canvas.Font()->Assign(Font);
    TRect r = Rect(0, 0, 0, 0);
    canvas.TextRect(r, Caption, DT_SINGLELINE | DT_CALCRECT);
    canvas.SetHandle(nullptr);
    return {r.Width(), r.Height()};
}

// The checked look: every other pixel in the highlight colour.
QImage ditherImage(int Width, int Height)
{
    // paintButton passes the size of a button shrunk by one pixel on each side, which can fall
    // below zero, so the size is held at zero or more. In the pattern, pixel (0, 0) has the face
    // colour, (1, 0) and (0, 1) the highlight, and (1, 1) the face again.
    QImage image(std::max(Width, 0), std::max(Height, 0), QImage::Format_RGB32);
    const TColor face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight);
    const QRgb a = qRgb(GetRValue(face), GetGValue(face), GetBValue(face));
    const QRgb b = qRgb(GetRValue(light), GetGValue(light), GetBValue(light));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, ((x + y) & 1) != 0 ? b : a);
    return image;
}

}  // namespace

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetParentColor(true);
    SetBounds(0, 0, 23, 22);
}

// The cast gives null when the button has no parent or sits on something other than a tool bar.
// Measuring and painting then treat it as a button with a caption and no picture.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle Value)
{
    FStyle = Value;
    if (Parent() != nullptr)
        Parent()->Realign();
}

// The picture sits over the caption, so the wider of the two decides and not their sum. A picture
// 16 wide needs 16 + 2 * 3 = 22, a caption 30 wide needs 30 + 2 * 6 = 42, and the answer is 42.
// The drop-down arrow is not included; TToolBar::AlignControls adds it.
int TToolButton::NeededWidth() const
{
    int need = 0;
    const TToolBar* bar = ToolBar();
    if (bar != nullptr && bar->Images() != nullptr && FImageIndex >= 0)
        need = bar->Images()->Width() + 2 * imageMargin;
    if (bar == nullptr || bar->ShowCaptions())
        need = std::max(need, captionExtent(Font(), Caption()).cx + 2 * captionMargin);
    return need;
}

void TToolButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER: case CM_MOUSELEAVE:
        FHot = Message.Msg == CM_MOUSEENTER;
        Invalidate();
        break;
    // Losing the mouse capture ends the press, because the release may then go elsewhere and not
    // reach MouseUp.
    case WM_CAPTURECHANGED:
        FPressed = false;
        Invalidate();
        break;
    case CM_TEXTCHANGED: case CM_FONTCHANGED:
        if (Parent() != nullptr)
            Parent()->Realign();
        break;
    default: break;
    }
    // The cases above break and do not return, so the base class receives those messages as well.
    TGraphicControl::Dispatch(Message);
    // A button shown, hidden, enabled or disabled may change the one the
    // keyboard works on: the frame is drawn where the keys act.
    if (Message.Msg == CM_VISIBLECHANGED || Message.Msg == CM_ENABLEDCHANGED)
        if (TToolBar* bar = ToolBar(); bar != nullptr && bar->Focused())
            bar->Invalidate();
}

// A disabled button reports disabled and grayed and nothing else, even if it is down or under the
// pointer. A button that is down counts as both selected and checked, one that is merely held as
// selected.
TCustomDrawState TToolButton::DrawState() const
{
    TCustomDrawState state;
    if (!Enabled()) {
        state.Include(cdsDisabled).Include(cdsGrayed);
        return state;
    }
    if (FDown || Pressed())
        state.Include(cdsSelected);
    if (FDown)
        state.Include(cdsChecked);
    if (FHot)
        state.Include(cdsHot);
    return state;
}

void TToolButton::SetWrap(bool Value)
{
    if (FWrap == Value)
        return;
    FWrap = Value;
    if (Parent() != nullptr)
        Parent()->Realign();
}

// The caption is taken over at this moment, while the item itself is used later by Click. Null
// detaches the item and leaves the caption as it is.
void TToolButton::SetMenuItem(TMenuItem* Value)
{
    FMenuItem = Value;
    if (Value != nullptr)
        SetCaption(Value->Caption());
}

// The focus frame comes last so that it lies over the finished button. It also appears when a
// custom draw handler did all the drawing, because the early returns in paintButton come back
// here.
void TToolButton::Paint()
{
    paintButton();
    // The button the keyboard works on, inside its frame.
    if (TToolBar* bar = ToolBar(); bar != nullptr && bar->Focused() && bar->FocusedButton() == this) {
        TRect r = ClientRect();
        if (FStyle == tbsDropDown)
            r.Right -= DropDownWidth;
        InflateRect(r, -3, -3);
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(clBtnFace);
        Canvas()->Font()->SetColor(clBtnText);
        Canvas()->DrawFocusRect(r);
    }
}

// The result tells whether the menu was opened. TToolBar::KeyDown relies on it to move on or to
// click instead when there is no menu.
bool TToolButton::dropDown()
{
    if (FDropdownMenu == nullptr || !Enabled())
        return false;
    const TPoint s = ClientToScreen({0, Height()});
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(s.X, s.Y);
    return true;
}

void TToolButton::paintButton()
{
    TCanvas* c = Canvas();
    const TRect r = ClientRect();
    if (TToolBar* bar = ToolBar(); bar != nullptr && bar->OnCustomDrawButton && FStyle != tbsSeparator
                                   && FStyle != tbsDivider) {
        // The tool bar's handler draws in the tool bar's coordinates.
        bool defaultDraw = true;
        HDC dc = c->Handle();
        // The button's canvas has its origin at the button's own corner. Shifting it by the
        // button's offset makes bar coordinates fit: for a button at (46, 2), a handler that draws
        // at (46, 2) reaches the button's pixel (0, 0). RestoreDC undoes the shift before the
        // default drawing goes on.
        const int saved = SaveDC(dc);
        MoveWindowOrg(dc, -Left(), -Top());
        // The bar's canvas borrows the button's device context for this call and gives it back
        // afterwards, so it is not left attached to a context that belongs to the button. The font
        // colour is read back before that, since the caption below is drawn in the colour the
        // handler chose.
        bar->Canvas()->SetHandle(dc);
        bar->Canvas()->Font()->Assign(Font());
        bar->OnCustomDrawButton(bar, this, DrawState(), defaultDraw);
        c->Font()->SetColor(bar->Canvas()->Font()->Color());
        bar->Canvas()->SetHandle(nullptr);
        RestoreDC(dc, saved);
        if (!defaultDraw)
            return;
    } else {
        c->Font()->SetColor(Font()->Color());
    }
    // A separator stays empty, and a divider gets an etched line in its middle: at the width of 8
    // that the bar gives it, the line's rectangle runs from 3 to 5.
    if (FStyle == tbsSeparator || FStyle == tbsDivider) {
        if (FStyle == tbsDivider) {
            TRect line = Rect(r.Width() / 2 - 1, 0, r.Width() / 2 + 1, r.Height());
            DrawEdge(c->Handle(), line, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    const bool enabled = Enabled();
    const bool pressed = enabled && Pressed();
    const bool hot = enabled && FHot;
    TRect button = r;
    // From here on, button is the part left of the arrow; the frame, the picture and the caption
    // are placed within it.
    if (FStyle == tbsDropDown)
        button.Right -= DropDownWidth;
    // The frame: sunken when down or pressed, raised under the pointer.
    if (FDown) {
        TRect inner = button;
        InflateRect(inner, -1, -1);
        DrawImage(c->Handle(), inner, ditherImage(inner.Width(), inner.Height()));
    }
    const TToolBar* owner = ToolBar();
    // The sunken edge wins over the raised one. On a bar that is not flat the raised edge shows
    // even without the pointer over the button.
    if (FDown || pressed)
        DrawEdge(c->Handle(), button, BDR_SUNKENOUTER, BF_RECT);
    else if (hot || (owner != nullptr && !owner->Flat()))
        DrawEdge(c->Handle(), button, BDR_RAISEDINNER, BF_RECT);
    if (FStyle == tbsDropDown) {
        TRect arrow = Rect(button.Right, 0, r.Right, r.Bottom);
        if (hot)
            DrawEdge(c->Handle(), arrow, BDR_RAISEDINNER, BF_RECT);
        const TPoint m = arrow.CenterPoint();
        const TColor arrowColor = enabled ? clBtnText : clBtnShadow;
        const TPoint tri[] = {{m.X - 3, m.Y - 1}, {m.X + 3, m.Y - 1}, {m.X, m.Y + 2}};
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(arrowColor);
        c->Pen()->SetColor(arrowColor);
        c->Polygon(tri);
    }
    // The content moves one pixel down-right while pressed or down.
    const int shift = FDown || pressed ? 1 : 0;
    const TToolBar* bar = ToolBar();
    const TImageList* images = bar != nullptr ? bar->Images() : nullptr;
    const bool showCaption = bar == nullptr || bar->ShowCaptions();
    const TSize text = showCaption ? captionExtent(Font(), Caption()) : TSize{0, 0};
    int top = shift;
    if (images != nullptr && FImageIndex >= 0 && FImageIndex < images->Count()) {
        // The picture over the caption, the two centred together.
        const int gap = showCaption ? 1 : 0;
        // For a button 40 high, a picture 16 high and a caption 13 high the content is 16 + 1 + 13
        // = 30, so the picture starts at 5 and the caption at 5 + 16 + 1 = 22, each one lower
        // while pressed. Content taller than the button starts at its top edge and runs over at
        // the bottom.
        const int contentHeight = images->Height() + (showCaption ? gap + text.cy : 0);
        top = std::max(0, (button.Height() - contentHeight) / 2) + shift;
        images->Draw(c, button.Left + (button.Width() - images->Width()) / 2 + shift, top, FImageIndex, enabled);
        top += images->Height() + gap;
    } else {
        top = (button.Height() - text.cy) / 2 + shift;
    }
    if (!showCaption)
        return;
    c->Brush()->SetStyle(bsClear);
    TRect caption = Rect(button.Left + shift, top, button.Right + shift, top + text.cy);
    if (enabled) {
        // The font colour a custom-draw handler chose stands.
        c->TextRect(caption, Caption(), captionFlags);
        return;
    }
    // Greyed: the caption in the shadow colour over a highlight copy.
    TRect light = caption;
    OffsetRect(light, 1, 1);
    c->Font()->SetColor(clBtnHighlight);
    c->TextRect(light, Caption(), captionFlags);
    c->Font()->SetColor(clBtnShadow);
    c->TextRect(caption, Caption(), captionFlags);
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // A press on the arrow opens the menu and does not show the button as pressed. csClicked is
    // taken off first, so the press is not carried on as a click on the main part. Without a menu
    // the arrow acts like the rest of the button.
    if (FStyle == tbsDropDown && X >= Width() - DropDownWidth && FDropdownMenu != nullptr) {
        FControlState.Exclude(csClicked);
        dropDown();
        return;
    }
    FPressed = true;
    FHot = true;
    Invalidate();
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y)
{
    // While held, the button shows pressed only with the pointer over it.
    if (FPressed) {
        const bool inside = ClientRect().Contains(TPoint{X, Y});
        if (inside != FHot) {
            FHot = inside;
            Invalidate();
        }
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Cleared before the inherited call, so that whatever runs from there finds the button
    // released.
    FPressed = false;
    Invalidate();
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

// TToolBar::KeyDown comes here too. A check button flips before the inherited Click, so what that
// runs reads the new state. An attached menu item comes last: one with items of its own opens them
// under the button, and one without is clicked itself.
void TToolButton::Click()
{
    if (!Enabled())
        return;
    if (FStyle == tbsCheck)
        SetDown(!FDown);
    TGraphicControl::Click();
    if (FMenuItem != nullptr) {
        if (FMenuItem->Count() > 0)
            FMenuItem->PopupAt(ClientToScreen({0, Height()}), false, this);
        else
            FMenuItem->Click();
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

// The bar asks the list to announce its destruction, and Notification then clears FImages. The old
// list is released from that before the pointer is replaced; otherwise the bar would stay
// registered with a list it no longer uses.
void TToolBar::SetImages(TImageList* Value)
{
    if (FImages != nullptr)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
    Realign();
    Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

// Sets the visible buttons in a row in control order and starts a new row after one that wraps.
// With a button width of 23 and contents that fit, a button, a separator and another button start
// at 0, 23 and 31. Contents that need more room widen their own button and push the later ones
// along.
void TToolBar::AlignControls(TControl* AControl)
{
    TCustomControl::AlignControls(AControl);
    int x = 0, y = 2;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* b = dynamic_cast<TToolButton*>(Controls(i));
        if (b == nullptr || !b->Visible())
            continue;
        int w = FButtonWidth;
        if (b->Style() == tbsSeparator || b->Style() == tbsDivider)
            w = 8;
        else {
            w = std::max(w, b->NeededWidth());
            if (b->Style() == tbsDropDown)
                w += TToolButton::DropDownWidth;
        }
        b->SetBounds(x, y, w, FButtonHeight);
        x += w;
        if (b->Wrap()) {
            x = 0;
            y += FButtonHeight;
        }
    }
}

// The buttons the keys can reach, in control order. FocusedButton and KeyDown both work from this
// list, so a button gets the keys only if it can also be pressed.
std::vector<TToolButton*> TToolBar::keyboardButtons() const
{
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i));
            b != nullptr && b->Visible() && b->Enabled() && b->Style() != tbsSeparator && b->Style() != tbsDivider)
            buttons.push_back(b);
    return buttons;
}

TToolButton* TToolBar::FocusedButton() const
{
    // FFocused is merely the last choice and may be out of date, so each call checks it against
    // the present buttons. The answer is a member of this list, or null when the list is empty;
    // KeyDown relies on that to find the button's position.
    const std::vector<TToolButton*> buttons = keyboardButtons();
    if (std::find(buttons.begin(), buttons.end(), FFocused) != buttons.end())
        return FFocused;
    // The one chosen last was hidden and another shown in its place (one
    // button giving way to its counterpart, as Pause to Resume): the keys
    // stay at that place, so that the next Return presses the button the
    // user sees there. A hidden button keeps the bounds it had.
    bool ours = false;
    // This compares addresses and nothing more. The remembered button may have left the bar, so
    // its Visible and BoundsRect are read below only once it has been found among the controls.
    for (int i = 0; i < ControlCount() && !ours; ++i)
        ours = FFocused != nullptr && Controls(i) == FFocused;
    if (ours && !FFocused->Visible())
        for (TToolButton* b : buttons)
            if (b->BoundsRect() == FFocused->BoundsRect())
                return b;
    // The one chosen last went away or was disabled: the first that can be pressed.
    return buttons.empty() ? nullptr : buttons.front();
}

void TToolBar::focusButton(TToolButton* Button)
{
    // The button that shows the frame now has to be found before FFocused changes, because
    // FocusedButton depends on it. Old and new are both repainted, since each button draws its own
    // frame.
    if (TToolButton* old = FocusedButton(); old != nullptr && old != Button)
        old->Invalidate();
    FFocused = Button;
    if (Button != nullptr)
        Button->Invalidate();
}

// A button draws the focus frame only while the bar is focused, so the one that carries it is
// repainted here and again in DoExit.
void TToolBar::DoEnter()
{
    TCustomControl::DoEnter();
    if (TToolButton* b = FocusedButton())
        b->Invalidate();
}

void TToolBar::DoExit()
{
    TCustomControl::DoExit();
    if (TToolButton* b = FocusedButton())
        b->Invalidate();
}

// A key the inherited handler has used up, or one that comes with a shift state, is left alone. A
// key that is used here is set to 0, and other keys keep their value for the caller.
void TToolBar::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0 || !Shift.Empty())
        return;
    const std::vector<TToolButton*> buttons = keyboardButtons();
    TToolButton* current = FocusedButton();
    if (buttons.empty() || current == nullptr)
        return;
    const size_t at = size_t(std::find(buttons.begin(), buttons.end(), current) - buttons.begin());
    const size_t n = buttons.size();
    switch (Key) {
    case VK_DOWN:
        // dropDown answers false when there is no menu, and the Down key then moves on as the
        // Right key does.
        if (current->Style() == tbsDropDown && current->dropDown())
            break;
        [[fallthrough]];
    case VK_RIGHT: focusButton(buttons[(at + 1) % n]); break;
    // Adding n - 1 steps back without going below zero, which an unsigned index could not hold:
    // with 4 buttons, left from 0 gives (0 + 3) % 4 = 3, and right from 3 gives 0.
    case VK_UP: case VK_LEFT: focusButton(buttons[(at + n - 1) % n]); break;
    case VK_HOME: focusButton(buttons.front()); break;
    case VK_END: focusButton(buttons.back()); break;
    case VK_SPACE: case VK_RETURN:
        // A drop-down button without an action of its own opens its menu.
        if (current->Style() == tbsDropDown && !current->OnClick && current->dropDown())
            break;
        current->Click();
        break;
    default: return;
    }
    Key = 0;
}

void TToolBar::Paint()
{
    bool defaultDraw = true;
    if (OnCustomDraw)
        OnCustomDraw(this, ClientRect(), defaultDraw);
    if (!defaultDraw)
        return;
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ----------------------------------------------- tab controls, TTabSheet / TPageControl

namespace {

constexpr int tabPadding = 6;     // left and right of a tab's caption
constexpr int selectedRise = 2;   // the selected tab stands out by this much
constexpr int frameInset = 4;     // the sheets' distance from the frame

// The page control a focused widget lies in, if any.
const char* const pageControlMark = "vorlanePageControl";

}  // namespace

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 289, 193);
}

TCustomTabControl::~TCustomTabControl() { SetImages(nullptr); }

std::unique_ptr<QWidget> TCustomTabControl::CreateWidget(QWidget* ParentWidget)
{
    auto w = TCustomControl::CreateWidget(ParentWidget);
    // StrongFocus takes the focus from the Tab key as well as from a click; the tabs need it to
    // receive their arrow keys.
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

void TCustomTabControl::SetTabPosition(TTabPosition Value)
{
    if (FTabPosition == Value)
        return;
    FTabPosition = Value;
    TabsChanged();
}

void TCustomTabControl::SetStyle(TTabStyle Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    TabsChanged();
}

void TCustomTabControl::SetTabHeight(int Value)
{
    FTabHeight = std::max(Value, 0);
    TabsChanged();
}

void TCustomTabControl::SetTabWidth(int Value)
{
    FTabWidth = std::max(Value, 0);
    TabsChanged();
}

void TCustomTabControl::SetImages(TImageList* Value)
{
    if (SetNotifiedReference(this, FImages, Value))
        Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
    // The scroller can be destroyed as a component before this control is. With the pointer
    // cleared, updateScroller makes a new one when it is next needed.
    if (AComponent == FScroller)
        FScroller = nullptr;
}

// Asks whether the selection may leave the current tab. Without a handler the answer is yes; a
// handler refuses by clearing allow.
bool TCustomTabControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change()
{
    if (OnChange)
        OnChange(this);
}

// Has to follow a change in the number, the size or the side of the tabs. The scroller comes
// first, because it settles the first tab shown, from which painting starts.
void TCustomTabControl::TabsChanged()
{
    updateScroller();
    Realign();
    Invalidate();
}

void TCustomTabControl::BoundsChanged(bool Moved, bool Resized)
{
    TCustomControl::BoundsChanged(Moved, Resized);
    if (Resized)
        updateScroller();
}

// The depth of the row across the tabs, including the two pixels by which the selected tab stands
// out. A set height of 20 gives 22; without one, a font 13 high gives 13 + 6 + 2 = 21.
int TCustomTabControl::tabRowHeight() const
{
    if (FTabHeight > 0)
        return FTabHeight + selectedRise;
    TDeviceContext dc(nullptr);
    dc.SetFont(Font()->QtFont());
    TTextMetric tm;
    GetTextMetrics(&dc, tm);
    return tm.tmHeight + 6 + selectedRise;
}

// The extent of one tab along the row. A fixed width wins over the contents. Otherwise a caption
// 40 wide takes 40 + 2 * 6 = 52, and a picture 16 wide adds 16 + 3 for a total of 71; paintTab
// moves the caption by the same 19.
int TCustomTabControl::tabLength(int Index) const
{
    if (FTabWidth > 0)
        return FTabWidth;
    int length = captionExtent(Font(), TabCaption(Index)).cx + 2 * tabPadding;
    if (FImages != nullptr && GetImageIndex(Index) >= 0)
        length += FImages->Width() + tabPadding / 2;
    return length;
}

// The length of the row that can be clicked, up to the arrows. A horizontal row on a control 289
// wide with a scroller 34 wide has 289 - 2 - 34 = 253. IndexOfTabAt turns down points beyond it.
int TCustomTabControl::rowRoom() const
{
    const int edge = horizontalRow() ? Width() : Height();
    const bool scrolled = FScroller != nullptr && FScroller->Visible();
    return edge - selectedRise - (scrolled ? (horizontalRow() ? FScroller->Width() : FScroller->Height()) : 0);
}

// Shows the arrows when the tabs together are longer than the edge, and otherwise returns to the
// first tab. The scroller is made at the first need and later hidden, not deleted. Its position is
// the index of the first tab shown, which is why it runs from 0 to count - 1.
void TCustomTabControl::updateScroller()
{
    const int count = TabCount();
    int total = selectedRise;
    for (int i = 0; i < count; ++i)
        total += tabLength(i);
    // Only a row along the top or bottom scrolls; side rows are cut short.
    const bool needed = horizontalRow() && count > 1 && total > Width();
    if (!needed) {
        FFirstTab = 0;
        if (FScroller != nullptr)
            FScroller->SetVisible(false);
        return;
    }
    if (FScroller == nullptr) {
        FScroller = std::make_unique<TUpDown>(this).release();  // our component
        FScroller->SetOrientation(udHorizontal);
        FScroller->OnClick = TUDClickEvent(this, &TCustomTabControl::scrollerClick);
        FScroller->SetParent(this);
    }
    const int arrow = GetSystemMetrics(SM_CXHSCROLL);
    const int row = tabRowHeight();
    // With a row 22 deep along the top and arrows 17 high, the scroller starts at 22 - 17 - 1 = 4
    // and so ends one pixel above the page. Along the bottom it starts one pixel below the page.
    const int top = FTabPosition == TTabPosition::tpTop ? row - arrow - 1 : Height() - row + 1;
    FScroller->SetBounds(Width() - 2 * arrow, std::max(0, top), 2 * arrow, arrow);
    FScroller->SetMin(0);
    FScroller->SetMax(count - 1);
    FFirstTab = std::clamp(FFirstTab, 0, count - 1);
    FScroller->SetPosition(FFirstTab);
    FScroller->SetVisible(true);
    FScroller->BringToFront();
}

void TCustomTabControl::scrollerClick(TObject*, TUDBtnType)
{
    if (FScroller == nullptr)
        return;
    // TUpDown::MouseDown has already stepped the position when this runs, so it is just read and
    // kept within the present tabs.
    FFirstTab = std::clamp(FScroller->Position(), 0, std::max(0, TabCount() - 1));
    Invalidate();
}

// Positions are counted from the first tab shown, which starts at 2. With lengths of 50, 60 and 70
// and FFirstTab 1, tab 1 starts at 2 and tab 2 at 62, while tab 0, scrolled out, starts at 2 - 50
// = -48. An index out of range gives an empty rectangle.
TRect TCustomTabControl::TabRect(int Index)
{
    if (Index < 0 || Index >= TabCount())
        return Rect(0, 0, 0, 0);
    int along = selectedRise;
    for (int i = FFirstTab; i > Index; --i)
        along -= tabLength(i - 1);
    for (int i = std::min(FFirstTab, Index); i < Index; ++i)
        if (i >= FFirstTab)
            along += tabLength(i);
    const int length = tabLength(Index);
    const int row = tabRowHeight();
    // The tabs stay clear of the control's outer edge by selectedRise, which leaves the selected
    // tab room to grow there when paintTab inflates it.
    switch (FTabPosition) {
    case TTabPosition::tpBottom: return Rect(along, Height() - row, along + length, Height() - selectedRise);
    case TTabPosition::tpLeft: return Rect(selectedRise, along, row, along + length);
    case TTabPosition::tpRight: return Rect(Width() - row, along, Width() - selectedRise, along + length);
    default: return Rect(along, selectedRise, along + length, row);
    }
}

// The search starts at the first tab shown, so tabs that are scrolled out cannot be hit. The
// selected tab is tested at an enlarged size, like the one paintTab gives it in the tsTabs style.
// A miss gives -1.
int TCustomTabControl::IndexOfTabAt(int X, int Y)
{
    const int along = horizontalRow() ? X : Y;
    if (along < 0 || along >= rowRoom())
        return -1;
    const int count = TabCount();
    for (int i = FFirstTab; i < count; ++i) {
        TRect r = TabRect(i);
        if (i == SelectedTab())
            InflateRect(r, selectedRise, selectedRise);
        if (r.Contains(TPoint{X, Y}))
            return i;
    }
    return -1;
}

TRect TCustomTabControl::DisplayRect()
{
    TRect r = ClientRect();
    AdjustClientRect(r);
    return r;
}

// Takes the inset off on four sides and then the tab row off the side that holds it. A control of
// 289 by 193 with a row 21 deep on top leaves 4 to 285 across and 25 to 189 down. When too little
// room is left, the far sides are moved back, so the result is empty and not inside out.
void TCustomTabControl::AdjustClientRect(TRect& R) const
{
    const int row = tabRowHeight();
    R = Rect(R.Left + frameInset, R.Top + frameInset, R.Right - frameInset, R.Bottom - frameInset);
    switch (FTabPosition) {
    case TTabPosition::tpBottom: R.Bottom -= row; break;
    case TTabPosition::tpLeft: R.Left += row; break;
    case TTabPosition::tpRight: R.Right -= row; break;
    default: R.Top += row; break;
    }
    if (R.Right < R.Left) R.Right = R.Left;
    if (R.Bottom < R.Top) R.Bottom = R.Top;
}

void TCustomTabControl::paintTab(TCanvas* C, int Index, bool Selected)
{
    HDC dc = C->Handle();
    TRect r = TabRect(Index);
    const auto fill = [&](TColor Color, const TRect& Part) {
        C->Brush()->SetColor(Color);
        C->FillRect(Part);
    };
    if (FStyle != TTabStyle::tsTabs) {
        // Button tabs: the selected one pushed in.
        fill(Color(), r);
        // A button style other than tsButtons has an edge around the selected tab alone.
        if (FStyle == TTabStyle::tsButtons || Selected)
            DrawEdge(dc, r, Selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    } else {
        // Growing by two pixels on each side lets the selected tab cover its neighbours' edges
        // and, toward the page, the line of the frame, so that tab and page look like one surface.
        if (Selected)
            InflateRect(r, selectedRise, selectedRise);
        fill(Color(), r);
        // The tab is open toward the page: no edge on that side.
        uint32_t sides = BF_RECT;
        switch (FTabPosition) {
        case TTabPosition::tpBottom: sides &= ~uint32_t(BF_TOP); break;
        case TTabPosition::tpLeft: sides &= ~uint32_t(BF_RIGHT); break;
        case TTabPosition::tpRight: sides &= ~uint32_t(BF_LEFT); break;
        default: sides &= ~uint32_t(BF_BOTTOM); break;
        }
        DrawEdge(dc, r, EDGE_RAISED, sides);
    }
    // The clear brush is for the text. It is set back to solid further down, because the fill for
    // the next tab sets the colour and not the style.
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
    const String caption = TabCaption(Index);
    TRect text = r;
    const int image = FImages != nullptr ? GetImageIndex(Index) : -1;
    if (image >= 0 && horizontalRow()) {
        FImages->Draw(C, text.Left + tabPadding / 2, text.Top + (text.Height() - FImages->Height()) / 2, image, Enabled());
        text.Left += FImages->Width() + tabPadding / 2;
    }
    if (horizontalRow()) {
        C->TextRect(text, caption, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    } else {
        // Side tabs read upward on the left, downward on the right.
        const TSize size = captionExtent(Font(), caption);
        const bool left = FTabPosition == TTabPosition::tpLeft;
        C->Font()->SetOrientation(left ? 900 : 2700);
        // Rotated text starts at the bottom when it reads upward and at the top when it reads
        // downward, so the starting point differs by side. In a tab 20 wide and 80 tall at the
        // origin, a caption 40 long and 13 high starts at (3, 60) on the left and at (16, 20) on
        // the right.
        const int x = left ? text.Left + (text.Width() - size.cy) / 2 : text.Left + (text.Width() + size.cy) / 2;
        const int y = left ? text.Top + (text.Height() + size.cx) / 2 : text.Top + (text.Height() - size.cx) / 2;
        C->TextOut(x, y, caption);
        // Set back because the same canvas font draws the following tabs and measures nothing but
        // level text elsewhere.
        C->Font()->SetOrientation(0);
    }
    C->Brush()->SetStyle(bsSolid);
    if (Selected && Focused()) {
        TRect focus = r;
        InflateRect(focus, -3, -3);
        DrawFocusRect(dc, focus);
    }
}

void TCustomTabControl::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    if (FStyle == TTabStyle::tsTabs) {
        // The frame is the display area grown by its inset again, so its edge toward the tabs
        // falls where the row ends: with a row 21 deep on top it starts at 25 - 4 = 21.
        TRect frame = DisplayRect();
        InflateRect(frame, frameInset, frameInset);
        DrawEdge(c->Handle(), frame, EDGE_RAISED, BF_RECT);
    }
    // Saved here and restored at the end, so that the area cut out for the arrows does not stay
    // cut out for later drawing.
    const int saved = SaveDC(c->Handle());
    // The row ends where the arrows begin.
    if (FScroller != nullptr && FScroller->Visible())
        ExcludeClipRect(c->Handle(), FScroller->Left(), FScroller->Top(), FScroller->Left() + FScroller->Width(),
                        FScroller->Top() + FScroller->Height());
    const int selected = SelectedTab();
    // Unselected tabs first; the selected one overlaps them and the frame.
    for (int i = FFirstTab; i < TabCount(); ++i)
        if (i != selected)
            paintTab(c, i, false);
    // With the selected tab scrolled out on the left, or with none selected (-1), there is nothing
    // more to paint.
    if (selected >= FFirstTab && selected < TabCount())
        paintTab(c, selected, true);
    RestoreDC(c->Handle(), saved);
}

// Answers tab messages from the same methods that painting uses. For an item or its rectangle,
// Result tells whether the index and the pointer were good; if they were not, the caller's record
// is left untouched.
void TCustomTabControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case TCM_GETITEMCOUNT:
        Message.Result = TabCount();
        return;
    case TCM_GETCURSEL: case TCM_GETCURFOCUS:
        Message.Result = SelectedTab();
        return;
    case TCM_GETITEMRECT: {
        const int index = int(Message.WParam);
        auto* r = reinterpret_cast<TRect*>(Message.LParam);
        Message.Result = r != nullptr && index >= 0 && index < TabCount();
        if (Message.Result != 0)
            *r = TabRect(index);
        return;
    }
    case TCM_GETITEM: {
        const int index = int(Message.WParam);
        auto* item = reinterpret_cast<TCITEM*>(Message.LParam);
        Message.Result = item != nullptr && index >= 0 && index < TabCount();
        if (Message.Result != 0) {
            item->Text = TabCaption(index);
            item->iImage = GetImageIndex(index);
        }
        return;
    }
    case TCM_ADJUSTRECT:
        if (auto* r = reinterpret_cast<TRect*>(Message.LParam))
            AdjustClientRect(*r);
        return;
    case WM_SETFOCUS: case WM_KILLFOCUS:
        // The inherited handling comes before the repaint, which draws the focus rectangle only
        // while the control is focused.
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(Message);
        TabsChanged();
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

// The focus is taken before the selection changes. A click on the tab already selected takes the
// focus and runs no change events. The inherited call comes last, so what it runs finds the new
// selection.
void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        const int index = IndexOfTabAt(X, Y);
        if (index >= 0) {
            if (CanFocus())
                SetFocus();
            if (index != SelectedTab())
                SelectTab(index);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

bool TCustomTabControl::WantsKey(uint16_t Key) const
{
    return horizontalRow() ? Key == VK_LEFT || Key == VK_RIGHT : Key == VK_UP || Key == VK_DOWN;
}

// The arrow keys wrap around. With 3 tabs, going back from tab 0 gives (0 + 2) % 3 = 2; with
// nothing selected, either key asks for tab 0. The key counts as used even when SelectTab is
// refused.
void TCustomTabControl::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (!WantsKey(Key) || TabCount() == 0)
        return;
    const bool forward = Key == VK_RIGHT || Key == VK_DOWN;
    const int count = TabCount();
    const int current = SelectedTab();
    SelectTab(current < 0 ? 0 : (current + (forward ? 1 : count - 1)) % count);
    Key = 0;
}

// ------------------------------------------------------------------ TTabControl

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner), FTabs(std::make_unique<TStringList>())
{
    // A change to the list reports to tabsChanged, so callers can edit Tabs directly and the row
    // follows.
    FTabs->OnChange = TNotifyEvent(this, &TTabControl::tabsChanged);
}

// The list outlives the body of this destructor. Taking the handler off keeps a change during its
// teardown from calling into a control that is partly gone.
TTabControl::~TTabControl() { FTabs->OnChange = nullptr; }

TStrings* TTabControl::Tabs() const { return FTabs.get(); }

int TTabControl::TabCount() const { return FTabs->Count(); }

String TTabControl::TabCaption(int Index) const { return FTabs->Strings(Index); }

// Selects without asking or telling; CanChange and Change belong to SelectTab. An index outside
// the list becomes -1, which stands for no selection.
void TTabControl::SetTabIndex(int Value)
{
    const int index = Value >= 0 && Value < FTabs->Count() ? Value : -1;
    if (index == FTabIndex)
        return;
    FTabIndex = index;
    Invalidate();
}

// False means that nothing has changed, either because the tab was already selected or because
// CanChange refused.
bool TTabControl::SelectTab(int Index)
{
    if (Index == FTabIndex || !CanChange())
        return false;
    SetTabIndex(Index);
    Change();
    return true;
}

void TTabControl::tabsChanged(TObject*)
{
    // Removing tabs can leave the index past the end. With tab 2 of 3 selected, deleting one tab
    // gives 1, and clearing the list gives -1. The change events do not run for this.
    if (FTabIndex >= FTabs->Count())
        FTabIndex = FTabs->Count() - 1;
    TabsChanged();
}

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetParentColor(true);
    // A sheet starts hidden; its page control shows it when it becomes the active page.
    SetVisible(false);
}

// Takes the sheet out of its page control, so that neither the page list nor the active page keeps
// a pointer to it. If the page control went first, it has already set FPageControl to null.
TTabSheet::~TTabSheet()
{
    if (FPageControl != nullptr)
        FPageControl->removePage(this);
}

// The old page control is left before the new one is joined, since insertPage overwrites
// FPageControl and the old list would still hold the sheet. Null means leaving without joining
// another.
void TTabSheet::SetPageControl(TPageControl* AValue)
{
    if (FPageControl == AValue)
        return;
    if (FPageControl != nullptr)
        FPageControl->removePage(this);
    if (AValue != nullptr)
        AValue->insertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (FPageControl == nullptr)
        return -1;
    const auto& pages = FPageControl->FPages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value)
{
    if (FPageControl == nullptr)
        return;
    auto& pages = FPageControl->FPages;
    // Taken out before the clamping, so the limit is the length of the list without this sheet.
    // Moving A to index 2 in A, B, C leaves B, C and inserts at the end, giving B, C, A.
    std::erase(pages, this);
    Value = std::clamp(Value, 0, int(pages.size()));
    pages.insert(pages.begin() + Value, this);
    FPageControl->TabsChanged();
}

void TTabSheet::SetTabVisible(bool Value)
{
    if (FTabVisible == Value)
        return;
    // Stored before the search below, so that FindNextPage, which is asked for shown tabs, cannot
    // pick this sheet again. When no other tab is shown it returns null, and no page is active.
    FTabVisible = Value;
    if (FPageControl == nullptr)
        return;
    if (!Value && FPageControl->FActivePage == this)
        FPageControl->SetActivePage(FPageControl->FindNextPage(this, true, true));
    FPageControl->TabsChanged();
}

// Counts only the sheets whose tabs are shown. With pages A, B and C and the tab of B hidden, C
// has tab index 1 but page index 2.
int TTabSheet::TabIndex() const
{
    if (FPageControl == nullptr || !FTabVisible)
        return -1;
    const auto tabs = FPageControl->visibleTabs();
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TTabSheet::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
    // A new caption can change the length of the tab, so the whole row is measured again.
    if (Message.Msg == CM_TEXTCHANGED && FPageControl != nullptr)
        FPageControl->TabsChanged();
}

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

// Cuts the sheets loose without destroying them here. With FPageControl null, their own
// destructors no longer call removePage on a control that is going away.
TPageControl::~TPageControl()
{
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

std::unique_ptr<QWidget> TPageControl::CreateWidget(QWidget* ParentWidget)
{
    auto w = TCustomTabControl::CreateWidget(ParentWidget);
    // The mark lets the Dispatch of another page control recognise this widget while it walks up
    // from the focused one.
    w->setProperty(pageControlMark, true);
    return w;
}

// FPageControl is set before the page can be activated, because SetActivePage ignores a page that
// belongs elsewhere. When no page is active, a page with a shown tab becomes so, without change
// events; otherwise the new page is hidden.
void TPageControl::insertPage(TTabSheet* Page)
{
    FPages.push_back(Page);
    Page->FPageControl = this;
    Page->SetParent(this);
    if (FActivePage == nullptr && Page->TabVisible())
        SetActivePage(Page);
    else
        Page->SetVisible(Page == FActivePage);
    TabsChanged();
}

void TPageControl::removePage(TTabSheet* Page)
{
    // The successor is looked up while the page is still in the list, since the search starts from
    // its place. A search that goes full circle comes back to the page itself, which counts as
    // none.
    TTabSheet* next = FActivePage == Page ? FindNextPage(Page, true, true) : FActivePage;
    std::erase(FPages, Page);
    Page->FPageControl = nullptr;
    if (next == Page)
        next = nullptr;
    if (FActivePage == Page) {
        // Cleared first so that SetActivePage does not treat the leaving page as the old one and
        // touch it; the page may be in its destructor.
        FActivePage = nullptr;
        if (!ComponentState().Contains(csDestroying))
            SetActivePage(next);
    }
    if (Page->Parent() == this && !Page->ComponentState().Contains(csDestroying))
        Page->SetParent(nullptr);
    if (!ComponentState().Contains(csDestroying))
        TabsChanged();
}

// Keeps the page order. A position in this list is the tab index that TabIndex gives and SelectTab
// takes.
std::vector<TTabSheet*> TPageControl::visibleTabs() const
{
    std::vector<TTabSheet*> tabs;
    for (TTabSheet* page : FPages)
        if (page->TabVisible())
            tabs.push_back(page);
    return tabs;
}

// Switches without asking or reporting; ChangeActivePage adds both. Null leaves no page active,
// and a page of another control is ignored.
void TPageControl::SetActivePage(TTabSheet* Page)
{
    if (Page != nullptr && Page->FPageControl != this)
        return;
    if (Page == FActivePage)
        return;
    // A focused control on the page that goes away hands the focus to the tabs.
    const bool hadFocus = FActivePage != nullptr && FActivePage->HandleAllocated()
                          && FActivePage->Widget()->isAncestorOf(QApplication::focusWidget());
    TTabSheet* old = FActivePage;
    FActivePage = Page;
    if (Page != nullptr) {
        // Sized before it is shown, so that it does not appear with bounds from an earlier layout.
        Page->SetBoundsRect(DisplayRect());
        Page->SetVisible(true);
        Page->BringToFront();
    }
    if (old != nullptr)
        old->SetVisible(false);
    // Hiding the old page has already moved the focus off it, so this goes by the answer taken
    // before the switch.
    if (hadFocus && CanFocus() && HandleAllocated() && Widget()->isVisible())
        SetFocus();
    Invalidate();
}

void TPageControl::SetActivePageIndex(int Value)
{
    SetActivePage(Value >= 0 && Value < PageCount() ? Pages(Value) : nullptr);
}

// Goes once round the ring of pages. Forward from page 0 of 3 it tries 1, 2 and then 0, so CurPage
// is the last candidate and can be the answer. If CurPage is not in the list, the first try is the
// first page going forward and the last page going back.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const
{
    const int count = PageCount();
    if (count == 0)
        return nullptr;
    auto it = std::find(FPages.begin(), FPages.end(), CurPage);
    int start = it == FPages.end() ? (GoForward ? count - 1 : 0) : int(it - FPages.begin());
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* page = FPages[size_t(i)];
        if (!CheckTabVisible || page->TabVisible())
            return page;
    }
    return nullptr;
}

// Here OnChanging can refuse the switch, and OnChange runs once the new page is in place. A null
// page is turned down, so SelectNextPage can pass on a search that found nothing.
bool TPageControl::ChangeActivePage(TTabSheet* Page)
{
    if (Page == nullptr || Page == FActivePage)
        return false;
    if (!CanChange())
        return false;
    SetActivePage(Page);
    Change();
    return true;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible)
{
    ChangeActivePage(FindNextPage(FActivePage, GoForward, CheckTabVisible));
}

// Hidden pages get the new bounds as well, so whichever page is shown next already has the right
// size.
void TPageControl::AlignControls(TControl* AControl)
{
    TCustomTabControl::AlignControls(AControl);
    const TRect r = DisplayRect();
    for (TTabSheet* page : FPages)
        page->SetBoundsRect(r);
}

bool TPageControl::focusIsInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !HandleAllocated())
        return false;
    const QWidget* own = const_cast<TPageControl*>(this)->Widget();
    return focus == own || own->isAncestorOf(focus);
}

void TPageControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        if (Message.WParam == VK_TAB && shift.Contains(ssCtrl) && Visible() && Enabled()) {
            // A page control inside ours, holding the focus, switches its own pages.
            TCustomTabControl::Dispatch(Message);
            if (Message.Result != 0)
                return;
            // Ours when the focus is in it, or in none of the window's page controls.
            bool mine = focusIsInside();
            // Walks from the focused widget up through its parents. A marked widget on the way is
            // a page control with a better claim to the key, so this one leaves it alone. With the
            // focus in a field outside such controls, this one takes it.
            if (!mine) {
                mine = true;
                for (const QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
                    if (w->property(pageControlMark).toBool())
                        mine = false;
            }
            if (mine) {
                // Ctrl+Tab goes forward and Ctrl+Shift+Tab goes back. The key counts as handled
                // even if the page stays the same.
                SelectNextPage(!shift.Contains(ssShift));
                Message.Result = 1;
            }
            return;
        }
        TCustomTabControl::Dispatch(Message);
        return;
    }
    default:
        TCustomTabControl::Dispatch(Message);
    }
}

String TPageControl::TabCaption(int Index) const
{
    const auto tabs = visibleTabs();
    return Index >= 0 && Index < int(tabs.size()) ? tabs[size_t(Index)]->Caption() : String();
}

// Index counts the shown tabs, so it is turned into a page through visibleTabs and not through
// FPages. An index out of range, the page already active and a refused change each give false.
bool TPageControl::SelectTab(int Index)
{
    const auto tabs = visibleTabs();
    return Index >= 0 && Index < int(tabs.size()) && ChangeActivePage(tabs[size_t(Index)]);
}
