// vlTimeEdit.cpp - the time editor's settings, its stepping and typing
// rules, the 12-hour masks that follow the locale, and its filter helper.
#include "ui/controls/vlTimeEdit.h"

#include <array>
#include <cmath>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlFormats.h"
#include "ui/editors/vlTextEditPublished.h"

namespace {

// Turns the spin editor into an editor for the time of day. The edit value is a date-time, steps
// count in seconds from 0 to 86399, and the text has fixed two-digit columns; the methods below
// convert between the three. The day is kept apart in FDate, so typing or stepping changes only
// the time. With the focus the text counts, otherwise the edit value. Typed characters pass the
// time rules before the mask takes them. The 12-hour masks are shared by the time editors and
// follow the locale while the format listener lives.
constexpr int secondsPerDay = 86400;
constexpr int halfDay = 43200;
// Seconds in one step of a part, indexed by TvlTimePart: hour, minute, second, half day.
// GetTimePartPos counts on the same order.
constexpr int partFactors[] = {3600, 60, 1, halfDay};

const char* const timeFormatNames[] = {"tfHourMinSec", "tfHourMin", "tfHour"};
const TEnumInfo timeFormatInfo{"TvlTimeEditTimeFormat", timeFormatNames};

// Display formats by time format, 12-hour then 24-hour.
const char* const displayFormats[3][2] = {
    {"hh:nn:ss ampm", "hh:nn:ss"}, {"hh:nn ampm", "hh:nn"}, {"hh ampm", "hh"}};
const char* const masks24[3] = {"00:00:00;1;0", "00:00;1;0", "00;1;0"};
const char* const masks12[3] = {"00:00:00 LL;1;0", "00:00 LL;1;0", "00 LL;1;0"};

// The 12-hour masks as the locale's designators shape them; shared by all
// time editors.
std::array<String, 3>& localMasks12()
{
    static std::array<String, 3> masks{String::fromLatin1(masks12[0]), String::fromLatin1(masks12[1]),
                                       String::fromLatin1(masks12[2])};
    return masks;
}

void resetMasks12()
{
    for (int i = 0; i < 3; ++i)
        localMasks12()[size_t(i)] = String::fromLatin1(masks12[i]);
}

// Noon has a two-digit hour, so the designator with its leading blank starts at index 8. From
// "12:00:00 PM" comes the shape " cc", and the masks become "00:00:00 cc;1;0", "00:00 cc;1;0" and
// "00 cc;1;0".
void buildMasks12()
{
    // The designator's shape from the time 12:00:00 PM: a blank stays a
    // blank, every other character is any character.
    const String text = FormatDateTime(QStringLiteral("hh:mm:ss AMPM"), EncodeTime(12, 0, 0, 0));
    String designator;
    for (int i = 8; i < int(text.size()); ++i)
        designator += text[i] == u' ' ? u' ' : u'c';
    // With an empty designator only the separating blank is left; removing it makes the mask end
    // with the digits.
    while (!designator.isEmpty() && designator.back() == u' ')
        designator.chop(1);
    const int prefixes[3] = {8, 5, 2};
    for (int i = 0; i < 3; ++i)
        localMasks12()[size_t(i)] = String::fromLatin1(masks24[0]).left(prefixes[i]) + designator +
                                    QStringLiteral(";1;0");
}

std::unique_ptr<TvlTimeEditFormatListener>& formatListener()
{
    static std::unique_ptr<TvlTimeEditFormatListener> listener;
    return listener;
}

String trimRight(const String& AText)
{
    String result = AText;
    while (!result.isEmpty() && result.back().isSpace())
        result.chop(1);
    return result;
}

// The fraction of a negative date-time also counts forward from midnight, so the sign is dropped:
// -1.25 is 0.25, six in the morning.
TDateTime timeOfDay(TDateTime AValue) { return std::fabs(AValue - std::trunc(AValue)); }

bool sameLetter(QChar A, QChar B) { return A.toUpper() == B.toUpper(); }

}  // namespace

// ---------------------------------------------------------------- shared rules

TDateTime DateWithTimeOfDay(TDateTime ADate, TDateTime ATime)
{
    const TDateTime days = std::trunc(ADate);
    // Before day zero the time is subtracted, so that timeOfDay finds it again: day -2 with 0.25
    // gives -2.25, not -1.75, which would be another day.
    return days < 0 ? days - ATime : days + ATime;
}

// Kind 0 gives single letters, kind 1 pairs, and any other kind the locale's strings. Typing,
// stepping and both ways of reading the text must ask with the same kind, or they would not
// recognize each other's designators.
void GetTimeAMPMDesignators(int AMPMKind, String& AAM, String& APM)
{
    switch (AMPMKind) {
    case 0:
        AAM = QStringLiteral("A");
        APM = QStringLiteral("P");
        break;
    case 1:
        AAM = QStringLiteral("AM");
        APM = QStringLiteral("PM");
        break;
    default:
        AAM = FormatSettings.TimeAMString;
        APM = FormatSettings.TimePMString;
        break;
    }
}

String TimeEditDisplayFormat(TvlTimeEditTimeFormat AFormat, bool AUse24HourFormat)
{
    return String::fromLatin1(displayFormats[AFormat][AUse24HourFormat ? 1 : 0]);
}

// Only the 12-hour masks change with the locale. An editor that already holds one keeps it until
// applyMask runs again.
String TimeEditMask(TvlTimeEditTimeFormat AFormat, bool AUse24HourFormat)
{
    return AUse24HourFormat ? String::fromLatin1(masks24[AFormat]) : localMasks12()[size_t(AFormat)];
}

// There are three outcomes. True: the mask is to insert AChar, which may have taken the
// designator's case. False with a null AChar: the character is refused. False with ACaret set:
// AText already contains the result and nothing is left to insert. APosition and AInfo.Start count
// from 1, ACaret from 0.
bool CorrectTimeChar(const TvlTimeEditTimePartInfo& AInfo, String& AText, int APosition, QChar& AChar, int& ACaret)
{
    ACaret = -1;
    const int p0 = AInfo.Start - 1;
    const int offset = APosition - AInfo.Start;
    if (p0 < 0 || offset < 0 || p0 + offset >= int(AText.size())) {
        AChar = QChar();
        return false;
    }
    if (AInfo.Kind == tpAMPM) {
        String am, pm;
        GetTimeAMPMDesignators(AInfo.AMPMKind, am, pm);
        const int shorter = int(std::min(am.size(), pm.size()));
        // d becomes the first place where the designators differ, the only one where a letter can
        // choose between them. For AM and PM it is 0; with a common first letter it is 1. Places
        // before and after it accept just the letter that belongs there.
        int d = 0;
        while (d < shorter && sameLetter(am[d], pm[d]))
            ++d;
        if (offset < d) {
            if (!sameLetter(AChar, am[offset])) {
                AChar = QChar();
                return false;
            }
            AChar = am[offset];
            return true;
        }
        if (offset > d) {
            const QChar existing = AText[p0 + offset];
            if (!sameLetter(AChar, existing)) {
                AChar = QChar();
                return false;
            }
            AChar = existing;
            return true;
        }
        String designator;
        if (d < int(am.size()) && sameLetter(AChar, am[d]))
            designator = am;
        else if (d < int(pm.size()) && sameLetter(AChar, pm[d]))
            designator = pm;
        if (designator.isEmpty()) {
            AChar = QChar();
            return false;
        }
        // The designator is the text's last part: the mask keeps its length.
        const int tail = int(AText.size()) - p0;
        // In "10:30 AM" the part starts at p0 = 6 and tail is 2, so typing p gives "10:30 PM" with
        // the caret at 8. A longer designator is cut and a shorter one padded.
        AText = AText.left(p0) + designator.left(tail).leftJustified(tail, u' ');
        ACaret = std::min(p0 + 2, int(AText.size()));
        return false;
    }
    if (AChar < u'0' || AChar > u'9' || offset > 1 || p0 + 1 >= int(AText.size())) {
        AChar = QChar();
        return false;
    }
    String part = AText.mid(p0, 2);
    for (QChar& c : part)
        if (!c.isDigit())
            c = u'0';
    String candidate = part;
    candidate[offset] = AChar;
    const int value = candidate.toInt();
    // The 12-hour clock runs from 1 to 12, so 00 is out of range there, while it is a proper hour
    // on the 24-hour clock.
    const int minimum = AInfo.Kind == tpHour && !AInfo.Use24HourFormat ? 1 : 0;
    const int maximum = AInfo.Kind == tpHour ? (AInfo.Use24HourFormat ? 23 : 12) : 59;
    if (value >= minimum && value <= maximum)
        return true;
    const QChar maxFirst = QChar(char16_t(u'0' + maximum / 10));
    if (offset == 0) {
        ACaret = p0 + 1;
        // Happens only for a 12-hour hour whose second digit is 0: typing 0 over the 1 of "10"
        // would give 00, so the old first digit moves over and the text reads "01".
        if (AChar == u'0') {
            AText.replace(p0, 2, String(u'0') + part[0]);
            return false;
        }
        // No value of this part starts with such a digit: 7 typed at the start of the minutes "35"
        // clears the first place and goes into the second, giving "07".
        if (AChar > maxFirst) {
            // The digit belongs in the second place.
            AText[p0] = u'0';
            return true;
        }
        // The digit can come first, just not with the old second one: 2 typed over the 1 of hour
        // "19" would give 29, so the part becomes "20", with the caret on the 0.
        AText.replace(p0, 2, String(AChar) + u'0');
        return false;
    }
    if (AChar == u'0') {
        AChar = QChar();
        return false;
    }
    // The new second digit wins over the old first one: 7 typed after the 2 of hour "20" would
    // give 27, so the part becomes "07".
    AText[p0] = u'0';
    return true;
}

// Applies the result of CorrectTimeChar to an editor. The caller supplies the way to write the
// text, and the return value says whether the mask still has to insert AChar. The caret is set
// after the text, since writing the text may move it.
bool TypeTimeChar(TvlCustomMaskEdit* AEdit, const TvlTimeEditTimePartInfo& AInfo, QChar& AChar, int APosition,
                  const std::function<void(const String&)>& ASetText)
{
    String text = AEdit->Text();
    int caret = -1;
    const bool accepted = CorrectTimeChar(AInfo, text, APosition, AChar, caret);
    const int selStart = AEdit->SelStart();
    if (text != AEdit->Text()) {
        // A replacement inside the part keeps the caret where it was.
        ASetText(text);
        AEdit->InternalSetSelStart(selStart);
    }
    if (caret >= 0) {
        AEdit->InternalSetSelStart(caret);
        // A consumed character leaves the caret on the next place.
        AEdit->InternalSetSelLength(accepted ? 0 : 1);
    }
    return accepted;
}

// ---------------------------------------------------------------- listener

TvlTimeEditFormatListener::TvlTimeEditFormatListener() : TvlInterfacedPersistent(nullptr)
{
    vlFormatController()->AddListener(this);
    buildMasks12();
}

TvlTimeEditFormatListener::~TvlTimeEditFormatListener() { vlFormatController()->RemoveListener(this); }

// This renews only the shared masks. The settings of an editor take them over in their own
// FormatChanged.
void TvlTimeEditFormatListener::FormatChanged() { buildMasks12(); }

// ---------------------------------------------------------------- mask mode

QChar TvlTimeEditMaskMode::BlankCharAt(int APosition) const
{
    // APosition counts from 0 here and GetTimePart from 1. Blank digits become 0, so the text
    // stays a readable time; the designator has no such filler and gets the null character.
    if (const auto* properties = dynamic_cast<const TvlCustomTimeEditProperties*>(Properties()))
        if (properties->GetTimePart(APosition + 1) == tpAMPM)
            return QChar();
    return QChar(u'0');
}

// ---------------------------------------------------------------- properties

TvlCustomTimeEditProperties::TvlCustomTimeEditProperties(TPersistent* AOwner) : TvlCustomSpinEditProperties(AOwner)
{
    // The spin editor's number is the second of the day, hence the limits 0 and 86399, which is
    // 23:59:59. The increment of 1 counts in units of the part at the caret, not in seconds.
    SetValueType(vtFloat);
    applyMask();
    SetIgnoreMaskBlank(true);
    SetIncrement(1);
    SetMinValue(0);
    SetMaxValue(secondsPerDay - 1);
    SetAlwaysShowBlanksAndLiterals(true);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomTimeEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomTimeEditProperties>(AOwner);
}

TvlCustomEditClass TvlCustomTimeEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlTimeEdit>(AOwner, AIsInplace);
    };
}

void TvlCustomTimeEditProperties::applyMask()
{
    SetMaskKind(emkStandard);
    SetEditMask(TimeEditMask(FTimeFormat, FUse24HourFormat));
}

void TvlCustomTimeEditProperties::SetShowDate(bool Value)
{
    if (FShowDate == Value)
        return;
    FShowDate = Value;
    Changed();
}

void TvlCustomTimeEditProperties::SetTimeFormat(TvlTimeEditTimeFormat Value)
{
    if (FTimeFormat == Value)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    // The field is set before applyMask, which reads it, and Changed comes last, when format and
    // mask agree again.
    FTimeFormat = Value;
    applyMask();
    Changed();
}

void TvlCustomTimeEditProperties::SetUse24HourFormat(bool Value)
{
    if (FUse24HourFormat == Value)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    FUse24HourFormat = Value;
    applyMask();
    Changed();
}

void TvlCustomTimeEditProperties::SetUseTimeFormatWhenUnfocused(bool Value)
{
    if (FUseTimeFormatWhenUnfocused == Value)
        return;
    FUseTimeFormatWhenUnfocused = Value;
    Changed();
}

void TvlCustomTimeEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomTimeEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomSpinEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomSpinEditProperties::Assign(Source);
    SetAutoCorrectHours(source->AutoCorrectHours());
    SetShowDate(source->ShowDate());
    SetTimeFormat(source->TimeFormat());
    SetUse24HourFormat(source->Use24HourFormat());
    SetUseTimeFormatWhenUnfocused(source->UseTimeFormatWhenUnfocused());
}

void TvlCustomTimeEditProperties::FormatChanged()
{
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    applyMask();
}

// Positions count from 1. Hours, minutes and seconds start at 1, 4 and 7; the designator follows
// one blank after the last digits, at 10, 7 or 4 depending on the format.
int TvlCustomTimeEditProperties::GetTimePartPos(TvlTimePart AKind) const
{
    if (AKind == tpAMPM)
        return 10 - 3 * int(FTimeFormat);
    return 3 * int(AKind) + 1;
}

TvlTimePart TvlCustomTimeEditProperties::GetTimePart(int APosition) const
{
    if (MaxLength() > 0)
        APosition = std::min(APosition, MaxLength());
    // The blank before the designator belongs to it, so a caret standing there already steps or
    // types the half of the day.
    if (!FUse24HourFormat && APosition > 8 - 3 * int(FTimeFormat))
        return tpAMPM;
    const String format = DisplayFormatOfTime().toUpper();
    // The parts' own letters; beyond the last the last part, on a
    // separator the next part.
    const int last = 8 - 3 * int(FTimeFormat);
    // Position 3 of "HH:NN:SS" is the first colon, so the search moves on to N and reports
    // minutes. Positions beyond the digits are held at the last one, which is 8, 5 or 2 by format.
    int i = std::clamp(APosition, 1, last) - 1;
    while (i < last && format[i] != u'H' && format[i] != u'N' && format[i] != u'S')
        ++i;
    if (i >= last)
        i = last - 1;
    switch (format[i].unicode()) {
    case u'N': return tpMin;
    case u'S': return tpSec;
    default: return tpHour;
    }
}

void TvlCustomTimeEditProperties::GetTimePartInfo(int APosition, TvlTimeEditTimePartInfo& AInfo) const
{
    AInfo.Kind = GetTimePart(APosition);
    AInfo.Start = GetTimePartPos(AInfo.Kind);
    AInfo.Length = GetTimePartLength(AInfo.Kind);
    AInfo.AMPMKind = GetAMPMKind();
    AInfo.Use24HourFormat = FUse24HourFormat;
}

String TvlCustomTimeEditProperties::TimeDisplayText(TDateTime AValue, bool AEditFocused) const
{
    // A value on day zero counts as a plain time even with ShowDate on, because it has no date to
    // show.
    const auto dateAndTime = [&] {
        return FShowDate && AValue != 0 && std::trunc(AValue) != 0;
    };
    String text;
    // With the focus the text must fit the mask, so it uses the editing format and leaves the date
    // out even if ShowDate is on. Without the focus a date to show goes before
    // UseTimeFormatWhenUnfocused.
    if (AEditFocused || (FUseTimeFormatWhenUnfocused && !dateAndTime()))
        text = FormatDateTime(DisplayFormatOfTime(), AValue);
    else if (dateAndTime())
        text = DateToStr(AValue) + u' ' + TimeToStr(AValue);
    else
        text = FormatDateTime(FormatSettings.LongTimeFormat, AValue);
    return trimRight(text);
}

void TvlCustomTimeEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused) const
{
    // No value shows as nothing until the editor gets the focus; then it shows time zero, since
    // the mask needs digits.
    if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue)) {
        DisplayValue = Variant(AEditFocused ? TimeDisplayText(0, true) : String());
        return;
    }
    if (VarIsStr(AEditValue)) {
        TDateTime value = 0;
        // A text that is no time shows as nothing: showing the current time
        // would offer a value the data never held, and a post would store it.
        DisplayValue = Variant(TryStrToDateTime(VarToStr(AEditValue), value) ? TimeDisplayText(value, AEditFocused)
                                                                                 : String());
        return;
    }
    if (!VarIsDate(AEditValue) && !VarIsNumeric(AEditValue))
        throw EConvertError(GetResourceString(vlEditConsts::vlSEditTimeConvertError));
    DisplayValue = Variant(TimeDisplayText(AEditValue.AsDouble(), AEditFocused));
}

bool TvlCustomTimeEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool) const
{
    TDateTime value = 0;
    if (!TryStrToDateTime(VarToStr(ADisplayValue), value))
        return false;
    // On success the caller's text is replaced by its standard form without trailing blanks; on
    // failure it stays as typed. A date in the text is accepted but not kept here.
    ADisplayValue = Variant(trimRight(FormatDateTime(DisplayFormatOfTime(), value)));
    return true;
}

bool TvlCustomTimeEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) const
{
    if (VarIsStr(AEditValue)) {
        // The check runs on a copy, because IsDisplayValueValid would rewrite the caller's edit
        // value as a time and drop its date.
        Variant text = AEditValue;
        return IsDisplayValueValid(text, AEditFocused);
    }
    return VarIsNull(AEditValue) || VarIsDate(AEditValue) || VarIsNumeric(AEditValue);
}

void TvlCustomTimeEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                       TvlCustomEdit* AEdit) const
{
    if (AErrorText.isEmpty())
        AErrorText = GetResourceString(vlEditConsts::vlSEditTimeConvertError);
    Variant checked = ADisplayValue;
    // AError is only ever raised here, so an error already found by the caller survives. The
    // standard form in checked is dropped and ADisplayValue goes on as typed.
    if (!IsDisplayValueValid(checked, true))
        AError = true;
    // Calls TvlCustomEditProperties directly, past the spin editor's settings: the text is a time
    // such as 10:30 and not a number.
    TvlCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

void TvlCustomTimeEditProperties::GetEmptyDisplayValue(Variant& AValue) const
{
    AValue = Variant(TimeDisplayText(0, true));
}

TvlMaskEditModeClass TvlCustomTimeEditProperties::GetModeClass(TvlEditMaskKind) const
{
    return [](TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties) {
        return std::unique_ptr<TvlMaskEditCustomMode>(std::make_unique<TvlTimeEditMaskMode>(AEdit, AProperties));
    };
}

const TClassInfo* TvlCustomTimeEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomTimeEditProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomTimeEditProperties>(
                                       "TvlCustomTimeEditProperties", &TvlCustomSpinEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlTimeEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlTimeEditProperties>(AOwner);
}

const TClassInfo* TvlTimeEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlTimeEditProperties::StaticClassInfo()
{
    using P = TvlTimeEditProperties;
    using namespace vlTextEditPublished;
    static const TClassInfo info = [] {
        TClassInfoBuilder<P> builder("TvlTimeEditProperties", &TvlCustomTimeEditProperties::StaticClassInfo());
        // Stored qualifies the entry just before it. A default given here has to equal the value a
        // new object holds, or a setting left out on saving would come back different.
        builder.Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoCorrectHours", &P::AutoCorrectHours, &P::SetAutoCorrectHours, true)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true)
            .Bool("BeepOnError", &P::BeepOnError, &P::SetBeepOnError, false)
            .Bool("Circular", &P::Circular, &P::SetCircular, false)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Bool("HideSelection", &P::HideSelection, &P::SetHideSelection, true)
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("ShowDate", &P::ShowDate, &P::SetShowDate, false)
            .Enum("TimeFormat", timeFormatInfo, &P::TimeFormat, &P::SetTimeFormat, tfHourMinSec)
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Bool("Use24HourFormat", &P::Use24HourFormat, &P::SetUse24HourFormat, true)
            .Bool("UseTimeFormatWhenUnfocused", &P::UseTimeFormatWhenUnfocused, &P::SetUseTimeFormatWhenUnfocused,
                  true)
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true);
        return PublishSpinEditSteps(builder).Build();
    }();
    return info;
}

// ---------------------------------------------------------------- editor

TvlCustomTimeEdit::TvlCustomTimeEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomTimeEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // During a base constructor virtual calls do not reach the derived class yet. So the deferring
    // constructor leaves initialization out, and the outermost constructor starts it once the
    // overrides, such as CreateProperties, are in place.
    Initialize();
}

TvlCustomTimeEdit::TvlCustomTimeEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomSpinEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

void TvlCustomTimeEdit::Initialize()
{
    if (Initialized())
        return;
    TvlCustomSpinEdit::Initialize();
    // With csSetCaption the control's name would be put into its text, which has to be a time.
    FControlStyle.Exclude(csSetCaption);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomTimeEdit::CreateProperties()
{
    return std::make_unique<TvlCustomTimeEditProperties>(this);
}

// Reads the typed time and puts it on the day in FDate: day 45000 and "06:00" give 45000.25. On
// the 12-hour clock the designator is cut off and added again without the blank, so "03 PM"
// becomes "03", "03:00" and then "03:00PM". A text that is no time counts as midnight.
void TvlCustomTimeEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    const TvlCustomTimeEditProperties* properties = ActiveProperties();
    const String display = VarToStr(ADisplayValue);
    const int digits = 8 - 3 * int(properties->TimeFormat());
    String s = display;
    if (!properties->Use24HourFormat())
        s = s.left(digits);
    if (s.size() == 2)
        s += QStringLiteral(":00");
    if (!properties->Use24HourFormat() && !s.isEmpty()) {
        String am, pm;
        GetTimeAMPMDesignators(properties->GetAMPMKind(), am, pm);
        s += display.mid(digits).contains(am) ? am : pm;
    }
    TDateTime time = 0;
    if (s.isEmpty() || !TryStrToTime(s, time))
        time = 0;
    AEditValue = VarFromDateTime(DateWithTimeOfDay(FDate, time));
}

void TvlCustomTimeEdit::GetDisplayValue(Variant& V) const
{
    const_cast<TvlCustomTimeEdit*>(this)->PrepareEditValue(Variant(Text()), V, true);
}

TDateTime TvlCustomTimeEdit::Time() const
{
    TDateTime value = 0;
    // While typing goes on, the edit value may lag behind the text, so the text is read. Otherwise
    // a string in the edit value that is no date-time raises an exception, which GetValue catches.
    if (Focused()) {
        Variant edit;
        const_cast<TvlCustomTimeEdit*>(this)->PrepareEditValue(Variant(Text()), edit, true);
        value = edit.AsDouble();
    } else {
        const Variant edit = EditValue();
        if (VarIsStr(edit))
            value = StrToDateTime(VarToStr(edit));
        else if (!VarIsNull(edit) && !VarIsEmpty(edit))
            value = edit.AsDouble();
    }
    return timeOfDay(value);
}

void TvlCustomTimeEdit::SetTime(TDateTime Value)
{
    // Only the time of Value is used; the day stays the one last set through the edit value.
    SetInternalEditValue(VarFromDateTime(DateWithTimeOfDay(FDate, timeOfDay(Value))));
}

void TvlCustomTimeEdit::InternalSetEditValue(const Variant& AValue, bool AValidateEditValue)
{
    Variant checked = AValue;
    const bool valid = !AValidateEditValue || ActiveProperties()->IsEditValueValid(checked, Focused());
    // The day is cleared first, so a null, an invalid or an unreadable value does not leave the
    // previous day behind for the next typed time. It is set before the base call because
    // PrepareEditValue reads it.
    FDate = 0;
    if (valid && !VarIsNull(AValue) && !VarIsEmpty(AValue)) {
        TDateTime value = 0;
        if (VarIsStr(AValue)) {
            if (TryStrToDateTime(VarToStr(AValue), value))
                FDate = std::trunc(value);
        } else if (VarIsNumeric(AValue) || VarIsDate(AValue)) {
            value = AValue.AsDouble();
            // An infinite or NaN number must not get into FDate, where it would spoil every time
            // put together later.
            if (std::isfinite(value))
                FDate = std::trunc(value);
        }
    }
    TvlCustomSpinEdit::InternalSetEditValue(AValue, AValidateEditValue);
}

void TvlCustomTimeEdit::SetInternalDisplayValue(const Variant& V)
{
    if (ActiveProperties()->Use24HourFormat() || !VarToStr(V).isEmpty())
        TvlCustomSpinEdit::SetInternalDisplayValue(V);
    else
        TvlCustomTextEdit::SetInternalDisplayValue(V);
}

void TvlCustomTimeEdit::PropertiesChanged(TObject* Sender)
{
    TvlCustomSpinEdit::PropertiesChanged(Sender);
    // Settings can change while the editor is still being built or already being destroyed; there
    // is no text to refresh then.
    if (!Initialized() || ComponentState().Contains(csDestroying))
        return;
    // A new format or clock shows the value anew; the caret goes to the end.
    if (!Focused())
        SynchronizeDisplayValue();
    if (HandleAllocated())
        SetSelection(int(Text().size()), 0);
}

double TvlCustomTimeEdit::secondsOfText(const String& AText) const
{
    const TvlCustomTimeEditProperties* properties = ActiveProperties();
    const TvlTimeEditTimeFormat format = properties->TimeFormat();
    const bool clock24 = properties->Use24HourFormat();
    const auto number = [&](int AStart) { return AText.mid(AStart, 2).toInt(); };
    int hours = number(0);
    // Twelve is the zero hour of each half: "12:30:00 AM" gives 1800 seconds, and "12:30:00 PM"
    // gives 1800 + 43200 = 45000.
    if (!clock24)
        hours %= 12;
    double seconds = hours * 3600.0;
    if (format != tfHour)
        seconds += number(3) * 60;
    if (format == tfHourMinSec)
        seconds += number(6);
    if (!clock24) {
        String am, pm;
        GetTimeAMPMDesignators(properties->GetAMPMKind(), am, pm);
        // Every text ends with an empty string, so without the first test a locale with no PM
        // string would move each time into the afternoon.
        if (!pm.isEmpty() && trimRight(AText).endsWith(pm))
            seconds += halfDay;
    }
    return seconds;
}

Variant TvlCustomTimeEdit::GetValue() const
{
    // Unfocused the text may show a date or the long time form: the value
    // is read from the edit value then.
    if (Focused())
        return Variant(secondsOfText(Text()));
    try {
        // The fraction of a day seldom hits a whole second exactly; rounding keeps a step from
        // losing one.
        return Variant(std::round(Time() * secondsPerDay));
    } catch (const Exception&) {
        return Variant(0.0);
    }
}

void TvlCustomTimeEdit::SetValue(const Variant& V)
{
    // SetTime drops whole days, so 90000 seconds become one in the morning and the day does not
    // change. A value that is not a number is ignored.
    if (VarIsNumeric(V))
        SetTime(V.AsDouble() / secondsPerDay);
}

String TvlCustomTimeEdit::ValueToDisplayText(const Variant& AValue) const
{
    Variant display;
    ActiveProperties()->PrepareDisplayValue(VarFromDateTime(AValue.AsDouble() / secondsPerDay), display, Focused());
    return VarToStr(display);
}

Variant TvlCustomTimeEdit::GetIncrementValueForStep(TvlSpinEditButtonKind AButton) const
{
    const TvlCustomTimeEditProperties* properties = ActiveProperties();
    const TvlTimePart part = properties->GetTimePart(SelStart() + 1);
    if (part == tpAMPM) {
        // A step always switches between the halves of the day.
        const double value = GetValue().AsDouble();
        const bool forward = AButton == sbkForward || AButton == sbkFastForward;
        // Both directions give the same result: 14:00 is 50400, and up or down subtracts 43200 and
        // arrives at 02:00. That way the step stays within the day.
        if (forward)
            return Variant(double(value < halfDay ? halfDay : -halfDay));
        return Variant(double(value >= halfDay ? -halfDay : halfDay));
    }
    // With the caret on the minutes an increment of 1 becomes 60 seconds.
    return Variant(properties->GetIncrementValue(AButton) * partFactors[part]);
}

bool TvlCustomTimeEdit::DoStep(TvlSpinEditButtonKind AButton)
{
    if (!HandleAllocated())
        return TvlCustomSpinEdit::DoStep(AButton);
    const TvlCustomTimeEditProperties* properties = ActiveProperties();
    // Caret and part are read before the step, because the step rewrites the text and with it the
    // selection.
    const int selStart = SelStart();
    int start = 0;
    int length = 1;
    if (properties->GetTimePart(selStart + 1) == tpAMPM) {
        String am, pm;
        GetTimeAMPMDesignators(properties->GetAMPMKind(), am, pm);
        // The designator the step will switch to, by the same halfDay test as in
        // GetIncrementValueForStep; its length is what gets selected afterwards.
        const String& next = GetValue().AsDouble() >= halfDay ? am : pm;
        const String text = Text();
        start = 3 * (3 - int(properties->TimeFormat())) - 1;
        while (start < int(text.size()) && text[start] == u' ')
            ++start;
        length = int(next.size());
    } else {
        // Selects the second digit of the stepped part, at index 1, 4 or 7. A caret on a colon
        // belongs to the part after it, as in GetTimePart: 2 leads to 4, and 5 to 7.
        start = selStart <= 1 ? 1 : selStart <= 4 ? 4 : 7;
    }
    const bool result = TvlCustomSpinEdit::DoStep(AButton);
    const int textLength = int(Text().size());
    // In "10:30" a caret at the end asks for index 7, which is held at 4, the last digit of the
    // minutes. An empty text gives start 0 and length 0.
    start = std::min(start, std::max(textLength - 1, 0));
    SetSelection(start, std::min(length, textLength - start));
    return result;
}

bool TvlCustomTimeEdit::IsMaskCharAllowed(QChar& AChar, int APosition) const
{
    TvlTimeEditTimePartInfo info;
    ActiveProperties()->GetTimePartInfo(APosition, info);
    // The test may already change text and caret, although it is const for its caller: a first
    // digit can rewrite the whole part, and a typed p the whole designator.
    auto* self = const_cast<TvlCustomTimeEdit*>(this);
    return TypeTimeChar(self, info, AChar, APosition,
                        [self](const String& AText) { self->SetInnerEditDisplayValue(Variant(AText)); });
}

// ---------------------------------------------------------------- published editor

TvlTimeEdit::TvlTimeEdit(TComponent* AOwner, bool AIsInplace) : TvlCustomTimeEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlTimeEdit::TvlTimeEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomTimeEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlTimeEdit::CreateProperties()
{
    return std::make_unique<TvlTimeEditProperties>(this);
}

const TClassInfo& TvlTimeEdit::StaticClassInfo()
{
    using C = TvlTimeEdit;
    // Time is not stored, since EditValue already carries it along with the day.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlTimeEdit", &TvlCustomEdit::StaticClassInfo())
                                       .Bool("BeepOnEnter", &C::BeepOnEnter, &C::SetBeepOnEnter, true)
                                       .Var("EditValue", &C::EditValue, [](C& c, const Variant& v) { c.SetEditValue(v); })
                                       .Stored([](const C& c) { return c.IsEditValueStored(); })
                                       .Object("Properties", &C::Properties, &C::SetProperties)
                                       .Float("Time", &C::Time, &C::SetTime)
                                       .Stored(false)
                                       .Build();
    return info;
}

// ---------------------------------------------------------------- filter helper

const TClassInfo& TvlFilterTimeEditHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterTimeEditHelper"),
                                 &TvlFilterSpinEditHelper::StaticClassInfo(), {}};
    return info;
}

const TvlFilterTimeEditHelper* TvlFilterTimeEditHelper::Instance()
{
    static const TvlFilterTimeEditHelper instance;
    return &instance;
}

TvlClass TvlFilterTimeEditHelper::FilterEditClass() const { return &TvlTimeEditProperties::StaticClassInfo(); }

void TvlFilterTimeEditHelper::InitializeEdit(TvlCustomEdit* AEdit, const TvlCustomEditProperties* ASource) const
{
    TvlFilterSpinEditHelper::InitializeEdit(AEdit, ASource);
    // A filter starts at midnight instead of with an empty value.
    if (auto* edit = dynamic_cast<TvlCustomTimeEdit*>(AEdit))
        edit->SetTime(0);
}

void AddvlTimeEditUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlTimeEdit"),
        [] {
            // The listener comes first, so the 12-hour masks have the locale's shape before any
            // settings are created through the registration.
            formatListener() = std::make_unique<TvlTimeEditFormatListener>();
            RegisterEditProperties(&TvlTimeEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryTimeItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlTimeEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlTimeEditProperties::StaticClassInfo(),
                                                 TvlFilterTimeEditHelper::Instance());
        },
        [] {
            // Undone in reverse order. The masks are reset only after the listener is gone, as a
            // late format change would otherwise build the locale's shape again.
            GetFilterEditsController()->Unregister(&TvlTimeEditProperties::StaticClassInfo(),
                                                   TvlFilterTimeEditHelper::Instance());
            UnregisterEditProperties(&TvlTimeEditProperties::StaticClassInfo());
            formatListener().reset();
            resetMasks12();
        });
}
