/*
 * Tests the table view on the job list fixture: its columns, stored options, selection drawing,
 * and the rows that its view data builds. Most tests change an option or the data controller and
 * then read the result from the view or from ViewData, whose records mirror the controller's rows.
 * Expanding, collapsing or adding records rebuilds those records, so the tests fetch a row again
 * after such a step.
 */
#include "ui/grid/vlGridTableView.h"

#include <gtest/gtest.h>

#include "JobListFixture.h"

namespace {

using gridtest::JobListFixture;

// ---- the job list ---------------------------------------------------------------------------

TEST(vlGridTableViewJobList, ShowsEightColumnsInOrderWithTheirTextsAndIds)
{
    JobListFixture f;
    TvlGridTableView* view = f.view;
    // Ten columns exist but eight are shown, so an index among the visible columns is not the same
    // as a column index.
    ASSERT_EQ(view->ColumnCount(), 10);
    std::vector<String> visible;
    for (int i = 0; i < view->VisibleColumnCount(); ++i)
        visible.push_back(view->VisibleColumns(i)->Name());
    EXPECT_EQ(visible, (std::vector<String>{QStringLiteral("ColFile"), QStringLiteral("ColTotalTime"),
                                            QStringLiteral("ColFileSize"), QStringLiteral("ColTime"),
                                            QStringLiteral("ColSize"), QStringLiteral("ColFPS"),
                                            QStringLiteral("ColProgress"), QStringLiteral("colStatus")}));
    // IDs and indexes agree here because no column has been moved or removed since the fixture
    // made them.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(view->Columns(i)->ID(), i);
        EXPECT_EQ(view->Columns(i)->Index(), i);
    }

    const int job = f.AddJob(QStringLiteral("holiday.avi"), QStringLiteral("00:01:30"), QStringLiteral("12.5 MB"));
    TvlGridDataController* dc = view->GetDataController();
    EXPECT_EQ(dc->GetDisplayText(job, JobListFixture::colFile), QStringLiteral("holiday.avi"));
    EXPECT_EQ(dc->GetDisplayText(job, JobListFixture::colTotalTime), QStringLiteral("00:01:30"));
    EXPECT_EQ(dc->GetDisplayText(job, JobListFixture::colFileSize), QStringLiteral("12.5 MB"));
    // Records takes a row position while job is a record index. With a single ungrouped job both
    // lead to the same row.
    TvlCustomGridRecord* row = view->ViewData()->Records(0);
    EXPECT_EQ(row->GetDisplayText(JobListFixture::colFile), QStringLiteral("holiday.avi"));
    EXPECT_TRUE(dynamic_cast<TvlGridDataRow*>(row) != nullptr);
}

TEST(vlGridTableViewJobList, WidthsFollowTheMinimumAndTheStatusColumnIsFixed)
{
    JobListFixture f;
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    // 5 lies below the minimum width, so the setter raises it to 20 instead of refusing it.
    file->SetWidth(5);
    EXPECT_EQ(file->Width(), 20);
    TvlGridColumn* status = f.columns[JobListFixture::colStatus];
    EXPECT_EQ(status->MinWidth(), 50);
    EXPECT_EQ(status->Width(), 50);
    // The fixed width shows in two ways: the column reports that it cannot be resized, and that
    // its width is fixed.
    EXPECT_FALSE(status->CanHorzSize());
    EXPECT_TRUE(status->HasFixedWidth());
}

TEST(vlGridTableViewJobList, AnUnfocusedJobListDrawsNoRowSelected)
{
    JobListFixture f;
    for (int i = 0; i < 3; ++i)
        f.AddJob(QStringLiteral("clip%1.avi").arg(i), QStringLiteral("00:00:10"), QStringLiteral("1 MB"));
    TvlGridTableView* view = f.view;
    f.grid->SetFocusedView(view);
    view->DataController()->ChangeFocusedRowIndex(1);
    // Row 1 really is selected, so the checks below concern how it is drawn and not whether a
    // selection exists.
    ASSERT_TRUE(view->ViewData()->Records(1)->GetSelected());
    // The result depends on the grid not having the focus, so this is checked before the drawing
    // is.
    ASSERT_FALSE(f.grid->IsFocused());
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < view->VisibleColumnCount(); ++i)
            EXPECT_FALSE(view->DrawCellSelected(view->ViewData()->Records(row), view->VisibleColumns(i), nullptr, false))
                << "row " << row << " column " << i;
    // Without HideSelection the focused row shows, over the whole row.
    view->OptionsSelection()->SetHideSelection(false);
    for (int i = 0; i < view->VisibleColumnCount(); ++i)
        EXPECT_TRUE(view->DrawCellSelected(view->ViewData()->Records(1), view->VisibleColumns(i), nullptr, false));
    // The other rows stay undrawn, so the option reveals the selection without widening it.
    EXPECT_FALSE(view->DrawCellSelected(view->ViewData()->Records(0), view->VisibleColumns(0), nullptr, false));
}

// ---- the table view ------------------------------------------------------------------------------

TEST(vlGridTableView, KeepsOneDataControllerAndRegistersAsTable)
{
    JobListFixture f;
    // Asking again must return the same controller; a second one would split the records from the
    // rows that the view shows.
    TvlGridDataController* dc = f.view->GetDataController();
    EXPECT_EQ(f.view->GetDataController(), dc);
    EXPECT_EQ(f.view->DataController(), dc);
    TvlGridRegisteredViews* views = GridRegisteredViews();
    ASSERT_NE(views, nullptr);
    // The registry is searched by class info, and the index found there leads to the description.
    const int index = views->IndexOf(&TvlGridTableView::StaticClassInfo());
    ASSERT_GE(index, 0);
    EXPECT_EQ(views->GetDescription(index), QStringLiteral("Table"));
    EXPECT_EQ(f.view->GetLayoutCustomizationCaption(), QStringLiteral("Columns customization"));
    EXPECT_NE(f.view->FilterRow(), nullptr);
    EXPECT_NE(f.view->NewItemRow(), nullptr);
    EXPECT_NE(f.view->Preview(), nullptr);
    EXPECT_FALSE(f.view->FilterBox()->CustomizeDialog());
}

TEST(vlGridTableView, StoredGroupFootersReadBooleanTextsAndOrdinals)
{
    JobListFixture f;
    TvlGridTableView* view = f.view;
    TStringList names;
    EXPECT_TRUE(view->GetStoredProperties(&names));
    // The order of the names is checked along with the names, since the list is compared as one
    // text.
    EXPECT_EQ(names.CommaText(), QStringLiteral("Footer,GroupByBox,GroupFooters,NewItemRow,Version,FilterActive,Filter"));
    struct Case {
        Variant value;
        TvlGridGroupFootersMode expected;
    };
    // Stored values may be texts or numbers. "True" and "False" are read as a switch and give
    // gfVisibleWhenExpanded and gfInvisible, while a number is taken as the ordinal, so 2 gives
    // gfAlwaysVisible.
    const Case cases[] = {
        {Variant(QStringLiteral("True")), gfVisibleWhenExpanded},
        {Variant(QStringLiteral("False")), gfInvisible},
        {Variant(2), gfAlwaysVisible},
        {Variant(1), gfVisibleWhenExpanded},
    };
    for (const Case& c : cases) {
        view->SetStoredPropertyValue(QStringLiteral("GroupFooters"), c.value);
        EXPECT_EQ(view->OptionsView()->GroupFooters(), c.expected) << VarToStr(c.value).toStdString();
        // Reading back gives the ordinal whatever form was written: after the text "True" the
        // value is 1.
        Variant back;
        view->GetStoredPropertyValue(QStringLiteral("GroupFooters"), back);
        EXPECT_EQ(back.AsInteger(), int(c.expected));
    }
    view->SetStoredPropertyValue(QStringLiteral("NewItemRow"), Variant(true));
    EXPECT_TRUE(view->NewItemRow()->Visible());
}

TEST(vlGridTableView, CellMergingNeedsNoRowSeparatorAndNoPreview)
{
    JobListFixture f;
    EXPECT_TRUE(f.view->CanCellMerging());
    f.view->OptionsView()->SetRowSeparatorWidth(1);
    EXPECT_FALSE(f.view->CanCellMerging());
    // The separator goes back to 0 so that the second refusal can only come from the preview.
    f.view->OptionsView()->SetRowSeparatorWidth(0);
    f.view->Preview()->SetColumn(f.columns[JobListFixture::colFullPath]);
    f.view->Preview()->SetVisible(true);
    EXPECT_FALSE(f.view->CanCellMerging());
}

// ---- rows --------------------------------------------------------------------------------------------

TEST(vlGridViewData, TheNewItemRowStandsOutsideTheRowIndex)
{
    JobListFixture f;
    f.AddJob(QStringLiteral("a.avi"), QString(), QString());
    TvlGridViewData* data = f.view->ViewData();
    // The row is hidden at first, and there is no record for it.
    EXPECT_EQ(data->NewItemRecord(), nullptr);
    f.view->NewItemRow()->SetVisible(true);
    data->CheckNewItemRecord();
    TvlCustomGridRecord* newRow = data->NewItemRecord();
    ASSERT_NE(newRow, nullptr);
    EXPECT_TRUE(dynamic_cast<TvlGridNewItemRow*>(newRow) != nullptr);
    // The index -1 keeps the row apart from the data rows, so showing it does not shift their
    // positions or add to RecordCount.
    EXPECT_EQ(newRow->Index(), -1);
    EXPECT_EQ(newRow->Level(), 0);
    // The controller's record index for the new item leads to the same object as NewItemRecord, so
    // both ways in agree.
    EXPECT_EQ(data->GetRecordByRecordIndex(f.view->DataController()->GetNewItemRecordIndex()), newRow);
    // Kind 1 is the new item row, and GetRecordByKind is the way back from the kind to the row.
    EXPECT_EQ(data->GetRecordKind(newRow), 1);
    EXPECT_EQ(data->GetRecordByKind(1, 0), newRow);
    // A rebuild makes it again.
    f.AddJob(QStringLiteral("b.avi"), QString(), QString());
    EXPECT_NE(data->NewItemRecord(), nullptr);
    // Two jobs give two records; the new item row is not counted.
    EXPECT_EQ(data->RecordCount(), 2);
}

TEST(vlGridRows, GroupRowsExpandAndCollapseByArrowKeysUnlessAlwaysExpanded)
{
    JobListFixture f;
    for (const char* size : {"1 MB", "1 MB", "2 MB"})
        f.AddJob(QStringLiteral("x.avi"), QString(), QString::fromLatin1(size));
    TvlGridDataController* dc = f.view->DataController();
    // The sizes are 1 MB twice and 2 MB once, so grouping by them makes two groups.
    dc->Groups()->ChangeGroupIndex(JobListFixture::colFileSize, 0);
    TvlGridViewData* data = f.view->ViewData();
    ASSERT_EQ(data->RecordCount(), 2);  // two collapsed groups
    auto* group = dynamic_cast<TvlGridGroupRow*>(data->Records(0));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->IsData());
    EXPECT_TRUE(group->GetHasChildren());

    // The key is passed by reference, and a handled key comes back as 0.
    uint16_t key = 39;  // right arrow
    group->KeyDown(key, TShiftState{});
    EXPECT_EQ(key, 0);
    // The opened 1 MB group adds its two data rows: 2 + 2 = 4.
    ASSERT_EQ(data->RecordCount(), 4);
    // Expanding changed the rows, so the group row is taken from the view data again before it is
    // used.
    group = dynamic_cast<TvlGridGroupRow*>(data->Records(0));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetExpanded());
    EXPECT_TRUE(dynamic_cast<TvlGridDataRow*>(data->Records(1)) != nullptr);

    key = 37;  // left arrow
    group->KeyDown(key, TShiftState{});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(data->RecordCount(), 2);

    TvlDataControllerOptions options = dc->Options();
    // The option is added to a copy of the current set, which is then written back as a whole.
    options.Include(dcoGroupsAlwaysExpanded);
    dc->SetOptions(options);
    group = dynamic_cast<TvlGridGroupRow*>(data->Records(0));
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->GetExpandable());
    key = 37;
    group->KeyDown(key, TShiftState{});
    // The row does not consume the arrow when it cannot collapse, so the key is still there for
    // other handling.
    EXPECT_EQ(key, 37);
}

}  // namespace
