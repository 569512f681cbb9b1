// Recent filters of a record view and recent values of a column, the
// column's filter drop-down entries, the filter dialogs the view opens, and
// the column's own date ranges in its group texts.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "RecordLayoutFixture.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/vlFilterControlDialog.h"
#include "ui/controls/vlFilterDialog.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridCustomTableViewFilterValues.h"

using namespace gridtest;

namespace {

// Applies filters to a view of twelve records and checks what the view and its columns then
// remember, offer and show. The helpers follow a user's choice: a condition goes into the data
// controller's filter, the filter is switched on, and the view is told to remember it. The recent
// list is read against the current filter, so clearing that filter changes what is offered but not
// what is kept. The derived fixtures share this filter and add a column's value list, a date
// column under a fixed clock, or event handlers that record which dialog was asked for.
struct Filtering : RecordView {
    Filtering()
    {
        // The twelve records hold twelve distinct texts in column 0; the counts of value entries
        // further down rest on this.
        addRecords(12);
        filter = view->DataController()->Filter();
        mru = view->Filtering()->MRUItems();
    }
    // The filter on one column's value, applied and remembered as the
    // filter drop-down does it.
    void filterBy(int AValue, int AColumn = 0)
    {
        const String text = AColumn == 0 ? QStringLiteral("clip%1.avi").arg(AValue) : QStringLiteral("%1 MB").arg(AValue);
        // The true replaces the column's earlier condition instead of adding to it. So
        // filterBy(1), filterBy(2), filterBy(1) ends with the same filter as the first call, which
        // the test of repeated filters needs.
        view->ViewData()->AddItemFilterCondition(nullptr, columns[size_t(AColumn)], true, String(), Variant(text), foEqual);
        filter->SetActive(true);
        view->Filtering()->AddFilterToMRUItems();
    }
    // The index counts offered entries, not kept ones: while the current filter is in front,
    // VisibleItems(0) is the entry Items(1) returns.
    std::string visibleCaption(int AIndex) const { return mru->VisibleItems(AIndex)->GetCaption().toStdString(); }
    // Looks through the changes the view has logged so far, so a test has to clear kinds first to
    // learn about one step.
    bool sized() const { return std::count(view->kinds.begin(), view->kinds.end(), vckSize) > 0; }

    TvlDataFilterCriteria* filter = nullptr;
    TvlGridFilterMRUItems* mru = nullptr;
};

TEST_F(Filtering, CountTenKeepsElevenAndOffersTen)
{
    // Ten to offer, plus one place for the current filter, which takes up an entry without being
    // offered.
    EXPECT_EQ(mru->MaxCount(), 11);
    // The filters run from clip0 to clip11. The twelfth pushes out clip0, leaving clip11 to clip1;
    // clip11 is current, so clip10 to clip1 are offered.
    for (int i = 0; i < 12; ++i)
        filterBy(i);
    EXPECT_EQ(mru->Count(), 11);
    ASSERT_EQ(mru->VisibleCount(), 10);
    // The newest is the current filter: kept in front, never offered.
    EXPECT_TRUE(mru->Items(0)->HoldsFilter(filter));
    EXPECT_NE(visibleCaption(0).find("clip10.avi"), std::string::npos);
    EXPECT_NE(visibleCaption(9).find("clip1.avi"), std::string::npos);

    // Without a filter the last one is offered too.
    filter->Clear();
    EXPECT_EQ(mru->VisibleCount(), 11);

    // A lower count trims the list at once, again with one place extra: 3 + 1 = 4 entries stay,
    // clip11 to clip8.
    view->Filtering()->SetMRUItemsListCount(3);
    EXPECT_EQ(mru->MaxCount(), 4);
    EXPECT_EQ(mru->Count(), 4);
    // Zero must not get the extra place: a limit of 0 + 1 would keep a single entry instead of
    // lifting the limit.
    view->Filtering()->SetMRUItemsListCount(0);  // no limit
    EXPECT_EQ(mru->MaxCount(), 0);
    for (int i = 0; i < 12; ++i)
        filterBy(i);
    // The four entries left from before are among the twelve applied again and merge with them, so
    // the count is 12 and not 16.
    EXPECT_EQ(mru->Count(), 12);
}

TEST_F(Filtering, TheSameFilterTwiceIsOneEntryInFront)
{
    filterBy(1);
    filterBy(2);
    filterBy(1);
    // The third call moves the clip1 entry from second place to the front. Without the comparison
    // of filters there would be three entries.
    ASSERT_EQ(mru->Count(), 2);
    EXPECT_TRUE(mru->Items(0)->HoldsFilter(filter));
    ASSERT_EQ(mru->VisibleCount(), 1);
    EXPECT_NE(visibleCaption(0).find("clip2.avi"), std::string::npos);
    // An empty filter is never remembered.
    filter->Clear();
    view->Filtering()->AddFilterToMRUItems();
    EXPECT_EQ(mru->Count(), 2);
}

TEST_F(Filtering, VisibleCountFromZeroToOneAddsTheDropDownButton)
{
    // With the box always shown, the drop-down button's visibility depends on the recent list and
    // not on whether a filter is set.
    view->FilterBox()->SetVisible(fvAlways);
    show();
    // Looked up again on each call, so no pointer to a button is held while the layout changes.
    auto dropDown = [&] { return info()->FilterViewInfo()->ButtonsViewInfo()->Items(3); };
    EXPECT_FALSE(dropDown()->GetVisible());
    filterBy(1);  // the only entry is the current filter
    EXPECT_FALSE(dropDown()->GetVisible());
    // Forgets the changes logged so far, so that the size change found below must come from the
    // second filter.
    view->kinds.clear();
    // Now clip2 is current and clip1 becomes the one entry to offer. The new button needs room in
    // the box, hence a size change and not just a repaint.
    filterBy(2);
    EXPECT_TRUE(sized());
    show();
    ASSERT_TRUE(dropDown()->GetVisible());
    EXPECT_GT(dropDown()->Bounds.Width(), 0);
    EXPECT_TRUE(view->Filtering()->IsMRUItemsListAvailable());
    // Without the list the entries stay, but nothing is offered.
    view->Filtering()->SetMRUItemsList(false);
    EXPECT_FALSE(dropDown()->GetVisible());
    EXPECT_EQ(mru->VisibleCount(), 1);
}

TEST_F(Filtering, ARemovedColumnTakesRecentFiltersOnItAlong)
{
    // This remembers a filter on "3 MB" in column 1. Clearing the filter before the next call
    // keeps that condition out of the clip4 entry, which therefore survives the removal of the
    // column.
    filterBy(3, 1);
    filter->Clear();
    filterBy(4, 0);
    ASSERT_EQ(mru->Count(), 2);
    delete columns[1];  // its conditions leave every filter
    // Takes the deleted pointer out of the fixture's list; this fits only while column 1 is the
    // last one.
    columns.pop_back();
    ASSERT_EQ(mru->Count(), 1);
    EXPECT_NE(mru->Items(0)->GetCaption().toStdString().find("clip4.avi"), std::string::npos);
}

// ---- a column's drop-down entries and recent values

struct ColumnValues : Filtering {
    // The base constructor has already run, so filter is set when the list is built on it.
    ColumnValues() : list(filter)
    {
        // Recent values are offered only to single-choice drop-downs.
        view->Filtering()->ItemPopup()->SetMultiSelect(false);
        binding = columns[0]->DataBinding();
    }
    // The first match wins. A recent value stands above the plain entry with the same text, so its
    // index is the one returned; -1 means no such entry.
    int indexOf(const char* AText) const
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i).DisplayText == QString::fromLatin1(AText))
                return i;
        return -1;
    }
    void choose(const char* AText)
    {
        // The list is refilled before the lookup because an index is valid just for the filling it
        // was taken from: recent values shift the entries below them.
        binding->GetFilterValues(&list, false, false, true);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_GE(indexOf(AText), 0) << AText;
        binding->ApplyFilterValue(&list, indexOf(AText), true, true);
    }
    TvlGridFilterValueList list;
    TvlGridItemDataBinding* binding = nullptr;
};

TEST_F(ColumnValues, ChosenValuesAreOfferedNewestFirstAboveASeparator)
{
    EXPECT_EQ(binding->FilterMRUValueItems()->MaxCount(), 5);
    choose("clip1.avi");
    choose("clip2.avi");
    choose("clip1.avi");
    TvlGridFilterMRUValueItems* recent = binding->FilterMRUValueItems();
    // Choosing clip1, clip2 and clip1 again leaves two values, with the repeated one moved to the
    // front.
    ASSERT_EQ(recent->Count(), 2);
    EXPECT_EQ(recent->Items(0)->DisplayText, QStringLiteral("clip1.avi"));

    binding->GetFilterValues(&list, false, false, true);
    ASSERT_GE(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(0).Kind, fviMRUItem);
    EXPECT_EQ(list.GetItem(0).DisplayText, QStringLiteral("clip1.avi"));
    EXPECT_EQ(list.GetItem(1).DisplayText, QStringLiteral("clip2.avi"));
    EXPECT_EQ(list.GetItem(2).Kind, fviMRUSeparator);
    int values = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        values += list.GetItem(i).Kind == fviValue ? 1 : 0;
    // Recent values are extra entries: clip1 and clip2 still appear among the twelve plain values.
    EXPECT_EQ(values, 12);

    // Values only: nothing but the distinct values.
    binding->GetFilterValues(&list, true, false, true);
    EXPECT_EQ(list.GetCount(), 12);
    // The column's own switch, and the view's count.
    columns[0]->Options()->SetFilteringMRUItemsList(false);
    binding->GetFilterValues(&list, false, false, true);
    // A negative index means that the list holds no entry of this kind.
    EXPECT_LT(list.IndexOfKind(fviMRUItem), 0);
    // The limit cuts the stored values from two to one even while the column's switch keeps them
    // out of the list.
    view->Filtering()->SetItemMRUItemsListCount(1);
    EXPECT_EQ(recent->Count(), 1);
    // A new value type makes the old values meaningless.
    binding->SetValueTypeClass(TvlIntegerValueType::Instance());
    EXPECT_EQ(recent->Count(), 0);
}

TEST_F(ColumnValues, FilterStringsAreTheEntriesTextsAfterTheColumnsEvent)
{
    struct Upper {
        void Text(TvlCustomGridTableItem*, const Variant&, String& AText) { AText = AText.toUpper(); }
    } upper;
    columns[0]->SetOnGetFilterDisplayText(TvlGridGetFilterDisplayTextEvent(&upper, &Upper::Text));
    // The handler is already set here, yet choose finds the lower-case text: the event changes the
    // strings handed out, not the entries themselves.
    choose("clip3.avi");
    TStringList strings;
    // A leftover string shows whether the call empties its target; if it did not, the counts below
    // would differ by one.
    strings.Add(QStringLiteral("stale"));
    binding->GetFilterStrings(&strings, &list);
    ASSERT_EQ(strings.Count(), list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(strings.Strings(i), list.GetItem(i).DisplayText.toUpper());
    EXPECT_EQ(strings.Strings(0), QStringLiteral("CLIP3.AVI"));
}

struct DateColumn : ColumnValues {
    DateColumn()
    {
        // "Today", "This week" and the other periods are worked out from this clock, so the
        // results don't depend on the day the tests run.
        SetClockSource([] { return EncodeDate(2010, 4, 14); });  // a Wednesday
        column = columns[1];
        // The type is set before the values are written, because a change of value type makes
        // values of the old type meaningless.
        column->DataBinding()->SetValueTypeClass(TvlDateTimeValueType::Instance());
        const TDateTime dates[] = {EncodeDate(2010, 4, 13), EncodeDate(2010, 4, 15), EncodeDate(2010, 4, 16),
                                   EncodeDate(2010, 3, 2),  EncodeDate(2009, 7, 1),  EncodeDate(2005, 1, 1)};
        // Records 6 to 11 get 7 to 12 January 2005. They add plain values but no further year, and
        // leave the first six records as the ones the tests name.
        for (int i = 0; i < 12; ++i)
            view->DataController()->SetValue(i, 1, VarFromDateTime(i < 6 ? dates[i] : EncodeDate(2005, 1, 1 + i)));
    }
    // The clock source is set by a free function and would outlive this fixture, so it is taken
    // back here.
    ~DateColumn() override { SetClockSource({}); }
    // Asks for the text a record's value would have as a group value. The column need not be
    // grouped for this, and the tests using it leave it ungrouped.
    String groupText(int ARecordIndex) const
    {
        String text;
        view->ViewData()->GetGroupDisplayText(ARecordIndex, 1, text, dvpGrouping);
        return text;
    }
    TvlGridColumn* column = nullptr;
};

TEST_F(DateColumn, TheListOffersRelativeEntriesThenRangesThenValues)
{
    std::vector<std::string> calls;
    struct Recorder {
        std::vector<std::string>* Calls;
        const char* Name;
        void Init(TvlCustomGridTableItem*, TvlGridDateRanges*) { Calls->push_back(Name); }
    } fromView{&calls, "view"}, fromItem{&calls, "item"};
    view->SetOnInitFilteringDateRanges(TvlGridInitDateRangesEvent(&fromView, &Recorder::Init));
    column->SetOnInitFilteringDateRanges(TvlGridInitDateRangesEvent(&fromItem, &Recorder::Init));
    view->DateTimeHandling()->SetFilters({dtfRelativeDays, dtfYears});
    column->DataBinding()->GetFilterValues(&list, false, false, true);
    // One filling runs both handlers, the view's before the column's, so the column's handler sees
    // the ranges as the view's left them.
    EXPECT_EQ(calls, (std::vector<std::string>{"view", "item"}));
    const int today = indexOf("Today"), year2010 = indexOf("2010"), year2005 = indexOf("2005");
    const int firstValue = list.IndexOfKind(fviValue);
    // These checks must come before the comparisons: a missing entry has index -1 and would pass
    // as standing before the others.
    ASSERT_GE(today, 0);
    ASSERT_GE(year2010, 0);
    ASSERT_GE(year2005, 0);
    EXPECT_EQ(list.GetItem(today + 2).Kind, fviMRUSeparator);  // after "Tomorrow"
    EXPECT_LT(today, year2005);
    // Years are offered in ascending order, whatever the order of the records.
    EXPECT_LT(year2005, year2010);
    EXPECT_LT(year2010, firstValue);
    // A text column has neither.
    columns[0]->DataBinding()->GetFilterValues(&list, false, false, true);
    EXPECT_LT(indexOf("Today"), 0);
    EXPECT_LT(list.IndexOfKind(fviDateFilter), 0);
}

// The month entry the column offers becomes a BETWEEN over the whole
// month: to its last millisecond, or to its last day when the view and the
// column ignore the time; its text is the two ends as the editor shows them.
TEST_F(DateColumn, AChosenMonthFiltersBetweenItsFirstAndLastDay)
{
    view->DateTimeHandling()->SetFilters({dtfMonths, dtfYears});
    const TDateTime first = EncodeDate(2010, 3, 1), lastDay = EncodeDate(2010, 3, 31);
    // The time is ignored only if both switches say so; with just one set, the range still runs to
    // 23:59:59.999 on 31 March.
    const struct {
        bool viewIgnores, columnIgnores;
        TDateTime last;
    } cases[] = {
        {false, true, lastDay + EncodeTime(23, 59, 59, 999)},
        {true, false, lastDay + EncodeTime(23, 59, 59, 999)},
        {true, true, lastDay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewIgnores << c.columnIgnores);
        view->DateTimeHandling()->SetIgnoreTimeForFiltering(c.viewIgnores);
        column->Options()->SetIgnoreTimeForFiltering(c.columnIgnores);
        TvlGridItemDataBinding* dates = column->DataBinding();
        // The list is filled after the switches are set, since the end of a range is fixed when
        // its entry is made.
        dates->GetFilterValues(&list, false, false, true);
        ASSERT_GE(indexOf("March 2010"), 0);
        EXPECT_LT(indexOf("2010"), indexOf("March 2010"));
        dates->ApplyFilterValue(&list, indexOf("March 2010"), false, true);
        TvlFilterCriteriaItem* condition = dates->GetFilterCondition();
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->OperatorKind(), foBetween);
        ASSERT_TRUE(VarIsArray(condition->Value()));
        // The two ends are read from the array's own lower bound, not from an assumed zero.
        const int low = VarArrayLowBound(condition->Value());
        const Variant start = VarArrayGet(condition->Value(), low), end = VarArrayGet(condition->Value(), low + 1);
        EXPECT_EQ(start.AsDateTime(), first);
        EXPECT_DOUBLE_EQ(end.AsDateTime(), c.last);
        TvlCustomEditProperties* editor = column->GetProperties();
        EXPECT_EQ(condition->DisplayValue(), editor->GetDisplayText(start, true) + u';' + editor->GetDisplayText(end, true));
        // Offered again, the entry is found as the column's check.
        dates->GetFilterValues(&list, false, false, true);
        // The entry is recognised by comparing the condition's two ends with the new list, not by
        // an index kept from the earlier choice.
        EXPECT_EQ(dates->GetCheckedFilterValueIndexes(&list), TvlGridIndexes{indexOf("March 2010")});
    }
}

TEST_F(DateColumn, GroupTextsComeFromTheColumnsRanges)
{
    TvlCustomGridTableViewData* data = view->ViewData();
    TvlCustomDataField* field = view->DataController()->GetItemField(1);
    // By date and time, the default: no ranges, the plain text.
    EXPECT_FALSE(data->HasDateRanges(column, dvpGrouping));
    const String plain = column->GetProperties()->GetDisplayText(VarFromDateTime(EncodeDate(2010, 4, 13)), true);
    EXPECT_EQ(groupText(0), plain);

    column->SetDateTimeGrouping(dtgRelativeToToday);
    EXPECT_TRUE(data->HasDateRanges(column, dvpGrouping));
    EXPECT_TRUE(data->NeedsDateCompare(field, dvpGrouping));
    // Only the grouping purpose needs periods compared; sorting an ungrouped column still goes by
    // the dates themselves.
    EXPECT_FALSE(data->NeedsDateCompare(field, dvpSorting));  // not grouped
    // 13 April lies in the current week as well, so the order of the ranges decides: the first one
    // that contains the date names the group.
    EXPECT_EQ(groupText(0), QStringLiteral("Yesterday"));  // before "This week"
    EXPECT_EQ(groupText(1), QStringLiteral("Tomorrow"));
    // 16 April is neither yesterday, today nor tomorrow, so it falls through to the week.
    EXPECT_EQ(groupText(2), QStringLiteral("This week"));
    EXPECT_EQ(groupText(3), QStringLiteral("Last month"));
    EXPECT_EQ(groupText(4), QStringLiteral("Last year"));
    // 1 January 2005 lies in none of the ranges and keeps the text the column's editor gives it.
    EXPECT_EQ(groupText(5), column->GetProperties()->GetDisplayText(VarFromDateTime(EncodeDate(2005, 1, 1)), true));
    // The group value of a week is its first day plus a tenth.
    const Variant week = data->TransformValue(column, VarFromDateTime(EncodeDate(2010, 4, 16)), dvpGrouping);
    // The fraction keeps the week apart from a group whose value is the bare date of the same day.
    EXPECT_NEAR(week.AsDouble() - std::floor(week.AsDouble()), 0.1, 1e-9);
    // Filtering always takes the date alone.
    const Variant filtered =
        data->TransformValue(column, VarFromDateTime(EncodeDate(2010, 4, 16) + EncodeTime(9, 0, 0, 0)), dvpFiltering);
    EXPECT_EQ(filtered.AsDateTime(), EncodeDate(2010, 4, 16));

    // The view's setting serves a column left at its default, and a handler
    // may change the ranges.
    column->SetDateTimeGrouping(dtgDefault);
    view->DateTimeHandling()->SetGrouping(dtgByYear);
    EXPECT_EQ(groupText(0), QStringLiteral("2010"));
    struct TodayOnly {
        void Init(TvlCustomGridTableItem*, TvlGridDateRanges* ARanges)
        {
            // The handler receives the ranges already built for the view's setting, so it has to
            // clear them to leave tomorrow as the sole range.
            ARanges->Clear();
            ARanges->Add<TvlGridTomorrowRange>();
        }
    } handler;
    column->SetOnInitGroupingDateRanges(TvlGridInitDateRangesEvent(&handler, &TodayOnly::Init));
    EXPECT_TRUE(column->UpdateGroupingDateRanges());
    EXPECT_EQ(groupText(1), QStringLiteral("Tomorrow"));
    // 13 April has no range left now and falls back to its plain text, although the view still
    // groups by year.
    EXPECT_EQ(groupText(0), plain);
}

// ---- the filter dialogs

struct Dialogs : Filtering {
    Dialogs()
    {
        view->SetOnFilterDialogShow(TvlGridFilterDialogShowEvent(this, &Dialogs::dialogShow));
        view->SetOnFilterCustomization(TvlGridFilterCustomizationEvent(this, &Dialogs::customization));
        // The condition is added but the filter is not switched on, so a test can tell whether a
        // dialog activated it.
        view->ViewData()->AddItemFilterCondition(nullptr, columns[0], true, String(),
                                                 Variant(QStringLiteral("clip2.avi")), foEqual);
    }
    void dialogShow(TvlCustomGridTableView*, TvlCustomGridTableItem* AItem, bool& ADone)
    {
        // A null item means that the dialog is wanted for the whole view and not for one column.
        asked.push_back(AItem == nullptr ? "view" : "item");
        ADone = dialogShowDone;
    }
    void customization(TvlCustomGridTableView*, bool& ADone)
    {
        asked.push_back("customization");
        ADone = customizationDone;
    }
    // Presses OK on the dialog of class T once it shows.
    template <class T, class F>
    void pressOkOn(F AOk)
    {
        // Has to be called before the dialog is opened: opening it blocks the test, and the zero
        // timer then fires inside the dialog's own event loop. If no form of class T is there,
        // nothing is pressed.
        QTimer::singleShot(0, [AOk] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* dialog = dynamic_cast<T*>(Screen->Forms(i)))
                    static_cast<TCustomButton*>(AOk(dialog))->Click();
        });
    }
    std::vector<std::string> asked;
    bool dialogShowDone = false;
    bool customizationDone = false;
};

TEST_F(Dialogs, TheViewsEventsMayTakeOverTheDialogs)
{
    dialogShowDone = true;
    view->Filtering()->RunCustomizeDialog(columns[0]);
    // The drop-down's "(Custom...)" entry opens the same dialog.
    TvlGridFilterValueList list(filter);
    columns[0]->DataBinding()->GetFilterValues(&list, false, false, true);
    ASSERT_GE(list.IndexOfKind(fviCustom), 0);
    columns[0]->DataBinding()->ApplyFilterValue(&list, list.IndexOfKind(fviCustom), true, true);
    EXPECT_EQ(asked, (std::vector<std::string>{"item", "item"}));
    // A handler that reports the work as done stops the built-in dialog, and the waiting condition
    // stays inactive.
    EXPECT_FALSE(filter->Active());
    dialogShowDone = false;
    // The first event now lets the request pass and the second one stops it, so both handlers are
    // recorded and still no dialog opens.
    customizationDone = true;
    asked.clear();
    // The filter box's customize button and the navigator's filter button
    // ask for the builder of the whole view.
    view->FilterBox()->SetVisible(fvAlways);
    show();
    info()->FilterViewInfo()->ButtonsViewInfo()->Items(2)->Click();
    view->DoAction(15);
    EXPECT_EQ(asked, (std::vector<std::string>{"view", "customization", "view", "customization"}));
    EXPECT_EQ(mru->Count(), 0);
}

TEST_F(Dialogs, AConfirmedSimpleDialogActivatesTheFilterAndRemembersIt)
{
    ASSERT_FALSE(filter->Active());
    pressOkOn<TvlFilterDialog>([](TvlFilterDialog* D) { return D->btnOK; });
    view->Filtering()->RunCustomizeDialog(columns[0]);
    // One condition fits the simple dialog, so the customization event, which belongs to the
    // builder, is not raised.
    EXPECT_EQ(asked, std::vector<std::string>{"item"});  // no builder
    EXPECT_TRUE(filter->Active());
    ASSERT_EQ(mru->Count(), 1);
    EXPECT_TRUE(mru->Items(0)->HoldsFilter(filter));
}

TEST_F(Dialogs, TheBuilderOpensForAComplexFilterAndItsApplyRemembersIt)
{
    // Two conditions on one column under AND: more than the simple dialog shows.
    view->ViewData()->AddItemFilterCondition(nullptr, columns[0], false, String(), Variant(QStringLiteral("clip3.avi")),
                                             foNotEqual);
    // The false keeps the column's other conditions, where the true used in filterBy would leave
    // this one alone.
    view->ViewData()->AddItemFilterCondition(nullptr, columns[0], false, String(), Variant(QStringLiteral("clip4.avi")),
                                             foNotEqual);
    // This is what makes the same call open the builder instead of the simple dialog, so it is
    // checked first.
    ASSERT_TRUE(IsComplexFilter(filter));
    struct Shown {
        int count = 0;
        void Show(TObject*) { ++count; }
    } shown;
    view->SetOnFilterControlDialogShow(TNotifyEvent(&shown, &Shown::Show));
    pressOkOn<TfmFilterControlDialog>([](TfmFilterControlDialog* D) { return D->btOk; });
    view->Filtering()->RunCustomizeDialog(columns[0]);
    // The item's event is asked first even for a complex filter; the customization event follows
    // once the builder has been picked.
    EXPECT_EQ(asked, (std::vector<std::string>{"item", "customization"}));
    EXPECT_EQ(shown.count, 1);
    EXPECT_TRUE(filter->Active());
    ASSERT_EQ(mru->Count(), 1);
    EXPECT_TRUE(mru->Items(0)->HoldsFilter(filter));
}

// The class information is static, so no grid or controller is created. FindProp returns null for
// a name that is not published.
TEST(GridDataController, PublishesItsFilter)
{
    const TClassInfo& info = TvlGridDataController::StaticClassInfo();
    EXPECT_NE(info.FindProp(QStringLiteral("Filter")), nullptr);
    EXPECT_NE(info.FindProp(QStringLiteral("Summary")), nullptr);
}

}  // namespace
