// vlFilterControl.h - the filter builder: a filter shown as a tree of
// editable rows (groups and conditions) over a criteria of its own, which it
// exchanges with a linked component and saves as ".flt" files.
#pragma once
#include <memory>
#include <vector>

#include "platform/controls/Menus.h"
#include "platform/rtl/Stream.h"
#include "ui/data/vlFilter.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/editors/vlFormats.h"
#include "ui/foundation/vlControls.h"

class TvlCustomFilterControl;
class TvlGroupViewInfo;
class TvlComboBox;
class TImageList;

// What the linked component offers: its filterable items and its filter.
class IvlFilterControl {
public:
    virtual ~IvlFilterControl() = default;
    virtual String GetCaption(int AIndex) = 0;
    virtual int GetCount() = 0;
    virtual TvlFilterCriteria* GetCriteria() = 0;
    virtual TObject* GetItemLink(int AIndex) = 0;
    virtual int GetItemLinkID(int AIndex) = 0;
    virtual String GetItemLinkName(int AIndex) = 0;
    virtual String GetFieldName(int AIndex) = 0;
    virtual TvlCustomEditProperties* GetProperties(int AIndex) = 0;
    virtual TvlValueTypeClass GetValueType(int AIndex) = 0;
};

// The control's own criteria: items are identified through the link.
class TvlFilterControlCriteria : public TvlFilterCriteria {
public:
    explicit TvlFilterControlCriteria(TvlCustomFilterControl* AControl);
    String ClassName() const override { return String::fromLatin1("TvlFilterControlCriteria"); }

    int GetIDByItemLink(TObject* AItemLink) override;
    String GetNameByItemLink(TObject* AItemLink) override;
    TObject* GetItemLinkByID(int AID) override;
    TObject* GetItemLinkByName(const String& AName) override;
    std::unique_ptr<TvlFilterCriteriaItem> CreateItem(TvlFilterCriteriaItemList* AParent, const String& ADisplayValue,
                                                      const Variant& AValue, TvlFilterOperatorKind AOperatorKind,
                                                      TObject* AItemLink) override;
    void AssignEvents(const TPersistent* /*Source*/) override {}

    TvlCustomFilterControl* Control() const { return FControl; }
    // Set by a read that met a condition on an item the link does not have.
    bool ItemMissing() const { return FItemMissing; }
    void ResetItemMissing() { FItemMissing = false; }

protected:
    void ItemLinkNotFound(int32_t AID, const String& AName) override;

private:
    int indexOfLink(TObject* AItemLink);
    TvlCustomFilterControl* FControl;
    bool FItemMissing = false;
};

// The control never evaluates records: its conditions only carry values.
class TvlFilterControlCriteriaItem : public TvlFilterCriteriaItem {
public:
    using TvlFilterCriteriaItem::TvlFilterCriteriaItem;
    Variant GetDataValue(int /*ARecordIndex*/) override { return Null(); }
    String GetFieldCaption() override;
    String GetFieldName() override;
    // The base's class, passed through the control's AdjustFilterOperatorClass.
    TvlFilterOperatorClass GetFilterOperatorClass() const override;

private:
    int itemIndex();
};

enum TvlFilterControlPart {
    fcpNone, fcpButton, fcpBoolOperator, fcpItem, fcpOperator, fcpValue, fcpAddCondition, fcpAddValue
};

class TvlCustomRowViewInfo;

struct TvlFilterControlHitTestInfo {
    TvlFilterControlPart HitTest = fcpNone;
    TPoint Mouse;
    TShiftState Shift;
    TvlCustomRowViewInfo* Row = nullptr;
    int ValueIndex = -1;
};

// One row of the tree. A row belongs to its parent group (the root to the control).
class TvlCustomRowViewInfo : public TObject {
public:
    TvlCustomRowViewInfo(TvlCustomFilterControl* AControl, TvlGroupViewInfo* AParent);
    virtual bool IsGroup() const = 0;
    // Every condition has an item and an operator caption; groups always are.
    virtual bool Ready() const { return true; }
    bool IsLast() const;

    TvlCustomFilterControl* Control() const { return FControl; }
    TvlGroupViewInfo* Parent() const { return FParent; }
    int Level() const;
    String ButtonText() const;

    // Geometry, set by the view info's layout.
    TRect RowRect;
    TRect ButtonRect;
    TvlButtonState ButtonState = vlbsNormal;
    int Indent = 0;
    int Width = 0;

private:
    TvlCustomFilterControl* FControl;
    TvlGroupViewInfo* FParent;
};

class TvlGroupViewInfo : public TvlCustomRowViewInfo {
public:
    using TvlCustomRowViewInfo::TvlCustomRowViewInfo;
    bool IsGroup() const override { return true; }

    TvlFilterBoolOperatorKind BoolOperator() const { return FBoolOperator; }
    void SetBoolOperator(TvlFilterBoolOperatorKind AValue) { FBoolOperator = AValue; }
    String BoolOperatorText() const;
    String Caption() const;
    int RowCount() const { return int(FRows.size()); }
    TvlCustomRowViewInfo* Rows(int AIndex) const { return FRows.at(size_t(AIndex)).get(); }
    int IndexOf(const TvlCustomRowViewInfo* ARow) const;
    // The new row, owned by this group, appended to its rows.
    TvlCustomRowViewInfo* Add(std::unique_ptr<TvlCustomRowViewInfo> ARow);
    void Remove(TvlCustomRowViewInfo* ARow);
    void ClearRows() { FRows.clear(); }

private:
    TvlFilterBoolOperatorKind FBoolOperator = fboAnd;
    std::vector<std::unique_ptr<TvlCustomRowViewInfo>> FRows;

public:
    TRect BoolOperatorRect;
    TRect CaptionRect;
};

class TvlConditionViewInfo;

class TvlValueInfo : public TObject {
public:
    Variant Value = Null();
    String ValueText;
    TRect ValueRect;
    // Hot or focused while hot tracking is active, as the last layout found.
    bool Selected = false;
    // The value as its editor shows it, calculated in ValueRect by the last
    // layout (nullptr while the operator shows no values).
    std::unique_ptr<TvlCustomEditViewInfo> EditViewInfo;
};

class TvlValuesViewInfo : public TObject {
public:
    explicit TvlValuesViewInfo(TvlConditionViewInfo* ACondition) : FCondition(ACondition) {}
    TvlValueInfo* AddValue();
    void Clear() { FItems.clear(); }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    int Count() const { return int(FItems.size()); }
    TvlValueInfo* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TvlConditionViewInfo* Condition() const { return FCondition; }
    TRect AddButtonRect;
    TvlButtonState AddButtonState = vlbsNormal;

private:
    TvlConditionViewInfo* FCondition;
    std::vector<std::unique_ptr<TvlValueInfo>> FItems;
};

class TvlConditionViewInfo : public TvlCustomRowViewInfo {
public:
    // From ACriteriaItem, or a new condition when it is nullptr.
    TvlConditionViewInfo(TvlCustomFilterControl* AControl, TvlGroupViewInfo* AParent,
                         TvlFilterCriteriaItem* ACriteriaItem);
    ~TvlConditionViewInfo() override;
    bool IsGroup() const override { return false; }
    bool Ready() const override { return !FItemText.isEmpty() && !OperatorText().isEmpty(); }
    // False for "is blank", "is not blank" and the date operators.
    virtual bool HasDisplayValues() const;
    virtual void InitEditorProperties();

    int ItemIndex() const { return FItemIndex; }
    // Another item: its editor, the default operator and fresh values.
    void SetItemIndex(int AValue);
    TObject* ItemLink() const { return FItemLink; }
    const String& ItemText() const { return FItemText; }
    TvlFilterControlOperator Operator() const { return FOperator; }
    // Another operator, keeping the values that still apply.
    void SetOperator(TvlFilterControlOperator AValue);
    String OperatorText() const;
    TvlValuesViewInfo* Values() const { return FValues.get(); }
    // AKeep: keep what the operator can show; else one fresh value (two for ranges).
    void InitValues(bool AKeep);
    const TvlCustomFilterEditHelper* FilterEditsHelper() const { return FFilterEditsHelper; }
    TvlCustomEditProperties* EditorProperties() const { return FEditorProperties.get(); }
    TvlValueTypeClass ValueType() const { return FValueType; }
    TvlFilterControlOperators SupportedOperators() const { return FSupportedOperators; }
    bool IsRange() const { return FOperator == 11 || FOperator == 12; }
    bool IsList() const { return FOperator == 13 || FOperator == 14; }
    // Checks AValue against the operator and the value type (raising
    // EvlFilterControlError "Invalid value"), then stores it.
    void SetValue(int AIndex, const Variant& AValue, const String& AText);
    // The operator a new condition or a new item starts with.
    TvlFilterControlOperator DefaultOperator() const;

    TRect ItemRect;
    TRect OperatorRect;
    // What the value editor keeps between its activations on this row.
    std::unique_ptr<TvlCustomEditData> EditData;

private:
    int FItemIndex = -1;
    TObject* FItemLink = nullptr;
    String FItemText;
    TvlFilterControlOperator FOperator = 0;
    std::unique_ptr<TvlValuesViewInfo> FValues;
    const TvlCustomFilterEditHelper* FFilterEditsHelper = nullptr;
    std::unique_ptr<TvlCustomEditProperties> FEditorProperties;
    TvlValueTypeClass FValueType = nullptr;
    TvlFilterControlOperators FSupportedOperators = 0;
};

// Measures and places every part of every row, finds the part under a point.
class TvlFilterControlViewInfo : public TObject {
public:
    explicit TvlFilterControlViewInfo(TvlCustomFilterControl* AControl);
    ~TvlFilterControlViewInfo() override;
    void Calculate();
    virtual void CalcFocusRect();
    virtual void GetHitTestInfo(TShiftState AShift, const TPoint& APoint, TvlFilterControlHitTestInfo& AHitInfo);

    TvlCanvas* Canvas() const { return FCanvas.get(); }
    TBitmap* Bitmap() const { return FBitmap.get(); }
    const String& AddConditionCaption() const { return FAddConditionCaption; }
    const TRect& AddConditionRect() const { return FAddConditionRect; }
    TvlButtonState AddConditionButtonState() const { return FAddConditionButtonState; }
    bool Enabled() const { return FEnabled; }
    int RowHeight() const { return FRowHeight; }
    int MinValueWidth() const { return FMinValueWidth; }
    int MaxRowWidth() const { return FMaxRowWidth; }
    const TRect& FocusRect() const { return FFocusRect; }
    TvlButtonState ButtonStateOf(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart, int AValueIndex = -1) const;
    // One row laid out again in its own rectangle (a hover change).
    void CalcRow(TvlCustomRowViewInfo* ARow) { calcRow(ARow, ARow->RowRect); }
    // The add-condition button's state and the focus rectangle anew; true
    // when the button's state changed.
    bool CalcAddConditionState();
    // The rectangle of a part of ARow (the root's button reaching 4 pixels
    // further left); empty for parts the row does not show.
    TRect PartRect(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart, int AValueIndex) const;

private:
    void calcMetrics();
    void calcRow(TvlCustomRowViewInfo* ARow, const TRect& ARowRect);
    // Measures AValue through its editor's view data, places it at ALeft
    // and calculates its editor view info there.
    void calcValue(TvlConditionViewInfo* ACondition, TvlValueInfo* AValue, int ALeft, bool ASelected,
                   const TRect& ARowRect);
    TRect textRect(int ALeft, const TRect& ARowRect, TFont* AFont, const String& AText) const;

    TvlCustomFilterControl* FControl;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TvlCanvas> FCanvas;
    String FAddConditionCaption;
    TRect FAddConditionRect;
    TvlButtonState FAddConditionButtonState = vlbsNormal;
    bool FEnabled = false;
    int FRowHeight = 0;
    int FMinValueWidth = 0;
    int FMaxRowWidth = 0;
    TRect FFocusRect;
};

// Draws the rows into the view info's bitmap.
class TvlFilterControlPainter : public TObject {
public:
    explicit TvlFilterControlPainter(TvlCustomFilterControl* AControl) : FControl(AControl) {}
    virtual TColor GetContentColor() const;
    virtual void DrawRow(TvlCustomRowViewInfo* ARow);
    // Embossed (highlight one pixel right and down, then shadow) when disabled.
    void DrawText(int X, int Y, const String& AText, TFont* AFont);
    // A dotted line: the rectangle filled with an 8 x 8 checkerboard.
    void DrawDots(const TRect& R);

private:
    TvlCustomFilterControl* FControl;
};

// How a value editor starts: plainly, with a typed character, or at a click.
enum TvlFilterValueActivation { fvaPlain, fvaKey, fvaMouse };

// What the control has open over its rows.
enum TvlFilterControlPopup { fcpkNone, fcpkRowMenu, fcpkItemList, fcpkBoolOperatorList, fcpkOperatorList, fcpkValueEditor };

class TvlCustomFilterControl : public TvlControl, public IvlFormatChangeListener {
public:
    // Class references: each makes an object of the class a descendant
    // substitutes through the control's class getters.
    using TCriteriaClass = std::unique_ptr<TvlFilterControlCriteria> (*)(TvlCustomFilterControl*);
    using TViewInfoClass = std::unique_ptr<TvlFilterControlViewInfo> (*)(TvlCustomFilterControl*);

    // The criteria, the view info and the internal controls are made of
    // the base classes here, since a constructor cannot reach a
    // descendant's overrides; AfterConstruction makes them again through
    // them. Whoever makes a control calls it once, before any use.
    explicit TvlCustomFilterControl(TComponent* AOwner);
    void AfterConstruction();
    ~TvlCustomFilterControl() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomFilterControl"); }

    virtual void BuildFromCriteria();
    virtual void ApplyFilter();
    virtual IvlFilterControl* GetLinkIntf() const { return nullptr; }
    virtual String GetFilterCaption();
    virtual String GetFilterText();
    virtual void FillItemList(TStrings* AStrings);
    virtual void FillOperatorList(TStrings* AStrings);
    virtual void AdjustSupportedOperators(TvlFilterControlOperators& AOperators);
    virtual TvlCustomEditProperties* GetDefaultProperties() const;
    virtual void Clear();
    virtual bool IsRowsReady() const;
    // Activating a part: the row menu at the button's bottom-left corner,
    // the three lists on the hidden combo box over the focused part, and
    // the focused value's editor.
    virtual void ShowRowMenu();
    virtual void ShowBoolOperatorList();
    virtual void ShowOperatorList();
    virtual void ShowItemList();
    virtual void EditValue(TvlFilterValueActivation AActivation = fvaPlain, QChar AKey = QChar(),
                           TPoint APoint = TPoint{0, 0});
    // What Enter, Space or a click on the focused part does.
    void ActivateFocusedPart(TvlFilterValueActivation AActivation = fvaPlain, TPoint APoint = TPoint{0, 0});
    // Ends value editing. Accepting validates the editor's value for the
    // operator (raising, with the value unchanged); an editor that refuses
    // to deactivate stays open (a silent abort).
    void EndEditValue(bool AAccept);
    // The focused row's value (an in-list's when it has more than one), else the row.
    void DeleteFocused();
    // A Null value appended to an in-list condition and focused.
    void AddValue(TvlConditionViewInfo* ACondition);
    void RemoveValue(TvlConditionViewInfo* ACondition, int AIndex);
    // Scrolls rows and pixels until the focused part shows.
    void MakeFocusedPartVisible();
    void SetTopRow(int AValue);
    void SetLeftOffset(int AValue);
    // Rows that fit into the client area (at least one).
    int VisibleRowCount() const;

    TvlComboBox* ComboBox() const { return FComboBox.get(); }
    TPopupMenu* RowMenu() const { return FRowMenu.get(); }
    TImageList* RowMenuImages() const { return FRowMenuImages.get(); }
    TvlCustomEdit* ActiveEditor() const { return FActiveEditor; }
    TvlFilterControlPopup ActivePopup() const { return FActivePopup; }
    bool EditError() const { return FEditError; }

    void LoadFromFile(const String& AFileName);
    void LoadFromStream(TStream* AStream);
    // Through a temporary file in the same folder, renamed over the old one
    // only once it is complete, so a failed save never damages a filter file.
    void SaveToFile(const String& AFileName);
    void SaveToStream(TStream* AStream);

    // Resource texts into the captions; also on every translation change.
    void RefreshCaptions();

    TvlFilterControlCriteria* Criteria() const { return FCriteria.get(); }
    TvlGroupViewInfo* Root() const { return FRoot.get(); }
    // Every row in tree order: a group is followed by its rows.
    int RowCount() const { return int(FRows.size()); }
    TvlCustomRowViewInfo* Rows(int AIndex) const { return FRows.at(size_t(AIndex)); }
    int IndexOfRow(const TvlCustomRowViewInfo* ARow) const;

    // The group a new row of ARow goes into: ARow itself when a group, else its parent.
    TvlGroupViewInfo* GroupOf(TvlCustomRowViewInfo* ARow) const;
    // A new condition in AGroup (the last row's group when nullptr), focused on its item.
    TvlConditionViewInfo* AddCondition(TvlGroupViewInfo* AGroup);
    // A new AND group in AGroup with a first condition in it.
    TvlGroupViewInfo* AddGroup(TvlGroupViewInfo* AGroup);
    // Removes ARow, and any group it leaves empty up to the root.
    void RemoveRow(TvlCustomRowViewInfo* ARow);

    const TvlFilterControlHitTestInfo& FocusedInfo() const { return FFocusedInfo; }
    void SetFocusedPart(TvlCustomRowViewInfo* ARow, TvlFilterControlPart APart, int AValueIndex = -1);

    const String& NullString() const { return FNullString; }
    void SetNullString(const String& AValue);
    bool SortItems() const { return FSortItems; }
    void SetSortItems(bool AValue) { FSortItems = AValue; }
    bool ShowLevelLines() const { return FShowLevelLines; }
    void SetShowLevelLines(bool AValue);
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool AValue);
    bool HotTrackOnUnfocused() const { return FHotTrackOnUnfocused; }
    void SetHotTrackOnUnfocused(bool AValue) { FHotTrackOnUnfocused = AValue; }
    TNotifyEvent OnApplyFilter;

    TFont* FontBoolOperator() const { return FFontBoolOperator.get(); }
    TFont* FontItem() const { return FFontItem.get(); }
    TFont* FontCondition() const { return FFontCondition.get(); }
    TFont* FontValue() const { return FFontValue.get(); }
    // A part font is stored when it differs from the control's font (name,
    // height, character set) or from its part's default colour and style.
    bool IsPartFontStored(const TFont* AFont) const;
    // NullString is stored when it is not the resource text.
    bool IsNullStringStored() const { return FNullString != FNullStringResource; }
    TvlFilterControlViewInfo* ViewInfo() const { return FViewInfo.get(); }
    // The style values are shown and measured in: FontValue, buttons
    // hidden unless the value is selected.
    TvlEditStyle* ValueStyle() const { return FValueStyle.get(); }
    TvlFilterControlPainter* Painter() const { return FPainter.get(); }
    int TopRow() const { return FTopRow; }
    int LeftOffset() const { return FLeftOffset; }
    const TvlFilterControlHitTestInfo& HotInfo() const { return FHotInfo; }
    // Hot tracking: enabled, linked, and focused or HotTrackOnUnfocused.
    bool HotTrackActive() const;
    // The layout anew (also after font, row and size changes).
    virtual void LayoutChanged();

    // The rows into the criteria (ending any value editing first).
    void ApplyRows();
    // The item index a new condition starts with.
    int DefaultItemIndex();

protected:
    // The combo box, the value style, the row menu, the in-place edit list;
    // run by the constructor and the destructor.
    virtual void CreateInternalControls();
    virtual void DestroyInternalControls();
    virtual TCriteriaClass GetFilterCriteriaClass() const;
    virtual TViewInfoClass GetViewInfoClass() const;
    static TCriteriaClass GetFilterCriteriaClassOfBase();
    static TViewInfoClass GetViewInfoClassOfBase();

public:
    // Asked for each condition's operator class; leaves it as it is here.
    virtual void AdjustFilterOperatorClass(TvlFilterControlCriteriaItem* AItem, TvlFilterOperatorClass& AClass);

protected:
    // The list combo box takes the painter's content colour.
    virtual void UpdateComboBoxColor();
    void Paint() override;
    void TranslationChanged() override;
    void RefreshRows();
    void Refresh();
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave(TControl* AControl) override;
    TCursor GetCurrentCursor(int X, int Y) const override;
    void InitScrollBarsParameters() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
    void BoundsChanged() override;
    using TvlControl::BoundsChanged;
    void FocusChanged() override;
    void LookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues) override;
    // The part fonts take the new font's name, height and character set.
    void FontChanged() override;
    // Regional formats changed: values show differently.
    void FormatChanged() override { Refresh(); }

private:
    void partFontChanged(TObject*) { Refresh(); }
    struct TPartPos {
        TvlCustomRowViewInfo* Row = nullptr;
        TvlFilterControlPart Part = fcpNone;
        int ValueIndex = -1;
    };
    // The parts of a row in Tab order.
    std::vector<TPartPos> partsOf(TvlCustomRowViewInfo* ARow) const;
    TPartPos focusedPos() const;
    bool nextPart(TPartPos& APos, bool AWrap) const;
    bool prevPart(TPartPos& APos, bool AWrap) const;
    bool nextRow(TPartPos& APos, bool AWrap) const;
    bool prevRow(TPartPos& APos, bool AWrap) const;
    TPartPos firstPartOfRow(TvlCustomRowViewInfo* ARow, bool AWrap) const;
    TPartPos lastPartOfRow(TvlCustomRowViewInfo* ARow, bool AWrap) const;
    TPartPos addConditionPos() const;
    void moveFocus(const TPartPos& APos);
    void focusNextControl(bool AForward);
    // The list of AKind over ARect, filled by AFill, AText's entry chosen.
    void showList(TvlFilterControlPopup AKind, TFont* AFont, const TRect& ARect, const String& AText,
                  const std::function<void(TStrings*)>& AFill, bool ASorted);
    void comboCloseUp(TObject* Sender);
    void comboKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void comboKeyPress(TObject* Sender, QChar& Key);
    void comboExit(TObject* Sender);
    void hideCombo();
    void editorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void editorExit(TObject* Sender);
    // Accepts or cancels; AFocusControl gives the focus back to the control,
    // ARefocusOnError hands it to the editor again when the value is refused.
    void endEdit(bool AAccept, bool AFocusControl, bool ARefocusOnError);
    void menuAddCondition(TObject* Sender);
    void menuAddGroup(TObject* Sender);
    void menuRemove(TObject* Sender);
    void setHot(const TvlFilterControlHitTestInfo& AInfo);
    void clampScrollPositions();

private:
    void addRowsToList(TvlGroupViewInfo* AGroup);
    void buildGroup(TvlGroupViewInfo* ARow, TvlFilterCriteriaItemList* AGroup);
    void applyGroup(TvlGroupViewInfo* ARow, TvlFilterCriteriaItemList* AGroup);
    void removeAllRows();

    std::unique_ptr<TvlFilterControlCriteria> FCriteria;
    TvlFilterControlHitTestInfo FFocusedInfo;
    int FLockCount = 0;
    std::unique_ptr<TvlGroupViewInfo> FRoot;
    std::vector<TvlCustomRowViewInfo*> FRows;
    bool FSortItems = false;
    std::unique_ptr<TvlCustomEditProperties> FDefaultProperties;
    String FNullString;
    // The resource text NullString was last refreshed to: an assigned value
    // that differs from it is the user's and survives translation changes.
    String FNullStringResource;
    bool FShowLevelLines = true;
    bool FWantTabs = false;
    bool FHotTrackOnUnfocused = true;
    std::unique_ptr<TFont> FFontBoolOperator;
    std::unique_ptr<TFont> FFontItem;
    std::unique_ptr<TFont> FFontCondition;
    std::unique_ptr<TFont> FFontValue;
    std::unique_ptr<TvlFilterControlViewInfo> FViewInfo;
    std::unique_ptr<TvlFilterControlPainter> FPainter;
    TvlFilterControlHitTestInfo FHotInfo;
    int FTopRow = 0;
    int FLeftOffset = 0;
    std::unique_ptr<TvlComboBox> FComboBox;
    std::unique_ptr<TPopupMenu> FRowMenu;
    std::unique_ptr<TImageList> FRowMenuImages;
    std::unique_ptr<TvlInplaceEditList> FInplaceEditList;
    std::unique_ptr<TvlEditStyle> FValueStyle;
    TvlCustomEdit* FActiveEditor = nullptr;  // one of the in-place list's
    TvlConditionViewInfo* FEditRow = nullptr;
    int FEditValueIndex = -1;
    TvlFilterControlPopup FActivePopup = fcpkNone;
    bool FEditError = false;
};

class TvlFilterControl : public TvlCustomFilterControl {
public:
    explicit TvlFilterControl(TComponent* AOwner);
    ~TvlFilterControl() override;
    String ClassName() const override { return String::fromLatin1("TvlFilterControl"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TComponent* LinkComponent() const { return FLinkComponent; }
    // A component that does not offer IvlFilterControl counts as none.
    void SetLinkComponent(TComponent* AValue);
    IvlFilterControl* GetLinkIntf() const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FLinkComponent = nullptr;
};
