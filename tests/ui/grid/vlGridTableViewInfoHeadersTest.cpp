// Column headers under the mouse: which presses press a header and who
// hears of it, and the filter button shown only while its header is hot, as
// the mouse passes from the header onto the button and leaves the header.
#include <gtest/gtest.h>

#include <string>

#include "DerivedViewGrid.h"
#include "TableInputFixture.h"

using namespace gridtest;

namespace {

struct Headers : TableInput {
    Headers()
    {
        addJobs(2);
        focusSite();
    }
    TvlGridColumn* file() const { return f.columns[JobListFixture::colFile]; }
    TvlGridColumnHeaderViewInfo* fileHeader() const { return header()->Items(file()->VisibleIndex()); }
    // The pointer moved to a point of the site, as the toolkit reports it.
    void moveTo(const TPoint& P)
    {
        Mouse->SetCursorPos(site()->ClientToScreen(P));
        site()->Perform(WM_MOUSEMOVE, 0, MakeLParam(P.X, P.Y));
    }
    // The mouse tracker of a cell looks where the pointer is now.
    static void track(TvlCustomGridCellViewInfo* ACell)
    {
        if (TMouseTrackingTimer* timer = FindMouseTrackingTimer(ACell))
            timer->TimeOut();
    }
};

TEST_F(Headers, OnlyASingleLeftPressAwayFromTheSizingEdgePressesTheHeader)
{
    std::vector<TvlGridColumn*> clicked;
    f.view->SetOnColumnHeaderClick(
        TvlGridColumnEvent::FromFunction([&](TvlGridTableView*, TvlGridColumn* AColumn) { clicked.push_back(AColumn); }));
    const TRect h = fileHeader()->Bounds;
    const int middle = h.Top + h.Height() / 2;
    struct Case {
        const char* Name;
        UINT Down;
        UINT Up;
        WPARAM Buttons;
        TPoint At;
        bool Presses;
    };
    const Case cases[] = {
        {"left press on the caption", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, {h.Left + 10, middle}, true},
        {"double click", WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON, {h.Left + 10, middle}, false},
        {"right press", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, {h.Left + 10, middle}, false},
        {"left press on the sizing edge", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, {h.Right - 2, middle}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clicked.clear();
        site()->Perform(c.Down, c.Buttons, MakeLParam(c.At.X, c.At.Y));
        EXPECT_EQ(controller()->PressedColumn(), c.Presses ? file() : nullptr);
        EXPECT_EQ(clicked, c.Presses ? std::vector<TvlGridColumn*>{file()} : std::vector<TvlGridColumn*>{});
        site()->Perform(c.Up, 0, MakeLParam(c.At.X, c.At.Y));
        EXPECT_EQ(controller()->PressedColumn(), nullptr);
    }

    // The header's own answer: handled for the press it takes, the
    // inherited answer (no mouse states here) otherwise.
    const std::unique_ptr<TvlCustomGridHitTest> hit = info()->GetHitTestXY(h.Left + 10, middle);
    ASSERT_EQ(hit->CellViewInfo(), fileHeader());
    ASSERT_FALSE(fileHeader()->UsesMouseStates());
    EXPECT_TRUE(fileHeader()->MouseDown(hit.get(), mbLeft, TShiftState{ssLeft}));
    controller()->SetPressedColumn(nullptr);
    EXPECT_FALSE(fileHeader()->MouseDown(hit.get(), mbLeft, TShiftState{ssLeft, ssDouble}));
    EXPECT_FALSE(fileHeader()->MouseDown(hit.get(), mbRight, TShiftState{ssRight}));
    EXPECT_EQ(controller()->PressedColumn(), nullptr);
}

TEST_F(Headers, AFilterButtonShownUnderTheMouseStaysWhileTheMouseIsOnItAndGoesWhenTheMouseLeavesTheHeader)
{
    f.view->OptionsCustomize()->SetColumnFiltering(true);
    f.view->OptionsView()->SetShowItemFilterButtons(sfbWhenSelected);
    file()->Options()->SetFiltering(true);
    f.grid->LayoutChanged();
    TvlGridColumnHeaderViewInfo* h = fileHeader();
    ASSERT_EQ(h->AreaCount(), 2);
    auto* button = dynamic_cast<TvlGridColumnHeaderFilterButtonViewInfo*>(h->Areas(1));
    ASSERT_NE(button, nullptr);
    const int wide = h->TextArea.Right;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        moveTo(TPoint{h->Bounds.Left + 10, h->Bounds.Top + h->Bounds.Height() / 2});
        EXPECT_EQ(h->State(), gcmsHot);
        ASSERT_TRUE(button->GetVisible());
        EXPECT_LT(h->TextArea.Right, wide) << "the caption gives the button room";

        // Onto the button: its header stays hot around it, and the button
        // stays where it is.
        const TRect b = button->Bounds;
        moveTo(TPoint{b.Left + b.Width() / 2, b.Top + b.Height() / 2});
        track(h);
        EXPECT_EQ(h->State(), gcmsHot);
        EXPECT_TRUE(button->GetVisible());
        EXPECT_EQ(button->Bounds, b);

        // Away over the rows: the header's tracker notices, and the button
        // goes with the header's hot state.
        moveTo(rowPoint(1));
        track(h);
        EXPECT_EQ(h->State(), gcmsNormal);
        EXPECT_FALSE(button->GetVisible());
        EXPECT_EQ(h->TextArea.Right, wide) << "the caption widens again";
        EXPECT_FALSE(IsCallerMouseTracked(h));
    }
}

// A view of a derived class, which hears header clicks through its own
// operation rather than through the event.
class HeaderClickView : public TvlGridTableView {
public:
    using TvlGridTableView::TvlGridTableView;
    void DoColumnHeaderClick(TvlGridColumn* AColumn) override
    {
        heard.push_back("view operation: " + AColumn->Caption().toStdString());
        TvlGridTableView::DoColumnHeaderClick(AColumn);
    }
    std::vector<std::string> heard;
};

using HeaderClicks = TControlUnitFixture;

// A press on a header, as the window system delivers it to the view's
// window: the column's handler, then the view's operation, which fires the
// view's event.
TEST_F(HeaderClicks, AHeaderClickReachesTheColumnThenTheViewsOperationAndEvent)
{
    DerivedViewGrid<HeaderClickView> g(Form.get(), {"Name", "Size"});
    HeaderClickView* view = g.view;
    view->Columns(1)->SetOnHeaderClick(TNotifyEvent::FromFunction([&](TObject* ASender) {
        view->heard.push_back("column: " + static_cast<TvlGridColumn*>(ASender)->Caption().toStdString());
    }));
    view->SetOnColumnHeaderClick(TvlGridColumnEvent::FromFunction([&](TvlGridTableView* ASender, TvlGridColumn* AColumn) {
        EXPECT_EQ(ASender, view);
        view->heard.push_back("view event: " + AColumn->Caption().toStdString());
    }));
    TvlGridTableViewInfo* info = g.info();
    info->Site()->SetFocus();
    ASSERT_TRUE(info->Site()->Focused());
    for (int column : {1, 0}) {
        SCOPED_TRACE(column);
        view->heard.clear();
        const TRect h = info->HeaderLayout()->Items(column)->Bounds;
        SendLeftClick(info->Site()->Widget(), QPointF(h.Left + 10, (h.Top + h.Bottom) / 2.0));
        if (column == 1)
            EXPECT_EQ(view->heard, (std::vector<std::string>{"column: Size", "view operation: Size", "view event: Size"}));
        else
            EXPECT_EQ(view->heard, (std::vector<std::string>{"view operation: Name", "view event: Name"}));
    }
}

}  // namespace
