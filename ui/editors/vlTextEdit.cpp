/*
 * Turns the values of text-based editors into display text and keeps the settings that steer this.
 * A setting counts as set only while its flag in the assigned-values object is true; otherwise the
 * getters fall back to the default values provider and then to the class default. GetDisplayText
 * runs a value through PrepareTextDisplayValue, PrepareDisplayValue and, for numeric editors,
 * numberText, then applies password masking or letter case. Going the other way,
 * ValidateDisplayValue checks bounds before the inherited rule. Setters report through Changed()
 * or MaxLengthChanged(), and multi-step changes run inside an update scope.
 */
#include "ui/editors/vlTextEdit.h"
#include "ui/editors/vlTextEditPublished.h"

#include "platform/rtl/FMTBcd.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"

namespace {

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// The thousand separator used for number texts: none where it would read as
// the decimal separator.
QChar effectiveThousandSeparator()
{
    const QChar separator = FormatSettings.ThousandSeparator;
    // With both separators set to ".", stripping thousand separators would turn "1.5" into "15". A
    // null QChar tells the callers to leave the text alone.
    if (separator == FormatSettings.DecimalSeparator)
        return QChar();
    return separator;
}

}  // namespace

// ------------------------------------------------------------ number text

void RemoveThousandSeparators(String& S)
{
    const QChar separator = effectiveThousandSeparator();
    if (!separator.isNull())
        S.remove(separator);
}

// Cuts at the first "E" without checking that a number surrounds it: "1.5e-3" leaves "1.5" in S
// and "e-3" in AExponent. Without an "E", S is untouched and AExponent is emptied, so an old value
// in it does not survive.
void ExtractExponentPart(String& S, String& AExponent)
{
    const int at = int(S.indexOf(u'E', 0, Qt::CaseInsensitive));
    if (at < 0) {
        AExponent.clear();
        return;
    }
    AExponent = S.mid(at);
    S.truncate(at);
}

// Splits the text into leading blanks, number, exponent and trailing blanks, groups the number's
// integer part and joins the pieces again. Only the space character counts as a blank. A text of
// nothing but blanks ends up wholly in the leading piece and comes back unchanged.
void AddThousandSeparators(String& S)
{
    const QChar separator = effectiveThousandSeparator();
    int first = 0;
    while (first < S.size() && S[first] == u' ')
        ++first;
    int last = int(S.size());
    while (last > first && S[last - 1] == u' ')
        --last;
    const String leading = S.left(first);
    const String trailing = S.mid(last);
    String number = S.mid(first, last - first);
    String exponent;
    ExtractExponentPart(number, exponent);
    if (separator.isNull()) {
        S = leading + number + exponent + trailing;
        return;
    }
    // Old separators go first, so a text that is already grouped, or grouped wrongly after an
    // edit, can be passed in again.
    number.remove(separator);
    // Grouping starts at the decimal separator, or at the end of the text when there is none, so
    // decimals are never grouped.
    int end = int(number.indexOf(FormatSettings.DecimalSeparator));
    if (end < 0)
        end = int(number.size());
    int digits = 0;
    // Walks left from the decimal separator. For "1234567.89" it starts at 7, inserts at 4 and
    // then at 1, giving "1,234,567.89". An insertion shifts only the characters to its right, so
    // the smaller indexes still to be visited stay valid. A sign ends the loop: "-123456" becomes
    // "-123,456" and "-123" stays as it is.
    for (int i = end; i > 0 && isDigit(number[i - 1]); --i) {
        // A separator only between two digits: never before the leftmost one.
        if (digits > 0 && digits % 3 == 0)
            number.insert(i, separator);
        ++digits;
    }
    S = leading + number + exponent + trailing;
}

// ------------------------------------------------------------ assigned values

TvlCustomTextEditProperties* TvlTextEditPropertiesValues::textProperties() const
{
    return dynamic_cast<TvlCustomTextEditProperties*>(Properties());
}

// Copies only the flags; the formats and the length themselves live in the properties object. A
// source of another class is left to the inherited Assign.
void TvlTextEditPropertiesValues::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlTextEditPropertiesValues*>(Source);
    if (source == nullptr) {
        TvlCustomEditPropertiesValues::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
    TvlCustomEditPropertiesValues::Assign(Source);
    SetDisplayFormat(source->DisplayFormat());
    SetEditFormat(source->EditFormat());
    SetMaxLength(source->MaxLength());
}

// Clears the flags but not the values stored in the properties. Those stay behind unused, because
// the getters look at the flag first.
void TvlTextEditPropertiesValues::RestoreDefaults()
{
    const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
    TvlCustomEditPropertiesValues::RestoreDefaults();
    SetDisplayFormat(false);
    SetEditFormat(false);
    SetMaxLength(false);
}

// The flag decides which source DisplayFormat() reads, so flipping it can change the shown text
// even though no format was written. That is why the properties are told.
void TvlTextEditPropertiesValues::SetDisplayFormat(bool Value)
{
    if (FDisplayFormat == Value)
        return;
    FDisplayFormat = Value;
    if (TvlCustomEditProperties* properties = Properties())
        properties->Changed();
}

void TvlTextEditPropertiesValues::SetEditFormat(bool Value)
{
    if (FEditFormat == Value)
        return;
    FEditFormat = Value;
    if (TvlCustomEditProperties* properties = Properties())
        properties->Changed();
}

void TvlTextEditPropertiesValues::SetMaxLength(bool Value)
{
    if (FMaxLength == Value)
        return;
    FMaxLength = Value;
    // Goes through MaxLengthChanged() rather than Changed(), so a descendant that overrides it
    // also hears of a change made by the flag alone.
    if (TvlCustomTextEditProperties* properties = textProperties())
        properties->MaxLengthChanged();
}

bool TvlTextEditPropertiesValues::IsDisplayFormatStored() const
{
    const TvlCustomTextEditProperties* properties = textProperties();
    // With the flag set, DisplayFormat() returns the assigned text itself, so the empty test
    // cannot be met by an empty default.
    return FDisplayFormat && properties != nullptr && properties->DisplayFormat().isEmpty() &&
           properties->ClassInfo()->FindProp(String::fromLatin1("DisplayFormat")) != nullptr;
}

bool TvlTextEditPropertiesValues::IsEditFormatStored() const
{
    const TvlCustomTextEditProperties* properties = textProperties();
    return FEditFormat && properties != nullptr && properties->EditFormat().isEmpty() &&
           properties->ClassInfo()->FindProp(String::fromLatin1("EditFormat")) != nullptr;
}

const TClassInfo* TvlTextEditPropertiesValues::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlTextEditPropertiesValues::StaticClassInfo()
{
    // Built once, on first use, on top of the inherited class's info. Each Stored rule belongs to
    // the property named just before it. MaxLength has a constant false: its flag is not stored,
    // since SetMaxLength raises it when a length is set.
    static const TClassInfo info =
        TClassInfoBuilder<TvlTextEditPropertiesValues>("TvlTextEditPropertiesValues",
                                                       &TvlCustomEditPropertiesValues::StaticClassInfo())
            .Bool("DisplayFormat", &TvlTextEditPropertiesValues::DisplayFormat,
                  &TvlTextEditPropertiesValues::SetDisplayFormat, false)
            .Stored([](const TvlTextEditPropertiesValues& V) { return V.IsDisplayFormatStored(); })
            .Bool("EditFormat", &TvlTextEditPropertiesValues::EditFormat, &TvlTextEditPropertiesValues::SetEditFormat,
                  false)
            .Stored([](const TvlTextEditPropertiesValues& V) { return V.IsEditFormatStored(); })
            .Bool("MaxLength", &TvlTextEditPropertiesValues::MaxLength, &TvlTextEditPropertiesValues::SetMaxLength,
                  false)
            .Stored(false)
            .Bool("MaxValue", &TvlTextEditPropertiesValues::MaxValue, &TvlTextEditPropertiesValues::SetMaxValue, false)
            .Stored([](const TvlTextEditPropertiesValues& V) { return V.IsMaxValueStored(); })
            .Bool("MinValue", &TvlTextEditPropertiesValues::MinValue, &TvlTextEditPropertiesValues::SetMinValue, false)
            .Stored([](const TvlTextEditPropertiesValues& V) { return V.IsMinValueStored(); })
            .Build();
    return info;
}

// ------------------------------------------------------------ properties

TvlCustomTextEditProperties::TvlCustomTextEditProperties(TPersistent* AOwner) : TvlCustomEditProperties(AOwner)
{
    // During the base constructor, virtual calls do not reach this class, so the values object has
    // to be made again here. AssignedValues() casts it statically to TvlTextEditPropertiesValues
    // and relies on that type.
    RecreateAssignedValues();
    FLookupItems = std::make_unique<TStringList>(false);
    // Equal items are kept even when the list is sorted.
    FLookupItems->SetDuplicates(dupAccept);
    FLookupItems->OnChange = TNotifyEvent(this, &TvlCustomTextEditProperties::lookupItemsChanged);
    vlFormatController()->AddListener(this);
}

TvlCustomTextEditProperties::~TvlCustomTextEditProperties()
{
    // Properties kept in statics may outlive the controller.
    if (TvlFormatController* controller = vlFormatControllerAssigned())
        controller->RemoveListener(this);
    // The list is a member and is destroyed after this body has run. Detaching the handler keeps
    // it from calling into a partly destroyed object.
    FLookupItems->OnChange = nullptr;
}

// Makes an object of exactly this class, so a descendant needs its own override, as
// TvlTextEditProperties has.
std::unique_ptr<TvlCustomEditProperties> TvlCustomTextEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomTextEditProperties>(AOwner);
}

// An override must return TvlTextEditPropertiesValues or a class derived from it, because
// AssignedValues() casts without a check.
TvlCustomEditPropertiesValuesClass TvlCustomTextEditProperties::GetAssignedValuesClass() const
{
    return [](TPersistent* AOwner) { return std::make_unique<TvlTextEditPropertiesValues>(AOwner); };
}

// Goes through the setters, so each setting keeps its own side effects, and one update scope spans
// the whole copy. A source of another class is left to the inherited Assign.
void TvlCustomTextEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomTextEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomEditProperties::Assign(Source);
    SetCharCase(source->CharCase());
    SetEchoMode(source->EchoMode());
    SetFixedListTypedSelection(source->FixedListTypedSelection());
    SetHideCursor(source->HideCursor());
    SetHideSelection(source->HideSelection());
    SetImmediateUpdateText(source->ImmediateUpdateText());
    SetIncrementalSearch(source->IncrementalSearch());
    SetExactLookupMatch(source->ExactLookupMatch());
    SetExtraValidChars(source->ExtraValidChars());
    // The items keep the source's order until the list sorts them.
    SetLookupItemsSorted(false);
    FLookupItems->Assign(source->LookupItems());
    SetLookupItemsSorted(source->LookupItemsSorted());
    TvlTextEditPropertiesValues* values = AssignedValues();
    const TvlTextEditPropertiesValues* sourceValues = source->AssignedValues();
    // The flag is cleared first and set again only if the source has a format of its own. Copying
    // the source's DisplayFormat() regardless would turn a provider's or default format into an
    // assigned one, which would then hide this object's own provider. The edit format and the
    // length follow the same pattern.
    values->SetDisplayFormat(false);
    if (sourceValues->DisplayFormat())
        SetDisplayFormat(source->DisplayFormat());
    values->SetEditFormat(false);
    if (sourceValues->EditFormat())
        SetEditFormat(source->EditFormat());
    values->SetMaxLength(false);
    if (sourceValues->MaxLength())
        SetMaxLength(source->MaxLength());
    SetOEMConvert(source->OEMConvert());
    SetImeMode(source->ImeMode());
    SetImeName(source->ImeName());
    SetPasswordChar(source->PasswordChar());
    SetUseDisplayFormatWhenEditing(source->UseDisplayFormatWhenEditing());
    OnNewLookupDisplayText = source->OnNewLookupDisplayText;
}

// An assigned format wins even when it is empty, which is how a user switches formatting off. An
// empty format from the provider, by contrast, counts as no answer and leads on to the class
// default.
String TvlCustomTextEditProperties::DisplayFormat() const
{
    if (AssignedValues()->DisplayFormat())
        return FDisplayFormat;
    if (IvlEditDefaultValuesProvider* provider = DefaultValuesProvider()) {
        const String format = provider->ProvidedDisplayFormat();
        if (!format.isEmpty())
            return format;
    }
    return GetDefaultDisplayFormat();
}

void TvlCustomTextEditProperties::SetDisplayFormat(const String& Value)
{
    if (AssignedValues()->DisplayFormat() && Value == FDisplayFormat)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    // The flag's setter calls Changed() before the new text is stored, so both steps have to stay
    // inside the update scope.
    AssignedValues()->SetDisplayFormat(true);
    FDisplayFormat = Value;
    Changed();
}

// Without an assigned format or a provider's edit format, the result is empty unless
// UseDisplayFormatWhenEditing is on.
String TvlCustomTextEditProperties::EditFormat() const
{
    bool isCurrency = false;
    bool getTextAssigned = false;
    String format;
    PrepareEditFormat(isCurrency, getTextAssigned, format, nullptr);
    return format;
}

void TvlCustomTextEditProperties::SetEditFormat(const String& Value)
{
    if (AssignedValues()->EditFormat() && Value == FEditFormat)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    AssignedValues()->SetEditFormat(true);
    FEditFormat = Value;
    Changed();
}

int TvlCustomTextEditProperties::MaxLength() const
{
    return AssignedValues()->MaxLength() ? FMaxLength : GetDefaultMaxLength();
}

void TvlCustomTextEditProperties::SetMaxLength(int Value)
{
    Value = std::max(Value, 0);
    if (AssignedValues()->MaxLength() && Value == FMaxLength)
        return;
    // Writes the field directly. The flag's setter would call MaxLengthChanged() while FMaxLength
    // still held the old length, and the call below would then report a second time.
    AssignedValues()->FMaxLength = true;
    FMaxLength = Value;
    MaxLengthChanged();
}

int TvlCustomTextEditProperties::GetDefaultMaxLength() const
{
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    // 0 means no limit.
    return provider != nullptr ? provider->ProvidedMaxLength() : 0;
}

void TvlCustomTextEditProperties::SetFixedListTypedSelection(bool Value)
{
    if (Value == FFixedListTypedSelection)
        return;
    FFixedListTypedSelection = Value;
    // The setting concerns the fixed-list style alone, so in other styles it is stored without a
    // report.
    if (GetEditingStyle() == esFixedList)
        Changed();
}

// A special buttons layout wins over HideCursor, which shows through only in the normal layout.
TvlTextEditViewStyle TvlCustomTextEditProperties::ViewStyle() const
{
    switch (ButtonsLayout()) {
    case eblButtonsOnly:
        return vsButtonsOnly;
    case eblButtonsAutoWidth:
        return vsButtonsAutoWidth;
    case eblNormal:
        break;
    }
    return FHideCursor ? vsHideCursor : vsNormal;
}

void TvlCustomTextEditProperties::SetViewStyle(TvlTextEditViewStyle Value)
{
    if (Value == ViewStyle())
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    switch (Value) {
    case vsButtonsOnly:
        SetButtonsLayout(eblButtonsOnly);
        break;
    case vsButtonsAutoWidth:
        SetButtonsLayout(eblButtonsAutoWidth);
        break;
    case vsNormal:
    case vsHideCursor:
        SetButtonsLayout(eblNormal);
        break;
    }
    // Both buttons styles hide the cursor too, and with it set GetEditingStyle() answers esNoEdit
    // in this class.
    SetHideCursor(Value != vsNormal);
}

// Only the flag arrives here, not a text. If no format has been set, the result is an assigned
// empty format, which blocks the provider's and the default format.
void TvlCustomTextEditProperties::ReadIsDisplayFormatAssigned(bool Value)
{
    AssignedValues()->SetDisplayFormat(Value);
}

void TvlCustomTextEditProperties::SetCharCase(TEditCharCase Value) { setValue(FCharCase, Value); }

void TvlCustomTextEditProperties::SetAlignmentCore(const TvlEditAlignment* Value)
{
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomEditProperties::SetAlignmentCore(Value);
}

void TvlCustomTextEditProperties::AlignmentChangedHandler(TObject* Sender)
{
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomEditProperties::AlignmentChangedHandler(Sender);
}

void TvlCustomTextEditProperties::FormatChanged()
{
    // The destructor lowers the flag even if a listener throws out of Changed(), so
    // FormatChanging() cannot stay true afterwards.
    struct TChanging {
        bool& Flag;
        explicit TChanging(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TChanging() { Flag = false; }
    } changing(FFormatChanging);
    Changed();
}

// Scans the items in order and stops at the first match, whether or not the list is sorted; the
// cost grows with the number of items.
bool TvlCustomTextEditProperties::FindLookupText(const String& AText) const
{
    for (int i = 0; i < FLookupItems->Count(); ++i)
        if (InternalCompareString(AText, FLookupItems->Strings(i), false))
            return true;
    return false;
}

String TvlCustomTextEditProperties::ApplyCharCase(const String& AText) const
{
    switch (FCharCase) {
    case ecUpperCase:
        return AnsiUpperCase(AText);
    case ecLowerCase:
        return AnsiLowerCase(AText);
    case ecNormal:
        break;
    }
    return AText;
}

// A password text keeps its length, so "abc" becomes "***", and letter case is not applied to the
// mask character.
void TvlCustomTextEditProperties::DisplayValueToDisplayText(String& AText) const
{
    if (FEchoMode == eemPassword)
        AText = String(AText.size(), FPasswordChar.isNull() ? QChar(u'*') : FPasswordChar);
    else
        AText = ApplyCharCase(AText);
}

// Empty text is valid in every style. The lookup test applies only to the two list styles and uses
// the text as typed, before the letter case changes. On success ADisplayValue is rewritten as a
// string in the configured case; on failure it is left as it was.
bool TvlCustomTextEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool) const
{
    const String text = VarToStr(ADisplayValue);
    if (text.isEmpty())
        return true;
    const TvlEditEditingStyle style = GetEditingStyle();
    if ((style == esEditList || style == esFixedList) && UseLookupData() && !FindLookupText(text))
        return false;
    ADisplayValue = Variant(ApplyCharCase(text));
    return true;
}

bool TvlCustomTextEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) const
{
    // Null and non-string values pass unchanged; only strings can be rejected or have their case
    // rewritten.
    if (VarIsNull(AEditValue) || !VarIsStr(AEditValue))
        return true;
    return IsDisplayValueValid(AEditValue, AEditFocused);
}

// If just one bound is assigned, only that side is checked: with a minimum of 10 and no maximum, 5
// fails and any larger number passes. If both or neither are assigned, both sides count only when
// the maximum is greater than the minimum, so 0 and 0 means no bounds.
bool TvlCustomTextEditProperties::IsValueBoundDefined(bool AIsMax) const
{
    const bool minAssigned = AssignedValues()->MinValue();
    const bool maxAssigned = AssignedValues()->MaxValue();
    if (minAssigned != maxAssigned)
        return AIsMax ? maxAssigned : minAssigned;
    return MaxValue() > MinValue();
}

// Only ever raises AError and never clears it, so the caller must initialise it. Text that is not
// a number passes here without an error.
void TvlCustomTextEditProperties::CheckDisplayValueBounds(const Variant& ADisplayValue, String& AErrorText,
                                                          TvlCustomEdit* AEdit, bool& AError) const
{
    // The editor reads its own text: thousand separators, a currency
    // symbol or a date are its business, not a plain number parser's. Text
    // it cannot convert is left to the rest of the validation; a value that
    // is a number or a date already is checked as it is.
    Variant value = ADisplayValue;
    if (AEdit != nullptr && VarIsStr(ADisplayValue)) {
        try {
            value = EditValueOfDisplayValue(AEdit, ADisplayValue);
        } catch (const EConvertError&) {
            return;
        } catch (const EVariantError&) {
            return;
        }
    }
    // The plain text editors' edit value is the text itself.
    if (VarIsStr(value)) {
        double number = 0;
        if (!TryStrToFloat(VarToStr(value), number))
            return;
        value = Variant(number);
    }
    if (!VarIsNumeric(value) && !VarIsDate(value))
        return;
    const double number = value.AsDouble();
    // The bounds are inclusive: with 1 to 10, the value 10 passes and 11 fails. Each side counts
    // only if IsValueBoundDefined says so.
    if ((IsValueBoundDefined(false) && number < MinValue()) || (IsValueBoundDefined(true) && number > MaxValue())) {
        AError = true;
        AErrorText = GetValidateErrorText(1);
    }
}

void TvlCustomTextEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                       TvlCustomEdit* AEdit) const
{
    if (IsEditValueNumeric() && IsValueBoundsDefined())
        CheckDisplayValueBounds(ADisplayValue, AErrorText, AEdit, AError);
    // Runs even after a bounds error, and receives the same AErrorText and AError by reference.
    TvlCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

String TvlCustomTextEditProperties::GetValidateErrorText(int AErrorKind) const
{
    if (AErrorKind == 1)
        return GetResourceString(vlEditConsts::vlSEditValueOutOfBounds);
    return TvlCustomEditProperties::GetValidateErrorText(AErrorKind);
}

// Picks the format for editing in this order: assigned edit format, provider's edit format,
// assigned display format, provider's display format, class default. The last three are only kept
// when UseDisplayFormatWhenEditing is on.
void TvlCustomTextEditProperties::PrepareEditFormat(bool& AIsCurrency, bool& AGetTextAssigned, String& AFormat,
                                                    const TvlCustomEdit* AEdit) const
{
    AIsCurrency = false;
    AGetTextAssigned = false;
    AFormat.clear();
    if (AssignedValues()->EditFormat()) {
        AFormat = FEditFormat;
        return;
    }
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    // An in-place editor does not ask the provider, so AGetTextAssigned stays false for it.
    if (provider != nullptr && (AEdit == nullptr || !AEdit->IsInplace()))
        AGetTextAssigned = provider->IsOnSetTextAssigned();
    // The field's own edit format wins over every display format.
    if (provider != nullptr) {
        AFormat = provider->ProvidedEditFormat();
        if (!AFormat.isEmpty())
            return;
    }
    if (AssignedValues()->DisplayFormat())
        AFormat = FDisplayFormat;
    if (AFormat.isEmpty() && provider != nullptr)
        AFormat = provider->ProvidedDisplayFormat();
    if (AFormat.isEmpty())
        AFormat = GetDefaultDisplayFormat();
    // Currency applies only if no format was found at all. This must be decided before the format
    // is cleared below: a currency field with the display format "0.00" would otherwise be treated
    // as unformatted currency.
    if (AFormat.isEmpty() && provider != nullptr)
        AIsCurrency = (GetDisplayFormatOptions() & 2u) == 0 && provider->IsCurrency();
    if (!FUseDisplayFormatWhenEditing)
        AFormat.clear();
}

// Outside editing the display format applies, or the plain text if there is none. While editing
// the order is currency, edit format, then general BCD text.
String TvlCustomTextEditProperties::numberText(const Variant& AEditValue, bool AEditFocused) const
{
    if (!AEditFocused) {
        const String format = DisplayFormat();
        if (!format.isEmpty())
            return FormatFloat(format, static_cast<long double>(AEditValue.AsDouble()));
        return VarToStr(AEditValue);
    }
    bool isCurrency = false;
    bool getTextAssigned = false;
    String format;
    PrepareEditFormat(isCurrency, getTextAssigned, format, nullptr);
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    const int precision = provider != nullptr ? provider->ProvidedPrecision() : 15;
    String text = VarToStr(AEditValue);
    TBcd bcd;
    // PrepareEditFormat reports currency only together with an empty format, so this branch cannot
    // hide one. Text that does not convert to BCD is returned unchanged.
    if (isCurrency)
        return TryStrToBcd(text, bcd) ? BcdToStrF(bcd, ffFixed, precision, FormatSettings.CurrencyDecimals) : text;
    if (!format.isEmpty())
        return FormatFloat(format, static_cast<long double>(AEditValue.AsDouble()));
    if (TryStrToBcd(text, bcd))
        text = BcdToStrF(bcd, ffGeneral, precision, 0);
    // Only the unformatted text gets separators here; the currency and format branches have
    // already returned.
    if (ThousandSeparatorsWhileEditing(false))
        AddThousandSeparators(text);
    return text;
}

// For numeric editors, null and empty values give an empty text rather than a zero. Strings are
// let through to numberText, and other types that are neither numeric nor BCD raise EConvertError.
void TvlCustomTextEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused) const
{
    if (!IsEditValueNumeric()) {
        DisplayValue = Variant(VariantToString(AEditValue));
        return;
    }
    if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue)) {
        DisplayValue = Variant(String());
        return;
    }
    if (!VarIsNumeric(AEditValue) && !VarIsStr(AEditValue) && VarType(AEditValue) != varFMTBcd)
        throw EConvertError(GetResourceString(vlEditConsts::vlSEditNumericValueConvertError));
    DisplayValue = Variant(numberText(AEditValue, AEditFocused));
}

void TvlCustomTextEditProperties::PrepareTextDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                          bool AEditFocused) const
{
    // The check may rewrite its argument in another letter case, so it gets a copy and the
    // original value is what gets formatted. A value that fails is still shown, as its plain text.
    Variant value = AEditValue;
    if (IsEditValueValid(value, AEditFocused))
        PrepareDisplayValue(AEditValue, DisplayValue, AEditFocused);
    else
        DisplayValue = Variant(VarToStr(AEditValue));
}

String TvlCustomTextEditProperties::GetDisplayText(const Variant& AEditValue, bool, bool AIsInplace) const
{
    String text;
    const uint32_t options = GetDisplayFormatOptions();
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    // GetEditValueSource answers 1 for both arguments in this class, so this branch needs a
    // descendant that answers 0 for true. The field's text is then shown without further
    // formatting.
    const bool dataFieldText = (options & 1u) != 0 && GetEditValueSource(true) == 0 &&
                               GetEditValueSource(false) == 1 && provider != nullptr &&
                               provider->DefinesDisplayFormat((options & 2u) == 0);
    try {
        if (dataFieldText) {
            text = VarToStr(AEditValue);
        } else {
            Variant displayValue;
            // In-place cells always ask for the unfocused form, and therefore the display format.
            // The focused form is used only outside a cell, and only if the conversion does not
            // depend on focus.
            PrepareTextDisplayValue(AEditValue, displayValue,
                                    !AIsInplace && !IsEditValueConversionDependOnFocused());
            text = VarToStr(displayValue);
        }
    } catch (...) {
        DisplayValueToDisplayText(text);
        throw;
    }
    DisplayValueToDisplayText(text);
    return text;
}

// Values are equal when their in-place texts are: in a numeric descendant with the format "0.00",
// 1.001 and 1.004 both show "1.00" and match.
bool TvlCustomTextEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const
{
    return GetDisplayText(AEditValue1, true, true) == GetDisplayText(AEditValue2, true, true);
}

uint32_t TvlCustomTextEditProperties::GetSupportedOperations() const
{
    return TvlCustomEditProperties::GetSupportedOperations() | vlesoAutoHeight | vlesoIncSearch | vlesoFiltering |
           vlesoGrouping | vlesoSortingByDisplayText | vlesoSorting;
}

const TClassInfo* TvlCustomTextEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomTextEditProperties::StaticClassInfo()
{
    // Publishes no properties of its own; descendants choose what to publish, as
    // TvlTextEditProperties does below.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomTextEditProperties>(
                                       "TvlCustomTextEditProperties", &TvlCustomEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

// ------------------------------------------------------------ published

std::unique_ptr<TvlCustomEditProperties> TvlTextEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlTextEditProperties>(AOwner);
}

const TClassInfo* TvlTextEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlTextEditProperties::StaticClassInfo()
{
    using P = TvlTextEditProperties;
    // The lambda runs once, when the static is initialised, because the builder has to pass
    // through PublishTextEditProperties before Build().
    static const TClassInfo info = [] {
        TClassInfoBuilder<P> builder("TvlTextEditProperties", &TvlCustomTextEditProperties::StaticClassInfo());
        return PublishTextEditProperties(builder).Build();
    }();
    return info;
}
