// vlCalcEdit.cpp - the number editor with a drop-down calculator that
// calculates on the editor's own text.
#include <cmath>

#include <QApplication>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/editors/vlButtons.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"

namespace {

// Null, unassigned and the empty string all count as nothing; a string of blanks does not,
// although StrToEditValue, which trims, reads one as null.
bool isEmptyValue(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V) || (VarIsStr(V) && VarToStr(V).isEmpty()); }

// A number a double holds exactly enough: 0 or a magnitude in its range.
bool inDoubleRange(long double AValue)
{
    // Zero is tested by itself because it lies below the lower bound. An infinity fails the upper
    // bound and a NaN fails each comparison, so both are refused. The upper bound is a round
    // figure just under the largest double: 1.75e308 is refused although a double could hold it.
    const long double magnitude = std::fabs(AValue);
    return AValue == 0 || (magnitude >= 5e-324L && magnitude <= 1.7e308L);
}

}  // namespace

// ---------------------------------------------------------------- popup calculator

TvlPopupCalculator::TvlPopupCalculator(TvlCustomCalcEdit* AEdit) : TvlCustomCalculator(nullptr), FEdit(AEdit) {}

TvlLookAndFeelPainterClass TvlPopupCalculator::GetPainter() const
{
    // The editor's own painter comes first, so that the buttons match the editor they drop from;
    // without view info or a painter in it, the look of the popup controls decides.
    if (TvlCustomEditViewInfo* viewInfo = FEdit->EditViewInfo(); viewInfo != nullptr && viewInfo->Painter != nullptr)
        return viewInfo->Painter;
    return GetButtonPainter(FEdit->PopupControlsLookAndFeel());
}

// The calculator keeps no copy of the text: whatever was typed into the editor before the popup
// opened is the number the next button works on.
String TvlPopupCalculator::GetDisplayText() const { return FEdit->Text(); }

void TvlPopupCalculator::SetDisplayText(const String& AText)
{
    // When the editor refuses to go into editing, the text stays as it was and the editor is not
    // marked as modified.
    if (!FEdit->DoEditing())
        return;
    // The text goes to the inner editor and not into the edit value, so calculating posts nothing
    // by itself.
    if (IvlCustomInnerEdit* inner = FEdit->InnerEdit())
        inner->SetEditValue(Variant(AText));
    FEdit->SetModifiedAfterEnter(true);
}

// The editor owns the text, so it also has to hold back the change events: a press that writes the
// display more than once is then reported once.
void TvlPopupCalculator::LockTextChange(bool ALock, bool AReport) { FEdit->LockChangeEvents(ALock, AReport); }

void TvlPopupCalculator::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The inherited handler can run event handlers that free the calculator. Nothing of this
    // object, FEdit included, may be touched after that, hence the guard and the early return.
    // Each HidePopup below is the last step of its case for the same reason.
    const TvlObjectGuard link(this);
    TvlCustomCalculator::KeyDown(Key, Shift);
    if (link.Destroyed())
        return;
    const bool alt = Shift.Contains(ssAlt);
    switch (Key) {
    // Tab is handed to the editor, as the calculator is just its drop-down and has no place of its
    // own in the tab order.
    case VK_TAB:
        FEdit->KeyDown(Key, Shift);
        break;
    // The result is already in the editor's text, so accepting needs no copying here; the reason
    // code tells the editor how the popup ended.
    case VK_RETURN:
        HidePopup(this, vlpcrAccept);
        break;
    case VK_ESCAPE:
        HidePopup(this, vlpcrCancel);
        break;
    case VK_UP:
    case VK_DOWN:
        // Only Alt with an arrow closes the popup; a plain arrow does nothing here.
        if (alt)
            HidePopup(this, vlpcrCloseKey);
        break;
    case VK_INSERT:
        // Shift is tested first, so Ctrl+Shift+Insert pastes rather than copies.
        if (Shift.Contains(ssShift))
            PasteFromClipboard();
        else if (Shift.Contains(ssCtrl))
            CopyToClipboard();
        break;
    default:
        // The function keys have consecutive codes, so this is F4. Alt+F4 is left out because it
        // is the system's key for closing a window.
        if (Key == VK_F1 + 3 && !alt)
            HidePopup(this, vlpcrCloseKey);
        break;
    }
}

void TvlPopupCalculator::KeyPress(QChar& Key)
{
    const TvlObjectGuard link(this);
    TvlCustomCalculator::KeyPress(Key);
    // The inherited call comes first, so "=" has put its result into the editor before the popup
    // closes with accept. Destroyed() has to be the first test, since the others read FEdit. Key
    // is read after the inherited call, so a handler that changes it also decides about closing.
    if (!link.Destroyed() && Key == u'=' && FEdit->ActiveProperties()->QuickClose())
        HidePopup(this, vlpcrAccept);
}

// ---------------------------------------------------------------- properties

TvlCustomCalcEditProperties::TvlCustomCalcEditProperties(TPersistent* AOwner)
    : TvlCustomPopupEditProperties(AOwner)
{
    // The base made its own kind of assigned values before this class existed.
    RecreateAssignedValues();
    // The published default of BeepOnError in TvlCalcEditProperties is true as well; the two have
    // to be changed together, or the stored settings no longer match a new object.
    SetBeepOnError(true);
    // The popup is made exactly as large as the calculator, so there is nothing for the user to
    // size.
    SetPopupSizeable(false);
    SetImmediateDropDown(false);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomCalcEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomCalcEditProperties>(AOwner);
}

TvlCustomEditPropertiesValuesClass TvlCustomCalcEditProperties::GetAssignedValuesClass() const
{
    // AssignedValues() casts to this class without a check, so any other kind returned here would
    // break Precision() and SetPrecision().
    return [](TPersistent* AOwner) { return std::make_unique<TvlCalcEditPropertiesValues>(AOwner); };
}

TvlCustomEditClass TvlCustomCalcEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlCalcEdit>(AOwner, AIsInplace);
    };
}

void TvlCustomCalcEditProperties::Assign(const TPersistent* Source)
{
    // A source of another kind, or none, has no calculator settings to give: the base alone deals
    // with it and the settings of this class stay.
    const auto* source = dynamic_cast<const TvlCustomCalcEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomPopupEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomPopupEditProperties::Assign(Source);
    SetBeepOnError(source->BeepOnError());
    // Cleared first, so that a source without its own precision leaves this object following its
    // data again. If 10 was set here and the source has none, Precision() then reads the
    // provider's number, or 15. A source that holds 20 hands over 15, because its getter has
    // already limited it.
    AssignedValues()->SetPrecision(false);
    if (source->IsPrecisionStored())
        SetPrecision(source->Precision());
    SetQuickClose(source->QuickClose());
    SetScientificFormat(source->ScientificFormat());
    SetUseThousandSeparator(source->UseThousandSeparator());
}

uint8_t TvlCustomCalcEditProperties::Precision() const
{
    // Kept as an int until the range test, so that a number outside a byte is caught before the
    // narrowing: 300 gives 15 here, while a cast made first would give 44. Zero passes through,
    // and PrepareDisplayValue formats it with 15 digits.
    int result = 15;
    if (AssignedValues()->Precision())
        result = FPrecision;
    else if (IvlEditDefaultValuesProvider* provider = DefaultValuesProvider())
        result = provider->ProvidedPrecision();
    return uint8_t(result >= 16 || result < 0 ? 15 : result);
}

void TvlCustomCalcEditProperties::SetPrecision(uint8_t Value)
{
    // The same number still counts while none is set: setting 15 on a fresh object fixes it at 15,
    // whatever precision the data provides later. The value is stored as given and limited on
    // reading.
    if (AssignedValues()->Precision() && Value == FPrecision)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    AssignedValues()->SetPrecision(true);
    FPrecision = Value;
    Changed();
}

void TvlCustomCalcEditProperties::SetQuickClose(bool Value)
{
    // An equal value raises no Changed(), which spares the editors a needless pass through their
    // settings; the two setters below do the same.
    if (FQuickClose == Value)
        return;
    FQuickClose = Value;
    Changed();
}

void TvlCustomCalcEditProperties::SetScientificFormat(bool Value)
{
    if (FScientificFormat == Value)
        return;
    FScientificFormat = Value;
    Changed();
}

// The flag is kept but has no effect while ScientificFormat is on: reading, formatting and editing
// each test both, so they agree on whether the text holds separators.
void TvlCustomCalcEditProperties::SetUseThousandSeparator(bool Value)
{
    if (FUseThousandSeparator == Value)
        return;
    FUseThousandSeparator = Value;
    Changed();
}

String TvlCustomCalcEditProperties::TrimMantissa(const String& AText)
{
    // Without a decimal separator the trailing zeros carry value: "100" must not become "1".
    if (!AText.contains(FormatSettings.DecimalSeparator))
        return AText;
    // The exponent is split off before trimming so that its zeros survive: "1.50E+10" becomes
    // "1.5" and "E+10", joined again as "1.5E+10".
    const qsizetype e = AText.indexOf(u'E', 0, Qt::CaseInsensitive);
    String mantissa = e >= 0 ? AText.left(e) : AText;
    const String exponent = e >= 0 ? AText.mid(e) : String();
    // The loop stops at the separator, so zeros in front of it stay: "10.00" becomes "10." here
    // and "10" in the next step.
    while (mantissa.endsWith(u'0'))
        mantissa.chop(1);
    if (mantissa.endsWith(FormatSettings.DecimalSeparator))
        mantissa.chop(1);
    return mantissa + exponent;
}

bool TvlCustomCalcEditProperties::StrToCalcValue(const String& AText, double& AValue) const
{
    String text = AText;
    // The separators go whatever UseThousandSeparator says, unlike in StrToEditValue, so a grouped
    // text can be checked while it is being typed.
    RemoveThousandSeparators(text);
    long double value = 0;
    if (TryStrToFloat(text, value) && inDoubleRange(value)) {
        AValue = double(value);
        return true;
    }
    // A refused text still leaves a defined number for callers that look at AValue.
    AValue = 0;
    return false;
}

Variant TvlCustomCalcEditProperties::StrToEditValue(const String& AText, bool& AAccepted) const
{
    String text = AText;
    // With the option off, or in scientific format, the separators stay in the text and
    // TryStrToFloat judges them. With it on and a comma as separator, "1,234.5" is read as 1234.5.
    if (FUseThousandSeparator && !FScientificFormat)
        RemoveThousandSeparators(text);
    AAccepted = true;
    if (Trim(text).isEmpty())
        return Null();
    // A number past a double's range would become an infinity no later
    // step can show or read back: it counts as no number.
    long double value = 0;
    if (TryStrToFloat(text, value) && inDoubleRange(value))
        return Variant(double(value));
    AAccepted = false;
    return Null();
}

int TvlCustomCalcEditProperties::GetEditValueSource(bool AEditFocused) const
{
    // 0 is the value, 1 the display text: the text only where the data
    // source formats the number and this editor has no format of its own.
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return !AEditFocused && !IsDisplayFormatStored() && provider != nullptr && provider->DefinesDisplayFormat(false)
               ? 1
               : 0;
}

bool TvlCustomCalcEditProperties::IsEditValueValid(Variant& AEditValue, bool) const
{
    if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || VarIsNumeric(AEditValue))
        return true;
    // The parsed number is only a test and is dropped; AEditValue keeps its text.
    long double value = 0;
    return VarIsStr(AEditValue) && TryStrToFloat(VarToStr(AEditValue), value);
}

void TvlCustomCalcEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused) const
{
    if (isEmptyValue(AEditValue)) {
        DisplayValue = Variant(String());
        return;
    }
    long double value = 0;
    if (VarIsStr(AEditValue)) {
        if (!TryStrToFloat(VarToStr(AEditValue), value)) {
            // Shown as it is: no number to format.
            DisplayValue = Variant(VarToStr(AEditValue));
            return;
        }
    } else {
        // Values of other kinds, which may have no number in them, raise an error on conversion
        // and are then shown as plain text like an unreadable string.
        try {
            value = AEditValue.AsDouble();
        } catch (const EVariantError&) {
            DisplayValue = Variant(VarToStr(AEditValue));
            return;
        }
    }
    // The display format applies without the focus only. It may add text that cannot be read back,
    // so a focused editor gets the plain number below.
    if (!AEditFocused && IsDisplayFormatStored()) {
        DisplayValue = Variant(FormatFloat(DisplayFormat(), value));
        return;
    }
    const int precision = Precision() == 0 ? 15 : Precision();
    // With 15 digits, 1234.5 comes out in general format as "1234.5" and, with separators, as
    // "1,234.5". In scientific format it is "1.23450000000000E+3", which TrimMantissa shortens to
    // "1.2345E+3".
    String text = FloatToStrF(value, FScientificFormat ? ffExponent : ffGeneral, precision, 0);
    if (FUseThousandSeparator && !FScientificFormat)
        AddThousandSeparators(text);
    if (FScientificFormat)
        text = TrimMantissa(text);
    DisplayValue = Variant(text);
}

void TvlCustomCalcEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                       TvlCustomEdit* AEdit) const
{
    AError = false;
    TvlCustomPopupEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

const TClassInfo* TvlCustomCalcEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomCalcEditProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomCalcEditProperties>(
                                       "TvlCustomCalcEditProperties", &TvlCustomPopupEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlCalcEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCalcEditProperties>(AOwner);
}

const TClassInfo* TvlCalcEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCalcEditProperties::StaticClassInfo()
{
    using P = TvlCalcEditProperties;
    using namespace vlTextEditPublished;
    // Each Stored() belongs to the property just before it. Precision is stored by its assigned
    // flag instead of a default, so a precision that comes from the data is not written out as if
    // it had been set here.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlCalcEditProperties", &TvlCustomCalcEditProperties::StaticClassInfo())
            .Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true)
            .Bool("BeepOnError", &P::BeepOnError, &P::SetBeepOnError, true)
            .Object("ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Str("DisplayFormat", &P::DisplayFormat, &P::SetDisplayFormat)
            .Stored([](const P& p) { return p.IsDisplayFormatStored(); })
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Int("Precision", &P::Precision, &P::SetPrecision)
            .Stored([](const P& p) { return p.IsPrecisionStored(); })
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("QuickClose", &P::QuickClose, &P::SetQuickClose, false)
            .Bool("ScientificFormat", &P::ScientificFormat, &P::SetScientificFormat, false)
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Bool("UseThousandSeparator", &P::UseThousandSeparator, &P::SetUseThousandSeparator, false)
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true)
            .Build();
    return info;
}

// ---------------------------------------------------------------- editor

TvlCustomCalcEdit::TvlCustomCalcEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomCalcEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Virtual calls made in a constructor reach no further than that class. Initialize therefore
    // runs from the outermost constructor, and the deferring constructor below leaves it to the
    // derived class, so that overrides such as CreateProperties take effect.
    Initialize();
}

TvlCustomCalcEdit::TvlCustomCalcEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomPopupEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomCalcEdit::~TvlCustomCalcEdit()
{
    // The calculator goes home and out of the settings before it is freed.
    RestorePopupControl();
    // The settings are cleared only if they still point at this calculator; a control that someone
    // else put there stays. FCalculator is null when Initialize has not run.
    if (FCalculator && Properties()->PopupControl() == FCalculator.get())
        Properties()->SetPopupControl(nullptr);
}

void TvlCustomCalcEdit::Initialize()
{
    // A second run would free the calculator that the popup and the settings already refer to.
    if (Initialized())
        return;
    TvlCustomPopupEdit::Initialize();
    // A new editor starts at 0 and not empty. The calculator does not exist yet at this point,
    // which is why PropertiesChanged tests for it.
    SetValue(0);
    FCalculator = std::make_unique<TvlPopupCalculator>(this);
    FCalculator->SetParent(PopupWindow());
    // The font comes from the editor's style on each opening, so the calculator must not choose a
    // size of its own.
    FCalculator->SetAutoFontSize(false);
    FCalculator->OnCalcHidePopup = TvlHidePopupEvent(this, &TvlCustomCalcEdit::hidePopup);
    Properties()->SetPopupControl(FCalculator.get());
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomCalcEdit::CreateProperties()
{
    return std::make_unique<TvlCustomCalcEditProperties>(this);
}

void TvlCustomCalcEdit::FormatChanged()
{
    DataBinding()->RefreshDisplay();
}

bool TvlCustomCalcEdit::CanDropDown() const
{
    // The calculator writes straight into the editor's text, so there is no use in opening it
    // where that text may not change.
    return !ActiveProperties()->ReadOnly() && DataBinding()->GetIsDataAvailable();
}

void TvlCustomCalcEdit::CreatePopupWindow()
{
    TvlCustomPopupEdit::CreatePopupWindow();
    PopupWindow()->SetModalMode(false);
}

void TvlCustomCalcEdit::DoInitPopup()
{
    TvlCustomPopupEdit::DoInitPopup();
    // The active settings can be another object than Properties(), which Initialize filled, so
    // each opening puts this editor's calculator into those in force.
    ActiveProperties()->SetPopupControl(FCalculator.get());
}

void TvlCustomCalcEdit::InitializePopupWindow()
{
    TvlCustomPopupEdit::InitializePopupWindow();
    FCalculator->HandleNeeded();
    FCalculator->Font()->Assign(Style()->GetVisibleFont());
    // Buttons twice the font height, and the popup exactly the calculator.
    FCalculator->FontChanged();
    FCalculator->Resize();
}

void TvlCustomCalcEdit::GetDisplayValue(Variant& V) const
{
    // The value is read from the text as it stands, not from the stored value. The accepted flag
    // is not looked at: an empty text and one that is no number both give null.
    bool accepted = true;
    V = ActiveProperties()->StrToEditValue(Text(), accepted);
}

void TvlCustomCalcEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    bool accepted = true;
    AEditValue = ActiveProperties()->StrToEditValue(VarToStr(ADisplayValue), accepted);
}

bool TvlCustomCalcEdit::IsValidChar(QChar Key) const
{
    if (!IsNumericChar(Key, 2))
        return false;
    const String text = Text();
    // The selection is limited to the text before it is used for cutting, first the start and then
    // the length that remains after it.
    const int start = std::clamp(SelStart(), 0, int(text.size()));
    const int length = std::clamp(SelLength(), 0, int(text.size()) - start);
    // This is the text as it would be after the key. With "12.5", a selection of two characters
    // from position 1 and the key "7", it is "1" + "7" + "5", that is "175".
    const String result = text.left(start) + Key + text.mid(start + length);
    // A lone minus is no number yet, but without this exception no negative number could be typed
    // from its start.
    if (result == QStringLiteral("-"))
        return true;
    double value = 0;
    // The whole result has to be a number, not just the key a valid character: a second decimal
    // separator in "1.2" is refused here.
    return ActiveProperties()->StrToCalcValue(result, value);
}

void TvlCustomCalcEdit::KeyPress(QChar& Key)
{
    // Either key gives the locale's decimal separator, so the numeric keypad works everywhere; a
    // typed comma is therefore not a thousand separator unless the locale has it as its decimal
    // one.
    if (Key == u'.' || Key == u',')
        Key = FormatSettings.DecimalSeparator;
    // Characters below the blank, such as backspace, edit the text rather than add to it and skip
    // the check. A refused key is set to 0 so that the caller sees it as used up.
    if (Key >= u' ' && !IsValidChar(Key)) {
        Key = QChar(0);
        if (ActiveProperties()->BeepOnError())
            QApplication::beep();
        return;
    }
    TvlCustomPopupEdit::KeyPress(Key);
}

void TvlCustomCalcEdit::PasteFromClipboard()
{
    // The calculator does the pasting even while the popup is closed, so pasted text takes the
    // same way into the editor as a calculated number.
    if (DoEditing())
        FCalculator->PasteFromClipboard();
}

void TvlCustomCalcEdit::PopupWindowShowed(TObject* Sender)
{
    TvlCustomPopupEdit::PopupWindowShowed(Sender);
    // The key that was down when the popup last closed may have been released elsewhere, so its
    // button must not still count as pressed.
    FCalculator->ResetPressedButton();
}

void TvlCustomCalcEdit::PopupWindowClosed(TObject* Sender)
{
    const TvlObjectGuard link(this);
    // The engine's error text sits in the editor as ordinary text. It is replaced by 0 before the
    // inherited code finishes the closing, so the error is not left behind as input.
    if (Text() == GetResourceString(vlEditConsts::svlSCalcError))
        SetInternalEditValue(Variant(0.0));
    if (ActiveProperties()->AutoSelect())
        SelectAll();
    else
        SetSelStart(int(Text().size()));
    // The steps above can run handlers that free the editor; the inherited part is then left out.
    if (!link.Destroyed())
        TvlCustomPopupEdit::PopupWindowClosed(Sender);
}

void TvlCustomCalcEdit::PropertiesChanged(TObject* Sender)
{
    TvlCustomPopupEdit::PropertiesChanged(Sender);
    // While loading, the settings are incomplete, and before Initialize is through there is no
    // calculator to pass them to.
    if (ComponentState().Contains(csLoading) || !FCalculator)
        return;
    TvlCustomCalcEditProperties* properties = ActiveProperties();
    FCalculator->SetBeepOnError(properties->BeepOnError());
    FCalculator->SetPrecision(properties->Precision());
    // The lock keeps the change that SetPopupControl makes from leading back into this method;
    // each lock needs its unlock.
    properties->LockUpdate(true);
    properties->SetPopupControl(FCalculator.get());
    properties->LockUpdate(false);
}

void TvlCustomCalcEdit::DoEnter()
{
    // The focus coming back from the calculator is no new entering: the
    // text the calculator wrote stays, unposted and modified.
    if (FFocusInPopup) {
        // The flag serves for one return from the calculator; the next entering is a real one
        // again.
        FFocusInPopup = false;
        return;
    }
    // The text may still be in the display format, so it is rebuilt for editing before the
    // inherited code works with it.
    DataBinding()->RefreshDisplay();
    TvlCustomPopupEdit::DoEnter();
}

void TvlCustomCalcEdit::DoExit()
{
    // The focus going into the calculator does not leave the editor.
    FFocusInPopup = IsFocusInPopup();
    // The inherited part runs in both cases. Only the refresh is skipped when the focus goes to
    // the calculator, since rebuilding the text from the stored value would wipe out what is being
    // calculated.
    TvlCustomPopupEdit::DoExit();
    if (!FFocusInPopup)
        DataBinding()->RefreshDisplay();
}

double TvlCustomCalcEdit::Value() const
{
    const Variant v = EditValue();
    if (isEmptyValue(v))
        return 0;
    if (VarIsStr(v)) {
        double value = 0;
        // A text in the edit value may be no number; callers then get 0, as they do for an empty
        // value and for one that cannot be converted.
        return ActiveProperties()->StrToCalcValue(VarToStr(v), value) ? value : 0.0;
    }
    try {
        return v.AsDouble();
    } catch (const EVariantError&) {
        return 0;
    }
}

void TvlCustomCalcEdit::SetValue(double AValue) { SetInternalEditValue(Variant(AValue)); }

TvlCalcEdit::TvlCalcEdit(TComponent* AOwner, bool AIsInplace) : TvlCustomCalcEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

std::unique_ptr<TvlCustomEditProperties> TvlCalcEdit::CreateProperties()
{
    // Properties() of this class casts to TvlCalcEditProperties without a check and relies on this
    // override.
    return std::make_unique<TvlCalcEditProperties>(this);
}

const TClassInfo& TvlCalcEdit::StaticClassInfo()
{
    using C = TvlCalcEdit;
    // Value is another view of EditValue and is not stored, so the same number is not written
    // twice and an empty editor does not come back as 0.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlCalcEdit", &TvlCustomEdit::StaticClassInfo())
                                       .Var("EditValue", &C::EditValue, [](C& c, const Variant& v) { c.SetEditValue(v); })
                                       .Stored([](const C& c) { return c.IsEditValueStored(); })
                                       .Object("Properties", &C::Properties, &C::SetProperties)
                                       .Float("Value", &C::Value, &C::SetValue)
                                       .Stored(false)
                                       .Build();
    return info;
}

// ---------------------------------------------------------------- filter helper

const TClassInfo& TvlFilterCalcEditHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterCalcEditHelper"),
                                 &TvlFilterDropDownEditHelper::StaticClassInfo(), {}};
    return info;
}

const TvlFilterCalcEditHelper* TvlFilterCalcEditHelper::Instance()
{
    // One shared instance lives until the program ends, so registering and unregistering pass the
    // same pointer.
    static const TvlFilterCalcEditHelper instance;
    return &instance;
}

TvlClass TvlFilterCalcEditHelper::FilterEditClass() const { return &TvlCalcEditProperties::StaticClassInfo(); }

TvlFilterControlOperators TvlFilterCalcEditHelper::SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                                      TvlValueTypeClass AValueTypeClass,
                                                                      bool AExtended) const
{
    // Both editors take numbers, so the spin editor's helper decides and the two offer the same
    // operators.
    return TvlFilterSpinEditHelper::Instance()->SupportedOperators(AProperties, AValueTypeClass, AExtended);
}

void TvlFilterCalcEditHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                   const TvlCustomEditProperties* ASource, bool AKeepButtons) const
{
    TvlFilterDropDownEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    // Set after the inherited call, which may copy the source's settings and with them its own
    // QuickClose.
    if (auto* calc = dynamic_cast<TvlCustomCalcEditProperties*>(AProperties))
        calc->SetQuickClose(true);
}

void AddvlCalcUnit(TStartupList& AList)
{
    // The first function registers at startup and the second undoes it in reverse order: the
    // filter helper goes before the settings class it is registered for.
    AList.Add(
        QStringLiteral("vlCalc"),
        [] {
            RegisterEditProperties(&TvlCalcEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryCalcItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlCalcEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlCalcEditProperties::StaticClassInfo(),
                                                 TvlFilterCalcEditHelper::Instance());
        },
        [] {
            GetFilterEditsController()->Unregister(&TvlCalcEditProperties::StaticClassInfo(),
                                                   TvlFilterCalcEditHelper::Instance());
            UnregisterEditProperties(&TvlCalcEditProperties::StaticClassInfo());
        });
}
