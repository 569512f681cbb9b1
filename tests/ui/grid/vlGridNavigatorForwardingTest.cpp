// The grid as a navigator's data side: its questions and actions reach the
// focused view, the view's navigator buttons act on it, and Next on the
// last row never appends one.
#include <gtest/gtest.h>

#include "TableInputFixture.h"

using namespace gridtest;

namespace {

struct NavigatorForwarding : TableInput {
    NavigatorForwarding()
    {
        addJobs(5);
        TvlGridTableOptionsData* data = f.view->OptionsData();
        data->SetAppending(true);
        data->SetInserting(true);
        data->SetDeleting(true);
        focusSite();
        f.grid->SetFocusedView(f.view);
    }
    IvlNavigator* grid() const { return f.grid; }
    int rows() const { return f.view->DataController()->GetRowCount(); }
};

TEST_F(NavigatorForwarding, MovesGoToTheFocusedView)
{
    struct Step {
        int Action;
        int Row;
    };
    controller()->SetFocusedRecordIndex(2);
    for (const Step& s : {Step{NBDI_FIRST, 0}, Step{NBDI_NEXT, 1}, Step{NBDI_LAST, 4}, Step{NBDI_PRIOR, 3}}) {
        SCOPED_TRACE(s.Action);
        grid()->DoAction(s.Action);
        EXPECT_EQ(focusedRow(), s.Row);
    }
    EXPECT_FALSE(grid()->IsBof());
    EXPECT_FALSE(grid()->IsEof());
    grid()->DoAction(NBDI_FIRST);
    EXPECT_TRUE(grid()->IsBof());
    EXPECT_TRUE(grid()->CanAppend());
    EXPECT_TRUE(grid()->IsActive());
    EXPECT_TRUE(grid()->IsEnabled());
    EXPECT_EQ(grid()->GetNotifier(), f.grid->NavigatorNotifier());
}

TEST_F(NavigatorForwarding, NextOnTheLastRowDoesNotAppend)
{
    grid()->DoAction(NBDI_LAST);
    ASSERT_EQ(focusedRow(), 4);
    ASSERT_TRUE(grid()->IsEof());
    grid()->DoAction(NBDI_NEXT);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(focusedRow(), 4);
    EXPECT_FALSE(f.view->DataController()->IsEditing());
    // The controller still appends past the end by itself afterwards.
    EXPECT_TRUE(controller()->CanAppend(true));
    // Append does.
    grid()->DoAction(NBDI_APPEND);
    EXPECT_TRUE(f.view->DataController()->IsEditing());
    grid()->DoAction(NBDI_CANCEL);
    EXPECT_EQ(rows(), 5);
}

TEST_F(NavigatorForwarding, WithoutAFocusedViewNothingAnswers)
{
    TComponent owner(nullptr);
    IvlNavigator* empty = TvlCustomGrid::Create<TvlGrid>(&owner);
    EXPECT_FALSE(empty->IsActive());
    EXPECT_FALSE(empty->CanDelete());
    EXPECT_FALSE(empty->IsEof());
    empty->DoAction(NBDI_LAST);
    // The notifier and the last question are the grid's own.
    EXPECT_NE(empty->GetNotifier(), nullptr);
    EXPECT_TRUE(empty->IsEnabled());
}

TEST_F(NavigatorForwarding, TheViewsNavigatorButtonsActOnTheView)
{
    f.view->OptionsView()->SetNavigator(true);
    f.grid->LayoutChanged();
    TvlNavigatorControlButtons* buttons = f.view->NavigatorButtons();
    ASSERT_NE(buttons, nullptr);
    EXPECT_FALSE(buttons->ConfirmDelete());
    EXPECT_EQ(info()->GetNavigatorButtons(), buttons);
    TvlNavigatorViewInfo* navigator = info()->NavigatorViewInfo();
    ASSERT_NE(navigator, nullptr);
    ASSERT_GT(navigator->Count(), NBDI_LAST);
    // The strip lies below the rows, at the site's left edge.
    const TRect bounds = info()->GetNavigatorBounds();
    TRect client;
    info()->ClientBounds(client);
    EXPECT_GE(bounds.Top, client.Bottom);
    EXPECT_EQ(bounds.Left, 0);
    EXPECT_GT(bounds.Width(), 0);

    controller()->SetFocusedRecordIndex(0);
    buttons->Last()->Click();
    EXPECT_EQ(focusedRow(), 4);
    EXPECT_FALSE(buttons->Next()->IsEnabled());
    EXPECT_TRUE(buttons->Prior()->IsEnabled());
    buttons->Next()->Click();
    EXPECT_EQ(rows(), 5);
}

// With its columns fitting, the table hides its horizontal bar, except
// beside the navigator, which stands in the bar's row.
TEST_F(NavigatorForwarding, TheHorizontalBarStaysBesideTheNavigator)
{
    ASSERT_TRUE(f.view->OptionsView()->ColumnAutoWidth());
    EXPECT_FALSE(site()->IsHScrollBarVisible());
    f.view->OptionsView()->SetNavigator(true);
    f.grid->LayoutChanged();
    EXPECT_TRUE(site()->IsHScrollBarVisible());
    const TRect strip = info()->NavigatorSiteViewInfo()->Bounds;
    const TRect bar = site()->HScrollBar()->BoundsRect();
    EXPECT_EQ(bar.Top, strip.Top);
    EXPECT_GE(bar.Left, strip.Right) << "the bar lies right of the navigator";
    f.view->OptionsView()->SetNavigator(false);
    f.grid->LayoutChanged();
    EXPECT_FALSE(site()->IsHScrollBarVisible());
}

}  // namespace
