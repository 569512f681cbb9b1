#include "ui/grid/vlGridCustomTableViewFilterValues.h"

#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridStrs.h"

namespace {
struct RelativeEntry {
    TvlFilterOperatorKind Operator;
    const TResStringRec* Text;
};

struct RelativeFlagEntries {
    TvlGridDateTimeFilter Flag;
    std::initializer_list<RelativeEntry> Entries;
};

const RelativeFlagEntries& relativeEntries(int AIndex)
{
    static const RelativeFlagEntries table[] = {
        {dtfRelativeDays, {{foYesterday, &svlGridYesterday}, {foToday, &svlGridToday}, {foTomorrow, &svlGridTomorrow}}},
        {dtfRelativeDayPeriods,
         {{foLast30Days, &svlGridLast30Days}, {foLast14Days, &svlGridLast14Days}, {foLast7Days, &svlGridLast7Days},
          {foNext7Days, &svlGridNext7Days}, {foNext14Days, &svlGridNext14Days}, {foNext30Days, &svlGridNext30Days}}},
        {dtfRelativeWeeks,
         {{foLastTwoWeeks, &svlGridLastTwoWeeks}, {foLastWeek, &svlGridLastWeek}, {foThisWeek, &svlGridThisWeek},
          {foNextWeek, &svlGridNextWeek}, {foNextTwoWeeks, &svlGridNextTwoWeeks}}},
        {dtfRelativeMonths,
         {{foLastMonth, &svlGridLastMonth}, {foThisMonth, &svlGridThisMonth}, {foNextMonth, &svlGridNextMonth}}},
        {dtfRelativeYears,
         {{foLastYear, &svlGridLastYear}, {foThisYear, &svlGridThisYear}, {foNextYear, &svlGridNextYear}}},
        {dtfPastFuture, {{foInPast, &svlGridPast}, {foInFuture, &svlGridFuture}}},
    };
    return table[AIndex];
}
constexpr int relativeFlagCount = 6;

// Operator numbers and ranges never match each other.
bool sameValue(const Variant& A, const Variant& B)
{
    return VarIsArray(A) == VarIsArray(B) && VarCompare(A, B) == 0;
}
}  // namespace

TvlFilterOperatorKinds TvlGridFilterValueList::GetDateOperators() const
{
    TvlFilterOperatorKinds result;
    for (int kind = foYesterday; kind <= foInFuture; ++kind)
        result.Include(TvlFilterOperatorKind(kind));
    return result;
}

int TvlGridFilterValueList::FindDateFilterEntry(const Variant& AValue) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i).Kind == fviDateFilter && sameValue(GetItem(i).Value, AValue))
            return i;
    return -1;
}

int TvlGridFilterValueList::GetIndexByCriteriaItem(TvlFilterCriteriaItem* AItem)
{
    if (AItem != nullptr) {
        int index = -1;
        if (GetDateOperators().Contains(AItem->OperatorKind()))
            index = FindDateFilterEntry(Variant(int(AItem->OperatorKind())));
        else if (AItem->OperatorKind() == foBetween)
            index = FindDateFilterEntry(AItem->Value());
        if (index >= 0)
            return index;
    }
    return TvlDataFilterValueList::GetIndexByCriteriaItem(AItem);
}

void TvlGridFilterValueList::AddRelativeDateEntries(TvlGridDateTimeFilters AFilters)
{
    for (int i = 0; i < relativeFlagCount; ++i) {
        const RelativeFlagEntries& flag = relativeEntries(i);
        if (AFilters.Contains(flag.Flag))
            for (const RelativeEntry& entry : flag.Entries)
                AddEntry(fviDateFilter, Variant(int(entry.Operator)), false, LoadResString(*entry.Text));
    }
    AddEntry(fviMRUSeparator, Null(), false, String());
}

void TvlGridFilterValueList::AddDateRangeValues(TvlCustomGridDateRange* ARange, bool AIgnoreTime)
{
    if (ARange == nullptr)
        return;
    for (int i = GetStartValueIndex(); i >= 0 && i < GetCount(); ++i) {
        const TvlFilterValueItem& item = GetItem(i);
        if (item.Kind != fviValue || VarIsNull(item.Value) || !VarIsDate(item.Value))
            continue;
        const TDateTime date = item.Value.AsDateTime();
        if (!ARange->Contains(date))
            continue;
        const Variant value = ARange->GetRangeValue(AIgnoreTime, date);
        if (FindDateFilterEntry(value) >= 0)
            continue;
        AddEntry(fviDateFilter, value, false, ARange->GetDisplayText(date));
        ++i;  // the entry landed in front of the values
    }
}
