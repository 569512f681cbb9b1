// vlGridSortingBySummary.h - orders the group rows of a grouped view by a
// group summary value (the groups of customers by their order totals, say)
// instead of by the group value, level by level.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/data/vlCustomData.h"

// One group in the tree the flat group list is rebuilt into.
class TvlDataGroupNode : public TObject {
public:
    TvlDataGroupNode(TvlDataGroupNode* AParentNode, TvlDataGroupInfo* AGroup);
    String ClassName() const override { return String::fromLatin1("TvlDataGroupNode"); }
    int Count() const { return int(FChildren.size()); }
    TvlDataGroupNode* Items(int AIndex) const { return FChildren.at(size_t(AIndex)).get(); }
    TvlDataGroupNode* AddChild(TvlDataGroupInfo* AGroup);
    // Null for the root.
    TvlDataGroupInfo* Group() const { return FGroup; }
    TvlDataGroupNode* ParentNode() const { return FParentNode; }
    std::vector<std::unique_ptr<TvlDataGroupNode>>& Children() { return FChildren; }

private:
    std::vector<std::unique_ptr<TvlDataGroupNode>> FChildren;
    TvlDataGroupInfo* FGroup;         // not owned
    TvlDataGroupNode* FParentNode;    // not owned
};

// How one grouping level is ordered: by the summary at SummaryIndex of the
// level's group summary items, or as it is (-1).
struct TvlSortingBySummaryInfo {
    TvlDataSortOrder SortOrder = soAscending;
    int SummaryIndex = -1;
};

class TvlGridSortingBySummaryEngine : public TvlSortingBySummaryEngine {
public:
    explicit TvlGridSortingBySummaryEngine(TvlCustomDataControllerInfo* ADataControllerInfo);
    String ClassName() const override { return String::fromLatin1("TvlGridSortingBySummaryEngine"); }
    void Sort() override;

    static std::unique_ptr<TvlSortingBySummaryEngine> Create(TvlCustomDataControllerInfo* ADataControllerInfo);

protected:
    void BuildTree(TvlDataGroupNode* ANode, int ALevel, int& APosition);
    void PrepareInfos();
    void SortNodes(TvlDataGroupNode* ANode, int ALevel);
    int CompareNodes(const TvlDataGroupNode* A, const TvlDataGroupNode* B, int ALevel);
    void WriteBack();
    void PlaceNode(TvlDataGroupNode* ANode, int& APosition);
    TvlDataGroups* DataGroups() const { return DataControllerInfo()->DataGroups(); }

private:
    std::vector<TvlSortingBySummaryInfo> FLevelInfos;
    std::unique_ptr<TvlDataGroupNode> FRoot;
    // The first record of each node's group, taken while the flat list
    // still holds the groups where they were built.
    std::unordered_map<const TvlDataGroupNode*, int> FFirstRecords;
    // The groups in their new order, filled by PlaceNode.
    std::vector<TvlDataGroupInfo*> FNewOrder;
};
