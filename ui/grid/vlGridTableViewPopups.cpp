// The table view's quick customization list.
#include "ui/grid/vlGridTableViewPopups.h"

#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// Casts without a check, so the view must be a table view and the item one of its columns.
void columnPosChanged(TvlCustomGridView* AView, TObject* AItem)
{
    static_cast<TvlGridTableView*>(AView)->DoColumnPosChanged(static_cast<TvlGridColumn*>(AItem));
}

}  // namespace

// Ticking or clearing an entry goes through the inherited code first, so the view hears of the
// column only after its state has changed.
void TvlGridColumnsCustomizationPopup::SetItemChecked(TObject* AItem, bool AChecked)
{
    TvlCustomGridItemsCustomizationPopup::SetItemChecked(AItem, AChecked);
    columnPosChanged(GridView(), AItem);
}

void TvlGridColumnsCustomizationPopup::SetItemIndex(TObject* AItem, int AIndex)
{
    TvlCustomGridItemsCustomizationPopup::SetItemIndex(AItem, AIndex);
    columnPosChanged(GridView(), AItem);
}

// The factory returns the popup under its base type, so the caller creates the column list without
// knowing its class.
TvlGridClass<TvlCustomGridItemsCustomizationPopup, TvlCustomGridView*>
TvlGridTableController::GetItemsCustomizationPopupClass() const
{
    return &vlGridCreate<TvlGridColumnsCustomizationPopup, TvlCustomGridItemsCustomizationPopup, TvlCustomGridView*>;
}

// ---- the header's filter button as the filter drop-down's owner ----------------------------

namespace {

TvlGridTableController* tableController(TvlCustomGridView* AView)
{
    return static_cast<TvlGridTableController*>(AView->Controller());
}

}  // namespace

TvlCustomGridPopup* TvlGridColumnHeaderFilterButtonViewInfo::GetPopup()
{
    return tableController(GridView())->FilterPopup();
}

bool TvlGridColumnHeaderFilterButtonViewInfo::IsPopupOwner() { return tableController(GridView())->HasFilterPopup(); }

TvlCustomGridTableItem* TvlGridColumnHeaderFilterButtonViewInfo::GetItem() { return Column(); }

void TvlGridColumnHeaderFilterButtonViewInfo::ShowPopup()
{
    // Stored before the inherited call opens the popup, because PopupHasNoOwner later compares
    // this flag with the header's own place.
    tableController(GridView())->IsFilterPopupInHeader = ColumnHeader()->InHeaderRow();
    TvlGridColumnHeaderAreaViewInfo::ShowPopup();
}

// The column alone does not identify the owner: a popup opened from a header in the header row is
// not matched by a header of the same column elsewhere. The inherited test comes first, and the
// popup's item is read only if it passes.
bool TvlGridColumnHeaderFilterButtonViewInfo::PopupHasNoOwner()
{
    TvlGridTableController* controller = tableController(GridView());
    return TvlGridColumnHeaderAreaViewInfo::PopupHasNoOwner() && controller->FilterPopup()->Item() == Column()
           && controller->IsFilterPopupInHeader == ColumnHeader()->InHeaderRow();
}

// ---- the indicator's header item opens the quick customization ----------------------------

TvlCustomGridPopup* TvlGridIndicatorHeaderItemViewInfo::GetPopup()
{
    // Without quick customization there is no popup to give, so callers must accept null.
    return ShowsQuickCustomization() ? tableController(GridView())->ItemsCustomizationPopup() : nullptr;
}

bool TvlGridIndicatorHeaderItemViewInfo::IsPopupOwner()
{
    return tableController(GridView())->HasItemsCustomizationPopup();
}
