// The footer's summaries from the data controller.
#include "ui/grid/vlGridTableViewInfo.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

// The data controller's footer summary items, bound to their columns.
class TvlGridDataFooterSummarySource : public IvlGridFooterSummarySource {
public:
    explicit TvlGridDataFooterSummarySource(TvlGridTableView* AView) : FView(AView) {}
    int Count() const override { return summary()->FooterSummaryItems()->Count(); }
    TvlDataSummaryItem* Items(int AIndex) const override { return summary()->FooterSummaryItems()->GetItem(AIndex); }
    TvlGridColumn* ColumnOf(TvlDataSummaryItem* AItem) const override { return vlGridSummaryColumn(AItem); }
    bool IsFooterItem(TvlDataSummaryItem* AItem) const override { return AItem->Position() == spFooter; }
    String FooterText(TvlDataSummaryItem* AItem) const override
    {
        return summary()->GetFooterSummaryDisplayText(AItem->Index());
    }

private:
    TvlDataSummary* summary() const { return FView->DataController()->Summary(); }
    TvlGridTableView* FView;
};

}  // namespace

void vlGridReportSummaryError(TvlGridTableViewInfo* AViewInfo, const TvlDataSummaryItem* AItem, const String& AMessage)
{
    std::vector<const TvlDataSummaryItem*>& reported = AViewInfo->ReportedFooterErrors;
    if (std::find(reported.begin(), reported.end(), AItem) != reported.end())
        return;
    reported.push_back(AItem);
    QMetaObject::invokeMethod(
        qApp,
        [AMessage]() {
            if (Application == nullptr)
                return;
            try {
                throw Exception(AMessage);
            } catch (...) {
                Application->HandleException(nullptr);
            }
        },
        Qt::QueuedConnection);
}

IvlGridFooterSummarySource* TvlGridTableViewInfo::DataFooterSummarySource()
{
    if (!FDataFooterSummarySource)
        FDataFooterSummarySource = std::make_unique<TvlGridDataFooterSummarySource>(TableView());
    return FDataFooterSummarySource.get();
}
