// vlCalc.h - the pocket calculator: an arithmetic engine that works on a
// display text it does not own, and the control that lays out, paints and
// drives its 27 buttons by mouse, keyboard and clipboard; and the number
// editor whose drop-down is that calculator working on the editor's text.
#pragma once
#include <array>
#include <cstdint>

#include "platform/rtl/Delegate.h"
#include "ui/foundation/vlControls.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/controls/vlTextEditFlagValues.h"
#include "ui/editors/vlDropDownEdit.h"

class TStartupList;
class TvlCustomCalcEdit;

// The buttons, in the order of their captions' table; cbNone is no button.
enum TvlCalcButtonKind {
    cbBack, cbCE, cbC, cbMC, cbMR, cbMS, cbMPlus,
    cb0, cb1, cb2, cb3, cb4, cb5, cb6, cb7, cb8, cb9,
    cbSign, cbDecimal, cbDivide, cbMultiply, cbSubtract, cbAdd, cbSqrt, cbPercent, cbReciprocal, cbEqual,
    cbNone
};
inline constexpr int vlCalcButtonCount = cbNone;

// What the engine shows: 0 a result (the next digit starts a new number),
// 1 a number being entered, 2 an error that only CE and C leave.
enum : uint8_t { csResult = 0, csEntering = 1, csError = 2 };

// The display and the signals of an engine; the calculator control is one,
// tests stand in their own.
class IvlCalcEngineHost {
public:
    virtual ~IvlCalcEngineHost() = default;
    virtual String GetDisplayText() const = 0;
    virtual void SetDisplayText(const String& AText) = 0;
    // A refused key or an error.
    virtual void Beep() = 0;
    // The engine changed the display.
    virtual void DisplayChanged() {}
    // A button is about to act; the host may change which.
    virtual void ButtonClicking(TvlCalcButtonKind& AKind) { (void)AKind; }
    // "=" or "%" has given a result.
    virtual void ResultShown() {}
    virtual void MemoryChanged() {}
    // One button press changes the display at most once for those who
    // listen: the press runs between a lock and an unlock that reports
    // whether the text changed.
    virtual void LockTextChange(bool ALock, bool AReport) { (void)ALock; (void)AReport; }
};

// The arithmetic of the calculator: one pending binary operation, one
// memory register and a digit limit, in extended precision; between steps
// the value lives only in the display text.
class TvlCalcEngine {
public:
    explicit TvlCalcEngine(IvlCalcEngineHost* AHost) : FHost(AHost) {}

    void ButtonClick(TvlCalcButtonKind AKind);
    // Clears the pending operation and the memory (a new layout does).
    void Reset();
    // The number on the display (0 in the error state and for a text that
    // is no number).
    long double GetNumber() const;
    // Shows x in the general format; a result that is not finite shows the
    // error instead, since no later key could read it back.
    void SetNumber(long double x);
    void BeginEntry();
    void ShowError();
    // The text as a number being entered: the locale's currency text and
    // thousand separators go, blanks are trimmed; anything that is not a
    // finite decimal number shows 0.
    void Paste(const String& AText);

    bool BeepOnError() const { return FBeepOnError; }
    void SetBeepOnError(bool Value) { FBeepOnError = Value; }
    uint8_t Precision() const { return FPrecision; }
    void SetPrecision(uint8_t Value) { FPrecision = Value; }
    uint8_t Status() const { return FStatus; }
    long double Memory() const { return FMemory; }
    TvlCalcButtonKind Operator() const { return FOperator; }
    long double Operand() const { return FOperand; }

private:
    void act(TvlCalcButtonKind AKind);
    void operation(TvlCalcButtonKind AKind);
    void setDisplay(const String& AText);
    void setMemory(long double Value);
    void beep() { if (FBeepOnError) FHost->Beep(); }
    int digitLimit() const { return FPrecision < 2 ? 2 : FPrecision; }

    IvlCalcEngineHost* FHost;
    bool FBeepOnError = true;
    long double FMemory = 0;
    TvlCalcButtonKind FOperator = cbEqual;  // "=" pending means none
    long double FOperand = 0;
    uint8_t FPrecision = 15;
    uint8_t FStatus = csResult;
    bool FPressing = false;
};

struct TvlCalcButton {
    TRect Bounds;
    bool Down = false;
    bool Grayed = false;
    TvlCalcButtonKind Kind = cbNone;
    String Text;
};

// The caption colour of a button, the same in every look: maroon for the
// clears, red for memory, operations and "=", blue for digits, sign and
// separator, navy for the functions.
TColor CalcButtonTextColor(TvlCalcButtonKind AKind);

using TvlButtonClickEvent = TDelegate<void(TObject* Sender, TvlCalcButtonKind& AButtonKind)>;
using TvlHidePopupEvent = TDelegate<void(TObject* Sender, int AReason)>;

class TvlCustomCalculator : public TvlControl, protected IvlCalcEngineHost {
public:
    explicit TvlCustomCalculator(TComponent* AOwner);
    ~TvlCustomCalculator() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomCalculator"); }

    bool AutoFontSize() const { return FAutoFontSize; }
    void SetAutoFontSize(bool Value);
    bool BeepOnError() const { return FEngine.BeepOnError(); }
    void SetBeepOnError(bool Value) { FEngine.SetBeepOnError(Value); }
    bool FocusRectVisible() const { return FFocusRectVisible; }
    void SetFocusRectVisible(bool Value);
    uint8_t Precision() const { return FEngine.Precision(); }
    void SetPrecision(uint8_t Value) { FEngine.SetPrecision(Value); }
    const TvlCalcEngine& Engine() const { return FEngine; }

    const TvlCalcButton& Button(TvlCalcButtonKind AKind) const { return FButtons[AKind]; }
    int ButtonWidth() const { return FBtnWidth; }
    int ButtonHeight() const { return FBtnHeight; }
    int LargeButtonWidth() const { return FLargeBtnWidth; }
    int XOffset() const { return FXOffset; }
    int YOffset() const { return FYOffset; }
    int CalcWidth() const { return FCalcWidth; }
    int CalcHeight() const { return FCalcHeight; }
    int CalcFontSize() const { return FFontSize; }
    TvlCalcButtonKind HotButton() const { return FHotButton; }
    TvlCalcButtonKind KeyPressedButton() const { return FKeyPressedButton; }

    void ButtonClick(TvlCalcButtonKind AKind) { FEngine.ButtonClick(AKind); }
    void CopyToClipboard();
    void PasteFromClipboard();
    // Sizes the calculator for a client area of CW x CH and lays it out.
    void CalcSize(int CW, int CH);
    void LayoutButtons();

    static TvlCalcButtonKind CharToButton(QChar Ch);
    static TvlCalcButtonKind KeyToButton(uint16_t Key, TShiftState Shift);

    TNotifyEvent OnCalcDisplayChange;
    TvlButtonClickEvent OnCalcButtonClick;
    TNotifyEvent OnCalcResult;
    TvlHidePopupEvent OnCalcHidePopup;

protected:
    virtual TvlLookAndFeelPainterClass GetPainter() const;
    String GetDisplayText() const override { return String(); }
    void SetDisplayText(const String& AText) override { (void)AText; }
    virtual void HidePopup(TObject* Sender, int AReason);
    void LockTextChange(bool ALock, bool AReport) override { (void)ALock; (void)AReport; }
    // The popup calculator of an editor answers true: it never takes the
    // focus and has no frame.
    virtual bool IsPopup() const { return false; }

    // The engine's signals.
    void Beep() override;
    void DisplayChanged() override;
    void ButtonClicking(TvlCalcButtonKind& AKind) override;
    void ResultShown() override;
    void MemoryChanged() override { UpdateMemoryButtons(); }

    void UpdateMemoryButtons();
    void PressButton(TvlCalcButtonKind AKind);
    void ReleaseButton();
    void ResetPressedButton() { FKeyPressedButton = cbNone; }

    bool HasScrollBars() const override { return false; }
    bool CanFocusOnClick() const override { return !IsPopup() && TvlControl::CanFocusOnClick(); }
    void Paint() override;
    void Resize() override;
    void FontChanged() override;
    void FocusChanged() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave(TControl* AControl) override;

private:
    TvlCalcButtonKind buttonAt(int X, int Y) const;
    void invalidateButton(TvlCalcButtonKind AKind);
    void afterKey();

    TvlCalcEngine FEngine{this};
    bool FAutoFontSize = true;
    bool FFocusRectVisible = true;
    int FFontSize = 8;
    int FBtnWidth = 28;
    int FBtnHeight = 22;
    int FLargeBtnWidth = 47;
    int FXOffset = 3;
    int FYOffset = 3;
    int FCalcWidth = 198;
    int FCalcHeight = 131;
    std::array<TvlCalcButton, vlCalcButtonCount> FButtons;
    TvlCalcButtonKind FHotButton = cbNone;
    TvlCalcButtonKind FMouseDownButton = cbNone;
    TvlCalcButtonKind FKeyPressedButton = cbNone;
    bool FTracking = false;
    bool FSizing = false;
};

// The drop-down of the calculator editor: its display is the editor's text.
class TvlPopupCalculator : public TvlCustomCalculator {
public:
    explicit TvlPopupCalculator(TvlCustomCalcEdit* AEdit);
    String ClassName() const override { return String::fromLatin1("TvlPopupCalculator"); }
    TvlCustomCalcEdit* Edit() const { return FEdit; }
    using TvlCustomCalculator::ResetPressedButton;

protected:
    TvlLookAndFeelPainterClass GetPainter() const override;
    String GetDisplayText() const override;
    void SetDisplayText(const String& AText) override;
    void LockTextChange(bool ALock, bool AReport) override;
    bool IsPopup() const override { return true; }
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(QChar& Key) override;

private:
    // The editor lays the calculator out for its font on every opening.
    friend class TvlCustomCalcEdit;
    TvlCustomCalcEdit* FEdit;
};

class TvlCalcEditPropertiesValues : public TvlTextEditFlagValues<TvlCalcEditPropertiesValues> {
public:
    static constexpr const char* StaticClassName = "TvlCalcEditPropertiesValues";
    static constexpr const char* FlagName = "Precision";
    using TvlTextEditFlagValues::TvlTextEditFlagValues;
    bool Precision() const { return flag(); }
    void SetPrecision(bool Value) { setFlag(Value); }
};

class TvlCustomCalcEditProperties : public TvlCustomPopupEditProperties {
public:
    explicit TvlCustomCalcEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomCalcEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TvlCalcEditPropertiesValues* AssignedValues() const
    {
        return static_cast<TvlCalcEditPropertiesValues*>(TvlCustomPopupEditProperties::AssignedValues());
    }
    // The data's precision until set, 15 without data; 16 and more read as 15.
    uint8_t Precision() const;
    void SetPrecision(uint8_t Value);
    bool IsPrecisionStored() const { return AssignedValues()->Precision(); }
    bool QuickClose() const { return FQuickClose; }
    void SetQuickClose(bool Value);
    bool ScientificFormat() const { return FScientificFormat; }
    void SetScientificFormat(bool Value);
    bool UseThousandSeparator() const { return FUseThousandSeparator; }
    void SetUseThousandSeparator(bool Value);

    // "1.2300E+4" -> "1.23E+4", "1.000E+3" -> "1E+3".
    static String TrimMantissa(const String& AText);
    // The text (thousand separators dropped) as 0 or a magnitude a double
    // holds.
    bool StrToCalcValue(const String& AText, double& AValue) const;
    // The edit value of a text: null for an empty one; a number, or null
    // and false for a text that is no number.
    Variant StrToEditValue(const String& AText, bool& AAccepted) const;

    TvlCustomEditPropertiesValuesClass GetAssignedValuesClass() const override;
    TvlCustomEditClass GetContainerClass() const override;
    bool PostValueAfterClose() const override { return true; }
    bool PopupCanFitToWorkArea() const override { return false; }
    bool ThousandSeparatorsWhileEditing(bool) const override { return FUseThousandSeparator && !FScientificFormat; }
    bool IsDisplayValueValid(Variant&, bool) const override { return true; }
    int GetEditValueSource(bool AEditFocused) const override;
    bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) const override;
    void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) const override;
    void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                              TvlCustomEdit* AEdit) const override;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    uint8_t FPrecision = 15;
    bool FQuickClose = false;
    bool FScientificFormat = false;
    bool FUseThousandSeparator = false;
};

class TvlCalcEditProperties : public TvlCustomCalcEditProperties {
public:
    explicit TvlCalcEditProperties(TPersistent* AOwner) : TvlCustomCalcEditProperties(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlCalcEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

class TvlCustomCalcEdit : public TvlCustomPopupEdit {
public:
    explicit TvlCustomCalcEdit(TComponent* AOwner, bool AIsInplace = false);
    ~TvlCustomCalcEdit() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomCalcEdit"); }
    void Initialize() override;

    TvlCustomCalcEditProperties* Properties() const
    {
        return static_cast<TvlCustomCalcEditProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomCalcEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomCalcEditProperties*>(TvlCustomEdit::ActiveProperties());
    }
    TvlPopupCalculator* Calculator() const { return FCalculator.get(); }

    // 0 for nothing.
    double Value() const;
    void SetValue(double AValue);

    void PasteFromClipboard() override;
    void KeyPress(QChar& Key) override;
    bool CanDropDown() const override;

protected:
    TvlCustomCalcEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void FormatChanged() override;
    void CreatePopupWindow() override;
    void DoInitPopup() override;
    void InitializePopupWindow() override;
    void GetDisplayValue(Variant& V) const override;
    bool IsValidChar(QChar Key) const override;
    void PopupWindowShowed(TObject* Sender) override;
    void PopupWindowClosed(TObject* Sender) override;
    void PropertiesChanged(TObject* Sender) override;
    void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void hidePopup(TObject* Sender, int AReason) { (void)Sender; CloseWithReason(AReason); }
    std::unique_ptr<TvlPopupCalculator> FCalculator;
    bool FFocusInPopup = false;
};

class TvlCalcEdit : public TvlCustomCalcEdit {
public:
    explicit TvlCalcEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCalcEdit"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlCalcEditProperties* Properties() const
    {
        return static_cast<TvlCalcEditProperties*>(TvlCustomCalcEdit::Properties());
    }
    void SetProperties(const TvlCalcEditProperties* Value) { TvlCustomEdit::SetProperties(Value); }

protected:
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// The filter dialog's number editor with the popup calculator, which
// closes on '='.
class TvlFilterCalcEditHelper : public TvlFilterDropDownEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TvlFilterCalcEditHelper* Instance();
    TvlClass FilterEditClass() const override;
    TvlFilterControlOperators SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                 TvlValueTypeClass AValueTypeClass, bool AExtended) const override;
    void InitializeProperties(TvlCustomEditProperties* AProperties, const TvlCustomEditProperties* ASource,
                              bool AKeepButtons) const override;
};

// Registers "CalcEdit" and its filter helper.
void AddvlCalcUnit(TStartupList& AList);
