// The record views' customization form and its items list box.
#include "ui/grid/vlGridCustomTableViewCustomization.h"

// Builds a customization form with one page that lists a record view's hidden items.
// InitPageControl creates the page, CreateControls parents a list box to it, and RefreshItems then
// fills that box from the view. The page must therefore exist before the list box is given its
// parent.
void TvlCustomGridTableCustomizationForm::CreateControls()
{
    TvlCustomGridCustomizationForm::CreateControls();
    FItemsListBox = GetItemsListBoxClass()(this, GridView()).release();
    FItemsListBox->SetParent(FItemsPage);
    FItemsListBox->SetAlign(alClient);
    RefreshItems();
}

void TvlCustomGridTableCustomizationForm::InitPageControl()
{
    TvlCustomGridCustomizationForm::InitPageControl();
    FItemsPage = CreatePage(GetItemsPageCaption(), GetItemsPageVisible());
}

void TvlCustomGridTableCustomizationForm::RefreshItems()
{
    // A refresh that comes before CreateControls has made the list box does nothing;
    // CreateControls refreshes on its own at its end.
    if (FItemsListBox != nullptr)
        FItemsListBox->RefreshItems();
}

TvlCustomGridItemsListBoxClass TvlCustomGridTableCustomizationForm::GetItemsListBoxClass() const
{
    return &vlGridCreate<TvlCustomGridTableItemsListBox, TvlCustomGridItemsListBox, TComponent*, TvlCustomGridView*>;
}

bool TvlCustomGridTableCustomizationForm::GetItemsPageVisible() const
{
    auto* view = static_cast<TvlCustomGridTableView*>(GridView());
    return view != nullptr && view->OptionsCustomize()->ItemMoving();
}

TvlCustomGridTableView* TvlCustomGridTableItemsListBox::TableView() const
{
    return static_cast<TvlCustomGridTableView*>(GridView());
}

// Rebuilds the list from nothing, in the order of the view's items. Each caption carries its item
// as the attached object, which leads from a list entry back to the item.
void TvlCustomGridTableItemsListBox::RefreshItemsList()
{
    Items()->Clear();
    TvlCustomGridTableView* view = TableView();
    for (int i = 0; i < view->ItemCount(); ++i) {
        TvlCustomGridTableItem* item = view->Items(i);
        if (item->CanMove() && item->IsVisibleInCustomizationForm() && !item->Visible())
            Items()->AddObject(item->GetAlternateCaption(), item);
    }
}
