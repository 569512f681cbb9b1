// The grid popups' list box.
#include "ui/grid/vlGridCustomViewPopups.h"

#include <algorithm>

#include "platform/graphics/SysMetrics.h"
#include "ui/foundation/vlDragAndDrop.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/grid/vlGrid.h"

namespace {

TSize checkButtonSize(TvlLookAndFeelPainterClass APainter)
{
    TSize size{0, 0};
    APainter->CheckButtonSize(size);
    return size;
}

}  // namespace

// ---- popup list box -------------------------------------------------------------------------

TvlGridPopupListBox::TvlGridPopupListBox(TvlCustomGridPopup* APopup) : TvlListBox(APopup), FPopup(APopup)
{
    // The style is taken from the grid through FPopup, which the initializer list has already set.
    InitStyle();
    SetParent(APopup);
}

TvlGridPopupListBox::~TvlGridPopupListBox() = default;

TvlLookAndFeelPainterClass TvlGridPopupListBox::painter() const { return LookAndFeel()->Painter(); }

// Gives a list box the look of the grid. Without a grid it keeps its own look and feel, but the
// rest still applies. The border is removed from the normal, focused and hot styles alike, or it
// would come back when the state changes.
void StyleListBoxAsGrid(TvlListBox* AListBox, TvlCustomGrid* AControl)
{
    if (AControl != nullptr)
        AListBox->GetStyle()->LookAndFeel()->SetMasterLookAndFeel(AControl->LookAndFeel());
    // Owner drawing lets DoDrawItem paint the rows, and the fixed kind gives all rows the one
    // height that AdjustBounds sets.
    AListBox->SetListStyle(lbOwnerDrawFixed);
    AListBox->GetStyle()->SetBorderStyle(cbsNone);
    AListBox->GetStyleFocused()->SetBorderStyle(cbsNone);
    AListBox->GetStyleHot()->SetBorderStyle(cbsNone);
    AListBox->GetStyle()->SetHotTrack(false);
    AListBox->GetStyle()->SetTransparentBorder(false);
    AListBox->SetParentFont(true);
}

void TvlGridPopupListBox::InitStyle() { StyleListBoxAsGrid(this, FPopup->GridView()->Control()); }

// The 4 pixels leave 2 on each side of the button, which DrawItemCheck centres: a 13 pixel button
// gets a 17 pixel area and starts 2 pixels in.
int TvlGridPopupListBox::CheckAreaWidth() const { return checkButtonSize(painter()).cx + 4; }

int TvlGridPopupListBox::CheckAreaHeight() const { return checkButtonSize(painter()).cy + 4; }

int TvlGridPopupListBox::CalculateItemHeight()
{
    int result = TextHeightForFont(Font(), QStringLiteral("Qq")) + 2 * TextMarginVert;
    // The taller of text and check area wins: a text height of 15 with margins and a 13 pixel
    // button give rows of 17.
    if (FShowChecks)
        result = std::max(result, CheckAreaHeight());
    return result;
}

int TvlGridPopupListBox::GetVisibleItemCount(const TStrings* AItems)
{
    const int count = AItems->Count();
    // A limit of 0 means no limit. With a limit of 8, a list of 10 shows 8 rows and one of 5 shows
    // 5.
    return MaxVisibleItemCount != 0 ? std::min(count, MaxVisibleItemCount) : count;
}

// Sizes the list to its entries. AItems may be a list other than the box's own, so the size can be
// worked out for texts not yet in it; null means the box's own entries.
void TvlGridPopupListBox::AdjustBounds(const TStrings* AItems)
{
    if (AItems == nullptr)
        AItems = Items();
    // Must come before the client height, which is a whole number of rows of this height.
    SetItemHeight(CalculateItemHeight());
    const int visible = GetVisibleItemCount(AItems);
    SetClientHeight(visible * ItemHeight());
    int width = 0;
    for (int i = 0; i < AItems->Count(); ++i)
        width = std::max(width, TextWidthForFont(Font(), AItems->Strings(i)));
    width += TextMarginLeft + TextMarginRight;
    if (FShowChecks)
        width += CheckAreaWidth();
    if (MaxWidth != 0)
        width = std::min(width, MaxWidth);
    if (visible < AItems->Count())
        width += GetSystemMetrics(SM_CXVSCROLL);
    SetClientWidth(width);
    FMinWidth = FPopup->GetMinWidth();
    // The minimum is compared with the full width, borders included, and not with the client width
    // set above. A minimum of 0 means there is none.
    if (FMinWidth != 0 && Width() < FMinWidth)
        SetWidth(FMinWidth);
}

bool TvlGridPopupListBox::DoDrawItem(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect)
{
    TRect content = ARect;
    TRect checkArea;
    if (ItemHasCheckArea(AIndex)) {
        checkArea = ARect;
        checkArea.Right = checkArea.Left + CheckAreaWidth();
        content.Left = checkArea.Right;
        // A checked row looks selected.
        if (ItemIsCheckable(AIndex) && GetChecked(AIndex)) {
            // The colours are set before DrawItemContent, which fills the row with the current
            // brush and writes with the current font.
            ACanvas->Brush()->SetColor(painter()->DefaultSelectionColor());
            ACanvas->Font()->SetColor(painter()->DefaultSelectionTextColor());
        }
    }
    DrawItemContent(ACanvas, AIndex, AState, content);
    // HasCheck is true only for rows with a check area, so checkArea has been filled in by then.
    if (HasCheck(AIndex))
        DrawItemCheck(ACanvas, AIndex, AState, checkArea);
    // The inner list draws the focus rectangle around the whole row.
    return true;
}

void TvlGridPopupListBox::DrawItemContent(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect)
{
    (void)AState;
    ACanvas->FillRect(ARect);
    TRect r = ARect;
    r.Left += TextMarginLeft;
    // A clear brush keeps the text from painting its own background over the fill. It is made
    // solid again afterwards for the next fill with this canvas.
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->DrawText(Items()->Strings(AIndex), r, vltfLeft | vltfVCenter | vltfSingleLine);
    ACanvas->Brush()->SetStyle(bsSolid);
}

void TvlGridPopupListBox::DrawItemCheck(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect)
{
    // The check area gets the list's plain background, so the selection colour of a checked row
    // covers only its text part.
    ACanvas->FillRectByColor(ARect, GetBackgroundColor());
    const TSize size = checkButtonSize(painter());
    TRect r;
    r.Left = ARect.Left + (ARect.Width() - size.cx) / 2;
    r.Top = ARect.Top + (ARect.Height() - size.cy) / 2;
    r.Right = r.Left + size.cx;
    r.Bottom = r.Top + size.cy;
    TvlButtonState state = vlbsNormal;
    // The button reacts only in the row that is both selected and focused: pressed if the mouse
    // went down on it, otherwise hot. In other rows it is drawn normal.
    if (AState.Contains(odSelected) && AState.Contains(odFocused))
        state = AIndex == FPressedIndex ? vlbsPressed : vlbsHot;
    painter()->DrawCheckButton(ACanvas, r, state, GetChecked(AIndex) ? cbsChecked : cbsUnchecked);
}

bool TvlGridPopupListBox::GetChecked(int AIndex) const
{
    return std::find(FCheckedIndexes.begin(), FCheckedIndexes.end(), AIndex) != FCheckedIndexes.end();
}

void TvlGridPopupListBox::SetChecked(int AIndex, bool AValue)
{
    const auto it = std::find(FCheckedIndexes.begin(), FCheckedIndexes.end(), AIndex);
    // Nothing happens when the state is already right, so an index is never listed twice and a row
    // is repainted only for a real change.
    if ((it != FCheckedIndexes.end()) == AValue)
        return;
    if (AValue)
        FCheckedIndexes.push_back(AIndex);
    else
        FCheckedIndexes.erase(it);
    invalidateItem(AIndex);
}

// The checks are stored in the order they were made and sorted in a copy here: checking 3 and then
// 1 stores 3, 1 and returns 1, 3.
TvlGridIndexes TvlGridPopupListBox::GetCheckedIndexes() const
{
    TvlGridIndexes result = FCheckedIndexes;
    std::sort(result.begin(), result.end());
    return result;
}

void TvlGridPopupListBox::SetCheckedIndexes(const TvlGridIndexes& AIndexes)
{
    // The loop runs over a copy, because SetChecked erases from FCheckedIndexes. Going from 1, 2
    // to 2, 5 unchecks row 1 and checks row 5; row 2 is not touched or repainted.
    const std::vector<int> old = FCheckedIndexes;
    for (const int index : old)
        if (std::find(AIndexes.begin(), AIndexes.end(), index) == AIndexes.end())
            SetChecked(index, false);
    for (const int index : AIndexes)
        SetChecked(index, true);
}

bool TvlGridPopupListBox::HasCheck(int AIndex)
{
    return AIndex != -1 && ItemHasCheckArea(AIndex) && ItemIsCheckable(AIndex);
}

// Switching the checks on or off forgets all of them. The size is not changed here: the check area
// enters the row height and width when AdjustBounds runs next.
void TvlGridPopupListBox::SetShowChecks(bool AValue)
{
    if (FShowChecks == AValue)
        return;
    FShowChecks = AValue;
    FCheckedIndexes.clear();
    if (InnerList()->HandleAllocated())
        InnerList()->Invalidate();
}

void TvlGridPopupListBox::SetPressedIndex(int AIndex)
{
    if (FPressedIndex == AIndex)
        return;
    const int old = FPressedIndex;
    FPressedIndex = AIndex;
    // Both rows are repainted, the one losing the pressed look and the one gaining it. Either may
    // be -1, which invalidateItem ignores.
    invalidateItem(old);
    invalidateItem(AIndex);
}

void TvlGridPopupListBox::invalidateItem(int AIndex)
{
    // Row numbers outside the list, -1 included, and a list without a handle are passed over, so
    // callers need not test first.
    if (AIndex < 0 || AIndex >= Count() || !InnerList()->HandleAllocated())
        return;
    const TRect r = InnerList()->ItemRect(AIndex);
    ::InvalidateRect(InnerList()->Handle(), &r, false);
}

// A row with a check is toggled and the popup stays open for more. Any other row closes the popup
// first, and OnItemClick runs after that. Both the mouse and the keyboard end up here.
void TvlGridPopupListBox::ItemClicked(int AIndex)
{
    if (AIndex == -1)
        return;
    if (HasCheck(AIndex))
        ToggleItemChecked(AIndex);
    else
        FPopup->CloseUp();
    if (OnItemClick)
        OnItemClick(this, AIndex);
}

void TvlGridPopupListBox::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlListBox::KeyDown(Key, Shift);
    // The key is looked at after the inherited handling. Enter and Space act on the current row,
    // and ItemClicked ignores the -1 of a list without one.
    switch (Key) {
    case VK_RETURN: case VK_SPACE:
        ItemClicked(ItemIndex());
        break;
    case VK_ESCAPE:
        FPopup->CloseUp();
        break;
    default:
        break;
    }
}

void TvlGridPopupListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Remembers the row the press began on, or -1 beside the rows; MouseUp compares the release
    // with it.
    SetPressedIndex(ItemAtPos(TPoint{X, Y}, true));
    TvlListBox::MouseDown(Button, Shift, X, Y);
}

void TvlGridPopupListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    // The current row follows the mouse.
    SetItemIndex(ItemAtPos(TPoint{X, Y}, true));
    // Leaving the pressed row cancels the press for good: coming back to it with the button still
    // down does not restore it.
    if (ItemIndex() != FPressedIndex)
        SetPressedIndex(-1);
    TvlListBox::MouseMove(Shift, X, Y);
}

void TvlGridPopupListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlListBox::MouseUp(Button, Shift, X, Y);
    const int index = ItemAtPos(TPoint{X, Y}, true);
    // A check toggles only when pressed and released on the same row.
    if (!(HasCheck(index) && index != FPressedIndex))
        ItemClicked(index);
    SetPressedIndex(-1);
}

void TvlGridPopupListBox::MouseLeave(TControl* AControl)
{
    TvlListBox::MouseLeave(AControl);
    SetItemIndex(-1);
    SetPressedIndex(-1);
}

// ---- quick customization popup --------------------------------------------------------------

TvlCustomGridCustomizationPopup::TvlCustomGridCustomizationPopup(TvlCustomGridView* AGridView)
    : TvlCustomGridPopup(AGridView)
{
    CreateControls();
}

// The timer goes before the rest of the popup is taken down, so no tick can reach a popup that is
// half gone.
TvlCustomGridCustomizationPopup::~TvlCustomGridCustomizationPopup() { FAutoScrollTimer.reset(); }

void TvlCustomGridCustomizationPopup::CreateControls()
{
    // The popup is the list's owner and, further down, its parent too. The handlers attached here
    // route clicks, keys, dragging and drawing to the popup.
    FCheckListBox = new TvlCheckListBox(this);
    FCheckListBox->SetEditValueFormat(cvfIndices);
    if (TvlCustomGrid* control = GridView()->Control())
        FCheckListBox->GetStyle()->LookAndFeel()->SetMasterLookAndFeel(control->LookAndFeel());
    FCheckListBox->GetStyle()->SetBorderStyle(cbsNone);
    FCheckListBox->GetStyleFocused()->SetBorderStyle(cbsNone);
    FCheckListBox->GetStyleHot()->SetBorderStyle(cbsNone);
    FCheckListBox->GetStyle()->SetHotTrack(false);
    FCheckListBox->GetStyle()->SetTransparentBorder(false);
    FCheckListBox->SetParentFont(true);
    FCheckListBox->SetParent(this);
    FCheckListBox->OnClickCheck() = TvlClickCheckEvent(this, &TvlCustomGridCustomizationPopup::listClickCheck);
    FCheckListBox->OnKeyDown = TKeyEvent(this, &TvlCustomGridCustomizationPopup::listKeyDown);
    FCheckListBox->OnStartDrag = TStartDragEvent(this, &TvlCustomGridCustomizationPopup::ListStartDrag);
    FCheckListBox->OnDragOver = TDragOverEvent(this, &TvlCustomGridCustomizationPopup::ListDragOver);
    FCheckListBox->OnDragDrop = TDragDropEvent(this, &TvlCustomGridCustomizationPopup::ListDragDrop);
    FCheckListBox->OnEndDrag = TEndDragEvent(this, &TvlCustomGridCustomizationPopup::ListEndDrag);
    FCheckListBox->OnDrawItem = TvlDrawItemEvent(this, &TvlCustomGridCustomizationPopup::listDrawItem);
}

void TvlCustomGridCustomizationPopup::listDrawItem(TWinControl*, int AIndex, const TRect&, TOwnerDrawState)
{
    const int count = FCheckListBox->Items()->Count();
    // Without a drop place there is no mark to draw. An empty list has no row to put it on.
    if (FDropIndex == -1 || count == 0)
        return;
    // The mark lies on the top edge of the entry at the drop place; the
    // place after the last entry is drawn with the last one, on its bottom.
    TvlCustomInnerListBox* inner = FCheckListBox->InnerList();
    int y;
    if (AIndex == FDropIndex)
        y = inner->ItemRect(AIndex).Top;
    else if (FDropIndex == count && AIndex == count - 1)
        y = inner->ItemRect(AIndex).Bottom - 1;
    else
        return;
    const TRect row = inner->ItemRect(AIndex);
    const TRect line{row.Left, y, row.Right, y};
    TRect arrow;
    GetDragAndDropArrowBounds(line, TRect(), apLeft, arrow);
    // The left arrow moves right and the right arrow moves left, each by its own width and one
    // pixel, which brings both inwards along the line.
    OffsetRect(arrow, arrow.Width() + 1, 0);
    DrawDragAndDropArrow(inner->Canvas(), arrow, apLeft);
    GetDragAndDropArrowBounds(line, TRect(), apRight, arrow);
    OffsetRect(arrow, -(arrow.Width() + 1), 0);
    DrawDragAndDropArrow(inner->Canvas(), arrow, apRight);
}

void TvlCustomGridCustomizationPopup::listClickCheck(TObject*, int AIndex, TvlCheckBoxState, TvlCheckBoxState ANewState)
{
    ItemCheckChanged(AIndex, ANewState == cbsChecked);
}

void TvlCustomGridCustomizationPopup::listKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    if (Key == VK_ESCAPE)
        CloseUp();
}

void TvlCustomGridCustomizationPopup::ItemCheckChanged(int AIndex, bool AChecked)
{
    // The list index leads to the entry's object, and the check is applied to that. Positions in
    // the list need not match those that GetItemIndex gives.
    SetItemChecked(FCheckListBox->Items()->Items(AIndex)->ItemObject(), AChecked);
}

int TvlCustomGridCustomizationPopup::GetColumnWidth() { return FCheckListBox->GetOptimalWidth() + 10; }

void TvlCustomGridCustomizationPopup::InitPopup()
{
    TvlCustomGridPopup::InitPopup();
    // Several entries are selected and dragged together only where they
    // may be reordered.
    const TDragMode mode = SupportsReordering() ? dmAutomatic : dmManual;
    // The outer list box and its inner list get the same mode, so that they agree on whether a
    // drag starts by itself.
    FCheckListBox->SetDragMode(mode);
    FCheckListBox->InnerList()->SetDragMode(mode);
    FCheckListBox->InnerList()->SetMultiSelect(mode == dmAutomatic);
    // The entries come before the size, which depends on their number and widths.
    AddItems();
    CalculateListBoxSize(false);
}

// Sizes the list for its current columns. Fewer than two columns mean a plain list that scrolls
// vertically; otherwise the entries are spread evenly. With AWithHorzScrollBar the row count stays
// -1, and the present height is kept and extended by the scroll bar.
void TvlCustomGridCustomizationPopup::CalculateListBoxSize(bool AWithHorzScrollBar)
{
    const int count = FCheckListBox->Items()->Count();
    const int columns = FCheckListBox->Columns();
    int rows = -1;
    if (!AWithHorzScrollBar) {
        if (columns < 2) {
            const int dropDownCount = GetDropDownCount();
            // A drop-down count of 0 shows every entry. A count of 8 with 20 entries gives 8 rows,
            // and the width below then includes a vertical scroll bar.
            rows = dropDownCount == 0 ? count : std::min(dropDownCount, count);
        } else
            rows = (count + columns - 1) / columns;
    }
    int width;
    if (columns < 2) {
        width = FCheckListBox->GetOptimalWidth();
        if (rows != -1 && rows < count)
            width += GetSystemMetrics(SM_CXVSCROLL);
    } else
        width = GetColumnWidth() * columns;
    const int height = rows == -1 ? FCheckListBox->ClientHeight() + GetSystemMetrics(SM_CYHSCROLL)
                                  : FCheckListBox->GetHeightForRows(rows);
    FCheckListBox->SetClientWidth(width);
    FCheckListBox->SetClientHeight(height);
}

void TvlCustomGridCustomizationPopup::GetWorkArea(const TPoint& P, TRect& R) { GetDesktopWorkArea(P, R); }

void TvlCustomGridCustomizationPopup::applyColumns(int AColumns, TPoint& P)
{
    // The popup's own sizing moved the list inside the borders: back first.
    FCheckListBox->SetBounds(0, 0, FCheckListBox->Width(), FCheckListBox->Height());
    // The order is fixed: the columns decide the list's size, the list's size the popup's, and the
    // position is worked out for the finished popup.
    FCheckListBox->SetColumns(AColumns);
    CalculateListBoxSize(false);
    CalculateSize();
    CalculatePosition(P);
}

// Makes a popup that is too high for the work area lower by spreading its list over columns. If
// the columns then reach past the right edge, their number is cut to what fits and the list gets a
// horizontal scroll bar.
void TvlCustomGridCustomizationPopup::CorrectBoundsWithDesktopWorkArea(TPoint& P)
{
    TRect owner;
    GetOwnerScreenBounds(owner);
    TRect area;
    GetWorkArea(owner.TopLeft(), area);
    // The room above or below the owner; none left there (0 or less) is a
    // popup that does not fit, not one that does.
    int available;
    if (P.Y < area.Top)
        available = P.Y + Height() - area.Top;
    else if (P.Y + Height() > area.Bottom)
        available = area.Bottom - P.Y;
    else
        return;
    const int ncHeight = GetBorderWidth(1) + GetBorderWidth(3);
    const int ncWidth = GetBorderWidth(0) + GetBorderWidth(2);
    const int count = FCheckListBox->Items()->Count();
    // A work area at or below the borders' height would divide by nothing
    // or less: a column is at least one row high.
    const int rowHeight = std::max(1, FCheckListBox->InnerCheckListBox()->GetStandardItemHeight());
    const int columnHeight = std::max(available - ncHeight, rowHeight);
    // Rounds up to a first guess: a list 700 high with 300 per column starts with 3 columns. There
    // are never more columns than entries, and always at least one.
    int columns = std::max(1, (FCheckListBox->Height() + columnHeight - 1) / columnHeight);
    const int maxColumns = std::max(1, count);
    columns = std::min(columns, maxColumns);
    const int vBar = GetSystemMetrics(SM_CYHSCROLL);
    // Keeps the height of a horizontal scroll bar free above and below, because the last step may
    // still add one to the list.
    auto fits = [&] { return P.Y - vBar >= area.Top && P.Y + Height() + vBar <= area.Bottom; };
    applyColumns(columns, P);
    // Each further column must lower the popup; one that does not is taken
    // back and the search ends.
    while (!fits() && columns < maxColumns) {
        const int height = Height();
        // The wider layout is tried with a copy of the position, so P still holds the last good
        // one if the attempt is taken back.
        TPoint next = P;
        applyColumns(columns + 1, next);
        if (Height() >= height) {
            applyColumns(columns, P);
            break;
        }
        ++columns;
        P = next;
    }
    if (P.X + Width() > area.Right) {
        FCheckListBox->SetBounds(0, 0, FCheckListBox->Width(), FCheckListBox->Height());
        // Takes as many whole columns as fit: 600 pixels to the right edge, less 2 for borders,
        // with columns of 150 give 3. At least one column stays, however narrow the room. The list
        // is sized directly here because applyColumns would size it without the scroll bar.
        FCheckListBox->SetColumns(std::max(1, (area.Right - P.X - ncWidth) / std::max(1, GetColumnWidth())));
        CalculateListBoxSize(true);
        CalculateSize();
        CalculatePosition(P);
    }
}

void TvlCustomGridCustomizationPopup::ShowPopup()
{
    // The view takes the focus before the popup opens.
    GridView()->SetFocused(true);
    TvlCustomGridPopup::ShowPopup();
}

void TvlCustomGridCustomizationPopup::CloseUp()
{
    TvlCustomGridPopup::CloseUp();
    // The list is emptied and its columns reset after closing, so that the next InitPopup fills an
    // empty list and measures it as a single column again.
    FCheckListBox->Items()->Clear();
    FCheckListBox->SetColumns(0);
}

// Returns a gap between entries, not an entry: 0 is before the first and the entry count is after
// the last. The result is -1 where nothing can be dropped.
int TvlCustomGridCustomizationPopup::GetDropIndex(int X, int Y)
{
    const TPoint p{X, Y};
    const int entry = FCheckListBox->ItemAtPos(p, true);
    if (entry != -1) {
        const TRect r = FCheckListBox->ItemRect(entry);
        // The middle of the row decides. In row 2, reaching from 40 to 60, a Y of 50 gives gap 2
        // and a Y of 51 gives gap 3.
        return Y > (r.Top + r.Bottom) / 2 ? entry + 1 : entry;
    }
    const int count = FCheckListBox->Items()->Count();
    if (count == 0)
        return -1;
    TRect last = FCheckListBox->ItemRect(count - 1);
    // The last row is stretched to the bottom of the list, so the free space under it counts as
    // the place after the last entry.
    last.Bottom = FCheckListBox->ClientHeight();
    return PtInRect(last, p) ? count : -1;
}

void TvlCustomGridCustomizationPopup::invalidateDropMark(int AIndex)
{
    if (AIndex != -1 && FCheckListBox->InnerList()->HandleAllocated())
        FCheckListBox->InnerList()->Invalidate();
}

void TvlCustomGridCustomizationPopup::setDropIndex(int AValue)
{
    if (FDropIndex == AValue)
        return;
    invalidateDropMark(FDropIndex);
    FDropIndex = AValue;
    invalidateDropMark(FDropIndex);
}

void TvlCustomGridCustomizationPopup::setAutoScrollDirection(int AValue)
{
    // A repeated direction leaves the running timer alone. Restarting it on every mouse move would
    // keep putting off the tick.
    if (FAutoScrollDirection == AValue)
        return;
    FAutoScrollDirection = AValue;
    // The timer is only stopped here: this may run inside its own tick,
    // which must not free it.
    if (FAutoScrollTimer != nullptr)
        FAutoScrollTimer->SetEnabled(false);
    if (AValue == 0)
        return;
    if (FAutoScrollTimer == nullptr) {
        FAutoScrollTimer = std::make_unique<TvlTimer>(nullptr);
        FAutoScrollTimer->SetInterval(400);
        FAutoScrollTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridCustomizationPopup::AutoScrollTimerTick));
    }
    FAutoScrollTimer->SetEnabled(true);
}

void TvlCustomGridCustomizationPopup::ListStartDrag(TObject*, TDragObject*& DragObject)
{
    (void)DragObject;
    const TPoint p = FCheckListBox->ScreenToClient(Mouse->CursorPos());
    // A drag that does not begin on an entry has nothing to move and is cancelled.
    if (FCheckListBox->ItemAtPos(p, true) == -1) {
        FCheckListBox->EndDrag(false);
        return;
    }
    setDropIndex(-1);
}

void TvlCustomGridCustomizationPopup::ListDragOver(TObject*, TObject*, int X, int Y, TDragState State, bool& Accept)
{
    // The position is kept for AutoScrollTimerTick, which repeats this call while the mouse stands
    // still.
    FLastDragPos = TPoint{X, Y};
    int index = GetDropIndex(X, Y);
    Accept = index != -1;
    if (State == dsDragLeave)
        index = -1;
    setDropIndex(index);
    int direction = 0;
    if (FDropIndex != -1 && FCheckListBox->Columns() >= 2) {
        // Scrolling sideways makes sense only with several columns. In a list 300 wide, an X below
        // 15 scrolls left and one from 285 on scrolls right.
        if (X < 15)
            direction = 1;
        else if (X >= FCheckListBox->ClientWidth() - 15)
            direction = 2;
    }
    setAutoScrollDirection(direction);
}

void TvlCustomGridCustomizationPopup::AutoScrollTimerTick(TObject*)
{
    TvlCheckListBox* list = FCheckListBox;
    if (FAutoScrollDirection == 1)
        list->SetTopIndex(list->TopIndex() - 1);
    else if (FAutoScrollDirection == 2) {
        const int top = list->TopIndex();
        // In a list with columns a step of one entry may leave the top index where it was, so
        // larger values are tried until the list really moves or the entries run out.
        for (int i = top + 1; i <= list->Items()->Count() && list->TopIndex() == top; ++i)
            list->SetTopIndex(i);
    }
    bool accept = false;
    // After scrolling, another entry lies under the unmoved mouse, so the drop place is worked out
    // again. This can also change the direction and stop the timer from within its own tick.
    ListDragOver(list, nullptr, FLastDragPos.X, FLastDragPos.Y, dsDragMove, accept);
}

void TvlCustomGridCustomizationPopup::ListEndDrag(TObject*, TObject*, int, int)
{
    // Clears the timer and the mark when the drag ends, whether or not anything was dropped.
    setAutoScrollDirection(0);
    setDropIndex(-1);
}

void TvlCustomGridCustomizationPopup::ListDragDrop(TObject*, TObject*, int X, int Y)
{
    const int drop = GetDropIndex(X, Y);
    if (drop == -1)
        return;
    TvlCheckListBoxItems* entries = FCheckListBox->Items();
    const int count = entries->Count();
    // The gap in the list is turned into an item index. The place after the last entry has no
    // entry of its own, so it is one past the last entry's item. The list is not empty here,
    // because GetDropIndex returns -1 for an empty one.
    int target = drop == count ? GetItemIndex(entries->Items(count - 1)->ItemObject()) + 1
                               : GetItemIndex(entries->Items(drop)->ItemObject());
    // The selected entries are kept as objects, in list order, because their indexes change with
    // every move and the list is rebuilt afterwards.
    std::vector<TObject*> moved;
    for (int i = 0; i < count; ++i)
        if (FCheckListBox->Selected(i))
            moved.push_back(entries->Items(i)->ItemObject());
    GridView()->BeginUpdate();
    try {
        for (TObject* item : moved) {
            SetItemIndex(item, target);
            // The next item goes right behind the one just placed. Its index is asked for anew,
            // since a move can shift the items around it, and so the moved entries keep their
            // order.
            target = GetItemIndex(item) + 1;
        }
    } catch (...) {
        GridView()->EndUpdate();
        throw;
    }
    GridView()->EndUpdate();
    entries->BeginUpdate();
    try {
        // The list is filled again from the view, so it shows the order the items really have now.
        entries->Clear();
        AddItems();
    } catch (...) {
        entries->EndUpdate();
        throw;
    }
    entries->EndUpdate();
    for (TObject* item : moved)
        FCheckListBox->SetSelected(entries->IndexOfObject(item), true);
}
