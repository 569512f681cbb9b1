// The grid's filter value list: relative-date entries, month and year range
// entries, and finding the entry of a condition.
#include <gtest/gtest.h>

#include "TableViewRecorder.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridCustomTableViewFilterValues.h"

using namespace gridtest;

namespace {

// Fills a filter value list by hand and checks it in both directions: a chosen entry becomes a
// condition through the column's data binding, and a condition leads back to its entry. The
// constructor puts (All) at index 0 and (Custom...) at index 1, so entries added later start at
// index 2. Relative and range entries are inserted around the values already there, and range
// entries are derived from those values, so dates must be added first. The clock stands at 9 June
// 2010 until the destructor releases it.
struct DateValueList : ::testing::Test, EditorFixture {
    DateValueList() : list(view->DataController()->Filter())
    {
        column = addColumn("Added");
        SetClockSource([] { return EncodeDate(2010, 6, 9); });
        list.AddEntry(fviAll, Null(), false, QStringLiteral("(All)"));
        list.AddEntry(fviCustom, Null(), false, QStringLiteral("(Custom...)"));
    }
    ~DateValueList() override { SetClockSource({}); }
    void addDate(int AMonth, int ADay)
    {
        const TDateTime d = EncodeDate(2010, AMonth, ADay);
        list.AddEntry(fviValue, VarFromDateTime(d), false, FormatDateTime(QStringLiteral("yyyy-mm-dd"), d));
    }
    // Separators are written as "-", so that one comparison covers both the texts and the place of
    // the separator.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> r;
        for (int i = 0; i < list.GetCount(); ++i)
            r.push_back(list.GetItem(i).Kind == fviMRUSeparator ? "-" : list.GetItem(i).DisplayText.toStdString());
        return r;
    }
    TvlGridFilterValueList list;
    TvlGridColumn* column = nullptr;
};

TEST_F(DateValueList, RelativeEntriesComeBeforeTheValuesWithOneSeparator)
{
    using Texts = std::vector<std::string>;
    // Months have no relative entries, so the second case yields just Past and Future. The last
    // case shows that the separator comes even when no filter is chosen.
    const struct { TvlGridDateTimeFilters filters; Texts expected; } cases[] = {
        {{dtfRelativeDays}, {"(All)", "(Custom...)", "Yesterday", "Today", "Tomorrow", "-", "2010-03-04"}},
        {{dtfPastFuture, dtfMonths}, {"(All)", "(Custom...)", "Past", "Future", "-", "2010-03-04"}},
        {{dtfRelativeWeeks, dtfRelativeMonths},
         {"(All)", "(Custom...)", "Last two weeks", "Last week", "This week", "Next week", "Next two weeks", "Last month",
          "This month", "Next month", "-", "2010-03-04"}},
        {{}, {"(All)", "(Custom...)", "-", "2010-03-04"}},
    };
    for (const auto& c : cases) {
        list.ClearEntries();
        list.AddEntry(fviAll, Null(), false, QStringLiteral("(All)"));
        list.AddEntry(fviCustom, Null(), false, QStringLiteral("(Custom...)"));
        // The value goes in before the relative entries, yet is expected after them: they are
        // inserted above the first value, not appended.
        addDate(3, 4);
        list.AddRelativeDateEntries(c.filters);
        EXPECT_EQ(texts(), c.expected);
    }
    // The entries carry their operator numbers.
    list.ClearEntries();
    // With the list empty the entries start at index 0: six day periods, three years and the
    // separator make ten.
    list.AddRelativeDateEntries({dtfRelativeDayPeriods, dtfRelativeYears});
    const int expected[] = {foLast30Days, foLast14Days, foLast7Days, foNext7Days, foNext14Days, foNext30Days,
                            foLastYear, foThisYear, foNextYear};
    ASSERT_EQ(list.GetCount(), 10);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(list.GetItem(i).Kind, fviDateFilter);
        // A relative entry stores its operator's number as its value; choosing it later reads the
        // operator back from there.
        EXPECT_EQ(list.GetItem(i).Value.AsInteger(), expected[i]);
    }
    // The mask is 22 ones shifted up by 12, so bits 12 to 33. The result covers that whole span
    // although the list holds just nine operators.
    EXPECT_EQ(list.GetDateOperators().Bits(), TvlFilterOperatorKinds::fromBits(((uint64_t{1} << 22) - 1) << 12).Bits());
}

TEST_F(DateValueList, MonthAndYearEntriesOfMarchAndMay2010)
{
    // The dates are added out of order on purpose: the values are expected sorted, and so are the
    // months made from them.
    addDate(5, 20);
    addDate(3, 2);
    addDate(3, 28);
    addDate(5, 1);
    for (const bool ignoreTime : {false, true}) {
        SCOPED_TRACE(ignoreTime);
        // Removes the range entries of the previous round, whose ends were made with the other
        // ignoreTime, and keeps the values they are derived from.
        while (list.IndexOfKind(fviDateFilter) >= 0)
            list.Delete(list.IndexOfKind(fviDateFilter));
        TvlGridFilteringDateRanges ranges;
        ranges.Init(nullptr, {dtfYears, dtfMonths});
        // A range adds one entry for each period that occurs among the values: four dates give one
        // year and two months, with no entry for April.
        for (int i = 0; i < ranges.Count(); ++i)
            list.AddDateRangeValues(ranges.Items(i), ignoreTime);
        EXPECT_EQ(texts(), (std::vector<std::string>{"(All)", "(Custom...)", "2010", "March 2010", "May 2010",
                                                     "2010-03-02", "2010-03-28", "2010-05-01", "2010-05-20"}));
        // Index 3 follows (All), (Custom...) and 2010.
        const Variant march = list.GetItem(3).Value;
        ASSERT_TRUE(VarIsArray(march));
        const int low = VarArrayLowBound(march);
        EXPECT_EQ(VarArrayGet(march, low).AsDateTime(), EncodeDate(2010, 3, 1));
        // Without the last 23:59:59.999 a job of 31 March at noon would fall outside its own
        // month.
        const TDateTime end = EncodeDate(2010, 3, 31) + (ignoreTime ? 0.0 : EncodeTime(23, 59, 59, 999));
        EXPECT_DOUBLE_EQ(VarArrayGet(march, low + 1).AsDateTime(), end);
    }
}

TEST_F(DateValueList, ConditionsFindTheirDateEntries)
{
    addDate(3, 2);
    list.AddRelativeDateEntries({dtfRelativeDays});
    TvlGridFilteringDateRanges ranges;
    ranges.Init(nullptr, {dtfMonths});
    // The true ends the March entry at the start of 31 March, the same end as in the condition
    // below. With false the two would differ by almost a day and not match.
    list.AddDateRangeValues(ranges.Items(0), true);
    TvlDataFilterCriteria* filter = view->DataController()->Filter();
    const int today = list.GetIndexByCriteriaItem(filter->AddItem(nullptr, column, foToday, Null(), String()));
    EXPECT_EQ(list.GetItem(today).DisplayText, "Today");
    const Variant march = VarArrayOf({VarFromDateTime(EncodeDate(2010, 3, 1)), VarFromDateTime(EncodeDate(2010, 3, 31))});
    const int between = list.GetIndexByCriteriaItem(filter->AddItem(nullptr, column, foBetween, march, String()));
    EXPECT_EQ(list.GetItem(between).DisplayText, "March 2010");
    // A relative operator with no entry, and a range nobody offered, are custom.
    const int week = list.GetIndexByCriteriaItem(filter->AddItem(nullptr, column, foThisWeek, Null(), String()));
    EXPECT_EQ(list.GetItem(week).Kind, fviCustom);
    const Variant april = VarArrayOf({VarFromDateTime(EncodeDate(2010, 4, 1)), VarFromDateTime(EncodeDate(2010, 4, 30))});
    const int other = list.GetIndexByCriteriaItem(filter->AddItem(nullptr, column, foBetween, april, String()));
    EXPECT_EQ(list.GetItem(other).Kind, fviCustom);
}

// Blanks, values, a month range and a relative day each become one
// condition on the column and switch the filter on; (All) removes them.
TEST_F(DateValueList, ChosenEntriesBecomeConditions)
{
    list.AddEntry(fviBlanks, Null(), false, QStringLiteral("(Blanks)"));
    list.AddEntry(fviNonBlanks, Null(), false, QStringLiteral("(NonBlanks)"));
    addDate(3, 2);
    list.AddRelativeDateEntries({dtfRelativeDays});
    TvlGridFilteringDateRanges ranges;
    ranges.Init(nullptr, {dtfMonths});
    list.AddDateRangeValues(ranges.Items(0), false);
    TvlDataFilterCriteria* filter = view->DataController()->Filter();
    TvlGridItemDataBinding* binding = column->DataBinding();
    auto indexOf = [&](const char* AText) {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i).DisplayText == QString::fromLatin1(AText))
                return i;
        return -1;
    };
    // The flags say whether the condition's value is null and whether it is an array. Today has a
    // null value because its operator alone carries the meaning, so the date is not frozen into
    // the filter.
    const struct { const char* entry; TvlFilterOperatorKind op; bool nullValue; bool array; } cases[] = {
        {"(Blanks)", foEqual, true, false},      {"(NonBlanks)", foNotEqual, true, false},
        {"2010-03-02", foEqual, false, false},   {"Today", foToday, true, false},
        {"March 2010", foBetween, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Switched off in each round, so that the activation seen afterwards comes from this
        // choice and not from the one before.
        filter->SetActive(false);
        binding->ApplyFilterValue(&list, indexOf(c.entry), false, true);
        EXPECT_TRUE(filter->Active());
        // The new condition replaces the previous round's; otherwise the count would grow to five.
        ASSERT_EQ(filter->Root()->GetCount(), 1);
        TvlFilterCriteriaItem* condition = binding->GetFilterCondition();
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->OperatorKind(), c.op);
        EXPECT_EQ(VarIsNull(condition->Value()), c.nullValue);
        EXPECT_EQ(VarIsArray(condition->Value()), c.array);
        EXPECT_EQ(binding->GetCheckedFilterValueIndexes(&list), TvlGridIndexes{indexOf(c.entry)});
    }
    // The range's text is its two ends, as the column's editor shows them.
    const QStringList ends = binding->GetFilterCondition()->DisplayValue().split(QLatin1Char(';'));
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends[0].contains(QStringLiteral("2010")));
    EXPECT_NE(ends[0], ends[1]);
    binding->ApplyFilterValue(&list, indexOf("(All)"), false, false);
    EXPECT_EQ(binding->GetFilterCondition(), nullptr);
}

// An entry of the date kind that holds neither a range nor a relative-date
// operator was never a choice: the filter stays as it was, inactive too.
TEST_F(DateValueList, AnUnknownDateEntryChangesNothing)
{
    list.AddEntry(fviDateFilter, Variant(int(foLike)), false, QStringLiteral("like"));
    list.AddEntry(fviDateFilter, Variant(QStringLiteral("x")), false, QStringLiteral("text"));
    list.AddEntry(fviDateFilter, Variant(1000), false, QStringLiteral("out of range"));
    TvlDataFilterCriteria* filter = view->DataController()->Filter();
    // Indexes 2 to 4 are the three entries above: a number that is an operator but not a relative
    // date, a text that is no number, and a number beyond the operators.
    for (int i = 2; i < 5; ++i) {
        view->DataController()->Filter()->SetActive(false);
        column->DataBinding()->ApplyFilterValue(&list, i, false, false);
        EXPECT_FALSE(filter->Active());
        EXPECT_TRUE(filter->Root()->IsVoid());
    }
}

TEST_F(DateValueList, CheckedValuesJoinAnOrGroupAndAreRecovered)
{
    addDate(3, 2);
    addDate(3, 9);
    addDate(4, 1);
    TvlDataFilterCriteria* filter = view->DataController()->Filter();
    TvlGridItemDataBinding* binding = column->DataBinding();
    TvlGridColumn* other = addColumn("Other");
    // This condition on another column sits at index 0 of the root and has to survive whatever is
    // checked for the first column.
    filter->AddItem(nullptr, other, foEqual, Variant(1), QStringLiteral("1"));

    // Under AND two checks go into a new OR group; one check stays in the root.
    binding->ApplyCheckedFilterValues(&list, {2, 4});
    ASSERT_EQ(filter->Root()->GetCount(), 2);
    auto* group = dynamic_cast<TvlFilterCriteriaItemList*>(filter->Root()->GetItem(1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->BoolOperator(), fboOr);
    EXPECT_EQ(group->GetCount(), 2);
    EXPECT_EQ(binding->GetCheckedFilterValueIndexes(&list), (TvlGridIndexes{2, 4}));
    // The new check replaces the whole group, so the root still has two items, the second now a
    // plain condition.
    binding->ApplyCheckedFilterValues(&list, {3});
    ASSERT_EQ(filter->Root()->GetCount(), 2);
    EXPECT_FALSE(filter->Root()->GetItem(1)->IsGroup());
    EXPECT_EQ(binding->GetCheckedFilterValueIndexes(&list), TvlGridIndexes{3});
    // An empty choice removes the column's conditions, which leaves the root with the other
    // column's alone.
    binding->ApplyCheckedFilterValues(&list, {});
    EXPECT_EQ(binding->GetFilterCondition(), nullptr);

    // An OR root takes the checks itself; the other column's condition is
    // not one of this column's checks.
    filter->Root()->SetBoolOperator(fboOr);
    binding->ApplyCheckedFilterValues(&list, {2, 3});
    // One condition of the other column plus the two checks, with no group in between.
    EXPECT_EQ(filter->Root()->GetCount(), 3);
    EXPECT_EQ(binding->GetCheckedFilterValueIndexes(&list), (TvlGridIndexes{2, 3}));
    // Under NOT OR no check can be told.
    filter->Root()->SetBoolOperator(fboNotOr);
    // A negated group excludes its values instead of choosing them, so the same conditions no
    // longer count as checks.
    EXPECT_TRUE(binding->GetCheckedFilterValueIndexes(&list).empty());
}

}  // namespace
