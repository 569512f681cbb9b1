// vlTimeEdit.h - the time editor: the time of day of a date-time value in a
// masked text with spin buttons; a step changes the part under the caret,
// typed digits out of a part's range are corrected, and the date part of
// the value is kept while the time is edited.
#pragma once
#include <functional>
#include <memory>

#include "ui/controls/vlSpinEdit.h"

class TStartupList;

enum TvlTimeEditTimeFormat { tfHourMinSec, tfHourMin, tfHour };

// The parts of a time text.
enum TvlTimePart { tpHour, tpMin, tpSec, tpAMPM };

struct TvlTimeEditTimePartInfo {
    TvlTimePart Kind = tpHour;
    int Start = 1;   // 1-based position of the part's first character
    int Length = 2;
    // 0: "A"/"P", 1: "AM"/"PM", 2: the locale's designators.
    int AMPMKind = 2;
    bool Use24HourFormat = true;
};

// The designators of an AM/PM kind.
void GetTimeAMPMDesignators(int AMPMKind, String& AAM, String& APM);

// One typed character at the 1-based APosition of AText inside the part
// AInfo. False refuses or consumes it; a consumed character or a
// correction leaves the part's new text in AText and the caret's new
// 0-based position in ACaret (-1: where it was). True lets the mask write
// AChar (possibly changed) at ACaret, or where the caret is when -1.
bool CorrectTimeChar(const TvlTimeEditTimePartInfo& AInfo, String& AText, int APosition, QChar& AChar,
                     int& ACaret);

// CorrectTimeChar on AEdit's text and caret; ASetText puts a corrected
// text into the editor (its own display-value route).
bool TypeTimeChar(TvlCustomMaskEdit* AEdit, const TvlTimeEditTimePartInfo& AInfo, QChar& AChar, int APosition,
                  const std::function<void(const String&)>& ASetText);

// ADate's whole days with a time of day: added, or taken away for a date
// before the base day, whose fraction counts backwards.
TDateTime DateWithTimeOfDay(TDateTime ADate, TDateTime ATime);

// The display format and the edit mask of a time format on a 12- or
// 24-hour clock; the 12-hour masks follow the locale's designators.
String TimeEditDisplayFormat(TvlTimeEditTimeFormat AFormat, bool AUse24HourFormat);
String TimeEditMask(TvlTimeEditTimeFormat AFormat, bool AUse24HourFormat);

// Rebuilds the 12-hour masks whenever the locale formats change.
class TvlTimeEditFormatListener : public TvlInterfacedPersistent, public IvlFormatChangeListener {
public:
    TvlTimeEditFormatListener();
    ~TvlTimeEditFormatListener() override;
    TvlTimeEditFormatListener(const TvlTimeEditFormatListener&) = delete;
    TvlTimeEditFormatListener& operator=(const TvlTimeEditFormatListener&) = delete;
    String ClassName() const override { return String::fromLatin1("TvlTimeEditFormatListener"); }
    void FormatChanged() override;
};

// Blanks are zeros, except in the designator, which has none.
class TvlTimeEditMaskMode : public TvlMaskEditStandardMode {
public:
    using TvlMaskEditStandardMode::TvlMaskEditStandardMode;
    String ClassName() const override { return String::fromLatin1("TvlTimeEditMaskMode"); }
    QChar BlankCharAt(int APosition) const override;
};

class TvlCustomTimeEditProperties : public TvlCustomSpinEditProperties {
public:
    explicit TvlCustomTimeEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomTimeEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    bool AutoCorrectHours() const { return FAutoCorrectHours; }
    void SetAutoCorrectHours(bool Value) { FAutoCorrectHours = Value; }
    bool ShowDate() const { return FShowDate; }
    void SetShowDate(bool Value);
    TvlTimeEditTimeFormat TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TvlTimeEditTimeFormat Value);
    bool Use24HourFormat() const { return FUse24HourFormat; }
    void SetUse24HourFormat(bool Value);
    bool UseTimeFormatWhenUnfocused() const { return FUseTimeFormatWhenUnfocused; }
    void SetUseTimeFormatWhenUnfocused(bool Value);

    // The format of the focused text.
    String DisplayFormatOfTime() const { return TimeEditDisplayFormat(FTimeFormat, FUse24HourFormat); }
    // The text of a value by the focus rules (trimmed on the right).
    String TimeDisplayText(TDateTime AValue, bool AEditFocused) const;

    // Introduced.
    virtual void GetTimePartInfo(int APosition, TvlTimeEditTimePartInfo& AInfo) const;
    virtual int GetTimePartLength(TvlTimePart) const { return 2; }
    virtual int GetTimePartPos(TvlTimePart AKind) const;
    virtual int GetAMPMKind() const { return 2; }
    // The part at a 1-based position.
    TvlTimePart GetTimePart(int APosition) const;

    // Overrides.
    uint32_t GetDisplayFormatOptions() const override { return 3; }
    TvlCustomEditClass GetContainerClass() const override;
    bool IsEditValueValid(Variant& AEditValue, bool AEditFocused) const override;
    void PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) const override;
    void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                              TvlCustomEdit* AEdit) const override;
    int GetEditValueSource(bool AEditFocused) const override { return IsDisplayFormatDefined(AEditFocused) ? 1 : 0; }
    void FormatChanged() override;
    void GetEmptyDisplayValue(Variant& AValue) const override;
    bool IsEditValueNumeric() const override { return false; }
    bool IsDisplayValueValid(Variant& ADisplayValue, bool AEditFocused) const override;
    TvlMaskEditModeClass GetModeClass(TvlEditMaskKind AKind) const override;
    bool IsValueRestricted() const override { return false; }
    bool IsDisplayValueNumeric() const override { return false; }
    Variant PrepareValue(const Variant&) const override { return Variant(0); }
    bool KeepsSelectionOnStep() const override { return true; }

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    void applyMask();

    bool FAutoCorrectHours = true;
    bool FShowDate = false;
    TvlTimeEditTimeFormat FTimeFormat = tfHourMinSec;
    bool FUse24HourFormat = true;
    bool FUseTimeFormatWhenUnfocused = true;
};

class TvlTimeEditProperties : public TvlCustomTimeEditProperties {
public:
    explicit TvlTimeEditProperties(TPersistent* AOwner) : TvlCustomTimeEditProperties(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlTimeEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

class TvlCustomTimeEdit : public TvlCustomSpinEdit {
public:
    explicit TvlCustomTimeEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCustomTimeEdit"); }
    void Initialize() override;

    TvlCustomTimeEditProperties* Properties() const
    {
        return static_cast<TvlCustomTimeEditProperties*>(TvlCustomSpinEdit::Properties());
    }
    TvlCustomTimeEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomTimeEditProperties*>(TvlCustomSpinEdit::ActiveProperties());
    }

    // The time of day of the value; setting keeps the date part.
    TDateTime Time() const;
    void SetTime(TDateTime Value);
    // The whole days of the value the time belongs to.
    double DatePart() const { return FDate; }

    void Clear() override { SetTime(0); }
    Variant GetValue() const override;
    void SetValue(const Variant& V) override;
    String ValueToDisplayText(const Variant& AValue) const override;
    bool DoStep(TvlSpinEditButtonKind AButton) override;
    Variant GetIncrementValueForStep(TvlSpinEditButtonKind AButton) const override;
    bool IsMaskCharAllowed(QChar& AChar, int APosition) const override;

protected:
    TvlCustomTimeEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);

    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void GetDisplayValue(Variant& V) const override;
    // The text as shown: a zero is the mask's blank and would be stripped.
    String GetEditingText() const override { return TvlCustomTextEdit::GetEditingText(); }
    bool SetEditingTextValue(const String& AText) override { return InternalSetEditingText(AText); }
    void SetInternalDisplayValue(const Variant& V) override;
    void InternalSetEditValue(const Variant& AValue, bool AValidateEditValue) override;
    bool IsValidChar(QChar) const override { return true; }
    void PropertiesChanged(TObject* Sender) override;
    void PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused) override;

private:
    // Seconds since midnight read from a focused text.
    double secondsOfText(const String& AText) const;

    double FDate = 0;
};

class TvlTimeEdit : public TvlCustomTimeEdit {
public:
    explicit TvlTimeEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlTimeEdit"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TvlTimeEditProperties* Properties() const
    {
        return static_cast<TvlTimeEditProperties*>(TvlCustomTimeEdit::Properties());
    }
    void SetProperties(const TvlTimeEditProperties* Value) { TvlCustomEdit::SetProperties(Value); }

protected:
    TvlTimeEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// Times in a filter are typed into a time editor that starts at midnight.
class TvlFilterTimeEditHelper : public TvlFilterSpinEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TvlFilterTimeEditHelper* Instance();
    TvlClass FilterEditClass() const override;
    void InitializeEdit(TvlCustomEdit* AEdit, const TvlCustomEditProperties* ASource) const override;
};

// Registers "TimeEdit" and its filter helper, and keeps the 12-hour masks
// in step with the locale while the program runs.
void AddvlTimeEditUnit(TStartupList& AList);
