// The record view's filter drop-down and recent-filter drop-down on the job
// list's file column: single choice, checks applied at once or by the
// button, what enters the recent filters, and choosing a recent filter.
#include <QApplication>
#include <QKeyEvent>

#include "TableJobListFixture.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridCustomTableViewPopups.h"
#include "ui/grid/vlGridTableViewController.h"

using namespace gridtest;

namespace {

// The cell a filter drop-down opens from: its item and where it lies.
struct FakeFilterOwner : IvlCustomGridPopupOwner, IvlGridFilterPopupOwner {
    bool ClosePopupWhenNilOwner() override { return true; }
    void GetOwnerBounds(TRect& R) override { R = Bounds; }
    void PopupClosed() override { ++Closed; }
    TvlCustomGridTableItem* GetItem() override { return Item; }
    TRect Bounds{10, 2, 200, 22};
    TvlCustomGridTableItem* Item = nullptr;
    int Closed = 0;
};

struct FilterPopups : TableJobList {
    FilterPopups()
    {
        for (const char* name : {"b.avi", "a.avi", "c.avi", "a.avi"})
            f.AddJob(QString::fromLatin1(name), String(), String());
        f.view->OptionsCustomize()->SetColumnFiltering(true);
        owner.Item = f.columns[JobListFixture::colFile];
        filter = controller()->FilterPopup();
    }
    ~FilterPopups() override
    {
        filter->CloseUp();
        controller()->FilterMRUItemsPopup()->CloseUp();
    }
    TvlGridTableController* controller() const { return static_cast<TvlGridTableController*>(f.view->Controller()); }
    void open()
    {
        filter->SetPopupOwner(&owner);
        filter->ShowPopup();
        ASSERT_TRUE(filter->IsVisible());
        QApplication::processEvents();
    }
    int row(const char* AText) const { return filter->ListBox()->Items()->IndexOf(QString::fromLatin1(AText)); }
    // A click on a row as the list reports it.
    void click(int ARow) { filter->ListBox()->ItemClicked(ARow); }
    TvlDataFilterCriteria* criteria() const { return f.view->DataController()->Filter(); }
    int recentCount() const { return f.view->Filtering()->MRUItems()->Count(); }
    int shownRows() const { return f.view->DataController()->GetRowCount(); }

    FakeFilterOwner owner;
    TvlGridFilterPopup* filter = nullptr;
};

TEST_F(FilterPopups, SingleChoiceFiltersAtOnceAndClosesTheDropDown)
{
    f.view->Filtering()->ItemPopup()->SetMultiSelect(false);
    open();
    EXPECT_FALSE(filter->ListBox()->ShowChecks());
    EXPECT_EQ(filter->ApplyButton()->Parent(), nullptr);
    ASSERT_GE(row("a.avi"), 0);
    // The values are listed once each, after the special entries.
    EXPECT_EQ(row("(All)"), 0);
    EXPECT_LT(row("(Custom...)"), row("a.avi"));
    EXPECT_LT(row("a.avi"), row("b.avi"));
    click(row("a.avi"));
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_EQ(owner.Closed, 1);
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(recentCount(), 1);
    // Opened again, the chosen value is the current row.
    open();
    EXPECT_EQ(filter->ListBox()->ItemIndex(), row("a.avi"));
    // "(Custom...)" hands the column to the view's filter dialog; nothing
    // enters the recent filters.
    std::vector<TvlCustomGridTableItem*> dialogs;
    f.view->SetOnFilterDialogShow(TvlGridFilterDialogShowEvent::FromFunction(
        [&](TvlCustomGridTableView*, TvlCustomGridTableItem* AItem, bool& ADone) {
            dialogs.push_back(AItem);
            ADone = true;
        }));
    click(row("(Custom...)"));
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_EQ(dialogs, (std::vector<TvlCustomGridTableItem*>{owner.Item}));
    EXPECT_EQ(recentCount(), 1);
    open();
    // "(All)" removes the column's filter; it enters the recent filters.
    click(row("(All)"));
    EXPECT_TRUE(criteria()->IsEmpty());
    EXPECT_EQ(shownRows(), 4);
    EXPECT_EQ(recentCount(), 1);  // an empty filter is not kept
}

TEST_F(FilterPopups, ImmediateChecksBuildAnOrFilterThatEntersTheRecentFiltersOnce)
{
    open();
    TvlGridFilterPopupListBox* list = filter->ListBox();
    ASSERT_TRUE(list->ShowChecks());
    EXPECT_EQ(filter->ApplyButton()->Parent(), nullptr);  // no button when applied at once
    // Special entries have no check box; values have.
    EXPECT_FALSE(list->HasCheck(row("(All)")));
    EXPECT_FALSE(list->HasCheck(row("(Custom...)")));
    EXPECT_TRUE(list->HasCheck(row("a.avi")));
    click(row("a.avi"));
    click(row("c.avi"));
    EXPECT_TRUE(filter->IsVisible());
    EXPECT_TRUE(filter->ChecksModified());
    EXPECT_EQ(shownRows(), 3);
    // Under the AND root, the two values are one OR group.
    ASSERT_EQ(criteria()->Root()->GetCount(), 1);
    const auto* group = dynamic_cast<const TvlFilterCriteriaItemList*>(criteria()->Root()->GetItem(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->BoolOperator(), fboOr);
    EXPECT_EQ(group->GetCount(), 2);
    EXPECT_EQ(recentCount(), 0);  // not while the drop-down is open
    filter->CloseUp();
    EXPECT_EQ(recentCount(), 1);
    filter->CloseUp();  // closing a closed drop-down adds nothing
    EXPECT_EQ(recentCount(), 1);
    EXPECT_EQ(f.view->Filtering()->MRUItems()->VisibleCount(), 0);  // the current filter is not offered
    // Opened again: the two values are checked, no row is current.
    open();
    EXPECT_EQ(list->GetCheckedIndexes(), (TvlGridIndexes{row("a.avi"), row("c.avi")}));
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_FALSE(filter->ChecksModified());
    // Unchecking both removes the column's filter.
    click(row("a.avi"));
    click(row("c.avi"));
    EXPECT_TRUE(criteria()->IsEmpty());
    EXPECT_EQ(shownRows(), 4);
    // "(All)" in check mode closes the drop-down.
    click(row("(All)"));
    EXPECT_FALSE(filter->IsVisible());
}

TEST_F(FilterPopups, ButtonModeAppliesOnlyOnTheButton)
{
    f.view->Filtering()->ItemPopup()->SetApplyMultiSelectChanges(fpacOnButtonClick);
    open();
    TvlButton* button = filter->ApplyButton();
    ASSERT_EQ(button->Parent(), filter);
    EXPECT_EQ(button->Width(), filter->ListBox()->Width());
    EXPECT_EQ(button->Top(), filter->ListBox()->Top() + filter->ListBox()->Height());
    EXPECT_FALSE(button->Enabled());
    click(row("b.avi"));
    EXPECT_TRUE(button->Enabled());
    EXPECT_EQ(shownRows(), 4);
    // Esc closes the drop-down and changes nothing.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(filter->ListBox()->InnerList()->Widget(), &esc);
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_TRUE(criteria()->IsEmpty());
    EXPECT_EQ(recentCount(), 0);
    // The button applies the checks and keeps the filter among the recent.
    open();
    EXPECT_FALSE(button->Enabled());
    click(row("b.avi"));
    click(row("c.avi"));
    button->OnClick(button);
    EXPECT_FALSE(filter->IsVisible());
    EXPECT_EQ(shownRows(), 2);
    EXPECT_EQ(recentCount(), 1);
}

TEST_F(FilterPopups, TheRecentFilterDropDownListsAndAppliesRecentFilters)
{
    f.view->Filtering()->ItemPopup()->SetMultiSelect(false);
    for (const char* value : {"a.avi", "b.avi", "c.avi"}) {
        open();
        click(row(value));
    }
    ASSERT_EQ(recentCount(), 3);
    TvlGridFilterMRUItemsPopup* recent = controller()->FilterMRUItemsPopup();
    recent->SetPopupOwner(&owner);
    recent->ShowPopup();
    ASSERT_TRUE(recent->IsVisible());
    // The current filter ("c.avi") is not offered; with a drop-down count
    // of 0 every other entry is, newest first.
    TvlGridPopupListBox* list = recent->ListBox();
    ASSERT_EQ(list->Items()->Count(), 2);
    EXPECT_TRUE(list->Items()->Strings(0).contains(QStringLiteral("b.avi")));
    EXPECT_TRUE(list->Items()->Strings(1).contains(QStringLiteral("a.avi")));
    EXPECT_EQ(list->TextMarginVert, 2);
    list->ItemClicked(1);
    EXPECT_FALSE(recent->IsVisible());
    EXPECT_EQ(shownRows(), 2);
    EXPECT_TRUE(criteria()->GetFilterText().contains(QStringLiteral("a.avi")));
    // The chosen one moved to the front.
    EXPECT_TRUE(f.view->Filtering()->MRUItems()->Items(0)->GetCaption().contains(QStringLiteral("a.avi")));
}

}  // namespace
