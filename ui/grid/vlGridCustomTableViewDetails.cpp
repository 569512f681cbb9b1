// The grid data controller's detail link: the view that shows a master
// record's details for one relation is made by the relation's level; and
// the moves of the focus into and out of a master record's details, and
// the accelerators of the level tabs in a master record's details.
#include "ui/editors/vlEditScopes.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridLevel.h"

std::unique_ptr<TObject> TvlGridDataController::CreateDetailLinkObject(TvlCustomDataRelation* ARelation, int ARecordIndex)
{
    auto* level = ARelation != nullptr ? dynamic_cast<TvlGridLevel*>(ARelation->Item()) : nullptr;
    if (level == nullptr)
        return nullptr;
    std::unique_ptr<TvlCustomGridView> view(level->CreateDetailView(ARelation, ARecordIndex));
    // The relation's detail object frees the view with the record's
    // details; the form must not free it a second time.
    if (view != nullptr && view->Owner() != nullptr)
        view->Owner()->RemoveComponent(view.get());
    return view;
}

TvlCustomDataController* TvlGridDataController::GetDetailDataController(TObject* ALinkObject) const
{
    auto* view = dynamic_cast<TvlCustomGridView*>(ALinkObject);
    return view != nullptr ? view->DataController() : nullptr;
}

// ---- moving between a master record and its details ------------------------------------------------

TvlCustomGridRecord* vlGridFirstDetailRecordOf(TvlCustomGridTableView* AView, int ARowIndex)
{
    TvlCustomGridRecord* record = AView->ViewData()->GetRecordByIndex(ARowIndex);
    return record != nullptr ? record->GetFirstFocusableChild() : nullptr;
}

TvlCustomGridRecord* vlGridLastDetailRecordOf(TvlCustomGridTableView* AView, int ARowIndex)
{
    TvlCustomGridRecord* record = AView->ViewData()->GetRecordByIndex(ARowIndex);
    return record != nullptr ? record->GetLastFocusableChild(true) : nullptr;
}

bool vlGridFocusRecordOfAnyView(TvlCustomGridRecord* ARecord)
{
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(ARecord->Controller());
    if (controller == nullptr)
        return false;
    const std::unique_ptr<TvlGridListenerLink> link = ARecord->GridView()->AddListenerLink();
    controller->SetFocusedRecord(ARecord);
    return link->GridView() != nullptr && controller->GetFocusedRecord() == ARecord;
}

bool vlGridFocusOutOfDetail(TvlCustomGridTableView* AView, bool AGoForward)
{
    auto* master = dynamic_cast<TvlCustomGridTableView*>(AView->MasterGridView());
    if (!AView->IsDetail() || master == nullptr)
        return false;
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(master->Controller());
    TvlCustomGridRecord* record = master->ViewData()->GetRecordByRecordIndex(AView->MasterRecordIndex());
    if (controller == nullptr || record == nullptr)
        return false;
    if (AGoForward || !record->CanFocus())
        return controller->FocusNextRecord(record->Index(), AGoForward, false, true, false);
    return vlGridFocusRecordOfAnyView(record);
}

void TvlCustomGridTableController::DetailFocused(TvlCustomGridView* ADetail)
{
    TvlCustomGridRecord* record =
        ADetail != nullptr ? GridView()->ViewData()->GetRecordByRecordIndex(ADetail->MasterRecordIndex()) : nullptr;
    if (record == nullptr)
        return;
    const TvlEditRestore<bool> quiet(FRecordFocusingFocusesView, false);
    SetFocusedRecord(record);
}

// ---- accelerators of a master record's level tabs ---------------------------------------------------

namespace {

bool offerToLayoutOf(TvlCustomGridRecord* ARecord, uint16_t ACharCode)
{
    TvlCustomGridRecordViewInfo* viewInfo = ARecord != nullptr ? ARecord->ViewInfo() : nullptr;
    return viewInfo != nullptr && viewInfo->ProcessDialogChar(QChar(char16_t(ACharCode)));
}

}  // namespace

bool TvlCustomGridTableController::ProcessDialogChar(uint16_t ACharCode)
{
    return offerToLayoutOf(GetFocusedRecord(), ACharCode) || TvlCustomGridController::ProcessDialogChar(ACharCode);
}

bool TvlCustomGridTableController::ProcessDetailDialogChar(TvlCustomGridView* ADetail, uint16_t ACharCode)
{
    TvlCustomGridRecord* master =
        ADetail != nullptr ? GridView()->ViewData()->GetRecordByRecordIndex(ADetail->MasterRecordIndex()) : nullptr;
    return offerToLayoutOf(master, ACharCode) || TvlCustomGridController::ProcessDetailDialogChar(ADetail, ACharCode);
}
