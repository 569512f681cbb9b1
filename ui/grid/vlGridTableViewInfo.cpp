// The table view's layout: the parts along the edges, rows below the
// header row with one data cell under each column header, the footer and
// the indicator; and the arithmetic of data width, indents, grid lines and
// scroll rectangles.
#include "ui/grid/vlGridTableViewInfo.h"

#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewHitTests.h"
#include "ui/grid/vlGridTableViewInfoFooters.h"

#include <algorithm>
#include <climits>

#include <QCoreApplication>

#include "platform/controls/Forms.h"
#include "ui/data/vlCustomData.h"
#include "ui/foundation/vlClasses.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridStrs.h"

namespace {

template <class T, class Base, class... Args>
auto cellClass()
{
    return &vlGridCreate<T, Base, Args...>;
}

TvlGridCellPainterClass painterOf(TvlGridCellPainterClass AClass) { return AClass; }

// Names the factory that makes painter T for a canvas and a cell. Passing its address through
// painterOf converts it to the one type that the GetPainterClass functions return, whatever T is.
template <class T>
TvlGridCellPainterClass painter()
{
    return painterOf(&vlGridCreate<T, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>);
}

}  // namespace

// ---- cache -------------------------------------------------------------------------------------

void TvlGridTableViewInfoCacheItem::UnassignValues(bool AKeepMaster)
{
    // The preview height is cached beside the values of the base and has to fall with them.
    // Otherwise TvlGridPreviewCellViewInfo::CalculateHeight would go on returning a height
    // measured for an earlier text, font or width. AKeepMaster concerns the base; the preview
    // height is dropped either way.
    TvlCustomGridTableViewInfoCacheItem::UnassignValues(AKeepMaster);
    FIsPreviewHeightAssigned = false;
}

// ---- the table view's handler classes ----------------------------------------------------------

TvlCustomGridView::TViewInfoClass TvlGridTableView::GetViewInfoClass() const
{
    return &vlGridCreate<TvlGridTableViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
}

TvlCustomGridView::TPainterClass TvlGridTableView::GetPainterClass() const
{
    return &vlGridCreate<TvlGridTablePainter, TvlCustomGridPainter, TvlCustomGridView*>;
}

TvlCustomGridView::TViewInfoCacheClass TvlGridTableView::GetViewInfoCacheClass() const
{
    return &vlGridCreate<TvlGridTableViewInfoCache, TvlCustomGridViewInfoCache, TvlCustomGridView*>;
}

TvlCustomGridRecordViewInfoClass TvlGridDataRow::GetViewInfoClass() const
{
    return &vlGridCreate<TvlGridDataRowViewInfo, TvlCustomGridRecordViewInfo, TvlCustomGridRecordsViewInfo*,
                         TvlCustomGridRecord*>;
}

// ---- column header -------------------------------------------------------------------------------

TvlGridColumnHeaderViewInfo::TvlGridColumnHeaderViewInfo(TvlGridColumnContainerViewInfo* AContainer, TvlGridColumn* AColumn)
    : TvlCustomGridViewCellViewInfo(AContainer->GridViewInfo()), FContainer(AContainer), FColumn(AColumn)
{
    // -1 marks the width as not yet measured. SetWidth stores it in FWidthCache too, so the first
    // CalculateWidth asks the container for the real value.
    SetWidth(-1);
}

TvlGridTableView* TvlGridColumnHeaderViewInfo::GridView() const { return FContainer->GridView(); }

TvlGridTableViewInfo* TvlGridColumnHeaderViewInfo::TableViewInfo() const { return FContainer->TableViewInfo(); }

int TvlGridColumnHeaderViewInfo::CalculateHeight()
{
    return GetTextCellHeight(TableViewInfo(), LookAndFeelPainter());
}

// Text height plus 4 pixels and two borders: a text 13 high with borders of 2 gives 21. AParam has
// to be a look-and-feel painter or null, since the cast is not checked; HeaderBorderWidth counts a
// null painter as no border.
int TvlGridColumnHeaderViewInfo::GetCellHeight(int ATextHeight, const void* AParam)
{
    return ATextHeight + 4 + 2 * HeaderBorderWidth(static_cast<const TvlCustomLookAndFeelPainter*>(AParam));
}

int TvlGridColumnHeaderViewInfo::HeaderBorderWidth(const TvlCustomLookAndFeelPainter* APainter)
{
    return APainter != nullptr ? APainter->HeaderBorderWidth() : 0;
}

// The container decides the width: the header row adds indents to the column's width, the group-by
// box takes the best fit and the footer follows the header above. The answer is kept until
// SetWidth replaces it; storing -1 there makes the next call measure again.
int TvlGridColumnHeaderViewInfo::CalculateWidth()
{
    if (FWidthCache == -1)
        FWidthCache = FContainer->GetItemWidth(FColumn);
    return FWidthCache;
}

// The column's handler is asked before the view's, and the view's runs only if the column's left
// done false. A column can so take over the drawing of its header from a handler that serves the
// whole view.
bool TvlGridColumnHeaderViewInfo::DoCustomDraw(TvlCanvas* ACanvas)
{
    if (TvlCustomGridViewCellViewInfo::DoCustomDraw(ACanvas))
        return true;
    bool done = false;
    FColumn->DoCustomDrawHeader(ACanvas, this, done);
    return done || GridView()->DoCustomDrawColumnHeader(ACanvas, this);
}

bool TvlGridColumnHeaderViewInfo::HasCustomDraw()
{
    return FColumn->OnCustomDrawHeader().Assigned() || GridView()->OnCustomDrawColumnHeader().Assigned();
}

void TvlGridColumnHeaderViewInfo::DoCalculateParams()
{
    // GetBorders passes Neighbors to the painter, so it is filled before the base computes the
    // parameters; anything asked about borders from there on sees the present neighbours and not
    // those of an earlier column order.
    Neighbors = FContainer->GetItemNeighbors(FColumn);
    TvlCustomGridViewCellViewInfo::DoCalculateParams();
}

TAlignment TvlGridColumnHeaderViewInfo::GetAlignmentHorz() { return FColumn->HeaderAlignmentHorz(); }

TvlAlignmentVert TvlGridColumnHeaderViewInfo::GetAlignmentVert() { return FColumn->HeaderAlignmentVert(); }

void TvlGridColumnHeaderViewInfo::GetVisibleArea(TRect& R) { FContainer->GetItemVisibleArea(this, R); }

const TBitmap* TvlGridColumnHeaderViewInfo::GetBackgroundBitmap() { return TableViewInfo()->HeaderLayout()->HeaderBitmap(); }

TvlBorders TvlGridColumnHeaderViewInfo::GetBorders() { return LookAndFeelPainter()->HeaderBorders(Neighbors); }

int TvlGridColumnHeaderViewInfo::GetBorderWidth(TvlBorder ASide)
{
    (void)ASide;
    return HeaderBorderWidth(LookAndFeelPainter());
}

TvlCanvas* TvlGridColumnHeaderViewInfo::GetCanvas() { return GridViewInfo()->Canvas(); }

// GetHeight, GetWidth and GetBounds leave out FExtraTop and FExtraLeft, while Bounds holds the
// larger frame that is drawn. A header placed at 100 with width 80 and a left border of 1 to cover
// has Bounds from 99 to 180, but GetBounds starts at 100 and GetWidth gives 80. Code that lines
// cells up with headers has to use these functions.
int TvlGridColumnHeaderViewInfo::GetHeight() { return TvlCustomGridViewCellViewInfo::GetHeight() - FExtraTop; }

int TvlGridColumnHeaderViewInfo::GetWidth() { return TvlCustomGridViewCellViewInfo::GetWidth() - FExtraLeft; }

void TvlGridColumnHeaderViewInfo::GetBounds(TRect& R)
{
    TvlCustomGridViewCellViewInfo::GetBounds(R);
    R.Left += FExtraLeft;
    R.Top += FExtraTop;
}

TvlGridCellPainterClass TvlGridColumnHeaderViewInfo::GetPainterClass() { return painter<TvlGridColumnHeaderPainter>(); }

bool TvlGridColumnHeaderViewInfo::HasHint() { return GridView()->OptionsBehavior()->ColumnHeaderHints(); }

// Mouse states are needed if the painter highlights hot headers or if an area changes with the
// header's state. Without the second test such an area would not learn that the pointer came or
// went.
bool TvlGridColumnHeaderViewInfo::UsesMouseStates()
{
    if (LookAndFeelPainter()->IsHeaderHotTrack())
        return true;
    return std::any_of(FAreas.begin(), FAreas.end(), [](const auto& AArea) { return AArea->DependsOnHeaderState(); });
}

void TvlGridColumnHeaderViewInfo::StateChanged(TvlGridCellMouseState APrevState)
{
    // A filter button shown only under the mouse comes and goes with the
    // header's state, and the caption gives it room.
    if (!IsDestroying() && Calculated() &&
        std::any_of(FAreas.begin(), FAreas.end(), [](const auto& AArea) { return AArea->DependsOnHeaderState(); }))
        Recalculate();
    // The base is told after the recalculation, so it works with the new places of caption and
    // areas. Before the first layout there is nothing to redo, and during destruction the areas
    // must be left alone.
    TvlCustomGridViewCellViewInfo::StateChanged(APrevState);
}

namespace {
// Brings the area classes to one signature, so that EnumAreaClasses can hand them on as plain
// TAreaClass values and AfterConstruction can make them without knowing which they are.
template <class T>
TvlGridCellViewInfoPtr<TvlGridColumnHeaderAreaViewInfo> createArea(TvlGridColumnHeaderViewInfo* AHeader)
{
    return vlGridCreateCell<T>(AHeader);
}
}  // namespace

// Made here rather than in the constructor so that a descendant's choice
// of areas (a footer cell has none) applies.
void TvlGridColumnHeaderViewInfo::AfterConstruction()
{
    TvlCustomGridViewCellViewInfo::AfterConstruction();
    EnumAreaClasses([this](TAreaClass AClass) { FAreas.push_back(AClass(this)); });
}

// The order matters twice. CalculateTextArea places the areas in it, so of two on the same side of
// the text area the earlier one lies further out. GetHitTest asks them in it, so the sizing edge
// wins where it overlaps another area.
void TvlGridColumnHeaderViewInfo::EnumAreaClasses(const std::function<void(TAreaClass)>& AProc)
{
    if (ShowsSizingEdge())
        AProc(&createArea<TvlGridColumnHeaderHorzSizingEdgeViewInfo>);
    if (ShowsFilterButton())
        AProc(&createArea<TvlGridColumnHeaderFilterButtonViewInfo>);
    if (ShowsSortingMark())
        AProc(&createArea<TvlGridColumnHeaderSortingMarkViewInfo>);
    if (ShowsGlyph())
        AProc(&createArea<TvlGridColumnHeaderGlyphViewInfo>);
}

bool TvlGridColumnHeaderViewInfo::ShowsFilterButton() { return FColumn->CanFilter(true); }

bool TvlGridColumnHeaderViewInfo::ShowsSizingEdge()
{
    // Sizing belongs to the header row. A header in the group-by box is as wide as its content
    // needs, so dragging its edge would have no width to change.
    return FColumn->CanHorzSize() && FContainer->Kind() == TvlGridColumnContainerViewInfo::ckHeader;
}

bool TvlGridColumnHeaderViewInfo::ShowsSortingMark() { return FColumn->SortOrder() != soNone; }

bool TvlGridColumnHeaderViewInfo::ShowsGlyph() { return FColumn->HeaderGlyph() != nullptr && !FColumn->HeaderGlyph()->Empty(); }

// Tells whether the caption needs a 2-pixel gap towards the areas on that side; without a caption
// there is nothing to keep apart. CalculateTextArea and GetBestFitWidth both ask here and have to
// agree, or a column at its best fit would cut its caption.
bool TvlGridColumnHeaderViewInfo::HasAreaOnSide(TAlignment ASide)
{
    if (Text.isEmpty())
        return false;
    return std::any_of(FAreas.begin(), FAreas.end(),
                       [ASide](const auto& AArea) { return AArea->TakesSpace() && AArea->GetAlignmentHorz() == ASide; });
}

bool TvlGridColumnHeaderViewInfo::CalculateMultiLine() { return FContainer->ItemsMultiLine(); }

// The caption may be painted on several lines although its height was measured as one: the header
// row allows this when its height is fixed by the option, as the lines then have to fit the given
// height.
bool TvlGridColumnHeaderViewInfo::CalculateMultiLinePainting()
{
    return MultiLine || FContainer->ItemMultiLinePainting(this);
}

bool TvlGridColumnHeaderViewInfo::ShowEndEllipsis() { return GridView()->OptionsView()->HeaderEndEllipsis(); }

void TvlGridColumnHeaderViewInfo::GetText(String& S)
{
    if (FColumn->Options()->ShowCaption())
        GetCaption(S);
    else
        S.clear();
}

void TvlGridColumnHeaderViewInfo::GetCaption(String& S) { S = FColumn->GetHeaderCaption(); }

void TvlGridColumnHeaderViewInfo::GetViewParams(TvlViewParams& AParams) { FColumn->Styles()->GetHeaderParams(AParams); }

// TextArea and the areas hold absolute coordinates that the base knows nothing of, so they are
// moved here. An area that is not calculated has no place to move yet.
void TvlGridColumnHeaderViewInfo::DoOffset(int DX, int DY)
{
    TvlCustomGridViewCellViewInfo::DoOffset(DX, DY);
    OffsetRect(TextArea, DX, DY);
    for (auto& area : FAreas)
        if (area->Calculated())
            area->Offset(DX, DY);
}

// Keeps the cached widths in step: FWidthCache answers CalculateWidth from now on, and 0 in
// FRealWidthCache makes RealWidth subtract the indents again. Changing the width past this
// function would leave the data cells at the old size.
void TvlGridColumnHeaderViewInfo::SetWidth(int Value)
{
    TvlCustomGridViewCellViewInfo::SetWidth(Value);
    FWidthCache = Value;
    FRealWidthCache = 0;
}

// Tests whether the header overlaps the client area, with edges that merely touch counted as
// outside. For a client area from 20 to 220, a header starting at 220 or ending at 20 is hidden
// and one starting at 219 is visible. Data cells and footer cells are laid out by this flag.
void TvlGridColumnHeaderViewInfo::ComputeVisible(int ALeft, int AWidth)
{
    TRect client;
    TableViewInfo()->ClientBounds(client);
    Visible = ALeft < client.Right && client.Left < ALeft + AWidth;
}

void TvlGridColumnHeaderViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Cleared before anything is measured: GetWidth and GetHeight subtract these values, so a
    // second layout would otherwise still count the extension of the first.
    FExtraLeft = 0;
    FExtraTop = 0;
    if (AWidth == -1)
        AWidth = CalculateWidth();
    ComputeVisible(ALeft, AWidth);
    // A border the painter leaves to the neighbour is covered by drawing
    // one border further out with a full frame.
    CalculateParams();
    const TvlBorders borders = GetBorders();
    if (!borders.Contains(bLeft)) {
        FExtraLeft = GetBorderWidth(bLeft);
        ALeft -= FExtraLeft;
        AWidth += FExtraLeft;
    }
    // The top is handled as the left, except that a height of -1 asks the base to measure and has
    // to stay -1; adding the border to it would turn the marker into a height.
    if (!borders.Contains(bTop)) {
        FExtraTop = GetBorderWidth(bTop);
        ATop -= FExtraTop;
        if (AHeight != -1)
            AHeight += FExtraTop;
    }
    // The result of the scroll test is carried over the base call, which knows nothing of it, so
    // that a header scrolled out stays marked as hidden.
    const bool visible = Visible;
    TvlCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    Visible = visible;
    // Set after the base call so that the full frame wins over the reduced set that GetBorders
    // gives; the extended bounds already hold room for it.
    Borders = vlBordersAll;
    CalculateTextArea();
}

// Starts from the base text area and lets the areas cut off their strips in turn; the gaps come
// last, when the edges are final. In a text area from 0 to 100, an area 16 wide on the right that
// takes space leaves 0 to 84, and the gap makes it 0 to 82.
void TvlGridColumnHeaderViewInfo::CalculateTextArea()
{
    TvlCustomGridViewCellViewInfo::GetTextAreaBounds(TextArea);
    for (auto& area : FAreas)
        area->Place(Bounds, TextArea);
    if (HasAreaOnSide(taLeftJustify))
        TextArea.Left += 2;
    if (HasAreaOnSide(taRightJustify))
        TextArea.Right -= 2;
}

// The maximum is applied last and would win over the minimum, but GetMaxWidth gives nothing below
// GetMinWidth, so the result keeps both limits.
void TvlGridColumnHeaderViewInfo::CheckWidth(int& AWidth)
{
    AWidth = std::max(AWidth, GetMinWidth());
    AWidth = std::min(AWidth, GetMaxWidth());
}

int TvlGridColumnHeaderViewInfo::RealLeft() { return Bounds.Right - RealWidth(); }

// The width the data cells get: the header's width without the level indents, which the leftmost
// header spans as well. With a width of 140 and two indents of 20 it is 100, and RealLeft lies 40
// to the right of the header's left edge. A cached 0 stands for not yet computed, and SetWidth
// puts it back.
int TvlGridColumnHeaderViewInfo::RealWidth()
{
    if (FRealWidthCache == 0)
        FRealWidthCache = GetWidth() - FContainer->ColumnIndent(FColumn);
    return FRealWidthCache;
}

// The controller remembers the pressed column, not the cell. A header made anew during the press,
// with a normal state of its own, is therefore still drawn as pressed.
bool TvlGridColumnHeaderViewInfo::IsPressed()
{
    if (State() == gcmsPressed)
        return true;
    auto* controller = dynamic_cast<TvlGridTableController*>(GridView()->Controller());
    return controller != nullptr && controller->PressedColumn() == FColumn;
}

// A single left press on a header that can be pressed marks the column with the controller and
// then runs its click handlers; other presses get the base's answer. The header may be gone when
// DoHeaderClick returns, so nothing after it may use a member, and the answer is a constant.
bool TvlGridColumnHeaderViewInfo::MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    bool result = TvlCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
    if (AButton != mbLeft || AShift.Contains(ssDouble) || !CanPress())
        return result;
    if (auto* controller = dynamic_cast<TvlGridTableController*>(GridView()->Controller())) {
        // The handlers may lay the view out again and free this cell.
        TvlGridColumn* column = FColumn;
        controller->SetPressedColumn(column);
        column->DoHeaderClick();
    }
    return true;
}

bool TvlGridColumnHeaderViewInfo::IsFixed() const { return FColumn->IsWidthFixed(); }

bool TvlGridColumnHeaderViewInfo::InHeaderRow() const { return FContainer == TableViewInfo()->HeaderLayout(); }

// For a fixed column the minimum is its present width. Together with the upper limit this keeps
// CheckWidth and the sums of GetMaxWidth from shrinking it.
int TvlGridColumnHeaderViewInfo::GetMinWidth()
{
    if (IsFixed())
        return CalculateWidth();
    return FContainer->GetItemMinWidth(FColumn);
}

// Under auto width the headers share the client width, so a column can grow as far as others can
// give way. Those before it keep their width and those after it shrink to their minimum; the last
// column takes from the ones before it. With a client width of 500, widths 100, 150 and 250 and
// minimums of 50, the limits are 400, 350 and 400.
int TvlGridColumnHeaderViewInfo::GetMaxWidth()
{
    TvlGridTableView* view = GridView();
    if (!view->OptionsView()->ColumnAutoWidth())
        return INT_MAX;
    int result = TableViewInfo()->ClientWidth();
    const int count = FContainer->Count();
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (FContainer->Items(i) == this)
            index = i;
    if (index == count - 1) {
        for (int i = 0; i < index; ++i)
            result -= FContainer->Items(i)->GetMinWidth();
    } else {
        for (int i = 0; i < index; ++i)
            result -= FContainer->Items(i)->CalculateWidth();
        for (int i = index + 1; i < count; ++i)
            result -= FContainer->Items(i)->GetMinWidth();
    }
    // In a client area too narrow for the other columns the difference can fall below the minimum
    // or even below zero; the own minimum then holds.
    return std::max(result, GetMinWidth());
}

void TvlGridColumnHeaderViewInfo::InitAutoWidthItem(TvlAutoWidthItem* AItem)
{
    AItem->MinWidth = GetMinWidth();
    AItem->Width = CalculateWidth();
    AItem->Fixed = IsFixed();
}

// Adds up what CalculateTextArea will take away again: the caption's width, the 2-pixel gaps and
// the areas that take space. The parameters come first, as the text is measured with their font
// and a best fit may be asked before the header is laid out. FExtraLeft is frame, not content, and
// is left out.
int TvlGridColumnHeaderViewInfo::GetBestFitWidth()
{
    CalculateParams();
    int result = TvlCustomGridViewCellViewInfo::GetBestFitWidth() - FExtraLeft;
    if (HasAreaOnSide(taLeftJustify))
        result += 2;
    if (HasAreaOnSide(taRightJustify))
        result += 2;
    for (auto& area : FAreas)
        if (area->TakesSpace())
            result += area->CalculateWidth();
    return result;
}

// ---- column header areas ---------------------------------------------------------------------------------

TvlGridColumnHeaderAreaViewInfo::TvlGridColumnHeaderAreaViewInfo(TvlGridColumnHeaderViewInfo* AColumnHeader)
    : TvlCustomGridViewCellViewInfo(AColumnHeader->GridViewInfo()), FColumnHeader(AColumnHeader)
{
}

TvlCanvas* TvlGridColumnHeaderAreaViewInfo::GetCanvas() { return GridViewInfo()->Canvas(); }

// Finds the area's rectangle inside r, which is either what is left of the text area or the whole
// header. An area that takes space moves the edge of ATextArea inwards, and the next area starts
// from there. A width or height of 0 leaves that dimension as large as r.
void TvlGridColumnHeaderAreaViewInfo::Place(const TRect& AHeaderBounds, TRect& ATextArea)
{
    TRect r = UsesTextArea() ? ATextArea : AHeaderBounds;
    TRect b = r;
    const int w = GetWidth();
    const int h = GetHeight();
    if (w != 0) {
        switch (GetAlignmentHorz()) {
        case taLeftJustify:
            b.Right = b.Left + w;
            if (TakesSpace())
                ATextArea.Left = b.Right;
            break;
        case taRightJustify:
            b.Left = b.Right - w;
            if (TakesSpace())
                ATextArea.Right = b.Left;
            break;
        case taCenter: {
            // A centred area would cover a centred caption, unless one stands at the top and the
            // other at the bottom; in that case both can use the full width.
            const TvlAlignmentVert own = GetAlignmentVert();
            const TvlAlignmentVert caption = FColumnHeader->GetAlignmentVert();
            const bool opposite = (own == vaTop && caption == vaBottom) || (own == vaBottom && caption == vaTop);
            const int d = r.Width();
            if (TakesSpace() && FColumnHeader->GetAlignmentHorz() == taCenter && !opposite) {
                // Area and caption form one centred group, the area first.
                const int t = FColumnHeader->TextWidthWithOffset();
                // Centres the pair: in 100 pixels an area of 16 and a caption of 44 start at 20,
                // so the area ends at 36 and the caption gets 36 to 80. If they do not fit, the
                // area starts at the left edge and the caption gets what remains.
                if (w + t < d)
                    b.Left += (d - w - t) / 2;
                b.Right = b.Left + w;
                ATextArea.Left = b.Right;
                ATextArea.Right = std::min(ATextArea.Right, ATextArea.Left + t);
            } else {
                // Here the area is centred by itself and ATextArea keeps its width: the area
                // either takes no space or does not stand in the caption's way.
                b.Left += (d - w) / 2;
                b.Right = b.Left + w;
            }
            break;
        }
        }
    }
    if (h != 0) {
        switch (GetAlignmentVert()) {
        case vaTop:
            b.Bottom = b.Top + h;
            break;
        case vaBottom:
            b.Top = b.Bottom - h;
            break;
        case vaCenter:
            b.Top += (r.Height() - h) / 2;
            b.Bottom = b.Top + h;
            break;
        }
    }
    CalculateRect(b);
}

// Half the width of the edge reaches over the next header: an edge 8 wide placed at 192 to 200 is
// moved by 4 to 196 to 204, so that it can be grasped from both sides of the border.
void TvlGridColumnHeaderHorzSizingEdgeViewInfo::Place(const TRect& AHeaderBounds, TRect& ATextArea)
{
    TvlGridColumnHeaderAreaViewInfo::Place(AHeaderBounds, ATextArea);
    // It straddles the header's right edge.
    Offset(CalculateWidth() / 2, 0);
}

// A double click fits the column to its content and ends here. The base is not called, as it would
// treat the second press as the start of another action on the edge.
bool TvlGridColumnHeaderHorzSizingEdgeViewInfo::MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    if (AButton == mbLeft && AShift.Contains(ssDouble)) {
        Column()->ApplyBestFit(true, true);
        return true;
    }
    return TvlGridColumnHeaderAreaViewInfo::MouseDown(AHitTest, AButton, AShift);
}

TPoint TvlGridColumnHeaderFilterButtonViewInfo::AreaSize()
{
    TPoint size;
    LookAndFeelPainter()->FilterButtonSize(size);
    return size;
}

bool TvlGridColumnHeaderFilterButtonViewInfo::AlwaysShown()
{
    return GridView()->OptionsView()->ShowItemFilterButtons() == sfbAlways;
}

// Where the button is not shown permanently it appears while the header is hot or pressed. Its own
// pressed state counts too, so it does not vanish under a press when the header's state falls back
// to normal.
bool TvlGridColumnHeaderFilterButtonViewInfo::GetVisible()
{
    return AlwaysShown() || ColumnHeader()->State() != gcmsNormal || State() == gcmsPressed;
}

// A hidden button may still claim room: the group-by box asks for this while it measures its
// tiles, so that they are wide enough for the button when it appears.
bool TvlGridColumnHeaderFilterButtonViewInfo::TakesSpace() { return ColumnHeader()->ReservesFilterButtonSpace() || GetVisible(); }

TvlGridCellPainterClass TvlGridColumnHeaderFilterButtonViewInfo::GetPainterClass()
{
    return painter<TvlGridColumnHeaderFilterButtonPainter>();
}

// The filter popup opens under the whole header.
void TvlGridColumnHeaderFilterButtonViewInfo::GetOwnerBounds(TRect& R)
{
    R = Bounds;
    R.Left = ColumnHeader()->Bounds.Left;
    R.Right = ColumnHeader()->Bounds.Right;
}

// While the button is pressed the header is put back to hot after the base has handled the move.
// The header then looks neither pressed nor left by the pointer, and its caption keeps the room
// for the button.
bool TvlGridColumnHeaderFilterButtonViewInfo::MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift)
{
    const bool result = TvlGridColumnHeaderAreaViewInfo::MouseMove(AHitTest, AShift);
    if (State() == gcmsPressed)
        ColumnHeader()->SetState(gcmsHot);
    return result;
}

// A button that has just disappeared may give its room back to the caption, so the header is laid
// out and drawn again. During destruction the header is left alone.
void TvlGridColumnHeaderFilterButtonViewInfo::StateChanged(TvlGridCellMouseState APrevState)
{
    if (!IsDestroying() && !GetVisible())
        ColumnHeader()->RecalculateAndUpdate();
    TvlGridColumnHeaderAreaViewInfo::StateChanged(APrevState);
}

TPoint TvlGridColumnHeaderSortingMarkViewInfo::AreaSize()
{
    TPoint size;
    LookAndFeelPainter()->SortingMarkAreaSize(size);
    return size;
}

TvlGridCellPainterClass TvlGridColumnHeaderSortingMarkViewInfo::GetPainterClass()
{
    return painter<TvlGridColumnHeaderSortingMarkPainter>();
}

// Relies on ShowsGlyph: this area is made for a column with a glyph that is not empty, so the
// pointer is not tested again.
TPoint TvlGridColumnHeaderGlyphViewInfo::AreaSize() { return TPoint{Column()->HeaderGlyph()->Width(), Column()->HeaderGlyph()->Height()}; }

TAlignment TvlGridColumnHeaderGlyphViewInfo::GetAlignmentHorz() { return Column()->HeaderGlyphAlignmentHorz(); }

TvlAlignmentVert TvlGridColumnHeaderGlyphViewInfo::GetAlignmentVert() { return Column()->HeaderGlyphAlignmentVert(); }

TvlGridCellPainterClass TvlGridColumnHeaderGlyphViewInfo::GetPainterClass() { return painter<TvlGridColumnHeaderGlyphPainter>(); }

// ---- column container ------------------------------------------------------------------------------

TvlGridColumnContainerViewInfo::TvlGridColumnContainerViewInfo(TvlGridTableViewInfo* AGridViewInfo)
    : TvlCustomGridPartViewInfo(AGridViewInfo)
{
}

// The headers are freed in the body, while the members of the container are still alive, and not
// later in the course of member destruction, whose order depends on the declaration.
TvlGridColumnContainerViewInfo::~TvlGridColumnContainerViewInfo() { FItems.clear(); }

TvlGridTableView* TvlGridColumnContainerViewInfo::GridView() const
{
    return static_cast<TvlGridTableView*>(TvlCustomGridPartViewInfo::GridView());
}

TvlGridTableViewInfo* TvlGridColumnContainerViewInfo::TableViewInfo() const
{
    return static_cast<TvlGridTableViewInfo*>(GridViewInfo());
}

TvlGridCellPainterClass TvlGridColumnContainerViewInfo::GetPainterClass() { return painter<TvlGridColumnContainerPainter>(); }

TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> TvlGridColumnContainerViewInfo::CreateItem(int AIndex)
{
    return vlGridCreateCell<TvlGridColumnHeaderViewInfo>(this, GetColumn(AIndex));
}

// Makes room for the headers but not the headers themselves; Items makes each when it is first
// asked for. A negative count is raised to 0 before the conversion to size_t, where it would
// become huge. FItemsCreated is set for an empty container too, so that it is not listed again at
// every access.
void TvlGridColumnContainerViewInfo::CreateItems()
{
    FItems.clear();
    FItems.resize(size_t(std::max(0, ItemCount())));
    FItemsCreated = true;
}

void TvlGridColumnContainerViewInfo::FreeItems()
{
    FItems.clear();
    FItemsCreated = false;
}

// Lists the slots on first use and then makes the header for the slot asked for. An index out of
// range gives null, but not before the listing is done: the footer calls this with -1 just to have
// its summaries listed.
TvlGridColumnHeaderViewInfo* TvlGridColumnContainerViewInfo::Items(int AIndex)
{
    if (!FItemsCreated)
        CreateItems();
    if (AIndex < 0 || AIndex >= int(FItems.size()))
        return nullptr;
    // The slot is held by reference while CreateItem runs, so making an item must not free or
    // resize FItems.
    auto& slot = FItems[size_t(AIndex)];
    if (slot == nullptr)
        slot = CreateItem(AIndex);
    return slot.get();
}

// The height taken from the container's own font, for when there is no header to measure. It is
// the same sum as in GetCellHeight: text, 4 pixels and two borders.
int TvlGridColumnContainerViewInfo::CalculateItemHeight()
{
    CalculateParams();
    return GridViewInfo()->GetFontHeight(Params.Font) + 4 + 2 * LookAndFeelPainter()->HeaderBorderWidth();
}

int TvlGridColumnContainerViewInfo::ItemHeight()
{
    if (FItemHeightCache == -1)
        FItemHeightCache = CalculateItemHeight();
    return FItemHeightCache;
}

// The leftmost header also spans the indents of the levels, so it is wider than its column by that
// much: with two indents of 20 its width is the column's plus 40. Headers of other columns, and a
// null column, get 0.
int TvlGridColumnContainerViewInfo::ColumnIndent(TvlGridColumn* AColumn)
{
    return AColumn != nullptr && AColumn->IsMostLeft() ? TableViewInfo()->AllIndentsWidth() : 0;
}

int TvlGridColumnContainerViewInfo::GetItemMinWidth(TvlGridColumn* AColumn) { return ColumnIndent(AColumn) + AColumn->MinWidth(); }

int TvlGridColumnContainerViewInfo::GetItemWidth(TvlGridColumn* AColumn) { return ColumnIndent(AColumn) + AColumn->Width(); }

void TvlGridColumnContainerViewInfo::GetItemVisibleArea(TvlGridColumnHeaderViewInfo* AItem, TRect& R)
{
    (void)AItem;
    TableViewInfo()->HorzScrollBand(R);
}

// The zone runs on to the right edge of the client area, so that the empty space after the last
// header still counts as the position behind it.
void TvlGridColumnContainerViewInfo::GetZoneBounds(TRect& R)
{
    R = Bounds;
    TRect client;
    TableViewInfo()->ClientBounds(client);
    R.Right = client.Right;
}

// Gives the insert position for a point: the borders are the middles of the headers, not their
// edges. Headers from 0 to 100 and 100 to 200 give 0 left of 50, 1 from 50 to 149 and 2 from 150
// to the end of the zone. -1 means that the container is hidden or the point lies outside its
// zone.
int TvlGridColumnContainerViewInfo::GetZone(const TPoint& P)
{
    if (!GetVisible())
        return -1;
    TRect zone;
    GetZoneBounds(zone);
    if (!PtInRect(zone, P))
        return -1;
    int left = zone.Left;
    const int count = Count();
    for (int i = 0; i <= count; ++i) {
        int right = zone.Right;
        if (i < count) {
            const TRect& b = Items(i)->Bounds;
            right = (b.Left + b.Right) / 2;
        }
        if (P.X >= left && P.X < right)
            return i;
        left = right;
    }
    return count;
}

void TvlGridColumnContainerViewInfo::DoOffset(int DX, int DY)
{
    TvlCustomGridPartViewInfo::DoOffset(DX, DY);
    for (auto& item : FItems)
        if (item != nullptr)
            item->Offset(DX, DY);
}

void TvlGridColumnContainerViewInfo::BeforeRecalculation()
{
    TvlCustomGridPartViewInfo::BeforeRecalculation();
    for (auto& item : FItems)
        if (item != nullptr)
            item->BeforeRecalculation();
}

// The headers are asked before the container, so that the innermost cell at the point answers.
// Walking FItems instead of calling Items passes over headers that were not made, without making
// them for a mouse move.
std::unique_ptr<TvlCustomGridHitTest> TvlGridColumnContainerViewInfo::GetHitTest(const TPoint& P)
{
    for (auto& item : FItems)
        if (item != nullptr && item->Calculated())
            if (auto result = item->GetHitTest(P))
                return result;
    return TvlCustomGridPartViewInfo::GetHitTest(P);
}

// ---- header row --------------------------------------------------------------------------------------

int TvlGridHeaderViewInfoSpecific::GetItemHeight() { return FContainer->ItemHeight(); }

TvlGridHeaderViewInfo::TvlGridHeaderViewInfo(TvlGridTableViewInfo* AGridViewInfo)
    : TvlGridColumnContainerViewInfo(AGridViewInfo), FSpecific(AGridViewInfo->HeaderSpecificClass()(this))
{
}

TvlGridHeaderViewInfo::~TvlGridHeaderViewInfo() = default;

TvlGridColumn* TvlGridHeaderViewInfo::GetColumn(int AIndex) { return GridView()->VisibleColumns(AIndex); }

int TvlGridHeaderViewInfo::ItemCount() { return GridView()->VisibleColumnCount(); }

// One height serves the whole row: the fixed height of the option if it is set, otherwise that of
// the tallest header. Without a visible column the container's font decides, so that an empty
// header row does not collapse.
int TvlGridHeaderViewInfo::CalculateItemHeight()
{
    if (HasFixedHeight())
        return GridView()->OptionsView()->HeaderHeight();
    CalculateParams();
    int result = 0;
    for (int i = 0; i < Count(); ++i)
        result = std::max(result, Items(i)->CalculateHeight());
    return result == 0 ? TvlGridColumnContainerViewInfo::CalculateItemHeight() : result;
}

bool TvlGridHeaderViewInfo::ItemsMultiLine()
{
    return TableViewInfo()->HonoursSizeOptions() && GridView()->OptionsView()->HeaderAutoHeight();
}

bool TvlGridHeaderViewInfo::ItemMultiLinePainting(TvlGridColumnHeaderViewInfo* AItem)
{
    (void)AItem;
    return GridView()->OptionsView()->HeaderHeight() != 0;
}

// Names the sides where another header follows. The painter may leave out a border there, and
// Calculate then covers the neighbour's by extending the header over it.
TvlBorders TvlGridHeaderViewInfo::GetItemNeighbors(TvlGridColumn* AColumn)
{
    TvlBorders result;
    if (!AColumn->IsLeft())
        result.Include(bLeft);
    if (!AColumn->IsRight())
        result.Include(bRight);
    return result;
}

// The row takes points up to 15 pixels above and below itself, which makes it easier to hit with a
// dragged column: a row from 30 to 50 answers from 15 to 64. The left side starts at the client
// area, not at Bounds, which moves away with horizontal scrolling.
void TvlGridHeaderViewInfo::GetZoneBounds(TRect& R)
{
    TvlGridColumnContainerViewInfo::GetZoneBounds(R);
    TRect client;
    TableViewInfo()->ClientBounds(client);
    R.Left = client.Left;
    R.Top -= 15;
    R.Bottom += 15;
}

int TvlGridHeaderViewInfo::CalculateHeight() { return FSpecific->GetHeight(); }

int TvlGridHeaderViewInfo::CalculateWidth() { return TableViewInfo()->ColumnsWidth(); }

// Summed from the headers and not read from Bounds, because ColumnsWidth needs the sum before the
// row has been placed. CalculateWidth gets the same sum through the cache of ColumnsWidth.
int TvlGridHeaderViewInfo::GetWidth()
{
    int result = 0;
    for (int i = 0; i < Count(); ++i)
        result += Items(i)->CalculateWidth();
    return result;
}

TvlGridCellPainterClass TvlGridHeaderViewInfo::GetPainterClass() { return painter<TvlGridHeaderPainter>(); }

void TvlGridHeaderViewInfo::GetViewParams(TvlViewParams& AParams) { GridView()->Styles()->GetHeaderParams(nullptr, AParams); }

bool TvlGridHeaderViewInfo::GetVisible() { return GridView()->OptionsView()->Header(); }

void TvlGridHeaderViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TvlGridColumnContainerViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    PlaceItems();
}

// Auto widths come before the base lays out the row: the row's width and the places of its headers
// are taken from them. In the other order the headers would stand at their old widths until the
// next layout.
void TvlGridHeaderViewInfo::CalculateWhenVisible()
{
    CheckAutoWidths();
    TvlGridColumnContainerViewInfo::CalculateWhenVisible();
}

void TvlGridHeaderViewInfo::CalculateWhenHidden()
{
    if (!CalculatesWhenHidden()) {
        TvlGridColumnContainerViewInfo::CalculateWhenHidden();
        return;
    }
    // The data cells take their widths and places from the headers.
    CalculateWhenVisible();
    // The headers keep the places just computed, but the row itself takes no room: the indicator
    // and the scroll bands read Height and would otherwise count a row that is not shown.
    Height = 0;
    Bounds = TRect();
}

// A shift can bring headers into view or take them out, so Visible is found again from the bounds
// without the extension. Rows read the flag in their own DoOffset, so the header row has to be
// moved before them.
void TvlGridHeaderViewInfo::DoOffset(int DX, int DY)
{
    TvlGridColumnContainerViewInfo::DoOffset(DX, DY);
    for (int i = 0; i < Count(); ++i) {
        TvlGridColumnHeaderViewInfo* item = Items(i);
        if (item->Calculated()) {
            TRect r;
            item->GetBounds(r);
            item->ComputeVisible(r.Left, r.Width());
        }
    }
}

// Works in two passes, since the widths given out depend on the limits of the whole set. The first
// reads present widths through CalculateWidth, which the second overwrites with SetWidth; in a
// single pass later columns would be measured against partly new values.
void TvlGridHeaderViewInfo::ComputeAutoWidths()
{
    TvlAutoWidthObject autoWidth(Count());
    for (int i = 0; i < Count(); ++i)
        Items(i)->InitAutoWidthItem(autoWidth.AddItem());
    autoWidth.SetAvailableWidth(TableViewInfo()->ClientWidth());
    autoWidth.Calculate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetWidth(autoWidth.Items(i)->AutoWidth);
}

void TvlGridHeaderViewInfo::CheckAutoWidths()
{
    if (IsAutoWidth())
        ComputeAutoWidths();
}

// The next header starts at the plain width of this one. A header that Calculate extends to the
// left therefore lies over the edge of its neighbour, which is what hides the double border.
void TvlGridHeaderViewInfo::PlaceItems()
{
    TRect area;
    GetItemsAreaBounds(area);
    int left = area.Left;
    for (int i = 0; i < Count(); ++i) {
        TvlGridColumnHeaderViewInfo* item = Items(i);
        const int width = item->CalculateWidth();
        item->Calculate(left, area.Top, width, ItemHeight());
        left += width;
    }
}

bool TvlGridHeaderViewInfo::IsAutoWidth() { return GridView()->OptionsView()->ColumnAutoWidth(); }

// A missing set of bitmaps, a missing bitmap and an empty one all come back as null, so callers
// have one condition to test before they draw.
const TBitmap* TvlGridHeaderViewInfo::HeaderBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(4) : nullptr;
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

bool TvlGridHeaderViewInfo::DrawHeaderBitmap(TvlCanvas* ACanvas, const TRect& R)
{
    const TBitmap* bitmap = HeaderBitmap();
    if (bitmap == nullptr)
        return false;
    ACanvas->FillRect(R, bitmap);
    return true;
}

bool TvlGridHeaderViewInfo::HasFixedHeight() { return GridView()->OptionsView()->HeaderHeight() != 0; }

// Stores the widths on screen without the indents, which GetItemWidth adds again. The update lock
// holds back a new layout until the loop is done; without it the first SetWidth could free the
// headers still to be read. EndUpdate is called on an exception as well, to keep the lock count
// even.
void TvlGridHeaderViewInfo::StoreWidthsInColumns()
{
    TvlGridTableView* view = GridView();
    view->BeginUpdate();
    try {
        for (int i = 0; i < Count(); ++i)
            Items(i)->Column()->SetWidth(Items(i)->RealWidth());
    } catch (...) {
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}

// ---- group-by box --------------------------------------------------------------------------------------

int TvlGridGroupByBoxColumnHeaderViewInfo::CalculateHeight() { return Container()->ItemHeight(); }

void TvlGridGroupByBoxColumnHeaderViewInfo::GetCaption(String& S) { S = Column()->GetAlternateCaption(); }

// True only while the box measures its tiles. The tile is then wide enough for a hidden filter
// button, but when it is laid out the caption may use that room as long as the button does not
// show.
bool TvlGridGroupByBoxColumnHeaderViewInfo::ReservesFilterButtonSpace()
{
    return static_cast<TvlGridGroupByBoxViewInfo*>(Container())->MeasuringWidths();
}

TvlGridColumn* TvlGridGroupByBoxViewInfo::GetColumn(int AIndex)
{
    return static_cast<TvlGridColumn*>(GridView()->GetGroupingItem(AIndex));
}

int TvlGridGroupByBoxViewInfo::ItemCount() { return GridView()->GetGroupingItemCount(); }

TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> TvlGridGroupByBoxViewInfo::CreateItem(int AIndex)
{
    return vlGridCreateCell<TvlGridGroupByBoxColumnHeaderViewInfo>(this, GetColumn(AIndex));
}

int TvlGridGroupByBoxViewInfo::CalculateItemHeight()
{
    CalculateParams();
    int result = 0;
    // The plain header rule: the tile's own height is the box's item height.
    for (int i = 0; i < Count(); ++i)
        result = std::max(result, Items(i)->TvlGridColumnHeaderViewInfo::CalculateHeight());
    return result == 0 ? TvlGridColumnContainerViewInfo::CalculateItemHeight() : result;
}

// A tile is as wide as its best fit, whatever the width of its column. FMeasuringWidths is on
// during the measurement and makes the tile count the filter button; it is cleared on an exception
// too, as a flag left on would reserve the room in every later layout. A column that is not in the
// box gives 0.
int TvlGridGroupByBoxViewInfo::GetItemWidth(TvlGridColumn* AColumn)
{
    FMeasuringWidths = true;
    int result = 0;
    try {
        TvlGridColumnHeaderViewInfo* item = nullptr;
        for (int i = 0; i < Count() && item == nullptr; ++i)
            if (GetColumn(i) == AColumn)
                item = Items(i);
        if (item != nullptr)
            result = item->GetBestFitWidth();
    } catch (...) {
        FMeasuringWidths = false;
        throw;
    }
    FMeasuringWidths = false;
    return result;
}

// An empty box has room for one line of its caption. Otherwise the tiles stand like stairs, half a
// tile lower each, so the height is half a tile for each one and one more, the odd pixel lost by
// halving, and 16 for the margins: three tiles 21 high give 10 * 4 + 1 + 16 = 57.
int TvlGridGroupByBoxViewInfo::CalculateHeight()
{
    const int count = Count();
    if (count == 0) {
        CalculateParams();
        return GridViewInfo()->GetFontHeight(Params.Font) + 4 + 2 + 16;
    }
    return ItemHeight() / 2 * (count + 1) + (ItemHeight() & 1) + 16;
}

int TvlGridGroupByBoxViewInfo::CalculateWidth() { return GridViewInfo()->ClientWidth(); }

const TBitmap* TvlGridGroupByBoxViewInfo::GetBackgroundBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(6) : nullptr;
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

TvlGridCellPainterClass TvlGridGroupByBoxViewInfo::GetPainterClass() { return painter<TvlGridGroupByBoxPainter>(); }

void TvlGridGroupByBoxViewInfo::GetText(String& S)
{
    if (Count() != 0)
        S.clear();
    else
        S = LoadResString(svlGridGroupByBoxCaption);
}

// The caption of the empty box is moved in by the same 6 pixels at which Calculate puts the first
// tile.
void TvlGridGroupByBoxViewInfo::GetTextAreaBounds(TRect& R)
{
    TvlGridColumnContainerViewInfo::GetTextAreaBounds(R);
    R.Left += 6;
}

void TvlGridGroupByBoxViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->ResolveViewParams(TvlGridTableViewStyles::vsGroupByBox, nullptr, nullptr, AParams);
}

bool TvlGridGroupByBoxViewInfo::GetVisible() { return GridView()->OptionsView()->GroupByBox(); }

// Lays the tiles down to the right, the first one 6 pixels in and 8 down, each next one 4 pixels
// further right and ItemStep() lower. ConnectorRect draws into the gap of 4, so both have to
// change together.
void TvlGridGroupByBoxViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TvlGridColumnContainerViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    int left = ALeft + 6;
    int top = ATop + 8;
    for (int i = 0; i < Count(); ++i) {
        TvlGridColumnHeaderViewInfo* item = Items(i);
        const int width = item->CalculateWidth();
        item->Calculate(left, top, width, item->CalculateHeight());
        left += width + 4;
        top += ItemStep();
    }
}

// Two lines one pixel thick join a tile with the next: one goes 4 pixels down from its bottom, the
// other runs along the last of these to the next tile. For a tile with right edge 100 and bottom
// 30 they are 92 to 93 by 30 to 34, and 92 to 104 by 33 to 34.
void TvlGridGroupByBoxViewInfo::ConnectorRect(int AIndex, bool AHorizontal, TRect& R)
{
    const TRect b = Items(AIndex)->Bounds;
    if (AHorizontal)
        R = TRect{b.Right - 8, b.Bottom + 3, b.Right + 4, b.Bottom + 4};
    else
        R = TRect{b.Right - 8, b.Bottom, b.Right - 7, b.Bottom + 4};
}

// ---- footer --------------------------------------------------------------------------------------------

TvlGridFooterCellViewInfo::TvlGridFooterCellViewInfo(TvlGridColumnContainerViewInfo* AContainer, TvlDataSummaryItem* ASummaryItem)
    : TvlGridColumnHeaderViewInfo(AContainer, static_cast<TvlGridFooterViewInfo*>(AContainer)->SummarySource()->ColumnOf(ASummaryItem)),
      FSummaryItem(ASummaryItem)
{
}

TvlGridFooterViewInfo* TvlGridFooterCellViewInfo::Footer() const { return static_cast<TvlGridFooterViewInfo*>(Container()); }

// The cell is drawn smaller than its slot by the spacing on four sides. CalculateItemHeight and
// GetBestFitWidth add twice the same spacing, so the text still has the room that was measured for
// it.
void TvlGridFooterCellViewInfo::AfterCalculateBounds(TRect& R)
{
    TvlGridColumnHeaderViewInfo::AfterCalculateBounds(R);
    const int offset = LookAndFeelPainter()->FooterCellSpacing();
    InflateRect(R, -offset, -offset);
}

int TvlGridFooterCellViewInfo::HeaderBorderWidth(const TvlCustomLookAndFeelPainter* APainter)
{
    return APainter != nullptr ? APainter->FooterCellBorderWidth() : 0;
}

TAlignment TvlGridFooterCellViewInfo::GetAlignmentHorz() { return Column()->FooterAlignmentHorz(); }

const TBitmap* TvlGridFooterCellViewInfo::GetBackgroundBitmap() { return Footer()->GetBackgroundBitmap(); }

TvlGridCellPainterClass TvlGridFooterCellViewInfo::GetPainterClass() { return painter<TvlGridFooterCellPainter>(); }

// A failing format must not open a dialog inside layout or paint: the cell
// stays empty.
void TvlGridFooterCellViewInfo::GetText(String& S)
{
    S.clear();
    try {
        S = Footer()->SummarySource()->FooterText(FSummaryItem);
    } catch (const Exception& E) {
        S.clear();
        // The message goes to the layout together with the summary it belongs to, and S is cleared
        // once more in case the failed call had already put something into it.
        vlGridReportSummaryError(TableViewInfo(), FSummaryItem, E.Message());
    }
}

void TvlGridFooterCellViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->GetFooterCellParams(nullptr, Column(), -1, FSummaryItem, AParams);
}

// Leaves out the header's version on purpose: it would run the handlers for drawing column headers
// on a footer cell. The order is the same, the column before the view.
bool TvlGridFooterCellViewInfo::DoCustomDraw(TvlCanvas* ACanvas)
{
    bool done = false;
    Column()->DoCustomDrawFooterCell(ACanvas, this, done);
    return done || GridView()->DoCustomDrawFooterCell(ACanvas, this);
}

bool TvlGridFooterCellViewInfo::HasCustomDraw()
{
    return Column()->OnCustomDrawFooterCell().Assigned() || GridView()->OnCustomDrawFooterCell().Assigned();
}

int TvlGridFooterCellViewInfo::GetBestFitWidth()
{
    return TvlGridColumnHeaderViewInfo::GetBestFitWidth() + 2 * LookAndFeelPainter()->FooterCellSpacing();
}

TvlGridFooterViewInfo::TvlGridFooterViewInfo(TvlGridTableViewInfo* AGridViewInfo) : TvlGridHeaderViewInfo(AGridViewInfo) {}

// A source set on the layout goes before the footer summaries of the data. The callers below ask
// again each time and keep no copy, so a change of source has to be followed by FreeItems to renew
// the cells.
IvlGridFooterSummarySource* TvlGridFooterViewInfo::SummarySource() const
{
    TvlGridTableViewInfo* info = TableViewInfo();
    return info->FooterSummarySource != nullptr ? info->FooterSummarySource : info->DataFooterSummarySource();
}

// Picks the summaries that get a cell: footer summaries whose column is visible. Unless several
// are allowed for a column, the first one wins and taken remembers which columns have theirs. The
// base comes last because it makes as many slots as there are summaries in the list.
void TvlGridFooterViewInfo::CreateItems()
{
    FSummaryItems.clear();
    // Set before the base call, not after it: the base asks ItemCount, which would find no list,
    // call Items(-1) and so come back here without end.
    FSummaryItemsListed = true;
    if (IvlGridFooterSummarySource* source = SummarySource()) {
        std::vector<TvlGridColumn*> taken;
        for (int i = 0; i < source->Count(); ++i) {
            TvlDataSummaryItem* item = source->Items(i);
            TvlGridColumn* column = source->ColumnOf(item);
            if (!source->IsFooterItem(item) || column == nullptr || column->VisibleIndex() == -1)
                continue;
            if (!ShowsMultiSummaries() && std::find(taken.begin(), taken.end(), column) != taken.end())
                continue;
            taken.push_back(column);
            FSummaryItems.push_back(item);
        }
    }
    TvlGridHeaderViewInfo::CreateItems();
}

// The cells go first, as they were made from the list and point at its summaries. With both flags
// down, the next access lists summaries and slots again together.
void TvlGridFooterViewInfo::FreeItems()
{
    TvlGridHeaderViewInfo::FreeItems();
    FSummaryItems.clear();
    FSummaryItemsListed = false;
}

TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> TvlGridFooterViewInfo::CreateItem(int AIndex)
{
    return vlGridCreateCell<TvlGridFooterCellViewInfo>(this, FSummaryItems.at(size_t(AIndex)));
}

TvlGridColumn* TvlGridFooterViewInfo::GetColumn(int AIndex) { return SummarySource()->ColumnOf(FSummaryItems.at(size_t(AIndex))); }

int TvlGridFooterViewInfo::ItemCount()
{
    if (!FSummaryItemsListed)
        Items(-1);  // the list is made on first use
    return int(FSummaryItems.size());
}

// The footer needs as many rows as the column with the most summaries: columns with 1, 3 and 2
// give 3. It starts at 1, so that a footer without a summary still has the height of a row.
int TvlGridFooterViewInfo::CalculateRowCount()
{
    int result = 1;
    for (int i = 0; i < ItemCount(); ++i)
        result = std::max(result, IndexInColumn(i) + 1);
    return result;
}

int TvlGridFooterViewInfo::RowCount()
{
    if (FRowCountCache == 0)
        FRowCountCache = CalculateRowCount();
    return FRowCountCache;
}

// The height of one footer row: the tallest cell, or one line of the footer's font if there is
// none, plus the spacing that AfterCalculateBounds takes off above and below.
int TvlGridFooterViewInfo::CalculateItemHeight()
{
    CalculateParams();
    int result = 0;
    for (int i = 0; i < ItemCount(); ++i)
        result = std::max(result, Items(i)->CalculateHeight());
    if (result == 0)
        result = GridViewInfo()->GetFontHeight(Params.Font) + 4 + 2 * LookAndFeelPainter()->FooterCellBorderWidth();
    return result + 2 * LookAndFeelPainter()->FooterCellSpacing();
}

// Cells wrap their text only in a footer of one row. Rows of stacked summaries share one height,
// and a wrapped text in one cell would stretch them all.
bool TvlGridFooterViewInfo::ItemsMultiLine()
{
    return TableViewInfo()->HonoursSizeOptions() && GridView()->OptionsView()->FooterAutoHeight() && !IsMultiRow();
}

int TvlGridFooterViewInfo::SeparatorSize() { return HasSeparator() ? LookAndFeelPainter()->FooterSeparatorSize() : 0; }

// The separator is part of the footer's height and lies at its top; BandRect takes it off again,
// and GetItemsAreaBounds takes off the borders as well. What remains is exactly RowCount() rows.
int TvlGridFooterViewInfo::CalculateHeight()
{
    CalculateParams();
    return GetBorderWidth(bTop) + RowCount() * RowHeight() + GetBorderWidth(bBottom) + SeparatorSize();
}

void TvlGridFooterViewInfo::SeparatorRect(TRect& R)
{
    R = Bounds;
    R.Bottom = R.Top + SeparatorSize();
}

void TvlGridFooterViewInfo::BandRect(TRect& R)
{
    R = Bounds;
    R.Top += SeparatorSize();
}

void TvlGridFooterViewInfo::GetItemsAreaBounds(TRect& R)
{
    BandRect(R);
    R.Left += GetBorderWidth(bLeft);
    R.Top += GetBorderWidth(bTop);
    R.Right -= GetBorderWidth(bRight);
    R.Bottom -= GetBorderWidth(bBottom);
}

// The leftmost column starts at the edge of the items area, so its cell covers the level indents
// as its header does. The others line up with GetBounds of their header, which leaves out an
// extension made for borders.
int TvlGridFooterViewInfo::CellLeft(TvlGridColumn* AColumn)
{
    TRect area;
    GetItemsAreaBounds(area);
    if (AColumn->IsMostLeft())
        return area.Left;
    TvlGridHeaderViewInfo* header = TableViewInfo()->HeaderLayout();
    TRect r;
    header->Items(AColumn->VisibleIndex())->GetBounds(r);
    return r.Left;
}

// The cells lie inside the footer's border, so the two outer columns give up its width. With a
// border of 1, header widths of 100, 80 and 120 become 99, 80 and 119, and the cells fill the
// items area without a gap.
int TvlGridFooterViewInfo::GetItemWidth(TvlGridColumn* AColumn)
{
    TvlGridHeaderViewInfo* header = TableViewInfo()->HeaderLayout();
    int result = header->Items(AColumn->VisibleIndex())->GetWidth();
    if (AColumn->IsMostLeft())
        result -= GetBorderWidth(bLeft);
    if (AColumn->IsMostRight())
        result -= GetBorderWidth(bRight);
    return result;
}

// The place of a summary in the stack of its column: the number of earlier summaries in the list
// with the same column. For summaries of columns A, B, A it gives 0, 0, 1, and CellTop turns that
// into rows.
int TvlGridFooterViewInfo::IndexInColumn(int AIndex)
{
    int result = 0;
    TvlGridColumn* column = GetColumn(AIndex);
    for (int i = 0; i < AIndex; ++i)
        if (GetColumn(i) == column)
            ++result;
    return result;
}

int TvlGridFooterViewInfo::ColumnTop(TvlGridColumn* AColumn)
{
    TRect area;
    GetItemsAreaBounds(area);
    return area.Top + TableViewInfo()->FooterCellTopShift(AColumn->VisibleIndex(), RowHeight());
}

int TvlGridFooterViewInfo::CellTop(int AIndex) { return ColumnTop(GetColumn(AIndex)) + IndexInColumn(AIndex) * RowHeight(); }

// Stacked cells are one row high. With a single row the layout decides the height of the column's
// band, in step with the shift that ColumnTop asks of it.
int TvlGridFooterViewInfo::CellHeight(TvlGridColumn* AColumn)
{
    if (IsMultiRow())
        return RowHeight();
    return TableViewInfo()->FooterCellBandHeight(AColumn->VisibleIndex(), RowHeight());
}

// A footer cell is shown exactly when the header of its column is, so the header row has to be
// laid out, or moved, before the footer.
bool TvlGridFooterViewInfo::IsCellShown(int AIndex)
{
    TvlGridColumnHeaderViewInfo* header = TableViewInfo()->HeaderLayout()->Items(GetColumn(AIndex)->VisibleIndex());
    return header != nullptr && header->Visible;
}

bool TvlGridFooterViewInfo::ShowsMultiSummaries()
{
    return TableViewInfo()->AllowsMultiSummaries() && GridView()->OptionsView()->GetFooterMultiSummaries();
}

int TvlGridFooterViewInfo::ColumnBestFitWidth(TvlGridColumn* AColumn)
{
    int result = 0;
    for (int i = 0; i < ItemCount(); ++i)
        if (GetColumn(i) == AColumn)
            result = std::max(result, Items(i)->GetBestFitWidth());
    return result;
}

void TvlGridFooterViewInfo::PlaceCell(int AIndex)
{
    TvlGridColumn* column = GetColumn(AIndex);
    Items(AIndex)->Calculate(CellLeft(column), CellTop(AIndex), GetItemWidth(column), CellHeight(column));
}

// Cells under headers that are scrolled out stay uncalculated, which keeps them out of painting
// and hit tests; DoOffset places them when their header comes into view.
void TvlGridFooterViewInfo::PlaceItems()
{
    for (int i = 0; i < ItemCount(); ++i)
        if (IsCellShown(i))
            PlaceCell(i);
}

// Moves the cells with the container's version, not with that of the header row, because here the
// headers above decide what is visible. A cell whose header has left is reset, and one whose
// header has come into view is placed. A purely vertical move changes no column, so it ends early.
void TvlGridFooterViewInfo::DoOffset(int DX, int DY)
{
    TvlGridColumnContainerViewInfo::DoOffset(DX, DY);
    if (DX == 0)
        return;
    for (int i = 0; i < ItemCount(); ++i) {
        const bool shown = IsCellShown(i);
        if (!shown && Items(i)->Calculated())
            Items(i)->ResetCachedBounds(), Items(i)->Visible = false;
        else if (shown && !Items(i)->Visible)
            PlaceCell(i);
    }
}

// Left and right are taken from the header row, so that the footer ends where the columns end and
// moves with them when the view is scrolled sideways.
void TvlGridFooterViewInfo::GetPartBounds(TRect& R)
{
    TvlGridHeaderViewInfo::GetPartBounds(R);
    TRect header;
    TableViewInfo()->PartRect(TableViewInfo()->HeaderLayout(), header);
    R.Left = header.Left;
    R.Right = header.Right;
}

const TBitmap* TvlGridFooterViewInfo::GetBackgroundBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(3) : nullptr;
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

TvlBorders TvlGridFooterViewInfo::GetBorders() { return LookAndFeelPainter()->FooterBorders(); }

int TvlGridFooterViewInfo::GetBorderWidth(TvlBorder ASide)
{
    (void)ASide;
    return LookAndFeelPainter()->FooterBorderWidth();
}

TvlGridCellPainterClass TvlGridFooterViewInfo::GetPainterClass() { return TableViewInfo()->GetFooterPainterClass(); }

void TvlGridFooterViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->GetFooterParams(nullptr, nullptr, -1, nullptr, AParams);
}

bool TvlGridFooterViewInfo::GetVisible() { return GridView()->OptionsView()->Footer(); }

// The part of the footer that belongs to a column whether or not it has a summary: the whole
// height of the items area with stacked rows, otherwise the band of its single cell.
void TvlGridFooterViewInfo::ColumnBand(TvlGridColumn* AColumn, TRect& R)
{
    TRect area;
    GetItemsAreaBounds(area);
    R.Left = CellLeft(AColumn);
    R.Right = R.Left + GetItemWidth(AColumn);
    if (IsMultiRow()) {
        R.Top = area.Top;
        R.Bottom = area.Bottom;
    } else {
        R.Top = ColumnTop(AColumn);
        R.Bottom = R.Top + CellHeight(AColumn);
    }
}

// Visible cells are asked first and the bands of the columns after them, so a point under a column
// without a summary, or in the spacing around a cell, still finds its column. Outside the footer,
// and when it is hidden, the answer is null.
TvlGridColumn* TvlGridFooterViewInfo::ColumnAt(const TPoint& P)
{
    if (!GetVisible() || !PtInRect(Bounds, P))
        return nullptr;
    for (int i = 0; i < ItemCount(); ++i)
        if (Items(i)->Calculated() && Items(i)->Visible && PtInRect(Items(i)->Bounds, P))
            return GetColumn(i);
    TvlGridTableView* view = GridView();
    for (int i = 0; i < view->VisibleColumnCount(); ++i) {
        TRect band;
        ColumnBand(view->VisibleColumns(i), band);
        if (PtInRect(band, P))
            return view->VisibleColumns(i);
    }
    return nullptr;
}

// ---- indicator -----------------------------------------------------------------------------------------

TvlCustomGridIndicatorItemViewInfo::TvlCustomGridIndicatorItemViewInfo(TvlGridIndicatorViewInfo* AIndicator)
    : TvlCustomGridViewCellViewInfo(AIndicator->GridViewInfo()), FIndicator(AIndicator)
{
}

TvlGridTableView* TvlCustomGridIndicatorItemViewInfo::GridView() const { return FIndicator->GridView(); }

int TvlCustomGridIndicatorItemViewInfo::CalculateWidth() { return FIndicator->CalculateWidth(); }

bool TvlCustomGridIndicatorItemViewInfo::DoCustomDraw(TvlCanvas* ACanvas) { return GridView()->DoCustomDrawIndicatorCell(ACanvas, this); }

bool TvlCustomGridIndicatorItemViewInfo::HasCustomDraw() { return GridView()->OnCustomDrawIndicatorCell().Assigned(); }

TvlCanvas* TvlCustomGridIndicatorItemViewInfo::GetCanvas() { return GridViewInfo()->Canvas(); }

TvlGridCellPainterClass TvlCustomGridIndicatorItemViewInfo::GetPainterClass() { return painter<TvlCustomGridIndicatorItemPainter>(); }

void TvlCustomGridIndicatorItemViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->ResolveViewParams(TvlGridTableViewStyles::vsIndicator, nullptr, nullptr, AParams);
}

void TvlGridIndicatorHeaderItemViewInfo::GetHintTextRect(const TPoint& P, TRect& R)
{
    (void)P;
    // Below the item, clear of the header row and the pointer.
    R = Bounds;
    OffsetRect(R, 0, R.Height() + 5);
}

void TvlGridIndicatorHeaderItemViewInfo::GetText(String& S) { S = LoadResString(svlGridColumnsQuickCustomizationHint); }

void TvlGridIndicatorHeaderItemViewInfo::GetViewParams(TvlViewParams& AParams) { GridView()->Styles()->GetHeaderParams(nullptr, AParams); }

TvlGridCellPainterClass TvlGridIndicatorHeaderItemViewInfo::GetPainterClass() { return painter<TvlGridIndicatorHeaderItemPainter>(); }

bool TvlGridIndicatorHeaderItemViewInfo::ShowsQuickCustomization() { return Indicator()->ShowsQuickCustomization(); }

// Row and item point at each other, and the one that goes first clears the pointer of the other.
// The comparison leaves a row alone that has another item by now.
TvlGridIndicatorRowItemViewInfo::~TvlGridIndicatorRowItemViewInfo()
{
    if (Row != nullptr && Row->IndicatorCell == this)
        Row->IndicatorCell = nullptr;
}

const TBitmap* TvlGridIndicatorRowItemViewInfo::GetBackgroundBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(7) : nullptr;
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

TvlGridCellPainterClass TvlGridIndicatorRowItemViewInfo::GetPainterClass() { return painter<TvlGridIndicatorRowItemPainter>(); }

TvlCustomGridRecord* TvlGridIndicatorRowItemViewInfo::RowRecord() const { return Row != nullptr ? Row->GridRecord() : nullptr; }

// The order of the tests decides. The filter and new-item rows show their own mark whatever their
// state, and editing goes before focus and selection. The two multi marks need multi-selection: a
// selected row with the focus gives ikMultiArrow, one without it ikMultiDot.
TvlIndicatorKind TvlGridIndicatorRowItemViewInfo::IndicatorKind()
{
    TvlCustomGridRecord* record = RowRecord();
    if (record == nullptr)
        return ikNone;
    if (dynamic_cast<TvlGridFilterRow*>(record) != nullptr)
        return ikFilter;
    if (dynamic_cast<TvlGridNewItemRow*>(record) != nullptr)
        return ikInsert;
    if (record->IsEditing())
        return GridView()->DataController()->GetEditState().Contains(desInserting) ? ikInsert : ikEdit;
    const bool selected = GridView()->OptionsSelection()->MultiSelect() && record->GetSelected();
    if (record->Focused())
        return selected ? ikMultiArrow : ikArrow;
    return selected ? ikMultiDot : ikNone;
}

// The edge takes 4 pixels on both sides of the item's bottom: with a bottom of 120 it runs from
// 116 to 124. Its lower half lies over the item of the next row.
void TvlGridIndicatorRowItemViewInfo::SizingEdgeRect(TRect& R)
{
    R = Bounds;
    R.Top = Bounds.Bottom - 4;
    R.Bottom = Bounds.Bottom + 4;
}

bool TvlGridIndicatorRowItemViewInfo::IsSizingEdgeAt(const TPoint& P)
{
    if (Row == nullptr || !Row->AllowsSizing())
        return false;
    TRect r;
    SizingEdgeRect(r);
    return PtInRect(r, P);
}

const TBitmap* TvlGridIndicatorFooterItemViewInfo::GetBackgroundBitmap()
{
    return Indicator()->TableViewInfo()->FooterLayout()->GetBackgroundBitmap();
}

TvlBorders TvlGridIndicatorFooterItemViewInfo::GetBorders() { return LookAndFeelPainter()->FooterBorders(); }

// The separator counts as part of the top border here. The item is as high as the footer, so its
// content has to start below the line, level with the footer's cells.
int TvlGridIndicatorFooterItemViewInfo::GetBorderWidth(TvlBorder ASide)
{
    const int result = LookAndFeelPainter()->FooterBorderWidth();
    return ASide == bTop ? result + SeparatorSize() : result;
}

TvlGridCellPainterClass TvlGridIndicatorFooterItemViewInfo::GetPainterClass() { return painter<TvlGridIndicatorFooterItemPainter>(); }

void TvlGridIndicatorFooterItemViewInfo::BandRect(TRect& R)
{
    R = Bounds;
    R.Top += SeparatorSize();
}

void TvlGridIndicatorFooterItemViewInfo::SeparatorRect(TRect& R)
{
    R = Bounds;
    R.Bottom = R.Top + SeparatorSize();
}

int TvlGridIndicatorFooterItemViewInfo::SeparatorSize() { return Indicator()->TableViewInfo()->FooterLayout()->SeparatorSize(); }

bool TvlGridIndicatorFooterItemViewInfo::HasSeparator() { return Indicator()->TableViewInfo()->FooterLayout()->HasSeparator(); }

TvlGridIndicatorViewInfo::TvlGridIndicatorViewInfo(TvlGridTableViewInfo* AGridViewInfo) : TvlCustomGridViewCellViewInfo(AGridViewInfo) {}

// Each item is taken out of the list before it is destroyed at the end of the pass. Whatever its
// destructor reaches, the list holds no item that is half gone.
TvlGridIndicatorViewInfo::~TvlGridIndicatorViewInfo()
{
    while (!FItems.empty()) {
        TvlGridCellViewInfoPtr<TvlCustomGridIndicatorItemViewInfo> item = std::move(FItems.back());
        FItems.pop_back();
    }
}

TvlGridTableView* TvlGridIndicatorViewInfo::GridView() const { return static_cast<TvlGridTableView*>(GridViewInfo()->GridView()); }

TvlGridTableViewInfo* TvlGridIndicatorViewInfo::TableViewInfo() const { return static_cast<TvlGridTableViewInfo*>(GridViewInfo()); }

// The indicator runs beside header, rows and footer. The height is the sum of the three, and the
// layout starts it at the header's top to match; a hidden header row has set its height to 0.
int TvlGridIndicatorViewInfo::CalculateHeight()
{
    TvlGridTableViewInfo* info = TableViewInfo();
    return info->ClientHeight() + info->HeaderLayout()->Height + info->FooterLayout()->Height;
}

// A hidden indicator has width 0, so the layout can add and subtract the width without asking
// whether it is shown.
int TvlGridIndicatorViewInfo::CalculateWidth() { return GetVisible() ? GridView()->OptionsView()->IndicatorWidth() : 0; }

// Quick customization is opened from the indicator's header item, so that option shows the
// indicator even when its own option is off.
bool TvlGridIndicatorViewInfo::GetVisible() { return GridView()->OptionsView()->Indicator() || ShowsQuickCustomization(); }

bool TvlGridIndicatorViewInfo::ShowsQuickCustomization() { return GridView()->OptionsCustomize()->ColumnsQuickCustomization(); }

const TBitmap* TvlGridIndicatorViewInfo::GetBackgroundBitmap() { return GridViewInfo()->GetBackgroundBitmap(); }

TvlCanvas* TvlGridIndicatorViewInfo::GetCanvas() { return GridViewInfo()->Canvas(); }

void TvlGridIndicatorViewInfo::GetViewParams(TvlViewParams& AParams) { AParams.Color = GridViewInfo()->GetBackgroundColor(); }

TvlGridCellPainterClass TvlGridIndicatorViewInfo::GetPainterClass() { return painter<TvlGridIndicatorPainter>(); }

TvlCustomGridIndicatorItemViewInfo* TvlGridIndicatorViewInfo::AddItemAt(int ATop, int AHeight, TvlCustomGridIndicatorItemViewInfo* AItem)
{
    AItem->Calculate(Bounds.Left, ATop, CalculateWidth(), AHeight);
    return AItem;
}

// Header and footer items get their places here. The row items do not: each row places its own
// from its Calculate, when its bounds are known.
void TvlGridIndicatorViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Items made for the previous rows go with them; header and footer
    // items are made again.
    std::erase_if(FItems, [](const auto& AItem) { return dynamic_cast<TvlGridIndicatorRowItemViewInfo*>(AItem.get()) == nullptr; });
    TvlCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    if (!GetVisible())
        return;
    TvlGridTableViewInfo* info = TableViewInfo();
    if (info->HeaderLayout()->GetVisible())
        AddItemAt(Bounds.Top, info->HeaderLayout()->Height, AddItem<TvlGridIndicatorHeaderItemViewInfo>());
    if (info->FooterLayout()->GetVisible()) {
        const int height = info->FooterLayout()->Height;
        AddItemAt(Bounds.Bottom - height, height, AddItem<TvlGridIndicatorFooterItemViewInfo>());
    }
}

TvlGridIndicatorRowItemViewInfo* TvlGridIndicatorViewInfo::AddRowItem(TvlCustomGridRowViewInfo* ARow)
{
    auto* item = AddItem<TvlGridIndicatorRowItemViewInfo>();
    item->Row = ARow;
    return item;
}

void TvlGridIndicatorViewInfo::PlaceRowItem(TvlCustomGridRowViewInfo* ARow, TvlGridIndicatorRowItemViewInfo* AItem)
{
    AItem->Calculate(Bounds.Left, ARow->Bounds.Top, CalculateWidth(), ARow->Bounds.Height());
}

// The item is moved out before its slot is erased and dies when the function returns. By then the
// list is whole again, so a destructor that looks at it finds no empty or dangling entry. An item
// that is not in the list is ignored.
void TvlGridIndicatorViewInfo::RemoveItem(TvlCustomGridIndicatorItemViewInfo* AItem)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == AItem) {
            TvlGridCellViewInfoPtr<TvlCustomGridIndicatorItemViewInfo> gone = std::move(*it);
            FItems.erase(it);
            return;
        }
}

// Gives an empty rectangle for a record without a row in the layout, so the caller has nothing to
// draw or invalidate.
void TvlGridIndicatorViewInfo::RowItemRect(TvlCustomGridRecord* ARecord, TRect& R)
{
    R = TRect();
    for (auto& item : FItems)
        if (auto* rowItem = dynamic_cast<TvlGridIndicatorRowItemViewInfo*>(item.get()))
            if (rowItem->RowRecord() == ARecord)
                R = rowItem->Bounds;
}

// The first item that answers wins. Since a sizing edge reaches into the item of the next row, the
// order of the list decides who gets a point in that overlap.
std::unique_ptr<TvlCustomGridHitTest> TvlGridIndicatorViewInfo::GetHitTest(const TPoint& P)
{
    for (auto& item : FItems)
        if (item->Calculated())
            if (auto result = item->GetHitTest(P))
                return result;
    return TvlCustomGridViewCellViewInfo::GetHitTest(P);
}

// ---- cells ---------------------------------------------------------------------------------------------

TvlCustomGridRowViewInfo* TvlGridCellViewInfo::OwnerRow() const { return static_cast<TvlCustomGridRowViewInfo*>(RecordViewInfo()); }

TvlGridLines TvlGridCellViewInfo::LineMode() const { return OwnerRow()->TableView()->OptionsView()->GridLines(); }

TColor TvlGridCellViewInfo::GetBorderColor(TvlBorder ASide)
{
    (void)ASide;
    return OwnerRow()->TableViewInfo()->GridLineColour();
}

int TvlGridCellViewInfo::GetBorderWidth(TvlBorder ASide)
{
    (void)ASide;
    return OwnerRow()->TableViewInfo()->GridLineSize();
}

void TvlGridCellViewInfo::GetViewParams(TvlViewParams& AParams)
{
    OwnerRow()->TableView()->Styles()->GetContentParams(GridRecord(), nullptr, AParams);
}

TvlGridDataCellViewInfo::TvlGridDataCellViewInfo(TvlGridDataRowViewInfo* ARow, TvlGridColumn* AColumn)
    : TvlGridTableDataCellViewInfo(ARow, AColumn)
{
}

// Breaks the links of a merge from both ends: the covered cells forget their head, and a head
// forgets this cell. Rows are freed one at a time, so either end can go first and must leave no
// pointer to itself behind.
TvlGridDataCellViewInfo::~TvlGridDataCellViewInfo()
{
    for (TvlGridDataCellViewInfo* covered : CoveredCells)
        covered->MergeHead = nullptr;
    if (MergeHead != nullptr)
        std::erase(MergeHead->CoveredCells, this);
}

TvlGridDataRowViewInfo* TvlGridDataCellViewInfo::OwnerRow() const { return static_cast<TvlGridDataRowViewInfo*>(RecordViewInfo()); }

TvlGridColumn* TvlGridDataCellViewInfo::Column() const { return static_cast<TvlGridColumn*>(Item()); }

int TvlGridDataCellViewInfo::CalculateWidth() { return OwnerRow()->CellWidthAt(Column()->VisibleIndex()); }

TColor TvlGridDataCellViewInfo::GetBorderColor(TvlBorder ASide)
{
    (void)ASide;
    return OwnerRow()->TableViewInfo()->GridLineColour();
}

int TvlGridDataCellViewInfo::GetBorderWidth(TvlBorder ASide)
{
    (void)ASide;
    return OwnerRow()->TableViewInfo()->GridLineSize();
}

TvlBorders TvlGridDataCellViewInfo::GetBorders()
{
    return OwnerRow()->CellLineSides(Column()->IsMostRight(), false);
}

TvlGridCellPainterClass TvlGridDataCellViewInfo::GetPainterClass() { return painter<TvlGridDataCellPainter>(); }

// A covered cell does not show itself; the head above it is stretched over its place.
bool TvlGridDataCellViewInfo::GetVisible() { return !IsCovered && TvlGridTableDataCellViewInfo::GetVisible(); }

// The bounds of a head reach over the rows it covers, but a press there has to find the record of
// the covered row. The head therefore answers for its own row's share only and leaves the rest to
// the covered cells.
bool TvlGridDataCellViewInfo::HasHitTestPoint(const TPoint& P)
{
    if (IsMergeHead)
        return PtInRect(OwnBounds, P);
    return TvlGridTableDataCellViewInfo::HasHitTestPoint(P);
}

void TvlGridDataCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TvlGridTableDataCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // FMerging is on while FindMergedCells stretches the cell, and the single-row values must not
    // be overwritten then. A head at 100 over three rows of 20 has Bounds from 100 to 160 but
    // keeps OwnBounds from 100 to 120.
    if (!FMerging) {
        if (IsMergeHead) {
            // Laid out again over the rows it covers: its own row's share
            // keeps its height.
            OwnBounds = TRect{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Top + OwnHeight};
        } else {
            OwnBounds = Bounds;
            OwnHeight = Bounds.Height();
        }
    }
    // The cell that covers this one stands for its row on screen: a new
    // focus or selection of this row changes that cell's look.
    if (IsCovered && MergeHead != nullptr)
        MergeHead->Recalculate();
}

// The base moves Bounds and knows nothing of OwnBounds. Left behind, it would make the hit test of
// a head, and the next search for merged cells, use the old place.
void TvlGridDataCellViewInfo::DoOffset(int DX, int DY)
{
    TvlGridTableDataCellViewInfo::DoOffset(DX, DY);
    OffsetRect(OwnBounds, DX, DY);
}

void TvlGridDataCellViewInfo::Paint(TvlCanvas* ACanvas)
{
    TvlGridTableDataCellViewInfo::Paint(ACanvas);
    // The head lies over this row's part of the screen, so where the row is transparent the head
    // is painted again along with it.
    if (IsCovered && MergeHead != nullptr && OwnerRow()->IsTransparent())
        MergeHead->Paint(ACanvas);
}

// A head stands for several records, so it has the focus when one of the covered rows is focused.
// The question is then put to that covered cell, because the focus is judged by its record and not
// by the head's.
bool TvlGridDataCellViewInfo::IsFocusedCell()
{
    if (!IsMergeHead || OwnerRow()->IsRecordFocused())
        return TvlGridTableDataCellViewInfo::IsFocusedCell();
    for (TvlGridDataCellViewInfo* covered : CoveredCells)
        if (covered->OwnerRow()->IsRecordFocused())
            return covered->TvlGridTableDataCellViewInfo::IsFocusedCell();
    return false;
}

bool TvlGridDataCellViewInfo::CalculateSelected()
{
    const bool own = TvlGridTableDataCellViewInfo::CalculateSelected();
    if (!IsMergeHead)
        return own;
    auto coveredSelected = [this] {
        return std::any_of(CoveredCells.begin(), CoveredCells.end(), [](TvlGridDataCellViewInfo* ACell) {
            return ACell->TvlGridTableDataCellViewInfo::CalculateSelected();
        });
    };
    // With several selected rows and no inverted look one selected row is enough to show the
    // merged cell as selected, provided the focus is not in this column. Otherwise the focused row
    // speaks for the cell: the head's own answer if it is the head's row, the covered cell's if it
    // is a row below.
    TvlCustomGridTableOptionsSelection* selection = GridView()->OptionsSelection();
    if (selection->MultiSelect() && !selection->InvertSelect() && !Column()->Focused())
        return own || coveredSelected();
    if (OwnerRow()->IsRecordFocused())
        return own;
    for (TvlGridDataCellViewInfo* covered : CoveredCells)
        if (covered->OwnerRow()->IsRecordFocused())
            return covered->TvlGridTableDataCellViewInfo::CalculateSelected();
    return coveredSelected();
}

bool TvlGridDataCellViewInfo::MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift)
{
    // The pointer is over the head's picture, so the head takes the move; a hot look set on the
    // covered cell would not be seen.
    if (IsCovered && MergeHead != nullptr)
        return MergeHead->MouseMove(AHitTest, AShift);
    return TvlGridTableDataCellViewInfo::MouseMove(AHitTest, AShift);
}

// False for an expanded row: what it shows below lies between it and the next row, so a merged
// cell cannot run on past it. A cell without a record cannot take part either.
bool TvlGridDataCellViewInfo::MayBeCovered()
{
    TvlCustomGridRecord* record = GridRecord();
    return record != nullptr && !record->Expanded();
}

bool TvlGridDataCellViewInfo::MayCover() { return MayBeCovered() && Column()->IsCellMerging(); }

// Resets this end of the links only. MergeCells calls it for the existing cells of the data rows
// before it searches again, so no other cell is left with half a link.
void TvlGridDataCellViewInfo::ClearMerge()
{
    IsCovered = false;
    IsMergeHead = false;
    CoveredCells.clear();
    MergeHead = nullptr;
}

// Gathers the cells below that this one covers. The search ends at a row that is no data row, is
// not laid out or has another value, so the values 5, 5, 7, 7 make heads of the first and third
// row, with one covered cell each. A cell that is covered already starts nothing, which is why the
// rows have to be handled from top to bottom.
void TvlGridDataCellViewInfo::FindMergedCells()
{
    TvlGridRowsViewInfo* rows = OwnerRow()->RowsViewInfo();
    if (!IsCovered && MayCover() && !rows->GridViewInfo()->IsCalculatingNaturalSize()) {
        const int visibleIndex = Column()->VisibleIndex();
        Variant value;
        GetValue(value);
        for (int i = OwnerRow()->Index() + 1; i < rows->ItemCount(); ++i) {
            auto* row = dynamic_cast<TvlGridDataRowViewInfo*>(rows->GetItem(i));
            if (row == nullptr || !row->Calculated())
                break;
            TvlGridDataCellViewInfo* other = row->ExistingCellAt(visibleIndex);
            if (other == nullptr || !other->Calculated())
                break;
            Variant otherValue;
            other->GetValue(otherValue);
            // The measure is the value of the head all the way down, not that of the cell just
            // before. A comparison that accepts near values can so not drift away from the value
            // the merged cell displays.
            if (!Column()->CompareValuesForCellMerging(static_cast<TvlGridDataRow*>(GridRecord()), GetProperties(), value,
                                                       static_cast<TvlGridDataRow*>(other->GridRecord()),
                                                       other->GetProperties(), otherValue))
                break;
            CoveredCells.push_back(other);
            IsMergeHead = true;
            other->IsCovered = true;
            other->MergeHead = this;
            // An expanded row is still covered but is the last: its cell can join the rows above,
            // not those below.
            if (!other->MayBeCovered())
                break;
        }
    }
    // The target is the cell's own row, stretched to the bottom of the last covered cell if there
    // is one. Three rows from 100, each 20 high, make 100 to 160. If that equals the present
    // bounds nothing is done; a cell that was a head before returns to its single row here.
    TRect r = OwnBounds;
    if (IsMergeHead)
        r.Bottom = CoveredCells.back()->OwnBounds.Bottom;
    if (r != Bounds) {
        // Its colours follow the rows it now stands for (a covered row may
        // be selected or focused), so they are taken again.
        ResetParams();
        FMerging = IsMergeHead;
        Calculate(r.Left, r.Top, r.Width(), r.Height());
        FMerging = false;
    }
}

TvlGridDataRowCellsAreaViewInfo::TvlGridDataRowCellsAreaViewInfo(TvlGridDataRowViewInfo* ARow) : TvlGridCellViewInfo(ARow)
{
    Visible = CalculateVisible();
}

// The band cell stands in for the data cells when the view has no visible column; otherwise the
// cells fill the row themselves.
bool TvlGridDataRowCellsAreaViewInfo::CalculateVisible()
{
    return static_cast<TvlGridDataRowViewInfo*>(OwnerRow())->Header()->Count() == 0;
}

bool TvlGridDataRowCellsAreaViewInfo::KeepsBottomLine()
{
    auto* row = static_cast<TvlGridDataRowViewInfo*>(OwnerRow());
    return !(row->ShowsPreview() && row->TableView()->Preview()->Place() != ppTop && row->PreviewHeight() != 0);
}

bool TvlGridDataRowCellsAreaViewInfo::RowIsTransparent() { return OwnerRow()->IsTransparent(); }

TvlBorders TvlGridDataRowCellsAreaViewInfo::GetBorders()
{
    return static_cast<TvlGridDataRowViewInfo*>(OwnerRow())->CellLineSides(true, KeepsBottomLine());
}

// ---- rows ----------------------------------------------------------------------------------------------

TvlCustomGridRowViewInfo::TvlCustomGridRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord)
    : TvlCustomGridRecordViewInfo(ARecordsViewInfo, ARecord)
{
    // The item is made with the row, even when the indicator is hidden; it then simply has width
    // 0. Its place follows in Calculate.
    if (TvlGridIndicatorViewInfo* indicator = TableViewInfo()->IndicatorLayout())
        IndicatorCell = indicator->AddRowItem(this);
}

// Both pointers are cleared before the item is removed, so the dying item finds no row to write
// to, and this row does not try to remove it a second time.
TvlCustomGridRowViewInfo::~TvlCustomGridRowViewInfo()
{
    if (IndicatorCell != nullptr) {
        TvlGridIndicatorRowItemViewInfo* item = IndicatorCell;
        IndicatorCell = nullptr;
        item->Row = nullptr;
        if (TvlGridIndicatorViewInfo* indicator = TableViewInfo()->IndicatorLayout())
            indicator->RemoveItem(item);
    }
}

TvlGridRowsViewInfo* TvlCustomGridRowViewInfo::RowsViewInfo() const { return static_cast<TvlGridRowsViewInfo*>(RecordsViewInfo()); }

TvlGridTableViewInfo* TvlCustomGridRowViewInfo::TableViewInfo() const { return static_cast<TvlGridTableViewInfo*>(RecordGridViewInfo()); }

TvlGridTableView* TvlCustomGridRowViewInfo::TableView() const { return static_cast<TvlGridTableView*>(GridView()); }

int TvlCustomGridRowViewInfo::ShownLevel()
{
    return GridRecord() != nullptr ? TableViewInfo()->ShownLevel(GridRecord()->Level()) : 0;
}

int TvlCustomGridRowViewInfo::EndingGroupCount() { return GridRecord() != nullptr ? GridRecord()->LastParentRecordCount() : 0; }

int TvlCustomGridRowViewInfo::CalculateHeight() { return BottomPartHeight(); }

int TvlCustomGridRowViewInfo::GetContentWidth() { return GetWidth() - ShownLevel() * TableViewInfo()->IndentSize(); }

int TvlCustomGridRowViewInfo::GetWidth() { return RowsViewInfo()->ColumnsWidth(); }

bool TvlCustomGridRowViewInfo::GetVisible() { return Index() < RowsViewInfo()->PartlyVisibleCount; }

void TvlCustomGridRowViewInfo::ClampHeight(int& AHeight)
{
    if (AHeight <= 0)
        AHeight = 1;
}

// What lies under the data: group footers, the separator and the closing line, each counting 0
// when it is not shown. Calculate starts the footers at the bottom less this height. Separator and
// closing line share the bottom edge and do not meet, because the line is drawn only where there
// is no separator.
int TvlCustomGridRowViewInfo::BottomPartHeight()
{
    int result = SeparatorSize();
    if (MayShowFooters())
        result += FootersLayout()->TotalHeight();
    if (NeedsClosingLine())
        result += TableViewInfo()->GridLineSize();
    return result;
}

int TvlCustomGridRowViewInfo::BandLeft() { return Bounds.Left + ShownLevel() * TableViewInfo()->IndentSize(); }

int TvlCustomGridRowViewInfo::DataAreaHeight() { return GetHeight() - BottomPartHeight(); }

void TvlCustomGridRowViewInfo::ClosingLineRect(TRect& R)
{
    R = Bounds;
    R.Top = R.Bottom - TableViewInfo()->GridLineSize();
}

int TvlCustomGridRowViewInfo::NonDataHeight() { return GetHeight() - DataPartHeight(); }

// When groups end with this row the separator starts further left, at the indent of the outermost
// group that ends. For a row on level 2 with one ending group and an indent of 20, outside the
// grsOffice11 style, it begins 20 pixels before the data.
void TvlCustomGridRowViewInfo::SeparatorRect(TRect& R)
{
    R.Left = BandLeft();
    R.Right = R.Left + BandWidth();
    if (GridRecord() != nullptr) {
        const int level = GridRecord()->Level();
        TvlGridTableViewInfo* info = TableViewInfo();
        R.Left -= (info->ShownLevel(level) - info->ShownLevel(level - EndingGroupCount())) * info->IndentSize();
    }
    R.Bottom = Bounds.Bottom;
    R.Top = R.Bottom - SeparatorSize();
}

TColor TvlCustomGridRowViewInfo::SeparatorColour() { return TableView()->OptionsView()->GetRowSeparatorColor(); }

int TvlCustomGridRowViewInfo::SeparatorSize() { return ShowsSeparator() ? RowsViewInfo()->SeparatorSize() : 0; }

// With vertical lines alone no row has a line at its bottom, so the columns would end open. The
// last record gets one line to close them, unless a separator does it already.
bool TvlCustomGridRowViewInfo::NeedsClosingLine()
{
    return RowsViewInfo()->NeedsClosingLine(this) && GridRecord() != nullptr && GridRecord()->IsLast();
}

// R comes in as the free area and leaves as the button's square: one margin from the left and
// centred in height. With an area from 100 to 120 and a button of 9 the top is 105 and the bottom
// 114. A row without a record gets an empty rectangle, which means no button.
void TvlCustomGridRowViewInfo::PlaceExpandButton(TRect& R)
{
    if (GridRecord() == nullptr || R.IsEmpty()) {
        R = TRect();
        return;
    }
    const int size = TableViewInfo()->ExpandButtonExtent();
    R.Left += TvlGridTableViewInfo::ExpandButtonMargin;
    R.Right = R.Left + size;
    R.Top = (R.Top + R.Bottom - size) / 2;
    R.Bottom = R.Top + size;
}

void TvlCustomGridRowViewInfo::BitmapRect(TRect& R)
{
    R = Bounds;
    R.Left = BandLeft();
    R.Bottom = R.Top + DataAreaHeight();
}

// The grid lines at the right and at the bottom are left out, so the frame is drawn around the
// data and not over the lines. The bottom line is there only with horizontal lines, the right one
// with every setting but glNone.
void TvlCustomGridRowViewInfo::FocusFrameRect(TRect& R)
{
    R = Bounds;
    R.Left = BandLeftBound();
    const TvlGridLines lines = TableView()->OptionsView()->GridLines();
    const int line = TableViewInfo()->GridLineSize();
    if (lines != glNone)
        R.Right -= line;
    R.Bottom = R.Top + DataAreaHeight();
    if (lines == glBoth || lines == glHorizontal)
        R.Bottom -= line;
}

bool TvlCustomGridRowViewInfo::CellUsesRowBitmap(TvlGridTableCellViewInfo* ACell)
{
    return GetBackgroundBitmap() != nullptr && !ACell->IsSelected();
}

bool TvlCustomGridRowViewInfo::HandleClick(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    // The click may run handlers that close the view or lay it out again. The link tells
    // afterwards whether the view is still there, and the record is read beforehand because this
    // row layout may be gone by then.
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    TvlCustomGridRecord* record = GridRecord();
    const bool result = TvlCustomGridRecordViewInfo::HandleClick(AHitTest, AButton, AShift);
    if (link->GridView() != nullptr && AShift.Contains(ssDouble) && record != nullptr && record->GetExpandable())
        record->ToggleExpanded();
    return result;
}

// A row that is updated as a whole takes its indicator item along, since focus and selection
// change the mark there. An update of a single item stays within the row.
void TvlCustomGridRowViewInfo::InvalidationRect(TvlCustomGridTableItem* AItem, TRect& R)
{
    TvlCustomGridRecordViewInfo::InvalidationRect(AItem, R);
    if (AItem == nullptr && IndicatorCell != nullptr && IndicatorCell->Indicator()->GetVisible())
        R.Left = IndicatorCell->Bounds.Left;
}

void TvlCustomGridRowViewInfo::DoOffset(int DX, int DY)
{
    TvlCustomGridRecordViewInfo::DoOffset(DX, DY);
    // The indicator stays in place when the columns scroll sideways, so its item takes the
    // vertical part of the move alone.
    if (IndicatorCell != nullptr && IndicatorCell->Calculated())
        IndicatorCell->Offset(0, DY);
    if (FFootersLayout)
        FFootersLayout->Shift(DX, DY);
}

void TvlCustomGridRowViewInfo::BeforeRecalculation()
{
    TvlCustomGridRecordViewInfo::BeforeRecalculation();
    if (FFootersLayout)
        FFootersLayout->BeforeRecalculation();
}

TvlGridRowFootersViewInfo* TvlCustomGridRowViewInfo::FootersLayout()
{
    if (!FFootersLayout)
        FFootersLayout = std::make_unique<TvlGridRowFootersViewInfo>(this);
    return FFootersLayout.get();
}

void TvlCustomGridRowViewInfo::RenewFooters() { FFootersLayout.reset(); }

// Turns a footer index into the depth of the group it closes, counted outwards from the row. With
// gfAlwaysVisible the indexes are one ahead, so index 0 is not answered here. A footer appears
// when the row is the last of that group and the grouping column allows it: on level 2, depth 0
// asks grouping item 1, the innermost.
bool TvlCustomGridRowViewInfo::ShowsFooterAt(int AIndex)
{
    TvlCustomGridRecord* record = GridRecord();
    const TvlGridGroupFootersMode mode = TableView()->OptionsView()->GroupFooters();
    if (record == nullptr || mode == gfInvisible)
        return false;
    const int depth = mode == gfAlwaysVisible ? AIndex - 1 : AIndex;
    const int level = record->Level();
    if (depth < 0 || depth >= level || !record->IsParentRecordLast(depth))
        return false;
    auto* column = dynamic_cast<TvlGridColumn*>(TableView()->GetGroupingItem(level - depth - 1));
    return column != nullptr && column->Options()->GroupFooters();
}

// False as long as the footers are not placed, or there are none; the indents then run down to the
// bottom of the row.
bool TvlCustomGridRowViewInfo::footerTopOf(int AIndex, int& ATop)
{
    if (!MayShowFooters() || GridRecord() == nullptr)
        return false;
    TvlGridRowFootersViewInfo* footers = FootersLayout();
    return footers->FooterCount() > 0 && footers->Footers(0)->Calculated() &&
           footers->TopOfLevel(GridRecord()->Level() - AIndex, ATop);
}

void TvlCustomGridRowViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The footers are dropped before the base call, since the groups that end with this row may
    // have changed. BottomPartHeight makes them again when the height is asked for, and the lines
    // below place them and the indicator item from the new Bounds.
    RenewFooters();
    TvlCustomGridRecordViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    if (IndicatorCell != nullptr)
        IndicatorCell->Indicator()->PlaceRowItem(this, IndicatorCell);
    if (MayShowFooters())
        FootersLayout()->PlaceFooters(Bounds.Left, Bounds.Bottom - BottomPartHeight());
}

TvlGridCellPainterClass TvlCustomGridRowViewInfo::GetPainterClass() { return painter<TvlCustomGridRowPainter>(); }

// -1 asks for the whole strip before the data, other values for the indent of one level: index 1
// with an indent of 20 gives 20 to 40 from the row's left edge.
void TvlCustomGridRowViewInfo::IndentRect(int AIndex, TRect& R)
{
    const int indent = TableViewInfo()->IndentSize();
    R = Bounds;
    if (AIndex == -1) {
        R.Right = BandLeft();
        return;
    }
    R.Left = Bounds.Left + AIndex * indent;
    R.Right = R.Left + indent;
    if (int top = 0; footerTopOf(AIndex, top))
        R.Bottom = top;  // the indent stops above the footer that closes it
}

void TvlCustomGridRowViewInfo::IndentFillRect(int AIndex, const TRect& R, TRect& R2)
{
    R2 = R;
    const TvlGridLines lines = TableView()->OptionsView()->GridLines();
    const int line = TableViewInfo()->GridLineSize();
    const bool horizontal = lines == glBoth || lines == glHorizontal;
    if (horizontal)
        R2.Right -= line;
    TvlCustomGridRecord* record = GridRecord();
    // Where the group ends with this row, its colour stops above the bottom line and the
    // separator. If a footer closes the group, the rectangle passed in already ends above that
    // footer, and taking the separator off again would leave a gap.
    if (record != nullptr && record->IsParentRecordLast(record->Level() - AIndex - 1)) {
        if (horizontal)
            R2.Bottom -= line;
        if (int top = 0; !footerTopOf(AIndex, top))
            R2.Bottom -= SeparatorSize();
    }
}

// This line and the horizontal one take what IndentFillRect leaves of the indent. Deriving all
// three from one function keeps the colour and the lines from overlapping or leaving holes.
void TvlCustomGridRowViewInfo::IndentVertLineRect(int AIndex, const TRect& R, TRect& R2)
{
    TRect fill;
    IndentFillRect(AIndex, R, fill);
    R2 = TRect{fill.Right, R.Top, R.Right, fill.Bottom};
}

void TvlCustomGridRowViewInfo::IndentHorzLineRect(int AIndex, const TRect& R, TRect& R2)
{
    TRect fill;
    IndentFillRect(AIndex, R, fill);
    // Where the fill reaches the bottom of the indent the rectangle is empty and no line appears;
    // the minimum keeps the line from running out of the indent.
    R2 = TRect{R.Left, fill.Bottom, R.Right, std::min(fill.Bottom + TableViewInfo()->GridLineSize(), R.Bottom)};
}

TvlGridDataRowViewInfo::TvlGridDataRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord)
    : TvlCustomGridRowViewInfo(ARecordsViewInfo, ARecord)
{
    // One slot for each visible column, by visible index, and still without cells. The number is
    // fixed here, so a change of the visible columns needs new rows.
    FCells.resize(size_t(Header()->Count()));
    FBandCell = vlGridCreateCell<TvlGridDataRowCellsAreaViewInfo>(this);
    if (TableView()->Preview()->IsActive())
        FPreviewCell = vlGridCreateCell<TvlGridPreviewCellViewInfo>(this, TableView()->Preview()->Column());
}

TvlGridDataRowViewInfo::~TvlGridDataRowViewInfo()
{
    FPreviewCell.reset();
    FBandCell.reset();
    FreeCells();
}

TvlGridHeaderViewInfo* TvlGridDataRowViewInfo::Header() const { return TableViewInfo()->HeaderLayout(); }

void TvlGridDataRowViewInfo::FreeCells()
{
    // Covered cells tell their heads while they go: empty the list first.
    std::vector<TvlGridCellViewInfoPtr<TvlGridDataCellViewInfo>> cells;
    cells.swap(FCells);
}

TvlGridDataCellViewInfo* TvlGridDataRowViewInfo::CellAt(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FCells.size()))
        return nullptr;
    auto& slot = FCells[size_t(AIndex)];
    if (slot == nullptr)
        slot = vlGridCreateCell<TvlGridDataCellViewInfo>(this, Header()->GetColumn(AIndex));
    return slot.get();
}

// Looks without making, unlike CellAt. Hit tests, merging and invalidation use it, as a cell that
// does not exist has no place and nothing on screen to find.
TvlGridDataCellViewInfo* TvlGridDataRowViewInfo::ExistingCellAt(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FCells.size()) ? FCells[size_t(AIndex)].get() : nullptr;
}

bool TvlGridDataRowViewInfo::FollowsCellHeights() { return RowsViewInfo()->RowsFollowCellHeights(); }

// When rows follow their cells, the tallest cell decides, plus a grid line. The common row height
// is a lower limit, which a handler for the cell height lifts. The loop takes hidden columns too,
// so scrolling sideways does not change the height of a row. Preview and bottom part are added in
// both cases.
int TvlGridDataRowViewInfo::CalculateHeight()
{
    TvlGridRowsViewInfo* rows = RowsViewInfo();
    int result;
    if (FollowsCellHeights()) {
        result = 0;
        for (int i = 0; i < Count(); ++i)
            result = std::max(result, CellAt(i)->CalculateHeight());
        result = rows->AddGridLineToHeight(result);
        if (!GridView()->OnGetCellHeight().Assigned())
            result = std::max(result, rows->RowHeightValue);
    } else {
        result = rows->RowHeightValue;
    }
    return result + PreviewHeight() + TvlCustomGridRowViewInfo::CalculateHeight();
}

int TvlGridDataRowViewInfo::DataPartHeight() { return TvlCustomGridRowViewInfo::DataPartHeight() - PreviewHeight(); }

bool TvlGridDataRowViewInfo::ShowsPreview() { return FPreviewCell != nullptr && TableView()->Preview()->IsActive(); }

int TvlGridDataRowViewInfo::PreviewHeight() { return ShowsPreview() ? FPreviewCell->CalculateHeight() : 0; }

bool TvlGridDataRowViewInfo::AllowsSizing() { return RowsViewInfo()->AllowsRowSizing(); }

// AHeight is that of the whole row, but the option's limits apply to the data part. The rest is
// taken off for the check and put back after it: a row of 50 with 30 for other parts is checked as
// 20.
void TvlGridDataRowViewInfo::ClampHeight(int& AHeight)
{
    const int nonData = NonDataHeight();
    AHeight -= nonData;
    TvlCustomGridRowViewInfo::ClampHeight(AHeight);
    TableView()->OptionsView()->CheckDataRowHeight(AHeight);
    AHeight += nonData;
}

// Stores the data part in the option, which sets the height of the data rows in general. An
// unchanged height stores nothing, so a press on the edge without a drag does not turn an
// automatic height into a fixed one.
void TvlGridDataRowViewInfo::ApplySizingHeight(int AHeight)
{
    if (AHeight != GetHeight())
        TableView()->OptionsView()->SetDataRowHeight(AHeight - NonDataHeight());
}

// Measured from the right edge of the header, because the first header also spans the indents: a
// header from 0 to 140 with a real width of 100 puts the cell at 40.
int TvlGridDataRowViewInfo::CellLeftAt(int AIndex)
{
    TvlGridColumnHeaderViewInfo* header = Header()->Items(AIndex);
    return header->Bounds.Right - header->RealWidth();
}

int TvlGridDataRowViewInfo::CellWidthAt(int AIndex) { return Header()->Items(AIndex)->RealWidth(); }

int TvlGridDataRowViewInfo::CellTopAt(int AIndex)
{
    (void)AIndex;
    return BandRect.Top;
}

// A head that is laid out again, for example after a change of focus, keeps its stretched height;
// the band's height would cut it back to one row while the cells below are still covered.
int TvlGridDataRowViewInfo::CellHeightAt(int AIndex)
{
    TvlGridDataCellViewInfo* cell = ExistingCellAt(AIndex);
    if (cell != nullptr && cell->IsMergeHead)
        return cell->Bounds.Height();
    return CellBandHeight;
}

// When rows follow their cells, this is what the row has left after the preview and the bottom
// part, so a short cell fills the height of the tallest one.
int TvlGridDataRowViewInfo::ComputeCellHeight()
{
    if (!FollowsCellHeights())
        return RowsViewInfo()->RowHeightValue;
    return DataAreaHeight() - PreviewHeight();
}

// The data area less the preview, which sits above or below the cells. In a row from 100 to 160
// with a bottom part of 5 and a preview of 15, the band is 115 to 155 with the preview on top and
// 100 to 140 with it below.
void TvlGridDataRowViewInfo::ComputeBandRect(TRect& R)
{
    R.Left = BandLeftBound();
    R.Right = R.Left + BandWidth();
    R.Top = Bounds.Top;
    R.Bottom = R.Top + DataAreaHeight();
    if (ShowsPreview()) {
        if (TableView()->Preview()->Place() == ppTop)
            R.Top += PreviewHeight();
        else
            R.Bottom -= PreviewHeight();
    }
}

bool TvlGridDataRowViewInfo::IsCellShown(int AIndex) { return Header()->Items(AIndex)->Visible; }

TvlBorders TvlGridDataRowViewInfo::CellLineSides(bool AIsRightCell, bool AFlag)
{
    return TableViewInfo()->CellLineSides(AIsRightCell, AFlag);
}

void TvlGridDataRowViewInfo::PlaceCell(int AIndex)
{
    TvlGridDataCellViewInfo* cell = CellAt(AIndex);
    cell->Calculate(CellLeftAt(AIndex), CellTopAt(AIndex), cell->CalculateWidth(), CellHeightAt(AIndex));
}

void TvlGridDataRowViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TvlCustomGridRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // The order is fixed: the band follows from the row's bounds, the preview goes into the strip
    // the band leaves free, and the cells read the band's top and CellBandHeight.
    ComputeBandRect(BandRect);
    if (ShowsPreview()) {
        const int top = TableView()->Preview()->Place() == ppTop ? Bounds.Top : BandRect.Bottom;
        FPreviewCell->Calculate(BandRect.Left, top, FPreviewCell->CalculateWidth(), PreviewHeight());
    }
    CellBandHeight = ComputeCellHeight();
    // Cells under hidden headers are not placed. DoOffset does that when a horizontal shift brings
    // their column into view.
    for (int i = 0; i < Count(); ++i)
        if (IsCellShown(i))
            PlaceCell(i);
    if (FBandCell->Visible)
        FBandCell->CalculateRect(BandRect);
}

// Moves the cells that stay visible and places those whose column has just come into view. It
// reads the Visible flags of the headers, which therefore have to be moved first.
void TvlGridDataRowViewInfo::DoOffset(int DX, int DY)
{
    TvlCustomGridRowViewInfo::DoOffset(DX, DY);
    OffsetRect(BandRect, DX, DY);
    for (int i = 0; i < Count(); ++i) {
        TvlGridDataCellViewInfo* cell = ExistingCellAt(i);
        if (IsCellShown(i)) {
            if (cell != nullptr && cell->Calculated())
                cell->Offset(DX, DY);
            else
                PlaceCell(i);
        } else if (cell != nullptr && DX != 0) {
            // A cell that scrolled out sideways is freed and not moved along, so that CellAt makes
            // it again when the column returns. Its destructor takes it out of a merge.
            FCells[size_t(i)].reset();
        }
    }
    if (FBandCell->Calculated())
        FBandCell->Offset(DX, DY);
    if (FPreviewCell != nullptr && FPreviewCell->Calculated())
        FPreviewCell->Offset(DX, DY);
}

void TvlGridDataRowViewInfo::BeforeRecalculation()
{
    TvlCustomGridRowViewInfo::BeforeRecalculation();
    FBandCell->BeforeRecalculation();
    for (auto& cell : FCells)
        if (cell != nullptr)
            cell->BeforeRecalculation();
    if (FPreviewCell != nullptr)
        FPreviewCell->BeforeRecalculation();
}

// ---- preview ---------------------------------------------------------------------------------------------

int TvlGridPreviewCellViewInfo::CalculateHeight()
{
    // The height is asked several times in one layout, for the row, the band and the preview
    // itself, and measuring text is costly, so it is kept with the record's cached values until
    // UnassignValues drops it.
    auto* cache = dynamic_cast<TvlGridTableViewInfoCacheItem*>(OwnerRow()->CacheItem());
    if (cache != nullptr && cache->IsPreviewHeightAssigned())
        return cache->PreviewHeight();
    const TvlGridPreview* preview = OwnerRow()->TableView()->Preview();
    int result;
    if (preview->AutoHeight()) {
        result = TvlGridDataCellViewInfo::CalculateHeight();
    } else {
        CalculateParams();
        // Without auto height the room is given by the number of lines: 3 lines of a font 13 high
        // make 43. A line count of 0 gives no preview at all, and the next step adds no grid line
        // to it, so an empty preview takes no pixel.
        result = preview->MaxLineCount() != 0 ? GridViewInfo()->GetFontHeight(Params.Font) * preview->MaxLineCount() + 4 : 0;
    }
    if (result != 0)
        result = OwnerRow()->RowsViewInfo()->AddGridLineToHeight(result);
    if (cache != nullptr)
        cache->SetPreviewHeight(result);
    return result;
}

int TvlGridPreviewCellViewInfo::CalculateWidth() { return OwnerRow()->BandWidth(); }

bool TvlGridPreviewCellViewInfo::IsAutoHeight() { return OwnerRow()->TableView()->Preview()->AutoHeight(); }

int TvlGridPreviewCellViewInfo::GetMaxLineCount() { return OwnerRow()->TableView()->Preview()->MaxLineCount(); }

const TBitmap* TvlGridPreviewCellViewInfo::GetBackgroundBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = OwnerRow()->TableView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(8) : nullptr;
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

TvlBorders TvlGridPreviewCellViewInfo::GetBorders() { return OwnerRow()->CellLineSides(true, false); }

// The preview's own indents stand in for the editor's content margins.
void TvlGridPreviewCellViewInfo::GetEditContentOffset(TRect& R)
{
    const TvlGridPreview* preview = OwnerRow()->TableView()->Preview();
    R = TRect{preview->LeftIndent() - 1, 1, preview->RightIndent() - 1, 1};
}

void TvlGridPreviewCellViewInfo::GetTextAreaBounds(TRect& R)
{
    const TvlGridPreview* preview = OwnerRow()->TableView()->Preview();
    TvlGridDataCellViewInfo::GetTextAreaBounds(R);
    // The base area is widened by 2 pixels a side before the indents are applied: with a left
    // indent of 20 the text starts 18 pixels inside the base area.
    InflateRect(R, 2, 0);
    R.Left += preview->LeftIndent();
    R.Right -= preview->RightIndent();
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridDataRowViewInfo::GetHitTest(const TPoint& P)
{
    // The row is asked first because it also answers for its footers, expand button and level
    // indents. If no cell and no preview takes the point afterwards, for example behind the last
    // column, the row's own answer stands.
    std::unique_ptr<TvlCustomGridHitTest> result = TvlCustomGridRowViewInfo::GetHitTest(P);
    // Only the row itself has cells to ask; not its expand button or indent.
    if (result == nullptr || result->CellViewInfo() != this || result->HitTestCode() != TvlGridRecordHitTest().HitTestCode())
        return result;
    for (auto& cell : FCells)
        if (cell != nullptr && cell->Calculated())
            if (auto hit = cell->GetHitTest(P))
                return hit;
    if (FPreviewCell != nullptr && FPreviewCell->Calculated())
        if (auto hit = FPreviewCell->GetHitTest(P))
            return hit;
    return result;
}

TvlGridHitTestClass TvlGridPreviewCellViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridPreviewHitTest>(); }

TvlGridTableDataCellViewInfo* TvlGridDataRowViewInfo::GetCellViewInfoByItem(TvlCustomGridTableItem* AItem)
{
    auto* column = dynamic_cast<TvlGridColumn*>(AItem);
    if (column == nullptr || column->VisibleIndex() < 0)
        return nullptr;
    return ExistingCellAt(column->VisibleIndex());
}

// A covered cell is drawn by its head, so the area to refresh reaches up to the head's top. An
// item without a cell in this row gives an empty rectangle.
void TvlGridDataRowViewInfo::CellInvalidationRect(TvlCustomGridTableItem* AItem, TRect& R)
{
    TvlGridTableDataCellViewInfo* cell = GetCellViewInfoByItem(AItem);
    R = cell != nullptr ? cell->Bounds : TRect();
    if (auto* data = static_cast<TvlGridDataCellViewInfo*>(cell); data != nullptr && data->MergeHead != nullptr)
        R.Top = std::min(R.Top, data->MergeHead->Bounds.Top);
}

// A row drawn again also draws the merged cells over it: those its own
// cells head, and those that cover its cells from a row above.
void TvlGridDataRowViewInfo::InvalidationRect(TvlCustomGridTableItem* AItem, TRect& R)
{
    TvlCustomGridRowViewInfo::InvalidationRect(AItem, R);
    auto widen = [&R](TvlGridDataCellViewInfo* ACell) {
        if (ACell == nullptr)
            return;
        if (ACell->IsMergeHead)
            R.Bottom = std::max(R.Bottom, ACell->Bounds.Bottom);
        if (ACell->MergeHead != nullptr) {
            R.Top = std::min(R.Top, ACell->MergeHead->Bounds.Top);
            R.Bottom = std::max(R.Bottom, ACell->MergeHead->Bounds.Bottom);
        }
    };
    if (AItem != nullptr) {
        // An empty rectangle means that nothing of the item is shown in this row. Widening it
        // would turn it into an area that has nothing to do with the row.
        if (R.IsEmpty())
            return;
        widen(static_cast<TvlGridDataCellViewInfo*>(GetCellViewInfoByItem(AItem)));
    } else {
        for (auto& cell : FCells)
            widen(cell.get());
    }
}

// The vertical reach of the row including the merged cells it takes part in, as head or covered. A
// row is so counted as touched when only the part of a merged cell outside its own bounds is to be
// drawn.
void TvlGridDataRowViewInfo::GetPaintBounds(TRect& R)
{
    R = Bounds;
    for (auto& cell : FCells)
        if (cell != nullptr) {
            if (cell->IsMergeHead)
                R.Bottom = std::max(R.Bottom, cell->Bounds.Bottom);
            if (cell->MergeHead != nullptr) {
                R.Top = std::min(R.Top, cell->MergeHead->Bounds.Top);
                R.Bottom = std::max(R.Bottom, cell->MergeHead->Bounds.Bottom);
            }
        }
}

TvlGridCellPainterClass TvlGridDataRowViewInfo::GetPainterClass() { return painter<TvlGridDataRowPainter>(); }

// ---- rows area -----------------------------------------------------------------------------------------

// ---- new-item row and filter row ------------------------------------------------------------------------

// Computed once: the row's cells never follow their heights.
int TvlGridNewItemRowViewInfo::CalculateHeight()
{
    // 0 stands for not yet measured.
    if (CachedHeight == 0)
        CachedHeight = TvlGridDataRowViewInfo::CalculateHeight();
    return CachedHeight;
}

// Cells lie under the whole headers, the first one's level indents too.
int TvlGridNewItemRowViewInfo::CellLeftAt(int AIndex) { return Header()->Items(AIndex)->Bounds.Left + Header()->Items(AIndex)->ExtraLeft(); }

// The whole width of the header, in step with CellLeftAt: these rows belong to no group, so their
// first cell covers the indents that data rows leave free.
int TvlGridNewItemRowViewInfo::CellWidthAt(int AIndex) { return Header()->Items(AIndex)->GetWidth(); }

int TvlGridNewItemRowViewInfo::SeparatorSize() { return SpecialRowOptions()->SeparatorWidth(); }

TColor TvlGridNewItemRowViewInfo::SeparatorColour() { return SpecialRowOptions()->GetSeparatorColor(); }

TvlGridSpecialRowOptions* TvlGridNewItemRowViewInfo::SpecialRowOptions() { return TableView()->NewItemRow(); }

// The hint gives way as soon as the row has the focus, since its cells are then there to be filled
// in.
bool TvlGridNewItemRowViewInfo::ShowsInfoText() { return GridRecord() == nullptr || !GridRecord()->Focused(); }

int TvlGridNewItemRowViewInfo::InfoTextStyle() { return TvlGridTableViewStyles::vsNewItemRowInfoText; }

void TvlGridNewItemRowViewInfo::InfoTextOf(String& S) { S = SpecialRowOptions()->InfoText(); }

void TvlGridNewItemRowViewInfo::GetText(String& S)
{
    if (ShowsInfoText())
        InfoTextOf(S);
    else
        S.clear();
}

// The info text is centred in the part of the row that is on screen.
void TvlGridNewItemRowViewInfo::GetTextAreaBounds(TRect& R)
{
    TRect band;
    TableViewInfo()->HorzScrollBand(band);
    TRect background;
    BitmapRect(background);
    // The text area starts at the visible band and not at the row, which may begin far to the left
    // of it when the view is scrolled.
    R.Left = band.Left;
    R.Right = std::min(background.Right, band.Right);
    R.Top = Bounds.Top;
    R.Bottom = R.Top + DataAreaHeight();
}

void TvlGridNewItemRowViewInfo::GetViewParams(TvlViewParams& AParams)
{
    TableView()->Styles()->ResolveViewParams(InfoTextStyle(), GridRecord(), nullptr, AParams);
}

TvlGridCellPainterClass TvlGridNewItemRowViewInfo::GetPainterClass() { return painter<TvlGridNewItemRowPainter>(); }

TvlGridSpecialRowOptions* TvlGridFilterRowViewInfo::SpecialRowOptions() { return TableView()->FilterRow(); }

bool TvlGridFilterRowViewInfo::ShowsInfoText()
{
    // A filter with conditions also removes the hint: the cells show these conditions, and the
    // text would lie over them.
    const TvlDataFilterCriteria* filter = TableView()->DataController()->Filter();
    return TvlGridNewItemRowViewInfo::ShowsInfoText() && (filter == nullptr || filter->IsEmpty());
}

int TvlGridFilterRowViewInfo::InfoTextStyle() { return TvlGridTableViewStyles::vsFilterRowInfoText; }

// ---- rows area -----------------------------------------------------------------------------------------

TvlGridRowsViewInfo::TvlGridRowsViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo) : TvlCustomGridRecordsViewInfo(AGridViewInfo)
{
    // The filter row and the new-item row have layouts of their own beside the list of records,
    // since they stay in place when the records scroll. They need both the option and the record;
    // otherwise the pointer stays null, and the code below tests for that.
    auto* data = dynamic_cast<TvlGridViewData*>(TableView()->ViewData());
    if (ShowsFilterRow() && data != nullptr && data->FilterRow() != nullptr)
        FFilterRowLayout = vlGridCreateCell<TvlGridFilterRowViewInfo>(this, data->FilterRow());
    if (ShowsNewItemRow() && data != nullptr && data->NewItemRecord() != nullptr)
        FNewItemRowLayout = vlGridCreateCell<TvlGridNewItemRowViewInfo>(this, data->NewItemRecord());
}

TvlGridRowsViewInfo::~TvlGridRowsViewInfo()
{
    FNewItemRowLayout.reset();
    FFilterRowLayout.reset();
}

void TvlGridRowsViewInfo::DestroyItems()
{
    FNewItemRowLayout.reset();
    FFilterRowLayout.reset();
    TvlCustomGridRecordsViewInfo::DestroyItems();
}

bool TvlGridRowsViewInfo::ShowsFilterRow() { return TableView()->FilterRow()->Visible(); }

bool TvlGridRowsViewInfo::ShowsNewItemRow() { return TableView()->NewItemRow()->Visible(); }

// The records start below the two fixed rows, so ContentBounds is the area that scrolls, while
// Bounds holds the fixed rows as well.
void TvlGridRowsViewInfo::ComputeContentRect(TRect& R)
{
    TvlCustomGridRecordsViewInfo::ComputeContentRect(R);
    if (FFilterRowLayout != nullptr)
        R.Top += FFilterRowLayout->GetHeight();
    if (FNewItemRowLayout != nullptr)
        R.Top += FNewItemRowLayout->GetHeight();
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridRowsViewInfo::HitTestAt(const TPoint& P)
{
    if (auto result = TvlCustomGridRecordsViewInfo::HitTestAt(P))
        return result;
    // The fixed rows are not in the list the base searches, so they are asked here, and only if
    // they have been laid out.
    if (FFilterRowLayout != nullptr && FFilterRowLayout->Calculated())
        if (auto result = FFilterRowLayout->GetHitTest(P))
            return result;
    if (FNewItemRowLayout != nullptr && FNewItemRowLayout->Calculated())
        return FNewItemRowLayout->GetHitTest(P);
    return nullptr;
}

TvlCustomGridRecordViewInfo* TvlGridRowsViewInfo::RowLayoutOf(TvlCustomGridRecord* ARecord)
{
    if (FFilterRowLayout != nullptr && FFilterRowLayout->GridRecord() == ARecord)
        return FFilterRowLayout.get();
    if (FNewItemRowLayout != nullptr && FNewItemRowLayout->GridRecord() == ARecord)
        return FNewItemRowLayout.get();
    return TvlCustomGridRecordsViewInfo::RowLayoutOf(ARecord);
}

// The fixed rows follow the columns sideways but not the records up and down, so the vertical part
// is dropped.
void TvlGridRowsViewInfo::ShiftContent(int DX, int DY)
{
    TvlCustomGridRecordsViewInfo::ShiftContent(DX, DY);
    if (FFilterRowLayout != nullptr && FFilterRowLayout->Calculated())
        FFilterRowLayout->Offset(DX, 0);
    if (FNewItemRowLayout != nullptr && FNewItemRowLayout->Calculated())
        FNewItemRowLayout->Offset(DX, 0);
}

TvlGridTableViewInfo* TvlGridRowsViewInfo::TableViewInfo() const { return static_cast<TvlGridTableViewInfo*>(GridViewInfo()); }

TvlGridTableView* TvlGridRowsViewInfo::TableView() const { return static_cast<TvlGridTableView*>(GridView()); }

void TvlGridRowsViewInfo::ComputeRowHeights()
{
    RowHeightValue = EffectiveRowHeight();
    DataBandHeight = BandHeight();
    GroupRowHeightValue = EffectiveGroupRowHeight();
}

int TvlGridRowsViewInfo::DefaultGroupRowHeight(bool AForFirstLevel)
{
    TvlViewParams params;
    TableView()->Styles()->GetGroupParams(nullptr, 0, params);
    return GroupRowHeightForFont(AForFirstLevel, params);
}

int TvlGridRowsViewInfo::EffectiveGroupRowHeight()
{
    const int height = TableView()->OptionsView()->GroupRowHeight();
    return height != 0 ? height : DefaultGroupRowHeight(false);
}

// The tallest default cell of the visible columns, each measured in the font of its own style,
// plus a grid line if rows have one. Without a visible column one line of the content font and 4
// pixels keep the rows from vanishing.
int TvlGridRowsViewInfo::DefaultRowHeight()
{
    TvlGridTableView* view = TableView();
    int result = 0;
    if (view->VisibleColumnCount() > 0) {
        for (int i = 0; i < view->VisibleColumnCount(); ++i) {
            TvlGridColumn* column = view->VisibleColumns(i);
            TvlViewParams params;
            view->Styles()->GetContentParams(nullptr, column, params);
            result = std::max(result, column->CalculateDefaultCellHeight(Canvas(), params.Font));
        }
    } else {
        TvlViewParams params;
        view->Styles()->GetContentParams(nullptr, nullptr, params);
        result = GridViewInfo()->GetFontHeight(params.Font) + 4;
    }
    return AddGridLineToHeight(result);
}

// Serves callers that know just the view, at a time when it may have no layout or the layout no
// canvas to measure with. 0 then means that no minimum is known. MinGroupRowHeight follows the
// same pattern.
int TvlGridRowsViewInfo::MinDataRowHeight(const TvlGridTableView* AView)
{
    if (AView == nullptr)
        return 0;
    auto* info = dynamic_cast<TvlGridTableViewInfo*>(AView->ViewInfo());
    TvlGridRowsViewInfo* rows = info != nullptr ? info->RowsLayout() : nullptr;
    return rows != nullptr && rows->Canvas() != nullptr ? rows->DefaultRowHeight() : 0;
}

int TvlGridRowsViewInfo::MinGroupRowHeight(const TvlGridTableView* AView)
{
    if (AView == nullptr)
        return 0;
    auto* info = dynamic_cast<TvlGridTableViewInfo*>(AView->ViewInfo());
    TvlGridRowsViewInfo* rows = info != nullptr ? info->RowsLayout() : nullptr;
    return rows != nullptr && rows->Canvas() != nullptr ? rows->DefaultGroupRowHeight(false) : 0;
}

int TvlGridRowsViewInfo::EffectiveRowHeight()
{
    return HasFixedDataRowHeight() ? TableView()->OptionsView()->DataRowHeight() : DefaultRowHeight();
}

int TvlGridRowsViewInfo::Office11GroupExtra() { return TableView()->OptionsView()->GroupRowStyle() == grsOffice11 ? 2 : 0; }

int TvlGridRowsViewInfo::ColumnsWidth() { return TableViewInfo()->ColumnsWidth(); }

int TvlGridRowsViewInfo::SeparatorSize() { return TableView()->OptionsView()->RowSeparatorWidth(); }

// With a null row the question is put for rows in general, by the common separator; a given row
// answers with its own, which differs for the filter and new-item rows.
bool TvlGridRowsViewInfo::NeedsClosingLine(TvlCustomGridRowViewInfo* ARow)
{
    if (TableView()->OptionsView()->GridLines() != glVertical)
        return false;
    return ARow == nullptr ? SeparatorSize() == 0 : ARow->SeparatorSize() == 0;
}

// Takes the text or the expand button, whichever is higher, plus 4. With a font of 13, a button of
// 9 and a horizontal line of 1 that is 18. In the grsOffice11 style the height is doubled below
// the first level and 2 pixels replace the line: 36, or 19 for the first level.
int TvlGridRowsViewInfo::GroupRowHeightForFont(bool AForFirstLevel, const TvlViewParams& AParams)
{
    int result = std::max(GridViewInfo()->GetFontHeight(AParams.Font), GridViewInfo()->LookAndFeelPainter()->ExpandButtonSize()) + 4;
    if (TableView()->OptionsView()->GroupRowStyle() == grsOffice11) {
        if (!AForFirstLevel)
            result *= 2;
        result += Office11GroupExtra();
    } else {
        result = AddGridLineToHeight(result);
    }
    return result;
}

bool TvlGridRowsViewInfo::AllowsRowSizing()
{
    return TableViewInfo()->HonoursSizeOptions() && TableView()->OptionsCustomize()->DataRowSizing();
}

// While the natural size is measured the rows have no places yet, so the room is the one
// CountVisibleRows noted before it asked the row for its height.
int TvlGridRowsViewInfo::SpaceBelowForRow(int ATop)
{
    return GridViewInfo()->IsCalculatingNaturalSize() ? SpaceLeft : SpaceBelow(ATop);
}

bool TvlGridRowsViewInfo::HasFixedDataRowHeight()
{
    return TableViewInfo()->HonoursSizeOptions() && TableView()->OptionsView()->DataRowHeight() != 0;
}

// A handler for the cell height is stronger than the options: it makes rows follow their cells
// even without CellAutoHeight and in spite of a fixed row height. Without a handler a fixed height
// switches this off. The view has to honour size options in both cases.
bool TvlGridRowsViewInfo::RowsFollowCellHeights()
{
    TvlGridTableView* view = TableView();
    const bool handler = view->OnGetCellHeight().Assigned();
    return (view->OptionsView()->CellAutoHeight() || handler) && TableViewInfo()->HonoursSizeOptions() &&
           (view->OptionsView()->DataRowHeight() == 0 || handler);
}

// The line at the bottom belongs to the row above it, so its thickness is part of that row's
// height, and rows can be stacked without a gap.
int TvlGridRowsViewInfo::AddGridLineToHeight(int AHeight)
{
    const TvlGridLines lines = TableView()->OptionsView()->GridLines();
    return lines == glBoth || lines == glHorizontal ? AHeight + TableViewInfo()->GridLineSize() : AHeight;
}

bool TvlGridRowsViewInfo::RowHeightsFixed() { return TvlCustomGridRecordsViewInfo::RowHeightsFixed() || HasFixedDataRowHeight(); }

// The area becomes as wide as the columns and moves against the scroll position: from a left edge
// of 20, a position of 50 and columns 600 wide it runs from -30 to 570.
void TvlGridRowsViewInfo::ComputeAreaRect(TRect& R)
{
    TvlCustomGridRecordsViewInfo::ComputeAreaRect(R);
    if (FollowsHorzScroll()) {
        R.Left -= TableViewInfo()->HorzPosition();
        R.Right = R.Left + ColumnsWidth();
    }
}

// The common row heights come first, as measuring and counting use them. The fixed rows are
// stacked from the top of the area, above ContentBounds. When the layout does not run downwards
// the rows are counted but not placed.
void TvlGridRowsViewInfo::ComputeLayout()
{
    ComputeRowHeights();
    TvlCustomGridRecordsViewInfo::ComputeLayout();
    if (GridViewInfo()->CalculateDown) {
        int top = Bounds.Top;
        if (FFilterRowLayout != nullptr) {
            FFilterRowLayout->CalculateAt(ContentBounds.Left, top);
            top = FFilterRowLayout->Bounds.Bottom;
        }
        if (FNewItemRowLayout != nullptr)
            FNewItemRowLayout->CalculateAt(ContentBounds.Left, top);
    }
    // Counting comes before placing: the loop below places the rows that are at least partly
    // visible, and a row tells by the same number whether it is visible.
    CountVisibleRows();
    if (GridViewInfo()->CalculateDown && FirstRecordIndex() != -1)
        for (int i = 0; i < PartlyVisibleCount; ++i)
            if (TvlCustomGridRecordViewInfo* row = GetItem(i))
                row->CalculateAt(RowLeft(i), RowTop(i));
}

// Adds up row heights from the top of the content. A row cut by the bottom edge counts as partly
// visible only: in 100 pixels rows of 30 give 3 whole and 4 partly visible, rows of 25 give 4 and
// 4, as an exact fit ends the loop.
void TvlGridRowsViewInfo::CountVisibleRows()
{
    VisibleCount = 0;
    PartlyVisibleCount = 0;
    FirstRowFits = true;
    if (FirstRecordIndex() == -1)
        return;
    int top = ContentBounds.Top;
    const int count = MaxItemCount();
    TvlCustomGridRecordViewInfo* last = nullptr;
    for (int i = 0; i < count; ++i) {
        TvlCustomGridRecordViewInfo* row = GetItem(i);
        if (row == nullptr)
            break;
        last = row;
        ++PartlyVisibleCount;
        // Noted before GetHeight is called, because a row with details may limit its height to the
        // room that is left.
        SpaceLeft = SpaceBelow(top);
        top += row->GetHeight();
        if (top > ContentBounds.Bottom)
            break;
        ++VisibleCount;
        if (top == ContentBounds.Bottom)
            break;
    }
    if (PartlyVisibleCount > 0 && VisibleCount == PartlyVisibleCount) {
        TvlCustomGridRecordViewInfo* checked = GridViewInfo()->CalculateDown ? last : GetItem(0);
        // A master row whose details the rows area cuts is not shown whole,
        // though it fills the room it was given: focusing it brings its
        // details into view. The last row's cut details are reached by
        // scrolling on past the end instead, as far as its height allows.
        if (auto* row = dynamic_cast<TvlCustomGridRowViewInfo*>(checked); row != nullptr) {
            TvlCustomGridRecord* record = row->GridRecord();
            const bool lastRecord = record != nullptr && record->Index() == GridView()->ViewData()->RecordCount() - 1;
            if (lastRecord ? row->GetHeight() != row->FullHeight() : !row->ShowsFullHeight())
                --VisibleCount;
        }
    }
    // At least one row counts as visible even if it is cut, so a step derived from VisibleCount is
    // not 0. FirstRowFits keeps the difference.
    if (VisibleCount == 0) {
        VisibleCount = 1;
        FirstRowFits = false;
    }
}

// Gives the pixels the content moves for a number of rows. Scrolling forward moves it up, so the
// result is negative: rows of 20 and 30 with a count of 2 give -50. For a negative count the same
// heights are summed with a positive sign.
int TvlGridRowsViewInfo::RowsShift(int ACount)
{
    int sum = 0;
    for (int i = 0; i < std::abs(ACount); ++i)
        if (TvlCustomGridRecordViewInfo* row = GetItem(i))
            sum += row->GetHeight();
    return ACount > 0 ? -sum : sum;
}

// The bottom of the row before, which ComputeLayout has already placed as it goes from the top.
// For rows that are only measured the recursion goes back to the nearest placed row, or to the
// first, and adds up the heights.
int TvlGridRowsViewInfo::RowTop(int AIndex)
{
    if (AIndex == 0)
        return ContentBounds.Top;
    TvlCustomGridRecordViewInfo* previous = GetItem(AIndex - 1);
    if (previous == nullptr)
        return ContentBounds.Top;
    if (!previous->Calculated())
        return RowTop(AIndex - 1) + previous->GetHeight();
    return previous->Bounds.Bottom;
}

void TvlGridRowsViewInfo::ShiftRow(int AIndex, int DY)
{
    if (TvlCustomGridRecordViewInfo* row = GetItem(AIndex))
        row->Offset(0, DY);
}

// Links run across rows, so all of them are cleared before the search starts. Clearing and
// searching row by row would wipe out what a row above had just set. The search goes from top to
// bottom, which makes the topmost cell of a run its head.
void TvlGridRowsViewInfo::MergeCells()
{
    std::vector<TvlGridDataRowViewInfo*> rows;
    for (int i = 0; i < ItemCount(); ++i)
        if (auto* row = dynamic_cast<TvlGridDataRowViewInfo*>(GetItem(i)))
            rows.push_back(row);
    for (TvlGridDataRowViewInfo* row : rows)
        for (int c = 0; c < row->Count(); ++c)
            if (TvlGridDataCellViewInfo* cell = row->ExistingCellAt(c))
                cell->ClearMerge();
    if (!TableView()->CanCellMerging())
        return;
    for (TvlGridDataRowViewInfo* row : rows)
        if (row->Calculated())
            for (int c = 0; c < row->Count(); ++c)
                if (TvlGridDataCellViewInfo* cell = row->ExistingCellAt(c); cell != nullptr && cell->Calculated())
                    cell->FindMergedCells();
}

void TvlGridRowsViewInfo::AfterComputing()
{
    // Merging needs the final bounds of the rows, so it comes after they are placed; a cell is
    // stretched to the bottom of another one.
    MergeCells();
    TvlCustomGridRecordsViewInfo::AfterComputing();
}

// After scrolling other rows are in the layout, and a run may start at a different first row, so
// the merges are found again.
void TvlGridRowsViewInfo::AfterScrolling() { MergeCells(); }

TvlCustomGridRecordsPainterClass TvlGridRowsViewInfo::PainterClass() const
{
    return &vlGridCreate<TvlGridRowsPainter, TvlCustomGridRecordsPainter, TvlCanvas*, TvlCustomGridRecordsViewInfo*>;
}

// ---- the table's layout ----------------------------------------------------------------------------------

TvlGridTableViewInfo::TvlGridTableViewInfo(TvlCustomGridView* AGridView) : TvlCustomGridTableViewInfo(AGridView) {}

TvlGridTableViewInfo::~TvlGridTableViewInfo() = default;

TvlGridTableView* TvlGridTableViewInfo::TableView() const { return static_cast<TvlGridTableView*>(GridView()); }

TvlGridRowsViewInfo* TvlGridTableViewInfo::RowsLayout() const { return static_cast<TvlGridRowsViewInfo*>(RecordsViewInfo()); }

TvlCustomGridRecordsViewInfoClass TvlGridTableViewInfo::GetRecordsViewInfoClass() const
{
    return &vlGridCreate<TvlGridRowsViewInfo, TvlCustomGridRecordsViewInfo, TvlCustomGridTableViewInfo*>;
}

TvlGridHeaderViewInfoSpecificClass TvlGridTableViewInfo::HeaderSpecificClass() const
{
    return &vlGridCreate<TvlGridHeaderViewInfoSpecific, TvlGridHeaderViewInfoSpecific, TvlGridHeaderViewInfo*>;
}

namespace {

// A part made from its class operation, then constructed to the end.
template <class T>
TvlGridCellViewInfoPtr<T> makePart(TvlGridClass<T, TvlGridTableViewInfo*> AClass, TvlGridTableViewInfo* AOwner)
{
    TvlGridCellViewInfoPtr<T> result(AClass(AOwner).release());
    // Called on the finished object and not from a constructor, so that virtual calls in it reach
    // the final class; the headers rely on this when they choose their areas.
    result->AfterConstruction();
    return result;
}

}  // namespace

TvlGridTableViewInfo::TGroupByBoxClass TvlGridTableViewInfo::GetGroupByBoxViewInfoClass() const
{
    return &vlGridCreate<TvlGridGroupByBoxViewInfo, TvlGridGroupByBoxViewInfo, TvlGridTableViewInfo*>;
}

TvlGridTableViewInfo::THeaderClass TvlGridTableViewInfo::GetHeaderViewInfoClass() const
{
    return &vlGridCreate<TvlGridHeaderViewInfo, TvlGridHeaderViewInfo, TvlGridTableViewInfo*>;
}

TvlGridTableViewInfo::TFooterClass TvlGridTableViewInfo::GetFooterViewInfoClass() const
{
    return &vlGridCreate<TvlGridFooterViewInfo, TvlGridFooterViewInfo, TvlGridTableViewInfo*>;
}

TvlGridTableViewInfo::TIndicatorClass TvlGridTableViewInfo::GetIndicatorViewInfoClass() const
{
    return &vlGridCreate<TvlGridIndicatorViewInfo, TvlGridIndicatorViewInfo, TvlGridTableViewInfo*>;
}

TvlGridCellPainterClass TvlGridTableViewInfo::GetFooterPainterClass() const { return painter<TvlGridFooterPainter>(); }

// The four parts are made before the base makes the layout of the records: a row asks for the
// number of headers and registers with the indicator as soon as it is made.
void TvlGridTableViewInfo::CreateViewInfos()
{
    FGroupByBoxLayout = makePart(GetGroupByBoxViewInfoClass(), this);
    FHeaderLayout = makePart(GetHeaderViewInfoClass(), this);
    FFooterLayout = makePart(GetFooterViewInfoClass(), this);
    FIndicatorLayout = makePart(GetIndicatorViewInfoClass(), this);
    TvlCustomGridTableViewInfo::CreateViewInfos();
    // A top filter box goes between group-by box and header, a bottom one
    // below the footer.
    TvlGridFilterViewInfo* filter = FilterViewInfo();
    TvlCustomGridPartViewInfo* anchor = filter->PartAlignment() == gpaTop ? static_cast<TvlCustomGridPartViewInfo*>(FHeaderLayout.get())
                                                                          : FFooterLayout.get();
    MovePart(filter, anchor->PartIndex());
}

// Goes the other way round from the creation. The base frees the rows first, whose destructors
// take their items out of the indicator and so need it alive.
void TvlGridTableViewInfo::DestroyViewInfos(bool AIsRecreating)
{
    TvlCustomGridTableViewInfo::DestroyViewInfos(AIsRecreating);
    FIndicatorLayout.reset();
    FFooterLayout.reset();
    FHeaderLayout.reset();
    FGroupByBoxLayout.reset();
}

void TvlGridTableViewInfo::RecreateViewInfos()
{
    // Columns or their widths may have changed since the last layout; 0 makes ColumnsWidth add up
    // the new headers.
    FColumnsWidthCache = 0;
    TvlCustomGridTableViewInfo::RecreateViewInfos();
}

// An indent is one expand button with a margin on both sides, which is the room PlaceExpandButton
// counts on.
void TvlGridTableViewInfo::ComputeIndentSizes() { FIndentSize = ExpandButtonExtent() + 2 * ExpandButtonMargin; }

// One indent for each grouping column, one less in the grsOffice11 style and one more for the
// expand buttons of rows with details. Two grouping columns with details give 3, or 2 in that
// style.
int TvlGridTableViewInfo::IndentLevelCount()
{
    const int grouping = TableView()->GetGroupingItemCount();
    int result = grouping;
    if (grouping > 0 && TableView()->OptionsView()->GroupRowStyle() == grsOffice11)
        --result;
    if (TableView()->IsMasterWithVisibleDetails())
        ++result;
    return result;
}

// In the grsOffice11 style data rows stand under their innermost group without an indent of their
// own: with two grouping columns level 2 is shown as 1, while 0 and 1 stay. IndentLevelCount has
// one indent less for the same reason.
int TvlGridTableViewInfo::ShownLevel(int ALevel)
{
    if (ALevel != 0 && ALevel == TableView()->GetGroupingItemCount() && TableView()->OptionsView()->GroupRowStyle() == grsOffice11)
        return ALevel - 1;
    return ALevel;
}

int TvlGridTableViewInfo::HorzPosition()
{
    TvlCustomGridTableController* controller = Controller();
    return controller != nullptr ? controller->LeftPos() : 0;
}

void TvlGridTableViewInfo::BeforeCalculate()
{
    TvlCustomGridTableViewInfo::BeforeCalculate();
    ComputeIndentSizes();
    // Kept for AfterCalculate, which compares it with the height of the new layout.
    if (RowsLayout() != nullptr)
        FLastBandHeight = RowsLayout()->DataBandHeight;
}

void TvlGridTableViewInfo::AfterCalculate()
{
    // The size of the grid mode buffer is derived from the row height, so a new height asks for a
    // new buffer. Comparing first avoids a request at every layout.
    if (RowsLayout() != nullptr && RowsLayout()->DataBandHeight != FLastBandHeight)
        if (TvlCustomGridTableController* controller = Controller())
            controller->RequestGridModeBufferRefresh();
    TvlCustomGridTableViewInfo::AfterCalculate();
}

// The parts take their strips from the edges one after another, and the client area is what they
// leave; the rows are laid out last because they need it. The indicator comes after the client
// bounds are set, since its height includes the client height, and starts at the top of the header
// row.
void TvlGridTableViewInfo::Calculate()
{
    try {
        RecreateViewInfos();
        FGroupByBoxLayout->CalculatePart();
        FilterViewInfo()->CalculatePart();
        FHeaderLayout->CalculatePart();
        FFooterLayout->CalculatePart();
        TRect client;
        GetDefaultClientBounds(client);
        SetClientBounds(client);
        FIndicatorLayout->Calculate(Bounds().Left, client.Top - FHeaderLayout->Height, -1, -1);
    } catch (...) {
        // The base calculation runs after a failure as well, and the error is then passed on to
        // the caller.
        TvlCustomGridTableViewInfo::Calculate();
        throw;
    }
    TvlCustomGridTableViewInfo::Calculate();
}

void TvlGridTableViewInfo::GetDefaultClientBounds(TRect& R)
{
    TvlCustomGridTableViewInfo::GetDefaultClientBounds(R);
    if (FIndicatorLayout != nullptr)
        R.Left += FIndicatorLayout->CalculateWidth();
}

// Columns with auto width have no width of their own to add up, so the width of the site stands
// in. Otherwise the natural width is that of the indicator and the columns.
void TvlGridTableViewInfo::CalculateNaturalWidth(int AMaxWidth, int& AWidth)
{
    if (TableView()->OptionsView()->ColumnAutoWidth())
        AWidth = Site() != nullptr ? Site()->GetClientBounds().Width() : ClientWidth();
    else
        AWidth = FIndicatorLayout->CalculateWidth() + ColumnsWidth();
    TvlCustomGridTableViewInfo::CalculateNaturalWidth(AMaxWidth, AWidth);
}

// The indicator is neither a part nor a record, so the base search does not find it. It is asked
// here, after nothing else has answered and only for points inside the site.
std::unique_ptr<TvlCustomGridHitTest> TvlGridTableViewInfo::GetNoneHitTest(const TPoint& P)
{
    if (Site() != nullptr && PtInRect(Site()->GetClientBounds(), P) && FIndicatorLayout != nullptr && FIndicatorLayout->Calculated())
        if (auto result = FIndicatorLayout->GetHitTest(P))
            return result;
    return TvlCustomGridTableViewInfo::GetNoneHitTest(P);
}

void TvlGridTableViewInfo::PartRect(TvlCustomGridPartViewInfo* APart, TRect& R)
{
    TvlCustomGridTableViewInfo::PartRect(APart, R);
    if (APart->MovesWithHorzScroll())
        OffsetRect(R, -HorzPosition(), 0);
}

// The filter row and the new-item row count as edges: they take height that is not available to
// records, and the row capacity and fitted heights are computed from this sum.
int TvlGridTableViewInfo::EdgePartsHeight(bool AAddScrollBarAndNavigator)
{
    int result = TvlCustomGridTableViewInfo::EdgePartsHeight(AAddScrollBarAndNavigator);
    if (TvlGridRowsViewInfo* rows = RowsLayout()) {
        if (rows->FilterRowLayout() != nullptr)
            result += rows->FilterRowLayout()->GetHeight();
        if (rows->NewItemRowLayout() != nullptr)
            result += rows->NewItemRowLayout()->GetHeight();
    }
    return result;
}

// Header row and footer scroll sideways together with the rows, so the band includes them. The
// group-by box stays outside.
void TvlGridTableViewInfo::HorzScrollBand(TRect& R)
{
    TvlCustomGridTableViewInfo::HorzScrollBand(R);
    R.Top -= FHeaderLayout != nullptr ? FHeaderLayout->Height : 0;
    R.Bottom += FFooterLayout != nullptr ? FFooterLayout->Height : 0;
}

// Widened to the left by the indicator, whose items move with their rows. The top is that of the
// records, which keeps the filter and new-item rows out of vertical scrolling.
void TvlGridTableViewInfo::VertScrollBand(TRect& R)
{
    TvlCustomGridTableViewInfo::VertScrollBand(R);
    R.Left -= FIndicatorLayout != nullptr ? FIndicatorLayout->CalculateWidth() : 0;
    if (RowsLayout() != nullptr)
        R.Top = RowsLayout()->ContentBounds.Top;
}

// The parts go first: shifting the header row renews the Visible flags by which rows then keep,
// make or free their cells. The vertical part of the move is left to the base.
void TvlGridTableViewInfo::ShiftContent(int DX, int DY)
{
    for (int i = 0; i < PartCount(); ++i) {
        TvlCustomGridPartViewInfo* part = PartItems(i);
        if (part->MovesWithHorzScroll() && part->Calculated()) {
            part->Offset(DX, 0);
            // After the shift another header may lie under the pointer, so a hot or pressed look
            // is not carried along.
            part->SetState(gcmsNormal);
        }
    }
    TvlCustomGridTableViewInfo::ShiftContent(DX, DY);
    if (RowsLayout() != nullptr)
        for (int i = 0; i < RowsLayout()->ItemCount(); ++i)
            if (TvlCustomGridRecordViewInfo* row = RowsLayout()->GetItem(i); row != nullptr && row->Calculated())
                row->Offset(DX, 0);
}

// Before the first calculation the row height is 0: no capacity is known.
int TvlGridTableViewInfo::WholeRowCapacity()
{
    TvlGridRowsViewInfo* rows = RowsLayout();
    const int step = rows != nullptr ? rows->RowHeightValue + rows->SeparatorSize() : 0;
    if (rows == nullptr || rows->RowHeightValue == 0 || step <= 0)
        return -1;
    // With a height of 500, edges of 60 and rows of 20 with a separator of 2 this gives 440 / 22 =
    // 20 rows; a last row that does not fit whole is not counted.
    return (Bounds().Height() - EdgePartsHeight(false)) / step;
}

// Holds enough records for rows over the full height of the screen plus 2, so enlarging the window
// needs no larger buffer: 1080 pixels and rows of 20 give 56. As long as the row height is unknown
// the result is 0, and a refresh is requested for later.
int TvlGridTableViewInfo::GridModeBufferSize()
{
    TvlGridRowsViewInfo* rows = RowsLayout();
    if (rows == nullptr || rows->RowHeightValue == 0) {
        if (TvlCustomGridTableController* controller = Controller())
            controller->RequestGridModeBufferRefresh();
        return 0;
    }
    return Screen->Height() / rows->RowHeightValue + 2;
}

// Rounds a height down to whole rows, at least one, but to no more than there are records and
// extra rows. With edges of 60 and rows of 20, a height of 215 becomes 200; with 3 records and no
// extra rows it becomes 120. Without records the edges alone remain, and an unknown row height
// leaves AHeight as it is.
int TvlGridTableViewInfo::FitHeightToRows(int AHeight, int AExtraRows)
{
    TvlGridRowsViewInfo* rows = RowsLayout();
    const int rowHeight = rows != nullptr ? rows->RowHeightValue : 0;
    if (rowHeight <= 0)
        return AHeight;
    const int edges = EdgePartsHeight(true);
    int n = std::max(1, (AHeight - edges) / rowHeight);
    n = std::min(n, ViewData()->RecordCount() + AExtraRows);
    return edges + std::max(0, n) * rowHeight;
}

int TvlGridTableViewInfo::HeightOfRows(int ACount)
{
    TvlGridRowsViewInfo* rows = RowsLayout();
    int result = EdgePartsHeight(true) + ACount * (rows != nullptr ? rows->RowHeightValue : 0);
    const TvlGridLines lines = TableView()->OptionsView()->GridLines();
    // With these two settings the row heights contain no grid line, so the thickness of one line
    // is added once for the end of the grid.
    if (lines == glNone || lines == glVertical)
        result += GridLineSize();
    return result;
}

// Splits the band into a part that is moved on screen and a part that is drawn again. With a band
// from 0 to 100, five rows of 20 and ADelta -20, the part from 20 to 80 moves up and 60 to 100 is
// drawn. The last whole row is so drawn again and not moved.
void TvlGridTableViewInfo::VertScrollRects(int ADelta, TRect& AScrollRect, TRect& AInvalidRect)
{
    VertScrollBand(AScrollRect);
    AInvalidRect = AScrollRect;
    TvlGridRowsViewInfo* rows = RowsLayout();
    if (ADelta < 0) {
        AScrollRect.Top -= ADelta;
        if (rows != nullptr && rows->VisibleCount > 1)
            if (TvlCustomGridRecordViewInfo* row = rows->GetItem(rows->VisibleCount - 2))
                AScrollRect.Bottom = row->Bounds.Bottom;
        AInvalidRect.Top = AScrollRect.Bottom + ADelta;
    } else {
        // The mirror image: with ADelta 20 the part from 20 to 80 moves down and 0 to 40 is drawn,
        // so the first row is drawn again rather than moved.
        AScrollRect.Bottom -= ADelta;
        if (rows != nullptr && rows->PartlyVisibleCount > 1)
            if (TvlCustomGridRecordViewInfo* row = rows->GetItem(1))
                AScrollRect.Top = row->Bounds.Top;
        AInvalidRect.Bottom = AScrollRect.Top + ADelta;
    }
}

// In a band from 0 to 200 with ADelta -30, the part from 30 to 200 is moved and 170 to 200 is
// drawn. The maximum and minimum keep the strip inside the band when the step is wider than the
// band itself.
void TvlGridTableViewInfo::HorzScrollRects(int ADelta, TRect& AScrollRect, TRect& AInvalidRect)
{
    HorzScrollBand(AScrollRect);
    AInvalidRect = AScrollRect;
    if (ADelta < 0) {
        AScrollRect.Left -= ADelta;
        AInvalidRect.Left = std::max(AInvalidRect.Left, AInvalidRect.Right + ADelta);
    } else {
        AScrollRect.Right -= ADelta;
        AInvalidRect.Right = std::min(AInvalidRect.Left + ADelta, AInvalidRect.Right);
    }
}

// A sum of 0 means there is no visible column. Under auto width the rows then take the client
// width, so that an empty view still fills its area.
int TvlGridTableViewInfo::ComputeColumnsWidth()
{
    int result = FHeaderLayout->GetWidth();
    if (result == 0 && TableView()->OptionsView()->ColumnAutoWidth())
        result = ClientWidth();
    return result;
}

int TvlGridTableViewInfo::ColumnsWidth()
{
    if (FColumnsWidthCache == 0)
        FColumnsWidthCache = ComputeColumnsWidth();
    return FColumnsWidthCache;
}

TColor TvlGridTableViewInfo::GridLineColour()
{
    const TColor color = TableView()->OptionsView()->GridLineColor();
    return color == clDefault ? LookAndFeelPainter()->DefaultGridLineColor() : color;
}

// A cell draws its right and bottom lines and leaves left and top to its neighbours, so no line is
// drawn twice. With horizontal lines alone the rightmost cell draws its right line too, which
// closes the grid at that side.
TvlBorders TvlGridTableViewInfo::CellLineSides(bool AIsRightCell, bool AFlag)
{
    (void)AFlag;
    switch (TableView()->OptionsView()->GridLines()) {
    case glBoth:
        return TvlBorders{bRight, bBottom};
    case glVertical:
        return TvlBorders{bRight};
    case glHorizontal:
        return AIsRightCell ? TvlBorders{bRight, bBottom} : TvlBorders{bBottom};
    case glNone:
        break;
    }
    return TvlBorders();
}

TColor TvlGridTableViewInfo::GroupBackColour(int ALevel)
{
    TvlViewParams params;
    TableView()->Styles()->GetGroupParams(nullptr, ALevel, params);
    return params.Color;
}

const TBitmap* TvlGridTableViewInfo::GroupBackBitmap()
{
    TvlCustomGridBackgroundBitmaps* bitmaps = GridView()->BackgroundBitmaps();
    const TBitmap* bitmap = bitmaps != nullptr ? bitmaps->GetBitmap(5) : nullptr;
    return bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
}

// ---- hit tests -------------------------------------------------------------------------------------

namespace {

// A hit test of class T at P, filled by ACell.
template <class T>
std::unique_ptr<TvlCustomGridHitTest> cellHitTest(TvlCustomGridCellViewInfo* ACell, const TPoint& P)
{
    // For places inside a cell that answer with another class than the cell's own. The cell still
    // fills the hit test and is linked with it, so the press comes back to that cell.
    std::unique_ptr<TvlCustomGridHitTest> result = vlGridHitTest<T>(P);
    ACell->InitHitTest(result.get());
    return result;
}

}  // namespace

TvlGridHitTestClass TvlGridColumnHeaderViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridColumnHeaderHitTest>(); }

void TvlGridColumnHeaderViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    // Linked with the header only: a hit test knows one cell, and a cell
    // that stayed linked to it would outlive it.
    TvlCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    FillColumnHitTest(AHitTest);
}

void TvlGridColumnHeaderViewInfo::FillColumnHitTest(TvlCustomGridHitTest* AHitTest)
{
    if (auto* columnHitTest = dynamic_cast<TvlCustomGridColumnHitTest*>(AHitTest)) {
        columnHitTest->TargetColumn = FColumn;
        columnHitTest->TargetContainerKind = FContainer->Kind();
    }
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridColumnHeaderViewInfo::GetHitTest(const TPoint& P)
{
    // The areas are asked before the header itself, as they lie on top of it. An empty visible
    // area stands for no limit, and the areas are then asked without a test.
    if (GetVisibleForHitTest()) {
        TRect visible;
        GetVisibleArea(visible);
        // An area scrolled out of the band is not there to be taken.
        if (visible.IsEmpty() || PtInRect(visible, P))
            for (auto& area : FAreas)
                if (area->Calculated())
                    if (auto result = area->GetHitTest(P))
                        return result;
    }
    return TvlCustomGridViewCellViewInfo::GetHitTest(P);
}

// Column and container kind are compared too: the same column can have a header in the header row
// and a tile in the group-by box, and an area must not take a hit test meant for the other one.
bool TvlGridColumnHeaderAreaViewInfo::IsOwnHitTest(const TvlCustomGridHitTest* AHitTest)
{
    const auto* columnHitTest = dynamic_cast<const TvlCustomGridColumnHitTest*>(AHitTest);
    return TvlCustomGridViewCellViewInfo::IsOwnHitTest(AHitTest) && columnHitTest != nullptr &&
           columnHitTest->TargetColumn == Column() &&
           columnHitTest->TargetContainerKind == FColumnHeader->Container()->Kind();
}

void TvlGridColumnHeaderAreaViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    // The hit test is linked with the area alone (a cell stays linked to
    // its last hit test), so the header only fills in column and kind.
    FColumnHeader->FillColumnHitTest(AHitTest);
    TvlCustomGridViewCellViewInfo::InitHitTest(AHitTest);
}

TvlGridHitTestClass TvlGridColumnHeaderHorzSizingEdgeViewInfo::GetHitTestClass()
{
    return vlGridHitTestClass<TvlGridColumnHeaderHorzSizingEdgeHitTest>();
}

TvlGridHitTestClass TvlGridColumnHeaderFilterButtonViewInfo::GetHitTestClass()
{
    // In the designer the button offers no hit test, so the point goes on to the header, which can
    // then be pressed there.
    if (GridViewInfo()->Site()->IsDesigning())
        return nullptr;
    return vlGridHitTestClass<TvlGridColumnHeaderFilterButtonHitTest>();
}

void TvlGridColumnContainerViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridPartViewInfo::InitHitTest(AHitTest);
    if (auto* columnHitTest = dynamic_cast<TvlCustomGridColumnHitTest*>(AHitTest))
        columnHitTest->TargetContainerKind = Kind();
}

TvlGridHitTestClass TvlGridHeaderViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridHeaderHitTest>(); }

TvlGridHitTestClass TvlGridGroupByBoxViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridGroupByBoxHitTest>(); }

TvlGridHitTestClass TvlGridFooterCellViewInfo::GetHitTestClass() { return Footer()->CellHitTestClass(); }

void TvlGridFooterCellViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlGridColumnHeaderViewInfo::InitHitTest(AHitTest);
    if (auto* footerHitTest = dynamic_cast<TvlGridFooterCellHitTest*>(AHitTest))
        footerHitTest->TargetSummaryItem = FSummaryItem;
}

TvlGridHitTestClass TvlGridFooterViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridFooterHitTest>(); }

TvlGridHitTestClass TvlGridFooterViewInfo::CellHitTestClass() { return vlGridHitTestClass<TvlGridFooterCellHitTest>(); }

std::unique_ptr<TvlCustomGridHitTest> TvlGridFooterViewInfo::GetHitTest(const TPoint& P)
{
    std::unique_ptr<TvlCustomGridHitTest> result = TvlGridColumnContainerViewInfo::GetHitTest(P);
    // Only a hit on the footer itself (of whatever footer class) is looked
    // at again; a hit on a cell stands.
    if (result == nullptr || result->CellViewInfo() != this)
        return result;
    if (TvlGridColumn* column = ColumnAt(P)) {
        // A column without a summary at the point still gets a cell hit test. The footer fills it
        // and the column is added after that, since InitHitTest here knows only the container;
        // TargetSummaryItem stays null.
        std::unique_ptr<TvlCustomGridHitTest> cell = CellHitTestClass()->Create(P);
        InitHitTest(cell.get());
        if (auto* columnHitTest = dynamic_cast<TvlCustomGridColumnHitTest*>(cell.get()))
            columnHitTest->TargetColumn = column;
        return cell;
    }
    return result;
}

TvlGridHitTestClass TvlCustomGridIndicatorItemViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridIndicatorHitTest>(); }

TvlGridHitTestClass TvlGridIndicatorHeaderItemViewInfo::GetHitTestClass()
{
    return vlGridHitTestClass<TvlGridIndicatorHeaderHitTest>();
}

TvlGridHitTestClass TvlGridIndicatorRowItemViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridRowIndicatorHitTest>(); }

void TvlGridIndicatorRowItemViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridIndicatorItemViewInfo::InitHitTest(AHitTest);
    auto* recordHitTest = dynamic_cast<TvlGridRecordHitTest*>(AHitTest);
    if (recordHitTest == nullptr)
        return;
    // The record is passed on so that a press on the indicator can act on the row beside it. The
    // flag is read from the controller now and stays with the hit test, whose cursor depends on
    // it.
    recordHitTest->SetRecord(GridView()->ViewData(), RowRecord());
    if (auto* indicatorHitTest = dynamic_cast<TvlGridRowIndicatorHitTest*>(AHitTest))
        indicatorHitTest->SelectsMultiple = GridView()->Controller() != nullptr &&
                                            static_cast<TvlCustomGridTableController*>(GridView()->Controller())->MultiSelect();
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridIndicatorRowItemViewInfo::GetHitTest(const TPoint& P)
{
    // The sizing edge is tested before the base, because its lower half lies outside the item's
    // bounds, where the base would find nothing.
    if (GetVisibleForHitTest() && IsSizingEdgeAt(P))
        return cellHitTest<TvlGridRowSizingEdgeHitTest>(this, P);
    return TvlCustomGridIndicatorItemViewInfo::GetHitTest(P);
}

bool TvlGridIndicatorRowItemViewInfo::MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                TShiftState AShift)
{
    const bool result = TvlCustomGridIndicatorItemViewInfo::MouseDown(AHitTest, AButton, AShift);
    if (AButton == mbLeft && AShift.Contains(ssDouble) && Row != nullptr &&
        dynamic_cast<TvlGridRowSizingEdgeHitTest*>(AHitTest) != nullptr) {
        // Height 0 is below every row's data: the option's check makes it
        // the automatic height. The new layout may free this item.
        Row->ApplySizingHeight(0);
        return true;
    }
    if (result || Row == nullptr || dynamic_cast<TvlGridRowIndicatorHitTest*>(AHitTest) == nullptr)
        return result;
    // Other presses on the item are handled as presses on the row itself, so focusing and
    // selecting follow the same path from the indicator as from the cells.
    return Row->MouseDown(AHitTest, AButton, AShift);
}

TvlGridHitTestClass TvlGridIndicatorViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridIndicatorHitTest>(); }

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridRowViewInfo::GetHitTest(const TPoint& P)
{
    // Footers lie inside the row's bounds, so they are asked first; the row would otherwise claim
    // their points for its record.
    if (FFootersLayout)
        if (auto footer = FFootersLayout->HitTestAt(P))
            return footer;
    std::unique_ptr<TvlCustomGridHitTest> result = TvlCustomGridRecordViewInfo::GetHitTest(P);
    if (result == nullptr || result->CellViewInfo() != this || result->HitTestCode() != TvlGridRecordHitTest().HitTestCode())
        return result;
    // Only a plain hit on the record gets this far, so an expand button inside the indent has kept
    // its own answer. For a row at 0 with two indents of 20, points from 0 to 39 give the indent
    // and 40 the row.
    if (P.X >= Bounds.Left && P.X < BandLeft())
        return cellHitTest<TvlGridRowLevelIndentHitTest>(this, P);
    return result;
}
