// The bands along a record view's edges (the filter box with its buttons)
// and the strip in which the data navigator is drawn.
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridStrs.h"

namespace {

// Adapts the painter's size methods, which write into a TPoint, so that callers can pick a width
// or a height from one expression. The point starts at zero, so the result is 0 by 0 if the
// painter leaves it alone.
TSize extentOf(void (TvlCustomLookAndFeelPainter::*ASize)(TPoint&) const, TvlLookAndFeelPainterClass APainter)
{
    TPoint p{0, 0};
    (APainter->*ASize)(p);
    return TSize{p.X, p.Y};
}

}  // namespace

// ---- part ---------------------------------------------------------------------------------------

TvlCustomGridPartViewInfo::TvlCustomGridPartViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo)
    : TvlCustomGridViewCellViewInfo(AGridViewInfo)
{
}

// Registers the part with the view info once the constructors have run. FRegistered records that
// this happened, so BeforeDestruction undoes exactly what was done here and need not ask
// IsRegisteredPart again.
void TvlCustomGridPartViewInfo::AfterConstruction()
{
    TvlCustomGridViewCellViewInfo::AfterConstruction();
    if (IsRegisteredPart()) {
        GridViewInfo()->AddPart(this);
        FRegistered = true;
    }
}

// Takes the part out of the view info's list before the inherited teardown, while GridViewInfo()
// can still be used. Clearing the flag keeps a repeated call from removing the part twice.
void TvlCustomGridPartViewInfo::BeforeDestruction()
{
    if (FRegistered)
        GridViewInfo()->RemovePart(this);
    FRegistered = false;
    TvlCustomGridViewCellViewInfo::BeforeDestruction();
}

TvlCustomGridTableView* TvlCustomGridPartViewInfo::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridViewCellViewInfo::GridView());
}

// The constructor takes a TvlCustomGridTableViewInfo, which is what makes this unchecked cast
// hold.
TvlCustomGridTableViewInfo* TvlCustomGridPartViewInfo::GridViewInfo() const
{
    return static_cast<TvlCustomGridTableViewInfo*>(TvlCustomGridViewCellViewInfo::GridViewInfo());
}

// The view's part handler is asked when the inherited handling has returned false; the || stops at
// the first one that says the background is drawn.
bool TvlCustomGridPartViewInfo::DoCustomDrawBackground(TvlCanvas* ACanvas)
{
    return TvlCustomGridViewCellViewInfo::DoCustomDrawBackground(ACanvas) ||
           GridView()->DoCustomDrawPartBackground(ACanvas, this);
}

bool TvlCustomGridPartViewInfo::HasCustomDrawBackground() { return GridView()->OnCustomDrawPartBackground().Assigned(); }

void TvlCustomGridPartViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridViewCellViewInfo::InitHitTest(AHitTest);
}

TvlGridCellPainterClass TvlCustomGridPartViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlCustomGridPartPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

// A part does not place itself: the view info works out the rectangle, and the part then lays
// itself out inside it.
void TvlCustomGridPartViewInfo::GetPartBounds(TRect& R) { GridViewInfo()->PartRect(this, R); }

// Sets Height to zero and lays the part out in an empty rectangle, so that a part hidden after
// being shown keeps no area from its last layout.
void TvlCustomGridPartViewInfo::CalculateWhenHidden()
{
    Height = 0;
    Calculate(0, 0, 0, 0);
}

void TvlCustomGridPartViewInfo::CalculateWhenVisible()
{
    // Height is stored before the rectangle is requested, so that PartRect can already count on
    // the new value for this part.
    Height = CalculateHeight();
    TRect r;
    GetPartBounds(r);
    Calculate(r.Left, r.Top, r.Width(), r.Height());
}

// Looks the part up by address in the view info's list and gives -1 if it is not there, as for a
// part that was never registered.
int TvlCustomGridPartViewInfo::PartIndex() const
{
    TvlCustomGridTableViewInfo* viewInfo = GridViewInfo();
    for (int i = 0; i < viewInfo->PartCount(); ++i)
        if (viewInfo->PartItems(i) == this)
            return i;
    return -1;
}

// Moving to the present index does nothing, so MovePart is reached on a real change.
void TvlCustomGridPartViewInfo::SetPartIndex(int Value)
{
    if (PartIndex() != Value)
        GridViewInfo()->MovePart(this, Value);
}

// The entry point for laying out a part. Both branches write Height and the bounds, so neither can
// be left over from an earlier pass in which the visibility was different.
void TvlCustomGridPartViewInfo::CalculatePart()
{
    if (GetVisible())
        CalculateWhenVisible();
    else
        CalculateWhenHidden();
}

// ---- filter buttons --------------------------------------------------------------------------------

TvlCustomGridFilterButtonViewInfo::TvlCustomGridFilterButtonViewInfo(TvlGridFilterButtonsViewInfo* AContainer)
    : TvlCustomGridViewCellViewInfo(AContainer->FilterViewInfo()->GridViewInfo()), FContainer(AContainer)
{
}

TvlGridFilterViewInfo* TvlCustomGridFilterButtonViewInfo::FilterViewInfo() const { return FContainer->FilterViewInfo(); }

TvlCanvas* TvlCustomGridFilterButtonViewInfo::GetCanvas() { return FilterViewInfo()->GetCanvas(); }

// May be null, because the filter box returns null when the view has no data controller; the users
// below test for that.
TvlDataFilterCriteria* TvlCustomGridFilterButtonViewInfo::criteria() const { return FilterViewInfo()->Criteria(); }

// The default rule for the buttons: show them while the filter holds conditions. Whether the
// filter is active plays no part, so a switched-off filter can still be switched on again or
// cleared. The customize and drop-down buttons replace this rule with their own.
bool TvlCustomGridFilterButtonViewInfo::GetVisible()
{
    TvlDataFilterCriteria* filter = criteria();
    return filter != nullptr && !filter->IsEmpty();
}

// The size comes from the look-and-feel painter, which also draws the button, so the layout
// follows a change of look.
int TvlGridFilterCloseButtonViewInfo::CalculateWidth()
{
    return extentOf(&TvlCustomLookAndFeelPainter::FilterPanelCloseButtonSize, LookAndFeelPainter()).cx;
}

int TvlGridFilterCloseButtonViewInfo::CalculateHeight()
{
    return extentOf(&TvlCustomLookAndFeelPainter::FilterPanelCloseButtonSize, LookAndFeelPainter()).cy;
}

TvlGridHitTestClass TvlGridFilterCloseButtonViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridFilterCloseButtonHitTest>(); }

TvlGridCellPainterClass TvlGridFilterCloseButtonViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlGridFilterCloseButtonPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

// Removes the conditions themselves, unlike the activate button, which leaves them in place. The
// button's own visibility rule then fails, as the filter is empty.
void TvlGridFilterCloseButtonViewInfo::Click()
{
    TvlCustomGridFilterButtonViewInfo::Click();
    if (TvlDataFilterCriteria* filter = criteria())
        filter->Clear();
}

int TvlGridFilterActivateButtonViewInfo::CalculateWidth()
{
    return extentOf(&TvlCustomLookAndFeelPainter::FilterCheckSize, LookAndFeelPainter()).cx;
}

int TvlGridFilterActivateButtonViewInfo::CalculateHeight()
{
    return extentOf(&TvlCustomLookAndFeelPainter::FilterCheckSize, LookAndFeelPainter()).cy;
}

TvlGridHitTestClass TvlGridFilterActivateButtonViewInfo::GetHitTestClass()
{
    return vlGridHitTestClass<TvlGridFilterActivateButtonHitTest>();
}

TvlGridCellPainterClass TvlGridFilterActivateButtonViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlGridFilterActivateButtonPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

// Flips the active flag and keeps the conditions, so the button stays visible and a second click
// restores the filtering.
void TvlGridFilterActivateButtonViewInfo::Click()
{
    TvlCustomGridFilterButtonViewInfo::Click();
    if (TvlDataFilterCriteria* filter = criteria())
        filter->SetActive(!filter->Active());
}

// Depends on the filter box's option alone, so the button is there with an empty filter too and a
// first condition can be built from it.
bool TvlGridFilterCustomizeButtonViewInfo::GetVisible()
{
    return static_cast<TvlCustomGridTableView*>(GridView())->FilterBox()->CustomizeDialog();
}

void TvlGridFilterCustomizeButtonViewInfo::GetText(String& S) { S = LoadResString(svlGridFilterCustomizeButtonCaption); }

TvlBorders TvlGridFilterCustomizeButtonViewInfo::GetBorders()
{
    return TvlBorders{bLeft, bTop, bRight, bBottom};
}

// The same width serves for every side. It is taken for the normal state whatever state the button
// is in, so the button does not change its size while hot or pressed.
int TvlGridFilterCustomizeButtonViewInfo::GetBorderWidth(TvlBorder ASide)
{
    (void)ASide;
    return LookAndFeelPainter()->ButtonBorderWidth(vlbsNormal);
}

// Takes the font from the filter box, so the caption matches the text beside it, and leaves the
// other parameters as they came in. The button's painter reads this font from Params.
void TvlGridFilterCustomizeButtonViewInfo::GetViewParams(TvlViewParams& AParams)
{
    TvlViewParams boxParams;
    FilterViewInfo()->GetViewParams(boxParams);
    AParams.Font = boxParams.Font;
}

// Adds up borders, text and the content offset on both sides. With borders of 1, a text width of
// 60 and an offset of 2 the result is 1 + 1 + 60 + 4 = 66.
int TvlGridFilterCustomizeButtonViewInfo::CalculateWidth()
{
    return GetBorderWidth(bLeft) + GetBorderWidth(bRight) + TextWidthWithOffset() + 2 * LookAndFeelPainter()->ButtonContentOffset();
}

int TvlGridFilterCustomizeButtonViewInfo::CalculateHeight()
{
    return GetBorderWidth(bTop) + GetBorderWidth(bBottom) + TextHeightWithOffset() + 2 * LookAndFeelPainter()->ButtonContentOffset();
}

TvlGridHitTestClass TvlGridFilterCustomizeButtonViewInfo::GetHitTestClass()
{
    return vlGridHitTestClass<TvlGridFilterCustomizeButtonHitTest>();
}

TvlGridCellPainterClass TvlGridFilterCustomizeButtonViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlGridFilterCustomizeButtonPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

// The filter builder for the whole view; the view's events may take over.
void TvlGridFilterCustomizeButtonViewInfo::Click()
{
    TvlCustomGridFilterButtonViewInfo::Click();
    static_cast<TvlCustomGridTableView*>(GridView())->Filtering()->RunCustomizeDialog(nullptr);
}

// Follows the list of recent filters and not the current filter: an empty filter does not hide the
// button as long as there are recent ones to offer.
bool TvlGridFilterDropDownButtonViewInfo::GetVisible() { return FilterViewInfo()->IsMRUItemsListAvailable(); }

// The counterpart of TvlGridFilterViewInfo::StateChanged, which presses this button along with the
// box. State() is read before the change, so gcmsPressed here means that the press is ending. The
// box's return to gcmsNormal does not come back to the button, since StateChanged passes on
// gcmsPressed alone.
void TvlGridFilterDropDownButtonViewInfo::BeforeStateChange()
{
    TvlCustomGridFilterButtonViewInfo::BeforeStateChange();
    // The list closes: the box stops being pressed too.
    if (State() == gcmsPressed)
        FilterViewInfo()->SetState(gcmsNormal);
}

int TvlGridFilterDropDownButtonViewInfo::CalculateWidth()
{
    return extentOf(&TvlCustomLookAndFeelPainter::FilterPanelCloseButtonSize, LookAndFeelPainter()).cx;
}

int TvlGridFilterDropDownButtonViewInfo::CalculateHeight()
{
    return extentOf(&TvlCustomLookAndFeelPainter::FilterPanelCloseButtonSize, LookAndFeelPainter()).cy;
}

// Pulls the button towards the text, to 9 pixels after its end, but never to the right of the
// place it was given. If the container offers 400 and the text ends at 191, the button goes to
// 200; if the text ends at 395, 404 is too far and it stays at 400.
void TvlGridFilterDropDownButtonViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TRect text;
    FilterViewInfo()->GetTextBounds(text);
    ALeft = std::min(ALeft, text.Right + 9);
    TvlCustomGridFilterButtonViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

TvlGridHitTestClass TvlGridFilterDropDownButtonViewInfo::GetHitTestClass()
{
    return vlGridHitTestClass<TvlGridFilterDropDownButtonHitTest>();
}

TvlGridCellPainterClass TvlGridFilterDropDownButtonViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlGridFilterDropDownButtonPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

TvlGridFilterButtonsViewInfo::TvlGridFilterButtonsViewInfo(TvlGridFilterViewInfo* AFilterViewInfo)
    : FFilterViewInfo(AFilterViewInfo)
{
    // The buttons' constructor asks this container for its FilterViewInfo, so that member has to
    // be set before the items are made.
    CreateItems();
}

TvlGridFilterButtonsViewInfo::~TvlGridFilterButtonsViewInfo() { DestroyItems(); }

// The order of creation is the order of layout: on either side, the button created first lies
// nearest to the edge. Hit testing and painting go through the list in the same order.
void TvlGridFilterButtonsViewInfo::CreateItems()
{
    FItems.push_back(vlGridCreateCell<TvlGridFilterCloseButtonViewInfo>(this));
    FItems.push_back(vlGridCreateCell<TvlGridFilterActivateButtonViewInfo>(this));
    FItems.push_back(vlGridCreateCell<TvlGridFilterCustomizeButtonViewInfo>(this));
    auto dropDown = vlGridCreateCell<TvlGridFilterDropDownButtonViewInfo>(this);
    // FItems takes ownership in the next line; this plain pointer remains for reaching the
    // drop-down button without searching the list.
    FDropDownButtonViewInfo = dropDown.get();
    FItems.push_back(TvlGridFilterButtonViewInfoPtr(dropDown.release()));
}

void TvlGridFilterButtonsViewInfo::DestroyItems()
{
    // Cleared before the items go, so that the pointer is never left aimed at a destroyed button.
    FDropDownButtonViewInfo = nullptr;
    FItems.clear();
}

// Places the visible buttons from both ends inwards, with 4 pixels at the edge and 4 between
// neighbours. In an area from 0 to 300, a left button 16 wide takes 4 to 20 and the next starts at
// 24; a right button of that width takes 280 to 296 and the next ends at 276. Hidden buttons use
// no space.
void TvlGridFilterButtonsViewInfo::Calculate(const TRect& R)
{
    int left = R.Left + 4;
    int right = R.Right - 4;
    for (const auto& button : FItems) {
        if (!button->GetVisible())
            continue;
        const int width = button->CalculateWidth();
        const int x = button->AlignsRight() ? right - width : left;
        // Halves away from zero, as the system's rounding division does.
        const int y = MulDiv(R.Top + R.Bottom - button->CalculateHeight(), 1, 2);
        // The y above centres the button: in an area from 10 to 35, a height of 16 leaves 29, and
        // half of that is rounded up from 14.5 to 15.
        button->Calculate(x, y, -1, -1);
        // The next free place is taken from the button's resulting Bounds and not from x, because
        // the drop-down button may have moved itself to the left.
        if (button->AlignsRight())
            right = button->Bounds.Left - 4;
        else
            left = button->Bounds.Right + 4;
    }
}

// The first button that reports a hit wins. Null means that no button was hit, and the filter box
// then tests itself.
std::unique_ptr<TvlCustomGridHitTest> TvlGridFilterButtonsViewInfo::GetHitTest(const TPoint& P)
{
    for (const auto& button : FItems)
        if (std::unique_ptr<TvlCustomGridHitTest> result = button->GetHitTest(P))
            return result;
    return nullptr;
}

// The tallest visible button plus 4 pixels above and 4 below, so 20 gives 28. Without a visible
// button the margins are dropped as well, and the height of the box is left to its text.
int TvlGridFilterButtonsViewInfo::Height()
{
    int result = 0;
    bool any = false;
    for (const auto& button : FItems)
        if (button->GetVisible()) {
            any = true;
            result = std::max(result, button->CalculateHeight());
        }
    return any ? result + 8 : 0;
}

// Must count the same gaps as Calculate, or text and buttons would overlap. Left buttons of 16 and
// 60 give 20 + 64 + 4 = 88, which is where Calculate would start the next one. A side without
// visible buttons takes nothing, not even the edge margin.
int TvlGridFilterButtonsViewInfo::sideWidth(bool ARight)
{
    int result = 0;
    bool any = false;
    for (const auto& button : FItems)
        if (button->AlignsRight() == ARight && button->GetVisible()) {
            any = true;
            result += button->CalculateWidth() + 4;
        }
    return any ? result + 4 : 0;
}

int TvlGridFilterButtonsViewInfo::LeftSideWidth() { return sideWidth(false); }

int TvlGridFilterButtonsViewInfo::RightSideWidth() { return sideWidth(true); }

// ---- filter box ----------------------------------------------------------------------------------

TvlGridFilterViewInfo::TvlGridFilterViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo) : TvlCustomGridPartViewInfo(AGridViewInfo) {}

TvlGridFilterViewInfo::~TvlGridFilterViewInfo() = default;

void TvlGridFilterViewInfo::AfterConstruction()
{
    TvlCustomGridPartViewInfo::AfterConstruction();
    // The part is already registered when the buttons are made. Until this line has run
    // FButtonsViewInfo is null, a case that CalculateHeight and GetTextAreaBounds allow for.
    FButtonsViewInfo = GetButtonsViewInfoClass()(this);
}

TvlGridFilterButtonsViewInfoClass TvlGridFilterViewInfo::GetButtonsViewInfoClass() const
{
    return &vlGridCreate<TvlGridFilterButtonsViewInfo, TvlGridFilterButtonsViewInfo, TvlGridFilterViewInfo*>;
}

// Null when the view has no data controller. Callers treat that like an empty filter.
TvlDataFilterCriteria* TvlGridFilterViewInfo::Criteria() const
{
    TvlCustomDataController* controller = GridView()->DataController();
    return controller != nullptr ? controller->Filter() : nullptr;
}

TvlCustomGridTableFiltering* TvlGridFilterViewInfo::Filtering() const { return GridView()->Filtering(); }

bool TvlGridFilterViewInfo::IsMRUItemsListAvailable() const { return Filtering()->IsMRUItemsListAvailable(); }

// The larger of the text with 6 extra pixels and the buttons with their own margins. A text height
// of 17 gives 23 and a 16-pixel button gives 24, so the box becomes 24 high.
int TvlGridFilterViewInfo::CalculateHeight()
{
    return std::max(TextHeightWithOffset() + 6, FButtonsViewInfo != nullptr ? FButtonsViewInfo->Height() : 0);
}

int TvlGridFilterViewInfo::CalculateWidth() { return GridViewInfo()->ClientWidth(); }

const TBitmap* TvlGridFilterViewInfo::GetBackgroundBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(2) : nullptr;
    // An empty bitmap is turned into null, so the painter has a single case for having no picture.
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

TvlGridHitTestClass TvlGridFilterViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridFilterHitTest>(); }

// The box reacts to the mouse while there are recent filters to drop down, as a press on its text
// is handed on to the drop-down button.
bool TvlGridFilterViewInfo::UsesMouseStates() { return IsMRUItemsListAvailable(); }

TvlGridCellPainterClass TvlGridFilterViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlGridFilterPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

void TvlGridFilterViewInfo::GetText(String& S)
{
    TvlDataFilterCriteria* filter = Criteria();
    S = filter != nullptr ? filter->GetFilterText() : String();
    // The box can be set to show at all times, so with no conditions or no controller it displays
    // a fixed caption in place of a blank strip.
    if (S.isEmpty())
        S = LoadResString(svlGridFilterIsEmpty);
}

// Cuts the room for the buttons off both ends and then 3 pixels more on each side. From 0 to 300,
// with 88 taken on the left and 24 on the right, the text gets 91 to 273. Hiding or showing a
// button therefore moves the text.
void TvlGridFilterViewInfo::GetTextAreaBounds(TRect& R)
{
    TvlCustomGridPartViewInfo::GetTextAreaBounds(R);
    if (FButtonsViewInfo != nullptr) {
        R.Left += FButtonsViewInfo->LeftSideWidth();
        R.Right -= FButtonsViewInfo->RightSideWidth();
    }
    InflateRect(R, -3, 0);
}

void TvlGridFilterViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->ResolveViewParams(TvlCustomGridTableViewStyles::vsFilterBox, nullptr, nullptr, AParams);
}

// With fvNonEmpty the conditions count and not their being active, so switching the filter off
// does not make the box vanish. Values other than the two handled here hide it.
bool TvlGridFilterViewInfo::GetVisible()
{
    switch (GridView()->FilterBox()->Visible()) {
    case fvAlways:
        return true;
    case fvNonEmpty: {
        TvlDataFilterCriteria* filter = Criteria();
        return filter != nullptr && !filter->IsEmpty();
    }
    default:
        return false;
    }
}

// Narrows the hit area from the whole band to the text, so the empty part of the band does not
// turn hot. The buttons are not affected, since GetHitTest asks them first.
bool TvlGridFilterViewInfo::HasHitTestPoint(const TPoint& P)
{
    if (!TvlCustomGridPartViewInfo::HasHitTestPoint(P))
        return false;
    TRect text;
    GetTextBounds(text);
    return PtInRect(text, P);
}

void TvlGridFilterViewInfo::StateChanged(TvlGridCellMouseState APrevState)
{
    TvlCustomGridPartViewInfo::StateChanged(APrevState);
    // Only the text changes its look.
    if (!IsDestroying()) {
        TRect text;
        GetTextBounds(text);
        GridView()->InvalidateRect(text);
    }
    // A press on the text acts as a press on the drop-down button, which is the owner of the
    // recent filters' list. When the button's press ends, its BeforeStateChange brings the box
    // back to normal.
    if (State() == gcmsPressed && FButtonsViewInfo != nullptr && FButtonsViewInfo->DropDownButtonViewInfo() != nullptr)
        FButtonsViewInfo->DropDownButtonViewInfo()->SetState(gcmsPressed);
}

void TvlGridFilterViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The box comes first: the drop-down button reads the box's text bounds while it is being
    // placed, so these must already be up to date.
    TvlCustomGridPartViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    TRect r;
    GetButtonsAreaBounds(r);
    FButtonsViewInfo->Calculate(r);
}

// The buttons lie inside the box's band, so they are asked before the box.
std::unique_ptr<TvlCustomGridHitTest> TvlGridFilterViewInfo::GetHitTest(const TPoint& P)
{
    if (std::unique_ptr<TvlCustomGridHitTest> result = FButtonsViewInfo->GetHitTest(P))
        return result;
    return TvlCustomGridPartViewInfo::GetHitTest(P);
}

TvlGridPartAlignment TvlGridFilterViewInfo::PartAlignment()
{
    return GridView()->FilterBox()->Position() == fpTop ? gpaTop : gpaBottom;
}

// ---- painters ----------------------------------------------------------------------------------------

TvlCustomGridFilterButtonViewInfo* TvlCustomGridFilterButtonPainter::ViewInfo() const
{
    return static_cast<TvlCustomGridFilterButtonViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridFilterCloseButtonPainter::Paint()
{
    TvlCustomGridFilterButtonViewInfo* viewInfo = ViewInfo();
    viewInfo->LookAndFeelPainter()->DrawFilterPanelCloseButton(Canvas(), viewInfo->Bounds, viewInfo->ButtonState());
}

void TvlGridFilterActivateButtonPainter::Paint()
{
    TvlCustomGridFilterButtonViewInfo* viewInfo = ViewInfo();
    TvlDataFilterCriteria* filter = viewInfo->FilterViewInfo()->Criteria();
    // Without criteria the check is drawn as unchecked.
    viewInfo->LookAndFeelPainter()->DrawFilterCheck(Canvas(), viewInfo->Bounds, viewInfo->ButtonState(),
                                                    filter != nullptr && filter->Active());
}

void TvlGridFilterDropDownButtonPainter::Paint()
{
    TvlCustomGridFilterButtonViewInfo* viewInfo = ViewInfo();
    viewInfo->LookAndFeelPainter()->DrawFilterButton(Canvas(), viewInfo->Bounds, viewInfo->ButtonState(), false);
}

void TvlGridFilterCustomizeButtonPainter::Paint()
{
    TvlCustomGridFilterButtonViewInfo* viewInfo = ViewInfo();
    // Without a font in Params the canvas keeps the one it has.
    if (viewInfo->Params.Font != nullptr)
        Canvas()->SetFont(viewInfo->Params.Font);
    viewInfo->LookAndFeelPainter()->DrawButton(Canvas(), viewInfo->Bounds, viewInfo->Text, viewInfo->ButtonState(), true,
                                               clDefault, clDefault, false, false);
}

TvlGridFilterViewInfo* TvlGridFilterPainter::ViewInfo() const
{
    return static_cast<TvlGridFilterViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridFilterPainter::DrawBackgroundRect(const TRect& R)
{
    TvlGridFilterViewInfo* viewInfo = ViewInfo();
    viewInfo->LookAndFeelPainter()->DrawFilterPanel(Canvas(), R, viewInfo->IsTransparent(), viewInfo->Params.Color,
                                                    viewInfo->GetBackgroundBitmap());
}

// The buttons are drawn after the band and its text, as the background would otherwise cover them.
void TvlGridFilterPainter::Paint()
{
    TvlCustomGridPartPainter::Paint();
    DrawButtons();
}

void TvlGridFilterPainter::DrawButtons()
{
    TvlGridFilterButtonsViewInfo* buttons = ViewInfo()->ButtonsViewInfo();
    for (int i = 0; i < buttons->Count(); ++i)
        buttons->Items(i)->Paint(Canvas());
}

// Underlines the canvas font in place for a hot or pressed box. FTextWasUnderlined notes that the
// underline was added here; a font that had one already is left alone and keeps it afterwards.
void TvlGridFilterPainter::PrepareCanvasForDrawText()
{
    TvlCustomGridPartPainter::PrepareCanvasForDrawText();
    FTextWasUnderlined = false;
    // A hot filter text reads like a link.
    const TvlGridCellMouseState state = ViewInfo()->State();
    TFont* font = Canvas()->Font();
    if ((state == gcmsHot || state == gcmsPressed) && !font->Style().Contains(fsUnderline)) {
        TFontStyles style = font->Style();
        style.Include(fsUnderline);
        font->SetStyle(style);
        FTextWasUnderlined = true;
    }
}

// Takes back the underline if PrepareCanvasForDrawText added it, so that it does not spread to
// later drawing with this font. It runs before the inherited step, in the reverse order of the
// preparation.
void TvlGridFilterPainter::UnprepareCanvasForDrawText()
{
    if (FTextWasUnderlined) {
        TFont* font = Canvas()->Font();
        TFontStyles style = font->Style();
        style.Exclude(fsUnderline);
        font->SetStyle(style);
    }
    TvlCustomGridPartPainter::UnprepareCanvasForDrawText();
}

// ---- navigator site ---------------------------------------------------------------------------------

TvlNavigatorSiteViewInfo::TvlNavigatorSiteViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo)
    : TvlCustomGridViewCellViewInfo(AGridViewInfo)
{
}

TvlCustomGridTableViewInfo* TvlNavigatorSiteViewInfo::TableViewInfo() const
{
    return static_cast<TvlCustomGridTableViewInfo*>(GridViewInfo());
}

// Null when the view info has no navigator buttons; the mouse methods then have nothing to forward
// to.
TvlNavigatorViewInfo* TvlNavigatorSiteViewInfo::navigator() const
{
    TvlCustomGridTableViewInfo* viewInfo = TableViewInfo();
    return viewInfo->GetNavigatorButtons() != nullptr ? viewInfo->NavigatorViewInfo() : nullptr;
}

// If the strip goes away while hot or pressed, the navigator is told that the mouse has left, so
// no button stays highlighted. This has to come before the inherited teardown, because MouseLeave
// still uses the view info.
void TvlNavigatorSiteViewInfo::BeforeDestruction()
{
    if (State() != gcmsNormal)
        MouseLeave();
    TvlCustomGridViewCellViewInfo::BeforeDestruction();
}

void TvlNavigatorSiteViewInfo::MouseLeave()
{
    TvlCustomGridViewCellViewInfo::MouseLeave();
    // The point -1, -1 lies off the buttons and so tells the navigator that none of them is under
    // the mouse.
    if (TvlNavigatorViewInfo* nav = navigator())
        nav->MouseMove(-1, -1);
}

int TvlNavigatorSiteViewInfo::GetHeight()
{
    // The scroll bar's height also while the scroll bar is hidden.
    TvlControlScrollBar* bar = TableViewInfo()->Site()->HScrollBar();
    return bar != nullptr ? bar->Height() : 0;
}

// Reaches from the left edge past the navigator: an offset of 12 and buttons 100 wide give 112.
int TvlNavigatorSiteViewInfo::GetWidth() { return TableViewInfo()->GetNavigatorOffset() + TableViewInfo()->NavigatorSize().X; }

TvlGridHitTestClass TvlNavigatorSiteViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridNavigatorHitTest>(); }

TvlGridCellPainterClass TvlNavigatorSiteViewInfo::GetPainterClass()
{
    return &vlGridCreate<TvlNavigatorSitePainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

void TvlNavigatorSiteViewInfo::GetViewParams(TvlViewParams& AParams)
{
    AParams.Color = LookAndFeelPainter()->DefaultGridDetailsSiteColor();
}

bool TvlNavigatorSiteViewInfo::GetVisible() { return TableViewInfo()->GridView()->OptionsView()->Navigator(); }

// Forwards the position whichever mouse button is down, and reports the press as handled even
// without a navigator, so it is not passed on as a click on the view.
bool TvlNavigatorSiteViewInfo::MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    (void)AButton;
    (void)AShift;
    if (TvlNavigatorViewInfo* nav = navigator())
        nav->MouseDown(AHitTest->HitPoint.X, AHitTest->HitPoint.Y);
    return true;
}

// Unlike the press and release handlers, this one runs the inherited handling first and then gives
// the navigator the position for its own buttons.
bool TvlNavigatorSiteViewInfo::MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift)
{
    TvlCustomGridViewCellViewInfo::MouseMove(AHitTest, AShift);
    if (TvlNavigatorViewInfo* nav = navigator())
        nav->MouseMove(AHitTest->HitPoint.X, AHitTest->HitPoint.Y);
    return true;
}

// The release goes to the navigator with its position, so that it can be matched with the press
// forwarded by MouseDown.
bool TvlNavigatorSiteViewInfo::MouseUp(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    (void)AButton;
    (void)AShift;
    if (TvlNavigatorViewInfo* nav = navigator())
        nav->MouseUp(AHitTest->HitPoint.X, AHitTest->HitPoint.Y);
    return true;
}
