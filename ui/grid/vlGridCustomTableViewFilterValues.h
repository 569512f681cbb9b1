// The grid's filter value list: the data layer's entries plus relative-date
// entries and whole-month and whole-year ranges of a date/time item.
#pragma once
#include "platform/rtl/Set.h"
#include "ui/data/vlCustomData.h"
#include "ui/data/vlFilter.h"
#include "ui/grid/vlGridCustomTableView.h"

class TvlCustomGridDateRange;

// A relative-date operator number or a [start, end] range: kind 8 entries.
inline constexpr TvlFilterValueItemKind fviDateFilter = static_cast<TvlFilterValueItemKind>(fviMRUSeparator + 1);

using TvlFilterOperatorKinds = TSet<TvlFilterOperatorKind>;

class TvlGridFilterValueList : public TvlDataFilterValueList {
public:
    using TvlDataFilterValueList::TvlDataFilterValueList;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterValueList"); }

    // A relative-date condition finds its operator's entry, a BETWEEN
    // condition its range's entry; anything else the data layer's rule.
    int GetIndexByCriteriaItem(TvlFilterCriteriaItem* AItem) override;
    // One entry for each distinct range value among the values ARange
    // contains, in front of the values.
    virtual void AddDateRangeValues(TvlCustomGridDateRange* ARange, bool AIgnoreTime);
    // The entries of every relative flag in AFilters, then one separator.
    virtual void AddRelativeDateEntries(TvlGridDateTimeFilters AFilters);
    // Yesterday .. in future: the 22 relative-date operators.
    virtual TvlFilterOperatorKinds GetDateOperators() const;
    // The whole years and months of AItem's filtering date ranges among
    // its values (the item's ranges are initialised first).
    virtual void AddDateRanges(TvlCustomGridTableItem* AItem);
    // The data layer's entries for AItem, then, for a date/time item, its
    // relative-date entries and its date ranges as the view's options ask.
    using TvlDataFilterValueList::Load;
    virtual void Load(TvlCustomGridTableItem* AItem, bool AInitSortByDisplayText, bool ACanUseFilteredValues);

protected:
    int FindDateFilterEntry(const Variant& AValue) const;
};
