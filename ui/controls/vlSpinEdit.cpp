// vlSpinEdit.cpp - the spin editor's settings, its stepping and typing, and
// its filter helper.
#include "ui/controls/vlSpinEdit.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"

namespace {

// The limit sits a little below the largest double, about 1.798e308, so both ends stay finite.
// Unbounded float properties use it as their lowest and highest value, and the step arithmetic
// uses it as the largest increment.
constexpr double kFloatLimit = 1.7e308;
constexpr int64_t kIntMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int64_t>::max();

const char* const positionNames[] = {"sbpHorzLeftRight", "sbpHorzRight", "sbpVert"};
const TEnumInfo positionInfo{"TvlSpinEditButtonsPosition", positionNames};
const char* const valueTypeNames[] = {"vtInt", "vtFloat"};
const TEnumInfo valueTypeInfo{"TvlSpinEditValueType", valueTypeNames};

// Half to even, and kept inside the 64-bit range (a double beyond it would
// make the conversion undefined).
int64_t roundToInt64(long double AValue)
{
    // NaN has to be caught first: it compares false with both limits below and would otherwise
    // reach the integer cast, which is undefined for it.
    if (std::isnan(AValue))
        return 0;
    const long double r = std::nearbyint(AValue);
    if (r <= static_cast<long double>(kIntMin))
        return kIntMin;
    // The test includes equality because kIntMax may round up to 2^63 where long double is no
    // wider than double. A value equal to that rounded limit would already be too large for the
    // cast.
    if (r >= static_cast<long double>(kIntMax))
        return kIntMax;
    return static_cast<int64_t>(r);
}

// Narrows only after comparing in long double, so the cast receives a number that a double can
// hold. NaN fails both comparisons and passes through unchanged.
double clampToFloatRange(long double AValue)
{
    if (AValue < -kFloatLimit)
        return -kFloatLimit;
    if (AValue > kFloatLimit)
        return kFloatLimit;
    return static_cast<double>(AValue);
}

bool isForward(TvlSpinEditButtonKind AKind) { return AKind == sbkForward || AKind == sbkFastForward; }

// The step arithmetic in a type wide enough that no bound difference
// overflows: 128-bit integers for the 64-bit values, long double for doubles.
template <class T, class W>
struct TStepMath {
    static bool add(T& V, W I, T minBound, T maxBound, T lowLimit, T highLimit, TvlSpinEditValueRestriction R)
    {
        // The extreme increments that keep V inside the bounds; where the
        // difference leaves the type, the type's limit.
        const W lo = std::max<W>(W(minBound) - W(V), W(lowLimit));
        // The subtraction is done in W because the bounds of a 64-bit integer can lie almost 2^64
        // apart, which T cannot hold. Widening after the subtraction would be too late.
        const W hi = std::min<W>(W(maxBound) - W(V), W(highLimit));
        if (lo <= I && I <= hi) {
            V = T(W(V) + I);
            return true;
        }
        switch (R) {
        // With no restriction the step is refused rather than cut short, so a value near the end
        // of its type stays where it is.
        case svrNone:
            return false;
        case svrBounds:
            V = I < lo ? minBound : maxBound;
            return true;
        // With bounds 0 to 10, 8 plus 5 has hi = 2 and gives 0 + 5 - 1 - 2 = 2, the same as
        // counting 9, 10, 0, 1, 2. An increment of 25 gives 22, which the clamp turns into 10. A
        // fractional step of 0.5 from 10 gives -0.5, which the clamp turns into 0.
        case svrCircular: {
            // Inclusive wrap: one step back from the low bound is the high one.
            W r = I < lo ? W(maxBound) + I + 1 - lo : W(minBound) + I - 1 - hi;
            // An increment longer than the range would still leave it.
            r = std::clamp<W>(r, W(minBound), W(maxBound));
            V = T(r);
            return true;
        }
        }
        return false;
    }
};

// Holds the editor's change events for the life of a scope. The destructor releases them on every
// way out, including an early return or an exception, so lock and unlock calls stay paired.
// Copying is disabled because a copy would release the lock a second time.
class TChangeEventsLock {
public:
    explicit TChangeEventsLock(TvlCustomEdit* AEdit) : FEdit(AEdit) { AEdit->LockChangeEvents(true); }
    ~TChangeEventsLock() { FEdit->LockChangeEvents(false); }
    TChangeEventsLock(const TChangeEventsLock&) = delete;
    TChangeEventsLock& operator=(const TChangeEventsLock&) = delete;

private:
    TvlCustomEdit* FEdit;
};

}  // namespace

// ---------------------------------------------------------------- buttons

template <class T>
void TvlSpinEditButtons::setValue(T& AField, T Value)
{
    // Leaving on an equal value keeps the owner from being notified, and its button collection
    // from being checked, when nothing has changed.
    if (AField == Value)
        return;
    AField = Value;
    // The owner is optional: a button set without one just stores the value.
    if (FOwner != nullptr)
        FOwner->Changed();
}

void TvlSpinEditButtons::SetPosition(TvlSpinEditButtonsPosition Value) { setValue(FPosition, Value); }
void TvlSpinEditButtons::SetShowFastButtons(bool Value) { setValue(FShowFastButtons, Value); }
void TvlSpinEditButtons::SetVisible(bool Value) { setValue(FVisible, Value); }

void TvlSpinEditButtons::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlSpinEditButtons*>(Source);
    // A source of another class, or a null one, is left to the base class, and none of the fields
    // here are touched.
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // The three setters each notify the owner when they change something. The scope puts them in
    // one update of the owner's properties.
    const TvlEditUpdateScope<TvlCustomEditProperties> update(FOwner);
    SetPosition(source->Position());
    SetShowFastButtons(source->ShowFastButtons());
    SetVisible(source->Visible());
}

const TClassInfo& TvlSpinEditButtons::StaticClassInfo()
{
    using B = TvlSpinEditButtons;
    static const TClassInfo info = TClassInfoBuilder<B>("TvlSpinEditButtons")
                                       .Enum("Position", positionInfo, &B::Position, &B::SetPosition, sbpVert)
                                       .Bool("ShowFastButtons", &B::ShowFastButtons, &B::SetShowFastButtons, false)
                                       .Bool("Visible", &B::Visible, &B::SetVisible, true)
                                       .Build();
    return info;
}

// ---------------------------------------------------------------- properties

TvlCustomSpinEditProperties::TvlCustomSpinEditProperties(TPersistent* AOwner)
    : TvlCustomMaskEditProperties(AOwner), FSpinButtons(std::make_unique<TvlSpinEditButtons>(this))
{
    // The base made its own kind of assigned values before this class existed.
    RecreateAssignedValues();
    // Two buttons match what GetSpinButtonCount returns for visible buttons without the fast pair.
    // DoChanged adjusts the collection when those options change.
    Buttons()->Add();
    Buttons()->Add();
}

TvlCustomSpinEditProperties::~TvlCustomSpinEditProperties() = default;

// Creates an object of this exact class, so a derived class has to override it, as
// TvlSpinEditProperties does, or its copies would lose the derived type.
std::unique_ptr<TvlCustomEditProperties> TvlCustomSpinEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomSpinEditProperties>(AOwner);
}

TvlCustomEditPropertiesValuesClass TvlCustomSpinEditProperties::GetAssignedValuesClass() const
{
    return [](TPersistent* AOwner) { return std::make_unique<TvlSpinEditPropertiesValues>(AOwner); };
}

// The factory makes the published TvlSpinEdit even for the custom properties class, and passes on
// whether the editor is to work in place.
TvlCustomEditClass TvlCustomSpinEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlSpinEdit>(AOwner, AIsInplace);
    };
}

// Common path of the simple setters: store and notify, but only on a real change. NaN differs from
// itself, so assigning it would notify every time.
template <class T>
void TvlCustomSpinEditProperties::setValue(T& AField, T Value)
{
    if (AField == Value)
        return;
    AField = Value;
    Changed();
}

void TvlCustomSpinEditProperties::SetCanEdit(bool Value) { setValue(FCanEdit, Value); }
void TvlCustomSpinEditProperties::SetCircular(bool Value) { setValue(FCircular, Value); }
void TvlCustomSpinEditProperties::SetIncrement(double Value) { setValue(FIncrement, Value); }
void TvlCustomSpinEditProperties::SetLargeIncrement(double Value) { setValue(FLargeIncrement, Value); }
void TvlCustomSpinEditProperties::SetExceptionOnInvalidInput(bool Value) { setValue(FExceptionOnInvalidInput, Value); }
void TvlCustomSpinEditProperties::SetUseCtrlIncrement(bool Value) { setValue(FUseCtrlIncrement, Value); }

// A true flag sets the increment to zero, while false leaves the present increment alone rather
// than restoring some default.
void TvlCustomSpinEditProperties::ReadZeroIncrement(bool Value)
{
    if (Value)
        SetIncrement(0);
}

void TvlCustomSpinEditProperties::ReadZeroLargeIncrement(bool Value)
{
    if (Value)
        SetLargeIncrement(0);
}

// An explicitly assigned type wins. Without one the type follows the default values provider, and
// without a provider it is float. The result can therefore change when the provider changes, so
// callers ask each time instead of reading FValueType.
TvlSpinEditValueType TvlCustomSpinEditProperties::ValueType() const
{
    if (AssignedValues()->ValueType())
        return FValueType;
    const IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    if (provider == nullptr)
        return vtFloat;
    return provider->ProvidedIsFloat() ? vtFloat : vtInt;
}

void TvlCustomSpinEditProperties::SetValueType(TvlSpinEditValueType Value)
{
    // An equal value is ignored only if it was assigned before. Setting the type that happens to
    // be in force by default must still mark it as assigned, or it would go on following the
    // provider.
    if (AssignedValues()->ValueType() && FValueType == Value)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    FValueType = Value;
    AssignedValues()->SetValueType(true);
    Changed();
}

// Copies the settings inside one update scope. The buttons are copied by value into this object's
// own TvlSpinEditButtons, so the two property sets stay independent afterwards.
void TvlCustomSpinEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomSpinEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomMaskEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    // The assigned mark is dropped first, so a source without a stored type leaves this object
    // following its own provider. It also makes SetValueType below take effect when the old type
    // equals the new one.
    AssignedValues()->SetValueType(false);
    if (source->IsValueTypeStored())
        SetValueType(source->ValueType());
    TvlCustomMaskEditProperties::Assign(Source);
    SetCanEdit(source->CanEdit());
    SetCircular(source->Circular());
    SetExceptionOnInvalidInput(source->ExceptionOnInvalidInput());
    SetIncrement(source->Increment());
    SetLargeIncrement(source->LargeIncrement());
    FSpinButtons->Assign(source->SpinButtons());
    SetUseCtrlIncrement(source->UseCtrlIncrement());
    OnGetValue = source->OnGetValue;
}

// The count is 0, 2 or 4. Hiding the buttons overrides ShowFastButtons, and DoChanged makes the
// collection match this number.
int TvlCustomSpinEditProperties::GetSpinButtonCount() const
{
    if (!FSpinButtons->Visible())
        return 0;
    return FSpinButtons->ShowFastButtons() ? 4 : 2;
}

void TvlCustomSpinEditProperties::DoChanged()
{
    // The buttons follow the spin-button options; surplus ones go from the
    // front, which keeps the kinds in their places.
    TvlEditButtons* buttons = Buttons();
    const int count = GetSpinButtonCount();
    if (buttons->Count() != count) {
        // Both update brackets enclose the whole adjustment, so the collection has its final size
        // before the base handles the change. Going from 4 to 2 deletes index 0 twice, and the two
        // remaining buttons move down to indexes 0 and 1.
        BeginUpdate();
        buttons->BeginUpdate();
        while (buttons->Count() < count)
            buttons->Add();
        while (buttons->Count() > count)
            buttons->Delete(0);
        buttons->EndUpdate();
        EndUpdate(false);
    }
    TvlCustomMaskEditProperties::DoChanged();
}

// Turns a button kind into a signed increment: backward kinds are negative, and fast kinds use the
// large increment. The value is still a double here; GetIncrementValueForStep rounds it for
// integer editors. A kind outside the four is a programming error and throws.
double TvlCustomSpinEditProperties::GetIncrementValue(int AKind) const
{
    switch (AKind) {
    case sbkBackward:
        return -FIncrement;
    case sbkForward:
        return FIncrement;
    case sbkFastBackward:
        return -FLargeIncrement;
    case sbkFastForward:
        return FLargeIncrement;
    default:
        throw EvxException(String::fromLatin1("TvlCustomSpinEditProperties.GetIncrement fails"));
    }
}

// Supplies the bound where the user has set none, so the step code can work with two bounds in
// every case.
Variant TvlCustomSpinEditProperties::GetTypeLimit(bool AMax) const
{
    if (ValueType() == vtInt)
        return Variant(AMax ? kIntMax : kIntMin);
    return Variant(AMax ? kFloatLimit : -kFloatLimit);
}

bool TvlCustomSpinEditProperties::IsValueInTypeRange(const Variant& AValue) const
{
    if (!VarIsNumeric(AValue))
        return false;
    // The literals are -2^63 and 2^63 as doubles. The lower one is a valid 64-bit integer and is
    // included; the upper one is one past the largest and is excluded. NaN fails the comparisons
    // and is rejected.
    if (ValueType() == vtInt)
        return VarIsOrdinal(AValue) || (AValue.AsDouble() >= -9.2233720368547758e18 && AValue.AsDouble() < 9.2233720368547758e18);
    const double v = AValue.AsDouble();
    return v >= -kFloatLimit && v <= kFloatLimit;
}

// Reads text strictly as the current value type. AValue is written only on success, so a caller
// that ignores the result still finds what it passed in; ValidateDisplayValue relies on this to
// see an empty value.
bool TvlCustomSpinEditProperties::StrToValue(const String& AText, Variant& AValue) const
{
    if (ValueType() == vtFloat) {
        // The text is read in long double and checked before narrowing, so a number too large for
        // a double, such as 1e400 where long double can hold it, is refused instead of becoming
        // infinite.
        long double value = 0;
        if (!TryStrToFloat(AText, value) || std::fabs(value) > std::numeric_limits<double>::max())
            return false;
        const double number = static_cast<double>(value);
        if (number < -kFloatLimit || number > kFloatLimit)
            return false;
        AValue = Variant(number);
        return true;
    }
    // Only decimal digits: the library's integer reader would also take a
    // hexadecimal prefix.
    for (QChar c : AText)
        if (c == u'$' || c == u'x' || c == u'X')
            return false;
    int64_t value = 0;
    if (!TryStrToInt64(AText, value))
        return false;
    AValue = Variant(value);
    return true;
}

// Integers are rounded half to even, so 2.5 becomes 2 and 3.5 becomes 4. Both types end up inside
// their own limits. The bounds and the step increments go through here.
Variant TvlCustomSpinEditProperties::RoundToValueType(double AValue) const
{
    if (ValueType() == vtInt)
        return Variant(roundToInt64(AValue));
    return Variant(clampToFloatRange(AValue));
}

Variant TvlCustomSpinEditProperties::VarAsValueType(const Variant& AValue) const
{
    if (ValueType() == vtInt) {
        // Ordinals skip the double, which holds whole numbers exactly only up to 2^53. By that
        // route 9007199254740993 would come back as 9007199254740992.
        if (VarIsOrdinal(AValue))
            return Variant(AValue.AsInt64());
        return Variant(roundToInt64(AValue.AsDouble()));
    }
    return Variant(VarIsOrdinal(AValue) ? static_cast<double>(AValue.AsInt64()) : AValue.AsDouble());
}

// Leaves a value that is not numeric as it is, so null or empty survives the call. PrepareValue
// differs in turning null into zero and converting everything else.
Variant TvlCustomSpinEditProperties::ConvertToValueType(const Variant& AValue) const
{
    return VarIsNumeric(AValue) ? VarAsValueType(AValue) : AValue;
}

Variant TvlCustomSpinEditProperties::PrepareValue(const Variant& AValue) const
{
    return VarAsValueType(VarIsNull(AValue) ? Variant(0) : AValue);
}

TvlSpinEditValueRestriction TvlCustomSpinEditProperties::GetValueRestriction() const
{
    // Circular wins over plain bounds and needs none to be set: without them GetMinBoundValue and
    // GetMaxBoundValue return the type's limits, and the value wraps there.
    if (FCircular)
        return svrCircular;
    return IsValueRestricted() ? svrBounds : svrNone;
}

// The bound is returned in the value type. For an integer editor a MaxValue of 10.5 becomes 10, by
// rounding half to even. An undefined bound becomes the type's limit.
Variant TvlCustomSpinEditProperties::GetMaxBoundValue() const
{
    return IsValueBoundDefined(true) ? RoundToValueType(MaxValue()) : GetTypeLimit(true);
}

Variant TvlCustomSpinEditProperties::GetMinBoundValue() const
{
    return IsValueBoundDefined(false) ? RoundToValueType(MinValue()) : GetTypeLimit(false);
}

// Compares with the bounds as they were set, without rounding, and may return a double even for an
// integer editor. Callers that need the value type therefore pass the result through
// ConvertToValueType. The low bound is tested first.
Variant TvlCustomSpinEditProperties::ClampValueToBounds(const Variant& AValue) const
{
    if (!VarIsNumeric(AValue))
        return AValue;
    const double v = AValue.AsDouble();
    if (IsValueBoundDefined(false) && v < MinValue())
        return Variant(MinValue());
    if (IsValueBoundDefined(true) && v > MaxValue())
        return Variant(MaxValue());
    return AValue;
}

// Accepts strings that parse, numbers, null and dates, and rewrites AEditValue in the value type.
// Null becomes 0. The bounds are not checked here. On failure AEditValue keeps what it held.
bool TvlCustomSpinEditProperties::IsEditValueValid(Variant& AEditValue, bool) const
{
    Variant value = AEditValue;
    if (VarIsStr(value) || VarIsNumeric(value)) {
        Variant number;
        const String text = VarIsStr(value) ? VarToStr(value) : String();
        if (VarIsStr(value)) {
            if (!StrToValue(text, number))
                return false;
            // A float outside the float limits is refused, but an integer editor lets an oversized
            // number pass, because the conversion below brings it to the nearest 64-bit limit.
            value = number;
        } else if (!IsValueInTypeRange(value) && ValueType() == vtFloat) {
            return false;
        }
    } else if (!VarIsNull(value) && !VarIsDate(value)) {
        return false;
    }
    // A variant that cannot be converted raises an exception, which here means an invalid value
    // and must not reach the caller.
    try {
        AEditValue = VarAsValueType(PrepareValue(value));
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Finds the number behind the text, then corrects it to the bounds or reports an error, depending
// on ExceptionOnInvalidInput. The handlers are called last, through DoValidate, so they see the
// corrected text and the error found so far.
void TvlCustomSpinEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                       TvlCustomEdit* AEdit) const
{
    auto* edit = dynamic_cast<TvlCustomSpinEdit*>(AEdit);
    Variant value;
    if (edit != nullptr && edit->FTextTyped) {
        String error;
        if (!edit->TextToValue(ADisplayValue, false, error, value)) {
            AError = true;
            AErrorText = error;
        }
    } else if (edit != nullptr) {
        // Text that was not typed is only a picture of FValue. Reading it back could lose digits
        // that the display format or the 15-digit float form does not show.
        value = edit->FValue;
    } else {
        // Without a spin editor there is only the text. The result is ignored on purpose: if the
        // text does not parse, value stays empty and becomes the bounded zero below.
        StrToValue(Trim(VarToStr(ADisplayValue)), value);
    }
    if (!AError) {
        if (VarIsNull(value) || VarIsEmpty(value))
            value = ClampValueToBounds(Variant(0));
        if (VarIsNumeric(value)) {
            const double v = value.AsDouble();
            const bool below = IsValueBoundDefined(false) && v < GetMinBoundValue().AsDouble();
            const bool above = IsValueBoundDefined(true) && v > GetMaxBoundValue().AsDouble();
            // With bounds 0 to 10 and an input of 15, the text becomes 10 when the option is off.
            // When it is on, the text stays 15 and the out-of-bounds message is set.
            if (!FExceptionOnInvalidInput) {
                if (below)
                    value = GetMinBoundValue();
                else if (above)
                    value = GetMaxBoundValue();
            }
            ADisplayValue = Variant(VarToStr(ConvertToValueType(value)));
            if (FExceptionOnInvalidInput && (below || above)) {
                AError = true;
                AErrorText = GetResourceString(vlEditConsts::vlSEditValueOutOfBounds);
            }
        }
    }
    // The handlers' rule; the mask's check does not apply to numbers.
    bool userError = false;
    DoValidate(ADisplayValue, AErrorText, userError, AEdit, AError);
}

bool TvlCustomSpinEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) const
{
    // The text editor's check is called by name, which passes over the mask editor's version.
    if (!TvlCustomTextEditProperties::IsDisplayValueValid(ADisplayValue, AEditFocused))
        return false;
    const String text = Trim(VarToStr(ADisplayValue));
    // Blank text, and text that need not be numeric, passes without being parsed.
    if (!IsDisplayValueNumeric() || text.isEmpty())
        return true;
    Variant value;
    if (!StrToValue(text, value))
        return false;
    const Variant clamped = ClampValueToBounds(value);
    // The text is replaced only when clamping changed the number, so a valid entry keeps the form
    // in which it was typed.
    if (!VarEqualsExact(clamped, value))
        ADisplayValue = Variant(VarToStr(ConvertToValueType(clamped)));
    return true;
}

// An empty editor shows the value nearest zero that the bounds allow. With a MinValue of 5 it
// shows 5, formatted as for an editor without the focus.
void TvlCustomSpinEditProperties::GetEmptyDisplayValue(Variant& AValue) const
{
    PrepareDisplayValue(ConvertToValueType(ClampValueToBounds(Variant(0))), AValue, false);
}

int TvlCustomSpinEditProperties::GetEditValueSource(bool AEditFocused) const
{
    // Focus and a stored display format both take precedence over a format that the provider
    // defines, so the provider is not asked in either case.
    if (AEditFocused || IsDisplayFormatStored())
        return 0;
    const IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider != nullptr && provider->DefinesDisplayFormat(false) ? 1 : 0;
}

void TvlCustomSpinEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused) const
{
    // An integer shows all its digits: the general number text keeps 15.
    bool isCurrency = false;
    bool getTextAssigned = false;
    String format;
    PrepareEditFormat(isCurrency, getTextAssigned, format, nullptr);
    const bool formatted = AEditFocused ? !format.isEmpty() : !DisplayFormat().isEmpty();
    // A Boolean also counts as ordinal and would appear here as a number, so it is left to the
    // base. A formatted value goes there too, because the shortcuts below ignore formats.
    if (VarIsOrdinal(AEditValue) && VarType(AEditValue) != varBoolean && !formatted) {
        DisplayValue = Variant(IntToStr(AEditValue.AsInt64()));
        return;
    }
    // A float shows in the general form: the decimal detour of the text
    // editors cannot hold the type's extremes.
    if (VarIsFloat(AEditValue) && !formatted) {
        DisplayValue = Variant(FloatToStrF(AEditValue.AsDouble(), ffGeneral, 15, 0));
        return;
    }
    TvlCustomMaskEditProperties::PrepareDisplayValue(AEditValue, DisplayValue, AEditFocused);
}

const TClassInfo* TvlCustomSpinEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomSpinEditProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomSpinEditProperties>(
                                       "TvlCustomSpinEditProperties", &TvlCustomMaskEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlSpinEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlSpinEditProperties>(AOwner);
}

const TClassInfo* TvlSpinEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlSpinEditProperties::StaticClassInfo()
{
    using P = TvlSpinEditProperties;
    using namespace vlTextEditPublished;
    // The table is built once, on the first call. A Stored predicate belongs to the property named
    // just before it, so the two must be moved together. PublishSpinEditSteps adds its entries to
    // the same builder before Build closes it.
    static const TClassInfo info = [] {
        TClassInfoBuilder<P> builder("TvlSpinEditProperties", &TvlCustomSpinEditProperties::StaticClassInfo());
        builder.Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true)
            .Bool("BeepOnError", &P::BeepOnError, &P::SetBeepOnError, false)
            .Bool("CanEdit", &P::CanEdit, &P::SetCanEdit, true)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Str("DisplayFormat", &P::DisplayFormat, &P::SetDisplayFormat)
            .Stored([](const P& p) { return p.IsDisplayFormatStored(); })
            .Enum("EchoMode", echoModeInfo, &P::EchoMode, &P::SetEchoMode, eemNormal)
            .Str("EditFormat", &P::EditFormat, &P::SetEditFormat)
            .Stored([](const P& p) { return p.IsEditFormatStored(); })
            .Bool("ExceptionOnInvalidInput", &P::ExceptionOnInvalidInput, &P::SetExceptionOnInvalidInput, false)
            .Bool("HideSelection", &P::HideSelection, &P::SetHideSelection, true)
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Float("MaxValue", &P::MaxValue, &P::SetMaxValue)
            .Stored([](const P& p) { return p.IsMaxValueStored(); })
            .Float("MinValue", &P::MinValue, &P::SetMinValue)
            .Stored([](const P& p) { return p.IsMinValueStored(); })
            .Char("PasswordChar", &P::PasswordChar, &P::SetPasswordChar, QChar(0))
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("UseDisplayFormatWhenEditing", &P::UseDisplayFormatWhenEditing,
                  &P::SetUseDisplayFormatWhenEditing, false)
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true)
            .Enum("ValueType", valueTypeInfo, &P::ValueType, &P::SetValueType)
            .Stored([](const P& p) { return p.IsValueTypeStored(); });
        return PublishSpinEditSteps(builder).Build();
    }();
    return info;
}

// ---------------------------------------------------------------- editor

TvlCustomSpinEdit::TvlCustomSpinEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomSpinEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Initialize runs in the constructor body, not in a base constructor, because virtual calls
    // made from a base constructor would not reach this class's overrides, such as
    // CreateProperties.
    Initialize();
}

TvlCustomSpinEdit::TvlCustomSpinEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomSpinEdit::~TvlCustomSpinEdit() = default;

void TvlCustomSpinEdit::Initialize()
{
    // The guard makes a second call harmless, so a value set after the first one is not put back
    // to zero.
    if (Initialized())
        return;
    TvlCustomMaskEdit::Initialize();
    SetEditValue(Variant(int64_t{0}));
    FPressedState = 0;
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomSpinEdit::CreateProperties()
{
    return std::make_unique<TvlCustomSpinEditProperties>(this);
}

TvlContainerStyleValues TvlCustomSpinEdit::GetNotPublishedStyleValues() const
{
    TvlContainerStyleValues values = TvlCustomMaskEdit::GetNotPublishedStyleValues();
    // Taking a value out of the not-published set makes it available again. These three concern
    // buttons, which a spin editor has and the mask editor's list leaves out.
    values.Exclude(svButtonStyle);
    values.Exclude(svButtonTransparency);
    values.Exclude(svGradientButtons);
    return values;
}

// The fallback wherever no usable number is at hand: zero moved into the bounds and given the
// value type. With bounds 5 to 10 it is 5.
Variant TvlCustomSpinEdit::boundedZero() const
{
    return ActiveProperties()->ConvertToValueType(ActiveProperties()->ClampValueToBounds(Variant(0)));
}

bool TvlCustomSpinEdit::HasGetValueHandler() const
{
    return bool(Properties()->OnGetValue) || bool(ActiveProperties()->OnGetValue);
}

void TvlCustomSpinEdit::FireGetValue(const String& AText, Variant& AValue, String& AErrorText, bool& AError)
{
    if (Properties()->OnGetValue)
        Properties()->OnGetValue(this, AText, AValue, AErrorText, AError);
    // Without a repository item the active properties are the editor's own, and the handler above
    // has already run. The test keeps it from being called twice for the same text.
    if (RepositoryItem() != nullptr && ActiveProperties()->OnGetValue)
        ActiveProperties()->OnGetValue(this, AText, AValue, AErrorText, AError);
}

// Turns display text into a value. Empty text is a success and gives null. If parsing fails, the
// OnGetValue handlers may supply a value; if they do not, AValue receives the last value, FValue,
// and the result is false. The value is not moved into the bounds here.
bool TvlCustomSpinEdit::TextToValue(const Variant& ADisplayValue, bool ARaise, String& AErrorText, Variant& AValue)
{
    const TvlCustomSpinEditProperties* properties = ActiveProperties();
    const String text = VarToStr(ADisplayValue);
    if (text.isEmpty()) {
        const IvlEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
        // No provider here asks for a value (see IsDataReady); the rule is
        // kept for one that would.
        (void)provider;
        AValue = Null();
        return true;
    }
    bool error = false;
    Variant value;
    if (!properties->StrToValue(text, value)) {
        AErrorText.clear();
        // The error is set before the handler runs, so the handler has to clear it for its value
        // to be accepted. A handler that does nothing leaves the text invalid.
        error = true;
        if (HasGetValueHandler()) {
            try {
                FireGetValue(text, value, AErrorText, error);
            } catch (const Exception& E) {
                // An exception from a handler is passed on whenever ARaise is set, whatever
                // ExceptionOnInvalidInput says. Otherwise its message becomes the error text and
                // AValue is not written.
                if (ARaise)
                    throw;
                AErrorText = E.Message();
                return false;
            }
        }
        if (error) {
            if (AErrorText.isEmpty())
                AErrorText = GetResourceString(vlEditConsts::vlSSpinEditInvalidNumericValue);
            // With the option off, invalid text is reported by the result alone, without a
            // message. The text is cleared even if a handler supplied it.
            if (!properties->ExceptionOnInvalidInput())
                AErrorText.clear();
            if (ARaise && properties->ExceptionOnInvalidInput())
                throw EvlEditError(AErrorText);
            value = FValue;
        }
    }
    AValue = properties->ConvertToValueType(value);
    return !error;
}

void TvlCustomSpinEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    String error;
    // Raising is requested, but the call throws for invalid text only if ExceptionOnInvalidInput
    // is on. With it off, AEditValue receives the last value, FValue.
    TextToValue(ADisplayValue, true, error, AEditValue);
}

void TvlCustomSpinEdit::GetDisplayValue(Variant& V) const { V = GetValue(); }

// The number the editor stands for now, from which a step starts. With the focus it is the typed
// text or, if nothing was typed, FValue. Without the focus it is the edit value. Anything not
// numeric becomes the bounded zero, so the result is a number of the value type.
Variant TvlCustomSpinEdit::GetValue() const
{
    const TvlCustomSpinEditProperties* properties = ActiveProperties();
    Variant result;
    if (Focused()) {
        if (FTextTyped) {
            String error;
            try {
                // The const is cast away because an OnGetValue handler receives the editor itself.
                // Exceptions are caught, since reading the value must work while the text is half
                // typed, such as a lone minus sign.
                const_cast<TvlCustomSpinEdit*>(this)->TextToValue(Variant(Text()), true, error, result);
            } catch (const Exception&) {
                result = Variant();
            }
        } else {
            result = FValue;
        }
        if (!VarIsNumeric(result))
            result = boundedZero();
    } else {
        const Variant edit = EditValue();
        Variant number;
        if (VarIsNumeric(edit))
            result = edit;
        else if (VarIsStr(edit) && !VarToStr(edit).isEmpty() && properties->StrToValue(VarToStr(edit), number))
            result = number;
        else
            result = boundedZero();
    }
    return properties->VarAsValueType(result);
}

// Input that is not numeric, or not valid for the type, is ignored without an error. The bounds
// are not applied here; InternalCheckEditorValueBounds does that by passing a bound in.
void TvlCustomSpinEdit::SetValue(const Variant& V)
{
    if (!VarIsNumeric(V))
        return;
    Variant value = V;
    if (ActiveProperties()->IsEditValueValid(value, Focused()))
        SetInternalEditValue(value);
}

String TvlCustomSpinEdit::ValueToDisplayText(const Variant& AValue) const
{
    Variant display;
    ActiveProperties()->PrepareDisplayValue(AValue, display, Focused());
    return VarToStr(display);
}

// For an integer editor the increment is rounded half to even before use: 1.5 steps by 2, while
// 0.5 rounds to 0 and leaves the value where it is.
Variant TvlCustomSpinEdit::GetIncrementValueForStep(TvlSpinEditButtonKind AButton) const
{
    return ActiveProperties()->RoundToValueType(ActiveProperties()->GetIncrementValue(AButton));
}

// Picks the arithmetic for the value type and passes it the bounds and the restriction. AValue is
// replaced only when the step is allowed.
bool TvlCustomSpinEdit::AddIncrement(Variant& AValue, const Variant& AIncrement) const
{
    const TvlCustomSpinEditProperties* p = ActiveProperties();
    const TvlSpinEditValueRestriction r = p->GetValueRestriction();
    if (p->ValueType() == vtInt) {
        int64_t v = AValue.AsInt64();
        const bool ok = TStepMath<int64_t, __int128>::add(
            v, __int128(p->VarAsValueType(AIncrement).AsInt64()), p->GetMinBoundValue().AsInt64(),
            p->GetMaxBoundValue().AsInt64(), kIntMin, kIntMax, r);
        if (ok)
            AValue = Variant(v);
        return ok;
    }
    double v = AValue.AsDouble();
    const bool ok = TStepMath<double, long double>::add(v, static_cast<long double>(AIncrement.AsDouble()),
                                                        p->GetMinBoundValue().AsDouble(),
                                                        p->GetMaxBoundValue().AsDouble(), -kFloatLimit, kFloatLimit, r);
    if (ok)
        AValue = Variant(v);
    return ok;
}

// Computes the value after a step without changing the editor; DoStep puts it in place. False
// means the step leads further out of the bounds, or was refused by the arithmetic.
bool TvlCustomSpinEdit::GetNewValue(TvlSpinEditButtonKind AButton, Variant& AValue) const
{
    const TvlCustomSpinEditProperties* p = ActiveProperties();
    Variant v = GetValue();
    const TvlSpinEditValueRestriction r = p->GetValueRestriction();
    const Variant minBound = p->GetMinBoundValue();
    const Variant maxBound = p->GetMaxBoundValue();
    const bool isInt = p->ValueType() == vtInt;
    // Integers are compared as integers, because two neighbouring values above 2^53 can be equal
    // as doubles.
    const auto less = [isInt](const Variant& A, const Variant& B) {
        return isInt ? A.AsInt64() < B.AsInt64() : A.AsDouble() < B.AsDouble();
    };
    // The start can lie outside the bounds, for instance after typing. A step towards the range
    // lands on the nearer bound whatever the increment: from 15 with bounds 0 to 10, backward
    // gives 10. A step away wraps to the other bound in circular mode and is refused otherwise.
    if (less(v, minBound)) {
        if (isForward(AButton))
            v = minBound;
        else if (r == svrCircular)
            v = maxBound;
        else
            return false;
    } else if (less(maxBound, v)) {
        if (!isForward(AButton))
            v = maxBound;
        else if (r == svrCircular)
            v = minBound;
        else
            return false;
    } else if (!AddIncrement(v, GetIncrementValueForStep(AButton))) {
        return false;
    }
    AValue = p->VarAsValueType(v);
    return true;
}

// The one path by which keys, buttons, the repeat timer and the wheel change the value: ask to
// edit, compute, show, then restore the selection and post if required. The result says whether
// the shown text changed.
bool TvlCustomSpinEdit::DoStep(TvlSpinEditButtonKind AButton)
{
    // The change events wait for the whole step, also when it fails.
    const TChangeEventsLock lock(this);
    Variant value;
    if (!DoEditing() || !GetNewValue(AButton, value))
        return false;
    // Text and selection are read before the new text is set, because setting it replaces both.
    const String oldText = Text();
    const int selStart = SelStart();
    const int selLength = SelLength();
    const String text = ValueToDisplayText(value);
    // FValue is stored before the text, so code that runs on the text change and reads an untyped
    // value gets the new number, not the old one.
    FValue = value;
    {
        const TUserActionScope userAction(this);
        SetInnerEditDisplayValue(Variant(text));
    }
    // Only a visible change counts. A step that ends on the same text, such as one with an
    // increment of zero, neither marks the editor as modified nor posts.
    const bool result = Text() != oldText;
    if (result) {
        SetModifiedAfterEnter(true);
        if (ActiveProperties()->KeepsSelectionOnStep())
            SetSelection(selStart, selLength);
        else
            SetSelection(int(Text().size()), 0);
        // Posting comes after the selection is set and only if the value validates. The display is
        // then synchronized, as posting may have altered the edit value.
        if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true)) {
            InternalPostEditValue(false);
            SynchronizeDisplayValue();
        }
    }
    return result;
}

// Maps the four navigation keys to step kinds. AKind is written only for these keys, so the
// caller's initial value remains for others.
bool TvlCustomSpinEdit::isStepKey(uint16_t Key, TvlSpinEditButtonKind& AKind)
{
    switch (Key) {
    case VK_UP:
        AKind = sbkForward;
        return true;
    case VK_DOWN:
        AKind = sbkBackward;
        return true;
    case VK_PRIOR:
        AKind = sbkFastForward;
        return true;
    case VK_NEXT:
        AKind = sbkFastBackward;
        return true;
    default:
        return false;
    }
}

// Handles step keys here and passes the rest to the base. A handled key is set to 0 so that the
// inner editor does not also move the caret with it.
void TvlCustomSpinEdit::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    // Cleared first so that the text set by a step is not taken for typing; ChangeHandler copies
    // this flag.
    FTyping = false;
    TvlSpinEditButtonKind kind = sbkForward;
    const bool step = isStepKey(Key, kind) && (!ActiveProperties()->UseCtrlIncrement() || Shift.Contains(ssCtrl));
    if (step) {
        if (!DataBinding()->IsValueModified() && !DoEditing()) {
            Key = 0;
            return;
        }
        // The kind is stored plus one because 0 means that no key is held. While the state is not
        // zero, RefreshContainer does not stop tracking and DoButtonDown does not step.
        SetPressedState(kind + 1);
        if (HasMouseCapture(this))
            SetMouseCapture(this, false);
        DoStep(kind);
        Key = 0;
        return;
    }
    StopTracking();
    // Escape is left out because a text change it causes is not user input and must not be read
    // back as a typed value.
    if (Key != VK_ESCAPE)
        FTyping = true;
    // With CanEdit off, keys that would change the text are swallowed, while stepping above still
    // works.
    if (!ActiveProperties()->CanEdit() && CanKeyDownModifyEdit(Key, Shift)) {
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    TvlCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TvlCustomSpinEdit::DoEditKeyUp(uint16_t& Key, TShiftState Shift)
{
    FTyping = false;
    TvlSpinEditButtonKind kind = sbkForward;
    // Decided before the base call, which receives Key by reference and may change it. Ctrl is not
    // tested, so letting go of Ctrl before the arrow key still ends the press.
    const bool step = isStepKey(Key, kind);
    TvlCustomMaskEdit::DoEditKeyUp(Key, Shift);
    if (step)
        StopTracking();
}

void TvlCustomSpinEdit::DoEditKeyPress(QChar& Key)
{
    // Either key gives the locale's decimal separator, so the numeric keypad works in every
    // locale. In an integer editor the separator is then refused below unless a handler or the
    // extra characters allow it.
    if (Key == u'.' || Key == u',')
        Key = FormatSettings.DecimalSeparator;
    // Printable characters and backspace change the text, so they are checked and mark the coming
    // change as typed. Other control characters go straight to the base.
    if (Key.unicode() >= 32 || Key == QChar(char16_t(8))) {
        if (!IsValidChar(Key)) {
            Key = QChar(0);
            QApplication::beep();
            return;
        }
        FTyping = true;
    }
    TvlCustomMaskEdit::DoEditKeyPress(Key);
}

bool TvlCustomSpinEdit::IsValidChar(QChar Key) const
{
    const TvlCustomSpinEditProperties* properties = ActiveProperties();
    const bool canEdit = properties->CanEdit();
    // An OnGetValue handler may give meaning to any text, so every character has to be let through
    // for it.
    if (canEdit && HasGetValueHandler())
        return true;
    bool valid = false;
    if (properties->ValueType() == vtFloat)
        valid = IsNumericChar(Key, 2) || Key == FormatSettings.DecimalSeparator || Key == u'e' || Key == u'E';
    else
        valid = Key == u'+' || Key == u'-' || (Key >= u'0' && Key <= u'9') || Key == u'e' || Key == u'E';
    if (Key.unicode() < 32)
        valid = true;
    if (Key.unicode() < 256 && properties->ExtraValidChars().test(Key.unicode() & 0xFF))
        valid = true;
    // This comes last because the rules above accept control characters, backspace among them,
    // which must not delete text when CanEdit is off.
    if (!canEdit && (Key.unicode() >= 32 || Key == QChar(char16_t(8))))
        return false;
    return valid;
}

void TvlCustomSpinEdit::ChangeHandler(TObject* Sender)
{
    // The typing mark is used up by one change: it is moved to FTextTyped and cleared, so a later
    // change made by code is not taken for typing. It happens before the base call, since handlers
    // run from there may read the value, and GetValue depends on FTextTyped.
    FTextTyped = FTyping;
    FTyping = false;
    TvlCustomMaskEdit::ChangeHandler(Sender);
}

void TvlCustomSpinEdit::ClearSelection()
{
    if (Focused() && !ActiveProperties()->CanEdit())
        return;
    // The removal changes the text without a key press that would set the mark. Setting it for
    // this call makes ChangeHandler treat the result as typed, so the value is read from the text
    // and not from FValue. Cutting and pasting do the same.
    const TvlEditRestore<bool> typing(FTyping, true);
    TvlCustomMaskEdit::ClearSelection();
}

void TvlCustomSpinEdit::CutToClipboard()
{
    if (Focused() && !ActiveProperties()->CanEdit())
        return;
    const TvlEditRestore<bool> typing(FTyping, true);
    TvlCustomMaskEdit::CutToClipboard();
}

void TvlCustomSpinEdit::PasteFromClipboard()
{
    if (Focused() && !ActiveProperties()->CanEdit())
        return;
    const TvlEditRestore<bool> typing(FTyping, true);
    TvlCustomMaskEdit::PasteFromClipboard();
}

// Edit value to display: FValue is refreshed before the base updates the text, so the two agree.
// An edit value that is not valid for the type gives the bounded zero.
void TvlCustomSpinEdit::SynchronizeDisplayValue()
{
    Variant value = EditValue();
    FValue = ActiveProperties()->IsEditValueValid(value, Focused()) ? ActiveProperties()->PrepareValue(value)
                                                                     : boundedZero();
    TvlCustomMaskEdit::SynchronizeDisplayValue();
}

void TvlCustomSpinEdit::SynchronizeEditValue()
{
    TvlCustomMaskEdit::SynchronizeEditValue();
    const Variant value = EditValue();
    // Display to edit value: FValue follows once the base has stored the result. A null or other
    // non-numeric edit value leaves the last number in place.
    if (VarIsNumeric(value))
        FValue = ActiveProperties()->VarAsValueType(value);
}

void TvlCustomSpinEdit::InternalCheckEditorValueBounds()
{
    const TvlCustomSpinEditProperties* p = ActiveProperties();
    // The scope receives the present modified state, so the correction does not by itself claim
    // that the user has edited the value.
    const TUserActionScope userAction(this, ModifiedAfterEnter());
    const Variant v = Value();
    if (v.AsDouble() < p->GetMinBoundValue().AsDouble())
        SetValue(p->GetMinBoundValue());
    else if (v.AsDouble() > p->GetMaxBoundValue().AsDouble())
        SetValue(p->GetMaxBoundValue());
}

void TvlCustomSpinEdit::PropertiesChanged(TObject* Sender)
{
    TvlCustomMaskEdit::PropertiesChanged(Sender);
    // New bounds are applied only to a value already modified. An unmodified one is left alone
    // even if it is out of bounds, so changing properties does not alter data that nobody has
    // edited.
    if (Initialized() && !ComponentState().Contains(csDesigning) && !ComponentState().Contains(csDestroying)
        && DataBinding()->IsValueModified())
        InternalCheckEditorValueBounds();
}

// ---- mouse, timer and tracking

int TvlCustomSpinEdit::pressedButtonKind() const
{
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    if (vi == nullptr || vi->PressedButton < 0 || size_t(vi->PressedButton) >= vi->ButtonsInfo.size())
        return -1;
    // ButtonsInfo is indexed by position in the view, while the step kind is the button's own
    // Index, so the position must not be used in its place. The result is -1 when no button is
    // pressed.
    return vi->ButtonsInfo[size_t(vi->PressedButton)]->Index;
}

void TvlCustomSpinEdit::DoButtonDown(int AButtonVisibleIndex)
{
    TvlCustomMaskEdit::DoButtonDown(AButtonVisibleIndex);
    // Another control (a grid around an in-place editor) holds the mouse:
    // the editor looks again where the pointer is.
    if (TWinControl* capture = GetCaptureControl(); capture != nullptr && capture != this)
        ShortRefreshContainer(false);
    // The pointer came back onto the held button: the running repeat goes
    // on where it was, with no extra step.
    if (FTimer != nullptr)
        return;
    const int kind = pressedButtonKind();
    // The first step comes at once on the press, before the timer starts. It is left out while a
    // step key is held, as that key already drives the value.
    if (FPressedState == 0 && kind >= 0)
        DoStep(TvlSpinEditButtonKind(kind));
    StartRepeatTimer();
}

void TvlCustomSpinEdit::StartRepeatTimer()
{
    // Without editable data there is nothing to repeat, so no timer is made.
    if (ActiveProperties()->ReadOnly() || !DataBinding()->GetIsDataAvailable())
        return;
    FTimer = std::make_unique<TvlTimer>(nullptr);
    FTimer->SetInterval(400);
    FTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomSpinEdit::RepeatTimerHandler));
}

void TvlCustomSpinEdit::RepeatTimerHandler(TObject*)
{
    // The first repeat comes after 400 ms and the following ones every 100 ms.
    if (FTimer != nullptr && FTimer->Interval() == 400)
        FTimer->SetInterval(100);
    const int kind = pressedButtonKind();
    // With the pointer off the button the tick does nothing, but the timer runs on, so stepping
    // resumes when the pointer returns.
    if (kind >= 0)
        DoStep(TvlSpinEditButtonKind(kind));
}

// Ends a press from any source, mouse or key. It can be called when nothing is being tracked, and
// many paths do so. The timer goes first so that no further step can come from it.
void TvlCustomSpinEdit::StopTracking()
{
    FTimer.reset();
    ClearCapturedButton();
    if (TvlCustomEditViewInfo* vi = EditViewInfo()) {
        for (size_t i = 0; i < vi->ButtonsInfo.size() && i < 2; ++i)
            if (vi->ButtonsInfo[i]->Data.State == bdsPressed)
                vi->ButtonsInfo[i]->Data.State = bdsNormal;
    }
    SetPressedState(0);
    if (HasMouseCapture(this))
        SetMouseCapture(this, false);
}

void TvlCustomSpinEdit::SetPressedState(int Value)
{
    TvlCustomEditViewInfo* vi = EditViewInfo();
    // Leaving on an equal state avoids recalculating and repainting on the frequent calls from
    // StopTracking. Without view info or buttons the state is not recorded at all.
    if (vi == nullptr || vi->ButtonsInfo.empty() || FPressedState == Value)
        return;
    FPressedState = Value;
    CalculateViewInfoAtCursor();
    if (HandleAllocated())
        Invalidate();
}

bool TvlCustomSpinEdit::RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift, bool IsMouseEvent)
{
    const bool result = TvlCustomMaskEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    // Tracking stops only when no button is pressed, none is captured and no step key is held. A
    // button that is still captured while the pointer is off it keeps its timer.
    if (vi != nullptr && !vi->ButtonsInfo.empty() && vi->PressedButton < 0 && CapturedButton() < 0
        && FPressedState == 0)
        StopTracking();
    return result;
}

void TvlCustomSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    // A click on the text area ends a repeat that may still be running.
    if (ButtonVisibleIndexAt(TPoint{X, Y}) < 0)
        StopTracking();
}

void TvlCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The repeat ends before the base handles the release, so code run from there does not meet a
    // running timer.
    StopTracking();
    TvlCustomMaskEdit::MouseUp(Button, Shift, X, Y);
}

void TvlCustomSpinEdit::FocusChanged()
{
    TvlCustomMaskEdit::FocusChanged();
    // Leaving the editor during a press would otherwise leave the timer stepping a control without
    // the focus.
    StopTracking();
}

bool TvlCustomSpinEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    (void)MousePos;
    if (WheelDelta == 0 || !CanProcessMouseWheel(Shift))
        return false;
    // Only the sign of the delta counts, so one call makes one step. The wheel is reported as
    // handled even if the step is refused, for instance at a bound.
    DoStep(WheelDelta < 0 ? sbkBackward : sbkForward);
    return true;
}

// ---------------------------------------------------------------- published editor

TvlSpinEdit::TvlSpinEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomSpinEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // The base is built with the deferring tag, so initialization runs once, here, where
    // CreateProperties already makes the published properties class.
    Initialize();
}

TvlSpinEdit::TvlSpinEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomSpinEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlSpinEdit::CreateProperties()
{
    return std::make_unique<TvlSpinEditProperties>(this);
}

const TClassInfo& TvlSpinEdit::StaticClassInfo()
{
    using C = TvlSpinEdit;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlSpinEdit", &TvlCustomEdit::StaticClassInfo())
            .Bool("BeepOnEnter", &C::BeepOnEnter, &C::SetBeepOnEnter, true)
            .Object("Properties", &C::Properties, &C::SetProperties)
            .Var("Value", &C::Value, &C::SetValueProp)
            .Stored([](const C& c) {
                // Only an ordinal zero, the value Initialize sets, is left out of storage. A float
                // editor returns its zero as a double, which is not ordinal, so it is stored.
                const Variant v = c.Value();
                return !(VarIsOrdinal(v) && v.AsInt64() == 0);
            })
            .Build();
    return info;
}

// ---------------------------------------------------------------- filter helper

const TClassInfo& TvlFilterSpinEditHelper::StaticClassInfo()
{
    static const TClassInfo info{String::fromLatin1("TvlFilterSpinEditHelper"),
                                 &TvlFilterMaskEditHelper::StaticClassInfo(), {}};
    return info;
}

const TClassInfo& TvlFilterSpinEditHelper::HelperClass() const { return StaticClassInfo(); }

// One shared instance, created on first use. Registering and unregistering pass this same pointer.
const TvlFilterSpinEditHelper* TvlFilterSpinEditHelper::Instance()
{
    static const TvlFilterSpinEditHelper instance;
    return &instance;
}

TvlClass TvlFilterSpinEditHelper::FilterEditClass() const { return &TvlSpinEditProperties::StaticClassInfo(); }

TvlFilterControlOperators TvlFilterSpinEditHelper::SupportedOperators(const TvlCustomEditProperties*,
                                                                      TvlValueTypeClass, bool AExtended) const
{
    // Equal to non-blanks; extended also between, not between, in, not in.
    TvlFilterControlOperators result = 0;
    // The loop sets one bit per operator number, leaving out 7 and 8: eight operators normally,
    // twelve when extended.
    for (TvlFilterControlOperator op = 1; op <= (AExtended ? 14 : 10); ++op)
        if (op != 7 && op != 8)
            result |= FilterControlOperatorBit(op);
    return result;
}

void TvlFilterSpinEditHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                   const TvlCustomEditProperties* ASource, bool AKeepButtons) const
{
    TvlFilterMaskEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    // Set after the base call so that nothing copied from the source can turn it off again: a
    // filter value has to be typed even where the source editor allows only stepping.
    if (auto* spin = dynamic_cast<TvlCustomSpinEditProperties*>(AProperties))
        spin->SetCanEdit(true);
}

void AddvlSpinEditUnit(TStartupList& AList)
{
    // Registers the start and end actions of this unit. The end action undoes the start action in
    // reverse order, so the filter helper is removed while its properties class is still
    // registered.
    AList.Add(
        QStringLiteral("vlSpinEdit"),
        [] {
            RegisterEditProperties(&TvlSpinEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositorySpinItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlSpinEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlSpinEditProperties::StaticClassInfo(),
                                                 TvlFilterSpinEditHelper::Instance());
        },
        [] {
            GetFilterEditsController()->Unregister(&TvlSpinEditProperties::StaticClassInfo(),
                                                   TvlFilterSpinEditHelper::Instance());
            UnregisterEditProperties(&TvlSpinEditProperties::StaticClassInfo());
        });
}
