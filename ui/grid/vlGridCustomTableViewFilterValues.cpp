/*
 * Builds the entries of an item's filter list and turns chosen entries back into filter
 * conditions. Loading takes the data layer's entries first and then adds relative dates and date
 * ranges; the binding lets a handler change the result and may finish with the recent values.
 * Choosing goes through ApplyFilterValue, for one entry or for each checked one, while
 * GetCheckedFilterValueIndexes goes the other way and finds the entries of existing conditions.
 * Both directions depend on one stored form: a relative date is its operator number, a range is an
 * array.
 */
#include "ui/grid/vlGridCustomTableViewFilterValues.h"

#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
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
    // Being static, the table also keeps the arrays behind its initializer lists alive, so the
    // returned reference stays valid.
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
// Must equal the number of rows in the table, since relativeEntries does not check its index.
constexpr int relativeFlagCount = 6;

// Operator numbers and ranges never match each other.
bool sameValue(const Variant& A, const Variant& B)
{
    // The array test comes first, so VarCompare gets either two arrays or two single values.
    return VarIsArray(A) == VarIsArray(B) && VarCompare(A, B) == 0;
}
}  // namespace

TvlFilterOperatorKinds TvlGridFilterValueList::GetDateOperators() const
{
    TvlFilterOperatorKinds result;
    // Relies on the enumeration keeping the relative-date operators in one unbroken run from
    // foYesterday to foInFuture; an operator placed between them would count as a date operator
    // too.
    for (int kind = foYesterday; kind <= foInFuture; ++kind)
        result.Include(TvlFilterOperatorKind(kind));
    return result;
}

// Returns the first match or -1. It serves two purposes: finding the entry of a condition, and
// keeping AddDateRangeValues from adding a range twice.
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
        // The operator number is wrapped as an int, just as AddRelativeDateEntries stores it, so
        // that the two values can match.
        if (GetDateOperators().Contains(AItem->OperatorKind()))
            index = FindDateFilterEntry(Variant(int(AItem->OperatorKind())));
        else if (AItem->OperatorKind() == foBetween)
            index = FindDateFilterEntry(AItem->Value());
        // A date condition without an entry of its own, such as a BETWEEN over a span that is not
        // listed, falls through to the data layer's rule.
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
    // The end is read again on every pass because the loop itself adds entries. A negative start
    // index means there is nothing to scan.
    for (int i = GetStartValueIndex(); i >= 0 && i < GetCount(); ++i) {
        const TvlFilterValueItem& item = GetItem(i);
        if (item.Kind != fviValue || VarIsNull(item.Value) || !VarIsDate(item.Value))
            continue;
        const TDateTime date = item.Value.AsDateTime();
        if (!ARange->Contains(date))
            continue;
        // Dates in the same range give the same range value, so of ten dates in one month only the
        // first adds an entry and the others are skipped below.
        const Variant value = ARange->GetRangeValue(AIgnoreTime, date);
        if (FindDateFilterEntry(value) >= 0)
            continue;
        AddEntry(fviDateFilter, value, false, ARange->GetDisplayText(date));
        // With the current value at index 5, the new entry takes 5 and pushes the value to 6; this
        // step moves to 6 and the loop's own to 7, the next value. Without it the same value would
        // be looked at again.
        ++i;  // the entry landed in front of the values
    }
}

void TvlGridFilterValueList::AddDateRanges(TvlCustomGridTableItem* AItem)
{
    AItem->InitFilteringDateRanges();
    TvlGridDateRanges* ranges = AItem->FilteringDateRanges();
    const bool ignoreTime = AItem->CanIgnoreTimeForFiltering();
    for (int i = 0; i < ranges->Count(); ++i)
        AddDateRangeValues(ranges->Items(i), ignoreTime);
}

void TvlGridFilterValueList::Load(TvlCustomGridTableItem* AItem, bool AInitSortByDisplayText, bool ACanUseFilteredValues)
{
    // Has to run first, because the date ranges are worked out from the value entries it loads.
    TvlDataFilterValueList::Load(AItem->Index(), AInitSortByDisplayText, ACanUseFilteredValues);
    if (AItem->UseFilteringDateRanges(true))
        AddRelativeDateEntries(AItem->GetDateTimeFilters());
    if (AItem->UseFilteringDateRanges(false))
        AddDateRanges(AItem);
}

// ---- choosing entries: the item's data binding

void TvlGridItemDataBinding::GetFilterValues(TvlGridFilterValueList* AValueList, bool AValuesOnly,
                                             bool ACanUseFilteredValues, bool ASortByDisplayText)
{
    AValueList->Load(FItem, ASortByDisplayText, ACanUseFilteredValues && FItem->UseFilteredValuesForFilterList());
    // The handler runs before the values-only clean-up, so entries of other kinds that it adds are
    // removed as well.
    if (FItem->OnGetFilterValues())
        FItem->OnGetFilterValues()(FItem, AValueList);
    if (AValuesOnly) {
        // Backwards, so that deleting an entry does not move the ones not yet checked.
        for (int i = AValueList->GetCount() - 1; i >= 0; --i)
            if (AValueList->GetItem(i).Kind != fviValue)
                AValueList->Delete(i);
    } else if (FItem->CanFilterMRUValueItems())
        FFilterMRUValueItems->AddToValueList(AValueList);
}

void TvlGridItemDataBinding::GetFilterStrings(TStrings* AStrings, TvlGridFilterValueList* AValueList)
{
    GetFilterValues(AValueList, false, true, true);
    AStrings->BeginUpdate();
    try {
        AStrings->Clear();
        // One string is added per entry, in list order. The handler may change the text but gets
        // no way to skip an entry.
        for (int i = 0; i < AValueList->GetCount(); ++i) {
            const TvlFilterValueItem& entry = AValueList->GetItem(i);
            String text = entry.DisplayText;
            if (FItem->OnGetFilterDisplayText())
                FItem->OnGetFilterDisplayText()(FItem, entry.Value, text);
            AStrings->Add(text);
        }
    } catch (...) {
        // EndUpdate has to match BeginUpdate even when a handler throws, or the strings would stay
        // in their updating state.
        AStrings->EndUpdate();
        throw;
    }
    AStrings->EndUpdate();
}

namespace {
// Holds the filter's change notifications until the scope ends.
class TvlFilterUpdateLock {
public:
    explicit TvlFilterUpdateLock(TvlFilterCriteria* AFilter) : FFilter(AFilter) { FFilter->BeginUpdate(); }
    ~TvlFilterUpdateLock() { FFilter->EndUpdate(); }
    TvlFilterUpdateLock(const TvlFilterUpdateLock&) = delete;
    TvlFilterUpdateLock& operator=(const TvlFilterUpdateLock&) = delete;

private:
    TvlFilterCriteria* FFilter;
};
}  // namespace

void TvlGridItemDataBinding::ApplyFilterValue(TvlGridFilterValueList* AValueList, int AIndex, bool AAddToMRUList,
                                              bool AReplaceExisting, TvlFilterCriteriaItemList* AGroup)
{
    TvlDataFilterCriteria* filter = GetFilterCriteria();
    TvlCustomGridTableViewData* viewData = GetGridView()->ViewData();
    // Taken as a copy, so the kind, value and text stay usable even if a dialog or handler changes
    // the list.
    const TvlFilterValueItem entry = AValueList->GetItem(AIndex);
    if (entry.Kind == fviCustom) {
        // Outside the lock: the dialogs show their changes to the rows.
        GetGridView()->Filtering()->RunCustomizeDialog(FItem);
        return;
    }
    TvlFilterUpdateLock lock(filter);
    auto addCondition = [&](TvlFilterOperatorKind AOperator, const Variant& AValue, const String& AText) {
        viewData->AddItemFilterCondition(AGroup, FItem, AReplaceExisting, AText, AValue, AOperator);
    };
    switch (entry.Kind) {
    case fviAll:
        // Returns instead of breaking, so the activation at the end does not switch the filter on
        // again.
        SetFiltered(false);
        return;
    case fviCustom:
        return;  // shown above
    case fviBlanks:
        addCondition(foEqual, Null(), String::fromLatin1("blank"));
        break;
    case fviNonBlanks:
        addCondition(foNotEqual, Null(), String::fromLatin1("blank"));
        break;
    case fviSpecial:
        // The handler sets up the condition itself; the filter is activated afterwards whether or
        // not a handler is assigned.
        if (FItem->OnUserFiltering())
            FItem->OnUserFiltering()(FItem, entry.Value, entry.DisplayText);
        break;
    case fviValue:
    case fviMRUItem:
        addCondition(foEqual, entry.Value, entry.DisplayText);
        if (AAddToMRUList)
            FFilterMRUValueItems->Add(entry.Value, entry.DisplayText);
        break;
    case fviMRUSeparator:
        return;
    default:
        // The date filter kind lies one past fviMRUSeparator and is not a named enumerator, so it
        // arrives in the default branch along with unknown kinds, which are ignored.
        if (entry.Kind != fviDateFilter)
            return;
        if (VarIsArray(entry.Value)) {
            TvlCustomEditProperties* properties = FItem->GetProperties();
            const int low = VarArrayLowBound(entry.Value);
            // A range holds its start in the first element and its end in the next, counted from
            // the array's own lower bound. The whole array becomes the BETWEEN value, and the text
            // joins both ends with a semicolon.
            const Variant start = VarArrayGet(entry.Value, low), end = VarArrayGet(entry.Value, low + 1);
            auto text = [&](const Variant& AValue) {
                return properties != nullptr ? properties->GetDisplayText(AValue, true) : VarToStr(AValue);
            };
            addCondition(foBetween, entry.Value, text(start) + QLatin1Char(';') + text(end));
        } else {
            // Neither a range nor a relative-date operator: nothing was
            // chosen, so the filter and its active state stay as they are.
            const bool isOperator = !VarIsNull(entry.Value) && VarIsOrdinal(entry.Value) &&
                                    entry.Value.AsInteger() >= 0 && entry.Value.AsInteger() < vlFilterOperatorKindCount &&
                                    AValueList->GetDateOperators().Contains(TvlFilterOperatorKind(entry.Value.AsInteger()));
            if (!isOperator)
                return;
            addCondition(TvlFilterOperatorKind(entry.Value.AsInteger()), Null(), String());
        }
        break;
    }
    filter->SetActive(true);
}

// Replaces the item's conditions by one for each checked index. The old ones go first, so an empty
// selection simply leaves the item without conditions.
void TvlGridItemDataBinding::ApplyCheckedFilterValues(TvlGridFilterValueList* AValueList, const TvlGridIndexes& AIndexes)
{
    TvlDataFilterCriteria* filter = GetFilterCriteria();
    TvlFilterUpdateLock lock(filter);
    filter->RemoveItemByItemLink(FItem);
    if (AIndexes.empty())
        return;
    TvlFilterCriteriaItemList* root = filter->Root();
    TvlFilterCriteriaItemList* group = root;
    // Checked values are alternatives and need an OR between them. An OR root can take them
    // directly, and so can an AND root when there is just one; two values under an AND root become
    // a nested OR group beside the other items' conditions.
    if (!(root->BoolOperator() == fboOr || (root->BoolOperator() == fboAnd && AIndexes.size() == 1)))
        group = root->AddItemList(fboOr);
    for (const int index : AIndexes)
        ApplyFilterValue(AValueList, index, false, false, group);
}

TvlGridIndexes TvlGridItemDataBinding::GetCheckedFilterValueIndexes(TvlGridFilterValueList* AValueList) const
{
    TvlGridIndexes result;
    TvlFilterCriteriaItem* condition = GetFilterCondition();
    if (condition == nullptr)
        return result;
    TvlFilterCriteriaItemList* parent = condition->Parent();
    std::vector<TvlFilterCriteriaItem*> looked;
    // The operator joining the conditions decides how many count. Under OR every plain condition
    // of the group is looked at; under AND only the item's own; a negated group reports nothing as
    // checked, because its conditions do not state chosen values.
    switch (parent->BoolOperator()) {
    case fboAnd:
        looked.push_back(condition);
        break;
    case fboOr:
        for (int i = 0; i < parent->GetCount(); ++i)
            if (!parent->GetItem(i)->IsGroup())
                looked.push_back(static_cast<TvlFilterCriteriaItem*>(parent->GetItem(i)));
        break;
    case fboNotAnd:
    case fboNotOr:
        break;
    }
    for (TvlFilterCriteriaItem* item : looked) {
        // An OR group can mix items: from A=1, A=2 and B=3, item A gets only the entries of 1 and
        // 2.
        if (item->GetItemLink() != FItem)
            continue;
        const int index = AValueList->GetIndexByCriteriaItem(item);
        // The custom entry opens a dialog and is no value to tick, so a condition that maps to it
        // is left out. Indexes come in the order of the conditions, not of the list.
        if (index >= 0 && AValueList->GetItem(index).Kind != fviCustom)
            result.push_back(index);
    }
    return result;
}
