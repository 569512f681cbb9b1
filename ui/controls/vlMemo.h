// vlMemo.h - the multi-line text editor: its settings (scroll bars, word
// wrap, Enter and Tab as text, a fixed number of visible lines), the inner
// memo that edits the text behind the same input gate as the single-line
// editors, and the multi-line drawing of a value in a cell.
#pragma once
#include <QPoint>

#include "platform/controls/StdCtrls.h"
#include "ui/foundation/vlScrollBar.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/editors/vlTextEdit.h"

class TStartupList;
class QPlainTextEdit;

// The memo's text as the editor keeps it: line breaks are CR LF, and a line
// feed followed by a carriage return is two breaks ("a LF CR b" is "a CR LF
// CR LF b"); any other lone CR or LF is a break as well.
String NormalizeMemoLineBreaks(const String& AText);

class TvlCustomMemoProperties : public TvlCustomTextEditProperties {
public:
    explicit TvlCustomMemoProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomMemoProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value) { setChanged(FScrollBars, Value); }
    // 0: as many lines as the height holds; negative counts are 0.
    int VisibleLineCount() const { return FVisibleLineCount; }
    void SetVisibleLineCount(int Value) { setChanged(FVisibleLineCount, std::max(0, Value)); }
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { setChanged(FWantReturns, Value); }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { setChanged(FWantTabs, Value); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { setChanged(FWordWrap, Value); }
    // The horizontal part of the edit alignment.
    TAlignment HorzAlignment() const { return Alignment()->Horz(); }
    void SetHorzAlignment(TAlignment Value) { Alignment()->SetHorz(Value); }

    bool HandlesTabKey() const override { return FWantTabs; }
    bool IsMultiLine() const override { return true; }
    // Unless the full text is asked for: the first line, at most 250
    // characters.
    String GetDisplayText(const Variant& AEditValue, bool AFullText = false, bool AIsInplace = true) const override;
    TvlCustomEditClass GetContainerClass() const override;
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    template <class T>
    void setChanged(T& AField, T Value)
    {
        if (Value == AField)
            return;
        AField = Value;
        Changed();
    }
    TScrollStyle FScrollBars = ssNone;
    int FVisibleLineCount = 0;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
};

class TvlMemoProperties : public TvlCustomMemoProperties {
public:
    using TvlCustomMemoProperties::TvlCustomMemoProperties;
    String ClassName() const override { return String::fromLatin1("TvlMemoProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

class TvlCustomMemoViewInfo : public TvlCustomTextEditViewInfo {
public:
    String ClassName() const override { return String::fromLatin1("TvlCustomMemoViewInfo"); }
};

class TvlCustomMemoViewData : public TvlCustomTextEditViewData {
public:
    using TvlCustomTextEditViewData::TvlCustomTextEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlCustomMemoViewData"); }
    const TvlCustomMemoProperties* Properties() const
    {
        return static_cast<const TvlCustomMemoProperties*>(TvlCustomEditViewData::Properties());
    }
    // Edit-control layout, tabs expanded, the text kept inside on the left,
    // the horizontal alignment, and word and character breaks while the
    // lines wrap; the text starts at the top.
    uint32_t GetDrawTextFlags() const override;
    void GetContentOffsets(TRect& AOffsets) const override;
    int GetMaxLineCount() const override;
    TSize MeasureContentCore(TvlCanvas* ACanvas, const Variant& AEditValue,
                             const TvlEditMeasureParams& AParams) const override;

protected:
    void InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace, const TvlEditMeasureParams& AMeasureParams,
                                         TSize& ASize, TSize& AMinContentSize,
                                         TvlCustomEditViewInfo* AViewInfo) override;
};

// What a memo editor asks of its inner memo beyond a text edit's.
class IvlInnerMemo : public IvlInnerTextEdit {
public:
    // x: the character in the line, y: the line.
    virtual QPoint GetCaretPos() const = 0;
    virtual TStrings* GetLines() const = 0;
    virtual TScrollStyle GetScrollBars() const = 0;
    virtual bool GetWantReturns() const = 0;
    virtual bool GetWantTabs() const = 0;
    virtual bool GetWordWrap() const = 0;
    virtual void SetCaretPos(const QPoint& Value) = 0;
    virtual void SetScrollBars(TScrollStyle Value) = 0;
    virtual void SetWantReturns(bool Value) = 0;
    virtual void SetWantTabs(bool Value) = 0;
    virtual void SetWordWrap(bool Value) = 0;
};

class TvlCustomMemo;

// The memo inside a memo editor: every way text gets in (keys, clipboard
// keys, drops, middle-click paste, input-method commits) passes the
// editor's checks first, and replaced text has its line breaks made whole.
class TvlCustomInnerMemo : public TMemo, public IvlInnerMemo {
public:
    explicit TvlCustomInnerMemo(TvlCustomEdit* AEdit);
    ~TvlCustomInnerMemo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomInnerMemo"); }
    TvlCustomEdit* Container() const { return FContainer; }
    // The text with CR LF between lines.
    String MemoText() const;
    bool CanFocus() const override;

    // IvlCustomInnerEdit
    TWinControl* GetControl() override { return this; }
    TvlCustomEdit* GetControlContainer() override { return FContainer; }
    LRESULT CallDefWndProc(UINT AMsg, WPARAM WParam, LPARAM LParam) override;
    Variant GetEditValue() const override { return Variant(MemoText()); }
    TNotifyEvent GetOnChange() const override { return OnChange; }
    bool GetReadOnly() const override { return ReadOnly(); }
    void LockBounds(bool ALock) override;
    void SafelySetFocus() override;
    void SetEditValue(const Variant& Value) override;
    void SetParent(TWinControl* Value) override { TWinControl::SetParent(Value); }
    void SetOnChange(const TNotifyEvent& Value) override { OnChange = Value; }
    void SetReadOnly(bool Value) override { TMemo::SetReadOnly(Value); }

    // IvlInnerTextEdit
    void ClearSelection() override;
    void CopyToClipboard() override;
    TAlignment GetAlignment() const override { return FAlignment; }
    bool GetAutoSelect() const override { return FAutoSelect; }
    TvlEditCharCase GetCharCase() const override { return FCharCase; }
    TvlEditEchoMode GetEchoMode() const override { return eemNormal; }
    int GetFirstVisibleCharIndex() const override;
    bool GetHideSelection() const override { return FHideSelection; }
    QChar GetImeLastChar() const override { return QChar(0); }
    TvlImeMode GetImeMode() const override { return FImeMode; }
    String GetImeName() const override { return FImeName; }
    bool GetInternalUpdating() const override { return FKeyConsumed; }
    int GetMaxLength() const override { return FMaxLength; }
    bool GetMultiLine() const override { return true; }
    bool GetOEMConvert() const override { return false; }
    TNotifyEvent GetOnSelChange() const override { return OnSelChange; }
    QChar GetPasswordChar() const override { return QChar(0); }
    int GetSelLength() const override;
    int GetSelStart() const override;
    String GetSelText() const override;
    bool GetUseLeftAlignmentOnEditing() const override { return false; }
    void SelectAll() override;
    void SetAlignment(TAlignment Value) override;
    void SetAutoSelect(bool Value) override { FAutoSelect = Value; }
    void SetCharCase(TvlEditCharCase Value) override { FCharCase = Value; }
    void SetEchoMode(TvlEditEchoMode) override {}
    void SetHideSelection(bool Value) override { FHideSelection = Value; }
    void SetInternalUpdating(bool Value) override { FKeyConsumed = Value; }
    void SetImeMode(TvlImeMode Value) override;
    void SetImeName(const String& Value) override { FImeName = Value; }
    void SetMaxLength(int Value) override { FMaxLength = std::max(0, Value); }
    void SetOEMConvert(bool) override {}
    void SetOnSelChange(const TNotifyEvent& Value) override { OnSelChange = Value; }
    void SetPasswordChar(QChar) override {}
    void SetSelLength(int Value) override;
    void SetSelStart(int Value) override;
    // Replaces the selection (the owner's rules are its caller's).
    void SetSelText(const String& Value) override;
    void SetUseLeftAlignmentOnEditing(bool) override {}
    String GetTextHint() const override { return FTextHint; }
    void SetTextHint(const String& Value) override;

    // IvlInnerMemo
    QPoint GetCaretPos() const override;
    TStrings* GetLines() const override { return Lines(); }
    TScrollStyle GetScrollBars() const override { return FScrollBars; }
    bool GetWantReturns() const override { return FWantReturns; }
    bool GetWantTabs() const override { return FWantTabs; }
    bool GetWordWrap() const override { return FWordWrap; }
    void SetCaretPos(const QPoint& Value) override;
    void SetScrollBars(TScrollStyle Value) override;
    void SetWantReturns(bool Value) override { FWantReturns = Value; }
    void SetWantTabs(bool Value) override { FWantTabs = Value; }
    void SetWordWrap(bool Value) override;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Replaces the selection as a paste or an input method would: only
    // when the owner allows editing, with the line breaks made whole.
    void ReplaceSel(const String& AText);

    // Fired after the selection was set through the interface.
    TNotifyEvent OnSelChange;

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void InitializeWidget() override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    bool WantsKey(uint16_t Key) const override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Click() override;
    void DblClick() override;
    void DoEnter() override;
    void DoExit() override;

private:
    class TWidget;
    friend class TWidget;
    QPlainTextEdit* memo() const;
    void applyWidgetSettings();
    // Routes what the widget would do by itself through the editor first.
    bool routeShortcut(int AKey, Qt::KeyboardModifiers AModifiers, bool AIsPaste, bool AIsCut, bool AIsCopy,
                       bool AIsUndo);
    bool roomFor(const String& AText, String& AFitting) const;

    TvlCustomEdit* FContainer;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = false;
    TvlEditCharCase FCharCase = ecNormal;
    bool FHideSelection = true;
    TvlImeMode FImeMode = imDontCare;
    String FImeName;
    bool FKeyConsumed = false;
    int FLockBoundsCount = 0;
    int FMaxLength = 0;
    TScrollStyle FScrollBars = ssNone;
    int FSettingText = 0;
    String FTextHint;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
};

class TvlCustomMemo : public TvlCustomTextEdit {
public:
    explicit TvlCustomMemo(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCustomMemo"); }
    void Initialize() override;
    TvlCustomMemoProperties* Properties() const
    {
        return static_cast<TvlCustomMemoProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomMemoProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomMemoProperties*>(TvlCustomEdit::ActiveProperties());
    }
    // nullptr while the inner memo is not made.
    IvlInnerMemo* InnerMemo() const;
    TStrings* Lines() const;
    void SetLines(const TStrings* Value);

    // Enter when WantReturns is on or Ctrl is held; Tab when WantTabs is
    // on or AAlwaysWantTab.
    virtual bool WantsKey(uint16_t Key, TShiftState Shift, bool AAlwaysWantTab) const;
    // When focused with MaxLength, the text is cut to the room left.
    void SetSelText(const String& AText) override;
    void ClearSelection() override;
    void CutToClipboard() override;
    bool IsTextEditable() const override { return true; }
    bool WantTabKey() const override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    bool IsAutoSizeActive() const override;
    bool HasScrollBars() const override;

protected:
    TvlCustomMemo(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    TvlInnerEditClass GetInnerEditClass() const override;
    bool CanKeyDownModifyEdit(uint16_t Key, TShiftState Shift) const override;
    bool CanSendActivationKey(QChar Key) const override;
    void DoEditKeyDown(uint16_t& Key, TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    void AdjustInnerEditPosition() override;
    void GetEditSizeProperties(TvlEditSizeProperties& AMeasureParams) const override;

private:
    friend class TvlCustomInnerMemo;
    void synchronizeChange();
    bool FScrollBarsApplied = false;
    bool FClearingSelection = false;
    bool FPositioning = false;
};

class TvlMemo : public TvlCustomMemo {
public:
    explicit TvlMemo(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlMemo"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlMemoProperties* Properties() const { return static_cast<TvlMemoProperties*>(TvlCustomEdit::Properties()); }
    void SetProperties(const TvlMemoProperties* Value) { TvlCustomEdit::SetProperties(Value); }

protected:
    TvlMemo(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// Filter values of a memo column: only "like", "not like", "is blank" and
// "is not blank".
class TvlFilterMemoHelper : public TvlFilterTextEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TvlFilterMemoHelper* Instance();
    TvlClass FilterEditClass() const override;
    TvlFilterControlOperators SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                 TvlValueTypeClass AValueTypeClass, bool AExtended) const override;
};

// Registers "Memo" and its filter helper.
void AddvlMemoUnit(TStartupList& AList);
