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

}  // namespace
