// Cell hints in the job list: a file name cut by its column shows in full
// in a hint laid over the cell, only while the grid's window is the active
// one and the pointer is over the grid; the hint goes when the pointer
// leaves or when the checker finds the window inactive.
#include <gtest/gtest.h>

#include <QApplication>

#include "TableInputFixture.h"

using namespace gridtest;

namespace {

struct CellHints : TableInput {
    CellHints()
    {
        f.AddJob(longName, String(), String());
        f.AddJob(QStringLiteral("a.avi"), String(), String());
        f.grid->LayoutChanged();
        f.view->OptionsBehavior()->SetCellHints(true);
    }
    // Moves the pointer over the file cell of row ARow.
    void hover(int ARow)
    {
        const TPoint p = rowPoint(ARow);
        Mouse->SetCursorPos(site()->ClientToScreen(p));
        site()->Perform(WM_MOUSEMOVE, 0, MakeLParam(p.X, p.Y));
    }
    bool hintShown() const
    {
        THintWindow* window = controller()->HintWindow();
        return controller()->HintCellViewInfo() != nullptr && window != nullptr && window->Visible();
    }
    const String longName = QStringLiteral("a very long file name that the file column cannot show whole.avi");
};

TEST_F(CellHints, ACutTextShowsItsHintAndAWholeOneNone)
{
    hover(0);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(controller()->HintText(), longName);
    EXPECT_EQ(controller()->HintWindow()->Caption(), longName);
    // The hint lies over the cell's text, on the screen.
    const TRect cell = row(0)->Bounds;
    const TPoint cellOnScreen = site()->ClientToScreen(cell.TopLeft());
    EXPECT_NEAR(controller()->HintWindow()->Top(), cellOnScreen.Y, cell.Height());
    EXPECT_TRUE(controller()->HintCheckerTimer()->Enabled());

    hover(1);
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(controller()->HintText().isEmpty());

    // Without the option nothing is cut short enough to ask.
    f.view->OptionsBehavior()->SetCellHints(false);
    f.grid->LayoutChanged();
    hover(0);
    EXPECT_FALSE(hintShown());
}

TEST_F(CellHints, NoHintWhileTheGridsWindowIsInactive)
{
    TForm other(nullptr);
    other.SetBounds(1200, 0, 100, 100);
    other.Show();
    QApplication::setActiveWindow(other.Widget());
    hover(0);
    EXPECT_FALSE(hintShown());

    QApplication::setActiveWindow(nullptr);
    hover(0);
    EXPECT_FALSE(hintShown());

    QApplication::setActiveWindow(Form->Widget());
    hover(0);
    ASSERT_TRUE(hintShown());
    // The checker hides a hint once the window is no longer active; it
    // does so from its own tick and keeps working afterwards.
    QApplication::setActiveWindow(other.Widget());
    controller()->HintCheckerTimer()->TimeOut();
    EXPECT_FALSE(hintShown());
    EXPECT_FALSE(controller()->HintCheckerTimer()->Enabled());
    QApplication::setActiveWindow(Form->Widget());
    hover(0);
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(controller()->HintCheckerTimer()->Enabled());
}

TEST_F(CellHints, LeavingTheCellOrTheGridHidesTheHint)
{
    hover(0);
    ASSERT_TRUE(hintShown());
    // The hint area is the cell's visible text: the tracker asks the cell.
    const TPoint inside = rowPoint(0);
    EXPECT_TRUE(controller()->ContainsPoint(inside));
    EXPECT_FALSE(controller()->ContainsPoint(rowPoint(1)));
    controller()->MouseLeave();
    EXPECT_FALSE(hintShown());
    EXPECT_TRUE(controller()->HintArea().IsEmpty());

    // The pointer over another window than the grid shows nothing.
    hover(0);
    ASSERT_TRUE(hintShown());
    controller()->HideHint();
    Mouse->SetCursorPos(TPoint{5000, 5000});
    const TPoint p = rowPoint(0);
    site()->Perform(WM_MOUSEMOVE, 0, MakeLParam(p.X, p.Y));
    EXPECT_FALSE(hintShown());
}

// A file name merged over two rows is one cell: the pointer over the row
// it covers is over that cell, which shows the name it cuts in its hint.
TEST_F(CellHints, ThePointerOverACoveredRowIsOverTheMergedCell)
{
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    file->Options()->SetCellMerging(true);
    // Long enough to be cut also in the lines the merged cell's height wraps it to.
    const String longer = longName + longName + longName;
    for (int r = 0; r < 2; ++r)
        f.view->DataController()->SetValue(r, JobListFixture::colFile, Variant(longer));
    f.grid->LayoutChanged();
    TvlGridDataCellViewInfo* head = row(0)->ExistingCellAt(file->VisibleIndex());
    TvlGridDataCellViewInfo* covered = row(1)->ExistingCellAt(file->VisibleIndex());
    ASSERT_TRUE(head->IsMergeHead);
    ASSERT_TRUE(covered->IsCovered);
    ASSERT_EQ(covered->MergeHead, head);

    // Just below the rows' boundary: the covered row, over the merged text.
    const TPoint p{(covered->Bounds.Left + covered->Bounds.Right) / 2, covered->Bounds.Top + 2};
    ASSERT_EQ(info()->GetHitTestXY(p.X, p.Y)->CellViewInfo(), covered);
    Mouse->SetCursorPos(site()->ClientToScreen(p));
    site()->Perform(WM_MOUSEMOVE, 0, MakeLParam(p.X, p.Y));
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(controller()->HintCellViewInfo(), head);
    EXPECT_EQ(controller()->HintWindow()->Caption(), longer);
}

// Column headers: a caption the header cuts shows whole in a hint, as the
// view's option says; the quick-customization item tells what a press does.
struct HeaderHints : CellHints {
    // Moves the pointer over the middle of ACell.
    void hoverOver(TvlCustomGridViewCellViewInfo* ACell)
    {
        const TRect b = ACell->Bounds;
        const TPoint p{b.Left + b.Width() / 2, b.Top + b.Height() / 2};
        Mouse->SetCursorPos(site()->ClientToScreen(p));
        site()->Perform(WM_MOUSEMOVE, 0, MakeLParam(p.X, p.Y));
    }
};

TEST_F(HeaderHints, ACutCaptionShowsWholeAndAWholeOneOrTheOptionOffNone)
{
    // Narrow enough that "Current Time" no longer fits its header.
    setClientWidth(560, 300);
    TvlGridColumnHeaderViewInfo* time = header()->Items(f.columns[JobListFixture::colTime]->VisibleIndex());
    ASSERT_LT(time->TextArea.Width(), time->TextWidth());
    hoverOver(time);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(controller()->HintCellViewInfo(), time);
    EXPECT_EQ(controller()->HintWindow()->Caption(), QStringLiteral("Current Time"));
    // Over the caption, on the screen.
    const TPoint headerOnScreen = site()->ClientToScreen(time->Bounds.TopLeft());
    EXPECT_NEAR(controller()->HintWindow()->Top(), headerOnScreen.Y, time->Bounds.Height());

    TvlGridColumnHeaderViewInfo* file = header()->Items(f.columns[JobListFixture::colFile]->VisibleIndex());
    ASSERT_GE(file->TextArea.Width(), file->TextWidth());
    hoverOver(file);
    EXPECT_FALSE(hintShown());

    f.view->OptionsBehavior()->SetColumnHeaderHints(false);
    f.grid->LayoutChanged();
    hoverOver(header()->Items(f.columns[JobListFixture::colTime]->VisibleIndex()));
    EXPECT_FALSE(hintShown());
}

TEST_F(HeaderHints, TheQuickCustomizationItemTellsWhatAPressDoesBelowItself)
{
    f.view->OptionsCustomize()->SetColumnsQuickCustomization(true);
    f.grid->LayoutChanged();
    TvlGridIndicatorViewInfo* indicator = info()->IndicatorLayout();
    ASSERT_NE(indicator, nullptr);
    TvlCustomGridViewCellViewInfo* item = nullptr;
    for (int i = 0; i < indicator->Count(); ++i)
        if (dynamic_cast<TvlGridIndicatorHeaderItemViewInfo*>(indicator->Items(i)) != nullptr)
            item = indicator->Items(i);
    ASSERT_NE(item, nullptr);
    hoverOver(item);
    ASSERT_TRUE(hintShown());
    EXPECT_EQ(controller()->HintWindow()->Caption(), QStringLiteral("Click here to show/hide/move columns"));
    // Below the item, clear of the pointer resting on it.
    EXPECT_GE(controller()->HintWindow()->Top(), site()->ClientToScreen(item->Bounds.BottomRight()).Y);

    f.view->OptionsCustomize()->SetColumnsQuickCustomization(false);
    f.view->OptionsView()->SetIndicator(true);
    f.grid->LayoutChanged();
    for (int i = 0; i < info()->IndicatorLayout()->Count(); ++i)
        if (auto* header = dynamic_cast<TvlGridIndicatorHeaderItemViewInfo*>(info()->IndicatorLayout()->Items(i)))
            hoverOver(header);
    EXPECT_FALSE(hintShown());
}

}  // namespace
