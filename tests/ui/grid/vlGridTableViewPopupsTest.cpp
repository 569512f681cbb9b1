// The table view's quick customization list on the job list: its rows and
// columns against work areas of several heights (a tiny one among them),
// the entries shown in those columns, moving dragged entries, checking and
// unchecking columns.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <set>

#include "TableInputFixture.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewHitTests.h"
#include "ui/grid/vlGridTableViewPopups.h"

using namespace gridtest;

namespace {

struct FakeOwner : IvlCustomGridPopupOwner {
    bool ClosePopupWhenNilOwner() override { return true; }
    void GetOwnerBounds(TRect& R) override { R = Bounds; }
    void PopupClosed() override {}
    TRect Bounds{4, 2, 20, 20};
};

// The popup measured against a work area of the test's choosing.
class FakeAreaPopup : public TvlGridColumnsCustomizationPopup {
public:
    using TvlGridColumnsCustomizationPopup::TvlGridColumnsCustomizationPopup;
    TRect Area{0, 0, 4000, 4000};

protected:
    void GetWorkArea(const TPoint&, TRect& R) override { R = Area; }
};

struct QuickCustomization : TableJobList {
    QuickCustomization() : popup(f.view)
    {
        popup.SetPopupOwner(&owner);
        f.view->SetOnColumnPosChanged(TvlGridColumnEvent::FromFunction(
            [this](TvlGridTableView*, TvlGridColumn* AColumn) { moved.push_back(AColumn); }));
    }
    ~QuickCustomization() override { popup.CloseUp(); }
    // The job list's ten columns and AExtra more.
    void addColumns(int AExtra)
    {
        for (int i = 0; i < AExtra; ++i)
            static_cast<TvlGridColumn*>(f.view->CreateItem())->SetCaption(QStringLiteral("Extra %1").arg(i));
    }
    void open()
    {
        popup.ShowPopup();
        ASSERT_TRUE(popup.IsVisible());
        QApplication::processEvents();
    }
    TvlCheckListBox* list() const { return popup.CheckListBox(); }
    int rowHeight() const { return list()->InnerCheckListBox()->GetStandardItemHeight(); }
    TRect screenBounds() const { return TRect{popup.Left(), popup.Top(), popup.Left() + popup.Width(), popup.Top() + popup.Height()}; }
    std::vector<String> captions() const
    {
        std::vector<String> result;
        for (int i = 0; i < 4; ++i)
            result.push_back(f.view->Columns(i)->Caption());
        return result;
    }

    FakeOwner owner;
    FakeAreaPopup popup;
    std::vector<TvlGridColumn*> moved;
};

TEST_F(QuickCustomization, RowsFollowTheDropDownCountAndColumnsTheWorkArea)
{
    addColumns(20);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // 30 entries, at most 10 rows: the list scrolls and is widened by the bar.
    f.view->OptionsCustomize()->SetColumnsQuickCustomizationMaxDropDownCount(10);
    open();
    ASSERT_EQ(list()->Count(), 30);
    EXPECT_EQ(list()->Columns(), 0);
    EXPECT_EQ(list()->ClientHeight(), list()->GetHeightForRows(10));
    EXPECT_EQ(list()->ClientWidth(), list()->GetOptimalWidth() + bar);
    popup.CloseUp();
    EXPECT_EQ(list()->Count(), 0);
    // No limit and room enough: every row, no bar.
    f.view->OptionsCustomize()->SetColumnsQuickCustomizationMaxDropDownCount(0);
    open();
    EXPECT_EQ(list()->Columns(), 0);
    EXPECT_EQ(list()->ClientHeight(), list()->GetHeightForRows(30));
    EXPECT_EQ(list()->ClientWidth(), list()->GetOptimalWidth());
    popup.CloseUp();

    // Work areas that end below the owner: the list spreads over columns
    // of the optimal width + 10 until it fits, each column lowering it.
    TRect owned;
    popup.GetOwnerScreenBounds(owned);
    const int below = owned.Bottom;
    for (const int room : {8 * rowHeight(), 12 * rowHeight(), 20 * rowHeight()}) {
        SCOPED_TRACE(room);
        popup.Area = TRect{0, 0, 4000, below + room};
        open();
        const int columns = list()->Columns();
        EXPECT_GE(columns, 2);
        EXPECT_EQ(list()->ClientWidth(), (list()->GetOptimalWidth() + 10) * columns);
        EXPECT_EQ(list()->ClientHeight(), list()->GetHeightForRows((30 + columns - 1) / columns));
        const TRect r = screenBounds();
        EXPECT_LE(r.Bottom + GetSystemMetrics(SM_CYHSCROLL), popup.Area.Bottom);
        // One column fewer would not have fitted.
        const int fewer = list()->GetHeightForRows((30 + columns - 2) / (columns - 1)) + 2;
        EXPECT_GT(r.Top + fewer + GetSystemMetrics(SM_CYHSCROLL), popup.Area.Bottom);
        popup.CloseUp();
        EXPECT_EQ(list()->Columns(), 0);
    }

    // A work area that leaves no room at all (or ends above the popup's top)
    // neither divides by nothing nor loops: one row of columns, cut to the
    // area's width with room for a horizontal scroll bar.
    for (const int room : {0, 1, -10}) {
        SCOPED_TRACE(room);
        popup.Area = TRect{0, 0, 1000, below + room};
        open();
        const int columnWidth = list()->GetOptimalWidth() + 10;
        EXPECT_GE(list()->Columns(), 1);
        EXPECT_EQ(list()->Columns(), std::max(1, (1000 - popup.Left() - 2) / columnWidth));
        EXPECT_EQ(list()->ClientHeight(), list()->GetHeightForRows(1) + GetSystemMetrics(SM_CYHSCROLL));
        EXPECT_LE(screenBounds().Right, 1000);
        popup.CloseUp();
    }
}

// The columns the list is sized for are the columns it shows: entries run
// down the first and on in the next, a press on the box of the second
// column's first entry checks that entry, and a list cut to the work
// area's width scrolls sideways to the entries beyond it.
TEST_F(QuickCustomization, ASpreadListShowsItsEntriesInColumns)
{
    addColumns(20);
    TRect owned;
    popup.GetOwnerScreenBounds(owned);
    popup.Area = TRect{0, 0, 4000, owned.Bottom + 8 * rowHeight()};
    open();
    const int columns = list()->Columns();
    ASSERT_GE(columns, 2);
    const int rows = (30 + columns - 1) / columns;
    TvlCustomInnerCheckListBox* inner = list()->InnerCheckListBox();
    auto* widget = static_cast<QListWidget*>(inner->Widget());
    const int columnWidth = list()->GetOptimalWidth() + 10;
    const TRect first = inner->ItemRect(0);
    const TRect second = inner->ItemRect(rows);
    EXPECT_EQ(first.Width(), columnWidth);
    EXPECT_EQ(inner->ItemRect(rows - 1).Left, first.Left);
    EXPECT_EQ(second.Left, first.Left + columnWidth);
    EXPECT_EQ(second.Top, first.Top);
    // Every entry is in sight: nothing scrolls.
    const TRect last = inner->ItemRect(29);
    EXPECT_LE(last.Right, widget->viewport()->width());
    EXPECT_LE(last.Bottom, widget->viewport()->height());
    EXPECT_EQ(widget->horizontalScrollBar()->maximum(), 0);
    const TRect outer = list()->ItemRect(rows);
    EXPECT_EQ(list()->ItemAtPos(TPoint{outer.Left + columnWidth / 2, outer.Top + 2}, true), rows);

    // Each column paints its own entries: the second column's first box is
    // drawn.
    const TRect box = inner->GetCheckRect(second, false);
    const QImage shot = widget->viewport()->grab().toImage();
    std::set<QRgb> colours;
    for (int x = box.Left; x < box.Right; ++x)
        for (int y = box.Top; y < box.Bottom; ++y)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 1u);

    // Pressed and released on that box: that entry's column changes, not
    // the one beside it in the first column.
    auto* entry = static_cast<TvlGridColumn*>(list()->Items()->Items(rows)->ItemObject());
    auto* beside = static_cast<TvlGridColumn*>(list()->Items()->Items(0)->ItemObject());
    const bool wasVisible = entry->Visible();
    const bool besideVisible = beside->Visible();
    const QPoint centre((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, centre, widget->viewport()->mapToGlobal(centre), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget->viewport(), &e);
    }
    EXPECT_EQ(entry->Visible(), !wasVisible);
    EXPECT_EQ(list()->Items()->Items(rows)->Checked(), !wasVisible);
    EXPECT_EQ(beside->Visible(), besideVisible);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], entry);
    popup.CloseUp();

    // No room below: one row of columns cut to the area's width, the rest
    // reached by scrolling sideways.
    popup.Area = TRect{0, 0, 1000, owned.Bottom};
    open();
    ASSERT_LT(list()->Columns(), 30);
    EXPECT_EQ(inner->ItemRect(1).Top, inner->ItemRect(0).Top);
    EXPECT_GT(widget->horizontalScrollBar()->maximum(), 0);
    list()->SetTopIndex(29);
    QApplication::processEvents();
    EXPECT_GT(list()->TopIndex(), 0);
    EXPECT_GE(inner->ItemRect(29).Left, 0);
    EXPECT_LE(inner->ItemRect(29).Right, widget->viewport()->width());
}

TEST_F(QuickCustomization, DroppedEntriesMoveTogetherInListOrder)
{
    f.view->OptionsCustomize()->SetColumnsQuickCustomizationReordering(qcrEnabled);
    open();
    ASSERT_TRUE(list()->InnerList()->MultiSelect());
    const std::vector<String> before = captions();
    // Entries 3 and 1 selected, dropped on the upper half of the first.
    list()->SetSelected(3, true);
    list()->SetSelected(1, true);
    const TRect first = list()->ItemRect(0);
    EXPECT_EQ(popup.GetDropIndex(first.Left + 5, first.Top + 1), 0);
    EXPECT_EQ(popup.GetDropIndex(first.Left + 5, first.Bottom - 1), 1);
    popup.ListDragDrop(list(), nullptr, first.Left + 5, first.Top + 1);
    const std::vector<String> after = captions();
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[3]);
    EXPECT_EQ(after[2], before[0]);
    EXPECT_EQ(after[3], before[2]);
    // The list is filled again in the new order, the moved entries selected.
    EXPECT_EQ(list()->Items()->Items(0)->Text(), f.view->Columns(0)->GetAlternateCaption());
    EXPECT_TRUE(list()->Selected(0));
    EXPECT_TRUE(list()->Selected(1));
    EXPECT_FALSE(list()->Selected(2));
    EXPECT_EQ(moved.size(), 2u);

    // Below the last entry: to the end.
    for (int i = 0; i < list()->Count(); ++i)
        list()->SetSelected(i, i == 0);
    TvlGridColumn* firstColumn = f.view->Columns(0);
    const TRect last = list()->ItemRect(list()->Count() - 1);
    EXPECT_EQ(popup.GetDropIndex(last.Left + 5, last.Bottom - 1), list()->Count());
    popup.ListDragDrop(list(), nullptr, last.Left + 5, last.Bottom - 1);
    EXPECT_EQ(firstColumn->Index(), f.view->ColumnCount() - 1);
    // Nowhere near an entry: nothing moves.
    EXPECT_EQ(popup.GetDropIndex(-50, -50), -1);
}

TEST_F(QuickCustomization, ChecksShowAndHideColumnsAndSomeAreNotListed)
{
    f.columns[JobListFixture::colFullPath]->SetVisibleForCustomization(false);
    open();
    // Ten columns, one of them kept out of the list; hidden ones unchecked.
    ASSERT_EQ(list()->Count(), 9);
    const int output = list()->Items()->IndexOfObject(f.columns[JobListFixture::colOutput]);
    ASSERT_GE(output, 0);
    for (int i = 0; i < list()->Count(); ++i)
        EXPECT_EQ(list()->Items()->Items(i)->Checked(), i != output) << i;
    EXPECT_FALSE(list()->InnerList()->MultiSelect());  // no reordering by default
    // Toggling shows the column at once; the popup stays open.
    list()->InnerCheckListBox()->ToggleClickCheck(output);
    EXPECT_TRUE(f.columns[JobListFixture::colOutput]->Visible());
    EXPECT_TRUE(popup.IsVisible());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], f.columns[JobListFixture::colOutput]);
    const int file = list()->Items()->IndexOfObject(f.columns[JobListFixture::colFile]);
    list()->InnerCheckListBox()->ToggleClickCheck(file);
    EXPECT_FALSE(f.columns[JobListFixture::colFile]->Visible());
    // Esc closes.
    uint16_t key = VK_ESCAPE;
    list()->OnKeyDown(list(), key, {});
    EXPECT_FALSE(popup.IsVisible());
}

// The header's filter button opens the view's filter drop-down under the
// whole header; a layout made again hands the open drop-down to the new
// button of the same column.
struct HeaderFilterButton : TableInput {};

TEST_F(HeaderFilterButton, OpensTheFilterDropDownAndKeepsItAcrossLayouts)
{
    f.view->OptionsCustomize()->SetColumnFiltering(true);
    f.view->OptionsView()->SetShowColumnFilterButtons(sfbAlways);
    f.grid->LayoutChanged();
    TvlGridColumnHeaderViewInfo* header = this->header()->Items(1);
    TvlGridColumnHeaderAreaViewInfo* button = nullptr;
    for (int i = 0; i < header->AreaCount(); ++i)
        if (dynamic_cast<TvlGridColumnHeaderFilterButtonViewInfo*>(header->Areas(i)) != nullptr)
            button = header->Areas(i);
    ASSERT_NE(button, nullptr);
    const TPoint p{(button->Bounds.Left + button->Bounds.Right) / 2, (button->Bounds.Top + button->Bounds.Bottom) / 2};
    site()->Perform(WM_MOUSEMOVE, 0, MakeLParam(p.X, p.Y));
    press(p);
    release(p);
    ASSERT_TRUE(controller()->HasFilterPopup());
    TvlGridFilterPopup* popup = controller()->FilterPopup();
    ASSERT_TRUE(popup->IsVisible());
    EXPECT_EQ(popup->Item(), f.view->VisibleColumns(1));
    EXPECT_TRUE(controller()->IsFilterPopupInHeader);
    TRect owner;
    popup->GetOwnerBounds(owner);
    EXPECT_EQ(owner.Left, header->Bounds.Left);
    EXPECT_EQ(owner.Right, header->Bounds.Right);
    // The layout is made again: the popup stays open with the new button.
    f.grid->LayoutChanged();
    EXPECT_TRUE(popup->IsVisible());
    auto* newOwner = dynamic_cast<TvlGridColumnHeaderFilterButtonViewInfo*>(popup->PopupOwner());
    ASSERT_NE(newOwner, nullptr);
    EXPECT_EQ(newOwner->Column(), f.view->VisibleColumns(1));
    EXPECT_EQ(newOwner->State(), gcmsPressed);
    popup->CloseUp();
    EXPECT_EQ(newOwner->State(), gcmsNormal);
}

}  // namespace
