// The progress bar's settings with their rules, the standalone control, the
// value checks and the unit's registration. Layout and painting are in
// vlProgressBarViewInfo.cpp.
#include "ui/controls/vlProgressBar.h"
#include "ui/controls/vlProgressBarFilter.h"

#include <cfenv>
#include <cmath>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/controls/vlExtEditConsts.h"

namespace {

// The whole text as a number: optional blanks, sign, digits with at most
// one '.', an optional exponent; nothing after it.
bool valText(const String& S, double& Value)
{
    // Characters outside Latin-1 come out of toLatin1 as '?', so the scan below stops at them and
    // the text is refused.
    const QByteArray a = S.toLatin1();
    int i = 0;
    const int n = a.size();
    while (i < n && a[i] == ' ')
        ++i;
    // The number handed on for conversion starts at the sign, after the blanks; "  -1.5e2" is
    // converted from "-1.5e2" and gives -150.
    const int start = i;
    if (i < n && (a[i] == '+' || a[i] == '-'))
        ++i;
    // Digits before and after the point share one count, so "5." and ".5" pass this test while "."
    // or a lone sign fails.
    int digits = 0;
    while (i < n && a[i] >= '0' && a[i] <= '9') { ++i; ++digits; }
    if (i < n && a[i] == '.') {
        ++i;
        while (i < n && a[i] >= '0' && a[i] <= '9') { ++i; ++digits; }
    }
    if (digits == 0)
        return false;
    if (i < n && (a[i] == 'e' || a[i] == 'E')) {
        ++i;
        if (i < n && (a[i] == '+' || a[i] == '-'))
            ++i;
        int expDigits = 0;
        while (i < n && a[i] >= '0' && a[i] <= '9') { ++i; ++expDigits; }
        // An exponent mark needs at least one digit of its own: "1e" and "1e+" are refused instead
        // of being read as 1.
        if (expDigits == 0)
            return false;
    }
    // Whatever is left over makes the text invalid as a whole, trailing blanks included, so "5%"
    // and "5 " both fail.
    if (i != n)
        return false;
    bool ok = false;
    // Value is written even when the conversion fails, so a caller has to look at the result
    // before using it.
    Value = QByteArray(a.constData() + start, n - start).toDouble(&ok);  // C locale
    // The scan lets a well-formed text such as "1e999" through although no double can hold it;
    // this test turns it away.
    return ok && std::isfinite(Value);
}

// Both styles share the begin colour that SetBarStyle brings in.
bool isAnimationStyle(TvlProgressBarBarStyle AStyle) { return AStyle == vlbsAnimation || AStyle == vlbsAnimationLEDs; }

// Holds the change reports of a properties object until it ends.
class TUpdating {
public:
    // EndUpdate comes from the destructor, so an early return or an exception in a setter can't
    // leave the update open.
    explicit TUpdating(TvlCustomEditProperties& AProperties) : FProperties(AProperties) { AProperties.BeginUpdate(); }
    ~TUpdating() { FProperties.EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate, hence no copying.
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    TvlCustomEditProperties& FProperties;
};

const char* const animationPathNames[] = {"vlapCycle", "vlapPingPong"};
const TEnumInfo animationPathInfo{"TvlProgressBarAnimationPath", animationPathNames};
const char* const bevelOuterNames[] = {"vlbvNone", "vlbvLowered", "vlbvRaised"};
const TEnumInfo bevelOuterInfo{"TvlProgressBarBevelOuter", bevelOuterNames};
const char* const barStyleNames[] = {"vlbsSolid",      "vlbsLEDs",       "vlbsGradient",  "vlbsGradientLEDs",
                                     "vlbsBitmap",     "vlbsBitmapLEDs", "vlbsAnimation", "vlbsAnimationLEDs"};
const TEnumInfo barStyleInfo{"TvlProgressBarBarStyle", barStyleNames};
const char* const orientationNames[] = {"vlorHorizontal", "vlorVertical"};
const TEnumInfo orientationInfo{"TvlProgressBarOrientation", orientationNames};
const char* const textStyleNames[] = {"vltsPercent", "vltsPosition", "vltsText"};
const TEnumInfo textStyleInfo{"TvlProgressBarTextStyle", textStyleNames};

}  // namespace

// ------------------------------------------------------------ assigned values

bool TvlProgressBarPropertiesValues::IsMaxStored() const
{
    // The flag is stored just for an assigned maximum of 0. Zero equals the default declared for
    // Max in the class info, so the number alone can't tell "set to 0" from "not set", where
    // GetMaxValue answers 100. An assigned 50 needs no flag.
    return MaxValue() && Properties() != nullptr && Properties()->GetMaxValue() == 0;
}

bool TvlProgressBarPropertiesValues::IsMinStored() const
{
    // The same rule for the minimum, where it matters less to the eye: unassigned also reads as 0,
    // and the flag keeps the two states apart.
    return MinValue() && Properties() != nullptr && Properties()->GetMinValue() == 0;
}

const TClassInfo& TvlProgressBarPropertiesValues::StaticClassInfo()
{
    using V = TvlProgressBarPropertiesValues;
    // A function-local static is built on first use, and its initializer asks for the parent's
    // info, so the parent is ready first whatever the order of static initialization between
    // units.
    static const TClassInfo info =
        TClassInfoBuilder<V>("TvlProgressBarPropertiesValues", &TvlCustomEditPropertiesValues::StaticClassInfo())
            .Bool("Max", &V::Max, &V::SetMax, false)
            .Stored([](const V& v) { return v.IsMaxStored(); })
            .Bool("Min", &V::Min, &V::SetMin, false)
            .Stored([](const V& v) { return v.IsMinStored(); })
            .Build();
    return info;
}

// ------------------------------------------------------------ properties

TvlCustomProgressBarProperties::TvlCustomProgressBarProperties(TPersistent* AOwner) : TvlCustomEditProperties(AOwner)
{
    // While the base constructor runs, virtual calls stop at the base class. The assigned values
    // are therefore created again here, where GetAssignedValuesClass answers with the progress
    // bar's own class.
    RecreateAssignedValues();
}

TvlCustomProgressBarProperties::~TvlCustomProgressBarProperties() = default;

// Copies through the setters, so their side effects and limits apply and the order of the calls
// matters. A source that is no progress bar hands over just what the base class can copy.
void TvlCustomProgressBarProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomProgressBarProperties*>(Source);
    if (source == nullptr) {
        TvlCustomEditProperties::Assign(Source);
        return;
    }
    const TUpdating updating(*this);
    TvlCustomEditProperties::Assign(Source);
    SetAnimationPath(source->AnimationPath());
    SetAnimationRestartDelay(source->AnimationRestartDelay());
    SetBeginColor(source->BeginColor());
    SetBarBevelOuter(source->BarBevelOuter());
    SetEndColor(source->EndColor());
    // With no image in the source this passes null, which frees the image held here. Asking for
    // ForegroundImageIfAny avoids creating an empty bitmap in the source.
    SetForegroundImage(source->ForegroundImageIfAny());
    // Comes before the text style: turning marquee on forces vltsText, and turning it off lifts
    // the lock in SetShowTextStyle so that the source's style can be taken over.
    SetMarquee(source->Marquee());
    // Both limits have to be in place before the overload value further down, because
    // SetOverloadValue cuts its argument to the range in force at that moment.
    SetMin(source->Min());
    SetMax(source->Max());
    SetOrientation(source->Orientation());
    SetShowText(source->ShowText());
    SetShowTextStyle(source->ShowTextStyle());
    SetTextOrientation(source->TextOrientation());
    SetSolidTextColor(source->SolidTextColor());
    // The style before the colour it may bring would overwrite a copied
    // begin colour: the source's colour wins.
    SetBarStyle(source->BarStyle());
    SetBeginColor(source->BeginColor());
    SetTransparentImage(source->TransparentImage());
    SetBorderWidth(source->BorderWidth());
    SetOverloadValue(source->OverloadValue());
    SetShowOverload(source->ShowOverload());
    SetOverloadBeginColor(source->OverloadBeginColor());
    SetOverloadEndColor(source->OverloadEndColor());
    SetPeakValue(source->PeakValue());
    SetShowPeak(source->ShowPeak());
    SetPeakColor(source->PeakColor());
    SetPeakSize(source->PeakSize());
    // A copy that drops these loses a custom text and speed silently.
    SetAnimationSpeed(source->AnimationSpeed());
    SetText(source->Text());
    // Set a second time because SetText switches to vltsText for a non-empty text. A source with
    // the text "Busy" and the style vltsPercent would otherwise arrive here as vltsText.
    SetShowTextStyle(source->ShowTextStyle());
}

void TvlCustomProgressBarProperties::SetAnimationPath(TvlProgressBarAnimationPath Value) { setValue(FAnimationPath, Value); }
void TvlCustomProgressBarProperties::SetAnimationRestartDelay(uint32_t Value) { setValue(FAnimationRestartDelay, Value); }

// Takes a plain int and brings it into 0 to 20 before it is narrowed to the speed type: 25 becomes
// 20 and -3 becomes 0.
void TvlCustomProgressBarProperties::SetAnimationSpeed(int Value)
{
    setValue(FAnimationSpeed, TvlProgressBarAnimationSpeed(std::clamp(Value, 0, 20)));
}

void TvlCustomProgressBarProperties::SetBarBevelOuter(TvlProgressBarBevelOuter Value) { setValue(FBarBevelOuter, Value); }

// Switching to an animation style replaces the begin colour, also when going from vlbsAnimation to
// vlbsAnimationLEDs. Switching away doesn't bring the old colour back. Setting the current style
// again returns early and leaves a begin colour chosen since then alone.
void TvlCustomProgressBarProperties::SetBarStyle(TvlProgressBarBarStyle Value)
{
    if (Value == FBarStyle)
        return;
    FBarStyle = Value;
    if (isAnimationStyle(Value))
        FBeginColor = TColor(54056);
    Changed();
}

void TvlCustomProgressBarProperties::SetBeginColor(TColor Value) { setValue(FBeginColor, Value); }
void TvlCustomProgressBarProperties::SetBorderWidth(TvlBorderWidth Value) { setValue(FBorderWidth, Value); }
void TvlCustomProgressBarProperties::SetEndColor(TColor Value) { setValue(FEndColor, Value); }

// Creates the bitmap on first request, so a mere read through here allocates one. The properties
// own it; the pointer dies when SetForegroundImage gets null.
TBitmap* TvlCustomProgressBarProperties::ForegroundImage()
{
    if (!FForegroundImage) {
        FForegroundImage = std::make_unique<TBitmap>();
        // Callers may draw into the returned bitmap directly; this hook turns such edits into
        // change reports.
        FForegroundImage->OnChange = TNotifyEvent(this, &TvlCustomProgressBarProperties::foregroundImageChanged);
    }
    return FForegroundImage.get();
}

// Null frees the image; another bitmap is copied into the one owned here, and the caller keeps its
// own.
void TvlCustomProgressBarProperties::SetForegroundImage(const TBitmap* Value)
{
    if (Value == nullptr) {
        if (!FForegroundImage)
            return;
        FForegroundImage.reset();
        // The flag is raised before Changed, so that whoever handles the report already finds it
        // set.
        FChangedForegroundImage = true;
        Changed();
        return;
    }
    // Handing in the bitmap that ForegroundImage returned would mean assigning it to itself, so
    // nothing is done.
    if (Value == FForegroundImage.get())
        return;
    ForegroundImage()->Assign(Value);
    FChangedForegroundImage = true;
    Changed();
}

void TvlCustomProgressBarProperties::foregroundImageChanged(TObject*)
{
    FChangedForegroundImage = true;
    Changed();
}

// Marquee goes with the custom text: turning it on forces vltsText, and SetShowTextStyle refuses
// other styles while it lasts. Turning it off leaves vltsText in place, as the former style isn't
// remembered.
void TvlCustomProgressBarProperties::SetMarquee(bool Value)
{
    if (Value == FMarquee)
        return;
    FMarquee = Value;
    if (Value)
        FShowTextStyle = vltsText;
    Changed();
}

// Keeps Min, the overload value and the peak value at or below the new maximum. With an overload
// value of 80, setting Max to 50 pulls it down to 50.
void TvlCustomProgressBarProperties::SetMax(double Value)
{
    // An equal value is skipped just when the maximum is already assigned. Setting 100 on a fresh
    // object has to go on, although Max() reads 100 by default, or it would stay unassigned.
    if (AssignedValues()->MaxValue() && Value == Max())
        return;
    const TUpdating updating(*this);
    SetMaxValue(Value);
    // SetMin may call SetMax back in the opposite case, but here the two limits become equal, so
    // its own comparison fails and the recursion ends.
    if (Max() < Min())
        SetMin(Max());
    if (Max() < FOverloadValue)
        FOverloadValue = Max();
    if (Max() < FPeakValue)
        FPeakValue = Max();
}

// The mirror of SetMax: it pushes Max, the overload value and the peak value up. From 0..100 with
// overload 80 and peak 0, setting Min to 150 makes both limits 150 and lifts the overload and peak
// values to 150.
void TvlCustomProgressBarProperties::SetMin(double Value)
{
    if (AssignedValues()->MinValue() && Value == Min())
        return;
    const TUpdating updating(*this);
    SetMinValue(Value);
    if (Max() < Min())
        SetMax(Min());
    if (Min() > FOverloadValue)
        FOverloadValue = Min();
    if (Min() > FPeakValue)
        FPeakValue = Min();
}

void TvlCustomProgressBarProperties::SetOrientation(TvlProgressBarOrientation Value) { setValue(FOrientation, Value); }
void TvlCustomProgressBarProperties::SetOverloadBeginColor(TColor Value) { setValue(FOverloadBeginColor, Value); }
void TvlCustomProgressBarProperties::SetOverloadEndColor(TColor Value) { setValue(FOverloadEndColor, Value); }

// Cut to the limits in force now, with Max applied last; later changes of the limits are followed
// up by SetMin and SetMax.
void TvlCustomProgressBarProperties::SetOverloadValue(double Value)
{
    if (Value < Min())
        Value = Min();
    if (Value > Max())
        Value = Max();
    setValue(FOverloadValue, Value);
}

void TvlCustomProgressBarProperties::SetPeakColor(TColor Value) { setValue(FPeakColor, Value); }
// A peak mark is at least 1 thick, so 0 or a negative size becomes 1.
void TvlCustomProgressBarProperties::SetPeakSize(TvlNaturalNumber Value) { setValue(FPeakSize, std::max(Value, 1)); }
// Stored as given, unlike the overload value; TrackPeakValue brings it into the range when the
// peak is worked out.
void TvlCustomProgressBarProperties::SetPeakValue(double Value) { setValue(FPeakValue, Value); }
void TvlCustomProgressBarProperties::SetShowOverload(bool Value) { setValue(FShowOverload, Value); }
void TvlCustomProgressBarProperties::SetShowPeak(bool Value) { setValue(FShowPeak, Value); }
void TvlCustomProgressBarProperties::SetShowText(bool Value) { setValue(FShowText, Value); }

void TvlCustomProgressBarProperties::SetShowTextStyle(TvlProgressBarTextStyle Value)
{
    // Under marquee a request for percent or position is dropped without a report.
    if (FMarquee && Value != vltsText)
        return;
    setValue(FShowTextStyle, Value);
}

void TvlCustomProgressBarProperties::SetSolidTextColor(bool Value) { setValue(FSolidTextColor, Value); }

// A non-empty text selects vltsText so that it shows at once. Clearing the text keeps the current
// style, so a caller who wants percent back has to set it.
void TvlCustomProgressBarProperties::SetText(const String& Value)
{
    if (Value == FText)
        return;
    FText = Value;
    if (!Value.isEmpty())
        FShowTextStyle = vltsText;
    Changed();
}

void TvlCustomProgressBarProperties::SetTextOrientation(TvlProgressBarOrientation Value) { setValue(FTextOrientation, Value); }
void TvlCustomProgressBarProperties::SetTransparentImage(bool Value) { setValue(FTransparentImage, Value); }

TvlCustomEditPropertiesValuesClass TvlCustomProgressBarProperties::GetAssignedValuesClass() const
{
    return [](TPersistent* AOwner) { return std::make_unique<TvlProgressBarPropertiesValues>(AOwner); };
}

double TvlCustomProgressBarProperties::GetMaxValue() const
{
    // An unassigned maximum reads as 100 and an unassigned minimum as 0, which gives a new bar the
    // range 0..100 without marking either limit as assigned.
    return AssignedValues()->MaxValue() ? TvlCustomEditProperties::GetMaxValue() : 100.0;
}

double TvlCustomProgressBarProperties::GetMinValue() const
{
    return AssignedValues()->MinValue() ? TvlCustomEditProperties::GetMinValue() : 0.0;
}

TvlCustomEditClass TvlCustomProgressBarProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlProgressBar>(AOwner, AIsInplace);
    };
}

// Turns an edit value into a finite number and doesn't fail on odd input: "42" gives 42, while
// "abc", null, and a number that is infinite or not a number give 0. The range isn't applied here;
// callers pass the result to ClampPosition or compare it with the limits.
double TvlCustomProgressBarProperties::DisplayNumber(const Variant& AEditValue)
{
    if (VarIsStr(AEditValue)) {
        double v = 0;
        return valText(VarToStr(AEditValue), v) ? v : 0.0;
    }
    if (VarIsDate(AEditValue) || VarIsNumeric(AEditValue)) {
        try {
            const double v = AEditValue.AsDouble();
            return std::isfinite(v) ? v : 0.0;
        } catch (const EVariantError&) {
            return 0.0;
        }
    }
    return 0.0;
}

// Numbers and dates pass through with their own variant type, and a readable text becomes a
// double. The range isn't applied.
void TvlCustomProgressBarProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) const
{
    if (VarIsStr(AEditValue) || VarIsDate(AEditValue) || VarIsNumeric(AEditValue)) {
        double v = 0;
        if (!VarIsStr(AEditValue)) {
            DisplayValue = AEditValue;
            return;
        }
        if (valText(VarToStr(AEditValue), v)) {
            DisplayValue = Variant(v);
            return;
        }
    }
    // Reached by unreadable text and by values that are neither text, date nor number, such as
    // null.
    DisplayValue = Variant(0);
}

double TvlCustomProgressBarProperties::ClampPosition(double AValue) const
{
    const double min = Min(), max = Max();
    // An empty or reversed range has nothing to clamp to, so with limits 50 and 50 a position of
    // 70 stays 70. With 0..100, 130 becomes 100.
    if (max <= min)
        return AValue;
    return AValue < min ? min : AValue > max ? max : AValue;
}

// ATrackedPeak is the caller's memory between calls and isn't lowered here. In 0..100 with a peak
// value of 30, a tracked peak of 50 and position 70, p is 50 and the result and new tracked peak
// are 70. At position 40 next time the result stays 70.
double TvlCustomProgressBarProperties::TrackPeakValue(double APosition, double& ATrackedPeak) const
{
    double p = std::max(FPeakValue, ATrackedPeak);
    if (p < Min())
        p = Min();
    if (p >= Max())
        p = Max();
    // The position is compared after the clamping and isn't limited itself, so callers should pass
    // one that is already in range.
    const double shown = std::max(p, APosition);
    ATrackedPeak = std::max(ATrackedPeak, shown);
    return shown;
}

// Builds the text without a control, by filling a temporary view info and asking it, so the
// wording has a single source. A new setting that influences GetText has to be copied here too.
String TvlCustomProgressBarProperties::GetDisplayText(const Variant& AEditValue, bool, bool) const
{
    TvlCustomProgressBarViewInfo info;
    info.Properties = this;
    info.IsInplace = true;  // a text alone never animates
    info.Position = ClampPosition(DisplayNumber(AEditValue));
    info.Min = Min();
    info.Max = Max();
    info.SetMarquee(Marquee());
    info.ShowTextStyle = ShowTextStyle();
    info.Text = Text();
    return info.GetText();
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomProgressBarProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlCustomProgressBarViewInfo>();
    // A plain pointer back to this object, which the view info uses but doesn't own.
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomProgressBarProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                      bool AIsInplace,
                                                                                      bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomProgressBarViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

// Overridden again in TvlProgressBarProperties, so a new instance has the class of the object
// asked.
std::unique_ptr<TvlCustomEditProperties> TvlCustomProgressBarProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomProgressBarProperties>(AOwner);
}

const TClassInfo& TvlCustomProgressBarProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomProgressBarProperties>(
                                       "TvlCustomProgressBarProperties", &TvlCustomEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlProgressBarProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlProgressBarProperties>(AOwner);
}

const TClassInfo& TvlProgressBarProperties::StaticClassInfo()
{
    using P = TvlProgressBarProperties;
    // A Stored call qualifies the property named just before it, so the two must stay together
    // when entries are moved. Max, Min, the overload and peak values and the text style decide by
    // a test at run time; Transparent is marked as not stored at all.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlProgressBarProperties", &TvlCustomProgressBarProperties::StaticClassInfo())
            .Enum("AnimationPath", animationPathInfo, &P::AnimationPath, &P::SetAnimationPath, vlapCycle)
            .Int("AnimationRestartDelay", &P::AnimationRestartDelay, &P::SetAnimationRestartDelay, uint32_t(0))
            .Int("AnimationSpeed", [](const P& p) { return int(p.AnimationSpeed()); },
                 [](P& p, int v) { p.SetAnimationSpeed(v); }, 10)
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Enum("BarBevelOuter", bevelOuterInfo, &P::BarBevelOuter, &P::SetBarBevelOuter, vlbvNone)
            .Enum("BarStyle", barStyleInfo, &P::BarStyle, &P::SetBarStyle, vlbsSolid)
            .Int("BeginColor", &P::BeginColor, &P::SetBeginColor, TColor(clNavy))
            .Int("BorderWidth", &P::BorderWidth, &P::SetBorderWidth, TvlBorderWidth(0))
            .Int("EndColor", &P::EndColor, &P::SetEndColor, TColor(clWhite))
            .Bool("Marquee", &P::Marquee, &P::SetMarquee, false)
            .Float("Max", &P::Max, &P::SetMax, 0.0)
            .Stored([](const P& p) { return p.AssignedValues()->MaxValue(); })
            .Float("Min", &P::Min, &P::SetMin, 0.0)
            .Stored([](const P& p) { return p.AssignedValues()->MinValue(); })
            .Enum("Orientation", orientationInfo, &P::Orientation, &P::SetOrientation, vlorHorizontal)
            .Int("OverloadBeginColor", &P::OverloadBeginColor, &P::SetOverloadBeginColor, TColor(0x8080FF))
            .Int("OverloadEndColor", &P::OverloadEndColor, &P::SetOverloadEndColor, TColor(clFuchsia))
            .Float("OverloadValue", &P::OverloadValue, &P::SetOverloadValue, 80.0)
            .Stored([](const P& p) { return p.IsOverloadValueStored(); })
            .Int("PeakColor", &P::PeakColor, &P::SetPeakColor, TColor(clRed))
            .Int("PeakSize", &P::PeakSize, &P::SetPeakSize, 2)
            .Float("PeakValue", &P::PeakValue, &P::SetPeakValue, 0.0)
            .Stored([](const P& p) { return p.IsPeakValueStored(); })
            .Bool("ShowOverload", &P::ShowOverload, &P::SetShowOverload, false)
            .Bool("ShowPeak", &P::ShowPeak, &P::SetShowPeak, false)
            .Bool("ShowText", &P::ShowText, &P::SetShowText, true)
            .Enum("ShowTextStyle", textStyleInfo, &P::ShowTextStyle, &P::SetShowTextStyle, vltsPercent)
            .Stored([](const P& p) { return p.IsShowTextStyleStored(); })
            .Bool("SolidTextColor", &P::SolidTextColor, &P::SetSolidTextColor, false)
            .Str("Text", &P::Text, &P::SetText)
            .Enum("TextOrientation", orientationInfo, &P::TextOrientation, &P::SetTextOrientation, vlorHorizontal)
            .Bool("Transparent", &P::Transparent, &P::SetTransparent, false)
            .Stored(false)
            .Bool("TransparentImage", &P::TransparentImage, &P::SetTransparentImage, true)
            .Build();
    return info;
}

// ------------------------------------------------------------ control

TvlCustomProgressBar::TvlCustomProgressBar(TComponent* AOwner, bool AIsInplace)
    : TvlCustomEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // The base gets TDeferInitialize and Initialize runs here, once this class's part exists, so
    // that virtual calls such as CreateProperties reach this class and not the base.
    Initialize();
}

// For derived classes, which must call Initialize from their own constructor.
TvlCustomProgressBar::TvlCustomProgressBar(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

void TvlCustomProgressBar::Initialize()
{
    // A second call would put the size back to 121 by 21 and undo a size set in the meantime.
    if (Initialized())
        return;
    TvlCustomEdit::Initialize();
    TControlStyle style = ControlStyle();
    // The bar takes no mouse input: it neither captures the mouse nor raises click and
    // double-click events.
    style.Exclude(csCaptureMouse);
    style.Exclude(csClickEvents);
    style.Exclude(csDoubleClicks);
    SetControlStyle(style);
    SetBounds(Left(), Top(), 121, 21);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomProgressBar::CreateProperties()
{
    return std::make_unique<TvlCustomProgressBarProperties>(this);
}

TvlEditStateColorKind TvlCustomProgressBar::GetEditStateColorKind() const
{
    // Being enabled is the one thing that decides the colours; focus and hot state have no part in
    // it.
    return Enabled() ? esckNormal : esckDisabled;
}

TvlContainerStyleValues TvlCustomProgressBar::GetNotPublishedStyleValues() const
{
    TvlContainerStyleValues values = TvlCustomEdit::GetNotPublishedStyleValues();
    values.Include(TvlContainerStyleValue(5));  // hot tracking
    return values;
}

void TvlCustomProgressBar::GetEditSizeProperties(TvlEditSizeProperties& AMeasureParams) const
{
    TvlCustomEdit::GetEditSizeProperties(AMeasureParams);
    AMeasureParams.Height = -1;
    AMeasureParams.MaxLineCount = 1;
    AMeasureParams.Width = ViewInfo()->ClientRect.Width();  // the text's rectangle
}

// Brings value and shown position into the changed range first, so that the base class handles the
// report with figures that already fit.
void TvlCustomProgressBar::PropertiesChanged(TObject* Sender)
{
    // The code below needs the view info and the active properties, so reports that arrive during
    // construction are ignored.
    if (!Initialized())
        return;
    CheckEditValueBounds();
    // Needed besides the check above, which leaves in-place and loading controls alone; their
    // shown position still has to fit the new range.
    ViewInfo()->Position = ActiveProperties()->ClampPosition(ViewInfo()->Position);
    TvlCustomEdit::PropertiesChanged(Sender);
    if (ActiveProperties()->Transparent())
        Invalidate();
}

// Limits what is shown and leaves the edit value as it is: a value of 130 in 0..100 fills the bar
// to 100.
void TvlCustomProgressBar::SynchronizeDisplayValue()
{
    const TvlCustomProgressBarProperties* properties = ActiveProperties();
    ViewInfo()->Position = properties->ClampPosition(TvlCustomProgressBarProperties::DisplayNumber(EditValue()));
    if (properties->Transparent())
        Invalidate();
    ShortRefreshContainer(false);
}

// Replaces the edit value itself when it lies outside the range. Unreadable text and null count as
// 0, so with limits 10..100 they turn into 10, while with 0..100 they stay untouched.
void TvlCustomProgressBar::InternalCheckEditValueBounds()
{
    const TvlCustomProgressBarProperties* properties = ActiveProperties();
    const double min = properties->Min(), max = properties->Max();
    if (max <= min)
        return;
    const double value = TvlCustomProgressBarProperties::DisplayNumber(EditValue());
    if (value < min)
        InternalSetEditValue(Variant(min), false);
    else if (value > max)
        InternalSetEditValue(Variant(max), false);
}

void TvlCustomProgressBar::CheckEditValueBounds()
{
    // While loading, the limits may not have been read yet, and checking early would cut a value
    // that fits the final range.
    if (IsInplace() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    InternalCheckEditValueBounds();
}

void TvlCustomProgressBar::SetPosition(double Value)
{
    // Compares with the shown position, not with the edit value.
    if (Value == ViewInfo()->Position)
        return;
    ActiveProperties()->SetChangedPosition(true);
    const double min = ActiveProperties()->Min(), max = ActiveProperties()->Max();
    // During loading the value is kept as read, since the limits may follow it. The test max > min
    // also guards std::clamp, whose behaviour is undefined for reversed limits. In 0..100, 150
    // becomes 100.
    if (!ComponentState().Contains(csLoading) && max > min)
        Value = std::clamp(Value, min, max);
    SetEditValue(Variant(Value));
}

TvlProgressBar::TvlProgressBar(TComponent* AOwner, bool AIsInplace)
    : TvlCustomProgressBar(AOwner, AIsInplace, TDeferInitialize{})
{
    // Run from the outermost constructor, so that CreateProperties resolves to the override below
    // and the control gets TvlProgressBarProperties.
    Initialize();
}

TvlProgressBar::TvlProgressBar(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomProgressBar(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlProgressBar::CreateProperties()
{
    return std::make_unique<TvlProgressBarProperties>(this);
}

const TClassInfo& TvlProgressBar::StaticClassInfo()
{
    using C = TvlProgressBar;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlProgressBar", &TvlCustomEdit::StaticClassInfo())
            .Float("Position", &C::Position, &C::SetPosition, 0.0)
            .Bool("AutoSize", &C::AutoSize, &C::SetAutoSize, true)
            .Bool("Transparent", &C::Transparent, &C::SetTransparent, false)
            .Build();
    return info;
}

// ------------------------------------------------------------ registration

void RegisterProgressBarProperties()
{
    RegisterEditProperties(&TvlProgressBarProperties::StaticClassInfo(),
                           GetResourceString(svlSEditRepositoryProgressBarItem),
                           [](TPersistent* AOwner) { return std::make_unique<TvlProgressBarProperties>(AOwner); });
}

const TClassInfo& TvlFilterProgressBarHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterProgressBarHelper"),
                                 &TvlFilterSpinEditHelper::StaticClassInfo(), {}};
    return info;
}

const TvlFilterProgressBarHelper* TvlFilterProgressBarHelper::Instance()
{
    // One shared instance for the whole program, so that registering and unregistering pass the
    // same pointer.
    static const TvlFilterProgressBarHelper instance;
    return &instance;
}

// Sets up a spin editor for filtering by a progress bar's value. With another kind of target or
// source, the base class's work is all that happens.
void TvlFilterProgressBarHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                      const TvlCustomEditProperties* ASource, bool AKeepButtons) const
{
    TvlFilterSpinEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    auto* spin = dynamic_cast<TvlCustomSpinEditProperties*>(AProperties);
    const auto* bar = dynamic_cast<const TvlCustomProgressBarProperties*>(ASource);
    if (spin == nullptr || bar == nullptr)
        return;
    // The bar has no buttons to copy: the spin editor gets its up and down ones.
    spin->Buttons()->Add();
    spin->Buttons()->Add();
    // Min() and Max() give the limits in effect, so a bar with neither assigned yields 0 and 100.
    spin->SetMinValue(bar->Min());
    spin->SetMaxValue(bar->Max());
}

bool IsNullOrEmptyValue(const Variant& Value) { return VarIsNull(Value) || VarIsEmpty(Value); }

// Accepts what fits a 32-bit int, with blanks around it: " 12 " passes, while "1.5", an empty text
// and "3000000000" don't.
bool IsIntegerText(const String& Text)
{
    const String s = Text.trimmed();
    if (s.isEmpty())
        return false;
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

// Stricter than the conversion at its end: digits, one decimal separator of the current format
// settings and a leading minus. A plus sign, a thousands separator or an exponent as in "1e5" is
// refused.
bool IsFloatText(const String& Text)
{
    const String s = Text.trimmed();
    if (s.isEmpty())
        return false;
    const QChar separator = FormatSettings.DecimalSeparator;
    bool seenSeparator = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        if (c == separator && !seenSeparator) {
            seenSeparator = true;
            continue;
        }
        if (c == QLatin1Char('-') && i == 0)
            continue;
        return false;
    }
    double value = 0;
    // The scan above checks characters, not structure, so a lone "-" gets this far and is refused
    // by the conversion.
    if (!TryStrToFloat(s, value))
        return false;
    // The bound lies a little below the largest double, so values at the very edge of the type are
    // refused as well.
    return std::isfinite(value) && std::fabs(value) <= 1.7e308;
}

// Hands the list a pair of routines, one that registers the properties and the filter helper and
// one that takes both back.
void AddvlProgressBarUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlProgressBar"),
        [] {
            RegisterProgressBarProperties();
            GetFilterEditsController()->Register(&TvlProgressBarProperties::StaticClassInfo(),
                                                 TvlFilterProgressBarHelper::Instance());
        },
        [] {
            // Undone in reverse order: the filter link, which refers to the properties class, goes
            // before the registration of that class.
            GetFilterEditsController()->Unregister(&TvlProgressBarProperties::StaticClassInfo(),
                                                   TvlFilterProgressBarHelper::Instance());
            UnregisterEditProperties(&TvlProgressBarProperties::StaticClassInfo());
        });
}
