// The table view's layout and painting on the job list: header row, rows of
// 24 pixels with cells under their headers, grid lines, automatic column
// widths, scroll rectangles and pixel scrolling.
#include "ui/grid/vlGridTableViewInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <random>

#include "TableJobListFixture.h"
#include "platform/rtl/Exception.h"
#include "tests/ui/foundation/ControlFixtures.h"

using namespace gridtest;

namespace {


// ---- layout ---------------------------------------------------------------------------------------

TEST_F(TableJobList, LaysOutHeaderAndRowsOfTwentyFourWithCellsUnderTheirHeaders)
{
    addJobs(20);
    ASSERT_EQ(info()->ClientWidth(), 812);
    EXPECT_EQ(header()->Height, 24);
    EXPECT_EQ(header()->Count(), 8);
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
            EXPECT_EQ(cell->Borders, (TvlBorders{bRight, bBottom}));
        }
    }
    // 276 pixels of rows: eleven whole rows and a cut twelfth.
    const int space = client.Height();
    EXPECT_EQ(rows()->VisibleCount, space / 24);
    EXPECT_EQ(rows()->PartlyVisibleCount, space / 24 + (space % 24 != 0 ? 1 : 0));
    EXPECT_EQ(info()->WholeRowCapacity(), space / 24);
}

TEST_F(TableJobList, RowsThatFillTheAreaExactlyLeaveNoPartlyVisibleRow)
{
    addJobs(20);
    setClientWidth(812, f.grid->Height());
    TRect client;
    info()->ClientBounds(client);
    // Shrink the grid until the rows fill the area exactly.
    const int cut = client.Height() % 24;
    f.grid->SetBounds(0, 0, f.grid->Width(), f.grid->Height() - cut);
    f.grid->LayoutChanged();
    info()->ClientBounds(client);
    ASSERT_EQ(client.Height() % 24, 0);
    EXPECT_EQ(rows()->VisibleCount, client.Height() / 24);
    EXPECT_EQ(rows()->PartlyVisibleCount, rows()->VisibleCount);
    EXPECT_EQ(row(rows()->VisibleCount - 1)->Bounds.Bottom, client.Bottom);
}

TEST_F(TableJobList, SizesBeforeTheFirstCalculationDoNotDivideByZero)
{
    TvlGridTableView* view = TvlCustomGridView::Create<TvlGridTableView>(&f.form, nullptr);
    auto* fresh = static_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    EXPECT_EQ(fresh->GridModeBufferSize(), 0);
    EXPECT_EQ(fresh->WholeRowCapacity(), -1);
    EXPECT_EQ(fresh->FitHeightToRows(123, 0), 123);
}

TEST_F(TableJobList, FitsHeightsToWholeRowsWithinTheRecords)
{
    addJobs(5);
    const int edges = info()->EdgePartsHeight(true);
    EXPECT_EQ(info()->FitHeightToRows(edges + 24 * 3 + 10, 0), edges + 24 * 3);
    EXPECT_EQ(info()->FitHeightToRows(edges + 5, 0), edges + 24);        // never below one row
    EXPECT_EQ(info()->FitHeightToRows(edges + 24 * 40, 2), edges + 24 * 7);  // records + extra rows
    EXPECT_GT(info()->GridModeBufferSize(), 2);
}

TEST_F(TableJobList, GridLineSidesFollowTheGridLinesOption)
{
    addJobs(1);
    struct Case {
        TvlGridLines Lines;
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

TEST_F(TableJobList, ScrollRectanglesForBothDirections)
{
    addJobs(20);
    TRect band;
    info()->VertScrollBand(band);
    TRect scroll, invalid;
    info()->VertScrollRects(-24, scroll, invalid);
    EXPECT_EQ(scroll.Top, band.Top + 24);
    EXPECT_EQ(scroll.Bottom, row(rows()->VisibleCount - 2)->Bounds.Bottom);
    EXPECT_EQ(invalid.Top, scroll.Bottom - 24);
    EXPECT_EQ(invalid.Bottom, band.Bottom);

    info()->VertScrollRects(24, scroll, invalid);
    EXPECT_EQ(scroll.Top, row(1)->Bounds.Top);
    EXPECT_EQ(scroll.Bottom, band.Bottom - 24);
    EXPECT_EQ(invalid.Top, band.Top);
    EXPECT_EQ(invalid.Bottom, scroll.Top + 24);

    TRect hband;
    info()->HorzScrollBand(hband);
    EXPECT_EQ(hband.Top, header()->Bounds.Top);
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
    std::mt19937 random(40);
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
        if (minimums <= client) {
            EXPECT_EQ(sum, info()->ClientWidth());
        }
    }
}

TEST_F(TableJobList, ZeroWidthColumnsShareTheClientEqually)
{
    for (TvlGridColumn* column : f.columns) {
        column->SetMinWidth(0);
        column->SetWidth(0);
    }
    f.columns[JobListFixture::colStatus]->Options()->SetHorzSizing(true);
    setClientWidth(800, 200);
    for (int i = 0; i < header()->Count(); ++i)
        EXPECT_EQ(header()->Items(i)->CalculateWidth(), 100) << i;
}

TEST_F(TableJobList, MaximumWidthsUnderAutoWidthInAThreeColumnView)
{
    for (size_t i = 0; i < f.columns.size(); ++i)
        f.columns[i]->SetVisible(i < 3);
    for (int i = 0; i < 3; ++i) {
        f.columns[size_t(i)]->SetMinWidth(20);
        f.columns[size_t(i)]->Options()->SetHorzSizing(true);
    }
    setClientWidth(300, 200);
    ASSERT_EQ(header()->Count(), 3);
    const int first = header()->Items(0)->CalculateWidth();
    EXPECT_EQ(header()->Items(0)->GetMaxWidth(), 260);
    EXPECT_EQ(header()->Items(1)->GetMaxWidth(), 300 - first - 20);
    EXPECT_EQ(header()->Items(2)->GetMaxWidth(), 260);
    // Headers lie edge to edge from the left, the last ending at the right edge.
    EXPECT_EQ(header()->Items(2)->Bounds.Right, 300 + header()->Items(0)->Bounds.Left);
}

TEST_F(TableJobList, AHiddenHeaderStillGivesTheCellsTheirWidths)
{
    addJobs(2);
    f.view->OptionsView()->SetHeader(false);
    f.grid->LayoutChanged();
    EXPECT_EQ(header()->Height, 0);
    TRect client;
    info()->ClientBounds(client);
    EXPECT_EQ(row(0)->Bounds.Top, client.Top);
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
    box->CalculateParams();
    EXPECT_EQ(box->Height, info()->GetFontHeight(box->Params.Font) + 22);
    String text;
    box->GetText(text);
    EXPECT_EQ(text, QStringLiteral("Drag a column header here to group by that column"));
    EXPECT_EQ(box->Bounds.Top, 0);
    EXPECT_EQ(header()->Bounds.Top, box->Bounds.Bottom);
}

TEST_F(TableJobList, IndicatorKindsFollowTheRowState)
{
    f.view->OptionsView()->SetIndicator(true);
    addJobs(3);
    ASSERT_EQ(info()->IndicatorLayout()->CalculateWidth(), f.view->OptionsView()->IndicatorWidth());
    TRect client;
    info()->ClientBounds(client);
    EXPECT_EQ(client.Left, info()->IndicatorLayout()->CalculateWidth());
    f.view->DataController()->SetFocusedRowIndex(1);
    f.grid->LayoutChanged();
    EXPECT_EQ(row(0)->IndicatorCell->IndicatorKind(), ikNone);
    EXPECT_EQ(row(1)->IndicatorCell->IndicatorKind(), ikArrow);
    EXPECT_EQ(row(1)->IndicatorCell->Bounds.Top, row(1)->Bounds.Top);
    EXPECT_EQ(row(1)->IndicatorCell->Bounds.Height(), 24);
}

TEST_F(TableJobList, SizingARowSetsTheDataRowHeightWithoutItsSeparator)
{
    f.view->OptionsView()->SetRowSeparatorWidth(2);
    addJobs(3);
    EXPECT_EQ(row(0)->Bounds.Height(), 26);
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
    const int c = f.columns[JobListFixture::colTotalTime]->VisibleIndex();
    TvlGridDataCellViewInfo* head = row(0)->ExistingCellAt(c);
    EXPECT_TRUE(head->IsMergeHead);
    EXPECT_EQ(head->CoveredCells.size(), 2u);
    EXPECT_EQ(head->Bounds.Height(), 72);
    EXPECT_TRUE(row(2)->ExistingCellAt(c)->IsCovered);
    EXPECT_FALSE(row(1)->ExistingCellAt(c)->GetVisible());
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
        headerColour += image.pixel(px, 12) == rgb(TColor(0xF3F3F3));
        tileColumn += image.pixel(px, 12) == rgb(TColor(0x808080));
    }
    EXPECT_GT(headerColour, 0);
    EXPECT_GT(tileColumn, 50);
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

TEST_F(TableJobList, NoGridLinesWithGlNone)
{
    addJobs(3);
    f.view->OptionsView()->SetGridLines(glNone);
    f.grid->LayoutChanged();
    const QImage image = render();
    const TRect b = row(1)->ExistingCellAt(1)->Bounds;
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
    cell->Paint(bitmap.vlCanvas());
    const TRect b = cell->Bounds;
    EXPECT_EQ(bitmap.Canvas()->Pixels(b.Right - 1, b.Top + 3), clSilver);
    EXPECT_EQ(bitmap.Canvas()->Pixels(b.Left + 3, b.Bottom - 1), clSilver);
}

TEST_F(TableJobList, ScrollingOneRowByPixelsEqualsAFreshRender)
{
    addJobs(30);
    site()->Repaint();
    QApplication::processEvents();
    ASSERT_TRUE(f.view->Painter()->ClassName() == QStringLiteral("TvlGridTablePainter"));
    auto* controller = static_cast<TvlCustomGridTableController*>(f.view->Controller());
    // The controller scrolls the layout, which moves the window's pixels.
    controller->SetTopRecordIndex(1);
    ASSERT_EQ(controller->TopRecordIndex(), 1);
    QApplication::processEvents();
    const QImage scrolled = site()->Widget()->grab().toImage();
    f.grid->LayoutChanged();
    site()->Repaint();
    const QImage fresh = site()->Widget()->grab().toImage();
    EXPECT_EQ(scrolled, fresh);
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
    ASSERT_EQ(footer->Count(), 2);
    EXPECT_EQ(footer->RowCount(), 2);
    EXPECT_EQ(footer->Items(1)->Text, String());
    EXPECT_EQ(footer->Items(1)->Bounds.Top - footer->Items(0)->Bounds.Top, footer->RowHeight());
    EXPECT_EQ(errors, 0);  // not inside layout
    QApplication::processEvents();
    EXPECT_EQ(errors, 1);
    // A click under a column without a summary still finds that column.
    const TRect size = header()->Items(2)->Bounds;
    EXPECT_EQ(footer->ColumnAt(TPoint{(size.Left + size.Right) / 2, footer->Bounds.Bottom - 3}),
              header()->Items(2)->Column());
    info()->FooterSummarySource = nullptr;
}

}  // namespace
