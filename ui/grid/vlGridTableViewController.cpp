// The table controller: pixel scrolling across the columns, record
// scrolling down the rows, the arrow keys, the sized column and the header
// answers the sizing objects need.
#include "ui/grid/vlGridTableViewController.h"

#include <algorithm>

#include "ui/grid/vlGridCustomTableViewDrag.h"
#include "ui/grid/vlGridLevelTabs.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// The horizontal step of a line scroll and of an arrow key that finds no
// further cell.
constexpr int HorzScrollStep = 10;
// How far inside the data area drag scrolling starts.
constexpr int DragScrollMargin = 15;

}  // namespace

// Keeps the table's horizontal pixel offset, FLeftPos, and turns scroll bars, keys and drags into
// moves of that offset or of the top record. Horizontal moves end in SetLeftPos, which clamps the
// value, skips a move that changes nothing, and then shifts the drawn content or asks for a new
// layout. Geometry comes from the view info, which can be absent, so the methods that use it check
// for null first. Keys run through KeyDown, then DoKeyDown, with a key value of 0 meaning that the
// key is used up.
TvlGridTableController::TvlGridTableController(TvlCustomGridView* AGridView) : TvlCustomGridTableController(AGridView)
{
    // While the base constructor runs, virtual calls do not yet reach this class's
    // GetEditingControllerClass, so the call belongs in this constructor.
    recreateEditingController();
}

TvlGridEditingControllerClass TvlGridTableController::GetEditingControllerClass() const
{
    return &vlGridCreate<TvlGridTableEditingController, TvlGridEditingController, TvlCustomGridTableController*>;
}

TvlGridTableView* TvlGridTableController::GridView() const
{
    // The cast is unchecked: this controller must only be attached to a TvlGridTableView.
    return static_cast<TvlGridTableView*>(TvlCustomGridTableController::GridView());
}

// Gives null when the view has no view info or one of another type, which is why callers test the
// result.
TvlGridTableViewInfo* TvlGridTableController::ViewInfo() const
{
    return dynamic_cast<TvlGridTableViewInfo*>(GridView()->ViewInfo());
}

TvlGridColumn* TvlGridTableController::FocusedColumn() const { return dynamic_cast<TvlGridColumn*>(FocusedItem()); }

bool TvlGridTableController::isGridMode() const
{
    TvlCustomDataController* data = GridView()->DataController();
    return data != nullptr && data->IsGridMode();
}

void TvlGridTableController::updateSite()
{
    if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo(); viewInfo != nullptr && viewInfo->Site() != nullptr)
        viewInfo->Site()->Update();
}

// ---- horizontal position --------------------------------------------------------------------

void TvlGridTableController::CheckLeftPos(int& Value)
{
    // The upper limit comes first and the zero limit last, so columns narrower than the client
    // area end at 0: with columns 300 and client 500, a value of 40 becomes -200 and then 0. With
    // columns 800 and client 500, 400 becomes 300. Before the layout is calculated only the lower
    // limit applies.
    if (TvlGridTableViewInfo* viewInfo = ViewInfo(); viewInfo != nullptr && viewInfo->IsCalculated())
        Value = std::min(Value, viewInfo->ColumnsWidth() - viewInfo->ClientWidth());
    Value = std::max(Value, 0);
}

void TvlGridTableController::SetLeftPos(int Value)
{
    CheckLeftPos(Value);
    if (Value == FLeftPos)
        return;
    const int oldLeftPos = FLeftPos;
    // Stored before the view is told, so whatever the calls below run already reads the new
    // position.
    FLeftPos = Value;
    TvlGridTableView* view = GridView();
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    // Shifting the drawn content needs a finished layout and no pending update; otherwise the
    // layout is redone. The shift is old minus new: going from 40 to 50 passes -10, which moves
    // the columns left.
    if (view->CanOffsetHorz() && viewInfo != nullptr && viewInfo->IsCalculated() && !view->IsUpdateLocked())
        view->OffsetRecords(0, oldLeftPos - Value, 0);
    else
        LeftPosChanged();
    view->DoLeftPosChanged();
}

void TvlGridTableController::LeftPosChanged() { GridView()->LayoutChanged(true); }

void TvlGridTableController::DoCheckCoordinates()
{
    TvlCustomGridTableController::DoCheckCoordinates();
    // Passing the current position looks idle but clamps it again, which pulls the view back when
    // the columns have become narrower or the client area wider.
    SetLeftPos(FLeftPos);
}

void TvlGridTableController::MakeItemVisible(TvlCustomGridTableItem* AItem)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    if (AItem == nullptr || !AItem->Visible() || viewInfo == nullptr ||
        AItem->VisibleIndex() >= viewInfo->HeaderLayout()->Count())
        return;
    // The record is brought into view even for an item that does not scroll horizontally; only the
    // column part below is skipped for it.
    MakeFocusedRecordVisible();
    if (!AItem->CanScroll())
        return;
    TRect band;
    viewInfo->HorzScrollBand(band);
    TRect r = GetHeaderCellBounds(AItem->VisibleIndex());
    // A cell at least as wide as the band cannot fit with both edges, so its left edge is lined up
    // with the band's.
    if (r.Width() >= band.Width()) {
        SetLeftPos(FLeftPos + r.Left - band.Left);
        return;
    }
    // Scrolls just far enough to show the right edge. With a band of 100 to 300, a cell at 280 to
    // 350 and a position of 40, the new position is 90 and the cell lands at 230 to 300. The
    // bounds are then read again, because the left-edge test needs the cell's new place.
    if (r.Right > band.Right) {
        SetLeftPos(FLeftPos + r.Right - band.Right);
        r = GetHeaderCellBounds(AItem->VisibleIndex());
    }
    if (r.Left < band.Left)
        SetLeftPos(FLeftPos - (band.Left - r.Left));
}

// ---- sizing ---------------------------------------------------------------------------------

bool TvlGridTableController::IsColumnFixedDuringHorzSizing(TvlGridColumn* AColumn)
{
    TvlGridColumn* forced = ForcingWidthColumn();
    if (forced == nullptr || AColumn == nullptr)
        return false;
    if (AColumn == forced)
        return true;
    // With a forced column at visible index 2 of 5, columns 0 to 2 stay fixed and 3 and 4 give. If
    // the forced column is the last, nothing to its right could give, so only it is fixed. Hidden
    // columns, with a negative index, are not fixed.
    return !forced->IsLast() && AColumn->VisibleIndex() >= 0 && AColumn->VisibleIndex() < forced->VisibleIndex();
}

TvlGridDragAndDropObjectClass TvlGridTableController::GetColumnHeaderMovingObjectClass() const
{
    return [](TvlCustomGridView* AGridView) -> std::unique_ptr<TvlCustomGridDragAndDropObject> {
        return std::make_unique<TvlGridColumnHeaderMovingObject>(AGridView);
    };
}

TRect TvlGridTableController::GetHeaderCellBounds(int AVisibleIndex)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    // Indexes outside the header layout, including the -1 of a hidden column, get an empty answer
    // instead of reaching Items.
    if (viewInfo == nullptr || AVisibleIndex < 0 || AVisibleIndex >= viewInfo->HeaderLayout()->Count())
        return TRect();
    return viewInfo->HeaderLayout()->Items(AVisibleIndex)->Bounds;
}

int TvlGridTableController::GetHeaderCellRealWidth(int AVisibleIndex)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    if (viewInfo == nullptr || AVisibleIndex < 0 || AVisibleIndex >= viewInfo->HeaderLayout()->Count())
        return 0;
    return viewInfo->HeaderLayout()->Items(AVisibleIndex)->RealWidth();
}

// AWidth is adjusted in place by the header item; for a column without one it stays as it was.
void TvlGridTableController::LimitColumnWidth(TvlGridColumn* AColumn, int& AWidth)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    if (viewInfo == nullptr || AColumn == nullptr || AColumn->VisibleIndex() < 0 ||
        AColumn->VisibleIndex() >= viewInfo->HeaderLayout()->Count())
        return;
    viewInfo->HeaderLayout()->Items(AColumn->VisibleIndex())->CheckWidth(AWidth);
}

int TvlGridTableController::GetColumnExtraWidth(TvlGridColumn* AColumn)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    return viewInfo != nullptr && AColumn != nullptr ? viewInfo->HeaderLayout()->ColumnIndent(AColumn) : 0;
}

// ---- scrolling ------------------------------------------------------------------------------

void TvlGridTableController::InitScrollBarsParameters()
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    if (viewInfo == nullptr || viewInfo->Site() == nullptr)
        return;
    TvlGridSite* site = viewInfo->Site();
    TRect band;
    viewInfo->HorzScrollBand(band);
    // The range and page match the limit in CheckLeftPos: columns 800 and client 500 give 0 to 799
    // with a page of 500, so the last position is 799 - 500 + 1 = 300. A position of -1 is passed
    // when the scrolling band has no width.
    site->SetScrollBarInfo(sbHorizontal, 0, viewInfo->ColumnsWidth() - 1, HorzScrollStep, viewInfo->ClientWidth(),
                           band.Width() > 0 ? FLeftPos : -1, true, CanHScrollBarHide());
    site->SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1, VisibleRecordCount(), GetScrollBarPos(),
                           true, true);
}

void TvlGridTableController::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    if (AScrollBarKind == sbHorizontal) {
        TRect band;
        if (TvlGridTableViewInfo* viewInfo = ViewInfo())
            viewInfo->HorzScrollBand(band);
        switch (AScrollCode) {
        case scLineUp: ScrollData(dirLeft); break;
        case scLineDown: ScrollData(dirRight); break;
        // A page is the width of the scrolling band, not of the whole client area, so the columns
        // outside the band do not count towards it.
        case scPageUp: SetLeftPos(FLeftPos - band.Width()); break;
        case scPageDown: SetLeftPos(FLeftPos + band.Width()); break;
        case scTrack: SetLeftPos(AScrollPos); break;
        default: break;
        }
        // Hands back the position really reached after clamping, so the caller's thumb does not
        // keep a value the view refused.
        AScrollPos = FLeftPos;
        return;
    }
    switch (AScrollCode) {
    case scLineUp: ScrollData(dirUp); break;
    case scLineDown: ScrollData(dirDown); break;
    case scPageUp: ScrollPage(false); break;
    case scPageDown: ScrollPage(true); break;
    // In grid mode the data window moves once, when the thumb is let go.
    case scPosition:
        if (isGridMode())
            SetScrollBarPos(AScrollPos);
        break;
    case scTrack:
        if (!isGridMode())
            SetScrollBarPos(AScrollPos);
        break;
    default: break;
    }
    AScrollPos = GetScrollBarPos();
}

bool TvlGridTableController::CanScrollData(TvlDirection ADirection)
{
    switch (ADirection) {
    case dirLeft: return FLeftPos != 0;
    // Tries the step on a copy and sees whether clamping leaves any movement. With a limit of 300,
    // position 295 gives 305, clamped to 300, so scrolling is possible; at 300 it is not. The
    // downward case works the same way with the top record.
    case dirRight: {
        int value = FLeftPos + HorzScrollStep;
        CheckLeftPos(value);
        return value != FLeftPos;
    }
    case dirUp: return TopRecordIndex() != 0;
    case dirDown: {
        int value = TopRecordIndex() + 1;
        CheckTopRecordIndex(value);
        return value != TopRecordIndex();
    }
    default: return false;
    }
}

void TvlGridTableController::ScrollData(TvlDirection ADirection)
{
    switch (ADirection) {
    case dirLeft: SetLeftPos(FLeftPos - HorzScrollStep); break;
    case dirRight: SetLeftPos(FLeftPos + HorzScrollStep); break;
    case dirUp: ScrollRecords(false, 1); break;
    case dirDown: ScrollRecords(true, 1); break;
    default: break;
    }
}

// With 10 visible records and top record 20 the new top is 29. The step is at least 1, so a view
// showing a single record still advances.
void TvlGridTableController::ScrollPageDown()
{
    if (TopRecordIndex() == -1)
        return;
    // The last visible row becomes the first one.
    SetTopRecordIndex(TopRecordIndex() + std::max(VisibleRecordCount() - 1, 1));
}

void TvlGridTableController::ScrollPageUp()
{
    const int top = TopRecordIndex();
    if (top == -1)
        return;
    int count;
    if (top == 0) {
        // In grid mode record 0 is only the start of the loaded data window, so paging up goes on
        // from there with a negative target index.
        if (!isGridMode())
            return;
        count = VisibleRecordCount();
    } else {
        count = GetPageRecordCount(top, false);
        // A page that reaches record 0 without filling the view is stretched to a full one. With
        // top 4, count 5 and 10 visible records, the target becomes 4 - 9 = -5 instead of 0.
        if (isGridMode() && count - 1 == top && count < VisibleRecordCount())
            count = VisibleRecordCount();
    }
    // The old first row becomes the last one of the new page.
    if (count <= 1)
        SetTopRecordIndex(top - 1);
    else if (isGridMode())
        SetTopRecordIndex(top - (count - 1));
    else
        InternalSetTopRecordIndex(top - (count - 1));
}

TvlDirection TvlGridTableController::GetDragScrollDirection(int X, int Y)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    if (viewInfo == nullptr)
        return dirNone;
    TRect r;
    viewInfo->VertScrollBand(r);
    // The vertical band is tested first, so in a corner where both margins meet, the rows scroll.
    // For a band from 50 to 250, Y below 65 scrolls up and Y from 235 scrolls down.
    if (PtInRect(r, TPoint{X, Y})) {
        if (Y < r.Top + DragScrollMargin)
            return dirUp;
        if (Y >= r.Bottom - DragScrollMargin)
            return dirDown;
    }
    viewInfo->HorzScrollBand(r);
    if (PtInRect(r, TPoint{X, Y})) {
        if (X < r.Left + DragScrollMargin)
            return dirLeft;
        if (X >= r.Right - DragScrollMargin)
            return dirRight;
    }
    return dirNone;
}

std::unique_ptr<TvlCustomGridDragOpenInfo>
TvlGridTableController::GetDragOpenInfo(const TvlCustomGridHitTest* AHitTest) const
{
    // The base class's answer wins; the detail tab is considered only when it has none.
    if (std::unique_ptr<TvlCustomGridDragOpenInfo> result = TvlCustomGridTableController::GetDragOpenInfo(AHitTest))
        return result;
    const auto* tab = dynamic_cast<const TvlGridDetailsSiteTabHitTest*>(AHitTest);
    if (tab == nullptr || tab->Level == nullptr || dynamic_cast<TvlGridMasterDataRow*>(tab->Record) == nullptr)
        return nullptr;
    return std::make_unique<TvlGridDragOpenInfoMasterDataRowTab>(tab->Level, tab->Record);
}

void TvlGridTableController::CheckScrolling(const TPoint& P)
{
    TvlGridTableViewInfo* viewInfo = ViewInfo();
    TvlDirection direction = dirNone;
    if (viewInfo != nullptr) {
        TRect r;
        viewInfo->HorzScrollBand(r);
        if (PtInRect(r, P)) {
            if (P.X < r.Left + DragScrollMargin)
                direction = dirLeft;
            else if (P.X >= r.Right - DragScrollMargin)
                direction = dirRight;
        }
    }
    // Set on every call, so leaving the margins passes dirNone and ends a scroll started earlier.
    SetScrollDirection(direction);
}

// ---- keys and the mouse ---------------------------------------------------------------------

void TvlGridTableController::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Taken before the base class handles the key, since that may move the focus and the selection
    // check needs the item focused before.
    TvlCustomGridTableItem* focusedItem = FocusedItem();
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    TvlCustomGridTableController::KeyDown(Key, Shift);
    // The link is asked first because a key handler may have destroyed the view, and this
    // controller's methods must not be called after that.
    if (Key != 0 && link->GridView() != nullptr && NeedsCellKeySelection(focusedItem))
        DoCellKeySelection(Key, Shift);
}

// Works in three stages: special rows and neighbouring cells first, then the base class, then the
// table's own moves if the key is still unused. The early returns after a successful move leave
// Key as it is, so KeyDown can still update the cell selection.
void TvlGridTableController::DoKeyDown(uint16_t& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_PRIOR:
        if (GoUpIntoSpecialRows())
            return;
        // Nothing is above the special rows: the key goes no further.
        if (IsSpecialRowFocused()) {
            Key = 0;
            return;
        }
        break;
    case VK_NEXT:
        if (GoDownFromSpecialRows())
            return;
        break;
    // Left and Right first try the neighbouring cell of the record.
    case VK_LEFT:
    case VK_RIGHT:
        if (FocusNextCell(Key == VK_RIGHT))
            return;
        break;
    default:
        break;
    }
    TvlCustomGridTableController::DoKeyDown(Key, Shift);
    if (Key == 0)
        return;
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    const bool ctrl = Shift.Contains(ssCtrl);
    TvlCustomGridRecord* record = GetFocusedRecord();
    // Home and End move between cells only in a record whose cells can take the focus; otherwise,
    // or with Ctrl, they go to the first or last record.
    const bool hasCells = record != nullptr && record->CanFocusCells();
    switch (Key) {
    // The selection follows after the key (with Shift it grows from the
    // anchor): the move alone must not reset it.
    case VK_END:
        if (ctrl || !hasCells)
            GoToLast(false, false);
        else
            FocusNextItem(-1, false, true, false);
        break;
    case VK_HOME:
        if (ctrl || !hasCells)
            GoToFirst(false);
        else
            FocusNextItem(-1, true, true, false);
        break;
    // No further cell: the view scrolls instead.
    case VK_LEFT: ScrollData(dirLeft); break;
    case VK_RIGHT: ScrollData(dirRight); break;
    case VK_UP:
    case VK_DOWN: {
        const bool down = Key == VK_DOWN;
        if (down ? GoDownFromSpecialRows() : GoUpIntoSpecialRows())
            break;
        const bool shift = Shift.Contains(ssShift);
        // From a special row the search starts at -1, before the first data record, rather than at
        // the focused record's index.
        const bool special = IsSpecialRowFocused();
        const bool moved =
            FocusNextRecord(special ? -1 : FocusedRecordIndex(), down, !shift, !shift, false);
        // Nothing to move to from a special row: the key is used up, so KeyDown does no cell
        // selection for it.
        if (!moved && special && link->GridView() != nullptr)
            Key = 0;
        // The link is tested before MultiSelect, as the focus change may have run code that
        // destroyed the view.
        if (link->GridView() != nullptr && !MultiSelect())
            updateSite();
        break;
    }
    default: break;
    }
}

void TvlGridTableController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The hit test is held across the press: its handlers may run
    // application code that hit-tests again.
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    // The unchecked cast below relies on code 203 being reported only by the sizing edge hit test.
    // After a best fit the base class does not see the press; without a target column it is
    // handled as an ordinary one.
    if (Button == mbLeft && Shift.Contains(ssDouble) && hitTest != nullptr && hitTest->HitTestCode() == 203) {
        if (auto* column = static_cast<TvlGridColumnHeaderHorzSizingEdgeHitTest*>(hitTest.get())->TargetColumn) {
            column->ApplyBestFit(true, true);
            return;
        }
    }
    TvlCustomGridTableController::MouseDown(Button, Shift, X, Y);
}
