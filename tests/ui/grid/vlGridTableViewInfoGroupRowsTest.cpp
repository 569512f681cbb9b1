/*
 * Checks how group rows and group footers are laid out, painted and hit in a job list grouped by
 * File Size. The fixture builds two groups and one counting summary; a test then changes options,
 * styles or the summary, lays the grid out again and reads the resulting cells. View infos reflect
 * the layout they came from, so the tests fetch a row again after a relayout before checking it.
 * The groups start collapsed, which makes the first two rows group rows until a test expands them.
 */
#include "ui/grid/vlGridTableViewInfoGroupRows.h"

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "platform/graphics/Color.h"
#include "ui/grid/vlGridTableViewHitTests.h"
#include "ui/grid/vlGridTableViewInfoFooters.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

using gridtest::JobListFixture;
using gridtest::TableJobList;

// The job list grouped by File Size: "1 MB" with two jobs, "2 MB" with one;
// the group rows count their jobs.
struct GroupedJobs : TableJobList {
    // The summary is bound to File but placed in the group row, so under the default layout it
    // follows the caption. The final layout makes the grouping and the summary visible to the
    // tests.
    GroupedJobs()
    {
        for (const char* size : {"1 MB", "1 MB", "2 MB"})
            f.AddJob(QStringLiteral("clip.avi"), QStringLiteral("00:00:10"), QString::fromLatin1(size));
        f.columns[JobListFixture::colFileSize]->SetGroupIndex(0);
        count = summary()->DefaultGroupSummaryItems()->Add(f.columns[JobListFixture::colFile], spGroup, String(), skCount);
        f.grid->LayoutChanged();
    }
    TvlDataSummary* summary() const { return f.view->DataController()->Summary(); }
    // Gives null when the row at that index is not a group row, as happens at index 1 once the
    // first group is expanded.
    TvlGridGroupRowViewInfo* groupRow(int AIndex) const
    {
        return dynamic_cast<TvlGridGroupRowViewInfo*>(rows()->GetItem(AIndex));
    }
    void relayout() { f.grid->LayoutChanged(); }
    // Kept so that tests can move, link, sort or break the fixture's own summary; a summary that a
    // test adds comes after it.
    TvlDataSummaryItem* count = nullptr;
};

// Walks the pieces from left to right: caption, " (", "COUNT=2", ")". The record offers the same
// content as one string, and both forms have to agree.
TEST_F(GroupedJobs, TheCaptionIsFollowedByItsSummaryBetweenTheBeginAndEndTexts)
{
    TvlGridGroupRowViewInfo* row = groupRow(0);
    ASSERT_NE(row, nullptr);
    auto* group = static_cast<TvlGridGroupRow*>(row->GridRecord());
    EXPECT_EQ(group->GetGroupCaptionText(), QStringLiteral("File Size : 1 MB"));
    EXPECT_EQ(group->GetGroupCaptionTextWithSummary(), QStringLiteral("File Size : 1 MB (COUNT=2)"));
    EXPECT_EQ(row->GroupCell()->Text, QStringLiteral("File Size : 1 MB"));
    ASSERT_EQ(row->SummaryCellCount(), 1);
    TvlGridGroupSummaryCellViewInfo* cell = row->SummaryCells(0);
    EXPECT_EQ(cell->Text, QStringLiteral("COUNT=2"));
    EXPECT_TRUE(cell->IsLast());
    ASSERT_NE(row->SummaryBeginSpacer(), nullptr);
    EXPECT_EQ(row->SummaryBeginSpacer()->Text, QStringLiteral(" ("));
    EXPECT_EQ(row->SummaryEndSpacer()->Text, QStringLiteral(")"));
    // Caption, begin text, summary, end text: each piece starts where the
    // one before it ends.
    TRect text;
    row->GroupCell()->GetTextAreaBounds(text);
    // The begin text is placed by the measured width of the caption, counted from the left of its
    // text area, not by the right edge of the caption's cell.
    EXPECT_EQ(row->SummaryBeginSpacer()->Bounds.Left, text.Left + row->GroupCell()->TextWidth());
    EXPECT_EQ(cell->Bounds.Left, row->SummaryBeginSpacer()->Bounds.Right);
    EXPECT_EQ(row->SummaryEndSpacer()->Bounds.Left, cell->Bounds.Right);
    EXPECT_EQ(row->Bounds.Height(), rows()->GroupRowHeightValue);
    // A press on the summary finds it, with the group row as its record.
    const TPoint onSummary{(cell->Bounds.Left + cell->Bounds.Right) / 2, (cell->Bounds.Top + cell->Bounds.Bottom) / 2};
    // Asked of the row itself, so header and indicator areas play no part in the answer.
    std::unique_ptr<TvlCustomGridHitTest> hit = row->GetHitTest(onSummary);
    auto* summaryHit = dynamic_cast<TvlGridGroupSummaryHitTest*>(hit.get());
    ASSERT_NE(summaryHit, nullptr);
    EXPECT_EQ(summaryHit->HitTestCode(), 215);
    EXPECT_EQ(summaryHit->TargetSummaryItem, count);
    EXPECT_EQ(summaryHit->GetRecord(), group);
    // Two pixels into the caption at the same height: something must answer, but not as a summary,
    // or a press on the caption would act on the count.
    hit = row->GetHitTest(TPoint{text.Left + 2, onSummary.Y});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(dynamic_cast<TvlGridGroupSummaryHitTest*>(hit.get()), nullptr);
    // Two summaries: the first gets the separator, the last none.
    summary()->DefaultGroupSummaryItems()->Add(f.columns[JobListFixture::colFile], spGroup, String(), skCount);
    relayout();
    row = groupRow(0);
    ASSERT_EQ(row->SummaryCellCount(), 2);
    EXPECT_EQ(row->SummaryCells(0)->SeparatorCell()->Text, QStringLiteral(", "));
    // The last summary still has a separator cell, only with an empty text, so SeparatorCell() can
    // be read for each summary without a null check.
    EXPECT_EQ(row->SummaryCells(1)->SeparatorCell()->Text, String());
    EXPECT_EQ(row->SummaryCells(0)->SeparatorCell()->Bounds.Right, row->SummaryCells(1)->Bounds.Left);
}

TEST_F(GroupedJobs, FooterSummariesGetNoCellAndNoSpacersWhenAllStandUnderColumns)
{
    // A footer summary leaves the group row altogether, even though no group footer is switched on
    // to show it.
    count->SetPosition(spFooter);
    relayout();
    TvlGridGroupRowViewInfo* row = groupRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->SummaryCellCount(), 0);
    count->SetPosition(spGroup);
    f.view->OptionsView()->SetGroupSummaryLayout(gslAlignWithColumns);
    relayout();
    row = groupRow(0);
    ASSERT_EQ(row->SummaryCellCount(), 1);
    // With the only summary under its column nothing follows the caption, so the brackets would
    // enclose nothing. The cells are null then, and a caller has to check before using them.
    EXPECT_EQ(row->SummaryBeginSpacer(), nullptr);
    EXPECT_EQ(row->SummaryEndSpacer(), nullptr);
}

TEST_F(GroupedJobs, AlignedSummariesStandUnderTheirColumnAndUnboundOnesFollowTheCaption)
{
    // Without a linked column the summary has no header to stand under; it is the one expected to
    // stay behind the caption.
    TvlDataSummaryItem* unbound = summary()->DefaultGroupSummaryItems()->Add(nullptr, spGroup, String(), skCount);
    TvlGridColumn* time = f.columns[JobListFixture::colTime];
    count->SetItemLink(time);
    f.view->OptionsView()->SetGroupSummaryLayout(gslAlignWithColumns);
    relayout();
    TvlGridGroupRowViewInfo* row = groupRow(0);
    ASSERT_EQ(row->SummaryCellCount(), 2);
    // The unbound cells are also counted among the row's summary cells: two in all, one of them
    // unbound.
    ASSERT_EQ(row->UnboundSummaryCells().size(), 1u);
    EXPECT_EQ(row->UnboundSummaryCells()[0]->SummaryItem(), unbound);
    TvlGridColumnHeaderViewInfo* header = this->header()->Items(time->VisibleIndex());
    TvlGridGroupSummaryCellViewInfo* aligned = row->SummaryCells(0);
    // Aligned cells keep 2 pixels clear of the header on both sides. The left is exact, while the
    // right is only a limit, as a single cell need not fill the column.
    EXPECT_EQ(aligned->Bounds.Left, header->RealLeft() + 2);
    EXPECT_LE(aligned->Bounds.Right, header->Bounds.Right - 2);
    // One unbound summary is enough to bring the begin text back, and the summary starts where
    // that text ends.
    EXPECT_EQ(row->UnboundSummaryCells()[0]->Bounds.Left, row->SummaryBeginSpacer()->Bounds.Right);

    // Distributed: the summaries under one column share its width and take
    // its group summary alignment.
    summary()->DefaultGroupSummaryItems()->Add(time, spGroup, String(), skCount);
    time->SetGroupSummaryAlignment(taRightJustify);
    f.view->OptionsView()->SetGroupSummaryLayout(gslAlignWithColumnsAndDistribute);
    relayout();
    row = groupRow(0);
    // Collects the fixture's summary, now linked to Time, and the one just added; the unbound
    // summary is not among them.
    std::vector<TvlGridGroupSummaryCellViewInfo*> under = row->CollectSummaryCells(time);
    ASSERT_EQ(under.size(), 2u);
    header = this->header()->Items(time->VisibleIndex());
    EXPECT_EQ(under[0]->Bounds.Left, header->RealLeft() + 2);
    // Distributed cells leave no gap: the first starts at the left inset, the second where the
    // first ends, and the last reaches the right inset exactly.
    EXPECT_EQ(under[1]->Bounds.Left, under[0]->Bounds.Right);
    EXPECT_EQ(under[1]->Bounds.Right, header->Bounds.Right - 2);
    EXPECT_EQ(under[0]->GetAlignmentHorz(), taRightJustify);
}

TEST_F(GroupedJobs, Office11RowsHaveNoSeparatorABottomLineAndBottomText)
{
    f.view->OptionsView()->SetRowSeparatorWidth(2);
    relayout();
    // The plain style is checked first, so the 0 below comes from the Office 11 style and not from
    // a separator width that was never applied.
    EXPECT_EQ(groupRow(0)->SeparatorSize(), 2);
    f.view->OptionsView()->SetGroupRowStyle(grsOffice11);
    relayout();
    TvlGridGroupRowViewInfo* row = groupRow(0);
    EXPECT_EQ(row->SeparatorSize(), 0);
    EXPECT_TRUE(row->GroupCell()->GetBorders().Contains(bBottom));
    // The row separator's 2 pixels return as the width of the caption cell's bottom border.
    EXPECT_EQ(row->GroupCell()->GetBorderWidth(bBottom), 2);
    EXPECT_EQ(row->GroupCell()->GetAlignmentVert(), vaBottom);
    // The expand button sits on the text line at the bottom.
    const int bottom = row->GroupCell()->ContentBounds().Bottom;
    const int top = bottom - row->GroupCell()->TextHeightWithOffset();
    // Centres the button on the text line, not on the whole row. With a bottom of 20, a line of 16
    // and a button of 9, top is 4 and the button starts at (4 + 20 - 9) / 2 = 7.
    EXPECT_EQ(row->ExpandButtonBounds.Top, (top + bottom - row->ExpandButtonBounds.Height()) / 2);
}

TEST_F(GroupedJobs, AFailingSummaryKeepsItsTextAndIsReportedOnceAfterThePaint)
{
    // Off while the handler is attached, so the cell still holds the good text that a failing call
    // has to fall back on.
    bool fail = false;
    count->OnGetText = TvlDataSummaryItemGetTextEvent::FromFunction([&](TvlDataSummaryItem*, const Variant&, bool, String&) {
        if (fail)
            throw Exception(QStringLiteral("bad format"));
    });
    int errors = 0;
    // Counts what reaches the application's handler. The message check makes sure that it is the
    // summary's own exception.
    App->OnException = TExceptionEvent::FromFunction([&](TObject*, const Exception& E) {
        ++errors;
        EXPECT_EQ(E.Message(), QStringLiteral("bad format"));
    });
    TvlGridGroupSummaryCellViewInfo* cell = groupRow(0)->SummaryCells(0);
    ASSERT_EQ(cell->Text, QStringLiteral("COUNT=2"));
    fail = true;
    String text;
    // The handler throws inside this call, yet nothing escapes it and the text comes back
    // unchanged.
    cell->GetText(text);
    EXPECT_EQ(text, QStringLiteral("COUNT=2"));
    // Repeats the failure through layout and painting; the two paints are there to show that
    // reports do not pile up.
    relayout();
    render();
    render();
    EXPECT_EQ(errors, 0);  // not inside layout or paint
    // The report waits for the message loop. Raised earlier, it could run a handler in the middle
    // of a layout or a paint.
    QApplication::processEvents();
    EXPECT_EQ(errors, 1);  // once for the summary, however often it failed
}

TEST_F(GroupedJobs, TheGroupRowPaintsItsCaptionOnTheGroupColour)
{
    QImage image = render();
    TvlGridGroupRowViewInfo* row = groupRow(0);
    const TRect cell = row->GroupCell()->Bounds;
    // Taken from the painter in use rather than written as a constant, so the test follows the
    // look's own group colour.
    const QRgb groupColour = rgb(ColorToRGB(f.view->GetLookAndFeelPainter()->DefaultGroupColor()));
    TRect text;
    row->GroupCell()->GetTextBounds(text);
    // Any pixel that differs from the background counts, including the soft edges of letters. The
    // limit of 20 keeps a few stray pixels from passing for a caption.
    int inkPixels = 0;
    for (int y = text.Top; y < text.Bottom; ++y)
        for (int x = text.Left; x < text.Right; ++x)
            if (image.pixel(x, y) != groupColour)
                ++inkPixels;
    EXPECT_GT(inkPixels, 20);  // the caption is there
    // Close to the top right corner, away from the caption, where only the row's background should
    // be.
    EXPECT_EQ(image.pixel(cell.Right - 3, cell.Top + 2), groupColour);
    // The expand button is drawn inside the indent of the caption.
    const TRect button = row->ExpandButtonBounds;
    ASSERT_FALSE(button.IsEmpty());
    // Samples the button's left edge at half height, where its outline has to differ from the
    // background.
    EXPECT_NE(image.pixel(button.Left, (button.Top + button.Bottom) / 2), groupColour);
}

// The summary on File is the sorted one and the summary on Time has a column style, so each cell
// shows which source its colour came from.
TEST_F(GroupedJobs, TheSortedSummaryTakesItsOwnStyleAndOtherSummariesTheirColumns)
{
    TvlDataSummaryItem* other = summary()->DefaultGroupSummaryItems()->Add(f.columns[JobListFixture::colTime], spGroup,
                                                                           String(), skCount);
    auto* columnStyle = static_cast<TvlStyle*>(f.repository->CreateStyle());
    columnStyle->SetColor(TColor(0x00FF00));
    f.columns[JobListFixture::colTime]->Styles()->SetGroupSummary(columnStyle);
    // Marked as sorted before the view has a style for it: the first layout must cope with the
    // empty style and keep the usual colour.
    count->SetSorted(true);
    relayout();
    TvlGridGroupRowViewInfo* row = groupRow(0);
    ASSERT_EQ(row->SummaryCellCount(), 2);
    // Copied before the next layout, so the later comparison does not depend on the old cell.
    const TvlViewParams plain = row->SummaryCells(0)->Params;  // the empty slot: no loop, the usual look
    EXPECT_EQ(row->SummaryCells(1)->SummaryItem(), other);
    EXPECT_EQ(row->SummaryCells(1)->Params.Color, TColor(0x00FF00));

    auto* sortedStyle = static_cast<TvlStyle*>(f.repository->CreateStyle());
    sortedStyle->SetColor(TColor(0x0000FF));
    f.view->Styles()->SetGroupSortedSummary(sortedStyle);
    relayout();
    row = groupRow(0);
    EXPECT_EQ(row->SummaryCells(0)->Params.Color, TColor(0x0000FF));
    EXPECT_NE(plain.Color, TColor(0x0000FF));
    // The sorted style must not spread to the other summary, which keeps its column's colour.
    EXPECT_EQ(row->SummaryCells(1)->Params.Color, TColor(0x00FF00));
}

// A selected group row draws its summaries in the selection's colours but
// in their own font: a summary's column style, or the view's group summary
// style for the row's summaries as a whole.
TEST_F(GroupedJobs, ASelectedSummaryKeepsItsOwnFont)
{
    f.view->Styles()->SetSelection(nullptr);  // the selection's own defaults: colours only
    // Lets the row be drawn as selected without the grid holding the focus.
    f.view->OptionsSelection()->SetHideSelection(false);
    // Only the size varies between the styles, so a font size is enough to tell which style a cell
    // took its font from.
    auto styleWithSize = [&](int ASize) {
        auto* style = static_cast<TvlStyle*>(f.repository->CreateStyle());
        TFont font;
        font.SetName(QStringLiteral("DejaVu Sans"));
        font.SetSize(ASize);
        style->SetFont(&font);
        return style;
    };
    f.columns[JobListFixture::colFile]->Styles()->SetGroupSummary(styleWithSize(13));
    f.view->Styles()->SetGroupSummary(styleWithSize(15));
    // Focusing row 0 is what selects the first group row; the assertion on DrawRecordSelected
    // confirms it before any colours are compared.
    f.view->DataController()->SetFocusedRowIndex(0);
    relayout();
    TvlGridGroupRowViewInfo* row = groupRow(0);
    auto* group = static_cast<TvlGridGroupRow*>(row->GridRecord());
    ASSERT_TRUE(f.view->DrawRecordSelected(group));
    ASSERT_EQ(row->SummaryCellCount(), 1);
    const TvlViewParams cell = row->SummaryCells(0)->Params;
    ASSERT_NE(cell.Font, nullptr);
    // Size 13 is the column's style. The view's group summary style, with 15, gives way to it for
    // a summary bound to a column.
    EXPECT_EQ(cell.Font->Size(), 13);
    TvlViewParams selection;
    f.view->Styles()->GetSelectionParams(group, nullptr, selection);
    // Font and colour come from different sources: the column's style supplies the font, the
    // selection the background.
    EXPECT_EQ(cell.Color, selection.Color);
    TvlViewParams all;
    // A null summary cell asks for the row's summaries as a whole. No column applies there, so the
    // view's size 15 is expected.
    f.view->Styles()->GetGroupSummaryCellContentParams(group, nullptr, all);
    ASSERT_NE(all.Font, nullptr);
    EXPECT_EQ(all.Font->Size(), 15);
    EXPECT_EQ(all.Color, selection.Color);
}

// A fixed group row height is never below what a group row needs; 0 and
// less mean automatic.
TEST_F(GroupedJobs, AGroupRowHeightBelowTheLeastARowNeedsIsRaised)
{
    // Both the limit for fixed heights and the height that automatic rows must get.
    const int least = rows()->DefaultGroupRowHeight(false);
    // Makes sure that a height of 1 is really below the limit; otherwise the first case would
    // prove nothing.
    ASSERT_GT(least, 5);
    struct Case {
        int Set, Stored;
    };
    // With a least height of 20, setting 1 stores 20, 27 stays 27, and 0 and -4 both store 0. The
    // last two rows are still 20 pixels high, as 0 stands for automatic.
    for (const Case c : {Case{1, least}, Case{least + 7, least + 7}, Case{0, 0}, Case{-4, 0}}) {
        SCOPED_TRACE(c.Set);
        f.view->OptionsView()->SetGroupRowHeight(c.Set);
        // Read before the relayout: the option itself corrects the value when it is set, so
        // readers never see the height that was too small.
        EXPECT_EQ(f.view->OptionsView()->GroupRowHeight(), c.Stored);
        relayout();
        EXPECT_EQ(groupRow(0)->Bounds.Height(), c.Stored != 0 ? c.Stored : least);
    }
}

// Two group footer summaries under one column stack in the group footer by
// the group footers' own option; the view footer's option does not count.
TEST_F(GroupedJobs, GroupFootersStackAColumnsSummariesByTheirOwnOption)
{
    // Both go under Time, so a single-summary footer has to choose one and a stacking footer needs
    // two lines.
    for (int i = 0; i < 2; ++i)
        summary()->DefaultGroupSummaryItems()->Add(f.columns[JobListFixture::colTime], spFooter, String(), skCount);
    f.columns[JobListFixture::colFileSize]->Options()->SetGroupFooters(true);
    f.view->OptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
    f.view->DataController()->Groups()->FullExpand();
    struct Case {
        bool GroupFooterMulti, FooterMulti;
        int Cells;
    };
    // The expected count follows the first flag alone. The mixed cases matter: false with true
    // gives 1, true with false gives 2, so reading the view footer's option would fail.
    for (const Case c : {Case{false, false, 1}, Case{true, false, 2}, Case{false, true, 1}, Case{true, true, 2}}) {
        SCOPED_TRACE(testing::Message() << c.GroupFooterMulti << c.FooterMulti);
        f.view->OptionsView()->SetGroupFooterMultiSummaries(c.GroupFooterMulti);
        f.view->OptionsView()->SetFooterMultiSummaries(c.FooterMulti);
        relayout();
        auto* last = dynamic_cast<TvlCustomGridRowViewInfo*>(rows()->GetItem(2));
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->FootersLayout()->FooterCount(), 1);
        TvlGridRowFooterViewInfo* footer = last->FootersLayout()->Footers(0);
        // As both summaries share one column, the number of cells and the number of lines are
        // equal here; summaries under different columns could share a line.
        EXPECT_EQ(footer->Count(), c.Cells);
        EXPECT_EQ(footer->RowCount(), c.Cells);
        if (c.Cells == 2) {
            EXPECT_GE(footer->Items(1)->Bounds.Top, footer->Items(0)->Bounds.Bottom);
        }
    }
}

// Checks the footer's owner, text and place while the group is expanded, then its move to the
// group row when collapsed.
TEST_F(GroupedJobs, TheLastRowOfAGroupCarriesItsGroupFooterWithTheGroupsSummary)
{
    TvlDataSummaryItem* footerCount =
        summary()->DefaultGroupSummaryItems()->Add(f.columns[JobListFixture::colTime], spFooter, String(), skCount);
    f.columns[JobListFixture::colFileSize]->Options()->SetGroupFooters(true);
    f.view->OptionsView()->SetGroupFooters(gfVisibleWhenExpanded);
    f.view->DataController()->Groups()->FullExpand();
    relayout();
    // "1 MB", its two jobs, "2 MB", its job.
    auto* first = dynamic_cast<TvlCustomGridRowViewInfo*>(rows()->GetItem(1));
    auto* last = dynamic_cast<TvlCustomGridRowViewInfo*>(rows()->GetItem(2));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->FootersLayout()->FooterCount(), 0);
    ASSERT_EQ(last->FootersLayout()->FooterCount(), 1);
    TvlGridRowFooterViewInfo* footer = last->FootersLayout()->Footers(0);
    // Level 0 is the outermost grouping, here the only one.
    EXPECT_EQ(footer->DataLevel(), 0);
    ASSERT_EQ(footer->Count(), 1);
    auto* cell = static_cast<TvlGridFooterCellViewInfo*>(footer->Items(0));
    EXPECT_EQ(cell->SummaryItem(), footerCount);
    // The expected text is asked for by row, level and summary index, so the cell has to use the
    // group of its own row and not just any group's count.
    EXPECT_EQ(cell->Text, summary()->GetGroupFooterSummaryDisplayText(last->GridRecord()->Index(), 0, footerCount->Index()));
    EXPECT_FALSE(cell->Text.isEmpty());
    // Below the data area, inside the group's indent, counted in the row's height.
    EXPECT_EQ(last->GetHeight(), first->GetHeight() + footer->Bounds.Height());
    EXPECT_EQ(footer->Bounds.Top, last->Bounds.Top + last->DataAreaHeight());
    EXPECT_EQ(footer->Bounds.Left, last->Bounds.Left + info()->IndentSize());
    // The group's own indent runs on beside its footer.
    TRect indent;
    // The indent belongs to the group and not to the job, so it goes past the data area down to
    // the footer's end.
    last->IndentRect(0, indent);
    EXPECT_EQ(indent.Bottom, last->Bounds.Bottom);
    const TPoint onCell{(cell->Bounds.Left + cell->Bounds.Right) / 2, (cell->Bounds.Top + cell->Bounds.Bottom) / 2};
    std::unique_ptr<TvlCustomGridHitTest> hit = last->GetHitTest(onCell);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->HitTestCode(), 208);
    render();  // paints without trouble

    // Always visible: a collapsed group shows its footer right under its row.
    f.view->OptionsView()->SetGroupFooters(gfAlwaysVisible);
    // Collapsed, the group has no job row left to carry the footer, so the group row takes it over
    // at index 0.
    f.view->DataController()->Groups()->FullCollapse();
    relayout();
    TvlGridGroupRowViewInfo* group = groupRow(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->FootersLayout()->FooterCount(), 1);
    EXPECT_EQ(group->FootersLayout()->Footers(0)->DataLevel(), 0);
    // The grouped column can veto its footer: with the option off, even the always visible setting
    // shows none.
    f.columns[JobListFixture::colFileSize]->Options()->SetGroupFooters(false);
    relayout();
    EXPECT_EQ(groupRow(0)->FootersLayout()->FooterCount(), 0);
}

TEST_F(GroupedJobs, NumpadStarExpandsNestedGroups)
{
    // Adds a second level below File Size. Both outer groups are still collapsed, so only two
    // records exist.
    f.columns[JobListFixture::colTotalTime]->SetGroupIndex(1);
    TvlGridViewData* data = f.view->ViewData();
    ASSERT_EQ(data->RecordCount(), 2);
    // Passed by reference: KeyDown sets it to 0 once it has dealt with the key, which keeps others
    // from handling it again.
    uint16_t key = 106;
    data->Records(0)->KeyDown(key, TShiftState{});
    EXPECT_EQ(key, 0);
    // "1 MB", its "00:00:10" group and both jobs, then "2 MB".
    EXPECT_EQ(data->RecordCount(), 5);
    // Record 1 is the inner group, so its state shows that the expansion went below the record
    // that received the key.
    EXPECT_TRUE(data->Records(1)->GetExpanded());
}

}  // namespace
