// vlGridTableViewInfoDetailsTabs.h - the level tabs of an expanded master
// row: left tabs that close with the row's grid line at their bottom.
#pragma once
#include "ui/grid/vlGridLevelTabs.h"

class TvlGridTableViewInfo;

class TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo : public TvlGridDetailsSiteLeftTabsViewInfo {
public:
    using TvlGridDetailsSiteLeftTabsViewInfo::TvlGridDetailsSiteLeftTabsViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo"); }
    int CalculateHeight() override;
    void GetBounds(TRect& R) const override;
    TPainterClass GetPainterClass() const override;
    // The master's grid lines draw a bottom border.
    bool HasBottomLine() const;
    void GetBottomLineBounds(TRect& R) const;
    TColor GetBottomLineColor() const;

protected:
    // The layout of the master view, whose grid lines the tabs follow.
    virtual TvlGridTableViewInfo* MasterViewInfo() const;

private:
    int bottomLineHeight() const;
};

class TvlGridMasterDataRowDetailsSiteTabsPainter : public TvlGridDetailsSiteTabsPainter {
public:
    using TvlGridDetailsSiteTabsPainter::TvlGridDetailsSiteTabsPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridMasterDataRowDetailsSiteTabsPainter"); }
    void Paint() override;

protected:
    virtual void DrawBottomLine();
};
