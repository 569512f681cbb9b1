// The table view's painters: rows with their cells and indents, the column
// containers and headers, footer and indicator, and the view painter that
// draws every grid line of the records pass at the end and scrolls by
// moving window pixels.
#include <algorithm>

#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridTableViewInfoFooters.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// Restores the canvas clip region also when painting raises.
struct TClipGuard {
    // The saves and restores pair up, so guards can nest: a container's guard may be open while a
    // header inside it opens its own, and each puts back the region it found.
    explicit TClipGuard(TvlCanvas* ACanvas) : Canvas(ACanvas) { Canvas->SaveClipRegion(); }
    ~TClipGuard() { Canvas->RestoreClipRegion(); }
    // A copied guard would restore in its destructor too, giving two restores for one save and
    // unbalancing the clip regions of the callers.
    TClipGuard(const TClipGuard&) = delete;
    TClipGuard& operator=(const TClipGuard&) = delete;
    TvlCanvas* Canvas;
};

// Returns null when the view is painted by something other than a table painter, so the caller has
// to test the result before using it.
TvlGridTablePainter* tablePainterOf(TvlCustomGridCellViewInfo* ACell, TvlCustomGridViewInfo* AViewInfo)
{
    (void)ACell;
    return dynamic_cast<TvlGridTablePainter*>(AViewInfo->GridView()->Painter());
}

}  // namespace

// ---- data cells -----------------------------------------------------------------------------------------

TvlGridDataCellViewInfo* TvlGridDataCellPainter::ViewInfo() const
{
    // The cast is unchecked, here and in the other ViewInfo() accessors: each painter class has to
    // be paired with a view info of the matching class.
    return static_cast<TvlGridDataCellViewInfo*>(TvlGridTableDataCellPainter::ViewInfo());
}

// True while the row has a visible band cell. DrawBorder then bypasses the shared list and lets
// the cell draw its own lines at once.
bool TvlGridDataCellPainter::NeedsExcludeFromClipping()
{
    TvlGridDataRowCellsAreaViewInfo* area = ViewInfo()->OwnerRow()->BandCell();
    return area != nullptr && area->Visible;
}

// Grid lines of a data cell go into the records pass's list; a cell painted
// outside that pass (a single repaint, a copy) has no list and draws them.
void TvlGridDataCellPainter::DrawBorder(TvlBorder ASide)
{
    if (!NeedsExcludeFromClipping()) {
        TvlGridTablePainter* painter = tablePainterOf(ViewInfo(), ViewInfo()->GridViewInfo());
        TRect r;
        ViewInfo()->GetBorderBounds(ASide, r);
        // The order of the tests matters. The canvas is compared first because the list is later
        // drawn on the painter's own canvas: a line of a cell painted elsewhere must not get into
        // it. AddGridLine comes last, as it stores the rectangle, and its false answer leads on to
        // the direct drawing below.
        if (painter != nullptr && painter->Canvas() == Canvas() && painter->AddGridLine(r))
            return;
    }
    TvlGridTableDataCellPainter::DrawBorder(ASide);
}

// ---- rows -------------------------------------------------------------------------------------------------

TvlCustomGridRowViewInfo* TvlCustomGridRowPainter::ViewInfo() const
{
    return static_cast<TvlCustomGridRowViewInfo*>(TvlCustomGridRecordPainter::ViewInfo());
}

// The parts around the record come first and the inherited painting last, so wherever they overlap
// the record's own painting ends up on top.
void TvlCustomGridRowPainter::Paint()
{
    TvlCustomGridRowViewInfo* row = ViewInfo();
    if (row->MayShowFooters())
        row->FootersLayout()->PaintFooters(Canvas());
    DrawIndents();
    if (row->NeedsClosingLine())
        DrawClosingLine();
    if (row->SeparatorSize() != 0)
        DrawSeparator();
    TvlCustomGridRecordPainter::Paint();
}

void TvlCustomGridRowPainter::DrawIndents()
{
    TvlCustomGridRowViewInfo* row = ViewInfo();
    // Levels count from 0, so a shown level of 2 draws indents 0 and 1, and a row at level 0 draws
    // none.
    const int levels = row->ShownLevel();
    for (int level = 0; level < levels; ++level) {
        TRect r;
        row->IndentRect(level, r);
        DrawIndent(level, r);
    }
}

// One indent is three rectangles computed in turn into the same variable: the fill, then the
// vertical line, then the horizontal line. The fill has to go first, or it could paint over the
// lines.
void TvlCustomGridRowPainter::DrawIndent(int ALevel, const TRect& R)
{
    TvlCustomGridRowViewInfo* row = ViewInfo();
    TvlGridTableViewInfo* layout = row->TableViewInfo();
    TRect part;
    row->IndentFillRect(ALevel, R, part);
    // A group background bitmap takes precedence over the colours; the colour for the level is
    // asked for only when there is no bitmap.
    if (const TBitmap* bitmap = layout->GroupBackBitmap())
        Canvas()->FillRect(part, bitmap);
    else
        Canvas()->FillRectByColor(part, layout->GroupBackColour(ALevel));
    row->IndentVertLineRect(ALevel, R, part);
    Canvas()->FillRectByColor(part, layout->GridLineColour());
    row->IndentHorzLineRect(ALevel, R, part);
    Canvas()->FillRectByColor(part, layout->GridLineColour());
}

void TvlCustomGridRowPainter::DrawClosingLine()
{
    TRect r;
    ViewInfo()->ClosingLineRect(r);
    Canvas()->FillRectByColor(r, ViewInfo()->TableViewInfo()->GridLineColour());
}

void TvlCustomGridRowPainter::DrawSeparator()
{
    TRect r;
    ViewInfo()->SeparatorRect(r);
    Canvas()->FillRectByColor(r, ViewInfo()->SeparatorColour());
}

TvlGridDataRowViewInfo* TvlGridDataRowPainter::ViewInfo() const
{
    return static_cast<TvlGridDataRowViewInfo*>(TvlCustomGridRowPainter::ViewInfo());
}

// Cells are painted before the indents, footers and lines of the inherited Paint. The inner block
// ends the clip guard first, so clipping left behind by the cells cannot cut those parts off.
void TvlGridDataRowPainter::Paint()
{
    if (DrawsCells()) {
        TClipGuard guard(Canvas());
        DrawCells();
    }
    TvlCustomGridRowPainter::Paint();
}

void TvlGridDataRowPainter::DrawCells()
{
    TvlGridDataRowViewInfo* row = ViewInfo();
    TvlGridRowsPainter::DrawDataRowCells(row, Canvas());
    // The preview needs both conditions: it may be switched on and still have a height of 0, in
    // which case there is nothing to paint.
    if (row->ShowsPreview() && row->PreviewHeight() != 0)
        row->PreviewCell()->Paint(Canvas());
}

TvlGridNewItemRowViewInfo* TvlGridNewItemRowPainter::ViewInfo() const
{
    return static_cast<TvlGridNewItemRowViewInfo*>(TvlGridDataRowPainter::ViewInfo());
}

// Cells and text exclude one another in this row: an empty Text means cells, any other Text is
// drawn in their place. DrawBackground and Paint both decide by this, so a change here affects
// them together.
bool TvlGridNewItemRowPainter::DrawsCells() { return ViewInfo()->Text.isEmpty(); }

void TvlGridNewItemRowPainter::DrawBackground()
{
    TvlGridNewItemRowViewInfo* row = ViewInfo();
    // The plain fill below serves only a row that shows its text and has no bitmap. With cells or
    // a bitmap the data row's background is used unchanged.
    if (DrawsCells() || row->GetBackgroundBitmap() != nullptr) {
        TvlGridDataRowPainter::DrawBackground();
        return;
    }
    TRect r;
    row->BitmapRect(r);
    Canvas()->FillRectByColor(r, row->Params.Color);
}

// A raised bar in the separator colour.
void TvlGridNewItemRowPainter::DrawSeparator()
{
    TvlGridNewItemRowViewInfo* row = ViewInfo();
    TRect r;
    row->SeparatorRect(r);
    const TvlCustomLookAndFeelPainter* painter = row->LookAndFeelPainter();
    // The look's header drawing is borrowed with an empty caption, no neighbours and all borders,
    // and the separator's rectangle serves as both bounds and text area.
    painter->DrawHeader(Canvas(), r, r, TvlBorders(), vlBordersAll, vlbsNormal, taLeftJustify, vaTop, false, false,
                        String(), row->Params.Font, painter->DefaultHeaderTextColor(), row->SeparatorColour());
}

void TvlGridNewItemRowPainter::Paint()
{
    TvlGridDataRowPainter::Paint();
    // The text goes on after the whole inherited painting, so neither the background nor the row's
    // lines can cover it.
    if (!DrawsCells())
        DrawText();
}

// The filter row and the new item row are held apart from the ordinary records, so they are
// painted here before the inherited pass. Either may be null, and one that is not calculated yet
// is skipped because its bounds are not ready to paint.
void TvlGridRowsPainter::MainPaint()
{
    auto* rows = static_cast<TvlGridRowsViewInfo*>(ViewInfo());
    if (rows->FilterRowLayout() != nullptr && rows->FilterRowLayout()->Calculated())
        rows->FilterRowLayout()->Paint(Canvas());
    if (rows->NewItemRowLayout() != nullptr && rows->NewItemRowLayout()->Calculated())
        rows->NewItemRowLayout()->Paint(Canvas());
    TvlCustomGridRecordsPainter::MainPaint();
}

void TvlGridRowsPainter::DrawDataRowCells(TvlGridDataRowViewInfo* ARow, TvlCanvas* ACanvas)
{
    // A position may have no cell, or one that is not calculated; both are passed over rather than
    // being created or laid out during painting.
    for (int i = 0; i < ARow->Count(); ++i)
        if (TvlGridDataCellViewInfo* cell = ARow->ExistingCellAt(i); cell != nullptr && cell->Calculated())
            cell->Paint(ACanvas);
    // The band cell follows the data cells, so it lies on top where they share pixels.
    if (ARow->BandCell()->Visible && ARow->BandCell()->Calculated())
        ARow->BandCell()->Paint(ACanvas);
}

// ---- column containers and headers ---------------------------------------------------------------------------

TvlGridColumnContainerViewInfo* TvlGridColumnContainerPainter::ViewInfo() const
{
    return static_cast<TvlGridColumnContainerViewInfo*>(TvlCustomGridPartPainter::ViewInfo());
}

// Clipping to the container's bounds keeps an item that reaches past the edge, such as a partly
// scrolled header, from painting over its neighbours. The guard lifts the limit again on return.
void TvlGridColumnContainerPainter::DrawContent()
{
    TClipGuard guard(Canvas());
    Canvas()->IntersectClipRect(ViewInfo()->Bounds);
    // Whichever is drawn second covers the other. The header, group-by box and footer painters
    // each override this choice by asking the look and feel, since looks differ in which layer has
    // to be on top.
    if (DrawItemsFirst()) {
        DrawItems();
        TvlCustomGridPartPainter::DrawContent();
    } else {
        TvlCustomGridPartPainter::DrawContent();
        DrawItems();
    }
}

void TvlGridColumnContainerPainter::DrawItems()
{
    TvlGridColumnContainerViewInfo* container = ViewInfo();
    for (int i = 0; i < container->Count(); ++i)
        if (TvlGridColumnHeaderViewInfo* item = container->Items(i); item != nullptr && item->Calculated())
            item->Paint(Canvas());
}

bool TvlGridHeaderPainter::DrawItemsFirst() { return ViewInfo()->LookAndFeelPainter()->HeaderDrawItemsFirst(); }

TvlGridColumnHeaderViewInfo* TvlGridColumnHeaderPainter::ViewInfo() const
{
    return static_cast<TvlGridColumnHeaderViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridColumnHeaderPainter::DrawContent()
{
    TvlGridColumnHeaderViewInfo* header = ViewInfo();
    TvlButtonState state = vlbsNormal;
    // When this is not the cell's own canvas the state stays normal, so a header drawn elsewhere
    // shows no pressed or button state. Pressed wins over the button state.
    if (IsCellCanvas())
        state = header->IsPressed() ? vlbsPressed : header->ButtonState();
    TvlGridHeaderViewInfo* headerRow = header->TableViewInfo()->HeaderLayout();
    // The bitmap is drawn by the header row rather than by this header. The callback holds a bare
    // pointer to that row's layout, which has to live until the drawing call returns.
    const TvlDrawBackgroundEvent background = TvlDrawBackgroundEvent::FromFunction(
        [headerRow](TvlCanvas* ACanvas, const TRect& R) { return headerRow->DrawHeaderBitmap(ACanvas, R); });
    // A caption wrapped to more lines than the header is high would show a
    // line cut through: it is drawn on one line, ending in an ellipsis, and
    // its hint shows it whole.
    bool multiLine = header->MultiLinePainting;
    bool ellipsis = header->ShowEndEllipsis();
    // For example, a caption needing 32 pixels in a text area 20 high falls back to one line with
    // an ellipsis, even if ShowEndEllipsis() said no. One needing exactly 20 still fits and stays
    // wrapped.
    if (multiLine && header->TextArea.Height() < header->CalculateTextHeight(true, 0)) {
        multiLine = false;
        ellipsis = true;
    }
    header->LookAndFeelPainter()->DrawHeaderEx(
        Canvas(), header->Bounds, header->TextArea, header->Neighbors, header->Borders, state, header->AlignmentHorz,
        header->AlignmentVert, multiLine, ellipsis, header->Text, header->Params.Font,
        header->Params.TextColor, header->Params.Color, background, header->Column()->IsMostRight(),
        header->Container()->Kind() == TvlGridColumnContainerViewInfo::ckGroupByBox);
    // The areas, such as the sorting mark and filter button, sit on the header face, so they have
    // to follow the call that fills it.
    DrawAreas();
}

void TvlGridColumnHeaderPainter::DrawAreas()
{
    TvlGridColumnHeaderViewInfo* header = ViewInfo();
    // One guard spans all the areas: clipping changed by one area still holds for the next and is
    // undone only after the last.
    TClipGuard clip(Canvas());
    for (int i = 0; i < header->AreaCount(); ++i)
        header->Areas(i)->Paint(Canvas());
}

TvlGridColumnHeaderAreaViewInfo* TvlGridColumnHeaderAreaPainter::ViewInfo() const
{
    return static_cast<TvlGridColumnHeaderAreaViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridColumnHeaderSortingMarkPainter::Paint()
{
    TvlGridColumnHeaderAreaViewInfo* area = ViewInfo();
    // The flag is true for soAscending alone; every other sort order passes false.
    area->LookAndFeelPainter()->DrawSortingMark(Canvas(), area->Bounds, area->Column()->SortOrder() == soAscending);
}

void TvlGridColumnHeaderFilterButtonPainter::Paint()
{
    TvlGridColumnHeaderAreaViewInfo* area = ViewInfo();
    // A column without a data binding is drawn as not filtered.
    const TvlGridItemDataBinding* binding = area->Column()->DataBinding();
    area->LookAndFeelPainter()->DrawFilterButton(Canvas(), area->Bounds, area->ButtonState(),
                                                 binding != nullptr && binding->GetFiltered());
}

// The glyph over what the header drew, in its own transparent colour.
void TvlGridColumnHeaderGlyphPainter::Paint()
{
    TvlGridColumnHeaderAreaViewInfo* area = ViewInfo();
    DrawImage(Canvas()->Handle(), area->Bounds, area->Bounds, area->Column()->HeaderGlyph(), nullptr, -1, idmNormal, false,
              nullptr, clNone, true);
}

void TvlGridColumnHeaderPainter::Paint()
{
    TvlCustomGridCellPainter::Paint();
    // The pressed look is laid over the finished header, areas included, so it has to come after
    // the inherited Paint. The canvas test matches the one in DrawContent.
    if (ViewInfo()->IsPressed() && IsCellCanvas())
        DrawPressed();
}

void TvlGridColumnHeaderPainter::DrawPressed() { ViewInfo()->LookAndFeelPainter()->DrawHeaderPressed(Canvas(), ViewInfo()->Bounds); }

TvlGridGroupByBoxViewInfo* TvlGridGroupByBoxPainter::ViewInfo() const
{
    return static_cast<TvlGridGroupByBoxViewInfo*>(TvlGridColumnContainerPainter::ViewInfo());
}

void TvlGridGroupByBoxPainter::DrawBackgroundRect(const TRect& R)
{
    TvlGridGroupByBoxViewInfo* box = ViewInfo();
    box->LookAndFeelPainter()->DrawGroupByBox(Canvas(), R, box->IsTransparent(), box->Params.Color, box->GetBackgroundBitmap());
}

void TvlGridGroupByBoxPainter::DrawContent()
{
    // The inherited call has restored its clip region by the time it returns, so the connectors
    // below are not limited by it, and they lie over the boxes' content.
    TvlGridColumnContainerPainter::DrawContent();
    TvlGridGroupByBoxViewInfo* box = ViewInfo();
    // Connectors join neighbouring items, so there is one fewer than there are items: 3 items give
    // connectors 0 and 1, each of two rectangles, hence 4 fills. With one item or none the loop
    // does not run.
    for (int i = 0; i < box->Count() - 1; ++i)
        for (const bool horizontal : {false, true}) {
            TRect r;
            box->ConnectorRect(i, horizontal, r);
            Canvas()->FillRectByColor(r, clBtnText);
        }
}

bool TvlGridGroupByBoxPainter::DrawItemsFirst() { return ViewInfo()->LookAndFeelPainter()->GroupByBoxDrawItemsFirst(); }

// ---- footer ------------------------------------------------------------------------------------------------------

TvlGridFooterViewInfo* TvlGridFooterPainter::ViewInfo() const
{
    return static_cast<TvlGridFooterViewInfo*>(TvlGridColumnContainerPainter::ViewInfo());
}

// Only the band is filled, not the whole footer bounds; the separator strip is left to
// DrawBorders.
void TvlGridFooterPainter::DrawBackground()
{
    TRect band;
    ViewInfo()->BandRect(band);
    DrawBackgroundRect(band);
}

void TvlGridFooterPainter::DrawBackgroundRect(const TRect& R)
{
    // The look fills the footer: its bitmap when it has one, else its colour.
    TvlGridFooterViewInfo* footer = ViewInfo();
    // A local copy, so that replacing the bitmap for this one call leaves the footer's own
    // parameters as they were.
    TvlViewParams params = footer->Params;
    // The bitmap counts only for a transparent footer, and an empty one is treated as absent, so
    // the look falls back to the colour in both cases.
    const TBitmap* bitmap = footer->IsTransparent() ? footer->GetBackgroundBitmap() : nullptr;
    params.Bitmap = bitmap != nullptr && !bitmap->Empty() ? bitmap : nullptr;
    footer->LookAndFeelPainter()->DrawFooterContent(Canvas(), R, params);
}

void TvlGridFooterPainter::DrawBorders()
{
    if (ViewInfo()->HasSeparator())
        DrawSeparator();
    // The separator is drawn on its own above; the band below it gets only
    // the frame, so the top edge is one separator line, not two.
    TRect band;
    ViewInfo()->BandRect(band);
    ViewInfo()->LookAndFeelPainter()->DrawFooterBorder(Canvas(), band);
}

bool TvlGridFooterPainter::DrawItemsFirst() { return ViewInfo()->LookAndFeelPainter()->FooterCellsDrawnFirst(); }

void TvlGridFooterPainter::DrawSeparator()
{
    TRect r;
    ViewInfo()->SeparatorRect(r);
    ViewInfo()->LookAndFeelPainter()->DrawFooterSeparator(Canvas(), r);
}

void TvlGridFooterCellPainter::DrawContent()
{
    TvlGridColumnHeaderViewInfo* cell = ViewInfo();
    // The callback keeps a bare pointer to this painter, so it may be used only while the painter
    // lives, that is, during the drawing call below.
    TvlCustomGridCellPainter* self = this;
    const TvlDrawBackgroundEvent background = TvlDrawBackgroundEvent::FromFunction(
        [self](TvlCanvas* ACanvas, const TRect& R) { return self->DrawBitmapBackground(ACanvas, R); });
    cell->LookAndFeelPainter()->DrawFooterCell(Canvas(), cell->Bounds, cell->AlignmentHorz, cell->AlignmentVert,
                                               cell->MultiLinePainting, cell->Text, cell->Params.Font,
                                               cell->Params.TextColor, cell->Params.Color, background);
}

// ---- indicator -------------------------------------------------------------------------------------------------

TvlGridIndicatorViewInfo* TvlGridIndicatorPainter::ViewInfo() const
{
    return static_cast<TvlGridIndicatorViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridIndicatorPainter::DrawContent()
{
    // The same choice of layers as in the column containers, but asked of the look directly and
    // without clipping to the bounds.
    if (ViewInfo()->LookAndFeelPainter()->IndicatorItemsDrawnFirst()) {
        DrawItems();
        TvlCustomGridCellPainter::DrawContent();
    } else {
        TvlCustomGridCellPainter::DrawContent();
        DrawItems();
    }
}

void TvlGridIndicatorPainter::DrawItems()
{
    TvlGridIndicatorViewInfo* indicator = ViewInfo();
    for (int i = 0; i < indicator->Count(); ++i)
        if (indicator->Items(i)->Calculated())
            indicator->Items(i)->Paint(Canvas());
}

void TvlGridIndicatorHeaderItemPainter::DrawContent()
{
    auto* item = static_cast<TvlGridIndicatorHeaderItemViewInfo*>(ViewInfo());
    // The corner item takes its bitmap from the header row, so that it matches the column headers
    // beside it.
    TvlGridHeaderViewInfo* headerRow = item->Indicator()->TableViewInfo()->HeaderLayout();
    const TvlDrawBackgroundEvent background = TvlDrawBackgroundEvent::FromFunction(
        [headerRow](TvlCanvas* ACanvas, const TRect& R) { return headerRow->DrawHeaderBitmap(ACanvas, R); });
    const TvlCustomLookAndFeelPainter* painter = item->LookAndFeelPainter();
    // The item names a neighbour on its right, where the column headers begin, and still asks for
    // all borders; how the two combine is up to the look.
    painter->DrawHeader(Canvas(), item->Bounds, item->Bounds, TvlBorders{bRight}, vlBordersAll, item->ButtonState(),
                        taLeftJustify, vaTop, false, false, String(), item->Params.Font, clNone, item->Params.Color,
                        background);
    if (item->ShowsQuickCustomization())
        painter->DrawIndicatorCustomizationMark(Canvas(), item->Bounds, item->Params.TextColor);
    // The pressed look comes last so that it also covers the customization mark.
    if (item->State() == gcmsPressed)
        painter->DrawHeaderPressed(Canvas(), item->Bounds);
}

void TvlGridIndicatorRowItemPainter::DrawContent()
{
    auto* item = static_cast<TvlGridIndicatorRowItemViewInfo*>(ViewInfo());
    TvlCustomGridCellPainter* self = this;
    const TvlDrawBackgroundEvent background = TvlDrawBackgroundEvent::FromFunction(
        [self](TvlCanvas* ACanvas, const TRect& R) { return self->DrawBitmapBackground(ACanvas, R); });
    item->LookAndFeelPainter()->DrawIndicatorItem(Canvas(), item->Bounds, item->IndicatorKind(), item->Params.Color, background);
}

// Follows the same steps as the footer's own DrawBorders, with the separator apart from the band's
// frame, so a change to one usually needs the same change in the other.
void TvlGridIndicatorFooterItemPainter::DrawBorders()
{
    auto* item = static_cast<TvlGridIndicatorFooterItemViewInfo*>(ViewInfo());
    const TvlCustomLookAndFeelPainter* painter = item->LookAndFeelPainter();
    if (item->HasSeparator()) {
        TRect r;
        item->SeparatorRect(r);
        painter->DrawFooterSeparator(Canvas(), r);
    }
    TRect band;
    item->BandRect(band);
    painter->DrawFooterBorder(Canvas(), band);
}

void TvlGridIndicatorFooterItemPainter::DrawContent()
{
    auto* item = static_cast<TvlGridIndicatorFooterItemViewInfo*>(ViewInfo());
    // The links are tested from left to right: a missing control, look and feel or skin painter
    // each leads to the plain background, and only a complete chain reaches the header drawing.
    TvlCustomGrid* grid = item->GridView()->Control();
    // A skin has no footer look of its own here: the item looks like an
    // empty header, as beside the header row.
    if (grid == nullptr || grid->LookAndFeel() == nullptr || grid->LookAndFeel()->SkinPainter() == nullptr) {
        // The whole band, as the footer beside it.
        TRect band;
        item->BandRect(band);
        DrawBackgroundRect(band);
        return;
    }
    // Both border sets are empty, so no edges are requested. Unlike the plain case this covers the
    // full bounds, not just the band.
    item->LookAndFeelPainter()->DrawHeader(Canvas(), item->Bounds, item->Bounds, TvlBorders(), TvlBorders(), vlbsNormal,
                                           taLeftJustify, vaTop, false, false, String(), item->Params.Font, clNone,
                                           item->Params.Color);
}

// ---- the view ----------------------------------------------------------------------------------------------------

TvlGridTableViewInfo* TvlGridTablePainter::ViewInfo() const
{
    return static_cast<TvlGridTableViewInfo*>(TvlCustomGridTablePainter::ViewInfo());
}

void TvlGridTablePainter::DrawFooter() { ViewInfo()->FooterLayout()->Paint(Canvas()); }

void TvlGridTablePainter::DrawGroupByBox() { ViewInfo()->GroupByBoxLayout()->Paint(Canvas()); }

void TvlGridTablePainter::DrawHeader() { ViewInfo()->HeaderLayout()->Paint(Canvas()); }

void TvlGridTablePainter::DrawIndicator() { ViewInfo()->IndicatorLayout()->Paint(Canvas()); }

// The surrounding parts are painted one after another before the inherited content. Where two of
// them overlap, the later one stays visible, so reordering the calls can change the picture.
void TvlGridTablePainter::PaintContent()
{
    DrawGroupByBox();
    DrawFilterBox();
    DrawIndicator();
    DrawHeader();
    DrawFooter();
    TvlCustomGridTablePainter::PaintContent();
}

// The result tells the caller who draws the line: true means it is stored and will be drawn at the
// end of the pass, false means nothing was kept and the caller has to draw it.
bool TvlGridTablePainter::AddGridLine(const TRect& R)
{
    if (!FCollecting)
        return false;
    FGridLineRects.push_back(R);
    return true;
}

// Each rectangle is exactly the pixels of one grid line.
void TvlGridTablePainter::DrawGridLines()
{
    const TColor color = ViewInfo()->GridLineColour();
    for (const TRect& r : FGridLineRects)
        Canvas()->FillRectByColor(r, color);
}

// Cells painted by the inherited pass hand their lines to AddGridLine, and the lines are filled
// after the last record. Drawn cell by cell, a line could be covered by the background of a cell
// painted later.
void TvlGridTablePainter::DrawRecords()
{
    // Ties the collecting state to this call. If painting raises, the flag is still cleared and
    // the list emptied; a flag left set would make a later single repaint store its lines instead
    // of drawing them.
    struct TCollecting {
        explicit TCollecting(TvlGridTablePainter* APainter) : Painter(APainter) { Painter->FCollecting = true; }
        ~TCollecting()
        {
            Painter->FCollecting = false;
            Painter->FreeGridLines();
        }
        TCollecting(const TCollecting&) = delete;
        TCollecting& operator=(const TCollecting&) = delete;
        TvlGridTablePainter* Painter;
    } collecting(this);
    // The pass starts from an empty list, so no rectangle from earlier positions can be drawn over
    // the new layout.
    FreeGridLines();
    TvlCustomGridTablePainter::DrawRecords();
    DrawGridLines();
}

// Decides whether scrolling may move pixels already on screen. False means some part of the
// picture would be wrong after a plain move; the inherited conditions are tested first.
bool TvlGridTablePainter::CanOffset(int ARecordCount, int DX, int DY)
{
    if (!TvlCustomGridTablePainter::CanOffset(ARecordCount, DX, DY))
        return false;
    TvlGridTableViewInfo* info = ViewInfo();
    TvlGridTableView* view = info->TableView();
    // These backgrounds rule out moving in either direction: a bitmap shifted along with the
    // pixels need not line up with the parts painted afresh.
    if (info->GroupBackBitmap() != nullptr || info->FooterLayout()->GetBackgroundBitmap() != nullptr)
        return false;
    // A record count of 0 means the records themselves stay put, so this branch looks at what a
    // sideways move would spoil: visible details, the header bitmap and the info texts.
    if (ARecordCount == 0) {
        if (view->IsMasterWithVisibleDetails() || info->HeaderLayout()->HeaderBitmap() != nullptr)
            return false;
        // An info text blocks the move only while its row is visible; a hidden row, or a visible
        // one with an empty text, does not.
        if ((view->NewItemRow()->Visible() && !view->NewItemRow()->InfoText().isEmpty()) ||
            (view->FilterRow()->Visible() && !view->FilterRow()->InfoText().isEmpty()))
            return false;
    } else {
        // A merged cell spans several rows, so its picture depends on which rows are in view. One
        // visible merging column is enough to refuse.
        for (int i = 0; i < view->VisibleColumnCount(); ++i)
            if (view->VisibleColumns(i)->IsCellMerging())
                return false;
    }
    return true;
}

namespace {

// The window's scrolling may draw the moved content again where it was
// instead of copying it: where the content goes is drawn as well, or the
// rows it lands on would keep what they showed before.
void invalidateScrolledTo(TvlGridSite* ASite, const TRect& AScrollRect, int DX, int DY)
{
    // For example, a rectangle from 100 to 300 moved by a DY of -20 is invalidated from 80 to 280.
    // The offset is applied to a copy, so the caller's rectangle stays usable.
    TRect target = AScrollRect;
    OffsetRect(target, DX, DY);
    ASite->InvalidateRect(target, true);
}

}  // namespace

// The layout supplies two rectangles: the pixels to move and the strip that the move uncovers. The
// move comes first, then both the landing area and the strip are invalidated to be painted from
// the new layout.
void TvlGridTablePainter::OffsetRecords(int APixels)
{
    TvlGridTableViewInfo* info = ViewInfo();
    TRect scrollRect, invalidRect;
    info->VertScrollRects(APixels, scrollRect, invalidRect);
    TvlGridSite* site = info->Site();
    site->ScrollWindow(0, APixels, scrollRect);
    invalidateScrolledTo(site, scrollRect, 0, APixels);
    site->InvalidateRect(invalidRect, true);
    TvlCustomGridTableController* controller = info->Controller();
    // The focus frame may have been moved half out of its row or clipped
    // at the scrolled edge: the focused row repaints.
    if (controller != nullptr)
        controller->InvalidateFocusedRecord();
    // An open in-place editor lies over the moved pixels: it repaints.
    if (controller != nullptr && controller->IsEditing())
        site->InvalidateWithChildren();
}

// Moves the content sideways only: DX picks the rectangles and the vertical offset passed to the
// site is 0.
void TvlGridTablePainter::OffsetContent(int DX, int DY)
{
    (void)DY;
    TvlGridTableViewInfo* info = ViewInfo();
    TRect scrollRect, invalidRect;
    info->HorzScrollRects(DX, scrollRect, invalidRect);
    TvlGridSite* site = info->Site();
    // Either rectangle may be empty, for instance when nothing that can be moved remains. The move
    // is then skipped and only the other area, if there is one, is invalidated.
    if (!scrollRect.IsEmpty()) {
        site->ScrollWindow(DX, 0, scrollRect);
        invalidateScrolledTo(site, scrollRect, DX, 0);
    }
    if (!invalidRect.IsEmpty())
        site->InvalidateRect(invalidRect, true);
    // There may be no controller, in which case there is no focused record to repaint.
    if (TvlCustomGridTableController* controller = info->Controller())
        controller->InvalidateFocusedRecord();
    // Comes after all the invalidations, so one update takes in the moved area, the uncovered
    // strip and the focused row together.
    site->Update();
}
