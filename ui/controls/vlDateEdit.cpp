// vlDateEdit.cpp - the date editor.
#include "ui/controls/vlDateEdit.h"

#include <cmath>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlFormats.h"
#include "ui/editors/vlTextEditPublished.h"

namespace {

// Implements a date editor whose popup holds a calendar. The properties turn edit values into text
// and typed text back into dates, and derive the input mask from the input kind and calendar kind
// whenever a property changes. Typed text is checked by ValidateDisplayValue and becomes a value
// in PrepareEditValue, while a calendar pick reaches the editor through DateChanged. Throughout,
// vlNullDate and a Null or empty variant stand for no date. A date-only editor also remembers the
// time of day of its value, so that typing or picking another day need not lose it; that time is
// refreshed each time an edit value is set.
bool isNullDateValue(const Variant& AValue)
{
    if (VarIsNull(AValue) || VarIsEmpty(AValue))
        return true;
    if (VarIsNumeric(AValue) || VarIsDate(AValue)) {
        try {
            return AValue.AsDouble() == vlNullDate;
        } catch (const EVariantError&) {
            // A variant that cannot be read as a number is not the null date, so the caller treats
            // it as a value and not as blank.
            return false;
        }
    }
    return false;
}

// A date as the editor's own text conversion gives it, so that setting the
// same date from its text again is no change.
Variant dateEditValue(TDateTime ADate)
{
    return vlFormatController()->UseRuntimeLibraryFormats() ? Variant(ADate) : VarFromDateTime(ADate);
}

}  // namespace

// ---------------------------------------------------------------- assigned values

void TvlDateEditPropertiesValues::setFlag(bool& AFlag, bool Value)
{
    // Setting a flag to what it already is reports nothing. The flags may also live without owning
    // properties, in which case the new state is kept but nobody is told.
    if (AFlag == Value)
        return;
    AFlag = Value;
    if (TvlCustomEditProperties* properties = Properties())
        properties->Changed();
}

void TvlDateEditPropertiesValues::SetDateButtons(bool Value) { setFlag(FDateButtons, Value); }
void TvlDateEditPropertiesValues::SetInputKind(bool Value) { setFlag(FInputKind, Value); }

void TvlDateEditPropertiesValues::Assign(const TPersistent* Source)
{
    TvlTextEditPropertiesValues::Assign(Source);
    // The base part is copied from whatever the source is; the two date flags follow only from
    // another set of date flags and otherwise stay as they are.
    if (const auto* source = dynamic_cast<const TvlDateEditPropertiesValues*>(Source)) {
        const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
        SetDateButtons(source->DateButtons());
        SetInputKind(source->InputKind());
    }
}

// Only the flags are cleared. The properties keep their old FDateButtons and FInputKind fields,
// but their getters ignore a field whose flag is off and answer with the default for the kind.
void TvlDateEditPropertiesValues::RestoreDefaults()
{
    const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
    TvlTextEditPropertiesValues::RestoreDefaults();
    SetDateButtons(false);
    SetInputKind(false);
}

const TClassInfo* TvlDateEditPropertiesValues::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDateEditPropertiesValues::StaticClassInfo()
{
    using V = TvlDateEditPropertiesValues;
    // The two date flags are not stored, because the setters of DateButtons and InputKind in the
    // properties raise them again when a value is read. The date bounds use the inherited MaxValue
    // and MinValue flags under date names.
    static const TClassInfo info =
        TClassInfoBuilder<V>("TvlDateEditPropertiesValues", &TvlTextEditPropertiesValues::StaticClassInfo())
            .Bool("DateButtons", &V::DateButtons, &V::SetDateButtons, false)
            .Stored(false)
            .Bool("InputKind", &V::InputKind, &V::SetInputKind, false)
            .Stored(false)
            .Bool("MaxDate", &V::MaxValue, &V::SetMaxValue, false)
            .Stored([](const V& v) { return v.IsMaxValueStored(); })
            .Bool("MinDate", &V::MinValue, &V::SetMinValue, false)
            .Stored([](const V& v) { return v.IsMinValueStored(); })
            .Build();
    return info;
}

// ---------------------------------------------------------------- properties

TvlCustomDateEditProperties::TvlCustomDateEditProperties(TPersistent* AOwner)
    : TvlCustomPopupEditProperties(AOwner)
{
    // The base made its own kind of assigned values before this class existed.
    RecreateAssignedValues();
    SetCaseInsensitive(true);
    SetImmediateDropDown(false);
    SetPopupSizeable(false);
    SetValidateOnEnter(true);
    // Has to follow RecreateAssignedValues, because InputKind() asks the date flags whether a kind
    // was set.
    applyInputKindMask();
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomDateEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomDateEditProperties>(AOwner);
}

TvlCustomEditPropertiesValuesClass TvlCustomDateEditProperties::GetAssignedValuesClass() const
{
    return [](TPersistent* AOwner) { return std::make_unique<TvlDateEditPropertiesValues>(AOwner); };
}

TvlCustomEditClass TvlCustomDateEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlDateEdit>(AOwner, AIsInplace);
    };
}

TvlEditPopupWindowClass TvlCustomDateEditProperties::GetPopupWindowClass() const
{
    return [](TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit) -> std::unique_ptr<TvlCustomEditPopupWindow> {
        return std::make_unique<TvlDateEditPopupWindow>(AOwnerControl, AEdit);
    };
}

// Only the standard mask gets a mode of its own, the one that fills blank time positions with
// zeros. The other mask kinds use the inherited modes.
TvlMaskEditModeClass TvlCustomDateEditProperties::GetModeClass(TvlEditMaskKind AKind) const
{
    if (AKind != emkStandard)
        return TvlCustomPopupEditProperties::GetModeClass(AKind);
    return [](TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties)
               -> std::unique_ptr<TvlMaskEditCustomMode> {
        return std::make_unique<TvlDateEditMaskStandardMode>(AEdit, AProperties);
    };
}

void TvlCustomDateEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomDateEditProperties*>(Source);
    // A source that is not a date editor's properties can give only the inherited settings; the
    // date settings here stay untouched.
    if (source == nullptr) {
        TvlCustomPopupEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    TvlCustomPopupEditProperties::Assign(Source);
    SetArrowsForYear(source->ArrowsForYear());
    // The flag is dropped first, so that a source without buttons of its own brings this object
    // back to the default set. When the source has its own, SetDateButtons copies them and raises
    // the flag again. InputKind below works the same way.
    AssignedValues()->SetDateButtons(false);
    if (source->IsDateButtonsStored())
        SetDateButtons(source->DateButtons());
    AssignedValues()->SetInputKind(false);
    // Reads the field and not InputKind(), which answers ikStandard under a non-Gregorian
    // calendar; copying that answer would turn a passing fallback into an explicit setting.
    if (source->IsInputKindStored())
        SetInputKind(source->FInputKind);
    SetDateOnError(source->DateOnError());
    SetKind(source->Kind());
    SetSaveTime(source->SaveTime());
    SetShowTime(source->ShowTime());
    SetWeekNumbers(source->WeekNumbers());
    SetYearsInMonthList(source->YearsInMonthList());
}

// Until a set is assigned the default follows Kind: a date-time editor offers Now, a date editor
// Today, and both offer Clear. Changing Kind therefore changes the buttons too.
TDateButtons TvlCustomDateEditProperties::DateButtons() const
{
    if (AssignedValues()->DateButtons())
        return FDateButtons;
    return FKind == ckDateTime ? TDateButtons{dbClear, dbNow} : TDateButtons{dbClear, dbToday};
}

void TvlCustomDateEditProperties::SetDateButtons(TDateButtons Value)
{
    // The flag is part of the test: assigning a value that happens to equal the unused field must
    // still go through, since it turns a default into an explicit choice.
    if (AssignedValues()->DateButtons() && FDateButtons == Value)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    AssignedValues()->SetDateButtons(true);
    FDateButtons = Value;
    Changed();
}

// The calendar outranks the setting. Outside the Gregorian calendar the text is typed freely
// without a mask, even when a kind was assigned; the assigned kind stays in the field and applies
// again under a Gregorian calendar. With nothing assigned, date-time editors use the fixed mask
// and date editors the regular expression.
TvlInputKind TvlCustomDateEditProperties::InputKind() const
{
    if (!IsGregorianCalendar())
        return ikStandard;
    if (AssignedValues()->InputKind())
        return FInputKind;
    return FKind == ckDateTime ? ikMask : ikRegExpr;
}

void TvlCustomDateEditProperties::SetInputKind(TvlInputKind Value)
{
    if (AssignedValues()->InputKind() && FInputKind == Value)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    AssignedValues()->SetInputKind(true);
    FInputKind = Value;
    Changed();
}

// Runs from the constructor and from each DoChanged. Because DoChanged itself calls this, ending
// the update with a report would start the same round again, hence EndUpdate(false).
void TvlCustomDateEditProperties::applyInputKindMask()
{
    // The mask follows the input kind quietly: no change is reported for it.
    BeginUpdate();
    TvlFormatController* formats = vlFormatController();
    switch (InputKind()) {
    case ikMask:
        SetMaskKind(emkStandard);
        SetEditMask(FKind == ckDateTime ? formats->DateTimeStandardMask() : formats->DateStandardMask());
        break;
    case ikRegExpr:
        SetMaskKind(emkRegExprEx);
        SetEditMask(FKind == ckDateTime ? formats->DateTimeRegExprMask() : formats->DateRegExprMask());
        break;
    // An empty mask is enough to allow free text; the mask kind keeps its last value.
    case ikStandard: SetEditMask(String()); break;
    }
    EndUpdate(false);
}

void TvlCustomDateEditProperties::DoChanged()
{
    // The mask is brought in line before the base handles the change, so whatever reacts to it
    // finds a mask that matches the new kind.
    applyInputKindMask();
    TvlCustomPopupEditProperties::DoChanged();
}

// A bound of 0 means no bound. With both set, the pair counts only if the maximum lies above the
// minimum, and the answer is then the same for either side: 100 to 200 defines both, while 200 to
// 100 or 100 to 100 defines neither. With only a minimum of 100, the answer is true for the
// minimum and false for the maximum.
bool TvlCustomDateEditProperties::IsValueBoundDefined(bool AIsMax) const
{
    const TDateTime maxDate = MaxDate();
    const TDateTime minDate = MinDate();
    if (maxDate != 0 && minDate != 0)
        return maxDate > minDate;
    return (AIsMax ? maxDate : minDate) != 0;
}

bool TvlCustomDateEditProperties::IsValueBoundsDefined() const
{
    return IsValueBoundDefined(false) || IsValueBoundDefined(true);
}

int TvlCustomDateEditProperties::GetEditValueSource(bool AEditFocused) const
{
    return IsDisplayFormatDefined(AEditFocused) ? 1 : 0;
}

// The blank text while editing. For the built-in date-time mask the tail from the first hour item
// on is replaced by the same tail of a formatted time 0, so the user sees zeros in the time part
// and blanks in the date part. With a mask laid out as dd.mm.yyyy hh:nn:ss, total is 19 and the
// hour starts at 12, so the last 19 - 12 + 1 = 8 characters become 00:00:00.
String TvlCustomDateEditProperties::GetEmptyText(bool AEditFocused) const
{
    String text = EmptyText();
    const TvlFormatController* formats = vlFormatController();
    if (AEditFocused && FKind == ckDateTime && InputKind() == ikMask && !formats->DateTimeStandardMaskAssigned()) {
        // The time items show zeros: the masked text of time 0 supplies them.
        const TvlDateTimeFormatInfo& items = formats->DateTimeItems();
        int timeLength = 0;
        int pos = 1;
        TvlFormatStandardMaskItemInfo info;
        const int total = formats->GetDateTimeStandardMaskStringLength(items);
        // Positions count from 1. One past the end means no hour item was found, which leaves a
        // time length of 0 and the text unchanged.
        int firstTime = total + 1;
        while (pos <= total && formats->GetDateTimeFormatItemStandardMaskInfo(items, pos, info)) {
            if (info.Kind == dtiHour && firstTime > total)
                firstTime = info.Start;
            // Steps on by at least one position, so an item of length 0 cannot hold the loop in
            // place.
            pos = info.Start + std::max(info.Length, 1);
        }
        timeLength = total - firstTime + 1;
        String zeroText;
        DateTimeToTextEx(true, true, false, zeroText, 0);
        // Both texts must be at least as long as the time part; otherwise the plain empty text is
        // kept instead of being cut with a negative length.
        if (timeLength > 0 && timeLength <= text.size() && timeLength <= zeroText.size())
            text = text.left(text.size() - timeLength) + zeroText.right(timeLength);
    }
    return text;
}

TDateTime TvlCustomDateEditProperties::currentDateForError() const
{
    return FKind == ckDateTime ? Now() : ::Date();
}

// Blank text, in its plain or its editing form, is Null whatever DateOnError says. Text that
// cannot be read, or that reads as vlNullDate, becomes the current date under deToday and Null
// under the other two settings; reporting an error for deNoChange is left to ValidateDisplayValue.
Variant TvlCustomDateEditProperties::TextToValue(const String& AText, bool AEditFocused) const
{
    const String empty = EmptyText();
    if (AText == empty || AText == GetEmptyText(AEditFocused) || (AText.isEmpty() && empty.isEmpty()))
        return Null();
    TDateTime date = vlNullDate;
    if (TryTextToDateTime(AText, !vlFormatController()->UseRuntimeLibraryFormats(), date) && date != vlNullDate)
        return Variant(date);
    if (FDateOnError == deToday)
        return Variant(currentDateForError());
    return Null();
}

// Tells whether a value's time belongs in its text. Outside editing the kind or ShowTime decides.
// While editing, a date-time editor drops midnight unless the mask has fixed time positions to
// fill, and a date editor shows a non-zero time only in free text, since its date masks have no
// place for one.
bool TvlCustomDateEditProperties::IsTimeShown(TDateTime AValue, bool AEditFocused) const
{
    const bool hasTime = TimePartOf(AValue) != 0;
    if (AEditFocused) {
        if (FKind == ckDateTime)
            return hasTime || InputKind() == ikMask;
        return FShowTime && hasTime && InputKind() == ikStandard;
    }
    return FKind == ckDateTime || FShowTime;
}

String TvlCustomDateEditProperties::GetEditingDateText(TDateTime ADate) const
{
    String text;
    DateTimeToTextEx(InputKind() == ikMask, FKind == ckDateTime, false, text, ADate);
    text = TrimRight(text);
    // Typed text is read back into the value: a year outside the two-digit
    // window must keep all its digits, or 1850 would come back as 1950.
    if (InputKind() == ikStandard && ADate != vlNullDate) {
        TDateTime back = vlNullDate;
        // Only the days are compared. A time that the short text leaves out is no reason to switch
        // to the longer form.
        if (!TryTextToDateTime(text, !vlFormatController()->UseRuntimeLibraryFormats(), back) ||
            DatePartOf(back) != DatePartOf(ADate)) {
            DateTimeToTextEx(false, FKind == ckDateTime, true, text, ADate);
            text = TrimRight(text);
        }
    }
    return text;
}

// Turns an edit value into text: blank values give the empty text, strings are first read as
// dates, numbers and dates are taken as they are. Anything that yields no finite date throws
// EConvertError, so callers must be ready for it; GetDisplayText catches it.
void TvlCustomDateEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused) const
{
    // The blank text of the mask stands for no date as an empty text does.
    if (isNullDateValue(AEditValue) ||
        (VarIsStr(AEditValue) && (VarToStr(AEditValue).isEmpty() || VarToStr(AEditValue) == EmptyText() ||
                                  VarToStr(AEditValue) == GetEmptyText(AEditFocused)))) {
        DisplayValue = Variant(GetEmptyText(AEditFocused));
        return;
    }
    TDateTime date = vlNullDate;
    if (VarIsStr(AEditValue)) {
        // Text goes through the same rules as typing, so under deToday an unreadable string is
        // shown as the current date instead of raising the error below.
        const Variant value = TextToValue(VarToStr(AEditValue), AEditFocused);
        if (!isNullDateValue(value))
            date = value.AsDouble();
    } else if (VarIsNumeric(AEditValue) || VarIsDate(AEditValue)) {
        date = AEditValue.AsDouble();
    }
    if (date == vlNullDate || !std::isfinite(date)) {
        throw EConvertError(GetResourceString(vlEditConsts::vlSEditDateConvertError));}
    // The time is cut off before formatting, so the text cannot show a time that IsTimeShown has
    // ruled out.
    if (!IsTimeShown(date, AEditFocused))
        date = DatePartOf(date);
    String text;
    if (AEditFocused)
        DateTimeToTextEx(InputKind() == ikMask, FKind == ckDateTime, false, text, date);
    else
        DateTimeToTextEx(false, false, false, text, date);
    text = TrimRight(text);
    // While editing, the text has to be fitted to the mask by the base; without focus it is shown
    // as formatted.
    if (AEditFocused && IsMasked())
        TvlCustomMaskEditProperties::PrepareDisplayValue(Variant(text), DisplayValue, true);
    else
        DisplayValue = Variant(text);
}

// Display must not fail on a bad value. A conversion error falls back to the variant's own text,
// and a variant without a text form gives an empty string; other exceptions pass through.
String TvlCustomDateEditProperties::GetDisplayText(const Variant& AEditValue, bool AFullText, bool AIsInplace) const
{
    try {
        return TvlCustomPopupEditProperties::GetDisplayText(AEditValue, AFullText, AIsInplace);
    } catch (const EConvertError&) {
    } catch (const EVariantError&) {
    }
    try {
        return VarToStr(AEditValue);
    } catch (const EVariantError&) {
        return String();
    }
}

bool TvlCustomDateEditProperties::IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) const
{
    // Masked input is judged by the mask. Only free text is tested here, by whether
    // SmartTextToDate can read it.
    if (InputKind() != ikStandard)
        return TvlCustomPopupEditProperties::IsDisplayValueValid(ADisplayValue, AEditFocused);
    TDateTime date = vlNullDate;
    return SmartTextToDate(VarToStr(ADisplayValue), date);
}

// Null and empty variants are valid, but text has to yield a real date, so the blank mask text is
// not. Under deToday unreadable text passes, because TextToValue puts the current date in its
// place.
bool TvlCustomDateEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) const
{
    if (!VarIsStr(AEditValue))
        return VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || VarIsDate(AEditValue) || VarIsNumeric(AEditValue);
    try {
        return !isNullDateValue(TextToValue(VarToStr(AEditValue), AEditFocused));
    } catch (...) {
        return false;
    }
}

// Judges typed text and may also change the editor. The text is parsed, then handed to an
// OnValidate handler or, without one, to the DateOnError rule. A resulting date is checked against
// the bounds, combined with the stored time and written back as text. With no date left, the
// editor's value is set here directly. AErrorText is filled in beforehand, ready in case an error
// results.
void TvlCustomDateEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                       TvlCustomEdit* AEdit) const
{
    auto* edit = dynamic_cast<TvlCustomDateEdit*>(AEdit);
    AErrorText = GetResourceString(vlEditConsts::vlSDateError);
    TDateTime date = vlNullDate;
    String text = VarToStr(ADisplayValue);
    // A handler counts whether it sits on the editor's own properties or on those of its
    // repository item. Its presence switches off the DateOnError replacement, leaving the decision
    // to the handler.
    const bool handler =
        AEdit != nullptr ? bool(AEdit->Properties()->OnValidate) ||
                               (AEdit->RepositoryItem() != nullptr && bool(AEdit->RepositoryItem()->Properties()->OnValidate))
                         : bool(OnValidate);
    try {
        // For blank text AError is left as passed in and date stays vlNullDate, so the caller has
        // to hand in a defined AError.
        if (text != GetEmptyText(true))
            AError = !SmartTextToDate(text, date);
        if (handler) {
            if (!text.isEmpty() && !AError) {
                // The handler gets the date in the editor's own format, not as it was typed. It
                // may replace the text, which is why the result is parsed again afterwards.
                text = GetEditingDateText(date);
                ADisplayValue = Variant(text);
            }
            TvlCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
            text = VarToStr(ADisplayValue);
            if (!AError && !text.isEmpty() && text != GetEmptyText(true))
                AError = !SmartTextToDate(text, date);
        } else if (AError) {
            switch (FDateOnError) {
            case deToday:
                date = currentDateForError();
                AError = false;
                break;
            case deNull:
                // The typed text stays in the local variable, so it is not empty further down.
                // That leads to the branch that clears both value and time, not to the one that
                // keeps a time alone.
                date = vlNullDate;
                AError = false;
                break;
            case deNoChange: break;
            }
        }
    } catch (...) {
        // Any exception, including one thrown by the handler, ends as a validation error.
        AError = true;
    }
    if (AError) {
        // The text as typed stays (a handler's own text is its business).
        if (edit != nullptr && !handler)
            ADisplayValue = Variant(edit->Text());
        return;
    }
    if (date != vlNullDate && !text.isEmpty()) {
        // The bounds are tested on the date before a remembered time is added, and a failure here
        // leaves ADisplayValue as it is.
        if (IsValueBoundsDefined())
            CheckDisplayValueBounds(Variant(date), AErrorText, AEdit, AError);
        if (AError)
            return;
        // A typed time wins and is remembered. Without one, SaveTime puts the remembered time
        // back, and with SaveTime off it is forgotten. With 0.75 stored, 45000 becomes 45000.75,
        // while a typed 45000.25 stays and makes 0.25 the stored time.
        if (FKind == ckDate && edit != nullptr) {
            if (TimePartOf(date) != 0)
                edit->SetStoredTime(TimePartOf(date));
            else if (FSaveTime)
                date = DateWithTimeOfDay(date, edit->StoredTime());
            else
                edit->SetStoredTime(0);
        }
        ADisplayValue = Variant(GetEditingDateText(date));
        return;
    }
    // Empty text, or a date that stands for none.
    if (edit == nullptr) {
        ADisplayValue = Variant(GetEmptyText(true));
        return;
    }
    // Setting the edit value reports the change when there is one.
    if (FKind == ckDate && FSaveTime && edit->StoredTime() != 0 && date == vlNullDate && text.isEmpty()) {
        const TDateTime time = edit->StoredTime();
        edit->SetEditValue(dateEditValue(time));
        // The caller sets this text again, and the editor keeps a value
        // that shows its own text (the time alone lies on the calendar's
        // first day, which a two-digit year would read a century later).
        String shown;
        edit->GetDateText(shown, time);
        ADisplayValue = Variant(shown);
    } else {
        edit->SetEditValue(Null());
        edit->SetStoredTime(0);
        ADisplayValue = Variant(GetEmptyText(true));
    }
}

// The fill character for an erased mask position: zero for hours, minutes and seconds, a null
// character for the AM/PM item, and a space for positions that are not part of the time. The mask
// mode takes the space to mean that its own default applies.
QChar TvlCustomDateEditProperties::BlankCharAt(int APosition) const
{
    TvlFormatStandardMaskItemInfo info;
    if (GetTimePartInfo(APosition, info))
        return info.Kind == dtiAmPm ? QChar() : QChar(u'0');
    return QChar(u' ');
}

// True only for a time item of the built-in date-time mask. An assigned mask may be laid out
// differently, so the positions of the format items would not fit it. AInfo may be filled for a
// date item even though the answer is false; use it only after true.
bool TvlCustomDateEditProperties::GetTimePartInfo(int APosition, TvlFormatStandardMaskItemInfo& AInfo) const
{
    const TvlFormatController* formats = vlFormatController();
    if (FKind != ckDateTime || InputKind() != ikMask || formats->DateTimeStandardMaskAssigned())
        return false;
    if (!formats->GetDateTimeFormatItemStandardMaskInfo(formats->DateTimeItems(), APosition, AInfo))
        return false;
    return AInfo.Kind == dtiHour || AInfo.Kind == dtiMinute || AInfo.Kind == dtiSecond || AInfo.Kind == dtiAmPm;
}

const TClassInfo* TvlCustomDateEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomDateEditProperties::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlCustomDateEditProperties>("TvlCustomDateEditProperties",
                                                       &TvlCustomPopupEditProperties::StaticClassInfo())
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlDateEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlDateEditProperties>(AOwner);
}

namespace {
// The names here and in the three arrays below stand for the enum values by position, so a
// reordered or extended enum needs the same change in its array.
constexpr const char* dateButtonNames[] = {"btnClear", "btnNow", "btnToday"};
constexpr TEnumInfo dateButtonInfo{"TDateButton", dateButtonNames};
constexpr const char* dateOnErrorNames[] = {"deNoChange", "deToday", "deNull"};
constexpr TEnumInfo dateOnErrorInfo{"TDateOnError", dateOnErrorNames};
constexpr const char* inputKindNames[] = {"ikStandard", "ikMask", "ikRegExpr"};
constexpr TEnumInfo inputKindInfo{"TvlInputKind", inputKindNames};
constexpr const char* calendarKindNames[] = {"ckDate", "ckDateTime"};
constexpr TEnumInfo calendarKindInfo{"TvlCalendarKind", calendarKindNames};
}  // namespace

const TClassInfo* TvlDateEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlDateEditProperties::StaticClassInfo()
{
    using P = TvlDateEditProperties;
    // Properties whose default depends on the kind or on other settings are published with a
    // stored test instead of a fixed default. ValidateOnEnter has the default true that the
    // constructor also sets; keep the two in step.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlDateEditProperties", &TvlCustomDateEditProperties::StaticClassInfo())
            .Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Bool("ArrowsForYear", &P::ArrowsForYear, &P::SetArrowsForYear, true)
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, true)
            .Object("ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Set("DateButtons", dateButtonInfo, &P::DateButtons, &P::SetDateButtons)
            .Stored([](const P& p) { return p.IsDateButtonsStored(); })
            .Enum("DateOnError", dateOnErrorInfo, &P::DateOnError, &P::SetDateOnError, deNoChange)
            .Enum("ImeMode", vlTextEditPublished::imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Enum("InputKind", inputKindInfo, &P::InputKind, &P::SetInputKind)
            .Stored([](const P& p) { return p.IsInputKindStored(); })
            .Enum("Kind", calendarKindInfo, &P::Kind, &P::SetKind, ckDate)
            .Float("MaxDate", &P::MaxDate, &P::SetMaxDate)
            .Stored([](const P& p) { return p.IsMaxValueStored(); })
            .Float("MinDate", &P::MinDate, &P::SetMinDate)
            .Stored([](const P& p) { return p.IsMinValueStored(); })
            .Bool("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab, false)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("SaveTime", &P::SaveTime, &P::SetSaveTime, true)
            .Bool("ShowTime", &P::ShowTime, &P::SetShowTime, true)
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true)
            .Bool("WeekNumbers", &P::WeekNumbers, &P::SetWeekNumbers, false)
            .Bool("YearsInMonthList", &P::YearsInMonthList, &P::SetYearsInMonthList, true)
            .Build();
    return info;
}

// ---------------------------------------------------------------- popup calendar

TvlPopupCalendar::TvlPopupCalendar(TComponent* AOwner) : TvlCustomCalendar(AOwner) {}

// Days are highlighted only while the popup is open; otherwise the highlight is dropped as if the
// mouse had left.
void TvlPopupCalendar::UpdateHotTrack(const TPoint& P)
{
    if (FEdit != nullptr && FEdit->HasPopupWindow())
        TvlCustomCalendar::UpdateHotTrack(P);
    else
        MouseLeave();
}

void TvlPopupCalendar::HidePopup(TObject* Sender, int AReason)
{
    TvlCustomCalendar::HidePopup(Sender, AReason);
    if (OnHidePopup)
        OnHidePopup(Sender, AReason);
}

// The base handles navigation first, then the keys that accept or close the popup are treated. Key
// handling and DateChanged can run code that destroys the calendar, so the guard is asked again
// before each further use of it.
void TvlPopupCalendar::KeyDown(uint16_t& Key, TShiftState Shift)
{
    const TvlObjectGuard link(this);
    TvlCustomCalendar::KeyDown(Key, Shift);
    if (link.Destroyed())
        return;
    const TvlCalendarKind kind = FEdit != nullptr ? FEdit->ActiveProperties()->Kind() : Kind();
    switch (Key) {
    case VK_TAB:
        // Tab accepts the day only in a date editor with PostPopupValueOnTab set. The key is then
        // passed to the editor, so that it still acts as Tab there.
        if (kind == ckDate && FEdit != nullptr && FEdit->ActiveProperties()->PostPopupValueOnTab()) {
            DateChanged();
            if (!link.Destroyed())
                FEdit->DoEditKeyDown(Key, Shift);
        }
        break;
    case VK_RETURN:
        // While the month list is open, Return neither accepts a day nor closes the popup.
        if (!MonthList()->IsVisible()) {
            DateChanged();
            if (!link.Destroyed())
                HidePopup(this, 4);
        }
        break;
    case VK_ESCAPE:
        // Escape first closes an open month list and leaves the popup up. A list in year mode is
        // not closed separately: the whole popup goes.
        if (MonthList()->IsVisible() && !MonthList()->IsYearMode())
            MonthList()->CloseUp();
        else
            HidePopup(this, 3);
        break;
    case VK_UP:
    case VK_DOWN:
        if (Shift.Contains(ssAlt))
            HidePopup(this, 2);
        break;
    // This is F4. With Alt held it is left alone, since Alt+F4 is the system's key for closing a
    // window.
    case VK_F1 + 3:
        if (!Shift.Contains(ssAlt))
            HidePopup(this, 2);
        break;
    default: break;
    }
}

void TvlPopupCalendar::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomCalendar::MouseMove(Shift, X, Y);
    // Dragged off the calendar: the selection goes back to the editor's date.
    if (FEdit != nullptr && Shift.Contains(ssLeft) && !RepeatTimer()->Enabled() && !ClientRect().Contains(Point(X, Y)))
        Select(FEdit->CurrentDate(), false);
}

// ---------------------------------------------------------------- popup window

TvlDateEditPopupWindow::TvlDateEditPopupWindow(TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit)
    : TvlPopupEditPopupWindow(AOwnerControl, AEdit)
{
    // The window has to see keys before the focused child does, or KeyDown could not pass Escape
    // and F4 on to the calendar while a button or the time editor has the focus.
    SetKeyPreview(true);
}

// Names the keys the window forwards to the calendar when the focus is elsewhere in the popup. A
// true answer also guarantees that the owner is a date editor with a calendar, which KeyDown
// relies on.
bool TvlDateEditPopupWindow::IsCalendarKey(uint16_t Key, TShiftState Shift) const
{
    auto* edit = dynamic_cast<TvlCustomDateEdit*>(OwnerControl());
    if (edit == nullptr || edit->Calendar() == nullptr)
        return false;
    switch (Key) {
    case VK_ESCAPE: {
        TWinControl* active = ActiveControl();
        if (dynamic_cast<TvlButton*>(active) != nullptr)
            return true;
        // In the time editor an unchanged time lets Escape close the popup;
        // a changed one takes it back first.
        TvlTimeEdit* timeEdit = edit->Calendar()->TimeEdit();
        // The focus may sit on a control nested inside the time editor, so the whole parent chain
        // is searched.
        for (const TWinControl* control = active; control != nullptr; control = control->Parent())
            if (control == timeEdit)
                return !timeEdit->ModifiedAfterEnter();
        return false;
    }
    case VK_UP:
    case VK_DOWN: return Shift.Contains(ssAlt);
    case VK_F1 + 3: return !Shift.Contains(ssAlt);
    default: return false;
    }
}

void TvlDateEditPopupWindow::KeyDown(uint16_t& Key, TShiftState Shift)
{
    const TvlObjectGuard link(this);
    TvlPopupEditPopupWindow::KeyDown(Key, Shift);
    // The base may have destroyed the window or used up the key by setting it to 0; in either case
    // nothing is forwarded.
    if (link.Destroyed() || Key == 0 || !IsCalendarKey(Key, Shift))
        return;
    if (auto* edit = dynamic_cast<TvlCustomDateEdit*>(OwnerControl()))
        edit->Calendar()->KeyDown(Key, Shift);
}

// ---------------------------------------------------------------- mask mode

QChar TvlDateEditMaskStandardMode::BlankCharAt(int APosition) const
{
    if (const auto* properties = dynamic_cast<const TvlCustomDateEditProperties*>(Properties())) {
        const QChar c = properties->BlankCharAt(APosition);
        // A space means a position outside the time part, or a mask that is not the built-in one.
        // The null character for AM/PM is not a space and so is returned as it is.
        if (c != u' ')
            return c;
    }
    return TvlMaskEditStandardMode::BlankCharAt(APosition);
}

// ---------------------------------------------------------------- editor

TvlCustomDateEdit::TvlCustomDateEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomDateEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

// For derived editors: it skips Initialize, which the outermost constructor must then call from
// its own body, as TvlDateEdit does. Only there do virtual calls such as CreateProperties reach
// the derived class.
TvlCustomDateEdit::TvlCustomDateEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomPopupEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomDateEdit::~TvlCustomDateEdit()
{
    // The calendar leaves the properties before it goes (they may be shared).
    if (FCalendar != nullptr && ActiveProperties()->PopupControl() == FCalendar) {
        ActiveProperties()->LockUpdate(true);
        ActiveProperties()->SetPopupControl(nullptr);
        ActiveProperties()->LockUpdate(false);
    }
}

void TvlCustomDateEdit::Initialize()
{
    // A second call does nothing, so the popup state is not reset on an editor already in use.
    if (Initialized())
        return;
    TvlCustomPopupEdit::Initialize();
    // Without this the control's name would be put into the editor as its text, which is no date.
    FControlStyle.Exclude(csSetCaption);
    FDateDropDown = vlNullDate;
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomDateEdit::CreateProperties()
{
    return std::make_unique<TvlCustomDateEditProperties>(this);
}

// Creates the calendar, owned by the editor, and does not just name a class. Override it to supply
// a different calendar; CreateCalendar does the wiring.
TvlPopupCalendar* TvlCustomDateEdit::GetCalendarClass() { return new TvlPopupCalendar(this); }

TDateTime TvlCustomDateEdit::withStoredTime(TDateTime ADate, TDateTime ATime) const { return DateWithTimeOfDay(ADate, ATime); }

// No date is answered as vlNullDate. A string value is converted by PrepareEditValue, so the
// DateOnError setting and the saved time apply to it as they do to typed text.
TDateTime TvlCustomDateEdit::GetDate() const
{
    const Variant value = EditValue();
    if (VarIsNull(value) || VarIsEmpty(value))
        return vlNullDate;
    if (VarIsNumeric(value) || VarIsDate(value))
        return value.AsDouble();
    if (VarIsStr(value)) {
        Variant converted;
        // PrepareEditValue is not const, but here it only reads the editor's state.
        const_cast<TvlCustomDateEdit*>(this)->PrepareEditValue(value, converted, Focused());
        return isNullDateValue(converted) ? vlNullDate : converted.AsDouble();
    }
    return vlNullDate;
}

void TvlCustomDateEdit::DoSetDate(TDateTime Value)
{
    if (Value == vlNullDate) {
        SetEditValue(Null());
        return;
    }
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    TDateTime date = Value;
    // A date without a time takes over the saved one when SaveTime is on: with 0.5 saved, 45000
    // becomes 45000.5. A date that brings its own time, such as 45000.25, is set unchanged.
    if (properties->Kind() == ckDate && TimePartOf(Value) == 0)
        date = properties->SaveTime() ? withStoredTime(Value, FSavedTime) : std::trunc(Value);
    SetEditValue(Variant(date));
}

// While the user is typing, the edit value is still the old one, so the date is read from the text
// instead. The popup opens on this date and returns to it when the mouse is dragged off the
// calendar.
TDateTime TvlCustomDateEdit::CurrentDate() const
{
    if (Focused() && ModifiedAfterEnter()) {
        Variant converted;
        const_cast<TvlCustomDateEdit*>(this)->PrepareEditValue(Variant(Text()), converted, true);
        return isNullDateValue(converted) ? vlNullDate : converted.AsDouble();
    }
    return GetDate();
}

void TvlCustomDateEdit::Clear() { SetDate(vlNullDate); }

// Without focus the mask text follows only while SetDisplayValue is running, which marks that time
// with FSettingDisplayValue.
bool TvlCustomDateEdit::CanSynchronizeModeText() const { return Focused() || FSettingDisplayValue; }

void TvlCustomDateEdit::InternalSetEditValue(const Variant& AValue, bool AValidateEditValue)
{
    if (ComponentState().Contains(csDestroying))
        return;
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    if (properties->Kind() == ckDate) {
        // Reset first, so that Null, unreadable text or a value without a time forgets the
        // previous time. This happens before the base takes the value, so conversions from then on
        // use the new time.
        FSavedTime = 0;
        if (properties->SaveTime()) {
            if (VarIsStr(AValue)) {
                TDateTime date = vlNullDate;
                if (TryTextToDateTime(VarToStr(AValue), !vlFormatController()->UseRuntimeLibraryFormats(), date) &&
                    date != vlNullDate)
                    FSavedTime = TimePartOf(date);
            } else if (VarIsNumeric(AValue) || VarIsDate(AValue)) {
                try {
                    const double date = AValue.AsDouble();
                    // Infinite and not-a-number values have no time of day and leave the saved
                    // time at 0.
                    if (date != vlNullDate && std::isfinite(date))
                        FSavedTime = TimePartOf(date);
                } catch (const EVariantError&) {
                }
            }
        }
    }
    TvlCustomPopupEdit::InternalSetEditValue(AValue, AValidateEditValue);
}

void TvlCustomDateEdit::SetDisplayValue(const Variant& V)
{
    // The scope puts the old flag value back on every way out, exceptions included.
    const TvlEditRestore<bool> setting(FSettingDisplayValue, true);
    if (VarIsStr(V) && !VarIsNull(EditValue())) {
        // The editor's own text of its value stands for that value: read
        // back, a date outside the two-digit year's century would move.
        String own;
        GetDateText(own, Date());
        if (VarToStr(V) == own && own != ActiveProperties()->GetEmptyText(true)) {
            // Only the text shown is set. The value is left alone and keeps whatever the text
            // cannot express, such as the full year.
            SetInnerEditDisplayValue(V);
            return;
        }
    }
    if (VarIsStr(V)) {
        TvlCustomPopupEdit::SetDisplayValue(V);
        return;
    }
    // Anything but a string is a value, not typed text. Setting it must not change whether the
    // user counts as having modified the editor, so that state is put back afterwards.
    const bool modified = ModifiedAfterEnter();
    SetInternalEditValue(V);
    SetModifiedAfterEnter(modified);
}

// The last step from text to value. TextToValue reads the date, a date editor with SaveTime then
// gives it the saved time of day, and dateEditValue brings it into the form the comparison with
// the old value expects. Null is passed on as it is.
void TvlCustomDateEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused)
{
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    AEditValue = properties->TextToValue(VarToStr(ADisplayValue), AEditFocused);
    if (isNullDateValue(AEditValue))
        return;
    TDateTime date = AEditValue.AsDouble();
    if (properties->Kind() == ckDate && properties->SaveTime())
        date = withStoredTime(date, FSavedTime);
    AEditValue = dateEditValue(date);
}

// Moves a date outside the bounds onto the nearer one: with 100 to 200, a date of 250 becomes 200
// and 50 becomes 100. No date is never moved. Two bounds cannot pull against each other, because a
// pair counts as defined only when the maximum is above the minimum.
void TvlCustomDateEdit::InternalCheckEditorValueBounds()
{
    const TDateTime date = Date();
    if (date == vlNullDate)
        return;
    // A correction of something the user typed counts as the user's action; a correction of a
    // value set by code does not.
    const TUserActionScope userAction(this, ModifiedAfterEnter());
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    if (properties->IsValueBoundDefined(false) && properties->MinDate() > date)
        SetDate(properties->MinDate());
    else if (properties->IsValueBoundDefined(true) && properties->MaxDate() < date)
        SetDate(properties->MaxDate());
}

// The editing text of a date, as SetDisplayValue and DateChanged need it for comparing and
// showing. In free text the result is read back, and if the day does not survive, the form with
// the full year is used instead. vlNullDate gives the blank text.
void TvlCustomDateEdit::GetDateText(String& AText, TDateTime ADate) const
{
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    if (properties->InputKind() == ikStandard && ADate != vlNullDate) {
        Variant shown;
        properties->PrepareDisplayValue(Variant(ADate), shown, true);
        TDateTime back = vlNullDate;
        if (!TryTextToDateTime(VarToStr(shown), !vlFormatController()->UseRuntimeLibraryFormats(), back) ||
            DatePartOf(back) != DatePartOf(ADate)) {
            const bool withTime = properties->Kind() == ckDateTime;
            // This branch formats directly and bypasses PrepareDisplayValue, so it has to apply
            // the same rule for dropping the time itself.
            const TDateTime date = properties->IsTimeShown(ADate, true) ? ADate : DatePartOf(ADate);
            DateTimeToTextEx(false, withTime, true, AText, date);
            return;
        }
    }
    Variant shown;
    properties->PrepareDisplayValue(ADate == vlNullDate ? Null() : Variant(ADate), shown, true);
    AText = VarToStr(shown);
}

// Positions outside the time part accept what the mask accepts. For a time item its description is
// translated into the form the time editor uses, and TypeTimeChar decides. It may alter the
// character or set a new text through the callback, which is why the const editor is cast.
bool TvlCustomDateEdit::IsMaskCharAllowed(QChar& AChar, int APosition) const
{
    TvlFormatStandardMaskItemInfo item;
    if (!ActiveProperties()->GetTimePartInfo(APosition, item))
        return true;
    TvlTimeEditTimePartInfo info;
    switch (item.Kind) {
    case dtiHour: info.Kind = tpHour; break;
    case dtiMinute: info.Kind = tpMin; break;
    case dtiSecond: info.Kind = tpSec; break;
    default: info.Kind = tpAMPM; break;
    }
    info.Start = item.Start;
    info.Length = item.Length;
    info.AMPMKind = item.AmPmForm == apfLetter ? 0 : item.AmPmForm == apfTwoLetters ? 1 : 2;
    // The clock counts as 24-hour when the format has no AM/PM item.
    info.Use24HourFormat = !vlFormatController()->DateTimeItems().DefinedItems[dtiAmPm];
    auto* self = const_cast<TvlCustomDateEdit*>(this);
    return TypeTimeChar(self, info, AChar, APosition,
                        [self](const String& AText) { self->SetInnerEditDisplayValue(Variant(AText)); });
}

void TvlCustomDateEdit::CreateCalendar()
{
    FCalendar = GetCalendarClass();
    FCalendar->SetEdit(this);
    // Closing keys pressed in the calendar come back through this event and close the editor's
    // popup with the reason given.
    FCalendar->OnHidePopup = TvlCalendarHidePopupEvent(this, &TvlCustomDateEdit::calendarHidePopup);
    FCalendar->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
}

void TvlCustomDateEdit::calendarHidePopup(TObject*, int AReason) { CloseWithReason(AReason); }

void TvlCustomDateEdit::DropDown()
{
    if (FCalendar == nullptr)
        CreateCalendar();
    TvlCustomDateEditProperties* properties = ActiveProperties();
    // Properties can be shared, and the popup control may then be another editor's calendar. Each
    // editor therefore puts its own in place before the base opens the popup.
    if (properties->PopupControl() != FCalendar) {
        // The calendar is the popup's content, not a setting anyone changed.
        properties->LockUpdate(true);
        properties->SetPopupControl(FCalendar);
        properties->LockUpdate(false);
    }
    TvlCustomPopupEdit::DropDown();
}

// Loads the editor's settings and date into the calendar each time the popup is prepared, so
// property changes made since the last opening take effect.
void TvlCustomDateEdit::InitializePopupWindow()
{
    TvlCustomPopupEdit::InitializePopupWindow();
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    TvlPopupCalendar* calendar = FCalendar;
    calendar->HandleNeeded();
    calendar->SetColor(GetActiveStyle()->GetColor());
    const TvlLookAndFeelKind kind = PopupControlsLookAndFeel()->Kind();
    calendar->SetFlat(kind == lfFlat || kind == lfUltraFlat || kind == lfOffice11);
    calendar->SetCalendarButtons(properties->DateButtons());
    // The handler is detached while the starting date is loaded. Otherwise setting the selected
    // day could run DateChanged and write to the editor before the user has chosen anything.
    calendar->OnDateChanged = TNotifyEvent();
    // Keeps the date the popup opened with, or vlNullDate for none; DateChanged later takes the
    // time of day from it. The calendar itself then starts on today, but that day does not count
    // as the editor's date.
    FDateDropDown = CurrentDate();
    const TDateTime date = FDateDropDown == vlNullDate ? ::Date() : FDateDropDown;
    if (properties->Kind() == ckDateTime)
        calendar->TimeEdit()->SetTime(date);
    calendar->SetFirstDate(DatePartOf(date));
    calendar->SetSelectDate(DatePartOf(date));
    calendar->Font()->Assign(GetVisibleFont());
    calendar->Font()->SetColor(clBtnText);
    calendar->CalculateLayout();
    calendar->OnDateChanged = TNotifyEvent(this, &TvlCustomDateEdit::DateChanged);
    calendar->SetArrowsForYear(properties->ArrowsForYear());
    calendar->SetKind(properties->Kind());
    // The time editor shows the parts of the locale's date-time format.
    const TvlDateTimeFormatInfo& items = vlFormatController()->DateTimeItems();
    const TvlTimeEditTimeFormat timeFormat = items.DefinedItems[dtiSecond]   ? tfHourMinSec
                                             : items.DefinedItems[dtiMinute] ? tfHourMin
                                                                             : tfHour;
    calendar->TimeEdit()->Properties()->SetTimeFormat(timeFormat);
    bool clock24 = true;
    // The hour item's data tells the clock: a text starting with 24 means 24 hours. Without an
    // hour item the 24-hour clock is kept.
    for (const TvlDateTimeFormatItem& item : items.Items)
        if (item.Kind == dtiHour)
            clock24 = item.Data.startsWith(QStringLiteral("24"));
    calendar->TimeEdit()->Properties()->SetUse24HourFormat(clock24);
    calendar->SetWeekNumbers(properties->WeekNumbers());
    calendar->SetYearsInMonthList(properties->YearsInMonthList());
}

void TvlCustomDateEdit::PopupWindowClosed(TObject* Sender)
{
    TvlCustomPopupEdit::PopupWindowClosed(Sender);
    if (FCalendar != nullptr)
        FCalendar->MouseLeave();
}

void TvlCustomDateEdit::PopupWindowShowed(TObject* Sender)
{
    TvlCustomPopupEdit::PopupWindowShowed(Sender);
    if (FCalendar != nullptr)
        FCalendar->CalculateLayout();
}

// Brings the calendar's choice into the editor. Both the value and the text are set, with change
// events held back until the two agree, so no handler sees one without the other.
void TvlCustomDateEdit::DateChanged(TObject*)
{
    SetCloseUpReason(4);
    const TvlCustomDateEditProperties* properties = ActiveProperties();
    TDateTime date = FCalendar->SelectDate();
    // A date-time editor takes the time from the popup's time editor. A date editor with SaveTime
    // keeps the time it opened with: opened on 45000.75, picking 45010 gives 45010.75. If it
    // opened without a date, no time is added.
    if (properties->Kind() == ckDateTime && date != vlNullDate)
        date = DateWithTimeOfDay(DatePartOf(date), FCalendar->TimeEdit()->Time());
    else if (properties->Kind() == ckDate && properties->SaveTime() && date != vlNullDate &&
             FDateDropDown != vlNullDate)
        date = withStoredTime(date, TimePartOf(FDateDropDown));
    String newText;
    GetDateText(newText, date);
    // Both value and text must match. Text typed but not yet taken over can differ while the value
    // is the same, and then the choice still has to replace it.
    if (date == Date() && newText == Text())
        return;
    // The editor may refuse to be edited; the choice is then dropped with value and text
    // unchanged.
    if (!DoEditing())
        return;
    LockChangeEvents(true);
    {
        const TvlObjectGuard link(this);
        try {
            SetDate(date);
            SetModifiedAfterEnter(true);
            String text;
            GetDateText(text, date);
            SetInnerEditDisplayValue(Variant(text));
            SelectAll();
        } catch (...) {
            // The lock is released before the exception goes on, but only if the editor still
            // exists after the handlers that may have run.
            if (!link.Destroyed())
                LockChangeEvents(false);
            throw;
        }
    }
    LockChangeEvents(false);
}

TvlDateEdit::TvlDateEdit(TComponent* AOwner, bool AIsInplace) : TvlCustomDateEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

std::unique_ptr<TvlCustomEditProperties> TvlDateEdit::CreateProperties()
{
    return std::make_unique<TvlDateEditProperties>(this);
}

const TClassInfo& TvlDateEdit::StaticClassInfo()
{
    using C = TvlDateEdit;
    // Date is only another view of EditValue, so it is not stored itself; EditValue carries the
    // value.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlDateEdit", &TvlCustomEdit::StaticClassInfo())
                                       .Float("Date", &C::Date, &C::SetDate)
                                       .Stored(false)
                                       .Var("EditValue", &C::EditValue, [](C& c, const Variant& v) { c.SetEditValue(v); })
                                       .Stored([](const C& c) { return c.IsEditValueStored(); })
                                       .Build();
    return info;
}

// ---------------------------------------------------------------- filter helper

const TClassInfo& TvlFilterDateEditHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterDateEditHelper"),
                                 &TvlFilterDropDownEditHelper::StaticClassInfo(), {}};
    return info;
}

const TvlFilterDateEditHelper* TvlFilterDateEditHelper::Instance()
{
    static const TvlFilterDateEditHelper instance;
    return &instance;
}

TvlClass TvlFilterDateEditHelper::FilterEditClass() const { return &TvlDateEditProperties::StaticClassInfo(); }

TvlFilterControlOperators TvlFilterDateEditHelper::SupportedOperators(const TvlCustomEditProperties*,
                                                                      TvlValueTypeClass, bool AExtended) const
{
    // The comparisons and blanks; extended also the ranges, the lists and
    // the relative dates ("is yesterday" .. "is future").
    TvlFilterControlOperators result = 0;
    // The simple set runs over operators 1 to 10 and the extended one to the maximum. Numbers 7
    // and 8 are left out of both, so the simple set has eight operators.
    const TvlFilterControlOperator last = AExtended ? vlFilterControlOperatorMax : 10;
    for (TvlFilterControlOperator op = 1; op <= last; ++op)
        if (op != 7 && op != 8)
            result |= FilterControlOperatorBit(op);
    return result;
}

void TvlFilterDateEditHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                   const TvlCustomEditProperties* ASource, bool AKeepButtons) const
{
    TvlFilterMaskEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    // These settings come after the base has prepared the properties, so they win over anything
    // taken from the source. With deNull, a text that is no date turns into a blank condition
    // instead of holding the user in the field.
    if (auto* date = dynamic_cast<TvlCustomDateEditProperties*>(AProperties)) {
        date->SetDateButtons(TDateButtons{dbClear, dbToday});
        date->SetDateOnError(deNull);
        date->SetInputKind(ikRegExpr);
        date->SetSaveTime(true);
    }
}

void AddvlDateEditUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlDateEdit"),
        [] {
            RegisterEditProperties(&TvlDateEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryDateItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlDateEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlDateEditProperties::StaticClassInfo(),
                                                 TvlFilterDateEditHelper::Instance());
        },
        [] {
            // Taken down in the reverse order of registration: the filter helper goes before the
            // properties class it is registered for.
            GetFilterEditsController()->Unregister(&TvlDateEditProperties::StaticClassInfo(),
                                                   TvlFilterDateEditHelper::Instance());
            UnregisterEditProperties(&TvlDateEditProperties::StaticClassInfo());
        });
}
