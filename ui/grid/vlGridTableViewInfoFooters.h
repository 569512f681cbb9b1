// vlGridTableViewInfoFooters.h - group footers: below the last row of a
// group, a footer narrowed by the group's indent and filled from the
// group's summaries.
#pragma once
#include <memory>
#include <vector>

#include "ui/grid/vlGridTableViewInfo.h"

class TvlGridRowFootersViewInfo;

// A group footer's summary cell under its column.
class TvlGridRowFooterCellViewInfo : public TvlGridFooterCellViewInfo {
public:
    using TvlGridFooterCellViewInfo::TvlGridFooterCellViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridRowFooterCellViewInfo"); }
    void GetViewParams(TvlViewParams& AParams) override;
};

// The footer of one group that ends with a row.
class TvlGridRowFooterViewInfo : public TvlGridFooterViewInfo {
public:
    TvlGridRowFooterViewInfo(TvlGridRowFootersViewInfo* AFooterList, int AFooterLevel);
    ~TvlGridRowFooterViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridRowFooterViewInfo"); }
    TvlGridRowFootersViewInfo* FooterList() const { return FFooterList; }
    // Counted from the innermost group that ends with the row.
    int FooterLevel() const { return FFooterLevel; }
    // The grouping level whose summaries it shows.
    int DataLevel();
    int Indent();
    TvlCustomGridRowViewInfo* Row() const;

    bool IsRegisteredPart() override { return false; }
    bool GetVisible() override { return true; }
    bool HasSeparator() override { return false; }
    // Group footers stack a column's summaries by their own option.
    bool ShowsMultiSummaries() override;
    IvlGridFooterSummarySource* SummarySource() const override;
    TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> CreateItem(int AIndex) override;
    int GetItemWidth(TvlGridColumn* AColumn) override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridHitTestClass CellHitTestClass() override;
    void GetViewParams(TvlViewParams& AParams) override;
    int CalculateHeight() override;
    // Its height, kept once computed: the row counts it before placing it.
    int StoredHeight();

private:
    TvlGridRowFootersViewInfo* FFooterList;  // not owned: its owner
    int FFooterLevel;
    int FHeight = -1;
    std::unique_ptr<IvlGridFooterSummarySource> FSource;
};

// The group footers below one row, innermost group first.
class TvlGridRowFootersViewInfo : public TObject {
public:
    explicit TvlGridRowFootersViewInfo(TvlCustomGridRowViewInfo* ARow);
    ~TvlGridRowFootersViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridRowFootersViewInfo"); }
    TvlCustomGridRowViewInfo* Row() const { return FRow; }
    int FooterCount() const { return int(FFooters.size()); }
    TvlGridRowFooterViewInfo* Footers(int AIndex) const { return FFooters.at(size_t(AIndex)).get(); }

    void BeforeRecalculation();
    void PlaceFooters(int ALeft, int ATop);
    int SumHeights();
    int TotalHeight();
    std::unique_ptr<TvlCustomGridHitTest> HitTestAt(const TPoint& P);
    void Shift(int DX, int DY);
    void PaintFooters(TvlCanvas* ACanvas);
    // The top of the first footer of ALevel or deeper; false when none.
    bool TopOfLevel(int ALevel, int& ATop);

private:
    TvlCustomGridRowViewInfo* FRow;  // not owned: its owner
    std::vector<TvlGridCellViewInfoPtr<TvlGridRowFooterViewInfo>> FFooters;
    int FTotalHeight = -1;
};
