// CheckLst.h - the check list box: a list box with a check box before each
// item, items that can be disabled or shown as headers, and every item
// drawn through CN_DRAWITEM so that another object may draw it instead.
#pragma once
#include <vector>

#include "platform/controls/StdCtrls.h"

enum : UINT { ODT_LISTBOX = 2 };

class TCheckListBox : public TListBox {
public:
    explicit TCheckListBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TCheckListBox"); }

    // Out-of-range indexes read as an unchecked, enabled, plain item and
    // are not written.
    TCheckBoxState State(int Index) const;
    void SetState(int Index, TCheckBoxState Value);
    bool Checked(int Index) const { return State(Index) == cbChecked; }
    void SetChecked(int Index, bool Value) { SetState(Index, Value ? cbChecked : cbUnchecked); }
    bool ItemEnabled(int Index) const;
    void SetItemEnabled(int Index, bool Value);
    // A header item has no check box and cannot be checked.
    bool Header(int Index) const;
    void SetHeader(int Index, bool Value);
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor Value);
    TColor HeaderBackgroundColor() const { return FHeaderBackgroundColor; }
    void SetHeaderBackgroundColor(TColor Value);
    // A click cycles through cbGrayed too.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // The user changed an item's state (click on its box, or Space).
    TNotifyEvent OnClickCheck;

    // The width of the check box column.
    static int CheckWidth();

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void Dispatch(TMessage& Message) override;
    void ItemsChanged() override;
    // The classic look of an item (CN_DRAWITEM's default).
    void DrawItem(const DRAWITEMSTRUCT& Item);

private:
    struct TItemState {
        TCheckBoxState State = cbUnchecked;
        bool Enabled = true;
        bool Header = false;
    };
    void toggle(int Index);
    void repaintItems();
    std::vector<TItemState> FStates;  // by item index
    TColor FHeaderColor = clInfoText;
    TColor FHeaderBackgroundColor = clInfoBk;
    bool FAllowGrayed = false;
};
