// Dragging job rows to other controls with the drag of the control layer:
// the cursor for one or several rows, the drag text and its picture, and
// what a drag over the view does: the highlighted row, focusing on the
// way or on the drop, scrolling at the page's edges on the test's clock,
// and a group row's expand button opening under a resting drag.
#include "ui/grid/vlGridCustomTableViewDrag.h"

#include <gtest/gtest.h>

#include "TableInputFixture.h"
#include "ui/grid/vlGridCommon.h"

using namespace gridtest;

namespace {

// Forty job rows with the focus on row 1 in the file column, whose text is clip1.avi. The tests
// either run a whole drag with BeginDrag, DragTo and DragDone, or call the site's drag handlers
// directly through dragOver.
struct RecordDrag : TableInput {
    RecordDrag()
    {
        // Puts the start-up and shut-down of the grid's common unit on the list. Initialize runs
        // the first here and Finalize the second in the destructor, so each test has the drag
        // cursors.
        AddvlGridCommonUnit(Cursors);
        Cursors.Initialize();
        addJobs(40);
        // A drag text needs a focused cell.
        f.view->OptionsSelection()->SetCellSelect(true);
        focusSite();
        controller()->SetFocusedRecordIndex(1);
        controller()->SetFocusedItem(f.columns[JobListFixture::colFile]);
    }
    ~RecordDrag() override
    {
        // A failed ASSERT can leave a test in the middle of a drag. It is ended before the cursors
        // are given back and the view goes.
        CancelDrag();
        Cursors.Finalize();
    }
    TStartupList Cursors;
    TControl* target() const { return site(); }
    // Asks the site as the drag finds it under the pointer.
    void dragOver(const TPoint& P, TDragState AState = dsDragMove)
    {
        // The answer in accept is not used: these tests look at what the controller did with the
        // drag.
        bool accept = false;
        target()->DragOver(nullptr, P.X, P.Y, AState, accept);
    }
    // Looked up by index at each call, because changed data rebuilds the records and a kept
    // pointer would then be stale.
    TvlCustomGridRecord* record(int AIndex) const { return f.view->ViewData()->Records(AIndex); }
    TPoint screen(const TPoint& P) const { return site()->ClientToScreen(P); }
};

TEST_F(RecordDrag, OneRowOrSeveralGiveTheirCursorAndTheDropFindsTheTarget)
{
    f.view->OptionsSelection()->SetMultiSelect(true);
    controller()->SelectOnlyFocusedRecord();
    int drops = 0;
    // The target has to accept the drag, or the drop would not reach OnDragDrop.
    site()->OnDragOver =
        TDragOverEvent::FromFunction([](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; });
    site()->OnDragDrop = TDragDropEvent::FromFunction([&drops](TObject*, TObject*, int, int) { ++drops; });

    site()->BeginDrag(true);
    ASSERT_TRUE(site()->Dragging());
    EXPECT_EQ(site()->DragCursor(), crGridRecordDrag);
    // The drag works in screen coordinates, while rowPoint gives a point in the site, so it is
    // converted. The site is source and target at once.
    DragTo(screen(rowPoint(3)));
    EXPECT_EQ(Screen->Cursor(), crGridRecordDrag);
    // True ends the drag with a drop on the control under the pointer. False, as used further
    // down, ends it without one, so the count stays at 1.
    DragDone(true);
    EXPECT_EQ(drops, 1);

    // The modified click adds row 2 to the selected row 1, which makes two rows and calls for the
    // other cursor.
    click(rowPoint(2), "c");
    ASSERT_EQ(controller()->SelectedRecordCount(), 2);
    site()->BeginDrag(true);
    EXPECT_EQ(site()->DragCursor(), crGridRecordsDrag);
    DragTo(screen(rowPoint(4)));
    EXPECT_EQ(Screen->Cursor(), crGridRecordsDrag);
    DragDone(false);
    EXPECT_EQ(drops, 1);
    // If both cursors had the same number, the checks above could not tell them apart.
    EXPECT_NE(crGridRecordDrag, crGridRecordsDrag);
}

TEST_F(RecordDrag, TheDragTextComesFromTheFocusedCellAndSizesThePicture)
{
    // Without the option there is no text and no picture.
    site()->BeginDrag(true);
    EXPECT_TRUE(controller()->DragText().isEmpty());
    EXPECT_EQ(site()->GetDragImages(), nullptr);
    DragDone(false);

    f.view->OptionsBehavior()->SetDragDropText(true);
    site()->BeginDrag(true);
    EXPECT_EQ(controller()->DragText(), QStringLiteral("clip1.avi"));
    TDragImageList* images = site()->GetDragImages();
    ASSERT_NE(images, nullptr);
    const TFont* font = f.grid->Font();
    // The 35 pixels are the gap of 25 left of the frame and 5 on each side of the text, the same
    // places the picture test looks at. The height adds 10 to that of the text.
    EXPECT_EQ(images->Width(), TextWidthForFont(font, QStringLiteral("clip1.avi")) + 35);
    EXPECT_EQ(images->Height(), TextHeightForFont(font, QStringLiteral("clip1.avi")) + 10);
    DragDone(false);

    // The view's handler has the last word.
    f.view->SetOnGetDragDropText(TvlGridGetDragDropTextEvent::FromFunction(
        [](TvlCustomGridTableView*, TvlCustomGridRecord* ARecord, TvlCustomGridTableItem*, String& AText) {
            // The handler receives the text of the focused cell and changes it in place, so
            // clip1.avi becomes "clip1.avi of row 1".
            AText = QStringLiteral("%1 of row %2").arg(AText).arg(ARecord->Index());
        }));
    site()->BeginDrag(true);
    EXPECT_EQ(controller()->DragText(), QStringLiteral("clip1.avi of row 1"));
    DragDone(false);
}

TEST_F(RecordDrag, ThePictureIsTheBackgroundWithAFramedTextRightOfAGap)
{
    f.view->OptionsBehavior()->SetDragDropText(true);
    // A colour of its own for the text, so its pixels can be counted apart from the background and
    // the frame.
    f.background->SetTextColor(clRed);
    site()->BeginDrag(true);
    const TPoint size = controller()->GetDragImagesSize();
    TBitmap bitmap;
    bitmap.SetSize(size.X, size.Y);
    {
        TvlCanvas canvas(bitmap.Canvas());
        // The bitmap starts out blue, so a spot that the drawing leaves untouched is not taken for
        // the background.
        canvas.FillRectByColor(Rect(0, 0, size.X, size.Y), clBlue);
        controller()->DrawDragImage(&canvas, Rect(0, 0, size.X, size.Y));
    }
    // The picture is complete by now, so the drag ends before the checks that may stop the test.
    DragDone(false);
    const QImage image = bitmap.ToImage();
    const QRgb background = TableJobList::rgb(f.background->Color());
    // The gap left of the frame is all background.
    for (int y = 0; y < size.Y; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ(image.pixel(x, y), background) << x << "," << y;
    // Column 25 is the left side of the frame. A dotted line colours only part of its pixels, so
    // more than a third of the height is asked for and not all of it. Text is counted by its exact
    // colour, which smoothed edges miss, hence the low limit.
    int frame = 0, text = 0;
    for (int y = 0; y < size.Y; ++y) {
        frame += image.pixel(25, y) != background;
        for (int x = 30; x < size.X - 5; ++x)
            text += image.pixel(x, y) == TableJobList::rgb(clRed);
    }
    EXPECT_GT(frame, size.Y / 3) << "a dotted frame line at the gap's edge";
    EXPECT_GT(text, 10) << "the text in the style's text colour";
}

TEST_F(RecordDrag, TheRowUnderTheDragIsHighlightedUntilItLeavesOrEnds)
{
    // Whole rows drawn selected, also while the grid has no focus.
    f.view->OptionsSelection()->SetCellSelect(false);
    f.view->OptionsSelection()->SetHideSelection(false);
    // The colour of row 3 before any drag. It must differ from the selection colour, or the later
    // comparisons would prove nothing.
    const QRgb plain = render().pixel(rowPoint(3).X, rowPoint(3).Y);
    ASSERT_NE(plain, rgb(f.selection->Color()));
    dragOver(rowPoint(2));
    EXPECT_EQ(controller()->DragHighlightedRecord(), record(2));
    dragOver(rowPoint(3));
    EXPECT_EQ(controller()->DragHighlightedRecord(), record(3));
    // The highlighted row is drawn as selected and active although neither selection nor focus has
    // moved. Only one row has this at a time: row 2 lost it when the drag went on to row 3.
    EXPECT_TRUE(f.view->DrawRecordSelected(record(3)));
    EXPECT_TRUE(f.view->DrawRecordActive(record(3)));
    EXPECT_FALSE(f.view->DrawRecordSelected(record(2)));
    EXPECT_EQ(render().pixel(rowPoint(3).X, rowPoint(3).Y), rgb(f.selection->Color()));
    const TRect headerCell = header()->Items(0)->Bounds;
    // A header cell is no record, so the highlight goes and row 3 gets its plain colour back.
    dragOver(TPoint{headerCell.Left + 5, headerCell.Top + 5});
    EXPECT_EQ(controller()->DragHighlightedRecord(), nullptr);
    EXPECT_EQ(render().pixel(rowPoint(3).X, rowPoint(3).Y), plain);

    dragOver(rowPoint(4));
    dragOver(rowPoint(4), dsDragLeave);
    EXPECT_EQ(controller()->DragHighlightedRecord(), nullptr) << "a drag that leaves takes its highlight along";
    dragOver(rowPoint(4));
    f.AddJob(QStringLiteral("late.avi"), String(), String());
    EXPECT_EQ(controller()->DragHighlightedRecord(), nullptr) << "changed data rebuilds the records";

    // Through the drag itself; its end clears the highlight.
    site()->BeginDrag(true);
    // The steps above called the handler directly. This one goes through the control layer, so the
    // end of the drag is covered as well.
    DragTo(screen(rowPoint(5)));
    EXPECT_EQ(controller()->DragHighlightedRecord(), record(5));
    DragDone(false);
    EXPECT_EQ(controller()->DragHighlightedRecord(), nullptr);

    f.view->OptionsBehavior()->SetDragHighlighting(false);
    dragOver(rowPoint(2));
    EXPECT_EQ(controller()->DragHighlightedRecord(), nullptr);
}

TEST_F(RecordDrag, DragFocusingFocusesOnTheWayOrOnTheDrop)
{
    // The focused row expected after each of the three steps in the loop: over row 2, leaving at
    // row 3, and a drop on row 4.
    struct Case {
        TvlGridDragFocusing Focusing;
        int AfterOver, AfterLeave, AfterDrop;
    };
    // From row 1, dfNone never moves the focus. dfDragOver takes it to 2 and leaves it there, as
    // neither the leave nor the drop focuses. dfDragDrop waits for the drop and goes to 4.
    const Case cases[] = {{dfNone, 1, 1, 1}, {dfDragOver, 2, 2, 2}, {dfDragDrop, 1, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Focusing));
        // Each case starts again from row 1, as the one before may have left the focus elsewhere.
        controller()->SetFocusedRecordIndex(1);
        f.view->OptionsBehavior()->SetDragFocusing(c.Focusing);
        dragOver(rowPoint(2));
        EXPECT_EQ(focusedRow(), c.AfterOver);
        dragOver(rowPoint(3), dsDragLeave);
        EXPECT_EQ(focusedRow(), c.AfterLeave);
        target()->DragDrop(nullptr, rowPoint(4).X, rowPoint(4).Y);
        EXPECT_EQ(focusedRow(), c.AfterDrop);
    }
}

TEST_F(RecordDrag, Resting15PixelsInsideTheRowsScrollsALineEvery20Ms)
{
    // Starts at row 5 to leave room for scrolling up.
    controller()->SetTopRecordIndex(5);
    TRect band;
    info()->VertScrollBand(band);
    const int x = rowPoint(0).X;
    // Two pixels below the top of the band lies inside the margin of 15, and so does the next
    // point at three. The point at 40 used later is outside it.
    dragOver(TPoint{x, band.Top + 2});
    EXPECT_EQ(controller()->DragScrollDirection(), dirUp);
    TvlTimer* timer = controller()->DragScrollTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(Clock.DueIn(timer->EventID()), 20);
    dragOver(TPoint{x, band.Top + 3});  // moving on in the margin keeps the pace
    Clock.Advance(20);
    EXPECT_EQ(controller()->TopRecordIndex(), 4);
    // Two periods of 20 ms scroll two lines, from 4 to 2.
    Clock.Advance(40);
    EXPECT_EQ(controller()->TopRecordIndex(), 2);

    dragOver(TPoint{x, band.Top + 40});
    EXPECT_EQ(controller()->DragScrollDirection(), dirNone);
    // Long enough for five more lines if the timer were still running.
    Clock.Advance(100);
    EXPECT_EQ(controller()->TopRecordIndex(), 2);

    dragOver(TPoint{x, band.Bottom - 2});
    EXPECT_EQ(controller()->DragScrollDirection(), dirDown);
    Clock.Advance(20);
    EXPECT_EQ(controller()->TopRecordIndex(), 3);
    // A leave stops the scrolling even though its point is still inside the margin.
    dragOver(TPoint{x, band.Bottom - 2}, dsDragLeave);
    Clock.Advance(100);
    EXPECT_EQ(controller()->TopRecordIndex(), 3);

    // The end of the drag stops it too.
    site()->BeginDrag(true);
    DragTo(screen(TPoint{x, band.Bottom - 2}));
    EXPECT_EQ(controller()->DragScrollDirection(), dirDown);
    DragDone(false);
    EXPECT_EQ(controller()->DragScrollDirection(), dirNone);
    // The timer fetched at the first scroll is asked once more, so it has to outlive the drag:
    // ending the drag stops it but does not free it.
    EXPECT_FALSE(Clock.IsRunning(timer->EventID()));

    f.view->OptionsBehavior()->SetDragScrolling(false);
    dragOver(TPoint{x, band.Top + 2});
    EXPECT_EQ(controller()->DragScrollDirection(), dirNone);
}

// Jobs grouped by their size: collapsed group rows with expand buttons.
struct GroupDrag : RecordDrag {
    // The base has already added the jobs. Two rows get 1 MB and two get 2 MB, then grouping by
    // that column and collapsing leaves group rows on screen, so the row indexes in these tests
    // count groups.
    GroupDrag()
    {
        for (int i = 0; i < 4; ++i)
            f.view->DataController()->SetValue(i, JobListFixture::colFileSize, Variant(i < 2 ? "1 MB" : "2 MB"));
        f.columns[JobListFixture::colFileSize]->SetGroupIndex(0);
        f.view->ViewData()->Collapse(true);
        f.grid->LayoutChanged();
    }
    // A point on the expand button of the row on screen at AIndex, found by
    // asking the view.
    TPoint expandButton(int AIndex) const
    {
        const TRect r = rows()->GetItem(AIndex)->Bounds;
        // Walks along the middle of the row from its left side and takes the first point with the
        // expand button's hit test code, so no button size or indent is built into the test.
        for (int x = r.Left; x < r.Right; ++x) {
            const TPoint p{x, (r.Top + r.Bottom) / 2};
            if (f.view->GetHitTest(p)->HitTestCode() == 108)
                return p;
        }
        // This marks the test as failed but does not stop it, so a point still has to be returned.
        ADD_FAILURE() << "no expand button on row " << AIndex;
        return TPoint{0, 0};
    }
    TvlCustomGrid* grid() const { return f.grid; }
};

TEST_F(GroupDrag, AGroupRowsExpandButtonOpensAfterTheWaitAndAMoveAwayCancelsIt)
{
    TvlCustomGridRecord* group = record(0);
    ASSERT_TRUE(group->GetExpandable());
    ASSERT_FALSE(group->Expanded());
    ASSERT_EQ(grid()->DragOpeningWaitTime(), 800);
    dragOver(expandButton(0));
    const auto* info = dynamic_cast<const TvlGridDragOpenInfoExpand*>(grid()->Controller()->DragOpenInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GridRecord, group);
    Clock.Advance(500);
    dragOver(expandButton(0));  // the same button: the wait goes on
    // 500 + 299 is 799 ms, one short of the wait of 800, and the next millisecond opens the group.
    // Had the second dragOver begun the wait anew, it would open only at 1300.
    Clock.Advance(299);
    EXPECT_FALSE(record(0)->Expanded());
    Clock.Advance(1);
    EXPECT_TRUE(record(0)->Expanded());
    // A wait that has run out is dropped, so the same button does not fire twice.
    EXPECT_EQ(grid()->Controller()->DragOpenInfo(), nullptr);

    // Moving off the button, leaving, or the view's option off: nothing opens.
    record(0)->Collapse(false);
    // The rows below moved when the group opened, so the layout is brought up to date before the
    // next button is searched for.
    f.grid->LayoutChanged();
    const int other = 2;
    ASSERT_FALSE(record(other)->Expanded());
    dragOver(expandButton(other));
    // Short of the 800 ms, so the wait is still pending when the drag moves off the button.
    Clock.Advance(700);
    dragOver(rowPoint(1));  // on another group row's caption
    EXPECT_EQ(grid()->Controller()->DragOpenInfo(), nullptr);
    dragOver(expandButton(other));
    dragOver(expandButton(other), dsDragLeave);
    f.view->OptionsBehavior()->SetDragOpening(false);
    dragOver(expandButton(other));
    EXPECT_EQ(grid()->Controller()->DragOpenInfo(), nullptr);
    // Far longer than a wait, so one left over from the steps above would have opened the group by
    // now.
    Clock.Advance(2000);
    EXPECT_FALSE(record(other)->Expanded());
}

TEST_F(GroupDrag, ADragStartsOnlyWhereAPressActsOnARecord)
{
    const TRect headerCell = header()->Items(1)->Bounds;
    // The same row gives both answers: its caption can start a drag, its expand button cannot.
    EXPECT_TRUE(controller()->CanDrag(rowPoint(1).X, rowPoint(1).Y));
    EXPECT_FALSE(controller()->CanDrag(headerCell.Left + 5, headerCell.Top + 5)) << "a header drag moves its column";
    const TPoint button = expandButton(1);
    EXPECT_FALSE(controller()->CanDrag(button.X, button.Y)) << "a press there expands";
}

TEST_F(GroupDrag, RebuiltRecordsEndTheWaitOnOneOfThem)
{
    dragOver(expandButton(0));
    ASSERT_NE(grid()->Controller()->DragOpenInfo(), nullptr);
    // Half of the wait, so it is pending when the records are rebuilt.
    Clock.Advance(400);
    // New data frees the record objects the wait was kept for.
    f.AddJob(QStringLiteral("late.avi"), String(), String());
    EXPECT_EQ(grid()->Controller()->DragOpenInfo(), nullptr);
    // Goes well past the 800 ms. A wait that was still alive would act on a record that no longer
    // exists.
    Clock.Advance(1000);
    EXPECT_FALSE(record(0)->Expanded());

    // The end of the drag ends a wait as well.
    site()->BeginDrag(true);
    // A wait begun by a real drag, so that DragDone has one to end.
    DragTo(screen(expandButton(0)));
    ASSERT_NE(grid()->Controller()->DragOpenInfo(), nullptr);
    DragDone(false);
    EXPECT_EQ(grid()->Controller()->DragOpenInfo(), nullptr);
}

}  // namespace
