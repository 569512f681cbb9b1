// Sizing a column by its header edge, driven through the site's mouse
// messages over a layout with a header band of one cell per column.
#include "ui/grid/vlGridCustomTableViewDragAndDrop.h"

#include <gtest/gtest.h>

#include "RecordLayoutFixture.h"

using namespace gridtest;

namespace {

constexpr int headerHeight = 20;

// The edge of a header cell, as the table's hit tests name it.
class EdgeHitTest : public TvlCustomGridViewHitTest, public IvlGridColumnHitTest {
public:
    // Gives the class its hit test code, 203, which the first test reads back.
    VL_GRID_HIT_TEST_CLASS(EdgeHitTest, 203)
    TvlGridColumn* Column = nullptr;
    TvlGridColumn* HitColumn() const override { return Column; }
    TCursor Cursor() const override { return crGridColumnSizing; }
    // Returns a function and not an object: the sizing object is made for a view only when a drag
    // calls for it.
    TvlGridDragAndDropObjectClass DragAndDropObjectClass() const override
    {
        return [](TvlCustomGridView* AGridView) -> std::unique_ptr<TvlCustomGridDragAndDropObject> {
            return std::make_unique<TvlGridColumnHorzSizingObject>(AGridView);
        };
    }
    // The base part is copied first. The column is taken over only from another edge hit test;
    // with any other source it stays as it was.
    void Assign(const TvlCustomGridHitTest* Source) override
    {
        TvlCustomGridViewHitTest::Assign(Source);
        if (const auto* edge = dynamic_cast<const EdgeHitTest*>(Source))
            Column = edge->Column;
    }
};

// A header band on top whose cells sit side by side at the columns' widths.
class HeaderViewInfo : public TestViewInfo, public IvlGridColumnHeaderLayout {
public:
    explicit HeaderViewInfo(TvlCustomGridView* AGridView) : TestViewInfo(AGridView)
    {
        Specs.push_back({gpaTop, headerHeight, true});
    }
    TvlGridTableView* TableView() const { return static_cast<TvlGridTableView*>(GridView()); }
    // Adds up the widths of the visible columns to the left. With three columns of 60, index 1
    // gives 60 to 120. Nothing is cached, so the bounds follow a width as soon as it changes.
    TRect GetHeaderCellBounds(int AVisibleIndex) override
    {
        int left = 0;
        for (int i = 0; i < AVisibleIndex; ++i)
            left += TableView()->VisibleColumns(i)->Width();
        return TRect(left, 0, left + TableView()->VisibleColumns(AVisibleIndex)->Width(), headerHeight);
    }
    int GetHeaderCellRealWidth(int AVisibleIndex) override { return GetHeaderCellBounds(AVisibleIndex).Width(); }
    // Raises a width to the column's minimum and sets no upper limit.
    void LimitColumnWidth(TvlGridColumn* AColumn, int& AWidth) override { AWidth = std::max(AWidth, AColumn->MinWidth()); }
    int GetColumnExtraWidth(TvlGridColumn*) override { return 0; }
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override
    {
        for (int i = 0; i < TableView()->VisibleColumnCount(); ++i) {
            const TRect r = GetHeaderCellBounds(i);
            // An edge can be caught from two pixels on either side, so the first one at 60 answers
            // from 58 to 62. The search runs from the left, so where two edges are that close the
            // left column wins.
            if (P.Y < headerHeight && std::abs(P.X - r.Right) <= 2) {
                auto result = vlGridHitTest<EdgeHitTest>(P);
                result->View = GridView();
                result->Column = TableView()->VisibleColumns(i);
                return result;
            }
        }
        // Points away from the edges keep the hit tests of the base view info.
        return TestViewInfo::GetHitTest(P);
    }
};

class HeaderView : public TestView {
public:
    using TestView::TestView;

protected:
    // Makes the view create a HeaderViewInfo, which supplies the header band and the edge hit
    // tests.
    TViewInfoClass GetViewInfoClass() const override
    {
        return &vlGridCreate<HeaderViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
    }
};

// Three columns of 60 pixels put the edges at 60, 120 and 180, the positions the tests press on.
struct Sizing : RecordView {
    Sizing()
    {
        // The fixture's view is replaced by one with a header.
        auto* level = grid->RootLevel()->Items(0);
        header = TvlCustomGridView::Create<HeaderView>(Form.get(), grid);
        level->SetGridView(header);
        for (const char* caption : {"File", "Size", "Status"}) {
            TvlGridColumn* column = header->CreateColumn();
            column->SetCaption(QString::fromLatin1(caption));
            column->SetWidth(60);
            headerColumns.push_back(column);
        }
        // Collects the columns reported as resized, so a test can tell one event from none or
        // several.
        header->SetOnColumnSizeChanged(TvlGridColumnEvent::FromFunction(
            [this](TvlGridTableView*, TvlGridColumn* AColumn) { sized.push_back(AColumn); }));
        // The form is shown and active before the layout is worked out, as the tests then send
        // mouse messages at positions in that layout.
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        grid->LayoutChanged();
    }
    TvlGridSite* headerSite() const { return header->ViewInfo()->Site(); }
    // The button counts as held for a press and a move, but no longer for its release.
    void send(UINT AMsg, int X, int Y) { headerSite()->Perform(AMsg, AMsg == WM_LBUTTONUP ? WPARAM(0) : WPARAM(MK_LBUTTON), MakeLParam(X, Y)); }
    HeaderView* header = nullptr;
    std::vector<TvlGridColumn*> headerColumns;
    std::vector<TvlGridColumn*> sized;
};

TEST_F(Sizing, TheHeaderEdgeGivesTheSizingCodeAndCursor)
{
    auto hitTest = header->ViewInfo()->GetHitTestXY(60, 5);
    EXPECT_EQ(hitTest->HitTestCode(), 203);
    EXPECT_EQ(header->Controller()->GetCursor(60, 5), crGridColumnSizing);
}

TEST_F(Sizing, DraggingAnEdgeSetsTheWidthOnRelease)
{
    send(WM_LBUTTONDOWN, 60, 5);
    // Sizing starts at the press itself.
    ASSERT_EQ(headerSite()->DragAndDropState(), ddsRunning);
    // The object is looked at while the drag runs, so this has to come before the button is
    // released.
    auto* object = dynamic_cast<TvlGridColumnHorzSizingObject*>(header->Controller()->DragAndDropObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Column(), headerColumns[0]);
    send(WM_MOUSEMOVE, 100, 5);
    // The width follows the pointer: 60 + (100 - 60) = 100. The column itself keeps 60 until the
    // release.
    EXPECT_EQ(object->GetCurrentSize(), 100);
    EXPECT_EQ(headerColumns[0]->Width(), 60);
    // The one-pixel mark runs from the header down to the client's bottom.
    ASSERT_TRUE(object->IsMarkVisible());
    TRect mark;
    object->GetSizingMarkBounds(mark);
    TRect client;
    header->ViewInfo()->ClientBounds(client);
    // The mark covers the last pixel inside the new edge, from 99 to 100.
    EXPECT_EQ(mark, TRect(99, 0, 100, client.Bottom));
    send(WM_LBUTTONUP, 100, 5);
    EXPECT_EQ(headerSite()->DragAndDropState(), ddsIdle);
    EXPECT_EQ(headerColumns[0]->Width(), 100);
    // One event for the whole drag, not one for each move.
    EXPECT_EQ(sized, std::vector<TvlGridColumn*>{headerColumns[0]});
}

TEST_F(Sizing, APressWithoutMovingChangesNothing)
{
    // Position 120 is the right edge of the second column. The sizing starts, but with no distance
    // moved the width stays and no event is raised.
    send(WM_LBUTTONDOWN, 120, 5);
    send(WM_LBUTTONUP, 120, 5);
    EXPECT_EQ(headerColumns[1]->Width(), 60);
    EXPECT_TRUE(sized.empty());
}

TEST_F(Sizing, TheMinimumWidthStopsTheDrag)
{
    headerColumns[0]->SetMinWidth(30);
    send(WM_LBUTTONDOWN, 60, 5);
    auto* object = dynamic_cast<TvlGridColumnHorzSizingObject*>(header->Controller()->DragAndDropObject());
    ASSERT_NE(object, nullptr);
    send(WM_MOUSEMOVE, 5, 5);
    // The pointer at 5 asks for 60 - 55 = 5, which is raised to the minimum of 30.
    EXPECT_EQ(object->GetCurrentSize(), 30);
    TRect mark;
    object->GetSizingMarkBounds(mark);
    // The mark stops at the limited width and does not follow the pointer on to 5.
    EXPECT_EQ(mark.Right, 30);
    send(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(headerColumns[0]->Width(), 30);
}

TEST_F(Sizing, AKeyEndsTheDragWithoutAChange)
{
    send(WM_LBUTTONDOWN, 60, 5);
    send(WM_MOUSEMOVE, 90, 5);
    // The width of 90 was only pending in the sizing object, so ending the drag leaves the column
    // at 60 and raises no event.
    headerSite()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(headerSite()->DragAndDropState(), ddsIdle);
    EXPECT_EQ(headerColumns[0]->Width(), 60);
    EXPECT_TRUE(sized.empty());
}

}  // namespace
