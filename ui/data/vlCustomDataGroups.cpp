// Grouping and sorting: the sorting and grouping field lists, the tree of
// data groups, and the controller's access to its groups.
#include <algorithm>
#include <unordered_map>

#include "ui/data/vlCustomData.h"

// ============================================================ sort lists

void TvlSortingFieldList::Add(TvlCustomDataField* AField, TvlDataSortOrder AOrder)
{
    FItems.push_back({AField, AOrder});
    changed();
}

void TvlSortingFieldList::Insert(int AIndex, TvlCustomDataField* AField, TvlDataSortOrder AOrder)
{
    // Out-of-range positions are pulled to the nearest end: -1 inserts at the front, 9 in a list
    // of three appends.
    AIndex = std::clamp(AIndex, 0, GetCount());
    FItems.insert(FItems.begin() + AIndex, TvlDataSortInfo{AField, AOrder});
    changed();
}

void TvlSortingFieldList::Delete(int AIndex)
{
    FItems.erase(FItems.begin() + AIndex);
    changed();
}

void TvlSortingFieldList::Remove(TvlCustomDataField* AField)
{
    const int i = Find(AField);
    if (i >= 0)
        Delete(i);
}

void TvlSortingFieldList::Move(int ACurIndex, int ANewIndex)
{
    if (ACurIndex == ANewIndex)
        return;
    // ANewIndex counts after the removal: moving index 0 to 2 in A, B, C gives B, C, A. It must
    // therefore be below the item count.
    const TvlDataSortInfo info = FItems[size_t(ACurIndex)];
    FItems.erase(FItems.begin() + ACurIndex);
    FItems.insert(FItems.begin() + ANewIndex, info);
    changed();
}

void TvlSortingFieldList::SetSortOrder(int AIndex, TvlDataSortOrder AOrder)
{
    if (FItems[size_t(AIndex)].SortOrder == AOrder)
        return;
    FItems[size_t(AIndex)].SortOrder = AOrder;
    changed();
}

void TvlSortingFieldList::Clear()
{
    // Goes through Delete(), so changed() runs for each removed item and not at all for an empty
    // list.
    while (!FItems.empty())
        Delete(0);
}

int TvlSortingFieldList::Find(const TvlCustomDataField* AField) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Field == AField)
            return int(i);
    return -1;
}

TvlDataSortOrder TvlSortingFieldList::SortOrderByField(const TvlCustomDataField* AField) const
{
    const int i = Find(AField);
    return i >= 0 ? FItems[size_t(i)].SortOrder : soNone;
}

void TvlSortingFieldList::AppendFrom(const TvlSortingFieldList& AList)
{
    // Fields already listed keep their position and order; the others are added behind them in the
    // order of AList.
    for (const TvlDataSortInfo& info : AList.FItems)
        if (Find(info.Field) < 0)
            Add(info.Field, info.SortOrder);
}

void TvlSortingFieldList::CheckField(TvlCustomDataField* AField)
{
    if (Find(AField) >= 0)
        changed();
}

// Maps an order to the matching list operation: soNone removes a listed field and does nothing for
// an unlisted one, any other order updates the field or adds it at the end.
void TvlSortingFieldList::ChangeSorting(TvlCustomDataField* AField, TvlDataSortOrder AOrder)
{
    const int i = Find(AField);
    if (i >= 0) {
        if (AOrder == soNone)
            Delete(i);
        else
            SetSortOrder(i, AOrder);
    } else if (AOrder != soNone) {
        Add(AField, AOrder);
    }
}

void TvlGroupingFieldList::ChangeSorting(TvlCustomDataField* AField, TvlDataSortOrder AOrder)
{
    // A grouped field always has an order.
    TvlSortingFieldList::ChangeSorting(AField, AOrder == soNone ? soAscending : AOrder);
}

// A negative group index ungroups the field; otherwise it is inserted or moved. The upper limits
// differ because a moved field already counts: with three fields a new one may go to 3, a listed
// one to 2 at most.
void TvlGroupingFieldList::ChangeGrouping(TvlCustomDataField* AField, int AGroupIndex)
{
    const int i = Find(AField);
    if (AGroupIndex < 0) {
        if (i >= 0)
            Delete(i);
    } else if (i < 0) {
        Insert(std::min(AGroupIndex, GetCount()), AField, soAscending);
    } else {
        Move(i, std::min(AGroupIndex, GetCount() - 1));
    }
}

void TvlGroupingFieldList::UpdateSorting(const TvlSortingFieldList& ASortingList)
{
    // Fields missing from the sorting list fall back to ascending, as SortOrderByField() gives
    // soNone for them.
    for (int i = 0; i < GetCount(); ++i) {
        const TvlDataSortOrder order = ASortingList.SortOrderByField(FItems[size_t(i)].Field);
        SetSortOrder(i, order == soNone ? soAscending : order);
    }
}

// ============================================================ group tree

void TvlDataGroups::Clear()
{
    FFields.clear();
    FItems.clear();
    FDeepest.clear();
    FRowCount = 0;
}

int TvlDataGroups::GetLevel(int AIndex) const
{
    return AIndex >= 0 && AIndex < GetCount() ? FItems[size_t(AIndex)]->Level : -1;
}

// BeginIndex and EndIndex have two meanings: at the deepest level they bound positions in the
// record list, at the levels above they bound indexes into FItems. So records are counted by
// subtraction, child groups by walking the range. AIndex -1 stands for the root.
int TvlDataGroups::GetChildCount(int AIndex) const
{
    if (AIndex == -1) {
        int n = 0;
        for (const auto& g : FItems)
            n += g->Level == 0 ? 1 : 0;
        return n;
    }
    if (AIndex < 0 || AIndex >= GetCount())
        return 0;
    const TvlDataGroupInfo* g = FItems[size_t(AIndex)].get();
    if (g->Level == GetLevelCount() - 1)
        return g->EndIndex - g->BeginIndex + 1;
    int n = 0;
    // The range holds the whole subtree, so groups below the direct children have to be skipped by
    // level.
    for (int i = g->BeginIndex; i <= g->EndIndex; ++i)
        n += FItems[size_t(i)]->Level == g->Level + 1 ? 1 : 0;
    return n;
}

int TvlDataGroups::GetChildGroupIndex(int AIndex, int AChild) const
{
    if (AChild < 0)
        return -1;
    int first = 0, last = GetCount() - 1, level = 0;
    if (AIndex != -1) {
        if (AIndex < 0 || AIndex >= GetCount())
            return -1;
        const TvlDataGroupInfo* g = FItems[size_t(AIndex)].get();
        if (g->Level == GetLevelCount() - 1)
            return -1;
        first = g->BeginIndex;
        last = g->EndIndex;
        level = g->Level + 1;
    }
    // AChild is counted down on groups of the wanted level alone, as the && skips the decrement
    // for the rest; the group met when it has reached 0 is the result.
    for (int i = first; i <= last; ++i)
        if (FItems[size_t(i)]->Level == level && AChild-- == 0)
            return i;
    return -1;
}

int TvlDataGroups::GetChildRecordListIndex(int AIndex, int AChild) const
{
    if (AIndex < 0 || AIndex >= GetCount())
        return -1;
    const TvlDataGroupInfo* g = FItems[size_t(AIndex)].get();
    // Only deepest groups have records as direct children, and both ends of the range belong to
    // the group.
    if (g->Level != GetLevelCount() - 1 || AChild < 0 || AChild > g->EndIndex - g->BeginIndex)
        return -1;
    return g->BeginIndex + AChild;
}

int TvlDataGroups::GetFirstRecordListIndex(int AIndex) const
{
    // Follows BeginIndex from first child to first child until it reaches a deepest group, whose
    // BeginIndex is a record list position. AIndex must be a valid group.
    int i = AIndex;
    while (FItems[size_t(i)]->Level < GetLevelCount() - 1)
        i = FItems[size_t(i)]->BeginIndex;
    return FItems[size_t(i)]->BeginIndex;
}

// Groups are stored in pre-order, parents before their children, so the nearest earlier group of a
// lower level is the parent. Top groups give -1.
int TvlDataGroups::GetParentIndex(int AIndex) const
{
    const int level = FItems[size_t(AIndex)]->Level;
    for (int i = AIndex - 1; i >= 0; --i)
        if (FItems[size_t(i)]->Level < level)
            return i;
    return -1;
}

// Looks at the ancestors alone; a collapsed group is itself visible if they are all expanded.
bool TvlDataGroups::IsVisible(int AIndex) const
{
    for (int p = GetParentIndex(AIndex); p >= 0; p = GetParentIndex(p))
        if (!FItems[size_t(p)]->Expanded)
            return false;
    return true;
}

bool TvlDataGroups::MakeVisible(int AIndex, bool AExpandSelf)
{
    bool changed = false;
    if (AExpandSelf && !FItems[size_t(AIndex)]->Expanded) {
        FItems[size_t(AIndex)]->Expanded = true;
        changed = true;
    }
    for (int p = GetParentIndex(AIndex); p >= 0; p = GetParentIndex(p))
        if (!FItems[size_t(p)]->Expanded) {
            FItems[size_t(p)]->Expanded = true;
            changed = true;
        }
    if (changed)
        UpdateRowIndexes();
    return changed;
}

void TvlDataGroups::ChangeExpanding(int AGroupIndex, bool AExpanded, bool ARecursive)
{
    TvlDataGroupInfo* g = FItems[size_t(AGroupIndex)].get();
    g->Expanded = AExpanded;
    // Descendants follow their group directly, so the loop ends at the first group of the same or
    // a higher rank.
    if (ARecursive)
        for (int i = AGroupIndex + 1; i < GetCount() && FItems[size_t(i)]->Level > g->Level; ++i)
            FItems[size_t(i)]->Expanded = AExpanded;
    UpdateRowIndexes();
}

void TvlDataGroups::SetAllExpanded(bool AExpanded)
{
    for (auto& g : FItems)
        g->Expanded = AExpanded;
    UpdateRowIndexes();
}

// Takes effect completely or not at all: a wrong size, an unknown group or a repeated one returns
// before anything has been moved. Only the positions in FItems change; the BeginIndex, EndIndex
// and RowIndex stored in the groups and the FDeepest list are left as they were.
void TvlDataGroups::Reorder(const std::vector<TvlDataGroupInfo*>& AOrder)
{
    if (AOrder.size() != FItems.size())
        return;
    std::unordered_map<TvlDataGroupInfo*, size_t> at;
    for (size_t i = 0; i < FItems.size(); ++i)
        at.emplace(FItems[i].get(), i);
    std::vector<size_t> from;
    from.reserve(AOrder.size());
    for (TvlDataGroupInfo* group : AOrder) {
        const auto found = at.find(group);
        if (found == at.end())
            return;
        from.push_back(found->second);
        at.erase(found);  // a group named twice is refused
    }
    std::vector<std::unique_ptr<TvlDataGroupInfo>> items(FItems.size());
    for (size_t i = 0; i < from.size(); ++i)
        items[i] = std::move(FItems[from[i]]);
    FItems = std::move(items);
}

void TvlDataGroups::UpdateDeepest()
{
    FDeepest.clear();
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[size_t(i)]->Level == GetLevelCount() - 1)
            FDeepest.push_back(i);
    // GetDeepestGroupIndex() searches this list by record position, so it is ordered by BeginIndex
    // and not by place in the tree.
    std::sort(FDeepest.begin(), FDeepest.end(),
              [this](int a, int b) { return FItems[size_t(a)]->BeginIndex < FItems[size_t(b)]->BeginIndex; });
}

// Numbers the visible rows in pre-order and has to run again after Expanded changes. Take expanded
// A with expanded A1 (records 0 to 2) and collapsed A2 (records 3 and 4), then collapsed B with
// B1. A gets row 0, A1 row 1, its records rows 2 to 4, A2 row 5, B row 6, and FRowCount is 7. B1
// is hidden and shares row 6.
void TvlDataGroups::UpdateRowIndexes()
{
    const int levels = GetLevelCount();
    std::vector<int> chain(size_t(std::max(levels, 1)), -1);  // open ancestor per level
    int r = 0;
    for (int i = 0; i < GetCount(); ++i) {
        TvlDataGroupInfo* g = FItems[size_t(i)].get();
        chain[size_t(g->Level)] = i;
        int hidden = -1;  // outermost collapsed ancestor
        for (int l = 0; l < g->Level; ++l)
            if (!FItems[size_t(chain[size_t(l)])]->Expanded) {
                hidden = chain[size_t(l)];
                break;
            }
        if (hidden >= 0) {
            g->RowIndex = FItems[size_t(hidden)]->RowIndex;
            continue;
        }
        g->RowIndex = r++;
        if (g->Expanded && g->Level == levels - 1)
            r += g->EndIndex - g->BeginIndex + 1;
    }
    FRowCount = r;
}

int TvlDataGroups::FindByRowIndex(int ARowIndex, int& ARecordListIndex) const
{
    // Row indexes never fall in pre-order; the first group of a row index is
    // the visible one, the others are hidden inside it.
    int lo = 0, hi = GetCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (FItems[size_t(mid)]->RowIndex < ARowIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < GetCount() && FItems[size_t(lo)]->RowIndex == ARowIndex)
        return lo;
    // The row is a record of the group just before. If that group is on row 1 and begins at record
    // position 0, row 3 gives 3 - 1 - 1 + 0 = 1. Callers must pass an existing row, or lo - 1 may
    // leave the list.
    const TvlDataGroupInfo* g = FItems[size_t(lo - 1)].get();
    ARecordListIndex = ARowIndex - g->RowIndex - 1 + g->BeginIndex;
    return -1;
}

TvlRowInfo TvlDataGroups::GetRowInfo(int ARowIndex) const
{
    int listIndex = -1;
    const int g = FindByRowIndex(ARowIndex, listIndex);
    if (g >= 0)
        return {FItems[size_t(g)]->Expanded, FItems[size_t(g)]->Level,
                FOwner->GetRecordListItem(GetFirstRecordListIndex(g))};
    // A record row reports a level one deeper than the deepest group: with two grouping levels it
    // is 2.
    return {false, GetLevelCount(), FOwner->GetRecordListItem(listIndex)};
}

int TvlDataGroups::GetDeepestGroupIndex(int ARecordListIndex) const
{
    // Finds the first deepest group that ends at or after the position, then checks that it also
    // begins by then; a position outside all groups gives -1.
    int lo = 0, hi = int(FDeepest.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (FItems[size_t(FDeepest[size_t(mid)])]->EndIndex < ARecordListIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < int(FDeepest.size()) && FItems[size_t(FDeepest[size_t(lo)])]->BeginIndex <= ARecordListIndex)
        return FDeepest[size_t(lo)];
    return -1;
}

int TvlDataGroups::GetGroupIndexByRowIndex(int ARowIndex, int ALevel) const
{
    if (ARowIndex < 0 || ARowIndex >= FRowCount)
        return -1;
    int listIndex = -1;
    int g = FindByRowIndex(ARowIndex, listIndex);
    if (g < 0)
        g = GetDeepestGroupIndex(listIndex);
    if (g < 0)
        return -1;
    // Deeper groups climb through their parents until the level fits. Shallower ones step forward
    // instead, since in pre-order the next group is the first child; running off the end gives -1.
    while (g >= 0 && FItems[size_t(g)]->Level > ALevel)
        g = GetParentIndex(g);
    while (g >= 0 && g < GetCount() && FItems[size_t(g)]->Level < ALevel)
        ++g;
    return g < GetCount() ? g : -1;
}

int TvlDataGroups::GetGroupIndexByRecordListIndex(int AIndex, int ALevel) const
{
    int g = GetDeepestGroupIndex(AIndex);
    // Climbs only, so a level deeper than the grouping yields the deepest group instead of -1,
    // unlike GetGroupIndexByRowIndex().
    while (g >= 0 && FItems[size_t(g)]->Level > ALevel)
        g = GetParentIndex(g);
    return g;
}

// ============================================================ group access

TvlCustomDataControllerInfo* TvlDataControllerGroups::DataControllerInfo() const
{
    return FDataController->DataControllerInfo();
}

TvlDataGroups* TvlDataControllerGroups::DataGroups() const { return DataControllerInfo()->DataGroups(); }

int TvlDataControllerGroups::GetGroupingItemCount() const { return DataControllerInfo()->GroupingFieldList()->GetCount(); }

int TvlDataControllerGroups::GetGroupingItemIndex(int AIndex) const
{
    TvlGroupingFieldList* list = DataControllerInfo()->GroupingFieldList();
    if (AIndex < 0 || AIndex >= list->GetCount())
        throw EListError(LoadResStringFmt(RtlConsts::SListIndexError, {AIndex}));
    return list->GetItem(AIndex).Field->Index();
}

int TvlDataControllerGroups::GetItemGroupIndex(int AItemIndex) const
{
    FDataController->CheckItemIndex(AItemIndex);
    return GetFieldGroupIndex(FDataController->GetItemField(AItemIndex));
}

int TvlDataControllerGroups::GetFieldGroupIndex(const TvlCustomDataField* AField) const
{
    return DataControllerInfo()->GroupingFieldList()->Find(AField);
}

void TvlDataControllerGroups::ChangeGroupIndex(int AItemIndex, int AGroupIndex)
{
    FDataController->CheckItemIndex(AItemIndex);
    TvlCustomDataField* field = FDataController->GetItemField(AItemIndex);
    // Setting the present index, or ungrouping a field that is not grouped, ends here, so
    // CheckBrowseMode() and FGroupingChanged come into play for real changes alone.
    if (GetFieldGroupIndex(field) == AGroupIndex || (AGroupIndex < 0 && GetFieldGroupIndex(field) < 0))
        return;
    FDataController->CheckBrowseMode();
    FDataController->FGroupingChanged = true;
    DataControllerInfo()->ChangeGrouping(field, AGroupIndex);
}

void TvlDataControllerGroups::ClearGrouping()
{
    if (GetGroupingItemCount() > 0) {
        FDataController->CheckBrowseMode();
        FDataController->FGroupingChanged = true;
    }
    DataControllerInfo()->ClearGrouping();
}

void TvlDataControllerGroups::ChangeExpanding(int ARowIndex, bool AExpanded, bool ARecursive)
{
    DataControllerInfo()->ChangeExpanding(ARowIndex, AExpanded, ARecursive);
}

void TvlDataControllerGroups::FullExpand() { DataControllerInfo()->FullExpand(); }

void TvlDataControllerGroups::FullCollapse() { DataControllerInfo()->FullCollapse(); }

int TvlDataControllerGroups::GetDataGroupIndexByRowIndex(int ARowIndex) const
{
    TvlDataGroups* groups = DataGroups();
    if (groups->GetLevelCount() == 0 || ARowIndex < 0 || ARowIndex >= groups->GetRowCount())
        return -1;
    int listIndex = -1;
    const int g = groups->FindByRowIndex(ARowIndex, listIndex);
    // A record row belongs to the deepest group that holds its list position.
    return g >= 0 ? g : groups->GetDeepestGroupIndex(listIndex);
}

int TvlDataControllerGroups::GetLevel(int ADataGroupIndex) const { return DataGroups()->GetLevel(ADataGroupIndex); }

int TvlDataControllerGroups::GetChildCount(int ADataGroupIndex) const
{
    return DataGroups()->GetChildCount(ADataGroupIndex);
}

int TvlDataControllerGroups::GetChildDataGroupIndex(int ADataGroupIndex, int AChildIndex) const
{
    return DataGroups()->GetChildGroupIndex(ADataGroupIndex, AChildIndex);
}

int TvlDataControllerGroups::GetChildRecordIndex(int AParentDataGroupIndex, int AChildIndex) const
{
    const int n = DataGroups()->GetChildRecordListIndex(AParentDataGroupIndex, AChildIndex);
    return n >= 0 ? DataControllerInfo()->GetRecordListItem(n) : -1;
}

void TvlDataControllerGroups::LoadRecordIndexes(std::vector<int>& AList, int ADataGroupIndex) const
{
    DataControllerInfo()->LoadRecordIndexes(AList, ADataGroupIndex);
}

void TvlDataControllerGroups::LoadRecordIndexesByRowIndex(std::vector<int>& AList, int ARowIndex) const
{
    LoadRecordIndexes(AList, GetDataGroupIndexByRowIndex(ARowIndex));
}

bool TvlDataControllerGroups::IsRowInGroup(int ARowIndex, int AGroupRowIndex) const
{
    TvlDataGroups* groups = DataGroups();
    if (groups->GetLevelCount() == 0)
        return false;
    // Both rows are resolved to groups first, so a record row counts as its deepest group, and a
    // row lies in its own group. Otherwise the parents of the first group are followed until the
    // second turns up.
    const int a = GetDataGroupIndexByRowIndex(ARowIndex);
    const int b = GetDataGroupIndexByRowIndex(AGroupRowIndex);
    if (a < 0 || b < 0)
        return false;
    if (a == b)
        return true;
    // A group of the same or a deeper level cannot be an ancestor, which spares the climb.
    if (groups->GetLevel(b) >= groups->GetLevel(a))
        return false;
    for (int p = groups->GetParentIndex(a); p >= 0; p = groups->GetParentIndex(p))
        if (p == b)
            return true;
    return false;
}
