// Tab skinners: tab and page controls, button-style page controls, tab
// sets, other libraries' page controls and the pages themselves, painted
// from the skin's Tabs object.
#include <algorithm>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/StringList.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknImgUtil.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"

namespace {

// Accepts a null bitmap as well as an empty one, so callers can pass a skin image straight from
// its holder without checking it first.
bool hasImage(const TBitmap* Bitmap)
{
    return Bitmap != nullptr && !Bitmap->Empty();
}

// The page area of a tab control in client coordinates.
TRect pageArea(TControl* Control)
{
    // TCM_ADJUSTRECT with wParam 0 turns the control's whole rectangle into the area left for the
    // pages. The tab side is therefore excluded whichever edge the tabs sit on.
    TRect d{0, 0, Control->Width(), Control->Height()};
    Control->Perform(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&d));
    return d;
}

// Ok turns false when the control has no rectangle for Index; the returned rectangle must not be
// used then, and the callers skip that tab.
TRect itemRect(TControl* Control, int Index, bool& Ok)
{
    TRect r;
    Ok = Control->Perform(TCM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r)) != 0;
    return r;
}

// The tab strip from its item rectangles: everything above the page area
// (grown by 4, moved 1 toward the strip) for tabs on top.
TRect topStrip(TControl* Control, const TRect& R, TRect& Page)
{
    // For a 200 by 100 control whose page area is {4,24,196,96}, growing gives {0,20,200,100} and
    // the shift makes the top 21. With R at the origin the strip is then {0,0,200,21}. Page hands
    // the adjusted area back to the caller.
    Page = pageArea(Control);
    InflateRect(Page, 4, 4);
    Page.Top += 1;
    return TRect{R.Left, R.Top, R.Right, Page.Top};
}

// Skins the arrows Arrows with a skinner they own; Slot hears of its end.
// Arrows the form's table skinned already keep that skinner.
void skinArrows(TSkinControl* Skinner, TUpDown* Arrows, TSkinUpDown*& Slot, bool Horizontal)
{
    // A filled Slot ends the work at once. This matters because the paint methods come through
    // here on each paint, and the arrows must not get a second skinner.
    if (Slot != nullptr)
        return;
    // An answer of 1 means the arrows already have a skinner. Making another would hook the same
    // window twice, so the existing one is looked up in the form's table instead.
    if (Arrows->Perform(SKIN_QUERY_SKINNED) == 1) {
        TSknForm* form = Skinner->FormSkinner;
        // Slot stays null when there is no form skinner or the entry found is not a TSkinUpDown.
        // Nothing is remembered in that case, so the next call tries again.
        Slot = dynamic_cast<TSkinUpDown*>(form != nullptr ? form->FindControlSkinner(Arrows) : nullptr);
    } else {
        Slot = std::make_unique<TSkinUpDown>(Arrows).release();  // the arrows own it
        Slot->HookControl(Skinner->FormSkinner, Skinner->SkinData, false, Skinner->Canvas);
    }
    if (Slot == nullptr)
        return;
    // The flag is only ever switched on here: a skinner that is already horizontal stays so even
    // when the caller passes false.
    Slot->Horizontal = Slot->Horizontal || Horizontal;
    // Slot is a plain pointer to an object owned by the arrows. This request brings the opRemove
    // notification in which the skinner clears it; without that the pointer would dangle once the
    // arrows are destroyed.
    Slot->FreeNotification(Skinner);
}

// The first up-down child of the skinner's control skinned once; true
// while that child shows.
bool skinUpDownChild(TSkinControl* Skinner, TSkinUpDown*& Slot)
{
    // Only a windowed control has children to search; for anything else the answer is false and
    // Slot is left alone.
    auto* win = dynamic_cast<TWinControl*>(Skinner->Control);
    if (win == nullptr)
        return false;
    for (int i = 0; i < win->ControlCount(); ++i)
        if (auto* arrows = dynamic_cast<TUpDown*>(win->Controls(i))) {
            skinArrows(Skinner, arrows, Slot, false);
            // The result speaks of the arrows, not of their skinner, so it can be true while Slot
            // is still null. Callers that need the skinner must test both.
            return arrows->Visible();
        }
    return false;
}

}  // namespace

// ---- TSkinTab --------------------------------------------------------------------

TSkinTab::TSkinTab(TComponent* AOwner) : TSkinControl(AOwner) {}

TSkinTab::~TSkinTab() = default;

// Hooks once: a second call returns before the base class sees it. The base call has to come first
// because it supplies Control and SkinData, which the image preparation reads.
void TSkinTab::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    if (Hooked)
        return;
    TSkinControl::HookControl(AFormSkinner, ASkinData, ASetColor, ACanvas);
    if (Control == nullptr)
        return;
    WindowEnabled = Control->Enabled();
    // Close boxes need a TPageControl with Tag 7777 and tabs on top. An empty string, as for a
    // control without a TabPosition property, counts as top.
    const String position = GetEnumPropByName(Control, String::fromLatin1("TabPosition"));
    ShowClose = Control->Tag() == 7777 && dynamic_cast<TPageControl*>(Control) != nullptr &&
                (position.isEmpty() || position == QLatin1String("tpTop"));
    PrepareImages();
    FindUpDown();
}

bool TSkinTab::FindUpDown()
{
    return skinUpDownChild(this, UpDown);
}

// Drops the pointer when the arrows' skinner is destroyed, so that a later FindUpDown can fill it
// again.
void TSkinTab::Notification(TComponent* AComponent, TOperation Operation)
{
    TSkinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == UpDown)
        UpDown = nullptr;
}

// Rebuilds the private tab and pane images for the current skin and tab side. Position becomes 0
// for top, 1 for bottom, 2 for left and 3 for right, and PaintControl relies on the images having
// been turned to match.
void TSkinTab::PrepareImages()
{
    const String position = GetEnumPropByName(Control, String::fromLatin1("TabPosition")).toLower();
    Position = position == QLatin1String("tpbottom") ? 1
               : position == QLatin1String("tpleft") ? 2
               : position == QLatin1String("tpright") ? 3
                                                       : 0;
    // Both images go before the skin is examined. If the new skin has no Tabs object, nothing of
    // the previous skin is left to paint with.
    TabImage.reset();
    PaneImage.reset();
    const TDataSkinBorder* tabs = SkinData != nullptr ? SkinData->Tabs.get() : nullptr;
    if (tabs == nullptr)
        return;
    // Copies are needed because the flips and rotations below work in place; done on the skin's
    // own bitmaps they would change them for every other user and add up with each call.
    auto copyOf = [](const TBitmap* source) {
        auto copy = std::make_unique<TBitmap>();
        CopyBitmap(source, copy.get());
        copy->SetPixelFormat(pf24bit);
        return copy;
    };
    if (hasImage(tabs->Bitmap.get()))
        TabImage = copyOf(tabs->Bitmap.get());
    // Style 0 takes the pane from the second bitmap of Tabs, style 1 from the separate TabPane
    // object. With another style, or when the bitmap is missing, PaneImage stays null and no pane
    // is painted.
    if (tabs->Style == 0 && hasImage(tabs->Bitmap2.get()))
        PaneImage = copyOf(tabs->Bitmap2.get());
    else if (tabs->Style == 1 && SkinData->TabPane != nullptr && hasImage(SkinData->TabPane->Bitmap.get()))
        PaneImage = copyOf(SkinData->TabPane->Bitmap.get());
    // At the bottom both images are flipped. At the sides only the pane is rotated, because
    // PaintControl draws side tabs upright and then rotates the finished strip.
    if (Position == 1) {
        if (TabImage)
            FlipBitmap(TabImage.get());
        if (PaneImage)
            FlipBitmap(PaneImage.get());
    } else if (Position == 2 && PaneImage) {
        RotateBitmapLeft(PaneImage.get());
    } else if (Position == 3 && PaneImage) {
        RotateBitmapRight(PaneImage.get());
    }
}

// The base class runs first, then the images are rebuilt, since they are copies and do not follow
// the skin by themselves.
void TSkinTab::SkinChanged()
{
    TSkinControl::SkinChanged();
    PrepareImages();
}

// Returning false keeps the message from the control. paintFilter is asked only about messages the
// base class lets through, and what it handles is finished here.
bool TSkinTab::BeforeMessage(TMessage& Message)
{
    if (!TSkinControl::BeforeMessage(Message) || paintFilter(Message, false))
        return false;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        // A press on a close box is swallowed, so the control does not also select the tab beneath
        // it.
        if (ShowClose && CloseButtonAt(Message)) {
            Message.Result = 0;
            return false;
        }
        return true;
    default:
        return true;
    }
}

// Returns true when the point lies in a close box, even if the page then stays open. The form is
// asked first through SKIN_CLOSE_TAB, with the tab index in lParam. A nonzero answer leaves the
// page alone; zero, or no form at all, closes it here.
bool TSkinTab::CloseButtonAt(const TMessage& Message)
{
    const TPoint p = PointFromLParam(Message.LParam);
    auto* pages = dynamic_cast<TPageControl*>(Control);
    TCustomForm* form = FormSkinner != nullptr ? FormSkinner->Form() : nullptr;
    bool hit = false;
    // Going from the last box to the first lets the erase below happen inside the loop: only
    // entries that were already visited move down.
    for (size_t i = CloseRects.size(); i-- > 0;) {
        if (!PtInRect(CloseRects[i], p))
            continue;
        hit = true;
        const LRESULT answer =
            form != nullptr ? form->Perform(SKIN_CLOSE_TAB, reinterpret_cast<WPARAM>(Handle), LPARAM(i)) : 0;
        if (answer == 0 && pages != nullptr && int(i) < pages->PageCount()) {
            TTabSheet* sheet = nullptr;
            // A tab index counts visible pages only, while Pages counts hidden ones too. With
            // pages A, B hidden and C, tab 1 is C: A takes number 0, B is passed over without
            // raising the counter, and C at k = 2 matches.
            for (int k = 0, visible = 0; k < pages->PageCount(); ++k)
                if (pages->Pages(k)->TabVisible() && visible++ == int(i))
                    sheet = pages->Pages(k);
            // The box is removed before the page, which is destroyed at the end of this block. The
            // boxes of later tabs keep their old places until the next paint measures them again.
            CloseRects.erase(CloseRects.begin() + std::ptrdiff_t(i));
            const std::unique_ptr<TTabSheet> doomed(sheet);  // the page is closed
        }
    }
    return hit;
}

// Paints in two stages: the tab strip is composed in WorkBitmap and copied to DC, then the pane is
// drawn directly on DC. Each stage needs its own image, so a skin may supply one without the
// other.
void TSkinTab::PaintControl(HDC DC, const TRect& R)
{
    if (Control == nullptr || SkinData == nullptr || SkinData->Tabs == nullptr)
        return;
    const TDataSkinBorder* tabs = SkinData->Tabs.get();
    // The page area: grown by 4, moved 1 toward the strip.
    TRect d = pageArea(Control);
    InflateRect(d, 4, 4);
    switch (Position) {
    case 1: d.Bottom -= 1; break;
    case 2: d.Left += 1; break;
    case 3: d.Right -= 1; break;
    default: d.Top += 1; break;
    }
    const int count = int(Control->Perform(TCM_GETITEMCOUNT));
    const int focused = int(Control->Perform(TCM_GETCURFOCUS));
    // Starts each paint with one empty box per tab. An empty rectangle contains no point, so a tab
    // that is skipped, or a strip that is not drawn, cannot be closed by a click.
    CloseRects.assign(size_t(std::max(0, count)), TRect{0, 0, 0, 0});
    auto* images = GetObjectPropByName<TImageList>(Control, String::fromLatin1("Images"));

    if (TabImage && !TabImage->Empty()) {
        TRect s;
        switch (Position) {
        case 1: s = TRect{R.Left, d.Bottom, R.Right, R.Bottom}; break;
        case 2: s = TRect{R.Left, R.Top, d.Left, R.Bottom}; break;
        case 3: s = TRect{d.Right, R.Top, R.Right, R.Bottom}; break;
        default: s = TRect{R.Left, R.Top, R.Right, d.Top}; break;
        }
        const bool sideways = Position >= 2;
        // Side strips are composed lying down, so width and height change places. A left strip 24
        // wide and 200 high gets a 200 by 24 bitmap, and the rotation after the loop stands it up.
        const int w = sideways ? s.Height() : s.Width(), h = sideways ? s.Width() : s.Height();
        if (w > 0 && h > 0) {
            // The bitmap is kept between paints and only resized. Composing the strip there means
            // the screen gets it in one copy, without flicker.
            if (!WorkBitmap)
                WorkBitmap = std::make_unique<TBitmap>();
            WorkBitmap->SetPixelFormat(pf24bit);
            WorkBitmap->SetSize(w, h);
            TCanvas* work = WorkBitmap->Canvas();
            FillParentColor(work->Handle(), TRect{0, 0, w, h});
            work->Font()->Assign(Control->Font());
            for (int i = 0; i < count; ++i) {
                bool ok = false;
                const TRect item = itemRect(Control, i, ok);
                if (!ok)
                    continue;
                TRect t = item;
                switch (Position) {
                case 1: OffsetRect(t, 0, -(d.Bottom + 1)); break;
                // Maps an item so that the later left rotation brings it back to its place. With w
                // = 200, item {2,10,24,70} becomes {130,2,190,24}; its right end, 10 short of the
                // bitmap's edge, lands 10 below the top.
                case 2: t = TRect{w - item.Bottom, item.Left, w - item.Top, item.Right}; break;
                // The counterpart for the right rotation, measured from the control's right edge
                // and moved 1 up the strip. With R.Right = 200, item {180,10,198,70} becomes
                // {9,2,69,20}.
                case 3: t = TRect{item.Top - 1, R.Right - item.Right, item.Bottom - 1, R.Right - item.Left}; break;
                default: OffsetRect(t, 0, 1); break;
                }
                // Frame 2 of the tab image is the tab with the focus, frame 1 any other. The
                // caption colour below follows the same choice.
                const int frame = i == focused ? 2 : 1;
                DrawSkinImage(work->Handle(), t, TabImage.get(), tabs->Margins(), false, tabs->Tile != 0,
                              tabs->Trans == 1, tabs->Frame, frame);
                if (ShowClose) {
                    // The box is 6 by 6 pixels in the tab's upper right corner: a tab at
                    // {10,3,70,23} gets {62,5,68,11}.
                    const TRect close{t.Right - 8, t.Top + 2, t.Right - 2, t.Top + 8};
                    work->Brush()->SetStyle(bsClear);
                    work->Rectangle(close);
                    work->MoveTo(close.Left, close.Top);
                    work->LineTo(close.Right, close.Bottom);
                    // LineTo leaves out its end point, so both strokes aim one pixel past the box.
                    // For {62,5,68,11} this one runs from (67,5) and last paints (62,10).
                    work->MoveTo(close.Right - 1, close.Top);
                    work->LineTo(close.Left - 1, close.Bottom);
                    // Kept in strip coordinates, which equal client coordinates while the strip
                    // starts at the origin. Close boxes exist only for tabs on top, so no rotation
                    // has to be undone when a click is tested.
                    CloseRects[size_t(i)] = close;
                }
                work->Font()->SetColor(frame == 1 ? tabs->NormalColour2 : tabs->MouseOverColour2);
                TCITEM item2;
                Control->Perform(TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item2));
                // At most 80 characters of the caption are drawn.
                DrawImageAndCaption(this, work, t, 1, item2.Text.left(80), item2.iImage, images);
            }
            if (Position == 2)
                RotateBitmapLeft(WorkBitmap.get());
            else if (Position == 3)
                RotateBitmapRight(WorkBitmap.get());
            // The strip stops short of the arrows of a scrolled row.
            const int saved = SaveDC(DC);
            // The arrows are searched for again on each paint because they can appear after
            // hooking, once the tabs no longer fit. The exclusion lies between SaveDC and
            // RestoreDC, so it does not cut into the pane painted afterwards.
            if (FindUpDown() && UpDown != nullptr && UpDown->Control != nullptr) {
                const TControl* arrows = UpDown->Control;
                ExcludeClipRect(DC, arrows->Left(), arrows->Top(), arrows->Left() + arrows->Width(),
                                arrows->Top() + arrows->Height());
            }
            BitBlt(DC, s.Left, s.Top, s.Width(), s.Height(), WorkBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
            RestoreDC(DC, saved);
        }
    }
    if (PaneImage && !PaneImage->Empty()) {
        // The margins must belong to the bitmap chosen in PrepareImages: TabPane brings its own,
        // the second bitmap of Tabs uses these fixed ones.
        const TRect margins = tabs->Style != 0 && SkinData->TabPane != nullptr ? SkinData->TabPane->Margins()
                                                                               : TRect{4, 5, 4, 4};
        try {
            DrawSkinImage(DC, d, PaneImage.get(), margins, false, false, false, 1, 1);
        } catch (...) {
            // The pane border is decoration: the pages still show.
        }
        // The children come after the pane, otherwise it would be painted over them.
        if (Mode == 2)
            PaintChildControls(Control, DC);
    }
}

// ---- TSkinTabBtn -----------------------------------------------------------------

TSkinTabBtn::TSkinTabBtn(TComponent* AOwner) : TSkinControl(AOwner) {}

bool TSkinTabBtn::BeforeMessage(TMessage& Message)
{
    return TSkinControl::BeforeMessage(Message) && !paintFilter(Message, false);
}

// Draws the tabs as skin buttons, using the Buttons object instead of Tabs. Only the strip above
// the page area is painted; without a button image the method leaves DC untouched.
void TSkinTabBtn::PaintControl(HDC DC, const TRect& R)
{
    const TDataSkinButton* buttons = SkinData != nullptr ? SkinData->Buttons.get() : nullptr;
    if (Control == nullptr || buttons == nullptr || !hasImage(buttons->Bitmap.get()))
        return;
    // Read again on each paint, so that a control enabled or disabled after hooking is drawn in
    // its present state.
    WindowEnabled = Control->Enabled();
    TRect page;
    const TRect s = topStrip(Control, R, page);
    if (s.Width() < 1 || s.Height() < 1)
        return;
    if (!WorkBitmap)
        WorkBitmap = std::make_unique<TBitmap>();
    WorkBitmap->SetPixelFormat(pf24bit);
    WorkBitmap->SetSize(s.Width(), s.Height());
    TCanvas* work = WorkBitmap->Canvas();
    FillSkinColor(work->Handle(), TRect{0, 0, s.Width(), s.Height()});
    work->Font()->Assign(Control->Font());
    work->Font()->SetColor(clBlack);
    const int count = int(Control->Perform(TCM_GETITEMCOUNT));
    const int focused = int(Control->Perform(TCM_GETCURFOCUS));
    auto* images = GetObjectPropByName<TImageList>(Control, String::fromLatin1("Images"));
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        TRect t = itemRect(Control, i, ok);
        if (!ok)
            continue;
        // Moves each button down by 1, as TSkinTab does for tabs on top; the strip from topStrip
        // is one pixel taller to match.
        OffsetRect(t, 0, 1);
        const int frame = i == focused ? 2 : 1;
        DrawSkinImage(work->Handle(), t, buttons->Bitmap.get(), buttons->Margins(), false, buttons->Tile != 0,
                      buttons->Trans == 1, 5, frame);
        if (frame == 1 && buttons->NormalColour2Given)
            work->Font()->SetColor(buttons->NormalColour2);
        else if (frame == 2 && buttons->PressedColour2Given)
            work->Font()->SetColor(buttons->PressedColour2);
        TCITEM item;
        Control->Perform(TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        DrawImageAndCaption(this, work, t, 1, item.Text.left(80), item.iImage, images);
    }
    BitBlt(DC, s.Left, s.Top, s.Width(), s.Height(), work->Handle(), 0, 0, SRCCOPY);
}

// ---- TSkinTabSheet ---------------------------------------------------------------

TSkinTabSheet::TSkinTabSheet(TComponent* AOwner) : TSkinControl(AOwner) {}

// Only in Mode 0 does the skinner paint and erase the page itself. In other modes whatever the
// base class lets through goes on to the page.
bool TSkinTabSheet::BeforeMessage(TMessage& Message)
{
    if (!TSkinControl::BeforeMessage(Message))
        return false;
    if (Mode != 0)
        return true;
    switch (Message.Msg) {
    case WM_PAINT:
        HandlePaint(Message);
        return false;
    case WM_ERASEBKGND:
        if (auto dc = reinterpret_cast<HDC>(Message.WParam); dc != nullptr && Control != nullptr)
            FillSkinColor(dc, Control->ClientRect());
        // A result of 1 tells Windows that the background is done, so it does not erase the page a
        // second time.
        Message.Result = 1;
        return false;
    default:
        return true;
    }
}

// The fill has to come first, since it would cover the child controls painted after it.
void TSkinTabSheet::PaintControl(HDC DC, const TRect& R)
{
    FillSkinColor(DC, R);
    PaintChildControls(Control, DC);
}

// ---- TSkinTab31 ------------------------------------------------------------------

TSkinTab31::TSkinTab31(TComponent* AOwner) : TSkinControl(AOwner) {}

// Withdraws the request made in HookControl, so that the arrows do not notify a skinner that no
// longer exists.
TSkinTab31::~TSkinTab31()
{
    if (Scroller != nullptr)
        Scroller->RemoveFreeNotification(this);
}

// Attaches through the owner's window handle instead of calling the base HookControl, and ignores
// the colour argument. It does nothing when already hooked, when the owner is no windowed control
// or when attaching fails.
void TSkinTab31::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool, TCanvas* ACanvas)
{
    auto* control = dynamic_cast<TWinControl*>(Owner());
    if (Hooked || control == nullptr || !attachWindow(control->Handle(), ASkinData, AFormSkinner, ACanvas))
        return;
    // Known by its window, yet a control of ours: its properties are read.
    Control = control;
    prepareImage();
    // The scroll control is made with the tab set, so it is the set's
    // first component; of ours only an up-down pair can be one.
    if (control->ComponentCount() > 0)
        if (auto* arrows = dynamic_cast<TUpDown*>(control->Components(0)); arrows != nullptr && arrows->Parent() == control) {
            // Scroller is the arrows control itself, whose visibility decides the room for tabs;
            // UpDown is its skinner. They are separate objects with separate ends, so each needs
            // its own notification.
            Scroller = arrows;
            Scroller->FreeNotification(this);
            skinArrows(this, arrows, UpDown, true);
        }
}

// Keeps a flipped copy, as TSkinTab does for tabs at the bottom. Without a tab image TabImage
// stays null and PaintControl leaves DC untouched.
void TSkinTab31::prepareImage()
{
    TabImage.reset();
    const TDataSkinBorder* tabs = SkinData != nullptr ? SkinData->Tabs.get() : nullptr;
    if (tabs == nullptr || !hasImage(tabs->Bitmap.get()))
        return;
    TabImage = std::make_unique<TBitmap>();
    CopyBitmap(tabs->Bitmap.get(), TabImage.get());
    FlipBitmap(TabImage.get());
}

// Control and skinner are tested separately because each arrives in its own notification; after
// either one the matching pointer is null and the code treats the arrows as absent.
void TSkinTab31::Notification(TComponent* AComponent, TOperation Operation)
{
    TSkinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == UpDown)
        UpDown = nullptr;
    if (AComponent == Scroller)
        Scroller = nullptr;
}

bool TSkinTab31::BeforeMessage(TMessage& Message)
{
    if (!TSkinControl::BeforeMessage(Message))
        return false;
    switch (Message.Msg) {
    case WM_PAINT:
        // Painted now and, once the tab set has drawn itself, once more.
        HandlePaint(Message);
        return true;
    case WM_ERASEBKGND:
        // Reports the background as erased without touching it; PaintControl covers the whole
        // rectangle anyway, and a separate erase would flicker.
        Message.Result = 1;
        return false;
    default:
        return true;
    }
}

void TSkinTab31::SkinChanged()
{
    TSkinControl::SkinChanged();
    prepareImage();
}

// Lays out the tabs itself from the control's published properties instead of asking for item
// rectangles. The row is composed in WorkBitmap and copied to DC in one step.
void TSkinTab31::PaintControl(HDC DC, const TRect& R)
{
    const TDataSkinBorder* tabs = SkinData != nullptr ? SkinData->Tabs.get() : nullptr;
    if (Control == nullptr || tabs == nullptr || !TabImage || TabImage->Empty() || R.Width() < 1 || R.Height() < 1)
        return;
    if (!WorkBitmap)
        WorkBitmap = std::make_unique<TBitmap>();
    WorkBitmap->SetPixelFormat(pf24bit);
    WorkBitmap->SetSize(R.Width(), R.Height());
    TCanvas* work = WorkBitmap->Canvas();
    FillSkinColor(work->Handle(), TRect{0, 0, R.Width(), R.Height()});
    // The font must be set before the loop, because TextWidth measures with it and the tab widths
    // follow from that.
    work->Font()->Assign(Control->Font());
    const auto* list = GetObjectPropByName<TStrings>(Control, String::fromLatin1("Tabs"));
    const int count = list != nullptr ? list->Count() : 0;
    const int selected = GetIntPropByName(Control, String::fromLatin1("TabIndex"));
    const int endMargin = std::max(0, GetIntPropByName(Control, String::fromLatin1("EndMargin")));
    // Tabs before FirstIndex are scrolled out of view, so drawing starts with this one at the
    // start margin. A negative value counts as 0.
    const int first = std::max(0, GetIntPropByName(Control, String::fromLatin1("FirstIndex")));
    const bool scrolling = Scroller != nullptr && Scroller->Visible();
    // Beside visible arrows a tab needs their room as well.
    const int room = scrolling ? 21 : 9;
    int x = std::max(0, GetIntPropByName(Control, String::fromLatin1("StartMargin")));
    for (int i = first; i < count; ++i) {
        const String text = list->Strings(i);
        const int w = work->TextWidth(text);
        // With a width of 200, an end margin of 5, x = 150 and a text 30 wide, the limit is 195.
        // The tab needs 189 and is drawn; beside visible arrows it needs 201 and is skipped.
        if (R.Width() - endMargin < x + w + room)
            continue;
        const TRect t{x, 0, x + w + 9, R.Height()};
        const int frame = i == selected ? 2 : 1;
        DrawSkinImage(work->Handle(), t, TabImage.get(), tabs->Margins(), false, tabs->Tile != 0, tabs->Trans == 1,
                      tabs->Frame, frame);
        work->Font()->SetColor(frame == 1 ? tabs->NormalColour2 : tabs->MouseOverColour2);
        DrawSkinCaption(this, work, t, DT_CENTER, Control->Enabled(), text);
        // Moves on by the width of the tab just drawn, text plus 9, so neighbouring tabs touch
        // without overlapping.
        x += w + 9;
    }
    BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), work->Handle(), 0, 0, SRCCOPY);
}

// ---- TSkinAdvPage ----------------------------------------------------------------

TSkinAdvPage::TSkinAdvPage(TComponent* AOwner) : TSkinControl(AOwner) {}

// Hooks once, like TSkinTab. Only Kind 4 receives tab backgrounds; the arrows are left to
// PaintControl, which looks for them on each paint.
void TSkinAdvPage::HookControl(TSknForm* AFormSkinner, TSkinData* ASkinData, bool ASetColor, TCanvas* ACanvas)
{
    if (Hooked)
        return;
    TSkinControl::HookControl(AFormSkinner, ASkinData, ASetColor, ACanvas);
    if (Control == nullptr)
        return;
    if (Kind == 4)
        buildTabBackgrounds();
}

// Renders the skin's tab image into the control's own background bitmaps, so the control keeps
// drawing its tabs itself. Frame 1 goes to the first property, frame 2 to the active one, each 100
// by 21 pixels. A property the control lacks is passed over.
void TSkinAdvPage::buildTabBackgrounds()
{
    const TDataSkinBorder* tabs = SkinData != nullptr ? SkinData->Tabs.get() : nullptr;
    if (Control == nullptr || tabs == nullptr || !hasImage(tabs->Bitmap.get()))
        return;
    const char* const targets[] = {"TabBackGround", "TabBackGroundActive"};
    for (int frame = 1; frame <= 2; ++frame) {
        auto* target = GetObjectPropByName<TBitmap>(Control, String::fromLatin1(targets[frame - 1]));
        if (target == nullptr)
            continue;
        const std::unique_ptr<TBitmap> image = BuildSkinImage(TRect{0, 0, 100, 21}, tabs->Bitmap.get(),
                                                              tabs->Margins(), false, tabs->Tile != 0, tabs->Frame, frame);
        target->Assign(image.get());
    }
}

// Assigning null empties the two backgrounds. A control without these properties is unaffected,
// and nothing is touched once the owner is being destroyed.
void TSkinAdvPage::Unskin()
{
    // The control draws its own tabs again and wears its own colour; the
    // skinner stays switched on (it only looks after the arrows).
    if (Control == nullptr || ownerGoing())
        return;
    for (const char* name : {"TabBackGround", "TabBackGroundActive"})
        if (auto* target = GetObjectPropByName<TBitmap>(Control, String::fromLatin1(name)))
            target->Assign(nullptr);
    if (State != 6)
        restoreColor();
}

// The backgrounds are pictures rendered from the previous skin, so they have to be made again
// after the base class has dealt with the change.
void TSkinAdvPage::SkinChanged()
{
    TSkinControl::SkinChanged();
    if (Kind == 4)
        buildTabBackgrounds();
}

void TSkinAdvPage::Notification(TComponent* AComponent, TOperation Operation)
{
    TSkinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == UpDown)
        UpDown = nullptr;
}

// Draws nothing on the given DC. The paint call only serves as the moment to find and skin the
// arrows, which may be created after hooking; once UpDown is set, repeated calls change nothing.
void TSkinAdvPage::PaintControl(HDC, const TRect&)
{
    skinUpDownChild(this, UpDown);
}
