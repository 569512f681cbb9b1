// vlGridTableViewCustomization.h - the table view's customization form:
// its "Columns" page lists the hidden columns drawn as headers, and an
// entry dragged onto the view shows its column there.
#pragma once
#include "ui/grid/vlGridCustomTableViewCustomization.h"
#include "ui/grid/vlGridTableView.h"

class TvlGridTableCustomizationForm : public TvlCustomGridTableCustomizationForm {
public:
    using TvlCustomGridTableCustomizationForm::TvlCustomGridTableCustomizationForm;
    String ClassName() const override { return String::fromLatin1("TvlGridTableCustomizationForm"); }
    TvlCustomGridItemsListBoxClass GetItemsListBoxClass() const override;
    String GetItemsPageCaption() const override;
};

class TvlGridTableItemsListBox : public TvlCustomGridTableItemsListBox {
public:
    using TvlCustomGridTableItemsListBox::TvlCustomGridTableItemsListBox;
    String ClassName() const override { return String::fromLatin1("TvlGridTableItemsListBox"); }
    // Two header borders and 2 pixels above and below the text.
    int CalcItemHeight() override;
    // The entry drawn as a column header, pressed when selected.
    void DrawItem(TvlCanvas* ACanvas, const TRect& R, bool ASelected, int AIndex) override;
    virtual bool ShowEndEllipsis() const;
};

class TvlGridTableColumnsListBox : public TvlGridTableItemsListBox {
public:
    using TvlGridTableItemsListBox::TvlGridTableItemsListBox;
    String ClassName() const override { return String::fromLatin1("TvlGridTableColumnsListBox"); }
    // The header hit test of the selected column, as in the form.
    std::unique_ptr<TvlCustomGridHitTest> GetDragAndDropHitTest() override;
};
