// The controller info: the rows the controller shows for its records, kept
// sorted, filtered and grouped, with the expanding of groups saved across a
// change and the focus and selection kept on their records.
#include <algorithm>

#include "ui/data/vlCustomData.h"
#include "ui/data/vlCustomDataPrivate.h"
#include "ui/data/vlDataConsts.h"

using namespace vlCustomDataPrivate;
using namespace vlDataConsts;

// ============================================================ expanding infos

void TvlDataExpandingInfos::AddField(TvlCustomDataField* AField)
{
    // A field stands for one grouping level, so a duplicate is an error. The saved items refer to
    // fields by level number, which is why a change of the field list drops them below.
    if (std::find(Fields.begin(), Fields.end(), AField) != Fields.end())
        raiseError(vlSDataItemExistError);
    Fields.push_back(AField);
    Items.clear();
}

void TvlDataExpandingInfos::AddItem(int ALevel, const Variant& AValue, TvlDataExpandingStates AState)
{
    Items.push_back({ALevel, AValue, AState});
}

// A saved state is of no use once one of its fields changes or goes, because the values and levels
// of its items depend on it. The whole state is dropped then, not just the items of that level.
void TvlDataExpandingInfos::CheckField(TvlCustomDataField* AField)
{
    if (std::find(Fields.begin(), Fields.end(), AField) != Fields.end())
        Clear();
}

void TvlDataExpandingInfos::Clear()
{
    Fields.clear();
    Items.clear();
    // With the states empty again, the next SaveExpanding that asks for something is not taken for
    // a repeat and does its work.
    SaveStates = {};
}

// ============================================================ row index

TvlCustomDataControllerInfo::TvlCustomDataControllerInfo(TvlCustomDataController* ADataController)
    : FDataController(ADataController), FDataGroups(std::make_unique<TvlDataGroups>(this)), FFocusingInfo(this),
      FGroupingFieldList(std::make_unique<TvlGroupingFieldList>()), FPrevFocusingInfo(this),
      FSelection(std::make_unique<TvlDataSelection>(ADataController)),
      FSortingFieldList(std::make_unique<TvlSortingFieldList>()),
      FTotalSortingFieldList(std::make_unique<TvlSortingFieldList>())
{
    // The lists report their own changes, so callers edit a list and then call CheckUpdate or
    // Refresh without naming what changed. The callbacks only collect flags in Changes; none of
    // them starts an update.
    FGroupingFieldList->OnChanged = [this] { groupingListChanged(); };
    FSortingFieldList->OnChanged = [this] { Changes.Include(dicSorting); };
    hookSelection();
}

void TvlCustomDataControllerInfo::hookSelection()
{
    FSelection->OnChanged = [this] {
        Changes.Include(dicSelection);
        // A summary over the selected records alone depends on the selection, so it has to be
        // calculated again with it.
        if (FDataController->Summary()->IsSelectedRecordsOnly())
            Changes.Include(dicSummary);
    };
}

// Takes ownership of the new selection. The old one is unhooked before it is destroyed, and the
// new one has to be hooked again since the callback belongs to the selection object.
void TvlCustomDataControllerInfo::SetSelection(std::unique_ptr<TvlDataSelection> ASelection)
{
    FSelection->OnChanged = nullptr;
    FSelection = std::move(ASelection);
    hookSelection();
}

TvlCustomDataControllerInfo::~TvlCustomDataControllerInfo()
{
    // The callbacks capture this and touch Changes, so they are cut before the members start to be
    // destroyed.
    FGroupingFieldList->OnChanged = nullptr;
    FSortingFieldList->OnChanged = nullptr;
    FSelection->OnChanged = nullptr;
}

// Another grouping changes which records lie together, so the rows are filtered, sorted and
// grouped anew and the group summaries with them.
void TvlCustomDataControllerInfo::groupingListChanged()
{
    Changes += TvlDataControllerInfoChanges{dicRecords, dicGrouping, dicSorting, dicSummary};
}

void TvlCustomDataControllerInfo::EndUpdate()
{
    // The guard keeps a surplus EndUpdate from driving the count below zero, where CheckUpdate
    // would not run again until it was back at 0.
    if (LockCount > 0)
        --LockCount;
    CheckUpdate();
}

// Runs the collected changes once nothing holds them back. InfoCalculation is set for the length
// of Update, so code called from there may call CheckUpdate freely: its flags join the running
// update instead of starting a nested one.
void TvlCustomDataControllerInfo::CheckUpdate()
{
    if (!Changes.Empty() && LockCount == 0 && !InfoCalculation)
        Update();
}

// Marks everything that depends on the records. Sorting and grouping are marked only when their
// lists have fields; after the last field is taken away, those flags must come from the list's own
// change callback.
void TvlCustomDataControllerInfo::Refresh()
{
    Changes.Include(dicRecords);
    if (!FDataController->IsStructureChangedInGridMode())
        Changes.Include(dicSummary);
    if (FSortingFieldList->GetCount() > 0)
        Changes.Include(dicSorting);
    if (FGroupingFieldList->GetCount() > 0)
        Changes.Include(dicGrouping);
    CheckUpdate();
}

void TvlCustomDataControllerInfo::CheckRowIndex(int ARowIndex) const
{
    if (ARowIndex < 0 || ARowIndex >= GetRowCount())
        raiseError(vlSDataRowIndexError);
}

int TvlCustomDataControllerInfo::GetRowCount() const
{
    // Without groups, each record in the list is one row, and row index and list position are the
    // same number. With groups, the tree counts the group rows and what is expanded.
    return FDataGroups->GetLevelCount() > 0 ? FDataGroups->GetRowCount() : GetRecordListCount();
}

TvlRowInfo TvlCustomDataControllerInfo::GetRowInfo(int ARowIndex) const
{
    CheckRowIndex(ARowIndex);
    if (FDataGroups->GetLevelCount() > 0)
        return FDataGroups->GetRowInfo(ARowIndex);
    return {false, 0, FRecordList[size_t(ARowIndex)]};
}

// Gives the position of a record in the filtered and sorted list, or -1 when it is filtered out or
// out of range. While the list is in order, record 7 stands at position 7 and no search is needed;
// otherwise the search is linear, so avoid calling it for each record of a large list.
int TvlCustomDataControllerInfo::GetRecordListIndex(int ARecordIndex) const
{
    if (FRecordListInOrder)
        return ARecordIndex >= 0 && ARecordIndex < int(FRecordList.size()) ? ARecordIndex : -1;
    const auto it = std::find(FRecordList.begin(), FRecordList.end(), ARecordIndex);
    return it == FRecordList.end() ? -1 : int(it - FRecordList.begin());
}

// Finds the row that shows a record. With AMakeVisible the groups above it are expanded if need
// be; without it, a record inside a collapsed group gives -1.
int TvlCustomDataControllerInfo::GetRowIndexByRecordIndex(int ARecordIndex, bool AMakeVisible)
{
    const int n = GetRecordListIndex(ARecordIndex);
    if (n < 0)
        return -1;
    if (FDataGroups->GetLevelCount() == 0)
        return n;
    const int g = FDataGroups->GetDeepestGroupIndex(n);
    if (g < 0)
        return -1;
    TvlDataGroupInfo* info = FDataGroups->GetItem(g);
    if (!(FDataGroups->IsVisible(g) && info->Expanded)) {
        if (!AMakeVisible)
            return -1;
        if (FDataGroups->MakeVisible(g, true)) {
            Changes.Include(dicExpanding);
            // When this runs inside an update, CheckUpdate does nothing, and the flag tells the
            // end of that update to refresh the row indexes of the selection.
            FExpandingFlag = true;
            CheckUpdate();
        }
    }
    // The records of an expanded deepest group follow its own row. With the group on row 4 and its
    // records starting at list position 10, the record at position 12 is on row 4 + 1 + 12 - 10 =
    // 7.
    return info->RowIndex + 1 + n - info->BeginIndex;
}

// Picks a row beside the given one, preferring one on the same level: the next, then the previous.
// If neither is on that level it takes the next row, or the previous one at the end. Without
// groups a single row has no neighbour and gives -1, while with groups it gives itself.
int TvlCustomDataControllerInfo::GetNeighbourRowIndex(int ARowIndex) const
{
    const int count = GetRowCount();
    if (FDataGroups->GetLevelCount() == 0)
        return ARowIndex + 1 < count ? ARowIndex + 1 : ARowIndex - 1;
    const int level = GetRowInfo(ARowIndex).Level;
    if (ARowIndex + 1 < count && GetRowInfo(ARowIndex + 1).Level == level)
        return ARowIndex + 1;
    if (ARowIndex > 0 && GetRowInfo(ARowIndex - 1).Level == level)
        return ARowIndex - 1;
    if (ARowIndex + 1 >= count)
        return ARowIndex > 0 ? ARowIndex - 1 : ARowIndex;
    return ARowIndex + 1;
}

// Settles once per field how its values are compared, so the choice is not made again for each
// pair of records: -1 for a field without simple comparison, 2 for display texts, 1 for plain
// values. It covers the fields of the total list only, and must be paired with
// unprepareComparison, which sets 0 again.
void TvlCustomDataControllerInfo::prepareComparison()
{
    for (int i = 0; i < FTotalSortingFieldList->GetCount(); ++i) {
        TvlCustomDataField* f = FTotalSortingFieldList->GetItem(i).Field;
        f->ComparisonMode = 0;
        f->ComparisonMode = !FDataController->IsSimpleCompare(f) ? -1 : FDataController->IsSortByDisplayText(f) ? 2 : 1;
    }
}

void TvlCustomDataControllerInfo::unprepareComparison()
{
    for (int i = 0; i < FTotalSortingFieldList->GetCount(); ++i)
        FTotalSortingFieldList->GetItem(i).Field->ComparisonMode = 0;
}

// The order used by the sort: the grouping fields first, then the sorting fields, as doSort joined
// them. The first field that differs decides.
int TvlCustomDataControllerInfo::compareRecords(int A, int B)
{
    if (A == B)
        return 0;
    // The edited record keeps its place: it sorts by its neighbours, not
    // by values that are still changing.
    const TvlCustomDataProvider* p = FDataController->Provider();
    const int e = p->EditingRecordIndex();
    if (e != vlEditingRecordIndexNone) {
        const int prev = p->EditingRecordIndex1(), next = p->EditingRecordIndex2();
        if (prev != vlEditingRecordIndexNone || next != vlEditingRecordIndexNone) {
            if (A == e) {
                if (prev != vlEditingRecordIndexNone)
                    return 1;
                // With only a following neighbour known, the edited record goes directly before
                // it. Against other records it is compared with that neighbour's values.
                if (B == next)
                    return -1;
                A = next;
            } else if (B == e) {
                if (prev != vlEditingRecordIndexNone)
                    return -1;
                if (A == next)
                    return 1;
                B = next;
            }
        }
    }
    for (int i = 0; i < FTotalSortingFieldList->GetCount(); ++i)
        if (const int r = FDataController->CompareRecordsBySortInfo(A, B, FTotalSortingFieldList->GetItem(i), dcpSorting))
            return r;
    // Records equal in all fields are ordered by CompareRecordIndexes, since a quicksort by itself
    // does not keep equal items in their former order.
    return FDataController->CompareRecordIndexes(A, B);
}

// Compares two records in the field of one level only; 0 means that they belong to the same group
// there. ALevel can index the total list because doSort puts the grouping fields at its start, in
// level order.
int TvlCustomDataControllerInfo::compareForGrouping(int A, int B, int ALevel)
{
    const TvlCustomDataProvider* p = FDataController->Provider();
    const int e = p->EditingRecordIndex();
    if (e != vlEditingRecordIndexNone && (A == e || B == e)) {
        // By its values from before the edit when there is a saved copy,
        // else by its neighbours: it stays in its group either way.
        if (p->SavedRecordIndex() != 0) {
            if (A == e)
                A = p->SavedRecordIndex();
            else
                B = p->SavedRecordIndex();
        } else if (p->EditingRecordIndex1() != vlEditingRecordIndexNone) {
            return 0;
        } else if (p->EditingRecordIndex2() != vlEditingRecordIndexNone) {
            if (A == e)
                A = p->EditingRecordIndex2();
            else
                B = p->EditingRecordIndex2();
        }
    }
    // Both may name the same record only now, after the edited one was replaced above.
    if (A == B)
        return 0;
    return FDataController->CompareRecordsBySortInfo(A, B, FTotalSortingFieldList->GetItem(ALevel), dcpGrouping);
}

int TvlCustomDataControllerInfo::CompareRecordsByField(int ARecordIndex1, int ARecordIndex2, int AIndex)
{
    return compareForGrouping(ARecordIndex1, ARecordIndex2, AIndex);
}

// Rebuilds the list of shown records: first all records in their own order, then without those
// that a filter rejects. Sorting has to follow, because a refilled list has lost its sorted order.
void TvlCustomDataControllerInfo::doFilter()
{
    TvlCustomDataController* dc = FDataController;
    const int count = dc->GetRecordCount();
    // A list still in the records' order only grows or shrinks at its end.
    const size_t kept = FRecordListInOrder ? std::min(FRecordList.size(), size_t(count)) : 0;
    FRecordList.resize(size_t(count));
    for (size_t i = kept; i < size_t(count); ++i)
        FRecordList[i] = int(i);
    FRecordListInOrder = true;
    const bool byEvent = dc->HasFilterRecordHandler() && !dc->IsGridMode();
    const bool byIncremental = dc->HasIncrementalFilter();
    const bool byCriteria = dc->Filter()->IsFiltering();
    if (!byEvent && !byIncremental && !byCriteria)
        return;
    // Cleared before the filters run and left so even if they reject nothing. The list may still
    // be in order then, which costs only a slower search and a full refill next time.
    FRecordListInOrder = false;
    const int editing = dc->Provider()->EditingRecordIndex();
    // Rejected records are only marked at first, so the list keeps its full length while the
    // filters run and is closed up once at the end.
    std::vector<char> keep(FRecordList.size(), 1);
    bool removed = false;
    for (int i = count - 1; i >= 0; --i) {
        const int r = FRecordList[size_t(i)];
        if (r == editing)
            continue;  // the edited record is never filtered out
        if ((byEvent && !dc->DoFilterRecord(r)) || (byIncremental && !dc->MatchesIncrementalFilter(r)) ||
            (byCriteria && !dc->Filter()->DoFilterRecord(r))) {
            keep[size_t(i)] = 0;
            removed = true;
        }
    }
    if (!removed)
        return;
    // Moves the kept entries forward without changing their order: of 0, 1, 2, 3 with 1 rejected,
    // 0, 2, 3 remain.
    size_t out = 0;
    for (size_t i = 0; i < FRecordList.size(); ++i)
        if (keep[i])
            FRecordList[out++] = FRecordList[i];
    FRecordList.resize(out);
    FSelection->CheckRecords();
    if (dc->FCheckFocusingAfterFilter) {
        // The request counts for one filtering. It is passed on as FFilterChanged, which
        // checkFocusing uses to focus the first row if the focused record was lost.
        dc->FCheckFocusingAfterFilter = false;
        dc->FFilterChanged = true;
    }
}

// Joins the grouping and sorting fields into the total list and sorts the records by it. Grouping
// fields come first, so that the records of a group lie side by side, which doGroup relies on.
void TvlCustomDataControllerInfo::doSort()
{
    auto* total = FTotalSortingFieldList.get();
    total->OnChanged = nullptr;
    total->Clear();
    total->AppendFrom(*FGroupingFieldList);
    total->AppendFrom(*FSortingFieldList);
    // Leaves only after the total list is rebuilt: grouping and FindRecordByKey read that list
    // even when nothing is sorted here.
    if (FDataController->IsGridMode() || FRecordList.empty())
        return;
    prepareComparison();
    // Resets the comparison modes on each way out, also when a comparison throws.
    Finally unprepare{[this] { unprepareComparison(); }};
    if (FDataController->IsProviderMode() && FDataController->Provider()->IsCustomSorting()) {
        // Has to be false before the list is reordered; otherwise GetRecordListIndex would go on
        // taking record indexes for positions.
        FRecordListInOrder = false;
        FDataController->Provider()->CustomSort();
    } else if (total->GetCount() > 0) {
        FRecordListInOrder = false;
        QuickSortList(FRecordList, 0, int(FRecordList.size()) - 1, [this](int a, int b) { return compareRecords(a, b); });
    }
}

// Builds the group tree in one pass over the sorted list. The groups are stored flat, each parent
// directly before its children. In a deepest group BeginIndex and EndIndex are positions in the
// record list; in a higher group they are the indexes of its first and last child group.
void TvlCustomDataControllerInfo::doGroup()
{
    TvlDataGroups* groups = FDataGroups.get();
    groups->Clear();
    for (int i = 0; i < FGroupingFieldList->GetCount(); ++i)
        groups->FFields.push_back(FGroupingFieldList->GetItem(i).Field);
    const int levels = groups->GetLevelCount();
    const int n = GetRecordListCount();
    // The fields are set by now, so an empty list still has its levels, only without groups.
    if (n == 0 || levels == 0)
        return;
    prepareComparison();
    Finally unprepare{[this] { unprepareComparison(); }};
    auto& items = groups->FItems;
    // For each level, open holds the index of the group being filled and first the list position
    // of the record that started it.
    std::vector<int> open(static_cast<size_t>(levels)), first(static_cast<size_t>(levels));
    int t = 0;
    auto newGroup = [&](int level, int at) {
        auto g = std::make_unique<TvlDataGroupInfo>();
        g->RowIndex = t;
        g->Level = level;
        // The first child is the next group to be stored, since the caller opens the levels from
        // top to bottom. This group is not stored yet, hence the + 1.
        g->BeginIndex = level < levels - 1 ? int(items.size()) + 1 : at;
        open[size_t(level)] = int(items.size());
        first[size_t(level)] = at;
        items.push_back(std::move(g));
    };
    // The first record starts a group on each level, so that open and first are filled before the
    // comparisons read them.
    for (int l = 0; l < levels; ++l)
        newGroup(l, 0);
    // Take two levels and the records (A,x), (A,y), (B,x). The groups become 0 = A, 1 = x, 2 = y,
    // 3 = B, 4 = x. A spans the groups 1 to 2 and B spans 4 to 4, while the deepest groups hold
    // the list positions 0, 1 and 2.
    for (int a = 1; a < n; ++a) {
        for (int l = 0; l < levels; ++l) {
            // Compares with the record that started the group, not with the previous one. The
            // first level that differs ends its group and the groups on all levels below, even if
            // their own values are equal.
            if (compareForGrouping(FRecordList[size_t(first[size_t(l)])], FRecordList[size_t(a)], l) == 0)
                continue;
            if (l == 0)
                ++t;
            // Closing must come before newGroup, which overwrites open: until then open[k + 1] is
            // still the last child of the group on level k.
            for (int k = levels - 1; k >= l; --k)
                items[size_t(open[size_t(k)])]->EndIndex = k == levels - 1 ? a - 1 : open[size_t(k + 1)];
            for (int k = l; k < levels; ++k)
                newGroup(k, a);
            break;
        }
    }
    // No later record closes the groups still open at the end, so they are closed here with the
    // last position.
    for (int k = levels - 1; k >= 0; --k)
        items[size_t(open[size_t(k)])]->EndIndex = k == levels - 1 ? n - 1 : open[size_t(k + 1)];
    // Both steps read the finished tree, so they come after the last EndIndex is set.
    groups->UpdateDeepest();
    groups->UpdateRowIndexes();
}

// Finds a record that equals the given one in the first AKeyCount fields of the total list, or
// gives -1. ASorted may be true only if the list is sorted by these fields. The binary search
// returns any one of several matches, the linear search the first in the list.
int TvlCustomDataControllerInfo::FindRecordByKey(int ARecordIndex, int AKeyCount, bool ASorted)
{
    AKeyCount = std::min(AKeyCount, FTotalSortingFieldList->GetCount());
    prepareComparison();
    Finally unprepare{[this] { unprepareComparison(); }};
    auto compare = [&](int r) {
        for (int i = 0; i < AKeyCount; ++i)
            // The keys are the grouped fields: a record of the same group matches.
            if (const int c = FDataController->CompareRecordsBySortInfo(ARecordIndex, r, FTotalSortingFieldList->GetItem(i),
                                                                        dcpGrouping))
                return c;
        return 0;
    };
    if (ASorted) {
        int lo = 0, hi = GetRecordListCount() - 1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const int c = compare(FRecordList[size_t(mid)]);
            if (c == 0)
                return FRecordList[size_t(mid)];
            // The comparison has the wanted record on its left, so a negative result means that it
            // lies before mid.
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return -1;
    }
    for (int r : FRecordList)
        if (compare(r) == 0)
            return r;
    return -1;
}

// Notes which groups are expanded or selected, by level and value rather than by index, because
// indexes do not outlast a rebuild. It must run while the old tree and the old record list still
// fit together, before filtering and sorting.
void TvlCustomDataControllerInfo::SaveExpanding(TvlDataExpandingStates AStates)
{
    // States already saved for the same request stay as they are, so a save made ahead of Update
    // is not overwritten by a later look at the tree.
    if (AStates == FExpandingInfo.SaveStates)
        return;
    const TvlDataGroups* groups = FDataGroups.get();
    // When the grouping was just changed, the tree still has the fields of the old one, and its
    // groups say nothing about the new groups.
    bool matches = groups->GetLevelCount() == FGroupingFieldList->GetCount();
    for (int i = 0; matches && i < groups->GetLevelCount(); ++i)
        matches = groups->GetField(i) == FGroupingFieldList->GetItem(i).Field;
    if (AStates.Empty() || !matches || FDataController->GetRecordCount() == 0 || groups->GetCount() == 0) {
        // The states are kept even with nothing saved: the restore reads them to learn whether the
        // selection has to be dealt with.
        FExpandingInfo.Clear();
        FExpandingInfo.SaveStates = AStates;
        return;
    }
    FExpandingInfo.Clear();
    FExpandingInfo.SaveStates = AStates;
    for (int i = 0; i < groups->GetLevelCount(); ++i)
        FExpandingInfo.Fields.push_back(groups->GetField(i));
    const bool saveSelected = AStates.Contains(desSelected);
    // With groups that are always expanded and nothing selected, the restore expands everything
    // anyway, so there is nothing to note.
    const bool keepExpanded =
        !(FSelection->GetCount() == 0 && FDataController->Options().Contains(dcoGroupsAlwaysExpanded));
    for (int i = 0; i < groups->GetCount();) {
        const TvlDataGroupInfo* g = groups->GetItem(i);
        TvlDataExpandingStates state;
        if (g->Expanded && keepExpanded && AStates.Contains(desExpanded))
            state.Include(desExpanded);
        if (saveSelected && FSelection->FindGroup(i) >= 0)
            state.Include(desSelected);
        if (!state.Empty()) {
            // All records of a group share its value, so the first one supplies it.
            Variant v;
            FDataController->GetSortingValue(FRecordList[size_t(groups->GetFirstRecordListIndex(i))],
                                             groups->GetField(g->Level), v);
            FExpandingInfo.AddItem(g->Level, v, state);
        }
        if (g->Expanded || g->Level == groups->GetLevelCount() - 1) {
            ++i;
        } else {
            // Skip what lies inside a collapsed group.
            int j = i + 1;
            // The children follow their parent with higher levels. For the levels 0, 1, 1, 0 and a
            // collapsed first group, the scan goes from index 0 straight to 3. Expanded groups
            // inside a collapsed one are therefore not remembered.
            while (j < groups->GetCount() && groups->GetItem(j)->Level > g->Level)
                ++j;
            i = j;
        }
    }
}

// Carries the saved states over to the new tree. Update may call it twice, the second time after
// the groups were sorted by summary, so it leaves the saved items in place.
void TvlCustomDataControllerInfo::restoreExpandingAndSelection()
{
    TvlDataGroups* groups = FDataGroups.get();
    const bool grouped = groups->GetLevelCount() > 0;
    const bool always = FDataController->Options().Contains(dcoGroupsAlwaysExpanded);
    if (grouped && always)
        groups->SetAllExpanded(true);
    const TvlDataExpandingStates states = FExpandingInfo.SaveStates;
    if (states.Empty())
        return;
    bool same = FExpandingInfo.Fields.size() == size_t(groups->GetLevelCount());
    for (int i = 0; same && i < groups->GetLevelCount(); ++i)
        same = FExpandingInfo.Fields[size_t(i)] == groups->GetField(i);
    // The saved values fit only the same fields in the same order. No fields saved and no groups
    // now also counts as a fit, so that selected records are kept without grouping.
    if (!same && !(FExpandingInfo.Fields.empty() && !grouped)) {
        if (states.Contains(desSelected))
            FSelection->InternalClear();
        return;
    }
    // Only data rows, whose level equals the number of levels, survive a rebuild by their record
    // index. Group entries hold indexes of the old tree, so they go and are added again from the
    // saved items. Running backwards keeps the deletions from shifting entries not yet visited.
    for (int i = FSelection->GetCount() - 1; i >= 0; --i)
        if (FSelection->GetItem(i).Level != groups->GetLevelCount())
            FSelection->InternalDelete(i);
    if (grouped) {
        TvlDataControllerGroupLocateObject locate(FDataController);
        TvlValueDefUnboundReader reader;
        int lastLevel = -1;
        for (const TvlDataExpandingInfo& item : FExpandingInfo.Items) {
            // The reader collects the values on the path from the top level down. An item that
            // does not lie deeper than the one before starts another branch, so the values from
            // its level on are dropped first.
            if (item.Level <= lastLevel)
                reader.Truncate(item.Level);
            lastLevel = item.Level;
            TvlValueDef* def = groups->GetField(item.Level)->GetValueDef();
            if (def == nullptr)
                continue;
            reader.SetValue(def, item.Value);
            const bool expand = item.State.Contains(desExpanded) && states.Contains(desExpanded);
            const bool select = item.State.Contains(desSelected);
            if (!expand && !select)
                continue;
            locate.Level = item.Level;
            locate.ReadData(&reader);
            // Any record of the group will do, as it only leads to the group on the item's level.
            // If all its records are gone, the state is dropped.
            const int r = locate.FindRecordIndex();
            if (r < 0)
                continue;
            const int g = groups->GetGroupIndexByRecordListIndex(GetRecordListIndex(r), item.Level);
            if (g < 0)
                continue;
            if (expand)
                groups->GetItem(g)->Expanded = true;
            // The level -1 marks a group, and its index takes the place of the record index. The
            // row is still unknown and is set by UpdateSelectionRowIndexes at the end.
            if (select)
                FSelection->InternalAdd(-1, -1, -1, g);
        }
        if (!always)
            groups->UpdateRowIndexes();
    }
    UpdateSelectionRowIndexes();
}

// Gives each selected entry its present row after rows have moved. Entries that have no visible
// row, such as records in a collapsed group, lose their selection.
void TvlCustomDataControllerInfo::UpdateSelectionRowIndexes()
{
    TvlDataGroups* groups = FDataGroups.get();
    for (int i = FSelection->GetCount() - 1; i >= 0; --i) {
        TvlDataSelectionEntry& e = FSelection->GetItem(i);
        int row = -1;
        // For a group entry RecordIndex is an index into the tree, so it must not be looked up as
        // a record.
        if (e.Level == -1)
            row = e.RecordIndex < groups->GetCount() && groups->IsVisible(e.RecordIndex)
                      ? groups->GetItem(e.RecordIndex)->RowIndex
                      : -1;
        else
            row = GetRowIndexByRecordIndex(e.RecordIndex, false);
        if (row < 0)
            FSelection->InternalDelete(i);
        else
            e.RowIndex = row;
    }
    // The new row indexes may stand in another order than the entries. The anchor is checked after
    // this, when the rows are final.
    FSelection->SortByRowIndex();
    if (FSelection->AnchorRowIndex != -1 && !FSelection->IsRowSelected(FSelection->AnchorRowIndex))
        FSelection->ClearAnchor();
}

// Puts the focus back on its record after the rows were rebuilt. The search may expand groups to
// show that record, so the row count is read only after it.
void TvlCustomDataControllerInfo::checkFocusing()
{
    TvlCustomDataController* dc = FDataController;
    const int r = FindFocusedRow(false);
    const int cur = FFocusingInfo.RowIndex;
    // The focused row index is stale when it lies beyond the rows or when its row now shows
    // another record.
    const bool stale = cur >= GetRowCount() || (cur >= 0 && GetRowInfo(cur).RecordIndex != FFocusingInfo.RecordIndex);
    if (r != cur && (cur < 0 || stale))
        ChangeFocusedRow(r, true);
    if (Changes.Contains(dicFocused) && FPrevFocusingInfo.RowIndex >= GetRowCount())
        FPrevFocusingInfo.RowIndex = -1;
    if (dc->FFilterChanged && FFocusingInfo.RowIndex == -1 && !dc->IsNewItemRowEditing()) {
        dc->FFilterChanged = false;
        // While the provider is locating a record, the focus is not sent to the top row.
        if (!dc->Provider()->IsLocating()) {
            FFocusingInfo.Clear();
            ChangeFocusedRow(0, true);
        }
    }
    dc->CheckBookmarkValid(-1);
}

// Turns the collected changes into new rows. The order matters: save the states, filter, sort,
// group, restore the states, fix the focus, then calculate the group summaries and, if groups are
// sorted by them, restore and fix once more. Each step reads what the one before produced.
void TvlCustomDataControllerInfo::Update()
{
    TvlCustomDataController* dc = FDataController;
    InfoCalculation = true;
    bool sortingOrExpansion = false;
    // Runs after success and failure alike, so that an exception cannot leave InfoCalculation set
    // and block all later updates.
    auto finish = [&] {
        FExpandingInfo.Clear();
        if (FExpandingFlag || Changes.Contains(dicExpanding))
            UpdateSelectionRowIndexes();
        sortingOrExpansion = Changes.Contains(dicSorting) || Changes.Contains(dicExpanding);
        InfoCalculation = false;
        // The flags are copied and cleared before infoUpdated is called, and InfoCalculation is
        // already off. Changes made from there form a new set and may start an update of their
        // own.
        const TvlDataControllerInfoChanges changes = Changes;
        Changes = {};
        if (sortingOrExpansion)
            dc->RefreshPrevSelectionInfo();
        dc->infoUpdated(changes);
    };
    try {
        dc->Provider()->Grouped = FGroupingFieldList->GetCount() > 0;
        if (dc->SortingBySummaryChanged) {
            dc->SortingBySummaryChanged = false;
            Changes.Include(dicSorting);
            // When the groups are no longer sorted by summary, the tree has to be built again to
            // return to the order of the fields.
            if (!dc->Summary()->IsGroupSortedBySummary())
                Changes += TvlDataControllerInfoChanges{dicGrouping, dicSummary};
        }
        const bool summaries = Changes.Contains(dicSummary) && !dc->IsReading() && !dc->IsDestroying();
        FExpandingFlag = false;
        TvlDataExpandingStates states;
        const bool rebuild = Changes.Contains(dicRecords) || Changes.Contains(dicGrouping);
        if (dc->Options().Contains(dcoSaveExpanding) && rebuild)
            states.Include(desExpanded);
        // The row indexes of the selection change with sorting and expanding too, not only with a
        // rebuild, so the selection is saved in all these cases.
        if (FSelection->GetCount() > 0 &&
            (rebuild || Changes.Contains(dicSorting) || Changes.Contains(dicExpanding)))
            states.Include(desSelected);
        SaveExpanding(states);
        if (Changes.Contains(dicRecords))
            doFilter();
        // The footer needs the filtered records but no groups, so it can be calculated already
        // here.
        if (summaries && !dc->Summary()->IsSelectedRecordsOnly())
            dc->Summary()->CalculateFooterSummary();
        const bool regroup = Changes.Contains(dicGrouping);
        const bool resort = regroup || Changes.Contains(dicSorting);
        if (resort)
            doSort();
        if (regroup) {
            TvlGroupingChangingInfo info;
            dc->UpdateControl(&info);
            doGroup();
        }
        if (resort && dc->Options().Contains(dcoFocusTopRowAfterSorting) &&
            (dc->FGroupingChanged || dc->FSortingChanged || dc->FLoadedStorage) && !dc->InNotifyControl()) {
            // This is done before the restore, so that the selection cleared next is the old one
            // and checkFocusing starts from the new focus.
            ChangeFocusedRow(GetRowCount() > 0 ? 0 : -1, true);
            FSelection->Clear();
        }
        restoreExpandingAndSelection();
        checkFocusing();
        if (summaries) {
            if (dc->Summary()->IsSelectedRecordsOnly())
                dc->Summary()->Calculate();
            else
                dc->Summary()->CalculateGroupSummary();
        }
        // Moving groups changes their indexes, so the expanded and selected groups are looked up
        // again by value.
        if ((summaries || resort) && sortGroupsBySummary()) {
            restoreExpandingAndSelection();
            checkFocusing();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Reorders the finished tree by the group summaries, which must be calculated by then. Returns
// true only if an engine ran, which tells Update that the group indexes may have changed.
bool TvlCustomDataControllerInfo::sortGroupsBySummary()
{
    TvlDataSummary* summary = FDataController->Summary();
    if (FDataGroups->GetCount() == 0 || summary->IsSelectedRecordsOnly() || !summary->IsGroupSortedBySummary())
        return false;
    const TvlSortingBySummaryEngineClass engineClass = FDataController->GetSortingBySummaryEngineClass();
    if (!engineClass)
        return false;
    std::unique_ptr<TvlSortingBySummaryEngine> engine = engineClass(this);
    engine->Sort();
    FDataGroups->UpdateDeepest();
    return true;
}

// Drops selected records whose index lies beyond the record count. With 10 records left, an entry
// for record 10 goes and one for record 9 stays. Group entries are passed over, since their
// RecordIndex is a group index.
void TvlCustomDataControllerInfo::CheckSelectedRecords()
{
    if (FSelection->GetCount() == 0)
        return;
    TvlCustomDataController* dc = FDataController;
    if (dc->GetRecordCount() == 0) {
        FSelection->ClearAll();
        return;
    }
    if (dc->InDeleteSelection && !dc->FInLoadStorage)
        return;
    bool any = false;
    for (int i = FSelection->GetCount() - 1; i >= 0; --i)
        if (FSelection->GetItem(i).Level != -1 && FSelection->GetItem(i).RecordIndex >= dc->GetRecordCount()) {
            FSelection->InternalDelete(i);
            any = true;
        }
    if (any)
        Changes.Include(dicSelection);
}

// ---- focus

void TvlCustomDataControllerInfo::ChangeFocusedRow(int ARowIndex, bool AForce)
{
    TvlCustomDataController* dc = FDataController;
    // With no rows the upper bound is -1 as well, so each request becomes "no focus".
    ARowIndex = std::clamp(ARowIndex, -1, GetRowCount() - 1);
    if (ARowIndex == FFocusingInfo.RowIndex)
        return;
    FocusingFlag = true;
    // The previous focus is taken only at the first move since the last update. If the focus goes
    // from row 2 to 5 and then to 7 under a lock, the comparison below is still made with row 2.
    if (!Changes.Contains(dicFocused))
        FPrevFocusingInfo.Assign(FFocusingInfo);
    bool allowed = AForce;
    auto finish = [&] {
        if (FFocusingInfo.RowIndex >= GetRowCount())
            FFocusingInfo.RowIndex = -1;
        if (FPrevFocusingInfo.RowIndex >= GetRowCount())
            FPrevFocusingInfo.RowIndex = -1;
        // The row index alone was changed so far; this reads the record and level that belong to
        // it.
        if (allowed || FPrevFocusingInfo.RowIndex != -1)
            FFocusingInfo.UpdateFromRowIndex();
        if (!FFocusingInfo.IsEqual(FPrevFocusingInfo)) {
            Changes += TvlDataControllerInfoChanges{dicFocused, dicFocusChanged};
            // In single selection the focused row counts as the selected one, so a summary of
            // selected records follows the focus.
            if (!dc->MultiSelect() && dc->Summary()->IsSelectedRecordsOnly())
                Changes.Include(dicSummary);
            if (dc->FNewItemRowFocused) {
                dc->FNewItemRowFocused = false;
                FFocusingInfo.Changed = true;
            }
            dc->AfterFocusedRowChange();
            dc->FFocusedSelected = true;
            // With one selected row, the focused one, moving the focus moves the selection.
            if (!dc->MultiSelect())
                Changes.Include(dicSelection);
        }
        FocusingFlag = false;
    };
    try {
        if (!allowed) {
            const int record = ARowIndex >= 0 ? GetRowInfo(ARowIndex).RecordIndex : -1;
            InCanFocusedRowChanging = true;
            // Resets the flag also when CanFocusRecord throws.
            Finally reset{[this] { InCanFocusedRowChanging = false; }};
            allowed = dc->CanFocusRecord(record);
        }
        if (allowed) {
            dc->BeforeFocusedRowChange(ARowIndex);
            // Clamped again, because BeforeFocusedRowChange may have changed the number of rows.
            FFocusingInfo.RowIndex = std::clamp(ARowIndex, -1, GetRowCount() - 1);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Finds the row that should have the focus, going by the focused record and level and not by the
// old row index. With AKeepCollapsed false, groups are expanded as needed; with true, nothing is
// expanded and a group row stands in for a hidden record. A record not in the list gives -1.
int TvlCustomDataControllerInfo::FindFocusedRow(bool AKeepCollapsed)
{
    const int rec = FFocusingInfo.RecordIndex;
    if (rec < 0)
        return -1;
    const int n = GetRecordListIndex(rec);
    if (n < 0)
        return -1;
    TvlDataGroups* groups = FDataGroups.get();
    const int levels = groups->GetLevelCount();
    if (levels == 0)
        return n;
    const int g = groups->GetDeepestGroupIndex(n);
    if (g < 0)
        return -1;
    const int level = FFocusingInfo.Level;
    auto visibleRowOf = [&](int group, bool expandSelf) {
        if (groups->MakeVisible(group, expandSelf)) {
            Changes.Include(dicExpanding);
            FExpandingFlag = true;
        }
        return groups->GetItem(group)->RowIndex;
    };
    if (!AKeepCollapsed) {
        // The focus was on a group row, which is known by its first record. The search climbs from
        // the deepest group to the focused level and accepts the group only if it still begins
        // with that record.
        if (level >= 0 && level < levels && groups->GetFirstRecordListIndex(g) == n) {
            int a = g;
            while (a >= 0 && groups->GetItem(a)->Level > level)
                a = groups->GetParentIndex(a);
            if (a >= 0 && groups->GetFirstRecordListIndex(a) == n)
                return visibleRowOf(a, false);
        }
        if (level == -1 && groups->GetFirstRecordListIndex(g) == n) {
            int a = g;
            // Without a known level the outermost group that begins with the record is taken, so
            // as few groups as possible are expanded.
            for (int p = groups->GetParentIndex(a); p >= 0 && groups->GetFirstRecordListIndex(p) == n;
                 p = groups->GetParentIndex(p))
                a = p;
            return visibleRowOf(a, false);
        }
        // What is left is a data row, or a group row whose group no longer begins with the record.
        // Its group is expanded, and the record's own row is used.
        const int row = visibleRowOf(g, true);
        return row + 1 + n - groups->GetItem(g)->BeginIndex;
    }
    const TvlDataGroupInfo* info = groups->GetItem(g);
    if (level == levels && groups->IsVisible(g) && info->Expanded)
        return info->RowIndex + 1 + n - info->BeginIndex;
    if (level == -1 && groups->IsVisible(g))
        return info->RowIndex;
    // A data row that cannot be shown falls back to its group on the deepest level.
    const int target = level < 0 || level >= levels ? levels - 1 : level;
    const int a = groups->GetGroupIndexByRecordListIndex(n, target);
    return a >= 0 ? groups->GetItem(a)->RowIndex : -1;
}

// Gives the focus to the first row when no row has it. The move is not forced, so the controller
// can still refuse it.
void TvlCustomDataControllerInfo::CheckFocusedRow()
{
    if (FFocusingInfo.RowIndex == -1 && !FDataController->IsNewItemRowEditing())
        ChangeFocusedRow(0, false);
}

// After collapsing, the focused record may be hidden. The focus then moves to a group row instead
// of opening the group again, and it is forced because the old row is gone.
void TvlCustomDataControllerInfo::collapseCorrectFocus()
{
    const int r = FindFocusedRow(true);
    if (r != FFocusingInfo.RowIndex)
        ChangeFocusedRow(r, true);
}

void TvlCustomDataControllerInfo::ChangeExpanding(int ARowIndex, bool AExpanded, bool ARecursive)
{
    CheckRowIndex(ARowIndex);
    if (FDataGroups->GetLevelCount() == 0 || FDataController->Options().Contains(dcoGroupsAlwaysExpanded))
        return;
    int listIndex = -1;
    const int g = FDataGroups->FindByRowIndex(ARowIndex, listIndex);
    if (g < 0)
        return;  // a data row
    // The lock holds back the update until the focus is corrected. Otherwise checkFocusing would
    // run first and expand the group again to show the focused record.
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    FDataGroups->ChangeExpanding(g, AExpanded, ARecursive);
    Changes.Include(dicExpanding);
    if (!AExpanded)
        collapseCorrectFocus();
}

void TvlCustomDataControllerInfo::FullCollapse()
{
    if (FDataGroups->GetCount() == 0 || FDataController->Options().Contains(dcoGroupsAlwaysExpanded))
        return;
    // Locked for the same reason as in ChangeExpanding: the focus must leave the hidden rows
    // before the update runs.
    BeginUpdate();
    Finally end{[this] { EndUpdate(); }};
    FDataGroups->SetAllExpanded(false);
    Changes.Include(dicExpanding);
    collapseCorrectFocus();
}

void TvlCustomDataControllerInfo::FullExpand()
{
    if (FDataGroups->GetCount() == 0 || FDataController->Options().Contains(dcoGroupsAlwaysExpanded))
        return;
    // No lock is needed here, since expanding hides no row. The focus finds its moved row during
    // the update.
    FDataGroups->SetAllExpanded(true);
    Changes.Include(dicExpanding);
    CheckUpdate();
}

void TvlCustomDataControllerInfo::ChangeRowSelection(int ARowIndex, bool ASelect)
{
    CheckRowIndex(ARowIndex);
    int index = 0;
    // If the row is not selected, index comes back as the place where its entry belongs, and Add
    // below uses it.
    if (FSelection->FindByRowIndex(ARowIndex, index)) {
        if (!ASelect)
            FSelection->Delete(index);
    } else if (ASelect && FDataController->CanSelectRow(ARowIndex)) {
        int listIndex = -1;
        const int g = FDataGroups->GetLevelCount() > 0 ? FDataGroups->FindByRowIndex(ARowIndex, listIndex) : -1;
        // A group is stored with the level -1 and its group index, a record with its own level and
        // record index. The update code tells the two apart by that -1.
        if (g >= 0)
            FSelection->Add(index, ARowIndex, -1, g);
        else {
            const TvlRowInfo info = GetRowInfo(ARowIndex);
            FSelection->Add(index, ARowIndex, info.Level, info.RecordIndex);
        }
    }
    CheckUpdate();
}

// Appends the records of a group and all groups inside it to AList without clearing it, so a
// caller can gather several groups in one list. An index outside the tree adds nothing.
void TvlCustomDataControllerInfo::LoadRecordIndexes(std::vector<int>& AList, int ADataGroupIndex) const
{
    const TvlDataGroups* groups = FDataGroups.get();
    if (ADataGroupIndex < 0 || ADataGroupIndex >= groups->GetCount())
        return;
    const TvlDataGroupInfo* g = groups->GetItem(ADataGroupIndex);
    if (g->Level == groups->GetLevelCount() - 1) {
        // On the deepest level both ends are list positions and EndIndex is included. On higher
        // levels they are group indexes, so the children are walked instead.
        for (int i = g->BeginIndex; i <= g->EndIndex; ++i)
            AList.push_back(FRecordList[size_t(i)]);
        return;
    }
    for (int c = 0, child; (child = groups->GetChildGroupIndex(ADataGroupIndex, c)) >= 0; ++c)
        LoadRecordIndexes(AList, child);
}

// ---- grouping and sorting lists

void TvlCustomDataControllerInfo::ChangeGrouping(TvlCustomDataField* AField, int AGroupIndex)
{
    // Selected groups are tied to the present tree, so the selection goes when the grouping is
    // touched. Ungrouping a field that is not grouped changes nothing and keeps it.
    if (FSelection->GetCount() > 0 && (FGroupingFieldList->Find(AField) >= 0 || AGroupIndex >= 0))
        FSelection->ClearAll();
    FGroupingFieldList->ChangeGrouping(AField, AGroupIndex);
    FGroupingFieldList->UpdateSorting(*FSortingFieldList);
    FExpandingInfo.CheckField(AField);
    Refresh();
}

void TvlCustomDataControllerInfo::ClearGrouping()
{
    if (FGroupingFieldList->GetCount() > 0 && FSelection->GetCount() > 0)
        FSelection->ClearAll();
    FGroupingFieldList->Clear();
    // The grouping list is empty now, so Refresh will not mark the grouping itself; that flag has
    // to come from the callback of the list.
    Refresh();
}

void TvlCustomDataControllerInfo::ChangeSortIndex(TvlCustomDataField* AField, int AIndex)
{
    const int cur = FSortingFieldList->Find(AField);
    if (cur < 0)
        return;
    // An index past either end is moved to the nearest valid place; a field that is not sorted was
    // turned away above.
    FSortingFieldList->Move(cur, std::clamp(AIndex, 0, FSortingFieldList->GetCount() - 1));
    CheckUpdate();
}

void TvlCustomDataControllerInfo::ChangeSorting(TvlCustomDataField* AField, TvlDataSortOrder ASortOrder)
{
    FSortingFieldList->ChangeSorting(AField, ASortOrder);
    // The grouping list keeps sort orders of its own, so it is brought into line with the changed
    // sorting before the update reads both.
    FGroupingFieldList->UpdateSorting(*FSortingFieldList);
    CheckUpdate();
}

// Takes a field out of every list that refers to it: sorting, grouping, saved states, total
// sorting and the group tree. The total list is cleaned here too, since it would otherwise be
// rebuilt only by the next doSort.
void TvlCustomDataControllerInfo::RemoveField(TvlCustomDataField* AField)
{
    FSortingFieldList->Remove(AField);
    if (FGroupingFieldList->Find(AField) >= 0) {
        FSelection->ClearAll();
        FGroupingFieldList->Remove(AField);
    }
    FGroupingFieldList->UpdateSorting(*FSortingFieldList);
    FExpandingInfo.CheckField(AField);
    FTotalSortingFieldList->OnChanged = nullptr;
    FTotalSortingFieldList->Remove(AField);
    // The tree must not keep a field that is going away.
    if (std::find(FDataGroups->FFields.begin(), FDataGroups->FFields.end(), AField) != FDataGroups->FFields.end()) {
        // Done at once and not left to the update, which may be held back by a lock while the
        // field is already gone.
        FDataGroups->Clear();
        Changes += TvlDataControllerInfoChanges{dicRecords, dicGrouping};
    }
    CheckUpdate();
}

void TvlCustomDataControllerInfo::FieldChanged(TvlCustomDataField* AField)
{
    Changes.Include(dicLayout);
    FSortingFieldList->CheckField(AField);
    if (FGroupingFieldList->Find(AField) >= 0) {
        // A grouped field that changes may split the records into other groups, so selected groups
        // lose their meaning.
        FSelection->ClearAll();
        FGroupingFieldList->CheckField(AField);
    }
    FExpandingInfo.CheckField(AField);
    CheckUpdate();
}

void TvlCustomDataControllerInfo::SummaryChanged(bool ARedrawOnly)
{
    const bool sortsGroups = FDataController->Summary()->IsGroupSortedBySummary();
    // A redraw is enough only if no group is sorted by a summary. If one is, the values decide the
    // order of the rows and have to be calculated again.
    Changes.Include(ARedrawOnly && !sortsGroups ? dicLayout : dicSummary);
    if (sortsGroups)
        Changes.Include(dicGrouping);
    CheckUpdate();
}
