// Date ranges of a date/time item: the whole months and years its filter
// drop-down offers, and the periods (relative to today, or by hour, day,
// month or year) its rows are grouped by.
#pragma once
#include <memory>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "ui/foundation/vlClasses.h"
#include "ui/grid/vlGridCustomTableView.h"

class TvlGridDateRanges;

// One range kind. Dates handed in are already reduced to their date unless
// the set needs time.
class TvlCustomGridDateRange : public TObject {
public:
    // Only stores the pointer. Being listed in the container is the work of
    // TvlGridDateRanges::Add, which does both.
    explicit TvlCustomGridDateRange(TvlGridDateRanges* AContainer) : FContainer(AContainer) {}
    // A range destroyed on its own leaves its container.
    ~TvlCustomGridDateRange() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridDateRange"); }
    // May be nullptr, for a range built without a set or one that Clear has detached, so the
    // overrides test it before use.
    TvlGridDateRanges* Container() const { return FContainer; }

    // Find uses this to pick the range. A range that answers true for any date hides all ranges
    // added after it.
    virtual bool Contains(TDateTime ADate) const = 0;
    virtual String GetDisplayText(TDateTime ADate) const = 0;
    // The filter value of the range holding ADate.
    virtual Variant GetRangeValue(bool AIgnoreTime, TDateTime ADate) const;
    // The group value, or the time of day alone when NeedsSortingByTime is true.
    virtual Variant GetSortingValue(TDateTime ADate) const;
    // The group value of ADate.
    virtual Variant GetValue(TDateTime ADate) const = 0;
    virtual bool NeedsSortingByTime() const { return false; }
    // Follows the sorting by default. A range that needs the time but sorts by its value overrides
    // only this one.
    virtual bool NeedsTime() const { return NeedsSortingByTime(); }

private:
    // Lets Clear reset FContainer before it deletes the range.
    friend class TvlGridDateRanges;
    // Not owned; the container owns the range.
    TvlGridDateRanges* FContainer;
};

// Groups by day and hour but sorts by time of day. As it does not override GetRangeValue, its
// filter value is the start of the hour, not a pair of bounds.
class TvlGridHourRange : public TvlCustomGridDateRange {
public:
    using TvlCustomGridDateRange::TvlCustomGridDateRange;
    String ClassName() const override { return String::fromLatin1("TvlGridHourRange"); }
    bool Contains(TDateTime) const override { return true; }
    String GetDisplayText(TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;
    // Through the base class this makes NeedsTime true as well. Without the time every date would
    // fall into the hour starting at 0:00.
    bool NeedsSortingByTime() const override { return true; }
};

// One group for each date handed in. Its filter value is the inherited single date.
class TvlGridDayRange : public TvlCustomGridDateRange {
public:
    using TvlCustomGridDateRange::TvlCustomGridDateRange;
    String ClassName() const override { return String::fromLatin1("TvlGridDayRange"); }
    // Takes any date, so it is meant to stand alone or last in a set.
    bool Contains(TDateTime) const override { return true; }
    String GetDisplayText(TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;
};

class TvlGridMonthRange : public TvlCustomGridDateRange {
public:
    using TvlCustomGridDateRange::TvlCustomGridDateRange;
    String ClassName() const override { return String::fromLatin1("TvlGridMonthRange"); }
    bool Contains(TDateTime) const override { return true; }
    String GetDisplayText(TDateTime ADate) const override;
    // [first day, last day] of the month; the last day runs to its last
    // millisecond unless time is ignored.
    Variant GetRangeValue(bool AIgnoreTime, TDateTime ADate) const override;
    // The first day of the month as a plain date, which is what the fraction of
    // TvlGridMonthOffsetRange keeps apart from "This month".
    Variant GetValue(TDateTime ADate) const override;
};

class TvlGridYearRange : public TvlCustomGridDateRange {
public:
    using TvlCustomGridDateRange::TvlCustomGridDateRange;
    String ClassName() const override { return String::fromLatin1("TvlGridYearRange"); }
    bool Contains(TDateTime) const override { return true; }
    String GetDisplayText(TDateTime ADate) const override;
    // A pair like that of a month, from 1 January to 31 December of ADate's year.
    Variant GetRangeValue(bool AIgnoreTime, TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;
};

// The ranges relative to the container's today. Days group by the date
// itself; weeks, months and years by their first day plus a fraction that
// keeps "This month" apart from a plain date of the first.
class TvlGridRelativeDateRange : public TvlCustomGridDateRange {
public:
    using TvlCustomGridDateRange::TvlCustomGridDateRange;
    String ClassName() const override { return String::fromLatin1("TvlGridRelativeDateRange"); }
    // Ignores the date: all rows of the period share the fixed text of GetText.
    String GetDisplayText(TDateTime ADate) const override;

protected:
    // The concrete classes below supply only this text and an offset; the matching is done in the
    // class for their unit.
    virtual String GetText() const = 0;
};

// Matches the single day that lies Offset() days from the container's today, and nothing without a
// container.
class TvlGridDayOffsetRange : public TvlGridRelativeDateRange {
public:
    using TvlGridRelativeDateRange::TvlGridRelativeDateRange;
    bool Contains(TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;

protected:
    // In days: negative for the past, 0 for today.
    virtual int Offset() const = 0;
};

// With 15 May as the container's today this matches 14 May only.
class TvlGridYesterdayRange : public TvlGridDayOffsetRange {
public:
    using TvlGridDayOffsetRange::TvlGridDayOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridYesterdayRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return -1; }
};

class TvlGridTodayRange : public TvlGridDayOffsetRange {
public:
    using TvlGridDayOffsetRange::TvlGridDayOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridTodayRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 0; }
};

class TvlGridTomorrowRange : public TvlGridDayOffsetRange {
public:
    using TvlGridDayOffsetRange::TvlGridDayOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridTomorrowRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 1; }
};

// Matches by calendar week: the first day of ADate's week is compared with the first day of this
// week, moved by Offset() weeks.
class TvlGridWeekOffsetRange : public TvlGridRelativeDateRange {
public:
    using TvlGridRelativeDateRange::TvlGridRelativeDateRange;
    bool Contains(TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;

protected:
    // In weeks; Contains multiplies it by 7 to get days.
    virtual int Offset() const = 0;
};

// The whole calendar week before this one, not the seven days before today. With weeks starting on
// Monday and today Wednesday 15 May 2024 it runs from 6 to 12 May.
class TvlGridLastWeekRange : public TvlGridWeekOffsetRange {
public:
    using TvlGridWeekOffsetRange::TvlGridWeekOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridLastWeekRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return -1; }
};

// Also contains today, and often yesterday and tomorrow. In the set relative to today the day
// ranges stand before it and take those dates.
class TvlGridThisWeekRange : public TvlGridWeekOffsetRange {
public:
    using TvlGridWeekOffsetRange::TvlGridWeekOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridThisWeekRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 0; }
};

class TvlGridNextWeekRange : public TvlGridWeekOffsetRange {
public:
    using TvlGridWeekOffsetRange::TvlGridWeekOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridNextWeekRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 1; }
};

// Matches by the running count of months, so the offset carries over the turn of a year.
class TvlGridMonthOffsetRange : public TvlGridRelativeDateRange {
public:
    using TvlGridRelativeDateRange::TvlGridRelativeDateRange;
    bool Contains(TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;

protected:
    // In months, added to the container's ThisMonthNumber.
    virtual int Offset() const = 0;
};

// Seen from January 2024 this is December 2023.
class TvlGridLastMonthRange : public TvlGridMonthOffsetRange {
public:
    using TvlGridMonthOffsetRange::TvlGridMonthOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridLastMonthRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return -1; }
};

// Weeks overlap months, so a date of this month shows up here only if no day or week range added
// earlier has claimed it.
class TvlGridThisMonthRange : public TvlGridMonthOffsetRange {
public:
    using TvlGridMonthOffsetRange::TvlGridMonthOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridThisMonthRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 0; }
};

// Seen from December 2023 this is January 2024.
class TvlGridNextMonthRange : public TvlGridMonthOffsetRange {
public:
    using TvlGridMonthOffsetRange::TvlGridMonthOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridNextMonthRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 1; }
};

// Matches by the year number alone, whatever the month and day.
class TvlGridYearOffsetRange : public TvlGridRelativeDateRange {
public:
    using TvlGridRelativeDateRange::TvlGridRelativeDateRange;
    bool Contains(TDateTime ADate) const override;
    Variant GetValue(TDateTime ADate) const override;

protected:
    // In calendar years, added to the container's ThisYear.
    virtual int Offset() const = 0;
};

// The whole previous calendar year: seen from any day of 2024 it covers 1 January to 31 December
// 2023.
class TvlGridLastYearRange : public TvlGridYearOffsetRange {
public:
    using TvlGridYearOffsetRange::TvlGridYearOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridLastYearRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return -1; }
};

// The widest range around today, so it has to come after the days, weeks and months or it would
// take their dates.
class TvlGridThisYearRange : public TvlGridYearOffsetRange {
public:
    using TvlGridYearOffsetRange::TvlGridYearOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridThisYearRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 0; }
};

class TvlGridNextYearRange : public TvlGridYearOffsetRange {
public:
    using TvlGridYearOffsetRange::TvlGridYearOffsetRange;
    String ClassName() const override { return String::fromLatin1("TvlGridNextYearRange"); }
protected:
    String GetText() const override;
    int Offset() const override { return 1; }
};

// The ranges of one item, asked in order, with the reference dates taken at
// the last Init (the clock of platform/rtl/DateTime.h, which tests fix).
class TvlGridDateRanges : public TObject {
public:
    // Until the first Init the set is empty and its reference dates are zero, so a relative range
    // added before that compares against day 0.
    TvlGridDateRanges() = default;
    // Clear has to run while FItems is still whole: it detaches each range first, so that no range
    // calls extract on a vector being destroyed.
    ~TvlGridDateRanges() override { Clear(); }
    String ClassName() const override { return String::fromLatin1("TvlGridDateRanges"); }

    int Count() const { return int(FItems.size()); }
    // An index out of range throws std::out_of_range; a negative one turns into a huge size_t and
    // throws as well. The set keeps ownership of the result.
    TvlCustomGridDateRange* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    // T must derive from TvlCustomGridDateRange and be constructible from the container. The
    // returned pointer is for setting up the range; the set owns it, and it stays valid while the
    // list grows, until Clear, Init or the range's own deletion.
    template <class T>
    T* Add()
    {
        FItems.push_back(std::make_unique<T>(this));
        return static_cast<T*>(FItems.back().get());
    }
    // Deletes the ranges but leaves the reference dates and the handling as they are.
    void Clear();
    // The first range that contains ADate; nullptr when none does.
    TvlCustomGridDateRange* Find(TDateTime ADate) const;
    bool IsEmpty() const { return FItems.empty(); }
    // True as soon as one range sorts by time.
    bool NeedSortingByTime() const;
    bool NeedTime() const;
    // Called by Init before any range is added. Calling it alone moves the relative periods to a
    // new day and keeps the ranges.
    virtual void RefreshReferenceDates();

    // Not owned; nullptr gives the default formats.
    TvlCustomGridTableDateTimeHandling* DateTimeHandling() const { return FDateTimeHandling; }
    // The day without a time, as taken by the last RefreshReferenceDates and not read from the
    // clock here.
    TDateTime Today() const { return FToday; }
    TDateTime StartOfThisWeek() const { return FStartOfThisWeek; }
    uint16_t ThisYear() const { return FThisYear; }
    uint16_t ThisMonth() const { return FThisMonth; }
    uint16_t ThisDay() const { return FThisDay; }
    // The count that DateToMonthCount gives for today, to be compared only with other results of
    // that function.
    int32_t ThisMonthNumber() const { return FThisMonthNumber; }

    // Without a handling this is the system's long date format, and the hour format is its short
    // time format; month and year fall back to resource strings.
    String GetDateFormat() const;
    String GetHourFormat() const;
    String GetMonthFormat() const;
    String GetYearFormat() const;

protected:
    // Remembers the options, takes the reference dates anew and destroys
    // every range.
    void Init(TvlCustomGridTableDateTimeHandling* ADateTimeHandling);

private:
    // Lets the destructor of a range reach extract.
    friend class TvlCustomGridDateRange;
    // Drops the entry without deleting the range, whose destructor is already running.
    void extract(TvlCustomGridDateRange* ARange);
    // The order is the order of Add and decides which range Find returns.
    std::vector<std::unique_ptr<TvlCustomGridDateRange>> FItems;
    TvlCustomGridTableDateTimeHandling* FDateTimeHandling = nullptr;
    // This and the fields below describe one and the same day. RefreshReferenceDates sets them
    // together, and they must not be changed singly.
    TDateTime FToday = 0;
    TDateTime FStartOfThisWeek = 0;
    uint16_t FThisYear = 0;
    uint16_t FThisMonth = 0;
    uint16_t FThisDay = 0;
    int32_t FThisMonthNumber = 0;
};

// The whole years, then the whole months, of a filter drop-down.
class TvlGridFilteringDateRanges : public TvlGridDateRanges {
public:
    String ClassName() const override { return String::fromLatin1("TvlGridFilteringDateRanges"); }
    // Years are added before months. Both take any date, so with both flags set Find returns the
    // year range, and the months are reached through Items.
    virtual void Init(TvlCustomGridTableDateTimeHandling* ADateTimeHandling, TvlGridDateTimeFilters AFilters);
};

// The periods rows are grouped by.
class TvlGridGroupingDateRanges : public TvlGridDateRanges {
public:
    String ClassName() const override { return String::fromLatin1("TvlGridGroupingDateRanges"); }
    // Builds the set for one grouping: twelve relative periods, a single range for hour, date,
    // month or year, or none at all.
    virtual void Init(TvlCustomGridTableDateTimeHandling* ADateTimeHandling, TvlGridDateTimeGrouping AGrouping);
};

