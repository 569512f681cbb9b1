// vlGridCustomViewPopups.h - what the drop-downs of a view show: the
// owner-drawn list of the filter drop-downs (plain rows, optional check
// boxes, a pressed row), and the quick customization list of a view's items
// that spreads over columns when the screen is too short for it.
#pragma once
#include <memory>
#include <vector>

#include "ui/controls/vlCheckListBox.h"
#include "ui/controls/vlListBox.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomView.h"

class TvlGridPopupListBox;

using TvlGridPopupListBoxItemClickEvent = TDelegate<void(TvlGridPopupListBox* Sender, int AIndex)>;

// A single-column list of texts in a grid popup. A click on a row with a
// check box toggles it and leaves the popup open; a click on a plain row
// closes the popup and then reports the row.
// A list shown inside the grid's own popups and forms is drawn as its grid
// is: owner-drawn rows, no border of its own (none when focused or hot), no
// hot tracking, the grid's look and the parent's font.
void StyleListBoxAsGrid(TvlListBox* AListBox, TvlCustomGrid* AControl);

class TvlGridPopupListBox : public TvlListBox {
public:
    explicit TvlGridPopupListBox(TvlCustomGridPopup* APopup);
    ~TvlGridPopupListBox() override;
    String ClassName() const override { return String::fromLatin1("TvlGridPopupListBox"); }

    int TextMarginLeft = 2;
    int TextMarginRight = 2;  // counted for the width only
    int TextMarginVert = 0;
    // 0: no limit.
    int MaxVisibleItemCount = 0;
    int MaxWidth = 0;
    int MinWidth() const { return FMinWidth; }
    TvlCustomGridPopup* Popup() const { return FPopup; }
    int PressedIndex() const { return FPressedIndex; }
    void SetPressedIndex(int AIndex);
    bool ShowChecks() const { return FShowChecks; }
    // Switching the checks clears them.
    void SetShowChecks(bool AValue);

    TvlGridPopupListBoxItemClickEvent OnItemClick;

    virtual int CalculateItemHeight();
    virtual void ItemClicked(int AIndex);
    virtual void DrawItemCheck(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect);
    virtual void DrawItemContent(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect);
    virtual int GetVisibleItemCount(const TStrings* AItems);
    virtual void InitStyle();
    virtual bool ItemHasCheckArea(int AIndex) { (void)AIndex; return FShowChecks; }
    virtual void ToggleItemChecked(int AIndex) { SetChecked(AIndex, !GetChecked(AIndex)); }
    virtual bool ItemIsCheckable(int AIndex) { (void)AIndex; return false; }
    // Sizes the list to AItems (nullptr: its own items): as many rows as
    // may show, the widest text, a scroll bar when rows are hidden.
    virtual void AdjustBounds(const TStrings* AItems = nullptr);

    bool GetChecked(int AIndex) const;
    void SetChecked(int AIndex, bool AValue);
    // In list order.
    TvlGridIndexes GetCheckedIndexes() const;
    // The checks become exactly AIndexes.
    void SetCheckedIndexes(const TvlGridIndexes& AIndexes);
    // In the order they were checked.
    const std::vector<int>& CheckedIndexes() const { return FCheckedIndexes; }
    bool HasCheck(int AIndex);
    int CheckAreaWidth() const;
    int CheckAreaHeight() const;

    bool DoDrawItem(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) override;

protected:
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave(TControl* AControl) override;

private:
    void invalidateItem(int AIndex);
    TvlLookAndFeelPainterClass painter() const;

    std::vector<int> FCheckedIndexes;
    int FMinWidth = 0;
    TvlCustomGridPopup* FPopup;  // owns this
    int FPressedIndex = -1;
    bool FShowChecks = false;
};

// A drop-down check list of a view's entries (what they are, and what
// checking or moving one does, is a descendant's): it is as tall as the
// drop-down count allows, spreads over columns when the screen is too
// short for it, and lets its entries be dragged to a new place when
// reordering is allowed.
class TvlCustomGridCustomizationPopup : public TvlCustomGridPopup {
public:
    explicit TvlCustomGridCustomizationPopup(TvlCustomGridView* AGridView);
    ~TvlCustomGridCustomizationPopup() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridCustomizationPopup"); }

    TvlCheckListBox* CheckListBox() const { return FCheckListBox; }
    // The insertion place shown while dragging (0 .. entry count), -1 none.
    int DropIndex() const { return FDropIndex; }
    // 0 none, 1 towards the start, 2 towards the end.
    int AutoScrollDirection() const { return FAutoScrollDirection; }
    TvlTimer* AutoScrollTimer() const { return FAutoScrollTimer.get(); }

    virtual void AddItems() = 0;
    virtual void CalculateListBoxSize(bool AWithHorzScrollBar);
    virtual void ItemCheckChanged(int AIndex, bool AChecked);
    virtual void CreateControls();
    virtual int GetColumnWidth();
    // 0: no limit.
    virtual int GetDropDownCount() = 0;
    virtual bool SupportsReordering() = 0;
    virtual void SetItemChecked(TObject* AItem, bool AChecked) = 0;
    virtual int GetItemIndex(TObject* AItem) = 0;
    virtual void SetItemIndex(TObject* AItem, int AIndex) = 0;

    void InitPopup() override;
    void CloseUp() override;
    void ShowPopup() override;
    // Spreads the list over as many columns as the work area's height asks
    // for (at least one; no more once a column stops lowering the popup),
    // then fewer when that is too wide, with room for a horizontal bar.
    void CorrectBoundsWithDesktopWorkArea(TPoint& P) override;

    // The drag handlers of the list (list box coordinates).
    int GetDropIndex(int X, int Y);
    void ListDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void ListDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void ListEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void ListStartDrag(TObject* Sender, TDragObject*& DragObject);
    // The automatic scrolling's step (the timer's handler).
    void AutoScrollTimerTick(TObject* Sender);

protected:
    // The work area the popup must fit in: the desktop's at P.
    virtual void GetWorkArea(const TPoint& P, TRect& R);

private:
    void setDropIndex(int AValue);
    void setAutoScrollDirection(int AValue);
    void invalidateDropMark(int AIndex);
    void applyColumns(int AColumns, TPoint& P);
    void listClickCheck(TObject* Sender, int AIndex, TvlCheckBoxState APrevState, TvlCheckBoxState ANewState);
    void listKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Draws the drop mark with the rows it touches.
    void listDrawItem(TWinControl* Control, int AIndex, const TRect& R, TOwnerDrawState AState);

    TvlCheckListBox* FCheckListBox = nullptr;  // owned as a component
    int FDropIndex = -1;
    int FAutoScrollDirection = 0;
    std::unique_ptr<TvlTimer> FAutoScrollTimer;
    TPoint FLastDragPos{-1, -1};
};
