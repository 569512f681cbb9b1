// vlGridCustomTableViewCustomization.h - the record views' customization
// form: one page listing the view's hidden items in a list box.
#pragma once
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomViewCustomization.h"

class TvlCustomGridTableItemsListBox;
using TvlCustomGridItemsListBoxClass = TvlGridClass<TvlCustomGridItemsListBox, TComponent*, TvlCustomGridView*>;

class TvlCustomGridTableCustomizationForm : public TvlCustomGridCustomizationForm {
public:
    using TvlCustomGridCustomizationForm::TvlCustomGridCustomizationForm;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTableCustomizationForm"); }
    TvlTabSheet* ItemsPage() const { return FItemsPage; }
    TvlCustomGridItemsListBox* ItemsListBox() const override { return FItemsListBox; }

    void CreateControls() override;
    void InitPageControl() override;
    void RefreshItems() override;
    // The view's options and its items' visibility decide what is listed.
    void RefreshData() override { RefreshItems(); }
    virtual TvlCustomGridItemsListBoxClass GetItemsListBoxClass() const;
    virtual String GetItemsPageCaption() const { return String(); }
    // The view's item moving option.
    virtual bool GetItemsPageVisible() const;

private:
    TvlTabSheet* FItemsPage = nullptr;                     // owned by the form as a component
    TvlCustomGridItemsListBox* FItemsListBox = nullptr;  // owned by the form as a component
};

// Lists the items that can be moved, are visible for customization and
// are hidden, by their alternate captions.
class TvlCustomGridTableItemsListBox : public TvlCustomGridItemsListBox {
public:
    using TvlCustomGridItemsListBox::TvlCustomGridItemsListBox;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTableItemsListBox"); }
    TvlCustomGridTableView* TableView() const;
    void RefreshItemsList() override;
    std::unique_ptr<TvlCustomGridHitTest> GetDragAndDropHitTest() override { return nullptr; }
};
