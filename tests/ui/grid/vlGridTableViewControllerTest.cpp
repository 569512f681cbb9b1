// The table view's hit tests and controller on the job list: what lies at a
// point, the horizontal position and scroll bars, the arrow keys, and
// sizing columns and rows by dragging their edges through the site.
#include "ui/grid/vlGridTableViewController.h"

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlTextEdit.h"

using namespace gridtest;

namespace {

// Mouse input travels as window messages through the site, the way real input would, while keys,
// scroll codes and positions go straight to the controller. Each test sets options or adds jobs,
// calls LayoutChanged, and then reads rectangles from the view info, because the points it clicks
// are worked out from the laid-out bounds. Results are read back from the controller, the columns
// and a fresh layout. MovingColumns builds on the same helpers for header drags.
struct TableController : TableJobList {
    // The cast is unchecked: it relies on the fixture's view being a table view, whose controller
    // is a TvlGridTableController.
    TvlGridTableController* controller() const { return static_cast<TvlGridTableController*>(f.view->Controller()); }
    std::unique_ptr<TvlCustomGridHitTest> hitTest(int X, int Y) const { return info()->GetHitTestXY(X, Y); }
    void send(UINT AMsg, int X, int Y)
    {
        // As in Windows, the key flags tell which buttons are down once the message has happened,
        // so a button-up carries none while presses, moves and double clicks carry MK_LBUTTON.
        site()->Perform(AMsg, AMsg == WM_LBUTTONUP ? WPARAM(0) : WPARAM(MK_LBUTTON), MakeLParam(X, Y));
    }
    // One press, one move, one release at the target. With equal start and target the move still
    // arrives but covers no distance, which tests use as a press without dragging.
    void drag(int X, int Y, int ToX, int ToY)
    {
        send(WM_LBUTTONDOWN, X, Y);
        send(WM_MOUSEMOVE, ToX, ToY);
        send(WM_LBUTTONUP, ToX, ToY);
    }
    void key(uint16_t AKey)
    {
        uint16_t k = AKey;
        controller()->KeyDown(k, TShiftState());
    }
    // Column widths that add up to more than the client: 845 pixels.
    void fixedWidths()
    {
        // With automatic width off the columns keep their own widths instead of being fitted to
        // the client, so there is something to scroll.
        f.view->OptionsView()->SetColumnAutoWidth(false);
        f.grid->LayoutChanged();
    }
    // The widths as laid out, in header order, not the stored Width() of the columns. A drag shows
    // up here only once the layout has taken it in.
    std::vector<int> headerWidths() const
    {
        std::vector<int> result;
        for (int i = 0; i < header()->Count(); ++i)
            result.push_back(header()->Items(i)->RealWidth());
        return result;
    }
};

// ---- hit tests ------------------------------------------------------------------------------------

TEST_F(TableController, PointsOnTheTablePartsGiveTheirCodesWithColumnsAndRecords)
{
    addJobs(5);
    f.view->OptionsView()->SetIndicator(true);
    f.view->OptionsCustomize()->SetDataRowSizing(true);
    f.view->OptionsView()->SetFooter(true);
    f.view->OptionsView()->SetGroupByBox(true);
    f.grid->LayoutChanged();
    // Taken by value after the last LayoutChanged: the indicator, footer and group-by box all
    // change where things lie, so rectangles read earlier would point at the wrong places.
    const TRect h0 = header()->Items(0)->Bounds;
    const TRect h1 = header()->Items(1)->Bounds;
    const TRect ind = info()->IndicatorLayout()->Bounds;
    TvlCustomGridRowViewInfo* row1 = row(1);
    const TRect footer = info()->FooterLayout()->Bounds;
    const TRect box = info()->GroupByBoxLayout()->Bounds;
    // A null Column or a RecordIndex of -1 means that this part is not checked for the case.
    // ContainerKind is compared only when Column is set.
    struct Case {
        const char* Where;
        TPoint P;
        int Code;
        TvlGridColumn* Column;
        int ContainerKind;
        int RecordIndex;
        TCursor Cursor;
    };
    TvlGridColumn* c0 = f.columns[JobListFixture::colFile];
    TvlGridColumn* c1 = f.columns[JobListFixture::colTotalTime];
    // The sizing zone lies on both sides of a border and belongs to the column on its left: 3
    // pixels before and 3 pixels after h0.Right both name column 0, although the second point is
    // inside header 1, and at 5 pixels after it the caption of column 1 takes over. Row edges work
    // the same way: 3 pixels below row 1 is inside row 2 but still sizes row 1.
    const Case cases[] = {
        {"header caption", {h1.Left + 10, h1.Top + 5}, 202, c1, 2, -1, crDefault},
        {"edge left of the border", {h0.Right - 3, h0.Top + 5}, 203, c0, 2, -1, crGridColumnSizing},
        {"edge inside the next header", {h0.Right + 3, h0.Top + 5}, 203, c0, 2, -1, crGridColumnSizing},
        {"past the edge", {h0.Right + 5, h0.Top + 5}, 202, c1, 2, -1, crDefault},
        {"group-by box", {box.Left + 5, box.Top + 5}, 201, nullptr, -1, -1, crDefault},
        {"footer under a column", {h1.Left + 10, footer.Top + footer.Height() / 2}, 206, c1, 4, -1, crDefault},
        {"indicator beside the header", {ind.Left + 2, h0.Top + 5}, 212, nullptr, -1, -1, crDefault},
        {"indicator beside row 1", {ind.Left + 2, row1->Bounds.Top + 8}, 209, nullptr, -1, 1, crDefault},
        {"row 1's bottom edge", {ind.Left + 2, row1->Bounds.Bottom - 2}, 210, nullptr, -1, 1, crGridRowSizing},
        {"just below it, in row 2's item", {ind.Left + 2, row1->Bounds.Bottom + 3}, 210, nullptr, -1, 1, crGridRowSizing},
        {"a cell", {h1.Left + 10, row1->Bounds.Top + 8}, 107, nullptr, -1, 1, crDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Where);
        std::unique_ptr<TvlCustomGridHitTest> hit = hitTest(c.P.X, c.P.Y);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->HitTestCode(), c.Code);
        EXPECT_EQ(hit->Cursor(), c.Cursor);
        // The controller is asked separately for the same point and must agree with the hit test.
        EXPECT_EQ(controller()->GetCursor(c.P.X, c.P.Y), c.Cursor);
        if (c.Column != nullptr) {
            // The checked cast proves the hit test's class first; the unchecked casts of the copy
            // below lean on that and on Clone keeping the class.
            auto* columnHit = dynamic_cast<TvlCustomGridColumnHitTest*>(hit.get());
            ASSERT_NE(columnHit, nullptr);
            EXPECT_EQ(columnHit->TargetColumn, c.Column);
            EXPECT_EQ(columnHit->TargetContainerKind, c.ContainerKind);
            // A copy keeps what the original names.
            std::unique_ptr<TvlCustomGridHitTest> copy = hit->Clone();
            EXPECT_EQ(static_cast<TvlCustomGridColumnHitTest*>(copy.get())->TargetColumn, c.Column);
            EXPECT_EQ(static_cast<TvlCustomGridColumnHitTest*>(copy.get())->TargetContainerKind, c.ContainerKind);
        }
        if (c.RecordIndex != -1) {
            // This also covers the plain cell, whose hit test must name its record even though no
            // column is checked for it.
            auto* recordHit = dynamic_cast<TvlGridRecordHitTest*>(hit.get());
            ASSERT_NE(recordHit, nullptr);
            ASSERT_NE(recordHit->GetRecord(), nullptr);
            EXPECT_EQ(recordHit->GetRecord()->Index(), c.RecordIndex);
        }
    }
}

TEST_F(TableController, HeadersThatCannotSizeOrMoveOfferNoDrag)
{
    // The status column is neither sizable nor movable; moving is off in
    // the job list for every column.
    const TRect status = header()->Items(header()->Count() - 1)->Bounds;
    // Two pixels inside the right border would be the sizing edge (203) on a sizable column, as it
    // is for the file column; here it must fall back to the caption code.
    auto hit = hitTest(status.Right - 2, status.Top + 5);
    EXPECT_EQ(hit->HitTestCode(), 202);
    EXPECT_EQ(hit->DragAndDropObjectClass(), nullptr);
    const TRect file = header()->Items(0)->Bounds;
    // The middle of a sizable header offers no drag because moving is off, while one pixel inside
    // its right border the sizing drag is offered.
    EXPECT_EQ(hitTest(file.Left + 20, file.Top + 5)->DragAndDropObjectClass(), nullptr);
    EXPECT_NE(hitTest(file.Right - 1, file.Top + 5)->DragAndDropObjectClass(), nullptr);
}

TEST_F(TableController, TheRowIndicatorShowsTheSelectRowCursorInMultiSelection)
{
    addJobs(3);
    f.view->OptionsView()->SetIndicator(true);
    f.view->OptionsSelection()->SetMultiSelect(true);
    f.grid->LayoutChanged();
    const TRect ind = info()->IndicatorLayout()->Bounds;
    // The same spot shows crDefault under single selection in the hit test table above; only the
    // MultiSelect option makes the difference.
    auto hit = hitTest(ind.Left + 2, row(0)->Bounds.Top + 8);
    // Stops the test before the unchecked cast below if the point is not on a row indicator.
    ASSERT_EQ(hit->HitTestCode(), 209);
    EXPECT_TRUE(static_cast<TvlGridRowIndicatorHitTest*>(hit.get())->SelectsMultiple);
    EXPECT_EQ(hit->Cursor(), crGridSelectRow);
}

// ---- horizontal position and scroll bars ------------------------------------------------------

TEST_F(TableController, LeftPosIsClampedToTheColumnsBeyondTheClient)
{
    fixedWidths();
    // The farthest the columns can scroll: 845 pixels of columns in an 812 pixel client leave 33,
    // so asking for 100 gives 33.
    const int room = info()->ColumnsWidth() - info()->ClientWidth();
    ASSERT_EQ(room, 845 - 812);
    int changes = 0;
    f.view->SetOnLeftPosChanged(TNotifyEvent::FromFunction([&](TObject*) { ++changes; }));
    for (const auto& [value, expected] : std::vector<std::pair<int, int>>{{-5, 0}, {10, 10}, {100, room}, {room, room}, {0, 0}}) {
        SCOPED_TRACE(value);
        controller()->SetLeftPos(value);
        EXPECT_EQ(controller()->LeftPos(), expected);
    }
    // -5 left 0 where it was; setting room twice changed it once.
    EXPECT_EQ(changes, 3);
    // The header moved with it.
    controller()->SetLeftPos(20);
    // Read without a LayoutChanged in between: setting the position must move the header bounds by
    // itself.
    EXPECT_EQ(header()->Items(0)->Bounds.Left, info()->IndicatorLayout()->CalculateWidth() - 20);

    // Columns narrower than the client: every value is 0.
    f.view->OptionsView()->SetColumnAutoWidth(true);
    // The position is still 20 when automatic width goes on. The layout itself has to bring it
    // back into the new range, without another SetLeftPos.
    f.grid->LayoutChanged();
    EXPECT_EQ(controller()->LeftPos(), 0);
    controller()->SetLeftPos(15);
    EXPECT_EQ(controller()->LeftPos(), 0);
}

// A column's cell in the focused row counts as clipped only while the view
// cuts part of it: scrolled out at the left, or at the client's right edge.
TEST_F(TableController, TheFocusedCellIsClippedOnlyWhereTheClientCutsIt)
{
    addJobs(3);
    fixedWidths();
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    TvlGridColumn* status = f.columns[JobListFixture::colStatus];
    // Both the record and the item are focused before a position is set, so any scrolling that
    // focusing may cause cannot influence the checks.
    controller()->SetFocusedRecordIndex(1);
    controller()->SetFocusedItem(file);
    controller()->SetLeftPos(0);
    EXPECT_FALSE(file->IsFocusedCellClipped());
    controller()->SetLeftPos(10);
    // Ten pixels of the first column are now scrolled out at the left.
    EXPECT_TRUE(file->IsFocusedCellClipped());
    controller()->SetFocusedItem(status);
    controller()->SetLeftPos(0);
    // At position 0 the columns' excess over the client falls on the last column, which is status.
    EXPECT_TRUE(status->IsFocusedCellClipped());
    // The farthest position lines the right edge of the last column up with the client's edge, so
    // nothing of it is cut any more.
    controller()->SetLeftPos(info()->ColumnsWidth() - info()->ClientWidth());
    EXPECT_FALSE(status->IsFocusedCellClipped());
}

TEST_F(TableController, ScrollBarsAndScrollCodes)
{
    fixedWidths();
    // A height of 200 is too low for 50 rows, so there is a vertical range to scroll as well.
    setClientWidth(812, 200);
    addJobs(50);
    // Fills the scroll bars' data from the current layout; it comes after the jobs are added so
    // that the range counts all 50.
    controller()->InitScrollBarsParameters();
    const TvlScrollBarData& v = site()->VScrollBar()->Data;
    // Max is the index of the last record, not the count. With a page of p records the last
    // position is 49 - p + 1, the 50 - page that the tracking case below expects.
    EXPECT_EQ(v.Max, 49);
    EXPECT_EQ(v.PageSize, controller()->VisibleRecordCount());
    EXPECT_EQ(v.Position, 0);
    const TvlScrollBarData& h = site()->HScrollBar()->Data;
    // The horizontal bar counts pixels instead of records. With 845 pixels of columns and a page
    // of 812 it ends at 844 - 812 + 1 = 33, the same limit LeftPos is clamped to.
    EXPECT_EQ(h.Max, info()->ColumnsWidth() - 1);
    EXPECT_EQ(h.PageSize, info()->ClientWidth());

    // LeftPos and Top are the state expected after the step, on top of what the steps before it
    // left behind.
    struct Case {
        TScrollBarKind Kind;
        TScrollCode Code;
        int Pos;
        int LeftPos;
        int Top;
    };
    const int room = info()->ColumnsWidth() - info()->ClientWidth();
    const int page = controller()->VisibleRecordCount();
    // The steps build on each other, so their order matters. Horizontally a line is 10 pixels and
    // a page is cut to room; tracking to 7 moves at once, while scPosition with 30 leaves the 7
    // alone. Vertically a line goes to record 1, and the page down from there ends at page, not
    // page + 1: it moves by page - 1 and keeps one row in sight. Tracking to 1000 and -3 is
    // clamped to 50 - page and 0.
    const Case cases[] = {
        {sbHorizontal, scLineDown, 0, 10, 0},      {sbHorizontal, scLineUp, 0, 0, 0},
        {sbHorizontal, scPageDown, 0, room, 0},    {sbHorizontal, scTrack, 7, 7, 0},
        {sbHorizontal, scPosition, 30, 7, 0},      {sbVertical, scLineDown, 0, 7, 1},
        {sbVertical, scPageDown, 0, 7, page},      {sbVertical, scLineUp, 0, 7, page - 1},
        {sbVertical, scTrack, 1000, 7, 50 - page}, {sbVertical, scTrack, -3, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Code));
        // Scroll takes the position by reference and hands back the one in effect, so it needs a
        // variable: an scPosition of 30 comes back as 7.
        int pos = c.Pos;
        controller()->Scroll(c.Kind, c.Code, pos);
        EXPECT_EQ(controller()->LeftPos(), c.LeftPos);
        EXPECT_EQ(controller()->TopRecordIndex(), c.Top);
        EXPECT_EQ(pos, c.Kind == sbHorizontal ? c.LeftPos : c.Top);
    }
}

// ---- keys ---------------------------------------------------------------------------------------

TEST_F(TableController, ArrowKeysMoveBetweenRowsAndScrollWhenNoCellIsLeft)
{
    fixedWidths();
    setClientWidth(812, 200);
    addJobs(50);
    controller()->SetFocusedRecordIndex(0);
    const int visible = controller()->VisibleRecordCount();
    // From row 0, visible - 1 presses reach the last row that is fully on screen, which must not
    // scroll yet.
    for (int i = 1; i < visible; ++i)
        key(VK_DOWN);
    EXPECT_EQ(controller()->FocusedRecordIndex(), visible - 1);
    EXPECT_EQ(controller()->TopRecordIndex(), 0);
    // Down at the last visible row scrolls one.
    key(VK_DOWN);
    EXPECT_EQ(controller()->FocusedRecordIndex(), visible);
    EXPECT_EQ(controller()->TopRecordIndex(), 1);
    key(VK_UP);
    // Row visible - 1 is still in view with the top at 1, so going up only moves the focus.
    EXPECT_EQ(controller()->FocusedRecordIndex(), visible - 1);

    // The job list's cells cannot be focused: Left and Right scroll.
    key(VK_LEFT);
    EXPECT_EQ(controller()->LeftPos(), 0);
    key(VK_RIGHT);
    // The same 10 pixel step as a horizontal scLineDown.
    EXPECT_EQ(controller()->LeftPos(), 10);
    key(VK_LEFT);
    EXPECT_EQ(controller()->LeftPos(), 0);
    // End and Home go to the last and first record here, not to the ends of a row.
    key(VK_END);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 49);
    key(VK_HOME);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 0);
}

// ---- sizing -------------------------------------------------------------------------------------

TEST_F(TableController, DraggingColumnZerosEdgeWithAutoWidthNarrowsOnlyTheColumnsRight)
{
    addJobs(3);
    const std::vector<int> before = headerWidths();
    const TRect h0 = header()->Items(0)->Bounds;
    // Collects the column of each size event, so the comparison below checks both which column was
    // reported and that it was reported once.
    std::vector<TvlGridColumn*> sized;
    f.view->SetOnColumnSizeChanged(
        TvlGridColumnEvent::FromFunction([&](TvlGridTableView*, TvlGridColumn* AColumn) { sized.push_back(AColumn); }));

    // A press without moving changes nothing.
    drag(h0.Right - 1, h0.Top + 5, h0.Right - 1, h0.Top + 5);
    EXPECT_EQ(headerWidths(), before);
    EXPECT_TRUE(sized.empty());

    // Pressed one pixel inside the border and released 39 beyond it: the pointer travels 40
    // pixels, and the width must grow by that distance rather than jump by the grab offset.
    drag(h0.Right - 1, h0.Top + 5, h0.Right + 39, h0.Top + 5);
    EXPECT_EQ(sized, std::vector<TvlGridColumn*>{f.columns[JobListFixture::colFile]});
    // The release must end the drag and clear the column being sized.
    EXPECT_EQ(controller()->SizingColumn(), nullptr);
    const std::vector<int> after = headerWidths();
    EXPECT_EQ(after[0], before[0] + 40);
    // The status column keeps its width; the others between give the room.
    EXPECT_EQ(after.back(), before.back());
    int given = 0;
    // Skips the dragged column at the front and status at the back. None of the columns between
    // may grow, and together they must give exactly the 40 pixels, so the total still fills the
    // client.
    for (size_t i = 1; i + 1 < after.size(); ++i) {
        EXPECT_LE(after[i], before[i]) << i;
        given += before[i] - after[i];
    }
    EXPECT_EQ(given, 40);
    // The widths in effect are the stored ones now.
    EXPECT_EQ(f.columns[JobListFixture::colFile]->Width(), after[0]);
}

TEST_F(TableController, TheColumnMinimumStopsTheDragAndADoubleClickGivesTheBestFit)
{
    fixedWidths();
    addJobs(3);
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    // The minimum has to be in place before the drag, because the drag is what it limits.
    file->SetMinWidth(60);
    f.grid->LayoutChanged();
    const TRect h0 = header()->Items(0)->Bounds;
    // Taken literally this drag asks for a width of 6: from one pixel inside the right border to 5
    // pixels from the left one. The minimum holds it at 60.
    drag(h0.Right - 1, h0.Top + 5, h0.Left + 5, h0.Top + 5);
    EXPECT_EQ(file->Width(), 60);

    file->SetMinWidth(0);

    // Read again because the drag has moved the border, and the double click has to land on the
    // new one.
    const TRect edge = header()->Items(0)->Bounds;
    const int bestFit = file->GetBestFitWidth();
    // The column is 60 wide now, so a best fit below that makes sure the double click has
    // something to change. That is also why the minimum was taken away first.
    ASSERT_LT(bestFit, 60);
    int sizedEvents = 0;
    f.view->SetOnColumnSizeChanged(TvlGridColumnEvent::FromFunction([&](TvlGridTableView*, TvlGridColumn*) { ++sizedEvents; }));
    // The double click message is sent without the ordinary press and release that precede it in
    // Windows; the release after it completes the gesture.
    send(WM_LBUTTONDBLCLK, edge.Right - 1, edge.Top + 5);
    send(WM_LBUTTONUP, edge.Right - 1, edge.Top + 5);
    EXPECT_EQ(file->Width(), bestFit);
    EXPECT_EQ(sizedEvents, 1);
}

// Best fit on a double click also makes room for the caption and the
// summaries the column shows, never narrowing a column below its caption.
TEST_F(TableController, ABestFitNeverCutsTheCaptionOrTheFootersOfItsColumn)
{
    fixedWidths();
    addJobs(3);  // "Current Time" stays empty: the caption is the widest thing
    TvlGridColumn* time = f.columns[JobListFixture::colTime];
    time->SetWidth(30);
    f.grid->LayoutChanged();
    TvlGridColumnHeaderViewInfo* h = header()->Items(time->VisibleIndex());
    // Makes sure the caption really is cut at 30 pixels; otherwise the best fit would have nothing
    // to prove.
    ASSERT_LT(h->TextArea.Width(), h->TextWidth());
    // The double click lays the header out again, freeing its cells: keep the edge.
    const TRect edge = h->Bounds;
    send(WM_LBUTTONDBLCLK, edge.Right - 1, edge.Top + 5);
    send(WM_LBUTTONUP, edge.Right - 1, edge.Top + 5);
    // Fetched again, since the old pointer belongs to the layout that the double click replaced.
    h = header()->Items(time->VisibleIndex());
    EXPECT_GE(h->TextArea.Width(), h->TextWidth());

    // A footer summary wider than the caption widens the column again.
    f.view->DataController()->Summary()->FooterSummaryItems()->Add(time, spFooter,
                                                                   QStringLiteral("a count wider than its caption: 0"), skCount);
    f.view->OptionsView()->SetFooter(true);
    f.grid->LayoutChanged();
    // The width that fitted the caption alone, kept as the measure that the wider summary has to
    // exceed.
    const int caption = time->Width();
    // The same best fit as the double click, called directly. The layout after it builds the
    // footer cells that are measured below.
    time->ApplyBestFit();
    f.grid->LayoutChanged();
    auto* cell = static_cast<TvlGridFooterCellViewInfo*>(info()->FooterLayout()->Items(0));
    EXPECT_GT(time->Width(), caption);
    TRect text;
    cell->GetTextAreaBounds(text);
    EXPECT_GE(text.Width(), cell->TextWidth());
}

// A text editor whose frame asks for a content area of at least 300 pixels
// (as buttons with wide captions would).
struct WideContentViewData : TvlCustomTextEditViewData {
    using TvlCustomTextEditViewData::TvlCustomTextEditViewData;
    // The inherited measurement runs first and only the minimum width is raised afterwards: a
    // minimum of 120 becomes 300, one of 350 stays. The order matters, as the base call could
    // overwrite a value set before it.
    void MeasureConstantPart(TvlCanvas* ACanvas, const TvlEditMeasureParams& AMeasureParams, TSize& ASize,
                             TvlCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) override
    {
        TvlCustomTextEditViewData::MeasureConstantPart(ACanvas, AMeasureParams, ASize, AViewInfo, AMinContentSize);
        AMinContentSize.cx = std::max<int>(AMinContentSize.cx, 300);
    }
};
// A properties class of its own is needed because the column picks its editor by properties class.
// The name and class info overrides make it distinct from its parent, and CreateViewData is where
// the wide view data comes in.
struct WideContentProperties : TvlTextEditProperties {
    using TvlTextEditProperties::TvlTextEditProperties;
    String ClassName() const override { return String::fromLatin1("WideContentProperties"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built once, on the first call. Its address is what registering, choosing and
        // unregistering the class pass around, so each call has to return the same object.
        static const TClassInfo info = [] {
            TClassInfo result;
            result.ClassName = String::fromLatin1("WideContentProperties");
            result.Parent = &TvlTextEditProperties::StaticClassInfo();
            return result;
        }();
        return info;
    }
    // Hands the caller a new view data object that it owns. Without this override the parent's
    // view data would be made and the 300 pixels would never be asked for.
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override
    {
        auto data = std::make_unique<WideContentViewData>(this, AStyle, AIsInplace);
        data->PreviewMode = APreviewMode;
        return data;
    }
};

// Best fit gives the content at least the room the editor's frame asks
// for, even when every value is narrower.
TEST_F(TableController, ABestFitLeavesTheEditorTheContentWidthItsFrameAsksFor)
{
    fixedWidths();
    addJobs(3);
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    // The qualified name calls the base item's version directly, without virtual dispatch, so that
    // nothing the column class adds for itself enters the comparison.
    const int plain = file->TvlCustomGridTableItem::CalculateBestFitWidth();
    ASSERT_GT(plain, 0);
    // The content must need less than 300 on its own, or the frame's demand would make no
    // difference.
    ASSERT_LT(plain, 300);
    // Makes the class known together with the factory that creates it for an owner, before the
    // column is switched over to it.
    RegisterEditProperties(&WideContentProperties::StaticClassInfo(), QStringLiteral("Wide content"),
                           [](TPersistent* AOwner) { return std::make_unique<WideContentProperties>(AOwner); });
    file->SetPropertiesClass(&WideContentProperties::StaticClassInfo());
    ASSERT_NE(dynamic_cast<WideContentProperties*>(file->GetProperties()), nullptr);
    const int wide = file->TvlCustomGridTableItem::CalculateBestFitWidth();
    // The column goes back to the plain text editor before the class is unregistered, so it does
    // not hold properties of a class that is no longer known. The measured width is already
    // stored.
    file->SetPropertiesClassName(QStringLiteral("TvlTextEditProperties"));
    UnregisterEditProperties(&WideContentProperties::StaticClassInfo());
    // 300 for the content in place of the widest value (not on top of it),
    // the frame and 2 around it.
    EXPECT_GE(wide, 302);
    // Catches the two widths being added: with a plain width of 80, a sum would give at least 380.
    EXPECT_LT(wide, plain + 300);
}

// With BestFitMaxRecordCount, the records measured start at the top row on screen.
TEST_F(TableController, ABestFitOverSomeRecordsMeasuresThoseOnScreen)
{
    fixedWidths();
    // Only job 21 has the long name, so whether it is among the measured records decides the
    // width.
    for (int i = 0; i < 40; ++i)
        f.AddJob(i == 21 ? QStringLiteral("a far longer file name than every other one.avi") : QStringLiteral("c.avi"),
                 String(), String());
    f.grid->LayoutChanged();
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    f.view->OptionsBehavior()->SetBestFitMaxRecordCount(3);
    // Three records from the top row 0 are jobs 0 to 2, which all have the short name.
    const int atTheStart = file->CalculateBestFitWidth();
    // Three records from row 20 are jobs 20 to 22, and the long name of job 21 is now among them.
    controller()->SetTopRecordIndex(20);
    f.grid->LayoutChanged();
    // A top row clamped to less than 20 could leave job 21 outside the three measured records.
    ASSERT_EQ(controller()->TopRecordIndex(), 20);
    const int onScreen = file->CalculateBestFitWidth();
    EXPECT_GT(onScreen, atTheStart);
    f.view->OptionsBehavior()->SetBestFitMaxRecordCount(0);
    EXPECT_EQ(file->CalculateBestFitWidth(), onScreen);  // every record: the same widest one
}

TEST_F(TableController, DraggingARowEdgeSizesEveryDataRow)
{
    addJobs(5);
    f.view->OptionsView()->SetIndicator(true);
    f.grid->LayoutChanged();
    const TRect ind = info()->IndicatorLayout()->Bounds;
    f.view->OptionsCustomize()->SetDataRowSizing(true);
    f.grid->LayoutChanged();
    const TRect r1 = row(1)->Bounds;
    // The part of a row's height that DataRowHeight does not count. The drag sets the whole
    // height, so the stored value must come out smaller by this much: with 1 pixel of it, a 40
    // pixel row stores 39.
    const int nonData = r1.Height() - f.view->OptionsView()->DataRowHeight();
    // Grabbing the last pixel row of row 1 and putting it at Top + 39 makes the row cover 40
    // pixels.
    drag(ind.Left + 2, r1.Bottom - 1, ind.Left + 2, r1.Top + 39);
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), 40 - nonData);
    // Rows 0 and 4 were not touched by the drag; they follow because there is one height for the
    // data rows.
    EXPECT_EQ(row(0)->Bounds.Height(), 40);
    EXPECT_EQ(row(4)->Bounds.Height(), 40);
    // Dragged above the row's top it keeps a pixel of data.
    const TRect r0 = row(0)->Bounds;
    drag(ind.Left + 2, r0.Bottom - 1, ind.Left + 2, r0.Top - 30);
    EXPECT_GE(f.view->OptionsView()->DataRowHeight(), 1);
    // The rows were 40 pixels high just before, so this shows that the upward drag shrank them
    // instead of being ignored.
    EXPECT_LT(f.view->OptionsView()->DataRowHeight(), 24);
}

// A double click on a row's sizing edge gives every data row its
// automatic height back; a press there without moving changes nothing.
TEST_F(TableController, ADoubleClickOnARowEdgeGivesTheRowsTheirAutomaticHeight)
{
    addJobs(5);
    f.view->OptionsView()->SetIndicator(true);
    f.view->OptionsCustomize()->SetDataRowSizing(true);
    // The job list fixes its rows at 24 pixels; automatic rows are as
    // tall as their cells need.
    f.view->OptionsView()->SetDataRowHeight(0);
    f.grid->LayoutChanged();
    const TRect ind = info()->IndicatorLayout()->Bounds;
    // The height the double click has to restore at the end. It must not be 40, or the drag and
    // the way back could not be told apart.
    const int automatic = row(1)->Bounds.Height();
    ASSERT_NE(automatic, 40);
    const TRect r1 = row(1)->Bounds;
    drag(ind.Left + 2, r1.Bottom - 1, ind.Left + 2, r1.Top + 39);
    // A height above 0 replaces the automatic one, which is stored as 0.
    ASSERT_GT(f.view->OptionsView()->DataRowHeight(), 0);
    const int sized = f.view->OptionsView()->DataRowHeight();

    // Row 2 has moved down now that the rows are taller, so its edge is taken from the new layout,
    // and the hit test confirms that it is a sizing edge.
    const TRect r2 = row(2)->Bounds;
    ASSERT_EQ(hitTest(ind.Left + 2, r2.Bottom - 1)->HitTestCode(), 210);
    // Press and release without a move: the sizing starts and ends but must leave the height as it
    // is.
    send(WM_LBUTTONDOWN, ind.Left + 2, r2.Bottom - 1);
    send(WM_LBUTTONUP, ind.Left + 2, r2.Bottom - 1);
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), sized);

    send(WM_LBUTTONDBLCLK, ind.Left + 2, r2.Bottom - 1);
    send(WM_LBUTTONUP, ind.Left + 2, r2.Bottom - 1);
    // Back to 0, the automatic setting, rather than to the number of pixels measured earlier. The
    // row heights follow with the next layout.
    EXPECT_EQ(f.view->OptionsView()->DataRowHeight(), 0);
    f.grid->LayoutChanged();
    EXPECT_EQ(row(0)->Bounds.Height(), automatic);
    EXPECT_EQ(row(4)->Bounds.Height(), automatic);
}

}  // namespace

namespace {

// ---- moving columns ---------------------------------------------------------------------------

struct MovingColumns : TableController {
    // Turns on column moving, which the job list has off, and records the column of each position
    // event in moved, so tests can check both that a move was reported and that a refused one was
    // not.
    MovingColumns()
    {
        f.view->OptionsCustomize()->SetColumnMoving(true);
        f.grid->LayoutChanged();
        f.view->SetOnColumnPosChanged(
            TvlGridColumnEvent::FromFunction([this](TvlGridTableView*, TvlGridColumn* AColumn) { moved.push_back(AColumn); }));
    }
    // Null when no drag is running and also when the running one is of another kind, such as
    // column sizing.
    TvlGridColumnHeaderMovingObject* object() const
    {
        return dynamic_cast<TvlGridColumnHeaderMovingObject*>(controller()->DragAndDropObject());
    }
    // Presses on a header and moves past the drag threshold to P.
    void startAt(const TRect& AHeader, const TPoint& P)
    {
        // The middle of the header is clear of the sizing edges, so this starts a move. The button
        // stays down afterwards: the tests look at the drag object in mid-drag and then send
        // WM_LBUTTONUP themselves.
        send(WM_LBUTTONDOWN, AHeader.Left + AHeader.Width() / 2, AHeader.Top + 5);
        send(WM_MOUSEMOVE, P.X, P.Y);
        // Sent again so that the drag sees a move at P even if the first one was used up in
        // starting it.
        send(WM_MOUSEMOVE, P.X, P.Y);
    }
    std::vector<TvlGridColumn*> moved;
};

TEST_F(MovingColumns, AHeaderDroppedOnItselfOrJustRightOfItChangesNothing)
{
    const TRect h1 = header()->Items(1)->Bounds;
    TvlGridColumn* column = f.columns[JobListFixture::colTotalTime];
    // The left part of the header means in front of itself and the right part in front of the next
    // header. Either way the column would stay at index 1, so no arrows appear and no event comes.
    // Since nothing moves, h1 stays right for the second round.
    for (const int x : {h1.Left + 2, h1.Right - 2}) {
        SCOPED_TRACE(x);
        startAt(h1, TPoint{x, h1.Top + 20});
        ASSERT_NE(object(), nullptr);
        EXPECT_EQ(object()->DestItemContainerKind(), gckHeader);
        EXPECT_FALSE(object()->IsDestinationEffective());
        EXPECT_FALSE(object()->ArrowsShown());
        send(WM_LBUTTONUP, x, h1.Top + 20);
        EXPECT_EQ(column->Index(), 1);
        EXPECT_TRUE(moved.empty());
    }
}

TEST_F(MovingColumns, PastTheLastHeaderItBecomesLastAndBeforeAHeaderItTakesItsPlace)
{
    TvlGridColumn* column = f.columns[JobListFixture::colTotalTime];
    const TRect last = header()->Items(header()->Count() - 1)->Bounds;
    // The right part of the last header stands for the place after it.
    startAt(header()->Items(1)->Bounds, TPoint{last.Right - 2, last.Top + 5});
    ASSERT_NE(object(), nullptr);
    EXPECT_TRUE(object()->IsDestinationEffective());
    EXPECT_TRUE(object()->ArrowsShown());
    EXPECT_EQ(Screen->Cursor(), crArrow);
    send(WM_LBUTTONUP, last.Right - 2, last.Top + 5);
    // Index counts among all columns and VisibleColumns among the shown ones; the column must be
    // last in both.
    EXPECT_EQ(column->Index(), f.view->ColumnCount() - 1);
    EXPECT_EQ(f.view->VisibleColumns(f.view->VisibleColumnCount() - 1), column);
    EXPECT_EQ(moved, std::vector<TvlGridColumn*>{column});

    // Back in front of the first header.
    const TRect now = header()->Items(header()->Count() - 1)->Bounds;
    const TRect first = header()->Items(0)->Bounds;
    // The column is dragged from the place it has now, so the headers are read again after the
    // first drop.
    startAt(now, TPoint{first.Left + 2, first.Top + 5});
    send(WM_LBUTTONUP, first.Left + 2, first.Top + 5);
    EXPECT_EQ(column->Index(), 0);
}

TEST_F(MovingColumns, OutOfTheGridAColumnIsHiddenOnlyWhenHidingIsAllowed)
{
    TvlGridColumn* column = f.columns[JobListFixture::colFileSize];
    const TRect h2 = header()->Items(2)->Bounds;
    // Below the bottom of the site, so no header or group-by box lies under the pointer.
    const TPoint outside{h2.Left + 10, site()->Height() + 40};
    struct Case {
        bool Hiding;
        TCursor Cursor;
        bool VisibleAfter;
    };
    // The refused drop comes first because it leaves the header where h2 says; the second one
    // hides the column and would spoil the rectangle for a further round.
    for (const Case& c : {Case{false, crGridNoDrop, true}, Case{true, crGridItemRemove, false}}) {
        SCOPED_TRACE(c.Hiding);
        f.view->OptionsCustomize()->SetColumnHiding(c.Hiding);
        f.grid->LayoutChanged();
        startAt(h2, outside);
        ASSERT_NE(object(), nullptr);
        EXPECT_EQ(object()->DestItemContainerKind(), gckNone);
        EXPECT_EQ(Screen->Cursor(), c.Cursor);
        send(WM_LBUTTONUP, outside.X, outside.Y);
        EXPECT_EQ(column->Visible(), c.VisibleAfter);
    }
    // One entry for both rounds: hiding counts as a position change, the refused drop does not.
    EXPECT_EQ(moved, std::vector<TvlGridColumn*>{column});
}

// A header dragged into the group-by box groups by its column there (and
// hides it when the options say so); dragged back onto the header row it
// is ungrouped and shown again. A column that may not group is refused.
TEST_F(MovingColumns, IntoTheGroupByBoxAColumnIsGroupedAndBackOutUngrouped)
{
    f.view->OptionsView()->SetGroupByBox(true);
    f.view->OptionsCustomize()->SetColumnGrouping(true);
    f.view->OptionsCustomize()->SetColumnHidingOnGrouping(true);
    f.grid->LayoutChanged();
    TvlGridColumn* column = f.columns[JobListFixture::colFile];
    ASSERT_TRUE(column->CanGroup());
    const TRect box = info()->GroupByBoxLayout()->Bounds;
    const TPoint inBox{box.Left + 20, box.Top + box.Height() / 2};
    startAt(header()->Items(0)->Bounds, inBox);
    ASSERT_NE(object(), nullptr);
    EXPECT_EQ(object()->DestItemContainerKind(), gckGroupByBox);
    EXPECT_TRUE(object()->IsDestinationEffective());
    EXPECT_TRUE(object()->ArrowsShown());
    send(WM_LBUTTONUP, inBox.X, inBox.Y);
    EXPECT_EQ(column->GroupIndex(), 0);
    EXPECT_FALSE(column->Visible());
    // Grouping and hiding the column in one drop are reported as a single change.
    EXPECT_EQ(moved, std::vector<TvlGridColumn*>{column});
    // Guards the access to the first tile below.
    ASSERT_EQ(info()->GroupByBoxLayout()->Count(), 1);

    // From its tile back onto the header row.
    const TRect tile = info()->GroupByBoxLayout()->Items(0)->Bounds;
    // The grouped column is hidden, so the first header now belongs to another column. Dropping in
    // front of it brings the column back to the first place.
    const TRect first = header()->Items(0)->Bounds;
    startAt(tile, TPoint{first.Left + 2, first.Top + 5});
    ASSERT_NE(object(), nullptr);
    EXPECT_EQ(object()->DestItemContainerKind(), gckHeader);
    send(WM_LBUTTONUP, first.Left + 2, first.Top + 5);
    EXPECT_EQ(column->GroupIndex(), -1);
    EXPECT_TRUE(column->Visible());
    EXPECT_EQ(info()->GroupByBoxLayout()->Count(), 0);

    // A column that may not group changes nothing there.
    column->Options()->SetGrouping(false);
    f.grid->LayoutChanged();
    // Drops the events of the two moves above, so that an empty list at the end speaks for the
    // refused drop alone.
    moved.clear();
    const TRect boxNow = info()->GroupByBoxLayout()->Bounds;
    const TPoint inBoxNow{boxNow.Left + 20, boxNow.Top + boxNow.Height() / 2};
    // The column is the first header again after its return. The drag itself still starts, since
    // moving is allowed; only the destination in the box is refused.
    startAt(header()->Items(0)->Bounds, inBoxNow);
    ASSERT_NE(object(), nullptr);
    EXPECT_FALSE(object()->IsDestinationEffective());
    send(WM_LBUTTONUP, inBoxNow.X, inBoxNow.Y);
    EXPECT_EQ(column->GroupIndex(), -1);
    EXPECT_TRUE(column->Visible());
    EXPECT_TRUE(moved.empty());
}

}  // namespace
