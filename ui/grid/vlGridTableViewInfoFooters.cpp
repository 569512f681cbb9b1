// The footer's summaries from the data controller, and the group footers
// below the last row of a group.
#include "ui/grid/vlGridTableViewInfoFooters.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "ui/grid/vlGridTableViewHitTests.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

// The data controller's footer summary items, bound to their columns.
class TvlGridDataFooterSummarySource : public IvlGridFooterSummarySource {
public:
    explicit TvlGridDataFooterSummarySource(TvlGridTableView* AView) : FView(AView) {}
    // Nothing is cached: each call goes from the view to the data controller's summary as it is
    // now, so a changed item list needs no new source.
    int Count() const override { return summary()->FooterSummaryItems()->Count(); }
    TvlDataSummaryItem* Items(int AIndex) const override { return summary()->FooterSummaryItems()->GetItem(AIndex); }
    TvlGridColumn* ColumnOf(TvlDataSummaryItem* AItem) const override { return vlGridSummaryColumn(AItem); }
    bool IsFooterItem(TvlDataSummaryItem* AItem) const override { return AItem->Position() == spFooter; }
    String FooterText(TvlDataSummaryItem* AItem) const override
    {
        // The text is looked up by the item's own index, not by the position of a cell in the
        // footer, so skipping non-footer items shifts nothing.
        return summary()->GetFooterSummaryDisplayText(AItem->Index());
    }

private:
    TvlDataSummary* summary() const { return FView->DataController()->Summary(); }
    TvlGridTableView* FView;
};

}  // namespace

// Called from text getters, which run again on layout and paint. The item's pointer is kept in the
// view info's list, so a summary that keeps failing is reported once per view info. Group rows
// report through here too and share the same list.
void vlGridReportSummaryError(TvlGridTableViewInfo* AViewInfo, const TvlDataSummaryItem* AItem, const String& AMessage)
{
    std::vector<const TvlDataSummaryItem*>& reported = AViewInfo->ReportedFooterErrors;
    if (std::find(reported.begin(), reported.end(), AItem) != reported.end())
        return;
    reported.push_back(AItem);
    // The queued call runs from the event loop, after the layout or paint that failed has
    // returned, so error handling cannot re-enter it. Only the message is captured, by value: the
    // item and the view info may be gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [AMessage]() {
            if (Application == nullptr)
                return;
            try {
                // HandleException is passed no message, so the text is thrown and caught on the
                // spot to make it the current exception while the handler runs.
                throw Exception(AMessage);
            } catch (...) {
                Application->HandleException(nullptr);
            }
        },
        Qt::QueuedConnection);
}

IvlGridFooterSummarySource* TvlGridTableViewInfo::DataFooterSummarySource()
{
    // Created on first use and kept by the view info; callers get a borrowed pointer and must not
    // delete it.
    if (!FDataFooterSummarySource)
        FDataFooterSummarySource = std::make_unique<TvlGridDataFooterSummarySource>(TableView());
    return FDataFooterSummarySource.get();
}

// ---- group footers ---------------------------------------------------------------------------------

namespace {

// The footer-position summaries of one grouping level, for the group that
// ends with a row.
class TvlGridGroupFooterSummarySource : public IvlGridFooterSummarySource {
public:
    // The footer owns this source through FSource, so the plain back pointer lives as long as it
    // is needed. The constructor only stores it, because the footer is still being built at that
    // moment.
    explicit TvlGridGroupFooterSummarySource(TvlGridRowFooterViewInfo* AFooter) : FFooter(AFooter) {}
    // A level without summary items yields null and counts as zero. Items() does not repeat the
    // check and must be called only with an index below Count().
    int Count() const override { return items() != nullptr ? items()->Count() : 0; }
    TvlDataSummaryItem* Items(int AIndex) const override { return items()->GetItem(AIndex); }
    TvlGridColumn* ColumnOf(TvlDataSummaryItem* AItem) const override { return vlGridSummaryColumn(AItem); }
    bool IsFooterItem(TvlDataSummaryItem* AItem) const override { return AItem->Position() == spFooter; }
    String FooterText(TvlDataSummaryItem* AItem) const override
    {
        // The row's record index and the data level together name the group: one row can end
        // several nested groups, and the level tells them apart.
        TvlCustomGridRecord* record = FFooter->Row()->GridRecord();
        return summary()->GetGroupFooterSummaryDisplayText(record->Index(), FFooter->DataLevel(), AItem->Index());
    }

private:
    TvlDataSummary* summary() const { return FFooter->GridView()->DataController()->Summary(); }
    TvlDataGroupSummaryItems* items() const { return summary()->GetGroupSummaryItems(FFooter->DataLevel()); }
    TvlGridRowFooterViewInfo* FFooter;
};

}  // namespace

void TvlGridRowFooterCellViewInfo::GetViewParams(TvlViewParams& AParams)
{
    // The cast relies on CreateItem of the group footer, which passes itself as the owner of its
    // cells.
    auto* footer = static_cast<TvlGridRowFooterViewInfo*>(Footer());
    auto* row = static_cast<TvlCustomGridRow*>(footer->Row()->GridRecord());
    GridView()->Styles()->GetFooterCellParams(row, Column(), footer->DataLevel(), SummaryItem(), AParams);
}

TvlGridRowFooterViewInfo::TvlGridRowFooterViewInfo(TvlGridRowFootersViewInfo* AFooterList, int AFooterLevel)
    : TvlGridFooterViewInfo(AFooterList->Row()->TableViewInfo()), FFooterList(AFooterList), FFooterLevel(AFooterLevel),
      FSource(std::make_unique<TvlGridGroupFooterSummarySource>(this))
{
}

TvlGridRowFooterViewInfo::~TvlGridRowFooterViewInfo() = default;

TvlCustomGridRowViewInfo* TvlGridRowFooterViewInfo::Row() const { return FFooterList->Row(); }

// Footer levels count outwards from the row, grouping levels inwards from the root, hence the
// subtraction. For a record of level 2, footers 0 and 1 read levels 2 and 1 under gfAlwaysVisible,
// otherwise 1 and 0.
int TvlGridRowFooterViewInfo::DataLevel()
{
    const int level = Row()->GridRecord()->Level() - FFooterLevel;
    return GridView()->OptionsView()->GroupFooters() == gfAlwaysVisible ? level : level - 1;
}

// Unlike DataLevel, this ignores the GroupFooters option and passes the level through ShownLevel.
// A shown level of 2 with an indent size of 20 gives 40.
int TvlGridRowFooterViewInfo::Indent()
{
    TvlGridTableViewInfo* info = Row()->TableViewInfo();
    return info->ShownLevel(Row()->GridRecord()->Level() - FFooterLevel) * info->IndentSize();
}

IvlGridFooterSummarySource* TvlGridRowFooterViewInfo::SummarySource() const { return FSource.get(); }

TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> TvlGridRowFooterViewInfo::CreateItem(int AIndex)
{
    return vlGridCreateCell<TvlGridRowFooterCellViewInfo>(this, SummaryItems().at(size_t(AIndex)));
}

// The leftmost cell gives way to the group's indent.
int TvlGridRowFooterViewInfo::GetItemWidth(TvlGridColumn* AColumn)
{
    // PlaceFooters starts the footer Indent() further right, so this cell loses the same amount: a
    // column of 100 with an indent of 40 gives 60, and the cells after it still line up with their
    // columns.
    const int result = TvlGridFooterViewInfo::GetItemWidth(AColumn);
    return AColumn->IsMostLeft() ? result - Indent() : result;
}

bool TvlGridRowFooterViewInfo::ShowsMultiSummaries()
{
    return TableViewInfo()->AllowsMultiSummaries() && GridView()->OptionsView()->GetGroupFooterMultiSummaries();
}

TvlGridHitTestClass TvlGridRowFooterViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridGroupFooterHitTest>(); }

TvlGridHitTestClass TvlGridRowFooterViewInfo::CellHitTestClass() { return vlGridHitTestClass<TvlGridGroupFooterCellHitTest>(); }

void TvlGridRowFooterViewInfo::GetViewParams(TvlViewParams& AParams)
{
    auto* row = static_cast<TvlCustomGridRow*>(Row()->GridRecord());
    GridView()->Styles()->GetFooterParams(row, nullptr, DataLevel(), nullptr, AParams);
}

int TvlGridRowFooterViewInfo::CalculateHeight()
{
    // Stores the result, so a later StoredHeight() agrees with the latest calculation.
    FHeight = TvlGridFooterViewInfo::CalculateHeight();
    return FHeight;
}

// -1 marks a height not computed yet; zero is a valid stored height.
int TvlGridRowFooterViewInfo::StoredHeight() { return FHeight != -1 ? FHeight : CalculateHeight(); }

TvlGridRowFootersViewInfo::TvlGridRowFootersViewInfo(TvlCustomGridRowViewInfo* ARow) : FRow(ARow)
{
    TvlCustomGridRecord* record = ARow->GridRecord();
    // Without a record the list stays empty, and the methods below then report no height, no hit
    // and no level.
    if (record == nullptr)
        return;
    // The upper bound is inclusive: a record of level 2 is asked about 0, 1 and 2. Ascending order
    // is what TopOfLevel relies on. FRow must be set before this loop, since each footer's
    // constructor reads Row() from this list.
    for (int i = 0; i <= record->Level(); ++i)
        if (ARow->ShowsFooterAt(i))
            FFooters.push_back(vlGridCreateCell<TvlGridRowFooterViewInfo>(this, i));
}

TvlGridRowFootersViewInfo::~TvlGridRowFootersViewInfo() = default;

void TvlGridRowFootersViewInfo::BeforeRecalculation()
{
    for (auto& footer : FFooters)
        footer->BeforeRecalculation();
}

// Footers stack downwards and share one right edge. With a left of 0, a header width of 500,
// indents of 40 and 20 and heights of 18, a top of 100 gives 40..500 at 100 and 20..500 at 118.
void TvlGridRowFootersViewInfo::PlaceFooters(int ALeft, int ATop)
{
    const int width = FRow->TableViewInfo()->HeaderLayout()->GetWidth();
    for (auto& footer : FFooters) {
        const int indent = footer->Indent();
        const int height = footer->StoredHeight();
        footer->Calculate(ALeft + indent, ATop, width - indent, height);
        ATop += height;
    }
}

int TvlGridRowFootersViewInfo::SumHeights()
{
    int result = 0;
    for (auto& footer : FFooters)
        result += footer->StoredHeight();
    return result;
}

int TvlGridRowFootersViewInfo::TotalHeight()
{
    // Cached with -1 as the unset mark. BeforeRecalculation does not clear it, so the sum lasts as
    // long as this list.
    if (FTotalHeight == -1)
        FTotalHeight = SumHeights();
    return FTotalHeight;
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridRowFootersViewInfo::HitTestAt(const TPoint& P)
{
    for (auto& footer : FFooters)
        if (footer->Calculated())
            if (auto result = footer->GetHitTest(P))
                return result;
    return nullptr;
}

void TvlGridRowFootersViewInfo::Shift(int DX, int DY)
{
    for (auto& footer : FFooters)
        if (footer->Calculated())
            footer->Offset(DX, DY);
}

void TvlGridRowFootersViewInfo::PaintFooters(TvlCanvas* ACanvas)
{
    for (auto& footer : FFooters)
        if (footer->Calculated())
            footer->Paint(ACanvas);
}

bool TvlGridRowFootersViewInfo::TopOfLevel(int ALevel, int& ATop)
{
    // The list ascends by footer level, so the first match is the nearest one: with footers 0 and
    // 2, asking for 1 finds 2. ATop is left untouched on false, and the bounds mean something only
    // after PlaceFooters.
    for (auto& footer : FFooters)
        if (footer->FooterLevel() >= ALevel) {
            ATop = footer->Bounds.Top;
            return true;
        }
    return false;
}
