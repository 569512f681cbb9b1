// vlCurrencyEdit.cpp - the money editor.
#include "ui/controls/vlCurrencyEdit.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlFormats.h"
#include "ui/editors/vlTextEditPublished.h"

// ---------------------------------------------------------------- properties

TvlCustomCurrencyEditProperties::TvlCustomCurrencyEditProperties(TPersistent* AOwner)
    : TvlCustomTextEditProperties(AOwner)
{
    // The base made its own kind of assigned values before this class existed.
    RecreateAssignedValues();
    // The registration of the published class below gives true as the default of ValidateOnEnter,
    // so the two have to stay in step.
    SetValidateOnEnter(true);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomCurrencyEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomCurrencyEditProperties>(AOwner);
}

// Supplies the values object that carries the DecimalPlaces flag. While the base constructor runs,
// a virtual call cannot reach this override, which is why the constructor above has the object
// made again.
TvlCustomEditPropertiesValuesClass TvlCustomCurrencyEditProperties::GetAssignedValuesClass() const
{
    return [](TPersistent* AOwner) { return std::make_unique<TvlCurrencyEditPropertiesValues>(AOwner); };
}

// The published TvlCurrencyEdit is made even for the custom properties class. AIsInplace is passed
// through, so one factory serves both kinds of editor.
TvlCustomEditClass TvlCustomCurrencyEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlCurrencyEdit>(AOwner, AIsInplace);
    };
}

// A source of another kind gives only what the text base can copy, and the currency settings here
// stay as they are. For a currency source the scope spans all the setters, so the copy is one
// update.
void TvlCustomCurrencyEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomCurrencyEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomTextEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomTextEditProperties::Assign(Source);
    // Cleared first, so that a source without its own decimals leaves this object following the
    // format settings. It also keeps SetDecimalPlaces from returning early when FDecimalPlaces
    // already holds the same number.
    AssignedValues()->SetDecimalPlaces(false);
    if (source->IsDecimalPlacesStored())
        SetDecimalPlaces(source->DecimalPlaces());
    SetNullable(source->Nullable());
    SetNullString(source->NullString());
    SetUseThousandSeparator(source->UseThousandSeparator());
}

// FDecimalPlaces counts only while the assigned flag is set. Without the flag the result follows
// FormatSettings at each call, so a later change of CurrencyDecimals takes effect here at once.
int TvlCustomCurrencyEditProperties::DecimalPlaces() const
{
    return AssignedValues()->DecimalPlaces() ? FDecimalPlaces : FormatSettings.CurrencyDecimals;
}

void TvlCustomCurrencyEditProperties::SetDecimalPlaces(int Value)
{
    // The flag is part of the test: setting 2 while the format settings also give 2 must still go
    // through, because it pins the value against later changes of those settings.
    if (AssignedValues()->DecimalPlaces() && Value == FDecimalPlaces)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    AssignedValues()->SetDecimalPlaces(true);
    FDecimalPlaces = Value;
    Changed();
}

// Decides what blank or unreadable text becomes in TextToEditValue: Null when true, 0.0 when
// false.
void TvlCustomCurrencyEditProperties::SetNullable(bool Value)
{
    if (FNullable == Value)
        return;
    FNullable = Value;
    Changed();
}

// The string works both ways: it is shown for a Null value when the editor is not focused, and
// text equal to it is read back as blank.
void TvlCustomCurrencyEditProperties::SetNullString(const String& Value)
{
    if (FNullString == Value)
        return;
    FNullString = Value;
    Changed();
}

// Governs only whether the separator may be typed (see IsValidChar and KeyPress).
// StrToCurrencyValue strips separators from the text whatever this setting is.
void TvlCustomCurrencyEditProperties::SetUseThousandSeparator(bool Value)
{
    if (FUseThousandSeparator == Value)
        return;
    FUseThousandSeparator = Value;
    Changed();
}

String TvlCustomCurrencyEditProperties::GetDefaultDisplayFormat() const
{
    return vlFormatController()->CurrencyDisplayFormat();
}

// Gives 1 only for an unfocused editor whose provider defines a display format. The provider can
// be null, so it is tested before use.
int TvlCustomCurrencyEditProperties::GetEditValueSource(bool AEditFocused) const
{
    if (AEditFocused)
        return 0;
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider != nullptr && provider->DefinesDisplayFormat(false) ? 1 : 0;
}

// Reads text by the current format settings. With "," as the thousand separator "1,234.5" gives
// 1234.5; separators are removed wherever they stand, so "12,34" gives 1234. AValue is written on
// every path, and is 0 when the text cannot be read.
bool TvlCustomCurrencyEditProperties::StrToCurrencyValue(const String& AText, double& AValue) const
{
    String text = AText;
    // A null character means that no thousand separator is set, so there is nothing to remove.
    if (!FormatSettings.ThousandSeparator.isNull())
        text.remove(FormatSettings.ThousandSeparator);
    long double value = 0;
    if (TryStrToFloat(text, value)) {
        const long double magnitude = std::fabs(value);
        // The range is tested on the long double, before the cast narrows it to a double. Zero
        // needs its own test because it lies below the lower limit; a NaN fails every comparison
        // and is refused.
        if (value == 0 || (magnitude >= 5e-324L && magnitude <= 1.7e308L)) {
            AValue = static_cast<double>(value);
            return true;
        }
    }
    AValue = 0;
    // Empty text counts as a valid 0. The untouched AText is tested, not the stripped copy, so a
    // text of nothing but separators is refused.
    return AText.isEmpty();
}

Variant TvlCustomCurrencyEditProperties::TextToEditValue(const String& AText) const
{
    double value = 0;
    // The null string is tested before parsing, so it wins even when it looks like a number: with
    // a null string of "0", typing 0 gives Null in a nullable editor. Unreadable text raises no
    // error here and ends as blank.
    if (!AText.isEmpty() && AText != FNullString && StrToCurrencyValue(AText, value))
        return Variant(value);
    // An empty value is a double 0 like every other value: a currency 0
    // would compare unequal to the double 0 and report a change.
    return FNullable ? Null() : Variant(0.0);
}

// Asks for the edit format without an editor, hence the null pointer; IsValidChar makes the same
// call with itself as the editor.
bool TvlCustomCurrencyEditProperties::hasEditFormat() const
{
    bool isCurrency = false;
    bool getTextAssigned = false;
    String format;
    PrepareEditFormat(isCurrency, getTextAssigned, format, nullptr);
    return !format.isEmpty();
}

// A blank value is shown as empty text while editing, as the null string when nullable, and
// otherwise as a formatted 0. Conversion errors do not leave this method.
void TvlCustomCurrencyEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                          bool AEditFocused) const
{
    try {
        if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue)) {
            if (AEditFocused)
                DisplayValue = Variant(String());
            else if (FNullable)
                DisplayValue = Variant(FNullString);
            else
                TvlCustomTextEditProperties::PrepareDisplayValue(Variant(0.0), DisplayValue, false);
            return;
        }
        TvlCustomTextEditProperties::PrepareDisplayValue(AEditValue, DisplayValue, AEditFocused);
    } catch (const EConvertError&) {
        // A value that cannot be formatted is shown as its plain text, but the focused editor
        // starts empty so that the user does not edit something that is no number.
        DisplayValue = Variant(AEditFocused ? String() : VarToStr(AEditValue));
    } catch (const EVariantError&) {
        DisplayValue = Variant(AEditFocused ? String() : VarToStr(AEditValue));
    }
}

// Text is tested only while editing without an edit format, since formatted text may hold
// characters that do not parse. On success the trimmed text is written back, so " 12 " becomes
// "12"; on failure ADisplayValue is left alone. Text of blanks only trims to empty and passes.
bool TvlCustomCurrencyEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) const
{
    if (!AEditFocused || hasEditFormat())
        return true;
    const String text = Trim(VarToStr(ADisplayValue));
    double value = 0;
    if (!StrToCurrencyValue(text, value))
        return false;
    ADisplayValue = Variant(text);
    return true;
}

void TvlCustomCurrencyEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                           TvlCustomEdit* AEdit) const
{
    double value = 0;
    // The error is raised before the base runs, so the base already sees it. AError is only ever
    // set here, never cleared, which keeps an error found by the caller.
    if (!StrToCurrencyValue(VarToStr(ADisplayValue), value))
        AError = true;
    TvlCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

const TClassInfo* TvlCustomCurrencyEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomCurrencyEditProperties::StaticClassInfo()
{
    // Built at the first call and kept for the life of the program, so its address can serve as
    // the identity of the class. No property is published at this level.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomCurrencyEditProperties>(
                                       "TvlCustomCurrencyEditProperties",
                                       &TvlCustomTextEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlCurrencyEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCurrencyEditProperties>(AOwner);
}

const TClassInfo* TvlCurrencyEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCurrencyEditProperties::StaticClassInfo()
{
    using P = TvlCurrencyEditProperties;
    using namespace vlTextEditPublished;
    // Each Stored call qualifies the property just before it, so their order matters.
    // DecimalPlaces needs one because its getter returns the format settings' value when none is
    // assigned; written out, that value would become a fixed setting on loading.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlCurrencyEditProperties", &TvlCustomCurrencyEditProperties::StaticClassInfo())
            .Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Int("DecimalPlaces", &P::DecimalPlaces, &P::SetDecimalPlaces)
            .Stored([](const P& p) { return p.IsDecimalPlacesStored(); })
            .Str("DisplayFormat", &P::DisplayFormat, &P::SetDisplayFormat)
            .Stored([](const P& p) { return p.IsDisplayFormatStored(); })
            .Enum("EchoMode", echoModeInfo, &P::EchoMode, &P::SetEchoMode, eemNormal)
            .Str("EditFormat", &P::EditFormat, &P::SetEditFormat)
            .Stored([](const P& p) { return p.IsEditFormatStored(); })
            .Bool("HideSelection", &P::HideSelection, &P::SetHideSelection, true)
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Int("MaxLength", &P::MaxLength, &P::SetMaxLength)
            .Stored([](const P& p) { return p.IsMaxLengthStored(); })
            .Float("MaxValue", &P::MaxValue, &P::SetMaxValue)
            .Stored([](const P& p) { return p.IsMaxValueStored(); })
            .Float("MinValue", &P::MinValue, &P::SetMinValue)
            .Stored([](const P& p) { return p.IsMinValueStored(); })
            .Bool("Nullable", &P::Nullable, &P::SetNullable, true)
            .Str("NullString", &P::NullString, &P::SetNullString)
            .Char("PasswordChar", &P::PasswordChar, &P::SetPasswordChar, QChar(0))
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("UseDisplayFormatWhenEditing", &P::UseDisplayFormatWhenEditing,
                  &P::SetUseDisplayFormatWhenEditing, false)
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Bool("UseThousandSeparator", &P::UseThousandSeparator, &P::SetUseThousandSeparator, false)
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true)
            .Build();
    return info;
}

// ---------------------------------------------------------------- editor

TvlCustomCurrencyEdit::TvlCustomCurrencyEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomCurrencyEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Runs here and not in the deferring constructor, because virtual calls reach a class's
    // overrides only once its own constructor body runs. A descendant therefore starts from the
    // deferring constructor and calls Initialize itself.
    Initialize();
}

TvlCustomCurrencyEdit::TvlCustomCurrencyEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomTextEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

void TvlCustomCurrencyEdit::Initialize()
{
    // A second call does nothing, so the setup is done once.
    if (Initialized())
        return;
    TvlCustomTextEdit::Initialize();
    // With csSetCaption a control takes its component name as its text, and a name is no money
    // value. It is removed after the base call so that the base's own setup cannot bring it back.
    FControlStyle.Exclude(csSetCaption);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomCurrencyEdit::CreateProperties()
{
    return std::make_unique<TvlCustomCurrencyEditProperties>(this);
}

// Returns the value parsed from the current text, not the text itself: a double, or Null for blank
// text in a nullable editor.
void TvlCustomCurrencyEdit::GetDisplayValue(Variant& V) const
{
    V = ActiveProperties()->TextToEditValue(Text());
}

// The last parameter is not used, and unreadable text is turned into Null or 0.0 without an error.
// Refusing such text is left to the validation methods of the properties.
void TvlCustomCurrencyEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    AEditValue = ActiveProperties()->TextToEditValue(VarToStr(ADisplayValue));
}

// True when the text parses and has no more decimals than DecimalPlaces. Digits of an exponent are
// not counted: in "1.25E10" the separator is at 1 and the E at 4, so 4 - 1 - 1 = 2 decimals.
bool TvlCustomCurrencyEdit::CheckDecimals(const String& AText) const
{
    const qsizetype p = AText.indexOf(FormatSettings.DecimalSeparator);
    if (p >= 0) {
        qsizetype end = AText.size();
        for (qsizetype i = p + 1; i < AText.size(); ++i)
            if (AText[i] == u'E' || AText[i] == u'e') {
                end = i;
                break;
            }
        if (end - p - 1 > ActiveProperties()->DecimalPlaces())
            return false;
    }
    double value = 0;
    return ActiveProperties()->StrToCurrencyValue(AText, value);
}

// Decides on a key by building the text it would produce and checking that as a whole.
bool TvlCustomCurrencyEdit::IsValidChar(QChar Key) const
{
    const TvlCustomCurrencyEditProperties* properties = ActiveProperties();
    const bool thousand = properties->UseThousandSeparator() && Key == FormatSettings.ThousandSeparator;
    if (!thousand && !IsNumericChar(Key, 2) && Key != FormatSettings.DecimalSeparator)
        return false;
    const String text = Text();
    bool isCurrency = false;
    bool getTextAssigned = false;
    String format;
    properties->PrepareEditFormat(isCurrency, getTextAssigned, format, this);
    // With an edit format the present text may already fail the check, for instance through
    // characters the format adds. Testing the result would then block all typing, so any key that
    // passed the filter above is let in.
    if (!format.isEmpty() && !CheckDecimals(text))
        return true;
    // The selection is forced into the text, so the pieces cut below cannot run past its end.
    const int start = std::clamp(SelStart(), 0, int(text.size()));
    const int length = std::clamp(SelLength(), 0, int(text.size()) - start);
    // The key replaces the selection: in "1234" with "23" selected, typing 5 gives "154".
    const String result = text.left(start) + Key + text.mid(start + length);
    // A lone minus does not parse yet, but it has to be allowed as the start of a negative number.
    if (result == QStringLiteral("-"))
        return true;
    return CheckDecimals(result);
}

void TvlCustomCurrencyEdit::KeyPress(QChar& Key)
{
    const bool thousand = ActiveProperties()->UseThousandSeparator() && Key == FormatSettings.ThousandSeparator;
    // Either key gives the decimal separator, so the number pad works under any format settings. A
    // key that is the thousand separator in use is kept: with "." for thousands, "." stays and ","
    // is the decimal. The change comes before the base call, which therefore sees the final key.
    if (!thousand && (Key == u'.' || Key == u','))
        Key = FormatSettings.DecimalSeparator;
    TvlCustomTextEdit::KeyPress(Key);
}

void TvlCustomCurrencyEdit::PropertiesChanged(TObject* Sender)
{
    // A focused editor is left out so that text being typed is not replaced. The other two tests
    // keep the binding from being used before Initialize is done or while the control is being
    // destroyed.
    if (!ComponentState().Contains(csDestroying) && Initialized() && !Focused())
        DataBinding()->RefreshDisplay();
    TvlCustomTextEdit::PropertiesChanged(Sender);
}

void TvlCustomCurrencyEdit::PasteFromClipboard()
{
    if (CanModify())
        TvlCustomTextEdit::PasteFromClipboard();
}

// The current amount as a number, with text typed but not yet validated taken into account. Blank
// and unreadable both give 0, so a caller that must tell blank from zero has to look at EditValue.
double TvlCustomCurrencyEdit::Value() const
{
    if (Focused() && ModifiedAfterEnter() && !IsValidated()) {
        const Variant v = ActiveProperties()->TextToEditValue(Text());
        return VarIsNumeric(v) ? v.AsDouble() : 0.0;
    }
    const Variant v = EditValue();
    if (VarIsNull(v) || VarIsEmpty(v))
        return 0;
    // Strings go through the editor's own parser, which strips thousand separators and follows the
    // format settings, instead of a plain variant conversion.
    if (VarIsStr(v)) {
        double value = 0;
        return ActiveProperties()->StrToCurrencyValue(VarToStr(v), value) ? value : 0.0;
    }
    try {
        return v.AsDouble();
    } catch (const EVariantError&) {
        return 0;
    }
}

// Each bound applies only when it is defined. With bounds of 0 and 100, -5 gives 0, 120 gives 100
// and 50 is returned as it is.
double TvlCustomCurrencyEdit::boundedValue(double AValue) const
{
    const TvlCustomCurrencyEditProperties* properties = ActiveProperties();
    if (properties->IsValueBoundDefined(false) && AValue < properties->MinValue())
        return properties->MinValue();
    if (properties->IsValueBoundDefined(true) && AValue > properties->MaxValue())
        return properties->MaxValue();
    return AValue;
}

// A value out of bounds is moved to the nearest bound without an error, so reading Value
// afterwards may give another number than was set.
void TvlCustomCurrencyEdit::SetValue(double AValue)
{
    SetInternalEditValue(Variant(boundedValue(AValue)));
}

void TvlCustomCurrencyEdit::InternalCheckEditorValueBounds()
{
    // The scope is given the modified state as it was on entry, before SetValue below can change
    // anything.
    const TUserActionScope userAction(this, ModifiedAfterEnter());
    const double value = Value();
    const double bounded = boundedValue(value);
    // Written only when the bound changes the number. A Null value reads as 0, so it stays Null as
    // long as 0 lies within the bounds.
    if (bounded != value)
        SetValue(bounded);
}

TvlCurrencyEdit::TvlCurrencyEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomCurrencyEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

std::unique_ptr<TvlCustomEditProperties> TvlCurrencyEdit::CreateProperties()
{
    return std::make_unique<TvlCurrencyEditProperties>(this);
}

// Value is published but never stored, because it is the same data as EditValue seen as a number.
const TClassInfo& TvlCurrencyEdit::StaticClassInfo()
{
    using C = TvlCurrencyEdit;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlCurrencyEdit", &TvlCustomEdit::StaticClassInfo())
            .Var("EditValue", &C::EditValue, [](C& c, const Variant& v) { c.SetEditValue(v); })
            .Stored([](const C& c) { return c.IsEditValueStored(); })
            .Float("Value", &C::Value, &C::SetValue)
            .Stored(false)
            .Build();
    return info;
}

// ---------------------------------------------------------------- filter helper

const TClassInfo& TvlFilterCurrencyEditHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterCurrencyEditHelper"),
                                 &TvlFilterTextEditHelper::StaticClassInfo(), {}};
    return info;
}

// One shared object for the whole program. Registering and unregistering both pass its address, so
// it has to be the same at each call.
const TvlFilterCurrencyEditHelper* TvlFilterCurrencyEditHelper::Instance()
{
    static const TvlFilterCurrencyEditHelper instance;
    return &instance;
}

TvlClass TvlFilterCurrencyEditHelper::FilterEditClass() const { return &TvlCurrencyEditProperties::StaticClassInfo(); }

// The set depends on AExtended alone. Numbers 1 to 10 without 7 and 8 give 8 operators, and 1 to
// 14 without them give 12; the loop relies on the numeric order of the operator constants.
TvlFilterControlOperators TvlFilterCurrencyEditHelper::SupportedOperators(const TvlCustomEditProperties*,
                                                                          TvlValueTypeClass, bool AExtended) const
{
    // The comparisons, blanks and non-blanks; extended also the ranges and lists.
    TvlFilterControlOperators result = 0;
    for (TvlFilterControlOperator op = 1; op <= (AExtended ? 14 : 10); ++op)
        if (op != 7 && op != 8)
            result |= FilterControlOperatorBit(op);
    return result;
}

void TvlFilterCurrencyEditHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                       const TvlCustomEditProperties* ASource,
                                                       bool AKeepButtons) const
{
    // The base goes first, so the settings below win over whatever it takes from ASource.
    TvlFilterTextEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    if (auto* currency = dynamic_cast<TvlCustomCurrencyEditProperties*>(AProperties)) {
        currency->SetMinValue(0);
        currency->SetMaxValue(0);
        // Together with the empty null string this makes a cleared filter editor give Null and
        // show nothing, instead of turning into an amount of 0.
        currency->SetNullable(true);
        currency->SetNullString(String());
    }
}

void AddvlCurrencyEditUnit(TStartupList& AList)
{
    // Nothing is registered by this call itself: it hands the list one function for startup and
    // one for shutdown.
    AList.Add(
        QStringLiteral("vlCurrencyEdit"),
        [] {
            RegisterEditProperties(&TvlCurrencyEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryCurrencyItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlCurrencyEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlCurrencyEditProperties::StaticClassInfo(),
                                                 TvlFilterCurrencyEditHelper::Instance());
        },
        [] {
            // Undone in the reverse order of the registration, so the filter helper is gone before
            // the properties class it refers to.
            GetFilterEditsController()->Unregister(&TvlCurrencyEditProperties::StaticClassInfo(),
                                                   TvlFilterCurrencyEditHelper::Instance());
            UnregisterEditProperties(&TvlCurrencyEditProperties::StaticClassInfo());
        });
}
