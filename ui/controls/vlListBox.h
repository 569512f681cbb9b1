// vlListBox.h - the list box in the framework's look: a container around
// the borderless inner list box, which guards selection changes of a
// read-only list, fits its height to whole rows on request and lets the
// application draw and measure the items.
#pragma once
#include <functional>
#include <memory>

#include "platform/rtl/TypInfo.h"
#include "ui/data/vlDataUtils.h"
#include "ui/foundation/vlContainer.h"

class TvlListBox;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

using TvlListBoxDrawItemEvent = TDelegate<void(TvlListBox* AControl, TvlCanvas* ACanvas, int AIndex,
                                               const TRect& ARect, TOwnerDrawState AState)>;
using TvlListBoxMeasureItemEvent = TDelegate<void(TvlListBox* AControl, int AIndex, int& Height)>;
// The virtual styles ask for the text and the object of an item, and for the
// item whose text starts with FindString (-1: none), when they need them.
using TLBGetDataEvent = TDelegate<void(TWinControl* Control, int Index, String& Data)>;
using TLBFindDataEvent = TDelegate<int(TWinControl* Control, const String& FindString)>;
using TLBGetDataObjectEvent = TDelegate<void(TWinControl* Control, int Index, TObject*& DataObject)>;

// The height, at most AHeight, that holds the largest whole number of rows
// (at least one) inside the borders, with the horizontal scroll bar's
// height added while the bar shows (the usable width is below the scroll
// width plus 4). Rows beyond ACount take the height AItemHeight gives for
// them; heights below 1 count as 1.
int GetListIntegralHeight(const TRect& ABorders, int AWidth, int AScrollWidth, int ACount,
                          const std::function<int(int AIndex)>& AItemHeight, int AHeight);

// What the list box and the check list box share: the data binding whose
// read-only state guards the keys and clicks that would change the
// selection, the integral height, the forwarded list settings, and item
// lookups in the container's coordinates.
class TvlListBoxContainer : public TvlContainer {
public:
    explicit TvlListBoxContainer(TComponent* AOwner);
    ~TvlListBoxContainer() override;
    String ClassName() const override { return String::fromLatin1("TvlListBoxContainer"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    // The list settings both list boxes publish.
    static const TClassInfo& StaticClassInfo();

    TvlCustomDataBinding* DataBinding() const { return FDataBinding.get(); }
    TvlCustomInnerListBox* InnerList() const { return FInnerList; }

    bool ReadOnly() const { return FDataBinding->IsReadOnly(); }
    void SetReadOnly(bool Value) { FDataBinding->ChangeReadOnly(Value); }
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    // Wider than the client, the rows scroll sideways.
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    // Tab stops every TabWidth dialog units (quarters of the average
    // character width) in the item texts; 0: no expansion.
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value);
    bool AutoComplete() const { return FInnerList->AutoComplete(); }
    void SetAutoComplete(bool Value) { FInnerList->SetAutoComplete(Value); }
    unsigned AutoCompleteDelay() const { return FInnerList->AutoCompleteDelay(); }
    void SetAutoCompleteDelay(unsigned Value) { FInnerList->SetAutoCompleteDelay(Value); }

    int ItemIndex() const { return FInnerList->ItemIndex(); }
    void SetItemIndex(int Value) { FInnerList->SetItemIndex(Value); }
    int TopIndex() const { return FInnerList->TopIndex(); }
    void SetTopIndex(int Value) { FInnerList->SetTopIndex(Value); }
    int Count() const { return FInnerList->Count(); }
    bool Selected(int Index) const { return FInnerList->Selected(Index); }
    void SetSelected(int Index, bool Value) { FInnerList->SetSelected(Index, Value); }
    // P and the rectangle in the container's coordinates.
    int ItemAtPos(const TPoint& P, bool AExisting) const;
    TRect ItemRect(int Index) const;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool IsReadOnly() const override { return FDataBinding->IsReadOnly(); }
    // Whether the binding lets the user change the selection or the checks.
    bool CanModify() const { return FDataBinding->CanModify(); }

protected:
    // Descendants make their inner list in their constructor and hand it
    // over here (owned by the container as a component).
    void SetInnerList(TvlCustomInnerListBox* AInnerList);
    // The height of row AIndex for the integral height.
    virtual int GetIntegralItemHeight(int AIndex) const = 0;
    // Whether the read-only guard applies to navigation keys and typing.
    virtual bool GuardsSelection() const { return true; }
    bool IntegralHeightApplies() const;

    void AdjustInnerControlBounds() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void DoExit() override;
    void FontChanged() override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
    // The list's scroll bars grow or shrink with these settings.
    void ListSettingsChanged();

private:
    std::unique_ptr<TvlCustomDataBinding> FDataBinding;
    TvlCustomInnerListBox* FInnerList = nullptr;
    bool FIntegralHeight = false;
    int FScrollWidth = 0;
    int FColumns = 0;
    int FTabWidth = 0;
    bool FInDoExit = false;
    bool FAdjusting = false;
};

// The inner list box of TvlListBox: clicks and presses pass only while the
// list box's binding grants editing, and items are drawn by the list box's
// OnDrawItem first.
class TvlInnerListBox : public TvlCustomInnerListBox {
public:
    explicit TvlInnerListBox(TComponent* AOwner) : TvlCustomInnerListBox(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlInnerListBox"); }
    TvlListBox* ListBox() const;
    int MeasureItemHeight(int Index) const override;
    bool CanFocus() const override;
    bool NeedDrawFocusRect() const override;

    // A virtual list searches what is typed through the list box's OnDataFind.
    int FindAutoCompleteItem(const String& AText) const override;

protected:
    String DoGetData(int Index) const override;
    void Click() override;
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
    void Dispatch(TMessage& Message) override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;
};

using TvlInnerListBoxClass = std::function<TvlInnerListBox*(TvlListBox* AListBox)>;

extern const TEnumInfo TListBoxStyleInfo;

class TvlListBox : public TvlListBoxContainer {
public:
    explicit TvlListBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlListBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TvlInnerListBox* InnerListBox() const { return static_cast<TvlInnerListBox*>(InnerList()); }
    TStrings* Items() const { return InnerList()->Items(); }
    // Assigns the strings, then takes the selection from the binding.
    void SetItems(const TStrings* Value);
    // Empties the items, or the rows of a virtual list.
    void Clear();

    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
    bool MultiSelect() const { return InnerList()->MultiSelect(); }
    void SetMultiSelect(bool Value) { InnerList()->SetMultiSelect(Value); }
    bool Sorted() const;
    void SetSorted(bool Value);
    // The row height of the owner-drawn styles.
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    TListBoxStyle ListStyle() const { return FListStyle; }
    void SetListStyle(TListBoxStyle Value);
    // The height of item AIndex by the list style.
    int GetItemHeight(int AIndex) const;

    // lbVirtual and lbVirtualOwnerDraw keep no items: the inner list knows
    // only Count, and the text, object and search of a row come from
    // OnData, OnDataObject and OnDataFind when they are needed (the texts
    // of the rows painted).
    bool IsVirtual() const { return FListStyle == lbVirtual || FListStyle == lbVirtualOwnerDraw; }
    // Sets the number of items of a virtual list; other styles count the
    // items they hold and ignore it.
    void SetCount(int Value);
    // The item's text: OnData's answer in the virtual styles.
    String GetItemText(int AIndex) const;
    TObject* GetItemObject(int AIndex) const;
    // The first item whose text starts with AText (case-insensitive), or
    // OnDataFind's answer in the virtual styles; -1 for none.
    int FindItem(const String& AText) const;

    TvlListBoxDrawItemEvent OnDrawItem;
    TvlListBoxMeasureItemEvent OnMeasureItem;
    TLBGetDataEvent OnData;
    TLBFindDataEvent OnDataFind;
    TLBGetDataObjectEvent OnDataObject;

    // Fires OnDrawItem; true when a handler is assigned.
    virtual bool DoDrawItem(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect);

protected:
    virtual TvlInnerListBoxClass GetInnerListBoxClass() const;
    int GetIntegralItemHeight(int AIndex) const override { return GetItemHeight(AIndex); }
    void DataChange() override;

private:
    bool FExtendedSelect = true;
    int FItemHeight = 16;
    TListBoxStyle FListStyle = lbStandard;
};
