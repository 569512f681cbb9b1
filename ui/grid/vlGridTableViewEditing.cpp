// The table view's editing controller: the filter row's cells edit filter
// conditions, written on cell exit or, when the row applies at once, at
// every change of the editor.
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/grid/vlGridCustomTableViewFilterValues.h"
#include "ui/grid/vlGridTableViewController.h"

TvlGridTableView* TvlGridTableEditingController::GridView() const
{
    return static_cast<TvlGridTableView*>(TvlGridEditingController::GridView());
}

bool TvlGridTableEditingController::editsFilterRow() const
{
    TvlGridViewData* viewData = GridView()->ViewData();
    TvlGridFilterRow* filterRow = viewData != nullptr ? viewData->FilterRow() : nullptr;
    return filterRow != nullptr && filterRow == Controller()->GetFocusedRecord();
}

bool TvlGridTableEditingController::CanInitEditing()
{
    // A filter condition is no record data: nothing has to allow its change.
    return editsFilterRow() || TvlGridEditingController::CanInitEditing();
}

bool TvlGridTableEditingController::CanUpdateEditValue() const
{
    return TvlGridEditingController::CanUpdateEditValue() && !FApplyingImmediateFiltering;
}

bool TvlGridTableEditingController::IsHideEditOnFocusedRecordChange() const
{
    return TvlGridEditingController::IsHideEditOnFocusedRecordChange() || GridView()->FilterRow()->Visible();
}

void TvlGridTableEditingController::InitEdit()
{
    const bool filterRow = editsFilterRow();
    if (filterRow && Edit() != nullptr) {
        Edit()->Properties()->SetReadOnly(false);
        fillFilterLookupItems();
    }
    TvlGridEditingController::InitEdit();
    if (filterRow && Edit() != nullptr)
        FFilterValueOnShow = Edit()->EditValue();
}

// A filter applied on leaving the cell is typed whole: the editor offers
// the column's values to complete it. Only the column's own text editor
// takes them; properties of a repository or an event serve other cells too.
void TvlGridTableEditingController::fillFilterLookupItems()
{
    auto* text = dynamic_cast<TvlCustomTextEditProperties*>(Edit()->Properties());
    TvlCustomGridTableItem* item = EditingItem();
    if (text == nullptr || item == nullptr || GridView()->FilterRow()->ApplyChanges() != fracOnCellExit ||
        item->Properties() == nullptr || item->GetProperties() != item->Properties())
        return;
    const std::unique_ptr<TvlGridFilterValueList> values = GridView()->ViewData()->CreateFilterValueList();
    item->DataBinding()->GetFilterValues(values.get(), true, false, true);
    TStringList texts;
    for (int i = 0; i < values->GetCount(); ++i)
        texts.Add(values->GetItem(i).DisplayText);
    text->SetLookupItems(&texts);
}

void TvlGridTableEditingController::DoEditChanged()
{
    if (!editsFilterRow() || GridView()->FilterRow()->ApplyChanges() != fracImmediately || Edit() == nullptr)
        return;
    const TvlEditRestore<bool> applying(FApplyingImmediateFiltering, true);
    // Through the column, which makes the text a prefix to filter by.
    WriteEditValue(Edit()->EditingValue());
}

void TvlGridTableEditingController::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Immediate filtering changed the filter with every key: Esc puts back
    // the condition the cell had when editing began.
    if (Key == VK_ESCAPE && editsFilterRow() && GridView()->FilterRow()->ApplyChanges() == fracImmediately &&
        Edit() != nullptr && Edit()->EditModified()) {
        Edit()->SetEditValue(FFilterValueOnShow);
        {
            const TvlEditRestore<bool> applying(FApplyingImmediateFiltering, true);
            WriteEditValue(FFilterValueOnShow);
        }
        // Setting the value cleared the editor's modified mark: without it
        // this Esc would go on to the row and leave the filter row too.
        Edit()->SetEditModified(true);
    }
    TvlGridEditingController::DoEditKeyDown(Key, Shift);
}

void TvlGridTableEditingController::PostEditValue()
{
    if (editsFilterRow())
        UpdateValue();
    else
        TvlGridEditingController::PostEditValue();
}
