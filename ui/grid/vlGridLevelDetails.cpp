// The detail views of a level: one clone of its view per master record
// whose details are shown.
#include <memory>

#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridLevel.h"

namespace {

// The record of the master view that holds the details, or none when the
// master shows no records.
TvlCustomGridRecord* masterRecordOf(TvlCustomDataRelation* ARelation, int AMasterRecordIndex)
{
    TvlCustomDataController* master = ARelation != nullptr ? ARelation->GetDataController() : nullptr;
    auto* view = master != nullptr ? dynamic_cast<TvlCustomGridView*>(master->Owner()) : nullptr;
    auto* data = view != nullptr ? dynamic_cast<TvlCustomGridTableViewData*>(view->ViewData()) : nullptr;
    return data != nullptr ? data->GetRecordByRecordIndex(AMasterRecordIndex) : nullptr;
}

}  // namespace

TvlCustomGridView* TvlGridLevel::CreateDetailView(TvlCustomDataRelation* ARelation, int AMasterRecordIndex)
{
    TvlCustomGridView* pattern = FGridView;
    if (OnGetGridView)
        OnGetGridView(this, masterRecordOf(ARelation, AMasterRecordIndex), pattern);
    if (pattern == nullptr || !FVisible)
        return nullptr;
    // Until it is registered as a clone, a failure frees the new view.
    std::unique_ptr<TvlCustomGridView> view(pattern->CreateTransient(FControl));
    if (view == nullptr)
        return nullptr;
    view->BeginUpdate();
    try {
        view->AssignPattern(pattern);
        TvlCustomDataRelationList* relations = view->DataController()->GetRelations();
        const TvlCustomGridView* relationSource = FGridView != nullptr ? FGridView : pattern;
        relations->BeginUpdate();
        try {
            relations->Assign(relationSource->DataController()->GetRelations());
            view->DataController()->SetMasterRelation(ARelation, AMasterRecordIndex);
        } catch (...) {
            relations->EndUpdate();
            throw;
        }
        relations->EndUpdate();
        view->SetLevel(this);
    } catch (...) {
        view->CancelUpdate();
        throw;
    }
    view->CancelUpdate();
    pattern->AddClone(view.get());
    return view.release();
}
