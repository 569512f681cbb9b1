// What the table layout answers at a point: header areas, the preview, the
// row sizing edge beside a row, group footers away from their cells; and
// the indicator kinds of the special rows and the sorting mark's picture.
#include "ui/grid/vlGridTableViewHitTests.h"

#include <gtest/gtest.h>

#include <QImage>

#include "TableJobListFixture.h"
#include "ui/grid/vlGridTableViewInfoFooters.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

using gridtest::JobListFixture;
using gridtest::TableJobList;

// Halves round down for positive coordinates, so edges 10 and 21 give 15. The point lies inside a
// rectangle with any width and height, as long as the right and bottom edges count as outside.
TPoint centre(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

// Puts a point to the whole table layout rather than to one row or header, so areas that overlap
// compete as they do under a real mouse.
struct TableHitTests : TableJobList {
    std::unique_ptr<TvlCustomGridHitTest> hitAt(const TPoint& P) { return info()->GetHitTest(P); }
    // Gives -1 when nothing answers at the point, so a comparison with an expected code fails
    // cleanly instead of reading through a null pointer. The hit test is freed on return; tests
    // that need its target use hitAt.
    int codeAt(const TPoint& P)
    {
        std::unique_ptr<TvlCustomGridHitTest> hit = hitAt(P);
        return hit != nullptr ? hit->HitTestCode() : -1;
    }
};

// Gives one header all four kinds of area at once, then probes a point in each. The mark and the
// glyph are drawn areas without a hit test of their own: a point on them answers 202 with the
// header itself as the cell.
TEST_F(TableHitTests, HeaderAreasAnswerFirstAndOnlyTheSizingEdgeAndFilterButtonHaveTheirOwn)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    TBitmap glyph;
    glyph.SetSize(10, 10);
    file->SetHeaderGlyph(&glyph);
    file->SetHeaderGlyphAlignmentHorz(taLeftJustify);
    f.view->OptionsCustomize()->SetColumnFiltering(true);
    f.view->OptionsView()->SetShowItemFilterButtons(sfbAlways);
    file->SetSortOrder(soAscending);
    addJobs(2);
    TvlGridColumnHeaderViewInfo* h = header()->Items(file->VisibleIndex());
    TvlGridColumnHeaderViewInfo* next = header()->Items(file->VisibleIndex() + 1);
    // The cases below pick areas by this order, so a different count has to stop the test before
    // any of them is read.
    ASSERT_EQ(h->AreaCount(), 4);  // sizing edge, filter button, sorting mark, glyph
    // All edge probes share this height, so only their horizontal distance from the header's right
    // border decides the answer.
    const int y = centre(h->Bounds).Y;
    // The cell is the view info expected behind the hit. It is an area's own only for the sizing
    // edge and the filter button.
    struct Case {
        const char* where;
        TPoint at;
        int code;
        TvlCustomGridCellViewInfo* cell;
    } cases[] = {
        {"filter button", centre(h->Areas(1)->Bounds), 204, h->Areas(1)},
        {"sorting mark", centre(h->Areas(2)->Bounds), 202, h},
        {"glyph", centre(h->Areas(3)->Bounds), 202, h},
        {"caption", centre(h->TextArea), 202, h},
        {"edge inside", TPoint{h->Bounds.Right - 2, y}, 203, h->Areas(0)},
        // The edge reaches into the next header and wins there.
        {"edge in the next header", TPoint{h->Bounds.Right + 3, y}, 203, h->Areas(0)},
        {"past the edge", TPoint{h->Bounds.Right + 5, y}, 202, next},
    };
    // Around the right border, 2 pixels inside and 3 pixels outside both give 203, while 5 pixels
    // outside gives 202 from the next header. The edge therefore has to be asked before the
    // neighbour whose bounds also contain the point.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        std::unique_ptr<TvlCustomGridHitTest> hit = hitAt(c.at);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->HitTestCode(), c.code);
        EXPECT_EQ(hit->CellViewInfo(), c.cell);
        auto* column = dynamic_cast<TvlCustomGridColumnHitTest*>(hit.get());
        ASSERT_NE(column, nullptr);
        // A point on the edge lies in the next header at +3 but still targets the column to its
        // left, the one that would be resized. Just the last case, whose cell is the next header,
        // targets the next column.
        EXPECT_EQ(column->TargetColumn, c.cell == next ? next->Column() : file);
        EXPECT_EQ(column->TargetContainerKind, 2);
        // Each area knows its own hit test, and only its own.
        EXPECT_TRUE(c.cell->IsOwnHitTest(hit.get()));
        // The sizing edge shares its header and column with the filter button, so the comparison
        // must tell the two apart by more than the column.
        if (c.cell == h->Areas(1)) {
            EXPECT_FALSE(h->Areas(0)->IsOwnHitTest(hit.get()));
        }
    }

    // A filter button shown only under the mouse is not there to be hit.
    f.view->OptionsView()->SetShowItemFilterButtons(sfbWhenSelected);
    // The header is fetched again after the layout instead of relying on the earlier pointer.
    f.grid->LayoutChanged();
    h = header()->Items(file->VisibleIndex());
    ASSERT_FALSE(h->Areas(1)->GetVisible());
    // The button still has bounds while hidden, which is why the point can be taken from them. The
    // hit has to fall through to the header and give 202, not 204.
    EXPECT_EQ(codeAt(TPoint{h->Areas(1)->Bounds.Left + 1, y}), 202);
}

// The same column's button gives the same code in the group-by box as in the header row. The
// container kind is what tells them apart: 3 here, 2 there.
TEST_F(TableHitTests, AFilterButtonInTheGroupByBoxCarriesItsContainer)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    f.view->OptionsCustomize()->SetColumnFiltering(true);
    f.view->OptionsView()->SetShowItemFilterButtons(sfbAlways);
    f.view->OptionsView()->SetGroupByBox(true);
    file->SetGroupIndex(0);
    addJobs(2);
    TvlGridColumnHeaderViewInfo* tile = info()->GroupByBoxLayout()->Items(0);
    // Without the sizing edge the filter button moves up to index 0; in the header row it stands
    // at index 1.
    ASSERT_EQ(tile->AreaCount(), 2);  // no sizing edge outside the header row
    std::unique_ptr<TvlCustomGridHitTest> hit = hitAt(centre(tile->Areas(0)->Bounds));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitTestCode(), 204);
    auto* column = static_cast<TvlCustomGridColumnHitTest*>(hit.get());
    EXPECT_EQ(column->TargetColumn, file);
    EXPECT_EQ(column->TargetContainerKind, 3);
    // The tile's right edge is no sizing edge.
    EXPECT_NE(codeAt(TPoint{tile->Bounds.Right - 1, centre(tile->Bounds).Y}), 203);
}

TEST_F(TableHitTests, ThePreviewHasItsOwnHitTestWithTheRowsRecord)
{
    TvlGridPreview* preview = f.view->Preview();
    preview->SetColumn(f.columns[JobListFixture::colFullPath]);
    preview->SetAutoHeight(false);
    preview->SetMaxLineCount(1);
    preview->SetVisible(true);
    addJobs(3);
    // The middle of three rows is used, so an answer that named the first or the last record would
    // be noticed.
    TvlGridPreviewCellViewInfo* cell = row(1)->PreviewCell();
    ASSERT_NE(cell, nullptr);
    std::unique_ptr<TvlCustomGridHitTest> hit = hitAt(centre(cell->Bounds));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitTestCode(), 231);
    EXPECT_EQ(hit->CellViewInfo(), cell);
    auto* record = dynamic_cast<TvlGridRecordHitTest*>(hit.get());
    ASSERT_NE(record, nullptr);
    // Comparing record pointers ties the preview to its own row; the code 231 alone would be the
    // same for each row's preview.
    EXPECT_EQ(record->GetRecord(), row(1)->GridRecord());
    // The cells above it stay cells.
    EXPECT_EQ(codeAt(centre(row(1)->ExistingCellAt(0)->Bounds)), TvlGridRecordCellHitTest().HitTestCode());
}

// Uses one vertical line through the indicator column and moves across the border between rows 0
// and 1, first without row sizing and then with it.
TEST_F(TableHitTests, TheRowSizingEdgeLiesAcrossTheBottomOfTheRowsIndicatorItem)
{
    f.view->OptionsView()->SetIndicator(true);
    addJobs(3);
    TvlGridIndicatorRowItemViewInfo* item = row(0)->IndicatorCell;
    ASSERT_NE(item, nullptr);
    const int x = centre(item->Bounds).X;
    // Both coordinates are kept for the cases after the relayout, which count on row 0 ending at
    // the same place once sizing is allowed.
    const int bottom = item->Bounds.Bottom;
    // Without row sizing the whole item is the row's indicator.
    EXPECT_EQ(codeAt(TPoint{x, bottom - 2}), 209);

    f.view->OptionsCustomize()->SetDataRowSizing(true);
    f.grid->LayoutChanged();
    item = row(0)->IndicatorCell;
    // dy is the distance from row 0's bottom and row the index whose record is expected. The edge
    // holds from -4 to +3: -5 is still row 0's plain indicator, +4 is already row 1's.
    struct Case {
        int dy;
        int code;
        int row;
    } cases[] = {
        {-5, 209, 0}, {-4, 210, 0}, {-1, 210, 0},
        // Three pixels into the next row's item: still the upper row's edge.
        {3, 210, 0}, {4, 209, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        std::unique_ptr<TvlCustomGridHitTest> hit = hitAt(TPoint{x, bottom + c.dy});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->HitTestCode(), c.code);
        auto* record = dynamic_cast<TvlGridRecordHitTest*>(hit.get());
        ASSERT_NE(record, nullptr);
        // At +3 the point is inside row 1's item, yet the record must be row 0's, or a drag there
        // would resize the wrong row.
        EXPECT_EQ(record->GetRecord(), row(c.row)->GridRecord());
    }

    // A double click on the edge of a sized row gives back the automatic height.
    row(0)->ApplySizingHeight(40);
    // A fixed height has to be in place first; otherwise the 0 expected at the end would hold
    // without the double click doing anything.
    ASSERT_EQ(f.view->OptionsView()->DataRowHeight(), 40);
    // Read again because the row is now 40 pixels high. One pixel above the bottom is within the
    // sizing edge, as the case -1 shows.
    const int edge = row(0)->IndicatorCell->Bounds.Bottom - 1;
    // The double click is a left press with ssDouble in the shift state, sent straight to the
    // controller.
    f.view->Controller()->MouseDown(mbLeft, TShiftState{ssLeft, ssDouble}, x, edge);
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), 0);
}

TEST_F(TableJobList, TheNewItemAndFilterRowsHaveTheirIndicatorKinds)
{
    f.view->OptionsView()->SetIndicator(true);
    f.view->FilterRow()->SetVisible(true);
    f.view->NewItemRow()->SetVisible(true);
    addJobs(2);
    // The two special rows are reached through their own layouts, not through row(), and are read
    // only after the jobs are added.
    TvlGridIndicatorRowItemViewInfo* filterItem = rows()->FilterRowLayout()->IndicatorCell;
    TvlGridIndicatorRowItemViewInfo* newItem = rows()->NewItemRowLayout()->IndicatorCell;
    ASSERT_TRUE(filterItem != nullptr && newItem != nullptr);
    EXPECT_EQ(filterItem->IndicatorKind(), ikFilter);
    EXPECT_EQ(newItem->IndicatorKind(), ikInsert);
    EXPECT_EQ(filterItem->Bounds.Top, rows()->FilterRowLayout()->Bounds.Top);
    EXPECT_EQ(newItem->Bounds.Top, rows()->NewItemRowLayout()->Bounds.Top);
}

TEST_F(TableJobList, TheSortingMarkDrawsInsideItsAreaAndFollowsTheOrder)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    addJobs(1);
    // Each call renders again and cuts out the header strip. Pixel 0,0 of the copy is the header's
    // top left corner, so the loop adds the header's Left and Top before comparing with layout
    // bounds.
    auto headerRow = [&] {
        const TRect r = header()->Bounds;
        return render().copy(r.Left, r.Top, r.Width(), r.Height());
    };
    const QImage unsorted = headerRow();
    file->SetSortOrder(soAscending);
    f.grid->LayoutChanged();
    TvlGridColumnHeaderViewInfo* h = header()->Items(file->VisibleIndex());
    // Sorted but without a filter button or a glyph, the header has its sizing edge at index 0 and
    // the mark at index 1.
    ASSERT_EQ(h->AreaCount(), 2);
    // A copy taken from the ascending layout; the comparison of both orders uses this one
    // rectangle.
    const TRect mark = h->Areas(1)->Bounds;
    ASSERT_GT(mark.Width(), 0);
    const QImage ascending = headerRow();
    file->SetSortOrder(soDescending);
    f.grid->LayoutChanged();
    const QImage descending = headerRow();
    const int top = header()->Bounds.Top;
    // Three separate proofs: changed shows that sorting drew something, outside that no other
    // header was touched, and differs that the two orders do not share one picture.
    int changed = 0, outside = 0, differs = 0;
    for (int y = 0; y < unsorted.height(); ++y)
        for (int x = 0; x < unsorted.width(); ++x) {
            const bool inMark = PtInRect(mark, TPoint{x + header()->Bounds.Left, y + top});
            if (ascending.pixel(x, y) != unsorted.pixel(x, y)) {
                ++changed;
                // Only the mark and the caption it shortened may change.
                if (!inMark && !PtInRect(h->Bounds, TPoint{x + header()->Bounds.Left, y + top}))
                    ++outside;
            }
            if (inMark && ascending.pixel(x, y) != descending.pixel(x, y))
                ++differs;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(differs, 0);
}

// Grouped by File Size with group footers: a click on a group footer under a
// column without a summary finds that column.
TEST_F(TableJobList, AGroupFooterAwayFromItsCellsStillAnswersWithAColumnCell)
{
    for (const char* size : {"1 MB", "1 MB", "2 MB"})
        f.AddJob(QStringLiteral("clip.avi"), QStringLiteral("00:00:10"), QString::fromLatin1(size));
    // Expanded, the rows are "1 MB", its two jobs, "2 MB" and its job. Index 2 is thus the last
    // job of the first group, the row that carries the group's footer.
    TvlGridColumn* sizeColumn = f.columns[JobListFixture::colFileSize];
    sizeColumn->SetGroupIndex(0);
    sizeColumn->Options()->SetGroupFooters(true);
    TvlDataSummary* summary = f.view->DataController()->Summary();
    // The only footer summary stands under Time, which leaves the footer without a cell under
    // File.
    TvlDataSummaryItem* count =
        summary->DefaultGroupSummaryItems()->Add(f.columns[JobListFixture::colTime], spFooter, String(), skCount);
    f.view->OptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
    f.view->DataController()->Groups()->FullExpand();
    f.grid->LayoutChanged();
    auto* last = dynamic_cast<TvlCustomGridRowViewInfo*>(rows()->GetItem(2));
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->FootersLayout()->FooterCount(), 1);
    TvlGridRowFooterViewInfo* footer = last->FootersLayout()->Footers(0);
    ASSERT_EQ(footer->Count(), 1);
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    const TRect fileHeader = header()->Items(file->VisibleIndex())->Bounds;
    // Takes its x from the File header and its y from the Time cell, so the point is inside the
    // footer's band but on no cell.
    const TPoint away{(fileHeader.Left + fileHeader.Right) / 2, centre(footer->Items(0)->Bounds).Y};
    ASSERT_FALSE(PtInRect(footer->Items(0)->Bounds, away));
    std::unique_ptr<TvlCustomGridHitTest> hit = info()->GetHitTest(away);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitTestCode(), 208);
    auto* cell = dynamic_cast<TvlGridFooterCellHitTest*>(hit.get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->TargetColumn, file);
    // The column is found from the position alone. The null summary item is how a caller tells
    // such a spot from a real cell, as the code 208 is the same for both.
    EXPECT_EQ(cell->TargetSummaryItem, nullptr);
    EXPECT_EQ(cell->TargetContainerKind, 4);
    // On the cell itself: the cell's summary.
    hit = info()->GetHitTest(centre(footer->Items(0)->Bounds));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitTestCode(), 208);
    EXPECT_EQ(static_cast<TvlGridFooterCellHitTest*>(hit.get())->TargetSummaryItem, count);
}

}  // namespace
