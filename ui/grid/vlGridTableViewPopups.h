// vlGridTableViewPopups.h - the table view's quick customization list of
// its columns, which reports every column it shows, hides or moves.
#pragma once
#include "ui/grid/vlGridCustomTableViewPopups.h"

class TvlGridColumnsCustomizationPopup : public TvlCustomGridItemsCustomizationPopup {
public:
    using TvlCustomGridItemsCustomizationPopup::TvlCustomGridItemsCustomizationPopup;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnsCustomizationPopup"); }
    void SetItemChecked(TObject* AItem, bool AChecked) override;
    void SetItemIndex(TObject* AItem, int AIndex) override;
};
