// Sorting and grouping the job list from its column headers: plain, Shift
// and Ctrl clicks to the sort list, grouping by sorting, and headers
// dropped on the group-by box and out of it.
#include <gtest/gtest.h>

#include "TableInputFixture.h"

using namespace gridtest;

namespace {

// Clicks and drags column headers of the job list and checks which columns end up sorted, grouped
// and visible. Click points come from the header layout, while results are read back from the view
// as column indices, so a test can name the same column on both sides. The derived fixture adds
// the group-by box and sends raw mouse messages, which leave a drag open for inspection until the
// test releases the button.
struct Sorting : TableInput {
    Sorting()
    {
        f.view->OptionsCustomize()->SetColumnSorting(true);
        addJobs(4);
        focusSite();
    }
    // Indexes the columns in the order of the job list, which need not be their order on screen.
    TvlGridColumn* column(int AIndex) const { return f.columns[size_t(AIndex)]; }
    // A click on the header of a column (the job list's column index).
    void clickHeader(int AColumn, const char* AKeys = "")
    {
        // Headers are stored by visible position, hence the step through VisibleIndex(). The
        // column must be visible for this to find a header.
        const TRect h = header()->Items(column(AColumn)->VisibleIndex())->Bounds;
        click(TPoint{h.Left + 10, h.Top + 5}, AKeys);
    }
    // The sort list as (job-list column index, order) pairs.
    std::vector<std::pair<int, TvlDataSortOrder>> sortList() const
    {
        // The order of the pairs matters: the first is the primary sort, the next one sorts within
        // it.
        std::vector<std::pair<int, TvlDataSortOrder>> result;
        for (int i = 0; i < f.view->GetSortingItemCount(); ++i) {
            TvlCustomGridTableItem* item = f.view->GetSortingItem(i);
            result.emplace_back(item->Index(), item->SortOrder());
        }
        return result;
    }
    std::vector<int> groupList() const
    {
        std::vector<int> result;
        for (int i = 0; i < f.view->GetGroupingItemCount(); ++i)
            result.push_back(f.view->GetGroupingItem(i)->Index());
        return result;
    }
    // Takes a column out of the groups (index -1) as well as out of the sort, so that the next
    // case starts with both lists empty.
    void reset()
    {
        for (TvlGridColumn* c : f.columns) {
            c->SetGroupIndex(-1);
            c->SetSortOrder(soNone);
        }
    }
    // Short names keep the tables readable; they are the same indices that sortList() and
    // groupList() return.
    static constexpr int File = JobListFixture::colFile;
    static constexpr int Total = JobListFixture::colTotalTime;
    static constexpr int Size = JobListFixture::colFileSize;
};

TEST_F(Sorting, HeaderClicksGiveTheSortList)
{
    using List = std::vector<std::pair<int, TvlDataSortOrder>>;
    struct Click {
        int Column;
        const char* Keys;
    };
    struct Case {
        const char* Name;
        std::vector<Click> Clicks;
        List Sorted;
    };
    // Keys decide what happens to the other columns. File, then Total with Shift, sorts by both
    // ascending; a second Shift click on Total turns it descending while File keeps its place and
    // order. Ctrl on File then would leave Total alone, and Ctrl on the one sorted column leaves
    // an empty list.
    const Case cases[] = {
        {"plain click", {{File, ""}}, {{File, soAscending}}},
        {"second click turns it round", {{File, ""}, {File, ""}}, {{File, soDescending}}},
        {"a click on another column replaces the sort", {{File, ""}, {Total, ""}}, {{Total, soAscending}}},
        {"Shift adds a column", {{File, ""}, {Total, "s"}}, {{File, soAscending}, {Total, soAscending}}},
        {"Shift on a sorted column turns only it round",
         {{File, ""}, {Total, "s"}, {Total, "s"}},
         {{File, soAscending}, {Total, soDescending}}},
        {"Ctrl removes a column's sort", {{File, ""}, {Total, "s"}, {File, "c"}}, {{Total, soAscending}}},
        {"Ctrl on the last sorted column", {{Size, ""}, {Size, "c"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one grid, and a sort left over from the previous case would turn a first
        // click into a second one.
        reset();
        for (const Click& k : c.Clicks)
            clickHeader(k.Column, k.Keys);
        EXPECT_EQ(sortList(), c.Sorted);
        // A finished click must not leave a header marked as pressed.
        EXPECT_EQ(controller()->PressedColumn(), nullptr);
    }
}

TEST_F(Sorting, APressShowsTheHeaderPressedAndTellsTheHandlersAndAMoveAwaySortsNothing)
{
    // Collects the columns passed to the handler, so the test sees both that it was called and how
    // often.
    std::vector<TvlGridColumn*> clicked;
    f.view->SetOnColumnHeaderClick(
        TvlGridColumnEvent::FromFunction([&](TvlGridTableView*, TvlGridColumn* AColumn) { clicked.push_back(AColumn); }));
    const TRect h = header()->Items(1)->Bounds;
    const TCursor cursor = Screen->Cursor();
    press(TPoint{h.Left + 10, h.Top + 5});
    EXPECT_EQ(controller()->PressedColumn(), column(Total));
    EXPECT_TRUE(header()->Items(1)->IsPressed());
    // The handler has already run although the button is still down: it belongs to the press,
    // while sorting waits for the release.
    EXPECT_EQ(clicked, std::vector<TvlGridColumn*>{column(Total)});
    // Released far from the press: no click.
    release(TPoint{h.Left + 10, h.Top + 5 + 3 * 24});
    EXPECT_EQ(controller()->PressedColumn(), nullptr);
    // The handler was told about the press, but the list stays empty because the release came
    // three times 24 pixels lower.
    EXPECT_TRUE(sortList().empty());
    // A column that cannot sort ignores the click.
    column(Total)->Options()->SetSorting(false);
    clickHeader(Total);
    EXPECT_TRUE(sortList().empty());
    // The cursor was saved before the first press, so this covers the whole sequence, including
    // the click that was ignored.
    EXPECT_EQ(Screen->Cursor(), cursor);
}

TEST_F(Sorting, WithGroupBySortingAClickGroupsByTheColumn)
{
    f.view->OptionsCustomize()->SetColumnGrouping(true);
    f.view->OptionsCustomize()->SetGroupBySorting(true);
    clickHeader(File);
    EXPECT_EQ(groupList(), std::vector<int>{File});
    EXPECT_EQ(column(File)->SortOrder(), soAscending);
    clickHeader(Total);
    // A plain click replaces the grouping just as it replaces a sort: Total takes over and File
    // goes back to index -1, still visible.
    EXPECT_EQ(groupList(), std::vector<int>{Total});
    EXPECT_EQ(column(File)->GroupIndex(), -1);
    EXPECT_TRUE(column(File)->Visible());
    // Ctrl takes the grouping and the sort away; nothing sorted is left to group by.
    clickHeader(Total, "c");
    EXPECT_TRUE(groupList().empty());
    EXPECT_EQ(column(Total)->SortOrder(), soNone);
    EXPECT_TRUE(column(Total)->Visible());
    // A column that cannot be grouped is only sorted.
    column(Size)->Options()->SetGrouping(false);
    // The click falls back to a plain sort, so Size appears in the sort list and the group list
    // stays empty.
    clickHeader(Size);
    EXPECT_TRUE(groupList().empty());
    EXPECT_EQ(sortList(), (std::vector<std::pair<int, TvlDataSortOrder>>{{Size, soAscending}}));
}

TEST_F(Sorting, UngroupShowsTheGroupedColumnsAndClearsTheGroups)
{
    f.view->OptionsCustomize()->SetColumnGrouping(true);
    column(File)->SetGroupIndex(0);
    // Hidden by hand, so that Ungroup() has a column to bring back; Total stays visible throughout
    // and must not be hidden by the call.
    column(File)->SetVisible(false);
    column(Total)->SetGroupIndex(1);
    controller()->Ungroup();
    EXPECT_TRUE(groupList().empty());
    EXPECT_TRUE(column(File)->Visible());
    EXPECT_TRUE(column(Total)->Visible());
}

// ---- the group-by box -----------------------------------------------------------------------------

struct GroupByBox : Sorting {
    // Runs after the constructor of Sorting. The layout has to be rebuilt after the box is turned
    // on, since inBox() reads its bounds.
    GroupByBox()
    {
        f.view->OptionsCustomize()->SetColumnMoving(true);
        f.view->OptionsCustomize()->SetColumnGrouping(true);
        f.view->OptionsCustomize()->SetColumnHidingOnGrouping(true);
        f.view->OptionsView()->SetGroupByBox(true);
        f.grid->LayoutChanged();
    }
    // Gives null when there is no drag object or it is of another kind, so the tests check it
    // before they use it.
    TvlGridColumnHeaderMovingObject* object() const
    {
        return dynamic_cast<TvlGridColumnHeaderMovingObject*>(controller()->DragAndDropObject());
    }
    // Presses near the top middle of the rectangle and moves to the target without releasing. The
    // caller inspects the drag and then has to call release() to drop it.
    void dragFrom(const TRect& AFrom, const TPoint& ATo)
    {
        const TPoint p{AFrom.Left + AFrom.Width() / 2, AFrom.Top + 5};
        site()->Perform(WM_LBUTTONDOWN, WPARAM(MK_LBUTTON), MakeLParam(p.X, p.Y));
        site()->Perform(WM_MOUSEMOVE, WPARAM(MK_LBUTTON), MakeLParam(ATo.X, ATo.Y));
        site()->Perform(WM_MOUSEMOVE, WPARAM(MK_LBUTTON), MakeLParam(ATo.X, ATo.Y));
    }
    TPoint inBox() const
    {
        const TRect box = info()->GroupByBoxLayout()->Bounds;
        return TPoint{box.Left + 20, box.Top + box.Height() / 2};
    }
};

TEST_F(GroupByBox, AColumnThatCannotBeGroupedShowsTheNoDropCursorOverTheBox)
{
    column(Size)->Options()->SetGrouping(false);
    dragFrom(header()->Items(column(Size)->VisibleIndex())->Bounds, inBox());
    ASSERT_NE(object(), nullptr);
    // The box refuses this column, so no destination is set although the mouse is over it, and the
    // drop changes neither grouping nor visibility.
    EXPECT_EQ(object()->DestItemContainerKind(), gckNone);
    EXPECT_EQ(Screen->Cursor(), crGridNoDrop);
    release(inBox());
    EXPECT_EQ(column(Size)->GroupIndex(), -1);
    EXPECT_TRUE(column(Size)->Visible());
}

TEST_F(GroupByBox, ADroppedColumnIsGroupedAndHiddenAndComesBackWhenDraggedOut)
{
    dragFrom(header()->Items(column(Total)->VisibleIndex())->Bounds, inBox());
    ASSERT_NE(object(), nullptr);
    EXPECT_EQ(object()->DestItemContainerKind(), gckGroupByBox);
    EXPECT_EQ(Screen->Cursor(), crArrow);
    release(inBox());
    EXPECT_EQ(groupList(), std::vector<int>{Total});
    // The column disappears from the headers because the fixture turned on hiding when grouping.
    EXPECT_FALSE(column(Total)->Visible());

    // The box lays out its headers from the current groups, so the layout is refreshed before the
    // new header is looked up.
    f.grid->LayoutChanged();
    TvlGridGroupByBoxViewInfo* box = info()->GroupByBoxLayout();
    ASSERT_EQ(box->Count(), 1);
    // A point 40 pixels below the site belongs neither to the box nor to the headers, so a drop
    // there means removal.
    const TPoint outside{10, site()->Height() + 40};
    dragFrom(box->Items(0)->Bounds, outside);
    ASSERT_NE(object(), nullptr);
    EXPECT_EQ(Screen->Cursor(), crGridItemRemove);
    release(outside);
    EXPECT_TRUE(groupList().empty());
    // Dragging out undoes both effects of the drop: the grouping and the hiding.
    EXPECT_TRUE(column(Total)->Visible());
}

}  // namespace
