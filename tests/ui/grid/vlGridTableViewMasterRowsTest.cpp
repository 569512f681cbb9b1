// Master rows: the detail view a master record's relation makes through its
// level, which detail is active, expanding and collapsing, the records a
// move into the details reaches, and the layout of an expanded row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "DerivedViewGrid.h"
#include "FramedLook.h"
#include "JobListFixture.h"
#include "tests/harness/XPointer.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/controls/vlPCPainters.h"
#include "ui/foundation/vxCore.h"
#include "ui/grid/vlGridCustomTableViewDrag.h"
#include "ui/grid/vlGridLevelTabs.h"
#include "ui/grid/vlGridTableViewInfoDetailsTabs.h"
#include "ui/grid/vlGridTableViewInfoMasterRows.h"

using namespace gridtest;

namespace {

constexpr uint16_t vkLeft = 37;
constexpr uint16_t vkRight = 39;

// A shown grid whose top level's table view has five master records and
// two detail levels, each with a table view of one column as its pattern.
struct MasterDetailTable : TControlUnitFixture {
    MasterDetailTable()
    {
        grid = TvlCustomGrid::Create<TvlGrid>(&form);
        top = TvlGridLevel::Create<TvlGridLevel>(&form);
        grid->RootLevel()->AddChild(top);
        master = TvlCustomGridView::Create<TvlGridTableView>(&form, grid);
        top->SetGridView(master);
        setUp(master);
        for (int k = 0; k < 2; ++k) {
            details[k] = TvlGridLevel::Create<TvlGridLevel>(&form);
            top->AddChild(details[k]);
            patterns[k] = TvlCustomGridView::Create<TvlGridTableView>(&form, grid);
            setUp(patterns[k]);
            details[k]->SetGridView(patterns[k]);
        }
        for (int i = 0; i < 5; ++i)
            append(master, QStringLiteral("master %1").arg(i));
        grid->SetParent(Form.get());
        Form->SetBounds(0, 0, 700, 600);
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        grid->SetBounds(0, 0, 500, 500);
        grid->LayoutChanged();
    }
    ~MasterDetailTable() override { Form.reset(); }

    static void setUp(TvlGridTableView* AView)
    {
        TvlGridColumn* column = AView->CreateColumn();
        column->SetCaption(QStringLiteral("Name"));
        column->SetWidth(150);
        AView->OptionsView()->SetDataRowHeight(20);
        AView->OptionsView()->SetHeaderHeight(20);
        AView->OptionsView()->SetGroupByBox(false);
    }
    static int append(TvlGridTableView* AView, const String& AText)
    {
        TvlGridDataController* data = AView->DataController();
        const int record = data->AppendRecord();
        data->SetValue(record, 0, Variant(AText));
        return record;
    }
    TvlGridMasterDataRow* row(int AIndex) const
    {
        return dynamic_cast<TvlGridMasterDataRow*>(master->ViewData()->GetRecordByIndex(AIndex));
    }
    TvlGridTableView* detail(int ARecord, int ARelation) const
    {
        return dynamic_cast<TvlGridTableView*>(row(ARecord)->DetailGridViews(ARelation));
    }
    // Gives the master record's detail of ARelation ACount records.
    TvlGridTableView* fill(int ARecord, int ARelation, int ACount)
    {
        TvlGridTableView* view = detail(ARecord, ARelation);
        for (int i = 0; i < ACount; ++i)
            append(view, QStringLiteral("detail %1").arg(i));
        return view;
    }
    TvlGridTableViewInfo* info() const { return static_cast<TvlGridTableViewInfo*>(master->ViewInfo()); }
    TvlGridMasterDataRowViewInfo* layout(int AIndex) const
    {
        return dynamic_cast<TvlGridMasterDataRowViewInfo*>(info()->RowsLayout()->GetItem(AIndex));
    }
    // Measures every row again and lays the view out.
    void relayout() { grid->SizeChanged(); }
    // The master's window painted into a picture that starts in a colour
    // the grid never paints.
    static constexpr QRgb unpainted = qRgb(0x12, 0x34, 0x56);
    QImage paint() const
    {
        TvlGridSite* window = info()->Site();
        QImage image(window->Width(), window->Height(), QImage::Format_RGB32);
        image.fill(unpainted);
        window->PaintTo(image);
        return image;
    }

    GridTableUnits units;
    TComponent form{nullptr};
    TvlGrid* grid = nullptr;
    TvlGridLevel* top = nullptr;
    TvlGridTableView* master = nullptr;
    TvlGridLevel* details[2] = {};
    TvlGridTableView* patterns[2] = {};
};

TEST_F(MasterDetailTable, AMasterRecordsRelationMakesItsDetailThroughTheLevel)
{
    ASSERT_NE(row(1), nullptr);
    EXPECT_EQ(row(1)->RelationCount(), 2);
    EXPECT_FALSE(master->DataController()->HasDetailLinkObject(1, 0));
    TvlGridTableView* view = detail(1, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->PatternGridView(), patterns[0]);
    EXPECT_EQ(view->Level(), details[0]);
    EXPECT_EQ(view->MasterGridView(), master);
    EXPECT_EQ(view->MasterRecordIndex(), 1);
    EXPECT_TRUE(view->IsTransient());
    // The link owns it, not the form: the record's details free it.
    EXPECT_EQ(view->Owner(), nullptr);
    EXPECT_EQ(master->DataController()->GetDetailDataController(view), view->DataController());
    EXPECT_EQ(detail(1, 0), view);  // made once
    EXPECT_EQ(detail(2, 1)->PatternGridView(), patterns[1]);
    EXPECT_EQ(patterns[0]->CloneCount(), 1);
    master->DataController()->ClearDetailLinkObject(1, 0);
    EXPECT_EQ(patterns[0]->CloneCount(), 0);
    // A hidden level makes no detail.
    details[0]->SetVisible(false);
    EXPECT_EQ(row(3)->DetailGridViews(0), nullptr);
}

TEST_F(MasterDetailTable, ActiveDetailIndexRules)
{
    struct Case {
        const char* name;
        int firstCount, secondCount;
        bool tabsForEmptyDetails;
        bool firstVisible;
        int expected;
    } cases[] = {
        {"an empty active detail gives way to the first relation with records", 0, 2, false, true, 1},
        {"tabs for empty details keep it", 0, 2, true, true, 0},
        {"a detail with records stays", 1, 2, false, true, 0},
        {"no relation with records: none", 0, 0, false, true, -1},
        {"a hidden detail level: the first visible one", 3, 0, true, false, 1},
    };
    int record = 0;
    for (const Case& c : cases) {
        top->Options()->SetTabsForEmptyDetails(true);
        details[0]->SetVisible(true);
        fill(record, 0, c.firstCount);
        fill(record, 1, c.secondCount);
        ASSERT_EQ(row(record)->ActiveDetailIndex(), 0) << c.name;
        top->Options()->SetTabsForEmptyDetails(c.tabsForEmptyDetails);
        details[0]->SetVisible(c.firstVisible);
        EXPECT_EQ(row(record)->ActiveDetailIndex(), c.expected) << c.name;
        if (c.expected != -1) {
            EXPECT_EQ(row(record)->ActiveDetailLevel(), details[c.expected]) << c.name;
            EXPECT_EQ(row(record)->ActiveDetailGridView()->PatternGridView(), patterns[c.expected]) << c.name;
        }
        ++record;
    }
    details[0]->SetVisible(true);
    top->Options()->SetTabsForEmptyDetails(true);
    row(0)->SetActiveDetailIndex(1);
    EXPECT_EQ(row(0)->ActiveDetailIndex(), 1);
    row(0)->ActivateDetailLevel(details[0]);
    EXPECT_EQ(row(0)->ActiveDetailLevel(), details[0]);
    row(0)->ActivateDetailLevel(top);  // not a detail of the row's level
    EXPECT_EQ(row(0)->ActiveDetailLevel(), details[0]);
}

TEST_F(MasterDetailTable, ExpandingAndCollapsing)
{
    master->OptionsView()->SetExpandButtonsForEmptyDetails(false);
    EXPECT_FALSE(row(0)->GetExpandable());
    fill(0, 1, 2);
    EXPECT_TRUE(row(0)->HasVisibleDetailRecords());
    EXPECT_TRUE(row(0)->GetExpandable());
    EXPECT_TRUE(row(0)->ExpandOnDblClick());
    master->OptionsBehavior()->SetExpandMasterRowOnDblClick(false);
    EXPECT_FALSE(row(0)->ExpandOnDblClick());
    // Hiding the level drops its details.
    details[1]->SetVisible(false);
    EXPECT_FALSE(row(0)->HasVisibleDetailRecords());
    details[1]->SetVisible(true);
    EXPECT_FALSE(row(0)->GetExpandable());
    fill(0, 1, 2);

    uint16_t key = vkRight;
    row(0)->KeyDown(key, TShiftState());
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(row(0)->Expanded());
    EXPECT_TRUE(master->DataController()->GetDetailExpanding(0));
    key = vkLeft;
    row(0)->KeyDown(key, TShiftState());
    EXPECT_FALSE(row(0)->Expanded());

    // A refused expansion leaves the row as it was.
    master->DataController()->OnDetailExpanding = TvlDataDetailExpandingEvent::FromFunction(
        [](TvlCustomDataController*, int ARecordIndex, bool& AAllow) { AAllow = ARecordIndex != 2; });
    master->OptionsView()->SetExpandButtonsForEmptyDetails(true);
    row(2)->Expand(false);
    EXPECT_FALSE(row(2)->Expanded());

    // Recursively: every master row, and the master rows of the details.
    master->ViewData()->Expand(true);
    for (int i : {0, 1, 3, 4})
        EXPECT_TRUE(row(i)->Expanded()) << i;
    master->ViewData()->Collapse(true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(row(i)->Expanded()) << i;
}

TEST_F(MasterDetailTable, FirstAndLastFocusableChild)
{
    TvlGridTableView* view = fill(1, 0, 3);
    EXPECT_EQ(row(1)->GetFirstFocusableChild(), nullptr);  // collapsed
    EXPECT_EQ(row(1)->GetLastFocusableChild(false), nullptr);
    row(1)->Expand(false);
    ASSERT_TRUE(row(1)->Expanded());
    EXPECT_EQ(row(1)->GetFirstFocusableChild(), view->ViewData()->GetRecordByIndex(0));
    EXPECT_EQ(row(1)->GetLastFocusableChild(false), view->ViewData()->GetRecordByIndex(2));
    // The special rows come first going in, last coming back.
    view->NewItemRow()->SetVisible(true);
    EXPECT_EQ(row(1)->GetFirstFocusableChild(), view->ViewData()->NewItemRecord());
    EXPECT_EQ(row(1)->GetLastFocusableChild(false), view->ViewData()->GetRecordByIndex(2));
    view->FilterRow()->SetVisible(true);
    auto* viewData = static_cast<TvlGridViewData*>(view->ViewData());
    EXPECT_EQ(row(1)->GetFirstFocusableChild(), viewData->FilterRow());
    // A detail without records: coming back reaches its new-item row.
    TvlGridTableView* empty = detail(2, 0);
    empty->NewItemRow()->SetVisible(true);
    row(2)->Expand(false);
    EXPECT_EQ(row(2)->GetLastFocusableChild(true), empty->ViewData()->NewItemRecord());
}

TEST_F(MasterDetailTable, TheMasterRowADetailLevelShowsIn)
{
    auto* data = master->ViewData();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int expected;  // the row's record, -1 for none
    } cases[] = {
        {"the expanded row on screen", [&] { fill(2, 0, 1); row(2)->Expand(false); }, 2},
        {"none expanded: the top row opens", [] {}, 0},
        {"no visible detail level: none", [&] { details[0]->SetVisible(false); details[1]->SetVisible(false); }, -1},
        {"a group row on top opens with the groups in it",
         [&] {
             master->Columns(0)->SetGroupIndex(0);
             ASSERT_NE(dynamic_cast<TvlGridGroupRow*>(data->Records(0)), nullptr);
             ASSERT_FALSE(data->Records(0)->Expanded());
         },
         0},
    };
    for (const Case& c : cases) {
        master->Columns(0)->SetGroupIndex(-1);
        details[0]->SetVisible(true);
        details[1]->SetVisible(true);
        master->ViewData()->Collapse(true);
        relayout();
        c.arrange();
        relayout();
        TvlGridMasterDataRow* found = data->GetMasterRowForDetails();
        if (c.expected == -1) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->RecordIndex(), c.expected) << c.name;
        EXPECT_TRUE(found->Expanded()) << c.name;
        EXPECT_EQ(data->GetRecordByRecordIndex(c.expected), found) << c.name;
    }
    // A view without records has no row for details.
    master->Columns(0)->SetGroupIndex(-1);
    master->DataController()->SetRecordCount(0);
    EXPECT_EQ(data->GetMasterRowForDetails(), nullptr);
}

TEST_F(MasterDetailTable, TheViewForALevelIsItsDetailInTheMasterRow)
{
    auto* data = master->ViewData();
    fill(3, 0, 2);
    fill(3, 1, 1);
    row(3)->Expand(false);
    relayout();
    // The level becomes the row's active detail, and its view is the answer.
    TvlCustomGridView* view = data->GetViewForLevel(details[1]);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(row(3)->ActiveDetailIndex(), 1);
    EXPECT_EQ(view, row(3)->ActiveDetailGridView());
    EXPECT_EQ(view->PatternGridView(), patterns[1]);
    EXPECT_EQ(view->MasterRecordIndex(), 3);
    EXPECT_EQ(data->GetViewForLevel(details[0])->PatternGridView(), patterns[0]);
    // A level that is no detail of the view has no view there.
    EXPECT_EQ(data->GetViewForLevel(top), nullptr);
    EXPECT_EQ(row(3)->ActiveDetailIndex(), 0);
    // An empty detail does not stay active without tabs for empty details.
    top->Options()->SetTabsForEmptyDetails(false);
    row(3)->Collapse(false);
    fill(0, 0, 1);
    relayout();
    EXPECT_EQ(data->GetViewForLevel(details[1]), nullptr);
    EXPECT_TRUE(row(0)->Expanded());
    EXPECT_EQ(row(0)->ActiveDetailIndex(), 0);
}

TEST_F(MasterDetailTable, TheSelectionFollowsTheFocusBetweenViews)
{
    for (TvlGridTableView* view : {master, patterns[0]})
        view->OptionsSelection()->SetMultiSelect(true);
    TvlGridTableView* view = fill(1, 0, 2);
    ASSERT_TRUE(view->OptionsSelection()->MultiSelect());
    row(1)->Expand(false);
    relayout();
    auto* masterController = static_cast<TvlCustomGridTableController*>(master->Controller());
    auto* detailController = static_cast<TvlCustomGridTableController*>(view->Controller());
    auto selected = [](TvlCustomGridTableController* AController) {
        std::vector<int> rows;
        for (int i = 0; i < AController->SelectedRecordCount(); ++i)
            rows.push_back(AController->SelectedRecords(i)->Index());
        return rows;
    };
    auto down = [&](TvlCustomGridTableController* AController) {
        uint16_t key = VK_DOWN;
        AController->KeyDown(key, TShiftState());
    };
    masterController->SetFocusedRecordIndex(1);
    masterController->SyncSelection();
    ASSERT_EQ(selected(masterController), std::vector<int>{1});

    // Down into the details: the detail selects its focused record, the
    // master drops its lone selected record.
    down(masterController);
    ASSERT_EQ(grid->FocusedView(), view);
    EXPECT_EQ(selected(detailController), std::vector<int>{0});
    EXPECT_TRUE(selected(masterController).empty());
    down(detailController);
    EXPECT_EQ(selected(detailController), std::vector<int>{1});
    // And out again onto the master's next record.
    down(detailController);
    ASSERT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(selected(masterController), std::vector<int>{2});
    EXPECT_TRUE(selected(detailController).empty());

    // Without unselecting on exit, or with more than one record selected,
    // the view that loses the focus keeps its selection.
    master->OptionsSelection()->SetUnselectFocusedRecordOnExit(false);
    EXPECT_TRUE(masterController->GoToPrev(true));
    ASSERT_EQ(grid->FocusedView(), view);
    EXPECT_EQ(selected(masterController), std::vector<int>{2});
    EXPECT_EQ(selected(detailController), std::vector<int>{1});
    master->OptionsSelection()->SetUnselectFocusedRecordOnExit(true);
    detailController->SelectAll();
    EXPECT_TRUE(detailController->GoToNext(true));
    ASSERT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(selected(detailController), (std::vector<int>{0, 1}));
    EXPECT_EQ(selected(masterController), std::vector<int>{2});
}

TEST_F(MasterDetailTable, ACollapsedRowHasNoDetailsObjects)
{
    relayout();
    TvlGridMasterDataRowViewInfo* collapsed = layout(0);
    ASSERT_NE(collapsed, nullptr);
    EXPECT_EQ(collapsed->DetailsSite(), nullptr);
    EXPECT_EQ(collapsed->DetailsAreaCell(), nullptr);
    ASSERT_NE(collapsed->ExpandButtonCell(), nullptr);
    const int indent = info()->IndentSize();
    EXPECT_EQ(collapsed->ExpandButtonCell()->Bounds.Width(), indent);
    EXPECT_EQ(collapsed->BandLeftBound(), collapsed->BandLeft() + indent);
    EXPECT_EQ(collapsed->DataAreaHeight(), collapsed->GetHeight() - collapsed->BottomPartHeight());
    TRect area;
    collapsed->GetExpandButtonAreaBounds(area);
    EXPECT_EQ(area.Width(), indent);
    EXPECT_EQ(area.Height(), collapsed->DataAreaHeight());

    // Expanded and collapsed again, a row drops the objects it had.
    TvlGridTableView* view = fill(2, 0, 2);
    row(2)->Expand(false);
    relayout();
    ASSERT_NE(layout(2)->DetailsSite(), nullptr);
    ASSERT_NE(layout(2)->DetailsAreaCell(), nullptr);
    row(2)->Collapse(false);
    relayout();
    EXPECT_EQ(layout(2)->DetailsSite(), nullptr);
    EXPECT_EQ(layout(2)->DetailsAreaCell(), nullptr);
    EXPECT_EQ(layout(2)->GetHeight(), layout(0)->GetHeight());
    EXPECT_FALSE(view->IsVisible());
}

TEST_F(MasterDetailTable, AnExpandedRowShowsItsDetailBelowTheData)
{
    relayout();
    const int collapsedHeight = layout(1)->GetHeight();
    // Made first: making a detail lays the grid out again.
    TvlGridTableView* hidden = detail(3, 0);
    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    TvlGridMasterDataRowViewInfo* expanded = layout(1);
    ASSERT_NE(expanded, nullptr);
    ASSERT_NE(expanded->DetailsSite(), nullptr);
    TvlGridDetailsSiteViewInfo* site = expanded->DetailsSite();
    EXPECT_EQ(site->GetActiveGridView(), view);
    EXPECT_TRUE(view->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(site->GetFullyVisible());
    EXPECT_EQ(expanded->GetHeight(), collapsedHeight + site->GetHeight());
    EXPECT_EQ(site->Bounds().Top, expanded->Bounds.Top + expanded->DataAreaHeight());
    EXPECT_EQ(site->Bounds().Left, expanded->ExpandButtonCell()->Bounds.Right);
    EXPECT_EQ(expanded->ExpandButtonCell()->Bounds.Height(), expanded->DataAreaHeight() + site->GetHeight());
    // The detail's natural height: its header and two rows, not the room left.
    EXPECT_LT(site->GetHeight(), expanded->DetailsRestHeight);
    EXPECT_EQ(expanded->FullHeight(), expanded->GetHeight());
    // The detail's window lies in the details' client area.
    TRect client;
    site->GetClientBounds(client);
    EXPECT_EQ(view->GetSiteBounds(), client);
    // A point in the details is the detail view's.
    auto hit = expanded->GetHitTest(TPoint{client.Left + 5, client.Bottom - 3});
    ASSERT_NE(hit, nullptr);
    auto* viewHit = dynamic_cast<TvlCustomGridViewHitTest*>(hit.get());
    ASSERT_NE(viewHit, nullptr);
    EXPECT_EQ(viewHit->View, view);
}

// An empty detail keeps the room of one data row under its header, as
// tall as a detail with one record.
TEST_F(MasterDetailTable, AnEmptyDetailKeepsTheRoomOfOneRow)
{
    detail(1, 0);
    fill(2, 0, 1);
    row(1)->Expand(false);
    row(2)->Expand(false);
    relayout();
    ASSERT_NE(layout(1)->DetailsSite(), nullptr);
    ASSERT_NE(layout(2)->DetailsSite(), nullptr);
    EXPECT_TRUE(layout(1)->DetailsSite()->GetFullyVisible());
    EXPECT_EQ(layout(1)->DetailsSite()->GetHeight(), layout(2)->DetailsSite()->GetHeight());
}

TEST_F(MasterDetailTable, MaxDetailHeightCapsTheRow)
{
    relayout();
    const int dataHeight = layout(0)->GetHeight();
    fill(0, 0, 30);  // taller than 100 pixels
    fill(1, 0, 1);   // shorter
    top->SetMaxDetailHeight(100);
    row(0)->Expand(false);
    row(1)->Expand(false);
    relayout();
    TvlGridMasterDataRowViewInfo* tall = layout(0);
    ASSERT_NE(tall->DetailsSite(), nullptr);
    EXPECT_EQ(tall->GetHeight(), dataHeight + 100);
    EXPECT_TRUE(tall->DetailsSite()->IsMaxHeightReached());
    EXPECT_FALSE(tall->DetailsSite()->GetFullyVisible());
    TvlGridMasterDataRowViewInfo* shorter = layout(1);
    ASSERT_NE(shorter->DetailsSite(), nullptr);
    EXPECT_LT(shorter->GetHeight(), dataHeight + 100);
    EXPECT_GT(shorter->GetHeight(), dataHeight);
    EXPECT_FALSE(shorter->DetailsSite()->IsMaxHeightReached());
    // Details held at the level's greatest height count as shown whole;
    // so do details that fit.
    EXPECT_TRUE(tall->ShowsFullHeight());
    EXPECT_TRUE(shorter->ShowsFullHeight());
    EXPECT_TRUE(layout(2)->ShowsFullHeight());
    // Without the cap, details of 30 rows do not fit the area: the row
    // is cut, and the rows area does not count it as fully visible.
    top->SetMaxDetailHeight(0);
    relayout();
    EXPECT_FALSE(layout(0)->DetailsSite()->GetFullyVisible());
    EXPECT_FALSE(layout(0)->ShowsFullHeight());
}

TEST_F(MasterDetailTable, DestroyingADetailsSiteHoldingSavedStateReplacesIt)
{
    fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    TvlGridMasterDataRowViewInfo* expanded = layout(1);
    ASSERT_NE(expanded, nullptr);
    TvlGridMasterTableViewInfoCacheItem* item = expanded->MasterCacheItem();
    ASSERT_NE(item, nullptr);
    auto first = std::make_unique<TvlGridDetailsSiteViewInfo>(expanded);
    auto second = std::make_unique<TvlGridDetailsSiteViewInfo>(expanded);
    first->SetFirstVisibleTab(2);
    second->SetFirstVisibleTab(5);
    first.reset();
    ASSERT_TRUE(item->IsDetailsSiteCachedInfoAssigned());
    EXPECT_EQ(item->DetailsSiteCachedInfo()->FirstVisibleTab, 2);
    // The entry still holds a state: the second one takes its place.
    EXPECT_NO_THROW(second.reset());
    ASSERT_TRUE(item->IsDetailsSiteCachedInfoAssigned());
    EXPECT_EQ(item->DetailsSiteCachedInfo()->FirstVisibleTab, 5);
    // The next site for the row takes the state back.
    TvlGridDetailsSiteViewInfo third(expanded);
    third.AfterConstruction();
    EXPECT_EQ(third.FirstVisibleTab(), 5);
    EXPECT_FALSE(item->IsDetailsSiteCachedInfoAssigned());
}

// The layout state saved for an expanded row (its details' sizes and first
// tab) is kept by row index: once a row before it is deleted, the row that
// moves to that index starts fresh instead of taking the other's state.
TEST_F(MasterDetailTable, RowsThatMoveUpDoNotTakeOverTheSavedDetailStateOfTheirIndex)
{
    fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    ASSERT_NE(layout(1), nullptr);
    TvlGridMasterTableViewInfoCacheItem* item = layout(1)->MasterCacheItem();
    ASSERT_NE(item, nullptr);
    item->DetailsSiteCachedInfo() = std::make_unique<TvlCustomGridDetailsSiteViewInfoCachedInfo>();
    item->DetailsSiteCachedInfo()->FirstVisibleTab = 1;
    item->IsDetailsSiteHeightAssigned = true;
    item->DetailsSiteHeight = 123;

    master->DataController()->DeleteRecord(0);
    QApplication::processEvents();
    ASSERT_EQ(master->DataController()->GetRecordCount(), 4);
    EXPECT_EQ(master->ViewInfoCache()->Count(), 4);
    // The expanded row is now at index 0, "master 2" at index 1.
    relayout();
    auto* moved = dynamic_cast<TvlGridMasterTableViewInfoCacheItem*>(master->ViewInfoCache()->GetItem(1));
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(moved->IsDetailsSiteCachedInfoAssigned() && moved->DetailsSiteCachedInfo()->FirstVisibleTab == 1);
    EXPECT_NE(moved->DetailsSiteHeight, 123);
    // The expanded row's old details site went after the entries were made
    // anew: it saved its state into no entry, so none at its old index.
    EXPECT_FALSE(moved->IsDetailsSiteCachedInfoAssigned());
}

// The same with the tab painters, so that a row's level tabs take room.
struct MasterDetailTabs : MasterDetailTable {
    MasterDetailTabs()
    {
        AddvxCoreUnit(More);
        AddvlPCUnit(More);
        AddvlPCPaintersUnit(More);
        More.Initialize();
    }
    ~MasterDetailTabs() override
    {
        Form.reset();
        App->ProcessMessages();  // tab controls retired inside their own handlers go now
        More.Finalize();
    }
    TStartupList More;
};

TEST_F(MasterDetailTabs, AltLetterSwitchesTheFocusedMasterRowsTab)
{
    top->Options()->SetDetailTabsPosition(dtpTop);
    details[0]->SetCaption(QStringLiteral("&Orders"));
    details[1]->SetCaption(QStringLiteral("&Notes"));
    TvlGridTableView* orders = fill(1, 0, 2);
    fill(1, 1, 1);
    row(1)->Expand(false);
    auto* masterController = static_cast<TvlCustomGridTableController*>(master->Controller());
    auto altKey = [](TvlCustomGridView* AView, char ALetter) {
        AView->ViewInfo()->Site()->Perform(WM_SYSKEYDOWN, WPARAM(ALetter), KF_ALTDOWN_LPARAM);
    };
    // Only the focused master row's tabs take their accelerators.
    masterController->SetFocusedRecordIndex(0);
    relayout();
    altKey(master, 'N');
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 0);

    masterController->SetFocusedRecordIndex(1);
    relayout();
    altKey(master, 'N');
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 1);
    EXPECT_EQ(grid->FocusedView(), master);
    App->ProcessMessages();  // a tab control retired in its own handler goes

    // From inside a detail the accelerator reaches its master row's tabs,
    // and the focus goes with the switch to the new detail.
    relayout();
    altKey(master, 'O');
    ASSERT_EQ(row(1)->ActiveDetailGridView(), orders);
    App->ProcessMessages();
    relayout();
    // The user clicks into the detail: its window has the focus.
    orders->ViewInfo()->Site()->SetFocus();
    ASSERT_EQ(grid->FocusedView(), orders);
    relayout();
    ASSERT_EQ(grid->FocusedView(), orders);
    altKey(orders, 'N');
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 1);
    EXPECT_EQ(grid->FocusedView(), row(1)->ActiveDetailGridView());
    // A letter no tab has changes nothing.
    App->ProcessMessages();
    relayout();
    altKey(master, 'X');
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 1);
}

TEST_F(MasterDetailTabs, AnExpandedRowsLeftTabsNameTheRecordAndSwitchItsDetail)
{
    top->Options()->SetDetailTabsPosition(dtpLeft);
    fill(1, 0, 2);
    fill(1, 1, 1);
    row(1)->Expand(false);
    relayout();
    TvlGridDetailsSiteViewInfo* site = layout(1)->DetailsSite();
    ASSERT_NE(site, nullptr);
    auto* tabs = dynamic_cast<TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo*>(site->TabsViewInfo());
    ASSERT_NE(tabs, nullptr);
    TvlGridLevelTabControl* control = tabs->TabControl();
    EXPECT_EQ(control->Parent(), master->ViewInfo()->Site());
    ASSERT_EQ(control->Tabs()->Count(), 2);
    // The tabs stand left of the detail view, inside the site.
    EXPECT_EQ(tabs->Bounds().Left, site->Bounds().Left);
    EXPECT_GT(tabs->Bounds().Width(), 0);
    EXPECT_GE(row(1)->ActiveDetailGridView()->ViewInfo()->GetSiteBounds().Left, tabs->Bounds().Right);

    const TRect r = control->Tabs()->GetTab(1)->VisibleBounds();
    const TPoint p{control->Left() + (r.Left + r.Right) / 2, control->Top() + (r.Top + r.Bottom) / 2};
    const std::unique_ptr<TvlCustomGridHitTest> onTab = site->GetHitTest(p);
    ASSERT_NE(onTab, nullptr);
    ASSERT_EQ(onTab->HitTestCode(), 50);
    const auto* hit = static_cast<const TvlGridDetailsSiteTabHitTest*>(onTab.get());
    EXPECT_EQ(hit->Level, details[1]);
    EXPECT_EQ(hit->Record, row(1));
    EXPECT_EQ(hit->Grid, grid);

    site->ActivateLevel(details[1], true);
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 1);
    ASSERT_NE(row(1)->ActiveDetailGridView(), nullptr);
    EXPECT_TRUE(row(1)->ActiveDetailGridView()->IsFocused());
}

TEST_F(MasterDetailTabs, ADragRestingOnARowsDetailTabMakesItTheActiveDetail)
{
    top->Options()->SetDetailTabsPosition(dtpLeft);
    fill(1, 0, 2);
    fill(1, 1, 1);
    row(1)->Expand(false);
    relayout();
    TvlGridLevelTabControl* control = layout(1)->DetailsSite()->TabsViewInfo()->TabControl();
    ASSERT_EQ(control->Tabs()->Count(), 2);
    ASSERT_EQ(row(1)->ActiveDetailIndex(), 0);
    const TRect r = control->Tabs()->GetTab(1)->VisibleBounds();
    bool accept = false;
    // Through the tab control, as the drag finds it under the pointer.
    control->DragOver(nullptr, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2, dsDragMove, accept);
    const auto* info = dynamic_cast<const TvlGridDragOpenInfoMasterDataRowTab*>(grid->Controller()->DragOpenInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Level, details[1]);
    EXPECT_EQ(info->GridRow, row(1));
    Clock.Advance(799);
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 0);
    Clock.Advance(1);
    EXPECT_EQ(row(1)->ActiveDetailIndex(), 1);
    EXPECT_EQ(grid->Controller()->DragOpenInfo(), nullptr);

    // The same tab of another row, or the grid's own tab, is another wait.
    const TvlGridDragOpenInfoMasterDataRowTab same(details[1], row(1)), otherRow(details[1], row(2));
    const TvlGridDragOpenInfoTab gridTab(details[1]);
    EXPECT_TRUE(same.Equals(&same));
    EXPECT_FALSE(same.Equals(&otherRow));
    EXPECT_FALSE(same.Equals(&gridTab));
    EXPECT_FALSE(gridTab.Equals(&same));
}

TEST_F(MasterDetailTable, MovingIntoAndOutOfDetails)
{
    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    auto* masterController = static_cast<TvlCustomGridTableController*>(master->Controller());
    auto* detailController = static_cast<TvlCustomGridTableController*>(view->Controller());
    masterController->SetFocusedRecordIndex(1);
    ASSERT_EQ(grid->FocusedView(), master);
    // Down from an expanded master record goes into its details...
    EXPECT_TRUE(masterController->GoToNext(true, false));
    EXPECT_EQ(grid->FocusedView(), view);
    EXPECT_EQ(detailController->FocusedRecordIndex(), 0);
    EXPECT_TRUE(detailController->GoToNext(true, false));
    EXPECT_EQ(detailController->FocusedRecordIndex(), 1);
    // ...and past the detail's last record on to the master's next one.
    EXPECT_TRUE(detailController->GoToNext(true, false));
    EXPECT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(masterController->FocusedRecordIndex(), 2);
    // Up reaches the deepest last record of the expanded details first.
    EXPECT_TRUE(masterController->GoToPrev(true, false));
    EXPECT_EQ(grid->FocusedView(), view);
    EXPECT_EQ(detailController->FocusedRecordIndex(), 1);
    EXPECT_TRUE(detailController->GoToPrev(true, false));
    // From the detail's first record up is its master record.
    EXPECT_TRUE(detailController->GoToPrev(true, false));
    EXPECT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(masterController->FocusedRecordIndex(), 1);
    // Without going into details the move stays in the master view.
    EXPECT_TRUE(masterController->GoToNext(false, false));
    EXPECT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(masterController->FocusedRecordIndex(), 2);
}

// The keys a user presses go where the focus is drawn: Down into an
// expanded row's detail moves the keyboard focus to the detail, so the next
// Down moves within the detail and the one after leaves it; a click into
// the detail of another master row makes that row the master's focused one.
TEST_F(MasterDetailTable, RealKeysFollowTheFocusIntoAndOutOfADetail)
{
    TvlGridTableView* view = fill(1, 0, 2);
    TvlGridTableView* other = fill(3, 0, 1);
    row(1)->Expand(false);
    row(3)->Expand(false);
    relayout();
    auto* masterController = static_cast<TvlCustomGridTableController*>(master->Controller());
    auto* detailController = static_cast<TvlCustomGridTableController*>(view->Controller());
    masterController->SetFocusedRecordIndex(1);
    TvlGridSite* masterSite = master->ViewInfo()->Site();
    masterSite->SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), masterSite->Widget());
    const auto press = [](int AKey) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &up);
        QApplication::processEvents();
    };

    press(Qt::Key_Down);
    ASSERT_EQ(grid->FocusedView(), view);
    EXPECT_EQ(QApplication::focusWidget(), view->ViewInfo()->Site()->Widget()) << "the detail's site has the keys";
    EXPECT_EQ(detailController->FocusedRecordIndex(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(detailController->FocusedRecordIndex(), 1) << "the second Down moved the detail's focus";
    EXPECT_EQ(masterController->FocusedRecordIndex(), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(masterController->FocusedRecordIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), masterSite->Widget());
    press(Qt::Key_Up);
    EXPECT_EQ(grid->FocusedView(), view);
    EXPECT_EQ(detailController->FocusedRecordIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), view->ViewInfo()->Site()->Widget());

    // A click on the other row's detail: that detail has the focus, and its
    // master row is the master's focused record.
    TvlGridSite* otherSite = other->ViewInfo()->Site();
    auto* otherInfo = static_cast<TvlGridTableViewInfo*>(other->ViewInfo());
    const TRect cell = otherInfo->RowsLayout()->GetItem(0)->Bounds;
    const QPointF at((cell.Left + cell.Right) / 2.0, (cell.Top + cell.Bottom) / 2.0);
    QWidget* w = otherSite->Widget();
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
    EXPECT_EQ(grid->FocusedView(), other);
    EXPECT_EQ(QApplication::focusWidget(), w);
    EXPECT_EQ(masterController->FocusedRecordIndex(), 3) << "the clicked detail's master row";
    press(Qt::Key_Up);
    EXPECT_EQ(grid->FocusedView(), master);
    EXPECT_EQ(masterController->FocusedRecordIndex(), 3);
}

// The window events and drag mode an application sets on a detail level's
// view reach every detail made from it: a user's keys, clicks and wheel on
// the detail's window fire them, with the detail's window as Sender, both
// for handlers set before the detail was made and for those set after.
TEST_F(MasterDetailTable, ADetailsWindowFiresTheEventsSetOnItsPattern)
{
    TvlGridTableView* pattern = patterns[0];
    pattern->OptionsData()->SetEditing(false);
    std::vector<std::string> log;
    std::vector<TObject*> senders;
    const auto note = [&](TObject* ASender, const std::string& AWhat) {
        senders.push_back(ASender);
        log.push_back(AWhat);
    };
    pattern->SetOnKeyDown(TKeyEvent::FromFunction(
        [&](TObject* S, uint16_t& Key, TShiftState) { note(S, "keydown " + std::to_string(Key)); }));
    pattern->SetOnKeyPress(TKeyPressEvent::FromFunction(
        [&](TObject* S, QChar& Key) { note(S, "keypress " + QString(Key).toStdString()); }));
    pattern->SetOnKeyUp(TKeyEvent::FromFunction(
        [&](TObject* S, uint16_t& Key, TShiftState) { note(S, "keyup " + std::to_string(Key)); }));
    pattern->SetOnMouseDown(TMouseEvent::FromFunction(
        [&](TObject* S, TMouseButton, TShiftState Shift, int, int) {
            note(S, Shift.Contains(ssDouble) ? "mousedown double" : "mousedown");
        }));
    pattern->SetOnMouseUp(TMouseEvent::FromFunction([&](TObject* S, TMouseButton, TShiftState, int X, int Y) {
        note(S, "mouseup " + std::to_string(X) + "," + std::to_string(Y));
    }));
    pattern->SetOnDblClick(TNotifyEvent::FromFunction([&](TObject* S) { note(S, "dblclick"); }));
    pattern->SetDragMode(dmAutomatic);

    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    // Set after the detail exists: the pattern hands it on.
    pattern->SetOnMouseWheel(TMouseWheelEvent::FromFunction(
        [&](TObject* S, TShiftState, int Delta, TPoint, bool& Handled) {
            note(S, "wheel " + std::to_string(Delta));
            Handled = true;
        }));
    pattern->SetDragMode(dmManual);
    EXPECT_EQ(view->DragMode(), dmManual);
    pattern->SetOnMouseEnter(TNotifyEvent::FromFunction([&](TObject* S) { note(S, "enter"); }));
    pattern->SetOnStartDrag(TStartDragEvent::FromFunction([&](TObject* S, TDragObject*&) { note(S, "startdrag"); }));
    for (const auto& [name, assigned] : std::vector<std::pair<const char*, bool>>{
             {"OnKeyDown", bool(view->OnKeyDown())}, {"OnKeyPress", bool(view->OnKeyPress())},
             {"OnKeyUp", bool(view->OnKeyUp())}, {"OnMouseDown", bool(view->OnMouseDown())},
             {"OnMouseUp", bool(view->OnMouseUp())}, {"OnDblClick", bool(view->OnDblClick())},
             {"OnMouseWheel", bool(view->OnMouseWheel())}, {"OnMouseEnter", bool(view->OnMouseEnter())},
             {"OnStartDrag", bool(view->OnStartDrag())}})
        EXPECT_TRUE(assigned) << name << " reached the detail";
    EXPECT_FALSE(view->OnMouseLeave()) << "nothing set, nothing copied";

    TvlGridSite* site = view->ViewInfo()->Site();
    QWidget* w = site->Widget();
    site->SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), w);
    QKeyEvent keyDown(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(w, &keyDown);
    QKeyEvent keyUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(QApplication::focusWidget(), &keyUp);

    auto* info = static_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    const TRect cell = info->RowsLayout()->GetItem(1)->Bounds;
    const QPointF at(cell.Left + 20, (cell.Top + cell.Bottom) / 2);
    const auto mouse = [&](QEvent::Type AType, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, at, w->mapToGlobal(at), Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    const int topBefore = static_cast<TvlCustomGridTableController*>(view->Controller())->TopRecordIndex();
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    QApplication::processEvents();

    const std::string up = "mouseup " + std::to_string(int(at.x())) + "," + std::to_string(int(at.y()));
    const std::vector<std::string> expected{"keydown 65", "keypress a",       "keyup 65", "mousedown",
                                            up,           "dblclick",         "mousedown double",
                                            up,           "wheel -120"};
    EXPECT_EQ(log, expected);
    for (TObject* sender : senders)
        EXPECT_EQ(sender, site);
    EXPECT_EQ(static_cast<TvlCustomGridTableController*>(view->Controller())->TopRecordIndex(), topBefore)
        << "a turn the handler took scrolls nothing";
    // The pattern's own window stays quiet.
    EXPECT_NE(pattern->ViewInfo()->Site(), site);
}

// With automatic dragging, pressing on a detail and moving past the drag
// threshold drags the detail's window, as the pattern's drag mode says.
TEST_F(MasterDetailTable, ADetailDragsItselfWhenItsPatternSaysSo)
{
    TvlGridTableView* pattern = patterns[0];
    pattern->SetDragMode(dmAutomatic);
    int started = 0, ended = 0;
    TObject* sender = nullptr;
    pattern->SetOnStartDrag(TStartDragEvent::FromFunction([&](TObject* S, TDragObject*&) {
        ++started;
        sender = S;
    }));
    pattern->SetOnEndDrag(TEndDragEvent::FromFunction([&](TObject*, TObject*, int, int) { ++ended; }));
    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    ASSERT_EQ(view->DragMode(), dmAutomatic);
    TvlGridSite* site = view->ViewInfo()->Site();
    QWidget* w = site->Widget();
    auto* info = static_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    const TRect cell = info->RowsLayout()->GetItem(0)->Bounds;
    const QPointF at(cell.Left + 20, (cell.Top + cell.Bottom) / 2);
    const auto event = [&](QEvent::Type AType, QPointF AAt, Qt::MouseButtons AButtons) {
        return new QMouseEvent(AType, AAt, w->mapToGlobal(AAt), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                               AButtons, Qt::NoModifier);
    };
    // The moves wait in the queue, as the user's would, for the loop the
    // press runs while it watches for a drag; the release ends the drag.
    QCoreApplication::postEvent(w, event(QEvent::MouseMove, at + QPointF(30, 20), Qt::LeftButton));
    QCoreApplication::postEvent(w, event(QEvent::MouseMove, at + QPointF(40, 30), Qt::LeftButton));
    std::unique_ptr<QMouseEvent> press(event(QEvent::MouseButtonPress, at, Qt::LeftButton));
    QApplication::sendEvent(w, press.get());
    QApplication::processEvents();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(sender, site);
    EXPECT_TRUE(site->Dragging());
    EXPECT_EQ(ended, 0);
    std::unique_ptr<QMouseEvent> release(event(QEvent::MouseButtonRelease, at + QPointF(45, 35), Qt::NoButton));
    QApplication::sendEvent(w, release.get());
    QApplication::processEvents();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(site->Dragging());
}

// A column taken from a detail level's view leaves the details made from
// it as well.
TEST_F(MasterDetailTable, AColumnRemovedFromThePatternLeavesItsDetails)
{
    TvlGridColumn* extra = patterns[0]->CreateColumn();
    extra->SetCaption(QStringLiteral("Extra"));
    TvlGridTableView* view = fill(1, 0, 1);
    row(1)->Expand(false);
    relayout();
    ASSERT_EQ(view->ItemCount(), 2);
    delete extra;  // the form owned it
    EXPECT_EQ(patterns[0]->ItemCount(), 1);
    EXPECT_EQ(view->ItemCount(), 1);
}

// Sorting one detail by its column sorts the level's other details and its
// pattern the same way: the change reaches them through the detail's data.
TEST_F(MasterDetailTable, SortingOneDetailSortsTheLevelsOtherDetails)
{
    TvlGridTableView* first = fill(1, 0, 2);
    TvlGridTableView* second = fill(3, 0, 2);
    row(1)->Expand(false);
    row(3)->Expand(false);
    relayout();
    first->Items(0)->SetSortOrder(soDescending);
    EXPECT_EQ(patterns[0]->Items(0)->SortOrder(), soDescending);
    EXPECT_EQ(second->Items(0)->SortOrder(), soDescending);
    TvlGridDataController* data = second->DataController();
    EXPECT_EQ(data->GetRowValue(data->GetRowInfo(0), 0).AsString(), QStringLiteral("detail 1"));
}

// Renaming a view renames the columns the form named after it, and only those.
TEST_F(MasterDetailTable, RenamingAViewRenamesTheColumnsNamedAfterIt)
{
    master->SetName(QStringLiteral("tvJobs"));
    master->Items(0)->SetName(QStringLiteral("tvJobsName"));
    TvlGridColumn* other = master->CreateColumn();
    other->SetName(QStringLiteral("colOther"));
    master->SetName(QStringLiteral("tvQueue"));
    EXPECT_EQ(master->Items(0)->Name(), QStringLiteral("tvQueueName"));
    EXPECT_EQ(other->Name(), QStringLiteral("colOther"));
}

// Bringing a detail's record into view brings its master row into view.
TEST_F(MasterDetailTable, ADetailRecordMadeVisibleScrollsItsMasterRowIntoView)
{
    for (int i = 0; i < 30; ++i)
        append(master, QStringLiteral("more %1").arg(i));
    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    auto* masterController = static_cast<TvlCustomGridTableController*>(master->Controller());
    auto* detailController = static_cast<TvlCustomGridTableController*>(view->Controller());
    masterController->SetTopRecordIndex(10);
    ASSERT_EQ(masterController->TopRecordIndex(), 10);
    detailController->MakeRecordVisible(view->ViewData()->GetRecordByIndex(1));
    EXPECT_LE(masterController->TopRecordIndex(), 1);
}

// The grid's navigator steps through records as the keys do: Next from an
// expanded master record enters its detail and leaves it past the detail's
// last record, Prior comes back through it, and Next on the very last
// record appends neither in the detail nor in the master it would go on in.
TEST_F(MasterDetailTable, TheNavigatorStepsIntoAndOutOfDetails)
{
    master->OptionsData()->SetAppending(true);
    patterns[0]->OptionsData()->SetAppending(true);
    TvlGridTableView* view = fill(1, 0, 2);
    TvlGridTableView* lastView = fill(4, 0, 1);
    ASSERT_TRUE(view->OptionsData()->Appending());
    row(1)->Expand(false);
    row(4)->Expand(false);
    relayout();
    auto* masterController = static_cast<TvlCustomGridTableController*>(master->Controller());
    auto* detailController = static_cast<TvlCustomGridTableController*>(view->Controller());
    auto* lastController = static_cast<TvlCustomGridTableController*>(lastView->Controller());
    masterController->SetFocusedRecordIndex(1);
    ASSERT_EQ(grid->FocusedView(), master);
    IvlNavigator* navigator = grid;
    struct Step {
        int Action;
        TvlGridTableView* View;
        int Record;
    };
    for (const Step& step : {Step{NBDI_NEXT, view, 0}, Step{NBDI_NEXT, view, 1}, Step{NBDI_NEXT, master, 2},
                             Step{NBDI_PRIOR, view, 1}, Step{NBDI_FIRST, view, 0}, Step{NBDI_PRIOR, master, 1},
                             Step{NBDI_LAST, master, 4}, Step{NBDI_NEXT, lastView, 0}, Step{NBDI_NEXT, lastView, 0}}) {
        SCOPED_TRACE(testing::Message() << "action " << step.Action << " to record " << step.Record);
        navigator->DoAction(step.Action);
        ASSERT_EQ(grid->FocusedView(), step.View);
        EXPECT_EQ(static_cast<TvlCustomGridTableController*>(step.View->Controller())->FocusedRecordIndex(), step.Record);
    }
    EXPECT_EQ(master->DataController()->GetRecordCount(), 5);
    EXPECT_EQ(lastView->DataController()->GetRecordCount(), 1);
    EXPECT_FALSE(master->DataController()->IsEditing());
    EXPECT_FALSE(lastView->DataController()->IsEditing());
    // Both still append past their ends by themselves.
    EXPECT_TRUE(lastController->CanAppend(true));
    EXPECT_TRUE(masterController->CanAppend(true));
    EXPECT_TRUE(detailController->CanAppend(true));
}

TEST_F(MasterDetailTable, AClonesColumnsAreItsPatterns)
{
    patterns[0]->OptionsBehavior()->SetPostponedSynchronization(false);
    TvlGridTableView* view = detail(0, 0);
    ASSERT_EQ(view->ColumnCount(), 1);
    EXPECT_EQ(view->Columns(0)->Caption(), patterns[0]->Columns(0)->Caption());
    EXPECT_EQ(view->Columns(0)->ID(), patterns[0]->Columns(0)->ID());
    EXPECT_EQ(view->Columns(0)->Width(), 150);
    // The detail's records are read through its own columns.
    fill(0, 0, 1);
    EXPECT_EQ(view->ViewData()->GetRecordByIndex(0)->GetDisplayText(0), String::fromLatin1("detail 0"));
    // A column added to the pattern reaches the clone, and a change on the
    // clone's column reaches the pattern.
    patterns[0]->CreateColumn()->SetCaption(QStringLiteral("Second"));
    ASSERT_EQ(view->ColumnCount(), 2);
    EXPECT_EQ(view->Columns(1)->Caption(), String::fromLatin1("Second"));
    view->Columns(0)->SetCaption(QStringLiteral("Renamed"));
    EXPECT_EQ(patterns[0]->Columns(0)->Caption(), String::fromLatin1("Renamed"));
    EXPECT_EQ(patterns[0]->ColumnCount(), 2);
}

TEST_F(MasterDetailTable, TheViewScrollsFurtherForTheLastRowsDetails)
{
    fill(4, 0, 40);  // far taller than the rows area
    row(4)->Expand(false);
    relayout();
    auto* controller = static_cast<TvlGridTableController*>(master->Controller());
    controller->SetTopRecordIndex(10);
    relayout();
    const int first = controller->TopRecordIndex();
    EXPECT_TRUE(controller->LastDetailNeedsScrolling(false));
    EXPECT_EQ(controller->GetScrollBarRecordCount(), 6);
    EXPECT_EQ(controller->GetMaxTopRecordIndex(), first + 1);
    EXPECT_FALSE(controller->IsDataFullyVisible());
    // Held at the level's maximal detail height the detail shows no more.
    top->SetMaxDetailHeight(60);
    relayout();
    EXPECT_FALSE(controller->LastDetailNeedsScrolling(false));
    EXPECT_EQ(controller->GetScrollBarRecordCount(), 5);
}

// Scrolling a master whose details are shown lays the rows out again
// instead of moving their pixels: the detail's window stays on its row.
TEST_F(MasterDetailTable, ScrollingAMasterKeepsTheDetailsWindowOnItsRow)
{
    for (int i = 5; i < 30; ++i)
        append(master, QStringLiteral("master %1").arg(i));
    TvlGridTableView* view = fill(3, 0, 2);
    row(3)->Expand(false);
    relayout();
    TvlGridSite* window = info()->Site();
    window->Repaint();
    auto* controller = static_cast<TvlGridTableController*>(master->Controller());
    for (int top : {1, 2, 1, 0}) {
        SCOPED_TRACE(top);
        controller->SetTopRecordIndex(top);
        ASSERT_EQ(controller->TopRecordIndex(), top);
        QApplication::processEvents();
        TvlGridMasterDataRowViewInfo* expanded = layout(3 - top);
        ASSERT_NE(expanded, nullptr);
        ASSERT_NE(expanded->DetailsSite(), nullptr);
        TRect client;
        expanded->DetailsSite()->GetClientBounds(client);
        EXPECT_EQ(expanded->DetailsSite()->Bounds().Top, expanded->Bounds.Top + expanded->DataAreaHeight());
        // The detail's own window, where it really is on the master's.
        EXPECT_EQ(view->ViewInfo()->Site()->BoundsRect(), client);
        // What is on screen equals a fresh layout and paint.
        const QImage scrolled = window->Widget()->grab().toImage();
        relayout();
        window->Repaint();
        EXPECT_EQ(window->Widget()->grab().toImage(), scrolled);
    }
}

// Handlers set on a detail level's pattern view while its details are
// shown reach those details: a click on a shown detail's header runs the
// column handler set on the pattern, and the detail's header takes the style
// the pattern's style event gives.
TEST_F(MasterDetailTable, HandlersSetOnThePatternReachTheShownDetails)
{
    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    auto* detailInfo = static_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    TvlGridSite* site = detailInfo->Site();

    std::vector<TObject*> clicked;
    patterns[0]->Columns(0)->SetOnHeaderClick(
        TNotifyEvent::FromFunction([&](TObject* ASender) { clicked.push_back(ASender); }));
    QApplication::processEvents();
    const TRect h = detailInfo->HeaderLayout()->Items(0)->Bounds;
    SendLeftClick(site->Widget(), QPointF(h.Left + 10, (h.Top + h.Bottom) / 2.0));
    EXPECT_EQ(clicked, std::vector<TObject*>{view->Columns(0)});

    auto* repository = new TvlStyleRepository(&form);  // the form frees it
    auto* red = static_cast<TvlStyle*>(repository->CreateStyle());
    red->SetColor(clRed);
    patterns[0]->Styles()->SetOnGetHeaderStyle(
        TvlGridGetHeaderStyleEvent::FromFunction([&](TvlGridTableView*, TvlGridColumn*, TvlStyle*& AStyle) { AStyle = red; }));
    QApplication::processEvents();
    const TRect header = detailInfo->HeaderLayout()->Items(0)->Bounds;
    QImage image(site->Width(), site->Height(), QImage::Format_RGB32);
    site->PaintTo(image);
    EXPECT_EQ(image.pixel(header.Right - 10, (header.Top + header.Bottom) / 2), qRgb(255, 0, 0))
        << "the detail's header takes the style";
}

// Forgetting the master's measured rows forgets those of the detail shown
// in an expanded row too (which reports back to that row without looping).
TEST_F(MasterDetailTable, ForgettingTheMastersRowsForgetsTheShownDetailsRows)
{
    TvlGridTableView* view = fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    const auto detailHeightKnown = [&] {
        auto* item = dynamic_cast<TvlCustomGridTableViewInfoCacheItem*>(view->ViewInfoCache()->GetItemIfExists(0));
        return item != nullptr && item->IsHeightAssigned();
    };
    ASSERT_TRUE(detailHeightKnown());
    master->ViewInfoCache()->UnassignValues(false);
    EXPECT_FALSE(detailHeightKnown());
    relayout();
    EXPECT_TRUE(detailHeightKnown());
    // A collapsed row's detail keeps what it measured.
    row(1)->Collapse(false);
    relayout();
    ASSERT_TRUE(detailHeightKnown());
    master->ViewInfoCache()->UnassignValues(false);
    EXPECT_TRUE(detailHeightKnown());
}

// The expand column of an expanded row draws its line towards the details
// only beside them; beside the data cells that strip is the column's own
// background, not left unpainted.
TEST_F(MasterDetailTable, TheExpandColumnsLineRunsOnlyBesideTheDetails)
{
    fill(1, 0, 2);
    row(1)->Expand(false);
    relayout();
    TvlGridExpandButtonCellViewInfo* cell = layout(1)->ExpandButtonCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->GetBorders().Contains(bRight));
    TRect strip, line;
    cell->GetRightBorderDataPartBounds(strip);
    cell->GetBorderBounds(bRight, line);
    ASSERT_FALSE(strip.IsEmpty());
    const QImage image = paint();
    const QRgb background = image.pixel(cell->Bounds.Left + 1, cell->Bounds.Top + 1);
    EXPECT_NE(background, unpainted);
    EXPECT_EQ(image.pixel(strip.Left, (strip.Top + strip.Bottom) / 2), background);
    EXPECT_NE(image.pixel(line.Left, (line.Top + line.Bottom) / 2), background);
}

// The frame is drawn in the colour of the grid's look: the standard look's
// button text, and the colour a look of its own gives it.
TEST_F(MasterDetailTable, AnExpandedRowPaintsTheDetailsFrame)
{
    static const FramedLook framed;
    const RegisteredLook registered(QStringLiteral("Framed"), &framed);
    fill(1, 0, 2);
    row(1)->Expand(false);
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "framed look" : "standard look");
        grid->LookAndFeel()->SetSkinName(skinned ? QStringLiteral("Framed") : String());
        relayout();
        TvlGridDetailsSiteViewInfo* site = layout(1)->DetailsSite();
        ASSERT_NE(site, nullptr);
        const TRect bounds = site->Bounds();
        const QImage image = paint();
        const TColor frame = ColorToRGB(skinned ? FramedLook::Frame : clBtnText);
        const QRgb expected = qRgb(frame & 0xFF, (frame >> 8) & 0xFF, (frame >> 16) & 0xFF);
        EXPECT_EQ(image.pixel(bounds.Left, bounds.Top + 3), expected);
        EXPECT_EQ(image.pixel(bounds.Right - 1, bounds.Top + 3), expected);
        EXPECT_EQ(image.pixel(bounds.Left + 5, bounds.Bottom - 1), expected);
        // Left of the frame lies the expand column, not the frame.
        EXPECT_NE(image.pixel(bounds.Left - 2, bounds.Top + 3), expected);
    }
    grid->LookAndFeel()->SetSkinName(String());
}

// A detail that is not shown misses its pattern's changes until its
// master row is expanded and laid out; then it has them.
TEST_F(MasterDetailTable, AHiddenDetailTakesThePostponedChangeWhenItsRowIsShown)
{
    ASSERT_TRUE(patterns[0]->OptionsBehavior()->PostponedSynchronization());
    TvlGridTableView* shown = fill(1, 0, 2);
    TvlGridTableView* hidden = fill(3, 0, 1);
    row(1)->Expand(false);
    relayout();
    ASSERT_TRUE(shown->IsVisible());
    ASSERT_FALSE(hidden->IsVisible());
    shown->OptionsView()->SetHeaderHeight(33);
    EXPECT_EQ(patterns[0]->OptionsView()->HeaderHeight(), 33);
    EXPECT_NE(hidden->OptionsView()->HeaderHeight(), 33);
    EXPECT_TRUE(hidden->IsSynchronizationAssignNeeded());

    row(3)->Expand(false);
    relayout();
    ASSERT_NE(layout(3), nullptr);
    ASSERT_NE(layout(3)->DetailsSite(), nullptr);
    EXPECT_EQ(layout(3)->DetailsSite()->GetActiveGridView(), hidden);
    EXPECT_TRUE(hidden->IsVisible());
    EXPECT_EQ(hidden->OptionsView()->HeaderHeight(), 33);
    EXPECT_FALSE(hidden->IsSynchronizationAssignNeeded());
}

// ---- under a real X server --------------------------------------------------------------

struct MasterDetailX11 : MasterDetailTable {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(xpointer::WaitFor([this] {
            return Form->Widget()->windowHandle() != nullptr && Form->Widget()->windowHandle()->isExposed();
        }));
    }
    static void settle() { EXPECT_TRUE(xpointer::Drain()); }
    // What the screen shows of the master's window now.
    QImage shot() const
    {
        settle();
        QWidget* w = info()->Site()->Widget();
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

// A row whose details the rows area cuts is not shown whole: the Down key
// that focuses it brings it to the top, where its details get the room of
// the whole area. Details cut at the level's greatest height count as
// whole, and the view stays where it is.
TEST_F(MasterDetailX11, FocusingARowWhoseDetailsAreCutBringsItToTheTop)
{
    fill(2, 0, 40);  // far taller than the rows area
    row(2)->Expand(false);
    relayout();
    auto* controller = static_cast<TvlCustomGridTableController*>(master->Controller());
    ASSERT_FALSE(layout(2)->DetailsSite()->GetFullyVisible());
    ASSERT_EQ(layout(2)->Bounds.Bottom, info()->RowsLayout()->ContentBounds.Bottom) << "the row fills the area";
    const int cutHeight = layout(2)->DetailsSite()->GetHeight();
    for (const int maxHeight : {0, 100}) {
        SCOPED_TRACE(maxHeight);
        top->SetMaxDetailHeight(maxHeight);
        controller->SetTopRecordIndex(0);
        relayout();
        const TRect cell = layout(0)->Bounds;
        QWidget* w = info()->Site()->Widget();
        // Each time at another point, so that two clicks are not taken for
        // a double click.
        const int x = cell.Left + (maxHeight == 0 ? 40 : 60);
        ASSERT_TRUE(xpointer::MoveTo(w->mapToGlobal(QPoint(x, (cell.Top + cell.Bottom) / 2))));
        ASSERT_TRUE(xpointer::Click());
        // A window manager may hold the press a while before it passes it on.
        ASSERT_TRUE(xpointer::WaitFor([&] { return controller->FocusedRecordIndex() == 0; }));
        settle();
        for (int i = 1; i <= 2; ++i) {
            ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
            ASSERT_TRUE(xpointer::WaitFor([&] { return controller->FocusedRecordIndex() == i; }));
        }
        settle();
        ASSERT_EQ(grid->FocusedView(), master);
        const QImage screen = shot();
        if (maxHeight == 0) {
            EXPECT_EQ(controller->TopRecordIndex(), 2);
            EXPECT_EQ(layout(0)->GridRecord(), row(2));
            EXPECT_GT(layout(0)->DetailsSite()->GetHeight(), cutHeight) << "the details have more room at the top";
        } else {
            EXPECT_EQ(controller->TopRecordIndex(), 0);
            EXPECT_TRUE(layout(2)->DetailsSite()->IsMaxHeightReached());
        }
        // The screen shows the focused row's details where a fresh layout
        // puts them: at the top, right under the row's data, in their
        // window and frame.
        const TRect details = layout(controller->FocusedRecordIndex() - controller->TopRecordIndex())->DetailsSite()->Bounds();
        relayout();
        const QImage fresh = shot();
        int differing = 0;
        for (int y = details.Top; y < details.Bottom; ++y)
            for (int x = details.Left; x < details.Right; ++x)
                differing += screen.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
