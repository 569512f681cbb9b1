// vlDropDownEdit.h - the editors that drop a popup window down from their
// button: the drop-down protocol (opening, closing with a reason, posting
// the chosen value), the combo box whose popup lists its items, and the
// popup editor that shows any control of the form in its popup.
#pragma once
#include "platform/controls/Forms.h"
#include "ui/editors/vlEditPopupWindow.h"
#include "ui/editors/vlMaskEdit.h"
#include "ui/editors/vlTextEditInner.h"

class TvlCustomDropDownEdit;
class TvlCustomComboBox;
class TStartupList;

// Makes the popup window of a drop-down editor.
using TvlEditPopupWindowClass = std::function<std::unique_ptr<TvlCustomEditPopupWindow>(
    TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit)>;

// The private message a drop-down editor posts itself to synchronise its
// lookup list with pasted text.
enum : UINT { VLM_DROPDOWNSYNCHRONIZELOOKUP = 0x8097 };

// ---- drop-down editor properties --------------------------------------------------

class TvlCustomDropDownEditProperties : public TvlCustomMaskEditProperties {
public:
    explicit TvlCustomDropDownEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomDropDownEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    // Every field and event below, inside one update.
    void Assign(const TPersistent* Source) override;

    // The glyph of the button at GlyphButtonIndex (nullptr without that button).
    TBitmap* ButtonGlyph() const;
    void SetButtonGlyph(const TBitmap* Value);
    int GlyphButtonIndex() const { return FGlyphButtonIndex; }
    // Moves the glyph to another button and clears the old one.
    void SetGlyphButtonIndex(int Value);
    bool ImmediateDropDown() const { return FImmediateDropDown; }
    void SetImmediateDropDown(bool Value) { FImmediateDropDown = Value; }
    bool ImmediatePopup() const { return FImmediatePopup; }
    void SetImmediatePopup(bool Value) { FImmediatePopup = Value; }
    bool KeepArrowButtonPressed() const { return FKeepArrowButtonPressed; }
    void SetKeepArrowButtonPressed(bool Value) { setChanged(FKeepArrowButtonPressed, Value); }
    TAlignment PopupAlignment() const;
    void SetPopupAlignment(TAlignment Value);
    bool PopupAutoSize() const { return FPopupAutoSize; }
    void SetPopupAutoSize(bool Value) { FPopupAutoSize = Value; }
    bool PopupClientEdge() const { return FPopupClientEdge; }
    void SetPopupClientEdge(bool Value) { setChanged(FPopupClientEdge, Value); }
    int PopupHeight() const { return FPopupHeight; }
    // Raised to PopupMinHeight.
    void SetPopupHeight(int Value);
    TvlPopupHorzAlignment PopupHorzAlignment() const { return FPopupHorzAlignment; }
    void SetPopupHorzAlignment(TvlPopupHorzAlignment Value) { setChanged(FPopupHorzAlignment, Value); }
    int PopupMinHeight() const { return FPopupMinHeight; }
    // A negative minimum is 0; the height is applied again.
    void SetPopupMinHeight(int Value);
    int PopupMinWidth() const { return FPopupMinWidth; }
    void SetPopupMinWidth(int Value);
    bool PopupSizeable() const { return FPopupSizeable; }
    void SetPopupSizeable(bool Value) { setChanged(FPopupSizeable, Value); }
    bool PopupSysPanelStyle() const { return FPopupSysPanelStyle; }
    void SetPopupSysPanelStyle(bool Value) { setChanged(FPopupSysPanelStyle, Value); }
    bool PopupVertical() const { return FPopupVertical; }
    void SetPopupVertical(bool Value) { FPopupVertical = Value; }
    TvlPopupVertAlignment PopupVertAlignment() const { return FPopupVertAlignment; }
    void SetPopupVertAlignment(TvlPopupVertAlignment Value) { FPopupVertAlignment = Value; }
    int PopupWidth() const { return FPopupWidth; }
    // A negative width is 0 (the popup's own width); a positive one is
    // raised to PopupMinWidth.
    void SetPopupWidth(int Value);
    bool PostPopupValueOnTab() const { return FPostPopupValueOnTab; }
    void SetPostPopupValueOnTab(bool Value) { FPostPopupValueOnTab = Value; }

    // Introduced.
    virtual int GetDropDownButtonIndex() const { return 0; }
    virtual bool DropDownOnClick() const { return false; }
    virtual bool PostValueAfterClose() const { return false; }
    virtual bool PopupCanFitToWorkArea() const { return true; }
    virtual bool PopupCapturesFocus() const { return false; }
    virtual TvlEditPopupWindowClass GetPopupWindowClass() const;

    // Overrides.
    void DoChanged() override;
    TvlCustomEditClass GetContainerClass() const override;
    bool HasLookupListInPopup() const override { return true; }
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;

    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnFinalizePopup;
    TNotifyEvent OnInitPopup;
    TNotifyEvent OnPopup;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
    // The glyph button's kind follows whether it has a glyph.
    void SyncGlyphButtonKind();

private:
    template <class T>
    void setChanged(T& AField, T Value)
    {
        if (Value == AField)
            return;
        AField = Value;
        Changed();
    }

    int FGlyphButtonIndex = 0;
    bool FImmediateDropDown = true;
    bool FImmediatePopup = false;
    bool FKeepArrowButtonPressed = false;
    bool FPopupAutoSize = true;
    bool FPopupClientEdge = false;
    bool FPopupVertical = true;
    int FPopupHeight = 0;
    TvlPopupHorzAlignment FPopupHorzAlignment = phaLeft;
    int FPopupMinHeight = 0;
    int FPopupMinWidth = 0;
    bool FPopupSizeable = false;
    bool FPopupSysPanelStyle = false;
    TvlPopupVertAlignment FPopupVertAlignment = pvaBottom;
    int FPopupWidth = 0;
    bool FPostPopupValueOnTab = false;
};

// What a grid column's in-place drop-down editor keeps between cells: a
// popup resized in one cell keeps that size for the column.
class TvlCustomDropDownEditData : public TvlCustomEditData {
public:
    using TvlCustomEditData::TvlCustomEditData;
    String ClassName() const override { return String::fromLatin1("TvlCustomDropDownEditData"); }
    bool PopupSizeChanged = false;
    int PopupWidth = 0;
    int PopupHeight = 0;
};

class TvlCustomDropDownEditViewData : public TvlCustomTextEditViewData {
public:
    using TvlCustomTextEditViewData::TvlCustomTextEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlCustomDropDownEditViewData"); }
    const TvlCustomDropDownEditProperties* Properties() const
    {
        return static_cast<const TvlCustomDropDownEditProperties*>(TvlCustomEditViewData::Properties());
    }
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    bool IsButtonPressable(const TvlCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) const override;
    bool IsButtonHeldPressed(const TvlCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) const override;
    int EditThemeState(const TvlCustomEditViewInfo* AViewInfo) const override;

    bool PopupOpen = false;
    bool HotAndPopup = false;
    bool KeepArrowPressed = false;
};

// ---- combo box properties ---------------------------------------------------------

enum TvlEditDropDownListStyle { lsEditFixedList, lsEditList, lsFixedList };

using TvlEditDrawItemEvent = TDelegate<void(TvlCustomComboBox* AControl, TvlCanvas* ACanvas, int AIndex,
                                            const TRect& ARect, TOwnerDrawState AState)>;
using TMeasureItemEvent =
    TDelegate<void(TvlCustomComboBox* AControl, int AIndex, TvlCanvas* ACanvas, int& AHeight)>;

class TvlCustomComboBoxProperties : public TvlCustomDropDownEditProperties {
public:
    explicit TvlCustomComboBoxProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomComboBoxProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TvlEditDropDownListStyle DropDownListStyle() const { return FDropDownListStyle; }
    void SetDropDownListStyle(TvlEditDropDownListStyle Value);
    int DropDownRows() const { return FDropDownRows; }
    // Only positive counts are taken.
    void SetDropDownRows(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    bool Revertable() const { return FRevertable; }
    void SetRevertable(bool Value) { FRevertable = Value; }
    TStringList* Items() const { return LookupItems(); }
    void SetItems(const TStrings* Value) { SetLookupItems(Value); }
    bool Sorted() const { return LookupItemsSorted(); }
    void SetSorted(bool Value) { SetLookupItemsSorted(Value); }
    bool DropDownAutoWidth() const { return PopupAutoSize(); }
    void SetDropDownAutoWidth(bool Value) { SetPopupAutoSize(Value); }
    bool DropDownSizeable() const { return PopupSizeable(); }
    void SetDropDownSizeable(bool Value) { SetPopupSizeable(Value); }
    int DropDownWidth() const { return PopupWidth(); }
    void SetDropDownWidth(int Value) { SetPopupWidth(Value); }

    // Overrides.
    int GetDropDownPageRowCount() const override { return FDropDownRows; }
    TvlEditEditingStyle GetEditingStyle() const override;
    // A combo box keeps its items even under a mask.
    bool HasLookupData() const override { return true; }
    bool DropDownOnClick() const override { return FDropDownListStyle == lsFixedList; }
    TvlEditPopupWindowClass GetPopupWindowClass() const override;
    TvlCustomEditClass GetContainerClass() const override;
    TvlTextEditLookupDataClass GetLookupDataClass() const override;
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;

    TvlEditDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    TvlEditDropDownListStyle FDropDownListStyle = lsEditList;
    int FDropDownRows = 8;
    int FItemHeight = 0;
    bool FRevertable = false;
};

class TvlComboBoxProperties : public TvlCustomComboBoxProperties {
public:
    explicit TvlComboBoxProperties(TPersistent* AOwner) : TvlCustomComboBoxProperties(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlComboBoxProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// The edit area of a fixed list drawn by the owner (OnDrawItem).
class TvlCustomComboBoxViewInfo : public TvlCustomTextEditViewInfo {
public:
    TvlCustomComboBoxViewInfo();
    String ClassName() const override { return String::fromLatin1("TvlCustomComboBoxViewInfo"); }
    // Sets the canvas for the item's state and calls OnDrawItem.
    virtual void DrawItem(TvlCanvas* ACanvas, TRect& R);
    // The item drawn in the edit area; -1: none.
    int ItemIndex = -1;
};

class TvlCustomComboBoxViewData : public TvlCustomDropDownEditViewData {
public:
    using TvlCustomDropDownEditViewData::TvlCustomDropDownEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlCustomComboBoxViewData"); }
    const TvlCustomComboBoxProperties* Properties() const
    {
        return static_cast<const TvlCustomComboBoxProperties*>(TvlCustomEditViewData::Properties());
    }
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const override;
    bool IsComboBoxStyle() const override { return true; }
};

// Whether the owner draws the list items (OnDrawItem of the own or the
// repository item's properties).
bool IsComboBoxCustomDrawing(const TvlCustomComboBoxProperties* AProperties, const TvlCustomEdit* AEdit);
bool IsComboBoxCustomMeasuring(const TvlCustomComboBoxProperties* AProperties, const TvlCustomEdit* AEdit);

// ---- popup editor properties ------------------------------------------------------

class TvlCustomPopupEditProperties : public TvlCustomDropDownEditProperties {
public:
    explicit TvlCustomPopupEditProperties(TPersistent* AOwner);
    ~TvlCustomPopupEditProperties() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomPopupEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    // Not owned: the control stays the form's.
    TControl* PopupControl() const { return FPopupControl; }
    void SetPopupControl(TControl* Value);

    void FreeNotification(TComponent* AComponent) override;
    bool HasLookupListInPopup() const override { return false; }
    bool PopupCapturesFocus() const override { return true; }
    TvlEditPopupWindowClass GetPopupWindowClass() const override;
    TvlCustomEditClass GetContainerClass() const override;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    TControl* FPopupControl = nullptr;
};

class TvlPopupEditProperties : public TvlCustomPopupEditProperties {
public:
    explicit TvlPopupEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlPopupEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// ---- snapping a combo box list to whole rows ----------------------------------------

// What the list of a sizeable combo popup is when the user drags the grip.
struct TvlComboListSize {
    int Width = 0;
    int Height = 0;
};

// The list size for a requested one: the height becomes the sum of whole
// rows (scroll bars reserved as they show), the width at least the scroll
// bars. ARowHeights are the heights of all items in order; zero maxima are
// unlimited. False: nothing changes (the requested size is the current).
bool SnapComboListToRows(const std::vector<int>& ARowHeights, const TvlComboListSize& ACurrent,
                         TvlComboListSize& ANew, int AMaxWidth, int AMaxHeight, int AScrollWidth);

// ---- the drop-down editor ----------------------------------------------------------

// The look of the controls inside an editor's popup: it follows the editor's
// style (kind, native style, skin name).
class TvlEditPopupControlLookAndFeel : public TvlLookAndFeel {
public:
    explicit TvlEditPopupControlLookAndFeel(TvlCustomDropDownEdit* AEdit);
    String ClassName() const override { return String::fromLatin1("TvlEditPopupControlLookAndFeel"); }
    TvlCustomDropDownEdit* Edit() const { return FEdit; }
    // Takes the editor's values; each difference is reported as a change.
    void EditStyleChanged();

private:
    TvlCustomDropDownEdit* FEdit;
};

// The masked editor with a drop-down button and a popup window: opening,
// closing with a reason (the first one wins), the popup events and posting
// the chosen value.
// The text of a drop-down editor: no hint over it while the popup is open.
class TvlCustomDropDownInnerEdit : public TvlCustomInnerTextEdit {
public:
    using TvlCustomInnerTextEdit::TvlCustomInnerTextEdit;
    String ClassName() const override { return String::fromLatin1("TvlCustomDropDownInnerEdit"); }

protected:
    void Dispatch(TMessage& Message) override;
};

class TvlCustomDropDownEdit : public TvlCustomMaskEdit, public IvlEditPopupWindowOwner {
public:
    explicit TvlCustomDropDownEdit(TComponent* AOwner, bool AIsInplace = false);
    ~TvlCustomDropDownEdit() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomDropDownEdit"); }
    void Initialize() override;

    TvlCustomDropDownEditProperties* Properties() const
    {
        return static_cast<TvlCustomDropDownEditProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomDropDownEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomDropDownEditProperties*>(TvlCustomEdit::ActiveProperties());
    }

    bool DroppedDown() const { return HasPopupWindow(); }
    // False closes (reason 0); True opens unless a show is pending already.
    void SetDroppedDown(bool Value);
    TvlCustomEditPopupWindow* PopupWindow() const { return FPopupWindow.get(); }
    TvlEditPopupControlLookAndFeel* PopupControlsLookAndFeel() const { return FPopupControlsLookAndFeel.get(); }
    int CloseUpReason() const { return FCloseUpReason; }
    void SetCloseUpReason(int Value) { FCloseUpReason = Value; }
    bool PopupSizeChanged() const { return FPopupSizeChanged; }
    bool IgnoreNextListMouseMove() const { return FIgnoreNextListMouseMove; }
    void SetIgnoreNextListMouseMove(bool Value) { FIgnoreNextListMouseMove = Value; }
    bool HotAndPopup() const { return FHotAndPopup; }
    // The popup is shown.
    bool HasPopupWindow() const override;
    // The container is focused or the popup is open.
    bool Focused() const;

    // Introduced.
    virtual bool CanDropDown() const { return true; }
    // Only while the popup is shown; the first reason wins.
    virtual void CloseUp(int AReason);
    virtual void DropDown();
    virtual TWinControl* GetPopupFocusedControl() const;

    // IvlEditPopupWindowOwner
    TRect GetPopupOwnerScreenBounds() const override;
    TSize GetPopupWindowClientPreferredSize() const override { return TSize{0, 0}; }
    TvlPopupHorzAlignment GetPopupHorzAlignment() const override;
    bool PopupCanFitToWorkArea() const override { return ActiveProperties()->PopupCanFitToWorkArea(); }
    TvlLookAndFeelKind GetPopupLookAndFeelKind() const override;
    void PopupCloseUp(int AReason) override { CloseUp(AReason); }
    void DoFinalizePopup() override;
    void PositionPopupWindowChildren(const TRect& AClientRect) override;
    // After the user resized a sizeable popup.
    void StorePopupSize() override;

    void Activate(TvlCustomEditData*& AEditData) override;
    void ActivateByKey(QChar AKey, TvlCustomEditData*& AEditData) override;
    void ActivateByMouse(TShiftState AShift, int AX, int AY, TvlCustomEditData*& AEditData) override;
    bool Deactivate() override;
    bool WantTabKey() const override;
    bool IsClickKey(uint16_t Key, TShiftState Shift) const override;
    void PasteFromClipboard() override;

protected:
    TvlInnerEditClass GetInnerEditClass() const override;
    TvlCustomDropDownEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);

    virtual void CreatePopupWindow();
    virtual void DoCloseUp();
    virtual void DoInitPopup();
    virtual void DoPopup();
    virtual bool DoCloseQuery();
    virtual void InitializeLookupData();
    virtual void InitializePopupWindow();
    virtual void PopupControlsLookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
    {
        (void)Sender;
        (void)AChangedValues;
    }
    virtual void SetupPopupWindow();
    virtual void PopupWindowClosed(TObject* Sender);
    virtual void PopupWindowCloseQuery(TObject* Sender, bool& CanClose);
    virtual void PopupWindowClosing(TObject* Sender) { (void)Sender; }
    virtual void PopupWindowShowing(TObject* Sender) { (void)Sender; }
    virtual void PopupWindowShowed(TObject* Sender);
    // The lookup list follows pasted text (the posted synchronisation).
    virtual void SynchronizeLookupData();
    // A show message for the popup waits in the queue.
    bool IsShowPending() const;
    // The keyboard focus lies in the open popup.
    bool IsFocusInPopup() const;

    // Overrides.
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    TvlEditDataClass GetEditDataClass() const override;
    TvlContainerStyleValues GetNotPublishedStyleValues() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData() override;
    void ContainerStyleChanged(TObject* Sender) override;
    bool RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift, bool IsMouseEvent) override;
    void DoButtonDown(int AButtonVisibleIndex) override;
    void DoEditKeyDown(uint16_t& Key, TShiftState Shift) override;
    void DoEditKeyPress(QChar& Key) override;
    void TabKeyPressed(TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    bool CanSendActivationKey(QChar Key) const override;
    void InitializeEditData() override;
    bool CanNavigateLookupItems(bool AForWheel) const override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoExit() override;
    void DoFocusChanged() override;
    void Dispatch(TMessage& Message) override;

private:
    void killShowMessage();
    void postPopupKeyChar(QChar Key);
    void popupControlsLookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
    {
        PopupControlsLookAndFeelChanged(Sender, AChangedValues);
    }
    TvlCustomDropDownEditData* dropDownEditData() const;

    bool FActivatingByMouse = false;
    bool FHotAndPopup = false;
    std::unique_ptr<TvlEditPopupControlLookAndFeel> FPopupControlsLookAndFeel;
    bool FInitPopupDone = false;
    bool FIgnoreNextListMouseMove = false;
    bool FPopupSizeChanged = false;
    bool FLookAndFeelCreated = false;
    int FCloseUpReason = vlpcrOther;
    std::unique_ptr<TvlCustomEditPopupWindow> FPopupWindow;
};

// ---- the combo box -------------------------------------------------------------------

// The popup of a combo box: sized by the rows of its list.
class TvlComboBoxPopupWindow : public TvlCustomEditPopupWindow {
public:
    using TvlCustomEditPopupWindow::TvlCustomEditPopupWindow;
    String ClassName() const override { return String::fromLatin1("TvlComboBoxPopupWindow"); }
    void CalculateSize() override;
};

class TvlCustomComboBoxListBox : public TvlCustomEditListBox {
public:
    explicit TvlCustomComboBoxListBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomComboBoxListBox"); }
    TvlCustomComboBox* Combo() const;
    const TvlCustomComboBoxProperties* ComboProperties() const;

    // The sum of the first ARowCount rows' heights.
    int GetHeight(int ARowCount) const override;
    // The same within a popup at most AMaxHeight tall (rows that wrap
    // measure again when a scroll bar will take their room).
    virtual int GetHeight(int ARowCount, int AMaxHeight) const
    {
        (void)AMaxHeight;
        return GetHeight(ARowCount);
    }
    bool DoDrawItem(int AIndex, const TRect& R, TOwnerDrawState AState) override;
    String GetItemText(int AIndex) const override;
    using TvlCustomEditListBox::GetItemHeight;
    // The height of one row (-1: the rows' common height).
    virtual int GetItemHeight(int AIndex) const
    {
        (void)AIndex;
        return TvlCustomEditListBox::GetItemHeight();
    }
    // The rows shown are as high as the popup was sized for.
    int MeasureItemHeight(int Index) const override { return GetItemHeight(Index); }
    void RecreateWindow() override;

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
};

class TvlComboBoxListBox : public TvlCustomComboBoxListBox {
public:
    using TvlCustomComboBoxListBox::TvlCustomComboBoxListBox;
    String ClassName() const override { return String::fromLatin1("TvlComboBoxListBox"); }
    // ItemHeight when positive, else the font's; OnMeasureItem may change a row's.
    int GetItemHeight(int AIndex) const override;
    // Moving the highlight may scroll the list under a still pointer: the
    // mouse move that follows does not hot-track.
    void SetItemIndex(int Value) override;

protected:
    // The OnMeasureItem handler of the properties or their repository item.
    void DoMeasureItem(int AIndex, int& AHeight) const;
    // A left click on an item chooses it and closes with reason 4.
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TvlComboBoxLookupData : public TvlCustomTextEditLookupData {
public:
    using TvlCustomTextEditLookupData::TvlCustomTextEditLookupData;
    String ClassName() const override { return String::fromLatin1("TvlComboBoxLookupData"); }
    // The list's client size: the first DropDownRows rows, the widest item
    // + 4, and the scroll bars the limits need.
    TSize GetListPreferredSizeWithin(int AMaxHeight, int AMaxWidth) const;
    void InitializeList(TWinControl* AParent) override;
    using TvlCustomTextEditLookupData::GetItemCount;

protected:
    std::function<TvlCustomEditListBox*(TComponent* AOwner)> GetListBoxClass() const override;
};

// The combo box's text: a mouse click in it is no click of the combo box,
// which clicks when an item is chosen.
class TvlCustomComboBoxInnerEdit : public TvlCustomDropDownInnerEdit {
public:
    using TvlCustomDropDownInnerEdit::TvlCustomDropDownInnerEdit;
    String ClassName() const override { return String::fromLatin1("TvlCustomComboBoxInnerEdit"); }

protected:
    void Dispatch(TMessage& Message) override;
};

class TvlCustomComboBox : public TvlCustomDropDownEdit {
public:
    explicit TvlCustomComboBox(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCustomComboBox"); }
    void Initialize() override;
    TvlCustomComboBoxProperties* Properties() const
    {
        return static_cast<TvlCustomComboBoxProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomComboBoxProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomComboBoxProperties*>(TvlCustomEdit::ActiveProperties());
    }
    TvlComboBoxLookupData* ComboLookupData() const { return static_cast<TvlComboBoxLookupData*>(LookupData()); }
    TvlComboBoxListBox* ListBox() const;

    // An empty combo box does not open.
    bool CanDropDown() const override;
    TSize GetPopupWindowClientPreferredSize() const override;
    bool CanResizePopupClient(TSize& AClientSize) const override;
    void Activate(TvlCustomEditData*& AEditData) override;
    void DblClick() override;
    bool CanSpellCheck() const override;

protected:
    TvlCustomComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    TvlInnerEditClass GetInnerEditClass() const override;
    void ChangeHandler(TObject* Sender) override;
    // Dragging from the editor into the open list tracks its items.
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void PopupWindowShowed(TObject* Sender) override;
    void SetupPopupWindow() override;
    void InitializePopupWindow() override;
};

class TvlComboBox : public TvlCustomComboBox {
public:
    explicit TvlComboBox(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlComboBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlComboBoxProperties* Properties() const
    {
        return static_cast<TvlComboBoxProperties*>(TvlCustomEdit::Properties());
    }

protected:
    TvlComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// ---- the popup editor ------------------------------------------------------------------

class TvlPopupEditPopupWindow : public TvlCustomEditPopupWindow {
public:
    TvlPopupEditPopupWindow(TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit);
    String ClassName() const override { return String::fromLatin1("TvlPopupEditPopupWindow"); }

protected:
    std::unique_ptr<TvlCustomEditPopupWindowViewInfo> CreateEditViewInfo() const override
    {
        return std::make_unique<TvlPopupEditPopupWindowViewInfo>();
    }
};

class TvlCustomPopupEdit : public TvlCustomDropDownEdit {
public:
    explicit TvlCustomPopupEdit(TComponent* AOwner, bool AIsInplace = false);
    ~TvlCustomPopupEdit() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomPopupEdit"); }
    TvlCustomPopupEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomPopupEditProperties*>(TvlCustomEdit::ActiveProperties());
    }
    TvlCustomPopupEditProperties* Properties() const
    {
        return static_cast<TvlCustomPopupEditProperties*>(TvlCustomEdit::Properties());
    }

    // Sets the close reason and closes the popup after the current message
    // (a control inside the popup may call it).
    virtual void CloseWithReason(int AReason);
    bool CanDropDown() const override;
    TSize GetPopupWindowClientPreferredSize() const override;
    void PositionPopupWindowChildren(const TRect& AClientRect) override;
    TWinControl* GetPopupFocusedControl() const override;

protected:
    TvlCustomPopupEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    virtual void RestorePopupControl();
    virtual void SavePopupControlData();
    // Raises "Circular referencing is not allowed" for a control that holds
    // the editor, or is the popup.
    void DoInitPopup() override;
    void SetupPopupWindow() override;
    void PopupWindowClosed(TObject* Sender) override;

private:
    // The hosted control's place before it went into the popup.
    TAlign FPrevPopupControlAlign = alNone;
    TRect FPrevPopupControlBounds;
    TWinControl* FPrevPopupControlParent = nullptr;
    bool FPrevPopupControlVisible = false;
    TFormBorderStyle FPrevFormBorderStyle = bsSizeable;
    // The control while it is in the popup: set up again while open (its
    // properties changed), the popup must not become its saved home.
    TControl* FHostedControl = nullptr;
};

class TvlPopupEdit : public TvlCustomPopupEdit {
public:
    explicit TvlPopupEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlPopupEdit"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlPopupEditProperties* Properties() const
    {
        return static_cast<TvlPopupEditProperties*>(TvlCustomEdit::Properties());
    }

protected:
    TvlPopupEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// ---- filter helpers --------------------------------------------------------------------

// A filter value editor of the drop-down family keeps its buttons.
class TvlFilterDropDownEditHelper : public TvlFilterMaskEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TClassInfo& StaticClassInfo();
    bool KeepsEditButtons() const override { return true; }
};

class TvlFilterComboBoxHelper : public TvlFilterDropDownEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TClassInfo& StaticClassInfo();
    static const TvlFilterComboBoxHelper* Instance();
    TvlClass FilterEditClass() const override;
    // The mask editor's set-up, then a plain edit list of eight rows
    // without glyph, immediate drop-down or cycling.
    void InitializeProperties(TvlCustomEditProperties* AProperties, const TvlCustomEditProperties* ASource,
                              bool AKeepButtons) const override;

protected:
    // For editors whose filter values are a fixed list of texts: AProperties
    // list exactly ATexts, fixed, without defaults provider or handlers.
    void InitializeFixedList(TvlCustomEditProperties* AProperties, const QStringList& ATexts) const;
    // The chosen row of a filter editor that is a combo box (-1: none).
    static int FilterItemIndex(const TvlCustomEdit* AEdit);
    static void SetFilterItemIndex(TvlCustomEdit* AEdit, int AIndex);
};

// Registers the combo box's filter helper at start-up.
void AddvlDropDownEditUnit(TStartupList& AList);
