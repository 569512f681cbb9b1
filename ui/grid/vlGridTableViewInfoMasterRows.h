// vlGridTableViewInfoMasterRows.h - the layout of a master row: the expand
// button column beside the data and the details, and the details site that
// shows the active detail view of the row's record.
#pragma once
#include <memory>

#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridTableViewInfo.h"

class TvlGridMasterDataRow;
class TvlGridMasterDataRowViewInfo;

// A master row's cache entry: besides the row height, the saved state of
// its details site and the details' measured sizes, which survive the
// re-creation of the row's layout (every calculation and every scroll).
class TvlGridMasterTableViewInfoCacheItem : public TvlGridTableViewInfoCacheItem {
public:
    using TvlGridTableViewInfoCacheItem::TvlGridTableViewInfoCacheItem;
    String ClassName() const override { return String::fromLatin1("TvlGridMasterTableViewInfoCacheItem"); }
    // Keeping the master keeps the details' sizes too.
    void UnassignValues(bool AKeepMaster) override;

    bool IsDetailsSiteCachedInfoAssigned() const { return FDetailsSiteCachedInfo != nullptr; }
    std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo>& DetailsSiteCachedInfo() { return FDetailsSiteCachedInfo; }

    bool IsDetailsSiteFullyVisibleAssigned = false;
    bool DetailsSiteFullyVisible = false;
    bool IsDetailsSiteHeightAssigned = false;
    int DetailsSiteHeight = 0;
    bool IsDetailsSiteNormalHeightAssigned = false;
    int DetailsSiteNormalHeight = 0;
    bool IsDetailsSiteWidthAssigned = false;
    int DetailsSiteWidth = 0;

private:
    std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo> FDetailsSiteCachedInfo;
    // Set while the values are being forgotten: the detail's cache reports
    // back up to this entry.
    bool FClearingValues = false;
};

// The area below a master row's data cells where its details show.
class TvlGridDetailsSiteViewInfo : public TvlCustomGridDetailsSiteViewInfo {
public:
    explicit TvlGridDetailsSiteViewInfo(TvlGridMasterDataRowViewInfo* AMasterRowViewInfo);
    // Saves the site's state into the row's cache entry, replacing one that
    // is still there, unless the entries were made anew since the site was
    // made (the row's index may then name another record): a destructor
    // must not fail.
    ~TvlGridDetailsSiteViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridDetailsSiteViewInfo"); }
    TvlGridMasterDataRowViewInfo* MasterRowViewInfo() const { return FMasterRowViewInfo; }

    bool GetFullyVisible() override;
    int GetHeight() override;
    int GetNormalHeight() override;
    int GetWidth() override;
    int GetMaxHeight() const override;
    int GetMaxNormalHeight() const override;
    int GetMaxWidth() const override;
    TvlCustomGridView* GetActiveGridViewValue() const override;
    bool HasActiveGridView() const override;
    TvlGridLevel* GetActiveLevel() const override;
    TvlLookAndFeelPainterClass GetLookAndFeelPainter() const override;
    bool GetVisible() const override;
    // Makes the tab strip, then takes back the state the row's cache entry
    // holds for it.
    void AfterConstruction() override;
    void ActivateLevel(TvlGridLevel* ALevel, bool AFocusView) override;
    bool HasData(TvlGridLevel* ALevel) const override;
    TvlCanvas* GetCanvas() const override;
    TWinControl* GetContainer() const override;
    TTabsViewInfoClass GetTabsViewInfoClass() const override;
    void InitTabHitTest(TvlGridDetailsSiteTabHitTest* AHitTest) override;
    bool SupportsTabAccelerators() const override;
    TvlCustomGridRecord* GetMasterRecord() const override;
    // The active view hears that its place came or went.
    virtual void VisibilityChanged();

    // The level's maximal detail height holds the site.
    bool IsMaxHeightReached();

private:
    TvlGridMasterTableViewInfoCacheItem* cacheItem() const;
    TvlGridMasterDataRow* masterRow() const;
    TvlGridMasterDataRowViewInfo* FMasterRowViewInfo;  // not owned: it owns the site
    bool FDestroying = false;
    unsigned FCacheGeneration = 0;  // the cache's when the site was made
};

// The expand button's column: one indent wide, beside the data and down
// beside the details.
class TvlGridExpandButtonCellViewInfo : public TvlGridCellViewInfo {
public:
    explicit TvlGridExpandButtonCellViewInfo(TvlGridMasterDataRowViewInfo* ARow);
    String ClassName() const override { return String::fromLatin1("TvlGridExpandButtonCellViewInfo"); }
    TvlGridMasterDataRowViewInfo* Row() const;
    int CalculateHeight() override;
    int CalculateWidth() override;
    const TBitmap* GetBackgroundBitmap() override;
    TvlBorders GetBorders() override;
    void GetBorderBounds(TvlBorder ASide, TRect& R) override;
    TvlGridCellPainterClass GetPainterClass() override;
    virtual int GetIndentWidth();
    // The right border beside the data area, which the painter fills.
    void GetRightBorderDataPartBounds(TRect& R);
};

// The whole width open to details below the data, however wide the site.
class TvlGridDetailsAreaViewInfo : public TvlGridCellViewInfo {
public:
    explicit TvlGridDetailsAreaViewInfo(TvlGridMasterDataRowViewInfo* ARow);
    String ClassName() const override { return String::fromLatin1("TvlGridDetailsAreaViewInfo"); }
    TvlGridMasterDataRowViewInfo* Row() const;
    int CalculateHeight() override;
    int CalculateWidth() override;
    TvlBorders GetBorders() override;
};

class TvlGridMasterDataRowViewInfo : public TvlGridDataRowViewInfo {
public:
    // The height of a row that never shows whole.
    static constexpr int NeverFullyShownHeight = 0x3FFFFFFF;

    TvlGridMasterDataRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord);
    ~TvlGridMasterDataRowViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridMasterDataRowViewInfo"); }
    TvlGridDetailsAreaViewInfo* DetailsAreaCell() const { return FDetailsAreaCell.get(); }
    TvlGridDetailsSiteViewInfo* DetailsSite() const { return FDetailsSite.get(); }
    TvlGridExpandButtonCellViewInfo* ExpandButtonCell() const { return FExpandButtonCell.get(); }
    int DetailsRestHeight = 0;

    int CalculateHeight() override;
    void PlaceExpandButton(TRect& R) override;
    void VisibilityChanged(bool AVisible) override;
    void GetExpandButtonAreaBounds(TRect& R) override;
    int DataAreaHeight() override;
    int BandLeftBound() override;
    int BandWidth() override;
    int FullHeight() override;
    bool ShowsFullHeight() override;
    void DetailsNotification(int AParam) override;
    void BeforeRecalculation() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    bool ShowsDetailView(TvlCustomGridView* AView) override;
    // The details' level tabs answer to their accelerators.
    bool ProcessDialogChar(QChar AKey) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual int CalculateRestHeight(int ADataHeight);
    virtual bool ShowsDetails() { return IsExpanded(); }
    virtual bool SupportsTabAccelerators();
    TvlGridMasterTableViewInfoCacheItem* MasterCacheItem();
    TvlGridMasterDataRow* MasterRecord() const;

private:
    bool detailsNeedCalculating();
    TvlGridCellViewInfoPtr<TvlGridDetailsAreaViewInfo> FDetailsAreaCell;
    std::unique_ptr<TvlGridDetailsSiteViewInfo> FDetailsSite;
    TvlGridCellViewInfoPtr<TvlGridExpandButtonCellViewInfo> FExpandButtonCell;
};

// Draws the data row, then the expand button column and the details site;
// the detail view draws itself in its own site.
class TvlGridMasterDataRowPainter : public TvlGridDataRowPainter {
public:
    using TvlGridDataRowPainter::TvlGridDataRowPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridMasterDataRowPainter"); }
    TvlGridMasterDataRowViewInfo* ViewInfo() const;
    void Paint() override;
};

// The expand column's background and grid lines.
class TvlGridExpandButtonCellPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridExpandButtonCellPainter"); }
    // The right border runs only beside the details; beside the data area
    // the strip takes the cell's background.
    void DrawBorder(TvlBorder ASide) override;
};
