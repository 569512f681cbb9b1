/*
 * Reserves a strip for the master view's horizontal grid line below the detail site's left-hand
 * tabs and paints it. CalculateHeight adds the strip, GetBounds takes it off the inherited
 * rectangle, and the painter fills it last, with HasBottomLine deciding for all of them whether it
 * exists.
 */
#include "ui/grid/vlGridTableViewInfoDetailsTabs.h"

#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewInfo.h"

TvlGridTableViewInfo* TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::MasterViewInfo() const
{
    TvlCustomGridView* view = Site()->Level()->GridView();
    // Null if the level has no view or the view info is of another type, so callers must check.
    return view != nullptr ? dynamic_cast<TvlGridTableViewInfo*>(view->ViewInfo()) : nullptr;
}

bool TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::HasBottomLine() const
{
    TvlGridTableViewInfo* info = MasterViewInfo();
    if (info == nullptr)
        return false;
    const TvlGridLines lines = info->TableView()->OptionsView()->GridLines();
    return lines == glBoth || lines == glHorizontal;
}

int TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::bottomLineHeight() const
{
    // The dereference relies on HasBottomLine being true only when MasterViewInfo is non-null.
    return HasBottomLine() ? MasterViewInfo()->GridLineSize() : 0;
}

int TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::CalculateHeight()
{
    return TvlGridDetailsSiteLeftTabsViewInfo::CalculateHeight() + bottomLineHeight();
}

void TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetBounds(TRect& R) const
{
    TvlGridDetailsSiteLeftTabsViewInfo::GetBounds(R);
    R.Bottom -= bottomLineHeight();
}

void TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetBottomLineBounds(TRect& R) const
{
    R = Bounds();
    // With Bottom at 100 and a line size of 1, the strip spans 99 to 100; without a line, Top
    // equals Bottom.
    R.Top = R.Bottom - bottomLineHeight();
}

TColor TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetBottomLineColor() const
{
    TvlGridTableViewInfo* info = MasterViewInfo();
    return info != nullptr ? info->GridLineColour() : clDefault;
}

TvlCustomGridDetailsSiteTabsViewInfo::TPainterClass TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo::GetPainterClass() const
{
    return &vlGridCreate<TvlGridMasterDataRowDetailsSiteTabsPainter, TvlGridDetailsSiteTabsPainter, TvlCanvas*,
                         TvlCustomGridDetailsSiteTabsViewInfo*>;
}

void TvlGridMasterDataRowDetailsSiteTabsPainter::Paint()
{
    // Inherited painting goes first so that it cannot cover the line.
    TvlGridDetailsSiteTabsPainter::Paint();
    DrawBottomLine();
}

void TvlGridMasterDataRowDetailsSiteTabsPainter::DrawBottomLine()
{
    auto* tabs = dynamic_cast<TvlGridMasterDataRowDetailsSiteLeftTabsViewInfo*>(ViewInfo());
    if (tabs == nullptr || !tabs->HasBottomLine())
        return;
    TRect line;
    tabs->GetBottomLineBounds(line);
    Canvas()->FillRectByColor(line, tabs->GetBottomLineColor());
}
