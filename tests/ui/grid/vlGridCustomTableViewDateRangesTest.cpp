/*
 * Checks the date ranges that a grid groups and filters by: which dates a range contains, the text
 * it shows, and the values it gives for grouping, filtering and sorting. The tests run on a fixed
 * clock, which has to be in place before a container's Init reads its reference dates from it.
 * Init also adds the ranges that the chosen grouping or filter kinds call for, and relative ranges
 * such as yesterday or next month answer from the container's reference dates. Some tests ask a
 * range directly, others go through Find, where the order of the ranges decides which of several
 * matching ones answers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/DateTime.h"
#include "ui/data/vlDataUtils.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"

namespace {

// Today is Wednesday 14 April 2010, 15:20: yesterday and tomorrow share
// its week whether weeks start on Sunday or Monday.
struct FixedToday : ::testing::Test {
    // The clock source outlives a single test, so the destructor puts an empty one back. The time
    // of 15:20 is there to show that the reference day drops it.
    FixedToday() { SetClockSource([] { return EncodeDate(2010, 4, 14) + EncodeTime(15, 20, 0, 0); }); }
    ~FixedToday() override { SetClockSource({}); }
    // Arguments run day, month, year, so day(31, 3) is 31 March 2010 and day(13) is 13 April 2010.
    // The result is a whole day without a time part.
    static TDateTime day(int ADay, int AMonth = 4, int AYear = 2010) { return EncodeDate(AYear, AMonth, ADay); }
};

// One row of the table below: make adds a range to the container and returns it, date is the date
// put to it, contains is the expected answer, and text is the expected caption, which is checked
// even for a date outside the range.
struct RangeCase {
    const char* name;
    std::function<TvlCustomGridDateRange*(TvlGridDateRanges&)> make;
    TDateTime date;
    bool contains;
    const char* text;
};

// Takes the reference dates without adding any range.
struct PlainRanges : TvlGridGroupingDateRanges {
    // dtgDefault yields a container with no ranges, yet Init still sets the reference dates, so a
    // test can add just the ranges it wants.
    PlainRanges() { Init(nullptr, dtgDefault); }
};

TEST_F(FixedToday, RelativeRangesContainTheirPeriodAndNameIt)
{
    PlainRanges ranges;
    // Equal to midnight of the 14th: the 15:20 of the clock is cut off.
    EXPECT_EQ(ranges.Today(), day(14));
    // Months are counted through the years, here 24120 + 4 - 12 = 24112. December 2009 gives 24108
    // and January 2010 gives 24109, so neighbouring months differ by one across a year's end too.
    EXPECT_EQ(ranges.ThisMonthNumber(), 2010 * 12 + 4 - 12);
    // The false rows hit near misses: 15 May has tomorrow's day number but another month, and 15
    // March 2009 has last month's number but another year. The lambdas take auto, so Add needs the
    // template keyword to parse as a member template.
    const RangeCase cases[] = {
        {"yesterday", [](auto& R) { return R.template Add<TvlGridYesterdayRange>(); }, day(13), true, "Yesterday"},
        {"yesterday, today", [](auto& R) { return R.template Add<TvlGridYesterdayRange>(); }, day(14), false, "Yesterday"},
        {"today", [](auto& R) { return R.template Add<TvlGridTodayRange>(); }, day(14), true, "Today"},
        {"tomorrow", [](auto& R) { return R.template Add<TvlGridTomorrowRange>(); }, day(15), true, "Tomorrow"},
        {"tomorrow, next month", [](auto& R) { return R.template Add<TvlGridTomorrowRange>(); }, day(15, 5), false, "Tomorrow"},
        {"last week", [](auto& R) { return R.template Add<TvlGridLastWeekRange>(); }, day(7), true, "Last week"},
        {"last week, this week", [](auto& R) { return R.template Add<TvlGridLastWeekRange>(); }, day(14), false, "Last week"},
        {"this week", [](auto& R) { return R.template Add<TvlGridThisWeekRange>(); }, day(13), true, "This week"},
        {"next week", [](auto& R) { return R.template Add<TvlGridNextWeekRange>(); }, day(21), true, "Next week"},
        {"next week, two ahead", [](auto& R) { return R.template Add<TvlGridNextWeekRange>(); }, day(28), false, "Next week"},
        {"last month", [](auto& R) { return R.template Add<TvlGridLastMonthRange>(); }, day(31, 3), true, "Last month"},
        {"last month, a year ago", [](auto& R) { return R.template Add<TvlGridLastMonthRange>(); }, day(15, 3, 2009), false, "Last month"},
        {"this month", [](auto& R) { return R.template Add<TvlGridThisMonthRange>(); }, day(1), true, "This month"},
        {"next month", [](auto& R) { return R.template Add<TvlGridNextMonthRange>(); }, day(31, 5), true, "Next month"},
        {"last year", [](auto& R) { return R.template Add<TvlGridLastYearRange>(); }, day(31, 12, 2009), true, "Last year"},
        {"this year", [](auto& R) { return R.template Add<TvlGridThisYearRange>(); }, day(1, 1), true, "This year"},
        {"next year", [](auto& R) { return R.template Add<TvlGridNextYearRange>(); }, day(1, 1, 2011), true, "Next year"},
        {"next year, two ahead", [](auto& R) { return R.template Add<TvlGridNextYearRange>(); }, day(1, 1, 2012), false, "Next year"},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing clears the container between cases, so the ranges pile up in it. That does no
        // harm here because each range is asked directly and not through Find.
        TvlCustomGridDateRange* range = c.make(ranges);
        EXPECT_EQ(range->Contains(c.date), c.contains);
        // The caption belongs to the range and not to the date: the yesterday range still says
        // "Yesterday" when given the 14th.
        EXPECT_EQ(range->GetDisplayText(c.date), QString::fromLatin1(c.text));
        EXPECT_EQ(range->Container(), &ranges);
        EXPECT_FALSE(range->NeedsTime());
    }
}

TEST_F(FixedToday, RelativeGroupValuesAreDatesOrFirstDaysWithTheirFraction)
{
    PlainRanges ranges;
    // Declared after the container, so it is destroyed first, while the container it points to
    // still exists. The other ranges on the stack in these tests keep the same order.
    TvlGridTodayRange today(&ranges);
    const Variant dayValue = today.GetValue(day(14));
    EXPECT_TRUE(VarIsDate(dayValue));
    EXPECT_EQ(dayValue.AsDateTime(), day(14));

    TvlGridThisWeekRange week(&ranges);
    const TDateTime start = GetStartDateOfWeek(day(14));
    // The 14th is a Wednesday, so its week starts on Sunday the 11th or Monday the 12th. Either is
    // accepted, as the first day of the week is not fixed by the test.
    EXPECT_TRUE(start == day(11) || start == day(12));
    // The second row only holds a place until the month range exists. It must be filled before the
    // loop, which calls through the range pointer of each row.
    struct { TvlCustomGridDateRange* range; TDateTime date; double value; } cases[] = {
        {&week, day(16), double(start) + 0.1},
        {nullptr, 0, 0},
    };
    TvlGridLastMonthRange month(&ranges);
    TvlGridNextYearRange year(&ranges);
    // 20 March lies in last month, whose first day is 1 March, so the value is that day plus 0.2.
    cases[1] = {&month, day(20, 3), double(day(1, 3)) + 0.2};
    for (const auto& c : cases) {
        const Variant v = c.range->GetValue(c.date);
        // A plain number, not a date. The fraction keeps periods apart that begin on the same day:
        // for 1 January a month gives .2 and a year .3.
        EXPECT_FALSE(VarIsDate(v));
        EXPECT_DOUBLE_EQ(v.AsDouble(), c.value);
        EXPECT_DOUBLE_EQ(c.range->GetRangeValue(true, c.date).AsDouble(), c.value);
    }
    // Any date of next year leads to its first day: 9 July 2011 becomes 1 January 2011 plus 0.3.
    EXPECT_DOUBLE_EQ(year.GetValue(day(9, 7, 2011)).AsDouble(), double(day(1, 1, 2011)) + 0.3);
}

// Every relative range and the day range: the group value, which is also
// the filter value and the sorting value. Days are dates; weeks, months and
// years are the period's first day plus a tenth, two or three tenths.
TEST_F(FixedToday, EveryRangesGroupValueIsItsFilterAndSortingValue)
{
    PlainRanges ranges;
    // Taken from the same function as the week start checked above, so the rows for last and next
    // week are just seven days away from it, whichever weekday begins the week.
    const double week = double(GetStartDateOfWeek(day(14)));
    const struct {
        const char* name;
        std::function<TvlCustomGridDateRange*(TvlGridDateRanges&)> make;
        TDateTime date;
        bool isDate;
        double value;
    } cases[] = {
        {"day", [](auto& R) { return R.template Add<TvlGridDayRange>(); }, day(3, 2), true, double(day(3, 2))},
        {"yesterday", [](auto& R) { return R.template Add<TvlGridYesterdayRange>(); }, day(13), true, double(day(13))},
        {"today", [](auto& R) { return R.template Add<TvlGridTodayRange>(); }, day(14), true, double(day(14))},
        {"tomorrow", [](auto& R) { return R.template Add<TvlGridTomorrowRange>(); }, day(15), true, double(day(15))},
        {"last week", [](auto& R) { return R.template Add<TvlGridLastWeekRange>(); }, day(7), false, week - 7 + 0.1},
        {"this week", [](auto& R) { return R.template Add<TvlGridThisWeekRange>(); }, day(13), false, week + 0.1},
        {"next week", [](auto& R) { return R.template Add<TvlGridNextWeekRange>(); }, day(21), false, week + 7 + 0.1},
        {"last month", [](auto& R) { return R.template Add<TvlGridLastMonthRange>(); }, day(31, 3), false, double(day(1, 3)) + 0.2},
        {"this month", [](auto& R) { return R.template Add<TvlGridThisMonthRange>(); }, day(30), false, double(day(1)) + 0.2},
        {"next month", [](auto& R) { return R.template Add<TvlGridNextMonthRange>(); }, day(31, 5), false, double(day(1, 5)) + 0.2},
        {"last year", [](auto& R) { return R.template Add<TvlGridLastYearRange>(); }, day(31, 12, 2009), false, double(day(1, 1, 2009)) + 0.3},
        {"this year", [](auto& R) { return R.template Add<TvlGridThisYearRange>(); }, day(9, 7), false, double(day(1, 1)) + 0.3},
        {"next year", [](auto& R) { return R.template Add<TvlGridNextYearRange>(); }, day(9, 7, 2011), false, double(day(1, 1, 2011)) + 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TvlCustomGridDateRange* range = c.make(ranges);
        // The expected values hold only for a date inside the range, so a wrong date in the table
        // ends the test here and does not show up as a wrong value.
        ASSERT_TRUE(range->Contains(c.date));
        // The filter value is asked for both with and without time. For these ranges the flag
        // makes no difference, unlike for the month and year ranges in the next test.
        for (const Variant& v : {range->GetValue(c.date), range->GetRangeValue(false, c.date), range->GetRangeValue(true, c.date),
                                 range->GetSortingValue(c.date)}) {
            EXPECT_EQ(VarIsDate(v), c.isDate);
            EXPECT_DOUBLE_EQ(v.AsDouble(), c.value);
        }
    }
}

TEST_F(FixedToday, MonthAndYearRangesCoverWholePeriodsWithOrWithoutTime)
{
    PlainRanges ranges;
    TvlGridMonthRange month(&ranges);
    TvlGridYearRange year(&ranges);
    // The last millisecond of a day, as a fraction to add to a whole day.
    const TDateTime lastMs = EncodeTime(23, 59, 59, 999);
    // February 2008 has 29 days, so a month's end has to come from the calendar of its own year.
    struct { TvlCustomGridDateRange* range; TDateTime date; TDateTime first; TDateTime last; const char* text; } cases[] = {
        {&month, day(17, 3), day(1, 3), day(31, 3), "March 2010"},
        {&month, day(29, 2, 2008), day(1, 2, 2008), day(29, 2, 2008), "February 2008"},
        {&year, day(17, 3), day(1, 1), day(31, 12), "2010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(c.range->Contains(c.date));
        EXPECT_EQ(c.range->GetDisplayText(c.date), QString::fromLatin1(c.text));
        EXPECT_EQ(c.range->GetValue(c.date).AsDateTime(), c.first);
        const Variant withTime = c.range->GetRangeValue(false, c.date);
        // These ranges filter by a pair of bounds held in a variant array. The test stops if it is
        // not one, since the elements are read next.
        ASSERT_TRUE(VarIsArray(withTime));
        // The first bound sits at the array's own low index and the second one after it, so no
        // base of 0 or 1 is assumed.
        const int low = VarArrayLowBound(withTime);
        EXPECT_EQ(VarArrayGet(withTime, low).AsDateTime(), c.first);
        // With times in the data the upper bound is 23:59:59.999 of the last day. A bound of plain
        // 31 March would leave out a value at 10:00 on that day.
        EXPECT_DOUBLE_EQ(VarArrayGet(withTime, low + 1).AsDateTime(), c.last + lastMs);
        const Variant dateOnly = c.range->GetRangeValue(true, c.date);
        // For values without a time the last day itself is enough as the upper bound.
        EXPECT_EQ(VarArrayGet(dateOnly, low + 1).AsDateTime(), c.last);
    }
}

TEST_F(FixedToday, HourAndDayRangesTakeTheirFormats)
{
    PlainRanges ranges;
    TvlGridDayRange& dayRange = *ranges.Add<TvlGridDayRange>();
    // Asked before the hour range is added: a day range alone needs no time. The same question is
    // true further down, once one range in the container needs it.
    EXPECT_FALSE(ranges.NeedTime());
    TvlGridHourRange& hour = *ranges.Add<TvlGridHourRange>();
    const TDateTime at = day(3, 2) + EncodeTime(9, 41, 12, 5);
    // 9:41:12.005 is cut to 9:00 of the same day, so the group value keeps the date although the
    // sorting value does not.
    EXPECT_EQ(hour.GetValue(at).AsDateTime(), day(3, 2) + EncodeTime(9, 0, 0, 0));
    EXPECT_TRUE(hour.NeedsSortingByTime());
    EXPECT_TRUE(hour.NeedsTime());
    // The tolerance covers rounding when the date is taken off. 1e-9 of a day is less than a tenth
    // of a millisecond, so a loss of the 5 ms would still be noticed.
    EXPECT_NEAR(hour.GetSortingValue(at).AsDateTime(), EncodeTime(9, 41, 12, 5), 1e-9);  // the time of day alone
    EXPECT_EQ(dayRange.GetSortingValue(day(3, 2)).AsDateTime(), day(3, 2));
    EXPECT_TRUE(ranges.NeedTime());
    EXPECT_TRUE(ranges.NeedSortingByTime());
    // The container's formats and the ranges' captions must agree, so both sides are formatted for
    // the same hour and the same day.
    EXPECT_EQ(FormatDateTime(ranges.GetHourFormat(), EncodeTime(9, 0, 0, 0)), hour.GetDisplayText(at));
    EXPECT_EQ(FormatDateTime(ranges.GetDateFormat(), day(3, 2)), dayRange.GetDisplayText(day(3, 2)));
}

TEST_F(FixedToday, RelativeGroupingAsksRangesInOrder)
{
    TvlGridGroupingDateRanges ranges;
    ranges.Init(nullptr, dtgRelativeToToday);
    ASSERT_EQ(ranges.Count(), 12);
    EXPECT_FALSE(ranges.NeedTime());
    // Yesterday is in this week too, but the day range comes first.
    EXPECT_EQ(ranges.Find(day(13))->GetDisplayText(day(13)), "Yesterday");
    // Friday the 16th is past tomorrow, so the day ranges miss it and the week takes it. The 2nd
    // lies before last week, which starts on the 4th or 5th, and so falls to the month. No range
    // reaches back to 2008.
    EXPECT_EQ(ranges.Find(day(16))->GetDisplayText(day(16)), "This week");
    EXPECT_EQ(ranges.Find(day(2))->GetDisplayText(day(2)), "This month");
    EXPECT_EQ(ranges.Find(day(1, 1, 2008)), nullptr);

    const struct { TvlGridDateTimeGrouping grouping; int count; const char* first; } kinds[] = {
        {dtgDefault, 0, ""}, {dtgByDateAndTime, 0, ""}, {dtgByHour, 1, "TvlGridHourRange"},
        {dtgByDate, 1, "TvlGridDayRange"}, {dtgByMonth, 1, "TvlGridMonthRange"}, {dtgByYear, 1, "TvlGridYearRange"},
    };
    for (const auto& k : kinds) {
        // The same container is used again for each kind: Init drops the ranges of the call
        // before, or the counts would grow from the twelve above.
        ranges.Init(nullptr, k.grouping);
        ASSERT_EQ(ranges.Count(), k.count);
        EXPECT_EQ(ranges.IsEmpty(), k.count == 0);
        if (k.count > 0) {
            EXPECT_EQ(ranges.Items(0)->ClassName(), QString::fromLatin1(k.first));
        }
    }
}

TEST_F(FixedToday, FilteringRangesAreYearsThenMonths)
{
    TvlGridFilteringDateRanges ranges;
    // The months are named first on purpose: the order of the ranges does not follow the order of
    // the set. dtfRelativeDays adds no range, hence two and not three.
    ranges.Init(nullptr, TvlGridDateTimeFilters{dtfMonths, dtfRelativeDays, dtfYears});
    ASSERT_EQ(ranges.Count(), 2);
    EXPECT_EQ(ranges.Items(0)->ClassName(), "TvlGridYearRange");
    EXPECT_EQ(ranges.Items(1)->ClassName(), "TvlGridMonthRange");
    ranges.Init(nullptr, TvlGridDateTimeFilters{dtfRelativeDays});
    EXPECT_TRUE(ranges.IsEmpty());
}

TEST_F(FixedToday, ReferenceDatesFollowTheLastInit)
{
    TvlGridFilteringDateRanges ranges;
    ranges.Init(nullptr, TvlGridDateTimeFilters{});
    TvlGridTodayRange today(&ranges);
    EXPECT_TRUE(today.Contains(day(14)));
    SetClockSource([] { return EncodeDate(2011, 1, 2); });
    // The clock alone is not asked again by this test; the refresh takes the new day into the
    // container. The range built earlier then answers for 2 January 2011.
    ranges.RefreshReferenceDates();
    EXPECT_FALSE(today.Contains(day(14)));
    EXPECT_TRUE(today.Contains(day(2, 1, 2011)));
    EXPECT_EQ(ranges.ThisYear(), 2011);
    EXPECT_EQ(ranges.ThisMonth(), 1);
    EXPECT_EQ(ranges.ThisDay(), 2);
}

TEST_F(FixedToday, ARangeDestroyedAloneLeavesItsContainer)
{
    TvlGridGroupingDateRanges ranges;
    ranges.Init(nullptr, dtgRelativeToToday);
    TvlCustomGridDateRange* today = ranges.Items(1);
    delete today;  // the container still owned it: destroying it on its own must release it
    // Twelve ranges less the deleted one.
    ASSERT_EQ(ranges.Count(), 11);
    EXPECT_EQ(ranges.Items(1)->ClassName(), "TvlGridTomorrowRange");
    // With the today range gone, the 14th falls through to the next range that contains it.
    EXPECT_EQ(ranges.Find(day(14))->GetDisplayText(day(14)), "This week");
    // Frees the remaining ranges. Had the container kept the deleted pointer, it would be
    // destroyed a second time here.
    ranges.Clear();
    EXPECT_TRUE(ranges.IsEmpty());
}

}  // namespace
