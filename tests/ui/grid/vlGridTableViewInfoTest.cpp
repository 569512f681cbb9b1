// The table view's layout and painting on the job list: header row, rows of
// 24 pixels with cells under their headers, grid lines, automatic column
// widths, scroll rectangles and pixel scrolling.
#include "ui/grid/vlGridTableViewInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <random>

#include "DerivedViewGrid.h"
#include "TableJobListFixture.h"
#include "platform/rtl/Exception.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/editors/vlTextEdit.h"

using namespace gridtest;

namespace {


// ---- layout ---------------------------------------------------------------------------------------

TEST_F(TableJobList, LaysOutHeaderAndRowsOfTwentyFourWithCellsUnderTheirHeaders)
{
    // Twenty records are more than the area can show, so the counts checked at the end are limited
    // by the space and not by the number of records.
    addJobs(20);
    ASSERT_EQ(info()->ClientWidth(), 812);
    EXPECT_EQ(header()->Height, 24);
    EXPECT_EQ(header()->Count(), 8);
    // The header widths have to add up to the client width exactly. With eight headers on 812
    // pixels, a pixel lost to rounding in one of them would show in this sum.
    int headersWidth = 0;
    for (int i = 0; i < header()->Count(); ++i)
        headersWidth += header()->Items(i)->GetWidth();
    EXPECT_EQ(headersWidth, 812);
    EXPECT_EQ(info()->GroupByBoxLayout()->Height, 0);
    EXPECT_EQ(info()->FooterLayout()->Height, 0);
    EXPECT_EQ(info()->IndicatorLayout()->CalculateWidth(), 0);

    const TRect client = [&] {
        TRect r;
        info()->ClientBounds(r);
        return r;
    }();
    EXPECT_EQ(client.Top, header()->Bounds.Bottom);
    // The loop includes the cut last row. Its bounds are expected at the full 24 pixels too, so
    // row rectangles are not clipped to the client area.
    for (int k = 0; k < rows()->PartlyVisibleCount; ++k) {
        SCOPED_TRACE(k);
        TvlGridDataRowViewInfo* r = row(k);
        EXPECT_EQ(r->Bounds.Top, client.Top + 24 * k);
        EXPECT_EQ(r->Bounds.Height(), 24);
        for (int c = 0; c < header()->Count(); ++c) {
            TvlGridDataCellViewInfo* cell = r->ExistingCellAt(c);
            ASSERT_NE(cell, nullptr);
            TRect own;  // without the border a header draws over its neighbour
            header()->Items(c)->GetBounds(own);
            EXPECT_EQ(cell->Bounds.Left, own.Left);
            EXPECT_EQ(cell->Bounds.Right, own.Right);
            EXPECT_EQ(cell->Bounds.Height(), 24);
            // A cell carries just its right and bottom line. The lines on its other two sides
            // belong to the neighbours to the left and above, so no line is drawn twice.
            EXPECT_EQ(cell->Borders, (TvlBorders{bRight, bBottom}));
        }
    }
    // 276 pixels of rows: eleven whole rows and a cut twelfth.
    const int space = client.Height();
    EXPECT_EQ(rows()->VisibleCount, space / 24);
    // The extra row counts only when pixels are left over: 276 / 24 gives 11 with 12 pixels
    // remaining, hence 12 partly visible rows. An exact fit adds nothing, which the next test
    // covers.
    EXPECT_EQ(rows()->PartlyVisibleCount, space / 24 + (space % 24 != 0 ? 1 : 0));
    EXPECT_EQ(info()->WholeRowCapacity(), space / 24);
}

// The boundary case of the partly visible count: with no remainder it must equal the whole-row
// count, and the last row must end exactly where the client area ends.
TEST_F(TableJobList, RowsThatFillTheAreaExactlyLeaveNoPartlyVisibleRow)
{
    addJobs(20);
    setClientWidth(812, f.grid->Height());
    TRect client;
    info()->ClientBounds(client);
    // Shrink the grid until the rows fill the area exactly.
    const int cut = client.Height() % 24;
    // The parts around the rows keep their heights, so taking the remainder off the grid takes it
    // off the client area. A client of 276 pixels gives a cut of 12 and leaves 264, which is
    // eleven rows.
    f.grid->SetBounds(0, 0, f.grid->Width(), f.grid->Height() - cut);
    f.grid->LayoutChanged();
    // The rectangle read earlier belongs to the old grid height, so it is fetched again before the
    // exact fit is asserted.
    info()->ClientBounds(client);
    ASSERT_EQ(client.Height() % 24, 0);
    EXPECT_EQ(rows()->VisibleCount, client.Height() / 24);
    EXPECT_EQ(rows()->PartlyVisibleCount, rows()->VisibleCount);
    EXPECT_EQ(row(rows()->VisibleCount - 1)->Bounds.Bottom, client.Bottom);
}

TEST_F(TableJobList, SizesBeforeTheFirstCalculationDoNotDivideByZero)
{
    // This view is asked for its sizes straight after its creation, with no layout run in this
    // test, so no row height has been worked out that a division could use.
    TvlGridTableView* view = TvlCustomGridView::Create<TvlGridTableView>(&f.form, nullptr);
    auto* fresh = static_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    EXPECT_EQ(fresh->GridModeBufferSize(), 0);
    // Before a calculation the capacity is -1 and not 0, which lets a caller tell an unknown
    // capacity from an area too low for a row. The height fitting then hands back the height it
    // was given, here 123.
    EXPECT_EQ(fresh->WholeRowCapacity(), -1);
    EXPECT_EQ(fresh->FitHeightToRows(123, 0), 123);
}

TEST_F(TableJobList, FitsHeightsToWholeRowsWithinTheRecords)
{
    addJobs(5);
    // The height of everything in the view other than the data rows. The fitting works on the
    // rest: it takes this off, rounds to whole rows and adds it again.
    const int edges = info()->EdgePartsHeight(true);
    // The rest is 82 pixels, which holds three rows of 24. The ten pixels over 72 are dropped, not
    // rounded up to a fourth row.
    EXPECT_EQ(info()->FitHeightToRows(edges + 24 * 3 + 10, 0), edges + 24 * 3);
    EXPECT_EQ(info()->FitHeightToRows(edges + 5, 0), edges + 24);        // never below one row
    // Forty rows would fit, but there are five records and the second argument allows two more, so
    // the height stops at seven rows, 168 pixels above the edges.
    EXPECT_EQ(info()->FitHeightToRows(edges + 24 * 40, 2), edges + 24 * 7);  // records + extra rows
    EXPECT_GT(info()->GridModeBufferSize(), 2);
}

TEST_F(TableJobList, GridLineSidesFollowTheGridLinesOption)
{
    addJobs(1);
    struct Case {
        TvlGridLines Lines;
        // Inner is the answer expected when the first argument of CellLineSides is false, Right
        // the one when it is true. The two differ only for glHorizontal, where the right line is
        // still drawn although the cells have no vertical lines between them.
        TvlBorders Inner, Right;
    };
    const Case cases[] = {
        {glBoth, {bRight, bBottom}, {bRight, bBottom}},
        {glNone, {}, {}},
        {glVertical, {bRight}, {bRight}},
        {glHorizontal, {bBottom}, {bRight, bBottom}},
    };
    for (const Case& c : cases) {
        f.view->OptionsView()->SetGridLines(c.Lines);
        EXPECT_EQ(info()->CellLineSides(false, false), c.Inner) << int(c.Lines);
        EXPECT_EQ(info()->CellLineSides(true, false), c.Right) << int(c.Lines);
    }
}

// Each call yields two rectangles: the pixels that can be moved and the strip to paint anew. The
// strip must begin or end where the moved pixels land, or stale pixels would stay between the two.
TEST_F(TableJobList, ScrollRectanglesForBothDirections)
{
    addJobs(20);
    TRect band;
    info()->VertScrollBand(band);
    TRect scroll, invalid;
    // A negative distance moves the rows up. With eleven whole rows the source ends under the
    // tenth, 240 pixels below the first row's top, and lands ending at 216. Painting starts there,
    // so the last whole row and the cut row beneath it are drawn anew, not moved.
    info()->VertScrollRects(-24, scroll, invalid);
    EXPECT_EQ(scroll.Top, band.Top + 24);
    EXPECT_EQ(scroll.Bottom, row(rows()->VisibleCount - 2)->Bounds.Bottom);
    EXPECT_EQ(invalid.Top, scroll.Bottom - 24);
    EXPECT_EQ(invalid.Bottom, band.Bottom);

    // A positive distance moves the rows down. The source starts at the second row, whose top
    // lands 48 pixels below the first row's top. The strip to paint covers those 48 pixels: the
    // uncovered row and the place where the former first row now belongs.
    info()->VertScrollRects(24, scroll, invalid);
    EXPECT_EQ(scroll.Top, row(1)->Bounds.Top);
    EXPECT_EQ(scroll.Bottom, band.Bottom - 24);
    EXPECT_EQ(invalid.Top, band.Top);
    EXPECT_EQ(invalid.Bottom, scroll.Top + 24);

    TRect hband;
    // Sideways the header has to travel with the cells below it, so this band starts at the top of
    // the header and not at the first row.
    info()->HorzScrollBand(hband);
    EXPECT_EQ(hband.Top, header()->Bounds.Top);
    // Sideways there is no whole column to protect at the far edge, so the strip to paint is
    // exactly as wide as the distance: 30 pixels at the right edge here, and 30 at the left edge
    // for the opposite direction below.
    info()->HorzScrollRects(-30, scroll, invalid);
    EXPECT_EQ(scroll.Left, hband.Left + 30);
    EXPECT_EQ(invalid.Left, hband.Right - 30);
    info()->HorzScrollRects(30, scroll, invalid);
    EXPECT_EQ(scroll.Right, hband.Right - 30);
    EXPECT_EQ(invalid.Right, hband.Left + 30);
}

// ---- column widths ------------------------------------------------------------------------------------

TEST_F(TableJobList, AutoWidthsFillTheClientAndKeepMinimums)
{
    // The fixed seed repeats the same engine sequence on each run, so a failing round can be
    // reproduced. The trace in the loop names the client width of that round.
    std::mt19937 random(40);
    // The ranges are chosen to clash. A width may lie below its own minimum, and eight minimums of
    // up to 60 can add up to 480 while the client may be only 50 wide.
    std::uniform_int_distribution<int> clientWidth(50, 3000), width(0, 300), minWidth(0, 60);
    for (int round = 0; round < 25; ++round) {
        for (TvlGridColumn* column : f.columns) {
            column->SetMinWidth(minWidth(random));
            column->SetWidth(width(random));
        }
        const int client = clientWidth(random);
        setClientWidth(client, 200);
        SCOPED_TRACE(client);
        int sum = 0, minimums = 0;
        for (int i = 0; i < header()->Count(); ++i) {
            TvlGridColumnHeaderViewInfo* item = header()->Items(i);
            const int w = item->CalculateWidth();
            EXPECT_GE(w, item->GetMinWidth()) << i;
            sum += w;
            minimums += item->GetMinWidth();
        }
        // The widths can fill the client exactly only if the minimums fit into it. Otherwise the
        // minimums win and the columns may run past the right edge, so just the lower bound of
        // each column is checked in that case.
        if (minimums <= client) {
            EXPECT_EQ(sum, info()->ClientWidth());
        }
    }
}

TEST_F(TableJobList, ZeroWidthColumnsShareTheClientEqually)
{
    // With both the width and the minimum at zero in each column, neither value favours one column
    // over another, and equal shares are the only answer the test accepts.
    for (TvlGridColumn* column : f.columns) {
        column->SetMinWidth(0);
        column->SetWidth(0);
    }
    f.columns[JobListFixture::colStatus]->Options()->SetHorzSizing(true);
    // The width is chosen so that 800 divided by the eight columns is 100 without a remainder.
    // Another width would leave odd pixels that some of the columns would have to take.
    setClientWidth(800, 200);
    for (int i = 0; i < header()->Count(); ++i)
        EXPECT_EQ(header()->Items(i)->CalculateWidth(), 100) << i;
}

TEST_F(TableJobList, MaximumWidthsUnderAutoWidthInAThreeColumnView)
{
    // Only the first three columns stay visible. The limits below depend on the number of headers,
    // which is asserted once the layout has its new size.
    for (size_t i = 0; i < f.columns.size(); ++i)
        f.columns[i]->SetVisible(i < 3);
    for (int i = 0; i < 3; ++i) {
        f.columns[size_t(i)]->SetMinWidth(20);
        f.columns[size_t(i)]->Options()->SetHorzSizing(true);
    }
    setClientWidth(300, 200);
    ASSERT_EQ(header()->Count(), 3);
    const int first = header()->Items(0)->CalculateWidth();
    // The first column may grow until the other two are down to their minimums: 300 - 20 - 20 =
    // 260.
    EXPECT_EQ(header()->Items(0)->GetMaxWidth(), 260);
    // A middle column leaves the columns to its left as they are and can take room only from those
    // to its right. If the first is 100 wide, its limit is 300 - 100 - 20 = 180.
    EXPECT_EQ(header()->Items(1)->GetMaxWidth(), 300 - first - 20);
    // The last column has nothing to its right to take from, so its limit counts the columns on
    // its left at their minimums, which again gives 260.
    EXPECT_EQ(header()->Items(2)->GetMaxWidth(), 260);
    // Headers lie edge to edge from the left, the last ending at the right edge.
    EXPECT_EQ(header()->Items(2)->Bounds.Right, 300 + header()->Items(0)->Bounds.Left);
}

TEST_F(TableJobList, AHiddenHeaderStillGivesTheCellsTheirWidths)
{
    addJobs(2);
    // Hiding the header brings its height to zero, but the column widths still have to be worked
    // out for the cells, which must fill the same 812 pixels as with a header.
    f.view->OptionsView()->SetHeader(false);
    f.grid->LayoutChanged();
    EXPECT_EQ(header()->Height, 0);
    TRect client;
    info()->ClientBounds(client);
    EXPECT_EQ(row(0)->Bounds.Top, client.Top);
    // This holds the right edge of the cell before. Each cell must start there, so a gap or an
    // overlap anywhere in the row fails at the cell that causes it.
    int right = row(0)->ExistingCellAt(0)->Bounds.Left;
    for (int c = 0; c < row(0)->Count(); ++c) {
        EXPECT_EQ(row(0)->ExistingCellAt(c)->Bounds.Left, right);
        right = row(0)->ExistingCellAt(c)->Bounds.Right;
    }
    EXPECT_EQ(right - row(0)->ExistingCellAt(0)->Bounds.Left, 812);
}

// ---- group-by box, indicator, rows ----------------------------------------------------------------------

TEST_F(TableJobList, GroupByBoxHeights)
{
    f.view->OptionsView()->SetGroupByBox(true);
    f.grid->LayoutChanged();
    TvlGridGroupByBoxViewInfo* box = info()->GroupByBoxLayout();
    // The expected height is built from the font in Params, so the parameters are worked out
    // before that font is read.
    box->CalculateParams();
    // The empty box is one line of its hint text and 22 pixels around it: a font height of 13
    // would make it 35 pixels high.
    EXPECT_EQ(box->Height, info()->GetFontHeight(box->Params.Font) + 22);
    String text;
    box->GetText(text);
    EXPECT_EQ(text, QStringLiteral("Drag a column header here to group by that column"));
    EXPECT_EQ(box->Bounds.Top, 0);
    EXPECT_EQ(header()->Bounds.Top, box->Bounds.Bottom);
}

TEST_F(TableJobList, GroupByBoxWithTwoGroupedColumnsStepsItsTiles)
{
    f.view->OptionsView()->SetGroupByBox(true);
    f.columns[JobListFixture::colOutput]->SetGroupIndex(0);
    f.columns[JobListFixture::colFile]->SetGroupIndex(1);
    addJobs(2);
    TvlGridGroupByBoxViewInfo* box = info()->GroupByBoxLayout();
    ASSERT_EQ(box->Count(), 2);
    // The second tile starts half a tile below the first, so both together span three halves.
    // Integer halving drops one pixel of an odd height, which the formula adds back. The 16 is
    // made of the 8 pixels above the first tile and the 8 left under the second.
    const int item = box->ItemHeight();
    // 47 for the usual item height of 21: 10 x 3 + 1 + 16.
    EXPECT_EQ(box->Height, item / 2 * 3 + (item & 1) + 16);
    // The tile height depends on the font in use, so the literal value is checked only where the
    // tile has its usual height. The formula above holds for other fonts as well.
    if (item == 21) {
        EXPECT_EQ(box->Height, 47);
    }
    String text;
    box->GetText(text);
    EXPECT_TRUE(text.isEmpty());
    const TRect first = box->Items(0)->Bounds, second = box->Items(1)->Bounds;
    EXPECT_EQ(first.Left, box->Bounds.Left + 6);
    EXPECT_EQ(first.Top, box->Bounds.Top + 8);
    EXPECT_EQ(first.Height(), item);
    EXPECT_EQ(second.Left, first.Right + 4);
    EXPECT_EQ(second.Top, first.Top + item / 2);
    // A tile is as wide as its caption and the gaps around it.
    EXPECT_EQ(first.Width(), box->Items(0)->GetBestFitWidth());
    TRect connector;
    // The line that joins two tiles is an L made of two rectangles one pixel thick. This is the
    // upright leg: it starts 8 pixels left of the first tile's right edge and hangs 4 pixels below
    // the tile.
    box->ConnectorRect(0, false, connector);
    EXPECT_EQ(connector, (TRect{first.Right - 8, first.Bottom, first.Right - 7, first.Bottom + 4}));
    // The lying leg starts in the lowest pixel of the upright one and runs 4 pixels past the first
    // tile, which is exactly where the second tile begins. If the gap between the tiles changes,
    // this length has to change with it.
    box->ConnectorRect(0, true, connector);
    EXPECT_EQ(connector, (TRect{first.Right - 8, first.Bottom + 3, first.Right + 4, first.Bottom + 4}));
    EXPECT_EQ(header()->Bounds.Top, box->Bounds.Bottom);
}

TEST_F(TableJobList, IndicatorKindsFollowTheRowState)
{
    f.view->OptionsView()->SetIndicator(true);
    addJobs(3);
    ASSERT_EQ(info()->IndicatorLayout()->CalculateWidth(), f.view->OptionsView()->IndicatorWidth());
    TRect client;
    info()->ClientBounds(client);
    // The indicator column takes its width from the left of the client area, so rows and cells
    // start to the right of it.
    EXPECT_EQ(client.Left, info()->IndicatorLayout()->CalculateWidth());
    f.view->DataController()->SetFocusedRowIndex(1);
    // The indicator kind is read from the row layouts, so the layout is renewed after the focus
    // has moved.
    f.grid->LayoutChanged();
    EXPECT_EQ(row(0)->IndicatorCell->IndicatorKind(), ikNone);
    EXPECT_EQ(row(1)->IndicatorCell->IndicatorKind(), ikArrow);
    EXPECT_EQ(row(1)->IndicatorCell->Bounds.Top, row(1)->Bounds.Top);
    EXPECT_EQ(row(1)->IndicatorCell->Bounds.Height(), 24);
}

TEST_F(TableJobList, IndicatorKindsForEditingInsertingAndSelection)
{
    f.view->OptionsView()->SetIndicator(true);
    addJobs(3);
    TvlGridDataController* dc = f.view->DataController();
    // Lays the grid out again before it reads the kind, because each step below changes the state
    // of the data controller and the row layouts have to follow it.
    auto kindOf = [&](int ARow) {
        f.grid->LayoutChanged();
        return row(ARow)->IndicatorCell->IndicatorKind();
    };
    dc->SetFocusedRowIndex(1);
    dc->Edit();
    ASSERT_TRUE(dc->GetEditState().Contains(desEditing));
    EXPECT_EQ(kindOf(1), ikEdit);
    // The edit is ended before the insertion starts, so that the state checked next comes from the
    // insertion alone.
    dc->Cancel();
    dc->Insert();
    ASSERT_TRUE(dc->GetEditState().Contains(desInserting));
    // The place of the new row is asked of the controller and not assumed, since the insertion
    // moves the focus to that row.
    const int inserted = dc->GetFocusedRowIndex();
    EXPECT_EQ(kindOf(inserted), ikInsert);
    dc->Cancel();

    f.view->OptionsSelection()->SetMultiSelect(true);
    dc->SetFocusedRowIndex(1);
    // Two of the three rows are selected and one of these is also focused. That tells the three
    // kinds apart: a dot for a selected row, an arrow with the dot for a selected row with the
    // focus, and nothing for the third.
    dc->ChangeRowSelection(0, true);
    dc->ChangeRowSelection(1, true);
    EXPECT_EQ(kindOf(0), ikMultiDot);
    EXPECT_EQ(kindOf(1), ikMultiArrow);
    EXPECT_EQ(kindOf(2), ikNone);
}

TEST_F(TableJobList, SizingARowSetsTheDataRowHeightWithoutItsSeparator)
{
    f.view->OptionsView()->SetRowSeparatorWidth(2);
    addJobs(3);
    EXPECT_EQ(row(0)->Bounds.Height(), 26);
    // The height given is that of the whole row as dragged, 40 pixels. The option holds the height
    // without the separator, so 40 - 2 = 38 is stored. Without the subtraction a row would grow by
    // the separator's width at each sizing.
    row(0)->ApplySizingHeight(40);
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), 38);
}

TEST_F(TableJobList, EqualValuesInAMergingColumnMergeIntoOneTallCell)
{
    f.columns[JobListFixture::colTotalTime]->Options()->SetCellMerging(true);
    addJobs(3);
    for (int r = 0; r < 3; ++r)
        f.view->DataController()->SetValue(r, JobListFixture::colTotalTime, Variant(QStringLiteral("00:10")));
    f.grid->LayoutChanged();
    // Cells in a row are counted by the visible position of their column, which need not be the
    // column's index in the fixture.
    const int c = f.columns[JobListFixture::colTotalTime]->VisibleIndex();
    TvlGridDataCellViewInfo* head = row(0)->ExistingCellAt(c);
    EXPECT_TRUE(head->IsMergeHead);
    EXPECT_EQ(head->CoveredCells.size(), 2u);
    // Three rows of 24 pixels. The head's bounds reach over the two rows below it, while the cells
    // there still exist, marked as covered and not visible.
    EXPECT_EQ(head->Bounds.Height(), 72);
    EXPECT_TRUE(row(2)->ExistingCellAt(c)->IsCovered);
    EXPECT_FALSE(row(1)->ExistingCellAt(c)->GetVisible());
}

// A tall merged cell stands for the rows it covers: it is drawn selected
// when one of them is.
TEST_F(TableJobList, AMergedCellIsDrawnSelectedWhenARowItCoversIs)
{
    TvlGridColumn* total = f.columns[JobListFixture::colTotalTime];
    total->Options()->SetCellMerging(true);
    addJobs(3);
    for (int r = 0; r < 3; ++r)
        f.view->DataController()->SetValue(r, JobListFixture::colTotalTime, Variant(QStringLiteral("00:10")));
    f.view->OptionsSelection()->SetMultiSelect(true);
    f.view->OptionsSelection()->SetHideSelection(false);
    // The focus stays on the first row in all three cases, so that only the selection changes from
    // one case to the next.
    f.view->DataController()->SetFocusedRowIndex(0);
    struct Case {
        int Selected;  // -1: none
        bool HeadSelected;
    };
    for (const Case c : {Case{2, true}, Case{1, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.Selected);
        // Without this the rows selected by an earlier case would still count, and the last case
        // could not show an unselected head.
        f.view->DataController()->ClearSelection();
        if (c.Selected >= 0)
            f.view->DataController()->ChangeRowSelection(c.Selected, true);
        f.grid->LayoutChanged();
        const int col = total->VisibleIndex();
        TvlGridDataCellViewInfo* head = row(0)->ExistingCellAt(col);
        ASSERT_TRUE(head->IsMergeHead);
        // The head's own row is not selected in any of the cases. When the head reports itself
        // selected, that can only come from one of the rows it covers.
        EXPECT_FALSE(f.view->DataController()->IsRowSelected(0));
        EXPECT_EQ(head->IsSelected(), c.HeadSelected);
        // A cell that is not merged follows its own row only.
        EXPECT_FALSE(row(0)->ExistingCellAt(col - 1)->IsSelected());
        // On screen: a corner of the merged cell that no text reaches has
        // the colour of a selected row's plain cell, or of an unselected one.
        const QImage screen = shown();
        auto corner = [&](TvlGridDataCellViewInfo* ACell) {
            // Four pixels in from the right edge and three down lies inside the grid lines. The
            // mask drops the alpha byte, so only the colours are compared.
            return screen.pixel(ACell->Bounds.Right - 4, ACell->Bounds.Top + 3) & 0xFFFFFF;
        };
        const QRgb plain = corner(row(0)->ExistingCellAt(col + 1));
        const QRgb selected = corner(row(2)->ExistingCellAt(col + 1));
        // Only in this case is the third row selected, so only here must the two sampled colours
        // differ. Without the check the colour comparison below would also pass if selection
        // changed nothing on screen.
        if (c.Selected == 2) {
            ASSERT_NE(plain, selected);
        }
        // The merged cell must look like the plain cell beside it in the selected row, or like the
        // one in the first row when nothing is selected.
        const QRgb expected = c.Selected >= 0 ? corner(row(c.Selected)->ExistingCellAt(col + 1)) : plain;
        EXPECT_EQ(corner(head), expected);
    }
}

// A column merges its cells exactly when its view can merge: a preview
// switched on without a column shows nothing and stops nothing.
TEST_F(TableJobList, AColumnMergesCellsWhereverItsViewCan)
{
    TvlGridColumn* total = f.columns[JobListFixture::colTotalTime];
    total->Options()->SetCellMerging(true);
    addJobs(2);
    for (int r = 0; r < 2; ++r)
        f.view->DataController()->SetValue(r, JobListFixture::colTotalTime, Variant(QStringLiteral("00:10")));
    struct Case {
        const char* Name;
        bool PreviewVisible;
        TvlGridColumn* PreviewColumn;
        int Separator;
        bool Merges;
    };
    const Case cases[] = {
        {"plain", false, nullptr, 0, true},
        {"a preview without a column", true, nullptr, 0, true},
        {"a preview of a column", true, f.columns[JobListFixture::colOutput], 0, false},
        {"a row separator", false, nullptr, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case sets all three settings, so nothing is carried over from the one before. The
        // separator case, for instance, has to take away the column that the preview case put in.
        f.view->Preview()->SetColumn(c.PreviewColumn);
        f.view->Preview()->SetVisible(c.PreviewVisible);
        f.view->OptionsView()->SetRowSeparatorWidth(c.Separator);
        f.grid->LayoutChanged();
        // The column's answer, the view's answer and the finished layout are checked one after the
        // other, because a column that claims to merge while the layout does not would mislead its
        // callers.
        EXPECT_EQ(total->IsCellMerging(), c.Merges);
        EXPECT_EQ(total->IsCellMerging(), f.view->CanCellMerging());
        EXPECT_EQ(row(0)->ExistingCellAt(total->VisibleIndex())->IsMergeHead, c.Merges);
    }
}

// An item's OnGetDisplayText decides what its data cells show, told each
// cell's record.
TEST_F(TableJobList, AnItemsDisplayTextHookChangesWhatItsCellsShow)
{
    addJobs(3);
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    file->SetOnGetDisplayText(TvlGridGetDisplayTextEvent::FromFunction(
        [](TvlCustomGridTableItem*, TvlCustomGridRecord* ARecord, String& AText) {
            // The text comes in as the cell would show it and is replaced in place: the record
            // with index 1 turns "clip1.avi" into "#1 clip1.avi". A null record is given the index
            // -1.
            AText = QStringLiteral("#%1 %2").arg(ARecord != nullptr ? ARecord->Index() : -1).arg(AText);
        }));
    f.grid->LayoutChanged();
    for (int r = 0; r < 3; ++r) {
        auto* cell = dynamic_cast<TvlGridTableDataCellViewInfo*>(row(r)->GetCellViewInfoByItem(file));
        ASSERT_NE(cell, nullptr);
        auto* text = dynamic_cast<TvlCustomTextEditViewInfo*>(cell->EditViewInfo());
        ASSERT_NE(text, nullptr);
        // The single arg call replaces both places marked %1, so row 2 expects "#2 clip2.avi". A
        // hook that was told the wrong record would produce two different numbers.
        EXPECT_EQ(text->Text, QStringLiteral("#%1 clip%1.avi").arg(r));
    }
}

TEST_F(TableJobList, FixedRowHeightIsRaisedToWhatTheCellsNeed)
{
    addJobs(2);
    const int least = rows()->DefaultRowHeight();
    // The test has a meaning only if 5 lies below the least height, so this is made certain before
    // the option is set.
    ASSERT_GT(least, 5);
    f.view->OptionsView()->SetDataRowHeight(5);
    // The option itself already answers with the raised height, before the layout is renewed. A
    // height above the least is kept as given, as the last lines show.
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), least);
    f.grid->LayoutChanged();
    EXPECT_EQ(row(0)->Bounds.Height(), least);
    f.view->OptionsView()->SetDataRowHeight(least + 10);
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), least + 10);
}

TEST_F(TableJobList, AssignColumnWidthsStoresTheAutomaticWidths)
{
    addJobs(1);
    // The automatic widths are noted first, since the call below overwrites the stored widths they
    // are compared with.
    std::vector<int> widths;
    for (int i = 0; i < header()->Count(); ++i)
        widths.push_back(header()->Items(i)->RealWidth());
    // The call is made on one column but stores the widths of all the visible ones. Together they
    // still fill the 812 pixels.
    f.columns[JobListFixture::colFile]->AssignColumnWidths();
    int sum = 0;
    for (int i = 0; i < header()->Count(); ++i) {
        EXPECT_EQ(f.view->VisibleColumns(i)->Width(), widths[size_t(i)]) << i;
        sum += f.view->VisibleColumns(i)->Width();
    }
    EXPECT_EQ(sum, 812);
}

// ---- special rows ----------------------------------------------------------------------------------------------

TEST_F(TableJobList, SpecialRowsLieAboveTheDataRowsWithTheirInfoText)
{
    f.view->FilterRow()->SetVisible(true);
    f.view->NewItemRow()->SetVisible(true);
    addJobs(3);
    TvlGridFilterRowViewInfo* filterRow = rows()->FilterRowLayout();
    TvlGridNewItemRowViewInfo* newItemRow = rows()->NewItemRowLayout();
    ASSERT_TRUE(filterRow != nullptr && newItemRow != nullptr);
    const int separator = f.view->NewItemRow()->SeparatorWidth();
    EXPECT_EQ(filterRow->Bounds.Top, header()->Bounds.Bottom);
    // A special row is a normal row of 24 pixels and its separator. The width read from the
    // new-item row is expected for the filter row as well.
    EXPECT_EQ(filterRow->Bounds.Height(), 24 + separator);
    EXPECT_EQ(newItemRow->Bounds.Top, filterRow->Bounds.Bottom);
    EXPECT_EQ(rows()->ContentBounds.Top, newItemRow->Bounds.Bottom);
    EXPECT_EQ(row(0)->Bounds.Top, newItemRow->Bounds.Bottom);
    // Both special rows count as edge parts. They stay where they are while the data rows scroll
    // and take their height from the room for records.
    EXPECT_EQ(info()->EdgePartsHeight(false), header()->Height + 2 * (24 + separator));
    // Cells under the whole headers.
    EXPECT_EQ(newItemRow->ExistingCellAt(0)->Bounds.Left, header()->Items(0)->Bounds.Left);
    EXPECT_EQ(newItemRow->Text, f.view->NewItemRow()->InfoText());
    EXPECT_EQ(filterRow->Text, f.view->FilterRow()->InfoText());
    EXPECT_FALSE(newItemRow->Text.isEmpty());

    // The info text is drawn centred over a plain background; the raised
    // separator bar lies under it.
    const QImage image = render();
    const TRect text = [&] {
        TRect r;
        newItemRow->GetTextAreaBounds(r);
        return r;
    }();
    const QRgb background = image.pixel(text.Left + 2, text.Top + 2);
    // The search starts with the two ends crossed over, and each pixel that differs from the
    // background pulls them apart. If no text was drawn they stay crossed, and the assertion after
    // the loops fails.
    int left = text.Right, right = text.Left;
    for (int y = text.Top; y < text.Bottom; ++y)
        for (int x = text.Left; x < text.Right; ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right);
    // The right end is the last drawn pixel itself, hence the -1. In an area from 0 to 100 with
    // text from 30 to 67, the margins are 30 and 32. A difference of up to 8 is allowed, as the
    // drawn shapes need not fill the measured text width.
    EXPECT_LE(std::abs((left - text.Left) - (text.Right - 1 - right)), 8);
    TRect bar;
    newItemRow->SeparatorRect(bar);
    EXPECT_EQ(bar.Height(), separator);
    EXPECT_NE(image.pixel(bar.Left + 20, bar.Top + separator / 2), background);

    // Focused, the new-item row shows its cells instead of its text.
    newItemRow->GridRecord()->SetFocused(true);
    f.grid->LayoutChanged();
    EXPECT_TRUE(rows()->NewItemRowLayout()->Text.isEmpty());
}

TEST_F(TableJobList, APreviewSectionAddsToTheRowAboveOrBelowTheCells)
{
    TvlGridPreview* preview = f.view->Preview();
    preview->SetColumn(f.columns[JobListFixture::colFullPath]);
    preview->SetAutoHeight(false);
    preview->SetMaxLineCount(2);
    preview->SetVisible(true);
    addJobs(2);
    ASSERT_TRUE(row(0)->ShowsPreview());
    const int line = info()->GetFontHeight(row(0)->PreviewCell()->Params.Font);
    // Two lines of text, 4 pixels beyond them and one for the line. A line of 13 pixels gives 31,
    // and a row of 24 + 31 = 55.
    const int height = 2 * line + 4 + 1;  // plus the horizontal grid line
    EXPECT_EQ(row(0)->PreviewHeight(), height);
    EXPECT_EQ(row(0)->Bounds.Height(), 24 + height);
    EXPECT_EQ(row(1)->Bounds.Top, row(0)->Bounds.Bottom);
    // Below the cells: the cells keep the row's top.
    TvlGridPreviewCellViewInfo* cell = row(0)->PreviewCell();
    EXPECT_EQ(row(0)->ExistingCellAt(0)->Bounds.Top, row(0)->Bounds.Top);
    EXPECT_EQ(cell->Bounds.Top, row(0)->BandRect.Bottom);
    EXPECT_EQ(cell->Bounds.Height(), height);
    EXPECT_EQ(cell->Bounds.Width(), row(0)->BandWidth());
    TRect text;
    cell->GetTextAreaBounds(text);
    EXPECT_EQ(text.Left, cell->ContentBounds().Left + preview->LeftIndent());
    EXPECT_EQ(text.Right, cell->ContentBounds().Right - preview->RightIndent());

    preview->SetPlace(ppTop);
    f.grid->LayoutChanged();
    // The cell is fetched again, since the new layout may have replaced the one held before.
    cell = row(0)->PreviewCell();
    EXPECT_EQ(cell->Bounds.Top, row(0)->Bounds.Top);
    EXPECT_EQ(row(0)->ExistingCellAt(0)->Bounds.Top, row(0)->Bounds.Top + height);

    // No lines and no automatic height: nothing added.
    preview->SetMaxLineCount(0);
    f.grid->LayoutChanged();
    EXPECT_EQ(row(0)->PreviewHeight(), 0);
    EXPECT_EQ(row(0)->Bounds.Height(), 24);
}

// ---- column header areas ------------------------------------------------------------------------------------

TEST_F(TableJobList, HeaderAreasPackFromTheRightEdgeInwards)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    addJobs(1);
    // The best width is measured before filter buttons and sorting are switched on, so that the
    // comparison further down shows only what they add.
    const int plainBestFit = header()->Items(file->VisibleIndex())->GetBestFitWidth();
    f.view->OptionsCustomize()->SetColumnFiltering(true);
    f.view->OptionsView()->SetShowItemFilterButtons(sfbAlways);
    file->SetSortOrder(soAscending);
    f.grid->LayoutChanged();
    TvlGridColumnHeaderViewInfo* h = header()->Items(file->VisibleIndex());
    ASSERT_TRUE(file->CanFilter(true));
    // Sizing edge, filter button, sorting mark, in that order.
    ASSERT_EQ(h->AreaCount(), 3);
    auto* edge = dynamic_cast<TvlGridColumnHeaderHorzSizingEdgeViewInfo*>(h->Areas(0));
    auto* button = dynamic_cast<TvlGridColumnHeaderFilterButtonViewInfo*>(h->Areas(1));
    auto* mark = dynamic_cast<TvlGridColumnHeaderSortingMarkViewInfo*>(h->Areas(2));
    ASSERT_TRUE(edge != nullptr && button != nullptr && mark != nullptr);
    // The sizing edge lies across the border, 4 pixels on each side, so the column can also be
    // grabbed from just inside the next header.
    EXPECT_EQ(edge->Bounds.Left, h->Bounds.Right - 4);
    EXPECT_EQ(edge->Bounds.Right, h->Bounds.Right + 4);
    EXPECT_EQ(edge->Bounds.Height(), h->Bounds.Height());
    EXPECT_EQ(button->Bounds.Right, h->ContentBounds().Right - 2);
    EXPECT_GT(button->Bounds.Width(), 0);
    EXPECT_EQ(mark->Bounds.Right, button->Bounds.Left);
    EXPECT_GT(mark->Bounds.Width(), 0);
    EXPECT_EQ(h->TextArea.Right, mark->Bounds.Left - 2);
    // Only the button, the mark and the gap of 2 beside the caption add to the best width. The
    // sizing edge lies over the header and needs no room of its own.
    EXPECT_EQ(h->GetBestFitWidth(), plainBestFit + button->Bounds.Width() + mark->Bounds.Width() + 2);

    // Without a caption no gap is kept beside the areas.
    file->Options()->SetShowCaption(false);
    f.grid->LayoutChanged();
    h = header()->Items(file->VisibleIndex());
    EXPECT_EQ(h->TextArea.Right, h->Areas(2)->Bounds.Left);

    // Only in the header row: a group-by box tile has no sizing edge.
    f.view->OptionsView()->SetGroupByBox(true);
    file->SetGroupIndex(0);
    f.grid->LayoutChanged();
    TvlGridColumnHeaderViewInfo* tile = info()->GroupByBoxLayout()->Items(0);
    // The button and the sorting mark are left. Without the sizing edge the button moves up to
    // index 0, so code that looks for an area should go by its type and not by its index.
    ASSERT_EQ(tile->AreaCount(), 2);
    EXPECT_TRUE(dynamic_cast<TvlGridColumnHeaderFilterButtonViewInfo*>(tile->Areas(0)) != nullptr);
}

TEST_F(TableJobList, AFilterButtonShownOnlyUnderTheMouseGivesTheCaptionRoomBack)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    f.view->OptionsCustomize()->SetColumnFiltering(true);
    f.view->OptionsView()->SetShowItemFilterButtons(sfbWhenSelected);
    addJobs(1);
    TvlGridColumnHeaderViewInfo* h = header()->Items(file->VisibleIndex());
    // The button's area exists all the time and is merely not visible yet. Showing it changes the
    // caption's room, not the number of areas.
    ASSERT_EQ(h->AreaCount(), 2);
    TvlGridColumnHeaderAreaViewInfo* button = h->Areas(1);
    EXPECT_TRUE(h->UsesMouseStates());
    const int right = h->TextArea.Right;
    EXPECT_FALSE(button->GetVisible());
    // The state is set directly, without a mouse, so this checks only what the header does with
    // its areas when its state changes.
    h->SetState(gcmsHot);
    EXPECT_TRUE(button->GetVisible());
    EXPECT_EQ(h->TextArea.Right, button->Bounds.Left - 2);
    EXPECT_LT(h->TextArea.Right, right);
    h->SetState(gcmsNormal);
    EXPECT_EQ(h->TextArea.Right, right);
}

TEST_F(TableJobList, ACentredGlyphAndCaptionFormOneGroup)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    TBitmap glyph;
    glyph.SetSize(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            glyph.SetPixels(x, y, y == 9 && x == 0 ? clWhite : clRed);  // white corner: transparent
    file->SetHeaderGlyph(&glyph);
    file->SetHeaderGlyphAlignmentHorz(taCenter);
    file->SetHeaderAlignmentHorz(taCenter);
    addJobs(1);
    TvlGridColumnHeaderViewInfo* h = header()->Items(file->VisibleIndex());
    ASSERT_EQ(h->AlignmentHorz, taCenter);
    // The glyph is the last of the header's areas, after whatever else the column shows.
    TvlGridColumnHeaderAreaViewInfo* g = h->Areas(h->AreaCount() - 1);
    ASSERT_TRUE(dynamic_cast<TvlGridColumnHeaderGlyphViewInfo*>(g) != nullptr);
    EXPECT_EQ(g->Bounds.Width(), 10);
    EXPECT_EQ(g->Bounds.Height(), 10);
    EXPECT_EQ(h->TextArea.Left, g->Bounds.Right);
    EXPECT_EQ(h->TextArea.Width(), h->TextWidthWithOffset());
    // Centred as one group: equal room left of the glyph and right of the caption.
    const TRect inner = [&] {
        TRect r = h->ContentBounds();
        InflateRect(r, -2, -2);
        return r;
    }();
    // When the spare room is an odd number of pixels it cannot be halved, so the two sides may
    // differ by one.
    EXPECT_LE(std::abs((g->Bounds.Left - inner.Left) - (inner.Right - h->TextArea.Right)), 1);
    EXPECT_EQ(g->Bounds.Top, inner.Top + (inner.Height() - 10) / 2);
    const QImage image = render();
    EXPECT_EQ(image.pixel(g->Bounds.Left + 5, g->Bounds.Top + 5), rgb(clRed));
}

// ---- painting ----------------------------------------------------------------------------------------------

TEST_F(TableJobList, RendersHeaderAndGridLinesOncePerCell)
{
    // A header tile of the header colour with one darker column.
    TBitmap tile;
    tile.SetSize(8, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 8; ++x)
            tile.SetPixels(x, y, x == 7 ? TColor(0x808080) : TColor(0xF3F3F3));
    f.header->SetBitmap(&tile);
    addJobs(3);
    const QImage image = render();
    const QRgb silver = rgb(clSilver);
    // The header row is 24 pixels of the tile: its colour and its dark column.
    const int x = header()->Items(3)->Bounds.Left + 20;
    int headerColour = 0, tileColumn = 0;
    for (int px = 0; px < 812; ++px) {
        // Adds one for each pixel that matches. The line at height 12 runs through the middle of
        // the header, across captions and borders, so not all of the background can be expected to
        // match.
        headerColour += image.pixel(px, 12) == rgb(TColor(0xF3F3F3));
        tileColumn += image.pixel(px, 12) == rgb(TColor(0x808080));
    }
    EXPECT_GT(headerColour, 0);
    // The tile is 8 pixels wide and repeats 101 times in 812, giving as many dark columns. Half of
    // them is enough, because captions and header borders cover some.
    EXPECT_GT(tileColumn, 50);
    // The same place one row lower, in the middle of the first data row: the header's tile must
    // not reach into the rows.
    EXPECT_NE(image.pixel(x, 24 + 12), rgb(TColor(0xF3F3F3)));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < row(r)->Count(); ++c) {
            const TRect b = row(r)->ExistingCellAt(c)->Bounds;
            SCOPED_TRACE(QStringLiteral("row %1 cell %2").arg(r).arg(c).toStdString());
            for (int y = b.Top; y < b.Bottom; ++y)
                EXPECT_EQ(image.pixel(b.Right - 1, y), silver) << y;
            for (int x = b.Left; x < b.Right; ++x)
                EXPECT_EQ(image.pixel(x, b.Bottom - 1), silver) << x;
            // The pixel left of the right line belongs to the cell, not a line.
            EXPECT_NE(image.pixel(b.Right - 2, b.Top + 1), silver);
        }
}

TEST_F(TableJobList, AnEmptyJobListDrawsNoText)
{
    f.grid->LayoutChanged();
    const QImage image = render();
    TRect client;
    info()->ClientBounds(client);
    // An area without height would make the scan below pass without looking at a single pixel.
    ASSERT_GT(client.Height(), 100);
    const QRgb background = image.pixel(client.Left + 1, client.Top + 1);
    int others = 0;
    for (int y = client.Top; y < client.Bottom; ++y)
        for (int x = client.Left; x < client.Right; ++x)
            others += image.pixel(x, y) != background;
    EXPECT_EQ(others, 0);
}

TEST_F(TableJobList, NoGridLinesWithGlNone)
{
    addJobs(3);
    f.view->OptionsView()->SetGridLines(glNone);
    f.grid->LayoutChanged();
    const QImage image = render();
    const TRect b = row(1)->ExistingCellAt(1)->Bounds;
    // The two pixels are where the right and bottom lines would lie if lines were switched on.
    EXPECT_NE(image.pixel(b.Right - 1, b.Top + 5), rgb(clSilver));
    EXPECT_NE(image.pixel(b.Left + 5, b.Bottom - 1), rgb(clSilver));
}

TEST_F(TableJobList, ACellPaintedOutsideTheRecordsPassDrawsItsOwnBorders)
{
    addJobs(2);
    QImage image(site()->Width(), site()->Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TvlBitmap bitmap(site()->Width(), site()->Height());
    bitmap.vlCanvas()->FillRectByColor(TRect{0, 0, site()->Width(), site()->Height()}, clWhite);
    TvlGridDataCellViewInfo* cell = row(1)->ExistingCellAt(2);
    // The cell is painted alone, without the pass of the painter over all records, so its lines
    // have to come from the cell itself. The bitmap is as large as the site, which lets the cell's
    // coordinates be used as they are.
    cell->Paint(bitmap.vlCanvas());
    const TRect b = cell->Bounds;
    EXPECT_EQ(bitmap.Canvas()->Pixels(b.Right - 1, b.Top + 3), clSilver);
    EXPECT_EQ(bitmap.Canvas()->Pixels(b.Left + 3, b.Bottom - 1), clSilver);
}

// After the rows are scrolled by one, the window shows what a fresh layout
// draws: every row, also the one the moved rows land on.
TEST_F(TableJobList, ScrollingOneRowByPixelsEqualsAFreshRender)
{
    addJobs(30);
    // The window must have finished painting the first layout, since the scrolling moves pixels
    // that are already there.
    site()->Repaint();
    QApplication::processEvents();
    ASSERT_TRUE(f.view->Painter()->ClassName() == QStringLiteral("TvlGridTablePainter"));
    auto* controller = static_cast<TvlCustomGridTableController*>(f.view->Controller());
    // The controller scrolls the layout, which moves the window's pixels.
    controller->SetTopRecordIndex(1);
    ASSERT_EQ(controller->TopRecordIndex(), 1);
    // The window's pixels as moved and topped up, not painted anew.
    const QImage scrolled = shown();
    ASSERT_FALSE(scrolled.isNull());
    // The picture of the scrolled window has been taken by now, so this layout cannot touch it. It
    // only gives the comparison its freshly drawn side.
    f.grid->LayoutChanged();
    TRect client;
    info()->ClientBounds(client);
    const QRect rows(client.Left, client.Top, client.Width(), client.Height());
    EXPECT_EQ(scrolled.copy(rows), render().copy(rows));
}

// The regions the window is asked to paint, in order.
struct PaintRecorder : QObject {
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(AEvent)->region());
        // The event is passed on, so the widget still paints as usual while its regions are noted.
        return false;
    }
    std::vector<QRegion> painted;
};

// A click on an arrow of the vertical scroll bar moves the rows by pixels;
// the focused row is painted again where it lands, also outside the scrolled
// and the uncovered strips (the top row after scrolling down, the cut bottom
// row after scrolling up).
TEST_F(TableJobList, AScrollBarArrowScrollingByPixelsRepaintsTheFocusedRow)
{
    addJobs(30);
    auto* controller = static_cast<TvlCustomGridTableController*>(f.view->Controller());
    QWidget* bar = site()->VScrollBar()->Widget();
    ASSERT_TRUE(bar->isVisible());
    struct Case {
        const char* Name;
        int TopBefore;
        int Focused;  // a record index
        bool DownArrow;
        int TopAfter;
    };
    const int lastShown = rows()->PartlyVisibleCount - 1;  // the cut row once the top is record 0
    // Going down, record 1 is the second row and lands at the top. Going up, with twelve rows
    // partly visible, record 11 starts one place above the cut row and lands on it. Both places
    // lie outside the strip that the scrolling uncovers.
    for (const Case& c : {Case{"down", 0, 1, true, 1}, Case{"up", 1, lastShown, false, 0}}) {
        SCOPED_TRACE(c.Name);
        controller->SetTopRecordIndex(c.TopBefore);
        f.view->DataController()->SetFocusedRowIndex(c.Focused);
        f.grid->LayoutChanged();
        site()->Repaint();
        QApplication::processEvents();
        // Makes sure that the view can move its pixels by this distance. A full repaint would
        // contain the focused row anyway and prove nothing.
        ASSERT_TRUE(f.view->CanOffsetRecords(c.TopAfter - c.TopBefore));
        PaintRecorder recorder;
        // The recorder is put in only after the pending paints have run and is taken out right
        // after the click, so it sees just the paints that belong to the scrolling.
        site()->Widget()->installEventFilter(&recorder);
        SendLeftClick(bar, QPointF(bar->width() / 2, c.DownArrow ? bar->height() - 5 : 5));
        site()->Widget()->removeEventFilter(&recorder);
        ASSERT_EQ(controller->TopRecordIndex(), c.TopAfter);
        ASSERT_FALSE(recorder.painted.empty());
        const TvlCustomGridRecord* focused = controller->GetFocusedRecord();
        ASSERT_NE(focused, nullptr);
        ASSERT_NE(focused->ViewInfo(), nullptr);
        const TRect b = focused->ViewInfo()->Bounds;
        // The cut bottom row reaches below the window, and a paint region cannot contain what lies
        // outside it. Only the part of the row inside the widget is asked for.
        const QRect shown = QRect(b.Left, b.Top, b.Width(), b.Height()) & site()->Widget()->rect();
        ASSERT_FALSE(shown.isEmpty());
        // The last paint comes after the pixels moved.
        EXPECT_TRUE(recorder.painted.back().contains(shown))
            << shown.y() << "+" << shown.height() << " not in " << recorder.painted.back().boundingRect().y() << "+"
            << recorder.painted.back().boundingRect().height();
    }
}

// Two footer summaries of the File column; the second one's text fails.
struct FakeSummaries : IvlGridFooterSummarySource {
    explicit FakeSummaries(TvlGridColumn* AColumn) : column(AColumn) {}
    int Count() const override { return 2; }
    TvlDataSummaryItem* Items(int AIndex) const override { return AIndex == 0 ? &first : &second; }
    TvlGridColumn* ColumnOf(TvlDataSummaryItem*) const override { return column; }
    bool IsFooterItem(TvlDataSummaryItem*) const override { return true; }
    String FooterText(TvlDataSummaryItem* AItem) const override
    {
        ++calls;
        if (AItem == &second)
            throw Exception(QStringLiteral("bad format"));
        return QStringLiteral("3 jobs");
    }
    TvlGridColumn* column;
    // The items are mutable because the const Items function hands out pointers through which they
    // can be changed.
    mutable TvlDataSummaryItem first{nullptr}, second{nullptr};
    mutable int calls = 0;
};

TEST_F(TableJobList, FooterCellsPerSummaryAndAFailingTextStaysEmpty)
{
    FakeSummaries source(f.columns[JobListFixture::colFile]);
    int errors = 0;
    App->OnException = TExceptionEvent::FromFunction([&](TObject*, const Exception& E) {
        ++errors;
        EXPECT_EQ(E.Message(), QStringLiteral("bad format"));
    });
    f.view->OptionsView()->SetFooter(true);
    addJobs(2);
    // The layout keeps a plain pointer to a local object of this test. It is set before the layout
    // is renewed, as the footer's cells are made from it.
    info()->FooterSummarySource = &source;
    f.grid->LayoutChanged();
    TvlGridFooterViewInfo* footer = info()->FooterLayout();
    ASSERT_EQ(footer->Count(), 1);  // one summary per column without multi-summaries
    EXPECT_EQ(footer->RowCount(), 1);
    EXPECT_EQ(footer->Items(0)->Text, QStringLiteral("3 jobs"));
    TRect client;
    info()->ClientBounds(client);
    EXPECT_EQ(footer->Bounds.Top, client.Bottom);

    f.view->OptionsView()->SetFooterMultiSummaries(true);
    f.grid->LayoutChanged();
    footer = info()->FooterLayout();  // a new layout has new parts
    ASSERT_EQ(footer->Count(), 2);
    EXPECT_EQ(footer->RowCount(), 2);
    EXPECT_EQ(footer->Items(1)->Text, String());
    // Both summaries belong to the same column, so their cells are stacked, one footer row apart,
    // instead of standing side by side.
    EXPECT_EQ(footer->Items(1)->Bounds.Top - footer->Items(0)->Bounds.Top, footer->RowHeight());
    // The text that throws leaves its cell empty and does not stop the layout. The error is only
    // queued there and reaches the application's handler once events are processed, so the count
    // goes from 0 to 1 across the next line.
    EXPECT_EQ(errors, 0);  // not inside layout
    QApplication::processEvents();
    EXPECT_EQ(errors, 1);
    footer = info()->FooterLayout();
    // A click under a column without a summary still finds that column.
    const TRect size = header()->Items(2)->Bounds;
    EXPECT_EQ(footer->ColumnAt(TPoint{(size.Left + size.Right) / 2, footer->Bounds.Bottom - 3}),
              header()->Items(2)->Column());
    // The source is destroyed at the end of this test, so the layout must let go of it first, or a
    // later layout would use an object that no longer exists.
    info()->FooterSummarySource = nullptr;
}

}  // namespace
