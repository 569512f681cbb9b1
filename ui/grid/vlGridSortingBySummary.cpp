// Orders group rows by a group summary: the flat group list becomes a tree,
// each sorted level's children are ordered by their summary value, and the
// tree goes back into the flat list.
#include "ui/grid/vlGridSortingBySummary.h"

#include <numeric>

TvlDataGroupNode::TvlDataGroupNode(TvlDataGroupNode* AParentNode, TvlDataGroupInfo* AGroup)
    : FGroup(AGroup), FParentNode(AParentNode)
{
}

TvlDataGroupNode* TvlDataGroupNode::AddChild(TvlDataGroupInfo* AGroup)
{
    // Each node is held by its own unique_ptr, so the returned pointer stays valid when FChildren
    // grows or is reordered; FFirstRecords relies on that, since it is keyed by node address.
    FChildren.push_back(std::make_unique<TvlDataGroupNode>(this, AGroup));
    return FChildren.back().get();
}

TvlGridSortingBySummaryEngine::TvlGridSortingBySummaryEngine(TvlCustomDataControllerInfo* ADataControllerInfo)
    : TvlSortingBySummaryEngine(ADataControllerInfo), FRoot(std::make_unique<TvlDataGroupNode>(nullptr, nullptr))
{
}

std::unique_ptr<TvlSortingBySummaryEngine> TvlGridSortingBySummaryEngine::Create(
    TvlCustomDataControllerInfo* ADataControllerInfo)
{
    return std::make_unique<TvlGridSortingBySummaryEngine>(ADataControllerInfo);
}

// BuildTree has to run while the flat list is still in its old order, and PrepareInfos has to fill
// FLevelInfos before SortNodes reads it. With no groups the list is left untouched.
void TvlGridSortingBySummaryEngine::Sort()
{
    TvlDataGroups* groups = DataGroups();
    if (groups->GetCount() == 0)
        return;
    int position = 0;
    BuildTree(FRoot.get(), 0, position);
    PrepareInfos();
    SortNodes(FRoot.get(), 0);
    WriteBack();
}

// Consumes the flat list in preorder through the shared APosition and returns at the first group
// of another level. Levels 0, 1, 1, 0 give two nodes under ANode, the first with two children: the
// inner call stops at position 3, where the outer loop goes on.
void TvlGridSortingBySummaryEngine::BuildTree(TvlDataGroupNode* ANode, int ALevel, int& APosition)
{
    TvlDataGroups* groups = DataGroups();
    while (APosition < groups->GetCount() && groups->GetItem(APosition)->Level == ALevel) {
        TvlDataGroupNode* child = ANode->AddChild(groups->GetItem(APosition));
        // Taken now because the lookup goes by flat position, which WriteBack changes;
        // CompareNodes uses the record to break ties.
        FFirstRecords[child] = DataControllerInfo()->GetRecordListItem(groups->GetFirstRecordListIndex(APosition));
        ++APosition;
        if (ALevel < groups->GetLevelCount() - 1)
            BuildTree(child, ALevel + 1, APosition);
    }
}

void TvlGridSortingBySummaryEngine::PrepareInfos()
{
    FLevelInfos.clear();
    TvlCustomDataController* dc = GetDataController();
    TvlGroupingFieldList* grouping = DataControllerInfo()->GroupingFieldList();
    for (int level = 0; level < grouping->GetCount(); ++level) {
        TvlSortingBySummaryInfo info;
        TvlDataGroupSummaryItems* items = dc->Summary()->GetGroupSummaryItems(level);
        // A level without a sorted summary item keeps the info's defaults, and SortNodes leaves
        // its order alone when SummaryIndex is -1.
        if (TvlDataSummaryItem* sorted = items != nullptr ? items->GetSortedSummaryItem() : nullptr) {
            info.SummaryIndex = sorted->Index();
            info.SortOrder = grouping->GetItem(level).SortOrder;
        }
        FLevelInfos.push_back(info);
    }
}

void TvlGridSortingBySummaryEngine::SortNodes(TvlDataGroupNode* ANode, int ALevel)
{
    if (ALevel >= int(FLevelInfos.size()))
        return;
    if (FLevelInfos[size_t(ALevel)].SummaryIndex != -1) {
        auto& children = ANode->Children();
        // Sorts indexes instead of the owning pointers, then moves the nodes once. Ascending
        // summaries 30, 10, 20 give the order 1, 2, 0.
        std::vector<int> order(children.size());
        std::iota(order.begin(), order.end(), 0);
        QuickSortList(order, 0, int(order.size()) - 1, [&](int a, int b) {
            return CompareNodes(children[size_t(a)].get(), children[size_t(b)].get(), ALevel);
        });
        std::vector<std::unique_ptr<TvlDataGroupNode>> sorted;
        sorted.reserve(children.size());
        for (const int i : order)
            sorted.push_back(std::move(children[size_t(i)]));
        children = std::move(sorted);
    }
    // Deeper levels are visited even if this one was not sorted, as each level has its own summary
    // setting.
    if (ALevel + 1 < int(FLevelInfos.size()))
        for (int i = 0; i < ANode->Count(); ++i)
            SortNodes(ANode->Items(i), ALevel + 1);
}

namespace {

Variant summaryValueAt(const Variant& AValues, int AIndex)
{
    // A group with no summary array, or one too short for the index, compares as Null.
    if (!VarIsArray(AValues) || AIndex > VarArrayHighBound(AValues))
        return Null();
    return VarArrayGet(AValues, AIndex);
}

}  // namespace

int TvlGridSortingBySummaryEngine::CompareNodes(const TvlDataGroupNode* A, const TvlDataGroupNode* B, int ALevel)
{
    const TvlSortingBySummaryInfo& info = FLevelInfos[size_t(ALevel)];
    const int result =
        VarCompare(summaryValueAt(A->Group()->SummaryValues, info.SummaryIndex),
                   summaryValueAt(B->Group()->SummaryValues, info.SummaryIndex));
    // Only a summary difference is reversed for descending order; ties go on to the field
    // comparison below.
    if (result != 0)
        return info.SortOrder == soDescending ? -result : result;
    // Equal summaries keep the order of their group values.
    return DataControllerInfo()->CompareRecordsByField(FFirstRecords.at(A), FFirstRecords.at(B), ALevel);
}

void TvlGridSortingBySummaryEngine::WriteBack()
{
    TvlDataGroups* groups = DataGroups();
    FNewOrder.clear();
    int position = 0;
    for (int i = 0; i < FRoot->Count(); ++i)
        PlaceNode(FRoot->Items(i), position);
    groups->Reorder(FNewOrder);
    groups->UpdateRowIndexes();
}

// Emits the group before its children, so a parent's range covers all its descendants. A group
// placed at 0 with two leaf children gets BeginIndex 1 and EndIndex 2. Groups of the deepest level
// keep their BeginIndex and EndIndex.
void TvlGridSortingBySummaryEngine::PlaceNode(TvlDataGroupNode* ANode, int& APosition)
{
    TvlDataGroups* groups = DataGroups();
    TvlDataGroupInfo* group = ANode->Group();
    FNewOrder.push_back(group);
    ++APosition;
    if (group->Level < groups->GetLevelCount() - 1) {
        group->BeginIndex = APosition;
        for (int i = 0; i < ANode->Count(); ++i)
            PlaceNode(ANode->Items(i), APosition);
        group->EndIndex = APosition - 1;
    }
}
