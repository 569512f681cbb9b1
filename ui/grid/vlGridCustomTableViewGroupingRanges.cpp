// vlGridCustomTableViewGroupingRanges.cpp - dates grouped by periods: an
// item's grouping date ranges, and the view data's values, texts and
// comparisons of dates through them.
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"

// ---- the item's ranges ------------------------------------------------------------------------

TvlCustomGridTableItem::TGroupingDateRangesClass TvlCustomGridTableItem::GetGroupingDateRangesClass() const
{
    return &vlGridCreate<TvlGridGroupingDateRanges, TvlGridGroupingDateRanges>;
}

// Fills the ranges from the view's date handling and the item's grouping setting, and only then
// calls the handlers, so that they can adjust ranges that are already set up.
void TvlCustomGridTableItem::InitGroupingDateRanges()
{
    if (FGroupingDateRanges == nullptr)
        return;
    FGroupingDateRanges->Init(FGridView != nullptr ? FGridView->DateTimeHandling() : nullptr, GetDateTimeGrouping());
    DoInitGroupingDateRanges();
}

void TvlCustomGridTableItem::DoInitGroupingDateRanges()
{
    // The view's handler runs before the item's own, which therefore works on the view's result
    // and has the last word.
    if (FGridView != nullptr)
        FGridView->DoInitGroupingDateRanges(this, FGroupingDateRanges.get());
    if (FOnInitGroupingDateRanges)
        FOnInitGroupingDateRanges(this, FGroupingDateRanges.get());
}

// Answers two questions about an item with date values. With ACheckHandlers it tells whether a
// handler could supply ranges, otherwise whether there are ranges at the moment; an item of
// another value type gets false both times.
bool TvlCustomGridTableItem::UseGroupingDateRanges(bool ACheckHandlers) const
{
    if (FDataBinding == nullptr || !IsDateTimeValueTypeClass(FDataBinding->GetValueTypeClass()))
        return false;
    if (ACheckHandlers)
        return (FGridView != nullptr && FGridView->OnInitGroupingDateRanges()) || bool(FOnInitGroupingDateRanges);
    return FGroupingDateRanges != nullptr && !FGroupingDateRanges->IsEmpty();
}

// Without a handler the present ranges stay as they are. The result tells the caller whether they
// were set up again.
bool TvlCustomGridTableItem::UpdateGroupingDateRanges()
{
    if (!UseGroupingDateRanges(true))
        return false;
    InitGroupingDateRanges();
    return true;
}

void TvlCustomGridTableItem::SetOnInitGroupingDateRanges(const TvlGridItemInitDateRangesEvent& Value)
{
    FOnInitGroupingDateRanges = Value;
    Changed(vckProperty);
}

// ---- the view data's side -------------------------------------------------------------------------

namespace {

// The item's grouping ranges when it holds dates and has any.
const TvlGridGroupingDateRanges* groupingRanges(const TvlCustomGridTableItem* AItem)
{
    return AItem != nullptr && AItem->UseGroupingDateRanges(false) ? AItem->GroupingDateRanges() : nullptr;
}

// The date of a value, or the value itself when the ranges look at the time.
TDateTime reducedDate(const Variant& AValue, const TvlGridGroupingDateRanges* ARanges)
{
    const TDateTime date = AValue.AsDateTime();
    // Without a need for the time, 14:30 and 18:00 of one day both become that day at midnight and
    // so count as the same date. Null ranges are treated the same way.
    return ARanges != nullptr && ARanges->NeedTime() ? date : DatePartOf(date);
}

}  // namespace

bool TvlCustomGridTableViewData::GetGroupDisplayText(int ARecordIndex, int AItemIndex, String& AText,
                                                     TvlGridDateValuePurpose APurpose) const
{
    AText.clear();
    TvlCustomGridTableView* view = GridView();
    // An index outside the view's items gives no item and so no ranges, which leaves the ordinary
    // display text below.
    TvlCustomGridTableItem* item = AItemIndex >= 0 && AItemIndex < view->ItemCount() ? view->Items(AItemIndex) : nullptr;
    if (APurpose == dvpGrouping)
        if (const TvlGridGroupingDateRanges* ranges = groupingRanges(item)) {
            const Variant value = DataController()->GetValue(ARecordIndex, AItemIndex);
            if (!VarIsNull(value) && VarIsDate(value)) {
                const TDateTime date = reducedDate(value, ranges);
                if (const TvlCustomGridDateRange* range = ranges->Find(date))
                    AText = range->GetDisplayText(date);
            }
        }
    // The text is still empty when the purpose is not grouping, the value is null or no date, or
    // no range holds the date; the record's own text is used then.
    if (!AText.isEmpty())
        return true;
    return GetDisplayText(ARecordIndex, AItemIndex, APurpose, true, AText);
}

Variant TvlCustomGridTableViewData::TransformValue(TvlCustomGridTableItem* AItem, const Variant& AValue,
                                                  TvlGridDateValuePurpose APurpose) const
{
    if (VarIsNull(AValue) || !VarIsDate(AValue))
        return AValue;
    // Filtering ignores the grouping ranges altogether and compares whole days.
    if (APurpose == dvpFiltering)
        return VarFromDateTime(DatePartOf(AValue.AsDateTime()));
    const TvlGridGroupingDateRanges* ranges = groupingRanges(AItem);
    const TDateTime date = reducedDate(AValue, ranges);
    const TvlCustomGridDateRange* range = ranges != nullptr ? ranges->Find(date) : nullptr;
    // A date outside all ranges stands for itself, with its time removed unless the ranges need
    // it.
    if (range == nullptr)
        return VarFromDateTime(date);
    // A range can order its dates by another value than the one it groups them by, so sorting asks
    // for its own.
    return APurpose == dvpSorting ? range->GetSortingValue(date) : range->GetValue(date);
}

bool TvlCustomGridTableViewData::HasDateRanges(TvlCustomGridTableItem* AItem, TvlGridDateValuePurpose APurpose) const
{
    if (AItem == nullptr)
        return false;
    switch (APurpose) {
    case dvpFiltering:
        return AItem->CanIgnoreTimeForFiltering();
    case dvpGrouping:
        return groupingRanges(AItem) != nullptr;
    // Sorting has no ranges of its own here; NeedsDateCompare works it out from the grouping
    // ranges.
    default:
        return false;
    }
}

bool TvlCustomGridTableViewData::NeedsDateCompare(TvlCustomDataField* AField, TvlGridDateValuePurpose APurpose) const
{
    TvlCustomGridTableView* view = GridView();
    // The field's index is used as the item's index; a field without a matching item needs no date
    // comparison.
    TvlCustomGridTableItem* item =
        AField != nullptr && AField->Index() >= 0 && AField->Index() < view->ItemCount() ? view->Items(AField->Index()) : nullptr;
    if (item == nullptr || APurpose == dvpFiltering || !HasDateRanges(item, dvpGrouping))
        return false;
    if (APurpose == dvpGrouping)
        return true;
    const int groupIndex = item->GroupIndex();
    // With three grouping items, those at 0 and 1 have a further level below them and always
    // compare through their ranges when sorting. The last one, at 2, and an ungrouped item, whose
    // index is negative, do so only if the ranges ask for sorting by time.
    const bool groupedNotLast = groupIndex >= 0 && groupIndex < DataController()->Groups()->GetGroupingItemCount() - 1;
    return groupedNotLast || item->GroupingDateRanges()->NeedSortingByTime();
}
