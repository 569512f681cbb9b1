// StdCtrls.h - the standard controls: label, edit, memo, buttons, check and
// radio boxes, group box, combo and list boxes. Those built on Qt widgets
// report every change through WindowProc and paint through WM_PAINT.
#pragma once
#include <memory>
#include <utility>

#include "platform/controls/Controls.h"
#include "platform/rtl/StringList.h"

class QAbstractItemView;
class QListView;
class QListWidget;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// A combo box's list opens and closes (CN_COMMAND notifications).
enum : uint16_t { CBN_DROPDOWN = 7, CBN_CLOSEUP = 8 };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Text drawn on the parent; AutoSize fits the bounds to the text.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TLabel"); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; Invalidate(); }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value) { FLayout = Value; Invalidate(); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; Invalidate(); }
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value) { FShowAccelChar = Value; Invalidate(); }

protected:
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void adjustBounds();
    uint32_t drawFlags() const;

private:
    bool FAutoSize = true, FWordWrap = false, FTransparent = false, FShowAccelChar = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TEdit"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; UpdateWidget(); }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value; UpdateWidget(); }
    // A frame round the text (published as BorderStyle bsSingle / bsNone).
    bool HasBorder() const { return FHasBorder; }
    void SetHasBorder(bool Value) { FHasBorder = Value; UpdateWidget(); }
    // Entered other than by a click, the edit chooses its whole text.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    TNotifyEvent OnChange;

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void UpdateWidget() override;
    void Dispatch(TMessage& Message) override;
    void DoEnter() override;
    bool ToolkitPaints() const override { return true; }
    bool WantsKey(uint16_t) const override { return false; }
    virtual void Change();

private:
    bool FReadOnly = false;
    int FMaxLength = 0;
    bool FHasBorder = true;
    bool FAutoSelect = true;
};

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;
    String ClassName() const override { return String::fromLatin1("TMemo"); }
    TStrings* Lines() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; UpdateWidget(); }
    // Puts the caret on the line (at the text's end for the last line, so
    // that the memo goes on following what is added) and scrolls it into view.
    // Of lines held back while a read-only memo was hidden, the widget takes
    // a few milliseconds' worth a turn of the loop: a line among them is
    // shown once the widget has taken it.
    void ShowLine(int Index);
    // Where the last line shown put the caret, while it is there and not at
    // the text's end; -1 otherwise, and while that line waits to be taken.
    int ShownLineCaret();
    // Forgets a line asked for by ShowLine that still waits among lines the
    // widget has not taken, so that it is not shown when taken; whether one
    // waited.
    bool ForgetLineWaiting() { return std::exchange(FLineAsked, -1) >= 0; }
    TNotifyEvent OnChange;

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void UpdateWidget() override;
    void Dispatch(TMessage& Message) override;
    bool ToolkitPaints() const override { return true; }
    bool WantsKey(uint16_t Key) const override { return Key == VK_RETURN; }
    void TextNeeded() const override;

private:
    class TMemoLines;
    void linesChanged(TObject* Sender);
    // Brings the widget's text up to the lines: new lines at the end are
    // appended, anything else rewrites the whole text. Unless all are asked
    // for, a long run of new lines is appended a few milliseconds' worth at
    // a time, the rest at the loop's next turns.
    void syncWidgetLines(bool all = true);
    // Puts the caret on a line the widget holds.
    void revealLine(int Index);
    void queueCatchUp();
    std::unique_ptr<TMemoLines> FLines;
    // Sees the widget shown, to take the lines held back while it was not.
    std::unique_ptr<QObject> FShowWatch;
    // The lines the widget holds, as of the lines' count of rewrites then.
    int FShownCount = 0;
    uint64_t FShownRewrites = 0;
    // The lines changed since FText was made from them.
    bool FTextStale = false;
    bool FReadOnly = false;
    bool FSyncing = false;
    bool FCatchUpQueued = false;
    // Lines were held back while the widget was hidden, and some still wait.
    bool FHeldWhileHidden = false;
    // The line asked for while it waited among them; the caret the last line
    // shown was given.
    int FLineAsked = -1;
    int FShownCaret = -1;
};

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);

protected:
    bool ToolkitPaints() const override { return true; }
};

// Where a push button's glyph sits beside its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A push button. Return clicks the focused button, or the form's Default
// button while no button has the focus; Escape clicks a Cancel button; a
// click sets the form's ModalResult. The toolkit draws it, unless a class
// paints it itself (OwnerDraw): then the button behaves as the system's
// owner-drawn button does (pressed while the left button is held over it,
// Space presses it, a release over it clicks) and asks for each paint with
// CN_DRAWITEM.
class TCustomButton : public TButtonControl {
public:
    explicit TCustomButton(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TCustomButton"); }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Clicks the button as a user would (OnClick, then the form's ModalResult).
    void Click() override;

protected:
    virtual bool OwnerDraw() const { return false; }
    // The button became (or stopped being) the one that Return clicks.
    virtual void SetButtonStyle(bool ADefault);
    // Return clicks this button.
    bool Active() const { return FActive; }
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void UpdateWidget() override;
    bool ToolkitPaints() const override { return !OwnerDraw(); }
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

private:
    void setPushed(bool Value);
    void ownerDrawDefault(TMessage& Message);
    TModalResult FModalResult = mrNone;
    bool FDefault = false, FCancel = false, FWordWrap = false;
    bool FActive = false;
    bool FPushed = false;    // drawn pressed (ODS_SELECTED)
    bool FTracking = false;  // the left button went down on it and is held
};

class TButton : public TCustomButton {
public:
    explicit TButton(TComponent* AOwner) : TCustomButton(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TButton"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
};

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TCheckBox"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    // Goes through WindowProc as BM_SETCHECK; OnClick follows, as it did.
    void SetState(TCheckBoxState Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; UpdateWidget(); }
    // taLeftJustify puts the caption left of the box.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; UpdateWidget(); }

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void UpdateWidget() override;
    void Dispatch(TMessage& Message) override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

// Checking one radio button unchecks its siblings with the same parent.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TRadioButton"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    // taLeftJustify puts the caption left of the circle.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; UpdateWidget(); }

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void UpdateWidget() override;
    void Dispatch(TMessage& Message) override;
    // The arrow keys move to the previous or next radio button of the same
    // parent and check it.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TGroupBox"); }

protected:
    void AdjustClientRect(TRect& R) const override;
    void Paint() override;
};

class TItemsControl : public TWinControl {
public:
    explicit TItemsControl(TComponent* AOwner);
    ~TItemsControl() override;
    TStrings* Items() const { return FItems.get(); }
    int ItemIndex() const { return FItemIndex; }
    // Goes through WindowProc (CB_SETCURSEL / LB_SETCURSEL); -1 clears.
    void SetItemIndex(int Value);

protected:
    bool ToolkitPaints() const override { return true; }
    virtual void ItemsChanged() = 0;
    virtual UINT SetCurSelMessage() const = 0;
    // The rows the control shows and the text of one (the items, unless a
    // descendant keeps no items).
    virtual int ItemCount() const { return FItems->Count(); }
    virtual String ItemString(int Index) const { return FItems->Strings(Index); }
    void Dispatch(TMessage& Message) override;
    int FItemIndex = -1;

private:
    void itemsChanged(TObject*) { ItemsChanged(); }
    std::unique_ptr<TStringList> FItems;
};

class TComboBox;

// The list a combo box drops down: a top-level window of its own, known by
// its handle, with our own scroll bars. The box owns it and gives the
// toolkit's drop-down its view. A request sent to it as WM_VSCROLL with
// SB_THUMBTRACK or SB_THUMBPOSITION and a position in the high word
// scrolls it there, as the user's drag would.
class TComboListWindow : public TWinControl {
public:
    explicit TComboListWindow(TComboBox* ABox);
    ~TComboListWindow() override;
    String ClassName() const override { return String::fromLatin1("TComboListWindow"); }
    TComboBox* Box() const { return FBox; }

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TComboBox;
    TComboBox* FBox;
};

// What GetComboBoxInfo tells of a combo box: its text area and button
// (client coordinates), the button's state (STATE_SYSTEM_INVISIBLE for a
// simple box) and its windows (no edit window of ours: the toolkit's).
struct COMBOBOXINFO {
    uint32_t cbSize = 52;
    TRect rcItem;
    TRect rcButton;
    uint32_t stateButton = 0;
    HWND hwndCombo = nullptr;
    HWND hwndItem = nullptr;
    HWND hwndList = nullptr;
};
bool GetComboBoxInfo(HWND Combo, COMBOBOXINFO& Info);

class TComboBox : public TItemsControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    String ClassName() const override { return String::fromLatin1("TComboBox"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value) { FStyle = Value; UpdateWidget(); }
    // The drop-down button in client coordinates (empty for a simple box).
    TRect ButtonRect();
    // The list is open; opening and closing it send CN_COMMAND with
    // CBN_DROPDOWN and CBN_CLOSEUP.
    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool Value);
    TNotifyEvent OnChange;
    // The drop-down list's window (made with the box's).
    TComboListWindow* ListWindow() const { return FList; }

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void DestroyWidget() override;
    void UpdateWidget() override;
    void Dispatch(TMessage& Message) override;
    void ItemsChanged() override;
    UINT SetCurSelMessage() const override { return CB_SETCURSEL; }
    bool WantsKey(uint16_t) const override { return false; }

private:
    friend class TComboWidget;
    TComboBoxStyle FStyle = csDropDown;
    bool FDroppedDown = false;
    TComboListWindow* FList = nullptr;  // our component
};

class TListBox : public TItemsControl {
public:
    explicit TListBox(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TListBox"); }

    // Several items may be selected (with Ctrl and Shift); ItemIndex is
    // then the item with the caret.
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    // The selection lives in the window: nothing is selected without one.
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const;
    void ClearSelection();
    // The first item shown at the top.
    int TopIndex() const;
    void SetTopIndex(int Value);
    // The item at P (client coordinates); -1 on no item with Existing, else
    // the index the point would have (clamped to the count).
    int ItemAtPos(TPoint P, bool Existing) const;
    TRect ItemRect(int Index) const;
    // Typing the start of an item selects it; a pause of AutoCompleteDelay
    // ms starts the search anew. How the search runs is the descendants'.
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    unsigned AutoCompleteDelay() const { return FAutoCompleteDelay; }
    void SetAutoCompleteDelay(unsigned Value) { FAutoCompleteDelay = Value; }
    // Above 0, items run top to bottom and on in further columns, each the
    // client width divided by Columns, as many rows as the height holds;
    // columns beyond the width scroll sideways a column at a time, and the
    // top index is then the first item of the first column shown.
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    // A virtual list holds no items: it knows only how many rows it has
    // (Count, set with SetCount) and asks DoGetData for the text of a row
    // when it paints that row; nothing is kept per row. Switching makes
    // the window anew.
    bool Virtual() const { return FVirtual; }
    void SetVirtual(bool Value);
    // The rows: the virtual count, or the items held.
    int Count() const { return ItemCount(); }
    // Sets the number of rows of a virtual list; ignored otherwise.
    void SetCount(int Value);

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    // The view of a virtual list: a view over a model that reports the
    // count and asks DoGetData for the rows it shows, all rows one height,
    // nothing kept per row, and no search of its own (typing is the list
    // box's).
    std::unique_ptr<QAbstractItemView> CreateVirtualView(QWidget* ParentWidget);
    // The text of row Index of a virtual list.
    virtual String DoGetData(int Index) const { (void)Index; return String(); }
    int ItemCount() const override;
    String ItemString(int Index) const override;
    void UpdateWidget() override;
    void Dispatch(TMessage& Message) override;
    void ItemsChanged() override;
    UINT SetCurSelMessage() const override { return LB_SETCURSEL; }

    // The view when the window exists (either kind of list).
    QAbstractItemView* listView() const;
    // The list widget when the window exists and the list holds items.
    QListWidget* listWidget() const;

private:
    class TVirtualModel;
    friend class TVirtualModel;
    bool FVirtual = false;
    int FVirtualCount = 0;
    bool FMultiSelect = false;
    bool FAutoComplete = true;
    unsigned FAutoCompleteDelay = 500;
    int FColumns = 0;
};
