// vlSpinEdit.h - the spin editor: a masked text editor for a number (a
// 64-bit integer or a double) that also changes by steps with its spin
// buttons, the step keys, the wheel and a repeat timer while a button is
// held; its button layout and drawing; and its filter helper.
#pragma once
#include <memory>

#include "platform/rtl/TypInfo.h"
#include "ui/controls/vlTextEditFlagValues.h"
#include "ui/editors/vlMaskEdit.h"

class TStartupList;
class TvlCustomSpinEdit;
class TvlSpinEdit;

enum TvlSpinEditButtonsPosition { sbpHorzLeftRight, sbpHorzRight, sbpVert };
enum TvlSpinEditValueType { vtInt, vtFloat };
enum TvlSpinEditButtonKind { sbkBackward, sbkForward, sbkFastBackward, sbkFastForward };
enum TvlSpinEditValueRestriction { svrNone, svrBounds, svrCircular };

using TvlSpinEditGetValueEvent = TDelegate<void(TObject* Sender, const String& AText, Variant& AValue,
                                                String& ErrorText, bool& Error)>;

// The spin-button options of a properties object.
class TvlSpinEditButtons : public TPersistent {
public:
    explicit TvlSpinEditButtons(TvlCustomEditProperties* AOwner) : FOwner(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlSpinEditButtons"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TvlSpinEditButtonsPosition Position() const { return FPosition; }
    void SetPosition(TvlSpinEditButtonsPosition Value);
    bool ShowFastButtons() const { return FShowFastButtons; }
    void SetShowFastButtons(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

protected:
    TPersistent* GetOwner() const override { return FOwner; }

private:
    template <class T>
    void setValue(T& AField, T Value);

    TvlCustomEditProperties* FOwner;
    TvlSpinEditButtonsPosition FPosition = sbpVert;
    bool FShowFastButtons = false;
    bool FVisible = true;
};

class TvlSpinEditPropertiesValues : public TvlTextEditFlagValues<TvlSpinEditPropertiesValues> {
public:
    static constexpr const char* StaticClassName = "TvlSpinEditPropertiesValues";
    static constexpr const char* FlagName = "ValueType";
    using TvlTextEditFlagValues::TvlTextEditFlagValues;
    bool ValueType() const { return flag(); }
    void SetValueType(bool Value) { setFlag(Value); }
};

class TvlCustomSpinEditProperties : public TvlCustomMaskEditProperties {
public:
    explicit TvlCustomSpinEditProperties(TPersistent* AOwner);
    ~TvlCustomSpinEditProperties() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomSpinEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    TvlSpinEditPropertiesValues* AssignedValues() const
    {
        return static_cast<TvlSpinEditPropertiesValues*>(TvlCustomMaskEditProperties::AssignedValues());
    }
    TvlSpinEditButtons* SpinButtons() const { return FSpinButtons.get(); }
    void SetSpinButtons(const TvlSpinEditButtons* Value) { FSpinButtons->Assign(Value); }
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool Value);
    bool Circular() const { return FCircular; }
    void SetCircular(bool Value);
    // The assigned type, else the data's: a float without a provider.
    TvlSpinEditValueType ValueType() const;
    void SetValueType(TvlSpinEditValueType Value);
    bool IsValueTypeStored() const { return AssignedValues()->ValueType(); }
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value);
    double LargeIncrement() const { return FLargeIncrement; }
    void SetLargeIncrement(double Value);
    bool ExceptionOnInvalidInput() const { return FExceptionOnInvalidInput; }
    void SetExceptionOnInvalidInput(bool Value);
    bool UseCtrlIncrement() const { return FUseCtrlIncrement; }
    void SetUseCtrlIncrement(bool Value);
    // The streamed stand-ins of a zero increment (a float 0 is not written).
    bool ZeroIncrement() const { return FIncrement == 0; }
    void ReadZeroIncrement(bool Value);
    bool ZeroLargeIncrement() const { return FLargeIncrement == 0; }
    void ReadZeroLargeIncrement(bool Value);

    // 0 without visible buttons, else 2, or 4 with the fast ones.
    int GetSpinButtonCount() const;
    // The signed step of a button kind; another kind raises EvxException.
    double GetIncrementValue(int AKind) const;
    Variant GetTypeLimit(bool AMax) const;
    bool IsValueInTypeRange(const Variant& AValue) const;
    // The text as a number of the value type (locale decimal separator;
    // for integers no exponent, separator or hexadecimal prefix).
    bool StrToValue(const String& AText, Variant& AValue) const;
    Variant ClampValueToBounds(const Variant& AValue) const;
    // Numeric values cast to the value type, others copied.
    Variant ConvertToValueType(const Variant& AValue) const;
    Variant VarAsValueType(const Variant& AValue) const;
    Variant RoundToValueType(double AValue) const;

    // Introduced.
    virtual bool IsValueRestricted() const { return true; }
    virtual TvlSpinEditValueRestriction GetValueRestriction() const;
    virtual Variant GetMaxBoundValue() const;
    virtual Variant GetMinBoundValue() const;
    virtual bool IsDisplayValueNumeric() const { return true; }
    // Null becomes the integer 0, then the value-type cast.
    virtual Variant PrepareValue(const Variant& AValue) const;
    virtual bool KeepsSelectionOnStep() const { return false; }

    // Overrides.
    void DoChanged() override;
    TvlCustomEditPropertiesValuesClass GetAssignedValuesClass() const override;
    TvlCustomEditClass GetContainerClass() const override;
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override;
    bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) const override;
    void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                              TvlCustomEdit* AEdit) const override;
    int GetEditValueSource(bool AEditFocused) const override;
    void GetEmptyDisplayValue(Variant& AValue) const override;
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) const override;
    bool IsEditValueNumeric() const override { return true; }
    void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) const override;

    TvlSpinEditGetValueEvent OnGetValue;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    template <class T>
    void setValue(T& AField, T Value);

    std::unique_ptr<TvlSpinEditButtons> FSpinButtons;
    bool FCanEdit = true;
    bool FCircular = false;
    TvlSpinEditValueType FValueType = vtFloat;
    double FIncrement = 1;
    double FLargeIncrement = 10;
    bool FExceptionOnInvalidInput = false;
    bool FUseCtrlIncrement = false;
};

class TvlSpinEditProperties : public TvlCustomSpinEditProperties {
public:
    explicit TvlSpinEditProperties(TPersistent* AOwner) : TvlCustomSpinEditProperties(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlSpinEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// Adds the published step settings of the spin editor to the table of P, a
// class of spin editor settings (the time editor publishes the same ones).
template <class P>
TClassInfoBuilder<P>& PublishSpinEditSteps(TClassInfoBuilder<P>& B)
{
    return B.Float("Increment", &P::Increment, &P::SetIncrement, 1.0)
        .Stored([](const P& p) { return p.Increment() != 1.0 && p.Increment() != 0; })
        .Float("LargeIncrement", &P::LargeIncrement, &P::SetLargeIncrement, 10.0)
        .Stored([](const P& p) { return p.LargeIncrement() != 10.0 && p.LargeIncrement() != 0; })
        .Object("SpinButtons", &P::SpinButtons, &P::SetSpinButtons)
        .Bool("UseCtrlIncrement", &P::UseCtrlIncrement, &P::SetUseCtrlIncrement, false)
        // A zero increment is written as these flags: a float 0 is not.
        .Bool("ZeroIncrement", &P::ZeroIncrement, &P::ReadZeroIncrement, false)
        .Bool("ZeroLargeIncrement", &P::ZeroLargeIncrement, &P::ReadZeroLargeIncrement, false);
}

// ---- view data and view info ------------------------------------------------------

class TvlSpinEditViewInfo : public TvlCustomTextEditViewInfo {
public:
    String ClassName() const override { return String::fromLatin1("TvlSpinEditViewInfo"); }
    // -1 inside the border, -2 outside: the buttons are found by position.
    int GetPart(const TPoint& APoint) const override;
    TRect GetPartRect(int APart) const override;
    void DrawButtonBorder(TvlCanvas* ACanvas, int AButtonVisibleIndex, TColor& ABackgroundColor,
                          TColor& ATextColor, TRect& ABackgroundRect, TRect& AContentRect) override;
    void DrawButtonContent(TvlCanvas* ACanvas, int AButtonVisibleIndex, bool APressedLook, TColor ABackgroundColor,
                           TColor ATextColor, const TRect& AContentRect) override;

    int ArrowSize = 0;
    TvlSpinEditButtonsPosition ButtonsPosition = sbpVert;
    // The line between the normal buttons where a theme draws them (unused
    // without one).
    TPoint DelimiterLine[2];

private:
    void drawHotFlatBorder(TvlCanvas* ACanvas, int AIndex, TColor& ABackgroundColor, TColor& ATextColor,
                           TRect& ABackgroundRect, TRect& AContentRect);
    void drawUltraFlatBorder(TvlCanvas* ACanvas, int AIndex, bool AOffice11, TColor& ABackgroundColor,
                             TColor& ATextColor, TRect& ABackgroundRect, TRect& AContentRect);
};

class TvlSpinEditViewData : public TvlCustomTextEditViewData {
public:
    using TvlCustomTextEditViewData::TvlCustomTextEditViewData;
    String ClassName() const override { return String::fromLatin1("TvlSpinEditViewData"); }
    const TvlCustomSpinEditProperties* Properties() const
    {
        return static_cast<const TvlCustomSpinEditProperties*>(TvlCustomTextEditViewData::Properties());
    }
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void CalculateButtonViewInfo(TvlCanvas* ACanvas, TvlCustomEditViewInfo* AViewInfo, TRect& ARect,
                                 int AButtonVisibleIndex) override;
    // All the buttons at once, when the last one is placed.
    void PlaceButton(TvlCanvas* ACanvas, TvlCustomEditViewInfo* AViewInfo, TRect& ARect,
                     int AButtonVisibleIndex) override;
    void StretchButtons(TvlCustomEditViewInfo* AViewInfo, int AButtonsWidth, int AFreeWidth) override;
    bool IsButtonExcludedFromStretch(int AIndex) const override;
    // The button held with a key is pressed; the mouse presses only while
    // no key holds one.
    bool IsButtonHeldPressed(const TvlCustomEditViewInfo* AViewInfo, int AIndex) const override;
    bool IsButtonPressable(const TvlCustomEditViewInfo* AViewInfo, int AIndex) const override;
    // Themes stay off here: every part is 0.
    void ComputeButtonThemeInfo(TvlEditButtonViewInfo* AButtonViewInfo) override;

    // The rectangles of the spin buttons in R (the room left for buttons),
    // with the content width CW; R keeps what is left.
    static void CalculateSpinButtonBounds(TvlCustomEditViewInfo* AViewInfo, TvlSpinEditButtonsPosition APosition,
                                          bool AFastButtons, int ACW, TRect& R);
};

// ---- the editor ---------------------------------------------------------------------

class TvlCustomSpinEdit : public TvlCustomMaskEdit {
public:
    explicit TvlCustomSpinEdit(TComponent* AOwner, bool AIsInplace = false);
    ~TvlCustomSpinEdit() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomSpinEdit"); }
    void Initialize() override;

    TvlCustomSpinEditProperties* Properties() const
    {
        return static_cast<TvlCustomSpinEditProperties*>(TvlCustomMaskEdit::Properties());
    }
    TvlCustomSpinEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomSpinEditProperties*>(TvlCustomMaskEdit::ActiveProperties());
    }

    // Always a number of the value type.
    Variant Value() const { return GetValue(); }
    void SetValueProp(const Variant& V) { SetValue(V); }
    // 0 or the kind + 1 of the button a step key holds.
    int PressedState() const { return FPressedState; }
    void SetPressedState(int Value);
    // The repeat timer while a button is held with the mouse (nullptr
    // otherwise); tests drive its TimeOut.
    TvlTimer* RepeatTimer() const { return FTimer.get(); }
    bool TextTyped() const { return FTextTyped; }

    // Introduced.
    virtual Variant GetValue() const;
    virtual void SetValue(const Variant& V);
    virtual String ValueToDisplayText(const Variant& AValue) const;
    virtual bool DoStep(TvlSpinEditButtonKind AButton);
    virtual Variant GetIncrementValueForStep(TvlSpinEditButtonKind AButton) const;
    // The new value of a step; false when the step cannot move.
    bool GetNewValue(TvlSpinEditButtonKind AButton, Variant& AValue) const;
    bool AddIncrement(Variant& AValue, const Variant& AIncrement) const;
    // Display text → value: see TextToValue in the editor's notes below.
    bool TextToValue(const Variant& ADisplayValue, bool ARaise, String& AErrorText, Variant& AValue);

    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void ClearSelection() override;
    void FocusChanged() override;

protected:
    TvlCustomSpinEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    friend class TvlCustomSpinEditProperties;

    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    TvlContainerStyleValues GetNotPublishedStyleValues() const override;
    bool RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift, bool IsMouseEvent) override;
    void ChangeHandler(TObject* Sender) override;
    void DoButtonDown(int AButtonVisibleIndex) override;
    void DoEditKeyDown(uint16_t& Key, TShiftState Shift) override;
    void DoEditKeyPress(QChar& Key) override;
    void DoEditKeyUp(uint16_t& Key, TShiftState Shift) override;
    void GetDisplayValue(Variant& V) const override;
    bool IsValidChar(QChar Key) const override;
    void PropertiesChanged(TObject* Sender) override;
    void SynchronizeDisplayValue() override;
    void SynchronizeEditValue() override;
    void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;
    void InternalCheckEditorValueBounds() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    void StartRepeatTimer();
    void RepeatTimerHandler(TObject* Sender);
    void StopTracking();
    bool HasGetValueHandler() const;
    void FireGetValue(const String& AText, Variant& AValue, String& AErrorText, bool& AError);

private:
    static bool isStepKey(uint16_t Key, TvlSpinEditButtonKind& AKind);
    int pressedButtonKind() const;
    Variant boundedZero() const;

    Variant FValue{int64_t{0}};
    bool FTextTyped = false;
    bool FTyping = false;
    int FPressedState = 0;
    std::unique_ptr<TvlTimer> FTimer;
};

class TvlSpinEdit : public TvlCustomSpinEdit {
public:
    explicit TvlSpinEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlSpinEdit"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TvlSpinEditProperties* Properties() const
    {
        return static_cast<TvlSpinEditProperties*>(TvlCustomSpinEdit::Properties());
    }
    void SetProperties(const TvlSpinEditProperties* Value) { TvlCustomEdit::SetProperties(Value); }

protected:
    TvlSpinEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// ---- filter helper ---------------------------------------------------------------

// Numbers in a filter are typed into a spin editor that keeps its buttons.
class TvlFilterSpinEditHelper : public TvlFilterMaskEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TClassInfo& StaticClassInfo();
    static const TvlFilterSpinEditHelper* Instance();
    bool KeepsEditButtons() const override { return true; }
    TvlClass FilterEditClass() const override;
    // The comparisons, blanks and non-blanks; extended also the ranges and
    // lists.
    TvlFilterControlOperators SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                 TvlValueTypeClass AValueTypeClass, bool AExtended) const override;
    void InitializeProperties(TvlCustomEditProperties* AProperties, const TvlCustomEditProperties* ASource,
                              bool AKeepButtons) const override;
};

// Registers "SpinEdit" and its filter helper for the program's life.
void AddvlSpinEditUnit(TStartupList& AList);
