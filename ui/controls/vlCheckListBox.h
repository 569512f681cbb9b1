// vlCheckListBox.h - the check list box: captioned items with a check box
// (unchecked, checked or grayed), an optional image and an enabled flag,
// whose states together are one edit value in a check-state format; with
// the row geometry and painting of its items.
#pragma once
#include <memory>

#include "platform/graphics/ImgList.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/controls/vlListBox.h"

class TvlCustomCheckListBox;
class TvlCustomInnerCheckListBox;

enum TvlCheckListBoxImageLayout { ilBeforeChecks, ilAfterChecks };
// Only right-to-left mirrors the rows.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

using TvlClickCheckEvent =
    TDelegate<void(TObject* Sender, int AIndex, TvlCheckBoxState APrevState, TvlCheckBoxState ANewState)>;
using TvlCheckStatesToEditValueEvent =
    TDelegate<void(TObject* Sender, const TvlCheckStates& ACheckStates, Variant& AEditValue)>;
using TvlEditValueToCheckStatesEvent =
    TDelegate<void(TObject* Sender, const Variant& AEditValue, TvlCheckStates& ACheckStates)>;

class TvlCheckListBoxItem : public TvlCaptionItem {
public:
    explicit TvlCheckListBoxItem(TCollection* Collection) : TvlCaptionItem(Collection) {}
    String ClassName() const override { return String::fromLatin1("TvlCheckListBoxItem"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // Not stored; copied by Assign.
    TObject* ItemObject() const { return FItemObject; }
    void SetItemObject(TObject* Value) { FItemObject = Value; }
    TvlCheckBoxState State() const { return FState; }
    // In a list whose value is an integer mask, grayed is unchecked.
    void SetState(TvlCheckBoxState Value);
    bool Checked() const { return FState == cbsChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
    const String& Text() const { return Caption(); }
    void SetText(const String& Value) { SetCaption(Value); }

private:
    TvlCustomInnerCheckListBox* innerList() const;

    bool FEnabled = true;
    int FImageIndex = -1;
    TObject* FItemObject = nullptr;
    TvlCheckBoxState FState = cbsUnchecked;
};

class TvlCheckListBoxItems : public TvlCaptionItems {
public:
    explicit TvlCheckListBoxItems(TvlCustomInnerCheckListBox* AOwner);
    ~TvlCheckListBoxItems() override;
    String ClassName() const override { return String::fromLatin1("TvlCheckListBoxItems"); }

    TvlCheckListBoxItem* Items(int Index) const { return static_cast<TvlCheckListBoxItem*>(GetItem(Index)); }
    // Refuses the item (nothing is inserted) where the list's format
    // cannot hold another one.
    TvlCheckListBoxItem* Add();
    TvlCheckListBoxItem* Add(const String& AText, TvlCheckBoxState AState = cbsUnchecked);
    int IndexOfObject(const TObject* AObject) const;
    // Case ignored; -1 when no item has the text.
    int IndexOf(const String& AText) const;
    TvlCustomInnerCheckListBox* InnerCheckListBox() const { return FInner; }
    // While locked, state changes do not rebuild the edit value.
    bool ChangeLocked() const { return FChangeLockCount > 0; }
    void LockChanges(bool ALock) { FChangeLockCount += ALock ? 1 : -1; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    friend class TvlCustomInnerCheckListBox;
    TvlCustomInnerCheckListBox* FInner;
    int FChangeLockCount = 0;
    bool FRollingBack = false;
};

// The layout metrics of a row.
struct TvlCheckListBoxMetrics {
    int CheckMargin = 1;
    int LeftIndent = 0;
    int ImageMargin = 1;
    int AreaGap = 1;
    int TextIndent = 2;
    int TextEndMargin = 3;
};

class TvlCustomInnerCheckListBox : public TvlCustomInnerListBox, public IvlMouseTrackingCaller {
public:
    explicit TvlCustomInnerCheckListBox(TvlCustomCheckListBox* AOwner);
    ~TvlCustomInnerCheckListBox() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomInnerCheckListBox"); }

    TvlCustomCheckListBox* CheckListBox() const;
    TvlCheckListBoxItems* Items() const { return FItems.get(); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    bool AllowDblClickToggle() const { return FAllowDblClickToggle; }
    void SetAllowDblClickToggle(bool Value) { FAllowDblClickToggle = Value; }
    // Made on first use.
    TBitmap* Glyph();
    void SetGlyph(const TBitmap* Value);
    int GlyphCount() const { return FGlyphCount; }
    void SetGlyphCount(int Value);
    const TvlCheckListBoxMetrics& Metrics() const { return FMetrics; }
    int HotCheckIndex() const { return FHotCheckIndex; }
    int PressedCheckIndex() const { return FPressedCheckIndex; }

    virtual int GetCheckAreaWidth() const;
    virtual TvlCheckListBoxMetrics GetMetrics() const { return TvlCheckListBoxMetrics{}; }
    virtual int GetStandardItemHeight() const;
    virtual void FullRepaint();
    virtual void InvalidateItem(int AIndex);
    virtual void DoClickCheck(int AIndex, TvlCheckBoxState APrevState, TvlCheckBoxState ANewState);

    // The element's full size and the border offset inside it.
    TSize GetCheckElementSize() const;
    int GetCheckBorderOffset() const;
    // The inner width and height of the check (without its border).
    TSize GetCheckSize() const;
    // In the full row rectangle R; empty without checks. Widened by the
    // border offset for drawing and invalidation, narrow for hit tests.
    TRect GetCheckRect(const TRect& R, bool AWidened) const;
    TRect GetImageRect(const TRect& R) const;
    // The item whose (narrow) check lies under P, else -1.
    int CheckAtPos(const TPoint& P) const;
    void ToggleClickCheck(int AIndex);
    void ResetItemHeight();
    void CheckStatesToEditValue();
    void EditValueToCheckStates();
    bool UseRightToLeftAlignment() const;

    int MeasureItemHeight(int Index) const override { (void)Index; return GetStandardItemHeight(); }
    bool NeedDrawFocusRect() const override { return false; }
    bool CanFocus() const override;
    // The check's size and border follow the kind: the rows take their new height.
    void LookAndFeelChanged() override;

    // IvlMouseTrackingCaller
    void MouseLeave() override;

protected:
    void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
    void Dispatch(TMessage& Message) override;
    void Click() override;
    void DblClick() override;
    void KeyPress(QChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave(TControl* AControl) override;
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

private:
    void leftButtonDown(TMessage& Message);
    void setHotAndPressed(int AHot, int APressed);
    void invalidateCheck(int AIndex);
    void updateHotAndPressedAtCursor();
    bool isItemEnabled(int AIndex) const;

    bool FAllowGrayed = false;
    bool FAllowDblClickToggle = true;
    int FDownCheckIndex = -1;
    std::unique_ptr<TvlCheckListBoxItems> FItems;
    std::unique_ptr<TBitmap> FGlyph;
    int FGlyphCount = 6;
    int FHotCheckIndex = -1;
    TvlCheckListBoxMetrics FMetrics;
    int FClickCheckIndex = -1;
    bool FClickFullyVisible = false;
    int FPressedCheckIndex = -1;

public:
    TvlClickCheckEvent OnClickCheck;
};

using TvlInnerCheckListBoxClass = std::function<TvlCustomInnerCheckListBox*(TvlCustomCheckListBox* AOwner)>;

class TvlCustomCheckListBox : public TvlListBoxContainer {
public:
    explicit TvlCustomCheckListBox(TComponent* AOwner);
    ~TvlCustomCheckListBox() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomCheckListBox"); }

    TvlCustomInnerCheckListBox* InnerCheckListBox() const
    {
        return static_cast<TvlCustomInnerCheckListBox*>(InnerList());
    }
    TvlCheckListBoxItems* Items() const { return InnerCheckListBox()->Items(); }
    // Assigns the collection, then takes the value from the binding.
    void SetItems(const TvlCheckListBoxItems* Value);
    void Clear() { Items()->Clear(); }

    bool AllowGrayed() const { return InnerCheckListBox()->AllowGrayed(); }
    void SetAllowGrayed(bool Value) { InnerCheckListBox()->SetAllowGrayed(Value); }
    bool AllowDblClickToggle() const { return InnerCheckListBox()->AllowDblClickToggle(); }
    void SetAllowDblClickToggle(bool Value) { InnerCheckListBox()->SetAllowDblClickToggle(Value); }
    const Variant& EditValue() const { return FEditValue; }
    virtual void SetEditValue(const Variant& Value);
    TvlCheckStatesValueFormat EditValueFormat() const { return FEditValueFormat; }
    void SetEditValueFormat(TvlCheckStatesValueFormat Value);
    // cvfCustom when both conversion handlers are assigned.
    TvlCheckStatesValueFormat EffectiveValueFormat() const;
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    TvlCheckListBoxImageLayout ImageLayout() const { return FImageLayout; }
    void SetImageLayout(TvlCheckListBoxImageLayout Value);
    bool ShowChecks() const { return FShowChecks; }
    void SetShowChecks(bool Value);
    bool Sorted() const;
    void SetSorted(bool Value);
    int GlyphCount() const { return InnerCheckListBox()->GlyphCount(); }
    void SetGlyphCount(int Value) { InnerCheckListBox()->SetGlyphCount(Value); }
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode Value);
    bool StatesAreSource() const { return FStatesAreSource; }
    // The check border style of the look-and-feel kind.
    TvlEditBorderStyle CheckBorderStyle() const;
    bool NativeChecks() const;

    int GetOptimalWidth();
    virtual int GetHeightForRows(int ARowCount);
    virtual int GetItemWidth(int AIndex);
    // Whether a value can be an integer mask.
    virtual bool IsValidIntegerEditValue(const Variant& AValue, bool AAcceptEmpty) const;

    void Loaded() override;
    // Raises the item-limit error where the format cannot hold the count.
    void CheckItemCount(int ACount, TvlCheckStatesValueFormat AFormat) const;

    TvlCheckStatesToEditValueEvent OnCheckStatesToEditValue;
    TvlEditValueToCheckStatesEvent OnEditValueToCheckStates;
    TvlDrawItemEvent OnDrawItem;
    TNotifyEvent OnEditValueChanged;
    TvlClickCheckEvent& OnClickCheck() { return InnerCheckListBox()->OnClickCheck; }

protected:
    friend class TvlCustomInnerCheckListBox;
    friend class TvlCheckListBoxItems;
    virtual void DoEditValueChanged();
    virtual TvlInnerCheckListBoxClass GetInnerCheckListBoxClass() const;
    // Paints one row: R is its text area.
    void DrawListItem(int AIndex, const TRect& R, TOwnerDrawState AState);
    int GetIntegralItemHeight(int AIndex) const override
    {
        (void)AIndex;
        return InnerCheckListBox()->GetStandardItemHeight();
    }
    bool GuardsSelection() const override { return !FShowChecks; }
    void DataChange() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Stores a value computed from the states.
    void setEditValueFromStates(const Variant& AValue);

private:
    bool isChange(const Variant& ANewValue) const;

    Variant FEditValue;
    TvlCheckStatesValueFormat FEditValueFormat = cvfInteger;
    TImageList* FImages = nullptr;
    // A change of the images' size changes the rows' height.
    TChangeLink FImagesLink;
    TvlCheckListBoxImageLayout FImageLayout = ilBeforeChecks;
    bool FStatesAreSource = false;
    bool FLoadedSorted = false;
    bool FShowChecks = true;
    TBiDiMode FBiDiMode = bdLeftToRight;
};

class TvlCheckListBox : public TvlCustomCheckListBox {
public:
    using TvlCustomCheckListBox::TvlCustomCheckListBox;
    String ClassName() const override { return String::fromLatin1("TvlCheckListBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};
