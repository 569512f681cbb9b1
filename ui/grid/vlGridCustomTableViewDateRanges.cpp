/*
 * Sorts a date into one of the ranges of an item's set and turns it into that range's group value,
 * display text, sort key or filter bounds. An item rebuilds its set through Init, which takes new
 * reference dates, destroys the old ranges and adds the ones its options ask for; handlers of the
 * view and of the item then get the set. Find asks the ranges in the order they were added and
 * stops at the first match, so that order decides where a date lands. Ranges read their formats
 * and today's date back from the set that holds them, and those without a set fall back to
 * defaults or match nothing.
 */
#include "ui/grid/vlGridCustomTableViewDateRanges.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "ui/data/vlDataUtils.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/grid/vlGridStrs.h"

namespace {
// Fractions added to the first day of a relative week, month or year, so
// that its group value never equals a plain date.
constexpr double weekValueOffset = 0.1;
// The three fractions differ so that a week, a month and a year starting on the same day N stay
// three groups: N + 0.1, N + 0.2 and N + 0.3.
constexpr double monthValueOffset = 0.2;
constexpr double yearValueOffset = 0.3;

// The last day of a range, to its last millisecond unless time is ignored.
Variant rangeValue(TDateTime AStart, TDateTime ALastDay, bool AIgnoreTime)
{
    // A filter on January gives [1 January 0:00, 31 January 23:59:59.999], which takes in a value
    // of 31 January 18:30. With time ignored the end is 31 January 0:00, enough for values without
    // a time.
    const TDateTime end = AIgnoreTime ? ALastDay : ALastDay + EncodeTime(23, 59, 59, 999);
    return VarArrayOf({VarFromDateTime(AStart), VarFromDateTime(end)});
}

String formatted(const String& AFormat, TDateTime ADate)
{
    // An empty format gives an empty text here and never reaches FormatDateTime.
    return AFormat.isEmpty() ? String() : FormatDateTime(AFormat, ADate);
}
}  // namespace

// ---- TvlCustomGridDateRange

TvlCustomGridDateRange::~TvlCustomGridDateRange()
{
    // Clear sets FContainer to nullptr before it deletes a range, so extract runs only for a range
    // deleted while its set still lists it.
    if (FContainer != nullptr)
        FContainer->extract(this);
}

Variant TvlCustomGridDateRange::GetRangeValue(bool, TDateTime ADate) const
{
    // The base class has no bounds to offer: the filter value is the single group value, and the
    // time flag plays no part. Months and years override this with a start and an end.
    return GetValue(ADate);
}

Variant TvlCustomGridDateRange::GetSortingValue(TDateTime ADate) const
{
    // The day is dropped from the key, so 9:30 of one day and 9:30 of another sort as equal.
    if (NeedsSortingByTime())
        return VarFromDateTime(TimePart(ADate));
    return GetValue(ADate);
}

// ---- whole hours, days, months and years

String TvlGridHourRange::GetDisplayText(TDateTime ADate) const
{
    // Formats the start of the hour and not ADate itself, so that 14:10 and 14:50 show the same
    // text. Without a container the format is empty, and so is the text.
    return formatted(Container() != nullptr ? Container()->GetHourFormat() : String(), GetValue(ADate).AsDateTime());
}

Variant TvlGridHourRange::GetValue(TDateTime ADate) const
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(ADate, h, n, s, ms);
    // The day stays in the value: 5 March 14:37 becomes 5 March 14:00, another group than 14:00 on
    // 6 March.
    return VarFromDateTime(DatePart(ADate) + EncodeTime(h, 0, 0, 0));
}

String TvlGridDayRange::GetDisplayText(TDateTime ADate) const
{
    return formatted(Container() != nullptr ? Container()->GetDateFormat() : String(), ADate);
}

Variant TvlGridDayRange::GetValue(TDateTime ADate) const
{
    // The date passes through unchanged, so a time left in it would make a group of its own. The
    // caller has to strip it first.
    return VarFromDateTime(ADate);
}

String TvlGridMonthRange::GetDisplayText(TDateTime ADate) const
{
    // Unlike hours and days, a month without a container still has a format, the resource string.
    return FormatDateTime(Container() != nullptr ? Container()->GetMonthFormat() : LoadResString(svlGridMonthFormat),
                          ADate);
}

Variant TvlGridMonthRange::GetRangeValue(bool AIgnoreTime, TDateTime ADate) const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    // The last day follows from year and month: February 2024 gives 1 to 29 February, February
    // 2023 gives 1 to 28 February.
    return rangeValue(EncodeDate(y, m, 1), EncodeDate(y, m, MonthDays(y, m)), AIgnoreTime);
}

Variant TvlGridMonthRange::GetValue(TDateTime ADate) const
{
    // Every date of a month gives the same whole day number, with no fraction added as the ranges
    // relative to today do.
    return VarFromDateTime(GetMonthStart(ADate));
}

String TvlGridYearRange::GetDisplayText(TDateTime ADate) const
{
    return FormatDateTime(Container() != nullptr ? Container()->GetYearFormat() : LoadResString(svlGridYearFormat),
                          ADate);
}

Variant TvlGridYearRange::GetRangeValue(bool AIgnoreTime, TDateTime ADate) const
{
    const int y = GetDateElement(deYear, nullptr, ADate);
    return rangeValue(EncodeDate(y, 1, 1), EncodeDate(y, 12, 31), AIgnoreTime);
}

Variant TvlGridYearRange::GetValue(TDateTime ADate) const
{
    return VarFromDateTime(GetYearStart(ADate));
}

// ---- ranges relative to today

String TvlGridRelativeDateRange::GetDisplayText(TDateTime) const
{
    return GetText();
}

bool TvlGridDayOffsetRange::Contains(TDateTime ADate) const
{
    // An exact comparison: Today() is a whole day, so a date that still carries 10:15 matches none
    // of the day ranges.
    return Container() != nullptr && ADate == Container()->Today() + Offset();
}

Variant TvlGridDayOffsetRange::GetValue(TDateTime ADate) const
{
    return VarFromDateTime(ADate);
}

bool TvlGridWeekOffsetRange::Contains(TDateTime ADate) const
{
    // Both sides are first days of weeks, so they differ by whole multiples of 7 and can be
    // compared for equality. If this week starts on day N, last week is the one starting on N - 7.
    return Container() != nullptr && GetStartDateOfWeek(ADate) == Container()->StartOfThisWeek() + 7 * Offset();
}

Variant TvlGridWeekOffsetRange::GetValue(TDateTime ADate) const
{
    // Built from ADate alone, so the value can be had without a container.
    return Variant(double(GetStartDateOfWeek(ADate)) + weekValueOffset);
}

bool TvlGridMonthOffsetRange::Contains(TDateTime ADate) const
{
    // Compares running month counts and not month numbers, so that last month seen from January is
    // the December before it.
    return Container() != nullptr && DateToMonthCount(ADate) == Container()->ThisMonthNumber() + Offset();
}

Variant TvlGridMonthOffsetRange::GetValue(TDateTime ADate) const
{
    return Variant(double(GetMonthStart(ADate)) + monthValueOffset);
}

bool TvlGridYearOffsetRange::Contains(TDateTime ADate) const
{
    return Container() != nullptr && GetDateElement(deYear, nullptr, ADate) == Container()->ThisYear() + Offset();
}

Variant TvlGridYearOffsetRange::GetValue(TDateTime ADate) const
{
    return Variant(double(GetYearStart(ADate)) + yearValueOffset);
}

String TvlGridYesterdayRange::GetText() const { return LoadResString(svlGridYesterday); }
String TvlGridTodayRange::GetText() const { return LoadResString(svlGridToday); }
String TvlGridTomorrowRange::GetText() const { return LoadResString(svlGridTomorrow); }
String TvlGridLastWeekRange::GetText() const { return LoadResString(svlGridLastWeek); }
String TvlGridThisWeekRange::GetText() const { return LoadResString(svlGridThisWeek); }
String TvlGridNextWeekRange::GetText() const { return LoadResString(svlGridNextWeek); }
String TvlGridLastMonthRange::GetText() const { return LoadResString(svlGridLastMonth); }
String TvlGridThisMonthRange::GetText() const { return LoadResString(svlGridThisMonth); }
String TvlGridNextMonthRange::GetText() const { return LoadResString(svlGridNextMonth); }
String TvlGridLastYearRange::GetText() const { return LoadResString(svlGridLastYear); }
String TvlGridThisYearRange::GetText() const { return LoadResString(svlGridThisYear); }
String TvlGridNextYearRange::GetText() const { return LoadResString(svlGridNextYear); }

// ---- TvlGridDateRanges

void TvlGridDateRanges::extract(TvlCustomGridDateRange* ARange)
{
    // Called from the range's own destructor. A range that was built for this set but never added
    // is not found, and the list stays as it is.
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& AItem) { return AItem.get() == ARange; });
    if (it != FItems.end()) {
        (void)it->release();  // being destroyed by its owner already
        FItems.erase(it);
    }
}

void TvlGridDateRanges::Clear()
{
    while (!FItems.empty()) {
        // The range leaves the list and loses its back pointer before it is deleted at the end of
        // the pass. Otherwise its destructor would call extract on the list being emptied.
        std::unique_ptr<TvlCustomGridDateRange> range = std::move(FItems.back());
        FItems.pop_back();
        range->FContainer = nullptr;
    }
}

TvlCustomGridDateRange* TvlGridDateRanges::Find(TDateTime ADate) const
{
    for (const auto& range : FItems)
        if (range->Contains(ADate))
            return range.get();
    return nullptr;
}

bool TvlGridDateRanges::NeedSortingByTime() const
{
    // One such range is enough for the whole set; an empty set answers false.
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& ARange) { return ARange->NeedsSortingByTime(); });
}

bool TvlGridDateRanges::NeedTime() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& ARange) { return ARange->NeedsTime(); });
}

void TvlGridDateRanges::RefreshReferenceDates()
{
    // The clock is read once and everything below is derived from that reading, so midnight
    // passing in between cannot mix two days.
    FToday = ::Date();
    FStartOfThisWeek = GetStartDateOfWeek(FToday);
    int y = 0, m = 0, d = 0;
    DecodeDate(FToday, y, m, d);
    FThisYear = uint16_t(y);
    FThisMonth = uint16_t(m);
    FThisDay = uint16_t(d);
    FThisMonthNumber = DateToMonthCount(FToday);
}

String TvlGridDateRanges::GetDateFormat() const
{
    // Formats are asked for at each call and not copied in Init; only the pointer to the handling
    // is kept.
    return FDateTimeHandling != nullptr ? FDateTimeHandling->GetDateFormat() : FormatSettings.LongDateFormat;
}

String TvlGridDateRanges::GetHourFormat() const
{
    return FDateTimeHandling != nullptr ? FDateTimeHandling->GetHourFormat() : FormatSettings.ShortTimeFormat;
}

String TvlGridDateRanges::GetMonthFormat() const
{
    return FDateTimeHandling != nullptr ? FDateTimeHandling->GetMonthFormat() : LoadResString(svlGridMonthFormat);
}

String TvlGridDateRanges::GetYearFormat() const
{
    return FDateTimeHandling != nullptr ? FDateTimeHandling->GetYearFormat() : LoadResString(svlGridYearFormat);
}

void TvlGridDateRanges::Init(TvlCustomGridTableDateTimeHandling* ADateTimeHandling)
{
    FDateTimeHandling = ADateTimeHandling;
    RefreshReferenceDates();
    // Pointers obtained earlier from Add, Items or Find are dead after this.
    Clear();
}

void TvlGridFilteringDateRanges::Init(TvlCustomGridTableDateTimeHandling* ADateTimeHandling,
                                      TvlGridDateTimeFilters AFilters)
{
    // The class name is needed, since the Init declared in this class hides the inherited one. It
    // must come first, because it empties the set.
    TvlGridDateRanges::Init(ADateTimeHandling);
    if (AFilters.Contains(dtfYears))
        Add<TvlGridYearRange>();
    if (AFilters.Contains(dtfMonths))
        Add<TvlGridMonthRange>();
}

void TvlGridGroupingDateRanges::Init(TvlCustomGridTableDateTimeHandling* ADateTimeHandling,
                                     TvlGridDateTimeGrouping AGrouping)
{
    TvlGridDateRanges::Init(ADateTimeHandling);
    switch (AGrouping) {
    // Narrow periods come before wide ones, as they overlap and the first match wins. With today
    // Wednesday 15 May 2024 and weeks starting on Monday, 14 May is Yesterday, 13 May This week, 8
    // May Last week, 2 May This month and 20 February This year. A date three years back matches
    // none.
    case dtgRelativeToToday:
        Add<TvlGridYesterdayRange>();
        Add<TvlGridTodayRange>();
        Add<TvlGridTomorrowRange>();
        Add<TvlGridLastWeekRange>();
        Add<TvlGridThisWeekRange>();
        Add<TvlGridNextWeekRange>();
        Add<TvlGridLastMonthRange>();
        Add<TvlGridThisMonthRange>();
        Add<TvlGridNextMonthRange>();
        Add<TvlGridLastYearRange>();
        Add<TvlGridThisYearRange>();
        Add<TvlGridNextYearRange>();
        break;
    case dtgByHour: Add<TvlGridHourRange>(); break;
    case dtgByDate: Add<TvlGridDayRange>(); break;
    case dtgByMonth: Add<TvlGridMonthRange>(); break;
    case dtgByYear: Add<TvlGridYearRange>(); break;
    // These add nothing, so the set stays empty unless a handler fills it.
    case dtgDefault:
    case dtgByDateAndTime: break;
    }
}

// ---- an item's own ranges

namespace {
bool holdsDates(const TvlCustomGridTableItem* AItem)
{
    const TvlGridItemDataBinding* binding = AItem->DataBinding();
    return binding != nullptr && IsDateTimeValueTypeClass(binding->GetValueTypeClass());
}
}  // namespace

void TvlCustomGridTableItem::InitFilteringDateRanges()
{
    TvlCustomGridTableView* view = GridView();
    // Init has to come before the handlers, as it would destroy the ranges they add. The item's
    // own handler runs after the view's and so sees, and can change, what that one left.
    FFilteringDateRanges->Init(view != nullptr ? view->DateTimeHandling() : nullptr, GetDateTimeFilters());
    if (view != nullptr)
        view->DoInitFilteringDateRanges(this, FFilteringDateRanges.get());
    if (FOnInitFilteringDateRanges)
        FOnInitFilteringDateRanges(this, FFilteringDateRanges.get());
}

void TvlCustomGridTableItem::InitGroupingDateRanges()
{
    TvlCustomGridTableView* view = GridView();
    // Same order as for filtering: the standard ranges, then the view's handler, then the item's.
    FGroupingDateRanges->Init(view != nullptr ? view->DateTimeHandling() : nullptr, GetDateTimeGrouping());
    if (view != nullptr)
        view->DoInitGroupingDateRanges(this, FGroupingDateRanges.get());
    if (FOnInitGroupingDateRanges)
        FOnInitGroupingDateRanges(this, FGroupingDateRanges.get());
}

bool TvlCustomGridTableItem::UseFilteringDateRanges(bool ARelative) const
{
    if (!holdsDates(this))
        return false;
    const TvlGridDateTimeFilters filters = GetDateTimeFilters();
    // Relative periods depend on the filter flags alone. Whole months and years also count as used
    // when a handler is assigned, since it may add ranges without any flag.
    if (ARelative) {
        for (TvlGridDateTimeFilter flag : {dtfRelativeDays, dtfRelativeDayPeriods, dtfRelativeWeeks, dtfRelativeMonths,
                                           dtfRelativeYears, dtfPastFuture})
            if (filters.Contains(flag))
                return true;
        return false;
    }
    return filters.Contains(dtfMonths) || filters.Contains(dtfYears) || FOnInitFilteringDateRanges.Assigned() ||
           (GridView() != nullptr && GridView()->OnInitFilteringDateRanges().Assigned());
}

bool TvlCustomGridTableItem::UseGroupingDateRanges(bool ACheckHandlers) const
{
    if (!holdsDates(this))
        return false;
    // Two different questions: whether a handler could fill the set, or whether the set holds
    // ranges now, as the last Init and its handlers left it.
    if (ACheckHandlers)
        return FOnInitGroupingDateRanges.Assigned() ||
               (GridView() != nullptr && GridView()->OnInitGroupingDateRanges().Assigned());
    return !FGroupingDateRanges->IsEmpty();
}

bool TvlCustomGridTableItem::UpdateGroupingDateRanges()
{
    // Rebuilds only when a handler is assigned. The result tells the caller whether the set was
    // built anew.
    if (!UseGroupingDateRanges(true))
        return false;
    InitGroupingDateRanges();
    return true;
}
