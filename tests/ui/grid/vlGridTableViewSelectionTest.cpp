// Selecting several rows of the job list with presses and keys: the
// anchor, Shift ranges, Ctrl toggles changed on release, Ctrl+Space, and
// blocks of cells whose columns follow the anchor column.
#include <gtest/gtest.h>

#include "TableInputFixture.h"
#include "platform/controls/Clipbrd.h"

using namespace gridtest;

namespace {

// Replays mouse and key sequences on a job list of eight rows and compares the focused row and the
// selected rows with the outcome each sequence must have. Steps travel from a table through run()
// to the press, release and key helpers of the base fixture, and the results are read back from
// the controller. A derived fixture turns on cell selection and the indicator, so that the same
// clicks also choose columns. Both fixtures set their view options before LayoutChanged(), because
// later clicks are aimed at positions taken from the layout.
struct Selection : TableInput {
    Selection()
    {
        // Eight jobs make record 7 the last one; the Ctrl+A case and the scrolling pull below both
        // count on that.
        addJobs(8);
        f.view->OptionsSelection()->SetMultiSelect(true);
        f.grid->LayoutChanged();
        focusSite();
    }
    // One step of a sequence: a click ('c'), press ('p') or release ('r')
    // on a row with keys held, or a key ('k') with a shift state.
    struct Step {
        char Kind;
        int Row;
        // Letters for the keys held during a mouse step: "c" is Ctrl, "s" is Shift, "cs" both. Key
        // steps ignore it and use Shift below instead.
        const char* Keys;
        // The defaults here let a mouse step be written with three values, as in {'c', 2, ""}.
        uint16_t Key = 0;
        TShiftState Shift = {};
    };
    // Plays the steps in order on the live grid. A press and a release are separate kinds so that
    // a case can let go of the button on another row than the one it pressed; an unknown kind does
    // nothing.
    void run(const std::vector<Step>& ASteps)
    {
        for (const Step& s : ASteps) {
            switch (s.Kind) {
            case 'c': click(rowPoint(s.Row), s.Keys); break;
            case 'p': press(rowPoint(s.Row), s.Keys); break;
            case 'r': release(rowPoint(s.Row), s.Keys); break;
            case 'k': key(s.Key, s.Shift); break;
            default: break;
            }
        }
    }
};

// Row 0 and the empty key string are fillers, since the 'k' branch of run() reads just the key and
// the shift state.
Selection::Step keyStep(uint16_t AKey, TShiftState AShift) { return Selection::Step{'k', 0, "", AKey, AShift}; }

TEST_F(Selection, ClicksAndKeysGiveTheSelectedRows)
{
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        int Focused;
        // The whole set is compared, so a row selected by mistake fails a case just as a missing
        // one does.
        std::set<int> Selected;
    };
    const TShiftState shift{ssShift};
    const TShiftState ctrl{ssCtrl};
    // The anchor explains most results. In "Shift+click replaces", Ctrl+click on 6 moves the
    // anchor there, so Shift+click on 4 selects 4 to 6 and drops row 0. With Ctrl+Shift from
    // anchor 5 to row 7 the older row 0 stays, giving {0, 5, 6, 7}. Ctrl+Down from row 1 leaves
    // the anchor on row 2, and Shift+Down then gives {2, 3}.
    const Case cases[] = {
        {"plain click", {{'c', 2, ""}}, 2, {2}},
        {"Ctrl+click adds", {{'c', 1, ""}, {'c', 3, "c"}}, 3, {1, 3}},
        {"Ctrl+click on a selected row takes it out", {{'c', 1, ""}, {'c', 3, "c"}, {'c', 1, "c"}}, 1, {3}},
        {"Shift+click selects from the anchor", {{'c', 1, ""}, {'c', 4, "s"}}, 4, {1, 2, 3, 4}},
        {"Shift+click replaces", {{'c', 0, ""}, {'c', 6, "c"}, {'c', 4, "s"}}, 4, {4, 5, 6}},
        {"Ctrl+Shift+click adds", {{'c', 0, ""}, {'c', 5, "c"}, {'c', 7, "cs"}}, 7, {0, 5, 6, 7}},
        {"Shift+Down extends", {{'c', 1, ""}, keyStep(VK_DOWN, shift), keyStep(VK_DOWN, shift)}, 3, {1, 2, 3}},
        {"Shift+Up from the anchor shrinks again",
         {{'c', 1, ""}, keyStep(VK_DOWN, shift), keyStep(VK_DOWN, shift), keyStep(VK_UP, shift)},
         2,
         {1, 2}},
        {"Ctrl+Down moves the focus, not the selection", {{'c', 1, ""}, keyStep(VK_DOWN, ctrl), keyStep(VK_DOWN, ctrl)}, 3, {1}},
        {"Ctrl+Down moves the anchor", {{'c', 1, ""}, keyStep(VK_DOWN, ctrl), keyStep(VK_DOWN, shift)}, 3, {2, 3}},
        {"Ctrl+Space toggles the focused row",
         {{'c', 1, ""}, keyStep(VK_DOWN, ctrl), keyStep(VK_SPACE, ctrl)},
         2,
         {1, 2}},
        {"Ctrl+Space twice", {{'c', 1, ""}, keyStep(VK_SPACE, ctrl), keyStep(VK_SPACE, ctrl)}, 1, {1}},
        {"a plain Down selects only the new row", {{'c', 1, ""}, {'c', 3, "c"}, keyStep(VK_DOWN, {})}, 4, {4}},
        {"a click after a range", {{'c', 1, ""}, {'c', 3, "s"}, {'c', 5, ""}}, 5, {5}},
        {"a press on a selected row waits for its release",
         {{'c', 1, ""}, {'c', 3, "c"}, {'p', 1, ""}, {'r', 1, ""}},
         1,
         {1}},
        {"a release elsewhere keeps the selection",
         {{'c', 1, ""}, {'c', 3, "c"}, {'p', 3, ""}, {'r', 5, ""}},
         3,
         {1, 3}},
        {"Ctrl+A", {{'c', 1, ""}, keyStep('A', ctrl)}, 1, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One grid serves the whole table, so leftovers of the previous case are cleared first.
        // Each case also opens with a plain click, which sets its own selection and anchor.
        f.view->DataController()->ClearSelection();
        controller()->SetFocusedRecordIndex(0);
        run(c.Steps);
        EXPECT_EQ(focusedRow(), c.Focused);
        EXPECT_EQ(selectedRows(), c.Selected);
    }
}

TEST_F(Selection, CtrlClickOnASelectedRowDeselectsItOnReleaseNotOnPress)
{
    click(rowPoint(1));
    click(rowPoint(3), "c");
    // The press stands alone here, because a full click would hide the moment between press and
    // release. Row 1 is already selected, so its toggle is put off and both rows are still
    // selected at this point.
    press(rowPoint(1), "c");
    EXPECT_EQ(selectedRows(), (std::set<int>{1, 3}));
    EXPECT_TRUE(controller()->IsSelectionPostponed());
    // The release on the same row carries out the postponed toggle, leaving row 3, and ends the
    // postponed state.
    release(rowPoint(1), "c");
    EXPECT_EQ(selectedRows(), (std::set<int>{3}));
    EXPECT_FALSE(controller()->IsSelectionPostponed());
}

TEST_F(Selection, TheSpaceAfterCtrlSpaceStartsNothing)
{
    click(rowPoint(2));
    key(VK_SPACE, {ssCtrl});
    // KeyPress() takes the character by reference and clears it when it consumes it, so a null
    // character afterwards means it went no further.
    QChar space(u' ');
    controller()->KeyPress(space);
    EXPECT_TRUE(space.isNull());
    // Only that one character is eaten.
    QChar next(u' ');
    controller()->KeyPress(next);
    EXPECT_EQ(next, QChar(u' '));
}

TEST_F(Selection, LeavingTheViewDropsALoneSelectedFocusedRowOnlyWithItsOption)
{
    struct Case {
        bool Option;
        bool TwoRows;
        std::set<int> After;
    };
    // Without the option row 2 stays selected. With it a lone selected row that has the focus is
    // dropped, but two selected rows both stay.
    for (const Case& c : {Case{false, false, {2}}, Case{true, false, {}}, Case{true, true, {2, 4}}}) {
        SCOPED_TRACE(testing::Message() << c.Option << c.TwoRows);
        f.view->OptionsSelection()->SetUnselectFocusedRecordOnExit(c.Option);
        // The previous case ended with RemoveFocus(), so the focus has to be given back before the
        // next clicks.
        focusSite();
        click(rowPoint(2));
        if (c.TwoRows) {
            click(rowPoint(4), "c");
            // The Ctrl+click left the focus on row 4. Moving it to row 2 by index keeps both rows
            // selected, so this case differs from the one before in the number of selected rows
            // and not in the focused row.
            controller()->SetFocusedRecordIndex(2);
        }
        controller()->RemoveFocus();
        EXPECT_EQ(selectedRows(), c.After);
    }
}

TEST_F(Selection, PullFocusingExtendsTheSelectionAsTheMouseMoves)
{
    f.view->OptionsBehavior()->SetPullFocusing(true);
    // The window system gives a pressed window the mouse; the messages
    // sent here do not.
    SetMouseCapture(site(), true);
    press(rowPoint(1));
    ASSERT_TRUE(controller()->IsPullFocusing());
    const TPoint p = rowPoint(3);
    // The press on row 1 set the anchor, so moving to row 3 with the button down selects 1 to 3,
    // as a Shift range would.
    site()->Perform(WM_MOUSEMOVE, WPARAM(MK_LBUTTON), MakeLParam(p.X, p.Y));
    EXPECT_EQ(focusedRow(), 3);
    EXPECT_EQ(selectedRows(), (std::set<int>{1, 2, 3}));
    // Below the rows the pull scrolls down with a timer.
    site()->Perform(WM_MOUSEMOVE, WPARAM(MK_LBUTTON), MakeLParam(p.X, site()->Height() + 20));
    EXPECT_EQ(controller()->PullFocusingScrollingDirection(), dirDown);
    // The tick is called by hand, so the test does not wait for a real timer. Afterwards the focus
    // is on the last record, 7, and the range still starts at anchor 1.
    controller()->PullFocusingScrollingTick(nullptr);
    EXPECT_EQ(focusedRow(), 7);
    EXPECT_EQ(selectedRows(), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    // The tick at the last record appends nothing.
    controller()->PullFocusingScrollingTick(nullptr);
    EXPECT_EQ(f.view->DataController()->GetRecordCount(), 8);
    // Letting go of the button has to end both the pull and its scrolling; a direction left set
    // would mean the scrolling was still on.
    release(p);
    EXPECT_FALSE(controller()->IsPullFocusing());
    EXPECT_EQ(controller()->PullFocusingScrollingDirection(), dirNone);
}

// ---- blocks of cells ------------------------------------------------------------------------------

struct CellBlocks : Selection {
    // Runs after the constructor of Selection, so the jobs and multi-select are already in place.
    // The layout is built again because the indicator adds an area that indicatorPoint() reads.
    CellBlocks()
    {
        f.view->OptionsSelection()->SetCellMultiSelect(true);
        f.view->OptionsView()->SetIndicator(true);
        f.grid->LayoutChanged();
        focusSite();
    }
    // Takes the horizontal position from the indicator and the vertical one from the row, so the
    // row must be in the current layout.
    TPoint indicatorPoint(int ARow) const
    {
        const TRect ind = info()->IndicatorLayout()->Bounds;
        return TPoint{ind.Left + 2, row(ARow)->Bounds.Top + 8};
    }
};

TEST_F(CellBlocks, ShiftExtendsTheColumnsFromTheAnchorAndAnIndicatorSelectsWholeRows)
{
    // The second argument of rowPoint() is the column, so the anchor cell is row 1, column 1.
    click(rowPoint(1, 1));
    EXPECT_EQ(selectedRows(), (std::set<int>{1}));
    EXPECT_EQ(selectedColumns(), (std::set<int>{1}));
    key(VK_RIGHT, {ssShift});
    EXPECT_EQ(controller()->FocusedItemIndex(), 2);
    EXPECT_EQ(selectedColumns(), (std::set<int>{1, 2}));
    EXPECT_EQ(selectedRows(), (std::set<int>{1}));
    // The anchor is still row 1, column 1 although the focus had moved to column 2, so the block
    // covers rows 1 to 3 and columns 1 to 3.
    click(rowPoint(3, 3), "s");
    EXPECT_EQ(selectedRows(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(selectedColumns(), (std::set<int>{1, 2, 3}));
    // Only the block's cells are drawn selected.
    EXPECT_TRUE(f.view->DrawDataCellSelected(row(2)->GridRecord(), f.view->VisibleColumns(2), nullptr, false));
    // Row 2 is selected, yet column 0 lies outside the block, so being in a selected row is not
    // enough for a cell to be drawn selected.
    EXPECT_FALSE(f.view->DrawDataCellSelected(row(2)->GridRecord(), f.view->VisibleColumns(0), nullptr, false));
    // A plain Left moves the block to the one focused cell.
    key(VK_LEFT);
    EXPECT_EQ(selectedRows(), (std::set<int>{3}));
    EXPECT_EQ(selectedColumns(), (std::set<int>{2}));

    // Built from the visible columns, so the check does not depend on how many the job list has.
    std::set<int> all;
    for (int i = 0; i < f.view->VisibleColumnCount(); ++i)
        all.insert(i);
    click(indicatorPoint(5));
    EXPECT_EQ(focusedRow(), 5);
    EXPECT_EQ(selectedRows(), (std::set<int>{5}));
    EXPECT_EQ(selectedColumns(), all);
    // A Shift range that starts from an indicator click keeps whole rows; it does not shrink to a
    // block of columns.
    click(indicatorPoint(6), "s");
    EXPECT_EQ(selectedRows(), (std::set<int>{5, 6}));
    EXPECT_EQ(selectedColumns(), all);
}

// Ctrl+C on a block of cells copies the block's columns only; rows chosen
// in the indicator copy every column.
TEST_F(CellBlocks, CtrlCCopiesOnlyTheColumnsOfTheBlock)
{
    // With captions copied too, the text would not consist of the two rows alone and the exact
    // comparison below would fail.
    f.view->OptionsBehavior()->SetCopyCaptionsToClipboard(false);
    click(rowPoint(1, 0));
    click(rowPoint(2, 1), "s");
    ASSERT_EQ(selectedColumns(), (std::set<int>{0, 1}));
    key('C', {ssCtrl});
    // Column 1 is empty for these jobs, so each line ends with the tab that separates the two
    // columns. The line break stands between the rows and not after the last one.
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("clip1.avi\t\r\nclip2.avi\t"));

    click(indicatorPoint(1));
    click(indicatorPoint(2), "s");
    key('C', {ssCtrl});
    const QStringList lines = Clipboard()->AsText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    // N columns are separated by N - 1 tabs, which shows that each visible column was copied,
    // empty ones included.
    EXPECT_EQ(lines[0].count(QLatin1Char('\t')), f.view->VisibleColumnCount() - 1);
}

TEST_F(CellBlocks, ClearingTheSelectionClearsTheColumnsAndAFreedColumnLeavesTheBlock)
{
    click(rowPoint(1, 1));
    click(rowPoint(2, 3), "s");
    ASSERT_EQ(selectedColumns(), (std::set<int>{1, 2, 3}));
    controller()->ClearSelection();
    EXPECT_TRUE(selectedRows().empty());
    EXPECT_EQ(controller()->SelectedColumnCount(), 0);
    click(rowPoint(1, 1));
    click(rowPoint(2, 3), "s");
    // This is column 1, from the first click; the Shift+click on column 3 extended the block
    // without moving the anchor.
    TvlGridColumn* anchor = controller()->CellSelectionAnchor();
    ASSERT_NE(anchor, nullptr);
    // A hidden anchor gives way to the focused column.
    anchor->SetVisible(false);
    EXPECT_EQ(controller()->CellSelectionAnchor(), controller()->FocusedColumn());
    anchor->SetVisible(true);
    // Showing the column again does not have to bring the anchor back by itself, so the test sets
    // it. With the column visible, index 2 below is again the middle of the block 1 to 3.
    controller()->SetCellSelectionAnchor(anchor);
    // Deleting a column must take it out of the block, otherwise the controller would hold a
    // dangling pointer. The count goes from three to two, and to one once the anchor is deleted as
    // well.
    delete f.view->VisibleColumns(2);
    EXPECT_EQ(controller()->SelectedColumnCount(), 2);
    delete anchor;
    EXPECT_EQ(controller()->CellSelectionAnchor(), nullptr);
    EXPECT_EQ(controller()->SelectedColumnCount(), 1);
}

}  // namespace
