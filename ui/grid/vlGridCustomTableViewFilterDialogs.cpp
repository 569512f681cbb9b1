// The filter dialogs of a record view: the simple dialog for one item, the
// filter builder for the whole view, and what a confirmed filter does.
#include "ui/controls/vlFilterControl.h"
#include "ui/controls/vlFilterControlDialog.h"
#include "ui/controls/vlFilterDialog.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"

namespace {

// What the filter builder asks of the component it edits the filter of:
// the view's filterable items and the data controller's filter.
class TvlGridViewFilterLink : public TComponent, public IvlFilterControl {
public:
    // The link has no owning component, so it can live on the stack of RunCustomizeDialog for the
    // length of the dialog call.
    explicit TvlGridViewFilterLink(TvlCustomGridTableView* AView) : TComponent(nullptr), FView(AView) {}
    String ClassName() const override { return String::fromLatin1("TvlGridViewFilterLink"); }

    String GetCaption(int AIndex) override { return item(AIndex)->GetFilterCaption(); }
    int GetCount() override { return FView->FilterableItemCount(); }
    // This is the controller's own filter and not a copy, the same object applyBuilderFilter later
    // activates.
    TvlFilterCriteria* GetCriteria() override { return FView->DataController()->Filter(); }
    TObject* GetItemLink(int AIndex) override { return item(AIndex); }
    int GetItemLinkID(int AIndex) override { return item(AIndex)->ID(); }
    String GetItemLinkName(int AIndex) override { return item(AIndex)->Name(); }
    String GetFieldName(int AIndex) override
    {
        TvlGridItemDataBinding* binding = item(AIndex)->DataBinding();
        return binding != nullptr ? binding->GetFilterFieldName() : String();
    }
    TvlCustomEditProperties* GetProperties(int AIndex) override { return item(AIndex)->GetProperties(); }
    TvlValueTypeClass GetValueType(int AIndex) override
    {
        TvlGridItemDataBinding* binding = item(AIndex)->DataBinding();
        return binding != nullptr ? binding->GetValueTypeClass() : nullptr;
    }

private:
    // AIndex counts the filterable items only, from 0 to GetCount() - 1, so it may differ from the
    // item's index in the view. Every per-item answer goes through here to keep the numbering the
    // same.
    TvlCustomGridTableItem* item(int AIndex) const { return FView->FilterableItems(AIndex); }
    TvlCustomGridTableView* FView;
};

}  // namespace

// Picks the dialog in steps: a show handler that returns true replaces everything; no item, or a
// filter IsComplexFilter accepts, leads to the builder; otherwise the simple dialog edits the
// condition of AItem.
void TvlCustomGridTableFiltering::RunCustomizeDialog(TvlCustomGridTableItem* AItem)
{
    auto* view = static_cast<TvlCustomGridTableView*>(GridView());
    if (view->DoFilterDialogShow(AItem))
        return;
    TvlDataFilterCriteria* filter = view->DataController()->Filter();
    TvlCustomGrid* grid = view->Control();
    const TFont* font = grid != nullptr ? grid->Font() : nullptr;
    const TvlLookAndFeel* lookAndFeel = grid != nullptr ? grid->LookAndFeel() : nullptr;
    if (AItem == nullptr || IsComplexFilter(filter)) {
        // The customization handler is asked only on the builder path, and true from it keeps the
        // builder closed.
        if (view->DoFilterCustomization())
            return;
        TvlGridViewFilterLink link(view);
        ShowFilterControlDialog(&link, lookAndFeel, clDefault, font, String(), view->OnFilterControlDialogShow(),
                                TNotifyEvent(this, &TvlCustomGridTableFiltering::applyBuilderFilter));
        return;
    }
    TvlGridItemDataBinding* binding = AItem->DataBinding();
    if (ShowFilterDialog(filter, AItem, AItem->GetProperties(), font, lookAndFeel,
                         binding != nullptr ? binding->GetValueTypeClass() : nullptr, AItem->GetFilterCaption())) {
        // Reached only when the dialog returned true, so a cancelled dialog neither activates the
        // filter nor records it as recent.
        filter->SetActive(true);
        AddFilterToMRUItems(filter);
    }
}

void TvlCustomGridTableFiltering::applyBuilderFilter(TObject* Sender)
{
    (void)Sender;
    TvlDataFilterCriteria* filter = GridView()->DataController()->Filter();
    // A builder confirmed without conditions leaves the active state alone and adds no recent
    // entry.
    if (filter->IsEmpty())
        return;
    filter->SetActive(true);
    AddFilterToMRUItems(filter);
}
