// vlGridCustomTableViewPopups.h - the drop-downs of a record view: an
// item's filter drop-down (its value list, single choice or checks applied
// at once or by a button), the filter box's list of recent filters, and
// the quick customization list of the view's items.
#pragma once
#include <memory>

#include "ui/editors/vlButtons.h"
#include "ui/grid/vlGridCustomTableViewFilterValues.h"
#include "ui/grid/vlGridCustomViewPopups.h"

class TvlGridFilterPopup;

// The filter drop-down's list: separators have no check box and are drawn
// as two grey lines; only blanks, values and date entries are checkable.
class TvlGridFilterPopupListBox : public TvlGridPopupListBox {
public:
    explicit TvlGridFilterPopupListBox(TvlGridFilterPopup* APopup);
    String ClassName() const override { return String::fromLatin1("TvlGridFilterPopupListBox"); }
    TvlGridFilterPopup* FilterPopup() const;
    bool ItemHasCheckArea(int AIndex) override;
    bool ItemIsCheckable(int AIndex) override;
    void DrawItemContent(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) override;
};

// An item's filter drop-down, opened from its filter button and made ready
// anew at every opening.
class TvlGridFilterPopup : public TvlCustomGridPopup {
public:
    explicit TvlGridFilterPopup(TvlCustomGridView* AGridView);
    ~TvlGridFilterPopup() override;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterPopup"); }

    TvlButton* ApplyButton() const { return FApplyButton; }
    // A check was toggled since the popup was made ready.
    bool ChecksModified() const { return FChecksModified; }
    TvlCustomGridTableItem* Item() const { return FItem; }
    TvlGridFilterPopupListBox* ListBox() const { return FListBox; }
    TStringList* ValueTexts() const { return FValueTexts.get(); }
    TvlGridFilterValueList* ValueList() const { return FValueList.get(); }
    TvlCustomGridTableView* TableView() const;

    virtual void LoadValues();
    virtual void InitListBox();
    virtual void ApplyCheckedValues(const TvlGridIndexes& AIndexes);
    virtual void ApplyValue(int AIndex);
    virtual bool ApplyChangesImmediately();
    virtual void GetCheckedValueIndexes(TvlGridIndexes& AIndexes);
    virtual int GetFocusedValueIndex();
    virtual void PlaceApplyButton();
    virtual void InitValues();
    virtual bool ShowApplyButton();
    virtual bool IsCheckableValue(int AIndex);
    virtual bool UseChecks();
    virtual void UpdateApplyButtonEnabled();

    void InitPopup() override;
    // With checks applied at once, the filter they built enters the recent
    // filters once; checks waiting for the button are dropped.
    void CloseUp() override;

private:
    void listItemClick(TvlGridPopupListBox* Sender, int AIndex);
    void applyClick(TObject* Sender);
    void setChecksModified(bool AValue);

    TvlButton* FApplyButton = nullptr;  // owned as a component
    bool FChecksModified = false;
    TvlCustomGridTableItem* FItem = nullptr;  // not owned
    TvlGridFilterPopupListBox* FListBox = nullptr;  // owned as a component
    std::unique_ptr<TStringList> FValueTexts;
    std::unique_ptr<TvlGridFilterValueList> FValueList;
};

// The filter box's list of recently used filters.
class TvlGridFilterMRUItemsPopup : public TvlCustomGridPopup {
public:
    explicit TvlGridFilterMRUItemsPopup(TvlCustomGridView* AGridView);
    String ClassName() const override { return String::fromLatin1("TvlGridFilterMRUItemsPopup"); }
    TvlGridPopupListBox* ListBox() const { return FListBox; }
    TvlCustomGridTableView* TableView() const;

    // The captions of the visible recent filters, each with its entry.
    virtual void FillItems(TStrings* AItems);
    // The entry of row AIndex becomes the current filter and moves to the
    // front of the recent filters.
    virtual void ApplyItem(int AIndex);
    // Where the listed texts start, so the filter box lines them up with
    // its own text.
    virtual int GetTextOffsetHorz() { return FListBox->TextMarginLeft; }

    void InitPopup() override;

private:
    void listItemClick(TvlGridPopupListBox* Sender, int AIndex);
    TvlGridPopupListBox* FListBox = nullptr;  // owned as a component
};

// The quick customization list of a view's items: checked is visible.
class TvlCustomGridItemsCustomizationPopup : public TvlCustomGridCustomizationPopup {
public:
    using TvlCustomGridCustomizationPopup::TvlCustomGridCustomizationPopup;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridItemsCustomizationPopup"); }
    TvlCustomGridTableView* TableView() const;
    void AddItems() override;
    int GetDropDownCount() override;
    bool SupportsReordering() override;
    void SetItemChecked(TObject* AItem, bool AChecked) override;
    int GetItemIndex(TObject* AItem) override;
    void SetItemIndex(TObject* AItem, int AIndex) override;
};
